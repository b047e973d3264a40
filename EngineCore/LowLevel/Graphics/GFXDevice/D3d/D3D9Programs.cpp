// Direct3D 9 program back-end: vertex and pixel shaders assembled or compiled by D3DX 9
#include "EngineCore/LowLevel/Graphics/GFXDevice/D3d/D3D9Driver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/D3d/D3D9EntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/D3d/D3DProgramCreators.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

// Stateless functions that GetDirect3D9ProgramBackEnd plugs into the device's table. The Create
// functions pass on to the shared creators, which ask the device to compile; the two Compile
// functions do that work for Direct3D 9, both through Produce.
struct D3D9ProgramBackEnd
{
    using C = D3DProgramCreators;

    // Null when there is no window render target, no context or no Direct3D 9 device; the compile
    // steps then fail before touching D3DX.
    static IDirect3DDevice9 *Device( const GFXDevice &d )
    {
        const GFXDeviceContext *p = C::WindowContext(d);
        return p ? p->pD3D9Device : nullptr;
    }

    // The code of a program: the precompiled bytes copied into a D3DX buffer, an assembly text
    // ("vs_" / "ps_") assembled, any other text compiled with main and the device's best profile.
    // Error messages are released unread. Null on failure.
    static ID3DXBuffer *Produce( IDirect3DDevice9 *pDevice, const char *pText, const Buffer *pCode, bool bFragment )
    {
        const D3D9EntryPoints &x = D3D9EntryPoints::oTable;
        ID3DXBuffer *pBuffer = nullptr, *pErrors = nullptr;
        HRESULT hr = E_FAIL;
        // Precompiled code wins when both sources are given; pText is then not looked at.
        if (pCode)
        {
            // The D3DX entries are null until LoadD3DX9 succeeds, so each path checks the one it
            // needs before the call.
            if (!x.D3DXCreateBuffer) return nullptr;
            hr = x.D3DXCreateBuffer(pCode->GetDataSize(), &pBuffer);
            if (SUCCEEDED(hr) && pBuffer && pCode->GetDataSize())
            {
                // A buffer smaller than the code is turned into a failure, so the copy cannot run
                // past its end; the shared exit below then releases it.
                if (pBuffer->GetBufferSize() < pCode->GetDataSize()) hr = E_FAIL;
                else std::memcpy(pBuffer->GetBufferPointer(), pCode->GetData(), pCode->GetDataSize());
            }
        }
        else if (!pText)
            return nullptr;
        else if (std::strncmp(pText, bFragment ? "ps_" : "vs_", 3) == 0)
        {
            // Just the first three characters decide, and they must match the stage: a text
            // starting "vs_1_1" is assembled for a vertex program, but would go to the HLSL
            // compiler if bFragment were set.
            if (!x.D3DXAssembleShader) return nullptr;
            hr = x.D3DXAssembleShader(pText, UINT(std::strlen(pText)), nullptr, nullptr, 0, &pBuffer, &pErrors);
        }
        else
        {
            if (!x.D3DXCompileShader) return nullptr;
            const auto pProfileOf = bFragment ? x.D3DXGetPixelShaderProfile : x.D3DXGetVertexShaderProfile;
            // The profile depends on the device, so the same text can compile to different code on
            // another adapter. No profile means no compile.
            const char *pProfile = pProfileOf ? pProfileOf(pDevice) : nullptr;
            if (!pProfile) return nullptr;
            hr = x.D3DXCompileShader(pText, UINT(std::strlen(pText)), nullptr, nullptr, "main", pProfile, 0, &pBuffer, &pErrors, nullptr);
        }
        // Released on success too, since a compile that works can still return warnings here.
        if (pErrors) pErrors->Release();
        if (FAILED(hr) || !pBuffer)
        {
            // A buffer can exist although hr failed, as when it came back too small above.
            if (pBuffer) pBuffer->Release();
            return nullptr;
        }
        return pBuffer;
    }

    // Fills o with the shader and a copy of its code, or returns false with o blank. On success o
    // holds the shader's one reference, which DestroyProgram gives back, and owns pByteCode.
    static bool CompileVertexProgram( GFXDevice &d, GFXDevice::VertexProgram &o, const char *pText, const Buffer *pCode )
    {
        // Started before Produce, so the counted time covers the D3DX work as well as the shader
        // creation.
        Timer t;
        // Reset first, so nothing from an earlier attempt with the same record survives a failure.
        o = GFXDevice::VertexProgram();
        IDirect3DDevice9 *pDevice = Device(d);
        if (!pDevice) return false;
        ID3DXBuffer *pBuffer = Produce(pDevice, pText, pCode, false);
        if (!pBuffer) return false;
        IDirect3DVertexShader9 *pShader = nullptr;
        bool bCreated = SUCCEEDED(pDevice->CreateVertexShader(static_cast<const DWORD *>(pBuffer->GetBufferPointer()), &pShader)) && pShader;
        if (bCreated)
        {
            // The vertex code is kept (its size with it); the size field stays 0 on this back-end
            o.pByteCode = C::CopyCode(pBuffer->GetBufferPointer(), pBuffer->GetBufferSize());
            // Without its code copy the program is not usable to the linked programs, so the new
            // shader is given up as well.
            if (!o.pByteCode) { pShader->Release(); bCreated = false; }
        }
        if (bCreated)
        {
            // Cast to IUnknown before it becomes a handle, because ReleaseObject turns the handle
            // straight back into an IUnknown pointer.
            o.iDeviceID = reinterpret_cast<GFXHandle>(static_cast<IUnknown *>(pShader));
            // Shaders made from precompiled code are counted too; failures are not.
            C::CountCompile(d, t);
        }
        // The shader and the copy no longer need the D3DX buffer, so it goes on both outcomes.
        pBuffer->Release();
        return bCreated;
    }

    // Same path as the vertex step, but no code is kept: the linked record takes just the vertex
    // program's.
    static bool CompileFragmentProgram( GFXDevice &d, GFXDevice::FragmentProgram &o, const char *pText, const Buffer *pCode )
    {
        Timer t;
        o = GFXDevice::FragmentProgram();
        IDirect3DDevice9 *pDevice = Device(d);
        if (!pDevice) return false;
        ID3DXBuffer *pBuffer = Produce(pDevice, pText, pCode, true);
        if (!pBuffer) return false;
        IDirect3DPixelShader9 *pShader = nullptr;
        const bool bCreated = SUCCEEDED(pDevice->CreatePixelShader(static_cast<const DWORD *>(pBuffer->GetBufferPointer()), &pShader)) && pShader;
        if (bCreated)
        {
            o.iDeviceID = reinterpret_cast<GFXHandle>(static_cast<IUnknown *>(pShader));
            C::CountCompile(d, t);
        }
        pBuffer->Release();
        return bCreated;
    }

    // Special programs warn and leave the failed marker. The generic rows keep their defaults, so
    // a failed generic program says nothing and stores nothing.
    static const C::Rows &Rows( )
    {
        static const C::Rows r = []
        {
            C::Rows o;
            o.iVertexOptions    = 0x83;
            o.iFragmentOptions  = 0x23;
            o.oSpecialVertex    = { "Created special vertex program failed : 0x%08x%08x", true };
            o.oSpecialFragment  = { "Created special fragment program failed : 0x%08x%08x", true };
            return o;
        }();
        return r;
    }

    // Adapters that give the shared creators this back-end's rows and the special flag, so their
    // signatures fit the device's table.
    static bool CreateGenericVertexProgram( GFXDevice &d, uint64_t i, const Buffer *p )   { return C::CreateVertexProgram(d, Rows(), false, i, p); }
    static bool CreateSpecialVertexProgram( GFXDevice &d, uint64_t i, const Buffer *p )   { return C::CreateVertexProgram(d, Rows(), true, i, p); }
    static bool CreateGenericFragmentProgram( GFXDevice &d, uint64_t i, const Buffer *p ) { return C::CreateFragmentProgram(d, Rows(), false, i, p); }
    static bool CreateSpecialFragmentProgram( GFXDevice &d, uint64_t i, const Buffer *p ) { return C::CreateFragmentProgram(d, Rows(), true, i, p); }
    static bool CreateGenericLinkedProgram( GFXDevice &d, const uint128 &k )              { return C::CreateLinkedProgram(d, false, k); }
    static bool CreateSpecialLinkedProgram( GFXDevice &d, const uint128 &k )              { return C::CreateLinkedProgram(d, true, k); }
    static bool DestroyProgram( GFXDevice &, GFXHandle iDeviceID )                        { return C::ReleaseObject(iDeviceID); }
};

// Built once on the first call and kept for the life of the process, so the device may hold the
// returned pointer.
const GFXDevice::ProgramBackEnd *GetDirect3D9ProgramBackEnd( )
{
    static const GFXDevice::ProgramBackEnd oBackEnd = []
    {
        GFXDevice::ProgramBackEnd b;
        b.pCompileVertexProgram         = &D3D9ProgramBackEnd::CompileVertexProgram;
        b.pCompileFragmentProgram       = &D3D9ProgramBackEnd::CompileFragmentProgram;
        b.pCreateGenericVertexProgram   = &D3D9ProgramBackEnd::CreateGenericVertexProgram;
        b.pCreateSpecialVertexProgram   = &D3D9ProgramBackEnd::CreateSpecialVertexProgram;
        b.pCreateGenericFragmentProgram = &D3D9ProgramBackEnd::CreateGenericFragmentProgram;
        b.pCreateSpecialFragmentProgram = &D3D9ProgramBackEnd::CreateSpecialFragmentProgram;
        b.pCreateGenericLinkedProgram   = &D3D9ProgramBackEnd::CreateGenericLinkedProgram;
        b.pCreateSpecialLinkedProgram   = &D3D9ProgramBackEnd::CreateSpecialLinkedProgram;
        // One function serves both stages, since either handle is a plain IUnknown reference.
        b.pDestroyVertexProgram         = &D3D9ProgramBackEnd::DestroyProgram;
        b.pDestroyFragmentProgram       = &D3D9ProgramBackEnd::DestroyProgram;
        b.pDestroyLinkedProgram         = &D3DProgramCreators::DestroyLinkedProgram;
        return b;
    }();
    return &oBackEnd;
}

}} // namespace Corvane::EngineCore
