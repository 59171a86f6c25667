// The engine's two fixed cameras, placements handed to GL, face drawing and the math
// helpers. A placement (M12f) is a position followed by a column-major 3 x 3 rotation.
#include <cmath>

#include "engine/core/engine.h"
#include "engine/gl.h"
#include "engine/qe.h"

namespace {

// Depth the flat cameras keep around z = 0, for drawings of some depth of their own (wire
// spheres, say) as much as for flat ones.
constexpr double FlatCameraDepth = 100.0;

void loadFlatCamera(double right, double bottom) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, right, bottom, 0.0, -FlatCameraDepth, FlatCameraDepth);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Drawing order decides what covers what in the flat views.
  glDisable(GL_DEPTH_TEST);
}

void normalise(double v[3]) {
  double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length == 0.0) return;
  for (int i = 0; i < 3; ++i) v[i] /= length;
}

void cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

int qefnSysCamBitmap() {
  loadFlatCamera(engine::logicalWidth(), engine::logicalHeight());
  return 0;
}

int qefnSysCam2D() {
  loadFlatCamera(1.0, 1.0);
  return 0;
}

int qeCamLookAtM12f(float* out, const float* eye, const float* target, const float* up) {
  if (!out || !eye || !target || !up) return -1;
  double forward[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
  double upward[3] = {up[0], up[1], up[2]};
  normalise(forward);
  double side[3];
  cross(forward, upward, side);
  normalise(side);
  double trueUp[3];
  cross(side, forward, trueUp);
  // The rows of the view rotation are side, up and backward; the position moves the eye
  // to the origin.
  const double* rows[3] = {side, trueUp, forward};
  for (int row = 0; row < 3; ++row) {
    double sign = row == 2 ? -1.0 : 1.0;
    double dot = 0.0;
    for (int column = 0; column < 3; ++column) {
      out[3 + row + 3 * column] = static_cast<float>(sign * rows[row][column]);
      dot += sign * rows[row][column] * eye[column];
    }
    out[row] = static_cast<float>(-dot);
  }
  return 0;
}

int qeGLM12f(const float* m12) {
  if (!m12) return -1;
  const float* r = m12 + 3;
  const GLfloat matrix[16] = {r[0], r[1], r[2], 0.0f, r[3],   r[4],   r[5],   0.0f,
                              r[6], r[7], r[8], 0.0f, m12[0], m12[1], m12[2], 1.0f};
  glMultMatrixf(matrix);
  return 0;
}

int qeDrawFaces(const float* vertices, const int* faces, int faceCount) {
  if (!vertices || !faces || faceCount < 0) return -1;
  const int* face = faces;
  for (int i = 0; i < faceCount; ++i) {
    int corners = *face++;
    glBegin(GL_POLYGON);
    for (int c = 0; c < corners; ++c) glVertex3fv(vertices + 3 * face[c]);
    glEnd();
    face += corners > 0 ? corners : 0;
  }
  return 0;
}

float MathTanf(float angle) { return std::tan(angle); }
float MathATan2f(float y, float x) { return std::atan2(y, x); }
