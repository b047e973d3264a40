/*
 * Checks how a render map picks its square side, reads and writes its file, and builds its colour
 * texture, depth texture and render-to-texture object. The first fixture gives the Kernel
 * singleton a temporary folder and a resource factory of its own; the second builds on it with a
 * texture back-end whose capabilities and failures the tests switch. Tests must release the maps
 * they make, because tear-down counts what is still loaded and expects zero. Log lines are
 * collected in a shared list and compared as text.
 */
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/ByteWriter.h"
#include "support/TempTree.h"
#include "support/TextureBackend.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;
using VelmoTest::TempTree;

namespace {

class GFXRenderMapTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        Kernel *k = Kernel::GetInstance();
        k->SetWorkPath(String(t.Root().c_str()));
        k->pResourceFactory = &oFactory;
        Log::Enable(false);
    }
    void TearDown( ) override
    {
        Log::Enable(true);
        // Maps made by name are persistent and their empty textures temporary. Both counts are
        // unsigned, so the sum is zero only when neither kind has a leftover.
        EXPECT_EQ(oFactory.GetLoadedPersistantResourceCount() + oFactory.GetLoadedTemporaryResourceCount(), 0u);
        Kernel *k = Kernel::GetInstance();
        // The Kernel outlives the fixture and holds a bare pointer, so it is cleared before
        // oFactory is destroyed.
        k->pResourceFactory = nullptr;
        k->SetWorkPath(String());
    }
    // The name carries no folder or extension: "in" is read from Resources/RenderMaps/in.rmp. The
    // cast is unchecked and relies on the type passed to the factory. The caller releases the map.
    GFXRenderMap *Map( const char *pName )
    {
        return static_cast<GFXRenderMap *>(oFactory.CreatePersistantResource(Resource::kTypeRenderMap, String(pName)));
    }

    TempTree        t;
    ResourceFactory oFactory;
};

} // namespace

TEST_F(GFXRenderMapTest, NewMapHasAnEmptyColourTextureOnly)
{
    GFXRenderMap *p = nullptr;
    ASSERT_TRUE(GFXRenderMap::Create(&p));
    EXPECT_EQ(p->GetType(), Resource::kTypeRenderMap);
    EXPECT_TRUE(p->CanBeSaved());
    EXPECT_EQ(p->GetDesiredWidth(), 256);
    EXPECT_EQ(p->GetDesiredHeight(), 256);
    ASSERT_NE(p->GetColorTexture(), nullptr);
    EXPECT_EQ(p->GetColorTexture()->GetHardwareHandle(), 0u);
    EXPECT_EQ(p->GetColorTexture()->GetWidth(), 0);
    EXPECT_EQ(p->GetDepthTexture(), nullptr);
    EXPECT_EQ(p->GetRenderToTextureObject(), 0u);
    EXPECT_EQ(oFactory.GetLoadedTemporaryResourceCount(Resource::kTypeTexture), 1u);
    p->Release();
    EXPECT_EQ(oFactory.GetLoadedTemporaryResourceCount(Resource::kTypeTexture), 0u);
}

TEST_F(GFXRenderMapTest, SquareSideForAFrameBuffer)
{
    struct Case { uint16_t iDesiredW, iDesiredH, w, h, iSide; };
    // The side is the smallest of the two wished sizes and the frame buffer's shorter edge cut
    // down to a power of two. For 1024x1024 on 800x600 the edge 600 becomes 512, which is below
    // 1024, so the side is 512. For 3x2048 the edge 3 gives 2.
    const Case aCases[] = {
        { 256, 256, 800, 600, 256 },
        { 1024, 1024, 800, 600, 512 },
        { 512, 128, 800, 600, 128 },
        { 256, 256, 0, 0, 1 },
        { 4096, 4096, 3, 2048, 2 },
        { 4096, 4096, 65535, 65535, 4096 },
        { 100, 300, 1024, 1024, 100 },          // the wished size is taken as it is
    };
    GFXRenderMap *p = nullptr;
    ASSERT_TRUE(GFXRenderMap::Create(&p));
    for (const Case &c : aCases)
    {
        p->SetDesiredWidth(c.iDesiredW);
        p->SetDesiredHeight(c.iDesiredH);
        EXPECT_EQ(p->ComputeSide(c.w, c.h), c.iSide) << c.iDesiredW << "x" << c.iDesiredH << " on " << c.w << "x" << c.h;
    }
    p->Release();
    // Zero gives 1 and not 0, which is why an empty 0x0 frame buffer still yields a side of 1. The
    // top value 65535 gives 32768, the highest power of two that fits 16 bits.
    const uint16_t aFloor[][2] = { { 0, 1 }, { 1, 1 }, { 2, 2 }, { 3, 2 }, { 600, 512 }, { 800, 512 }, { 1024, 1024 }, { 65535, 32768 } };
    for (const auto &a : aFloor) EXPECT_EQ(GFXRenderMap::FloorPowerOfTwo(a[0]), a[1]) << a[0];
}

TEST_F(GFXRenderMapTest, FileHoldsFlagsAndWishedSize)
{
    // After the header come 32 bits of flags, then 16 bits each of width and height. The two sizes
    // differ so that a swap would show, and neither is a power of two, since loading keeps them as
    // written.
    t.AddFile("Resources/RenderMaps/in.rmp", ByteWriter().Header("NcX", 1).U32(0xA1B2C3D4u).U16(640).U16(480).String());
    GFXRenderMap *p = Map("in");
    ASSERT_TRUE(p->Load());
    EXPECT_EQ(p->GetFlags(), 0xA1B2C3D4u);
    EXPECT_EQ(p->GetDesiredWidth(), 640);
    EXPECT_EQ(p->GetDesiredHeight(), 480);
    p->Release();

    GFXRenderMap *q = Map("out");
    q->SetDesiredWidth(128);
    q->SetDesiredHeight(64);
    t.AddFolder("Resources/RenderMaps");
    EXPECT_TRUE(q->Save());
    EXPECT_EQ(t.Read("Resources/RenderMaps/out.rmp"), ByteWriter().Header("NcX", 1).U32(0).U16(128).U16(64).String());
    q->Release();

    // A missing file or a bad header changes nothing.
    GFXRenderMap *r = Map("none");
    r->SetDesiredWidth(32);
    EXPECT_FALSE(r->Load());
    // The wrong tag is followed by complete data, 1, 2 and 3. None of it may reach the map: the
    // width keeps the 32 set above, the height its default 256 and the flags 0.
    t.AddFile("Resources/RenderMaps/none.rmp", ByteWriter().Header("ABC", 1).U32(1).U16(2).U16(3).String());
    EXPECT_FALSE(r->Reload());
    EXPECT_EQ(r->GetDesiredWidth(), 32);
    EXPECT_EQ(r->GetDesiredHeight(), 256);
    EXPECT_EQ(r->GetFlags(), 0u);
    r->Release();
}

namespace {

// Kept outside the fixture because the log callbacks are plain functions that get no pointer to
// the test. The first letter tells a message from a warning.
std::vector<std::string> aLogs;
void OnMessage( int, const char *p ) { aLogs.push_back(std::string("M ") + p); }
void OnWarning( int, const char *p ) { aLogs.push_back(std::string("W ") + p); }

class GFXRenderMapSizing : public GFXRenderMapTest
{
protected:
    void SetUp( ) override
    {
        GFXRenderMapTest::SetUp();
        // The base set-up has just switched logging off, so this must come after it or no line
        // would reach the callbacks.
        Log::Enable(true);
        Log::SetMessageCallback(OnMessage);
        Log::SetWarningCallback(OnWarning);
        aLogs.clear();
        GFXDevice::Caps &c = b.Caps();
        c.iMaxTextureSize = 4096;
        c.eColorFormat32 = GFXTexture::kFormatB8G8R8A8;
        c.bFramebufferObjects = true;
        c.bDepthTextures = true;
    }
    void TearDown( ) override
    {
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
        GFXRenderMapTest::TearDown();
    }
    TextureBackend b;
};

} // namespace

TEST_F(GFXRenderMapSizing, AdjustSizeBuildsColourDepthAndTarget)
{
    struct Case { uint16_t iDesiredW, iDesiredH, w, h, iSide; };
    const Case aCases[] = { { 256, 256, 800, 600, 256 }, { 1024, 1024, 800, 600, 512 }, { 512, 128, 800, 600, 128 }, { 256, 256, 0, 0, 1 } };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.iSide);
        aLogs.clear();
        GFXRenderMap *p = nullptr;
        ASSERT_TRUE(GFXRenderMap::Create(&p));
        p->SetDesiredWidth(c.iDesiredW);
        p->SetDesiredHeight(c.iDesiredH);
        ASSERT_TRUE(p->AdjustSizeToFrameBuffer(c.w, c.h));
        GFXTexture *pColor = p->GetColorTexture(), *pDepth = p->GetDepthTexture();
        ASSERT_NE(pColor, nullptr);
        ASSERT_NE(pDepth, nullptr);
        EXPECT_EQ(pColor->GetWidth(), c.iSide);
        EXPECT_EQ(pColor->GetHeight(), c.iSide);
        EXPECT_EQ(pColor->GetFormat(), GFXTexture::kFormatB8G8R8A8);
        EXPECT_EQ(pColor->GetUsage(), GFXTexture::kUsageRenderTarget);
        EXPECT_EQ(pColor->GetMipCount(), 1);
        EXPECT_EQ(pDepth->GetFormat(), GFXTexture::kFormatDepth24);
        EXPECT_EQ(pDepth->GetUsage(), GFXTexture::kUsageRenderTarget);
        EXPECT_EQ(pDepth->GetWidth(), c.iSide);
        ASSERT_NE(p->GetRenderToTextureObject(), 0u);
        EXPECT_EQ(b.aTargets.back().pColor, pColor);
        EXPECT_EQ(b.aTargets.back().pDepth, pDepth);
        EXPECT_EQ(b.aTargets.back().pColor2, nullptr);
        // Comparing the whole list asks for exactly one message and no warning. The second row
        // gives "M Resized RenderMap : 512x512 (desired : 1024x1024)".
        const std::string sLine = "M Resized RenderMap : " + std::to_string(c.iSide) + "x" + std::to_string(c.iSide) + " (desired : " +
                                  std::to_string(c.iDesiredW) + "x" + std::to_string(c.iDesiredH) + ")";
        EXPECT_EQ(aLogs, std::vector<std::string>{ sLine });

        // The same size again keeps every object and logs nothing.
        aLogs.clear();
        // The creation count catches a texture that was dropped and made again at the same
        // address, which comparing pointers would miss.
        const size_t n = b.aCreates.size();
        const GFXHandle hTarget = p->GetRenderToTextureObject();
        EXPECT_TRUE(p->AdjustSizeToFrameBuffer(c.w, c.h));
        EXPECT_TRUE(aLogs.empty());
        EXPECT_EQ(b.aCreates.size(), n);
        EXPECT_EQ(p->GetColorTexture(), pColor);
        EXPECT_EQ(p->GetRenderToTextureObject(), hTarget);

        // The destructor destroys the target; the textures go with the map.
        p->Release();
        EXPECT_TRUE(b.oLiveTargets.empty());
    }
}

// Sides shrink from step to step, 256, 64, 32, 16, 8, 4 and 2, because a call that leaves the side
// unchanged keeps every object and would not reach the path under test. The wished size stays 256,
// so the frame buffer decides: 100x100 gives 64.
TEST_F(GFXRenderMapSizing, ResizeRebuildsAndFallbacksWarn)
{
    GFXRenderMap *p = nullptr;
    ASSERT_TRUE(GFXRenderMap::Create(&p));
    ASSERT_TRUE(p->AdjustSizeToDesiredSize());
    EXPECT_EQ(p->GetColorTexture()->GetWidth(), 256);
    const GFXHandle hFirst = p->GetRenderToTextureObject();
    ASSERT_TRUE(p->AdjustSizeToFrameBuffer(100, 100));
    EXPECT_EQ(p->GetColorTexture()->GetWidth(), 64);
    // One live handle means the old target was destroyed and not just replaced.
    EXPECT_EQ(b.oLiveTargets, std::set<GFXHandle>{ p->GetRenderToTextureObject() });
    EXPECT_NE(p->GetRenderToTextureObject(), hFirst);

    // Without depth textures the depth is a render buffer.
    b.Caps().bDepthTextures = false;
    ASSERT_TRUE(p->AdjustSizeToFrameBuffer(32, 32));
    EXPECT_EQ(p->GetDepthTexture()->GetUsage(), GFXTexture::kUsageRenderBuffer);
    EXPECT_EQ(b.aCreates.back().cKind, 'r');

    // A failed target drops the depth texture.
    aLogs.clear();
    b.bFailTarget = true;
    ASSERT_TRUE(p->AdjustSizeToFrameBuffer(16, 16));
    EXPECT_EQ(p->GetDepthTexture(), nullptr);
    EXPECT_EQ(p->GetRenderToTextureObject(), 0u);
    EXPECT_EQ(aLogs.back(), "W Could not create RenderMap RTT object");
    b.bFailTarget = false;

    // A failed depth texture: warning, colour texture only.
    aLogs.clear();
    b.bFailCreate = false;
    b.Caps().bDepthTextures = true;
    GFXDevice::oVariantsNULL.pCreateHardwareRenderBuffer = nullptr;
    b.Caps().bDepthTextures = false;                     // a render buffer the device cannot make
    ASSERT_TRUE(p->AdjustSizeToFrameBuffer(8, 8));
    EXPECT_EQ(p->GetColorTexture()->GetWidth(), 8);
    EXPECT_EQ(p->GetDepthTexture(), nullptr);
    EXPECT_EQ(p->GetRenderToTextureObject(), 0u);
    EXPECT_EQ(aLogs.back(), "W Could not create RenderMap depth texture");

    // Without render-to-texture objects: a colour texture, no depth, still true.
    b.Caps().bFramebufferObjects = false;
    ASSERT_TRUE(p->AdjustSizeToFrameBuffer(4, 4));
    EXPECT_EQ(p->GetColorTexture()->GetWidth(), 4);
    EXPECT_EQ(p->GetDepthTexture(), nullptr);

    // A colour texture the device refuses: false.
    b.bFailCreate = true;
    EXPECT_FALSE(p->AdjustSizeToFrameBuffer(2, 2));
    // After the refusal the map holds an empty texture, as a new map does, and not a null pointer.
    ASSERT_NE(p->GetColorTexture(), nullptr);
    EXPECT_EQ(p->GetColorTexture()->GetWidth(), 0);
    p->Release();
}
