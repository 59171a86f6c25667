// Rocks and shots are white wire spheres, drawn again one period away where they overlap a
// seam they wrap across.
#pragma once

#include "objects/GameObject.h"

void drawWireSphereWithGhosts(const GameObject& object, int slices, int stacks);
