#include "objects/WireSphere.h"

#include "engine/gl.h"

void drawWireSphereWithGhosts(const GameObject& object, int slices, int stacks) {
  GhostOffsets ghost = object.ghostOffsets();
  double radius = object.radius;
  glPushMatrix();
  qeGLM12f(object.transform.data());
  glColor3ub(255, 255, 255);
  glutWireSphere(radius, slices, stacks);
  // The shifts come after the transform, along the object's own axes; rocks and shots never
  // turn, so those are the playfield's axes.
  if (ghost.dx != 0.0f) {
    glTranslatef(ghost.dx, 0.0f, 0.0f);
    glutWireSphere(radius, slices, stacks);
    glTranslatef(-ghost.dx, 0.0f, 0.0f);
  }
  if (ghost.dy != 0.0f) {
    glTranslatef(0.0f, ghost.dy, 0.0f);
    glutWireSphere(radius, slices, stacks);
    glTranslatef(0.0f, -ghost.dy, 0.0f);
  }
  if (ghost.dx != 0.0f && ghost.dy != 0.0f) {
    glTranslatef(ghost.dx, ghost.dy, 0.0f);
    glutWireSphere(radius, slices, stacks);
  }
  glPopMatrix();
}
