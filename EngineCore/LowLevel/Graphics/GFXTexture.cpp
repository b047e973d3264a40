/*
 * Manages a texture's lifetime, finds its image file and holds the lookup tables for its pixel
 * formats. Load turns the resource name into candidate paths and passes them to CreateFromFile,
 * which picks a loader by extension, until one succeeds. Load and the destructor both go through
 * Destroy, so a pending JPEG decode ends before device objects and pixels are freed. The tables
 * build on one another: texel size feeds the level 0 estimate, which feeds the memory estimate of
 * the whole mip chain.
 */
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"

namespace Corvane { namespace EngineCore {

// The order is a priority: Load stops at the first file that loads, so a name with both a pvr and
// a jpg file uses the pvr.
const char *const GFXTexture::aFileExtensions[kFileExtensionCount] = { "pvr", "etc", "atc", "ddz", "dds", "jpg", "tga" };

// ---------------------------------------------------------------------------------------------
// Lifetime

GFXTexture::GFXTexture( ) : Resource(kTypeTexture)
{
    // A list that cannot grow leaves the texture unlisted.
    Kernel::GetInstance()->RegisterAsSensibleToGraphicContextLoss(this);
}

GFXTexture::~GFXTexture( )
{
    Destroy();
    Kernel::GetInstance()->UnregisterAsSensibleToGraphicContextLoss(this);
}

// On failure *ppOut is null, because it is written before the allocation is tested.
bool GFXTexture::CreateEmpty( GFXTexture **ppOut )
{
    GFXTexture *p = Memory::New<GFXTexture>();
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate texture.");
        return false;
    }
    return true;
}

// Deletes the texture only when DropReference reports that the last reference went; the caller
// must not use the pointer afterwards.
void GFXTexture::Release( )
{
    if (!DropReference()) return;
    GFXTexture *p = this;
    Memory::Delete(p);
}

// Resets the description only. Handles, system copy and border colour stay, so this cannot replace
// Destroy. Depth becomes 0 here, while a new texture starts with 1.
void GFXTexture::ClearDescription( )
{
    iDepth = 0;
    eFormat = kFormatNone;
    iMipCount = 0;
    iStateFlags = 0;
    eUsage = kUsageStatic;
    iCreationFlags = 0;
    iWidth = 0;
    iHeight = 0;
}

void GFXTexture::Destroy( )
{
    // Must come first, so that no pending decode outlives the state reset below.
    WaitForDecompressor();
    // Usage and depth stay: a later creation or load sets them again.
    FreeDeviceData();
    iWidth = 0;
    iHeight = 0;
    eFormat = kFormatNone;
    iMipCount = 0;
    iStateFlags = 0;
    // Cleared only after FreeDeviceData, since these fields are the texture's record of its device
    // objects.
    iHardwareHandle = 0;
    iUploadBufferHandle = 0;
    iExtraHardwareHandle = 0;
    Memory::FreeSizedBlock(pSystemCopy);
    eSystemCopyFormat = kFormatNone;
}

// ---------------------------------------------------------------------------------------------
// Format tables

uint8_t GFXTexture::GetTexelSize( uint32_t e )
{
    // The numbers are the values of the Format enum and must follow it. Block formats fall to 0,
    // so ComputeLevel0Size needs its own case for each one it is to estimate.
    switch (e)
    {
    case 1: case 2: case 15:                                    return 3;
    case 3: case 4: case 5: case 6: case 7: case 8: case 9:
    case 10: case 14: case 17:                                  return 4;
    case 16: case 22: case 26: case 27: case 28:                return 2;
    default:                                                    return 0;
    }
}

uint32_t GFXTexture::ComputeLevel0Size( uint32_t e, uint32_t w, uint32_t h )
{
    // Whole products first, then the division (block formats are estimated, not exact).
    const uint64_t n = uint64_t(w) * h;
    uint64_t r = 0;
    switch (e)
    {
    // Multiplying first keeps small sizes from vanishing: 2 by 2 texels give 4 * 3 / 8 = 1, while
    // 4 / 8 * 3 would be 0.
    case 11: case 23: case 29:          r = n * 3 / 8; break;
    case 12: case 13: case 30:          r = n * 3 / 4; break;
    // No estimate for these formats, so ComputeDeviceMemoryUsed returns 0 for them too.
    case 18: case 19: case 20: case 21:
    case 24: case 25:                   r = 0; break;
    default:                            r = n * GetTexelSize(e); break;
    }
    return uint32_t(r);
}

bool GFXTexture::HasAlphaChannel( uint32_t e )
{
    // The X layouts (4, 6, 8, 10) take four bytes per texel but count as having no alpha.
    switch (e)
    {
    case 3: case 5: case 7: case 9: case 12: case 13: case 20: case 21: case 26: case 27: case 28: case 30: return true;
    default: return false;
    }
}

uint8_t GFXTexture::ComputeFullMipCount( uint32_t iW, uint32_t iH )
{
    // A power of two n gives log2(n) + 1 levels, 0 gives 1, anything else 0; the larger side wins.
    auto Levels = []( uint32_t n ) -> uint32_t {
        if (n == 0) return 1;
        if (!IsPowerOfTwo(n)) return 0;
        uint32_t k = 1;
        while (n > 1) { n >>= 1; ++k; }
        return k;
    };
    // One power-of-two side is enough for a non-zero result: 256 by 100 gives 9 and 0, hence 9.
    const uint32_t a = Levels(iW), b = Levels(iH);
    return uint8_t(a > b ? a : b);
}

uint32_t GFXTexture::ComputeDeviceMemoryUsed( ) const
{
    // Level 0's estimate, then each further level a quarter of level 0 per step, truncated.
    const uint32_t iLevel0 = ComputeLevel0Size(eFormat, iWidth, iHeight);
    uint64_t n = iLevel0;
    // For 256 by 256 at four bytes, level 0 is 262144, level 1 adds 65536 and level 2 adds 16384.
    // The bound on 2 * i keeps the shift below the 32 bits of the value, where it would be
    // undefined.
    for (uint32_t i = 1; i < iMipCount && 2 * i < 32; ++i) n += iLevel0 >> (2 * i);
    return uint32_t(n);
}

// ---------------------------------------------------------------------------------------------
// Files

bool GFXTexture::Load( )
{
    // Runs before any check, so a failed Load or Reload leaves the texture empty instead of
    // keeping the old image.
    Destroy();

    // The name comes from packs and scripts: it must stay below the work path.
    ResourceFactory *pFactory = GetFactory();
    if (pFactory == nullptr || sName.IsEmpty()) return false;
    String sRealName = ExtractRealName();
    const String sShownName = sRealName.IsEmpty() ? sName : sRealName;
    if (sRealName.IsEmpty()) sRealName = sName;
    // The full name is tested, not just the real name, because its pack part also goes into the
    // path through sTail.
    if (!FileUtils::IsConfinedName(sName.GetBuffer(), sName.GetLength()))
    {
        Log::WarningF(3, "Refusing resource file name '%s'", sName.GetSafeBuffer());
        Log::WarningF(3, "Could not load texture '%s'", sShownName.GetSafeBuffer());
        return false;
    }

    // Work path, pack part, root folder, texture folder, then the name joined without escaping them.
    const Kernel *pKernel = Kernel::GetInstance();
    String sTail = ExtractPackName(false);
    sTail += pFactory->GetRootDirectory();
    sTail += pFactory->GetDirectory(kTypeTexture);
    String sMain, sAlternative;
    String sFolder = pKernel->GetWorkPath();
    sFolder += sTail;
    bool bNames = FileUtils::JoinConfined(sFolder, sRealName, sMain);
    if (bNames && pKernel->HasAlternativeWorkPath())
    {
        String sAltFolder = pKernel->GetAlternativeWorkPath();
        sAltFolder += sTail;
        // Overwrites the first result: if the alternative path cannot be joined, no file is tried,
        // not even below the main work path.
        bNames = FileUtils::JoinConfined(sAltFolder, sRealName, sAlternative);
    }
    if (bNames)
        for (const char *pExtension : aFileExtensions)
        {
            // The alternative path goes first within each extension, but extension order outranks
            // it: a main pvr is tried before an alternative etc.
            if (!sAlternative.IsEmpty())
            {
                String sPath = sAlternative;
                sPath += '.';
                sPath += pExtension;
                if (CreateFromFile(sPath)) return true;
            }
            String sPath = sMain;
            sPath += '.';
            sPath += pExtension;
            if (CreateFromFile(sPath)) return true;
        }
    Log::WarningF(3, "Could not load texture '%s'", sShownName.GetSafeBuffer());
    return false;
}

bool GFXTexture::CreateFromFile( const String &sPath )
{
    // The last three characters, upper-cased, choose the loader.
    String sExtension = sPath.GetLength() >= 3 ? sPath.Right(3) : String();
    sExtension.ToUpper();
    if (sExtension == "DDZ") return CreateFromFileDDZ(sPath);
    if (sExtension == "DDS") return CreateFromFileDDS(sPath);
    if (sExtension == "ETC") return CreateFromFileETC(sPath);
    if (sExtension == "ATC") return CreateFromFileATC(sPath);
    if (sExtension == "PVR") return CreateFromFilePVR(sPath);
    if (sExtension == "TGA") return CreateFromFileTGA(sPath);
    if (sExtension == "JPG") return CreateFromFileJPG(sPath);
    if (sExtension == "BMP") return CreateFromFileBMP(sPath);
    if (sExtension == "TPL") return CreateFromFileTPL(sPath);
    // Paths shorter than three characters also end here, as their extension stays empty.
    Log::Warning(3, "Unknown texture file format");
    return false;
}

}} // namespace Corvane::EngineCore
