// Frames of the renderer on the machine's own OpenGL driver (Mesa llvmpipe through SDL's offscreen
// video driver), read back through the render target's pixel-buffer copy: the clear colour, the
// mask bands, the blend fade and a sky box face, checked pixel by pixel.

#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererHUDManager.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/HighLevel/Rendering/RendererEffectManager.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "support/GFX2DTestDevice.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GLDriverLeaks.h"
#include "support/GoldenImage.h"
#include "support/RendererMesaFixture.h"
#include "support/ScopedEnv.h"
#include "support/TestNeeds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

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
        if (!d.InitOpenGL(kWidth, kHeight)) VELMO_NEEDS(kMesa, "no OpenGL");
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
    // The frame as drawn, through the engine's own read-back
    GoldenImage::Image Read( )                                      { return ReadRenderTarget(*pWindow, kWidth, kHeight); }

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

TEST_F(RendererMesa, SnappedHUDRectangleCoversWholePixelsOnly)
{
    HUDTree *t = Memory::New<HUDTree>();
    HUDElement *e = t->CreateElement(HUDElement::kComponentTypePicture, nullptr);
    e->SetPosition(Vector2(0.013f, 0.021f));                        // edges between pixel centres before snapping
    e->SetSize(Vector2(0.5f, 0.5f));                                // 64 x 48 pixels
    e->SetBackgroundColor(Color(0xFFFFFFFF));
    e->SetBorderColor(Color(0x00000000));
    e->SetAdjustedToNearestPixels(true);
    r->SetDefaultClearColor(Color(0x000000FF));
    r->GetHUDManager()->DrawTree(t);
    ASSERT_TRUE(r->Draw(static_cast<Scene *>(nullptr), true));
    const GoldenImage::Image a = Read();
    EXPECT_EQ(GoldenImage::CountColor(a, 0xFFFFFF), size_t(64) * 48);
    EXPECT_EQ(GoldenImage::CountColor(a, 0x000000), size_t(kWidth) * kHeight - size_t(64) * 48);   // no partly covered pixel
    t->Release();
}

TEST_F(RendererMesa, QueuedTextShadowSitsOneAndAHalfPixelsRightAndDown)
{
    // A font whose glyphs are opaque white cells: the text shows as a white block, its shadow as a
    // dark block 3 / width units right and 3 / height units down (one and a half pixels, the 2D space
    // spanning two units), over a grey frame
    std::vector<uint8_t> aWhite(256 * 256 * 4, 255);
    GFXHandle hTexture = 0, hPixels = 0, hSecond = 0;
    ASSERT_TRUE(d.CreateHardwareTexture2D(hTexture, 3, 256, 256, 1, 0, 0, aWhite.data(), aWhite.size(), 3, hPixels, hSecond, 0));
    {
        GFX2DTest::SizedTexture oTexture(hTexture, 256, 256, true, false);
        GFXFont *pFont = nullptr;
        ASSERT_TRUE(GFXFont::Create(GFXFont::kFontTypeStatic, &pFont));
        pFont->StaticFontSetTexture(&oTexture);
        pFont->StaticFontSetGlyphWidth('A', 0.5f);
        r->SetDefaultClearColor(Color(0x808080FF));
        r->GetHUDManager()->DrawTextA(Vector2(-1.0f, -0.5f), Vector2(0.0f, 0.0f), "A", pFont, 1);
        ASSERT_TRUE(r->Draw(static_cast<Scene *>(nullptr), true));
        const GoldenImage::Image a = Read();
        // The glyph's right edge and top edge, in the row and column through its middle
        const int yMid = kHeight * 5 / 8, xMid = 4;
        int xRight = -1, yTop = -1;
        for (int x = 0; x < kWidth; ++x) if (a.At(x, yMid)[0] == 255) xRight = x;
        for (int y = kHeight - 1; y >= 0; --y) if (a.At(xMid, y)[0] == 255) yTop = y;
        ASSERT_GT(xRight, 0);
        ASSERT_GT(yTop, 0);
        EXPECT_LT(a.At(xRight + 1, yMid)[0], 40);                   // black at alpha 192 over grey 128
        EXPECT_EQ(a.At(xRight + 3, yMid)[0], 128);
        EXPECT_EQ(a.At(xRight + 1, yTop)[0], 128);                  // the shadow starts lower
        EXPECT_LT(a.At(xRight + 1, yTop + 3)[0], 40);
        pFont->StaticFontSetTexture(nullptr);
        pFont->Release();
    }
    d.DestroyHardwareTexture2D(hTexture, hPixels, hSecond);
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

namespace {

// A scene of the kernel's factories drawn on the kernel's device, on OpenGL
class RendererSkyBoxMesa : public RendererMesaFixture
{
protected:
    void SetUp( ) override                                          { StartRenderer(kWidth, kHeight); }
    void ReleaseResources( ) override                               { if (s) s->Release(); s = nullptr; }
    // A scene with a white sky box and an active camera (returned; null on failure)
    Object *NewSkyScene( )
    {
        s = k.GetSceneFactory()->CreateTemporaryScene(nullptr);
        EXPECT_NE(s, nullptr);
        if (s == nullptr) return nullptr;
        s->SetSkyBoxColor(Color(0xFFFFFFFF));
        Object *c = k.GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
        EXPECT_NE(c, nullptr);
        if (c == nullptr) return nullptr;
        EXPECT_TRUE(s->AddObject(c));
        c->Release();
        s->SetActiveCamera(c);
        return c;
    }

    // Looking into a corner of the cube, slightly down: three faces of six colours and their edges
    GoldenImage::Image SixFaces( )
    {
        Object *c = NewSkyScene();
        EXPECT_NE(c, nullptr);
        if (c == nullptr) return GoldenImage::Image();
        Quaternion q;
        q.SetYawPitchRoll(0.6f, 0.35f, 0.0f);
        c->GetTransform().SetRotation(q, Transform::kGlobalSpace);
        s->SetSkyBoxTexturePositiveX(Solid(0xE04040FF));
        s->SetSkyBoxTextureNegativeX(Solid(0x40E040FF));
        s->SetSkyBoxTexturePositiveY(Solid(0x4040E0FF));
        s->SetSkyBoxTextureNegativeY(Solid(0xE0E040FF));
        s->SetSkyBoxTexturePositiveZ(Solid(0x40E0E0FF));
        s->SetSkyBoxTextureNegativeZ(Solid(0xE040E0FF));
        EXPECT_TRUE(r->Draw(s, true));
        const GoldenImage::Image a = Read();
        for (auto pSet : { &Scene::SetSkyBoxTexturePositiveX, &Scene::SetSkyBoxTextureNegativeX, &Scene::SetSkyBoxTexturePositiveY,
                           &Scene::SetSkyBoxTextureNegativeY, &Scene::SetSkyBoxTexturePositiveZ, &Scene::SetSkyBoxTextureNegativeZ })
            (s->*pSet)(nullptr);
        return a;
    }

    Scene *s = nullptr;
};

TEST_F(RendererSkyBoxMesa, OneTexturedFaceChangesOnlyItsRegion)
{
    Object *c = NewSkyScene();
    ASSERT_NE(c, nullptr);
    s->SetBackgroundColor(Color(0x000000FF));
    // Turned 45 degrees about the vertical: the edge between the front face and a side face runs
    // down the middle of the frame
    Quaternion q;
    q.SetAxisAngle(Vector3(0.0f, 1.0f, 0.0f), 0.78539816f);
    c->GetTransform().SetRotation(q, Transform::kGlobalSpace);

    ASSERT_TRUE(r->Draw(s, true));
    GoldenImage::Image a = Read();
    EXPECT_EQ(GoldenImage::CountColor(a, 0x000000), size_t(kWidth) * kHeight);     // no sky box: the clear colour

    s->SetSkyBoxTextureNegativeZ(Solid(0xFF2020FF));
    ASSERT_TRUE(r->Draw(s, true));
    a = Read();
    int iLeft = 0, iRight = 0;
    for (int y = 0; y < kHeight; ++y)
    {
        for (int x = 0; x < kWidth / 2 - 4; ++x) iLeft += a.At(x, y)[0] != 0;
        for (int x = kWidth / 2 + 4; x < kWidth; ++x) iRight += a.At(x, y)[0] != 0;
    }
    const int iHalf = (kWidth / 2 - 4) * kHeight;
    EXPECT_TRUE((iLeft == 0 && iRight == iHalf) || (iLeft == iHalf && iRight == 0)) << iLeft << " " << iRight;
    s->SetSkyBoxTextureNegativeZ(nullptr);
}

TEST_F(RendererSkyBoxMesa, SixFacesMatchTheirGoldenImage)
{
    EXPECT_TRUE(GoldenImage::MatchesGolden(SixFaces(), "renderer_skybox"));
}

// Drawn twice, each time from scratch on a kernel started afresh: the same pixels
TEST_F(RendererSkyBoxMesa, SixFacesDrawTheSamePixelsTwice)
{
    GoldenImage::Image a[2];
    for (GoldenImage::Image &o : a)
    {
        Stop();
        SetUp();
        ASSERT_TRUE(Started());
        o = SixFaces();
    }
    EXPECT_TRUE(GoldenImage::Identical(a[0], a[1]));
}

} // namespace
