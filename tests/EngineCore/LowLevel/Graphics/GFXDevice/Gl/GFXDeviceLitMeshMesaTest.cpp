// A lit, textured mesh on the machine's own driver (Mesa llvmpipe, SDL's offscreen video driver):
// a plane with a base map, a light map and a normal map, lit by a directional and a point light,
// drawn through the generic programs and again with fragment programs off, through the
// fixed-function combiner; each frame against its golden image (tests/data/golden;
// VELMO_UPDATE_GOLDEN=1 writes them anew).

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXLight.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "support/DeterministicFrames.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXDrawFixtures.h"
#include "support/GLDriverLeaks.h"
#include "support/GoldenImage.h"
#include "support/ScopedEnv.h"
#include "support/TestNeeds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr int kSize = 48;
constexpr uint32_t kCells = 8;

// The square [-1, 1] x [-1, 1] at z = 0 facing the viewer as kCells x kCells quads: position,
// normal, uv0 (base and normal map), tangent (w the bitangent sign); the light map source holds
// position and uv
void FillPlane( DrawFixtures::VertexBuffer &vb, DrawFixtures::VertexBuffer &lm )
{
    uint8_t *p = vb.Bytes(), *q = lm.Bytes();
    const float fStep = 2.0f / float(kCells);
    static const int kCorners[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    for (uint32_t j = 0; j < kCells; ++j)
        for (uint32_t i = 0; i < kCells; ++i)
            for (const auto &c : kCorners)
            {
                const float x = -1.0f + float(i + c[0]) * fStep, y = -1.0f + float(j + c[1]) * fStep;
                const float v[12] = { x, y, 0.0f, 0.0f, 0.0f, 1.0f, 2.0f * (x + 1.0f), 2.0f * (y + 1.0f), 1.0f, 0.0f, 0.0f, 1.0f };
                std::memcpy(p, v, sizeof(v));
                p += sizeof(v);
                const float w[5] = { x, y, 0.0f, 0.5f * (x + 1.0f), 0.5f * (y + 1.0f) };
                std::memcpy(q, w, sizeof(w));
                q += sizeof(w);
            }
}

class LitMeshMesa : public ::testing::Test
{
public:
    void SetUp( ) override
    {
        KeepGLDriverLoaded();
        GFXDeviceContext::ResetCurrentForTests();
        if (!d.InitOpenGL(kSize, kSize)) VELMO_NEEDS(kMesa, "no OpenGL");
        FillPlane(vb, lm);
        // Base: 4 x 4 checker of warm and cool greys; light map: bright left, dim right; normal
        // map: ridges tilting the normal left and right in alternate columns
        uint8_t aBase[8 * 8 * 3], aLight[4 * 4 * 3], aNormal[8 * 8 * 3];
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const bool bWarm = ((x / 2) + (y / 2)) % 2 == 0;
                const uint8_t c[3] = { uint8_t(bWarm ? 200 : 90), uint8_t(bWarm ? 150 : 120), uint8_t(bWarm ? 90 : 180) };
                std::memcpy(aBase + 3 * (8 * y + x), c, 3);
                const uint8_t n[3] = { uint8_t(x % 2 ? 178 : 78), 128, 230 };
                std::memcpy(aNormal + 3 * (8 * y + x), n, 3);
            }
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) std::memset(aLight + 3 * (4 * y + x), 112 - 24 * x, 3);
        ASSERT_TRUE(Texture(hBase, 8, aBase));
        ASSERT_TRUE(Texture(hLight, 4, aLight));
        ASSERT_TRUE(Texture(hNormal, 8, aNormal));
        oBaseMap.emplace(hBase, 1, false);
        oLightMap.emplace(hLight, 1, false);
        oNormalMap.emplace(hNormal, 1, false);

        GFXMaterial::Create(&m);
        m->SetDiffuse(GFXColor(0.6f, 0.6f, 0.6f, 1.0f));
        m->SetSpecular(GFXColor(0.0f, 0.0f, 0.0f, 1.0f));
        m->SetEmissive(GFXColor(0.0f, 0.0f, 0.0f, 1.0f));
        m->SetAmbient(GFXColor(0.05f, 0.05f, 0.05f, 1.0f));
        m->SetOpacity(1.0f);
        m->SetEffectMap0Texture(&*oBaseMap);
        m->SetNormalMapTexture(&*oNormalMap);
        m->SetUsePerPixelDynLighting(true);
        m->SetDynLightingReceiver(true);
        m->SetPreLightingReceiver(true);
        m->SetPreLightingType(2);

        oSun.iType = GFXLight::kTypeDirectional;
        oSun.vDirection = Vector3(0.6f, -0.3f, -1.0f).Normalized();
        oSun.oColor = GFXColor(0.3f, 0.27f, 0.24f, 1.0f);
        oLamp.iType = GFXLight::kTypePoint;
        oLamp.vPosition = Vector3(-0.4f, 0.5f, 0.4f);
        oLamp.fAttenuation = 1.5f;
        oLamp.oColor = GFXColor(0.15f, 0.25f, 0.45f, 1.0f);
    }
    void TearDown( ) override
    {
        if (m != nullptr)
        {
            m->SetEffectMap0Texture(nullptr);
            m->SetNormalMapTexture(nullptr);
            m->Release();
        }
        oBaseMap.reset();
        oLightMap.reset();
        oNormalMap.reset();
        for (GFXHandle *h : { &hBase, &hLight, &hNormal })
            if (*h != 0)
            {
                GFXHandle hPixels = 0, hSecond = 0;
                d.DestroyHardwareTexture2D(*h, hPixels, hSecond);
            }
        d.Shutdown();
    }
    bool Texture( GFXHandle &h, int n, const uint8_t *pTexels )
    {
        GFXHandle hPixels = 0, hSecond = 0;
        return d.CreateHardwareTexture2D(h, 1, uint16_t(n), uint16_t(n), 1, 0, 0, pTexels, uint32_t(n * n * 3), 1, hPixels, hSecond, 0);
    }
    // One frame: the plane through the draw entry, read back
    GoldenImage::Image Frame( bool bFragmentPrograms )
    {
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        Matrix44 I, P;
        I.SetIdentity();
        P.CreatePersp(1.0f, 0.6f, 0.5f, 10.0f, false);
        Matrix44 V;
        V.CreateTranslation(0.0f, 0.0f, -3.2f);
        EXPECT_TRUE(d.BeginScene(true, true, false));
        d.Clear(true, true, false, true, GFXColor(0.0f, 0.0f, 0.0f, 1.0f), true, true, true, true);
        d.EnableVertexPrograms(true);
        d.EnableFragmentPrograms(bFragmentPrograms);
        d.EnablePerPixelLighting(true);
        d.SetProjMatrix(&P);
        d.SetViewMatrix(&V, nullptr);
        d.SetModelMatrix(&I, nullptr);
        d.SetVertexSource(&vb);
        d.SetTangentSource(&vb);
        d.SetLightMapSource(&lm);
        d.SetLightMap(&*oLightMap);
        d.SetMaterial(m);
        d.SetPrimitiveType(GFXDevice::kPrimitiveQuadList);
        d.AddLight(&oSun);
        d.AddLight(&oLamp);
        EXPECT_TRUE(d.Draw(false, false, GFXDevice::kDrawPassDefault, 1.0f, 0.0f, 1.0f));
        std::vector<uint8_t> a(kSize * kSize * 4, 0);
        gl.glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, a.data());
        EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
        d.SetVertexSource(nullptr);
        d.SetTangentSource(nullptr);
        d.SetLightMapSource(nullptr);
        d.SetLightMap(nullptr);
        d.SetMaterial(nullptr);
        EXPECT_TRUE(d.EndScene());
        return GoldenImage::FromRGBA(a.data(), kSize, kSize, true);
    }

    static const uint8_t *Pixel( const GoldenImage::Image &a, int x, int y ) { return a.At(x, kSize - 1 - y); }   // y from the bottom

    ScopedEnv               oDriver { "SDL_VIDEODRIVER", "offscreen" };
    DeterministicFrames     oFixed;
    GFXDeviceTestAccess     d;
    DrawFixtures::VertexBuffer vb { 48, { 0, 12, 24, -1, -1, -1, -1, -1, 32 }, kCells * kCells * 4 };
    DrawFixtures::VertexBuffer lm { 20, { 0, -1, 12 }, kCells * kCells * 4 };
    GFXHandle               hBase = 0, hLight = 0, hNormal = 0;
    std::optional<DrawFixtures::Texture> oBaseMap, oLightMap, oNormalMap;
    GFXMaterial            *m = nullptr;
    GFXLight                oSun, oLamp;
};

} // namespace

TEST_F(LitMeshMesa, GenericProgramsAndCombinerMatchTheirGoldenImages)
{
    if (!d.GetCaps()->bVertexPrograms || !d.GetCaps()->bFragmentPrograms) VELMO_NEEDS(kMesa, "no ARB programs");
    const GoldenImage::Image aPrograms = Frame(true);
    // The first frame made generic fragment programs; the second binds none and makes none
    const uint32_t nFragment = d.GetProgramCaches().oGenericFragment.GetCount();
    EXPECT_GT(nFragment, 0u);
    const GoldenImage::Image aCombiner = Frame(false);
    EXPECT_EQ(d.GetProgramCaches().oGenericFragment.GetCount(), nFragment);
    for (const GoldenImage::Image *a : { &aPrograms, &aCombiner })
    {
        // Lit and textured: the plane covers the centre, the light map darkens the right side
        const uint8_t *c = Pixel(*a, kSize / 2, kSize / 2);
        EXPECT_GT(c[0] + c[1] + c[2], 60);
        const uint8_t *l = Pixel(*a, kSize / 2 - 8, kSize / 2), *r = Pixel(*a, kSize / 2 + 8, kSize / 2);
        EXPECT_GT(l[0] + l[1] + l[2], r[0] + r[1] + r[2]);
        EXPECT_EQ(Pixel(*a, 0, 0)[0] + Pixel(*a, 0, 0)[1] + Pixel(*a, 0, 0)[2], 0);   // the corner is background
    }
    EXPECT_TRUE(GoldenImage::MatchesGolden(aPrograms, "lit_mesh_programs"));
    EXPECT_TRUE(GoldenImage::MatchesGolden(aCombiner, "lit_mesh_combiner"));
    // Drawn again, both ways: the same pixels
    EXPECT_TRUE(GoldenImage::Identical(aPrograms, Frame(true)));
    EXPECT_TRUE(GoldenImage::Identical(aCombiner, Frame(false)));
}
