// The Windows program as a player gets it, the zip `make windows` builds, unpacked and run in
// wine on a private Xvfb display, held to the desktop program built beside the tests: wine draws
// through the same Mesa, and the program draws glibc's random numbers, so the screens and the
// games are the same pixels. Its command line, its resources (manifest, icon, version), its keys
// (freeglut's, the Pause key and the focus from Windows), its replays both ways, its sound at its
// moments, its files by UTF-16 names, and its words without a console.
//
// tests/windows/prepare-wine.sh has unpacked the zip and made the wine prefix in the build folder
// (the Windows.Prepare test, which every test here needs); the tests take the prefix one at a
// time, each in a wine session of its own on its own display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "e2e/programRunner.h"
#include "support/soundMatch.h"
#include "support/wavReader.h"

namespace {

namespace fs = std::filesystem;

const std::string DesktopProgram = VORLANE_PROGRAM;
const std::string Work = VORLANE_WINDOWS_WORK;
const std::string Package = Work + "/unpacked/" VORLANE_WINDOWS_PACKAGE;
const std::string Exe = Package + "/vorlane.exe";
const std::string Title = "Vorlane Homage - by Quillon";
constexpr size_t Rate = 44100;

std::string readAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Windows ends its lines with CR LF; the desktop with LF.
std::string withoutCarriageReturns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

std::vector<std::string> wineEnvironment(std::vector<std::string> more = {}) {
  std::vector<std::string> environment = {"WINEPREFIX=" + Work + "/prefix", "WINEDEBUG=-all",
                                          "WINEDLLOVERRIDES=mscoree,mshtml="};
  environment.insert(environment.end(), more.begin(), more.end());
  return environment;
}

// A wine session: a display of its own, and wine's server and desktop started on it by the
// first program and ended with it (wine's desktop stays on the display it started on).
class WineSession {
 public:
  explicit WineSession(const std::string& screen = "1024x768") : display_(screen) { endServer(); }
  ~WineSession() { endServer(); }
  WineSession(const WineSession&) = delete;
  WineSession& operator=(const WineSession&) = delete;

  bool ok() const { return display_.ok(); }
  const std::string& display() const { return display_.name(); }

  // The Windows program run to its end; its words with the desktop's line ends.
  ProgramRun run(const std::vector<std::string>& args, const std::vector<std::string>& more = {},
                 const std::string& program = Exe) const {
    ProgramRun done =
        runProgram(VORLANE_WINE, withProgram(program, args), display(), wineEnvironment(more));
    done.output = withoutCarriageReturns(done.output);
    done.errors = withoutCarriageReturns(done.errors);
    return done;
  }
  std::unique_ptr<RunningProgram> start(const std::vector<std::string>& args,
                                        const std::vector<std::string>& more = {},
                                        const std::string& program = Exe) const {
    return std::make_unique<RunningProgram>(VORLANE_WINE, withProgram(program, args), display(),
                                            wineEnvironment(more));
  }

 private:
  static std::vector<std::string> withProgram(const std::string& program,
                                              const std::vector<std::string>& args) {
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }
  // Ended, and gone, before the next session's first program starts a server of its own.
  void endServer() const {
    runProgram(VORLANE_WINESERVER, {"-k"}, "", wineEnvironment());
    runProgram(VORLANE_WINESERVER, {"-w"}, "", wineEnvironment());
  }

  VirtualDisplay display_;
};

// A picture the program wrote, read and removed.
Picture takePicture(const std::string& path) {
  Picture picture = readPicture(path);
  std::remove(path.c_str());
  return picture;
}

size_t differingBytes(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height) return SIZE_MAX;
  size_t differing = 0;
  for (size_t i = 0; i < a.rgb.size(); ++i) differing += a.rgb[i] != b.rgb[i];
  return differing;
}

// The desktop program's picture of a run, on a display of its own.
Picture desktopPicture(std::vector<std::string> args, const std::string& name) {
  VirtualDisplay display;
  if (!display.ok()) return {};
  const std::string shot = temporaryPath(name);
  args.insert(args.end(), {"--screenshot", shot});
  const ProgramRun run =
      runProgram(DesktopProgram, args, display.name(), {"SDL_AUDIODRIVER=dummy"});
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  return takePicture(shot);
}

// The Windows program's picture of a run in the session.
Picture windowsPicture(const WineSession& wine, std::vector<std::string> args,
                       const std::string& name) {
  const std::string shot = temporaryPath(name);
  args.insert(args.end(), {"--screenshot", shot});
  const ProgramRun run = wine.run(args, {"SDL_AUDIODRIVER=dummy"});
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  return takePicture(shot);
}

// --- The zip ------------------------------------------------------------------------------

TEST(WindowsZip, HoldsTheProgramItsDataAndTheLicencesOfWhatIsLinkedIn) {
  // The data is the native generators' bytes, as the desktop build's.
  for (const char* folder : {"img", "snd"}) {
    size_t files = 0;
    for (const auto& entry :
         fs::directory_iterator(std::string(VORLANE_BUILD_DIR) + "/" + folder)) {
      const std::string name = entry.path().filename().string();
      SCOPED_TRACE(std::string(folder) + "/" + name);
      const std::string packed = Package + "/" + folder + "/" + name;
      ASSERT_TRUE(fs::exists(packed));
      EXPECT_TRUE(readAll(packed) == readAll(entry.path().string())) << "other bytes";
      ++files;
    }
    EXPECT_GT(files, 0u) << folder;
  }
  // Each licence by words of its own.
  const struct {
    const char* file;
    const char* says;
  } licences[] = {{"LICENSE.txt", "MIT License"},
                  {"licences/SDL2.txt", "This software is provided 'as-is'"},
                  {"licences/SDL2_mixer.txt", "This software is provided 'as-is'"},
                  {"licences/freeglut.txt", "Permission is hereby granted"},
                  {"licences/stb.txt", "ALTERNATIVE A - MIT License"},
                  {"licences/MinGW-w64.txt", "mingw-w64-libraries/winpthreads"}};
  for (const auto& licence : licences) {
    EXPECT_NE(readAll(Package + "/" + licence.file).find(licence.says), std::string::npos)
        << licence.file;
  }
  EXPECT_NE(readAll(Package + "/README.txt").find("vorlane.exe"), std::string::npos);
}

// Every text of the zip as Windows' editors want it: each line ended by CR LF, none by LF alone.
TEST(WindowsZip, EveryTextEndsItsLinesWithCrLf) {
  size_t texts = 0;
  for (const auto& entry : fs::recursive_directory_iterator(Package)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".txt") continue;
    SCOPED_TRACE(entry.path().lexically_relative(Package).string());
    ++texts;
    const std::string text = readAll(entry.path().string());
    size_t lines = 0;
    size_t bare = 0;
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
      ++lines;
      bare += at == 0 || text[at - 1] != '\r';
    }
    EXPECT_GT(lines, 1u);
    EXPECT_EQ(bare, 0u) << "lines ended by LF alone, of " << lines;
  }
  // README.txt, LICENSE.txt and the five licences.
  EXPECT_EQ(texts, 7u);
}

TEST(WindowsZip, TheProgramIsWindowedAndNeedsOnlyWindowsOwnLibraries) {
  const std::string listing = temporaryPath("objdump.txt");
  const std::string command = std::string(VORLANE_MINGW_OBJDUMP) + " -p '" + Exe + "' > " + listing;
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string headers = readAll(listing);
  std::remove(listing.c_str());
  EXPECT_NE(headers.find("(Windows GUI)"), std::string::npos) << "not a windowed program";
  // Every DLL it imports is one that wine, standing in for Windows, keeps in system32.
  std::vector<std::string> imports;
  const std::string label = "DLL Name: ";
  for (size_t at = headers.find(label); at != std::string::npos; at = headers.find(label, at + 1)) {
    imports.push_back(
        headers.substr(at + label.size(), headers.find('\n', at) - at - label.size()));
  }
  ASSERT_FALSE(imports.empty());
  const std::string system32 = Work + "/prefix/drive_c/windows/system32";
  std::vector<std::string> windows;
  for (const auto& entry : fs::directory_iterator(system32)) {
    std::string name = entry.path().filename().string();
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    windows.push_back(name);
  }
  for (std::string dll : imports) {
    std::transform(dll.begin(), dll.end(), dll.begin(), ::tolower);
    EXPECT_NE(std::find(windows.begin(), windows.end(), dll), windows.end())
        << dll << " is no library of Windows' own";
  }
}

// --- The resources ------------------------------------------------------------------------

// The resources of a PE file, by type, then name or number: the bytes of each (in its first
// language). Names are upper case, as windres keeps them.
class Resources {
 public:
  explicit Resources(const std::string& path) : file_(readAll(path)) { read(); }

  bool ok() const { return ok_; }
  std::string get(unsigned type, const std::string& name) const {
    const auto found = resources_.find({type, name});
    return found == resources_.end() ? std::string() : found->second;
  }
  std::string get(unsigned type, unsigned id) const { return get(type, "#" + std::to_string(id)); }

 private:
  uint32_t u16(size_t at) const {
    if (at + 2 > file_.size()) return 0;
    return static_cast<uint32_t>(static_cast<unsigned char>(file_[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(file_[at + 1])) << 8;
  }
  uint32_t u32(size_t at) const { return u16(at) | u16(at + 2) << 16; }

  // A relative virtual address in the file, through the section that holds it.
  size_t offsetOf(uint32_t rva) const {
    for (const auto& section : sections_) {
      if (rva >= section.address && rva < section.address + section.size) {
        return rva - section.address + section.offset;
      }
    }
    return SIZE_MAX;
  }

  std::string entryName(uint32_t name) const {
    if ((name & 0x80000000u) == 0) return "#" + std::to_string(name);
    const size_t at = root_ + (name & 0x7fffffffu);
    std::string text;
    for (uint32_t i = 0; i < u16(at); ++i) text += static_cast<char>(u16(at + 2 + 2 * i));
    return text;
  }

  // The directory's entries: (name, what it leads to, a directory when the top bit is set).
  std::vector<std::pair<std::string, uint32_t>> entries(size_t directory) const {
    std::vector<std::pair<std::string, uint32_t>> found;
    const uint32_t count = u16(directory + 12) + u16(directory + 14);
    for (uint32_t i = 0; i < count; ++i) {
      const size_t entry = directory + 16 + 8 * i;
      found.emplace_back(entryName(u32(entry)), u32(entry + 4));
    }
    return found;
  }

  void read() {
    if (file_.size() < 0x40 || file_.compare(0, 2, "MZ") != 0) return;
    const size_t pe = u32(0x3c);
    if (file_.compare(pe, 4, std::string("PE\0\0", 4)) != 0) return;
    const size_t optional = pe + 24;
    if (u16(optional) != 0x20b) return;  // PE32+: a 64-bit program
    const size_t sectionTable = optional + u16(pe + 20);
    for (uint32_t i = 0; i < u16(pe + 6); ++i) {
      const size_t header = sectionTable + 40 * i;
      sections_.push_back(
          {u32(header + 12), std::max(u32(header + 8), u32(header + 16)), u32(header + 20)});
    }
    // The resource table is the third of the data directories, from byte 112 of PE32+'s.
    root_ = offsetOf(u32(optional + 112 + 8 * 2));
    if (root_ == SIZE_MAX) return;
    for (const auto& [type, typeAt] : entries(root_)) {
      if ((typeAt & 0x80000000u) == 0) continue;
      for (const auto& [name, nameAt] : entries(root_ + (typeAt & 0x7fffffffu))) {
        if ((nameAt & 0x80000000u) == 0) continue;
        const auto languages = entries(root_ + (nameAt & 0x7fffffffu));
        if (languages.empty() || (languages[0].second & 0x80000000u) != 0) continue;
        const size_t data = root_ + languages[0].second;
        const size_t at = offsetOf(u32(data));
        if (at == SIZE_MAX || at + u32(data + 4) > file_.size()) continue;
        resources_[{static_cast<unsigned>(std::stoul(type.substr(1))), name}] =
            file_.substr(at, u32(data + 4));
      }
    }
    ok_ = true;
  }

  struct Section {
    uint32_t address;
    uint32_t size;
    uint32_t offset;
  };
  std::string file_;
  std::vector<Section> sections_;
  size_t root_ = SIZE_MAX;
  std::map<std::pair<unsigned, std::string>, std::string> resources_;
  bool ok_ = false;
};

constexpr unsigned Icon = 3;
constexpr unsigned IconGroup = 14;
constexpr unsigned Version = 16;
constexpr unsigned Manifest = 24;

// The strings of a version resource (VS_VERSIONINFO), key by value: each block is its length,
// its value's length, its type (1 for text), its key in UTF-16, then its value and its children,
// each on a 4-byte boundary.
void versionStrings(const std::string& bytes, size_t at, size_t end,
                    std::map<std::string, std::string>& strings) {
  const auto u16 = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i]) |
                                 static_cast<unsigned char>(bytes[i + 1]) << 8);
  };
  while (at + 6 <= end) {
    const size_t length = u16(at);
    const size_t valueLength = u16(at + 2);
    const bool text = u16(at + 4) == 1;
    if (length < 6 || at + length > end) return;
    std::string key;
    size_t i = at + 6;
    for (; i + 2 <= at + length && u16(i) != 0; i += 2) key += static_cast<char>(u16(i));
    i = (i + 2 + 3) & ~size_t{3};
    if (text && valueLength > 0) {
      std::string value;
      for (size_t j = 0; j < valueLength && i + 2 * j + 2 <= at + length && u16(i + 2 * j) != 0;
           ++j) {
        value += static_cast<char>(u16(i + 2 * j));
      }
      strings[key] = value;
    } else {
      const size_t children = (i + (text ? 2 * valueLength : valueLength) + 3) & ~size_t{3};
      versionStrings(bytes, children, at + length, strings);
    }
    at = (at + length + 3) & ~size_t{3};
  }
}

uint32_t pngWidth(const std::string& png) {
  if (png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || png.size() < 24) return 0;
  uint32_t width = 0;
  for (size_t i = 16; i < 20; ++i) width = width << 8 | static_cast<unsigned char>(png[i]);
  return width;
}

TEST(WindowsResources, TheManifestAsksForNoRightsAndKnowsEachDisplaysScale) {
  const Resources resources(Exe);
  ASSERT_TRUE(resources.ok()) << "no resources read from " << Exe;
  const std::string manifest = resources.get(Manifest, 1);
  ASSERT_FALSE(manifest.empty()) << "no manifest (RT_MANIFEST 1)";
  for (const char* says : {"<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>",
                           ">true/pm</dpiAware>", ">PerMonitorV2, PerMonitor</dpiAwareness>",
                           "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"}) {
    EXPECT_NE(manifest.find(says), std::string::npos) << "the manifest lacks " << says;
  }
}

TEST(WindowsResources, TheIconIsTheGeneratorsDrawingAtEachSizeWindowsShows) {
  const Resources resources(Exe);
  ASSERT_TRUE(resources.ok());
  // The group: a 6-byte header, then 14 bytes a picture, the last two its RT_ICON's number.
  const std::string group = resources.get(IconGroup, "VORLANE");
  ASSERT_GE(group.size(), 6u) << "no icon VORLANE";
  const auto u16 = [&](size_t i) {
    return static_cast<unsigned>(static_cast<unsigned char>(group[i]) |
                                 static_cast<unsigned char>(group[i + 1]) << 8);
  };
  ASSERT_EQ(u16(2), 1u) << "not an icon";
  const fs::path drawings = temporaryPath("icons");
  fs::create_directories(drawings);
  std::vector<uint32_t> sides;
  for (unsigned i = 0; i < u16(4); ++i) {
    const size_t entry = 6 + 14 * i;
    ASSERT_LE(entry + 14, group.size());
    const uint32_t side = static_cast<unsigned char>(group[entry]) == 0
                              ? 256
                              : static_cast<unsigned char>(group[entry]);
    const std::string png = resources.get(Icon, u16(entry + 12));
    EXPECT_EQ(pngWidth(png), side) << "the picture for " << side << " is no PNG of that size";
    // The same bytes as the native generator draws at that size.
    const std::string command =
        std::string(VORLANE_ICONGEN) + " " + drawings.string() + " " + std::to_string(side);
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(png == readAll(drawings.string() + "/vorlane-" + std::to_string(side) + ".png"))
        << "the " << side << "-pixel picture is not the generator's";
    sides.push_back(side);
  }
  fs::remove_all(drawings);
  std::sort(sides.begin(), sides.end());
  EXPECT_EQ(sides, (std::vector<uint32_t>{16, 20, 24, 32, 40, 48, 64, 256}));
}

TEST(WindowsResources, TheVersionInformationSaysWhatTheProgramIsCalled) {
  const Resources resources(Exe);
  ASSERT_TRUE(resources.ok());
  const std::string version = resources.get(Version, 1);
  ASSERT_FALSE(version.empty()) << "no version information";
  std::map<std::string, std::string> strings;
  versionStrings(version, 0, version.size(), strings);
  const std::map<std::string, std::string> expected = {{"InternalName", "vorlane"},
                                                       {"ProductName", "Vorlane Homage"},
                                                       {"ProductVersion", VORLANE_VERSION},
                                                       {"FileVersion", VORLANE_VERSION},
                                                       {"OriginalFilename", "vorlane.exe"},
                                                       {"Comments",
                                                        "Steer a line-drawn ship and shoot the "
                                                        "rocks before they hit you"},
                                                       {"WindowSize", "800x600"},
                                                       {"InstalledData", "."}};
  for (const auto& [key, value] : expected) EXPECT_EQ(strings[key], value) << key;
}

// --- The command line ---------------------------------------------------------------------

// The desktop program's words as the Windows program says them: it is typed by its file's name,
// vorlane.exe, wherever the words tell the reader what to type.
std::string asOnWindows(std::string words) {
  for (const char* typed : {"usage: vorlane ", "see vorlane --help"}) {
    const std::string desktop = typed;
    std::string windows = desktop;
    windows.insert(windows.find("vorlane") + 7, ".exe");
    for (size_t at = words.find(desktop); at != std::string::npos;
         at = words.find(desktop, at + windows.size())) {
      words.replace(at, desktop.size(), windows);
    }
  }
  return words;
}

// Whatever the system, the same words and status for the same command line, but for the name
// the reader types the program by.
TEST(WindowsCommandLine, SaysWhatTheDesktopProgramSays) {
  WineSession wine;
  ASSERT_TRUE(wine.ok());
  const std::vector<std::vector<std::string>> lines = {
      {"--help"},          {"-h"},
      {"--version"},       {"--bogus"},
      {"--frames"},        {"--frames", "-3"},
      {"--seed", "x"},     {"--press", "10:jump"},
      {"--mute", "extra"}, {"--replay", "game.rpl", "--seed", "2"},
      {"--unpaced"},
  };
  for (const auto& line : lines) {
    std::string shown;
    for (const std::string& word : line) shown += word + " ";
    SCOPED_TRACE(shown);
    const ProgramRun desktop = runProgram(DesktopProgram, line, "");
    const ProgramRun windows = wine.run(line);
    EXPECT_EQ(windows.exitStatus, desktop.exitStatus);
    EXPECT_EQ(windows.output, asOnWindows(desktop.output));
    EXPECT_EQ(windows.errors, asOnWindows(desktop.errors));
  }
}

// Words freeglut would take for its own options are the values of the game's: here a recording
// named -iconic, which freeglut would open minimised, a window that then never ended the run.
TEST(WindowsCommandLine, TheWindowLibraryTakesNoneOfIt) {
  WineSession wine;
  ASSERT_TRUE(wine.ok());
  const std::string recording =
      "-iconic";  // in the folder the test runs in, as a player's would be
  std::remove(recording.c_str());
  const auto running =
      wine.start({"--frames", "60", "--record", recording}, {"SDL_AUDIODRIVER=dummy"});
  const ProgramRun run = running->wait(60.0);
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  std::ifstream recorded(recording, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(recorded), {});
  EXPECT_GT(bytes.size(), 60u * 10u) << "not recorded";
  std::remove(recording.c_str());
}

// --- The screens --------------------------------------------------------------------------

// The README's three commands (as tests/web/siteTest.py's SCREENS).
const std::map<std::string, std::vector<std::string>> Screens = {
    {"title", {"--frames", "10"}},
    {"play", {"--seed", "1", "--fixed-dt", "0.0166667", "--press", "10:start", "--frames", "600"}},
    {"over",
     {"--seed", "1", "--fixed-dt", "0.05", "--press", "4:start,6:thrust:100000", "--frames",
      "900"}},
};

TEST(WindowsScreens, TheThreeScreensAreTheDesktopsPixels) {
  WineSession wine;
  ASSERT_TRUE(wine.ok());
  for (const auto& [name, args] : Screens) {
    SCOPED_TRACE(name);
    const Picture desktop = desktopPicture(args, name + "-desktop.png");
    const Picture windows = windowsPicture(wine, args, name + "-windows.png");
    ASSERT_EQ(desktop.width, 800);
    ASSERT_EQ(windows.width, 800);
    ASSERT_EQ(windows.height, 600);
    EXPECT_EQ(differingBytes(windows, desktop), 0u) << "bytes of the picture differ";
  }
}

// What a player sees of the title in a window: standing still; with M's notice over it, and
// once it has gone; paused (dimmed under the pause sign); with M's notice on the pause screen,
// and once it has gone. Each grabbed once the window shows it, and how long each notice lasted.
struct MutedAndPaused {
  Picture title, noticed, gone, paused, pausedNoticed, pausedGone;
  double lasted[2] = {0.0, 0.0};
};

// What a window shows of an 800 x 600 picture. Wine draws a window's frame itself (there is no
// window manager on the display), the picture inside a border as wide on the left, the right
// and the bottom, under the title bar.
Picture pictureIn(const Picture& window) {
  const int border = (window.width - 800) / 2;
  const int top = window.height - 600 - border;
  if (border < 0 || top < 0) return {};
  Picture picture{800, 600, {}};
  for (int y = 0; y < 600; ++y) {
    const unsigned char* row = window.at(border, top + y);
    picture.rgb.insert(picture.rgb.end(), row, row + 800 * 3);
  }
  return picture;
}

// Waits up to 10 s for the window to show an 800 x 600 picture `test` passes; empty if none.
template <typename Test>
Picture waitForWindow(const std::string& display, unsigned long window, Test test) {
  for (int i = 0; i < 500; ++i) {
    Picture picture = pictureIn(grabWindow(display, window));
    if (picture.width == 800 && test(picture)) return picture;
    usleep(20000);
  }
  return {};
}

MutedAndPaused muteAndPause(const std::string& display, unsigned long window) {
  MutedAndPaused seen;
  const auto any = [](const Picture&) { return true; };
  const auto other = [](const Picture& from) {
    return [&from](const Picture& p) { return p.rgb != from.rgb; };
  };
  if (!waitForDrawing(display, 30.0)) return seen;
  usleep(500000);
  seen.title = waitForWindow(display, window, any);
  const struct {
    bool pauseFirst;
    Picture& before;
    Picture& noticed;
    Picture& gone;
    double& lasted;
  } steps[] = {{false, seen.title, seen.noticed, seen.gone, seen.lasted[0]},
               {true, seen.paused, seen.pausedNoticed, seen.pausedGone, seen.lasted[1]}};
  for (const auto& step : steps) {
    if (step.pauseFirst) {
      EXPECT_TRUE(sendKey(display, window, "p"));
      seen.paused = waitForWindow(display, window, other(seen.title));
      usleep(300000);  // drawn once: it stays so
    }
    EXPECT_TRUE(sendKey(display, window, "m"));
    step.noticed = waitForWindow(display, window, other(step.before));
    const auto start = std::chrono::steady_clock::now();
    step.gone = waitForWindow(display, window, other(step.noticed));
    step.lasted = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  return seen;
}

// M's notice over the title and on the pause screen, and the pause screen with its sign on its
// band, are the desktop's pixels; each notice goes after two seconds, leaving the picture as it
// was, there too.
TEST(WindowsScreens, TheMuteNoticeAndThePauseScreenAreTheDesktopsPixels) {
  MutedAndPaused desktop;
  {
    VirtualDisplay display;
    ASSERT_TRUE(display.ok());
    RunningProgram program(DesktopProgram, {}, display.name(), {"SDL_AUDIODRIVER=dummy"});
    const unsigned long window = findWindow(display.name(), Title, 30.0);
    ASSERT_NE(window, 0u);
    desktop = muteAndPause(display.name(), window);
    ASSERT_TRUE(closeWindow(display.name(), window));
    EXPECT_EQ(program.wait().exitStatus, 0);
  }
  WineSession wine;
  ASSERT_TRUE(wine.ok());
  const auto game = wine.start({}, {"SDL_AUDIODRIVER=dummy"});
  const unsigned long window = findWindow(wine.display(), Title, 30.0);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(giveFocus(wine.display(), window));
  const MutedAndPaused windows = muteAndPause(wine.display(), window);
  ASSERT_TRUE(pressKey(wine.display(), window, "Escape"));
  EXPECT_EQ(game->wait(15.0).exitStatus, 0);
  const struct {
    const char* name;
    const Picture& desktop;
    const Picture& windows;
  } pictures[] = {{"title", desktop.title, windows.title},
                  {"noticed", desktop.noticed, windows.noticed},
                  {"gone", desktop.gone, windows.gone},
                  {"paused", desktop.paused, windows.paused},
                  {"paused, noticed", desktop.pausedNoticed, windows.pausedNoticed},
                  {"paused, gone", desktop.pausedGone, windows.pausedGone}};
  for (const auto& picture : pictures) {
    SCOPED_TRACE(picture.name);
    ASSERT_EQ(picture.desktop.width, 800);
    ASSERT_EQ(picture.windows.width, 800);
    EXPECT_EQ(differingBytes(picture.windows, picture.desktop), 0u) << "bytes differ";
  }
  EXPECT_EQ(windows.gone.rgb, windows.title.rgb) << "the notice left something behind";
  EXPECT_EQ(windows.pausedGone.rgb, windows.paused.rgb) << "the notice left something behind";
  for (const MutedAndPaused* seen :
       std::initializer_list<const MutedAndPaused*>{&desktop, &windows}) {
    for (const double lasted : seen->lasted) {
      EXPECT_GT(lasted, 1.5);
      EXPECT_LT(lasted, 6.0);
    }
  }
}

// --- Replays ------------------------------------------------------------------------------

// Games played by keys on the desktop (tests/replays/), each with the picture it ended on: the
// Windows program draws glibc's random numbers, so they play alike to their last frame.
TEST(WindowsReplays, GamesRecordedOnTheDesktopEndOnTheirPictures) {
  WineSession wine;
  ASSERT_TRUE(wine.ok());
  for (const char* game : {"turnsAndShots", "gameOverAndAgain"}) {
    SCOPED_TRACE(game);
    const std::string folder = VORLANE_RECORDED_GAMES;
    const Picture expected = readPicture(folder + "/" + game + ".png");
    const Picture end = windowsPicture(
        wine, {"--replay", folder + "/" + game + ".rpl", "--unpaced"}, "kept-end.png");
    ASSERT_EQ(expected.width, 800);
    EXPECT_EQ(differingBytes(end, expected), 0u) << "bytes of the picture differ";
  }
}

// A replay's button changes: frame (from 1), button, source, held.
struct RecordedChange {
  long frame;
  int button;
  int source;
  bool held;
};

std::vector<RecordedChange> recordedChanges(const std::string& replay) {
  std::vector<RecordedChange> changes;
  const std::string marker = "\nframes\n";
  size_t at = replay.find(marker);
  if (at == std::string::npos) return changes;
  at += marker.size();
  for (long frame = 1; at + 10 <= replay.size() && replay[at] == 'F'; ++frame) {
    const size_t count = static_cast<unsigned char>(replay[at + 9]);
    for (size_t i = 0; i < count && at + 10 + i < replay.size(); ++i) {
      const auto change = static_cast<unsigned char>(replay[at + 10 + i]);
      changes.push_back({frame, change & 31, (change >> 5) & 3, (change & 128) != 0});
    }
    at += 10 + count;
  }
  return changes;
}

// --- Keys ---------------------------------------------------------------------------------

// Start, turns both ways, thrust and shots, with the time between them a player's.
void play(const std::string& display, unsigned long window) {
  const struct {
    const char* key;
    double seconds;
  } moves[] = {{"space", 0.1}, {"Left", 0.4}, {"Up", 0.05},   {"Down", 0.3}, {"Up", 0.05},
               {"Right", 0.7}, {"Up", 0.05},  {"Down", 0.15}, {"Up", 0.05},  {"Left", 0.2}};
  for (const auto& move : moves) {
    EXPECT_TRUE(holdKey(display, window, move.key, move.seconds)) << move.key;
    usleep(150000);
  }
}

TEST(WindowsKeys, AGamePlayedByKeysReplaysToItsPictureHereAndOnTheDesktop) {
  WineSession wine;
  ASSERT_TRUE(wine.ok());
  const std::string replay = temporaryPath("played.rpl");
  const std::string shot = temporaryPath("played-live.png");
  const auto game = wine.start({"--record", replay, "--frames", "330", "--screenshot", shot},
                               {"SDL_AUDIODRIVER=dummy"});
  const unsigned long window = findWindow(wine.display(), Title, 30.0);
  ASSERT_NE(window, 0u) << "no window titled " << Title;
  ASSERT_TRUE(waitForDrawing(wine.display(), 30.0));
  play(wine.display(), window);
  const ProgramRun run = game->wait();
  ASSERT_EQ(run.exitStatus, 0) << run.errors;
  const Picture live = takePicture(shot);
  ASSERT_EQ(live.width, 800);
  // Every key went down and up again in the game, through freeglut's callbacks.
  const std::string recorded = readAll(replay);
  EXPECT_NE(recorded.find("\nrandom glibc\nframes\n"), std::string::npos);
  std::map<int, int> pressed;
  std::map<int, int> released;
  for (const RecordedChange& change : recordedChanges(recorded)) {
    EXPECT_EQ(change.source, 0) << "a change not from the keyboard";
    ++(change.held ? pressed : released)[change.button];
  }
  EXPECT_EQ(pressed, (std::map<int, int>{{1, 4}, {2, 2}, {3, 2}, {4, 1}, {21, 1}}));
  EXPECT_EQ(released, pressed);
  // A game, not the title screen: the top bar's dark grey is there.
  const unsigned char* bar = live.at(10, 10);
  EXPECT_TRUE(bar[0] == 17 && bar[1] == 17 && bar[2] == 17) << "the game never started";
  // Replayed here, and by the desktop program: the same picture.
  const Picture again = windowsPicture(wine, {"--replay", replay, "--unpaced"}, "again.png");
  EXPECT_EQ(differingBytes(again, live), 0u) << "replayed in wine, another picture";
  const Picture desktop = desktopPicture({"--replay", replay, "--unpaced"}, "desktop.png");
  EXPECT_EQ(differingBytes(desktop, live), 0u) << "replayed on the desktop, another picture";
  std::remove(replay.c_str());
}

// What the Windows side reports and freeglut does not: the Pause key, and the focus lost. A
// paused game quits on Esc; a game that is not paused only pauses.
TEST(WindowsKeys, ThePauseKeyAndLosingTheFocusEachPauseTheGame) {
  const struct {
    const char* name;
    bool pauseKey;
  } ways[] = {{"the Pause key", true}, {"the focus lost", false}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    WineSession wine;
    ASSERT_TRUE(wine.ok());
    const auto game = wine.start({}, {"SDL_AUDIODRIVER=dummy"});
    const unsigned long window = findWindow(wine.display(), Title, 30.0);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(waitForDrawing(wine.display(), 30.0));
    ASSERT_TRUE(giveFocus(wine.display(), window));
    usleep(300000);
    ASSERT_TRUE(sendKey(wine.display(), window, "space"));
    usleep(300000);
    if (way.pauseKey) {
      ASSERT_TRUE(pressKey(wine.display(), window, "Pause"));
    } else {
      ASSERT_TRUE(takeFocusAway(wine.display()));
      usleep(500000);
      ASSERT_TRUE(clickWindow(wine.display(), window));
    }
    usleep(500000);
    ASSERT_TRUE(pressKey(wine.display(), window, "Escape"));
    // Paused, one Esc quits; otherwise the game goes on until the time runs out.
    const ProgramRun run = game->wait(15.0);
    EXPECT_EQ(run.exitStatus, 0) << "one Esc did not quit: the game was not paused. " << run.errors;
  }
}

TEST(WindowsKeys, AKeyLetGoWhileAnotherWindowHasTheFocusIsLetGoInTheGame) {
  WineSession wine;
  ASSERT_TRUE(wine.ok());
  const std::string replay = temporaryPath("elsewhere.rpl");
  const auto game = wine.start({"--record", replay}, {"SDL_AUDIODRIVER=dummy"});
  const unsigned long window = findWindow(wine.display(), Title, 30.0);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(waitForDrawing(wine.display(), 30.0));
  ASSERT_TRUE(sendKey(wine.display(), window, "space"));
  usleep(300000);
  ASSERT_TRUE(letKeyGoElsewhere(wine.display(), window, "Left"));
  usleep(300000);
  // The focus lost paused the game; resumed, what was let go meanwhile goes in.
  ASSERT_TRUE(pressKey(wine.display(), window, "p"));
  usleep(500000);
  ASSERT_TRUE(pressKey(wine.display(), window, "Escape"));
  usleep(300000);
  ASSERT_TRUE(pressKey(wine.display(), window, "Escape"));
  const ProgramRun run = game->wait(15.0);
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  const std::vector<RecordedChange> changes = recordedChanges(readAll(replay));
  std::remove(replay.c_str());
  const auto turnsLeft = [](const RecordedChange& c) { return c.button == 3; };
  ASSERT_EQ(std::count_if(changes.begin(), changes.end(), turnsLeft), 2)
      << "Left was not pressed and let go";
  const auto last = std::find_if(changes.rbegin(), changes.rend(), turnsLeft);
  EXPECT_FALSE(last->held) << "Left is still held in the game";
}

using soundMatch::bestMatch;
using soundMatch::Match;

// --- Sound --------------------------------------------------------------------------------

std::vector<double> soundSamples(const std::string& name) {
  WavSound wav = decodeWav(readAll(Package + "/snd/" + name));
  EXPECT_EQ(wav.error, "") << name;
  return wav.channels > 0 ? wav.channel(0) : std::vector<double>{};
}

// A sound's first quarter of a second, the part least covered by others.
std::vector<double> opening(const std::string& name) {
  std::vector<double> samples = soundSamples(name);
  samples.resize(std::min(samples.size(), Rate / 4));
  return samples;
}

// Captured through SDL's disk driver at the game's own pace (60 frames a second): the music from
// the start, the start jingle at the start (frame 120, two seconds in) and the shot at the fire
// (frame 360, six seconds in), each found where the frames put it, from the music's start.
TEST(WindowsSound, EachSoundPlaysAtItsMoment) {
  WineSession wine;
  ASSERT_TRUE(wine.ok());
  const std::string raw = temporaryPath("sound.raw");
  const ProgramRun run =
      wine.run({"--seed", "1", "--press", "120:start,360:fire", "--frames", "480"},
               {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw});
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(run.errors.find("sound off"), std::string::npos) << run.errors;
  const std::string bytes = readAll(raw);
  std::remove(raw.c_str());
  std::vector<double> heard;
  for (size_t at = 0; at + 2 <= bytes.size(); at += 2) {
    int16_t sample = 0;
    std::memcpy(&sample, bytes.data() + at, sizeof sample);
    heard.push_back(sample);
  }
  ASSERT_GE(heard.size(), 7 * Rate) << "the capture is shorter than seven seconds";
  std::vector<double> firstSecond(heard.begin(), heard.begin() + Rate);
  const Match music = bestMatch(firstSecond, opening("vorlaneSolariumSuspende.wav"));
  EXPECT_GT(music.score, 0.95) << "the music's opening is not in the first second";
  const struct {
    const char* file;
    double seconds;
  } moments[] = {{"vorlaneGameStart.wav", 2.0}, {"vorlaneFire.wav", 6.0}};
  for (const auto& moment : moments) {
    SCOPED_TRACE(moment.file);
    const Match found = bestMatch(heard, opening(moment.file));
    const double at = static_cast<double>(found.at) - static_cast<double>(music.at);
    EXPECT_GT(found.score, 0.5) << "not heard";
    EXPECT_NEAR(at / Rate, moment.seconds, 0.25) << "heard at another moment";
    EXPECT_NEAR(found.gain / music.gain, 1.0, 0.15) << "not at the music's level";
  }
}

// --- Files --------------------------------------------------------------------------------

// Windows' names of a file wine sees at a Linux path: on its drive Z:, the whole file system.
std::string windowsName(const std::string& path) {
  std::string name = "Z:" + path;
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

TEST(WindowsFiles, NamesInUnicodeFromAFolderInUnicode) {
  // The unpacked folder moved under a name outside every code page, as a player may name it.
  const fs::path folder = fs::path(temporaryPath("Spiele")) / "Vörlane ゲーム ☄";
  fs::create_directories(folder.parent_path());
  fs::copy(Package, folder, fs::copy_options::recursive);
  WineSession wine;
  ASSERT_TRUE(wine.ok());
  const std::string shot = (folder / "titel ü ☄.png").string();
  const std::vector<std::string> args = Screens.at("title");
  std::vector<std::string> withShot = args;
  withShot.insert(withShot.end(), {"--screenshot", windowsName(shot)});
  const ProgramRun run =
      wine.run(withShot, {"SDL_AUDIODRIVER=dummy"}, (folder / "vorlane.exe").string());
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  // Its data found beside it: no line about a missing file.
  EXPECT_EQ(run.errors, "");
  const Picture desktop = desktopPicture(args, "title-desktop.png");
  EXPECT_EQ(differingBytes(readPicture(shot), desktop), 0u);
  fs::remove_all(folder.parent_path());
}

// An unpacked copy reads its data from its own folder alone: files of the same names in the
// folder it was unpacked into (where the build tree's layout would look first) are not its own.
TEST(WindowsFiles, AnUnpackedCopyReadsNothingOfTheFolderAboveIt) {
  const fs::path downloads = temporaryPath("Downloads");
  fs::remove_all(downloads);
  const fs::path folder = downloads / "vorlane";
  fs::create_directories(downloads / "img");
  fs::copy(Package, folder, fs::copy_options::recursive);
  // A stray font of another game, damaged for good measure.
  std::ofstream(downloads / "img/victor28pt.tga", std::ios::binary) << "not a font";
  WineSession wine;
  ASSERT_TRUE(wine.ok());
  const std::string shot = (downloads / "title.png").string();
  std::vector<std::string> args = Screens.at("title");
  args.insert(args.end(), {"--screenshot", windowsName(shot)});
  const ProgramRun run =
      wine.run(args, {"SDL_AUDIODRIVER=dummy"}, (folder / "vorlane.exe").string());
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  const Picture desktop = desktopPicture(Screens.at("title"), "title-desktop.png");
  EXPECT_EQ(differingBytes(readPicture(shot), desktop), 0u);
  fs::remove_all(downloads);
}

// A read-only file (wine gives a file without write permission Windows' read-only attribute) is
// not replaced by an output's move: refused before the window, as on the desktop, and kept.
TEST(WindowsFiles, AReadOnlyFileIsRefusedBeforeTheWindowAndKept) {
  const fs::path folder = temporaryPath("read-only");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path recording = folder / "ro.rpl";
  const fs::path shot = folder / "ro.png";
  WineSession wine;
  ASSERT_TRUE(wine.ok());
  const struct {
    const char* option;
    fs::path file;
    std::string line;
  } cases[] = {
      {"--record", recording,
       "vorlane: cannot record into " + windowsName(recording.string()) +
           ": the file is write-protected\n"},
      {"--screenshot", shot,
       "vorlane: cannot write a screenshot to " + windowsName(shot.string()) +
           ": the file is write-protected\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    std::ofstream(c.file) << "kept";
    fs::permissions(c.file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const ProgramRun run = wine.run({c.option, windowsName(c.file.string()), "--frames", "30"},
                                    {"SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(run.exitStatus, 4);
    EXPECT_EQ(run.errors, c.line);
    EXPECT_EQ(readAll(c.file.string()), "kept");
  }
  fs::remove_all(folder);
}

// What posix/files.cpp promises, by Windows' names: a device or a folder is no replay, a device
// named for an output is written in place, two names of one file are one file whatever their
// letters' case, and what is written takes its name whole or not at all.
TEST(WindowsFiles, DevicesFoldersAndTwoNamesOfOneFile) {
  WineSession wine;
  ASSERT_TRUE(wine.ok());
  const std::string folder = temporaryPath("files");
  fs::create_directories(folder);
  const std::string shot = folder + "/shot.png";
  const std::string replay = folder + "/game.rpl";
  const struct {
    std::vector<std::string> args;
    int status;
    const char* says;  // in its one line
  } cases[] = {
      {{"--replay", "NUL"}, 2, "cannot play the replay NUL: not a regular file"},
      {{"--replay", "C:\\windows"},
       2,
       "cannot play the replay C:\\windows: a directory, not a file"},
      {{"--replay", windowsName(folder) + "\\none.rpl"}, 2, "cannot play the replay"},
      {{"--frames", "3", "--screenshot", "NUL"}, 0, ""},
      {{"--frames", "3", "--record", "NUL"}, 0, "recorded 3 frames"},
      {{"--frames", "3", "--record", replay, "--screenshot", windowsName(folder) + "\\GAME.RPL"},
       2,
       "--record and --screenshot name the same file"},
      {{"--frames", "3", "--screenshot", windowsName(folder) + "\\no folder\\shot.png"},
       4,
       "shot.png"},
      {{"--frames", "3", "--record", windowsName(folder)}, 4, "cannot record into"},
      {{"--frames", "3", "--screenshot", windowsName(folder)}, 4, "a directory"},
  };
  for (const auto& each : cases) {
    std::string shown;
    for (const std::string& word : each.args) shown += word + " ";
    SCOPED_TRACE(shown);
    const ProgramRun run = wine.run(each.args, {"SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(run.exitStatus, each.status) << run.errors;
    EXPECT_NE(run.errors.find(each.says), std::string::npos) << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), *each.says ? 1 : 0)
        << run.errors;
  }
  // A screenshot over an older file replaces it whole, with nothing left beside it.
  { std::ofstream(shot) << "an older picture"; }
  const ProgramRun run =
      wine.run({"--frames", "3", "--screenshot", windowsName(shot)}, {"SDL_AUDIODRIVER=dummy"});
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(readPicture(shot).width, 800);
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u) << "a file left beside the screenshot";
  fs::remove_all(folder);
}

// --- Without a console --------------------------------------------------------------------

// A box of the program's, found by its title (the program's full name): where it stands on the
// screen once wine has laid it out, and then closed by Enter. All 0 when there is no box.
WindowRect closeMessageBox(const std::string& display) {
  const unsigned long box = findWindow(display, "Vorlane Homage", 30.0);
  if (box == 0) return {};
  WindowRect rect = windowRect(display, box);
  for (int i = 0; i < 20; ++i) {
    usleep(100000);
    const WindowRect now = windowRect(display, box);
    if (now.x == rect.x && now.y == rect.y && now.width == rect.width &&
        now.height == rect.height) {
      break;
    }
    rect = now;
  }
  return sendKey(display, box, "Return") ? rect : WindowRect{};
}

// Started with no standard output or error and no console (from Explorer, as it were: wine's
// start hands a windowed program none), the program shows an error that stops it, or what --help
// prints, in a message box, and says nothing of a run that went well; the exit status is the
// program's all the same. The box is the few lines of a box, whole on a screen 768 pixels high
// (--help's whole text made one of 920, standing off the top and the bottom of it).
TEST(WindowsConsole, WithoutAConsoleAnErrorOrTheHelpShowsInAMessageBox) {
  WineSession wine;  // on a screen of 1024 x 768
  ASSERT_TRUE(wine.ok());
  const struct {
    std::vector<std::string> args;
    bool box;
    int status;
  } runs[] = {
      {{"--bogus"}, true, 2},
      {{"--help"}, true, 0},
      {{"--frames", "10"}, false, 0},
  };
  for (const auto& each : runs) {
    SCOPED_TRACE(each.args[0]);
    std::vector<std::string> args = {"/wait", "/unix", Exe};
    args.insert(args.end(), each.args.begin(), each.args.end());
    const auto started = wine.start(args, {"SDL_AUDIODRIVER=dummy"}, "start");
    if (each.box) {
      const WindowRect box = closeMessageBox(wine.display());
      EXPECT_GT(box.height, 0) << "no message box";
      EXPECT_GE(box.x, 0);
      EXPECT_GE(box.y, 0) << "a box " << box.height << " pixels high";
      EXPECT_LE(box.x + box.width, 1024);
      EXPECT_LE(box.y + box.height, 768) << "a box " << box.height << " pixels high";
    }
    const ProgramRun run = started->wait(30.0);
    EXPECT_EQ(run.exitStatus, each.status) << "a box nobody closed?";
    EXPECT_EQ(run.output + run.errors, "") << "words where nobody reads them";
  }
}

// --- The window ---------------------------------------------------------------------------

// Windows set to draw at 150 % (144 dpi): the window opens at one and a half times the game's
// size, by the desktop's rule, and draws the desktop's picture at that scale (its Xft.dpi 144),
// pixel for pixel. (Wine tells every program the display's dots per inch, aware of the scale or
// not, so this holds the rule, not the manifest: the resources' test reads that.)
TEST(WindowsWindow, OnADisplayAt150PercentTheWindowOpensAsTheDesktopsAt144Dpi) {
  const std::string screen = "1600x1200";
  Picture desktop;
  {
    VirtualDisplay display(screen);
    ASSERT_TRUE(display.ok());
    DesktopResources resources(display.name(), "Xft.dpi:\t144\n");
    ASSERT_TRUE(resources.ok());
    const std::string shot = temporaryPath("scaled-desktop.png");
    std::vector<std::string> args = Screens.at("title");
    args.insert(args.end(), {"--screenshot", shot});
    const ProgramRun run =
        runProgram(DesktopProgram, args, display.name(), {"SDL_AUDIODRIVER=dummy", "GDK_SCALE="});
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    desktop = takePicture(shot);
  }
  WineSession wine(screen);
  ASSERT_TRUE(wine.ok());
  const std::string key = "HKCU\\Control Panel\\Desktop";
  ASSERT_EQ(
      wine.run({"add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", "144", "/f"}, {}, "reg")
          .exitStatus,
      0);
  const Picture scaled = windowsPicture(wine, Screens.at("title"), "scaled.png");
  wine.run({"delete", key, "/v", "LogPixels", "/f"}, {}, "reg");
  EXPECT_EQ(scaled.width, 1200);
  EXPECT_EQ(scaled.height, 900);
  ASSERT_EQ(desktop.width, 1200);
  EXPECT_EQ(differingBytes(scaled, desktop), 0u) << "bytes of the picture differ";
}

// Wine without an X display has no window to give: one line, and status 1, as the desktop's
// without a display; and a replay that had no frame yet leaves the older one of its name as it
// was, with nothing beside it.
TEST(WindowsWindow, AWindowThatCannotOpenIsOneLineAndStatus1AndRecordsNothing) {
  const std::string folder = temporaryPath("no-window");
  fs::create_directories(folder);
  const std::string replay = folder + "/older.rpl";
  { std::ofstream(replay) << "an older replay"; }
  for (const char* end : {"-k", "-w"}) runProgram(VORLANE_WINESERVER, {end}, "", wineEnvironment());
  ProgramRun run = runProgram(VORLANE_WINE, {Exe, "--frames", "5", "--record", replay}, "",
                              wineEnvironment({"SDL_AUDIODRIVER=dummy"}));
  for (const char* end : {"-k", "-w"}) runProgram(VORLANE_WINESERVER, {end}, "", wineEnvironment());
  run.errors = withoutCarriageReturns(run.errors);
  EXPECT_EQ(run.exitStatus, 1) << run.errors;
  EXPECT_EQ(run.errors.rfind("vorlane: freeglut: ", 0), 0u) << run.errors;
  EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
  EXPECT_EQ(readAll(replay), "an older replay");
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u) << "a file left beside the replay";
  fs::remove_all(folder);
}

}  // namespace
