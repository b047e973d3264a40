// Loaders of the texture file formats: DDS, DDZ, PVR, ETC, ATC, TGA and JPEG. Each reads the whole
// file, checks it with ImageFile's readers (every size against the data and the device's largest
// texture), logs what it rejects and ends in CreateFromMemory. A JPEG is decoded on its own thread
// and the texture created by FinishLoading once the thread is done.
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/ImageUtils_JPGDecompressor.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace Corvane { namespace EngineCore {

namespace {

// The caps are asked of the device on each call and not kept here, so the answer fits the device
// the kernel has at that moment. It is null while there is no device, and callers have to test for
// that.
const GFXDevice::Caps *GetCaps( )
{
    const GFXDevice *p = Kernel::GetInstance()->pGFXDevice;
    return p ? p->GetCaps() : nullptr;
}

// Largest side the device takes; 0 without a device.
uint32_t MaxSide( )
{
    const GFXDevice::Caps *p = GetCaps();
    // A limit of zero or less is reported as 0 as well. Callers then have one value to test, and
    // the cast to unsigned cannot turn a negative limit into a huge one.
    return p && p->iMaxTextureSize > 0 ? uint32_t(p->iMaxTextureSize) : 0;
}

// The power of two at or above n, halved while above the device's largest side.
uint32_t PowerOfTwoTarget( uint32_t n, uint32_t iMax )
{
    // With n = 300 and a limit of 2048 the result is 512; with n = 5000 and the same limit, 8192
    // is halved twice to 2048. A limit of 0 would end the loop at 1, so the callers refuse that
    // limit themselves.
    uint32_t t = GFXTexture::IsPowerOfTwo(n) ? n : Math::GetNextPowerOf2(n);
    while (t > iMax && t > 1) t >>= 1;
    return t;
}

bool OpenWhole( const String &sPath, File &oFile )
{
    // An empty path fails before the file system is asked. The loaders need the whole file in
    // memory because the readers check sizes and offsets against its full length.
    return sPath.GetLength() != 0 && oFile.OpenForLoad(sPath.GetSafeBuffer(), true);
}

// The pointer leads into the stream that oFile owns. It, and whatever the readers derive from it,
// must not be used after Close() or once oFile has gone out of scope.
const uint8_t *DataOf( File &oFile ) { return oFile.GetStream().GetData(); }

uint8_t *AllocBlock( uint64_t n )
{
    uint8_t *p = nullptr;
    // The size arrives in 64 bits so that a product of sides and bytes per pixel is tested before
    // it is narrowed. Zero and sizes at the very top of the 32-bit range are refused. The caller
    // owns the block and returns it with FreeSizedBlock.
    if (n == 0 || n > 0xFFFFFFF0u || !Memory::AllocSizedBlock(uint32_t(n), p)) return nullptr;
    return p;
}

void WarnTruncated( const String &sPath )
{
    Log::WarningF(3, "The file \"%s\" is truncated or has invalid dimensions !", sPath.GetSafeBuffer());
}

bool FitsDevice( const ImageFile::Info &o, const String &sPath )
{
    // Without a device iMax is 0, so an image with a non-zero side is refused. The formats that
    // come through here are rejected when too large; only the TGA and JPEG loaders fit an image to
    // the device.
    const uint32_t iMax = MaxSide();
    if (o.iWidth <= iMax && o.iHeight <= iMax) return true;
    Log::WarningF(3, "The file \"%s\" is larger than the device's largest texture (%u) !", sPath.GetSafeBuffer(), iMax);
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// DDS and DDZ

bool GFXTexture::CreateFromFileDDS( const String &sPath )
{
    File oFile;
    if (!OpenWhole(sPath, oFile)) return false;
    const char *pPath = sPath.GetSafeBuffer();
    ImageFile::Info o;
    // The third argument says whether the payload is compressed as a whole, as in a .ddz file.
    // Each result has its own ending: a file that is too short fails without a message, and a
    // result without a case of its own is logged as truncated.
    switch (ImageFile::ReadDDS(DataOf(oFile), oFile.GetLength(), false, o))
    {
    case ImageFile::kResultOK:          break;
    case ImageFile::kResultTooShort:    return false;
    case ImageFile::kResultBadMagic:    Log::WarningF(3, "The file \"%s\" doesn't appear to be a valid .dds file !", pPath); return false;
    case ImageFile::kResultBadFormat:   Log::WarningF(3, "The file \"%s\" doesn't appear to be R5G6B5, R8G8B8, A8R8G8B8, A4R4G4B4, DXT1, DXT3, or DXT5 !", pPath); return false;
    default:                            WarnTruncated(sPath); return false;
    }
    if (!FitsDevice(o, sPath)) return false;
    if (o.iWidth < 8 || o.iHeight < 8)
        Log::WarningF(3, "The file \"%s\" has a width and/or height smaller than 8, this may crash on some systems", pPath);
    uint8_t *pPixels = AllocBlock(o.iNeededBytes);
    if (pPixels == nullptr) return false;
    // The payload is copied because CreateFromDDSHeader reorders bytes in place. Only the bytes
    // that the header calls for are taken, so data after the last mip level is ignored.
    std::memcpy(pPixels, o.pPayload, size_t(o.iNeededBytes));
    // Nothing points into the file's data from here on except o.pPayload, which is not read again.
    // Closing now means the file is not held open during the creation.
    oFile.Close();
    const bool bOK = CreateFromDDSHeader(o, pPixels, o.iNeededBytes);
    Memory::FreeSizedBlock(pPixels);
    return bOK;
}

bool GFXTexture::CreateFromFileDDZ( const String &sPath )
{
    File oFile;
    if (!OpenWhole(sPath, oFile)) return false;
    const char *pPath = sPath.GetSafeBuffer();
    ImageFile::Info o;
    switch (ImageFile::ReadDDS(DataOf(oFile), oFile.GetLength(), true, o))
    {
    case ImageFile::kResultOK:          break;
    case ImageFile::kResultTooShort:    return false;
    case ImageFile::kResultBadMagic:    Log::WarningF(3, "The file \"%s\" doesn't appear to be a valid .ddz file !", pPath); return false;
    case ImageFile::kResultBadFormat:   Log::WarningF(3, "The file \"%s\" doesn't appear to be R8G8B8, A8R8G8B8, DXT1, DXT3, or DXT5 !", pPath); return false;
    default:                            WarnTruncated(sPath); return false;
    }
    if (!FitsDevice(o, sPath)) return false;
    uint8_t *pPixels = AllocBlock(o.iNeededBytes);
    // The header only tells how large the payload must be once inflated, so the output block is
    // sized from it and the inflation gets both lengths. A failed allocation skips the inflation
    // and reaches the common exit.
    bool bOK = pPixels != nullptr && ImageFile::InflateExactly(o.pPayload, o.iPayloadBytes, pPixels, o.iNeededBytes);
    if (bOK) bOK = CreateFromDDSHeader(o, pPixels, o.iNeededBytes);      // an inflation error: no message
    Memory::FreeSizedBlock(pPixels);
    return bOK;
}

// The block p is changed in place and stays the caller's, who frees it after the call. It
// therefore has to be a writable copy and not the file's own data.
bool GFXTexture::CreateFromDDSHeader( const ImageFile::Info &o, uint8_t *p, uint64_t n )
{
    // Byte changes over the whole payload, then the creation.
    Format e = kFormatNone;
    switch (o.iDDSCode)
    {
    case 1: e = kFormatDXT1; break;
    case 3: e = kFormatDXT3; break;
    case 5: e = kFormatDXT5; break;
    // The first and third byte of each pixel trade places, so 10 20 30 becomes 30 20 10. The mip
    // levels lie one after another, so a single pass over n bytes converts them all; the bound
    // keeps the last step inside the block.
    case 6: e = kFormatR8G8B8;   for (uint64_t i = 0; i + 3 <= n; i += 3) std::swap(p[i], p[i + 2]); break;
    // The same exchange with four bytes per pixel; the fourth one, alpha, keeps its place.
    case 7: e = kFormatR8G8B8A8; for (uint64_t i = 0; i + 4 <= n; i += 4) std::swap(p[i], p[i + 2]); break;
    case 8: e = kFormatR5G6B5; break;
    case 9:
        e = kFormatR4G4B4A4;
        // Alpha moves from the top nibble to the low one, except for the Direct3D 9 back end.
        if (GFXDevice::GetActiveDriver() != GFXDevice::kDriverDirect3D9)
            for (uint64_t i = 0; i + 2 <= n; i += 2)
            {
                // Both bytes are read before either is written, since each result takes one nibble
                // from each. The value 0x1234 (alpha 1, red 2, green 3, blue 4) is stored as 34 12
                // and becomes 41 23, which reads as 0x2341 with alpha last.
                const uint8_t b0 = p[i], b1 = p[i + 1];
                p[i] = uint8_t((b1 >> 4) | (b0 << 4));
                p[i + 1] = uint8_t((b1 << 4) | (b0 >> 4));
            }
        break;
    default: return false;
    }
    // The narrowing to 16 bits relies on the FitsDevice check that both callers make beforehand.
    return CreateFromMemory(e, kUsageStatic, 0, uint16_t(o.iWidth), uint16_t(o.iHeight), 1, p, n, uint8_t(o.iMipCount), 0);
}

// ---------------------------------------------------------------------------------------------
// PVR, ETC and ATC: skipped silently on devices without the format

bool GFXTexture::CreateFromFilePVRContainer( const String &sPath, bool bETC )
{
    const GFXDevice::Caps *pCaps = GetCaps();
    // The capability is tested before the file is opened, so an unsupported format costs no disk
    // access and logs nothing. The caller can then try another format.
    if (pCaps == nullptr || !(bETC ? pCaps->bETCCompression : pCaps->bPVRTCCompression)) return false;
    File oFile;
    if (!OpenWhole(sPath, oFile)) return false;
    const char *pPath = sPath.GetSafeBuffer();
    ImageFile::Info o;
    switch (ImageFile::ReadPVR(DataOf(oFile), oFile.GetLength(), bETC, o))
    {
    case ImageFile::kResultOK:          break;
    case ImageFile::kResultTooShort:    return false;
    case ImageFile::kResultBadMagic:
        // Both texts take exactly one string argument. A change to one of them has to keep this,
        // since they share the argument list.
        Log::WarningF(3, bETC ? "The file \"%s\" doesn't appear to be a valid .etc file !" : "The file \"%s\" doesn't appear to be a valid .pvr file !", pPath);
        return false;
    case ImageFile::kResultBadFormat:
        Log::WarningF(3, bETC ? "The file \"%s\" doesn't appear to be compressed using ETC1 !" : "The file \"%s\" doesn't appear to be compressed using PVRTC2 or PVRTC4 !", pPath);
        return false;
    default:                            WarnTruncated(sPath); return false;
    }
    if (!FitsDevice(o, sPath)) return false;
    // The payload goes to the device straight from the file's data, as none of its bytes need
    // changing. That is why oFile stays open until this call has returned.
    return CreateFromMemory(Format(o.eFormat), kUsageStatic, 1, uint16_t(o.iWidth), uint16_t(o.iHeight), 1, o.pPayload,
                            o.iPayloadBytes, uint8_t(o.iMipCount), 0);
}

bool GFXTexture::CreateFromFilePVR( const String &sPath ) { return CreateFromFilePVRContainer(sPath, false); }
bool GFXTexture::CreateFromFileETC( const String &sPath ) { return CreateFromFilePVRContainer(sPath, true); }

bool GFXTexture::CreateFromFileATC( const String &sPath )
{
    const GFXDevice::Caps *pCaps = GetCaps();
    if (pCaps == nullptr || !pCaps->bATCCompression) return false;
    File oFile;
    if (!OpenWhole(sPath, oFile)) return false;
    const char *pPath = sPath.GetSafeBuffer();
    const uint8_t *pData = DataOf(oFile);
    const uint32_t iSize = oFile.GetLength();
    ImageFile::Info o;
    // An .atc file is a KTX container, so it has its own reader instead of the one shared by PVR
    // and ETC.
    switch (ImageFile::ReadKTX(pData, iSize, o))
    {
    case ImageFile::kResultOK:          break;
    case ImageFile::kResultTooShort:    return false;
    case ImageFile::kResultBadMagic:    Log::WarningF(3, "The file \"%s\" doesn't appear to be a valid .atc file !", pPath); return false;
    case ImageFile::kResultBadFormat:   Log::WarningF(3, "The file \"%s\" doesn't appear to be compressed using ATC !", pPath); return false;
    default:                            WarnTruncated(sPath); return false;
    }
    if (!FitsDevice(o, sPath)) return false;
    // In a KTX file each mip level is preceded by its size, so the levels are not contiguous. They
    // are gathered back to back into one block of iNeededBytes, the form in which CreateFromMemory
    // gets the levels of the other formats too.
    uint8_t *pLevels = AllocBlock(o.iNeededBytes);
    bool bOK = pLevels != nullptr && ImageFile::GatherKTXLevels(o, pData, iSize, pLevels);
    if (bOK)
        bOK = CreateFromMemory(Format(o.eFormat), kUsageStatic, 1, uint16_t(o.iWidth), uint16_t(o.iHeight), 1, pLevels,
                               o.iNeededBytes, uint8_t(o.iMipCount), 0);
    Memory::FreeSizedBlock(pLevels);
    return bOK;
}

// ---------------------------------------------------------------------------------------------
// TGA

bool GFXTexture::CreateFromFileTGA( const String &sPath )
{
    File oFile;
    if (!OpenWhole(sPath, oFile)) return false;
    const char *pPath = sPath.GetSafeBuffer();
    const uint8_t *pData = DataOf(oFile);
    const uint32_t iSize = oFile.GetLength();
    ImageFile::TGAInfo o;
    // A TGA header is 18 bytes long. The length is tested first, so a shorter file never reaches
    // the header reader.
    if (iSize <= 17 || !ImageFile::ReadTGAHeader(pData, iSize, o))
    {
        Log::WarningF(3, "Invalid size image file : '%s'", pPath);
        return false;
    }
    // Type 2 is raw true colour and type 10 is run-length encoded true colour. Palette and
    // greyscale images end here, before the pixel format is looked at, so that the message names
    // the type.
    if (o.iImageType != 2 && o.iImageType != 10)
    {
        Log::WarningF(3, "Unknown TGA image format (%d) : '%s'", int(o.iImageType), pPath);
        return false;
    }
    if (ImageFile::CheckTGA(o) == ImageFile::kResultBadFormat)
    {
        Log::WarningF(3, "Unknown TGA image format (%d/%d) : '%s'", int(o.iColorMapType), int(o.iBitsPerPixel), pPath);
        return false;
    }
    const uint32_t iMax = MaxSide();
    // A missing device shares this exit with an empty image. Past this point both sides and the
    // limit are at least 1, which PowerOfTwoTarget needs for a useful result.
    if (o.iWidth == 0 || o.iHeight == 0 || iMax == 0)
    {
        Log::WarningF(3, "Invalid size image file : '%s'", pPath);
        return false;
    }
    if (o.iOriginX != 0 || o.iOriginY != 0)
        Log::WarningF(3, "TGA internal offset not supported, image wil be incorrect : '%s'", pPath);

    // Target: powers of two, halved down to the device's largest texture.
    const uint32_t tw = PowerOfTwoTarget(o.iWidth, iMax), th = PowerOfTwoTarget(o.iHeight, iMax), m = o.BytesPerPixel();
    // A file too short for its declared size (raw: a byte per pixel channel; run-length: at most 128 pixels
    // per packet) is truncated: refuse it before allocating for the size its header claims.
    const uint64_t iPixels = uint64_t(o.iWidth) * o.iHeight;
    // The products are made in 64 bits so that large sides cannot wrap. A run-length file that
    // claims 4096x4096, or 16,777,216 pixels, needs at least 131,072 bytes to pass.
    if ((o.iImageType == 2 && iPixels * m > iSize) || (o.iImageType == 10 && iPixels > uint64_t(iSize) * 128u))
    {
        WarnTruncated(sPath);
        return false;
    }
    uint8_t *pPixels = AllocBlock(uint64_t(tw) * th * m);
    if (pPixels == nullptr) return false;
    bool bOK = false;
    // When the file already has the target size it is decoded straight into the final block, with
    // no second one.
    if (tw == o.iWidth && th == o.iHeight) bOK = ImageFile::DecodeTGA(o, pPixels);
    else
    {
        Log::WarningF(3, "Resizing texture '%s' from %dx%d to %dx%d", pPath, int(o.iWidth), int(o.iHeight), int(tw), int(th));
        // The image is first decoded at its own size and then resampled into pPixels, so for a
        // moment both blocks exist. The resampling is skipped when the decoding fails, as pFile
        // would then be incomplete.
        uint8_t *pFile = AllocBlock(uint64_t(o.iWidth) * o.iHeight * m);
        bOK = pFile != nullptr && ImageFile::DecodeTGA(o, pFile);
        if (bOK) ImageUtils::Resample(o.iWidth, o.iHeight, m, pFile, tw, th, pPixels);
        Memory::FreeSizedBlock(pFile);
    }
    if (!bOK) WarnTruncated(sPath);

    // Slices stacked in rows; a count of 0 or above the height counts as 1.
    uint32_t iSlices = ImageFile::ReadTGASliceCount(pData, iSize, o);
    if (iSlices == 0 || iSlices > th) iSlices = 1;
    oFile.Close();
    // With a target of 256x256 and 4 slices the texture becomes 256x64 with a depth of 4. The rows
    // are already in slice order, so no pixel has to move.
    if (bOK)
        bOK = CreateFromMemory(m == 4 ? kFormatR8G8B8A8 : kFormatR8G8B8, kUsageStatic, 1, uint16_t(tw), uint16_t(th / iSlices),
                               uint16_t(iSlices), pPixels, uint64_t(tw) * th * m, 0, 0);
    Memory::FreeSizedBlock(pPixels);
    return bOK;
}

// ---------------------------------------------------------------------------------------------
// JPEG, decoded on the decompressor's thread

bool GFXTexture::CreateFromFileJPG( const String &sPath )
{
    File oFile;
    // The empty file is refused here because the first source byte is read further down without
    // another length test.
    if (!OpenWhole(sPath, oFile) || oFile.GetLength() == 0) return false;
    const uint32_t iMax = MaxSide();
    ImageUtils::JPGDecompressor *p = Memory::New<ImageUtils::JPGDecompressor>();
    if (p == nullptr || iMax == 0 || !Memory::AllocSizedBlock(oFile.GetLength(), p->pSource))
    {
        Memory::Delete(p);
        return false;
    }
    // The decompressor gets its own copy of the file, since its thread can outlive this function
    // and with it oFile.
    std::memcpy(p->pSource, DataOf(oFile), oFile.GetLength());
    p->iSourceSize = oFile.GetLength();
    oFile.Close();

    uint32_t w = 0, h = 0;
    if ((p->pSource[0] != 0xFF && p->pSource[0] != 0xD8) || !ImageUtils::ReadHeaderInfosJPG(p->pSource, p->iSourceSize, w, h)
        || w == 0 || h == 0)
    {
        Memory::Delete(p);
        return false;
    }
    // Powers of two (65,500 rounds to 65,536, past the 16-bit sides), halved until the device takes them.
    p->iWidth = PowerOfTwoTarget(w, iMax);
    p->iHeight = PowerOfTwoTarget(h, iMax);
    p->pOutput = AllocBlock(uint64_t(p->iWidth) * p->iHeight * 3);
    if (p->pOutput == nullptr)
    {
        Memory::Delete(p);
        return false;
    }
    // Clearing the output first makes the parts that a failed or partial decoding never writes
    // come out black instead of showing old memory.
    std::memset(p->pOutput, 0, size_t(p->iWidth) * p->iHeight * 3);

    // An earlier decode must be finished and removed before its pointer is replaced. Otherwise it
    // would be lost while its thread might still be writing.
    WaitForDecompressor();
    pDecompressor = p;
    // True means that the work is pending: the texture does not exist yet, and the resource
    // factory is told so that FinishLoading gets called later. Otherwise the result is collected
    // at once below.
    if (p->StartOrRun())
    {
        if (Kernel::GetInstance()->pResourceFactory) Kernel::GetInstance()->pResourceFactory->AddLoadPendingResource(this);
        return true;
    }
    return FinishLoading();
}

// The return value tells whether the waiting is over, so it is also true when nothing was pending.
// False means that the thread is still running and the call has to be repeated.
bool GFXTexture::FinishLoading( )
{
    if (pDecompressor == nullptr) return true;
    if (pDecompressor->IsRunning()) return false;
    // The thread is done: its output is ours to read. A failed decoding left it black.
    ImageUtils::JPGDecompressor *p = pDecompressor;
    // The member is cleared before the creation, so the texture no longer counts as pending while
    // CreateFromMemory runs.
    pDecompressor = nullptr;
    if (p->iResult != 0) Log::WarningF(3, "Could not decode the JPEG image of texture '%s'", GetName().GetSafeBuffer());
    CreateFromMemory(kFormatR8G8B8, kUsageStatic, 1, uint16_t(p->iWidth), uint16_t(p->iHeight), 1, p->pOutput,
                     uint64_t(p->iWidth) * p->iHeight * 3, 0, 0);
    Memory::Delete(p);
    return true;
}

void GFXTexture::WaitForDecompressor( )
{
    // A pending decode is waited for and dropped: nothing would keep the texture it makes.
    if (pDecompressor == nullptr) return;
    while (pDecompressor->IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Memory::Delete(pDecompressor);
}

}} // namespace Corvane::EngineCore
