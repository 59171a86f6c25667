// The GL calls the game and the engine make (engine/glCalls.h), for the browser: the entry
// points and the state of fixed-function GL 1.x (the capabilities, the matrix stacks, the
// attribute stack, the queries). These are the real GL names, defined here in C++, so they take
// the place of emscripten's own; the calls WebGL has as they are (glGenTextures, ...) stay
// emscripten's, and what is shadowed here still behaves for them. A texture's parameters and
// pictures pass through here, for what WebGL 1 lacks of mipmaps (glState.h).
//
// Between glBegin and glEnd the vertices are only kept; glEnd hands them to glPrimitives.cpp,
// which draws them. Nothing here talks to WebGL but through glDraw.cpp.
#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/platform.h"
#include "engine/platform/web/gl/glState.h"

namespace engine::web::gl {
namespace {

constexpr size_t MaxMatrixDepth = 32;  // Mesa's, for each stack
constexpr size_t MaxAttribDepth = 16;

Attributes state;
bool viewportSet = false;  // GL's first viewport is the first context's size
std::vector<Matrix> modelview{Identity};
std::vector<Matrix> projection{Identity};
std::vector<Matrix> textureMatrix{Identity};  // kept, though nothing draws with it
struct Saved {
  GLbitfield mask;
  Attributes attributes;
};
std::vector<Saved> attribStack;

// The primitive being built between glBegin and glEnd, and the sphere's lines.
bool building = false;
GLenum buildingMode = GL_POINTS;
std::vector<Input> inputs;

// The textures' sampling, by name, for the textures GL has been told more of than its defaults.
std::unordered_map<GLuint, Sampling> samplings;

// The levels after `level` down to 1x1, each texel the average of the four of the level before
// it (of one or two at a side of one texel), as WebGL 1 samples a mipmapped texture only with
// them all. RGBA bytes, rows top first.
void completeChain(GLint level, GLsizei width, GLsizei height, const GLubyte* pixels) {
  auto wide = static_cast<size_t>(width), high = static_cast<size_t>(height);
  std::vector<GLubyte> above(pixels, pixels + wide * high * 4);
  while (wide > 1 || high > 1) {
    const size_t w = std::max<size_t>(wide / 2, 1), h = std::max<size_t>(high / 2, 1);
    std::vector<GLubyte> next(w * h * 4);
    for (size_t y = 0; y < h; ++y) {
      for (size_t x = 0; x < w; ++x) {
        for (size_t c = 0; c < 4; ++c) {
          unsigned sum = 0, count = 0;
          for (size_t j = 2 * y; j < std::min(2 * y + 2, high); ++j) {
            for (size_t i = 2 * x; i < std::min(2 * x + 2, wide); ++i) {
              sum += above[(j * wide + i) * 4 + c];
              ++count;
            }
          }
          next[(y * w + x) * 4 + c] = static_cast<GLubyte>((sum + count / 2) / count);
        }
      }
    }
    draw::texImage2D(++level, GL_RGBA, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_RGBA,
                     GL_UNSIGNED_BYTE, next.data());
    above = std::move(next);
    wide = w;
    high = h;
  }
}

std::vector<Matrix>& currentStack() {
  switch (state.matrixMode) {
    case GL_PROJECTION:
      return projection;
    case GL_TEXTURE:
      return textureMatrix;
    default:
      return modelview;
  }
}
Matrix& top() { return currentStack().back(); }
void multiplyTop(const Matrix& m) { top() = multiply(top(), m); }
Matrix modelviewProjection() { return multiply(projection.back(), modelview.back()); }

bool* capability(GLenum cap) {
  if (cap >= GL_LIGHT0 && cap < GL_LIGHT0 + MaxLights) return &state.light[cap - GL_LIGHT0];
  switch (cap) {
    case GL_BLEND:
      return &state.blend;
    case GL_DITHER:
      return &state.dither;
    case GL_CULL_FACE:
      return &state.cullFace;
    case GL_DEPTH_TEST:
      return &state.depthTest;
    case GL_TEXTURE_2D:
      return &state.texture2D;
    case GL_LIGHTING:
      return &state.lighting;
    case GL_SCISSOR_TEST:
      return &state.scissorTest;
    default:
      return nullptr;
  }
}

void setCapability(GLenum cap, bool on) {
  if (bool* flag = capability(cap)) {
    *flag = on;
    draw::applyState(state);
  } else {
    primitives::flush();
    draw::setEnabled(cap, on);
  }
}

// What glPopAttrib puts back: each group the mask names, and a capability with its own group
// or with GL_ENABLE_BIT.
void restore(GLbitfield mask, const Attributes& saved) {
  Attributes& s = state;
  const auto has = [mask](GLbitfield group) { return (mask & group) != 0; };
  const bool enables = has(GL_ENABLE_BIT);
  if (has(GL_CURRENT_BIT)) {
    s.colour = saved.colour;
    s.texCoord = saved.texCoord;
  }
  if (enables || has(GL_COLOR_BUFFER_BIT)) {
    s.blend = saved.blend;
    s.dither = saved.dither;
  }
  if (enables || has(GL_POLYGON_BIT)) s.cullFace = saved.cullFace;
  if (enables || has(GL_DEPTH_BUFFER_BIT)) s.depthTest = saved.depthTest;
  if (enables || has(GL_TEXTURE_BIT)) s.texture2D = saved.texture2D;
  if (enables || has(GL_SCISSOR_BIT)) s.scissorTest = saved.scissorTest;
  if (enables || has(GL_LIGHTING_BIT)) {
    s.lighting = saved.lighting;
    s.light = saved.light;
  }
  if (has(GL_POLYGON_BIT)) {
    s.cullFaceMode = saved.cullFaceMode;
    s.polygonModeFront = saved.polygonModeFront;
    s.polygonModeBack = saved.polygonModeBack;
  }
  if (has(GL_LINE_BIT)) s.lineWidth = saved.lineWidth;
  if (has(GL_COLOR_BUFFER_BIT)) {
    s.blendSource = saved.blendSource;
    s.blendDestination = saved.blendDestination;
    s.clearColour = saved.clearColour;
  }
  if (has(GL_DEPTH_BUFFER_BIT)) s.depthFunc = saved.depthFunc;
  if (has(GL_VIEWPORT_BIT)) s.viewport = saved.viewport;
  if (has(GL_TRANSFORM_BIT)) s.matrixMode = saved.matrixMode;
  if (has(GL_TEXTURE_BIT)) {
    s.texture2DBinding = saved.texture2DBinding;
    s.textureEnvMode = saved.textureEnvMode;
  }
  if (has(GL_LIGHTING_BIT)) s.lightPosition = saved.lightPosition;
  if (has(GL_PIXEL_MODE_BIT)) s.readBuffer = saved.readBuffer;
}

void copyMatrix(const Matrix& m, GLfloat* out) { std::memcpy(out, m.data(), sizeof(Matrix)); }

}  // namespace

Matrix multiply(const Matrix& a, const Matrix& b) {
  // Mesa's matmul4: row by row of a, each sum from the left.
  Matrix p;
  for (size_t i = 0; i < 4; ++i) {
    const GLfloat ai0 = a[i], ai1 = a[4 + i], ai2 = a[8 + i], ai3 = a[12 + i];
    for (size_t j = 0; j < 4; ++j) {
      p[4 * j + i] = ai0 * b[4 * j] + ai1 * b[4 * j + 1] + ai2 * b[4 * j + 2] + ai3 * b[4 * j + 3];
    }
  }
  return p;
}

void adoptContext() {
  if (!viewportSet) draw::getIntegerv(GL_VIEWPORT, state.viewport.data());
}

const Sampling& sampling(GLuint texture) {
  static const Sampling Defaults;
  const auto found = samplings.find(texture);
  return found == samplings.end() ? Defaults : found->second;
}

void logOnce(const char* message) {
  static std::unordered_set<std::string> logged;
  if (logged.insert(message).second) engine::platform::writeLog(message);
}

void beginLines() { primitives::begin(state, modelviewProjection()); }

void addLines(const GLfloat* points, const GLushort* indices, int count, bool loop) {
  inputs.clear();
  for (int i = 0; i < count; ++i) {
    const GLfloat* p = points + 3 * indices[i];
    inputs.push_back({p[0], p[1], p[2], state.colour, state.texCoord});
  }
  primitives::add(loop ? GL_LINE_LOOP : GL_LINE_STRIP, inputs);
}

void endLines() { primitives::end(); }

}  // namespace engine::web::gl

using namespace engine::web::gl;

extern "C" {

void glBegin(GLenum mode) {
  building = true;
  buildingMode = mode;
  inputs.clear();
}

void glEnd() {
  if (!building) return;
  building = false;
  primitives::begin(state, modelviewProjection());
  primitives::add(buildingMode, inputs);
  primitives::end();
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
  if (building) inputs.push_back({x, y, z, state.colour, state.texCoord});
}
void glVertex2f(GLfloat x, GLfloat y) { glVertex3f(x, y, 0.0f); }
void glVertex3fv(const GLfloat* v) { glVertex3f(v[0], v[1], v[2]); }

void glTexCoord2f(GLfloat s, GLfloat t) { state.texCoord = {s, t}; }
void glColor4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a) { state.colour = {r, g, b, a}; }
void glColor3ub(GLubyte r, GLubyte g, GLubyte b) { glColor4ub(r, g, b, 255); }

void glClear(GLbitfield mask) {
  primitives::flush();
  draw::applyState(state);
  draw::clear(mask);
}

void glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
  state.clearColour = {std::clamp(r, 0.0f, 1.0f), std::clamp(g, 0.0f, 1.0f),
                       std::clamp(b, 0.0f, 1.0f), std::clamp(a, 0.0f, 1.0f)};
  draw::applyState(state);
}

void glEnable(GLenum cap) { setCapability(cap, true); }
void glDisable(GLenum cap) { setCapability(cap, false); }

void glCullFace(GLenum mode) {
  if (mode == GL_FRONT || mode == GL_BACK || mode == GL_FRONT_AND_BACK) state.cullFaceMode = mode;
}

void glPolygonMode(GLenum face, GLenum mode) {
  if (mode != GL_POINT && mode != GL_LINE && mode != GL_FILL) return;
  if (face == GL_FRONT || face == GL_FRONT_AND_BACK) state.polygonModeFront = mode;
  if (face == GL_BACK || face == GL_FRONT_AND_BACK) state.polygonModeBack = mode;
}

void glDepthFunc(GLenum func) {
  state.depthFunc = func;
  draw::applyState(state);
}

void glBlendFunc(GLenum source, GLenum destination) {
  state.blendSource = source;
  state.blendDestination = destination;
  draw::applyState(state);
}

void glLineWidth(GLfloat width) {
  if (width > 0) state.lineWidth = width;
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
  if (width < 0 || height < 0) return;
  state.viewport = {x, y, width, height};
  viewportSet = true;
  draw::applyState(state);
}

void glPushAttrib(GLbitfield mask) {
  if (attribStack.size() >= MaxAttribDepth) {
    logOnce("gl: glPushAttrib past the stack's depth; nothing saved");
    return;
  }
  attribStack.push_back({mask, state});
}

void glPopAttrib() {
  if (attribStack.empty()) return;
  const Saved saved = attribStack.back();
  attribStack.pop_back();
  restore(saved.mask, saved.attributes);
  draw::applyState(state);
}

void glMatrixMode(GLenum mode) {
  if (mode == GL_MODELVIEW || mode == GL_PROJECTION || mode == GL_TEXTURE) state.matrixMode = mode;
}

void glLoadIdentity() { top() = Identity; }

void glPushMatrix() {
  auto& stack = currentStack();
  if (stack.size() < MaxMatrixDepth) stack.push_back(stack.back());
}

void glPopMatrix() {
  auto& stack = currentStack();
  if (stack.size() > 1) stack.pop_back();
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
  Matrix& m = top();
  for (size_t i = 0; i < 4; ++i) m[12 + i] = m[i] * x + m[4 + i] * y + m[8 + i] * z + m[12 + i];
}

void glMultMatrixf(const GLfloat* m) {
  Matrix b;
  std::memcpy(b.data(), m, sizeof b);
  multiplyTop(b);
}

void glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top_, GLdouble near_,
             GLdouble far_) {
  // As Mesa does: in floats, from the arguments made floats first.
  const auto l = static_cast<GLfloat>(left), r = static_cast<GLfloat>(right);
  const auto b = static_cast<GLfloat>(bottom), t = static_cast<GLfloat>(top_);
  const auto n = static_cast<GLfloat>(near_), f = static_cast<GLfloat>(far_);
  if (l == r || b == t || n == f) return;
  Matrix m = Identity;
  m[0] = 2.0f / (r - l);
  m[12] = -(r + l) / (r - l);
  m[5] = 2.0f / (t - b);
  m[13] = -(t + b) / (t - b);
  m[10] = -2.0f / (f - n);
  m[14] = -(f + n) / (f - n);
  multiplyTop(m);
}

void glFrustum(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top_, GLdouble near_,
               GLdouble far_) {
  const auto l = static_cast<GLfloat>(left), r = static_cast<GLfloat>(right);
  const auto b = static_cast<GLfloat>(bottom), t = static_cast<GLfloat>(top_);
  const auto n = static_cast<GLfloat>(near_), f = static_cast<GLfloat>(far_);
  if (n <= 0 || f <= 0 || l == r || b == t || n == f) return;
  Matrix m = {};
  m[0] = (2.0f * n) / (r - l);
  m[5] = (2.0f * n) / (t - b);
  m[8] = (r + l) / (r - l);
  m[9] = (t + b) / (t - b);
  m[10] = -(f + n) / (f - n);
  m[11] = -1.0f;
  m[14] = -(2.0f * f * n) / (f - n);
  multiplyTop(m);
}

void glLightfv(GLenum light, GLenum name, const GLfloat* values) {
  if (light < GL_LIGHT0 || light >= GL_LIGHT0 + MaxLights || name != GL_POSITION) return;
  // Kept in eye coordinates, as GL does: through the modelview matrix as it is now.
  const Matrix& m = modelview.back();
  auto& p = state.lightPosition[light - GL_LIGHT0];
  for (size_t i = 0; i < 4; ++i) {
    p[i] = m[i] * values[0] + m[4 + i] * values[1] + m[8 + i] * values[2] + m[12 + i] * values[3];
  }
}

void glTexEnvi(GLenum target, GLenum name, GLint value) {
  if (target != GL_TEXTURE_ENV || name != GL_TEXTURE_ENV_MODE) return;
  const auto mode = static_cast<GLenum>(value);
  if (mode != GL_MODULATE && mode != GL_REPLACE) {
    logOnce("gl: only GL_MODULATE and GL_REPLACE textures are drawn in the browser");
    return;
  }
  state.textureEnvMode = mode;
}

void glBindTexture(GLenum target, GLuint texture) {
  if (target != GL_TEXTURE_2D) return;
  // Bound to be changed, perhaps (GL 1 changes only the texture bound): what waits is drawn
  // with the texture as it is.
  if (texture != state.texture2DBinding) primitives::flush();
  state.texture2DBinding = texture;
  draw::applyState(state);
}

void glDeleteTextures(GLsizei count, const GLuint* textures) {
  primitives::flush();
  // A texture deleted while bound leaves the binding at 0, as GL does.
  for (GLsizei i = 0; i < count; ++i) {
    if (textures[i] == state.texture2DBinding) state.texture2DBinding = 0;
    samplings.erase(textures[i]);
  }
  draw::deleteTextures(count, textures);
}

void glTexParameteri(GLenum target, GLenum name, GLint value) {
  if (target != GL_TEXTURE_2D) return;
  primitives::flush();
  Sampling& s = samplings[state.texture2DBinding];
  switch (name) {
    case GL_TEXTURE_MAX_LEVEL:
      s.maxLevel = std::max(value, 0);
      return;
    case GL_TEXTURE_LOD_BIAS:
      s.lodBias = static_cast<GLfloat>(value);
      return;
    case GL_TEXTURE_MIN_FILTER:
      s.mipmapped = value != GL_NEAREST && value != GL_LINEAR;
      break;
    default:
      break;
  }
  draw::texParameteri(name, value);
}

void glTexParameterf(GLenum target, GLenum name, GLfloat value) {
  if (target == GL_TEXTURE_2D && name == GL_TEXTURE_LOD_BIAS) {
    primitives::flush();
    samplings[state.texture2DBinding].lodBias = value;
    return;
  }
  glTexParameteri(target, name, static_cast<GLint>(value));
}

// The last level a mipmapped texture is given brings the levels below it that WebGL 1 needs,
// once GL_TEXTURE_MAX_LEVEL has said which is the last.
void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                  GLint border, GLenum format, GLenum type, const void* pixels) {
  if (target != GL_TEXTURE_2D || border != 0) return;
  primitives::flush();
  Sampling& s = samplings[state.texture2DBinding];
  if (level == 0) {
    s.width = width;
    s.height = height;
  }
  draw::texImage2D(level, internalFormat, width, height, format, type, pixels);
  if (level == s.maxLevel && format == GL_RGBA && type == GL_UNSIGNED_BYTE && pixels != nullptr) {
    completeChain(level, width, height, static_cast<const GLubyte*>(pixels));
  }
}

void glGetFloatv(GLenum name, GLfloat* values) {
  switch (name) {
    case GL_MODELVIEW_MATRIX:
      return copyMatrix(modelview.back(), values);
    case GL_PROJECTION_MATRIX:
      return copyMatrix(projection.back(), values);
    case GL_TEXTURE_MATRIX:
      return copyMatrix(textureMatrix.back(), values);
    case GL_ALIASED_LINE_WIDTH_RANGE:
    case GL_LINE_WIDTH_RANGE:
      values[0] = 1.0f;
      values[1] = MaxLineWidth;
      return;
    case GL_LINE_WIDTH:
      values[0] = state.lineWidth;
      return;
    case GL_CURRENT_COLOR:
      for (size_t i = 0; i < 4; ++i) values[i] = static_cast<GLfloat>(state.colour[i]) / 255.0f;
      return;
    case GL_CURRENT_TEXTURE_COORDS:
      values[0] = state.texCoord[0];
      values[1] = state.texCoord[1];
      values[2] = 0.0f;
      values[3] = 1.0f;
      return;
    case GL_COLOR_CLEAR_VALUE:
      std::copy(state.clearColour.begin(), state.clearColour.end(), values);
      return;
    default:
      draw::getFloatv(name, values);
  }
}

void glGetIntegerv(GLenum name, GLint* values) {
  const auto one = [values](auto value) { values[0] = static_cast<GLint>(value); };
  switch (name) {
    case GL_TEXTURE_BINDING_2D:
      return one(state.texture2DBinding);
    case GL_VIEWPORT:
      // Before anything else has reached the context, the first one takes its viewport from it.
      draw::applyState(state);
      std::copy(state.viewport.begin(), state.viewport.end(), values);
      return;
    case GL_MATRIX_MODE:
      return one(state.matrixMode);
    case GL_MODELVIEW_STACK_DEPTH:
      return one(modelview.size());
    case GL_PROJECTION_STACK_DEPTH:
      return one(projection.size());
    case GL_MAX_MODELVIEW_STACK_DEPTH:
    case GL_MAX_PROJECTION_STACK_DEPTH:
      return one(MaxMatrixDepth);
    case GL_ATTRIB_STACK_DEPTH:
      return one(attribStack.size());
    case GL_MAX_ATTRIB_STACK_DEPTH:
      return one(MaxAttribDepth);
    case GL_CULL_FACE_MODE:
      return one(state.cullFaceMode);
    case GL_POLYGON_MODE:
      values[0] = static_cast<GLint>(state.polygonModeFront);
      values[1] = static_cast<GLint>(state.polygonModeBack);
      return;
    case GL_BLEND_SRC:
      return one(state.blendSource);
    case GL_BLEND_DST:
      return one(state.blendDestination);
    case GL_DEPTH_FUNC:
      return one(state.depthFunc);
    case GL_READ_BUFFER:
      return one(state.readBuffer);
    default:
      draw::getIntegerv(name, values);
  }
}

// WebGL 1 has one colour buffer to read, the one being drawn; the shared screenshot code names
// the back buffer, which is that one.
void glReadBuffer(GLenum mode) {
  if (mode == GL_BACK || mode == GL_FRONT) state.readBuffer = mode;
}

// WebGL 1 reads pixels as RGBA bytes only; RGB, which the screenshots read, is made from them,
// rows packed as GL_PACK_ALIGNMENT says.
void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                  void* pixels) {
  primitives::flush();
  if (format != GL_RGB || type != GL_UNSIGNED_BYTE || width <= 0 || height <= 0) {
    draw::readPixels(x, y, width, height, format, type, pixels);
    return;
  }
  GLint alignment = 4;
  draw::getIntegerv(GL_PACK_ALIGNMENT, &alignment);
  const auto w = static_cast<size_t>(width);
  const auto h = static_cast<size_t>(height);
  const auto a = static_cast<size_t>(std::max(alignment, 1));
  std::vector<GLubyte> rgba(w * h * 4);
  draw::pixelStorei(GL_PACK_ALIGNMENT, 4);
  draw::readPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  draw::pixelStorei(GL_PACK_ALIGNMENT, alignment);
  const size_t stride = (w * 3 + a - 1) / a * a;
  auto* out = static_cast<GLubyte*>(pixels);
  for (size_t row = 0; row < h; ++row) {
    for (size_t i = 0; i < w; ++i) {
      std::memcpy(out + row * stride + 3 * i, rgba.data() + (row * w + i) * 4, 3);
    }
  }
}

// The picture as drawn so far, with what waits, copied into the texture bound (as RGB: the
// window has no alpha).
void glCopyTexImage2D(GLenum target, GLint level, GLenum, GLint x, GLint y, GLsizei width,
                      GLsizei height, GLint border) {
  if (target != GL_TEXTURE_2D || border != 0) return;
  primitives::flush();
  draw::copyTexImage2D(level, x, y, width, height);
}

// What waits is drawn. The page calls it as a frame ends, before the browser shows the canvas.
void glFlush() { primitives::flush(); }
void glFinish() { primitives::flush(); }

}  // extern "C"
