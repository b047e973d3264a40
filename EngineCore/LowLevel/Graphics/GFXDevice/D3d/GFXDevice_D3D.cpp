#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/D3d/D3DWindow.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "Platform/Window.h"
#include "Platform/WindowSystem.h"

namespace Corvane { namespace EngineCore {

namespace {
constexpr int kLogRendering = 2;
}

// The second half of both Direct3D starts, once the capabilities are queried: a failed query
// releases the window target and frees the window class for the next start (no shutdown follows a
// failed start); a device without its dummy texture and material is undone whole, so that Init
// reports the failure.
bool GFXDevice::FinishInit_D3D( bool bCaps )
{
    if (bCaps && pfnCapsHook != nullptr) pfnCapsHook(oCaps);
    if (!bCaps)
    {
        GFXDeviceContext::SetCurrent(nullptr);
        if (pDefaultRenderTarget != nullptr) { pDefaultRenderTarget->Release(); pDefaultRenderTarget = nullptr; }
        Win32::UnregisterClassA(kD3DWindowClass, nullptr);
        return false;
    }
    bVertexProgramsInUse   = oCaps.bVertexPrograms;
    bFragmentProgramsInUse = oCaps.bFragmentPrograms;

    pCurrentRenderTarget = pDefaultRenderTarget;
    if (pCurrentRenderTarget != nullptr) pCurrentRenderTarget->AddRef();
    bInitialized = true;

    if (!CreateDummyTexture() || !CreateDummyMaterial())
    {
        Log::Warning(kLogRendering, "Could not create the dummy texture and material of the device");
        ReleaseBuiltInResources();
        Shutdown_D3D();
        return false;
    }
    return true;
}

// No context current, both render targets released (the window target's teardown releases what the
// back-end made), the window class free again, the device marked not initialised
bool GFXDevice::Shutdown_D3D( )
{
    GFXDeviceContext::SetCurrent(nullptr);
    if (pDefaultRenderTarget != nullptr) { pDefaultRenderTarget->Release(); pDefaultRenderTarget = nullptr; }
    if (pCurrentRenderTarget != nullptr) { pCurrentRenderTarget->Release(); pCurrentRenderTarget = nullptr; }
    Win32::UnregisterClassA(kD3DWindowClass, nullptr);
    bInitialized = false;
    Log::Message(kLogRendering, "Graphic device shut down...");
    return true;
}

}} // namespace Corvane::EngineCore
