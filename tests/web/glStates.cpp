// The state the web platform's GL keeps itself (engine/platform/web/gl/gl.cpp), against the
// desktop's Mesa: the pictures (glScenes.cpp) show little of it, so each case here makes the same
// calls and prints what GL's queries answer, for gl-module.sh to compare line for line. Built
// twice, as glScenes.cpp is natively: on freeglut and Mesa, and on the module over
// webglStandIn.cpp.
//
// The cases: glPushAttrib and glPopAttrib with each group the game's code might save, the
// matrices glOrtho, glFrustum, glTranslatef and glMultMatrixf make (to the last bit), the
// stacks at their depths, and a bound texture deleted.
#include <GL/freeglut.h>

#include <cstdio>

#include "engine/gl.h"

namespace {

void printFloats(const char* name, GLenum query, int count) {
  GLfloat values[16] = {};
  glGetFloatv(query, values);
  std::printf("  %s", name);
  for (int i = 0; i < count; ++i) std::printf(" %a", static_cast<double>(values[i]));
  std::printf("\n");
}

void printIntegers(const char* name, GLenum query, int count) {
  GLint values[4] = {};
  glGetIntegerv(query, values);
  std::printf("  %s", name);
  for (int i = 0; i < count; ++i) std::printf(" %d", values[i]);
  std::printf("\n");
}

// Every answer the module gives itself.
void printState(const char* when) {
  std::printf(" %s\n", when);
  printFloats("colour", GL_CURRENT_COLOR, 4);
  printFloats("texCoord", GL_CURRENT_TEXTURE_COORDS, 4);
  printFloats("lineWidth", GL_LINE_WIDTH, 1);
  printFloats("clearColour", GL_COLOR_CLEAR_VALUE, 4);
  printIntegers("viewport", GL_VIEWPORT, 4);
  printIntegers("matrixMode", GL_MATRIX_MODE, 1);
  printIntegers("modelviewDepth", GL_MODELVIEW_STACK_DEPTH, 1);
  printIntegers("projectionDepth", GL_PROJECTION_STACK_DEPTH, 1);
  printIntegers("attribDepth", GL_ATTRIB_STACK_DEPTH, 1);
  printIntegers("cullFaceMode", GL_CULL_FACE_MODE, 1);
  printIntegers("polygonMode", GL_POLYGON_MODE, 2);
  printIntegers("blend", GL_BLEND_SRC, 1);
  printIntegers("blendDestination", GL_BLEND_DST, 1);
  printIntegers("depthFunc", GL_DEPTH_FUNC, 1);
  printIntegers("texture", GL_TEXTURE_BINDING_2D, 1);
  printFloats("modelview", GL_MODELVIEW_MATRIX, 16);
  printFloats("projection", GL_PROJECTION_MATRIX, 16);
}

GLuint textures[2];

// One state, or another: everything glPushAttrib's groups hold that the module answers for.
void setState(bool other) {
  glColor4ub(other ? 10 : 200, other ? 20 : 150, other ? 30 : 100, other ? 40 : 255);
  glTexCoord2f(other ? 0.25f : 0.75f, other ? 0.5f : 0.125f);
  glLineWidth(other ? 3.5f : 1.6f);
  glClearColor(other ? 0.2f : 0.9f, other ? 0.4f : 0.1f, other ? 1.5f : -0.5f, 1.0f);
  glViewport(other ? 10 : 60, other ? 20 : 0, other ? 300 : 1280, other ? 200 : 960);
  glCullFace(other ? GL_FRONT : GL_BACK);
  glPolygonMode(GL_FRONT, other ? GL_LINE : GL_FILL);
  glPolygonMode(GL_BACK, other ? GL_POINT : GL_LINE);
  glBlendFunc(other ? GL_ONE : GL_SRC_ALPHA, other ? GL_ZERO : GL_ONE_MINUS_SRC_ALPHA);
  glDepthFunc(other ? GL_LEQUAL : GL_LESS);
  glBindTexture(GL_TEXTURE_2D, textures[other ? 1 : 0]);
  glMatrixMode(other ? GL_PROJECTION : GL_MODELVIEW);
}

// Each group glPopAttrib puts back, and only it.
void attributeGroups() {
  struct Group {
    const char* name;
    GLbitfield mask;
  };
  const Group groups[] = {{"GL_CURRENT_BIT", GL_CURRENT_BIT},
                          {"GL_LINE_BIT", GL_LINE_BIT},
                          {"GL_COLOR_BUFFER_BIT", GL_COLOR_BUFFER_BIT},
                          {"GL_POLYGON_BIT", GL_POLYGON_BIT},
                          {"GL_VIEWPORT_BIT", GL_VIEWPORT_BIT},
                          {"GL_TRANSFORM_BIT", GL_TRANSFORM_BIT},
                          {"GL_DEPTH_BUFFER_BIT", GL_DEPTH_BUFFER_BIT},
                          {"GL_TEXTURE_BIT", GL_TEXTURE_BIT},
                          {"GL_ENABLE_BIT", GL_ENABLE_BIT},
                          {"GL_ALL_ATTRIB_BITS", GL_ALL_ATTRIB_BITS}};
  for (const Group& g : groups) {
    std::printf("glPushAttrib(%s)\n", g.name);
    setState(false);
    glPushAttrib(g.mask);
    setState(true);
    printState("pushed, then changed");
    glPopAttrib();
    printState("popped");
  }
}

// Mesa's matrices, in floats from the arguments made floats.
void matrices() {
  std::printf("matrices\n");
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-0.7698, 0.7698, -0.57735, 0.57735, 1.0, 200.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glOrtho(0.0, 800.0, 600.0, 0.0, -100.0, 100.0);
  const GLfloat turn[16] = {0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 0, 0, 1, 0, 312.37f, 41.9f, 0, 1};
  glMultMatrixf(turn);
  glTranslatef(37.5f, -0.3f, 2.0f);
  printState("a frustum, and an ortho turned and moved");
  glOrtho(0.0, 0.0, 1.0, 0.0, -1.0, 1.0);      // no width: refused
  glFrustum(-1.0, 1.0, -1.0, 1.0, 0.0, 10.0);  // near at 0: refused
  printState("after two refused");
}

// The stacks stop at their depths, and never pop their last.
void stacks() {
  std::printf("stacks\n");
  glMatrixMode(GL_MODELVIEW);
  for (int i = 0; i < 40; ++i) glPushMatrix();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  for (int i = 0; i < 20; ++i) glPushAttrib(GL_CURRENT_BIT);
  printState("pushed past the depths");
  for (int i = 0; i < 20; ++i) glPopAttrib();
  glPopMatrix();
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  for (int i = 0; i < 40; ++i) glPopMatrix();
  printState("popped past the bottoms");
}

void deletedTexture() {
  std::printf("a bound texture deleted\n");
  glBindTexture(GL_TEXTURE_2D, textures[1]);
  glDeleteTextures(1, &textures[1]);
  printState("deleted");
}

}  // namespace

int main(int argc, char** argv) {
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA);
  glutInitWindowSize(1400, 960);
  glutCreateWindow("glStates");
  glutDisplayFunc([] {});
  for (int i = 0; i < 10; ++i) glutMainLoopEvent();
  glGenTextures(2, textures);
  printState("at the start");
  attributeGroups();
  matrices();
  stacks();
  deletedTexture();
  return 0;
}
