#include "math/Float3.h"

#include <cmath>

int Float3::normalize() {
  float squared = x * x + y * y + z * z;
  float length = std::sqrt(squared);
  if (length == 0.0f) return -1;  // exact compare: only a true zero vector has no direction
  float inverse = 1.0f / length;
  x *= inverse;
  y *= inverse;
  z *= inverse;
  return 0;
}
