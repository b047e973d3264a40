// The allocation step shared by the back-ends' window render targets.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"

namespace Corvane { namespace EngineCore {

// Builds a render target and its device context as a linked pair: the caller gets both, or null
// when either allocation fails, with the target already released.
GFXRenderTarget *GFXDevice::NewWindowRenderTarget( uint16_t x, uint16_t y, uint16_t iWidth, uint16_t iHeight, bool bFullScreen,
                                                   bool bVisible, void *pParentWindow, Driver eActive )
{
    GFXRenderTarget *pTarget = Memory::New<GFXRenderTarget>();
    if (pTarget == nullptr) return nullptr;
    GFXDeviceContext *pContext = Memory::New<GFXDeviceContext>();
    if (pContext == nullptr)
    {
        Memory::Delete(pTarget);
        return nullptr;
    }
    pContext->pDevice       = this;
    pContext->iWidth        = iWidth;
    pContext->iHeight       = iHeight;
    pTarget->pDeviceContext = pContext;
    // The signed cast lets positions left of or above the origin through the unsigned parameters:
    // 65526 is stored as -10.
    pTarget->iX             = int16_t(x);
    pTarget->iY             = int16_t(y);
    pTarget->bFullScreen    = bFullScreen;
    pTarget->bShown         = bVisible;
    pTarget->pParentWindow  = pParentWindow;
    // Reached only after both allocations succeed, so a null return has not switched the active
    // driver.
    SetActiveDriver(eActive);
    return pTarget;
}

}} // namespace Corvane::EngineCore
