// The WebGL side of the browser's fixed-function GL, the only file of it that calls WebGL: one
// shader program that draws the rectangles glRaster.cpp makes with a colour, or a texture
// modulated by that colour or in its place; the state WebGL keeps itself, handed over only when
// it changes; and the calls WebGL has as GL has them. A context made anew (the page's canvas
// lost and restored, say) is given the program and the whole state again.
#include <GL/gl.h>
#include <emscripten/html5.h>
#include <webgl/webgl1.h>

#include <cstddef>
#include <string>

#include "engine/platform/web/gl/glState.h"

namespace engine::web::gl {
namespace {

constexpr char VertexShader[] = R"(
attribute vec4 position;
attribute vec4 colour;
attribute vec2 texCoord;
varying vec4 vColour;
varying vec2 vTexCoord;
void main() {
  gl_Position = position;
  vColour = colour;
  vTexCoord = texCoord;
}
)";

// textureMode: 0 untextured, 1 GL_MODULATE, 2 GL_REPLACE.
constexpr char FragmentShader[] = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D picture;
uniform int textureMode;
varying vec4 vColour;
varying vec2 vTexCoord;
void main() {
  if (textureMode == 0) {
    gl_FragColor = vColour;
  } else {
    vec4 texel = texture2D(picture, vTexCoord);
    // Rounded to the framebuffer's 8 bits before blending, as llvmpipe blends 8-bit colours.
    gl_FragColor = floor((textureMode == 1 ? vColour * texel : texel) * 255.0 + 0.5) / 255.0;
  }
}
)";

enum Attribute : GLuint { Position = 0, Colour = 1, TexCoord = 2 };

// What the current context has been given.
struct Context {
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = 0;
  GLuint program = 0;
  GLuint buffer = 0;
  GLint textureModeLocation = -1;
  GLint textureMode = -1;
  bool applied = false;  // whether `state` below is what the context has
  Attributes state;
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

void build() {
  const GLuint program = emscripten_glCreateProgram();
  emscripten_glAttachShader(program, compile(GL_VERTEX_SHADER, VertexShader));
  emscripten_glAttachShader(program, compile(GL_FRAGMENT_SHADER, FragmentShader));
  emscripten_glBindAttribLocation(program, Position, "position");
  emscripten_glBindAttribLocation(program, Colour, "colour");
  emscripten_glBindAttribLocation(program, TexCoord, "texCoord");
  emscripten_glLinkProgram(program);
  GLint linked = 0;
  emscripten_glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) logOnce("gl: the shader program did not link");
  emscripten_glUseProgram(program);
  emscripten_glUniform1i(emscripten_glGetUniformLocation(program, "picture"), 0);
  context.program = program;
  context.textureModeLocation = emscripten_glGetUniformLocation(program, "textureMode");

  emscripten_glGenBuffers(1, &context.buffer);
  emscripten_glBindBuffer(GL_ARRAY_BUFFER, context.buffer);
  constexpr auto Stride = static_cast<GLsizei>(sizeof(DrawVertex));
  const auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
  emscripten_glVertexAttribPointer(Position, 4, GL_FLOAT, GL_FALSE, Stride,
                                   at(offsetof(DrawVertex, position)));
  emscripten_glVertexAttribPointer(Colour, 4, GL_FLOAT, GL_FALSE, Stride,
                                   at(offsetof(DrawVertex, colour)));
  emscripten_glVertexAttribPointer(TexCoord, 2, GL_FLOAT, GL_FALSE, Stride,
                                   at(offsetof(DrawVertex, texCoord)));
  for (GLuint a : {Position, Colour, TexCoord}) emscripten_glEnableVertexAttribArray(a);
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
  emscripten_glUseProgram(context.program);
  if (mode != context.textureMode) {
    emscripten_glUniform1i(context.textureModeLocation, mode);
    context.textureMode = mode;
  }
  emscripten_glBindBuffer(GL_ARRAY_BUFFER, context.buffer);
  emscripten_glBufferData(GL_ARRAY_BUFFER,
                          static_cast<GLsizeiptr>(vertices.size() * sizeof(DrawVertex)),
                          vertices.data(), GL_STREAM_DRAW);
  emscripten_glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
}

void clear(GLbitfield mask) { emscripten_glClear(mask); }
void setEnabled(GLenum cap, bool on) { enable(cap, on); }
void deleteTextures(GLsizei count, const GLuint* textures) {
  emscripten_glDeleteTextures(count, textures);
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
