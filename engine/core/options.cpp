// The engine's command line: options that make a run reproducible and testable
// (a fixed frame count, a fixed time step, a seed, scripted buttons, a screenshot,
// an allocation that fails), and one for the player: starting in full screen. Parsing is
// strict: anything unknown or malformed is refused.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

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

// Applies one option that takes a value. Returns an error text, empty on success.
std::string applyValue(const std::string& name, const std::string& value, Options& options) {
  long long number = 0;
  if (name == "--frames") {
    if (!parseInteger(value, 1, std::numeric_limits<long>::max(), number)) {
      return "--frames needs a whole number of frames, 1 or more";
    }
    options.frames = static_cast<long>(number);
  } else if (name == "--fixed-dt") {
    if (!parseSeconds(value, options.fixedDt)) {
      return "--fixed-dt needs a number of seconds above 0 and at most 60";
    }
  } else if (name == "--seed") {
    if (!parseInteger(value, 0, std::numeric_limits<unsigned>::max(), number)) {
      return "--seed needs a whole number from 0 to 4294967295";
    }
    options.seedGiven = true;
    options.seed = static_cast<unsigned>(number);
  } else if (name == "--press") {
    if (!parseScript(value, options.presses)) {
      return "--press needs FRAME:BUTTON[:FRAMES],... with frames from 1 and buttons fire, "
             "thrust, left, right, start, reset";
    }
  } else if (name == "--screenshot") {
    if (value.empty()) return "--screenshot needs a file name";
    options.screenshot = value;
  } else if (name == "--record" || name == "--replay") {
    if (value.empty()) return name + " needs a file name";
    (name == "--record" ? options.record : options.replay) = value;
  } else if (name == "--fail-alloc") {
    if (!parseInteger(value, 1, std::numeric_limits<long>::max(), number)) {
      return "--fail-alloc needs the number of the allocation to fail, 1 or more";
    }
    options.failAlloc = static_cast<long>(number);
  } else {
    return "unknown option " + name;
  }
  return {};
}

bool takesValue(const std::string& name) {
  return name == "--frames" || name == "--fixed-dt" || name == "--seed" || name == "--press" ||
         name == "--screenshot" || name == "--fail-alloc" || name == "--record" ||
         name == "--replay";
}

}  // namespace

int buttonByName(const std::string& name) {
  for (const NamedButton& button : ScriptButtons) {
    if (name == button.name) return button.id;
  }
  return -1;
}

std::string usageText(const QeProgramInfo& info) {
  std::string text = std::string("usage: ") + info.name + " [options]\n\n";
  if (info.controls != nullptr && info.controls[0] != '\0')
    text += std::string(info.controls) + "\n";
  return text +
         "Options:\n"
         "  --frames N          stop after N frames drawn (a minimised window draws none)\n"
         "  --fixed-dt SECONDS  advance time by exactly SECONDS per frame, without pacing\n"
         "  --seed N            seed the random generator with N before the first frame\n"
         "  --press SCRIPT      scripted buttons: FRAME:BUTTON or FRAME:BUTTON:FRAMES, comma\n"
         "                      separated; frames count from 1, a press lasts 1 frame unless\n"
         "                      FRAMES says more; buttons: fire thrust left right start reset\n"
         "  --screenshot FILE   write the last frame drawn as a PNG when the run ends (exit\n"
         "                      status 4 when it cannot be written)\n"
         "  --mute              start with all sound muted (M mutes and unmutes)\n"
         "  --fail-alloc N      make the N-th object allocation fail (for testing)\n"
         "  --record FILE       write the game as it is played into FILE, to replay it\n"
         "  --replay FILE       play FILE back: its seed, frame times and buttons (keys\n"
         "                      and pads are ignored but Esc, P and M); exit 0 at its end\n"
         "  --unpaced           with --replay: its frames as fast as they can be drawn\n"
         "  --then-play         with --replay: go on playing live when it ends\n"
         "  --fullscreen        start in full screen (F11 goes back to the window)\n"
         "  --help              show this text\n"
         "  --version           show the version\n";
}

ParseResult parseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
  options = Options{};
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i] ? argv[i] : "";
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    if (arg == "--version") {
      options.version = true;
      continue;
    }
    if (arg == "--mute") {
      options.mute = true;
      continue;
    }
    if (arg == "--fullscreen") {
      options.fullScreen = true;
      continue;
    }
    if (arg == "--unpaced" || arg == "--then-play") {
      (arg == "--unpaced" ? options.unpaced : options.thenPlay) = true;
      continue;
    }
    std::string name = arg;
    std::string value;
    size_t equals = arg.find('=');
    bool inlineValue = arg.rfind("--", 0) == 0 && equals != std::string::npos;
    if (inlineValue) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
    }
    if (inlineValue && (name == "--fullscreen" || name == "--mute" || name == "--help" ||
                        name == "--version" || name == "--unpaced" || name == "--then-play")) {
      error = name + " takes no value";
      return ParseResult::Error;
    }
    if (!takesValue(name)) {
      error = arg.rfind('-', 0) == 0 ? "unknown option " + name : "unexpected argument " + arg;
      return ParseResult::Error;
    }
    if (!inlineValue) {
      if (i + 1 >= argc || !argv[i + 1]) {
        error = name + " needs a value";
        return ParseResult::Error;
      }
      value = argv[++i];
    }
    error = applyValue(name, value, options);
    if (!error.empty()) return ParseResult::Error;
  }
  // A replay brings its own seed, frame times and buttons; anything else would make it
  // another game.
  if (!options.replay.empty()) {
    const char* clash = !options.record.empty()    ? "--record"
                        : !options.presses.empty() ? "--press"
                        : options.seedGiven        ? "--seed"
                        : options.fixedDt > 0.0    ? "--fixed-dt"
                                                   : nullptr;
    if (clash != nullptr) {
      error = std::string("--replay brings its own seed, times and buttons: ") + clash +
              " cannot go with it";
      return ParseResult::Error;
    }
  } else if (options.unpaced || options.thenPlay) {
    error = std::string(options.unpaced ? "--unpaced" : "--then-play") + " needs --replay";
    return ParseResult::Error;
  }
  return options.help || options.version ? ParseResult::Exit : ParseResult::Run;
}

}  // namespace engine
