// Direct3D 11 teardown, resize and copies of a window render target.
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/DX11/D3D11Driver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/DX11/D3D11States.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "Platform/GLPlatform.h"
#include "Platform/WindowSystem.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

namespace {
template <typename T> void ReleaseSlot( T *&p ) { if (p != nullptr) { p->Release(); p = nullptr; } }
}

void GFXRenderTarget::Destroy_DX11( )
{
    if (pDeviceContext != nullptr)
    {
        GFXDeviceContext *c = pDeviceContext;
        // The state objects and constant buffers belong to this device: they go before it
        if (c->pD3D11Device != nullptr) ReleaseD3D11States();
        c->pD3D11CurrentRTV = nullptr;
        c->pD3D11CurrentDSV = nullptr;
        ReleaseSlot(c->pD3D11WindowDSV);
        ReleaseSlot(c->pD3D11WindowRTV);
        ReleaseSlot(c->pD3D11SwapChain);
        ReleaseSlot(c->pD3D11Context);
        ReleaseSlot(c->pD3D11Device);
        DeleteDeviceContext();
    }
    // A parent window belongs to its maker; an own window goes with the target.
    if (pWindow != nullptr && pParentWindow == nullptr) Win32::DestroyWindow(pWindow);
    pWindow = nullptr;
    if (bFullScreen) GLPlatform::GetInstance()->LeaveFullScreen(pParentWindow);
}

bool GFXRenderTarget::Resize_DX11( uint16_t, uint16_t )
{
    return false;
}

bool GFXRenderTarget::CopyToTexture_DX11( GFXTexture *pTexture )
{
    if (pTexture == nullptr || pTexture->GetHardwareHandle() == 0 || pDeviceContext == nullptr) return false;
    GFXDeviceContext *c = pDeviceContext;
    ID3D11DeviceContext *d = c->pD3D11Context;
    D3D11TextureRecord *r = ToTextureRecord(pTexture->GetHardwareHandle());
    const uint32_t eFormat = pTexture->GetFormat();
    if (d == nullptr || r->pTexture == nullptr || eFormat == 0) return false;
    const bool bDepth = eFormat >= 14 && eFormat <= 17;
    ID3D11View *pView = bDepth ? static_cast<ID3D11View *>(c->pD3D11CurrentDSV) : static_cast<ID3D11View *>(c->pD3D11CurrentRTV);
    if (pView == nullptr) return false;
    ID3D11Resource *pSource = nullptr;
    pView->GetResource(&pSource);
    if (pSource == nullptr) return false;
    if (bDepth) d->CopySubresourceRegion(r->pTexture, 0, 0, 0, 0, pSource, 0, nullptr);
    else
    {
        const D3D11_BOX b { 0, 0, 0, std::min<UINT>(pTexture->GetWidth(), c->iWidth), std::min<UINT>(pTexture->GetHeight(), c->iHeight), 1 };
        d->CopySubresourceRegion(r->pTexture, 0, 0, 0, 0, pSource, 0, &b);
    }
    pSource->Release();
    return true;
}

bool GFXRenderTarget::CopyToPixelBuffer_DX11( GFXPixelBuffer *, uint16_t, uint16_t, uint16_t, uint16_t )
{
    return false;
}

}} // namespace Corvane::EngineCore
