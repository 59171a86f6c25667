// Files on a POSIX file system (the desktop's, and the browser's own in memory): data read whole
// into memory, so the decoders can check what a header claims against the bytes that are
// really there; and what the program writes, a replay as it is played and a screenshot whole,
// never leaving part of one under its name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/platform/backend.h"

namespace engine::platform {

std::string backend::folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

// Through interruptions and short writes, to the last byte or the first error.
bool writeAll(int fd, const unsigned char* bytes, size_t size, std::string& reason) {
  while (size > 0) {
    const ssize_t put = write(fd, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      reason = put < 0 ? std::strerror(errno) : "nothing more could be written";
      return false;
    }
    bytes += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

// Where a file is written before it takes its name: in the same folder, so that the rename
// is one step of the file system's.
std::string partialName(const char* path) {
  return std::string(path) + ".partial-" + std::to_string(getpid());
}

// Opens a device or a pipe named on purpose, which is written to as it is; -1 with `reason` set
// for a directory, or a pipe with no reader.
int openInPlace(const char* path, mode_t mode, std::string& reason) {
  if (S_ISDIR(mode)) {
    reason = "a directory";
    return -1;
  }
  // Opening a pipe for writing waits for a reader; without waiting, it fails at once.
  const int fd = open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    reason = errno == ENXIO && S_ISFIFO(mode) ? "a pipe that nobody reads" : std::strerror(errno);
    return -1;
  }
  // The writes themselves wait for the reader, as any writer's do.
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    reason = std::strerror(errno);
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool fileExists(const char* path) { return path != nullptr && access(path, F_OK) == 0; }

namespace {

// The replay being recorded.
struct Recording {
  int fd = -1;
  std::string path;
  // Until the first frame: what the file begins with, not yet written under its name.
  std::vector<unsigned char> header;
  bool awaitsFirstFrame = false;
  bool inPlace = false;  // a device or a pipe
  off_t whole = 0;       // bytes of whole records written
};

Recording recording;

bool failWith(std::string& reason) {
  reason = std::strerror(errno);
  return false;
}

// Makes the file beside its name with the header and the first frame, and gives it the name
// once they are on the disk: an older replay there is replaced by one that plays, or not at all.
bool beginRecording(const unsigned char* bytes, size_t size, std::string& reason) {
  const std::string partial = partialName(recording.path.c_str());
  const int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return failWith(reason);
  std::vector<unsigned char> first = recording.header;
  first.insert(first.end(), bytes, bytes + size);
  bool named = writeAll(fd, first.data(), first.size(), reason);
  if (named && (fsync(fd) != 0 || rename(partial.c_str(), recording.path.c_str()) != 0)) {
    named = failWith(reason);
  }
  if (!named) {
    close(fd);
    unlink(partial.c_str());
    return false;
  }
  recording.fd = fd;
  recording.awaitsFirstFrame = false;
  recording.whole = static_cast<off_t>(first.size());
  recording.header = {};
  return true;
}

}  // namespace

bool createRecording(const char* path, const unsigned char* header, size_t size,
                     std::string& reason) {
  closeRecording();
  struct stat info {};
  if (stat(path, &info) == 0 && !S_ISREG(info.st_mode)) {
    const int fd = openInPlace(path, info.st_mode, reason);
    if (fd < 0) return false;
    if (!writeAll(fd, header, size, reason)) {
      close(fd);
      return false;
    }
    recording.fd = fd;
    recording.inPlace = true;
    return true;
  }
  // Tried beside the name and removed again: the folder takes a new file and the disk the
  // header, and nothing is left behind should the run end before its first frame.
  const std::string partial = partialName(path);
  const int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return failWith(reason);
  const bool written = writeAll(fd, header, size, reason);
  close(fd);
  unlink(partial.c_str());
  if (!written) return false;
  recording.path = path;
  recording.header.assign(header, header + size);
  recording.awaitsFirstFrame = true;
  return true;
}

bool appendRecording(const unsigned char* bytes, size_t size, std::string& reason) {
  if (recording.awaitsFirstFrame) return beginRecording(bytes, size, reason);
  if (recording.fd < 0) {
    reason = "the file is not open";
    return false;
  }
  // Unbuffered: a frame is in the kernel's hands as soon as it is drawn, so killing the
  // program loses nothing before it.
  if (writeAll(recording.fd, bytes, size, reason)) {
    recording.whole += static_cast<off_t>(size);
    return true;
  }
  // A full disk takes part of a record: cut back to the last whole one, so the file plays.
  if (!recording.inPlace && ftruncate(recording.fd, recording.whole) != 0) {
    reason += std::string(", and the file cannot be cut back to its last whole frame: ") +
              std::strerror(errno);
  }
  return false;
}

void closeRecording() {
  if (recording.fd >= 0) close(recording.fd);
  recording = Recording{};
}

namespace {

// Where a path that may not exist yet would be: its folder resolved, and its own name.
std::string resolvedName(const char* path) {
  std::string name = path;
  const size_t slash = name.rfind('/');
  char* real = realpath(backend::folderOf(name).c_str(), nullptr);
  // A folder that is not there: the write will fail anyway, and the names are compared as given.
  if (real == nullptr) return name;
  std::string resolved =
      std::string(real) + "/" + name.substr(slash == std::string::npos ? 0 : slash + 1);
  std::free(real);
  return resolved;
}

}  // namespace

bool sameFile(const char* a, const char* b) {
  struct stat infoA {};
  struct stat infoB {};
  const bool hasA = stat(a, &infoA) == 0;
  const bool hasB = stat(b, &infoB) == 0;
  if (hasA || hasB)
    return hasA && hasB && infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
  return resolvedName(a) == resolvedName(b);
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

bool writeFileWhole(const char* path, const std::vector<unsigned char>& bytes,
                    std::string& reason) {
  struct stat info {};
  if (stat(path, &info) == 0 && !S_ISREG(info.st_mode)) {
    // Renaming over a device or a pipe would replace it: write to it instead.
    const int fd = openInPlace(path, info.st_mode, reason);
    if (fd < 0) return false;
    const bool written = writeAll(fd, bytes.data(), bytes.size(), reason);
    if (close(fd) != 0 && written) {
      reason = std::strerror(errno);
      return false;
    }
    return written;
  }
  const std::string partial = partialName(path);
  const int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  // On the disk before it takes the name: a full disk shows here, not later.
  bool written = writeAll(fd, bytes.data(), bytes.size(), reason);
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
