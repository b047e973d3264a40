/*
 * Checks, mostly call by call, the OpenGL stream that a device context sends when its cached state
 * is committed. Setters store requested values and mark them dirty; a commit sends what is dirty
 * plus a fixed set of calls, then makes the requested values the applied ones. The fixture records
 * those calls as text, and tests compare them whole, search them for a run or count single calls.
 * The active driver and the current context are static state, so tests must restore the first and
 * clear the second. Further tests cover constant banks, scene pairing, context switching and name
 * look-ups.
 */
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "support/GLRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Ctx = GFXDeviceContext;
using R   = GLRecorder;
using Texts = std::vector<std::string>;

namespace {

// Deriving from the device gives write access to its capabilities, so a test can switch one on or
// off between two commits without a real driver.
struct DeviceAccess : GFXDevice
{
    Caps   &MutableCaps     ( )     { return oCaps; }
};

// The identity equals its transpose, so these expectations say nothing about row or column order.
const std::vector<float> kIdentity = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };

// Lets an expected stream be put together from helper results and literal lists while keeping the
// exact order, which the whole-stream comparisons depend on.
Texts Concat( std::initializer_list<Texts> a )
{
    Texts out;
    for (const Texts &t : a) out.insert(out.end(), t.begin(), t.end());
    return out;
}

// The calls that every OpenGL commit makes, with identity matrices and the created state's colours
Texts AlwaysMatrices( )
{
    // The modelview matrix takes two calls, a load and then a multiply, so GL itself forms the
    // product of two matrices. Swapping them would lose the multiplied one.
    return { R::Text("glMatrixMode", GL_PROJECTION), R::TextData("glLoadMatrixf", kIdentity),
             R::Text("glMatrixMode", GL_MODELVIEW), R::TextData("glLoadMatrixf", kIdentity), R::TextData("glMultMatrixf", kIdentity) };
}

Texts AlwaysColourAndMaterial( uint32_t iCurrentColor = 0, uint32_t iAmbient = 0 )
{
    // Colours are packed with red in the top byte: 0x11223344 would be sent as 17, 34, 51, 68. The
    // ambient colour is scaled to 0..1 instead, and its alpha is 0 whatever iAmbient holds.
    return { R::Text("glColor4ub", iCurrentColor >> 24, (iCurrentColor >> 16) & 0xFF, (iCurrentColor >> 8) & 0xFF, iCurrentColor & 0xFF),
             R::TextData("glMaterialfv", { float(iAmbient >> 24) / 255.0f, float((iAmbient >> 16) & 0xFF) / 255.0f, float((iAmbient >> 8) & 0xFF) / 255.0f, 0.0f },
                         GL_FRONT_AND_BACK, GL_AMBIENT),
             R::TextData("glMaterialfv", { 1, 1, 1, 1 }, GL_FRONT_AND_BACK, GL_DIFFUSE) };
}

// An OpenGL context of a device with two fixed-function units, multitexturing and texture combining,
// its GL calls recorded.
class GFXDeviceContextGL : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        // The order matters. The driver is chosen before the context is used, the capabilities are
        // filled in before ResetState because it takes the number of texture units from them, and
        // the recorder is installed before anything can make a GL call.
        ePreviousDriver = GFXDevice::GetActiveDriver();
        GFXDevice::SetActiveDriver(GFXDevice::kDriverOpenGL);
        Ctx::ResetCurrentForTests();
        GFXDevice::Caps &c = oDevice.MutableCaps();
        c.iMaxTextureUnits  = 2;
        c.bMultitexture     = true;
        c.bTextureCombine   = true;
        oCtx.pDevice = &oDevice;
        oRec.Install();
        Ctx::ResetState(&oCtx);
    }
    void TearDown( ) override
    {
        oRec.Uninstall();
        // The current context may be one that belongs to this test, so the static pointer is
        // cleared before the members go.
        Ctx::ResetCurrentForTests();
        GFXDevice::SetActiveDriver(ePreviousDriver);
    }

    Texts Commit( )
    {
        // Drops the calls left by earlier steps, so the returned texts belong to this one commit.
        oRec.Clear();
        Ctx::CommitState(&oCtx);
        return oRec.Texts();
    }

    // Unit calls of a bound 2D texture with the reset stage states, after the combine set-up
    static Texts UnitTail( GLenum eTarget = GL_TEXTURE_2D )
    {
        // Wrap modes come before filters. Tests look for these four as one unbroken run, so their
        // order is part of the expectation.
        return { R::Text("glTexParameteri", eTarget, GL_TEXTURE_WRAP_S, GL_REPEAT), R::Text("glTexParameteri", eTarget, GL_TEXTURE_WRAP_T, GL_REPEAT),
                 R::Text("glTexParameteri", eTarget, GL_TEXTURE_MIN_FILTER, GL_NEAREST), R::Text("glTexParameteri", eTarget, GL_TEXTURE_MAG_FILTER, GL_NEAREST) };
    }

    GFXDevice::Driver   ePreviousDriver = GFXDevice::kDriverNone;
    // Declared ahead of oCtx, which points to it, so the device outlives the context on
    // destruction.
    DeviceAccess        oDevice;
    Ctx                 oCtx;
    GLRecorder          oRec;
};

} // namespace

TEST_F(GFXDeviceContextGL, CommitAfterResetSendsEverything)
{
    // A unit without a texture gets just these two calls: no combine set-up and no texture
    // parameters.
    const Texts aUnit = { R::Text("glBindTexture", GL_TEXTURE_2D, 0), R::Text("glDisable", GL_TEXTURE_2D) };
    // A reset marks the whole block dirty, so every group appears once and in a fixed order.
    // Viewport and scissor are absent because the viewport has no size yet. The last call selects
    // unit 0 again after the loop over the units.
    const Texts aExpected = Concat({
        AlwaysMatrices(),
        { R::Text("glDisable", GL_BLEND), R::Text("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA),
          R::Text("glDisable", GL_ALPHA_TEST), R::Text("glAlphaFunc", GL_GREATER, 0),
          R::Text("glDisable", GL_COLOR_MATERIAL), R::Text("glColorMask", 1, 1, 1, 1),
          R::Text("glDisable", GL_CULL_FACE), R::Text("glCullFace", GL_BACK),
          R::Text("glDisable", GL_DEPTH_TEST), R::Text("glDepthFunc", GL_LEQUAL), R::Text("glDepthMask", 0),
          R::Text("glDisable", GL_FOG), R::Text("glFogf", GL_FOG_DENSITY, 0), R::TextData("glFogfv", { 0, 0, 0, 1 }, GL_FOG_COLOR),
          R::Text("glDisable", GL_LIGHTING), R::Text("glDisable", GL_NORMALIZE), R::Text("glDisable", GL_STENCIL_TEST),
          R::Text("glStencilMask", 0xFFFFFFFFu), R::Text("glStencilFunc", GL_ALWAYS, 0, 0xFFFFFFFFu),
          R::Text("glStencilOp", GL_KEEP, GL_KEEP, GL_KEEP),
          R::Text("glDisable", GL_POLYGON_OFFSET_LINE), R::Text("glDisable", GL_POLYGON_OFFSET_FILL), R::Text("glDisable", GL_POLYGON_OFFSET_POINT),
          R::Text("glPolygonOffset", 0, 0),
          R::Text("glLineWidth", 1), R::Text("glDisable", GL_LINE_SMOOTH), R::Text("glShadeModel", GL_FLAT),
          R::Text("glPolygonMode", GL_FRONT_AND_BACK, GL_FILL),
          R::Text("glColor4ub", 0, 0, 0, 0),
          R::TextData("glMaterialfv", { 0, 0, 0, 0 }, GL_FRONT_AND_BACK, GL_EMISSION),
          R::TextData("glMaterialfv", { 0, 0, 0, 0 }, GL_FRONT_AND_BACK, GL_AMBIENT),
          R::TextData("glMaterialfv", { 1, 1, 1, 1 }, GL_FRONT_AND_BACK, GL_DIFFUSE),
          R::TextData("glMaterialfv", { 0, 0, 0, 0 }, GL_FRONT_AND_BACK, GL_SPECULAR),
          R::Text("glMateriali", GL_FRONT_AND_BACK, GL_SHININESS, 64) },
        { R::Text("glActiveTextureARB", GL_TEXTURE0_ARB) }, aUnit,
        { R::Text("glActiveTextureARB", GL_TEXTURE1_ARB) }, aUnit,
        { R::Text("glActiveTextureARB", GL_TEXTURE0_ARB) } });
    // The number of units the next commit will visit, counted from unit 0. A reset asks for all of
    // the device's units, and the commit brings the number back to 0.
    EXPECT_EQ(oCtx.iTextureUnitCount, 2u);
    EXPECT_EQ(Commit(), aExpected);
    EXPECT_EQ(oCtx.iDirtyA, 0u);
    EXPECT_EQ(oCtx.iDirtyB, 0u);
    EXPECT_EQ(oCtx.iTextureUnitCount, 0u);
    // Covers the whole block, including the values for which no call was sent.
    EXPECT_TRUE(std::equal(oCtx.aApplied, oCtx.aApplied + Ctx::kRenderStateCount, oCtx.aRequested));

    // Nothing changed: only what every commit sends.
    EXPECT_EQ(Commit(), Concat({ AlwaysMatrices(), AlwaysColourAndMaterial(), { R::Text("glActiveTextureARB", GL_TEXTURE0_ARB) } }));
}

TEST_F(GFXDeviceContextGL, SetterRule)
{
    Commit();
    // Each case writes its values in turn to a state whose applied value is 0, then states whether
    // the dirty bit is set and which value is requested.
    struct Case { const char *pName; std::vector<uint32_t> aWrites; bool bDirty; uint32_t iRequested; } aCases[] = {
        { "new value",              { 1 },          true,   1 },
        { "equal to applied",       { 0 },          false,  0 },
        { "changed and back",       { 1, 0 },       true,   0 },
        { "changed twice",          { 1, 2 },       true,   2 },
    };
    for (const Case &c : aCases)
    {
        Commit();
        for (uint32_t v : c.aWrites) oCtx.SetRenderState(Ctx::kRSStencilRef, v);
        // Writing 1 and then 0 leaves the bit set although requested and applied are equal again:
        // a later write doesn't withdraw it.
        EXPECT_EQ(oCtx.IsRenderStateDirty(Ctx::kRSStencilRef), c.bDirty) << c.pName;
        EXPECT_EQ(oCtx.GetRenderState(Ctx::kRSStencilRef), c.iRequested) << c.pName;
        // Setters leave the applied value alone; it moves only with the commit below.
        EXPECT_EQ(oCtx.GetAppliedRenderState(Ctx::kRSStencilRef), 0u) << c.pName;
        // A value changed and back is still sent.
        const Texts t = Commit();
        EXPECT_EQ(std::count(t.begin(), t.end(), R::Text("glStencilFunc", GL_ALWAYS, c.iRequested, 0xFFFFFFFFu)), c.bDirty ? 1 : 0) << c.pName;
        EXPECT_FALSE(oCtx.IsRenderStateDirty(Ctx::kRSStencilRef)) << c.pName;
        EXPECT_EQ(oCtx.GetAppliedRenderState(Ctx::kRSStencilRef), c.iRequested) << c.pName;
        // Returns the applied value to 0, the starting point that the next case assumes.
        oCtx.SetRenderState(Ctx::kRSStencilRef, 0);
        Commit();
    }
    // Floats go into the block by bit copy; the second dirty word holds values 32 and up.
    oCtx.SetRenderStateF(Ctx::kRSFogParam2, 0.25f);
    EXPECT_EQ(oCtx.GetRenderState(Ctx::kRSFogParam2), std::bit_cast<uint32_t>(0.25f));
    EXPECT_FLOAT_EQ(oCtx.GetRenderStateF(Ctx::kRSFogParam2), 0.25f);
    // State n, from 32 up, has bit n - 32 in the second word. The loop ended with a commit, so
    // this is the only bit set in either word.
    EXPECT_EQ(oCtx.iDirtyB, 1u << (Ctx::kRSFogParam2 - 32));
    EXPECT_EQ(oCtx.iDirtyA, 0u);
}

TEST_F(GFXDeviceContextGL, ResetKeepsCurrentColourAndFogParameters)
{
    oCtx.SetRenderState(Ctx::kRSCurrentColor, 0x11223344u);
    oCtx.SetRenderState(Ctx::kRSFogParam3, 7);
    // Not one of the values that a reset keeps, so it shows the contrast: the line width goes back
    // to 1.0 while the two states above survive.
    oCtx.SetRenderState(Ctx::kRSLineWidth, 99);
    Ctx::ResetState(&oCtx);
    EXPECT_EQ(oCtx.GetRenderState(Ctx::kRSCurrentColor), 0x11223344u);
    EXPECT_EQ(oCtx.GetRenderState(Ctx::kRSFogParam3), 7u);
    EXPECT_FLOAT_EQ(oCtx.GetRenderStateF(Ctx::kRSLineWidth), 1.0f);
    EXPECT_EQ(oCtx.GetRenderState(Ctx::kRSAlphaBlendSrc), 32u);
    EXPECT_EQ(oCtx.GetRenderState(Ctx::kRSAlphaBlendDst), 16u);
    EXPECT_EQ(oCtx.GetRenderState(Ctx::kRSSlopeScaledDepthBias), 1u);
}

TEST_F(GFXDeviceContextGL, ViewportAndScissorNeedAViewportOfSomeSize)
{
    Commit();
    // One zero side is enough. The height is 480 and the scissor rectangle has a size of its own,
    // yet neither of the two is sent.
    oCtx.SetViewportRect(0, 0, 0, 480);
    oCtx.SetScissorRect(1, 2, 3, 4);
    const Texts t = Commit();
    EXPECT_EQ(std::count_if(t.begin(), t.end(), []( const std::string &s ) { return s.rfind("glViewport", 0) == 0 || s.rfind("glScissor", 0) == 0; }), 0);

    oCtx.SetViewportRect(10, 20, 640, 480);
    oCtx.SetScissorRect(5, 6, 7, 8);
    // With a real viewport both rectangles go out, after the matrices and before the colour, and
    // the scissor test is switched on with them.
    EXPECT_EQ(Commit(), Concat({ AlwaysMatrices(),
        { R::Text("glViewport", 10, 20, 640, 480), R::Text("glScissor", 5, 6, 7, 8), R::Text("glEnable", GL_SCISSOR_TEST) },
        AlwaysColourAndMaterial(), { R::Text("glActiveTextureARB", GL_TEXTURE0_ARB) } }));
    // The scissor test is never switched off by a commit.
    oCtx.SetScissorRect(0, 0, 0, 0);
    const Texts u = Commit();
    EXPECT_EQ(std::count(u.begin(), u.end(), R::Text("glDisable", GL_SCISSOR_TEST)), 0);
}

TEST_F(GFXDeviceContextGL, TextureFactorAloneReachesEveryFixedFunctionUnit)
{
    // Unit 0 has a texture and unit 1 has none. Committing this first leaves the unit count at 0,
    // so the next commit visits units only because of the texture factor.
    oCtx.SetTexture(0, 5, 0);
    Commit();
    oCtx.SetRenderState(Ctx::kRSTextureFactor, 0xFF000080u);
    // 0xFF000080 unpacks to red 255/255 = 1, green and blue 0, and alpha 128/255.
    const std::vector<float> aFactor = { 1, 0, 0, 128.0f / 255.0f };
    const Texts t = Commit();
    EXPECT_EQ(std::count(t.begin(), t.end(), R::TextData("glTexEnvfv", aFactor, GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR)), 1);
    // Unit 1 is selected as well, which shows that the factor widened the visit to both units; the
    // single environment colour above shows that a unit without a texture doesn't receive it.
    EXPECT_EQ(std::count(t.begin(), t.end(), R::Text("glActiveTextureARB", GL_TEXTURE1_ARB)), 1);
    // With a fragment program bound, the count is not widened.
    oCtx.hFragmentProgram = 3;
    oCtx.SetRenderState(Ctx::kRSTextureFactor, 0x000000FFu);
    const Texts u = Commit();
    EXPECT_EQ(std::count(u.begin(), u.end(), R::Text("glActiveTextureARB", GL_TEXTURE1_ARB)), 0);
}

TEST_F(GFXDeviceContextGL, SeparateAlphaBlending)
{
    Commit();
    oCtx.SetRenderState(Ctx::kRSSeparateAlphaBlend, 1);
    Texts t = Commit();
    // The last two factors are the alpha pair as the reset left it, one and zero.
    EXPECT_EQ(std::count(t.begin(), t.end(), R::Text("glBlendFuncSeparateEXT", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO)), 1);
    oCtx.SetRenderState(Ctx::kRSSeparateAlphaBlend, 0);
    t = Commit();
    // The factors themselves haven't changed; turning the separate mode off is enough to send the
    // plain call again, which replaces the separate alpha pair in GL.
    EXPECT_EQ(std::count(t.begin(), t.end(), R::Text("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)), 1);
    oCtx.SetBlendPreset(2);
    t = Commit();
    EXPECT_EQ(std::count(t.begin(), t.end(), R::Text("glBlendFunc", GL_SRC_ALPHA, GL_ONE)), 1);
}

TEST_F(GFXDeviceContextGL, AddressingAndFilterFallBacksByCapability)
{
    // Every row gives the GL value with the capability and the one used without it. Mirroring
    // falls back to repeat, and both edge and border clamping to plain clamp. Without mipmaps only
    // the first filter becomes GL_NEAREST; the other three become GL_LINEAR,
    // kFilterNearestMipLinear among them.
    struct Case { uint32_t iState, iValue; bool bCap; GLenum ePname; GLint eWith, eWithout; } aCases[] = {
        { Ctx::kTSAddressU, Ctx::kAddressMirror, false, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT_ARB, GL_REPEAT },
        { Ctx::kTSAddressV, Ctx::kAddressClamp,  false, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE, GL_CLAMP },
        { Ctx::kTSAddressU, Ctx::kAddressBorder, false, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER_ARB, GL_CLAMP },
        { Ctx::kTSMinFilter, Ctx::kFilterNearestMipNearest, false, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST },
        { Ctx::kTSMinFilter, Ctx::kFilterNearestMipLinear,  false, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR },
        { Ctx::kTSMinFilter, Ctx::kFilterLinearMipNearest,  false, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR },
        { Ctx::kTSMinFilter, Ctx::kFilterLinearMipLinear,   false, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR },
    };
    GFXDevice::Caps &caps = oDevice.MutableCaps();
    for (bool bCaps : { true, false })
    {
        caps.bTextureMirroredRepeat = caps.bTextureEdgeClamp = caps.bTextureBorderClamp = caps.bMipmaps = bCaps;
        for (const Case &c : aCases)
        {
            // Clears what the previous case set, so only the state under test differs from the
            // reset values.
            Ctx::ResetState(&oCtx);
            // Needed for the parameters to be sent at all, since a unit without a texture is only
            // unbound and disabled.
            oCtx.SetTexture(0, 7, 0);
            oCtx.SetTextureStageState(c.iState, 0, c.iValue);
            const Texts t = Commit();
            EXPECT_EQ(std::count(t.begin(), t.end(), R::Text("glTexParameteri", GL_TEXTURE_2D, c.ePname, bCaps ? c.eWith : c.eWithout)), 1)
                << c.iState << " " << c.iValue << " caps " << bCaps;
        }
    }
    // Always sent, also when no stage state changed.
    Ctx::ResetState(&oCtx);
    Commit();
    oCtx.SetTexture(0, 8, 0);
    oCtx.SetTexture(0, 8, 4);                               // unchanged handle: the kind stays
    EXPECT_EQ(oCtx.aTextureUnits[0].iTextureKind, 0);
    const Texts t = Commit();
    const Texts aTail = UnitTail();
    // Searched as one run: the four parameters must follow each other, even though only the
    // texture handle changed.
    EXPECT_TRUE(std::search(t.begin(), t.end(), aTail.begin(), aTail.end()) != t.end());
}

TEST_F(GFXDeviceContextGL, TexGenModes)
{
    // Sixteen different numbers, so a plane sent to the wrong coordinate shows up in the text.
    // Plane i holds the values 4i + 1 to 4i + 4, which gives Q the last four, 13 to 16.
    const float aPlanes[16] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    auto Gen = []( GLenum eCoord, GLint eMode ) { return R::Text("glTexGeni", eCoord, GL_TEXTURE_GEN_MODE, eMode); };
    auto Plane = [&aPlanes]( GLenum eCoord, GLenum ePlane, int i ) { return R::TextData("glTexGenfv", std::vector<float>(aPlanes + 4 * i, aPlanes + 4 * i + 4), eCoord, ePlane); };
    // Sphere mapping generates S and T without planes, object-linear does so with two planes, and
    // eye-linear covers all four coordinates. A coordinate that a mode doesn't use is disabled
    // explicitly, so nothing carries over from the mode before.
    struct Case { uint32_t iMode; Texts aCalls; } aCases[] = {
        { Ctx::kTexGenNone, { R::Text("glDisable", GL_TEXTURE_GEN_S), R::Text("glDisable", GL_TEXTURE_GEN_T),
                              R::Text("glDisable", GL_TEXTURE_GEN_R), R::Text("glDisable", GL_TEXTURE_GEN_Q) } },
        { Ctx::kTexGenSphereMap, { Gen(GL_S, GL_SPHERE_MAP), R::Text("glEnable", GL_TEXTURE_GEN_S), Gen(GL_T, GL_SPHERE_MAP), R::Text("glEnable", GL_TEXTURE_GEN_T),
                                   R::Text("glDisable", GL_TEXTURE_GEN_R), R::Text("glDisable", GL_TEXTURE_GEN_Q) } },
        { Ctx::kTexGenObjectLinear, { Gen(GL_S, GL_OBJECT_LINEAR), Plane(GL_S, GL_OBJECT_PLANE, 0), R::Text("glEnable", GL_TEXTURE_GEN_S),
                                      Gen(GL_T, GL_OBJECT_LINEAR), Plane(GL_T, GL_OBJECT_PLANE, 1), R::Text("glEnable", GL_TEXTURE_GEN_T),
                                      R::Text("glDisable", GL_TEXTURE_GEN_R), R::Text("glDisable", GL_TEXTURE_GEN_Q) } },
        { Ctx::kTexGenEyeLinear, { Gen(GL_S, GL_EYE_LINEAR), Plane(GL_S, GL_EYE_PLANE, 0), R::Text("glEnable", GL_TEXTURE_GEN_S),
                                   Gen(GL_T, GL_EYE_LINEAR), Plane(GL_T, GL_EYE_PLANE, 1), R::Text("glEnable", GL_TEXTURE_GEN_T),
                                   Gen(GL_R, GL_EYE_LINEAR), Plane(GL_R, GL_EYE_PLANE, 2), R::Text("glEnable", GL_TEXTURE_GEN_R),
                                   Gen(GL_Q, GL_EYE_LINEAR), Plane(GL_Q, GL_EYE_PLANE, 3), R::Text("glEnable", GL_TEXTURE_GEN_Q) } },
    };
    for (const Case &c : aCases)
    {
        Commit();
        oCtx.SetTexture(0, 9, 0);
        oCtx.SetTextureGenPlanes(0, aPlanes);
        // Wipes the marks left by the calls above, so the generation mode set next is the only
        // stage state waiting. The combine mode, the environment colour and the four parameters
        // are expected all the same.
        oCtx.aTextureUnits[0].iDirtyStates = 0;
        oCtx.SetTextureStageState(Ctx::kTSTexGen, 0, c.iMode == Ctx::kTexGenNone ? Ctx::kTexGenSphereMap : c.iMode);
        // Setting none over none would be no change and would send nothing. Committing sphere
        // mapping first makes the step back to none a real change.
        if (c.iMode == Ctx::kTexGenNone) { Commit(); oCtx.SetTextureStageState(Ctx::kTSTexGen, 0, c.iMode); }
        const Texts t = Commit();
        // The unit's calls: select, bind, disables, enable, the generation, the always-sent parameters.
        const Texts aExpected = Concat({ AlwaysMatrices(), AlwaysColourAndMaterial(),
            { R::Text("glActiveTextureARB", GL_TEXTURE0_ARB), R::Text("glBindTexture", GL_TEXTURE_2D, 9), R::Text("glDisable", GL_TEXTURE_2D),
              R::Text("glEnable", GL_TEXTURE_2D), R::Text("glTexEnvi", GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB),
              R::TextData("glTexEnvfv", { 0, 0, 0, 1 }, GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR) },
            c.aCalls, UnitTail(), { R::Text("glActiveTextureARB", GL_TEXTURE0_ARB) } });
        EXPECT_EQ(t, aExpected) << c.iMode;
        EXPECT_EQ(oCtx.aTextureUnits[0].iDirtyStates & (1u << Ctx::kTSTexGen), 0u);
        // Unbinds the texture so that setting handle 9 in the next case counts as a change again.
        oCtx.SetTexture(0, 0, 0);
        Commit();
    }
}

TEST_F(GFXDeviceContextGL, LightingWithDirectionalAndPointLights)
{
    Commit();
    oCtx.SetRenderState(Ctx::kRSLightingEnable, 1);
    // Unpacks to (128/255, 1, 0, 1). Each light's diffuse colour is sent multiplied by it: white
    // gives (h, 1, 0, 1) and red gives (h, 0, 0, 1), where h is 128/255.
    oCtx.SetRenderState(Ctx::kRSMaterialDiffuse, 0x80FF00FFu);
    GFXColor oWhite, oRed;
    oWhite.SetR8G8B8A8(0xFFFFFFFFu);
    oRed.SetR8G8B8A8(0xFF0000FFu);
    oCtx.AddDirLight(oWhite, Vector3(0, 0, -1));
    // The 0.5 is expected as both linear and quadratic attenuation of the point light; the
    // directional light has 0 for both.
    oCtx.AddPntLight(oRed, Vector3(1, 2, 3), 0.5f);
    const Texts t = Commit();
    const float h = 128.0f / 255.0f;
    // GL reads the fourth position component as the kind of light: 0 makes it directional, 1 gives
    // it a place. Lights 2 to 7 are disabled one by one, so none stays on from an earlier commit.
    const Texts aExpected = {
        R::Text("glLightModeli", GL_LIGHT_MODEL_LOCAL_VIEWER, 0), R::TextData("glLightModelfv", { 1, 1, 1, 1 }, GL_LIGHT_MODEL_AMBIENT),
        R::Text("glEnable", GL_LIGHT0), R::TextData("glLightfv", { h, 1, 0, 1 }, GL_LIGHT0, GL_DIFFUSE),
        R::TextData("glLightfv", { 0, 0, -1, 0 }, GL_LIGHT0, GL_POSITION),
        R::TextData("glLightfv", { 0, 0, 0, 0 }, GL_LIGHT0, GL_AMBIENT), R::TextData("glLightfv", { 1, 1, 1, 1 }, GL_LIGHT0, GL_SPECULAR),
        R::Text("glLightf", GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1), R::Text("glLightf", GL_LIGHT0, GL_LINEAR_ATTENUATION, 0),
        R::Text("glLightf", GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0),
        R::Text("glEnable", GL_LIGHT1), R::TextData("glLightfv", { h, 0, 0, 1 }, GL_LIGHT1, GL_DIFFUSE),
        R::TextData("glLightfv", { 1, 2, 3, 1 }, GL_LIGHT1, GL_POSITION),
        R::TextData("glLightfv", { 0, 0, 0, 0 }, GL_LIGHT1, GL_AMBIENT), R::TextData("glLightfv", { 1, 1, 1, 1 }, GL_LIGHT1, GL_SPECULAR),
        R::Text("glLightf", GL_LIGHT1, GL_CONSTANT_ATTENUATION, 1), R::Text("glLightf", GL_LIGHT1, GL_LINEAR_ATTENUATION, 0.5),
        R::Text("glLightf", GL_LIGHT1, GL_QUADRATIC_ATTENUATION, 0.5),
        R::Text("glDisable", GL_LIGHT2), R::Text("glDisable", GL_LIGHT3), R::Text("glDisable", GL_LIGHT4),
        R::Text("glDisable", GL_LIGHT5), R::Text("glDisable", GL_LIGHT6), R::Text("glDisable", GL_LIGHT7) };
    auto it = std::find(t.begin(), t.end(), aExpected.front());
    ASSERT_NE(it, t.end());
    // The length is capped at the calls that remain, so a stream that ends early fails the
    // comparison instead of being read past its end.
    EXPECT_EQ(Texts(it, it + std::min<ptrdiff_t>(t.end() - it, aExpected.size())), aExpected);

    // With a vertex program bound, only diffuse and position.
    oCtx.hVertexProgram = 4;
    // No setter ran since the last commit, so the lights are sent again without any change to
    // them.
    const Texts u = Commit();
    // The opening bracket in the search text keeps glLightfv out of this count. The next line then
    // expects four of those: diffuse and position for each of two lights.
    EXPECT_EQ(std::count_if(u.begin(), u.end(), []( const std::string &s ) { return s.rfind("glLightf(", 0) == 0; }), 0);
    EXPECT_EQ(std::count_if(u.begin(), u.end(), []( const std::string &s ) { return s.rfind("glLightfv", 0) == 0; }), 4);
}

TEST_F(GFXDeviceContextGL, DepthComparisonWhereDepthTexturesExist)
{
    oDevice.MutableCaps().bDepthTextures = true;
    Commit();
    oCtx.SetTexture(0, 3, 0);
    oCtx.SetTextureStageState(Ctx::kTSDepthCompare, 0, 1);
    Texts t = Commit();
    // Turning the comparison on takes three parameters in a row: the mode, the function and how
    // the depth value is returned.
    const Texts aOn = { R::Text("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_ARB, GL_COMPARE_R_TO_TEXTURE_ARB),
                        R::Text("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC_ARB, GL_LEQUAL),
                        R::Text("glTexParameteri", GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE_ARB, GL_INTENSITY) };
    EXPECT_TRUE(std::search(t.begin(), t.end(), aOn.begin(), aOn.end()) != t.end());
    oCtx.SetTextureStageState(Ctx::kTSDepthCompare, 0, 0);
    t = Commit();
    // Switching off has to be sent as well, because the compare mode belongs to the texture object
    // in GL and would otherwise stay on.
    EXPECT_EQ(std::count(t.begin(), t.end(), R::Text("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_ARB, GL_NONE)), 1);
    oDevice.MutableCaps().bDepthTextures = false;
    oCtx.SetTextureStageState(Ctx::kTSDepthCompare, 0, 1);
    t = Commit();
    // The recorded texts carry GL constants as decimal numbers, so the search is for the number.
    // The state changed, but without the capability nothing about the compare mode is sent.
    EXPECT_EQ(std::count_if(t.begin(), t.end(), []( const std::string &s ) { return s.find(std::to_string(GL_TEXTURE_COMPARE_MODE_ARB)) != std::string::npos; }), 0);
}

TEST_F(GFXDeviceContextGL, TextureUnitCount)
{
    EXPECT_EQ(oCtx.iTextureUnitCount, 2u);                   // after ResetState: the device's units
    Commit();
    EXPECT_EQ(oCtx.iTextureUnitCount, 0u);
    oCtx.SetTexture(3, 1, 0);
    // The count is the highest touched unit plus one: unit 3 gives 4.
    EXPECT_EQ(oCtx.iTextureUnitCount, 4u);
    oCtx.SetTextureStageState(Ctx::kTSColorOp, 1, Ctx::kOpAdd);
    // Unit 1 lies below the count already reached, so nothing is widened; unit 6 further down
    // raises it to 7.
    EXPECT_EQ(oCtx.iTextureUnitCount, 4u);
    oCtx.SetTextureStageState(Ctx::kTSColorOp, 1, Ctx::kOpAdd);       // unchanged value: nothing
    oCtx.SetTextureStageState(Ctx::kTSAlphaOp, 0, Ctx::kOpReplace);   // the reset value: nothing
    EXPECT_EQ(oCtx.iTextureUnitCount, 4u);
    oCtx.SetTextureStageState(Ctx::kTSColorOp, 6, Ctx::kOpAdd);
    EXPECT_EQ(oCtx.iTextureUnitCount, 7u);
    // Valid units are 0 to 7. Both calls are ignored, so the count stays at 7 instead of growing
    // to 9 or 10.
    oCtx.SetTexture(8, 1, 0);                               // no unit 8
    oCtx.SetTextureStageState(Ctx::kTSColorOp, 9, Ctx::kOpAdd);
    EXPECT_EQ(oCtx.iTextureUnitCount, 7u);

    // Program texture units count too, at most eight.
    oDevice.MutableCaps().iMaxFragmentProgramTextureImageUnits = 16;
    Ctx::ResetState(&oCtx);
    // The larger of the two unit counts, 16 against 2, is cut to the eight units that the context
    // has.
    EXPECT_EQ(oCtx.iTextureUnitCount, 8u);
    oCtx.pDevice = nullptr;
    Ctx::ResetState(&oCtx);
    EXPECT_EQ(oCtx.iTextureUnitCount, 0u);
    // A context without device is never sent, but its block is still applied.
    oCtx.SetRenderState(Ctx::kRSBlendEnable, 1);
    // No GL call is made, but the requested values still become the applied ones and the dirty
    // bits are cleared.
    EXPECT_TRUE(Commit().empty());
    EXPECT_EQ(oCtx.GetAppliedRenderState(Ctx::kRSBlendEnable), 1u);
    EXPECT_EQ(oCtx.iDirtyA, 0u);
}

// Bindings changed behind the cache: a rebound unit is sent again with the texture it holds; a
// deleted texture leaves every unit that held it, so its name coming back for another texture binds anew
TEST_F(GFXDeviceContextGL, RebindAndForgottenTextures)
{
    oCtx.SetTexture(0, 5, 0);
    oCtx.SetTexture(1, 7, 0);
    Commit();
    oCtx.SetTexture(0, 5, 0);
    EXPECT_EQ(oCtx.iTextureUnitCount, 0u);                   // same texture: nothing to send
    // Marks the unit although its handle is unchanged, so the next commit binds texture 5 once
    // more.
    oCtx.RebindTextureUnit(0);
    Texts t = Commit();
    EXPECT_EQ(std::count(t.begin(), t.end(), R::Text("glBindTexture", GL_TEXTURE_2D, 5)), 1);
    oCtx.RebindTextureUnit(8);                              // no unit 8
    EXPECT_EQ(oCtx.iTextureUnitCount, 0u);

    oCtx.ForgetTexture(7);
    // Unit 1 held texture 7, so it has to be visited again: 1 + 1 = 2.
    EXPECT_EQ(oCtx.iTextureUnitCount, 2u);
    // Had the unit still held 7, this would pass as the same handle, nothing would be sent, and
    // the new texture would never be bound.
    oCtx.SetTexture(1, 7, 0);                               // the name again, for a new texture
    t = Commit();
    EXPECT_EQ(std::count(t.begin(), t.end(), R::Text("glBindTexture", GL_TEXTURE_2D, 7)), 1);
    oCtx.ForgetTexture(0);                                  // no texture: nothing
    oCtx.ForgetTexture(9);                                  // held by no unit: nothing
    EXPECT_EQ(oCtx.iTextureUnitCount, 0u);
}

TEST_F(GFXDeviceContextGL, ConstantBankDirtyRanges)
{
    // An empty range has its minimum at kNoDirtyMin and its maximum at 0, so the first constant
    // written replaces both.
    EXPECT_EQ(oCtx.iVPDirtyIdMin, Ctx::kNoDirtyMin);
    EXPECT_EQ(oCtx.iVPDirtyIdMax, 0u);
    oCtx.SetVertexProgramConstant(10, 3, 1, 2, 3, 4);
    oCtx.SetVertexProgramConstant(4, 20, 5, 6, 7, 8);
    EXPECT_EQ(oCtx.iVPDirtySlotMin, 4u);
    // The maximum is exclusive. Slots 10 and 4 give 4 to 11, and ids 3 and 20 give 3 to 21.
    EXPECT_EQ(oCtx.iVPDirtySlotMax, 11u);
    EXPECT_EQ(oCtx.iVPDirtyIdMin, 3u);
    EXPECT_EQ(oCtx.iVPDirtyIdMax, 21u);
    EXPECT_TRUE(oCtx.oVPDirtySlots.Get(10));
    EXPECT_TRUE(oCtx.oVPDirtySlots.Get(4));
    // Slot 5 lies inside the range but was never written; the bit for each slot tells the two
    // apart.
    EXPECT_FALSE(oCtx.oVPDirtySlots.Get(5));
    EXPECT_EQ(oCtx.iVPConstantIds[4], 20);
    EXPECT_EQ(oCtx.oVPConstants[10].w, 4.0f);

    // By name: the id chooses the slot.
    oDevice.bProgramConstantsByName = true;
    // The slot argument 0 plays no part here: id 200 is both the slot written and the id stored,
    // and the range becomes 200 to 201.
    oCtx.SetFragmentProgramConstant(0, 200, 1, 1, 1, 1);
    EXPECT_EQ(oCtx.iFPDirtySlotMin, 200u);
    EXPECT_EQ(oCtx.iFPDirtySlotMax, 201u);
    EXPECT_TRUE(oCtx.oFPDirtySlots.Get(200));
    EXPECT_EQ(oCtx.iFPConstantIds[200], 200);

    // Slots and ids beyond the banks are ignored.
    oDevice.bProgramConstantsByName = false;
    oCtx.SetVertexProgramConstant(256, 1, 9, 9, 9, 9);
    // Slot 1 is within the bank but id 300 isn't, and the whole call is dropped; otherwise the
    // lowest dirty slot would now be 1 and not 4.
    oCtx.SetVertexProgramConstant(1, 300, 9, 9, 9, 9);
    oCtx.SetFragmentProgramConstant(1000, 1, 9, 9, 9, 9);
    EXPECT_EQ(oCtx.iVPDirtySlotMin, 4u);
    EXPECT_EQ(oCtx.iVPDirtyIdMax, 21u);
    EXPECT_EQ(oCtx.iFPDirtySlotMax, 201u);

    // Empties the ranges and also the bits, so an old mark can't turn up inside a range made
    // later.
    Ctx::ResetState(&oCtx);
    EXPECT_EQ(oCtx.iVPDirtySlotMin, Ctx::kNoDirtyMin);
    EXPECT_EQ(oCtx.iFPDirtySlotMax, 0u);
    EXPECT_FALSE(oCtx.oVPDirtySlots.Get(10));
}

TEST_F(GFXDeviceContextGL, SceneBeginAndEndInPairs)
{
    EXPECT_FALSE(Ctx::EndScene(&oCtx));
    EXPECT_TRUE(Ctx::BeginScene(&oCtx));
    // A second begin is refused but leaves the open scene as it was, so the end that follows still
    // succeeds, and only once.
    EXPECT_FALSE(Ctx::BeginScene(&oCtx));
    EXPECT_TRUE(Ctx::EndScene(&oCtx));
    EXPECT_FALSE(Ctx::EndScene(&oCtx));
    EXPECT_FALSE(Ctx::BeginScene(nullptr));
    GFXDevice::SetActiveDriver(GFXDevice::kDriverNULL);
    EXPECT_FALSE(Ctx::BeginScene(&oCtx));                   // the null back-end opens no scene
}

TEST_F(GFXDeviceContextGL, SetCurrentRestoresThePreviousContextWhenMakeCurrentFails)
{
    // Used only for four different non-null addresses, which tell the drawables and contexts apart
    // in the recorded calls.
    int aTokens[4];
    oCtx.pGLDrawable = &aTokens[0];
    oCtx.pGLContext  = &aTokens[1];
    ASSERT_TRUE(Ctx::SetCurrent(&oCtx));
    EXPECT_EQ(Ctx::GetCurrent(), &oCtx);

    Ctx oOther;
    oOther.pDevice = &oDevice;
    oOther.pGLDrawable = &aTokens[2];
    oOther.pGLContext  = &aTokens[3];
    // One failing answer, used up by the next call, so the attempt on the new context fails and
    // the call that restores the old one is answered normally.
    oRec.oAnswers["wglMakeCurrent"] = { 0 };
    oRec.Clear();
    EXPECT_FALSE(Ctx::SetCurrent(&oOther));
    EXPECT_EQ(Ctx::GetCurrent(), &oCtx);
    // The recorder's texts are built from numbers. A double holds integers exactly up to 2 to the
    // power 53, so user-space addresses stay distinct.
    const auto s = []( void *p ) { return double(reinterpret_cast<uintptr_t>(p)); };
    // The failed attempt and the call that makes the old pair current again; the check below
    // expects that second call to be the last one recorded.
    EXPECT_EQ(oRec.Count("wglMakeCurrent"), 2u);
    const Texts t = oRec.Texts();
    EXPECT_EQ(std::count(t.begin(), t.end(), R::Text("wglMakeCurrent", s(&aTokens[2]), s(&aTokens[3]))), 1);
    EXPECT_EQ(t.back(), R::Text("wglMakeCurrent", s(&aTokens[0]), s(&aTokens[1])));

    // Without a previous context, none stays current.
    Ctx::ResetCurrentForTests();
    oRec.oAnswers["wglMakeCurrent"] = { 0 };
    oRec.Clear();
    EXPECT_FALSE(Ctx::SetCurrent(&oOther));
    EXPECT_EQ(Ctx::GetCurrent(), nullptr);
    EXPECT_EQ(oRec.Texts().back(), R::Text("wglMakeCurrent", 0, 0));

    // Success resets and commits the new context; null releases the current one.
    oRec.Clear();
    EXPECT_TRUE(Ctx::SetCurrent(&oOther));
    EXPECT_EQ(Ctx::GetCurrent(), &oOther);
    // So many calls can only come from a full commit after a reset; an unchanged context would
    // send about a dozen at most.
    EXPECT_GT(oRec.aCalls.size(), 30u);
    EXPECT_TRUE(Ctx::SetCurrent(nullptr));
    EXPECT_EQ(Ctx::GetCurrent(), nullptr);
    EXPECT_EQ(oRec.Texts().back(), R::Text("wglMakeCurrent", 0, 0));
    // Counted since the last clearing of the recorder, so it covers both the switch to oOther and
    // the release.
    EXPECT_EQ(oRec.Count("glFlush"), 1u);
}

TEST_F(GFXDeviceContextGL, ClearPresentAndFlush)
{
    oCtx.SetViewportRect(0, 0, 320, 200);
    oCtx.SetScissorRect(0, 0, 320, 200);
    GFXColor oColor;
    oColor.SetR8G8B8A8(0xFF8000FFu);
    oRec.Clear();
    // Asks for colour and depth but not stencil, with green left out of the colour mask; the
    // recorded mask 1, 0, 1, 1 matches the last four arguments.
    Ctx::Clear(&oCtx, true, true, false, oColor, true, false, true, true);
    // Viewport and scissor go first because glClear is limited by the scissor rectangle. The masks
    // are changed between push and pop, so GL gets back the values that the cache believes are
    // set.
    EXPECT_EQ(oRec.Texts(), (Texts{
        R::Text("glViewport", 0, 0, 320, 200), R::Text("glScissor", 0, 0, 320, 200), R::Text("glEnable", GL_SCISSOR_TEST),
        R::Text("glPushAttrib", GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT),
        R::Text("glColorMask", 1, 0, 1, 1), R::Text("glDepthMask", 1), R::Text("glStencilMask", 0),
        R::Text("glClearColor", 1, 128.0f / 255.0f, 0, 1), R::Text("glClearDepth", 1), R::Text("glClearStencil", 0),
        R::Text("glClear", GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT), R::Text("glPopAttrib") }));
    EXPECT_FALSE(oCtx.IsRenderStateDirty(Ctx::kRSViewportWidth));
    EXPECT_FALSE(oCtx.IsRenderStateDirty(Ctx::kRSScissorX));
    // Clear settles only the two rectangles; the other states marked by the fixture's reset still
    // wait for a commit.
    EXPECT_TRUE(oCtx.IsRenderStateDirty(Ctx::kRSBlendEnable));

    int iDrawable = 0;
    oCtx.pGLDrawable = &iDrawable;
    oDevice.MutableCaps().bRectangleTextures = true;
    oRec.Clear();
    Ctx::Present(&oCtx);
    // Each of the two units is selected and has one target disabled before the buffers are
    // swapped.
    EXPECT_EQ(oRec.Names(), (std::vector<std::string>{ "glActiveTextureARB", "glDisable", "glActiveTextureARB", "glDisable", "SwapBuffers" }));

    oRec.Clear();
    Ctx::Flush(&oCtx, true);
    Ctx::Flush(&oCtx, false);
    // The flag picks between waiting for GL to finish and merely flushing; just one call is made
    // in each case.
    EXPECT_EQ(oRec.Names(), (std::vector<std::string>{ "glFinish", "glFlush" }));
}

TEST(GFXDeviceContext, NullBackEndSendsNothing)
{
    // Doesn't use the fixture, so the driver has to be saved here and put back in the last line.
    const GFXDevice::Driver ePrevious = GFXDevice::GetActiveDriver();
    GFXDevice::SetActiveDriver(GFXDevice::kDriverNULL);
    GLRecorder oRec;
    oRec.Install();
    DeviceAccess oDevice;
    Ctx oCtx;
    oCtx.pDevice = &oDevice;
    Ctx::ResetState(&oCtx);
    oCtx.SetRenderState(Ctx::kRSBlendEnable, 1);
    Ctx::CommitState(&oCtx);
    // The cache works as usual: the commit applies the value and clears the dirty bits, though no
    // GL call follows.
    EXPECT_EQ(oCtx.GetAppliedRenderState(Ctx::kRSBlendEnable), 1u);
    EXPECT_EQ(oCtx.iDirtyA | oCtx.iDirtyB, 0u);
    EXPECT_TRUE(Ctx::SetCurrent(&oCtx));
    EXPECT_EQ(Ctx::GetCurrent(), &oCtx);
    Ctx::Present(&oCtx);
    Ctx::Flush(&oCtx, true);
    Ctx::Clear(&oCtx, true, true, true, GFXColor(), true, true, true, true);
    EXPECT_TRUE(oRec.aCalls.empty());
    // oCtx is local, so the static current pointer must let go of it before the test returns.
    Ctx::ForgetCurrent(&oCtx);
    EXPECT_EQ(Ctx::GetCurrent(), nullptr);
    GFXDevice::SetActiveDriver(ePrevious);
}

TEST(GFXDeviceContext, NameLookUps)
{
    // Chosen to catch loose matching: the third name begins with the second, the fourth repeats
    // the second, and the bare prefix looked up below begins all of them.
    static const char *const kNames[] = { "uVPModelViewRow0", "uVPModelViewRow1", "uVPModelViewRow10", "uVPModelViewRow1" };
    const Ctx::NameTable oTable = { kNames, 4 };
    EXPECT_EQ(Ctx::GetVPConstantIndex("uVPModelViewRow0", oTable), 0);
    EXPECT_EQ(Ctx::GetVPConstantIndex("uVPModelViewRow1", oTable), 1);        // the first of two
    EXPECT_EQ(Ctx::GetFPConstantIndex("uVPModelViewRow", oTable), -1);        // exact comparison
    EXPECT_EQ(Ctx::GetFPTextureIndex(nullptr, oTable), -1);
    EXPECT_STREQ(Ctx::GetVPConstantName(2, oTable), "uVPModelViewRow10");
    // Index 4 is one past the last name, so the result is null and the table isn't read.
    EXPECT_EQ(Ctx::GetFPTextureName(4, oTable), nullptr);
    EXPECT_EQ(Ctx::GetFPConstantIndex("x", Ctx::NameTable()), -1);
}
