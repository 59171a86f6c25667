// The bounded formatter, the log and the columns of --help.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform.h"
#include "engine/qe.h"

namespace {

// A terminal's 80 columns, less one: a line that fills the last column wraps on some.
constexpr size_t HelpWidth = 79;

}  // namespace

std::string engine::helpColumns(const std::vector<HelpRow>& rows) {
  size_t column = 0;
  for (const HelpRow& row : rows) column = std::max(column, row.term.size());
  column += 4;  // two spaces before the term and two after the longest
  std::string text;
  for (const HelpRow& row : rows) {
    std::string line = "  " + row.term;
    size_t begin = 0;
    while (begin < row.text.size()) {
      size_t end = row.text.find(' ', begin);
      if (end == std::string::npos) end = row.text.size();
      const std::string word = row.text.substr(begin, end - begin);
      const bool first = line.size() <= column;
      if (!first && line.size() + 1 + word.size() > HelpWidth) {
        text += line + "\n";
        line.clear();
      }
      line.resize(std::max(line.size(), column), ' ');
      if (line.size() > column) line += ' ';
      line += word;
      begin = end + 1;
    }
    text += line + "\n";
  }
  return text;
}

int szfmt(char* buf, int size, const char* format, ...) {
  if (!buf || size <= 0 || !format) return 0;
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(buf, static_cast<size_t>(size), format, args);
  va_end(args);
  if (length < 0) {
    buf[0] = '\0';
    return 0;
  }
  return length;
}

int qePrintf(const char* format, ...) {
  if (!format) return 0;
  char line[1024];
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (length < 0) return 0;
  std::string text(line);
  // One entry per line: callers may or may not end their text with a newline.
  while (!text.empty() && text.back() == '\n') text.pop_back();
  engine::platform::writeLog(text.c_str());
  return length;
}
