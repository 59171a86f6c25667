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

// The browser's page writes the music after the program has started: a sound awaited loads
// before its file is there, and comes as the game would have had it, from its beginning.
class LateSound : public SdlAudio {
 protected:
  static constexpr int MusicVoice = 5;
  static constexpr int EffectVoice = 1;
  // Lengths in bytes, to tell the sounds on a channel apart: ten seconds and more, so that
  // none ends while the test looks.
  static constexpr uint32_t MusicBytes = 44100 * 2 * 12;
  static constexpr uint32_t OtherBytes = 44100 * 2 * 10;

  void SetUp() override {
    SdlAudio::SetUp();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    music_ = folder_ + "/music.wav";
    effect_ = folder_ + "/effect.wav";
    other_ = writeFile("other.wav", makeWav({}, OtherBytes));
    start();
  }

  // The device opened afresh, and the game's sounds loaded with the music and an effect on
  // their way.
  void start() {
    backend::stopAudio();
    std::remove(music_.c_str());
    std::remove(effect_.c_str());
    backend::startAudio();
    ASSERT_NE(Mix_QuerySpec(nullptr, nullptr, nullptr), 0) << "the mixer did not open";
    backend::awaitLateSounds();
    ASSERT_EQ(load("music", qeSoundVoice(MusicVoice) | QeSoundLoop, music_), 0);
    ASSERT_EQ(load("effect", qeSoundVoice(EffectVoice), effect_), 0);
    ASSERT_EQ(load("other", qeSoundVoice(MusicVoice), other_), 0);
    ASSERT_EQ(load("stop all", QeSoundStopAll, "stopall"), 0);
  }

  static int load(const char* name, unsigned flags, const std::string& path) {
    return engine::platform::loadSound(name, flags, path.c_str());
  }

  // The files come, and the page says so.
  void come() {
    writeFile("music.wav", makeWav({}, MusicBytes));
    writeFile("effect.wav", makeWav({}, 4410));
    backend::lateSoundsCame();
  }

  // The length of what plays on `channel`, or 0 when nothing does.
  static uint32_t playing(int channel) {
    if (Mix_Playing(channel) == 0) return 0;
    const Mix_Chunk* chunk = Mix_GetChunk(channel);
    return chunk != nullptr ? chunk->alen : 0;
  }

  std::string music_;
  std::string effect_;
  std::string other_;
};

TEST_F(LateSound, ComesAsTheGameWouldHaveHadIt) {
  struct Case {
    const char* name;
    std::vector<std::string> before;  // what the game does while the music is on its way
    uint32_t onItsVoice;              // what plays on the music's voice once it has come
    bool paused;
  };
  const Case cases[] = {
      {"never played: loaded, silent", {}, 0, false},
      {"played: from its beginning", {"music"}, MusicBytes, false},
      {"played twice, as at a reset: once", {"music", "music"}, MusicBytes, false},
      {"cut off by another sound on its voice", {"music", "other"}, OtherBytes, false},
      {"played after another on its voice: cuts it off", {"other", "music"}, MusicBytes, false},
      {"stopped with everything", {"music", "stop all"}, 0, false},
      {"played while paused: held", {"pause", "music"}, MusicBytes, true},
      {"paused and resumed meanwhile: plays", {"music", "pause", "resume"}, MusicBytes, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case afresh: the sounds on their way again.
    start();
    for (const std::string& action : c.before) {
      if (action == "pause" || action == "resume") {
        engine::platform::pauseSound(action == "pause");
      } else {
        // No failure: the game's request is kept, or was its to make.
        EXPECT_EQ(engine::platform::playSound(action.c_str()), 0) << action;
      }
    }
    // Nothing of the music before it has come.
    EXPECT_NE(playing(MusicVoice), MusicBytes);
    come();
    EXPECT_EQ(playing(MusicVoice), c.onItsVoice);
    EXPECT_EQ(Mix_Paused(MusicVoice) != 0, c.paused);
    // Once come, it is a sound like any other.
    engine::platform::pauseSound(false);
    EXPECT_EQ(engine::platform::playSound("music"), 0);
    EXPECT_EQ(playing(MusicVoice), MusicBytes);
  }
}

// A sound played once is not played late: its moment has passed. It loads, and plays when the
// game plays it again.
TEST_F(LateSound, PlayedOnceIsNotPlayedLate) {
  EXPECT_EQ(engine::platform::playSound("effect"), 0);
  come();
  EXPECT_EQ(playing(EffectVoice), 0u);
  EXPECT_EQ(engine::platform::playSound("effect"), 0);
  EXPECT_EQ(playing(EffectVoice), 4410u);
}

// A sound that never comes fails as a missing file fails at the start; and without a page that
// sends sounds late, as on the desktop, a missing file fails at once.
TEST_F(LateSound, NeverComingFailsAsAMissingFileDoes) {
  EXPECT_EQ(engine::platform::playSound("music"), 0);
  backend::lateSoundsCame();
  EXPECT_EQ(playing(MusicVoice), 0u);
  EXPECT_EQ(engine::platform::playSound("music"), -1);
  EXPECT_EQ(load("later", qeSoundVoice(6), folder_ + "/later.wav"), -1);
  EXPECT_EQ(engine::platform::playSound("later"), -1);
}
