#pragma once
// The engine's one input device: keyboard (key bits and a queue of key events with characters),
// mouse (normalised position, buttons, wheel), a virtual mouse that scripts drive, touches and
// joypads set by a host, and eight joypad slots. Update reads the platform's input source of the
// window that input is read for (one per process, shared by every device) and its joypad source;
// hosts that own the hardware push input through the External operations. Main thread only.

#include "EngineCore/LowLevel/Core/BitField.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Queue.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "Platform/InputSource.h"
#include "Platform/JoypadSource.h"
#include "Platform/Keyboard.h"

#include <cstdint>
#include <vector>

namespace Corvane { namespace EngineCore {

class INPDevice
{
public:
    static constexpr uint32_t kQueueSize            = 64;
    static constexpr uint8_t  kJoypadCount          = 8;
    static constexpr uint8_t  kJoypadStickCount     = 4;
    static constexpr uint8_t  kJoypadAxisCount      = 4;
    static constexpr uint8_t  kJoypadButtonCount    = 32;
    static constexpr uint8_t  kJoypadIRPointCount   = 4;
    static constexpr uint8_t  kTouchCount           = 16;
    static constexpr uint8_t  kMouseButtonCount     = 8;

    // Key numbers; the named ones are the input package's constants
    enum Key : uint8_t
    {
        kKeyA = 0, kKeyZ = 25,
        kKeyLControl = 26, kKeyRControl, kKeyLShift, kKeyRShift,
        kKeyUp = 30, kKeyDown, kKeyRight, kKeyLeft,
        kKeyEscape = 34, kKeyReturn, kKeySpace, kKeyPageUp, kKeyPageDown, kKeyHome, kKeyEnd,
        kKeyInsert = 41, kKeyDelete, kKeyTab,
        kKeyF1 = 44, kKeyF10 = 53, kKeyF11, kKeyF12,
        kKey0 = 56, kKey9 = 65,
        kKeyPad0 = 66, kKeyPad9 = 75,
        kKeyBackspace = 76,
        kKeyLAlt = 112, kKeyRAlt = 113,
        kKeyMenu = 115,
        kKeyPadMultiply = 130, kKeyPadAdd, kKeyPadSubtract, kKeyPadDivide, kKeyPadDecimal,
        kKeyOther = 255                                             // a character with no key number
    };

    struct Caps { };                                                // this platform reports none

    struct KeyboardEvent                                            // 4 bytes
    {
        uint16_t    iCharacter;                                     // UTF-16 unit, 0 when none
        uint8_t     iKey;
        uint8_t     iDown;                                          // 0x80 pressed, 0 released; any non-zero is pressed
    };
    struct MouseEvent                                               // 12 bytes
    {
        enum Kind : uint8_t { kMove = 0, kButtonDown = 1, kButtonUp = 2, kWheel = 3 };
        uint8_t     iKind;
        uint8_t     iButton;                                        // kinds 1 and 2
        uint8_t     aSpare[2];
        float       fValue1;                                        // move: x; wheel: first delta
        float       fValue2;                                        // move: y; wheel: second delta
    };
    struct Touch                                                    // 12 bytes
    {
        uint8_t     iStatus1;
        uint8_t     iStatus2;
        uint16_t    iUnused;
        Vector2     vPosition;
    };
    struct Joypad
    {
        enum Type : uint8_t { kTypeNone = 0, kTypeStandard = 1, kTypeWiimote = 2, kTypePhone = 3, kTypePSP = 4, kTypePS3 = 5, kTypeXbox360 = 6 };
        uint8_t     iType;
        uint8_t     iBatteryLevel;                                  // 255 full
        bool        bExtensionAttached;
        Vector2     aSticks         [kJoypadStickCount];            // each axis in [-1, 1], up and right positive
        Vector3     aAxes           [kJoypadAxisCount];
        float       aButtonPressures[kJoypadButtonCount];           // [0, 1]
        Vector3     aIRPoints       [kJoypadIRPointCount];          // x, y, size
        Vector2     vIRPointerPos;

        void        Reset           ( );                            // type none, battery full, neutral values
    };

    // The Wii remote reader behind joypad slot 0 (a reader installs its own; this base finds no remote)
    class WiimoteHook
    {
    public:
        virtual            ~WiimoteHook     ( )                     { }
        virtual bool        Connect         ( )                     { return false; }   // the scan: true when a remote was connected
        virtual void        Disconnect      ( )                     { }                 // closes and destroys the reader
        virtual bool        IsConnected     ( ) const               { return false; }
        virtual void        CopyInto        ( Joypad & )            { }                 // slot 0's values, every frame while connected
        virtual void        SetRumble       ( float )               { }                 // slot 0's force-feedback magnitude, when it changed
        virtual void        EnableMotionSensors( bool )             { }                 // accelerations read or at rest
        virtual void        EnableIRSensors ( bool )                { }                 // IR points read or absent
    };

                INPDevice       ( );                                // state zeroed, queues allocated, then Init
               ~INPDevice       ( );                                // Shutdown when initialised, queues freed
                INPDevice       ( const INPDevice & )               = delete;
    INPDevice  &operator=       ( const INPDevice & )               = delete;

    // Lifetime
    bool        Init            ( );                                // always ends initialised
    bool        Shutdown        ( );                                // switches every reader off; true
    bool        Reset           ( );                                // mouse buttons, key bits and key queue cleared; false
    bool        IsInitialized   ( ) const                           { return bInitialized; }
    const Caps &GetCaps         ( ) const                           { return oCaps; }
    void        Update          ( );                                // once per frame, before the game runs

    // The window input is read for, shared by the whole process
    static void SetWindow       ( void *pWindow )                   { pInputWindow = pWindow; }
    static void *GetWindow      ( )                                 { return pInputWindow; }
    void        SetWindowRect   ( uint16_t, uint16_t, uint16_t, uint16_t ) { }     // no effect on this platform

    // Readers and switches
    bool        EnableMouseHandling     ( );                        // true
    void        DisableMouseHandling    ( );
    bool        EnableKeyboardHandling  ( );                        // true; the event queue only with a keyboard reader
    void        DisableKeyboardHandling ( );
    bool        EnableJoypadHandling    ( );                        // the scan; false without a window or joypad source
    void        DisableJoypadHandling   ( );                        // every slot emptied, every device closed
    void        ScanDevices             ( );                        // scans again when the set of joysticks changed
    bool        EnableMultiTouchHandling( )                         { return false; }
    void        DisableMultiTouchHandling( )                        { }
    bool        EnableVirtualMouseHandling( )                       { bVirtualMouseHandled = true; return true; }
    void        DisableVirtualMouseHandling( )                      { bVirtualMouseHandled = false; }
    void        EnableKeyboardEventQueueHandling( )                 { bKeyboardQueueHandled = true; }
    void        DisableKeyboardEventQueueHandling( )                { bKeyboardQueueHandled = false; }
    bool        IsMouseHandled          ( ) const                   { return bMouseHandled; }
    bool        IsKeyboardHandled       ( ) const                   { return bKeyboardHandled; }
    bool        IsKeyboardEventQueueHandled( ) const                { return bKeyboardQueueHandled; }
    bool        IsJoypadHandled         ( ) const                   { return bJoypadHandled; }
    bool        IsMultiTouchHandled     ( ) const                   { return bMultiTouchHandled; }
    bool        IsVirtualMouseHandled   ( ) const                   { return bVirtualMouseHandled; }

    // Events that hosts of other platforms report; never set here
    bool        DidReceiveQuitEvent     ( ) const                   { return bQuitEventReceived; }
    bool        DidReceiveDrawEvent     ( ) const                   { return bDrawEventReceived; }
    bool        DidReceiveMovieStopEvent( ) const                   { return bMovieStopEventReceived; }
    bool        DidReceiveMoviePlayEvent( ) const                   { return bMoviePlayEventReceived; }

    // Mouse: the virtual mouse's values while it is handled
    Vector2     GetMousePos             ( ) const                   { return bVirtualMouseHandled ? vVirtualMousePos : vMousePos; }
    bool        IsMousePosInsideWindow  ( ) const                   { return bVirtualMouseHandled || bMouseInsideWindow; }
    bool        IsMouseButtonDown       ( uint8_t iButton ) const;  // 0 left, 1 right, 2 middle, 3 and 4 extra; false from 8
    bool        IsMouseWheelUp          ( ) const                   { return bMouseWheelAvailable && bMouseWheelUp; }
    bool        IsMouseWheelDown        ( ) const                   { return bMouseWheelAvailable && bMouseWheelDown; }
    void        SetMousePos             ( const Vector2 &v );       // moves the system pointer there
    void        SetMouseButtonDown      ( uint8_t iButton, bool b ) { if (iButton < kMouseButtonCount) iMouseButtons = SetBit(iMouseButtons, iButton, b); }
    void        SetVirtualMousePos      ( const Vector2 &v )        { vVirtualMousePos = v; }
    void        SetVirtualMouseButtonState( uint8_t iButton, bool b ) { if (iButton < kMouseButtonCount) iVirtualMouseButtons = SetBit(iVirtualMouseButtons, iButton, b); }

    // Keyboard
    bool        IsKeyDown               ( uint8_t iKey ) const      { return bKeyboardHandled && oKeyDown.Get(iKey); }
    void        SetKeyState             ( uint8_t iKey, bool b )    { oKeyDown.Set(iKey, b); }
    bool        PushKeyboardEvent       ( const KeyboardEvent *p ); // a copy; false for null or a full queue
    const KeyboardEvent *PeekNextKeyboardEvent( );                  // null when none may be handed out this frame
    void        ClearKeyboardEventQueue ( )                         { oKeyboardEvents.Empty(); }

    // Touches (set by hosts)
    Touch       GetTouchAt              ( uint8_t i ) const;        // all zero from 16

    // Joypads: neutral values with joypad handling off or a slot from 8
    uint8_t     GetJoypadType           ( uint8_t j ) const;
    bool        IsJoypadExtensionAttached( uint8_t j ) const;
    float       GetJoypadBatteryLevel   ( uint8_t j ) const;        // 0 to 1; 0 for a slot of type none
    bool        IsJoypadButtonDown      ( uint8_t j, uint8_t b ) const;
    float       GetJoypadButtonPressure ( uint8_t j, uint8_t b ) const;
    Vector2     GetJoypadStickAxis      ( uint8_t j, uint8_t s ) const;
    Vector3     GetJoypadAxis           ( uint8_t j, uint8_t a ) const;
    Vector3     GetJoypadIRPoint        ( uint8_t j, uint8_t iSensor, uint8_t p ) const;
    Vector2     GetJoypadIRPointerPos   ( uint8_t j, uint8_t iSensor ) const;
    bool        SetForceFeedbackMagnitude( uint8_t j, float fMagnitude );   // false without force feedback in that slot
    void        EnableJoypadMotionSensors( uint8_t j, bool b );     // slot 0 with joypad handling on: the Wii remote's
    void        EnableJoypadIRMotionSensors( uint8_t j, bool b );

    // Host input
    void        ExternalSetMousePos             ( const Vector2 &v );
    void        ExternalSetMouseButtonState     ( uint8_t iButton, bool bDown );
    void        ExternalSetMouseWheelDelta      ( float f1, float f2 );
    void        ExternalSetMouseInsideWindow    ( bool b )          { bMouseInsideWindow = b; }
    void        ExternalSetTouchState           ( uint8_t iTouch, uint8_t a, uint8_t b, const Vector2 &v );
    void        ExternalSetJoypadType           ( uint8_t j, uint8_t iType )                        { if (j < kJoypadCount) aJoypads[j].iType = iType; }
    void        ExternalSetJoypadStickAxis      ( uint8_t j, uint8_t s, const Vector2 &v )          { if (j < kJoypadCount && s < kJoypadStickCount) aJoypads[j].aSticks[s] = v; }
    void        ExternalSetJoypadAxis           ( uint8_t j, uint8_t a, const Vector3 &v );
    void        ExternalSetJoypadButtonPressure ( uint8_t j, uint8_t b, float f )                   { if (j < kJoypadCount && b < kJoypadButtonCount) aJoypads[j].aButtonPressures[b] = f; }
    void        ExternalSetKeyState             ( uint16_t, const char *, bool ) { }               // no effect on this platform

    // Settings
    void        SetFocus        ( bool b )                          { bHasFocus = b; }   // the host's flag; input follows the window's focus
    bool        HasFocus        ( ) const                           { return bHasFocus; }
    void        SetViewportRotation( int16_t iDegrees )             { iViewportRotation = iDegrees; }
    int16_t     GetViewportRotation( ) const                        { return iViewportRotation; }
    void        SetHomeButtonCallback( void (*pfn)( void * ), void *pUser ) { pfnHomeButton = pfn; pHomeButtonUser = pUser; }   // never called here
    void        EnableHomeButtonCallback( bool b )                  { bHomeButtonCallbackEnabled = b; }
    bool        IsHomeButtonCallbackEnabled( ) const                { return bHomeButtonCallbackEnabled; }
    void        SetMaxAllowedJoypads( uint8_t n )                   { iMaxAllowedJoypads = n < kJoypadCount ? n : kJoypadCount; }
    uint8_t     GetMaxAllowedJoypads( ) const                       { return iMaxAllowedJoypads; }
    static void SetWiimoteHook  ( WiimoteHook *p );                 // not owned; null: no reader, no remote (the HID reader by default)

protected:
    // Per scancode: the key and character its press made, repeated by its release
    struct PressRecord { uint16_t iCharacter; uint8_t iKey; bool bPressed; };
    // A key-down waiting for the text that follows it
    struct PendingKey
    {
        bool        bActive;
        bool        bRepeat;
        bool        bFixed;                                         // a fixed scancode: key and character known
        uint8_t     iKey;                                           // fixed key, letter, or kKeyOther when the text decides
        uint16_t    iCharacter;                                     // fixed key's character
        uint16_t    iScancode;
    };

    static uint8_t SetBit       ( uint8_t iBits, uint8_t i, bool b ) { return uint8_t(b ? iBits | (1u << i) : iBits & ~(1u << i)); }
    Vector2     Rotate          ( const Vector2 &v ) const;         // host positions: the nine rotation values
    Vector2     RotatePolled    ( const Vector2 &v ) const;         // polled and set positions: -90, 90 and 180 only

    // Update steps
    void        ReadSource      ( );                                // focus, key, text and wheel events in order
    void        ReadCursor      ( );
    void        PollKeyboard    ( );                                // without a keyboard reader
    void        ApplyHostMouseEvents( );
    bool        AttachSource    ( );                                // the readers' window; false when its input cannot be read
    void        ReleaseSource   ( );                                // once neither reader remains

    // Keyboard events (INPDevice_Keyboard.cpp)
    void        OnKeyDown       ( const InputSource::Event &e );
    void        OnKeyUp         ( const InputSource::Event &e );
    void        OnText          ( const char *pText );
    void        FlushPendingKey ( );                                // a key-down no text followed
    void        PushKey         ( uint16_t iScancode, uint8_t iKey, uint16_t iCharacter );
    void        PushOtherCharacter( uint32_t iCharacter );          // a press and a release of kKeyOther
    bool        IsKeyboardRead  ( ) const                           { return bKeyboardHandled && bKeyboardReader && bWindowFocused; }

    // Joypads (INPDevice_Joypad.cpp)
    enum Axis : uint8_t { kAxisX, kAxisY, kAxisZ, kAxisRotationX, kAxisRotationY, kAxisRotationZ, kAxisSlider };
    struct JoypadSlot                                               // the device behind a joypad record
    {
        enum Kind : uint8_t { kNone, kStick, kPad };
        Kind        eKind;
        JoypadSource::DeviceID iDevice;
        uint32_t    iAxisMask;                                      // bit r: the axis of role r exists
        uint32_t    iEffectCount;
        JoypadSource::Effect aEffects[JoypadSource::kEffectCount];  // the force-feedback kinds it lists
        bool        bForceEffect;                                   // its force effect was made
    };

    void        ScanStick       ( JoypadSource::DeviceID iID );     // into the slot at the cursor
    void        PlacePads       ( );                                // attached game controllers into free slots
    void        ReadJoypads     ( );                                // Update's joypad step
    void        ReadStick       ( uint8_t j );
    bool        ReadPad         ( uint8_t j );                      // false when the pad was unplugged
    void        EmptyJoypadSlot ( uint8_t j );                      // record reset, device closed
    std::vector<JoypadSource::Device> ListJoypadDevices( ) const;

    Caps        oCaps;
    bool        bInitialized            = false;
    bool        bQuitEventReceived      = false;
    bool        bDrawEventReceived      = false;
    bool        bMovieStopEventReceived = false;
    bool        bMoviePlayEventReceived = false;
    bool        bMouseHandled           = false;
    bool        bKeyboardHandled        = false;
    bool        bKeyboardQueueHandled   = false;
    bool        bJoypadHandled          = false;
    bool        bMultiTouchHandled      = false;
    bool        bVirtualMouseHandled    = false;
    bool        bMouseInsideWindow      = false;
    bool        bHasFocus               = true;
    bool        bMouseWheelAvailable    = false;
    bool        bMouseWheelUp           = false;                    // this frame only
    bool        bMouseWheelDown         = false;
    uint8_t     iMaxAllowedJoypads      = kJoypadCount;
    Touch       aTouches                [kTouchCount];
    bool        aForceFeedbackSupported [kJoypadCount];
    float       aForceFeedbackMagnitude [kJoypadCount];
    bool        aForceFeedbackChanged   [kJoypadCount];             // not yet sent to the device
    Joypad      aJoypads                [kJoypadCount];
    BitField256 oKeyDown;
    BitField256 oKeyChanged;                                        // cleared at the end of every Update
    KeyboardEvent oCurrentKeyboardEvent;                            // the one last handed out
    int16_t     iViewportRotation       = 0;
    Vector2     vMousePos;                                          // normalised: -1 left and bottom, 1 right and top
    Vector2     vVirtualMousePos;
    uint8_t     iMouseButtons           = 0;                        // bit b: button b down
    uint8_t     iVirtualMouseButtons    = 0;
    Queue<MouseEvent, kMemDefault>      oMouseEvents;               // host mouse input
    Queue<KeyboardEvent, kMemDefault>   oKeyboardEvents;
    void      (*pfnHomeButton)( void * ) = nullptr;
    void       *pHomeButtonUser         = nullptr;
    bool        bHomeButtonCallbackEnabled = false;

    // The platform's readers
    bool        bKeyboardReader         = false;                    // key events come from the input source
    bool        bMouseReader            = false;                    // wheel events come from the input source
    void       *pSourceWindow           = nullptr;                  // the window the source is attached to
    bool        bWindowFocused          = false;                    // the window system's focus, as last reported
    float       fWheelSum               = 0.0f;                     // this frame's wheel steps
    PendingKey  oPendingKey;
    PressRecord aPressed                [Keyboard::kScancodeCount];

    // Joypad slots and the scan
    JoypadSource *pJoypadSource         = nullptr;                  // the source started by the scan; null while off
    JoypadSlot  aJoypadSlots            [kJoypadCount];
    uint8_t     iJoypadCursor           = 0;                        // next slot the scan fills
    uint8_t     iScannedJoypads         = 0;                        // slots the last scan filled (Wii remote included)
    bool        bWiimoteFound           = false;
    std::vector<JoypadSource::DeviceID> aIgnoredPads;               // game controllers logged as left without a slot

    static void *pInputWindow;
    static WiimoteHook *GetWiimoteHook( );                          // the one set, else the HID reader
    static WiimoteHook *pWiimoteHook;
    static bool bWiimoteHookSet;
};

static_assert(sizeof(INPDevice::KeyboardEvent) == 4);
static_assert(sizeof(INPDevice::MouseEvent) == 12);
static_assert(sizeof(INPDevice::Touch) == 12);
static_assert(sizeof(INPDevice::Joypad) == 268);

}} // namespace Corvane::EngineCore
