// Render-target copies, occlusion queries and the stereo stencil on the machine's own driver (Mesa
// llvmpipe through SDL's offscreen video driver), checked pixel by pixel.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXDrawFixtures.h"
#include "support/GFXRenderTargetTestAccess.h"
#include "support/GLDriverLeaks.h"
#include "support/ScopedEnv.h"
#include "support/TestNeeds.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

using namespace Corvane::EngineCore;
using Ctx = GFXDeviceContext;
using RT = GFXRenderTargetTestAccess;
using PB = GFXPixelBuffer;
using RGBA = std::array<uint8_t, 4>;

namespace {

// A power of two, so the window halves evenly into quadrants and viewport fractions such as 63 /
// 64 = 0.984375 are exact in a float.
constexpr uint16_t kSize = 64;                                  // the window: kSize x kSize

// Handed to the device as a hook before it is brought up, so the query tests don't depend on what
// the driver reports.
void TurnOnQueries( GFXDevice::Caps &c ) { c.bOcclusionQueries = true; }

// A texture as the copies see it: size, format, the device's texture and its rectangle bit
struct TestTexture : GFXTexture
{
    // Only the non-power-of-two flag tells the copies which texture target to use, so bRectangle
    // has to agree with how the device texture was created.
    TestTexture( uint16_t w, uint16_t h, GFXHandle hHandle, bool bRectangle )
    {
        iStateFlags = bRectangle ? kStateNonPowerOfTwo : 0;
        iWidth = w;
        iHeight = h;
        eFormat = kFormatR8G8B8A8;
        iHardwareHandle = hHandle;
    }
    // The test owns the device texture and has already destroyed it when this runs, so the stale
    // handle is cleared before the base destructor can see it.
    ~TestTexture( ) override { iHardwareHandle = 0; }
};

// Each test gets a fresh device on the real driver, with the window as current target, programs
// off and the viewport over the whole window. Helpers call the GL table directly, behind the
// device, so they put back the state that later draws depend on.
class GFXDeviceCopiesMesa : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        KeepGLDriverLoaded();
        Ctx::ResetCurrentForTests();
        // Has to come before InitOpenGL, which is where the capabilities are settled.
        GFXDeviceTestAccess::SetCapsHook(&TurnOnQueries);
        if (!d.InitOpenGL(kSize, kSize)) VELMO_NEEDS(kMesa, "no OpenGL");
        pWindow = d.GetDefaultRenderTarget();
        ASSERT_NE(pWindow, nullptr);
        // With both program stages off, the quads and stencil lines of these tests are drawn
        // without vertex or fragment programs.
        d.EnableVertexPrograms(false);
        d.EnableFragmentPrograms(false);
        ASSERT_TRUE(d.SetupViewport(1.0f));
    }
    void TearDown( ) override
    {
        EXPECT_TRUE(d.Shutdown());
        Ctx::ResetCurrentForTests();
    }

    // Four quadrants of known colours (alpha included) over the bound surface of w x h
    static RGBA Expected( int x, int y, int w, int h )
    {
        // Bit 0 is the right half and bit 1 the top half. In a 64 x 64 surface (40, 10) gives q =
        // 1 and the colour 50, 60, 70, 80. The largest value is 40 + 40 * 3 = 160, so nothing
        // wraps, and the four channels differ, so swapped channels show up.
        const int q = (x >= w / 2 ? 1 : 0) + (y >= h / 2 ? 2 : 0);
        return RGBA{ uint8_t(10 + 40 * q), uint8_t(20 + 40 * q), uint8_t(30 + 40 * q), uint8_t(40 + 40 * q) };
    }
    // Paints with scissored clears instead of draws, so no vertex, shader or blend state can
    // change the bytes that the copies are compared with.
    static void PaintQuadrants( int w, int h )
    {
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        gl.glEnable(GL_SCISSOR_TEST);
        // Clears obey the colour mask, and the stereo stencil pass turns it off, so all four
        // channels are opened first.
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        for (int q = 0; q < 4; ++q)
        {
            const int x = (q & 1) ? w / 2 : 0, y = (q & 2) ? h / 2 : 0;
            // The right and top quadrants take the remainder of an odd size: a width of 63 splits
            // into 31 and 32, matching the x >= w / 2 test in Expected.
            gl.glScissor(x, y, (q & 1) ? w - w / 2 : w / 2, (q & 2) ? h - h / 2 : h / 2);
            // A quadrant's own lower left corner lies inside it, so the lookup returns that
            // quadrant's colour.
            const RGBA c = Expected(x, y, w, h);
            gl.glClearColor(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f);
            gl.glClear(GL_COLOR_BUFFER_BIT);
        }
        // Left on, the scissor would cut later draws and clears to the top right quadrant.
        gl.glDisable(GL_SCISSOR_TEST);
    }
    // The pixels of a read-back of the rectangle (x, y, w, h), bottom row first, in the buffer's layout
    static int CountBadPixels( PB *p, int x0, int y0, int w, int h, int iSurfaceW, int iSurfaceH )
    {
        // The comparison covers just the bytes of one pixel, so the alpha in the expected colour
        // is ignored for formats without alpha.
        const uint8_t n = p->GetPixelSize();
        const bool bBGR = p->GetPixelFormat() == PB::kPixelFormatB8G8R8 || p->GetPixelFormat() == PB::kPixelFormatB8G8R8A8;
        EXPECT_TRUE(p->Lock(PB::kLockModeRead, 0, 0));
        int iBad = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // The read-back counts from its own corner, the pattern from the surface's, hence
                // the offset by x0 and y0.
                const RGBA c = Expected(x0 + x, y0 + y, iSurfaceW, iSurfaceH);
                // The index assumes rows packed at width w, so callers pass the width after
                // cutting, not the width they asked the copy for.
                const uint8_t *q = p->GetLockedData(uint32_t(y * w + x));
                const RGBA want = bBGR ? RGBA{ c[2], c[1], c[0], c[3] } : c;
                // The counter moves only on a mismatch: every bad pixel is counted, but just the
                // first three are printed.
                if (std::memcmp(q, want.data(), n) != 0 && iBad++ < 3)
                    ADD_FAILURE() << "pixel " << x << ", " << y << ": " << int(q[0]) << " " << int(q[1]) << " " << int(q[2]);
            }
        p->Unlock();
        return iBad;
    }
    // The texels of a device texture, through a framebuffer object of its own
    static std::vector<uint8_t> ReadTexture( GLenum eTarget, GFXHandle hTexture, int w, int h )
    {
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        GLint iPrevious = 0;
        // The caller may have its own surface bound, so the binding is remembered here and put
        // back before the temporary framebuffer is deleted.
        gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &iPrevious);
        GLuint f = 0;
        gl.glGenFramebuffersEXT(1, &f);
        gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, f);
        // The target has to be the one the texture was created with; a rectangle texture can't be
        // attached as a 2D one.
        gl.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, eTarget, GLuint(hTexture), 0);
        EXPECT_EQ(gl.glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
        std::vector<uint8_t> a(size_t(w) * h * 4, 0);
        gl.glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, a.data());
        gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(iPrevious));
        gl.glDeleteFramebuffersEXT(1, &f);
        return a;
    }
    // An off-screen surface of w x h: colour and depth-stencil render buffers
    struct OffscreenSurface
    {
        // Leaves its framebuffer bound, and that is how the device's later draws and reads reach
        // it: the device itself still regards the window as its target.
        OffscreenSurface( int w, int h )
        {
            const GLEntryPoints &gl = GLEntryPoints::oTable;
            gl.glGenRenderbuffersEXT(2, aBuffers);
            gl.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, aBuffers[0]);
            gl.glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, w, h);
            gl.glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, aBuffers[1]);
            // Depth and stencil share one packed buffer, which is why the same name is attached to
            // both points below.
            gl.glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH24_STENCIL8_EXT, w, h);
            gl.glGenFramebuffersEXT(1, &iFramebuffer);
            gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, iFramebuffer);
            gl.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, aBuffers[0]);
            gl.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, aBuffers[1]);
            gl.glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, aBuffers[1]);
            EXPECT_EQ(gl.glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
        }
        ~OffscreenSurface( )
        {
            const GLEntryPoints &gl = GLEntryPoints::oTable;
            // Returns to the window's framebuffer before the names are deleted, so nothing bound
            // is destroyed.
            gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
            gl.glDeleteFramebuffersEXT(1, &iFramebuffer);
            gl.glDeleteRenderbuffersEXT(2, aBuffers);
        }
        GLuint aBuffers[2] = { }, iFramebuffer = 0;
    };
    // A stencil clear obeys both the scissor and the stencil write mask, so both are opened first;
    // otherwise marks of an earlier case could survive.
    static void ClearStencil( )
    {
        const GLEntryPoints &gl = GLEntryPoints::oTable;
        gl.glDisable(GL_SCISSOR_TEST);
        gl.glStencilMask(0xFFFFFFFFu);
        gl.glClearStencil(0);
        gl.glClear(GL_STENCIL_BUFFER_BIT);
    }
    static std::vector<uint8_t> ReadStencil( int w, int h )
    {
        // The filler 0x55 is neither 0 nor 0xFF, the two values the stereo tests expect, so a read
        // that delivers nothing fails on every pixel. One byte per pixel also means that widths
        // should be multiples of 4, or GL's default pack alignment would pad the rows.
        std::vector<uint8_t> a(size_t(w) * h, 0x55);
        GLEntryPoints::oTable.glReadPixels(0, 0, w, h, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, a.data());
        return a;
    }

    // Declared before the device so that the variable is set before the device is constructed and
    // restored only after it is destroyed.
    ScopedEnv           oDriver { "SDL_VIDEODRIVER", "offscreen" };
    GFXDeviceTestAccess d;
    // Borrowed from the device, which owns it; not valid after Shutdown.
    GFXRenderTarget    *pWindow = nullptr;
};

} // namespace

TEST_F(GFXDeviceCopiesMesa, PixelBufferReadsInEachFormatBottomRowFirst)
{
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    for (int iSurface = 0; iSurface < 2; ++iSurface)
    {
        // The window, then an off-screen surface of another size bound in its place
        const int w = iSurface ? 40 : kSize, h = iSurface ? 24 : kSize;
        OffscreenSurface *pOffscreen = iSurface ? new OffscreenSurface(w, h) : nullptr;
        // The framebuffer was bound behind the device, so the device is told the size that copies
        // have to be cut to.
        if (pOffscreen) d.SetSurfaceSize(uint16_t(w), uint16_t(h));
        PaintQuadrants(w, h);
        // Values 1 to 4 are the four layouts that can be read; the recorder tests show 0 and 5
        // being refused.
        for (uint32_t e = 1; e <= 4; ++e)
        {
            SCOPED_TRACE(testing::Message() << "surface " << w << "x" << h << " format " << e);
            PB *p = nullptr;
            ASSERT_TRUE(PB::Create(uint32_t(w * h), PB::PixelFormat(e), &p));
            EXPECT_TRUE(RT::CopyToPixelBuffer_GL(*pWindow, p, 0, 0, uint16_t(w), uint16_t(h)));
            EXPECT_EQ(CountBadPixels(p, 0, 0, w, h, w, h), 0);
            EXPECT_EQ(d.GetCurrentRenderTarget(), pWindow);
            p->Release();

            // A rectangle past the top-right corner: cut to the surface, rows of the cut width
            ASSERT_TRUE(PB::Create(16 * 16, PB::PixelFormat(e), &p));
            // In the 64 x 64 window this asks for 16 x 16 at (58, 59), of which 6 x 5 pixels
            // exist. Rows must then follow each other every 6 pixels, not every 16.
            EXPECT_TRUE(RT::CopyToPixelBuffer_GL(*pWindow, p, uint16_t(w - 6), uint16_t(h - 5), 16, 16));
            EXPECT_EQ(CountBadPixels(p, w - 6, h - 5, 6, 5, w, h), 0);
            p->Release();
        }
        // GL keeps an error until it is asked for, so one check covers all copies of this surface.
        EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
        delete pOffscreen;
        d.SetupViewport(1.0f);
    }
}

TEST_F(GFXDeviceCopiesMesa, TextureCopiesOfEqualSmallerAndLargerSize)
{
    PaintQuadrants(kSize, kSize);
    // Equal, smaller and larger sizes, then two rectangle textures: 100 & 99 is 96, not zero, so
    // 100 is no power of two, while 32 & 31 is 0. The copy doesn't scale: 32 x 16 receives only
    // colours of the bottom left quadrant.
    const struct { int w, h; } aSizes[] = { { kSize, kSize }, { 32, 16 }, { 128, 128 }, { 100, 80 }, { 48, 40 } };
    for (const auto &s : aSizes)
    {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        // 0xEE is 238, above the pattern's highest value of 160, so a texel that was left alone
        // can't be mistaken for a copied one.
        std::vector<uint8_t> aInitial(size_t(s.w) * s.h * 4, 0xEE);
        GFXHandle hTexture = 0, hPixels = 0, hSecond = 0;
        ASSERT_TRUE(d.CreateHardwareTexture2D(hTexture, GFXTexture::kFormatR8G8B8A8, uint32_t(s.w), uint32_t(s.h), 1, 0, 0,
                                              aInitial.data(), aInitial.size(), GFXTexture::kFormatR8G8B8A8, hPixels, hSecond, 0));
        // Sizes other than powers of two are rectangle textures.
        const bool bRectangle = (s.w & (s.w - 1)) != 0 || (s.h & (s.h - 1)) != 0;
        TestTexture t(uint16_t(s.w), uint16_t(s.h), hTexture, bRectangle);
        EXPECT_TRUE(RT::CopyToTexture_GL(*pWindow, &t));
        EXPECT_EQ(d.GetCurrentRenderTarget(), pWindow);

        const std::vector<uint8_t> a = ReadTexture(bRectangle ? GLenum(GL_TEXTURE_RECTANGLE_ARB) : GLenum(GL_TEXTURE_2D), hTexture, s.w, s.h);
        int iBad = 0;
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x)
            {
                // The surface's area is copied; a larger texture keeps its texels outside it.
                const bool bCopied = x < kSize && y < kSize;
                // In the 128 x 128 texture, texel (70, 10) lies right of the 64 pixel window and
                // must still hold the filler.
                const RGBA c = bCopied ? Expected(x, y, kSize, kSize) : RGBA{ 0xEE, 0xEE, 0xEE, 0xEE };
                if (std::memcmp(&a[4 * (size_t(y) * s.w + x)], c.data(), 4) != 0 && iBad++ < 3)
                    ADD_FAILURE() << "texel " << x << ", " << y << ": " << int(a[4 * (size_t(y) * s.w + x)]);
            }
        d.DestroyHardwareTexture2D(hTexture, hPixels, hSecond);
    }
}

TEST_F(GFXDeviceCopiesMesa, OcclusionQueriesCountSamplesInFrontOfAnOccluder)
{
    Ctx *c = Ctx::GetCurrent();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(d.BeginScene(true, true, true));
    // A full-screen quad at depth z (clip space)
    DrawFixtures::VertexBuffer vb(12, { 0, -1, -1, -1, -1, -1 }, 4);
    // Each draw starts from reset state and sets all it needs again, so the quads differ in depth
    // alone. The state and vertex source must be in place before the streams are set up, and the
    // streams before the draw.
    auto DrawQuad = [&]( float z )
    {
        const float aCorners[4][3] = { { -1, -1, z }, { 1, -1, z }, { 1, 1, z }, { -1, 1, z } };
        std::memcpy(vb.Bytes(), aCorners, sizeof(aCorners));
        Ctx::ResetState(c);
        d.SetupViewport(1.0f);
        c->SetRenderState(Ctx::kRSDepthTestEnable, 1);
        c->SetRenderState(Ctx::kRSDepthWriteEnable, 1);
        c->SetRenderState(Ctx::kRSDepthFunc, Ctx::kCmpLessEqual);
        d.SetVertexSource(&vb);
        d.SetPrimitiveType(GFXDevice::kPrimitiveQuadList);
        d.SetupVPU_Streams();
        d.DrawPrimitives();
        d.PostDrawCleanup();
        // The buffer is local to this test, so the device must not keep pointing at it.
        d.SetVertexSource(nullptr);
    };
    // Writes depth 0 over the whole window, which is what the two queried quads are measured
    // against.
    DrawQuad(0.0f);                                                 // the occluder

    GFXHandle q = 0;
    ASSERT_TRUE(d.CreateOcclusionQuery(q));
    ASSERT_NE(q, 0u);
    // Smaller z is nearer here: the quad at 0.5 lies behind the occluder and passes no sample, the
    // one at -0.5 passes all 64 * 64 = 4096.
    for (const auto &o : { std::pair<float, uint32_t>{ 0.5f, 0u }, { -0.5f, uint32_t(kSize) * kSize } })
    {
        SCOPED_TRACE(o.first);
        ASSERT_TRUE(d.BeginOcclusionQuery(q));
        DrawQuad(o.first);
        d.EndOcclusionQuery(q);
        uint32_t iSamples = 0xDEADBEEFu;
        bool bDone = false;
        // A real driver may answer late, so the test polls, with a limit to avoid hanging. While
        // the answer is pending the output must keep its marker value, and glFinish pushes the
        // work to completion.
        for (int i = 0; i < 1000 && !bDone; ++i)
        {
            bDone = d.CheckOcclusionQuery(q, iSamples);
            if (!bDone) { EXPECT_EQ(iSamples, 0xDEADBEEFu); GLEntryPoints::oTable.glFinish(); }
        }
        ASSERT_TRUE(bDone);
        EXPECT_EQ(iSamples, o.second);
    }
    uint32_t iSamples = 7;
    // Handle 0 stands for no query: both calls refuse it and the sample count stays as it was.
    EXPECT_FALSE(d.BeginOcclusionQuery(0));
    EXPECT_FALSE(d.CheckOcclusionQuery(0, iSamples));
    EXPECT_EQ(iSamples, 7u);
    d.DestroyOcclusionQuery(q);
    EXPECT_TRUE(d.EndScene());
    EXPECT_EQ(GLEntryPoints::oTable.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GFXDeviceCopiesMesa, StereoStencilMarksEveryEvenRowOrColumn)
{
    d.MutableCaps().bFixedFunction = true;
    // A reference, because the pass creates the buffer and moves the cursors while the test
    // watches. Its pBuffer can be null before the first pass, hence the check below.
    auto &b = d.Dynamic(GFXDeviceTestAccess::kDynamicBuffer2DRendering);
    // Viewports of even, odd and one-pixel sizes (fractions exact in floats), rows and columns; the
    // last one starts near the end of the ring.
    const struct { int w, h; bool bRows; bool bNearEnd; } aCases[] = {
        { 64, 64, true, false }, { 64, 64, false, false }, { 63, 47, true, false }, { 63, 47, false, false },
        { 64, 1, true, false }, { 1, 64, false, false }, { 62, 64, true, true },
    };
    for (const auto &o : aCases)
    {
        SCOPED_TRACE(testing::Message() << o.w << "x" << o.h << (o.bRows ? " rows" : " columns"));
        pWindow->oViewport = GFXViewport(0.0f, 0.0f, float(o.w) / kSize, float(o.h) / kSize);
        // The pass inverts the stencil, so the lines become 0xFF only when starting from 0;
        // without a clear, a second pass over the same lines would turn them back to 0.
        ClearStencil();
        // 64 rows make 32 lines, or 64 vertices. Ten free places are too few, so the batch has to
        // restart at vertex 0.
        if (o.bNearEnd && b.pBuffer != nullptr) b.iWriteCursor = b.pBuffer->GetVertexCount() - 10;
        ASSERT_TRUE(d.PrepareStencilForStereoRendering(o.bRows));
        if (o.bNearEnd) { EXPECT_EQ(b.iBatchStart, 0u); }
        // Reads the whole window, not just the viewport, so lines that spill over its edge are
        // caught as well.
        const std::vector<uint8_t> a = ReadStencil(kSize, kSize);
        int iBad = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                const bool bInside = x < o.w && y < o.h;
                // n / 2 lines: the last row (or column) of an odd size stays clear, like the odd ones
                const int i = o.bRows ? y : x, n = o.bRows ? o.h : o.w;
                // For 47 rows n & ~1 is 46: rows 0 to 44 are marked and row 46 stays clear
                // although it is even. For n = 1 the limit is 0 and nothing is marked.
                const bool bMarked = bInside && i % 2 == 0 && i < (n & ~1);
                const uint8_t iWant = bMarked ? 0xFF : 0;
                if (a[size_t(y) * kSize + x] != iWant && iBad++ < 3)
                    ADD_FAILURE() << "stencil " << x << ", " << y << ": " << int(a[size_t(y) * kSize + x]);
            }
    }
    pWindow->oViewport = GFXViewport(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(GLEntryPoints::oTable.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GFXDeviceCopiesMesa, StereoStencilOfAViewportTallerThanTheBuffer)
{
    d.MutableCaps().bFixedFunction = true;
    // 4200 rows need 2100 lines and so 4200 vertices, more than the 4096 the ring starts with in
    // the recorder tests; the buffer has to grow.
    const int w = 4, h = 4200;
    {
        OffscreenSurface oSurface(w, h);
        // The window's context stands for a target of the off-screen surface's size.
        Ctx *c = pWindow->GetDeviceContext();
        // The context belongs to the window, so its real size is kept and put back once the pixels
        // are checked.
        const uint16_t iWidth = c->iWidth, iHeight = c->iHeight;
        c->iWidth = w;
        c->iHeight = h;
        // New render buffers have undefined contents, so the inverting pass needs this clear to
        // start from 0.
        ClearStencil();
        ASSERT_TRUE(d.PrepareStencilForStereoRendering(true));
        const auto &b = d.Dynamic(GFXDeviceTestAccess::kDynamicBuffer2DRendering);
        ASSERT_NE(b.pBuffer, nullptr);
        EXPECT_GE(b.pBuffer->GetVertexCount(), uint32_t(h));
        // The whole batch sits in one piece: two vertices for each of the 2100 lines.
        EXPECT_EQ(b.iWriteCursor - b.iBatchStart, uint32_t(h));
        const std::vector<uint8_t> a = ReadStencil(w, h);
        int iBad = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (a[size_t(y) * w + x] != (y % 2 == 0 ? 0xFF : 0) && iBad++ < 3)
                    ADD_FAILURE() << "stencil " << x << ", " << y << ": " << int(a[size_t(y) * w + x]);
        c->iWidth = iWidth;
        c->iHeight = iHeight;
    }
    EXPECT_EQ(GLEntryPoints::oTable.glGetError(), GLenum(GL_NO_ERROR));
}
