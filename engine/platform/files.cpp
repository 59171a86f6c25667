// Files: data read whole into memory, so the decoders can check what a header claims against
// the bytes that are really there; and where the running program's file is.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/platform/backend.h"

namespace engine::platform {

std::string programFolder() {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  path[length] = '\0';
  std::string full(path);
  size_t slash = full.rfind('/');
  return slash == std::string::npos ? "." : full.substr(0, slash);
}

bool fileExists(const char* path) { return path != nullptr && access(path, F_OK) == 0; }

namespace backend {

bool readFile(const char* path, size_t maxBytes, std::vector<unsigned char>& bytes,
              std::string& reason) {
  bytes.clear();
  errno = 0;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    reason = errno != 0 ? std::strerror(errno) : "cannot open";
    return false;
  }
  struct stat info {};
  bool ok = false;
  if (fstat(fileno(file), &info) != 0) {
    reason = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    // A directory reads as nothing and a pipe may never end.
    reason = S_ISDIR(info.st_mode) ? "a directory, not a file" : "not a regular file";
  } else if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
    // Refused before anything is allocated for it.
    reason = std::to_string(info.st_size) + " bytes, more than the " + std::to_string(maxBytes) +
             " allowed";
  } else {
    bytes.resize(static_cast<size_t>(info.st_size));
    errno = 0;
    if (bytes.empty() || std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size()) {
      ok = true;
    } else {
      reason = errno != 0 ? std::strerror(errno) : "the file shrank while it was read";
      bytes.clear();
    }
  }
  std::fclose(file);
  return ok;
}

std::string plainReason(const char* reason, const char* fallback) {
  std::string text = reason != nullptr ? reason : "";
  for (char& c : text) {
    if (c < ' ' || c > '~') c = '?';
  }
  return text.empty() ? fallback : text;
}

}  // namespace backend

}  // namespace engine::platform
