// The browser's GL: the fixed-function GL 1.x the game and the engine draw with
// (engine/glCalls.h, and freeglut's wire sphere), for a page, whose WebGL 1 has no
// fixed-function pipeline. This header is what the module's files share: the state GL keeps,
// and what each file gives the others.
//
// It draws the desktop's picture to the pixel. A GPU rasterises by rules of its own (where a
// line's ends fall, how wide lines are drawn, which fraction of a pixel corners snap to:
// SwiftShader's 1/16, llvmpipe's 1/256), so which pixels a primitive covers is not left to the
// GPU: it is decided by the rules of the desktop's renderer, Mesa's llvmpipe, as Debian 12 ships
// it (Mesa 22.3.6). Where the GPU's fragment shaders have 32-bit floats (highp, as glDraw.cpp
// asks getShaderPrecisionFormat), each line and triangle is handed to WebGL as one quad around
// it, and the fragment shader keeps exactly the pixels llvmpipe's fixed-point tests take, made
// at each pixel centre in whole numbers a float holds exactly (DrawVertex, below, says how); so
// a frame takes as many vertices at any canvas size. Where they have not, and for the rare
// primitive too large for the shader's numbers to stay exact, the same tests are made on the
// CPU and WebGL is handed rectangles of whole pixels, which every GPU covers alike. What follows
// which of Mesa's files:
//   - gl.cpp: the entry points and the state; glOrtho, glFrustum and the matrix products in
//     floats as src/mesa/math/m_matrix.c computes them (matmul4).
//   - glPrimitives.cpp: the vertices transformed as the fixed-function vertex program does
//     (src/mesa/main/ffvertex_prog.c), the viewport as src/mesa/main/viewport.c sets it and
//     the draw module maps to it (src/gallium/auxiliary/draw/draw_llvm.c: a fused multiply-
//     add); glBegin's modes split into triangles as draw_decompose_tmp.h does, culled and drawn
//     by polygon mode as draw_pipe_cull.c and draw_pipe_unfilled.c do, and clipped where
//     draw_pipe_clip.c clips: to the near and far planes, across only at a guard band far
//     outside the picture (llvmpipe itself keeps to the viewport).
//   - glRaster.cpp: the pixels of each line (src/gallium/drivers/llvmpipe/lp_setup_line.c),
//     triangle (lp_setup_tri.c) and point (lp_setup_point.c).
//   - glDraw.cpp: the one file that talks to WebGL: a shader that keeps a quad's pixels by
//     llvmpipe's tests, colours and textures them, and the state WebGL keeps itself (blending,
//     the viewport, the texture bound).
//   - wireSphere.cpp: the desktop's freeglut's (3.4) wire sphere, point for point.
// What it cannot follow: texture filtering, which the GPU does. llvmpipe filters in a fixed
// point of its own (lp_linear_sampler.c), which a fragment shader cannot reproduce, so a
// filtered texel (the text's edges) may come out one level in 255 apart, two at larger scales.
// Mipmaps are WebGL's own, but for what WebGL 1 lacks of them: GL_TEXTURE_MAX_LEVEL and
// GL_TEXTURE_LOD_BIAS, which gl.cpp keeps for each texture (Sampling) and the shader applies
// to the level of detail it asks for (with OES_standard_derivatives, which WebGL 1 GPUs have
// all but everywhere); and a chain that stops short of 1x1, which WebGL 1 samples as black,
// so gl.cpp makes the levels below the last one given, which the shader never reaches.
//
// The tests draw tests/web/glScenes.cpp's scenes both ways and compare the pictures:
// tests/web/gl-scenes.sh with the module in a browser, on the site's build
// (Site.GlDrawsTheDesktopsPixels), and tests/web/gl-module.sh with it compiled natively, over a
// stand-in for glDraw.cpp that fills its quads in memory, making the fragment shader's test in
// the same float arithmetic (tests/web/webglStandIn.cpp, WebGl.DrawsTheDesktopsPixelsNatively,
// and ...WithoutHighp for the rectangles alone); gl-module.sh holds the answers to GL's queries
// after tests/web/glStates.cpp's calls to the desktop's too (WebGl.KeepsTheDesktopsStateNatively).
// tests/web/glCounts.cpp holds a busy frame's draws and vertices at 3840x2160 to 800x600's.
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
// The widest line Mesa's llvmpipe draws, and so what glGetFloatv says.
constexpr GLfloat MaxLineWidth = 255.0f;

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

// A vertex once transformed: its clip coordinates (which clipping goes by, and whose w gives
// what it carries its perspective), its window coordinates as llvmpipe sees them (x right and y
// down from the top of the framebuffer, pixel edges on whole numbers), its depth in normalised
// device coordinates, and what it carries.
struct Vertex {
  std::array<GLfloat, 4> clip;
  GLfloat windowX, windowY, depth;
  std::array<GLubyte, 4> colour;
  std::array<GLfloat, 2> texCoord;
};

// Where the picture goes: the framebuffer's size and the viewport, in llvmpipe's window
// orientation (y down), which glRaster.cpp's rules are written in.
struct Target {
  int width = 0;
  int height = 0;
  // The viewport's transform from normalised device coordinates, as Mesa computes it.
  GLfloat scaleX = 0, translateX = 0, scaleY = 0, translateY = 0;
  // The pixels drawn to: the viewport within the framebuffer, inclusive, y down.
  int left = 0, top = 0, right = -1, bottom = -1;
};

// A vertex as glVertex hands it over, with the colour and texture coordinates current then.
struct Input {
  GLfloat x, y, z;
  std::array<GLubyte, 4> colour;
  std::array<GLfloat, 2> texCoord;
};

// What glDraw.cpp draws: triangles in clip coordinates, each vertex with its colour (0 to 1)
// and texture coordinates. glRaster.cpp makes nothing but quads, each as two triangles (a, b, c)
// and (a, c, d) of its corners a, b, c, d: either a rectangle of whole pixels, all of which are
// drawn, or, where the GPU's fragment shader can test coverage exactly (draw::coversExactly), a
// primitive's bounding quad, of whose pixels the shader keeps exactly llvmpipe's.
//
// The test the shader makes at a pixel (i, j) of the box, i to the right from its left column,
// j down from its top row: the pixel is in the box, and for each of the four edges
// (a, b, high, low), high * CoverageBase + low + a * i + b * j > 0. Every number is a whole
// number, and glRaster.cpp hands over only primitives whose every sum and product in the test
// stays below 2^24, which a 32-bit float holds exactly; it draws the others as rectangles.
struct DrawVertex {
  std::array<GLfloat, 4> position;
  std::array<GLfloat, 4> colour;
  std::array<GLfloat, 2> texCoord;
  // The box: its left column, its top row counted up from the framebuffer's bottom row, its
  // width and its height, in pixels.
  std::array<GLfloat, 4> box;
  std::array<std::array<GLfloat, 4>, 4> edges;
};
// The base the shader splits an edge's numbers in, into a high and a low part.
constexpr GLfloat CoverageBase = 1024.0f;
// An edge every pixel is inside.
constexpr std::array<GLfloat, 4> OpenEdge = {0, 0, 0, 1};

// What GL keeps of a texture's sampling that WebGL 1 does not: the size of its level 0, the
// last level a mipmapped texture goes to (GL_TEXTURE_MAX_LEVEL) and the bias of its level of
// detail (GL_TEXTURE_LOD_BIAS); and whether its min filter takes mipmaps.
struct Sampling {
  GLsizei width = 0, height = 0;
  GLint maxLevel = 1000;
  GLfloat lodBias = 0.0f;
  bool mipmapped = false;
};
// gl.cpp: what a texture's sampling is, as GL was told; a texture never set up has GL's defaults.
const Sampling& sampling(GLuint texture);

// glPrimitives.cpp: batches of primitives. Between begin and end the state and the matrices
// stay as they were at begin. A batch ended waits, and the next one that draws alike (the same
// blending, texture and viewport, whatever its matrices, colours or line width) joins it, so
// that a frame's glBegin and glEnd pairs go to WebGL in a few draws; whatever reads or changes
// what the waiting batch draws into or with flushes it first (gl.cpp: glClear, glReadPixels, a
// texture bound, changed, copied into or deleted, a capability WebGL keeps itself, and glFlush
// and glFinish, which the page calls as a frame ends).
namespace primitives {
// Starts a batch drawn with `state` (which it keeps a reference to) through `modelviewProjection`.
void begin(const Attributes& state, const Matrix& modelviewProjection);
// Adds what glBegin's `mode` makes of the vertices, in the order GL draws it.
void add(GLenum mode, const std::vector<Input>& vertices);
// Ends the batch: it waits, with a copy of the state it is drawn with.
void end();
// Draws what waits.
void flush();
}  // namespace primitives

// glRaster.cpp: llvmpipe's line from a to b, `width` whole pixels wide, as rectangles of whole
// pixels appended to `out`.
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

// glDraw.cpp: the WebGL side, the module's only door to WebGL. Each call first makes sure the
// current context has our program and our state (a context made anew is given it all again).
namespace draw {
// The framebuffer's size: the current WebGL context's drawing buffer.
bool framebufferSize(int* width, int* height);
// Whether the fragment shader tests coverage exactly: only where the GPU's fragment shaders have
// 32-bit floats (highp). Without, every primitive is drawn as rectangles of whole pixels.
bool coversExactly();
// Draws triangles, textured or not as the state says.
void triangles(const std::vector<DrawVertex>& vertices, const Attributes& state);
// Hands the state WebGL keeps itself (blending, depth, viewport, clear colour, the texture
// bound) to the current context.
void applyState(const Attributes& state);
// The calls WebGL has as GL has them, for what the state here does not shadow.
void clear(GLbitfield mask);
void setEnabled(GLenum cap, bool on);
void deleteTextures(GLsizei count, const GLuint* textures);
// For the texture bound: a parameter WebGL 1 has, and a level's picture.
void texParameteri(GLenum name, GLint value);
void texImage2D(GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLenum format,
                GLenum type, const void* pixels);
// The framebuffer's pixels copied into a level of the texture bound, as RGB.
void copyTexImage2D(GLint level, GLint x, GLint y, GLsizei width, GLsizei height);
void getFloatv(GLenum name, GLfloat* values);
void getIntegerv(GLenum name, GLint* values);
void pixelStorei(GLenum name, GLint value);
void readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                void* pixels);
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
