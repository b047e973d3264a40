#pragma once
// The heads-up display of one user: its components, actions and timers, laid out in the user's
// viewport. Made by the user; the components, actions and drawing come with the HUD itself, so the
// tree answers every query as an empty tree.

#include "EngineCore/LowLevel/Core/RefCounter.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXViewport.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GamePlayer;
class HUDAction;
class HUDElement;
class String;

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
    void        ClearFocus      ( )                                 { pFocusedElement = nullptr; }
    HUDAction  *GetActionFromTag( const String &sTag ) const;       // null when no action has the tag
    bool        CallAction      ( HUDAction *pAction );             // with the arguments pushed on it

protected:
    friend class Memory;

               ~HUDTree         ( ) override                        { Reset(); }
                HUDTree         ( const HUDTree & )                 = delete;
    HUDTree    &operator=       ( const HUDTree & )                 = delete;

private:
    GamePlayer *pPlayer         = nullptr;                          // not counted
    GFXViewport oViewport       = GFXViewport(0.0f, 0.0f, 1.0f, 1.0f);
    HUDElement *pFocusedElement = nullptr;                          // not counted
};

}} // namespace Corvane::EngineCore
