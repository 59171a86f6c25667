// Where the running program's file is, as the kernel tells it.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/backend.h"

namespace engine::platform {

using backend::folderOf;

std::string programFolder(const char* invokedAs, std::string& reason) {
  // As long as the answer fits, the buffer grows until it does.
  constexpr size_t LongestPath = size_t(1) << 20;
  for (std::vector<char> path(4096); path.size() <= LongestPath; path.resize(path.size() * 2)) {
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) {
      reason = std::strerror(errno);
      break;
    }
    if (static_cast<size_t>(length) < path.size()) {
      return folderOf(std::string(path.data(), static_cast<size_t>(length)));
    }
  }
  // The kernel names no path longer than a page. A command with a slash in it was taken
  // from the folder the program started in, which is still the current one at start-up.
  if (invokedAs != nullptr && std::strchr(invokedAs, '/') != nullptr) return folderOf(invokedAs);
  if (reason.empty()) reason = "its path is too long";
  return {};
}

}  // namespace engine::platform
