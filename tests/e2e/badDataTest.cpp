// A copy of the program with one of its data files damaged, as a player's disk or a bad
// download might leave it: the engine names the file in one log line, the game says which
// sound failed, and the run goes on to its end with status 0. A bad font draws no text at all.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/programRunner.h"

namespace {

namespace fs = std::filesystem;

const std::string Program = VORLANE_PROGRAM;

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void putLittleEndian(std::string& bytes, size_t at, uint32_t value, size_t count) {
  for (size_t i = 0; i < count; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// Overwrites little-endian fields in place.
void patch(const fs::path& path, size_t at, uint32_t value, size_t count) {
  std::string bytes = readBytes(path);
  putLittleEndian(bytes, at, value, count);
  writeBytes(path, bytes);
}

size_t dataChunk(const fs::path& wav) { return readBytes(wav).find("data", 12); }

void halve(const fs::path& path) { fs::resize_file(path, fs::file_size(path) / 2); }

void garble(const fs::path& path) {
  std::string bytes(fs::file_size(path), '\0');
  uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<char>(state >> 24);
  }
  writeBytes(path, bytes);
}

// A real WAV of an hour's mono 16-bit sound, silence after the header: sparse on disk, but
// every byte its header claims is there.
void makeAnHourLong(const fs::path& path) {
  const uint32_t data = 3600u * 44100u * 2u;
  std::string header = "RIFF....WAVEfmt ....ccnn....rrrraabbdata....";
  putLittleEndian(header, 4, 36 + data, 4);
  putLittleEndian(header, 16, 16, 4);
  putLittleEndian(header, 20, 1, 2);  // PCM
  putLittleEndian(header, 22, 1, 2);  // mono
  putLittleEndian(header, 24, 44100, 4);
  putLittleEndian(header, 28, 44100 * 2, 4);
  putLittleEndian(header, 32, 2, 2);
  putLittleEndian(header, 34, 16, 2);
  putLittleEndian(header, 40, data, 4);
  writeBytes(path, header);
  fs::resize_file(path, header.size() + data);
}

// Something that is not a regular file where the data file was. Opening a FIFO for reading
// waits for a writer, so the engine must refuse it without opening it.
void makeFifo(const fs::path& path) {
  fs::remove(path);
  EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
}

void makeSocket(const fs::path& path) {
  fs::remove(path);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof address.sun_path) << path;
  path.string().copy(address.sun_path, sizeof address.sun_path - 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
  close(fd);  // the socket's file stays
}

void makeDirectory(const fs::path& path) {
  fs::remove(path);
  fs::create_directory(path);
}

// A device that never ends, through a link as a hostile download could leave one.
void linkToEndlessDevice(const fs::path& path) {
  fs::remove(path);
  fs::create_symlink("/dev/zero", path);
}

struct Damage {
  const char* name;
  const char* file;   // in the program's tree
  const char* sound;  // its name in the game's sound table; null for the font
  void (*apply)(const fs::path&);
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

constexpr const char* Fire = "snd/vorlaneFire.wav";
constexpr const char* Font = "img/victor28pt.tga";

const Damage Damages[] = {
    {"SoundMissing", Fire, "fire", [](const fs::path& p) { fs::remove(p); }},
    {"SoundEmpty", Fire, "fire", [](const fs::path& p) { fs::resize_file(p, 0); }},
    {"SoundTruncatedHeader", Fire, "fire", [](const fs::path& p) { fs::resize_file(p, 20); }},
    {"SoundTruncatedData", Fire, "fire", halve},
    {"SoundGarbage", Fire, "fire", garble},
    {"SoundClaimingTwoGigabytes", Fire, "fire",
     [](const fs::path& p) { patch(p, dataChunk(p) + 4, 0x7ffffff0u, 4); }},
    {"SoundAnHourLong", "snd/vorlaneSolariumSuspende.wav", "music", makeAnHourLong},
    {"SoundIsAFifo", Fire, "fire", makeFifo},
    {"SoundIsASocket", Fire, "fire", makeSocket},
    {"SoundIsADirectory", Fire, "fire", makeDirectory},
    {"SoundIsADevice", Fire, "fire", linkToEndlessDevice},
    {"FontMissing", Font, nullptr, [](const fs::path& p) { fs::remove(p); }},
    {"FontIsAFifo", Font, nullptr, makeFifo},
    {"FontIsADevice", Font, nullptr, linkToEndlessDevice},
    {"FontEmpty", Font, nullptr, [](const fs::path& p) { fs::resize_file(p, 0); }},
    {"FontTruncated", Font, nullptr, halve},
    {"FontWithABadImageType", Font, nullptr, [](const fs::path& p) { patch(p, 2, 0x7f, 1); }},
    {"FontOf60000By60000", Font, nullptr,
     [](const fs::path& p) { patch(p, 12, 60000u | 60000u << 16, 4); }},
};

std::vector<std::string> linesWith(const std::string& text, const std::string& needle) {
  std::vector<std::string> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(needle) != std::string::npos) found.push_back(line);
  }
  return found;
}

bool printable(const std::string& text) {
  for (char c : text) {
    if (c < ' ' || c > '~') return false;
  }
  return true;
}

// Bright pixels in the title screen's text area.
int brightInTitleTexts(const Picture& picture) {
  int bright = 0;
  for (int y = 20; y < 590; ++y) {
    for (int x = 100; x < 720; ++x) {
      const unsigned char* p = picture.at(x, y);
      if (p[0] + p[1] + p[2] > 0) ++bright;
    }
  }
  return bright;
}

// The program, its sounds, its font and its icon, copied to a tree of their own.
class ProgramTree {
 public:
  ProgramTree() {
    std::string made = temporaryPath("bad-data-XXXXXX");
    if (mkdtemp(made.data()) == nullptr) return;
    root_ = fs::canonical(made);
    fs::path built = fs::path(Program).parent_path().parent_path();
    fs::create_directories(root_ / "bin");
    fs::copy_file(Program, program());
    fs::copy(built / "snd", root_ / "snd", fs::copy_options::recursive);
    fs::create_directories(root_ / "img");
    fs::copy_file(built / Font, root_ / Font);
    fs::copy(built / "icons", root_ / "icons", fs::copy_options::recursive);
  }
  ~ProgramTree() {
    if (!root_.empty()) fs::remove_all(root_);
  }
  ProgramTree(const ProgramTree&) = delete;
  ProgramTree& operator=(const ProgramTree&) = delete;

  bool ok() const { return !root_.empty(); }
  fs::path program() const { return root_ / "bin" / "vorlane"; }
  fs::path operator/(const char* file) const { return root_ / file; }

  // The title after a few frames, on a display of its own.
  ProgramRun run(Picture& title) const {
    VirtualDisplay display;
    EXPECT_TRUE(display.ok()) << "Xvfb did not start";
    const std::string shot = (root_ / "title.png").string();
    // A silent device that always opens: no sound card must not add a line of its own.
    ProgramRun run = runProgram(program().string(), {"--frames", "5", "--screenshot", shot},
                                display.name(), {"SDL_AUDIODRIVER=dummy"});
    title = readPicture(shot);
    return run;
  }

 private:
  fs::path root_;
};

TEST(BadData, IntactTreeLoadsEverythingAndShowsTheTitle) {
  ProgramTree tree;
  ASSERT_TRUE(tree.ok());
  Picture title;
  ProgramRun run = tree.run(title);
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(linesWith(run.errors, "cannot load").size(), 0u) << run.errors;
  EXPECT_EQ(linesWith(run.errors, "qeSndNew").size(), 0u) << run.errors;
  EXPECT_EQ(linesWith(run.errors, "icon").size(), 0u) << run.errors;
  ASSERT_EQ(title.width, 800);
  EXPECT_GT(brightInTitleTexts(title), 2000);
}

// Four valid icons of 1024 x 1024, drawn by the icon generator, at sizes named 1021 to 1024.
void drawHugeIcons(const fs::path& icons) {
  const fs::path generator =
      fs::path(Program).parent_path().parent_path() / "tools/vorlane_icongen";
  const ProgramRun drawn = runProgram(generator.string(), {icons.string(), "1024"}, "");
  ASSERT_EQ(drawn.exitStatus, 0) << drawn.errors;
  for (const char* side : {"1021", "1022", "1023"}) {
    fs::copy_file(icons / "vorlane-1024.png", icons / ("vorlane-" + std::string(side) + ".png"));
  }
}

// The window's icon is the desktop's nicety: without it, or with one size of it damaged, the
// window has what there is, one line says what is missing, and the game is the same.
TEST(BadData, AMissingOrDamagedIconIsOneLineAndNothingElse) {
  const struct {
    const char* name;
    void (*apply)(const fs::path& icons);
    const char* named;  // in the one line
  } cases[] = {
      {"no icons", [](const fs::path& icons) { fs::remove_all(icons); }, "icons"},
      {"a garbled size", [](const fs::path& icons) { garble(icons / "vorlane-128.png"); },
       "vorlane-128.png"},
      // Four at the largest side an icon may have: more than one X request may carry.
      {"four huge sizes", [](const fs::path& icons) { drawHugeIcons(icons); },
       "vorlane-1024.png: too large for the X server"},
  };
  for (const auto& c : cases) {
    ProgramTree tree;
    ASSERT_TRUE(tree.ok());
    c.apply(tree / "icons");
    Picture title;
    ProgramRun run = tree.run(title);
    EXPECT_EQ(run.exitStatus, 0) << c.name << ": " << run.errors;
    const std::vector<std::string> lines = linesWith(run.errors, "icon");
    ASSERT_EQ(lines.size(), 1u) << c.name << ": " << run.errors;
    EXPECT_NE(lines[0].find(c.named), std::string::npos) << lines[0];
    EXPECT_TRUE(printable(lines[0])) << lines[0];
    ASSERT_EQ(title.width, 800) << c.name;
    EXPECT_GT(brightInTitleTexts(title), 2000) << c.name;
  }
}

class DamagedFile : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedFile, IsNamedInOneLineAndTheGameRunsOn) {
  const Damage& damage = GetParam();
  ProgramTree tree;
  ASSERT_TRUE(tree.ok());
  const fs::path file = tree / damage.file;
  damage.apply(file);
  Picture title;
  ProgramRun run = tree.run(title);
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_EQ(linesWith(run.errors, "still live").size(), 0u) << run.errors;

  // One engine line names the file and says why in plain text; nothing else failed to load.
  const std::string prefix =
      std::string(damage.sound ? "audio" : "image") + ": cannot load " + file.string() + ": ";
  const std::vector<std::string> named = linesWith(run.errors, file.string());
  ASSERT_EQ(named.size(), 1u) << run.errors;
  EXPECT_EQ(named[0].rfind(prefix, 0), 0u) << named[0];
  EXPECT_GT(named[0].size(), prefix.size()) << "no reason given";
  EXPECT_TRUE(printable(named[0])) << named[0];
  EXPECT_EQ(linesWith(run.errors, "cannot load").size(), 1u) << run.errors;

  // The game's own line for a sound it could not make.
  const std::vector<std::string> failed = linesWith(run.errors, "qeSndNew");
  if (damage.sound) {
    ASSERT_EQ(failed.size(), 1u) << run.errors;
    EXPECT_EQ(failed[0], std::string("** qeSndNew() ") + damage.sound + " failed");
  } else {
    EXPECT_EQ(failed.size(), 0u) << run.errors;
  }

  ASSERT_EQ(title.width, 800) << "no title screenshot";
  if (damage.sound) {
    EXPECT_GT(brightInTitleTexts(title), 2000) << "the title lost its texts";
  } else {
    EXPECT_EQ(brightInTitleTexts(title), 0) << "texts drawn without their font";
  }
}

INSTANTIATE_TEST_SUITE_P(BadData, DamagedFile, ::testing::ValuesIn(Damages),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
