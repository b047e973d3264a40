#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/SystemUtils.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "Platform/VideoSubsystem.h"

namespace Corvane { namespace EngineCore {

GFXDevice::Driver GFXDevice::eActiveDriver = GFXDevice::kDriverNone;

namespace {

constexpr int   kLogRendering   = 2;
constexpr char  kSeparator[]    = "--------------------------------------------";
// The animation time restarts from 0 after a day, so that it keeps its float precision.
constexpr float kAnimTimeWrap   = 86400.0f;

} // namespace

GFXDevice::GFXDevice( )
{
    oClearColor.SetR8G8B8A8(0x000000FFu);
    oFrameTimer.Reset();
}

GFXDevice::~GFXDevice( )
{
    if (bInitialized) Shutdown();
    aSupportedDisplayModes.RemoveAll();
}

bool GFXDevice::Init( uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight, bool bFullScreen, bool bVisible,
                      uint8_t iMultisamplingTaps, bool bFullScreenEffects, void *pParentWindow, bool bPreferDirect3D9,
                      bool bForceSoftwareOpenGL, bool bForceNullDriver )
{
    // A device is initialised once; the application resets it instead of a second Init.
    if (bInitialized) return true;

    Log::Message (kLogRendering, kSeparator);
    Log::MessageF(kLogRendering, "Engine build    : %s", SystemUtils::GetEngineBuildString());
    Log::Message (kLogRendering, kSeparator);
    Log::MessageF(kLogRendering, "Size of bool    : %d", int(sizeof(bool)));
    Log::MessageF(kLogRendering, "Size of float   : %d", int(sizeof(float)));
    Log::MessageF(kLogRendering, "Size of uint8   : %d", int(sizeof(uint8_t)));
    Log::MessageF(kLogRendering, "Size of uint16  : %d", int(sizeof(uint16_t)));
    Log::MessageF(kLogRendering, "Size of uint32  : %d", int(sizeof(uint32_t)));
    Log::MessageF(kLogRendering, "Size of uint64  : %d", int(sizeof(uint64_t)));
    Log::MessageF(kLogRendering, "Size of uintptr : %d", int(sizeof(uintptr_t)));
    Log::Message (kLogRendering, kSeparator);
    Log::MessageF(kLogRendering, "Support SSE     : %d", Math::SupportSSE() ? 1 : 0);
    Log::MessageF(kLogRendering, "Support VFP     : %d", 0);
    Log::MessageF(kLogRendering, "Support VFPU    : %d", 0);
    Log::MessageF(kLogRendering, "Support NEON    : %d", 0);
    Log::Message (kLogRendering, kSeparator);

    {
        // One start of the window system for all the display queries.
        VideoSubsystem::Scope oVideo;

        Log::MessageF(kLogRendering, "Primary display adapter : %s", DetectPrimaryDisplayAdapter().GetSafeBuffer());
        const char *pDriverVersion = SystemUtils::GetDeviceVideoDriverVersionString();
        if (pDriverVersion != nullptr && *pDriverVersion != 0)
            Log::MessageF(kLogRendering, "Primary display adapter driver infos : %s", pDriverVersion);
        if (SystemUtils::GetDeviceVideoMemorySize() != 0)
            Log::MessageF(kLogRendering, "Primary display adapter memory size : %dMb", int(SystemUtils::GetDeviceVideoMemorySize()));
        DisplayMode oCurrent;
        if (DetectCurrentDisplayMode(oCurrent))
            Log::MessageF(kLogRendering, "Current display mode : %d x %d", oCurrent.iWidth, oCurrent.iHeight);
        Log::MessageF(kLogRendering, "Desired display mode : %d x %d", iWidth, iHeight);
        Log::MessageF(kLogRendering, "Desired multisampling taps : %d", iMultisamplingTaps);

        if (DetectValidDisplayModes(aSupportedDisplayModes))
        {
            Log::Message(kLogRendering, kSeparator);
            Log::Message(kLogRendering, "Valid display modes :");
            // Two-digit index ("%.2d": the '#' flag means nothing for integers)
            for (uint32_t i = 0; i < aSupportedDisplayModes.GetCount(); ++i)
                Log::MessageF(kLogRendering, "%.2d) %d x %d", int(i), aSupportedDisplayModes[i].iWidth, aSupportedDisplayModes[i].iHeight);
        }
    }

    // The back-end: forced choices first, then what the machine offers.
    const bool bPlayer = Kernel::GetInstance()->GetMode() != Kernel::kModeAuthoring;
    if      (bForceNullDriver)      eDriver = kDriverNULL;
    else if (bForceSoftwareOpenGL)  eDriver = kDriverOpenGL;
    else if (bPreferDirect3D9)      eDriver = IsDirect3D9Usable() ? kDriverDirect3D9 : kDriverOpenGL;
    else if (DetectHardwareOpenGL(bPlayer)) eDriver = kDriverOpenGL;
    else                            eDriver = IsDirect3D9Usable() ? kDriverDirect3D9 : kDriverOpenGL;

    // Direct3D 9 keeps its window target without multisampling; its initialisation still hears the taps.
    pDefaultRenderTarget = CreateWindowRenderTarget(x, y, iWidth, iHeight, bFullScreen, bVisible,
                                                    bPreferDirect3D9 ? 0 : iMultisamplingTaps, pParentWindow, bForceSoftwareOpenGL);
    if (pDefaultRenderTarget == nullptr)
    {
        Log::Warning(kLogRendering, "Could not create 3D window");
        return false;
    }

    switch (eDriver)
    {
    case kDriverNULL:   Init_NULL(x, y, iWidth, iHeight, bFullScreen, bVisible, iMultisamplingTaps, bFullScreenEffects,
                                  pParentWindow, bPreferDirect3D9, bForceSoftwareOpenGL); break;
    default:            break;
    }

    if (bInitialized)
    {
        if (pDefaultRenderTarget != nullptr) pDefaultRenderTarget->EnableFSFXSupport(bFullScreenEffects);
        Log::Message(kLogRendering, "Graphic device initialized !");
    }
    return bInitialized;
}

GFXDevice::Driver GFXDevice::DetectBestDriver( bool bPreferDirect3D9, bool bForceOpenGL ) const
{
    if (bForceOpenGL) return kDriverOpenGL;
    const bool bPlayer = Kernel::GetInstance()->GetMode() != Kernel::kModeAuthoring;
    if (!bPreferDirect3D9 && DetectHardwareOpenGL(bPlayer)) return kDriverOpenGL;
    return IsDirect3D9Usable() ? kDriverDirect3D9 : kDriverOpenGL;
}

GFXRenderTarget *GFXDevice::CreateWindowRenderTarget( uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight,
                                                      bool bFullScreen, bool bVisible, uint8_t iMultisamplingTaps,
                                                      void *pParentWindow, bool bForceSoftwareOpenGL )
{
    switch (eDriver)
    {
    case kDriverNULL:   return CreateWindowRenderTarget_NULL(x, y, iWidth, iHeight, bFullScreen, bVisible,
                                                             iMultisamplingTaps, pParentWindow, bForceSoftwareOpenGL);
    default:            return nullptr;                     // back-end not built
    }
}

bool GFXDevice::Shutdown( )
{
    if (!bInitialized) return true;
    Log::Message(kLogRendering, "Graphic device shutting down...");
    if (GetFullScreenState()) SwitchToWindowed();
    Reset();
    SetRenderTarget(pDefaultRenderTarget);
    switch (eDriver)
    {
    case kDriverNULL:       return Shutdown_NULL();
    case kDriverDirect3D11: return true;                    // nothing of its own to release
    default:                return false;
    }
}

void GFXDevice::Suspend( bool b )
{
    if (oCaps.bSuspend) bSuspended = b;
}

bool GFXDevice::Reset( )
{
    // Nothing of the frame's sources, lights or shadow maps is held yet.
    return true;
}

bool GFXDevice::Swap( )
{
    if (bSuspended) return true;
    GFXDeviceContext *pContext = GFXDeviceContext::GetCurrent();
    GFXDeviceContext::Present(pContext);

    oFrameTimer.Update();
    if (oFrameTimer.GetElapsed() >= kAnimTimeWrap) oFrameTimer.Reset();
    fAnimTime = oFrameTimer.GetElapsed();

    if (pContext != nullptr)
    {
        GFXDeviceContext::ResetState (pContext);
        GFXDeviceContext::CommitState(pContext);
    }
    return true;
}

void GFXDevice::Flush( bool bWait )
{
    GFXDeviceContext *pContext = GFXDeviceContext::GetCurrent();
    if (bSuspended || pContext == nullptr) return;
    GFXDeviceContext::Flush(pContext, bWait);
}

bool GFXDevice::SetRenderTarget( GFXRenderTarget *p )
{
    if (p == pCurrentRenderTarget) return true;

    if (pCurrentRenderTarget != nullptr) pCurrentRenderTarget->Release();
    pCurrentRenderTarget = p;
    if (p != nullptr)
    {
        p->AddRef();
        return p->GetDeviceContext() ? GFXDeviceContext::SetCurrent(p->GetDeviceContext()) : true;
    }

    switch (eActiveDriver)
    {
    case kDriverOpenGL:
    case kDriverDirect3D9:
    case kDriverDirect3D11:
        // Back to the interface's defaults, then no context is current.
        if (GFXDeviceContext *pContext = GFXDeviceContext::GetCurrent())
        {
            GFXDeviceContext::ResetState (pContext);
            GFXDeviceContext::CommitState(pContext);
            if (eActiveDriver == kDriverOpenGL) GFXDeviceContext::Flush(pContext, false);
        }
        GFXDeviceContext::SetCurrent(nullptr);
        return true;
    case kDriverNULL:
        return true;
    default:
        return false;
    }
}

bool GFXDevice::SetDefaultRenderTarget( )
{
    SetRenderTarget(pDefaultRenderTarget);
    return true;
}

bool GFXDevice::GetDefaultRenderTarget( GFXRenderTarget **pOut ) const
{
    if (pOut != nullptr) *pOut = pDefaultRenderTarget;
    return pDefaultRenderTarget != nullptr;
}

bool GFXDevice::GetFullScreenState( ) const
{
    return pDefaultRenderTarget != nullptr && pDefaultRenderTarget->bFullScreen;
}

}} // namespace Corvane::EngineCore
