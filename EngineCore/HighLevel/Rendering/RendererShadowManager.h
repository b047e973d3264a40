#pragma once
// Dynamic shadows of a camera pass. The camera pass hands over the casters, receivers and
// shadow-projecting lights that passed its culling, then calls Draw: one depth map per light view is
// drawn with the casters into offscreen shadow buffers, every receiver is drawn again with a shadow
// program that compares against the maps and, with soft shadows, the result is blurred in screen
// space and applied to the frame.
//
// Every setting exists twice: the value requested by its setter and the value in use, which only the
// method selection at the start of Draw changes (it negotiates the request with the device and logs
// each switch). The getters return the values in use.

#include "EngineCore/HighLevel/Rendering/RenderInfo.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowSource.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Clipper.h"
#include "EngineCore/LowLevel/Core/Frustum.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXHandle.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXDevice;
class GFXMaterial;
class GFXTexture;
class Object;
class Renderer;

class RendererShadowManager
{
public:
                RendererShadowManager   ( );
               ~RendererShadowManager   ( );                        // releases the caster material, buffers and soft textures
    // Not copyable: a copy would share the caster material and the device objects and release them twice.
                RendererShadowManager   ( const RendererShadowManager & ) = delete;
    RendererShadowManager &operator=    ( const RendererShadowManager & ) = delete;

    // Nothing when unchanged; else the caster material, the depth convention and the texture bias
    // matrix follow the renderer's device, and the device's shadow depth bias is copied
    void        SetRenderer     ( Renderer *p );
    Renderer   *GetRenderer     ( ) const                           { return pRenderer; }

    // Settings (requested values; see the class comment)
    void        Enable                      ( bool b );             // false also empties the three lists
    bool        IsEnabled                   ( ) const               { return bEnabled; }
    void        EnableSoftShadows           ( bool b )              { bSoftShadowsRequested = b; }
    bool        IsSoftShadowsEnabled        ( ) const               { return bSoftShadowsInUse; }
    void        EnableFixedResolution       ( bool b )              { bFixedResolution = b; }
    bool        IsFixedResolutionEnabled    ( ) const               { return bFixedResolution; }
    void        SetShadowMapSize            ( uint16_t i );         // at least 128; at most 1024 on Direct3D 9
    uint16_t    GetShadowMapSize            ( ) const               { return iMapSizeInUse; }
    void        SetShadowCascadeCount       ( uint16_t i );         // 1 to 4 (OpenGL and driver 8), else 1 to 2
    uint8_t     GetShadowCascadeCount       ( ) const               { return iCascadesInUse; }
    void        SetShadowPCFSampleCount     ( uint16_t i );         // 0, 4 or 8
    uint8_t     GetShadowPCFSampleCount     ( ) const               { return iPCFSamplesInUse; }
    void        SetShadowDepthBias          ( float f )             { fDepthBias = f; }     // used at once
    float       GetShadowDepthBias          ( ) const               { return fDepthBias; }
    void        SetShadowScreenSpaceBlurPassCount( uint8_t i )      { iBlurPassesRequested = i < 8 ? i : 8; }
    uint8_t     GetShadowScreenSpaceBlurPassCount( ) const          { return iBlurPassesInUse; }
    void        SetShadowScreenSpaceBlurBufferDownScaleU( uint8_t i ) { iBlurDownscaleURequested = i < 3 ? i : 3; }
    void        SetShadowScreenSpaceBlurBufferDownScaleV( uint8_t i ) { iBlurDownscaleVRequested = i < 3 ? i : 3; }
    uint8_t     GetShadowScreenSpaceBlurBufferDownScaleU( ) const   { return iBlurDownscaleUInUse; }
    uint8_t     GetShadowScreenSpaceBlurBufferDownScaleV( ) const   { return iBlurDownscaleVInUse; }
    bool        SupportDepthShadows         ( ) const               { return bDepthShadowsSupported; }  // of the last capability check
    bool        SupportSoftShadows          ( ) const               { return bSoftShadowsSupported; }

    // Used at once; the renderer sets them from the scene before each shadow pass
    void        EnableNormalAttenuation     ( bool b )              { bNormalAttenuation = b; }
    bool        IsNormalAttenuationEnabled  ( ) const               { return bNormalAttenuation; }
    void        SetClipScreenSize           ( float f )             { fClipScreenSize = f; }
    void        SetClipDistance             ( float f )             { fClipDistance = f; }
    void        SetFadeDistance             ( float f )             { fFadeDistance = f; }
    float       GetClipScreenSize           ( ) const               { return fClipScreenSize; }
    float       GetClipDistance             ( ) const               { return fClipDistance; }
    float       GetFadeDistance             ( ) const               { return fFadeDistance; }

    // Requested values, as stored
    bool        IsSoftShadowsRequested      ( ) const               { return bSoftShadowsRequested; }
    uint16_t    GetRequestedShadowMapSize   ( ) const               { return iMapSizeRequested; }
    uint8_t     GetRequestedCascadeCount    ( ) const               { return iCascadesRequested; }
    uint8_t     GetRequestedPCFSampleCount  ( ) const               { return iPCFSamplesRequested; }
    uint8_t     GetRequestedBlurPassCount   ( ) const               { return iBlurPassesRequested; }
    uint8_t     GetRequestedBlurDownScaleU  ( ) const               { return iBlurDownscaleURequested; }
    uint8_t     GetRequestedBlurDownScaleV  ( ) const               { return iBlurDownscaleVRequested; }

    // Per camera pass: the lists fill during display-list set-up (ignored while disabled) and stay
    // until the next Reset or Enable (false)
    void        Reset                       ( );                    // the lists, the receiver draws, no source
    void        AddShadowCaster             ( Object *p )           { if (bEnabled) aCasters.Add(p); }
    void        AddShadowReceiver           ( Object *p )           { if (bEnabled) aReceivers.Add(p); }
    void        AddShadowLight              ( Object *p )           { if (bEnabled) aLights.Add(p); }
    const Array<Object *, 0> &GetShadowCasters  ( ) const           { return aCasters; }
    const Array<Object *, 0> &GetShadowReceivers( ) const           { return aReceivers; }
    const Array<Object *, 0> &GetShadowLights   ( ) const           { return aLights; }
    // The shadow pass of the camera; true when everything drawn succeeded. Nothing is drawn while a
    // shadow buffer in use is missing (after a failed creation, tried again at the next setting change)
    bool        Draw                        ( Object *pCamera );

private:
    friend struct RendererShadowManagerTestAccess;                  // tests only

    GFXDevice  *Device                      ( ) const;              // the renderer's; null without one

    // Method selection and its resources
    bool        CheckCapabilities           ( );
    bool        SetupBestShadowingMethod    ( );
    bool        CreateShadowBuffers         ( );
    void        DestroyShadowBuffers        ( );
    bool        SetupShadowBuffers          ( )                     { DestroyShadowBuffers(); return CreateShadowBuffers(); }
    bool        CreateShadowBuffer          ( uint8_t iSlot );
    void        DestroyShadowBuffer         ( uint8_t iSlot );
    bool        CreateSoftShadowTextures    ( );
    void        DestroySoftShadowTextures   ( );
    bool        AdjustSoftShadowTextureSize ( );
    bool        SetupSoftShadowTextures     ( );
    bool        MakeSoftShadowTextures      ( uint16_t iWidth, uint16_t iHeight );
    bool        CreateShadowCasterMaterial  ( );
    void        DestroyShadowCasterMaterial ( );
    bool        HasShadowBuffersInUse       ( ) const;

    // Shadow pass steps
    void        SetupCamera                 ( Object *pCamera );    // position, direction, frustum and its clipped copy
    bool        PrepareSoftShadows          ( );
    bool        ApplySoftShadows            ( float fCameraNear, float fCameraFar );
    bool        ComputeShadowReceiversBoundingBox( );
    void        DrawOnePixelBorderToSimulateBorderColor( )          { }

    // Caster and receiver passes of one source
    bool        PSM_Draw                    ( uint32_t iSource );
    bool        CSM_Draw                    ( uint32_t iSource );
    bool        DrawShadowCasters           ( uint32_t iSource, uint8_t iMap );    // true when every caster drew
    bool        DrawShadowCaster            ( uint32_t iSource, uint8_t iMap, Object *pCaster );
    bool        DrawShadowReceivers         ( uint32_t iSource );
    bool        DrawShadows                 ( uint32_t iSource )    { return DrawShadowReceivers(iSource); }
    bool        DrawShadowReceiver          ( uint32_t iSource, uint32_t iKey, bool bSoftPass, bool bFlag );  // false for an unknown key

    Renderer   *pRenderer               = nullptr;
    GFXMaterial *pCasterMaterial        = nullptr;                  // temporary resource, owned
    GFXTexture *apShadowColorMaps[4]    = { };                      // per shadow buffer slot, counted
    GFXTexture *apShadowDepthMaps[4]    = { };                      // depth texture or depth render buffer
    GFXHandle   aShadowBufferTargets[4] = { };                      // render-to-texture objects, 0 none
    GFXTexture *pSoftTextureA           = nullptr;                  // screen-space blur textures, counted
    GFXTexture *pSoftTextureB           = nullptr;
    GFXTexture *pSoftDepthBuffer        = nullptr;                  // shared by both soft targets
    GFXHandle   hSoftTargetA            = 0;
    GFXHandle   hSoftTargetB            = 0;
    Array<Object *, 0> aCasters;                                    // of the current full camera pass
    Array<Object *, 0> aReceivers;
    Array<Object *, 0> aLights;
    float       fClipDistance           = 1000.0f;
    float       fFadeDistance           = 700.0f;
    float       fDepthBias              = 0.0f;
    float       fClipScreenSize         = 0.03f;                    // casters not above it cast no shadow
    bool        bEnabled                = true;
    bool        bDepthShadowsSupported  = false;
    bool        bSoftShadowsSupported   = false;
    bool        bSoftShadowsRequested   = true;
    bool        bRenderingToTexture     = false;                    // the current shadow buffer is bound
    bool        bSoftShadowsInUse       = true;
    bool        bFixedResolution        = false;
    bool        bNormalAttenuation      = false;
    uint8_t     iMaxCascades            = 4;
    uint8_t     iMaxPCFSamples          = 8;
    uint8_t     iPCFSamplesInUse        = 0;
    uint8_t     iCascadesRequested      = 3;
    uint8_t     iPCFSamplesRequested    = 4;
    uint16_t    iMapSizeRequested       = 512;
    uint8_t     iBlurDownscaleURequested = 1;
    uint8_t     iBlurDownscaleVRequested = 1;
    uint8_t     iBlurDownscaleUInUse    = 0;
    uint8_t     iBlurDownscaleVInUse    = 0;
    uint8_t     iBlurPassesRequested    = 1;
    uint8_t     iBlurPassesInUse        = 1;

    // Shadow sources and light matrices ----------------------------------------------------------
public:
    typedef RendererShadowSource ShadowSource;

private:
    // Sources of a pass: one per lit point-light face (OpenGL and driver 8 only), one cascaded
    // source per directional light; then the receiver draws. False when no source or no draw.
    bool        PrepareShadowSources            ( );
    bool        BuildShadowLightList            ( ) const           { return !aLights.IsEmpty(); }
    bool        BuildShadowCasterList           ( uint32_t iSource );   // false when the source keeps none
    bool        IsShadowInsideFrustum           ( uint32_t iSource, const Object *pCaster );
    bool        ComputeShadowCastersBoundingBox ( uint32_t iSource );   // into the caster bounds
    bool        CSM_Prepare                     ( uint32_t iSource );
    void        CSM_ComputeViewFrustumNearFar   ( uint32_t iSource );
    void        CSM_ComputeSplitDistances       ( uint32_t iSource );
    void        CSM_ComputeViewFrustum          ( uint32_t iSource, uint8_t iCascade );
    void        CSM_ComputeViewFrustumPoints    ( uint32_t iSource, uint8_t iCascade );
    void        ComputeViewFrustumBoundingBox   ( uint32_t iSource, uint8_t iCascade );
    bool        CSM_ComputeLightMatrices        ( uint32_t iSource, uint8_t iCascade );
    bool        TSM_ComputeLightMatrices        ( uint32_t iSource );
    bool        BuildShadowReceiversRenderInfos ( );                // true when some receiver draw exists
    void        SetupTextureBiasMatrix          ( );                // light clip space to map texture space
    bool        UsesTightShadowBounds           ( ) const;          // the device needs no margin around cascades
    void        AddPointLightSources            ( const Object *pLight );
    void        AddDirectionalLightSource       ( const Object *pLight );

    // State that the frame's draw sets before the sources are made
    Object     *pCamera                 = nullptr;
    Vector3     vCameraPosition         = Vector3(0.0f);
    Vector3     vCameraDirection        = Vector3(0.0f, 0.0f, -1.0f);
    Frustum     oCameraFrustum;                                     // the sixth plane is the near plane
    Frustum     oClippedCameraFrustum;                              // the fifth plane at the shadow clip distance
    Matrix44    mTextureBias            = Matrix44().SetIdentity();
    Box         oReceiverBounds         = Box(Vector3(0.0f), Vector3(0.0f));
    bool        bZeroToOneDepth         = false;
    uint8_t     iCascadesInUse          = 0;
    uint16_t    iMapSizeInUse           = 512;

    // Sources and their work state
    Array<ShadowSource, 0> aSources;                                // records only grow; the first count are in use
    uint32_t    iSourceCount            = 0;
    Box         oCasterBounds           = Box(Vector3(0.0f), Vector3(0.0f));
    IntegerHashTable<RenderInfo, 0> oReceiverDraws;                 // (receiver << 16) | subset
    Clipper     oClipper;
    Clipper::Polygon aQuad;                                         // a box edge swept away from a point light
    Clipper::Polygon aClippedQuad;
};

}} // namespace Corvane::EngineCore
