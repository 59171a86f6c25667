// What a run is asked to write, against the stand-in platform: a recording replaces an older
// one only once it has a frame, a screenshot or a recording that could not be made ends the
// run with one line and status 4, and one file is never named for two outputs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/replay.h"
#include "engine/qe.h"
#include "support/fakePlatform.h"
#include "support/glRecorder.h"

namespace {

using Bytes = std::vector<unsigned char>;

int runLoop() { return qeForever(); }

// Builds an argv from the options: the program name goes in front and a null at the end, and argc
// leaves the null out, so two options give an argc of 3. The vector is taken by value, so a case's
// table keeps its own list.
int run(std::vector<const char*> args) {
  args.insert(args.begin(), "vorlane");
  args.push_back(nullptr);
  return qeEntryPoint(static_cast<int>(args.size() - 1), const_cast<char**>(args.data()), runLoop,
                      QeInterfaceVersion);
}

class Outputs : public ::testing::Test {
 protected:
  // Tests with a table call this again for each case, so that no case sees what the one before it
  // left. The older file goes in last, after the platform's reset, to be there when the run
  // starts.
  void SetUp() override {
    engine::resetCore();
    fakeplatform::reset();
    glrec::clear();
    fakeplatform::state().files["old.rpl"] = Older;
  }
  const Bytes Older = {'o', 'l', 'd'};
};

TEST_F(Outputs, ARunEndingBeforeItsFirstFrameLeavesTheOlderRecordingAndSaysWhatItMissed) {
  const struct {
    const char* name;
    std::vector<const char*> args;
    // When false the platform's start fails: the run ends with status 1 and logs nothing about its
    // outputs, unlike a window that opens but closes before a frame.
    bool windowOpens;
    int status;
    std::vector<std::string> log;
  } cases[] = {
      {"no window", {"--record", "old.rpl"}, false, 1, {}},
      {"closed at once",
       {"--record", "old.rpl"},
       true,
       engine::OutputFailedStatus,
       {"game: nothing was recorded into old.rpl: the run ended before its first frame"}},
      {"a screenshot, closed at once",
       {"--screenshot", "s.png"},
       true,
       engine::OutputFailedStatus,
       {"screenshot: cannot write s.png: no frame was drawn"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    fakeplatform::State& fake = fakeplatform::state();
    fake.startSucceeds = c.windowOpens;
    fake.pumpsBeforeClose = 0;
    EXPECT_EQ(run(c.args), c.status);
    EXPECT_EQ(fake.presented, 0);
    EXPECT_EQ(fake.log, c.log);
    EXPECT_TRUE(fake.screenshots.empty());
    EXPECT_EQ(fake.files["old.rpl"], Older);
  }
}

TEST_F(Outputs, ARecordingWithFramesReplacesTheOlderOneAndSaysHowLongItIs) {
  fakeplatform::State& fake = fakeplatform::state();
  EXPECT_EQ(run({"--record", "old.rpl", "--fixed-dt", "0.5", "--frames", "3", "--seed", "7"}), 0);
  EXPECT_EQ(fake.log, std::vector<std::string>{"game: recorded 3 frames (1.5 s) into old.rpl"});
  const std::string header = engine::replay::header("", QeInterfaceVersion, 7, "glibc");
  EXPECT_EQ(fake.files["old.rpl"].size(), header.size() + 3 * 10 + 9);
  EXPECT_EQ(std::string(fake.files["old.rpl"].begin(), fake.files["old.rpl"].begin() + 10),
            "qe replay\n");
}

// A file its owner protected from writing is no output's to replace: refused before the window
// with one line and status 4, and left as it is.
TEST_F(Outputs, AWriteProtectedFileIsRefusedBeforeTheWindow) {
  const struct {
    std::vector<const char*> args;
    const char* line;
  } cases[] = {
      {{"--record", "old.rpl"}, "game: cannot record into old.rpl: the file is write-protected\n"},
      {{"--screenshot", "old.rpl"},
       "game: cannot write a screenshot to old.rpl: the file is write-protected\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    SetUp();
    fakeplatform::state().writeProtected = {"old.rpl"};
    fakeplatform::state().pumpsBeforeClose = 1;  // should the run get that far
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(c.args), engine::OutputFailedStatus);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_FALSE(fakeplatform::state().started);
    EXPECT_EQ(fakeplatform::state().files["old.rpl"], Older);
  }
}

TEST_F(Outputs, OneFileForTwoOutputsIsRefusedBeforeTheWindow) {
  const std::vector<std::vector<const char*>> cases = {
      {"--record", "old.rpl", "--screenshot", "old.rpl"},
      {"--screenshot", "new.png", "--record", "new.png"},
      {"--replay", "old.rpl", "--screenshot", "old.rpl"},
  };
  for (const std::vector<const char*>& args : cases) {
    SCOPED_TRACE(std::string(args[0]) + " " + args[1]);
    SetUp();
    fakeplatform::state().pumpsBeforeClose = 1;  // should the run get that far
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(args), 2);
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("name the same file"), std::string::npos) << error;
    // The first newline must be the last character. Empty text would pass here as well, since npos
    // equals size() - 1 when the size is 0; the check before this one rules that out.
    EXPECT_EQ(error.find('\n'), error.size() - 1) << "one line: " << error;
    EXPECT_FALSE(fakeplatform::state().started);
    EXPECT_EQ(fakeplatform::state().files["old.rpl"], Older);
  }
}

}  // namespace
