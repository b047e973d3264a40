#pragma once
// Draws the heads-up display of a frame: queued debug texts and HUD trees over the scene, and the
// trees' offscreen outputs into their render maps before it. Holds one reference on every queued
// font and tree until the queues are emptied.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Relocatable.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Timer.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Core/Vector4.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXDevice;
class GFXFont;
class GFXTexture;
class HUDElement;
class HUDTree;
class Renderer;

// One queued text (RendererHUDManager::DrawTextQuery)
struct RendererHUDTextQuery
{
    GFXFont    *pFont           = nullptr;                          // counted, may be null
    String      sText;
    Vector2     vMin, vMax;
    uint8_t     iAlignment      = 0;
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::RendererHUDTextQuery);

namespace Corvane { namespace EngineCore {

class RendererHUDManager
{
public:
    using DrawTextQuery = RendererHUDTextQuery;

                RendererHUDManager  ( )                             { oBlinkTimer.Reset(); }
               ~RendererHUDManager  ( )                             { Reset(); }
                RendererHUDManager  ( const RendererHUDManager & )  = delete;
    RendererHUDManager &operator=   ( const RendererHUDManager & )  = delete;

    void        SetRenderer     ( Renderer *p )                     { pRenderer = p; }
    Renderer   *GetRenderer     ( ) const                           { return pRenderer; }

    // Queues of the coming draw
    void        DrawTextA       ( const Vector2 &vMin, const Vector2 &vMax, const char *pText, GFXFont *pFont, uint8_t iAlignment );
    void        DrawTree        ( HUDTree *pTree );                 // queued once, with one reference
    uint32_t    GetQueuedTreeCount( ) const                         { return aTrees.GetCount(); }
    uint32_t    GetQueuedTextCount( ) const                         { return aTexts.GetCount(); }
    void        EmptyQueries    ( );
    void        Reset           ( )                                 { EmptyQueries(); }

    // Frame steps
    bool        IsEntireScreenCovered( ) const;
    bool        DrawOffscreenOutputs( );
    bool        Draw            ( bool bRelease );

    // One component and its children, in the parent's frame (origin, half extents)
    void        DrawTreeElement ( HUDElement *p, const Vector2 &vOrigin, const Vector2 &vScale, float fOpacity,
                                  const Vector4 *pClip, float fLeft, float fRight, float fTop, float fBottom );

    float       GetAspect       ( ) const                           { return fAspect; }
    float       GetAspectInv    ( ) const                           { return fAspectInv; }
    float       GetTextScale    ( ) const                           { return fTextScale; }
    void        SetTextScale    ( float f )                         { fTextScale = f; }
    const Vector2 &GetShadowOffset( ) const                         { return vShadowOffset; }
    Timer      &GetBlinkTimer   ( )                                 { return oBlinkTimer; }

private:
    struct Frame;                                                   // one component's computed rectangle and colours

    GFXDevice  *Device          ( ) const;
    void        DrawTreeOffscreenOutputs( HUDTree *pTree );
    void        DrawShape       ( const HUDElement *p, const Vector2 &vMin, const Vector2 &vMax, bool bFilled, uint32_t iColor,
                                  const GFXTexture *pTexture, const float *pFractions, const Vector2 &vUVOffset, const Vector2 &vUVScale,
                                  uint8_t iWrapU, uint8_t iWrapV, uint8_t iFilter );
    void        DrawText        ( const HUDElement *p, const Frame &f, const Vector2 &vMin, const Vector2 &vMax, const char *pText,
                                  uint16_t iRangeMin, uint16_t iRangeMax, bool bCursor, uint16_t iCursor, uint32_t iCursorColor,
                                  uint16_t iSelStart, uint16_t iSelEnd );
    void        DrawContent     ( HUDElement *p, const Frame &f );
    void        DrawList        ( HUDElement *p, const Frame &f );

    Renderer   *pRenderer       = nullptr;
    Array<DrawTextQuery, 0> aTexts;
    Array<HUDTree *, 0> aTrees;                                     // counted
    float       fAspect         = 1.0f;
    float       fAspectInv      = 1.0f;
    float       fTextScale      = 1.0f;
    Timer       oBlinkTimer;
    Vector2     vShadowOffset   = Vector2(0.0f, 0.0f);
    Array<char, 0> aSecureText;                                     // asterisks of a secure edit; storage kept
};

}} // namespace Corvane::EngineCore
