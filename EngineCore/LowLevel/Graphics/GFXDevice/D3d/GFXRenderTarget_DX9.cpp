#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/D3d/D3D9Driver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "Platform/GLPlatform.h"
#include "Platform/WindowSystem.h"

namespace Corvane { namespace EngineCore {

void GFXRenderTarget::Destroy_DX9( )
{
    if (pDeviceContext != nullptr)
    {
        // The device before the object that made it
        if (pDeviceContext->pD3D9Device != nullptr) { pDeviceContext->pD3D9Device->Release(); pDeviceContext->pD3D9Device = nullptr; }
        if (pDeviceContext->pD3D9 != nullptr)       { pDeviceContext->pD3D9->Release();       pDeviceContext->pD3D9 = nullptr; }
        FreePresentParameters(pDeviceContext->pD3D9PresentParameters);
        DeleteDeviceContext();
    }
    // A parent window belongs to its maker; an own window goes with the target.
    if (pWindow != nullptr && pParentWindow == nullptr) Win32::DestroyWindow(pWindow);
    pWindow = nullptr;
    if (bFullScreen) GLPlatform::GetInstance()->LeaveFullScreen(pParentWindow);
}

bool GFXRenderTarget::Resize_DX9( uint16_t, uint16_t )
{
    return true;
}

}} // namespace Corvane::EngineCore
