/*
 * Lets the engine start, own a render target, make 2D textures and shut down without a GPU. The
 * texture functions report success and are put into the device's null variants during static
 * initialisation, before any device call needs them. CreateWindowRenderTarget_NULL builds a target
 * and its context block and makes that context current. Init_NULL shares the default target as the
 * current one and sets the capabilities, and Shutdown_NULL releases both references.
 */
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"

namespace Corvane { namespace EngineCore {

namespace {
constexpr int   kLogRendering   = 2;
constexpr char  kSeparator[]    = "--------------------------------------------";

// 2D textures: creation and update succeed and make nothing, so that textures exist without a GPU.
bool CreateHardwareTexture2D_NULL( GFXDevice &, GFXHandle &hTexture, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                   const void *, uint64_t, uint32_t, GFXHandle &hPixelBuffer, GFXHandle &hSecond, uint32_t )
{
    // All three handles come out as 0 together with a true result, so on this back-end a zero
    // handle does not mean that creation failed.
    hTexture = hPixelBuffer = hSecond = 0;
    return true;
}

bool UpdateHardwareTexture2D_NULL( GFXDevice &, GFXHandle, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                   const void *, uint32_t, GFXHandle, uint32_t )
{
    return true;
}

// The null back-end's variants; every other entry stays empty (false or nothing).
[[maybe_unused]] const bool bNullVariantsFilled = ( GFXDevice::oVariantsNULL.pCreateHardwareTexture2D = &CreateHardwareTexture2D_NULL,
                                   GFXDevice::oVariantsNULL.pUpdateHardwareTexture2D = &UpdateHardwareTexture2D_NULL,
                                   true );
}

GFXRenderTarget *GFXDevice::CreateWindowRenderTarget_NULL( uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight,
                                                           bool bFullScreen, bool bVisible, uint8_t, void *, bool )
{
    GFXRenderTarget *pTarget = Memory::New<GFXRenderTarget>();
    if (pTarget == nullptr)
    {
        Log::Warning(kLogRendering, "GFXDevice::CreateWindowRenderTarget_NULL could not allocate render target");
        return nullptr;
    }
    GFXDeviceContext *pContext = Memory::New<GFXDeviceContext>();
    if (pContext == nullptr)
    {
        Log::Warning(kLogRendering, "GFXDevice::CreateWindowRenderTarget_NULL could not allocate context");
        // Nobody else has seen the target yet, so it must be freed here or it would leak.
        Memory::Delete(pTarget);
        return nullptr;
    }

    // No window and no parent: the target is only a size.
    pContext->pDevice       = this;
    pContext->iWidth        = iWidth;
    pContext->iHeight       = iHeight;
    pTarget->pDeviceContext = pContext;
    // The unsigned position is stored as a signed one, so 65535 becomes -1.
    pTarget->iX             = int16_t(x);
    pTarget->iY             = int16_t(y);
    pTarget->bShown         = bVisible;
    pTarget->bFullScreen    = bFullScreen;
    SetActiveDriver(kDriverNULL);

    // A failure here is only logged: the target is still returned with its context attached.
    if (!GFXDeviceContext::SetCurrent(pContext)) Log::Warning(kLogRendering, "GFXDeviceContext::SetCurrent failed");
    Log::MessageF(kLogRendering, "Window created : %dx%d", iWidth, iHeight);
    return pTarget;
}

bool GFXDevice::Init_NULL( uint16_t, uint16_t, uint16_t, uint16_t, bool, bool, uint8_t, bool, void *, bool, bool )
{
    Log::Message(kLogRendering, kSeparator);
    Log::Message(kLogRendering, "Using NULL device driver");
    Log::Message(kLogRendering, kSeparator);

    pCurrentRenderTarget = pDefaultRenderTarget;
    // The default and the current pointer each hold a reference, because Shutdown_NULL releases
    // them separately. Without this one the second release would act on a target that may already
    // be gone. A null default target is accepted, and initialisation still succeeds.
    if (pCurrentRenderTarget != nullptr) pCurrentRenderTarget->AddRef();
    bInitialized = true;
    oCaps.iMaxTextureSize = 4096;
    oCaps.eColorFormat24  = 1;
    oCaps.eColorFormat32  = 3;
    // Runs after the capabilities are set, so that the hook receives the values above and not the
    // earlier ones.
    if (pfnCapsHook != nullptr) pfnCapsHook(oCaps);
    return true;
}

bool GFXDevice::Shutdown_NULL( )
{
    // No interface state to return to its defaults.
    if (pDefaultRenderTarget != nullptr) { pDefaultRenderTarget->Release(); pDefaultRenderTarget = nullptr; }
    // Each pointer is cleared once released, so a second shutdown finds null and releases nothing
    // twice.
    if (pCurrentRenderTarget != nullptr) { pCurrentRenderTarget->Release(); pCurrentRenderTarget = nullptr; }
    bInitialized = false;
    Log::Message(kLogRendering, "Graphic device shut down...");
    return true;
}

}} // namespace Corvane::EngineCore
