// The ocean draw: its maps on consecutive units with their addressing, filters and anisotropy, the
// program identifiers by depth texture and frame-buffer refraction, every program constant (the
// projective generation rows checked by mapping points through the device's transforms), the guards,
// the linked-pair failure and the fixed-function fallback.

#include "EngineCore/LowLevel/Core/Vector4.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "support/GFXRecordingDevice.h"
#include "support/GFXSpecialDrawFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using GFXSpecialDraw::SizedTexture;
using Ctx = GFXDeviceContext;

namespace {

// The ocean's maps; null entries are left out of the call
struct Maps
{
    // The braced lists in the tests fill these by position: depth, reflection, refraction, normal,
    // foam. The texture units follow another order: depth, normal, foam, reflection, refraction.
    GFXTexture *pDepth = nullptr, *pReflection = nullptr, *pRefraction = nullptr, *pNormal = nullptr, *pFoam = nullptr;
};
struct Args
{
    // The expected constants are worked out from these defaults: 1 / 4 = 0.25 for the attenuation,
    // 200 - 0.5 = 199.5 for the depth range, and 1 / (0.4 x 0.5) = 5 for the waves.
    float fDepthAttenuation = 4.0f, fNear = 0.5f, fFar = 200.0f;
    bool bFramebuffer = false;
    float fWaves = 0.4f;
    bool bWireframe = false;
};

// Wraps the long DrawOcean call so that a test names just the maps and the few arguments it
// varies. The recorder, the context and the program back-end are then read to see what the draw
// set.
class GFXDeviceOcean : public GFXSpecialDraw::Fixture
{
protected:
    // Eight units, and a vertex source as the renderer binds one ocean subset
    void SetUp( ) override
    {
        // The base set-up has to come first, as the lines below change the device it prepares.
        GFXSpecialDraw::Fixture::SetUp();
        d.MutableCaps().iMaxTextureUnits = 8;
        d.SetVertexSource(&oMesh);
    }
    void TearDown( ) override
    {
        // The mesh and the textures are members of this class and go before the base class's
        // device, so they are detached here, ahead of the base tear-down.
        d.SetVertexSource(nullptr);
        d.SetMaterial(nullptr);
        GFXSpecialDraw::Fixture::TearDown();
    }
    bool Draw( const Maps &m, const Args &a = Args() )
    {
        // The fixed arguments differ from one another so that a swapped pair shows up in the
        // constants. The first colour gives 0x33 / 255 = 0.2, 0x66 / 255 = 0.4 and 0x99 / 255 =
        // 0.6.
        return d.DrawOcean(m.pDepth, a.fDepthAttenuation, a.fNear, a.fFar, a.bFramebuffer, Color(0x336699CC), 0.75f, Color(0xFF804020),
                           m.pReflection, m.pRefraction, m.pNormal, Vector2(0.25f, -0.5f), 3.0f, m.pFoam, Vector2(1.5f, 2.5f), 6.0f,
                           a.fWaves, 0.125f, 0.0625f, 5.0f, 0.25f, 300.0f, a.bWireframe);
    }
    // The slots whose fragment or vertex constants the draw set, in order
    static std::vector<uint32_t> Slots( const GFXRecordingDevice &r, const char *pName )
    {
        std::vector<uint32_t> a;
        // The opening bracket is part of the prefix, so a longer method name that starts the same
        // way is not matched. The text after it begins with the slot number, and stoul stops at
        // the first character that is not a digit.
        const std::string s = std::string("GFXDeviceContext::") + pName + "(";
        for (const std::string &c : r.aCalls)
            if (c.rfind(s, 0) == 0) a.push_back(uint32_t(std::stoul(c.substr(s.size()))));
        return a;
    }
    void ExpectConstant( const Ctx::Float4 &v, float x, float y, float z, float w, const char *pWhat )
    {
        EXPECT_FLOAT_EQ(v.x, x) << pWhat;
        EXPECT_FLOAT_EQ(v.y, y) << pWhat;
        EXPECT_FLOAT_EQ(v.z, z) << pWhat;
        EXPECT_FLOAT_EQ(v.w, w) << pWhat;
    }

    // The first number is the handle that the unit table looks for. 640 x 360 is not a power of
    // two and 512 x 256 is, which decides how the depth map is addressed.
    SizedTexture oDepth { 11, 640, 360 }, oDepthPOT { 12, 512, 256 };
    // A 256-texel map has 9 mip levels down to 1 x 1, and the 128-texel foam map has 8. Their
    // expected minification filter blends between levels, while oNormalFlat, given no level count,
    // is expected to use the plain linear one.
    SizedTexture oNormal { 21, 256, 256, 9 }, oNormalFlat { 22, 256, 256 };
    SizedTexture oFoam { 31, 128, 128, 8 };
    SizedTexture oReflection { 41, 512, 512 };
    SizedTexture oRefraction { 51, 512, 512 }, oRefractionNPOT { 52, 640, 360 };
    DrawFixtures::Texture oDummy { 99 };
    DrawFixtures::VertexBuffer oMesh { 32, { 0, 12, 24 } };
};

// A unit's number is its position in a row's list, so leaving out a map shifts every later one
// down by one. Foam is the exception: without a map the dummy texture holds its place.
TEST_F(GFXDeviceOcean, MapsTakeConsecutiveUnits)
{
    d.SetDummyTexture(&oDummy);
    struct Unit { GFXHandle h; uint32_t iAddress, iMin, iMag, iAniso; };
    const Unit D  { 11, Ctx::kAddressClamp, Ctx::kFilterNearest, Ctx::kFilterMagNearest, 1 };
    const Unit Dp { 12, Ctx::kAddressClamp, Ctx::kFilterNearest, Ctx::kFilterMagNearest, 1 };
    const Unit N  { 21, Ctx::kAddressRepeat, Ctx::kFilterLinearMipLinear, Ctx::kFilterMagLinear, 8 };
    const Unit Nf { 22, Ctx::kAddressRepeat, Ctx::kFilterLinear, Ctx::kFilterMagLinear, 8 };
    const Unit F  { 31, Ctx::kAddressRepeat, Ctx::kFilterLinearMipLinear, Ctx::kFilterMagLinear, 1 };
    const Unit Fd { 99, Ctx::kAddressRepeat, Ctx::kFilterLinear, Ctx::kFilterMagLinear, 1 };
    // Reflection and refraction repeat mirrored when their size is a power of two; the 640 x 360
    // refraction map is expected to clamp instead.
    const Unit R  { 41, Ctx::kAddressMirror, Ctx::kFilterLinear, Ctx::kFilterMagLinear, 8 };
    const Unit Rf { 51, Ctx::kAddressMirror, Ctx::kFilterLinear, Ctx::kFilterMagLinear, 8 };
    const Unit Rn { 52, Ctx::kAddressClamp, Ctx::kFilterLinear, Ctx::kFilterMagLinear, 8 };
    struct Row { Maps m; std::vector<Unit> a; };
    const Row aRows[] = {
        { { &oDepth, &oReflection, &oRefraction, &oNormal, &oFoam }, { D, N, F, R, Rf } },
        { { nullptr, &oReflection, &oRefraction, &oNormal, &oFoam }, { N, F, R, Rf } },
        { { &oDepthPOT, &oReflection, &oRefractionNPOT, nullptr, &oFoam }, { Dp, F, R, Rn } },  // no normal map: the rest move down
        { { nullptr, &oReflection, nullptr, &oNormalFlat, nullptr }, { Nf, Fd, R } },           // no foam map: the dummy texture
        { { nullptr, nullptr, &oRefractionNPOT, nullptr, nullptr }, { Fd, Rn } },
    };
    for (size_t i = 0; i < sizeof(aRows) / sizeof(aRows[0]); ++i)
    {
        SCOPED_TRACE(testing::Message() << "row " << i);
        ASSERT_TRUE(Draw(aRows[i].m));
        const std::vector<Unit> &a = aRows[i].a;
        // Walks every unit, not just the used ones, because the context is shared by the rows: row
        // 0 fills five units and row 1 four, so the last one must have been emptied.
        for (uint32_t u = 0; u < Ctx::kTextureUnitCount; ++u)
        {
            const Ctx::TextureUnit &t = ctx->aTextureUnits[u];
            if (u >= a.size()) { EXPECT_EQ(t.hTexture, 0u) << "unit " << u; continue; }
            EXPECT_EQ(t.hTexture, a[u].h) << "unit " << u;
            EXPECT_EQ(t.aStates[Ctx::kTSAddressU], a[u].iAddress) << "unit " << u;
            EXPECT_EQ(t.aStates[Ctx::kTSAddressV], a[u].iAddress) << "unit " << u;
            EXPECT_EQ(t.aStates[Ctx::kTSMinFilter], a[u].iMin) << "unit " << u;
            EXPECT_EQ(t.aStates[Ctx::kTSMagFilter], a[u].iMag) << "unit " << u;
            EXPECT_EQ(t.aStates[Ctx::kTSMaxAnisotropy], a[u].iAniso) << "unit " << u;
        }
        // The texture kind is compared only for rows that bind the 640 x 360 depth map.
        EXPECT_EQ(ctx->aTextureUnits[0].iTextureKind, aRows[i].m.pDepth == &oDepth ? Ctx::kTextureKindRectangle : ctx->aTextureUnits[0].iTextureKind);
    }
    // The anisotropy stops at 16
    d.MutableCaps().iMaxAnisotropy = 64;
    // Without a depth map the normal map sits on unit 0, so that is where the capped value is
    // read: the device offers 64 and the unit gets 16.
    ASSERT_TRUE(Draw({ nullptr, &oReflection, nullptr, &oNormal, &oFoam }));
    EXPECT_EQ(ctx->aTextureUnits[0].aStates[Ctx::kTSMaxAnisotropy], 16u);
    // The dummy texture belongs to this fixture, so the device must not keep it past the test.
    d.SetDummyTexture(nullptr);
}

TEST_F(GFXDeviceOcean, StatesBlendOnlyWithDepth)
{
    for (bool bDepth : { false, true })
        for (bool bWire : { false, true })
        {
            // Set again for each combination because the draw leaves both at their neutral values,
            // as the last two checks show. With culling inverted beforehand, the disabled cull
            // state cannot be a leftover.
            d.bInvertCulling = true;
            d.fDepthBias = 2.0f;
            Args a;
            a.bWireframe = bWire;
            const uint32_t iDraws = d.Draws();
            ASSERT_TRUE(Draw({ bDepth ? &oDepth : nullptr, &oReflection, &oRefraction, &oNormal, &oFoam }, a));
            EXPECT_EQ(d.Draws(), iDraws + 1);
            EXPECT_EQ(d.Primitive(), GFXDevice::kPrimitiveTriangleList);
            // Blending follows the depth map alone. The factors are set in either case, so they
            // are checked without a condition.
            EXPECT_EQ(ctx->GetRenderState(Ctx::kRSBlendEnable), bDepth ? 1u : 0u);
            EXPECT_EQ(ctx->GetRenderState(Ctx::kRSBlendSrc), uint32_t(Ctx::kBlendSrcAlpha));
            EXPECT_EQ(ctx->GetRenderState(Ctx::kRSBlendDst), uint32_t(Ctx::kBlendInvSrcAlpha));
            EXPECT_EQ(ctx->GetRenderState(Ctx::kRSAlphaTestEnable), 0u);
            EXPECT_EQ(ctx->GetRenderState(Ctx::kRSDepthTestEnable), 1u);
            EXPECT_EQ(ctx->GetRenderState(Ctx::kRSDepthWriteEnable), 1u);
            EXPECT_EQ(ctx->GetRenderState(Ctx::kRSCullEnable), 0u);
            EXPECT_EQ(ctx->GetRenderState(Ctx::kRSFillMode), bWire ? uint32_t(Ctx::kFillWireframe) : uint32_t(Ctx::kFillSolid));
            EXPECT_FALSE(d.bWireframe);                      // the device's own switch is kept
            EXPECT_FALSE(d.bInvertCulling);
            EXPECT_EQ(d.fDepthBias, 0.0f);
        }
}

// Frame-buffer refraction matters only together with a depth map: without one both rows use 3 and
// 38, and with one the fragment program changes from 39 to 56 while the vertex program stays 4.
TEST_F(GFXDeviceOcean, ProgramIdentifiers)
{
    UsePrograms(true);
    // (depth, frame-buffer refraction) -> vertex, fragment
    const struct { bool bDepth, bFramebuffer; uint64_t v, f; } aRows[] = {
        { false, false, 3, 38 }, { false, true, 3, 38 }, { true, false, 4, 39 }, { true, true, 4, 56 },
    };
    for (const auto &r : aRows)
    {
        Args a;
        a.bFramebuffer = r.bFramebuffer;
        ASSERT_TRUE(Draw({ r.bDepth ? &oDepth : nullptr, &oReflection, &oRefraction, &oNormal, &oFoam }, a));
        // A program that was not created would have identifier 0, and the comparison below could
        // then match an empty slot in the context.
        ASSERT_NE(d.GetSpecialVertexProgramDeviceID(r.v), 0u);
        EXPECT_EQ(ctx->hVertexProgram, d.GetSpecialVertexProgramDeviceID(r.v)) << r.v;
        EXPECT_EQ(ctx->hFragmentProgram, d.GetSpecialFragmentProgramDeviceID(r.f)) << r.f;
        EXPECT_EQ(ctx->aTextureUnits[0].aStates[Ctx::kTSTexGen], uint32_t(Ctx::kTexGenEyeLinear));
        EXPECT_EQ(ctx->aTextureUnits[1].aStates[Ctx::kTSTexGen], uint32_t(Ctx::kTexGenEyeLinear));
    }
}

// Sets every input to a value that can be recognised, draws once with all features on and once
// with the fog off, and checks each constant against a hand-computed result.
TEST_F(GFXDeviceOcean, EveryConstant)
{
    UsePrograms(true);
    Matrix44 oProj, oView, oModel;
    // Near and far match the defaults in Args, so the depth terms and the projection describe the
    // same range.
    oProj.CreatePersp(1.5f, 0.6f, 0.5f, 200.0f, false);
    oView.CreateLookAt(Vector3(3.0f, 8.0f, -12.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
    oView.Invert();
    oModel.CreateTranslation(10.0f, -1.0f, 20.0f);
    d.SetProjMatrix(&oProj);
    d.SetViewMatrix(&oView, nullptr);
    d.SetModelMatrix(&oModel, nullptr);
    d.SetTileOffsetAndScale(Vector2(0.25f, -0.5f), Vector2(2.0f, 0.5f));
    d.SetHeightFogLevel(7.0f);
    d.SetHeightFogDensityFactor(0.3f);
    d.SetDistanceFogStart(40.0f);
    d.EnableHeightFog(true);
    d.EnableDistanceFog(true);
    d.EnableModulatedFog(true);
    d.SetFogColor(Color(0x80FF40FF));
    d.SetFogDensity(0.02f, 0.0f, 1.0f);
    GFXMaterial *pMaterial = nullptr;
    ASSERT_TRUE(GFXMaterial::Create(&pMaterial));
    // The material has to ask for fog as well as the device; the second half of the test switches
    // these off to see the fallback values.
    pMaterial->SetUseFog(true);
    d.SetMaterial(pMaterial);
    // As x, y, width, height this puts the centre at 0.25 + 0.25 = 0.5 and 0.5 + 0.125 = 0.625,
    // with half sizes of 0.25 and 0.125.
    d.GetCurrentRenderTarget()->GetViewport()->Set(0.25f, 0.5f, 0.5f, 0.25f);

    // Created after the state is set up, so the slot lists hold the calls of the draw alone.
    GFXRecordingDevice rec;
    Args a;
    a.bFramebuffer = true;
    ASSERT_TRUE(Draw({ &oDepth, &oReflection, &oRefraction, &oNormal, &oFoam }, a));
    EXPECT_EQ(Slots(rec, "SetVertexProgramConstant"), (std::vector<uint32_t> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }));
    EXPECT_EQ(Slots(rec, "SetFragmentProgramConstant"), (std::vector<uint32_t> { 0, 1, 2, 3, 4, 5, 6, 7, 8 }));
    // The first eight are two 4-row matrices stored interleaved: unit 0's rows are at 12, 16, 20
    // and 24, with unit 1's one register after each. The remaining five follow on from 64.
    const uint8_t aVertexRegisters[13] = { 12, 16, 20, 24, 13, 17, 21, 25, 64, 65, 66, 67, 68 };
    for (uint32_t i = 0; i < 13; ++i) EXPECT_EQ(ctx->iVPConstantIds[i], aVertexRegisters[i]) << i;
    for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(ctx->iFPConstantIds[i], 5 + i) << i;

    // The generation rows map a point like the clip position through F (or H) and the tile transform
    for (const Vector3 &p : { Vector3(0, 0, 0), Vector3(1, 2, 3), Vector3(-5, 0.5f, 9) })
    {
        const Vector4 clip = (oProj * oView * oModel).TransformVector44(Vector4(p.x, p.y, p.z, 1.0f));
        for (uint32_t u = 0; u < 2; ++u)
        {
            // Unit 0 turns y over and unit 1 does not: at the top of the screen, where y equals w,
            // the first gives 0 and the second gives w, which is 1 after the divide.
            const float yy = u == 0 ? -0.5f * clip.y + 0.5f * clip.w : 0.5f * clip.y + 0.5f * clip.w;
            const float xx = 0.5f * clip.x + 0.5f * clip.w;
            // The tile offset is multiplied by w because the divide comes later: (2xx + 0.25w) / w
            // is the scaled coordinate plus 0.25.
            const float aExpected[4] = { 2.0f * xx + 0.25f * clip.w, 0.5f * yy - 0.5f * clip.w, clip.z, clip.w };
            for (uint32_t j = 0; j < 4; ++j)
            {
                const Ctx::Float4 &r = ctx->oVPConstants[4 * u + j];
                // The same rows also go to the unit's generation planes, row j as plane j, so both
                // copies must agree exactly.
                const float *g = ctx->aTextureUnits[u].aTexGenPlanes + 4 * j;
                EXPECT_NEAR(r.x * p.x + r.y * p.y + r.z * p.z + r.w, aExpected[j], 1e-3f) << "unit " << u << " row " << j;
                EXPECT_EQ(g[0], r.x);
                EXPECT_EQ(g[1], r.y);
                EXPECT_EQ(g[2], r.z);
                EXPECT_EQ(g[3], r.w);
            }
        }
    }
    // Points into the context rather than copying, as f does below, so after the second draw the
    // same names show the new values.
    const Ctx::Float4 *v = ctx->oVPConstants;
    ExpectConstant(v[8], 10.0f, -1.0f, 20.0f, 5.0f, "model translation, 1 / (waves x 0.5)");
    ExpectConstant(v[9], 3.0f, 6.0f, 0.0f, 1.0f, "tilings");
    ExpectConstant(v[10], -0.25f, 0.5f, 0.0f, 0.0f, "normal map offset");
    ExpectConstant(v[11], -1.5f, -2.5f, 0.0f, 0.0f, "foam map offset");
    ExpectConstant(v[12], 7.0f, 0.3f, -40.0f, 1.0f, "fog");

    const Ctx::Float4 *f = ctx->oFPConstants;
    const Vector3 &e = d.GetEyePosition();
    ExpectConstant(f[0], e.x, e.y, e.z, 1.0f, "eye");
    // The last component is one minus the colour's alpha: 0x20 is 32, giving 1 - 32 / 255.
    ExpectConstant(f[1], 1.0f, 128.0f / 255.0f, 64.0f / 255.0f, 1.0f - 32.0f / 255.0f, "reflection colour");
    ExpectConstant(f[2], 5.0f, 0.25f, 300.0f, 1.0f, "fresnel");
    ExpectConstant(f[3], 0.125f, 0.125f, 0.0f, 1.0f, "noise scales, refraction doubled");
    // For a stored depth d, 2 - 1.995d is the reciprocal of the distance: 2 at d = 0 gives the
    // near plane at 0.5, and 0.005 at d = 1 gives the far plane at 200.
    ExpectConstant(f[4], 2.0f, -199.5f / 100.0f, 1.0f / 199.5f, 0.25f, "depth terms");
    // The depth texture (640 x 360, not a power of two, on a device that reads such textures in texels)
    ExpectConstant(f[5], 0.5f * 640.0f, 0.625f * 360.0f, 0.0f, 0.0f, "viewport centre");
    // Read in texels, the fractions are multiplied by the map's size: 0.25 x 640 = 160 and 0.125 x
    // 360 = 45.
    ExpectConstant(f[6], 0.25f * 640.0f, 0.125f * 360.0f, 1.0f, 1.0f, "viewport half size");
    ExpectConstant(f[7], 0.2f, 0.4f, 0.6f, 0.75f * 1.442695f, "underwater fog");
    ExpectConstant(f[8], 128.0f / 255.0f, 1.0f, 64.0f / 255.0f, 0.02f * 1.442695f, "fog");

    // Without fog on the material, without height, distance and modulated fog, normalised texture
    // coordinates on the device: the fog terms fall back and the depth map is read in fractions
    pMaterial->SetUseFog(false);
    d.EnableHeightFog(false);
    d.EnableDistanceFog(false);
    d.EnableModulatedFog(false);
    d.MutableCaps().bNonPowerOfTwoTextures = true;
    ASSERT_TRUE(Draw({ &oDepth, &oReflection, &oRefraction, &oNormal, &oFoam }, a));
    // The height level is still sent. Fog is put out of action by the zero density, the far-off
    // start and the zero in the last component.
    ExpectConstant(v[12], 7.0f, 0.0f, -99999.0f, 0.0f, "no fog");
    EXPECT_EQ(f[8].w, 0.0f);
    ExpectConstant(f[5], 0.5f, 0.625f, 0.0f, 0.0f, "viewport centre in fractions");
    // The device lets go of the material before the test gives up the reference it got from
    // Create.
    d.SetMaterial(nullptr);
    pMaterial->Release();
}

TEST_F(GFXDeviceOcean, GuardsAndConstantsSetOnlyWhenUsed)
{
    UsePrograms(true);
    GFXRecordingDevice rec;
    Args a;
    // Zero waves would make the reciprocal a division by zero, and the tiny attenuation would give
    // 1,000,000. The draw has to send 0.001 and 9999 instead.
    a.fWaves = 0.0f;
    a.fDepthAttenuation = 0.000001f;
    ASSERT_TRUE(Draw({ nullptr, &oReflection, &oRefraction, &oNormal, &oFoam }, a));
    EXPECT_EQ(ctx->oVPConstants[8].w, 0.001f);
    EXPECT_EQ(ctx->oFPConstants[4].w, 9999.0f);
    // No depth texture, no frame-buffer refraction: locals 5, 6 and 7 stay unset
    EXPECT_EQ(Slots(rec, "SetFragmentProgramConstant"), (std::vector<uint32_t> { 0, 1, 2, 3, 4, 8 }));
    // The scale goes through as given here; the draw with frame-buffer refraction in the previous
    // test sends it doubled, 0.125.
    EXPECT_EQ(ctx->oFPConstants[3].y, 0.0625f);

    // A large amplitude gives a reciprocal below the guard, raised to it as well
    rec.Clear();
    // 1 / (4000 x 0.5) = 0.0005, which is below the smallest value sent.
    a.fWaves = 4000.0f;
    a.bFramebuffer = true;
    ASSERT_TRUE(Draw({ &oDepthPOT, &oReflection, &oRefraction, &oNormal, &oFoam }, a));
    EXPECT_EQ(ctx->oVPConstants[8].w, 0.001f);
    EXPECT_EQ(Slots(rec, "SetFragmentProgramConstant"), (std::vector<uint32_t> { 0, 1, 2, 3, 4, 5, 6, 7, 8 }));
    // A power-of-two depth texture is read in fractions
    ExpectConstant(ctx->oFPConstants[6], 0.5f, 0.5f, 1.0f, 1.0f, "full viewport");
}

// On a device with linked programs the two halves are joined and cached under a key built from
// both identifiers, here 4 and 39.
TEST_F(GFXDeviceOcean, LinkedPairs)
{
    UsePrograms(true);
    d.MutableCaps().bLinkedPrograms = true;
    ASSERT_TRUE(Draw({ &oDepth, &oReflection, &oRefraction, &oNormal, &oFoam }));
    EXPECT_EQ(oPrograms.Count("CreateSpecialLinkedProgram"), 1);
    EXPECT_NE(d.GetProgramCaches().oSpecialLinked.Get(GFXDevice::GetLinkedProgramID(4, 39)), nullptr);
    EXPECT_EQ(ctx->hVertexProgram, d.GetSpecialVertexProgramDeviceID(4));

    // A pair that cannot be linked: the draw goes on with what the context holds, no constants set
    d.ReloadShaders();
    // The first draw has already linked this pair, so the shaders are reloaded before the failure
    // is switched on; a cached pair would not be linked again.
    oPrograms.bFailLinked = true;
    GFXRecordingDevice rec;
    const uint32_t iDraws = d.Draws();
    ASSERT_TRUE(Draw({ &oDepth, &oReflection, &oRefraction, &oNormal, &oFoam }));
    EXPECT_EQ(d.Draws(), iDraws + 1);
    EXPECT_EQ(rec.Count("GFXDeviceContext::SetVertexProgramConstant"), 0u);
    EXPECT_EQ(rec.Count("GFXDeviceContext::SetFragmentProgramConstant"), 0u);
    // The fixed-function fallback, which makes this call, is not taken either: the draw is issued
    // without any program.
    EXPECT_EQ(rec.Count("SetupTextureMappingModifier"), 0u);
    EXPECT_EQ(ctx->hVertexProgram, 0u);
}

TEST_F(GFXDeviceOcean, FixedPathWhenProgramsAreMissing)
{
    // (vertex programs in use, fragment programs in use, failing vertex id, failing fragment id)
    const struct { bool bVP, bFP; uint64_t iFailV, iFailF; } aRows[] = {
        { false, false, ~0ull, ~0ull }, { true, false, ~0ull, ~0ull }, { true, true, 3, ~0ull }, { true, true, ~0ull, 38 },
    };
    for (const auto &r : aRows)
    {
        SCOPED_TRACE(testing::Message() << r.bVP << r.bFP << " " << r.iFailV << " " << r.iFailF);
        // Starts each row from a fresh fixture, so programs made for the row before cannot stand
        // in for those meant to fail. The framework's own SetUp and TearDown stay paired around
        // the loop.
        TearDown();
        SetUp();
        if (r.bVP) UsePrograms(true);
        // Comes after UsePrograms, so the second row is left with vertex programs alone.
        if (!r.bFP) d.EnableFragmentPrograms(false);
        oPrograms.oFailVertex.insert(r.iFailV);
        oPrograms.oFailFragment.insert(r.iFailF);
        GFXRecordingDevice rec;
        ASSERT_TRUE(Draw({ nullptr, &oReflection, &oRefraction, &oNormal, &oFoam }));
        // The programs are used as a pair: if either is missing, both slots stay empty, even when
        // the other one could be created.
        EXPECT_EQ(ctx->hVertexProgram, 0u);
        EXPECT_EQ(ctx->hFragmentProgram, 0u);
        EXPECT_EQ(rec.Count("GFXDeviceContext::SetVertexProgramConstant"), 0u);
        // Makes sure the loop below has a call to inspect; without this check it could pass by
        // finding none.
        ASSERT_EQ(rec.Count("SetupTextureMappingModifier"), 1u);
        for (const std::string &s : rec.aCalls)
            if (s.rfind("SetupTextureMappingModifier(", 0) == 0)
            {
                EXPECT_NE(s.find("(0, 1), (1, -1), (0, 0, 0), 0)"), std::string::npos) << s;
            }
        const uint32_t *u = ctx->aTextureUnits[0].aStates;
        // The fixed path still projects the map on unit 0 with generated coordinates. Colour mixes
        // texture and diffuse, while alpha comes from diffuse alone.
        EXPECT_EQ(u[Ctx::kTSTexGen], uint32_t(Ctx::kTexGenEyeLinear));
        EXPECT_EQ(u[Ctx::kTSColorOp], uint32_t(Ctx::kOpInterpolate));
        EXPECT_EQ(u[Ctx::kTSColorArg0], uint32_t(Ctx::kArgTexture));
        EXPECT_EQ(u[Ctx::kTSColorArg1], uint32_t(Ctx::kArgDiffuse));
        EXPECT_EQ(u[Ctx::kTSColorArg2], uint32_t(Ctx::kArgDiffuse));
        EXPECT_EQ(u[Ctx::kTSAlphaOp], uint32_t(Ctx::kOpReplace));
        EXPECT_EQ(u[Ctx::kTSAlphaArg0], uint32_t(Ctx::kArgDiffuse));
    }
}

} // namespace
