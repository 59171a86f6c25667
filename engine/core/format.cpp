// The bounded formatter and the log.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/platform.h"
#include "engine/qe.h"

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
