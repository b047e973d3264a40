#pragma once
// Draws a scene, frame after frame, through the graphics device, with its HUD, shadow and occlusion
// managers. The passes join as the device back-ends and the scene content are built: until then a
// draw records its scene and sends nothing to the device.

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXDevice;
class GFXTexture;
class MOVMovie;
class RendererHUDManager;
class RendererOcclusionManager;
class RendererShadowManager;
class Scene;

class Renderer
{
public:
    explicit    Renderer        ( GFXDevice *pDevice );             // the kernel's device, not owned
               ~Renderer        ( );
                Renderer        ( const Renderer & )                = delete;
    Renderer   &operator=       ( const Renderer & )                = delete;

    // Frame draws
    bool        Draw            ( Scene *pScene, bool bClear );     // scene may be null
    bool        DrawStereo      ( Scene *pScene, float fSeparation, float fConvergence, uint8_t iStereoMode, bool bClear );
    bool        DrawOverlayMovie( MOVMovie *pMovie );
    bool        DrawOverlayMovieTexture( GFXTexture *pTexture );

    // Parts
    GFXDevice  *GetDevice       ( ) const                           { return pDevice; }
    Scene      *GetScene        ( ) const                           { return pScene; }
    RendererHUDManager *GetHUDManager( ) const                      { return pHUDManager; }
    RendererShadowManager *GetShadowManager( ) const                { return pShadowManager; }
    RendererOcclusionManager *GetOcclusionManager( ) const          { return pOcclusionManager; }

    // Settings, kept until the passes that use them draw
    void        SetUseSoftParticles( bool b )                       { bUseSoftParticles = b; }
    bool        GetUseSoftParticles( ) const                        { return bUseSoftParticles; }
    void        SetUseBatching  ( bool b )                          { bUseBatching = b; }
    bool        GetUseBatching  ( ) const                           { return bUseBatching; }
    void        SetUseLowResolutionParticles( bool b )              { bUseLowResolutionParticles = b; }
    bool        GetUseLowResolutionParticles( ) const               { return bUseLowResolutionParticles; }

private:
    GFXDevice  *pDevice         = nullptr;
    Scene      *pScene          = nullptr;                          // of the last draw
    RendererShadowManager *pShadowManager = nullptr;                // owned
    RendererHUDManager *pHUDManager = nullptr;                      // owned
    RendererOcclusionManager *pOcclusionManager = nullptr;          // owned
    uint32_t    iStereoMode     = 0;                                // set while a stereo draw runs
    bool        bUseSoftParticles = false;
    bool        bUseBatching    = false;
    bool        bUseLowResolutionParticles = false;
};

}} // namespace Corvane::EngineCore
