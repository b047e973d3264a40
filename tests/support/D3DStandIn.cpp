#include "support/D3DStandIn.h"

#include "EngineCore/LowLevel/Graphics/GFXDevice/D3d/D3D9EntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/DX11/D3D11EntryPoints.h"

#include "Platform/RuntimeLibraries.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <sys/stat.h>

using namespace Corvane::EngineCore;

D3DStandIn *D3DStandIn::pCurrent = nullptr;

namespace {

// Reference counting of the stand-in objects
template <typename Interface> class Counted : public Interface
{
public:
    Counted( ) { if (D3DStandIn::pCurrent) ++D3DStandIn::pCurrent->iLiveObjects; }
    ULONG AddRef( ) override  { return ++iReferences; }
    ULONG Release( ) override
    {
        // The new count is copied before the possible delete, because iReferences is gone once the
        // object has destroyed itself.
        const ULONG n = --iReferences;
        if (n == 0)
        {
            if (D3DStandIn::pCurrent) --D3DStandIn::pCurrent->iLiveObjects;
            delete this;
        }
        return n;
    }
protected:
    // Protected, so that code holding a Counted cannot delete it directly and has to go through
    // Release, which keeps the live count right.
    ~Counted( ) override = default;
private:
    // Starts at 1 for the creator: the object handed out through a pp argument already carries the
    // reference its receiver must release.
    ULONG iReferences = 1;
};

// Result of the D3DX 9 functions. The bytes sit in a std::string, whose data() is followed by a
// zero, so the device's Create can measure compiled code with strlen.
class Buffer9 : public Counted<ID3DXBuffer>
{
public:
    explicit Buffer9( std::string s ) : sBytes(std::move(s)) { }
    void *GetBufferPointer( ) override  { return sBytes.data(); }
    DWORD GetBufferSize( ) override     { return DWORD(sBytes.size()); }
    std::string sBytes;
};

// The same idea for the Direct3D 11 compilers, where the size is a SIZE_T and travels with the
// pointer into CreateVertexShader or CreatePixelShader.
class Blob : public Counted<ID3D10Blob>
{
public:
    explicit Blob( std::string s ) : sBytes(std::move(s)) { }
    void *GetBufferPointer( ) override  { return sBytes.data(); }
    SIZE_T GetBufferSize( ) override    { return sBytes.size(); }
    std::string sBytes;
};

// Shader of the Direct3D 11 device. It has no Named part, so D3DStandIn::Name answers "?" for it;
// the Direct3D 9 device hands out NamedShader instead.
template <typename Interface> class Shader : public Counted<Interface> { };

// Journal helpers
std::string Num( double f )
{
    char a[32];
    // %g drops trailing zeros and keeps six significant digits: 1.0 is journalled as "1" and 0.5
    // as "0.5". Expected lines in tests have to be written that way.
    std::snprintf(a, sizeof(a), "%g", f);
    return a;
}
std::string Color( const char *pTag, const D3DCOLORVALUE &c )
{
    return std::string(pTag) + "(" + Num(c.r) + "," + Num(c.g) + "," + Num(c.b) + "," + Num(c.a) + ")";
}
std::string Vec( const char *pTag, const D3DVECTOR &v ) { return std::string(pTag) + "(" + Num(v.x) + "," + Num(v.y) + "," + Num(v.z) + ")"; }

const char *FormatName( D3DFORMAT e )
{
    // Indexed by the enumerator itself, so the entries must stay in the order and numbering of the
    // D3DFORMAT declaration this is compiled against.
    static const char *const a[] = { "UNKNOWN", "A8R8G8B8", "X8R8G8B8", "A8B8G8R8", "X8B8G8R8", "R5G6B5", "X1R5G5B5", "A1R5G5B5",
                                     "A4R4G4B4", "D24S8", "D24X8", "D16", "D32", "DXT1", "DXT3", "DXT5", "INDEX16", "INDEX32" };
    // The cast to unsigned turns a negative value into a large one, so a single comparison keeps
    // both ends of the range out of the table.
    return uint32_t(e) < std::size(a) ? a[e] : "?";
}
const char *TypeName( D3DDEVTYPE e ) { return e == D3DDEVTYPE_HAL ? "HAL" : e == D3DDEVTYPE_REF ? "REF" : "SW"; }

std::string BehaviourName( DWORD f )
{
    std::string s;
    // Puts the separator in front of every name but the first: hardware processing plus a pure
    // device gives "HARDWARE|PUREDEVICE". No known flag gives an empty text.
    auto Add = [&s]( const char *p ) { if (!s.empty()) s += "|"; s += p; };
    if (f & D3DCREATE_HARDWARE_VERTEXPROCESSING) Add("HARDWARE");
    if (f & D3DCREATE_MIXED_VERTEXPROCESSING)    Add("MIXED");
    if (f & D3DCREATE_SOFTWARE_VERTEXPROCESSING) Add("SOFTWARE");
    if (f & D3DCREATE_PUREDEVICE)                Add("PUREDEVICE");
    if (f & D3DCREATE_FPU_PRESERVE)              Add("FPU_PRESERVE");
    return s;
}


D3DStandIn &S( ) { return *D3DStandIn::pCurrent; }

// What every named stand-in object carries: its journal name and, for resources, host memory per
// level with the row and slice pitches of each
struct Named
{
    // Makes Named polymorphic. Memory, Pitch and Name rely on that to cross from an IUnknown
    // pointer to this base with dynamic_cast.
    virtual ~Named( ) = default;
    std::string                         sName;
    std::vector<std::vector<uint8_t>>   aLevels;
    // Filled by AddLevel in step with aLevels. Buffers push a row pitch only and leave the slice
    // pitches empty.
    std::vector<UINT>                   aPitches, aSlicePitches;
};

// One counter serves all kinds, so numbers tell the order of creation across them: with the
// counter at 3, a texture becomes "tex4" and a vertex buffer after it "vb5". Creating an extra
// object in a test shifts every later name.
std::string NewName( const char *pKind ) { return pKind + std::to_string(++S().iResources); }

// Bytes of a row of texels (of 4 x 4 blocks for the compressed formats) and the number of rows
UINT RowBytes( D3DFORMAT e, UINT w )
{
    switch (e)
    {
    // Widths round up to whole blocks of 8 bytes: 5 texels give (5 + 3) / 4 = 2 blocks, 16 bytes.
    // The next case does the same with 16-byte blocks, so a 1-texel DXT5 row still takes 16 bytes.
    case D3DFMT_DXT1: return (w + 3) / 4 * 8;
    case D3DFMT_DXT3: case D3DFMT_DXT5: return (w + 3) / 4 * 16;
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4: case D3DFMT_D16: return w * 2;
    // Everything not listed counts as four bytes a texel; a new format of another size needs its
    // own case, or its pitches and memory come out wrong.
    default: return w * 4;
    }
}
// For compressed formats a row is a row of blocks, so heights 1 to 4 all give one row and height 5
// gives two.
UINT Rows( D3DFORMAT e, UINT h ) { return (e == D3DFMT_DXT1 || e == D3DFMT_DXT3 || e == D3DFMT_DXT5) ? (h + 3) / 4 : h; }

void AddLevel( Named &o, D3DFORMAT e, UINT w, UINT h, UINT d )
{
    // The padding is read when the level is made, so a test sets iPitchPadding before creating the
    // resource. An R5G6B5 level 10 wide, 4 high and 2 deep with padding 12 has a pitch of 20 + 12
    // = 32, slices of 128 bytes and 256 bytes in all.
    const UINT iPitch = RowBytes(e, w) + S().iPitchPadding;
    o.aPitches.push_back(iPitch);
    o.aSlicePitches.push_back(iPitch * Rows(e, h));
    // The size is computed as size_t, and the vector is built with that many zero bytes, so an
    // unwritten resource reads as zeros.
    o.aLevels.emplace_back(size_t(iPitch) * Rows(e, h) * d, uint8_t(0));
}

// Surfaces: references taken by the engine are counted in iSurfaceReferences, those the device holds
// (its render target and depth-stencil slots, its own surfaces) are not
class Surface9 : public IDirect3DSurface9, public Named
{
public:
    Surface9( std::string s, D3DFORMAT e, UINT w, UINT h, D3DPOOL ePool, bool bEngineReference )
        : eFormat(e), ePool(ePool), iWidth(w), iHeight(h)
    {
        sName = std::move(s);
        AddLevel(*this, e, w, h, 1);
        if (bEngineReference) { ++S().iSurfaceReferences; ++S().iLiveObjects; bCountedLive = true; }
        else iHeld = 1;
        iReferences = 1;
    }
    ULONG AddRef( ) override  { ++S().iSurfaceReferences; return ++iReferences; }
    ULONG Release( ) override { if (D3DStandIn::pCurrent) --S().iSurfaceReferences; return Drop(); }
    // Hold and Unhold are the device's counterpart of AddRef and Release. They change the lifetime
    // of the surface but not iSurfaceReferences, so a test sees only references the engine has
    // left open.
    void  Hold( )             { ++iReferences; ++iHeld; }
    // iHeld goes down first, because Drop may delete the surface and no member may be touched
    // after it.
    void  Unhold( )           { --iHeld; Drop(); }
    // Common end of Release and Unhold: whichever side gives up the last reference frees the
    // surface.
    ULONG Drop( )
    {
        const ULONG n = --iReferences;
        if (n == 0)
        {
            if (bCountedLive && D3DStandIn::pCurrent) --S().iLiveObjects;
            delete this;
        }
        return n;
    }
    HRESULT GetDesc( D3DSURFACE_DESC *p ) override
    {
        // The device's own surfaces report the formats scripted now
        D3DFORMAT e = eFormat;
        // Only the reported format follows the script. Memory and pitch keep the layout of the
        // format the surface was constructed with.
        if (sName == "backbuffer") e = S().eRenderTargetFormat;
        else if (sName == "depthbuffer") e = S().eDepthFormat;
        *p = D3DSURFACE_DESC { e, D3DRTYPE_SURFACE, 0, ePool, iWidth, iHeight };
        return S_OK;
    }
    // The rectangle is ignored: pBits is the start of the surface even for a partial lock. The
    // flags are journalled as a plain number.
    HRESULT LockRect( D3DLOCKED_RECT *p, const RECT *, DWORD iFlags ) override
    {
        S().Record("LockRect " + sName + " " + std::to_string(iFlags));
        if (S().bLockFails) return E_FAIL;
        p->Pitch = int32_t(aPitches[0]);
        p->pBits = aLevels[0].data();
        return S_OK;
    }
    HRESULT UnlockRect( ) override { S().Record("UnlockRect " + sName); return S_OK; }
    D3DFORMAT   eFormat;
    D3DPOOL     ePool;
    UINT        iWidth, iHeight;
    ULONG       iReferences = 0;
    int         iHeld = 0;
    // Remembers whether the constructor raised the live count, so that Drop takes off only what
    // was added; the device's own surfaces never enter it.
    bool        bCountedLive = false;
protected:
    ~Surface9( ) override = default;
};

template <typename Interface> class Buffer : public Counted<Interface>, public Named
{
public:
    // A buffer is one level of n bytes whose pitch is its whole size, which lets Memory and Pitch
    // treat it like a texture.
    Buffer( const char *pKind, UINT n ) { sName = NewName(pKind); aLevels.emplace_back(n, uint8_t(0)); aPitches.push_back(n); }
    HRESULT Lock( UINT iOffset, UINT iSize, void **pp, DWORD iFlags ) override
    {
        S().Record("Lock " + sName + " " + std::to_string(iOffset) + " " + std::to_string(iSize) + " " + std::to_string(iFlags));
        const size_t n = aLevels[0].size();
        // Testing iOffset first keeps n - iOffset from wrapping below zero. In a buffer of 64
        // bytes, offset 48 with size 16 passes and size 17 fails; size 0 passes for any offset up
        // to 64.
        if (S().bLockFails || iOffset > n || iSize > n - iOffset) return E_FAIL;
        *pp = aLevels[0].data() + iOffset;
        return S_OK;
    }
    HRESULT Unlock( ) override { S().Record("Unlock " + sName); return S_OK; }
};

class Texture9 : public Counted<IDirect3DTexture9>, public Named
{
public:
    Texture9( UINT w, UINT h, UINT n, D3DFORMAT e ) : eFormat(e)
    {
        sName = NewName("tex");
        // Each side halves down to 1 and stays there: 8 x 2 with four levels gives 8 x 2, 4 x 1, 2
        // x 1 and 1 x 1. Exactly n levels are made, so n = 0 leaves a texture whose locks all
        // fail.
        for (UINT i = 0; i < n; ++i) { aSizes.push_back({ w, h }); AddLevel(*this, e, w, h, 1); w = w > 1 ? w / 2 : 1; h = h > 1 ? h / 2 : 1; }
    }
    HRESULT LockRect( UINT iLevel, D3DLOCKED_RECT *p, const RECT *r, DWORD iFlags ) override
    {
        S().Record("LockRect " + sName + " " + std::to_string(iLevel) + (r ? " rect" : " whole") + " " + std::to_string(iFlags));
        // bLockFails refuses every level, while iLockFailLevel refuses just one, so a test can let
        // levels 0 and 1 through and fail at 2. A negative value matches no ordinary level.
        if (S().bLockFails || int(iLevel) == S().iLockFailLevel || iLevel >= aLevels.size()) return E_FAIL;
        p->Pitch = int32_t(aPitches[iLevel]);
        // Points at the start of the level even when a rectangle was passed; the journal only
        // notes "rect" or "whole".
        p->pBits = aLevels[iLevel].data();
        return S_OK;
    }
    HRESULT UnlockRect( UINT iLevel ) override { S().Record("UnlockRect " + sName + " " + std::to_string(iLevel)); return S_OK; }
    // Every call makes a new surface named after the texture and level, such as "tex4.1", with
    // memory of its own. Bytes written through the surface do not show up in the texture's level.
    // The caller owns the reference it receives.
    HRESULT GetSurfaceLevel( UINT iLevel, IDirect3DSurface9 **pp ) override
    {
        S().Record("GetSurfaceLevel " + sName + " " + std::to_string(iLevel));
        if (S().bGetSurfaceLevelFails || iLevel >= aLevels.size()) return E_FAIL;
        *pp = new Surface9(sName + "." + std::to_string(iLevel), eFormat, aSizes[iLevel].first, aSizes[iLevel].second, D3DPOOL_DEFAULT, true);
        return S_OK;
    }
    D3DFORMAT eFormat;
    // Width and height of each level in texels. They cannot be recovered from the pitches, which
    // include padding and block rounding, and GetSurfaceLevel needs them.
    std::vector<std::pair<UINT, UINT>> aSizes;
};

class VolumeTexture9 : public Counted<IDirect3DVolumeTexture9>, public Named
{
public:
    VolumeTexture9( UINT w, UINT h, UINT d, UINT n, D3DFORMAT e )
    {
        sName = NewName("vol");
        for (UINT i = 0; i < n; ++i)
        {
            AddLevel(*this, e, w, h, d);
            // Depth halves along with width and height, after the level was added with the old
            // values: 4 x 4 x 4 is followed by 2 x 2 x 2.
            w = w > 1 ? w / 2 : 1; h = h > 1 ? h / 2 : 1; d = d > 1 ? d / 2 : 1;
        }
    }
    HRESULT LockBox( UINT iLevel, D3DLOCKED_BOX *p, const D3DBOX *b, DWORD iFlags ) override
    {
        S().Record("LockBox " + sName + " " + std::to_string(iLevel) + (b ? " box" : " whole") + " " + std::to_string(iFlags));
        if (S().bLockFails || iLevel >= aLevels.size()) return E_FAIL;
        p->RowPitch = int32_t(aPitches[iLevel]);
        // A reader steps between depth slices by this value, which is the padded row pitch times
        // the number of rows, so padding widens the slices too.
        p->SlicePitch = int32_t(aSlicePitches[iLevel]);
        p->pBits = aLevels[iLevel].data();
        return S_OK;
    }
    HRESULT UnlockBox( UINT iLevel ) override { S().Record("UnlockBox " + sName + " " + std::to_string(iLevel)); return S_OK; }
};

class Query9 : public Counted<IDirect3DQuery9>, public Named
{
public:
    Query9( ) { sName = NewName("query"); }
    HRESULT Issue( DWORD iFlags ) override
    {
        // Queues a repeat of this call. The closure calls the method itself, so pReplay should be
        // null while the list is run, or every call queues itself again. It holds a bare pointer
        // to the query, which must still exist then.
        if (S().pReplay) S().pReplay->push_back([this, iFlags] { Issue(iFlags); });
        // Turning bRecordState off silences the journal but leaves the scripted result in force.
        if (!S().bRecordState) return S().hIssue;
        S().Record("Issue " + sName + (iFlags == D3DISSUE_BEGIN ? " BEGIN" : iFlags == D3DISSUE_END ? " END" : " ?"));
        return S().hIssue;
    }
    HRESULT GetData( void *p, DWORD n, DWORD iFlags ) override
    {
        S().Record("GetData " + sName + " " + std::to_string(n) + ((iFlags & D3DGETDATA_FLUSH) ? " FLUSH" : ""));
        // Counts down the "not ready yet" answers: with 2 pending, two calls return S_FALSE and
        // the third falls through to hGetData. This lets a test drive a polling loop.
        if (S().iGetDataPending > 0) { --S().iGetDataPending; return S_FALSE; }
        // The sample count is written only on success and only if the caller's memory has room for
        // a DWORD; otherwise the caller's value stays as it was.
        if (S().hGetData == S_OK && p != nullptr && n >= sizeof(DWORD)) std::memcpy(p, &S().iQuerySamples, sizeof(DWORD));
        return S().hGetData;
    }
};

template <typename Interface> class NamedShader : public Counted<Interface>, public Named
{
public:
    explicit NamedShader( const char *pKind ) { sName = NewName(pKind); }
};

const char *PrimitiveName( D3DPRIMITIVETYPE e )
{
    // The enumerators begin at 1, so slot 0 is a filler that keeps value and index equal.
    static const char *const a[] = { "?", "POINTLIST", "LINELIST", "LINESTRIP", "TRIANGLELIST", "TRIANGLESTRIP", "TRIANGLEFAN" };
    return uint32_t(e) < std::size(a) ? a[e] : "?";
}
// Any pool other than the two named ones is journalled as DEFAULT.
const char *PoolName( D3DPOOL e ) { return e == D3DPOOL_MANAGED ? "MANAGED" : e == D3DPOOL_SYSTEMMEM ? "SYSTEMMEM" : "DEFAULT"; }
std::string UsageName( DWORD f )
{
    std::string s;
    auto Add = [&s]( const char *p ) { if (!s.empty()) s += "|"; s += p; };
    if (f & D3DUSAGE_RENDERTARGET) Add("RENDERTARGET");
    if (f & D3DUSAGE_DEPTHSTENCIL) Add("DEPTHSTENCIL");
    if (f & D3DUSAGE_WRITEONLY)    Add("WRITEONLY");
    if (f & D3DUSAGE_DYNAMIC)      Add("DYNAMIC");
    // Flags without a name here are dropped from the text, and "0" appears when none was
    // recognised, so the journal line keeps its number of words.
    return s.empty() ? "0" : s;
}
// Pads to at least three digits, so 0x42 is written "0x042"; larger values simply grow, up to
// eight digits, which the array holds.
std::string Hex( DWORD v ) { char a[16]; std::snprintf(a, sizeof(a), "0x%03X", unsigned(v)); return a; }
std::string RectText( const RECT *r )
{
    return r ? std::to_string(r->left) + " " + std::to_string(r->top) + " " + std::to_string(r->right) + " " + std::to_string(r->bottom)
             : std::string("null");
}

// The device and the Direct3D 9 object live as long as the stand-in; references are counted on it
class StandInDevice9 : public IDirect3DDevice9
{
public:
    ULONG AddRef( ) override  { return ULONG(++S().iDevice9References); }
    // Reaching zero does not destroy the device; the destructor of D3DStandIn does that. Releases
    // are journalled and AddRef is not, so tests can check the order of a shutdown.
    ULONG Release( ) override { S().Record("Release IDirect3DDevice9"); return ULONG(--S().iDevice9References); }
    HRESULT CreateVertexShader( const DWORD *p, IDirect3DVertexShader9 **pp ) override { return Create<IDirect3DVertexShader9>("CreateVertexShader", "vs", p, pp); }
    HRESULT CreatePixelShader( const DWORD *p, IDirect3DPixelShader9 **pp ) override   { return Create<IDirect3DPixelShader9>("CreatePixelShader", "ps", p, pp); }
    ~StandInDevice9( ) override
    {
        // Gives back the holds of the two slots. A surface the engine still references outlives
        // the device; one held only by a slot is freed here.
        if (pRenderTarget) pRenderTarget->Unhold();
        if (pDepthStencil) pDepthStencil->Unhold();
    }
    // Direct3D 9 shader code carries no size: the stand-in's codes are zero-terminated texts
    template <typename I> HRESULT Create( const char *pKind, const char *pName, const DWORD *p, I **pp )
    {
        const char *pCode = reinterpret_cast<const char *>(p);
        // D3DStandIn::Create writes the journal line and applies the scripted refusal. On refusal
        // *pp is left alone and no name number is used up.
        if (!D3DStandIn::pCurrent->Create(pKind, pCode, std::strlen(pCode))) return E_FAIL;
        *pp = new NamedShader<I>(pName);
        return S_OK;
    }

    // The render target and depth-stencil slots, holding the device's own surfaces until set
    Surface9 *pRenderTarget = nullptr;
    // Null until first asked for or set. A non-null value stands for one Hold on that surface.
    Surface9 *pDepthStencil = nullptr;
    Surface9 *RenderTarget( ) { if (!pRenderTarget) { pRenderTarget = static_cast<Surface9 *>(S().BackBuffer()); pRenderTarget->Hold(); } return pRenderTarget; }
    Surface9 *DepthStencil( ) { if (!pDepthStencil) { pDepthStencil = static_cast<Surface9 *>(S().DepthBuffer()); pDepthStencil->Hold(); } return pDepthStencil; }

    HRESULT TestCooperativeLevel( ) override            { S().Record("TestCooperativeLevel"); return S().hTestCooperativeLevel; }
    HRESULT GetDirect3D( IDirect3D9 **pp ) override
    {
        // Direct3D9() counts a reference on the way out, so the caller has to release what it gets
        // here.
        S().Record("GetDirect3D");
        if (S().bGetDirect3DFails) return E_FAIL;
        *pp = S().Direct3D9();
        return S_OK;
    }
    HRESULT GetDeviceCaps( D3DCAPS9 *p ) override
    {
        S().Record("GetDeviceCaps");
        if (S().bCapsFails) return E_FAIL;
        *p = S().oCaps9;
        return S_OK;
    }
    HRESULT GetRenderTarget( DWORD i, IDirect3DSurface9 **pp ) override
    {
        S().Record("GetRenderTarget " + std::to_string(i));
        // There is one render target slot; an index other than 0 fails as the scripted failure
        // does. On success the surface gains a counted reference that the caller must release.
        if (S().bGetRenderTargetFails || i != 0) return E_FAIL;
        *pp = RenderTarget();
        (*pp)->AddRef();
        return S_OK;
    }
    HRESULT GetDepthStencilSurface( IDirect3DSurface9 **pp ) override
    {
        S().Record("GetDepthStencilSurface");
        *pp = DepthStencil();
        (*pp)->AddRef();
        return S_OK;
    }
    HRESULT CreateQuery( D3DQUERYTYPE e, IDirect3DQuery9 **pp ) override
    {
        // A null pp is the usual way to ask whether a query type is supported. It is journalled
        // with " null" and creates nothing, so it takes no name number.
        S().Record(std::string("CreateQuery ") + (e == D3DQUERYTYPE_OCCLUSION ? "OCCLUSION" : "EVENT") + (pp ? "" : " null"));
        if (S().bQueryUnavailable) return D3DERR_NOTAVAILABLE;
        if (pp) *pp = new Query9;
        return S_OK;
    }
    HRESULT BeginScene( ) override                      { S().Record("BeginScene"); return S().hBeginScene; }
    HRESULT EndScene( ) override                        { S().Record("EndScene"); return S().hEndScene; }
    HRESULT Present( const RECT *a, const RECT *b, void *, const void * ) override
    {
        S().Record("Present " + RectText(a) + " / " + RectText(b));
        return S().hPresent;
    }
    HRESULT Clear( DWORD n, const D3DRECT *, DWORD iFlags, D3DCOLOR c, float z, DWORD iStencil ) override
    {
        char a[96];
        // Gives lines such as "Clear 0 TZ- 0xFF000000 1 0", with one fixed place for each of
        // target, depth and stencil. The rectangles are journalled by number only, and no surface
        // memory is changed.
        std::snprintf(a, sizeof(a), "Clear %u %s%s%s 0x%08X %g %u", unsigned(n), (iFlags & D3DCLEAR_TARGET) ? "T" : "-",
                      (iFlags & D3DCLEAR_ZBUFFER) ? "Z" : "-", (iFlags & D3DCLEAR_STENCIL) ? "S" : "-", unsigned(c), double(z), unsigned(iStencil));
        S().Record(a);
        return S_OK;
    }
    HRESULT SetViewport( const D3DVIEWPORT9 *v ) override
    {
        // The viewport is copied into the closure because the caller's structure may be gone by
        // replay time. Matrices, materials and lights below are copied for the same reason.
        if (S().pReplay) S().pReplay->push_back([this, o = *v] { SetViewport(&o); });
        // State calls can be frequent, so their journal lines are optional. The replay entry above
        // is made either way.
        if (!S().bRecordState) return S_OK;
        S().Record("SetViewport " + std::to_string(v->X) + " " + std::to_string(v->Y) + " " + std::to_string(v->Width) + " " +
                   std::to_string(v->Height) + " " + Num(v->MinZ) + " " + Num(v->MaxZ));
        return S_OK;
    }
    HRESULT SetTransform( D3DTRANSFORMSTATETYPE e, const D3DMATRIX *m ) override
    {
        if (S().pReplay) S().pReplay->push_back([this, e, o = *m] { SetTransform(e, &o); });
        if (!S().bRecordState) return S_OK;
        std::string s = "SetTransform ";
        if (e == D3DTS_WORLD) s += "WORLD"; else if (e == D3DTS_VIEW) s += "VIEW"; else if (e == D3DTS_PROJECTION) s += "PROJECTION";
        else s += "TEXTURE" + std::to_string(e - D3DTS_TEXTURE0);
        // Writes the sixteen values row by row: i = 6 is row 1, column 2.
        for (int i = 0; i < 16; ++i) s += " " + Num(m->m[i / 4][i % 4]);
        S().Record(s);
        return S_OK;
    }
    HRESULT SetMaterial( const D3DMATERIAL9 *m ) override
    {
        if (S().pReplay) S().pReplay->push_back([this, o = *m] { SetMaterial(&o); });
        if (!S().bRecordState) return S_OK;
        S().Record("SetMaterial " + Color("D", m->Diffuse) + " " + Color("A", m->Ambient) + " " + Color("S", m->Specular) + " " +
                   Color("E", m->Emissive) + " P" + Num(m->Power));
        return S_OK;
    }
    HRESULT SetLight( DWORD i, const D3DLIGHT9 *l ) override
    {
        if (S().pReplay) S().pReplay->push_back([this, i, o = *l] { SetLight(i, &o); });
        if (!S().bRecordState) return S_OK;
        // Every type other than directional is journalled as POINT, and with position and
        // attenuation instead of a direction.
        std::string s = "SetLight " + std::to_string(i) + (l->Type == D3DLIGHT_DIRECTIONAL ? " DIRECTIONAL " : " POINT ") +
                        Color("D", l->Diffuse) + " " + Color("S", l->Specular);
        if (l->Type == D3DLIGHT_DIRECTIONAL) s += " " + Vec("V", l->Direction);
        else s += " " + Vec("P", l->Position) + " A(" + Num(l->Attenuation0) + "," + Num(l->Attenuation1) + "," + Num(l->Attenuation2) + ")";
        S().Record(s);
        return S_OK;
    }
    HRESULT LightEnable( DWORD i, BOOL b ) override
    {
        if (S().pReplay) S().pReplay->push_back([this, i, b] { LightEnable(i, b); });
        if (S().bRecordState) S().Record("LightEnable " + std::to_string(i) + " " + std::to_string(b));
        return S_OK;
    }
    HRESULT SetRenderState( D3DRENDERSTATETYPE e, DWORD v ) override
    {
        if (S().pReplay) S().pReplay->push_back([this, e, v] { SetRenderState(e, v); });
        if (S().bRecordState) S().Record(std::string("SetRenderState ") + D3D9StateName(e) + " " + std::to_string(v));
        return S_OK;
    }
    HRESULT SetTexture( DWORD i, IDirect3DBaseTexture9 *p ) override
    {
        if (S().pReplay) S().pReplay->push_back([this, i, p] { SetTexture(i, p); });
        // Journals the address as a number and never follows the pointer, so a test may bind any
        // made-up value. The shader and buffer setters differ: Name looks into the object, so
        // theirs must be real or null.
        if (S().bRecordState) S().Record("SetTexture " + std::to_string(i) + " " + std::to_string(reinterpret_cast<uintptr_t>(p)));
        return S_OK;
    }
    HRESULT SetTextureStageState( DWORD i, D3DTEXTURESTAGESTATETYPE e, DWORD v ) override
    {
        if (S().pReplay) S().pReplay->push_back([this, i, e, v] { SetTextureStageState(i, e, v); });
        if (S().bRecordState) S().Record("SetTextureStageState " + std::to_string(i) + " " + D3D9StageName(e) + " " + std::to_string(v));
        return S_OK;
    }
    HRESULT SetSamplerState( DWORD i, D3DSAMPLERSTATETYPE e, DWORD v ) override
    {
        if (S().pReplay) S().pReplay->push_back([this, i, e, v] { SetSamplerState(i, e, v); });
        if (S().bRecordState) S().Record("SetSamplerState " + std::to_string(i) + " " + D3D9SamplerName(e) + " " + std::to_string(v));
        return S_OK;
    }

    // Resources
    bool Fails( const char *pMethod ) const { return S().sFailCreate == pMethod; }
    HRESULT Reset( D3DPRESENT_PARAMETERS *p ) override
    {
        // The parameters are kept even when hReset reports a failure, so a test can check what was
        // asked. Slots, surfaces and buffers are left as they are.
        S().Record("Reset " + std::to_string(p->BackBufferWidth) + " " + std::to_string(p->BackBufferHeight) + " " + std::to_string(p->PresentationInterval));
        S().oLastPresentParameters = *p;
        return S().hReset;
    }
    HRESULT CreateVertexBuffer( UINT n, DWORD iUsage, DWORD iFVF, D3DPOOL ePool, IDirect3DVertexBuffer9 **pp, void ** ) override
    {
        // A 64-byte write-only buffer in the managed pool with vertex format 0x112 reads
        // "CreateVertexBuffer 64 WRITEONLY 0x112 MANAGED".
        S().Record("CreateVertexBuffer " + std::to_string(n) + " " + UsageName(iUsage) + " " + Hex(iFVF) + " " + PoolName(ePool));
        // sFailCreate names a single method and must match exactly. The check follows the journal
        // line, so the failed attempt is visible; the same order holds in the other creation
        // methods.
        if (Fails("CreateVertexBuffer")) return E_FAIL;
        *pp = new Buffer<IDirect3DVertexBuffer9>("vb", n);
        return S_OK;
    }
    HRESULT CreateIndexBuffer( UINT n, DWORD iUsage, D3DFORMAT e, D3DPOOL ePool, IDirect3DIndexBuffer9 **pp, void ** ) override
    {
        S().Record("CreateIndexBuffer " + std::to_string(n) + " " + UsageName(iUsage) + " " + FormatName(e) + " " + PoolName(ePool));
        if (Fails("CreateIndexBuffer")) return E_FAIL;
        *pp = new Buffer<IDirect3DIndexBuffer9>("ib", n);
        return S_OK;
    }
    HRESULT CreateTexture( UINT w, UINT h, UINT n, DWORD iUsage, D3DFORMAT e, D3DPOOL ePool, IDirect3DTexture9 **pp, void ** ) override
    {
        S().Record("CreateTexture " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(n) + " " + UsageName(iUsage) + " " +
                   FormatName(e) + " " + PoolName(ePool));
        if (Fails("CreateTexture")) return E_FAIL;
        *pp = new Texture9(w, h, n, e);
        return S_OK;
    }
    HRESULT CreateVolumeTexture( UINT w, UINT h, UINT d, UINT n, DWORD iUsage, D3DFORMAT e, D3DPOOL ePool, IDirect3DVolumeTexture9 **pp,
                                 void ** ) override
    {
        S().Record("CreateVolumeTexture " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(d) + " " + std::to_string(n) + " " +
                   UsageName(iUsage) + " " + FormatName(e) + " " + PoolName(ePool));
        if (Fails("CreateVolumeTexture")) return E_FAIL;
        *pp = new VolumeTexture9(w, h, d, n, e);
        return S_OK;
    }
    HRESULT CreateRenderTarget( UINT w, UINT h, D3DFORMAT e, D3DMULTISAMPLE_TYPE m, DWORD q, BOOL bLockable, IDirect3DSurface9 **pp, void ** ) override
    {
        // The multisample type, quality and lockable flag go into the journal only; the surface
        // does not keep them, and it can be locked whatever the flag says.
        S().Record("CreateRenderTarget " + std::to_string(w) + " " + std::to_string(h) + " " + FormatName(e) + " " + std::to_string(m) + " " +
                   std::to_string(q) + " " + std::to_string(bLockable));
        if (Fails("CreateRenderTarget")) return E_FAIL;
        *pp = new Surface9(NewName("surf"), e, w, h, D3DPOOL_DEFAULT, true);
        return S_OK;
    }
    HRESULT CreateDepthStencilSurface( UINT w, UINT h, D3DFORMAT e, D3DMULTISAMPLE_TYPE m, DWORD q, BOOL bDiscard, IDirect3DSurface9 **pp,
                                       void ** ) override
    {
        S().Record("CreateDepthStencilSurface " + std::to_string(w) + " " + std::to_string(h) + " " + FormatName(e) + " " + std::to_string(m) +
                   " " + std::to_string(q) + " " + std::to_string(bDiscard));
        if (Fails("CreateDepthStencilSurface")) return E_FAIL;
        *pp = new Surface9(NewName("surf"), e, w, h, D3DPOOL_DEFAULT, true);
        return S_OK;
    }
    HRESULT CreateOffscreenPlainSurface( UINT w, UINT h, D3DFORMAT e, D3DPOOL ePool, IDirect3DSurface9 **pp, void ** ) override
    {
        // Here the pool is passed on to the surface, so GetDesc reports it; the render target and
        // depth-stencil methods fix it to the default pool.
        S().Record("CreateOffscreenPlainSurface " + std::to_string(w) + " " + std::to_string(h) + " " + FormatName(e) + " " + PoolName(ePool));
        if (Fails("CreateOffscreenPlainSurface")) return E_FAIL;
        *pp = new Surface9(NewName("surf"), e, w, h, ePool, true);
        return S_OK;
    }
    HRESULT SetRenderTarget( DWORD i, IDirect3DSurface9 *p ) override
    {
        S().Record("SetRenderTarget " + std::to_string(i) + " " + D3DStandIn::Name(p));
        // The render target can be replaced but not removed, so a null surface is refused. The
        // depth-stencil setter below accepts null.
        if (i != 0 || p == nullptr) return E_FAIL;
        Surface9 *pNew = static_cast<Surface9 *>(p);
        // The new surface is held before the old one is let go. Setting the surface that is
        // already in the slot would otherwise drop its last reference and delete it just before it
        // is stored.
        pNew->Hold();
        // Goes through RenderTarget() and not the field, so an empty slot is first filled with the
        // back buffer and there is always a surface to let go.
        RenderTarget()->Unhold();
        pRenderTarget = pNew;
        return S_OK;
    }
    HRESULT SetDepthStencilSurface( IDirect3DSurface9 *p ) override
    {
        S().Record("SetDepthStencilSurface " + D3DStandIn::Name(p));
        Surface9 *pNew = static_cast<Surface9 *>(p);
        // Same order as for the render target, but either side may be null: setting null only lets
        // the old surface go.
        if (pNew) pNew->Hold();
        if (pDepthStencil) pDepthStencil->Unhold();
        pDepthStencil = pNew;
        return S_OK;
    }
    HRESULT StretchRect( IDirect3DSurface9 *a, const RECT *ra, IDirect3DSurface9 *b, const RECT *rb, D3DTEXTUREFILTERTYPE e ) override
    {
        // Only journalled: no texels are copied or scaled, so a test that needs contents in the
        // target writes them through Memory.
        S().Record("StretchRect " + D3DStandIn::Name(a) + " " + RectText(ra) + " " + D3DStandIn::Name(b) + " " + RectText(rb) +
                   (e == D3DTEXF_NONE ? " NONE" : " FILTER"));
        return S().hStretchRect;
    }
    HRESULT GetRenderTargetData( IDirect3DSurface9 *a, IDirect3DSurface9 *b ) override
    {
        S().Record("GetRenderTargetData " + D3DStandIn::Name(a) + " " + D3DStandIn::Name(b));
        if (S().bGetRenderTargetDataFails) return E_FAIL;
        // Both surfaces must be real objects here, since Memory dereferences them.
        std::vector<uint8_t> &src = D3DStandIn::Memory(a), &dst = D3DStandIn::Memory(b);
        // Compares whole byte sizes, padding included. Two surfaces of equal format and size fail
        // if iPitchPadding changed between their creations.
        if (src.size() != dst.size()) return E_FAIL;
        dst = src;
        return S_OK;
    }

    // Drawing
    HRESULT SetVertexShader( IDirect3DVertexShader9 *p ) override
    {
        // The closure keeps the bare pointer and takes no reference, so the shader has to live
        // until the replay is over; Name reads it again then if recording is on. The buffer
        // setters below work alike.
        if (S().pReplay) S().pReplay->push_back([this, p] { SetVertexShader(p); });
        if (S().bRecordState) S().Record("SetVertexShader " + D3DStandIn::Name(p));
        return S_OK;
    }
    HRESULT SetPixelShader( IDirect3DPixelShader9 *p ) override
    {
        if (S().pReplay) S().pReplay->push_back([this, p] { SetPixelShader(p); });
        if (S().bRecordState) S().Record("SetPixelShader " + D3DStandIn::Name(p));
        return S_OK;
    }
    HRESULT SetStreamSource( UINT i, IDirect3DVertexBuffer9 *p, UINT iOffset, UINT iStride ) override
    {
        if (S().pReplay) S().pReplay->push_back([this, i, p, iOffset, iStride] { SetStreamSource(i, p, iOffset, iStride); });
        if (S().bRecordState)
            S().Record("SetStreamSource " + std::to_string(i) + " " + D3DStandIn::Name(p) + " " + std::to_string(iOffset) + " " + std::to_string(iStride));
        return S_OK;
    }
    HRESULT SetIndices( IDirect3DIndexBuffer9 *p ) override
    {
        if (S().pReplay) S().pReplay->push_back([this, p] { SetIndices(p); });
        if (S().bRecordState) S().Record("SetIndices " + D3DStandIn::Name(p));
        return S_OK;
    }
    HRESULT SetFVF( DWORD v ) override
    {
        if (S().pReplay) S().pReplay->push_back([this, v] { SetFVF(v); });
        if (S().bRecordState) S().Record("SetFVF " + Hex(v));
        return S_OK;
    }
    HRESULT DrawPrimitive( D3DPRIMITIVETYPE e, UINT iStart, UINT n ) override
    {
        if (S().pReplay) S().pReplay->push_back([this, e, iStart, n] { DrawPrimitive(e, iStart, n); });
        if (S().bRecordState) S().Record(std::string("DrawPrimitive ") + PrimitiveName(e) + " " + std::to_string(iStart) + " " + std::to_string(n));
        return S_OK;
    }
    HRESULT DrawIndexedPrimitive( D3DPRIMITIVETYPE e, int32_t iBase, UINT iMin, UINT iVertices, UINT iStart, UINT n ) override
    {
        if (S().pReplay) S().pReplay->push_back([=, this] { DrawIndexedPrimitive(e, iBase, iMin, iVertices, iStart, n); });
        if (S().bRecordState)
            S().Record(std::string("DrawIndexedPrimitive ") + PrimitiveName(e) + " " + std::to_string(iBase) + " " + std::to_string(iMin) + " " +
                       std::to_string(iVertices) + " " + std::to_string(iStart) + " " + std::to_string(n));
        return S_OK;
    }
    HRESULT DrawPrimitiveUP( D3DPRIMITIVETYPE e, UINT n, const void *p, UINT iStride ) override
    {
        // Stores the address of the vertices, not the vertices. Nothing here reads through it, but
        // a replay hands the same address on.
        if (S().pReplay) S().pReplay->push_back([=, this] { DrawPrimitiveUP(e, n, p, iStride); });
        if (!S().bRecordState) return S_OK;
        // Lets a test inspect the vertices of the last call, for as long as the caller keeps them.
        // With recording off the method has already returned, so the older address stays.
        S().pLastVertices = p;
        S().Record(std::string("DrawPrimitiveUP ") + PrimitiveName(e) + " " + std::to_string(n) + " " + std::to_string(iStride));
        return S_OK;
    }
    HRESULT DrawIndexedPrimitiveUP( D3DPRIMITIVETYPE e, UINT iMin, UINT iVertices, UINT n, const void *pIndices, D3DFORMAT eFormat,
                                    const void *pVertices, UINT iStride ) override
    {
        // Same terms as DrawPrimitiveUP: both the index and the vertex data are kept as addresses
        // only.
        if (S().pReplay) S().pReplay->push_back([=, this] { DrawIndexedPrimitiveUP(e, iMin, iVertices, n, pIndices, eFormat, pVertices, iStride); });
        if (!S().bRecordState) return S_OK;
        S().pLastVertices = pVertices;
        S().pLastIndices = pIndices;
        S().Record(std::string("DrawIndexedPrimitiveUP ") + PrimitiveName(e) + " " + std::to_string(iMin) + " " + std::to_string(iVertices) + " " +
                   std::to_string(n) + " " + FormatName(eFormat) + " " + std::to_string(iStride));
        return S_OK;
    }
};

class StandInDirect3D9 : public IDirect3D9
{
public:
    ULONG AddRef( ) override  { return ULONG(++S().iD3D9References); }
    ULONG Release( ) override { S().Record("Release IDirect3D9"); return ULONG(--S().iD3D9References); }
    ~StandInDirect3D9( ) override = default;
    HRESULT GetAdapterIdentifier( UINT i, DWORD f, D3DADAPTER_IDENTIFIER9 *p ) override
    {
        S().Record("GetAdapterIdentifier " + std::to_string(i) + " " + std::to_string(f));
        if (S().bIdentifierFails) return E_FAIL;
        // Clears the fields that are not scripted. The two texts are then cut to their arrays if
        // too long and end in a zero in any case.
        std::memset(p, 0, sizeof(*p));
        std::snprintf(p->Description, sizeof(p->Description), "%s", S().sAdapterDescription.c_str());
        std::snprintf(p->Driver, sizeof(p->Driver), "%s", S().sDriverName.c_str());
        return S_OK;
    }
    HRESULT GetAdapterDisplayMode( UINT i, D3DDISPLAYMODE *p ) override
    {
        S().Record("GetAdapterDisplayMode " + std::to_string(i));
        if (S().bDisplayModeFails) return E_FAIL;
        *p = S().oDisplayMode;
        return S_OK;
    }
    HRESULT CheckDeviceType( UINT i, D3DDEVTYPE e, D3DFORMAT a, D3DFORMAT b, BOOL bWindowed ) override
    {
        S().Record("CheckDeviceType " + std::to_string(i) + " " + TypeName(e) + " " + FormatName(a) + " " + FormatName(b) +
                   (bWindowed ? " windowed" : " full screen"));
        // Windowed and full-screen support are scripted apart, so a test can refuse one mode and
        // allow the other for the same formats.
        return (bWindowed ? S().bWindowedTypeFails : S().bFullScreenTypeFails) ? D3DERR_NOTAVAILABLE : S_OK;
    }
    HRESULT CheckDeviceFormat( UINT i, D3DDEVTYPE e, D3DFORMAT a, DWORD iUsage, D3DRESOURCETYPE r, D3DFORMAT f ) override
    {
        S().Record("CheckDeviceFormat " + std::to_string(i) + " " + TypeName(e) + " " + FormatName(a) + " " + std::to_string(iUsage) +
                   (r == D3DRTYPE_TEXTURE ? " TEXTURE " : " OTHER ") + FormatName(f));
        // One flag answers for every format and usage asked; the arguments only show in the
        // journal.
        return S().bDXT1Unavailable ? D3DERR_NOTAVAILABLE : S_OK;
    }
    HRESULT CreateDevice( UINT i, D3DDEVTYPE e, void *pWindow, DWORD iFlags, D3DPRESENT_PARAMETERS *pp, IDirect3DDevice9 **ppDevice ) override
    {
        S().Record("CreateDevice " + std::to_string(i) + " " + TypeName(e) + " " + BehaviourName(iFlags));
        // Parameters and window are kept before the scripted failure, so after several attempts
        // they are those of the last one, successful or not.
        S().oLastPresentParameters = *pp;
        S().pLastFocusWindow = pWindow;
        // With 2 failures scripted, the first two attempts return E_FAIL and the third succeeds,
        // which lets a test follow the engine through its fallback flags.
        if (S().iCreateDeviceFailures > 0) { --S().iCreateDeviceFailures; return E_FAIL; }
        *ppDevice = S().Device9();
        // Device9() hands out the pointer without counting, so the caller's reference is added
        // here. Direct3D9() does its own counting.
        ++S().iDevice9References;
        return S_OK;
    }
};

IDirect3D9 *Direct3DCreate9( UINT iVersion )
{
    S().Record("Direct3DCreate9 " + std::to_string(iVersion));
    // On success the returned object carries one more reference, which the caller must release.
    return S().bCreateObjectFails ? nullptr : S().Direct3D9();
}

class StandInDevice11 : public ID3D11Device
{
public:
    ULONG AddRef( ) override  { return 1; }
    ULONG Release( ) override { return 1; }
    HRESULT CreateVertexShader( const void *p, SIZE_T n, ID3D11ClassLinkage *, ID3D11VertexShader **pp ) override { return Create<ID3D11VertexShader>("CreateVertexShader", p, n, pp); }
    HRESULT CreatePixelShader( const void *p, SIZE_T n, ID3D11ClassLinkage *, ID3D11PixelShader **pp ) override   { return Create<ID3D11PixelShader>("CreatePixelShader", p, n, pp); }
    ~StandInDevice11( ) override = default;
    template <typename I> HRESULT Create( const char *pKind, const void *p, SIZE_T n, I **pp )
    {
        // A refused shader gives E_INVALIDARG here, against E_FAIL from the Direct3D 9 device. The
        // size comes from the caller, so the code may contain zero bytes.
        if (!D3DStandIn::pCurrent->Create(pKind, p, n)) return E_INVALIDARG;
        *pp = new Shader<I>;
        return S_OK;
    }
};

// The D3DX 9 and compiler functions

HRESULT AssembleShader( const char *, UINT, const D3DXMACRO *, ID3DXInclude *, DWORD iFlags, ID3DXBuffer **pp, ID3DXBuffer **ppErrors )
{
    S().Record("D3DXAssembleShader " + std::to_string(iFlags) + S().CompileNote());
    // On failure only the error buffer is filled, on success only the code buffer. ppErrors is
    // written through unchecked, so callers must pass a real address.
    if (S().bCompileFails) { *ppErrors = new Buffer9("error"); return E_FAIL; }
    *pp = new Buffer9("asm");
    return S_OK;
}

HRESULT CompileShader( const char *, UINT, const D3DXMACRO *, ID3DXInclude *, const char *pMain, const char *pProfile, DWORD iFlags,
                       ID3DXBuffer **pp, ID3DXBuffer **ppErrors, ID3DXConstantTable ** )
{
    // The buffer made below carries the profile in its text. Compiling for vs_3_0 yields "hlsl
    // vs_3_0", and passing that on journals "CreateVertexShader hlsl vs_3_0", which ties a shader
    // to its compilation.
    S().Record(std::string("D3DXCompileShader ") + pMain + " " + pProfile + " " + std::to_string(iFlags) + S().CompileNote());
    if (S().bCompileFails) { *ppErrors = new Buffer9("error"); return E_FAIL; }
    *pp = new Buffer9(std::string("hlsl ") + pProfile);
    return S_OK;
}

// The profiles are fixed and the device argument is ignored, so null will do.
const char *VertexProfile( IDirect3DDevice9 * ) { return "vs_3_0"; }
const char *PixelProfile( IDirect3DDevice9 * )  { return "ps_3_0"; }

HRESULT CreateBuffer( DWORD n, ID3DXBuffer **pp )
{
    S().Record("D3DXCreateBuffer " + std::to_string(n));
    *pp = new Buffer9(std::string(n, '\0'));
    return S_OK;
}

// Shared body of the two Direct3D 11 compilers. pFunction heads the journal line, so a test can
// tell which of them the engine chose.
HRESULT Compile11( const char *pFunction, const char *pMain, const char *pProfile, UINT iFlags, ID3DBlob **pp, ID3DBlob **ppErrors )
{
    S().Record(std::string(pFunction) + " " + pMain + " " + pProfile + " " + std::to_string(iFlags) + S().CompileNote());
    if (S().bCompileFails) { *ppErrors = new Blob("error"); return E_FAIL; }
    *pp = new Blob(std::string("hlsl ") + pProfile);
    return S_OK;
}

HRESULT D3DCompile( const void *, SIZE_T, const char *, const D3D_SHADER_MACRO *, ID3DInclude *, const char *pMain, const char *pProfile,
                    UINT iFlags, UINT, ID3DBlob **pp, ID3DBlob **ppErrors )
{
    return Compile11("D3DCompile", pMain, pProfile, iFlags, pp, ppErrors);
}

HRESULT D3DX11CompileFromMemory( const char *, SIZE_T, const char *, const D3D10_SHADER_MACRO *, ID3D10Include *, const char *pMain,
                                 const char *pProfile, UINT iFlags, UINT, ID3DX11ThreadPump *, ID3D10Blob **pp, ID3D10Blob **ppErrors, HRESULT * )
{
    return Compile11("D3DX11CompileFromMemory", pMain, pProfile, iFlags, pp, ppErrors);
}

} // namespace

struct D3DStandIn::Saved
{
    D3D9EntryPoints     o9;
    D3D11EntryPoints    o11;
    D3DStandIn         *pPrevious;
};

D3DStandIn::D3DStandIn( ) : pSaved(new Saved { D3D9EntryPoints::oTable, D3D11EntryPoints::oTable, pCurrent }),
                            pDevice9(new StandInDevice9), pDevice11(new StandInDevice11), pD3D9(new StandInDirect3D9)
{
    pCurrent = this;
    D3D9EntryPoints &x = D3D9EntryPoints::oTable;
    x.D3DXAssembleShader            = &AssembleShader;
    x.D3DXCompileShader             = &CompileShader;
    x.D3DXGetVertexShaderProfile    = &VertexProfile;
    x.D3DXGetPixelShaderProfile     = &PixelProfile;
    x.D3DXCreateBuffer              = &CreateBuffer;
    D3D11EntryPoints::oTable.D3DCompile = &::D3DCompile;
    D3D11EntryPoints::oTable.D3DX11CompileFromMemory = &::D3DX11CompileFromMemory;
}

D3DStandIn::~D3DStandIn( )
{
    RuntimeLibraries::UnregisterAll();
    delete static_cast<StandInDirect3D9 *>(pD3D9);
    delete static_cast<StandInDevice9 *>(pDevice9);
    if (pBackBuffer) static_cast<Surface9 *>(pBackBuffer)->Unhold();
    if (pDepthBuffer) static_cast<Surface9 *>(pDepthBuffer)->Unhold();
    delete static_cast<StandInDevice11 *>(pDevice11);
    D3D9EntryPoints::oTable = pSaved->o9;
    D3D11EntryPoints::oTable = pSaved->o11;
    pCurrent = pSaved->pPrevious;
}

IDirect3DDevice9 *D3DStandIn::Device9( )    { return pDevice9; }

IDirect3DSurface9 *D3DStandIn::BackBuffer( )
{
    if (!pBackBuffer) pBackBuffer = new Surface9("backbuffer", eRenderTargetFormat, iBackBufferWidth, iBackBufferHeight, D3DPOOL_DEFAULT, false);
    return pBackBuffer;
}

IDirect3DSurface9 *D3DStandIn::DepthBuffer( )
{
    if (!pDepthBuffer) pDepthBuffer = new Surface9("depthbuffer", eDepthFormat, iBackBufferWidth, iBackBufferHeight, D3DPOOL_DEFAULT, false);
    return pDepthBuffer;
}

std::vector<uint8_t> &D3DStandIn::Memory( IUnknown *p, UINT iLevel )
{
    // Works for any named object, buffers included. The reference form of the cast throws for
    // objects without a Named part, and at() throws for a level that does not exist. p must not be
    // null, and the result lives as long as the object.
    return dynamic_cast<Named &>(*p).aLevels.at(iLevel);
}

UINT D3DStandIn::Pitch( IUnknown *p, UINT iLevel )
{
    return dynamic_cast<Named &>(*p).aPitches.at(iLevel);
}

std::string D3DStandIn::Name( const IUnknown *p )
{
    if (p == nullptr) return "null";
    // The pointer form gives null where Memory would throw, so unnamed objects are journalled as
    // "?".
    const Named *n = dynamic_cast<const Named *>(p);
    return n ? n->sName : "?";
}

IDirect3D9 *D3DStandIn::Direct3D9( )
{
    // Each call counts as a reference handed out, so a test that calls this directly must release
    // it too if it checks the count.
    ++iD3D9References;
    return pD3D9;
}

void D3DStandIn::RegisterDirect3D9( )
{
    RuntimeLibraries::Register("d3d9.dll", { { "Direct3DCreate9", reinterpret_cast<void *>(&::Direct3DCreate9) } });
}

void D3DStandIn::RegisterD3DX9( int iNumber, const char *pMissing )
{
    const RuntimeLibraries::Export a[] = {
        { "D3DXAssembleShader",         reinterpret_cast<void *>(&AssembleShader) },
        { "D3DXCompileShader",          reinterpret_cast<void *>(&CompileShader) },
        { "D3DXGetVertexShaderProfile", reinterpret_cast<void *>(&VertexProfile) },
        { "D3DXGetPixelShaderProfile",  reinterpret_cast<void *>(&PixelProfile) },
        { "D3DXCreateBuffer",           reinterpret_cast<void *>(&CreateBuffer) },
    };
    // An export named by pMissing stays in the list with a null address, as if the library lacked
    // it. RegisterD3DX9(43, "D3DXCreateBuffer") registers "d3dx9_43.dll" with four working
    // functions and one null.
    auto E = [&a, pMissing]( int i ) { return pMissing && std::strcmp(a[i].pName, pMissing) == 0 ? RuntimeLibraries::Export { a[i].pName, nullptr } : a[i]; };
    // The exports are listed by index, so an entry added to the array also needs its own E(i)
    // here.
    RuntimeLibraries::Register(("d3dx9_" + std::to_string(iNumber) + ".dll").c_str(), { E(0), E(1), E(2), E(3), E(4) });
}

const char *D3D9StateName( D3DRENDERSTATETYPE e )
{
    static const char *const a[] = { "?", "ZENABLE", "FILLMODE", "SHADEMODE", "ZWRITEENABLE", "ALPHATESTENABLE", "SRCBLEND",
        "DESTBLEND", "CULLMODE", "ZFUNC", "ALPHAREF", "ALPHAFUNC", "ALPHABLENDENABLE", "FOGENABLE", "SPECULARENABLE", "FOGCOLOR",
        "FOGTABLEMODE", "FOGDENSITY", "TEXTUREFACTOR", "LIGHTING", "AMBIENT", "COLORVERTEX", "LOCALVIEWER", "NORMALIZENORMALS",
        "DIFFUSEMATERIALSOURCE", "SPECULARMATERIALSOURCE", "AMBIENTMATERIALSOURCE", "EMISSIVEMATERIALSOURCE", "COLORWRITEENABLE",
        "SLOPESCALEDEPTHBIAS", "ANTIALIASEDLINEENABLE" };
    // Catches an enumerator added without a name. It compares the number only, so entries in the
    // wrong order still compile and give wrong names in the journal.
    static_assert(std::size(a) == D3DRS_COUNT);
    return uint32_t(e) < std::size(a) ? a[e] : "?";
}

const char *D3D9StageName( D3DTEXTURESTAGESTATETYPE e )
{
    // Indexed by the enumerator like the render states, but without a check on the length: a value
    // past the end reads "?".
    static const char *const a[] = { "?", "COLOROP", "COLORARG1", "COLORARG2", "ALPHAOP", "ALPHAARG1", "ALPHAARG2", "BUMPENVMAT00",
        "BUMPENVMAT01", "BUMPENVMAT10", "BUMPENVMAT11", "TEXCOORDINDEX", "TEXTURETRANSFORMFLAGS", "COLORARG0", "ALPHAARG0" };
    return uint32_t(e) < std::size(a) ? a[e] : "?";
}

const char *D3D9SamplerName( D3DSAMPLERSTATETYPE e )
{
    static const char *const a[] = { "?", "ADDRESSU", "ADDRESSV", "MAGFILTER", "MINFILTER", "MIPFILTER", "MAXANISOTROPY" };
    return uint32_t(e) < std::size(a) ? a[e] : "?";
}

ID3D11Device *D3DStandIn::Device11( )
{
    // The missing entries are read when the device is handed out, so a test scripts them first
    D3D11EntryPoints::oTable.D3DCompile = bNoD3DCompile ? nullptr : &::D3DCompile;
    // Both entries are written on each call, so a change to the flags takes effect at the next
    // call, and anything a test put into these two entries itself is overwritten.
    D3D11EntryPoints::oTable.D3DX11CompileFromMemory = bNoD3DX11Compile ? nullptr : &::D3DX11CompileFromMemory;
    return pDevice11;
}

std::string D3DStandIn::CompileNote( ) const
{
    if (sDumpPath.empty()) return "";
    struct stat s;
    // Checks the disk at the moment of compiling, so the journal shows whether the engine had
    // written its dump before it called the compiler. Without a path the compile lines carry no
    // note.
    return ::stat(sDumpPath.c_str(), &s) == 0 ? " dumped" : " not dumped";
}

bool D3DStandIn::Create( const char *pKind, const void *p, size_t n )
{
    // Built from pointer and length, so both devices end up here with the same kind of text,
    // whether or not it ends in a zero.
    const std::string sCode(static_cast<const char *>(p), n);
    Record(std::string(pKind) + " " + sCode);
    // bCreateFails refuses all shaders, and sRejectedCode just those whose whole text matches.
    // With "hlsl ps_3_0" rejected, a vertex shader "hlsl vs_3_0" is still accepted. The line is
    // already in the journal either way.
    return !bCreateFails && (sRejectedCode.empty() || sCode != sRejectedCode);
}
