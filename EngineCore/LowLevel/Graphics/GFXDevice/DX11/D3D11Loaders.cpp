// Direct3D 11 run-time libraries, looked up in the in-process registry only.
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/DX11/D3D11Driver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/DX11/D3D11EntryPoints.h"
#include "Platform/RuntimeLibraries.h"

#include <cstdio>

namespace Corvane { namespace EngineCore {

namespace {
constexpr int kLogRendering = 2;
constexpr char kNoDirect3D11[] = "DirectX 11 may not be installed (d3d11.dll not found)";

// The first of "<pattern>" for the numbers 64 down to 24 that loads; null when none
void *LoadNumbered( const char *pPattern )
{
    for (int i = 64; i >= 24; --i)
    {
        char aName[32];
        std::snprintf(aName, sizeof(aName), pPattern, i);
        if (void *h = RuntimeLibraries::Load(aName)) return h;
    }
    return nullptr;
}
}

// Only a probe: it loads the library, checks that the creation function is exported, and frees the
// handle again without touching the entry table.
bool IsDirect3D11Available( )
{
    void *h = RuntimeLibraries::Load("d3d11.dll");
    if (h == nullptr)
    {
        Log::Warning(kLogRendering, kNoDirect3D11);
        return false;
    }
    const bool b = RuntimeLibraries::GetProcAddress(h, "D3D11CreateDeviceAndSwapChain") != nullptr;
    RuntimeLibraries::Free(h);
    return b;
}

bool LoadDirect3D11( )
{
    D3D11EntryPoints &t = D3D11EntryPoints::oTable;
    // Cleared before loading, so a failed call leaves an empty entry rather than a pointer from an
    // earlier load.
    t.D3D11CreateDeviceAndSwapChain = nullptr;
    void *h = RuntimeLibraries::Load("d3d11.dll");
    if (h == nullptr)
    {
        Log::Warning(kLogRendering, kNoDirect3D11);
        return false;
    }
    t.D3D11CreateDeviceAndSwapChain = reinterpret_cast<PFN_D3D11CreateDeviceAndSwapChain>(RuntimeLibraries::GetProcAddress(h, "D3D11CreateDeviceAndSwapChain"));
    if (t.D3D11CreateDeviceAndSwapChain == nullptr)
    {
        RuntimeLibraries::Free(h);
        return false;
    }
    // The handle is deliberately not freed on success, since the stored function pointer is valid
    // only while the library stays loaded.
    return true;
}

// Fills at most one of the two entries. As the result does not show which, callers have to look at
// the table: both entries null means there is no compiler.
bool LoadD3DCompiler11( )
{
    D3D11EntryPoints &t = D3D11EntryPoints::oTable;
    t.D3DCompile = nullptr;
    t.D3DX11CompileFromMemory = nullptr;
    if (void *h = LoadNumbered("d3dcompiler_%d.dll"))
    {
        t.D3DCompile = reinterpret_cast<PFN_D3DCompile>(RuntimeLibraries::GetProcAddress(h, "D3DCompile"));
        if (t.D3DCompile != nullptr) return true;
        // A library without D3DCompile is released, and control goes on to the D3DX 11 lookup just
        // as when no compiler library was found, but without the warning.
        RuntimeLibraries::Free(h);
    }
    else Log::Warning(kLogRendering, "Direct3D compiler may not be installed (d3dcompiler_??.dll not found)");
    void *h = LoadNumbered("d3dx11_%d.dll");
    if (h == nullptr)
    {
        Log::Warning(kLogRendering, "DirectX 11 utilities may not be installed (d3dx11_??.dll not found)");
        return true;
    }
    t.D3DX11CompileFromMemory = reinterpret_cast<PFN_D3DX11CompileFromMemory>(RuntimeLibraries::GetProcAddress(h, "D3DX11CompileFromMemory"));
    // The library is kept only if it supplied the function; otherwise its handle is given back and
    // the entry stays null.
    if (t.D3DX11CompileFromMemory == nullptr) RuntimeLibraries::Free(h);
    return true;
}

}} // namespace Corvane::EngineCore
