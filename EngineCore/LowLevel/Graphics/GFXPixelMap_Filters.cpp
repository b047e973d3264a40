// Pixel map filters (convolution kernels on all four channels) and brushes loaded from texture files.
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/FileConfinement.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"

#include <algorithm>
#include <cstring>

namespace Corvane { namespace EngineCore {

// ---------------------------------------------------------------------------------------------
// Filters

namespace {

// Channel bytes as the kernel reads them: byte x 1/255 in float.
struct ByteToUnit
{
    float a[256];
    ByteToUnit( ) { for (int i = 0; i < 256; ++i) a[i] = float(i) * (1.0f / 255.0f); }
};
const ByteToUnit kUnit;

// A sum limited to 0 to 1 and stored as the colour type stores a float channel (x 255, truncated).
inline uint8_t UnitToByte( float f )
{
    if (!(f > 0.0f)) return 0;
    if (f > 1.0f) f = 1.0f;
    return uint8_t(int32_t(double(f) * 255.0));
}

} // namespace

bool GFXPixelMap::ApplyCustomKernel( uint16_t iRadius, const float *pWeights, uint32_t iWeightCount )
{
    const uint32_t iSide = 2u * iRadius + 1u;
    if (iRadius > kMaxKernelRadius || pWeights == nullptr || iWeightCount != iSide * iSide)
    {
        Log::WarningF(0, "Refusing a filter kernel of radius %u with %u weights", uint32_t(iRadius), iWeightCount);
        return false;
    }
    if (!IsLocked() || iWidth == 0 || iHeight == 0) return false;

    // Every sample reads a copy, so that written pixels never feed their neighbours.
    const uint32_t n = aPixels.GetCount();
    if (aUpload.GetCount() < n &&
        (!aUpload.Reserve(n - aUpload.GetCount()) || aUpload.AddEmpty(n - aUpload.GetCount(), false) == aUpload.kInvalidIndex))
        return false;
    std::memcpy(static_cast<void *>(aUpload.GetData()), aPixels.GetData(), size_t(n) * 4);
    const uint8_t *pCopy = reinterpret_cast<const uint8_t *>(aUpload.GetData());
    uint8_t *pOut = PixelBytes();
    const int32_t w = iWidth, h = iHeight, r = iRadius;
    const float *u = kUnit.a;

    for (int32_t y = 0; y < h; ++y)
    {
        const bool bRowsInside = y - r >= 0 && y + r < h;
        for (int32_t x = 0; x < w; ++x)
        {
            float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
            const float *pW = pWeights;
            if (bRowsInside && x - r >= 0 && x + r < w)
            {
                const uint8_t *pRow = pCopy + (size_t(y - r) * w + size_t(x - r)) * 4;
                for (uint32_t i = 0; i < iSide; ++i, pRow += size_t(w) * 4)
                    for (uint32_t j = 0; j < iSide; ++j, ++pW)
                    {
                        const uint8_t *p = pRow + j * 4;
                        const float k = *pW;
                        s0 += k * u[p[0]];
                        s1 += k * u[p[1]];
                        s2 += k * u[p[2]];
                        s3 += k * u[p[3]];
                    }
            }
            else
            {
                // Near the edges the samples are held on the map.
                for (int32_t i = 0; i < int32_t(iSide); ++i)
                {
                    const int32_t sy = std::clamp(y - r + i, 0, h - 1);
                    for (int32_t j = 0; j < int32_t(iSide); ++j, ++pW)
                    {
                        const int32_t sx = std::clamp(x - r + j, 0, w - 1);
                        const uint8_t *p = pCopy + (size_t(sy) * w + size_t(sx)) * 4;
                        const float k = *pW;
                        s0 += k * u[p[0]];
                        s1 += k * u[p[1]];
                        s2 += k * u[p[2]];
                        s3 += k * u[p[3]];
                    }
                }
            }
            uint8_t *q = pOut + (size_t(y) * w + size_t(x)) * 4;
            q[0] = UnitToByte(s0);
            q[1] = UnitToByte(s1);
            q[2] = UnitToByte(s2);
            q[3] = UnitToByte(s3);
        }
    }
    SetDirtyRectangle(0, 0, iWidth, iHeight);
    return true;
}

void GFXPixelMap::ApplyFilterBox( uint16_t iRadius )
{
    if (iRadius == 0) return;
    if (iRadius > kMaxKernelRadius)
    {
        ApplyCustomKernel(iRadius, nullptr, 0);                 // refused with its warning
        return;
    }
    const uint32_t iSide = 2u * iRadius + 1u, n = iSide * iSide;
    aKernel.RemoveAll(false);
    if (!aKernel.Reserve(n) || aKernel.AddEmpty(n, false) == aKernel.kInvalidIndex) return;
    const float f = 1.0f / float(n);
    for (uint32_t i = 0; i < n; ++i) aKernel[i] = f;
    ApplyCustomKernel(iRadius, aKernel.GetData(), n);
}

void GFXPixelMap::ApplyFilterLaplace( )
{
    static const float k[9] = { -1, -1, -1, -1, 8, -1, -1, -1, -1 };
    ApplyCustomKernel(1, k, 9);
}

void GFXPixelMap::ApplyFilterSharpen( )
{
    static const float k[9] = { -0.125f, -0.125f, -0.125f, -0.125f, 2.0f, -0.125f, -0.125f, -0.125f, -0.125f };
    ApplyCustomKernel(1, k, 9);
}

// ---------------------------------------------------------------------------------------------
// Brushes from texture files

bool GFXPixelMap::CreateBrushFromTexture( const String &sName, const String &sTextureName )
{
    const Kernel *pKernel = Kernel::GetInstance();
    if (pKernel->GetMode() != Kernel::kModeClient) return false;
    ResourceFactory *pFactory = GetFactory();
    if (sName.IsEmpty() || sTextureName.IsEmpty() || pFactory == nullptr) return false;

    // The pack part of the texture name, the root and texture folders, then the rest of the name.
    // The disk is read by that name relative to the work path, only as the confinement of local
    // names lets a script read it: the file opened is the one checked (no link followed, no pipe
    // waited on), and a refusal ends the call with one warning that gives the texture's name.
    uint32_t iSplit = sTextureName.GetLength();
    while (iSplit > 0 && sTextureName.GetAt(iSplit - 1) != '/') --iSplit;
    const String sRest = sTextureName.Right(sTextureName.GetLength() - iSplit);
    const String sRelative = sTextureName.Left(iSplit) + pFactory->GetRootDirectory() + pFactory->GetDirectory(kTypeTexture) + sRest;
    uint64_t iCompressedSize = 0;
    const FileConfinement::Result eCompressed = FileConfinement::GetFileSize(sRelative + ".ddz", iCompressedSize, &sTextureName);
    if (eCompressed == FileConfinement::kDone)
    {
        Log::WarningF(0, "Could not open file '%s' : unhandled compression type", (pKernel->GetWorkPath() + sRelative + ".ddz").GetSafeBuffer());
        return false;
    }
    if (eCompressed == FileConfinement::kRefused) return false;

    // The packs and the cache by the path under the work path, kept below it by name
    if (!FileUtils::IsConfinedName(sTextureName.GetBuffer(), sTextureName.GetLength())) return false;
    String sFolder = pKernel->GetWorkPath();
    if (iSplit > 0) sFolder += sTextureName.Left(iSplit);
    sFolder += pFactory->GetRootDirectory();
    sFolder += pFactory->GetDirectory(kTypeTexture);
    String sBase;
    if (!FileUtils::JoinConfined(sFolder, sRest, sBase)) return false;

    static const char *const aExtensions[4] = { "dds", "pvr", "jpg", "tga" };
    for (uint32_t k = 0; k < 4; ++k)
    {
        const String sPath = sBase + "." + aExtensions[k];
        File oFile;
        Buffer oDisk;
        const bool bOpened = oFile.OpenForLoad(sPath.GetSafeBuffer(), true, "", true, nullptr, false, File::kDiskNone);
        const FileConfinement::Result eDisk = bOpened ? FileConfinement::kMissing : FileConfinement::ReadFile(sRelative + "." + aExtensions[k], oDisk, &sTextureName);
        if (eDisk == FileConfinement::kRefused) return false;
        if (!bOpened && eDisk != FileConfinement::kDone) continue;
        const uint8_t *pData = bOpened ? oFile.GetStream().GetData() : oDisk.GetData();
        const uint32_t iSize = bOpened ? oFile.GetLength() : oDisk.GetDataSize();

        // The first file that opens decides: a header that does not parse ends the search.
        uint32_t w = 0, h = 0, m = 3;
        bool bHeader = false;
        switch (k)
        {
        case 0: bHeader = ImageUtils::ReadHeaderInfosDDS(pData, iSize, w, h, m); break;
        case 1: bHeader = ImageUtils::ReadHeaderInfosPVR(pData, iSize, w, h, m); break;
        case 2: bHeader = ImageUtils::ReadHeaderInfosJPG(pData, iSize, w, h); m = 3; break;
        default: bHeader = ImageUtils::ReadHeaderInfosTGA(pData, iSize, w, h, m); break;
        }
        if (!bHeader || w == 0 || h == 0 || w > 0xFFFF || h > 0xFFFF || (m != 3 && m != 4)) return false;
        const uint64_t iBytes = uint64_t(w) * h * m;
        uint8_t *pImage = nullptr;
        if (iBytes > 0xFFFFFFF0u || !Memory::AllocSizedBlock(uint32_t(iBytes), pImage)) return false;
        bool bDecoded = false;
        switch (k)
        {
        case 0: bDecoded = ImageUtils::DecompressDDS(pData, iSize, w, h, pImage); break;
        case 1: bDecoded = ImageUtils::DecompressPVR(pData, iSize, w, h, pImage); break;
        case 2: bDecoded = ImageUtils::DecompressJPG(pData, iSize, w, h, pImage); break;
        default: bDecoded = ImageUtils::DecompressTGA(pData, iSize, w, h, pImage); break;
        }
        Brush *b = bDecoded ? CreateEmptyBrush(sName, uint16_t(w), uint16_t(h)) : nullptr;
        if (b != nullptr)
        {
            uint8_t *pDst = reinterpret_cast<uint8_t *>(b->aPixels.GetData());
            if (m == 4) std::memcpy(pDst, pImage, size_t(iBytes));
            else ImageUtils::Convert(w, h, pImage, ImageUtils::kPixelFormatR8G8B8, pDst, ImageUtils::kPixelFormatR8G8B8A8);
        }
        Memory::FreeSizedBlock(pImage);
        return b != nullptr;
    }
    return false;
}

}} // namespace Corvane::EngineCore
