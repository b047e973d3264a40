#pragma once
// The kernel's device on the machine's own OpenGL driver (Mesa llvmpipe through SDL's offscreen video
// driver, one rasteriser thread), for pixel tests of whole frames: log output muted, the kernel
// initialised as a client (or in the mode KernelMode gives), its device at a fixed size with the window target current, and the frame
// read back through the render target's own pixel-buffer copy. Frames are deterministic: time stands
// still and the random seeds are fixed (DeterministicFrames) from each start.
//
//   class MyMesa : public RendererMesaFixture
//   {
//       void SetUp( ) override { StartRenderer(kWidth, kHeight); }
//       void ReleaseResources( ) override { if (s) s->Release(); s = nullptr; }   // before the kernel shuts down
//   };
//   TEST_F(MyMesa, X) { ASSERT_TRUE(r->Draw(s, true)); const GoldenImage::Image a = Read(); }
//
// Stop ends what a start began (TearDown calls it); a test may start again after it to draw a scene
// a second time from scratch.

#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/DeterministicFrames.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXRenderTargetTestAccess.h"
#include "support/GLDriverLeaks.h"
#include "support/GoldenImage.h"
#include "support/ScopedEnv.h"
#include "support/TestNeeds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

// The w x h frame of a render target, through the engine's own read-back (rows bottom-up, flipped
// once); empty when no pixel buffer could be made
inline GoldenImage::Image ReadRenderTarget( Corvane::EngineCore::GFXRenderTarget &t, uint16_t w, uint16_t h )
{
    using Corvane::EngineCore::GFXPixelBuffer;
    GFXPixelBuffer *p = nullptr;
    EXPECT_TRUE(GFXPixelBuffer::Create(uint32_t(w) * h, GFXPixelBuffer::kPixelFormatR8G8B8A8, &p));
    GoldenImage::Image o;
    if (p == nullptr) return o;
    EXPECT_TRUE(Corvane::EngineCore::GFXRenderTargetTestAccess::CopyToPixelBuffer_GL(t, p, 0, 0, w, h));
    EXPECT_TRUE(p->Lock(GFXPixelBuffer::kLockModeRead, 0, uint32_t(w) * h));
    o = GoldenImage::FromRGBA(p->GetLockedData(0), w, h, true);
    p->Unlock();
    p->Release();
    return o;
}

class RendererMesaFixture : public ::testing::Test
{
protected:
    using Kernel = Corvane::EngineCore::Kernel;
    using Renderer = Corvane::EngineCore::Renderer;
    using GFXDevice = Corvane::EngineCore::GFXDevice;
    using GFXRenderTarget = Corvane::EngineCore::GFXRenderTarget;

    // The kernel and its device at w x h with the window target current; pCapsHook (if any) edits the
    // device's capabilities as it initialises. Without OpenGL the test skips (fails when
    // VELMO_REQUIRE_MESA is set). Callers check IsSkipped() and HasFatalFailure() after.
    void StartKernel( uint16_t w, uint16_t h, void (*pCapsHook)( GFXDevice::Caps & ) = nullptr )
    {
        oFixed.Restart();
        iWidth = w;
        iHeight = h;
        KeepGLDriverLoaded();
        Corvane::EngineCore::GFXDeviceContext::ResetCurrentForTests();
        pSavedOutput = Corvane::EngineCore::Log::pOutputFile;
        bLogMuted = true;
        Corvane::EngineCore::Log::SetOutputFile(nullptr);
        if (pCapsHook)
        {
            GFXDeviceTestAccess::SetCapsHook(pCapsHook);
            bCapsHooked = true;
        }
        ASSERT_TRUE(k.Init(KernelMode()));
        if (!k.pGFXDevice->Init(0, 0, w, h, false, false, 0, false, nullptr, false, false, false) ||
            k.pGFXDevice->GetDriver() != GFXDevice::kDriverOpenGL)
            VELMO_NEEDS(kMesa, "no OpenGL");
        pWindow = k.pGFXDevice->GetDefaultRenderTarget();
        ASSERT_NE(pWindow, nullptr);
        if (k.pGFXDevice->GetCurrentRenderTarget() != pWindow) k.pGFXDevice->SetRenderTarget(pWindow);
    }
    // StartKernel, then a renderer on the kernel's device
    void StartRenderer( uint16_t w, uint16_t h, void (*pCapsHook)( GFXDevice::Caps & ) = nullptr )
    {
        StartKernel(w, h, pCapsHook);
        if (IsSkipped() || HasFatalFailure()) return;
        r = std::make_unique<Renderer>(k.pGFXDevice);
    }
    bool Started( )                                                 { return !IsSkipped() && !HasFatalFailure(); }
    // The kernel's mode; a fixture of authoring code returns Kernel::kModeAuthoring
    virtual Kernel::Mode KernelMode( ) const                        { return Kernel::kModeClient; }

    // The test's own resources, released after the renderer and before the kernel shuts down (and
    // forgotten: a test that starts again releases them again)
    virtual void ReleaseResources( )                                { }

    void Stop( )
    {
        r.reset();
        for (Corvane::EngineCore::GFXTexture *t : aSolids) t->Release();
        aSolids.clear();
        ReleaseResources();
        k.Shutdown();
        if (bCapsHooked) GFXDeviceTestAccess::SetCapsHook(nullptr);
        bCapsHooked = false;
        Corvane::EngineCore::GFXDeviceContext::ResetCurrentForTests();
        if (bLogMuted) Corvane::EngineCore::Log::SetOutputFile(pSavedOutput);
        bLogMuted = false;
        pWindow = nullptr;
    }
    void TearDown( ) override                                       { Stop(); }

    // A 16 x 16 texture of one colour (0xRRGGBBAA), released after the renderer
    Corvane::EngineCore::GFXTexture *Solid( uint32_t iRGBA )
    {
        using Corvane::EngineCore::GFXTexture;
        GFXTexture *t = static_cast<GFXTexture *>(k.pResourceFactory->CreateTemporaryResource(Corvane::EngineCore::Resource::kTypeTexture));
        EXPECT_NE(t, nullptr);
        if (t == nullptr) return nullptr;
        std::vector<uint8_t> aPixels(16 * 16 * 4);
        for (size_t i = 0; i < aPixels.size(); i += 4)
            for (int c = 0; c < 4; ++c) aPixels[i + size_t(c)] = uint8_t(iRGBA >> (24 - 8 * c));
        EXPECT_TRUE(t->CreateFromMemory(GFXTexture::kFormatR8G8B8A8, GFXTexture::kUsageStatic, 0, 16, 16, 1, aPixels.data(), aPixels.size(), 1, 0));
        aSolids.push_back(t);
        return t;
    }

    // The kernel's device's capabilities, to force one after the device initialised
    GFXDevice::Caps &DeviceCaps( )                                  { return CapsAccess::Of(k.pGFXDevice); }

    // The window's frame as drawn
    GoldenImage::Image Read( )                                      { return ReadRenderTarget(*pWindow, iWidth, iHeight); }

    ScopedEnv oDriver { "SDL_VIDEODRIVER", "offscreen" };
    ScopedEnv oThreads { "LP_NUM_THREADS", "1" };
    DeterministicFrames oFixed;
    Kernel &k = *Kernel::GetInstance();
    GFXRenderTarget *pWindow = nullptr;
    std::unique_ptr<Renderer> r;

private:
    struct CapsAccess : GFXDevice
    {
        static Caps &Of( GFXDevice *d )                             { return d->*(&CapsAccess::oCaps); }
    };

    uint16_t iWidth = 0, iHeight = 0;
    FILE *pSavedOutput = nullptr;
    std::vector<Corvane::EngineCore::GFXTexture *> aSolids;
    bool bLogMuted = false, bCapsHooked = false;
};
