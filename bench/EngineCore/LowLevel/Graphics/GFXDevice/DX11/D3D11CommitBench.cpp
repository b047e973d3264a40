// The Direct3D 11 commit of an unchanged state (with the sampler and input-layout lookups of a draw,
// five cached kinds in all) on a device and context that do nothing, against the baseline
// BM_PackedCompare_DX11: the five packed descriptions built and compared with memcmp against a
// pointer cache, with the same five context calls.
#include "EngineCore/LowLevel/Graphics/GFXDevice/DX11/D3D11States.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cstring>

using namespace Corvane::EngineCore;
using Ctx = GFXDeviceContext;

namespace {

// Times cached state lookups with the driver's cost removed: the objects here answer creation
// calls with fixed members and keep no reference counts. A Scene requests one blend, cull, depth
// and stream set-up, and both benchmarks then process it unchanged in every iteration. One goes
// through the engine's commit and lookup functions, the other through a small local cache keyed by
// packed bytes. The engine's cached states outlive a single call, so the Scene releases them when
// it ends.
template <class I> struct Null : I
{
    // A constant result is enough because these objects are members of NullDevice and Scene; their
    // lifetime comes from the enclosing object and Release deletes nothing.
    ULONG AddRef( ) override  { return 1; }
    ULONG Release( ) override { return 1; }
};

// Every description of one kind yields the same object, so a lookup that misses still returns a
// valid pointer. Shader creation fails and leaves the output pointer untouched.
struct NullDevice : Null<ID3D11Device>
{
    Null<ID3D11DepthStencilState> oDepth;
    Null<ID3D11RasterizerState> oRaster;
    Null<ID3D11SamplerState> oSampler;
    Null<ID3D11BlendState> oBlend;
    Null<ID3D11InputLayout> oLayout;
    HRESULT CreateVertexShader( const void *, SIZE_T, ID3D11ClassLinkage *, ID3D11VertexShader ** ) override { return E_FAIL; }
    HRESULT CreatePixelShader( const void *, SIZE_T, ID3D11ClassLinkage *, ID3D11PixelShader ** ) override   { return E_FAIL; }
    HRESULT CreateDepthStencilState( const D3D11_DEPTH_STENCIL_DESC *, ID3D11DepthStencilState **p ) override { *p = &oDepth; return S_OK; }
    HRESULT CreateRasterizerState( const D3D11_RASTERIZER_DESC *, ID3D11RasterizerState **p ) override      { *p = &oRaster; return S_OK; }
    HRESULT CreateSamplerState( const D3D11_SAMPLER_DESC *, ID3D11SamplerState **p ) override              { *p = &oSampler; return S_OK; }
    HRESULT CreateBlendState( const D3D11_BLEND_DESC *, ID3D11BlendState **p ) override                    { *p = &oBlend; return S_OK; }
    HRESULT CreateInputLayout( const D3D11_INPUT_ELEMENT_DESC *, UINT, const void *, SIZE_T, ID3D11InputLayout **p ) override
    {
        *p = &oLayout;
        return S_OK;
    }
};

struct Scene
{
    GFXDevice           oDevice;
    NullDevice          oD3D;
    Null<ID3D11DeviceContext> oContext;
    Ctx                 oCtx;
    uint8_t             aCode[64] = { };
    Scene( )
    {
        oCtx.pDevice = &oDevice;
        oCtx.pD3D11Device = &oD3D;
        oCtx.pD3D11Context = &oContext;
        oCtx.iD3D11FeatureLevel = D3D_FEATURE_LEVEL_11_0;
        oCtx.SetViewportRect(0, 0, 1280, 720);
        oCtx.SetScissorRect(0, 0, 1280, 720);
        oCtx.SetRenderState(Ctx::kRSBlendEnable, 1);
        oCtx.SetRenderState(Ctx::kRSCullEnable, 1);
        oCtx.SetRenderState(Ctx::kRSDepthTestEnable, 1);
        // One interleaved vertex of 32 bytes: position at 0, normal at 12 and texture coordinates
        // at 24, which leaves 12, 12 and 8 bytes for them.
        Ctx::SetStreamBuffer(&oCtx, Ctx::kStreamPosition, 1, 0, 32, true);
        Ctx::SetStreamBuffer(&oCtx, Ctx::kStreamNormal, 1, 12, 32, true);
        Ctx::SetStreamBuffer(&oCtx, Ctx::kStreamTexCoord0, 1, 24, 32, true);
    }
    // The body runs before the members are destroyed, so oD3D and its state objects still exist
    // during the release.
    ~Scene( ) { ReleaseD3D11States(); }
};

void BM_CommitState_DX11( benchmark::State &st )
{
    Scene s;
    const Ctx::TextureUnit &u = s.oCtx.aTextureUnits[0];
    for (auto _ : st)
    {
        Ctx::CommitState_DX11(&s.oCtx);
        benchmark::DoNotOptimize(GetSamplerState_DX11(&s.oD3D, u.aStates[Ctx::kTSAddressU], u.aStates[Ctx::kTSAddressV],
                                                      u.aStates[Ctx::kTSMinFilter], u.aStates[Ctx::kTSMagFilter],
                                                      u.aStates[Ctx::kTSMaxAnisotropy], u.aStates[Ctx::kTSBorderColor]));
        benchmark::DoNotOptimize(GetInputLayout_DX11(s.aCode, s.oCtx, &s.oD3D, sizeof(s.aCode)));
        // The setters in Scene leave bits set for the first iteration; clearing both masks makes
        // the later ones start with nothing marked as changed.
        s.oCtx.iDirtyA = s.oCtx.iDirtyB = 0;
    }
}
BENCHMARK(BM_CommitState_DX11);

// Baseline: the five packed descriptions compared whole against the last ones, a pointer each
void BM_PackedCompare_DX11( benchmark::State &st )
{
    Scene s;
    // a holds the packed key, n its length in bytes and p the object found for it. n starts at 0
    // and no key is empty, so the first lookup of each kind misses.
    struct Cached { uint8_t a[96]; uint32_t n; void *p; };
    Cached aCache[5] = { };
    // The order fixes the k passed to Find: 0 depth, 1 raster, 2 sampler, 3 blend, 4 layout.
    void *aObjects[5] = { &s.oD3D.oDepth, &s.oD3D.oRaster, &s.oD3D.oSampler, &s.oD3D.oBlend, &s.oD3D.oLayout };
    const Ctx::TextureUnit &u = s.oCtx.aTextureUnits[0];
    // Writes the values back to back and returns the bytes used: three raster values give 12,
    // seven blend values 28. The caller's buffer must have room for them.
    auto Pack = []( uint8_t *a, std::initializer_list<uint32_t> v ) { uint32_t n = 0; for (uint32_t x : v) { std::memcpy(a + n, &x, 4); n += 4; } return n; };
    auto Find = [&]( int k, const uint8_t *a, uint32_t n ) -> void *
    {
        Cached &c = aCache[k];
        // The length is compared first, so memcmp reads only bytes that belong to both keys and
        // anything left in the buffer beyond n is ignored.
        if (c.n != n || std::memcmp(c.a, a, n) != 0) { std::memcpy(c.a, a, n); c.n = n; c.p = aObjects[k]; }
        return c.p;
    };
    for (auto _ : st)
    {
        const uint32_t *r = s.oCtx.aRequested;
        ID3D11DeviceContext *c = &s.oContext;
        const D3D11_VIEWPORT v { float(r[Ctx::kRSViewportX]), float(r[Ctx::kRSViewportY]), float(r[Ctx::kRSViewportWidth]),
                                 float(r[Ctx::kRSViewportHeight]), 0.0f, 1.0f };
        c->RSSetViewports(1, &v);
        // Direct3D takes edges, not sizes, so the width and height are added to the origin: 0 +
        // 1280 gives right 1280 and 0 + 720 gives bottom 720.
        const D3D11_RECT o { int32_t(r[Ctx::kRSScissorX]), int32_t(r[Ctx::kRSScissorY]), int32_t(r[Ctx::kRSScissorX] + r[Ctx::kRSScissorWidth]),
                             int32_t(r[Ctx::kRSScissorY] + r[Ctx::kRSScissorHeight]) };
        c->RSSetScissorRects(1, &o);
        uint8_t a[96];
        // The bias enters the key only while it is enabled, so changing a disabled bias still
        // finds the same raster state.
        uint32_t n = Pack(a, { r[Ctx::kRSCullEnable], r[Ctx::kRSCullFace], r[Ctx::kRSDepthBiasEnable] ? r[Ctx::kRSDepthBias] : 0u });
        c->RSSetState(static_cast<ID3D11RasterizerState *>(Find(1, a, n)));
        n = Pack(a, { r[Ctx::kRSDepthTestEnable], r[Ctx::kRSDepthWriteEnable] });
        // The stencil reference is an argument of the call and not part of the key, so a new
        // reference needs no new state object.
        c->OMSetDepthStencilState(static_cast<ID3D11DepthStencilState *>(Find(0, a, n)), r[Ctx::kRSStencilRef]);
        n = Pack(a, { r[Ctx::kRSColorWriteMask], r[Ctx::kRSBlendEnable], r[Ctx::kRSSeparateAlphaBlend], r[Ctx::kRSBlendSrc], r[Ctx::kRSBlendDst],
                      r[Ctx::kRSAlphaBlendSrc], r[Ctx::kRSAlphaBlendDst] });
        c->OMSetBlendState(static_cast<ID3D11BlendState *>(Find(3, a, n)), nullptr, 0xFFFFFFFFu);
        n = Pack(a, { u.aStates[Ctx::kTSAddressU], u.aStates[Ctx::kTSAddressV], u.aStates[Ctx::kTSMinFilter], u.aStates[Ctx::kTSMagFilter],
                      u.aStates[Ctx::kTSMaxAnisotropy], u.aStates[Ctx::kTSBorderColor] });
        benchmark::DoNotOptimize(Find(2, a, n));
        // Views the front of a as an array of exactly the size the packing function takes, so the
        // description is written in place and the code address can follow it.
        uint8_t (&aStreams)[kD3D11StreamDescriptionSize] = *reinterpret_cast<uint8_t (*)[kD3D11StreamDescriptionSize]>(a);
        PackStreamDescription_DX11(s.oCtx, aStreams);
        const uintptr_t iCode = reinterpret_cast<uintptr_t>(s.aCode);
        // The shader code is identified by its address, not its bytes, so equal streams with
        // different code get different keys. Copying 8 bytes relies on a 64-bit uintptr_t.
        std::memcpy(a + kD3D11StreamDescriptionSize, &iCode, 8);
        benchmark::DoNotOptimize(Find(4, a, kD3D11StreamDescriptionSize + 8));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PackedCompare_DX11);

} // namespace
