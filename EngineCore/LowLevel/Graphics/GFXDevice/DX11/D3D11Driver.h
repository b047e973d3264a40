#pragma once
// The Direct3D 11 back-end's process-wide parts that other code reaches.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "Platform/Direct3D/D3D11.h"

namespace Corvane { namespace EngineCore {

// The program back-end of driver 5: shaders through the compiler on the window render target's device
const GFXDevice::ProgramBackEnd *GetDirect3D11ProgramBackEnd( );

// A 2D texture's handle: the address of this record (counted memory); the views are null when none
struct D3D11TextureRecord
{
    ID3D11Texture2D            *pTexture    = nullptr;
    ID3D11ShaderResourceView   *pShaderView = nullptr;
    ID3D11RenderTargetView     *pTargetView = nullptr;
    ID3D11DepthStencilView     *pDepthView  = nullptr;
};
inline D3D11TextureRecord *ToTextureRecord( GFXHandle h ) { return reinterpret_cast<D3D11TextureRecord *>(h); }

// Loaders of the run-time libraries (looked up in RuntimeLibraries only)
bool    IsDirect3D11Available   ( );
bool    LoadDirect3D11          ( );
bool    LoadD3DCompiler11       ( );                // always true; warnings only

// Capability record of a device (always true)
bool    QueryCapsDX11           ( GFXDevice::Caps &oCaps, ID3D11Device *pDevice );

// Resources and queries: the back-end's variants of the device's operations
void    InstallD3D11ResourceVariants( GFXDevice::Variants &v );
// Texture format of the engine's format (DXGI_FORMAT_UNKNOWN for a refused one) and its bits a texel
// and block side; depth formats by the feature level
DXGI_FORMAT TextureFormatDX11   ( uint32_t eFormat, uint32_t iFeatureLevel, uint32_t &iBits, uint32_t &iBlock );

}} // namespace Corvane::EngineCore
