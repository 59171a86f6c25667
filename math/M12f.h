// A placement: position, then rotation; twelve floats the engine reads through one pointer.
#pragma once

#include "math/Float3.h"
#include "math/Mat33.h"

struct M12f {
  Float3 position;
  Mat33 rotation;

  void setIdentity() {
    position = Float3();
    rotation = Mat33();
  }

  float* data() { return position.data(); }
  const float* data() const { return position.data(); }
};

static_assert(sizeof(M12f) == 12 * sizeof(float), "the engine reads M12f as twelve floats");
