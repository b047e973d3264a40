/*
 * Keeps an image in processor memory and mirrors it to a dynamic texture held by the map. Resize
 * makes the texture first and the zeroed pixels second; Lock succeeds only while both have the
 * same size. Writes made under the lock change aPixels and widen the dirty rectangle, and
 * UploadDeviceData sends the whole image if that rectangle is not empty, converting it when the
 * texture has another layout. SaveToTexture encodes the pixels as TGA or JPG for the host's cache,
 * while Load and Save exchange only the stored value and the size.
 */
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"

#include <algorithm>
#include <cstring>

namespace Corvane { namespace EngineCore {

// ---------------------------------------------------------------------------------------------
// Lifetime

GFXPixelMap::GFXPixelMap( ) : Resource(kTypePixelMap)
{
    iFlags = kFlagSavable;
    oPenColor.SetR8G8B8A8(0xFFFFFFFFu);
    oFillColor.SetR8G8B8A8(0xFFFFFFFFu);
    // Without a factory pTexture stays null; Resize and Lock then return false.
    if (ResourceFactory *pFactory = GetFactory())
        pTexture = static_cast<GFXTexture *>(pFactory->CreateTemporaryResource(kTypeTexture));
}

GFXPixelMap::~GFXPixelMap( )
{
    if (pTexture) pTexture->Release();
}

bool GFXPixelMap::Create( GFXPixelMap **ppOut )
{
    GFXPixelMap *p = Memory::New<GFXPixelMap>();
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate pixel map.");
        return false;
    }
    return true;
}

GFXPixelMap *GFXPixelMap::FindLoaded( const String &sName )
{
    ResourceFactory *pFactory = GetFactory();
    return pFactory ? static_cast<GFXPixelMap *>(pFactory->SearchResource(kTypePixelMap, sName)) : nullptr;
}

void GFXPixelMap::Release( )
{
    if (!DropReference()) return;
    GFXPixelMap *p = this;
    Memory::Delete(p);
}

// ---------------------------------------------------------------------------------------------
// Size, lock and pixels

bool GFXPixelMap::Resize( uint16_t w, uint16_t h )
{
    GFXDevice *pDevice = Kernel::GetInstance()->pGFXDevice;
    if (pTexture == nullptr || pDevice == nullptr) return false;
    const GFXDevice::Caps &oCaps = *pDevice->GetCaps();
    // A negative limit becomes 0 here. Cast straight to unsigned, -1 would turn into 4294967295
    // and limit nothing.
    const uint32_t iMax = uint32_t(std::max<int32_t>(oCaps.iMaxTextureSize, 0));
    w = uint16_t(std::min<uint32_t>(w, iMax));
    h = uint16_t(std::min<uint32_t>(h, iMax));

    // A failure leaves the texture empty (so Lock fails) and the map its old size and pixels; a lock
    // held ends, so that every write is ignored until a resize succeeds.
    if (!pTexture->CreateFromMemory(GFXTexture::Format(oCaps.eColorFormat32), GFXTexture::kUsageDynamic, 0, w, h, 1, nullptr, 0, 1, 0))
    {
        iStateFlags &= uint8_t(~kFlagLocked);
        return false;
    }

    // Pixels are zero rather than left as they come: scripts read them back.
    const uint32_t n = uint32_t(w) * h;
    // Two 16 bit sides always fit: 65535 x 65535 is 4294836225. The array is emptied even when the
    // count stays the same, so that AddEmpty brings it to exactly n.
    aPixels.RemoveAll(n != aPixels.GetCount());
    if (n != 0 && (!aPixels.Reserve(n) || aPixels.AddEmpty(n, false) == aPixels.kInvalidIndex))
    {
        // The size drops to 0 x 0 with the pixels, so TextureMatches fails even though the new
        // texture exists.
        aPixels.RemoveAll();
        iWidth = iHeight = 0;
        iStateFlags &= uint8_t(~kFlagLocked);
        SetDirtyRectangle(0, 0, 0, 0);
        Log::Error(0, "Not enough memory to allocate pixel map.");
        return false;
    }
    if (n != 0) std::memset(static_cast<void *>(aPixels.GetData()), 0, size_t(n) * sizeof(GFXColor));
    iWidth = w;
    iHeight = h;
    // Everything counts as written, so the next upload puts the zero pixels into the new texture.
    SetDirtyRectangle(0, 0, w, h);

    const uint32_t e = pTexture->GetFormat();
    // Both flags are cleared first, or those of the previous format would remain. Formats 9 and 10
    // then set both, 7 and 8 only kFlagAlphaFirst. They describe the texture; aPixels keeps its
    // own byte order.
    iStateFlags &= uint8_t(~(kFlagBlueFirst | kFlagAlphaFirst));
    if (e == 2 || e == 5 || e == 6 || e == 9 || e == 10) iStateFlags |= kFlagBlueFirst;
    if (e >= 7 && e <= 10) iStateFlags |= kFlagAlphaFirst;
    if (!TextureMatches()) iStateFlags &= uint8_t(~kFlagLocked);   // an empty map cannot stay locked
    return true;
}

bool GFXPixelMap::TextureMatches( ) const
{
    // Lock, the upload and the encoders all rely on this test. It fails after a Resize that left
    // the texture empty, and for a map of zero width or height, so its callers need no check of
    // their own for empty images.
    return pTexture != nullptr && pTexture->GetFormat() != GFXTexture::kFormatNone && pTexture->GetWidth() != 0 &&
           pTexture->GetHeight() != 0 && pTexture->GetWidth() == iWidth && pTexture->GetHeight() == iHeight &&
           aPixels.GetCount() == uint32_t(iWidth) * iHeight;
}

// Locks do not nest: a second Lock succeeds too, and a single Unlock ends both.
bool GFXPixelMap::Lock( )
{
    if (!TextureMatches()) return false;
    iStateFlags |= kFlagLocked;
    return true;
}

void GFXPixelMap::Unlock( bool bUpload )
{
    if (!IsLocked()) return;
    // Must see the pixels before the lock ends. With bUpload false the dirty rectangle stays, so
    // the writes go up with a later upload.
    if (bUpload) UploadDeviceData();
    iStateFlags &= uint8_t(~kFlagLocked);
}

void GFXPixelMap::SetDirtyRectangle( uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1 )
{
    iDirtyX0 = x0;
    iDirtyY0 = y0;
    iDirtyX1 = x1;
    iDirtyY1 = y1;
}

void GFXPixelMap::GrowDirtyRectangle( uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1 )
{
    iDirtyX0 = std::min(iDirtyX0, x0);
    iDirtyY0 = std::min(iDirtyY0, y0);
    iDirtyX1 = std::max(iDirtyX1, x1);
    iDirtyY1 = std::max(iDirtyY1, y1);
}

void GFXPixelMap::UploadDeviceData( )
{
    if (!TextureMatches() || !IsDirty()) return;
    SetDirtyRectangle(0, 0, iWidth, iHeight);

    // The pixels go up as they are in R, G, B, A; any other layout of the texture is converted.
    const uint32_t e = pTexture->GetFormat();
    const uint8_t *pUpload = PixelBytes();
    if (e != GFXTexture::kFormatR8G8B8A8)
    {
        const uint32_t n = aPixels.GetCount();
        // The buffer is kept between uploads and only grows here: 4096 entries with n at 16384 get
        // 12288 more, and a larger one is used as it is. Formats outside 1 to 10 are not
        // converted; for the rest, the cast needs both enums to number the layouts alike.
        if (aUpload.GetCount() < n && (!aUpload.Reserve(n - aUpload.GetCount()) || aUpload.AddEmpty(n - aUpload.GetCount(), false) == aUpload.kInvalidIndex))
            pUpload = nullptr;
        else if (e < 1 || e > 10 ||
                 !ImageUtils::Convert(iWidth, iHeight, PixelBytes(), ImageUtils::kPixelFormatR8G8B8A8,
                                      reinterpret_cast<uint8_t *>(aUpload.GetData()), ImageUtils::PixelFormat(e)))
            pUpload = nullptr;
        else
            pUpload = reinterpret_cast<const uint8_t *>(aUpload.GetData());
    }
    if (pUpload != nullptr) pTexture->UpdateData(pUpload, 0, 0, 0, iWidth, iHeight, 1, 1);
    // Empty, written as far corner first so that growing works from it: on a 64 x 32 map a write
    // at (5, 7) gives min(64, 5), min(32, 7), max(0, 6), max(0, 8), which is exactly that pixel.
    SetDirtyRectangle(iWidth, iHeight, 0, 0);
}

void GFXPixelMap::SetPixels( const void *pPixels )
{
    // The length of the source is not known here: it must hold 4 bytes for each pixel of the map.
    if (!IsLocked() || pPixels == nullptr || aPixels.IsEmpty()) return;
    std::memcpy(static_cast<void *>(aPixels.GetData()), pPixels, size_t(aPixels.GetCount()) * sizeof(GFXColor));
    SetDirtyRectangle(0, 0, iWidth, iHeight);
}

void GFXPixelMap::SetPixels( const void *pPixels, uint16_t w, uint16_t h )
{
    if (!IsLocked() || pPixels == nullptr) return;
    w = std::min(w, iWidth);
    h = std::min(h, iHeight);
    const uint8_t *pSrc = static_cast<const uint8_t *>(pPixels);
    for (uint32_t y = 0; y < h; ++y)
        std::memcpy(PixelBytes() + (size_t(y) * iWidth) * 4, pSrc + size_t(y) * w * 4, size_t(w) * 4);
    // Grown rather than replaced, so that earlier writes outside the copied corner still go up.
    if (w != 0 && h != 0) GrowDirtyRectangle(0, 0, w, h);
}

void GFXPixelMap::SetPixel( uint16_t x, uint16_t y, GFXColor c )
{
    if (!IsLocked() || x >= iWidth || y >= iHeight) return;
    // The packed value has its channels in the reverse order of what the setter takes, which
    // leaves the bytes as R, G, B, A. The index goes row by row: x 3, y 2 in a map 10 wide is 23.
    aPixels[uint32_t(y) * iWidth + x].SetR8G8B8A8(c.GetA8B8G8R8());
    GrowDirtyRectangle(x, y, uint32_t(x) + 1, uint32_t(y) + 1);
}

// ---------------------------------------------------------------------------------------------
// Encoders and texture files

bool GFXPixelMap::EncodeToTGA( Buffer &oOut )
{
    if (!TextureMatches()) return false;
    iStateFlags |= kFlagLocked;
    bool bOK = false;
    // A 256 x 256 map gets 393344 bytes. The sum needs 64 bits: the largest map would ask for over
    // 25 billion, which the test below refuses before the cast.
    const uint64_t iCapacity = uint64_t(iWidth) * iHeight * 6 + 128;
    Buffer oEncoded;
    if (iCapacity <= 0xFFFFFFF0u && oEncoded.Reserve(uint32_t(iCapacity)))
    {
        uint32_t iSize = uint32_t(iCapacity);
        bOK = ImageUtils::CompressTGA(iWidth, iHeight, 4, PixelBytes(), oEncoded.GetData(), iSize, true, false) &&
              oOut.AddData(iSize, oEncoded.GetData());
    }
    // Reached after a failed encoding as well, so that pending writes go up and the lock ends
    // either way.
    UploadDeviceData();
    iStateFlags &= uint8_t(~kFlagLocked);
    return bOK;
}

bool GFXPixelMap::EncodeToJPG( Buffer &oOut )
{
    if (!TextureMatches()) return false;
    iStateFlags |= kFlagLocked;
    bool bOK = false;
    // Width x height x 3 bytes plus room for the headers, which outweigh the pixels of small maps.
    const uint64_t iPixelBytes = uint64_t(iWidth) * iHeight * 3;
    const uint64_t iCapacity = iPixelBytes + 4096;
    Buffer oRGB, oEncoded;
    // The capacity test has to come first: it also covers the smaller iPixelBytes, so neither cast
    // loses bits. The conversion drops alpha, which JPG cannot store.
    if (iCapacity <= 0xFFFFFFF0u && oRGB.Reserve(uint32_t(iPixelBytes)) && oEncoded.Reserve(uint32_t(iCapacity)) &&
        ImageUtils::Convert(iWidth, iHeight, PixelBytes(), ImageUtils::kPixelFormatR8G8B8A8, oRGB.GetData(), ImageUtils::kPixelFormatR8G8B8))
    {
        uint32_t iSize = uint32_t(iCapacity);
        bOK = ImageUtils::CompressJPG(iWidth, iHeight, 3, oRGB.GetData(), oEncoded.GetData(), iSize, 90, false) &&
              oOut.AddData(iSize, oEncoded.GetData());
    }
    UploadDeviceData();
    iStateFlags &= uint8_t(~kFlagLocked);
    return bOK;
}

namespace {

// Names come from scripts and plug-ins: nothing that could leave the cache's folder.
bool IsSafeCacheName( const String &s )
{
    const uint32_t n = s.GetLength();
    const char *p = s.GetBuffer();
    if (n == 0 || p == nullptr || p[0] == '/' || p[0] == '\\') return false;
    for (uint32_t i = 0; i < n; ++i)
    {
        // A colon can name a drive on Windows, and a zero byte would end the name early for code
        // that reads it as a C string.
        if (p[i] == '\0' || p[i] == ':') return false;
        // Two dots in a row are refused anywhere, even inside a word: a..b.tga fails, a.b.tga
        // passes.
        if (p[i] == '.' && i + 1 < n && p[i + 1] == '.') return false;
    }
    return true;
}

} // namespace

bool GFXPixelMap::SaveToTexture( const String &sName, uint16_t, uint16_t )
{
    if (!IsSafeCacheName(sName))
    {
        Log::WarningF(0, "Refusing texture file name '%s'", sName.GetSafeBuffer());
        return false;
    }
    const uint32_t n = sName.GetLength();
    // Only a dot in fourth place from the end starts an extension. wall.jpg is a JPG, but
    // wall.jpeg has a j there and is saved as a TGA named wall.jpeg.tga.
    const bool bHasExtension = n >= 4 && sName.GetAt(n - 4) == '.';
    String sExtension = bHasExtension ? sName.Right(3) : String("tga");
    // Only this copy is lowered: Wall.TGA is encoded as tga and keeps its spelling as a file name.
    sExtension.ToLower();

    Buffer oEncoded;
    bool bEncoded = false;
    if (sExtension == "tga") bEncoded = EncodeToTGA(oEncoded);
    else if (sExtension == "jpg") bEncoded = EncodeToJPG(oEncoded);
    else return false;
    if (!bEncoded) return false;

    String sFileName = sName;
    String sTextureName = sName;
    if (bHasExtension) sTextureName = sName.Left(n - 4);
    else sFileName += ".tga";
    // The file must be written before the reload below, which would otherwise read the old one.
    if (!Kernel::GetInstance()->CreateCacheFile(sFileName, oEncoded)) return false;

    // A texture of that name already loaded shows the new file.
    if (ResourceFactory *pFactory = GetFactory())
        if (Resource *pLoaded = pFactory->SearchResource(kTypeTexture, sTextureName))
        {
            // The search adds no reference, so one is held here to keep the texture alive
            // throughout Reload.
            pLoaded->AddRef();
            pLoaded->Reload();
            pLoaded->Release();
        }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Files

bool GFXPixelMap::Load( )
{
    File oFile;
    uint8_t iVersion = 0;
    if (!OpenForLoadAndCheckHeader(oFile, iVersion, kFileVersion)) return false;
    unsigned int iValue = 0;
    unsigned short w = 0, h = 0;
    oFile >> iValue >> w >> h;
    // The error state is taken before the file closes and tested before any member changes, so a
    // cut file leaves the stored value and the size as they were.
    const bool bCut = oFile.HasReadError();
    oFile.Close();
    if (bCut)
    {
        Log::WarningF(3, "Trying to load corrupted resource file '%s'", sName.GetSafeBuffer());
        return false;
    }
    iStoredValue = iValue;
    Resize(w, h);
    return true;
}

bool GFXPixelMap::Save( )
{
    File oFile;
    if (!OpenForSaveAndSaveHeader(oFile, kFileVersion)) return false;
    // The casts fix the types that Load reads back, in the same order: one unsigned int, then two
    // unsigned shorts. A change here needs the same change there.
    oFile << (unsigned int)iStoredValue << (unsigned short)iWidth << (unsigned short)iHeight;
    oFile.Close();
    return true;
}

}} // namespace Corvane::EngineCore
