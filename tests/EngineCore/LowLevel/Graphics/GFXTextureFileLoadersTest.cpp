/*
 * Builds image files in memory, writes them to a temporary tree and loads them into textures, then
 * compares what the texture reports and what the test backend recorded with the expected values.
 * The fixture holds the backend, the tree and one texture that successive loads reuse, so a case
 * also shows that the state of the load before it was replaced. Warnings arrive through a global
 * callback and collect in a file-level list, which has to be cleared before a case whose warnings
 * matter. JPEG files may finish on another thread, so their size and pixels are read only after
 * polling or flushing. Tests that set the Kernel's factory or work path put them back at their
 * end, because the Kernel outlives the test.
 */
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/ImageUtils_JPGDecompressor.h"
#include "support/ImageFixtures.h"
#include "support/TempTree.h"
#include "support/TextureBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;
using namespace VelmoTest;
using T = GFXTexture;

namespace {

// Filled by OnWarning, which copies the text into a string. It is global because the callback is a
// plain function with no context argument.
std::vector<std::string> aWarnings;
void OnWarning( int, const char *p ) { aWarnings.emplace_back(p); }
// Shortens only: the minimum keeps a length above the size from growing the file with zero bytes.
ImageBytes Cut( ImageBytes a, size_t n ) { a.resize(std::min(n, a.size())); return a; }

// Matches a part of the text, so a case can name the words that matter and leave out sizes or file
// names around them.
bool Warned( const std::string &s )
{
    for (const std::string &w : aWarnings) if (w.find(s) != std::string::npos) return true;
    return false;
}

// Makes CreateFromFile callable from the tests and deletes through a Tex pointer, the same type
// that Make passed to Memory::New.
class Tex : public GFXTexture
{
public:
    static Tex *Make( )                 { return Memory::New<Tex>(); }
    void Release( ) override            { if (DropReference()) { Tex *p = this; Memory::Delete(p); } }
    using GFXTexture::CreateFromFile;
};

class GFXTextureFileLoaders : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        // The list outlives each test, so texts from the previous one must go before the callback
        // is set.
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
        GFXDevice::Caps &c = b.Caps();
        // Sides of 2048 are the limit that the 4096-wide "device.dds" case runs into.
        c.iMaxTextureSize = 2048;
        c.iMaxRectangleTextureSize = 2048;
        c.bMipmaps = true;
        // With all four families on, a compressed file that fails does so because of its content,
        // not because the device lacks the format. Tests about missing support switch these off
        // again.
        c.bDXTCompression = c.bPVRTCCompression = c.bETCCompression = c.bATCCompression = true;
        c.bGraphicContextCanBeLost = true;                                     // keeps a system copy to look at
        c.eColorFormat16 = T::kFormatR5G6B5;
        c.eColorFormat24 = T::kFormatR8G8B8;
        c.eColorFormat32 = T::kFormatR8G8B8A8;
        p = Tex::Make();
    }
    void TearDown( ) override
    {
        // Null when a test has already released the texture itself, as the JPEG test does.
        if (p) p->Release();
        // Has to follow the release: a texture that still holds its handle would be counted as
        // live.
        EXPECT_TRUE(b.oLive.empty());
        Log::SetWarningCallback(nullptr);
        // Repeated here because a failed ASSERT leaves the test body early and would keep threads
        // refused for the tests that follow.
        ImageUtils::JPGDecompressor::RefuseThreadsForTests(false);
    }
    // Writes the bytes under the given name and loads them into p. The extension in the name
    // selects the loader, so the same bytes can be offered to a different one. True for a JPEG may
    // mean only that decoding has started.
    bool Load( const std::string &sName, const ImageBytes &a )
    {
        const std::string s = t.Path(sName);
        EXPECT_TRUE(WriteBytes(s, a));
        return p->CreateFromFile(String(s.c_str()));
    }
    void WaitForDecode( )
    {
        while (!p->FinishLoading()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    TextureBackend  b;
    TempTree        t;
    Tex            *p = nullptr;
};

} // namespace

TEST_F(GFXTextureFileLoaders, EachFormatCreatesItsTexture)
{
    struct Case
    {
        const char *pName;
        ImageBytes  a;
        // Expected values of the created texture. For a .tga with depth 1 the loop computes the
        // mip count itself and ignores iMips.
        uint32_t    eFormat, w, h, d, iMips;
        const char *pWarning;                       // expected warning, or null for none
    };
    // Five PVRTC levels for a 16 x 16 texture: 16 * 16 / 2 = 128 bytes for the first, then 32 for
    // each of 8, 4, 2 and 1, since a level takes at least 32 bytes.
    const ImageBytes aPVRTC4 = ImageBytes(128 + 32 * 4, 0x35);
    // "chain.dds" asks for 255 levels and gets the 4 that an 8 x 8 texture has: 64 bytes, then
    // three blocks of 16. "slices.tga" splits 256 rows into 4 slices of 64. The last three cases
    // stay 2D: one carries no usable block, one has a value of 0, and one asks for 9 slices from 8
    // rows.
    const Case aCases[] = {
        { "small.dds", MakeDDS(DDSOfDXT(4, 4, "DXT1"), ImageBytes(8, 1)), 11, 4, 4, 1, 1, "smaller than 8" },
        { "small.ddz", MakeDDS(DDSOfDXT(4, 4, "DXT1"), ImageBytes(8, 1), true), 11, 4, 4, 1, 1, nullptr },
        { "chain.dds", MakeDDS(DDSOfDXT(8, 8, "DXT5", 255), ImageBytes(64 + 16 * 3, 1)), 13, 8, 8, 1, 4, nullptr },
        { "chain.ddz", MakeDDS(DDSOfDXT(8, 8, "DXT3", 2), ImageBytes(64 + 16, 1), true), 12, 8, 8, 1, 2, nullptr },
        { "rgb.dds", MakeDDS(DDSOfRGB(8, 8, 24, false), ImageBytes(192, 9)), 1, 8, 8, 1, 1, nullptr },
        { "r5g6b5.dds", MakeDDS(DDSOfRGB(8, 8, 16, false), ImageBytes(128, 9)), 22, 8, 8, 1, 1, nullptr },
        { "legacy0.pvr", MakePVRLegacy(8, 8, 25, 0, 0, ImageBytes(32)), 19, 8, 8, 1, 1, nullptr },
        { "legacy2.pvr", MakePVRLegacy(8, 8, 24, 0xFF, 0, ImageBytes(32)), 20, 8, 8, 1, 1, nullptr },
        { "v3one.pvr", MakePVR3(8, 8, 3, 1, 16, ImageBytes(32)), 21, 8, 8, 1, 1, nullptr },
        { "v3zero.pvr", MakePVR3(8, 8, 0, 0, 0, ImageBytes(32)), 18, 8, 8, 1, 1, nullptr },
        { "v3five.pvr", MakePVR3(16, 16, 2, 5, 24, aPVRTC4), 19, 16, 16, 1, 5, nullptr },
        { "one.etc", MakePVR3(8, 8, 6, 1, 0, ImageBytes(32)), 23, 8, 8, 1, 1, nullptr },
        { "legacy.etc", MakePVRLegacy(4, 4, 0x36, 0, 0, ImageBytes(8)), 23, 4, 4, 1, 1, nullptr },
        { "rgb.atc", MakeKTX(8, 8, 0x8C92, { ImageBytes(32), ImageBytes(8), ImageBytes(8), ImageBytes(8) }), 29, 8, 8, 1, 4, nullptr },
        { "rgba.atc", MakeKTX(8, 8, 0x8C93, { ImageBytes(64), ImageBytes(16) }, 8), 30, 8, 8, 1, 2, nullptr },
        { "flat.tga", MakeTGA(16, 8, 24, MakePattern(16, 8, 3), false, false), 1, 16, 8, 1, 1, nullptr },
        { "rle.tga", MakeTGA(16, 8, 32, MakePattern(16, 8, 4), true, true), 3, 16, 8, 1, 1, nullptr },
        { "resize.tga", MakeTGA(300, 200, 24, MakePattern(300, 200, 3), true, false), 1, 512, 256, 1, 1,
          "from 300x200 to 512x256" },
        { "slices.tga", MakeTGA(64, 256, 24, MakePattern(64, 256, 3), false, false, { true, true, 4, -1 }), 1, 64, 64, 4, 1, nullptr },
        { "noblock.tga", MakeTGA(8, 8, 24, MakePattern(8, 8, 3), false, false, { true, false, 0, -1 }), 1, 8, 8, 1, 1, nullptr },
        { "zero.tga", MakeTGA(8, 8, 24, MakePattern(8, 8, 3), false, false, { true, true, 0, -1 }), 1, 8, 8, 1, 1, nullptr },
        { "tall.tga", MakeTGA(8, 8, 24, MakePattern(8, 8, 3), false, false, { true, true, 9, -1 }), 1, 8, 8, 1, 1, nullptr },
    };
    for (const Case &c : aCases)
    {
        // Both records are emptied so that the checks below see this case alone.
        aWarnings.clear();
        b.aCreates.clear();
        ASSERT_TRUE(Load(c.pName, c.a)) << c.pName;
        ASSERT_FALSE(b.aCreates.empty()) << c.pName;
        // The newest record is the one compared, so earlier creations during the same load would
        // not disturb the case.
        const TextureBackend::Create &r = b.aCreates.back();
        EXPECT_EQ(r.eFormat, c.eFormat) << c.pName;
        EXPECT_EQ(r.iWidth, c.w) << c.pName;
        EXPECT_EQ(r.iHeight, c.h) << c.pName;
        EXPECT_EQ(r.iDepth, c.d) << c.pName;
        EXPECT_EQ(p->GetDepth(), c.d) << c.pName;
        // TGA asks for the full chain; 3D textures keep one level.
        const uint32_t iMips = std::string(c.pName).find(".tga") != std::string::npos && c.d == 1
                             ? T::ComputeFullMipCount(c.w, c.h) : c.iMips;
        EXPECT_EQ(r.iMipCount, iMips) << c.pName;
        EXPECT_NE(r.hHandle, 0u) << c.pName;
        // A null pWarning is an expectation too: the load has to be silent.
        if (c.pWarning) { EXPECT_TRUE(Warned(c.pWarning)) << c.pName; }
        else { EXPECT_TRUE(aWarnings.empty()) << c.pName << ": " << (aWarnings.empty() ? "" : aWarnings[0]); }
    }
}

TEST_F(GFXTextureFileLoaders, PixelChangesBeforeUpload)
{
    // 32-bit with alpha: red and blue exchanged, alpha kept.
    const ImageBytes aBGRA = { 10, 20, 30, 40,  50, 60, 70, 80,  1, 2, 3, 4,  5, 6, 7, 8 };
    // The first texel 10, 20, 30, 40 is stored blue first and comes out as 30, 20, 10, 40.
    ASSERT_TRUE(Load("a.dds", MakeDDS(DDSOfRGB(2, 2, 32, true), aBGRA)));
    EXPECT_EQ(p->GetFormat(), T::kFormatR8G8B8A8);
    // Stops here on null, because the next lines read through the pointer.
    ASSERT_NE(p->GetSystemCopy(), nullptr);
    EXPECT_EQ(p->GetSystemCopy()[0], 30); EXPECT_EQ(p->GetSystemCopy()[2], 10); EXPECT_EQ(p->GetSystemCopy()[3], 40);

    // 4-4-4-4 with alpha in the top nibble: alpha moves to the low nibble.
    ImageBytes a4444(8 * 8 * 2);
    // The little-endian texel is 0xF321 with alpha 0xF on top. Moving alpha to the low nibble
    // gives 0x321F, stored as the bytes 0x1F, 0x32.
    for (size_t i = 0; i < a4444.size(); i += 2) { a4444[i] = 0x21; a4444[i + 1] = 0xF3; }
    ASSERT_TRUE(Load("b.dds", MakeDDS(DDSOfRGB(8, 8, 16, true, 0xF000), a4444)));
    EXPECT_EQ(p->GetFormat(), T::kFormatR4G4B4A4);
    EXPECT_EQ(p->GetSystemCopy()[0], 0x1F); EXPECT_EQ(p->GetSystemCopy()[1], 0x32);

    // TGA pixels become R, G, B with the bottom row first.
    const ImageBytes aTGA = { 1, 2, 3,  4, 5, 6,  7, 8, 9,  10, 11, 12 };       // 2 x 2, stored from the top
    // The second stored row starts with 7, 8, 9 and becomes the first output texel 9, 8, 7. The
    // first stored row follows after two texels of 3 bytes, so byte 6 is the 3 of texel 1, 2, 3.
    ASSERT_TRUE(Load("c.tga", MakeTGA(2, 2, 24, aTGA, false, true)));
    EXPECT_EQ(p->GetSystemCopy()[0], 9); EXPECT_EQ(p->GetSystemCopy()[2], 7); EXPECT_EQ(p->GetSystemCopy()[6], 3);
}

TEST_F(GFXTextureFileLoaders, MalformedFilesFailAndLeaveTheTextureEmpty)
{
    const ImageBytes aDXT1 = MakeDDS(DDSOfDXT(8, 8, "DXT1"), ImageBytes(32, 1));
    // Works on a copy and overwrites four bytes at i in little-endian order, so one good file
    // yields many broken ones. It does not check the range: i + 3 has to lie inside the file.
    auto Set = []( ImageBytes a, size_t i, uint32_t v ) { for (int k = 0; k < 4; ++k) a[i + k] = uint8_t(v >> (8 * k)); return a; };
    // One byte fewer than the 32 that an 8 x 8 DXT1 level needs, so the packed stream itself is
    // intact but yields too little.
    ImageBytes aDDZShort = MakeDDS(DDSOfDXT(8, 8, "DXT1"), ImageBytes(31, 1), true);
    ImageBytes aDDZBad = MakeDDS(DDSOfDXT(8, 8, "DXT1"), ImageBytes(32, 1), true);
    aDDZBad[130] ^= 0xFF;
    const ImageBytes aTGA = MakeTGA(8, 8, 32, MakePattern(8, 8, 4), true, false);
    // A run-length TGA of 2 x 2 texels. The packet byte 0x02 announces three literal texels, which
    // use up the 9 bytes left while the image needs four.
    ImageBytes aOverrun = { 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0, 0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    const ImageBytes aJPEG = MakeJPEG(16, 16, MakePattern(16, 16, 3));
    struct Case { const char *pName; ImageBytes a; const char *pWarning; };
    // Most cases change one thing in a good file. In a DDS file, offset 16 is the width and offset
    // 28 the mip count: 255 levels on 8 x 8 mean a chain of 32 + 8 + 8 + 8 = 56 bytes, but only 32
    // are there. "device.dds" has its full 1024 * 2 * 8 = 16384 bytes, so the size limit alone
    // refuses it. Offset 48 of a PVR version 3 header and offset 60 of a KTX header hold the
    // length of the metadata to skip, here far beyond the file's end.
    const Case aCases[] = {
        { "header.dds", Cut(aDXT1, 100), nullptr },
        { "payload.dds", Cut(aDXT1, aDXT1.size() - 1), "truncated" },
        { "zero.dds", Set(aDXT1, 16, 0), "truncated" },
        { "huge.dds", Set(aDXT1, 16, 0x10000), "truncated" },
        { "device.dds", MakeDDS(DDSOfDXT(4096, 8, "DXT1"), ImageBytes(16384)), "largest texture" },
        { "mips255.dds", Set(aDXT1, 28, 255), "truncated" },
        { "magic.dds", Set(aDXT1, 0, 0x53444444), "valid .dds" },
        { "onebit.dds", MakeDDS(DDSOfRGB(8, 8, 16, true, 0x8000), ImageBytes(128)), "R5G6B5, R8G8B8" },
        { "short.ddz", aDDZShort, nullptr },
        { "corrupt.ddz", aDDZBad, nullptr },
        { "magic.ddz", aDXT1, "valid .ddz" },
        { "swapped.pvr", MakePVR3(8, 8, 2, 1, 0, ImageBytes(32), 0x50565203u), "PVRTC2 or PVRTC4" },
        { "meta.pvr", Set(MakePVR3(8, 8, 2, 1, 0, ImageBytes(32)), 48, 0x7FFFFFFF), "truncated" },
        { "payload.pvr", MakePVR3(8, 8, 2, 1, 0, ImageBytes(31)), "truncated" },
        { "datasize.pvr", MakePVRLegacy(8, 8, 25, 0, 0, ImageBytes(32), 0x7FFFFFF0), "truncated" },
        { "magic.pvr", MakePVRLegacy(8, 8, 25, 0, 0, ImageBytes(32), -1, "XXXX"), "valid .pvr" },
        { "type.etc", MakePVRLegacy(8, 8, 25, 0, 0, ImageBytes(32)), "using ETC1" },
        { "levels.atc", MakeKTX(8, 8, 0x8C92, { ImageBytes(32) }, 0, 1, 0xFFFFFFF0), "truncated" },
        { "keyvalue.atc", Set(MakeKTX(8, 8, 0x8C92, { ImageBytes(32) }), 60, 0x7FFFFFFF), "truncated" },
        { "format.atc", MakeKTX(8, 8, 0x1234, { ImageBytes(32) }), "using ATC" },
        { "tiny.tga", Cut(aTGA, 17), "Invalid size" },
        { "type.tga", [&] { ImageBytes a = aTGA; a[2] = 3; return a; }(), "Unknown TGA image format (3)" },
        { "bits.tga", [&] { ImageBytes a = aTGA; a[16] = 16; return a; }(), "Unknown TGA image format (0/16)" },
        { "zero.tga", [&] { ImageBytes a = aTGA; a[12] = a[13] = 0; return a; }(), "Invalid size" },
        { "short.tga", Cut(aTGA, aTGA.size() - 1), "truncated" },
        { "overrun.tga", aOverrun, "truncated" },                       // 3 literals then data ends: 1 pixel short
        { "grey.jpg", MakeJPEG(8, 8, ImageBytes(64, 90), true), nullptr },
        { "first.jpg", [&] { ImageBytes a = aJPEG; a[0] = 0x12; return a; }(), nullptr },
        { "header.jpg", Cut(aJPEG, 30), nullptr },
        { "empty.jpg", ImageBytes(), nullptr },
        { "image.bmp", ImageBytes(100, 1), nullptr },
    };
    for (const Case &c : aCases)
    {
        aWarnings.clear();
        EXPECT_FALSE(Load(c.pName, c.a)) << c.pName;
        // A failed load must leave neither a size nor a handle behind, nor a decoder still
        // running.
        EXPECT_EQ(p->GetWidth(), 0) << c.pName;
        EXPECT_EQ(p->GetHardwareHandle(), 0u) << c.pName;
        EXPECT_FALSE(p->IsDecoding()) << c.pName;
        if (c.pWarning) { EXPECT_TRUE(Warned(c.pWarning)) << c.pName << ": " << (aWarnings.empty() ? "none" : aWarnings[0]); }
        else { EXPECT_TRUE(aWarnings.empty()) << c.pName << ": " << aWarnings[0]; }
    }
    EXPECT_TRUE(b.oLive.empty());
}

TEST_F(GFXTextureFileLoaders, CompressedContainersAreSkippedWithoutTheirFormat)
{
    // Changes the capabilities after SetUp; the files themselves are well formed.
    b.Caps().bPVRTCCompression = b.Caps().bETCCompression = b.Caps().bATCCompression = false;
    EXPECT_FALSE(Load("a.pvr", MakePVR3(8, 8, 2, 1, 0, ImageBytes(32))));
    EXPECT_FALSE(Load("a.etc", MakePVR3(8, 8, 6, 1, 0, ImageBytes(32))));
    EXPECT_FALSE(Load("a.atc", MakeKTX(8, 8, 0x8C92, { ImageBytes(32) })));
    // A format the device lacks is refused silently and before anything is created, unlike a
    // damaged file, which may warn.
    EXPECT_TRUE(aWarnings.empty());
    EXPECT_TRUE(b.aCreates.empty());
}

TEST_F(GFXTextureFileLoaders, TargetSidesHalveToTheDeviceMaximum)
{
    // Sides go up to a power of two first and are then halved to the limit: 100 becomes 128 and
    // then 64, while 10 becomes 16 and already fits.
    b.Caps().iMaxTextureSize = 64;
    ASSERT_TRUE(Load("wide.tga", MakeTGA(100, 10, 24, MakePattern(100, 10, 3), false, false)));
    EXPECT_EQ(p->GetWidth(), 64); EXPECT_EQ(p->GetHeight(), 16);
    EXPECT_TRUE(Warned("from 100x10 to 64x16"));
    ASSERT_TRUE(Load("wide.jpg", MakeJPEG(100, 100, MakePattern(100, 100, 3))));
    // The size of a JPEG texture is read only after decoding is finished.
    WaitForDecode();
    EXPECT_EQ(p->GetWidth(), 64); EXPECT_EQ(p->GetHeight(), 64);
}

TEST_F(GFXTextureFileLoaders, JPEGDecodesOnItsThread)
{
    // A 100 x 100 colour JPEG becomes a 128 x 128 texture once the decoder is done.
    ResourceFactory oFactory;
    // With a factory in the Kernel, the load is counted as pending there and the flush loop below
    // can complete it.
    Kernel::GetInstance()->pResourceFactory = &oFactory;
    const ImageBytes aJPEG = MakeJPEG(100, 100, ImageBytes(100 * 100 * 3, 200));
    ASSERT_TRUE(Load("a.jpg", aJPEG));
    EXPECT_EQ(oFactory.GetLoadPendingResourceCount(), 1u);
    while (oFactory.FlushLoadPendingResources() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(p->IsDecoding());
    EXPECT_EQ(p->GetWidth(), 128); EXPECT_EQ(p->GetHeight(), 128);
    EXPECT_EQ(p->GetFormat(), T::kFormatR8G8B8);
    // 128 down to 1 is 8 levels.
    EXPECT_EQ(p->GetMipCount(), 8);
    // JPEG is lossy, so a small deviation from the source value 200 is accepted.
    EXPECT_NEAR(p->GetSystemCopy()[0], 200, 3);
    // The factory is a local object, so the Kernel must let go of it before the test ends. The
    // loads below run without one.
    Kernel::GetInstance()->pResourceFactory = nullptr;

    // No thread to give: decoded on the caller, complete when the load returns.
    ImageUtils::JPGDecompressor::RefuseThreadsForTests(true);
    ASSERT_TRUE(Load("b.jpg", aJPEG));
    EXPECT_FALSE(p->IsDecoding());
    EXPECT_EQ(p->GetWidth(), 128);
    ImageUtils::JPGDecompressor::RefuseThreadsForTests(false);

    // A stream that breaks after its header: a black texture of the header's size, with a warning.
    // A second frame header in the middle of the scan is an error of the library.
    ImageBytes aBad = MakeJPEG(100, 100, MakePattern(100, 100, 3));
    // Looks for the marker FF C0, the baseline frame header, and stops one byte before the end
    // because it reads pairs.
    size_t iSOF = 0;
    while (iSOF + 1 < aBad.size() && !(aBad[iSOF] == 0xFF && aBad[iSOF + 1] == 0xC0)) ++iSOF;
    // The segment is 19 bytes for three components: 2 for the marker and 17 for its content. Lying
    // in the first half, it cannot overlap the copy's target at three quarters.
    ASSERT_LT(iSOF + 19, aBad.size() / 2);
    std::copy(aBad.begin() + long(iSOF), aBad.begin() + long(iSOF + 19), aBad.begin() + long(aBad.size() * 3 / 4));
    aWarnings.clear();
    ASSERT_TRUE(Load("c.jpg", aBad));
    WaitForDecode();
    // An ASSERT, since the last index read below, 128 * 128 * 3 - 1 = 49151, is valid only for
    // this size.
    ASSERT_EQ(p->GetWidth(), 128);
    EXPECT_TRUE(Warned("Could not decode the JPEG"));
    EXPECT_EQ(p->GetSystemCopy()[0], 0);
    EXPECT_EQ(p->GetSystemCopy()[128 * 128 * 3 - 1], 0);

    // Destroying the texture during a decode waits for the decoder.
    const ImageBytes aBig = MakeJPEG(1000, 1000, MakePattern(1000, 1000, 3));
    ASSERT_TRUE(Load("d.jpg", aBig));
    // No wait before this call: the image is large so that the decoder is likely still at work
    // when the last reference goes.
    p->Release();
    // Keeps TearDown from releasing the texture a second time.
    p = nullptr;
}

TEST_F(GFXTextureFileLoaders, LoadTriesTheExtensionsInOrder)
{
    ResourceFactory oFactory;
    Kernel *k = Kernel::GetInstance();
    k->SetWorkPath(String(t.Root().c_str()));
    k->pResourceFactory = &oFactory;
    // The path is built from the factory's own directories, so the files lie where its lookup
    // searches below the work path.
    std::string sFolder = std::string(oFactory.GetRootDirectory().GetSafeBuffer()) + oFactory.GetDirectory(Resource::kTypeTexture).GetSafeBuffer();
    t.AddFolder(sFolder);
    // "a": a DDS and a TGA, the DDS comes first; "b": a broken DDZ, then a TGA.
    ASSERT_TRUE(WriteBytes(t.Path(sFolder + "a.dds"), MakeDDS(DDSOfDXT(8, 8, "DXT1"), ImageBytes(32))));
    ASSERT_TRUE(WriteBytes(t.Path(sFolder + "a.tga"), MakeTGA(8, 8, 24, MakePattern(8, 8, 3), false, false)));
    // Cut after 131 bytes, so the DDZ is found but cannot be loaded, and the search has to go on
    // to the TGA.
    ASSERT_TRUE(WriteBytes(t.Path(sFolder + "b.ddz"), Cut(MakeDDS(DDSOfDXT(8, 8, "DXT1"), ImageBytes(32), true), 131)));
    ASSERT_TRUE(WriteBytes(t.Path(sFolder + "b.tga"), MakeTGA(8, 8, 32, MakePattern(8, 8, 4), false, false)));
    // Names carry no extension; choosing the file is left to the lookup.
    Resource *a = oFactory.GetResource(Resource::kTypeTexture, String("a"));
    Resource *c = oFactory.GetResource(Resource::kTypeTexture, String("b"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(c, nullptr);
    // The format reveals which file was used: DXT1 can come only from the DDS, and four channels
    // only from the 32-bit TGA.
    EXPECT_EQ(static_cast<GFXTexture *>(a)->GetFormat(), T::kFormatDXT1);
    EXPECT_EQ(static_cast<GFXTexture *>(c)->GetFormat(), T::kFormatR8G8B8A8);
    // Both textures are released while their factory is still alive and registered.
    a->Release();
    c->Release();
    k->pResourceFactory = nullptr;
    k->SetWorkPath(String());
}

TEST_F(GFXTextureFileLoaders, MetaDataWrittenByImageUtilsMakesA3DTexture)
{
    // Value 4 on a 64 x 256 image: a 64 x 64 x 4 texture; value 1: only re-encoded, a 2D texture.
    const ImageBytes aPixels = MakePattern(64, 256, 3, 11);
    // The 3D case runs first on the same texture, so the second pass also shows that the depth
    // returns from 4 to 1.
    for (uint32_t v : { 4u, 1u })
    {
        const std::string s = t.Path("meta" + std::to_string(v) + ".tga");
        ASSERT_TRUE(ImageUtils::WriteTGA(s.c_str(), 64, 256, 3, aPixels.data(), false, false));
        // Needs the finished image from the line above, since it adds to an existing file.
        ASSERT_TRUE(ImageUtils::WriteTGAMetaData(s.c_str(), v));
        ASSERT_TRUE(p->CreateFromFile(String(s.c_str())));
        EXPECT_EQ(p->GetWidth(), 64);
        // Four slices share the 256 rows, which leaves 64 for each.
        EXPECT_EQ(p->GetHeight(), v == 4 ? 64 : 256);
        EXPECT_EQ(p->GetDepth(), v == 4 ? 4 : 1);
    }
}
