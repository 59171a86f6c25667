// Recording is written through the platform a record at a time; a write that fails stops
// the recording with one log line, and the run goes on.
#include "engine/core/Recorder.h"

#include <cstdint>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/platform.h"
#include "engine/qe.h"

namespace engine {

namespace {

// A count as a player reads it: 1,234,567.
std::string grouped(long count) {
  std::string digits = std::to_string(count);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

}  // namespace

bool Recorder::open(const char* programName, const std::string& path, const std::string& header,
                    std::string& reason) {
  if (!platform::createRecording(path.c_str(),
                                 reinterpret_cast<const unsigned char*>(header.data()),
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
  if (!recording_) return;
  replay::appendFrame(record_, time, changes_);
  changes_.clear();
  if (!write()) return;
  ++frames_;
  lastTime_ = time;
}

void Recorder::end() {
  if (!recording_) return;
  if (frames_ == 0) {
    // An end record would make the file a replay of nothing, in place of what was there.
    cutShort("the run ended before its first frame");
    return;
  }
  // The end: a file without it was cut off, and still plays.
  replay::appendEnd(record_, static_cast<uint64_t>(frames_));
  if (!write()) return;
  stop();
  platform::writeLog((programName_ + ": recorded " + length() + " into " + path_).c_str());
}

void Recorder::discard() {
  if (recording_) stop();
}

bool Recorder::write() {
  std::string reason;
  const bool written = platform::appendRecording(record_.data(), record_.size(), reason);
  record_.clear();
  if (!written) cutShort(reason.c_str());
  return written;
}

void Recorder::cutShort(const char* why) {
  if (!recording_) return;
  stop();
  failed_ = true;
  const std::string line =
      frames_ == 0
          ? programName_ + ": nothing was recorded into " + path_ + ": " + why
          : programName_ + ": the replay " + path_ + " is cut short after " + length() + ": " + why;
  platform::writeLog(line.c_str());
}

void Recorder::stop() {
  recording_ = false;
  input::recordChanges(nullptr);
  platform::closeRecording();
}

std::string Recorder::length() const {
  char seconds[64];
  szfmt(seconds, sizeof seconds, " (%.1f s)", lastTime_);
  return grouped(frames_) + (frames_ == 1 ? " frame" : " frames") + seconds;
}

}  // namespace engine
