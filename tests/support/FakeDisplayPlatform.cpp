/*
 * Answers display and window queries from scripted fields and a map of window states, with no real
 * display involved. Setters write to that map and log their call, so later getters return what was
 * set. Event watches have two stages: InjectFocusLoss runs the first callback at once, and
 * RunAfterPump runs the second when the test asks for it. The installed platform is this object
 * itself, so it must outlive the code that uses it.
 */
#include "support/FakeDisplayPlatform.h"

#include <algorithm>

using namespace Corvane::EngineCore;

namespace {
std::string Size( uint32_t w, uint32_t h ) { return std::to_string(w) + "x" + std::to_string(h); }
}

FakeDisplayPlatform::FakeDisplayPlatform( )
{
    DisplayPlatform::Install(this);
}

FakeDisplayPlatform::~FakeDisplayPlatform( )
{
    DisplayPlatform::Install(nullptr);
}

FakeDisplayPlatform::WindowState &FakeDisplayPlatform::State( void *pWindow )
{
    // A window the test did not make is logged as such and still answers.
    if (aWindows.find(pWindow) == aWindows.end()) aCalls.push_back("unknown window");
    // Indexing creates a default entry for an unknown window, so each such window is logged just
    // once. Map references survive later insertions, so callers may hold the result.
    return aWindows[pWindow];
}

void *FakeDisplayPlatform::MakeWindow( int32_t x, int32_t y, uint16_t iWidth, uint16_t iHeight )
{
    // The token is only a map key and is never dereferenced. Steps of 0x10 from 0x7000 give
    // 0x7000, 0x7010 and so on, so no two windows share one.
    void *p = reinterpret_cast<void *>(iNextToken);
    iNextToken += 0x10;
    WindowState &s = aWindows[p];
    s.x = x; s.y = y; s.iWidth = iWidth; s.iHeight = iHeight;
    return p;
}

bool FakeDisplayPlatform::GetDesktopBounds( int32_t &x, int32_t &y, uint16_t &iWidth, uint16_t &iHeight )
{
    // The outputs are zeroed first, so a scripted failure leaves zeros and not the caller's old
    // values.
    x = y = 0;
    iWidth = iHeight = 0;
    if (bFailDesktopBounds) return false;
    x = iDesktopX; y = iDesktopY; iWidth = iDesktopWidth; iHeight = iDesktopHeight;
    return true;
}

bool FakeDisplayPlatform::GetMode( int32_t iNumber, Display::Mode &oOut )
{
    oOut = Display::Mode();
    if (iNumber == Display::kCurrentSettings)
    {
        // The current settings fail together with the desktop bounds, since both describe the same
        // scripted desktop.
        if (bFailDesktopBounds) return false;
        oOut.iWidth = iDesktopWidth; oOut.iHeight = iDesktopHeight; oOut.iBitsPerPixel = 32; oOut.iFrequency = 60;
        return true;
    }
    // The first number past the list returns false, which lets a caller that counts up from 0 find
    // the end. oOut is already reset by then.
    if (iNumber < 0 || size_t(iNumber) >= aModes.size()) return false;
    oOut = aModes[size_t(iNumber)];
    return true;
}

bool FakeDisplayPlatform::TestMode( uint16_t iWidth, uint16_t iHeight )
{
    aCalls.push_back("TestMode(" + Size(iWidth, iHeight) + ")");
    return aRefusedSizes.count({ iWidth, iHeight }) == 0;
}

bool FakeDisplayPlatform::GetDisplayName( String &sOut )
{
    sOut.Empty();
    if (sName.empty()) return false;
    sOut = sName.c_str();
    return true;
}

bool FakeDisplayPlatform::GetWindowPosition( void *pWindow, int32_t &x, int32_t &y )
{
    const WindowState &s = State(pWindow);
    x = s.x; y = s.y;
    return true;
}

bool FakeDisplayPlatform::GetWindowSize( void *pWindow, uint16_t &iWidth, uint16_t &iHeight )
{
    const WindowState &s = State(pWindow);
    iWidth = s.iWidth; iHeight = s.iHeight;
    return true;
}

void FakeDisplayPlatform::SetWindowPosition( void *pWindow, int32_t x, int32_t y )
{
    // Logged before State is called, so for an unknown window the call's name comes ahead of
    // "unknown window".
    aCalls.push_back("SetWindowPosition(" + std::to_string(x) + "," + std::to_string(y) + ")");
    WindowState &s = State(pWindow);
    s.x = x; s.y = y;
}

void FakeDisplayPlatform::SetWindowSize( void *pWindow, uint16_t iWidth, uint16_t iHeight )
{
    aCalls.push_back("SetWindowSize(" + Size(iWidth, iHeight) + ")");
    WindowState &s = State(pWindow);
    s.iWidth = iWidth; s.iHeight = iHeight;
}

bool FakeDisplayPlatform::IsWindowBordered( void *pWindow )
{
    return State(pWindow).bBordered;
}

void FakeDisplayPlatform::SetWindowBordered( void *pWindow, bool b )
{
    aCalls.push_back(std::string("SetWindowBordered(") + (b ? "1" : "0") + ")");
    State(pWindow).bBordered = b;
}

bool FakeDisplayPlatform::IsWindowAlwaysOnTop( void *pWindow )
{
    return State(pWindow).bAlwaysOnTop;
}

void FakeDisplayPlatform::SetWindowAlwaysOnTop( void *pWindow, bool b )
{
    aCalls.push_back(std::string("SetWindowAlwaysOnTop(") + (b ? "1" : "0") + ")");
    State(pWindow).bAlwaysOnTop = b;
}

void FakeDisplayPlatform::RaiseWindow( void *pWindow )
{
    aCalls.push_back("RaiseWindow");
    // Called only for its check: an unknown window gets logged and added.
    State(pWindow);
}

void FakeDisplayPlatform::CaptureMouse( bool b )
{
    aCalls.push_back(std::string("CaptureMouse(") + (b ? "1" : "0") + ")");
    bMouseCaptured = b;
}

bool FakeDisplayPlatform::EnterFullScreenMode( void *pWindow, uint16_t iWidth, uint16_t iHeight )
{
    aCalls.push_back("EnterFullScreenMode(" + Size(iWidth, iHeight) + ")");
    // A refused switch stays in the log but changes neither the window nor bDisplayChanged.
    if (bFailFullScreenMode) return false;
    State(pWindow).iFullScreen = 1;
    bDisplayChanged = true;
    return true;
}

bool FakeDisplayPlatform::EnterFullScreenDesktop( void *pWindow )
{
    aCalls.push_back("EnterFullScreenDesktop");
    // The desktop size needs no mode change, so bDisplayChanged keeps its value.
    State(pWindow).iFullScreen = 2;
    return true;
}

bool FakeDisplayPlatform::LeaveFullScreen( void *pWindow )
{
    aCalls.push_back("LeaveFullScreen");
    // Only the window's state is reset here; bDisplayChanged stays set until RestoreDesktopMode
    // succeeds.
    State(pWindow).iFullScreen = 0;
    return true;
}

bool FakeDisplayPlatform::RestoreDesktopMode( void *pWindow )
{
    aCalls.push_back("RestoreDesktopMode");
    if (bFailRestoreDesktop) return false;
    WindowState &s = State(pWindow);
    // A window at the desktop size (2) keeps its state, as it does not depend on the display mode.
    if (s.iFullScreen == 1) s.iFullScreen = 0;
    bDisplayChanged = false;
    return true;
}

bool FakeDisplayPlatform::AddEventWatch( void *pWindow, WatchFunction pfnWatch, AfterPumpFunction pfnAfterPump, void *pUser )
{
    aCalls.push_back("AddEventWatch");
    // A watch is identified by its function and user pointer together. The window is not part of
    // the key, so the same pair is refused for a second window as well.
    for (const Watch &w : aWatches)
        if (w.pfnWatch == pfnWatch && w.pUser == pUser) return false;
    aWatches.push_back({ pWindow, pfnWatch, pfnAfterPump, pUser });
    return true;
}

void FakeDisplayPlatform::RemoveEventWatch( WatchFunction pfnWatch, void *pUser )
{
    aCalls.push_back("RemoveEventWatch");
    aWatches.erase(std::remove_if(aWatches.begin(), aWatches.end(),
                                  [&]( const Watch &w ) { return w.pfnWatch == pfnWatch && w.pUser == pUser; }),
                   aWatches.end());
}

void FakeDisplayPlatform::RunAfterPump( )
{
    // Callbacks may add or remove watches, which would invalidate iterators into aWatches, so the
    // loop runs over a copy. A watch added meanwhile waits for the next run.
    const std::vector<Watch> aNow = aWatches;
    for (const Watch &w : aNow)
    {
        // Looks in the live list again, so a watch removed by an earlier callback in this run is
        // skipped.
        const bool bListed = std::any_of(aWatches.begin(), aWatches.end(),
                                         [&]( const Watch &o ) { return o.pfnWatch == w.pfnWatch && o.pUser == w.pUser; });
        if (bListed && w.pfnAfterPump) w.pfnAfterPump(w.pUser);
    }
}

void FakeDisplayPlatform::InjectFocusLoss( void *pWindow, bool bMinimized )
{
    WindowEvent e;
    e.pWindow    = pWindow;
    e.bMinimized = bMinimized;
    // A copy again, so that a watch can change the list while handling the event. Watches
    // registered with a null window receive the events of all windows.
    const std::vector<Watch> aNow = aWatches;
    for (const Watch &w : aNow)
        if (w.pWindow == nullptr || w.pWindow == pWindow) w.pfnWatch(w.pUser, e);
}
