// The GL the game may draw with: fixed-function OpenGL 1.x and freeglut's wire sphere.
// Game code includes this instead of any system GL or GLUT header, so the tests can link a
// recording stand-in for exactly these calls.
#pragma once

#ifdef __EMSCRIPTEN__
// The browser has no GLUT and no GL 1.x of its own: the engine's web platform defines these
// calls on WebGL (engine/platform/web/gl.cpp, wireSphere.cpp), declared by GL's own header.
#include <GL/gl.h>
#ifdef __cplusplus
extern "C" {
#endif
void glutWireSphere(GLdouble radius, GLint slices, GLint stacks);
#ifdef __cplusplus
}
#endif
#else
#include <GL/freeglut_std.h>  // glutWireSphere, and GL itself
#endif
