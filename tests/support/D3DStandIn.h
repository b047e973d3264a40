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
//
// Direct3D 9 run-time: RegisterDirect3D9() puts "d3d9.dll" (Direct3DCreate9) into the run-time
// library registry, RegisterD3DX9(n) "d3dx9_<n>.dll"; the registry is emptied by the destructor.
// The object and device journal each call with its arguments, by name ("SetRenderState SRCBLEND 5",
// "SetTextureStageState 0 COLOROP 3", "SetTransform WORLD 1 0 0 0 ...", "Release IDirect3D9");
// D3D9StateName and friends give the names. bRecordState = false turns the stand-in into a no-op
// device for benchmarks; pReplay, while set, collects each state and draw call as a closure that
// makes the same call again (the replay baseline of the benchmarks).
//
// Resources keep host memory behind every lock (Memory(p, level)); rows of textures and surfaces lie
// at the row length plus iPitchPadding. Each resource has a journal name: "vb1", "ib1", "tex1",
// "vol1", "surf1" (created surfaces and texture levels, "tex1.0"), "query1", "vs1", "ps1"; the
// device's own surfaces are "backbuffer" and "depthbuffer".

#include "Platform/Direct3D/D3D9.h"
#include "Platform/Direct3D/D3D11.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class D3DStandIn
{
public:
                        D3DStandIn      ( );
                       ~D3DStandIn      ( );

    IDirect3DDevice9   *Device9         ( );
    IDirect3D9         *Direct3D9       ( );                // the object Direct3DCreate9 hands out (a reference)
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

    // Direct3D 9 run-time in the registry; pMissing: one D3DX function left out
    static void         RegisterDirect3D9( );
    static void         RegisterD3DX9   ( int iNumber, const char *pMissing = nullptr );

    // Direct3D 9 scripted outcomes
    bool                bRecordState        = true;     // false: device state calls do nothing at all
    bool                bCreateObjectFails  = false;    // Direct3DCreate9 answers null
    bool                bDisplayModeFails   = false;
    bool                bIdentifierFails    = false;
    bool                bCapsFails          = false;
    bool                bGetDirect3DFails   = false;
    bool                bFullScreenTypeFails= false;    // CheckDeviceType, full screen / windowed
    bool                bWindowedTypeFails  = false;
    bool                bDXT1Unavailable    = false;    // CheckDeviceFormat
    bool                bQueryUnavailable   = false;    // CreateQuery answers D3DERR_NOTAVAILABLE
    int                 iCreateDeviceFailures = 0;      // CreateDevice fails this many times first
    HRESULT             hBeginScene         = S_OK;
    HRESULT             hEndScene           = S_OK;
    HRESULT             hPresent            = S_OK;
    HRESULT             hTestCooperativeLevel = S_OK;
    D3DDISPLAYMODE      oDisplayMode        { 1920, 1080, 60, D3DFMT_X8R8G8B8 };
    D3DCAPS9            oCaps9              { };
    D3DFORMAT           eRenderTargetFormat = D3DFMT_A8R8G8B8;
    D3DFORMAT           eDepthFormat        = D3DFMT_D24S8;
    std::string         sAdapterDescription = "Stand-in adapter";
    std::string         sDriverName         = "standin9.dll";
    D3DPRESENT_PARAMETERS oLastPresentParameters { };   // of the last CreateDevice (and of the last Reset)
    std::vector<std::function<void()>> *pReplay = nullptr;  // see above

    // Resources and draws
    std::string         sFailCreate;                    // creations by this method name answer E_FAIL ("CreateTexture")
    bool                bLockFails          = false;    // Lock, LockRect, LockBox answer E_FAIL
    int                 iLockFailLevel      = -1;       // only LockRect of this texture level fails
    UINT                iPitchPadding       = 0;        // bytes past each locked row
    int                 iGetDataPending     = 0;        // GetData answers S_FALSE this many times first
    DWORD               iQuerySamples       = 0;        // then gives this count
    HRESULT             hGetData            = S_OK;     // and this answer
    HRESULT             hIssue              = S_OK;
    HRESULT             hReset              = S_OK;
    HRESULT             hStretchRect        = S_OK;
    bool                bGetRenderTargetFails = false;
    bool                bGetSurfaceLevelFails = false;
    bool                bGetRenderTargetDataFails = false;
    UINT                iBackBufferWidth    = 640;      // the device's own surfaces, made on first use
    UINT                iBackBufferHeight   = 480;
    const void         *pLastVertices       = nullptr;  // of the last DrawPrimitiveUP / DrawIndexedPrimitiveUP
    const void         *pLastIndices        = nullptr;
    IDirect3DSurface9  *BackBuffer          ( );
    IDirect3DSurface9  *DepthBuffer         ( );
    int                 iResources          = 0;        // names handed out
    // Host memory of a buffer, a texture level, a volume level or a surface
    static std::vector<uint8_t> &Memory     ( IUnknown *p, UINT iLevel = 0 );
    static UINT         Pitch               ( IUnknown *p, UINT iLevel = 0 );   // row pitch of a level
    static std::string  Name                ( const IUnknown *p );              // "null" for none
    void               *pLastFocusWindow    = nullptr;
    int                 iD3D9References     = 0;        // held by others: objects handed out, minus releases
    int                 iDevice9References  = 0;        // devices created, minus releases
    int                 iSurfaceReferences  = 0;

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
    IDirect3DSurface9  *pBackBuffer         = nullptr;
    IDirect3DSurface9  *pDepthBuffer        = nullptr;
    ID3D11Device       *pDevice11;
    IDirect3D9         *pD3D9;
};

// Journal names of the Direct3D 9 enumerations
const char *D3D9StateName   ( D3DRENDERSTATETYPE e );
const char *D3D9StageName   ( D3DTEXTURESTAGESTATETYPE e );
const char *D3D9SamplerName ( D3DSAMPLERSTATETYPE e );
