// Shadow draws on the recording device: the overlay and its constants per receiver, the receiver
// vertex programs of linking devices, the fallbacks, culling, the depth comparison of the map units,
// the begin and end states and the soft shadow projection.

#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "support/CountingProgramBackEnd.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXDrawFixtures.h"
#include "support/GFXRecordingDevice.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Ctx = GFXDeviceContext;

namespace {

// Draws shadow receivers and checks which special programs, constants and texture-unit states were
// in place at the moment of the draw. A test gives the device its maps, then calls
// DrawShadowBegin, DrawShadow and DrawShadowEnd in that order, with a DrawJournal alive around the
// draw to copy the current context. A CountingProgramBackEnd lets a test make chosen overlays fail
// and count the creations tried. Soft shadows take the same begin, draw and end path with a colour
// map, and there the projection matrix and its planes are checked.
struct MapTexture : DrawFixtures::Texture
{
    // The size is set here because the filter constants are expected as fractions of the map
    // width: 512 gives steps of 1 / 512.
    MapTexture( GFXHandle h, uint16_t iSize, bool bRectangle = false ) : DrawFixtures::Texture(h, 1, false, 0, bRectangle) { iWidth = iHeight = iSize; }
};

// What the context held when the draw ran (the post-draw clean-up clears the program slots)
struct Drawn
{
    bool        bDrawn = false;
    GFXHandle   hFragment = 0, hVertex = 0;
    const void *pLinked = nullptr;
    std::array<Ctx::Float4, 12> aFP { };
    // The register each constant slot is bound to. Slots fill without gaps while registers can
    // jump: with 4 maps, 4 taps and normal attenuation, slot 5 holds register 10 and slot 6
    // register 15.
    std::array<uint8_t, 12> aIds { };
    uint32_t    iCullFace = 0;
    std::array<uint32_t, 4> aCompare { }, aTexGen { };
};

// Copies the context when PostDrawCleanup is reported, while the program slots are still filled.
// Each draw overwrites o and bDrawn is never set back, so a check that nothing was drawn has to
// come before any later draw on the same journal.
class DrawJournal : public GFXRecordingDevice
{
public:
    bool OnCall( const char *pName, const Arg *pArgs, uint32_t iCount, int64_t &iAnswer ) override
    {
        // The base class gets each call first, so Count can still find it by name. Its return
        // value is ignored.
        GFXRecordingDevice::OnCall(pName, pArgs, iCount, iAnswer);
        if (std::string(pName) != "PostDrawCleanup") return false;
        const Ctx *c = Ctx::GetCurrent();
        o.bDrawn = true;
        o.hFragment = c->hFragmentProgram;
        o.hVertex = c->hVertexProgram;
        o.pLinked = c->pLinkedProgramCode;
        for (uint32_t i = 0; i < 12; ++i) { o.aFP[i] = c->oFPConstants[i]; o.aIds[i] = c->iFPConstantIds[i]; }
        o.iCullFace = c->GetRenderState(Ctx::kRSCullFace);
        for (uint32_t i = 0; i < 4; ++i)
        {
            o.aCompare[i] = c->aTextureUnits[i].aStates[Ctx::kTSDepthCompare];
            o.aTexGen[i] = c->aTextureUnits[i].aStates[Ctx::kTSTexGen];
        }
        return false;
    }
    Drawn o;
};

// One expected fragment constant: its index in oFPConstants, the register expected at that index
// in iFPConstantIds, and the four values.
struct Constant { uint32_t iSlot, iRegister; float x, y, z, w; };

class ShadowDraws : public ::testing::Test
{
public:
    // The numbers set here come back in the expected constants: 0x336699FF is 0.2, 0.4, 0.6 and 1,
    // the splits are 1 to 4, and the distances 10 and 30 give the fade values 10 and 1 / (30 - 10)
    // = 0.05.
    void SetUp( ) override
    {
        Configure(GFXDevice::kDriverOpenGL);
        ctx = std::make_unique<Ctx>();
        ctx->pDevice = &d;
        Ctx::ResetCurrentForTests();
        GFXDevice::SetActiveDriver(GFXDevice::kDriverNULL);
        Ctx::SetCurrent(ctx.get());
        d.SetDummyTexture(&oDummy);
        GFXColor oAmbient;
        oAmbient.SetR8G8B8A8(0x336699FFu);
        d.SetShadowAmbient(oAmbient);
        d.SetShadowFadeDistance(10.0f);
        d.SetShadowClipDistance(30.0f);
        for (uint8_t i = 0; i < 4; ++i) d.SetShadowSplitDistance(i, float(i + 1));
        Matrix44 m;
        m.SetIdentity();
        d.SetModelMatrix(&m, &m);
    }
    // The textures are declared after the device and so are destroyed before it, which is why the
    // device loses its pointers to them here.
    void TearDown( ) override
    {
        for (uint8_t i = 0; i < 4; ++i) { d.SetShadowDepthTexture(i, nullptr); d.SetShadowColorTexture(i, nullptr); }
        d.SetDummyTexture(nullptr);
        d.SetCurrentRenderTargetForTests(nullptr);
        Ctx::ResetCurrentForTests();
    }
    // Gives the device the capabilities the tests expect of driver e: Direct3D 11 links its
    // programs and has no fixed-function path, the others are the reverse. Both program switches
    // are turned on again, whatever ran before.
    void Configure( GFXDevice::Driver e )
    {
        d.SetDriver(e);
        GFXDevice::Caps &c = d.MutableCaps();
        c.bVertexPrograms = c.bFragmentPrograms = true;
        c.bFixedFunction = e != GFXDevice::kDriverDirect3D11;
        c.bLinkedPrograms = e == GFXDevice::kDriverDirect3D11;
        c.iMaxTextureUnits = 8;
        c.iMaxVertexProgramParameters = 256;
        d.EnableVertexPrograms(true);
        d.EnableFragmentPrograms(true);
    }
    // Fills the units from 0 up with nDepth depth maps and clears the rest, so Maps(0) takes them
    // all off. Of the colour maps it touches only unit 0; one set on another unit has to be
    // cleared separately.
    void Maps( uint32_t nDepth, bool bColor0 = false )
    {
        for (uint8_t i = 0; i < 4; ++i) d.SetShadowDepthTexture(i, i < nDepth ? &aDepth[i] : nullptr);
        d.SetShadowColorTexture(0, bColor0 ? &oColor : nullptr);
    }
    // The special identifier whose device program is h (0: none)
    uint32_t FragmentId( GFXHandle h ) const
    {
        // Searches backwards from handle to identifier. Handle 0 must not reach the comparison, or
        // it could match an identifier whose own handle is 0. The bound of 100 lies above the
        // largest identifier expected here, 85.
        for (uint32_t i = 1; i < 100 && h != 0; ++i) if (d.GetSpecialFragmentProgramDeviceID(i) == h) return i;
        return 0;
    }
    uint32_t VertexId( GFXHandle h ) const
    {
        for (uint32_t i = 1; i < 100 && h != 0; ++i) if (d.GetSpecialVertexProgramDeviceID(i) == h) return i;
        return 0;
    }

    GFXDeviceTestAccess d;
    std::unique_ptr<Ctx> ctx;
    DrawFixtures::Texture oDummy { 5 };
    MapTexture aDepth[4] = { { 11, 512 }, { 12, 512 }, { 13, 512 }, { 14, 512 } };
    MapTexture oColor { 21, 512 };
};

const float t = 1.0f / 512.0f;     // PCF scale 1 over the map width
// With normal attenuation kDir reaches register 15 negated, as (0, -0.6, 0.8, 0). If neither
// direction nor position is given the register holds zeros, and a spot sends no such constant.
const Vector3 kDir(0.0f, 0.6f, -0.8f), kPos(1.0f, 2.0f, 3.0f);

} // namespace

TEST_F(ShadowDraws, OverlayAndConstantsPerReceiver)
{
    struct Row
    {
        const char *pName;
        uint32_t nMaps; bool bColorMap; uint8_t iSamples; float fScale; bool bNA; const Vector3 *pDir, *pPos; float fRange; bool bFade;
        bool bLinked;
        uint32_t iFragment, iVertex, iCullFace;
        std::vector<Constant> aConstants;
    };
    // Tap offsets are multiples of this on the OpenGL rows and multiples of t on the linking rows.
    const float a = 1.0f;
    // Two or more maps put the split distances in register 6 and the fade in 7. One map has no
    // splits, so its fade moves down to 6. The last fade value, 0.002, is the fifth argument of
    // DrawShadow.
    const Constant kAmbient { 0, 5, 0.2f, 0.4f, 0.6f, 1.0f }, kSplits { 1, 6, 1, 2, 3, 4 }, kFade4 { 2, 7, 10, 0.05f, 0, 0.002f };
    const Constant kFade1 { 1, 6, 10, 0.05f, 0, 0.002f };
    // Filtered overlays appear here for one or four maps with a direction, scale 1 and 4 or 8
    // samples. Two or three maps, scale 0, 2 samples or a spot give unfiltered ones. Eight taps
    // send the two offsets of four taps plus (2a, 0) and (0, 2a). A position counts only with a
    // range: at range 0 the overlay is 13, the same as for an unfiltered direction.
    const Row kRows[] =
    {
        { "4 maps, 8 taps", 4, false, 8, 1, false, &kDir, nullptr, 0, true, false, 23, 0, Ctx::kCullBack,
          { kAmbient, kSplits, kFade4, { 3, 8, t, 2, -1, t }, { 4, 9, a, a, 0, 0 }, { 5, 10, -a, a, 0, 0 }, { 6, 11, 2 * a, 0, 0, 0 }, { 7, 12, 0, 2 * a, 0, 0 } } },
        { "4 maps, 8 taps, scale 0", 4, false, 8, 0, false, &kDir, nullptr, 0, true, false, 21, 0, Ctx::kCullBack,
          { kAmbient, kSplits, kFade4, { 3, 8, 1, 0, 0.1f, -0.5f } } },
        { "4 maps, 4 taps, lit", 4, false, 4, 1, true, &kDir, nullptr, 0, true, false, 33, 0, Ctx::kCullBack,
          { kAmbient, kSplits, kFade4, { 3, 8, t, 2, -1, t }, { 4, 9, a, a, 0, 0 }, { 5, 10, -a, a, 0, 0 }, { 6, 15, 0, -0.6f, 0.8f, 0 } } },
        { "3 maps never filter", 3, false, 8, 1, false, &kDir, nullptr, 0, true, false, 18, 0, Ctx::kCullBack,
          { kAmbient, kSplits, kFade4, { 3, 8, 1, 0, 0.1f, -0.5f } } },
        { "2 maps, lit", 2, false, 8, 1, true, &kDir, nullptr, 0, true, false, 26, 0, Ctx::kCullBack,
          { kAmbient, kSplits, kFade4, { 3, 8, 1, 0, 0.1f, -0.5f }, { 4, 15, 0, -0.6f, 0.8f, 0 } } },
        { "1 map, direction, 8 taps", 1, false, 8, 1, false, &kDir, nullptr, 0, true, false, 48, 0, Ctx::kCullBack,
          { kAmbient, kFade1, { 2, 7, t, 2, -1, t }, { 3, 8, a, a, 0, 0 }, { 4, 9, -a, a, 0, 0 }, { 5, 10, 2 * a, 0, 0, 0 }, { 6, 11, 0, 2 * a, 0, 0 } } },
        { "1 map, direction, 4 taps, no fade, lit", 1, false, 4, 1, true, &kDir, nullptr, 0, false, false, 85, 0, Ctx::kCullBack,
          { kAmbient, kFade1, { 2, 7, t, 2, -1, t }, { 3, 8, a, a, 0, 0 }, { 4, 9, -a, a, 0, 0 }, { 5, 15, 0, -0.6f, 0.8f, 0 } } },
        { "1 map, direction, no filter", 1, false, 2, 1, false, &kDir, nullptr, 0, true, false, 13, 0, Ctx::kCullBack,
          { kAmbient, kFade1, { 2, 7, 1, 0.001f, 0.1f, -0.5f } } },
        { "1 map, spot", 1, false, 8, 1, false, nullptr, &kPos, 50, true, false, 14, 0, Ctx::kCullBack,
          { kAmbient, kFade1, { 2, 7, 1, 2, 3, 50 }, { 3, 8, 1, 0.00005f, 0.1f, -0.5f } } },
        { "1 map, spot, lit: no direction constant", 1, false, 8, 1, true, nullptr, &kPos, 50, true, false, 25, 0, Ctx::kCullBack,
          { kAmbient, kFade1, { 2, 7, 1, 2, 3, 50 }, { 3, 8, 1, 0.00005f, 0.1f, -0.5f } } },
        { "1 map, spot of range 0", 1, false, 8, 1, false, nullptr, &kPos, 0, true, false, 13, 0, Ctx::kCullBack,
          { kAmbient, kFade1, { 2, 7, 1, 0.001f, 0.1f, -0.5f } } },
        { "1 map, nothing given, no fade, lit", 1, false, 8, 1, true, nullptr, nullptr, 0, false, false, 82, 0, Ctx::kCullBack,
          { kAmbient, kFade1, { 2, 7, 1, 0.001f, 0.1f, -0.5f }, { 3, 15, 0, 0, 0, 0 } } },
        // Linking devices: the receiver vertex program, and a = t
        { "linked, 1 map, 4 taps", 1, false, 4, 1, false, &kDir, nullptr, 0, true, true, 47, 10, Ctx::kCullBack,
          { kAmbient, kFade1, { 2, 7, t, 2, -1, t }, { 3, 8, t, t, 0, 0 }, { 4, 9, -t, t, 0, 0 } } },
        { "linked, 4 maps, 8 taps, lit", 4, false, 8, 1, true, &kDir, nullptr, 0, true, true, 34, 17, Ctx::kCullBack,
          { kAmbient, kSplits, kFade4, { 3, 8, t, 2, -1, t }, { 4, 9, t, t, 0, 0 }, { 5, 10, -t, t, 0, 0 }, { 6, 11, 2 * t, 0, 0, 0 },
            { 7, 12, 0, 2 * t, 0, 0 }, { 8, 15, 0, -0.6f, 0.8f, 0 } } },
        { "linked, 3 maps", 3, false, 0, 1, false, &kDir, nullptr, 0, true, true, 18, 14, Ctx::kCullBack, { kAmbient, kSplits, kFade4 } },
        { "linked, 2 maps, lit", 2, false, 0, 1, true, &kDir, nullptr, 0, true, true, 26, 13, Ctx::kCullBack, { kAmbient, kSplits, kFade4 } },
        // A colour map: its overlays have no text here, so every fallback fails and none is bound
        { "colour map", 1, true, 8, 1, false, &kDir, nullptr, 0, true, false, 0, 0, Ctx::kCullBack, { } },
    };
    for (const Row &r : kRows)
    {
        SCOPED_TRACE(r.pName);
        const GFXDevice::Driver e = r.bLinked ? GFXDevice::kDriverDirect3D11 : GFXDevice::kDriverOpenGL;
        CountingProgramBackEnd b(e);
        d.ReloadShaders();          // each back-end numbers its programs from the same start
        if (r.bColorMap) b.oFailFragment = { 70, 69, 67 };
        Configure(e);
        d.bProgramConstantsByName = false;
        ctx->pLinkedProgramCode = nullptr;      // left by the previous row's pair
        // The colour row has no depth map but keeps nMaps at 1, because unit 0 still carries a map
        // and must generate coordinates for it.
        Maps(r.bColorMap ? 0 : r.nMaps, r.bColorMap);
        d.SetShadowPCFSamples(r.iSamples);
        d.SetShadowPCFScale(r.fScale);
        d.SetShadowNormalAttenuation(r.bNA);
        DrawJournal j;
        ASSERT_TRUE(d.DrawShadowBegin(false));
        ASSERT_TRUE(d.DrawShadow(false, r.pDir, r.pPos, r.fRange, 0.002f, r.bFade));
        d.DrawShadowEnd();
        ASSERT_TRUE(j.o.bDrawn);
        EXPECT_EQ(FragmentId(j.o.hFragment), r.iFragment);
        EXPECT_EQ(VertexId(j.o.hVertex), r.iVertex);
        EXPECT_EQ(j.o.pLinked != nullptr, r.bLinked && r.iFragment != 0);
        EXPECT_EQ(j.o.iCullFace, r.iCullFace);
        // A row compares just the slots it lists; the linking rows with 2 and 3 maps stop after
        // the fade.
        for (const Constant &k : r.aConstants)
        {
            const Ctx::Float4 &v = j.o.aFP[k.iSlot];
            EXPECT_EQ(j.o.aIds[k.iSlot], k.iRegister) << "slot " << k.iSlot;
            EXPECT_FLOAT_EQ(v.x, k.x) << "slot " << k.iSlot;
            EXPECT_FLOAT_EQ(v.y, k.y) << "slot " << k.iSlot;
            EXPECT_FLOAT_EQ(v.z, k.z) << "slot " << k.iSlot;
            EXPECT_FLOAT_EQ(v.w, k.w) << "slot " << k.iSlot;
        }
        for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(j.o.aTexGen[i] == Ctx::kTexGenEyeLinear, i < r.nMaps) << "unit " << i;
        Maps(0);
    }
}

TEST_F(ShadowDraws, FallbacksGoToCheaperFiltersThenToNoProgram)
{
    // Each row gives the identifiers that fail, the overlay that ends up bound and the creations
    // tried. With 23 and 22 failing, 21 is reached on the third try; with only 22 failing, 23
    // succeeds at once and 22 is never asked for.
    const struct { std::vector<uint64_t> aFail; uint32_t iExpected; int iTried; } kRows[] =
    {
        { { }, 23, 1 }, { { 23 }, 22, 2 }, { { 23, 22 }, 21, 3 }, { { 23, 22, 21 }, 0, 3 }, { { 22 }, 23, 1 },
    };
    Maps(4);
    d.SetShadowPCFSamples(8);
    d.SetShadowPCFScale(1.0f);
    for (const auto &r : kRows)
    {
        CountingProgramBackEnd b(GFXDevice::kDriverOpenGL);
        b.oFailFragment.insert(r.aFail.begin(), r.aFail.end());
        // Makes the overlays be created anew for this row. One kept from the previous row would
        // need no creation, and the count below would be too low.
        d.ReloadShaders();
        DrawJournal j;
        d.DrawShadowBegin(false);
        // True even in the row where no overlay can be built: the draw then goes ahead without a
        // program.
        ASSERT_TRUE(d.DrawShadow(false, &kDir, nullptr, 0, 0, true));
        EXPECT_EQ(FragmentId(j.o.hFragment), r.iExpected) << r.aFail.size();
        // Each candidate is tried once, from the costliest
        EXPECT_EQ(b.Count("CreateSpecialFragmentProgram"), r.iTried) << r.aFail.size();
        // An overlay compares the depths itself; without one the units compare
        for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(j.o.aCompare[i], r.iExpected ? 0u : 1u) << "unit " << i;
        d.DrawShadowEnd();
        // End has to switch the comparison off, as a unit left comparing would do so for whatever
        // texture is bound there next.
        for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(ctx->aTextureUnits[i].aStates[Ctx::kTSDepthCompare], 0u);
    }
}

TEST_F(ShadowDraws, PlainNoMapsMirrorAndDistanceFog)
{
    CountingProgramBackEnd b(GFXDevice::kDriverOpenGL);
    // No map: nothing drawn unless plain
    {
        DrawJournal j;
        d.DrawShadowBegin(false);
        // True although nothing is drawn: a receiver without maps is not a failure.
        EXPECT_TRUE(d.DrawShadow(false, &kDir, nullptr, 0, 0, true));
        EXPECT_FALSE(j.o.bDrawn);
        EXPECT_TRUE(d.DrawShadow(true, &kDir, nullptr, 0, 0, true));
        EXPECT_TRUE(j.o.bDrawn);
        EXPECT_EQ(j.o.hFragment, 0u);
    }
    // Plain with a map: no overlay, the unit keeps comparing; a mirrored model culls the other faces
    Maps(1);
    Matrix44 m;
    // The negative determinant reverses the winding, so the front faces are culled. This model and
    // the single map stay set for the blocks below.
    m.CreateScale(-1.0f, 1.0f, 1.0f);
    d.SetModelMatrix(&m, nullptr);
    {
        DrawJournal j;
        d.DrawShadowBegin(false);
        EXPECT_TRUE(d.DrawShadow(true, &kDir, nullptr, 0, 0, true));
        EXPECT_EQ(j.o.hFragment, 0u);
        EXPECT_EQ(j.o.aCompare[0], 1u);
        EXPECT_EQ(j.o.iCullFace, uint32_t(Ctx::kCullFront));
    }
    // Without distance fog the OpenGL device still draws its overlay
    d.EnableFog(false);
    d.EnableDistanceFog(false);
    {
        DrawJournal j;
        d.DrawShadowBegin(false);
        EXPECT_TRUE(d.DrawShadow(false, &kDir, nullptr, 0, 0, true));
        EXPECT_TRUE(j.o.bDrawn);
        // The overlay that one directional map with 8 taps gets in the table above. No sample
        // count or scale is set in this test, so the device's starting values filter as well.
        EXPECT_EQ(FragmentId(j.o.hFragment), 48u);
    }
    // Without fragment programs the fixed path draws
    d.EnableFragmentPrograms(false);
    {
        DrawJournal j;
        d.DrawShadowBegin(false);
        EXPECT_TRUE(d.DrawShadow(false, &kDir, nullptr, 0, 0, true));
        EXPECT_EQ(j.o.hFragment, 0u);
        // With no overlay to compare the depths, the unit must keep its own comparison.
        EXPECT_EQ(j.o.aCompare[0], 1u);
    }
}

TEST_F(ShadowDraws, BeginBindsTheMapsAndEndClearsTheFlag)
{
    Maps(2);
    d.SetupViewport(1.0f);
    for (bool bAdditive : { false, true })
    {
        ASSERT_TRUE(d.DrawShadowBegin(bAdditive));
        EXPECT_TRUE(d.bDrawingShadow);
        EXPECT_EQ(ctx->GetRenderState(Ctx::kRSBlendEnable), 1u);
        // Zero and source colour multiply what is already in the target, so shadows darken it; the
        // additive form sums source and target.
        EXPECT_EQ(ctx->GetRenderState(Ctx::kRSBlendSrc), uint32_t(bAdditive ? Ctx::kBlendOne : Ctx::kBlendZero));
        EXPECT_EQ(ctx->GetRenderState(Ctx::kRSBlendDst), uint32_t(bAdditive ? Ctx::kBlendOne : Ctx::kBlendSrcColor));
        EXPECT_EQ(ctx->GetRenderState(Ctx::kRSDepthWriteEnable), 0u);
        EXPECT_EQ(ctx->GetRenderState(Ctx::kRSShadeModel), uint32_t(Ctx::kShadeFlat));
        EXPECT_EQ(ctx->GetRenderState(Ctx::kRSFogEnable), 1u);
        EXPECT_EQ(ctx->GetRenderState(Ctx::kRSDepthBiasEnable), 1u);
        EXPECT_EQ(ctx->GetRenderStateF(Ctx::kRSDepthBias), -1.0f);
        EXPECT_EQ(ctx->GetRenderState(Ctx::kRSCurrentColor), 0x000000FFu);
        // Units 0 and 1 the maps, comparing; the dummy ambient stage after the last; the rest unbound
        EXPECT_EQ(ctx->aTextureUnits[0].hTexture, 11u);
        EXPECT_EQ(ctx->aTextureUnits[1].hTexture, 12u);
        // The ambient stage takes its colour from the texture factor, but a fixed-function OpenGL
        // unit without a texture is skipped, so oDummy, handle 5, is bound to keep it active.
        EXPECT_EQ(ctx->aTextureUnits[2].hTexture, 5u);
        for (uint32_t i = 3; i < 8; ++i) EXPECT_EQ(ctx->aTextureUnits[i].hTexture, 0u) << i;
        for (uint32_t i = 0; i < 2; ++i)
        {
            const auto &s = ctx->aTextureUnits[i].aStates;
            EXPECT_EQ(s[Ctx::kTSDepthCompare], 1u);
            // Border addressing keeps lookups outside the map from picking up its edge texels.
            EXPECT_EQ(s[Ctx::kTSAddressU], uint32_t(Ctx::kAddressBorder));
            EXPECT_EQ(s[Ctx::kTSMinFilter], uint32_t(Ctx::kFilterNearest));
            EXPECT_EQ(s[Ctx::kTSTexGen], uint32_t(Ctx::kTexGenEyeLinear));
            EXPECT_EQ(s[Ctx::kTSColorOp], uint32_t(Ctx::kOpReplace));
            EXPECT_EQ(s[Ctx::kTSAlphaArg0], uint32_t(Ctx::kArgDiffuse));
        }
        const auto &s2 = ctx->aTextureUnits[2].aStates;
        EXPECT_EQ(s2[Ctx::kTSColorOp], uint32_t(Ctx::kOpAdd));
        EXPECT_EQ(s2[Ctx::kTSColorArg1], uint32_t(Ctx::kArgTextureFactor));
        EXPECT_EQ(s2[Ctx::kTSTexGen], uint32_t(Ctx::kTexGenNone));
        EXPECT_EQ(ctx->GetRenderState(Ctx::kRSTextureFactor), 0x336699FFu);
        ASSERT_TRUE(d.DrawShadowEnd());
        EXPECT_FALSE(d.bDrawingShadow);
        EXPECT_EQ(ctx->aTextureUnits[0].aStates[Ctx::kTSDepthCompare], 0u);
    }
    // A colour map on a unit: bound without comparison, the units after it unbound
    d.SetShadowDepthTexture(1, nullptr);
    d.SetShadowColorTexture(1, &oColor);
    ASSERT_TRUE(d.DrawShadowBegin(false));
    EXPECT_EQ(ctx->aTextureUnits[1].hTexture, 21u);
    // A depth map in unit 1 brought the dummy ambient stage into unit 2; a colour map there brings
    // none.
    EXPECT_EQ(ctx->aTextureUnits[2].hTexture, 0u);
    d.DrawShadowEnd();
    d.SetShadowColorTexture(1, nullptr);
}

TEST_F(ShadowDraws, SoftShadowMatrixAndPlanes)
{
    CountingProgramBackEnd b(GFXDevice::kDriverOpenGL);
    // Without a colour map nothing changes
    {
        // The journal exists before the call, so counts of 0 mean that Begin gave up before it
        // touched a state or a texture.
        DrawJournal j;
        EXPECT_FALSE(d.DrawSoftShadowBegin());
        EXPECT_EQ(j.Count("GFXDeviceContext::SetRenderState"), 0u);
        EXPECT_EQ(j.Count("GFXDeviceContext::SetTexture"), 0u);
        EXPECT_FALSE(d.bDrawingShadow);
    }
    Matrix44 P, V;
    P.CreatePersp(1.5f, 0.7f, 1.0f, 100.0f, false);
    V.CreateTranslation(0.0f, -1.0f, -5.0f);
    d.SetProjMatrix(&P);
    d.SetViewMatrix(&V, nullptr);
    // The target and its context come from Memory because the final Release frees both; neither
    // can be a local.
    GFXRenderTarget *pTarget = Memory::New<GFXRenderTarget>();
    Ctx *pTargetContext = Memory::New<Ctx>();
    pTargetContext->iWidth = 640;
    pTargetContext->iHeight = 480;
    pTarget->pDeviceContext = pTargetContext;
    d.SetCurrentRenderTargetForTests(pTarget);
    // Viewport position and size are fractions of the 640 x 480 target.
    const struct { bool bRectangle; float x, y, w, h; } kCases[] =
    {
        { false, 0, 0, 1, 1 }, { false, 0.5f, 0.25f, 0.5f, 0.5f }, { true, 0, 0, 1, 1 }, { true, 0.25f, 0.5f, 0.5f, 0.5f },
    };
    for (const auto &k : kCases)
    {
        // The map's own size of 256 plays no part in the expected matrix: a rectangle texture is
        // addressed in texels of half the target, 320 x 240.
        MapTexture oShadow(31, 256, k.bRectangle);
        d.SetShadowColorTexture(0, &oShadow);
        *pTarget->GetViewport() = GFXViewport(k.x, k.y, k.w, k.h);
        ASSERT_TRUE(d.DrawSoftShadowBegin());
        EXPECT_TRUE(d.bDrawingShadow);
        // Independently: B written out, then B x P x V applied to a point
        float e[16] = { };
        // Takes -1 to 1 in clip space to the viewport's part of the texture. In the last case e[0]
        // = 0.5 x 640 x 0.25 = 80 and e[12] = 80 + 0.5 x 640 x 0.25 = 160, so u runs from 80 to
        // 240, which is 0.25 to 0.75 of 320.
        if (k.bRectangle) { e[0] = k.w * 640 * 0.25f; e[5] = k.h * 480 * 0.25f; e[12] = e[0] + 0.5f * 640 * k.x; e[13] = e[5] + 0.5f * 480 * k.y; }
        else              { e[0] = 0.5f * k.w; e[5] = 0.5f * k.h; e[12] = k.x + 0.5f * k.w; e[13] = k.y + 0.5f * k.h; }
        e[10] = e[15] = 1;
        // The view applies first, B last. From the second case on the model matrix still holds the
        // translation set further down, and S has to match without it.
        const Matrix44 B(e), S = d.GetSoftShadowTextureMatrix(), E = B * P * V;
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(static_cast<const float *>(S)[i], static_cast<const float *>(E)[i], 1e-5f) << i;
        // A visible point lands inside the viewport's share of the texture
        const float *s = S;
        // The view moves this point to (0.3, 0.2, -7), between the near and far distances of 1 and
        // 100.
        const float px = 0.3f, py = 1.2f, pz = -2.0f;
        // Matrices are stored column by column, with the translation in elements 12 to 14.
        // Dividing by q below is the perspective divide of a projected texture lookup.
        const float u = s[0] * px + s[4] * py + s[8] * pz + s[12], v = s[1] * px + s[5] * py + s[9] * pz + s[13];
        const float q = s[3] * px + s[7] * py + s[11] * pz + s[15];
        const float fW = k.bRectangle ? 320.0f : 1.0f, fH = k.bRectangle ? 240.0f : 1.0f;
        EXPECT_GE(u / q, k.x * fW);
        EXPECT_LE(u / q, (k.x + k.w) * fW);
        EXPECT_GE(v / q, k.y * fH);
        EXPECT_LE(v / q, (k.y + k.h) * fH);
        EXPECT_EQ(ctx->aTextureUnits[0].hTexture, 31u);
        EXPECT_EQ(ctx->aTextureUnits[0].aStates[Ctx::kTSAddressU], uint32_t(Ctx::kAddressClamp));
        EXPECT_EQ(ctx->aTextureUnits[0].aStates[Ctx::kTSMinFilter], uint32_t(Ctx::kFilterLinear));
        EXPECT_EQ(ctx->aTextureUnits[1].hTexture, 0u);

        // The receiver: planes = transpose(S x model)
        Matrix44 M;
        M.CreateTranslation(1.0f, 0.0f, 0.0f);
        // The model is set after Begin because it belongs to the receiver: DrawSoftShadow combines
        // it with S at the draw.
        d.SetModelMatrix(&M, nullptr);
        DrawJournal j;
        ASSERT_TRUE(d.DrawSoftShadow());
        EXPECT_TRUE(j.o.bDrawn);
        EXPECT_EQ(j.o.hFragment, 0u);
        // Transposing makes each row a run of four values, so aTexGenPlanes[0] to [3] is the plane
        // of the first texture coordinate.
        Matrix44 T = S * M;
        T.Transpose();
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(ctx->aTextureUnits[0].aTexGenPlanes[i], static_cast<const float *>(T)[i]) << i;
        EXPECT_EQ(j.o.aTexGen[0], uint32_t(Ctx::kTexGenEyeLinear));
        ASSERT_TRUE(d.DrawSoftShadowEnd());
        EXPECT_FALSE(d.bDrawingShadow);
        // The map is a local of this round, so the device has to drop it before the round ends.
        d.SetShadowColorTexture(0, nullptr);
    }
    // The device must forget the target before the reference to it is given up.
    d.SetCurrentRenderTargetForTests(nullptr);
    pTarget->Release();         // frees its context
}
