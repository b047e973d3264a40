#pragma once
// One process-wide counter of creations. Objects and resources take the next value when they are
// built; orders that would otherwise follow addresses follow these serials, so that runs repeat.

#include <cstdint>

namespace Corvane { namespace EngineCore {

class CreationSerial
{
public:
    static uint64_t Next        ( );                                // 1, 2, 3 ... never 0; any thread
};

}} // namespace Corvane::EngineCore
