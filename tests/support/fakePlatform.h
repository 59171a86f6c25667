// A scripted stand-in for the engine's platform backend: no window, a clock the test sets,
// recorded sounds, images and log lines, events the test queues, and a window that "closes",
// or hides for a while, after a given number of event polls.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform.h"

namespace fakeplatform {

struct SoundLoad {
  std::string name;
  unsigned flags;
  std::string path;
};

struct State {
  double time = 0.0;             // what now() returns
  double timeStepPerCall = 0.0;  // now() advances by this after every call
  bool started = false;
  bool fullScreen = false;  // what start() was asked for
  int fullScreenToggles = 0;
  bool startSucceeds = true;
  int width = 800;
  int height = 600;
  bool windowAvailable = true;
  long pumpsBeforeClose = -1;  // < 0: never closes; else polls before the one that quits
  // >= 0: the next this many polls find the window hidden (minimised), the one after shows
  // it again.
  long hiddenPumps = -1;
  bool hidden = false;
  std::vector<engine::platform::Event> queuedEvents;  // handed over by the next poll
  std::map<long, std::vector<engine::platform::Event>> eventsAtPoll;  // polls count from 1
  long polls = 0;
  std::string programFolder = ".";  // what programFolder() says
  bool vsyncAccepted = false;
  double refreshRate = 0.0;
  std::string title;
  bool pointerVisible = true;
  std::vector<SoundLoad> soundLoads;
  std::map<std::string, int> soundLoadResult;  // default 0
  std::vector<std::string> soundsPlayed;
  bool muted = false;
  bool soundPaused = false;
  std::vector<std::string> imagesLoaded;       // "name=path" or "name=largest,...,path"
  std::map<std::string, int> imageLoadResult;  // default 0
  std::vector<std::string> texturesBound;
  std::vector<std::string> log;
  std::vector<std::string> screenshots;  // "path of frame N"
  long capturedAtPresent = -1;           // frames presented before the last capture
  long presented = 0;
  std::vector<double> sleeps;  // times passed to sleepUntil
  // Files, in memory: what readWholeFile reads and what a recording writes.
  std::map<std::string, std::vector<unsigned char>> files;
  std::string recordingInto;  // empty: no recording open
  // A recording's header, until its first frame puts it under its name.
  std::vector<unsigned char> recordingHeader;
  // Writes to a recording that succeed before every one after fails, as on a full disk;
  // < 0: they never fail.
  long recordingWritesBeforeFull = -1;
  // Whether the platform shows touch controls (the browser's does).
  bool touchControls = false;
  // Whether the program can quit (the browser's cannot), and where its options come from.
  bool canQuit = true;
  engine::platform::OptionsFrom optionsFrom = engine::platform::OptionsFrom::CommandLine;
  // What showPlaying was told, in order.
  std::vector<bool> playing;
  // Paths of files their owner protected from writing, which mayWrite refuses.
  std::set<std::string> writeProtected;
  // Paths sameFile takes for one file besides equal ones (a link, say), either way round.
  std::set<std::pair<std::string, std::string>> sameFiles;
  // What randomGenerator() names: the tests draw from glibc's rand().
  std::string randomGenerator = "glibc";
};

State& state();
void reset();

// Events as the platform reports them.
inline engine::platform::Event keyDown(engine::platform::Key key) {
  return {engine::platform::Event::Kind::KeyDown, key};
}
inline engine::platform::Event keyUp(engine::platform::Key key) {
  return {engine::platform::Event::Kind::KeyUp, key};
}
inline engine::platform::Event padDown(engine::platform::PadControl control) {
  return {engine::platform::Event::Kind::PadDown, engine::platform::Key::Up, control};
}
inline engine::platform::Event padUp(engine::platform::PadControl control) {
  return {engine::platform::Event::Kind::PadUp, engine::platform::Key::Up, control};
}
inline engine::platform::Event touchDown(engine::platform::TouchControl touch) {
  engine::platform::Event event{engine::platform::Event::Kind::TouchDown};
  event.touch = touch;
  return event;
}
inline engine::platform::Event touchUp(engine::platform::TouchControl touch) {
  engine::platform::Event event{engine::platform::Event::Kind::TouchUp};
  event.touch = touch;
  return event;
}

}  // namespace fakeplatform
