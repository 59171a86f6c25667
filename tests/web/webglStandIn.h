// What tests/web/webglStandIn.cpp tells its programs besides WebGL's calls: how much the module
// handed WebGL to draw.
#pragma once

#include <cstddef>

namespace webglStandIn {

struct Drawn {
  size_t draws = 0;     // calls drawing triangles
  size_t vertices = 0;  // their vertices
};

// What the module has drawn since the window was made.
Drawn drawn();

}  // namespace webglStandIn
