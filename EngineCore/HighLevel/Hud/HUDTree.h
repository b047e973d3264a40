#pragma once
// The heads-up display of one user: the components, actions, timers and offscreen outputs it owns,
// found by tag and checked by address; the top-level components in drawing order; focus, modal
// stack and cursor state; the running actions, stepped once per frame with the timers; the HUD
// sounds of its sound bank; the user's viewport and its aspect ratio. Made by the user.

#include "EngineCore/HighLevel/Hud/HUDObjectTable.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Ray3.h"
#include "EngineCore/LowLevel/Core/RefCounter.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/StringHashTable.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXViewport.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GamePlayer;
class GFXFont;
class HUDAction;
class HUDElement;
class HUDOutput;
class HUDTemplate;
class HUDTimer;
class MessageManager;
class Object;
class SNDDevice;
class SoundBank;

// An input event forwarded to one AI model instead of to every model that handles it
struct HUDInputEventMapping
{
    uint32_t    iEvent          = 0;                                // type << 24 | code
    uint32_t    iTarget         = 0;                                // 0 main camera, 1 main object, 255 the user
    String      sModel;
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::HUDInputEventMapping);

namespace Corvane { namespace EngineCore {

class HUDTree : public RefCounter
{
public:
    enum CursorShapeType : uint8_t
    {
        kCursorShapeDefault = 0, kCursorShapeNone = 1, kCursorShapeHandPointing = 2,
        kCursorShapeCross = 5, kCursorShapeWaiting = 6, kCursorShapeIBeam = 7,
    };
    // The part of a component under a point
    enum SubElement : uint32_t
    {
        kSubElementNone = 0, kSubElementListItems = 1, kSubElementListScrollThumb = 2, kSubElementListScrollArrowTop = 3,
        kSubElementListScrollArrowBottom = 4, kSubElementSliderThumb = 5,
    };
    enum InputEventType : uint8_t
    {
        kEventTypeOnMouseMove = 0, kEventTypeOnMouseButtonDown = 1, kEventTypeOnMouseButtonUp = 2,
        kEventTypeOnKeyboardKeyDown = 4, kEventTypeOnKeyboardKeyUp = 5, kEventTypeOnJoypadStickMove = 6,
        kEventTypeOnJoypadButtonDown = 7, kEventTypeOnJoypadButtonUp = 8,
    };
    typedef HUDInputEventMapping InputEventMapping;
    enum Flag : uint32_t { kFlagSortingByZOrderDisabled = 1u << 0 };

    // Lifetime
                HUDTree         ( );
    void        Release         ( ) override;                       // destroyed when the last one goes
    void        SetPlayer       ( GamePlayer *p )                   { pPlayer = p; }
    GamePlayer *GetPlayer       ( ) const                           { return pPlayer; }
    void        Reset           ( );                                // destroys the content; cursor, viewport, player and sorting flag stay
    bool        CheckValidity   ( ) const;                          // logs each dangling reference; repairs nothing

    // Components
    HUDElement *CreateElement   ( uint8_t iType, const char *pTag ); // null tag: untagged; null on failure
    void        DestroyElement  ( HUDElement *p );                  // nothing for a component of another tree
    bool        IsElementValid  ( const HUDElement *p ) const       { return oElements.Contains(p); }
    uint64_t    GetElementRemovalCount( ) const                     { return oElements.GetRemovalCount(); }
    HUDElement *GetElementFromTag( const char *pTag ) const         { return oElements.GetFromTag(String(pTag)); }
    HUDElement *GetElementFromTag( const String &sTag ) const       { return oElements.GetFromTag(sTag); }
    const char *GetElementTag   ( const HUDElement *p ) const       { return oElements.GetTag(p); } // null when untagged
    uint32_t    GetElementCount ( ) const                           { return oElements.GetCount(); }
    HUDElement *GetElementAt    ( uint32_t i ) const                { return oElements.GetAt(i); }  // address order; null past the count
    uint32_t    GetTopLevelElementCount( ) const                    { return aTopLevel.GetCount(); }
    HUDElement *GetTopLevelElementAt( uint32_t i ) const            { return i < aTopLevel.GetCount() ? aTopLevel[i] : nullptr; }

    // Actions
    HUDAction  *CreateAction    ( const char *pTag );
    void        DestroyAction   ( HUDAction *p );
    bool        IsActionValid   ( const HUDAction *p ) const        { return oActions.Contains(p); }
    HUDAction  *GetActionFromTag( const char *pTag ) const          { return oActions.GetFromTag(String(pTag)); }
    HUDAction  *GetActionFromTag( const String &sTag ) const        { return oActions.GetFromTag(sTag); }
    const char *GetActionTag    ( const HUDAction *p ) const        { return oActions.GetTag(p); }
    uint32_t    GetActionCount  ( ) const                           { return oActions.GetCount(); }
    HUDAction  *GetActionAt     ( uint32_t i ) const                { return oActions.GetAt(i); }
    bool        CallAction      ( HUDAction *p );                   // false: not of this tree or already running
    bool        CallActionWithTag( const char *pTag )               { return CallAction(GetActionFromTag(pTag)); }
    void        SetInitialAction( HUDAction *p )                    { CallAction(p); }
    void        StopAction      ( HUDAction *p, bool bDeferred );   // deferred: leaves at the end of the next frame step
    void        StopActionWithTag( const char *pTag, bool bDeferred ) { StopAction(GetActionFromTag(pTag), bDeferred); }
    void        FinishAction    ( HUDAction *p, bool bDeferred );   // runs it to its end, then stops it
    void        FinishActionWithTag( const char *pTag, bool bDeferred ) { FinishAction(GetActionFromTag(pTag), bDeferred); }
    void        StopAllActions  ( bool bDeferred );
    void        FinishAllActions( bool bDeferred );
    void        PauseAllActions ( )                                 { SetAllActionsPaused(true); }
    void        ResumeAllActions( )                                 { SetAllActionsPaused(false); }
    bool        HasActionRunning( ) const                           { return aRunningActions.GetCount() != 0; }
    bool        IsActionRunning ( const HUDAction *p ) const;
    void        SetDefaultOnClickAction( HUDAction *p )             { pDefaultOnClickAction = p; }      // not checked
    void        SetDefaultOnClickedAction( HUDAction *p )           { pDefaultOnClickedAction = p; }
    HUDAction  *GetDefaultOnClickAction( ) const                    { return pDefaultOnClickAction; }
    HUDAction  *GetDefaultOnClickedAction( ) const                  { return pDefaultOnClickedAction; }

    // Timers
    HUDTimer   *CreateTimer     ( const char *pTag );
    void        DestroyTimer    ( HUDTimer *p );
    bool        IsTimerValid    ( const HUDTimer *p ) const         { return oTimers.Contains(p); }
    HUDTimer   *GetTimerFromTag ( const char *pTag ) const          { return oTimers.GetFromTag(String(pTag)); }
    HUDTimer   *GetTimerFromTag ( const String &sTag ) const        { return oTimers.GetFromTag(sTag); }
    uint32_t    GetTimerCount   ( ) const                           { return oTimers.GetCount(); }
    HUDTimer   *GetTimerAt      ( uint32_t i ) const                { return oTimers.GetAt(i); }

    // Template instances: a template's components, actions and timers copied under the tags
    // "name." + template tag; the instance is the set of tags with that prefix
    bool        InstanciateTemplate( const HUDTemplate *pTemplate, const char *pName ); // false: null template or name
    void        DestroyTemplateInstance( const char *pName );      // every object tagged "name." ...; null name: "." alone

    // Frame
    bool        UpdateFromInput ( bool bNoFocus );                  // true: nothing takes the input focus
    void        UpdateFromInput_Filters( INPDevice *pInput );       // the snapshot of the device
    void        UpdateFromInput_Common( bool bNoFocus );            // components and their actions
    void        UpdateListFingerTracking( );                        // one step of finger scrolling of the pressed list
    void        UpdateFromInput_Mapping( );                         // the AI side: mapped events, else every event
    void        UpdateFromInput_AutoMapping( );
    bool        RunOneFrame     ( float fElapsedTime );             // false only when the engine shuts down
    float       GetAnimTime     ( ) const                           { return fAnimTime; }   // never advanced
    void        ForwardInputEvent( InputEventType eType, uint32_t iCode, uint32_t iTarget, const String &sModel );

    // Focus, modal stack and what the input step found
    bool        SetFocusedElement( HUDElement *p );                 // false: hidden, inactive or not focusable
    HUDElement *GetFocusedElement( ) const                          { return pFocusedElement; }
    void        ClearFocus      ( )                                 { pFocusedElement = nullptr; }
    bool        EnterModalLoop  ( HUDElement *p );                  // false: not of this tree or already on the stack
    bool        LeaveModalLoop  ( HUDElement *p );                  // always true
    HUDElement *GetHilightedElement( ) const                        { return pHilightedElement; }
    HUDElement *GetClickedElement( ) const                          { return pClickedElement; }
    HUDElement *GetPressedElement( ) const                          { return pPressedElement; }
    HUDElement *GetUnderCursorElement( ) const                      { return pUnderCursorElement; }
    SubElement  GetUnderCursorSubElement( ) const                   { return eUnderCursorSubElement; }
    int32_t     GetUnderCursorSubElementParam( ) const              { return iUnderCursorSubElementParam; }
    bool        IsVirtualKeyboardNeeded( ) const;                   // an edit has the focus and the game asks for it

    // Cursor
    void        SetCursorShape  ( CursorShapeType e )               { iCursorShape = e; }
    uint8_t     GetCursorShape  ( ) const                           { return iCursorShape; }
    void        ForceCursorShape( CursorShapeType e )               { iForcedCursorShape = e; }   // kCursorShapeNone ends the forcing
    void        SetCursorVisible( bool b )                          { bCursorVisible = b; }
    bool        IsCursorVisible ( ) const                           { return bCursorVisible; }
    bool        IsCursorInside  ( ) const                           { return bCursorInside; }
    bool        HasCursorPositionBeenChangedByScript( ) const       { return bCursorMovedByScript; }
    const Vector2 &GetCursorPosition( ) const                       { return vCursorPosition; }
    const Vector2 &GetPressPosition( uint8_t iButton ) const        { return aPressPositions[iButton < 8 ? iButton : 0]; }
    const Ray3 &GetMousePickRay ( ) const                           { return oMousePickRay; }
    const Ray3 &GetJoypadIRPickRay( uint8_t j ) const               { return aJoypads[j < 8 ? j : 0].oIRRay; }
    void        SetCursorPosition( const Vector2 &v );              // also moves the system pointer

    // Drawing defaults
    void        SetDefaultFont  ( GFXFont *p );                     // counted
    GFXFont    *GetDefaultFont  ( ) const                           { return pDefaultFont; }
    void        SetDefaultTextShadowColor( GFXColor c )             { oDefaultTextShadowColor = c; }
    GFXColor    GetDefaultTextShadowColor( ) const                  { return oDefaultTextShadowColor; }

    // Sounds of the tree's sound bank, by index in the bank
    void        SetSoundBank    ( SoundBank *p );                   // counted; the old bank's sounds stop
    SoundBank  *GetSoundBank    ( ) const                           { return pSoundBank; }
    void        PlayASound      ( uint32_t iIndex, float fVolume, bool bLoop ); // a playing sound is left alone
    void        PauseSound      ( uint32_t iIndex );
    void        ResumeSound     ( uint32_t iIndex );
    void        StopSound       ( uint32_t iIndex );
    void        StopAllSounds   ( );                                // nothing while sound is suspended
    void        SetSoundVolume  ( uint32_t iIndex, float fVolume );
    float       GetSoundPlaybackProgress( uint32_t iIndex ) const;
    bool        IsSoundPlaying  ( uint32_t iIndex ) const;          // as found by the last frame step
    bool        IsSoundPaused   ( uint32_t iIndex ) const;

    // Viewport: fractions of the output, and its aspect ratio from the main render target
    void        SetViewport     ( const GFXViewport &oViewport );
    void        SetViewport     ( const GFXViewport *p )            { SetViewport(p ? *p : GFXViewport(0.0f, 0.0f, 1.0f, 1.0f)); } // null: the whole output
    const GFXViewport &GetViewport( ) const                         { return oViewport; }
    float       GetViewportAspectRatio( ) const                     { return fViewportAspectRatio; }
    float       GetViewportAspectRatioInv( ) const                  { return fViewportAspectRatioInv; }
    Vector2     ScreenToViewport( const Vector2 &v ) const;
    Vector2     ViewportToScreen( const Vector2 &v ) const;

    // Offscreen outputs: top-level components drawn into a render map of the pack
    bool        SetElementOffscreenOutput( HUDElement *p, const String &sOutput );  // empty name: back to the screen
    HUDOutput  *CreateOffscreenOutput( const String &sName );       // null when the render map cannot be had
    void        DestroyOffscreenOutput( const String &sName );
    void        DestroyOffscreenOutputAt( uint32_t i );
    void        DestroyAllOffscreenOutputs( )                       { while (oOutputs.GetCount()) DestroyOffscreenOutputAt(0); }
    uint32_t    GetOffscreenOutputCount( ) const                    { return oOutputs.GetCount(); }
    HUDOutput  *GetOffscreenOutputAt( uint32_t i ) const            { return i < oOutputs.GetCount() ? *oOutputs.GetAt(i) : nullptr; }
    HUDOutput  *GetOffscreenOutput( const String &sName ) const     { HUDOutput *const *pp = oOutputs.Get(sName); return pp ? *pp : nullptr; }

    // Hit testing, in HUD coordinates (-1 to 1 across the viewport). The aspect scale s is 1 for a
    // top-level component and multiplied by each container's height over width on the way down.
    enum Direction : uint8_t { kDirectionUp = 0, kDirectionDown = 1, kDirectionRight = 2, kDirectionLeft = 3 };
    HUDElement *FindUnderCursorElement( const Vector2 &p, SubElement &eSub, int32_t &iParam ) const; // sub and param set for a non-container
    HUDElement *FindUnderCoordElement( const Vector2 &p ) const;
    HUDElement *FindUnderCursorChild( const Vector2 &p, HUDElement *pContainer, float s, SubElement &eSub, int32_t &iParam ) const;
    SubElement  FindUnderCursorSubElement( const Vector2 &p, HUDElement *pElement, float s ) const;
    int32_t     FindUnderCursorListItem( const Vector2 &p, HUDElement *pElement, float s ) const;      // -1: none
    bool        FindUnderCursorNavPoint( const Vector2 &, uint32_t &, uint32_t & ) const { return false; }
    Vector2     FindElementSpaceMousePos( const Vector2 &p, HUDElement *pElement, float &s ) const;   // -1 to 1 across its box
    HUDElement *FindNextFocusableElement( HUDElement *pCurrent, uint8_t eDirection ) const;            // nearest top-level one that way

    // Ordering of sibling lists by z-order (ascending: the last is drawn on top)
    void        EnableSortingByZOrder( bool b )                     { iFlags = b ? (iFlags & ~kFlagSortingByZOrderDisabled) : (iFlags | kFlagSortingByZOrderDisabled); }
    bool        IsSortingByZOrderEnabled( ) const                   { return (iFlags & kFlagSortingByZOrderDisabled) == 0; }
    void        SortElementsByZOrder( bool bRecursive );
    void        SortChildElementsByZOrder( HUDElement *pParent, bool bRecursive );
    void        OnElementZOrderChanged( HUDElement *p );            // moves one component to its place
    static int  SortElementsByZOrderFunc( const void *a, const void *b ); // z-order, sort index, then address

    // AI input messages to the user, once per AI instance whose model has the (non-custom) handler
    static void SendMessage_onMouseMove( MessageManager *m, GamePlayer *u, const HUDTree *t );
    static void SendMessage_onMouseButtonDown( MessageManager *m, GamePlayer *u, const HUDTree *t, uint8_t iButton );
    static void SendMessage_onMouseButtonUp( MessageManager *m, GamePlayer *u, const HUDTree *t, uint8_t iButton );
    static void SendMessage_onMouseWheel( MessageManager *m, GamePlayer *u, float fDelta );
    static void SendMessage_onKeyboardKeyDown( MessageManager *m, GamePlayer *u, uint8_t iKey );
    static void SendMessage_onKeyboardKeyUp( MessageManager *m, GamePlayer *u, uint8_t iKey );
    static void SendMessage_onJoypadStickMove( MessageManager *m, GamePlayer *u, const HUDTree *t, uint8_t j, uint8_t iStick );
    static void SendMessage_onJoypadMove( MessageManager *m, GamePlayer *u, const HUDTree *t, uint8_t j, uint8_t iAxis );
    static void SendMessage_onJoypadIRMove( MessageManager *m, GamePlayer *u, const HUDTree *t, uint8_t j, uint8_t iSensor );
    static void SendMessage_onJoypadIRPointerMove( MessageManager *m, GamePlayer *u, const HUDTree *t, uint8_t j, uint8_t iSensor );
    static void SendMessage_onJoypadButtonDown( MessageManager *m, GamePlayer *u, uint8_t j, uint8_t iButton );
    static void SendMessage_onJoypadButtonUp( MessageManager *m, GamePlayer *u, uint8_t j, uint8_t iButton );
    static void SendMessage_onJoypadButtonPressureChange( MessageManager *m, GamePlayer *u, uint8_t j, uint8_t iButton, float fPressure );
    static void SendMessage_onTouchSequenceBegin( MessageManager *m, GamePlayer *u );
    static void SendMessage_onTouchSequenceChange( MessageManager *m, GamePlayer *u, const HUDTree *t );
    static void SendMessage_onTouchSequenceEnd( MessageManager *m, GamePlayer *u );

protected:
    friend class Memory;
    friend class HUDAction;
    friend class HUDElement;
    friend struct HUDTreeTestAccess;

               ~HUDTree         ( ) override;
                HUDTree         ( const HUDTree & )                 = delete;
    HUDTree    &operator=       ( const HUDTree & )                 = delete;

private:
    typedef Array<HUDElement *, kMemHUD> ElementList;

    void        AddTopLevel     ( HUDElement *p )                   { aTopLevel.AddIfNotPresent(p); }
    void        RemoveTopLevel  ( HUDElement *p )                   { RemoveFromList(aTopLevel, p); }
    static bool RemoveFromList  ( ElementList &a, HUDElement *p );  // searched from the end
    void        RemoveFromOutputs( HUDElement *p );                 // from every output; emptied outputs go
    void        ForgetElement   ( HUDElement *p );                  // clears every field naming it
    void        SortList        ( ElementList &a, bool bRecursive );
    struct Box { Vector2 vCentre; float w, h; };
    Box         GetBox          ( const HUDElement *p, float s ) const;
    static Vector2 IntoBox      ( const Box &b, const Vector2 &v, float &s );   // the point in the box's space; s becomes the children's
    HUDElement *PickAmong       ( const ElementList &a, const Vector2 &p, float s, bool bChildren ) const;
    void        SetSubElement   ( const Vector2 &p, HUDElement *e, float s, SubElement &eSub, int32_t &iParam ) const;
    void        SetAllActionsPaused( bool b );
    // Input dispatch (HUDTree_Input.cpp)
    struct InputJoypad                                              // one joypad's snapshot
    {
        Vector2     aSticks[3], aPrevSticks[3];
        uint32_t    iButtons = 0, iPrevButtons = 0;
        float       aPressures[32] = { }, aPrevPressures[32] = { };
        Vector3     aAxes[2], aPrevAxes[2];
        Vector3     aIRPoints[4], aPrevIRPoints[4];
        Vector2     vIRPointer, vPrevIRPointer;
        Ray3        oIRRay;
        bool        aStickMoved[3] = { }, aAxisChanged[2] = { };
        bool        bIRPointsChanged = false, bIRPointerMoved = false;
                    InputJoypad     ( );                            // all zero
    };
    void        AddActionToCall ( HUDAction *p )                    { if (p) aActionsToCall.Add(p); }
    bool        ComputePickRay  ( const Vector2 &vCursor, Ray3 &oRay ) const;  // false without a camera
    void        UpdateKeyboardFocus( INPDevice *pInput );          // keys, typing and wheel on the focused component
    void        UpdateEditTyping( INPDevice *pInput, HUDElement *e );
    static bool ApplyEditKey    ( HUDElement *e, uint8_t iKey, bool bShift );  // the non-UTF-8 key table
    void        PressList       ( HUDElement *e );
    void        DragList        ( bool bHit );
    void        ReleaseList     ( HUDElement *e );
    void        UpdateSlider    ( HUDElement *e, bool bJump );
    bool        IsInsideModal   ( const HUDElement *e ) const;
    bool        IsMouseButtonDown( uint8_t b ) const                { return (iMouseButtonsDown >> b) & 1u; }
    bool        IsMouseButtonPressed( uint8_t b ) const             { return (iMouseButtonsPressed >> b) & 1u; }
    bool        IsMouseButtonReleased( uint8_t b ) const            { return (iMouseButtonsReleased >> b) & 1u; }
    void        SendMapped      ( MessageManager *m, const InputEventMapping &o );
    bool        AddRunning      ( HUDAction *p );                   // the running list changes only through these three
    void        RemoveRunningAt ( uint32_t i );
    void        RemoveRunning   ( HUDAction *p );
    void        OnRunningActionPaused( bool b )                     { iPausedRunningActions = b ? iPausedRunningActions + 1 : iPausedRunningActions - 1; }
    void        RefreshSoundChannels( SNDDevice *pDevice );
    static SNDDevice *GetSoundDevice( );

    uint32_t    iFlags          = 0;                                // kFlagSortingByZOrderDisabled
    HUDObjectTable<HUDElement> oElements;                           // owned
    HUDObjectTable<HUDAction> oActions;                             // owned
    HUDObjectTable<HUDTimer> oTimers;                               // owned
    ElementList aModalStack;
    ElementList aTopLevel;                                          // drawing order
    Array<HUDAction *, kMemHUD> aRunningActions;                    // at most once each
    uint32_t    iPausedRunningActions = 0;                          // entries of the list that are paused
    bool        bRunningActionsSettled = false;                     // the last walk saw every entry and added none
    bool        bRunningActionsGrew = false;
    Array<HUDAction *, kMemHUD> aActionsToStop;                     // leave at the end of the frame step
    Array<HUDAction *, kMemHUD> aActionsToCall;                     // input step; template instance destruction
    ElementList aScratchElements;                                   // empty between calls
    Array<HUDTimer *, kMemHUD> aScratchTimers;                      // empty between calls
    Array<HUDAction *, kMemHUD> aScratchActions;                    // empty between calls
    StringHashTable<HUDOutput *, kMemHUD> oOutputs;                 // owned, by name
    Array<InputEventMapping, kMemHUD> aInputEventMappings;

    // Input state (the input step reads and writes it)
    HUDElement *pHilightedElement = nullptr;
    HUDElement *pPreviousFocusedElement = nullptr;                  // the focus at the end of the last input step
    HUDElement *pFocusedElement = nullptr;
    HUDElement *pClickedElement = nullptr;
    HUDElement *pPressedElement = nullptr;
    SubElement  eUnderCursorSubElement = kSubElementNone;
    int32_t     iUnderCursorSubElementParam = -1;
    HUDElement *pUnderCursorElement = nullptr;
    Vector2     vCursorPosition = Vector2(0.0f, 0.0f);
    uint8_t     iCursorShape    = kCursorShapeDefault;
    uint8_t     iForcedCursorShape = kCursorShapeNone;              // none: not forced
    bool        bCursorVisible  = true;
    bool        bCursorInside   = false;
    bool        bCursorMovedByScript = true;
    uint8_t     iMouseButtonsDown = 0;                              // one bit per button
    uint8_t     iMouseButtonsPressed = 0;                           // this frame
    uint8_t     iMouseButtonsReleased = 0;
    HUDElement *pPreviousUnderCursorElement = nullptr;              // within one dispatch
    float       fDragValue      = 0.0f;                             // scroll position or thumb offset at the press
    float       fFingerVelocity = 0.0f;
    SubElement  ePressSubElement = kSubElementNone;
    int32_t     iPressSubElementParam = -1;
    uint8_t     iFramesSincePress = 0;                              // up to 255
    bool        bTap            = false;
    Vector2     aPressPositions[8];
    Vector2     vPreviousCursorPosition = Vector2(0.0f, 0.0f);
    InputJoypad aJoypads[8];
    bool        bKeyboardHandled = false;
    bool        bMouseHandled   = false;
    bool        bJoypadHandled  = false;
    bool        bMouseMoved     = false;
    bool        bKeyboardEventQueue = false;                        // the device kept one this frame
    int8_t      iWheel          = 0;                                // +1 up, -1 down
    bool        bTouchBegun     = false;
    bool        bTouchChanged   = false;
    bool        bTouchEnded     = false;
    BitField256 oKeysDown, oKeysPressed, oKeysReleased;
    Array<INPDevice::KeyboardEvent, kMemHUD> aKeyboardEvents;       // this frame's, in queue order
    INPDevice::Touch aTouches[8], aPrevTouches[8];                   // zeroed by the constructor
    Ray3        oMousePickRay;
    HUDAction  *pDefaultOnClickAction = nullptr;                    // not checked
    HUDAction  *pDefaultOnClickedAction = nullptr;

    GFXViewport oViewport       = GFXViewport(0.0f, 0.0f, 1.0f, 1.0f);
    float       fViewportAspectRatio = 1.0f;
    float       fViewportAspectRatioInv = 1.0f;
    float       fAnimTime       = 0.0f;
    GFXFont    *pDefaultFont    = nullptr;                          // counted
    GFXColor    oDefaultTextShadowColor = ShadowColor();
    SoundBank  *pSoundBank      = nullptr;                          // counted
    IntegerHashTable<int32_t, kMemHUD> oSoundChannels;              // channel by sound index, only for sounds played
    GamePlayer *pPlayer         = nullptr;                          // not counted
    uint64_t    iActionWalk     = 0;                                // walks of the running list so far

    static GFXColor ShadowColor ( )                                 { GFXColor c; c.SetR8G8B8A8(0); return c; }
};

}} // namespace Corvane::EngineCore
