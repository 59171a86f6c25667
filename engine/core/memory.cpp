// Storage for the game's objects, states and camera. Allocation never throws: a failure
// (real, or planted with --fail-alloc) returns null so the game can carry on without the
// object. Live allocations are counted for the leak check at exit.
#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/qe.h"

namespace engine::memory {

namespace {
long live = 0;
long made = 0;
long failAt = 0;  // allocation number that fails, 0 for none
}  // namespace

long liveAllocations() { return live; }
long allocationCount() { return made; }
void failAllocation(long n) { failAt = n > 0 ? made + n : 0; }
void reset() {
  live = 0;
  made = 0;
  failAt = 0;
}

}  // namespace engine::memory

void* qe::operator new(std::size_t size) noexcept {
  using namespace engine::memory;
  ++made;
  if (made == failAt) return nullptr;
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p) ++live;
  return p;
}

void qe::operator delete(void* p) noexcept {
  if (!p) return;
  --engine::memory::live;
  std::free(p);
}

int qefnCheckForCleanExit() {
  long live = engine::memory::liveAllocations();
  if (live > 0) {
    qePrintf("qe: %ld allocation%s still live at exit (a leak)", live, live == 1 ? "" : "s");
  }
  return static_cast<int>(live);
}
