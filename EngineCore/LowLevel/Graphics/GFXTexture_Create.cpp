// Creation of textures from pixels in memory: the processor half (size rules, stored format,
// conversion, decoding and the mip chain).
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"

#include <algorithm>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

bool IsPlain( uint32_t e ) { return e >= 1 && e <= 10; }

// One work buffer is kept from one creation to the next (creations run on the main thread only):
// a large chain would otherwise map and fault in fresh pages every time.
constexpr uint32_t kSpareWorkLimit = 64u << 20;
uint8_t *pSpareWork = nullptr;

// A counted work buffer of at least n bytes; null when n does not fit the allocator's 32-bit sizes.
uint8_t *AllocWork( uint64_t n )
{
    if (n == 0 || n > 0xFFFFFFF0u) return nullptr;
    uint8_t *p = nullptr;
    if (pSpareWork != nullptr && Memory::GetSizedCount(pSpareWork) >= n) std::swap(p, pSpareWork);
    else Memory::AllocSizedBlock(uint32_t(n), p);
    return p;
}

void FreeWork( uint8_t *&p )
{
    if (p == nullptr) return;
    if (Memory::GetSizedCount(p) <= kSpareWorkLimit && (pSpareWork == nullptr || Memory::GetSizedCount(pSpareWork) < Memory::GetSizedCount(p)))
        std::swap(p, pSpareWork);
    Memory::FreeSizedBlock(p);
}

} // namespace

uint64_t GFXTexture::ComputeLevelBytes( uint32_t e, uint32_t w, uint32_t h, uint32_t d )
{
    const uint64_t iBlocks4 = uint64_t((w + 3) / 4) * ((h + 3) / 4) * d;
    switch (e)
    {
    case 11: case 23: case 29:  return iBlocks4 * 8;
    case 12: case 13: case 30:  return iBlocks4 * 16;
    case 18: case 20:           return uint64_t(std::max<uint32_t>(2, (w + 7) / 8)) * std::max<uint32_t>(2, (h + 3) / 4) * 8 * d;
    case 19: case 21:           return uint64_t(std::max<uint32_t>(2, (w + 3) / 4)) * std::max<uint32_t>(2, (h + 3) / 4) * 8 * d;
    default:                    return uint64_t(w) * h * d * GetTexelSize(e);
    }
}

uint64_t GFXTexture::ComputeChainBytes( uint32_t e, uint32_t w, uint32_t h, uint32_t d, uint32_t iMipCount )
{
    uint64_t n = 0;
    for (uint32_t i = 0; i < std::max<uint32_t>(iMipCount, 1); ++i)
    {
        n += ComputeLevelBytes(e, w, h, d);
        w = std::max<uint32_t>(w / 2, 1);
        h = std::max<uint32_t>(h / 2, 1);
    }
    return n;
}

void GFXTexture::ReleaseWorkBuffer( )
{
    Memory::FreeSizedBlock(pSpareWork);
}

void GFXTexture::FreeUpload( Upload &o )
{
    FreeWork(o.pBuffer);
    o = Upload();
}

bool GFXTexture::PrepareCreation( const GFXDevice::Caps &oCaps, Format eSupplied, Usage eNewUsage, uint32_t iFlags,
                                  uint16_t w, uint16_t h, uint16_t d, const uint8_t *pPixels, uint64_t iPixelBytes,
                                  uint8_t iNewMipCount, uint32_t iNewBorderColor, Upload &o )
{
    o = Upload();
    if (pPixels == nullptr) iPixelBytes = 0;

    // Sizes: powers of two (1 included, 0 not) up to the largest texture; other sizes need full
    // support or rectangle textures, each with its own limit.
    const bool bPowerOfTwo = IsPowerOfTwo(w) && IsPowerOfTwo(h);
    int32_t iLimit = oCaps.iMaxTextureSize;
    if (!bPowerOfTwo)
    {
        if (!oCaps.bNonPowerOfTwoTextures && !oCaps.bRectangleTextures)
        {
            Log::Warning(0, "Graphic device does not support non power of two textures");
            return false;
        }
        if (!oCaps.bNonPowerOfTwoTextures) iLimit = oCaps.iMaxRectangleTextureSize;
    }
    if (int32_t(w) > iLimit || int32_t(h) > iLimit) return false;

    // The description; a 3D texture is never compressed on upload.
    eFormat = eSupplied;
    eUsage = eNewUsage;
    iCreationFlags = d > 1 ? (iFlags & ~kCreationCompressOnUpload) : iFlags;
    iWidth = w;
    iHeight = h;
    iDepth = d;
    iBorderColor = iNewBorderColor;
    iStateFlags = uint8_t((bPowerOfTwo ? 0 : kStateNonPowerOfTwo) | (d > 1 ? kState3D : 0));

    // Mip count: 0 asks for the full chain; more than the full chain is lowered to it (a file's
    // count would otherwise drive level writes past the work buffer); one level without pixels,
    // for other sizes, without mipmap support and in 3D.
    const uint8_t iFull = ComputeFullMipCount(w, h);
    uint32_t iMips = iNewMipCount == 0 ? iFull : iNewMipCount;
    if (iFull != 0 && iMips > iFull) iMips = iFull;
    if (pPixels == nullptr || !bPowerOfTwo || !oCaps.bMipmaps || d > 1) iMips = 1;
    iMipCount = uint8_t(iMips);

    o.pPixels = pPixels;
    o.iBytes = iPixelBytes;
    o.ePixelFormat = eSupplied;
    if (pPixels == nullptr) return true;

    // Stored format by capability.
    const bool bCompressible = (iCreationFlags & kCreationCompressOnUpload) && bPowerOfTwo && oCaps.bDriverTextureCompression;
    const Format e24 = Format(oCaps.eColorFormat24), e32 = Format(oCaps.eColorFormat32);
    bool bDecode = false;
    if (oCaps.bDXTCompression)
    {
        if (eSupplied == kFormatR8G8B8) eFormat = bCompressible ? kFormatDXT1 : e24;
        else if (eSupplied == kFormatR8G8B8A8) eFormat = bCompressible ? kFormatDXT5 : e32;
    }
    else
    {
        if (eSupplied == kFormatR8G8B8 || eSupplied == kFormatDXT1) eFormat = e24;
        else if (eSupplied == kFormatR8G8B8A8 || eSupplied == kFormatDXT3 || eSupplied == kFormatDXT5) eFormat = e32;
        bDecode = eSupplied >= kFormatDXT1 && eSupplied <= kFormatDXT5 && IsPlain(eFormat);
    }

    const uint64_t iLevel0 = uint64_t(GetTexelSize(eFormat)) * w * h * d;
    const uint64_t iBufferSize = iMipCount > 1 ? 2 * iLevel0 : iLevel0;
    auto Fail = [&]( ) { FreeUpload(o); ClearDescription(); return false; };

    if (bDecode)
    {
        // Level 0 only: the chain is rebuilt from it. The decoders refuse short blocks.
        o.pBuffer = AllocWork(iBufferSize);
        const auto eOut = ImageUtils::PixelFormat(eFormat);
        bool bDone = o.pBuffer != nullptr && d == 1;
        if (bDone)
        {
            if (eSupplied == kFormatDXT1) bDone = ImageUtils::DecompressDXT1(w, h, pPixels, iPixelBytes, o.pBuffer, eOut);
            else if (eSupplied == kFormatDXT3) bDone = ImageUtils::DecompressDXT3(w, h, pPixels, iPixelBytes, o.pBuffer, eOut);
            else bDone = ImageUtils::DecompressDXT5(w, h, pPixels, iPixelBytes, o.pBuffer, eOut);
        }
        if (!bDone) return Fail();
        o.pPixels = o.pBuffer;
        o.iBytes = iLevel0;
        o.ePixelFormat = eFormat;
    }
    else if (IsPlain(eSupplied) && IsPlain(eFormat) && eFormat != eSupplied)
    {
        // Depth slices are converted as one image of height x depth rows.
        if (iPixelBytes < ComputeLevelBytes(eSupplied, w, h, d)) return Fail();
        o.pBuffer = AllocWork(iBufferSize);
        if (o.pBuffer && ImageUtils::Convert(w, uint32_t(h) * d, pPixels, ImageUtils::PixelFormat(eSupplied),
                                             o.pBuffer, ImageUtils::PixelFormat(eFormat)))
        {
            o.pPixels = o.pBuffer;
            o.iBytes = iLevel0;
            o.ePixelFormat = eFormat;
        }
        else FreeWork(o.pBuffer);
    }

    // The mip chain, each level behind the one before, from plain pixels (also those that the
    // device compresses on upload).
    const uint32_t m = GetTexelSize(o.ePixelFormat);
    if (iMipCount > 1 && IsPlain(o.ePixelFormat) && m != 0)
    {
        const uint64_t iLevel0Bytes = uint64_t(w) * h * m;
        if (o.pBuffer == nullptr)
        {
            if (iPixelBytes < iLevel0Bytes) return Fail();
            o.pBuffer = AllocWork(2 * iLevel0Bytes);
            if (o.pBuffer == nullptr)
            {
                Log::WarningF(0, "Could not allocate memory for texture (%dx%d)", int(w), int(h));
                return Fail();
            }
            std::memcpy(o.pBuffer, pPixels, size_t(iLevel0Bytes));
            o.pPixels = o.pBuffer;
        }
        uint8_t *pLevel = o.pBuffer;
        uint32_t lw = w, lh = h;
        for (uint32_t i = 1; i < iMipCount; ++i)
        {
            const uint32_t nw = std::max<uint32_t>(lw / 2, 1), nh = std::max<uint32_t>(lh / 2, 1);
            uint8_t *pNext = pLevel + size_t(lw) * lh * m;
            ImageUtils::Resample(lw, lh, m, pLevel, nw, nh, pNext);
            pLevel = pNext;
            lw = nw;
            lh = nh;
        }
        o.iBytes = uint64_t(pLevel + size_t(lw) * lh * m - o.pBuffer);
    }
    return true;
}

}} // namespace Corvane::EngineCore
