// The replay being recorded: it listens to the button changes as they happen and writes
// each frame's record straight through, so a run cut off anywhere leaves a file that plays.
#pragma once

#include <string>
#include <vector>

#include "engine/core/replay.h"

namespace engine {

class Recorder {
 public:
  // Creates the file and writes its header. On failure `reason` says why and nothing is open.
  // programName and path name the program and the file in the line a cut-short run logs.
  bool open(const char* programName, const std::string& path, const std::string& header,
            std::string& reason);
  // From here on every change of a button's hold goes into the next frame's record.
  void listen();
  // Writes the record of the frame that has just run, at the time it ran at.
  void frameRan(double time);
  // Writes the end, after the last of `frames` frames, and closes the file.
  void end(long frames);
  bool recording() const { return recording_; }
  // The file was cut short (it still plays up to its last whole frame).
  bool failed() const { return failed_; }

 private:
  void write();
  void cutShort(const char* why);

  std::string programName_;
  std::string path_;
  bool recording_ = false;
  bool failed_ = false;
  double lastTime_ = 0.0;  // the last frame's
  // The button changes since the last frame, and the bytes of the next record.
  std::vector<replay::Change> changes_;
  std::vector<unsigned char> record_;
};

}  // namespace engine
