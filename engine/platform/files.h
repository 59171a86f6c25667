// What files.cpp asks of each system to keep the files' promises (engine/platform.h,
// backend.h): a handful of calls on names and open files, each doing one system call or two,
// and saying why when it fails. The system's own file holds them (posix/files.cpp for Linux and
// the browser, windows/files.cpp for Windows' UTF-16 names); which call comes when, and what a
// failure then means, is files.cpp's. Nothing else includes this.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "engine/platform/backend.h"

namespace engine::platform::backend {

#ifdef _WIN32
using NativeFile = void*;  // a HANDLE
#else
using NativeFile = int;  // a descriptor
#endif

// Closes it; false when a write the system held back failed there.
bool closeNativeFile(NativeFile file) noexcept;

// A file the system has open, closed when it goes.
class OpenFile {
 public:
  OpenFile() = default;
  explicit OpenFile(NativeFile native) : native_(native), open_(true) {}
  ~OpenFile() { close(); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  OpenFile(OpenFile&& other) noexcept
      : native_(other.native_), open_(std::exchange(other.open_, false)) {}
  OpenFile& operator=(OpenFile&& other) noexcept {
    if (this != &other) {
      close();
      native_ = other.native_;
      open_ = std::exchange(other.open_, false);
    }
    return *this;
  }
  bool isOpen() const { return open_; }
  NativeFile native() const { return native_; }
  // False, as the system says (lastSystemMessage), when a write it held back failed here.
  bool close() noexcept { return !std::exchange(open_, false) || closeNativeFile(native_); }

 private:
  NativeFile native_{};
  bool open_ = false;
};

// What the system says of the call that has just failed, as one line.
std::string lastSystemMessage();

enum class FileKind { Regular, Directory, Special };  // Special: a device, a pipe, a socket

// What a name holds, looked at without opening it: opening a pipe may wait for its other end,
// and opening a device may do something of its own. False, with `reason` set, when nothing is
// there or the name cannot be one. Where a device cannot be told by its name (on Windows, where
// opening never waits), it is Regular here, and describe tells once it is open.
bool lookAt(const char* path, FileKind& kind, std::string& reason);
// Opens a file to be read, never waiting for anything.
OpenFile openToRead(const char* path, std::string& reason);
// What the open file is, and its size in bytes when it is a regular file.
bool describe(const OpenFile& file, FileKind& kind, unsigned long long& size, std::string& reason);
// Reads what comes, up to `size` bytes, into `got` (0 at the end); false only on an error.
bool readSome(const OpenFile& file, unsigned char* into, size_t size, size_t& got,
              std::string& reason);
// Writes what goes, up to `size` bytes, counted in `put`; false only on an error.
bool writeSome(const OpenFile& file, const unsigned char* bytes, size_t size, size_t& put,
               std::string& reason);

// What is under a name that is to be written: a device or a pipe, opened for writing as it
// stands. Nothing there, or a regular file, gives no file (it is written beside the name and
// moved over it), and neither does what cannot be written at all, with `refused` and `reason`
// set: a directory, a pipe nobody reads (never waited on), a name the system cannot take.
OpenFile openInPlace(const char* path, bool& refused, std::string& reason);
// True when a regular file is under the name and the system keeps this process from writing
// it: its permissions, or Windows' read-only attribute. Its owner protected it, and an output
// moved over it by rename would replace it all the same.
bool writeProtected(const char* path);
// Makes a new file, never one that is there already, for writing; others may read it meanwhile,
// and it may be renamed while it is open.
OpenFile createNew(const std::string& path, std::string& reason);
// Returns once what was written is on the disk.
bool flushToDisk(const OpenFile& file, std::string& reason);
// Cuts the file back to its first `size` bytes.
bool cutTo(const OpenFile& file, unsigned long long size, std::string& reason);
// Gives a file another name in its folder, over any file that had it, in one step.
bool renameOver(const std::string& from, const std::string& to, std::string& reason);
void removeFile(const std::string& path);
// The running program's number, which tells its files beside a name from another run's.
unsigned long processId();

// Which file a name stands for: its volume and its number there. Not `numbered` for what has
// none to tell it by (a device on Windows).
struct FileIdentity {
  bool numbered = false;
  unsigned long long volume = 0;
  unsigned long long number = 0;
};
// False when nothing is there.
bool identify(const char* path, FileIdentity& identity);
// Whether two names of what is not there yet, or has no number, are one: their folders resolved
// (links followed), and their own names compared as the system compares them.
bool sameResolvedName(const char* a, const char* b);

}  // namespace engine::platform::backend
