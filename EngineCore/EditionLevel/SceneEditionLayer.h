#pragma once
// One editing layer of the scene edition manager (SceneEditionManager::Layer): a name, a colour,
// flags (bit 0 hidden, bit 1 frozen) and the IDs of its objects, resolved through the manager's
// scene so that no pointer outlives its object.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Relocatable.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

struct SceneEditionLayer
{
    static constexpr uint32_t kHidden   = 0x1;
    static constexpr uint32_t kFrozen   = 0x2;

    String                  sName;
    GFXColor                oColor;
    uint32_t                iFlags      = 0;
    Array<uint32_t, 0>      aObjectIDs;

                SceneEditionLayer   ( )                             { oColor.SetR8G8B8A8(0); }
                SceneEditionLayer   ( const SceneEditionLayer &o )  { *this = o; }
    SceneEditionLayer &operator=    ( const SceneEditionLayer &o ); // name, colour and flags, then the IDs appended
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::SceneEditionLayer);
