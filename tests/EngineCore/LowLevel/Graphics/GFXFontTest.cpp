/*
 * Tests GFXFont as a resource: code page lookup, loading and saving font files, and glyphs drawn
 * into texture pages for dynamic fonts. The fixture points the kernel at a temporary work path and
 * its own resource factory, and a texture backend records each creation and upload. Fonts come
 * from New, Named or Dynamic, which list them for release, and TearDown then expects the factory
 * to hold no resources. Warnings are collected through a log callback so that tests can compare
 * their text.
 */
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Unicode.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/ByteWriter.h"
#include "support/TempTree.h"
#include "support/TextureBackend.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;
using VelmoTest::TempTree;

namespace {

// The dynamic tests draw from this installed font. If it is absent, ReadAll returns an empty
// string and the check in Dynamic fails.
constexpr const char *kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<std::string> aWarnings;
// The callback receives no context, so the messages go to a vector at file level, which SetUp
// clears before installing it.
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }

// Binary mode keeps the font bytes exact for the comparisons with saved files. A file that cannot
// be opened gives an empty string.
std::string ReadAll( const char *pPath )
{
    std::ifstream s(pPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(s), std::istreambuf_iterator<char>());
}

std::string Utf8( uint32_t c )
{
    unsigned char a[8] = { };
    // The encoder returns the number of bytes it wrote, and that length, not a terminator, bounds
    // the string.
    const uint8_t n = Unicode::UCS4toUTF8(c, a);
    return std::string(reinterpret_cast<char *>(a), n);
}

// The code point iconv gives for one byte of a character set, 0 when it has none.
uint32_t Iconv( const char *pSet, uint8_t b )
{
    iconv_t cd = iconv_open("UCS-4LE", pSet);
    // An unsupported set gives a value that differs from 0, the answer for an undefined byte, so a
    // missing converter shows up as a mismatch instead of passing as an empty slot.
    if (cd == (iconv_t)-1) return 0xFFFFFFFFu;
    char in[1] = { char(b) };
    unsigned char out[4] = { };
    char *pIn = in, *pOut = reinterpret_cast<char *>(out);
    size_t nIn = 1, nOut = 4;
    const size_t r = iconv(cd, &pIn, &nIn, &pOut, &nOut);
    iconv_close(cd);
    // A byte counts as defined only if the conversion succeeded and filled all four output bytes.
    if (r == size_t(-1) || nOut != 0) return 0;
    // The output was requested as little endian, so it is put together byte by byte whatever the
    // host order.
    return uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16 | uint32_t(out[3]) << 24;
}

// A game that a test makes current to set its options.
class TestGame : public Game
{
public:
    TestGame( ) { }
};

class GFXFontTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        Kernel *k = Kernel::GetInstance();
        k->SetWorkPath(String(t.Root().c_str()));
        // The kernel holds a bare pointer to a member of this fixture, so TearDown has to clear it
        // before the fixture is destroyed.
        k->pResourceFactory = &oFactory;
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
    }
    void TearDown( ) override
    {
        // Fonts and textures go first, because the count below expects the factory to hold
        // nothing. A font left out of aFonts, or an extra reference taken by the font code, shows
        // up there.
        for (GFXFont *p : aFonts) p->Release();
        for (GFXTexture *p : aTextures) p->Release();
        Log::SetWarningCallback(nullptr);
        Kernel *k = Kernel::GetInstance();
        EXPECT_EQ(oFactory.GetLoadedPersistantResourceCount() + oFactory.GetLoadedTemporaryResourceCount(), 0u);
        k->pResourceFactory = nullptr;
        k->SetWorkPath(String());
        GFXFont::Shutdown();
    }
    // The fixture owns the font through aFonts; a test that releases it as well would drop one
    // reference too many.
    GFXFont *New( GFXFont::FontType e )
    {
        GFXFont *p = nullptr;
        EXPECT_TRUE(GFXFont::Create(e, &p));
        aFonts.push_back(p);
        return p;
    }
    // Creates the resource by name without reading anything. The test calls Load itself, which
    // reads the file that FontFile wrote under the same name.
    GFXFont *Named( const char *pName )
    {
        GFXFont *p = static_cast<GFXFont *>(oFactory.CreatePersistantResource(Resource::kTypeFont, String(pName)));
        aFonts.push_back(p);
        return p;
    }
    GFXFont *Dynamic( uint16_t iPreferred = 128 )
    {
        GFXFont *p = New(GFXFont::kFontTypeDynamic);
        // The size has to be set before the data, since loading the face already creates the first
        // page at the chosen size.
        p->DynamicFontSetPreferredTextureSize(iPreferred);
        const std::string s = ReadAll(kDejaVu);
        EXPECT_FALSE(s.empty());
        EXPECT_TRUE(p->DynamicFontSetData(s.data(), uint32_t(s.size())));
        return p;
    }
    void FontFile( const std::string &sName, const ByteWriter &w ) { t.AddFile("Resources/Fonts/" + sName + ".fnt", w.String()); }

    // Members are destroyed in reverse order, so the texture backend and the temporary tree
    // outlive the factory declared after them.
    TextureBackend              b;
    TempTree                    t;
    ResourceFactory             oFactory;
    std::vector<GFXFont *>      aFonts;
    std::vector<GFXTexture *>   aTextures;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Code pages and lookup

TEST_F(GFXFontTest, CodePageEdgeCases)
{
    GFXFont *f = New(GFXFont::kFontTypeStatic);
    struct Case { uint8_t iPage; uint32_t iCode; uint16_t iGlyph; };
    // Rows give page, code point and expected glyph, with 0 for no glyph. On page 2 both 0xE3 and
    // 0x103 end at 0xE3: the first keeps its own value as index, the second is found through the
    // table. On page 6, 0xFEFB and 0xFEFC are the two lam-alef ligatures.
    const Case aCases[] = {
        { 0, 0xE9, 0xE9 }, { 0, 0x20AC, 0x80 }, { 0, 0x4E00, 0 },
        { 2, 0xE3, 0xE3 }, { 2, 0x103, 0xE3 },
        { 15, 0x17D, 0xB4 }, { 15, 0xA4, 0xA4 },
        { 6, 0xFEFB, 0x7F }, { 6, 0xFEFC, 0x1F }, { 6, 0x644, 0xE4 },
        { 7, 0x20AF, 0xA5 }, { 5, 0x2014, 0x7F },
        { 3, 0x20AC, 0 },                                           // no table: empty char map
    };
    for (const Case &c : aCases)
    {
        // One font serves all rows, so setting a code page must fully replace the map of the page
        // before it.
        f->StaticFontSetCodePage(GFXFont::CodePage(c.iPage));
        EXPECT_EQ(f->GetGlyphIndexFromCharCode(c.iCode), c.iGlyph) << int(c.iPage) << " " << std::hex << c.iCode;
    }
    f->StaticFontSetCodePage(GFXFont::kCodePageArabic);
    EXPECT_EQ(f->StaticFontGetCharCodeFromGlyphIndex(0x1F), 0xFEFCu);
    f->StaticFontSetCodePage(GFXFont::CodePage(3));
    // Without a table the reverse lookup gives 0 as well, even for a plain ASCII index.
    EXPECT_EQ(f->StaticFontGetCharCodeFromGlyphIndex(0x41), 0u);
}

TEST_F(GFXFontTest, CodePageTablesMatchTheCharacterSets)
{
    // The flag tells whether 0x80 to 0x9F is compared. CP1252 has printable characters there,
    // whereas the ISO sets have control codes, for which the tables need not agree with iconv.
    struct Set { uint8_t iPage; const char *pName; bool bUpperControls; };
    const Set aSets[] = {
        { 0, "CP1252", true }, { 2, "ISO-8859-2", false }, { 5, "ISO-8859-5", false },
        { 7, "ISO-8859-7", false }, { 9, "ISO-8859-9", false }, { 15, "ISO-8859-15", false },
    };
    for (const Set &s : aSets)
    {
        const uint32_t *pTable = GFXFont::GetCodePageTable(s.iPage);
        ASSERT_NE(pTable, nullptr);
        for (uint32_t i = 0x20; i < 0x100; ++i)
        {
            // 0x7F is left out for every set because a table may put a character of its own there,
            // as page 5 does with 0x2014.
            if (i == 0x7F || (!s.bUpperControls && i >= 0x80 && i < 0xA0)) continue;
            EXPECT_EQ(pTable[i], Iconv(s.pName, uint8_t(i))) << s.pName << " " << std::hex << i;
        }
    }
    // Positions the tables fix themselves.
    EXPECT_EQ(GFXFont::GetCodePageTable(0)[0x0A], 0x0Au);
    // Unlike page 0, page 2 has no entry for the line feed.
    EXPECT_EQ(GFXFont::GetCodePageTable(2)[0x0A], 0u);
    EXPECT_EQ(GFXFont::GetCodePageTable(5)[0x7F], 0x2014u);
    EXPECT_EQ(GFXFont::GetCodePageTable(15)[0x85], 0x85u);
    // ISO 8859-7 leaves 0xAE undefined, and the table marks that with 0.
    EXPECT_EQ(GFXFont::GetCodePageTable(7)[0xAE], 0u);
    // The Arabic layout keeps every character that ISO 8859-6 defines.
    const uint32_t *pArabic = GFXFont::GetCodePageTable(6);
    for (uint32_t i = 0xA0; i < 0x100; ++i)
    {
        const uint32_t c = Iconv("ISO-8859-6", uint8_t(i));
        // Positions that ISO 8859-6 leaves undefined are not compared.
        if (c != 0) { EXPECT_EQ(pArabic[i], c) << std::hex << i; }
    }
    // A page without a table gives null, so a caller has to check before indexing.
    EXPECT_EQ(GFXFont::GetCodePageTable(1), nullptr);
}

TEST_F(GFXFontTest, NumericAndDynamicLookup)
{
    GFXFont *n = New(GFXFont::kFontTypeNumeric);
    const char *pText = "12.5%a\n\r-+/";
    // Digits map to their own value, then come '-' 10, '+' 11, '.' 12, '/' 13 and '%' 14. The
    // letter 'a' has no numeric glyph and takes 15; line feed and carriage return take 16 and 17.
    const uint16_t aExpected[] = { 1, 2, 12, 5, 14, 15, 16, 17, 10, 11, 13 };
    for (uint32_t i = 0; i < 11; ++i) EXPECT_EQ(n->GetGlyphIndexFromCharCode(uint8_t(pText[i])), aExpected[i]) << i;
    EXPECT_EQ(n->GetGlyphIndexFromCharCode(0x1031), 1);                // the low byte only
    // The count covers indexes 0 to 15, so the 16 and 17 given for line ends lie beyond the
    // glyphs.
    EXPECT_EQ(n->StaticFontGetGlyphCount(), 16u);
    GFXFont *d = New(GFXFont::kFontTypeDynamic);
    // Control characters get an index on page 0xFF, here 0xFF00 + 10, even with no face loaded.
    // They have no width but a full line of height.
    EXPECT_EQ(d->GetGlyphIndexFromCharCode(10), 0xFF0A);
    EXPECT_EQ(d->GetGlyphIndexFromCharCode(65), 0);
    EXPECT_EQ(d->GetGlyphWidth(0xFF0A), 0.0f);
    EXPECT_EQ(d->GetGlyphHeight(0xFF0A), 1.0f);
    EXPECT_EQ(New(GFXFont::kFontTypeNone)->GetGlyphIndexFromCharCode(65), 0);
}

TEST_F(GFXFontTest, StaticWidthsAndTexture)
{
    GFXFont *f = New(GFXFont::kFontTypeStatic);
    EXPECT_EQ(f->GetGlyphWidth(65), 1.0f);
    f->StaticFontSetGlyphWidth(65, 0.5f);
    // 0.5 * 255 is 127.5, which is cut to 127, not rounded. The two values after it are clamped to
    // the range 0 to 1 before storing.
    EXPECT_EQ(f->GetGlyphWidthByte(65), 127);
    f->StaticFontSetGlyphWidth(66, 7.0f);
    f->StaticFontSetGlyphWidth(67, -1.0f);
    EXPECT_EQ(f->GetGlyphWidthByte(66), 255);
    EXPECT_EQ(f->GetGlyphWidthByte(67), 0);
    GFXTexture *p = static_cast<GFXTexture *>(oFactory.CreateTemporaryResource(Resource::kTypeTexture));
    f->StaticFontSetTexture(p);
    f->StaticFontSetTexture(p);
    // One reference is the test's and one the font's. Setting the same texture a second time must
    // not add a third.
    EXPECT_EQ(p->GetRefCount(), 2u);
    p->Release();
    // The test has already given up its own reference, so this drops the last one and the factory
    // ends up empty for TearDown.
    f->StaticFontSetTexture(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Files

TEST_F(GFXFontTest, VersionOneStaticFontKeepsFullWidths)
{
    // The texture is registered under its full name beforehand. The file says just "Letters", and
    // the pushed pack name completes it to "Pk/Letters" during Load.
    GFXTexture *pTex = static_cast<GFXTexture *>(oFactory.CreatePersistantResource(Resource::kTypeTexture, String("Pk/Letters")));
    aTextures.push_back(pTex);
    // The low byte of 0x0201 is the kind, 1 for static, and the next byte is the code page, 2. The
    // widths of 9 are there to be ignored: a version 1 file leaves each glyph at 1.0.
    FontFile("Old", ByteWriter().Header("NcX", 1).U32(0x0201).U32(0).Str("Letters").Fill(256, 9));
    Kernel::GetInstance()->PushPackName(String("Pk/"));
    GFXFont *f = Named("Old");
    ASSERT_TRUE(f->Load());
    Kernel::GetInstance()->PopPackName();
    EXPECT_EQ(f->GetType(), GFXFont::kFontTypeStatic);
    EXPECT_EQ(f->StaticFontGetCodePage(), GFXFont::kCodePageISO8859_2);
    EXPECT_EQ(f->StaticFontGetTexture(), pTex);
    EXPECT_EQ(f->GetGlyphWidth(0x41), 1.0f);
    EXPECT_EQ(f->GetGlyphIndexFromCharCode(0x103), 0xE3);
    EXPECT_TRUE(aWarnings.empty());
    Array<ResourceRef, 0> aRefs;
    // The first search adds the texture to the array and returns true; the second finds nothing to
    // add.
    EXPECT_TRUE(f->SearchReferencedResources(Resource::kTypeTexture, aRefs, false, false));
    ASSERT_EQ(aRefs.GetCount(), 1u);
    EXPECT_FALSE(f->SearchReferencedResources(Resource::Type(0x7FFFFFFF), aRefs, false, false));   // already there
}

TEST_F(GFXFontTest, StaticFontTextureWarningsAndSave)
{
    ByteWriter w;
    // The widths make up the full 256 bytes, 200 of one value and 56 of another, so that a shifted
    // read would show at index 199 or 200.
    w.Header("NcX", 3).U32(0x0001).U32(0xABCD).Str("").Fill(200, 100).Fill(56, 255);
    FontFile("Empty", w);
    GFXFont *f = Named("Empty");
    ASSERT_TRUE(f->Load());
    ASSERT_EQ(aWarnings.size(), 1u);
    EXPECT_EQ(aWarnings[0], "Null Texture name, discarding it.");
    EXPECT_EQ(f->StaticFontGetTexture(), nullptr);
    EXPECT_EQ(f->GetGlyphWidthByte(199), 100);
    EXPECT_EQ(f->GetGlyphWidthByte(200), 255);
    // Saving must give back the same bytes, including the second word 0xABCD and the empty name of
    // the discarded texture.
    ASSERT_TRUE(f->Save());
    ByteWriter e;
    e.Header("NcX", 3).U32(0x0001).U32(0xABCD).Str("").Fill(200, 100).Fill(56, 255);
    EXPECT_EQ(t.Read("Resources/Fonts/Empty.fnt"), e.String());

    FontFile("Missing", ByteWriter().Header("NcX", 3).U32(0x0002).U32(0).Str("Nowhere").Fill(256, 1));
    aWarnings.clear();
    GFXFont *g = Named("Missing");
    ASSERT_TRUE(g->Load());
    ASSERT_FALSE(aWarnings.empty());
    // A texture that cannot be found costs a warning, not the load. Just the last message is
    // compared, so the lookup may log others before it.
    EXPECT_EQ(aWarnings.back(), "Invalid Texture 'Nowhere', discarding it.");
    EXPECT_TRUE(g->IsNumeric());
}

TEST_F(GFXFontTest, DynamicFontFileRoundTrip)
{
    const std::string sFont = ReadAll(kDejaVu);
    ByteWriter w;
    // After the kind and a second word, a dynamic font stores the preferred page size in 16 bits,
    // the byte length and then the face data itself.
    w.Header("NcX", 3).U32(0x0003).U32(5).U16(256).U32(uint32_t(sFont.size())).Chars(sFont);
    FontFile("Sans", w);
    GFXFont *f = Named("Sans");
    ASSERT_TRUE(f->Load());
    EXPECT_TRUE(f->IsDynamic());
    EXPECT_TRUE(f->DynamicFontHasFace());
    EXPECT_EQ(f->DynamicFontGetPreferredTextureSize(), 256);
    EXPECT_EQ(f->DynamicFontGetTextureSize(), 256);
    EXPECT_EQ(f->DynamicFontGetPageCount(), 1);
    ASSERT_TRUE(f->Save());
    // Loading has already created a page and drawn the space, yet the saved file equals the input:
    // pages and glyphs are rebuilt on load, not stored.
    EXPECT_EQ(t.Read("Resources/Fonts/Sans.fnt"), w.String());
}

TEST_F(GFXFontTest, HostileFilesLoadOrFailCleanly)
{
    struct Case { const char *pName; ByteWriter w; bool bLoads; bool bFace; };
    std::vector<Case> aCases;
    // Lengths the bytes left cannot hold and files cut short fail
    aCases.push_back({ "Past", ByteWriter().Header("NcX", 3).U32(3).U32(0).U16(512).U32(0xFFFFFF00u).Fill(10, 1), false, false });
    // The length fits, so the file reads to its end and loads, but the 64 bytes are no usable face
    // and the font stays without one.
    aCases.push_back({ "Garbage", ByteWriter().Header("NcX", 3).U32(3).U32(0).U16(512).U32(64).Fill(64, 0x5A), true, false });
    // Neither an unknown kind nor a higher version number makes Load fail.
    aCases.push_back({ "Kind7", ByteWriter().Header("NcX", 3).U32(7).U32(0).Fill(4, 0), true, false });
    aCases.push_back({ "Newer", ByteWriter().Header("NcX", 4).U32(1).U32(0).Str("").Fill(256, 1), true, false });
    aCases.push_back({ "Short", ByteWriter().Header("NcX", 3).U16(1), false, false });
    aCases.push_back({ "Name", ByteWriter().Header("NcX", 3).U32(1).U32(0).U32(0x7FFFFFFF), false, false });
    // 200 bytes of widths where 256 are needed.
    aCases.push_back({ "Widths", ByteWriter().Header("NcX", 3).U32(1).U32(0).Str("").Fill(200, 100), false, false });
    for (Case &c : aCases)
    {
        FontFile(c.pName, c.w);
        GFXFont *f = Named(c.pName);
        EXPECT_EQ(f->Load(), c.bLoads) << c.pName;
        EXPECT_EQ(f->DynamicFontHasFace(), c.bFace) << c.pName;
        uint16_t aGlyphs[8];
        uint32_t n = 0;
        uint16_t iCursor = 0xFFFF;
        // Converts after each load, failed or not, because a font must stay usable in whatever
        // state the file left it. Three characters may give at most three glyphs.
        f->ConvertTextToGlyphList(aGlyphs, 8, n, "abc", 3, iCursor, true);
        EXPECT_LE(n, 3u);
    }
}

// ---------------------------------------------------------------------------------------------
// Dynamic fonts on the device

TEST_F(GFXFontTest, FreshDynamicFontHoldsTheSpace)
{
    GFXFont *f = Dynamic(512);
    EXPECT_EQ(f->DynamicFontGetPageCount(), 1);
    // Slot 0 stands for no glyph, so the space drawn at load takes slot 1 and the first letter
    // gets 2.
    EXPECT_EQ(f->GetGlyphIndexFromCharCode(32), 1);
    EXPECT_FLOAT_EQ(f->GetGlyphWidth(1), 127.0f / 255.0f);
    EXPECT_EQ(f->GetGlyphHeight(1), 0.0f);
    EXPECT_EQ(f->GetGlyphYOffset(1), 0.0f);
    EXPECT_EQ(f->DynamicFontGetNextGlyphSlot(), 2);
    // The page texture is created while the face is loaded, before any test text is generated.
    ASSERT_EQ(b.aCreates.size(), 1u);
    EXPECT_EQ(b.aCreates[0].iWidth, 512u);
    EXPECT_EQ(b.aCreates[0].iHeight, 512u);

    // A letter: pixels in its cell, width and ink height, uploaded only when the page is asked for.
    ASSERT_TRUE(f->DynamicFontGenerateGlyphs("A", 1, true));
    const uint16_t g = f->GetGlyphIndexFromCharCode('A');
    EXPECT_EQ(g, 2);
    EXPECT_GT(f->GetGlyphWidth(g), 0.3f);
    EXPECT_GT(f->GetGlyphHeight(g), 0.3f);
    // Drawing changes the texel copy in memory. The upload waits until the page is asked for, and
    // asking again without new glyphs uploads nothing.
    EXPECT_TRUE(b.aUpdates.empty());
    EXPECT_NE(f->DynamicFontGetPageTexture(0), nullptr);
    EXPECT_EQ(b.aUpdates.size(), 1u);
    f->DynamicFontGetPageTexture(0);
    EXPECT_EQ(b.aUpdates.size(), 1u);
    EXPECT_EQ(f->DynamicFontGetPageTexture(1), nullptr);
    // Already generated: nothing new.
    f->DynamicFontGenerateGlyphs("AA", 2, false);
    // Characters that already have a slot are skipped, repeated ones included, so the next slot
    // stays at 3.
    EXPECT_EQ(f->DynamicFontGetNextGlyphSlot(), 3);
}

TEST_F(GFXFontTest, PageSizeChoice)
{
    struct Case { uint16_t iPreferred; int32_t iDeviceMax; uint32_t iOption; uint16_t iPage; };
    // The game option caps the size after rounding to the nearest power of two, a tie going down:
    // 300 and 384 give 256, 385 gives 512. An option of 0 sets no cap. The device maximum of 128
    // wins over a preferred 512. No page is smaller than 16, since it holds 16 by 16 cells and
    // each needs at least one texel.
    const Case aCases[] = {
        { 512, 4096, 300, 256 }, { 512, 4096, 384, 256 }, { 512, 4096, 385, 512 }, { 512, 128, 0, 128 },
        { 256, 4096, 0, 256 }, { 8, 4096, 0, 16 }, { 512, 4096, 4, 16 },
    };
    // The game's default options make the kernel's renderer once a device is up; its internal
    // resources must not come from this fixture's factory, which goes with the test.
    Kernel *k = Kernel::GetInstance();
    k->pResourceFactory = nullptr;
    TestGame oGame;
    k->pResourceFactory = &oFactory;
    for (const Case &c : aCases)
    {
        // Both limits have to be in place before Dynamic, because the page size is chosen when the
        // face is loaded.
        b.Caps().iMaxTextureSize = c.iDeviceMax;
        oGame.SetOption(Game::kOptionMaxDynamicFontSize, c.iOption, false);
        k->pCurrentGame = &oGame;
        GFXFont *f = Dynamic(c.iPreferred);
        // The game is a local of this test, so the kernel keeps it as current only while the font
        // is created.
        k->pCurrentGame = nullptr;
        EXPECT_EQ(f->DynamicFontGetTextureSize(), c.iPage) << c.iPreferred << " " << c.iDeviceMax << " " << c.iOption;
    }

    GFXFont *f = New(GFXFont::kFontTypeDynamic);
    struct Round { uint16_t n, iStored; };
    // The preferred size is rounded in the same way as it is stored: 768, halfway between 512 and
    // 1024, goes down and 769 goes up. The minimum of 16 does not apply here, so 1 stays 1.
    for (const Round &r : { Round{ 600, 512 }, Round{ 768, 512 }, Round{ 769, 1024 }, Round{ 0, 2 }, Round{ 1, 1 }, Round{ 3, 2 }, Round{ 64, 64 } })
    {
        f->DynamicFontSetPreferredTextureSize(r.n);
        EXPECT_EQ(f->DynamicFontGetPreferredTextureSize(), r.iStored) << r.n;
    }
}

TEST_F(GFXFontTest, GlyphWritesStayInTheirCells)
{
    GFXFont *f = Dynamic(128);                                      // cells of 8 texels
    const uint32_t iSize = 128, iCell = 8;
    // Holds the page as it was after the previous glyph, so each pass judges just the texels that
    // the newest glyph changed.
    std::vector<uint32_t> aBefore(iSize * iSize, 0);
    bool bWide = false;
    const uint32_t aCodes[] = { 'j', 'W', 'M', 0x2014, 0x2026, 'f', 0x4A, 0x1E9E, 0x2211, 'y', 0xFB03, '@', 0x263A };
    for (uint32_t c : aCodes)
    {
        const uint16_t iSlot = f->DynamicFontGetNextGlyphSlot();
        const std::string s = Utf8(c);
        f->DynamicFontGenerateGlyphs(s.data(), uint32_t(s.size()), true);
        // A code that did not receive the expected slot has no cell to check.
        if (f->GetGlyphIndexFromCharCode(c) != iSlot) continue;
        // 255 is the widest value a width byte can hold, so it marks a glyph that fills its cell,
        // where clipping matters.
        if (f->GetGlyphWidthByte(iSlot) == 255) bWide = true;
        const GFXColor *p = f->DynamicFontGetTexelCache();
        // Slots run left to right, with the first row at the highest y. Slot 2 starts at x 16 and
        // y 8 * 15 = 120.
        const uint32_t x0 = iCell * (iSlot % 16), y0 = iCell * (15 - iSlot / 16);
        for (uint32_t i = 0; i < iSize * iSize; ++i)
        {
            const uint32_t v = p[i].GetR8G8B8A8(), x = i % iSize, y = i / iSize;
            if (v != aBefore[i])
            {
                EXPECT_TRUE(x >= x0 && x < x0 + iCell && y >= y0 && y < y0 + iCell) << std::hex << c << " at " << x << "," << y;
            }
            aBefore[i] = v;
        }
    }
    // Without at least one such glyph the cell check would prove little.
    EXPECT_TRUE(bWide);                                             // a bitmap did reach past its cell
}

TEST_F(GFXFontTest, FullPageIsUploadedAndTheNextGlyphStartsAPage)
{
    GFXFont *f = Dynamic(64);
    uint32_t c = 0x21;
    // Codes that take no slot leave the counter alone, so the code limit keeps this loop finite.
    while (f->DynamicFontGetNextGlyphSlot() < 0xFF && c < 0x3000)
    {
        const std::string s = Utf8(c++);
        f->DynamicFontGenerateGlyphs(s.data(), uint32_t(s.size()), true);
    }
    ASSERT_EQ(f->DynamicFontGetNextGlyphSlot(), 0xFF);
    EXPECT_TRUE(b.aUpdates.empty());
    uint32_t iLast = 0;
    // Tries further codes until one takes slot 0xFF, the last of page 0; iLast ends up as that
    // code.
    while (f->DynamicFontGetNextGlyphSlot() == 0xFF)
    {
        iLast = c;
        const std::string s = Utf8(c++);
        f->DynamicFontGenerateGlyphs(s.data(), uint32_t(s.size()), true);
    }
    EXPECT_EQ(f->GetGlyphIndexFromCharCode(iLast), 0xFF);
    EXPECT_EQ(f->DynamicFontGetNextGlyphSlot(), 0x100);
    EXPECT_EQ(b.aUpdates.size(), 1u);                               // page 0 went up when full
    // Filling a page does not create the next one. Slot 0x100 is already due, but page 1 appears
    // when a glyph is drawn into it.
    EXPECT_EQ(f->DynamicFontGetPageCount(), 1);
    const std::string s = Utf8(0x3042);
    f->DynamicFontGenerateGlyphs(s.data(), uint32_t(s.size()), true);
    EXPECT_EQ(f->GetGlyphIndexFromCharCode(0x3042), 0x100);
    EXPECT_EQ(f->DynamicFontGetPageCount(), 2);
    // The high byte of an index is its page. The pages come out once each in order of first use, 1
    // and then 0, and the control index 0xFF0A adds none.
    const uint16_t aList[] = { 0x100, 1, 0xFF0A, 0x101, 2 };
    Array<uint8_t, 0> aPages;
    ASSERT_TRUE(f->DynamicFontComputeGlyphListPages(aList, 5, aPages));
    ASSERT_EQ(aPages.GetCount(), 2u);
    EXPECT_EQ(aPages[0], 1);
    EXPECT_EQ(aPages[1], 0);
}

TEST_F(GFXFontTest, ReloadAndImportStartTheSlotsAgain)
{
    const std::string sFont = ReadAll(kDejaVu);
    FontFile("Sans", ByteWriter().Header("NcX", 3).U32(3).U32(0).U16(128).U32(uint32_t(sFont.size())).Chars(sFont));
    GFXFont *f = Named("Sans");
    ASSERT_TRUE(f->Load());
    f->DynamicFontGenerateGlyphs("xyz", 3, true);
    // The space has slot 1 and x, y and z took 2 to 4.
    EXPECT_EQ(f->DynamicFontGetNextGlyphSlot(), 5);
    ASSERT_TRUE(f->Reload());
    EXPECT_EQ(f->DynamicFontGetPageCount(), 1);
    // Reload drops the generated glyphs and draws the space again. Any index kept from before is
    // stale: 'z' had slot 4 and gets 2 below.
    EXPECT_EQ(f->DynamicFontGetNextGlyphSlot(), 2);
    EXPECT_EQ(f->GetGlyphIndexFromCharCode('x'), 0);
    f->DynamicFontGenerateGlyphs("z", 1, true);
    EXPECT_EQ(f->GetGlyphIndexFromCharCode('z'), 2);

    // Importing a face from a file on disk starts over in the same way, and a missing file returns
    // false.
    EXPECT_TRUE(f->DynamicFontImportData(String(kDejaVu)));
    EXPECT_EQ(f->GetGlyphIndexFromCharCode('z'), 0);
    EXPECT_EQ(f->DynamicFontGetNextGlyphSlot(), 2);
    EXPECT_FALSE(f->DynamicFontImportData(String(t.Path("none.ttf").c_str())));
}

TEST_F(GFXFontTest, GenerationStopsBeforeTheControlPage)
{
    GFXFont *f = Dynamic(16);                                       // cells of one texel: cheap glyphs
    Log::Enable(false);
    // Slots 2 to 0xFEFF need 65278 glyphs, and the codes from 0x10000 up to 0x30000 offer about
    // twice as many. They also show that codes beyond 16 bits can be looked up.
    uint32_t iCode = 0x10000, iMisses = 0;
    while (iMisses < 64 && iCode < 0x30000)
    {
        const uint16_t iBefore = f->DynamicFontGetNextGlyphSlot();
        const std::string s = Utf8(iCode++);
        f->DynamicFontGenerateGlyphs(s.data(), uint32_t(s.size()), true);
        // A single code without a new slot does not prove that the font is full, so the loop waits
        // for 64 in a row.
        iMisses = f->DynamicFontGetNextGlyphSlot() == iBefore ? iMisses + 1 : 0;
    }
    Log::Enable(true);
    // Page 0xFF is reserved for control characters, so slots end at 0xFEFF and the pages are 0 to
    // 254. Going further would give a drawn glyph the index of a control character.
    EXPECT_EQ(f->DynamicFontGetNextGlyphSlot(), 0xFF00);
    EXPECT_EQ(f->DynamicFontGetPageCount(), 255);
    // Once the slots run out, a new code has no glyph, while the first one generated still has its
    // slot 2.
    EXPECT_EQ(f->GetGlyphIndexFromCharCode(iCode - 1), 0);
    EXPECT_EQ(f->GetGlyphIndexFromCharCode(0x10000), 0x0002);
    EXPECT_EQ(f->DynamicFontGetPageTexture(254) != nullptr, true);
}
