// Screenshots: the picture of the kernel's main render target, resampled and turned as asked,
// encoded as BMP, JPEG or TGA, stored in the download cache or handed to the host.
//
// Pixel buffers read back from the graphics interface hold rows bottom row first; the three
// encoders keep that order (BMP and TGA store bottom-up rows, the JPEG encoder flips), so every
// file comes out upright.

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"

#include <utility>

namespace Corvane { namespace EngineCore {

namespace {

// Room for the JPEG headers, which outweigh the pixels of small pictures
constexpr uint32_t kJPEGHeaderRoom = 1024;

// The buffer's pixels locked for reading when it holds at least w x h of them; null otherwise
const uint8_t *LockPixels( GFXPixelBuffer *p, uint32_t w, uint32_t h )
{
    if (p == nullptr || !p->Lock(GFXPixelBuffer::kLockModeRead, 0, 0)) return nullptr;
    if (uint64_t(p->GetPixelCount()) < uint64_t(w) * h) { p->Unlock(); return nullptr; }
    return p->GetLockedData(0);
}

// Appends an encoding of at most iRoom bytes to oOut: fn (destination, in-out size) -> bool
template<class F> bool AppendEncoded( Buffer &oOut, uint64_t iRoom, F fn )
{
    const uint32_t iOld = oOut.GetDataSize();
    if (iRoom == 0 || iRoom + iOld > 0xFFFFFFF0u || !oOut.AddData(uint32_t(iRoom), nullptr)) return false;
    uint32_t iSize = uint32_t(iRoom);
    const bool bOK = fn(oOut.GetData() + iOld, iSize);
    oOut.SetDataSize(bOK ? iOld + iSize : iOld);
    return bOK;
}

bool IsBGR( GFXPixelBuffer::PixelFormat e )
{
    return e == GFXPixelBuffer::kPixelFormatB8G8R8 || e == GFXPixelBuffer::kPixelFormatB8G8R8A8;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Encoders

bool Game::EncodeBMP( GFXPixelBuffer *p, uint32_t w, uint32_t h, Buffer &oOut )
{
    const uint32_t m = p ? p->GetPixelSize() : 0;
    if (m == 0) return false;
    const uint8_t *pPixels = LockPixels(p, w, h);
    if (pPixels == nullptr) return false;
    // BMP stores blue, green, red: the R, G, B layouts are exchanged, the B, G, R ones kept
    const bool bSwap = !IsBGR(p->GetPixelFormat());
    const bool bOK = AppendEncoded(oOut, ImageUtils::GetBMPFileSize(w, h, m), [&]( uint8_t *d, uint32_t &n ) {
        return ImageUtils::CompressBMP(w, h, m, pPixels, m, bSwap, d, n); });
    p->Unlock();
    return bOK;
}

bool Game::EncodeJPG( GFXPixelBuffer *p, uint32_t w, uint32_t h, Buffer &oOut )
{
    const uint8_t *pPixels = LockPixels(p, w, h);
    if (pPixels == nullptr) return false;
    const uint64_t iRGBBytes = uint64_t(w) * h * 3;
    bool bOK = iRGBBytes != 0 && iRGBBytes <= 0xFFFFFFF0u;
    // The compressor takes R, G, B pixels
    Buffer oRGB;
    const uint8_t *pRGB = pPixels;
    if (bOK && p->GetPixelFormat() != GFXPixelBuffer::kPixelFormatR8G8B8)
    {
        bOK = oRGB.Reserve(uint32_t(iRGBBytes)) && oRGB.SetDataSize(uint32_t(iRGBBytes));
        if (bOK && p->GetPixelFormat() == GFXPixelBuffer::kPixelFormatB8G8R8A8)
        {
            // A layout the conversion does not take as a source
            uint8_t *d = oRGB.GetData();
            for (uint64_t i = 0; i < uint64_t(w) * h; ++i, d += 3) { const uint8_t *s = pPixels + i * 4; d[0] = s[2]; d[1] = s[1]; d[2] = s[0]; }
        }
        else if (bOK)
        {
            const ImageUtils::PixelFormat eSource = p->GetPixelFormat() == GFXPixelBuffer::kPixelFormatR8G8B8A8
                                                  ? ImageUtils::kPixelFormatR8G8B8A8 : ImageUtils::kPixelFormatB8G8R8;
            bOK = ImageUtils::Convert(w, h, pPixels, eSource, oRGB.GetData(), ImageUtils::kPixelFormatR8G8B8);
        }
        pRGB = oRGB.GetData();
    }
    if (bOK)
        bOK = AppendEncoded(oOut, iRGBBytes + kJPEGHeaderRoom, [&]( uint8_t *d, uint32_t &n ) {
            return ImageUtils::CompressJPG(w, h, 3, pRGB, d, n, 90, false); });
    p->Unlock();
    return bOK;
}

bool Game::EncodeTGA( GFXPixelBuffer *p, uint32_t w, uint32_t h, Buffer &oOut )
{
    const uint32_t m = p ? p->GetPixelSize() : 0;
    if (m == 0) return false;
    const uint8_t *pPixels = LockPixels(p, w, h);
    if (pPixels == nullptr) return false;
    const bool bBGR = IsBGR(p->GetPixelFormat());
    const bool bOK = AppendEncoded(oOut, uint64_t(w) * h * 6 + 128, [&]( uint8_t *d, uint32_t &n ) {
        return ImageUtils::CompressTGA(w, h, m, pPixels, d, n, true, bBGR); });
    p->Unlock();
    return bOK;
}

// ---------------------------------------------------------------------------------------------
// Capture

bool Game::TakeScreenshot( const String &sFileName, bool bToCache, uint16_t iWidth, uint16_t iHeight )
{
    GamePlayer *pPlayer = GetDefaultPlayer();
    if (pPlayer == nullptr || oPlayerFileSave.pFunction == nullptr) return false;
    // Names come from scripts: nothing is written outside the cache's folder.
    if (bToCache && !FileUtils::IsConfinedName(sFileName.GetBuffer(), sFileName.GetLength()))
    {
        Log::WarningF(0, "Refusing screenshot file name '%s'", sFileName.GetSafeBuffer());
        return false;
    }
    Kernel *k = Kernel::GetInstance();
    GFXRenderTarget *pTarget = k->pMainRenderTarget;
    GFXDevice *pDevice = k->pGFXDevice;
    if (pTarget == nullptr || pDevice == nullptr) return false;

    uint32_t w = pTarget->GetWidth(), h = pTarget->GetHeight();
    // Back-end bytes 2 and 3 read four bytes a pixel, the others three
    const uint32_t iDriver = pDevice->GetDriver();
    const GFXPixelBuffer::PixelFormat eFormat = (iDriver == 2 || iDriver == 3) ? GFXPixelBuffer::kPixelFormatR8G8B8A8
                                                                               : GFXPixelBuffer::kPixelFormatR8G8B8;
    GFXPixelBuffer *pSource = nullptr;
    if (!GFXPixelBuffer::Create(w * h, eFormat, &pSource))
    {
        if (pSource) pSource->Release();
        return false;
    }
    // The back-end's copy; false on a back-end without one
    if (!pTarget->CopyToPixelBuffer(pSource, 0, 0, uint16_t(w), uint16_t(h)))
    {
        pSource->Release();
        return false;
    }
    GFXPixelBuffer *pUsed = pSource;
    const uint32_t m = pSource->GetPixelSize();

    // Resampled only when both requested sizes are given and both differ; a failure keeps the source
    GFXPixelBuffer *pResampled = nullptr;
    if (iWidth != 0 && iHeight != 0 && iWidth != w && iHeight != h)
    {
        if (GFXPixelBuffer::Create(uint32_t(iWidth) * iHeight, eFormat, &pResampled) &&
            pSource->Lock(GFXPixelBuffer::kLockModeRead, 0, 0) && pResampled->Lock(GFXPixelBuffer::kLockModeWrite, 0, 0))
        {
            ImageUtils::Resample(w, h, m, pSource->GetLockedData(0), iWidth, iHeight, pResampled->GetLockedData(0), 0);
            pUsed = pResampled;
            w = iWidth;
            h = iHeight;
        }
        pSource->Unlock();
        if (pResampled) pResampled->Unlock();
    }

    // Turned to match the viewport: quarter turns, the direction flag for negative rotations
    const int32_t iRotation = pDevice->GetViewportRotation();
    const uint32_t nTurns = (iRotation == 90 || iRotation == -90) ? 1 : ((iRotation == 180 || iRotation == -180) ? 2 : 0);
    if (nTurns != 0 && pUsed->Lock(GFXPixelBuffer::kLockModeReadWrite, 0, 0))
    {
        for (uint32_t i = 0; i < nTurns; ++i)
        {
            ImageUtils::Rotate(w, h, m, pUsed->GetLockedData(0), iRotation < 0);
            std::swap(w, h);
        }
        pUsed->Unlock();
    }

    // The format from the name's three-letter extension
    const uint32_t n = sFileName.GetLength();
    const bool bHasExtension = n >= 4 && sFileName.GetAt(n - 4) == '.';
    String sFormat = bHasExtension ? sFileName.Right(3) : (bToCache ? String("tga") : String());
    sFormat.ToLower();

    Buffer oFile;
    bool bResult = false;
    if      (sFormat == "bmp") bResult = EncodeBMP(pUsed, w, h, oFile);
    else if (sFormat == "jpg") bResult = EncodeJPG(pUsed, w, h, oFile);
    else if (sFormat == "tga") bResult = EncodeTGA(pUsed, w, h, oFile);

    if (bResult && bToCache)
    {
        const String sTextureName = bHasExtension ? sFileName.Left(n - 4) : sFileName;
        bResult = k->CreateCacheFile(bHasExtension ? sFileName : sFileName + ".tga", oFile);
        // A loaded texture of that name shows the new file.
        ResourceFactory *pFactory = k->pResourceFactory;
        if (bResult && pFactory && pFactory->SearchResource(Resource::kTypeTexture, sTextureName))
            if (Resource *pTexture = pFactory->GetResource(Resource::kTypeTexture, sTextureName))
            {
                pTexture->Reload();
                pTexture->Release();
            }
    }
    else if (bResult)
        bResult = oPlayerFileSave.pFunction(pPlayer, sFileName, oFile, oPlayerFileSave.pUserData);

    if (pResampled) pResampled->Release();
    pSource->Release();
    return bResult;
}

}} // namespace Corvane::EngineCore
