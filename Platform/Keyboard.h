#pragma once
// The keyboard's current key state, read at any time (not through events). Without a video
// subsystem no key reads as down. Tests may install their own source. Main thread only.
//
// Keys are named by scancode: the physical key's USB HID usage number, whatever the layout (the
// window system's own scancodes carry the same numbers). The active layout says which key makes a
// character without any modifier.

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Keyboard
{
public:
    enum Key : uint32_t { kKeyEnter = 0, kKeyLeftAlt = 1, kKeyF4 = 2 };
    typedef bool (*StateSource)( Key eKey );

    enum Scancode : uint16_t
    {
        kScancodeUnknown    = 0,
        kScancodeA          = 4,                                // to kScancodeA + 25 for Z
        kScancode1          = 30,                               // to kScancode1 + 8 for 9
        kScancode0          = 39,
        kScancodeReturn     = 40,
        kScancodeEscape     = 41,
        kScancodeBackspace  = 42,
        kScancodeTab        = 43,
        kScancodeSpace      = 44,
        kScancodeF1         = 58,                               // to kScancodeF1 + 11 for F12
        kScancodeInsert     = 73,
        kScancodeHome       = 74,
        kScancodePageUp     = 75,
        kScancodeDelete     = 76,
        kScancodeEnd        = 77,
        kScancodePageDown   = 78,
        kScancodeRight      = 79,
        kScancodeLeft       = 80,
        kScancodeDown       = 81,
        kScancodeUp         = 82,
        kScancodePadDivide  = 84,
        kScancodePadMultiply= 85,
        kScancodePadMinus   = 86,
        kScancodePadPlus    = 87,
        kScancodePadEnter   = 88,
        kScancodePad1       = 89,                               // to kScancodePad1 + 8 for keypad 9
        kScancodePad0       = 98,
        kScancodePadPeriod  = 99,
        kScancodeMenu       = 101,                              // the application (context menu) key
        kScancodeLCtrl      = 224,
        kScancodeLShift     = 225,
        kScancodeLAlt       = 226,
        kScancodeRCtrl      = 228,
        kScancodeRShift     = 229,
        kScancodeRAlt       = 230,
        kScancodeCount      = 512                               // every scancode is below this
    };
    typedef bool     (*ScancodeSource)  ( uint16_t iScancode );
    typedef uint16_t (*LayoutSource)    ( uint32_t iCharacter );

    // Named keys
    static bool         IsKeyDown       ( Key eKey );
    static void         SetStateSource  ( StateSource p )   { pSource = p; }   // null: the scancode state

    // Keys by scancode, and the layout
    static bool         IsScancodeDown  ( uint16_t iScancode );                 // false for an unknown scancode
    static uint16_t     GetScancodeOfCharacter( uint32_t iCharacter );          // Unicode; kScancodeUnknown when no key makes it unmodified
    static void         SetScancodeSource( ScancodeSource pState, LayoutSource pLayout ) { pScancodeSource = pState; pLayoutSource = pLayout; }  // null: the window system's

private:
    static StateSource      pSource;
    static ScancodeSource   pScancodeSource;
    static LayoutSource     pLayoutSource;
};

}} // namespace Corvane::EngineCore
