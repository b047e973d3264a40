#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"

namespace Corvane { namespace EngineCore {

GFXRenderTarget::GFXRenderTarget( )
{
}

GFXRenderTarget::~GFXRenderTarget( )
{
    EnableFSFXSupport(false);
    // Each back-end undoes what its window render target creation built; until the Direct3D
    // back-ends exist, only the context block can be here to free for them.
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
    if (pDeviceContext->iWidth == iWidth && pDeviceContext->iHeight == iHeight) return false;
    pDeviceContext->iWidth  = iWidth;
    pDeviceContext->iHeight = iHeight;
    // A window of its own follows the back-ends that own windows; the effect resources follow the
    // new size.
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

bool GFXRenderTarget::EnableFSFXSupport( bool )
{
    // No effect resource exists yet to create or drop.
    return true;
}

bool GFXRenderTarget::PerformFSAA_FXAA( )
{
    // The filter's program comes with the full-screen effects; until then the target stays as drawn.
    return false;
}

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
