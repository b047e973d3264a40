// OpenGL bring-up against the fake GL platform and the recording GL: the probes, the multisample
// choice, the entry-point loaders and the window render target's steps.

#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "support/FakeDisplayPlatform.h"
#include "support/FakeGLPlatform.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GLRecorder.h"
#include "support/ScopedEnv.h"
#include "support/StringPools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Drives the OpenGL bring-up with no real driver. The fixture installs a recording GL and fake
// window and display platforms, and each test steers them through driver strings, accepted sample
// counts and failure switches. The checks then read return values, the ordered platform calls, the
// live window and context counts, the filled entry points and the log lines gathered here. The log
// list, the entry-point table and the current context outlive a single test, so they are reset or
// refilled where a check depends on them, and loops clear the call lists between cases.
std::vector<std::string> aLines;
// Messages and warnings share this one sink and the integer argument is dropped, so a check cannot
// tell which of the two a line was.
void OnLine( int, const char *p ) { aLines.emplace_back(p); }
// Compares whole lines: a line that merely contains the text does not count.
bool Has( const std::string &s ) { return std::find(aLines.begin(), aLines.end(), s) != aLines.end(); }

class GLBringUp : public ::testing::Test
{
protected:
    // Starts each test from a known driver: a vendor that both probe modes accept, version 2.1.2
    // and a fixed extension list. Tests overwrite single strings before calling the code under
    // test.
    void SetUp( ) override
    {
        aLines.clear();
        Log::SetMessageCallback(OnLine);
        Log::SetWarningCallback(OnLine);
        GFXDeviceContext::ResetCurrentForTests();
        gl.oStrings[GL_VENDOR]     = "NVIDIA Corporation";
        gl.oStrings[GL_VERSION]    = "2.1.2";
        gl.oStrings[GL_RENDERER]   = "Test GPU";
        // What is left out matters too: the loader test relies on the bump map, program parameter
        // and texture compression extensions being absent here.
        gl.oStrings[GL_EXTENSIONS] = "GL_ARB_multitexture GL_ARB_vertex_buffer_object GL_EXT_framebuffer_object GL_ARB_occlusion_query "
                                     "GL_ARB_vertex_program GL_ARB_fragment_program GL_EXT_blend_func_separate GL_ARB_draw_buffers";
        gl.oIntegers[GL_MAX_TEXTURE_SIZE] = { 2048 };          // room for the device's dummy texture
        gl.Install();
    }
    // The callbacks are global to Log, so they are taken out again; otherwise later tests would
    // keep adding to aLines.
    void TearDown( ) override
    {
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
        GFXDeviceContext::ResetCurrentForTests();
    }
    // Counts the non-null extension slots in the table. Core GL functions and the window-system
    // slots are outside the list, which is why the count can be 0 while wglSwapIntervalEXT is set.
    size_t CountFilled( ) const
    {
        size_t n = 0;
// The list macro expands this once per entry point, and each comparison adds 1 or 0.
#define VELMO_COUNT(ret, name, params, args) n += GLEntryPoints::oTable.name != nullptr;
        VELMO_GL_EXTENSION_ENTRY_POINTS(VELMO_COUNT)
#undef VELMO_COUNT
        return n;
    }

    // Members are built in this order and destroyed in reverse, so the video driver variable is
    // set before the fakes exist and restored after they are gone.
    ScopedEnv       oDriver { "SDL_VIDEODRIVER", "offscreen" };    // the device's display queries
    GLRecorder      gl;
    FakeGLPlatform  platform;
    FakeDisplayPlatform display;                                    // the fake windows' placement and full screen
};

} // namespace

// Checks the probe's two modes against vendor and version strings, then its exact window-system
// calls, then its cleanup when a step is refused.
TEST_F(GLBringUp, HardwareProbe)
{
    // bAny is the answer expected for the argument false, bKnown for true, which also asks for a
    // recognised vendor. Version counts in both: "NVIDIA Corporation" with 1.0.2 is refused either
    // way, while Intel with 1.4 passes only the first.
    struct Case { const char *pVendor, *pVersion; bool bAny, bKnown; } aCases[] = {
        { "NVIDIA Corporation", "2.1", true, true },
        { "ATI Technologies", "1.5", true, true },
        { "Advanced Micro Devices (AMD)", "3.0", true, true },
        { "Mesa/X.org", "4.5 (Compatibility Profile) Mesa 22.3.6", true, false },
        { "Intel", "1.4", true, false },
        { "Microsoft Corporation", "1.1.0", false, false },
        { "NVIDIA Corporation", "1.0.2", false, false },
        { "nvidia", "2.0", true, false },                     // case-sensitive
    };
    for (const Case &c : aCases)
    {
        gl.oStrings[GL_VENDOR]  = c.pVendor;
        gl.oStrings[GL_VERSION] = c.pVersion;
        EXPECT_EQ(DetectHardwareOpenGL_GL(false), c.bAny) << c.pVendor << " " << c.pVersion;
        EXPECT_EQ(DetectHardwareOpenGL_GL(true), c.bKnown) << c.pVendor << " " << c.pVersion;
        // Checked after every probe, accepted or refused, since the device may probe more than
        // once during one start.
        EXPECT_EQ(platform.iLiveWindows, 0);
        EXPECT_EQ(platform.iLiveContexts, 0);
        EXPECT_EQ(platform.pCurrentContext, nullptr);
    }
    // The detection context is a hidden 32 x 32 window with its own context, torn down after.
    platform.aCalls.clear();
    EXPECT_TRUE(DetectHardwareOpenGL_GL(false));
    // The whole list is compared, so an extra call or a changed order fails. The context is made
    // non-current before it is deleted, and deleted before its window goes.
    EXPECT_EQ(platform.aCalls, (std::vector<std::string>{ "ChoosePixelFormat(samples 0)", "CreateWindow(32x32, full screen 0, format 1)",
                                                          "SetPixelFormat(1)", "CreateContext", "MakeCurrent", "MakeCurrent(none)",
                                                          "DeleteContext", "DestroyWindow" }));
    EXPECT_TRUE(platform.aShownWindows.empty());

    // Refusals of the window system fail the probe and still tear down what exists.
    for (int iFailure = 0; iFailure < 3; ++iFailure)
    {
        // Exactly one switch is on in each round, so the steps before the refused one succeed and
        // have something to tear down.
        platform.bFailWindow = iFailure == 0;
        platform.bFailContext = iFailure == 1;
        platform.bFailMakeCurrent = iFailure == 2;
        EXPECT_FALSE(DetectHardwareOpenGL_GL(false)) << iFailure;
        EXPECT_EQ(platform.iLiveWindows, 0) << iFailure;
        EXPECT_EQ(platform.iLiveContexts, 0) << iFailure;
    }
    // No version string: refused.
    platform.bFailMakeCurrent = false;
    // The last round left the make-current switch on, so it is turned off first; otherwise the
    // probe would fail for that reason and not for the missing version.
    gl.oStrings.erase(GL_VERSION);
    EXPECT_FALSE(DetectHardwareOpenGL_GL(false));
}

TEST_F(GLBringUp, MultisampleChoice)
{
    // Format 0 means no multisample format. The fake platform answers 2 samples with format 2 and
    // 4 samples with format 3, so { 4, { 2 }, 2 } reads: 4 taps asked, 4 refused, fallback to 2
    // samples, format 2.
    struct Case { uint8_t iTaps; std::set<int> aAccepted; int iFormat; const char *pLine; } aCases[] = {
        { 0, { 2, 4 }, 0, nullptr }, { 1, { 2, 4 }, 0, nullptr }, { 3, { 2, 4 }, 0, nullptr }, { 8, { 2, 4, 8 }, 0, nullptr },
        { 2, { 2, 4 }, 2, "Using 2x MultiSampling" },
        { 4, { 2, 4 }, 3, "Using 4x MultiSampling" },
        { 4, { 2 }, 2, "Using 2x MultiSampling" },          // 4 refused, 2 accepted
        { 4, { }, 0, nullptr },
        { 2, { 4 }, 0, nullptr },                           // 2 is not raised to 4
    };
    for (const Case &c : aCases)
    {
        aLines.clear();
        platform.aCalls.clear();
        platform.aAcceptedSamples = c.aAccepted;
        EXPECT_EQ(ChooseMultisamplePixelFormat(c.iTaps), c.iFormat) << int(c.iTaps);
        // A successful choice logs one line, and a refused one logs nothing.
        EXPECT_EQ(aLines.size(), c.pLine ? 1u : 0u) << int(c.iTaps);
        if (c.pLine) { EXPECT_TRUE(Has(c.pLine)) << int(c.iTaps); }
        EXPECT_EQ(platform.iLiveWindows, 0);
        // Other tap counts give no format at once, without a detection context.
        if (c.iTaps != 2 && c.iTaps != 4) { EXPECT_TRUE(platform.aCalls.empty()); }
    }
    // Without the multisample extension: none.
    platform.aAcceptedSamples = { 2, 4 };
    // The extension name appears here only as the start of a longer name, so a plain substring
    // search would wrongly find it.
    platform.sExtensions = "WGL_ARB_pixel_format WGL_ARB_multisample_extra";
    EXPECT_EQ(ChooseMultisamplePixelFormat(4), 0);
}

// Loads the table several times under different driver strings. Each load must leave exactly what
// the current strings and mode allow, with no slot surviving from the load before.
TEST_F(GLBringUp, LoadersFillWhatTheDriverAdvertises)
{
    // System library: the extension entries of the advertised extensions only
    LoadOpenGLCoreFunctions(true);
    LoadOpenGLExtensionFunctions(true);
    // A reference to the live table, so checks after each later load see the refilled slots.
    const GLEntryPoints &t = GLEntryPoints::oTable;
    EXPECT_FALSE(IsSoftwareOpenGL());
    EXPECT_NE(t.glEnable, nullptr);
    EXPECT_NE(t.glGetString, nullptr);
    EXPECT_NE(t.glActiveTextureARB, nullptr);
    EXPECT_NE(t.glMapBufferARB, nullptr);
    EXPECT_NE(t.glGenQueriesARB, nullptr);
    EXPECT_NE(t.glDrawBuffersARB, nullptr);
    // Neither this extension nor the next one is in the fixture's list, and version 2.1.2 does not
    // bring them in.
    EXPECT_EQ(t.glTexBumpParameterivATI, nullptr);
    EXPECT_EQ(t.glProgramEnvParameters4fvEXT, nullptr);
    EXPECT_NE(t.glCompressedTexImage2DARB, nullptr);        // not advertised, but core from 1.3
    EXPECT_NE(t.wglSwapIntervalEXT, nullptr);
    EXPECT_NE(t.wglChoosePixelFormatARB, nullptr);
    EXPECT_NE(t.wglGetExtensionsStringARB, nullptr);
    EXPECT_EQ(t.wglCreatePbufferARB, nullptr);
    EXPECT_EQ(t.wglShareLists, nullptr);
    // The window-system slots go to the platform.
    EXPECT_EQ(t.wglGetProcAddress("glEnable"), GLRecorder::RecordingEntry("glEnable"));
    EXPECT_STREQ(t.wglGetExtensionsStringARB(nullptr), platform.sExtensions.c_str());
    // Cleared so that the swap interval call is the first entry when the list is checked below.
    platform.aCalls.clear();
    EXPECT_TRUE(t.wglSwapIntervalEXT(2));
    int32_t iFormat = 0;
    // Starts at a value that neither call should return, so the 1 and the 0 expected below must
    // have been written by the calls.
    uint32_t iCount = 7;
    // Pairs of attribute and value, ended by a single 0.
    const int32_t aFour[] = { kWGL_SAMPLE_BUFFERS_ARB, 1, kWGL_SAMPLES_ARB, 4, 0 };
    EXPECT_TRUE(t.wglChoosePixelFormatARB(nullptr, aFour, nullptr, 1, &iFormat, &iCount));
    EXPECT_EQ(iCount, 1u);
    EXPECT_EQ(iFormat, 3);
    platform.aAcceptedSamples = { };
    // No matching format still counts as success; a caller has to look at the count, which is 0,
    // and not at the return value alone.
    EXPECT_TRUE(t.wglChoosePixelFormatARB(nullptr, aFour, nullptr, 1, &iFormat, &iCount));
    EXPECT_EQ(iCount, 0u);
    EXPECT_EQ(platform.aCalls.front(), "SetSwapInterval(2)");

    // Software renderer: at most the 31 of its list, no window-system extensions
    gl.oStrings[GL_EXTENSIONS] = "GL_ARB_multitexture GL_ARB_vertex_buffer_object GL_EXT_framebuffer_object GL_ARB_vertex_program "
                                 "GL_ARB_fragment_program GL_ARB_texture_compression GL_EXT_draw_range_elements GL_ARB_occlusion_query "
                                 "GL_ATI_envmap_bumpmap GL_EXT_gpu_program_parameters GL_EXT_blend_func_separate GL_ARB_draw_buffers "
                                 "GL_EXT_texture3D";
    LoadOpenGLCoreFunctions(false);
    LoadOpenGLExtensionFunctions(false);
    EXPECT_TRUE(IsSoftwareOpenGL());
    EXPECT_EQ(CountFilled(), 31u);
    // Buffer objects, occlusion queries and 3D textures are all advertised above, yet these slots
    // stay empty: in software mode the fixed list decides as well as the driver's string.
    EXPECT_EQ(t.glMapBufferARB, nullptr);
    EXPECT_EQ(t.glGenQueriesARB, nullptr);
    EXPECT_EQ(t.glTexImage3DEXT, nullptr);
    EXPECT_EQ(t.wglSwapIntervalEXT, nullptr);
    EXPECT_EQ(t.wglGetExtensionsStringARB, nullptr);
    EXPECT_NE(t.wglMakeCurrent, nullptr);
    EXPECT_NE(t.glEnable, nullptr);
    // Refilled for the system library: the software fill leaves nothing behind and the reverse.
    LoadOpenGLCoreFunctions(true);
    LoadOpenGLExtensionFunctions(true);
    // Same extension string as the software load, but now 50 slots are filled instead of 31.
    EXPECT_EQ(CountFilled(), 50u);
    gl.oStrings[GL_VERSION] = "1.1";
    LoadOpenGLExtensionFunctions(true);
    // At version 1.1 the slot can only come from the advertised GL_EXT_texture3D, not from the
    // version.
    EXPECT_NE(t.glTexImage3DEXT, nullptr);                  // advertised
    gl.oStrings[GL_EXTENSIONS] = "GL_ARB_multitexture_x";
    LoadOpenGLExtensionFunctions(true);
    // The one advertised name merely begins with GL_ARB_multitexture, so it must not match.
    EXPECT_EQ(CountFilled(), 0u);                           // at 1.1 nothing is core yet
    EXPECT_NE(t.wglSwapIntervalEXT, nullptr);               // the platform's own
    gl.oStrings[GL_VERSION] = "1.3";
    LoadOpenGLExtensionFunctions(true);
    // The extension string still matches nothing, so these five come from the version alone.
    EXPECT_EQ(CountFilled(), 5u);                           // 1.2 and 1.3 core: texture 3D, range draws, two unit calls, compression
}

// Needs no fixture, as it only compares strings.
TEST(GLExtensionNames, WholeNamesOnly)
{
    // "GL_A_long GL_A" shows that the search must go on after a partial hit. A null list and an
    // empty name both give false, and doubled spaces do no harm.
    struct Case { const char *pList, *pName; bool b; } aCases[] = {
        { "GL_A GL_B", "GL_A", true }, { "GL_A GL_B", "GL_B", true }, { "GL_AB GL_B", "GL_A", false },
        { "GL_XGL_A", "GL_A", false }, { "GL_A_long GL_A", "GL_A", true }, { "", "GL_A", false }, { nullptr, "GL_A", false },
        { "GL_A", "", false }, { "GL_A  GL_B", "GL_B", true },
    };
    // A null list is printed as "null", because streaming a null character pointer is undefined.
    for (const Case &c : aCases)
        EXPECT_EQ(ContainsExtensionName(c.pList, c.pName), c.b) << (c.pList ? c.pList : "null") << " / " << c.pName;
}

// Starts and shuts down a device that makes its own window, once per row, and checks the window,
// the multisample state, the log, the GL calls and the teardown.
TEST_F(GLBringUp, WindowTargetOwnWindow)
{
    // Format 1 is the plain one; 2 and 3 are the 2 and 4 sample formats. In the third row 4 taps
    // are asked for but none accepted, so the start still succeeds, with format 1 and no
    // multisampling.
    struct Case { bool bSoftware; bool bProbe; uint8_t iTaps; std::set<int> aAccepted; bool bVisible, bFullScreen; int iFormat; bool bMultisample; } aCases[] = {
        { false, true,  4, { 2, 4 }, true,  false, 3, true },
        { false, true,  4, { 2 },    false, true,  2, true },
        { false, true,  4, { },      true,  false, 1, false },
        { false, true,  0, { 2, 4 }, true,  false, 1, false },
        { true,  true,  4, { 2, 4 }, true,  false, 1, false },   // forced software: no probe, no multisampling
        { false, false, 4, { 2, 4 }, true,  false, 1, false },   // probe fails: software
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "software " << c.bSoftware << " probe " << c.bProbe << " taps " << int(c.iTaps));
        platform.aAcceptedSamples = c.aAccepted;
        platform.aCalls.clear();
        aLines.clear();
        // Drops the calls recorded in the round before, so the exact counts below belong to this
        // start alone.
        gl.Clear();
        GFXDeviceTestAccess d;
        GFXDeviceTestAccess::SetProbeAnswers(c.bProbe, false);
        ASSERT_TRUE(d.Init(3, 4, 320, 240, c.bFullScreen, c.bVisible, c.iTaps, false, nullptr, false, c.bSoftware, false));
        GFXRenderTarget *p = d.GetDefaultRenderTarget();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->iX, 3);
        EXPECT_EQ(p->bFullScreen, c.bFullScreen);
        EXPECT_EQ(p->bShown, c.bVisible);
        EXPECT_EQ(p->pParentWindow, nullptr);
        EXPECT_EQ(platform.GetPixelFormat(p->pWindow), c.iFormat);
        EXPECT_EQ(platform.aShownWindows.count(p->pWindow), c.bVisible ? 1u : 0u);
        // The size tells this window from the 32x32 ones used for detection.
        EXPECT_EQ(std::count(platform.aCalls.begin(), platform.aCalls.end(),
                             "CreateWindow(320x240, full screen " + std::to_string(c.bFullScreen) + ", format " + std::to_string(c.iFormat) + ")"), 1);
        EXPECT_EQ(d.UseMultiSampling(), c.bMultisample);
        const std::vector<std::string> aTexts = gl.Texts();
        EXPECT_EQ(std::count(aTexts.begin(), aTexts.end(), GLRecorder::Text("glEnable", GL_MULTISAMPLE_ARB)), c.bMultisample ? 1 : 0);
        EXPECT_EQ(IsSoftwareOpenGL(), c.bSoftware || !c.bProbe);
        EXPECT_EQ(d.GetCaps()->eVendor, c.bSoftware || !c.bProbe ? GFXDevice::kVendorSoftware : GFXDevice::kVendorNVIDIA);
        EXPECT_EQ(GFXDeviceTestAccess::iOpenGLProbes, c.bSoftware ? 0 : 2);   // the choice and the window target
        EXPECT_TRUE(Has("Created window render target : 320x240"));
        const std::vector<std::string> aHints = gl.Texts();
        const GLenum eQuality = c.bSoftware || !c.bProbe ? GL_FASTEST : GL_NICEST;
        // std::search wants these back to back: the five hints, then the flush and the finish,
        // with no other recorded call between them.
        const std::vector<std::string> aExpected = {
            GLRecorder::Text("glHint", GL_PERSPECTIVE_CORRECTION_HINT, eQuality), GLRecorder::Text("glHint", GL_POINT_SMOOTH_HINT, eQuality),
            GLRecorder::Text("glHint", GL_LINE_SMOOTH_HINT, eQuality), GLRecorder::Text("glHint", GL_POLYGON_SMOOTH_HINT, eQuality),
            GLRecorder::Text("glHint", GL_FOG_HINT, eQuality), GLRecorder::Text("glFlush"), GLRecorder::Text("glFinish") };
        EXPECT_NE(std::search(aHints.begin(), aHints.end(), aExpected.begin(), aExpected.end()), aHints.end());
        EXPECT_EQ(std::count(aHints.begin(), aHints.end(), GLRecorder::Text("glPixelStorei", GL_UNPACK_ALIGNMENT, 1)), 1);
        EXPECT_EQ(std::count(aHints.begin(), aHints.end(), GLRecorder::Text("glPixelStorei", GL_PACK_ALIGNMENT, 1)), 1);

        // From here on only the shutdown's calls are recorded, for the exact comparison below.
        platform.aCalls.clear();
        EXPECT_TRUE(d.Shutdown());
        EXPECT_EQ(platform.iLiveWindows, 0);
        EXPECT_EQ(platform.iLiveContexts, 0);
        EXPECT_EQ(platform.pCurrentContext, nullptr);
        // A full-screen target returns to windowed first (the desktop mode back, a frame shown), so
        // its teardown has no full screen left to leave.
        std::vector<std::string> aEnd = { "MakeCurrent(none)", "DeleteContext", "DestroyWindow" };
        if (c.bFullScreen) aEnd.insert(aEnd.begin(), "SwapBuffers");
        // The display list is cleared at the end of each round and not before Init, so this count
        // spans the start and the shutdown together.
        EXPECT_EQ(std::count(display.aCalls.begin(), display.aCalls.end(), "RestoreDesktopMode"), c.bFullScreen ? 1 : 0);
        display.aCalls.clear();
        EXPECT_EQ(platform.aCalls, aEnd);
        EXPECT_TRUE(Has("Graphic device shut down..."));
    }
}

// With a parent window the device draws into the caller's window and does not own it: shutdown
// deletes the context but leaves the window.
TEST_F(GLBringUp, WindowTargetOnAParentWindow)
{
    for (bool bFullScreen : { false, true })
    {
        platform.aCalls.clear();
        void *pParent = platform.MakeParent();
        GFXDeviceTestAccess d;
        GFXDeviceTestAccess::SetProbeAnswers(true, false);
        ASSERT_TRUE(d.Init(0, 0, 320, 240, bFullScreen, true, 4, false, pParent, false, false, false));
        GFXRenderTarget *p = d.GetDefaultRenderTarget();
        EXPECT_EQ(p->pWindow, pParent);
        EXPECT_EQ(p->pParentWindow, pParent);
        EXPECT_EQ(p->GetDeviceContext()->pGLDrawable, pParent);
        // No window made (the probes' detection windows aside), no multisampling on a window made without it
        for (const std::string &s : platform.aCalls) EXPECT_EQ(s.find("CreateWindow(320x240"), std::string::npos);
        EXPECT_FALSE(d.UseMultiSampling());
        // Visibility is applied to the parent as well, though the device did not create it.
        EXPECT_EQ(platform.aShownWindows.count(pParent), 1u);
        platform.aCalls.clear();
        EXPECT_TRUE(d.Shutdown());
        std::vector<std::string> aEnd = { "MakeCurrent(none)", "DeleteContext" };
        if (bFullScreen) aEnd.insert(aEnd.begin(), "SwapBuffers");
        EXPECT_EQ(platform.aCalls, aEnd);                   // never destroyed
        EXPECT_EQ(platform.iLiveContexts, 0);
    }
    // A multisampled parent window keeps its samples.
    platform.iParentFormat = 3;
    // The same 4 taps are requested as in the loop above, but now the parent has the 4 sample
    // format. The result follows the parent's format, not the request.
    void *pParent = platform.MakeParent();
    GFXDeviceTestAccess d;
    GFXDeviceTestAccess::SetProbeAnswers(true, false);
    ASSERT_TRUE(d.Init(0, 0, 320, 240, false, false, 4, false, pParent, false, false, false));
    EXPECT_TRUE(d.UseMultiSampling());
    EXPECT_EQ(platform.aShownWindows.count(pParent), 0u);   // not visible: hidden
    EXPECT_TRUE(d.Shutdown());
    // A window without GL surface cannot take a target.
    platform.iParentFormat = 0;
    void *pPlain = platform.MakeParent();
    GFXDeviceTestAccess e;
    // Software is forced here, so no probe answers need setting; the refusal comes from the window
    // itself.
    EXPECT_FALSE(e.Init(0, 0, 320, 240, false, false, 0, false, pPlain, false, true, false));
    EXPECT_EQ(e.GetDefaultRenderTarget(), nullptr);
}

// Breaks the start at four successive points and checks that a failed Init leaves no window,
// context, render target or allocation, without a call to Shutdown.
TEST_F(GLBringUp, WindowTargetFailuresReleaseEverything)
{
    // The first three rows fail while the window and context are made. In the last one those
    // succeed and version 1.0 is refused afterwards, so a complete context has to be undone.
    struct Case { const char *pName; bool bFailWindow, bFailContext, bFailMakeCurrent; const char *pVersion; } aCases[] = {
        { "window", true, false, false, "2.1" },
        { "context", false, true, false, "2.1" },
        { "make current", false, false, true, "2.1" },
        { "query", false, false, false, "1.0" },
    };
    VelmoTest::MakeStringPools();                               // they stay once made: not counted as the failures'
    const uint32_t iAllocCount = Memory::GetAllocCount();
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        aLines.clear();
        gl.oStrings[GL_VERSION] = c.pVersion;
        // All three switches are written in every round, so none carries over from the row before.
        platform.bFailWindow = c.bFailWindow;
        platform.bFailContext = c.bFailContext;
        platform.bFailMakeCurrent = c.bFailMakeCurrent;
        GFXDeviceTestAccess d;
        GFXDeviceTestAccess::SetProbeAnswers(false, false);
        EXPECT_FALSE(d.Init(0, 0, 64, 64, false, true, 0, false, nullptr, false, false, false));
        EXPECT_FALSE(d.IsInitialized());
        EXPECT_EQ(d.GetDefaultRenderTarget(), nullptr);
        EXPECT_EQ(GFXDeviceContext::GetCurrent(), nullptr);
        EXPECT_EQ(platform.iLiveWindows, 0);
        EXPECT_EQ(platform.iLiveContexts, 0);
        // Only the three window-system failures log this line; the query row must fail without it.
        EXPECT_EQ(Has("Could not create 3D window"), std::string(c.pName) != "query");
        // For the query row the second half is false, so the creation line may or may not be
        // there.
        EXPECT_FALSE(Has("Created window render target : 64x64") && std::string(c.pName) != "query");
    }
    // Compared once every device in the loop has been destroyed, so memory kept by any of the four
    // failures shows up here.
    EXPECT_EQ(Memory::GetAllocCount(), iAllocCount);
}
