#pragma once
// A display platform for unit tests: one primary display with scripted bounds, modes and name,
// windows as tokens with a recorded placement and style, and every call that changes something
// (and every mode test) logged by name. Event watches run when the test injects an event; the
// after-pump step runs when the test says the pump has returned.
//
//   FakeDisplayPlatform p;                              // installs itself, uninstalls when destroyed
//   void *w = p.MakeWindow(100, 50, 640, 480);
//   p.aRefusedSizes = { { 800, 600 } };                 // the mode test fails for that size
//   ... SwitchToFullScreen(800, 600) ...
//   EXPECT_EQ(p.aCalls, (std::vector<std::string>{ "TestMode(800x600)", "TestMode(1920x1080)", ... }));
//   p.InjectFocusLoss(w, false);                        // watches record
//   p.RunAfterPump();                                   // and act

#include "Platform/DisplayPlatform.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class FakeDisplayPlatform : public Corvane::EngineCore::DisplayPlatform
{
public:
    struct WindowState
    {
        int32_t     x = 0, y = 0;
        uint16_t    iWidth = 0, iHeight = 0;
        bool        bBordered = true, bAlwaysOnTop = false;
        int         iFullScreen = 0;                    // 0 windowed, 1 with a display mode, 2 at the desktop size
    };

                FakeDisplayPlatform     ( );
               ~FakeDisplayPlatform     ( ) override;

    bool        GetDesktopBounds        ( int32_t &x, int32_t &y, uint16_t &iWidth, uint16_t &iHeight ) override;
    bool        GetMode                 ( int32_t iNumber, Corvane::EngineCore::Display::Mode &oOut ) override;
    bool        TestMode                ( uint16_t iWidth, uint16_t iHeight ) override;
    bool        GetDisplayName          ( Corvane::EngineCore::String &sOut ) override;
    bool        GetWindowPosition       ( void *pWindow, int32_t &x, int32_t &y ) override;
    bool        GetWindowSize           ( void *pWindow, uint16_t &iWidth, uint16_t &iHeight ) override;
    void        SetWindowPosition       ( void *pWindow, int32_t x, int32_t y ) override;
    void        SetWindowSize           ( void *pWindow, uint16_t iWidth, uint16_t iHeight ) override;
    bool        IsWindowBordered        ( void *pWindow ) override;
    void        SetWindowBordered       ( void *pWindow, bool b ) override;
    bool        IsWindowAlwaysOnTop     ( void *pWindow ) override;
    void        SetWindowAlwaysOnTop    ( void *pWindow, bool b ) override;
    void        RaiseWindow             ( void *pWindow ) override;
    void        CaptureMouse            ( bool b ) override;
    bool        EnterFullScreenMode     ( void *pWindow, uint16_t iWidth, uint16_t iHeight ) override;
    bool        EnterFullScreenDesktop  ( void *pWindow ) override;
    bool        LeaveFullScreen         ( void *pWindow ) override;
    bool        RestoreDesktopMode      ( void *pWindow ) override;
    bool        AddEventWatch           ( void *pWindow, WatchFunction pfnWatch, AfterPumpFunction pfnAfterPump, void *pUser ) override;
    void        RemoveEventWatch        ( WatchFunction pfnWatch, void *pUser ) override;
    void        RunAfterPump            ( ) override;

    // Script
    int32_t             iDesktopX           = 0;
    int32_t             iDesktopY           = 0;
    uint16_t            iDesktopWidth       = 1920;
    uint16_t            iDesktopHeight      = 1080;
    bool                bFailDesktopBounds  = false;
    std::vector<Corvane::EngineCore::Display::Mode> aModes;       // listed modes, in listing order
    std::set<std::pair<uint16_t, uint16_t>> aRefusedSizes;          // the mode test fails for these
    std::string         sName               = "Fake display adapter";  // empty: none reported
    bool                bFailFullScreenMode = false;
    bool                bFailRestoreDesktop = false;

    // Record
    std::vector<std::string> aCalls;                    // "SetWindowSize(800x600)", "TestMode(800x600)" ...
    std::map<void *, WindowState> aWindows;
    bool                bMouseCaptured      = false;
    bool                bDisplayChanged     = false;    // a full screen with a display mode is on
    size_t              WatchCount          ( ) const   { return aWatches.size(); }

    // A window of the test, and events
    void       *MakeWindow              ( int32_t x, int32_t y, uint16_t iWidth, uint16_t iHeight );
    void        InjectFocusLoss         ( void *pWindow, bool bMinimized );    // the pump: watches only

private:
    struct Watch { void *pWindow; WatchFunction pfnWatch; AfterPumpFunction pfnAfterPump; void *pUser; };
    WindowState        &State           ( void *pWindow );
    std::vector<Watch>  aWatches;
    uintptr_t           iNextToken          = 0x7000;
};
