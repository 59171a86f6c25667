// The browser's own parts: the page's canvas and its WebGL context, the keys, focus and
// visibility the page is told of, the page's touch controls, and how SDL learns of the pads.
// Nothing outside engine/platform/web/ includes this.
#pragma once

#include "engine/platform/backend.h"

namespace engine::platform::backend {

// The canvas's WebGL context (canvas.cpp). False, with one log line, when the browser gives
// none.
bool openCanvas(const char* programName, bool fullScreen);
void closeCanvas();
// Refits the drawing buffer, and asks for the picture again, when the canvas's size on the
// page or the screen's pixel ratio has changed since it was fitted; a resize of the window is
// followed as it comes.
void followCanvas();

// The keys, the page's focus and whether it is seen (keys.cpp), from the page's events.
void startKeys();
void stopKeys();

// The page's touch controls (touch.cpp), as the page reports them through vorlaneTouch:
// touchFromPage with the page's number of a control and whether a finger is on it now. Each
// press and release is reported once; releaseAllTouches lets go of every control held, as a
// lost focus or a hidden page does.
void startTouch();
void stopTouch();
void touchFromPage(int control, bool down);
void releaseAllTouches();

// Awaits the sounds the page writes after the start, if it is still drawing some
// (lateSounds.cpp): before the game loads its sounds.
void awaitPageSounds();

// Starts the pads (startPads) with SDL told of each pad as the desktop's joystick tells of it,
// whole when it is opened (gamepads.cpp).
void startGamepads();

}  // namespace engine::platform::backend
