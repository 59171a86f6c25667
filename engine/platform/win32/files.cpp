// The system calls under the files (files.h) on Windows, by their UTF-16 names. A device (NUL,
// CON) or a named pipe (\\.\pipe\NAME) is told from a disk file once it is open: opening never
// waits on Windows, a pipe opens at once or not at all. A file written beside its name is moved
// over it with MoveFileExW, which replaces a file that is there.
#include "engine/platform/files.h"

#include <windows.h>

#include <string>

#include "engine/platform/win32/win32.h"

namespace engine::platform {

std::string backend::folderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  // The root of a drive ("C:\") or of the current drive ("\") is its own folder.
  if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

namespace backend {

namespace {

bool failWith(std::string& reason) {
  reason = lastSystemMessage();
  return false;
}

// A path for Windows' own calls.
bool windowsName(const char* path, std::wstring& wide, std::string& reason) {
  if (path == nullptr || *path == '\0') {
    reason = "no file name";
    return false;
  }
  return widen(path, wide, reason);
}

// What CreateFileW gave: a file, or none with `reason` set.
OpenFile opened(HANDLE handle, std::string& reason) {
  if (handle == INVALID_HANDLE_VALUE) {
    failWith(reason);
    return OpenFile();
  }
  return OpenFile(handle);
}

// Opens what is there only to ask Windows about it; folders open only with backup semantics.
// Nothing is read or written.
OpenFile openToAsk(const std::wstring& path) {
  std::string reason;
  return opened(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr),
                reason);
}

// Reads and writes take a DWORD's count of bytes at the most; larger ones are made in pieces.
DWORD piece(size_t size) {
  constexpr size_t Piece = size_t{1} << 30;
  return static_cast<DWORD>(size < Piece ? size : Piece);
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
  const OpenFile folder = openToAsk(full.substr(0, slash + 1));
  // A folder that is not there: the write will fail anyway, and the full names are compared.
  if (!folder.isOpen()) return full;
  const DWORD needed = GetFinalPathNameByHandleW(folder.native(), nullptr, 0, FILE_NAME_NORMALIZED);
  if (needed == 0) return full;
  std::wstring resolved(needed, L'\0');
  const DWORD length =
      GetFinalPathNameByHandleW(folder.native(), resolved.data(), needed, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= needed) return full;
  resolved.resize(length);
  if (resolved.back() != L'\\') resolved += L'\\';
  return resolved + full.substr(slash + 1);
}

}  // namespace

bool closeNativeFile(NativeFile file) noexcept { return CloseHandle(file) != 0; }

bool lookAt(const char* path, FileKind& kind, std::string& reason) {
  std::wstring wide;
  if (!windowsName(path, wide, reason)) return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return failWith(reason);
  kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Directory : FileKind::Regular;
  return true;
}

bool writeProtected(const char* path) {
  std::wstring wide;
  std::string reason;
  if (!windowsName(path, wide, reason)) return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
         (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

OpenFile openToRead(const char* path, std::string& reason) {
  std::wstring wide;
  if (!windowsName(path, wide, reason)) return OpenFile();
  return opened(
      CreateFileW(wide.c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr),
      reason);
}

bool describe(const OpenFile& file, FileKind& kind, unsigned long long& size, std::string& reason) {
  if (GetFileType(file.native()) != FILE_TYPE_DISK) {
    kind = FileKind::Special;
    return true;
  }
  LARGE_INTEGER bytes{};
  if (GetFileSizeEx(file.native(), &bytes) == 0) return failWith(reason);
  kind = FileKind::Regular;
  size = static_cast<unsigned long long>(bytes.QuadPart);
  return true;
}

bool readSome(const OpenFile& file, unsigned char* into, size_t size, size_t& got,
              std::string& reason) {
  DWORD count = 0;
  if (ReadFile(file.native(), into, piece(size), &count, nullptr) == 0) return failWith(reason);
  got = count;
  return true;
}

bool writeSome(const OpenFile& file, const unsigned char* bytes, size_t size, size_t& put,
               std::string& reason) {
  DWORD count = 0;
  if (WriteFile(file.native(), bytes, piece(size), &count, nullptr) == 0) return failWith(reason);
  put = count;
  return true;
}

OpenFile openInPlace(const char* path, bool& refused, std::string& reason) {
  std::wstring wide;
  refused = !windowsName(path, wide, reason);
  if (refused) return OpenFile();
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    refused = true;
    reason = "a directory";
    return OpenFile();
  }
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_PIPE_BUSY) {
      refused = true;
      reason = "a pipe whose every end is taken";
    }
    // Otherwise nothing is there, or a file this could not open: written beside it, which says
    // why should that fail too.
    return OpenFile();
  }
  OpenFile file(handle);
  if (GetFileType(handle) == FILE_TYPE_DISK) return OpenFile();
  return file;
}

OpenFile createNew(const std::string& path, std::string& reason) {
  std::wstring wide;
  if (!windowsName(path.c_str(), wide, reason)) return OpenFile();
  // Shared for deleting, so that the replay can be moved over its name while it is open.
  return opened(CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                            nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr),
                reason);
}

bool flushToDisk(const OpenFile& file, std::string& reason) {
  return FlushFileBuffers(file.native()) != 0 || failWith(reason);
}

bool cutTo(const OpenFile& file, unsigned long long size, std::string& reason) {
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(size);
  return (SetFilePointerEx(file.native(), end, nullptr, FILE_BEGIN) != 0 &&
          SetEndOfFile(file.native()) != 0) ||
         failWith(reason);
}

bool renameOver(const std::string& from, const std::string& to, std::string& reason) {
  std::wstring wideFrom;
  std::wstring wideTo;
  if (!windowsName(from.c_str(), wideFrom, reason) || !windowsName(to.c_str(), wideTo, reason)) {
    return false;
  }
  // The move itself is on the disk before it returns.
  return MoveFileExW(wideFrom.c_str(), wideTo.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0 ||
         failWith(reason);
}

void removeFile(const std::string& path) {
  std::wstring wide;
  std::string reason;
  if (windowsName(path.c_str(), wide, reason)) DeleteFileW(wide.c_str());
}

unsigned long processId() { return GetCurrentProcessId(); }

bool identify(const char* path, FileIdentity& identity) {
  std::wstring wide;
  std::string reason;
  if (!windowsName(path, wide, reason) ||
      GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) {
    return false;
  }
  const OpenFile file = openToAsk(wide);
  BY_HANDLE_FILE_INFORMATION info{};
  identity = {};
  if (file.isOpen() && GetFileInformationByHandle(file.native(), &info) != 0) {
    identity = {true, info.dwVolumeSerialNumber,
                static_cast<unsigned long long>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
  }
  return true;
}

bool sameResolvedName(const char* a, const char* b) {
  std::wstring wideA;
  std::wstring wideB;
  std::string reason;
  if (!windowsName(a, wideA, reason) || !windowsName(b, wideB, reason)) return false;
  // Windows' names are one name whatever their letters' case.
  return CompareStringOrdinal(resolvedName(wideA).c_str(), -1, resolvedName(wideB).c_str(), -1,
                              TRUE) == CSTR_EQUAL;
}

}  // namespace backend

bool fileExists(const char* path) {
  std::wstring wide;
  std::string reason;
  return path != nullptr && backend::windowsName(path, wide, reason) &&
         GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace engine::platform
