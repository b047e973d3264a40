#pragma once
// Recording stand-ins of the Direct3D 9 and 11 devices, D3DX 9 and the shader compilers, for the
// back-ends compiled against our own Direct3D declarations. While one exists its functions fill the
// D3D9EntryPoints and D3D11EntryPoints tables (the previous entries come back with its destructor).
// Every call is journalled as one line; outcomes are scripted.
//
//   D3DStandIn s;
//   s.bCompileFails = true;                        // compilers and the assembler answer E_FAIL
//   context.pD3D9Device = s.Device9();
//   ... s.aCalls == { "D3DXCompileShader main vs_3_0 0", ... }
//
// Code made by the stand-in reads "asm" (assembled) or "hlsl <profile>" (compiled); a shader
// creation journals the code it was given. Objects count themselves live until their last release.

#include "Platform/Direct3D/D3D9.h"
#include "Platform/Direct3D/D3D11.h"

#include <memory>
#include <string>
#include <vector>

class D3DStandIn
{
public:
                        D3DStandIn      ( );
                       ~D3DStandIn      ( );

    IDirect3DDevice9   *Device9         ( );
    ID3D11Device       *Device11        ( );
    int                 GetLiveObjects  ( ) const           { return iLiveObjects; }

    // Journal of calls, and a file whose presence each compile records (" dumped" / " not dumped")
    std::vector<std::string> aCalls;
    std::string         sDumpPath;

    // Scripted outcomes
    bool                bCompileFails       = false;    // D3DXAssembleShader, D3DXCompileShader, D3DCompile, D3DX11CompileFromMemory
    bool                bCreateFails        = false;    // every shader creation
    std::string         sRejectedCode;                  // creations from exactly these bytes fail
    bool                bNoD3DCompile       = false;    // the compiler entry missing (D3DX 11 takes over)
    bool                bNoD3DX11Compile    = false;

    // Internals reached by the stand-in objects and functions
    static D3DStandIn  *pCurrent;
    int                 iLiveObjects        = 0;
    void                Record          ( std::string s )   { aCalls.push_back(std::move(s)); }
    std::string         CompileNote     ( ) const;          // " dumped" or " not dumped" (empty without a path)
    bool                Create          ( const char *pKind, const void *p, size_t n );   // journals; false when scripted to fail

private:
    struct Saved;
    std::unique_ptr<Saved> pSaved;
    IDirect3DDevice9   *pDevice9;           // the stand-in's own devices
    ID3D11Device       *pDevice11;
};
