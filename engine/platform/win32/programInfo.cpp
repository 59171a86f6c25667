// What Windows tells a windowed program in place of main's arguments: its command line, which
// Windows keeps in UTF-16, and what the program says of itself in its version resource, which
// the build writes (engine/platform/windows/program.rc.in) from what main() would have handed
// qeProgram elsewhere.
//
// The version resource's strings, in its first language: InternalName is the command's name
// (Windows' own meaning: the file's name without its extension), ProductName the full name,
// ProductVersion the version, OriginalFilename the program's file, Comments what it is in a
// sentence, and two of the program's own, which Explorer lists with the others: WindowSize
// ("800x600") and InstalledData (the data folder of an unpacked copy, relative to the
// program's folder).
#include <windows.h>
// After <windows.h>, whose words they use.
#include <shellapi.h>
#include <winver.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "engine/platform/win32/win32.h"

namespace engine::platform {

std::vector<std::string> commandLine() {
  std::vector<std::string> arguments;
  int count = 0;
  // Split as the C runtime splits it: quotes, backslashes before quotes, and the program's name
  // by the rules for it.
  wchar_t** split = CommandLineToArgvW(GetCommandLineW(), &count);
  if (split == nullptr) return arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(backend::narrow(std::wstring(split[i])));
  LocalFree(split);
  return arguments;
}

namespace {

// A string of the version resource's string table, empty when it has none.
std::wstring versionString(std::vector<unsigned char>& resource, const std::wstring& table,
                           const wchar_t* key) {
  wchar_t* value = nullptr;
  UINT length = 0;
  const std::wstring path = L"\\StringFileInfo\\" + table + L"\\" + key;
  if (VerQueryValueW(resource.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) ==
          0 ||
      value == nullptr || length == 0) {
    return {};
  }
  std::wstring text(value, length);
  // The length counts the terminating null.
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

// "WIDTHxHEIGHT", each a whole number from 1 to 65535.
bool parseSize(const std::string& text, int& width, int& height) {
  unsigned long parsed[2] = {0, 0};
  const char* at = text.c_str();
  for (int i = 0; i < 2; ++i) {
    if (*at < '0' || *at > '9') return false;
    char* end = nullptr;
    parsed[i] = std::strtoul(at, &end, 10);
    if (parsed[i] < 1 || parsed[i] > 65535) return false;
    at = end;
    if (i == 0 && *at++ != 'x') return false;
  }
  if (*at != '\0') return false;
  width = static_cast<int>(parsed[0]);
  height = static_cast<int>(parsed[1]);
  return true;
}

}  // namespace

bool describeProgram(HINSTANCE__* instance, ProgramDescription& description, std::string& reason) {
  // RT_VERSION, as the wide calls name it.
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(16));
  HGLOBAL loaded = found != nullptr ? LoadResource(instance, found) : nullptr;
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  const DWORD size = found != nullptr ? SizeofResource(instance, found) : 0;
  if (bytes == nullptr || size == 0) {
    reason = "the program has none";
    return false;
  }
  // VerQueryValueW reads a copy it may write into, as GetFileVersionInfoW would have made.
  std::vector<unsigned char> resource(static_cast<const unsigned char*>(bytes),
                                      static_cast<const unsigned char*>(bytes) + size);
  resource.resize(resource.size() * 2);
  struct Language {
    WORD language;
    WORD codePage;
  }* languages = nullptr;
  UINT languagesSize = 0;
  if (VerQueryValueW(resource.data(), L"\\VarFileInfo\\Translation",
                     reinterpret_cast<void**>(&languages), &languagesSize) == 0 ||
      languagesSize < sizeof(Language)) {
    reason = "it names no language";
    return false;
  }
  wchar_t table[9] = {};
  std::swprintf(table, 9, L"%04x%04x", languages[0].language, languages[0].codePage);
  ProgramDescription read;
  const struct {
    const wchar_t* key;
    std::string* value;
  } strings[] = {{L"InternalName", &read.name},      {L"ProductName", &read.fullName},
                 {L"ProductVersion", &read.version}, {L"OriginalFilename", &read.fileName},
                 {L"Comments", &read.summary},       {L"InstalledData", &read.installedData}};
  for (const auto& entry : strings) {
    *entry.value = backend::narrow(versionString(resource, table, entry.key));
    if (entry.value->empty()) {
      reason = "it has no " + backend::narrow(std::wstring(entry.key));
      return false;
    }
  }
  const std::string sizeText = backend::narrow(versionString(resource, table, L"WindowSize"));
  if (!parseSize(sizeText, read.windowWidth, read.windowHeight)) {
    reason = "its WindowSize is \"" + sizeText + "\", not WIDTHxHEIGHT";
    return false;
  }
  description = read;
  backend::nameMessageBoxes(read.fullName);
  return true;
}

}  // namespace engine::platform
