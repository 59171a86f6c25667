// Process entry: tells the engine what the program is called, then hands it the command
// line, the game and the interface version.
#include "engine/qe.h"
#include "game/gameMain.h"

#ifndef VORLANE_VERSION
#define VORLANE_VERSION "0.0.0"
#endif

int main(int argc, char** argv) {
  QeProgramInfo program;
  program.name = "vorlane";
  program.fullName = "Vorlane Homage";
  program.version = VORLANE_VERSION;
  program.windowWidth = WindowWidth;
  program.windowHeight = WindowHeight;
#ifdef VORLANE_INSTALLED_DATA
  program.installedData = VORLANE_INSTALLED_DATA;
#endif
  qeProgram(program);
  return qeEntryPoint(argc, argv, gameMain, QeInterfaceVersion);
}
