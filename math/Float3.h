// A point or direction in playfield units: three 32-bit floats, handed to the engine as a
// pointer to the first.
#pragma once

struct Float3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  Float3() = default;
  Float3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  Float3 operator+(const Float3& b) const { return {x + b.x, y + b.y, z + b.z}; }
  Float3 operator-(const Float3& b) const { return {x - b.x, y - b.y, z - b.z}; }
  Float3 operator*(float s) const { return {x * s, y * s, z * s}; }
  void operator+=(const Float3& b) {
    x += b.x;
    y += b.y;
    z += b.z;
  }
  void operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
  }

  float lengthSquared() const { return (x * x + y * y) + z * z; }
  // Scales to unit length. A zero vector is left alone and gives -1.
  int normalize();

  float* data() { return &x; }
  const float* data() const { return &x; }
};

static_assert(sizeof(Float3) == 3 * sizeof(float), "the engine reads Float3 as three floats");
