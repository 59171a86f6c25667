// Process entry: tells the engine what the program is called and how it is played, then
// hands it the command line, the game and the interface version.
#include "engine/qe.h"
#include "game/gameMain.h"

#ifndef VORLANE_VERSION
#define VORLANE_VERSION "0.0.0"
#endif

namespace {

// --help lists these above the engine's options.
constexpr const char* Controls =
    "Keys: Up fire, Down thrust, Left and Right turn, Space start, R reset to the title,\n"
    "M mute and unmute, F11 full screen and back, Esc quit.\n"
    "Gamepad: left stick or d-pad turns, A (the bottom face button) fires, B (the right\n"
    "one) thrusts, Start starts, Back resets.\n";

}  // namespace

int main(int argc, char** argv) {
  QeProgramInfo program;
  program.name = "vorlane";
  program.fullName = "Vorlane Homage";
  program.version = VORLANE_VERSION;
  program.controls = Controls;
  program.windowWidth = WindowWidth;
  program.windowHeight = WindowHeight;
#ifdef VORLANE_INSTALLED_DATA
  program.installedData = VORLANE_INSTALLED_DATA;
#endif
  qeProgram(program);
  return qeEntryPoint(argc, argv, gameMain, QeInterfaceVersion);
}
