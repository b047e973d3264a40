/*
 * Turns SDL events into the engine's input events for one attached window and answers direct
 * questions about pointer, buttons and focus. Events come in through ReceiveEvent, are filtered by
 * window id in Receive and wait in aEvents until PollEvent takes them. Button presses bypass that
 * queue and gather in iPressedSince for GetButtons. ReceiveEvent feeds the built-in source even
 * when another one is installed.
 */
#include "Platform/Sdl/InputSource_Sdl.h"
#include "Platform/VideoSubsystem.h"
#include "Platform/Window.h"

#include <SDL.h>

#include <cstring>

namespace Corvane { namespace EngineCore {

// Ties the engine's text size to SDL's, since Receive copies SDL's text without measuring it.
static_assert(InputSource::kTextSize == SDL_TEXTINPUTEVENT_TEXT_SIZE);

namespace {

// Never destroyed: devices that outlive static destruction may still let go of it.
InputSource_Sdl &WindowSystemSource( )
{
    static InputSource_Sdl *pSource = new InputSource_Sdl;
    return *pSource;
}

// SDL numbers the middle button before the right one; the device's bits put right first.
uint8_t ButtonBit( uint8_t iSdlButton )
{
    // SDL's numbers 1, 2, 3 for left, middle, right become 0x01, 0x04, 0x02. Unknown buttons give
    // 0, which adds nothing when or-ed in.
    switch (iSdlButton)
    {
    case SDL_BUTTON_LEFT:   return 0x01;
    case SDL_BUTTON_RIGHT:  return 0x02;
    case SDL_BUTTON_MIDDLE: return 0x04;
    case SDL_BUTTON_X1:     return 0x08;
    case SDL_BUTTON_X2:     return 0x10;
    default:                return 0;
    }
}

// The character a printable key makes unmodified; special and control keys have none.
uint32_t LayoutCharacter( SDL_Keycode iSym )
{
    // SDL marks keys without a character, such as F1, with SDLK_SCANCODE_MASK. So 'a' gives 0x61,
    // while F1, Return (0x0D) and Delete (0x7F) give 0.
    if ((iSym & SDLK_SCANCODE_MASK) != 0 || iSym < 0x20 || iSym == 0x7F || iSym > 0x10FFFF) return 0;
    return uint32_t(iSym);
}

} // namespace

InputSource *InputSource::pInstalled = nullptr;

InputSource *InputSource::GetInstance( )
{
    return pInstalled ? pInstalled : &WindowSystemSource();
}

void InputSource::Install( InputSource *p )
{
    pInstalled = p;
}

void InputSource_Sdl::ReceiveEvent( const SDL_Event &e )
{
    WindowSystemSource().Receive(e);
}

bool InputSource_Sdl::Attach( void *pWindow )
{
    if (pWindow == nullptr || !VideoSubsystem::IsUp()) return false;
    SDL_Window *p = static_cast<SDL_Window *>(static_cast<Window *>(pWindow)->GetNativeHandle());
    const uint32_t iID = p ? SDL_GetWindowID(p) : 0;
    if (iID == 0) return false;
    // Attaching the same window again keeps its waiting events; a different window must not
    // inherit them.
    if (iID != iWindowID) aEvents.clear();
    iWindowID = iID;
    // Key presses alone carry no composed characters: the text events do.
    SDL_StartTextInput();
    return true;
}

void InputSource_Sdl::Detach( )
{
    iWindowID = 0;
    aEvents.clear();
}

bool InputSource_Sdl::PollEvent( Event &oOut )
{
    if (aEvents.empty()) return false;
    oOut = aEvents.front();
    aEvents.pop_front();
    return true;
}

bool InputSource_Sdl::HasFocus( )
{
    SDL_Window *p = static_cast<SDL_Window *>(Native());
    return p != nullptr && SDL_GetKeyboardFocus() == p;
}

bool InputSource_Sdl::GetCursorPos( int32_t &x, int32_t &y )
{
    x = y = 0;
    if (!VideoSubsystem::IsUp()) return false;
    // Over one of the program's windows the pointer's place in it is exact (it follows the motion
    // events); the desktop position is only as fresh as the window system keeps it.
    int ix = 0, iy = 0;
    if (SDL_Window *pOver = SDL_GetMouseFocus())
    {
        int wx = 0, wy = 0;
        // This position is relative to the window, so the window's own is added: (10, 20) in a
        // window at (100, 50) gives (110, 70).
        SDL_GetMouseState(&ix, &iy);
        SDL_GetWindowPosition(pOver, &wx, &wy);
        ix += wx;
        iy += wy;
    }
    else SDL_GetGlobalMouseState(&ix, &iy);
    x = ix;
    y = iy;
    return true;
}

bool InputSource_Sdl::GetClientRect( int32_t &x, int32_t &y, int32_t &iWidth, int32_t &iHeight )
{
    x = y = iWidth = iHeight = 0;
    SDL_Window *p = static_cast<SDL_Window *>(Native());
    if (p == nullptr) return false;
    int ix = 0, iy = 0, w = 0, h = 0;
    SDL_GetWindowPosition(p, &ix, &iy);
    SDL_GetWindowSize(p, &w, &h);
    x = ix; y = iy; iWidth = w; iHeight = h;
    return true;
}

uint8_t InputSource_Sdl::GetButtons( )
{
    // Reading clears the gathered presses. A left click pressed and released between two calls
    // returns 0x01 once, then 0; a button still held keeps showing through SDL's state below.
    uint8_t iBits = iPressedSince;
    iPressedSince = 0;
    if (!VideoSubsystem::IsUp()) return 0;
    const Uint32 iMask = SDL_GetMouseState(nullptr, nullptr);
    for (uint8_t b = SDL_BUTTON_LEFT; b <= SDL_BUTTON_X2; ++b)
        if (iMask & SDL_BUTTON(b)) iBits |= ButtonBit(b);
    return iBits;
}

bool InputSource_Sdl::WarpPointer( int32_t x, int32_t y )
{
    SDL_Window *p = static_cast<SDL_Window *>(Native());
    if (p == nullptr) return false;
    // These coordinates are relative to the window, unlike the desktop ones from GetCursorPos.
    SDL_WarpMouseInWindow(p, x, y);
    return true;
}

void *InputSource_Sdl::Native( ) const
{
    // Looking the id up on each call, instead of keeping a pointer, yields null once the window
    // has been destroyed.
    return (iWindowID != 0 && VideoSubsystem::IsUp()) ? SDL_GetWindowFromID(iWindowID) : nullptr;
}

void InputSource_Sdl::Receive( const SDL_Event &e )
{
    // A press counts until the buttons are next read, even when released in between.
    if (e.type == SDL_MOUSEBUTTONDOWN) iPressedSince |= ButtonBit(e.button.button);
    // Comes after the press is recorded, so buttons count even with no window attached.
    if (iWindowID == 0) return;

    Event o;
    switch (e.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (e.key.windowID != iWindowID) return;
        o.eKind     = e.type == SDL_KEYDOWN ? Event::kKeyDown : Event::kKeyUp;
        o.bRepeat   = e.key.repeat != 0;
        o.iScancode = uint16_t(e.key.keysym.scancode);
        o.iKeycode  = LayoutCharacter(e.key.keysym.sym);
        break;
    case SDL_TEXTINPUT:
        if (e.text.windowID != iWindowID) return;
        o.eKind = Event::kText;
        std::memcpy(o.aText, e.text.text, sizeof(o.aText) - 1);
        o.aText[sizeof(o.aText) - 1] = 0;
        break;
    case SDL_MOUSEWHEEL:
    {
        if (e.wheel.windowID != iWindowID) return;
        // A flipped wheel reports reversed values; multiplying by -1 turns a preciseY of 1.0 into
        // -1.0, giving both directions one meaning.
        const float fSign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        o.eKind   = Event::kWheel;
        o.fWheelX = e.wheel.preciseX * fSign;
        o.fWheelY = e.wheel.preciseY * fSign;
        break;
    }
    case SDL_WINDOWEVENT:
        if (e.window.windowID != iWindowID) return;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)     o.eKind = Event::kFocusGained;
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)  o.eKind = Event::kFocusLost;
        else return;
        break;
    default:
        return;
    }
    Queue(o);
}

void InputSource_Sdl::Queue( const Event &e )
{
    // With 256 events waiting the new one is discarded, and those already queued keep their order.
    if (aEvents.size() < kQueueSize) aEvents.push_back(e);
}

}} // namespace Corvane::EngineCore
