/*
 * Offers a set of Win32 window and message calls on top of SDL. Registered classes, live windows
 * and waiting messages sit in three shared containers without locks, so calls must stay on one
 * thread. SDL events are pulled in when messages are peeked, then translated and appended to the
 * queue; DispatchMessageA hands a message to the procedure stored with its window. SendMessageA
 * skips the queue and calls that procedure at once. A window handle is the address of its Window
 * object and is looked up in aWindows before use.
 */
#include "Platform/WindowSystem.h"
#include "Platform/DisplayPlatform.h"
#include "Platform/Sdl/GLPlatform_Sdl.h"
#include "Platform/Sdl/InputSource_Sdl.h"
#include "Platform/Sdl/JoypadSource_Sdl.h"
#include "Platform/VideoSubsystem.h"
#include "Platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <string>
#include <thread>
#include <vector>

namespace Corvane { namespace EngineCore { namespace Win32 {

namespace {

struct WindowClass { std::string sName; WNDPROC pProc; uint32_t iStyle; };
struct WindowEntry { Window *pWindow; WNDPROC pProc; };

std::vector<WindowClass>    aClasses;
std::vector<WindowEntry>    aWindows;
std::deque<MSG>             aQueue;
// It has no entry in aWindows, so calls that go through Native fail for this handle; GetWindowRect
// treats it separately.
char                        cDesktop;                       // the desktop's handle is this address

// The pointer is good only until aWindows changes. A window procedure can cause that, so look the
// window up again after calling one.
WindowEntry *Find( HWND h )
{
    for (WindowEntry &e : aWindows) if (e.pWindow == h) return &e;
    return nullptr;
}

SDL_Window *Native( HWND h )
{
    WindowEntry *e = Find(h);
    return e ? static_cast<SDL_Window *>(e->pWindow->GetNativeHandle()) : nullptr;
}

HWND FromNative( SDL_Window *p )
{
    Window *w = p ? Window::FromNativeHandle(p) : nullptr;
    // Windows that CreateWindowExA did not make are dropped here, so they get no messages and
    // never show up as the focus.
    return w && Find(w) ? w : nullptr;
}

void Queue( HWND h, uint32_t iMessage, WPARAM wParam, LPARAM lParam )
{
    MSG m;
    m.hwnd = h; m.message = iMessage; m.wParam = wParam; m.lParam = lParam;
    aQueue.push_back(m);
}

// The window system's events as messages. Every event also goes to the input source, which keeps
// the keys, text, wheel and focus changes of the window that input is read for, and to the joypad
// source, which keeps device arrivals and removals; other kinds are not for the window layer.
void Translate( const SDL_Event &e )
{
    // Both sources see the event before any of the returns below, so quit and joystick events
    // reach them as well.
    InputSource_Sdl::ReceiveEvent(e);
    JoypadSource_Sdl::ReceiveEvent(e);
    if (e.type == SDL_QUIT)
    {
        // The message is queued, not sent, and the windows stay registered until DestroyWindow is
        // called.
        for (const WindowEntry &w : aWindows) Queue(w.pWindow, WM_DESTROY, 0, 0);
        return;
    }
    if (e.type != SDL_WINDOWEVENT) return;
    HWND h = FromNative(SDL_GetWindowFromID(e.window.windowID));
    if (h == nullptr) return;
    switch (e.window.event)
    {
    case SDL_WINDOWEVENT_FOCUS_GAINED:  Queue(h, WM_ACTIVATE, WA_ACTIVE, 0);   break;
    case SDL_WINDOWEVENT_FOCUS_LOST:    Queue(h, WM_ACTIVATE, WA_INACTIVE, 0); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // Width goes in the low 16 bits, height in the high 16: 1280 by 720 gives 0x02D00500. The
        // masks keep a large width from spilling into the height.
        Queue(h, WM_SIZE, 0, LPARAM((uint32_t(e.window.data1) & 0xFFFFu) | ((uint32_t(e.window.data2) & 0xFFFFu) << 16)));
        break;
    case SDL_WINDOWEVENT_CLOSE:         Queue(h, WM_CLOSE, 0, 0);              break;
    default: break;
    }
}

// The event watches do what they recorded once the pump has returned.
void PumpEvents( )
{
    // Joypads may be in use without video, and their arrivals and removals still need the event
    // loop.
    if (VideoSubsystem::IsUp() || JoypadSource_Sdl::IsStarted())
    {
        SDL_Event e;
        while (SDL_PollEvent(&e)) Translate(e);
    }
    DisplayPlatform::GetInstance()->RunAfterPump();
}

bool Matches( const MSG &m, HWND h, uint32_t iFirst, uint32_t iLast )
{
    if (h != nullptr && m.hwnd != h) return false;
    // Two zeros mean no filter; otherwise both ends are included.
    return (iFirst == 0 && iLast == 0) || (m.message >= iFirst && m.message <= iLast);
}

void Borders( SDL_Window *p, int &iTop, int &iLeft, int &iBottom, int &iRight )
{
    iTop = iLeft = iBottom = iRight = 0;
    // Zeroed again on failure, so that callers' sums fall back to the client area.
    if (SDL_GetWindowBordersSize(p, &iTop, &iLeft, &iBottom, &iRight) != 0) iTop = iLeft = iBottom = iRight = 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Classes and windows

uint16_t RegisterClassA( const WNDCLASSA *p )
{
    if (p == nullptr || p->lpfnWndProc == nullptr || p->lpszClassName == nullptr || p->lpszClassName[0] == 0) return 0;
    for (const WindowClass &c : aClasses) if (c.sName == p->lpszClassName) return 0;
    aClasses.push_back({ p->lpszClassName, p->lpfnWndProc, p->style });
    // Zero is kept for failure, and the first class gets 0xC001. Windows are created by class
    // name, not by this number.
    return uint16_t(0xC000u + aClasses.size());
}

bool UnregisterClassA( const char *pName, void * )
{
    if (pName == nullptr) return false;
    for (auto i = aClasses.begin(); i != aClasses.end(); ++i)
    {
        if (i->sName != pName) continue;
        aClasses.erase(i);
        return true;
    }
    return false;
}

HWND CreateWindowExA( uint32_t, const char *pClassName, const char *pTitle, uint32_t iStyle, int32_t x, int32_t y,
                      int32_t iWidth, int32_t iHeight, HWND, void *, void *, void * )
{
    if (pClassName == nullptr) return nullptr;
    const WindowClass *pClass = nullptr;
    for (const WindowClass &c : aClasses) if (c.sName == pClassName) pClass = &c;
    if (pClass == nullptr) return nullptr;
    // Sizes are narrowed to 16 bits, so they are limited first: 0 becomes 1, and 70000 becomes
    // 65535 instead of wrapping to 4464.
    const uint16_t w = uint16_t(std::clamp(iWidth, 1, 0xFFFF)), h = uint16_t(std::clamp(iHeight, 1, 0xFFFF));
    const uint32_t iFlags = Window::kFlagHidden | ((iStyle & WS_THICKFRAME) ? Window::kFlagResizable : 0u);
    // A window of a class with its own device context is one that OpenGL draws into: the window
    // system fixes a surface's pixel format when it makes the window, so it gets the standard one
    // now (without GL at hand, a plain window).
    Window *pWindow = nullptr;
    if (pClass->iStyle & CS_OWNDC) pWindow = Window::Create(pTitle, x, y, w, h, iFlags | Window::kFlagOpenGL, GLPlatform_Sdl::kFormatStandard);
    // Serves ordinary classes and is also the second try when the OpenGL window could not be made.
    if (pWindow == nullptr) pWindow = Window::Create(pTitle, x, y, w, h, iFlags, 0);
    if (pWindow == nullptr) return nullptr;
    // The procedure is copied from the class, so a window keeps working after its class is
    // unregistered.
    aWindows.push_back({ pWindow, pClass->pProc });
    return pWindow;
}

bool DestroyWindow( HWND h )
{
    if (Find(h) == nullptr) return false;
    // Sent while the window is still registered, so the procedure can use the handle for its last
    // cleanup.
    SendMessageA(h, WM_DESTROY, 0, 0);
    WindowEntry *e = Find(h);                                       // the procedure may have destroyed it
    if (e == nullptr) return true;
    Window *pWindow = e->pWindow;
    aWindows.erase(aWindows.begin() + (e - aWindows.data()));
    // Waiting messages for h go too, since a later window could get the same address and would
    // receive them.
    aQueue.erase(std::remove_if(aQueue.begin(), aQueue.end(), [h]( const MSG &m ) { return m.hwnd == h; }), aQueue.end());
    pWindow->Destroy();
    return true;
}

bool IsWindow( HWND h )
{
    return h != nullptr && Find(h) != nullptr;
}

HWND GetDesktopWindow( )
{
    return &cDesktop;
}

bool GetWindowRect( HWND h, RECT *r )
{
    if (r == nullptr) return false;
    *r = RECT();
    if (h == &cDesktop)
    {
        VideoSubsystem::Scope oVideo;
        SDL_DisplayMode m;
        if (!oVideo.IsUp() || SDL_GetDesktopDisplayMode(0, &m) != 0) return false;
        r->right = m.w;
        r->bottom = m.h;
        return true;
    }
    SDL_Window *p = Native(h);
    if (p == nullptr) return false;
    int x = 0, y = 0, w = 0, hh = 0, iTop, iLeft, iBottom, iRight;
    SDL_GetWindowPosition(p, &x, &y);
    SDL_GetWindowSize(p, &w, &hh);
    Borders(p, iTop, iLeft, iBottom, iRight);
    // SDL's position and size are those of the client area, so the borders are added outside. A
    // 640 by 480 client at 100, 130 with borders of 30 on top and 2 elsewhere gives left 98, top
    // 100, right 742, bottom 612.
    r->left = x - iLeft; r->top = y - iTop; r->right = x + w + iRight; r->bottom = y + hh + iBottom;
    return true;
}

bool GetClientRect( HWND h, RECT *r )
{
    if (r == nullptr) return false;
    *r = RECT();
    SDL_Window *p = Native(h);
    if (p == nullptr) return false;
    int w = 0, hh = 0;
    SDL_GetWindowSize(p, &w, &hh);
    r->right = w;
    r->bottom = hh;
    return true;
}

bool SetWindowPos( HWND h, HWND, int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t iFlags )
{
    SDL_Window *p = Native(h);
    if (p == nullptr) return false;
    int iTop, iLeft, iBottom, iRight;
    Borders(p, iTop, iLeft, iBottom, iRight);
    // The reverse of GetWindowRect: cx and cy include the borders. With 30 on top and 2 elsewhere,
    // 644 by 512 gives a client of 640 by 480; at least 1 is kept each way.
    SDL_SetWindowSize(p, std::max(1, cx - iLeft - iRight), std::max(1, cy - iTop - iBottom));
    if (!(iFlags & SWP_NOMOVE)) SDL_SetWindowPosition(p, x + iLeft, y + iTop);
    return true;
}

bool ShowWindow( HWND h, int iCommand )
{
    SDL_Window *p = Native(h);
    if (p == nullptr) return false;
    // Read before the switch, because the result is the visibility before the call.
    const bool bWasShown = (SDL_GetWindowFlags(p) & SDL_WINDOW_SHOWN) != 0;
    switch (iCommand)
    {
    case 0:                     SDL_HideWindow(p); break;
    case SW_SHOWMINNOACTIVE:    SDL_ShowWindow(p); SDL_MinimizeWindow(p); break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:            SDL_ShowWindow(p); SDL_RestoreWindow(p); break;
    default:                    SDL_ShowWindow(p); break;
    }
    return bWasShown;
}

bool SetForegroundWindow( HWND h )
{
    SDL_Window *p = Native(h);
    if (p == nullptr) return false;
    SDL_RaiseWindow(p);
    return true;
}

HWND SetFocus( HWND h )
{
    HWND hPrevious = GetFocus();
    // A null or unknown h leaves the focus alone and still returns the window that had it.
    if (SDL_Window *p = Native(h)) SDL_SetWindowInputFocus(p);
    return hPrevious;
}

HWND GetFocus( )
{
    return VideoSubsystem::IsUp() ? FromNative(SDL_GetKeyboardFocus()) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Messages

bool PeekMessageA( MSG *pMsg, HWND h, uint32_t iFirst, uint32_t iLast, uint32_t iRemove )
{
    PumpEvents();
    for (auto i = aQueue.begin(); i != aQueue.end(); ++i)
    {
        if (!Matches(*i, h, iFirst, iLast)) continue;
        if (pMsg) *pMsg = *i;
        // Without PM_REMOVE the message stays and a later call can find it again. Erasing
        // invalidates i, so the loop must end here.
        if (iRemove & PM_REMOVE) aQueue.erase(i);
        return true;
    }
    return false;
}

bool GetMessageA( MSG *pMsg, HWND h, uint32_t iFirst, uint32_t iLast )
{
    while (!PeekMessageA(pMsg, h, iFirst, iLast, PM_REMOVE))
    {
        // With a null event pointer SDL leaves the event in its queue for the next PumpEvents. The
        // 10 ms limit makes the loop also look again for messages that do not come from SDL.
        if (VideoSubsystem::IsUp()) SDL_WaitEventTimeout(nullptr, 10);
        else Sleep(10);
    }
    return true;
}

bool TranslateMessage( const MSG * )
{
    return false;
}

LRESULT DispatchMessageA( const MSG *pMsg )
{
    return pMsg ? SendMessageA(pMsg->hwnd, pMsg->message, pMsg->wParam, pMsg->lParam) : 0;
}

LRESULT SendMessageA( HWND h, uint32_t iMessage, WPARAM wParam, LPARAM lParam )
{
    WindowEntry *e = Find(h);
    // The entry is not touched after the call, because the procedure may destroy its window. An
    // unknown or null handle gives 0.
    return e ? e->pProc(h, iMessage, wParam, lParam) : 0;
}

bool PostMessageA( HWND h, uint32_t iMessage, WPARAM wParam, LPARAM lParam )
{
    // A null h is accepted and queued without a window; only a reader that passes a null h gets
    // it, and dispatching it returns 0.
    if (h != nullptr && Find(h) == nullptr) return false;
    Queue(h, iMessage, wParam, lParam);
    return true;
}

// Nothing to do by default: a close request does not destroy the window here, its owner does
// once it has let go of everything that draws into it.
LRESULT DefWindowProcA( HWND, uint32_t, WPARAM, LPARAM )
{
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Process services

void Sleep( uint32_t iMilliseconds )
{
    std::this_thread::sleep_for(std::chrono::milliseconds(iMilliseconds));
}

void OutputDebugStringA( const char *pText )
{
    if (pText == nullptr) return;
    std::fputs(pText, stderr);
    std::fflush(stderr);
}

bool GetCursorPos( POINT *p )
{
    if (p == nullptr) return false;
    *p = POINT();
    if (!VideoSubsystem::IsUp()) return false;
    int x = 0, y = 0;
    // Gives desktop coordinates, not relative to a window, as GetWindowRect does.
    SDL_GetGlobalMouseState(&x, &y);
    p->x = x;
    p->y = y;
    return true;
}

}}} // namespace Corvane::EngineCore::Win32
