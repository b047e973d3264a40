#pragma once
// A package's native twin of a script function: the callback and the slot of the engine API object
// it fills (VLMX::AIEngineAPI::kSlot_<package>_<function>).

#include "EngineCore/Vlmx/NativeCallback.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

struct ScriptAPINativeCallback
{
    uint32_t                iSlot;
    VLMX::NativeCallback    pCallback;
};

}} // namespace Corvane::EngineCore
