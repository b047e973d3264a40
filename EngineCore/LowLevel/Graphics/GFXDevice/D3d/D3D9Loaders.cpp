/*
 * Looks up Direct3D 9 and D3DX 9 by library and function name at run time and fills the shared
 * D3D9EntryPoints table. The core library and the D3DX library load separately, and each loader
 * first empties the entries it owns, so after a failure they read null. The usability probe
 * fetches its own function pointer and leaves the table alone. The last two functions allocate and
 * free zeroed present parameters.
 */
#include "EngineCore/LowLevel/Graphics/GFXDevice/D3d/D3D9Driver.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/D3d/D3D9EntryPoints.h"
#include "Platform/RuntimeLibraries.h"

#include <cstdio>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

constexpr int   kLogRendering   = 2;
constexpr char  kD3D9Missing[]  = "DirectX 9 may not be installed (d3d9.dll not found)";

// Turns an exported name into a typed pointer. The cast checks nothing, so the caller must pair
// each name with its matching PFN type.
template <typename F> F Fetch( void *hLibrary, const char *pName )
{
    return reinterpret_cast<F>(RuntimeLibraries::GetProcAddress(hLibrary, pName));
}

} // namespace

bool LoadDirect3D9( )
{
    D3D9EntryPoints &t = D3D9EntryPoints::oTable;
    t.Direct3DCreate9 = nullptr;
    void *h = RuntimeLibraries::Load("d3d9.dll");
    if (h == nullptr) { Log::Warning(kLogRendering, kD3D9Missing); return false; }
    t.Direct3DCreate9 = Fetch<PFN_Direct3DCreate9>(h, "Direct3DCreate9");
    if (t.Direct3DCreate9 == nullptr) { RuntimeLibraries::Free(h); return false; }
    return true;                                            // the library stays loaded
}

bool LoadD3DX9( )
{
    D3D9EntryPoints &t = D3D9EntryPoints::oTable;
    auto Clear = [&]( )
    {
        t.D3DXAssembleShader = nullptr; t.D3DXCompileShader = nullptr; t.D3DXGetVertexShaderProfile = nullptr;
        t.D3DXGetPixelShaderProfile = nullptr; t.D3DXCreateBuffer = nullptr;
    };
    Clear();
    // The newest numbered library first
    void *h = nullptr;
    // Tries d3dx9_64.dll, then d3dx9_63.dll and so on down to d3dx9_24.dll, and stops at the first
    // that loads.
    for (int i = 64; i >= 24 && h == nullptr; --i)
    {
        char aName[32];
        std::snprintf(aName, sizeof(aName), "d3dx9_%d.dll", i);
        h = RuntimeLibraries::Load(aName);
    }
    if (h == nullptr)
    {
        Log::Warning(kLogRendering, "DirectX9 utilities may not be installed (d3dx9_??.dll not found)");
        return false;
    }
    t.D3DXAssembleShader         = Fetch<PFN_D3DXAssembleShader>(h, "D3DXAssembleShader");
    t.D3DXCompileShader          = Fetch<PFN_D3DXCompileShader>(h, "D3DXCompileShader");
    t.D3DXGetVertexShaderProfile = Fetch<PFN_D3DXGetVertexShaderProfile>(h, "D3DXGetVertexShaderProfile");
    t.D3DXGetPixelShaderProfile  = Fetch<PFN_D3DXGetPixelShaderProfile>(h, "D3DXGetPixelShaderProfile");
    t.D3DXCreateBuffer           = Fetch<PFN_D3DXCreateBuffer>(h, "D3DXCreateBuffer");
    if (t.D3DXAssembleShader && t.D3DXCompileShader && t.D3DXGetVertexShaderProfile && t.D3DXGetPixelShaderProfile && t.D3DXCreateBuffer)
        return true;
    // One function missing: none is used and no older library is tried
    Clear();
    // Freed only after Clear, since the entries point into this library.
    RuntimeLibraries::Free(h);
    return false;
}

bool IsDirect3D9Usable_DX9( )
{
    void *h = RuntimeLibraries::Load("d3d9.dll");
    if (h == nullptr) { Log::Warning(kLogRendering, kD3D9Missing); return false; }
    bool bUsable = false;
    if (PFN_Direct3DCreate9 pCreate = Fetch<PFN_Direct3DCreate9>(h, "Direct3DCreate9"))
    {
        if (IDirect3D9 *pD3D = pCreate(D3D_SDK_VERSION))
        {
            // A hardware device with an X8R8G8B8 display and an A8R8G8B8 back buffer must pass
            // both full screen (0) and windowed (1).
            bUsable = SUCCEEDED(pD3D->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, 0))
                   && SUCCEEDED(pD3D->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, 1));
            // The interface goes before the library that holds its code.
            pD3D->Release();
        }
    }
    RuntimeLibraries::Free(h);
    return bUsable;
}

bool AllocPresentParameters( D3DPRESENT_PARAMETERS *&pOut )
{
    pOut = Memory::New<D3DPRESENT_PARAMETERS>();
    if (pOut == nullptr) return false;
    // Every field starts at zero, so the caller sets just the ones it needs.
    std::memset(pOut, 0, sizeof(D3DPRESENT_PARAMETERS));
    return true;
}

// Also clears the caller's pointer, so a second call does nothing.
void FreePresentParameters( D3DPRESENT_PARAMETERS *&p )
{
    if (p != nullptr) Memory::Delete(p);
    p = nullptr;
}

}} // namespace Corvane::EngineCore
