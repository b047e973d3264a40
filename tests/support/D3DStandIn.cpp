#include "support/D3DStandIn.h"

#include "EngineCore/LowLevel/Graphics/GFXDevice/D3d/D3D9EntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/DX11/D3D11EntryPoints.h"

#include <cstring>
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
        const ULONG n = --iReferences;
        if (n == 0)
        {
            if (D3DStandIn::pCurrent) --D3DStandIn::pCurrent->iLiveObjects;
            delete this;
        }
        return n;
    }
protected:
    ~Counted( ) override = default;
private:
    ULONG iReferences = 1;
};

class Buffer9 : public Counted<ID3DXBuffer>
{
public:
    explicit Buffer9( std::string s ) : sBytes(std::move(s)) { }
    void *GetBufferPointer( ) override  { return sBytes.data(); }
    DWORD GetBufferSize( ) override     { return DWORD(sBytes.size()); }
    std::string sBytes;
};

class Blob : public Counted<ID3D10Blob>
{
public:
    explicit Blob( std::string s ) : sBytes(std::move(s)) { }
    void *GetBufferPointer( ) override  { return sBytes.data(); }
    SIZE_T GetBufferSize( ) override    { return sBytes.size(); }
    std::string sBytes;
};

template <typename Interface> class Shader : public Counted<Interface> { };

// Devices: they live as long as the stand-in and are never counted
class StandInDevice9 : public IDirect3DDevice9
{
public:
    ULONG AddRef( ) override  { return 1; }
    ULONG Release( ) override { return 1; }
    HRESULT CreateVertexShader( const DWORD *p, IDirect3DVertexShader9 **pp ) override { return Create<IDirect3DVertexShader9>("CreateVertexShader", p, pp); }
    HRESULT CreatePixelShader( const DWORD *p, IDirect3DPixelShader9 **pp ) override   { return Create<IDirect3DPixelShader9>("CreatePixelShader", p, pp); }
    ~StandInDevice9( ) override = default;
    // Direct3D 9 shader code carries no size: the stand-in's codes are zero-terminated texts
    template <typename I> HRESULT Create( const char *pKind, const DWORD *p, I **pp )
    {
        const char *pCode = reinterpret_cast<const char *>(p);
        if (!D3DStandIn::pCurrent->Create(pKind, pCode, std::strlen(pCode))) return E_FAIL;
        *pp = new Shader<I>;
        return S_OK;
    }
};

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
        if (!D3DStandIn::pCurrent->Create(pKind, p, n)) return E_INVALIDARG;
        *pp = new Shader<I>;
        return S_OK;
    }
};

// The D3DX 9 and compiler functions
D3DStandIn &S( ) { return *D3DStandIn::pCurrent; }

HRESULT AssembleShader( const char *, UINT, const D3DXMACRO *, ID3DXInclude *, DWORD iFlags, ID3DXBuffer **pp, ID3DXBuffer **ppErrors )
{
    S().Record("D3DXAssembleShader " + std::to_string(iFlags) + S().CompileNote());
    if (S().bCompileFails) { *ppErrors = new Buffer9("error"); return E_FAIL; }
    *pp = new Buffer9("asm");
    return S_OK;
}

HRESULT CompileShader( const char *, UINT, const D3DXMACRO *, ID3DXInclude *, const char *pMain, const char *pProfile, DWORD iFlags,
                       ID3DXBuffer **pp, ID3DXBuffer **ppErrors, ID3DXConstantTable ** )
{
    S().Record(std::string("D3DXCompileShader ") + pMain + " " + pProfile + " " + std::to_string(iFlags) + S().CompileNote());
    if (S().bCompileFails) { *ppErrors = new Buffer9("error"); return E_FAIL; }
    *pp = new Buffer9(std::string("hlsl ") + pProfile);
    return S_OK;
}

const char *VertexProfile( IDirect3DDevice9 * ) { return "vs_3_0"; }
const char *PixelProfile( IDirect3DDevice9 * )  { return "ps_3_0"; }

HRESULT CreateBuffer( DWORD n, ID3DXBuffer **pp )
{
    S().Record("D3DXCreateBuffer " + std::to_string(n));
    *pp = new Buffer9(std::string(n, '\0'));
    return S_OK;
}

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
                            pDevice9(new StandInDevice9), pDevice11(new StandInDevice11)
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
    delete static_cast<StandInDevice9 *>(pDevice9);
    delete static_cast<StandInDevice11 *>(pDevice11);
    D3D9EntryPoints::oTable = pSaved->o9;
    D3D11EntryPoints::oTable = pSaved->o11;
    pCurrent = pSaved->pPrevious;
}

IDirect3DDevice9 *D3DStandIn::Device9( )    { return pDevice9; }

ID3D11Device *D3DStandIn::Device11( )
{
    // The missing entries are read when the device is handed out, so a test scripts them first
    D3D11EntryPoints::oTable.D3DCompile = bNoD3DCompile ? nullptr : &::D3DCompile;
    D3D11EntryPoints::oTable.D3DX11CompileFromMemory = bNoD3DX11Compile ? nullptr : &::D3DX11CompileFromMemory;
    return pDevice11;
}

std::string D3DStandIn::CompileNote( ) const
{
    if (sDumpPath.empty()) return "";
    struct stat s;
    return ::stat(sDumpPath.c_str(), &s) == 0 ? " dumped" : " not dumped";
}

bool D3DStandIn::Create( const char *pKind, const void *p, size_t n )
{
    const std::string sCode(static_cast<const char *>(p), n);
    Record(std::string(pKind) + " " + sCode);
    return !bCreateFails && (sRejectedCode.empty() || sCode != sRejectedCode);
}
