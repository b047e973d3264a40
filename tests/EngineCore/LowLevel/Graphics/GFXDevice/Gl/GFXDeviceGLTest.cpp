// The OpenGL back-end on the machine's own driver (Mesa llvmpipe) through SDL's offscreen video
// driver: no X server, EGL surfaces.

#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "Platform/GLPlatform.h"
#include "Platform/VideoSubsystem.h"
#include "Platform/Window.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GLDriverLeaks.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Starts devices on hidden or parent windows and compares what they report with the driver's own
// answers, the platform's current context and the log. The log callback appends to this one list,
// which the fixture empties before each test, so a test can check both the presence and the order
// of lines. Every device lives inside its test body and is shut down there, because the fixture
// afterwards expects the video subsystem to have no users left. Direct driver queries need a
// current context, so they come between a successful Init and Shutdown.
std::vector<std::string> aLines;                            // messages and warnings, in order
// Copies the text, so the pointer need not outlive the call. The ignored first argument lets
// messages and warnings share one sequence.
void OnLine( int, const char *p ) { aLines.emplace_back(p); }

// Compares whole lines: "GL Vendor" alone would not find "GL Vendor : " followed by a name.
bool Has( const std::string &s ) { return std::find(aLines.begin(), aLines.end(), s) != aLines.end(); }

// True when the lines appear in this order (others may come between)
bool InOrder( std::initializer_list<const char *> a )
{
    // The position only moves forward. For { A, B } against the lines B, A, the search finds A at
    // index 1, then looks for B from the end and returns false. An empty list gives true.
    auto it = aLines.begin();
    for (const char *p : a)
    {
        it = std::find(it, aLines.end(), std::string(p));
        if (it == aLines.end()) return false;
        // Stepping past the match means a line named twice must also have been logged twice.
        ++it;
    }
    return true;
}

class GFXDeviceGLTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        KeepGLDriverLoaded();
        // The list is a global and outlives the fixture object, so lines from an earlier test
        // would still be in it.
        aLines.clear();
        Log::SetMessageCallback(OnLine);
        Log::SetWarningCallback(OnLine);
        GFXDeviceContext::ResetCurrentForTests();
    }
    void TearDown( ) override
    {
        // Stops logging from tests outside this fixture from reaching the list.
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
        // GoogleTest destroys the test body's locals before TearDown, so devices are gone by now
        // and a count above zero means a hold was not given back.
        EXPECT_EQ(VideoSubsystem::GetUserCount(), 0u);
    }
    // Fixes the size at 320 x 240 and keeps the window hidden; tests that want a visible one call
    // Init themselves with the sixth argument true.
    static bool InitGL( GFXDevice &d, void *pParent = nullptr, bool bSoftware = false, uint8_t iTaps = 0 )
    {
        return d.Init(0, 0, 320, 240, false, false, iTaps, false, pParent, false, bSoftware, false);
    }
    // The driver's own answer, not through the engine's table
    static GLint DriverInteger( GLenum e )
    {
        using PFN = void (GLAPIENTRY *)( GLenum, GLint * );
        // OpenGL leaves the output untouched when it rejects the enum, so a failed query returns
        // -1 rather than a plausible 0.
        GLint i = -1;
        reinterpret_cast<PFN>(GLPlatform::GetInstance()->GetProcAddress("glGetIntegerv"))(e, &i);
        return i;
    }
    static std::string DriverString( GLenum e )
    {
        using PFN = const GLubyte *(GLAPIENTRY *)( GLenum );
        const GLubyte *p = reinterpret_cast<PFN>(GLPlatform::GetInstance()->GetProcAddress("glGetString"))(e);
        // glGetString returns null on an error, and a std::string must not be built from null.
        return p ? reinterpret_cast<const char *>(p) : "";
    }

    // As a member it is set before SetUp and lasts until after TearDown, so it covers every start
    // of the video subsystem in a test.
    ScopedEnv oDriver { "SDL_VIDEODRIVER", "offscreen" };
};

} // namespace

TEST_F(GFXDeviceGLTest, StartsDrawsAFrameAndStopsTwice)
{
    // The second round checks that Shutdown leaves the process-wide state fit for another Init.
    for (int iRound = 0; iRound < 2; ++iRound)
    {
        // Without this the second round's order checks could be met by lines of the first.
        aLines.clear();
        GFXDeviceTestAccess d;
        ASSERT_TRUE(InitGL(d)) << "round " << iRound;
        EXPECT_EQ(d.GetDriver(), GFXDevice::kDriverOpenGL);
        EXPECT_EQ(GFXDevice::GetActiveDriver(), GFXDevice::kDriverOpenGL);
        GFXRenderTarget *pTarget = d.GetDefaultRenderTarget();
        ASSERT_NE(pTarget, nullptr);
        EXPECT_EQ(pTarget->GetRefCount(), 2u);
        EXPECT_NE(pTarget->pWindow, nullptr);
        EXPECT_EQ(pTarget->pParentWindow, nullptr);
        EXPECT_EQ(GFXDeviceContext::GetCurrent(), pTarget->GetDeviceContext());
        // The engine's record of the current context and the platform's must agree; after Shutdown
        // both must be null.
        EXPECT_EQ(GLPlatform::GetInstance()->GetCurrentContext(), pTarget->GetDeviceContext()->pGLContext);
        EXPECT_FALSE(d.UseMultiSampling());
        EXPECT_EQ(d.GetProgramBackEnd(), GetOpenGLProgramBackEnd());   // programs become ARB program objects

        // One frame, cleared to a known colour and read back before the swap.
        d.GetClearColor()->SetR8G8B8A8(0x336699FFu);
        EXPECT_TRUE(d.BeginScene(true, true, true));
        EXPECT_TRUE(d.Clear(true, true, true, true));
        uint8_t aPixel[4] = { };
        GLEntryPoints::oTable.glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, aPixel);
        // 0x336699FF is read from the high byte down: red 0x33, green 0x66, blue 0x99. Three
        // different values also expose swapped channels.
        EXPECT_EQ(aPixel[0], 0x33);
        EXPECT_EQ(aPixel[1], 0x66);
        EXPECT_EQ(aPixel[2], 0x99);
        EXPECT_TRUE(d.EndScene());
        EXPECT_TRUE(d.Swap());
        EXPECT_EQ(GLEntryPoints::oTable.glGetError(), GLenum(GL_NO_ERROR));

        EXPECT_TRUE(d.Shutdown());
        EXPECT_FALSE(d.IsInitialized());
        EXPECT_EQ(GFXDeviceContext::GetCurrent(), nullptr);
        EXPECT_EQ(GLPlatform::GetInstance()->GetCurrentContext(), nullptr);
        EXPECT_TRUE(InOrder({ "Using OpenGL device driver", "--------------------------------------------", "Surface R bits : 8",
                              "GL Extensions :", "GPU Max Capabilities :", "Graphic device initialized !",
                              "Graphic device shutting down...", "Graphic device shut down..." }));
        // Needs its own list: the window target is logged before the driver line, with which the
        // list above begins.
        EXPECT_TRUE(InOrder({ "--------------------------------------------", "Created window render target : 320x240", "Using OpenGL device driver" }));
        EXPECT_FALSE(Has("Could not create 3D window"));
    }
}

TEST_F(GFXDeviceGLTest, CapabilitiesAreTheDriversOwn)
{
    GFXDeviceTestAccess d;
    ASSERT_TRUE(InitGL(d));
    const GFXDevice::Caps &c = *d.GetCaps();
    // The field is expected to hold at most 63 characters, so a 70-character renderer name is
    // compared by its first 63.
    EXPECT_STREQ(c.aDeviceName, DriverString(GL_RENDERER).substr(0, 63).c_str());
    EXPECT_STREQ(c.aDriverVersion, DriverString(GL_VERSION).substr(0, 63).c_str());
    EXPECT_TRUE(Has("GL Vendor : " + DriverString(GL_VENDOR)));
    // A Mesa vendor is none of the listed makers: the hardware column without the vendor gates.
    EXPECT_EQ(c.eVendor, GFXDevice::kVendorOther);
    // A version string starting with "2.1" must give 21; any other, such as "4.5", is expected as
    // 32.
    EXPECT_EQ(c.iVersion, DriverString(GL_VERSION).compare(0, 3, "2.1") == 0 ? 21 : 32);
    EXPECT_EQ(c.iSurfaceRedBits, DriverInteger(GL_RED_BITS));
    EXPECT_EQ(c.iSurfaceAlphaBits, DriverInteger(GL_ALPHA_BITS));
    EXPECT_EQ(c.iSurfaceDepthBits, 24);
    EXPECT_EQ(c.iSurfaceStencilBits, 8);
    // The engine's figure is capped at 8: a driver reporting 32 units gives 8, one reporting 4
    // gives 4.
    EXPECT_EQ(c.iMaxTextureUnits, std::min(8, DriverInteger(GL_MAX_TEXTURE_UNITS_ARB)));
    EXPECT_EQ(c.iMaxTextureSize, DriverInteger(GL_MAX_TEXTURE_SIZE));
    EXPECT_EQ(c.iMaxCubeMapTextureSize, DriverInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE_ARB));
    EXPECT_EQ(c.iMaxVolumeTextureSize, DriverInteger(GL_MAX_3D_TEXTURE_SIZE));
    EXPECT_EQ(c.iMaxRectangleTextureSize, DriverInteger(GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB));
    EXPECT_EQ(c.iMaxLights, DriverInteger(GL_MAX_LIGHTS));
    EXPECT_EQ(c.iMaxDrawBuffers, DriverInteger(GL_MAX_DRAW_BUFFERS_ARB));
    EXPECT_EQ(c.iMaxElementsVertices, DriverInteger(GL_MAX_ELEMENTS_VERTICES));
    EXPECT_EQ(c.iMaxAnisotropy, DriverInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT));
    EXPECT_EQ(c.iMaxFragmentProgramTextureImageUnits, std::min(8, DriverInteger(GL_MAX_TEXTURE_IMAGE_UNITS_ARB)));
    EXPECT_EQ(c.iMaxFragmentProgramTextureCoords, DriverInteger(GL_MAX_TEXTURE_COORDS_ARB));
    EXPECT_EQ(c.iMaxVertexStreams, 16);
    for (bool b : { c.bFixedFunction, c.bMultitexture, c.bStaticVertexBuffers, c.bDynamicIndexBuffers, c.bDXTCompression,
                    c.bBGRAPixels, c.bTextureBorderClamp, c.bMipmaps, c.bCubeMapTextures, c.bVolumeTextures, c.bRectangleTextures,
                    c.bDepthTextures, c.bFramebufferObjects, c.bVertexPrograms, c.bFragmentPrograms, c.bFragmentProgramShadow,
                    c.bMultisample, c.bSwapControl, c.bDrawBuffers, c.bBlendFuncSeparate, c.bPixelBufferObjects,
                    c.bDrawRangeElements, c.bHardwareRendering, c.bAvoidVertexProgramSkinning, c.bQuads })
        EXPECT_TRUE(b);
    // Vendor gates, and what the driver lacks
    EXPECT_FALSE(c.bOcclusionQueries);
    EXPECT_FALSE(c.bShadowComparison);
    EXPECT_FALSE(c.bEnvironmentBumpMapping);
    EXPECT_GT(c.iMaxVertexProgramInstructions, 0);
    EXPECT_GT(c.iMaxFragmentProgramInstructions, 0);
    EXPECT_EQ(c.eColorFormat32, 3u);
    EXPECT_TRUE(d.UseVertexPrograms());
    EXPECT_TRUE(d.UseFragmentPrograms());
    // Every entry the query relies on is the driver's
    EXPECT_NE(GLEntryPoints::oTable.glBindFramebufferEXT, nullptr);
    // The slot keeps its wgl name but must be filled on this platform too.
    EXPECT_NE(GLEntryPoints::oTable.wglSwapIntervalEXT, nullptr);
    // The null entry goes with the false bEnvironmentBumpMapping above.
    EXPECT_EQ(GLEntryPoints::oTable.glTexBumpParameterivATI, nullptr);
    EXPECT_TRUE(d.SetSwapInterval(0));
    EXPECT_TRUE(d.Shutdown());
}

TEST_F(GFXDeviceGLTest, SoftwareModeTakesTheSoftwareColumn)
{
    GFXDeviceTestAccess d;
    ASSERT_TRUE(InitGL(d, nullptr, true));
    const GFXDevice::Caps &c = *d.GetCaps();
    EXPECT_EQ(c.eVendor, GFXDevice::kVendorSoftware);
    // Fixed numbers, not driver queries: software mode must report these limits whatever the
    // driver underneath can do.
    EXPECT_EQ(c.iVersion, 11);
    EXPECT_EQ(c.iMaxTextureUnits, 2);
    EXPECT_FALSE(c.bHardwareRendering);
    EXPECT_FALSE(c.bVertexPrograms);
    EXPECT_FALSE(Has("GL Extensions :"));
    const GLEntryPoints &gl = GLEntryPoints::oTable;
    EXPECT_NE(gl.glBindBufferARB, nullptr);
    // One buffer entry is present and another null, so code running in this mode can't infer one
    // entry from its neighbour.
    EXPECT_EQ(gl.glMapBufferARB, nullptr);
    EXPECT_EQ(gl.glDrawBuffersARB, nullptr);
    EXPECT_EQ(gl.wglSwapIntervalEXT, nullptr);
    EXPECT_EQ(gl.wglGetExtensionsStringARB, nullptr);
    // A whole frame must work with those entries null; a call through one of them would crash.
    EXPECT_TRUE(d.BeginScene(true, true, true));
    EXPECT_TRUE(d.EndScene());
    EXPECT_TRUE(d.Swap());
    EXPECT_TRUE(d.Shutdown());
}

TEST_F(GFXDeviceGLTest, ATargetOnAParentWindowLeavesTheWindowAlive)
{
    // Created hidden, so the IsShown check below proves that Init showed it.
    Window *pParent = Window::Create("parent", 0, 0, 200, 100, Window::kFlagOpenGL | Window::kFlagHidden, 1);
    ASSERT_NE(pParent, nullptr);
    {
        GFXDeviceTestAccess d;
        ASSERT_TRUE(d.Init(0, 0, 200, 100, false, true, 0, false, pParent, false, false, false));
        GFXRenderTarget *pTarget = d.GetDefaultRenderTarget();
        EXPECT_EQ(pTarget->pWindow, pParent);
        EXPECT_EQ(pTarget->pParentWindow, pParent);
        EXPECT_TRUE(pParent->IsShown());                    // visible: shown and raised
        EXPECT_TRUE(d.BeginScene(true, true, true));
        EXPECT_TRUE(d.EndScene());
        EXPECT_TRUE(d.Swap());
        EXPECT_TRUE(d.Shutdown());
    }
    EXPECT_EQ(pParent->GetWidth(), 200);                    // still a window
    // The remaining user is the parent window itself; Destroy gives that hold back before TearDown
    // expects zero.
    EXPECT_EQ(VideoSubsystem::GetUserCount(), 1u);
    pParent->Destroy();
}
