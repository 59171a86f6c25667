// Files on Windows, by their UTF-16 names: data read whole into memory, so the decoders can check
// what a header claims against the bytes that are really there; and what the program writes, a
// replay as it is played and a screenshot whole, never leaving part of one under its name. The
// same promises as the POSIX files (posix/files.cpp), in Windows' terms: a device (NUL, CON) or a
// named pipe (\\.\pipe\NAME) is never a data file, and is written to in place when it is named
// on purpose; a regular file is written beside its name and moved over it with MoveFileExW once
// it is on the disk.
#include <windows.h>

#include <string>
#include <vector>

#include "engine/platform/win32/win32.h"

namespace engine::platform {

std::string backend::folderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  // The root of a drive ("C:\") or of the current drive ("\") is its own folder.
  if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

namespace {

// A handle that closes itself.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& other) noexcept : handle_(other.release()) {}
  Handle& operator=(Handle&& other) noexcept {
    reset(other.release());
    return *this;
  }
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE release() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }
  // Closes it; false, as CloseHandle says, when a write it held back failed there.
  bool reset(HANDLE handle = INVALID_HANDLE_VALUE) {
    const bool closed = !valid() || CloseHandle(handle_) != 0;
    handle_ = handle;
    return closed;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

bool failWith(std::string& reason) {
  reason = backend::lastSystemMessage();
  return false;
}

// A path for Windows' own calls.
bool windowsName(const char* path, std::wstring& wide, std::string& reason) {
  if (path == nullptr || *path == '\0') {
    reason = "no file name";
    return false;
  }
  return backend::widen(path, wide, reason);
}

// To the last byte or the first error, in pieces a DWORD can count.
bool writeAll(HANDLE handle, const unsigned char* bytes, size_t size, std::string& reason) {
  constexpr size_t Piece = size_t{1} << 30;
  while (size > 0) {
    DWORD put = 0;
    const DWORD asked = static_cast<DWORD>(size < Piece ? size : Piece);
    if (WriteFile(handle, bytes, asked, &put, nullptr) == 0) return failWith(reason);
    if (put == 0) {
      reason = "nothing more could be written";
      return false;
    }
    bytes += put;
    size -= put;
  }
  return true;
}

// Where a file is written before it takes its name: in the same folder, so that the move is
// one step of the file system's.
std::wstring partialName(const std::wstring& path) {
  return path + L".partial-" + std::to_wstring(GetCurrentProcessId());
}

// A file made beside a name: new, so nothing of anyone else's is ever written over. Others may
// read it meanwhile, and it may be moved while it is open (the replay is, after its first frame).
Handle createBeside(const std::wstring& partial) {
  return Handle(CreateFileW(partial.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                            nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Gives a file written beside its name that name, over whatever file had it, once it is on the
// disk; the move itself is on the disk before it returns.
bool moveIntoPlace(HANDLE written, const std::wstring& partial, const std::wstring& path,
                   std::string& reason) {
  if (FlushFileBuffers(written) == 0) return failWith(reason);
  if (MoveFileExW(partial.c_str(), path.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    return failWith(reason);
  }
  return true;
}

// What is under a name that is to be written: a device or a named pipe, opened for writing as
// it stands; nothing there, or a regular file, gives no handle (the file is written beside it
// and moved into place), and neither does what cannot be written at all, with `refused` set:
// a directory, or a pipe whose every end is taken. Opening never waits on Windows: a pipe
// opens at once or not at all.
Handle openInPlace(const std::wstring& path, bool& refused, std::string& reason) {
  refused = false;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    refused = true;
    reason = "a directory";
    return Handle();
  }
  Handle handle(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) {
    if (GetLastError() == ERROR_PIPE_BUSY) {
      refused = true;
      reason = "a pipe whose every end is taken";
    }
    // Otherwise nothing is there, or a file this could not open: written beside it, which says
    // why should that fail too.
    return Handle();
  }
  if (GetFileType(handle.get()) == FILE_TYPE_DISK) handle.reset();
  return handle;
}

}  // namespace

bool fileExists(const char* path) {
  std::wstring wide;
  std::string reason;
  return path != nullptr && windowsName(path, wide, reason) &&
         GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

namespace {

// The replay being recorded.
struct Recording {
  Handle file;
  std::wstring path;
  // Until the first frame: what the file begins with, not yet written under its name.
  std::vector<unsigned char> header;
  bool awaitsFirstFrame = false;
  bool inPlace = false;  // a device or a pipe
  long long whole = 0;   // bytes of whole records written
};

Recording recording;

// Makes the file beside its name with the header and the first frame, and gives it the name
// once they are on the disk: an older replay there is replaced by one that plays, or not at all.
bool beginRecording(const unsigned char* bytes, size_t size, std::string& reason) {
  const std::wstring partial = partialName(recording.path);
  Handle file = createBeside(partial);
  if (!file.valid()) return failWith(reason);
  std::vector<unsigned char> first = recording.header;
  first.insert(first.end(), bytes, bytes + size);
  if (!writeAll(file.get(), first.data(), first.size(), reason) ||
      !moveIntoPlace(file.get(), partial, recording.path, reason)) {
    file.reset();
    DeleteFileW(partial.c_str());
    return false;
  }
  recording.file = std::move(file);
  recording.awaitsFirstFrame = false;
  recording.whole = static_cast<long long>(first.size());
  recording.header = {};
  return true;
}

}  // namespace

bool createRecording(const char* path, const unsigned char* header, size_t size,
                     std::string& reason) {
  closeRecording();
  std::wstring wide;
  if (!windowsName(path, wide, reason)) return false;
  bool refused = false;
  Handle inPlace = openInPlace(wide, refused, reason);
  if (refused) return false;
  if (inPlace.valid()) {
    if (!writeAll(inPlace.get(), header, size, reason)) return false;
    recording.file = std::move(inPlace);
    recording.inPlace = true;
    return true;
  }
  // Tried beside the name and removed again: the folder takes a new file and the disk the
  // header, and nothing is left behind should the run end before its first frame.
  const std::wstring partial = partialName(wide);
  Handle file = createBeside(partial);
  if (!file.valid()) return failWith(reason);
  const bool written = writeAll(file.get(), header, size, reason);
  file.reset();
  DeleteFileW(partial.c_str());
  if (!written) return false;
  recording.path = wide;
  recording.header.assign(header, header + size);
  recording.awaitsFirstFrame = true;
  return true;
}

bool appendRecording(const unsigned char* bytes, size_t size, std::string& reason) {
  if (recording.awaitsFirstFrame) return beginRecording(bytes, size, reason);
  if (!recording.file.valid()) {
    reason = "the file is not open";
    return false;
  }
  // Unbuffered: a frame is in the system's hands as soon as it is drawn, so killing the program
  // loses nothing before it.
  if (writeAll(recording.file.get(), bytes, size, reason)) {
    recording.whole += static_cast<long long>(size);
    return true;
  }
  // A full disk takes part of a record: cut back to the last whole one, so the file plays.
  LARGE_INTEGER whole{};
  whole.QuadPart = recording.whole;
  if (!recording.inPlace &&
      (SetFilePointerEx(recording.file.get(), whole, nullptr, FILE_BEGIN) == 0 ||
       SetEndOfFile(recording.file.get()) == 0)) {
    reason += ", and the file cannot be cut back to its last whole frame: " +
              backend::lastSystemMessage();
  }
  return false;
}

void closeRecording() { recording = Recording{}; }

namespace {

// Which file a name stands for, when it is there: its volume and its number on the volume.
struct FileIdentity {
  DWORD volume = 0;
  DWORD high = 0;
  DWORD low = 0;
};

bool identify(const std::wstring& path, FileIdentity& identity) {
  // Folders open only with backup semantics; nothing is read or written.
  Handle handle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!handle.valid() || GetFileInformationByHandle(handle.get(), &info) == 0) return false;
  identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  return true;
}

std::wstring fullName(const std::wstring& path) {
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return path;
  full.resize(length);
  return full;
}

// Where a path that may not exist yet would be: its folder resolved as Windows resolves it
// (links followed), and its own name.
std::wstring resolvedName(const std::wstring& path) {
  const std::wstring full = fullName(path);
  const size_t slash = full.find_last_of(L"/\\");
  if (slash == std::wstring::npos) return full;
  const std::wstring folder = full.substr(0, slash + 1);
  Handle handle(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  // A folder that is not there: the write will fail anyway, and the full names are compared.
  if (!handle.valid()) return full;
  const DWORD needed = GetFinalPathNameByHandleW(handle.get(), nullptr, 0, FILE_NAME_NORMALIZED);
  if (needed == 0) return full;
  std::wstring resolved(needed, L'\0');
  const DWORD length =
      GetFinalPathNameByHandleW(handle.get(), resolved.data(), needed, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= needed) return full;
  resolved.resize(length);
  if (resolved.back() != L'\\') resolved += L'\\';
  return resolved + full.substr(slash + 1);
}

// Windows' names are one name whatever their letters' case.
bool sameName(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

bool sameFile(const char* a, const char* b) {
  std::wstring wideA;
  std::wstring wideB;
  std::string reason;
  if (!windowsName(a, wideA, reason) || !windowsName(b, wideB, reason)) return false;
  const bool hasA = GetFileAttributesW(wideA.c_str()) != INVALID_FILE_ATTRIBUTES;
  const bool hasB = GetFileAttributesW(wideB.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (hasA != hasB) return false;
  FileIdentity identityA;
  FileIdentity identityB;
  if (hasA && identify(wideA, identityA) && identify(wideB, identityB)) {
    return identityA.volume == identityB.volume && identityA.high == identityB.high &&
           identityA.low == identityB.low;
  }
  // Neither there yet, or a device, which has no number: by their names.
  return sameName(resolvedName(wideA), resolvedName(wideB));
}

bool readWholeFile(const char* path, size_t maxBytes, std::vector<unsigned char>& bytes,
                   std::string& reason) {
  return backend::readFile(path, maxBytes, bytes, reason);
}

namespace backend {

bool readFile(const char* path, size_t maxBytes, std::vector<unsigned char>& bytes,
              std::string& reason) {
  bytes.clear();
  std::wstring wide;
  if (!windowsName(path, wide, reason)) return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return failWith(reason);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    reason = "a directory, not a file";
    return false;
  }
  // Opening never waits on Windows (a pipe opens at once or not at all, a device as it is),
  // and what was opened is looked at before a byte is read: a pipe or a device may never end,
  // or block before a byte comes.
  Handle file(CreateFileW(
      wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.valid()) return failWith(reason);
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    reason = "not a regular file";
    return false;
  }
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file.get(), &size) == 0) return failWith(reason);
  if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
    // Refused before anything is allocated for it.
    reason = std::to_string(size.QuadPart) + " bytes, more than the " + std::to_string(maxBytes) +
             " allowed";
    return false;
  }
  bytes.resize(static_cast<size_t>(size.QuadPart));
  size_t done = 0;
  while (done < bytes.size()) {
    constexpr size_t Piece = size_t{1} << 30;
    const size_t left = bytes.size() - done;
    DWORD got = 0;
    if (ReadFile(file.get(), bytes.data() + done, static_cast<DWORD>(left < Piece ? left : Piece),
                 &got, nullptr) == 0) {
      failWith(reason);
      break;
    }
    if (got == 0) {
      reason = "the file shrank while it was read";
      break;
    }
    done += got;
  }
  if (done == bytes.size()) return true;
  bytes.clear();
  return false;
}

bool writeFileWhole(const char* path, const std::vector<unsigned char>& bytes,
                    std::string& reason) {
  std::wstring wide;
  if (!windowsName(path, wide, reason)) return false;
  bool refused = false;
  Handle inPlace = openInPlace(wide, refused, reason);
  if (refused) return false;
  if (inPlace.valid()) {
    // Moving a file over a device or a pipe would replace it: written to instead.
    const bool written = writeAll(inPlace.get(), bytes.data(), bytes.size(), reason);
    if (!inPlace.reset() && written) return failWith(reason);
    return written;
  }
  const std::wstring partial = partialName(wide);
  Handle file = createBeside(partial);
  if (!file.valid()) return failWith(reason);
  // On the disk before it takes the name: a full disk shows here, not later.
  bool written = writeAll(file.get(), bytes.data(), bytes.size(), reason) &&
                 moveIntoPlace(file.get(), partial, wide, reason);
  if (!file.reset() && written) written = failWith(reason);
  if (!written) DeleteFileW(partial.c_str());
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
