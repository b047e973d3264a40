#pragma once
// A name interned in one Lua state and held there by a registry reference. The AI stack makes one
// for each name it looks up on every call (a model's table, its handlers, its state functions), so
// that a call pushes the name by one registry read instead of hashing the text again. A key is
// valid only for the Lua state whose serial it carries.

#include <cstdint>

namespace Corvane { namespace EngineCore {

struct AILuaKey
{
    int32_t     iReference      = -2;                               // registry reference (no reference: -2)
    uint32_t    iState          = 0;                                // serial of the Lua state; 0: none
};

}} // namespace Corvane::EngineCore
