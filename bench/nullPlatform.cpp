// A platform backend that does nothing and keeps nothing: no window, a clock that stands
// still, silent sounds. Unlike the tests' stand-in it records no calls, so it adds neither
// time nor heap allocations to the frames it is measured in.
#include "engine/platform.h"

namespace engine::platform {

void prepareProcess() {}
bool start(const char*, int, int, bool) { return true; }
void stop() {}
void setWindowTitle(const char*) {}
void setWindowSize(int, int) {}
void setWindowIcon(const char*, const char*) {}
void showMousePointer(bool) {}
void toggleFullScreen() {}
bool requestVsync(bool) { return false; }
double displayRefreshRate() { return 0.0; }
void runFrames(bool (*turn)(void*), void (*)(void*), void* context, bool) {
  while (turn(context)) {
  }
}
void pollEvents(std::vector<Event>&) {}
void presentFrame() {}
bool captureFrame() { return false; }
bool writeScreenshot(const char*) { return false; }

bool windowSize(int* width, int* height) {
  *width = 800;
  *height = 600;
  return true;
}

double now() { return 0.0; }
void sleepUntil(double) {}
int loadSound(const char*, unsigned, const char*) { return 0; }
int playSound(const char*) { return 0; }
void muteSound(bool) {}
void pauseSound(bool) {}
int loadImage(const char*, const std::vector<std::string>&) { return 0; }
int bindTexture(const char*) { return 0; }
std::string programFolder(const char*, std::string&) { return "."; }
bool fileExists(const char*) { return false; }
bool createRecording(const char*, const unsigned char*, size_t, std::string&) { return true; }
bool mayWrite(const char*, std::string&) { return true; }
bool showsTouchControls() { return false; }
bool canQuit() { return true; }
OptionsFrom optionsFrom() { return OptionsFrom::CommandLine; }
void showPlaying(bool) {}
bool appendRecording(const unsigned char*, size_t, std::string&) { return true; }
void closeRecording() {}
bool sameFile(const char*, const char*) { return false; }
bool readWholeFile(const char*, size_t, std::vector<unsigned char>&, std::string& reason) {
  reason = "no files here";
  return false;
}
// The benchmarks run on the desktop's C library.
const char* randomGenerator() { return "glibc"; }
void writeLog(const char*) {}

}  // namespace engine::platform
