#pragma once
// The player window, its window procedure, the message step and the frame loop, with the handling
// of focus changes of a full-screen client: losing the focus makes a minimise pending, gaining it
// back within three loop passes cancels it; after a minimise, gaining the focus makes a restore
// pending. The shell reaches the client through the exported client interface only (the calls
// below; tests put their own in place). Main thread only.

#include "Platform/WindowSystem.h"

#include <cstdint>

namespace Corvane { namespace Player {

using EngineCore::Win32::HWND;

constexpr char      kPlayerWindowClass[]    = "VLMEngineOptions";
constexpr int32_t   kFocusCountdown         = 3;                    // loop passes before a pending change
constexpr uint32_t  kMinimisedSleepTime     = 100;                  // milliseconds per frame while minimised

// The client entries the window procedure and the frame loop call
struct PlayerClientCalls
{
    bool    (*Stopped)              ( );
    bool    (*IsFullScreen)         ( );
    bool    (*SetFullscreen)        ( bool bFullscreen );
    void    (*Pause)                ( bool bPause );
    void    (*SetGraphicContainer)  ( void *pWindow, int32_t iLeft, int32_t iTop, int32_t iRight, int32_t iBottom );
    void    (*SetInputContainer)    ( void *pWindow, int32_t iLeft, int32_t iTop, int32_t iRight, int32_t iBottom );
    bool    (*RunOneFrame)          ( );
    void    (*Sleep)                ( uint32_t iMilliseconds );
};
const PlayerClientCalls &GetPlayerClientCalls( );
void        SetPlayerClientCalls    ( const PlayerClientCalls *p ); // not owned; null: the exported interface

// The shell's state, shared by the window procedure and the frame loop
struct PlayerShellState
{
    HWND        hWindow             = nullptr;
    bool        bClosed             = false;                        // window closed or destroyed, or client stopped
    int32_t     iReentrancy         = 0;                            // focus, size and minimise/restore handling under way
    bool        bWasFullscreen      = false;                        // the client's mode when the focus was last lost
    bool        bPending            = false;                        // a minimise or restore waits
    bool        bRestore            = false;                        // the waiting change is a restore
    int32_t     iFrameCountdown     = kFocusCountdown;
    uint32_t    iSleepTime          = 0;                            // milliseconds per frame
};
PlayerShellState &GetPlayerShellState( );

// Placement on the desktop: centred at its size, or half the desktop's size at a quarter of it
struct PlayerWindowPlacement { int32_t x = 0, y = 0, iWidth = 0, iHeight = 0; };
PlayerWindowPlacement ComputePlayerWindowPlacement( int32_t iDesktopWidth, int32_t iDesktopHeight, int32_t iWidth, int32_t iHeight );
// The window size that gives the client area the requested size; false when nothing is to change
bool        ComputeClientAreaGrowth ( const EngineCore::Win32::RECT &oWindow, const EngineCore::Win32::RECT &oClient,
                                      int32_t iWidth, int32_t iHeight, int32_t &iNewWidth, int32_t &iNewHeight );

// The window: registered, created, placed, sized, shown, focused and handed to the client
bool        CreatePlayerWindow      ( void *hInstance, int32_t iWidth, int32_t iHeight, const char *pTitle, bool bResizable );
void        DestroyPlayerWindow     ( );                            // and its class; the state starts afresh
EngineCore::Win32::LRESULT PlayerWindowProc( HWND hWnd, uint32_t iMessage, EngineCore::Win32::WPARAM wParam, EngineCore::Win32::LPARAM lParam );

// The loop
bool        PumpPlayerMessages      ( );                            // at most one message; true when one was handled
void        HandleMinimizeRestore   ( );
void        RunPlayerFramePass      ( );                            // one pass of the loop
void        RunPlayerFrameLoop      ( );                            // until the closed flag is set

}} // namespace Corvane::Player
