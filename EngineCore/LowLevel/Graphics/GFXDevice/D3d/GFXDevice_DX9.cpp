/*
 * Brings up the Direct3D 9 back-end in two steps and shuts it down through the code shared by the
 * Direct3D back-ends. The first step builds the window render target: window, driver library,
 * Direct3D object, presentation parameters, device and current context, in that order because each
 * needs the one before. The second step, Init_DX9, expects that target as the device's default
 * one; it installs the resource operations, queries the capabilities and leaves the rest to
 * FinishInit_D3D. The device and its presentation parameters live in the target's context, where
 * the draws and the device reset find them.
 */
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/D3d/D3D9Driver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/D3d/D3D9EntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/D3d/D3DWindow.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "Platform/Window.h"
#include "Platform/WindowSystem.h"

namespace Corvane { namespace EngineCore {

namespace {
constexpr int   kLogRendering   = 2;
constexpr char  kSeparator[]    = "--------------------------------------------";
constexpr const char *kWindowClass = kD3DWindowClass;
}

// The result is a target whose context is current, or null after a logged warning. The unnamed
// parameters have no effect on this back-end.
GFXRenderTarget *GFXDevice::CreateWindowRenderTarget_DX9( uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight,
                                                          bool bFullScreen, bool bVisible, uint8_t, void *pParentWindow, bool )
{
    GFXRenderTarget *pTarget = NewWindowRenderTarget(x, y, iWidth, iHeight, bFullScreen, bVisible, pParentWindow, kDriverDirect3D9);
    if (pTarget == nullptr) return nullptr;
    GFXDeviceContext *pContext = pTarget->GetDeviceContext();
    // Programs become Direct3D 9 shaders, unless a back-end was put in place beforehand.
    if (GetProgramBackEnd() == nullptr) SetProgramBackEnd(kDriverDirect3D9, GetDirect3D9ProgramBackEnd());

    // Every failure releases the target: its teardown undoes what exists. The window class goes
    // too when this creation registered it, so that a failed start does not block the next one.
    bool bClassRegistered = false;
    // The target goes before the class because Windows refuses to unregister a class while a
    // window of it exists. bClassRegistered is captured by reference since CreateD3DWindow sets it
    // after this lambda is made.
    auto Fail = [pTarget, &bClassRegistered]( const char *pText ) -> GFXRenderTarget *
    {
        Log::Warning(kLogRendering, pText);
        pTarget->Release();
        if (bClassRegistered) Win32::UnregisterClassA(kWindowClass, nullptr);
        return nullptr;
    };

    // The window: a parent window is used as it is (no class, no display change); otherwise a
    // window of the class, at (0, 0) whatever x and y are, hidden until shown.
    if (const char *pFailure = CreateD3DWindow(*pTarget, iWidth, iHeight, bFullScreen, pParentWindow, bClassRegistered)) return Fail(pFailure);

    // The entry point table used for Direct3DCreate9 below depends on this load, so its failure
    // ends the start. The extensions after it are optional and only cost a warning.
    if (!LoadDirect3D9()) return Fail("Could not initialize driver core");
    if (!LoadD3DX9()) Log::Warning(kLogRendering, "Could not initialize driver extensions");

    pContext->pD3D9 = D3D9EntryPoints::oTable.Direct3DCreate9(D3D_SDK_VERSION);
    if (pContext->pD3D9 == nullptr) return Fail("Could not initialize D3D");

    D3DDISPLAYMODE oMode { };
    if (FAILED(pContext->pD3D9->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &oMode))) return Fail("Could not get adapter display mode");
    // The parameters are kept in the context rather than on the stack: SetSwapInterval_DX9 edits
    // them later and HandleGraphicContextLoss_DX9 resets the device with them.
    if (!AllocPresentParameters(pContext->pD3D9PresentParameters)) return Fail("Could not allocate present params");

    // The back buffer has the desktop's size: only the viewport follows the window.
    D3DPRESENT_PARAMETERS &pp = *pContext->pD3D9PresentParameters;
    pp.BackBufferWidth              = oMode.Width;
    pp.BackBufferHeight             = oMode.Height;
    pp.BackBufferFormat             = D3DFMT_A8R8G8B8;
    pp.BackBufferCount              = 1;
    pp.MultiSampleType              = D3DMULTISAMPLE_NONE;
    pp.MultiSampleQuality           = 0;
    // The copy swap effect allows exactly one back buffer, so BackBufferCount has to stay 1 with
    // it.
    pp.SwapEffect                   = D3DSWAPEFFECT_COPY;
    pp.hDeviceWindow                = pTarget->pWindow;
    pp.Windowed                     = bFullScreen ? 0 : 1;
    // Direct3D creates the depth-stencil surface together with the device and binds it, so no
    // separate creation is needed for the window.
    pp.EnableAutoDepthStencil       = 1;
    pp.AutoDepthStencilFormat       = D3DFMT_D24S8;
    pp.Flags                        = 0;
    pp.FullScreen_RefreshRateInHz   = 0;
    pp.PresentationInterval         = D3DPRESENT_INTERVAL_DEFAULT;

    struct Attempt { DWORD iFlags; const char *pLine; };
    // Tried in order until one succeeds, from vertex processing on the hardware to processing in
    // software. A pure device is only valid with hardware vertex processing.
    // D3DCREATE_FPU_PRESERVE stops Direct3D from lowering the calling thread's floating-point
    // precision.
    static constexpr Attempt aAttempts[] = {
        { D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE | D3DCREATE_FPU_PRESERVE, "Created a pure hardware D3D device" },
        { D3DCREATE_MIXED_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE,                           "Created a mixed D3D device" },
        { D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE,                        "Created a software D3D device" },
    };
    for (const Attempt &a : aAttempts)
    {
        if (SUCCEEDED(pContext->pD3D9->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, pTarget->pWindow, a.iFlags, &pp,
                                                    &pContext->pD3D9Device)) && pContext->pD3D9Device != nullptr)
        {
            Log::Message(kLogRendering, a.pLine);
            break;
        }
        // Cleared so that the test after the loop sees null when all three attempts fail.
        pContext->pD3D9Device = nullptr;
    }
    if (pContext->pD3D9Device == nullptr) return Fail("Could not create D3D device");

    if (!GFXDeviceContext::SetCurrent(pContext)) return Fail("Could not set D3D context");

    // The window is shown last, once no failure can follow.
    ShowD3DWindow(*pTarget, bVisible);
    return pTarget;
}

bool GFXDevice::Init_DX9( uint16_t, uint16_t, uint16_t, uint16_t, bool, bool, uint8_t, bool, void *, bool, bool )
{
    Log::Message(kLogRendering, kSeparator);
    Log::Message(kLogRendering, "Using Direct3D device driver");
    Log::Message(kLogRendering, kSeparator);

    // The variants go in before FinishInit_D3D, which creates the dummy texture and material.
    InstallD3D9ResourceVariants(oVariantsDX9);
    GFXDeviceContext *pContext = pDefaultRenderTarget ? pDefaultRenderTarget->GetDeviceContext() : nullptr;
    // Without a window target bCaps stays false and FinishInit_D3D takes its failure path.
    const bool bCaps = pContext != nullptr && QueryCapsDX9(oCaps, pContext->pD3D9Device);
    return FinishInit_D3D(bCaps);
}

bool GFXDevice::Shutdown_DX9( )
{
    return Shutdown_D3D();
}

}} // namespace Corvane::EngineCore
