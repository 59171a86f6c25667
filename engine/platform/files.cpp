// Files: data read whole into memory, so the decoders can check what a header claims against
// the bytes that are really there; and where the running program's file is.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/platform/backend.h"

namespace engine::platform {

namespace {

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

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

bool fileExists(const char* path) { return path != nullptr && access(path, F_OK) == 0; }

namespace {

int recordingFile = -1;

}  // namespace

bool createRecording(const char* path, std::string& reason) {
  closeRecording();
  recordingFile = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (recordingFile < 0) reason = std::strerror(errno);
  return recordingFile >= 0;
}

bool appendRecording(const unsigned char* bytes, size_t size, std::string& reason) {
  if (recordingFile < 0) {
    reason = "the file is not open";
    return false;
  }
  // Unbuffered: a frame is in the kernel's hands as soon as it is drawn, so killing the
  // program loses nothing before it.
  while (size > 0) {
    const ssize_t written = write(recordingFile, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      reason = written < 0 ? std::strerror(errno) : "nothing could be written";
      return false;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

void closeRecording() {
  if (recordingFile >= 0) close(recordingFile);
  recordingFile = -1;
}

bool readWholeFile(const char* path, size_t maxBytes, std::vector<unsigned char>& bytes,
                   std::string& reason) {
  return backend::readFile(path, maxBytes, bytes, reason);
}

namespace backend {

namespace {

// Why something that is not a regular file cannot be a data file: a directory reads as
// nothing, and a pipe, a socket or a device may never end, or block before a byte comes.
std::string notAFile(mode_t mode) {
  return S_ISDIR(mode) ? "a directory, not a file" : "not a regular file";
}

}  // namespace

bool readFile(const char* path, size_t maxBytes, std::vector<unsigned char>& bytes,
              std::string& reason) {
  bytes.clear();
  // Looked at before it is opened: opening a FIFO waits for a writer, and opening a device
  // may do something of its own.
  struct stat info {};
  if (stat(path, &info) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    reason = notAFile(info.st_mode);
    return false;
  }
  // Never blocking, should it have become something else meanwhile.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  bool ok = false;
  if (fstat(fd, &info) != 0) {
    reason = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    reason = notAFile(info.st_mode);
  } else if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
    // Refused before anything is allocated for it.
    reason = std::to_string(info.st_size) + " bytes, more than the " + std::to_string(maxBytes) +
             " allowed";
  } else {
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        reason = got < 0 ? std::strerror(errno) : "the file shrank while it was read";
        break;
      }
      done += static_cast<size_t>(got);
    }
    ok = done == bytes.size();
    if (!ok) bytes.clear();
  }
  close(fd);
  return ok;
}

namespace {

bool writeAll(int fd, const std::vector<unsigned char>& bytes, std::string& reason) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      reason = put < 0 ? std::strerror(errno) : "nothing more could be written";
      return false;
    }
    done += static_cast<size_t>(put);
  }
  return true;
}

}  // namespace

bool writeFileWhole(const char* path, const std::vector<unsigned char>& bytes,
                    std::string& reason) {
  struct stat info {};
  if (stat(path, &info) == 0 && !S_ISREG(info.st_mode)) {
    if (S_ISDIR(info.st_mode)) {
      reason = "a directory";
      return false;
    }
    // Renaming over a device or a pipe would replace it: write to it instead.
    const int fd = open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      reason = std::strerror(errno);
      return false;
    }
    const bool written = writeAll(fd, bytes, reason);
    if (close(fd) != 0 && written) {
      reason = std::strerror(errno);
      return false;
    }
    return written;
  }
  const std::string partial = std::string(path) + ".partial-" + std::to_string(getpid());
  const int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  // On the disk before it takes the name: a full disk shows here, not later.
  bool written = writeAll(fd, bytes, reason);
  if (written && fsync(fd) != 0) {
    reason = std::strerror(errno);
    written = false;
  }
  if (close(fd) != 0 && written) {
    reason = std::strerror(errno);
    written = false;
  }
  if (written && rename(partial.c_str(), path) != 0) {
    reason = std::strerror(errno);
    written = false;
  }
  if (!written) unlink(partial.c_str());
  return written;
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
