#pragma once
// Render map resource: a square texture that the renderer draws into (a camera's view, a
// reflection, a HUD output) and that materials then sample. Its file holds a flags word and the
// wished size; the colour and depth textures and the device's render-to-texture object are made at
// run time, sized against the frame buffer each time a pass binds the map. Main thread only.

#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXHandle.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXTexture;

class GFXRenderMap : public Resource
{
public:
    static constexpr uint8_t kFileVersion = 1;

    // Lifetime
    static bool         Create                      ( GFXRenderMap **ppOut );   // false, logged, when out of memory
    void                Release                     ( ) override;

    // Resource operations
    bool                SearchReferencedResources   ( Type, Array<ResourceRef, 0> &, bool, bool ) const override { return false; }
    bool                Load                        ( ) override;               // flags and wished size; textures untouched
    bool                Reload                      ( ) override                { return Load(); }
    bool                Save                        ( ) override;

    // Queries
    GFXTexture         *GetColorTexture             ( ) const                   { return pColorTexture; }  // may be null
    GFXTexture         *GetDepthTexture             ( ) const                   { return pDepthTexture; }  // may be null
    GFXHandle           GetRenderToTextureObject    ( ) const                   { return iRenderToTextureObject; } // 0: none
    uint32_t            GetFlags                    ( ) const                   { return iFlagsWord; }
    uint16_t            GetDesiredWidth             ( ) const                   { return iDesiredWidth; }
    uint16_t            GetDesiredHeight            ( ) const                   { return iDesiredHeight; }
    void                SetDesiredWidth             ( uint16_t n )              { iDesiredWidth = n; }  // nothing rebuilt
    void                SetDesiredHeight            ( uint16_t n )              { iDesiredHeight = n; }

    // Sizes the square textures for a surface of w x h pixels (nothing rebuilt while the side
    // holds). False when no colour texture could be made; a missing depth texture or
    // render-to-texture object is only warned about (users then draw elsewhere and copy).
    bool                AdjustSizeToFrameBuffer     ( uint16_t iSurfaceWidth, uint16_t iSurfaceHeight );
    bool                AdjustSizeToDesiredSize     ( )                         { return AdjustSizeToFrameBuffer(iDesiredWidth, iDesiredHeight); }

    // Side of the square texture for a surface: the smallest of the wished sizes and the largest
    // powers of two within the surface's sides (0 counting as 1)
    uint16_t            ComputeSide                 ( uint16_t iSurfaceWidth, uint16_t iSurfaceHeight ) const;
    static uint16_t     FloorPowerOfTwo             ( uint16_t n );             // n itself for powers of two, 1 for 0

protected:
                        GFXRenderMap                ( );
                       ~GFXRenderMap                ( ) override;
    friend class Memory;

    uint32_t            iFlagsWord                  = 0;                        // carried by the file only
    uint16_t            iDesiredWidth               = 256;
    uint16_t            iDesiredHeight              = 256;
    GFXTexture         *pColorTexture               = nullptr;                  // counted; empty until first sized
    GFXTexture         *pDepthTexture               = nullptr;                  // counted
    GFXHandle           iRenderToTextureObject      = 0;                        // device handle
};

}} // namespace Corvane::EngineCore
