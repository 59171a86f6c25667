// Everything in the playfield is a GameObject: the common record, registration in the
// current state's list, the motion step with wrap-around and the ghost rule that draws an
// object on both sides of a seam. The kinds add their own drawing and reactions.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/qe.h"
#include "math/Float3.h"
#include "math/M12f.h"

// The playfield: the rectangle inside the HUD's frame, repeating with its width and height.
constexpr float PlayfieldLeft = 5.0f;
constexpr float PlayfieldRight = 795.0f;
constexpr float PlayfieldTop = 65.0f;
constexpr float PlayfieldBottom = 595.0f;
constexpr float PlayfieldWidth = PlayfieldRight - PlayfieldLeft;
constexpr float PlayfieldHeight = PlayfieldBottom - PlayfieldTop;
constexpr float PlayfieldCentreX = (PlayfieldLeft + PlayfieldRight) / 2;
constexpr float PlayfieldCentreY = (PlayfieldTop + PlayfieldBottom) / 2;

enum ObjectType : int {
  ObjectTypeObject = 0,
  ObjectTypeHud = 1,
  ObjectTypeShip = 2,
  ObjectTypeAsteroid = 3,
  ObjectTypeProjectile = 4,
};

struct GhostOffsets {
  float dx = 0.0f;
  float dy = 0.0f;
};

class GameObject : public qe {
 public:
  // Registration in the current state: named, linked at the head, placed at the identity,
  // announced. Returns 0, or -1 when no state is current (nothing registered).
  virtual int spawn();
  // The motion step with wrap-around.
  virtual int update();
  virtual int draw();
  // Marks the object dead and tells the current state. It stays linked until reaped.
  virtual int kill();
  virtual int collide(GameObject* other);
  virtual const char* typeName() const;
  virtual int typeId() const;

  // Frees the object; takes it out of the current state's list first if it is still there.
  void release();
  GhostOffsets ghostOffsets() const;
  // Whether registration went through (a registered object always has a name).
  bool registered() const { return name[0] != '\0'; }

  Float3& position() { return transform.position; }
  const Float3& position() const { return transform.position; }

  char name[16] = {};
  GameObject* next = nullptr;
  bool dead = false;
  bool wrapX = false;
  bool wrapY = false;
  M12f transform;
  Float3 velocity;
  float radius = 0.0f;
  Float3 prevPosition;

 protected:
  GameObject() = default;
  ~GameObject() = default;
};

// Allocates and constructs an object of a kind. Returns null when the allocation fails or
// when there was no state to register in; either way nothing is created.
template <class Kind, class... Args>
Kind* createObject(Args&&... args) {
  static_assert(std::is_trivially_destructible_v<Kind>,
                "release() frees objects without running destructors");
  Kind* object = new Kind(std::forward<Args>(args)...);
  if (object && !object->registered()) {
    object->release();
    return nullptr;
  }
  return object;
}
