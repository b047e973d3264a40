// Direct3D 11 state objects, constants and draw calls of the device context against the recording
// stand-in: the caches (hits, misses, forced key collisions, release), the descriptions, input
// layouts, the constant registers, the commit and the draw sequences.

#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/DX11/D3D11Driver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/DX11/D3D11States.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "support/D3D11StandIn.h"
#include "support/GFXDeviceTestAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>

using namespace Corvane::EngineCore;
using C = GFXDeviceContext;

namespace {

// The checksum worked bit by bit, apart from the engine's
uint32_t CrcByHand( const uint8_t *p, size_t n )
{
    // This is the reflected CRC-32: it starts from all ones, takes the low bit first and inverts
    // the result. Working without a table means that a wrong entry in a lookup table could not be
    // repeated here.
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i)
    {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ ((c & 1u) ? 0xEDB88320u : 0u);
    }
    return ~c;
}

// Red is the top byte and alpha the lowest: 0xFF000080 gives red 1 and alpha 128 / 255.
GFXColor Rgba( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }

// The hook is a plain function, so the key it sees has to be left in a global. RecordKey hands the
// key back unchanged, and the caches behave as usual while it is installed.
uint32_t gLastKey = 0;
uint32_t RecordKey( uint32_t k ) { gLastKey = k; return k; }
// Gives every request the same key, so a cache can tell its entries apart only by comparing the
// requests themselves.
uint32_t OneKey( uint32_t ) { return 7; }

class D3D11States : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        ReleaseD3D11States();
        GFXDeviceContext::ResetCurrentForTests();
        d.SetActiveDriver(GFXDevice::kDriverDirect3D11);
        c.pDevice = &d;
        c.pD3D11Device = s.Device();
        c.pD3D11Context = s.Context();
        c.iD3D11FeatureLevel = D3D_FEATURE_LEVEL_11_0;
    }
    void TearDown( ) override
    {
        ReleaseD3D11States();
        SetD3D11StateKeyHook(nullptr);
        GFXDeviceContext::ResetCurrentForTests();
    }
    ID3D11Device *D( ) { return s.Device(); }

    // Declared first and so destroyed last, after the context that holds pointers to its device.
    D3D11StandIn        s;
    GFXDeviceTestAccess d;
    GFXDeviceContext    c;
};

} // namespace

TEST_F(D3D11States, KeysAreTheStandardCrcOfThePackedRequest)
{
    // 0xCBF43926 is the well-known check value of CRC-32 for these nine digits.
    EXPECT_EQ(D3D11StateCrc("123456789", 9), 0xCBF43926u);
    SetD3D11StateKeyHook(&RecordKey);
    GetBlendState_DX11(D(), 1, C::kBlendSrcAlpha, 0xF, 0, C::kBlendInvSrcAlpha, C::kBlendOne, C::kBlendZero);
    // (write mask, enable, separate alpha, source, destination, alpha source, alpha destination)
    const uint8_t a[28] = { 0xF, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0, 0, 0x00, 0x02, 0, 0, 0x20, 0, 0, 0, 0x10, 0, 0, 0 };
    // The key covers seven little-endian 32-bit fields, 28 bytes, in an order that differs from
    // the parameters: the write mask comes first although it is passed third. The source 0x100
    // appears as 00 01 00 00. The alpha factors count even with separate alpha off.
    EXPECT_EQ(gLastKey, CrcByHand(a, sizeof(a)));
    GetDepthStencilState_DX11(D(), 1, 0);
    // Two fields only, the depth test and the depth write, packed the same way into 8 bytes.
    const uint8_t b[8] = { 1, 0, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ(gLastKey, CrcByHand(b, sizeof(b)));
}

TEST_F(D3D11States, IdenticalCommitsCreateEachObjectOnceAndAChangeOneMore)
{
    c.SetRenderState(C::kRSCullEnable, 1);
    c.SetRenderState(C::kRSCullFace, C::kCullBack);
    for (int i = 0; i < 3; ++i) GFXDeviceContext::CommitState(&c);
    EXPECT_EQ(s.Count("CreateRasterizerState"), 1u);
    EXPECT_EQ(s.Count("CreateDepthStencilState"), 1u);
    EXPECT_EQ(s.Count("CreateBlendState"), 1u);
    // The cache saves creations, not bindings: each commit still sets the state, so three commits
    // give three calls with one object.
    EXPECT_EQ(s.Count("RSSetState rs1"), 3u);

    c.SetRenderState(C::kRSDepthWriteEnable, 1);
    GFXDeviceContext::CommitState(&c);
    EXPECT_EQ(s.Count("CreateDepthStencilState"), 2u);
    // Both requests stay in the table, so switching back and forth creates nothing more.
    EXPECT_EQ(GetD3D11StateCount(kD3D11DepthStencil), 2u);
    c.SetRenderState(C::kRSDepthWriteEnable, 0);
    GFXDeviceContext::CommitState(&c);
    EXPECT_EQ(s.Count("CreateDepthStencilState"), 2u);        // back to the first: found in the table
    EXPECT_EQ(s.aCalls.back(), "OMSetBlendState bs1 nofactor ffffffff");
}

TEST_F(D3D11States, CollidingKeysNeverShareAnObject)
{
    // From here on each lookup lands on key 7, so returning the first match by key alone would
    // hand out the wrong state.
    SetD3D11StateKeyHook(&OneKey);
    ID3D11DepthStencilState *a = GetDepthStencilState_DX11(D(), 1, 1);
    ID3D11DepthStencilState *b = GetDepthStencilState_DX11(D(), 0, 1);
    ID3D11RasterizerState *r1 = GetRasterizerState_DX11(D(), 1, C::kCullFront, 0.0f);
    // The two requests differ only in the float bias, so the comparison has to include it.
    ID3D11RasterizerState *r2 = GetRasterizerState_DX11(D(), 1, C::kCullFront, 0.5f);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(r1, r2);
    // Asking again in the same order must find both entries under the shared key, and the count
    // below shows that neither was built twice.
    EXPECT_EQ(GetDepthStencilState_DX11(D(), 1, 1), a);
    EXPECT_EQ(GetDepthStencilState_DX11(D(), 0, 1), b);
    EXPECT_EQ(GetRasterizerState_DX11(D(), 1, C::kCullFront, 0.0f), r1);
    EXPECT_EQ(s.Count("CreateDepthStencilState"), 2u);

    // Input layouts: two codes at different addresses with one description are two layouts
    const uint8_t aCode1[4] = { 1, 2, 3, 4 }, aCode2[4] = { 1, 2, 3, 4 };
    C::SetStreamBuffer(&c, C::kStreamPosition, 1, 0, 12, true);
    // The arrays hold equal bytes, so the address of the code is part of the match, not just its
    // contents. Code moved to another address would get a layout of its own.
    ID3D11InputLayout *l1 = GetInputLayout_DX11(aCode1, c, D(), 4);
    ID3D11InputLayout *l2 = GetInputLayout_DX11(aCode2, c, D(), 4);
    EXPECT_NE(l1, l2);
    EXPECT_EQ(GetInputLayout_DX11(aCode1, c, D(), 4), l1);
}

TEST_F(D3D11States, ReleaseEmptiesTheCachesAndConstantBuffers)
{
    GFXDeviceContext::CommitState(&c);
    GetSamplerState_DX11(D(), 19, 19, 26, 30, 1, 0);
    GetVertexConstantBuffer_DX11(D(), s.Context(), c.oVPConstants);
    // The commit makes three objects (rasterizer, depth-stencil and blend); the sampler and the
    // vertex constant buffer bring the total to five.
    EXPECT_EQ(s.GetLiveObjects(), 5);
    ReleaseD3D11States();
    EXPECT_EQ(s.GetLiveObjects(), 0);
    for (uint32_t k = 0; k < kD3D11StateKindCount; ++k) EXPECT_EQ(GetD3D11StateCount(D3D11StateKind(k)), 0u);
    // A new device asks again
    s.Clear();
    // The same context commits again after the release, so it must look its states up anew and not
    // reuse pointers to released objects.
    GFXDeviceContext::CommitState(&c);
    EXPECT_EQ(s.Count("CreateBlendState"), 1u);
}

TEST_F(D3D11States, AFailedCreationIsRememberedWhileRepeated)
{
    s.sFailCreate = "CreateBlendState";
    GFXDeviceContext::CommitState(&c);
    GFXDeviceContext::CommitState(&c);
    // The failed attempt is recorded as a call, so a count of 1 after two commits shows that the
    // same request was not tried again. Null is bound both times.
    EXPECT_EQ(s.Count("CreateBlendState"), 1u);
    EXPECT_EQ(s.Count("OMSetBlendState null"), 2u);
    s.sFailCreate.clear();
    // The changed flag makes a different request, which gets its own attempt and succeeds. The
    // earlier failure does not stand in its way.
    c.SetRenderState(C::kRSBlendEnable, 1);
    GFXDeviceContext::CommitState(&c);
    EXPECT_EQ(s.Count("OMSetBlendState bs1"), 1u);
}

TEST_F(D3D11States, Descriptions)
{
    const D3D11_DEPTH_STENCIL_DESC ds = DepthStencilDesc_DX11(1, 0);
    EXPECT_EQ(ds.DepthEnable, 1);
    EXPECT_EQ(ds.DepthWriteMask, D3D11_DEPTH_WRITE_MASK_ZERO);
    EXPECT_EQ(ds.DepthFunc, D3D11_COMPARISON_LESS_EQUAL);
    EXPECT_EQ(ds.StencilEnable, 0);
    EXPECT_EQ(ds.StencilReadMask, 0xFF);
    EXPECT_EQ(ds.BackFace.StencilFunc, D3D11_COMPARISON_ALWAYS);
    // Any non-zero write flag turns depth writes on, here 2, and it does so even with the depth
    // test off.
    EXPECT_EQ(DepthStencilDesc_DX11(0, 2).DepthWriteMask, D3D11_DEPTH_WRITE_MASK_ALL);

    struct Cull { uint32_t bEnable, iFace; D3D11_CULL_MODE e; };
    // With culling off the face is ignored. A face code that is neither front nor back, here
    // 0x800, also culls nothing.
    for (const Cull &k : { Cull { 0, C::kCullBack, D3D11_CULL_NONE }, Cull { 1, C::kCullFront, D3D11_CULL_FRONT },
                           Cull { 1, C::kCullBack, D3D11_CULL_BACK }, Cull { 1, 0x800, D3D11_CULL_NONE } })
        EXPECT_EQ(RasterizerDesc_DX11(k.bEnable, k.iFace, 0.0f).CullMode, k.e) << k.iFace;
    const D3D11_RASTERIZER_DESC rs = RasterizerDesc_DX11(1, C::kCullBack, 2.5f);
    EXPECT_EQ(rs.FillMode, D3D11_FILL_SOLID);
    EXPECT_EQ(rs.FrontCounterClockwise, 1);
    EXPECT_EQ(rs.SlopeScaledDepthBias, 2.5f);
    EXPECT_EQ(rs.DepthClipEnable, 1);
    EXPECT_EQ(rs.ScissorEnable, 1);
    EXPECT_EQ(rs.MultisampleEnable, 0);

    // Blend factor tables: source and destination, separate alpha
    struct Factor { uint32_t iCode; D3D11_BLEND eSource, eDestination; };
    // Source and destination use separate tables. A code that one side does not take falls back to
    // a fixed factor: 0x40 and 0x400 give ONE as a source, and 0x80 gives ZERO as a destination.
    for (const Factor &k : { Factor { 0x10, D3D11_BLEND_ZERO, D3D11_BLEND_ZERO }, Factor { 0x20, D3D11_BLEND_ONE, D3D11_BLEND_ONE },
                             Factor { 0x40, D3D11_BLEND_ONE, D3D11_BLEND_SRC_COLOR }, Factor { 0x80, D3D11_BLEND_DEST_COLOR, D3D11_BLEND_ZERO },
                             Factor { 0x100, D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_SRC_ALPHA },
                             Factor { 0x200, D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA },
                             Factor { 0x400, D3D11_BLEND_ONE, D3D11_BLEND_INV_SRC_COLOR } })
    {
        const D3D11_RENDER_TARGET_BLEND_DESC t = BlendDesc_DX11(1, k.iCode, 0x1F, 1, k.iCode, k.iCode, k.iCode).RenderTarget[0];
        EXPECT_EQ(t.SrcBlend, k.eSource) << k.iCode;
        EXPECT_EQ(t.DestBlend, k.eDestination) << k.iCode;
        EXPECT_EQ(t.SrcBlendAlpha, k.eSource) << k.iCode;
        EXPECT_EQ(t.DestBlendAlpha, k.eDestination) << k.iCode;
        // The mask was passed as 0x1F, and only its low four bits, one for each colour channel,
        // are kept.
        EXPECT_EQ(t.RenderTargetWriteMask, 0xF);
    }
    // With separate alpha off the two alpha codes passed, both 0x10, are ignored and ONE is used
    // for each.
    const D3D11_BLEND_DESC b = BlendDesc_DX11(1, 0x100, 0x5, 0, 0x200, 0x10, 0x10);
    EXPECT_EQ(b.RenderTarget[0].SrcBlendAlpha, D3D11_BLEND_ONE);
    EXPECT_EQ(b.RenderTarget[0].DestBlendAlpha, D3D11_BLEND_ONE);
    EXPECT_EQ(b.RenderTarget[0].BlendOp, D3D11_BLEND_OP_ADD);
    EXPECT_EQ(b.AlphaToCoverageEnable, 0);
    // With blending off the factors passed in are dropped for ONE and ZERO, which is plain
    // replacement.
    const D3D11_BLEND_DESC off = BlendDesc_DX11(0, 0x100, 0xF, 1, 0x200, 0x100, 0x200);
    EXPECT_EQ(off.RenderTarget[0].BlendEnable, 0);
    EXPECT_EQ(off.RenderTarget[0].SrcBlend, D3D11_BLEND_ONE);
    EXPECT_EQ(off.RenderTarget[0].DestBlend, D3D11_BLEND_ZERO);

    // Sampler: addressing by feature level, border colour, fixed filter
    struct Address { uint32_t iCode, iLevel; D3D11_TEXTURE_ADDRESS_MODE e; };
    // Code 22 asks for the border colour, which level 9_3 does not get: it falls back to clamping
    // there and is honoured from 10_0. Code 7 is not in the table and clamps as well.
    for (const Address &k : { Address { 19, D3D_FEATURE_LEVEL_9_3, D3D11_TEXTURE_ADDRESS_WRAP }, Address { 20, D3D_FEATURE_LEVEL_9_3, D3D11_TEXTURE_ADDRESS_MIRROR },
                              Address { 21, D3D_FEATURE_LEVEL_10_0, D3D11_TEXTURE_ADDRESS_CLAMP },
                              Address { 22, D3D_FEATURE_LEVEL_9_3, D3D11_TEXTURE_ADDRESS_CLAMP },
                              Address { 22, D3D_FEATURE_LEVEL_10_0, D3D11_TEXTURE_ADDRESS_BORDER }, Address { 7, D3D_FEATURE_LEVEL_11_0, D3D11_TEXTURE_ADDRESS_CLAMP } })
    {
        // The colour is read from the top byte down as red, green, blue and alpha, so 0xFF804000
        // gives 255, 128, 64 and 0, each divided by 255.
        const D3D11_SAMPLER_DESC o = SamplerDesc_DX11(k.iCode, k.iCode, 4, 0xFF804000u, k.iLevel);
        EXPECT_EQ(o.AddressU, k.e) << k.iCode << " " << k.iLevel;
        EXPECT_EQ(o.AddressV, k.e);
        EXPECT_EQ(o.AddressW, D3D11_TEXTURE_ADDRESS_CLAMP);
        EXPECT_EQ(o.Filter, D3D11_FILTER_MIN_MAG_MIP_LINEAR);
        EXPECT_EQ(o.MaxAnisotropy, 4u);
        EXPECT_EQ(o.ComparisonFunc, D3D11_COMPARISON_NEVER);
        EXPECT_FLOAT_EQ(o.BorderColor[0], 1.0f);
        EXPECT_FLOAT_EQ(o.BorderColor[1], 128.0f / 255.0f);
        EXPECT_FLOAT_EQ(o.BorderColor[2], 64.0f / 255.0f);
        EXPECT_FLOAT_EQ(o.BorderColor[3], 0.0f);
        // The largest float, so the number of levels used has no upper limit.
        EXPECT_EQ(o.MaxLOD, 3.402823466e+38f);
    }
    // Through the cache the device's own feature level decides
    s.eFeatureLevel = D3D_FEATURE_LEVEL_9_3;
    // The call has no level argument, so the answer must come from the device: code 22 clamps at
    // 9_3.
    GetSamplerState_DX11(D(), 22, 22, 26, 30, 1, 0);
    EXPECT_EQ(s.oLastSampler.AddressU, D3D11_TEXTURE_ADDRESS_CLAMP);
}

TEST_F(D3D11States, InputLayouts)
{
    // Describes one set of streams and the elements expected from it. Bit i of iMain says that
    // stream i lies in the shared main buffer; a stream outside it gets an input slot of its own.
    struct Case
    {
        const char *pName;
        std::vector<uint32_t> aSlots;           // enabled stream slots
        uint16_t iMain;                         // main-buffer mask
        std::vector<std::string> aNames;
        std::vector<uint32_t> aIndices, aInputSlots;
    };
    // In the lightmap case stream 5 moves to the end and takes TEXCOORD 0, which pushes the
    // ordinary coordinates to 1 and 2. Streams 0, 1, 3 and 4 share slot 0 (0x1B), while colour,
    // tangent and lightmap take slots 1, 2 and 3 in the order of the elements.
    const Case aCases[] = {
        { "plain", { 0, 1, 3 }, 0x1B, { "POSITION", "NORMAL", "TEXCOORD" }, { 0, 0, 0 }, { 0, 0, 0 } },
        { "lightmap last", { 0, 1, 2, 3, 4, 5, 8 }, 0x1B, { "POSITION", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD", "TANGENT", "TEXCOORD" },
          { 0, 0, 0, 1, 2, 0, 0 }, { 0, 0, 1, 0, 0, 2, 3 } },
        { "skinning", { 0, 3, 6, 7 }, 0x0, { "POSITION", "TEXCOORD", "BLENDWEIGHT", "BLENDINDICES" }, { 0, 0, 0, 0 }, { 0, 1, 2, 3 } },
    };
    for (const Case &k : aCases)
    {
        C::ClearStreams(&c);
        // The offset 4 * i marks each element with the stream it came from, so the last element
        // can be identified below.
        for (uint32_t i : k.aSlots) C::SetStreamBuffer(&c, i, 100 + i, 4 * i, 32, ((k.iMain >> i) & 1u) != 0);
        // In the plain case bit 4 is set although stream 4 is off. The mask must only place
        // streams, never add one.
        c.iStreamInMainBuffer = k.iMain;
        D3D11_INPUT_ELEMENT_DESC a[9] { };
        const uint32_t n = InputElements_DX11(c, a);
        ASSERT_EQ(n, k.aNames.size()) << k.pName;
        for (uint32_t i = 0; i < n; ++i)
        {
            EXPECT_STREQ(a[i].SemanticName, k.aNames[i].c_str()) << k.pName << " " << i;
            EXPECT_EQ(a[i].SemanticIndex, k.aIndices[i]) << k.pName << " " << i;
            EXPECT_EQ(a[i].InputSlot, k.aInputSlots[i]) << k.pName << " " << i;
            EXPECT_EQ(a[i].InputSlotClass, D3D11_INPUT_PER_VERTEX_DATA);
        }
        const bool bLightmap = std::find(k.aSlots.begin(), k.aSlots.end(), 5u) != k.aSlots.end();
        // With a lightmap the last element must be stream 5, at 4 * 5 = 20, even though stream 8
        // is enabled too.
        EXPECT_EQ(a[n - 1].AlignedByteOffset, bLightmap ? 20u : 4 * k.aSlots.back()) << k.pName;
    }
    // Formats of the elements
    C::ClearStreams(&c);
    for (uint32_t i = 0; i < 9; ++i) C::SetStreamBuffer(&c, i, 1, 0, 4, true);
    D3D11_INPUT_ELEMENT_DESC a[9] { };
    ASSERT_EQ(InputElements_DX11(c, a), 9u);
    // The elements follow the stream numbers, except that stream 5 comes last. Blend weights are
    // bytes scaled to 0 to 1, while blend indices stay whole numbers because the shader uses them
    // to address bones.
    const DXGI_FORMAT e[9] = { DXGI_FORMAT_R32G32B32_FLOAT, DXGI_FORMAT_R32G32B32_FLOAT, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R32G32_FLOAT,
                               DXGI_FORMAT_R32G32_FLOAT, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_UINT, DXGI_FORMAT_R32G32B32A32_FLOAT,
                               DXGI_FORMAT_R32G32_FLOAT };
    for (int i = 0; i < 9; ++i) EXPECT_EQ(a[i].Format, e[i]) << i;
}

TEST_F(D3D11States, ConstantRegisters)
{
    Matrix44 v, m, pr;
    v.SetIdentity();
    v.SetTranslation(1.0f, 2.0f, 3.0f);
    m.SetIdentity();
    m.SetAt(0, 0, 2.0f);
    pr.SetIdentity();
    pr.SetAt(3, 2, -1.0f);
    c.SetViewMatrix(v);
    c.SetModelMatrix(m);
    c.SetProjMatrix(pr);
    c.SetRenderState(C::kRSMaterialEmissive, 0xFF8000FFu);
    c.SetRenderState(C::kRSMaterialDiffuse, 0xFF00FFFFu);
    c.SetRenderState(C::kRSMaterialSpecular, 0x00FF0000u);
    c.SetRenderState(C::kRSMaterialShininess, 16);
    c.SetRenderState(C::kRSAlphaTestEnable, 1);
    c.SetRenderStateF(C::kRSAlphaRef, 0.5f);
    c.AddDirLight(Rgba(0xFFFFFFFFu), Vector3(0.0f, 0.0f, -2.0f));
    c.AddPntLight(Rgba(0x80808080u), Vector3(1.0f, 0.0f, 0.0f), 0.25f);
    const float aPlanes[16] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    for (uint32_t u = 0; u < 4; ++u) c.SetTextureStageState(C::kTSTexGen, u, C::kTexGenNone);
    c.SetTextureGenPlanes(1, aPlanes);
    c.SetTextureStageState(C::kTSTexGen, 1, C::kTexGenObjectLinear);
    c.SetTextureMatrix(2, aPlanes);
    c.SetTextureStageState(C::kTSTextureMatrix, 2, 1);
    const C::Float4 kMarker { 9.0f, 9.0f, 9.0f, 9.0f };
    // Every register is filled with 9, so the test can tell a register that was left alone from
    // one that was written as 0.
    for (C::Float4 &r : c.oVPConstants) r = kMarker;

    // Lighting off: matrices, unit registers and emissive only
    c.SetRenderState(C::kRSLightingEnable, 0);
    GFXDeviceContext::WriteConstants_DX11(&c);
    const C::Float4 *r = c.oVPConstants;
    auto Eq = []( const C::Float4 &a, float x, float y, float z, float w )
    { return a.x == x && a.y == y && a.z == z && a.w == w; };
    // A point's x becomes 2 * x + 1: the model's scale comes first and the view's translation
    // after it. The other order would give 2 * x + 2, and w of register 0 would be 2.
    const Matrix44 mv = v * m;
    // Register i is column i of the row-vector model-view: translation in w of registers 0 to 2
    EXPECT_TRUE(Eq(r[0], 2, 0, 0, 1));
    EXPECT_TRUE(Eq(r[1], 0, 1, 0, 2));
    EXPECT_TRUE(Eq(r[2], 0, 0, 1, 3));
    EXPECT_TRUE(Eq(r[3], 0, 0, 0, 1));
    Matrix44 inv;
    inv.SetInverse(mv);
    const float *e = inv;
    // The inverse is copied four floats at a time as it lies in memory, whereas registers 0 to 3
    // and the texture matrix are gathered across the rows (1, 5, 9, 13).
    EXPECT_TRUE(Eq(r[4], e[0], e[1], e[2], e[3]));
    EXPECT_TRUE(Eq(r[6], e[8], e[9], e[10], e[11]));
    const Matrix44 mvp = pr * mv;
    EXPECT_FLOAT_EQ(r[7 + 2].w, mvp.GetAt(2, 3));
    // Each texture generation plane has a block of four registers, indexed by unit: the first
    // plane starts at 12, the second at 16 and the fourth at 24. Unit 1 therefore uses 13, 17 and
    // 25.
    EXPECT_TRUE(Eq(r[12 + 1], 1, 2, 3, 4));
    EXPECT_TRUE(Eq(r[16 + 1], 5, 6, 7, 8));
    EXPECT_TRUE(Eq(r[24 + 1], 13, 14, 15, 16));
    EXPECT_TRUE(Eq(r[12 + 0], 9, 9, 9, 9));                    // unit 0 generates nothing
    EXPECT_TRUE(Eq(r[28 + 2], 1, 5, 9, 13));
    EXPECT_TRUE(Eq(r[32 + 2], 2, 6, 10, 14));
    // Unit 1 has no texture matrix switched on, so its register keeps the old value.
    EXPECT_TRUE(Eq(r[28 + 1], 9, 9, 9, 9));
    EXPECT_TRUE(Eq(r[37], 1.0f, 128.0f / 255.0f, 0.0f, 1.0f));
    // With lighting off the material and light registers are skipped, not zeroed, so they keep
    // whatever an earlier draw put there.
    for (int i = 38; i < 48; ++i) EXPECT_TRUE(Eq(r[i], 9, 9, 9, 9)) << i;
    // The reference of 0.5 reaches the pixel constants raised by 0.001.
    EXPECT_FLOAT_EQ(c.oFPConstants[2].x, 0.501f);

    // Lighting on: material and lights
    c.SetRenderState(C::kRSLightingEnable, 1);
    GFXDeviceContext::WriteConstants_DX11(&c);
    // The shininess of 16 is written twice, in x of register 38 and in w of register 39. There it
    // takes the place of the specular colour's own alpha, which is 0.
    EXPECT_TRUE(Eq(r[38], 16, 0, 0, 0));
    EXPECT_TRUE(Eq(r[39], 0, 1, 0, 16));
    // The light direction (0, 0, -2) becomes d = (0, 0, -1). The view's translation of (1, 2, 3)
    // must not reach it, or x and y would not be 0.
    EXPECT_TRUE(Eq(r[40], 0, 0, 1, 0));                        // -d, d the normalised view direction
    EXPECT_TRUE(Eq(r[41], 0, 0, 1, 0));                        // normalise(-d + (0, 0, 1))
    EXPECT_TRUE(Eq(r[42], 1, 0, 1, 0));                        // white times the diffuse (1, 0, 1)
    // The light's 0x80 is multiplied by the diffuse colour (1, 0, 1), so red stays at 128 / 255
    // and green drops to 0. The value 0.25 passes through in w.
    EXPECT_FLOAT_EQ(r[46].x, 128.0f / 255.0f);
    EXPECT_EQ(r[46].y, 0.0f);
    EXPECT_EQ(r[46].w, 0.25f);
    // (1, 0, 0) plus (1, 2, 3) is (2, 2, 3). The model's scale is left out, as with it x would be
    // 2 * 1 + 1 = 3.
    EXPECT_TRUE(Eq(r[47], 2, 2, 3, 0.25f));                    // the view's translation applied
}

TEST_F(D3D11States, DrawSequences)
{
    Buffer oCode;
    const uint8_t aBytes[6] = { 1, 2, 3, 4, 5, 6 };
    ASSERT_TRUE(oCode.AddData(6, aBytes));
    // The first entry holds the address of the code buffer and the second its length, which shows
    // up as the 6 in "CreateInputLayout 2 6". The buffer has to live as long as draws use it.
    c.aVertexProgramData[0] = reinterpret_cast<GFXHandle>(&oCode);
    c.aVertexProgramData[1] = 6;
    ID3D11Buffer *pVertices = nullptr, *pIndices = nullptr;
    const D3D11_BUFFER_DESC o { 64, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0 };
    ASSERT_EQ(s.Device()->CreateBuffer(&o, nullptr, &pVertices), S_OK);
    ASSERT_EQ(s.Device()->CreateBuffer(&o, nullptr, &pIndices), S_OK);
    C::SetStreamBuffer(&c, C::kStreamPosition, GFXHandle(pVertices), 0, 24, true);
    // Position and normal lie in the same buffer at offsets 0 and 12, so a single slot is bound
    // with stride 24, and the input layout carries the offsets.
    C::SetStreamBuffer(&c, C::kStreamNormal, GFXHandle(pVertices), 12, 24, true);
    s.Clear();
    // The first index, 6, is turned into a byte offset when the index buffer is bound, 6 * 2 = 12.
    // The draw itself therefore starts at index 0, with 12 indices and base vertex 3.
    GFXDeviceContext::DrawIndexed_DX11(&c, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST, 6, 12, 2, GFXHandle(pIndices), 3);
    const std::vector<std::string> aIndexed = {
        "VSSetShader null 0", "PSSetShader null 0", "CreateBuffer 4096 DYNAMIC CB WRITE", "Map buf3 0 DISCARD", "Unmap buf3 0",
        "CreateBuffer 4096 DYNAMIC CB WRITE", "Map buf4 0 DISCARD", "Unmap buf4 0", "VSSetConstantBuffers 0 buf3", "PSSetConstantBuffers 0 buf4",
        "PSSetShaderResources 0", "PSSetSamplers 0", "CreateInputLayout 2 6", "IASetInputLayout il1", "IASetVertexBuffers 0 1 buf1/24/0",
        "IASetIndexBuffer buf2 R16_UINT 12", "IASetPrimitiveTopology TRIANGLELIST", "DrawIndexed 12 0 3", "IASetVertexBuffers 0 0",
        "VSSetShader null 0", "PSSetShader null 0", "VSSetConstantBuffers 0", "PSSetConstantBuffers 0", "PSSetSamplers 0",
        "PSSetShaderResources 0 null null null null null null null null",
    };
    // The order is fixed from end to end. Constant buffers and layout are made on this first draw,
    // and everything bound is taken off again afterwards. The eight null views matter because a
    // texture still bound for reading cannot be bound as a render target.
    EXPECT_EQ(s.aCalls, aIndexed);
    s.Clear();
    GFXDeviceContext::Draw_DX11(&c, D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP, 4, 9);
    // The second draw finds its constant buffers and layout from the first, so it creates neither.
    // The recorder puts the count before the start: 9 vertices from 4.
    EXPECT_EQ(s.Count("CreateBuffer"), 0u);
    EXPECT_EQ(s.Count("CreateInputLayout"), 0u);
    EXPECT_EQ(s.Count("Draw 9 4"), 1u);
    EXPECT_EQ(s.Count("IASetIndexBuffer"), 0u);
    EXPECT_EQ(s.Count("IASetPrimitiveTopology LINESTRIP"), 1u);
    // A failed map keeps the previous contents and still binds the buffer
    s.bMapFails = true;
    s.Clear();
    GFXDeviceContext::Draw_DX11(&c, D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP, 0, 2);
    // A map that failed must not be unmapped, so no such call may appear.
    EXPECT_EQ(s.Count("Unmap"), 0u);
    EXPECT_EQ(s.Count("VSSetConstantBuffers 0 buf3"), 1u);
    pVertices->Release();
    pIndices->Release();
}

TEST_F(D3D11States, StreamsAndTextures)
{
    C::SetStreamBuffer(&c, C::kStreamPosition, 0, 0, 0, true);
    c.hStreamBuffer[C::kStreamPosition] = 0;
    ID3D11Buffer *pMain = nullptr, *pColor = nullptr, *pLight = nullptr;
    const D3D11_BUFFER_DESC o { 64, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0 };
    ASSERT_EQ(s.Device()->CreateBuffer(&o, nullptr, &pMain), S_OK);
    ASSERT_EQ(s.Device()->CreateBuffer(&o, nullptr, &pColor), S_OK);
    ASSERT_EQ(s.Device()->CreateBuffer(&o, nullptr, &pLight), S_OK);
    C::SetStreamBuffer(&c, C::kStreamPosition, GFXHandle(pMain), 0, 32, true);
    C::SetStreamBuffer(&c, C::kStreamTexCoord0, GFXHandle(pMain), 12, 32, true);
    C::SetStreamBuffer(&c, C::kStreamColor, GFXHandle(pColor), 0, 4, false);
    C::SetStreamBuffer(&c, C::kStreamLightmapTexCoord, GFXHandle(pLight), 0, 8, false);
    // A texture handle is the address of such a record, and here only its shader view is filled
    // in. The records have to outlive the draw that reads them.
    D3D11TextureRecord aRecords[2];
    ID3D11Texture2D *t = s.MakeTexture({ 4, 4, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, { 1, 0 }, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0 });
    ASSERT_EQ(s.Device()->CreateShaderResourceView(t, nullptr, &aRecords[0].pShaderView), S_OK);
    ASSERT_EQ(s.Device()->CreateShaderResourceView(t, nullptr, &aRecords[1].pShaderView), S_OK);
    c.SetTexture(0, GFXHandle(&aRecords[0]), 0);
    c.SetTexture(1, GFXHandle(&aRecords[1]), 0);
    // Unit 2 is empty and the scan stops there, so two views are bound although unit 3 holds a
    // valid one.
    c.SetTexture(3, GFXHandle(&aRecords[1]), 0);                // after a gap: not taken
    // This makes the two units' sampler requests differ. Without it both would share one cached
    // object and a single creation would be recorded.
    c.SetTextureStageState(C::kTSAddressU, 1, C::kAddressMirror);
    s.Clear();
    GFXDeviceContext::Draw_DX11(&c, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST, 0, 3);
    // Position and the first coordinates share the main buffer in slot 0, with colour and lightmap
    // in slots 1 and 2, so four streams need three buffers.
    EXPECT_EQ(s.Count("IASetVertexBuffers 0 3 buf1/32/0 buf2/4/0 buf3/8/0"), 1u);
    EXPECT_EQ(s.Count("PSSetShaderResources 0 srv1 srv2"), 1u);
    EXPECT_EQ(s.Count("CreateSamplerState"), 2u);
    EXPECT_EQ(s.Count("PSSetSamplers 0 ss1 ss2"), 1u);
    EXPECT_EQ(s.aLastElementNames, (std::vector<std::string> { "POSITION", "COLOR", "TEXCOORD", "TEXCOORD" }));
    for (D3D11TextureRecord &r : aRecords) r.pShaderView->Release();
    t->Release();
    pMain->Release();
    pColor->Release();
    pLight->Release();
}

TEST_F(D3D11States, CommitCurrentClearPresentFlush)
{
    c.SetViewportRect(1, 2, 300, 200);
    // The rectangle is given as position and size but sent as edges: 5 + 10 = 15 and 6 + 20 = 26.
    c.SetScissorRect(5, 6, 10, 20);
    c.SetRenderState(C::kRSDepthBiasEnable, 1);
    c.SetRenderStateF(C::kRSDepthBias, 1.5f);
    // The reference value is an argument of the bind, the 3 in "ds1 3", and not part of the state
    // object, so changing it needs no new object.
    c.SetRenderState(C::kRSStencilRef, 3);
    s.Clear();
    GFXDeviceContext::CommitState(&c);
    const std::vector<std::string> aCommit = {
        "RSSetViewports 1 1 2 300 200 0 1", "RSSetScissorRects 1 5 6 15 26", "CreateRasterizerState", "RSSetState rs1",
        "CreateDepthStencilState", "OMSetDepthStencilState ds1 3", "CreateBlendState", "OMSetBlendState bs1 nofactor ffffffff",
    };
    EXPECT_EQ(s.aCalls, aCommit);
    EXPECT_EQ(s.oLastRasterizer.SlopeScaledDepthBias, 1.5f);
    EXPECT_EQ(c.iDirtyA, 0u);
    // Without its device nothing is sent
    GFXDeviceContext bare;
    s.Clear();
    GFXDeviceContext::CommitState(&bare);
    EXPECT_TRUE(s.aCalls.empty());

    // Clear: viewport only when dirty, then the current views
    ID3D11Texture2D *t = s.MakeTexture({ 4, 4, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, { 1, 0 }, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, 0 });
    ASSERT_EQ(s.Device()->CreateRenderTargetView(t, nullptr, &c.pD3D11CurrentRTV), S_OK);
    ASSERT_EQ(s.Device()->CreateDepthStencilView(t, nullptr, &c.pD3D11CurrentDSV), S_OK);
    s.Clear();
    // The commit above already sent the viewport, so only the clears appear. Depth is cleared to 1
    // and stencil to 0, and the colour's alpha is 0x80 / 255 = 0.501961.
    GFXDeviceContext::Clear(&c, true, true, false, Rgba(0xFF000080u), true, true, true, true);
    EXPECT_EQ(s.aCalls, (std::vector<std::string> { "ClearRenderTargetView rtv1 1 0 0 0.501961", "ClearDepthStencilView dsv1 DEPTH 1 0" }));
    // A new rectangle marks the viewport as changed, so the next clear sends it first.
    c.SetViewportRect(0, 0, 10, 10);
    s.Clear();
    GFXDeviceContext::Clear(&c, false, false, true, Rgba(0u), true, true, true, true);
    EXPECT_EQ(s.aCalls, (std::vector<std::string> { "RSSetViewports 1 0 0 10 10 0 1", "ClearDepthStencilView dsv1 STENCIL 1 0" }));
    // The test put these views into the context itself, so it also releases them and sets the
    // fields to null before the context is made current further down.
    c.pD3D11CurrentRTV->Release();
    c.pD3D11CurrentDSV->Release();
    c.pD3D11CurrentRTV = nullptr;
    c.pD3D11CurrentDSV = nullptr;
    t->Release();

    c.pD3D11SwapChain = s.SwapChain();
    s.Clear();
    GFXDeviceContext::Present(&c);
    GFXDeviceContext::Flush(&c, true);
    // Direct3D 11 has no scene calls, so both report success and record nothing.
    EXPECT_TRUE(GFXDeviceContext::BeginScene(&c));
    EXPECT_TRUE(GFXDeviceContext::EndScene(&c));
    EXPECT_EQ(s.aCalls, (std::vector<std::string> { "Present 1 0", "Flush" }));

    // Making a context current resets and commits it; the same one again sends nothing
    s.Clear();
    EXPECT_TRUE(GFXDeviceContext::SetCurrent(&c));
    EXPECT_EQ(GFXDeviceContext::GetCurrent(), &c);
    EXPECT_EQ(s.Count("RSSetState"), 1u);
    EXPECT_TRUE(GFXDeviceContext::SetCurrent(&c));
    EXPECT_EQ(s.Count("RSSetState"), 1u);
    // Leaving a context commits it once more, so the count rises to 2 although no new context
    // takes its place.
    EXPECT_TRUE(GFXDeviceContext::SetCurrent(nullptr));
    EXPECT_EQ(s.Count("RSSetState"), 2u);
}
