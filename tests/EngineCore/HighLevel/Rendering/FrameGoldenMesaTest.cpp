// Reference frames of the renderer on Mesa llvmpipe (SDL's offscreen driver), compared with the
// golden images in tests/data/golden: the cleared frame and a queued HUD text in a dynamic font
// (DejaVu Sans). Deterministic: one rasteriser thread, a fixed 256 x 192 target, no anti-aliasing.

#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererHUDManager.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "support/GFXRenderTargetTestAccess.h"
#include "support/GLDriverLeaks.h"
#include "support/GoldenImage.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

using namespace Corvane::EngineCore;

namespace {

constexpr uint16_t kWidth = 256, kHeight = 192;
constexpr const char *kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

GFXColor Color( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }

class FrameGoldenMesa : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        KeepGLDriverLoaded();
        GFXDeviceContext::ResetCurrentForTests();
        pSavedOutput = Log::pOutputFile;
        Log::SetOutputFile(nullptr);
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        ASSERT_TRUE(k.pGFXDevice->Init(0, 0, kWidth, kHeight, false, false, 0, false, nullptr, false, false, false));
        ASSERT_EQ(k.pGFXDevice->GetDriver(), GFXDevice::kDriverOpenGL);
        pWindow = k.pGFXDevice->GetDefaultRenderTarget();
        ASSERT_NE(pWindow, nullptr);
        if (k.pGFXDevice->GetCurrentRenderTarget() != pWindow) k.pGFXDevice->SetRenderTarget(pWindow);
        r = std::make_unique<Renderer>(k.pGFXDevice);
    }
    void TearDown( ) override
    {
        r.reset();
        if (pFont) pFont->Release();
        k.Shutdown();
        GFXDeviceContext::ResetCurrentForTests();
        Log::SetOutputFile(pSavedOutput);
    }
    // The frame as drawn, read back through the render target (rows bottom-up, flipped once)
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
    GFXFont *DejaVu( )
    {
        std::ifstream f(kDejaVu, std::ios::binary);
        const std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        if (s.empty() || !GFXFont::Create(GFXFont::kFontTypeDynamic, &pFont)) return nullptr;
        pFont->DynamicFontSetPreferredTextureSize(512);
        return pFont->DynamicFontSetData(s.data(), uint32_t(s.size())) ? pFont : nullptr;
    }

    ScopedEnv oDriver { "SDL_VIDEODRIVER", "offscreen" };
    ScopedEnv oThreads { "LP_NUM_THREADS", "1" };
    Kernel &k = *Kernel::GetInstance();
    GFXRenderTarget *pWindow = nullptr;
    std::unique_ptr<Renderer> r;
    GFXFont *pFont = nullptr;
    FILE *pSavedOutput = nullptr;
};

TEST_F(FrameGoldenMesa, ClearedFrame)
{
    r->SetDefaultClearColor(Color(0x336699FF));
    ASSERT_TRUE(r->Draw(static_cast<Scene *>(nullptr), true));
    const GoldenImage::Image a = Read();
    EXPECT_EQ(GoldenImage::CountColor(a, 0x336699), size_t(kWidth) * kHeight);
    EXPECT_TRUE(GoldenImage::MatchesGolden(a, "frame_clear"));
}

TEST_F(FrameGoldenMesa, QueuedTextInADynamicFont)
{
    GFXFont *f = DejaVu();
    ASSERT_NE(f, nullptr) << kDejaVu << " (fonts-dejavu-core)";
    r->SetDefaultClearColor(Color(0x404040FF));
    // Queued texts are not UTF-8: each byte is its own character (here Latin-1 letters)
    r->GetHUDManager()->DrawTextA(Vector2(-0.9f, 0.2f), Vector2(0.9f, 0.8f), "Velmo 42", f, 1);
    r->GetHUDManager()->DrawTextA(Vector2(-0.9f, -0.6f), Vector2(0.9f, 0.0f), "\xC5\xE9 gjq?", f, 1);
    ASSERT_TRUE(r->Draw(static_cast<Scene *>(nullptr), true));
    const GoldenImage::Image a = Read();
    // White glyphs and their dark shadows over the grey frame
    EXPECT_GT(GoldenImage::CountColor(a, 0xFFFFFF), 200u);
    EXPECT_LT(GoldenImage::CountColor(a, 0x404040), size_t(kWidth) * kHeight);
    EXPECT_TRUE(GoldenImage::MatchesGolden(a, "hud_text_dejavu"));
}

} // namespace
