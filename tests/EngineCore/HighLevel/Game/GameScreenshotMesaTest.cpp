// Screenshots of a real frame on the machine's own OpenGL driver (Mesa llvmpipe through SDL's
// offscreen video driver): a frame whose top band is red comes out with red on top as BMP, TGA
// and JPEG, read back through the image readers.

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"
#include "support/RendererMesaFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace Corvane::EngineCore;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr uint16_t kWidth = 128, kHeight = 96;

GFXColor Color( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }

Bytes aSaved;
bool OnSave( GamePlayer *, const String &, const Buffer &b, void * )
{
    aSaved.assign(b.GetData(), b.GetData() + b.GetDataSize());
    return true;
}

// Whether a row of R, G, B pixels (stride m) is within 8 of a colour
bool RowIs( const uint8_t *p, uint32_t m, uint8_t r, uint8_t g, uint8_t b )
{
    for (uint32_t x = 0; x < kWidth; ++x, p += m)
        if (std::abs(p[0] - r) > 8 || std::abs(p[1] - g) > 8 || std::abs(p[2] - b) > 8) return false;
    return true;
}

class GameScreenshotMesa : public RendererMesaFixture
{
protected:
    void SetUp( ) override
    {
        StartKernel(kWidth, kHeight);
        if (!Started()) return;
        k.pMainRenderTarget = pWindow;
        k.pMainRenderTarget->AddRef();                              // the kernel's reference
        g = k.pGameFactory->CreateEmptyGame();
        ASSERT_NE(g, nullptr);
        ASSERT_NE(g->CreatePlayer(0, 0, 0), nullptr);
        g->SetPlayerFileSaveCallback(OnSave, nullptr);
    }
    void ReleaseResources( ) override                               { if (g) g->Release(); }
    // Blue below, red over the top half
    void DrawFrame( )
    {
        GFXDevice *d = k.pGFXDevice;
        *d->GetClearColor() = Color(0x0000FFFF);
        ASSERT_TRUE(d->BeginScene(true, true, true));
        ASSERT_TRUE(d->Draw2DBegin(false, 1.0f));
        d->Draw2DRectangle(Vector2(-1.0f, 0.0f), Vector2(1.0f, 1.0f), 0.0f, true, Color(0xFF0000FF), 0, nullptr,
                           0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, 0, 0);
        d->Draw2DEnd();
        d->EndScene();
    }

    Game *g = nullptr;
};

TEST_F(GameScreenshotMesa, RedTopBandStaysOnTopInEveryFormat)
{
    DrawFrame();
    const uint32_t n = uint32_t(kWidth) * kHeight;

    // BMP: the decoder gives rows top first, blue, green, red
    aSaved.clear();
    ASSERT_TRUE(g->TakeScreenshot(String("shot.bmp"), false, 0, 0));
    Bytes a(n * 3);
    ASSERT_TRUE(ImageUtils::DecompressBMP(aSaved.data(), uint32_t(aSaved.size()), kWidth, kHeight, a.data()));
    EXPECT_TRUE(RowIs(&a[0], 3, 0, 0, 255));                                    // top row red
    EXPECT_TRUE(RowIs(&a[size_t(kHeight - 1) * kWidth * 3], 3, 255, 0, 0));    // bottom row blue

    // TGA: rows bottom first, red, green, blue
    aSaved.clear();
    ASSERT_TRUE(g->TakeScreenshot(String("shot.tga"), false, 0, 0));
    uint32_t w = 0, h = 0, m = 0;
    ASSERT_TRUE(ImageUtils::ReadHeaderInfosTGA(aSaved.data(), uint32_t(aSaved.size()), w, h, m));
    ASSERT_EQ(w, kWidth); ASSERT_EQ(h, kHeight);
    Bytes t(n * m);
    ASSERT_TRUE(ImageUtils::DecompressTGA(aSaved.data(), uint32_t(aSaved.size()), w, h, t.data()));
    EXPECT_TRUE(RowIs(&t[size_t(kHeight - 1) * kWidth * m], m, 255, 0, 0));
    EXPECT_TRUE(RowIs(&t[0], m, 0, 0, 255));

    // JPEG: rows bottom first, red, green, blue, within the compression's tolerance
    aSaved.clear();
    ASSERT_TRUE(g->TakeScreenshot(String("shot.jpg"), false, 0, 0));
    Bytes j(n * 3);
    ASSERT_TRUE(ImageUtils::DecompressJPG(aSaved.data(), uint32_t(aSaved.size()), kWidth, kHeight, j.data()));
    EXPECT_TRUE(RowIs(&j[size_t(kHeight - 1) * kWidth * 3], 3, 255, 0, 0));
    EXPECT_TRUE(RowIs(&j[0], 3, 0, 0, 255));
}

} // namespace
