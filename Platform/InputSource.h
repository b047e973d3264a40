#pragma once
// Keyboard and pointer input of one window, from the window system: the input device reads it once
// per frame. While a window is attached, its key presses and releases (scancode and layout keycode),
// composed text (the input method composes dead keys and longer sequences), wheel turns and focus
// changes are queued in the order the window system reported them; the pointer position, the
// window's client area and the pointer buttons are read on demand, and the pointer can be moved.
// The window system hands its events over from the message layer's pump; events of other windows,
// and events that arrive while no window is attached, are dropped. Main thread only.

#include <cstdint>

namespace Corvane { namespace EngineCore {

class InputSource
{
public:
    static constexpr uint32_t kTextSize     = 32;           // bytes of a text event, terminator included
    static constexpr uint8_t  kButtonCount  = 5;

    struct Event
    {
        enum Kind : uint8_t { kKeyDown, kKeyUp, kText, kWheel, kFocusGained, kFocusLost };

        Kind        eKind           = kKeyDown;
        bool        bRepeat         = false;                // a key-down of a held key, repeated
        uint16_t    iScancode       = 0;                    // key events: Keyboard::Scancode
        uint32_t    iKeycode        = 0;                    // key events: the character the layout gives the key unmodified, else 0
        float       fWheelX         = 0.0f;                 // wheel: steps to the right
        float       fWheelY         = 0.0f;                 // wheel: steps away from the user
        char        aText[kTextSize] = { };                 // text: UTF-8, terminated
    };

    virtual            ~InputSource     ( )                 { }

    // The window read
    virtual bool        Attach          ( void *pWindow ) = 0;     // a platform window; false when its input cannot be read
    virtual void        Detach          ( ) = 0;                   // queued events are dropped
    virtual bool        PollEvent       ( Event &oOut ) = 0;       // the oldest queued event; false when none
    virtual bool        HasFocus        ( ) = 0;                   // the attached window has the keyboard focus

    // Pointer, in pixels
    virtual bool        GetCursorPos    ( int32_t &x, int32_t &y ) = 0;                                // on the desktop
    virtual bool        GetClientRect   ( int32_t &x, int32_t &y, int32_t &iWidth, int32_t &iHeight ) = 0;   // the attached window's, on the desktop
    virtual uint8_t     GetButtons      ( ) = 0;                   // bit b: button b (left, right, middle, extra 1, extra 2) down, or pressed since the previous call
    virtual bool        WarpPointer     ( int32_t x, int32_t y ) = 0;   // to a point of the attached window's client area

    // The source in use
    static InputSource *GetInstance     ( );                // the window system's unless one is installed
    static void         Install         ( InputSource *p ); // not owned; null restores the window system's

private:
    static InputSource *pInstalled;
};

}} // namespace Corvane::EngineCore
