// Recording is written through the platform a record at a time; a write that fails stops
// the recording with one log line, and the run goes on.
#include "engine/core/Recorder.h"

#include <cstdint>

#include "engine/core/engine.h"
#include "engine/platform.h"
#include "engine/qe.h"

namespace engine {

bool Recorder::open(const char* programName, const std::string& path, const std::string& header,
                    std::string& reason) {
  if (!platform::createRecording(path.c_str(), reason) ||
      !platform::appendRecording(reinterpret_cast<const unsigned char*>(header.data()),
                                 header.size(), reason)) {
    platform::closeRecording();
    return false;
  }
  programName_ = programName;
  path_ = path;
  recording_ = true;
  return true;
}

void Recorder::listen() {
  if (recording_) input::recordChanges(&changes_);
}

void Recorder::frameRan(double time) {
  if (recording_ && changes_.size() > replay::MostChangesInAFrame) {
    // Only a window hidden for long under a pad's stick could come to this.
    cutShort("too many button changes in one frame");
  }
  // Nor a time its reader would refuse: a run longer than a replay holds. (The live clock
  // holds back a longer step between frames before it gets here.)
  if (const char* misfit = replay::timeMisfit(lastTime_, time); recording_ && misfit) {
    cutShort((std::string("a frame's time ") + misfit).c_str());
  }
  lastTime_ = time;
  if (!recording_) return;
  replay::appendFrame(record_, time, changes_);
  changes_.clear();
  write();
}

void Recorder::end(long frames) {
  if (!recording_) return;
  // The end: a file without it was cut off, and still plays.
  replay::appendEnd(record_, static_cast<uint64_t>(frames));
  write();
  input::recordChanges(nullptr);
  recording_ = false;
  platform::closeRecording();
}

void Recorder::write() {
  std::string reason;
  if (!platform::appendRecording(record_.data(), record_.size(), reason)) {
    cutShort(reason.c_str());
  }
  record_.clear();
}

void Recorder::cutShort(const char* why) {
  if (!recording_) return;
  recording_ = false;
  input::recordChanges(nullptr);
  char line[1024];
  szfmt(line, sizeof line, "%s: the replay %s is cut short: %s", programName_.c_str(),
        path_.c_str(), why);
  platform::writeLog(line);
  failed_ = true;
  platform::closeRecording();
}

}  // namespace engine
