// The grid, point, grass and ocean draws on the machine's own OpenGL driver (Mesa llvmpipe, SDL's
// offscreen video driver): the grid with axes and an ocean patch against golden images
// (tests/data/golden; VELMO_UPDATE_GOLDEN=1 writes them anew), points of a given size, and the top
// corners of a blade swayed by special vertex program 0 against where the processor path puts them.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXEntityAnchor.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "support/DeterministicFrames.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXDrawFixtures.h"
#include "support/GLDriverLeaks.h"
#include "support/GoldenImage.h"
#include "support/ScopedEnv.h"
#include "support/TestNeeds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Ctx = GFXDeviceContext;

namespace {

constexpr int kSize = 64;

GFXColor Color( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }

class Device : public GFXDeviceTestAccess
{
public:
    using GFXDevice::kDynamicBufferGrass;
    GFXVertexBuffer *Grass( )       { return Dynamic(kDynamicBufferGrass).pBuffer; }
};

// A camera at the eye looking at the target (its -Z toward it), as a view matrix
Matrix44 View( const Vector3 &vEye, const Vector3 &vTarget )
{
    Matrix44 m;
    m.CreateLookAt(vEye, vEye + (vEye - vTarget), Vector3(0.0f, 1.0f, 0.0f));
    m.Invert();
    return m;
}

class GFXDeviceSpecialDrawsMesa : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        KeepGLDriverLoaded();
        Ctx::ResetCurrentForTests();
        if (!d.InitOpenGL(kSize, kSize)) VELMO_NEEDS(kMesa, "no OpenGL");
        d.EnableVertexPrograms(false);
        d.EnableFragmentPrograms(false);
        ASSERT_TRUE(d.BeginScene(true, true, false));
        d.Clear(true, true, false, true, Color(0x000000FF), true, true, true, true);
    }
    void TearDown( ) override
    {
        d.EndScene();
        d.Shutdown();
    }
    void SetCamera( const Matrix44 &oProj, const Matrix44 &oView )
    {
        Matrix44 oIdentity;
        oIdentity.SetIdentity();
        d.SetProjMatrix(&oProj);
        d.SetViewMatrix(&oView, nullptr);
        d.SetModelMatrix(&oIdentity, &oIdentity);
    }
    void Read( )
    {
        aPixels.assign(kSize * kSize * 4, 0);
        GLEntryPoints::oTable.glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, aPixels.data());
        EXPECT_EQ(GLEntryPoints::oTable.glGetError(), GLenum(GL_NO_ERROR));
    }
    const uint8_t *Pixel( int x, int y ) const { return &aPixels[4 * (kSize * y + x)]; }
    bool Lit( int x, int y ) const { const uint8_t *p = Pixel(x, y); return p[0] + p[1] + p[2] > 96; }

    // The frame as read (bottom row first), for the golden images (shared tolerance of GoldenImage)
    GoldenImage::Image Frame( ) const                               { return GoldenImage::FromRGBA(aPixels.data(), kSize, kSize, true); }

    ScopedEnv oDriver { "SDL_VIDEODRIVER", "offscreen" };
    DeterministicFrames oFixed;
    Device d;
    std::vector<uint8_t> aPixels;
};

TEST_F(GFXDeviceSpecialDrawsMesa, GridWithAxesMatchesItsGoldenImage)
{
    Matrix44 oProj;
    oProj.CreatePersp(1.0f, 0.6f, 0.5f, 100.0f, false);
    SetCamera(oProj, View(Vector3(9.0f, 7.0f, 11.0f), Vector3(0.0f, 0.0f, 0.0f)));
    auto Draw = [&]( )
    {
        d.Clear(true, true, false, true, Color(0x000000FF), true, true, true, true);
        EXPECT_TRUE(d.DrawGrid(1.0f, 12, Color(0x808080FF), Color(0xFFFF00FF), true));
        Read();
        return Frame();
    };
    const GoldenImage::Image oFirst = Draw();
    // The red x axis runs toward the viewer's right, the blue z axis toward the viewer, green up
    bool bRed = false, bGreen = false, bBlue = false;
    for (int i = 0; i < kSize * kSize; ++i)
    {
        const uint8_t *p = &aPixels[4 * i];
        bRed   |= p[0] > 200 && p[1] < 60 && p[2] < 60;
        bGreen |= p[1] > 200 && p[0] < 60 && p[2] < 60;
        bBlue  |= p[2] > 200 && p[0] < 60 && p[1] < 60;
    }
    EXPECT_TRUE(bRed && bGreen && bBlue);
    EXPECT_TRUE(GoldenImage::MatchesGolden(oFirst, "grid_axes"));
    EXPECT_TRUE(GoldenImage::Identical(oFirst, Draw()));          // drawn again: the same pixels
}

TEST_F(GFXDeviceSpecialDrawsMesa, PointsHaveTheirSize)
{
    Matrix44 oIdentity;
    oIdentity.SetIdentity();
    SetCamera(oIdentity, oIdentity);
    // Two points at pixel centres (20, 20) and (44, 36), 5 pixels wide
    auto Ndc = []( int p ) { return (float(p) + 0.5f) / float(kSize / 2) - 1.0f; };
    const float a[2][4] = { { Ndc(20), Ndc(20), 0.0f, 0.0f }, { Ndc(44), Ndc(36), 0.0f, 0.0f } };
    ASSERT_TRUE(d.DrawPoints(a, 2, sizeof(a[0]), Color(0x00FF00FF), 5));
    Read();
    const int aCentres[2][2] = { { 20, 20 }, { 44, 36 } };
    for (const auto &c : aCentres)
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
            {
                const bool bInside = std::abs(dx) <= 2 && std::abs(dy) <= 2;
                const uint8_t *p = Pixel(c[0] + dx, c[1] + dy);
                EXPECT_EQ(p[1] > 200, bInside) << c[0] + dx << ", " << c[1] + dy;
                EXPECT_LT(p[0], 20);
            }
}

TEST_F(GFXDeviceSpecialDrawsMesa, ProgramSwayPutsTheTopCornersWhereTheProcessorDoes)
{
    if (!d.GetCaps()->bVertexPrograms) VELMO_NEEDS(kMesa, "no vertex programs");
    // One upright blade 1 wide and 2 high; the wind phase keeps every angle within [-1, 1], where
    // the program's series agree with sine and cosine far inside the tolerance
    GFXEntityAnchor oBlade;
    oBlade.oMatrix.CreateScale(1.0f, 2.0f, 1.0f);
    oBlade.oMatrix.SetTranslation(0.3f, 0.0f, 0.3f);
    oBlade.oColor = Color(0xFFFFFFFF);
    const float fAmp = 0.4f, fSpeed = 0.25f, fTime = 1.0f;

    // Where the processor path puts corners C (vertex 2) and D (vertex 3)
    ASSERT_TRUE(d.DrawGrassBegin());
    d.FrameTimer().SetElapsed(fTime);
    ASSERT_TRUE(d.DrawGrass(&oBlade, 1, nullptr, 0.0f, fAmp, fSpeed, 4));
    ASSERT_TRUE(d.DrawGrassEnd());
    const auto &o = d.Dynamic(Device::kDynamicBufferGrass);
    float C[3], D[3];
    GFXVertexBuffer *b = d.Grass();
    std::memcpy(C, b->GetSystemData() + size_t(o.iBatchStart + 2) * b->GetVertexSize() + b->GetPositionOffset(), 12);
    std::memcpy(D, b->GetSystemData() + size_t(o.iBatchStart + 3) * b->GetVertexSize() + b->GetPositionOffset(), 12);
    ASSERT_GT(std::fabs(C[0] - 0.8f), 0.01f);                  // the wind moved it

    // A white texture for the blade
    const uint8_t aWhite[4] = { 255, 255, 255, 255 };
    GFXHandle hTexture = 0, hPixels = 0, hSecond = 0;
    ASSERT_TRUE(d.CreateHardwareTexture2D(hTexture, 3, 1, 1, 1, 0, 0, aWhite, 4, 3, hPixels, hSecond, 0));
    DrawFixtures::Texture oTexture(hTexture, 1, true);

    // Each corner drawn by the program under an orthographic view 0.0064 wide centred on where the
    // processor put it (1e-4 per pixel): the corner of the lit region lies at the centre
    d.EnableVertexPrograms(true);
    ASSERT_TRUE(d.UseVertexPrograms());
    for (int iCorner = 0; iCorner < 2; ++iCorner)
    {
        SCOPED_TRACE(iCorner == 0 ? "corner C" : "corner D");
        const float *P = iCorner == 0 ? C : D;
        const float h = 0.0032f;
        Matrix44 oProj, oIdentity;
        oProj.CreateOrtho(Vector2(P[0] - h, P[1] - h), Vector2(P[0] + h, P[1] + h), -10.0f, 10.0f, false);
        oIdentity.SetIdentity();
        SetCamera(oProj, oIdentity);
        d.Clear(true, true, false, true, Color(0x000000FF), true, true, true, true);
        ASSERT_TRUE(d.DrawGrassBegin());
        ASSERT_TRUE(d.DrawGrass(&oBlade, 1, &oTexture, 0.0f, fAmp, fSpeed, 4));
        Ctx *c = Ctx::GetCurrent();
        EXPECT_NE(c->hVertexProgram, 0u);
        EXPECT_EQ(c->oVPConstants[0].x, fTime * fSpeed);
        ASSERT_TRUE(d.DrawGrassEnd());
        Read();
        // C is the top right corner: lit to its left and below; D the top left: lit to its right and below
        const int iRow = 28, iColumn = iCorner == 0 ? 28 : 36;
        int iEdgeX = -1, iEdgeY = -1;
        for (int x = 0; x < kSize; ++x)
            if (Lit(x, iRow) && (iCorner == 0 || iEdgeX < 0)) iEdgeX = x;
        for (int y = 0; y < kSize; ++y)
            if (Lit(iColumn, y)) iEdgeY = y;
        // Within 3 pixels: 3e-4, inside the 1e-3 the corners must agree to
        EXPECT_NEAR(iEdgeX, iCorner == 0 ? 31.5 : 32.5, 3.0);
        EXPECT_NEAR(iEdgeY, 31.5, 3.0);
    }
    d.DestroyHardwareTexture2D(hTexture, hPixels, hSecond);
}

TEST_F(GFXDeviceSpecialDrawsMesa, OceanPatchMatchesItsGoldenImage)
{
    if (!d.GetCaps()->bVertexPrograms || !d.GetCaps()->bFragmentPrograms) VELMO_NEEDS(kMesa, "no ARB programs");
    d.EnableVertexPrograms(true);
    d.EnableFragmentPrograms(true);
    // Flat maps: a normal map pointing up (z of the map is the world's y), a clear foam map, a blue
    // reflection (untinted: the reflection colour's alpha is 0) and a dark green refraction, 4 x 4 each
    auto Make = [this]( uint32_t v, GFXHandle &h, GFXHandle &p, GFXHandle &s )
    {
        std::vector<uint8_t> a(4 * 16);
        for (int i = 0; i < 16; ++i) { a[4 * i] = uint8_t(v >> 24); a[4 * i + 1] = uint8_t(v >> 16); a[4 * i + 2] = uint8_t(v >> 8); a[4 * i + 3] = uint8_t(v); }
        return d.CreateHardwareTexture2D(h, 3, 4, 4, 1, 0, 0, a.data(), a.size(), 3, p, s, 0);
    };
    GFXHandle h[4] = { }, p[4] = { }, s[4] = { };
    const uint32_t aColors[4] = { 0x8080FFFFu, 0x00000000u, 0x2060E0FFu, 0x104020FFu };
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Make(aColors[i], h[i], p[i], s[i]));
    {
        DrawFixtures::Texture oNormal(h[0], 1, true), oFoam(h[1], 1, true), oReflection(h[2], 1, true), oRefraction(h[3], 1, true);

        // A 40 x 40 patch on y = 0 as two triangles: position, normal, texture coordinates
        DrawFixtures::VertexBuffer vb(32, { 0, 12, 24 }, 6);
        const float aCorners[6][2] = { { -20, -20 }, { 20, -20 }, { 20, 20 }, { -20, -20 }, { 20, 20 }, { -20, 20 } };
        for (int i = 0; i < 6; ++i)
        {
            const float a[8] = { aCorners[i][0], 0.0f, aCorners[i][1], 0.0f, 1.0f, 0.0f, 0.0f, 0.0f };
            std::memcpy(vb.Bytes() + 32 * i, a, 32);
        }
        Matrix44 oProj;
        oProj.CreatePersp(1.0f, 0.6f, 0.5f, 200.0f, false);
        SetCamera(oProj, View(Vector3(0.0f, 6.0f, 25.0f), Vector3(0.0f, 0.0f, 0.0f)));
        auto Draw = [&]( )
        {
            d.Clear(true, true, false, true, Color(0x000000FF), true, true, true, true);
            d.SetVertexSource(&vb);
            d.SetIndexSource(nullptr);
            EXPECT_TRUE(d.DrawOcean(nullptr, 4.0f, 0.5f, 200.0f, false, Color(0x000000FF), 0.0f, Color(0x00000000),
                                    &oReflection, &oRefraction, &oNormal, Vector2(0.0f, 0.0f), 0.1f, &oFoam, Vector2(0.0f, 0.0f), 0.1f,
                                    0.5f, 0.0f, 0.0f, 2.0f, 0.1f, 60.0f, false));
            Ctx *c = Ctx::GetCurrent();
            EXPECT_EQ(c->hVertexProgram, d.GetSpecialVertexProgramDeviceID(3));
            EXPECT_EQ(c->hFragmentProgram, d.GetSpecialFragmentProgramDeviceID(38));
            EXPECT_NE(c->hFragmentProgram, 0u);
            d.PostDrawCleanup();
            d.SetVertexSource(nullptr);
            Read();
            return Frame();
        };
        const GoldenImage::Image oFirst = Draw();
        // The far part mirrors more (Fresnel): bluer; the near part shows the refraction: greener
        const uint8_t *pFar = Pixel(32, 40), *pNear = Pixel(32, 4);
        EXPECT_GT(int(pFar[2]) - int(pFar[1]), int(pNear[2]) - int(pNear[1]));
        EXPECT_LT(Pixel(32, 62)[0] + Pixel(32, 62)[1] + Pixel(32, 62)[2], 8);   // above the horizon: the black clear
        EXPECT_TRUE(GoldenImage::MatchesGolden(oFirst, "ocean_flat"));
        EXPECT_TRUE(GoldenImage::Identical(oFirst, Draw()));      // drawn again: the same pixels
    }
    for (int i = 0; i < 4; ++i) d.DestroyHardwareTexture2D(h[i], p[i], s[i]);
}

} // namespace
