#pragma once
// Direct3D 11 state objects and constant buffers, shared by every device context. Each of the five
// caches (depth-stencil, rasterizer, sampler, blend states and input layouts) maps the CRC-32 of a
// request's packed parameters to the objects made for it; every hit compares the full packed
// request, so two requests whose keys collide never share an object. A repeated request costs one
// CRC-32 and one comparison (the last-used shortcut). A failed creation yields null and is not
// retried while the same request repeats. Everything is released with the device
// (ReleaseD3D11States).

#include "Platform/Direct3D/D3D11.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXDeviceContext;

enum D3D11StateKind : uint32_t
{
    kD3D11DepthStencil = 0, kD3D11Rasterizer, kD3D11Sampler, kD3D11Blend, kD3D11InputLayout, kD3D11StateKindCount
};

ID3D11DepthStencilState *GetDepthStencilState_DX11( ID3D11Device *d, uint32_t bDepthTest, uint32_t bDepthWrite );
ID3D11RasterizerState   *GetRasterizerState_DX11  ( ID3D11Device *d, uint32_t bCull, uint32_t iCullFace, float fSlopeScaledBias );
ID3D11SamplerState      *GetSamplerState_DX11     ( ID3D11Device *d, uint32_t iAddressU, uint32_t iAddressV, uint32_t iMinFilter,
                                                    uint32_t iMagFilter, uint32_t iMaxAnisotropy, uint32_t iBorderColor );
ID3D11BlendState        *GetBlendState_DX11       ( ID3D11Device *d, uint32_t bBlend, uint32_t iSrc, uint32_t iWriteMask,
                                                    uint32_t bSeparateAlpha, uint32_t iDst, uint32_t iAlphaSrc, uint32_t iAlphaDst );
// The layout of the context's stream description for this vertex code
ID3D11InputLayout       *GetInputLayout_DX11      ( const void *pByteCode, const GFXDeviceContext &c, ID3D11Device *d,
                                                    SIZE_T iByteCodeLength );
// The two constant buffers (4096 bytes each), made on first use; null when that fails (retried)
ID3D11Buffer            *GetVertexConstantBuffer_DX11  ( ID3D11Device *d, ID3D11DeviceContext *c, const void *pConstants );
ID3D11Buffer            *GetFragmentConstantBuffer_DX11( ID3D11Device *d, ID3D11DeviceContext *c, const void *pConstants );

// Every cached object and both constant buffers released, the caches emptied
void        ReleaseD3D11States          ( );
uint32_t    GetD3D11StateCount          ( D3D11StateKind e );       // objects made and kept
// The standard CRC-32 of n bytes (reflected 0xEDB88320, start all ones, final complement)
uint32_t    D3D11StateCrc               ( const void *p, uint32_t n );
// Tests: the key of every request passes through this (null: as computed); returns the previous one
using D3D11KeyHook = uint32_t (*)( uint32_t iKey );
D3D11KeyHook SetD3D11StateKeyHook       ( D3D11KeyHook p );

// Descriptions of the requests (exposed for tests)
D3D11_DEPTH_STENCIL_DESC    DepthStencilDesc_DX11   ( uint32_t bDepthTest, uint32_t bDepthWrite );
D3D11_RASTERIZER_DESC       RasterizerDesc_DX11     ( uint32_t bCull, uint32_t iCullFace, float fSlopeScaledBias );
D3D11_SAMPLER_DESC          SamplerDesc_DX11        ( uint32_t iAddressU, uint32_t iAddressV, uint32_t iMaxAnisotropy, uint32_t iBorderColor,
                                                      uint32_t iFeatureLevel );
D3D11_BLEND_DESC            BlendDesc_DX11          ( uint32_t bBlend, uint32_t iSrc, uint32_t iWriteMask, uint32_t bSeparateAlpha,
                                                      uint32_t iDst, uint32_t iAlphaSrc, uint32_t iAlphaDst );
// Input elements of a stream description (at most 9); returns their count
uint32_t                    InputElements_DX11      ( const GFXDeviceContext &c, D3D11_INPUT_ELEMENT_DESC (&a)[9] );
// The packed stream description hashed for input layouts (76 bytes)
constexpr uint32_t kD3D11StreamDescriptionSize = 76;
void                        PackStreamDescription_DX11( const GFXDeviceContext &c, uint8_t (&a)[kD3D11StreamDescriptionSize] );

}} // namespace Corvane::EngineCore
