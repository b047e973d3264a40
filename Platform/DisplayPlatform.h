#pragma once
// The display and window services that full-screen switching needs: the primary display's bounds,
// modes and name, a mode test, the placement and style of a top-level window (position and size of
// its client area, border, always on top), raising it, mouse capture, full screen with a display
// mode or at the desktop's size, leaving full screen, and event watches.
//
// Windows are platform windows (Platform/Window.h in the window system's implementation). An event
// watch sees window events while the window system pumps them: it may only record what it saw (no
// window call may re-enter the pump there). Once the message layer's pump has returned it calls
// RunAfterPump, which calls every watch's after-pump function: that is where the recorded work is
// done. Watches never consume events. Main thread only.

#include "EngineCore/LowLevel/Core/String.h"
#include "Platform/Display.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class DisplayPlatform
{
public:
    // What a watch is told: the window lost the keyboard focus (and whether it is minimised now)
    struct WindowEvent
    {
        void       *pWindow     = nullptr;
        bool        bMinimized  = false;
    };
    typedef void      (*WatchFunction)      ( void *pUser, const WindowEvent &e );     // inside the pump
    typedef void      (*AfterPumpFunction)  ( void *pUser );                           // after it

    virtual            ~DisplayPlatform         ( )                 { }

    // The primary display
    virtual bool        GetDesktopBounds        ( int32_t &x, int32_t &y, uint16_t &iWidth, uint16_t &iHeight ) = 0;
    virtual bool        GetMode                 ( int32_t iNumber, Display::Mode &oOut ) = 0;     // Display::kCurrentSettings, else 0, 1, 2 ...
    virtual bool        TestMode                ( uint16_t iWidth, uint16_t iHeight ) = 0;        // the closest mode has this size
    virtual bool        GetDisplayName          ( String &sOut ) = 0;                             // false when none is reported

    // Windows: placement of the client area in desktop coordinates, and style
    virtual bool        GetWindowPosition       ( void *pWindow, int32_t &x, int32_t &y ) = 0;
    virtual bool        GetWindowSize           ( void *pWindow, uint16_t &iWidth, uint16_t &iHeight ) = 0;
    virtual void        SetWindowPosition       ( void *pWindow, int32_t x, int32_t y ) = 0;
    virtual void        SetWindowSize           ( void *pWindow, uint16_t iWidth, uint16_t iHeight ) = 0;
    virtual bool        IsWindowBordered        ( void *pWindow ) = 0;
    virtual void        SetWindowBordered       ( void *pWindow, bool b ) = 0;
    virtual bool        IsWindowAlwaysOnTop     ( void *pWindow ) = 0;
    virtual void        SetWindowAlwaysOnTop    ( void *pWindow, bool b ) = 0;
    virtual void        RaiseWindow             ( void *pWindow ) = 0;             // foreground, active, keyboard focus
    virtual void        CaptureMouse            ( bool b ) = 0;                    // for the focused window

    // Full screen: with the display changed to the mode of that size (false when the display
    // cannot take it), or at the desktop's size without a change. Leaving full screen puts the
    // window back in its place among the others; RestoreDesktopMode gives the display its own
    // mode back (false when it cannot).
    virtual bool        EnterFullScreenMode     ( void *pWindow, uint16_t iWidth, uint16_t iHeight ) = 0;
    virtual bool        EnterFullScreenDesktop  ( void *pWindow ) = 0;
    virtual bool        LeaveFullScreen         ( void *pWindow ) = 0;
    virtual bool        RestoreDesktopMode      ( void *pWindow ) = 0;

    // Event watches of one window (null: every window); one per (watch, user) pair
    virtual bool        AddEventWatch           ( void *pWindow, WatchFunction pfnWatch, AfterPumpFunction pfnAfterPump, void *pUser ) = 0;
    virtual void        RemoveEventWatch        ( WatchFunction pfnWatch, void *pUser ) = 0;
    virtual void        RunAfterPump            ( ) = 0;

    // The services in use
    static DisplayPlatform *GetInstance         ( );                // the window system's unless one is installed
    static void         Install                 ( DisplayPlatform *p );    // not owned; null restores the window system's

private:
    static DisplayPlatform *pInstalled;
};

}} // namespace Corvane::EngineCore
