/*
 * Checks the texture class without a graphics device: its list entry in the Kernel, the format
 * tables, the memory estimates, the choice of a file loader and the preparation of pixels for
 * upload. Small subclasses open up inherited members, so that a test can set a description
 * directly or call PrepareCreation with capabilities of its own. PrepareCreation fills an Upload,
 * which may point at the caller's pixels or at a buffer of its own, and each test hands it back
 * through FreeUpload before the next use or the end. The Kernel and the warning callback are
 * shared by the whole process, so a test that changes them restores them.
 */
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::TempTree;

namespace {

// Appended to by OnWarning and never emptied by it, so a test clears the list before the step it
// wants to observe.
std::vector<std::string> aWarnings;
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }

// Reaches the stored description and the file dispatch.
class TestTexture : public GFXTexture
{
public:
    static TestTexture *Make( )         { return Memory::New<TestTexture>(); }
    // Deletes through a TestTexture pointer, matching the type that Make allocated, once the last
    // reference is dropped.
    void Release( ) override            { if (DropReference()) { TestTexture *p = this; Memory::Delete(p); } }
    // Writes the stored fields directly, with no pixels and no device, so even a 65535 x 65535
    // texture can be described. The depth is not touched and keeps its value.
    void Describe( Format e, uint16_t w, uint16_t h, uint8_t iMips ) { eFormat = e; iWidth = w; iHeight = h; iMipCount = iMips; }
    using GFXTexture::CreateFromFile;
};

// Compares addresses and does not read through p, because it is also asked about a texture that
// has just been released.
bool Listed( const GFXTexture *p )
{
    for (const GFXTexture *q : Kernel::GetInstance()->aContextLossTextures)
        if (q == p) return true;
    return false;
}

} // namespace

TEST(GFXTexture, NewTextureIsEmptyAndListedWhileItLives)
{
    GFXTexture *p = nullptr;
    ASSERT_TRUE(GFXTexture::CreateEmpty(&p));
    EXPECT_EQ(p->GetType(), Resource::kTypeTexture);
    // The caller of CreateEmpty holds the only reference, so a single Release ends the texture.
    EXPECT_EQ(p->GetRefCount(), 1u);
    EXPECT_EQ(p->GetWidth(), 0);
    EXPECT_EQ(p->GetHeight(), 0);
    // An empty texture has depth 1, not 0, although its width and height are 0.
    EXPECT_EQ(p->GetDepth(), 1);
    EXPECT_EQ(p->GetFormat(), GFXTexture::kFormatNone);
    EXPECT_EQ(p->GetMipCount(), 0);
    EXPECT_EQ(p->GetUsage(), GFXTexture::kUsageStatic);
    EXPECT_EQ(p->GetHardwareHandle(), 0u);
    EXPECT_EQ(p->GetSystemCopy(), nullptr);
    EXPECT_FALSE(p->Save());
    EXPECT_TRUE(Listed(p));
    // With a second texture alive, releasing the first shows that a texture removes its own entry
    // from the list and leaves the other in place.
    GFXTexture *q = nullptr;
    ASSERT_TRUE(GFXTexture::CreateEmpty(&q));
    p->Release();
    EXPECT_FALSE(Listed(p));
    EXPECT_TRUE(Listed(q));
    q->Release();
    // The list belongs to the whole process, so a texture leaked by an earlier test would fail
    // here as well.
    EXPECT_TRUE(Kernel::GetInstance()->aContextLossTextures.IsEmpty());
}

TEST(GFXTexture, FormatTables)
{
    // Texel size, level-0 estimate of a 16 x 8 texture, alpha, depth, colour.
    struct Case { uint32_t e; uint8_t iTexel; uint32_t iLevel0; bool bAlpha, bDepth, bColor; };
    // The first column is the numeric format value, so renumbering the formats breaks this table.
    // With 16 * 8 = 128 texels, a 3-byte format gives 384. Block formats have texel size 0 and use
    // a fraction instead: 128 * 3 / 8 = 48 for format 11 and 128 * 3 / 4 = 96 for format 13.
    // Formats 18 to 21, 24 and 25 have an estimate of 0.
    const Case aCases[] = {
        { 0, 0, 0, false, false, false },
        { 1, 3, 384, false, false, true }, { 2, 3, 384, false, false, true },
        { 3, 4, 512, true, false, true }, { 4, 4, 512, false, false, true }, { 5, 4, 512, true, false, true },
        { 6, 4, 512, false, false, true }, { 7, 4, 512, true, false, true }, { 8, 4, 512, false, false, true },
        { 9, 4, 512, true, false, true }, { 10, 4, 512, false, false, true },
        { 11, 0, 48, false, false, true }, { 12, 0, 96, true, false, true }, { 13, 0, 96, true, false, true },
        { 14, 4, 512, false, true, false }, { 15, 3, 384, false, true, false }, { 16, 2, 256, false, true, false },
        { 17, 4, 512, false, true, false },
        { 18, 0, 0, false, false, true }, { 19, 0, 0, false, false, true }, { 20, 0, 0, true, false, true }, { 21, 0, 0, true, false, true },
        { 22, 2, 256, false, false, true }, { 23, 0, 48, false, false, true }, { 24, 0, 0, false, false, true }, { 25, 0, 0, false, false, true },
        { 26, 2, 256, true, false, true }, { 27, 2, 256, true, false, true }, { 28, 2, 256, true, false, true },
        { 29, 0, 48, false, false, true }, { 30, 0, 96, true, false, true },
    };
    for (const Case &c : aCases)
    {
        // Names the format in a failure, since the expectations below carry no message of their
        // own.
        SCOPED_TRACE(c.e);
        EXPECT_EQ(GFXTexture::GetTexelSize(c.e), c.iTexel);
        EXPECT_EQ(GFXTexture::ComputeLevel0Size(c.e, 16, 8), c.iLevel0);
        EXPECT_EQ(GFXTexture::HasAlphaChannel(c.e), c.bAlpha);
        EXPECT_EQ(GFXTexture::HasDepthChannel(c.e), c.bDepth);
        EXPECT_EQ(GFXTexture::HasColorChannel(c.e), c.bColor);
    }
    // Whole products before the division: 3 x 3 DXT1 is 27 / 8.
    EXPECT_EQ(GFXTexture::ComputeLevel0Size(GFXTexture::kFormatDXT1, 3, 3), 3u);
}

TEST(GFXTexture, FullMipChainAndMemoryEstimate)
{
    // Width, height and expected count. 256 x 64 has 9 levels, from 256 down to 1. A side of 0
    // does not reduce the count: 0 x 8 gives 4, as 8 alone does, and 0 x 0 still gives 1. 300 x
    // 200, with no power of two, gives 0, while 300 x 256 gives the 9 of its 256 side.
    const uint32_t aMips[][3] = { { 256, 64, 9 }, { 1, 1, 1 }, { 0, 0, 1 }, { 0, 8, 4 }, { 300, 200, 0 }, { 300, 256, 9 }, { 32768, 2, 16 } };
    for (const auto &a : aMips) EXPECT_EQ(GFXTexture::ComputeFullMipCount(a[0], a[1]), a[2]) << a[0] << "x" << a[1];
    for (uint32_t n : { 1u, 2u, 64u, 32768u }) EXPECT_TRUE(GFXTexture::IsPowerOfTwo(n));
    // Zero has no bit set and must be rejected explicitly by a test of the form n & (n - 1).
    for (uint32_t n : { 0u, 3u, 300u, 65535u }) EXPECT_FALSE(GFXTexture::IsPowerOfTwo(n));

    TestTexture *p = TestTexture::Make();
    struct Case { GFXTexture::Format e; uint16_t w, h; uint8_t iMips; uint32_t iBytes; };
    // Nine RGBA levels add up from 262144 down to 4, which is 349524. The DXT1 levels divide one
    // by one and drop the remainder: 48 / 8 = 6, 12 / 8 = 1, 3 / 8 = 0. For 65535 x 65535 the
    // product before the division exceeds 32 bits, although the result fits, so the sum has to be
    // done in 64 bits.
    const Case aCases[] = {
        { GFXTexture::kFormatR8G8B8A8, 256, 256, 9, 349524 },
        { GFXTexture::kFormatR8G8B8A8, 256, 256, 1, 262144 },
        { GFXTexture::kFormatR8G8B8, 4, 4, 3, 48 + 12 + 3 },
        { GFXTexture::kFormatDXT1, 4, 4, 3, 6 + 1 + 0 },
        { GFXTexture::kFormatDXT5, 65535, 65535, 1, uint32_t(uint64_t(65535) * 65535 * 3 / 4) },
        { GFXTexture::kFormatNone, 256, 256, 9, 0 },
    };
    for (const Case &c : aCases)
    {
        p->Describe(c.e, c.w, c.h, c.iMips);
        EXPECT_EQ(p->ComputeDeviceMemoryUsed(), c.iBytes) << int(c.e) << " " << c.w << "x" << c.h;
    }
    // The last case left the format at none, so the texture is described again for the member
    // versions of the queries.
    p->Describe(GFXTexture::kFormatR8G8B8A8, 256, 256, 9);
    EXPECT_TRUE(p->HasMipMaps());
    EXPECT_TRUE(p->HasAlphaChannel());
    EXPECT_EQ(p->GetTexelSize(), 4);
    p->Release();
}

TEST(GFXTexture, FileDispatchAndFailedLoad)
{
    TempTree t;
    ResourceFactory oFactory;
    Kernel *k = Kernel::GetInstance();
    // Relative names resolve below an empty temporary folder, so none of the files named here
    // exist.
    k->SetWorkPath(String(t.Root().c_str()));
    k->pResourceFactory = &oFactory;
    aWarnings.clear();
    Log::SetWarningCallback(OnWarning);

    TestTexture *p = TestTexture::Make();
    struct Case { const char *pPath; bool bWarns; };
    // An unknown or absent extension warns. A known one whose file does not exist fails silently,
    // and "a.TPL" and "a.Tga" show that the case of the letters does not matter.
    const Case aCases[] = { { "a.png", true }, { "a", true }, { "a.bmp", false }, { "a.TPL", false }, { "a.Tga", false } };
    for (const Case &c : aCases)
    {
        aWarnings.clear();
        EXPECT_FALSE(p->CreateFromFile(String(c.pPath)));
        // Compares the whole list, so a second warning would fail the case just as a missing one
        // would.
        EXPECT_EQ(aWarnings, c.bWarns ? std::vector<std::string>{ "Unknown texture file format" } : std::vector<std::string>{ }) << c.pPath;
    }
    p->Release();

    // A texture that no file gives names itself without its pack; a name leaving the work path
    // is refused.
    aWarnings.clear();
    EXPECT_EQ(oFactory.GetResource(Resource::kTypeTexture, String("Pack/wall")), nullptr);
    // Ends the test on an empty list, as the next line reads its first element.
    ASSERT_FALSE(aWarnings.empty());
    EXPECT_EQ(aWarnings[0], "Could not load texture 'wall'");
    aWarnings.clear();
    EXPECT_EQ(oFactory.GetResource(Resource::kTypeTexture, String("../../etc/wall")), nullptr);
    // The refusal comes first and at least one more warning follows it.
    ASSERT_GE(aWarnings.size(), 2u);
    EXPECT_EQ(aWarnings[0], "Refusing resource file name '../../etc/wall'");

    Log::SetWarningCallback(nullptr);
    // The factory is a local object, so the Kernel must not keep its address after this test.
    k->pResourceFactory = nullptr;
    k->SetWorkPath(String());
}

namespace {

// Makes the preparation step and its Upload type public, so the result can be examined without
// creating a texture on a device.
class PreparedTexture : public GFXTexture
{
public:
    static PreparedTexture *Make( )     { return Memory::New<PreparedTexture>(); }
    void Release( ) override            { if (DropReference()) { PreparedTexture *p = this; Memory::Delete(p); } }
    using GFXTexture::PrepareCreation;
    using GFXTexture::FreeUpload;
    using GFXTexture::Upload;
    uint8_t StateFlags( ) const         { return iStateFlags; }
};

// A plain device that each test adapts in its own copy. The 24-bit and 32-bit colour formats are
// blue first, so red-first pixels need a conversion, and the rectangle limit is lower than the
// general one so the two can be told apart. What is not set here keeps the default of Caps.
GFXDevice::Caps BaseCaps( )
{
    GFXDevice::Caps c;
    c.iMaxTextureSize = 4096;
    c.iMaxRectangleTextureSize = 1024;
    c.bMipmaps = true;
    c.eColorFormat16 = GFXTexture::kFormatR5G6B5;
    c.eColorFormat24 = GFXTexture::kFormatB8G8R8;
    c.eColorFormat32 = GFXTexture::kFormatB8G8R8A8;
    return c;
}

} // namespace

TEST(GFXTexture, StoredFormatByCapability)
{
    using T = GFXTexture;
    // eStored is the format the texture reports afterwards; ePixels is the format of the bytes
    // handed over. They differ when the device is to compress during the upload.
    struct Case { bool bS3TC, bCompressOnUpload; uint32_t iFlags; T::Format eSupplied, eStored, ePixels; };
    // RGB stays red first and is stored as DXT1 only if the device has the format, compresses on
    // upload and the flag is 1. Taking away any of the three leads to the device's own 24-bit
    // format. DXT1, DXT3 and DXT5 input is kept where supported and otherwise decoded, to 24 bits
    // for DXT1 and to 32 bits for the other two. ETC1 and R5G6B5 pass through unchanged.
    const Case aCases[] = {
        { true,  true,  1, T::kFormatR8G8B8,   T::kFormatDXT1,     T::kFormatR8G8B8 },     // compressed by the device
        { true,  true,  1, T::kFormatR8G8B8A8, T::kFormatDXT5,     T::kFormatR8G8B8A8 },
        { true,  true,  0, T::kFormatR8G8B8,   T::kFormatB8G8R8,   T::kFormatB8G8R8 },
        { true,  false, 1, T::kFormatR8G8B8,   T::kFormatB8G8R8,   T::kFormatB8G8R8 },
        { true,  false, 1, T::kFormatR8G8B8A8, T::kFormatB8G8R8A8, T::kFormatB8G8R8A8 },
        { true,  true,  1, T::kFormatDXT3,     T::kFormatDXT3,     T::kFormatDXT3 },
        { true,  true,  1, T::kFormatA8R8G8B8, T::kFormatA8R8G8B8, T::kFormatA8R8G8B8 },
        { false, true,  1, T::kFormatR8G8B8,   T::kFormatB8G8R8,   T::kFormatB8G8R8 },
        { false, true,  1, T::kFormatR8G8B8A8, T::kFormatB8G8R8A8, T::kFormatB8G8R8A8 },
        { false, false, 0, T::kFormatDXT1,     T::kFormatB8G8R8,   T::kFormatB8G8R8 },     // decoded on the processor
        { false, false, 0, T::kFormatDXT3,     T::kFormatB8G8R8A8, T::kFormatB8G8R8A8 },
        { false, false, 0, T::kFormatDXT5,     T::kFormatB8G8R8A8, T::kFormatB8G8R8A8 },
        { false, false, 0, T::kFormatETC1,     T::kFormatETC1,     T::kFormatETC1 },
        { false, false, 0, T::kFormatR5G6B5,   T::kFormatR5G6B5,   T::kFormatR5G6B5 },
    };
    // 512 bytes, twice what the largest case, 8 x 8 with 4 bytes per texel, can read.
    const std::vector<uint8_t> aPixels(8 * 8 * 4 * 2, 0x40);
    PreparedTexture *p = PreparedTexture::Make();
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.bS3TC) + std::to_string(c.bCompressOnUpload) + std::to_string(c.iFlags) + " " + std::to_string(c.eSupplied));
        // Fresh capabilities for each case, so no setting carries over from the one before.
        GFXDevice::Caps oCaps = BaseCaps();
        oCaps.bDXTCompression = c.bS3TC;
        oCaps.bDriverTextureCompression = c.bCompressOnUpload;
        PreparedTexture::Upload o;
        ASSERT_TRUE(p->PrepareCreation(oCaps, c.eSupplied, T::kUsageStatic, c.iFlags, 8, 8, 1, aPixels.data(), aPixels.size(), 1, 0, o));
        EXPECT_EQ(p->GetFormat(), c.eStored);
        EXPECT_EQ(o.ePixelFormat, c.ePixels);
        if (c.ePixels == T::kFormatB8G8R8A8 && c.eSupplied == T::kFormatR8G8B8A8)
        {
            // R, G, B, A 0x40 each: converted in the buffer, same bytes in another order.
            ASSERT_NE(o.pBuffer, nullptr);
            // After a conversion the pixel pointer leads into the Upload's own buffer.
            EXPECT_EQ(o.pPixels, o.pBuffer);
        }
        // With nothing to convert and a single level, the caller's pixels are passed on without a
        // copy, so they have to live as long as the Upload is used.
        if (c.eSupplied == c.ePixels) { EXPECT_EQ(o.pPixels, aPixels.data()); }
        p->FreeUpload(o);
    }
    p->Release();
}

TEST(GFXTexture, SizesAndMipCounts)
{
    // A requested iMips of 0 asks for the full chain. iMipsOut and iMemory count only where bOk is
    // true.
    struct Case { const char *pName; uint16_t w, h, d; uint8_t iMips; bool bPixels, bNPOT, bRect, bMipmaps; bool bOk; uint8_t iMipsOut; uint32_t iMemory; };
    // A request above the possible count is cut, so 255 on 4 x 4 gives 3 levels. Without pixels
    // there is nothing to average, so one level remains. 300 x 200 needs one of the two
    // capabilities for odd sizes and gets a single level of 300 * 200 * 4 = 240000 bytes. 2000
    // exceeds the rectangle limit of 1024 but not the general 4096, and 8192 exceeds both,
    // although it is a power of two.
    const Case aCases[] = {
        { "full chain",             256, 64, 1,   0, true,  false, false, true,  true, 9, 65536 + 16384 + 4096 + 1024 + 256 + 64 + 16 + 4 + 1 },
        { "no pixels",              256, 64, 1,   0, false, false, false, true,  true, 1, 65536 },
        { "no mipmaps",             256, 64, 1,   0, true,  false, false, false, true, 1, 65536 },
        { "count 255 on 4 x 4",     4,   4,  1, 255, true,  false, false, true,  true, 3, 64 + 16 + 4 },
        { "count 2",                4,   4,  1,   2, true,  false, false, true,  true, 2, 64 + 16 },
        { "3D",                     4,   4,  4,   0, true,  false, false, true,  true, 1, 64 },
        { "300 x 200 unsupported",  300, 200, 1,  0, true,  false, false, true,  false, 0, 0 },
        { "300 x 200 rectangle",    300, 200, 1,  0, true,  false, true,  true,  true, 1, 240000 },
        { "2000 x 200 rectangle",   2000, 200, 1, 0, true,  false, true,  true,  false, 0, 0 },
        { "2000 x 200 full",        2000, 200, 1, 0, true,  true,  false, true,  true, 1, 1600000 },
        { "8192 power of two",      8192, 8, 1,   0, true,  false, false, true,  false, 0, 0 },
        { "0 x 0",                  0,   0,  1,   0, false, false, false, true,  false, 0, 0 },
    };
    // Sized for the largest case that succeeds, 2000 x 200 with 4 bytes per texel.
    std::vector<uint8_t> aPixels(2000 * 200 * 4);
    PreparedTexture *p = PreparedTexture::Make();
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        GFXDevice::Caps oCaps = BaseCaps();
        oCaps.bNonPowerOfTwoTextures = c.bNPOT;
        oCaps.bRectangleTextures = c.bRect;
        oCaps.bMipmaps = c.bMipmaps;
        PreparedTexture::Upload o;
        const bool bOk = p->PrepareCreation(oCaps, GFXTexture::kFormatB8G8R8A8, GFXTexture::kUsageStatic, 0, c.w, c.h, c.d,
                                            c.bPixels ? aPixels.data() : nullptr, aPixels.size(), c.iMips, 0, o);
        EXPECT_EQ(bOk, c.bOk);
        // After a refusal there is no description to compare, so only the return value is checked.
        if (bOk)
        {
            EXPECT_EQ(p->GetMipCount(), c.iMipsOut);
            EXPECT_EQ(p->ComputeDeviceMemoryUsed(), c.iMemory);
            EXPECT_EQ(p->HasPowerOfTwoSize(), GFXTexture::IsPowerOfTwo(c.w) && GFXTexture::IsPowerOfTwo(c.h));
            EXPECT_EQ(p->Is3D(), c.d > 1);
            // The chain fits the buffer: every level was written inside it.
            if (c.iMipsOut > 1) { EXPECT_EQ(o.iBytes, GFXTexture::ComputeChainBytes(GFXTexture::kFormatB8G8R8A8, c.w, c.h, 1, c.iMipsOut)); }
        }
        // Also runs after a refused preparation, so FreeUpload has to accept an Upload that holds
        // no buffer.
        p->FreeUpload(o);
    }
    p->Release();
}

TEST(GFXTexture, MipChainHalvesEachLevel)
{
    // 4 x 2 RGB: level 1 is 2 x 1, level 2 is 1 x 1, each a truncated average of the level before.
    const std::vector<uint8_t> aPixels = { 0, 0, 0,  10, 10, 10,  20, 20, 20,  30, 30, 30,
                                           40, 40, 40,  50, 50, 50,  60, 60, 60,  70, 70, 70 };
    GFXDevice::Caps oCaps = BaseCaps();
    // Matches the supplied format, so no channel swap takes place and the bytes can be compared
    // directly.
    oCaps.eColorFormat24 = GFXTexture::kFormatR8G8B8;
    oCaps.bDXTCompression = true;
    PreparedTexture *p = PreparedTexture::Make();
    PreparedTexture::Upload o;
    ASSERT_TRUE(p->PrepareCreation(oCaps, GFXTexture::kFormatR8G8B8, GFXTexture::kUsageStatic, 0, 4, 2, 1, aPixels.data(), aPixels.size(), 0, 0, o));
    ASSERT_EQ(p->GetMipCount(), 3);
    // 4 x 2, 2 x 1 and 1 x 1 texels of 3 bytes each, packed without padding.
    ASSERT_EQ(o.iBytes, 24u + 6u + 3u);
    EXPECT_EQ(std::vector<uint8_t>(o.pPixels, o.pPixels + 24), aPixels);
    // The first texel of level 1 is (0 + 10 + 40 + 50) / 4 = 25 and the second (20 + 30 + 60 + 70)
    // / 4 = 45. Level 2 is only one row high, so it averages these two: (25 + 45) / 2 = 35.
    EXPECT_EQ(std::vector<uint8_t>(o.pPixels + 24, o.pPixels + 33), (std::vector<uint8_t>{ 25, 25, 25, 45, 45, 45, 35, 35, 35 }));
    p->FreeUpload(o);
    p->Release();
}

TEST(GFXTexture, PixelsShorterThanWhatIsReadAreRefused)
{
    GFXDevice::Caps oCaps = BaseCaps();
    const std::vector<uint8_t> aPixels(64 * 64 * 4, 0x11);
    struct Case { const char *pName; bool bS3TC; GFXTexture::Format e; uint8_t iMips; uint64_t iBytes; };
    // Each count is one byte below what the step has to read. 64 x 64 texels are 16 x 16 blocks,
    // of 8 bytes for DXT1 and 16 for DXT5.
    const Case aCases[] = {
        { "conversion",      true,  GFXTexture::kFormatR8G8B8A8, 1, 64 * 64 * 4 - 1 },
        { "mip chain",       true,  GFXTexture::kFormatB8G8R8A8, 0, 64 * 64 * 4 - 1 },
        { "DXT1 decoding",   false, GFXTexture::kFormatDXT1,     1, 16 * 16 * 8 - 1 },
        { "DXT5 decoding",   false, GFXTexture::kFormatDXT5,     0, 16 * 16 * 16 - 1 },
    };
    PreparedTexture *p = PreparedTexture::Make();
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        oCaps.bDXTCompression = c.bS3TC;
        PreparedTexture::Upload o;
        // Only the stated count is too small; the array behind the pointer always has 16384 bytes.
        // The refusal must therefore come from comparing the count.
        EXPECT_FALSE(p->PrepareCreation(oCaps, c.e, GFXTexture::kUsageStatic, 0, 64, 64, 1, aPixels.data(), c.iBytes, c.iMips, 0, o));
        EXPECT_EQ(o.pBuffer, nullptr);
        // From the second case on, the texture was prepared successfully just before, so a refusal
        // also has to clear the old size and format.
        EXPECT_EQ(p->GetWidth(), 0);
        EXPECT_EQ(p->GetFormat(), GFXTexture::kFormatNone);
        // One byte more is exactly enough, which places the limit at the right byte.
        EXPECT_TRUE(p->PrepareCreation(oCaps, c.e, GFXTexture::kUsageStatic, 0, 64, 64, 1, aPixels.data(), c.iBytes + 1, c.iMips, 0, o));
        p->FreeUpload(o);
    }
    p->Release();
}

TEST(GFXTexture, RealBytesOfLevels)
{
    // Unlike the estimate, these are whole blocks. 5 x 5 DXT1 rounds up to 2 x 2 blocks of 8
    // bytes, which is 32, and a single DXT5 texel still takes a block of 16.
    EXPECT_EQ(GFXTexture::ComputeLevelBytes(GFXTexture::kFormatDXT1, 4, 4, 1), 8u);
    EXPECT_EQ(GFXTexture::ComputeLevelBytes(GFXTexture::kFormatDXT1, 5, 5, 1), 32u);
    EXPECT_EQ(GFXTexture::ComputeLevelBytes(GFXTexture::kFormatDXT5, 1, 1, 1), 16u);
    // 4 x 4 would be 8 bytes at half a byte per texel, but a PVRTC level does not go below 32.
    EXPECT_EQ(GFXTexture::ComputeLevelBytes(GFXTexture::kFormatPVRTC4RGB, 4, 4, 1), 32u);
    EXPECT_EQ(GFXTexture::ComputeLevelBytes(GFXTexture::kFormatPVRTC2RGBA, 32, 32, 1), 256u);
    // 3 * 3 texels of 2 bytes in 2 slices make 36, with no padding at the row ends.
    EXPECT_EQ(GFXTexture::ComputeLevelBytes(GFXTexture::kFormatR5G6B5, 3, 3, 2), 36u);
    // A 256 x 256 DXT1 chain of 9 levels: 32768 + 8192 + 2048 + 512 + 128 + 32 + 8 + 8 + 8.
    EXPECT_EQ(GFXTexture::ComputeChainBytes(GFXTexture::kFormatDXT1, 256, 256, 1, 9), 43704u);
}
