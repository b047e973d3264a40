// The pixel-buffer draw on the machine's own OpenGL driver (Mesa llvmpipe through SDL's offscreen
// video driver): a sky box picture drawn in 2 x 2 tiles on a small window equals the same picture
// drawn once on a window of its size.

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/GLDriverLeaks.h"
#include "support/GoldenImage.h"
#include "support/ScopedEnv.h"
#include "support/TestNeeds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

GFXColor Color( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }

// Holds what must outlast a single capture: the environment settings and the log output to put
// back. Everything else is built and torn down inside Capture, which lets one test run it twice
// with different window sizes.
class RendererMultiViewMesa : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        KeepGLDriverLoaded();
        // The log's output is static state shared with other tests in the process, so it is saved
        // before being replaced and TearDown puts the same pointer back.
        pSavedOutput = Log::pOutputFile;
        Log::SetOutputFile(nullptr);
    }
    void TearDown( ) override { Log::SetOutputFile(pSavedOutput); }

    // A sky box corner seen by a window of W x H pixels and drawn into a picture of w x h pixels
    // (rows bottom first); false when there is no OpenGL
    bool Capture( uint16_t W, uint16_t H, uint16_t w, uint16_t h, GoldenImage::Image &oOut )
    {
        GFXDeviceContext::ResetCurrentForTests();
        Kernel &k = *Kernel::GetInstance();
        // Failures in this function use EXPECT, since gtest's ASSERT macros return no value and
        // cannot be used in a function returning bool.
        EXPECT_TRUE(k.Init(Kernel::kModeClient));
        // The driver is asked for only once Init has succeeded. A device on another driver counts
        // as no OpenGL: the drawing is skipped, but the shutdown below still runs.
        const bool bOpenGL = k.pGFXDevice->Init(0, 0, W, H, false, false, 0, false, nullptr, false, false, false) &&
                             k.pGFXDevice->GetDriver() == GFXDevice::kDriverOpenGL;
        if (bOpenGL)
        {
            GFXRenderTarget *pWindow = k.pGFXDevice->GetDefaultRenderTarget();
            if (k.pGFXDevice->GetCurrentRenderTarget() != pWindow) k.pGFXDevice->SetRenderTarget(pWindow);
            // Declared outside the inner block so that the textures outlive the renderer and the
            // scene that use them.
            std::vector<GFXTexture *> aTextures;
            {
                Renderer r(k.pGFXDevice);
                Scene *s = k.GetSceneFactory()->CreateTemporaryScene(nullptr);
                s->SetSkyBoxColor(Color(0xFFFFFFFF));
                Object *c = k.GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
                EXPECT_TRUE(s->AddObject(c));
                // Drops the creating reference. The camera is still used below, so from here on it
                // lives through the scene's hold on it.
                c->Release();
                s->SetActiveCamera(c);
                // Looking into a corner of the cube, slightly down: three faces and their edges in view
                Quaternion q;
                q.SetYawPitchRoll(0.6f, 0.35f, 0.0f);
                c->GetTransform().SetRotation(q, Transform::kGlobalSpace);
                // Same order as the setters below: +X, -X, +Y, -Y, +Z, -Z.
                const uint32_t aColors[6] = { 0xE04040FF, 0x40E040FF, 0x4040E0FF, 0xE0E040FF, 0x40E0E0FF, 0xE040E0FF };
                for (uint32_t i = 0; i < 6; ++i)
                {
                    GFXTexture *t = static_cast<GFXTexture *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeTexture));
                    std::vector<uint8_t> aPixels(16 * 16 * 4);
                    // Spreads the colour into R, G, B, A bytes, highest first: for 0xE04040FF the
                    // shifts 24, 16, 8 and 0 give E0, 40, 40, FF, repeated for 256 texels.
                    for (size_t j = 0; j < aPixels.size(); ++j) aPixels[j] = uint8_t(aColors[i] >> (24 - 8 * (j % 4)));
                    EXPECT_TRUE(t->CreateFromMemory(GFXTexture::kFormatR8G8B8A8, GFXTexture::kUsageStatic, 0, 16, 16, 1, aPixels.data(), aPixels.size(), 1, 0));
                    aTextures.push_back(t);
                }
                s->SetSkyBoxTexturePositiveX(aTextures[0]); s->SetSkyBoxTextureNegativeX(aTextures[1]);
                s->SetSkyBoxTexturePositiveY(aTextures[2]); s->SetSkyBoxTextureNegativeY(aTextures[3]);
                s->SetSkyBoxTexturePositiveZ(aTextures[4]); s->SetSkyBoxTextureNegativeZ(aTextures[5]);

                GFXPixelBuffer *p = nullptr;
                // The cast keeps the product unsigned; two uint16_t would be promoted to int,
                // which 65535 x 65535 overflows.
                EXPECT_TRUE(GFXPixelBuffer::Create(uint32_t(w) * h, GFXPixelBuffer::kPixelFormatR8G8B8A8, &p));
                // The picture size is independent of the window's: 256 x 192 on a 128 x 96 window
                // takes 2 x 2 tiles, on a 256 x 192 window just one.
                EXPECT_TRUE(r.DrawToPixelBuffer(s, w, h, p));
                EXPECT_TRUE(p->Lock(GFXPixelBuffer::kLockModeRead, 0, 0));
                // The image must be built before Unlock, while the locked pointer can still be
                // read.
                oOut = GoldenImage::FromRGBA(p->GetLockedData(0), w, h, true);
                p->Unlock();
                p->Release();
                for (auto pSet : { &Scene::SetSkyBoxTexturePositiveX, &Scene::SetSkyBoxTextureNegativeX, &Scene::SetSkyBoxTexturePositiveY,
                                   &Scene::SetSkyBoxTextureNegativeY, &Scene::SetSkyBoxTexturePositiveZ, &Scene::SetSkyBoxTextureNegativeZ })
                    (s->*pSet)(nullptr);
                s->Release();
            }
            for (GFXTexture *t : aTextures) t->Release();
        }
        // Reached with or without OpenGL, so the next Capture can initialise the same kernel
        // instance again.
        k.Shutdown();
        GFXDeviceContext::ResetCurrentForTests();
        return bOpenGL;
    }

    // As members, both settings are in place before SetUp and the test body run, hence before any
    // device is initialised.
    ScopedEnv oDriver { "SDL_VIDEODRIVER", "offscreen" };
    ScopedEnv oThreads { "LP_NUM_THREADS", "1" };
    FILE *pSavedOutput = nullptr;
};

TEST_F(RendererMultiViewMesa, TwoByTwoTilesEqualOneDraw)
{
    GoldenImage::Image oOnce, oTiled;
    // Only the first capture may skip the test; once it has found OpenGL, a failure of the second
    // is an error.
    if (!Capture(256, 192, 256, 192, oOnce)) VELMO_NEEDS(kMesa, "no OpenGL");
    ASSERT_TRUE(Capture(128, 96, 256, 192, oTiled));
    const GoldenImage::Stats s = GoldenImage::Compare(oOnce, oTiled);
    EXPECT_TRUE(GoldenImage::Passes(s)) << "mean " << s.fMean << ", max " << s.iMax << ", within 2: " << s.fWithin2;
    // The picture is not flat: three faces show
    EXPECT_LT(GoldenImage::CountColor(oOnce, 0xE04040), size_t(256) * 192);
    // Both pictures are written on a mismatch only, to the working directory, for comparison by
    // eye. The EXPECT above lets the test get this far.
    if (!GoldenImage::Passes(s)) { GoldenImage::WritePPM("multiview_once.ppm", oOnce); GoldenImage::WritePPM("multiview_tiled.ppm", oTiled); }
}

} // namespace
