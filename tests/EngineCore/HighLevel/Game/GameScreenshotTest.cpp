// Screenshots: the three encoders against hand-written bytes and the image readers, and
// TakeScreenshot's names, formats, sizes, turns and destinations on the null device, whose
// frame copy a journal answers with a known pattern.

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceJournal.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"
#include "support/ImageFixtures.h"
#include "support/ResourceSandbox.h"
#include "support/TextureBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Bytes = std::vector<uint8_t>;

namespace {

// Checks screenshots in two stages. The encoder tests fill pixel buffers by hand and call the
// three encoders directly, which GameAccess makes reachable. The others run TakeScreenshot on a
// test device: CopyJournal answers the frame copy with a pattern that stores each pixel's own
// coordinates, and OnSave or OnCacheCreate collect the encoded bytes in shared vectors. ReadBMP
// and Picture::Source turn those bytes back into source coordinates, which are compared with At.
// The shared vectors and switches outlive a test, so SetUp resets them each time.
struct GameAccess : Game
{
    using Game::EncodeBMP;
    using Game::EncodeJPG;
    using Game::EncodeTGA;
};

// Turns hex text into bytes, two digits at a time: "424D" gives 0x42 and 0x4D. Spaces may stand
// between bytes but not inside one, and the digits must come in pairs, because the loop moves on
// by two characters for each byte.
Bytes Hex( const char *p )
{
    Bytes a;
    for (; *p; ++p)
    {
        if (*p == ' ') continue;
        a.push_back(uint8_t(std::strtoul(std::string(p, 2).c_str(), nullptr, 16)));
        ++p;
    }
    return a;
}

Bytes Of( const Buffer &b ) { return Bytes(b.GetData(), b.GetData() + b.GetDataSize()); }

// A pixel buffer of a layout holding these bytes
GFXPixelBuffer *Pixels( GFXPixelBuffer::PixelFormat e, uint32_t n, const Bytes &a )
{
    // The caller owns the returned buffer and releases it. The size n counts pixels, not bytes,
    // and the bytes given must not exceed what n pixels of that layout hold.
    GFXPixelBuffer *p = nullptr;
    EXPECT_TRUE(GFXPixelBuffer::Create(n, e, &p));
    if (!a.empty() && p->Lock(GFXPixelBuffer::kLockModeWrite, 0, 0))
    {
        std::memcpy(p->GetLockedData(0), a.data(), a.size());
        p->Unlock();
    }
    return p;
}

// ---------------------------------------------------------------------------------------------
// Encoders

const char *const kHeader24 = "424D 56000000 0000 0000 36000000 28000000 05000000 02000000 0100 1800 00000000 20000000 00000000 00000000 00000000 00000000";

TEST(GameScreenshotEncoders, BMPMatchesHandWrittenBytes)
{
    Bytes aRGB;
    // All 30 values differ, so a byte that lands in the wrong place shows up in the comparison.
    for (uint8_t i = 1; i <= 30; ++i) aRGB.push_back(i);             // 5 x 2 pixels of 3 bytes
    struct Case { GFXPixelBuffer::PixelFormat e; uint32_t w, h; Bytes aIn; std::string sExpected; };
    // The picture keeps the buffer's row order: the first pixel in, 01 02 03, is also the first
    // one out, as 03 02 01. Rows of 4-byte pixels are multiples of 4 already and get no padding.
    const Case aCases[] = {
        // 24 bits, rows of 15 bytes padded to 16; R, G, B exchanged into B, G, R
        { GFXPixelBuffer::kPixelFormatR8G8B8, 5, 2, aRGB, std::string(kHeader24) +
          "030201 060504 090807 0C0B0A 0F0E0D 00  121110 151413 181716 1B1A19 1E1D1C 00" },
        // B, G, R kept as they are
        { GFXPixelBuffer::kPixelFormatB8G8R8, 5, 2, aRGB, std::string(kHeader24) +
          "010203 040506 070809 0A0B0C 0D0E0F 00  101112 131415 161718 191A1B 1C1D1E 00" },
        // 32 bits: alpha kept
        { GFXPixelBuffer::kPixelFormatR8G8B8A8, 3, 1, Bytes(aRGB.begin(), aRGB.begin() + 12),
          "424D 42000000 0000 0000 36000000 28000000 03000000 01000000 0100 2000 00000000 0C000000 00000000 00000000 00000000 00000000"
          "03020104 07060508 0B0A090C" },
        { GFXPixelBuffer::kPixelFormatB8G8R8A8, 3, 1, Bytes(aRGB.begin(), aRGB.begin() + 12),
          "424D 42000000 0000 0000 36000000 28000000 03000000 01000000 0100 2000 00000000 0C000000 00000000 00000000 00000000 00000000"
          "01020304 05060708 090A0B0C" },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(int(c.e));
        GFXPixelBuffer *p = Pixels(c.e, c.w * c.h, c.aIn);
        Buffer b;
        ASSERT_TRUE(GameAccess::EncodeBMP(p, c.w, c.h, b));
        EXPECT_EQ(Of(b), Hex(c.sExpected.c_str()));
        p->Release();
    }

    // 101 pixels wide: rows of 303 bytes and one padding byte
    GFXPixelBuffer *p = Pixels(GFXPixelBuffer::kPixelFormatR8G8B8, 101 * 3, Bytes(101 * 3 * 3, 0xAB));
    Buffer b;
    ASSERT_TRUE(GameAccess::EncodeBMP(p, 101, 3, b));
    const Bytes a = Of(b);
    // A row of 303 bytes grows to 304, so three rows take 912 bytes and the whole picture 966 with
    // its 54 header bytes. Both sizes fit in 16 bits, so reading the two low bytes of each header
    // field is enough.
    ASSERT_EQ(a.size(), 54u + 304 * 3);
    EXPECT_EQ(a[34] | (a[35] << 8), 304 * 3);
    EXPECT_EQ(a[2] | (a[3] << 8), 304 * 3 + 54);
    // Byte 302 is the last colour byte of a row and byte 303 the padding. As the pixels are all
    // 0xAB, a zero can only come from the padding.
    for (uint32_t y = 0; y < 3; ++y) { EXPECT_EQ(a[54 + 304 * y + 302], 0xAB); EXPECT_EQ(a[54 + 304 * y + 303], 0); }

    // A buffer shorter than the picture, or of an unknown layout, is refused
    Buffer c;
    // The buffer holds 303 pixels and 101 x 4 needs 404. The refusal has to come before any
    // output, so the shared result buffer stays empty.
    EXPECT_FALSE(GameAccess::EncodeBMP(p, 101, 4, c));
    EXPECT_FALSE(GameAccess::EncodeTGA(p, 101, 4, c));
    EXPECT_FALSE(GameAccess::EncodeJPG(p, 101, 4, c));
    EXPECT_EQ(c.GetDataSize(), 0u);
    p->Release();
    GFXPixelBuffer *q = nullptr;
    EXPECT_FALSE(GFXPixelBuffer::Create(4, GFXPixelBuffer::PixelFormat(9), &q));
    EXPECT_FALSE(GameAccess::EncodeBMP(q, 2, 2, c));
    q->Release();
}

// The R, G, B bytes of a pixel of a buffer of that layout
void ToRGB( GFXPixelBuffer::PixelFormat e, const uint8_t *s, uint8_t *d )
{
    // The two orders differ only in their outer bytes; green is in the middle of both. Alpha is
    // left out, so callers compare it themselves.
    const bool bBGR = e == GFXPixelBuffer::kPixelFormatB8G8R8 || e == GFXPixelBuffer::kPixelFormatB8G8R8A8;
    d[0] = bBGR ? s[2] : s[0];
    d[1] = s[1];
    d[2] = bBGR ? s[0] : s[2];
}

// The TGA path loses nothing and is compared byte for byte, while JPEG is lossy and is held to
// error limits. Both readers give red, green, blue, so the input goes through ToRGB before it is
// compared.
TEST(GameScreenshotEncoders, JPEGAndTGAReadBackThroughTheImageReaders)
{
    const uint32_t w = 24, h = 16;
    for (auto e : { GFXPixelBuffer::kPixelFormatR8G8B8, GFXPixelBuffer::kPixelFormatR8G8B8A8,
                    GFXPixelBuffer::kPixelFormatB8G8R8, GFXPixelBuffer::kPixelFormatB8G8R8A8 })
    {
        SCOPED_TRACE(int(e));
        const uint32_t m = (e == GFXPixelBuffer::kPixelFormatR8G8B8 || e == GFXPixelBuffer::kPixelFormatB8G8R8) ? 3 : 4;
        // A smooth picture with an alpha ramp
        Bytes aIn(w * h * m);
        // Slow ramps keep the JPEG loss small. None of them wraps around a byte: the largest
        // values are 230, 225, 200 and, for alpha, 143.
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
            {
                uint8_t *q = &aIn[(y * w + x) * m];
                q[0] = uint8_t(x * 10); q[1] = uint8_t(y * 15); q[2] = uint8_t(200 - x * 4);
                if (m == 4) q[3] = uint8_t(x + y * 8);
            }
        GFXPixelBuffer *p = Pixels(e, w * h, aIn);

        Buffer oTGA;
        ASSERT_TRUE(GameAccess::EncodeTGA(p, w, h, oTGA));
        const Bytes t = Of(oTGA);
        EXPECT_EQ(t[2], 10);                                         // run-length true colour
        uint32_t tw = 0, th = 0, tm = 0;
        ASSERT_TRUE(ImageUtils::ReadHeaderInfosTGA(t.data(), uint32_t(t.size()), tw, th, tm));
        EXPECT_EQ(tw, w); EXPECT_EQ(th, h); EXPECT_EQ(tm, m);
        Bytes aTGA(w * h * m);
        ASSERT_TRUE(ImageUtils::DecompressTGA(t.data(), uint32_t(t.size()), w, h, aTGA.data()));
        for (uint32_t i = 0; i < w * h; ++i)
        {
            uint8_t rgb[3];
            ToRGB(e, &aIn[i * m], rgb);
            ASSERT_EQ(Bytes(&aTGA[i * m], &aTGA[i * m] + 3), Bytes(rgb, rgb + 3)) << i;   // exact, same row order
            if (m == 4) { ASSERT_EQ(aTGA[i * m + 3], aIn[i * m + 3]); }
        }

        Buffer oJPG;
        ASSERT_TRUE(GameAccess::EncodeJPG(p, w, h, oJPG));
        const Bytes j = Of(oJPG);
        uint32_t jw = 0, jh = 0;
        ASSERT_TRUE(ImageUtils::ReadHeaderInfosJPG(j.data(), uint32_t(j.size()), jw, jh));
        EXPECT_EQ(jw, w); EXPECT_EQ(jh, h);
        // The JPEG reader gives 3 bytes a pixel whatever the input layout, so the output is
        // indexed by i * 3 and the input by i * m.
        Bytes aJPG(w * h * 3);
        ASSERT_TRUE(ImageUtils::DecompressJPG(j.data(), uint32_t(j.size()), w, h, aJPG.data()));
        double fSum = 0;
        int iMax = 0;
        for (uint32_t i = 0; i < w * h; ++i)
        {
            uint8_t rgb[3];
            ToRGB(e, &aIn[i * m], rgb);
            for (int c = 0; c < 3; ++c)
            {
                const int d = std::abs(int(aJPG[i * 3 + c]) - int(rgb[c]));
                fSum += d;
                iMax = std::max(iMax, d);
            }
        }
        // The mean catches a shift spread over the whole picture, the maximum a few badly wrong
        // pixels that the mean would hide.
        EXPECT_LT(fSum / (w * h * 3), 3.0);
        EXPECT_LT(iMax, 32);
        p->Release();
    }

    // A picture smaller than the JPEG headers still fits its work area
    GFXPixelBuffer *p = Pixels(GFXPixelBuffer::kPixelFormatR8G8B8, 1, Bytes{ 255, 0, 0 });
    Buffer b;
    EXPECT_TRUE(GameAccess::EncodeJPG(p, 1, 1, b));
    p->Release();
}

// ---------------------------------------------------------------------------------------------
// TakeScreenshot

// Answers the render target's copy with a pattern: the pixel in column c of row r (bottom row
// first) holds c, r and their high bits; every other call runs.
class CopyJournal : public GFXDeviceJournal
{
public:
    // Device calls reach the journal only between construction and destruction; detaching keeps
    // them from going to an object that is gone.
    CopyJournal( )  { Attach(this); }
    ~CopyJournal( ) override { Attach(nullptr); }
    bool OnCall( const char *pName, const Arg *a, uint32_t n, int64_t &iAnswer ) override
    {
        // False lets the device carry out the call itself. Name and argument count must both match
        // before the arguments below are read by position.
        if (std::strcmp(pName, "CopyToPixelBuffer") != 0 || n != 5) return false;
        // Counted before bFail is looked at, so a copy made to fail still counts as an attempt; a
        // count of 0 means the capture was never reached.
        ++iCopies;
        iAnswer = bFail ? 0 : 1;
        auto *p = static_cast<GFXPixelBuffer *>(const_cast<void *>(a[0].pValue));
        const uint32_t w = uint32_t(a[3].iValue), h = uint32_t(a[4].iValue), m = p->GetPixelSize();
        if (!bFail && p->Lock(GFXPixelBuffer::kLockModeWrite, 0, 0))
        {
            for (uint32_t r = 0; r < h; ++r)
                for (uint32_t c = 0; c < w; ++c)
                {
                    uint8_t *q = p->GetLockedData(r * w + c);
                    // One byte cannot hold 639 or 479, so the third byte carries the high bits,
                    // column low and row high. Column 639, row 479 gives 127, 223 and 0x12.
                    q[0] = uint8_t(c); q[1] = uint8_t(r); q[2] = uint8_t((c >> 8) | ((r >> 8) << 4));
                    if (m == 4) q[3] = 255;
                }
            p->Unlock();
        }
        return true;
    }
    bool        bFail   = false;
    uint32_t    iCopies = 0;
};

// One delivery to a callback. Cache writes carry no user, so their pPlayer is null.
struct Saved { GamePlayer *pPlayer; std::string sName; Bytes aBytes; };
std::vector<Saved> aSaved;
std::vector<Saved> aCacheWrites;
bool bSaveAnswer = true;
std::string sCacheRoot;

// Records the delivery before answering, so a save answered with false still appears in aSaved.
bool OnSave( GamePlayer *pPlayer, const String &sName, const Buffer &b, void * )
{
    aSaved.push_back({ pPlayer, sName.GetSafeBuffer(), Of(b) });
    return bSaveAnswer;
}

bool OnCacheCreate( const String &sName, const Buffer &b, void * )
{
    aCacheWrites.push_back({ nullptr, sName.GetSafeBuffer(), Of(b) });
    // With a root set, the bytes also go to disk, where a resource can load them again; otherwise
    // the write is only recorded.
    if (!sCacheRoot.empty()) VelmoTest::WriteBytes(sCacheRoot + "/" + sName.GetSafeBuffer(), Of(b));
    return true;
}

// A BMP's size and the pattern values at its corners (column, row of the source)
struct Picture
{
    uint32_t w = 0, h = 0;
    uint32_t Source( uint32_t x, uint32_t y ) const         // bottom-up row y
    {
        // Rounds a row up to a multiple of 4 bytes, as the encoder does: 5 pixels are 15 bytes,
        // and 15 + 3 with the two low bits cleared is 16.
        const uint32_t iStride = (w * 3 + 3) & ~3u;
        const uint8_t *q = &a[54 + y * iStride + x * 3];    // B, G, R = high bits, row, column
        // Undoes the journal's packing: 127 with high bits 2 is column 639, and 223 with high bits
        // 1 is row 479. The result holds the column in the low 16 bits and the row above them.
        return (uint32_t(q[2]) | (uint32_t(q[0]) & 0x0F) << 8) | (uint32_t(q[1]) | (uint32_t(q[0]) >> 4) << 8) << 16;
    }
    Bytes a;
};

Picture ReadBMP( const Bytes &a )
{
    Picture o;
    // Anything too short or without the BMP mark gives a picture of size 0 with no bytes, so the
    // size must be checked before Source is called.
    if (a.size() < 54 || a[0] != 'B' || a[1] != 'M') return o;
    o.w = a[18] | (a[19] << 8);
    o.h = a[22] | (a[23] << 8);
    o.a = a;
    return o;
}
// Packs a column and a row the way Source returns them, so the two compare directly.
uint32_t At( uint32_t c, uint32_t r ) { return c | (r << 16); }

class GameScreenshotTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        // The log output is kept and switched off for the test; TearDown puts it back as its last
        // step, after the kernel has shut down.
        pSavedOutput = Log::pOutputFile;
        Log::SetOutputFile(nullptr);
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        pSandbox = std::make_unique<VelmoTest::ResourceSandbox>();
        pBackend = std::make_unique<TextureBackend>();
        pBackend->Caps().iMaxTextureSize = 2048;
        pBackend->Caps().bNonPowerOfTwoTextures = true;
        // Borrowed from the test device without a reference of its own, which is why TearDown
        // clears the pointer before the device and the kernel go.
        k.pMainRenderTarget = pBackend->oDevice.GetDefaultRenderTarget();
        ASSERT_NE(k.pMainRenderTarget, nullptr);
        // The expected sizes and corner coordinates in the tests below are built on a 640 x 480
        // frame.
        ASSERT_EQ(k.pMainRenderTarget->GetWidth(), 640);
        ASSERT_EQ(k.pMainRenderTarget->GetHeight(), 480);
        std::filesystem::create_directories(pSandbox->Tree().Root() + "/Resources/Textures");
        k.SetCacheCreateFileCallback(OnCacheCreate, nullptr);
        aSaved.clear();
        aCacheWrites.clear();
        bSaveAnswer = true;
        sCacheRoot.clear();
        g = k.pGameFactory->CreateEmptyGame();
        ASSERT_NE(g, nullptr);
        pPlayer = g->CreatePlayer(0, 0, 0);
        ASSERT_EQ(g->GetDefaultPlayer(), pPlayer);
        g->SetPlayerFileSaveCallback(OnSave, nullptr);
    }
    void TearDown( ) override
    {
        // The game goes first, while the kernel and the device it was made with still exist. It
        // can be null when SetUp stopped at a failed assertion.
        if (g) g->Release();
        k.SetCacheCreateFileCallback(nullptr, nullptr);
        k.pMainRenderTarget = nullptr;                          // the test device's own
        pBackend.reset();
        pSandbox.reset();
        k.Shutdown();
        Log::SetOutputFile(pSavedOutput);
    }

    Kernel &k = *Kernel::GetInstance();
    std::unique_ptr<VelmoTest::ResourceSandbox> pSandbox;
    std::unique_ptr<TextureBackend> pBackend;
    // As a member it is attached before SetUp runs and stays attached until after TearDown.
    CopyJournal oCopies;
    Game *g = nullptr;
    GamePlayer *pPlayer = nullptr;
    FILE *pSavedOutput = nullptr;
};

TEST_F(GameScreenshotTest, NameAndDestinationChooseTheFormat)
{
    struct Case { const char *pName; bool bToCache; bool bResult; Bytes aMagic; };
    const Case aCases[] = {
        { "shot.bmp",   false, true,  { 'B', 'M' } },
        { "shot.JPG",   false, true,  { 0xFF, 0xD8 } },                 // lowered: JPEG
        { "shot.tga",   false, true,  { 0, 0, 10 } },
        { "shot.png",   false, false, { } },
        { "shot",       false, false, { } },                            // no format outside the cache
        { "shot",       true,  true,  { 0, 0, 10 } },                   // the cache's TGA, under "shot.tga"
        { "pics/a.jpg", true,  true,  { 0xFF, 0xD8 } },
        { "a.Bmp",      true,  true,  { 'B', 'M' } },
        { "a.gif",      true,  false, { } },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        aSaved.clear();
        aCacheWrites.clear();
        EXPECT_EQ(g->TakeScreenshot(String(c.pName), c.bToCache, 0, 0), c.bResult);
        const std::vector<Saved> &aOut = c.bToCache ? aCacheWrites : aSaved;
        // A screenshot has a single destination: the list of the other one must stay empty,
        // whether the call succeeds or not.
        EXPECT_TRUE((c.bToCache ? aSaved : aCacheWrites).empty());
        if (!c.bResult) { EXPECT_TRUE(aOut.empty()); continue; }
        ASSERT_EQ(aOut.size(), 1u);
        // The one successful row without a dot is the cache's "shot", which is stored as
        // "shot.tga".
        const std::string sName = std::string(c.pName) + (std::strchr(c.pName, '.') ? "" : ".tga");
        // Cache names arrive completed by the kernel, while the user's callback gets the name just
        // as the caller gave it.
        if (c.bToCache) { EXPECT_EQ(aOut[0].sName, Kernel::BuildCompleteFileNameForCaching(String(sName.c_str())).GetSafeBuffer()); }
        else            { EXPECT_EQ(aOut[0].sName, sName); EXPECT_EQ(aOut[0].pPlayer, pPlayer); }
        // The length is checked first because the next line would otherwise read past the end of a
        // shorter output.
        ASSERT_GE(aOut[0].aBytes.size(), c.aMagic.size());
        EXPECT_EQ(Bytes(aOut[0].aBytes.begin(), aOut[0].aBytes.begin() + long(c.aMagic.size())), c.aMagic);
    }
}

TEST_F(GameScreenshotTest, NamesThatLeaveTheCacheFolderAreRefusedBeforeAnyWrite)
{
    String sControl("a\x01.tga");
    // Covers steps to a parent folder at the start and in the middle, a leading slash of either
    // kind and a drive prefix.
    const char *aNames[] = { "../x.tga", "a/../../b.tga", "/abs.tga", "\\abs.tga", "c:x.tga", "..\\x", "" };
    for (const char *pName : aNames)
    {
        SCOPED_TRACE(pName);
        EXPECT_FALSE(g->TakeScreenshot(String(pName), true, 0, 0));
    }
    EXPECT_FALSE(g->TakeScreenshot(sControl, true, 0, 0));
    EXPECT_TRUE(aCacheWrites.empty());
    EXPECT_EQ(oCopies.iCopies, 0u);                             // refused before the capture
    EXPECT_TRUE(g->TakeScreenshot(String("ok/x..y.tga"), true, 0, 0));  // dots inside a segment are fine
}

TEST_F(GameScreenshotTest, NeedsADefaultUserAndASaveCallbackEvenForTheCache)
{
    g->SetPlayerFileSaveCallback(nullptr, nullptr);
    EXPECT_FALSE(g->TakeScreenshot(String("a.tga"), true, 0, 0));
    EXPECT_FALSE(g->TakeScreenshot(String("a.tga"), false, 0, 0));
    g->SetPlayerFileSaveCallback(OnSave, nullptr);
    // Without this user the game has no default one, and even a cache write is refused although it
    // never calls the user's callback. pPlayer is stale until the user is created again below.
    g->DestroyPlayer(0);
    EXPECT_FALSE(g->TakeScreenshot(String("a.tga"), true, 0, 0));
    EXPECT_FALSE(g->TakeScreenshot(String("a.tga"), false, 0, 0));
    EXPECT_TRUE(aSaved.empty());
    EXPECT_TRUE(aCacheWrites.empty());
    EXPECT_EQ(oCopies.iCopies, 0u);
    pPlayer = g->CreatePlayer(0, 0, 0);

    // A failing callback, a failing copy and no render target fail
    bSaveAnswer = false;
    EXPECT_FALSE(g->TakeScreenshot(String("a.tga"), false, 0, 0));
    // The callback was reached and then answered false, so the bytes were delivered once although
    // the call failed.
    EXPECT_EQ(aSaved.size(), 1u);
    bSaveAnswer = true;
    oCopies.bFail = true;
    EXPECT_FALSE(g->TakeScreenshot(String("a.tga"), false, 0, 0));
    oCopies.bFail = false;
    GFXRenderTarget *pTarget = k.pMainRenderTarget;
    k.pMainRenderTarget = nullptr;
    EXPECT_FALSE(g->TakeScreenshot(String("a.tga"), false, 0, 0));
    k.pMainRenderTarget = pTarget;
    // Still 1: neither the failed copy nor the missing render target got as far as the callback.
    EXPECT_EQ(aSaved.size(), 1u);
    EXPECT_TRUE(g->TakeScreenshot(String("a.tga"), false, 0, 0));
}

TEST_F(GameScreenshotTest, ResamplesOnlyWhenBothSizesAreGivenAndBothDiffer)
{
    struct Case { uint16_t w, h; uint32_t iWidth, iHeight; };
    // A size of 0 on either side, or a side equal to the frame's, drops the whole request: 320 x
    // 480 gives 640 x 480, not a picture squeezed in one direction.
    const Case aCases[] = {
        { 0, 0, 640, 480 }, { 320, 0, 640, 480 }, { 0, 240, 640, 480 },
        { 320, 480, 640, 480 }, { 640, 240, 640, 480 },                 // one size equal to the source's
        { 320, 240, 320, 240 }, { 1000, 10, 1000, 10 },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h);
        aSaved.clear();
        ASSERT_TRUE(g->TakeScreenshot(String("s.bmp"), false, c.w, c.h));
        ASSERT_EQ(aSaved.size(), 1u);
        const Picture p = ReadBMP(aSaved[0].aBytes);
        EXPECT_EQ(p.w, c.iWidth);
        EXPECT_EQ(p.h, c.iHeight);
        // For 320 x 240 a row is 960 bytes, so the picture has 54 + 960 * 240 = 230454 bytes.
        EXPECT_EQ(aSaved[0].aBytes.size(), 54u + ((c.iWidth * 3 + 3) & ~3u) * c.iHeight);
    }
    // Halved: each pixel the average of a 2 x 2 block (column 2x + 0.5 truncated)
    aSaved.clear();
    ASSERT_TRUE(g->TakeScreenshot(String("s.bmp"), false, 320, 240));
    const Picture p = ReadBMP(aSaved[0].aBytes);
    // Pixel (10, 20) covers columns 20 and 21 and rows 40 and 41. The averages 20.5 and 40.5 are
    // cut to 20 and 40, and the high bits are 0 throughout.
    EXPECT_EQ(p.Source(10, 20), At(20, 40));
}

TEST_F(GameScreenshotTest, TurnsByQuarterTurnsToMatchTheViewportRotation)
{
    struct Case { int16_t iRotation; uint32_t w, h; };
    // A quarter turn exchanges width and height, a half turn keeps them. The order matters,
    // because the last check picks 90 and -90 by their positions 1 and 2.
    const Case aCases[] = { { 0, 640, 480 }, { 90, 480, 640 }, { -90, 480, 640 }, { 180, 640, 480 }, { -180, 640, 480 } };
    std::vector<uint32_t> aBottomLeft;
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.iRotation);
        pBackend->oDevice.SetViewportRotation(c.iRotation);
        aSaved.clear();
        ASSERT_TRUE(g->TakeScreenshot(String("s.bmp"), false, 0, 0));
        const Picture p = ReadBMP(aSaved[0].aBytes);
        ASSERT_EQ(p.w, c.w);
        ASSERT_EQ(p.h, c.h);
        // The source corners land on the picture's corners, in turning order
        const uint32_t aCorners[4] = { At(0, 0), At(639, 0), At(639, 479), At(0, 479) };   // BL, BR, TR, TL
        // Read around the picture in the same order as the source corners, so a pure turn appears
        // as a cyclic shift; a mirrored picture matches no shift.
        const uint32_t aSeen[4] = { p.Source(0, 0), p.Source(p.w - 1, 0), p.Source(p.w - 1, p.h - 1), p.Source(0, p.h - 1) };
        int iShift = -1;
        // The four corners all differ, so at most one shift can match, and iShift stays -1 when
        // none does.
        for (int s = 0; s < 4; ++s)
        {
            bool bAll = true;
            for (int i = 0; i < 4; ++i) bAll = bAll && aSeen[i] == aCorners[(i + s) % 4];
            if (bAll) iShift = s;
        }
        ASSERT_NE(iShift, -1) << "not a pure turn";
        if (c.iRotation == 0) { EXPECT_EQ(iShift, 0); }
        // Shift 2 means that the bottom left corner shows the source's top right pixel, (639,
        // 479).
        if (std::abs(c.iRotation) == 180) { EXPECT_EQ(iShift, 2); }
        // Either direction of a quarter turn passes here, as shift 1 or 3; that the two directions
        // differ is checked after the loop.
        if (std::abs(c.iRotation) == 90) { EXPECT_EQ(iShift % 2, 1); }
        aBottomLeft.push_back(uint32_t(iShift));
    }
    EXPECT_NE(aBottomLeft[1], aBottomLeft[2]);                  // 90 and -90 turn opposite ways
    pBackend->oDevice.SetViewportRotation(0);
}

TEST_F(GameScreenshotTest, ACacheWriteReloadsTheLoadedTextureOfThatName)
{
    // Makes OnCacheCreate write real bytes to the sandbox, which the reload needs to read.
    sCacheRoot = pSandbox->Tree().Root();
    // No picture of that name exists yet, so the texture starts with width 0, and a later width
    // can only come from the reload.
    GFXTexture *pShown = static_cast<GFXTexture *>(pSandbox->Factory().CreatePersistantResource(Resource::kTypeTexture, String("shot")));
    ASSERT_NE(pShown, nullptr);
    EXPECT_EQ(pShown->GetWidth(), 0);
    // Both sizes differ from the frame's, so the picture is resampled to 64 x 48, and the texture
    // must take that width.
    ASSERT_TRUE(g->TakeScreenshot(String("shot"), true, 64, 48));
    ASSERT_EQ(aCacheWrites.size(), 1u);
    const Bytes &t = aCacheWrites[0].aBytes;
    ASSERT_GE(t.size(), 18u);
    EXPECT_EQ(t[12] | (t[13] << 8), 64);
    EXPECT_EQ(t[14] | (t[15] << 8), 48);
    EXPECT_EQ(pShown->GetWidth(), 64);                          // reloaded from the new file
    // Gives back the test's own reference while the sandbox that made the texture still exists.
    pShown->Release();
}

} // namespace
