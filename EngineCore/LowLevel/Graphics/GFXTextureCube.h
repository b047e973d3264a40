#pragma once
// Cube texture resource. Its file holds the resource header alone and no cube image is ever made:
// the type exists so that packs that name it load. Main thread only.

#include "EngineCore/LowLevel/Core/Resource.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXTextureCube : public Resource
{
public:
    static constexpr uint8_t kFileVersion = 1;

    enum Usage : uint32_t { kUsageStatic = 0 };                                 // no value is acted on

    // Lifetime
    static bool         Create                      ( GFXTextureCube **ppOut ); // false, logged, when out of memory
    void                Release                     ( ) override;

    // Resource operations
    bool                SearchReferencedResources   ( Type, Array<ResourceRef, 0> &, bool, bool ) const override { return false; }
    bool                Load                        ( ) override;               // header only
    bool                Reload                      ( ) override                { return Load(); }
    bool                Save                        ( ) override;               // header only

    bool                CreateNormalizationCubemap  ( uint16_t iSize, Usage eUsage ); // false: nothing is made

protected:
                        GFXTextureCube              ( );
                       ~GFXTextureCube              ( ) override                { }
    friend class Memory;
};

}} // namespace Corvane::EngineCore
