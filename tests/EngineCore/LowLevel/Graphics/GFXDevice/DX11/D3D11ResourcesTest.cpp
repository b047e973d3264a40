// Direct3D 11 resources and the primitive draw against the recording stand-in: buffers by usage and
// update mode, 2D textures (format table, feature levels, initial data by level and block rows,
// rectangle updates), render-to-framebuffer and render-to-texture, fans and the other primitives.

#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/DX11/D3D11Driver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/DX11/D3D11States.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "support/D3D11StandIn.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/GFXDrawFixtures.h"

#include <gtest/gtest.h>

#include <numeric>
#include <regex>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Strings = std::vector<std::string>;

namespace {

// Kept at file scope because the callback is a plain function with no argument that could lead
// back to the fixture. SetUp empties it, so a test sees only its own messages.
Strings aWarnings;
void OnWarning( int, const char *p ) { aWarnings.emplace_back(p); }

// The bytes wrap at 256: from the default start, index 255 holds 0 and index 256 holds 1 again.
// Places 256 bytes apart therefore look alike, which is why the level offsets are compared by
// pointer and not by content.
std::vector<uint8_t> Ramp( size_t n, uint8_t iStart = 1 )
{
    std::vector<uint8_t> a(n);
    std::iota(a.begin(), a.end(), iStart);
    return a;
}

// Dresses handles that already exist as a GFXTexture, so that they can be passed to the
// render-to-texture calls. Size and usage come from the arguments and not from the handle, so a
// test can claim a size the hardware texture does not have.
struct TestTexture : GFXTexture
{
    TestTexture( uint16_t w, uint16_t h, Usage e, GFXHandle hTexture, GFXHandle hSecond, Format f = Format(5) )
    {
        iWidth = w; iHeight = h; eUsage = e; iHardwareHandle = hTexture; iExtraHardwareHandle = hSecond; eFormat = f;
    }
    // The handles belong to the test, which releases them through Destroy. This body runs before
    // the base destructor, so the base finds no handle left.
    ~TestTexture( ) override { iHardwareHandle = iExtraHardwareHandle = 0; }
};

// The using-declarations make these device members public here, so a test can choose the primitive
// type directly and fill the trail buffer's cursors by hand.
struct Device : GFXDeviceTestAccess
{
    using GFXDevice::aDynamicBuffers;
    using GFXDevice::ePrimitiveType;
    using GFXDevice::DestroyFakeTriangleFanBuffers;
    static constexpr uint32_t kTrail = GFXDevice::kDynamicBufferTrail;
};

class D3D11Resources : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
        GFXDeviceContext::ResetCurrentForTests();
        ReleaseD3D11States();
        InstallD3D11ResourceVariants(GFXDevice::oVariantsDX11);
        d.SetDriver(GFXDevice::kDriverDirect3D11);
        GFXDevice::SetActiveDriver(GFXDevice::kDriverDirect3D11);
        d.SetInitialized(true);
        QueryCapsDX11(d.MutableCaps(), s.Device());
        pTarget = Memory::New<GFXRenderTarget>();
        pTarget->pDeviceContext = Memory::New<GFXDeviceContext>();
        ctx = pTarget->pDeviceContext;
        ctx->pDevice = &d;
        ctx->pD3D11Device = s.Device();
        ctx->pD3D11Context = s.Context();
        ctx->iD3D11FeatureLevel = D3D_FEATURE_LEVEL_11_0;
        ctx->iWidth = 64;
        ctx->iHeight = 32;
        // This is the first texture made, so it is tex1 and its views are rtv1 and dsv1. Clearing
        // the recorder does not restart the numbering, so a test's own first texture is tex2.
        pWindowTexture = s.MakeTexture({ 64, 32, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, { 1, 0 }, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, 0 });
        s.Device()->CreateRenderTargetView(pWindowTexture, nullptr, &ctx->pD3D11WindowRTV);
        s.Device()->CreateDepthStencilView(pWindowTexture, nullptr, &ctx->pD3D11WindowDSV);
        // The current views are plain copies of the window pointers with no reference added.
        // TearDown therefore releases each view once, through the window fields.
        ctx->pD3D11CurrentRTV = ctx->pD3D11WindowRTV;
        ctx->pD3D11CurrentDSV = ctx->pD3D11WindowDSV;
        d.SetDefaultRenderTargetForTests(pTarget);
        GFXDeviceContext::SetCurrent(ctx);
        s.Clear();
    }
    // The default target and the current context are dropped before anything they use goes away.
    // The hand-made views are released and their fields set to null before pTarget is released, so
    // nothing reached through it can use them again.
    void TearDown( ) override
    {
        d.SetDefaultRenderTargetForTests(nullptr);
        GFXDeviceContext::ResetCurrentForTests();
        ReleaseD3D11States();
        ctx->pD3D11WindowRTV->Release();
        ctx->pD3D11WindowDSV->Release();
        ctx->pD3D11WindowRTV = nullptr;
        ctx->pD3D11WindowDSV = nullptr;
        ctx->pD3D11Device = nullptr;
        ctx->pD3D11Context = nullptr;
        pWindowTexture->Release();
        d.SetInitialized(false);
        pTarget->Release();
        Log::SetWarningCallback(nullptr);
        // This checks the reference balance of the whole test: any texture, view, buffer or cached
        // state that a test forgets fails here, even if its own expectations passed.
        EXPECT_EQ(s.GetLiveObjects(), 0);
    }
    GFXHandle Texture( uint32_t eFormat, uint32_t w, uint32_t h, uint32_t iMips, uint32_t eUsage, const std::vector<uint8_t> *pData = nullptr,
                       GFXHandle *pSecond = nullptr )
    {
        // The handle starts at 77, so a result of 0 proves that a refused creation cleared it and
        // did not merely leave it alone.
        GFXHandle hTexture = 77, hPixelBuffer = 0, hSecond = 0;
        d.CreateHardwareTexture2D(hTexture, eFormat, w, h, iMips, eUsage, 0, pData ? pData->data() : nullptr, pData ? pData->size() : 0,
                                  eFormat, hPixelBuffer, hSecond, 0);
        if (pSecond != nullptr) *pSecond = hSecond;
        return hTexture;
    }
    // The first handle is taken by reference and comes back as 0. The second is a copy, so the
    // caller's variable keeps its old value and must not be used afterwards.
    void Destroy( GFXHandle &h, GFXHandle hSecond = 0 )
    {
        GFXHandle hPixelBuffer = 0;
        d.DestroyHardwareTexture2D(h, hPixelBuffer, hSecond);
        EXPECT_EQ(hSecond, 0u);
    }

    D3D11StandIn        s;
    Device              d;
    GFXRenderTarget    *pTarget = nullptr;
    GFXDeviceContext   *ctx = nullptr;
    ID3D11Texture2D    *pWindowTexture = nullptr;
};

} // namespace

TEST_F(D3D11Resources, BuffersByUsageAndUpdateMode)
{
    // The creation order fixes the recorded names: hStatic is buf1, hDynamic is buf2 and hIndices
    // is buf3.
    GFXHandle hStatic = 0, hDynamic = 0, hIndices = 0;
    ASSERT_TRUE(d.CreateHardwareVertexBuffer(hStatic, 16, 64, 0, 0, 1));
    ASSERT_TRUE(d.CreateHardwareVertexBuffer(hDynamic, 16, 64, 1, 0, 1));
    ASSERT_TRUE(d.CreateHardwareIndexBuffer(hIndices, 2, 32, 1, 0));
    EXPECT_EQ(s.aCalls, (Strings { "CreateBuffer 64 DEFAULT VB", "CreateBuffer 64 DYNAMIC VB WRITE", "CreateBuffer 32 DYNAMIC IB WRITE" }));
    EXPECT_EQ(d.LiveVertexBuffers().GetCount(), 2u);
    ID3D11Buffer *pDynamic = reinterpret_cast<ID3D11Buffer *>(hDynamic);

    const std::vector<uint8_t> a = Ramp(8);
    struct Mode { uint32_t iOption; const char *pMap; };
    // Modes 0 and 1 both discard the old contents. Mode 2 maps without overwriting, which in
    // Direct3D is the caller's promise not to touch bytes the GPU may still be reading.
    for (const Mode &m : { Mode { 0, "Map buf2 0 DISCARD" }, Mode { 1, "Map buf2 0 DISCARD" }, Mode { 2, "Map buf2 0 NO_OVERWRITE" } })
    {
        s.Clear();
        EXPECT_TRUE(d.UpdateHardwareVertexBuffer(hDynamic, 8, 8, a.data(), m.iOption));
        EXPECT_EQ(s.aCalls, (Strings { m.pMap, "Unmap buf2 0" }));
    }
    // A map returns the start of the buffer, so the copy has to add the offset itself: offset 8
    // and size 8 fill bytes 8 to 15.
    EXPECT_EQ(std::vector<uint8_t>(D3D11StandIn::Memory(pDynamic).begin() + 8, D3D11StandIn::Memory(pDynamic).begin() + 16), a);
    s.Clear();
    // A default-usage buffer cannot be mapped for writing, so the update goes through a box
    // measured in bytes. Offset 4 and size 8 give left 4 and right 12, the right edge being
    // exclusive.
    EXPECT_TRUE(d.UpdateHardwareVertexBuffer(hStatic, 4, 8, a.data(), 0));
    EXPECT_EQ(s.aCalls, (Strings { "UpdateSubresource buf1 0 box 4 0 12 1 pitch 0" }));
    EXPECT_EQ(D3D11StandIn::Memory(reinterpret_cast<ID3D11Buffer *>(hStatic))[4], 1);
    // Refusals: no data, past the end, a failed map
    EXPECT_FALSE(d.UpdateHardwareVertexBuffer(hStatic, 0, 8, nullptr, 0));
    // The range would end at 60 + 8 = 68 in a buffer of 64 bytes.
    EXPECT_FALSE(d.UpdateHardwareVertexBuffer(hDynamic, 60, 8, a.data(), 0));
    s.bMapFails = true;
    EXPECT_FALSE(d.UpdateHardwareIndexBuffer(hIndices, 0, 8, a.data(), 0));
    s.bMapFails = false;

    d.DestroyHardwareVertexBuffer(hStatic);
    d.DestroyHardwareVertexBuffer(hDynamic);
    d.DestroyHardwareIndexBuffer(hIndices);
    EXPECT_EQ(hStatic, 0u);
    EXPECT_EQ(d.LiveVertexBuffers().GetCount(), 0u);
    // Without the capability nothing is made
    d.MutableCaps().bDynamicVertexBuffers = false;
    // Starting from 5 shows that the refusal also clears the handle.
    GFXHandle h = 5;
    EXPECT_FALSE(d.CreateHardwareVertexBuffer(h, 16, 64, 1, 0, 1));
    EXPECT_EQ(h, 0u);
}

TEST_F(D3D11Resources, TextureFormatsAndViews)
{
    // aViews lists the expected view calls in creation order, and may be empty. bSecond tells
    // whether the second handle must carry a view.
    struct Case { uint32_t eFormat, eUsage, iLevel; const char *pCreate; Strings aViews; bool bSecond; };
    // Format 16 is created typeless because a depth view and a shader view must read the same bits
    // through different formats. Format 17 gets a depth view even with usage 2, which gives format
    // 5 a render target view. Format 14 with usage 0 gets no view at all.
    const Case aCases[] = {
        { 3, 0, 0xb000, "CreateTexture2D 4x4 levels 1 R8G8B8A8_UNORM DEFAULT SRV", { "CreateShaderResourceView tex R8G8B8A8_UNORM" }, false },
        { 4, 0, 0xb000, "CreateTexture2D 4x4 levels 1 R8G8B8A8_UNORM DEFAULT SRV", { "CreateShaderResourceView tex R8G8B8A8_UNORM" }, false },
        { 5, 0, 0xb000, "CreateTexture2D 4x4 levels 1 B8G8R8A8_UNORM DEFAULT SRV", { "CreateShaderResourceView tex B8G8R8A8_UNORM" }, false },
        { 11, 0, 0xb000, "CreateTexture2D 4x4 levels 1 BC1_UNORM DEFAULT SRV", { "CreateShaderResourceView tex BC1_UNORM" }, false },
        { 13, 0, 0xb000, "CreateTexture2D 4x4 levels 1 BC3_UNORM DEFAULT SRV", { "CreateShaderResourceView tex BC3_UNORM" }, false },
        { 5, 2, 0xb000, "CreateTexture2D 4x4 levels 1 B8G8R8A8_UNORM DEFAULT SRV RTV",
          { "CreateShaderResourceView tex B8G8R8A8_UNORM", "CreateRenderTargetView tex B8G8R8A8_UNORM" }, true },
        { 16, 3, 0xa000, "CreateTexture2D 4x4 levels 1 R24G8_TYPELESS DEFAULT SRV DSV",
          { "CreateShaderResourceView tex R24_UNORM_X8_TYPELESS", "CreateDepthStencilView tex D24_UNORM_S8_UINT" }, true },
        { 17, 2, 0x9300, "CreateTexture2D 4x4 levels 1 D24_UNORM_S8_UINT DEFAULT DSV", { "CreateDepthStencilView tex D24_UNORM_S8_UINT" }, true },
        { 14, 0, 0x9300, "CreateTexture2D 4x4 levels 1 D24_UNORM_S8_UINT DEFAULT", { }, false },
    };
    for (const Case &k : aCases)
    {
        // The level changes with each row, and the last row's 0x9300 stays in force for the
        // refusals after the loop.
        ctx->iD3D11FeatureLevel = k.iLevel;
        s.Clear();
        GFXHandle hSecond = 0;
        GFXHandle h = Texture(k.eFormat, 4, 4, 1, k.eUsage, nullptr, &hSecond);
        // The handle and the call count are asserted, not just expected, because the lines below
        // follow the record and index into the call list.
        ASSERT_NE(h, 0u) << k.eFormat;
        ASSERT_EQ(s.aCalls.size(), 1 + k.aViews.size()) << k.eFormat;
        EXPECT_EQ(s.aCalls[0], k.pCreate) << k.eFormat;
        // Texture numbers keep rising from row to row, so the digits are removed before comparing.
        for (size_t i = 0; i < k.aViews.size(); ++i)
            EXPECT_EQ(std::regex_replace(s.aCalls[1 + i], std::regex("tex[0-9]+"), "tex"), k.aViews[i]) << k.eFormat;
        const D3D11TextureRecord *r = ToTextureRecord(h);
        // The second handle is the render target view where there is one, otherwise the depth
        // view. The shader view never appears in it.
        EXPECT_EQ(hSecond, k.bSecond ? (r->pTargetView ? GFXHandle(r->pTargetView) : GFXHandle(r->pDepthView)) : 0u) << k.eFormat;
        Destroy(h, hSecond);
        EXPECT_EQ(h, 0u);
    }
    // Refused formats and sizes
    for (uint32_t e : { 1u, 2u, 7u, 10u, 18u, 40u }) EXPECT_EQ(Texture(e, 4, 4, 1, 0), 0u) << e;
    EXPECT_EQ(Texture(5, 8192, 4, 1, 0), 0u);
    EXPECT_EQ(Texture(5, 0, 4, 1, 0), 0u);
    // Width 6 is the only thing wrong with the next request. The device belongs to this test
    // alone, so the capability need not be restored.
    d.MutableCaps().bNonPowerOfTwoTextures = false;
    EXPECT_EQ(Texture(5, 6, 4, 1, 0), 0u);
    // A failing view releases what was made
    s.sFailCreate = "CreateRenderTargetView";
    // The texture and its shader view already exist when the target view fails, so both have to be
    // undone. The live list checks the device's bookkeeping, and TearDown's object count checks
    // the references.
    EXPECT_EQ(Texture(5, 4, 4, 1, 2), 0u);
    s.sFailCreate.clear();
    EXPECT_EQ(d.LiveTextures2D().GetCount(), 0u);
}

TEST_F(D3D11Resources, InitialDataByLevelAndBlockRows)
{
    // 8x8 colour, 4 levels: pitches 32, 16, 8, 4 and running offsets
    std::vector<uint8_t> a = Ramp(256 + 64 + 16 + 4);
    GFXHandle h = Texture(3, 8, 8, 4, 0, &a);
    ASSERT_NE(h, 0u);
    ASSERT_EQ(s.aLastInitialData.size(), 4u);
    const UINT aPitches[4] = { 32, 16, 8, 4 };
    // Each offset adds the size of the level before it: 8 * 8 * 4 = 256, then 64 more gives 320,
    // then 16 more gives 336. The last 4 bytes end the data at 340.
    const size_t aOffsets[4] = { 0, 256, 320, 336 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(s.aLastInitialData[i].SysMemPitch, aPitches[i]);
        EXPECT_EQ(s.aLastInitialData[i].pSysMem, a.data() + aOffsets[i]);
    }
    Destroy(h);
    // BC1 8x8 with 3 levels: rows of 4x4 blocks (16, 8, 8 bytes a block row), levels raised to a block
    a = Ramp(32 + 8 + 8);
    // A BC1 block takes 8 bytes. Level 0 is 2x2 blocks, so 16 bytes a row and 32 in all; level 1
    // is one block, and level 2, 2x2 texels, still takes a whole block. It therefore starts at 32
    // + 8 = 40.
    h = Texture(11, 8, 8, 3, 0, &a);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(s.aLastInitialData[0].SysMemPitch, 16u);
    EXPECT_EQ(s.aLastInitialData[1].SysMemPitch, 8u);
    EXPECT_EQ(s.aLastInitialData[2].pSysMem, a.data() + 40);
    Destroy(h);
    // Data shorter than its levels is refused (never read past)
    a.resize(47);
    // The three levels need 48 bytes, so 47 is one byte short.
    EXPECT_EQ(Texture(11, 8, 8, 3, 0, &a), 0u);
    // A dynamic texture has one level whatever was asked
    a = Ramp(256 + 64);
    // The data would cover both requested levels. Direct3D 11 allows a dynamic texture a single
    // level only, so the count is lowered and the request still succeeds.
    h = Texture(3, 8, 8, 2, 1, &a);
    EXPECT_EQ(s.oLastTexture.MipLevels, 1u);
    EXPECT_EQ(s.oLastTexture.Usage, D3D11_USAGE_DYNAMIC);
    EXPECT_EQ(s.oLastTexture.CPUAccessFlags, D3D11_CPU_ACCESS_WRITE);
    Destroy(h);
    // Without the mipmap capability a request for two levels is refused outright, not reduced to
    // one as for a dynamic texture.
    d.MutableCaps().bMipmaps = false;
    EXPECT_EQ(Texture(3, 8, 8, 2, 0), 0u);
}

TEST_F(D3D11Resources, RectangleUpdatesReadExactlyTheSourceRows)
{
    GFXHandle h = Texture(3, 8, 8, 2, 0);
    ID3D11Texture2D *t = ToTextureRecord(h)->pTexture;
    // A 3x2 rectangle at (2, 5) of an 8-texel-wide source image: the source rows at 32 bytes
    const std::vector<uint8_t> aImage = Ramp(8 * 8 * 4, 0);
    s.Clear();
    // The data pointer is the origin of the source image, so the rectangle's position applies to
    // the source as well. The box ends at 2 + 3 = 5 and 5 + 2 = 7, and the pitch is 8 * 4 = 32.
    EXPECT_TRUE(d.UpdateHardwareTexture2D(h, 0, 2, 5, 3, 2, 8, aImage.data(), 3, 0, 0));
    EXPECT_EQ(s.aCalls, (Strings { "UpdateSubresource tex2 0 box 2 5 5 7 pitch 32" }));
    const std::vector<uint8_t> &m = D3D11StandIn::Memory(t);
    const UINT iPitch = D3D11StandIn::Pitch(t);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const bool bInside = x >= 2 && x < 5 && y >= 5 && y < 7;
            // The image is 256 bytes counting from 0, so no value occurs twice and a shifted row
            // or column would show. Texels outside the rectangle must still be 0.
            EXPECT_EQ(m[y * iPitch + x * 4], bInside ? aImage[y * 32 + x * 4] : 0) << x << " " << y;
        }
    // The source ends at the rectangle's last texel: nothing past it is read (sanitizers)
    const std::vector<uint8_t> aTight = Ramp(((1 + 2 - 1) * 4 + 1 + 3) * 4);
    // Level 1 is 4x4. The last source texel read is (3, 2), number 2 * 4 + 3 = 11, so 12 texels or
    // 48 bytes are enough where a full image would take 64.
    EXPECT_TRUE(d.UpdateHardwareTexture2D(h, 1, 1, 1, 3, 2, 4, aTight.data(), 5, 0, 0));
    EXPECT_EQ(s.aCalls.back(), "UpdateSubresource tex2 1 box 1 1 4 3 pitch 16");
    EXPECT_EQ(D3D11StandIn::Memory(t, 1)[2 * D3D11StandIn::Pitch(t, 1) + 3 * 4], aTight[2 * 16 + 3 * 4]);
    // Refusals: other data formats, outside the level, no data
    EXPECT_FALSE(d.UpdateHardwareTexture2D(h, 0, 0, 0, 2, 2, 2, aTight.data(), 1, 0, 0));
    // Level 1 is 4 texels wide, and the rectangle would end at 2 + 3 = 5.
    EXPECT_FALSE(d.UpdateHardwareTexture2D(h, 1, 2, 2, 3, 2, 3, aTight.data(), 3, 0, 0));
    // The texture has two levels, so index 2 is one past the last.
    EXPECT_FALSE(d.UpdateHardwareTexture2D(h, 2, 0, 0, 1, 1, 1, aTight.data(), 3, 0, 0));
    EXPECT_FALSE(d.UpdateHardwareTexture2D(h, 0, 0, 0, 1, 1, 1, nullptr, 3, 0, 0));
    Destroy(h);
    // A dynamic texture: the whole level through a discarding map at the mapped pitch
    s.iPitchPadding = 12;
    // With the padding the mapped pitch is 4 * 4 + 12 = 28, while the source rows stay 16 bytes
    // apart. Source byte 16 must land at 28 and the last one, 31, at 43; a single block copy would
    // miss both.
    h = Texture(3, 4, 2, 1, 1);
    const std::vector<uint8_t> aLevel = Ramp(4 * 2 * 4);
    s.Clear();
    EXPECT_TRUE(d.UpdateHardwareTexture2D(h, 0, 0, 0, 4, 2, 4, aLevel.data(), 3, 0, 0));
    EXPECT_EQ(s.aCalls, (Strings { "Map tex3 0 DISCARD", "Unmap tex3 0" }));
    const std::vector<uint8_t> &n = D3D11StandIn::Memory(ToTextureRecord(h)->pTexture);
    EXPECT_EQ(n[28], aLevel[16]);
    EXPECT_EQ(n[28 + 15], aLevel[31]);
    // A discarding map loses the old contents, so a part of the level cannot be updated without
    // spoiling the rest.
    EXPECT_FALSE(d.UpdateHardwareTexture2D(h, 0, 1, 0, 2, 2, 4, aLevel.data(), 3, 0, 0));
    Destroy(h);
}

TEST_F(D3D11Resources, RenderToFramebufferAndToTexture)
{
    GFXHandle hColorSecond = 0, hDepthSecond = 0;
    GFXHandle hColor = Texture(5, 16, 16, 1, 2, nullptr, &hColorSecond);
    GFXHandle hDepth = Texture(17, 16, 16, 1, 3, nullptr, &hDepthSecond);
    TestTexture oColor(16, 16, GFXTexture::Usage(2), hColor, hColorSecond), oDepth(16, 16, GFXTexture::Usage(3), hDepth, hDepthSecond, GFXTexture::Format(17));
    const D3D11TextureRecord *c = ToTextureRecord(hColor), *z = ToTextureRecord(hDepth);

    GFXHandle hFramebuffer = 0, hOnlyDepth = 0, hBoth = 0;
    ASSERT_TRUE(d.CreateRenderToFramebufferObject(&oColor, &oDepth, nullptr, &hFramebuffer));
    ASSERT_TRUE(d.CreateRenderToTextureObject(nullptr, &oDepth, nullptr, &hOnlyDepth));
    ASSERT_TRUE(d.CreateRenderToTextureObject(&oColor, &oDepth, nullptr, &hBoth));
    EXPECT_EQ(hOnlyDepth, hFramebuffer + 1);                    // one counter for both kinds
    EXPECT_EQ(hBoth, hFramebuffer + 2);

    s.Clear();
    ASSERT_TRUE(d.EnableRenderToFramebuffer(hFramebuffer));
    EXPECT_EQ(ctx->pD3D11CurrentRTV, c->pTargetView);
    // Handle 0 is refused before any device call: the exact call list below has nothing between
    // the two binds.
    EXPECT_FALSE(d.EnableRenderToTexture(0));
    ASSERT_TRUE(d.DisableRenderToFramebuffer());
    EXPECT_EQ(ctx->pD3D11CurrentRTV, ctx->pD3D11WindowRTV);
    EXPECT_EQ(s.aCalls, (Strings { "OMSetRenderTargets 1 " + D3D11StandIn::Name(c->pTargetView) + " " + D3D11StandIn::Name(z->pDepthView),
                                   "OMSetRenderTargets 1 rtv1 dsv1" }));

    // Depth only: no colour view bound; disabling restores the views current before, references balanced
    s.Clear();
    ASSERT_TRUE(d.EnableRenderToTexture(hOnlyDepth));
    EXPECT_EQ(ctx->pD3D11CurrentRTV, nullptr);
    EXPECT_EQ(ctx->pD3D11CurrentDSV, z->pDepthView);
    // The refusal also leaves the bindings alone, as the next call list holds only the enable and
    // the disable.
    EXPECT_FALSE(d.EnableRenderToFramebuffer(hFramebuffer));    // not while rendering to a texture
    ASSERT_TRUE(d.DisableRenderToTexture());
    EXPECT_EQ(s.aCalls, (Strings { "OMSetRenderTargets 0 " + D3D11StandIn::Name(z->pDepthView), "OMSetRenderTargets 1 rtv1 dsv1" }));
    EXPECT_EQ(ctx->pD3D11CurrentRTV, ctx->pD3D11WindowRTV);
    EXPECT_EQ(ctx->pD3D11CurrentDSV, ctx->pD3D11WindowDSV);
    // Two enables in a row put the first saved views back first
    ASSERT_TRUE(d.EnableRenderToTexture(hBoth));
    ASSERT_TRUE(d.EnableRenderToTexture(hOnlyDepth));
    ASSERT_TRUE(d.DisableRenderToTexture());
    EXPECT_EQ(ctx->pD3D11CurrentRTV, ctx->pD3D11WindowRTV);

    // A colour texture larger than the depth texture is refused
    TestTexture oBig(32, 32, GFXTexture::Usage(2), hColor, hColorSecond);
    GFXHandle hRefused = 9;
    EXPECT_FALSE(d.CreateRenderToTextureObject(&oBig, &oDepth, nullptr, &hRefused));
    EXPECT_EQ(hRefused, 0u);

    d.DestroyRenderToFramebufferObject(&hFramebuffer);
    d.DestroyRenderToTextureObject(&hOnlyDepth);
    d.DestroyRenderToTextureObject(&hBoth);
    EXPECT_EQ(hBoth, 0u);
    Destroy(hColor, hColorSecond);
    Destroy(hDepth, hDepthSecond);
}

TEST_F(D3D11Resources, UnsupportedOperations)
{
    GFXHandle h = 3, hPixelBuffer = 0, hSecond = 0, hQuery = 0;
    EXPECT_FALSE(d.CreateHardwareTexture3D(h, 5, 4, 4, 4, 1, 0, 0, nullptr, 0, 5, hPixelBuffer, hSecond, 0));
    const void *aFaces[6] = { };
    EXPECT_FALSE(d.CreateHardwareTextureCUBE(h, 5, 4, 1, aFaces, 0, 5));
    EXPECT_FALSE(d.UpdateHardwareTextureCUBE(h, 0, 0, 0, 4, 4, aFaces, 5));
    EXPECT_FALSE(d.CreateOcclusionQuery(hQuery));
    EXPECT_FALSE(d.BeginOcclusionQuery(1));
    uint32_t n = 7;
    EXPECT_FALSE(d.CheckOcclusionQuery(1, n));
    // A refused query leaves the caller's value as it was, unlike a refused creation, which clears
    // its handle.
    EXPECT_EQ(n, 7u);
    EXPECT_FALSE(d.SetSwapInterval(1));
    EXPECT_TRUE(s.aCalls.empty());
}

TEST_F(D3D11Resources, PrimitiveDraws)
{
    GFXHandle hVertices = 0;
    ASSERT_TRUE(d.CreateHardwareVertexBuffer(hVertices, 12, 12 * 8, 0, 0, 1));
    DrawFixtures::VertexBuffer vb(12, { 0 }, 8);
    vb.hDevice = hVertices;
    d.SetVertexSource(&vb);
    GFXDeviceContext::SetStreamBuffer(ctx, 0, hVertices, 0, 12, true);
    // Runs one draw and keeps only the index buffer, topology and draw calls, leaving out shaders,
    // constants and states. The prefix "Draw" also matches "DrawIndexed", and an empty result
    // means that nothing was drawn.
    auto Draw = [&]( GFXDevice::PrimitiveType e )
    {
        d.ePrimitiveType = e;
        s.Clear();
        d.DrawPrimitives();
        Strings a;
        for (const std::string &t : s.aCalls)
            if (t.rfind("Draw", 0) == 0 || t.rfind("IASetPrimitiveTopology", 0) == 0 || t.rfind("IASetIndexBuffer", 0) == 0) a.push_back(t);
        return a;
    };
    EXPECT_EQ(Draw(GFXDevice::kPrimitiveTriangleList), (Strings { "IASetPrimitiveTopology TRIANGLELIST", "Draw 8 0" }));
    EXPECT_EQ(Draw(GFXDevice::kPrimitiveLineStrip), (Strings { "IASetPrimitiveTopology LINESTRIP", "Draw 8 0" }));
    EXPECT_EQ(Draw(GFXDevice::kPrimitiveQuadList), Strings { });

    // Fans: 6 vertices from vertex 0 are 12 indices; from vertex 2 the same fan around vertex 2;
    // 2 vertices draw nothing
    vb.iUsableVertexCount = 6;
    // A fan of n vertices becomes n - 2 triangles, so 6 vertices need (6 - 2) * 3 = 12 indices.
    const Strings aFan = Draw(GFXDevice::kPrimitiveTriangleFan);
    ASSERT_EQ(aFan.size(), 3u);
    // Only the call's name is compared, since the buffer's number depends on how many buffers were
    // made before.
    EXPECT_EQ(aFan[0].substr(0, 16), "IASetIndexBuffer");
    EXPECT_EQ(aFan[2], "DrawIndexed 12 0 0");
    vb.iUsableVertexCount = 8;
    // While trails are drawn, the range comes from the trail buffer's cursors and not from
    // iUsableVertexCount.
    d.bDrawingTrails = true;
    Device::DynamicBuffer &t = d.aDynamicBuffers[Device::kTrail];
    struct Range { uint32_t iStart, iEnd; const char *pDraw; };
    // The end is exclusive: 2 to 8 is six vertices and 12 indices. The indices still start at 0,
    // and the base vertex 2 moves the fan to its place. Ranges of two vertices draw nothing.
    for (const Range &r : { Range { 0, 3, "DrawIndexed 3 0 0" }, Range { 2, 8, "DrawIndexed 12 0 2" }, Range { 5, 8, "DrawIndexed 3 0 5" },
                            Range { 0, 2, nullptr }, Range { 3, 5, nullptr } })
    {
        t.iBatchStart = r.iStart;
        t.iWriteCursor = r.iEnd;
        const Strings a = Draw(GFXDevice::kPrimitiveTriangleFan);
        if (r.pDraw == nullptr) { EXPECT_TRUE(a.empty()) << r.iStart; }
        else { ASSERT_FALSE(a.empty()); EXPECT_EQ(a.back(), r.pDraw) << r.iStart; }
    }
    t.iBatchStart = 1;
    t.iWriteCursor = 4;
    // A strip needs no index buffer: the count is 4 - 1 = 3 and the start is passed straight to
    // the draw.
    EXPECT_EQ(Draw(GFXDevice::kPrimitiveTriangleStrip).back(), "Draw 3 1");
    d.bDrawingTrails = false;
    // The hand-set cursors are wiped, so later draws and the device's own cleanup do not take them
    // for real trail data.
    t = Device::DynamicBuffer();

    // Indexed: hardware index buffer, the fan refused with its warning
    GFXHandle hIndices = 0;
    ASSERT_TRUE(d.CreateHardwareIndexBuffer(hIndices, 4, 24, 0, 0));
    DrawFixtures::IndexBuffer ib(4, { 0, 1, 2, 2, 1, 3 });
    ib.hDevice = hIndices;
    d.SetIndexSource(&ib);
    const uint32_t iCalls = d.FrameCount(GFXDeviceTestAccess::kStatDrawCalls);
    EXPECT_EQ(Draw(GFXDevice::kPrimitiveTriangleList), (Strings { "IASetIndexBuffer " + D3D11StandIn::Name(reinterpret_cast<ID3D11Buffer *>(hIndices)) + " R32_UINT 0", "IASetPrimitiveTopology TRIANGLELIST", "DrawIndexed 6 0 0" }));
    EXPECT_EQ(d.FrameCount(GFXDeviceTestAccess::kStatDrawCalls), iCalls + 1);
    // Earlier draws may have logged warnings of their own, so the list is emptied to hold only the
    // indexed fan's.
    aWarnings.clear();
    EXPECT_EQ(Draw(GFXDevice::kPrimitiveTriangleFan), Strings { });
    EXPECT_EQ(aWarnings, Strings { "Unsupported Primitive Type" });
    ib.hDevice = 0;
    EXPECT_EQ(Draw(GFXDevice::kPrimitiveTriangleList), Strings { });     // no hardware buffer: not drawn
    // The sources are locals of this test, so the device must let go of them before they leave
    // scope.
    d.SetIndexSource(nullptr);
    d.SetVertexSource(nullptr);
    vb.hDevice = 0;
    d.DestroyHardwareIndexBuffer(hIndices);
    d.DestroyHardwareVertexBuffer(hVertices);
    // The fan draws use index buffers that the device keeps for itself. Unless they are released
    // here, TearDown's object count would not reach 0.
    d.DestroyFakeTriangleFanBuffers();
}
