// The GL the game may draw with: fixed-function OpenGL 1.x and freeglut's wire sphere.
// Game code includes this instead of any system GL or GLUT header, so the tests can link a
// recording stand-in for exactly these calls.
#pragma once

#if defined(__EMSCRIPTEN__)
// The browser has no GLUT and no GL 1.x of its own: the engine's web platform defines these
// calls on WebGL (engine/platform/web/gl/), declared by GL's own header.
#include <GL/gl.h>
#ifdef __cplusplus
extern "C" {
#endif
void glutWireSphere(GLdouble radius, GLint slices, GLint stacks);
#ifdef __cplusplus
}
#endif
#elif defined(_WIN32)
// Windows' GL header wants <windows.h> for two words of its declarations, and freeglut's header
// brings it in whole: its macros (near, far, min, max) and functions (FrameRect) would then
// meet the game's own names. Given the two words, <GL/gl.h> does without it; they are taken
// back afterwards, so that <windows.h>, where the platform includes it later, defines them as
// its own. Windows' GL header stops at 1.1: <GL/glext.h> names the rest. freeglut's wire
// sphere is declared as its static library defines it, with C linkage and no calling
// convention of its own.
#if !defined(WINGDIAPI) && !defined(APIENTRY)
#define WINGDIAPI __declspec(dllimport)
#define APIENTRY __stdcall
#define VORLANE_GL_WORDS_LENT
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#ifdef VORLANE_GL_WORDS_LENT
#undef WINGDIAPI
#undef APIENTRY
#undef VORLANE_GL_WORDS_LENT
#endif
#ifdef __cplusplus
extern "C" {
#endif
void glutWireSphere(double radius, GLint slices, GLint stacks);
#ifdef __cplusplus
}
#endif
#else
#include <GL/freeglut_std.h>  // glutWireSphere, and GL itself
#endif
