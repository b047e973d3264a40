// Direct3D 11 program back-end: vertex and pixel shaders compiled by the shader compiler (else
// D3DX 11) with the profile of the device's feature level
#include "EngineCore/LowLevel/Graphics/GFXDevice/DX11/D3D11Driver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/DX11/D3D11EntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/D3d/D3DProgramCreators.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"

#include <cstring>
#include <type_traits>

namespace Corvane { namespace EngineCore {

// Supplies the device with its Direct3D 11 functions for compiling, creating and destroying
// programs, handed out as one table of function pointers. A compile call enters Compile, which has
// Produce turn text or precompiled bytes into shader code, makes the shader object on the window's
// device and stores it in the program as a handle. The generic and special creators pass straight
// on to D3DProgramCreators, with the Rows settings for vertex and fragment programs. A shader
// handle owns one COM reference, which DestroyProgram hands to ReleaseObject.
struct D3D11ProgramBackEnd
{
    using C = D3DProgramCreators;

    // Level 9.2 shares the 9.1 profile, since the compiler has no separate one for it. Everything
    // not listed, which means 10.0 and up but also an unknown value, takes the plain 4_0 profile;
    // for example level 11.0 with bFragment set gives ps_4_0.
    static const char *Profile( uint32_t iFeatureLevel, bool bFragment )
    {
        switch (iFeatureLevel)
        {
        case D3D_FEATURE_LEVEL_9_1:
        case D3D_FEATURE_LEVEL_9_2:     return bFragment ? "ps_4_0_level_9_1" : "vs_4_0_level_9_1";
        case D3D_FEATURE_LEVEL_9_3:     return bFragment ? "ps_4_0_level_9_3" : "vs_4_0_level_9_3";
        default:                        return bFragment ? "ps_4_0" : "vs_4_0";
        }
    }

    // The code of a program: the precompiled bytes as they are, or the text compiled with main,
    // the feature level's profile and backwards compatibility. Assembly texts are refused; error
    // messages are released unread. False on failure; the blob (when one was made) is the caller's.
    static bool Produce( const GFXDeviceContext &c, const char *pText, const Buffer *pCode, bool bFragment,
                         ID3DBlob *&pBlob, const void *&pBytes, SIZE_T &n )
    {
        // Cleared before any return, because Compile releases whatever non-null blob it finds; the
        // precompiled path never makes one.
        pBlob = nullptr;
        // Precompiled code wins over text when both are given. The bytes are borrowed from the
        // buffer, which must stay alive until the shader is made.
        if (pCode)
        {
            pBytes = pCode->GetData();
            n = pCode->GetDataSize();
            return true;
        }
        if (!pText || std::strncmp(pText, bFragment ? "ps_" : "vs_", 3) == 0) return false;
        const D3D11EntryPoints &x = D3D11EntryPoints::oTable;
        const char *pProfile = Profile(c.iD3D11FeatureLevel, bFragment);
        ID3DBlob *pErrors = nullptr;
        HRESULT hr = E_FAIL;
        // D3DCompile is preferred when its entry point is present. In the D3DX call the null
        // before the blob is the thread pump; without one the call compiles before it returns, so
        // hr is final on both paths.
        if (x.D3DCompile)
            hr = x.D3DCompile(pText, std::strlen(pText), nullptr, nullptr, nullptr, "main", pProfile,
                              D3DCOMPILE_ENABLE_BACKWARDS_COMPATIBILITY, 0, &pBlob, &pErrors);
        else if (x.D3DX11CompileFromMemory)
            hr = x.D3DX11CompileFromMemory(pText, std::strlen(pText), nullptr, nullptr, nullptr, "main", pProfile,
                                           D3DCOMPILE_ENABLE_BACKWARDS_COMPATIBILITY, 0, nullptr, &pBlob, &pErrors, nullptr);
        else
            return false;
        // Messages can accompany a successful compile too, as warnings, so they are released
        // before the result is looked at.
        if (pErrors) pErrors->Release();
        if (FAILED(hr) || !pBlob)
        {
            if (pBlob) pBlob->Release();
            pBlob = nullptr;
            return false;
        }
        // These point into the blob, so it has to outlive shader creation and the byte code copy.
        pBytes = pBlob->GetBufferPointer();
        n = pBlob->GetBufferSize();
        return true;
    }

    template <typename Program, typename Shader>
    static bool Compile( GFXDevice &d, Program &o, const char *pText, const Buffer *pCode, bool bFragment )
    {
        Timer t;
        // Reset first, so that a failure further down leaves a default program instead of an
        // earlier handle.
        o = Program();
        const GFXDeviceContext *c = C::WindowContext(d);
        if (!c || !c->pD3D11Device) return false;
        ID3DBlob *pBlob = nullptr;
        const void *pBytes = nullptr;
        SIZE_T n = 0;
        if (!Produce(*c, pText, pCode, bFragment, pBlob, pBytes, n)) return false;
        Shader *pShader = nullptr;
        HRESULT hr;
        // Chosen at compile time because the type of pShader fits only one of the two calls.
        if constexpr (std::is_same_v<Shader, ID3D11PixelShader>) hr = c->pD3D11Device->CreatePixelShader(pBytes, n, nullptr, &pShader);
        else                                                     hr = c->pD3D11Device->CreateVertexShader(pBytes, n, nullptr, &pShader);
        bool bCreated = SUCCEEDED(hr) && pShader;
        // Dropped from the fragment instantiation, so FragmentProgram needs no byte code members.
        if constexpr (std::is_same_v<Program, GFXDevice::VertexProgram>)
            if (bCreated)
            {
                // The vertex code and its size are kept: linked pairs build input layouts from them
                o.pByteCode = C::CopyCode(pBytes, n);
                o.iByteCodeSize = uint32_t(n);
                // Without its code no input layout could be made for the shader, so a failed copy
                // undoes the creation: the handle is never set and the size goes back to zero.
                if (!o.pByteCode) { pShader->Release(); bCreated = false; o.iByteCodeSize = 0; }
            }
        if (bCreated)
        {
            // The creation reference moves into the handle. The handle holds the IUnknown address,
            // so a reader must cast back to IUnknown first and only then to the shader interface.
            o.iDeviceID = reinterpret_cast<GFXHandle>(static_cast<IUnknown *>(pShader));
            C::CountCompile(d, t);
        }
        // Null for precompiled code; otherwise it is freed here whether or not the shader was
        // made.
        if (pBlob) pBlob->Release();
        return bCreated;
    }

    static bool CompileVertexProgram( GFXDevice &d, GFXDevice::VertexProgram &o, const char *pText, const Buffer *pCode )
    {
        return Compile<GFXDevice::VertexProgram, ID3D11VertexShader>(d, o, pText, pCode, false);
    }
    static bool CompileFragmentProgram( GFXDevice &d, GFXDevice::FragmentProgram &o, const char *pText, const Buffer *pCode )
    {
        return Compile<GFXDevice::FragmentProgram, ID3D11PixelShader>(d, o, pText, pCode, true);
    }

    // Built once, on the first call, and returned by reference to a static, so the reference stays
    // valid between calls.
    static const C::Rows &Rows( )
    {
        static const C::Rows r = []
        {
            C::Rows o;
            o.iVertexOptions    = 0x483;
            o.iFragmentOptions  = 0x63;
            o.oGenericVertex    = { "Generic vertex program creation failed : 0x%08x%08x", true };
            o.oSpecialVertex    = { "Special vertex program creation failed : 0x%08x%08x", true };
            o.oGenericFragment  = { "Generic fragment program creation failed : 0x%08x%08x", true };
            o.oSpecialFragment  = { nullptr, true };
            return o;
        }();
        return r;
    }

    // The flag in these six calls picks the kind: false for generic, true for special. Linked
    // programs take no rows.
    static bool CreateGenericVertexProgram( GFXDevice &d, uint64_t i, const Buffer *p )   { return C::CreateVertexProgram(d, Rows(), false, i, p); }
    static bool CreateSpecialVertexProgram( GFXDevice &d, uint64_t i, const Buffer *p )   { return C::CreateVertexProgram(d, Rows(), true, i, p); }
    static bool CreateGenericFragmentProgram( GFXDevice &d, uint64_t i, const Buffer *p ) { return C::CreateFragmentProgram(d, Rows(), false, i, p); }
    static bool CreateSpecialFragmentProgram( GFXDevice &d, uint64_t i, const Buffer *p ) { return C::CreateFragmentProgram(d, Rows(), true, i, p); }
    static bool CreateGenericLinkedProgram( GFXDevice &d, const uint128 &k )              { return C::CreateLinkedProgram(d, false, k); }
    static bool CreateSpecialLinkedProgram( GFXDevice &d, const uint128 &k )              { return C::CreateLinkedProgram(d, true, k); }
    // Serves vertex and fragment shaders alike, since both handles hold an IUnknown and releasing
    // one does not depend on the shader type.
    static bool DestroyProgram( GFXDevice &, GFXHandle iDeviceID )                        { return C::ReleaseObject(iDeviceID); }
};

// Fills the table on the first call and returns the same address afterwards, so callers may keep
// the pointer and must not free it.
const GFXDevice::ProgramBackEnd *GetDirect3D11ProgramBackEnd( )
{
    static const GFXDevice::ProgramBackEnd oBackEnd = []
    {
        GFXDevice::ProgramBackEnd b;
        b.pCompileVertexProgram         = &D3D11ProgramBackEnd::CompileVertexProgram;
        b.pCompileFragmentProgram       = &D3D11ProgramBackEnd::CompileFragmentProgram;
        b.pCreateGenericVertexProgram   = &D3D11ProgramBackEnd::CreateGenericVertexProgram;
        b.pCreateSpecialVertexProgram   = &D3D11ProgramBackEnd::CreateSpecialVertexProgram;
        b.pCreateGenericFragmentProgram = &D3D11ProgramBackEnd::CreateGenericFragmentProgram;
        b.pCreateSpecialFragmentProgram = &D3D11ProgramBackEnd::CreateSpecialFragmentProgram;
        b.pCreateGenericLinkedProgram   = &D3D11ProgramBackEnd::CreateGenericLinkedProgram;
        b.pCreateSpecialLinkedProgram   = &D3D11ProgramBackEnd::CreateSpecialLinkedProgram;
        b.pDestroyVertexProgram         = &D3D11ProgramBackEnd::DestroyProgram;
        b.pDestroyFragmentProgram       = &D3D11ProgramBackEnd::DestroyProgram;
        // Linked programs go to the shared creators' own destroy function instead of
        // DestroyProgram.
        b.pDestroyLinkedProgram         = &D3DProgramCreators::DestroyLinkedProgram;
        return b;
    }();
    return &oBackEnd;
}

}} // namespace Corvane::EngineCore
