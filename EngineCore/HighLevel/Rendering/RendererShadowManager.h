#pragma once
// Dynamic shadows of a camera pass. The settings are stored as requested; the method selection at
// draw time, which turns them into the settings in use, joins with the shadow passes.

#include "EngineCore/HighLevel/Rendering/RenderInfo.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowSource.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Clipper.h"
#include "EngineCore/LowLevel/Core/Frustum.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXTexture;
class Object;
class Renderer;

class RendererShadowManager
{
public:
    void        SetRenderer     ( Renderer *p )                     { pRenderer = p; }
    Renderer   *GetRenderer     ( ) const                           { return pRenderer; }

    // Settings
    void        Enable                      ( bool b )              { bEnabled = b; }
    bool        IsEnabled                   ( ) const               { return bEnabled; }
    void        EnableSoftShadows           ( bool b )              { bSoftShadowsRequested = b; }
    void        EnableFixedResolution       ( bool b )              { bFixedResolution = b; }
    bool        IsFixedResolutionEnabled    ( ) const               { return bFixedResolution; }
    void        SetShadowMapSize            ( uint16_t i );         // at least 128; at most 1024 on Direct3D 9
    void        SetShadowCascadeCount       ( uint16_t i );         // 1 to 4 (OpenGL), else 1 to 2
    void        SetShadowPCFSampleCount     ( uint16_t i );         // 0, 4 or 8
    void        SetShadowDepthBias          ( float f )             { fDepthBias = f; }
    float       GetShadowDepthBias          ( ) const               { return fDepthBias; }
    void        SetShadowScreenSpaceBlurPassCount( uint8_t i )      { iBlurPassesRequested = i < 8 ? i : 8; }
    void        SetShadowScreenSpaceBlurBufferDownScaleU( uint8_t i ) { iBlurDownscaleURequested = i < 3 ? i : 3; }
    void        SetShadowScreenSpaceBlurBufferDownScaleV( uint8_t i ) { iBlurDownscaleVRequested = i < 3 ? i : 3; }

    void        EnableNormalAttenuation     ( bool b )              { bNormalAttenuation = b; }
    bool        IsNormalAttenuationEnabled  ( ) const               { return bNormalAttenuation; }
    void        SetClipScreenSize           ( float f )             { fClipScreenSize = f; }
    void        SetClipDistance             ( float f )             { fClipDistance = f; }
    void        SetFadeDistance             ( float f )             { fFadeDistance = f; }
    float       GetClipScreenSize           ( ) const               { return fClipScreenSize; }
    float       GetClipDistance             ( ) const               { return fClipDistance; }
    float       GetFadeDistance             ( ) const               { return fFadeDistance; }

    // Frame steps of a camera pass; the casters, receivers and shadow draws join with the shadow passes
    void        Reset                       ( )                     { aCasters.RemoveAll(false); aReceivers.RemoveAll(false); aLights.RemoveAll(false); }
    void        AddShadowCaster             ( Object *p )           { aCasters.Add(p); }
    void        AddShadowReceiver           ( Object *p )           { aReceivers.Add(p); }
    void        AddShadowLight              ( Object *p )           { aLights.Add(p); }
    const Array<Object *, 0> &GetShadowCasters  ( ) const           { return aCasters; }
    const Array<Object *, 0> &GetShadowReceivers( ) const           { return aReceivers; }
    const Array<Object *, 0> &GetShadowLights   ( ) const           { return aLights; }
    bool        Draw                        ( Object * )            { return true; }

    // Requested values, as stored
    bool        IsSoftShadowsRequested      ( ) const               { return bSoftShadowsRequested; }
    uint16_t    GetRequestedShadowMapSize   ( ) const               { return iMapSizeRequested; }
    uint8_t     GetRequestedCascadeCount    ( ) const               { return iCascadesRequested; }
    uint8_t     GetRequestedPCFSampleCount  ( ) const               { return iPCFSamplesRequested; }
    uint8_t     GetRequestedBlurPassCount   ( ) const               { return iBlurPassesRequested; }
    uint8_t     GetRequestedBlurDownScaleU  ( ) const               { return iBlurDownscaleURequested; }
    uint8_t     GetRequestedBlurDownScaleV  ( ) const               { return iBlurDownscaleVRequested; }

private:
    Renderer   *pRenderer               = nullptr;
    Array<Object *, 0> aCasters;                                    // of the current full camera pass
    Array<Object *, 0> aReceivers;
    Array<Object *, 0> aLights;
    float       fDepthBias              = 0.0f;
    float       fClipScreenSize         = 0.0f;
    float       fClipDistance           = 0.0f;
    float       fFadeDistance           = 0.0f;
    bool        bNormalAttenuation      = false;
    bool        bEnabled                = true;
    bool        bSoftShadowsRequested   = true;
    bool        bFixedResolution        = false;
    uint8_t     iCascadesRequested      = 3;
    uint8_t     iPCFSamplesRequested    = 4;
    uint8_t     iBlurPassesRequested    = 1;
    uint8_t     iBlurDownscaleURequested = 1;
    uint8_t     iBlurDownscaleVRequested = 1;
    uint16_t    iMapSizeRequested       = 512;

    // Shadow sources and light matrices ----------------------------------------------------------
public:
    typedef RendererShadowSource ShadowSource;

private:
    friend struct RendererShadowManagerTestAccess;                  // tests only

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
    GFXTexture *apShadowDepthMaps[4]    = { };                      // of the shadow buffers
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
    struct CasterSortKey                                            // a caster with its sort keys read once
    {
        uint64_t    iMeshSerial;
        uint64_t    iObjectSerial;
        Object     *pObject;
        bool        bOccluder;
    };
    Array<CasterSortKey, 0> aCasterKeys;                            // work list of the caster sort
};

}} // namespace Corvane::EngineCore
