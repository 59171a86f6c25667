// The system calls under the files (files.h) on a POSIX file system: the desktop's, and the
// browser's own in memory. A pipe or a device is told by its name before it is opened, since
// opening a FIFO waits for its other end, and nothing is opened in a way that waits.
#include "engine/platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine::platform {

std::string backend::folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool fileExists(const char* path) { return path != nullptr && access(path, F_OK) == 0; }

namespace backend {

namespace {

bool failWith(std::string& reason) {
  reason = lastSystemMessage();
  return false;
}

// What open() gave: a file, or none with `reason` set.
OpenFile opened(int fd, std::string& reason) {
  if (fd < 0) {
    failWith(reason);
    return OpenFile();
  }
  return OpenFile(fd);
}

// A read or a write, made again when a signal interrupts it before a byte moves; the bytes it
// moved in `count`.
template <typename Call>
bool uninterrupted(Call call, size_t& count, std::string& reason) {
  ssize_t moved = 0;
  do {
    moved = call();
  } while (moved < 0 && errno == EINTR);
  if (moved < 0) return failWith(reason);
  count = static_cast<size_t>(moved);
  return true;
}

FileKind kindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  return S_ISDIR(mode) ? FileKind::Directory : FileKind::Special;
}

// Where a path that may not exist yet would be: its folder resolved, and its own name.
std::string resolvedName(const char* path) {
  std::string name = path;
  const size_t slash = name.rfind('/');
  char* real = realpath(folderOf(name).c_str(), nullptr);
  // A folder that is not there: the write will fail anyway, and the names are compared as given.
  if (real == nullptr) return name;
  std::string resolved =
      std::string(real) + "/" + name.substr(slash == std::string::npos ? 0 : slash + 1);
  std::free(real);
  return resolved;
}

}  // namespace

bool closeNativeFile(NativeFile file) noexcept { return close(file) == 0; }

std::string lastSystemMessage() { return std::strerror(errno); }

bool lookAt(const char* path, FileKind& kind, std::string& reason) {
  struct stat info {};
  if (stat(path, &info) != 0) return failWith(reason);
  kind = kindOf(info.st_mode);
  return true;
}

bool writeProtected(const char* path) {
  struct stat info {};
  if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // As the process's own user: the superuser may write anything, as everywhere else.
  return faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

OpenFile openToRead(const char* path, std::string& reason) {
  // Never blocking, should it have become a pipe since it was looked at.
  return opened(open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), reason);
}

bool describe(const OpenFile& file, FileKind& kind, unsigned long long& size, std::string& reason) {
  struct stat info {};
  if (fstat(file.native(), &info) != 0) return failWith(reason);
  kind = kindOf(info.st_mode);
  size = static_cast<unsigned long long>(info.st_size);
  return true;
}

bool readSome(const OpenFile& file, unsigned char* into, size_t size, size_t& got,
              std::string& reason) {
  return uninterrupted([&] { return read(file.native(), into, size); }, got, reason);
}

bool writeSome(const OpenFile& file, const unsigned char* bytes, size_t size, size_t& put,
               std::string& reason) {
  return uninterrupted([&] { return write(file.native(), bytes, size); }, put, reason);
}

OpenFile openInPlace(const char* path, bool& refused, std::string& reason) {
  refused = false;
  struct stat info {};
  if (stat(path, &info) != 0 || S_ISREG(info.st_mode)) return OpenFile();
  refused = true;
  if (S_ISDIR(info.st_mode)) {
    reason = "a directory";
    return OpenFile();
  }
  // Opening a pipe for writing waits for a reader; without waiting, it fails at once.
  const int fd = open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    reason = errno == ENXIO && S_ISFIFO(info.st_mode) ? "a pipe that nobody reads"
                                                      : std::strerror(errno);
    return OpenFile();
  }
  OpenFile file(fd);
  // The writes themselves wait for the reader, as any writer's do.
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    failWith(reason);
    return OpenFile();
  }
  refused = false;
  return file;
}

OpenFile createNew(const std::string& path, std::string& reason) {
  return opened(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666), reason);
}

bool flushToDisk(const OpenFile& file, std::string& reason) {
  return fsync(file.native()) == 0 || failWith(reason);
}

bool cutTo(const OpenFile& file, unsigned long long size, std::string& reason) {
  return ftruncate(file.native(), static_cast<off_t>(size)) == 0 || failWith(reason);
}

bool renameOver(const std::string& from, const std::string& to, std::string& reason) {
  return rename(from.c_str(), to.c_str()) == 0 || failWith(reason);
}

void removeFile(const std::string& path) { unlink(path.c_str()); }

unsigned long processId() { return static_cast<unsigned long>(getpid()); }

bool identify(const char* path, FileIdentity& identity) {
  struct stat info {};
  if (stat(path, &info) != 0) return false;
  identity = {true, static_cast<unsigned long long>(info.st_dev),
              static_cast<unsigned long long>(info.st_ino)};
  return true;
}

bool sameResolvedName(const char* a, const char* b) { return resolvedName(a) == resolvedName(b); }

}  // namespace backend

}  // namespace engine::platform
