#pragma once
// Dynamic shadows of a camera pass. The settings are stored as requested; the method selection at
// draw time, which turns them into the settings in use, joins with the shadow passes.

#include "EngineCore/LowLevel/Core/Array.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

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
};

}} // namespace Corvane::EngineCore
