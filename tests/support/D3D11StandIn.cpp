#include "support/D3D11StandIn.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/DX11/D3D11EntryPoints.h"
#include "Platform/RuntimeLibraries.h"

#include <cstring>

using namespace Corvane::EngineCore;

D3D11StandIn *D3D11StandIn::pCurrent = nullptr;

namespace {

D3D11StandIn &S() { return *D3D11StandIn::pCurrent; }

std::string Hex( uint32_t v ) { char a[16]; std::snprintf(a, sizeof(a), "%x", v); return a; }

// Every stand-in object: a reference count, a journal name, the live count
struct Named
{
    std::string sName;
    int         iRefs = 1;
};

template <class I>
class Object : public I, public Named
{
public:
    explicit Object( const char *pKind )
    {
        ++S().iLive;
        sName = std::string(pKind) + std::to_string(++S().oNumbers[pKind]);
    }
    ULONG AddRef( ) override  { return ULONG(++iRefs); }
    ULONG Release( ) override
    {
        const int n = --iRefs;
        if (n == 0) delete this;
        return ULONG(n);
    }
protected:
    ~Object( ) override { if (D3D11StandIn::pCurrent) --S().iLive; }
};

struct Memory
{
    std::vector<std::vector<uint8_t>> aLevels;
    std::vector<UINT> aPitches;
};

uint32_t Bits( DXGI_FORMAT f, uint32_t &iBlock )
{
    iBlock = 1;
    switch (f)
    {
    case DXGI_FORMAT_BC1_UNORM: iBlock = 4; return 4;
    case DXGI_FORMAT_BC2_UNORM:
    case DXGI_FORMAT_BC3_UNORM: iBlock = 4; return 8;
    default:                    return 32;
    }
}

class Buffer11 : public Object<ID3D11Buffer>
{
public:
    explicit Buffer11( const D3D11_BUFFER_DESC &o ) : Object("buf"), oDesc(o) { oMemory.aLevels.emplace_back(o.ByteWidth, 0); oMemory.aPitches.push_back(o.ByteWidth); }
    void GetDesc( D3D11_BUFFER_DESC *p ) override { *p = oDesc; }
    D3D11_BUFFER_DESC oDesc;
    Memory oMemory;
};

class Texture11 : public Object<ID3D11Texture2D>
{
public:
    explicit Texture11( const D3D11_TEXTURE2D_DESC &o ) : Object("tex"), oDesc(o)
    {
        uint32_t iBlock;
        const uint32_t iBits = Bits(o.Format, iBlock);
        uint32_t w = o.Width, h = o.Height;
        for (UINT i = 0; i < std::max(o.MipLevels, 1u); ++i)
        {
            const uint32_t bw = std::max(w, iBlock), bh = std::max(h, iBlock);
            const UINT iRow = bw * iBits / 8 * iBlock + S().iPitchPadding;
            oMemory.aPitches.push_back(iRow);
            oMemory.aLevels.emplace_back(size_t(iRow) * (bh / iBlock), 0);
            w = std::max(w / 2, 1u);
            h = std::max(h / 2, 1u);
        }
    }
    void GetDesc( D3D11_TEXTURE2D_DESC *p ) override { *p = oDesc; }
    D3D11_TEXTURE2D_DESC oDesc;
    Memory oMemory;
};

template <class I>
class View11 : public Object<I>
{
public:
    View11( const char *pKind, ID3D11Resource *p ) : Object<I>(pKind), pResource(p) { if (p) p->AddRef(); }
    void GetResource( ID3D11Resource **pp ) override { *pp = pResource; if (pResource) pResource->AddRef(); }
    ID3D11Resource *pResource;
protected:
    ~View11( ) override { if (pResource) pResource->Release(); }
};

template <class I> class State11 : public Object<I> { public: using Object<I>::Object; };

Memory *MemoryOf( ID3D11Resource *p )
{
    if (auto *b = dynamic_cast<Buffer11 *>(p)) return &b->oMemory;
    if (auto *t = dynamic_cast<Texture11 *>(p)) return &t->oMemory;
    return nullptr;
}

const char *UsageName( D3D11_USAGE e ) { return e == D3D11_USAGE_DYNAMIC ? "DYNAMIC" : e == D3D11_USAGE_DEFAULT ? "DEFAULT" : "OTHER"; }

std::string BindName( UINT i )
{
    std::string s;
    if (i & D3D11_BIND_VERTEX_BUFFER)   s += " VB";
    if (i & D3D11_BIND_INDEX_BUFFER)    s += " IB";
    if (i & D3D11_BIND_CONSTANT_BUFFER) s += " CB";
    if (i & D3D11_BIND_SHADER_RESOURCE) s += " SRV";
    if (i & D3D11_BIND_RENDER_TARGET)   s += " RTV";
    if (i & D3D11_BIND_DEPTH_STENCIL)   s += " DSV";
    return s;
}

const char *FormatName( DXGI_FORMAT f )
{
    switch (f)
    {
    case DXGI_FORMAT_R8G8B8A8_UNORM:        return "R8G8B8A8_UNORM";
    case DXGI_FORMAT_B8G8R8A8_UNORM:        return "B8G8R8A8_UNORM";
    case DXGI_FORMAT_BC1_UNORM:             return "BC1_UNORM";
    case DXGI_FORMAT_BC2_UNORM:             return "BC2_UNORM";
    case DXGI_FORMAT_BC3_UNORM:             return "BC3_UNORM";
    case DXGI_FORMAT_D24_UNORM_S8_UINT:     return "D24_UNORM_S8_UINT";
    case DXGI_FORMAT_R24G8_TYPELESS:        return "R24G8_TYPELESS";
    case DXGI_FORMAT_R24_UNORM_X8_TYPELESS: return "R24_UNORM_X8_TYPELESS";
    case DXGI_FORMAT_R16_UINT:              return "R16_UINT";
    case DXGI_FORMAT_R32_UINT:              return "R32_UINT";
    case DXGI_FORMAT_UNKNOWN:               return "UNKNOWN";
    default:                                return "OTHER";
    }
}

std::string N( const IUnknown *p ) { return D3D11StandIn::Name(p); }

template <class T> std::string List( UINT n, T *const *a )
{
    std::string s;
    for (UINT i = 0; i < n; ++i) s += " " + N(a ? a[i] : nullptr);
    return s;
}

class Device11 : public ID3D11Device
{
public:
    ULONG AddRef( ) override  { S().Record("AddRef device"); return 2; }
    ULONG Release( ) override { S().Record("Release device"); return 1; }
    bool Fails( const char *pMethod ) { return S().sFailCreate == pMethod; }

    HRESULT CreateVertexShader( const void *, SIZE_T n, ID3D11ClassLinkage *, ID3D11VertexShader **pp ) override
    {
        S().Record("CreateVertexShader " + std::to_string(n));
        if (Fails("CreateVertexShader")) return E_FAIL;
        *pp = new State11<ID3D11VertexShader>("vs");
        return S_OK;
    }
    HRESULT CreatePixelShader( const void *, SIZE_T n, ID3D11ClassLinkage *, ID3D11PixelShader **pp ) override
    {
        S().Record("CreatePixelShader " + std::to_string(n));
        if (Fails("CreatePixelShader")) return E_FAIL;
        *pp = new State11<ID3D11PixelShader>("ps");
        return S_OK;
    }
    HRESULT CreateBuffer( const D3D11_BUFFER_DESC *o, const D3D11_SUBRESOURCE_DATA *pData, ID3D11Buffer **pp ) override
    {
        S().Record("CreateBuffer " + std::to_string(o->ByteWidth) + " " + UsageName(o->Usage) + BindName(o->BindFlags) +
                   (o->CPUAccessFlags & D3D11_CPU_ACCESS_WRITE ? " WRITE" : "") + (o->MiscFlags ? " MISC" : "") + (pData ? " DATA" : ""));
        S().oLastBuffer = *o;
        if (Fails("CreateBuffer")) return E_FAIL;
        *pp = new Buffer11(*o);
        return S_OK;
    }
    HRESULT CreateTexture2D( const D3D11_TEXTURE2D_DESC *o, const D3D11_SUBRESOURCE_DATA *pData, ID3D11Texture2D **pp ) override
    {
        S().Record("CreateTexture2D " + std::to_string(o->Width) + "x" + std::to_string(o->Height) + " levels " + std::to_string(o->MipLevels) +
                   " " + FormatName(o->Format) + " " + UsageName(o->Usage) + BindName(o->BindFlags) +
                   (o->CPUAccessFlags & D3D11_CPU_ACCESS_WRITE ? " WRITE" : "") + (pData ? " DATA" : ""));
        S().oLastTexture = *o;
        S().aLastInitialData.clear();
        if (Fails("CreateTexture2D")) return E_FAIL;
        Texture11 *t = new Texture11(*o);
        if (pData)
        {
            // Each level's rows read at the given pitch (a read past the data shows under the sanitizers)
            uint32_t iBlock;
            const uint32_t iBits = Bits(o->Format, iBlock);
            uint32_t w = o->Width, h = o->Height;
            for (UINT i = 0; i < o->MipLevels; ++i)
            {
                S().aLastInitialData.push_back(pData[i]);
                const uint32_t bw = std::max(w, iBlock), bh = std::max(h, iBlock);
                const uint32_t iRow = bw * iBits / 8 * iBlock;
                for (uint32_t r = 0; r < bh / iBlock; ++r)
                    std::memcpy(t->oMemory.aLevels[i].data() + size_t(r) * t->oMemory.aPitches[i],
                                static_cast<const uint8_t *>(pData[i].pSysMem) + size_t(r) * pData[i].SysMemPitch, iRow);
                w = std::max(w / 2, 1u);
                h = std::max(h / 2, 1u);
            }
        }
        *pp = t;
        return S_OK;
    }
    HRESULT CreateShaderResourceView( ID3D11Resource *r, const D3D11_SHADER_RESOURCE_VIEW_DESC *o, ID3D11ShaderResourceView **pp ) override
    {
        S().Record("CreateShaderResourceView " + N(r) + " " + (o ? FormatName(o->Format) : "whole"));
        S().bLastShaderViewDesc = o != nullptr;
        if (o) S().oLastShaderView = *o;
        if (Fails("CreateShaderResourceView")) return E_FAIL;
        *pp = new View11<ID3D11ShaderResourceView>("srv", r);
        return S_OK;
    }
    HRESULT CreateRenderTargetView( ID3D11Resource *r, const D3D11_RENDER_TARGET_VIEW_DESC *o, ID3D11RenderTargetView **pp ) override
    {
        S().Record("CreateRenderTargetView " + N(r) + " " + (o ? FormatName(o->Format) : "whole"));
        if (o) S().oLastTargetView = *o;
        if (Fails("CreateRenderTargetView")) return E_FAIL;
        *pp = new View11<ID3D11RenderTargetView>("rtv", r);
        return S_OK;
    }
    HRESULT CreateDepthStencilView( ID3D11Resource *r, const D3D11_DEPTH_STENCIL_VIEW_DESC *o, ID3D11DepthStencilView **pp ) override
    {
        S().Record("CreateDepthStencilView " + N(r) + " " + (o ? FormatName(o->Format) : "whole"));
        if (o) S().oLastDepthView = *o;
        if (Fails("CreateDepthStencilView")) return E_FAIL;
        *pp = new View11<ID3D11DepthStencilView>("dsv", r);
        return S_OK;
    }
    HRESULT CreateInputLayout( const D3D11_INPUT_ELEMENT_DESC *a, UINT n, const void *, SIZE_T iLength, ID3D11InputLayout **pp ) override
    {
        S().Record("CreateInputLayout " + std::to_string(n) + " " + std::to_string(iLength));
        S().aLastElements.assign(a, a + n);
        S().aLastElementNames.clear();
        for (UINT i = 0; i < n; ++i) S().aLastElementNames.push_back(a[i].SemanticName);
        if (Fails("CreateInputLayout")) return E_FAIL;
        *pp = new State11<ID3D11InputLayout>("il");
        return S_OK;
    }
    HRESULT CreateBlendState( const D3D11_BLEND_DESC *o, ID3D11BlendState **pp ) override
    {
        S().Record("CreateBlendState");
        S().oLastBlend = *o;
        if (Fails("CreateBlendState")) return E_FAIL;
        *pp = new State11<ID3D11BlendState>("bs");
        return S_OK;
    }
    HRESULT CreateDepthStencilState( const D3D11_DEPTH_STENCIL_DESC *o, ID3D11DepthStencilState **pp ) override
    {
        S().Record("CreateDepthStencilState");
        S().oLastDepthStencil = *o;
        if (Fails("CreateDepthStencilState")) return E_FAIL;
        *pp = new State11<ID3D11DepthStencilState>("ds");
        return S_OK;
    }
    HRESULT CreateRasterizerState( const D3D11_RASTERIZER_DESC *o, ID3D11RasterizerState **pp ) override
    {
        S().Record("CreateRasterizerState");
        S().oLastRasterizer = *o;
        if (Fails("CreateRasterizerState")) return E_FAIL;
        *pp = new State11<ID3D11RasterizerState>("rs");
        return S_OK;
    }
    HRESULT CreateSamplerState( const D3D11_SAMPLER_DESC *o, ID3D11SamplerState **pp ) override
    {
        S().Record("CreateSamplerState");
        S().oLastSampler = *o;
        if (Fails("CreateSamplerState")) return E_FAIL;
        *pp = new State11<ID3D11SamplerState>("ss");
        return S_OK;
    }
    D3D_FEATURE_LEVEL GetFeatureLevel( ) override { return S().eFeatureLevel; }
};

class Context11 : public ID3D11DeviceContext
{
public:
    ULONG AddRef( ) override  { S().Record("AddRef context"); return 2; }
    ULONG Release( ) override { S().Record("Release context"); return 1; }
    void R( std::string s ) { S().Record(std::move(s)); }
    void VSSetConstantBuffers( UINT i, UINT n, ID3D11Buffer *const *a ) override { R("VSSetConstantBuffers " + std::to_string(i) + List(n, a)); }
    void PSSetConstantBuffers( UINT i, UINT n, ID3D11Buffer *const *a ) override { R("PSSetConstantBuffers " + std::to_string(i) + List(n, a)); }
    void PSSetShaderResources( UINT i, UINT n, ID3D11ShaderResourceView *const *a ) override { R("PSSetShaderResources " + std::to_string(i) + List(n, a)); }
    void PSSetSamplers( UINT i, UINT n, ID3D11SamplerState *const *a ) override { R("PSSetSamplers " + std::to_string(i) + List(n, a)); }
    void VSSetShader( ID3D11VertexShader *p, ID3D11ClassInstance *const *, UINT n ) override { R("VSSetShader " + N(p) + " " + std::to_string(n)); }
    void PSSetShader( ID3D11PixelShader *p, ID3D11ClassInstance *const *, UINT n ) override { R("PSSetShader " + N(p) + " " + std::to_string(n)); }
    void DrawIndexed( UINT n, UINT i, int32_t b ) override { R("DrawIndexed " + std::to_string(n) + " " + std::to_string(i) + " " + std::to_string(b)); }
    void Draw( UINT n, UINT i ) override { R("Draw " + std::to_string(n) + " " + std::to_string(i)); }
    HRESULT Map( ID3D11Resource *r, UINT i, D3D11_MAP e, UINT, D3D11_MAPPED_SUBRESOURCE *m ) override
    {
        R("Map " + N(r) + " " + std::to_string(i) + (e == D3D11_MAP_WRITE_DISCARD ? " DISCARD" : e == D3D11_MAP_WRITE_NO_OVERWRITE ? " NO_OVERWRITE" : " OTHER"));
        Memory *o = MemoryOf(r);
        if (S().bMapFails || o == nullptr || i >= o->aLevels.size()) return E_FAIL;
        m->pData = o->aLevels[i].data();
        m->RowPitch = o->aPitches[i];
        m->DepthPitch = UINT(o->aLevels[i].size());
        return S_OK;
    }
    void Unmap( ID3D11Resource *r, UINT i ) override { R("Unmap " + N(r) + " " + std::to_string(i)); }
    void IASetInputLayout( ID3D11InputLayout *p ) override { R("IASetInputLayout " + N(p)); }
    void IASetVertexBuffers( UINT i, UINT n, ID3D11Buffer *const *a, const UINT *s, const UINT *o ) override
    {
        std::string t = "IASetVertexBuffers " + std::to_string(i) + " " + std::to_string(n);
        for (UINT k = 0; k < n; ++k) t += " " + N(a[k]) + "/" + std::to_string(s[k]) + "/" + std::to_string(o[k]);
        R(t);
    }
    void IASetIndexBuffer( ID3D11Buffer *p, DXGI_FORMAT f, UINT o ) override { R("IASetIndexBuffer " + N(p) + " " + FormatName(f) + " " + std::to_string(o)); }
    void IASetPrimitiveTopology( D3D11_PRIMITIVE_TOPOLOGY e ) override
    {
        static const char *const k[] = { "UNDEFINED", "POINTLIST", "LINELIST", "LINESTRIP", "TRIANGLELIST", "TRIANGLESTRIP" };
        R(std::string("IASetPrimitiveTopology ") + (e < 6 ? k[e] : "OTHER"));
    }
    void OMSetRenderTargets( UINT n, ID3D11RenderTargetView *const *a, ID3D11DepthStencilView *d ) override
    {
        R("OMSetRenderTargets " + std::to_string(n) + List(n, a) + " " + N(d));
    }
    void OMSetBlendState( ID3D11BlendState *p, const float *f, UINT m ) override
    {
        R("OMSetBlendState " + N(p) + (f ? " factor" : " nofactor") + " " + Hex(m));
    }
    void OMSetDepthStencilState( ID3D11DepthStencilState *p, UINT r ) override { R("OMSetDepthStencilState " + N(p) + " " + std::to_string(r)); }
    void RSSetState( ID3D11RasterizerState *p ) override { R("RSSetState " + N(p)); }
    void RSSetViewports( UINT n, const D3D11_VIEWPORT *v ) override
    {
        std::string t = "RSSetViewports " + std::to_string(n);
        for (UINT k = 0; k < n; ++k)
            for (float f : { v[k].TopLeftX, v[k].TopLeftY, v[k].Width, v[k].Height, v[k].MinDepth, v[k].MaxDepth })
                { char a[32]; std::snprintf(a, sizeof(a), " %g", double(f)); t += a; }
        R(t);
    }
    void RSSetScissorRects( UINT n, const D3D11_RECT *r ) override
    {
        std::string t = "RSSetScissorRects " + std::to_string(n);
        for (UINT k = 0; k < n; ++k) t += " " + std::to_string(r[k].left) + " " + std::to_string(r[k].top) + " " + std::to_string(r[k].right) + " " + std::to_string(r[k].bottom);
        R(t);
    }
    void CopySubresourceRegion( ID3D11Resource *d, UINT i, UINT x, UINT y, UINT z, ID3D11Resource *s, UINT j, const D3D11_BOX *b ) override
    {
        std::string t = "CopySubresourceRegion " + N(d) + " " + std::to_string(i) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                        std::to_string(z) + " " + N(s) + " " + std::to_string(j);
        if (b) t += " box " + std::to_string(b->left) + " " + std::to_string(b->top) + " " + std::to_string(b->front) + " " +
                    std::to_string(b->right) + " " + std::to_string(b->bottom) + " " + std::to_string(b->back);
        else t += " whole";
        R(t);
    }
    void UpdateSubresource( ID3D11Resource *r, UINT i, const D3D11_BOX *b, const void *p, UINT iPitch, UINT ) override
    {
        std::string t = "UpdateSubresource " + N(r) + " " + std::to_string(i);
        if (b) t += " box " + std::to_string(b->left) + " " + std::to_string(b->top) + " " + std::to_string(b->right) + " " + std::to_string(b->bottom);
        else   t += " whole";
        R(t + " pitch " + std::to_string(iPitch));
        S().pLastSource = p;
        if (b) S().oLastBox = *b;
        Memory *o = MemoryOf(r);
        if (o == nullptr || i >= o->aLevels.size()) return;
        if (auto *buf = dynamic_cast<Buffer11 *>(r))
        {
            const UINT l = b ? b->left : 0, e = b ? b->right : buf->oDesc.ByteWidth;
            if (e <= o->aLevels[0].size() && l <= e) std::memcpy(o->aLevels[0].data() + l, p, e - l);
            return;
        }
        auto *tex = static_cast<Texture11 *>(r);
        const UINT w = std::max(tex->oDesc.Width >> i, 1u), h = std::max(tex->oDesc.Height >> i, 1u);
        const UINT l = b ? b->left : 0, top = b ? b->top : 0, right = b ? b->right : w, bottom = b ? b->bottom : h;
        if (right > w || bottom > h || l > right || top > bottom) { R("UpdateSubresource out of bounds"); return; }
        // 4 bytes a texel; each row read exactly (a read past the source shows under the sanitizers)
        for (UINT y = top; y < bottom; ++y)
            std::memcpy(o->aLevels[i].data() + size_t(y) * o->aPitches[i] + l * 4, static_cast<const uint8_t *>(p) + size_t(y - top) * iPitch,
                        size_t(right - l) * 4);
    }
    void ClearRenderTargetView( ID3D11RenderTargetView *v, const float *c ) override
    {
        std::memcpy(S().aLastClearColor, c, sizeof(S().aLastClearColor));
        char a[96];
        std::snprintf(a, sizeof(a), " %g %g %g %g", double(c[0]), double(c[1]), double(c[2]), double(c[3]));
        R("ClearRenderTargetView " + N(v) + a);
    }
    void ClearDepthStencilView( ID3D11DepthStencilView *v, UINT f, float d, uint8_t s ) override
    {
        char a[64];
        std::snprintf(a, sizeof(a), " %g %u", double(d), unsigned(s));
        R("ClearDepthStencilView " + N(v) + (f & D3D11_CLEAR_DEPTH ? " DEPTH" : "") + (f & D3D11_CLEAR_STENCIL ? " STENCIL" : "") + a);
    }
    void Flush( ) override { R("Flush"); }
};

class SwapChain11 : public IDXGISwapChain
{
public:
    ULONG AddRef( ) override  { S().Record("AddRef swapchain"); return 2; }
    ULONG Release( ) override { S().Record("Release swapchain"); return 1; }
    HRESULT Present( UINT i, UINT f ) override { S().Record("Present " + std::to_string(i) + " " + std::to_string(f)); return S_OK; }
    HRESULT GetBuffer( UINT i, const IID &id, void **pp ) override
    {
        S().Record("GetBuffer " + std::to_string(i) + " " + std::to_string(id.iValue));
        if (S().bGetBufferFails) return E_FAIL;
        D3D11_TEXTURE2D_DESC o { S().oSwapChainDesc.BufferDesc.Width, S().oSwapChainDesc.BufferDesc.Height, 1, 1,
                                 S().oSwapChainDesc.BufferDesc.Format, { 1, 0 }, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, 0 };
        *pp = static_cast<ID3D11Texture2D *>(new Texture11(o));
        return S_OK;
    }
};

const char *DriverName( D3D_DRIVER_TYPE e )
{
    return e == D3D_DRIVER_TYPE_HARDWARE ? "HARDWARE" : e == D3D_DRIVER_TYPE_WARP ? "WARP" : e == D3D_DRIVER_TYPE_REFERENCE ? "REFERENCE" : "OTHER";
}

HRESULT CreateDeviceAndSwapChain( void *pAdapter, D3D_DRIVER_TYPE e, void *pSoftware, UINT iFlags, const D3D_FEATURE_LEVEL *a, UINT n, UINT iSDK,
                                  const DXGI_SWAP_CHAIN_DESC *o, IDXGISwapChain **ppSwap, ID3D11Device **ppDevice, D3D_FEATURE_LEVEL *pLevel,
                                  ID3D11DeviceContext **ppContext )
{
    std::string t = std::string("D3D11CreateDeviceAndSwapChain ") + (pAdapter ? "adapter " : "") + DriverName(e) + (pSoftware ? " software" : "") +
                    " flags " + std::to_string(iFlags) + " levels";
    for (UINT i = 0; i < n; ++i) t += " " + Hex(a[i]);
    S().Record(t + " sdk " + std::to_string(iSDK));
    S().aRequestedLevels.assign(a, a + n);
    S().oSwapChainDesc = *o;
    if (S().iCreateDeviceFailures > 0) { --S().iCreateDeviceFailures; return E_FAIL; }
    *ppSwap = S().SwapChain();
    *ppDevice = S().Device();
    *ppContext = S().Context();
    *pLevel = S().eFeatureLevel;
    return S_OK;
}

HRESULT Compile( const void *, SIZE_T, const char *, const D3D_SHADER_MACRO *, ID3DInclude *, const char *, const char *, UINT, UINT, ID3DBlob **, ID3DBlob ** )
{
    return E_FAIL;
}

HRESULT CompileX( const char *, SIZE_T, const char *, const D3D10_SHADER_MACRO *, ID3D10Include *, const char *, const char *, UINT, UINT,
                  ID3DX11ThreadPump *, ID3D10Blob **, ID3D10Blob **, HRESULT * )
{
    return E_FAIL;
}

} // namespace

struct D3D11StandIn::Impl
{
    Device11            oDevice;
    Context11           oContext;
    SwapChain11         oSwapChain;
    D3D11EntryPoints    oSaved;
    D3D11StandIn       *pPrevious = nullptr;
    std::vector<std::string> aRegistered;
};

D3D11StandIn::D3D11StandIn( ) : p(new Impl)
{
    p->oSaved = D3D11EntryPoints::oTable;
    p->pPrevious = pCurrent;
    pCurrent = this;
}

D3D11StandIn::~D3D11StandIn( )
{
    RuntimeLibraries::UnregisterAll();
    D3D11EntryPoints::oTable = p->oSaved;
    pCurrent = p->pPrevious;
}

ID3D11Device *D3D11StandIn::Device( )               { return &p->oDevice; }
ID3D11DeviceContext *D3D11StandIn::Context( )       { return &p->oContext; }
IDXGISwapChain *D3D11StandIn::SwapChain( )          { return &p->oSwapChain; }

size_t D3D11StandIn::Count( const std::string &s ) const
{
    size_t n = 0;
    for (const std::string &t : aCalls) if (t.compare(0, s.size(), s) == 0) ++n;
    return n;
}

void D3D11StandIn::RegisterDirect3D11( bool bWithCreate )
{
    RuntimeLibraries::Register("d3d11.dll", { { "D3D11CreateDeviceAndSwapChain", bWithCreate ? reinterpret_cast<void *>(&CreateDeviceAndSwapChain) : nullptr } });
}

void D3D11StandIn::RegisterCompiler( int iNumber, bool bWithFunction )
{
    RuntimeLibraries::Register(("d3dcompiler_" + std::to_string(iNumber) + ".dll").c_str(),
                               { { "D3DCompile", bWithFunction ? reinterpret_cast<void *>(&Compile) : nullptr } });
}

void D3D11StandIn::RegisterD3DX11( int iNumber, bool bWithFunction )
{
    RuntimeLibraries::Register(("d3dx11_" + std::to_string(iNumber) + ".dll").c_str(),
                               { { "D3DX11CompileFromMemory", bWithFunction ? reinterpret_cast<void *>(&CompileX) : nullptr } });
}

std::vector<uint8_t> &D3D11StandIn::Memory( ID3D11Resource *r, UINT i )
{
    return MemoryOf(r)->aLevels.at(i);
}

UINT D3D11StandIn::Pitch( ID3D11Resource *r, UINT i )
{
    return MemoryOf(r)->aPitches.at(i);
}

std::string D3D11StandIn::Name( const IUnknown *q )
{
    if (q == nullptr) return "null";
    if (auto *n = dynamic_cast<const Named *>(q)) return n->sName;
    if (dynamic_cast<const ID3D11Device *>(q)) return "device";
    if (dynamic_cast<const ID3D11DeviceContext *>(q)) return "context";
    if (dynamic_cast<const IDXGISwapChain *>(q)) return "swapchain";
    return "?";
}

ID3D11Texture2D *D3D11StandIn::MakeTexture( const D3D11_TEXTURE2D_DESC &o )
{
    return new Texture11(o);
}
