// The replay being recorded: it listens to the button changes as they happen and writes
// each frame's record straight through, so a run cut off anywhere after its first frame leaves
// a file that plays; one that ends before it leaves what was under the name as it was.
#pragma once

#include <string>
#include <vector>

#include "engine/core/replay.h"

namespace engine {

class Recorder {
 public:
  // Makes sure the file can be written, with its header, before the window opens; the file
  // takes its name with the first frame. On failure `reason` says why and nothing is open.
  // programName and path name the program and the file in the lines the recording logs.
  bool open(const char* programName, const std::string& path, const std::string& header,
            std::string& reason);
  // From here on every change of a button's hold goes into the next frame's record.
  void listen();
  // Writes the record of the frame that has just run, at the time it ran at.
  void frameRan(double time);
  // Writes the end after the last frame and closes the file, with one line saying where the
  // recording went and how long it is; a run that ran no frame leaves no recording, and says so.
  void end();
  // Closes the file without a word: the run ended before its loop began.
  void discard();
  bool recording() const { return recording_; }
  // The file was cut short (it still plays up to its last whole frame), or never made.
  bool failed() const { return failed_; }

 private:
  bool write();
  void cutShort(const char* why);
  void stop();
  // "1,234 frames (20.6 s)"
  std::string length() const;

  std::string programName_;
  std::string path_;
  bool recording_ = false;
  bool failed_ = false;
  // The frames written so far, and the time of the last.
  long frames_ = 0;
  double lastTime_ = 0.0;
  // The button changes since the last frame, and the bytes of the next record.
  std::vector<replay::Change> changes_;
  std::vector<unsigned char> record_;
};

}  // namespace engine
