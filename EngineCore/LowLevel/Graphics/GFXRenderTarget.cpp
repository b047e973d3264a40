/*
 * Runs the part of a render target that does not depend on one graphics back-end, and hands the
 * rest to the _GL, _DX9, _DX11 or _NULL variants after asking GFXDevice::GetActiveDriver. Surface
 * size and device are read through pDeviceContext, so a target without a context reports size 0
 * and has no device. Resize and the offscreen switch change sizes first and then turn effect
 * support off and on, which remakes the effect resources. Offscreen drawing alternates between two
 * framebuffers, with iOffscreenIndex naming the current one.
 */
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceJournal.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "Platform/DisplayPlatform.h"
#include "Platform/GLPlatform.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace Corvane { namespace EngineCore {

namespace {

constexpr int       kLogRendering       = 2;
constexpr uint32_t  kWindowSwitchPauseMs = 100;

// Default target of pfnWindowSwitchPause; it blocks the calling thread for at least the given
// time.
void SleepFor( uint32_t iMilliseconds )
{
    std::this_thread::sleep_for(std::chrono::milliseconds(iMilliseconds));
}

} // namespace

void (*GFXRenderTarget::pfnWindowSwitchPause)( uint32_t ) = &SleepFor;

GFXRenderTarget::GFXRenderTarget( )
{
    oFSFXPreviousViewProj.SetIdentity();
    oFSFXViewProj.SetIdentity();
    oFSFXProj.SetIdentity();
    oSavedView.SetIdentity();
    oSavedViewInv.SetIdentity();
    oSavedProj.SetIdentity();
}

GFXRenderTarget::~GFXRenderTarget( )
{
    // Effect resources go first, while pDeviceContext is still set, because Device() finds the
    // device through it. The back-end teardown follows.
    EnableFSFXSupport(false);
    // Without a device the call above stops early: the counted references still go.
    ReleaseFSFXResources();
    switch (GFXDevice::GetActiveDriver())
    {
    case GFXDevice::kDriverNULL:    Destroy_NULL(); break;
    case GFXDevice::kDriverOpenGL:  Destroy_GL(); break;
    case GFXDevice::kDriverDirect3D9: Destroy_DX9(); break;
    case GFXDevice::kDriverDirect3D11: Destroy_DX11(); break;
    default:                        DeleteDeviceContext(); break;
    }
}

void GFXRenderTarget::Release( )
{
    if (!DropReference()) return;
    GFXRenderTarget *p = this;
    Memory::Delete(p);
}

bool GFXRenderTarget::Create( uint16_t, uint16_t, uint32_t, GFXRenderTarget **ppOut )
{
    // The output is cleared even though creation is refused, so a caller that ignores the result
    // does not keep a stale pointer.
    if (ppOut != nullptr) *ppOut = nullptr;
    return false;
}

// A null result is the sign for "no context": offscreen support then reports false and the texture
// size limit counts as 0.
GFXDevice *GFXRenderTarget::Device( ) const
{
    return pDeviceContext ? pDeviceContext->pDevice : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Size, place and window

bool GFXRenderTarget::Reposition( int16_t x, int16_t y )
{
    // Only the stored position follows: nothing moves on screen.
    if (pWindow != nullptr && pDeviceContext != nullptr && (x != iX || y != iY))
    {
        iX = x;
        iY = y;
    }
    return true;
}

bool GFXRenderTarget::Resize( uint16_t iWidth, uint16_t iHeight )
{
    if (pDeviceContext == nullptr) return false;
    // An unchanged size stops here, which spares the remaking of every effect resource.
    if (pDeviceContext->iWidth == iWidth && pDeviceContext->iHeight == iHeight) return false;
    // Stored before the later steps because GetWidth and GetHeight read the size from the context.
    pDeviceContext->iWidth  = iWidth;
    pDeviceContext->iHeight = iHeight;
    // A window of its own follows (the full-screen switches size it first: no second call then); a
    // parent window belongs to its maker.
    if (pWindow != nullptr && pParentWindow == nullptr)
    {
        DisplayPlatform *pDisplay = DisplayPlatform::GetInstance();
        uint16_t w = 0, h = 0;
        // The window is also sized when its present size cannot be read.
        if (!pDisplay->GetWindowSize(pWindow, w, h) || w != iWidth || h != iHeight) pDisplay->SetWindowSize(pWindow, iWidth, iHeight);
    }
    if (GFXDevice::GetActiveDriver() == GFXDevice::kDriverDirect3D9) Resize_DX9(iWidth, iHeight);
    if (GFXDevice::GetActiveDriver() == GFXDevice::kDriverDirect3D11) Resize_DX11(iWidth, iHeight);
    // The effect resources follow the new size.
    EnableFSFXSupport(false);
    EnableFSFXSupport(true);
    return true;
}

uint16_t GFXRenderTarget::GetWidth( ) const
{
    return pDeviceContext ? pDeviceContext->iWidth : 0;
}

uint16_t GFXRenderTarget::GetHeight( ) const
{
    return pDeviceContext ? pDeviceContext->iHeight : 0;
}

bool GFXRenderTarget::SetWindow( void *pNewWindow )
{
    // The same window returns at once, without the flush or the pause.
    if (pNewWindow == pWindow) return true;
    // The device finishes what it queued for the old window first.
    if (GFXDevice *d = Device()) d->FinishBackEndWork();
    pfnWindowSwitchPause(kWindowSwitchPauseMs);
    // The new handle is kept even when the method goes on to return false for want of a context or
    // a GL surface.
    pWindow = pNewWindow;
    if (pDeviceContext == nullptr) return false;
    // A window's drawing context is its GL surface: the window itself when it has one.
    void *pDrawable = (pNewWindow != nullptr && GLPlatform::GetInstance()->GetPixelFormat(pNewWindow) > 0) ? pNewWindow : nullptr;
    // Written before the null test, so the context stops naming the old window even when the new
    // one has no surface.
    pDeviceContext->pGLDrawable = pDrawable;
    if (pDrawable == nullptr) return false;
    AttachToDrawable();
    return true;
}

bool GFXRenderTarget::AttachToDrawable( )
{
    // OpenGL: the target's context is made current on the new surface (same pixel format family);
    // the other back-ends keep nothing bound to a drawing context.
    if (GFXDevice::GetActiveDriver() != GFXDevice::kDriverOpenGL) return true;
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    // Fails without a GL context or when the wglMakeCurrent entry point was not loaded.
    if (pDeviceContext->pGLContext == nullptr || !gl.wglMakeCurrent) return false;
    return gl.wglMakeCurrent(pDeviceContext->pGLDrawable, pDeviceContext->pGLContext) != 0;
}

// ---------------------------------------------------------------------------------------------
// Copies

bool GFXRenderTarget::CopyToTexture( GFXTexture *pTexture )
{
    VELMO_GFX_JOURNAL_BOOL("CopyToTexture", pTexture)
    switch (GFXDevice::GetActiveDriver())
    {
    case GFXDevice::kDriverOpenGL:      return CopyToTexture_GL(pTexture);
    case GFXDevice::kDriverDirect3D9:   return CopyToTexture_DX9(pTexture);
    case GFXDevice::kDriverDirect3D11:  return CopyToTexture_DX11(pTexture);
    default:                            return false;
    }
}

bool GFXRenderTarget::CopyToPixelBuffer( GFXPixelBuffer *pBuffer, uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight )
{
    VELMO_GFX_JOURNAL_BOOL("CopyToPixelBuffer", pBuffer, x, y, iWidth, iHeight)
    switch (GFXDevice::GetActiveDriver())
    {
    case GFXDevice::kDriverOpenGL:      return CopyToPixelBuffer_GL(pBuffer, x, y, iWidth, iHeight);
    case GFXDevice::kDriverDirect3D9:   return CopyToPixelBuffer_DX9(pBuffer, x, y, iWidth, iHeight);
    case GFXDevice::kDriverDirect3D11:  return CopyToPixelBuffer_DX11(pBuffer, x, y, iWidth, iHeight);
    default:                            return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Offscreen rendering

bool GFXRenderTarget::SupportOffscreenRendering( ) const
{
    const GFXDevice *d = Device();
    if (d == nullptr) return false;
    // Framebuffer objects whose textures may have the surface's size.
    const GFXDevice::Caps &c = *d->GetCaps();
    // Either texture kind will do beside framebuffer objects, since a surface such as 1280x720 has
    // sides that are not powers of two.
    return c.bFramebufferObjects && (c.bNonPowerOfTwoTextures || c.bRectangleTextures);
}

bool GFXRenderTarget::EnableOffscreenRendering( bool bEnable )
{
    const bool bWanted = bEnable && SupportOffscreenRendering();
    bOffscreenEnabled = bWanted;
    // Sizes are worked out only when the state flips. If the framebuffer check at the end failed,
    // active is false while enabled stays true, so the next enabling call gets past this line and
    // tries again.
    if (bWanted == bOffscreenActive) return bOffscreenActive;
    bOffscreenActive = bWanted;

    const GFXDevice *d = Device();
    const uint32_t iMax = d ? uint32_t(std::max(d->GetCaps()->iMaxTextureSize, 0)) : 0;
    // A wish of 0 takes the surface's side. Otherwise the device limit caps it: with a limit of
    // 4096, 5000 gives 4096 and 1024 stays 1024. The limit itself is cut to 65535 to fit 16 bits.
    auto Actual = [iMax]( uint16_t iDesired, uint16_t iSurface ) -> uint16_t {
        if (iDesired == 0) return iSurface;
        return iDesired >= iMax ? uint16_t(std::min<uint32_t>(iMax, 0xFFFF)) : iDesired;
    };
    iOffscreenActualWidth  = Actual(iOffscreenDesiredWidth,  GetWidth());
    iOffscreenActualHeight = Actual(iOffscreenDesiredHeight, GetHeight());
    const int16_t iRotation = d ? d->GetViewportRotation() : 0;
    // A quarter turn exchanges the sides: 1280x720 becomes 720x1280.
    if (iRotation == 90 || iRotation == -90) std::swap(iOffscreenActualWidth, iOffscreenActualHeight);

    if (bOffscreenActive) Log::MessageF(kLogRendering, "Enabled offscreen rendering : %dx%d", int(iOffscreenActualWidth), int(iOffscreenActualHeight));
    // Skipped when the offscreen size equals the surface's, as with both wishes 0 and no rotation.
    if (GetWidth() != iOffscreenActualWidth || GetHeight() != iOffscreenActualHeight)
    {
        EnableFSFXSupport(false);
        EnableFSFXSupport(true);
    }
    // Both framebuffers are required because the swap alternates between them; if the first fails,
    // the second is not tried.
    if (bOffscreenActive) bOffscreenActive = CheckFSFXDrawToCopyTexture(0) && CheckFSFXDrawToCopyTexture(1);
    return bOffscreenActive;
}

bool GFXRenderTarget::SwapOffscreenRenderingBuffers( )
{
    GFXDevice *d = Device();
    const GFXDevice::Driver e = GFXDevice::GetActiveDriver();
    // The driver tests come first, so DisableRenderToFramebuffer runs for OpenGL and Direct3D 11
    // only, and the viewport is set up again only when that call returns true.
    if (d != nullptr && (e == GFXDevice::kDriverOpenGL || e == GFXDevice::kDriverDirect3D11) && d->DisableRenderToFramebuffer())
        d->SetupViewport(1.0f);
    // The index flips whatever the driver, even without a device: 0, 1, 0. OtherColorCopy picks
    // the opposite texture from it.
    iOffscreenIndex = iOffscreenIndex == 0 ? 1 : 0;
    return true;
}

// The delete comes last because the steps before it still use the context.
void GFXRenderTarget::DeleteDeviceContext( )
{
    if (pDeviceContext == nullptr) return;
    // Never leave the process-wide current context naming a freed block.
    GFXDeviceContext::ForgetCurrent(pDeviceContext);
    pDeviceContext->aPntLights.RemoveAll();
    pDeviceContext->aDirLights.RemoveAll();
    Memory::Delete(pDeviceContext);
}

}} // namespace Corvane::EngineCore
