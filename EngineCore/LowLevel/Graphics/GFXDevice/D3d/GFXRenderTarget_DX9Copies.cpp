// Copies of a Direct3D 9 render target's surface: into a texture (a stretch of the shared area, no
// filter) and into a pixel buffer through a system-memory surface, bottom row first as OpenGL
// delivers it. The target is made current for the copy; afterwards the device's window render target
// is current again.
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "Platform/Direct3D/D3D9.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

namespace {

// Prefers the device recorded in the target's own context and falls back to the kernel's device
// when the context or its device is null. The fallback can itself be null, so both copy methods
// test the result before using it.
GFXDevice *OwnerDevice( const GFXRenderTarget &t )
{
    const GFXDeviceContext *c = t.GetDeviceContext();
    if (c != nullptr && c->pDevice != nullptr) return c->pDevice;
    return Kernel::GetInstance()->pGFXDevice;
}

} // namespace

// Returns true only when the stretch itself succeeded. The texture's hardware handle is used
// directly as an IDirect3DTexture9 pointer, so it must come from the Direct3D 9 back-end.
bool GFXRenderTarget::CopyToTexture_DX9( GFXTexture *pTexture )
{
    if (pTexture == nullptr || pTexture->GetHardwareHandle() == 0) return false;
    GFXDevice *d = OwnerDevice(*this);
    IDirect3DDevice9 *p = pDeviceContext ? pDeviceContext->pD3D9Device : nullptr;
    if (d == nullptr || p == nullptr) return false;
    // Has to come before GetRenderTarget below, which reads whatever surface is bound to slot 0 of
    // the device.
    d->SetRenderTarget(this);

    bool bOk = false;
    IDirect3DSurface9 *pSource = nullptr, *pDest = nullptr;
    IDirect3DTexture9 *pD3DTexture = reinterpret_cast<IDirect3DTexture9 *>(pTexture->GetHardwareHandle());
    // GetRenderTarget and GetSurfaceLevel each add a reference to the surface they return, hence
    // one Release for each on the way out.
    if (SUCCEEDED(p->GetRenderTarget(0, &pSource)) && pSource != nullptr)
    {
        if (SUCCEEDED(pD3DTexture->GetSurfaceLevel(0, &pDest)) && pDest != nullptr)
        {
            D3DSURFACE_DESC o { };
            pSource->GetDesc(&o);
            // One rectangle serves as source and destination, so nothing is scaled. A 512x256
            // texture and a 300x400 surface share 300x256 from the top left corner; texels outside
            // it are not written.
            const RECT r { 0, 0, int32_t(std::min<uint32_t>(pTexture->GetWidth(), o.Width)), int32_t(std::min<uint32_t>(pTexture->GetHeight(), o.Height)) };
            bOk = SUCCEEDED(p->StretchRect(pSource, &r, pDest, &r, D3DTEXF_NONE));
            pDest->Release();
        }
        pSource->Release();
    }
    d->SetRenderTarget(d->GetDefaultRenderTarget());
    return bOk;
}

// The two unnamed parameters are ignored: the copy starts at the surface's top left corner. The
// result is true on every path, so it does not tell a caller whether pixels were written.
bool GFXRenderTarget::CopyToPixelBuffer_DX9( GFXPixelBuffer *pBuffer, uint16_t, uint16_t, uint16_t iWidth, uint16_t iHeight )
{
    GFXDevice *d = OwnerDevice(*this);
    IDirect3DDevice9 *p = pDeviceContext ? pDeviceContext->pD3D9Device : nullptr;
    if (d == nullptr || p == nullptr) return true;
    d->SetRenderTarget(this);

    IDirect3DSurface9 *pTarget = nullptr, *pSystem = nullptr;
    D3DSURFACE_DESC o { };
    D3DLOCKED_RECT l { };
    bool bLocked = false;
    // Each step needs the one before it, and the chain stops at the first failure.
    // GetRenderTargetData requires a system-memory surface of the target's size and format, which
    // is why the description is read first.
    if (SUCCEEDED(p->GetRenderTarget(0, &pTarget)) && pTarget != nullptr && SUCCEEDED(pTarget->GetDesc(&o)) &&
        SUCCEEDED(p->CreateOffscreenPlainSurface(o.Width, o.Height, o.Format, D3DPOOL_SYSTEMMEM, &pSystem, nullptr)) && pSystem != nullptr &&
        SUCCEEDED(p->GetRenderTargetData(pTarget, pSystem)) && SUCCEEDED(pSystem->LockRect(&l, nullptr, D3DLOCK_READONLY)) && l.pBits != nullptr)
    {
        bLocked = true;
        const uint32_t iPixelBytes = pBuffer ? pBuffer->GetPixelSize() : 0;
        // Limited to the surface and to the rows the buffer holds: nothing is written past its data
        const uint32_t w = std::min<uint32_t>(iWidth, o.Width);
        uint32_t h = std::min<uint32_t>(iHeight, o.Height);
        const uint32_t iHeld = pBuffer != nullptr && pBuffer->pPixelData != nullptr ? pBuffer->GetPixelCount() : 0;
        // With w = 100, h = 64 and 3200 pixels held, h becomes 32. The test for zero avoids a
        // division by zero; with no width the inner loop writes nothing.
        if (w != 0) h = std::min<uint32_t>(h, iHeld / w);
        // The loop reads four bytes for each source pixel, so a row pitch shorter than that skips
        // the copy.
        if (iPixelBytes != 0 && uint32_t(l.Pitch) >= w * 4)
        {
            const uint32_t eFormat = pBuffer->GetPixelFormat();
            const uint8_t *pSource = static_cast<const uint8_t *>(l.pBits);
            uint8_t *pDest = static_cast<uint8_t *>(pBuffer->pPixelData);
            for (uint32_t r = 0; r < h; ++r)
            {
                const uint8_t *s = pSource + size_t(r) * uint32_t(l.Pitch);
                // Source rows are a pitch apart, destination rows are packed without padding. With
                // h = 32, source row 0 lands in row 31 and source row 31 in row 0.
                uint8_t *t = pDest + size_t(h - 1 - r) * w * iPixelBytes;
                for (uint32_t c = 0; c < w; ++c, s += 4, t += iPixelBytes)
                {
                    // Source bytes: blue, green, red, alpha
                    const bool bBGR = eFormat == GFXPixelBuffer::kPixelFormatB8G8R8 || eFormat == GFXPixelBuffer::kPixelFormatB8G8R8A8;
                    t[0] = bBGR ? s[0] : s[2];
                    t[1] = s[1];
                    t[2] = bBGR ? s[2] : s[0];
                    // Source alpha is dropped: four-byte pixels come out opaque.
                    if (iPixelBytes == 4) t[3] = 255;
                }
            }
        }
    }
    if (bLocked) pSystem->UnlockRect();
    if (pSystem != nullptr) pSystem->Release();
    if (pTarget != nullptr) pTarget->Release();
    d->SetRenderTarget(d->GetDefaultRenderTarget());
    return true;
}

}} // namespace Corvane::EngineCore
