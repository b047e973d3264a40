// The draw entry and its passes: lights split by the per-pass limits, additive passes, the
// fallback that lowers a limit, the light scissor, and the projector passes.

#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXLight.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "support/CountingProgramBackEnd.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXDrawFixtures.h"
#include "support/GFXRecordingDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Ctx = GFXDeviceContext;

namespace {

// Filled by OnWarning as "category:text", which is why the fallback test expects strings such as
// "2:Falling back to max 1 vertex light(s) per pass". It outlives a single test, so SetUp and the
// fallback rows clear it before they read it.
std::vector<std::string> gWarnings;
// A plain function has no fixture to write to, so the text goes through the file-level vector. The
// text is copied into a string here, and nothing relies on pText after the call.
void OnWarning( int iCategory, const char *pText ) { gWarnings.push_back(std::to_string(iCategory) + ":" + pText); }

// Holds the one reference that Create hands out and gives it back on destruction. Copying the
// struct would copy the raw pointer and release the same material twice, so pass the GFXMaterial
// pointer on instead.
struct MaterialRef
{
    MaterialRef( ) { GFXMaterial::Create(&p); }
    ~MaterialRef( ) { p->Release(); }
    GFXMaterial *operator->( ) const { return p; }
    GFXMaterial *p = nullptr;
};

// Takes a snapshot of the device at each pass's vertex set-up; can fail the fragment set-up
class PassJournal : public GFXRecordingDevice
{
public:
    // Keeps the device by reference, because each snapshot reads the device's state at the moment
    // of the call rather than a copy made here.
    explicit PassJournal( GFXDeviceTestAccess &d ) : d(d) { }
    // Lets the base class record first, so Count works for every call, including one that is then
    // made to fail. It returns true only when it has put its own value in iAnswer; otherwise it
    // returns false and iAnswer is left as the base class had it.
    bool OnCall( const char *pName, const Arg *pArgs, uint32_t iCount, int64_t &iAnswer ) override
    {
        GFXRecordingDevice::OnCall(pName, pArgs, iCount, iAnswer);
        const std::string s = pName;
        // The expected lists hold one entry per pass, so a pass has to report just one of these
        // two names.
        if (s == "SetupVPUConfig" || s == "SetupVPU")
        {
            char a[128];
            // Packs a pass into a short string: directional, point and flagged point counts, then
            // "+" for an additive pass and " px" for per-pixel lighting. Two points in an additive
            // pixel pass read "020+ px". The limits used here stay at 6 or below, so each count is
            // a single digit.
            std::snprintf(a, sizeof(a), "%u%u%u%s%s", d.aPassDirLights.GetCount(), d.aPassPntLights.GetCount(),
                          d.aPassFlaggedPntLights.GetCount(), d.bAdditivePass ? "+" : "", d.UsePerPixelLighting() ? " px" : "");
            aPasses.push_back(a);
            aBiases.push_back(d.fDepthBias);
            aEmissive.push_back(d.OverriddenEmissive().GetR8G8B8A8());
            // Without a current context there is no scissor to read, and aScissors then falls
            // behind aPasses. The scissor test therefore checks its size before indexing it.
            if (const Ctx *c = Ctx::GetCurrent())
                aScissors.push_back({ c->GetRenderState(Ctx::kRSScissorX), c->GetRenderState(Ctx::kRSScissorY),
                                      c->GetRenderState(Ctx::kRSScissorWidth), c->GetRenderState(Ctx::kRSScissorHeight) });
        }
        // The pass's light lists are already filled at this point, so fFail can decide by counting
        // them. An answer of 0 reports the set-up as failed.
        if ((s == "SetupFPU_FFP" || s == "SetupFPU_PFP") && fFail && fFail(d)) { iAnswer = 0; return true; }
        if (s == "PostDrawCleanup" && fAtCleanup) fAtCleanup();
        return false;
    }
    GFXDeviceTestAccess                        &d;
    // Asked at each fragment set-up; left empty, every set-up goes ahead.
    std::function<bool( GFXDeviceTestAccess & )> fFail;
    std::function<void( )>                      fAtCleanup;
    std::vector<std::string>                    aPasses;
    // Runs parallel to aPasses, as aEmissive does: entry i of each belongs to the same pass.
    std::vector<float>                          aBiases;
    std::vector<uint32_t>                       aEmissive;
    std::vector<std::vector<uint32_t>>          aScissors;
};

// Drives Draw_Lights, Draw and Draw_Projectors on a device whose capabilities, material and
// context are set by hand. Tests choose lights with Lights, limits with SetLimits and the lighting
// mode with PixelMode, then create a journal and draw.
class LightPasses : public ::testing::Test
{
public:
    void SetUp( ) override
    {
        // Programs come from the counting back-end; this driver's primitive draw draws nothing here
        d.SetDriver(GFXDevice::kDriverDirect3D9);
        GFXDevice::Caps &c = d.MutableCaps();
        c.bFixedFunction = true;
        c.bFragmentPrograms = true;                         // per-pixel lighting can be switched on
        c.iMaxTextureUnits = 4;
        // Sets the range that the Draw test relies on: it asks for a width of 9 and gets 4.
        c.fMinLineWidth = 1.0f;
        c.fMaxLineWidth = 4.0f;
        // Both kinds of program start off, so a test is lit per vertex until it calls
        // PixelMode(true).
        d.EnableVertexPrograms(false);
        d.EnableFragmentPrograms(false);
        ctx.pDevice = &d;
        // Drops whatever context was current before, so that the fixture's own becomes the current
        // one a few lines below; the journals read the scissor from it.
        Ctx::ResetCurrentForTests();
        GFXDevice::SetActiveDriver(GFXDevice::kDriverNULL);
        Ctx::SetCurrent(&ctx);
        // The colour must not be black: with black diffuse and specular Draw_Lights treats the
        // material as unlit, and the lit rows would report "000".
        m->SetDiffuse(GFXColor(1.0f, 1.0f, 1.0f, 1.0f));
        m->SetOpacity(1.0f);
        d.SetMaterial(m.p);
        d.SetVertexSource(&vb);
        for (uint32_t i = 0; i < 24; ++i)
        {
            // Fixes the layout that Lights depends on: indices 0 to 7 are directional, 8 to 15 are
            // points, and 16 to 23 are points for the flagged list.
            aLights[i].oColor = GFXColor(1.0f, 1.0f, 1.0f, 1.0f);
            aLights[i].iType = i < 8 ? GFXLight::kTypeDirectional : GFXLight::kTypePoint;
            aLights[i].iFlags = i >= 16 ? GFXLight::kFlagSecondPointList : 0;
            aLights[i].fAttenuation = 1.0f;
        }
        Log::SetWarningCallback(OnWarning);
        gWarnings.clear();
    }
    // Members are destroyed in reverse order, so lights, vertex buffer and material go before the
    // device, which is declared first. Detaching them here keeps the device from holding pointers
    // to objects that are already gone.
    void TearDown( ) override
    {
        Log::SetWarningCallback(nullptr);
        d.RemoveAllLights();
        d.SetMaterial(nullptr);
        d.SetVertexSource(nullptr);
        d.SetColorSource(nullptr);
        Ctx::ResetCurrentForTests();
    }
    // Replaces the device's lights with the first nD, nP and nQ of each block, so no count may
    // exceed 8. The flags are written afresh on every call, which stops a group flag from an
    // earlier call leaking into the next; the last block gets its list flag back along with the
    // group flag.
    void Lights( uint32_t nD, uint32_t nP, uint32_t nQ, uint16_t iGroupFlag = 0 )
    {
        d.RemoveAllLights();
        for (uint32_t i = 0; i < nD; ++i) { aLights[i].iFlags = iGroupFlag; d.AddLight(&aLights[i]); }
        for (uint32_t i = 0; i < nP; ++i) { aLights[8 + i].iFlags = iGroupFlag; d.AddLight(&aLights[8 + i]); }
        for (uint32_t i = 0; i < nQ; ++i) { aLights[16 + i].iFlags = uint16_t(GFXLight::kFlagSecondPointList | iGroupFlag); d.AddLight(&aLights[16 + i]); }
    }
    // Reads eight entries without checking, so the vector must hold at least that many. Slot 2 is
    // what holds the first row of PassSequences to two points a pass.
    void SetLimits( const std::vector<uint32_t> &a ) { for (uint32_t k = 0; k < 8; ++k) d.LightLimits()[k] = a[k]; }
    // Moves the program switch, the material's flag and the device's flag together, in both
    // directions, so a vertex-lit row can follow a pixel-lit one without inheriting its mode.
    void PixelMode( bool b )
    {
        d.EnableFragmentPrograms(b);
        m->SetUsePerPixelDynLighting(b);
        d.EnablePerPixelLighting(b);
    }

    GFXDeviceTestAccess         d;
    CountingProgramBackEnd      oPrograms { GFXDevice::kDriverDirect3D9 };
    Ctx                         ctx;
    MaterialRef                 m;
    DrawFixtures::VertexBuffer  vb { 12, { 0 } };
    // The device is given pointers into this array, so tests that change a light's fields edit the
    // very object that AddLight receives.
    GFXLight                    aLights[24];
};

} // namespace

TEST_F(LightPasses, ProjectedBoxBounds)
{
    Matrix44 I;
    I.SetIdentity();
    // The vectors are the centre and the half size: x spans 0.1 - 0.5 to 0.1 + 0.5, and y spans
    // 0.2 - 0.25 to 0.2 + 0.25.
    GFXDevice::ProjectedBounds b = GFXDevice::ComputeProjectedBoxBounds(I, Vector3(0.1f, 0.2f, 0.3f), Vector3(0.5f, 0.25f, 1.0f));
    EXPECT_FLOAT_EQ(b.fMinX, -0.4f); EXPECT_FLOAT_EQ(b.fMaxX, 0.6f);
    EXPECT_FLOAT_EQ(b.fMinY, -0.05f); EXPECT_FLOAT_EQ(b.fMaxY, 0.45f);
    // w = 2 everywhere: everything halved by the divide
    Matrix44 W;
    W.SetIdentity();
    // Element 15 is the last one on the diagonal, so it scales w whether the matrix is stored by
    // rows or by columns. The half sizes 1 and 2 become 0.5 and 1.
    static_cast<float *>(W)[15] = 2.0f;
    b = GFXDevice::ComputeProjectedBoxBounds(W, Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(b.fMinX, -0.5f); EXPECT_FLOAT_EQ(b.fMaxX, 0.5f);
    EXPECT_FLOAT_EQ(b.fMinY, -1.0f); EXPECT_FLOAT_EQ(b.fMaxY, 1.0f);
}

// Checks how lights are shared out over passes, and that the device's pass state is put back
// afterwards. All rows run on one device, so each sets its limits, lights and lighting mode again.
TEST_F(LightPasses, PassSequences)
{
    struct Row
    {
        const char *pName;
        uint32_t    nD, nP, nQ;
        bool        bPixel, bAlreadyDrawn;
        std::vector<uint32_t> aLimits;                   // empty: defaults
        std::vector<std::string> aPasses;
        // Whether anything has been drawn by this call: false only for the row that has no lights
        // and was already drawn, where there is nothing left to add.
        bool        bResult;
    };
    // In the first row the limit of 2 points is tighter than the total of 4, so five points split
    // 2, 2, 1. In the vertex row 3 + 3 fills a pass and leaves 1 + 1. In the pixel row four
    // directional lights leave room for two points under the total of 6, so the other two points
    // need a second pass.
    const Row aRows[] = {
        { "five points, 2 per pass, 4 in all", 0, 5, 0, false, false, { 3, 6, 2, 6, 3, 6, 4, 6 }, { "020", "020+", "010+" }, true },
        { "no lights", 0, 0, 0, false, false, { }, { "000" }, true },
        { "no lights, already drawn", 0, 0, 0, false, true, { }, { }, false },
        { "one pass of everything", 2, 3, 1, false, false, { }, { "231" }, true },
        { "vertex limits: 3 directional, 3 points", 4, 4, 0, false, false, { }, { "330", "110+" }, true },
        { "pixel limits: 6 in all", 4, 4, 0, true, false, { }, { "420 px", "020+ px" }, true },
        { "already drawn: every pass additive", 1, 0, 0, false, true, { }, { "100+" }, true },
        { "flagged points by their own limit", 0, 0, 5, false, false, { }, { "003", "002+" }, true },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pName);
        // The limits live on the device, so a row without its own has to write the defaults back
        // over the previous row's.
        SetLimits(r.aLimits.empty() ? std::vector<uint32_t>{ 3, 6, 3, 6, 3, 6, 6, 6 } : r.aLimits);
        Lights(r.nD, r.nP, r.nQ);
        PixelMode(r.bPixel);
        PassJournal j(d);
        EXPECT_EQ(d.Draw_Lights(&ctx, 2.0f, 0, r.bAlreadyDrawn), r.bResult);
        EXPECT_EQ(j.aPasses, r.aPasses);
        for (size_t i = 0; i < j.aBiases.size(); ++i)
        {
            // The first pass is additive only if something was drawn before the call; any later
            // pass is additive in every case.
            const bool bAdditive = i > 0 || r.bAlreadyDrawn;
            // The bias argument of 2 is applied negated, and an additive pass goes one further: -2
            // for the first pass, -3 for those laid over it.
            EXPECT_EQ(j.aBiases[i], bAdditive ? -3.0f : -2.0f) << i;
            // Additive passes sum their colours, so emissive must be black there (alpha stays 255)
            // or it would be counted once per pass.
            if (bAdditive) { EXPECT_EQ(j.aEmissive[i], 0x000000FFu) << i; }
        }
        // The pass settings are temporary: the additive flag, the emissive override and the
        // lighting mode must read as they did before the call, or the next draw would inherit
        // them.
        EXPECT_FALSE(d.bAdditivePass);
        EXPECT_EQ(d.OverriddenEmissive().GetR8G8B8A8(), GFXColor().GetR8G8B8A8());
        EXPECT_EQ(d.UsePerPixelLighting(), r.bPixel);
    }
}

TEST_F(LightPasses, GroupOneIsLitPerVertexAndPreLitMaterialsGetAFirstPass)
{
    // The flag puts both lights in group 1, the group that the next Draw_Lights call asks for.
    Lights(1, 1, 0, GFXLight::kFlagSecondSet);
    PixelMode(true);
    {
        PassJournal j(d);
        EXPECT_TRUE(d.Draw_Lights(&ctx, 0.0f, 1, true));
        // There is no " px" although pixel mode is on: group 1 drops to vertex lighting for its
        // pass, and the check that follows shows the switch is on again afterwards.
        EXPECT_EQ(j.aPasses, std::vector<std::string>{ "110+" });
        EXPECT_TRUE(d.UsePerPixelLighting());
    }
    PixelMode(false);
    DrawFixtures::VertexBuffer oColors(16, { 0, -1, -1, -1, -1, 12 });
    d.SetColorSource(&oColors);
    m->SetPreLightingReceiver(true);
    m->SetPreLightingType(1);
    Lights(1, 0, 0);
    {
        PassJournal j(d);
        EXPECT_TRUE(d.Draw_Lights(&ctx, 0.0f, 0, false));
        // Pre-lit colours get a pass of their own with no dynamic lights, so the directional light
        // has to be added by a second pass instead of being part of the first.
        EXPECT_EQ(j.aPasses, (std::vector<std::string>{ "000", "100+" }));
    }
    // The colour source and the receiver flag must go before the next block, which expects a
    // single plain pass.
    d.SetColorSource(nullptr);
    m->SetPreLightingReceiver(false);

    // Black diffuse and specular: unlit
    m->SetDiffuse(GFXColor(0.0f, 0.0f, 0.0f, 1.0f));
    m->SetSpecular(GFXColor(0.0f, 0.0f, 0.0f, 1.0f));
    {
        PassJournal j(d);
        EXPECT_TRUE(d.Draw_Lights(&ctx, 0.0f, 0, false));
        // The directional light is still on the device, yet the pass lists no lights. When
        // something was already drawn, an unlit pass has nothing to add, so the call after this
        // returns false.
        EXPECT_EQ(j.aPasses, std::vector<std::string>{ "000" });
        EXPECT_FALSE(d.Draw_Lights(&ctx, 0.0f, 0, true));
    }
}

// Makes fragment set-up fail while a pass holds too many lights, and checks which limit is
// lowered, the warning for each step and the final result.
TEST_F(LightPasses, FallbackLowersOneLimitAndDrawsAgain)
{
    struct Row { const char *pName; uint32_t nD, nP; bool bPixel; uint32_t iMaxLights; std::vector<std::string> aWarnings; bool bResult; };
    // The new limit is one less than the failing pass held. Three points fail, then two, so the
    // limit goes to 2 and then 1. One directional light plus one point cannot shrink by kind, so
    // the limit for both together drops to 1. A single light that fails leaves nothing to lower,
    // so there is no warning and the draw returns false.
    for (const Row &r : { Row{ "points, pixel", 0, 3, true, 1, { "2:Falling back to max 2 point pixel light(s) per pass",
                                                                 "2:Falling back to max 1 point pixel light(s) per pass" }, true },
                          Row{ "directionals, vertex", 3, 0, false, 2, { "2:Falling back to max 2 directional vertex light(s) per pass" }, true },
                          Row{ "both kinds", 1, 1, false, 1, { "2:Falling back to max 1 vertex light(s) per pass" }, true },
                          Row{ "one light that fails: floor of 1", 0, 1, false, 0, { }, false } })
    {
        SCOPED_TRACE(r.pName);
        // Each row starts from the full limits, whatever the fallback of the row before did to
        // them.
        SetLimits({ 3, 6, 3, 6, 3, 6, 6, 6 });
        gWarnings.clear();
        Lights(r.nD, r.nP, 0);
        PixelMode(r.bPixel);
        PassJournal j(d);
        const uint32_t iMax = r.iMaxLights;
        // Counts all three lists together, so a maximum of 0 fails any pass that has a light. The
        // maximum is captured by value and does not depend on the loop's row.
        j.fFail = [iMax]( GFXDeviceTestAccess &x )
        { return x.aPassDirLights.GetCount() + x.aPassPntLights.GetCount() + x.aPassFlaggedPntLights.GetCount() > iMax; };
        EXPECT_EQ(d.Draw_Lights(&ctx, 0.0f, 0, false), r.bResult);
        EXPECT_EQ(gWarnings, r.aWarnings);
        // A limit of 0 would let no light into a pass and the split could not advance, so the
        // floor is 1 even after a failed draw.
        for (uint32_t k = 0; k < 8; ++k) EXPECT_GE(d.LightLimits()[k], 1u);
        EXPECT_FALSE(d.bAdditivePass);
    }
}

// With no matrices set, the light covers 0.25 to 0.75 on both axes. On 100 pixels that is 62.5 to
// 87.5, giving a start of 62 and a size of 25. Under the Direct3D convention y counts from the
// top, so the start is (1 - 0.75) / 2 x 100 = 12.5, cut to 12.
TEST_F(LightPasses, AdditivePixelPassesAreScissoredToTheirLights)
{
    PixelMode(true);
    aLights[8].vPosition = Vector3(0.5f, 0.5f, 0.0f);
    aLights[8].fAttenuation = 4.0f;                         // radius 0.25
    Lights(0, 1, 0);
    d.SetViewportPixels(0, 0, 100, 100);
    d.SetSurfaceSize(100, 100);
    for (bool bD3D : { false, true })
    {
        SCOPED_TRACE(bD3D);
        d.MutableCaps().bDirect3DImageConvention = bD3D;
        // Four different values, so a scissor that is not restored, or comes back with its fields
        // swapped, shows up in the checks below.
        ctx.SetScissorRect(1, 2, 3, 4);
        PassJournal j(d);
        // Passing true for already drawn makes the single pass additive, which is the condition
        // for the scissor.
        EXPECT_TRUE(d.Draw_Lights(&ctx, 0.0f, 0, true));
        ASSERT_EQ(j.aScissors.size(), 1u);
        EXPECT_EQ(j.aScissors[0], (std::vector<uint32_t>{ 62, bD3D ? 12u : 62u, 25, 25 }));
        EXPECT_EQ(ctx.GetRenderState(Ctx::kRSScissorX), 1u);        // restored
        EXPECT_EQ(ctx.GetRenderState(Ctx::kRSScissorHeight), 4u);
    }
    // A first pass is not scissored
    ctx.SetScissorRect(1, 2, 3, 4);
    PassJournal j(d);
    EXPECT_TRUE(d.Draw_Lights(&ctx, 0.0f, 0, false));
    EXPECT_EQ(j.aScissors[0], (std::vector<uint32_t>{ 1, 2, 3, 4 }));
}

TEST_F(LightPasses, DrawStoresItsSettingsAndSkipsVanishingDraws)
{
    Lights(1, 0, 0);
    {
        PassJournal j(d);
        // The arguments differ from the values in the later calls, so the fields read below show
        // what this call stored.
        EXPECT_TRUE(d.Draw(true, true, GFXDevice::kDrawPassDefault, 0.5f, 1.0f, 9.0f));
        EXPECT_TRUE(d.bWireframe && d.bInvertCulling);
        EXPECT_EQ(d.fOpacityFactor, 0.5f);
        EXPECT_EQ(d.fLineWidth, 4.0f);                     // clamped to the capability range
        EXPECT_EQ(j.Count("Draw_Lights"), 2u);              // group 0, then group 1 told that group 0 drew
        EXPECT_EQ(j.Count("Draw_Projectors"), 0u);          // not in wireframe
        // Group 1 has no lights and is told that group 0 drew, so it adds no pass of its own.
        EXPECT_EQ(j.aPasses, std::vector<std::string>{ "100" });
    }
    {
        PassJournal j(d);
        // Value 0 at weight 1 makes the object fully transparent. Draw then skips the light passes
        // but still reports success.
        d.SetMaterialOverriddenOpacity(0.0f, 1.0f);
        EXPECT_TRUE(d.Draw(false, false, GFXDevice::kDrawPassDefault, 1.0f, 0.0f, 1.0f));
        EXPECT_EQ(j.Count("Draw_Lights"), 0u);
        // Weight 0 switches the override off again, so in the next call the missing vertex source
        // alone stops the draw.
        d.SetMaterialOverriddenOpacity(0.0f, 0.0f);
        d.SetVertexSource(nullptr);
        EXPECT_TRUE(d.Draw(false, false, GFXDevice::kDrawPassDefault, 1.0f, 0.0f, 1.0f));
        EXPECT_EQ(j.Count("Draw_Lights"), 0u);
    }
}

TEST_F(LightPasses, ProjectorBlending)
{
    struct Row { uint32_t iKind, iSrc, iDst; };
    for (const Row &r : { Row{ 0, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha }, Row{ 1, Ctx::kBlendZero, Ctx::kBlendSrcColor },
                          Row{ 2, Ctx::kBlendSrcAlpha, Ctx::kBlendOne }, Row{ 3, Ctx::kBlendDstColor, Ctx::kBlendSrcColor } })
    {
        Ctx::SetProjectorBlending(&ctx, r.iKind);
        EXPECT_EQ(ctx.GetRenderState(Ctx::kRSBlendSrc), r.iSrc);
        EXPECT_EQ(ctx.GetRenderState(Ctx::kRSBlendDst), r.iDst);
    }
    // Kind 3 was the last one set in the loop, so its source factor must still be there.
    Ctx::SetProjectorBlending(&ctx, 4);                     // others change nothing
    EXPECT_EQ(ctx.GetRenderState(Ctx::kRSBlendSrc), Ctx::kBlendDstColor);
}

namespace {

// A 32-texel-wide mask, as the device's built-in masks are
struct Mask : DrawFixtures::Texture
{
    // The width enters the fade formula: the projector test derives its margin of 8 / 32 = 0.25
    // from it.
    explicit Mask( GFXHandle h ) : DrawFixtures::Texture(h, 1, true) { iWidth = 32; iHeight = 32; }
};

// What one projector pass set: overrides seen by the vertex set-up, context state after the draw
struct ProjectorPass
{
    const Resource *pBase = nullptr, *pEffect = nullptr;
    uint8_t     iBaseKind = 0, iEffectType = 0;
    uint32_t    iEmissive = 0;
    float       fOpacity = 0.0f, fOpacityWeight = 0.0f, fDepthBias = 0.0f;
    bool        bAdditive = false, bLightsEmpty = false, bProjectorMaterial = false;
    // The order of aStates is fixed by OnCall. Entries 0 to 4 are blend enable, alpha test, alpha
    // reference, depth write and fog colour; 5 and 6 are the blend factors; 7 to 9 are unit 0's
    // generation mode and addressing; 10 to 12 are unit 1's generation mode and filters.
    std::vector<uint32_t> aStates, aScissor;
    std::vector<float> aPlanes0, aPlanes1;
};

// Records each projector pass in two steps: SetupVPU opens an entry with the device's overrides,
// and PostDrawCleanup completes that entry with the context's state. A new entry must be opened
// before a cleanup can be matched to it.
class ProjectorJournal : public GFXRecordingDevice
{
public:
    ProjectorJournal( GFXDeviceTestAccess &d, const GFXMaterial *pProjector ) : d(d), pProjector(pProjector) { }
    bool OnCall( const char *pName, const Arg *pArgs, uint32_t iCount, int64_t &iAnswer ) override
    {
        GFXRecordingDevice::OnCall(pName, pArgs, iCount, iAnswer);
        const std::string s = pName;
        if (s == "SetupVPU")
        {
            ProjectorPass p;
            p.pBase = d.GetMaterialOverriddenMap(GFXDevice::kMapBase);
            p.pEffect = d.GetMaterialOverriddenMap(GFXDevice::kMapEffect);
            p.iBaseKind = d.GetMaterialOverriddenMapKind(GFXDevice::kMapBase);
            p.iEffectType = d.GetMaterial() ? d.GetMaterial()->GetTextureEffectType() : 0;
            p.iEmissive = d.OverriddenEmissive().GetR8G8B8A8();
            p.fOpacity = d.GetMaterialOverriddenOpacity().fValue;
            p.fOpacityWeight = d.GetMaterialOverriddenOpacity().fWeight;
            p.fDepthBias = d.fDepthBias;
            p.bAdditive = d.bAdditivePass;
            p.bLightsEmpty = d.aPassDirLights.GetCount() + d.aPassPntLights.GetCount() + d.aPassFlaggedPntLights.GetCount() == 0;
            p.bProjectorMaterial = d.GetMaterial() == pProjector;
            aPasses.push_back(p);
        }
        // SetupVPU has already added the current pass, so the size of aPasses is its number
        // counted from 1. Only the front entry is compared, so aFailAt must be in ascending order.
        if (s == "SetupFPU_FFP" && !aFailAt.empty() && aFailAt.front() == aPasses.size())
        {
            aFailAt.erase(aFailAt.begin());
            iAnswer = 0;
            return true;
        }
        if (s == "PostDrawCleanup" && !aPasses.empty())
            if (const Ctx *c = Ctx::GetCurrent())
            {
                ProjectorPass &p = aPasses.back();
                for (uint32_t n : { Ctx::kRSBlendEnable, Ctx::kRSAlphaTestEnable, Ctx::kRSAlphaRef, Ctx::kRSDepthWriteEnable, Ctx::kRSFogColor,
                                    Ctx::kRSBlendSrc, Ctx::kRSBlendDst })
                    p.aStates.push_back(c->GetRenderState(n));
                // Relies on the scissor states being numbered consecutively as x, y, width,
                // height.
                for (uint32_t k = 0; k < 4; ++k) p.aScissor.push_back(c->GetRenderState(Ctx::kRSScissorX + k));
                const Ctx::TextureUnit &u0 = c->aTextureUnits[0], &u1 = c->aTextureUnits[1];
                p.aStates.insert(p.aStates.end(), { u0.aStates[Ctx::kTSTexGen], u0.aStates[Ctx::kTSAddressU], u0.aStates[Ctx::kTSAddressV],
                                                    u1.aStates[Ctx::kTSTexGen], u1.aStates[Ctx::kTSMinFilter], u1.aStates[Ctx::kTSMagFilter] });
                p.aPlanes0.assign(u0.aTexGenPlanes, u0.aTexGenPlanes + 16);
                p.aPlanes1.assign(u1.aTexGenPlanes, u1.aTexGenPlanes + 16);
            }
        return false;
    }
    GFXDeviceTestAccess        &d;
    const GFXMaterial          *pProjector;
    std::vector<size_t>         aFailAt;                    // passes (counted from 1) whose fragment set-up fails
    std::vector<ProjectorPass>  aPasses;
};

void ExpectPlanes( const std::vector<float> &a, const std::vector<float> &b )
{
    // Stops an out-of-range read if a pass recorded no planes. It leaves only this helper, and the
    // caller's loop goes on. The actual list may be longer, as for unit 1, where just the S and T
    // planes are compared.
    ASSERT_GE(a.size(), b.size());
    for (size_t i = 0; i < b.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-5f) << "plane " << i / 4 << " coefficient " << i % 4;
}

} // namespace

// Draws one projector of each kind under two drivers and compares overrides, context state,
// texture planes and scissor pass by pass, then covers a failed set-up and the cases in which
// nothing is projected.
TEST_F(LightPasses, ProjectorPassesOverridesPlanesAndScissor)
{
    MaterialRef oProjector;
    // Kind 2 still shows this value during its pass, while kinds 0, 1 and 3 show 8 or 9.
    oProjector->SetTextureEffectType(2);
    Mask oMaskA(41), oMaskB(42);
    DrawFixtures::Texture oMap(43, 1, true);
    d.SetProjectorResources(oProjector.p, &oMaskA, &oMaskB);
    d.MutableCaps().bProjectedTextures = true;
    d.EnableProjectors(true);
    d.SetViewportPixels(0, 0, 100, 100);
    d.SetSurfaceSize(100, 100);
    GFXColor oFog;
    oFog.SetR8G8B8A8(0x10203040u);
    d.SetFogColor(oFog);

    // Device: identity projection, camera one unit along +x, the object two units up. Projector: at
    // z = 5 looking down -z, an orthographic-like scale (0.5, 0.25, 1), depth range 1 to 9.
    Matrix44 oProj, oView, oModel, oPView, oPProj;
    oProj.SetIdentity();
    oView.CreateTranslation(-1.0f, 0.0f, 0.0f);
    oModel.CreateTranslation(0.0f, 2.0f, 0.0f);
    oPView.CreateTranslation(0.0f, 0.0f, -5.0f);
    oPProj.CreateScale(0.5f, 0.25f, 1.0f);
    d.SetProjMatrix(&oProj);
    d.SetViewMatrix(&oView, nullptr);
    d.SetModelMatrix(&oModel, nullptr);
    // The box is in world space. The camera offset moves x to -1.5 to -0.5, cut at the viewport's
    // edge to -1, which gives pixels 0 to 25. y runs from 0 to 1, the upper half: it starts at row
    // 0 counted from the top and at row 50 counted from the bottom.
    const Box oBox(Vector3(-0.5f, 0.0f, -0.5f), Vector3(0.5f, 1.0f, 0.5f));
    // The low byte becomes the pass's opacity, for example 0x80 / 255. Kind 3 has opacity 0 and
    // its pass is still drawn; kind 4 uses the first colour again.
    const uint32_t aColors[4] = { 0xFF000080u, 0x00FF0040u, 0x0000FFC0u, 0x80808000u };
    for (uint8_t k = 0; k < 5; ++k)
    {
        GFXColor c;
        c.SetR8G8B8A8(aColors[k % 4]);
        d.AddProjector(oBox, &oPView, &oPProj, 1.0f, 9.0f, GFXMaterial::kTextureMapTypeTexture, &oMap, c, k);
    }

    // Unit 1 (S and T generated): s = (d - (near - t)) / (far - near + 2t), t = 8 / 32, d = 5 - z in
    // both spaces below; T as S
    const float fRange = 8.5f;
    // With t = 0.25 the range is 9 - 1 + 0.5 = 8.5 and near - t is 0.75, so s = (5 - z - 0.75) /
    // 8.5. The view and model matrices move x and y but not z, so one set of planes serves both
    // drivers.
    const std::vector<float> aFade = { 0, 0, -1 / fRange, 4.25f / fRange, 0, 0, -1 / fRange, 4.25f / fRange };
    struct Row { const char *pName; GFXDevice::Driver eDriver; bool bMirror; std::vector<float> aPlanes0; std::vector<uint32_t> aScissor; };
    // The planes take projector space from -1..1 to 0..1. With X = x + 1, S is 0.5 x 0.5 x (x + 1)
    // + 0.5 = 0.25x + 0.75. With Y = y + 2, T is 0.5 x 0.25 x (y + 2) + 0.5 = 0.125y + 0.75.
    const Row aRows[] = {
        // Eye-space generation: X = inverse view (camera space + (1, 0, 0))
        { "Direct3D 9", GFXDevice::kDriverDirect3D9, true, { 0.25f, 0, 0, 0.75f, 0, 0.125f, 0, 0.5f, 0, 0, 1, -5, 0, 0, 0, 1 }, { 0, 0, 25, 50 } },
        // Object-space generation: X = model (object space + (0, 2, 0))
        { "OpenGL", GFXDevice::kDriverOpenGL, false, { 0.25f, 0, 0, 0.5f, 0, 0.125f, 0, 0.75f, 0, 0, 1, -5, 0, 0, 0, 1 }, { 0, 50, 25, 50 } },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pName);
        d.SetDriver(r.eDriver);
        d.MutableCaps().bDirect3DImageConvention = r.bMirror;
        ctx.SetScissorRect(1, 2, 3, 4);
        // Counts are taken before the draw, so the comparison afterwards shows whether swapping
        // the material and overriding the map left a reference behind.
        const uint32_t iRefs = m.p->GetRefCount(), iMapRefs = oMap.GetRefCount();
        ProjectorJournal j(d, oProjector.p);
        EXPECT_TRUE(d.Draw_Projectors(&ctx, 2.0f));
        ASSERT_EQ(j.aPasses.size(), 5u);
        struct Kind { const Resource *pEffect; uint8_t iEffectType; uint32_t iEmissive, iFog, iSrc, iDst; };
        // The fog colour is the one that leaves the picture unchanged under each blend: white when
        // the target is multiplied by the source, black when the source is added, and mid grey
        // when source and target are multiplied twice and summed. Kinds 0 and 2 have their
        // emissive alpha raised to 255, while 1 and 3 keep the colour's own.
        const Kind aKinds[5] = {
            { &oMaskA, 8, 0xFF0000FFu, 0x10203040u, Ctx::kBlendSrcAlpha, Ctx::kBlendInvSrcAlpha },
            { &oMaskA, 9, 0x00FF0040u, 0xFFFFFFFFu, Ctx::kBlendZero, Ctx::kBlendSrcColor },
            { &oMaskA, 2, 0x0000FFFFu, 0x000000FFu, Ctx::kBlendSrcAlpha, Ctx::kBlendOne },
            { &oMaskB, 9, 0x80808000u, 0x7F7F7FFFu, Ctx::kBlendDstColor, Ctx::kBlendSrcColor },
            { nullptr, 0, 0u, 0x10203040u, 0, 0 },       // other kinds set no overrides and no blend factors
        };
        for (uint32_t k = 0; k < 5; ++k)
        {
            SCOPED_TRACE(k);
            const ProjectorPass &p = j.aPasses[k];
            const Kind &e = aKinds[k];
            EXPECT_TRUE(p.bProjectorMaterial && p.bAdditive && p.bLightsEmpty);
            EXPECT_EQ(p.fDepthBias, -3.0f);
            EXPECT_FLOAT_EQ(p.fOpacity, float(aColors[k % 4] & 0xFF) / 255.0f);
            EXPECT_EQ(p.fOpacityWeight, 1.0f);
            // Guards the iterator ranges below, which assume seven render states followed by six
            // texture states.
            ASSERT_EQ(p.aStates.size(), 13u);
            EXPECT_EQ(std::vector<uint32_t>(p.aStates.begin(), p.aStates.begin() + 5), (std::vector<uint32_t>{ 1, 1, 0, 0, e.iFog }));
            EXPECT_EQ(std::vector<uint32_t>(p.aStates.begin() + 7, p.aStates.end()),
                      (std::vector<uint32_t>{ Ctx::kTexGenEyeLinear, Ctx::kAddressBorder, Ctx::kAddressBorder, Ctx::kTexGenObjectLinear,
                                              Ctx::kFilterNearest, Ctx::kFilterMagNearest }));
            if (k < 4)
            {
                EXPECT_EQ(p.pBase, &oMap);
                EXPECT_EQ(p.iBaseKind, GFXMaterial::kTextureMapTypeTexture);
                EXPECT_EQ(p.pEffect, e.pEffect);
                EXPECT_EQ(p.iEffectType, e.iEffectType);
                EXPECT_EQ(p.iEmissive, e.iEmissive);
                EXPECT_EQ(p.aStates[5], e.iSrc);
                EXPECT_EQ(p.aStates[6], e.iDst);
            }
            EXPECT_EQ(p.aScissor, r.aScissor);
            ExpectPlanes(p.aPlanes0, r.aPlanes0);
            ExpectPlanes(p.aPlanes1, aFade);
        }
        // Everything put back: material, overrides, scissor, additive flag
        EXPECT_EQ(d.GetMaterial(), m.p);
        EXPECT_EQ(m.p->GetRefCount(), iRefs);
        EXPECT_EQ(oMap.GetRefCount(), iMapRefs);
        EXPECT_EQ(d.GetMaterialOverriddenMap(GFXDevice::kMapBase), nullptr);
        EXPECT_EQ(d.GetMaterialOverriddenOpacity().fWeight, 0.0f);
        EXPECT_FALSE(d.bAdditivePass);
        EXPECT_EQ(std::vector<uint32_t>({ ctx.GetRenderState(Ctx::kRSScissorX), ctx.GetRenderState(Ctx::kRSScissorY),
                                          ctx.GetRenderState(Ctx::kRSScissorWidth), ctx.GetRenderState(Ctx::kRSScissorHeight) }),
                  (std::vector<uint32_t>{ 1, 2, 3, 4 }));
    }

    // A projector whose set-up fails is skipped; the others still draw
    {
        ProjectorJournal j(d, oProjector.p);
        j.aFailAt = { 2 };
        d.Draw_Projectors(&ctx, 0.0f);
        EXPECT_EQ(j.aPasses.size(), 5u);
        // The failing pass is journalled at its vertex set-up, so five passes are seen, but it
        // stops before its blend factors are set, which leaves four calls.
        EXPECT_EQ(j.Count("GFXDeviceContext::SetProjectorBlending"), 4u);
    }
    // Nothing when disabled, without the capability, without projectors, or in a wireframe draw
    for (int iCase = 0; iCase < 4; ++iCase)
    {
        SCOPED_TRACE(iCase);
        d.EnableProjectors(iCase != 0);
        d.MutableCaps().bProjectedTextures = iCase != 1;
        ProjectorJournal j(d, oProjector.p);
        if (iCase == 2)
        {
            d.RemoveAllProjectors();
            EXPECT_FALSE(d.Draw_Projectors(&ctx, 0.0f));
            // Puts a projector back so that in the last case the wireframe switch alone is what
            // holds projection off.
            d.AddProjector(oBox, &oPView, &oPProj, 1.0f, 9.0f, GFXMaterial::kTextureMapTypeTexture, &oMap, GFXColor(), 0);
        }
        else if (iCase == 3) EXPECT_TRUE(d.Draw(true, false, GFXDevice::kDrawPassDefault, 1.0f, 0.0f, 1.0f));
        else EXPECT_FALSE(d.Draw_Projectors(&ctx, 0.0f));
        EXPECT_EQ(j.Count("SetupVPU"), 0u);
    }
    // The projector material, masks and map are locals of this test while the device belongs to
    // the fixture, so the device must let go of them before they are destroyed.
    d.RemoveAllProjectors();
    d.SetProjectorResources(nullptr, nullptr, nullptr);
}
