// The GL the game may draw with: fixed-function OpenGL 1.x and freeglut's wire sphere.
// Game code includes this instead of any system GL or GLUT header, so the tests can link a
// recording stand-in for exactly these calls.
#pragma once

#include <GL/freeglut_std.h>  // glutWireSphere, and GL itself
