// Processing configuration of a pass: the feature records built from the device state, the
// skinning choice, the programmable set-up's units and constants, skinning on the processor and
// the fixed-function combiner stages.

#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXLight.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "support/CountingProgramBackEnd.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXDrawFixtures.h"
#include "support/GFXRecordingDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Ctx = GFXDeviceContext;
using VB = GFXVertexBuffer;

namespace {

struct MaterialRef
{
    MaterialRef( ) { GFXMaterial::Create(&p); }
    ~MaterialRef( ) { p->Release(); }
    GFXMaterial *operator->( ) const { return p; }
    GFXMaterial *p = nullptr;
};

std::vector<std::string> gWarnings;
void OnWarning( int iCategory, const char *pText ) { gWarnings.push_back(std::to_string(iCategory) + ":" + pText); }

// Records every call and answers only the names scripted in oAnswers (the rest runs)
class ScriptedJournal : public GFXRecordingDevice
{
public:
    bool OnCall( const char *pName, const Arg *pArgs, uint32_t iCount, int64_t &iAnswer ) override
    {
        GFXRecordingDevice::OnCall(pName, pArgs, iCount, iAnswer);
        auto it = oAnswers.find(pName);
        if (it == oAnswers.end() || it->second.empty()) return false;
        iAnswer = it->second.front();
        it->second.pop_front();
        return true;
    }
};

class ProcessingConfig : public ::testing::Test
{
public:
    void SetUp( ) override
    {
        d.SetDriver(GFXDevice::kDriverNULL);
        GFXDevice::Caps &c = d.MutableCaps();
        c.bFixedFunction = c.bVertexPrograms = c.bFragmentPrograms = true;
        c.iMaxTextureUnits = 4;
        c.iMaxVertexProgramParameters = 256;
        d.EnableVertexPrograms(true);
        d.EnableFragmentPrograms(true);
        ctx = std::make_unique<Ctx>();
        ctx->pDevice = &d;
        Ctx::ResetCurrentForTests();
        GFXDevice::SetActiveDriver(GFXDevice::kDriverNULL);
        Ctx::SetCurrent(ctx.get());
        d.SetDummyTexture(&oDummy);
        m->SetDiffuse(GFXColor(1.0f, 1.0f, 1.0f, 1.0f));
        m->SetSpecular(GFXColor(1.0f, 1.0f, 1.0f, 1.0f));
        d.SetMaterial(m.p);
        Log::SetWarningCallback(OnWarning);
        gWarnings.clear();
    }
    void TearDown( ) override
    {
        Log::SetWarningCallback(nullptr);
        d.SetMaterial(nullptr);
        d.SetVertexSource(nullptr);
        d.SetColorSource(nullptr);
        d.SetTangentSource(nullptr);
        d.SetLightMapSource(nullptr);
        d.SetLightMap(nullptr);
        d.SetMaterialOverriddenBaseMap(nullptr, 0);
        d.SetDummyTexture(nullptr);
        d.RemoveAllSkinMatrices();
        d.aPassDirLights.RemoveAll(false);
        d.aPassPntLights.RemoveAll(false);
        d.aPassFlaggedPntLights.RemoveAll(false);
        Ctx::ResetCurrentForTests();
    }
    // The pass's finals as the render-state set-up derives them
    void Finals( )
    {
        d.oFinalDiffuse = m->GetDiffuse();
        d.oFinalSpecular = m->GetSpecular();
        d.fFinalOpacity = 1.0f;
    }
    void Lights( uint32_t nDir, uint32_t nPnt, uint32_t nAtt, uint32_t nStrongPnt = 0 )
    {
        for (uint32_t i = 0; i < nDir; ++i) d.aPassDirLights.Add(&aLights[i]);
        for (uint32_t i = 0; i < nPnt; ++i)
        {
            aLights[8 + i].iFlags = i < nStrongPnt ? 0x200 : 0;
            d.aPassPntLights.Add(&aLights[8 + i]);
        }
        for (uint32_t i = 0; i < nAtt; ++i) d.aPassFlaggedPntLights.Add(&aLights[16 + i]);
    }
    void Configure( )
    {
        d.oVPUConfig = GFXDevice::VPUConfig();
        d.oFPUConfig = GFXDevice::FPUConfig();
        d.SetupVPUConfig();
        d.SetupFPUConfig();
    }

    GFXDeviceTestAccess     d;
    std::unique_ptr<Ctx>    ctx;
    MaterialRef             m;
    DrawFixtures::Texture   oDummy { 99 }, oBase { 11 }, oEffect { 12 }, oNormal { 13 }, oSpecular { 14 }, oLightMap { 15 };
    GFXLight                aLights[24];
};

} // namespace

TEST_F(ProcessingConfig, RecordsFromDeviceState)
{
    DrawFixtures::VertexBuffer oColors(16, { 0, -1, -1, -1, -1, 12 });
    DrawFixtures::VertexBuffer oTangents(28, { 0, -1, -1, -1, -1, -1, -1, -1, 12 });
    DrawFixtures::VertexBuffer oLightUV(20, { 0, -1, 12 });
    using VPU = GFXDevice::VPUConfig;
    using FPU = GFXDevice::FPUConfig;
    struct Row
    {
        const char *pName;
        std::function<void( ProcessingConfig & )> fSetup;
        std::function<void( const VPU &, const FPU & )> fCheck;
    };
    const Row aRows[] = {
        { "per vertex: counts on the vertex side, strong count stops at the first weak light",
          []( ProcessingConfig &t ) { t.Lights(1, 5, 2, 4); t.aLights[8 + 2].iFlags = 0x200; t.aLights[8 + 3].iFlags = 0; },
          []( const VPU &v, const FPU &f ) { EXPECT_EQ(v.iDirLights, 1); EXPECT_EQ(v.iPntLights, 5); EXPECT_EQ(v.iAttLights, 2);
                                             EXPECT_EQ(v.iPntLightsStrong, 3); EXPECT_EQ(v.bVertexSpecular, 1); EXPECT_EQ(v.bPerPixelLighting, 0);
                                             EXPECT_EQ(f.iDirLights + f.iPntLights + f.iAttLights, 0); EXPECT_EQ(f.bPixelSpecular, 0); } },
        { "per pixel: counts on the fragment side",
          []( ProcessingConfig &t ) { t.Lights(1, 5, 1, 4); t.m->SetUsePerPixelDynLighting(true); t.d.EnablePerPixelLighting(true); },
          []( const VPU &v, const FPU &f ) { EXPECT_EQ(v.iDirLights + v.iPntLights + v.iAttLights + v.iPntLightsStrong, 0);
                                             EXPECT_EQ(v.bPerPixelLighting, 1); EXPECT_EQ(v.bVertexSpecular, 0); EXPECT_EQ(v.bEyePosition, 1);
                                             EXPECT_EQ(f.iDirLights, 1); EXPECT_EQ(f.iPntLights, 5); EXPECT_EQ(f.iAttLights, 1);
                                             EXPECT_EQ(f.iPntLightsStrong, 4); EXPECT_EQ(f.bPixelSpecular, 1); } },
        { "per pixel decided apart: the vertex side needs fragment programs",
          []( ProcessingConfig &t ) { t.Lights(2, 0, 0); t.m->SetUsePerPixelDynLighting(true); t.d.EnablePerPixelLighting(true);
                                      t.d.EnableFragmentPrograms(false); },
          []( const VPU &v, const FPU &f ) { EXPECT_EQ(v.iDirLights, 2); EXPECT_EQ(v.bPerPixelLighting, 0); EXPECT_EQ(f.iDirLights, 2); } },
        { "black specular: no specular either side",
          []( ProcessingConfig &t ) { t.Lights(1, 0, 0); t.d.oFinalSpecular = GFXColor(0.0f, 0.0f, 0.0f, 1.0f); },
          []( const VPU &v, const FPU & ) { EXPECT_EQ(v.bVertexSpecular, 0); EXPECT_EQ(v.iDirLights, 1); } },
        { "effect type 7 on the first pass",
          []( ProcessingConfig &t ) { t.m->SetTextureEffectType(7); },
          []( const VPU &, const FPU &f ) { EXPECT_EQ(f.iEffectType, 7); } },
        { "effect type 7 on an additional pass",
          []( ProcessingConfig &t ) { t.m->SetTextureEffectType(7); t.d.bAdditivePass = true; },
          []( const VPU &, const FPU &f ) { EXPECT_EQ(f.iEffectType, 1); EXPECT_EQ(f.bFresnel, 0); } },
        { "effect type 3 without vertex colours",
          []( ProcessingConfig &t ) { t.m->SetTextureEffectType(3); },
          []( const VPU &, const FPU &f ) { EXPECT_EQ(f.iEffectType, 1); } },
        { "effect type 3 with vertex colours",
          []( ProcessingConfig &t ) { t.m->SetTextureEffectType(3); t.d.bUseVertexColors = true; },
          []( const VPU &, const FPU &f ) { EXPECT_EQ(f.iEffectType, 3); EXPECT_EQ(f.bVertexAlpha, 1); } },
        { "effect type 2 without effect map 1",
          []( ProcessingConfig &t ) { t.m->SetTextureEffectType(2); t.m->SetEffectMap1Texture(nullptr); },
          []( const VPU &, const FPU &f ) { EXPECT_EQ(f.iEffectType, 1); } },
        { "effect type 2 with one texture unit",
          []( ProcessingConfig &t ) { t.m->SetTextureEffectType(2); t.d.MutableCaps().iMaxTextureUnits = 1; },
          []( const VPU &, const FPU &f ) { EXPECT_EQ(f.iEffectType, 1); } },
        { "alpha mode 2 without fragment programs hides effect map 1",
          []( ProcessingConfig &t ) { t.m->SetTextureEffectType(2); t.m->SetEffectMap0AlphaMode(2); t.d.EnableFragmentPrograms(false); },
          []( const VPU &, const FPU &f ) { EXPECT_EQ(f.iEffectType, 1); EXPECT_EQ(f.bEffectMap0AlphaMode2, 1); } },
        { "alpha mode 2 with fragment programs",
          []( ProcessingConfig &t ) { t.m->SetTextureEffectType(2); t.m->SetEffectMap0AlphaMode(2); },
          []( const VPU &, const FPU &f ) { EXPECT_EQ(f.iEffectType, 2); } },
        { "no effect map 0: type 0",
          []( ProcessingConfig &t ) { t.m->SetTextureEffectType(2); t.m->SetEffectMap0Texture(nullptr); },
          []( const VPU &, const FPU &f ) { EXPECT_EQ(f.iEffectType, 0); } },
        { "fog forms",
          []( ProcessingConfig &t ) { t.d.EnableFog(true); t.d.SetFogDensity(0.5f, 0, 1); t.d.EnableDistanceFog(true); t.d.EnableHeightFog(true);
                                      t.d.EnableModulatedFog(true); },
          []( const VPU &v, const FPU &f ) { EXPECT_EQ(v.bDistanceFog, 1); EXPECT_EQ(v.bHeightFog, 1); EXPECT_EQ(v.bModulatedFog, 1); EXPECT_EQ(f.bFog, 1); } },
        { "fog without density",
          []( ProcessingConfig &t ) { t.d.EnableFog(true); t.d.SetFogDensity(0.0f, 0, 1); t.d.EnableDistanceFog(true); },
          []( const VPU &v, const FPU &f ) { EXPECT_EQ(v.bDistanceFog, 0); EXPECT_EQ(f.bFog, 0); } },
        { "light map on the first pass",
          [&]( ProcessingConfig &t ) { t.m->SetPreLightingReceiver(true); t.m->SetPreLightingType(2); t.d.SetLightMap(&t.oLightMap);
                                       t.d.SetLightMapSource(&oLightUV); },
          []( const VPU &v, const FPU &f ) { EXPECT_EQ(v.bLightMap, 1); EXPECT_EQ(f.bLightMap, 1); } },
        { "light map on an additional pass",
          [&]( ProcessingConfig &t ) { t.m->SetPreLightingReceiver(true); t.m->SetPreLightingType(2); t.d.SetLightMap(&t.oLightMap);
                                       t.d.SetLightMapSource(&oLightUV); t.d.bAdditivePass = true; },
          []( const VPU &v, const FPU &f ) { EXPECT_EQ(v.bLightMap, 0); EXPECT_EQ(f.bLightMap, 0); } },
        { "vertex colour pre-lighting and vertex alpha",
          [&]( ProcessingConfig &t ) { t.m->SetPreLightingReceiver(true); t.m->SetPreLightingType(1); t.m->SetUseVertexAlphaOpacity(true);
                                       t.d.SetColorSource(&oColors); },
          []( const VPU &v, const FPU & ) { EXPECT_EQ(v.bVertexColorPreLighting, 1); EXPECT_EQ(v.bVertexAlpha, 1); } },
        { "normal map lit per pixel with tangents",
          [&]( ProcessingConfig &t ) { t.Lights(1, 0, 0); t.m->SetUsePerPixelDynLighting(true); t.d.EnablePerPixelLighting(true);
                                       t.m->SetNormalMapTexture(&t.oNormal); t.m->SetSpecularMapTexture(&t.oSpecular); t.d.SetTangentSource(&oTangents); },
          []( const VPU &v, const FPU &f ) { EXPECT_EQ(v.bTangentSpace, 1); EXPECT_EQ(f.bNormalMap, 1); EXPECT_EQ(f.bSpecularMap, 1);
                                             EXPECT_EQ(f.bNormalMapIntensity, 0); } },
        { "normal map cancelled by its intensity override",
          [&]( ProcessingConfig &t ) { t.Lights(1, 0, 0); t.m->SetUsePerPixelDynLighting(true); t.d.EnablePerPixelLighting(true);
                                       t.m->SetNormalMapTexture(&t.oNormal); t.d.SetTangentSource(&oTangents);
                                       t.d.SetMaterialOverriddenNormalMapIntensity(0.0f, 1.0f); },
          []( const VPU &v, const FPU &f ) { EXPECT_EQ(v.bTangentSpace, 0); EXPECT_EQ(f.bNormalMap, 0); } },
        { "normal map half intensity",
          [&]( ProcessingConfig &t ) { t.Lights(1, 0, 0); t.m->SetUsePerPixelDynLighting(true); t.d.EnablePerPixelLighting(true);
                                       t.m->SetNormalMapTexture(&t.oNormal); t.d.SetTangentSource(&oTangents);
                                       t.d.SetMaterialOverriddenNormalMapIntensity(0.0f, 0.5f); },
          []( const VPU &, const FPU &f ) { EXPECT_EQ(f.bNormalMap, 1); EXPECT_EQ(f.bNormalMapIntensity, 1); } },
        { "fresnel and output switches",
          []( ProcessingConfig &t ) { t.d.oFinalFresnel = GFXColor(1.0f, 0.0f, 0.0f, 0.5f); t.d.EnablePackedDepthOutput(true);
                                      t.d.EnableEyeSpaceNormalOutputToRT1(true); },
          []( const VPU &v, const FPU &f ) { EXPECT_EQ(v.bEyeNormal, 1); EXPECT_EQ(v.bPackedDepth, 1); EXPECT_EQ(f.bFresnel, 1);
                                             EXPECT_EQ(f.bEyeNormalToRT1, 1); EXPECT_EQ(f.bPackedDepth, 1); EXPECT_EQ(f.bGeneric, 1); } },
        { "effect intensity override",
          []( ProcessingConfig &t ) { t.m->SetTextureEffectType(2); t.m->SetTextureEffectParameter(0, 1.0f);
                                      t.d.SetMaterialOverriddenEffectIntensity(0.0f, 0.5f); },
          []( const VPU &, const FPU &f ) { EXPECT_EQ(f.bEffectIntensity, 1); } },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pName);
        SetUp();
        m->SetEffectMap0Texture(&oBase);
        m->SetEffectMap1Texture(&oEffect);
        Finals();
        r.fSetup(*this);
        Configure();
        r.fCheck(d.oVPUConfig, d.oFPUConfig);
        if (r.pName == std::string("effect intensity override")) { EXPECT_FLOAT_EQ(d.fEffectIntensity, 0.5f); }
        if (r.pName == std::string("normal map half intensity")) { EXPECT_FLOAT_EQ(d.fNormalMapIntensity, 0.5f); }
        TearDown();
        m->SetEffectMap0Texture(nullptr);
        m->SetEffectMap1Texture(nullptr);
        m->SetNormalMapTexture(nullptr);
        m->SetSpecularMapTexture(nullptr);
        d.bAdditivePass = false;
        d.bUseVertexColors = false;
        d.ResetMaterialOverrides();
        d.EnableFog(false);
        d.EnablePerPixelLighting(false);
        d.EnablePackedDepthOutput(false);
        d.EnableEyeSpaceNormalOutputToRT1(false);
        d.oFinalFresnel = GFXColor(0.0f, 0.0f, 0.0f, 0.0f);
        GFXMaterial *pFresh = nullptr;
        GFXMaterial::Create(&pFresh);
        m.p->Release();
        m.p = pFresh;
        for (GFXLight &l : aLights) l = GFXLight();
    }
}

TEST_F(ProcessingConfig, SkinningChoice)
{
    DrawFixtures::VertexBuffer vb(40, { 0, 12, 24, -1, -1, -1, 32, 36 });
    vb.iSkinningMaxWeights = 3;
    d.SetVertexSource(&vb);
    Matrix44 oIdentity;
    struct Row { const char *pName; uint32_t nMatrices; bool bRegister, bPrograms, bForceCPU; int32_t iParameters; uint8_t iWeights; };
    for (const Row &r : { Row{ "64 on OpenGL", 64, false, true, false, 256, 3 },
                          Row{ "65 on OpenGL", 65, false, true, false, 256, 0 },
                          Row{ "64 with 224 parameters", 64, false, true, false, 224, 0 },
                          Row{ "64 with 225 parameters", 64, false, true, false, 225, 3 },
                          Row{ "60 by register", 60, true, true, false, 256, 3 },
                          Row{ "61 by register", 61, true, true, false, 256, 0 },
                          Row{ "no vertex programs", 4, false, false, false, 256, 0 },
                          Row{ "processor skinning forced", 4, false, true, true, 256, 0 } })
    {
        SCOPED_TRACE(r.pName);
        d.RemoveAllSkinMatrices();
        for (uint32_t i = 0; i < r.nMatrices; ++i) d.AddSkinMatrix(&oIdentity);
        d.bProgramConstantsByName = r.bRegister;
        d.EnableVertexPrograms(r.bPrograms);
        d.MutableCaps().bAvoidVertexProgramSkinning = r.bForceCPU;
        d.MutableCaps().iMaxVertexProgramParameters = r.iParameters;
        Configure();
        EXPECT_EQ(d.oVPUConfig.iSkinWeights, r.iWeights);
    }
    d.bProgramConstantsByName = false;

    // In the program: three rows per matrix from local 2 / register 72
    Matrix44 a, b;
    a.CreateTranslation(1.0f, 2.0f, 3.0f);
    b.CreateScale(2.0f, 3.0f, 4.0f);
    d.RemoveAllSkinMatrices();
    d.AddSkinMatrix(&a);
    d.AddSkinMatrix(&b);
    d.EnableVertexPrograms(true);
    d.MutableCaps().iMaxVertexProgramParameters = 256;
    d.MutableCaps().bAvoidVertexProgramSkinning = false;
    Configure();
    ASSERT_TRUE(d.SetupVPU_PFP());
    EXPECT_TRUE(d.bSkinning && d.bSkinningByVertexProgram);
    const Ctx::Float4 &t0 = ctx->oVPConstants[2];
    EXPECT_EQ(ctx->iVPConstantIds[2], 72);
    EXPECT_EQ(t0.x, 1.0f); EXPECT_EQ(t0.w, 1.0f);       // row 0: (m0, m4, m8, m12)
    EXPECT_EQ(ctx->oVPConstants[3].w, 2.0f);
    EXPECT_EQ(ctx->oVPConstants[4].w, 3.0f);
    EXPECT_EQ(ctx->iVPConstantIds[7], 77);
    EXPECT_EQ(ctx->oVPConstants[7].z, 4.0f);            // second matrix, row 2: (m2, m6, m10, m14)
    d.SetVertexSource(nullptr);
}

TEST_F(ProcessingConfig, FogConstants)
{
    Matrix44 oModel;
    oModel.CreateTranslation(0.0f, 7.0f, 0.0f);
    d.SetModelMatrix(&oModel, nullptr);
    d.EnableFog(true);
    d.SetFogDensity(0.5f, 0, 1);
    d.SetHeightFogLevel(3.0f);
    d.SetHeightFogDensityFactor(0.25f);
    d.SetDistanceFogStart(10.0f);
    d.EnableDistanceFog(true);
    Finals();
    Configure();
    d.SetupVPU_PFP();
    EXPECT_FALSE(ctx->oVPDirtySlots.Get(0));
    EXPECT_EQ(ctx->iVPConstantIds[1], 36);
    EXPECT_EQ(ctx->oVPConstants[1].x, 0.0f);
    EXPECT_EQ(ctx->oVPConstants[1].y, 0.25f);
    EXPECT_EQ(ctx->oVPConstants[1].z, -10.0f);
    d.EnableHeightFog(true);
    Configure();
    d.SetupVPU_PFP();
    EXPECT_EQ(ctx->iVPConstantIds[0], 11);
    EXPECT_EQ(ctx->oVPConstants[0].y, 1.0f);
    EXPECT_EQ(ctx->oVPConstants[0].w, 7.0f);
    EXPECT_EQ(ctx->oVPConstants[1].x, 3.0f);
}

TEST_F(ProcessingConfig, FragmentUnitsAndConstants)
{
    CountingProgramBackEnd oBackEnd(GFXDevice::kDriverOpenGL);
    d.SetDriver(GFXDevice::kDriverOpenGL);
    m->SetEffectMap0Texture(&oBase);
    m->SetEffectMap1Texture(&oEffect);
    m->SetTextureEffectType(2);
    m->SetTextureEffectParameter(0, 0.75f);
    m->SetShininess(0.5f);
    m->SetUsePerPixelDynLighting(true);
    d.EnablePerPixelLighting(true);
    d.EnableFog(true);
    d.SetFogDensity(0.5f, 0, 1);
    d.SetFogColor(GFXColor(1.0f, 0.0f, 0.0f, 1.0f));
    aLights[0].iType = GFXLight::kTypeDirectional;
    aLights[0].vDirection = Vector3(0.0f, 0.0f, 1.0f);
    aLights[0].oColor = GFXColor(1.0f, 1.0f, 1.0f, 1.0f);
    aLights[8].oColor = aLights[16].oColor = GFXColor(1.0f, 1.0f, 1.0f, 1.0f);
    aLights[8].vPosition = Vector3(1.0f, 2.0f, 3.0f);
    aLights[8].fAttenuation = 0.125f;
    aLights[16].vPosition = Vector3(4.0f, 5.0f, 6.0f);
    aLights[16].fAttenuation = 0.5f;
    Lights(1, 1, 1);
    Finals();
    d.oFinalDiffuse = GFXColor(0.0f, 1.0f, 1.0f, 1.0f);
    for (uint32_t u = 0; u < 8; ++u) ctx->SetTexture(u, 77, 0);

    Configure();
    ASSERT_TRUE(d.SetupFPU_PFP());
    EXPECT_EQ(oBackEnd.Count("CreateGenericFragmentProgram"), 1);
    EXPECT_NE(ctx->hFragmentProgram, 0u);
    EXPECT_EQ(ctx->aTextureUnits[0].hTexture, 11u);
    EXPECT_EQ(ctx->aTextureUnits[1].hTexture, 12u);
    EXPECT_EQ(ctx->aTextureUnits[2].hTexture, 0u);          // remaining units cleared up to the usable count
    EXPECT_EQ(ctx->aTextureUnits[3].hTexture, 0u);
    EXPECT_EQ(ctx->aTextureUnits[4].hTexture, 77u);

    struct C { uint32_t iSlot, iId; float x, y, z, w; };
    for (const C &c : { C{ 0, 2, 0, 0, 0, 1 }, C{ 1, 0, 0.75f, -0.75f, 1, 1 }, C{ 2, 1, 1, 0, 0, 0.5f * 1.442695f },
                        C{ 3, 3, 1, 1, 1, m->GetShininess() * 128.0f },
                        C{ 5, 15, 0, 0, -1, 0 }, C{ 6, 16, 0, 0, 0, 0 }, C{ 7, 17, 0, 1, 1, 0 },
                        C{ 8, 22, 1, 2, 3, 0.125f }, C{ 9, 21, 0, 1, 1, 0.125f },
                        C{ 10, 26, 4, 5, 6, 0.5f }, C{ 11, 25, 0, 1, 1, 0.5f } })
    {
        SCOPED_TRACE(c.iSlot);
        EXPECT_EQ(ctx->iFPConstantIds[c.iSlot], c.iId);
        const Ctx::Float4 &v = ctx->oFPConstants[c.iSlot];
        EXPECT_NEAR(v.x, c.x, 1e-6); EXPECT_NEAR(v.y, c.y, 1e-6); EXPECT_NEAR(v.z, c.z, 1e-6); EXPECT_NEAR(v.w, c.w, 1e-6);
    }
    EXPECT_FALSE(ctx->oFPDirtySlots.Get(4));                // no fresnel

    // Additional pass: black fog; a base map that cannot be bound keeps unit 0
    ScriptedJournal j;
    j.oAnswers["SetupBaseTexture"] = { 0 };
    d.bAdditivePass = true;
    Configure();
    ASSERT_TRUE(d.SetupFPU_PFP());
    EXPECT_EQ(ctx->oFPConstants[2].x, 0.0f);
    EXPECT_EQ(j.Count("SetupEffectTexture"), 1u);
    EXPECT_EQ(std::count(j.aCalls.begin(), j.aCalls.end(), std::string("SetupEffectTexture(1)")), 1);
    d.bAdditivePass = false;

    // Refraction: frame-buffer scale halves v; without the frame buffer (intensity, -0.5 intensity, 1, n)
    m->SetTextureEffectType(10);
    Configure();
    d.SetupFPU_PFP();
    EXPECT_EQ(ctx->oFPConstants[1].x, 0.75f);
    EXPECT_EQ(ctx->oFPConstants[1].y, -0.375f);

    // A failing program: false
    m->SetTextureEffectType(4);
    Configure();
    oBackEnd.oFailFragment.insert(d.GetGenericFragmentProgramID(d.oFPUConfig));
    EXPECT_FALSE(d.SetupFPU_PFP());
    m->SetEffectMap0Texture(nullptr);
    m->SetEffectMap1Texture(nullptr);
}

TEST_F(ProcessingConfig, FramebufferScale)
{
    CountingProgramBackEnd oBackEnd(GFXDevice::kDriverOpenGL);
    d.SetDriver(GFXDevice::kDriverOpenGL);
    d.MutableCaps().bRectangleTextures = true;
    m->SetEffectMap0UseFramebuffer(true);
    m->SetEffectMap1Texture(&oEffect);
    m->SetTextureEffectParameter(0, 1.0f);
    GFXRenderTarget *pTarget = Memory::New<GFXRenderTarget>();
    pTarget->GetViewport()->fWidth = 0.5f;
    pTarget->GetViewport()->fHeight = 1.0f;
    d.SetCurrentRenderTargetForTests(pTarget);
    d.SetSurfaceSize(640, 480);
    Finals();
    for (uint8_t iType : { uint8_t(5), uint8_t(10) })
    {
        m->SetTextureEffectType(iType);
        Configure();
        ASSERT_EQ(d.oFPUConfig.bFramebufferMap, 1);
        ASSERT_TRUE(d.SetupFPU_PFP());
        EXPECT_EQ(ctx->oFPConstants[1].x, 320.0f);
        EXPECT_EQ(ctx->oFPConstants[1].y, iType == 10 ? -240.0f : -480.0f);
    }
    d.SetCurrentRenderTargetForTests(nullptr);
    pTarget->Release();
    m->SetEffectMap0UseFramebuffer(false);
    m->SetEffectMap1Texture(nullptr);
}

namespace {

// Position, normal, uv0, colour, weights, indices
struct SkinnedSource : DrawFixtures::VertexBuffer
{
    explicit SkinnedSource( uint32_t n ) : DrawFixtures::VertexBuffer(44, { 0, 12, 24, -1, -1, 32, 36, 40 }, n) { }
    void Put( uint32_t i, const float p[3], const float q[3], const uint8_t w[4], const uint8_t k[4], uint32_t iColor )
    {
        uint8_t *v = Bytes() + size_t(i) * 44;
        std::memcpy(v, p, 12);
        std::memcpy(v + 12, q, 12);
        const float uv[2] = { float(i), 0.5f };
        std::memcpy(v + 24, uv, 8);
        std::memcpy(v + 32, &iColor, 4);
        std::memcpy(v + 36, w, 4);
        std::memcpy(v + 40, k, 4);
    }
};

Vector3 Reference( const Vector3 &p, const uint8_t w[4], const uint8_t k[4], const Matrix44 *m, uint32_t iWeights, bool bTranslate )
{
    Vector3 r(0.0f, 0.0f, 0.0f);
    for (uint32_t j = 0; j < iWeights && w[j] > 0; ++j)
        r += (bTranslate ? m[k[j]].TransformVector34(p) : m[k[j]].TransformVector33(p)) * float(w[j]);
    return r * (1.0f / 255.0f);
}

} // namespace

TEST_F(ProcessingConfig, SkinningOnTheProcessor)
{
    Matrix44 aM[3];
    aM[0].CreateTranslation(1.0f, -2.0f, 3.0f);
    aM[1].CreateScale(2.0f, 0.5f, 1.5f);
    aM[2].CreateShear(0.3f, 0.2f, 0.1f);
    aM[2].SetTranslation(Vector3(0.0f, 4.0f, 0.0f));
    const uint8_t aW[5][4] = { { 255, 0, 0, 0 }, { 128, 127, 0, 0 }, { 100, 100, 55, 0 }, { 60, 60, 60, 75 }, { 0, 200, 55, 0 } };
    const uint8_t aK[5][4] = { { 0, 0, 0, 0 }, { 0, 1, 0, 0 }, { 2, 1, 0, 0 }, { 0, 1, 2, 1 }, { 1, 2, 0, 0 } };
    const uint32_t n = 5;
    SkinnedSource src(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        const float p[3] = { 1.0f + float(i), 2.0f, -0.5f * float(i) }, q[3] = { 0.0f, 1.0f, 0.0f };
        src.Put(i, p, q, aW[i], aK[i], 0x44332211u);
    }
    d.SetVertexSource(&src);
    d.EnableVertexPrograms(false);
    Lights(1, 0, 0);
    for (const Matrix44 &m : aM) d.AddSkinMatrix(&m);
    ASSERT_TRUE(d.CheckSkinningBuffer(3 * n));

    struct Row { const char *pName; uint8_t iWeights; bool bBGRA, bAppend; uint32_t iExpectedStart; };
    for (const Row &r : { Row{ "1 weight", 1, false, false, 0 }, Row{ "2 weights, other colour order", 2, true, false, 0 },
                          Row{ "3 weights, appended", 3, false, true, n }, Row{ "4 weights, buffer full: from the start", 4, false, true, 0 },
                          Row{ "4 weights, appended again", 4, false, true, n } })
    {
        SCOPED_TRACE(r.pName);
        src.iSkinningMaxWeights = r.iWeights;
        d.MutableCaps().bBGRAVertexColors = r.bBGRA;
        d.MutableCaps().bAppendToDynamicBuffers = r.bAppend;
        Configure();
        ASSERT_EQ(d.oVPUConfig.iSkinWeights, 0);
        ASSERT_TRUE(d.SetupVPU_FFP());
        EXPECT_TRUE(d.bSkinning);
        EXPECT_FALSE(d.bSkinningByVertexProgram);
        const GFXDeviceTestAccess::DynamicBuffer &b = d.Dynamic(GFXDeviceTestAccess::kDynamicBufferSkinning);
        EXPECT_EQ(b.iBatchStart, r.iExpectedStart);
        EXPECT_EQ(b.iWriteCursor, r.iExpectedStart + n);
        EXPECT_EQ(ctx->iStreamOffset[Ctx::kStreamPosition], uint32_t(b.pBuffer->GetVertexSize()) * r.iExpectedStart);
        ASSERT_TRUE(b.pBuffer->Lock(VB::kLockModeRead, r.iExpectedStart, n, VB::kLockOptionNone));
        for (uint32_t i = 0; i < n; ++i)
        {
            const Vector3 p(1.0f + float(i), 2.0f, -0.5f * float(i));
            const Vector3 e = Reference(p, aW[i], aK[i], aM, r.iWeights, true);
            const Vector3 g(b.pBuffer->GetPosition(i));
            EXPECT_NEAR(g.x, e.x, 1e-4f) << i; EXPECT_NEAR(g.y, e.y, 1e-4f) << i; EXPECT_NEAR(g.z, e.z, 1e-4f) << i;
            const Vector3 en = Reference(Vector3(0.0f, 1.0f, 0.0f), aW[i], aK[i], aM, r.iWeights, false).Normalized();
            const Vector3 gn(b.pBuffer->GetNormal(i));
            EXPECT_NEAR(gn.x, en.x, 1e-4f) << i; EXPECT_NEAR(gn.y, en.y, 1e-4f) << i; EXPECT_NEAR(gn.z, en.z, 1e-4f) << i;
            EXPECT_EQ(b.pBuffer->GetTexCoord(i, 0)[0], float(i));
            uint32_t c = 0;
            std::memcpy(&c, b.pBuffer->GetLockedData(i) + b.pBuffer->GetColorOffset(), 4);
            EXPECT_EQ(c, r.bBGRA ? 0x44112233u : 0x44332211u);
        }
        b.pBuffer->Unlock();
        d.PostDrawCleanup();
    }
    d.MutableCaps().bAppendToDynamicBuffers = false;

    // A vertex whose first weight is 0 lands at the origin
    {
        const GFXDeviceTestAccess::DynamicBuffer &b = d.Dynamic(GFXDeviceTestAccess::kDynamicBufferSkinning);
        ASSERT_TRUE(b.pBuffer->Lock(VB::kLockModeRead, 0, n, VB::kLockOptionNone));
        EXPECT_EQ(Vector3(b.pBuffer->GetPosition(4)), Vector3(0.0f, 0.0f, 0.0f));
        b.pBuffer->Unlock();
    }

    // A fixed-point skinning buffer switches the source to fixed point
    {
        GFXVertexBuffer *pSkin = d.Dynamic(GFXDeviceTestAccess::kDynamicBufferSkinning).pBuffer;
        pSkin->SetUseFixedPointValues(true);
        GFXVertexBuffer *pReal = nullptr;
        ASSERT_TRUE(VB::Create(VB::kVertexFormatPNTWM, VB::kUsageStatic, 0, 1, &pReal));
        ASSERT_TRUE(pReal->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone));
        pReal->SetPosition(0, 4.0f, 2.0f, -1.5f);
        pReal->SetNormal(0, 0.0f, 1.0f, 0.0f);
        for (uint8_t j = 0; j < 4; ++j) { pReal->SetSkinningWeight(0, j, aW[3][j]); pReal->SetSkinningMatrixIndex(0, j, aK[3][j]); }
        pReal->Unlock();
        d.SetVertexSource(pReal);
        Configure();
        ASSERT_TRUE(d.SetupVPU_SkinningC());
        EXPECT_TRUE(pReal->UseFixedPointValues());
        ASSERT_TRUE(pSkin->Lock(VB::kLockModeRead, 0, 1, VB::kLockOptionNone));
        const Vector3 e = Reference(Vector3(4.0f, 2.0f, -1.5f), aW[3], aK[3], aM, 4, true);
        EXPECT_NEAR(float(pSkin->GetPositionFixed(0)[0]), e.x, 1e-3f);
        EXPECT_NEAR(float(pSkin->GetPositionFixed(0)[1]), e.y, 1e-3f);
        EXPECT_NEAR(float(pSkin->GetPositionFixed(0)[2]), e.z, 1e-3f);
        pSkin->Unlock();
        d.PostDrawCleanup();
        d.SetVertexSource(nullptr);
        pReal->Release();
        pSkin->SetUseFixedPointValues(false);
    }

    // No skin matrices: nothing to do; an empty source is reported when locked
    d.SetVertexSource(&src);
    d.RemoveAllSkinMatrices();
    EXPECT_TRUE(d.SetupVPU_SkinningC());
    EXPECT_FALSE(d.bSkinning);
    for (const Matrix44 &m : aM) d.AddSkinMatrix(&m);
    SkinnedSource empty(0);
    d.SetVertexSource(&empty);
    gWarnings.clear();
    EXPECT_TRUE(d.SetupVPU_SkinningC());
    EXPECT_EQ(gWarnings, std::vector<std::string>{ "1:Locking an empty vertex buffer" });
    d.SetVertexSource(nullptr);
}
