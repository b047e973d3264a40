#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "Platform/Display.h"
#include "Platform/VideoSubsystem.h"

namespace Corvane { namespace EngineCore {

bool GFXDevice::DetectCurrentDisplayMode( DisplayMode &oOut ) const
{
    Display::Mode m;
    const bool bOk = Display::EnumSettings(Display::kCurrentSettings, m);
    oOut.iWidth  = m.iWidth;
    oOut.iHeight = m.iHeight;
    return bOk;
}

bool GFXDevice::DetectValidDisplayModes( Array<DisplayMode, 0> &aOut ) const
{
    aOut.RemoveAll(false);
    VideoSubsystem::Scope oVideo;                           // one start for the whole enumeration
    Display::Mode m;
    for (int32_t n = 0; Display::EnumSettings(n, m); ++n)
    {
        if (m.iBitsPerPixel != 32 || m.iWidth == 0 || m.iHeight == 0) continue;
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
    if (!Display::GetPrimaryAdapter(s)) s = "Unknown";
    return s;
}

bool GFXDevice::SwitchToFullScreen( uint16_t iWidth, uint16_t iHeight )
{
    VELMO_GFX_JOURNAL_BOOL("SwitchToFullScreen", iWidth, iHeight)
    if (pDefaultRenderTarget == nullptr || pDefaultRenderTarget->pWindow == nullptr) return false;
    if (pDefaultRenderTarget->bFullScreen) return true;
    // Only the back-ends that create windows can switch them; none is built yet.
    (void)iWidth;
    (void)iHeight;
    return false;
}

bool GFXDevice::SwitchToWindowed( )
{
    VELMO_GFX_JOURNAL_BOOL("SwitchToWindowed")
    if (pDefaultRenderTarget == nullptr || pDefaultRenderTarget->pWindow == nullptr) return false;
    if (!pDefaultRenderTarget->bFullScreen) return true;
    return false;
}

}} // namespace Corvane::EngineCore
