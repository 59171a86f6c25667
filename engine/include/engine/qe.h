// The engine's one door for the game: window and loop, clock, buttons, sounds, images,
// cameras, drawing and collision queries, allocation and logging.
// The game includes this and engine/gl.h and nothing else of the engine (the build lets it
// see no other header of it); everything behind these declarations lives in engine/.
#pragma once

#include <cstddef>

// The engine interface this header describes. The game hands it to qeEntryPoint; an engine
// that speaks another version refuses to start the game rather than misread its calls.
constexpr int QeInterfaceVersion = 112;

// Base class of everything the game allocates (objects, states, the camera). Its operator
// new never throws: on failure it returns null and the new-expression constructs nothing.
// The engine counts live allocations so that qefnCheckForCleanExit can report leaks.
class qe {
 public:
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* p) noexcept;
};

using QeGameMain = int (*)();
using QeFrameFunction = int (*)();

// --- Start-up and loop ----------------------------------------------------------------

// What the engine tells a user about the program it runs. The engine itself knows no game.
struct QeProgramInfo {
  const char* name = "game";  // the command's name, at the start of the engine's messages
  const char* fullName = "";  // what --version calls the program, before the version
  const char* version = "";
  // The window's size when it opens, before the game's own qeWindowSize.
  int windowWidth = 640;
  int windowHeight = 480;
  // Where an installed copy keeps its data, relative to the installed program's folder; a
  // data file missing beside the program is looked for there. Null for nowhere.
  const char* installedData = nullptr;
};

// Tells the engine about the program; call it before qeEntryPoint. The strings must outlive
// the run. Without it the engine uses the defaults above.
void qeProgram(const QeProgramInfo& program);

// Parses the engine's command-line options, opens the window and runs gameMain.
// Returns gameMain's result, 2 for a bad command line, 3 for an interface mismatch.
int qeEntryPoint(int argc, char** argv, QeGameMain gameMain, int interfaceVersion);

#ifdef _WIN32
// Windows' handle of a program's instance, as <windows.h> declares it (HINSTANCE), which the
// game does not include.
struct HINSTANCE__;

// The entry of a windowed Windows program: WinMain hands over the four values Windows gave it,
// unchanged. The engine reads the command line from Windows itself (in UTF-16, with the
// program's own name; WinMain's is in the system's code page, without it) and what the program
// is called from the program's version resource, in place of qeProgram, then starts as
// qeEntryPoint does and returns the same statuses.
int qeEntryPointWindows(HINSTANCE__* instance, HINSTANCE__* previousInstance, char* commandLine,
                        int showMode, QeGameMain gameMain, int interfaceVersion);
#endif

// Registers a function the loop calls once per frame, in registration order.
// Returns a positive handle, or 0 when the function is null or the table is full.
int qeObjAddFnc(QeFrameFunction function);

// Runs frames until the window is closed, Esc is pressed on the pause or --frames has run out.
// Each frame: clear to black, call the frame functions, present. The window has no depth
// buffer: the engine's flat cameras draw in the order things are drawn.
int qeForever();

// Prints one line naming the allocations still live, or nothing when all were released.
// Returns the number still live.
int qefnCheckForCleanExit();

// --- Window ---------------------------------------------------------------------------

int qeWindowTitle(const char* title);
int qeWindowSize(int width, int height);

// Engine services that are on until the game turns them off.
constexpr unsigned QeOptionVsync = 0x1;            // wait for the display's refresh when presenting
constexpr unsigned QeOptionLighting = 0x2;         // GL lighting with a white headlight each frame
constexpr unsigned QeOptionFpsInTitle = 0x100000;  // frame rate appended to the window title
constexpr unsigned QeOptionMousePointer = 0x200000;  // mouse pointer shown over the window
int qeOptionTurnOff(unsigned options);

// Fills the window's drawable size in pixels. Returns 0, or -1 when there is no window.
int qeGetWindowSize(float* width, float* height);

// --- Time and buttons -----------------------------------------------------------------

// Seconds since the engine started, taken once at the start of each frame.
double qeTimeFrame();

// Button ids and their keys (Reset is the R key).
constexpr int QeButtonFire = 1;       // Up
constexpr int QeButtonThrust = 2;     // Down
constexpr int QeButtonTurnLeft = 3;   // Left
constexpr int QeButtonTurnRight = 4;  // Right
constexpr int QeButtonReset = 18;     // R
constexpr int QeButtonStart = 21;     // Space
constexpr int QeButtonCount = 32;     // ids 0 to 31 exist; unbound ones never move

// Press counter of a button: starts at 0, odd while held, +1 at every press and release.
// Unknown ids read 0.
unsigned qeInpButton(int id);

// --- Sounds ---------------------------------------------------------------------------

// Flag bits of qeSndNew. Bits 4 to 11 pick one of eight voices: a sound played on a voice
// stops whatever that voice was playing, so a fast repeat restarts instead of piling up.
// A sound with no voice bit plays on any free voice.
constexpr unsigned QeSoundVoiceFirstBit = 4;
constexpr unsigned QeSoundVoiceCount = 8;
// The flag bit of a voice, 0 to QeSoundVoiceCount - 1.
constexpr unsigned qeSoundVoice(unsigned voice) { return 1u << (QeSoundVoiceFirstBit + voice); }
constexpr unsigned QeSoundLoop = 0x100000;     // loops until stopped (music)
constexpr unsigned QeSoundStopAll = 0x800000;  // playing this name stops every voice; no file

// Loads a WAV file under a name. Returns 0, or a negative value when the file is missing or
// cannot be decoded (the name then plays nothing). reserved must be 0.
int qeSndNew(const char* name, unsigned flags, int reserved, const char* path);
// Plays the named sound. Returns 0, or -1 for an unknown name.
int qeSndPlay(const char* name);

// --- Images ---------------------------------------------------------------------------

// Loads a TGA or PNG file as an RGBA texture under a name. Drawings of it twice and four times
// as large beside it (NAME@2x.EXT, NAME@4x.EXT) become the texture's larger mipmap levels, so
// whatever is drawn larger than the image is filtered from the nearest larger drawing.
// Returns 0, or -1 when it cannot be read (a log line names the file). flags must be 0.
int qeImgNew(const char* name, int flags, const char* path);
// Binds the named texture for 2-D texturing. An unknown name (an image that failed to load)
// binds a fully clear texture, so what is drawn with it shows nothing, and returns -1.
int qeTexBind(const char* name);

// --- Text and log ---------------------------------------------------------------------

// Formats into buf, writing at most size bytes, always terminated (for size > 0).
// Returns the length the full text would have had, as snprintf does.
int szfmt(char* buf, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Writes one log line to standard error (a missing final newline is added).
int qePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// --- Cameras and drawing --------------------------------------------------------------

// An M12f is 12 floats: position x, y, z, then a 3 x 3 rotation in column-major order.
// Writes the view transform that looks from eye at target with the given up direction.
int qeCamLookAtM12f(float* out, const float* eye, const float* target, const float* up);
// Multiplies the current GL matrix by the M12f taken as a 4 x 4 placement.
int qeGLM12f(const float* m12);
// One unit per window pixel, origin top left, y down.
int qefnSysCamBitmap();
// x from 0 to 1 across the window, y from 0 at the top to 1 at the bottom.
int qefnSysCam2D();
// Draws faces as polygons in the current GL state. faces holds, for each face, its corner
// count n and then n indices into vertices (x, y, z floats).
int qeDrawFaces(const float* vertices, const int* faces, int faceCount);

// --- Collision queries ----------------------------------------------------------------

// Does the segment start-end come within sqrt(radiusSquared) of centre? Touching counts.
// Returns 0 on a hit, -1 otherwise. On a hit, hitFraction (if not null) receives the
// segment parameter of the closest approach in [0, 1] and hitPoint (if not null) that point.
// flags is reserved and must be 0.
int qeColSegSphere(float* hitFraction, float* hitPoint, unsigned flags, const float* start,
                   const float* end, const float* centre, float radiusSquared);

// Does a sphere of the given radius, moving from start to end, touch any face of the mesh
// placed by m12? That is: does the segment come within radius of a face (touching counts)?
// Returns 0 on a hit, -1 otherwise; hitFraction (if not null) receives the segment parameter
// of the closest approach. Faces are laid out as for qeDrawFaces and must be convex.
int qeColSweptSphere(float* hitFraction, const float* start, const float* end, float radius,
                     const float* m12, int vertexCount, int faceCount, const float* vertices,
                     const int* faces);

// --- Math -----------------------------------------------------------------------------

float MathTanf(float angle);
float MathATan2f(float y, float x);
