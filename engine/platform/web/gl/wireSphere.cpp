// freeglut's wire sphere for the browser, line for line the one the desktop's freeglut (3.4)
// draws: the same points, computed with the same roundings, in the same order (a strip down
// each slice from the top pole to the bottom, then a loop round each stack), so that the
// picture is the same.
#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "engine/platform/web/gl/glState.h"

namespace {

// sin and cos of n steps round a circle (half of one when `half`), and the first again at the
// end; n's sign says which way round. freeglut's fghCircleTable.
void circleTable(std::vector<GLfloat>& sines, std::vector<GLfloat>& cosines, int n, bool half) {
  const int size = std::abs(n);
  const GLfloat angle =
      static_cast<GLfloat>(half ? 1 : 2) * static_cast<GLfloat>(M_PI) / static_cast<GLfloat>(n);
  sines.assign(static_cast<size_t>(size) + 1, 0.0f);
  cosines.assign(static_cast<size_t>(size) + 1, 0.0f);
  sines[0] = 0.0f;
  cosines[0] = 1.0f;
  for (int i = 1; i < size; ++i) {
    sines[static_cast<size_t>(i)] = static_cast<GLfloat>(std::sin(angle * static_cast<GLfloat>(i)));
    cosines[static_cast<size_t>(i)] =
        static_cast<GLfloat>(std::cos(angle * static_cast<GLfloat>(i)));
  }
  const auto last = static_cast<size_t>(size);
  sines[last] = half ? 0.0f : sines[0];
  cosines[last] = half ? -1.0f : cosines[0];
}

}  // namespace

extern "C" void glutWireSphere(GLdouble radius, GLint slices, GLint stacks) {
  if (slices <= 0 || stacks < 2) return;
  const auto r = static_cast<GLfloat>(radius);
  std::vector<GLfloat> sin1, cos1, sin2, cos2;
  circleTable(sin1, cos1, -slices, false);
  circleTable(sin2, cos2, stacks, true);

  // The points: the top pole, each stack's ring from the top down, the bottom pole.
  const int count = slices * (stacks - 1) + 2;
  std::vector<GLfloat> points;
  points.reserve(static_cast<size_t>(count) * 3);
  points.insert(points.end(), {0.0f, 0.0f, r});
  for (int i = 1; i < stacks; ++i) {
    for (int j = 0; j < slices; ++j) {
      const auto si = static_cast<size_t>(i), sj = static_cast<size_t>(j);
      const GLfloat x = cos1[sj] * sin2[si];
      const GLfloat y = sin1[sj] * sin2[si];
      const GLfloat z = cos2[si];
      points.insert(points.end(), {x * r, y * r, z * r});
    }
  }
  points.insert(points.end(), {0.0f, 0.0f, -r});

  engine::web::gl::beginLines();
  std::vector<GLushort> part;
  for (int i = 0; i < slices; ++i) {
    part.assign(1, 0);
    for (int j = 0; j < stacks - 1; ++j) part.push_back(static_cast<GLushort>(1 + i + j * slices));
    part.push_back(static_cast<GLushort>(count - 1));
    engine::web::gl::addLines(points.data(), part.data(), static_cast<int>(part.size()), false);
  }
  for (int i = 0; i < stacks - 1; ++i) {
    part.clear();
    for (int j = 0; j < slices; ++j) part.push_back(static_cast<GLushort>(1 + i * slices + j));
    engine::web::gl::addLines(points.data(), part.data(), static_cast<int>(part.size()), true);
  }
  engine::web::gl::endLines();
}
