// GL and GLUT that do nothing: the floor under the game's drawing, so a benchmark of the
// frame step times the game's own work and not a driver's (or a recorder's).
#include <GL/gl.h>

extern "C" {

void glBegin(GLenum) {}
void glEnd() {}
void glEnable(GLenum) {}
void glDisable(GLenum) {}
void glCullFace(GLenum) {}
void glPolygonMode(GLenum, GLenum) {}
void glDepthFunc(GLenum) {}
void glViewport(GLint, GLint, GLsizei, GLsizei) {}
void glClearColor(GLfloat, GLfloat, GLfloat, GLfloat) {}
void glClear(GLbitfield) {}
void glLineWidth(GLfloat) {}
void glGetFloatv(GLenum, GLfloat* values) {
  values[0] = 1.0f;
  values[1] = 1.0f;
}
void glLightfv(GLenum, GLenum, const GLfloat*) {}
void glMatrixMode(GLenum) {}
void glLoadIdentity() {}
void glPushMatrix() {}
void glPopMatrix() {}
void glOrtho(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble) {}
void glFrustum(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble) {}
void glMultMatrixf(const GLfloat*) {}
void glTranslatef(GLfloat, GLfloat, GLfloat) {}
void glColor3ub(GLubyte, GLubyte, GLubyte) {}
void glColor4ub(GLubyte, GLubyte, GLubyte, GLubyte) {}
void glVertex2f(GLfloat, GLfloat) {}
void glVertex3f(GLfloat, GLfloat, GLfloat) {}
void glVertex3fv(const GLfloat*) {}
void glTexCoord2f(GLfloat, GLfloat) {}
void glTexEnvi(GLenum, GLenum, GLint) {}
void glBlendFunc(GLenum, GLenum) {}
void glutWireSphere(double, GLint, GLint) {}
void glGetIntegerv(GLenum, GLint* values) { *values = 0; }
void glGenTextures(GLsizei count, GLuint* names) {
  for (GLsizei i = 0; i < count; ++i) names[i] = 1;
}
void glDeleteTextures(GLsizei, const GLuint*) {}
void glBindTexture(GLenum, GLuint) {}
void glTexParameteri(GLenum, GLenum, GLint) {}
void glCopyTexImage2D(GLenum, GLint, GLenum, GLint, GLint, GLsizei, GLsizei, GLint) {}
void glPushAttrib(GLbitfield) {}
void glPopAttrib() {}

}  // extern "C"
