// Counts calls of the global operator new in this executable, so a benchmark can show how
// many heap allocations a frame makes besides the game's own (qe::operator new goes to
// malloc directly and is counted by the engine's memory accounting).
#pragma once

namespace bench {

long heapAllocations();

}  // namespace bench
