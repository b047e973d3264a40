#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/D3d/D3D9Driver.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/SystemUtils.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "Platform/VideoSubsystem.h"

#include <algorithm>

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
    oGlobalAmbient.SetR8G8B8A8(0x000000FFu);
    oShadowAmbient.SetR8G8B8A8(0x888888FFu);
    oProjMatrix.SetIdentity();
    oViewMatrix.SetIdentity();
    oViewMatrixInv.SetIdentity();
    oModelMatrix.SetIdentity();
    oModelMatrixInv.SetIdentity();
    for (Matrix44 &m : aShadowMatrices) m.SetIdentity();
    aSkinMatrices.Reserve(64);
    oFrameTimer.Reset();
    CreateRandomHemisphereKernel();
}

GFXDevice::~GFXDevice( )
{
    if (bInitialized) Shutdown();
    ReleaseBuiltInResources();
    DestroyDynamicGeometry();
    // Whatever the back-end left: the byte code copies are the device's own
    for (IntegerHashTable64<VertexProgram, 0> *t : { &oProgramCaches.oGenericVertex, &oProgramCaches.oSpecialVertex })
    {
        for (uint32_t i = 0; i < t->GetCount(); ++i)
            if (Buffer *&p = t->GetAt(i)->pByteCode) { Memory::Delete(p); p = nullptr; }
        t->RemoveAll();
    }
    ReleaseOverriddenMaps();
    ReleaseDefaultFont();
    ReleaseBufferSources();
    ReleaseTextureSources(true);
    aSupportedDisplayModes.RemoveAll();
    aSkinMatrices.RemoveAll();
    RemoveAllLights();
    for (uint32_t i = 0; i < 2; ++i) { aDirLights[i].RemoveAll(); aPntLights[i].RemoveAll(); aFlaggedPntLights[i].RemoveAll(); }
    aProjectors.RemoveAll();
    for (Array<GFXHandle, 0> *a : { &aLiveVertexBuffers, &aLiveIndexBuffers, &aLiveRenderBuffers, &aLiveTextures2D, &aLiveTextures3D, &aLiveTexturesCube })
        a->RemoveAll();
}

bool GFXDevice::Init( uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight, bool bFullScreen, bool bVisible,
                      uint8_t iMultisamplingTaps, bool bFullScreenEffects, void *pParentWindow, bool bPreferDirect3D9,
                      bool bForceSoftwareOpenGL, bool bForceNullDriver )
{
    VELMO_GFX_JOURNAL_BOOL("Init", x, y, iWidth, iHeight, bFullScreen, bVisible, iMultisamplingTaps, bFullScreenEffects, pParentWindow, bPreferDirect3D9, bForceSoftwareOpenGL, bForceNullDriver)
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

    // One start of the window system for the display queries, the probes and the window: each
    // start is a new connection to the display.
    VideoSubsystem::Scope oVideo;
    {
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
    case kDriverOpenGL: Init_GL(x, y, iWidth, iHeight, bFullScreen, bVisible, iMultisamplingTaps, bFullScreenEffects,
                                pParentWindow, bPreferDirect3D9, bForceSoftwareOpenGL); break;
    case kDriverDirect3D9: Init_DX9(x, y, iWidth, iHeight, bFullScreen, bVisible, iMultisamplingTaps, bFullScreenEffects,
                                   pParentWindow, bPreferDirect3D9, bForceSoftwareOpenGL); break;
    case kDriverDirect3D11: Init_DX11(x, y, iWidth, iHeight, bFullScreen, bVisible, iMultisamplingTaps, bFullScreenEffects,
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
    case kDriverOpenGL: return CreateWindowRenderTarget_GL(x, y, iWidth, iHeight, bFullScreen, bVisible,
                                                           iMultisamplingTaps, pParentWindow, bForceSoftwareOpenGL);
    case kDriverDirect3D9: return CreateWindowRenderTarget_DX9(x, y, iWidth, iHeight, bFullScreen, bVisible,
                                                               iMultisamplingTaps, pParentWindow, bForceSoftwareOpenGL);
    case kDriverDirect3D11: return CreateWindowRenderTarget_DX11(x, y, iWidth, iHeight, bFullScreen, bVisible,
                                                                 iMultisamplingTaps, pParentWindow, bForceSoftwareOpenGL);
    default:            return nullptr;                     // back-end not built
    }
}

bool GFXDevice::Shutdown( )
{
    VELMO_GFX_JOURNAL_BOOL("Shutdown")
    if (!bInitialized) return true;
    Log::Message(kLogRendering, "Graphic device shutting down...");
    if (GetFullScreenState()) SwitchToWindowed();
    ReleaseOverriddenMaps();
    ReleaseDefaultFont();
    RemoveAllLights();
    RemoveAllSkinMatrices();
    Reset();
    SetRenderTarget(pDefaultRenderTarget);
    // Programs go while their back-end is still there
    DestroyLinkedPrograms();
    DestroyPrograms(false);
    DestroyPrograms(true);
    ReleaseBuiltInResources();
    DestroyDynamicGeometry();
    switch (eDriver)
    {
    case kDriverNULL:       return Shutdown_NULL();
    case kDriverOpenGL:     return Shutdown_GL();
    case kDriverDirect3D9:  return Shutdown_DX9();
    case kDriverDirect3D11: return Shutdown_DX11();
    default:                return false;
    }
}

void GFXDevice::Suspend( bool b )
{
    VELMO_GFX_JOURNAL_VOID("Suspend", b)
    if (oCaps.bSuspend) bSuspended = b;
}

bool GFXDevice::Reset( )
{
    VELMO_GFX_JOURNAL_BOOL("Reset")
    if (!bInitialized) return true;
    ReleaseBufferSources();
    ReleaseTextureSources(true);
    RemoveAllLights();
    RemoveAllProjectors();
    RemoveAllSkinMatrices();
    return true;
}

bool GFXDevice::BeginScene( bool bClearColor, bool bClearDepth, bool bClearStencil )
{
    VELMO_GFX_JOURNAL_BOOL("BeginScene", bClearColor, bClearDepth, bClearStencil)
    GFXDeviceContext *pContext = GFXDeviceContext::GetCurrent();
    if (pContext != nullptr && (pContext->iFlags & GFXDeviceContext::kFlagInsideScene)) return false;
    if (!GFXDeviceContext::BeginScene(pContext)) return false;
    if (!(pContext->iFlags & GFXDeviceContext::kFlagInsideScene)) return false;
    bInsideScene = true;
    SetupViewport(1.0f);
    if (bClearColor || bClearDepth || bClearStencil)
        GFXDeviceContext::Clear(pContext, bClearColor, bClearDepth, bClearStencil, oClearColor, true, true, true, true);
    GFXDeviceContext::ResetState (pContext);
    GFXDeviceContext::CommitState(pContext);
    return true;
}

bool GFXDevice::EndScene( )
{
    VELMO_GFX_JOURNAL_BOOL("EndScene")
    bFogEnabled = false;
    ReleaseBufferSources();
    ReleaseTextureSources(false);
    ReleaseOverriddenMaps();
    RemoveAllLights();
    GFXDeviceContext *pContext = GFXDeviceContext::GetCurrent();
    if (pContext != nullptr)
    {
        // The per-scene values that the draw set-up fills
        pContext->pInstanceMatrices = nullptr;
        pContext->pInstanceQueries  = nullptr;
        pContext->iInstanceCount    = 0;
    }
    bInsideScene = false;
    GFXDeviceContext::ResetState (pContext);
    GFXDeviceContext::CommitState(pContext);
    return GFXDeviceContext::EndScene(pContext);
}

bool GFXDevice::Clear( bool bColor, bool bDepth, bool bStencil, bool bSetupViewport )
{
    VELMO_GFX_JOURNAL_BOOL("Clear", bColor, bDepth, bStencil, bSetupViewport)
    return Clear(bColor, bDepth, bStencil, bSetupViewport, oClearColor, true, true, true, true);
}

bool GFXDevice::Clear( bool bColor, bool bDepth, bool bStencil, bool bSetupViewport, GFXColor oColor,
                       bool bRed, bool bGreen, bool bBlue, bool bAlpha )
{
    VELMO_GFX_JOURNAL_BOOL("Clear", bColor, bDepth, bStencil, bSetupViewport, oColor, bRed, bGreen, bBlue, bAlpha)
    if (bSetupViewport) SetupViewport(1.0f);
    GFXDeviceContext::Clear(GFXDeviceContext::GetCurrent(), bColor, bDepth, bStencil, oColor, bRed, bGreen, bBlue, bAlpha);
    return true;
}

bool GFXDevice::SetSwapInterval( int iInterval )
{
    VELMO_GFX_JOURNAL_BOOL("SetSwapInterval", iInterval)
    // A negative interval means none (the Part's unsigned byte would wrap it to 255, then 4).
    iSwapInterval = uint8_t(std::clamp(iInterval, 0, 4));
    switch (eDriver)
    {
    case kDriverOpenGL:
    {
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        if (oCaps.bSwapControl && gl.wglSwapIntervalEXT) gl.wglSwapIntervalEXT(iSwapInterval);
        return true;
    }
    case kDriverDirect3D9:
        return SetSwapInterval_DX9(*this, iSwapInterval);
    default:
        return false;
    }
}

bool GFXDevice::SetupViewport( float fAspectScale )
{
    VELMO_GFX_JOURNAL_BOOL("SetupViewport", fAspectScale)
    // Surface: the bound render-to-texture object (its colour texture, or the depth texture of a
    // depth-only one), else the bound framebuffer object when both parts of its colour and depth
    // pair are set (the colour texture: a shared depth part may be larger), else the current render
    // target's context, else nothing.
    GFXRenderTarget *pTarget = pCurrentRenderTarget;
    GFXDeviceContext *pTargetContext = pTarget ? pTarget->GetDeviceContext() : nullptr;
    iSurfaceWidth  = pTargetContext ? pTargetContext->iWidth : 0;
    iSurfaceHeight = pTargetContext ? pTargetContext->iHeight : 0;
    const GFXTexture *pSurface = nullptr;
    if (hCurrentRenderToTexture != 0)
        pSurface = aRenderToTextureTextures[0] ? aRenderToTextureTextures[0] : aRenderToTextureTextures[1];
    else if (hCurrentFramebufferObject != 0 && aFramebufferTextures[0] != nullptr && aFramebufferTextures[1] != nullptr)
        pSurface = aFramebufferTextures[0];
    if (pSurface != nullptr)
    {
        iSurfaceWidth  = pSurface->GetWidth();
        iSurfaceHeight = pSurface->GetHeight();
    }

    const GFXViewport oRelative = pTarget ? *pTarget->GetViewport() : GFXViewport(0.0f, 0.0f, 1.0f, 1.0f);
    const uint32_t x = uint32_t(std::max(0.0f, oRelative.fX * float(iSurfaceWidth)));
    uint32_t       y = uint32_t(std::max(0.0f, oRelative.fY * float(iSurfaceHeight)));
    const uint32_t w = uint32_t(std::max(0.0f, oRelative.fWidth * float(iSurfaceWidth)));
    const uint32_t h = uint32_t(std::max(0.0f, oRelative.fHeight * float(iSurfaceHeight)));
    iViewportX = uint16_t(x);
    iViewportY = uint16_t(y);
    iViewportWidth = uint16_t(w);
    iViewportHeight = uint16_t(h);
    vViewportSize.x = float(w);
    vViewportSize.y = float(h);
    vViewportSizeInverse.x = w ? 1.0f / float(w) : 0.0f;
    vViewportSizeInverse.y = h ? 1.0f / float(h) : 0.0f;

    // Direct3D counts rows from the top.
    if (oCaps.bDirect3DImageConvention && pTargetContext == nullptr) y = uint32_t(iSurfaceHeight) - y - h;
    if (GFXDeviceContext *p = GFXDeviceContext::GetCurrent())
    {
        p->SetViewportRect(x, y, w, h);
        p->SetScissorRect(x, y, w, h);
    }

    const float fDivisor = float(iSurfaceWidth) * oRelative.fWidth;
    fViewportAspect = fDivisor != 0.0f ? float(iSurfaceHeight) * oRelative.fHeight * fAspectScale / fDivisor : 0.0f;
    if (fViewportAspect < 0.01f) fViewportAspect = 1.0f;
    else if (iViewportRotation == 90 || iViewportRotation == -90) fViewportAspect = 1.0f / fViewportAspect;
    return true;
}

void GFXDevice::DumpContent( )
{
    VELMO_GFX_JOURNAL_VOID("DumpContent")
    static const char kLine[] = "========================================================";
    Log::Message (1, kLine);
    Log::Message (1, "Dumping Graphic Device Content :");
    Log::Message (1, kLine);
    Log::MessageF(1, "Active vertex buffers: %d", int(aLiveVertexBuffers.GetCount()));
    Log::MessageF(1, "Active index  buffers: %d", int(aLiveIndexBuffers.GetCount()));
    Log::MessageF(1, "Active render buffers: %d", int(aLiveRenderBuffers.GetCount()));
    Log::MessageF(1, "Active textures:       %d", int(aLiveTextures2D.GetCount()));
    Log::Message (1, kLine);
}

bool GFXDevice::Swap( )
{
    VELMO_GFX_JOURNAL_BOOL("Swap")
    if (bSuspended) return true;
    GFXDeviceContext *pContext = GFXDeviceContext::GetCurrent();
    GFXDeviceContext::Present(pContext);

    // From a day on the frame timer restarts: the animation time wraps to 0 and counts again.
    oFrameTimer.Update();
    if (oFrameTimer.GetElapsed() >= kAnimTimeWrap) oFrameTimer.Reset();
    fAnimTime = oFrameTimer.GetElapsed();

    aFrameCounts[kStatLastDrawCalls]        = aFrameCounts[kStatDrawCalls];
    aFrameCounts[kStatLastTriangles]        = aFrameCounts[kStatTriangles];
    aFrameCounts[kStatLastVertices]         = aFrameCounts[kStatVertices];
    aFrameCounts[kStatLastCompiledShaders]  = aFrameCounts[kStatCompiledShaders];
    aFrameCounts[kStatLastLinkedShaders]    = aFrameCounts[kStatLinkedShaders];
    aFrameTimes [kStatLastCompileTime]      = aFrameTimes[kStatCompileTime];
    aFrameTimes [kStatLastLinkTime]         = aFrameTimes[kStatLinkTime];
    aFrameCounts[kStatDrawCalls] = aFrameCounts[kStatTriangles] = aFrameCounts[kStatVertices] = 0;
    aFrameCounts[kStatCompiledShaders] = aFrameCounts[kStatLinkedShaders] = 0;
    aFrameTimes[kStatCompileTime] = aFrameTimes[kStatLinkTime] = 0.0f;
    aFailedThisFrame[0].RemoveAll(false);
    aFailedThisFrame[1].RemoveAll(false);

    if (pContext != nullptr)
    {
        GFXDeviceContext::ResetState (pContext);
        GFXDeviceContext::CommitState(pContext);
    }
    return true;
}

void GFXDevice::Flush( bool bWait )
{
    VELMO_GFX_JOURNAL_VOID("Flush", bWait)
    GFXDeviceContext *pContext = GFXDeviceContext::GetCurrent();
    if (bSuspended || pContext == nullptr) return;
    GFXDeviceContext::Flush(pContext, bWait);
}

bool GFXDevice::SetRenderTarget( GFXRenderTarget *p )
{
    VELMO_GFX_JOURNAL_BOOL("SetRenderTarget", p)
    if (p == pCurrentRenderTarget) return true;

    ReleaseBufferSources();
    ReleaseTextureSources(false);
    RemoveAllLights();
    RemoveAllSkinMatrices();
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
    VELMO_GFX_JOURNAL_BOOL("SetDefaultRenderTarget")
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
