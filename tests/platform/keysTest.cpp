// The keys held, as every platform keeps them: what a platform's key events become, and its
// table from native codes to the engine's keys.
#include "engine/platform/keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace backend = engine::platform::backend;
using engine::platform::Event;
using engine::platform::Key;
using engine::platform::KeyCount;

const char* const Names[] = {"up", "down", "left",  "right",  "space", "r",
                             "p",  "m",    "pause", "escape", "f11"};
static_assert(std::size(Names) == KeyCount);

// What was reported since the last call, as "down space" / "up left".
std::vector<std::string> reported() {
  std::vector<Event> events;
  backend::deliverReported(events);
  std::vector<std::string> lines;
  for (const Event& event : events) {
    EXPECT_TRUE(event.kind == Event::Kind::KeyDown || event.kind == Event::Kind::KeyUp);
    lines.push_back(std::string(event.kind == Event::Kind::KeyDown ? "down " : "up ") +
                    Names[static_cast<int>(event.key)]);
  }
  return lines;
}

class Keys : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    backend::releaseAllKeys();
    backend::forgetReported();
  }
};

TEST_F(Keys, APressAndAReleaseAreEachReportedOnce) {
  // An auto-repeat is another press of a held key; a second release comes from two sources
  // seeing the one key come up.
  backend::pressKey(Key::Space);
  backend::pressKey(Key::Space);
  backend::pressKey(Key::Left);
  EXPECT_TRUE(backend::keyHeld(Key::Space));
  backend::releaseKey(Key::Space);
  backend::releaseKey(Key::Space);
  backend::releaseKey(Key::Up);  // never held
  EXPECT_FALSE(backend::keyHeld(Key::Space));
  EXPECT_TRUE(backend::anyKeyHeld());
  EXPECT_EQ(reported(), (std::vector<std::string>{"down space", "down left", "up space"}));
}

TEST_F(Keys, LettingGoOfEveryKeyReleasesOnlyThoseHeld) {
  backend::pressKey(Key::F11);
  backend::pressKey(Key::Up);
  reported();
  backend::releaseAllKeys();
  EXPECT_EQ(reported(), (std::vector<std::string>{"up up", "up f11"}));
  EXPECT_FALSE(backend::anyKeyHeld());
  backend::releaseAllKeys();
  EXPECT_TRUE(reported().empty());
}

TEST_F(Keys, KeysFoundUpAreLetGoAndKeysFoundDownStayHeld) {
  backend::pressKey(Key::Left);
  backend::pressKey(Key::Space);
  reported();
  bool downNow[KeyCount] = {};
  downNow[static_cast<int>(Key::Space)] = true;  // still down
  downNow[static_cast<int>(Key::M)] = true;      // down, but never pressed here
  backend::releaseKeysUp(downNow);
  EXPECT_EQ(reported(), (std::vector<std::string>{"up left"}));
  EXPECT_TRUE(backend::keyHeld(Key::Space));
  EXPECT_FALSE(backend::keyHeld(Key::M));
}

// A platform's table in the shape they all take.
constexpr backend::KeyRow<const char*> Codes[] = {
    {"ArrowUp", Key::Up},       {"ArrowDown", Key::Down}, {"ArrowLeft", Key::Left},
    {"ArrowRight", Key::Right}, {"Space", Key::Space},    {"KeyR", Key::R},
    {"KeyP", Key::P},           {"KeyM", Key::M},         {"Pause", Key::Pause},
    {"Escape", Key::Escape},    {"F11", Key::F11},
};
static_assert(backend::keysIn(Codes) == backend::EveryKey);
constexpr backend::KeyRow<int> MissingF11[] = {
    {1, Key::Up}, {2, Key::Down}, {3, Key::Left}, {4, Key::Right}, {5, Key::Space},
    {6, Key::R},  {7, Key::P},    {8, Key::M},    {9, Key::Pause}, {10, Key::Escape},
};
static_assert(backend::keysIn(MissingF11) == (backend::EveryKey & ~backend::keyBit(Key::F11)));

TEST_F(Keys, ATableFindsAKeyByItsCode) {
  auto sameText = [](const char* a, const char* b) { return std::strcmp(a, b) == 0; };
  // A code the browser made, not the table's own string.
  char code[] = "KeyM";
  Key key = Key::Up;
  ASSERT_TRUE(backend::keyOf(Codes, static_cast<const char*>(code), sameText, key));
  EXPECT_EQ(key, Key::M);
  EXPECT_FALSE(backend::keyOf(Codes, static_cast<const char*>("KeyQ"), sameText, key));
  EXPECT_EQ(key, Key::M);
}

}  // namespace
