// The Direct3D 9 back-end's resources, draws, copies and queries against the recording stand-in:
// the format, vertex-format and usage tables row by row, pitch-aware level copies, payload bounds,
// render-to-texture surfaces, the presentation interval, the draw calls and the pixel reads.

#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/D3d/D3D9Driver.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "Platform/Window.h"
#include "support/D3DStandIn.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXDrawFixtures.h"
#include "support/GFXRenderTargetTestAccess.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Strings = std::vector<std::string>;

namespace {

// The warning callback is a plain function without a context pointer, so the texts go to a
// variable outside the fixture. SetUp empties it, which lets a test compare the whole list with
// what it expects.
Strings aWarnings;
void OnWarning( int, const char *p ) { aWarnings.emplace_back(p); }

// Gives n consecutive byte values from iStart, wrapping to 0 after 255: Ramp(4) is 1, 2, 3, 4. As
// neighbouring bytes differ, a copy that starts at the wrong offset or uses the wrong row length
// shows up in a comparison, which a constant fill would hide.
std::vector<uint8_t> Ramp( size_t n, uint8_t iStart = 1 )
{
    std::vector<uint8_t> a(n);
    std::iota(a.begin(), a.end(), iStart);
    return a;
}

// A texture as the render-to-texture objects see it: size, usage and the two device handles
struct TestTexture : GFXTexture
{
    // The handles are borrowed. The test that made them through the device must also destroy them
    // there, and several of these objects may name the same handles.
    TestTexture( uint16_t w, uint16_t h, Usage e, GFXHandle hTexture, GFXHandle hSurface )
    {
        iWidth = w; iHeight = h; eUsage = e; iHardwareHandle = hTexture; iExtraHardwareHandle = hSurface;
    }
    // Both handles are cleared before the base destructor runs, so it finds nothing to free and
    // the test's own Destroy stays the one release.
    ~TestTexture( ) override { iHardwareHandle = iExtraHardwareHandle = 0; }
};

struct Device : GFXDeviceTestAccess
{
    using GFXDevice::aDynamicBuffers;
    static constexpr uint32_t kSkinning = GFXDevice::kDynamicBufferSkinning;
};

// Fixture that joins a device object, a render target with its context and a recording Direct3D
// device. Tests call the device and compare the recorded calls, the memory behind the handles and
// the lists of live objects. A test must destroy what it creates, because TearDown counts what is
// left.
class D3D9Resources : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
        GFXDeviceContext::ResetCurrentForTests();
        InstallD3D9ResourceVariants(GFXDevice::oVariantsDX9);
        d.SetDriver(GFXDevice::kDriverDirect3D9);
        GFXDevice::SetActiveDriver(GFXDevice::kDriverDirect3D9);
        // SetUp runs no device initialisation, so the flag and the capabilities below are set by
        // hand. Tests then switch single capabilities to reach a refusal.
        d.SetInitialized(true);
        GFXDevice::Caps &c = d.MutableCaps();
        c.bStaticVertexBuffers = c.bDynamicVertexBuffers = c.bStaticIndexBuffers = c.bDynamicIndexBuffers = true;
        c.bMipmaps = c.bRectangleTextures = c.bDepthTextures = c.bFramebufferObjects = c.bSwapControl = c.bOcclusionQueries = true;
        // The size tests depend on these three limits: a side of 4096 exceeds the first, 2000
        // exceeds the rectangle limit, and 512 exceeds the volume limit.
        c.iMaxTextureSize = 2048;
        c.iMaxRectangleTextureSize = 1024;
        c.iMaxVolumeTextureSize = 256;
        pTarget = Memory::New<GFXRenderTarget>();
        pTarget->pDeviceContext = Memory::New<GFXDeviceContext>();
        // A second pointer to the target's context, kept for short access. TearDown releases the
        // target and never this pointer.
        ctx = pTarget->pDeviceContext;
        ctx->pDevice = &d;
        ctx->pD3D9Device = s.Device9();
        ctx->iWidth = 640;
        ctx->iHeight = 480;
        ASSERT_TRUE(AllocPresentParameters(ctx->pD3D9PresentParameters));
        d.SetDefaultRenderTargetForTests(pTarget);
        // The journal is emptied last, so a test that reads it directly, without Calls, finds its
        // own first call at index 0.
        s.aCalls.clear();
    }
    void TearDown( ) override
    {
        // The device is marked uninitialised and loses its default target, current context and
        // render target before the target itself is released, so it is not left pointing at a
        // freed object.
        d.SetInitialized(false);
        d.SetDefaultRenderTargetForTests(nullptr);
        GFXDeviceContext::ResetCurrentForTests();
        d.SetRenderTarget(nullptr);
        pTarget->Release();
        Log::SetWarningCallback(nullptr);
        // The leak check comes after the last release. A texture, buffer, shader or query that a
        // test forgets, or a surface reference it does not give back, fails here even if the
        // test's own checks passed.
        EXPECT_EQ(s.GetLiveObjects(), 0);
        EXPECT_EQ(s.iSurfaceReferences, 0);
    }
    // The calls of f, without the journal before
    template <typename F> Strings Calls( F &&f )
    {
        // Clearing comes first, so the result holds just what f caused. The result is a copy; the
        // journal itself keeps the calls, and a test may still look at its last entry afterwards.
        s.aCalls.clear();
        f();
        return s.aCalls;
    }
    // Creates a 2D texture and returns its handle, or 0 when it is refused. A data format of 0
    // means the same format as the texture, and a null pData creates the texture without contents.
    // A caller that expects a surface passes pSecond; without it, the helper itself checks that no
    // second handle came back.
    GFXHandle Texture( uint32_t eFormat, uint32_t w, uint32_t h, uint32_t iMips, uint32_t eUsage, const std::vector<uint8_t> *pData = nullptr,
                       uint32_t eDataFormat = 0, GFXHandle *pSecond = nullptr )
    {
        // The texture handle starts at a non-zero value, so a refusal must write 0 itself for the
        // callers' comparison with 0 to hold.
        GFXHandle hTexture = 77, hPixelBuffer = 0, hSecond = 0;
        d.CreateHardwareTexture2D(hTexture, eFormat, w, h, iMips, eUsage, 0, pData ? pData->data() : nullptr, pData ? pData->size() : 0,
                                  eDataFormat ? eDataFormat : eFormat, hPixelBuffer, hSecond, 0);
        if (pSecond) *pSecond = hSecond;
        else EXPECT_EQ(hSecond, 0u);
        return hTexture;
    }
    // Takes the handles by value and checks that the device zeroes these copies. The caller's
    // variables keep their old numbers, so they must not be used again before they are assigned
    // anew.
    void Destroy( GFXHandle h, GFXHandle hSecond = 0 )
    {
        GFXHandle hPixelBuffer = 0;
        d.DestroyHardwareTexture2D(h, hPixelBuffer, hSecond);
        EXPECT_EQ(h, 0u);
        EXPECT_EQ(hSecond, 0u);
    }
    // With this back-end a buffer or texture handle is the address of the Direct3D object, so the
    // recording device can look up its memory, pitch and name from it.
    static IUnknown *U( GFXHandle h ) { return reinterpret_cast<IUnknown *>(h); }

    // Declared before the device and therefore destroyed after it, so the recorded objects outlive
    // the code that calls them.
    D3DStandIn          s;
    Device              d;
    GFXRenderTarget    *pTarget = nullptr;
    GFXDeviceContext   *ctx = nullptr;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Tables

TEST(D3D9Tables, TextureFormatsRowByRow)
{
    // The two result columns are for a plain texture and for a render target. They differ in one
    // row: format 16 is D16 as a plain texture but D24X8 as a target.
    struct Row { uint32_t eFormat; D3DFORMAT eStatic, eTarget; } aRows[] = {
        { 5, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8 }, { 7, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8 }, { 10, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8 },
        { 6, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8 }, { 8, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8 }, { 9, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8 },
        { 11, D3DFMT_DXT1, D3DFMT_DXT1 }, { 12, D3DFMT_DXT3, D3DFMT_DXT3 }, { 13, D3DFMT_DXT5, D3DFMT_DXT5 },
        { 14, D3DFMT_D32, D3DFMT_D32 }, { 15, D3DFMT_D24X8, D3DFMT_D24X8 }, { 16, D3DFMT_D16, D3DFMT_D24X8 }, { 17, D3DFMT_D24S8, D3DFMT_D24S8 },
        { 22, D3DFMT_R5G6B5, D3DFMT_R5G6B5 }, { 27, D3DFMT_A4R4G4B4, D3DFMT_A4R4G4B4 }, { 28, D3DFMT_A4R4G4B4, D3DFMT_A4R4G4B4 },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.eFormat);
        EXPECT_EQ(TextureFormatDX9(r.eFormat, false), r.eStatic);
        EXPECT_EQ(TextureFormatDX9(r.eFormat, true), r.eTarget);
    }
    // These numbers have no Direct3D counterpart. The texture tests below rely on it: a creation
    // with format 1, 3, 18, 23 or 29 is refused before a device call is made.
    for (uint32_t e : { 0u, 1u, 2u, 3u, 4u, 18u, 19u, 20u, 21u, 23u, 24u, 25u, 26u, 29u, 200u })
        EXPECT_EQ(TextureFormatDX9(e, false), D3DFMT_UNKNOWN) << e;
}

TEST(D3D9Tables, FlexibleVertexFormatsRowByRow)
{
    // The expected values are sums of Direct3D's vertex flags. 0x112 is position 0x002, normal
    // 0x010 and one texture coordinate set 0x100; 0x252 adds diffuse colour 0x040 and has two
    // sets. Format 3 is 0x040 alone, a colour without a position.
    const std::pair<uint32_t, DWORD> aRows[] = { { 1, 0x112 }, { 3, 0x040 }, { 5, 0x042 }, { 6, 0x142 }, { 8, 0x252 }, { 11, 0x352 },
                                                 { 15, 0x152 }, { 20, 0x102 } };
    for (const auto &r : aRows) EXPECT_EQ(VertexFormatToFVF(r.first), r.second) << r.first;
    // A result of 0 means the format has no flag word. The skinning test uses format 10 for
    // exactly that reason.
    for (uint32_t e : { 0u, 2u, 4u, 7u, 9u, 10u, 12u, 13u, 14u, 16u, 17u, 18u, 19u, 21u }) EXPECT_EQ(VertexFormatToFVF(e), 0u) << e;
}

// ---------------------------------------------------------------------------------------------
// Vertex and index buffers

TEST_F(D3D9Resources, BufferUsageAndPoolByCapability)
{
    // Usage 0 is static and 1 is dynamic; 2 is refused. The managed pool is taken for static
    // buffers when the device has it, while the dynamic vertex buffer goes to the default pool
    // although the managed one is available. Direct3D 9 does not allow dynamic usage in the
    // managed pool.
    struct Case { bool bIndex; uint32_t iUsage; bool bManaged; bool bCaps; const char *pCall; } aCases[] = {
        { false, 0, true,  true,  "CreateVertexBuffer 64 WRITEONLY 0x000 MANAGED" },
        { false, 0, false, true,  "CreateVertexBuffer 64 WRITEONLY 0x000 DEFAULT" },
        { false, 1, true,  true,  "CreateVertexBuffer 64 WRITEONLY|DYNAMIC 0x000 DEFAULT" },
        { false, 0, true,  false, nullptr },
        { false, 2, true,  true,  nullptr },
        { true,  0, true,  true,  "CreateIndexBuffer 64 WRITEONLY INDEX16 MANAGED" },
        { true,  1, false, true,  "CreateIndexBuffer 64 WRITEONLY|DYNAMIC INDEX16 DEFAULT" },
        { true,  1, false, false, nullptr },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pCall ? c.pCall : "refused");
        GFXDevice::Caps &k = d.MutableCaps();
        k.bManagedPool = c.bManaged;
        k.bStaticVertexBuffers = k.bDynamicVertexBuffers = k.bStaticIndexBuffers = k.bDynamicIndexBuffers = c.bCaps;
        // Starts non-zero so that a refused creation has to reset the handle, which is checked
        // together with the return value.
        GFXHandle h = 5;
        const Strings a = Calls([&] {
            EXPECT_EQ(c.bIndex ? d.CreateHardwareIndexBuffer(h, 2, 64, c.iUsage, 0) : d.CreateHardwareVertexBuffer(h, 32, 64, c.iUsage, 0, 1),
                      c.pCall != nullptr);
        });
        EXPECT_EQ(a, c.pCall ? Strings { c.pCall } : Strings { });
        EXPECT_EQ(h != 0, c.pCall != nullptr);
        auto &aLive = c.bIndex ? d.LiveIndexBuffers() : d.LiveVertexBuffers();
        EXPECT_EQ(aLive.GetCount(), c.pCall ? 1u : 0u);
        // Runs after refusals too, with a handle of 0. Destroying nothing must leave the handle at
        // 0 and the list empty.
        if (c.bIndex) d.DestroyHardwareIndexBuffer(h); else d.DestroyHardwareVertexBuffer(h);
        EXPECT_EQ(h, 0u);
        EXPECT_EQ(aLive.GetCount(), 0u);
    }
    // 32-bit indices, and a failed creation
    GFXHandle h = 0;
    d.MutableCaps().bStaticIndexBuffers = d.MutableCaps().bManagedPool = false;
    d.MutableCaps().bStaticIndexBuffers = true;
    // The third argument is a size in bytes, so 8 bytes hold two indices of 4. The index size
    // picks the format: 2 gives INDEX16, 4 gives INDEX32. With the managed pool off, even a static
    // buffer goes to the default pool.
    EXPECT_EQ(Calls([&] { d.CreateHardwareIndexBuffer(h, 4, 8, 0, 0); }), (Strings { "CreateIndexBuffer 8 WRITEONLY INDEX32 DEFAULT" }));
    d.DestroyHardwareIndexBuffer(h);
    s.sFailCreate = "CreateVertexBuffer";
    EXPECT_FALSE(d.CreateHardwareVertexBuffer(h, 32, 64, 0, 0, 1));
    EXPECT_EQ(h, 0u);
}

TEST_F(D3D9Resources, BufferUpdatesLockByModeAndFailWithTheLock)
{
    GFXHandle h = 0;
    // The buffer is dynamic because the two lock flags tested below are meant by Direct3D 9 for
    // buffers created with dynamic usage.
    ASSERT_TRUE(d.CreateHardwareVertexBuffer(h, 4, 16, 1, 0, 0));
    const std::vector<uint8_t> a = Ramp(8);
    // Mode 1 locks with 8192 (0x2000, discard), mode 2 with 4096 (0x1000, no overwrite). An
    // unknown mode such as 7 falls back to a plain lock and does not fail.
    const std::pair<uint32_t, const char *> aModes[] = { { 0, "0" }, { 1, "8192" }, { 2, "4096" }, { 7, "0" } };
    for (const auto &m : aModes)
    {
        EXPECT_EQ(Calls([&] { EXPECT_TRUE(d.UpdateHardwareVertexBuffer(h, 4, 8, a.data(), m.first)); }),
                  (Strings { std::string("Lock vb1 4 8 ") + m.second, "Unlock vb1" }));
    }
    const std::vector<uint8_t> &mem = D3DStandIn::Memory(U(h));
    // The update wrote 8 bytes at offset 4, so they lie at bytes 4 to 11 of the 16.
    EXPECT_EQ(std::vector<uint8_t>(mem.begin() + 4, mem.begin() + 12), a);
    EXPECT_FALSE(d.UpdateHardwareVertexBuffer(h, 0, 8, nullptr, 0));
    EXPECT_FALSE(d.UpdateHardwareVertexBuffer(0, 0, 8, a.data(), 0));
    s.bLockFails = true;
    // A vertex buffer update reports a failed lock. The 2D texture update further down answers
    // true in the same situation, so callers cannot treat the two alike.
    EXPECT_FALSE(d.UpdateHardwareVertexBuffer(h, 0, 8, a.data(), 0));
    EXPECT_EQ(Calls([&] { d.DestroyHardwareVertexBuffer(h); }), Strings { });   // the stand-in journals no buffer release
    EXPECT_EQ(h, 0u);
}

// ---------------------------------------------------------------------------------------------
// Textures

TEST_F(D3D9Resources, TextureFormatUsageAndPool)
{
    // Usage 0 is static, 1 dynamic, 2 render target and 3 render buffer. Static textures go to the
    // managed pool when there is one; the other three use the default pool. Format 16 turns into
    // D24X8 for both target usages, following the target column of the format table. Usage 4 is
    // refused.
    struct Case { uint32_t eFormat, eUsage; bool bManaged; const char *pCall; } aCases[] = {
        { 5,  0, true,  "CreateTexture 4 4 1 0 A8R8G8B8 MANAGED" },
        { 5,  0, false, "CreateTexture 4 4 1 0 A8R8G8B8 DEFAULT" },
        { 6,  1, true,  "CreateTexture 4 4 1 DYNAMIC X8R8G8B8 DEFAULT" },
        { 16, 0, true,  "CreateTexture 4 4 1 0 D16 MANAGED" },
        { 16, 2, true,  "CreateTexture 4 4 1 RENDERTARGET D24X8 DEFAULT" },
        { 16, 3, true,  "CreateTexture 4 4 1 0 D24X8 DEFAULT" },
        { 22, 0, true,  "CreateTexture 4 4 1 0 R5G6B5 MANAGED" },
        { 28, 1, true,  "CreateTexture 4 4 1 DYNAMIC A4R4G4B4 DEFAULT" },
        { 1,  0, true,  nullptr }, { 3, 0, true, nullptr }, { 18, 0, true, nullptr }, { 23, 0, true, nullptr }, { 29, 0, true, nullptr },
        { 5,  4, true,  nullptr },
    };
    // With them on, usages 2 and 3 would journal a second creation, and Texture would fail its own
    // check, since no pSecond is passed here.
    d.MutableCaps().bFramebufferObjects = false;           // no surfaces: only the texture
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pCall ? c.pCall : "refused");
        d.MutableCaps().bManagedPool = c.bManaged;
        GFXHandle h = 0;
        EXPECT_EQ(Calls([&] { h = Texture(c.eFormat, 4, 4, 1, c.eUsage); }), c.pCall ? Strings { c.pCall } : Strings { });
        EXPECT_EQ(h != 0, c.pCall != nullptr);
        EXPECT_EQ(d.LiveTextures2D().GetCount(), c.pCall ? 1u : 0u);
        if (h) Destroy(h);
        EXPECT_EQ(d.LiveTextures2D().GetCount(), 0u);
    }
}

TEST_F(D3D9Resources, TextureSizeRules)
{
    GFXDevice::Caps &c = d.MutableCaps();
    // A size that is not a power of two needs one of two capabilities: 100 x 64 passes with
    // rectangle textures or with free sizes and fails with neither. The rectangle path has its own
    // limit of 1024, so 1000 x 2000 fails there although both sides are below 2048. More than one
    // level needs mipmaps, and a zero side or zero levels is refused whatever the capabilities.
    struct Case { uint32_t w, h, iMips; bool bMipmaps, bRectangle, bNonPowerOfTwo, bOk; } aCases[] = {
        { 64, 32, 1, true, false, false, true }, { 100, 64, 1, true, true, false, true }, { 100, 64, 1, true, false, false, false },
        { 100, 64, 1, true, false, true, true }, { 2048, 2048, 1, true, false, false, true }, { 4096, 16, 1, true, true, true, false },
        { 1000, 2000, 1, true, true, false, false }, { 64, 64, 2, false, false, false, false }, { 0, 4, 1, true, true, true, false },
        { 4, 4, 0, true, true, true, false },
    };
    for (const Case &k : aCases)
    {
        SCOPED_TRACE(std::to_string(k.w) + "x" + std::to_string(k.h));
        c.bMipmaps = k.bMipmaps; c.bRectangleTextures = k.bRectangle; c.bNonPowerOfTwoTextures = k.bNonPowerOfTwo;
        const GFXHandle h = Texture(5, k.w, k.h, k.iMips, 0);
        EXPECT_EQ(h != 0, k.bOk);
        if (h) Destroy(h);
    }
}

TEST_F(D3D9Resources, LevelsCopiedAtTheLockedPitch)
{
    // 4 x 2 texels of 4 bytes in two levels (4 x 2, 2 x 1), rows 8 bytes wider than the data when padded
    const std::vector<uint8_t> a = Ramp(32 + 8);
    for (UINT iPadding : { 0u, 8u })
    {
        SCOPED_TRACE(iPadding);
        s.iPitchPadding = iPadding;
        const GFXHandle h = Texture(5, 4, 2, 2, 0, &a);
        ASSERT_NE(h, 0u);
        const std::vector<uint8_t> &l0 = D3DStandIn::Memory(U(h), 0), &l1 = D3DStandIn::Memory(U(h), 1);
        // The rows of the data are 16 bytes long and follow each other directly, while the locked
        // rows start 16 or 24 bytes apart. With padding, row 1 goes from source byte 16 to byte
        // 24; a single copy of 32 bytes would put it in the wrong place.
        const UINT p0 = D3DStandIn::Pitch(U(h), 0);
        EXPECT_EQ(p0, 16 + iPadding);
        for (int r = 0; r < 2; ++r) EXPECT_TRUE(std::equal(a.begin() + r * 16, a.begin() + r * 16 + 16, l0.begin() + r * p0)) << r;
        // Level 1 starts right after level 0 in the data, at 4 x 2 x 4 = 32 bytes. It has a single
        // row, so the pitch does not matter here.
        EXPECT_TRUE(std::equal(a.begin() + 32, a.end(), l1.begin()));
        if (iPadding) { EXPECT_EQ(l0[16], 0); }             // the padding is not written
        Destroy(h);
    }
    // 16-bit texels: rows of width x 2
    const std::vector<uint8_t> b = Ramp(8);
    s.iPitchPadding = 4;
    const GFXHandle h = Texture(22, 2, 2, 1, 0, &b);
    EXPECT_TRUE(std::equal(b.begin(), b.begin() + 4, D3DStandIn::Memory(U(h)).begin()));
    // A row is 2 x 2 = 4 bytes and the pitch 4 + 4 = 8, so the second row, source bytes 4 to 7,
    // starts at byte 8.
    EXPECT_TRUE(std::equal(b.begin() + 4, b.end(), D3DStandIn::Memory(U(h)).begin() + 8));
    Destroy(h);
}

TEST_F(D3D9Resources, CompressedRowsOfBlocksFromTheSameFormatOnly)
{
    // 8 x 8 DXT1: level 0 two rows of 16 bytes, level 1 one row of 8, level 2 one row of 8
    const std::vector<uint8_t> a = Ramp(32 + 8 + 8);
    s.iPitchPadding = 4;
    GFXHandle h = Texture(11, 8, 8, 3, 0, &a);
    ASSERT_NE(h, 0u);
    // Compressed rows are counted in blocks of 4 x 4 texels. Eight texels are two DXT1 blocks of 8
    // bytes, so a row is 16 bytes and its pitch 16 + 4 = 20.
    EXPECT_EQ(D3DStandIn::Pitch(U(h), 0), 20u);
    EXPECT_TRUE(std::equal(a.begin() + 16, a.begin() + 32, D3DStandIn::Memory(U(h), 0).begin() + 20));
    // Level 2 is 2 x 2 texels but still takes a whole block of 8 bytes. It starts at 32 + 8 = 40
    // in the data.
    EXPECT_TRUE(std::equal(a.begin() + 40, a.end(), D3DStandIn::Memory(U(h), 2).begin()));
    Destroy(h);
    // DXT5 rows of 16-byte blocks
    const std::vector<uint8_t> b = Ramp(16);
    h = Texture(13, 4, 4, 1, 0, &b);
    EXPECT_TRUE(std::equal(b.begin(), b.end(), D3DStandIn::Memory(U(h), 0).begin()));
    Destroy(h);
    // Other data for a compressed format, and data for a depth format: the texture goes again
    for (auto [eFormat, eData] : { std::pair { 11u, 5u }, std::pair { 12u, 13u }, std::pair { 15u, 15u } })
    {
        SCOPED_TRACE(eFormat);
        // Three refusals: four-byte texels for DXT1, DXT5 data for DXT3, and data for a depth
        // format even when both formats agree. The handle, the list and the count of live objects
        // all have to be back at nothing, so a texture made before the refusal is released again.
        EXPECT_EQ(Texture(eFormat, 8, 8, 1, 0, &a, eData), 0u);
        EXPECT_EQ(d.LiveTextures2D().GetCount(), 0u);
        EXPECT_EQ(s.GetLiveObjects(), 0);
    }
}

TEST_F(D3D9Resources, ShortPayloadRefusesTheTexture)
{
    // 4 x 4 in 3 levels needs 64 + 16 + 4 bytes
    for (size_t n : { size_t(0), size_t(63), size_t(80), size_t(83) })
    {
        // The sizes stop at different places: no bytes at all, one short of level 0, levels 0 and
        // 1 complete with level 2 missing (64 + 16 = 80), and one byte short of the total of 84.
        SCOPED_TRACE(n);
        const std::vector<uint8_t> a(n, 1);
        GFXHandle hTexture = 9, hPixelBuffer = 0, hSecond = 0;
        // An empty vector may return a null pointer, and null means a texture without contents,
        // which is allowed. A non-null pointer with size 0 keeps the first case a payload that is
        // too short.
        EXPECT_FALSE(d.CreateHardwareTexture2D(hTexture, 5, 4, 4, 3, 0, 0, a.data() ? a.data() : reinterpret_cast<const uint8_t *>(""), n, 5,
                                               hPixelBuffer, hSecond, 0));
        EXPECT_EQ(hTexture, 0u);
        EXPECT_EQ(d.LiveTextures2D().GetCount(), 0u);
        EXPECT_EQ(s.GetLiveObjects(), 0);
    }
    // Exactly 84 bytes are enough, which fixes the limit from the other side.
    const std::vector<uint8_t> a(84, 1);
    const GFXHandle h = Texture(5, 4, 4, 3, 0, &a);
    EXPECT_NE(h, 0u);
    Destroy(h);
}

TEST_F(D3D9Resources, TargetAndBufferTexturesGetTheirSurface)
{
    GFXHandle hSecond = 0;
    GFXHandle h = 0;
    // A target texture comes with a separate surface of the same size and format, returned through
    // the second handle. Colour formats get a render target surface, depth formats a depth-stencil
    // surface. Both handles belong to the caller and are destroyed together.
    EXPECT_EQ(Calls([&] { h = Texture(5, 8, 4, 1, 2, nullptr, 0, &hSecond); }),
              (Strings { "CreateTexture 8 4 1 RENDERTARGET A8R8G8B8 DEFAULT", "CreateRenderTarget 8 4 A8R8G8B8 0 0 0" }));
    EXPECT_NE(hSecond, 0u);
    Destroy(h, hSecond);
    EXPECT_EQ(Calls([&] { h = Texture(15, 8, 4, 1, 3, nullptr, 0, &hSecond); }),
              (Strings { "CreateTexture 8 4 1 0 D24X8 DEFAULT", "CreateDepthStencilSurface 8 4 D24X8 0 0 1" }));
    Destroy(h, hSecond);
    // The render buffer is that texture, its surface through the second handle
    GFXHandle hBuffer = 0;
    EXPECT_TRUE(d.CreateHardwareRenderBuffer(hBuffer, 16, 8, 4, hSecond));
    // Format 16 is D24X8 here as well, as in the target column of the format table.
    EXPECT_EQ(s.aCalls.back(), "CreateDepthStencilSurface 8 4 D24X8 0 0 1");
    d.DestroyHardwareRenderBuffer(hBuffer, hSecond);
    EXPECT_EQ(hBuffer, 0u);
    EXPECT_EQ(hSecond, 0u);
    // Without depth textures a depth target is refused; a failed surface destroys the texture
    d.MutableCaps().bDepthTextures = false;
    EXPECT_EQ(Texture(15, 8, 4, 1, 2, nullptr, 0, &hSecond), 0u);
    s.sFailCreate = "CreateRenderTarget";
    // The texture is made before its surface, so at the failure one object already exists. Both
    // handles must come back as 0 and the list must be empty.
    EXPECT_EQ(Texture(5, 8, 4, 1, 2, nullptr, 0, &hSecond), 0u);
    EXPECT_EQ(hSecond, 0u);
    EXPECT_EQ(d.LiveTextures2D().GetCount(), 0u);
    // Without off-screen objects no surface is made
    d.MutableCaps().bFramebufferObjects = false;
    // Called without pSecond, so Texture itself checks that the second handle stays 0.
    h = Texture(5, 8, 4, 1, 2);
    EXPECT_NE(h, 0u);
    Destroy(h);
}

TEST_F(D3D9Resources, UpdatesCopyFourByteTexelsRowByRowAtThePitch)
{
    s.iPitchPadding = 4;
    const GFXHandle h = Texture(5, 4, 4, 1, 1);
    // The data pointer given to the update is the start of the whole image, not of the rectangle.
    // The rectangle's position is applied to the source as well as to the texture.
    const std::vector<uint8_t> a = Ramp(64);               // the whole 4 x 4 image, rows of 16 bytes
    // The 2 x 2 rectangle at (1, 2) from the image at the same place
    EXPECT_TRUE(d.UpdateHardwareTexture2D(h, 0, 1, 2, 2, 2, 4, a.data(), 5, 0, 0));
    const std::vector<uint8_t> &m = D3DStandIn::Memory(U(h));
    const UINT p = D3DStandIn::Pitch(U(h));
    // For r = 0 the source starts at 2 x 16 + 4 = 36 and the texture at 2 x 20 + 4 = 44, with 8
    // bytes to a row. The two offsets differ because the locked pitch is 16 + 4 = 20.
    for (int r = 0; r < 2; ++r)
        EXPECT_TRUE(std::equal(a.begin() + (2 + r) * 16 + 4, a.begin() + (2 + r) * 16 + 12, m.begin() + (2 + r) * p + 4)) << r;
    EXPECT_EQ(m[4], 0);                                    // outside the rectangle
    // The whole level; the level of all ones is level 0
    EXPECT_TRUE(d.UpdateHardwareTexture2D(h, 0xFFFFFFFFu, 0, 0, 4, 4, 4, a.data(), 7, 0, 0));
    // The data was given as format 7 for a texture of format 5. Both are four-byte formats, and
    // the bytes arrive unchanged.
    for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::equal(a.begin() + r * 16, a.begin() + r * 16 + 16, m.begin() + r * p)) << r;
    // Other data formats are skipped, a failed lock succeeds without copying, no handle succeeds
    const std::vector<uint8_t> z(64, 0);
    // The result does not tell whether something was copied: a skipped format, a failed lock and a
    // missing handle all answer true. The source is all zeros so that an unwanted copy would be
    // visible.
    EXPECT_TRUE(d.UpdateHardwareTexture2D(h, 0, 0, 0, 4, 4, 4, z.data(), 3, 0, 0));
    s.bLockFails = true;
    EXPECT_TRUE(d.UpdateHardwareTexture2D(h, 0, 0, 0, 4, 4, 4, z.data(), 5, 0, 0));
    // Covers both calls above: had the skipped format or the failed lock copied, this byte would
    // be 0 and not 1.
    EXPECT_EQ(m[0], a[0]);
    EXPECT_TRUE(d.UpdateHardwareTexture2D(0, 0, 0, 0, 4, 4, 4, z.data(), 5, 0, 0));
    Destroy(h);
}

TEST_F(D3D9Resources, VolumeTexturesFillLevelZeroOnly)
{
    s.iPitchPadding = 4;
    // 2 x 2 texels in 3 slices of 4 bytes, 48 bytes in all. That is level 0 alone, although 4
    // levels are asked for below.
    const std::vector<uint8_t> a = Ramp(2 * 2 * 3 * 4);
    GFXHandle h = 0, hPixelBuffer = 0, hSecond = 0;
    // One LockBox for level 0 shows that the other three levels are created but receive no
    // contents. The depth of 3 is accepted, while a width of 3 is among the refusals further down.
    EXPECT_EQ(Calls([&] { EXPECT_TRUE(d.CreateHardwareTexture3D(h, 5, 2, 2, 3, 4, 0, 0, a.data(), a.size(), 5, hPixelBuffer, hSecond, 0)); }),
              (Strings { "CreateVolumeTexture 2 2 3 4 0 A8R8G8B8 DEFAULT", "LockBox vol1 0 whole 0", "UnlockBox vol1 0" }));
    const std::vector<uint8_t> &m = D3DStandIn::Memory(U(h));
    const UINT iRow = 12, iSlice = 24;                     // 8 bytes + 4 of padding, two rows
    // Source slices are 16 bytes apart, locked ones 24. For z = 1 and r = 1 the source starts at
    // (2 + 1) x 8 = 24 and the texture at 24 + 12 = 36, so both the row and the slice pitch must
    // be followed.
    for (int z = 0; z < 3; ++z)
        for (int r = 0; r < 2; ++r)
            EXPECT_TRUE(std::equal(a.begin() + (z * 2 + r) * 8, a.begin() + (z * 2 + r) * 8 + 8, m.begin() + z * iSlice + r * iRow)) << z << r;
    EXPECT_EQ(d.LiveTextures3D().GetCount(), 1u);
    d.DestroyHardwareTexture3D(h, hPixelBuffer, hSecond);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(d.LiveTextures3D().GetCount(), 0u);
    // Refusals: depth 1, a side not a power of two, over the limit, another format with data, a short payload
    struct Case { uint32_t eFormat, w, h, dd; size_t n; } aCases[] = {
        { 5, 2, 2, 1, 64 }, { 5, 3, 2, 2, 64 }, { 5, 512, 2, 2, 0 }, { 22, 2, 2, 3, 48 }, { 5, 2, 2, 3, 47 },
    };
    for (const Case &c : aCases)
    {
        // Each row isolates one reason. The 512 row passes no data, so the size limit of 256
        // decides; the format 22 row brings more bytes than it needs, so the format decides; the
        // last row is one byte short of 48.
        const std::vector<uint8_t> b(c.n, 1);
        EXPECT_FALSE(d.CreateHardwareTexture3D(h, c.eFormat, c.w, c.h, c.dd, 1, 0, 0, c.n ? b.data() : nullptr, c.n, c.eFormat, hPixelBuffer, hSecond, 0));
        EXPECT_EQ(h, 0u);
        EXPECT_EQ(d.LiveTextures3D().GetCount(), 0u);
    }
    EXPECT_FALSE(d.UpdateHardwareTexture3D());
}

TEST_F(D3D9Resources, CubeTexturesAreRefused)
{
    // Starts non-zero so that the refusal has to reset it.
    GFXHandle h = 3;
    EXPECT_FALSE(d.CreateHardwareTextureCUBE(h, 5, 4, 1, nullptr, 0, 5));
    EXPECT_EQ(h, 0u);
    // Updating answers true although a cube texture cannot be created, so this result is no proof
    // that one exists.
    EXPECT_TRUE(d.UpdateHardwareTextureCUBE(9, 0, 0, 0, 4, 4, nullptr, 5));
    h = 9;
    // The entry is added by hand because creation never adds one. Handle 9 is no object's address,
    // so destroying it may drop the entry and zero the handle but must not call through it; the
    // empty journal confirms that no device call was made.
    d.LiveTexturesCube().Add(h);
    EXPECT_EQ(Calls([&] { d.DestroyHardwareTextureCUBE(h); }), Strings { });
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(d.LiveTexturesCube().GetCount(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Render to texture, presentation interval, queries

TEST_F(D3D9Resources, RenderToTextureSwitchesAndRestoresTheExactSurfaces)
{
    GFXHandle hColorSurface = 0, hDepthSurface = 0;
    const GFXHandle hColor = Texture(5, 8, 8, 1, 2, nullptr, 0, &hColorSurface);
    const GFXHandle hDepth = Texture(15, 8, 8, 1, 3, nullptr, 0, &hDepthSurface);
    // All four objects share the handles made above and differ in size, usage or second handle.
    // The small depth texture is wrong in its width alone, and the one without a surface lacks
    // just the second handle, so each refusal below has a single cause.
    TestTexture oColor(8, 8, GFXTexture::kUsageRenderTarget, hColor, hColorSurface);
    TestTexture oDepth(8, 8, GFXTexture::kUsageRenderBuffer, hDepth, hDepthSurface);
    TestTexture oSmallDepth(4, 8, GFXTexture::kUsageRenderBuffer, hDepth, hDepthSurface);
    TestTexture oNoSurface(8, 8, GFXTexture::kUsageRenderTarget, hColor, 0);

    GFXHandle h1 = 0, h2 = 0, hBad = 5;
    // Colour and depth must have the same size; 8 x 8 with 4 x 8 is refused and the handle written
    // as 0. A missing surface and a missing colour texture are refused too.
    EXPECT_FALSE(d.CreateRenderToTextureObject(&oColor, &oSmallDepth, nullptr, &hBad));
    EXPECT_EQ(hBad, 0u);
    EXPECT_FALSE(d.CreateRenderToTextureObject(&oNoSurface, &oDepth, nullptr, &hBad));
    EXPECT_FALSE(d.CreateRenderToTextureObject(nullptr, &oDepth, nullptr, &hBad));
    ASSERT_TRUE(d.CreateRenderToTextureObject(&oColor, &oDepth, nullptr, &h1));
    ASSERT_TRUE(d.CreateRenderToTextureObject(&oColor, &oDepth, &oColor, &h2));
    EXPECT_EQ(h2, h1 + 1);                                 // numbered from a counter

    // Both getters add a reference to the surface they return. The count below is therefore taken
    // after them, and all such pointers have to be released before the test ends.
    IDirect3DSurface9 *pBefore = nullptr, *pDepthBefore = nullptr;
    s.Device9()->GetRenderTarget(0, &pBefore);
    s.Device9()->GetDepthStencilSurface(&pDepthBefore);
    const int iReferences = s.iSurfaceReferences;
    const std::string sColor = D3DStandIn::Name(U(hColorSurface)), sDepth = D3DStandIn::Name(U(hDepthSurface));
    // The surfaces in use are fetched before they are replaced, because disabling has to put back
    // those same ones. The device holds its references to them in between.
    EXPECT_EQ(Calls([&] { EXPECT_TRUE(d.EnableRenderToTexture(h1)); }),
              (Strings { "GetRenderTarget 0", "GetDepthStencilSurface", "SetRenderTarget 0 " + sColor, "SetDepthStencilSurface " + sDepth }));
    EXPECT_EQ(d.RenderToTextureTexture(0), &oColor);
    EXPECT_TRUE(d.IsRenderingToTexture());
    EXPECT_EQ(Calls([&] { EXPECT_TRUE(d.DisableRenderToTexture()); }),
              (Strings { "SetRenderTarget 0 backbuffer", "SetDepthStencilSurface depthbuffer" }));
    EXPECT_FALSE(d.IsRenderingToTexture());
    // Compared before the next two getters add references of their own. Equal counts show that
    // disabling gave back what enabling had taken.
    EXPECT_EQ(s.iSurfaceReferences, iReferences);
    IDirect3DSurface9 *pAfter = nullptr, *pDepthAfter = nullptr;
    s.Device9()->GetRenderTarget(0, &pAfter);
    s.Device9()->GetDepthStencilSurface(&pDepthAfter);
    EXPECT_EQ(pAfter, pBefore);
    EXPECT_EQ(pDepthAfter, pDepthBefore);
    for (IDirect3DSurface9 *p : { pBefore, pDepthBefore, pAfter, pDepthAfter }) p->Release();

    // Handle 0 and a number that was never given out are both refused. The framebuffer variants
    // are refused even for a valid object, as this back-end switches surfaces instead.
    EXPECT_FALSE(d.EnableRenderToTexture(0));
    EXPECT_FALSE(d.EnableRenderToTexture(h2 + 7));
    EXPECT_FALSE(d.EnableRenderToFramebuffer(h1));
    EXPECT_FALSE(d.DisableRenderToFramebuffer());
    d.DestroyRenderToTextureObject(&h1);
    d.DestroyRenderToTextureObject(&h2);
    EXPECT_EQ(h1, 0u);
    // The refused attempts above left no object behind either.
    EXPECT_EQ(d.RenderToTextureObjectCount(), 0u);
    // The surfaces go after the objects that refer to them.
    Destroy(hColor, hColorSurface);
    Destroy(hDepth, hDepthSurface);
}

TEST_F(D3D9Resources, PresentationIntervalMapped)
{
    const std::pair<int, UINT> aRows[] = { { 0, D3DPRESENT_INTERVAL_IMMEDIATE }, { 1, D3DPRESENT_INTERVAL_ONE }, { 2, D3DPRESENT_INTERVAL_TWO },
                                           { 3, D3DPRESENT_INTERVAL_THREE }, { 4, D3DPRESENT_INTERVAL_FOUR } };
    for (const auto &r : aRows)
    {
        EXPECT_TRUE(SetSwapInterval_DX9(d, r.first));
        EXPECT_EQ(ctx->pD3D9PresentParameters->PresentationInterval, r.second);
    }
    // The back-end function refuses a value above 4 and leaves the parameters as they were, while
    // the device's own setter limits the value first and so accepts 7.
    EXPECT_FALSE(SetSwapInterval_DX9(d, 5));
    EXPECT_EQ(ctx->pD3D9PresentParameters->PresentationInterval, D3DPRESENT_INTERVAL_FOUR);
    EXPECT_TRUE(d.SetSwapInterval(7));                     // the device limits it to 4
    d.MutableCaps().bSwapControl = false;
    EXPECT_FALSE(SetSwapInterval_DX9(d, 1));
    EXPECT_FALSE(d.SetSwapInterval(1));
}

TEST_F(D3D9Resources, OcclusionQueriesPendingThenReady)
{
    GFXHandle q = 0;
    ASSERT_TRUE(d.CreateOcclusionQuery(q));
    EXPECT_TRUE(d.BeginOcclusionQuery(q));
    d.EndOcclusionQuery(q);
    // The next two polls find the result pending, and the third delivers it.
    s.iGetDataPending = 2;
    s.iQuerySamples = 321;
    uint32_t n = 5;
    EXPECT_FALSE(d.CheckOcclusionQuery(q, n));
    EXPECT_FALSE(d.CheckOcclusionQuery(q, n));
    // A poll without a result leaves the output alone, so the caller's old number survives and
    // must not be taken for a count.
    EXPECT_EQ(n, 5u);
    EXPECT_TRUE(d.CheckOcclusionQuery(q, n));
    EXPECT_EQ(n, 321u);
    // Three checks make three GetData calls: a check polls once and returns without waiting. The 4
    // is the size of the 32-bit result.
    EXPECT_EQ(std::count(s.aCalls.begin(), s.aCalls.end(), "GetData query1 4 FLUSH"), 3);
    EXPECT_EQ(Strings(s.aCalls.begin(), s.aCalls.begin() + 3), (Strings { "CreateQuery OCCLUSION", "Issue query1 BEGIN", "Issue query1 END" }));
    s.hGetData = E_FAIL;
    // A failed poll gives false just like a pending one, so a caller that loops until true would
    // not end on a failing device.
    EXPECT_FALSE(d.CheckOcclusionQuery(q, n));
    EXPECT_FALSE(d.BeginOcclusionQuery(0));
    EXPECT_FALSE(d.CheckOcclusionQuery(0, n));
    s.hIssue = E_FAIL;
    EXPECT_FALSE(d.BeginOcclusionQuery(q));
    d.DestroyOcclusionQuery(q);
    s.bQueryUnavailable = true;
    GFXHandle q2 = 0;
    EXPECT_FALSE(d.CreateOcclusionQuery(q2));
    EXPECT_EQ(q2, 0u);
}

// ---------------------------------------------------------------------------------------------
// Draws

namespace {

// Adds a current context with committed default state, and a way to see just the calls that belong
// to a draw.
class D3D9Draw : public D3D9Resources
{
protected:
    void SetUp( ) override
    {
        D3D9Resources::SetUp();
        GFXDeviceContext::SetCurrent(ctx);
        GFXDeviceContext::ResetState(ctx);
        GFXDeviceContext::CommitState(ctx);
        // State recording is switched on after the first commit, so the default state does not
        // fill the journal.
        s.bRecordState = true;
    }
    // Each test gives the device null sources before its buffers go
    // The draw's calls after the commit
    Strings Draw( )
    {
        // Pending state is committed and the journal cleared before the draw. What DrawPrimitives
        // still sends as state is filtered out below, leaving sources, layout, shaders, queries
        // and draw calls.
        GFXDeviceContext::CommitState(ctx);
        s.aCalls.clear();
        d.DrawPrimitives();
        // The commit's own world transform (the model matrix) is left out with the rest of the commit
        std::string sModel = "SetTransform WORLD";
        // Builds the text that the journal would hold for the model matrix. The format must match
        // the recording device's exactly, or the line would not be recognised and would appear in
        // the results.
        for (int i = 0; i < 16; ++i) { char b[32]; std::snprintf(b, sizeof(b), " %g", double(static_cast<const float *>(ctx->oModelMatrix)[i])); sModel += b; }
        Strings a;
        // rfind with position 0 tests for a prefix. A world transform is dropped when it equals
        // the model matrix, so an instance's matrix stays in the result only if it differs from
        // it.
        for (const std::string &x : s.aCalls)
            if (x.rfind("SetRenderState", 0) != 0 && x.rfind("SetTransform VIEW", 0) != 0 && x.rfind("SetTransform PROJECTION", 0) != 0 &&
                x.rfind("SetViewport", 0) != 0 && x.rfind("SetMaterial", 0) != 0 && x.rfind("LightEnable", 0) != 0 &&
                x != sModel)
                a.push_back(x);
        return a;
    }
};

} // namespace

TEST_F(D3D9Draw, PrimitiveTypesIndexFormatsAndSources)
{
    DrawFixtures::VertexBuffer vb(32, { 0, 12, 24 }, 6);
    vb.SetVertexFormat(1);
    // Seven indices with values 0 to 4, a count that divides evenly by neither 3 nor 2, so the
    // rounding of the list types is tested too.
    DrawFixtures::IndexBuffer ib16(2, { 0, 1, 2, 2, 1, 3, 4 });
    d.SetVertexSource(&vb);
    d.SetupVPU_Streams();
    const uint8_t *pVertices = vb.Bytes();

    // Memory indices: each primitive type
    d.SetIndexSource(&ib16);
    // The numbers are lowest index, vertex count and primitive count. Seven indices give 7 / 3 = 2
    // triangles as a list, 7 - 2 = 5 as a strip or fan, 7 / 2 = 3 separate lines and 7 - 1 = 6
    // joined ones.
    const std::pair<GFXDevice::PrimitiveType, const char *> aTypes[] = {
        { GFXDevice::kPrimitiveTriangleList, "TRIANGLELIST 0 5 2" }, { GFXDevice::kPrimitiveTriangleStrip, "TRIANGLESTRIP 0 5 5" },
        { GFXDevice::kPrimitiveTriangleFan, "TRIANGLEFAN 0 5 5" }, { GFXDevice::kPrimitiveLineList, "LINELIST 0 5 3" },
        { GFXDevice::kPrimitiveLineStrip, "LINESTRIP 0 5 6" },
    };
    for (const auto &t : aTypes)
    {
        d.SetPrimitiveType(t.first);
        EXPECT_EQ(Draw(), (Strings { "SetFVF 0x112", std::string("DrawIndexedPrimitiveUP ") + t.second + " INDEX16 32" }));
        // The draw passes the buffers' own memory to the device without an intermediate copy.
        EXPECT_EQ(s.pLastIndices, ib16.aBytes.data());
        EXPECT_EQ(s.pLastVertices, pVertices);
    }
    d.SetPrimitiveType(GFXDevice::kPrimitiveQuadList);
    // The type is checked before the layout is set, so not even a SetFVF is recorded.
    EXPECT_EQ(Draw(), Strings { });
    EXPECT_EQ(aWarnings, Strings { "Unsupported Primitive Type" });

    // 32-bit indices from a hardware buffer, the vertices in a hardware buffer at an offset
    d.SetPrimitiveType(GFXDevice::kPrimitiveTriangleList);
    GFXHandle hVertices = 0, hIndices = 0;
    ASSERT_TRUE(d.CreateHardwareVertexBuffer(hVertices, 32, 32 * 6, 0, 0, 1));
    ASSERT_TRUE(d.CreateHardwareIndexBuffer(hIndices, 4, 28, 0, 0));
    DrawFixtures::IndexBuffer ib32(4, { 1, 2, 3, 3, 2, 4 });
    // The handle is set by hand. The contents are not uploaded, as the test looks at call
    // arguments alone.
    ib32.hDevice = hIndices;
    d.SetIndexSource(&ib32);
    GFXDeviceContext::SetStreamBuffer(ctx, 0, hVertices, 64, 32);
    // The byte offset of 64 becomes a base vertex of 64 / 32 = 2, while the stream itself is set
    // with offset 0. Indices 1 to 4 give the lowest index 1 and 4 vertices, and six indices make 2
    // triangles.
    EXPECT_EQ(Draw(), (Strings { "SetStreamSource 0 vb1 0 32", "SetIndices ib2", "SetFVF 0x112", "DrawIndexedPrimitive TRIANGLELIST 2 1 4 0 2" }));

    // An unknown maximum names the last usable vertex
    ib32.iIndexMin = 0;
    // Here highest minus lowest plus one would wrap to 0 in 32 bits, so the vertex count cannot
    // come from the index range.
    ib32.iIndexMax = 0xFFFFFFFFu;
    EXPECT_EQ(Draw().back(), "DrawIndexedPrimitive TRIANGLELIST 2 0 6 0 2");
    // A bad index size draws nothing
    ib32.iIndexSize = 3;
    EXPECT_EQ(Draw(), Strings { });
    EXPECT_EQ(aWarnings.back(), "Bad Index Size");
    // The handle is taken out before the fixture object goes out of scope, because the test
    // destroys the hardware buffer itself.
    ib32.hDevice = 0;
    d.SetIndexSource(nullptr);

    // Without indices: the whole buffer from memory, then from the hardware buffer
    d.SetupVPU_Streams();
    d.SetPrimitiveType(GFXDevice::kPrimitiveTriangleFan);
    // Six vertices as a fan give 6 - 2 = 4 triangles.
    EXPECT_EQ(Draw(), (Strings { "SetFVF 0x112", "DrawPrimitiveUP TRIANGLEFAN 4 32" }));
    GFXDeviceContext::SetStreamBuffer(ctx, 0, hVertices, 0, 32);
    EXPECT_EQ(Draw(), (Strings { "SetStreamSource 0 vb1 0 32", "SetFVF 0x112", "DrawPrimitive TRIANGLEFAN 0 4" }));
    d.DestroyHardwareVertexBuffer(hVertices);
    d.DestroyHardwareIndexBuffer(hIndices);
    d.SetVertexSource(nullptr);
    d.SetIndexSource(nullptr);
}

TEST_F(D3D9Draw, ShadersSetAndClearedEvenWithNothingToDraw)
{
    IDirect3DVertexShader9 *pVS = nullptr;
    IDirect3DPixelShader9 *pPS = nullptr;
    ASSERT_EQ(s.Device9()->CreateVertexShader(reinterpret_cast<const DWORD *>("v"), &pVS), S_OK);
    ASSERT_EQ(s.Device9()->CreatePixelShader(reinterpret_cast<const DWORD *>("p"), &pPS), S_OK);
    DrawFixtures::VertexBuffer vb(12, { 0 }, 3);
    vb.SetVertexFormat(20);
    d.SetVertexSource(&vb);
    d.SetupVPU_Streams();
    GFXDeviceContext::ClearStreams(ctx);                   // slot 0 has nothing
    ctx->hVertexProgram = reinterpret_cast<GFXHandle>(pVS);
    ctx->hFragmentProgram = reinterpret_cast<GFXHandle>(pPS);
    // Shaders are set and taken off again within the same draw, in reverse order, even though no
    // draw call follows. Otherwise they would stay bound for a later draw that uses none. The
    // SetFVF of the other tests is missing here.
    EXPECT_EQ(Draw(), (Strings { "SetVertexShader vs1", "SetPixelShader ps2", "SetPixelShader null", "SetVertexShader null" }));
    // The context's handles are cleared before the shaders are released, so that it does not keep
    // addresses of freed objects.
    ctx->hVertexProgram = ctx->hFragmentProgram = 0;
    pVS->Release();
    pPS->Release();
    d.SetVertexSource(nullptr);
    d.SetIndexSource(nullptr);
}

TEST_F(D3D9Draw, InstancesTakeTheWorldTransformAndTheirQueries)
{
    DrawFixtures::VertexBuffer vb(12, { 0 }, 3);
    vb.SetVertexFormat(20);
    DrawFixtures::IndexBuffer ib(2, { 0, 1, 2 });
    d.SetVertexSource(&vb);
    d.SetIndexSource(&ib);
    d.SetupVPU_Streams();
    GFXHandle q[2] = { };
    ASSERT_TRUE(d.CreateOcclusionQuery(q[0]));
    ASSERT_TRUE(d.CreateOcclusionQuery(q[1]));
    Matrix44 m[2];
    // The translation sits in the last row of the matrix, so it appears as elements 13 to 15 of
    // the recorded transform. Both matrices differ from the model matrix; otherwise Draw would
    // filter them out.
    m[0].SetIdentity().SetTranslation(1, 2, 3);
    m[1].SetIdentity().SetTranslation(4, 5, 6);
    ASSERT_TRUE(GFXDeviceContext::SetInstancing(ctx, 2, m, q));
    const Strings a = Draw();
    // One SetFVF for all instances, then begin, transform, draw and end for each of the two: 1 + 2
    // x 4 = 9.
    ASSERT_EQ(a.size(), 9u);
    EXPECT_EQ(a[0], "SetFVF 0x102");
    EXPECT_EQ(a[1], "Issue query1 BEGIN");
    EXPECT_EQ(a[2], "SetTransform WORLD 1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1");
    EXPECT_EQ(a[3], "DrawIndexedPrimitiveUP TRIANGLELIST 0 3 1 INDEX16 12");
    EXPECT_EQ(a[4], "Issue query1 END");
    EXPECT_EQ(a[6], "SetTransform WORLD 1 0 0 0 0 1 0 0 0 0 1 0 4 5 6 1");
    EXPECT_EQ(a[8], "Issue query2 END");
    // The statistics count each instance as a draw of its own: 2 draws of 3 vertices are 6.
    EXPECT_EQ(d.FrameCount(GFXDeviceTestAccess::kStatDrawCalls), 2u);
    EXPECT_EQ(d.FrameCount(GFXDeviceTestAccess::kStatVertices), 6u);
    // Instancing is ended before its queries are destroyed, so the context cannot issue a query
    // that is gone.
    GFXDeviceContext::ClearInstancing(ctx);
    d.DestroyOcclusionQuery(q[0]);
    d.DestroyOcclusionQuery(q[1]);
    d.SetVertexSource(nullptr);
    d.SetIndexSource(nullptr);
}

TEST_F(D3D9Draw, ProcessorSkinningTakesTheLayoutOfTheSkinningBuffer)
{
    DrawFixtures::VertexBuffer vb(48, { 0, 12, 24 }, 3);
    vb.SetVertexFormat(10);                                // weights and indices: no layout of its own
    DrawFixtures::VertexBuffer skin(32, { 0, 12, 24 }, 8);
    skin.SetVertexFormat(1);
    DrawFixtures::IndexBuffer ib(2, { 0, 1, 2 });
    // The skinned vertices live in this dynamic buffer. With skinning on the processor, the draw
    // reads them and so has to take their layout, 0x112, in place of the source's.
    d.aDynamicBuffers[Device::kSkinning].pBuffer = &skin;
    d.bSkinning = true;
    d.SetVertexSource(&vb);
    d.SetIndexSource(&ib);
    d.SetupVPU_Streams();
    EXPECT_EQ(Draw().front(), "SetFVF 0x112");
    // When a vertex program does the skinning, the source buffer is drawn as it is. Its format 10
    // has no flag word, hence 0x000.
    d.bSkinningByVertexProgram = true;
    EXPECT_EQ(Draw().front(), "SetFVF 0x000");
    d.bSkinning = d.bSkinningByVertexProgram = false;
    // skin is a local object, so the device must drop the pointer before the test ends.
    d.aDynamicBuffers[Device::kSkinning].pBuffer = nullptr;
    d.SetVertexSource(nullptr);
    d.SetIndexSource(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Copies

TEST_F(D3D9Resources, PixelReadsBottomRowFirstWithOpaqueAlpha)
{
    s.iBackBufferWidth = 2;
    s.iBackBufferHeight = 2;
    s.iPitchPadding = 4;
    // Back buffer pixels blue, green, red, alpha: row 0 (top) then row 1
    std::vector<uint8_t> &m = D3DStandIn::Memory(s.BackBuffer());
    // The alpha of 9 is there to be ignored: the formats with alpha must deliver 255 whatever the
    // back buffer holds.
    const uint8_t aTop[8] = { 1, 2, 3, 9, 4, 5, 6, 9 }, aBottom[8] = { 7, 8, 10, 9, 11, 12, 13, 9 };
    std::copy(aTop, aTop + 8, m.begin());
    // Row 1 starts at byte 12, two pixels of 4 bytes plus 4 of padding.
    std::copy(aBottom, aBottom + 8, m.begin() + 12);
    // The result starts with the bottom row. Its first pixel is stored as 7, 8, 10 and reads 10,
    // 8, 7 in red-first order, while the blue-first formats keep the stored order. The rows are
    // packed without the back buffer's padding.
    struct Case { GFXPixelBuffer::PixelFormat e; std::vector<uint8_t> a; } aCases[] = {
        { GFXPixelBuffer::kPixelFormatR8G8B8,   { 10, 8, 7, 13, 12, 11, 3, 2, 1, 6, 5, 4 } },
        { GFXPixelBuffer::kPixelFormatR8G8B8A8, { 10, 8, 7, 255, 13, 12, 11, 255, 3, 2, 1, 255, 6, 5, 4, 255 } },
        { GFXPixelBuffer::kPixelFormatB8G8R8,   { 7, 8, 10, 11, 12, 13, 1, 2, 3, 4, 5, 6 } },
        { GFXPixelBuffer::kPixelFormatB8G8R8A8, { 7, 8, 10, 255, 11, 12, 13, 255, 1, 2, 3, 255, 4, 5, 6, 255 } },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.e);
        GFXPixelBuffer *p = nullptr;
        ASSERT_TRUE(GFXPixelBuffer::Create(4, c.e, &p));
        EXPECT_TRUE(GFXRenderTargetTestAccess::CopyToPixelBuffer_DX9(*pTarget, p, 0, 0, 2, 2));
        ASSERT_TRUE(p->Lock(GFXPixelBuffer::kLockModeRead, 0, 0));
        EXPECT_EQ(std::vector<uint8_t>(p->GetLockedData(0), p->GetLockedData(0) + c.a.size()), c.a);
        p->Unlock();
        p->Release();
    }
    auto Has = [&]( const std::string &x ) { return std::find(s.aCalls.begin(), s.aCalls.end(), x) != s.aCalls.end(); };
    EXPECT_TRUE(Has("CreateOffscreenPlainSurface 2 2 A8R8G8B8 SYSTEMMEM"));
    EXPECT_TRUE(Has("LockRect surf1 16"));                  // read-only
    EXPECT_TRUE(Has("UnlockRect surf1"));
    // A failed step still answers true and takes nothing
    s.bGetRenderTargetDataFails = true;
    GFXPixelBuffer *p = nullptr;
    ASSERT_TRUE(GFXPixelBuffer::Create(4, GFXPixelBuffer::kPixelFormatR8G8B8, &p));
    // The caller cannot tell a failed read from its result, unlike the texture copy in the next
    // test, which answers false.
    EXPECT_TRUE(GFXRenderTargetTestAccess::CopyToPixelBuffer_DX9(*pTarget, p, 0, 0, 2, 2));
    p->Release();
}

TEST_F(D3D9Resources, TextureCopyStretchesTheSharedArea)
{
    s.iBackBufferWidth = 16;
    s.iBackBufferHeight = 8;
    const GFXHandle h = Texture(5, 8, 32, 1, 0);
    // The area copied is the smaller side in both directions: min(16, 8) = 8 wide and min(8, 32) =
    // 8 high. Source and destination have the same size, so nothing is scaled.
    TestTexture t(8, 32, GFXTexture::kUsageStatic, h, 0);
    const Strings a = Calls([&] { EXPECT_TRUE(GFXRenderTargetTestAccess::CopyToTexture_DX9(*pTarget, &t)); });
    EXPECT_NE(std::find(a.begin(), a.end(), "StretchRect backbuffer 0 0 8 8 tex1.0 0 0 8 8 NONE"), a.end());
    s.hStretchRect = E_FAIL;
    EXPECT_FALSE(GFXRenderTargetTestAccess::CopyToTexture_DX9(*pTarget, &t));
    // The first failure is switched off again, so the next refusal comes from the missing surface
    // level alone.
    s.hStretchRect = S_OK;
    s.bGetSurfaceLevelFails = true;
    EXPECT_FALSE(GFXRenderTargetTestAccess::CopyToTexture_DX9(*pTarget, &t));
    TestTexture none(8, 8, GFXTexture::kUsageStatic, 0, 0);
    EXPECT_FALSE(GFXRenderTargetTestAccess::CopyToTexture_DX9(*pTarget, &none));
    EXPECT_FALSE(GFXRenderTargetTestAccess::CopyToTexture_DX9(*pTarget, nullptr));
    Destroy(h);
}

// ---------------------------------------------------------------------------------------------
// Recovery after a lost device

namespace {

class Tex : public GFXTexture
{
public:
    static Tex *Make( )         { return Memory::New<Tex>(); }
    // The last reference deletes the object through Memory::Delete, the counterpart of the
    // Memory::New in Make.
    void Release( ) override    { if (DropReference()) { Tex *p = this; Memory::Delete(p); } }
};

// A render target or render buffer texture whose device data the device makes (and makes again)
struct TargetTexture : GFXTexture
{
    // Unlike TestTexture, this one owns its device data. The fields are filled in first, because
    // the allocation at the end works from them.
    TargetTexture( uint16_t w, uint16_t h, Usage e, Format f )
    {
        iWidth = w; iHeight = h; iDepth = 1; iMipCount = 1; eUsage = e; eFormat = f;
        AllocDeviceData(false);
    }
    // Frees the device data in this destructor, so such an object must go while the device is
    // still usable. A local object in a test is destroyed before TearDown runs.
    ~TargetTexture( ) override { FreeDeviceData(); }
};

} // namespace

TEST_F(D3D9Resources, LostDeviceComesBackWithContentsAndObjects)
{
    // Set before the window is created, so SDL picks its offscreen driver and the test needs no
    // display.
    ScopedEnv oDriver { "SDL_VIDEODRIVER", "offscreen" };
    pTarget->pWindow = Window::Create("", 0, 0, 200, 150, Window::kFlagHidden, 0);
    ASSERT_NE(pTarget->pWindow, nullptr);
    GFXDevice::Caps &c = d.MutableCaps();
    c.bGraphicContextCanBeLost = true;
    c.eColorFormat32 = GFXTexture::kFormatB8G8R8A8;
    Kernel *k = Kernel::GetInstance();
    // The resources below reach their device through the kernel. If it held another one, recovery
    // would not touch the fixture's device.
    ASSERT_EQ(k->pGFXDevice, &d);

    // A registered vertex buffer, index buffer and texture, each with its contents
    GFXVertexBuffer *vb = nullptr;
    ASSERT_TRUE(GFXVertexBuffer::Create(GFXVertexBuffer::kVertexFormatPT, GFXVertexBuffer::kUsageStatic, 0, 3, &vb));
    ASSERT_TRUE(vb->Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone));
    for (uint32_t i = 0; i < 3; ++i) vb->SetPosition(i, float(i), float(i * 2), float(i * 3));
    vb->Unlock();
    GFXIndexBuffer *ib = nullptr;
    ASSERT_TRUE(GFXIndexBuffer::Create(2, GFXIndexBuffer::kUsageStatic, 0, 3, &ib));
    ASSERT_TRUE(ib->Lock(GFXIndexBuffer::kLockModeWrite, 0, 0, GFXIndexBuffer::kLockOptionNone));
    // Stores 2, 1, 0, so the contents are not the same as a plain count from zero.
    for (uint32_t i = 0; i < 3; ++i) ib->SetIndex(i, 2 - i);
    ib->Unlock();
    Tex *t = Tex::Make();
    const std::vector<uint8_t> aPixels = Ramp(4 * 4 * 4);
    ASSERT_TRUE(t->CreateFromMemory(GFXTexture::kFormatB8G8R8A8, GFXTexture::kUsageStatic, 0, 4, 4, 1, aPixels.data(), aPixels.size(), 1, 0));
    // (buffers and textures list themselves with the kernel)
    const GFXHandle hOldVertices = vb->GetDeviceHandle(), hOldIndices = ib->GetDeviceHandle(), hOldTexture = t->GetHardwareHandle();
    ASSERT_NE(hOldVertices, 0u);
    ASSERT_NE(hOldIndices, 0u);
    ASSERT_NE(hOldTexture, 0u);

    // A render-to-texture object whose owner holds its handle; made with a third texture
    TargetTexture oColor(8, 8, GFXTexture::kUsageRenderTarget, GFXTexture::kFormatB8G8R8A8);
    TargetTexture oDepth(8, 8, GFXTexture::kUsageRenderBuffer, GFXTexture::Format(15));
    ASSERT_NE(oColor.GetExtraHardwareHandle(), 0u);
    ASSERT_NE(oDepth.GetExtraHardwareHandle(), 0u);
    GFXHandle hOwner = 0;
    // The device is given the address of hOwner and writes a new handle there during recovery, so
    // the variable has to live as long as the object does.
    ASSERT_TRUE(d.CreateRenderToTextureObject(&oColor, &oDepth, &oColor, &hOwner));
    const GFXHandle hOldObject = hOwner;
    // Recovery frees and allocates device memory again. These totals must be the same afterwards,
    // which fails if a loss is not subtracted or a new copy is counted twice.
    const uint32_t iDeviceBytes = Memory::GetDeviceAllocSize(), iDeviceCount = Memory::GetDeviceAllocCount();

    // Present reports a lost device that can be reset: the kernel hands the loss to the device
    const D3D9LostDeviceHooks oPrevious = SetD3D9LostDeviceHooks({ []( uint32_t ) { }, nullptr });
    SetD3D9LostDeviceHooks({ []( uint32_t ) { }, oPrevious.pfnHandleContextLoss });
    s.hPresent = D3DERR_DEVICELOST;
    s.hTestCooperativeLevel = D3DERR_DEVICENOTRESET;
    s.aCalls.clear();
    // The whole recovery runs inside this call: Present fails as lost, the cooperative level says
    // a reset is possible, the device is reset, and the loss handler recreates the resources.
    GFXDeviceContext::Present(ctx);
    SetD3D9LostDeviceHooks(oPrevious);

    EXPECT_NE(std::find(s.aCalls.begin(), s.aCalls.end(), "Reset 0 0 0"), s.aCalls.end());
    // New device copies with the contents of the system copies
    ASSERT_NE(vb->GetDeviceHandle(), 0u);
    ASSERT_NE(ib->GetDeviceHandle(), 0u);
    ASSERT_NE(t->GetHardwareHandle(), 0u);
    // Direct3D 9 cannot reset while resources in the default pool still exist. The old objects are
    // given up, and handles read before the loss no longer count.
    EXPECT_NE(vb->GetDeviceHandle(), hOldVertices);
    EXPECT_NE(t->GetHardwareHandle(), hOldTexture);
    // The flag is set even though the buffer has been restored. It tells that a loss happened, not
    // that the data is missing.
    EXPECT_TRUE(vb->GetFlags() & GFXVertexBuffer::kFlagDeviceLost);
    const std::vector<uint8_t> &mv = D3DStandIn::Memory(U(vb->GetDeviceHandle()));
    EXPECT_TRUE(std::equal(mv.begin(), mv.end(), vb->GetSystemData()));
    const std::vector<uint8_t> &mi = D3DStandIn::Memory(U(ib->GetDeviceHandle()));
    EXPECT_TRUE(std::equal(mi.begin(), mi.end(), ib->GetSystemData()));
    const std::vector<uint8_t> &mt = D3DStandIn::Memory(U(t->GetHardwareHandle()));
    EXPECT_TRUE(std::equal(aPixels.begin(), aPixels.end(), mt.begin()));
    EXPECT_EQ(d.LiveVertexBuffers().GetCount(), 1u);
    EXPECT_EQ(d.LiveIndexBuffers().GetCount(), 1u);
    // The plain texture and the two target textures. Old handles left in the list would raise the
    // number.
    EXPECT_EQ(d.LiveTextures2D().GetCount(), 3u);
    EXPECT_EQ(Memory::GetDeviceAllocSize(), iDeviceBytes);
    EXPECT_EQ(Memory::GetDeviceAllocCount(), iDeviceCount);
    // The object under a new handle, in its owner's variable, without its third texture
    EXPECT_NE(hOwner, 0u);
    EXPECT_NE(hOwner, hOldObject);
    EXPECT_EQ(d.RenderToTextureObjectCount(), 1u);
    ASSERT_TRUE(d.EnableRenderToTexture(hOwner));
    // Slot 2 held oColor before the loss. Code that uses a third texture has to attach it again
    // after recovery.
    EXPECT_EQ(d.RenderToTextureTexture(2), nullptr);
    d.DisableRenderToTexture();

    // The object goes before the textures it uses, which are freed when the test body ends.
    d.DestroyRenderToTextureObject(&hOwner);
    vb->Release();
    ib->Release();
    t->Release();
}

TEST_F(D3D9Resources, NoRecoveryWithoutTheCapability)
{
    EXPECT_FALSE(d.MustHandleGraphicContextLoss());
    d.MutableCaps().bGraphicContextCanBeLost = true;
    // The capability alone decides, so a device without it never enters the recovery tested above.
    EXPECT_TRUE(d.MustHandleGraphicContextLoss());
}

TEST_F(D3D9Resources, RecoveryOnAnUninitialisedDeviceOnlyForgetsHandles)
{
    DrawFixtures::VertexBuffer vb(16, { 0 }, 2);
    GFXHandle h = 0;
    ASSERT_TRUE(d.CreateHardwareVertexBuffer(h, 16, 32, 0, 0, 0));
    vb.hDevice = h;
    // The buffer was created directly on the device, so its 2 x 16 = 32 bytes are counted by hand.
    // This gives recovery an amount to subtract.
    Memory::AddDeviceAlloc(0, 32);
    const uint32_t iBytes = Memory::GetDeviceAllocSize();
    d.SetInitialized(false);
    GFXVertexBuffer *a[1] = { &vb };
    s.aCalls.clear();
    // Without an initialised device nothing is recreated: the call answers true, clears the
    // buffer's handle, marks it as lost and corrects the byte total.
    EXPECT_TRUE(d.HandleGraphicContextLoss(1, a, 0, nullptr, 0, nullptr));
    EXPECT_EQ(vb.hDevice, 0u);
    EXPECT_TRUE(vb.iFlags & GFXVertexBuffer::kFlagDeviceLost);
    EXPECT_EQ(Memory::GetDeviceAllocSize(), iBytes - 32);
    EXPECT_EQ(d.LiveVertexBuffers().GetCount(), 1u);       // not destroyed
    // h still names the device object that recovery left alone. The device is switched back on so
    // that the test can destroy it and TearDown finds nothing left.
    d.SetInitialized(true);
    d.DestroyHardwareVertexBuffer(h);
}
