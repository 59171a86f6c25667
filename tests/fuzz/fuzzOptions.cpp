// The command line as a user, a script or a desktop file could give it: the input split at
// NUL bytes into arguments. Besides not crashing, whatever parses must be a run the engine
// can carry out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words{"vorlane"};
  if (size > 0) words.emplace_back();
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.emplace_back();
    } else {
      words.back() += static_cast<char>(data[i]);
    }
  }
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  argv.push_back(nullptr);

  engine::Options options;
  std::string error;
  const engine::ParseResult result =
      engine::parseOptions(static_cast<int>(words.size()), argv.data(), options, error);
  if (result == engine::ParseResult::Error) {
    require(!error.empty());
    return 0;
  }
  require(error.empty());
  require((result == engine::ParseResult::Exit) == (options.help || options.version));
  require(options.frames >= 0 && options.failAlloc >= 0);
  require(options.fixedDt == 0.0 || (options.fixedDt > 0.0 && options.fixedDt <= 60.0));
  for (const engine::ScriptedPress& press : options.presses) {
    require(press.frame >= 1 && press.length >= 1 && press.button >= 0);
  }
  return 0;
}
