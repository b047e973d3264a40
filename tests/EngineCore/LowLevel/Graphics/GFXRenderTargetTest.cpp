/*
 * Checks the render target itself: resizing and switching windows, dispatch on the driver,
 * offscreen buffers, which effects the capabilities allow, the size and lifetime of the effect
 * textures, and where the scene is drawn. Table-driven tests make a fresh target for each row, so
 * nothing carries over from the row before. Buffers are made on first use, so the tests of the
 * prepare step run one frame unrecorded and look at the second. The active driver and the Kernel
 * mode are shared by the whole process and are put back after use.
 */
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceJournal.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/FakeDisplayPlatform.h"
#include "support/FakeGLPlatform.h"
#include "support/GFXRecordingDevice.h"
#include "support/GFXRenderTargetFixture.h"
#include "support/GFXRenderTargetTestAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using RT = GFXRenderTargetTestAccess;

namespace {

class GFXRenderTargetTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        pfnSavedPause = GFXRenderTarget::pfnWindowSwitchPause;
        // Stands in for the real pause and only notes its length, so the tests do not wait. The
        // hook is a plain function pointer, which is why the lambda captures nothing and aPauses
        // is static; being static, it must be emptied for each test.
        GFXRenderTarget::pfnWindowSwitchPause = []( uint32_t ms ) { aPauses.push_back(ms); };
        aPauses.clear();
    }
    void TearDown( ) override { GFXRenderTarget::pfnWindowSwitchPause = pfnSavedPause; }

    static inline std::vector<uint32_t> aPauses;
    void (*pfnSavedPause)( uint32_t ) = nullptr;
    RenderTargetFixture f;
};

// Answers the render target's copies (true unless told otherwise) and passes everything else on
struct CopyJournal : GFXDeviceJournal
{
    // The journal receives calls exactly as long as it lives; detaching in the destructor keeps
    // the device from calling a dead object.
    CopyJournal( )  { Attach(this); }
    ~CopyJournal( ) override { Attach(nullptr); }
    bool OnCall( const char *pName, const Arg *, uint32_t, int64_t &iAnswer ) override
    {
        if (std::string(pName) != "CopyToTexture") return false;
        ++iCopies;
        iAnswer = bCopies ? 1 : 0;
        return true;
    }
    int  iCopies = 0;
    bool bCopies = true;
};

} // namespace

TEST_F(GFXRenderTargetTest, FixedAnswers)
{
    // An address that is not null and never read through, to show that a failing Create overwrites
    // it with null.
    GFXRenderTarget *p = reinterpret_cast<GFXRenderTarget *>(1);
    EXPECT_FALSE(GFXRenderTarget::Create(640, 480, 0, &p));
    EXPECT_EQ(p, nullptr);
    GFXRenderTarget *t = f.Make(64, 64);
    EXPECT_FALSE(t->SupportFSAA());
    // The answer repeats the argument, while SupportFSAA() stays false either way.
    EXPECT_TRUE(t->EnableFSAASupport(true));
    EXPECT_FALSE(t->EnableFSAASupport(false));
    EXPECT_FALSE(t->SupportFSAA());
    EXPECT_TRUE(t->SupportFSFX());
    EXPECT_EQ(t->GetWindowScreenContext(), nullptr);
    EXPECT_TRUE(t->GetFSFXBloomUseHighQualityDownsampling());
    // Compared as a whole, so no other bit may be set. The bit for the velocity blur history is
    // not among them in a new target.
    EXPECT_EQ(t->GetFSFXStateFlags(), GFXRenderTarget::kFSFXMotionBlurNoHistory | GFXRenderTarget::kFSFXBloomNoHistory);
}

TEST_F(GFXRenderTargetTest, ResizeFollowsTheOwnWindowOnlyAndRebuildsTheEffects)
{
    FakeDisplayPlatform oDisplay;
    GFXRenderTarget *t = f.Make(640, 360);
    ASSERT_TRUE(t->EnableFSFXSupport(true));
    // The blur textures serve as a marker: a rebuild drops them, a call that does nothing leaves
    // them.
    ASSERT_TRUE(RT::MakeBlurTextures(*t));
    const size_t iLive = f.LiveObjects();

    EXPECT_FALSE(t->Resize(640, 360));                          // same size: nothing rebuilt
    EXPECT_NE(RT::BlurTexture(*t, 0), nullptr);
    EXPECT_EQ(f.LiveObjects(), iLive);

    t->pWindow = oDisplay.MakeWindow(10, 20, 640, 360);
    EXPECT_TRUE(t->Resize(800, 600));
    EXPECT_EQ(t->GetWidth(), 800);
    EXPECT_EQ(t->GetHeight(), 600);
    EXPECT_EQ(oDisplay.aCalls, (std::vector<std::string>{ "SetWindowSize(800x600)" }));
    EXPECT_EQ(RT::BlurTexture(*t, 0), nullptr);                 // dropped, made again on need
    EXPECT_TRUE(t->IsFSFXSupported(GFXRenderTarget::kFSFXTypeBloom));

    oDisplay.aCalls.clear();
    // With both handles equal the window counts as someone else's: the target takes the new size
    // but the window is left alone.
    t->pParentWindow = t->pWindow;                              // a parent belongs to its maker
    EXPECT_TRUE(t->Resize(320, 200));
    EXPECT_TRUE(oDisplay.aCalls.empty());

    GFXRenderTarget *pNoContext = Memory::New<GFXRenderTarget>();
    EXPECT_FALSE(pNoContext->Resize(10, 10));
    pNoContext->Release();
}

TEST_F(GFXRenderTargetTest, SetWindowFinishesPausesAndTakesTheDrawingContext)
{
    FakeGLPlatform oGL;
    GFXRenderTarget *t = f.Make(64, 64);
    void *pWithSurface = oGL.MakeParent();
    // Set between the two calls, so that only the second parent comes without a drawing context.
    oGL.iParentFormat = 0;
    void *pWithout = oGL.MakeParent();

    // A new target has a null window, so null is no change and costs no pause.
    EXPECT_TRUE(t->SetWindow(nullptr));                         // the same window: nothing
    EXPECT_TRUE(aPauses.empty());

    EXPECT_TRUE(t->SetWindow(pWithSurface));
    EXPECT_EQ(aPauses, (std::vector<uint32_t>{ 100 }));
    EXPECT_EQ(t->pWindow, pWithSurface);
    EXPECT_EQ(t->GetDeviceContext()->pGLDrawable, pWithSurface);

    // The pause happens here as well, and the old drawable is cleared, so the context does not go
    // on pointing at the former window.
    EXPECT_FALSE(t->SetWindow(pWithout));                       // no drawing context: false, handle kept
    EXPECT_EQ(t->pWindow, pWithout);
    EXPECT_EQ(t->GetDeviceContext()->pGLDrawable, nullptr);
    EXPECT_EQ(aPauses.size(), 2u);
}

TEST_F(GFXRenderTargetTest, CopiesAndDestructionDispatchOnTheDriver)
{
    // Direct3D 9's pixel copy answers true without its device (nothing to read); OpenGL destroys its own window
    struct Row { GFXDevice::Driver e; bool bPixelCopy, bWindowDestroyed; };
    // Driver(7) is outside the named values and must behave like a driver without a copy or a
    // window of its own.
    const Row aRows[] = {
        { GFXDevice::kDriverOpenGL, false, true }, { GFXDevice::kDriverDirect3D9, true, false },
        { GFXDevice::kDriverDirect3D11, false, false }, { GFXDevice::kDriverNULL, false, false }, { GFXDevice::Driver(7), false, false },
    };
    FakeGLPlatform oGL;
    const GFXDevice::Driver eSaved = GFXDevice::GetActiveDriver();
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(int(r.e));
        // Put together by hand so that the target has a context and a window whatever the driver.
        // The driver is switched afterwards, as the copies and the release look it up when they
        // run.
        GFXRenderTarget *t = Memory::New<GFXRenderTarget>();
        GFXDeviceContext *c = Memory::New<GFXDeviceContext>();
        t->pDeviceContext = c;
        t->pWindow = oGL.CreateWindow(32, 32, false, 1);
        GFXDevice::SetActiveDriver(r.e);
        EXPECT_FALSE(t->CopyToTexture(nullptr));
        EXPECT_EQ(t->CopyToPixelBuffer(nullptr, 0, 0, 4, 4), r.bPixelCopy);
        oGL.aCalls.clear();
        t->Release();                                           // the context block goes on every driver (checked by ASan)
        EXPECT_EQ(oGL.aCalls == std::vector<std::string>{ "DestroyWindow" }, r.bWindowDestroyed);
        // Where the target leaves the window alone the test destroys it, so that the live count is
        // 0 for each row.
        if (!r.bWindowDestroyed) oGL.DestroyWindow(nullptr);
        EXPECT_EQ(oGL.iLiveWindows, 0);
    }
    GFXDevice::SetActiveDriver(eSaved);
}

TEST_F(GFXRenderTargetTest, OffscreenActualSize)
{
    struct Row { const char *pName; uint16_t iDesiredW, iDesiredH; int16_t iRotation; uint16_t iW, iH; };
    // A wish of 0 takes the surface size; each side is limited to 4096, and a quarter turn swaps
    // the two. 5000x4096 becomes 4096x4096, since only the width is over. 320x200 at -90 becomes
    // 200x320, while 180 leaves the order as it is.
    const Row aRows[] = {
        { "desired 0: the surface",             0,    0,    0,   640, 360 },
        { "desired below the maximum",          320,  200,  0,   320, 200 },
        { "desired above the maximum",          5000, 4096, 0,   4096, 4096 },
        { "quarter turn",                       0,    0,    90,  360, 640 },
        { "other quarter turn",                 320,  200,  -90, 200, 320 },
        { "half turn",                          0,    0,    180, 640, 360 },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pName);
        GFXRenderTarget *t = f.Make(640, 360);
        // Rotation and wish come before the enabling, because that is where the actual size is
        // worked out and the buffers are made.
        f.b.oDevice.SetViewportRotation(r.iRotation);
        t->SetOffscreenRenderingDesiredWidth(r.iDesiredW);
        t->SetOffscreenRenderingDesiredHeight(r.iDesiredH);
        EXPECT_TRUE(t->EnableOffscreenRendering(true));
        EXPECT_EQ(t->GetOffscreenRenderingActualWidth(), r.iW);
        EXPECT_EQ(t->GetOffscreenRenderingActualHeight(), r.iH);
        // Both offscreen buffers at the actual size
        ASSERT_NE(RT::ColorCopy(*t, 1), nullptr);
        EXPECT_EQ(RT::ColorCopy(*t, 1)->GetWidth(), r.iW);
        EXPECT_NE(RT::OffscreenFramebuffer(*t, 0), 0u);
        EXPECT_NE(RT::OffscreenFramebuffer(*t, 1), 0u);
        // The call answers the resulting state, so false is the success here.
        EXPECT_FALSE(t->EnableOffscreenRendering(false));
    }
    f.b.oDevice.SetViewportRotation(0);
}

TEST_F(GFXRenderTargetTest, OffscreenMessageOncePerActivationAndFallbacks)
{
    GFXRenderTarget *t = f.Make(640, 360);
    auto Count = [] {
        int n = 0;
        for (const std::string &s : RenderTargetFixture::aMessages) n += s.find("Enabled offscreen rendering : 640x360") != std::string::npos;
        return n;
    };
    EXPECT_TRUE(t->EnableOffscreenRendering(true));
    // Already active, so no second message; only switching off and on again logs anew.
    EXPECT_TRUE(t->EnableOffscreenRendering(true));
    EXPECT_EQ(Count(), 1);
    EXPECT_FALSE(t->EnableOffscreenRendering(false));
    EXPECT_FALSE(t->IsOffscreenRenderingEnabled());
    EXPECT_TRUE(t->EnableOffscreenRendering(true));
    EXPECT_EQ(Count(), 2);
    EXPECT_TRUE(t->IsOffscreenRenderingEnabled());

    // A framebuffer that cannot be made: inactive, silently
    GFXRenderTarget *u = f.Make(640, 360);
    f.bFailFramebuffer = true;
    EXPECT_FALSE(u->EnableOffscreenRendering(true));
    // Active tells that offscreen buffers are in use, enabled that the caller asked for them. They
    // can part: SSAO makes the target active without enabling it.
    EXPECT_FALSE(u->IsOffscreenRenderingActive());
    f.bFailFramebuffer = false;

    // Without framebuffer objects: not supported, not enabled
    GFXRenderTarget *v = f.Make(640, 360);
    // Lowered after the target was made: the capability is looked up when asked for and not kept
    // from creation.
    f.Caps().bFramebufferObjects = false;
    EXPECT_FALSE(v->SupportOffscreenRendering());
    EXPECT_FALSE(v->EnableOffscreenRendering(true));
    EXPECT_FALSE(v->IsOffscreenRenderingEnabled());
}

TEST_F(GFXRenderTargetTest, SwapFlipsTheBufferIndex)
{
    GFXRenderTarget *t = f.Make(64, 64);
    EXPECT_EQ(t->GetOffscreenRenderingBufferIndex(), 0);
    // The flip works without offscreen rendering being enabled, and there are two buffers, so two
    // swaps lead back to 0.
    EXPECT_TRUE(t->SwapOffscreenRenderingBuffers());
    EXPECT_EQ(t->GetOffscreenRenderingBufferIndex(), 1);
    EXPECT_TRUE(t->SwapOffscreenRenderingBuffers());
    EXPECT_EQ(t->GetOffscreenRenderingBufferIndex(), 0);
}

// ---------------------------------------------------------------------------------------------
// Effect support and resources

TEST_F(GFXRenderTargetTest, SupportedEffectsByCapability)
{
    using T = GFXRenderTarget;
    struct Row { const char *pName; bool bDepthTextures, bDepthEffects, bRedAccess, bDrawBuffers; uint16_t w; bool bAlways, bDepth, bSSAO; };
    // The last three columns are the expected support: for the plain effects, for depth blur and
    // outline, and for SSAO, which needs all that the depth effects need and draw buffers too. A
    // width of 16 is still allowed, and a sixteenth of it is one pixel; 15 is refused, and 15 / 16
    // gives 0.
    const Row aRows[] = {
        { "everything",                 true,  true,  false, true,  640, true,  true,  true },
        { "no draw buffers: no SSAO",   true,  true,  false, false, 640, true,  true,  false },
        { "no depth textures",          false, true,  false, true,  640, true,  false, false },
        { "no depth effects",           true,  false, false, true,  640, true,  false, false },
        { "first colour access flag",   true,  true,  true,  true,  640, true,  false, false },
        { "16 pixels",                  true,  true,  false, true,  16,  true,  true,  true },
        { "15 pixels: nothing",         true,  true,  false, true,  15,  false, false, false },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pName);
        f.Caps().bDepthTextures = r.bDepthTextures;
        f.Caps().bDepthEffects  = r.bDepthEffects;
        f.Caps().bDrawBuffers   = r.bDrawBuffers;
        f.b.oDevice.SetColorBufferAcces(r.bRedAccess, false, false, false);
        T *t = f.Make(r.w, 480);
        EXPECT_EQ(t->EnableFSFXSupport(true), r.bAlways);
        for (uint32_t i = 0; i < T::kFSFXTypeCount; ++i)
        {
            const T::FSFXType e = T::FSFXType(i);
            const bool bWant = e == T::kFSFXTypeSSAO ? r.bSSAO
                             : (e == T::kFSFXTypeDepthBlur || e == T::kFSFXTypeDepthOutline) ? r.bDepth : r.bAlways;
            EXPECT_EQ(t->IsFSFXSupported(e), bWant) << i;
            t->EnableFSFX(e, true);
            EXPECT_EQ(t->IsFSFXEnabled(e), bWant) << i;          // an unsupported type stays off
        }
        EXPECT_FALSE(t->EnableFSFXSupport(false) && t->IsFSFXSupported(T::kFSFXTypeBloom));
    }
    f.b.oDevice.SetColorBufferAcces(false, false, false, false);
}

TEST_F(GFXRenderTargetTest, ResourceSizes)
{
    struct Row { uint16_t w, h; uint16_t aHalf[2], aQuarter[2], aSixteenth[2]; };
    // Sizes are whole-number divisions with the rest dropped. 16x17 gives 8x8, 4x4 and 1x1, as 17
    // / 2, 17 / 4 and 17 / 16 are 8, 4 and 1. 20x20 also ends at 1x1.
    const Row aRows[] = {
        { 1280, 720, { 640, 360 }, { 320, 180 }, { 80, 45 } },
        { 20, 20,    { 10, 10 },   { 5, 5 },     { 1, 1 } },
        { 16, 17,    { 8, 8 },     { 4, 4 },     { 1, 1 } },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.w);
        GFXRenderTarget *t = f.Make(r.w, r.h);
        ASSERT_TRUE(t->EnableFSFXSupport(true));
        RenderTargetFixture::aMessages.clear();
        ASSERT_TRUE(RT::MakeBlurTextures(*t));
        const uint16_t *aSizes[3] = { r.aHalf, r.aQuarter, r.aSixteenth };
        for (uint32_t i = 0; i < 6; ++i)
        {
            ASSERT_NE(RT::BlurTexture(*t, i), nullptr);
            // i / 2 turns the six textures into three sizes: 0 and 1 half, 2 and 3 a quarter, 4
            // and 5 a sixteenth.
            EXPECT_EQ(RT::BlurTexture(*t, i)->GetWidth(), aSizes[i / 2][0]) << i;
            EXPECT_EQ(RT::BlurTexture(*t, i)->GetHeight(), aSizes[i / 2][1]) << i;
        }
        char aText[96];
        std::snprintf(aText, sizeof(aText), "Created blur textures : %dx%d, %dx%d, %dx%d", r.aHalf[0], r.aHalf[1], r.aQuarter[0],
                      r.aQuarter[1], r.aSixteenth[0], r.aSixteenth[1]);
        ASSERT_EQ(RenderTargetFixture::aMessages.size(), 1u);
        EXPECT_NE(RenderTargetFixture::aMessages[0].find(aText), std::string::npos);
        ASSERT_TRUE(RT::MakeBloomTexture(*t));
        // Bloom is a quarter of the target, packed depth a half and motion blur the full size,
        // since it holds a whole frame.
        EXPECT_EQ(RT::BloomTexture(*t)->GetWidth(), r.aQuarter[0]);
        ASSERT_TRUE(RT::MakePackedDepthTexture(*t));
        EXPECT_EQ(RT::PackedDepthTexture(*t)->GetHeight(), r.aHalf[1]);
        ASSERT_TRUE(RT::MakeMotionBlurTexture(*t, true));
        EXPECT_EQ(RT::MotionBlurTexture(*t)->GetWidth(), r.w);
        ASSERT_TRUE(RT::MakeOffscreenFramebuffer(*t, 0));
        EXPECT_EQ(RT::ColorCopy(*t, 0)->GetWidth(), r.w);
        EXPECT_EQ(RT::DepthCopy(*t, 0)->GetFormat(), GFXTexture::kFormatDepth24);
        EXPECT_EQ(RT::DepthCopy(*t, 0)->GetUsage(), GFXTexture::kUsageRenderTarget);   // depth textures can be sampled
        ASSERT_TRUE(RT::MakeColorAndNormalFramebuffer(*t));
        // The normal texture is the second colour target, so colour and normals can come out of
        // one draw.
        EXPECT_EQ(f.aFramebuffers.back().pColor2, RT::NormalTexture(*t));
    }
}

TEST_F(GFXRenderTargetTest, ColourFormatsAndTheBlurSetAllOrNothing)
{
    f.Caps().iSurfaceRedBits = 5; f.Caps().iSurfaceGreenBits = 6; f.Caps().iSurfaceBlueBits = 5;
    f.Caps().bDepthTextures = false;
    GFXRenderTarget *t = f.Make(64, 64);
    ASSERT_TRUE(RT::MakeOffscreenFramebuffer(*t, 1));
    EXPECT_EQ(RT::ColorCopy(*t, 1)->GetFormat(), GFXTexture::kFormatR5G6B5);        // the frame's 16 bits
    EXPECT_EQ(RT::DepthCopy(*t, 1)->GetUsage(), GFXTexture::kUsageRenderBuffer);
    ASSERT_TRUE(RT::MakeBloomTexture(*t));
    EXPECT_EQ(RT::BloomTexture(*t)->GetFormat(), GFXTexture::kFormatB8G8R8A8);     // every other colour texture 32-bit

    f.b.bFailTarget = true;                                     // no render-to-texture object at all
    RenderTargetFixture::aMessages.clear();
    // One missing piece gives up the whole set: none of the six is kept and no message claims a
    // success.
    EXPECT_FALSE(RT::MakeBlurTextures(*t));
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(RT::BlurTexture(*t, i), nullptr);
    EXPECT_TRUE(RenderTargetFixture::aMessages.empty());
    // Both getters make the blur textures on demand, so they fail with them and answer null and 0.
    EXPECT_EQ(t->GetFSFXDownsampledColorTexture(), nullptr);
    EXPECT_EQ(t->GetFSFXDownsampledRenderToTextureObject(), 0u);
    f.b.bFailTarget = false;
    // The failure is not remembered: with targets possible again the getter builds the set and
    // returns texture 3, the second of quarter size.
    EXPECT_EQ(t->GetFSFXDownsampledColorTexture(), RT::BlurTexture(*t, 3));
}

TEST_F(GFXRenderTargetTest, EverythingReleasedWhenSupportGoesOff)
{
    GFXRenderTarget *t = f.Make(640, 360);
    ASSERT_TRUE(t->EnableFSFXSupport(true));
    // Taken with support on but before the effect resources exist; this is the level the release
    // must come back to.
    const size_t iBefore = f.LiveObjects();
    ASSERT_TRUE(RT::MakeBlurTextures(*t) && RT::MakeBloomTexture(*t) && RT::MakeMotionBlurTexture(*t, true) &&
                RT::MakePackedDepthTexture(*t) && RT::MakeOffscreenFramebuffer(*t, 0) && RT::MakeOffscreenFramebuffer(*t, 1) &&
                RT::MakeColorAndNormalFramebuffer(*t));
    GFXTexture *pMap = nullptr, *pLookUp = nullptr;
    ASSERT_TRUE(GFXTexture::CreateEmpty(&pMap) && GFXTexture::CreateEmpty(&pLookUp));
    t->SetFSFXDistortionMapTexture(pMap);
    t->SetFSFXDistortionMapTexture(pMap);                       // unchanged: no second reference
    t->SetFSFXColorGradingLookUpTexture0(pLookUp);
    t->SetFSFXColorGradingLookUpTexture1(pLookUp);
    // One reference is the test's and one the target's. The look-up texture sits in two slots, so
    // it has three.
    EXPECT_EQ(pMap->GetRefCount(), 2u);
    EXPECT_EQ(pLookUp->GetRefCount(), 3u);
    EXPECT_GT(f.LiveObjects(), iBefore);

    EXPECT_FALSE(t->EnableFSFXSupport(false) && t->IsFSFXSupported(GFXRenderTarget::kFSFXTypeLevels));
    EXPECT_EQ(f.LiveObjects(), iBefore);
    EXPECT_EQ(pMap->GetRefCount(), 1u);
    EXPECT_EQ(pLookUp->GetRefCount(), 1u);
    // 0x4F covers bits 0 to 3 and 6. The three history bits must be set again and the other two in
    // the mask clear.
    EXPECT_EQ(t->GetFSFXStateFlags() & 0x4Fu, GFXRenderTarget::kFSFXMotionBlurNoHistory | GFXRenderTarget::kFSFXBloomNoHistory |
                                                GFXRenderTarget::kFSFXVelocityBlurNoHistory);
    pMap->Release();
    pLookUp->Release();
}

TEST_F(GFXRenderTargetTest, ColourCopyWithoutRefreshIsCopiedOncePerFrame)
{
    CopyJournal j;
    GFXRenderTarget *t = f.Make(64, 64);
    // False allows a copy made earlier in the frame to be reused. The first call has none yet, so
    // it makes the texture and copies; the second only hands it back.
    GFXTexture *p = t->GetFSFXColorCopyTexture(false);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(t->GetFSFXColorCopyTexture(false), p);
    EXPECT_EQ(j.iCopies, 1);
    EXPECT_EQ(t->GetFSFXColorCopyTexture(true), p);             // a refresh copies again
    EXPECT_EQ(j.iCopies, 2);
    t->InvalidateFSFXColorCopyTexture();
    EXPECT_EQ(t->GetFSFXColorCopyTexture(false), p);
    EXPECT_EQ(j.iCopies, 3);

    GFXTexture *d = t->GetFSFXDepthCopyTexture(false);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(t->GetFSFXDepthCopyTexture(false), d);
    EXPECT_EQ(j.iCopies, 4);

    j.bCopies = false;                                          // a copy that fails gives null
    t->InvalidateFSFXDepthCopyTexture();
    EXPECT_EQ(t->GetFSFXDepthCopyTexture(false), nullptr);

    // Offscreen: the copies of the current buffer (depth: the other one), copied every time
    j.bCopies = true;
    ASSERT_TRUE(t->EnableOffscreenRendering(true));
    EXPECT_EQ(t->GetFSFXColorCopyTexture(false), RT::ColorCopy(*t, 0));
    EXPECT_EQ(t->GetFSFXDepthCopyTexture(false), RT::DepthCopy(*t, 1));
    t->SwapOffscreenRenderingBuffers();
    EXPECT_EQ(t->GetFSFXColorCopyTexture(false), RT::ColorCopy(*t, 1));
    EXPECT_EQ(t->GetFSFXDepthCopyTexture(false), RT::DepthCopy(*t, 0));
    // The failed depth copy was the fifth, and the four offscreen requests each copied: 5 + 4 = 9.
    EXPECT_EQ(j.iCopies, 9);
}

// ---------------------------------------------------------------------------------------------
// Before the scene

namespace {

// The device calls that decide where the scene is drawn
std::vector<std::string> FramebufferCalls( const GFXRecordingDevice &rec )
{
    // These are prefixes. The Clear entry has its closing parenthesis, so it fits only the form
    // with four arguments. Arguments are cut from the result, because handles are not known
    // beforehand.
    static const char *const aNames[] = { "EnableRenderToFramebuffer", "DisableRenderToFramebuffer", "Clear(1, 1, 1, 0)",
                                          "EnableEyeSpaceNormalOutputToRT1" };
    std::vector<std::string> a;
    for (const std::string &s : rec.Texts())
        for (const char *p : aNames)
            if (s.rfind(p, 0) == 0) { a.push_back(s.substr(0, s.find('('))); break; }
    return a;
}

} // namespace

TEST_F(GFXRenderTargetTest, PrepareChoosesWhereTheSceneIsDrawn)
{
    using T = GFXRenderTarget;
    using S = std::vector<std::string>;
    const S kNone, kFramebuffer = { "EnableRenderToFramebuffer", "Clear" };
    struct Row
    {
        const char *pName; std::vector<T::FSFXType> aEnabled; uint32_t eMode; bool bFragment, bOffscreen, bBlit;
        S aCalls; bool bBit5, bBlitThisFrame;
    };
    // The scene goes straight into a framebuffer when exactly one enabled effect reads the frame,
    // programs are on, the mode is 1 and neither a depth effect nor motion blur takes part. Levels
    // does not read the frame and so does not count: with Contrast there is still one reader,
    // while Contrast and Gamma make two and no framebuffer is used. With offscreen rendering a
    // framebuffer is used in both rows, and the blit follows its switch.
    const Row aRows[] = {
        { "no effect",                  { },                                      1, true,  false, false, kNone,        false, false },
        { "Levels alone: no copy",      { T::kFSFXTypeLevels },                   1, true,  false, false, kNone,        false, false },
        { "Contrast alone",             { T::kFSFXTypeContrast },                 1, true,  false, false, kFramebuffer, true,  false },
        { "Contrast and Levels",        { T::kFSFXTypeContrast, T::kFSFXTypeLevels }, 1, true, false, false, kFramebuffer, true, false },
        { "authoring mode",             { T::kFSFXTypeContrast },                 0, true,  false, false, kNone,        false, false },
        { "without programs",           { T::kFSFXTypeContrast },                 1, false, false, false, kNone,        false, false },
        { "two effects",                { T::kFSFXTypeContrast, T::kFSFXTypeGamma }, 1, true, false, false, kNone,      false, false },
        { "one effect and motion blur", { T::kFSFXTypeBloom, T::kFSFXTypeMotionBlur }, 1, true, false, false, kNone,    false, false },
        { "depth outline",              { T::kFSFXTypeContrast, T::kFSFXTypeDepthOutline }, 1, true, false, false, kNone, false, false },
        { "offscreen with blit",        { },                                      1, true,  true,  true,  kFramebuffer, true,  true },
        { "offscreen without blit",     { T::kFSFXTypeBloom },                    1, true,  true,  false, kFramebuffer, true,  false },
    };
    Kernel *k = Kernel::GetInstance();
    const Kernel::Mode eSavedMode = k->GetMode();
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pName);
        k->eMode = Kernel::Mode(r.eMode);
        f.b.oDevice.EnableFragmentPrograms(r.bFragment);
        T *t = f.Make(640, 360);
        ASSERT_TRUE(t->EnableFSFXSupport(true));
        for (T::FSFXType e : r.aEnabled) t->EnableFSFX(e, true);
        t->SetOffscreenRenderingBlitToScreen(r.bBlit);
        if (r.bOffscreen) { ASSERT_TRUE(t->EnableOffscreenRendering(true)); }
        t->PrepareFSFX();                                       // the first frame makes the buffers
        // Made after the first frame, so it records the second alone.
        GFXRecordingDevice rec;
        EXPECT_TRUE(t->PrepareFSFX());
        EXPECT_EQ(FramebufferCalls(rec), r.aCalls);
        EXPECT_EQ((t->GetFSFXStateFlags() & T::kFSFXDrawingIntoFramebuffer) != 0, r.bBit5);
        EXPECT_EQ(RT::BlitThisFrame(*t), r.bBlitThisFrame);
        // The call entering the framebuffer must come first and name buffer 0, as preparing does
        // not swap.
        if (r.bBit5) { EXPECT_NE(rec.Texts()[0].find(std::to_string(RT::OffscreenFramebuffer(*t, 0))), std::string::npos); }
    }
    k->eMode = eSavedMode;
}

TEST_F(GFXRenderTargetTest, PrepareWithSSAOForcesOffscreenAndColourAndNormalMode)
{
    f.b.oDevice.EnableFragmentPrograms(true);
    GFXRenderTarget *t = f.Make(640, 360);
    ASSERT_TRUE(t->EnableFSFXSupport(true));
    t->EnableFSFX(GFXRenderTarget::kFSFXTypeSSAO, true);
    EXPECT_TRUE(t->PrepareFSFX());                              // the first frame makes the buffers
    GFXRecordingDevice rec;
    EXPECT_TRUE(t->PrepareFSFX());
    EXPECT_TRUE(t->IsOffscreenRenderingActive());
    // SSAO turns offscreen drawing on for itself and leaves the caller's own switch off.
    EXPECT_FALSE(t->IsOffscreenRenderingEnabled());
    EXPECT_EQ(t->GetOffscreenRenderingActualWidth(), 640);
    EXPECT_TRUE(RT::ColorAndNormalMode(*t));
    EXPECT_TRUE(RT::BlitThisFrame(*t));                         // forced offscreen always reaches the window
    EXPECT_EQ(FramebufferCalls(rec), (std::vector<std::string>{ "EnableEyeSpaceNormalOutputToRT1", "EnableRenderToFramebuffer", "Clear" }));
    EXPECT_NE(rec.Texts()[0].find("EnableEyeSpaceNormalOutputToRT1(1)"), std::string::npos);
    ASSERT_NE(RT::ColorAndNormalFramebuffer(*t), 0u);
    // The names above do not tell which framebuffer was entered, so the handle is looked for: it
    // must be the one with the normal texture.
    bool bIntoColourAndNormal = false;
    for (const std::string &s : rec.Texts())
        bIntoColourAndNormal |= s == "EnableRenderToFramebuffer(" + std::to_string(RT::ColorAndNormalFramebuffer(*t)) + ")";
    EXPECT_TRUE(bIntoColourAndNormal);

    // SSAO off again: the mode and the normal output go off
    t->EnableFSFX(GFXRenderTarget::kFSFXTypeSSAO, false);
    rec.Clear();
    t->PrepareFSFX();
    EXPECT_FALSE(RT::ColorAndNormalMode(*t));
    EXPECT_EQ(FramebufferCalls(rec)[0], "EnableEyeSpaceNormalOutputToRT1");
    // The 0 is sent before anything else, so no later call of this frame still runs with the
    // normal output on.
    EXPECT_EQ(rec.Texts()[0], "EnableEyeSpaceNormalOutputToRT1(0)");
}
