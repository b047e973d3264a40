// Creation of textures from pixels in memory: the device half (device object, system copy,
// counters), the creation helpers by usage, pixel updates and the device object around a loss of
// the device's context.
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <algorithm>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

// The result can be null, so callers test it before use.
GFXDevice *GetDevice( )
{
    return Kernel::GetInstance()->pGFXDevice;
}

// Texels in these formats are stored one by one, not in blocks, which lets UpdateData step through
// levels by width x height x texel size.
bool IsUpdatable( uint32_t e ) { return (e >= 1 && e <= 10) || (e >= 26 && e <= 28); }

} // namespace

uint32_t GFXTexture::GetSystemCopySize( ) const
{
    return pSystemCopy ? Memory::GetSizedCount(pSystemCopy) : 0;
}

// ---------------------------------------------------------------------------------------------
// Creation

bool GFXTexture::CreateDeviceObject( GFXDevice &oDevice, const uint8_t *pPixels, uint64_t iBytes, Format ePixels )
{
    if (pPixels == nullptr) iBytes = 0;
    // The render buffer test comes before the depth test and passes no pixels on. FreeDeviceData
    // tests in the same order, so an object is destroyed by the counterpart of the call that made
    // it.
    if (eUsage == kUsageRenderBuffer)
        return oDevice.CreateHardwareRenderBuffer(iHardwareHandle, eFormat, iWidth, iHeight, iExtraHardwareHandle);
    if (iDepth > 1)
        return oDevice.CreateHardwareTexture3D(iHardwareHandle, eFormat, iWidth, iHeight, iDepth, iMipCount, eUsage, iCreationFlags,
                                               pPixels, iBytes, ePixels, iUploadBufferHandle, iExtraHardwareHandle, iBorderColor);
    return oDevice.CreateHardwareTexture2D(iHardwareHandle, eFormat, iWidth, iHeight, iMipCount, eUsage, iCreationFlags,
                                           pPixels, iBytes, ePixels, iUploadBufferHandle, iExtraHardwareHandle, iBorderColor);
}

// Replaces whatever the texture held: the old device object goes first, PrepareCreation then fills
// the description and the upload, and the device object is made from both. A failure after the
// device check leaves the texture without object, system copy or description.
bool GFXTexture::CreateFromMemory( Format eSupplied, Usage eNewUsage, uint32_t iFlags, uint16_t w, uint16_t h, uint16_t d,
                                   const void *pPixels, uint64_t iPixelBytes, uint8_t iNewMipCount, uint32_t iNewBorderColor )
{
    GFXDevice *pDevice = GetDevice();
    if (pDevice == nullptr || !pDevice->IsInitialized())
    {
        Log::Warning(0, "Graphic device not initialized");
        return false;
    }

    // A second creation must not leak the first device object, nor keep a copy of other pixels.
    FreeDeviceData();
    Memory::FreeSizedBlock(pSystemCopy);
    eSystemCopyFormat = kFormatNone;

    Upload o;
    if (!PrepareCreation(*pDevice->GetCaps(), eSupplied, eNewUsage, iFlags, w, h, d, static_cast<const uint8_t *>(pPixels),
                         iPixelBytes, iNewMipCount, iNewBorderColor, o))
    {
        ClearDescription();                                     // no longer what the old object was
        return false;
    }

    if (!CreateDeviceObject(*pDevice, o.pPixels, o.iBytes, o.ePixelFormat))
    {
        // Zero handles mark the object as absent, so a later FreeDeviceData does not try to
        // destroy it.
        iHardwareHandle = iUploadBufferHandle = iExtraHardwareHandle = 0;
        FreeUpload(o);
        ClearDescription();
        return false;
    }

    // Where the device can lose its objects, a texture that no file gives back keeps the pixels
    // as uploaded: the real bytes of the chain in their own format.
    if (o.pPixels != nullptr && pDevice->GetCaps()->bGraphicContextCanBeLost && !IsPersistant())
    {
        // The smaller size bounds the copy on both sides. For a single 4x4 level at 4 bytes per
        // texel, a caller's 100 bytes are cut to 64, while a shorter buffer is not read past its
        // end.
        const uint64_t n = std::min(o.iBytes, ComputeChainBytes(o.ePixelFormat, iWidth, iHeight, iDepth, iMipCount));
        // Failing to get this block does not fail the creation; the texture then simply has no
        // system copy.
        if (n > 0 && n <= 0xFFFFFFF0u && Memory::AllocSizedBlock(uint32_t(n), pSystemCopy))
        {
            std::memcpy(pSystemCopy, o.pPixels, size_t(n));
            eSystemCopyFormat = o.ePixelFormat;
        }
    }
    // The upload's pixels may lie in its own work buffer, so it is freed only after the system
    // copy has been taken.
    FreeUpload(o);

    // The counted amount is stored because the description may change before the object is freed,
    // and the same number must be subtracted then.
    iDeviceMemoryCounted = ComputeDeviceMemoryUsed();
    Memory::AddDeviceAlloc(0, iDeviceMemoryCounted);
    bDeviceMemoryCounted = true;
    return true;
}

bool GFXTexture::CreateColor( uint32_t iBits, uint16_t w, uint16_t h, uint16_t d, Usage e, uint32_t iFlags, GFXColor oBorder,
                              const void *pPixels, uint64_t iPixelBytes, Format ePixels, uint32_t iMips )
{
    GFXDevice *pDevice = GetDevice();
    const GFXDevice::Caps *pCaps = pDevice ? pDevice->GetCaps() : nullptr;
    // Without a device the format is none, and CreateFromMemory refuses the creation. Bit counts
    // other than 32 and 24 take the 16-bit format.
    const Format ePreferred = !pCaps ? kFormatNone
                            : Format(iBits == 32 ? pCaps->eColorFormat32 : iBits == 24 ? pCaps->eColorFormat24 : pCaps->eColorFormat16);
    const uint32_t iBorder = oBorder.GetR8G8B8A8();
    // Clamped before narrowing: 256 would otherwise become 0, which asks for the full mip chain.
    const uint8_t iMips8 = uint8_t(std::min<uint32_t>(iMips, 255));
    switch (e)
    {
    case kUsageStatic:
    {
        if (pPixels != nullptr) return CreateFromMemory(ePixels, e, iFlags, w, h, d, pPixels, iPixelBytes, iMips8, iBorder);
        // Opaque white: 32 bits in the preferred format, else three bytes per texel given as
        // R8G8B8 (24 bits) or as R5G6B5 (16 bits). Every slice is filled.
        const uint32_t iTexel = iBits == 32 ? 4 : 3;
        const Format eWhite = iBits == 32 ? ePreferred : iBits == 24 ? kFormatR8G8B8 : kFormatR5G6B5;
        // Computed in 64 bits so the limit check sees the true size: 32768x32768 at 4 bytes is
        // 2^32, which would wrap to 0 in 32 bits.
        const uint64_t n = uint64_t(w) * h * std::max<uint16_t>(d, 1) * iTexel;
        uint8_t *pWhite = nullptr;
        if (n == 0 || n > 0xFFFFFFF0u || !Memory::AllocSizedBlock(uint32_t(n), pWhite)) return false;
        std::memset(pWhite, 0xFF, size_t(n));
        const bool bOk = CreateFromMemory(eWhite, e, iFlags, w, h, d, pWhite, n, 1, iBorder);
        Memory::FreeSizedBlock(pWhite);
        return bOk;
    }
    case kUsageDynamic:
        // 32 bits keep the given pixels (taken to be in the preferred format); 24 and 16 have none.
        if (iBits == 32) return CreateFromMemory(ePreferred, e, iFlags, w, h, d, pPixels, iPixelBytes, iMips8, iBorder);
        // The mip count of 0 does not lead to a full chain here, since PrepareCreation sets one
        // level when there are no pixels.
        return CreateFromMemory(ePreferred, e, iFlags, w, h, d, nullptr, 0, 0, iBorder);
    case kUsageRenderTarget:
        return CreateFromMemory(ePreferred, e, iFlags, w, h, d, nullptr, 0, 0, iBorder);
    default:
        // Other usages, render buffers included, are refused here; CreateDepth does pass them on.
        return false;
    }
}

bool GFXTexture::CreateColor16( uint16_t w, uint16_t h, uint16_t d, Usage e, uint32_t iFlags, GFXColor oBorder,
                                const void *pPixels, uint64_t iPixelBytes, Format ePixels, uint32_t iMips )
{
    return CreateColor(16, w, h, d, e, iFlags, oBorder, pPixels, iPixelBytes, ePixels, iMips);
}

bool GFXTexture::CreateColor24( uint16_t w, uint16_t h, uint16_t d, Usage e, uint32_t iFlags, GFXColor oBorder,
                                const void *pPixels, uint64_t iPixelBytes, Format ePixels, uint32_t iMips )
{
    return CreateColor(24, w, h, d, e, iFlags, oBorder, pPixels, iPixelBytes, ePixels, iMips);
}

bool GFXTexture::CreateColor32( uint16_t w, uint16_t h, uint16_t d, Usage e, uint32_t iFlags, GFXColor oBorder,
                                const void *pPixels, uint64_t iPixelBytes, Format ePixels, uint32_t iMips )
{
    return CreateColor(32, w, h, d, e, iFlags, oBorder, pPixels, iPixelBytes, ePixels, iMips);
}

// Static depth textures start with all bits set, from a temporary block of iTexel bytes per texel;
// 256x256 at 2 bytes takes 131072. Other usages are created without pixels.
bool GFXTexture::CreateDepth( Format eDepth, uint32_t iTexel, uint16_t w, uint16_t h, uint16_t d, Usage e, uint32_t iFlags, GFXColor oBorder )
{
    const uint32_t iBorder = oBorder.GetR8G8B8A8();
    if (e != kUsageStatic) return CreateFromMemory(eDepth, e, iFlags, w, h, d, nullptr, 0, 0, iBorder);
    const uint64_t n = uint64_t(w) * h * std::max<uint16_t>(d, 1) * iTexel;
    uint8_t *pFill = nullptr;
    if (n == 0 || n > 0xFFFFFFF0u || !Memory::AllocSizedBlock(uint32_t(n), pFill)) return false;
    std::memset(pFill, 0xFF, size_t(n));
    const bool bOk = CreateFromMemory(eDepth, e, iFlags, w, h, d, pFill, n, 1, iBorder);
    Memory::FreeSizedBlock(pFill);
    return bOk;
}

bool GFXTexture::CreateDepth16( uint16_t w, uint16_t h, uint16_t d, Usage e, uint32_t iFlags, GFXColor oBorder )
{
    return CreateDepth(kFormatDepth16, 2, w, h, d, e, iFlags, oBorder);
}

bool GFXTexture::CreateDepth24( uint16_t w, uint16_t h, uint16_t d, Usage e, uint32_t iFlags, GFXColor oBorder )
{
    return CreateDepth(kFormatDepth24, 3, w, h, d, e, iFlags, oBorder);
}

bool GFXTexture::CreateDepth24Stencil8( uint16_t w, uint16_t h, uint16_t d, Usage e, uint32_t iFlags, GFXColor oBorder )
{
    return CreateDepth(kFormatDepth24Stencil8, 3, w, h, d, e, iFlags, oBorder);
}

bool GFXTexture::CreateDepth32( uint16_t w, uint16_t h, uint16_t d, Usage e, uint32_t iFlags, GFXColor oBorder )
{
    return CreateDepth(kFormatDepth32, 4, w, h, d, e, iFlags, oBorder);
}

// ---------------------------------------------------------------------------------------------
// Updates

bool GFXTexture::UpdateData( const void *pPixels, uint16_t x, uint16_t y, uint16_t, uint16_t w, uint16_t h, uint16_t, uint16_t iMips )
{
    GFXDevice *pDevice = GetDevice();
    if (iHardwareHandle == 0 || Is3D() || !IsUpdatable(eFormat) || pPixels == nullptr || pDevice == nullptr) return false;
    const uint8_t *pBytes = static_cast<const uint8_t *>(pPixels);
    const uint32_t m = GetTexelSize(eFormat);
    // All four values at zero mean the whole texture. The sum is at most 4 x 65535 = 262140, so it
    // cannot wrap to zero in 32 bits.
    const bool bRectangle = uint32_t(x) + y + w + h != 0;

    if (pSystemCopy != nullptr && !bRectangle)
        std::memcpy(pSystemCopy, pBytes, std::min(GetSystemCopySize(), ComputeDeviceMemoryUsed()));

    if (iMips == 1)
    {
        // A zero width or height stands for the full extent, not for the rest after the offset:
        // with a width of 64, x = 16 and w = 0 give 80 and are refused.
        const uint32_t uw = w ? w : iWidth, uh = h ? h : iHeight;
        if (uint32_t(x) + uw > iWidth || uint32_t(y) + uh > iHeight) return false;
        return pDevice->UpdateHardwareTexture2D(iHardwareHandle, 0, x, y, uw, uh, iWidth, pBytes, eFormat, iUploadBufferHandle, 0);
    }
    // Rectangles are accepted for level 0 alone, through an iMips of 1.
    if (bRectangle) return false;

    // Whole levels from consecutive blocks, each level halving down to 1.
    const uint32_t iLevels = (iMips >= 2 && iMips < iMipCount) ? iMips : iMipCount;
    // With five levels stored, an iMips of 3 updates three, while 0 or 9 updates all five.
    uint32_t lw = iWidth, lh = iHeight;
    for (uint32_t i = 0; i < iLevels; ++i)
    {
        // A failure here leaves the levels already sent updated.
        if (!pDevice->UpdateHardwareTexture2D(iHardwareHandle, i, 0, 0, lw, lh, lw, pBytes, eFormat, iUploadBufferHandle, 0)) return false;
        // No byte count is passed in, so the caller must supply all levels without gaps. For 8x4
        // at 4 bytes with four levels that is 128 + 32 + 8 + 4 = 172 bytes.
        pBytes += size_t(lw) * lh * m;
        lw = std::max<uint32_t>(lw / 2, 1);
        lh = std::max<uint32_t>(lh / 2, 1);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Device object

void GFXTexture::FreeDeviceData( )
{
    // This relies on the usage and depth still describing the existing object, so it has to run
    // before a new description is written, as CreateFromMemory does.
    if (iHardwareHandle != 0)
    {
        GFXDevice *pDevice = GetDevice();
        // With no initialized device there is nothing to call, and the handles are just forgotten.
        if (pDevice != nullptr && pDevice->IsInitialized())
        {
            if (eUsage == kUsageRenderBuffer) pDevice->DestroyHardwareRenderBuffer(iHardwareHandle, iExtraHardwareHandle);
            else if (Is3D()) pDevice->DestroyHardwareTexture3D(iHardwareHandle, iUploadBufferHandle, iExtraHardwareHandle);
            else pDevice->DestroyHardwareTexture2D(iHardwareHandle, iUploadBufferHandle, iExtraHardwareHandle);
        }
        iHardwareHandle = iUploadBufferHandle = iExtraHardwareHandle = 0;
    }
    // A creation on a back-end that makes no object (null) was counted all the same.
    if (bDeviceMemoryCounted)
    {
        Memory::RemoveDeviceAlloc(0, iDeviceMemoryCounted);
        bDeviceMemoryCounted = false;
        iDeviceMemoryCounted = 0;
    }
}

// Makes the device object again from the description and the system copy, without changing either.
// Without a copy the object is created with no pixels.
bool GFXTexture::AllocDeviceData( bool )
{
    // Persistent textures get no system copy in CreateFromMemory, so their content has to come
    // from Reload.
    if (IsPersistant()) return Reload();
    GFXDevice *pDevice = GetDevice();
    if (pDevice == nullptr || !pDevice->IsInitialized() || eFormat == kFormatNone) return false;
    // Also takes back the old memory count, which would otherwise be added a second time below.
    FreeDeviceData();
    // The copy can be in another format than the stored one, for example plain pixels that the
    // device compresses on upload, so its own format goes with it.
    const Format ePixels = pSystemCopy ? eSystemCopyFormat : eFormat;
    if (!CreateDeviceObject(*pDevice, pSystemCopy, GetSystemCopySize(), ePixels))
    {
        // The description and the system copy survive a failure, so the call can be repeated
        // later.
        iHardwareHandle = iUploadBufferHandle = iExtraHardwareHandle = 0;
        return false;
    }
    iDeviceMemoryCounted = ComputeDeviceMemoryUsed();
    Memory::AddDeviceAlloc(0, iDeviceMemoryCounted);
    bDeviceMemoryCounted = true;
    return true;
}

}} // namespace Corvane::EngineCore
