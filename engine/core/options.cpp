// The engine's command line: options that make a run reproducible and testable
// (a fixed frame count, a fixed time step, a seed, scripted buttons, a screenshot,
// an allocation that fails), and one for the player: starting in full screen. One table of
// them serves the parser, --help and the docs. Parsing is strict: anything unknown or
// malformed is refused.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/qe.h"

namespace engine {

namespace {

struct NamedButton {
  const char* name;
  int id;
};

constexpr NamedButton ScriptButtons[] = {
    {"fire", QeButtonFire},       {"thrust", QeButtonThrust}, {"left", QeButtonTurnLeft},
    {"right", QeButtonTurnRight}, {"start", QeButtonStart},   {"reset", QeButtonReset},
};

// Whole-string decimal integer in [low, high].
bool parseInteger(const std::string& text, long long low, long long high, long long& out) {
  if (text.empty() || text[0] == '+' || text[0] == ' ') return false;
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || end != text.c_str() + text.size()) return false;
  if (value < low || value > high) return false;
  out = value;
  return true;
}

bool parseSeconds(const std::string& text, double& out) {
  if (text.empty() || text[0] == ' ') return false;
  errno = 0;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (errno != 0 || end != text.c_str() + text.size()) return false;
  // A step of more than a minute per frame is a typo, not a test.
  if (!std::isfinite(value) || value <= 0.0 || value > 60.0) return false;
  out = value;
  return true;
}

// One script entry: FRAME:BUTTON or FRAME:BUTTON:FRAMES.
bool parsePress(const std::string& entry, ScriptedPress& press) {
  size_t first = entry.find(':');
  if (first == std::string::npos) return false;
  size_t second = entry.find(':', first + 1);
  std::string frame = entry.substr(0, first);
  std::string button =
      entry.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  long long value = 0;
  if (!parseInteger(frame, 1, std::numeric_limits<long>::max(), value)) return false;
  press.frame = static_cast<long>(value);
  press.button = buttonByName(button);
  if (press.button < 0) return false;
  press.length = 1;
  if (second != std::string::npos) {
    if (!parseInteger(entry.substr(second + 1), 1, std::numeric_limits<long>::max(), value)) {
      return false;
    }
    press.length = static_cast<long>(value);
  }
  return true;
}

bool parseScript(const std::string& script, std::vector<ScriptedPress>& presses) {
  size_t begin = 0;
  while (true) {
    size_t comma = script.find(',', begin);
    ScriptedPress press;
    if (!parsePress(script.substr(begin, comma == std::string::npos ? comma : comma - begin),
                    press)) {
      return false;
    }
    presses.push_back(press);
    if (comma == std::string::npos) return true;
    begin = comma + 1;
  }
}

// A whole number of 1 or more, into a long.
std::string countOf(const std::string& value, long& out, const char* error) {
  long long number = 0;
  if (!parseInteger(value, 1, std::numeric_limits<long>::max(), number)) return error;
  out = static_cast<long>(number);
  return {};
}

std::string fileName(const std::string& value, std::string& out, const char* error) {
  if (value.empty()) return error;
  out = value;
  return {};
}

std::string frames(const std::string& value, Options& options) {
  return countOf(value, options.frames, "--frames needs a whole number of frames, 1 or more");
}

std::string fixedDt(const std::string& value, Options& options) {
  if (parseSeconds(value, options.fixedDt)) return {};
  return "--fixed-dt needs a number of seconds above 0 and at most 60";
}

std::string seed(const std::string& value, Options& options) {
  long long number = 0;
  if (!parseInteger(value, 0, std::numeric_limits<unsigned>::max(), number)) {
    return "--seed needs a whole number from 0 to 4294967295";
  }
  options.seedGiven = true;
  options.seed = static_cast<unsigned>(number);
  return {};
}

std::string press(const std::string& value, Options& options) {
  if (parseScript(value, options.presses)) return {};
  return "--press needs FRAME:BUTTON[:FRAMES],... with frames from 1 and buttons fire, "
         "thrust, left, right, start, reset";
}

std::string screenshot(const std::string& value, Options& options) {
  return fileName(value, options.screenshot, "--screenshot needs a file name");
}

std::string record(const std::string& value, Options& options) {
  return fileName(value, options.record, "--record needs a file name");
}

std::string replay(const std::string& value, Options& options) {
  return fileName(value, options.replay, "--replay needs a file name");
}

std::string failAlloc(const std::string& value, Options& options) {
  return countOf(value, options.failAlloc,
                 "--fail-alloc needs the number of the allocation to fail, 1 or more");
}

// A flag's field, set when it is given.
template <bool Options::*field>
std::string flag(const std::string&, Options& options) {
  options.*field = true;
  return {};
}

// In the order --help and the docs list them.
const std::vector<OptionRow> Table = {
    {"--frames", nullptr, "N", "stop after N frames drawn{ (a minimised window draws none)}", "",
     frames},
    {"--fixed-dt", nullptr, "SECONDS", "advance time by exactly SECONDS per frame, without pacing",
     "", fixedDt},
    {"--seed", nullptr, "N",
     "seed the random generator with N after the game's set-up, before the first frame", "", seed},
    {"--press", nullptr, "SCRIPT",
     "scripted buttons: FRAME:BUTTON or FRAME:BUTTON:FRAMES, comma separated; frames count from "
     "1, a press lasts 1 frame unless FRAMES says more; buttons: fire thrust left right start "
     "reset",
     "", press},
    {"--screenshot", nullptr, "FILE",
     "write the last frame drawn as a PNG when the run ends, by --frames{ or Esc (exit status 4 "
     "when it cannot be written)}",
     "; it is written beside its name and renamed into place once it is all on the disk, so a "
     "full disk never leaves part of a picture under that name",
     screenshot},
    {"--mute", nullptr, nullptr, "start with all sound muted (M mutes and unmutes)", "",
     flag<&Options::mute>},
    {"--fail-alloc", nullptr, "N",
     "make the N-th object allocation fail, to test that the game carries on", "", failAlloc},
    {"--record", nullptr, "FILE", "write the game as it is played into FILE, to replay it",
     " (see [Replays](#replays))", record},
    {"--replay", nullptr, "FILE",
     "play FILE back at the pace it was recorded: its seed, frame times and buttons (keys and "
     "pads are ignored but Esc, P, Pause, M and F11){; exit status 0 at its end}",
     "; --press, --seed, --fixed-dt and --record cannot go with it", replay},
    {"--unpaced", nullptr, nullptr, "with --replay: its frames as fast as they can be drawn",
     ", the same frames and pictures", flag<&Options::unpaced>},
    {"--then-play", nullptr, nullptr, "with --replay: go on playing live when it ends", "",
     flag<&Options::thenPlay>},
    {"--fullscreen", nullptr, nullptr,
     "{start in full screen (F11 goes back to a window of the game's size)}", "",
     flag<&Options::fullScreen>},
    {"--help", "-h", nullptr, "show the controls and the options{, and exit}", "",
     flag<&Options::help>},
    {"--version", nullptr, nullptr, "show the version{, and exit}", "", flag<&Options::version>},
};

// The row of an option by name (or, with aliases, by its other spelling), or null.
const OptionRow* findOption(const std::string& name, bool aliases) {
  for (const OptionRow& row : Table) {
    if (name == row.name || (aliases && row.alias != nullptr && name == row.alias)) return &row;
  }
  return nullptr;
}

}  // namespace

int buttonByName(const std::string& name) {
  for (const NamedButton& button : ScriptButtons) {
    if (name == button.name) return button.id;
  }
  return -1;
}

const std::vector<OptionRow>& optionTable() { return Table; }

namespace {

// The options that go only with others: a replay brings its own seed, frame times and buttons,
// and anything else would make it another game. Returns an error text, empty when they go.
std::string checkCombination(const Options& options) {
  if (!options.replay.empty()) {
    const char* clash = !options.record.empty()    ? "--record"
                        : !options.presses.empty() ? "--press"
                        : options.seedGiven        ? "--seed"
                        : options.fixedDt > 0.0    ? "--fixed-dt"
                                                   : nullptr;
    if (clash == nullptr) return {};
    return std::string("--replay brings its own seed, times and buttons: ") + clash +
           " cannot go with it";
  }
  if (options.unpaced || options.thenPlay) {
    return std::string(options.unpaced ? "--unpaced" : "--then-play") + " needs --replay";
  }
  return {};
}

// Takes the option at argv[i], and its value from the next argument when it is not given
// inline, moving i past what it took. Returns an error text, empty on success.
std::string takeOption(int argc, const char* const* argv, int& i, Options& options) {
  std::string arg = argv[i] ? argv[i] : "";
  const OptionRow* given = findOption(arg, true);
  if (given != nullptr && given->value == nullptr) return given->apply({}, options);
  std::string name = arg;
  std::string value;
  size_t equals = arg.find('=');
  bool inlineValue = arg.rfind("--", 0) == 0 && equals != std::string::npos;
  if (inlineValue) {
    name = arg.substr(0, equals);
    value = arg.substr(equals + 1);
  }
  const OptionRow* row = findOption(name, false);
  if (inlineValue && row != nullptr && row->value == nullptr) return name + " takes no value";
  if (row == nullptr || row->value == nullptr) {
    return arg.rfind('-', 0) == 0 ? "unknown option " + name : "unexpected argument " + arg;
  }
  if (!inlineValue) {
    if (i + 1 >= argc || !argv[i + 1]) return name + " needs a value";
    value = argv[++i];
  }
  return row->apply(value, options);
}

}  // namespace

ParseResult parseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
  options = Options{};
  for (int i = 1; i < argc; ++i) {
    error = takeOption(argc, argv, i, options);
    if (!error.empty()) return ParseResult::Error;
  }
  error = checkCombination(options);
  if (!error.empty()) return ParseResult::Error;
  return options.help || options.version ? ParseResult::Exit : ParseResult::Run;
}

}  // namespace engine
