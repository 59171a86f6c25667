// Where the program's words go. The game is a windowed program, so that no console window
// opens beside it, and Windows gives such a program no console: its standard output and error
// lead nowhere unless whoever started it handed it files or pipes for them (a redirection, a
// test's pipes). So, for each that leads nowhere: started from a console (cmd, PowerShell), the
// program writes to that console; started from Explorer or a shortcut, what it writes is kept
// in a temporary file, and at the end an error that stopped it, or what --help or --version
// printed, is shown in a message box. A log line of a run that went well is not.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform.h"
#include "engine/platform/win32/win32.h"

namespace engine::platform {
namespace {

// More than any message or --help, less than a box can show.
constexpr DWORD MostShown = 8192;

struct Kept {
  FILE* stream = nullptr;
  HANDLE file = INVALID_HANDLE_VALUE;  // where its words are kept, for the box
};

struct Console {
  bool prepared = false;
  bool attached = false;  // to the console of the program that started this one
  Kept output;
  Kept error;
};

Console console;

// A standard handle that leads somewhere: a file, a pipe, a console.
bool leadsSomewhere(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// A temporary file that goes when the process does, however it ends.
HANDLE keepingFile() {
  wchar_t folder[MAX_PATH + 1] = {};
  wchar_t name[MAX_PATH + 1] = {};
  if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"vor", 0, name) == 0) {
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                     nullptr);
}

// The C library's stream writes to a handle from now on. A windowed program's standard streams
// have no descriptor at all, and msvcrt cannot reopen one that has none (freopen fails): the
// stream takes the place of one opened on the handle instead, as it stands.
bool writeTo(FILE* stream, HANDLE handle) {
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_TEXT);
  FILE* opened = descriptor >= 0 ? _fdopen(descriptor, "w") : nullptr;
  if (opened == nullptr) {
    if (descriptor >= 0) _close(descriptor);
    return false;
  }
  *stream = *opened;
  std::setvbuf(stream, nullptr, _IONBF, 0);
  return true;
}

// The stream writes to the console, or into a file kept for the end.
void lead(Kept& kept, FILE* stream, DWORD which) {
  kept.stream = stream;
  if (console.attached) {
    HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (screen != INVALID_HANDLE_VALUE && writeTo(stream, screen)) SetStdHandle(which, screen);
    return;
  }
  kept.file = keepingFile();
  if (kept.file == INVALID_HANDLE_VALUE) return;
  // The stream writes through a handle of its own to the file; the box reads through ours.
  HANDLE duplicate = INVALID_HANDLE_VALUE;
  const HANDLE self = GetCurrentProcess();
  if (DuplicateHandle(self, kept.file, self, &duplicate, 0, FALSE, DUPLICATE_SAME_ACCESS) == 0 ||
      !writeTo(stream, duplicate)) {
    CloseHandle(kept.file);
    kept.file = INVALID_HANDLE_VALUE;
  }
}

// The end of what was kept, as text for the box.
std::string keptWords(const Kept& kept) {
  if (kept.file == INVALID_HANDLE_VALUE) return {};
  std::fflush(kept.stream);
  LARGE_INTEGER size{};
  if (GetFileSizeEx(kept.file, &size) == 0 || size.QuadPart <= 0) return {};
  const LONGLONG shown = size.QuadPart < MostShown ? size.QuadPart : MostShown;
  LARGE_INTEGER from{};
  from.QuadPart = size.QuadPart - shown;
  std::string words(static_cast<size_t>(shown), '\0');
  DWORD got = 0;
  if (SetFilePointerEx(kept.file, from, nullptr, FILE_BEGIN) == 0 ||
      ReadFile(kept.file, words.data(), static_cast<DWORD>(shown), &got, nullptr) == 0) {
    return {};
  }
  words.resize(got);
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r')) words.pop_back();
  return words;
}

std::string boxTitle = "Program";

}  // namespace

void backend::nameMessageBoxes(const std::string& title) {
  if (!title.empty()) boxTitle = title;
}

void prepareProcess() {
  if (console.prepared) return;
  console.prepared = true;
  const bool output = leadsSomewhere(STD_OUTPUT_HANDLE);
  const bool error = leadsSomewhere(STD_ERROR_HANDLE);
  if (!output || !error) console.attached = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
  if (!output) lead(console.output, stdout, STD_OUTPUT_HANDLE);
  if (!error) lead(console.error, stderr, STD_ERROR_HANDLE);
}

bool outputShownInABox() { return console.output.file != INVALID_HANDLE_VALUE; }
bool errorsShownInABox() { return console.error.file != INVALID_HANDLE_VALUE; }

int finishRun(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  const std::string said = keptWords(status == 0 ? console.output : console.error);
  if (!said.empty()) {
    std::wstring text;
    std::wstring title;
    std::string reason;
    if (backend::widen(said, text, reason) && backend::widen(boxTitle, title, reason)) {
      const UINT kind = status == 0 ? MB_ICONINFORMATION : MB_ICONERROR;
      MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_SETFOREGROUND | kind);
    }
  }
  return status;
}

[[noreturn]] void backend::endNow(int status) {
  finishRun(status);
  std::_Exit(status);
}

}  // namespace engine::platform
