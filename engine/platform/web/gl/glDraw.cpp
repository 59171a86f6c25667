// The WebGL side of the browser's fixed-function GL, the only file of it that calls WebGL: the
// shader programs that draw the quads glRaster.cpp makes, with a colour, or a texture modulated
// by that colour or in its place. One keeps of each quad the pixels llvmpipe covers (where the
// GPU's fragment shaders have the 32-bit floats that takes); the other draws rectangles of
// whole pixels, all kept, which is every quad without those floats, and with them the quads
// square to the window, as a test at each pixel would keep them all anyway; the state WebGL keeps
// itself, handed over only when it changes; and the calls WebGL has as GL has them. A context made
// anew (the page's canvas lost and restored, say) is given the program and the whole state again.
#include <GL/gl.h>
#include <emscripten/html5.h>
#include <webgl/webgl1.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/platform/web/gl/glState.h"

namespace engine::web::gl {
namespace {

constexpr char VertexShader[] = R"(
attribute vec4 position;
attribute vec4 colour;
attribute vec2 texCoord;
attribute vec4 box;
attribute vec4 edge0;
attribute vec4 edge1;
attribute vec4 edge2;
attribute vec4 edge3;
varying vec4 vColour;
varying vec2 vTexCoord;
varying vec4 vBox;
varying vec4 vEdge0;
varying vec4 vEdge1;
varying vec4 vEdge2;
varying vec4 vEdge3;
void main() {
  gl_Position = position;
  vColour = colour;
  vTexCoord = texCoord;
  vBox = box;
  vEdge0 = edge0;
  vEdge1 = edge1;
  vEdge2 = edge2;
  vEdge3 = edge3;
}
)";

// TEXTURE_MODE: 0 untextured, 1 GL_MODULATE, 2 GL_REPLACE, one program each, as a GPU emulated
// on the CPU (SwiftShader) may run both sides of a branch, and an untextured line's pixels
// would each pay for a texture's sample. With LEVELS defined (where the GPU has
// OES_standard_derivatives), the texture's level of detail is biased and held to its last level
// as GL_TEXTURE_LOD_BIAS and GL_TEXTURE_MAX_LEVEL say, which WebGL 1 has not. With COVERAGE
// defined (only where
// fragment shaders have 32-bit floats), the pixels kept of a quad are those that pass the test
// glState.h describes over DrawVertex, every number of it a whole number held exactly (the
// varyings, the same at each corner, rounded back to what they were).
constexpr char FragmentShader[] = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D picture;
// The texture's level 0 size in texels, and its bias and last level (glState.h's Sampling).
uniform vec2 levelSize;
uniform vec2 lod;
varying vec4 vColour;
varying vec2 vTexCoord;
#ifdef COVERAGE
varying vec4 vBox;
varying vec4 vEdge0;
varying vec4 vEdge1;
varying vec4 vEdge2;
varying vec4 vEdge3;
const float Base = 1024.0;
bool inside(vec4 edge, float i, float j) {
  vec4 e = floor(edge + 0.5);
  float aHigh = floor(e.x / Base);
  float bHigh = floor(e.y / Base);
  float aLow = e.x - aHigh * Base;
  float bLow = e.y - bHigh * Base;
  float high = aHigh * i + bHigh * j + e.z;
  float low = aLow * i + bLow * j + e.w;
  float carry = floor(low / Base);
  high += carry;
  low -= carry * Base;
  return high > 0.0 || (high == 0.0 && low > 0.0);
}
#endif
void main() {
#ifdef COVERAGE
  vec4 box = floor(vBox + 0.5);
  float i = floor(gl_FragCoord.x) - box.x;
  float j = box.y - floor(gl_FragCoord.y);
  if (i < 0.0 || i >= box.z || j < 0.0 || j >= box.w || !inside(vEdge0, i, j) ||
      !inside(vEdge1, i, j) || !inside(vEdge2, i, j) || !inside(vEdge3, i, j)) {
    discard;
  }
#endif
#if TEXTURE_MODE == 0
  gl_FragColor = vColour;
#else
#ifdef LEVELS
  // GL's level of detail (its rho, the larger of the footprint's two sides in texels of level
  // 0), biased, and held at the last level: WebGL 1 would go on down its chain.
  vec2 texels = vTexCoord * levelSize;
  float rho = max(length(dFdx(texels)), length(dFdy(texels)));
  vec4 texel = texture2D(picture, vTexCoord, min(lod.x, lod.y - log2(rho)));
#else
  vec4 texel = texture2D(picture, vTexCoord);
#endif
  // Rounded to the framebuffer's 8 bits before blending, as llvmpipe blends 8-bit colours.
#if TEXTURE_MODE == 1
  texel *= vColour;
#endif
  gl_FragColor = floor(texel * 255.0 + 0.5) / 255.0;
#endif
}
)";

enum Attribute : GLuint {
  Position = 0,
  Colour = 1,
  TexCoord = 2,
  Box = 3,
  Edge0 = 4,  // to Edge0 + 3
};
constexpr const char* EdgeNames[] = {"edge0", "edge1", "edge2", "edge3"};

// A vertex as the shader takes it without the coverage test: every quad is then a rectangle of
// whole pixels, all of whose pixels are kept, and needs neither box nor edges.
struct RectangleVertex {
  std::array<GLfloat, 4> position;
  std::array<GLfloat, 4> colour;
  std::array<GLfloat, 2> texCoord;
};

// A shader program, where its uniforms are and what they were last given: levelSize and lod.
struct Program {
  GLuint name = 0;
  GLint levelSizeLocation = -1;
  GLint lodLocation = -1;
  std::array<GLfloat, 4> levels = {-1, -1, -1, -1};
};

// The texture modes, each a program of its own: untextured, GL_MODULATE, GL_REPLACE.
constexpr int TextureModes = 3;
using Programs = std::array<Program, TextureModes>;

// What the current context has been given.
struct Context {
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = 0;
  // The programs of each texture mode, made when first drawn with: the coverage test's (where
  // fragment shaders have 32-bit floats) and the whole pixels'.
  Programs covering{};
  Programs rectangles{};
  GLuint current = 0;  // the program in use
  GLuint buffer = 0;
  bool levelsHeld = false;     // whether the shader holds the level of detail (LEVELS)
  bool coversExactly = false;  // whether its fragment shaders have 32-bit floats
  bool applied = false;        // whether `state` below is what the context has
  Attributes state;
  std::vector<RectangleVertex> rectangleVertices;  // uploaded, where there is no coverage test
};
Context context;

GLuint compile(GLenum kind, const char* source) {
  const GLuint shader = emscripten_glCreateShader(kind);
  emscripten_glShaderSource(shader, 1, &source, nullptr);
  emscripten_glCompileShader(shader);
  GLint compiled = 0;
  emscripten_glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (!compiled) {
    char log[512] = "";
    emscripten_glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    logOnce((std::string("gl: a shader did not compile: ") + log).c_str());
  }
  return shader;
}

const void* at(size_t offset) { return reinterpret_cast<const void*>(offset); }

// A vertex's position, colour and texture coordinates in the buffer, as V lays them out.
template <typename V>
void layOut() {
  constexpr auto Stride = static_cast<GLsizei>(sizeof(V));
  emscripten_glVertexAttribPointer(Position, 4, GL_FLOAT, GL_FALSE, Stride,
                                   at(offsetof(V, position)));
  emscripten_glVertexAttribPointer(Colour, 4, GL_FLOAT, GL_FALSE, Stride, at(offsetof(V, colour)));
  emscripten_glVertexAttribPointer(TexCoord, 2, GL_FLOAT, GL_FALSE, Stride,
                                   at(offsetof(V, texCoord)));
  for (GLuint a : {Position, Colour, TexCoord}) emscripten_glEnableVertexAttribArray(a);
}

// Whether the fragment shaders' highp floats are 32-bit ones, holding every whole number below
// 2^24 (a GPU without highp answers a precision of 0).
bool highFloats() {
  GLint range[2] = {0, 0};
  GLint precision = 0;
  emscripten_glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
  return precision >= 23 && range[1] >= 24;
}

Program makeProgram(bool coverage, int textureMode) {
  const std::string fragment =
      std::string(coverage ? "#define COVERAGE\n" : "") +
      (context.levelsHeld ? "#extension GL_OES_standard_derivatives : enable\n#define LEVELS\n"
                          : "") +
      "#define TEXTURE_MODE " + std::to_string(textureMode) + "\n" + FragmentShader;
  const GLuint program = emscripten_glCreateProgram();
  emscripten_glAttachShader(program, compile(GL_VERTEX_SHADER, VertexShader));
  emscripten_glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragment.c_str()));
  emscripten_glBindAttribLocation(program, Position, "position");
  emscripten_glBindAttribLocation(program, Colour, "colour");
  emscripten_glBindAttribLocation(program, TexCoord, "texCoord");
  emscripten_glBindAttribLocation(program, Box, "box");
  for (GLuint k = 0; k < 4; ++k) emscripten_glBindAttribLocation(program, Edge0 + k, EdgeNames[k]);
  emscripten_glLinkProgram(program);
  GLint linked = 0;
  emscripten_glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) logOnce("gl: the shader program did not link");
  emscripten_glUseProgram(program);
  emscripten_glUniform1i(emscripten_glGetUniformLocation(program, "picture"), 0);
  return {program, emscripten_glGetUniformLocation(program, "levelSize"),
          emscripten_glGetUniformLocation(program, "lod")};
}

// The program of the coverage test or of whole pixels for a texture mode, made when first used.
// A textured program is given the bound texture's levels, where the shader holds them.
void use(bool coverage, int textureMode, const Attributes& s) {
  Program& program =
      (coverage ? context.covering : context.rectangles)[static_cast<size_t>(textureMode)];
  if (program.name == 0) {
    program = makeProgram(coverage, textureMode);
    context.current = program.name;
  }
  if (context.current != program.name) {
    emscripten_glUseProgram(program.name);
    context.current = program.name;
  }
  if (textureMode != 0 && context.levelsHeld) {
    const Sampling& t = sampling(s.texture2DBinding);
    // A texture without mipmaps has no levels to hold to, and its filters no use for a bias.
    const std::array<GLfloat, 4> levels = {
        static_cast<GLfloat>(t.width), static_cast<GLfloat>(t.height),
        t.mipmapped ? t.lodBias : 0.0f, t.mipmapped ? static_cast<GLfloat>(t.maxLevel) : 1000.0f};
    if (levels != program.levels) {
      emscripten_glUniform2f(program.levelSizeLocation, levels[0], levels[1]);
      emscripten_glUniform2f(program.lodLocation, levels[2], levels[3]);
      program.levels = levels;
    }
  }
}

void build() {
  context.coversExactly = highFloats();
  if (!context.coversExactly) {
    logOnce("gl: no 32-bit floats in fragment shaders: rasterising on the CPU");
  }
  context.levelsHeld =
      emscripten_webgl_enable_extension(context.handle, "OES_standard_derivatives") == EM_TRUE;
  if (!context.levelsHeld) {
    logOnce("gl: no OES_standard_derivatives: mipmaps go on past their last level");
  }
  // Every program takes the attributes at the same places, so any reads the one buffer.
  emscripten_glGenBuffers(1, &context.buffer);
  emscripten_glBindBuffer(GL_ARRAY_BUFFER, context.buffer);
  if (context.coversExactly) {
    layOut<DrawVertex>();
    constexpr auto Stride = static_cast<GLsizei>(sizeof(DrawVertex));
    emscripten_glVertexAttribPointer(Box, 4, GL_FLOAT, GL_FALSE, Stride,
                                     at(offsetof(DrawVertex, box)));
    for (GLuint k = 0; k < 4; ++k) {
      emscripten_glVertexAttribPointer(
          Edge0 + k, 4, GL_FLOAT, GL_FALSE, Stride,
          at(offsetof(DrawVertex, edges) + k * sizeof(DrawVertex::edges[0])));
      emscripten_glEnableVertexAttribArray(Edge0 + k);
    }
    emscripten_glEnableVertexAttribArray(Box);
  } else {
    layOut<RectangleVertex>();
  }
  // The desktop's Mesa never dithers; some GPUs would.
  emscripten_glDisable(GL_DITHER);
}

// Whether there is a context to draw on, giving it our program and state if it is new to us.
bool ready() {
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = emscripten_webgl_get_current_context();
  if (handle == 0) return false;
  if (handle == context.handle) return true;
  context = Context{};
  context.handle = handle;
  build();
  adoptContext();
  return true;
}

void enable(GLenum cap, bool on) {
  if (on) {
    emscripten_glEnable(cap);
  } else {
    emscripten_glDisable(cap);
  }
}

}  // namespace

namespace draw {

bool framebufferSize(int* width, int* height) {
  *width = *height = 0;
  if (!ready()) return false;
  return emscripten_webgl_get_drawing_buffer_size(context.handle, width, height) ==
         EMSCRIPTEN_RESULT_SUCCESS;
}

bool coversExactly() { return ready() && context.coversExactly; }

void applyState(const Attributes& s) {
  if (!ready()) return;
  Attributes& had = context.state;
  const bool all = !context.applied;
  context.applied = true;
  if (all || had.blend != s.blend) enable(GL_BLEND, s.blend);
  if (all || had.depthTest != s.depthTest) enable(GL_DEPTH_TEST, s.depthTest);
  if (all || had.scissorTest != s.scissorTest) enable(GL_SCISSOR_TEST, s.scissorTest);
  if (all || had.blendSource != s.blendSource || had.blendDestination != s.blendDestination) {
    emscripten_glBlendFunc(s.blendSource, s.blendDestination);
  }
  if (all || had.depthFunc != s.depthFunc) emscripten_glDepthFunc(s.depthFunc);
  if (all || had.viewport != s.viewport) {
    emscripten_glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
  }
  if (all || had.clearColour != s.clearColour) {
    emscripten_glClearColor(s.clearColour[0], s.clearColour[1], s.clearColour[2], s.clearColour[3]);
  }
  if (all || had.texture2DBinding != s.texture2DBinding) {
    emscripten_glBindTexture(GL_TEXTURE_2D, s.texture2DBinding);
  }
  had = s;
}

void triangles(const std::vector<DrawVertex>& vertices, const Attributes& s) {
  if (vertices.empty() || !ready()) return;
  applyState(s);
  // Texture 0 is GL's default texture, which has no image: drawn untextured, as GL does.
  GLint mode = 0;
  if (s.texture2D && s.texture2DBinding != 0) mode = s.textureEnvMode == GL_REPLACE ? 2 : 1;
  emscripten_glBindBuffer(GL_ARRAY_BUFFER, context.buffer);
  if (!context.coversExactly) {
    // A third of the bytes, as the rectangles need no more.
    std::vector<RectangleVertex>& rectangles = context.rectangleVertices;
    rectangles.clear();
    for (const DrawVertex& v : vertices) rectangles.push_back({v.position, v.colour, v.texCoord});
    emscripten_glBufferData(GL_ARRAY_BUFFER,
                            static_cast<GLsizeiptr>(rectangles.size() * sizeof(RectangleVertex)),
                            rectangles.data(), GL_STREAM_DRAW);
    use(false, mode, s);
    emscripten_glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    return;
  }
  emscripten_glBufferData(GL_ARRAY_BUFFER,
                          static_cast<GLsizeiptr>(vertices.size() * sizeof(DrawVertex)),
                          vertices.data(), GL_STREAM_DRAW);
  // Each run of quads drawn by its program, in order: a quad whose edges are all open is a
  // rectangle of whole pixels, which the GPU covers exactly without a test at each pixel.
  constexpr size_t QuadVertices = 6;
  const auto whole = [&](size_t at) {
    return vertices[at].edges[0] == OpenEdge && vertices[at].edges[1] == OpenEdge &&
           vertices[at].edges[2] == OpenEdge && vertices[at].edges[3] == OpenEdge;
  };
  for (size_t first = 0; first < vertices.size();) {
    const bool rectangles = whole(first);
    size_t end = first + QuadVertices;
    while (end < vertices.size() && whole(end) == rectangles) end += QuadVertices;
    end = std::min(end, vertices.size());
    use(!rectangles, mode, s);
    emscripten_glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first),
                            static_cast<GLsizei>(end - first));
    first = end;
  }
}

void clear(GLbitfield mask) { emscripten_glClear(mask); }
void setEnabled(GLenum cap, bool on) { enable(cap, on); }
void deleteTextures(GLsizei count, const GLuint* textures) {
  emscripten_glDeleteTextures(count, textures);
}
void texParameteri(GLenum name, GLint value) {
  if (!ready()) return;
  emscripten_glTexParameteri(GL_TEXTURE_2D, name, value);
}
void texImage2D(GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLenum format,
                GLenum type, const void* pixels) {
  if (!ready()) return;
  emscripten_glTexImage2D(GL_TEXTURE_2D, level, internalFormat, width, height, 0, format, type,
                          pixels);
}
void copyTexImage2D(GLint level, GLint x, GLint y, GLsizei width, GLsizei height) {
  if (!ready()) return;
  emscripten_glCopyTexImage2D(GL_TEXTURE_2D, level, GL_RGB, x, y, width, height, 0);
}
void getFloatv(GLenum name, GLfloat* values) { emscripten_glGetFloatv(name, values); }
void getIntegerv(GLenum name, GLint* values) { emscripten_glGetIntegerv(name, values); }
void pixelStorei(GLenum name, GLint value) { emscripten_glPixelStorei(name, value); }
void readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                void* pixels) {
  emscripten_glReadPixels(x, y, width, height, format, type, pixels);
}

}  // namespace draw
}  // namespace engine::web::gl
