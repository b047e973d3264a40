// A particle and a trail drawn on the machine's own OpenGL driver (Mesa llvmpipe, SDL's offscreen
// video driver) over a cleared target, read back at chosen pixels: inside the quad or ribbon the
// vertex colour, outside it the clear colour.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXParticle.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrail.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrailInstance.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GLDriverLeaks.h"
#include "support/ScopedEnv.h"
#include "support/TestNeeds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Corvane::EngineCore;
using Ctx = GFXDeviceContext;

namespace {

constexpr int kSize = 64;

// Red is the top byte and alpha the lowest: 0xFF2010FF gives red 255, green 32, blue 16, alpha
// 255.
GFXColor Color( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }

// SetUp leaves a scene open on a cleared target with the camera set, so a test draws, calls Read,
// then samples with Pixel.
class GFXDeviceParticleTrailMesa : public ::testing::Test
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
        // A camera on +Z looking at the origin
        Matrix44 oProj, oView, oIdentity;
        oProj.CreatePersp(1.0f, 1.0f, 0.5f, 100.0f, false);
        // The second point lies on the far side of the camera from the origin: an OpenGL view
        // looks down its own -Z, so +Z must point away from what is viewed. Invert then turns the
        // camera's placement into a world-to-view matrix.
        oView.CreateLookAt(Vector3(0.0f, 0.0f, 5.0f), Vector3(0.0f, 0.0f, 10.0f), Vector3(0.0f, 1.0f, 0.0f));
        oView.Invert();
        oIdentity.SetIdentity();
        d.SetProjMatrix(&oProj);
        d.SetViewMatrix(&oView, nullptr);
        d.SetModelMatrix(&oIdentity, &oIdentity);
    }
    void TearDown( ) override
    {
        d.EndScene();
        d.Shutdown();
    }
    void Read( )
    {
        aPixels.assign(kSize * kSize * 4, 0);
        // Rows come bottom first, so y = 0 in Pixel is the bottom row. The scene is still open
        // here; TearDown ends it.
        GLEntryPoints::oTable.glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, aPixels.data());
        EXPECT_EQ(GLEntryPoints::oTable.glGetError(), GLenum(GL_NO_ERROR));
    }
    // Needs Read first, which sizes aPixels. Pixel(32, 32) starts at byte 4 * (64 * 32 + 32) =
    // 8320.
    const uint8_t *Pixel( int x, int y ) const { return &aPixels[4 * (kSize * y + x)]; }

    // Declared before d, so it is constructed before the device and destroyed after it.
    ScopedEnv oDriver { "SDL_VIDEODRIVER", "offscreen" };
    GFXDeviceTestAccess d;
    std::vector<uint8_t> aPixels;
};

} // namespace

TEST_F(GFXDeviceParticleTrailMesa, ParticleQuadCoversTheCentre)
{
    GFXParticle p;
    // Zeroing leaves the particle at the origin, which the camera puts at the window's centre.
    std::memset(static_cast<void *>(&p), 0, sizeof(p));
    p.fSize = 0.5f;
    p.oColor = Color(0xFF2010FFu);
    ASSERT_TRUE(d.DrawParticlesBegin(nullptr, 0.5f, 100.0f, false));
    ASSERT_TRUE(d.DrawParticles(&p, 1, nullptr, false, false, 1.0f, false, false, false, false, 0.5f, 1, 1, 1.0f, false, 1.0f));
    ASSERT_TRUE(d.DrawParticlesEnd());
    Read();
    const uint8_t *c = Pixel(kSize / 2, kSize / 2);
    EXPECT_GT(c[0], 200);
    EXPECT_LT(c[1], 60);
    const uint8_t *o = Pixel(2, 2);
    EXPECT_LT(o[0] + o[1] + o[2], 8);
}

TEST_F(GFXDeviceParticleTrailMesa, TrailRibbonCoversItsSegments)
{
    GFXPolygonTrail *t = nullptr;
    ASSERT_TRUE(GFXPolygonTrail::Create(&t));
    t->SetSegmentMaxCount(8);
    t->SetSegmentGenerationStep(0.01f);
    t->SetSegmentLifeTime(100.0f);
    t->SetUseAutoStart(true);
    // One colour for start, middle and end, so the expected green 240 and red 16 hold anywhere
    // along the ribbon.
    t->SetSegmentStartColor(Color(0x10F020FFu));
    t->SetSegmentMiddleColor(Color(0x10F020FFu));
    t->SetSegmentEndColor(Color(0x10F020FFu));
    {
        GFXPolygonTrailInstance o;
        o.SetPolygonTrail(t);
        o.RunOneFrame(0.02f);
        // Anchor pairs at x = -1, 0 and 1. Each 0.02 frame exceeds the 0.01 generation step, and
        // the total time stays far below the lifetime of 100, so three segments should be alive,
        // under the maximum of 8.
        for (int k = -1; k <= 1; ++k)
        {
            o.SetAnchorPosition0(Vector3(float(k), 0.3f, 0.0f));
            o.SetAnchorPosition1(Vector3(float(k), -0.3f, 0.0f));
            o.RunOneFrame(0.02f);
        }
        ASSERT_EQ(o.GetSegmentAliveCount(), 3);
        ASSERT_TRUE(d.DrawTrailBegin());
        ASSERT_TRUE(d.DrawTrail(&o, 1.0f));
        ASSERT_TRUE(d.DrawTrailEnd());
        Read();
        const uint8_t *c = Pixel(kSize / 2, kSize / 2);
        EXPECT_GT(c[1], 200);
        EXPECT_LT(c[0], 60);
        const uint8_t *above = Pixel(kSize / 2, kSize - 4);
        EXPECT_LT(above[0] + above[1] + above[2], 8);
        // Detach while the trail still exists; its Release comes after o is destroyed.
        o.SetPolygonTrail(nullptr);
    }
    t->Release();
}
