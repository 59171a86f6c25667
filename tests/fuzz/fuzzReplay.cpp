// A replay file as it could come from a disk, a download or a crash: besides not crashing,
// what the reader accepts must be a game the loop can play, and must read back the same once
// written out again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/replay.h"
#include "fuzzChecks.h"

using engine::replay::Frame;
using engine::replay::Recording;
using fuzzchecks::require;

namespace {

// Walks the frames as the loop plays them: every one within the limits, after the one before,
// its changes of buttons there are; then writes them out again.
std::vector<unsigned char> playAndWrite(const Recording& recording) {
  const std::string head =
      engine::replay::header(recording.program, static_cast<int>(recording.engineInterface),
                             recording.seed, recording.randomGenerator);
  std::vector<unsigned char> bytes(head.begin(), head.end());
  double last = 0.0;
  size_t count = 0;
  for (size_t at = recording.firstFrame; at < recording.framesEnd;) {
    const Frame frame = recording.frameAt(at);
    require(engine::replay::timeMisfit(last, frame.time) == nullptr);
    require(frame.time <= engine::replay::LongestRunSeconds &&
            frame.time - last <= engine::replay::LongestStepSeconds);
    last = frame.time;
    std::vector<engine::replay::Change> changes;
    for (size_t i = 0; i < frame.changeCount; ++i) {
      changes.push_back(frame.change(i));
      require(changes.back().button > 0 && changes.back().button < 32 &&
              changes.back().source <= engine::replay::Source::Touch);
    }
    engine::replay::appendFrame(bytes, frame.time, changes);
    require(frame.next > at);
    at = frame.next;
    ++count;
  }
  require(count > 0 && count == recording.frameCount && last == recording.lastTime);
  if (recording.ended) engine::replay::appendEnd(bytes, recording.frameCount);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Recording recording;
  std::string error;
  if (!engine::replay::parse(std::vector<unsigned char>(data, data + size), recording, error)) {
    require(fuzzchecks::plainText(error));
    require(recording.bytes.empty() && recording.frameCount == 0);
    return 0;
  }
  require(error.empty());
  std::vector<unsigned char> bytes = playAndWrite(recording);
  // Written out again, it reads as the same game: the same header and the same records.
  Recording again;
  require(engine::replay::parse(bytes, again, error));
  require(again.program == recording.program &&
          again.engineInterface == recording.engineInterface && again.seed == recording.seed &&
          again.randomGenerator == recording.randomGenerator && again.ended == recording.ended &&
          again.frameCount == recording.frameCount);
  require(std::vector<unsigned char>(
              again.bytes.begin() + static_cast<std::ptrdiff_t>(again.firstFrame),
              again.bytes.begin() + static_cast<std::ptrdiff_t>(again.framesEnd)) ==
          std::vector<unsigned char>(
              recording.bytes.begin() + static_cast<std::ptrdiff_t>(recording.firstFrame),
              recording.bytes.begin() + static_cast<std::ptrdiff_t>(recording.framesEnd)));
  return 0;
}
