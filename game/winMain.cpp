// Process entry on Windows: a windowed program's WinMain hands the engine the four values
// Windows gave it, the game and the interface version. What the program is called comes to the
// engine from the program's version resource, which the build writes.
#include "engine/qe.h"
#include "game/gameMain.h"

extern "C" int __stdcall WinMain(HINSTANCE__* instance, HINSTANCE__* previousInstance,
                                 char* commandLine, int showMode) {
  return qeEntryPointWindows(instance, previousInstance, commandLine, showMode, gameMain,
                             QeInterfaceVersion);
}
