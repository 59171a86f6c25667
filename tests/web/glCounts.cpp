// How much a busy frame of the game's kind hands WebGL, through the web platform's GL
// (engine/platform/web/gl/) natively over webglStandIn.cpp: the draws and vertices at the game's
// own 800x600 and letterboxed into 3840x2160 (the picture scaled by 3.6, the lines as wide).
// Where the fragment shader tests coverage, they must not grow with the canvas: at 3840x2160 at
// most 1.1 times what they are at 800x600. Without it (VORLANE_WEBGL_MEDIUMP set), rectangles of
// whole pixels, they do grow, and --grows holds that they do: the frame is busy enough for the
// first to mean something.
//
//   glCounts [--grows]
#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/gl.h"
#include "webglStandIn.h"

namespace {

struct Size {
  int windowWidth, windowHeight;
  int viewportX, viewportWidth, viewportHeight;
  float scale;
};
constexpr Size Small = {800, 600, 0, 800, 600, 1.0f};
constexpr Size Large = {3840, 2160, 480, 2880, 2160, 3.6f};
constexpr double MostGrowth = 1.1;

// A rock as the game draws one: a closed outline of jagged points around a placement.
void rock(float x, float y, float radius, float angle) {
  glPushMatrix();
  const float c = std::cos(angle), s = std::sin(angle);
  const GLfloat placement[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, x, y, 0, 1};
  glMultMatrixf(placement);
  glBegin(GL_LINE_LOOP);
  for (int k = 0; k < 11; ++k) {
    const float a = static_cast<float>(k) * 0.5712f;
    const float r = radius * (0.75f + 0.25f * static_cast<float>((k * 7) % 5) / 4.0f);
    glVertex2f(r * std::cos(a), r * std::sin(a));
  }
  glEnd();
  glPopMatrix();
}

// The game's busy frame, roughly: rocks of three sizes, the ship (an outline in polygon mode
// lines, and its flame filled), shots, the wire spheres of shots and sparks, and the score's
// box.
void busyFrame(const Size& s) {
  glViewport(s.viewportX, 0, s.viewportWidth, s.viewportHeight);
  glLineWidth(s.scale);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, 800.0, 600.0, 0.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor3ub(200, 200, 255);
  for (int k = 0; k < 24; ++k) {
    const float radius = k % 3 == 0 ? 48.0f : k % 3 == 1 ? 24.0f : 12.0f;
    rock(40.0f + static_cast<float>((k * 97) % 720), 40.0f + static_cast<float>((k * 61) % 520),
         radius, static_cast<float>(k) * 0.239f);
  }
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glColor3ub(255, 255, 255);
  glBegin(GL_TRIANGLES);
  glVertex2f(400.3f, 285.2f);
  glVertex2f(390.1f, 315.7f);
  glVertex2f(410.6f, 315.1f);
  glEnd();
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glColor3ub(255, 160, 40);
  glBegin(GL_TRIANGLES);
  glVertex2f(395.2f, 317.4f);
  glVertex2f(405.8f, 317.1f);
  glVertex2f(400.5f, 329.9f);
  glEnd();
  glColor3ub(255, 255, 120);
  glBegin(GL_LINES);
  for (int k = 0; k < 12; ++k) {
    const float a = static_cast<float>(k) * 0.5236f;
    glVertex2f(400.0f + 60.0f * std::cos(a), 300.0f + 60.0f * std::sin(a));
    glVertex2f(400.0f + 66.0f * std::cos(a), 300.0f + 66.0f * std::sin(a));
  }
  glEnd();
  glBegin(GL_POINTS);
  for (int k = 0; k < 20; ++k) glVertex2f(100.5f + static_cast<float>(k) * 31.0f, 560.5f);
  glEnd();
  for (int k = 0; k < 6; ++k) {
    glPushMatrix();
    glTranslatef(150.0f + static_cast<float>(k) * 100.0f, 450.0f, 0.0f);
    glutWireSphere(k % 2 == 0 ? 3.0 : 8.0, 8, 8);
    glPopMatrix();
  }
  glBegin(GL_QUADS);
  glVertex2f(20.0f, 20.0f);
  glVertex2f(180.0f, 20.0f);
  glVertex2f(180.0f, 44.0f);
  glVertex2f(20.0f, 44.0f);
  glEnd();
}

webglStandIn::Drawn drawnAt(const Size& s) {
  glutInitWindowSize(s.windowWidth, s.windowHeight);
  const int window = glutCreateWindow("glCounts");
  busyFrame(s);
  glFlush();  // as the page's frame ends
  const webglStandIn::Drawn drawn = webglStandIn::drawn();
  glutDestroyWindow(window);
  std::printf("%4dx%-4d  %3zu draws  %7zu vertices\n", s.windowWidth, s.windowHeight, drawn.draws,
              drawn.vertices);
  return drawn;
}

}  // namespace

int main(int argc, char** argv) {
  const bool grows = argc == 2 && std::strcmp(argv[1], "--grows") == 0;
  if (argc > 2 || (argc == 2 && !grows)) {
    std::fprintf(stderr, "usage: glCounts [--grows]\n");
    return 2;
  }
  glutInit(&argc, argv);
  const webglStandIn::Drawn small = drawnAt(Small), large = drawnAt(Large);
  const auto past = [](size_t from, size_t to) {
    return static_cast<double>(to) > MostGrowth * static_cast<double>(from);
  };
  const bool grew = past(small.draws, large.draws) || past(small.vertices, large.vertices);
  if (grew != grows) {
    std::printf(
        "glCounts: at 3840x2160 the frame %s more than %.1f times the draws or vertices "
        "of 800x600\n",
        grew ? "takes" : "does not take", MostGrowth);
    return 1;
  }
  return 0;
}
