// The OpenGL back-end's resource operations against the recording OpenGL table: the calls made for
// every create, update and destroy path, and the refusals.

#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GLRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using R = GLRecorder;

namespace {

// File-level because OnWarning gets no user pointer; SetUp empties the list.
std::vector<std::string> aWarnings;
void OnWarning( int, const char *p ) { aWarnings.emplace_back(p); }

// Expected calls give their arguments as numbers, pointers included. A double holds whole numbers
// exactly up to 2^53, which keeps ordinary user-space addresses distinct.
double Addr( const void *p ) { return double(reinterpret_cast<uintptr_t>(p)); }

// A texture as the off-screen objects see it: usage, device handle and the non-power-of-two bit
struct TestTexture : GFXTexture
{
    // The state bit decides the attachment target the tests expect: GL_TEXTURE_RECTANGLE_ARB with
    // it, GL_TEXTURE_2D without it.
    TestTexture( Usage e, GFXHandle h, bool bNonPowerOfTwo = false )
    {
        eUsage = e;
        iHardwareHandle = h;
        iStateFlags = bNonPowerOfTwo ? kStateNonPowerOfTwo : 0;
    }
    // The handles are invented numbers, so the base destructor must not find one.
    ~TestTexture( ) override { iHardwareHandle = 0; }
};

// Gives the tests an OpenGL device without window or driver: the calls end in the recorder, which
// also supplies names and answers to queries. The capabilities start switched on, and a test turns
// off the one it is about.
class GLResourcesTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
        InstallGLResourceVariants(GFXDevice::oVariantsGL);
        d.SetDriver(GFXDevice::kDriverOpenGL);
        // No Init runs here, so the flag is set by hand; the create operations refuse to work
        // without it, as the buffer test shows.
        d.SetInitialized(true);
        GFXDevice::Caps &c = d.MutableCaps();
        c.bMultitexture = c.bStaticVertexBuffers = c.bDynamicVertexBuffers = c.bStaticIndexBuffers = c.bDynamicIndexBuffers = true;
        c.bMipmaps = c.bRectangleTextures = c.bDepthTextures = c.bPixelBufferObjects = c.bFramebufferObjects = true;
        c.bCubeMapTextures = c.bDrawBuffers = c.bAutoMipmapGeneration = true;
        // Four different limits, so that a check against the wrong one is noticed: a width of 1025
        // is within the 2D limit but too large for a rectangle, and 512 is too large for a volume.
        c.iMaxTextureSize = 2048;
        c.iMaxRectangleTextureSize = 1024;
        c.iMaxVolumeTextureSize = 256;
        c.iMaxCubeMapTextureSize = 512;
        rec.Install();
    }
    void TearDown( ) override
    {
        rec.Uninstall();
        d.SetInitialized(false);
        Log::SetWarningCallback(nullptr);
    }
    // Every call after the first one named pName (inclusive)
    std::vector<std::string> From( const char *pName ) const
    {
        // Texts() and aCalls run in parallel: the name is compared in one and the full text is
        // taken from the other at the same index.
        std::vector<std::string> a = rec.Texts(), b;
        bool bOn = false;
        for (size_t i = 0; i < a.size(); ++i)
        {
            // Once on, it stays on. A name that was never called gives an empty list, so a
            // comparison with expected calls fails.
            bOn = bOn || rec.aCalls[i].sName == pName;
            if (bOn) b.push_back(a[i]);
        }
        return b;
    }
    // Shortens the many 2D creations. The pixel buffer's handle is kept in hLastPixelBuffer, which
    // the next call overwrites; it is 0 if the texture got none.
    bool Create2D( GFXHandle &h, uint32_t eFormat, uint32_t w, uint32_t hh, uint32_t iMips, const void *p, uint64_t n, uint32_t eData,
                   uint32_t eUsage = 0, uint32_t iBorder = 0 )
    {
        GFXHandle hPixels = 0, hSecond = 0;
        const bool b = d.CreateHardwareTexture2D(h, eFormat, w, hh, iMips, eUsage, 0, p, n, eData, hPixels, hSecond, iBorder);
        hLastPixelBuffer = hPixels;
        return b;
    }

    GFXDeviceTestAccess d;
    GLRecorder          rec;
    GFXHandle           hLastPixelBuffer = 0;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Buffers

TEST_F(GLResourcesTest, BuffersAreMadeForTheUsagesTheCapabilitiesAllow)
{
    // A start value other than 0 and 1 shows that the handle really was written by the call.
    GFXHandle h = 7;
    ASSERT_TRUE(d.CreateHardwareVertexBuffer(h, 32, 4096, 1, 0, 0));
    EXPECT_EQ(h, 1u);
    // Usage 1 becomes GL_STREAM_DRAW_ARB. The store is sized without data, which is the 0 in third
    // place, and the binding is put back to 0 so that later pointer calls do not refer to this
    // buffer.
    EXPECT_EQ(rec.Texts(), (std::vector<std::string>{
        R::Text("glGenBuffersARB", 1), R::Text("glBindBufferARB", GL_ARRAY_BUFFER_ARB, 1),
        R::Text("glBufferDataARB", GL_ARRAY_BUFFER_ARB, 4096, 0, GL_STREAM_DRAW_ARB), R::Text("glBindBufferARB", GL_ARRAY_BUFFER_ARB, 0) }));
    rec.Clear();
    GFXHandle i = 0;
    ASSERT_TRUE(d.CreateHardwareIndexBuffer(i, 2, 600, 0, 0));
    // Third call, after the name and the binding; usage 0 becomes GL_STATIC_DRAW_ARB.
    EXPECT_EQ(rec.Texts()[2], R::Text("glBufferDataARB", GL_ELEMENT_ARRAY_BUFFER_ARB, 600, 0, GL_STATIC_DRAW_ARB));
    EXPECT_EQ(d.LiveVertexBuffers().GetCount(), 1u);
    EXPECT_EQ(d.LiveIndexBuffers().GetCount(), 1u);

    // Refusals: the capability of the usage, an unknown usage, an uninitialised device, no name
    struct Case { const char *pName; bool bStatic, bDynamic, bInit; uint32_t iUsage; GLuint iFirstName; };
    // Every row breaks one condition and keeps the others. A first name of 0 makes the recorder
    // hand out 0, which is no valid buffer name and so counts as a failure.
    for (const Case &k : { Case{ "no static", false, true, true, 0, 5 }, Case{ "no dynamic", true, false, true, 1, 5 },
                           Case{ "usage 2", true, true, true, 2, 5 }, Case{ "uninitialised", true, true, false, 0, 5 },
                           Case{ "name 0", true, true, true, 0, 0 } })
    {
        d.MutableCaps().bStaticVertexBuffers = k.bStatic;
        d.MutableCaps().bDynamicVertexBuffers = k.bDynamic;
        d.SetInitialized(k.bInit);
        rec.iNextName = k.iFirstName;
        // A refusal has to overwrite the old value, so that the caller is not left with a handle
        // that looks valid.
        GFXHandle hh = 9;
        EXPECT_FALSE(d.CreateHardwareVertexBuffer(hh, 32, 64, k.iUsage, 0, 0)) << k.pName;
        EXPECT_EQ(hh, 0u) << k.pName;
    }
    d.SetInitialized(true);
    // Still the one buffer from the start: a refused creation must not enter the live list.
    EXPECT_EQ(d.LiveVertexBuffers().GetCount(), 1u);
}

TEST_F(GLResourcesTest, ADiscardUpdateRespecifiesTheWholeStore)
{
    // The update gets just a handle, an offset and a byte count, so the discard path has to ask
    // OpenGL for the store's size and usage; these are the recorder's answers.
    rec.oIntegers[GL_BUFFER_SIZE_ARB] = { 65536 };
    rec.oIntegers[GL_BUFFER_USAGE_ARB] = { GL_STREAM_DRAW_ARB };
    const uint8_t aBytes[16] = { };
    // Only option 1 discards; 0 and 2 must write into the existing store.
    for (uint32_t iOption : { 0u, 1u, 2u })
    {
        rec.Clear();
        ASSERT_TRUE(d.UpdateHardwareVertexBuffer(4, 32, 16, aBytes, iOption));
        std::vector<std::string> aExpected = { R::Text("glBindBufferARB", GL_ARRAY_BUFFER_ARB, 4) };
        if (iOption == 1)
        {
            aExpected.push_back(R::Text("glGetBufferParameterivARB", GL_ARRAY_BUFFER_ARB, GL_BUFFER_SIZE_ARB));
            aExpected.push_back(R::Text("glGetBufferParameterivARB", GL_ARRAY_BUFFER_ARB, GL_BUFFER_USAGE_ARB));
            // The new store has the full 65536 bytes, not the 16 of the update, or the range
            // outside the update would no longer exist. Passing no data lets the driver give out
            // fresh memory and not wait for draws that still use the old.
            aExpected.push_back(R::Text("glBufferDataARB", GL_ARRAY_BUFFER_ARB, 65536, 0, GL_STREAM_DRAW_ARB));
        }
        aExpected.push_back(R::Text("glBufferSubDataARB", GL_ARRAY_BUFFER_ARB, 32, 16, Addr(aBytes)));
        aExpected.push_back(R::Text("glBindBufferARB", GL_ARRAY_BUFFER_ARB, 0));
        EXPECT_EQ(rec.Texts(), aExpected) << "option " << iOption;
    }
    rec.Clear();
    // Handle 0 and missing data are both refused before anything is bound, so not a single call is
    // recorded.
    EXPECT_FALSE(d.UpdateHardwareIndexBuffer(0, 0, 16, aBytes, 0));
    EXPECT_FALSE(d.UpdateHardwareIndexBuffer(3, 0, 16, nullptr, 0));
    EXPECT_TRUE(rec.aCalls.empty());
}

TEST_F(GLResourcesTest, DestroyingTwiceIsHarmless)
{
    GFXHandle v = 0, r = 0, s = 0;
    ASSERT_TRUE(d.CreateHardwareVertexBuffer(v, 32, 64, 0, 0, 0));
    ASSERT_TRUE(d.CreateHardwareRenderBuffer(r, 15, 64, 32, s));
    rec.Clear();
    // The first round sets the handles to 0, and the second must then do nothing; the list below
    // covers both rounds together.
    for (int i = 0; i < 2; ++i)
    {
        d.DestroyHardwareVertexBuffer(v);
        d.DestroyHardwareRenderBuffer(r, s);
    }
    EXPECT_EQ(rec.Names(), (std::vector<std::string>{ "glDeleteBuffersARB", "glDeleteRenderbuffersEXT" }));
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(r, 0u);
    EXPECT_EQ(d.LiveVertexBuffers().GetCount(), 0u);
    EXPECT_EQ(d.LiveRenderBuffers().GetCount(), 0u);
}

TEST_F(GLResourcesTest, RenderBuffersAreDepthOnly)
{
    struct Case { uint32_t eFormat; GLenum eInternal; };
    // An eInternal of 0 marks a format that must be refused. Formats 14, 15 and 16 map to 32, 24
    // and 16 depth bits.
    for (const Case &k : { Case{ 14, GL_DEPTH_COMPONENT32 }, Case{ 15, GL_DEPTH_COMPONENT24 }, Case{ 16, GL_DEPTH_COMPONENT16 },
                           Case{ 3, 0 }, Case{ 17, 0 } })
    {
        rec.Clear();
        GFXHandle h = 5, s = 0;
        const bool b = d.CreateHardwareRenderBuffer(h, k.eFormat, 64, 32, s);
        EXPECT_EQ(b, k.eInternal != 0) << k.eFormat;
        // The format is checked before a name is generated, so a refusal leaves no call behind and
        // nothing to delete.
        if (!b) { EXPECT_EQ(h, 0u); EXPECT_TRUE(rec.aCalls.empty()); continue; }
        // The expected name is h itself, because rec.Clear() empties the call list but lets the
        // names count on.
        EXPECT_EQ(rec.Texts(), (std::vector<std::string>{
            R::Text("glGenRenderbuffersEXT", 1), R::Text("glBindRenderbufferEXT", GL_RENDERBUFFER_EXT, h),
            R::Text("glRenderbufferStorageEXT", GL_RENDERBUFFER_EXT, k.eInternal, 64, 32),
            R::Text("glBindRenderbufferEXT", GL_RENDERBUFFER_EXT, 0) }));
    }
    // With the capability off, format 15 is refused as well, although it was accepted above.
    d.MutableCaps().bFramebufferObjects = false;
    GFXHandle h = 0, s = 0;
    EXPECT_FALSE(d.CreateHardwareRenderBuffer(h, 15, 64, 32, s));
}

// ---------------------------------------------------------------------------------------------
// 2D textures

TEST_F(GLResourcesTest, TwoDimensionalTexturesFollowTheFormatTable)
{
    // The capability that a row switches off; a row has one at most, so its refusal has a single
    // cause.
    enum Tweak { kNone, kNoRectangles, kNoDepth, kNoMipmaps };
    struct Case
    {
        const char *pName;
        uint32_t    eFormat, eData, w, h, iMips;
        uint64_t    iBytes;                                 // payload given; ~0: no data
        Tweak       eTweak;
        bool        bOk;
        GLenum      eTarget, eInternal, ePixels, eType;     // ePixels 0: compressed upload
        std::vector<uint64_t> aOffsets;                     // level offsets uploaded (also before a refusal)
        bool        bNamed;                                 // a name was generated (and deleted on failure)
    };
    const uint64_t kNoData = ~uint64_t(0);
    // Byte counts follow from size and format: "rgba 64x32" needs 64 * 32 * 4 = 8192, and "bgra"
    // with two levels 64 + 16 = 80. If eData differs from a compressed eFormat, plain pixels go
    // through glTexImage2D and the driver compresses them. Depth rows expect a null pointer even
    // where a payload is given, as in "depth16". Refusals for size or level count come before a
    // name exists, those for the format or a short payload after it.
    const std::vector<Case> aCases = {
        { "rgb",            1, 1, 4, 4, 1, 48, kNone, true, GL_TEXTURE_2D, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, { 0 }, true },
        { "rgba 64x32",     3, 3, 64, 32, 1, 8192, kNone, true, GL_TEXTURE_2D, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, { 0 }, true },
        { "bgra",           5, 5, 4, 4, 2, 80, kNone, true, GL_TEXTURE_2D, GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, { 0, 64 }, true },
        { "dxt1",           11, 11, 8, 8, 4, 56, kNone, true, GL_TEXTURE_2D, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, { 0, 32, 40, 48 }, true },
        { "dxt1 short",     11, 11, 8, 8, 4, 55, kNone, false, GL_TEXTURE_2D, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, { 0, 32, 40 }, true },
        { "dxt1 from rgb",  11, 1, 4, 4, 1, 48, kNone, true, GL_TEXTURE_2D, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_RGB, GL_UNSIGNED_BYTE, { 0 }, true },
        { "dxt3",           12, 12, 8, 4, 1, 32, kNone, true, GL_TEXTURE_2D, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, { 0 }, true },
        { "dxt3 from rgba", 12, 3, 4, 4, 1, 64, kNone, true, GL_TEXTURE_2D, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_RGBA, GL_UNSIGNED_BYTE, { 0 }, true },
        { "dxt5 2 levels",  13, 13, 4, 4, 2, 32, kNone, true, GL_TEXTURE_2D, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, { 0, 16 }, true },
        { "dxt5 from rgba", 13, 3, 4, 4, 1, 64, kNone, true, GL_TEXTURE_2D, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_RGBA, GL_UNSIGNED_BYTE, { 0 }, true },
        { "dxt1 from rgba", 11, 3, 4, 4, 1, 64, kNone, false, GL_TEXTURE_2D, 0, 0, 0, { }, true },
        { "depth32",        14, 0, 16, 16, 1, kNoData, kNone, true, GL_TEXTURE_2D, GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, { ~uint64_t(0) }, true },
        { "depth24",        15, 9, 16, 16, 1, kNoData, kNone, true, GL_TEXTURE_2D, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, { ~uint64_t(0) }, true },
        { "depth16",        16, 3, 16, 16, 1, 4, kNone, true, GL_TEXTURE_2D, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, { ~uint64_t(0) }, true },
        { "depth refused",  15, 15, 16, 16, 1, kNoData, kNoDepth, false, GL_TEXTURE_2D, 0, 0, 0, { }, true },
        { "565",            22, 22, 4, 2, 1, 16, kNone, true, GL_TEXTURE_2D, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, { 0 }, true },
        { "4444",           27, 27, 2, 4, 1, 16, kNone, true, GL_TEXTURE_2D, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, { 0 }, true },
        { "format 2",       2, 2, 4, 4, 1, 48, kNone, false, GL_TEXTURE_2D, 0, 0, 0, { }, true },
        { "format 23",      23, 23, 4, 4, 1, 48, kNone, false, GL_TEXTURE_2D, 0, 0, 0, { }, true },
        { "rectangle",      3, 3, 100, 64, 1, 25600, kNone, true, GL_TEXTURE_RECTANGLE_ARB, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, { 0 }, true },
        { "no rectangles",  3, 3, 100, 64, 1, 25600, kNoRectangles, false, 0, 0, 0, 0, { }, false },
        { "above max",      3, 3, 4096, 4, 1, kNoData, kNone, false, 0, 0, 0, 0, { }, false },
        { "rect above max", 3, 3, 1025, 4, 1, kNoData, kNone, false, 0, 0, 0, 0, { }, false },
        { "no mipmaps",     3, 3, 4, 4, 2, 80, kNoMipmaps, false, 0, 0, 0, 0, { }, false },
        { "width 0",        3, 3, 0, 4, 1, 80, kNone, false, 0, 0, 0, 0, { }, false },
        { "mips 0",         3, 3, 4, 4, 0, 80, kNone, false, 0, 0, 0, 0, { }, false },
        { "no data",        3, 3, 4, 4, 3, kNoData, kNone, true, GL_TEXTURE_2D, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, { ~uint64_t(0), ~uint64_t(0), ~uint64_t(0) }, true },
    };
    // Larger than the biggest payload in the table, the 25600 bytes of "rectangle".
    std::vector<uint8_t> aPayload(32768, 0x5A);
    for (const Case &k : aCases)
    {
        SCOPED_TRACE(k.pName);
        GFXDevice::Caps &c = d.MutableCaps();
        // All three are written for every row, so a capability switched off by one row is on again
        // in the next.
        c.bRectangleTextures = k.eTweak != kNoRectangles;
        c.bDepthTextures = k.eTweak != kNoDepth;
        c.bMipmaps = k.eTweak != kNoMipmaps;
        rec.Clear();
        // Names restart at 3, so a row's expected handle does not depend on the rows before it.
        rec.iNextName = 3;
        const void *p = k.iBytes == kNoData ? nullptr : aPayload.data();
        GFXHandle h = 99;
        EXPECT_EQ(Create2D(h, k.eFormat, k.w, k.h, k.iMips, p, k.iBytes == kNoData ? 0 : k.iBytes, k.eData), k.bOk);
        EXPECT_EQ(h, k.bOk ? 3u : 0u);
        EXPECT_EQ(rec.Count("glGenTextures"), k.bNamed ? 1u : 0u);
        // A name generated before the refusal has to be deleted again; an earlier refusal has
        // nothing to delete.
        EXPECT_EQ(rec.Count("glDeleteTextures"), k.bNamed && !k.bOk ? 1u : 0u);
        // Holds for every row because each accepted texture is destroyed at the end of its round.
        EXPECT_EQ(d.LiveTextures2D().GetCount(), k.bOk ? 1u : 0u);
        if (k.bNamed)
        {
            // Unit 0 is selected before the bind, since glBindTexture acts on whichever unit is
            // active.
            EXPECT_EQ(rec.Texts()[1], R::Text("glActiveTextureARB", GL_TEXTURE0_ARB));
            EXPECT_EQ(rec.Texts()[2], R::Text("glBindTexture", k.eTarget, 3));
        }
        // The uploads, level by level, from their offsets into the payload
        std::vector<std::string> aUploads, aExpected;
        // Both kinds of upload go into one list in call order, so a level sent through the wrong
        // function is noticed too. rfind at position 0 tests for a prefix.
        for (const std::string &s : rec.Texts())
            if (s.rfind("glTexImage2D", 0) == 0 || s.rfind("glCompressedTexImage2DARB", 0) == 0) aUploads.push_back(s);
        uint32_t w = k.w, hh = k.h;
        for (size_t i = 0; i < k.aOffsets.size(); ++i)
        {
            // An offset of ~0 stands for a level specified without data, for which the pointer
            // must be null.
            const double fData = k.aOffsets[i] == ~uint64_t(0) ? 0.0 : Addr(aPayload.data() + k.aOffsets[i]);
            if (k.ePixels == 0)
            {
                // A 4 x 4 block has 8 bytes in DXT1 and 16 in DXT3 and DXT5. Rounding up counts
                // partial blocks in full: 8 x 8 in DXT1 gives 2 * 2 * 8 = 32 bytes, and 2 x 2
                // still gives 8.
                const uint32_t iBlock = k.eFormat == 11 ? 8 : 16;
                aExpected.push_back(R::Text("glCompressedTexImage2DARB", k.eTarget, i, k.eInternal, w, hh, 0,
                                            ((w + 3) / 4) * ((hh + 3) / 4) * iBlock, fData));
            }
            else
                aExpected.push_back(R::Text("glTexImage2D", k.eTarget, i, k.eInternal, w, hh, 0, k.ePixels, k.eType, fData));
            // A side halves until it reaches 1 and then stays there, so 8 x 8 runs 8, 4, 2, 1 over
            // its four levels.
            w = w > 1 ? w / 2 : 1;
            hh = hh > 1 ? hh / 2 : 1;
        }
        EXPECT_EQ(aUploads, aExpected);
        if (k.bOk)
        {
            GFXHandle hPixels = 0, hSecond = 0;
            // Takes the texture out of the live list before the next row counts it.
            d.DestroyHardwareTexture2D(h, hPixels, hSecond);
            EXPECT_EQ(h, 0u);
        }
    }
}

// A four-level DXT1 payload written byte by byte: 8 x 8 (four blocks), 4 x 4, 2 x 2 and 1 x 1
// (one block each) - 56 bytes; the same payload one byte short is refused before its last level.
TEST_F(GLResourcesTest, AFourLevelDXT1PayloadAndTheSameOneByteShort)
{
    std::vector<uint8_t> aPayload;
    for (int iBlock = 0; iBlock < 7; ++iBlock)
    {
        // The block number goes into the fifth byte, 0x00 to 0x66 in steps of 0x11, so the seven
        // blocks differ from one another.
        const uint8_t aBlock[8] = { 0x00, 0xF8, 0x1F, 0x00, uint8_t(0x11 * iBlock), 0x55, 0xAA, 0xFF };  // red and blue ends, indices
        aPayload.insert(aPayload.end(), aBlock, aBlock + 8);
    }
    ASSERT_EQ(aPayload.size(), 56u);
    GFXHandle h = 0;
    ASSERT_TRUE(Create2D(h, 11, 8, 8, 4, aPayload.data(), aPayload.size(), 11));
    const GLenum eDXT1 = GL_COMPRESSED_RGB_S3TC_DXT1_EXT;
    // The complete list, so any additional call fails the test too. The addresses show how the
    // levels follow each other without gaps: 32 bytes, then 8, 8 and 8. With more than one level,
    // the minifying filter is a mipmap filter.
    EXPECT_EQ(rec.Texts(), (std::vector<std::string>{
        R::Text("glGenTextures", 1), R::Text("glActiveTextureARB", GL_TEXTURE0_ARB), R::Text("glBindTexture", GL_TEXTURE_2D, 1),
        R::Text("glCompressedTexImage2DARB", GL_TEXTURE_2D, 0, eDXT1, 8, 8, 0, 32, Addr(&aPayload[0])),
        R::Text("glCompressedTexImage2DARB", GL_TEXTURE_2D, 1, eDXT1, 4, 4, 0, 8, Addr(&aPayload[32])),
        R::Text("glCompressedTexImage2DARB", GL_TEXTURE_2D, 2, eDXT1, 2, 2, 0, 8, Addr(&aPayload[40])),
        R::Text("glCompressedTexImage2DARB", GL_TEXTURE_2D, 3, eDXT1, 1, 1, 0, 8, Addr(&aPayload[48])),
        R::Text("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST),
        R::Text("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST),
        R::Text("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP),
        R::Text("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP) }));

    rec.Clear();
    // 55 bytes: level 2 ends at byte 48 and still fits, while level 3 would need bytes 48 to 55,
    // of which the last is missing.
    std::vector<uint8_t> aShort(aPayload.begin(), aPayload.end() - 1);
    GFXHandle h2 = 0;
    EXPECT_FALSE(Create2D(h2, 11, 8, 8, 4, aShort.data(), aShort.size(), 11));
    EXPECT_EQ(h2, 0u);
    // The length is checked level by level, so three levels have already gone out when the fourth
    // is refused; the texture is then deleted as a whole.
    EXPECT_EQ(rec.Count("glCompressedTexImage2DARB"), 3u);
    EXPECT_EQ(rec.Texts().back(), R::Text("glDeleteTextures", 1));
    // The one left is the complete texture from the first half, which the failure must not touch.
    EXPECT_EQ(d.LiveTextures2D().GetCount(), 1u);
}

TEST_F(GLResourcesTest, BorderColourAndPixelBufferOfADynamicTexture)
{
    GFXHandle h = 0;
    // The last argument is the border colour with red in the top byte: 0xFF is 1.0, 0x00 is 0.0,
    // 0x80 is 128 / 255 and 0x33 is 51 / 255. The 1 before it is the dynamic usage, which asks for
    // a pixel buffer.
    ASSERT_TRUE(Create2D(h, 3, 16, 8, 1, nullptr, 0, 3, 1, 0xFF008033u));
    // The buffer is made after the texture and so gets name 2. Its 16 * 8 * 4 = 512 bytes hold one
    // full RGBA image, and it is unbound afterwards so that later uploads read from memory again.
    EXPECT_EQ(From("glTexParameterfv"), (std::vector<std::string>{
        R::TextData("glTexParameterfv", { 1.0f, 0.0f, 128.0f / 255.0f, 51.0f / 255.0f }, GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR),
        R::Text("glGenBuffersARB", 1), R::Text("glBindBufferARB", GL_PIXEL_UNPACK_BUFFER_ARB, 2),
        R::Text("glBufferDataARB", GL_PIXEL_UNPACK_BUFFER_ARB, 16 * 8 * 4, 0, GL_STREAM_DRAW_ARB),
        R::Text("glBindBufferARB", GL_PIXEL_UNPACK_BUFFER_ARB, 0) }));
    EXPECT_EQ(hLastPixelBuffer, 2u);

    // No pixel buffers, or a static texture: none, and no failure; no border colour for 0
    d.MutableCaps().bPixelBufferObjects = false;
    rec.Clear();
    ASSERT_TRUE(Create2D(h, 3, 16, 8, 1, nullptr, 0, 3, 1, 0));
    // Both counts are unsigned, so their sum is 0 only if neither call was made.
    EXPECT_EQ(rec.Count("glGenBuffersARB") + rec.Count("glTexParameterfv"), 0u);
    EXPECT_EQ(hLastPixelBuffer, 0u);
    d.MutableCaps().bPixelBufferObjects = true;
    rec.iNextName = 0;                                      // the driver gives no buffer name
    rec.Clear();
    GFXHandle h3 = 0;
    EXPECT_FALSE(Create2D(h3, 3, 16, 8, 1, nullptr, 0, 3, 1, 0));  // no texture name either
    rec.iNextName = 20;
    ASSERT_TRUE(Create2D(h3, 3, 16, 8, 1, nullptr, 0, 3, 1, 0));
    // The texture takes name 20 and its pixel buffer the next one.
    EXPECT_EQ(hLastPixelBuffer, 21u);

    // Destroy drops the pixel buffer and the texture
    rec.Clear();
    // Create2D keeps the buffer's handle out of the caller's hands, so it is given here by its
    // known number.
    GFXHandle hPixels = 21, hSecond = 0;
    d.DestroyHardwareTexture2D(h3, hPixels, hSecond);
    // The buffer goes first, then the texture, and both handles are set to 0.
    EXPECT_EQ(rec.Names(), (std::vector<std::string>{ "glDeleteBuffersARB", "glDeleteTextures" }));
    EXPECT_EQ(hPixels, 0u);
    EXPECT_EQ(h3, 0u);
}

TEST_F(GLResourcesTest, UpdatesGoThroughThePixelBufferAndGenerateMipmaps)
{
    // The mapped memory is twice as large as the 32 bytes of pixels, so that a copy which runs too
    // far can be detected.
    std::vector<uint8_t> aPixels(4 * 2 * 4, 0x42), aMapped(64, 0);
    // The recorder returns this memory from glMapBufferARB, so the test can look at what the
    // update wrote.
    rec.pMappedMemory = aMapped.data();
    // A level of 0xFFFFFFFF asks for an update of level 0 with the smaller levels generated from
    // it. The rest is a 4 x 2 patch at x 1, y 2 in format 3, sent through pixel buffer 9.
    ASSERT_TRUE(d.UpdateHardwareTexture2D(5, 0xFFFFFFFFu, 1, 2, 4, 2, 0, aPixels.data(), 3, 9, 0));
    // The final 0 of glTexSubImage2D is an offset into the bound pixel buffer, not a null pointer,
    // so the buffer must be filled, unmapped and still bound at that moment. Mipmap generation is
    // triggered by the change to level 0, so it is switched on before the upload, and off
    // afterwards so that later updates do not trigger it.
    EXPECT_EQ(rec.Texts(), (std::vector<std::string>{
        R::Text("glActiveTextureARB", GL_TEXTURE0_ARB), R::Text("glBindTexture", GL_TEXTURE_2D, 5), R::Text("glEnable", GL_TEXTURE_2D),
        R::Text("glBindBufferARB", GL_PIXEL_UNPACK_BUFFER_ARB, 9), R::Text("glBufferDataARB", GL_PIXEL_UNPACK_BUFFER_ARB, 32, 0, GL_STREAM_DRAW_ARB),
        R::Text("glMapBufferARB", GL_PIXEL_UNPACK_BUFFER_ARB, GL_WRITE_ONLY_ARB), R::Text("glUnmapBufferARB", GL_PIXEL_UNPACK_BUFFER_ARB),
        R::Text("glTexParameteri", GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, 1),
        R::Text("glTexSubImage2D", GL_TEXTURE_2D, 0, 1, 2, 4, 2, GL_RGBA, GL_UNSIGNED_BYTE, 0),
        R::Text("glTexParameteri", GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, 0),
        R::Text("glBindBufferARB", GL_PIXEL_UNPACK_BUFFER_ARB, 0), R::Text("glDisable", GL_TEXTURE_2D) }));
    EXPECT_EQ(std::vector<uint8_t>(aMapped.begin(), aMapped.begin() + 32), aPixels);
    // The first byte after the 4 * 2 * 4 = 32 copied ones is untouched.
    EXPECT_EQ(aMapped[32], 0);

    // Straight from the data; BGRA; a refused data format; handle 0
    struct Case { uint32_t eData; bool bOk; GLenum ePixels, eType; };
    // Here no pixel buffer is given, so the upload receives the address of the data itself, and
    // the level is passed on as it is.
    for (const Case &k : { Case{ 1, true, GL_RGB, GL_UNSIGNED_BYTE }, Case{ 5, true, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV },
                           Case{ 11, false, 0, 0 } })
    {
        rec.Clear();
        EXPECT_EQ(d.UpdateHardwareTexture2D(5, 2, 0, 0, 1, 1, 0, aPixels.data(), k.eData, 0, 0), k.bOk) << k.eData;
        EXPECT_EQ(rec.Count("glTexSubImage2D"), k.bOk ? 1u : 0u);
        if (k.bOk)
        {
            // Index 3, after the unit, the bind and the enable.
            EXPECT_EQ(rec.Texts()[3], R::Text("glTexSubImage2D", GL_TEXTURE_2D, 2, 0, 0, 1, 1, k.ePixels, k.eType, Addr(aPixels.data())));
        }
        // The target is switched off on the refusal path too, or it would stay enabled for
        // whatever is drawn next.
        EXPECT_EQ(rec.Texts().back(), R::Text("glDisable", GL_TEXTURE_2D));
    }
    rec.Clear();
    // For handle 0 there is nothing to update, and that counts as success, unlike the buffer
    // updates, which return false for it.
    EXPECT_TRUE(d.UpdateHardwareTexture2D(0, 0, 0, 0, 1, 1, 0, aPixels.data(), 3, 0, 0));
    EXPECT_TRUE(rec.aCalls.empty());
}

// ---------------------------------------------------------------------------------------------
// 3D and cube textures

TEST_F(GLResourcesTest, VolumeTexturesHaveOnlyLevelZeroOfRGB)
{
    // 4 * 4 * 2 voxels of three bytes are 96 bytes, exactly level 0.
    std::vector<uint8_t> aVoxels(4 * 4 * 2 * 3, 1);
    GFXHandle h = 0, p = 0, s = 0;
    // A 4 is passed after the dimensions, yet a single upload, that of level 0, is expected.
    ASSERT_TRUE(d.CreateHardwareTexture3D(h, 1, 4, 4, 2, 4, 0, 0, aVoxels.data(), aVoxels.size(), 1, p, s, 0));
    EXPECT_EQ(rec.Texts(), (std::vector<std::string>{
        R::Text("glGenTextures", 1), R::Text("glActiveTextureARB", GL_TEXTURE0_ARB), R::Text("glBindTexture", GL_TEXTURE_3D_EXT, 1),
        R::Text("glTexImage3DEXT", GL_TEXTURE_3D_EXT, 0, GL_RGB, 4, 4, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, Addr(aVoxels.data())) }));
    // Volume textures cannot be updated in place; the call refuses without taking any arguments.
    EXPECT_FALSE(d.UpdateHardwareTexture3D());

    struct Case { const char *pName; uint32_t eFormat, w, h, iDepth; uint64_t iBytes; bool bNamed; };
    // The first two rows fail after a name was generated, so it must be deleted; the other three
    // fail on their dimensions before that. The byte counts of the last two fit their sizes, 6 * 4
    // * 2 * 3 = 144 and 512 * 4 * 2 * 3 = 12288, so the payload is not what is wrong with them.
    for (const Case &k : { Case{ "rgba", 3, 4, 4, 2, 96, true }, Case{ "short", 1, 4, 4, 2, 95, true },
                           Case{ "depth 1", 1, 4, 4, 1, 96, false }, Case{ "npot", 1, 6, 4, 2, 144, false },
                           Case{ "above max", 1, 512, 4, 2, 12288, false } })
    {
        rec.Clear();
        GFXHandle hh = 0;
        EXPECT_FALSE(d.CreateHardwareTexture3D(hh, k.eFormat, k.w, k.h, k.iDepth, 1, 0, 0, aVoxels.data(), k.iBytes, 1, p, s, 0)) << k.pName;
        EXPECT_EQ(rec.Count("glDeleteTextures"), k.bNamed ? 1u : 0u) << k.pName;
        EXPECT_EQ(rec.Count("glTexImage3DEXT"), 0u) << k.pName;
    }
    // Only the texture from the start of the test is alive; the failed ones were never listed.
    EXPECT_EQ(d.LiveTextures3D().GetCount(), 1u);
    d.DestroyHardwareTexture3D(h, p, s);
    EXPECT_EQ(d.LiveTextures3D().GetCount(), 0u);
}

TEST_F(GLResourcesTest, CubeTexturesSpecifyEachFaceFromItsOwnPayload)
{
    // A face holds two RGB levels, 4 * 4 * 3 = 48 and 2 * 2 * 3 = 12 bytes, 60 in all.
    std::vector<std::vector<uint8_t>> aFaceData(6, std::vector<uint8_t>(4 * 4 * 3 + 2 * 2 * 3, 0));
    const void *aFaces[6];
    // The faces are separate allocations, so the address in a recorded call tells which face it
    // came from.
    for (int f = 0; f < 6; ++f) aFaces[f] = aFaceData[f].data();
    GFXHandle h = 0;
    ASSERT_TRUE(d.CreateHardwareTextureCUBE(h, 1, 4, 2, aFaces, aFaceData[0].size(), 1));
    EXPECT_EQ(rec.Texts()[0], R::Text("glEnable", GL_TEXTURE_CUBE_MAP_ARB));
    EXPECT_EQ(rec.Texts()[3], R::Text("glBindTexture", GL_TEXTURE_CUBE_MAP_ARB, 1));
    // Six faces with two levels each.
    EXPECT_EQ(rec.Count("glTexImage2D"), 12u);
    // Four parameters for each of the six faces.
    EXPECT_EQ(rec.Count("glTexParameteri"), 24u);
    EXPECT_EQ(rec.Texts()[4], R::Text("glTexImage2D", GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB, 0, GL_RGB, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, Addr(aFaces[0])));
    // Level 1 starts right behind the 48 bytes of level 0 in the same face.
    EXPECT_EQ(rec.Texts()[5], R::Text("glTexImage2D", GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB, 1, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE,
                                      Addr(aFaceData[0].data() + 48)));
    // A face takes two uploads and four parameters, six calls, so the second face starts at index
    // 4 + 6 = 10.
    EXPECT_EQ(rec.Texts()[10], R::Text("glTexImage2D", GL_TEXTURE_CUBE_MAP_NEGATIVE_X_ARB, 0, GL_RGB, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, Addr(aFaces[1])));
    EXPECT_EQ(rec.Texts().back(), R::Text("glDisable", GL_TEXTURE_CUBE_MAP_ARB));
    EXPECT_EQ(d.LiveTexturesCube().GetCount(), 1u);

    // A face payload one byte short, a format faces do not take: destroyed, target disabled
    for (uint32_t eFormat : { 1u, 5u })
    {
        rec.Clear();
        GFXHandle hh = 0;
        // With 59 bytes level 0 still fits, but level 1 would end at byte 60.
        EXPECT_FALSE(d.CreateHardwareTextureCUBE(hh, eFormat, 4, 2, aFaces, aFaceData[0].size() - 1, eFormat));
        EXPECT_EQ(rec.Count("glDeleteTextures"), 1u);
        EXPECT_EQ(rec.Texts().back(), R::Text("glDeleteTextures", 1));
        // The target is disabled before the texture is deleted, so these are the last two calls of
        // the failure path.
        EXPECT_EQ(rec.Texts()[rec.aCalls.size() - 2], R::Text("glDisable", GL_TEXTURE_CUBE_MAP_ARB));
    }
    rec.Clear();
    // Updates take format 3, although this texture was created from format 1; format 5 is refused
    // here as it is at creation.
    ASSERT_TRUE(d.UpdateHardwareTextureCUBE(h, 1, 0, 0, 2, 2, aFaces, 3));
    EXPECT_EQ(rec.Count("glTexSubImage2D"), 6u);
    EXPECT_FALSE(d.UpdateHardwareTextureCUBE(h, 1, 0, 0, 2, 2, aFaces, 5));
    // Format 5 again, but with handle 0: the handle is looked at first, and nothing to update is a
    // success.
    EXPECT_TRUE(d.UpdateHardwareTextureCUBE(0, 1, 0, 0, 2, 2, aFaces, 5));
    d.DestroyHardwareTextureCUBE(h);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(d.LiveTexturesCube().GetCount(), 0u);
    d.MutableCaps().bCubeMapTextures = false;
    EXPECT_FALSE(d.CreateHardwareTextureCUBE(h, 1, 4, 1, aFaces, aFaceData[0].size(), 1));
}

// ---------------------------------------------------------------------------------------------
// Off-screen objects

TEST_F(GLResourcesTest, FramebufferObjectsSaveTheBindingAndAttachByTheirTextures)
{
    // The three attachments take different routes: a non-power-of-two colour texture, a depth
    // render buffer and an ordinary 2D texture as second colour.
    TestTexture oColor(GFXTexture::kUsageRenderTarget, 11, true), oDepth(GFXTexture::kUsageRenderBuffer, 12),
                oColor2(GFXTexture::kUsageRenderTarget, 13);
    rec.oIntegers[GL_FRAMEBUFFER_BINDING_EXT] = { 0 };
    rec.iNextName = 40;
    GFXHandle h = 0;
    ASSERT_TRUE(d.CreateRenderToFramebufferObject(&oColor, &oDepth, &oColor2, &h));
    EXPECT_EQ(h, 40u);
    const std::vector<std::string> aCalls = rec.Texts();
    // The text of the draw buffers call is compared with itself, so that the list stays in order
    // without spelling out its array; its name is checked on its own below. The completeness check
    // has to come before the old binding returns, because it looks at the object that is bound.
    EXPECT_EQ(aCalls, (std::vector<std::string>{
        R::Text("glGetIntegerv", GL_FRAMEBUFFER_BINDING_EXT), R::Text("glGenFramebuffersEXT", 1),
        R::Text("glBindFramebufferEXT", GL_FRAMEBUFFER_EXT, 40), aCalls[3] /* draw buffers array */,
        R::Text("glReadBuffer", GL_COLOR_ATTACHMENT0_EXT),
        R::Text("glFramebufferTexture2DEXT", GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_RECTANGLE_ARB, 11, 0),
        R::Text("glFramebufferRenderbufferEXT", GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, 12),
        R::Text("glFramebufferTexture2DEXT", GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT1_EXT, GL_TEXTURE_2D, 13, 0),
        R::Text("glCheckFramebufferStatusEXT", GL_FRAMEBUFFER_EXT), R::Text("glBindFramebufferEXT", GL_FRAMEBUFFER_EXT, 0) }));
    EXPECT_EQ(rec.aCalls[3].sName, "glDrawBuffersARB");
    EXPECT_EQ(d.FramebufferObjectCount(), 1u);

    // Enable records the textures; a render-to-texture object in use refuses it
    rec.Clear();
    // Some other object is bound when this one is enabled, so the disable has to return to 7 and
    // not simply to the window.
    rec.oIntegers[GL_FRAMEBUFFER_BINDING_EXT] = { 7 };
    ASSERT_TRUE(d.EnableRenderToFramebuffer(h));
    EXPECT_EQ(rec.Texts()[1], R::Text("glBindFramebufferEXT", GL_FRAMEBUFFER_EXT, 40));
    // Slot 0 is the colour texture, slot 2 the second colour; they are filled only while the
    // object is enabled.
    EXPECT_EQ(d.FramebufferTexture(0), &oColor);
    EXPECT_EQ(d.FramebufferTexture(2), &oColor2);
    rec.Clear();
    ASSERT_TRUE(d.DisableRenderToFramebuffer());
    EXPECT_EQ(rec.Texts()[0], R::Text("glBindFramebufferEXT", GL_FRAMEBUFFER_EXT, 7));
    EXPECT_EQ(d.FramebufferTexture(0), nullptr);
    EXPECT_FALSE(d.EnableRenderToFramebuffer(0));
    // 41 has not been given to an object at this point, so an unknown handle is refused like 0.
    EXPECT_FALSE(d.EnableRenderToFramebuffer(41));

    TestTexture oShadow(GFXTexture::kUsageRenderTarget, 14);
    GFXHandle t = 0;
    ASSERT_TRUE(d.CreateRenderToTextureObject(nullptr, &oShadow, nullptr, &t));
    // The two kinds of object exclude each other: while this one is enabled the framebuffer object
    // is refused, and once it is disabled the same handle works again.
    ASSERT_TRUE(d.EnableRenderToTexture(t));
    EXPECT_FALSE(d.EnableRenderToFramebuffer(h));
    ASSERT_TRUE(d.DisableRenderToTexture());
    EXPECT_TRUE(d.EnableRenderToFramebuffer(h));
    ASSERT_TRUE(d.DisableRenderToFramebuffer());

    rec.Clear();
    d.DestroyRenderToFramebufferObject(&h);
    // The first call has set h to 0, so this one must not record a second delete.
    d.DestroyRenderToFramebufferObject(&h);
    EXPECT_EQ(rec.Texts(), (std::vector<std::string>{ R::Text("glDeleteFramebuffersEXT", 1) }));
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(d.FramebufferObjectCount(), 0u);
}

TEST_F(GLResourcesTest, ADepthOnlyRenderToTextureObjectDrawsIntoNoColourBuffer)
{
    TestTexture oDepth(GFXTexture::kUsageRenderTarget, 21), oBuffer(GFXTexture::kUsageRenderBuffer, 22);
    rec.iNextName = 50;
    GFXHandle t = 0;
    ASSERT_TRUE(d.CreateRenderToTextureObject(nullptr, &oDepth, nullptr, &t));
    // Both buffers are set to GL_NONE before the completeness check, because an object without a
    // colour image would otherwise be reported as incomplete.
    EXPECT_EQ(From("glDrawBuffer"), (std::vector<std::string>{
        R::Text("glDrawBuffer", GL_NONE), R::Text("glReadBuffer", GL_NONE),
        R::Text("glFramebufferTexture2DEXT", GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, 21, 0),
        R::Text("glCheckFramebufferStatusEXT", GL_FRAMEBUFFER_EXT), R::Text("glBindFramebufferEXT", GL_FRAMEBUFFER_EXT, 0) }));
    EXPECT_EQ(d.RenderToTextureObjectCount(), 1u);

    // Enable from the window, disable back to the back buffer; from another object, to its colour
    for (GLint iSaved : { 0, 33 })
    {
        rec.Clear();
        // The binding that is found at enable time: 0 is the window, 33 another framebuffer
        // object.
        rec.oIntegers[GL_FRAMEBUFFER_BINDING_EXT] = { double(iSaved) };
        ASSERT_TRUE(d.EnableRenderToTexture(t));
        EXPECT_TRUE(d.IsRenderingToTexture());
        // Slot 1 is the depth texture; it is empty again once the object is disabled.
        EXPECT_EQ(d.RenderToTextureTexture(1), &oDepth);
        ASSERT_TRUE(d.DisableRenderToTexture());
        // GL_BACK exists for the window only. A framebuffer object has no back buffer, so going
        // back to one selects its first colour attachment.
        const GLenum eBuffer = iSaved == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0_EXT;
        EXPECT_EQ(From("glBindFramebufferEXT"), (std::vector<std::string>{
            R::Text("glBindFramebufferEXT", GL_FRAMEBUFFER_EXT, 50), R::Text("glDrawBuffer", GL_NONE), R::Text("glReadBuffer", GL_NONE),
            R::Text("glBindFramebufferEXT", GL_FRAMEBUFFER_EXT, iSaved), R::Text("glDrawBuffer", eBuffer), R::Text("glReadBuffer", eBuffer) }))
            << iSaved;
        EXPECT_FALSE(d.IsRenderingToTexture());
        EXPECT_EQ(d.RenderToTextureTexture(1), nullptr);
    }

    // Refusals: nothing given, colour without depth, a depth-only object on a render buffer
    // (binding restored, framebuffer deleted)
    TestTexture oColor(GFXTexture::kUsageRenderTarget, 23);
    GFXHandle u = 0;
    EXPECT_FALSE(d.CreateRenderToTextureObject(nullptr, nullptr, nullptr, &u));
    EXPECT_FALSE(d.CreateRenderToTextureObject(&oColor, nullptr, nullptr, &u));
    rec.Clear();
    rec.oIntegers[GL_FRAMEBUFFER_BINDING_EXT] = { 5 };
    EXPECT_FALSE(d.CreateRenderToTextureObject(nullptr, &oBuffer, nullptr, &u));
    // iNextName - 1 is the name just generated. The old binding 5 returns before the delete,
    // because deleting the bound framebuffer would switch OpenGL to the window.
    EXPECT_EQ(From("glBindFramebufferEXT"), (std::vector<std::string>{
        R::Text("glBindFramebufferEXT", GL_FRAMEBUFFER_EXT, rec.iNextName - 1), R::Text("glBindFramebufferEXT", GL_FRAMEBUFFER_EXT, 5),
        R::Text("glDeleteFramebuffersEXT", 1) }));
    EXPECT_EQ(u, 0u);

    // Colour and depth: both buffers on attachment 0 while enabled
    GFXHandle v = 0;
    ASSERT_TRUE(d.CreateRenderToTextureObject(&oColor, &oBuffer, nullptr, &v));
    rec.Clear();
    ASSERT_TRUE(d.EnableRenderToTexture(v));
    // These two are also the last calls of the enable: From would list anything recorded after
    // them.
    EXPECT_EQ(From("glDrawBuffer"), (std::vector<std::string>{ R::Text("glDrawBuffer", GL_COLOR_ATTACHMENT0_EXT),
                                                                R::Text("glReadBuffer", GL_COLOR_ATTACHMENT0_EXT) }));
    ASSERT_TRUE(d.DisableRenderToTexture());
    d.DestroyRenderToTextureObject(&v);
    d.DestroyRenderToTextureObject(&t);
    // Only two objects were destroyed, so the refused creations cannot have left any in the list.
    EXPECT_EQ(d.RenderToTextureObjectCount(), 0u);
}

TEST_F(GLResourcesTest, IncompleteFramebuffersAreLoggedByTheirStatusName)
{
    // Here the depth part is a texture with render target usage and not a render buffer; both
    // kinds are accepted for depth.
    TestTexture oColor(GFXTexture::kUsageRenderTarget, 11), oDepth(GFXTexture::kUsageRenderTarget, 12);
    struct Case { GLenum e; const char *pText; };
    // The last two rows are status values for which the log has no name of its own, so they share
    // one general text.
    for (const Case &k : { Case{ GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT, "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT" },
                           Case{ GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT, "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT" },
                           Case{ GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT, "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT" },
                           Case{ GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT, "GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT" },
                           Case{ GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT, "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT" },
                           Case{ GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT, "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT" },
                           Case{ GL_FRAMEBUFFER_UNSUPPORTED_EXT, "GL_FRAMEBUFFER_UNSUPPORTED_EXT" },
                           Case{ 0x8CD8, "GL FBO PROGRAMMING ERROR" }, Case{ 0x1234, "GL FBO PROGRAMMING ERROR" } })
    {
        aWarnings.clear();
        rec.Clear();
        // Scripts the answer to the completeness check, so each row meets its own status.
        rec.oAnswers["glCheckFramebufferStatusEXT"] = { int64_t(k.e) };
        GFXHandle h = 0;
        EXPECT_FALSE(d.CreateRenderToFramebufferObject(&oColor, &oDepth, nullptr, &h));
        // Compares the whole list, so exactly one warning may be logged for a failure.
        EXPECT_EQ(aWarnings, std::vector<std::string>{ k.pText });
        // The incomplete object is deleted as the last step, and its handle is reported as 0.
        EXPECT_EQ(rec.Names().back(), "glDeleteFramebuffersEXT");
        EXPECT_EQ(h, 0u);
    }
    // Usage refusals and the capability
    TestTexture oStatic(GFXTexture::kUsageStatic, 15);
    GFXHandle h = 0;
    // The static texture takes the colour, depth and second colour position in turn, and after
    // that the colour is left out.
    EXPECT_FALSE(d.CreateRenderToFramebufferObject(&oStatic, &oDepth, nullptr, &h));
    EXPECT_FALSE(d.CreateRenderToFramebufferObject(&oColor, &oStatic, nullptr, &h));
    EXPECT_FALSE(d.CreateRenderToFramebufferObject(&oColor, &oDepth, &oStatic, &h));
    EXPECT_FALSE(d.CreateRenderToFramebufferObject(nullptr, &oDepth, nullptr, &h));
    d.MutableCaps().bDrawBuffers = false;
    EXPECT_FALSE(d.CreateRenderToFramebufferObject(&oColor, &oDepth, &oColor, &h));
    d.MutableCaps().bFramebufferObjects = false;
    EXPECT_FALSE(d.CreateRenderToFramebufferObject(&oColor, &oDepth, nullptr, &h));
    EXPECT_EQ(d.FramebufferObjectCount(), 0u);
}

TEST_F(GLResourcesTest, ContextLossRebuildsTheObjectsUnderNewHandles)
{
    TestTexture oColor(GFXTexture::kUsageRenderTarget, 11), oDepth(GFXTexture::kUsageRenderTarget, 12), oColor2(GFXTexture::kUsageRenderTarget, 13);
    rec.oIntegers[GL_FRAMEBUFFER_BINDING_EXT] = { 0 };
    rec.iNextName = 40;
    GFXHandle hFramebuffer = 0, hRenderToTexture = 0;
    // The device remembers the addresses of the handle variables and writes new names into them
    // later, so both variables must stay alive until their objects are destroyed.
    ASSERT_TRUE(d.CreateRenderToFramebufferObject(&oColor, &oDepth, &oColor2, &hFramebuffer));
    ASSERT_TRUE(d.CreateRenderToTextureObject(&oColor, &oDepth, &oColor2, &hRenderToTexture));
    ASSERT_EQ(hFramebuffer, 40u);
    ASSERT_EQ(hRenderToTexture, 41u);
    rec.Clear();
    EXPECT_TRUE(d.HandleGraphicContextLoss(0, nullptr, 0, nullptr, 0, nullptr));
    const std::vector<std::string> a = rec.Texts();
    // Both objects are deleted once and generated once; the two kinds use the same OpenGL calls,
    // so they are counted together.
    EXPECT_EQ(std::count(a.begin(), a.end(), R::Text("glDeleteFramebuffersEXT", 1)), 2);
    EXPECT_EQ(std::count(a.begin(), a.end(), R::Text("glGenFramebuffersEXT", 1)), 2);
    // Render-to-texture objects first, each into its owner's variable, without the third texture
    EXPECT_EQ(hRenderToTexture, 42u);
    // Created as 40 and 41 in this order, the two come back in the opposite order: the
    // render-to-texture object gets 42 and this one 43.
    EXPECT_EQ(hFramebuffer, 43u);
    // Rebuilding replaces the entries in the lists and does not add to them.
    EXPECT_EQ(d.FramebufferObjectCount(), 1u);
    EXPECT_EQ(d.RenderToTextureObjectCount(), 1u);
    // The new handle must work like the first one, which shows that the object is registered under
    // it.
    ASSERT_TRUE(d.EnableRenderToFramebuffer(hFramebuffer));
    // The object was created with oColor2 in slot 2, and that slot is empty after the rebuild.
    EXPECT_EQ(d.FramebufferTexture(2), nullptr);
    d.DisableRenderToFramebuffer();
    d.DestroyRenderToFramebufferObject(&hFramebuffer);
    d.DestroyRenderToTextureObject(&hRenderToTexture);
}
