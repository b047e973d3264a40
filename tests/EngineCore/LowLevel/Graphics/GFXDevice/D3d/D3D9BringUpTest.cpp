// Direct3D 9 bring-up against the recording stand-in: the run-time library loaders, the usability
// probe and the back-end choice, the window render target and its teardown, and the capability query.

#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/D3d/D3D9Driver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/D3d/D3D9EntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "Platform/RuntimeLibraries.h"
#include "Platform/Window.h"
#include "Platform/WindowSystem.h"
#include "support/D3DStandIn.h"
#include "support/FakeGLPlatform.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GLRecorder.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Messages and warnings land in this one list in the order they are logged, so a test can look for
// a line without knowing its level.
std::vector<std::string> aLines;
void OnLine( int, const char *p ) { aLines.emplace_back(p); }
// Compares whole lines, so a changed word in a log message fails the tests that look for it.
bool Has( const std::string &s ) { return std::find(aLines.begin(), aLines.end(), s) != aLines.end(); }
size_t Count( const std::vector<std::string> &a, const std::string &s ) { return size_t(std::count(a.begin(), a.end(), s)); }

constexpr char kNoD3D9[]    = "DirectX 9 may not be installed (d3d9.dll not found)";
constexpr char kNoD3DX9[]   = "DirectX9 utilities may not be installed (d3dx9_??.dll not found)";

// The log lines, the current context, the library registry, the entry-point table and the device
// variants are global and would carry over from one test to the next. SetUp clears or saves them,
// so a test starts with no Direct3D library present and registers what it needs.
class D3D9BringUp : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        aLines.clear();
        Log::SetMessageCallback(OnLine);
        Log::SetWarningCallback(OnLine);
        GFXDeviceContext::ResetCurrentForTests();
        RuntimeLibraries::UnregisterAll();
        // Modest values for the tests that set none of their own. MODULATE2X is the bit the
        // capability query reports as bTextureCombine.
        s.oCaps9.MaxSimultaneousTextures = 8;
        s.oCaps9.MaxTextureWidth = s.oCaps9.MaxTextureHeight = 4096;
        s.oCaps9.TextureOpCaps = D3DTEXOPCAPS_MODULATE2X;
        // Starting from an empty table shows that a pointer found later was set by the loader
        // under test.
        D3D9EntryPoints::oTable = D3D9EntryPoints();
        // Kept here and put back in TearDown, so that a change made during a test does not reach
        // the next one.
        oSavedVariants = GFXDevice::oVariantsDX9;
    }
    void TearDown( ) override
    {
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
        GFXDeviceContext::ResetCurrentForTests();
        D3D9EntryPoints::oTable = D3D9EntryPoints();
        GFXDevice::oVariantsDX9 = oSavedVariants;
    }
    // Init on Direct3D 9 through the real probe; an own (hidden) window unless a parent is given
    bool Init( GFXDeviceTestAccess &d, bool bFullScreen = false, void *pParent = nullptr )
    {
        // The 320 given here is the width the tests later expect to find in the device context.
        return d.Init(0, 0, 320, 240, bFullScreen, false, 4, false, pParent, true, false, false);
    }

    // The offscreen video driver lets SDL create windows without a display. As the first member it
    // is set before the others are built and outlives them.
    ScopedEnv       oDriver { "SDL_VIDEODRIVER", "offscreen" };
    D3DStandIn      s;
    GFXDevice::Variants oSavedVariants;
};

} // namespace

TEST_F(D3D9BringUp, LoadersOverTheRegistry)
{
    // In the third case 43 is loaded first but lacks one function. It is freed and the whole step
    // fails; the complete 41 below it is not tried.
    struct Case
    {
        const char *pName;
        bool bD3D9, bCreateExported;
        std::vector<int> aD3DX;                 // numbers registered
        int iLacking;                           // this number lacks D3DXCreateBuffer (0: none)
        bool bCore, bExtensions;
        int iKept;                              // number left loaded (0: none)
    } aCases[] = {
        { "nothing registered",                 false, false, { },          0,  false, false, 0 },
        { "only d3dx9_41",                      true,  true,  { 41 },       0,  true,  true,  41 },
        { "newest lacks a function",            true,  true,  { 41, 43 },   43, true,  false, 0 },
        { "several numbers: newest kept",       true,  true,  { 30, 43, 50 }, 0, true, true,  50 },
        { "d3d9 without its entry",             true,  false, { 24 },       0,  false, true,  24 },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        RuntimeLibraries::UnregisterAll();
        aLines.clear();
        if (c.bD3D9 && c.bCreateExported) D3DStandIn::RegisterDirect3D9();
        // A library that loads but exports another name separates a missing entry from a missing
        // file.
        if (c.bD3D9 && !c.bCreateExported) RuntimeLibraries::Register("d3d9.dll", { { "Other", reinterpret_cast<void *>(&OnLine) } });
        for (int n : c.aD3DX) D3DStandIn::RegisterD3DX9(n, n == c.iLacking ? "D3DXCreateBuffer" : nullptr);

        EXPECT_EQ(LoadDirect3D9(), c.bCore);
        // The result, the pointer and the load count go together: on success the pointer is set
        // and the library stays loaded once, on failure the pointer is null and the count is back
        // at 0.
        EXPECT_EQ(D3D9EntryPoints::oTable.Direct3DCreate9 != nullptr, c.bCore);
        EXPECT_EQ(RuntimeLibraries::GetLoadedCount("d3d9.dll"), c.bCore ? 1u : 0u);     // freed when its entry is missing
        // This line stands for a missing file alone; a d3d9.dll without its entry fails without
        // it. The D3DX line further down follows the same rule.
        EXPECT_EQ(Has(kNoD3D9), !c.bD3D9);

        EXPECT_EQ(LoadD3DX9(), c.bExtensions);
        const D3D9EntryPoints &t = D3D9EntryPoints::oTable;
        // The five pointers are set together or not at all, even when the library lacks just one
        // of the functions.
        for (const void *p : { (const void *)t.D3DXAssembleShader, (const void *)t.D3DXCompileShader, (const void *)t.D3DXGetVertexShaderProfile,
                               (const void *)t.D3DXGetPixelShaderProfile, (const void *)t.D3DXCreateBuffer })
            EXPECT_EQ(p != nullptr, c.bExtensions);
        EXPECT_EQ(Has(kNoD3DX9), c.aD3DX.empty());
        // With nothing registered, each of the 41 numbers from 64 down to 24 is tried once. With
        // 30, 43 and 50 registered the search runs from 64 to 50 and stops there, so 43 and 30 are
        // never opened.
        for (int n = 24; n <= 64; ++n)
        {
            const std::string sName = "d3dx9_" + std::to_string(n) + ".dll";
            EXPECT_EQ(RuntimeLibraries::GetLoadedCount(sName.c_str()), n == c.iKept ? 1u : 0u) << n;
            // Numbers are tried from the newest down to the first that loads, never below it
            const int iFirst = c.aD3DX.empty() ? 24 : *std::max_element(c.aD3DX.begin(), c.aD3DX.end());
            EXPECT_EQ(RuntimeLibraries::GetAttemptCount(sName.c_str()), n >= iFirst ? 1u : 0u) << n;
        }
    }
}

TEST_F(D3D9BringUp, UsableProbe)
{
    // The calls are compared as a complete list in order. The probe creates the object, asks for
    // the full-screen type, then the windowed one, and stops at the first refusal, so a
    // full-screen failure leaves no windowed call. Where an object was created, its release comes
    // last.
    struct Case { bool bRegistered, bObject, bFullFails, bWindowedFails, bUsable; std::vector<std::string> aCalls; } aCases[] = {
        { false, true,  false, false, false, { } },
        { true,  false, false, false, false, { "Direct3DCreate9 32" } },
        { true,  true,  false, false, true,  { "Direct3DCreate9 32", "CheckDeviceType 0 HAL X8R8G8B8 A8R8G8B8 full screen",
                                               "CheckDeviceType 0 HAL X8R8G8B8 A8R8G8B8 windowed", "Release IDirect3D9" } },
        { true,  true,  true,  false, false, { "Direct3DCreate9 32", "CheckDeviceType 0 HAL X8R8G8B8 A8R8G8B8 full screen", "Release IDirect3D9" } },
        { true,  true,  false, true,  false, { "Direct3DCreate9 32", "CheckDeviceType 0 HAL X8R8G8B8 A8R8G8B8 full screen",
                                               "CheckDeviceType 0 HAL X8R8G8B8 A8R8G8B8 windowed", "Release IDirect3D9" } },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.bRegistered << c.bObject << c.bFullFails << c.bWindowedFails);
        RuntimeLibraries::UnregisterAll();
        if (c.bRegistered) D3DStandIn::RegisterDirect3D9();
        s.aCalls.clear();
        aLines.clear();
        s.bCreateObjectFails = !c.bObject;
        s.bFullScreenTypeFails = c.bFullFails;
        s.bWindowedTypeFails = c.bWindowedFails;
        EXPECT_EQ(GFXDevice::IsDirect3D9Usable(), c.bUsable);
        EXPECT_EQ(s.aCalls, c.aCalls);
        // The probe only answers a question: it gives back the object and the library even when
        // the answer is yes, and a device that starts afterwards has to load the library again.
        EXPECT_EQ(s.iD3D9References, 0);
        EXPECT_EQ(RuntimeLibraries::GetLoadedCount("d3d9.dll"), 0u);   // freed whatever the answer
        EXPECT_EQ(Has(kNoD3D9), !c.bRegistered);
    }
}

// A Linux run: nothing registered, the warning is logged and the device continues on OpenGL
TEST_F(D3D9BringUp, WithoutTheRunTimeTheChoiceTakesOpenGL)
{
    // The recorder and the fake platform must be in place before Init, because the fall-back
    // brings OpenGL up within that same call.
    GLRecorder gl;
    gl.oStrings[GL_VENDOR] = "NVIDIA Corporation";
    gl.oStrings[GL_VERSION] = "2.1.2";
    gl.oStrings[GL_RENDERER] = "Test GPU";
    gl.oStrings[GL_EXTENSIONS] = "GL_ARB_multitexture";
    gl.oIntegers[GL_MAX_TEXTURE_SIZE] = { 2048 };
    gl.Install();
    FakeGLPlatform platform;
    GFXDeviceTestAccess d;
    ASSERT_TRUE(Init(d));
    EXPECT_EQ(d.GetDriver(), GFXDevice::kDriverOpenGL);
    EXPECT_EQ(GFXDevice::GetActiveDriver(), GFXDevice::kDriverOpenGL);
    EXPECT_TRUE(Has(kNoD3D9));
    EXPECT_TRUE(d.Shutdown());
}

TEST_F(D3D9BringUp, WindowTargetAndDeviceCreationFallBack)
{
    // iFailures is the number of CreateDevice calls that fail in a row. The tries go from pure
    // hardware to mixed to software: 2 failures still end with a software device, while 3 use up
    // the same three tries and leave none. FPU_PRESERVE stays in each of them, as Direct3D 9
    // otherwise switches the calling thread's x87 unit to single precision.
    struct Case { int iFailures; std::vector<std::string> aFlags; const char *pLine; } aCases[] = {
        { 0, { "HARDWARE|PUREDEVICE|FPU_PRESERVE" }, "Created a pure hardware D3D device" },
        { 1, { "HARDWARE|PUREDEVICE|FPU_PRESERVE", "MIXED|FPU_PRESERVE" }, "Created a mixed D3D device" },
        { 2, { "HARDWARE|PUREDEVICE|FPU_PRESERVE", "MIXED|FPU_PRESERVE", "SOFTWARE|FPU_PRESERVE" }, "Created a software D3D device" },
        { 3, { "HARDWARE|PUREDEVICE|FPU_PRESERVE", "MIXED|FPU_PRESERVE", "SOFTWARE|FPU_PRESERVE" }, "Could not create D3D device" },
    };
    D3DStandIn::RegisterDirect3D9();
    D3DStandIn::RegisterD3DX9(43);
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.iFailures);
        s.aCalls.clear();
        aLines.clear();
        s.iCreateDeviceFailures = c.iFailures;
        {
            // The block ends the device's life before the reference counts below are read.
            GFXDeviceTestAccess d;
            const bool bOk = Init(d);
            EXPECT_EQ(bOk, c.iFailures < 3);
            std::vector<std::string> aCreates;
            // rfind with position 0 is a test for a prefix, and 19 is the length of that prefix,
            // so only the flags are kept.
            for (const std::string &x : s.aCalls)
                if (x.rfind("CreateDevice 0 HAL ", 0) == 0) aCreates.push_back(x.substr(19));
            EXPECT_EQ(aCreates, c.aFlags);
            EXPECT_TRUE(Has(c.pLine));
            if (bOk)
            {
                EXPECT_EQ(d.GetDriver(), GFXDevice::kDriverDirect3D9);
                EXPECT_EQ(GFXDevice::GetActiveDriver(), GFXDevice::kDriverDirect3D9);
                EXPECT_TRUE(Has("Using Direct3D device driver"));
                GFXRenderTarget *pTarget = d.GetDefaultRenderTarget();
                ASSERT_NE(pTarget, nullptr);
                GFXDeviceContext *pContext = pTarget->GetDeviceContext();
                EXPECT_EQ(GFXDeviceContext::GetCurrent(), pContext);
                EXPECT_EQ(pContext->pD3D9Device, s.Device9());
                EXPECT_EQ(pContext->iWidth, 320);
                // Present parameters: the desktop's size, copy swap, windowed, default interval
                const D3DPRESENT_PARAMETERS &pp = s.oLastPresentParameters;
                // The back buffer takes the 1920 x 1080 of the display mode, not the 320 x 240 of
                // the window.
                EXPECT_EQ(pp.BackBufferWidth, 1920u);
                EXPECT_EQ(pp.BackBufferHeight, 1080u);
                EXPECT_EQ(pp.BackBufferFormat, D3DFMT_A8R8G8B8);
                // In Direct3D 9 the copy swap effect goes with a single back buffer and no
                // multisampling, so this value and the next two belong together.
                EXPECT_EQ(pp.BackBufferCount, 1u);
                EXPECT_EQ(pp.MultiSampleType, D3DMULTISAMPLE_NONE);
                EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_COPY);
                EXPECT_EQ(pp.hDeviceWindow, pTarget->pWindow);
                EXPECT_EQ(s.pLastFocusWindow, pTarget->pWindow);
                EXPECT_EQ(pp.Windowed, 1);
                EXPECT_EQ(pp.EnableAutoDepthStencil, 1);
                EXPECT_EQ(pp.AutoDepthStencilFormat, D3DFMT_D24S8);
                EXPECT_EQ(pp.PresentationInterval, D3DPRESENT_INTERVAL_DEFAULT);
                // Resizing reports success and leaves the context's width at 320. The back buffer
                // was made at desktop size and already covers 100 x 100.
                EXPECT_TRUE(pTarget->Resize_DX9(100, 100));
                EXPECT_EQ(pContext->iWidth, 320);
                // Cleared so that the release list below holds the calls of Shutdown alone.
                s.aCalls.clear();
                EXPECT_TRUE(d.Shutdown());
                // The device goes before the object
                std::vector<std::string> aReleases;
                for (const std::string &x : s.aCalls)
                    if (x.rfind("Release ", 0) == 0) aReleases.push_back(x);
                EXPECT_EQ(aReleases, (std::vector<std::string> { "Release IDirect3DDevice9", "Release IDirect3D9" }));
            }
            else EXPECT_TRUE(Has("Could not create 3D window"));
        }
        // These hold for both outcomes: after a shutdown and after a start that gave up halfway,
        // no reference and no current context may remain.
        EXPECT_EQ(s.iD3D9References, 0);
        EXPECT_EQ(s.iDevice9References, 0);
        EXPECT_EQ(GFXDeviceContext::GetCurrent(), nullptr);
    }
}

TEST_F(D3D9BringUp, WindowTargetFailures)
{
    // pLine shows how far the start got. With unreadable caps the driver line has already been
    // logged when the capability query fails, so the start is undone from a later point than in
    // the three cases before. Missing D3DX is the one problem that Init survives, with a warning.
    struct Case { const char *pName; bool bRegistered, bObjectFails, bModeFails, bCapsFails, bD3DX; const char *pLine; bool bInit; } aCases[] = {
        { "no run-time",            false, false, false, false, true,  "Could not initialize driver core", false },
        { "no object",              true,  true,  false, false, true,  "Could not initialize D3D", false },
        { "no display mode",        true,  false, true,  false, true,  "Could not get adapter display mode", false },
        { "caps unreadable",        true,  false, false, true,  true,  "Using Direct3D device driver", false },
        { "no D3DX: warning only",  true,  false, false, false, false, "Could not initialize driver extensions", true },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        RuntimeLibraries::UnregisterAll();
        if (c.bRegistered) D3DStandIn::RegisterDirect3D9();
        if (c.bD3DX) D3DStandIn::RegisterD3DX9(40);
        s.bCreateObjectFails = c.bObjectFails;
        s.bDisplayModeFails = c.bModeFails;
        s.bCapsFails = c.bCapsFails;
        aLines.clear();
        {
            GFXDeviceTestAccess d;
            // The probe answers yes so that the window target's own steps are reached
            GFXDeviceTestAccess::SetProbeAnswers(false, true);
            EXPECT_EQ(Init(d), c.bInit);
            EXPECT_TRUE(Has(c.pLine));
            if (!c.bInit) { EXPECT_EQ(d.GetDefaultRenderTarget(), nullptr); }
        }
        // In the case that starts, Shutdown is not called by hand, so the device's destructor has
        // to bring the counts back to 0.
        EXPECT_EQ(s.iD3D9References, 0);
        EXPECT_EQ(s.iDevice9References, 0);
        EXPECT_EQ(GFXDeviceContext::GetCurrent(), nullptr);
    }
}

// The window class is the device's while it runs: a second own window fails, a failed start leaves
// it free for the next one (see WindowTargetFailures), Shutdown frees it
TEST_F(D3D9BringUp, WindowClassWhileRegistered)
{
    D3DStandIn::RegisterDirect3D9();
    Win32::WNDCLASSA oClass;
    oClass.lpfnWndProc = &Win32::DefWindowProcA;
    oClass.lpszClassName = "Corvane::GFXDevice";
    // The test takes the name first, so the registration inside Init must collide. RegisterClassA
    // returns 0 on failure.
    ASSERT_NE(Win32::RegisterClassA(&oClass), 0);
    {
        GFXDeviceTestAccess d;
        EXPECT_FALSE(Init(d));
        EXPECT_TRUE(Has("Could not register window class"));
    }
    // This succeeds only if the failed Init left the class alone; had its cleanup unregistered the
    // name, there would be nothing to remove here. It also frees the name for the second device.
    EXPECT_TRUE(Win32::UnregisterClassA("Corvane::GFXDevice", nullptr));     // still the test's
    {
        GFXDeviceTestAccess d;
        ASSERT_TRUE(Init(d));
        // While the device runs, its own class holds the name, so the test's registration gives 0.
        // After Shutdown the same call succeeds, and the class is removed again so that later
        // tests find the name free.
        EXPECT_EQ(Win32::RegisterClassA(&oClass), 0);
        EXPECT_TRUE(d.Shutdown());
        EXPECT_NE(Win32::RegisterClassA(&oClass), 0);
        Win32::UnregisterClassA("Corvane::GFXDevice", nullptr);
    }
}

TEST_F(D3D9BringUp, ParentWindowIsUsedAndKept)
{
    // D3DX is left unregistered here, so this start also runs past the warning about the driver
    // extensions.
    D3DStandIn::RegisterDirect3D9();
    Window *pParent = Window::Create("parent", 0, 0, 200, 100, Window::kFlagHidden, 0);
    ASSERT_NE(pParent, nullptr);
    {
        GFXDeviceTestAccess d;
        // The target uses the given window directly, so Shutdown has to tell a borrowed window
        // from one the device made. Destroying it stays with the test.
        ASSERT_TRUE(Init(d, true, pParent));
        EXPECT_EQ(d.GetDefaultRenderTarget()->pWindow, pParent);
        EXPECT_EQ(s.oLastPresentParameters.Windowed, 0);                    // full screen
        EXPECT_EQ(s.oLastPresentParameters.hDeviceWindow, pParent);
        EXPECT_TRUE(d.Shutdown());
    }
    EXPECT_TRUE(pParent->GetWidth() == 200);                                // still alive
    pParent->Destroy();
}

TEST_F(D3D9BringUp, CapabilityQuery)
{
    // aBits holds red, green, blue, alpha, depth and stencil in that order. Unused X bits count as
    // 0, such as alpha in X8R8G8B8 and stencil in D24X8. D32 reports 0 depth bits, and A4R4G4B4
    // reports 0 for its four colour channels.
    struct Case { D3DFORMAT eColor, eDepth; uint8_t aBits[6]; } aFormats[] = {
        { D3DFMT_A8R8G8B8, D3DFMT_D24S8, { 8, 8, 8, 8, 24, 8 } }, { D3DFMT_A8B8G8R8, D3DFMT_D24X8, { 8, 8, 8, 8, 24, 0 } },
        { D3DFMT_X8R8G8B8, D3DFMT_D16,   { 8, 8, 8, 0, 16, 0 } }, { D3DFMT_X8B8G8R8, D3DFMT_D32,   { 8, 8, 8, 0, 0, 0 } },
        { D3DFMT_R5G6B5,   D3DFMT_D24S8, { 5, 6, 5, 0, 24, 8 } }, { D3DFMT_X1R5G5B5, D3DFMT_D24S8, { 5, 5, 5, 0, 24, 8 } },
        { D3DFMT_A1R5G5B5, D3DFMT_D24S8, { 5, 5, 5, 1, 24, 8 } }, { D3DFMT_A4R4G4B4, D3DFMT_D24S8, { 0, 0, 0, 0, 24, 8 } },
    };
    for (const Case &c : aFormats)
    {
        s.eRenderTargetFormat = c.eColor;
        s.eDepthFormat = c.eDepth;
        GFXDevice::Caps o;
        ASSERT_TRUE(QueryCapsDX9(o, s.Device9()));
        const uint8_t aGot[6] = { o.iSurfaceRedBits, o.iSurfaceGreenBits, o.iSurfaceBlueBits, o.iSurfaceAlphaBits, o.iSurfaceDepthBits, o.iSurfaceStencilBits };
        EXPECT_TRUE(std::equal(aGot, aGot + 6, c.aBits)) << c.eColor << " " << c.eDepth;
        // Reading the formats takes references on the device's surfaces; they must be given back,
        // or the device could not be released fully later.
        EXPECT_EQ(s.iSurfaceReferences, 0);
    }

    // Caps bits, one field each
    struct Bit { DWORD D3DCAPS9::*pField; DWORD iBit; bool GFXDevice::Caps::*pFlag; } aBits[] = {
        { &D3DCAPS9::TextureAddressCaps, D3DPTADDRESSCAPS_CLAMP, &GFXDevice::Caps::bTextureEdgeClamp },
        { &D3DCAPS9::TextureAddressCaps, D3DPTADDRESSCAPS_BORDER, &GFXDevice::Caps::bTextureBorderClamp },
        { &D3DCAPS9::TextureAddressCaps, D3DPTADDRESSCAPS_MIRROR, &GFXDevice::Caps::bTextureMirroredRepeat },
        { &D3DCAPS9::TextureCaps, D3DPTEXTURECAPS_MIPMAP, &GFXDevice::Caps::bMipmaps },
        { &D3DCAPS9::TextureCaps, D3DPTEXTURECAPS_VOLUMEMAP, &GFXDevice::Caps::bVolumeTextures },
        { &D3DCAPS9::TextureCaps, D3DPTEXTURECAPS_CUBEMAP, &GFXDevice::Caps::bCubeMapTextures },
        { &D3DCAPS9::RasterCaps, D3DPRASTERCAPS_MIPMAPLODBIAS, &GFXDevice::Caps::bTextureLodBias },
        { &D3DCAPS9::RasterCaps, D3DPRASTERCAPS_ANISOTROPY, &GFXDevice::Caps::bAnisotropicFiltering },
        { &D3DCAPS9::TextureOpCaps, D3DTEXOPCAPS_ADD, &GFXDevice::Caps::bTextureEnvAdd },
        { &D3DCAPS9::TextureOpCaps, D3DTEXOPCAPS_MODULATE2X, &GFXDevice::Caps::bTextureCombine },
        { &D3DCAPS9::TextureOpCaps, D3DTEXOPCAPS_BUMPENVMAP, &GFXDevice::Caps::bEnvironmentBumpMapping },
        { &D3DCAPS9::VertexProcessingCaps, D3DVTXPCAPS_TEXGEN_SPHEREMAP, &GFXDevice::Caps::bSphereMapTexGen },
        { &D3DCAPS9::PrimitiveMiscCaps, D3DPMISCCAPS_SEPARATEALPHABLEND, &GFXDevice::Caps::bBlendFuncSeparate },
    };
    // Each bit is tested alone: the caps are zeroed and one field gets this bit or nothing. A flag
    // that is read from the wrong field or mask therefore stays false when the bit is on.
    for (const Bit &b : aBits)
        for (bool bOn : { false, true })
        {
            s.oCaps9 = D3DCAPS9 { };
            (s.oCaps9.*b.pField) = bOn ? b.iBit : 0u;
            GFXDevice::Caps o;
            ASSERT_TRUE(QueryCapsDX9(o, s.Device9()));
            EXPECT_EQ(o.*b.pFlag, bOn) << b.iBit;
        }

    // Limits, fixed values, DXT1 and queries
    s.oCaps9 = D3DCAPS9 { };
    // These values make limits and conversions visible: 12 texture units are reported as 8, a
    // maximum of 8192 x 4096 as a size of 4096, and a point size of 63.9 as 63.
    s.oCaps9.MaxSimultaneousTextures = 12;
    s.oCaps9.MaxTextureWidth = 8192;
    s.oCaps9.MaxTextureHeight = 4096;
    s.oCaps9.MaxVolumeExtent = 256;
    s.oCaps9.MaxPointSize = 63.9f;
    s.oCaps9.MaxActiveLights = 10;
    s.oCaps9.MaxStreams = 16;
    s.oCaps9.MaxVertexShaderConst = 256;
    s.oCaps9.MaxAnisotropy = 16;
    // The major version is in bits 8 to 15 and the minor in bits 0 to 7, so 0xFFFE0300 is logged
    // as 3.0 and 0xFFFF0201 as 2.1.
    s.oCaps9.VertexShaderVersion = 0xFFFE0300u;
    s.oCaps9.PixelShaderVersion = 0xFFFF0201u;
    s.oCaps9.MaxVShaderInstructionsExecuted = 65535;
    s.oCaps9.MaxPShaderInstructionsExecuted = 512;
    // Longer than the name field of the caps: the log shows all 70 characters, while aDeviceName
    // keeps the first 62.
    s.sAdapterDescription = std::string(70, 'x');
    s.sDriverName = "nvd3dum.dll";
    for (bool bUnavailable : { false, true })
    {
        // Both features are switched together. The DXT1 and query calls must appear once in either
        // pass, and only their answers differ.
        s.bDXT1Unavailable = s.bQueryUnavailable = bUnavailable;
        s.aCalls.clear();
        aLines.clear();
        GFXDevice::Caps o;
        ASSERT_TRUE(QueryCapsDX9(o, s.Device9()));
        EXPECT_EQ(o.eVendor, GFXDevice::kVendorMicrosoft);
        EXPECT_EQ(o.iVersion, 90);
        EXPECT_EQ(o.iMaxTextureUnits, 8);
        EXPECT_EQ(o.iMaxTextureSize, 4096);
        EXPECT_EQ(o.iMaxCubeMapTextureSize, 4096);
        EXPECT_EQ(o.iMaxVolumeTextureSize, 256);
        EXPECT_EQ(o.iMaxPointSize, 63);
        EXPECT_EQ(o.iMaxLights, 10);
        EXPECT_EQ(o.iMaxVertexStreams, 16);
        EXPECT_EQ(o.iMaxVertexProgramParameters, 256);
        EXPECT_EQ(o.iMaxFragmentProgramParameters, 256);
        EXPECT_EQ(o.iMaxAnisotropy, 16);
        EXPECT_EQ(o.iMaxDrawBuffers, 1);
        EXPECT_EQ(o.eColorFormat24, 6u);
        EXPECT_EQ(o.eColorFormat32, 5u);
        // These hold for Direct3D 9 as such and have no bit in the caps filled in above: a device
        // can be lost, clip-space depth runs from 0 to 1, and vertex colours lie in memory as
        // blue, green, red, alpha.
        EXPECT_TRUE(o.bGraphicContextCanBeLost && o.bDirect3DImageConvention && o.bZeroToOneClipDepth && o.bBGRAVertexColors);
        // The program flags stay false although shader versions 3.0 and 2.1 are set and logged.
        EXPECT_FALSE(o.bVertexPrograms || o.bFragmentPrograms || o.bQuads || o.bStaticVertexBuffers);
        EXPECT_EQ(o.bDXTCompression, !bUnavailable);
        EXPECT_EQ(o.bOcclusionQueries, !bUnavailable);
        EXPECT_EQ(std::string(o.aDeviceName), std::string(62, 'x'));
        EXPECT_STREQ(o.aDriverVersion, "Microsoft DirectX 9.0");
        EXPECT_EQ(Count(s.aCalls, "CheckDeviceFormat 0 HAL X8R8G8B8 0 TEXTURE DXT1"), 1u);
        // CreateQuery with a null result pointer asks only whether the query type is supported, so
        // no query object has to be released.
        EXPECT_EQ(Count(s.aCalls, "CreateQuery OCCLUSION null"), 1u);
        EXPECT_EQ(s.iD3D9References, 0);
        const std::vector<std::string> aExpected = {
            "D3D Vendor : Microsoft", "D3D Device : " + std::string(70, 'x'), "D3D Driver : nvd3dum.dll",
            "--------------------------------------------", "GPU Max Capabilities :", "--------------------------------------------",
            "GPU Max Texture Units : 8", "GPU Max Hardware Lights : 10", "--------------------------------------------",
            "GPU Max Texture Size : 4096 (4096 cubemaps)", "GPU Max Point Size : 63", "GPU Min Line Width : 1.00",
            "GPU Max Line Width : 1.00", "GPU Max Elements Vertices : 0", "GPU Max Elements Indices : 0", "GPU Max Vertex Streams : 16",
            "--------------------------------------------", "GPU Conformant SphereMap support : No",
            std::string("GPU Occlusion Query support : ") + (bUnavailable ? "No" : "Yes"), "GPU Edge Clamp support : No",
            "GPU Border Clamp support : No", "--------------------------------------------", "GPU Max Vertex Shader Version : 3.0",
            "GPU Max Vertex Shader Constants : 256", "GPU Max Vertex Shader Instructions : 65535", "--------------------------------------------",
            "GPU Max Pixel Shader Version : 2.1", "GPU Max Pixel Shader Instructions : 512", "--------------------------------------------" };
        // The report is compared with the end of the log, whatever number of lines comes before
        // it. The assertion on the size keeps the iterator arithmetic below inside the vector.
        ASSERT_GE(aLines.size(), aExpected.size());
        EXPECT_EQ(std::vector<std::string>(aLines.end() - long(aExpected.size()), aLines.end()), aExpected);
        EXPECT_EQ(aLines[1], "Surface R bits : 0");
    }

    // A failed identifier, caps or object read fails the query
    for (bool D3DStandIn::*pFail : { &D3DStandIn::bIdentifierFails, &D3DStandIn::bCapsFails, &D3DStandIn::bGetDirect3DFails })
    {
        // One switch is raised at a time and lowered again at the end of the pass, so a failure
        // can be put down to a single read. When the identifier or the caps fail, the object has
        // already been fetched and its reference must still go back.
        s.*pFail = true;
        GFXDevice::Caps o;
        EXPECT_FALSE(QueryCapsDX9(o, s.Device9()));
        EXPECT_EQ(s.iD3D9References, 0);
        s.*pFail = false;
    }
    s.bGetDirect3DFails = true;
    EXPECT_FALSE(SupportsDXT1Textures(s.Device9()));
}
