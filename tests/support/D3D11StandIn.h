#pragma once
// Recording stand-in of the Direct3D 11 device, immediate context and swap chain, for the back-end
// compiled against our own declarations. Every call of the context and every creation of the device
// is journalled as one line ("CreateBuffer 64 DYNAMIC VB WRITE", "RSSetState rs1", "Draw 6 0");
// objects are named by kind and number ("buf1", "tex1", "srv1", "rtv1", "dsv1", "ds1", "rs1",
// "ss1", "bs1", "il1"). Created descriptions are kept; resources keep host memory behind maps and
// updates (rows of a mapped texture lie at the row length plus iPitchPadding). While one exists,
// "d3d11.dll" and the compilers can be registered in the run-time library registry; the destructor
// empties the registry of them and puts the entry-point table back.
//
//   D3D11StandIn s;
//   context.pD3D11Device = s.Device(); context.pD3D11Context = s.Context();
//   ... s.Count("CreateBlendState") == 1, s.aCalls == { ... }

#include "Platform/Direct3D/D3D11.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class D3D11StandIn
{
public:
                        D3D11StandIn    ( );
                       ~D3D11StandIn    ( );

    ID3D11Device       *Device          ( );
    ID3D11DeviceContext*Context         ( );
    IDXGISwapChain     *SwapChain       ( );

    std::vector<std::string> aCalls;
    size_t              Count           ( const std::string &sPrefix ) const;   // journal lines starting so
    void                Clear           ( )                 { aCalls.clear(); }

    // Run-time libraries: "d3d11.dll" (optionally without its function), "d3dcompiler_<n>.dll",
    // "d3dx11_<n>.dll"
    static void         RegisterDirect3D11( bool bWithCreate = true );
    static void         RegisterCompiler( int iNumber, bool bWithFunction = true );
    static void         RegisterD3DX11  ( int iNumber, bool bWithFunction = true );

    // Scripted outcomes
    D3D_FEATURE_LEVEL   eFeatureLevel       = D3D_FEATURE_LEVEL_11_0;
    int                 iCreateDeviceFailures = 0;      // D3D11CreateDeviceAndSwapChain fails this many times first
    std::string         sFailCreate;                    // creations by this method name answer E_FAIL
    bool                bMapFails           = false;
    bool                bGetBufferFails     = false;
    UINT                iPitchPadding       = 0;

    // What was created
    DXGI_SWAP_CHAIN_DESC oSwapChainDesc     { };
    std::vector<D3D_FEATURE_LEVEL> aRequestedLevels;
    D3D11_DEPTH_STENCIL_DESC oLastDepthStencil { };
    D3D11_RASTERIZER_DESC oLastRasterizer   { };
    D3D11_SAMPLER_DESC  oLastSampler        { };
    D3D11_BLEND_DESC    oLastBlend          { };
    std::vector<D3D11_INPUT_ELEMENT_DESC> aLastElements;
    std::vector<std::string> aLastElementNames;
    D3D11_BUFFER_DESC   oLastBuffer         { };
    D3D11_TEXTURE2D_DESC oLastTexture       { };
    std::vector<D3D11_SUBRESOURCE_DATA> aLastInitialData;
    D3D11_SHADER_RESOURCE_VIEW_DESC oLastShaderView { };
    bool                bLastShaderViewDesc = false;
    D3D11_RENDER_TARGET_VIEW_DESC oLastTargetView { };
    D3D11_DEPTH_STENCIL_VIEW_DESC oLastDepthView { };
    float               aLastClearColor[4]  = { };
    D3D11_BOX           oLastBox            { };
    const void         *pLastSource         = nullptr;  // data of the last UpdateSubresource

    // Host memory of a buffer or of a texture level, its row pitch, a texture's description
    static std::vector<uint8_t> &Memory     ( ID3D11Resource *p, UINT iLevel = 0 );
    static UINT         Pitch               ( ID3D11Resource *p, UINT iLevel = 0 );
    static std::string  Name                ( const IUnknown *p );  // "null" for none
    int                 GetLiveObjects      ( ) const           { return iLive; }
    ID3D11Texture2D    *MakeTexture         ( const D3D11_TEXTURE2D_DESC &o );   // a texture of the device's own

    // Internals reached by the stand-in objects
    static D3D11StandIn *pCurrent;
    int                 iLive               = 0;
    std::map<std::string, int> oNumbers;
    void                Record              ( std::string s )   { aCalls.push_back(std::move(s)); }

private:
    struct Impl;
    std::unique_ptr<Impl> p;
};
