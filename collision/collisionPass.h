// Once per frame in play: every pair of live objects is tested once, newest first, and both
// objects of a pair that touched react. Only rock-and-shot and ship-and-rock pairs can touch;
// the objects decide what a touch does.
#pragma once

#include "math/Float3.h"

class GameObject;

constexpr float CollisionHalfPeriodX = 395.0f;  // half the playfield's width
constexpr float CollisionHalfPeriodY = 265.0f;  // half its height
// How many rocks, and how many ships and shots, the pass sorts into its groups; a list with
// more of either is walked pair by pair instead, slower but with the same pairs in the same
// order.
constexpr int CollisionGroupCapacity = 2048;

// Tests the pairs of the current state's list. Objects killed during the pass are tested no
// further; objects registered during it wait for the next frame. Always 0.
int collisionPass();
// Tests one pair and, on a hit, calls both collide operations (lower type id first).
// Returns whether they collided; false for a null object.
bool collidePair(GameObject* a, GameObject* b);
// Can objects of these two type ids, in either order, touch at all?
bool kindsCanTouch(int typeIdA, int typeIdB);
// Do the boxes swept by a and b this frame overlap in x and y, with offset (may be null)
// added to b's? Touching boxes overlap.
bool sweptBoxesOverlap(const GameObject* a, const GameObject* b, const Float3* offset);
