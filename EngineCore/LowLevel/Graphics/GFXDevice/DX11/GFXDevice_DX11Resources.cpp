// The Direct3D 11 back-end's resource operations: buffers, 2D textures with their views (a handle
// is the address of a D3D11TextureRecord), render buffers, render-to-framebuffer and render-to-texture
// by rebinding the output views. Every call goes to the device of the window render target's
// context; creates write 0 first and the handle on success, destroys release and write 0.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/DX11/D3D11Driver.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

// The views an enabled render-to-texture object replaced, one reference each
ID3D11RenderTargetView *gSavedTargetView = nullptr;
// Filled together with the target view by EnableRenderToTexture and emptied by
// DisableRenderToTexture. Either one may be null while an object is enabled, if nothing was bound
// in that place.
ID3D11DepthStencilView *gSavedDepthView  = nullptr;

// A plain reinterpretation with no type check: the caller must know what the handle was made from.
// Buffer handles are the interface pointer itself, while texture handles point to a record.
template <typename T> T *As( GFXHandle h ) { return reinterpret_cast<T *>(h); }
template <typename T> GFXHandle ToHandle( T *p ) { return reinterpret_cast<GFXHandle>(p); }

// The same range that TextureFormatDX11 maps to depth storage; the two must change together.
bool IsDepthFormat( uint32_t e ) { return e >= 14 && e <= 17; }

// Clearing the pointer makes a second call harmless.
template <typename T> void ReleaseSlot( T *&p ) { if (p != nullptr) { p->Release(); p = nullptr; } }

} // namespace

// Besides the format it yields the bits per texel and the block edge in texels, from which
// CreateTexture2D works out level sizes. An unknown format still leaves both outputs set, to 32
// and 1.
DXGI_FORMAT TextureFormatDX11( uint32_t eFormat, uint32_t iFeatureLevel, uint32_t &iBits, uint32_t &iBlock )
{
    iBits = 32;
    iBlock = 1;
    switch (eFormat)
    {
    case 3: case 4:             return DXGI_FORMAT_R8G8B8A8_UNORM;
    // Blue-first data stays blue-first (the channels would otherwise swap)
    case 5: case 6:             return DXGI_FORMAT_B8G8R8A8_UNORM;
    // A BC1 block covers 4 by 4 texels at 4 bits each, 8 bytes in all; BC2 and BC3 blocks take 16.
    case 11:                    iBits = 4; iBlock = 4; return DXGI_FORMAT_BC1_UNORM;
    case 12:                    iBits = 8; iBlock = 4; return DXGI_FORMAT_BC2_UNORM;
    case 13:                    iBits = 8; iBlock = 4; return DXGI_FORMAT_BC3_UNORM;
    case 14: case 15: case 16: case 17:
        // Typeless storage lets one texture be written through a depth view and read through a
        // shader view. Up to level 9.3 the plain depth format is used instead, and CreateTexture2D
        // then makes no shader view.
        return iFeatureLevel <= D3D_FEATURE_LEVEL_9_3 ? DXGI_FORMAT_D24_UNORM_S8_UINT : DXGI_FORMAT_R24G8_TYPELESS;
    default:                    return DXGI_FORMAT_UNKNOWN;
    }
}

// The functions that InstallD3D11ResourceVariants puts into the device's table. They keep no state
// of their own apart from the two saved views above; live handles, framebuffer objects and current
// bindings are kept in the device or its window context.
struct D3D11Resources
{
    // Null until the device has a default render target. Device and Immediate pass that null on,
    // so each operation tests the result before using it.
    static GFXDeviceContext *Window( const GFXDevice &d )
    {
        const GFXRenderTarget *t = d.GetDefaultRenderTarget();
        return t ? t->GetDeviceContext() : nullptr;
    }
    static ID3D11Device *Device( const GFXDevice &d )
    {
        const GFXDeviceContext *c = Window(d);
        return c ? c->pD3D11Device : nullptr;
    }
    static ID3D11DeviceContext *Immediate( const GFXDevice &d )
    {
        const GFXDeviceContext *c = Window(d);
        return c ? c->pD3D11Context : nullptr;
    }

    // -----------------------------------------------------------------------------------------
    // Buffers

    static bool CreateBuffer( GFXDevice &d, GFXHandle &h, uint32_t iSize, uint32_t iUsage, bool bStatic, bool bDynamic, UINT iBind,
                              Array<GFXHandle, 0> &aLive )
    {
        // Written before any check, so the caller reads 0 after every kind of failure.
        h = 0;
        ID3D11Device *p = Device(d);
        if (!d.bInitialized || p == nullptr || iSize == 0) return false;
        // Usage 0 needs static buffer support and usage 1 dynamic support; any other usage is
        // refused.
        if (!((iUsage == 0 && bStatic) || (iUsage == 1 && bDynamic))) return false;
        // A dynamic buffer is written by mapping and so needs CPU write access; a default one is
        // written by UpdateSubresource and must not ask for it.
        const D3D11_BUFFER_DESC o { iSize, iUsage == 1 ? D3D11_USAGE_DYNAMIC : D3D11_USAGE_DEFAULT, iBind,
                                    iUsage == 1 ? D3D11_CPU_ACCESS_WRITE : 0u, 0, 0 };
        ID3D11Buffer *pBuffer = nullptr;
        if (FAILED(p->CreateBuffer(&o, nullptr, &pBuffer)) || pBuffer == nullptr) return false;
        h = ToHandle(pBuffer);
        // The live list mirrors the handles in existence: added here on success, removed in
        // DestroyBuffer.
        aLive.Add(h);
        return true;
    }
    static bool CreateVertexBuffer( GFXDevice &d, GFXHandle &h, uint32_t, uint32_t iSize, uint32_t iUsage, uint32_t, uint32_t )
    {
        return CreateBuffer(d, h, iSize, iUsage, d.oCaps.bStaticVertexBuffers, d.oCaps.bDynamicVertexBuffers, D3D11_BIND_VERTEX_BUFFER,
                            d.aLiveVertexBuffers);
    }
    static bool CreateIndexBuffer( GFXDevice &d, GFXHandle &h, uint32_t, uint32_t iSize, uint32_t iUsage, uint32_t )
    {
        return CreateBuffer(d, h, iSize, iUsage, d.oCaps.bStaticIndexBuffers, d.oCaps.bDynamicIndexBuffers, D3D11_BIND_INDEX_BUFFER,
                            d.aLiveIndexBuffers);
    }

    // Serves vertex and index buffers alike. The buffer's own description, not the caller, decides
    // the size limit and the way of writing.
    static bool UpdateBuffer( GFXDevice &d, GFXHandle h, uint32_t iOffset, uint32_t iSize, const void *pData, uint32_t iOption )
    {
        ID3D11DeviceContext *c = Immediate(d);
        if (h == 0 || pData == nullptr || c == nullptr) return false;
        ID3D11Buffer *pBuffer = As<ID3D11Buffer>(h);
        D3D11_BUFFER_DESC o { };
        // The limit is compared in 64 bits: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in
        // 32 bits and pass.
        pBuffer->GetDesc(&o);
        // Never a write past the buffer
        if (uint64_t(iOffset) + iSize > o.ByteWidth) return false;
        if (o.Usage == D3D11_USAGE_DYNAMIC)
        {
            D3D11_MAPPED_SUBRESOURCE m { };
            // Option 2 keeps the existing contents, and the caller must then avoid ranges the GPU
            // may still be reading. Any other option discards the whole buffer, so afterwards only
            // the range written here has defined contents.
            if (FAILED(c->Map(pBuffer, 0, iOption == 2 ? D3D11_MAP_WRITE_NO_OVERWRITE : D3D11_MAP_WRITE_DISCARD, 0, &m)) || m.pData == nullptr)
                return false;
            std::memcpy(static_cast<uint8_t *>(m.pData) + iOffset, pData, iSize);
            c->Unmap(pBuffer, 0);
            return true;
        }
        // For a buffer the box counts bytes along x, and its other two dimensions must be exactly
        // 0 to 1. The end cannot wrap, as it was checked against the buffer's width.
        const D3D11_BOX b { iOffset, 0, 0, iOffset + iSize, 1, 1 };
        c->UpdateSubresource(pBuffer, 0, &b, pData, 0, 0);
        return true;
    }

    // Does nothing for handle 0, so destroying twice through the same variable is harmless. The
    // handle is zeroed last because the live list needs its value.
    static void DestroyBuffer( GFXHandle &h, Array<GFXHandle, 0> &aLive )
    {
        if (h == 0) return;
        // Release belongs to IUnknown, so the kind of buffer does not matter here.
        As<IUnknown>(h)->Release();
        aLive.Remove(h);
        h = 0;
    }
    static void DestroyVertexBuffer( GFXDevice &d, GFXHandle &h )   { DestroyBuffer(h, d.aLiveVertexBuffers); }
    static void DestroyIndexBuffer ( GFXDevice &d, GFXHandle &h )   { DestroyBuffer(h, d.aLiveIndexBuffers); }

    // -----------------------------------------------------------------------------------------
    // 2D textures and render buffers

    static void ReleaseRecord( D3D11TextureRecord &r )
    {
        // Each slot may be null, so this also cleans up a record whose creation stopped halfway.
        ReleaseSlot(r.pDepthView);
        ReleaseSlot(r.pTargetView);
        ReleaseSlot(r.pShaderView);
        ReleaseSlot(r.pTexture);
    }

    // Checks the request against the capabilities, creates the texture, then the views its usage
    // calls for, and last the heap record that becomes the handle. Usage 1 is a dynamic texture, 2
    // and 3 are render targets, 0 is a plain texture. The second handle is written only on
    // success.
    static bool CreateTexture2D( GFXDevice &d, GFXHandle &h, uint32_t eFormat, uint32_t iWidth, uint32_t iHeight, uint32_t iMipCount,
                                 uint32_t eUsage, uint32_t, const void *pData, uint64_t iDataBytes, uint32_t,
                                 GFXHandle &, GFXHandle &hSecond, uint32_t )
    {
        h = 0;
        const GFXDevice::Caps &k = d.oCaps;
        const GFXDeviceContext *w = Window(d);
        ID3D11Device *p = w ? w->pD3D11Device : nullptr;
        if (p == nullptr || eUsage > 3) return false;
        if (iWidth == 0 || iHeight == 0 || iMipCount == 0 || (iMipCount > 1 && !k.bMipmaps)) return false;
        // Both sides must be powers of two unless the device supports other sizes: 256 by 100
        // needs that support.
        if (!(Math::IsPowerOf2(iWidth) && Math::IsPowerOf2(iHeight)) && !k.bNonPowerOfTwoTextures) return false;
        if (iWidth > uint32_t(k.iMaxTextureSize) || iHeight > uint32_t(k.iMaxTextureSize)) return false;
        uint32_t iBits, iBlock;
        const DXGI_FORMAT eDXGI = TextureFormatDX11(eFormat, w->iD3D11FeatureLevel, iBits, iBlock);
        if (eDXGI == DXGI_FORMAT_UNKNOWN) return false;
        const bool bDepth = IsDepthFormat(eFormat);
        // The plain depth format cannot be bound as a shader resource, so neither the bind flag
        // nor the view is requested for it.
        const bool bShaderView = eDXGI != DXGI_FORMAT_D24_UNORM_S8_UINT;
        const bool bTarget = eUsage == 2 || eUsage == 3;

        D3D11_TEXTURE2D_DESC o { };
        o.Width = iWidth;
        o.Height = iHeight;
        // Direct3D 11 allows a dynamic texture only one level, so a larger requested count is
        // reduced here. The data loop and the shader view use this reduced count.
        o.MipLevels = eUsage == 1 ? 1 : iMipCount;
        o.ArraySize = 1;
        o.Format = eDXGI;
        o.SampleDesc = { 1, 0 };
        o.Usage = eUsage == 1 ? D3D11_USAGE_DYNAMIC : D3D11_USAGE_DEFAULT;
        o.CPUAccessFlags = eUsage == 1 ? D3D11_CPU_ACCESS_WRITE : 0u;
        // A depth target in typeless storage gets the shader and depth flags together, a colour
        // target the shader and render target flags. The views created below need matching flags
        // here.
        o.BindFlags = (bShaderView ? UINT(D3D11_BIND_SHADER_RESOURCE) : 0u) |
                      (bTarget ? UINT(bDepth ? D3D11_BIND_DEPTH_STENCIL : D3D11_BIND_RENDER_TARGET) : 0u);

        // Initial data: one entry per level at the running offset (levels halved, at least a block);
        // data shorter than the levels is refused rather than read past
        D3D11_SUBRESOURCE_DATA aLevels[16] { };
        if (pData != nullptr)
        {
            // The level array has 16 entries. The limit applies only when data is given, since the
            // array is otherwise unused.
            if (o.MipLevels > 16) return false;
            uint64_t iOffset = 0;
            uint32_t lw = iWidth, lh = iHeight;
            for (UINT i = 0; i < o.MipLevels; ++i)
            {
                // For BC1 at 8 by 8, level 0 takes 32 bytes with a row pitch of 16. Levels 4, 2
                // and 1 each take one full block of 8 bytes, because sizes below 4 are raised to
                // 4; four levels need 56 bytes.
                const uint32_t bw = std::max(lw, iBlock), bh = std::max(lh, iBlock);
                const uint64_t iBytes = uint64_t(bw) * iBits / 8 * bh;
                // The running total is kept in 64 bits and tested before the entry is filled, so
                // no entry ever points beyond the caller's data.
                if (iOffset + iBytes > iDataBytes) return false;
                aLevels[i] = { static_cast<const uint8_t *>(pData) + iOffset, UINT(uint64_t(bw) * iBits / 8 * iBlock), 0 };
                iOffset += iBytes;
                // The unclamped size is halved and stops at 1; 8 by 2 goes on as 4 by 1, 2 by 1
                // and 1 by 1.
                lw = std::max(lw / 2, 1u);
                lh = std::max(lh / 2, 1u);
            }
        }
        D3D11TextureRecord r;
        // Without data a null array is passed and the texture starts with undefined contents.
        if (FAILED(p->CreateTexture2D(&o, pData != nullptr ? aLevels : nullptr, &r.pTexture)) || r.pTexture == nullptr) return false;

        bool bMade = true;
        if (bShaderView)
        {
            // A view needs a fully typed format, so typeless depth is read as its 24-bit depth
            // part. The view spans every level the texture has.
            const D3D11_SHADER_RESOURCE_VIEW_DESC v { eDXGI == DXGI_FORMAT_R24G8_TYPELESS ? DXGI_FORMAT_R24_UNORM_X8_TYPELESS : eDXGI,
                                                      D3D11_SRV_DIMENSION_TEXTURE2D, { 0, o.MipLevels } };
            bMade = SUCCEEDED(p->CreateShaderResourceView(r.pTexture, &v, &r.pShaderView)) && r.pShaderView != nullptr;
        }
        // Each later view is attempted only if the earlier ones succeeded; all failures meet at
        // the test of the record below.
        if (bMade && bTarget && bDepth)
        {
            // This names the typed counterpart of the typeless storage and selects level 0; the
            // colour view below also selects level 0.
            const D3D11_DEPTH_STENCIL_VIEW_DESC v { DXGI_FORMAT_D24_UNORM_S8_UINT, D3D11_DSV_DIMENSION_TEXTURE2D, 0, { 0 } };
            bMade = SUCCEEDED(p->CreateDepthStencilView(r.pTexture, &v, &r.pDepthView)) && r.pDepthView != nullptr;
        }
        else if (bMade && bTarget)
        {
            const D3D11_RENDER_TARGET_VIEW_DESC v { eDXGI, D3D11_RTV_DIMENSION_TEXTURE2D, { 0 } };
            bMade = SUCCEEDED(p->CreateRenderTargetView(r.pTexture, &v, &r.pTargetView)) && r.pTargetView != nullptr;
        }
        // The record takes over the references held in the local one, so on success the local must
        // not be released.
        D3D11TextureRecord *pRecord = bMade ? Memory::New<D3D11TextureRecord>(r) : nullptr;
        if (pRecord == nullptr)
        {
            // Reached when a view fails or when the record cannot be allocated; either way
            // whatever was made so far is released.
            ReleaseRecord(r);
            return false;
        }
        h = ToHandle(pRecord);
        d.aLiveTextures2D.Add(h);
        // Colour targets hand out the render target view, depth targets the depth view, and plain
        // textures 0. No reference is added, so this handle is valid only as long as the texture.
        hSecond = r.pTargetView != nullptr ? ToHandle(r.pTargetView) : ToHandle(r.pDepthView);
        return true;
    }

    // The requested rectangle of the requested level, from rows at the caller's row length; data of
    // 4 bytes a texel only
    static bool UpdateTexture2D( GFXDevice &d, GFXHandle h, uint32_t iLevel, uint32_t x, uint32_t y, uint32_t iWidth, uint32_t iHeight,
                                 uint32_t iRowLength, const void *pData, uint32_t eDataFormat, GFXHandle, uint32_t )
    {
        ID3D11DeviceContext *c = Immediate(d);
        if (h == 0 || pData == nullptr || c == nullptr) return false;
        if (eDataFormat < 3 || eDataFormat > 10) return false;
        // The all-ones level is accepted as another way to say level 0.
        if (iLevel == 0xFFFFFFFFu) iLevel = 0;
        D3D11TextureRecord *r = ToTextureRecord(h);
        if (r->pTexture == nullptr) return false;
        D3D11_TEXTURE2D_DESC o { };
        r->pTexture->GetDesc(&o);
        // A 256 wide texture is 32 wide at level 3. The shift is capped at 31 because a larger one
        // is undefined in C++; a level that high is refused on the next line anyway.
        const uint32_t lw = std::max(o.Width >> std::min(iLevel, 31u), 1u), lh = std::max(o.Height >> std::min(iLevel, 31u), 1u);
        if (iLevel >= o.MipLevels || iWidth == 0 || iHeight == 0 || uint64_t(x) + iWidth > lw || uint64_t(y) + iHeight > lh) return false;
        // Row length is in texels, and 0 means rows packed at the rectangle's width.
        const uint32_t iSourceRow = (iRowLength != 0 ? iRowLength : iWidth) * 4;
        if (iSourceRow < iWidth * 4) return false;
        // The data pointer marks the start of the whole image, not of the rectangle. With row
        // length 64, x 8 and y 2, reading starts at byte 2 * 256 + 32 = 544.
        const uint8_t *pSource = static_cast<const uint8_t *>(pData) + (size_t(y) * iSourceRow + size_t(x) * 4);
        if (o.Usage == D3D11_USAGE_DYNAMIC)
        {
            // A discarding map loses the rest of the level: only a whole level is written this way
            if (x != 0 || y != 0 || iWidth != lw || iHeight != lh) return false;
            D3D11_MAPPED_SUBRESOURCE m { };
            if (FAILED(c->Map(r->pTexture, iLevel, D3D11_MAP_WRITE_DISCARD, 0, &m)) || m.pData == nullptr) return false;
            // Copied row by row because the driver's row pitch may be larger than the source's.
            for (uint32_t row = 0; row < iHeight; ++row)
                std::memcpy(static_cast<uint8_t *>(m.pData) + size_t(row) * m.RowPitch, pSource + size_t(row) * iSourceRow, size_t(iWidth) * 4);
            c->Unmap(r->pTexture, iLevel);
            return true;
        }
        // The right and bottom edges are exclusive. UpdateSubresource steps through the source by
        // the caller's row size, so no row loop is needed.
        const D3D11_BOX b { x, y, 0, x + iWidth, y + iHeight, 1 };
        c->UpdateSubresource(r->pTexture, iLevel, &b, pSource, iSourceRow, 0);
        return true;
    }

    static void DestroyTexture2D( GFXDevice &d, GFXHandle &h, GFXHandle &, GFXHandle &hSecond )
    {
        hSecond = 0;                                        // the views belong to the record
        if (h == 0) return;
        D3D11TextureRecord *r = ToTextureRecord(h);
        // The views and texture go before the record that holds the pointers is freed, and the
        // handle is cleared last because the live list needs its value.
        ReleaseRecord(*r);
        d.aLiveTextures2D.Remove(h);
        Memory::Delete(r);
        h = 0;
    }

    static bool CreateRenderBuffer( GFXDevice &d, GFXHandle &h, uint32_t eFormat, uint32_t iWidth, uint32_t iHeight, GFXHandle &hSecond )
    {
        GFXHandle hPixelBuffer = 0;
        // A render buffer is a texture with one level, usage 3 and no data. The format decides
        // whether it gets a colour or a depth view.
        return CreateTexture2D(d, h, eFormat, iWidth, iHeight, 1, 3, 0, nullptr, 0, eFormat, hPixelBuffer, hSecond, 0);
    }
    static void DestroyRenderBuffer( GFXDevice &d, GFXHandle &h, GFXHandle &hSecond )
    {
        GFXHandle hPixelBuffer = 0;
        DestroyTexture2D(d, h, hPixelBuffer, hSecond);
    }

    // -----------------------------------------------------------------------------------------
    // Render to framebuffer and render to texture

    static D3D11TextureRecord *Record( const GFXTexture *t ) { return t ? ToTextureRecord(t->GetHardwareHandle()) : nullptr; }

    // The object is no Direct3D resource, only an id with the textures noted under it. Their views
    // are looked up when it is enabled, so missing views show up there and not here.
    static bool CreateFramebufferObject( GFXDevice &d, GFXTexture *pColor, GFXTexture *pDepth, GFXTexture *pColor2, GFXHandle *pHandle )
    {
        *pHandle = 0;
        if (!d.oCaps.bFramebufferObjects || pColor == nullptr || pDepth == nullptr) return false;
        // Colour must have usage 2, while depth may have 2 or 3, the two usages for which
        // CreateTexture2D makes target views.
        if (pColor->GetUsage() != 2 || (pDepth->GetUsage() != 2 && pDepth->GetUsage() != 3)) return false;
        *pHandle = GFXDevice::NextD3D11FramebufferId();
        GFXDevice::FBOData o;
        o.pColor = pColor; o.pDepth = pDepth; o.pColor2 = pColor2; o.pHandle = pHandle;
        d.oFramebufferObjects.Add(uint32_t(*pHandle), o);
        return true;
    }

    static void DestroyFramebufferObject( GFXDevice &d, GFXHandle *pHandle )
    {
        if (pHandle == nullptr) return;
        if (*pHandle != 0) d.oFramebufferObjects.Remove(uint32_t(*pHandle));
        *pHandle = 0;
    }

    // Every check comes before the first binding, so a refusal leaves output and bookkeeping as
    // they were.
    static bool EnableFramebuffer( GFXDevice &d, GFXHandle hObject )
    {
        GFXDeviceContext *w = Window(d);
        // Refused while a render-to-texture object is enabled: disabling that object puts its
        // saved views back and would undo this binding.
        if (hObject == 0 || d.hCurrentRenderToTexture != 0 || w == nullptr || w->pD3D11Context == nullptr) return false;
        const GFXDevice::FBOData *o = d.oFramebufferObjects.Get(uint32_t(hObject));
        if (o == nullptr) return false;
        D3D11TextureRecord *c = Record(o->pColor), *z = Record(o->pDepth);
        if (z == nullptr || z->pDepthView == nullptr || c == nullptr || c->pTargetView == nullptr) return false;
        w->pD3D11Context->OMSetRenderTargets(1, &c->pTargetView, z->pDepthView);
        w->pD3D11CurrentRTV = c->pTargetView;
        w->pD3D11CurrentDSV = z->pDepthView;
        d.aFramebufferTextures[0] = o->pColor;
        d.aFramebufferTextures[1] = o->pDepth;
        d.aFramebufferTextures[2] = o->pColor2;
        d.hCurrentFramebufferObject = hObject;
        return true;
    }

    // Goes back to the window's views, not to whatever was bound before. The notes are cleared and
    // true is returned even if no framebuffer was enabled.
    static bool DisableFramebuffer( GFXDevice &d )
    {
        GFXDeviceContext *w = Window(d);
        if (d.oCaps.bFramebufferObjects && d.hCurrentFramebufferObject != 0 && w != nullptr && w->pD3D11Context != nullptr)
        {
            w->pD3D11Context->OMSetRenderTargets(1, &w->pD3D11WindowRTV, w->pD3D11WindowDSV);
            w->pD3D11CurrentRTV = w->pD3D11WindowRTV;
            w->pD3D11CurrentDSV = w->pD3D11WindowDSV;
            d.iSavedFramebufferBinding = 0;
        }
        d.aFramebufferTextures[0] = d.aFramebufferTextures[1] = d.aFramebufferTextures[2] = nullptr;
        d.hCurrentFramebufferObject = 0;
        return true;
    }

    // Unlike a framebuffer object, this one may have no colour texture, for depth-only rendering.
    // Depth is required, and a colour texture wider or taller than the depth texture is refused.
    static bool CreateRenderToTextureObject( GFXDevice &d, GFXTexture *pColor, GFXTexture *pDepth, GFXTexture *pColor2, GFXHandle *pHandle )
    {
        *pHandle = 0;
        if (!d.oCaps.bFramebufferObjects || pDepth == nullptr) return false;
        if (pDepth->GetHardwareHandle() == 0 || pDepth->GetExtraHardwareHandle() == 0) return false;
        if (pColor != nullptr)
        {
            if (pColor->GetHardwareHandle() == 0 || pColor->GetExtraHardwareHandle() == 0) return false;
            if (pColor->GetWidth() > pDepth->GetWidth() || pColor->GetHeight() > pDepth->GetHeight()) return false;
        }
        *pHandle = GFXDevice::NextD3D11FramebufferId();
        GFXDevice::FBOData o;
        o.pColor = pColor; o.pDepth = pDepth; o.pColor2 = pColor2; o.pHandle = pHandle;
        d.oRenderToTextureObjects.Add(uint32_t(*pHandle), o);
        return true;
    }

    static void DestroyRenderToTextureObject( GFXDevice &d, GFXHandle *pHandle )
    {
        if (pHandle == nullptr) return;
        if (*pHandle != 0) d.oRenderToTextureObjects.Remove(uint32_t(*pHandle));
        *pHandle = 0;
    }

    // Can be used while a framebuffer object is enabled: that object's views are saved here and
    // bound again by DisableRenderToTexture.
    static bool EnableRenderToTexture( GFXDevice &d, GFXHandle hObject )
    {
        GFXDeviceContext *w = Window(d);
        if (hObject == 0 || w == nullptr || w->pD3D11Context == nullptr) return false;
        const GFXDevice::FBOData *o = d.oRenderToTextureObjects.Get(uint32_t(hObject));
        if (o == nullptr || o->pDepth == nullptr) return false;
        D3D11TextureRecord *z = Record(o->pDepth), *c = Record(o->pColor);
        if (z == nullptr || z->pDepthView == nullptr) return false;
        // A null colour record is fine only when the object has no colour texture; otherwise it
        // means the texture has no usable view.
        if (o->pColor != nullptr && (c == nullptr || c->pTargetView == nullptr)) return false;
        // One object at a time: views still saved go back first rather than leak
        if (gSavedTargetView != nullptr || gSavedDepthView != nullptr) DisableRenderToTexture(d);
        // Read only after the previous object was disabled above, since that call changes the
        // tracked views.
        gSavedTargetView = w->pD3D11CurrentRTV;
        gSavedDepthView = w->pD3D11CurrentDSV;
        // The tracked pointers are assigned without a reference of their own, so one is taken here
        // to keep each view alive until it is restored, even if its texture is destroyed
        // meanwhile.
        if (gSavedTargetView != nullptr) gSavedTargetView->AddRef();
        if (gSavedDepthView != nullptr) gSavedDepthView->AddRef();
        if (c != nullptr)
        {
            w->pD3D11Context->OMSetRenderTargets(1, &c->pTargetView, z->pDepthView);
            w->pD3D11CurrentRTV = c->pTargetView;
        }
        else
        {
            // Zero targets with a depth view: only depth is written.
            w->pD3D11Context->OMSetRenderTargets(0, nullptr, z->pDepthView);
            w->pD3D11CurrentRTV = nullptr;
        }
        w->pD3D11CurrentDSV = z->pDepthView;
        d.aRenderToTextureTextures[0] = o->pColor;
        d.aRenderToTextureTextures[1] = o->pDepth;
        d.aRenderToTextureTextures[2] = o->pColor2;
        d.hCurrentRenderToTexture = hObject;
        return true;
    }

    // Undoes EnableRenderToTexture. With no object enabled it merely clears the notes, and it
    // returns true in either case.
    static bool DisableRenderToTexture( GFXDevice &d )
    {
        GFXDeviceContext *w = Window(d);
        if (d.oCaps.bFramebufferObjects && d.hCurrentRenderToTexture != 0)
        {
            if (w != nullptr && w->pD3D11Context != nullptr)
            {
                // The count is 0 if no colour view was saved, so the depth view alone is bound
                // again.
                w->pD3D11Context->OMSetRenderTargets(gSavedTargetView != nullptr ? 1 : 0, &gSavedTargetView, gSavedDepthView);
                w->pD3D11CurrentRTV = gSavedTargetView;
                w->pD3D11CurrentDSV = gSavedDepthView;
            }
            // Released only after the binding above, which takes its own references. This also
            // runs without a context, so the saved references are dropped in that case too.
            ReleaseSlot(gSavedTargetView);
            ReleaseSlot(gSavedDepthView);
            d.iSavedRenderToTextureBinding = 0;
        }
        d.aRenderToTextureTextures[0] = d.aRenderToTextureTextures[1] = d.aRenderToTextureTextures[2] = nullptr;
        d.hCurrentRenderToTexture = 0;
        return true;
    }
};

void InstallD3D11ResourceVariants( GFXDevice::Variants &v )
{
    // Reset first, so that entries not set below are empty rather than left over from an earlier
    // table.
    v = GFXDevice::Variants();
    v.pCreateHardwareVertexBuffer       = &D3D11Resources::CreateVertexBuffer;
    v.pUpdateHardwareVertexBuffer       = &D3D11Resources::UpdateBuffer;
    v.pDestroyHardwareVertexBuffer      = &D3D11Resources::DestroyVertexBuffer;
    v.pCreateHardwareIndexBuffer        = &D3D11Resources::CreateIndexBuffer;
    // The same function as for vertex buffers, since it reads all it needs from the buffer itself.
    v.pUpdateHardwareIndexBuffer        = &D3D11Resources::UpdateBuffer;
    v.pDestroyHardwareIndexBuffer       = &D3D11Resources::DestroyIndexBuffer;
    v.pCreateHardwareRenderBuffer       = &D3D11Resources::CreateRenderBuffer;
    v.pDestroyHardwareRenderBuffer      = &D3D11Resources::DestroyRenderBuffer;
    v.pCreateHardwareTexture2D          = &D3D11Resources::CreateTexture2D;
    v.pUpdateHardwareTexture2D          = &D3D11Resources::UpdateTexture2D;
    v.pDestroyHardwareTexture2D         = &D3D11Resources::DestroyTexture2D;
    v.pCreateRenderToFramebufferObject  = &D3D11Resources::CreateFramebufferObject;
    v.pDestroyRenderToFramebufferObject = &D3D11Resources::DestroyFramebufferObject;
    v.pEnableRenderToFramebuffer        = &D3D11Resources::EnableFramebuffer;
    v.pDisableRenderToFramebuffer       = &D3D11Resources::DisableFramebuffer;
    v.pCreateRenderToTextureObject      = &D3D11Resources::CreateRenderToTextureObject;
    v.pDestroyRenderToTextureObject     = &D3D11Resources::DestroyRenderToTextureObject;
    v.pEnableRenderToTexture            = &D3D11Resources::EnableRenderToTexture;
    v.pDisableRenderToTexture           = &D3D11Resources::DisableRenderToTexture;
    // 3D and cube textures, and occlusion queries, are not supported: the empty entries answer
    // false or do nothing
}

}} // namespace Corvane::EngineCore
