#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "Platform/VideoSubsystem.h"

#include <chrono>
#include <thread>

namespace Corvane { namespace EngineCore {

namespace {

constexpr int       kLogDebug           = 1;
constexpr uint32_t  kSwitchPauseMs      = 100;

void SleepFor( uint32_t iMilliseconds )
{
    std::this_thread::sleep_for(std::chrono::milliseconds(iMilliseconds));
}

int16_t ClampPosition( int32_t v )
{
    return int16_t(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

} // namespace

GFXDevice::SavedWindowState GFXDevice::oSavedWindow;
void (*GFXDevice::pfnDisplaySwitchPause)( uint32_t ) = &SleepFor;

// ---------------------------------------------------------------------------------------------
// Display queries

bool GFXDevice::DetectCurrentDisplayMode( DisplayMode &oOut ) const
{
    Display::Mode m;
    const bool bOk = DisplayPlatform::GetInstance()->GetMode(Display::kCurrentSettings, m);
    oOut.iWidth  = bOk ? m.iWidth  : 0;
    oOut.iHeight = bOk ? m.iHeight : 0;
    return bOk;
}

bool GFXDevice::DetectValidDisplayModes( Array<DisplayMode, 0> &aOut ) const
{
    aOut.RemoveAll(false);
    VideoSubsystem::Scope oVideo;                           // one start for the whole enumeration
    DisplayPlatform *pDisplay = DisplayPlatform::GetInstance();
    Display::Mode m;
    for (int32_t n = 0; pDisplay->GetMode(n, m); ++n)
    {
        // Four bytes a pixel: a display of 24 colour bits stores them so.
        if (m.iBitsPerPixel != 32 || m.iWidth == 0 || m.iHeight == 0) continue;
        if (!pDisplay->TestMode(m.iWidth, m.iHeight)) continue;
        // Sorted by width, then height; refresh rates of one size appear once.
        DisplayMode d;
        d.iWidth  = m.iWidth;
        d.iHeight = m.iHeight;
        uint32_t i = 0;
        while (i < aOut.GetCount() && aOut[i] < d) ++i;
        if (i < aOut.GetCount() && aOut[i] == d) continue;
        aOut.InsertAt(i, d);
    }
    return !aOut.IsEmpty();
}

String GFXDevice::DetectPrimaryDisplayAdapter( )
{
    String s;
    if (!DisplayPlatform::GetInstance()->GetDisplayName(s) || s.IsEmpty()) s = "Unknown";
    return s;
}

GFXDevice::DisplayMode GFXDevice::GetSupportedDisplayModeAt( uint32_t i ) const
{
    // Scripts pass any index.
    return i < aSupportedDisplayModes.GetCount() ? aSupportedDisplayModes[i] : DisplayMode();
}

// ---------------------------------------------------------------------------------------------
// Full screen

void GFXDevice::FinishBackEndWork( )
{
    // Direct3D 9 has nothing to finish; Direct3D 11 flushes the current context.
    if (GetActiveDriver() == kDriverOpenGL && GLEntryPoints::oTable.glFinish) GLEntryPoints::oTable.glFinish();
    else if (GetActiveDriver() == kDriverDirect3D11) GFXDeviceContext::Flush(GFXDeviceContext::GetCurrent(), true);
}

bool GFXDevice::SwitchToFullScreen( uint16_t iWidth, uint16_t iHeight )
{
    VELMO_GFX_JOURNAL_BOOL("SwitchToFullScreen", iWidth, iHeight)
    GFXRenderTarget *pTarget = pDefaultRenderTarget;
    if (pTarget == nullptr || pTarget->pWindow == nullptr) return false;
    if (pTarget->bFullScreen) return true;
    void *pWindow = pTarget->pWindow;
    DisplayPlatform *pDisplay = DisplayPlatform::GetInstance();

    int32_t  iDesktopX = 0, iDesktopY = 0;
    uint16_t iDesktopWidth = 0, iDesktopHeight = 0;
    if (!pDisplay->GetDesktopBounds(iDesktopX, iDesktopY, iDesktopWidth, iDesktopHeight)) return false;
    const bool bChangeDisplay = iWidth != 0 && iHeight != 0 && oCaps.bFullScreenChangesDisplayMode &&
                                (iWidth != iDesktopWidth || iHeight != iDesktopHeight);
    if (!bChangeDisplay)
    {
        iWidth  = iDesktopWidth;
        iHeight = iDesktopHeight;
    }

    FinishBackEndWork();
    pfnDisplaySwitchPause(kSwitchPauseMs);

    // The window's place: its client area, which is also what the switch back restores.
    int32_t  x = 0, y = 0;
    uint16_t w = 0, h = 0;
    pDisplay->GetWindowPosition(pWindow, x, y);
    pDisplay->GetWindowSize(pWindow, w, h);
    oSavedWindow.pWindow         = pWindow;
    oSavedWindow.pParent         = nullptr;
    oSavedWindow.bBordered       = pDisplay->IsWindowBordered(pWindow);
    oSavedWindow.bAlwaysOnTop    = pDisplay->IsWindowAlwaysOnTop(pWindow);
    oSavedWindow.bDisplayChanged = bChangeDisplay;
    oSavedWindow.iX              = ClampPosition(x);
    oSavedWindow.iY              = ClampPosition(y);
    oSavedWindow.iWidth          = w;
    oSavedWindow.iHeight         = h;
    Log::MessageF(kLogDebug, "Switching from windowed %dx%d at (%d,%d) to fullscreen %dx%d (window=%p, parent=%p)",
                  int(oSavedWindow.iWidth), int(oSavedWindow.iHeight), int(oSavedWindow.iX), int(oSavedWindow.iY),
                  int(iWidth), int(iHeight), pWindow, oSavedWindow.pParent);

    if (bChangeDisplay && !pDisplay->TestMode(iWidth, iHeight))
    {
        iWidth  = iDesktopWidth;
        iHeight = iDesktopHeight;
        if (!pDisplay->TestMode(iWidth, iHeight)) return false;     // nothing changed yet
    }

    // Borderless, above the others, over the primary display, with the focus and the mouse.
    pDisplay->SetWindowBordered(pWindow, false);
    pDisplay->SetWindowAlwaysOnTop(pWindow, true);
    pDisplay->SetWindowPosition(pWindow, iDesktopX, iDesktopY);
    pDisplay->SetWindowSize(pWindow, iWidth, iHeight);
    pDisplay->RaiseWindow(pWindow);
    pDisplay->CaptureMouse(true);

    // An embedded client leaves full screen when its application loses the focus.
    if (Kernel::GetInstance()->GetClientType() != Kernel::kClientTypeStandalone && oSavedWindow.pWatchUser == nullptr &&
        pDisplay->AddEventWatch(pWindow, &OnWindowEvent, &OnAfterEventPump, this))
        oSavedWindow.pWatchUser = this;
    oSavedWindow.bDeactivated = false;

    pTarget->bFullScreen = true;
    pTarget->Resize(iWidth, iHeight);

    if (bChangeDisplay)
    {
        if (!pDisplay->EnterFullScreenMode(pWindow, iWidth, iHeight))
        {
            SwitchToWindowed();
            return false;
        }
    }
    else
    {
        // The borderless window covers the desktop already; the window system's own full screen at
        // the desktop size only keeps panels away, so a refusal changes nothing here.
        pDisplay->EnterFullScreenDesktop(pWindow);
    }
    Swap();
    return true;
}

bool GFXDevice::SwitchToWindowed( )
{
    VELMO_GFX_JOURNAL_BOOL("SwitchToWindowed")
    GFXRenderTarget *pTarget = pDefaultRenderTarget;
    if (pTarget == nullptr || pTarget->pWindow == nullptr) return false;
    if (!pTarget->bFullScreen) return true;
    void *pWindow = pTarget->pWindow;
    DisplayPlatform *pDisplay = DisplayPlatform::GetInstance();

    // A window that was made full screen has no saved place: it keeps its own, and only its
    // full-screen state goes.
    if (oSavedWindow.pWindow != pWindow)
    {
        int32_t x = 0, y = 0;
        pDisplay->GetWindowPosition(pWindow, x, y);
        pDisplay->GetWindowSize(pWindow, oSavedWindow.iWidth, oSavedWindow.iHeight);
        oSavedWindow.pWindow         = pWindow;
        oSavedWindow.pParent         = nullptr;
        oSavedWindow.bBordered       = pDisplay->IsWindowBordered(pWindow);
        oSavedWindow.bAlwaysOnTop    = pDisplay->IsWindowAlwaysOnTop(pWindow);
        oSavedWindow.bDisplayChanged = oCaps.bFullScreenChangesDisplayMode;
        oSavedWindow.iX              = ClampPosition(x);
        oSavedWindow.iY              = ClampPosition(y);
    }

    FinishBackEndWork();
    pfnDisplaySwitchPause(kSwitchPauseMs);
    pDisplay->CaptureMouse(false);

    if (oSavedWindow.pWatchUser != nullptr)
    {
        pDisplay->RemoveEventWatch(&OnWindowEvent, oSavedWindow.pWatchUser);
        oSavedWindow.pWatchUser = nullptr;
    }
    oSavedWindow.bDeactivated = false;

    // The saved style back (a full screen without display change ends here); the parent is the
    // host's business and was never changed.
    if (!oSavedWindow.bDisplayChanged) pDisplay->LeaveFullScreen(pWindow);
    pDisplay->SetWindowBordered(pWindow, oSavedWindow.bBordered);
    pDisplay->SetWindowAlwaysOnTop(pWindow, oSavedWindow.bAlwaysOnTop);
    pTarget->bFullScreen = false;
    pTarget->Resize(oSavedWindow.iWidth, oSavedWindow.iHeight);

    if (oCaps.bFullScreenChangesDisplayMode && !pDisplay->RestoreDesktopMode(pWindow)) return false;

    Swap();
    pDisplay->SetWindowPosition(pWindow, oSavedWindow.iX, oSavedWindow.iY);
    pDisplay->SetWindowSize(pWindow, oSavedWindow.iWidth, oSavedWindow.iHeight);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Leaving full screen when the application loses the focus

// Inside the window system's event pump: only recorded.
void GFXDevice::OnWindowEvent( void *, const DisplayPlatform::WindowEvent &e )
{
    if (!e.bMinimized) oSavedWindow.bDeactivated = true;
}

// After the pump: the first game's full-screen option goes to 0 (a host callback may take it),
// else the Kernel's device returns to windowed itself.
void GFXDevice::OnAfterEventPump( void * )
{
    if (!oSavedWindow.bDeactivated) return;
    oSavedWindow.bDeactivated = false;
    Kernel *pKernel = Kernel::GetInstance();
    if (!pKernel->LeaveFullScreenOption() && pKernel->pGFXDevice != nullptr) pKernel->pGFXDevice->SwitchToWindowed();
}

}} // namespace Corvane::EngineCore
