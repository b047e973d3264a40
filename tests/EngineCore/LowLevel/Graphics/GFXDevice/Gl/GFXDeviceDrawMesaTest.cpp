// A textured, vertex-coloured quad drawn through the render-state set-up, the base texture set-up,
// the vertex streams and the OpenGL primitive draw on the machine's own driver (Mesa llvmpipe,
// SDL's offscreen video driver), read back pixel by pixel.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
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
using Ctx = GFXDeviceContext;

// Renders one quad into a 64 x 64 target and predicts the pixels from the source texels and the
// vertex colour. Texture, material and one interleaved vertex buffer are made first; between
// BeginScene and EndScene the device binds them, sets up its state, draws and is read back. The
// stage states go directly to the current context, after the device's own set-up and before the
// draw. Clean-up runs the other way: bindings, material, texture, device.
TEST(GFXDeviceDrawMesa, TexturedVertexColouredQuadReadsBack)
{
    KeepGLDriverLoaded();
    ScopedEnv oDriver { "SDL_VIDEODRIVER", "offscreen" };
    Ctx::ResetCurrentForTests();
    GFXDeviceTestAccess d;
    if (!d.InitOpenGL(64, 64)) VELMO_NEEDS(kMesa, "no OpenGL");
    const GLEntryPoints &gl = GLEntryPoints::oTable;

    // 2 x 2 RGB texels: red, green (bottom row), blue, white (top row)
    const uint8_t aTexels[12] = { 255, 0, 0,  0, 255, 0,  0, 0, 255,  255, 255, 255 };
    GFXHandle hTexture = 0, hPixels = 0, hSecond = 0;
    // The rows are packed: 2 texels x 3 bytes = 6. An upload assuming OpenGL's default 4-byte row
    // alignment would look for the top row at byte 8 instead of 6.
    ASSERT_TRUE(d.CreateHardwareTexture2D(hTexture, 1, 2, 2, 1, 0, 0, aTexels, sizeof(aTexels), 1, hPixels, hSecond, 0));
    {
        DrawFixtures::Texture oTexture(hTexture, 1, false);
        GFXMaterial *m = nullptr;
        ASSERT_TRUE(GFXMaterial::Create(&m));
        m->SetEffectMap0Texture(&oTexture);
        // Linear filtering would blend colours around the texel borders and break the exact
        // comparison below.
        m->SetTextureFilteringMode(3);                              // nearest, no mipmaps

        // A full-screen quad: position, colour (bytes r, g, b, a), texture coordinates
        DrawFixtures::VertexBuffer vb(24, { 0, -1, 16, -1, -1, 12 }, 4);
        // Each row is x, y, u, v. v = 0 lies at the bottom, like the first texel row and the first
        // row glReadPixels returns, so nothing needs flipping.
        const float aCorners[4][4] = { { -1, -1, 0, 0 }, { 1, -1, 1, 0 }, { 1, 1, 1, 1 }, { -1, 1, 0, 1 } };
        for (int i = 0; i < 4; ++i)
        {
            // 12 bytes of position + 4 of colour + 8 of coordinates give the stride of 24; the
            // copies below must keep the offsets 0, 12 and 16 declared for the buffer.
            uint8_t *p = vb.Bytes() + 24 * i;
            const float aPos[3] = { aCorners[i][0], aCorners[i][1], 0.0f }, aUV[2] = { aCorners[i][2], aCorners[i][3] };
            // Green at 128 makes the vertex colour visible: a draw that ignored it would leave 255
            // in the green quadrant.
            const uint8_t aColor[4] = { 255, 128, 255, 255 };
            std::memcpy(p, aPos, 12);
            std::memcpy(p + 12, aColor, 4);
            std::memcpy(p + 16, aUV, 8);
        }

        ASSERT_TRUE(d.BeginScene(true, true, false));
        // With a fragment program enabled, OpenGL would bypass the texture stages configured
        // below.
        d.EnableVertexPrograms(false);
        d.EnableFragmentPrograms(false);
        d.SetVertexSource(&vb);
        d.SetColorSource(&vb);
        d.SetMaterial(m);
        d.SetPrimitiveType(GFXDevice::kPrimitiveQuadList);
        d.SetDepthBufferAcces(false, false);
        ASSERT_TRUE(d.SetupViewport(1.0f));
        ASSERT_TRUE(d.SetupRS());
        ASSERT_TRUE(d.SetupBaseTexture(0));
        ASSERT_TRUE(d.SetupVPU_Streams());
        // What the fixed-function fragment set-up asks of unit 0: texture x vertex colour
        Ctx *c = Ctx::GetCurrent();
        ASSERT_NE(c, nullptr);
        c->SetTextureStageState(Ctx::kTSColorOp, 0, Ctx::kOpModulate);
        c->SetTextureStageState(Ctx::kTSColorArg0, 0, Ctx::kArgTexture);
        c->SetTextureStageState(Ctx::kTSColorArg1, 0, Ctx::kArgDiffuse);
        c->SetTextureStageState(Ctx::kTSAlphaOp, 0, Ctx::kOpModulate);
        c->SetTextureStageState(Ctx::kTSAlphaArg0, 0, Ctx::kArgTexture);
        c->SetTextureStageState(Ctx::kTSAlphaArg1, 0, Ctx::kArgDiffuse);
        d.DrawPrimitives();
        d.PostDrawCleanup();
        EXPECT_GE(d.FrameCount(GFXDeviceTestAccess::kStatDrawCalls), 1u);

        // A zeroed buffer makes a read that writes nothing fail, since every texel has a channel
        // at 255.
        std::vector<uint8_t> a(64 * 64 * 4, 0);
        gl.glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, a.data());
        EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
        int iBad = 0;
        for (int y = 0; y < 64 && iBad < 4; ++y)
            for (int x = 0; x < 64 && iBad < 4; ++x)
            {
                // Each texel covers 32 x 32 pixels: x = 40, y = 10 gives index 1, byte 3, green.
                const uint8_t *t = aTexels + 3 * ((y < 32 ? 0 : 2) + (x < 32 ? 0 : 1));
                const uint8_t *p = &a[4 * (64 * y + x)];
                const int aWant[3] = { t[0], t[1] * 128 / 255, t[2] };
                // Alpha is not compared; a difference of 1 is allowed for rounding.
                for (int k = 0; k < 3; ++k)
                    if (std::abs(int(p[k]) - aWant[k]) > 1)
                    {
                        ADD_FAILURE() << "pixel " << x << ", " << y << " channel " << k << ": " << int(p[k]) << " for " << aWant[k];
                        ++iBad;
                    }
            }
        d.SetVertexSource(nullptr);
        d.SetColorSource(nullptr);
        d.SetMaterial(nullptr);
        EXPECT_TRUE(d.EndScene());
        // The texture object is local to this scope, so the material lets go of it first.
        m->SetEffectMap0Texture(nullptr);
        m->Release();
    }
    // Deleting a texture needs the OpenGL context, hence before Shutdown.
    d.DestroyHardwareTexture2D(hTexture, hPixels, hSecond);
    EXPECT_TRUE(d.Shutdown());
}
