#pragma once
// The engine's one input device: keyboard, mouse and joypad switches, the event queues and the
// window that input is read for (one per process, shared by every device). The readers of the
// platform join as the input back-end is built.

#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Queue.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class INPDevice
{
public:
    static constexpr uint32_t kQueueSize = 64;

    struct KeyboardEvent                                            // 4 bytes
    {
        uint16_t    iCharacter;                                     // UTF-16 unit, 0 when none
        uint8_t     iKey;
        uint8_t     iDown;                                          // 0x80 pressed, 0 released
    };
    struct MouseEvent                                               // 12 bytes
    {
        uint8_t     iKind;                                          // 0 move, 1 down, 2 up, 3 wheel
        uint8_t     iButton;
        uint8_t     aSpare[2];
        float       fValue1;
        float       fValue2;
    };

                INPDevice       ( );                                // queues allocated, then Init
               ~INPDevice       ( );                                // Shutdown when initialised, queues freed
                INPDevice       ( const INPDevice & )               = delete;
    INPDevice  &operator=       ( const INPDevice & )               = delete;

    // Lifetime
    bool        Init            ( );                                // always ends initialised
    bool        Shutdown        ( );                                // switches every reader off; true
    bool        IsInitialized   ( ) const                           { return bInitialized; }
    void        Update          ( );                                // once per frame, before the game runs

    // The window input is read for, shared by the whole process
    static void SetWindow       ( void *pWindow )                   { pInputWindow = pWindow; }
    static void *GetWindow      ( )                                 { return pInputWindow; }

    // Readers
    bool        EnableMouseHandling     ( );                        // true
    bool        EnableKeyboardHandling  ( );                        // true; the event queue only with a keyboard reader
    bool        EnableJoypadHandling    ( );                        // true
    bool        IsMouseHandled          ( ) const                   { return bMouseHandled; }
    bool        IsKeyboardHandled       ( ) const                   { return bKeyboardHandled; }
    bool        IsKeyboardEventQueueHandled( ) const                { return bKeyboardQueueHandled; }
    bool        IsJoypadHandled         ( ) const                   { return bJoypadHandled; }

    // Mouse buttons (0 left, 1 right, 2 middle, up to 7) as the mouse reader last saw them
    bool        IsMouseButtonDown       ( uint8_t iButton ) const   { return iButton < 8 && (iMouseButtonsDown & (1u << iButton)) != 0; }
    void        SetMouseButtonDown      ( uint8_t iButton, bool b ) { if (iButton < 8) iMouseButtonsDown = uint8_t(b ? iMouseButtonsDown | (1u << iButton) : iMouseButtonsDown & ~(1u << iButton)); }

    // Settings
    void        SetFocus        ( bool b )                          { bHasFocus = b; }
    bool        HasFocus        ( ) const                           { return bHasFocus; }
    void        SetViewportRotation( int16_t iDegrees )             { iViewportRotation = iDegrees; }
    int16_t     GetViewportRotation( ) const                        { return iViewportRotation; }
    void        EnableHomeButtonCallback( bool b )                  { bHomeButtonCallbackEnabled = b; }
    bool        IsHomeButtonCallbackEnabled( ) const                { return bHomeButtonCallbackEnabled; }
    void        SetMaxAllowedJoypads( uint8_t n )                   { iMaxAllowedJoypads = n < 8 ? n : 8; }
    uint8_t     GetMaxAllowedJoypads( ) const                       { return iMaxAllowedJoypads; }

private:
    bool        bInitialized            = false;
    bool        bMouseHandled           = false;
    bool        bKeyboardHandled        = false;
    bool        bKeyboardQueueHandled   = false;
    bool        bJoypadHandled          = false;
    bool        bHasFocus               = true;
    bool        bMouseWheelUp           = false;                    // this frame only
    bool        bMouseWheelDown         = false;
    uint8_t     iMouseButtonsDown       = 0;                        // one bit per button
    uint8_t     iMaxAllowedJoypads      = 8;
    bool        bHomeButtonCallbackEnabled = false;
    int16_t     iViewportRotation       = 0;
    Queue<MouseEvent, kMemDefault>      oMouseEvents;
    Queue<KeyboardEvent, kMemDefault>   oKeyboardEvents;

    static void *pInputWindow;
};

}} // namespace Corvane::EngineCore
