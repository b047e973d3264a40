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

std::vector<std::string> gWarnings;
void OnWarning( int iCategory, const char *pText ) { gWarnings.push_back(std::to_string(iCategory) + ":" + pText); }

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
    explicit PassJournal( GFXDeviceTestAccess &d ) : d(d) { }
    bool OnCall( const char *pName, const Arg *pArgs, uint32_t iCount, int64_t &iAnswer ) override
    {
        GFXRecordingDevice::OnCall(pName, pArgs, iCount, iAnswer);
        const std::string s = pName;
        if (s == "SetupVPUConfig" || s == "SetupVPU")
        {
            char a[128];
            std::snprintf(a, sizeof(a), "%u%u%u%s%s", d.aPassDirLights.GetCount(), d.aPassPntLights.GetCount(),
                          d.aPassFlaggedPntLights.GetCount(), d.bAdditivePass ? "+" : "", d.UsePerPixelLighting() ? " px" : "");
            aPasses.push_back(a);
            aBiases.push_back(d.fDepthBias);
            aEmissive.push_back(d.OverriddenEmissive().GetR8G8B8A8());
            if (const Ctx *c = Ctx::GetCurrent())
                aScissors.push_back({ c->GetRenderState(Ctx::kRSScissorX), c->GetRenderState(Ctx::kRSScissorY),
                                      c->GetRenderState(Ctx::kRSScissorWidth), c->GetRenderState(Ctx::kRSScissorHeight) });
        }
        if ((s == "SetupFPU_FFP" || s == "SetupFPU_PFP") && fFail && fFail(d)) { iAnswer = 0; return true; }
        if (s == "PostDrawCleanup" && fAtCleanup) fAtCleanup();
        return false;
    }
    GFXDeviceTestAccess                        &d;
    std::function<bool( GFXDeviceTestAccess & )> fFail;
    std::function<void( )>                      fAtCleanup;
    std::vector<std::string>                    aPasses;
    std::vector<float>                          aBiases;
    std::vector<uint32_t>                       aEmissive;
    std::vector<std::vector<uint32_t>>          aScissors;
};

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
        c.fMinLineWidth = 1.0f;
        c.fMaxLineWidth = 4.0f;
        d.EnableVertexPrograms(false);
        d.EnableFragmentPrograms(false);
        ctx.pDevice = &d;
        Ctx::ResetCurrentForTests();
        GFXDevice::SetActiveDriver(GFXDevice::kDriverNULL);
        Ctx::SetCurrent(&ctx);
        m->SetDiffuse(GFXColor(1.0f, 1.0f, 1.0f, 1.0f));
        m->SetOpacity(1.0f);
        d.SetMaterial(m.p);
        d.SetVertexSource(&vb);
        for (uint32_t i = 0; i < 24; ++i)
        {
            aLights[i].oColor = GFXColor(1.0f, 1.0f, 1.0f, 1.0f);
            aLights[i].iType = i < 8 ? GFXLight::kTypeDirectional : GFXLight::kTypePoint;
            aLights[i].iFlags = i >= 16 ? GFXLight::kFlagSecondPointList : 0;
            aLights[i].fAttenuation = 1.0f;
        }
        Log::SetWarningCallback(OnWarning);
        gWarnings.clear();
    }
    void TearDown( ) override
    {
        Log::SetWarningCallback(nullptr);
        d.RemoveAllLights();
        d.SetMaterial(nullptr);
        d.SetVertexSource(nullptr);
        d.SetColorSource(nullptr);
        Ctx::ResetCurrentForTests();
    }
    void Lights( uint32_t nD, uint32_t nP, uint32_t nQ, uint16_t iGroupFlag = 0 )
    {
        d.RemoveAllLights();
        for (uint32_t i = 0; i < nD; ++i) { aLights[i].iFlags = iGroupFlag; d.AddLight(&aLights[i]); }
        for (uint32_t i = 0; i < nP; ++i) { aLights[8 + i].iFlags = iGroupFlag; d.AddLight(&aLights[8 + i]); }
        for (uint32_t i = 0; i < nQ; ++i) { aLights[16 + i].iFlags = uint16_t(GFXLight::kFlagSecondPointList | iGroupFlag); d.AddLight(&aLights[16 + i]); }
    }
    void SetLimits( const std::vector<uint32_t> &a ) { for (uint32_t k = 0; k < 8; ++k) d.LightLimits()[k] = a[k]; }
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
    GFXLight                    aLights[24];
};

} // namespace

TEST_F(LightPasses, ProjectedBoxBounds)
{
    Matrix44 I;
    I.SetIdentity();
    GFXDevice::ProjectedBounds b = GFXDevice::ComputeProjectedBoxBounds(I, Vector3(0.1f, 0.2f, 0.3f), Vector3(0.5f, 0.25f, 1.0f));
    EXPECT_FLOAT_EQ(b.fMinX, -0.4f); EXPECT_FLOAT_EQ(b.fMaxX, 0.6f);
    EXPECT_FLOAT_EQ(b.fMinY, -0.05f); EXPECT_FLOAT_EQ(b.fMaxY, 0.45f);
    // w = 2 everywhere: everything halved by the divide
    Matrix44 W;
    W.SetIdentity();
    static_cast<float *>(W)[15] = 2.0f;
    b = GFXDevice::ComputeProjectedBoxBounds(W, Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(b.fMinX, -0.5f); EXPECT_FLOAT_EQ(b.fMaxX, 0.5f);
    EXPECT_FLOAT_EQ(b.fMinY, -1.0f); EXPECT_FLOAT_EQ(b.fMaxY, 1.0f);
}

TEST_F(LightPasses, PassSequences)
{
    struct Row
    {
        const char *pName;
        uint32_t    nD, nP, nQ;
        bool        bPixel, bAlreadyDrawn;
        std::vector<uint32_t> aLimits;                   // empty: defaults
        std::vector<std::string> aPasses;
        bool        bResult;
    };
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
        SetLimits(r.aLimits.empty() ? std::vector<uint32_t>{ 3, 6, 3, 6, 3, 6, 6, 6 } : r.aLimits);
        Lights(r.nD, r.nP, r.nQ);
        PixelMode(r.bPixel);
        PassJournal j(d);
        EXPECT_EQ(d.Draw_Lights(&ctx, 2.0f, 0, r.bAlreadyDrawn), r.bResult);
        EXPECT_EQ(j.aPasses, r.aPasses);
        for (size_t i = 0; i < j.aBiases.size(); ++i)
        {
            const bool bAdditive = i > 0 || r.bAlreadyDrawn;
            EXPECT_EQ(j.aBiases[i], bAdditive ? -3.0f : -2.0f) << i;
            if (bAdditive) { EXPECT_EQ(j.aEmissive[i], 0x000000FFu) << i; }
        }
        EXPECT_FALSE(d.bAdditivePass);
        EXPECT_EQ(d.OverriddenEmissive().GetR8G8B8A8(), GFXColor().GetR8G8B8A8());
        EXPECT_EQ(d.UsePerPixelLighting(), r.bPixel);
    }
}

TEST_F(LightPasses, GroupOneIsLitPerVertexAndPreLitMaterialsGetAFirstPass)
{
    Lights(1, 1, 0, GFXLight::kFlagSecondSet);
    PixelMode(true);
    {
        PassJournal j(d);
        EXPECT_TRUE(d.Draw_Lights(&ctx, 0.0f, 1, true));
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
        EXPECT_EQ(j.aPasses, (std::vector<std::string>{ "000", "100+" }));
    }
    d.SetColorSource(nullptr);
    m->SetPreLightingReceiver(false);

    // Black diffuse and specular: unlit
    m->SetDiffuse(GFXColor(0.0f, 0.0f, 0.0f, 1.0f));
    m->SetSpecular(GFXColor(0.0f, 0.0f, 0.0f, 1.0f));
    {
        PassJournal j(d);
        EXPECT_TRUE(d.Draw_Lights(&ctx, 0.0f, 0, false));
        EXPECT_EQ(j.aPasses, std::vector<std::string>{ "000" });
        EXPECT_FALSE(d.Draw_Lights(&ctx, 0.0f, 0, true));
    }
}

TEST_F(LightPasses, FallbackLowersOneLimitAndDrawsAgain)
{
    struct Row { const char *pName; uint32_t nD, nP; bool bPixel; uint32_t iMaxLights; std::vector<std::string> aWarnings; bool bResult; };
    for (const Row &r : { Row{ "points, pixel", 0, 3, true, 1, { "2:Falling back to max 2 point pixel light(s) per pass",
                                                                 "2:Falling back to max 1 point pixel light(s) per pass" }, true },
                          Row{ "directionals, vertex", 3, 0, false, 2, { "2:Falling back to max 2 directional vertex light(s) per pass" }, true },
                          Row{ "both kinds", 1, 1, false, 1, { "2:Falling back to max 1 vertex light(s) per pass" }, true },
                          Row{ "one light that fails: floor of 1", 0, 1, false, 0, { }, false } })
    {
        SCOPED_TRACE(r.pName);
        SetLimits({ 3, 6, 3, 6, 3, 6, 6, 6 });
        gWarnings.clear();
        Lights(r.nD, r.nP, 0);
        PixelMode(r.bPixel);
        PassJournal j(d);
        const uint32_t iMax = r.iMaxLights;
        j.fFail = [iMax]( GFXDeviceTestAccess &x )
        { return x.aPassDirLights.GetCount() + x.aPassPntLights.GetCount() + x.aPassFlaggedPntLights.GetCount() > iMax; };
        EXPECT_EQ(d.Draw_Lights(&ctx, 0.0f, 0, false), r.bResult);
        EXPECT_EQ(gWarnings, r.aWarnings);
        for (uint32_t k = 0; k < 8; ++k) EXPECT_GE(d.LightLimits()[k], 1u);
        EXPECT_FALSE(d.bAdditivePass);
    }
}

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
        ctx.SetScissorRect(1, 2, 3, 4);
        PassJournal j(d);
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
        EXPECT_TRUE(d.Draw(true, true, GFXDevice::kDrawPassDefault, 0.5f, 1.0f, 9.0f));
        EXPECT_TRUE(d.bWireframe && d.bInvertCulling);
        EXPECT_EQ(d.fOpacityFactor, 0.5f);
        EXPECT_EQ(d.fLineWidth, 4.0f);                     // clamped to the capability range
        EXPECT_EQ(j.Count("Draw_Lights"), 2u);              // group 0, then group 1 told that group 0 drew
        EXPECT_EQ(j.Count("Draw_Projectors"), 0u);          // not in wireframe
        EXPECT_EQ(j.aPasses, std::vector<std::string>{ "100" });
    }
    {
        PassJournal j(d);
        d.SetMaterialOverriddenOpacity(0.0f, 1.0f);
        EXPECT_TRUE(d.Draw(false, false, GFXDevice::kDrawPassDefault, 1.0f, 0.0f, 1.0f));
        EXPECT_EQ(j.Count("Draw_Lights"), 0u);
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
    Ctx::SetProjectorBlending(&ctx, 4);                     // others change nothing
    EXPECT_EQ(ctx.GetRenderState(Ctx::kRSBlendSrc), Ctx::kBlendDstColor);
}
