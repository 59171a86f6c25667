// The sound half of the platform backend on SDL's silent driver: which WAVs load and play,
// converted to the mixer's format where they need it, and which are refused.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "engine/platform/backend.h"
#include "engine/qe.h"

namespace {

namespace backend = engine::platform::backend;

// Left at its defaults, this is 16-bit mono PCM at 44100 Hz. The tests fill it by position, so the
// order of the fields matters: {1, 2, 22050, 8} is 8-bit stereo at 22050 Hz.
struct WavFormat {
  uint16_t tag = 1;  // PCM
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t bits = 16;
};

// Low byte first, as RIFF stores its numbers; the casts drop whatever lies above 16 bits.
void put16(std::vector<unsigned char>& out, uint32_t value) {
  out.push_back(static_cast<unsigned char>(value));
  out.push_back(static_cast<unsigned char>(value >> 8));
}
void put32(std::vector<unsigned char>& out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}
void putTag(std::vector<unsigned char>& out, const char* tag) {
  out.insert(out.end(), tag, tag + 4);
}

void putFormat(std::vector<unsigned char>& out, const WavFormat& format) {
  // Bytes in one sample of all channels together: 8-bit stereo gives 2 * 8 / 8 = 2, and so 22050 *
  // 2 = 44100 bytes a second below.
  const uint16_t block = static_cast<uint16_t>(format.channels * format.bits / 8);
  putTag(out, "fmt ");
  // The length of the chunk's body, which the six fields after it must add up to: 2 + 2 + 4 + 4 +
  // 2 + 2.
  put32(out, 16);
  put16(out, format.tag);
  put16(out, format.channels);
  put32(out, format.rate);
  put32(out, format.rate * block);
  put16(out, block);
  put16(out, format.bits);
}

// A WAV of `dataBytes` bytes of quiet noise; with formatFirst false its format comes after
// its data.
std::vector<unsigned char> makeWav(const WavFormat& format, uint32_t dataBytes,
                                   bool formatFirst = true) {
  std::vector<unsigned char> out;
  putTag(out, "RIFF");
  put32(out, 0);  // filled in below
  putTag(out, "WAVE");
  if (formatFirst) putFormat(out, format);
  putTag(out, "data");
  put32(out, dataBytes);
  for (uint32_t i = 0; i < dataBytes; ++i) out.push_back(static_cast<unsigned char>(i * 7 % 5));
  // RIFF chunks start at even offsets; the padding byte is not counted in the data's own length.
  if (dataBytes % 2 == 1) out.push_back(0);
  if (!formatFirst) putFormat(out, format);
  // The RIFF length leaves out the tag and the length field themselves: 1000 bytes of data make a
  // file of 1044 and a length of 1036.
  const uint32_t riff = static_cast<uint32_t>(out.size() - 8);
  for (size_t i = 0; i < 4; ++i) out[4 + i] = static_cast<unsigned char>(riff >> (8 * i));
  return out;
}

TEST(WavCheck, RefusesDataThatIsNotAllThere) {
  std::vector<unsigned char> wav = makeWav({}, 1000);
  // The data comes last, so the cut takes only samples, while the header still claims all 1000
  // bytes.
  wav.resize(wav.size() - 10);
  std::string reason;
  EXPECT_FALSE(backend::checkWav(wav.data(), wav.size(), reason));
  EXPECT_EQ(reason, "its data claims 1000 bytes but only 990 follow");
}

class SdlAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    folder_ = testing::TempDir() + "vorlane-audio-" + std::to_string(getpid());
    ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
  }
  void TearDown() override {
    backend::stopAudio();
    unsetenv("SDL_AUDIODRIVER");
    // rmdir removes only an empty folder, so the files go first.
    for (const std::string& file : files_) std::remove(file.c_str());
    rmdir(folder_.c_str());
  }

  std::string writeFile(const std::string& name, const std::vector<unsigned char>& bytes) {
    const std::string path = folder_ + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    // ASSERT_NE needs a function returning void, hence the check by hand.
    if (file == nullptr) return path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    files_.push_back(path);
    return path;
  }

  std::string folder_;
  std::vector<std::string> files_;
};

TEST_F(SdlAudio, LoadsWhatTheMixerCanPlayAndRefusesTheRest) {
  // Set before the mixer opens, since SDL picks its driver then.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  backend::startAudio();
  ASSERT_NE(Mix_QuerySpec(nullptr, nullptr, nullptr), 0) << "the mixer did not open";
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    // What both loading and playing must return: 0, or -1 for a refused file.
    int loaded;
  };
  std::vector<unsigned char> cut = makeWav({}, 4410);
  cut.resize(cut.size() - 100);
  const Case cases[] = {
      {"mixer format", makeWav({}, 4410), 0},
      // Converted by SDL_mixer to the mixer's format.
      {"8-bit stereo 22 kHz", makeWav({1, 2, 22050, 8}, 4410), 0},
      {"format after the data", makeWav({}, 4410, false), -1},
      {"no samples", makeWav({}, 0), -1},
      {"cut short", cut, -1},
  };
  int voiceNumber = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = writeFile(std::to_string(voiceNumber) + ".wav", c.bytes);
    const unsigned flags = qeSoundVoice(static_cast<unsigned>(voiceNumber));
    ASSERT_EQ(engine::platform::loadSound(c.name, flags, path.c_str()), c.loaded);
    EXPECT_EQ(engine::platform::playSound(c.name), c.loaded);
    // Each case has its own channel, so an earlier sound can't be mistaken for this one. Asked
    // right after playing, as 4410 bytes in the default format last only 50 ms.
    EXPECT_EQ(Mix_Playing(voiceNumber), c.loaded == 0 ? 1 : 0);
    ++voiceNumber;
  }
}

}  // namespace
