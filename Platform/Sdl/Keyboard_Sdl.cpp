/*
 * Answers whether a key is held and which physical key makes a given character, using SDL's
 * keyboard state and layout. Each query first asks a replaceable source function and turns to SDL
 * only when none is set. IsKeyDown turns its keys into scancodes and goes on to IsScancodeDown, so
 * it also follows a scancode source. While video is down, the SDL paths report keys as up or
 * unknown.
 */
#include "Platform/Keyboard.h"
#include "Platform/VideoSubsystem.h"

#include <SDL.h>

namespace Corvane { namespace EngineCore {

// SDL's scancodes are the USB HID usage numbers that Keyboard::Scancode names.
namespace { constexpr bool Same( int iOurs, SDL_Scancode e ) { return iOurs == int(e); } }
// Scancodes are passed to SDL unconverted, so a number that differs must stop the build; otherwise
// another key would be read.
static_assert(Same(Keyboard::kScancodeA, SDL_SCANCODE_A) && Same(Keyboard::kScancode1, SDL_SCANCODE_1) && Same(Keyboard::kScancode0, SDL_SCANCODE_0));
static_assert(Same(Keyboard::kScancodeReturn, SDL_SCANCODE_RETURN) && Same(Keyboard::kScancodeEscape, SDL_SCANCODE_ESCAPE));
static_assert(Same(Keyboard::kScancodeBackspace, SDL_SCANCODE_BACKSPACE) && Same(Keyboard::kScancodeTab, SDL_SCANCODE_TAB));
static_assert(Same(Keyboard::kScancodeSpace, SDL_SCANCODE_SPACE) && Same(Keyboard::kScancodeF1, SDL_SCANCODE_F1));
// F1 + 11 checks the far end of the run of function keys, which IsKeyDown relies on for F1 + 3.
static_assert(Same(Keyboard::kScancodeF1 + 11, SDL_SCANCODE_F12) && Same(Keyboard::kScancodeInsert, SDL_SCANCODE_INSERT));
static_assert(Same(Keyboard::kScancodeHome, SDL_SCANCODE_HOME) && Same(Keyboard::kScancodePageUp, SDL_SCANCODE_PAGEUP));
static_assert(Same(Keyboard::kScancodeDelete, SDL_SCANCODE_DELETE) && Same(Keyboard::kScancodeEnd, SDL_SCANCODE_END));
static_assert(Same(Keyboard::kScancodePageDown, SDL_SCANCODE_PAGEDOWN) && Same(Keyboard::kScancodeRight, SDL_SCANCODE_RIGHT));
static_assert(Same(Keyboard::kScancodeLeft, SDL_SCANCODE_LEFT) && Same(Keyboard::kScancodeDown, SDL_SCANCODE_DOWN) && Same(Keyboard::kScancodeUp, SDL_SCANCODE_UP));
static_assert(Same(Keyboard::kScancodePadDivide, SDL_SCANCODE_KP_DIVIDE) && Same(Keyboard::kScancodePadMultiply, SDL_SCANCODE_KP_MULTIPLY));
static_assert(Same(Keyboard::kScancodePadMinus, SDL_SCANCODE_KP_MINUS) && Same(Keyboard::kScancodePadPlus, SDL_SCANCODE_KP_PLUS));
static_assert(Same(Keyboard::kScancodePadEnter, SDL_SCANCODE_KP_ENTER) && Same(Keyboard::kScancodePad1, SDL_SCANCODE_KP_1));
static_assert(Same(Keyboard::kScancodePad1 + 8, SDL_SCANCODE_KP_9) && Same(Keyboard::kScancodePad0, SDL_SCANCODE_KP_0));
static_assert(Same(Keyboard::kScancodePadPeriod, SDL_SCANCODE_KP_PERIOD) && Same(Keyboard::kScancodeMenu, SDL_SCANCODE_APPLICATION));
static_assert(Same(Keyboard::kScancodeLCtrl, SDL_SCANCODE_LCTRL) && Same(Keyboard::kScancodeLShift, SDL_SCANCODE_LSHIFT));
static_assert(Same(Keyboard::kScancodeLAlt, SDL_SCANCODE_LALT) && Same(Keyboard::kScancodeRCtrl, SDL_SCANCODE_RCTRL));
static_assert(Same(Keyboard::kScancodeRShift, SDL_SCANCODE_RSHIFT) && Same(Keyboard::kScancodeRAlt, SDL_SCANCODE_RALT));
static_assert(Same(Keyboard::kScancodeCount, SDL_NUM_SCANCODES));

Keyboard::StateSource       Keyboard::pSource           = nullptr;
Keyboard::ScancodeSource    Keyboard::pScancodeSource   = nullptr;
Keyboard::LayoutSource      Keyboard::pLayoutSource     = nullptr;

bool Keyboard::IsKeyDown( Key eKey )
{
    if (pSource) return pSource(eKey);
    // Indexed by the value of Key: 0 is Return, 1 is left Alt, 2 is F4. A new Key needs its row at
    // the same position.
    static const uint16_t aCodes[] = { kScancodeReturn, kScancodeLAlt, kScancodeF1 + 3 };
    if (uint32_t(eKey) >= sizeof(aCodes) / sizeof(aCodes[0])) return false;
    return IsScancodeDown(aCodes[eKey]);
}

bool Keyboard::IsScancodeDown( uint16_t iScancode )
{
    if (pScancodeSource) return pScancodeSource(iScancode);
    if (!VideoSubsystem::IsUp() || iScancode == kScancodeUnknown || iScancode >= kScancodeCount) return false;
    // Pumping brings the state array up to date for this call; events stay queued for whoever
    // polls them.
    SDL_PumpEvents();
    int n = 0;
    const Uint8 *pState = SDL_GetKeyboardState(&n);
    return pState && int(iScancode) < n && pState[iScancode] != 0;
}

// A printable key's SDL keycode is the character its layout makes without modifiers.
uint16_t Keyboard::GetScancodeOfCharacter( uint32_t iCharacter )
{
    if (pLayoutSource) return pLayoutSource(iCharacter);
    // SDL's keycodes for keys without a character lie above 0x10FFFF, the last Unicode code point,
    // so the limit keeps them out.
    if (!VideoSubsystem::IsUp() || iCharacter == 0 || iCharacter > 0x10FFFF) return kScancodeUnknown;
    // The result is a position, not a letter: on a French layout 'a' gives SDL_SCANCODE_Q.
    const SDL_Scancode e = SDL_GetScancodeFromKey(SDL_Keycode(iCharacter));
    return (e > SDL_SCANCODE_UNKNOWN && e < SDL_NUM_SCANCODES) ? uint16_t(e) : uint16_t(kScancodeUnknown);
}

}} // namespace Corvane::EngineCore
