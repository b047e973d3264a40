#pragma once
// Whole-screen fade and screen mask of the renderer. It only stores state, for a host program to set;
// the renderer's frame draw applies it: a blend fade is laid over the finished frame, any other fade
// mode suppresses the frame, and a mask draws black bands.

#include "EngineCore/LowLevel/Graphics/GFXColor.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXTexture;
class Object;
class Renderer;
class Scene;

class RendererEffectManager
{
public:
    enum FadeMode : uint32_t
    {
        kFadeModeNone   = 0,
        kFadeModeBlend  = 1,                                        // any other value: the frame is not drawn
    };
    enum MaskMode : uint32_t
    {
        kMaskModeNone       = 0,
        kMaskModeHorizontal = 1,                                    // bands at the top and bottom
        kMaskModeVertical   = 2,                                    // bands at the left and right
    };

    // Setters store their value unchecked; a change shows from the next frame draw
    void        SetRenderer     ( Renderer *p )                     { pRenderer = p; }
    bool        SetFadeMode     ( FadeMode e )                      { eFadeMode = e; return true; }
    bool        SetFadeFactor   ( float f )                         { fFadeFactor = f; return true; }
    bool        SetFadeColor    ( GFXColor c )                      { oFadeColor = c; return true; }
    bool        SetMaskMode     ( MaskMode e )                      { eMaskMode = e; return true; }
    bool        SetFadeTexture  ( GFXTexture * )                    { return true; }    // accepted, unused
    bool        SetFadeCamera   ( Object * )                        { return true; }    // accepted, unused
    bool        SetFadeScene    ( Scene * )                         { return true; }    // accepted, unused
    bool        SetMaskFactor   ( float )                           { return true; }    // accepted, unused

    Renderer   *GetRenderer     ( ) const                           { return pRenderer; }
    FadeMode    GetFadeMode     ( ) const                           { return eFadeMode; }
    float       GetFadeFactor   ( ) const                           { return fFadeFactor; }
    GFXColor    GetFadeColor    ( ) const                           { return oFadeColor; }
    MaskMode    GetMaskMode     ( ) const                           { return eMaskMode; }

private:
    Renderer   *pRenderer       = nullptr;
    FadeMode    eFadeMode       = kFadeModeNone;
    MaskMode    eMaskMode       = kMaskModeNone;
    GFXColor    oFadeColor;                                         // 0
    float       fFadeFactor     = 0.0f;                             // zero, so a blend fade set without a factor is defined
};

}} // namespace Corvane::EngineCore
