// Process entry: hands the command line, the game and the interface version to the engine.
#include "engine/qe.h"
#include "game/gameMain.h"

int main(int argc, char** argv) { return qeEntryPoint(argc, argv, gameMain, QeInterfaceVersion); }
