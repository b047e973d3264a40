#pragma once
// The window-message layer of the player shell, under the names of the calls it stands in for:
// window classes with a window procedure, top-level windows (platform Windows), their rectangles,
// show states and focus, and a message queue. The window system's events become messages: focus
// gained or lost -> WM_ACTIVATE (wParam WA_ACTIVE or WA_INACTIVE), size changes -> WM_SIZE, a
// window's close request -> WM_CLOSE, the quit event (the window system turns SIGINT and SIGTERM
// into one) -> WM_DESTROY for every window; every event also goes to the input source (InputSource.h)
// and to the joypad source (JoypadSource.h).
// PostMessageA queues a message of one's own (tests inject events so). Main thread only.

#include <cstdint>

namespace Corvane { namespace EngineCore { namespace Win32 {

typedef void       *HWND;                                   // a platform Window (Platform/Window.h)
typedef uintptr_t   WPARAM;
typedef intptr_t    LPARAM;
typedef intptr_t    LRESULT;
typedef LRESULT   (*WNDPROC)( HWND hWnd, uint32_t iMessage, WPARAM wParam, LPARAM lParam );

struct RECT  { int32_t left = 0, top = 0, right = 0, bottom = 0; };
struct POINT { int32_t x = 0, y = 0; };
struct MSG   { HWND hwnd = nullptr; uint32_t message = 0; WPARAM wParam = 0; LPARAM lParam = 0; };

struct WNDCLASSA
{
    uint32_t    style           = 0;
    WNDPROC     lpfnWndProc     = nullptr;
    void       *hInstance       = nullptr;
    const char *lpszClassName   = nullptr;
};

// Messages
constexpr uint32_t WM_DESTROY       = 0x0002;
constexpr uint32_t WM_SIZE          = 0x0005;               // lParam: client width | height << 16
constexpr uint32_t WM_ACTIVATE      = 0x0006;
constexpr uint32_t WM_CLOSE         = 0x0010;
constexpr uint32_t WM_ERASEBKGND    = 0x0014;
constexpr uint32_t WM_COMMAND       = 0x0111;               // wParam: menu command
constexpr WPARAM   WA_INACTIVE      = 0;
constexpr WPARAM   WA_ACTIVE        = 1;

// Class and window styles
constexpr uint32_t CS_VREDRAW           = 0x0001;
constexpr uint32_t CS_HREDRAW           = 0x0002;
constexpr uint32_t CS_OWNDC             = 0x0020;
constexpr uint32_t WS_THICKFRAME        = 0x00040000;       // resizable
constexpr uint32_t WS_OVERLAPPEDWINDOW  = 0x00CF0000;
constexpr uint32_t WS_CLIPCHILDREN      = 0x02000000;
constexpr uint32_t WS_CLIPSIBLINGS      = 0x04000000;
constexpr uint32_t WS_EX_APPWINDOW      = 0x00040000;

// Show commands, position flags, peek flags
constexpr int      SW_SHOWNORMAL        = 1;
constexpr int      SW_SHOW              = 5;
constexpr int      SW_SHOWMINNOACTIVE   = 7;
constexpr int      SW_RESTORE           = 9;
constexpr uint32_t SWP_NOMOVE           = 0x0002;
constexpr uint32_t SWP_NOZORDER         = 0x0004;
constexpr uint32_t SWP_FRAMECHANGED     = 0x0020;
constexpr uint32_t PM_NOREMOVE          = 0x0000;
constexpr uint32_t PM_REMOVE            = 0x0001;

// Classes: 0 when the class has no name or procedure or is registered already
uint16_t    RegisterClassA      ( const WNDCLASSA *pClass );
bool        UnregisterClassA    ( const char *pClassName, void *hInstance );

// Windows: created hidden unless shown; WS_THICKFRAME makes them resizable. The window rectangle
// holds the frame around the client area (none under a window system without decorations).
HWND        CreateWindowExA     ( uint32_t iExStyle, const char *pClassName, const char *pTitle, uint32_t iStyle,
                                  int32_t x, int32_t y, int32_t iWidth, int32_t iHeight,
                                  HWND hParent, void *hMenu, void *hInstance, void *pParam );
bool        DestroyWindow       ( HWND hWnd );              // WM_DESTROY reaches the procedure first
bool        IsWindow            ( HWND hWnd );              // a live window made by CreateWindowExA
HWND        GetDesktopWindow    ( );                        // its rectangle is the primary display's
bool        GetWindowRect       ( HWND hWnd, RECT *pRect );
bool        GetClientRect       ( HWND hWnd, RECT *pRect ); // left and top 0
bool        SetWindowPos        ( HWND hWnd, HWND hInsertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t iFlags );
bool        ShowWindow          ( HWND hWnd, int iCommand );
bool        SetForegroundWindow ( HWND hWnd );
HWND        SetFocus            ( HWND hWnd );              // the window that had the focus
HWND        GetFocus            ( );                        // the window with the keyboard focus, or null

// Messages
bool        PeekMessageA        ( MSG *pMsg, HWND hWnd, uint32_t iFirst, uint32_t iLast, uint32_t iRemove );
bool        GetMessageA         ( MSG *pMsg, HWND hWnd, uint32_t iFirst, uint32_t iLast );  // waits for one
bool        TranslateMessage    ( const MSG *pMsg );        // no character messages here: false
LRESULT     DispatchMessageA    ( const MSG *pMsg );        // the window's procedure
LRESULT     SendMessageA        ( HWND hWnd, uint32_t iMessage, WPARAM wParam, LPARAM lParam );
bool        PostMessageA        ( HWND hWnd, uint32_t iMessage, WPARAM wParam, LPARAM lParam );
LRESULT     DefWindowProcA      ( HWND hWnd, uint32_t iMessage, WPARAM wParam, LPARAM lParam );

// Process services the shell uses
void        Sleep               ( uint32_t iMilliseconds );
void        OutputDebugStringA  ( const char *pText );      // standard error
bool        GetCursorPos        ( POINT *pPoint );          // desktop coordinates; (0, 0) and false without a window system

}}} // namespace Corvane::EngineCore::Win32
