// Render-state set-up of a pass: what SetupRS requests on the current context for culling,
// blending and alpha test, fog, material colours and lights.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXLight.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXDrawFixtures.h"

#include <gtest/gtest.h>

#include <bit>

using namespace Corvane::EngineCore;
using Ctx = GFXDeviceContext;

namespace {

// Runs the SetupRS steps on a device with the null driver and compares what lands in the render
// states of the current context. The fixture makes its own context current; a test then sets
// device fields, a material or lights, calls a SetupRS step and reads the states back through S
// and F. Tables of rows share one device and context, so a state written by one row is still there
// for the next unless the test resets the context. Textures, lights and buffers are locals of the
// tests, and the device has to let go of them.
struct MaterialRef
{
    MaterialRef( ) { GFXMaterial::Create(&p); }
    // Gives back the reference that Create handed out. A copy of this holder would release it a
    // second time, so pass the holder by reference.
    ~MaterialRef( ) { p->Release(); }
    GFXMaterial *operator->( ) const { return p; }
    GFXMaterial *p = nullptr;
};

class GFXDeviceRenderState : public ::testing::Test
{
protected:
    // Programs are reported as supported but switched off, so tests start on the fixed-function
    // path and can turn programs on later. The current context is cleared before the fixture's own
    // is installed.
    void SetUp( ) override
    {
        d.SetDriver(GFXDevice::kDriverNULL);
        d.MutableCaps().bFixedFunction = d.MutableCaps().bVertexPrograms = d.MutableCaps().bFragmentPrograms = true;
        d.EnableVertexPrograms(false);
        d.EnableFragmentPrograms(false);
        ctx.pDevice = &d;
        Ctx::ResetCurrentForTests();
        GFXDevice::SetActiveDriver(GFXDevice::kDriverNULL);
        Ctx::SetCurrent(&ctx);
    }
    // The locals of the test body are gone by now, so the light arrays, which hold plain pointers
    // to them, are emptied before the device itself is destroyed.
    void TearDown( ) override
    {
        d.SetMaterial(nullptr);
        d.SetColorSource(nullptr);
        d.aPassDirLights.RemoveAll(false);
        d.aPassPntLights.RemoveAll(false);
        Ctx::ResetCurrentForTests();
    }
    uint32_t S( uint32_t n ) const { return ctx.GetRenderState(n); }
    float    F( uint32_t n ) const { return ctx.GetRenderStateF(n); }

    // Declared before the context, so the context, which points to the device, is destroyed first.
    GFXDeviceTestAccess d;
    Ctx                 ctx;
};

} // namespace

TEST_F(GFXDeviceRenderState, MatricesFillAndCulling)
{
    Matrix44 oProj;
    oProj.CreatePersp(1.0f, 0.7f, 1.0f, 100.0f, false);
    d.SetProjMatrix(&oProj);
    d.EnableVerticalFlip(true);
    d.SetupRS();
    const float *p = oProj, *q = ctx.oProjMatrix;
    // The flip negates elements 4 to 6, the y column without its last element. Zeros in that range
    // pass too, since -0.0f equals 0.0f.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(q[i], (i >= 4 && i <= 6) ? -p[i] : p[i]) << i;
    EXPECT_EQ(S(Ctx::kRSDepthFunc), Ctx::kCmpLessEqual);

    // Culling: d from the model's determinant, flipped by vertical flip and by invert-culling
    MaterialRef m;
    struct Row { const char *pName; float sx; bool bFlip, bInvert, bDoubleSided; uint32_t iEnable, iFace; bool bNonUnit; };
    // The culled face turns once each for a negative determinant, a vertical flip and
    // invert-culling, so mirrored plus inverted comes back to kCullBack. Double-sided turns
    // culling off, but with invert-culling it is on again for the front faces. The non-unit flag
    // follows the determinant (-1 or 2 here) and the flip, not invert-culling.
    for (const Row &r : { Row{ "identity", 1, false, false, false, 1, Ctx::kCullBack, false },
                          Row{ "mirrored", -1, false, false, false, 1, Ctx::kCullFront, true },
                          Row{ "mirrored, inverted", -1, false, true, false, 1, Ctx::kCullBack, true },
                          Row{ "flipped", 1, true, false, false, 1, Ctx::kCullFront, true },
                          Row{ "double-sided", 1, false, false, true, 0, Ctx::kCullBack, false },
                          Row{ "double-sided, inverted", 1, false, true, true, 1, Ctx::kCullFront, false },
                          Row{ "scaled", 2, false, false, false, 1, Ctx::kCullBack, true } })
    {
        Matrix44 oModel;
        oModel.CreateScale(r.sx, 1.0f, 1.0f);
        d.SetModelMatrix(&oModel, nullptr);
        d.EnableVerticalFlip(r.bFlip);
        d.bInvertCulling = r.bInvert;
        m->SetDoubleSided(r.bDoubleSided);
        d.SetMaterial(m.p);
        d.SetupRS_CullMode();
        EXPECT_EQ(S(Ctx::kRSCullEnable), r.iEnable) << r.pName;
        // The context is not reset between rows: the flipped row leaves kCullFront, so kCullBack
        // in the double-sided row shows that the face is written even while culling is off.
        EXPECT_EQ(S(Ctx::kRSCullFace), r.iFace) << r.pName;
        EXPECT_EQ(d.bNonUnitScale, r.bNonUnit) << r.pName;
        EXPECT_EQ(S(Ctx::kRSNormalizeNormals), r.bNonUnit ? 1u : 0u) << r.pName;
    }
    d.EnableVertexPrograms(true);                                   // normalisation only for fixed-function vertices
    // The scaled model of the last row is still set, so the state falls from 1 to 0 only because
    // of the vertex programs.
    d.SetupRS_CullMode();
    EXPECT_EQ(S(Ctx::kRSNormalizeNormals), 0u);

    // Fill: wireframe always biases; solid only with a bias
    d.bWireframe = true;
    d.fDepthBias = 0.0f;
    d.fLineWidth = 2.5f;
    d.SetupRS_FillMode();
    EXPECT_EQ(S(Ctx::kRSFillMode), Ctx::kFillWireframe);
    EXPECT_EQ(S(Ctx::kRSDepthBiasEnable), 1u);
    EXPECT_EQ(S(Ctx::kRSSlopeScaledDepthBias), 1u);
    EXPECT_EQ(F(Ctx::kRSLineWidth), 2.5f);
    d.bWireframe = false;
    d.SetupRS_FillMode();
    EXPECT_EQ(S(Ctx::kRSFillMode), Ctx::kFillSolid);
    EXPECT_EQ(S(Ctx::kRSDepthBiasEnable), 0u);
    d.fDepthBias = -3.0f;
    d.EnableSlopeScaleDepthBias(false);
    d.SetupRS_FillMode();
    EXPECT_EQ(S(Ctx::kRSDepthBiasEnable), 1u);
    EXPECT_EQ(S(Ctx::kRSSlopeScaledDepthBias), 0u);
    EXPECT_EQ(F(Ctx::kRSDepthBias), -3.0f);
}

TEST_F(GFXDeviceRenderState, BlendingAndAlphaTestDecisions)
{
    DrawFixtures::Texture oAlpha(5, 1, true), oOpaque(6, 1, false);
    d.SetDepthBufferAcces(true, true);
    struct Row
    {
        const char *pName;
        float       fOpacity;
        bool        bAdditiveMaterial, bAdditivePass, bAlphaTexture, bAlphaTest;
        uint8_t     iAlphaMode;
        float       fRef;
        bool        bDepthWrite;
        uint32_t    iBlend, iSrc, iDst, iAlphaTest;
        bool        bNeedsBlending;
    };
    const uint32_t A = Ctx::kBlendSrcAlpha, I = Ctx::kBlendInvSrcAlpha, O = Ctx::kBlendOne, U = 0xFFFFFFFFu;   // U: unchanged
    // Blending comes on for an opacity below 1, for texture alpha in the row without alpha test,
    // and for additive drawing, but additive drawing alone does not set bNeedsBlending. The source
    // factor is one only for the opaque additive material; the other blended rows use source
    // alpha. Alpha test with a reference of 0 stays off, as in the last row.
    for (const Row &r : {
        Row{ "opaque", 1, false, false, false, false, 0, 0, true, 0, U, U, 0, false },
        Row{ "additive material", 1, true, false, false, false, 0, 0, true, 1, O, O, 0, false },
        Row{ "alpha-tested texture", 1, false, false, true, true, 1, 0.5f, true, 0, U, U, 1, false },
        Row{ "translucent", 0.5f, false, false, false, false, 0, 0, true, 1, A, I, 0, true },
        Row{ "texture alpha blends", 1, false, false, true, false, 0, 0, true, 1, A, I, 0, true },
        Row{ "translucent additive", 0.5f, true, false, false, false, 0, 0, true, 1, A, O, 0, true },
        Row{ "additive pass", 1, false, true, false, false, 0, 0, true, 1, A, O, 0, false },
        Row{ "translucent alpha-tested", 0.5f, false, false, false, true, 0, 0.25f, true, 1, A, I, 1, true },
        Row{ "no depth write, reference 0", 0.5f, false, false, false, true, 0, 0, false, 1, A, I, 0, true } })
    {
        SCOPED_TRACE(r.pName);
        MaterialRef m;
        m->SetOpacity(r.fOpacity);
        m->SetUseAdditiveBlending(r.bAdditiveMaterial);
        m->SetUseAlphaTest(r.bAlphaTest);
        m->SetAlphaRef(r.fRef);
        m->SetUseDepthWrite(r.bDepthWrite);
        m->SetEffectMap0AlphaMode(r.iAlphaMode);
        m->SetEffectMap0Texture(r.bAlphaTexture ? &oAlpha : &oOpaque);
        d.bAdditivePass = r.bAdditivePass;
        d.SetMaterial(m.p);
        // Back to the default states, so the factors read next are defaults and a row that expects
        // them unchanged does not see those of the previous row.
        Ctx::ResetState(&ctx);
        const uint32_t iSrc0 = S(Ctx::kRSBlendSrc), iDst0 = S(Ctx::kRSBlendDst);
        d.SetupRS_AlphaBlending();
        EXPECT_EQ(S(Ctx::kRSBlendEnable), r.iBlend);
        EXPECT_EQ(S(Ctx::kRSBlendSrc), r.iSrc == U ? iSrc0 : r.iSrc);
        EXPECT_EQ(S(Ctx::kRSBlendDst), r.iDst == U ? iDst0 : r.iDst);
        EXPECT_EQ(S(Ctx::kRSAlphaTestEnable), r.iAlphaTest);
        if (r.iAlphaTest)
        {
            EXPECT_EQ(S(Ctx::kRSAlphaFunc), Ctx::kCmpGreater);
            // The reference passes through a byte and is truncated: 0.5 x 255 = 127.5 becomes 127,
            // so the state holds 127 / 255, about 0.498.
            EXPECT_FLOAT_EQ(F(Ctx::kRSAlphaRef), float(uint8_t(r.fRef * 255.0f)) / 255.0f);
        }
        EXPECT_EQ(d.bNeedsBlending, r.bNeedsBlending);
        // An additive pass withholds depth writes even when its material asks for them.
        EXPECT_EQ(S(Ctx::kRSDepthWriteEnable), (r.bDepthWrite && !r.bAdditivePass) ? 1u : 0u);
        d.SetMaterial(nullptr);
        m->SetEffectMap0Texture(nullptr);
    }
    d.bAdditivePass = false;

    // Overrides: opacity and alpha reference blended in by weight, the factor applied last
    MaterialRef m;
    m->SetUseAlphaTest(true);
    m->SetAlphaRef(0.0f);
    d.SetMaterial(m.p);
    // From a material opacity of 1, half weight towards 0.5 gives 0.75, and the factor 0.5 makes
    // 0.375. The reference becomes 0.8 x 0.5 = 0.4, which is 102 / 255, so the byte step loses
    // nothing.
    d.SetMaterialOverriddenOpacity(0.5f, 0.5f);
    d.SetMaterialOverriddenAlphaRef(0.8f, 0.5f);
    d.fOpacityFactor = 0.5f;
    d.SetupRS_AlphaBlending();
    EXPECT_FLOAT_EQ(d.fFinalOpacity, 0.375f);
    EXPECT_FLOAT_EQ(F(Ctx::kRSAlphaRef), 0.4f);

    // Without a material: opaque, both off
    d.SetMaterial(nullptr);
    d.SetupRS_AlphaBlending();
    // The opacity factor and the overrides are still set here, yet without a material they do not
    // touch the result.
    EXPECT_EQ(d.fFinalOpacity, 1.0f);
    EXPECT_EQ(S(Ctx::kRSBlendEnable) | S(Ctx::kRSAlphaTestEnable), 0u);
}

TEST_F(GFXDeviceRenderState, FogMaterialAndLights)
{
    struct Fog { const char *pName; bool bFog; float fDensity; bool bHeight, bPrograms, bAdditive; uint32_t iOn, iColor; };
    // Height fog needs vertex programs, and a density of zero turns fog off. In an additive pass
    // the colour becomes black with full alpha, because fog colour added on top of an earlier pass
    // would brighten the picture.
    for (const Fog &r : { Fog{ "on", true, 0.5f, false, false, false, 1, 0x11223344u },
                          Fog{ "disabled", false, 0.5f, false, false, false, 0, 0 },
                          Fog{ "no density", true, 0.0f, false, false, false, 0, 0 },
                          Fog{ "height fog without programs", true, 0.5f, true, false, false, 0, 0 },
                          Fog{ "height fog with programs", true, 0.5f, true, true, false, 1, 0x11223344u },
                          Fog{ "additive pass", true, 0.5f, false, false, true, 1, 0x000000FFu } })
    {
        Ctx::ResetState(&ctx);
        d.EnableFog(r.bFog);
        d.SetFogDensity(r.fDensity, 2.0f, 3.0f);
        d.EnableHeightFog(r.bHeight);
        d.EnableVertexPrograms(r.bPrograms);
        d.bAdditivePass = r.bAdditive;
        GFXColor c;
        c.SetR8G8B8A8(0x11223344u);
        d.SetFogColor(c);
        d.SetupRS_Fog();
        EXPECT_EQ(S(Ctx::kRSFogEnable), r.iOn) << r.pName;
        if (r.iOn)
        {
            EXPECT_EQ(S(Ctx::kRSFogColor), r.iColor) << r.pName;
            EXPECT_EQ(F(Ctx::kRSFogDensity), 0.5f);
            EXPECT_EQ(F(Ctx::kRSFogParam2), 2.0f);
            EXPECT_EQ(F(Ctx::kRSFogParam3), 3.0f);
        }
    }
    d.bAdditivePass = false;
    d.EnableVertexPrograms(false);

    // No material, no light: flat grey; with a light, white material
    d.SetupRS_Material();
    EXPECT_EQ(S(Ctx::kRSShadeModel), Ctx::kShadeFlat);
    EXPECT_EQ(S(Ctx::kRSCurrentColor), 0x808080FFu);
    GFXLight oDir, oPnt;
    oDir.iType = GFXLight::kTypeDirectional;
    oDir.vDirection = Vector3(0.0f, 0.0f, 1.0f);
    oDir.oColor.SetR8G8B8A8(0xFF0000FFu);
    oPnt.vPosition = Vector3(1.0f, 2.0f, 3.0f);
    oPnt.fAttenuation = 0.25f;
    oPnt.oColor.SetR8G8B8A8(0x00FF00FFu);
    d.aPassDirLights.Add(&oDir);
    d.SetupRS_Material();
    EXPECT_EQ(S(Ctx::kRSShadeModel), Ctx::kShadeSmooth);
    EXPECT_EQ(S(Ctx::kRSMaterialDiffuse), 0xFFFFFFFFu);
    EXPECT_EQ(S(Ctx::kRSMaterialShininess), 1u);

    // A material: emissive + ambient x global ambient, doubled without combining; diffuse doubled with lights
    MaterialRef m;
    GFXColor e, a, df, g;
    e.SetR8G8B8A8(0x10203040u);
    a.SetR8G8B8A8(0x80808080u);
    df.SetR8G8B8A8(0x40C02080u);
    g.SetR8G8B8A8(0xFFFFFFFFu);
    m->SetEmissive(e);
    m->SetAmbient(a);
    m->SetDiffuse(df);
    m->SetShininess(0.5f);
    d.SetGlobalAmbient(g);
    d.SetMaterial(m.p);
    // Nothing has turned texture combining on yet, so without fragment programs the colours come
    // out doubled. Once bTextureCombine is set further down, the emissive colour is plain E.
    d.MutableCaps().bFragmentPrograms = false;
    d.SetupRS_AlphaBlending();
    d.SetupRS_Material();
    const uint32_t E = (e + g * a).GetR8G8B8A8();
    // Doubles the three high bytes and keeps the lowest, alpha. Values above 127 become 255, as
    // 128 x 2 would carry into the next byte.
    auto Doubled = []( uint32_t c )
    {
        uint32_t r = c & 0xFF;
        for (int s = 8; s < 32; s += 8) { const uint32_t v = (c >> s) & 0xFF; r |= (v > 127 ? 255 : v * 2) << s; }
        return r;
    };
    EXPECT_EQ(S(Ctx::kRSMaterialEmissive), Doubled(E));
    // 0x40, 0xC0 and 0x20 become 0x80, 0xFF and 0x40, while alpha stays 0x80.
    EXPECT_EQ(S(Ctx::kRSMaterialDiffuse), 0x80FF4080u);
    EXPECT_EQ(S(Ctx::kRSCurrentColor), 0x80FF4080u);
    EXPECT_EQ(S(Ctx::kRSMaterialAmbient), 0u);
    EXPECT_EQ(S(Ctx::kRSMaterialShininess), 63u);            // 128 x 127 / 255, truncated
    d.MutableCaps().bTextureCombine = true;
    d.aPassDirLights.RemoveAll(false);
    d.SetupRS_Material();
    EXPECT_EQ(S(Ctx::kRSMaterialEmissive), E);
    EXPECT_EQ(S(Ctx::kRSCurrentColor), E);
    // Pre-lit with a colour source: no emissive
    DrawFixtures::VertexBuffer vb(4, { -1, -1, -1, -1, -1, 0 });
    m->SetPreLightingReceiver(true);
    d.SetColorSource(&vb);
    d.SetupRS_Material();
    EXPECT_EQ(S(Ctx::kRSMaterialEmissive), 0u);
    // The buffer dies with the test body, before TearDown runs, so it is taken off the device
    // here.
    d.SetColorSource(nullptr);

    // Lights: model space on OpenGL and null (directions negated), world space on Direct3D
    Matrix44 oModel;
    // A pure translation does not rotate directions, so oDir differs between the two spaces only
    // in sign, while the point light at x = 1 moves to 0 in model space.
    oModel.CreateTranslation(1.0f, 0.0f, 0.0f);
    d.SetModelMatrix(&oModel, nullptr);
    d.aPassDirLights.Add(&oDir);
    d.aPassPntLights.Add(&oPnt);
    for (GFXDevice::Driver e : { GFXDevice::kDriverNULL, GFXDevice::kDriverDirect3D9 })
    {
        d.SetDriver(e);
        d.SetupRS_Lights();
        EXPECT_EQ(S(Ctx::kRSLightingEnable), 1u);
        // Still one after the second driver, so the arrays are refilled by each call and not added
        // to.
        ASSERT_EQ(ctx.aDirLights.GetCount(), 1u);
        ASSERT_EQ(ctx.aPntLights.GetCount(), 1u);
        const bool bLocal = e == GFXDevice::kDriverNULL;
        EXPECT_EQ(ctx.aDirLights[0].oDirection.z, bLocal ? -1.0f : 1.0f);
        EXPECT_EQ(ctx.aPntLights[0].oPosition.x, bLocal ? 0.0f : 1.0f);
        EXPECT_EQ(ctx.aPntLights[0].fAttenuation, 0.25f);
        EXPECT_EQ(ctx.aDirLights[0].oColor.GetR8G8B8A8(), 0xFF0000FFu);
    }
    // Per-pixel lighting leaves the arrays alone and lighting off
    d.MutableCaps().bFragmentPrograms = true;
    d.EnableFragmentPrograms(true);
    d.EnablePerPixelLighting(true);
    m->SetUsePerPixelDynLighting(true);
    d.SetupRS_Lights();
    EXPECT_EQ(S(Ctx::kRSLightingEnable), 0u);
    // The one light is left over from the loop above, whereas the lighting state went from 1 to 0.
    EXPECT_EQ(ctx.aDirLights.GetCount(), 1u);
}
