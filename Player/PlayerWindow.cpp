/*
 * Creates the player window and drives the client through it, frame by frame. The window procedure
 * doesn't minimise or restore by itself: it records a focus change in the shared state, and a
 * later loop pass applies it once its countdown has run out. Each pass takes at most one message,
 * applies a change that is due, sleeps if minimised and runs one client frame. The window must
 * exist before the loop starts, and destroying it resets the state for the next one.
 */
#include "Player/PlayerWindow.h"
#include "EngineCore/Engine/VLMClient.h"

namespace Corvane { namespace Player {

using namespace EngineCore::Win32;

namespace {

// Filled by position, so the order must match the struct: several entries share a signature, and a
// swap would still compile.
const PlayerClientCalls kExportedCalls = {
    VLMClient_Stopped, VLMClient_IsFullScreen, VLMClient_SetFullscreen, VLMClient_Pause,
    VLMClient_SetGraphicContainer, VLMClient_SetInputContainer, VLMClient_RunOneFrame, EngineCore::Win32::Sleep,
};
const PlayerClientCalls *pCalls = &kExportedCalls;
PlayerShellState oState;

// The client rectangle goes to the client as both input and graphic container.
void HandClientRect( HWND h )
{
    RECT r;
    GetClientRect(h, &r);
    pCalls->SetInputContainer(h, r.left, r.top, r.right, r.bottom);
    pCalls->SetGraphicContainer(h, r.left, r.top, r.right, r.bottom);
}

} // namespace

const PlayerClientCalls &GetPlayerClientCalls( )
{
    return *pCalls;
}

void SetPlayerClientCalls( const PlayerClientCalls *p )
{
    // pCalls is never null, so callers use it untested. Only the pointer is kept: the table must
    // outlive its use.
    pCalls = p ? p : &kExportedCalls;
}

PlayerShellState &GetPlayerShellState( )
{
    return oState;
}

// A window larger than the desktop starts at its edge: the difference, taken unsigned, would put
// it far outside.
PlayerWindowPlacement ComputePlayerWindowPlacement( int32_t iDesktopWidth, int32_t iDesktopHeight, int32_t iWidth, int32_t iHeight )
{
    PlayerWindowPlacement p;
    // On a 1920x1080 desktop, 800x600 goes to (560, 240). If either size is zero or negative, both
    // are dropped: 960x540 at (480, 270).
    if (iWidth > 0 && iHeight > 0)
    {
        p.iWidth = iWidth;
        p.iHeight = iHeight;
        p.x = iDesktopWidth > iWidth ? int32_t(uint32_t(iDesktopWidth - iWidth) / 2) : 0;
        p.y = iDesktopHeight > iHeight ? int32_t(uint32_t(iDesktopHeight - iHeight) / 2) : 0;
        return p;
    }
    p.iWidth = iDesktopWidth / 2;
    p.iHeight = iDesktopHeight / 2;
    p.x = iDesktopWidth / 4;
    p.y = iDesktopHeight / 4;
    return p;
}

bool ComputeClientAreaGrowth( const RECT &w, const RECT &c, int32_t iWidth, int32_t iHeight, int32_t &iNewWidth, int32_t &iNewHeight )
{
    const int32_t iClientWidth = c.right - c.left, iClientHeight = c.bottom - c.top;
    if (iWidth <= 0 || iHeight <= 0 || iClientWidth == iWidth || iClientHeight == iHeight) return false;
    // The frame's share is kept: an 800x600 window with a 784x561 client area, asked for 800x600,
    // becomes 816x639.
    iNewWidth = (w.right - w.left) + (iWidth - iClientWidth);
    iNewHeight = (w.bottom - w.top) + (iHeight - iClientHeight);
    return true;
}

bool CreatePlayerWindow( void *hInstance, int32_t iWidth, int32_t iHeight, const char *pTitle, bool bResizable )
{
    WNDCLASSA oClass;
    oClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    oClass.lpfnWndProc = PlayerWindowProc;
    oClass.hInstance = hInstance;
    oClass.lpszClassName = kPlayerWindowClass;
    if (RegisterClassA(&oClass) == 0) return false;

    uint32_t iStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    if (!bResizable) iStyle &= ~WS_THICKFRAME;
    RECT oDesktop;
    GetWindowRect(GetDesktopWindow(), &oDesktop);
    const PlayerWindowPlacement p = ComputePlayerWindowPlacement(oDesktop.right, oDesktop.bottom, iWidth, iHeight);
    HWND h = CreateWindowExA(WS_EX_APPWINDOW, kPlayerWindowClass, pTitle, iStyle, p.x, p.y, p.iWidth, p.iHeight,
                             nullptr, nullptr, hInstance, nullptr);
    if (h == nullptr)
    {
        UnregisterClassA(kPlayerWindowClass, hInstance);
        return false;
    }
    oState.hWindow = h;

    RECT oWindow, oClient;
    GetWindowRect(h, &oWindow);
    GetClientRect(h, &oClient);
    int32_t iNewWidth = 0, iNewHeight = 0;
    if (ComputeClientAreaGrowth(oWindow, oClient, iWidth, iHeight, iNewWidth, iNewHeight))
        SetWindowPos(h, nullptr, 0, 0, iNewWidth, iNewHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);

    // Comes after the resize, so that the client gets the final area.
    HandClientRect(h);
    ShowWindow(h, SW_SHOW);
    SetForegroundWindow(h);
    SetFocus(h);
    return true;
}

void DestroyPlayerWindow( )
{
    if (oState.hWindow) DestroyWindow(oState.hWindow);
    UnregisterClassA(kPlayerWindowClass, nullptr);
    // Must follow DestroyWindow, whose WM_DESTROY sets bClosed; a flag left set would end the next
    // window's loop at once.
    oState = PlayerShellState();
}

LRESULT PlayerWindowProc( HWND hWnd, uint32_t iMessage, WPARAM wParam, LPARAM lParam )
{
    if (iMessage == WM_ERASEBKGND) return 1;
    PlayerShellState &s = oState;
    // Window and client calls made below can send messages straight back here. The counter lets
    // those nested messages through to the default handling only.
    if (s.iReentrancy == 0 && !pCalls->Stopped() && !s.bClosed)
    {
        ++s.iReentrancy;
        if (iMessage == WM_ACTIVATE && wParam == 0)
        {
            s.bWasFullscreen = pCalls->IsFullScreen();
            OutputDebugStringA(s.bWasFullscreen ? "inactive detect Fullscreen\n" : "inactive detect windowed\n");
            if (s.bWasFullscreen)
            {
                // One flag serves both directions, so an opposite change cancels the waiting one
                // instead of queuing behind it.
                if (s.bPending) s.bPending = false;
                else { s.bPending = true; s.bRestore = false; }
                s.iFrameCountdown = kFocusCountdown;
            }
        }
        else if (iMessage == WM_ACTIVATE && s.bWasFullscreen)
        {
            OutputDebugStringA(pCalls->IsFullScreen() ? "active would  detect Fullscreen\n" : "active would detect windowed\n");
            if (s.bPending) s.bPending = false;
            else { s.bPending = true; s.bRestore = true; }
            s.iFrameCountdown = kFocusCountdown;
        }
        else if (iMessage == WM_SIZE) HandClientRect(hWnd);
        --s.iReentrancy;
    }
    // Stands outside the guard, so a close arriving during nested handling is still noticed.
    if (iMessage == WM_CLOSE || iMessage == WM_DESTROY) s.bClosed = true;
    return DefWindowProcA(hWnd, iMessage, wParam, lParam);
}

bool PumpPlayerMessages( )
{
    MSG m;
    // GetMessage blocks on an empty queue, which would stall the frames, hence the peek first.
    if (!PeekMessageA(&m, oState.hWindow, 0, 0, PM_NOREMOVE)) return false;
    GetMessageA(&m, oState.hWindow, 0, 0);
    TranslateMessage(&m);
    DispatchMessageA(&m);
    return true;
}

void HandleMinimizeRestore( )
{
    PlayerShellState &s = oState;
    if (s.iReentrancy != 0 || pCalls->Stopped() || s.bClosed) return;
    // Also protects bWasFullscreen: a focus loss sent while the client leaves full screen would
    // record it as windowed, and regaining the focus would then queue no restore.
    ++s.iReentrancy;
    if (s.bRestore)
    {
        if (s.bWasFullscreen)
        {
            OutputDebugStringA("restore from Fullscreen\n");
            ShowWindow(s.hWindow, SW_RESTORE);
            // Left first if still reported, so that the next call is a real change of mode.
            if (pCalls->IsFullScreen()) pCalls->SetFullscreen(false);
            pCalls->SetFullscreen(true);
        }
        else
        {
            // Reached when another focus loss, with the client windowed, clears bWasFullscreen
            // while a restore waits.
            OutputDebugStringA("restore from windowed\n");
            ShowWindow(s.hWindow, SW_SHOWNORMAL);
            // WM_SIZE is ignored while the counter is raised, so the rectangle is handed over
            // here.
            HandClientRect(s.hWindow);
        }
        pCalls->Pause(false);
        s.iSleepTime = 0;
    }
    else
    {
        OutputDebugStringA(s.bWasFullscreen ? "reduce from Fullscreen\n" : "reduce from windowed\n");
        if (s.bWasFullscreen) pCalls->SetFullscreen(false);
        pCalls->SetGraphicContainer(s.hWindow, 0, 0, 0, 0);
        ShowWindow(s.hWindow, SW_SHOWMINNOACTIVE);
        pCalls->Pause(true);
        s.iSleepTime = kMinimisedSleepTime;
    }
    --s.iReentrancy;
    s.bPending = false;
}

void RunPlayerFramePass( )
{
    PlayerShellState &s = oState;
    PumpPlayerMessages();
    // The pass that pumps the focus message already counts: 3 becomes 2, then 1, and the third
    // pass acts. While minimised, a restore thus waits through two sleeps, about 200 ms.
    if (s.bPending && --s.iFrameCountdown <= 0)
    {
        HandleMinimizeRestore();
        s.iFrameCountdown = kFocusCountdown;
    }
    if (s.iSleepTime != 0) pCalls->Sleep(s.iSleepTime);
    // Runs even in the pass that closes the window, as bClosed is tested only between passes.
    pCalls->RunOneFrame();
    if (pCalls->Stopped()) s.bClosed = true;
}

void RunPlayerFrameLoop( )
{
    while (!oState.bClosed) RunPlayerFramePass();
}

}} // namespace Corvane::Player
