/*
 * Drives a pixel map that is drawn on in memory and shown through a texture. Resize makes the
 * pixels and the texture, Lock opens the pixels for writing, drawing and filters widen a dirty
 * rectangle, and Unlock(true) uploads the map if something was written. A fake texture backend
 * records creations and uploads, a sandbox holds the resource files, and a cache callback catches
 * what SaveToTexture writes. Most tests take a locked map from the fixture, which also releases
 * it.
 */
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"
#include "support/ImageFixtures.h"
#include "support/ResourceSandbox.h"
#include "support/TextureBackend.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace Corvane::EngineCore;
using VelmoTest::ResourceSandbox;
using Px = std::array<uint8_t, 4>;

namespace {

// The highest byte is red and the lowest is alpha: 0x11223344 is stored in the map as the bytes
// 0x11, 0x22, 0x33, 0x44.
GFXColor Color( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }

// Holds its own copy of the bytes, so they can be examined after the callback has returned.
struct CacheWrite { std::string sName; std::vector<uint8_t> aBytes; };
std::vector<CacheWrite> aCacheWrites;
std::string sCacheRoot;                                         // where written files land; empty: nowhere

// Plays the host's cache. With a root set, the file really lands in the sandbox, so a texture can
// be reloaded from it. Returning true reports the write as done.
bool OnCacheCreate( const String &sName, const Buffer &oContents, void * )
{
    aCacheWrites.push_back({ sName.GetSafeBuffer(), std::vector<uint8_t>(oContents.GetData(), oContents.GetData() + oContents.GetDataSize()) });
    if (!sCacheRoot.empty()) VelmoTest::WriteBytes(sCacheRoot + "/" + sName.GetSafeBuffer(), aCacheWrites.back().aBytes);
    return true;
}

class GFXPixelMapTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        // The limit of 2048 is what a width of 5000 is cut to, and allowing other sizes than
        // powers of two lets maps such as 3 x 2 keep theirs.
        b.Caps().iMaxTextureSize = 2048;
        b.Caps().bNonPowerOfTwoTextures = true;
        b.Caps().eColorFormat32 = GFXTexture::kFormatR8G8B8A8;
        aCacheWrites.clear();
        sCacheRoot.clear();
        // The folder under pk serves names with a leading folder, such as "pk/t".
        for (const char *pFolder : { "/Resources/Textures", "/Resources/PixelMaps", "/pk/Resources/Textures" })
            std::filesystem::create_directories(s.Tree().Root() + pFolder);
        Kernel::GetInstance()->SetCacheCreateFileCallback(OnCacheCreate, nullptr);
    }
    void TearDown( ) override
    {
        // The maps go first, so a count above 0 below means that a test has kept a reference to a
        // resource.
        for (GFXPixelMap *p : aMaps) p->Release();
        Kernel::GetInstance()->SetCacheCreateFileCallback(nullptr, nullptr);
        EXPECT_EQ(s.LoadedCount(), 0u);
    }
    // A locked map of that size, black and transparent
    GFXPixelMap *Map( uint16_t w, uint16_t h, bool bLock = true )
    {
        GFXPixelMap *p = nullptr;
        EXPECT_TRUE(GFXPixelMap::Create(&p));
        // Stored before Resize, so the map is released even when the size is refused.
        aMaps.push_back(p);
        EXPECT_TRUE(p->Resize(w, h));
        if (bLock) { EXPECT_TRUE(p->Lock()); }
        return p;
    }
    static Px At( const GFXPixelMap *p, uint32_t x, uint32_t y )
    {
        // Four bytes per pixel, row after row: on a map 8 wide, pixel (1, 2) starts at byte (2 * 8
        // + 1) * 4 = 68.
        const uint8_t *q = p->GetPixelBytes() + (size_t(y) * p->GetWidth() + x) * 4;
        return { q[0], q[1], q[2], q[3] };
    }
    // Writes through SetPixels, so the map must be locked or nothing changes.
    static void Fill( GFXPixelMap *p, Px v )
    {
        std::vector<Px> a(size_t(p->GetWidth()) * p->GetHeight(), v);
        p->SetPixels(a.data());
    }

    ResourceSandbox             s;
    TextureBackend              b;
    std::vector<GFXPixelMap *>  aMaps;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Size, lock, pixels, upload

TEST_F(GFXPixelMapTest, NewMapHasItsDefaultsAndLocksOnlyOnceSized)
{
    GFXPixelMap *p = nullptr;
    ASSERT_TRUE(GFXPixelMap::Create(&p));
    aMaps.push_back(p);
    EXPECT_EQ(p->GetType(), Resource::kTypePixelMap);
    EXPECT_TRUE(p->CanBeSaved());
    ASSERT_NE(p->GetTexture(), nullptr);
    EXPECT_EQ(p->GetPenMode(), 1);
    EXPECT_EQ(p->GetFillMode(), 0);
    EXPECT_EQ(p->GetBlendMode(), 0);
    EXPECT_EQ(p->GetPenColor().GetR8G8B8A8(), 0xFFFFFFFFu);
    EXPECT_EQ(p->GetFillColor().GetR8G8B8A8(), 0xFFFFFFFFu);
    // A new map has a texture object but no size, and Lock refuses until Resize has given it one.
    EXPECT_FALSE(p->Lock());
    p->SetPixel(0, 0, Color(1));                                // ignored, nothing to write
    EXPECT_EQ(p->GetBrushCount(), 0u);
    EXPECT_FALSE(p->CreateBrushFromRectangle(String("b"), 0, 0, 1, 1));   // empty map
}

TEST_F(GFXPixelMapTest, ResizeClampsRecreatesTheTextureAndSetsTheFormatFlags)
{
    struct Case { uint32_t eFormat; uint16_t w, h; uint16_t iW, iH; uint8_t iFlags; };
    const Case aCases[] = {
        { GFXTexture::kFormatR8G8B8A8, 5000, 16, 2048, 16, 0 },
        { GFXTexture::kFormatB8G8R8A8, 3, 2, 3, 2, 1 },
        { GFXTexture::kFormatA8R8G8B8, 3, 2, 3, 2, 2 },
        { GFXTexture::kFormatA8B8G8R8, 3, 2, 3, 2, 3 },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.eFormat);
        b.Caps().eColorFormat32 = c.eFormat;
        GFXPixelMap *p = Map(c.w, c.h);
        EXPECT_EQ(p->GetWidth(), c.iW);
        EXPECT_EQ(p->GetHeight(), c.iH);
        // The two lowest flag bits name the byte order of the device's 32-bit format, so a map
        // knows whether to reorder its bytes for an upload. The mask leaves other flags out of the
        // comparison.
        EXPECT_EQ(p->GetFlags() & 3, c.iFlags);
        const TextureBackend::Create &r = b.aCreates.back();
        EXPECT_EQ(r.eFormat, c.eFormat);
        EXPECT_EQ(r.eUsage, uint32_t(GFXTexture::kUsageDynamic));
        EXPECT_EQ(r.iMipCount, 1u);
        // Creation passes no pixels to the device. They arrive with the first Unlock(true), for
        // which the new map is marked dirty as a whole.
        EXPECT_EQ(r.pData, nullptr);
        EXPECT_EQ(p->GetPixels().GetCount(), uint32_t(c.iW) * c.iH);
        // Every pixel starts zero; the whole map is dirty.
        for (uint32_t i = 0; i < p->GetPixels().GetCount(); ++i) ASSERT_EQ(p->GetPixels()[i].GetR8G8B8A8(), 0u);
        EXPECT_TRUE(p->IsDirty());
    }
}

TEST_F(GFXPixelMapTest, FailedResizeKeepsTheSizeWithAnEmptyTexture)
{
    GFXPixelMap *p = Map(4, 4);
    const uint64_t hFirst = b.aCreates.back().hHandle;
    b.bFailCreate = true;
    // Only the device side is lost: the old texture is destroyed although no new one takes its
    // place, while the size and the 16 pixels stay as they were.
    EXPECT_FALSE(p->Resize(8, 8));
    EXPECT_FALSE(p->IsLocked());                                // the lock ends with the texture
    EXPECT_EQ(p->GetWidth(), 4);
    EXPECT_EQ(p->GetPixels().GetCount(), 16u);
    EXPECT_EQ(p->GetTexture()->GetFormat(), GFXTexture::kFormatNone);
    EXPECT_EQ(b.aDestroyed, std::vector<GFXHandle>{ hFirst });  // the old device object is gone
    // Pixels alone are not enough for a lock. It takes a texture too, so the map can't be written
    // until a Resize succeeds.
    EXPECT_FALSE(p->Lock());
    b.bFailCreate = false;
    EXPECT_TRUE(p->Resize(8, 8));
    EXPECT_TRUE(p->Lock());
}

TEST_F(GFXPixelMapTest, WritesKeepTheByteOrderAndOnlyHappenWhileLocked)
{
    GFXPixelMap *p = Map(64, 64, false);
    p->SetPixel(1, 1, Color(0x11223344));
    EXPECT_EQ(At(p, 1, 1), (Px{ 0, 0, 0, 0 }));                 // unlocked
    ASSERT_TRUE(p->Lock());
    // Clears the dirty state that Resize left, so the rectangle read below comes from the test's
    // own write.
    p->Unlock(true);                                            // uploads the freshly sized map
    ASSERT_TRUE(p->Lock());
    EXPECT_FALSE(p->IsDirty());
    p->SetPixel(1, 1, Color(0x11223344));
    p->SetPixel(64, 0, Color(0x55667788));                      // outside: not written
    EXPECT_EQ(At(p, 1, 1), (Px{ 0x11, 0x22, 0x33, 0x44 }));
    uint32_t x0, y0, x1, y1;
    p->GetDirtyRectangle(x0, y0, x1, y1);
    // The lower right corner is exclusive, so (1, 1) to (2, 2) is one pixel. The write at (64, 0)
    // was refused and must not widen it.
    EXPECT_EQ((std::array<uint32_t, 4>{ x0, y0, x1, y1 }), (std::array<uint32_t, 4>{ 1, 1, 2, 2 }));

    // A 100 x 50 source on a 64 x 64 map: 64 x 50 pixels, read as rows of 64.
    std::vector<uint32_t> aSource(100 * 50);
    for (uint32_t i = 0; i < aSource.size(); ++i) aSource[i] = i + 1;
    p->SetPixels(aSource.data(), 100, 50);
    uint32_t v;
    std::memcpy(&v, p->GetPixelBytes() + (1 * 64 + 0) * 4, 4);
    // The source index runs on by the map's 64 columns, not the source's 100: row 1 starts at
    // index 64, which holds 65, where rows of 100 would give 101. The last pixel written is index
    // 49 * 64 + 63 = 3199, holding 3200.
    EXPECT_EQ(v, 65u);
    std::memcpy(&v, p->GetPixelBytes() + (49 * 64 + 63) * 4, 4);
    EXPECT_EQ(v, 49u * 64 + 64);
    std::memcpy(&v, p->GetPixelBytes() + (50 * 64) * 4, 4);
    // Row 50 lies below the source's height and keeps its zero.
    EXPECT_EQ(v, 0u);
    p->GetDirtyRectangle(x0, y0, x1, y1);
    EXPECT_EQ((std::array<uint32_t, 4>{ x0, y0, x1, y1 }), (std::array<uint32_t, 4>{ 0, 0, 64, 50 }));
}

TEST_F(GFXPixelMapTest, UnlockUploadsTheWholeMapOnlyAfterWrites)
{
    struct Case { uint32_t eFormat; Px oUploaded; };
    const Case aCases[] = {
        { GFXTexture::kFormatR8G8B8A8, { 0x11, 0x22, 0x33, 0x44 } },
        { GFXTexture::kFormatB8G8R8A8, { 0x33, 0x22, 0x11, 0x44 } },
        { GFXTexture::kFormatA8B8G8R8, { 0x44, 0x33, 0x22, 0x11 } },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.eFormat);
        b.Caps().eColorFormat32 = c.eFormat;
        GFXPixelMap *p = Map(4, 2);
        p->Unlock(true);
        // Counted after the first upload, which a freshly sized map sends without having been
        // drawn on.
        const size_t n = b.aUpdates.size();
        ASSERT_TRUE(p->Lock());
        p->Unlock(true);                                        // nothing written: nothing sent
        EXPECT_EQ(b.aUpdates.size(), n);
        ASSERT_TRUE(p->Lock());
        p->SetPixel(3, 1, Color(0x11223344));
        p->Unlock(false);                                       // not asked
        EXPECT_EQ(b.aUpdates.size(), n);
        EXPECT_FALSE(p->IsLocked());
        // Unlock(false) has kept the map dirty, so this lock and unlock send the earlier write
        // although nothing new is drawn.
        ASSERT_TRUE(p->Lock());
        p->Unlock(true);
        ASSERT_EQ(b.aUpdates.size(), n + 1);
        const TextureBackend::Update &u = b.aUpdates.back();
        EXPECT_EQ((std::array<uint32_t, 5>{ u.iLevel, u.x, u.y, u.iWidth, u.iHeight }), (std::array<uint32_t, 5>{ 0, 0, 0, 4, 2 }));
        // Pixel (3, 1) of a map 4 wide is number 1 * 4 + 3 = 7. The whole map is sent even though
        // a single pixel changed.
        const uint8_t *q = static_cast<const uint8_t *>(u.pData) + 7 * 4;
        // The map holds red, green, blue, alpha, and the upload has the device's order: for
        // A8B8G8R8 the four bytes come out reversed.
        EXPECT_EQ((Px{ q[0], q[1], q[2], q[3] }), c.oUploaded);
        EXPECT_FALSE(p->IsDirty());
    }
}

// ---------------------------------------------------------------------------------------------
// Files and encoders

TEST_F(GFXPixelMapTest, FileKeepsStoredValueAndSizeAndReloadGivesZeroPixels)
{
    GFXPixelMap *p = static_cast<GFXPixelMap *>(s.Factory().CreatePersistantResource(Resource::kTypePixelMap, String("pm")));
    ASSERT_NE(p, nullptr);
    aMaps.push_back(p);
    ASSERT_TRUE(p->Resize(5, 7));
    p->SetStoredValue(0xA1B2C3D4u);
    ASSERT_TRUE(p->Save());
    const std::string sFile = s.ReadResourceFile(Resource::kTypePixelMap, "pm");
    ASSERT_GE(sFile.size(), 8u);
    // The file ends with the stored value, low byte first, then width 5 and height 7 as two bytes
    // each. The length is given because the literal contains zero bytes, where a plain C string
    // would end.
    EXPECT_EQ(sFile.substr(sFile.size() - 8), std::string("\xD4\xC3\xB2\xA1\x05\x00\x07\x00", 8));

    // A second name makes the factory build a new map from these bytes instead of finding the one
    // already loaded as "pm".
    s.AddResourceFile(Resource::kTypePixelMap, "copy", sFile);
    GFXPixelMap *q = static_cast<GFXPixelMap *>(s.Factory().GetResource(Resource::kTypePixelMap, String("copy")));
    ASSERT_NE(q, nullptr);
    aMaps.push_back(q);
    EXPECT_EQ(q->GetStoredValue(), 0xA1B2C3D4u);
    EXPECT_EQ(q->GetWidth(), 5);
    EXPECT_EQ(q->GetHeight(), 7);
    ASSERT_TRUE(q->Lock());
    // The file holds the size but no pixels, so the 5 * 7 = 35 pixels start at zero as after a
    // Resize.
    for (uint32_t i = 0; i < 35; ++i) ASSERT_EQ(q->GetPixels()[i].GetR8G8B8A8(), 0u);

    // Without its last 3 bytes the file breaks off inside the width, and loading must give null
    // rather than a map with half a size.
    s.AddResourceFile(Resource::kTypePixelMap, "cut", sFile.substr(0, sFile.size() - 3));
    EXPECT_EQ(s.Factory().GetResource(Resource::kTypePixelMap, String("cut")), nullptr);
}

TEST_F(GFXPixelMapTest, SaveToTextureEncodesWritesThroughTheCacheAndReloadsTheTexture)
{
    // The written file has to exist in the sandbox, because the texture "shot" is read again from
    // it.
    sCacheRoot = s.Tree().Root();
    GFXPixelMap *p = Map(3, 2);
    p->SetPixel(0, 0, Color(0x10203040));
    // Stands for a texture that is already in use under the name to be saved. Its width of 0 lets
    // the test see that a reload has taken place.
    GFXTexture *pShown = static_cast<GFXTexture *>(s.Factory().CreatePersistantResource(Resource::kTypeTexture, String("shot")));
    ASSERT_NE(pShown, nullptr);
    EXPECT_EQ(pShown->GetWidth(), 0);

    // No extension: a run-length TGA under the name plus ".tga"; the map ends unlocked.
    const size_t n = b.aUpdates.size();
    ASSERT_TRUE(p->SaveToTexture(String("shot"), 0, 0));
    EXPECT_FALSE(p->IsLocked());
    EXPECT_EQ(b.aUpdates.size(), n + 1);                        // the pending writes went up too
    ASSERT_EQ(aCacheWrites.size(), 1u);
    EXPECT_EQ(aCacheWrites[0].sName, "Resources/Textures/shot.tga");
    const std::vector<uint8_t> &t = aCacheWrites[0].aBytes;
    ASSERT_GE(t.size(), 18u);
    // Fields of the TGA header: byte 2 is the image type, 10 for run-length true colour, width and
    // height follow at 12 and 14 with the low byte first, and byte 16 holds the bits per pixel.
    EXPECT_EQ(t[2], 10);
    EXPECT_EQ(t[12] | (t[13] << 8), 3);
    EXPECT_EQ(t[14] | (t[15] << 8), 2);
    EXPECT_EQ(t[16], 32);
    uint32_t w = 0, h = 0, m = 0;
    std::vector<uint8_t> aBack(3 * 2 * 4);
    ASSERT_TRUE(ImageUtils::ReadHeaderInfosTGA(t.data(), uint32_t(t.size()), w, h, m));
    ASSERT_TRUE(ImageUtils::DecompressTGA(t.data(), uint32_t(t.size()), w, h, aBack.data()));
    // Decoding the file again checks the colour order from end to end: the bytes must come back as
    // they were drawn.
    EXPECT_EQ((Px{ aBack[0], aBack[1], aBack[2], aBack[3] }), (Px{ 0x10, 0x20, 0x30, 0x40 }));
    EXPECT_NE(pShown->GetWidth(), 0);                           // reloaded from the new file
    // This texture is not in the fixture's list, so it is released here or the count in TearDown
    // would not be 0.
    pShown->Release();

    // "name.JPG": a JPEG under the name as given, even for a map smaller than a JPEG's headers.
    GFXPixelMap *q = Map(1, 1, false);
    // The map is not locked, so saving doesn't depend on a lock. The extension is recognised in
    // capitals, and no second one is added to the name.
    ASSERT_TRUE(q->SaveToTexture(String("pic.JPG"), 0, 0));
    ASSERT_EQ(aCacheWrites.size(), 2u);
    EXPECT_EQ(aCacheWrites[1].sName, "Resources/Textures/pic.JPG");
    EXPECT_TRUE(ImageUtils::ReadHeaderInfosJPG(aCacheWrites[1].aBytes.data(), uint32_t(aCacheWrites[1].aBytes.size()), w, h));
    EXPECT_EQ(w, 1u);

    EXPECT_FALSE(q->SaveToTexture(String("pic.png"), 0, 0));    // unknown extension
    Kernel::GetInstance()->SetCacheCreateFileCallback(nullptr, nullptr);
    EXPECT_FALSE(q->SaveToTexture(String("pic"), 0, 0));        // the host offers no cache
    EXPECT_EQ(aCacheWrites.size(), 2u);
}

TEST_F(GFXPixelMapTest, SaveToTextureRefusesHostileNamesBeforeTheCache)
{
    GFXPixelMap *p = Map(2, 2, false);
    String sNul;
    // The count of 7 takes in the zero byte in the middle. Read as a C string the name would just
    // be "a", and its ending would go unseen.
    sNul.AddData(7, "a\0b.tga");
    // Covers steps to a parent folder, names that start at a root with either slash, a drive
    // letter and an empty name. Two dots in a row are refused even inside a file name, as in
    // "x..tga".
    const String aNames[] = { String("../up"), String("a/../../b.tga"), String("/abs.tga"), String("\\abs"), String("c:x.tga"),
                              String("x..tga"), sNul, String() };
    for (const String &n : aNames)
    {
        SCOPED_TRACE(n.GetSafeBuffer());
        EXPECT_FALSE(p->SaveToTexture(n, 0, 0));
    }
    EXPECT_TRUE(aCacheWrites.empty());
    // A plain subfolder is allowed, so the check is not simply a ban on slashes.
    EXPECT_TRUE(p->SaveToTexture(String("Shots/ok.tga"), 0, 0));
    ASSERT_EQ(aCacheWrites.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Drawing

TEST_F(GFXPixelMapTest, PixelWriterFollowsTheBlendMode)
{
    // One point of a line over the pixel p: what each mode makes of the pen colour.
    struct Case { uint8_t eMode; Px p; uint32_t iPen; Px oOut; };
    // Mode 0 moves each colour towards the pen by its alpha: 200 + (0 - 200) * 128 / 255 = 200 -
    // 100 = 100, and 10 + 245 * 128 / 255 = 10 + 122 = 132. Mode 2 multiplies and divides by 255,
    // and mode 3 adds and stops at 255, so 200 + 100 gives 255. Modes 4 and 5 blend colour like
    // mode 0 but add or subtract the pen's alpha: 100 + 128 = 228 and 100 - 64 = 36, held within 0
    // to 255.
    const Case aCases[] = {
        { 0, { 0, 0, 0, 255 },       0xFF000080, { 128, 0, 0, 255 } },     // decal over black
        { 0, { 200, 10, 0, 77 },     0x00FF0080, { 100, 132, 0, 77 } },    // signed division truncates
        { 0, { 9, 9, 9, 9 },         0xFFFFFF00, { 9, 9, 9, 9 } },         // transparent: nothing
        { 1, { 9, 9, 9, 9 },         0x01020300, { 1, 2, 3, 0 } },
        { 2, { 255, 128, 0, 255 },   0xFFFFFFFF, { 255, 128, 0, 255 } },
        { 2, { 255, 255, 255, 255 }, 0x00FF0000, { 0, 255, 0, 0 } },
        { 3, { 200, 10, 0, 255 },    0x64646401, { 255, 110, 100, 255 } },
        { 4, { 0, 0, 0, 100 },       0xFF000080, { 128, 0, 0, 228 } },
        { 4, { 0, 0, 0, 100 },       0xFF0000FF, { 255, 0, 0, 255 } },
        { 5, { 0, 0, 0, 100 },       0xFF000040, { 64, 0, 0, 36 } },
        { 5, { 0, 0, 0, 200 },       0x102030FF, { 0x10, 0x20, 0x30, 0 } }, // opaque pen makes it transparent
        { 6, { 9, 9, 9, 9 },         0xFFFFFFFF, { 9, 9, 9, 9 } },         // unknown mode: nothing
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(testing::Message() << int(c.eMode) << " " << std::hex << c.iPen);
        GFXPixelMap *p = Map(4, 4);
        Fill(p, c.p);
        p->SetBlendMode(c.eMode);
        p->SetPenColor(Color(c.iPen));
        // A line with equal ends gives one blended point. DrawPoint would not do here, because a
        // solid pen writes its colour without blending.
        p->DrawLine(1, 2, 1, 2);
        EXPECT_EQ(At(p, 1, 2), c.oOut);
        EXPECT_EQ(At(p, 0, 2), c.p);
    }
}

TEST_F(GFXPixelMapTest, PointsAndLines)
{
    GFXPixelMap *p = Map(8, 8);
    Fill(p, { 0, 0, 0, 255 });
    p->SetPenColor(Color(0xFF000080));
    // A single point outside lands on the nearest edge pixel, written as is.
    p->DrawPoint(100, 3);
    // The pen's alpha 0x80 is stored as it is. Blending over the black map would have given { 128,
    // 0, 0, 255 }.
    EXPECT_EQ(At(p, 7, 3), (Px{ 255, 0, 0, 128 }));

    // A line blends every point; both stepping branches, coordinates clamped.
    p->SetBlendMode(GFXPixelMap::kBlendModeReplace);
    p->SetPenColor(Color(0x000000FF));
    Fill(p, { 9, 9, 9, 9 });
    p->DrawLine(0, 0, 200, 2);                                  // to (7, 2): x steps
    // For each x the row is 2 * x / 7 rounded to the nearest: x = 1 gives 0.29 and stays on row 0,
    // x = 2 gives 0.57 and goes to row 1, x = 6 gives 1.71 and goes to row 2.
    const std::vector<std::pair<int, int>> aShallow = { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 1 }, { 4, 1 }, { 5, 1 }, { 6, 2 }, { 7, 2 } };
    for (auto [x, y] : aShallow) EXPECT_EQ(At(p, x, y), (Px{ 0, 0, 0, 255 })) << x << "," << y;
    EXPECT_EQ(At(p, 1, 1), (Px{ 9, 9, 9, 9 }));
    Fill(p, { 9, 9, 9, 9 });
    p->DrawLine(2, 7, 0, 0);                                    // y steps, negative directions
    int iCount = 0;
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) iCount += At(p, x, y)[3] == 255;
    // From row 7 to row 0 with both ends included, one point per row makes 8.
    EXPECT_EQ(iCount, 8);
    EXPECT_EQ(At(p, 2, 7)[3], 255);
    EXPECT_EQ(At(p, 0, 0)[3], 255);

    p->SetPenMode(GFXPixelMap::kPenModeNone);
    Fill(p, { 9, 9, 9, 9 });
    p->DrawLine(0, 0, 7, 7);
    p->DrawPoint(1, 1);
    EXPECT_EQ(At(p, 1, 1), (Px{ 9, 9, 9, 9 }));
}

TEST_F(GFXPixelMapTest, BrushesStampWithTheirOriginAndTheEdgeRule)
{
    GFXPixelMap *p = Map(8, 8);
    std::vector<uint32_t> aImage(64);
    // Red holds the pixel's number, 8 * y + x, so a stamped pixel tells which place of the image
    // it came from.
    for (uint32_t i = 0; i < 64; ++i) aImage[i] = 0xFF000000u | i;          // bytes: i, 0, 0, 255
    p->SetPixels(aImage.data());
    // A 3 x 3 brush from (1, 1)-(3, 3), given reversed.
    ASSERT_TRUE(p->CreateBrushFromRectangle(String("b"), 3, 3, 1, 1));
    // The corners are inclusive, so columns 1 to 3 make a width of 3. The getters return a pointer
    // because a name without a brush gives null, as checked below.
    EXPECT_EQ(*p->GetBrushWidth(String("b")), 3);
    p->SetBrushOrigin(String("b"), 1, 9);
    EXPECT_EQ(*p->GetBrushOriginX(String("b")), 1);
    EXPECT_EQ(*p->GetBrushOriginY(String("b")), 2);                          // held within the brush
    p->SetBrushOrigin(String("b"), 1, 1);
    EXPECT_EQ(p->GetBrushWidth(String("none")), nullptr);

    Fill(p, { 0, 0, 0, 0 });
    p->SetBlendMode(GFXPixelMap::kBlendModeReplace);
    p->SetPenMode(GFXPixelMap::kPenModeBrush);
    p->SetPenBrush(String("b"));
    // The origin is the brush pixel that lands on the point. With origin (1, 1) at (0, 0), brush
    // column 0 and row 0 would land at -1 and are cut off.
    p->DrawPoint(0, 0);
    // Map (0..1, 0..1) from brush columns and rows 1 and 2, i.e. the image's (2..3, 2..3).
    EXPECT_EQ(At(p, 0, 0)[0], 2 * 8 + 2);
    EXPECT_EQ(At(p, 1, 0)[0], 2 * 8 + 3);
    EXPECT_EQ(At(p, 0, 1)[0], 3 * 8 + 2);
    EXPECT_EQ(At(p, 1, 1)[0], 3 * 8 + 3);
    EXPECT_EQ(At(p, 2, 0)[3], 0);
    EXPECT_EQ(At(p, 0, 2)[3], 0);

    // Far past the right edge: brush column 0 lands on the last column.
    Fill(p, { 0, 0, 0, 0 });
    p->DrawPoint(20, 4);
    // Brush pixel (0, 0) is the image's (1, 1), number 9. With origin row 1 and the point at row
    // 4, the brush covers rows 3 to 5, so row 5 shows image row 3, number 25.
    EXPECT_EQ(At(p, 7, 3)[0], 1 * 8 + 1);
    EXPECT_EQ(At(p, 7, 5)[0], 3 * 8 + 1);
    EXPECT_EQ(At(p, 6, 4)[3], 0);

    // A pen colour other than white multiplies the brush.
    Fill(p, { 0, 0, 0, 0 });
    p->SetPenColor(Color(0x000000FF));
    p->DrawPoint(4, 4);
    // Each channel is the product divided by 255: the black pen takes red to 0, and alpha stays
    // 255 * 255 / 255 = 255.
    EXPECT_EQ(At(p, 4, 4), (Px{ 0, 0, 0, 255 }));

    // Choosing a name that has no brush is accepted, but drawing with it leaves the map alone, and
    // no brush is made for it.
    p->SetPenBrush(String("none"));
    Fill(p, { 7, 7, 7, 7 });
    p->DrawPoint(4, 4);
    EXPECT_EQ(At(p, 4, 4), (Px{ 7, 7, 7, 7 }));
    EXPECT_EQ(p->GetBrushCount(), 1u);
    p->DestroyBrush(String("b"));
    EXPECT_EQ(p->GetBrushCount(), 0u);
}

TEST_F(GFXPixelMapTest, RectanglesFillOrderedCornersAndTileBrushesFromTheirOrigin)
{
    GFXPixelMap *p = Map(16, 16);
    p->SetPenMode(GFXPixelMap::kPenModeNone);
    p->SetFillMode(GFXPixelMap::kFillModeSolid);
    p->SetFillColor(Color(0x0000FFFF));
    // The corners come in reverse order and are sorted. Both ends belong to the area, so it spans
    // columns and rows 2 to 10, 9 of each.
    p->DrawRectangle(10, 10, 2, 2);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
        {
            const bool bIn = x >= 2 && x <= 10 && y >= 2 && y <= 10;
            ASSERT_EQ(At(p, x, y)[2], bIn ? 255 : 0) << x << "," << y;
        }

    // A half-transparent pen blends the outline; each corner twice.
    Fill(p, { 0, 0, 0, 255 });
    p->SetFillMode(GFXPixelMap::kFillModeNone);
    p->SetPenMode(GFXPixelMap::kPenModeSolid);
    p->SetPenColor(Color(0xFF000080));
    p->DrawRectangle(2, 2, 5, 4);
    // Two outline edges share a corner. The first pass gives 128 and the second adds 127 * 128 /
    // 255 = 63, so red ends at 191, while the rest of the outline is drawn once and stays at 128.
    EXPECT_EQ(At(p, 2, 2)[0], 128 + 127 * 128 / 255);
    EXPECT_EQ(At(p, 5, 4)[0], 128 + 127 * 128 / 255);
    EXPECT_EQ(At(p, 3, 2)[0], 128);
    EXPECT_EQ(At(p, 2, 3)[0], 128);
    EXPECT_EQ(At(p, 3, 3)[0], 0);

    // A 2 x 1 brush of black and white tiles from its origin (1, 0), not from the corner.
    std::vector<uint32_t> aTile = { 0xFF000000u, 0xFFFFFFFFu, 0, 0 };
    Fill(p, { 0, 0, 0, 0 });
    p->SetPixels(aTile.data(), 2, 1);
    ASSERT_TRUE(p->CreateBrushFromRectangle(String("t"), 0, 0, 1, 0));
    p->SetBrushOrigin(String("t"), 1, 0);
    p->SetPenMode(GFXPixelMap::kPenModeNone);
    p->SetFillMode(GFXPixelMap::kFillModeBrush);
    p->SetFillBrush(String("t"));
    p->SetFillColor(Color(0xFFFFFFFF));
    p->SetBlendMode(GFXPixelMap::kBlendModeReplace);
    p->DrawRectangle(3, 5, 6, 5);
    // The brush column is (x + 1) mod 2 with x counted on the map: x = 3 gives 0, the black pixel,
    // and x = 4 gives 1, the white one.
    for (uint32_t x = 3; x <= 6; ++x) EXPECT_EQ(At(p, x, 5)[1], (x + 1) % 2 ? 255 : 0) << x;
}

// ---------------------------------------------------------------------------------------------
// Filters

TEST_F(GFXPixelMapTest, FiltersConvolveACopyWithClampedSamples)
{
    // Box on a uniform map: unchanged up to truncation; Laplace: every channel 0.
    GFXPixelMap *p = Map(6, 5);
    Fill(p, { 100, 150, 200, 255 });
    p->ApplyFilterBox(1);
    for (uint32_t i = 0; i < 30; ++i)
    {
        const Px v = At(p, i % 6, i / 6);
        for (int k = 0; k < 4; ++k) ASSERT_LE(Px({ 100, 150, 200, 255 })[k] - v[k], 1);
    }
    // The weights of this kernel cancel out over equal pixels, and alpha is filtered like the
    // colours, so it becomes 0 too.
    p->ApplyFilterLaplace();
    for (uint32_t i = 0; i < 30; ++i) ASSERT_EQ(At(p, i % 6, i / 6), (Px{ 0, 0, 0, 0 }));

    // An 8 x 2 map: "take the left neighbour" keeps column 0 (clamped), shifts the rest.
    GFXPixelMap *q = Map(8, 2);
    std::vector<uint32_t> aRow(16);
    // Red rises by 10 per pixel: row 0 holds 0 to 70 and row 1 holds 80 to 150.
    for (uint32_t i = 0; i < 16; ++i) aRow[i] = 0xFF000000u | (i * 10);
    q->SetPixels(aRow.data());
    // Clears the dirty state, so the upload counted further down can only come from the kernels.
    q->Unlock(true);
    ASSERT_TRUE(q->Lock());
    const size_t n = b.aUpdates.size();
    // Weights are laid out row by row with the pixel itself at index 4, so index 3 is its left
    // neighbour and index 7 in the next kernel is the one below.
    float aLeft[9] = { 0, 0, 0, 1, 0, 0, 0, 0, 0 };
    ASSERT_TRUE(q->ApplyCustomKernel(1, aLeft, 9));
    // Reading from a copy matters here: filtered in place, each pixel would take a neighbour that
    // had already been replaced, and the value of column 0 would run along the whole row.
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 8; ++x) EXPECT_EQ(At(q, x, y)[0], (y * 8 + (x ? x - 1 : 0)) * 10) << x;
    float aUp[9] = { 0, 0, 0, 0, 0, 0, 0, 1, 0 };               // row below the pixel (y + 1), clamped
    ASSERT_TRUE(q->ApplyCustomKernel(1, aUp, 9));
    // Works on the shifted map: the pixel below (3, 0) now holds (8 + 2) * 10 = 100. Row 1 has no
    // row below it, so its sample is clamped to itself and it keeps 100.
    EXPECT_EQ(At(q, 3, 0)[0], (8 + 2) * 10);
    EXPECT_EQ(At(q, 3, 1)[0], (8 + 2) * 10);
    q->Unlock(true);
    EXPECT_EQ(b.aUpdates.size(), n + 1);                        // the filtered map goes up

    // Sharpen on a uniform map keeps it (weights sum to 1).
    ASSERT_TRUE(q->Lock());
    Fill(q, { 40, 80, 120, 160 });
    q->ApplyFilterSharpen();
    EXPECT_EQ(At(q, 4, 1), (Px{ 40, 80, 120, 160 }));
}

TEST_F(GFXPixelMapTest, KernelLimitsAreRefusedWithAWarning)
{
    GFXPixelMap *p = Map(4, 4);
    Fill(p, { 1, 2, 3, 4 });
    std::vector<float> aWeights(35 * 35, 0.0f);
    ResourceSandbox::aWarnings.clear();
    // A kernel of radius r needs (2r + 1) * (2r + 1) weights. The count of 35 * 35 is right for
    // 17, so it is the radius that is refused here. The next two calls have a good radius with a
    // wrong count or no weights.
    EXPECT_FALSE(p->ApplyCustomKernel(17, aWeights.data(), 35 * 35));
    EXPECT_FALSE(p->ApplyCustomKernel(1, aWeights.data(), 8));
    EXPECT_FALSE(p->ApplyCustomKernel(1, nullptr, 9));
    // Returns nothing, so the fourth warning and the unchanged pixel are the only signs of the
    // refusal.
    p->ApplyFilterBox(17);
    EXPECT_EQ(ResourceSandbox::aWarnings.size(), 4u);
    EXPECT_EQ(At(p, 2, 2), (Px{ 1, 2, 3, 4 }));
    // 16 is the largest radius accepted, with 33 * 33 weights. They are all 0, so the result shows
    // that the kernel really ran.
    EXPECT_TRUE(p->ApplyCustomKernel(16, aWeights.data(), 33 * 33));
    EXPECT_EQ(At(p, 2, 2), (Px{ 0, 0, 0, 0 }));
    p->Unlock(false);
    EXPECT_FALSE(p->ApplyCustomKernel(1, aWeights.data(), 9));  // unlocked
    // These three return no result. On an unlocked map they just have to come back without harm.
    p->ApplyFilterGaussian(2);
    p->ApplyFilterMedian();
    p->ApplyFilterSobel();
}

// ---------------------------------------------------------------------------------------------
// Brushes from texture files

TEST_F(GFXPixelMapTest, BrushesFromTextureFiles)
{
    using namespace VelmoTest;
    GFXPixelMap *p = Map(4, 4, false);
    // Splits off a leading folder: "pk/t.tga" goes to pk/Resources/Textures/t.tga, and a name
    // without a slash goes to the Textures folder of the root.
    auto Add = [&]( const std::string &sFile, const ImageBytes &a ) {
        const size_t iSlash = sFile.rfind('/');
        const std::string sPack = iSlash == std::string::npos ? std::string() : sFile.substr(0, iSlash + 1);
        WriteBytes(s.Tree().Root() + "/" + sPack + "Resources/Textures/" + sFile.substr(sPack.size()), a);
    };
    const ImageBytes aDDS = MakeDDS(DDSOfRGB(2, 1, 24, false), { 1, 2, 3, 4, 5, 6 });   // B, G, R
    Add("c.dds", aDDS);
    Add("z.ddz", aDDS);
    // A good image next to the compressed one. Since loading "z" still fails, the compressed form
    // is looked for first and is not passed over.
    Add("z.dds", aDDS);
    Add("bad.dds", { 'n', 'o' });
    // The TGA is good, but bad.dds is tried before it, and its two bytes are no header. The call
    // fails there instead of going on to the next form.
    Add("bad.tga", MakeTGA(1, 1, 32, { 1, 2, 3, 4 }, false, false));
    Add("pk/t.tga", MakeTGA(1, 2, 32, { 1, 2, 3, 4, 5, 6, 7, 8 }, false, false));
    Add("a.dds", MakeDDS(DDSOfRGB(2, 1, 32, true, 0xFF000000u), { 1, 2, 3, 4, 5, 6, 7, 8 }));     // B, G, R, A

    ResourceSandbox::aWarnings.clear();
    EXPECT_FALSE(p->CreateBrushFromTexture(String("z"), String("z")));
    EXPECT_EQ(ResourceSandbox::aWarnings.size(), 1u);
    EXPECT_NE(ResourceSandbox::aWarnings[0].find("unhandled compression type"), std::string::npos);
    EXPECT_FALSE(p->CreateBrushFromTexture(String("bad"), String("bad")));    // the header stops the search
    EXPECT_FALSE(p->CreateBrushFromTexture(String("up"), String("../c")));
    EXPECT_FALSE(p->CreateBrushFromTexture(String("none"), String("missing")));
    EXPECT_EQ(p->GetBrushCount(), 0u);

    ASSERT_TRUE(p->CreateBrushFromTexture(String("c"), String("c")));          // 3 bytes widened
    const GFXPixelMap::Brush *c = p->GetBrush(String("c"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->iWidth, 2);
    EXPECT_EQ(c->iHeight, 1);
    // The file stores blue, green, red as 1, 2, 3, and the brush wants red first, hence 3, 2, 1.
    // The format has no alpha, so it is filled with 255.
    EXPECT_EQ(c->aPixels[0].GetA8B8G8R8(), 0x030201FFu);                   // bytes 3, 2, 1, 255
    EXPECT_EQ(c->aPixels[1].GetA8B8G8R8(), 0x060504FFu);
    ASSERT_TRUE(p->CreateBrushFromTexture(String("t"), String("pk/t")));       // 4 bytes copied
    // The second pixel is stored as 5, 6, 7, 8 in blue, green, red, alpha order and arrives as 7,
    // 6, 5, 8.
    EXPECT_EQ(p->GetBrush(String("t"))->aPixels[1].GetA8B8G8R8(), 0x07060508u);
    ASSERT_TRUE(p->CreateBrushFromTexture(String("a"), String("a")));          // 32-bit DDS: red and blue exchanged
    EXPECT_EQ(p->GetBrush(String("a"))->aPixels[0].GetA8B8G8R8(), 0x03020104u);
    EXPECT_EQ(p->GetBrush(String("a"))->aPixels[1].GetA8B8G8R8(), 0x07060508u);

    // The same file loaded a moment ago, so the refusal comes from the mode alone. The kernel is
    // shared, and the client mode is set again for the tests that follow.
    Kernel::GetInstance()->eMode = Kernel::kModeAuthoring;
    EXPECT_FALSE(p->CreateBrushFromTexture(String("c2"), String("c")));
    Kernel::GetInstance()->eMode = Kernel::kModeClient;
}

// The compressed form is probed as every other form is read: a pipe, a folder or a link leading out
// under its name ends the call at once with one warning naming the texture, even with a good image
// beside it, and the pipe's open never waits for a writer
TEST_F(GFXPixelMapTest, TheCompressedFormIsRefusedWhenNoFileOpensUnderItsName)
{
    using namespace VelmoTest;
    GFXPixelMap *p = Map(4, 4, false);
    const std::string sTextures = s.Tree().Root() + "/Resources/Textures/";
    // Lies beside the sandbox root and not in it, so the test removes it by hand at the end.
    const std::string sOutside = s.Tree().Root() + "-outside.ddz";
    // The content is a good image, so the link case can only be refused for where it leads.
    ASSERT_TRUE(WriteBytes(sOutside, MakeDDS(DDSOfRGB(2, 1, 24, false), { 1, 2, 3, 4, 5, 6 })));
    struct Case { const char *pName; std::function<void( const std::string & )> fMake; const char *pWhy; };
    const Case aCases[] = {
        { "pipe",   []( const std::string &f ) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },             "is not a regular file" },
        { "folder", []( const std::string &f ) { std::filesystem::create_directories(f); },               "is not a regular file" },
        { "link",   [&]( const std::string &f ) { std::filesystem::create_symlink(sOutside, f); },       "is outside the allowed folders" },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        // This form would load if the search went on, so the failure below shows that it stopped
        // at the compressed name.
        ASSERT_TRUE(WriteBytes(sTextures + c.pName + ".dds", MakeDDS(DDSOfRGB(2, 1, 24, false), { 1, 2, 3, 4, 5, 6 })));
        c.fMake(sTextures + c.pName + ".ddz");
        ResourceSandbox::aWarnings.clear();
        EXPECT_FALSE(p->CreateBrushFromTexture(String("b"), String(c.pName)));
        ASSERT_EQ(ResourceSandbox::aWarnings.size(), 1u);
        EXPECT_NE(ResourceSandbox::aWarnings[0].find(std::string("Local file '") + c.pName + "' " + c.pWhy), std::string::npos) << ResourceSandbox::aWarnings[0];
    }
    EXPECT_EQ(p->GetBrushCount(), 0u);
    std::filesystem::remove(sOutside);
}

TEST_F(GFXPixelMapTest, AnEmptyMapCannotBeLockedAndDrawsNothing)
{
    GFXPixelMap *p = Map(4, 4);
    // Whether a texture of size 0 can be made is up to the device, and the rest has a meaning only
    // if it can.
    if (!p->Resize(0, 0)) GTEST_SKIP() << "the device refuses empty textures";
    EXPECT_EQ(p->GetWidth(), 0);
    EXPECT_TRUE(p->GetPixels().IsEmpty());
    EXPECT_FALSE(p->IsLocked());
    EXPECT_FALSE(p->Lock());
    // Coordinates are normally clamped to the last pixel, but an empty map has none, so these
    // calls have to return before they touch pixel memory.
    p->DrawLine(0, 0, 5, 5);
    p->DrawRectangle(0, 0, 5, 5);
    p->ApplyFilterBox(1);
    EXPECT_FALSE(p->CreateBrushFromRectangle(String("b"), 0, 0, 1, 1));
}
