#pragma once
// The engine's own engine API object: created empty by the kernel, filled when the first game is
// created and then published in VLMX::__pVLMXEAPIMI for native code linked into the program.

#include "EngineCore/Vlmx/AIEngineAPI.h"

namespace Corvane { namespace EngineCore {

class AINativeAPI : public VLMX::AIEngineAPI
{
public:
    static constexpr uint32_t kNoSlot = 0xFFFFFFFF;

    // The receiver: a known identifier's slot takes the function (a later one replaces it)
    void                RegisterCallback    ( uint32_t iIdentifier, VLMX::NativeCallback pFunction ) override;

    // The slot of an identifier, kNoSlot when the identifier is unknown (exact search of a sorted table)
    static uint32_t     GetSlotOfIdentifier ( uint32_t iIdentifier );
};

}} // namespace Corvane::EngineCore
