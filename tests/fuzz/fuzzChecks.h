// What every loader fuzz target checks of a result, beside not crashing.
#pragma once

#include <cstdlib>
#include <string>

namespace fuzzchecks {

inline void require(bool holds) {
  if (!holds) std::abort();
}

// A failure's reason goes into the log as it is: it must be plain, printable text.
inline bool plainText(const std::string& text) {
  for (char c : text) {
    if (c < ' ' || c > '~') return false;
  }
  return !text.empty();
}

}  // namespace fuzzchecks
