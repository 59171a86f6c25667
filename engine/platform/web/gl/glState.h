// The browser's fixed-function GL, the part its files share: the state GL 1.x keeps (what
// glPushAttrib saves, the matrix stacks, the primitive being built between glBegin and glEnd),
// and what each file gives the others. gl.cpp holds the GL calls, glRaster.cpp finds the pixels
// the desktop's Mesa gives each line, triangle and point, glDraw.cpp draws on WebGL 1,
// wireSphere.cpp is freeglut's wire sphere.
//
// Everything is drawn as the desktop's Mesa (llvmpipe) draws it: vertices are transformed on the
// CPU with Mesa's arithmetic, primitives are rasterised here by llvmpipe's rules, and WebGL is
// handed rectangles of whole pixels, which every GPU covers alike, to colour and texture.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <vector>

namespace engine::web::gl {

// Column-major, as GL hands matrices over.
using Matrix = std::array<GLfloat, 16>;

constexpr Matrix Identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// a times b, in the order and with the roundings of Mesa's matrix code, so that the positions
// come out the desktop's to the last bit wherever they can.
Matrix multiply(const Matrix& a, const Matrix& b);

constexpr int MaxLights = 8;

// The state glPushAttrib saves, in its groups.
struct Attributes {
  // GL_CURRENT_BIT
  std::array<GLubyte, 4> colour = {255, 255, 255, 255};
  std::array<GLfloat, 2> texCoord = {0, 0};
  // GL_ENABLE_BIT, and each capability's own group besides
  bool blend = false;                      // GL_COLOR_BUFFER_BIT
  bool dither = true;                      // GL_COLOR_BUFFER_BIT
  bool cullFace = false;                   // GL_POLYGON_BIT
  bool depthTest = false;                  // GL_DEPTH_BUFFER_BIT
  bool texture2D = false;                  // GL_TEXTURE_BIT
  bool lighting = false;                   // GL_LIGHTING_BIT
  bool scissorTest = false;                // GL_SCISSOR_BIT
  std::array<bool, MaxLights> light = {};  // GL_LIGHTING_BIT
  // GL_POLYGON_BIT
  GLenum cullFaceMode = GL_BACK;
  GLenum polygonModeFront = GL_FILL;
  GLenum polygonModeBack = GL_FILL;
  // GL_LINE_BIT
  GLfloat lineWidth = 1.0f;
  // GL_COLOR_BUFFER_BIT
  GLenum blendSource = GL_ONE;
  GLenum blendDestination = GL_ZERO;
  std::array<GLfloat, 4> clearColour = {0, 0, 0, 0};
  // GL_DEPTH_BUFFER_BIT
  GLenum depthFunc = GL_LESS;
  // GL_VIEWPORT_BIT
  std::array<GLint, 4> viewport = {0, 0, 0, 0};
  // GL_TRANSFORM_BIT
  GLenum matrixMode = GL_MODELVIEW;
  // GL_TEXTURE_BIT (the binding and the environment; a texture's own parameters live in WebGL)
  GLuint texture2DBinding = 0;
  GLenum textureEnvMode = GL_MODULATE;
  // GL_LIGHTING_BIT: each light's position in eye coordinates
  std::array<std::array<GLfloat, 4>, MaxLights> lightPosition = {};
  // GL_PIXEL_MODE_BIT
  GLenum readBuffer = GL_BACK;
};

// A vertex once transformed: its clip coordinates for WebGL, its window coordinates as llvmpipe
// sees them (x right and y down from the top of the framebuffer, pixel edges on whole numbers),
// its depth in normalised device coordinates, and what it carries.
struct Vertex {
  std::array<GLfloat, 4> clip;
  GLfloat windowX, windowY, depth;
  std::array<GLubyte, 4> colour;
  std::array<GLfloat, 2> texCoord;
};

// Where the picture goes: the framebuffer's size and the viewport, in llvmpipe's window
// orientation (y down), which the line rules are written in.
struct Target {
  int width = 0;
  int height = 0;
  // The viewport's transform from normalised device coordinates, as Mesa computes it.
  GLfloat scaleX = 0, translateX = 0, scaleY = 0, translateY = 0;
  // The pixels drawn to: the viewport within the framebuffer, inclusive, y down.
  int left = 0, top = 0, right = -1, bottom = -1;
};

// What glDraw.cpp draws: triangles in clip coordinates, each vertex with its colour (0 to 1)
// and texture coordinates.
struct DrawVertex {
  std::array<GLfloat, 4> position;
  std::array<GLfloat, 4> colour;
  std::array<GLfloat, 2> texCoord;
};

// llvmpipe's line from a to b, `width` whole pixels wide, as rectangles of whole pixels
// appended to `out` as triangles (glRaster.cpp).
void rasteriseLine(const Vertex& a, const Vertex& b, int width, const Target& target,
                   std::vector<DrawVertex>& out);
// llvmpipe's filled triangle, likewise.
void rasteriseTriangle(const Vertex& v0, const Vertex& v1, const Vertex& v2, const Target& target,
                       std::vector<DrawVertex>& out);
// The pixels llvmpipe fills for the quad a, b, c, d, which lies square to the window, split as
// (a, b, d) and (b, c, d): one rectangle, carrying the first triangle's values.
void rasteriseRectangle(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d,
                        const Target& target, std::vector<DrawVertex>& out);
// llvmpipe's point at v, `size` whole pixels on a side, likewise.
void rasterisePoint(const Vertex& v, int size, const Target& target, std::vector<DrawVertex>& out);

// glDraw.cpp: the WebGL side. Each call first makes sure the current context has our program
// and our state (a context made anew is given it all again).
namespace draw {
// The framebuffer's size: the current WebGL context's drawing buffer.
bool framebufferSize(int* width, int* height);
// Draws triangles, textured or not as the state says.
void triangles(const std::vector<DrawVertex>& vertices, const Attributes& state);
// Hands the state WebGL keeps itself (blending, depth, viewport, clear colour, the texture
// bound) to the current context.
void applyState(const Attributes& state);
}  // namespace draw

// A context new to us: the state takes from it what GL takes from the first context made
// current (the viewport, unless one was set); glDraw.cpp then hands it the rest.
void adoptContext();

// gl.cpp's primitives for freeglut's sphere: a batch of lines drawn at once, each a strip or a
// loop of object-space points, transformed and rasterised as glBegin's lines are.
void beginLines();
void addLines(const GLfloat* points, const GLushort* indices, int count, bool loop);
void endLines();

// One line on the log, the first time only for each message.
void logOnce(const char* message);

}  // namespace engine::web::gl
