// The Direct3D 9 back-end's resource operations: vertex and index buffers, 2D and 3D textures and
// render buffers, render-to-texture by switching the device's surfaces, the presentation interval,
// the device reset after a loss and the occlusion queries. A handle is the resource's interface
// pointer; creates write 0 first and the handle on success, destroys release and write 0. Every call
// goes to the device of the window render target's context.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/D3d/D3D9Driver.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

// Render-to-texture objects are numbered from 1, never reused in a run
GFXHandle           gNextRenderToTextureHandle  = 1;
// The surfaces an enabled object replaced, one reference each
IDirect3DSurface9  *gSavedRenderTarget          = nullptr;
IDirect3DSurface9  *gSavedDepthStencil          = nullptr;

// No check ties a handle to its interface: T must be the type given to ToHandle, or IUnknown where
// only Release is called.
template <typename T> T *As( GFXHandle h ) { return reinterpret_cast<T *>(h); }
template <typename T> GFXHandle ToHandle( T *p ) { return reinterpret_cast<GFXHandle>(p); }

// The range matches the formats that TextureFormatDX9 maps to depth formats, 14 to 17. Keep the
// two in step.
bool IsDepthFormat( uint32_t e ) { return e >= 14 && e <= 17; }

} // namespace

// Returns null when the target, its context or the device is absent, so callers test one pointer.
// No reference is added: the context keeps ownership and the caller must not release the result.
IDirect3DDevice9 *GetWindowDevice9( const GFXDevice &d )
{
    const GFXRenderTarget *t = d.GetDefaultRenderTarget();
    const GFXDeviceContext *c = t ? t->GetDeviceContext() : nullptr;
    return c ? c->pD3D9Device : nullptr;
}

// Several engine formats share one Direct3D format. Format 16 is the only one that depends on use:
// 24-bit depth as a render target, 16-bit otherwise. D3DFMT_UNKNOWN means the format is not
// supported, and the texture creates refuse it.
D3DFORMAT TextureFormatDX9( uint32_t eFormat, bool bRenderTarget )
{
    switch (eFormat)
    {
    case 5: case 7: case 10:    return D3DFMT_A8R8G8B8;
    case 6: case 8: case 9:     return D3DFMT_X8R8G8B8;
    case 11:                    return D3DFMT_DXT1;
    case 12:                    return D3DFMT_DXT3;
    case 13:                    return D3DFMT_DXT5;
    case 14:                    return D3DFMT_D32;
    case 15:                    return D3DFMT_D24X8;
    case 16:                    return bRenderTarget ? D3DFMT_D24X8 : D3DFMT_D16;
    case 17:                    return D3DFMT_D24S8;
    case 22:                    return D3DFMT_R5G6B5;
    case 27: case 28:           return D3DFMT_A4R4G4B4;
    default:                    return D3DFMT_UNKNOWN;
    }
}

// Only usage 0 may go to the managed pool, as Direct3D does not accept dynamic or render target
// resources there. Managed resources survive a device reset, while those in the default pool have
// to be released before it. An unknown usage returns false and leaves both outputs untouched.
bool TextureUsageDX9( uint32_t eUsage, bool bManagedPool, DWORD &iUsage, D3DPOOL &ePool )
{
    switch (eUsage)
    {
    case 0: iUsage = 0;                     ePool = bManagedPool ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT; return true;
    case 1: iUsage = D3DUSAGE_DYNAMIC;      ePool = D3DPOOL_DEFAULT; return true;
    case 2: iUsage = D3DUSAGE_RENDERTARGET; ePool = D3DPOOL_DEFAULT; return true;
    case 3: iUsage = 0;                     ePool = D3DPOOL_DEFAULT; return true;
    default: return false;
    }
}

// Holds static functions only, whose addresses InstallD3D9ResourceVariants puts into the device's
// table. What they remember lies in the GFXDevice they are given and in the file's saved surfaces
// and handle counter.
struct D3D9Resources
{
    // -----------------------------------------------------------------------------------------
    // Vertex and index buffers

    static bool BufferUsage( const GFXDevice &d, uint32_t iUsage, bool bStatic, bool bDynamic, DWORD &iD3DUsage, D3DPOOL &ePool )
    {
        // Usage 0 is a static buffer and usage 1 a dynamic one, each only if the capability passed
        // in allows it. Everything else is refused.
        if (iUsage == 0 && bStatic)
        {
            // Write-only fits because buffers are only ever filled through Lock here, never read
            // back.
            iD3DUsage = D3DUSAGE_WRITEONLY;
            ePool = d.oCaps.bManagedPool ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
            return true;
        }
        if (iUsage == 1 && bDynamic)
        {
            iD3DUsage = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC;
            // Dynamic buffers cannot be managed, so they go to the default pool whatever the
            // capabilities say.
            ePool = D3DPOOL_DEFAULT;
            return true;
        }
        return false;
    }

    static bool CreateVertexBuffer( GFXDevice &d, GFXHandle &h, uint32_t, uint32_t iSize, uint32_t iUsage, uint32_t, uint32_t )
    {
        h = 0;
        IDirect3DDevice9 *p = GetWindowDevice9(d);
        DWORD iD3DUsage = 0;
        D3DPOOL ePool = D3DPOOL_DEFAULT;
        // Buffers need an initialised device, unlike the textures below, whose creation only asks
        // for a Direct3D device.
        if (!d.bInitialized || p == nullptr || !BufferUsage(d, iUsage, d.oCaps.bStaticVertexBuffers, d.oCaps.bDynamicVertexBuffers, iD3DUsage, ePool))
            return false;
        IDirect3DVertexBuffer9 *pBuffer = nullptr;
        // The 0 after the usage is the vertex format: the buffer is created without one, and the
        // draw sets the layout through SetFVF.
        if (FAILED(p->CreateVertexBuffer(iSize, iD3DUsage, 0, ePool, &pBuffer, nullptr)) || pBuffer == nullptr) return false;
        h = ToHandle(pBuffer);
        // The live list holds the handles not yet destroyed. DestroyBuffer takes the handle out
        // again, so each create needs its destroy.
        d.aLiveVertexBuffers.Add(h);
        return true;
    }

    static bool CreateIndexBuffer( GFXDevice &d, GFXHandle &h, uint32_t iIndexSize, uint32_t iSize, uint32_t iUsage, uint32_t )
    {
        h = 0;
        IDirect3DDevice9 *p = GetWindowDevice9(d);
        DWORD iD3DUsage = 0;
        D3DPOOL ePool = D3DPOOL_DEFAULT;
        if (!d.bInitialized || p == nullptr || !BufferUsage(d, iUsage, d.oCaps.bStaticIndexBuffers, d.oCaps.bDynamicIndexBuffers, iD3DUsage, ePool))
            return false;
        IDirect3DIndexBuffer9 *pBuffer = nullptr;
        // An index size of 2 gives 16-bit indices; any other size is taken as 32-bit.
        if (FAILED(p->CreateIndexBuffer(iSize, iD3DUsage, iIndexSize == 2 ? D3DFMT_INDEX16 : D3DFMT_INDEX32, ePool, &pBuffer, nullptr)) ||
            pBuffer == nullptr)
            return false;
        h = ToHandle(pBuffer);
        d.aLiveIndexBuffers.Add(h);
        return true;
    }

    // Option 1 gives up the old contents, option 2 promises not to touch data still in use by the
    // device, and any other option is a plain lock that may wait for the device. Direct3D accepts
    // the first two for dynamic buffers only.
    static DWORD LockFlags( uint32_t iOption )
    {
        return iOption == 1 ? D3DLOCK_DISCARD : iOption == 2 ? D3DLOCK_NOOVERWRITE : 0;
    }

    // A template because Lock and Unlock belong to the vertex and index buffer interfaces
    // separately, with no common base that has them. The caller must keep iOffset + iSize within
    // the buffer and supply iSize readable bytes.
    template <typename T> static bool UpdateBuffer( GFXHandle h, uint32_t iOffset, uint32_t iSize, const void *pData, uint32_t iOption )
    {
        if (h == 0 || pData == nullptr) return false;
        T *pBuffer = As<T>(h);
        void *pLocked = nullptr;
        // Direct3D takes a size of 0 as the whole buffer, in which case the copy below moves
        // nothing.
        if (FAILED(pBuffer->Lock(iOffset, iSize, &pLocked, LockFlags(iOption))) || pLocked == nullptr) return false;
        std::memcpy(pLocked, pData, iSize);
        pBuffer->Unlock();
        return true;
    }

    static bool UpdateVertexBuffer( GFXDevice &, GFXHandle h, uint32_t iOffset, uint32_t iSize, const void *pData, uint32_t iOption )
    {
        return UpdateBuffer<IDirect3DVertexBuffer9>(h, iOffset, iSize, pData, iOption);
    }
    static bool UpdateIndexBuffer( GFXDevice &, GFXHandle h, uint32_t iOffset, uint32_t iSize, const void *pData, uint32_t iOption )
    {
        return UpdateBuffer<IDirect3DIndexBuffer9>(h, iOffset, iSize, pData, iOption);
    }

    // Shared by both buffer kinds, since Release comes from IUnknown. A zero handle is ignored, so
    // destroying twice through the same variable is harmless.
    static void DestroyBuffer( GFXHandle &h, Array<GFXHandle, 0> &aLive )
    {
        if (h == 0) return;
        As<IUnknown>(h)->Release();
        // Only the handle's number is used after Release, to find the list entry. It is zeroed
        // last because Remove still needs it.
        aLive.Remove(h);
        h = 0;
    }
    static void DestroyVertexBuffer( GFXDevice &d, GFXHandle &h )   { DestroyBuffer(h, d.aLiveVertexBuffers); }
    static void DestroyIndexBuffer ( GFXDevice &d, GFXHandle &h )   { DestroyBuffer(h, d.aLiveIndexBuffers); }

    // -----------------------------------------------------------------------------------------
    // 2D textures and render buffers

    // Copies iRows rows of iRowBytes from pSource (consecutive) to pDest at iPitch; one copy when the
    // pitch is the row length
    static void CopyRows( uint8_t *pDest, uint32_t iPitch, const uint8_t *pSource, uint32_t iRowBytes, uint32_t iRows )
    {
        // The single copy is possible only when no padding follows a row. The size_t cast keeps
        // the byte count from wrapping at 32 bits on 64-bit builds.
        if (iPitch == iRowBytes) { std::memcpy(pDest, pSource, size_t(iRowBytes) * iRows); return; }
        for (uint32_t r = 0; r < iRows; ++r) std::memcpy(pDest + size_t(r) * iPitch, pSource + size_t(r) * iRowBytes, iRowBytes);
    }

    // Row length and row count of one level's data; false for a format that cannot be copied from
    // this data format
    static bool LevelLayout( uint32_t eFormat, uint32_t eDataFormat, uint32_t w, uint32_t h, uint32_t &iRowBytes, uint32_t &iRows )
    {
        // Formats 5 to 10 take 4 bytes a pixel and 22, 27 and 28 take 2. Depth formats fall to the
        // default, so they cannot be created with data.
        switch (eFormat)
        {
        case 5: case 6: case 7: case 8: case 9: case 10:    iRowBytes = w * 4; iRows = h; return true;
        case 22: case 27: case 28:                          iRowBytes = w * 2; iRows = h; return true;
        // Compressed data comes in blocks of 4 x 4 pixels, rounded up, at 8 bytes a block here and
        // 16 in the case below. A width of 10 gives 3 blocks, so 24 bytes a row here and 48 there.
        // Compressed data is not converted, so the data must already be in the texture's format.
        case 11:            if (eDataFormat != 11) return false; iRowBytes = (w + 3) / 4 * 8;  iRows = (h + 3) / 4; return true;
        case 12: case 13:   if (eDataFormat != eFormat) return false; iRowBytes = (w + 3) / 4 * 16; iRows = (h + 3) / 4; return true;
        default:            return false;
        }
    }

    // Checks size, format and usage before creating anything, then fills the levels from pData
    // and, for render targets, adds a second surface in hSecond. Once the texture exists, a
    // refusal goes through Fail, so the caller never keeps a half-made texture.
    static bool CreateTexture2D( GFXDevice &d, GFXHandle &h, uint32_t eFormat, uint32_t iWidth, uint32_t iHeight, uint32_t iMipCount,
                                 uint32_t eUsage, uint32_t, const void *pData, uint64_t iDataBytes, uint32_t eDataFormat,
                                 GFXHandle &hPixelBuffer, GFXHandle &hSecond, uint32_t )
    {
        h = 0;
        const GFXDevice::Caps &c = d.oCaps;
        IDirect3DDevice9 *p = GetWindowDevice9(d);
        if (p == nullptr) return false;
        if (iWidth == 0 || iHeight == 0 || iMipCount == 0 || (iMipCount > 1 && !c.bMipmaps)) return false;
        // Sizes that are powers of two, or any size if the device allows it, obey the general
        // limit. Otherwise a size such as 640 x 480 needs rectangle texture support and obeys the
        // rectangle limit.
        if ((Math::IsPowerOf2(iWidth) && Math::IsPowerOf2(iHeight)) || c.bNonPowerOfTwoTextures)
        {
            if (iWidth > uint32_t(c.iMaxTextureSize) || iHeight > uint32_t(c.iMaxTextureSize)) return false;
        }
        else if (!c.bRectangleTextures || iWidth > uint32_t(c.iMaxRectangleTextureSize) || iHeight > uint32_t(c.iMaxRectangleTextureSize))
            return false;

        // Usages 2 and 3 both count as render targets, which affects the choice of depth format
        // and the extra surface at the end.
        const bool bTarget = eUsage == 2 || eUsage == 3;
        const D3DFORMAT eD3DFormat = TextureFormatDX9(eFormat, bTarget);
        DWORD iUsage = 0;
        D3DPOOL ePool = D3DPOOL_DEFAULT;
        if (eD3DFormat == D3DFMT_UNKNOWN || !TextureUsageDX9(eUsage, c.bManagedPool, iUsage, ePool)) return false;
        IDirect3DTexture9 *pTexture = nullptr;
        if (FAILED(p->CreateTexture(iWidth, iHeight, iMipCount, iUsage, eD3DFormat, ePool, &pTexture, nullptr)) || pTexture == nullptr)
            return false;
        h = ToHandle(pTexture);
        // Listed before the data is copied, so that the destroy call in Fail finds the handle in
        // the list.
        d.aLiveTextures2D.Add(h);

        // Undoes the texture and any second surface, and returns false so that callers can write
        // return Fail().
        auto Fail = [&]( ) { d.DestroyHardwareTexture2D(h, hPixelBuffer, hSecond); h = 0; return false; };
        if (pData != nullptr)
        {
            const uint8_t *pBytes = static_cast<const uint8_t *>(pData);
            // The levels lie one after another in the payload, largest first, without padding
            // between them.
            uint64_t iOffset = 0;
            uint32_t w = iWidth, hh = iHeight;
            for (uint32_t iLevel = 0; iLevel < iMipCount; ++iLevel)
            {
                uint32_t iRowBytes = 0, iRows = 0;
                if (!LevelLayout(eFormat, eDataFormat, w, hh, iRowBytes, iRows)) return Fail();
                // A level that would read past the payload refuses the texture
                const uint64_t iSize = uint64_t(iRowBytes) * iRows;
                // Written as a subtraction so that no sum can wrap. With a 4 x 4 texture of 4
                // bytes a pixel, three levels need 64 + 16 + 4 = 84 bytes. Given only 80, the last
                // level has offset 80 against 80 - 4 = 76 and is refused.
                if (iSize > iDataBytes || iOffset > iDataBytes - iSize) return Fail();
                D3DLOCKED_RECT o { };
                if (SUCCEEDED(pTexture->LockRect(iLevel, &o, nullptr, 0)) && o.pBits != nullptr && o.Pitch >= int32_t(iRowBytes))
                {
                    CopyRows(static_cast<uint8_t *>(o.pBits), uint32_t(o.Pitch), pBytes + iOffset, iRowBytes, iRows);
                    pTexture->UnlockRect(iLevel);
                }
                // Advances whether or not the level was copied, so that each later level still
                // reads its own bytes.
                iOffset += iSize;
                // Each side halves, rounding down, but never below 1: 5, 2, 1, 1.
                w = w > 1 ? w / 2 : 1;
                hh = hh > 1 ? hh / 2 : 1;
            }
        }

        // The second surface is what EnableRenderToTexture later binds, as colour target or as
        // depth-stencil depending on the format. Without framebuffer object support no surface is
        // made, and CreateRenderToTextureObject refuses as well.
        if (bTarget && c.bFramebufferObjects)
        {
            IDirect3DSurface9 *pSurface = nullptr;
            HRESULT r;
            if (IsDepthFormat(eFormat))
            {
                if (!c.bDepthTextures) return Fail();
                // The 1 turns discarding on: the depth contents are lost once another
                // depth-stencil surface is bound, so they must not be relied on across a switch.
                r = p->CreateDepthStencilSurface(iWidth, iHeight, eD3DFormat, D3DMULTISAMPLE_NONE, 0, 1, &pSurface, nullptr);
            }
            else r = p->CreateRenderTarget(iWidth, iHeight, eD3DFormat, D3DMULTISAMPLE_NONE, 0, 0, &pSurface, nullptr);
            if (FAILED(r) || pSurface == nullptr) return Fail();
            hSecond = ToHandle(pSurface);
        }
        return true;
    }

    // Writes one rectangle of one level from an image in system memory. The caller must keep the
    // rectangle inside the level, as nothing here compares it with the texture's size.
    static bool UpdateTexture2D( GFXDevice &, GFXHandle h, uint32_t iLevel, uint32_t x, uint32_t y, uint32_t iWidth, uint32_t iHeight,
                                 uint32_t iRowLength, const void *pData, uint32_t eDataFormat, GFXHandle, uint32_t )
    {
        // A missing texture and a failed lock both return true, so the result does not tell
        // whether pixels were written.
        if (h == 0) return true;
        if (iLevel == 0xFFFFFFFFu) iLevel = 0;              // no mipmap generation on this back-end
        IDirect3DTexture9 *pTexture = As<IDirect3DTexture9>(h);
        D3DLOCKED_RECT o { };
        // The whole level is locked, not just the rectangle, which is why the destination is
        // offset by x and y below.
        if (FAILED(pTexture->LockRect(iLevel, &o, nullptr, 0)) || o.pBits == nullptr) return true;
        // Only the formats of 4 bytes a pixel are copied; other data leaves the level unchanged.
        if (eDataFormat >= 5 && eDataFormat <= 10 && pData != nullptr)
        {
            // The source rows lie at the caller's row length (the whole image), the rectangle at (x, y) in it
            const uint32_t iSourceRow = (iRowLength != 0 ? iRowLength : iWidth) * 4;
            // With a row length of 256 pixels, the rectangle at (8, 2) starts 2 * 1024 + 8 * 4 =
            // 2080 bytes into the source. A row length of 0 means that rows are iWidth pixels
            // long.
            const uint8_t *pSource = static_cast<const uint8_t *>(pData) + (size_t(y) * iSourceRow + size_t(x) * 4);
            uint8_t *pDest = static_cast<uint8_t *>(o.pBits) + size_t(y) * uint32_t(o.Pitch) + size_t(x) * 4;
            // One copy works only if the rows touch on both sides, with neither padding in the
            // texture nor skipped pixels in the source.
            if (x == 0 && uint32_t(o.Pitch) == iWidth * 4 && iSourceRow == iWidth * 4)
                std::memcpy(pDest, pSource, size_t(iWidth) * iHeight * 4);
            else
                for (uint32_t r = 0; r < iHeight; ++r)
                    std::memcpy(pDest + size_t(r) * uint32_t(o.Pitch), pSource + size_t(r) * iSourceRow, size_t(iWidth) * 4);
        }
        pTexture->UnlockRect(iLevel);
        return true;
    }

    // Shared by 2D textures, 3D textures and render buffers. The second surface is released even
    // when the texture handle is already 0, and both handles end as 0.
    static void DestroyTexture( GFXHandle &h, GFXHandle &hSecond, Array<GFXHandle, 0> &aLive )
    {
        if (hSecond != 0) { As<IUnknown>(hSecond)->Release(); hSecond = 0; }
        if (h == 0) return;
        As<IUnknown>(h)->Release();
        aLive.Remove(h);
        h = 0;
    }
    static void DestroyTexture2D( GFXDevice &d, GFXHandle &h, GFXHandle &, GFXHandle &hSecond ) { DestroyTexture(h, hSecond, d.aLiveTextures2D); }

    // A render buffer is a texture with one level, usage 3 and no data, so it passes the same size
    // and format checks and gets the same second surface. It is counted in the list of 2D
    // textures, which DestroyRenderBuffer relies on.
    static bool CreateRenderBuffer( GFXDevice &d, GFXHandle &h, uint32_t eFormat, uint32_t iWidth, uint32_t iHeight, GFXHandle &hSecond )
    {
        GFXHandle hPixelBuffer = 0;
        return CreateTexture2D(d, h, eFormat, iWidth, iHeight, 1, 3, 0, nullptr, 0, eFormat, hPixelBuffer, hSecond, 0);
    }
    static void DestroyRenderBuffer( GFXDevice &d, GFXHandle &h, GFXHandle &hSecond ) { DestroyTexture(h, hSecond, d.aLiveTextures2D); }

    // -----------------------------------------------------------------------------------------
    // 3D and cube textures

    static bool CreateTexture3D( GFXDevice &d, GFXHandle &h, uint32_t eFormat, uint32_t iWidth, uint32_t iHeight, uint32_t iDepth,
                                 uint32_t iMipCount, uint32_t eUsage, uint32_t, const void *pData, uint64_t iDataBytes, uint32_t,
                                 GFXHandle &hPixelBuffer, GFXHandle &hSecond, uint32_t )
    {
        h = 0;
        const GFXDevice::Caps &c = d.oCaps;
        IDirect3DDevice9 *p = GetWindowDevice9(d);
        // Stricter than the 2D case: width and height must be powers of two whatever the device
        // supports, and a depth of 1 is refused.
        if (p == nullptr || iWidth == 0 || iHeight == 0 || !Math::IsPowerOf2(iWidth) || !Math::IsPowerOf2(iHeight) || iDepth < 2 ||
            iMipCount == 0 || iWidth > uint32_t(c.iMaxVolumeTextureSize) || iHeight > uint32_t(c.iMaxVolumeTextureSize))
            return false;
        const D3DFORMAT eD3DFormat = TextureFormatDX9(eFormat, false);
        DWORD iUsage = 0;
        D3DPOOL ePool = D3DPOOL_DEFAULT;
        if (eD3DFormat == D3DFMT_UNKNOWN || !TextureUsageDX9(eUsage, c.bManagedPool, iUsage, ePool)) return false;
        IDirect3DVolumeTexture9 *pTexture = nullptr;
        if (FAILED(p->CreateVolumeTexture(iWidth, iHeight, iDepth, iMipCount, iUsage, eD3DFormat, ePool, &pTexture, nullptr)) || pTexture == nullptr)
            return false;
        h = ToHandle(pTexture);
        d.aLiveTextures3D.Add(h);
        if (pData == nullptr) return true;

        // Level 0 only, from consecutive slices of consecutive rows
        const uint32_t iRowBytes = iWidth * 4;
        const uint64_t iBytes = uint64_t(iRowBytes) * iHeight * iDepth;
        // Only formats of 4 bytes a pixel can be filled, and the payload must cover all slices.
        // Otherwise the texture just created is destroyed again and the call fails.
        if (!(eFormat >= 5 && eFormat <= 10) || iBytes > iDataBytes)
        {
            d.DestroyHardwareTexture3D(h, hPixelBuffer, hSecond);
            h = 0;
            return false;
        }
        D3DLOCKED_BOX o { };
        // The pitches must be large enough for the rows and slices about to be written, or the
        // copy would run from one into the next.
        if (SUCCEEDED(pTexture->LockBox(0, &o, nullptr, 0)) && o.pBits != nullptr && o.RowPitch >= int32_t(iRowBytes) &&
            o.SlicePitch >= int32_t(uint64_t(o.RowPitch) * iHeight))
        {
            const uint8_t *pSource = static_cast<const uint8_t *>(pData);
            uint8_t *pDest = static_cast<uint8_t *>(o.pBits);
            for (uint32_t z = 0; z < iDepth; ++z)
                CopyRows(pDest + size_t(z) * uint32_t(o.SlicePitch), uint32_t(o.RowPitch), pSource + size_t(z) * iRowBytes * iHeight, iRowBytes, iHeight);
            pTexture->UnlockBox(0);
        }
        return true;
    }
    static void DestroyTexture3D( GFXDevice &d, GFXHandle &h, GFXHandle &, GFXHandle &hSecond ) { DestroyTexture(h, hSecond, d.aLiveTextures3D); }

    // Cube textures are not available on this back-end: creation always fails with a zero handle.
    static bool CreateTextureCube( GFXDevice &, GFXHandle &h, uint32_t, uint32_t, uint32_t, const void *const[6], uint64_t, uint32_t )
    {
        h = 0;
        return false;
    }
    static bool UpdateTextureCube( GFXDevice &, GFXHandle, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const void *const[6], uint32_t )
    {
        return true;
    }
    // Nothing is released, as CreateTextureCube never hands out an interface. Only the list entry
    // and the handle are cleared.
    static void DestroyTextureCube( GFXDevice &d, GFXHandle &h )
    {
        if (h == 0) return;
        d.aLiveTexturesCube.Remove(h);
        h = 0;
    }

    // -----------------------------------------------------------------------------------------
    // Render to texture

    static bool CreateRenderToTextureObject( GFXDevice &d, GFXTexture *pColor, GFXTexture *pDepth, GFXTexture *pColor2, GFXHandle *pHandle )
    {
        *pHandle = 0;
        // Both a colour and a depth texture are required; the second colour texture may be null.
        // The caller's handle is already 0 here, so each refusal leaves it that way.
        if (!d.oCaps.bFramebufferObjects || pColor == nullptr || pDepth == nullptr) return false;
        // The extra handle is the surface that gets bound. Textures created without a render
        // target usage do not have one.
        if (pColor->GetHardwareHandle() == 0 || pColor->GetExtraHardwareHandle() == 0 ||
            pDepth->GetHardwareHandle() == 0 || pDepth->GetExtraHardwareHandle() == 0)
            return false;
        // Direct3D requires the depth-stencil surface to be at least as large as the render
        // target: 512 x 512 colour fits 1024 x 512 depth, but not the other way round.
        if (pColor->GetWidth() > pDepth->GetWidth() || pColor->GetHeight() > pDepth->GetHeight()) return false;
        *pHandle = gNextRenderToTextureHandle++;
        GFXDevice::FBOData o;
        o.pColor = pColor; o.pDepth = pDepth; o.pColor2 = pColor2; o.pHandle = pHandle;
        // The object exists only as this record, keyed by its number. No Direct3D resource is
        // created, so destroying it just removes the record and leaves the textures alone.
        d.oRenderToTextureObjects.Add(uint32_t(*pHandle), o);
        return true;
    }

    static void DestroyRenderToTextureObject( GFXDevice &d, GFXHandle *pHandle )
    {
        if (pHandle == nullptr) return;
        if (*pHandle != 0) d.oRenderToTextureObjects.Remove(uint32_t(*pHandle));
        *pHandle = 0;
    }

    // Saves the surfaces now bound, binds those of the object and records its textures as current.
    // DisableRenderToTexture must follow to put the saved surfaces back and drop their references.
    static bool EnableRenderToTexture( GFXDevice &d, GFXHandle hObject )
    {
        IDirect3DDevice9 *p = GetWindowDevice9(d);
        if (hObject == 0 || p == nullptr) return false;
        // The handle is a number to look up, not a pointer, so a destroyed object is found missing
        // here before any state changes.
        const GFXDevice::FBOData *o = d.oRenderToTextureObjects.Get(uint32_t(hObject));
        if (o == nullptr) return false;
        // One object at a time: a pair still saved goes back first rather than leak
        if (gSavedRenderTarget != nullptr || gSavedDepthStencil != nullptr) DisableRenderToTexture(d);
        // Each Get call adds a reference to the surface it returns. That reference is held until
        // DisableRenderToTexture releases it. A failed call leaves null, which marks that there is
        // nothing to restore.
        if (FAILED(p->GetRenderTarget(0, &gSavedRenderTarget))) gSavedRenderTarget = nullptr;
        if (FAILED(p->GetDepthStencilSurface(&gSavedDepthStencil))) gSavedDepthStencil = nullptr;
        if (o->pColor != nullptr && o->pDepth != nullptr)
        {
            // Setting the render target also resets the viewport to the full surface, so a caller
            // that wants another viewport has to set it afterwards.
            p->SetRenderTarget(0, As<IDirect3DSurface9>(o->pColor->GetExtraHardwareHandle()));
            p->SetDepthStencilSurface(As<IDirect3DSurface9>(o->pDepth->GetExtraHardwareHandle()));
        }
        d.aRenderToTextureTextures[0] = o->pColor;
        d.aRenderToTextureTextures[1] = o->pDepth;
        d.aRenderToTextureTextures[2] = o->pColor2;
        d.hCurrentRenderToTexture = hObject;
        return true;
    }

    // Safe to call with no object enabled: the surfaces are left alone, the current textures and
    // handle are cleared and the result is still true.
    static bool DisableRenderToTexture( GFXDevice &d )
    {
        IDirect3DDevice9 *p = GetWindowDevice9(d);
        // Must test the current handle before it is cleared at the end, since it tells whether
        // saved surfaces are there to go back.
        if (d.oCaps.bFramebufferObjects && d.hCurrentRenderToTexture != 0)
        {
            if (gSavedRenderTarget != nullptr)
            {
                if (p != nullptr) p->SetRenderTarget(0, gSavedRenderTarget);
                // The device holds its own reference to a bound surface, so this releases just the
                // one taken when it was saved. It happens even if the device is gone, so that the
                // surface does not leak.
                gSavedRenderTarget->Release();
                gSavedRenderTarget = nullptr;
            }
            if (gSavedDepthStencil != nullptr)
            {
                if (p != nullptr) p->SetDepthStencilSurface(gSavedDepthStencil);
                gSavedDepthStencil->Release();
                gSavedDepthStencil = nullptr;
            }
            d.iSavedRenderToTextureBinding = 0;
        }
        // Cleared last, and in all cases, so that no texture is still taken for the current
        // target.
        d.aRenderToTextureTextures[0] = d.aRenderToTextureTextures[1] = d.aRenderToTextureTextures[2] = nullptr;
        d.hCurrentRenderToTexture = 0;
        return true;
    }

    // These two fill the framebuffer entries of the table, so a call there reports failure instead
    // of going through an unset entry.
    static bool NoFramebuffer( GFXDevice &, GFXHandle ) { return false; }
    static bool NoFramebufferDisable( GFXDevice & )     { return false; }

    // -----------------------------------------------------------------------------------------
    // Occlusion queries

    static bool CreateQuery( GFXDevice &d, GFXHandle &hQuery )
    {
        IDirect3DDevice9 *p = GetWindowDevice9(d);
        IDirect3DQuery9 *pQuery = nullptr;
        // hQuery is written only on success; on failure the caller's value stays as it was.
        if (p == nullptr || FAILED(p->CreateQuery(D3DQUERYTYPE_OCCLUSION, &pQuery)) || pQuery == nullptr) return false;
        hQuery = ToHandle(pQuery);
        return true;
    }
    // The handle comes by value, so the caller's copy is not cleared and must not be used again.
    static void DestroyQuery( GFXDevice &, GFXHandle hQuery )       { if (hQuery != 0) As<IUnknown>(hQuery)->Release(); }
    // Each begin needs its EndQuery, since the result covers the draws between the two and becomes
    // available only after the end.
    static bool BeginQuery( GFXDevice &, GFXHandle hQuery )         { return hQuery != 0 && SUCCEEDED(As<IDirect3DQuery9>(hQuery)->Issue(D3DISSUE_BEGIN)); }
    static void EndQuery( GFXDevice &, GFXHandle hQuery )           { if (hQuery != 0) As<IDirect3DQuery9>(hQuery)->Issue(D3DISSUE_END); }
    // Does not wait: false means that the result is not ready or the query failed, and iSamples is
    // then unchanged, so callers can ask again later.
    static bool CheckQuery( GFXDevice &, GFXHandle hQuery, uint32_t &iSamples )
    {
        if (hQuery == 0) return false;
        DWORD n = 0;
        // Compared with S_OK because GetData returns S_FALSE while the result is pending, and
        // SUCCEEDED would accept that as well. The flush flag sends the queued commands to the
        // device, so that repeated asking ends at some point.
        if (As<IDirect3DQuery9>(hQuery)->GetData(&n, sizeof(n), D3DGETDATA_FLUSH) != S_OK) return false;
        iSamples = n;
        return true;
    }
};

// The device reaches this back-end's resource operations through this table. It has to be filled
// before the first resource is created, which is why Init_DX9 calls it ahead of FinishInit_D3D.
void InstallD3D9ResourceVariants( GFXDevice::Variants &v )
{
    v.pCreateHardwareVertexBuffer       = &D3D9Resources::CreateVertexBuffer;
    v.pUpdateHardwareVertexBuffer       = &D3D9Resources::UpdateVertexBuffer;
    v.pDestroyHardwareVertexBuffer      = &D3D9Resources::DestroyVertexBuffer;
    v.pCreateHardwareIndexBuffer        = &D3D9Resources::CreateIndexBuffer;
    v.pUpdateHardwareIndexBuffer        = &D3D9Resources::UpdateIndexBuffer;
    v.pDestroyHardwareIndexBuffer       = &D3D9Resources::DestroyIndexBuffer;
    v.pCreateHardwareRenderBuffer       = &D3D9Resources::CreateRenderBuffer;
    v.pDestroyHardwareRenderBuffer      = &D3D9Resources::DestroyRenderBuffer;
    v.pCreateHardwareTexture2D          = &D3D9Resources::CreateTexture2D;
    v.pUpdateHardwareTexture2D          = &D3D9Resources::UpdateTexture2D;
    v.pDestroyHardwareTexture2D         = &D3D9Resources::DestroyTexture2D;
    v.pCreateHardwareTexture3D          = &D3D9Resources::CreateTexture3D;
    v.pDestroyHardwareTexture3D         = &D3D9Resources::DestroyTexture3D;
    v.pCreateHardwareTextureCUBE        = &D3D9Resources::CreateTextureCube;
    v.pUpdateHardwareTextureCUBE        = &D3D9Resources::UpdateTextureCube;
    v.pDestroyHardwareTextureCUBE       = &D3D9Resources::DestroyTextureCube;
    v.pCreateRenderToTextureObject      = &D3D9Resources::CreateRenderToTextureObject;
    v.pDestroyRenderToTextureObject     = &D3D9Resources::DestroyRenderToTextureObject;
    v.pEnableRenderToTexture            = &D3D9Resources::EnableRenderToTexture;
    v.pDisableRenderToTexture           = &D3D9Resources::DisableRenderToTexture;
    v.pEnableRenderToFramebuffer        = &D3D9Resources::NoFramebuffer;
    v.pDisableRenderToFramebuffer       = &D3D9Resources::NoFramebufferDisable;
    v.pCreateOcclusionQuery             = &D3D9Resources::CreateQuery;
    v.pDestroyOcclusionQuery            = &D3D9Resources::DestroyQuery;
    v.pBeginOcclusionQuery              = &D3D9Resources::BeginQuery;
    v.pEndOcclusionQuery                = &D3D9Resources::EndQuery;
    v.pCheckOcclusionQuery              = &D3D9Resources::CheckQuery;
}

// Changes the stored presentation parameters only. Direct3D reads the interval when a device is
// created or reset, so the new value counts from the next reset, such as the one in
// HandleGraphicContextLoss_DX9.
bool SetSwapInterval_DX9( GFXDevice &d, int iInterval )
{
    if (!d.GetCaps()->bSwapControl) return false;
    static const UINT kIntervals[5] = { D3DPRESENT_INTERVAL_IMMEDIATE, D3DPRESENT_INTERVAL_ONE, D3DPRESENT_INTERVAL_TWO,
                                        D3DPRESENT_INTERVAL_THREE, D3DPRESENT_INTERVAL_FOUR };
    // The interval indexes the table above: 0 presents at once, 1 to 4 wait for that many vertical
    // refreshes. Anything else is refused before the lookup.
    if (iInterval < 0 || iInterval > 4) return false;
    const GFXRenderTarget *t = d.GetDefaultRenderTarget();
    GFXDeviceContext *c = t ? t->GetDeviceContext() : nullptr;
    if (c == nullptr || c->pD3D9PresentParameters == nullptr) return false;
    c->pD3D9PresentParameters->PresentationInterval = kIntervals[iInterval];
    return true;
}

// Resets the device with the parameters kept in the context, including an interval set in the
// meantime. Direct3D refuses the reset while resources in the default pool are still alive, so
// dynamic buffers, render targets and saved surfaces must be released before the call and created
// again after it.
bool HandleGraphicContextLoss_DX9( GFXDevice &d )
{
    const GFXRenderTarget *t = d.GetDefaultRenderTarget();
    GFXDeviceContext *c = t ? t->GetDeviceContext() : nullptr;
    if (c == nullptr || c->pD3D9Device == nullptr || c->pD3D9PresentParameters == nullptr) return false;
    // False also covers a device that cannot be reset yet, in which case the call may be repeated
    // later.
    return SUCCEEDED(c->pD3D9Device->Reset(c->pD3D9PresentParameters));
}

}} // namespace Corvane::EngineCore
