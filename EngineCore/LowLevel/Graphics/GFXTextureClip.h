#pragma once
// Texture clip resource: a flip-book of textures played over a loop time. Materials and the device
// ask it for the frame to show at an animation time. Main thread only.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Resource.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXTexture;

class GFXTextureClip : public Resource
{
public:
    static constexpr uint8_t kFileVersion = 2;

    // Lifetime
    static bool         Create                      ( GFXTextureClip **ppOut ); // false, logged, when out of memory
    void                Release                     ( ) override;

    // Resource operations
    bool                SearchReferencedResources   ( Type eType, Array<ResourceRef, 0> &aRefs, bool bOnlyModified, bool bUnused ) const override;
    bool                Load                        ( ) override;               // appends to the frames held
    bool                Reload                      ( ) override;               // empties first
    bool                Save                        ( ) override;

    // Frames; each holds one reference
    bool                AddTexture                  ( GFXTexture *p );          // false for null
    bool                AddTexture                  ( GFXTexture *p, uint32_t &iIndex ); // the index is left as it was
    void                RemoveAllTextures           ( );
    void                RemoveTexture               ( GFXTexture *p );          // every occurrence
    void                RemoveTextureAt             ( uint32_t i );             // i below the count
    uint32_t            GetTextureCount             ( ) const                   { return aTextures.GetCount(); }
    GFXTexture         *GetTextureAt                ( uint32_t i ) const        { return aTextures[i]; }
    GFXTexture         *GetTextureAtTime            ( float fTime ) const;      // null without frames

    // Loop
    void                SetLoopTime                 ( float f )                 { fLoopTime = f; }
    float               GetLoopTime                 ( ) const                   { return fLoopTime; }

protected:
                        GFXTextureClip              ( );
                       ~GFXTextureClip              ( ) override;
    friend class Memory;

    Array<GFXTexture *, 0> aTextures;                                           // frames in playing order, never null
    float               fLoopTime                   = 1.0f;                     // seconds of one whole cycle
};

}} // namespace Corvane::EngineCore
