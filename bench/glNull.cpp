// GL and GLUT that do nothing: the floor under the game's drawing, so a benchmark of the
// frame step times the game's own work and not a driver's (or a recorder's). Every call of
// engine/glCalls.h is made from its row, but for those that hand values back.
#include <GL/gl.h>

#include "engine/glCalls.h"

#define GLNULL_CALL(name, returns, params, standIn, kept) GLNULL_##standIn(name, returns, params)
#define GLNULL_Plain(name, returns, params) \
  returns name(GLCALL_TYPES(params)) { return returns(); }
#define GLNULL_Special(name, returns, params) GLNULL_Plain(name, returns, params)
#define GLNULL_Answers(name, returns, params)

extern "C" {

VORLANE_GL_CALLS(GLNULL_CALL)

void glGetFloatv(GLenum, GLfloat* values) {
  values[0] = 1.0f;
  values[1] = 1.0f;
}
void glGetIntegerv(GLenum, GLint* values) { *values = 0; }
void glGenTextures(GLsizei count, GLuint* names) {
  for (GLsizei i = 0; i < count; ++i) names[i] = 1;
}

}  // extern "C"
