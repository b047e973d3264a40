#pragma once
// The heads-up display of one user: its components, actions and timers, laid out in the user's
// viewport. Made by the user. Holds its components, their drawing order and offscreen outputs;
// actions, templates and input come with the rest of the HUD.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/RefCounter.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXViewport.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GamePlayer;
class HUDAction;
class GFXFont;
class HUDElement;
class HUDOutput;

class HUDTree : public RefCounter
{
public:
    enum CursorShape : uint8_t
    {
        kCursorShapeDefault = 0, kCursorShapeNone = 1, kCursorShapeHandPointing = 2,
        kCursorShapeCross = 5, kCursorShapeWaiting = 6, kCursorShapeIBeam = 7,
    };

                HUDTree         ( )                                 { }
    void        Release         ( ) override;                       // destroyed when the last one goes

    // Owner
    GamePlayer *GetPlayer       ( ) const                           { return pPlayer; }
    void        SetPlayer       ( GamePlayer *p )                   { pPlayer = p; }

    // Frame
    void        SetViewport     ( const GFXViewport *p );           // null: the whole target
    const GFXViewport &GetViewport( ) const                         { return oViewport; }
    bool        UpdateFromInput ( bool bNoFocus );                  // true: nothing takes the input focus
    bool        RunOneFrame     ( float fElapsed );
    void        Reset           ( );                                // destroys the content

    // Queries of the host and the client
    bool        IsCursorInside  ( ) const                           { return false; }
    bool        IsCursorVisible ( ) const                           { return false; }
    uint8_t     GetCursorShape  ( ) const                           { return kCursorShapeDefault; }
    bool        IsVirtualKeyboardNeeded( ) const                    { return false; }
    HUDElement *GetFocusedElement( ) const                          { return pFocusedElement; }
    bool        SetFocusedElement( HUDElement *p );                 // false: hidden, inactive or not focusable
    void        ClearFocus      ( )                                 { pFocusedElement = nullptr; }
    HUDAction  *GetActionFromTag( const String &sTag ) const;       // null when no action has the tag
    bool        CallAction      ( HUDAction *pAction );             // with the arguments pushed on it

    // Components
    HUDElement *CreateElement   ( uint8_t iType, const char *pTag ); // null on failure or a tag in use
    void        DestroyElement  ( HUDElement *p );                  // nothing for a component of another tree
    uint32_t    GetElementCount ( ) const                           { return aElements.GetCount(); }
    HUDElement *GetElementAt    ( uint32_t i ) const                { return aElements[i]; }
    HUDElement *GetElement      ( const char *pTag ) const;
    uint32_t    GetTopLevelElementCount( ) const                    { return aTopLevel.GetCount(); }
    HUDElement *GetTopLevelElementAt( uint32_t i ) const            { return aTopLevel[i]; }

    // Drawing settings
    void        SetDefaultFont  ( GFXFont *p );                     // counted
    GFXFont    *GetDefaultFont  ( ) const                           { return pDefaultFont; }
    void        SetDefaultTextShadowColor( GFXColor c )             { oDefaultTextShadowColor = c; }
    GFXColor    GetDefaultTextShadowColor( ) const                  { return oDefaultTextShadowColor; }
    float       GetAnimTime     ( ) const                           { return fAnimTime; }

    // Offscreen outputs: top-level components drawn into a render map of the pack
    bool        SetElementOffscreenOutput( HUDElement *p, const String &sOutput );  // empty name: back to the screen
    HUDOutput  *CreateOffscreenOutput( const String &sName );       // null when the render map cannot be had
    void        DestroyOffscreenOutput( const String &sName );
    void        DestroyOffscreenOutputAt( uint32_t i );
    void        DestroyAllOffscreenOutputs( )                       { while (aOutputs.GetCount()) DestroyOffscreenOutputAt(0); }
    uint32_t    GetOffscreenOutputCount( ) const                    { return aOutputs.GetCount(); }
    HUDOutput  *GetOffscreenOutputAt( uint32_t i ) const            { return aOutputs[i]; }
    HUDOutput  *GetOffscreenOutput( const String &sName ) const;

protected:
    friend class Memory;
    friend class HUDElement;

               ~HUDTree         ( ) override                        { Reset(); }
                HUDTree         ( const HUDTree & )                 = delete;
    HUDTree    &operator=       ( const HUDTree & )                 = delete;

private:
    void        AddTopLevel     ( HUDElement *p )                   { aTopLevel.AddIfNotPresent(p); }
    void        RemoveTopLevel  ( HUDElement *p )                   { uint32_t i; if (aTopLevel.Search(p, i)) aTopLevel.RemoveAt(i); }

    GamePlayer *pPlayer         = nullptr;                          // not counted
    Array<HUDElement *, kMemHUD> aElements;                         // owned, creation order
    Array<String, kMemHUD> aElementTags;                            // parallel to aElements; empty: untagged
    Array<HUDElement *, kMemHUD> aTopLevel;                         // drawing order
    Array<HUDOutput *, kMemHUD> aOutputs;                           // owned
    Array<String, kMemHUD> aOutputNames;                            // parallel to aOutputs
    GFXFont    *pDefaultFont    = nullptr;                          // counted
    GFXColor    oDefaultTextShadowColor = ShadowColor();
    float       fAnimTime       = 0.0f;
    static GFXColor ShadowColor ( )                                 { GFXColor c; c.SetR8G8B8A8(0); return c; }
    GFXViewport oViewport       = GFXViewport(0.0f, 0.0f, 1.0f, 1.0f);
    HUDElement *pFocusedElement = nullptr;                          // not counted
};

}} // namespace Corvane::EngineCore
