// Writing and reading replays (the layout is described in replay.h). The reader believes
// nothing: every count is checked against the bytes there are, every time against the one
// before, every change against what the buttons held, so a damaged file is refused with a
// line saying where instead of playing some other game.
#include "engine/core/replay.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "engine/qe.h"

namespace engine::replay {

namespace {

constexpr char Magic[] = "qe replay";
constexpr size_t LongestHeaderLine = 200;
constexpr int SourceCount = 4;

// The buttons the keyboard, the pads, the touch screen and the script can move; no other id is
// ever recorded.
bool knownButton(int id) {
  return id == QeButtonFire || id == QeButtonThrust || id == QeButtonTurnLeft ||
         id == QeButtonTurnRight || id == QeButtonStart || id == QeButtonReset;
}

void appendLittleEndian(std::vector<unsigned char>& out, uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

uint64_t readLittleEndian(const unsigned char* at) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | at[i];
  return value;
}

double readTime(const unsigned char* at) {
  const uint64_t bits = readLittleEndian(at);
  double time = 0.0;
  static_assert(sizeof bits == sizeof time, "a double is 8 bytes");
  std::memcpy(&time, &bits, sizeof time);
  return time;
}

// A change's byte as written: its two bits of source are one of the four there are.
Change decodeChange(unsigned char byte) {
  Change change;
  change.button = byte & 31;
  change.source = static_cast<Source>((byte >> 5) & 3);
  change.held = (byte & 0x80) != 0;
  return change;
}

// Whole-string decimal number, no sign, at most `high`.
bool parseNumber(const std::string& text, unsigned long long high, unsigned long long& out) {
  if (text.empty() || text.size() > 20) return false;
  unsigned long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const unsigned digit = static_cast<unsigned>(c - '0');
    if (value > (high - digit) / 10) return false;
    value = value * 10 + digit;
  }
  out = value;
  return true;
}

// A header line's value as the reader takes it back: printable, not empty, not too long.
std::string lineValue(const std::string& text, const char* name) {
  std::string value;
  for (char c : text) value += c < ' ' || c > '~' ? '?' : c;
  if (value.empty()) value = "?";
  return value.substr(0, LongestHeaderLine - std::strlen(name) - 1);
}

class Reader {
 public:
  Reader(const unsigned char* data, size_t size) : data_(data), size_(size) {}

  // The next line, without its newline; false when there is no whole, plain line.
  bool line(std::string& out) {
    out.clear();
    while (at_ < size_ && out.size() <= LongestHeaderLine) {
      const unsigned char c = data_[at_++];
      if (c == '\n') return true;
      if (c < ' ' || c > '~') return false;
      out += static_cast<char>(c);
    }
    return false;
  }
  size_t left() const { return size_ - at_; }
  size_t at() const { return at_; }
  const unsigned char* take(size_t count) {
    const unsigned char* here = data_ + at_;
    at_ += count;
    return here;
  }

 private:
  const unsigned char* data_;
  size_t size_;
  size_t at_ = 0;
};

// "NAME VALUE" with the name expected; the value is everything after the space.
bool field(Reader& reader, const char* name, std::string& value, std::string& error) {
  std::string text;
  if (!reader.line(text)) {
    error = std::string("the header is cut off or damaged before its ") + name + " line";
    return false;
  }
  const size_t length = std::strlen(name);
  if (text.compare(0, length, name) != 0 || text.size() < length + 2 || text[length] != ' ') {
    error = std::string("the header has no ") + name + " line where it should";
    return false;
  }
  value = text.substr(length + 1);
  return true;
}

bool readHeader(Reader& reader, Recording& out, std::string& error) {
  std::string text;
  if (!reader.line(text) || text != Magic) {
    error = "not a replay (it does not begin with \"qe replay\")";
    return false;
  }
  unsigned long long number = 0;
  if (!field(reader, "format", text, error)) return false;
  if (!parseNumber(text, 0xffffffffu, number)) {
    error = "its format version is not a number";
    return false;
  }
  if (number != 1 && number != FormatVersion) {
    error = "it is in replay format " + text + ", and this program plays formats 1 and " +
            std::to_string(FormatVersion);
    return false;
  }
  const bool namesItsGenerator = number != 1;
  if (!field(reader, "program", out.program, error)) return false;
  if (!field(reader, "engine", text, error)) return false;
  if (!parseNumber(text, 1000000000u, number)) {
    error = "its engine interface is not a number";
    return false;
  }
  out.engineInterface = static_cast<long>(number);
  if (!field(reader, "seed", text, error)) return false;
  if (!parseNumber(text, 0xffffffffu, number)) {
    error = "its seed is not a number from 0 to 4294967295";
    return false;
  }
  out.seed = static_cast<unsigned>(number);
  if (!namesItsGenerator) {
    out.randomGenerator = FormatOneRandomGenerator;
  } else if (!field(reader, "random", out.randomGenerator, error)) {
    return false;
  }
  if (!reader.line(text) || text != "frames") {
    error = "the header does not end with its frames line";
    return false;
  }
  return true;
}

}  // namespace

std::string header(const std::string& programVersion, int engineInterface, unsigned seed,
                   const std::string& randomGenerator) {
  return std::string(Magic) + "\nformat " + std::to_string(FormatVersion) + "\nprogram " +
         lineValue(programVersion, "program") + "\nengine " + std::to_string(engineInterface) +
         "\nseed " + std::to_string(seed) + "\nrandom " + lineValue(randomGenerator, "random") +
         "\nframes\n";
}

void appendFrame(std::vector<unsigned char>& out, double time, const std::vector<Change>& changes) {
  out.push_back('F');
  uint64_t bits = 0;
  static_assert(sizeof bits == sizeof time, "a double is 8 bytes");
  std::memcpy(&bits, &time, sizeof bits);
  appendLittleEndian(out, bits);
  out.push_back(static_cast<unsigned char>(changes.size()));
  for (const Change& change : changes) {
    out.push_back(static_cast<unsigned char>((static_cast<unsigned>(change.button) & 31u) |
                                             static_cast<unsigned>(change.source) << 5 |
                                             (change.held ? 0x80u : 0u)));
  }
}

void appendEnd(std::vector<unsigned char>& out, uint64_t frameCount) {
  out.push_back('E');
  appendLittleEndian(out, frameCount);
}

const char* timeMisfit(double last, double time) {
  if (!std::isfinite(time) || time < last) return "goes backwards or is not a time";
  if (time - last > LongestStepSeconds) {
    return "comes more than 60 seconds after the frame before it (or the start)";
  }
  if (time > LongestRunSeconds) {
    return "is past the longest a replay holds, 131072 seconds (36 hours 24 minutes)";
  }
  return nullptr;
}

Change Frame::change(size_t i) const { return decodeChange(changes[i]); }

Frame Recording::frameAt(size_t at) const {
  // 'F', the time, the count, the changes: as the reader found them.
  Frame frame;
  frame.time = readTime(bytes.data() + at + 1);
  frame.changeCount = bytes[at + 9];
  frame.changes = bytes.data() + at + 10;
  frame.next = at + 10 + frame.changeCount;
  return frame;
}

namespace {

// What each source holds while the frames are read, so that every change must change something.
using Holds = bool[QeButtonCount][SourceCount];

// The end record, its tag taken: the count of the frames before it, and nothing after it.
bool readEnd(Reader& reader, Recording& out, std::string& error) {
  if (reader.left() != 8) {
    error = "its end record is " + std::string(reader.left() < 8 ? "cut off" : "followed by more");
    return false;
  }
  if (readLittleEndian(reader.take(8)) != out.frameCount) {
    error = "its end record counts other frames than the " + std::to_string(out.frameCount) +
            " it holds";
    return false;
  }
  out.ended = true;
  return true;
}

// One button change of a frame, which must change what its source holds.
bool readChange(unsigned char byte, Holds& held, const std::string& where, std::string& error) {
  const Change change = decodeChange(byte);
  const int source = static_cast<int>(change.source);
  if (!knownButton(change.button)) {
    error = where + " changes an unknown button";
    return false;
  }
  bool& was = held[change.button][source];
  if (was == change.held) {
    error =
        where + (change.held ? " presses a button already held" : " lets go of a button not held");
    return false;
  }
  was = change.held;
  return true;
}

// A frame record, its tag taken: its time, which must fit after the last frame's, and its
// changes.
bool readFrame(Reader& reader, Holds& held, Recording& out, std::string& error) {
  const std::string where = "frame " + std::to_string(out.frameCount + 1);
  if (reader.left() < 9) {
    error = where + " is cut off";
    return false;
  }
  const double time = readTime(reader.take(8));
  if (const char* misfit = timeMisfit(out.lastTime, time)) {
    error = where + "'s time " + misfit;
    return false;
  }
  const size_t changeCount = *reader.take(1);
  if (reader.left() < changeCount) {
    error = where + "'s button changes run past the end of the file";
    return false;
  }
  const unsigned char* bytes = reader.take(changeCount);
  for (size_t i = 0; i < changeCount; ++i) {
    if (!readChange(bytes[i], held, where, error)) return false;
  }
  ++out.frameCount;
  out.lastTime = time;
  return true;
}

// The header, then every frame record up to the end record or the end of the bytes.
bool readAll(Recording& out, std::string& error) {
  Reader reader(out.bytes.data(), out.bytes.size());
  if (!readHeader(reader, out, error)) return false;
  out.firstFrame = reader.at();
  Holds held = {};
  while (reader.left() > 0) {
    out.framesEnd = reader.at();
    const unsigned char tag = *reader.take(1);
    if (tag == 'E') return readEnd(reader, out, error);
    if (tag != 'F') {
      error = "frame " + std::to_string(out.frameCount + 1) +
              " is damaged (no frame record begins there)";
      return false;
    }
    if (!readFrame(reader, held, out, error)) return false;
  }
  out.framesEnd = reader.at();
  return true;
}

}  // namespace

bool parse(std::vector<unsigned char> bytes, Recording& out, std::string& error) {
  out = Recording{};
  if (bytes.size() > LargestFile) {
    error = "it is larger than " + std::to_string(LargestFile >> 20) + " MiB";
    return false;
  }
  out.bytes = std::move(bytes);
  bool ok = readAll(out, error);
  // Nothing to play: a run that never drew, or a file cut off in its first frame.
  if (ok && out.frameCount == 0) {
    error = "it holds no frames";
    ok = false;
  }
  if (!ok) out = Recording{};
  return ok;
}

}  // namespace engine::replay
