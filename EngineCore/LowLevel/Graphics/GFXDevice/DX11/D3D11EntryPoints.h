#pragma once
// The Direct3D 11 functions the engine calls (the shader compiler, else the D3DX 11 one), one
// process-wide table filled by the back-end's loaders (tests fill it with stand-ins). An empty
// entry is a missing function.

#include "Platform/Direct3D/D3D11.h"

namespace Corvane { namespace EngineCore {

struct D3D11EntryPoints
{
    PFN_D3D11CreateDeviceAndSwapChain D3D11CreateDeviceAndSwapChain = nullptr;
    PFN_D3DCompile                  D3DCompile                  = nullptr;
    PFN_D3DX11CompileFromMemory     D3DX11CompileFromMemory     = nullptr;

    static D3D11EntryPoints oTable;
};

}} // namespace Corvane::EngineCore
