// The engine core's own state, shared by its parts and reached by the tests (resetting,
// scripting). Neither the game nor the platform backend includes this.
#pragma once

#include <string>
#include <vector>

#include "engine/core/replay.h"
#include "engine/platform.h"
#include "engine/qe.h"

namespace engine {

// Who holds a button down. A button counts as held while any source holds it, and its
// counter moves only when that merged state changes, so two sources never double-count.
enum class ButtonSource : unsigned {
  Keyboard = 1u << 0,
  Script = 1u << 1,
  Pad = 1u << 2,
  Touch = 1u << 3,
};

namespace input {
// A key's or a pad's hold on a button begins or ends (the controls' table decides which). A
// change of a button whose last move no frame has seen yet waits for the next frame, so a
// press and release between two frames are the press one frame and the release the next.
void apply(int id, ButtonSource source, bool held);
// While on (the game is paused), key and pad holds wait; turned off, the holds they leave go
// in, so a button pressed meanwhile and still held counts as pressed from then, and one
// pressed and let go meanwhile never counts.
void defer(bool on);
// Sets one source's hold on a button; out-of-range ids are ignored.
void setHeld(int id, ButtonSource source, bool held);
bool isHeldBy(int id, ButtonSource source);
// Releases every button held by the given source at once (focus lost, for instance), and
// drops what it had waiting.
void releaseAll(ButtonSource source);
// A frame is about to look at the buttons: each button whose last move the frames have seen
// takes its waiting changes up to the next that moves it.
void startFrame();
// Applies the --press script for the frame about to run (frames count from 1).
void applyScript(long frame);
// While a list is given, every change of one source's hold on a button goes onto it, in the
// order they happen (a replay being recorded); null stops that.
void recordChanges(std::vector<replay::Change>* changes);
// Applies a change read from a replay.
void replayChange(const replay::Change& change);
// Releases every hold; counters keep their values, as they do for the whole run.
void reset();
}  // namespace input

namespace pause {
// Keeps the frame just drawn (the back buffer, before it is presented) as the paused picture.
void keepFrame(int width, int height);
// Draws the kept frame over the whole window, dimmed, under a narrow sign across the top of
// the game's picture (its middle left in sight) that says which key resumes and which quits;
// scale is the size of one of the game's pixels in the window's, and the sign's strokes are
// that wide, as the game's lines are.
void drawPaused(int width, int height, double scale);
// Lets the kept frame go.
void forget();
}  // namespace pause

namespace signs {
struct Area;
}

// A notice: a few words over the picture, for a moment, saying what a key did that the picture
// would not show otherwise (the sound muted, say). It lasts NoticeSeconds of the picture's
// time: the frames' own time while they run, so that a fixed step or a replay shows it on the
// same frames everywhere, and the clock's while paused, when no frame runs. It lies across the
// picture just under where the pause sign does, so both can be read at once.
namespace notice {
constexpr double NoticeSeconds = 2.0;
// Shows `text` (letters the engine draws; anything else is a space) from now on.
void show(const char* text);
// What is showing, or null.
const char* showing();
// The picture's time moved on by this much. Returns whether the notice went just now.
bool pass(double seconds);
// Draws what is showing over the frame just drawn, in a window of this size.
void drawOnFrame(int width, int height, double scale);
// Draws what is showing over the game's picture where it lies (the pause screen's).
void drawOn(const signs::Area& picture);
// Nothing showing; for a fresh start.
void reset();
}  // namespace notice

namespace memory {
// Live allocations made through qe::operator new.
long liveAllocations();
// Allocations made so far (successful or not).
long allocationCount();
// Makes the n-th allocation from now fail (1 = the next one); 0 turns it off.
void failAllocation(long n);
void reset();
}  // namespace memory

// A scripted press: button held from frame `frame` for `length` frames.
struct ScriptedPress {
  long frame = 0;
  int button = 0;
  long length = 1;
};

struct Options {
  long frames = 0;       // 0: run until closed
  double fixedDt = 0.0;  // 0: real time, paced
  bool seedGiven = false;
  unsigned seed = 0;
  std::vector<ScriptedPress> presses;
  std::string screenshot;   // empty: none
  long failAlloc = 0;       // 0: none
  bool mute = false;        // start with all sound muted
  bool fullScreen = false;  // the window opens full screen
  std::string record;       // empty: no replay written
  std::string replay;       // empty: a live game
  bool unpaced = false;     // a replay's frames as fast as they draw
  bool thenPlay = false;    // the game goes on live when the replay ends
  bool help = false;
  bool version = false;
};

enum class ParseResult { Run, Exit, Error };

// The exit status when what the run was asked to write (the screenshot, --help, --version)
// could not be written; the others are 1 (no display), 2 (bad command line) and 3 (engine
// interface mismatch).
constexpr int OutputFailedStatus = 4;

// One option of the command line, as the parser, --help and the docs know it.
struct OptionRow {
  const char* name;   // "--frames"
  const char* alias;  // another spelling ("-h"), or null
  const char* value;  // what its value is called ("N"), or null for a flag, which takes none
  // What it does, for --help and the manual page. A part in braces is said only where the
  // options are a command line: of a terminal, an exit status or a window. A row all in braces
  // is listed nowhere else.
  const char* help;
  const char* more;  // said after `help` in the README only, or empty
  // Applies the value (empty for a flag); returns an error text, empty on success.
  std::string (*apply)(const std::string& value, Options& options);
};
const std::vector<OptionRow>& optionTable();

// Parses the command line (argv[0] is the program). On Error, `error` says what was wrong.
ParseResult parseOptions(int argc, const char* const* argv, Options& options, std::string& error);
// Button id of a script name (fire, thrust, left, right, start, reset), or -1.
int buttonByName(const std::string& name);
// What --help prints: the usage line, the controls and the options, as the platform takes them.
// `command` is the program as its reader types it, where that is not its name (vorlane.exe).
std::string usageText(const QeProgramInfo& program, const std::string& command = "");
// An option's help where the options come `from` there (without its braces, and without what
// they hold but on a command line).
std::string optionHelp(const OptionRow& row, platform::OptionsFrom from);
// A text naming options (--seed) as the platform's player gives them: in the page's address,
// seed=N, and an unknown --bogus as bogus.
std::string inOwnTerms(const std::string& text);
// The line that refuses a run for `error`, pointing to the help.
std::string refusal(const QeProgramInfo& program, const std::string& error,
                    const std::string& command = "");

// What a message box says in place of --help and of a refusal, for a reader without a console
// (a Windows program started from Explorer): a box's proportional font would wrap a terminal's
// columns, and --help's seventy lines run off the screen. So it is a few lines, none longer
// than BoxWidth, broken at spaces so that the box itself breaks none (it breaks an option after
// its dashes): what the program is, its keys, and where the whole help is: the command in a
// console, and the file beside the program. A box's text is as wide as its dialog template
// says, in units of the font's average character (wine's breaks lines past 46 of them), so
// BoxWidth leaves room for words of wider letters.
struct BoxWords {
  std::string summary;  // what the program is, in a sentence; may be empty
  std::string command;  // the program as a console's reader types it: vorlane.exe
  std::string readme;   // the file beside the program that says the rest: README.txt
};
constexpr size_t BoxWidth = 40;
std::string boxHelp(const QeProgramInfo& program, const BoxWords& words);
std::string boxRefusal(const QeProgramInfo& program, const std::string& error,
                       const BoxWords& words);
// The text with each line broken at spaces into lines of at most `width` characters, those it
// breaks off each beginning with `hang` (a word longer than a line keeps a line of its own).
std::string brokenLines(const std::string& text, size_t width, const std::string& hang = "");

// Lines of --help: each term indented, its text in a column after the longest term, wrapped
// to the width of a terminal.
struct HelpRow {
  std::string term;
  std::string text;
};
std::string helpColumns(const std::vector<HelpRow>& rows);

// The options in force for this run.
Options& options();
// What the game told the engine about itself (qeProgram).
const QeProgramInfo& program();
// How the program was started (argv[0]), or null.
const char* invocationName();

// Resolves a data path: absolute paths stay, relative ones are taken from the program's
// own folder, so the game runs from any current directory.
std::string resolveDataPath(const char* path);
// The folder the program runs from (the platform's answer, unless set); tests may set it.
void setProgramFolder(const std::string& folder);

// The size the game asked for with qeWindowSize: the cameras' units.
int logicalWidth();
int logicalHeight();

// A rectangle of the window in GL's terms: pixels, origin at the bottom left.
struct Viewport {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
// Where the game's picture goes: the largest rectangle of the logical size's shape that fits
// the window, centred, so a window of another shape gets bars instead of a stretched picture.
// Empty for a window without area; the whole window for a logical size without area.
Viewport letterbox(int windowWidth, int windowHeight, int logicalWidth, int logicalHeight);
// How many window pixels one unit of the game's size took in the last frame begun: 1 at the
// game's own size, 2 in a window twice as large, 1.8 for 800 x 600 letterboxed into 1080 rows.
double pictureScale();

// One turn of the loop without events or presentation: fixes the frame's time, clears the
// frame and runs the frame functions. The loop is made of these; tests drive frames with it.
void runFrame(double frameTime);

// Puts the whole core back as at process start (frame functions, options, window settings,
// buttons, allocation counters). For tests.
void resetCore();

}  // namespace engine
