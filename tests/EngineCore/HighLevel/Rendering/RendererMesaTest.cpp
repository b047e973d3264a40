// Frames of the renderer on the machine's own OpenGL driver (Mesa llvmpipe through SDL's offscreen
// video driver), read back through the render target's pixel-buffer copy: the clear colour, the
// mask bands and the blend fade, checked pixel by pixel.

#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererEffectManager.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXRenderTargetTestAccess.h"
#include "support/GLDriverLeaks.h"
#include "support/GoldenImage.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace Corvane::EngineCore;

namespace {

constexpr uint16_t kWidth = 256, kHeight = 192;

GFXColor Color( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }

class RendererMesa : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        KeepGLDriverLoaded();
        GFXDeviceContext::ResetCurrentForTests();
        ASSERT_TRUE(d.Init(0, 0, kWidth, kHeight, false, false, 0, false, nullptr, false, false, false));
        ASSERT_EQ(d.GetDriver(), GFXDevice::kDriverOpenGL);
        pWindow = d.GetDefaultRenderTarget();
        ASSERT_NE(pWindow, nullptr);
        if (d.GetCurrentRenderTarget() != pWindow) d.SetRenderTarget(pWindow);
        r = std::make_unique<Renderer>(&d);
    }
    void TearDown( ) override
    {
        r.reset();
        EXPECT_TRUE(d.Shutdown());
        GFXDeviceContext::ResetCurrentForTests();
    }
    // The frame as drawn, through the engine's own read-back (rows bottom-up, flipped once)
    GoldenImage::Image Read( )
    {
        GFXPixelBuffer *p = nullptr;
        EXPECT_TRUE(GFXPixelBuffer::Create(uint32_t(kWidth) * kHeight, GFXPixelBuffer::kPixelFormatR8G8B8A8, &p));
        GoldenImage::Image o;
        if (p == nullptr) return o;
        EXPECT_TRUE(GFXRenderTargetTestAccess::CopyToPixelBuffer_GL(*pWindow, p, 0, 0, kWidth, kHeight));
        EXPECT_TRUE(p->Lock(GFXPixelBuffer::kLockModeRead, 0, uint32_t(kWidth) * kHeight));
        o = GoldenImage::FromRGBA(p->GetLockedData(0), kWidth, kHeight, true);
        p->Unlock();
        p->Release();
        return o;
    }

    ScopedEnv oDriver { "SDL_VIDEODRIVER", "offscreen" };
    ScopedEnv oThreads { "LP_NUM_THREADS", "1" };
    GFXDeviceTestAccess d;
    GFXRenderTarget *pWindow = nullptr;
    std::unique_ptr<Renderer> r;
};

TEST_F(RendererMesa, ClearColourIsExact)
{
    r->SetDefaultClearColor(Color(0x336699FF));
    ASSERT_TRUE(r->Draw(static_cast<Scene *>(nullptr), true));
    const GoldenImage::Image a = Read();
    EXPECT_EQ(GoldenImage::CountColor(a, 0x336699), size_t(kWidth) * kHeight);
}

TEST_F(RendererMesa, MaskBandsCoverATenthOfTheScreenEach)
{
    r->SetDefaultClearColor(Color(0xFFFFFFFF));
    // Horizontal bands: 192 rows, a tenth is 19.2 rows; pixel centres inside the band count
    r->GetEffectManager()->SetMaskMode(RendererEffectManager::kMaskModeHorizontal);
    ASSERT_TRUE(r->Draw(static_cast<Scene *>(nullptr), true));
    GoldenImage::Image a = Read();
    for (int y = 0; y < kHeight; ++y)
    {
        const bool bBand = y < 19 || y >= kHeight - 19;
        EXPECT_TRUE(GoldenImage::RowIsColor(a, y, bBand ? 0x000000 : 0xFFFFFF)) << "row " << y;
    }
    // Vertical bands: 256 columns, 25.6 each side
    r->GetEffectManager()->SetMaskMode(RendererEffectManager::kMaskModeVertical);
    ASSERT_TRUE(r->Draw(static_cast<Scene *>(nullptr), true));
    a = Read();
    EXPECT_EQ(GoldenImage::CountColor(a, 0x000000), size_t(2 * 26) * kHeight);
    for (int x : { 0, 25, 230, 255 }) EXPECT_EQ(a.At(x, 100)[0], 0) << x;
    for (int x : { 26, 128, 229 }) EXPECT_EQ(a.At(x, 100)[0], 255) << x;
}

TEST_F(RendererMesa, BlendFadeMixesTheFadeColourOverTheFrame)
{
    r->SetDefaultClearColor(Color(0x0000FFFF));
    r->GetEffectManager()->SetFadeMode(RendererEffectManager::kFadeModeBlend);
    r->GetEffectManager()->SetFadeColor(Color(0xFF0000FF));
    r->GetEffectManager()->SetFadeFactor(0.25f);
    ASSERT_TRUE(r->Draw(static_cast<Scene *>(nullptr), true));
    const GoldenImage::Image a = Read();
    const uint8_t *p = a.At(kWidth / 2, kHeight / 2);
    EXPECT_NEAR(p[0], 64, 1);                       // 255 x 0.25
    EXPECT_EQ(p[1], 0);
    EXPECT_NEAR(p[2], 191, 1);                      // 255 x 0.75
    EXPECT_EQ(GoldenImage::CountColor(a, (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]), size_t(kWidth) * kHeight);

    // Fade mode 2 leaves the previous frame alone
    r->SetDefaultClearColor(Color(0x00FF00FF));
    r->GetEffectManager()->SetFadeMode(RendererEffectManager::FadeMode(2));
    ASSERT_TRUE(r->Draw(static_cast<Scene *>(nullptr), true));
    const GoldenImage::Image b = Read();
    EXPECT_EQ(b.aRGB, a.aRGB);
}

} // namespace
