#pragma once
// The Direct3D 9 and D3DX 9 functions the engine calls, one process-wide table filled by the
// back-end's loaders (tests fill it with stand-ins). An empty entry is a missing function.

#include "Platform/Direct3D/D3D9.h"

namespace Corvane { namespace EngineCore {

struct D3D9EntryPoints
{
    PFN_Direct3DCreate9             Direct3DCreate9             = nullptr;
    PFN_D3DXAssembleShader          D3DXAssembleShader          = nullptr;
    PFN_D3DXCompileShader           D3DXCompileShader           = nullptr;
    PFN_D3DXGetVertexShaderProfile  D3DXGetVertexShaderProfile  = nullptr;
    PFN_D3DXGetPixelShaderProfile   D3DXGetPixelShaderProfile   = nullptr;
    PFN_D3DXCreateBuffer            D3DXCreateBuffer            = nullptr;

    static D3D9EntryPoints oTable;
};

}} // namespace Corvane::EngineCore
