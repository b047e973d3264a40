#pragma once
// The Direct3D 9 back-end's process-wide parts that other code reaches.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "Platform/Direct3D/D3D9.h"

namespace Corvane { namespace EngineCore {

// The program back-end of driver 4: shaders through D3DX 9 on the window render target's device
const GFXDevice::ProgramBackEnd *GetDirect3D9ProgramBackEnd( );

// Loaders of the run-time libraries (looked up in RuntimeLibraries only). LoadDirect3D9 fills
// Direct3DCreate9; LoadD3DX9 the five D3DX entries, all or none
bool    LoadDirect3D9           ( );
bool    LoadD3DX9               ( );
// Usable: the run-time is there and the default adapter takes a hardware device with a 32-bit back
// buffer both full screen and windowed; logs the warning when the run-time is missing
bool    IsDirect3D9Usable_DX9   ( );
// A zero-filled block from the counted allocator; false when it cannot be had
bool    AllocPresentParameters  ( D3DPRESENT_PARAMETERS *&pOut );
void    FreePresentParameters   ( D3DPRESENT_PARAMETERS *&p );

// Capability record of a device, with its log lines; false when the identifier or caps cannot be read
bool    QueryCapsDX9            ( GFXDevice::Caps &oCaps, IDirect3DDevice9 *pDevice );
bool    SupportsDXT1Textures    ( IDirect3DDevice9 *pDevice );

// What a present on a lost device does: wait (100 ms), then hand the loss to the kernel. Tests
// replace both; Set returns the previous hooks
struct D3D9LostDeviceHooks
{
    void  (*pfnSleep)               ( uint32_t iMilliseconds );
    bool  (*pfnHandleContextLoss)   ( );
};
D3D9LostDeviceHooks SetD3D9LostDeviceHooks( const D3D9LostDeviceHooks &o );

// Resources: the back-end's variants of the device's resource operations and occlusion queries
void    InstallD3D9ResourceVariants ( GFXDevice::Variants &v );
// The device of the window render target's context (null when there is none)
IDirect3DDevice9 *GetWindowDevice9  ( const GFXDevice &d );
// Texture format of the engine's format (D3DFMT_UNKNOWN for a refused one); 16-bit depth is D24X8
// for render targets and render buffers
D3DFORMAT TextureFormatDX9          ( uint32_t eFormat, bool bRenderTarget );
// Flexible vertex format of a vertex layout; 0 for the layouts without one
DWORD   VertexFormatToFVF           ( uint32_t eVertexFormat );
// Presentation interval 0 to 4 into the window's present parameters (used at the next reset);
// false for any other value and without swap control
bool    SetSwapInterval_DX9         ( GFXDevice &d, int iInterval );
// Reset of the window's device with its present parameters; true when it succeeds
bool    HandleGraphicContextLoss_DX9( GFXDevice &d );

// 0xRRGGBBAA to 0xAARRGGBB
inline D3DCOLOR ToD3DColor( uint32_t iRGBA ) { return (iRGBA >> 8) | (iRGBA << 24); }

}} // namespace Corvane::EngineCore
