// The core's own state, one for the process: what the game said about itself, the options,
// the window's settings, what the platform's events have said, and where frames come from
// and go. Shared by the core's start-up, loop and window settings; nothing else includes it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/FrameSource.h"
#include "engine/core/Recorder.h"
#include "engine/core/engine.h"
#include "engine/gl.h"
#include "engine/platform.h"
#include "engine/qe.h"

namespace engine {

constexpr int MaxFrameFunctions = 16;

struct Core {
  QeProgramInfo program;
  Options options;
  QeFrameFunction frameFunctions[MaxFrameFunctions] = {};
  int frameFunctionCount = 0;
  std::string title;
  int width = QeProgramInfo{}.windowWidth;
  int height = QeProgramInfo{}.windowHeight;
  unsigned enabledOptions = ~0u;
  double frameTime = 0.0;
  const char* invocationName = nullptr;
  // What a Windows program's version resource says beside qeProgram's: its file's name, which
  // its reader types in a console, and what it is, in a sentence. Empty elsewhere.
  std::string command;
  std::string summary;
  bool screenshotFailed = false;
  // How many window pixels a unit of the game's size takes: 1 at the game's own size.
  double pictureScale = 1.0;
  // What the driver draws lines as wide as, asked once the context is there; {0, 0}: not yet.
  GLfloat lineWidthRange[2] = {0.0f, 0.0f};
  // What the platform's events have said so far.
  bool quit = false;
  bool visible = true;
  bool muted = false;
  // Pausing: asked for (it begins after the frame being drawn), on, and since when.
  bool pauseAsked = false;
  bool paused = false;
  double pausedSince = 0.0;
  bool pausedPictureStale = false;  // the window wants the paused picture drawn again
  double noticeClock = 0.0;         // while paused, the clock as a notice last went by it
  bool hadFocus = false;            // only a focus the window had can be lost
  // Whether a game is being played, as the platform was last told, and when a control was
  // last used.
  bool playing = false;
  bool controlUsed = false;
  double controlUsedAt = 0.0;
  std::vector<platform::Event> events;  // reused from turn to turn
  // Where the frames' times and buttons come from, and the replay they go into.
  FrameSource source;
  Recorder recorder;
};

extern Core core;

// Whether a game is being played, as the core can tell without knowing the game's screens, for
// the platform, which may keep the screen awake meanwhile (playing.cpp).
namespace playing {
// A key, a pad's control or a touch control went down.
void noteControlUsed();
// Once a turn, after the events: tells the platform when the answer changes.
void follow();
// The run ends: no game is played any more.
void end();
}  // namespace playing

// The frame rate in the window's title, worked out about once a second of the game's time
// (windowSettings.cpp), unless the game turned it off: from the frame and the time it was
// last worked out at.
struct FrameRateTitle {
  long frame = 0;
  double time = 0.0;
  void follow(long framesDrawn);
};

// Begins a frame's picture: fitted to the window as it is now, cleared, and lit when the
// game has not turned lighting off.
void beginFrame();

// What is left once the game's main has returned with `result`: the recording's end, the
// platform stopped, and the exit status, which says when what the run was to write is not
// there.
int endProcess(int result);

}  // namespace engine
