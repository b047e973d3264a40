/*
 * Builds render targets without a window and follows the framebuffer objects made for them. The
 * constructor swaps in its own resource factory, log callback, capabilities and null back-end
 * entries. Those entries find the fixture through the static pSelf, record each create in
 * aFramebuffers and keep the live handles in oLiveFramebuffers. Make hands out targets that stay
 * valid until the fixture goes. The destructor releases them first, while the fakes they may call
 * still have a fixture to reach.
 */
#pragma once
// A render target of its own size on an initialised null device whose texture, render-to-texture
// and framebuffer-object operations are fakes (TextureBackend), with a resource factory for the
// effect textures and the log's messages collected. Capabilities are those of a device that can do
// every effect; tests change them before EnableFSFXSupport.
//
//   RenderTargetFixture f;  GFXRenderTarget *t = f.Make(640, 360);
//   f.Caps().bDepthTextures = false;
//   t->EnableFSFXSupport(true);

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "support/TextureBackend.h"

#include <set>
#include <string>
#include <vector>

class RenderTargetFixture
{
public:
    using GFXHandle = Corvane::EngineCore::GFXHandle;
    using GFXDevice = Corvane::EngineCore::GFXDevice;
    using GFXRenderTarget = Corvane::EngineCore::GFXRenderTarget;

    RenderTargetFixture( )
    {
        // The entries below are lambdas without captures, as plain function pointers require, so
        // they cannot hold this and go through pSelf. It has room for one fixture, so two must not
        // be alive at once.
        pSelf = this;
        Corvane::EngineCore::Kernel *k = Corvane::EngineCore::Kernel::GetInstance();
        pSavedFactory = k->pResourceFactory;
        k->pResourceFactory = &oFactory;
        // The list is static and outlives each fixture, so it is emptied here to keep an earlier
        // test's messages out of this one.
        aMessages.clear();
        Corvane::EngineCore::Log::SetMessageCallback([]( int, const char *p ) { aMessages.emplace_back(p); });
        GFXDevice::Caps &c = Caps();
        c.iMaxTextureSize = 4096;
        c.bFramebufferObjects = c.bNonPowerOfTwoTextures = true;
        c.bDepthTextures = c.bDepthEffects = c.bFragmentPrograms = c.bDrawBuffers = true;
        c.iMaxDrawBuffers = 4;
        c.bFixedFunction = true;                        // programs can be switched off
        c.eColorFormat16 = Corvane::EngineCore::GFXTexture::kFormatR5G6B5;
        c.eColorFormat32 = Corvane::EngineCore::GFXTexture::kFormatB8G8R8A8;
        c.iSurfaceRedBits = c.iSurfaceGreenBits = c.iSurfaceBlueBits = 8;

        // The members are already constructed when this body runs, so these assignments replace
        // whatever b put in the same entries.
        GFXDevice::Variants &v = GFXDevice::oVariantsNULL;
        v.pCreateRenderToFramebufferObject = []( GFXDevice &, Corvane::EngineCore::GFXTexture *c, Corvane::EngineCore::GFXTexture *d,
                                                 Corvane::EngineCore::GFXTexture *c2, GFXHandle *p ) {
            *p = pSelf->bFailFramebuffer ? 0 : pSelf->hNextFramebuffer++;
            // Failed creates are recorded too, with handle 0, and use up no number: a success, a
            // failure and a success give 1000, 0 and 1001.
            pSelf->aFramebuffers.push_back({ c, d, c2, *p });
            if (*p) pSelf->oLiveFramebuffers.insert(*p);
            return *p != 0;
        };
        v.pDestroyRenderToFramebufferObject = []( GFXDevice &, GFXHandle *p ) { pSelf->oLiveFramebuffers.erase(*p); *p = 0; };
        // Handle 0 is refused even when bFailEnable is off, so enabling an object that was never
        // made shows up as a failure.
        v.pEnableRenderToFramebuffer  = []( GFXDevice &, GFXHandle h ) { return h != 0 && !pSelf->bFailEnable; };
        v.pDisableRenderToFramebuffer = []( GFXDevice & ) { return true; };
        v.pEnableRenderToTexture      = []( GFXDevice &, GFXHandle h ) { return h != 0 && !pSelf->bFailEnable; };
        v.pDisableRenderToTexture     = []( GFXDevice & ) { return true; };
    }
    ~RenderTargetFixture( )
    {
        // This has to come before pSelf is cleared, because the destroy entry dereferences it. The
        // factory and the device b are members and are still alive here.
        for (GFXRenderTarget *t : aTargets) t->Release();
        Corvane::EngineCore::Log::SetMessageCallback(nullptr);
        Corvane::EngineCore::Kernel::GetInstance()->pResourceFactory = pSavedFactory;
        pSelf = nullptr;
    }
    RenderTargetFixture( const RenderTargetFixture & ) = delete;
    RenderTargetFixture &operator=( const RenderTargetFixture & ) = delete;

    // A target of that surface size on the device, released by the fixture
    GFXRenderTarget *Make( uint16_t w, uint16_t h )
    {
        // The context is filled in by hand with just a device and a size, which is what lets a
        // target have a size of its own, apart from the device's.
        GFXRenderTarget *t = Corvane::EngineCore::Memory::New<GFXRenderTarget>();
        Corvane::EngineCore::GFXDeviceContext *c = Corvane::EngineCore::Memory::New<Corvane::EngineCore::GFXDeviceContext>();
        c->pDevice = &b.oDevice;
        c->iWidth  = w;
        c->iHeight = h;
        t->pDeviceContext = c;
        // The list keeps the reference that the destructor gives up. A test that calls Release on
        // the target itself would take that reference away too early.
        aTargets.push_back(t);
        return t;
    }
    GFXDevice::Caps    &Caps    ( )         { return b.Caps(); }
    // Adds up three sets of live objects. Comparing the sum before and after an operation shows
    // whether it left something behind.
    size_t              LiveObjects( ) const { return b.oLive.size() + b.oLiveTargets.size() + oLiveFramebuffers.size(); }

    // One create call as it was asked for. The pointers are not counted, so compare them as
    // addresses once the textures may be gone.
    struct Framebuffer { const Corvane::EngineCore::GFXTexture *pColor, *pDepth, *pColor2; GFXHandle hHandle; };

    Corvane::EngineCore::ResourceFactory oFactory;      // before the device: its textures go first
    TextureBackend          b;
    std::vector<Framebuffer> aFramebuffers;
    std::set<GFXHandle>     oLiveFramebuffers;
    bool                    bFailFramebuffer    = false;
    bool                    bFailEnable         = false;
    GFXHandle               hNextFramebuffer    = 1000;
    // Static because the log callback has no captures and cannot reach a member of the fixture.
    static inline std::vector<std::string> aMessages;

private:
    static inline RenderTargetFixture *pSelf = nullptr;
    std::vector<GFXRenderTarget *> aTargets;
    Corvane::EngineCore::ResourceFactory *pSavedFactory = nullptr;
};
