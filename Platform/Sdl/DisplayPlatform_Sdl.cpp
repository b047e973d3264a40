/*
 * Answers display questions and changes windows through SDL, and tells registered watches when a
 * window loses the focus. Window calls take an engine Window as void* and reach the SDL window
 * through Native. Watches work in two steps: OnEvent calls pfnWatch while SDL is queuing the
 * event, and RunAfterPump later calls pfnAfterPump for work that has to wait until pumping is
 * over. Both steps read aWatches, which also decides when the SDL hook is installed.
 */
#include "Platform/DisplayPlatform.h"
#include "Platform/VideoSubsystem.h"
#include "Platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace Corvane { namespace EngineCore {

namespace {

// The primary display is SDL's display 0.
constexpr int kPrimaryDisplay = 0;

// The pointer must really be a Window: the cast from void* checks nothing, and an SDL_Window
// passed here would be misread. Null gives null, which callers treat as failure or as nothing to
// do.
SDL_Window *Native( void *pWindow )
{
    return pWindow ? static_cast<SDL_Window *>(static_cast<Window *>(pWindow)->GetNativeHandle()) : nullptr;
}

uint16_t ClampSide( int v )
{
    // Without the limits the cast would wrap: 70000 would become 4464, while here it becomes
    // 65535, and -5 becomes 0.
    return uint16_t(v < 0 ? 0 : (v > 65535 ? 65535 : v));
}

// One registration, identified by pfnWatch and pUser together. A null pWindow means every engine
// window, and pfnAfterPump may be null when there is no later work.
struct Watch
{
    void                               *pWindow;
    DisplayPlatform::WatchFunction      pfnWatch;
    DisplayPlatform::AfterPumpFunction  pfnAfterPump;
    void                               *pUser;
};

class DisplayPlatform_Sdl : public DisplayPlatform
{
public:
    bool GetDesktopBounds( int32_t &x, int32_t &y, uint16_t &iWidth, uint16_t &iHeight ) override
    {
        // Outputs are cleared first, so a failed call leaves zeros and not the caller's old
        // values.
        x = y = 0;
        iWidth = iHeight = 0;
        VideoSubsystem::Scope oVideo;
        SDL_Rect r;
        if (!oVideo.IsUp() || SDL_GetDisplayBounds(kPrimaryDisplay, &r) != 0 || r.w <= 0 || r.h <= 0) return false;
        x = r.x;
        y = r.y;
        iWidth  = ClampSide(r.w);
        iHeight = ClampSide(r.h);
        return true;
    }

    bool GetMode( int32_t iNumber, Display::Mode &oOut ) override
    {
        return Display::EnumSettings(iNumber, oOut);
    }

    bool TestMode( uint16_t iWidth, uint16_t iHeight ) override
    {
        VideoSubsystem::Scope oVideo;
        if (!oVideo.IsUp() || iWidth == 0 || iHeight == 0) return false;
        SDL_DisplayMode oWanted = { 0, iWidth, iHeight, 0, nullptr }, oClosest;
        // SDL answers with a mode at least as large as the one wanted, so a result alone proves
        // nothing. If 1000x700 is asked for and 1024x768 is the nearest, the size comparison turns
        // it down.
        return SDL_GetClosestDisplayMode(kPrimaryDisplay, &oWanted, &oClosest) != nullptr &&
               oClosest.w == iWidth && oClosest.h == iHeight;
    }

    bool GetDisplayName( String &sOut ) override
    {
        return Display::GetPrimaryAdapter(sOut);
    }

    bool GetWindowPosition( void *pWindow, int32_t &x, int32_t &y ) override
    {
        x = y = 0;
        SDL_Window *p = Native(pWindow);
        if (p == nullptr) return false;
        int ix = 0, iy = 0;
        SDL_GetWindowPosition(p, &ix, &iy);
        x = ix;
        y = iy;
        return true;
    }

    bool GetWindowSize( void *pWindow, uint16_t &iWidth, uint16_t &iHeight ) override
    {
        iWidth = iHeight = 0;
        SDL_Window *p = Native(pWindow);
        if (p == nullptr) return false;
        int w = 0, h = 0;
        SDL_GetWindowSize(p, &w, &h);
        iWidth  = ClampSide(w);
        iHeight = ClampSide(h);
        return true;
    }

    void SetWindowPosition( void *pWindow, int32_t x, int32_t y ) override
    {
        if (SDL_Window *p = Native(pWindow)) SDL_SetWindowPosition(p, x, y);
    }

    void SetWindowSize( void *pWindow, uint16_t iWidth, uint16_t iHeight ) override
    {
        // SDL rejects a side of zero, so 0 is raised to 1: a request for 0x600 sets 1x600.
        if (SDL_Window *p = Native(pWindow)) SDL_SetWindowSize(p, std::max<int>(1, iWidth), std::max<int>(1, iHeight));
    }

    bool IsWindowBordered( void *pWindow ) override
    {
        SDL_Window *p = Native(pWindow);
        return p != nullptr && !(SDL_GetWindowFlags(p) & SDL_WINDOW_BORDERLESS);
    }

    void SetWindowBordered( void *pWindow, bool b ) override
    {
        if (SDL_Window *p = Native(pWindow)) SDL_SetWindowBordered(p, b ? SDL_TRUE : SDL_FALSE);
    }

    bool IsWindowAlwaysOnTop( void *pWindow ) override
    {
        SDL_Window *p = Native(pWindow);
        return p != nullptr && (SDL_GetWindowFlags(p) & SDL_WINDOW_ALWAYS_ON_TOP);
    }

    void SetWindowAlwaysOnTop( void *pWindow, bool b ) override
    {
        if (SDL_Window *p = Native(pWindow)) SDL_SetWindowAlwaysOnTop(p, b ? SDL_TRUE : SDL_FALSE);
    }

    void RaiseWindow( void *pWindow ) override
    {
        if (SDL_Window *p = Native(pWindow))
        {
            SDL_RaiseWindow(p);
            SDL_SetWindowInputFocus(p);
        }
    }

    void CaptureMouse( bool b ) override
    {
        // Refused by drivers without a pointer (offscreen) and without the focus: nothing to do then.
        if (VideoSubsystem::IsUp()) SDL_CaptureMouse(b ? SDL_TRUE : SDL_FALSE);
    }

    bool EnterFullScreenMode( void *pWindow, uint16_t iWidth, uint16_t iHeight ) override
    {
        SDL_Window *p = Native(pWindow);
        if (p == nullptr) return false;
        // Set before the switch, so that the hint is already in force when the window becomes full
        // screen.
        KeepFullScreenOnFocusLoss();
        // SDL returns a negative index when it can't tell the window's display; max turns that
        // into display 0.
        const int iDisplay = std::max(0, SDL_GetWindowDisplayIndex(p));
        SDL_DisplayMode oWanted = { 0, iWidth, iHeight, 0, nullptr }, oClosest;
        if (SDL_GetClosestDisplayMode(iDisplay, &oWanted, &oClosest) == nullptr) return false;
        // Only an exact size is accepted; a larger neighbour is refused before anything on the
        // window has changed.
        if (oClosest.w != iWidth || oClosest.h != iHeight) return false;
        // The mode must be stored on the window first, because SDL_WINDOW_FULLSCREEN switches the
        // display to the window's stored mode.
        if (SDL_SetWindowDisplayMode(p, &oClosest) != 0) return false;
        return SDL_SetWindowFullscreen(p, SDL_WINDOW_FULLSCREEN) == 0;
    }

    bool EnterFullScreenDesktop( void *pWindow ) override
    {
        SDL_Window *p = Native(pWindow);
        if (p == nullptr) return false;
        KeepFullScreenOnFocusLoss();
        // This kind of full screen covers the display at its present resolution, so no mode has to
        // be looked up or matched.
        return SDL_SetWindowFullscreen(p, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    }

    bool LeaveFullScreen( void *pWindow ) override
    {
        SDL_Window *p = Native(pWindow);
        return p != nullptr && SDL_SetWindowFullscreen(p, 0) == 0;
    }

    bool RestoreDesktopMode( void *pWindow ) override
    {
        // The window system gives the display its own mode back when the window that changed it
        // leaves its full screen.
        SDL_Window *p = Native(pWindow);
        if (p == nullptr) return VideoSubsystem::IsUp();
        // SDL_WINDOW_FULLSCREEN_DESKTOP (0x1001) contains the SDL_WINDOW_FULLSCREEN bit (0x1).
        // Masking with the wider value and comparing with the narrower one is true only for a real
        // mode change: 0x0001 matches, 0x1001 doesn't. A desktop full-screen window therefore
        // stays as it is and the call still succeeds.
        if ((SDL_GetWindowFlags(p) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN)
            return SDL_SetWindowFullscreen(p, 0) == 0;
        return true;
    }

    bool AddEventWatch( void *pWindow, WatchFunction pfnWatch, AfterPumpFunction pfnAfterPump, void *pUser ) override
    {
        if (pfnWatch == nullptr) return false;
        // The window plays no part in this comparison: the same function and pUser can't be
        // registered again for a second window, since RemoveEventWatch couldn't tell the two
        // apart.
        for (const Watch &w : aWatches)
            if (w.pfnWatch == pfnWatch && w.pUser == pUser) return false;
        // A single SDL hook serves the whole list. It goes in with the first watch, so that one
        // event never runs OnEvent twice for this object.
        if (aWatches.empty()) SDL_AddEventWatch(&OnEvent, this);
        aWatches.push_back({ pWindow, pfnWatch, pfnAfterPump, pUser });
        return true;
    }

    void RemoveEventWatch( WatchFunction pfnWatch, void *pUser ) override
    {
        auto i = std::find_if(aWatches.begin(), aWatches.end(),
                              [&]( const Watch &w ) { return w.pfnWatch == pfnWatch && w.pUser == pUser; });
        if (i == aWatches.end()) return;
        aWatches.erase(i);
        // SDL finds the hook by function and data pointer, so both must equal those given to
        // SDL_AddEventWatch.
        if (aWatches.empty()) SDL_DelEventWatch(&OnEvent, this);
    }

    void RunAfterPump( ) override
    {
        // A watch's work may remove watches (its own among them): each one still listed runs once.
        const std::vector<Watch> aNow = aWatches;
        // Walking the copy keeps the iterators valid when a callback changes aWatches. With A and
        // B listed, if A removes B, B's turn comes but the search below no longer finds it. A
        // watch added meanwhile waits for the next call.
        for (const Watch &w : aNow)
        {
            const bool bListed = std::any_of(aWatches.begin(), aWatches.end(),
                                             [&]( const Watch &o ) { return o.pfnWatch == w.pfnWatch && o.pUser == w.pUser; });
            if (bListed && w.pfnAfterPump != nullptr) w.pfnAfterPump(w.pUser);
        }
    }

private:
    // A full-screen window stays so when another window takes the focus: the engine decides.
    static void KeepFullScreenOnFocusLoss( )
    {
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    }

    // Runs while SDL queues the event; never consumes it.
    static int OnEvent( void *pData, SDL_Event *e )
    {
        if (e->type != SDL_WINDOWEVENT || e->window.event != SDL_WINDOWEVENT_FOCUS_LOST) return 1;
        SDL_Window *pNative = SDL_GetWindowFromID(e->window.windowID);
        // Windows that the engine has no Window for are ignored.
        Window *pWindow = pNative ? Window::FromNativeHandle(pNative) : nullptr;
        if (pWindow == nullptr) return 1;
        WindowEvent oEvent;
        oEvent.pWindow    = pWindow;
        oEvent.bMinimized = (SDL_GetWindowFlags(pNative) & SDL_WINDOW_MINIMIZED) != 0;
        // pData is the object passed to SDL_AddEventWatch. The list is copied because a callback
        // may add or remove watches, which could invalidate iterators into the member.
        const std::vector<Watch> aNow = static_cast<DisplayPlatform_Sdl *>(pData)->aWatches;
        for (const Watch &w : aNow)
            if (w.pWindow == nullptr || w.pWindow == pWindow) w.pfnWatch(w.pUser, oEvent);
        return 1;
    }

    std::vector<Watch> aWatches;
};

} // namespace

// Null selects the SDL implementation in GetInstance, so Install(nullptr) goes back to it. The
// pointer is only stored: the installed object must outlive its use, and nothing here deletes it.
DisplayPlatform *DisplayPlatform::pInstalled = nullptr;

DisplayPlatform *DisplayPlatform::GetInstance( )
{
    static DisplayPlatform_Sdl oSdl;
    return pInstalled ? pInstalled : &oSdl;
}

void DisplayPlatform::Install( DisplayPlatform *p )
{
    pInstalled = p;
}

}} // namespace Corvane::EngineCore
