/*
 * Swaps the kernel's graphics device and the null back-end's function table for its own, then
 * records the calls that arrive. The constructor saves both, initialises oDevice and installs
 * lambdas that reach the object through the static pSelf; creations of textures and render buffers
 * go through Make and their destruction through Forget, while updates and targets are recorded in
 * place. Tests steer the outcome with the fail flags and read the vectors and live sets. As the
 * table and pSelf are static, only one instance may exist at a time.
 */
#pragma once
// An initialised null graphics device put in the Kernel for the scope of a test, whose texture,
// render-buffer and render-to-texture variants are fakes that hand out handles and record what
// they were given. A creation refuses pixel data shorter than the real bytes of its levels, as the
// real back-ends do. Everything is put back by the destructor.
//
//   TextureBackend b;                               // device initialised on the null back-end
//   b.Caps().bDXTCompression = true;                // capabilities as the test needs them
//   texture->CreateFromMemory(...);
//   EXPECT_EQ(b.aCreates.back().eFormat, 11u);      // what the device was asked to make
//   b.bFailCreate = true;                           // the next creations fail

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/ScopedEnv.h"

#include <cstdint>
#include <set>
#include <vector>

class TextureBackend
{
public:
    using GFXHandle = Corvane::EngineCore::GFXHandle;
    using GFXDevice = Corvane::EngineCore::GFXDevice;
    using GFXTexture = Corvane::EngineCore::GFXTexture;

    struct Create
    {
        char        cKind;                              // 'r' render buffer, '2' 2D, '3' 3D
        uint32_t    eFormat, iWidth, iHeight, iDepth, iMipCount, eUsage, iFlags;
        // Only the address is kept, not the pixels: it can be read through only while the caller's
        // data still lives.
        const void *pData;
        uint64_t    iDataBytes;
        uint32_t    eDataFormat, iBorderColor;
        GFXHandle   hHandle;                            // given out, 0 when refused
    };
    struct Update { GFXHandle hTexture; uint32_t iLevel, x, y, iWidth, iHeight, iRowLength; const void *pData; uint32_t eDataFormat; };
    struct Target { const GFXTexture *pColor, *pDepth, *pColor2; GFXHandle hHandle; };

    TextureBackend( )
    {
        pSelf = this;
        oSavedVariants = GFXDevice::oVariantsNULL;
        oDevice.DropOwnFactory();
        Corvane::EngineCore::GFXDeviceContext::ResetCurrentForTests();
        // Runs before the fakes are installed, so anything Init creates doesn't show up in
        // aCreates.
        oDevice.Init(0, 0, 640, 480, false, false, 0, false, nullptr, false, false, true);
        Corvane::EngineCore::Kernel *k = Corvane::EngineCore::Kernel::GetInstance();
        pSavedDevice = k->pGFXDevice;
        k->pGFXDevice = &oDevice;

        GFXDevice::Variants &v = GFXDevice::oVariantsNULL;
        v.pCreateHardwareRenderBuffer = []( GFXDevice &, GFXHandle &h, uint32_t e, uint32_t w, uint32_t hh, GFXHandle &s ) {
            s = 0;
            // No pixel data goes in, so the length check in Make can't refuse a render buffer;
            // only bFailCreate can.
            return pSelf->Make('r', h, e, w, hh, 1, 1, GFXTexture::kUsageRenderBuffer, 0, nullptr, 0, 0, 0);
        };
        v.pDestroyHardwareRenderBuffer = []( GFXDevice &, GFXHandle &h, GFXHandle &s ) { pSelf->Forget(h); s = 0; };
        v.pCreateHardwareTexture2D = []( GFXDevice &, GFXHandle &h, uint32_t e, uint32_t w, uint32_t hh, uint32_t m, uint32_t u,
                                         uint32_t f, const void *p, uint64_t n, uint32_t de, GFXHandle &pb, GFXHandle &s, uint32_t b ) {
            pb = s = 0;
            return pSelf->Make('2', h, e, w, hh, 1, m, u, f, p, n, de, b);
        };
        v.pUpdateHardwareTexture2D = []( GFXDevice &, GFXHandle h, uint32_t l, uint32_t x, uint32_t y, uint32_t w, uint32_t hh,
                                         uint32_t r, const void *p, uint32_t de, GFXHandle, uint32_t ) {
            // Recorded before bFailUpdate decides the result, so a refused update is in aUpdates
            // too.
            pSelf->aUpdates.push_back({ h, l, x, y, w, hh, r, p, de });
            return !pSelf->bFailUpdate;
        };
        v.pDestroyHardwareTexture2D = []( GFXDevice &, GFXHandle &h, GFXHandle &pb, GFXHandle &s ) { pSelf->Forget(h); pb = s = 0; };
        v.pCreateHardwareTexture3D = []( GFXDevice &, GFXHandle &h, uint32_t e, uint32_t w, uint32_t hh, uint32_t d, uint32_t m, uint32_t u,
                                         uint32_t f, const void *p, uint64_t n, uint32_t de, GFXHandle &pb, GFXHandle &s, uint32_t b ) {
            pb = s = 0;
            return pSelf->Make('3', h, e, w, hh, d, m, u, f, p, n, de, b);
        };
        v.pDestroyHardwareTexture3D = []( GFXDevice &, GFXHandle &h, GFXHandle &pb, GFXHandle &s ) { pSelf->Forget(h); pb = s = 0; };
        v.pCreateRenderToTextureObject = []( GFXDevice &, GFXTexture *c, GFXTexture *d, GFXTexture *c2, GFXHandle *p ) {
            *p = pSelf->bFailTarget ? 0 : pSelf->hNext++;
            // A refused target is recorded with handle 0 and takes no number from hNext.
            pSelf->aTargets.push_back({ c, d, c2, *p });
            if (*p) pSelf->oLiveTargets.insert(*p);
            return *p != 0;
        };
        // Unlike a texture, a destroyed target isn't added to aDestroyed; it just leaves
        // oLiveTargets.
        v.pDestroyRenderToTextureObject = []( GFXDevice &, GFXHandle *p ) { pSelf->oLiveTargets.erase(*p); *p = 0; };
    }

    ~TextureBackend( )
    {
        // Shutdown comes first, while the fakes and pSelf are still in place: the lambdas
        // dereference pSelf, so a destruction that reached them after it is null would crash.
        oDevice.Shutdown();
        GFXDevice::oVariantsNULL = oSavedVariants;
        Corvane::EngineCore::Kernel::GetInstance()->pGFXDevice = pSavedDevice;
        pSelf = nullptr;
    }

    TextureBackend( const TextureBackend & ) = delete;
    TextureBackend &operator=( const TextureBackend & ) = delete;

    GFXDevice::Caps    &Caps    ( )         { return oDevice.MutableCaps(); }

    GFXDeviceTestAccess     oDevice;
    std::vector<Create>     aCreates;
    std::vector<Update>     aUpdates;
    std::vector<Target>     aTargets;
    std::vector<GFXHandle>  aDestroyed;
    std::set<GFXHandle>     oLive, oLiveTargets;        // objects given out and not destroyed
    bool                    bFailCreate     = false;
    bool                    bFailUpdate     = false;
    bool                    bFailTarget     = false;
    // Shared by textures, render buffers and targets, so no two of them get the same number; it
    // starts at 1 because 0 means refused.
    GFXHandle               hNext           = 1;

private:
    bool Make( char cKind, GFXHandle &h, uint32_t e, uint32_t w, uint32_t hh, uint32_t d, uint32_t m, uint32_t u, uint32_t f,
               const void *p, uint64_t n, uint32_t de, uint32_t b )
    {
        h = 0;
        // The size needed follows from the data format de, not the texture format e. If the chain
        // takes 64 bytes, n = 63 is refused and 64 passes; a null p brings no data and never
        // counts as short.
        const bool bShort = p != nullptr && n < GFXTexture::ComputeChainBytes(de, w, hh, d, m);
        if (!bFailCreate && !bShort) { h = hNext++; oLive.insert(h); }
        // Recorded on refusal as well, with h at 0, so a test can see what was asked for.
        aCreates.push_back({ cKind, e, w, hh, d, m, u, f, p, n, de, b, h });
        return h != 0;
    }
    // h is the caller's own variable, so it has to be recorded and erased before it is zeroed.
    void Forget( GFXHandle &h ) { aDestroyed.push_back(h); oLive.erase(h); h = 0; }

    static inline TextureBackend *pSelf = nullptr;
    GFXDevice::Variants     oSavedVariants;
    GFXDevice              *pSavedDevice    = nullptr;
    // Constructed with the other members ahead of the constructor body, so it is in place when
    // Init runs, and it outlives the Shutdown call in the destructor.
    ScopedEnv               oVideoDriver { "SDL_VIDEODRIVER", "offscreen" };
};
