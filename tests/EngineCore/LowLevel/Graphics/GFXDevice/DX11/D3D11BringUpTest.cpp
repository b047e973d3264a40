// Direct3D 11 bring-up against the recording stand-in: the run-time library loaders, the window
// render target (swap chain, driver fall-backs, views), its failures, the capability record, the
// back-end's shutdown and teardown. Start-up never chooses this back-end: the tests start it
// through the device's back-end members.

#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/DX11/D3D11Driver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/DX11/D3D11EntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/DX11/D3D11States.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "Platform/RuntimeLibraries.h"
#include "Platform/VideoSubsystem.h"
#include "Platform/Window.h"
#include "support/D3D11StandIn.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXRenderTargetTestAccess.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Strings = std::vector<std::string>;

namespace {

// Collects messages and warnings in one list, in the order they arrive. The category is dropped,
// so tests here compare text alone.
Strings aLines;
void OnLine( int, const char *p ) { aLines.emplace_back(p); }
// Looks for a whole line that is equal to the text; a line that merely contains it does not count.
bool Has( const std::string &s ) { return std::find(aLines.begin(), aLines.end(), s) != aLines.end(); }

constexpr char kNoD3D11[] = "DirectX 11 may not be installed (d3d11.dll not found)";

// The device with its Direct3D 11 members reachable
struct Device : GFXDeviceTestAccess
{
    // Creates the window render target first and initialises the device with the same size and
    // flags only if that worked. A false result therefore means either step failed, and the tests
    // tell them apart by the logged text.
    bool Start( bool bFullScreen = false, void *pParent = nullptr )
    {
        SetDriver(kDriverDirect3D11);
        pDefaultRenderTarget = CreateWindowRenderTarget(0, 0, 320, 240, bFullScreen, false, 4, pParent, false);
        if (pDefaultRenderTarget == nullptr) return false;
        return Init_DX11(0, 0, 320, 240, bFullScreen, false, 4, false, pParent, false, false);
    }
    GFXRenderTarget *Target( ) { return pDefaultRenderTarget; }
    using GFXDevice::FinishBackEndWork;
};

class D3D11BringUp : public ::testing::Test
{
protected:
    // The current context, the registered libraries, the entry-point table and the shader variants
    // are all static, so they are reset or saved here and one test cannot lean on what another
    // loaded.
    void SetUp( ) override
    {
        aLines.clear();
        Log::SetMessageCallback(OnLine);
        Log::SetWarningCallback(OnLine);
        GFXDeviceContext::ResetCurrentForTests();
        RuntimeLibraries::UnregisterAll();
        // Clears function pointers left by an earlier test, which would otherwise make a library
        // look loaded when it is not.
        D3D11EntryPoints::oTable = D3D11EntryPoints();
        oSavedVariants = GFXDevice::oVariantsDX11;
    }
    void TearDown( ) override
    {
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
        GFXDeviceContext::ResetCurrentForTests();
        // Starting the back end may change the static variants, so the saved copy is put back for
        // the tests that follow.
        GFXDevice::oVariantsDX11 = oSavedVariants;
        ReleaseD3D11States();
    }

    // Members are built in order of declaration, so the variable must stand before the video
    // subsystem, which then starts with the offscreen driver and needs no display.
    ScopedEnv               oDriver { "SDL_VIDEODRIVER", "offscreen" };
    VideoSubsystem::Scope   oVideo;
    D3D11StandIn            s;
    GFXDevice::Variants     oSavedVariants;
};

} // namespace

TEST_F(D3D11BringUp, Loaders)
{
    // Nothing registered: both run-time loaders fail with the warning, the compilers warn only
    EXPECT_FALSE(IsDirect3D11Available());
    EXPECT_FALSE(LoadDirect3D11());
    // Returns true although no compiler was found. A missing compiler leads to warnings and does
    // not stop the start-up.
    EXPECT_TRUE(LoadD3DCompiler11());
    // The first text appears twice because the availability check and the loader each log it.
    EXPECT_EQ(aLines, (Strings { kNoD3D11, kNoD3D11, "Direct3D compiler may not be installed (d3dcompiler_??.dll not found)",
                                 "DirectX 11 utilities may not be installed (d3dx11_??.dll not found)" }));
    // The search went all the way down to number 24, trying it once, before it gave up on this
    // library.
    EXPECT_EQ(RuntimeLibraries::GetAttemptCount("d3dcompiler_24.dll"), 1u);

    // The run-time without its function: freed, false
    D3D11StandIn::RegisterDirect3D11(false);
    EXPECT_FALSE(IsDirect3D11Available());
    EXPECT_FALSE(LoadDirect3D11());
    // The library itself did load, but its function was missing, so both calls let it go again.
    EXPECT_EQ(RuntimeLibraries::GetLoadedCount("d3d11.dll"), 0u);
    D3D11StandIn::RegisterDirect3D11();
    EXPECT_TRUE(IsDirect3D11Available());
    // The availability check succeeds and still leaves nothing loaded: it probes and frees.
    // LoadDirect3D11 is what fills the table.
    EXPECT_EQ(RuntimeLibraries::GetLoadedCount("d3d11.dll"), 0u);
    EXPECT_TRUE(LoadDirect3D11());
    EXPECT_NE(D3D11EntryPoints::oTable.D3D11CreateDeviceAndSwapChain, nullptr);

    // Compilers: the highest number that loads; one without its function is freed and D3DX 11 tried
    D3D11StandIn::RegisterCompiler(43);
    // With 43 and 47 both present, 47 must win, because the search runs from the highest number
    // down.
    D3D11StandIn::RegisterCompiler(47);
    aLines.clear();
    EXPECT_TRUE(LoadD3DCompiler11());
    EXPECT_TRUE(aLines.empty());
    EXPECT_EQ(RuntimeLibraries::GetLoadedCount("d3dcompiler_47.dll"), 1u);
    EXPECT_EQ(RuntimeLibraries::GetAttemptCount("d3dcompiler_43.dll"), 1u);     // the first pass only
    EXPECT_NE(D3D11EntryPoints::oTable.D3DCompile, nullptr);
    RuntimeLibraries::UnregisterAll();
    D3D11StandIn::RegisterCompiler(47, false);
    D3D11StandIn::RegisterD3DX11(43);
    EXPECT_TRUE(LoadD3DCompiler11());
    EXPECT_EQ(RuntimeLibraries::GetLoadedCount("d3dcompiler_47.dll"), 0u);
    // The pointer was set by the successful load above. Null here means the loader replaced it,
    // and did not leave it pointing into the library just unregistered.
    EXPECT_EQ(D3D11EntryPoints::oTable.D3DCompile, nullptr);
    EXPECT_NE(D3D11EntryPoints::oTable.D3DX11CompileFromMemory, nullptr);
}

TEST_F(D3D11BringUp, WindowRenderTargetAndInitialisation)
{
    D3D11StandIn::RegisterDirect3D11();
    D3D11StandIn::RegisterCompiler(47);
    // A hidden window made by the test stands in for a host application's window. The device draws
    // into it but does not own it.
    Window *pParent = Window::Create("parent", 0, 0, 200, 100, Window::kFlagHidden, 0);
    ASSERT_NE(pParent, nullptr);
    {
        Device d;
        ASSERT_TRUE(d.Start(true, pParent));
        // Full screen was requested together with a parent window, yet the swap chain checked
        // below is windowed and has the size passed to Start, not the parent's 200x100.
        EXPECT_TRUE(d.IsInitialized());
        // Windowed even for full screen; the three levels from 11.0 down; hardware first
        EXPECT_EQ(s.oSwapChainDesc.Windowed, 1);
        EXPECT_EQ(s.oSwapChainDesc.BufferDesc.Width, 320u);
        EXPECT_EQ(s.oSwapChainDesc.BufferDesc.RefreshRate.Numerator, 60u);
        EXPECT_EQ(s.oSwapChainDesc.BufferDesc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
        EXPECT_EQ(s.oSwapChainDesc.BufferCount, 2u);
        EXPECT_EQ(s.oSwapChainDesc.OutputWindow, pParent);
        EXPECT_EQ(s.aCalls.front(), "D3D11CreateDeviceAndSwapChain HARDWARE flags 0 levels b000 a100 a000 sdk 7");
        EXPECT_TRUE(Has("Using DX11 driver D3D_DRIVER_TYPE_HARDWARE with feature level 11.0"));
        // Just the first ten entries are compared, so whatever start-up does afterwards can change
        // without touching this list.
        const Strings aFirst(s.aCalls.begin(), s.aCalls.begin() + 10);
        // Order matters in this list: the back buffer gets its view, the depth texture its own,
        // both are bound, and then the first frame is cleared to black and presented. tex1 is the
        // back buffer and tex2 the depth texture.
        EXPECT_EQ(aFirst, (Strings { "D3D11CreateDeviceAndSwapChain HARDWARE flags 0 levels b000 a100 a000 sdk 7", "GetBuffer 0 1",
                                     "CreateRenderTargetView tex1 whole", "CreateTexture2D 320x240 levels 1 D24_UNORM_S8_UINT DEFAULT DSV",
                                     "CreateDepthStencilView tex2 D24_UNORM_S8_UINT", "OMSetRenderTargets 1 rtv1 dsv1",
                                     "RSSetViewports 1 0 0 320 240 0 1", "ClearRenderTargetView rtv1 0 0 0 1", "Present 0 0",
                                     "RSSetViewports 1 0 0 0 0 0 1" }));
        const GFXDeviceContext *c = d.Target()->GetDeviceContext();
        EXPECT_EQ(c->iD3D11DriverType, uint32_t(D3D_DRIVER_TYPE_HARDWARE));
        EXPECT_EQ(c->pD3D11CurrentRTV, c->pD3D11WindowRTV);
        EXPECT_EQ(GFXDeviceContext::GetCurrent(), c);
        EXPECT_EQ(d.GetCurrentRenderTarget(), d.Target());
        EXPECT_TRUE(d.GetCaps()->bLinkedPrograms);
        // Resizing is refused on this back end, even with a working swap chain.
        EXPECT_FALSE(d.Target()->Resize_DX11(640, 480));

        // Shutdown: the device's objects all released, the caches emptied, the window class free
        s.Clear();
        // The journal was emptied just before, so the releases collected below all come from the
        // shutdown.
        EXPECT_TRUE(d.Shutdown());
        EXPECT_FALSE(d.IsInitialized());
        EXPECT_EQ(GFXDeviceContext::GetCurrent(), nullptr);
        for (uint32_t k = 0; k < kD3D11StateKindCount; ++k) EXPECT_EQ(GetD3D11StateCount(D3D11StateKind(k)), 0u);
        EXPECT_EQ(s.GetLiveObjects(), 0);
        Strings aReleases;
        // rfind with position 0 matches at the start of the string alone, which makes it a prefix
        // test.
        for (const std::string &t : s.aCalls) if (t.rfind("Release ", 0) == 0) aReleases.push_back(t);
        // The swap chain goes before the context and the device last, since the others were made
        // from it.
        EXPECT_EQ(aReleases, (Strings { "Release swapchain", "Release context", "Release device" }));
        EXPECT_TRUE(Has("Graphic device shut down..."));
    }
    // The test made this window, so it destroys it, and only after the device that rendered into
    // it is gone.
    pParent->Destroy();
    // An own window: the class is free again after the shutdown above
    {
        Device d;
        // No parent this time, so the device has to make a window of its own, which needs the
        // window class to be registrable again.
        ASSERT_TRUE(d.Start());
        EXPECT_TRUE(d.Shutdown());
    }
    EXPECT_EQ(s.GetLiveObjects(), 0);
}

TEST_F(D3D11BringUp, DriverFallBacksAndFeatureLevels)
{
    D3D11StandIn::RegisterDirect3D11();
    // iFailures is the number of device creations that fail before one succeeds. Hardware is tried
    // first, then WARP, then the reference driver, so 1 ends at WARP and 3 leaves nothing to try.
    struct Case { int iFailures; D3D_FEATURE_LEVEL eLevel; const char *pLine; };
    const Case aCases[] = {
        { 1, D3D_FEATURE_LEVEL_10_1, "Using DX11 driver D3D_DRIVER_TYPE_WARP with feature level 10.1" },
        { 2, D3D_FEATURE_LEVEL_9_3, "Using DX11 driver D3D_DRIVER_TYPE_REFERENCE with feature level 9.3" },
        { 0, D3D_FEATURE_LEVEL(0xa200), nullptr },
        { 3, D3D_FEATURE_LEVEL_11_0, "Could not initialize D3D" },
    };
    for (const Case &k : aCases)
    {
        aLines.clear();
        s.iCreateDeviceFailures = k.iFailures;
        s.eFeatureLevel = k.eLevel;
        Device d;
        const bool bStarted = d.Start();
        EXPECT_EQ(bStarted, k.iFailures < 3) << k.iFailures;
        size_t nUsing = 0;
        for (const std::string &t : aLines) if (t.rfind("Using DX11", 0) == 0) ++nUsing;
        // A start on the unlisted level 0xa200 works but logs no such line, and three failures
        // never get that far; both give 0.
        EXPECT_EQ(nUsing, k.pLine && k.iFailures < 3 ? 1u : 0u) << k.iFailures;
        if (k.pLine) { EXPECT_TRUE(Has(k.pLine)) << k.pLine; }
        if (bStarted)
        {
            // Border clamp, depth textures and depth effects above 9.3 only
            const GFXDevice::Caps *c = d.GetCaps();
            // Levels compare as numbers: 0x9300 for 9.3 is not above itself, while 0xa100 and the
            // unlisted 0xa200 are.
            const bool bAbove = k.eLevel > D3D_FEATURE_LEVEL_9_3;
            EXPECT_EQ(c->bTextureBorderClamp, bAbove);
            EXPECT_EQ(c->bDepthTextures, bAbove);
            EXPECT_EQ(c->bDepthEffects, bAbove);
            // The version and its text stay the same for all levels, so a device running at 9.3
            // reports 110 too.
            EXPECT_EQ(c->iVersion, 110);
            EXPECT_STREQ(c->aDriverVersion, "Microsoft DirectX 11.0");
            EXPECT_EQ(c->eColorFormat24, 4u);
            EXPECT_TRUE(Has("D3D Vendor : Microsoft"));
            d.Shutdown();
        }
        // Checked while the device object still exists, so the shutdown, or the failed start
        // itself, must have released everything.
        EXPECT_EQ(s.GetLiveObjects(), 0);
    }
}

TEST_F(D3D11BringUp, FailureTextsReleaseWhatWasMade)
{
    struct Case { const char *pFail; bool bGetBuffer; bool bRegistered; const char *pText; };
    const Case aCases[] = {
        { "", false, false, "Could not initialize driver core" },
        { "", true, true, "Could not get D3D back buffer" },
        { "CreateRenderTargetView", false, true, "Could not create D3D render target view" },
        { "CreateTexture2D", false, true, "Could not create D3D depth stencil surface" },
        { "CreateDepthStencilView", false, true, "Could not create D3D depth stencil view" },
    };
    for (const Case &k : aCases)
    {
        // Libraries stay registered from one case to the next, so they are removed first; the
        // opening case needs Direct3D to be absent.
        RuntimeLibraries::UnregisterAll();
        if (k.bRegistered) D3D11StandIn::RegisterDirect3D11();
        aLines.clear();
        s.sFailCreate = k.pFail;
        s.bGetBufferFails = k.bGetBuffer;
        Device d;
        EXPECT_FALSE(d.Start());
        EXPECT_TRUE(Has(k.pText)) << k.pText;
        // No Shutdown is called after a failed start, so the start has to clean up after itself.
        EXPECT_EQ(s.GetLiveObjects(), 0) << k.pText;
    }
    // Nothing left behind: a start now succeeds (window class free)
    s.sFailCreate.clear();
    s.bGetBufferFails = false;
    D3D11StandIn::RegisterDirect3D11();
    Device d;
    EXPECT_TRUE(d.Start());
    d.Shutdown();
}

TEST_F(D3D11BringUp, CopiesAndQueries)
{
    D3D11StandIn::RegisterDirect3D11();
    Device d;
    ASSERT_TRUE(d.Start());
    GFXDeviceContext *c = d.Target()->GetDeviceContext();
    // A 512x512 colour texture takes the shared area of the 320x240 surface; a depth texture the
    // whole depth buffer
    GFXHandle hColor = 0, hDepth = 0, hPixelBuffer = 0, hSecond = 0;
    ASSERT_TRUE(d.CreateHardwareTexture2D(hColor, 3, 512, 512, 1, 2, 0, nullptr, 0, 3, hPixelBuffer, hSecond, 0));
    GFXHandle hSecondDepth = 0;
    ASSERT_TRUE(d.CreateHardwareTexture2D(hDepth, 16, 512, 512, 1, 3, 0, nullptr, 0, 16, hPixelBuffer, hSecondDepth, 0));
    // Wraps an existing handle in a texture object. The destructor clears the handle because the
    // test still owns it and destroys it through the device at the end.
    struct Tex : GFXTexture
    {
        Tex( GFXHandle h, uint8_t f ) { iHardwareHandle = h; iWidth = 512; iHeight = 512; eFormat = Format(f); }
        ~Tex( ) override { iHardwareHandle = 0; }
    } oColor(hColor, 3), oDepth(hDepth, 16), oNone(hColor, 0);
    s.Clear();
    using A = GFXRenderTargetTestAccess;
    EXPECT_TRUE(A::CopyToTexture_DX11(*d.Target(), &oColor));
    EXPECT_TRUE(A::CopyToTexture_DX11(*d.Target(), &oDepth));
    // This texture carries the same valid handle as oColor but format 0, so the refusal comes from
    // the format and not from a missing texture.
    EXPECT_FALSE(A::CopyToTexture_DX11(*d.Target(), &oNone));
    EXPECT_FALSE(A::CopyToPixelBuffer_DX11(*d.Target(), nullptr, 0, 0, 4, 4));
    Strings aCopies;
    for (const std::string &t : s.aCalls) if (t.rfind("Copy", 0) == 0) aCopies.push_back(t);
    // An assertion and not an expectation, because the next lines index both elements. The two
    // refused copies must add no entry.
    ASSERT_EQ(aCopies.size(), 2u);
    // The box reads left, top, front, right, bottom, back. The width is the smaller of 512 and
    // 320, the height the smaller of 512 and 240.
    EXPECT_NE(aCopies[0].find("box 0 0 0 320 240 1"), std::string::npos) << aCopies[0];
    // Direct3D 11 does not copy part of a depth-stencil resource, so no box is given even though
    // the sizes differ.
    EXPECT_NE(aCopies[1].find("whole"), std::string::npos) << aCopies[1];
    // Copying must leave the window's view as the current target, or later drawing would go
    // elsewhere.
    EXPECT_EQ(c->pD3D11CurrentRTV, c->pD3D11WindowRTV);
    // Finishing the back-end's work (around display switches) flushes the context
    s.Clear();
    d.FinishBackEndWork();
    EXPECT_EQ(s.aCalls, Strings { "Flush" });
    // Queries answer failure whatever the capability record says
    GFXHandle hQuery = 0;
    // Turned on by hand so that the failure below cannot be explained by a missing capability.
    d.MutableCaps().bOcclusionQueries = true;
    EXPECT_FALSE(d.CreateOcclusionQuery(hQuery));
    GFXHandle hP = 0;
    // The textures were created directly, outside any texture object that would free them, so they
    // go before the device that made them shuts down.
    d.DestroyHardwareTexture2D(hColor, hP, hSecond);
    d.DestroyHardwareTexture2D(hDepth, hP, hSecondDepth);
    d.Shutdown();
    EXPECT_EQ(s.GetLiveObjects(), 0);
}
