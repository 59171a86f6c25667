// The sound half of the platform backend: which WAVs play as they stand and which SDL converts,
// and sound that starts before the device is open. To hold the device shut for as long as a
// test needs, SDL's disk driver writes to a FIFO: opening it blocks until the test opens the
// other end.
#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform.h"
#include "engine/platform/backend.h"
#include "engine/qe.h"

namespace {

namespace backend = engine::platform::backend;

struct WavFormat {
  uint16_t tag = 1;  // PCM
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t bits = 16;
};

void put16(std::vector<unsigned char>& out, uint32_t value) {
  out.push_back(static_cast<unsigned char>(value));
  out.push_back(static_cast<unsigned char>(value >> 8));
}
void put32(std::vector<unsigned char>& out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}
void putTag(std::vector<unsigned char>& out, const char* tag) {
  out.insert(out.end(), tag, tag + 4);
}

void putFormat(std::vector<unsigned char>& out, const WavFormat& format) {
  const uint16_t block = static_cast<uint16_t>(format.channels * format.bits / 8);
  putTag(out, "fmt ");
  put32(out, 16);
  put16(out, format.tag);
  put16(out, format.channels);
  put32(out, format.rate);
  put32(out, format.rate * block);
  put16(out, block);
  put16(out, format.bits);
}

// A WAV of `dataBytes` bytes of quiet noise; with formatFirst false its format comes after
// its data.
std::vector<unsigned char> makeWav(const WavFormat& format, uint32_t dataBytes,
                                   bool formatFirst = true) {
  std::vector<unsigned char> out;
  putTag(out, "RIFF");
  put32(out, 0);  // filled in below
  putTag(out, "WAVE");
  if (formatFirst) putFormat(out, format);
  putTag(out, "data");
  put32(out, dataBytes);
  for (uint32_t i = 0; i < dataBytes; ++i) out.push_back(static_cast<unsigned char>(i * 7 % 5));
  if (dataBytes % 2 == 1) out.push_back(0);
  if (!formatFirst) putFormat(out, format);
  const uint32_t riff = static_cast<uint32_t>(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<unsigned char>(riff >> (8 * i));
  return out;
}

TEST(WavCheck, TellsTheMixersOwnFormatFromWhatSdlMustConvert) {
  struct Case {
    const char* name;
    WavFormat format;
    uint32_t dataBytes;
    bool formatFirst;
    bool mixerFormat;
    size_t sampleBytes;
  };
  const Case cases[] = {
      {"16-bit mono 44.1 kHz PCM", {}, 1000, true, true, 1000},
      {"half a sample at the end is dropped", {}, 1001, true, true, 1000},
      {"stereo", {1, 2, 44100, 16}, 1000, true, false, 0},
      {"48 kHz", {1, 1, 48000, 16}, 1000, true, false, 0},
      {"8-bit", {1, 1, 44100, 8}, 1000, true, false, 0},
      {"floating point", {3, 1, 44100, 32}, 1000, true, false, 0},
      {"format after the data", {}, 1000, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<unsigned char> wav = makeWav(c.format, c.dataBytes, c.formatFirst);
    std::string reason;
    const backend::WavCheck check = backend::checkWav(wav.data(), wav.size(), reason);
    EXPECT_FALSE(check.damaged) << reason;
    EXPECT_EQ(check.mixerFormat, c.mixerFormat);
    EXPECT_EQ(check.sampleBytes, c.sampleBytes);
    if (c.mixerFormat) {
      // The samples are the data chunk's own bytes, within the file.
      EXPECT_EQ(check.samples, wav.data() + 44);
    }
  }
}

TEST(WavCheck, RefusesDataThatIsNotAllThere) {
  std::vector<unsigned char> wav = makeWav({}, 1000);
  wav.resize(wav.size() - 10);
  std::string reason;
  EXPECT_TRUE(backend::checkWav(wav.data(), wav.size(), reason).damaged);
  EXPECT_EQ(reason, "its data claims 1000 bytes but only 990 follow");
}

class SdlAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::TempDir() + "vorlane-audio-" + std::to_string(getpid());
    ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
  }
  void TearDown() override {
    // A test that stopped early may have left the device waiting for its FIFO to be read.
    if (!fifo_.empty() && !reader_.joinable()) openDevice();
    backend::stopAudio();
    backend::stopPads();
    if (reader_.joinable()) reader_.join();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    for (const std::string& file : files_) std::remove(file.c_str());
    rmdir(folder_.c_str());
  }

  std::string writeFile(const std::string& name, const std::vector<unsigned char>& bytes) {
    const std::string path = folder_ + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (file == nullptr) return path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    files_.push_back(path);
    return path;
  }

  // The device will not open until openDevice(): the disk driver's file is a FIFO nobody reads.
  void holdDeviceShut() {
    fifo_ = folder_ + "/output";
    ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
    files_.push_back(fifo_);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", fifo_.c_str(), 1);
  }
  // Reads the FIFO from now on (to its end, when the device closes), which lets it open.
  void openDevice() {
    reader_ = std::thread([path = fifo_] {
      const int fd = open(path.c_str(), O_RDONLY);
      if (fd < 0) return;
      char buffer[4096];
      while (read(fd, buffer, sizeof buffer) > 0) {
      }
      close(fd);
    });
  }

  static unsigned voice(unsigned number) { return 1u << (QeSoundVoiceFirstBit + number); }

  std::string folder_;
  std::string fifo_;
  std::vector<std::string> files_;
  std::thread reader_;
};

TEST_F(SdlAudio, SoundsPlayedBeforeTheDeviceOpensStartWhenItDoes) {
  holdDeviceShut();
  const std::string sound = writeFile("sound.wav", makeWav({}, 44100 * 2));
  // As the window does it: SDL is expected, and started only after the first frame.
  backend::expectSdlStart();
  // Sounds in the mixer's format load with no device, and plays are kept.
  ASSERT_EQ(engine::platform::loadSound("first", voice(0), sound.c_str()), 0);
  ASSERT_EQ(engine::platform::loadSound("second", voice(1), sound.c_str()), 0);
  ASSERT_EQ(engine::platform::loadSound("third", voice(2), sound.c_str()), 0);
  ASSERT_EQ(engine::platform::loadSound("early", voice(3), sound.c_str()), 0);
  ASSERT_EQ(engine::platform::loadSound("stop", QeSoundStopAll, ""), 0);
  // Before SDL's thread is even there:
  EXPECT_EQ(engine::platform::playSound("first"), 0);
  EXPECT_EQ(engine::platform::playSound("stop"), 0);  // drops the plays before it
  EXPECT_EQ(engine::platform::playSound("early"), 0);
  EXPECT_FALSE(backend::sdlSettled());
  backend::startSdlInBackground();
  EXPECT_EQ(engine::platform::playSound("second"), 0);
  EXPECT_EQ(engine::platform::playSound("third"), 0);
  EXPECT_EQ(engine::platform::playSound("missing"), -1);
  EXPECT_FALSE(backend::sdlSettled());

  openDevice();
  backend::waitForSdl();
  ASSERT_NE(Mix_QuerySpec(nullptr, nullptr, nullptr), 0) << "the mixer did not open";
  EXPECT_EQ(Mix_Playing(0), 0);
  EXPECT_EQ(Mix_Playing(1), 1);
  EXPECT_EQ(Mix_Playing(2), 1);
  EXPECT_EQ(Mix_Playing(3), 1);
  // And once open, sounds play at once.
  EXPECT_EQ(engine::platform::playSound("first"), 0);
  EXPECT_EQ(Mix_Playing(0), 1);
}

TEST_F(SdlAudio, LoadsWhatTheMixerCanPlayAndRefusesTheRest) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  backend::startSdlInBackground();
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    int loaded;
  };
  std::vector<unsigned char> cut = makeWav({}, 4410);
  cut.resize(cut.size() - 100);
  const Case cases[] = {
      {"mixer format", makeWav({}, 4410), 0},
      // Converted by SDL_mixer, once the device is open.
      {"8-bit stereo 22 kHz", makeWav({1, 2, 22050, 8}, 4410), 0},
      {"format after the data", makeWav({}, 4410, false), -1},
      {"no samples", makeWav({}, 0), -1},
      {"cut short", cut, -1},
  };
  int voiceNumber = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = writeFile(std::to_string(voiceNumber) + ".wav", c.bytes);
    const unsigned flags = voice(static_cast<unsigned>(voiceNumber));
    ASSERT_EQ(engine::platform::loadSound(c.name, flags, path.c_str()), c.loaded);
    EXPECT_EQ(engine::platform::playSound(c.name), c.loaded);
    backend::waitForSdl();
    EXPECT_EQ(Mix_Playing(voiceNumber), c.loaded == 0 ? 1 : 0);
    ++voiceNumber;
  }
}

}  // namespace
