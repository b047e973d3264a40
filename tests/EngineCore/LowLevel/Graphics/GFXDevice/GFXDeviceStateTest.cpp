/*
 * Exercises the state handling of GFXDevice: driver choice, frame statistics, light lists,
 * viewport, material overrides and the dispatch to back-end functions. Most tests create a device
 * through the Dev access class, bring it up on the null back-end or leave it without Init, call
 * setters and read the result back from the device or from the current GFXDeviceContext. The
 * fixture gives each test empty log lists and no leftover current context. Two tests put a
 * recording device between caller and device, once passing calls through and once answering them
 * itself. The order of calls matters in many places, since capabilities, lights and render states
 * carry over from one step to the next.
 */
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Graphics/GFXLight.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXRecordingDevice.h"
#include "support/GLDriverLeaks.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Dev = GFXDeviceTestAccess;

namespace {

// The log callbacks are plain functions with no user pointer, so they collect into these shared
// lists. SetUp empties them, which lets a test compare exact contents.
std::vector<std::string> aMessages, aWarnings;
void OnMessage( int, const char *p ) { aMessages.emplace_back(p); }
void OnWarning( int, const char *p ) { aWarnings.emplace_back(p); }

class GFXDeviceState : public ::testing::Test
{
protected:
    // The callbacks are installed before the test body creates a device, so the start-up lines
    // that Init logs are captured too.
    void SetUp( ) override
    {
        KeepGLDriverLoaded();
        aMessages.clear();
        aWarnings.clear();
        Log::SetMessageCallback(OnMessage);
        Log::SetWarningCallback(OnWarning);
        GFXDeviceContext::ResetCurrentForTests();
    }
    // Log callbacks and the Kernel mode outlive a single test. BackEndChoice ends in authoring
    // mode, so the mode has to be put back to client for the tests that follow.
    void TearDown( ) override
    {
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
        Kernel::GetInstance()->eMode = Kernel::kModeClient;
    }
    // The last three arguments are prefer Direct3D 9, force software and force null, so this
    // always asks for the null driver. The viewport tests rely on the 640 x 480 default.
    static bool InitNull( GFXDevice &d, uint16_t w = 640, uint16_t h = 480 )
    {
        return d.Init(0, 0, w, h, false, true, 4, false, nullptr, false, false, true);
    }
    // As a member it is constructed before SetUp runs and destroyed after TearDown, so the
    // variable is set for every Init call in a test body.
    ScopedEnv oDriver { "SDL_VIDEODRIVER", "offscreen" };
};

} // namespace

TEST_F(GFXDeviceState, BackEndChoice)
{
    // Each row gives the inputs, the expected driver and the probes made while choosing it. Force
    // null beats force software, which beats the Direct3D 9 preference. In the fourth row the
    // preferred Direct3D 9 fails its one probe and OpenGL is taken without being probed for the
    // choice; in the last row both probes fail and OpenGL is still the fallback.
    struct Case { bool bForceNull, bForceSoftware, bPreferD3D9, bProbeGL, bProbeD3D9, bPlayer; GFXDevice::Driver eDriver; int iGLProbes, iD3D9Probes; } aCases[] = {
        { true,  true,  true,  true,  true,  true,  GFXDevice::kDriverNULL,       0, 0 },
        { false, true,  true,  true,  true,  true,  GFXDevice::kDriverOpenGL,     0, 0 },
        { false, false, true,  true,  true,  true,  GFXDevice::kDriverDirect3D9,  0, 1 },
        { false, false, true,  true,  false, true,  GFXDevice::kDriverOpenGL,     0, 1 },
        { false, false, false, true,  true,  true,  GFXDevice::kDriverOpenGL,     1, 0 },
        { false, false, false, false, true,  true,  GFXDevice::kDriverDirect3D9,  1, 1 },
        { false, false, false, false, false, false, GFXDevice::kDriverOpenGL,     1, 1 },
    };
    for (const Case &c : aCases)
    {
        Kernel::GetInstance()->eMode = c.bPlayer ? Kernel::kModeClient : Kernel::kModeAuthoring;
        Dev d;
        Dev::SetProbeAnswers(c.bProbeGL, c.bProbeD3D9);
        const bool bOk = d.Init(0, 0, 64, 64, false, false, 4, false, nullptr, c.bPreferD3D9, c.bForceSoftware, c.bForceNull);
        EXPECT_EQ(d.GetDriver(), c.eDriver);
        // Direct3D 9 is not built; OpenGL comes up on the offscreen driver, its window target
        // probing once more (any vendor) unless software OpenGL is forced.
        EXPECT_EQ(bOk, c.eDriver != GFXDevice::kDriverDirect3D9);
        const bool bTargetProbe = c.eDriver == GFXDevice::kDriverOpenGL && !c.bForceSoftware;
        // The probe counters are compared with numbers for one case, so they have to start from
        // zero in each round. The fifth row expects 1 + 1 = 2: one probe for the choice and one
        // for the window target.
        EXPECT_EQ(Dev::iOpenGLProbes, c.iGLProbes + (bTargetProbe ? 1 : 0));
        EXPECT_EQ(Dev::iD3D9Probes, c.iD3D9Probes);
        // Only the last vendor flag is kept, and a window target probe overwrites the one used for
        // the choice. The player mode can therefore be checked only where no target probe follows,
        // which is the sixth row.
        if (bTargetProbe)       { EXPECT_FALSE(Dev::bLastKnownVendor); }
        else if (c.iGLProbes)   { EXPECT_EQ(Dev::bLastKnownVendor, c.bPlayer); }
        // Direct3D 11 is never chosen.
        EXPECT_NE(d.GetDriver(), GFXDevice::kDriverDirect3D11);
    }
    Dev d;
    Dev::SetProbeAnswers(true, true);
    // The same order of preference without Init: Direct3D 9 wins when preferred, unless software
    // is forced as well.
    EXPECT_EQ(d.DetectBestDriver(false, false), GFXDevice::kDriverOpenGL);
    EXPECT_EQ(d.DetectBestDriver(true, false), GFXDevice::kDriverDirect3D9);
    EXPECT_EQ(d.DetectBestDriver(true, true), GFXDevice::kDriverOpenGL);
}

TEST_F(GFXDeviceState, StartUpLog)
{
    Dev d;
    ASSERT_TRUE(InitNull(d));
    const std::string kSep = "--------------------------------------------";
    // Asserted and not just expected, because the next line copies 16 elements and would run past
    // the end of a shorter list. More lines may follow the header.
    ASSERT_GE(aMessages.size(), 16u);
    const std::vector<std::string> aHead(aMessages.begin(), aMessages.begin() + 16);
    EXPECT_EQ(aHead[0], kSep);
    // rfind with position 0 matches only at the start of the string, so this tests the prefix and
    // leaves the build text open.
    EXPECT_EQ(aHead[1].rfind("Engine build    : ", 0), 0u);
    EXPECT_EQ(aHead[2], kSep);
    // The range is half open: entries 3 to 9, seven lines. The expected 8 for uintptr ties the
    // test to 64-bit builds.
    EXPECT_EQ(std::vector<std::string>(aHead.begin() + 3, aHead.begin() + 10), (std::vector<std::string>{
        "Size of bool    : 1", "Size of float   : 4", "Size of uint8   : 1", "Size of uint16  : 2", "Size of uint32  : 4",
        "Size of uint64  : 8", "Size of uintptr : 8" }));
    EXPECT_EQ(aHead[10], kSep);
    EXPECT_EQ(aHead[11].rfind("Support SSE     : ", 0), 0u);
    EXPECT_EQ(aHead[12], "Support VFP     : 0");
    EXPECT_EQ(aHead[15], kSep);
}

TEST_F(GFXDeviceState, FrameOperationsOnTheNullBackEnd)
{
    Dev d;
    ASSERT_TRUE(InitNull(d));
    GFXRenderTarget *pWindow = d.GetDefaultRenderTarget();
    // The null back-end opens no scene.
    EXPECT_FALSE(d.BeginScene(true, true, false));
    EXPECT_FALSE(d.IsInsideScene());
    d.EnableFog(true);
    // EndScene reports false because no scene is open, yet it still switches the fog off, as the
    // next check shows.
    EXPECT_FALSE(d.EndScene());
    EXPECT_FALSE(d.IsFogEnabled());
    EXPECT_TRUE(d.Clear(true, true, true, true));
    EXPECT_EQ(d.GetCurrentRenderingSurfaceWidth(), 640);

    // Statistics move to the last frame and restart.
    d.FrameCount(Dev::kStatDrawCalls) = 12;
    // Every counter gets a different value, so a getter that reads the wrong one is noticed. The
    // two times are exact in binary, which is why they can be compared with EXPECT_EQ.
    d.FrameCount(Dev::kStatTriangles) = 3400;
    d.FrameCount(Dev::kStatVertices) = 5000;
    d.FrameCount(Dev::kStatCompiledShaders) = 2;
    d.FrameCount(Dev::kStatLinkedShaders) = 1;
    d.FrameTime(Dev::kStatCompileTime) = 0.5f;
    d.FrameTime(Dev::kStatLinkTime) = 0.25f;
    EXPECT_TRUE(d.Swap());
    EXPECT_EQ(d.GetLastFrameTotalDrawCalls(), 12u);
    EXPECT_EQ(d.GetLastFrameTotalTriangles(), 3400u);
    EXPECT_EQ(d.GetLastFrameTotalVertices(), 5000u);
    EXPECT_EQ(d.GetLastFrameTotalCompiledShaders(), 2u);
    EXPECT_EQ(d.GetLastFrameTotalLinkedShaders(), 1u);
    EXPECT_EQ(d.GetLastFrameTotalShaderCompileTime(), 0.5f);
    EXPECT_EQ(d.GetLastFrameTotalShaderLinkTime(), 0.25f);
    EXPECT_EQ(d.FrameCount(Dev::kStatDrawCalls), 0u);
    // Nothing was counted since the previous Swap, so the last frame now reads 0 and not 12.
    EXPECT_TRUE(d.Swap());
    EXPECT_EQ(d.GetLastFrameTotalDrawCalls(), 0u);

    // Suspended: Swap does nothing.
    d.MutableCaps().bSuspend = true;
    d.Suspend(true);
    d.FrameCount(Dev::kStatDrawCalls) = 5;
    EXPECT_TRUE(d.Swap());
    // Had Swap moved the statistics, this would read 5. The 0 is still the one left by the Swap
    // before the suspension.
    EXPECT_EQ(d.GetLastFrameTotalDrawCalls(), 0u);
    d.Suspend(false);

    // Reference counts are back where they started.
    EXPECT_EQ(pWindow->GetRefCount(), 2u);
    EXPECT_TRUE(d.Reset());
    EXPECT_EQ(pWindow->GetRefCount(), 2u);

    // The start-up lines are dropped first, since the dump is compared with the whole list.
    aMessages.clear();
    d.DumpContent();
    EXPECT_EQ(aMessages, (std::vector<std::string>{ std::string(56, '='), "Dumping Graphic Device Content :", std::string(56, '='),
        "Active vertex buffers: 0", "Active index  buffers: 0", "Active render buffers: 0", "Active textures:       0", std::string(56, '=') }));
}

TEST_F(GFXDeviceState, AnimationTimeWrapsAfterADay)
{
    Dev d;
    ASSERT_TRUE(InitNull(d));
    // Moving the timer back replaces waiting. The tolerance of one second leaves room for the time
    // the test itself takes.
    d.BackdateFrameTimer(100.0);
    EXPECT_TRUE(d.Swap());
    EXPECT_NEAR(d.GetAnimTime(), 100.0f, 1.0f);
    // A further full day of 86400 seconds passes the limit. The result has to be below 1, so the
    // time starts again from zero and does not keep the earlier 100 seconds.
    d.BackdateFrameTimer(86400.0);
    EXPECT_TRUE(d.Swap());
    EXPECT_LT(d.GetAnimTime(), 1.0f);                       // restarted
    d.BackdateFrameTimer(5.0);
    EXPECT_TRUE(d.Swap());
    EXPECT_NEAR(d.GetAnimTime(), 5.0f, 1.0f);               // and counts again
}

TEST_F(GFXDeviceState, SwapIntervalAndClamps)
{
    Dev d;
    // Values are clamped to 0..4 and stored in a byte. The lower bound must be applied to the
    // signed value before narrowing: -300 cut to a byte is 212, which would then end up as 4
    // instead of 0.
    struct { int iIn; uint8_t iStored; } aIntervals[] = { { 0, 0 }, { 1, 1 }, { 4, 4 }, { 7, 4 }, { -1, 0 }, { -300, 0 } };
    for (auto c : aIntervals)
    {
        // The result tells whether a back-end applied the interval. The clamped value is stored
        // even when it is false.
        EXPECT_FALSE(d.SetSwapInterval(c.iIn));             // no back-end with swap control
        EXPECT_EQ(d.GetSwapInterval(), c.iStored) << c.iIn;
    }
    // Light limits are clamped to 1..6, so a pass keeps room for at least one light even when 0 is
    // asked for.
    struct { uint8_t iIn; uint32_t iStored; } aLimits[] = { { 200, 6 }, { 6, 6 }, { 3, 3 }, { 0, 1 } };
    for (auto c : aLimits)
    {
        d.SetMaxPixelLightPerPass(c.iIn);
        d.SetMaxVertexLightPerPass(c.iIn);
        EXPECT_EQ(d.GetLightLimit(GFXDevice::kLimitAllPerPixelPass), c.iStored);
        EXPECT_EQ(d.GetLightLimit(GFXDevice::kLimitAllPerVertexPass), c.iStored);
    }
    // The directional limit is separate: it is still 3 although the limit for all lights was just
    // brought down to 1.
    EXPECT_EQ(d.GetLightLimit(GFXDevice::kLimitDirPerVertexPass), 3u);
    d.MutableCaps().iMaxAnisotropy = 8;
    d.MutableCaps().fMaxLodBias = 2.0f;
    uint32_t n;
    float f;
    // The request is capped by the capability, 16 to 8. The mipmap bias is bounded on both sides
    // by fMaxLodBias, so -5 becomes -2 while 0.5 passes unchanged.
    d.SetTextureAnisotropy(16);
    d.GetTextureAnisotropy(&n);
    EXPECT_EQ(n, 8u);
    d.SetTextureMipmapBias(-5.0f);
    d.GetTextureMipmapBias(&f);
    EXPECT_EQ(f, -2.0f);
    d.SetTextureMipmapBias(0.5f);
    d.GetTextureMipmapBias(&f);
    EXPECT_EQ(f, 0.5f);
}

TEST_F(GFXDeviceState, CapabilityLimitedSwitches)
{
    Dev d;
    // One device runs through all rows, so the second row starts with everything switched on by
    // the first and must lose it because the programs are not available. In the last row the
    // programs cannot be switched off, but per-pixel lighting can.
    struct Case { bool bFixed, bVP, bFP, bOn; bool bVertex, bFragment, bPerPixel; } aCases[] = {
        { true,  true,  true,  true,  true,  true,  true },
        { true,  false, false, true,  false, false, false },
        { true,  true,  true,  false, false, false, false },
        { false, true,  true,  false, true,  true,  false },    // no fixed function: programs stay in use
    };
    for (const Case &c : aCases)
    {
        d.MutableCaps().bFixedFunction = c.bFixed;
        d.MutableCaps().bVertexPrograms = c.bVP;
        d.MutableCaps().bFragmentPrograms = c.bFP;
        // The switches return the state now in use, not success. That is why asking for off in the
        // third row expects false.
        EXPECT_EQ(d.EnableVertexPrograms(c.bOn), c.bVertex);
        EXPECT_EQ(d.UseVertexPrograms(), c.bVertex);
        EXPECT_EQ(d.EnableFragmentPrograms(c.bOn), c.bFragment);
        EXPECT_EQ(d.EnablePerPixelLighting(c.bOn), c.bPerPixel);
        EXPECT_EQ(d.UsePerPixelLighting(), c.bPerPixel);
    }
    EXPECT_TRUE(d.UseSlopeScaleDepthBias());
    EXPECT_FALSE(d.EnableSlopeScaleDepthBias(false));

    // Buffer access reaches the current context with the setter rule.
    ASSERT_TRUE(InitNull(d));
    GFXDeviceContext *p = GFXDeviceContext::GetCurrent();
    ASSERT_NE(p, nullptr);
    // Committing makes the pending values the applied ones, so a dirty flag seen below comes from
    // the setters that follow.
    GFXDeviceContext::CommitState(p);
    d.SetColorBufferAcces(true, false, true, false);
    // The first and third channels are on, which sets bits 0 and 2: 1 + 4 = 5. All four channels
    // would give 15.
    EXPECT_EQ(p->GetRenderState(GFXDeviceContext::kRSColorWriteMask), 5u);
    EXPECT_TRUE(p->IsRenderStateDirty(GFXDeviceContext::kRSColorWriteMask));
    d.SetDepthBufferAcces(true, false);
    EXPECT_EQ(p->GetRenderState(GFXDeviceContext::kRSDepthTestEnable), 1u);
    EXPECT_FALSE(p->IsRenderStateDirty(GFXDeviceContext::kRSDepthWriteEnable));   // equal to the applied 0
}

TEST_F(GFXDeviceState, LightsIntoLists)
{
    Dev d;
    GFXLight aLights[6];
    // The lowest byte of the packed colour is alpha, so 0x000000FF is opaque black and is left
    // out, while 0x00000100 has a blue of 1 and is kept.
    struct Case { uint16_t iType, iFlags; uint32_t iColor; } aCases[] = {
        { GFXLight::kTypeDirectional, 0,      0xFFFFFFFFu },    // 0: first directional list
        { GFXLight::kTypePoint,       0,      0x000000FFu },    // 1: black: ignored
        { GFXLight::kTypePoint,       0,      0x00000100u },    // 2: the smallest blue: first point list
        { GFXLight::kTypePoint,       0x0300, 0xFF0000FFu },    // 3: front of the flagged list of the first set
        { GFXLight::kTypePoint,       0x0400, 0x00FF00FFu },    // 4: appended to the point list of the second set
        { GFXLight::kTypePoint,       0x0100, 0x00FF00FFu },    // 5: flagged list of the first set
    };
    for (uint32_t i = 0; i < 6; ++i)
    {
        aLights[i].iType = aCases[i].iType;
        aLights[i].iFlags = aCases[i].iFlags;
        aLights[i].oColor.SetR8G8B8A8(aCases[i].iColor);
    }
    d.AddLight(&aLights[0]);
    d.AddLight(&aLights[1]);
    d.AddLight(&aLights[2]);
    // Light 5 goes in before light 3 on purpose. Flag 0x0300 inserts at the front, giving 3, 5;
    // plain appending would give 5, 3.
    d.AddLight(&aLights[5]);
    d.AddLight(&aLights[3]);
    d.AddLight(&aLights[4]);
    // The counts are asserted before the elements are read, so a missing light stops the test
    // instead of indexing an empty list. The elements are compared by address: the lists refer to
    // the caller's lights, which must stay in place while listed.
    ASSERT_EQ(d.GetDirLights(0).GetCount(), 1u);
    EXPECT_EQ(d.GetDirLights(0)[0], &aLights[0]);
    ASSERT_EQ(d.GetPntLights(0).GetCount(), 1u);
    EXPECT_EQ(d.GetPntLights(0)[0], &aLights[2]);
    ASSERT_EQ(d.GetFlaggedPntLights(0).GetCount(), 2u);
    EXPECT_EQ(d.GetFlaggedPntLights(0)[0], &aLights[3]);
    EXPECT_EQ(d.GetFlaggedPntLights(0)[1], &aLights[5]);
    ASSERT_EQ(d.GetPntLights(1).GetCount(), 1u);
    EXPECT_EQ(d.GetPntLights(1)[0], &aLights[4]);
    d.RemoveAllLights();
    EXPECT_TRUE(d.GetFlaggedPntLights(0).IsEmpty());
    EXPECT_TRUE(d.GetDirLights(0).IsEmpty());
}

TEST_F(GFXDeviceState, ViewDecomposition)
{
    Dev d;
    // A view that moves the world by (-1, -2, -3): the eye sits at (1, 2, 3).
    Matrix44 m;
    m.SetIdentity();
    m.SetTranslation(-1.0f, -2.0f, -3.0f);
    // With no inverse given, the device works it out itself. The eye position and the inverse's
    // translation are therefore the negated view translation.
    ASSERT_TRUE(d.SetViewMatrix(&m, nullptr));
    EXPECT_NEAR(d.GetEyePosition().x, 1.0f, 1e-6f);
    EXPECT_NEAR(d.GetEyePosition().y, 2.0f, 1e-6f);
    EXPECT_NEAR(d.GetEyePosition().z, 3.0f, 1e-6f);
    EXPECT_NEAR(d.GetFrontAxis().z, 1.0f, 1e-6f);
    Matrix44 oInv;
    d.GetViewMatrixInv(&oInv);
    EXPECT_NEAR(oInv.GetTranslation().x, 1.0f, 1e-6f);

    // A matrix that does not decompose keeps the default axes and still stores the inverse given.
    Matrix44 z;
    const float aZero[16] = { };
    z.Set(aZero);
    Matrix44 oGiven;
    oGiven.SetIdentity();
    oGiven.SetTranslation(7.0f, 0.0f, 0.0f);
    // The all-zero matrix has no inverse, so the translation of 7 read back below can only come
    // from oGiven. The call still returns true.
    ASSERT_TRUE(d.SetViewMatrix(&z, &oGiven));
    EXPECT_EQ(d.GetRightAxis().x, 1.0f);
    EXPECT_EQ(d.GetUpAxis().y, 1.0f);
    EXPECT_EQ(d.GetFrontAxis().z, 1.0f);
    d.GetViewMatrixInv(&oInv);
    EXPECT_EQ(oInv.GetTranslation().x, 7.0f);

    // The model inverse is computed when not given.
    Matrix44 oModel, oModelInv;
    oModel.SetIdentity();
    oModel.SetTranslation(0.0f, 4.0f, 0.0f);
    d.SetModelMatrix(&oModel, nullptr);
    d.GetModelMatrix(&oModelInv);
    EXPECT_EQ(oModelInv.GetTranslation().y, 4.0f);
    EXPECT_EQ(GFXDevice::GetLinkedProgramID(1, 2), uint128(1, 2));
    // The second ID weighs more in the ordering: 1 is less than 2, so the larger first ID of 5
    // does not matter.
    EXPECT_TRUE(GFXDevice::GetLinkedProgramID(5, 1) < GFXDevice::GetLinkedProgramID(0, 2));
}

TEST_F(GFXDeviceState, SetupViewport)
{
    // Viewports are fractions of the 640 x 480 target, and the aspect is height over width: 240 /
    // 320 = 0.75 in the second row. A rotation of 90 inverts the aspect but leaves the pixel size
    // alone. In the last row 640 * 0.333 = 213.12 is cut to 213, while the aspect uses 213.12;
    // with 213 it would be off by about 0.0006, far beyond the tolerance.
    struct Case { float x, y, w, h; int16_t iRotation; uint32_t iX, iY, iW, iH; float fAspect; } aCases[] = {
        { 0.0f, 0.0f, 1.0f, 1.0f,  0,  0, 0, 640, 480, 0.75f },
        { 0.5f, 0.0f, 0.5f, 0.5f,  0,  320, 0, 320, 240, 0.75f },
        { 0.0f, 0.0f, 1.0f, 1.0f, 90,  0, 0, 640, 480, 1.0f / 0.75f },
        { 0.0f, 0.0f, 1.0f, 1.0f, 180, 0, 0, 640, 480, 0.75f },
        { 0.0f, 0.0f, 0.0f, 0.0f,  0,  0, 0, 0, 0, 1.0f },             // null area: aspect 1
        { 0.1f, 0.1f, 0.333f, 0.5f, 0, 64, 48, 213, 240, 240.0f / (640.0f * 0.333f) },   // truncated
    };
    Dev d;
    ASSERT_TRUE(InitNull(d));
    GFXRenderTarget *p = d.GetDefaultRenderTarget();
    GFXDeviceContext *pContext = GFXDeviceContext::GetCurrent();
    for (const Case &c : aCases)
    {
        p->GetViewport()->Set(c.x, c.y, c.w, c.h);
        d.SetViewportRotation(c.iRotation);
        // Changing the viewport fractions or the rotation is followed by this call, which turns
        // them into pixels and writes viewport and scissor to the context.
        ASSERT_TRUE(d.SetupViewport(1.0f));
        EXPECT_EQ(d.GetViewportX(), c.iX);
        EXPECT_EQ(d.GetViewportY(), c.iY);
        EXPECT_EQ(d.GetViewportWidth(), c.iW);
        EXPECT_EQ(d.GetViewportHeight(), c.iH);
        EXPECT_NEAR(d.GetViewportAspect(), c.fAspect, 1e-5f) << c.w;
        EXPECT_EQ(pContext->GetRenderState(GFXDeviceContext::kRSViewportWidth), c.iW);
        EXPECT_EQ(pContext->GetRenderState(GFXDeviceContext::kRSScissorY), c.iY);
        // The names are easily confused: the Inv value holds the size in pixels, the other its
        // reciprocal. A width of 0 gives 0 instead of a division by zero.
        EXPECT_EQ(d.GetViewportPixelSizeInv().x, float(c.iW));
        EXPECT_EQ(d.GetViewportPixelSize().x, c.iW ? 1.0f / float(c.iW) : 0.0f);
    }
    // Aspect scale
    p->GetViewport()->Set(0, 0, 1, 1);
    d.SetViewportRotation(0);
    d.SetupViewport(2.0f);
    // The argument multiplies the aspect: 2 * 0.75 = 1.5.
    EXPECT_NEAR(d.GetViewportAspect(), 1.5f, 1e-6f);
    // No render target: no surface.
    d.SetRenderTarget(nullptr);
    d.SetupViewport(1.0f);
    EXPECT_EQ(d.GetCurrentRenderingSurfaceWidth(), 0);
    EXPECT_EQ(d.GetViewportAspect(), 1.0f);
    d.SetDefaultRenderTarget();
}

TEST_F(GFXDeviceState, RecordingDevicePassThroughOnTheNullBackEnd)
{
    Dev d;
    ASSERT_TRUE(InitNull(d));
    // Created after InitNull, so the recorded list starts with the setters below and not with
    // calls made during start-up.
    GFXRecordingDevice rec;
    Matrix44 m;
    m.SetIdentity();
    GFXColor c;
    c.SetR8G8B8A8(0x11223344u);
    d.SetProjMatrix(&m);
    d.SetGlobalAmbient(c);
    d.SetTileOffsetAndScale(Vector2(0.5f, 0.25f), Vector2(2.0f, 1.0f));
    d.SetColorBufferAcces(true);
    EXPECT_FALSE(d.BeginScene(true, false, false));
    d.EndScene();
    d.Swap();
    char aBuf[32];
    // Pointer arguments are recorded as text, so the expected string is built from the real
    // address of m.
    std::snprintf(aBuf, sizeof(aBuf), "@%p", static_cast<const void *>(&m));
    const std::vector<std::string> aHead(rec.aCalls.begin(), rec.aCalls.begin() + 6);
    // 287454020 is 0x11223344 in decimal. SetColorBufferAcces was called with one argument and is
    // recorded with four, the rest defaulting to 1. The SetRenderState entry after it comes from
    // its body, which shows that a call is recorded before it runs.
    EXPECT_EQ(aHead, (std::vector<std::string>{
        std::string("SetProjMatrix(") + aBuf + ")", "SetGlobalAmbient(287454020)", "SetTileOffsetAndScale((0.5, 0.25), (2, 1))",
        "SetColorBufferAcces(1, 1, 1, 1)", "GFXDeviceContext::SetRenderState(7, 15)", "BeginScene(1, 0, 0)" }));
    EXPECT_EQ(rec.Count("EndScene"), 1u);
    EXPECT_EQ(rec.Count("Swap"), 1u);
    // The calls ran: the state changed.
    Matrix44 o;
    d.GetProjMatrix(&o);
    EXPECT_TRUE(o.IsIdentity44());
}

TEST_F(GFXDeviceState, RecordingDeviceAnswersInsteadOfRunning)
{
    Dev d;
    d.SetDriver(GFXDevice::kDriverDirect3D9);
    d.MutableCaps().bOcclusionQueries = true;
    d.MutableCaps().bGraphicContextCanBeLost = true;
    GFXRecordingDevice rec;
    // From here on calls are recorded and answered but not run. Answers are looked up by method
    // name.
    rec.bRecordOnly = true;
    rec.oAnswers["BeginScene"] = { 1 };
    rec.oAnswers["SetSwapInterval"] = { 0 };
    EXPECT_TRUE(d.BeginScene(true, true, true));            // a device without a context would say false
    EXPECT_FALSE(d.SetSwapInterval(3));
    EXPECT_EQ(d.GetSwapInterval(), 1);                      // the body did not run
    // No answer was prepared for this method, and the result is then true. Had the body run, the
    // limit would have been clamped to 1; it stays at 6.
    EXPECT_TRUE(d.SetMaxPixelLightPerPass(0));
    EXPECT_EQ(d.GetLightLimit(GFXDevice::kLimitAllPerPixelPass), 6u);
    d.EnableFog(true);
    EXPECT_FALSE(d.IsFogEnabled());
    // Only the calls that change something appear; the getters used in between leave no entry.
    EXPECT_EQ(rec.Texts(), (std::vector<std::string>{ "BeginScene(1, 1, 1)", "SetSwapInterval(3)", "SetMaxPixelLightPerPass(0)", "EnableFog(1)" }));
    // Emptied here so that the last check proves the call after detaching was not recorded.
    rec.Clear();
    // Detached, the device runs again.
    GFXDeviceJournal::Attach(nullptr);
    d.EnableFog(true);
    EXPECT_TRUE(d.IsFogEnabled());
    EXPECT_TRUE(rec.aCalls.empty());
}

namespace {

// A minimal texture resource that lives on the test's stack. Release only drops the reference and
// deletes nothing, so the device can let go of a map and the count can still be read afterwards.
class MapResource : public Resource
{
public:
    MapResource( ) : Resource(kTypeTexture) { }
    void Release( ) override { DropReference(); }           // owned by the test
    bool Load( ) override { return true; }
    bool Reload( ) override { return true; }
    bool Save( ) override { return false; }
};

} // namespace

TEST_F(GFXDeviceState, MaterialOverrides)
{
    Dev d;
    // Pairs each setter with the index of its in-use flag: offset, scale and rotation are 0 to 2
    // for the base map and 3 to 5 for the effect map. The neutral values are 0 for an offset and 1
    // for a scale. The comparison is strict here: an offset of 1e-9 already counts as in use.
    struct { const char *pName; bool (GFXDevice::*pSet)( const Vector2 & ); Vector2 v; uint32_t iFlag; bool bInUse; } aUV2[] = {
        { "base offset 0",   &GFXDevice::SetMaterialAdditionalBaseMapUVOffset,   Vector2(0, 0),      0, false },
        { "base offset",     &GFXDevice::SetMaterialAdditionalBaseMapUVOffset,   Vector2(0, 1e-9f),  0, true },
        { "base scale 1",    &GFXDevice::SetMaterialAdditionalBaseMapUVScale,    Vector2(1, 1),      1, false },
        { "base scale",      &GFXDevice::SetMaterialAdditionalBaseMapUVScale,    Vector2(1, 2),      1, true },
        { "effect offset",   &GFXDevice::SetMaterialAdditionalEffectMapUVOffset, Vector2(0.5f, 0),   3, true },
        { "effect scale",    &GFXDevice::SetMaterialAdditionalEffectMapUVScale,  Vector2(2, 1),      4, true },
    };
    for (auto &c : aUV2)
    {
        (d.*c.pSet)(c.v);
        EXPECT_EQ(d.IsAdditionalUVInUse(c.iFlag), c.bInUse) << c.pName;
    }
    // A rotation counts by its angle only.
    d.SetMaterialAdditionalBaseMapUVRotation(Vector3(0.5f, 0.5f, 0.0f));
    EXPECT_FALSE(d.IsAdditionalUVInUse(2));
    // The angle is the third component, and unlike the offsets it has a tolerance: 0.001 counts,
    // 5e-7 does not.
    d.SetMaterialAdditionalBaseMapUVRotation(Vector3(0.0f, 0.0f, 0.001f));
    EXPECT_TRUE(d.IsAdditionalUVInUse(2));
    d.SetMaterialAdditionalEffectMapUVRotation(Vector3(0.0f, 0.0f, 5e-7f));
    EXPECT_FALSE(d.IsAdditionalUVInUse(5));

    // Maps are counted references, kept once.
    MapResource oMap, oOther;
    d.SetMaterialOverriddenBaseMap(&oMap, 3);
    d.SetMaterialOverriddenBaseMap(&oMap, 4);               // the current one: nothing, the kind stays
    // One reference is the object's own and one is the base map slot's. Setting the same map again
    // must not add a third, or it would never be released.
    EXPECT_EQ(oMap.GetRefCount(), 2u);
    EXPECT_EQ(d.GetMaterialOverriddenMapKind(GFXDevice::kMapBase), 3);
    d.SetMaterialOverriddenNormalMap(&oOther, 1);
    d.SetMaterialOverriddenNormalMap(&oMap, 2);
    // Replacing a map gives its reference back. oMap now sits in two slots, so its count is 1 + 2
    // = 3.
    EXPECT_EQ(oOther.GetRefCount(), 1u);
    EXPECT_EQ(oMap.GetRefCount(), 3u);

    GFXColor c;
    c.SetR8G8B8A8(0x10203040u);
    d.SetMaterialOverriddenDiffuse(c);
    d.SetMaterialOverriddenOpacity(0.25f, 1.0f);
    EXPECT_EQ(d.GetMaterialOverriddenOpacity().fWeight, 1.0f);

    ASSERT_TRUE(d.ResetMaterialOverrides());
    // Both slots let go of the map, from 3 back to the test's own reference.
    EXPECT_EQ(oMap.GetRefCount(), 1u);
    EXPECT_EQ(d.GetMaterialOverriddenMap(GFXDevice::kMapBase), nullptr);
    EXPECT_EQ(d.GetMaterialOverriddenMapKind(GFXDevice::kMapNormal), 0);
    EXPECT_EQ(d.GetMaterialOverriddenDiffuse().GetR8G8B8A8(), 0u);
    EXPECT_EQ(d.GetMaterialOverriddenOpacity().fValue, 0.0f);
    EXPECT_EQ(d.GetMaterialOverriddenOpacity().fWeight, 0.0f);  // the material's own opacity applies again
    for (uint32_t i = 0; i < 6; ++i) EXPECT_FALSE(d.IsAdditionalUVInUse(i)) << i;

    // EndScene releases the maps too.
    d.SetMaterialOverriddenSpecularMap(&oMap, 1);
    EXPECT_EQ(oMap.GetRefCount(), 2u);
    // No scene was begun and the device was never initialised; the maps are released all the same.
    d.EndScene();
    EXPECT_EQ(oMap.GetRefCount(), 1u);
}

TEST_F(GFXDeviceState, ResourceDispatch)
{
    Dev d;
    GFXHandle hQuery = 0;
    uint32_t iSamples = 0;
    // Without a device or a variant: the answers of a back-end without the operation.
    EXPECT_FALSE(d.CreateOcclusionQuery(hQuery));
    ASSERT_TRUE(InitNull(d));
    EXPECT_FALSE(d.CreateOcclusionQuery(hQuery));           // no capability
    d.MutableCaps().bOcclusionQueries = true;
    EXPECT_FALSE(d.CreateOcclusionQuery(hQuery));           // the null back-end has none
    EXPECT_FALSE(d.BeginOcclusionQuery(1));
    EXPECT_FALSE(d.CheckOcclusionQuery(1, iSamples));
    EXPECT_FALSE(d.EnableRenderToFramebuffer(1));

    // A back-end's variants are reached by the driver byte.
    static int iDestroyed;
    // A lambda without captures is needed to convert to a function pointer, and it can use a
    // static without capturing it. The static keeps its value between runs in one process, hence
    // the explicit reset.
    iDestroyed = 0;
    // The table is shared by all devices, so the changes would reach other tests. It is restored
    // on the last line, and the checks in between use EXPECT, which does not leave the test early.
    const GFXDevice::Variants oSaved = GFXDevice::oVariantsNULL;
    GFXDevice::oVariantsNULL.pCreateOcclusionQuery = []( GFXDevice &, GFXHandle &h ) { h = 77; return true; };
    GFXDevice::oVariantsNULL.pDestroyOcclusionQuery = []( GFXDevice &, GFXHandle ) { ++iDestroyed; };
    GFXDevice::oVariantsNULL.pEnableRenderToTexture = []( GFXDevice &, GFXHandle h ) { return h == 5; };
    EXPECT_TRUE(d.CreateOcclusionQuery(hQuery));
    EXPECT_EQ(hQuery, 77u);
    d.DestroyOcclusionQuery(hQuery);
    EXPECT_EQ(iDestroyed, 1);

    // Render-to-texture switches zero viewport and scissor first and set the viewport up on success.
    GFXDeviceContext *p = GFXDeviceContext::GetCurrent();
    // Gives viewport and scissor non-zero values first; otherwise the zeros expected after the
    // switch would prove nothing.
    d.SetupViewport(1.0f);
    // The variant accepts only handle 5, so 4 fails after the zeroing and the zeros remain. With 5
    // the viewport is set up again and the width returns to 640.
    EXPECT_FALSE(d.EnableRenderToTexture(4));
    EXPECT_EQ(p->GetRenderState(GFXDeviceContext::kRSViewportWidth), 0u);
    EXPECT_EQ(p->GetRenderState(GFXDeviceContext::kRSScissorHeight), 0u);
    EXPECT_TRUE(d.EnableRenderToTexture(5));
    EXPECT_EQ(p->GetRenderState(GFXDeviceContext::kRSViewportWidth), 640u);

    // Destroy operations do nothing while the device is not initialised.
    d.Shutdown();
    // The counting variant is still installed, so a count that stays at 1 shows that the device
    // itself held the call back.
    d.DestroyOcclusionQuery(hQuery);
    EXPECT_EQ(iDestroyed, 1);
    GFXDevice::oVariantsNULL = oSaved;
}
