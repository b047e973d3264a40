// 2D shapes, text and the colour over the viewport drawn on the machine's own OpenGL driver (Mesa
// llvmpipe, SDL's offscreen video driver), read back at chosen pixels.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXFont.h"
#include "support/GFX2DTestDevice.h"
#include "support/GLDriverLeaks.h"
#include "support/ScopedEnv.h"
#include "support/TestNeeds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace Corvane::EngineCore;
using Ctx = GFXDeviceContext;

namespace {

constexpr int kSize = 64;

GFXColor Color( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }

class GFXDevice2DMesa : public ::testing::Test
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
    }
    void TearDown( ) override
    {
        d.EndScene();
        d.Shutdown();
    }
    // The frame cleared to black, then read back after the drawing
    void Clear( ) { d.Clear(true, true, false, true, Color(0x000000FF), true, true, true, true); }
    void Read( )
    {
        aPixels.assign(kSize * kSize * 4, 0);
        GLEntryPoints::oTable.glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, aPixels.data());
        EXPECT_EQ(GLEntryPoints::oTable.glGetError(), GLenum(GL_NO_ERROR));
    }
    // Pixel (x, y) from the bottom left against red, green, blue within a tolerance
    void Expect( int x, int y, int r, int g, int b, int iTolerance = 2 )
    {
        const uint8_t *p = &aPixels[4 * (kSize * y + x)];
        EXPECT_LE(std::abs(p[0] - r), iTolerance) << "red at " << x << ", " << y << ": " << int(p[0]);
        EXPECT_LE(std::abs(p[1] - g), iTolerance) << "green at " << x << ", " << y << ": " << int(p[1]);
        EXPECT_LE(std::abs(p[2] - b), iTolerance) << "blue at " << x << ", " << y << ": " << int(p[2]);
    }

    ScopedEnv oDriver { "SDL_VIDEODRIVER", "offscreen" };
    GFX2DTest::Device2D d;
    std::vector<uint8_t> aPixels;
};

} // namespace

TEST_F(GFXDevice2DMesa, OpaqueAndBlendedRectangles)
{
    Clear();
    ASSERT_TRUE(d.Draw2DBegin(false, 1.0f));
    // 0x80 is the texture's full value: red over the left half, opaque (cached quad)
    ASSERT_TRUE(d.Draw2DRectangle(Vector2(-1, -1), Vector2(0, 1), 0, true, Color(0x800000FF), 0, nullptr, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 4));
    // Green at half opacity over the right half, cut at its top quarter (written vertices)
    ASSERT_TRUE(d.Draw2DRectangle(Vector2(0, -1), Vector2(1, 1), 0, true, Color(0x00800080), 0, nullptr, 0, 0, 0.25f, 0, 0, 0, 1, 1, 1, 1, 4));
    ASSERT_TRUE(d.Draw2DEnd());
    Read();
    Expect(8, 48, 255, 0, 0);
    Expect(8, 8, 255, 0, 0);
    Expect(48, 24, 0, 128, 0, 3);
    Expect(48, 60, 0, 0, 0);                                    // above the cut
}

TEST_F(GFXDevice2DMesa, RoundRectangleAndEllipseOutline)
{
    Clear();
    ASSERT_TRUE(d.Draw2DBegin(false, 1.0f));
    ASSERT_TRUE(d.Draw2DRoundRectangle(Vector2(-1, -1), Vector2(0, 0), 0, true, Color(0x808080FF), 0, nullptr, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 4, 0.4f));
    ASSERT_TRUE(d.Draw2DEllipsoid(Vector2(0, 0), Vector2(0.875f, 0.875f), 0, false, Color(0x808080FF), 0, nullptr, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 4,
                                  0.0f, 6.2831855f));
    ASSERT_TRUE(d.Draw2DEnd());
    Read();
    Expect(16, 16, 255, 255, 255);                              // inside the rounded rectangle
    Expect(0, 0, 0, 0, 0);                                      // its cut-off corner
    Expect(0, 16, 255, 255, 255);                               // the straight left edge
    Expect(46, 46, 0, 0, 0);                                    // the ellipse's inside stays dark
    int iTop = 0, iRight = 0;                                   // its outline at the top and right
    for (int y = 58; y < 62; ++y) iTop += aPixels[4 * (kSize * y + 46)] > 60;
    for (int x = 58; x < 62; ++x) iRight += aPixels[4 * (kSize * 46 + x)] > 60;
    EXPECT_GE(iTop, 1);
    EXPECT_GE(iRight, 1);
}

TEST_F(GFXDevice2DMesa, LineOfText)
{
    // A font texture of opaque white cells: every glyph shows as a white quad of its width
    std::vector<uint8_t> aWhite(256 * 256 * 4, 255);
    GFXHandle hTexture = 0, hPixels = 0, hSecond = 0;
    ASSERT_TRUE(d.CreateHardwareTexture2D(hTexture, 3, 256, 256, 1, 0, 0, aWhite.data(), aWhite.size(), 3, hPixels, hSecond, 0));
    {
        GFX2DTest::SizedTexture oTexture(hTexture, 256, 256, true, false);
        GFXFont *pFont = nullptr;
        ASSERT_TRUE(GFXFont::Create(GFXFont::kFontTypeStatic, &pFont));
        pFont->StaticFontSetTexture(&oTexture);
        pFont->StaticFontSetGlyphWidth('A', 0.5f);
        Clear();
        ASSERT_TRUE(d.Draw2DBegin(false, 1.0f));
        // Box (-1, -1) to (1, 0), glyphs one box high: cells 32 pixels square ('A' 16 wide)
        ASSERT_TRUE(d.Draw2DText(Vector2(-1, -1), Vector2(1, 0), 0.0f, "AH", false, false, pFont, Color(0x808080FF), 0, 1.0f, 1, 0,
                                 false, 0.0f, 0.0f, 0xFFFF, Color(0), 0, 0xFFFF, 0, 0, 0, 0, 0, 0, false, false, nullptr));
        ASSERT_TRUE(d.Draw2DEnd());
        Read();
        Expect(8, 16, 255, 255, 255);                           // 'A'
        Expect(24, 16, 255, 255, 255);                          // 'H' from x = 16
        Expect(56, 16, 0, 0, 0);                                // after the text
        Expect(4, 48, 0, 0, 0);                                 // above the box
        pFont->StaticFontSetTexture(nullptr);
        pFont->Release();
    }
    d.DestroyHardwareTexture2D(hTexture, hPixels, hSecond);
}

TEST_F(GFXDevice2DMesa, BlendColorLaysTheColourOverTheViewport)
{
    Clear();
    ASSERT_TRUE(d.BlendColor(Color(0xFF8000FF), 0.5f));
    Read();
    // Halved, doubled again, at alpha 127/255 over black
    Expect(0, 0, 127, 64, 0, 3);
    Expect(63, 63, 127, 64, 0, 3);
    EXPECT_FALSE(d.bDrawing2D);
}

namespace {

// A 4 x 4 texture of one colour, made and destroyed through the device
struct PlainTexture : GFXTexture
{
    PlainTexture( GFXDevice &d, uint32_t v ) : oDevice(d)
    {
        iWidth = iHeight = 4;
        eFormat = kFormatR8G8B8A8;
        std::vector<uint8_t> a(4 * 4 * 4);
        for (size_t i = 0; i < a.size(); i += 4)
            for (int k = 0; k < 4; ++k) a[i + k] = uint8_t(v >> (24 - 8 * k));
        GFXHandle h = 0;
        bOK = d.CreateHardwareTexture2D(h, kFormatR8G8B8A8, 4, 4, 1, 0, 0, a.data(), a.size(), kFormatR8G8B8A8, hPixels, hSecond, 0);
        iHardwareHandle = h;
    }
    ~PlainTexture( ) override
    {
        GFXHandle h = iHardwareHandle;
        if (h != 0) oDevice.DestroyHardwareTexture2D(h, hPixels, hSecond);
        iHardwareHandle = 0;
    }
    GFXDevice  &oDevice;
    GFXHandle   hPixels = 0, hSecond = 0;
    bool        bOK = false;
};

} // namespace

// Texture creation binds the new texture behind the device's state cache: the next draw with the
// texture of the draw before still shows that texture, not the new one
TEST_F(GFXDevice2DMesa, ATextureMadeBetweenTwoDrawsDoesNotReplaceTheirs)
{
    PlainTexture oRed(d, 0xFF0000FF);
    ASSERT_TRUE(oRed.bOK);
    Clear();
    ASSERT_TRUE(d.Draw2DBegin(false, 1.0f));
    ASSERT_TRUE(d.Draw2DRectangle(Vector2(-1, -1), Vector2(0, 1), 0, true, Color(0x808080FF), 0, &oRed, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 4));
    PlainTexture oGreen(d, 0x00FF00FF);
    ASSERT_TRUE(oGreen.bOK);
    ASSERT_TRUE(d.Draw2DRectangle(Vector2(0, -1), Vector2(1, 1), 0, true, Color(0x808080FF), 0, &oRed, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 4));
    ASSERT_TRUE(d.Draw2DEnd());
    Read();
    Expect(8, 32, 255, 0, 0);
    Expect(48, 32, 255, 0, 0);
}
