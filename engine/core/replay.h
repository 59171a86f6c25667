// Replays: the file a run is recorded into and read back from. Only bytes in and out here,
// no files, so the reader can be fuzzed and the loop decides where the bytes go.
//
// A replay is a few text lines, then binary frame records:
//   qe replay            the magic line
//   format 2             this layout's version
//   program 0.1.0        the program's version, for the reader's information
//   engine 112           the engine interface, likewise
//   seed 12345           the seed the run used
//   random glibc         the generator the C library's rand() drew from with it
//   frames               the binary records begin after this line's newline
// Format 1 is the same without the random line: every replay of it was recorded with glibc's
// rand(), and reads as such.
// A frame: 'F', its time (8 bytes, the IEEE double's bits, least significant first), the
// number of button changes (1 byte), and each change in 1 byte: the button id in bits 0 to 4,
// its source in bits 5 and 6 (0 keyboard, 1 script, 2 pad, 3 touch), held in bit 7. The end,
// written when the run ends as it should: 'E' and the frame count (8 bytes, least significant
// first).
// A file cut off by a crash has no end, and plays up to its last frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::replay {

constexpr unsigned FormatVersion = 2;
// The random generator of a replay in format 1, which names none.
constexpr char FormatOneRandomGenerator[] = "glibc";
// Past this a file is not a replay this program wrote: ten hours at 60 frames a second,
// with a change every frame, take about 23 MiB.
constexpr size_t LargestFile = size_t(64) << 20;
// What one frame's count can say.
constexpr size_t MostChangesInAFrame = 255;
// No frame's time, in seconds from the run's start, is later than this: the game keeps its
// clock in a 32-bit float, whose steps from 2^17 seconds (36 hours 24 minutes) on are as long
// as a frame at 60 a second, so later frames run into one another; and the largest file of
// frames at 60 a second ends before it, at 31 hours.
constexpr double LongestRunSeconds = 131072.0;
// Nor more than this after the frame before (the first, after the start): the longest step
// --fixed-dt gives. A live clock only comes back that late from a stopped process, and holds.
constexpr double LongestStepSeconds = 60.0;

enum class Source : unsigned char { Keyboard = 0, Script = 1, Pad = 2, Touch = 3 };

struct Change {
  int button = 0;
  Source source = Source::Keyboard;
  bool held = false;
};

// A frame of a recording that has been read, taken straight from the file's bytes.
struct Frame {
  double time = 0.0;
  size_t changeCount = 0;
  const unsigned char* changes = nullptr;  // its changes' bytes, inside the recording's
  size_t next = 0;  // where the next frame's record begins (Recording::framesEnd after the last)
  Change change(size_t i) const;
};

// A read replay keeps the file's bytes, which the reader has checked record by record, and
// plays its frames from them: a replay costs its own size and not a frame array besides.
struct Recording {
  std::string program;  // the version that wrote it
  long engineInterface = 0;
  unsigned seed = 0;
  std::string randomGenerator;  // the one its seed drew from (platform::randomGenerator())
  bool ended = false;           // false: cut off (the program was killed, say)
  size_t frameCount = 0;        // at least 1
  double lastTime = 0.0;        // the last frame's
  std::vector<unsigned char> bytes;
  size_t firstFrame = 0;  // where the first frame's record begins in bytes
  size_t framesEnd = 0;   // and where the last one's ends

  // The frame whose record begins at `at`: firstFrame, or a frame's next short of framesEnd.
  Frame frameAt(size_t at) const;
};

// The header, up to and with the "frames" line.
std::string header(const std::string& programVersion, int engineInterface, unsigned seed,
                   const std::string& randomGenerator);
// Appends one frame's record.
void appendFrame(std::vector<unsigned char>& out, double time, const std::vector<Change>& changes);
// Appends the end record.
void appendEnd(std::vector<unsigned char>& out, uint64_t frameCount);

// Why a frame at `time` cannot come after one at `last` (0 for the first), or null when it
// can: the reader refuses it, and the recorder stops before writing it.
const char* timeMisfit(double last, double time);

// Reads a replay, keeping its bytes. On failure `error` says, in one line, what is wrong and
// where, and `out` holds nothing.
bool parse(std::vector<unsigned char> bytes, Recording& out, std::string& error);

}  // namespace engine::replay
