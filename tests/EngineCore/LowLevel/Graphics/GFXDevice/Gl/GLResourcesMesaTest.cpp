// The OpenGL back-end's resources on the machine's own driver (Mesa llvmpipe, SDL's offscreen
// video driver): textures uploaded and read back, off-screen objects drawn into.

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "Platform/GLPlatform.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GLDriverLeaks.h"
#include "support/ScopedEnv.h"
#include "support/TestNeeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Wraps a bare device handle so that it can be passed where the device expects a GFXTexture. The
// handle is borrowed: the test creates and destroys it through the device. The size stays 0 where
// a test does not look at the surface size.
struct TestTexture : GFXTexture
{
    TestTexture( Usage e, GFXHandle h, uint16_t w = 0, uint16_t h2 = 0 )
    {
        eUsage = e;
        iHardwareHandle = h;
        iWidth = w;
        iHeight = h2;
    }
    // Cleared before the base destructor runs, which then finds no handle here; the texture stays
    // the test's to destroy.
    ~TestTexture( ) override { iHardwareHandle = 0; }
};

// The driver's own texture read-back (not in the engine's table)
void DriverGetTexImage( GLenum eTarget, GLenum eFormat, GLenum eType, void *p )
{
    using PFN = void (GLAPIENTRY *)( GLenum, GLint, GLenum, GLenum, void * );
    // Reads level 0 of the texture bound to eTarget, so the caller binds it first and supplies
    // memory for the whole level.
    reinterpret_cast<PFN>(GLPlatform::GetInstance()->GetProcAddress("glGetTexImage"))(eTarget, 0, eFormat, eType, p);
}

class GLResourcesMesaTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        KeepGLDriverLoaded();
        GFXDeviceContext::ResetCurrentForTests();
        // The viewport test relies on this 64 x 64 window size when it checks the surface after
        // unbinding.
        if (!d.InitOpenGL(64, 64)) VELMO_NEEDS(kMesa, "no OpenGL");
    }
    void TearDown( ) override { EXPECT_TRUE(d.Shutdown()); }

    // Starts at -1, so a query that writes nothing cannot pass for the 0 or GL_NONE that several
    // checks expect.
    GLint Integer( GLenum e ) { GLint i = -1; GLEntryPoints::oTable.glGetIntegerv(e, &i); return i; }

    // The texture's level 0 as RGBA bytes, read through a framebuffer object
    std::vector<uint8_t> ReadThroughFramebuffer( GFXHandle hTexture, uint32_t w, uint32_t h )
    {
        TestTexture oColor(GFXTexture::kUsageRenderTarget, hTexture);
        GFXHandle hDepth = 0, hSecond = 0;
        // A temporary depth render buffer of the same size completes the pair; it is needed for
        // this one read only.
        EXPECT_TRUE(d.CreateHardwareRenderBuffer(hDepth, 16, w, h, hSecond));
        TestTexture oDepth(GFXTexture::kUsageRenderBuffer, hDepth);
        GFXHandle hObject = 0;
        // If the object cannot be made or enabled, the caller gets these zeros and not pixels of
        // the window.
        std::vector<uint8_t> a(w * h * 4, 0);
        EXPECT_TRUE(d.CreateRenderToFramebufferObject(&oColor, &oDepth, nullptr, &hObject));
        if (hObject != 0 && d.EnableRenderToFramebuffer(hObject))
        {
            EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING_EXT), GLint(hObject));
            // A row has w * 4 bytes, a multiple of OpenGL's default pack alignment of 4, so the
            // rows come back without padding.
            GLEntryPoints::oTable.glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE, a.data());
            EXPECT_TRUE(d.DisableRenderToFramebuffer());
            EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING_EXT), 0);
        }
        // The object goes before the render buffer attached to it; the colour texture is left to
        // the caller.
        d.DestroyRenderToFramebufferObject(&hObject);
        d.DestroyHardwareRenderBuffer(hDepth, hSecond);
        return a;
    }

    GFXDeviceTestAccess d;
    // Built after d but still before SetUp, which is early enough because SDL reads the variable
    // when its video part starts in InitOpenGL.
    ScopedEnv           oDriver { "SDL_VIDEODRIVER", "offscreen" };
};

} // namespace

TEST_F(GLResourcesMesaTest, ColourTexturesReadBackThroughAFramebufferObject)
{
    // Four texels make a 565 row of 8 bytes, so even the 16-bit rows fit the default unpack
    // alignment of 4 without padding.
    const uint32_t w = 4, h = 2;
    // Per format: the bytes uploaded and the RGBA bytes expected back
    std::vector<uint8_t> aRGBA, aBGRA, a565;
    std::vector<uint8_t> aExpectRGBA, aExpectBGRA, aExpect565;
    for (uint32_t i = 0; i < w * h; ++i)
    {
        // The channels differ and change from texel to texel, so swapped channels or shifted
        // texels show: texel 1 is (30, 235, 8), texel 7 is (210, 115, 50).
        const uint8_t r = uint8_t(i * 30), g = uint8_t(255 - i * 20), b = uint8_t(i * 7 + 1);
        aRGBA.insert(aRGBA.end(), { r, g, b, 255 });
        aExpectRGBA.insert(aExpectRGBA.end(), { r, g, b, 255 });
        aBGRA.insert(aBGRA.end(), { b, g, r, 255 });        // bytes B, G, R, A in memory
        aExpectBGRA.insert(aExpectBGRA.end(), { r, g, b, 255 });
        // 565: full red or green or blue, exact after expansion
        const uint16_t aColors[3] = { 0xF800, 0x07E0, 0x001F };
        const uint16_t c = aColors[i % 3];
        // Low byte first, as a little-endian machine stores the 16-bit value: 0xF800 becomes 0x00,
        // 0xF8.
        a565.insert(a565.end(), { uint8_t(c & 0xFF), uint8_t(c >> 8) });
        // The format has no alpha bits, and OpenGL reads a missing alpha as 1.0, hence the 255.
        aExpect565.insert(aExpect565.end(), { uint8_t(i % 3 == 0 ? 255 : 0), uint8_t(i % 3 == 1 ? 255 : 0), uint8_t(i % 3 == 2 ? 255 : 0), 255 });
    }
    struct Case { const char *pName; uint32_t eFormat; const std::vector<uint8_t> &aData, &aExpect; };
    for (const Case &k : { Case{ "rgba", 3, aRGBA, aExpectRGBA }, Case{ "bgra", 5, aBGRA, aExpectBGRA }, Case{ "565", 22, a565, aExpect565 } })
    {
        GFXHandle hTexture = 0, hPixels = 0, hSecond = 0;
        ASSERT_TRUE(d.CreateHardwareTexture2D(hTexture, k.eFormat, w, h, 1, 2, 0, k.aData.data(), k.aData.size(), k.eFormat, hPixels, hSecond, 0))
            << k.pName;
        EXPECT_EQ(ReadThroughFramebuffer(hTexture, w, h), k.aExpect) << k.pName;
        // Destroyed in every round; the live count after the loop would otherwise include these
        // textures.
        d.DestroyHardwareTexture2D(hTexture, hPixels, hSecond);
        EXPECT_EQ(GLEntryPoints::oTable.glGetError(), GLenum(GL_NO_ERROR)) << k.pName;
    }
    EXPECT_EQ(d.GetLiveTexture2DCount(), 1u);              // the device's dummy texture
}

TEST_F(GLResourcesMesaTest, DXT1AndDynamicUpdatesReadBack)
{
    // Two levels of one DXT1 block each side: red (colour 0, indices 0), then blue (colour 1, indices 1)
    const uint8_t aBlocks[16] = { 0x00, 0xF8, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00,
                                  0x00, 0xF8, 0x1F, 0x00, 0x55, 0x55, 0x55, 0x55 };
    GFXHandle hTexture = 0, hPixels = 0, hSecond = 0;
    // Levels of 2 x 2 and 1 x 1 texels still take a whole 4 x 4 block of 8 bytes, so the payload
    // is 8 + 8 = 16 bytes.
    ASSERT_TRUE(d.CreateHardwareTexture2D(hTexture, 11, 2, 2, 2, 0, 0, aBlocks, sizeof(aBlocks), 11, hPixels, hSecond, 0));
    GLEntryPoints::oTable.glBindTexture(GL_TEXTURE_2D, GLuint(hTexture));
    uint8_t aTexels[2 * 2 * 4] = { };
    DriverGetTexImage(GL_TEXTURE_2D, GL_RGBA, GL_UNSIGNED_BYTE, aTexels);
    // All four texels must be red; blue would mean that level 0 was filled from the second block.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::vector<uint8_t>(aTexels + i * 4, aTexels + i * 4 + 4), (std::vector<uint8_t>{ 255, 0, 0, 255 })) << i;
    d.DestroyHardwareTexture2D(hTexture, hPixels, hSecond);

    // A dynamic texture updated through its pixel buffer
    std::vector<uint8_t> aWhite(8 * 8 * 4, 255), aPatch(2 * 2 * 4);
    // The values run from 0 to 15 * 9 = 135, so no two bytes of the patch are equal and a
    // misplaced one is noticed.
    for (size_t i = 0; i < aPatch.size(); ++i) aPatch[i] = uint8_t(i * 9);
    ASSERT_TRUE(d.CreateHardwareTexture2D(hTexture, 3, 8, 8, 1, 1, 0, aWhite.data(), aWhite.size(), 3, hPixels, hSecond, 0));
    EXPECT_NE(hPixels, 0u);
    ASSERT_TRUE(d.UpdateHardwareTexture2D(hTexture, 0, 3, 4, 2, 2, 0, aPatch.data(), 3, hPixels, 0));
    const std::vector<uint8_t> a = ReadThroughFramebuffer(hTexture, 8, 8);
    // The patch starts at x 3, y 4, so its first row lies at bytes (4 * 8 + 3) * 4 = 140 to 147 of
    // the read-back. Row 4 of the upload is row 4 of the read: nothing is flipped.
    EXPECT_EQ(std::vector<uint8_t>(a.begin() + (4 * 8 + 3) * 4, a.begin() + (4 * 8 + 5) * 4),
              std::vector<uint8_t>(aPatch.begin(), aPatch.begin() + 8));
    EXPECT_EQ(a[0], 255);
    // With a buffer left bound here, later uploads would have their data pointers taken as offsets
    // into it.
    EXPECT_EQ(Integer(GL_PIXEL_UNPACK_BUFFER_BINDING_ARB), 0);
    d.DestroyHardwareTexture2D(hTexture, hPixels, hSecond);
    EXPECT_EQ(hPixels, 0u);
    EXPECT_EQ(GLEntryPoints::oTable.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLResourcesMesaTest, ADepthOnlyRenderToTextureObjectIsDrawnInto)
{
    GFXHandle hDepth = 0, hPixels = 0, hSecond = 0;
    ASSERT_TRUE(d.CreateHardwareTexture2D(hDepth, 16, 32, 32, 1, 2, 0, nullptr, 0, 16, hPixels, hSecond, 0));
    TestTexture oDepth(GFXTexture::kUsageRenderTarget, hDepth);
    GFXHandle hObject = 0;
    ASSERT_TRUE(d.CreateRenderToTextureObject(nullptr, &oDepth, nullptr, &hObject));
    ASSERT_TRUE(d.EnableRenderToTexture(hObject));
    EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING_EXT), GLint(hObject));
    // An object without a colour image is complete only if it draws to and reads from no colour
    // buffer.
    EXPECT_EQ(Integer(GL_DRAW_BUFFER), GL_NONE);
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    gl.glViewport(0, 0, 32, 32);
    // glClear obeys the depth mask, so writing must be on or the clear changes nothing.
    gl.glDepthMask(GL_TRUE);
    // Differs from OpenGL's default clear depth of 1 and from the zeros in aDepth, so neither can
    // pass for the result.
    gl.glClearDepth(0.25);
    gl.glClear(GL_DEPTH_BUFFER_BIT);
    gl.glFinish();
    ASSERT_TRUE(d.DisableRenderToTexture());
    EXPECT_EQ(Integer(GL_FRAMEBUFFER_BINDING_EXT), 0);
    EXPECT_EQ(Integer(GL_DRAW_BUFFER), GL_BACK);
    EXPECT_EQ(Integer(GL_READ_BUFFER), GL_BACK);

    gl.glBindTexture(GL_TEXTURE_2D, GLuint(hDepth));
    std::vector<float> aDepth(32 * 32, 0.0f);
    DriverGetTexImage(GL_TEXTURE_2D, GL_DEPTH_COMPONENT, GL_FLOAT, aDepth.data());
    // First and last texel together show that the clear reached both ends. A 16-bit depth step is
    // about 0.000015, far below the tolerance.
    EXPECT_NEAR(aDepth[0], 0.25f, 1e-3f);
    EXPECT_NEAR(aDepth[32 * 32 - 1], 0.25f, 1e-3f);
    d.DestroyRenderToTextureObject(&hObject);
    d.DestroyHardwareTexture2D(hDepth, hPixels, hSecond);
    EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
}

// A bound framebuffer object smaller than the window: viewport and scissor cover exactly the surface
// of its colour and depth pair, also when the depth part is as large as the window, and a clear fills
// that surface; unbound, they cover the window again
TEST_F(GLResourcesMesaTest, ABoundFramebufferPairSetsViewportAndScissorToItsSurface)
{
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    // Returns x, y, width and height; the -1 values stay visible if the query fails.
    const auto Box = [&]( GLenum e ) { std::vector<GLint> v(4, -1); gl.glGetIntegerv(e, v.data()); return v; };
    const std::vector<GLint> kPair { 0, 0, 32, 16 }, kWindow { 0, 0, 64, 64 };
    struct DepthPart { uint16_t w, h; };
    for (const DepthPart &z : { DepthPart{ 32, 16 }, DepthPart{ 64, 64 } })
    {
        GFXHandle hColor = 0, hPixels = 0, hSecond = 0, hDepth = 0, hDepthSecond = 0;
        ASSERT_TRUE(d.CreateHardwareTexture2D(hColor, 3, 32, 16, 1, 2, 0, nullptr, 0, 3, hPixels, hSecond, 0));
        ASSERT_TRUE(d.CreateHardwareRenderBuffer(hDepth, 16, z.w, z.h, hDepthSecond));
        // These wrappers carry their real sizes, unlike those in ReadThroughFramebuffer, because
        // the surface size is checked here.
        TestTexture oColor(GFXTexture::kUsageRenderTarget, hColor, 32, 16), oDepth(GFXTexture::kUsageRenderBuffer, hDepth, z.w, z.h);
        GFXHandle hObject = 0;
        ASSERT_TRUE(d.CreateRenderToFramebufferObject(&oColor, &oDepth, nullptr, &hObject)) << z.h;
        ASSERT_TRUE(d.EnableRenderToFramebuffer(hObject));
        // 32 x 16 is expected in both rounds: a 64 x 64 depth part must not enlarge the surface
        // beyond the colour texture.
        EXPECT_EQ(d.GetCurrentRenderingSurfaceWidth(), 32);
        EXPECT_EQ(d.GetCurrentRenderingSurfaceHeight(), 16);
        GFXColor oGreen;
        // Read as R, G, B, A from the top byte down: red 0x00, green 0xFF, blue 0x00, alpha 0xFF.
        oGreen.SetR8G8B8A8(0x00FF00FF);
        ASSERT_TRUE(d.Clear(true, true, false, true, oGreen, true, true, true, true));
        // Both boxes are queried after Clear, so the test does not demand that binding the object
        // alone has already set them.
        EXPECT_EQ(Box(GL_VIEWPORT), kPair) << z.h;
        EXPECT_EQ(Box(GL_SCISSOR_BOX), kPair) << z.h;
        std::vector<uint8_t> a(32 * 16 * 4, 0);
        gl.glReadPixels(0, 0, 32, 16, GL_RGBA, GL_UNSIGNED_BYTE, a.data());
        // 512 pixels with two bytes of 255 each make 1024; a smaller count means that the clear
        // missed part of the surface.
        EXPECT_EQ(std::count(a.begin(), a.end(), uint8_t(255)), 32 * 16 * 2) << z.h;   // green and alpha of every pixel
        ASSERT_TRUE(d.DisableRenderToFramebuffer());
        EXPECT_EQ(d.GetCurrentRenderingSurfaceWidth(), 64);
        EXPECT_EQ(d.GetCurrentRenderingSurfaceHeight(), 64);
        ASSERT_TRUE(d.Clear(true, true, false, true));
        EXPECT_EQ(Box(GL_VIEWPORT), kWindow);
        EXPECT_EQ(Box(GL_SCISSOR_BOX), kWindow);
        d.DestroyRenderToFramebufferObject(&hObject);
        d.DestroyHardwareRenderBuffer(hDepth, hDepthSecond);
        d.DestroyHardwareTexture2D(hColor, hPixels, hSecond);
        EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR)) << z.h;
    }
}

TEST_F(GLResourcesMesaTest, InitMakesTheDummyResourcesOrFailsWhole)
{
    GFXTexture *p = nullptr;
    ASSERT_TRUE(d.GetDummyTexture(&p));
    EXPECT_EQ(p->GetWidth(), 8);
    EXPECT_NE(p->GetHardwareHandle(), 0u);
    EXPECT_NE(d.GetDummyMaterial(), nullptr);
    EXPECT_EQ(d.GetLiveTexture2DCount(), 1u);
    EXPECT_TRUE(d.Shutdown());
    EXPECT_FALSE(d.GetDummyTexture(&p));
    EXPECT_EQ(d.GetDummyMaterial(), nullptr);

    // Without a resource factory neither can be made: the device ends uninitialised, said so
    Kernel *k = Kernel::GetInstance();
    // The kernel instance is shared with other tests, so the factory is put back below. The check
    // in between is an EXPECT, which does not leave the function when it fails.
    ResourceFactory *pFactory = k->pResourceFactory;
    k->pResourceFactory = nullptr;
    // The lambda is passed as a plain function pointer and so cannot capture; a static can be used
    // without that. It survives the test body, hence the clear.
    static std::vector<std::string> aWarnings;
    aWarnings.clear();
    Log::SetWarningCallback([]( int, const char *s ) { aWarnings.emplace_back(s); });
    GFXDeviceContext::ResetCurrentForTests();
    EXPECT_FALSE(d.Init(0, 0, 64, 64, false, false, 0, false, nullptr, false, false, false));
    Log::SetWarningCallback(nullptr);
    k->pResourceFactory = pFactory;
    // A failed Init must leave nothing behind: no default render target and no current device
    // context.
    EXPECT_FALSE(d.IsInitialized());
    EXPECT_EQ(d.GetDefaultRenderTarget(), nullptr);
    EXPECT_EQ(GFXDeviceContext::GetCurrent(), nullptr);
    EXPECT_NE(std::find(aWarnings.begin(), aWarnings.end(), "Could not create the dummy texture and material of the device"), aWarnings.end());

    // And it comes up again
    GFXDeviceContext::ResetCurrentForTests();
    // Also leaves a live device for TearDown, which expects Shutdown to succeed.
    ASSERT_TRUE(d.Init(0, 0, 64, 64, false, false, 0, false, nullptr, false, false, false));
}
