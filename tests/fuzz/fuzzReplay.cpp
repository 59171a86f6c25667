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

using fuzzchecks::require;

namespace {

bool sameGame(const engine::replay::Recording& a, const engine::replay::Recording& b) {
  if (a.program != b.program || a.engineInterface != b.engineInterface || a.seed != b.seed ||
      a.ended != b.ended || a.frames.size() != b.frames.size() ||
      a.changes.size() != b.changes.size()) {
    return false;
  }
  for (size_t i = 0; i < a.frames.size(); ++i) {
    if (a.frames[i].time != b.frames[i].time || a.frames[i].changeCount != b.frames[i].changeCount)
      return false;
  }
  for (size_t i = 0; i < a.changes.size(); ++i) {
    const engine::replay::Change& x = a.changes[i];
    const engine::replay::Change& y = b.changes[i];
    if (x.button != y.button || x.source != y.source || x.held != y.held) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::replay::Recording recording;
  std::string error;
  if (!engine::replay::parse(data, size, recording, error)) {
    require(fuzzchecks::plainText(error));
    return 0;
  }
  require(error.empty());
  double last = 0.0;
  size_t next = 0;
  for (const engine::replay::Frame& frame : recording.frames) {
    require(std::isfinite(frame.time) && frame.time >= last);
    last = frame.time;
    require(frame.firstChange == next && frame.changeCount <= 255);
    next += frame.changeCount;
  }
  require(next == recording.changes.size());
  for (const engine::replay::Change& change : recording.changes) {
    require(change.button > 0 && change.button < 32);
  }
  // Written out again, it reads as the same game.
  const std::string head = engine::replay::header(
      recording.program, static_cast<int>(recording.engineInterface), recording.seed);
  std::vector<unsigned char> bytes(head.begin(), head.end());
  for (const engine::replay::Frame& frame : recording.frames) {
    const std::vector<engine::replay::Change> changes(
        recording.changes.begin() + static_cast<std::ptrdiff_t>(frame.firstChange),
        recording.changes.begin() +
            static_cast<std::ptrdiff_t>(frame.firstChange + frame.changeCount));
    engine::replay::appendFrame(bytes, frame.time, changes);
  }
  if (recording.ended) engine::replay::appendEnd(bytes, recording.frames.size());
  engine::replay::Recording again;
  require(engine::replay::parse(bytes.data(), bytes.size(), again, error));
  require(sameGame(recording, again));
  return 0;
}
