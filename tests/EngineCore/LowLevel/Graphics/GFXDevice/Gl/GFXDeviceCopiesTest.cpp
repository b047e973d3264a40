// Render-target copies, occlusion queries and the stereo stencil of the OpenGL back-end against the
// recording OpenGL table (a device brought up on the fake GL platform), and the null variants.

#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "support/FakeGLPlatform.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXRenderTargetTestAccess.h"
#include "support/GLRecorder.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using R = GLRecorder;
using RT = GFXRenderTargetTestAccess;
using PB = GFXPixelBuffer;

namespace {

// A texture as the copies see it: size, format, handle and the rectangle bit
struct TestTexture : GFXTexture
{
    // The handle is a bare number that ends up in the recorded glBindTexture; no texture exists
    // behind it.
    TestTexture( uint16_t w, uint16_t h, Format e, GFXHandle hHandle, bool bRectangle = false )
    {
        iWidth = w;
        iHeight = h;
        eFormat = e;
        iHardwareHandle = hHandle;
        iStateFlags = bRectangle ? kStateNonPowerOfTwo : 0;
    }
    // Cleared before the base destructor runs, so the made-up handle isn't taken for a texture to
    // be released.
    ~TestTexture( ) override { iHardwareHandle = 0; }
};

void TurnOnQueries( GFXDevice::Caps &c ) { c.bOcclusionQueries = true; }

// The recorder keeps arguments as doubles. Addresses in user space stay below 2^53, so the
// conversion loses nothing and pointers can be compared exactly.
double Addr( const void *p ) { return double(reinterpret_cast<uintptr_t>(p)); }

// The fake platform, its context switches recorded among the GL calls
struct OrderedPlatform : FakeGLPlatform
{
    explicit OrderedPlatform( GLRecorder &r ) : rec(r) { }
    bool MakeCurrent( void *pWindow, void *pContext ) override
    {
        // Written to the same list as the GL calls and before the switch takes place, so a test
        // can tell which calls came before and after it.
        rec.Begin("MakeCurrent").aArgs = { Addr(pWindow), Addr(pContext) };
        return FakeGLPlatform::MakeCurrent(pWindow, pContext);
    }
    GLRecorder &rec;
};

// Each test runs a device of 320 x 240 against recorded GL calls, so it checks the exact calls and
// their order where the driver tests check pixels. Answers that a driver would give are set in the
// recorder's tables.
class GFXDeviceCopiesTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        GFXDeviceContext::ResetCurrentForTests();
        // The device reads these strings and limits while it starts, so they have to be filled in
        // before Init.
        gl.oStrings[GL_VENDOR]     = "NVIDIA Corporation";
        gl.oStrings[GL_VERSION]    = "2.1.2";
        gl.oStrings[GL_RENDERER]   = "Test GPU";
        gl.oStrings[GL_EXTENSIONS] = "GL_ARB_multitexture GL_ARB_vertex_buffer_object GL_EXT_framebuffer_object";
        gl.oIntegers[GL_MAX_TEXTURE_SIZE] = { 2048 };
        gl.Install();
        // Also has to precede Init: the extension list above doesn't name occlusion queries, so
        // the hook turns them on.
        GFXDeviceTestAccess::SetCapsHook(&TurnOnQueries);
        ASSERT_TRUE(d.Init(0, 0, 320, 240, false, false, 0, false, nullptr, false, false, false));
        pWindow = d.GetDefaultRenderTarget();
        ASSERT_NE(pWindow, nullptr);
        ASSERT_TRUE(d.SetupViewport(1.0f));
        // Drops the calls of the start-up, so that tests see only what they cause themselves.
        gl.Clear();
    }
    void TearDown( ) override
    {
        d.Shutdown();
        GFXDeviceContext::ResetCurrentForTests();
    }
    // A second target with a context of its own (tokens for its drawable and GL context)
    GFXRenderTarget *MakeOtherTarget( )
    {
        // The target holds the context through pDeviceContext, so callers release just the target.
        GFXRenderTarget *p = Memory::New<GFXRenderTarget>();
        GFXDeviceContext *c = Memory::New<GFXDeviceContext>();
        c->pDevice = &d;
        c->iWidth = 64;
        c->iHeight = 32;
        // Tokens that are recorded and compared, never followed. Every target made here has the
        // same pair, so two such targets can't be told apart in the recording.
        c->pGLDrawable = reinterpret_cast<void *>(uintptr_t(0x7700));
        c->pGLContext  = reinterpret_cast<void *>(uintptr_t(0x8800));
        p->pDeviceContext = c;
        return p;
    }

    ScopedEnv           oDriver { "SDL_VIDEODRIVER", "offscreen" };
    // The order of these members matters: the platform refers to the recorder, and the device uses
    // both until it is destroyed, so it is declared after them.
    GLRecorder          gl;
    OrderedPlatform     platform { gl };
    GFXDeviceTestAccess d;
    GFXRenderTarget    *pWindow = nullptr;
};

} // namespace

TEST_F(GFXDeviceCopiesTest, CopyToTextureRespecifiesAnEqualSizeAndUpdatesOthersInPlace)
{
    const GLenum k2D = GL_TEXTURE_2D, kRect = GL_TEXTURE_RECTANGLE_ARB;
    // sCopy is the one copy call expected after the bind. Equal size respecifies the texture with
    // glCopyTexImage2D; any other size updates the overlap: 512 x 512 gets 320 x 240, and 100 x
    // 300 gets 100 x 240. An empty text means the format has no copy call, yet the function still
    // returns true.
    struct Case { uint16_t w, h; GFXTexture::Format e; bool bRect; std::string sCopy; } aCases[] = {
        { 320, 240, GFXTexture::Format(15),          false, R::Text("glCopyTexImage2D", k2D, 0, GL_DEPTH_COMPONENT, 0, 0, 320, 240, 0) },
        { 320, 240, GFXTexture::kFormatR8G8B8A8,     false, R::Text("glCopyTexImage2D", k2D, 0, GL_RGBA, 0, 0, 320, 240, 0) },
        { 320, 240, GFXTexture::kFormatR8G8B8,       false, R::Text("glCopyTexImage2D", k2D, 0, GL_RGB, 0, 0, 320, 240, 0) },
        { 320, 240, GFXTexture::kFormatNone,         false, "" },
        { 256, 128, GFXTexture::kFormatR8G8B8A8,     false, R::Text("glCopyTexSubImage2D", k2D, 0, 0, 0, 0, 0, 256, 128) },
        { 512, 512, GFXTexture::kFormatR8G8B8,       false, R::Text("glCopyTexSubImage2D", k2D, 0, 0, 0, 0, 0, 320, 240) },
        { 320, 240, GFXTexture::kFormatB8G8R8A8,     true,  R::Text("glCopyTexImage2D", kRect, 0, GL_RGBA, 0, 0, 320, 240, 0) },
        { 100, 300, GFXTexture::kFormatR8G8B8,       true,  R::Text("glCopyTexSubImage2D", kRect, 0, 0, 0, 0, 0, 100, 240) },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " format " << int(c.e) << " rectangle " << c.bRect);
        TestTexture t(c.w, c.h, c.e, 7, c.bRect);
        gl.Clear();
        EXPECT_TRUE(RT::CopyToTexture_GL(*pWindow, &t));
        // The other target is disabled before the wanted one is enabled, and the bind comes before
        // the copy, which works on the bound texture.
        std::vector<std::string> aWant = {
            R::Text("glActiveTextureARB", GL_TEXTURE0_ARB),
            R::Text("glDisable", c.bRect ? k2D : kRect),
            R::Text("glEnable", c.bRect ? kRect : k2D),
            R::Text("glBindTexture", c.bRect ? kRect : k2D, 7),
        };
        if (!c.sCopy.empty()) aWant.push_back(c.sCopy);
        EXPECT_EQ(gl.Texts(), aWant);
        EXPECT_EQ(d.GetCurrentRenderTarget(), pWindow);
    }
    gl.Clear();
    // A null texture is refused before any GL call is made.
    EXPECT_FALSE(RT::CopyToTexture_GL(*pWindow, nullptr));
    EXPECT_TRUE(gl.aCalls.empty());
}

TEST_F(GFXDeviceCopiesTest, CopyToPixelBufferReadsTheRectangleCutToSurfaceAndBuffer)
{
    // iReadW and iReadH are the size left after both cuts. From x = 300 a width of 64 leaves 320 -
    // 300 = 20. A buffer of 3200 pixels holds 3200 / 320 = 10 rows, and one of 100 pixels holds
    // none.
    struct Case { PB::PixelFormat e; uint32_t iPixels; uint16_t x, y, w, h; GLenum eFormat; int iReadW, iReadH; } aCases[] = {
        { PB::kPixelFormatR8G8B8,   320 * 240, 0,   0,   320, 240, GL_RGB,  320, 240 },
        { PB::kPixelFormatR8G8B8A8, 320 * 240, 0,   0,   320, 240, GL_RGBA, 320, 240 },
        { PB::kPixelFormatB8G8R8,   64 * 16,   300, 0,   64,  16,  GL_BGR,  20,  16 },     // past the right edge
        { PB::kPixelFormatB8G8R8A8, 16 * 64,   0,   230, 16,  64,  GL_BGRA, 16,  10 },     // past the top edge
        { PB::kPixelFormatR8G8B8A8, 100,       400, 0,   10,  10,  GL_RGBA, 0,   0 },      // outside: nothing read
        { PB::kPixelFormatR8G8B8,   320 * 10,  0,   0,   320, 240, GL_RGB,  320, 10 },     // the rows the buffer holds
        { PB::kPixelFormatR8G8B8,   100,       0,   0,   320, 240, GL_RGB,  320, 0 },      // not one row
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.e << " at " << c.x << ", " << c.y << " size " << c.w << "x" << c.h);
        PB *p = nullptr;
        ASSERT_TRUE(PB::Create(c.iPixels, c.e, &p));
        // Locked only to learn the address that glReadPixels should receive; it is unlocked again
        // because the copy works on the buffer itself.
        ASSERT_TRUE(p->Lock(PB::kLockModeRead, 0, 0));
        const uint8_t *pData = p->GetLockedData(0);
        p->Unlock();
        gl.Clear();
        EXPECT_TRUE(RT::CopyToPixelBuffer_GL(*pWindow, p, c.x, c.y, c.w, c.h));
        // Rows in the buffer have no padding. With GL's default alignment of 4, a row of 6 RGB
        // pixels would take 20 bytes in place of 18. The setting is made even when nothing is left
        // to read.
        std::vector<std::string> aWant = { R::Text("glPixelStorei", GL_PACK_ALIGNMENT, 1) };
        // An empty rectangle leaves out the read but still counts as success.
        if (c.iReadW * c.iReadH != 0)
            aWant.push_back(R::Text("glReadPixels", c.x, c.y, c.iReadW, c.iReadH, c.eFormat, GL_UNSIGNED_BYTE, Addr(pData)));
        EXPECT_EQ(gl.Texts(), aWant);
        p->Release();
    }

    // A layout without a read format reads nothing.
    for (uint32_t e : { 0u, 5u })
    {
        PB *p = nullptr;
        // Create reports failure for these layouts but still hands out an object, which is passed
        // to the copy and then released like any other.
        EXPECT_FALSE(PB::Create(16, PB::PixelFormat(e), &p));
        gl.Clear();
        EXPECT_FALSE(RT::CopyToPixelBuffer_GL(*pWindow, p, 0, 0, 4, 4));
        EXPECT_TRUE(gl.aCalls.empty());
        p->Release();
    }
    EXPECT_FALSE(RT::CopyToPixelBuffer_GL(*pWindow, nullptr, 0, 0, 4, 4));
}

TEST_F(GFXDeviceCopiesTest, CopiesFromAnotherTargetLeaveTheWindowTargetCurrent)
{
    // The third target is there to be current beforehand, which shows that the copies go back to
    // the window and not to the previous target.
    GFXRenderTarget *pOther = MakeOtherTarget(), *pThird = MakeOtherTarget();
    const double kOtherDrawable = double(0x7700), kOtherContext = double(0x8800);
    const GFXDeviceContext *pWindowContext = pWindow->GetDeviceContext();
    // 32 x 32 differs from the 64 x 32 surface, so the copy is a glCopyTexSubImage2D, the name
    // searched for below.
    TestTexture t(32, 32, GFXTexture::kFormatR8G8B8, 9);
    PB *p = nullptr;
    ASSERT_TRUE(PB::Create(64 * 32, PB::kPixelFormatR8G8B8A8, &p));

    for (int iCopy = 0; iCopy < 2; ++iCopy)
    {
        // Whatever was current before (a third target here), the window target is current after.
        ASSERT_TRUE(d.SetRenderTarget(pThird));
        gl.Clear();
        EXPECT_TRUE(iCopy == 0 ? RT::CopyToTexture_GL(*pOther, &t) : RT::CopyToPixelBuffer_GL(*pOther, p, 0, 0, 64, 32));
        EXPECT_EQ(d.GetCurrentRenderTarget(), pWindow);
        EXPECT_EQ(GFXDeviceContext::GetCurrent(), pWindowContext);

        // The copy happens between the switch to the target and the switch back.
        std::vector<std::string> aMakeCurrent;
        size_t iCopyCall = 0, iFirstSwitch = 0, iLastSwitch = 0;
        for (size_t i = 0; i < gl.aCalls.size(); ++i)
        {
            const R::Call &c = gl.aCalls[i];
            if (c.sName == "MakeCurrent")
            {
                // The first switch fills iFirstSwitch and any later one overwrites iLastSwitch, so
                // the two enclose everything in between.
                aMakeCurrent.push_back(c.ToString());
                (aMakeCurrent.size() == 1 ? iFirstSwitch : iLastSwitch) = i;
            }
            if (c.sName == "glCopyTexSubImage2D" || c.sName == "glReadPixels") iCopyCall = i;
        }
        // Comparing the full list also proves that there are just two switches: to the source
        // target, then to the window.
        EXPECT_EQ(aMakeCurrent, (std::vector<std::string>{
            R::Text("MakeCurrent", kOtherDrawable, kOtherContext),
            R::Text("MakeCurrent", Addr(pWindowContext->pGLDrawable), Addr(pWindowContext->pGLContext)) }));
        // If no copy call was found, iCopyCall is still 0 and this comparison fails, so a missing
        // copy can't pass unnoticed.
        EXPECT_LT(iFirstSwitch, iCopyCall);
        EXPECT_LT(iCopyCall, iLastSwitch);
    }
    p->Release();
    pOther->Release();
    pThird->Release();
}

// The null variants return false for a usable texture or buffer just as for a null one, and the
// recorder shows that they never reach GL.
TEST_F(GFXDeviceCopiesTest, NullVariantsCopyNothing)
{
    TestTexture t(320, 240, GFXTexture::kFormatR8G8B8, 7);
    PB *p = nullptr;
    ASSERT_TRUE(PB::Create(16, PB::kPixelFormatR8G8B8, &p));
    EXPECT_FALSE(RT::CopyToTexture_NULL(*pWindow, &t));
    EXPECT_FALSE(RT::CopyToTexture_NULL(*pWindow, nullptr));
    EXPECT_FALSE(RT::CopyToPixelBuffer_NULL(*pWindow, p, 0, 0, 4, 4));
    EXPECT_TRUE(gl.aCalls.empty());
    p->Release();
}

TEST_F(GFXDeviceCopiesTest, OcclusionQueriesFollowTheTable)
{
    // Starts at a value that isn't a handle from the device, so the checks depend on what
    // CreateOcclusionQuery writes.
    GFXHandle q = 99;
    ASSERT_TRUE(d.CreateOcclusionQuery(q));
    ASSERT_NE(q, 0u);
    EXPECT_TRUE(d.BeginOcclusionQuery(q));
    d.EndOcclusionQuery(q);
    // Ending works on the target, not on a name, so the handle has no influence and a second
    // glEndQueryARB is expected in the list.
    d.EndOcclusionQuery(0);                                         // still closes the current query

    uint32_t iSamples = 1234;
    // The recorder has no availability value yet, so the query counts as pending: the result isn't
    // fetched and the output stays untouched.
    EXPECT_FALSE(d.CheckOcclusionQuery(q, iSamples));               // not available yet
    EXPECT_EQ(iSamples, 1234u);
    // Now the check makes two requests, availability first and then the result, which is why the
    // list below holds three glGetQueryObjectuivARB calls.
    gl.oIntegers[GL_QUERY_RESULT_AVAILABLE_ARB] = { 1 };
    gl.oIntegers[GL_QUERY_RESULT_ARB] = { 57 };
    EXPECT_TRUE(d.CheckOcclusionQuery(q, iSamples));
    EXPECT_EQ(iSamples, 57u);

    // None of the three calls with handle 0 may reach the driver; the exact list below would show
    // an extra entry.
    EXPECT_FALSE(d.BeginOcclusionQuery(0));
    EXPECT_FALSE(d.CheckOcclusionQuery(0, iSamples));
    d.DestroyOcclusionQuery(0);
    d.DestroyOcclusionQuery(q);
    const double n = double(q);
    EXPECT_EQ(gl.Texts(), (std::vector<std::string>{
        R::Text("glGenQueriesARB", 1),
        R::Text("glBeginQueryARB", GL_SAMPLES_PASSED_ARB, n),
        R::Text("glEndQueryARB", GL_SAMPLES_PASSED_ARB),
        R::Text("glEndQueryARB", GL_SAMPLES_PASSED_ARB),
        R::Text("glGetQueryObjectuivARB", n, GL_QUERY_RESULT_AVAILABLE_ARB),
        R::Text("glGetQueryObjectuivARB", n, GL_QUERY_RESULT_AVAILABLE_ARB),
        R::Text("glGetQueryObjectuivARB", n, GL_QUERY_RESULT_ARB),
        R::Text("glDeleteQueriesARB", 1),
    }));

    // A driver that gives no name: failure, handle 0.
    gl.iNextName = 0;
    GFXHandle r = 5;
    // The old value 5 has to be replaced by 0, so a caller can't go on with a stale handle after a
    // failure.
    EXPECT_FALSE(d.CreateOcclusionQuery(r));
    EXPECT_EQ(r, 0u);
    // Without the capability nothing is asked of the driver.
    d.MutableCaps().bOcclusionQueries = false;
    gl.Clear();
    EXPECT_FALSE(d.CreateOcclusionQuery(r));
    EXPECT_TRUE(gl.aCalls.empty());
}

TEST_F(GFXDeviceCopiesTest, StereoStencilWritesLinesThroughTheRing)
{
    d.EnableVertexPrograms(false);
    d.EnableFragmentPrograms(false);
    d.MutableCaps().bFixedFunction = true;
    // Kept as a reference, so the cursors read below are the ones each pass has just moved.
    auto &b = d.Dynamic(GFXDeviceTestAccess::kDynamicBuffer2DRendering);

    // Rows: 240 rows, 120 lines; columns: 320 columns, 160 lines. The second batch goes behind the first.
    ASSERT_TRUE(d.PrepareStencilForStereoRendering(true));
    ASSERT_NE(b.pBuffer, nullptr);
    // The first pass needs 240 vertices but creates a ring of 4096, which leaves room for later
    // batches to be appended.
    EXPECT_EQ(b.pBuffer->GetVertexCount(), 4096u);
    EXPECT_EQ(b.iBatchStart, 0u);
    EXPECT_EQ(b.iWriteCursor, 240u);
    EXPECT_EQ(gl.Count("glDrawArrays"), 1u);
    // A copy of the recording, so the checks that follow keep looking at the first pass.
    const std::vector<std::string> aTexts = gl.Texts();
    auto Has = [&aTexts]( const std::string &s ) { return std::find(aTexts.begin(), aTexts.end(), s) != aTexts.end(); };
    EXPECT_TRUE(Has(R::Text("glDrawArrays", GL_LINES, 0, 240)));
    EXPECT_TRUE(Has(R::Text("glColorMask", 0, 0, 0, 0)));
    EXPECT_TRUE(Has(R::Text("glEnable", GL_STENCIL_TEST)));
    // With GL_NEVER every fragment fails the stencil test and takes the first operation,
    // GL_INVERT. Under the full mask that turns 0 into 0xFF, and neither colour nor depth is
    // written.
    EXPECT_TRUE(Has(R::Text("glStencilFunc", GL_NEVER, 1, 1)));
    EXPECT_TRUE(Has(R::Text("glStencilOp", GL_INVERT, GL_KEEP, GL_KEEP)));
    EXPECT_TRUE(Has(R::Text("glStencilMask", 0xFFFFFFFFu)));
    // The pass has to leave 2D drawing and drop its vertex source, or the next ordinary draw would
    // start from its state.
    EXPECT_FALSE(d.bDrawing2D);
    EXPECT_EQ(d.GetVertexSource(), nullptr);

    // The vertices: through the pixel centres of rows 0, 2, ..., from x = 0 to one pixel past the viewport
    ASSERT_TRUE(b.pBuffer->Lock(GFXVertexBuffer::kLockModeRead, 0, 240, GFXVertexBuffer::kLockOptionNone));
    // The position needn't be at the start of a vertex, so its offset is added to the vertex
    // address.
    const int8_t iPos = b.pBuffer->GetPositionOffset();
    auto Vertex = [&]( uint32_t i ) { const float *f = reinterpret_cast<const float *>(b.pBuffer->GetLockedData(i) + iPos); return std::vector<float>(f, f + 3); };
    EXPECT_EQ(Vertex(0), (std::vector<float>{ 0, 0.5f, 0 }));
    // 321 is the width of 320 plus 1. GL may leave out the last pixel of a line, so ending one
    // pixel further makes sure column 319 is marked.
    EXPECT_EQ(Vertex(1), (std::vector<float>{ 321, 0.5f, 0 }));
    EXPECT_EQ(Vertex(238), (std::vector<float>{ 0, 238.5f, 0 }));
    EXPECT_EQ(Vertex(239), (std::vector<float>{ 321, 238.5f, 0 }));
    b.pBuffer->Unlock();

    gl.Clear();
    ASSERT_TRUE(d.PrepareStencilForStereoRendering(false));
    EXPECT_EQ(b.iBatchStart, 240u);
    // 320 columns give 160 lines and 320 vertices, appended behind the first 240: 240 + 320 = 560.
    EXPECT_EQ(b.iWriteCursor, 560u);
    EXPECT_EQ(gl.Count("glDrawArrays"), 1u);
    ASSERT_TRUE(b.pBuffer->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone));
    // The last line of the second batch, for column 318. Now x is fixed at the pixel centre and y
    // runs from 0 to 240 + 1.
    EXPECT_EQ(Vertex(240 + 318), (std::vector<float>{ 318.5f, 0, 0 }));
    EXPECT_EQ(Vertex(240 + 319), (std::vector<float>{ 318.5f, 241, 0 }));
    b.pBuffer->Unlock();

    // Near the end of the ring the batch starts again at vertex 0.
    b.iWriteCursor = 4096 - 240;
    // 3856 + 240 is exactly 4096, and even this batch restarts: the end has to stay below the size
    // of the ring.
    ASSERT_TRUE(d.PrepareStencilForStereoRendering(true));
    EXPECT_EQ(b.iBatchStart, 0u);
    EXPECT_EQ(b.iWriteCursor, 240u);
    // One place earlier, 3855 + 240 = 4095 stays below 4096 and the batch is appended. The two
    // cases pin down the limit from both sides.
    b.iWriteCursor = 4096 - 241;
    ASSERT_TRUE(d.PrepareStencilForStereoRendering(true));
    EXPECT_EQ(b.iBatchStart, 4096u - 241);
    EXPECT_EQ(b.iWriteCursor, 4095u);
}

TEST_F(GFXDeviceCopiesTest, StereoStencilRefusesWithoutContextAndDrawsNothingForOnePixel)
{
    d.MutableCaps().bFixedFunction = true;
    // One pixel high: no line, still true
    pWindow->oViewport = GFXViewport(0.0f, 0.0f, 1.0f, 1.0f / 240.0f);
    gl.Clear();
    // The viewport is 240 / 240 = 1 row high, and 1 / 2 gives 0 lines. Nothing to draw is a
    // success, not a failure.
    EXPECT_TRUE(d.PrepareStencilForStereoRendering(true));
    EXPECT_EQ(gl.Count("glDrawArrays"), 0u);
    pWindow->oViewport = GFXViewport(0.0f, 0.0f, 1.0f, 1.0f);

    // No current target
    GFXRenderTarget *pKeep = d.GetCurrentRenderTarget();
    // Without a current target there is no context to take the viewport from, so the pass refuses.
    d.SetCurrentRenderTargetForTests(nullptr);
    EXPECT_FALSE(d.PrepareStencilForStereoRendering(true));
    // Put back so that TearDown shuts down a device in its usual state.
    d.SetCurrentRenderTargetForTests(pKeep);
}
