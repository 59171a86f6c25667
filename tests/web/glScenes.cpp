// Pictures of the kinds the game draws, through exactly the GL calls it makes (engine/glCalls.h
// and freeglut's wire sphere), built three ways: natively on freeglut and the desktop's Mesa;
// with emcc on the web platform's own GL (engine/platform/web/gl/), for a browser; and natively
// on that GL over webglStandIn.cpp, a stand-in for WebGL and freeglut. gl-scenes.sh compares the
// browser's pictures with the desktop's pixel for pixel, gl-module.sh the native module's.
//
// Each scene is drawn at the game's own size, 800x600, with one-pixel lines, and in a larger
// window letterboxed as the engine does (the picture scaled by 1.6, the lines as wide as that),
// then read back with glReadPixels: natively into files `<scene>-<width>x<height>.rgba` in the
// folder named on the command line, in the browser into the page, where the script reads them
// (RGBA rows, bottom row first, as GL hands them).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/gl.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#else
#include <GL/freeglut.h>
#endif

namespace {

constexpr int LogicalWidth = 800;
constexpr int LogicalHeight = 600;

// A window and where the picture lies in it.
struct Size {
  int windowWidth, windowHeight;
  int viewportX, viewportY, viewportWidth, viewportHeight;
  float scale;
};
constexpr Size Sizes[] = {{800, 600, 0, 0, 800, 600, 1.0f}, {1400, 960, 60, 0, 1280, 960, 1.6f}};

Size size;  // the one being drawn

// The engine's flat camera over the game's own pixels, y down (qefnSysCamBitmap).
void bitmapCamera() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, LogicalWidth, LogicalHeight, 0.0, -100.0, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
}

// The flat camera over the unit square (qefnSysCam2D), which the text is drawn with.
void unitCamera() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, 1.0, 1.0, 0.0, -100.0, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// A placement as the engine hands it to GL (qeGLM12f): a rotation about z and a position.
void place(float x, float y, float z, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  const GLfloat m[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, x, y, z, 1};
  glMultMatrixf(m);
}

// Each frame's start, as the engine's beginFrame does it.
void beginFrame() {
  glViewport(size.viewportX, size.viewportY, size.viewportWidth, size.viewportHeight);
  glLineWidth(size.scale);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_LIGHTING);
  glPolygonMode(GL_FRONT, GL_LINE);
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  bitmapCamera();
}

// Lines from a centre at many angles and lengths, their ends anywhere in a pixel, then lines
// on pixel edges and on pixel centres, strips and loops, both ways round.
void drawLines() {
  glBegin(GL_LINES);
  for (int k = 0; k < 90; ++k) {
    const float angle = static_cast<float>(k) * 0.0698132f + 0.0123f;
    const float inner = 6.0f + static_cast<float>(k % 7) * 3.3f;
    const float outer = 60.0f + static_cast<float>((k * 37) % 190);
    glColor3ub(static_cast<GLubyte>(120 + (k * 13) % 136), static_cast<GLubyte>(255 - k),
               static_cast<GLubyte>(60 + (k * 29) % 196));
    const float cx = 300.37f, cy = 290.81f;
    if (k % 2 == 0) {
      glVertex2f(cx + inner * std::cos(angle), cy + inner * std::sin(angle));
      glVertex2f(cx + outer * std::cos(angle), cy + outer * std::sin(angle));
    } else {
      glVertex2f(cx + outer * std::cos(angle), cy + outer * std::sin(angle));
      glVertex2f(cx + inner * std::cos(angle), cy + inner * std::sin(angle));
    }
  }
  glColor3ub(255, 255, 255);
  // On pixel edges and on pixel centres, as the pause sign's strokes are.
  for (int i = 0; i < 8; ++i) {
    const float x = 560.0f + static_cast<float>(i) * 28.0f;
    const float offset = i % 2 == 0 ? 0.0f : 0.5f;
    glVertex2f(x + offset, 30.0f + offset);
    glVertex2f(x + offset, 90.0f + offset);  // down
    glVertex2f(x + 20.0f + offset, 100.0f + offset);
    glVertex2f(x + offset, 100.0f + offset);  // left
    glVertex2f(x + offset, 110.0f + offset);
    glVertex2f(x + 20.0f + offset, 130.0f + offset);  // diagonal
    glVertex2f(x + 3.0f + offset, 140.0f + offset);
    glVertex2f(x + 4.0f + offset, 140.0f + offset);  // a pixel long
  }
  // Shorter than a pixel, at fractions of one.
  for (int i = 0; i < 24; ++i) {
    const float x = 560.25f + static_cast<float>(i) * 9.1f,
                y = 160.4f + static_cast<float>(i % 5) * 0.23f;
    glVertex2f(x, y);
    glVertex2f(x + 0.3f * static_cast<float>(i % 4), y + 0.2f * static_cast<float>(i % 3));
  }
  // Down and up pixel edges and pixel centres, across and along, their ends at fractions of a
  // pixel: ends on a pixel's corner, and on its edges.
  const float ends[] = {0.0f, 0.25f, 0.5f, 0.79f, 0.9f};
  for (int i = 0; i < 20; ++i) {
    const float x = 562.0f + static_cast<float>(i) * 11.0f + (i % 4 == 3 ? 0.5f : 0.0f);
    const float y0 = 176.0f + ends[i % 5], y1 = 198.0f + ends[(i + 2) % 5];
    glVertex2f(x, i % 2 ? y1 : y0);
    glVertex2f(x, i % 2 ? y0 : y1);
  }
  for (int i = 0; i < 7; ++i) {
    const float y = 528.0f + static_cast<float>(i) * 8.0f + (i % 4 == 3 ? 0.5f : 0.0f);
    const float x0 = 565.0f + ends[i % 5], x1 = 640.0f + ends[(i + 3) % 5];
    glVertex2f(i % 2 ? x1 : x0, y);
    glVertex2f(i % 2 ? x0 : x1, y);
  }
  glEnd();

  glColor3ub(255, 200, 40);
  glBegin(GL_LINE_STRIP);
  for (int i = 0; i <= 40; ++i) {
    glVertex2f(560.6f + static_cast<float>(i) * 5.7f,
               220.3f + (i % 2 ? 13.7f : 0.0f) + static_cast<float>(i) * 0.61f);
  }
  glEnd();
  glColor3ub(90, 220, 255);
  glBegin(GL_LINE_LOOP);
  for (int i = 0; i < 11; ++i) {
    const float a = static_cast<float>(i) * 0.571199f;
    glVertex2f(660.0f + 95.3f * std::cos(a), 420.0f + 87.1f * std::sin(a));
  }
  glEnd();
}

// Outlines in line mode with back faces culled (the ship's triangle, turned every way, and
// polygons with more corners), then filled shapes: the HUD's frame, polygons, triangles.
void drawPolygons() {
  // The ship's face, turned, its mirror image culled half the time.
  for (int k = 0; k < 16; ++k) {
    glPushMatrix();
    place(80.0f + static_cast<float>(k % 8) * 90.3f, 80.0f + static_cast<float>(k / 8) * 95.7f,
          0.0f, static_cast<float>(k) * 0.41f);
    glColor3ub(255, 255, 255);
    const GLfloat front[3][3] = {{-10, -10, 1}, {0, 20, 1}, {10, -10, 1}};
    const GLfloat back[3][3] = {{-10, -10, 1}, {10, -10, 1}, {0, 20, 1}};
    glBegin(GL_POLYGON);
    for (const auto& v : k % 3 == 2 ? back : front) glVertex3fv(v);
    glEnd();
    glPopMatrix();
  }
  // Polygons of more corners, either way round.
  for (int k = 0; k < 6; ++k) {
    const int corners = 4 + k;
    const float cx = 90.0f + static_cast<float>(k) * 110.4f, cy = 300.6f;
    glColor3ub(static_cast<GLubyte>(255 - 30 * k), 255, static_cast<GLubyte>(100 + 25 * k));
    glBegin(GL_POLYGON);
    for (int i = 0; i < corners; ++i) {
      const float a =
          (k % 2 ? -1.0f : 1.0f) * static_cast<float>(i) * 6.2831853f / static_cast<float>(corners);
      glVertex2f(cx + 40.3f * std::cos(a + 0.2f), cy + 40.3f * std::sin(a + 0.2f));
    }
    glEnd();
  }
  // The HUD: its grey frame filled, then the playfield's outline in line mode.
  glPolygonMode(GL_FRONT, GL_FILL);
  glColor3ub(17, 17, 17);
  const float strips[4][4] = {
      {0, 0, 800, 60}, {0, 60, 25, 585}, {775, 60, 800, 585}, {0, 585, 800, 600}};
  for (const auto& r : strips) {
    glBegin(GL_QUADS);
    glVertex2f(r[0], r[1]);
    glVertex2f(r[0], r[3]);
    glVertex2f(r[2], r[3]);
    glVertex2f(r[2], r[1]);
    glEnd();
  }
  // Filled shapes at fractions of a pixel.
  glColor3ub(200, 60, 60);
  glBegin(GL_POLYGON);
  for (int i = 0; i < 7; ++i) {
    const float a = -static_cast<float>(i) * 0.8975979f;
    glVertex2f(150.2f + 50.7f * std::cos(a), 470.3f + 50.7f * std::sin(a));
  }
  glEnd();
  glBegin(GL_TRIANGLES);
  glColor3ub(60, 200, 90);
  glVertex2f(260.3f, 430.1f);
  glVertex2f(250.7f, 520.6f);
  glVertex2f(330.9f, 500.2f);
  glColor3ub(60, 90, 200);
  glVertex2f(340.3f, 430.1f);
  glVertex2f(410.9f, 500.2f);  // a back face: culled
  glVertex2f(330.7f, 520.6f);
  glEnd();
  glColor3ub(230, 200, 60);
  glBegin(GL_TRIANGLE_FAN);
  glVertex2f(470.5f, 480.5f);
  for (int i = 0; i <= 6; ++i) {
    const float a = -static_cast<float>(i) * 0.7f;
    glVertex2f(470.5f + 45.2f * std::cos(a), 480.5f + 45.2f * std::sin(a));
  }
  glEnd();
  glColor3ub(160, 90, 230);
  glBegin(GL_TRIANGLE_STRIP);
  for (int i = 0; i < 10; ++i) {
    glVertex2f(540.3f + static_cast<float>(i) * 19.7f, i % 2 ? 520.8f : 450.1f);
  }
  glEnd();
  glPolygonMode(GL_FRONT, GL_LINE);
  glColor3ub(255, 255, 255);
  glBegin(GL_QUADS);
  glVertex2f(25, 60);
  glVertex2f(25, 585);
  glVertex2f(775, 585);
  glVertex2f(775, 60);
  glEnd();
}

// Wire spheres as the rocks and shots are drawn (the flat camera, placed, their ghosts shifted
// along), then seen through a perspective camera.
void drawSpheres() {
  glColor3ub(255, 255, 255);
  const float radii[] = {35, 25, 15, 5, 3};
  for (int k = 0; k < 15; ++k) {
    glPushMatrix();
    place(70.0f + static_cast<float>(k % 5) * 150.3f, 120.0f + static_cast<float>(k / 5) * 140.7f,
          0.0f, 0.0f);
    const float r = radii[k % 5];
    const int slices = k % 5 == 4 ? 4 : 8;
    glutWireSphere(r, slices, slices);
    if (k % 4 == 1) {
      glTranslatef(37.5f, 0.0f, 0.0f);
      glutWireSphere(r, slices, slices);
      glTranslatef(-37.5f, 0.0f, 0.0f);
    }
    glPopMatrix();
  }
  // The scene camera: 60 degrees, from (0, 100, 0) down at the origin, up along -z.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const float top = std::tan(0.5235988f) * 1.0f;
  const float aspect = static_cast<float>(size.windowWidth) / static_cast<float>(size.windowHeight);
  glFrustum(-top * aspect, top * aspect, -top, top, 1.0, 200.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const GLfloat view[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, -100, 1};
  glMultMatrixf(view);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_DEPTH_TEST);
  glColor3ub(120, 255, 160);
  for (int k = 0; k < 4; ++k) {
    glPushMatrix();
    glTranslatef(-45.0f + static_cast<float>(k) * 30.0f, 0.0f,
                 50.0f - static_cast<float>(k) * 3.0f);
    glutWireSphere(9.0 + k, 8 + 2 * k, 6 + k);
    glPopMatrix();
  }
  glDisable(GL_DEPTH_TEST);
  bitmapCamera();
}

// A small RGBA picture like the font's: white strokes with soft edges on clear.
GLuint makeTexture() {
  constexpr int Side = 64;
  std::vector<unsigned char> pixels(Side * Side * 4);
  for (int y = 0; y < Side; ++y) {
    for (int x = 0; x < Side; ++x) {
      const int i = (y * Side + x) * 4;
      const int cell = (x / 16) + 4 * (y / 16);
      const float u = static_cast<float>(x % 16) - 7.5f, v = static_cast<float>(y % 16) - 7.5f;
      const float ring = std::fabs(std::sqrt(u * u + v * v) - 4.5f - static_cast<float>(cell % 3));
      const float bar = std::fabs(u * 0.8f - v * static_cast<float>(cell % 4 - 1) * 0.5f);
      const float d = std::fmin(ring, bar + static_cast<float>(cell % 2) * 3.0f);
      const float alpha = std::fmax(0.0f, std::fmin(1.0f, 1.6f - d));
      pixels[static_cast<size_t>(i)] = static_cast<unsigned char>(255 - cell * 5);
      pixels[static_cast<size_t>(i + 1)] = 255;
      pixels[static_cast<size_t>(i + 2)] = static_cast<unsigned char>(200 + cell * 3);
      pixels[static_cast<size_t>(i + 3)] = static_cast<unsigned char>(std::lround(alpha * 255.0f));
    }
  }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, Side, Side, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

// Textured quads blended over lines, as the text is drawn (drawText): the colour modulating
// the texture, at several sizes and at fractions of a pixel.
void drawText(GLuint texture) {
  drawLines();
  unitCamera();
  glPolygonMode(GL_FRONT, GL_FILL);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindTexture(GL_TEXTURE_2D, texture);
  const float sizes[] = {1.0f / 12.0f, 1.0f / 20.0f, 0.031f, 1.0f / 7.0f};
  const GLubyte colours[4][4] = {
      {255, 255, 255, 255}, {255, 220, 90, 255}, {120, 255, 255, 200}, {255, 255, 255, 128}};
  float y = 0.0083f;
  for (int row = 0; row < 4; ++row) {
    const float s = sizes[row];
    glColor4ub(colours[row][0], colours[row][1], colours[row][2], colours[row][3]);
    glBegin(GL_QUADS);
    float x = 0.0217f + static_cast<float>(row) * 0.0031f;
    for (int cell = 0; cell < 16; ++cell) {
      const float u0 = static_cast<float>(cell % 4) * 0.25f,
                  v0 = static_cast<float>(cell / 4) * 0.25f;
      const float u1 = u0 + 15.0f / 64.0f, v1 = v0 + 15.0f / 64.0f;
      const float w = s * 0.75f;
      // Down the left edge, along the bottom, up the right: a front face when y grows down.
      glTexCoord2f(u0, v0);
      glVertex3f(x, y, 0.0f);
      glTexCoord2f(u0, v1);
      glVertex3f(x, y + s, 0.0f);
      glTexCoord2f(u1, v1);
      glVertex3f(x + w, y + s, 0.0f);
      glTexCoord2f(u1, v0);
      glVertex3f(x + w, y, 0.0f);
      x += w + 0.004f;
    }
    glEnd();
    y += s + 0.013f;
  }
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  bitmapCamera();
}

// A mipmapped texture as the font's: three drawings of one picture, each half the one before,
// as its levels 0 to 2 and no further (GL_TEXTURE_MAX_LEVEL), filtered from the level nearest
// the size drawn, a little biased towards the larger, as engine/platform/images.cpp makes them.
// Each level in a colour of its own, so a level taken wrongly shows at once.
GLuint makeLevels() {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 2);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, -0.15f);
  const unsigned char colours[3][3] = {{255, 120, 90}, {110, 255, 120}, {100, 160, 255}};
  for (int level = 0; level < 3; ++level) {
    const int side = 64 >> level;
    const float texel = static_cast<float>(1 << level);  // in texels of level 0
    std::vector<unsigned char> pixels(static_cast<size_t>(side * side * 4));
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        const auto i = static_cast<size_t>((y * side + x) * 4);
        // A ring and a bar, their edges a texel of level 0 soft.
        const float u = (static_cast<float>(x) + 0.5f) * texel - 32.0f,
                    v = (static_cast<float>(y) + 0.5f) * texel - 32.0f;
        const float ring = std::fabs(std::sqrt(u * u + v * v) - 20.0f) - 4.0f;
        const float bar = std::fabs(u - v * 0.3f) - 3.0f;
        const float alpha = std::fmax(0.0f, std::fmin(1.0f, 0.5f - std::fmin(ring, bar) / texel));
        for (size_t c = 0; c < 3; ++c) pixels[i + c] = colours[level][c];
        pixels[i + 3] = static_cast<unsigned char>(std::lround(alpha * 255.0f));
      }
    }
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

// The mipmapped texture drawn as text is, at sizes (in pixels of the game's picture, at 800x600)
// from below its last level's to above its first's: each comes from one level (the smallest
// from the last, which holds), clear of halfway between two at both of the scenes' scales.
void drawLevels(GLuint) {
  drawLines();
  const GLuint texture = makeLevels();
  glPolygonMode(GL_FRONT, GL_FILL);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindTexture(GL_TEXTURE_2D, texture);
  glColor4ub(255, 255, 255, 255);
  const float sides[][2] = {{6, 6},   {10, 10}, {16, 16},   {22, 22},      {30, 15},
                            {45, 45}, {64, 64}, {100, 100}, {45.3f, 44.7f}};
  float left = 20.25f;
  const float top = 40.4f;
  glBegin(GL_QUADS);
  for (const auto& side : sides) {
    const float w = side[0], h = side[1];
    glTexCoord2f(0, 0);
    glVertex3f(left, top, 0.0f);
    glTexCoord2f(0, 1);
    glVertex3f(left, top + h, 0.0f);
    glTexCoord2f(1, 1);
    glVertex3f(left + w, top + h, 0.0f);
    glTexCoord2f(1, 0);
    glVertex3f(left + w, top, 0.0f);
    left += w + 8.0f;
  }
  glEnd();
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(1, &texture);
}

// The pause screen: the frame kept in a texture, drawn back over the whole window dimmed under
// a sign, all within glPushAttrib and glPopAttrib; then more drawn in the state put back.
void drawPaused(GLuint texture) {
  drawSpheres();
  drawPolygons();
  // keepFrame
  GLuint kept = 0;
  glGenTextures(1, &kept);
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, kept);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, size.windowWidth, size.windowHeight, 0);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));

  // A new frame, then drawPaused.
  beginFrame();
  glEnable(GL_LIGHTING);  // put back by glPopAttrib, and off again before anything is drawn
  glLineWidth(2.0f * size.scale);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  const auto w = static_cast<float>(size.windowWidth), h = static_cast<float>(size.windowHeight);
  glOrtho(0.0, size.windowWidth, 0.0, size.windowHeight, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glViewport(0, 0, size.windowWidth, size.windowHeight);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, kept);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(0, 0);
  glTexCoord2f(1, 0);
  glVertex2f(w, 0);
  glTexCoord2f(1, 1);
  glVertex2f(w, h);
  glTexCoord2f(0, 1);
  glVertex2f(0, h);
  glEnd();
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4ub(0, 0, 0, 170);
  glBegin(GL_QUADS);
  glVertex2f(0, 0);
  glVertex2f(w, 0);
  glVertex2f(w, h);
  glVertex2f(0, h);
  glEnd();
  // The sign: an opaque band, two bars and strokes on pixel centres as wide as the game's lines.
  const float unit = size.scale;
  const float left = std::round(w * 0.3f), topEdge = std::round(h * 0.86f);
  glColor4ub(0, 0, 0, 255);
  glBegin(GL_QUADS);
  glVertex2f(left - 12 * unit, topEdge - 26 * unit);
  glVertex2f(left + 300 * unit, topEdge - 26 * unit);
  glVertex2f(left + 300 * unit, topEdge + 8 * unit);
  glVertex2f(left - 12 * unit, topEdge + 8 * unit);
  glEnd();
  glColor4ub(255, 255, 255, 235);
  glLineWidth(unit);
  glBegin(GL_LINES);
  for (int i = 0; i < 12; ++i) {
    const float x = left + 0.5f + static_cast<float>(i) * 15.0f * unit;
    const float y = topEdge - 0.5f;
    glVertex2f(x, y);
    glVertex2f(x + 12.0f * unit, y);
    glVertex2f(x, y);
    glVertex2f(x, y - 18.0f * unit);
    glVertex2f(x, y - 9.0f * unit);
    glVertex2f(x + 12.0f * unit, y - 18.0f * unit);
  }
  glEnd();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
  glDisable(GL_LIGHTING);

  // In the state put back: the letterbox's viewport, line mode with back faces culled, lines
  // twice as wide, no blending and no texture.
  glColor4ub(255, 120, 0, 60);
  drawLines();
  glBegin(GL_POLYGON);
  glVertex2f(100.3f, 560.2f);
  glVertex2f(180.6f, 560.2f);
  glVertex2f(140.1f, 500.7f);  // a back face: culled
  glEnd();
  glBegin(GL_POLYGON);
  glVertex2f(200.3f, 560.2f);
  glVertex2f(240.1f, 500.7f);
  glVertex2f(280.6f, 560.2f);
  glEnd();
  glDeleteTextures(1, &kept);
  (void)texture;
}

void wideLines() {
  glLineWidth(3.0f * size.scale);
  drawLines();
  glLineWidth(5.0f);
  glPushMatrix();
  glTranslatef(0.0f, 0.0f, 0.0f);
  drawPolygons();
  glPopMatrix();
}

// Lines and filled triangles as large as the picture, across where the web GL's fragment shader
// stops testing coverage itself and the CPU's rectangles take over: edges of 1,024 pixels along
// an axis (the lines, 896 to 1,264 pixels long at the larger size), and boxes of some half a
// million pixels (the triangles).
void drawLarge() {
  glBegin(GL_LINES);
  for (int k = 0; k < 24; ++k) {
    const float length = 560.0f + 10.0f * static_cast<float>(k);
    const float y = 12.6f + 24.1f * static_cast<float>(k);
    glColor3ub(static_cast<GLubyte>(255 - 7 * k), static_cast<GLubyte>(90 + 6 * k), 200);
    glVertex2f(5.3f + 0.37f * static_cast<float>(k), y);
    glVertex2f(5.3f + length, y + 3.7f + 1.9f * static_cast<float>(k % 7));
  }
  for (int k = 0; k < 12; ++k) {
    const float x = 40.2f + 61.7f * static_cast<float>(k);
    glColor3ub(120, static_cast<GLubyte>(255 - 11 * k), static_cast<GLubyte>(40 + 17 * k));
    glVertex2f(x, 2.6f + 0.43f * static_cast<float>(k));
    glVertex2f(x + 3.1f * static_cast<float>(k % 5), 597.4f - 1.3f * static_cast<float>(k));
  }
  glEnd();
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDisable(GL_CULL_FACE);
  glBegin(GL_TRIANGLES);
  for (int k = 0; k < 5; ++k) {
    const float inset = 45.3f * static_cast<float>(k);
    glColor3ub(static_cast<GLubyte>(60 + 40 * k), 80, static_cast<GLubyte>(250 - 45 * k));
    glVertex2f(3.7f + inset, 4.1f + 0.5f * inset);
    glVertex2f(796.2f - inset, 30.6f + inset);
    glVertex2f(402.9f + 0.3f * inset, 595.3f - inset);
  }
  glEnd();
  glEnable(GL_CULL_FACE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glPolygonMode(GL_FRONT, GL_LINE);
}

struct Scene {
  const char* name;
  void (*draw)(GLuint texture);
};
const Scene Scenes[] = {
    {"lines", [](GLuint) { drawLines(); }},
    {"wide", [](GLuint) { wideLines(); }},
    {"polygons", [](GLuint) { drawPolygons(); }},
    {"spheres", [](GLuint) { drawSpheres(); }},
    {"text", drawText},
    {"levels", drawLevels},
    {"paused", drawPaused},
    {"large", [](GLuint) { drawLarge(); }},
};

std::vector<unsigned char> readPixels() {
  std::vector<unsigned char> pixels(static_cast<size_t>(size.windowWidth) *
                                    static_cast<size_t>(size.windowHeight) * 4);
  glReadPixels(0, 0, size.windowWidth, size.windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

std::string nameOf(const Scene& scene) {
  return std::string(scene.name) + "-" + std::to_string(size.windowWidth) + "x" +
         std::to_string(size.windowHeight);
}

#ifdef __EMSCRIPTEN__

// The pixels into the page, as base64 in a <pre> named after the scene.
EM_JS(void, publish, (const char* name, const unsigned char* pixels, int length), {
  const bytes = HEAPU8.subarray(pixels, pixels + length);
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  const pre = document.createElement("pre");
  pre.id = "scene-" + UTF8ToString(name);
  pre.textContent = btoa(text);
  document.body.appendChild(pre);
});

EM_JS(void, finish, (const char* renderer), {
  const pre = document.createElement("pre");
  pre.id = "done";
  pre.textContent = UTF8ToString(renderer);
  document.body.appendChild(pre);
});

int run() {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  // As the desktop's window: no alpha, no depth buffer, no multisampling.
  attributes.alpha = false;
  attributes.depth = false;
  attributes.stencil = false;
  attributes.antialias = false;
  attributes.majorVersion = 1;
  emscripten_set_canvas_element_size("#canvas", Sizes[0].windowWidth, Sizes[0].windowHeight);
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
      emscripten_webgl_create_context("#canvas", &attributes);
  if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
    finish("no WebGL");
    return 1;
  }
  const GLuint texture = makeTexture();
  for (const Size& s : Sizes) {
    size = s;
    emscripten_set_canvas_element_size("#canvas", s.windowWidth, s.windowHeight);
    for (const Scene& scene : Scenes) {
      beginFrame();
      scene.draw(texture);
      const std::vector<unsigned char> pixels = readPixels();
      publish(nameOf(scene).c_str(), pixels.data(), static_cast<int>(pixels.size()));
    }
  }
  finish("done");
  return 0;
}

#else

int run(const char* folder) {
  int argc = 1;
  char program[] = "glScenes";
  char* argv[] = {program, nullptr};
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA);  // as the game's window: no depth buffer
  GLuint texture = 0;
  for (const Size& s : Sizes) {
    size = s;
    glutInitWindowSize(s.windowWidth, s.windowHeight);
    const int window = glutCreateWindow("glScenes");
    glutDisplayFunc([] {});
    for (int i = 0; i < 10; ++i) glutMainLoopEvent();
    if (texture == 0) {
      std::fprintf(stderr, "glScenes: %s\n",
                   reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    }
    texture = makeTexture();
    for (const Scene& scene : Scenes) {
      beginFrame();
      scene.draw(texture);
      const std::vector<unsigned char> pixels = readPixels();
      const std::string path = std::string(folder) + "/" + nameOf(scene) + ".rgba";
      std::FILE* file = std::fopen(path.c_str(), "wb");
      if (file == nullptr || std::fwrite(pixels.data(), 1, pixels.size(), file) != pixels.size()) {
        std::fprintf(stderr, "glScenes: cannot write %s\n", path.c_str());
        return 1;
      }
      std::fclose(file);
      glutSwapBuffers();
    }
    glutDestroyWindow(window);
  }
  return 0;
}

// How far the browser's picture of each scene may be from the desktop's. Lines, polygons,
// spheres and the pause screen are the same pixel for pixel. Textures are filtered by the GPU:
// llvmpipe filters in its own fixed point (lp_linear_sampler.c: coordinates stepped in 16.16
// across each span, 8-bit weights), which a fragment shader cannot follow, so a filtered texel
// may come out one step (rarely two) of 255 away, on a few percent of the textured pixels.
struct Tolerance {
  const char* scene;
  int maxStep;             // the largest difference in any channel, of 255
  double maxShareChanged;  // the share of the picture's pixels that may differ at all
};
constexpr Tolerance Tolerances[] = {{"text", 2, 0.05}, {"levels", 2, 0.05}};

bool readFile(const std::string& path, std::vector<unsigned char>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  bytes.clear();
  unsigned char buffer[65536];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + got);
  std::fclose(file);
  return true;
}

// Compares each scene's two pictures; prints what differs, and fails beyond the tolerances.
int compare(const char* desktop, const char* browser) {
  int failures = 0;
  for (const Size& s : Sizes) {
    size = s;
    for (const Scene& scene : Scenes) {
      const std::string name = nameOf(scene) + ".rgba";
      std::vector<unsigned char> a, b;
      if (!readFile(std::string(desktop) + "/" + name, a) ||
          !readFile(std::string(browser) + "/" + name, b) || a.size() != b.size() ||
          a.size() !=
              static_cast<size_t>(s.windowWidth) * static_cast<size_t>(s.windowHeight) * 4) {
        std::printf("%-22s missing or of the wrong size\n", name.c_str());
        ++failures;
        continue;
      }
      size_t changed = 0;
      int largest = 0;
      int left = s.windowWidth, right = -1, top = s.windowHeight, bottom = -1;
      for (size_t i = 0; i < a.size(); i += 4) {
        int step = 0;
        for (size_t c = 0; c < 3; ++c) step = std::max(step, std::abs(a[i + c] - b[i + c]));
        if (step == 0) continue;
        ++changed;
        largest = std::max(largest, step);
        const int x = static_cast<int>(i / 4) % s.windowWidth;
        const int y = s.windowHeight - 1 - static_cast<int>(i / 4) / s.windowWidth;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
      int maxStep = 0;
      double maxShare = 0.0;
      for (const Tolerance& t : Tolerances) {
        if (std::string(t.scene) == scene.name) {
          maxStep = t.maxStep;
          maxShare = t.maxShareChanged;
        }
      }
      const double share = static_cast<double>(changed) / static_cast<double>(a.size() / 4);
      const bool held = largest <= maxStep && share <= maxShare;
      std::printf("%-22s %8zu pixels differ (%.2f%%), by at most %d of 255", name.c_str(), changed,
                  100.0 * share, largest);
      if (changed > 0)
        std::printf(", within x %d..%d, y %d..%d from the top", left, right, top, bottom);
      std::printf("%s\n", held ? "" : "  -- beyond what is allowed");
      if (!held) ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}

#endif

}  // namespace

#ifdef __EMSCRIPTEN__
int main() { return run(); }
#else
int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--compare") return compare(argv[2], argv[3]);
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: glScenes FOLDER  (draws each scene into FOLDER)\n"
                 "       glScenes --compare DESKTOP BROWSER\n");
    return 2;
  }
  return run(argv[1]);
}
#endif
