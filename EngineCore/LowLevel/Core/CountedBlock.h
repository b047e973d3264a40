#pragma once
// Counted blocks without a header, for libraries that hand the size back when they release a
// block (the physics engine): the counters see every byte, the library sees plain memory.

#include <cstddef>

namespace Corvane { namespace EngineCore {

void   *CountedBlockAlloc   ( size_t n );                   // null for 0 bytes or beyond 32-bit counts
void    CountedBlockFree    ( void *p, size_t n );          // n as given to the allocation; null ignored

}} // namespace Corvane::EngineCore
