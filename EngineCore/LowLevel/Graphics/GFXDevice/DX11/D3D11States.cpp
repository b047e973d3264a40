// Direct3D 11 state object caches, their descriptions and the two constant buffers.

#include "EngineCore/LowLevel/Graphics/GFXDevice/DX11/D3D11States.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"

#include <cstring>
#include <vector>

namespace Corvane { namespace EngineCore {

namespace {

// Turns render state requests into Direct3D 11 objects and keeps them for reuse. A getter packs
// its parameters into bytes, derives a key from their CRC-32 and passes both to Lookup, with a
// function that builds the description and creates the object on a miss. Lookup tries the last
// request of that cache, then the table and its chain. The caches and the two constant buffers are
// globals that own their objects, so returned pointers are borrowed and hold until
// ReleaseD3D11States. No lock guards them, so calls from different threads must not overlap.
constexpr uint32_t kMaxPacked = 96;

// One cache: key -> first entry of that key; entries of one key are chained. The packed request
// beside each object is what a hit compares.
struct Cache
{
    // One created object with the request it answers. The entry owns the creation reference. iNext
    // is an index, not a pointer, because aEntries moves its elements when it grows; ~0u ends the
    // chain.
    struct Entry
    {
        // The largest request is the input layout's, 76 + 16 = 92 bytes, which fits the 96. Bytes
        // past n are never set, so n has to be compared before the contents.
        uint8_t     aPacked[kMaxPacked];
        uint32_t    n       = 0;
        IUnknown   *pObject = nullptr;
        uint32_t    iNext   = ~0u;
    };
    // Values are indices into aEntries, naming the newest entry of the key.
    IntegerHashTable<uint32_t, 0>   oFirst;
    std::vector<Entry>              aEntries;
    // Last request: its key, packed form and result (null after a failed creation)
    uint32_t    iLastKey    = 0xFFFFFFFFu;
    uint8_t     aLast[kMaxPacked];
    uint32_t    nLast       = 0;
    // Needed because no key value can mean "empty": 0xFFFFFFFF is also a possible CRC.
    bool        bLastValid  = false;
    // A borrowed copy of a pointer that an entry owns, so it is never released through this field.
    IUnknown   *pLast       = nullptr;

    // Releases each object once, through its entry, then forgets the shortcut as well; a stale
    // pLast would otherwise be returned for a repeated request after its object is gone.
    void Clear( )
    {
        for (Entry &e : aEntries) if (e.pObject != nullptr) e.pObject->Release();
        aEntries.clear();
        oFirst.RemoveAll();
        iLastKey = 0xFFFFFFFFu;
        bLastValid = false;
        pLast = nullptr;
    }
};

// Indexed by D3D11StateKind. Each cache must hold a single interface type, since Lookup casts the
// stored IUnknown back without a check.
Cache           gCaches[kD3D11StateKindCount];
// Slot 0 feeds the vertex stage and slot 1 the fragment stage.
ID3D11Buffer   *gConstantBuffers[2] = { };
D3D11KeyHook    gKeyHook = nullptr;

uint32_t Key( uint32_t iKey ) { return gKeyHook != nullptr ? gKeyHook(iKey) : iKey; }

// The object of a packed request: the shortcut, then the table, else Make() (its result stored
// when not null); the request and its result become the last-used pair.
template <typename T, typename F>
T *Lookup( D3D11StateKind eKind, uint32_t iKey, const void *pPacked, uint32_t n, F &&Make )
{
    // The caller must pair eKind with the matching T and keep n within kMaxPacked, as n bytes are
    // copied into fixed arrays.
    Cache &c = gCaches[eKind];
    // The integer comparisons come first, so the byte comparison runs only when the key and size
    // already agree. The result may be null, which is how a failed request is answered again
    // without another attempt.
    if (c.bLastValid && iKey == c.iLastKey && n == c.nLast && std::memcmp(pPacked, c.aLast, n) == 0)
        return static_cast<T *>(c.pLast);
    IUnknown *pFound = nullptr;
    uint32_t iFirst = 0;
    bool bKnown = false;
    if (const uint32_t *pFirst = c.oFirst.Get(iKey))
    {
        // Copied out, because the table may be changed further down while this index is still
        // needed for the new entry's link.
        iFirst = *pFirst;
        bKnown = true;
        // Entries with the same key but other bytes are stepped over; only an equal size and equal
        // contents count as a hit.
        for (uint32_t i = iFirst; i != ~0u; i = c.aEntries[i].iNext)
            if (c.aEntries[i].n == n && std::memcmp(c.aEntries[i].aPacked, pPacked, n) == 0) { pFound = c.aEntries[i].pObject; break; }
    }
    if (pFound == nullptr)
    {
        T *pMade = Make();
        // A failure adds no entry. It is remembered only as the last request, so once another
        // request of this kind has come between, the same parameters are tried again.
        if (pMade != nullptr)
        {
            Cache::Entry e;
            std::memcpy(e.aPacked, pPacked, n);
            e.n = n;
            e.pObject = pMade;
            // The new entry goes to the front of its chain. If the key's first entry is 3 and the
            // new one gets index 7, entry 7 links to 3 and the table then maps the key to 7.
            e.iNext = bKnown ? iFirst : ~0u;
            c.aEntries.push_back(e);
            const uint32_t iNew = uint32_t(c.aEntries.size() - 1);
            if (bKnown) c.oFirst.Set(iKey, iNew);
            else        c.oFirst.Add(iKey, iNew);
        }
        pFound = pMade;
    }
    // Recorded after hits and failures alike, so an immediate repeat is answered by the shortcut
    // in both cases.
    c.iLastKey = iKey;
    std::memcpy(c.aLast, pPacked, n);
    c.nLast = n;
    c.bLastValid = true;
    c.pLast = pFound;
    return static_cast<T *>(pFound);
}

// Parameters as consecutive little-endian 32-bit values
template <size_t N>
void Pack( uint8_t (&a)[N * 4], const uint32_t (&v)[N] )
{
    // Written byte by byte, so the result does not depend on the host's byte order and holds no
    // padding: 0x01020304 becomes 04 03 02 01.
    for (size_t i = 0; i < N; ++i)
        for (size_t b = 0; b < 4; ++b) a[4 * i + b] = uint8_t(v[i] >> (8 * b));
}

// A code without a case falls back to ONE; with the ZERO fallback in DestinationFactor, a pair of
// unlisted codes makes the source replace the target.
D3D11_BLEND SourceFactor( uint32_t iCode )
{
    switch (iCode)
    {
    case GFXDeviceContext::kBlendZero:          return D3D11_BLEND_ZERO;
    case GFXDeviceContext::kBlendOne:           return D3D11_BLEND_ONE;
    case GFXDeviceContext::kBlendDstColor:      return D3D11_BLEND_DEST_COLOR;
    case GFXDeviceContext::kBlendSrcAlpha:      return D3D11_BLEND_SRC_ALPHA;
    case GFXDeviceContext::kBlendInvSrcAlpha:   return D3D11_BLEND_INV_SRC_ALPHA;
    default:                                    return D3D11_BLEND_ONE;
    }
}

D3D11_BLEND DestinationFactor( uint32_t iCode )
{
    switch (iCode)
    {
    case GFXDeviceContext::kBlendZero:          return D3D11_BLEND_ZERO;
    case GFXDeviceContext::kBlendOne:           return D3D11_BLEND_ONE;
    case GFXDeviceContext::kBlendSrcColor:      return D3D11_BLEND_SRC_COLOR;
    case GFXDeviceContext::kBlendSrcAlpha:      return D3D11_BLEND_SRC_ALPHA;
    case GFXDeviceContext::kBlendInvSrcAlpha:   return D3D11_BLEND_INV_SRC_ALPHA;
    case GFXDeviceContext::kBlendInvSrcColor:   return D3D11_BLEND_INV_SRC_COLOR;
    default:                                    return D3D11_BLEND_ZERO;
    }
}

// Border addressing is used only above feature level 9.3; at 9.3 and below the request becomes
// clamp, as does a code without a case.
D3D11_TEXTURE_ADDRESS_MODE Addressing( uint32_t iCode, uint32_t iFeatureLevel )
{
    switch (iCode)
    {
    case GFXDeviceContext::kAddressRepeat:  return D3D11_TEXTURE_ADDRESS_WRAP;
    case GFXDeviceContext::kAddressMirror:  return D3D11_TEXTURE_ADDRESS_MIRROR;
    case GFXDeviceContext::kAddressBorder:  return iFeatureLevel > D3D_FEATURE_LEVEL_9_3 ? D3D11_TEXTURE_ADDRESS_BORDER : D3D11_TEXTURE_ADDRESS_CLAMP;
    default:                                return D3D11_TEXTURE_ADDRESS_CLAMP;
    }
}

// Returns buffer i filled with the given constants, or null without a device, a context or a
// buffer. pConstants must have 4096 readable bytes, enough for 256 registers of 16 bytes. The
// buffer is created on the first device passed in and then reused, so each call replaces what the
// previous one wrote.
ID3D11Buffer *ConstantBuffer( uint32_t i, ID3D11Device *d, ID3D11DeviceContext *c, const void *pConstants )
{
    if (d == nullptr || c == nullptr) return nullptr;
    if (gConstantBuffers[i] == nullptr)
    {
        const D3D11_BUFFER_DESC o { 4096, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0 };
        ID3D11Buffer *p = nullptr;
        if (FAILED(d->CreateBuffer(&o, nullptr, &p)) || p == nullptr) return nullptr;
        gConstantBuffers[i] = p;
    }
    // A failed map leaves the previous contents
    D3D11_MAPPED_SUBRESOURCE m { };
    // Discard hands out fresh storage, so draws already queued keep the constants they were issued
    // with. Its old contents are undefined, which is why the full 4096 bytes are written each
    // time.
    if (SUCCEEDED(c->Map(gConstantBuffers[i], 0, D3D11_MAP_WRITE_DISCARD, 0, &m)) && m.pData != nullptr)
    {
        std::memcpy(m.pData, pConstants, 4096);
        c->Unmap(gConstantBuffers[i], 0);
    }
    return gConstantBuffers[i];
}

} // namespace

uint32_t D3D11StateCrc( const void *p, uint32_t n )
{
    return Crc32::Compute(n, p, 0);
}

// Objects cached before a change stay under their old keys, so a request whose key now differs
// misses them and gets a second object.
D3D11KeyHook SetD3D11StateKeyHook( D3D11KeyHook p )
{
    D3D11KeyHook pOld = gKeyHook;
    gKeyHook = p;
    return pOld;
}

// An out-of-range kind gives 0 instead of reading past the array. Failed creations are not
// counted, as they leave no entry.
uint32_t GetD3D11StateCount( D3D11StateKind e )
{
    return e < kD3D11StateKindCount ? uint32_t(gCaches[e].aEntries.size()) : 0;
}

// Pointers obtained earlier from the getters must not be used after this. The buffer slots are set
// back to null, so the next request creates them anew.
void ReleaseD3D11States( )
{
    for (Cache &c : gCaches) c.Clear();
    for (ID3D11Buffer *&p : gConstantBuffers) if (p != nullptr) { p->Release(); p = nullptr; }
}

//--------------------------------------------------------------------------------------------------
// Descriptions

D3D11_DEPTH_STENCIL_DESC DepthStencilDesc_DX11( uint32_t bDepthTest, uint32_t bDepthWrite )
{
    // With the depth test off, Direct3D 11 does not write depth either, whatever the write mask
    // says.
    D3D11_DEPTH_STENCIL_DESC o { };
    o.DepthEnable       = bDepthTest != 0;
    o.DepthWriteMask    = bDepthWrite != 0 ? D3D11_DEPTH_WRITE_MASK_ALL : D3D11_DEPTH_WRITE_MASK_ZERO;
    // Equal depth passes, so geometry drawn a second time at the same depth is still visible.
    o.DepthFunc         = D3D11_COMPARISON_LESS_EQUAL;
    o.StencilEnable     = 0;
    o.StencilReadMask   = 0xFF;
    o.StencilWriteMask  = 0xFF;
    // Stencil is off, but these fields are filled all the same, because zero is not a member of
    // either enum.
    o.FrontFace = o.BackFace = { D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_STENCIL_OP_KEEP, D3D11_COMPARISON_ALWAYS };
    return o;
}

D3D11_RASTERIZER_DESC RasterizerDesc_DX11( uint32_t bCull, uint32_t iCullFace, float fSlopeScaledBias )
{
    D3D11_RASTERIZER_DESC o { };
    o.FillMode = D3D11_FILL_SOLID;
    // Stays in force when culling is off and also when the face code is neither front nor back.
    o.CullMode = D3D11_CULL_NONE;
    if (bCull != 0)
    {
        if (iCullFace == GFXDeviceContext::kCullFront)     o.CullMode = D3D11_CULL_FRONT;
        else if (iCullFace == GFXDeviceContext::kCullBack) o.CullMode = D3D11_CULL_BACK;
    }
    // Counter-clockwise triangles are front faces, the reverse of the Direct3D default; the
    // culling choice depends on it.
    o.FrontCounterClockwise = 1;
    o.DepthBias             = 0;
    o.DepthBiasClamp        = 0.0f;
    // The only bias applied. It is multiplied by the polygon's depth slope: with 2.0, a slope of
    // 0.01 shifts depth by 0.02, and a polygon facing the viewer is not shifted.
    o.SlopeScaledDepthBias  = fSlopeScaledBias;
    o.DepthClipEnable       = 1;
    // Drawing with this state is clipped to the scissor rectangle, so one has to be set along with
    // it; CommitState_DX11 does both.
    o.ScissorEnable         = 1;
    o.MultisampleEnable     = 0;
    o.AntialiasedLineEnable = 0;
    return o;
}

D3D11_SAMPLER_DESC SamplerDesc_DX11( uint32_t iAddressU, uint32_t iAddressV, uint32_t iMaxAnisotropy, uint32_t iBorderColor,
                                     uint32_t iFeatureLevel )
{
    D3D11_SAMPLER_DESC o { };
    o.Filter            = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    o.AddressU          = Addressing(iAddressU, iFeatureLevel);
    o.AddressV          = Addressing(iAddressV, iFeatureLevel);
    o.AddressW          = D3D11_TEXTURE_ADDRESS_CLAMP;
    o.MipLODBias        = 0.0f;
    o.MaxAnisotropy     = iMaxAnisotropy;
    o.ComparisonFunc    = D3D11_COMPARISON_NEVER;
    // The top byte is red and the lowest is alpha: 0xFF8000FF gives 1.0, 0.502, 0.0, 1.0.
    for (int i = 0; i < 4; ++i) o.BorderColor[i] = float((iBorderColor >> (24 - 8 * i)) & 0xFFu) / 255.0f;
    o.MinLOD            = 0.0f;
    // No upper limit, so the whole mip chain can be sampled.
    o.MaxLOD            = D3D11_FLOAT32_MAX;
    return o;
}

D3D11_BLEND_DESC BlendDesc_DX11( uint32_t bBlend, uint32_t iSrc, uint32_t iWriteMask, uint32_t bSeparateAlpha,
                                 uint32_t iDst, uint32_t iAlphaSrc, uint32_t iAlphaDst )
{
    D3D11_BLEND_DESC o { };
    // IndependentBlendEnable stays zero, so the settings of target 0 apply to every bound target.
    D3D11_RENDER_TARGET_BLEND_DESC &t = o.RenderTarget[0];
    t.BlendEnable           = bBlend != 0;
    // Bits 1, 2, 4 and 8 enable red, green, blue and alpha; 0x7 leaves the target's alpha
    // untouched.
    t.RenderTargetWriteMask = uint8_t(iWriteMask & 0xFu);
    t.BlendOp = t.BlendOpAlpha = D3D11_BLEND_OP_ADD;
    // Source times one plus target times zero is plain replacement, the setting that remains when
    // blending is off.
    t.SrcBlend = t.SrcBlendAlpha = D3D11_BLEND_ONE;
    t.DestBlend = t.DestBlendAlpha = D3D11_BLEND_ZERO;
    if (bBlend != 0)
    {
        t.SrcBlend  = SourceFactor(iSrc);
        t.DestBlend = DestinationFactor(iDst);
        // Without separate alpha the colour factors are not reused: alpha gets ONE and ONE, so
        // source and target alpha are added.
        if (bSeparateAlpha != 0)
        {
            t.SrcBlendAlpha  = SourceFactor(iAlphaSrc);
            t.DestBlendAlpha = DestinationFactor(iAlphaDst);
        }
        else t.SrcBlendAlpha = t.DestBlendAlpha = D3D11_BLEND_ONE;
    }
    return o;
}

// Writes one element per enabled stream, in table order, into the front of a. Slot 0 is for the
// main buffer; each stream outside it takes the next slot from 1. With normal in the main buffer
// but colour and first texture coordinates outside, those two get slots 1 and 2. BindStreams_DX11
// numbers its buffers in the same order, so a change to this table has to be made there too.
uint32_t InputElements_DX11( const GFXDeviceContext &c, D3D11_INPUT_ELEMENT_DESC (&a)[9] )
{
    using C = GFXDeviceContext;
    struct Row { uint32_t iSlot; const char *pName; DXGI_FORMAT eFormat; };
    static constexpr Row kRows[9] = {
        { C::kStreamPosition,           "POSITION",     DXGI_FORMAT_R32G32B32_FLOAT },
        { C::kStreamNormal,             "NORMAL",       DXGI_FORMAT_R32G32B32_FLOAT },
        { C::kStreamColor,              "COLOR",        DXGI_FORMAT_R8G8B8A8_UNORM },
        { C::kStreamTexCoord0,          "TEXCOORD",     DXGI_FORMAT_R32G32_FLOAT },
        { C::kStreamTexCoord1,          "TEXCOORD",     DXGI_FORMAT_R32G32_FLOAT },
        { C::kStreamWeights,            "BLENDWEIGHT",  DXGI_FORMAT_R8G8B8A8_UNORM },
        { C::kStreamMatrixIndices,      "BLENDINDICES", DXGI_FORMAT_R8G8B8A8_UINT },
        { C::kStreamTangent,            "TANGENT",      DXGI_FORMAT_R32G32B32A32_FLOAT },
        { C::kStreamLightmapTexCoord,   "TEXCOORD",     DXGI_FORMAT_R32G32_FLOAT },
    };
    const bool bLightmap = c.IsStreamEnabled(C::kStreamLightmapTexCoord);
    uint32_t n = 0, iNextSlot = 1;
    for (const Row &r : kRows)
    {
        if (!c.IsStreamEnabled(r.iSlot)) continue;
        D3D11_INPUT_ELEMENT_DESC &e = a[n++];
        e.SemanticName          = r.pName;
        e.SemanticIndex         = 0;
        // Lightmap coordinates take TEXCOORD0 when enabled and push the other two sets up by one,
        // to 1 and 2; otherwise those keep 0 and 1.
        if (r.iSlot == C::kStreamTexCoord0) e.SemanticIndex = bLightmap ? 1 : 0;
        if (r.iSlot == C::kStreamTexCoord1) e.SemanticIndex = bLightmap ? 2 : 1;
        e.Format                = r.eFormat;
        e.AlignedByteOffset     = c.iStreamOffset[r.iSlot];
        e.InputSlotClass        = D3D11_INPUT_PER_VERTEX_DATA;
        e.InstanceDataStepRate  = 0;
        if (r.iSlot == C::kStreamPosition || ((c.iStreamInMainBuffer >> r.iSlot) & 1u)) e.InputSlot = 0;
        else                                                                           e.InputSlot = iNextSlot++;
    }
    return n;
}

// The low 16 bits of both masks fill bytes 0 to 3. Nine strides of 4 bytes follow at 4 to 39 and
// nine offsets at 40 to 75, which gives the 76 bytes.
void PackStreamDescription_DX11( const GFXDeviceContext &c, uint8_t (&a)[kD3D11StreamDescriptionSize] )
{
    a[0] = uint8_t(c.iStreamEnabled);       a[1] = uint8_t(c.iStreamEnabled >> 8);
    a[2] = uint8_t(c.iStreamInMainBuffer);  a[3] = uint8_t(c.iStreamInMainBuffer >> 8);
    for (uint32_t i = 0; i < GFXDeviceContext::kStreamCount; ++i)
        for (uint32_t b = 0; b < 4; ++b)
        {
            a[4 + 4 * i + b]  = uint8_t(c.iStreamStride[i] >> (8 * b));
            a[40 + 4 * i + b] = uint8_t(c.iStreamOffset[i] >> (8 * b));
        }
}

//--------------------------------------------------------------------------------------------------
// Caches

ID3D11DepthStencilState *GetDepthStencilState_DX11( ID3D11Device *d, uint32_t bDepthTest, uint32_t bDepthWrite )
{
    // The values are compared as passed, so 1 and 2 both mean "on" but are cached as two requests.
    const uint32_t v[2] = { bDepthTest, bDepthWrite };
    uint8_t a[8];
    Pack(a, v);
    return Lookup<ID3D11DepthStencilState>(kD3D11DepthStencil, Key(D3D11StateCrc(a, sizeof(a))), a, sizeof(a), [&]
    {
        const D3D11_DEPTH_STENCIL_DESC o = DepthStencilDesc_DX11(bDepthTest, bDepthWrite);
        ID3D11DepthStencilState *p = nullptr;
        return SUCCEEDED(d->CreateDepthStencilState(&o, &p)) ? p : nullptr;
    });
}

ID3D11RasterizerState *GetRasterizerState_DX11( ID3D11Device *d, uint32_t bCull, uint32_t iCullFace, float fSlopeScaledBias )
{
    uint32_t iBias;
    // The bit pattern of the float is packed, so the comparison is exact and 0.0 and -0.0 count as
    // different requests.
    std::memcpy(&iBias, &fSlopeScaledBias, 4);
    const uint32_t v[3] = { bCull, iCullFace, iBias };
    uint8_t a[12];
    Pack(a, v);
    return Lookup<ID3D11RasterizerState>(kD3D11Rasterizer, Key(D3D11StateCrc(a, sizeof(a))), a, sizeof(a), [&]
    {
        const D3D11_RASTERIZER_DESC o = RasterizerDesc_DX11(bCull, iCullFace, fSlopeScaledBias);
        ID3D11RasterizerState *p = nullptr;
        return SUCCEEDED(d->CreateRasterizerState(&o, &p)) ? p : nullptr;
    });
}

ID3D11SamplerState *GetSamplerState_DX11( ID3D11Device *d, uint32_t iAddressU, uint32_t iAddressV, uint32_t iMinFilter,
                                          uint32_t iMagFilter, uint32_t iMaxAnisotropy, uint32_t iBorderColor )
{
    const uint32_t v[6] = { iAddressU, iAddressV, iMinFilter, iMagFilter, iMaxAnisotropy, iBorderColor };
    uint8_t a[24];
    Pack(a, v);
    return Lookup<ID3D11SamplerState>(kD3D11Sampler, Key(D3D11StateCrc(a, sizeof(a))), a, sizeof(a), [&]
    {
        // The feature level is read only on a miss and is not part of the request, as it is fixed
        // for a device.
        const D3D11_SAMPLER_DESC o = SamplerDesc_DX11(iAddressU, iAddressV, iMaxAnisotropy, iBorderColor, d->GetFeatureLevel());
        ID3D11SamplerState *p = nullptr;
        return SUCCEEDED(d->CreateSamplerState(&o, &p)) ? p : nullptr;
    });
}

ID3D11BlendState *GetBlendState_DX11( ID3D11Device *d, uint32_t bBlend, uint32_t iSrc, uint32_t iWriteMask,
                                      uint32_t bSeparateAlpha, uint32_t iDst, uint32_t iAlphaSrc, uint32_t iAlphaDst )
{
    // The order differs from the parameter list. It affects only the bytes and the key, and the
    // creation below uses the named parameters.
    const uint32_t v[7] = { iWriteMask, bBlend, bSeparateAlpha, iSrc, iDst, iAlphaSrc, iAlphaDst };
    uint8_t a[28];
    Pack(a, v);
    return Lookup<ID3D11BlendState>(kD3D11Blend, Key(D3D11StateCrc(a, sizeof(a))), a, sizeof(a), [&]
    {
        const D3D11_BLEND_DESC o = BlendDesc_DX11(bBlend, iSrc, iWriteMask, bSeparateAlpha, iDst, iAlphaSrc, iAlphaDst);
        ID3D11BlendState *p = nullptr;
        return SUCCEEDED(d->CreateBlendState(&o, &p)) ? p : nullptr;
    });
}

ID3D11InputLayout *GetInputLayout_DX11( const void *pByteCode, const GFXDeviceContext &c, ID3D11Device *d, SIZE_T iByteCodeLength )
{
    // The packed request: the stream description, then the code's address and length (all of
    // them compared; the key folds the address into the CRC as a hash only)
    uint8_t a[kD3D11StreamDescriptionSize + 16];
    // Views the first 76 bytes as the array type that the packing function takes; the remaining 16
    // are filled by the loop.
    uint8_t (&aStreams)[kD3D11StreamDescriptionSize] = *reinterpret_cast<uint8_t (*)[kD3D11StreamDescriptionSize]>(a);
    PackStreamDescription_DX11(c, aStreams);
    const uint64_t iAddress = uint64_t(reinterpret_cast<uintptr_t>(pByteCode));
    const uint64_t iLength  = uint64_t(iByteCodeLength);
    for (uint32_t b = 0; b < 8; ++b)
    {
        a[kD3D11StreamDescriptionSize + b]     = uint8_t(iAddress >> (8 * b));
        a[kD3D11StreamDescriptionSize + 8 + b] = uint8_t(iLength >> (8 * b));
    }
    // Folds both halves of the address into 32 bits: for 0x00007FF612345678 the CRC is XORed with
    // 0x12345678 and 0x00007FF6, together 0x1234298E.
    const uint32_t iKey = D3D11StateCrc(a, kD3D11StreamDescriptionSize) ^ uint32_t(iAddress) ^ uint32_t(iAddress >> 32);
    return Lookup<ID3D11InputLayout>(kD3D11InputLayout, Key(iKey), a, sizeof(a), [&]
    {
        D3D11_INPUT_ELEMENT_DESC aElements[9] { };
        const uint32_t n = InputElements_DX11(c, aElements);
        ID3D11InputLayout *p = nullptr;
        // Direct3D checks the elements against the input signature in the byte code, which is why
        // a layout is cached per vertex code and not per stream description alone.
        return SUCCEEDED(d->CreateInputLayout(aElements, n, pByteCode, iByteCodeLength, &p)) ? p : nullptr;
    });
}

ID3D11Buffer *GetVertexConstantBuffer_DX11( ID3D11Device *d, ID3D11DeviceContext *c, const void *pConstants )
{
    return ConstantBuffer(0, d, c, pConstants);
}

ID3D11Buffer *GetFragmentConstantBuffer_DX11( ID3D11Device *d, ID3D11DeviceContext *c, const void *pConstants )
{
    return ConstantBuffer(1, d, c, pConstants);
}

}} // namespace Corvane::EngineCore
