// The draw entry on the machine's own driver (Mesa llvmpipe, SDL's offscreen video driver), read
// back: a plane lit by more point lights than one pass holds against the same plane lit in one
// pass, and a texture projected onto a plane.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXLight.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXDrawFixtures.h"
#include "support/GLDriverLeaks.h"
#include "support/ScopedEnv.h"
#include "support/TestNeeds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr int kSize = 64;
constexpr uint32_t kCells = 16;

// The square [-1, 1] x [-1, 1] at z = 0 facing the viewer, as kCells x kCells quads: position, normal
void FillPlane( DrawFixtures::VertexBuffer &vb )
{
    uint8_t *p = vb.Bytes();
    const float fStep = 2.0f / float(kCells);
    static const int kCorners[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    for (uint32_t j = 0; j < kCells; ++j)
        for (uint32_t i = 0; i < kCells; ++i)
            for (const auto &c : kCorners)
            {
                const float v[6] = { -1.0f + float(i + c[0]) * fStep, -1.0f + float(j + c[1]) * fStep, 0.0f, 0.0f, 0.0f, 1.0f };
                std::memcpy(p, v, sizeof(v));
                p += sizeof(v);
            }
}

class LightPassesMesa : public ::testing::Test
{
public:
    void SetUp( ) override
    {
        KeepGLDriverLoaded();
        GFXDeviceContext::ResetCurrentForTests();
        if (!d.InitOpenGL(kSize, kSize)) VELMO_NEEDS(kMesa, "no OpenGL");
        FillPlane(vb);
        GFXMaterial::Create(&m);
        m->SetDiffuse(GFXColor(1.0f, 1.0f, 1.0f, 1.0f));
        m->SetSpecular(GFXColor(0.0f, 0.0f, 0.0f, 1.0f));
        m->SetEmissive(GFXColor(0.0f, 0.0f, 0.0f, 1.0f));
        m->SetAmbient(GFXColor(0.0f, 0.0f, 0.0f, 1.0f));
        m->SetOpacity(1.0f);
    }
    void TearDown( ) override
    {
        if (m != nullptr) m->Release();
    }
    // One frame: the plane drawn through the draw entry, read back; the draw calls it took
    std::vector<uint8_t> Frame( uint32_t &iDraws )
    {
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        Matrix44 I;
        I.SetIdentity();
        EXPECT_TRUE(d.BeginScene(true, true, false));
        d.EnableVertexPrograms(false);
        d.EnableFragmentPrograms(false);
        d.SetProjMatrix(&I);
        d.SetViewMatrix(&I, nullptr);
        d.SetModelMatrix(&I, nullptr);
        d.SetVertexSource(&vb);
        d.SetMaterial(m);
        d.SetPrimitiveType(GFXDevice::kPrimitiveQuadList);
        for (GFXLight *l : aLights) d.AddLight(l);
        for (const Projector &p : aProjectors)
            d.AddProjector(p.oBox, &p.oView, &p.oProj, p.fNear, p.fFar, GFXMaterial::kTextureMapTypeTexture, p.pMap, p.oColor, p.iKind);
        d.EnableProjectors(!aProjectors.empty());
        const uint32_t iBefore = d.FrameCount(GFXDeviceTestAccess::kStatDrawCalls);
        EXPECT_TRUE(d.Draw(false, false, GFXDevice::kDrawPassDefault, 1.0f, 0.0f, 1.0f));
        iDraws = d.FrameCount(GFXDeviceTestAccess::kStatDrawCalls) - iBefore;
        std::vector<uint8_t> a(kSize * kSize * 4, 0);
        gl.glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, a.data());
        EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
        d.SetVertexSource(nullptr);
        d.SetMaterial(nullptr);
        d.RemoveAllProjectors();
        EXPECT_TRUE(d.EndScene());
        return a;
    }
    static const uint8_t *Pixel( const std::vector<uint8_t> &a, int x, int y ) { return &a[4 * (kSize * y + x)]; }

    struct Projector
    {
        Box         oBox;
        Matrix44    oView, oProj;
        float       fNear, fFar;
        Resource   *pMap;
        GFXColor    oColor;
        uint8_t     iKind;
    };

    ScopedEnv               oDriver { "SDL_VIDEODRIVER", "offscreen" };
    GFXDeviceTestAccess     d;
    DrawFixtures::VertexBuffer vb { 24, { 0, 12 }, kCells * kCells * 4 };
    GFXMaterial            *m = nullptr;
    std::vector<GFXLight *> aLights;
    std::vector<Projector>  aProjectors;
};

} // namespace

TEST_F(LightPassesMesa, PlaneLitInThreePassesMatchesOnePass)
{
    // Six dim point lights just above the plane, spread over it
    GFXLight aPoints[6];
    const float aAt[6][2] = { { -0.6f, -0.6f }, { 0.6f, -0.6f }, { -0.6f, 0.6f }, { 0.6f, 0.6f }, { 0.0f, 0.0f }, { 0.3f, -0.2f } };
    for (int i = 0; i < 6; ++i)
    {
        aPoints[i].iType = GFXLight::kTypePoint;
        aPoints[i].vPosition = Vector3(aAt[i][0], aAt[i][1], 0.3f);
        aPoints[i].fAttenuation = 2.0f;
        aPoints[i].oColor = GFXColor(0.25f + 0.05f * float(i % 3), 0.2f, 0.3f - 0.04f * float(i), 1.0f);
        aLights.push_back(&aPoints[i]);
    }
    uint32_t *pLimits = d.LightLimits();
    pLimits[GFXDevice::kLimitPntPerVertexPass] = 2;
    pLimits[GFXDevice::kLimitAllPerVertexPass] = 6;
    uint32_t iPassesSplit = 0, iPassesOne = 0;
    const std::vector<uint8_t> aSplit = Frame(iPassesSplit);
    pLimits[GFXDevice::kLimitPntPerVertexPass] = 6;
    const std::vector<uint8_t> aOne = Frame(iPassesOne);
    EXPECT_EQ(iPassesSplit, 3u);
    EXPECT_EQ(iPassesOne, 1u);

    // Lit, unevenly, and below saturation, so that a missing or doubled pass shows
    int iBrightest = 0, iDarkest = 255;
    for (size_t i = 0; i < aOne.size(); i += 4)
    {
        iBrightest = std::max<int>(iBrightest, aOne[i + 1]);
        iDarkest = std::min<int>(iDarkest, aOne[i + 1]);
    }
    EXPECT_GT(iBrightest, 60);
    EXPECT_LT(iBrightest, 250);
    EXPECT_GT(iBrightest - iDarkest, 20);

    int iBad = 0;
    for (int y = 0; y < kSize && iBad < 4; ++y)
        for (int x = 0; x < kSize && iBad < 4; ++x)
            for (int k = 0; k < 3; ++k)
                if (std::abs(int(Pixel(aSplit, x, y)[k]) - int(Pixel(aOne, x, y)[k])) > 3)
                {
                    ADD_FAILURE() << "pixel " << x << ", " << y << " channel " << k << ": " << int(Pixel(aSplit, x, y)[k]) << " in passes, "
                                  << int(Pixel(aOne, x, y)[k]) << " in one";
                    ++iBad;
                    break;
                }
}

TEST_F(LightPassesMesa, ProjectedTextureReadsBack)
{
    // 8 x 8 texels in quadrants: red, green (bottom), blue, white (top)
    uint8_t aTexels[8 * 8 * 3];
    static const uint8_t kQuadrants[4][3] = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 255, 255, 255 } };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) std::memcpy(aTexels + 3 * (8 * y + x), kQuadrants[(y < 4 ? 0 : 2) + (x < 4 ? 0 : 1)], 3);
    GFXHandle hTexture = 0, hPixels = 0, hSecond = 0;
    ASSERT_TRUE(d.CreateHardwareTexture2D(hTexture, 1, 8, 8, 1, 0, 0, aTexels, sizeof(aTexels), 1, hPixels, hSecond, 0));
    {
        DrawFixtures::Texture oMap(hTexture, 1, false);
        // The plane unlit: emissive grey only
        m->SetEmissive(GFXColor(0.25f, 0.25f, 0.25f, 1.0f));
        m->SetDiffuse(GFXColor(0.0f, 0.0f, 0.0f, 1.0f));
        uint32_t iDraws = 0;
        const std::vector<uint8_t> aPlain = Frame(iDraws);

        // A projector at z = 5 looking down -z, its map over [-0.5, 0.5] in x and y, mid-grey (x 2 in
        // the combiner: the map's own colours), alpha blended, lighting the box of that square
        Projector p;
        p.oBox = Box(Vector3(-0.5f, -0.5f, -1.0f), Vector3(0.5f, 0.5f, 1.0f));
        p.oView.CreateTranslation(0.0f, 0.0f, -5.0f);
        p.oProj.CreateScale(2.0f, 2.0f, 1.0f);
        p.fNear = 1.0f;
        p.fFar = 9.0f;
        p.pMap = &oMap;
        p.oColor.SetR8G8B8A8(0x808080FFu);
        p.iKind = 0;
        aProjectors.push_back(p);
        const std::vector<uint8_t> aLit = Frame(iDraws);
        EXPECT_EQ(iDraws, 2u);

        // The quadrant centres take the map's colours; outside the square the plane is untouched
        const int aCentres[4][2] = { { 24, 24 }, { 40, 24 }, { 24, 40 }, { 40, 40 } };
        for (int q = 0; q < 4; ++q)
        {
            const uint8_t *px = Pixel(aLit, aCentres[q][0], aCentres[q][1]);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(int(px[k]), int(kQuadrants[q][k]), 6) << "quadrant " << q << " channel " << k;
        }
        for (const auto &xy : { std::pair{ 4, 4 }, std::pair{ 60, 30 }, std::pair{ 30, 60 }, std::pair{ 12, 50 } })
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(Pixel(aLit, xy.first, xy.second)[k], Pixel(aPlain, xy.first, xy.second)[k]) << xy.first << ", " << xy.second;
        EXPECT_GT(int(Pixel(aPlain, 4, 4)[0]), 20);
        d.EnableProjectors(false);
    }
    d.DestroyHardwareTexture2D(hTexture, hPixels, hSecond);
}
