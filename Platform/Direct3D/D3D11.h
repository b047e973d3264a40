/*
 * Carries a frame from plain description records to the screen in Direct3D 11 terms. Shader source
 * goes through a compile function pointer to a blob, whose bytes the device turns into a shader
 * object; buffers, textures and state objects come from the device in the same way, each from its
 * filled record. Textures are bound for sampling or rendering through views, never directly. The
 * context then binds objects by slot, fills them and draws, and the swap chain hands out the back
 * buffer and presents it. Creation reports through HRESULT, whereas most context calls return
 * nothing, so a failed creation has to be caught before its object is bound.
 */
#pragma once
// Direct3D 11, its compiler and D3DX 11 declarations used by the engine (see D3DTypes.h).

#include "Platform/Direct3D/D3DTypes.h"

// The major version sits in the top hexadecimal digit and the minor in the next, so 0xa100 reads
// as 10.1. Levels therefore order as numbers, and a test such as level >= D3D_FEATURE_LEVEL_10_0
// holds for 10.0, 10.1 and 11.0.
enum D3D_FEATURE_LEVEL : uint32_t
{
    D3D_FEATURE_LEVEL_9_1   = 0x9100,
    D3D_FEATURE_LEVEL_9_2   = 0x9200,
    D3D_FEATURE_LEVEL_9_3   = 0x9300,
    D3D_FEATURE_LEVEL_10_0  = 0xa000,
    D3D_FEATURE_LEVEL_10_1  = 0xa100,
    D3D_FEATURE_LEVEL_11_0  = 0xb000,
};

// Compiler flag: accept the older language forms
constexpr UINT D3DCOMPILE_ENABLE_BACKWARDS_COMPATIBILITY = 4096;

// Incomplete on purpose of use: the engine can pass pointers to these, null included, but cannot
// create or dereference one.
struct ID3D11ClassLinkage;
struct ID3D11ClassInstance;

// Formats (DXGI)
enum DXGI_FORMAT : uint32_t
{
    // Only the first value is written out and the rest count up from it, so DXGI_FORMAT_BC1_UNORM
    // is 7 and DXGI_FORMAT_R32_UINT is 14. Inserting a name in the middle renumbers those after
    // it, which matters wherever a number is stored or crosses a binary boundary.
    DXGI_FORMAT_UNKNOWN = 0, DXGI_FORMAT_R32G32B32A32_FLOAT, DXGI_FORMAT_R32G32B32_FLOAT, DXGI_FORMAT_R32G32_FLOAT,
    DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_UINT, DXGI_FORMAT_B8G8R8A8_UNORM, DXGI_FORMAT_BC1_UNORM,
    DXGI_FORMAT_BC2_UNORM, DXGI_FORMAT_BC3_UNORM, DXGI_FORMAT_D24_UNORM_S8_UINT, DXGI_FORMAT_R24G8_TYPELESS,
    DXGI_FORMAT_R24_UNORM_X8_TYPELESS, DXGI_FORMAT_R16_UINT, DXGI_FORMAT_R32_UINT,
};
enum DXGI_MODE_SCANLINE_ORDER : uint32_t { DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED = 0 };
enum DXGI_MODE_SCALING : uint32_t { DXGI_MODE_SCALING_UNSPECIFIED = 0 };
enum DXGI_SWAP_EFFECT : uint32_t { DXGI_SWAP_EFFECT_DISCARD = 0 };
constexpr UINT DXGI_USAGE_RENDER_TARGET_OUTPUT = 0x20;

// A refresh rate is kept as a fraction so that it stays exact: 60 Hz is 60/1, while 59.94 Hz is
// 60000/1001.
struct DXGI_RATIONAL        { UINT Numerator; UINT Denominator; };
struct DXGI_MODE_DESC       { UINT Width; UINT Height; DXGI_RATIONAL RefreshRate; DXGI_FORMAT Format;
                              DXGI_MODE_SCANLINE_ORDER ScanlineOrdering; DXGI_MODE_SCALING Scaling; };
// Count 1 with Quality 0 means no multisampling. A zeroed record has Count 0, which is not a valid
// sample count, so Count must be set even when multisampling is unwanted.
struct DXGI_SAMPLE_DESC     { UINT Count; UINT Quality; };
// With the discard effect the contents of the back buffer are undefined after Present, so each
// frame has to draw everything it shows.
struct DXGI_SWAP_CHAIN_DESC { DXGI_MODE_DESC BufferDesc; DXGI_SAMPLE_DESC SampleDesc; UINT BufferUsage; UINT BufferCount;
                              void *OutputWindow; BOOL Windowed; DXGI_SWAP_EFFECT SwapEffect; UINT Flags; };

// Interface identifiers of the interfaces asked for by identifier
struct IID { uint32_t iValue; };
// Passed to IDXGISwapChain::GetBuffer to say which interface the untyped out pointer will receive;
// the caller's pointer must be of the matching type.
constexpr IID IID_ID3D11Texture2D { 1 };

// The driver type depends on the adapter argument of device creation: an explicit adapter requires
// UNKNOWN, and a null adapter goes with a concrete type such as HARDWARE.
enum D3D_DRIVER_TYPE : uint32_t { D3D_DRIVER_TYPE_UNKNOWN = 0, D3D_DRIVER_TYPE_HARDWARE, D3D_DRIVER_TYPE_REFERENCE,
                                  D3D_DRIVER_TYPE_NULL, D3D_DRIVER_TYPE_SOFTWARE, D3D_DRIVER_TYPE_WARP };
constexpr UINT D3D11_SDK_VERSION = 7;

// Usage decides how data gets in. IMMUTABLE needs its contents at creation, DYNAMIC is rewritten
// through Map, DEFAULT is filled by UpdateSubresource or a copy, and STAGING serves transfers to
// and from the CPU and cannot be bound to the pipeline.
enum D3D11_USAGE : uint32_t { D3D11_USAGE_DEFAULT = 0, D3D11_USAGE_IMMUTABLE, D3D11_USAGE_DYNAMIC, D3D11_USAGE_STAGING };
// Separate bits, or-ed together: a texture both rendered to and sampled has 0x20 | 0x8 = 0x28. A
// constant buffer is the exception, as its flag may not be combined with another.
enum D3D11_BIND_FLAG : uint32_t
{
    D3D11_BIND_VERTEX_BUFFER = 0x1, D3D11_BIND_INDEX_BUFFER = 0x2, D3D11_BIND_CONSTANT_BUFFER = 0x4,
    D3D11_BIND_SHADER_RESOURCE = 0x8, D3D11_BIND_RENDER_TARGET = 0x20, D3D11_BIND_DEPTH_STENCIL = 0x40,
};
constexpr UINT D3D11_CPU_ACCESS_WRITE = 0x10000;
// WRITE_DISCARD (4) gives fresh memory and loses the old contents, so the whole used range must be
// rewritten. WRITE_NO_OVERWRITE (5) keeps them, on the promise that nothing the GPU may still read
// is touched.
enum D3D11_MAP : uint32_t { D3D11_MAP_READ = 1, D3D11_MAP_WRITE, D3D11_MAP_READ_WRITE, D3D11_MAP_WRITE_DISCARD, D3D11_MAP_WRITE_NO_OVERWRITE };
enum D3D11_CLEAR_FLAG : uint32_t { D3D11_CLEAR_DEPTH = 0x1, D3D11_CLEAR_STENCIL = 0x2 };
enum D3D11_SRV_DIMENSION : uint32_t { D3D11_SRV_DIMENSION_TEXTURE2D = 4 };
enum D3D11_RTV_DIMENSION : uint32_t { D3D11_RTV_DIMENSION_TEXTURE2D = 4 };
// The depth view's TEXTURE2D is 3 while the other two dimensions use 4, so a value cannot be
// carried from one kind of view record to another by a cast.
enum D3D11_DSV_DIMENSION : uint32_t { D3D11_DSV_DIMENSION_TEXTURE2D = 3 };
enum D3D11_PRIMITIVE_TOPOLOGY : uint32_t
{
    D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED = 0, D3D11_PRIMITIVE_TOPOLOGY_POINTLIST, D3D11_PRIMITIVE_TOPOLOGY_LINELIST,
    D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP,
};
enum D3D11_COMPARISON_FUNC : uint32_t
{
    // Each value less one is a mask of less (1), equal (2) and greater (4): LESS_EQUAL is 4, and 4
    // - 1 = 3 = 1 | 2. There is no zero member, so a zeroed record holds no valid comparison.
    D3D11_COMPARISON_NEVER = 1, D3D11_COMPARISON_LESS, D3D11_COMPARISON_EQUAL, D3D11_COMPARISON_LESS_EQUAL,
    D3D11_COMPARISON_GREATER, D3D11_COMPARISON_NOT_EQUAL, D3D11_COMPARISON_GREATER_EQUAL, D3D11_COMPARISON_ALWAYS,
};
enum D3D11_DEPTH_WRITE_MASK : uint32_t { D3D11_DEPTH_WRITE_MASK_ZERO = 0, D3D11_DEPTH_WRITE_MASK_ALL = 1 };
enum D3D11_STENCIL_OP : uint32_t { D3D11_STENCIL_OP_KEEP = 1 };
// Fill and cull modes start above zero, so both must be set explicitly in a rasterizer record; a
// zeroed one is not a usable default.
enum D3D11_FILL_MODE : uint32_t { D3D11_FILL_WIREFRAME = 2, D3D11_FILL_SOLID = 3 };
enum D3D11_CULL_MODE : uint32_t { D3D11_CULL_NONE = 1, D3D11_CULL_FRONT, D3D11_CULL_BACK };
enum D3D11_FILTER : uint32_t { D3D11_FILTER_MIN_MAG_MIP_LINEAR = 0x15 };
enum D3D11_TEXTURE_ADDRESS_MODE : uint32_t
{
    D3D11_TEXTURE_ADDRESS_WRAP = 1, D3D11_TEXTURE_ADDRESS_MIRROR, D3D11_TEXTURE_ADDRESS_CLAMP, D3D11_TEXTURE_ADDRESS_BORDER,
};
enum D3D11_BLEND : uint32_t
{
    // Usual transparency is SRC_ALPHA with INV_SRC_ALPHA under ADD: a source of 1.0 at alpha 0.25
    // over 0.5 gives 0.25 + 0.375 = 0.625. The _COLOR factors are not accepted in the alpha fields
    // of a blend record.
    D3D11_BLEND_ZERO = 1, D3D11_BLEND_ONE, D3D11_BLEND_SRC_COLOR, D3D11_BLEND_INV_SRC_COLOR, D3D11_BLEND_SRC_ALPHA,
    D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_DEST_ALPHA, D3D11_BLEND_INV_DEST_ALPHA, D3D11_BLEND_DEST_COLOR,
};
enum D3D11_BLEND_OP : uint32_t { D3D11_BLEND_OP_ADD = 1 };
enum D3D11_INPUT_CLASSIFICATION : uint32_t { D3D11_INPUT_PER_VERTEX_DATA = 0 };
constexpr float D3D11_FLOAT32_MAX = 3.402823466e+38f;

// ByteWidth of a constant buffer must be a multiple of 16, so 68 bytes of constants need a buffer
// of 80.
struct D3D11_BUFFER_DESC        { UINT ByteWidth; D3D11_USAGE Usage; UINT BindFlags; UINT CPUAccessFlags; UINT MiscFlags; UINT StructureByteStride; };
// SysMemPitch is the byte distance between rows of a texture and has no meaning for a buffer. For
// block-compressed formats a row is a row of 4x4 blocks: 256 texels of BC1 are 64 blocks of 8
// bytes, hence 512.
struct D3D11_SUBRESOURCE_DATA   { const void *pSysMem; UINT SysMemPitch; UINT SysMemSlicePitch; };
// MipLevels 0 asks for the full chain down to 1x1, which for 256x64 is 9 levels. Initial data then
// needs one D3D11_SUBRESOURCE_DATA for each level of each array slice.
struct D3D11_TEXTURE2D_DESC     { UINT Width; UINT Height; UINT MipLevels; UINT ArraySize; DXGI_FORMAT Format; DXGI_SAMPLE_DESC SampleDesc;
                                  D3D11_USAGE Usage; UINT BindFlags; UINT CPUAccessFlags; UINT MiscFlags; };
struct D3D11_TEX2D_SRV          { UINT MostDetailedMip; UINT MipLevels; };
struct D3D11_TEX2D_RTV          { UINT MipSlice; };
struct D3D11_TEX2D_DSV          { UINT MipSlice; };
// The view's format may differ from the texture's only within one typeless family. A depth texture
// that is also sampled is created as R24G8_TYPELESS, written through a D24_UNORM_S8_UINT view and
// read through R24_UNORM_X8_TYPELESS.
struct D3D11_SHADER_RESOURCE_VIEW_DESC { DXGI_FORMAT Format; D3D11_SRV_DIMENSION ViewDimension; D3D11_TEX2D_SRV Texture2D; };
struct D3D11_RENDER_TARGET_VIEW_DESC   { DXGI_FORMAT Format; D3D11_RTV_DIMENSION ViewDimension; D3D11_TEX2D_RTV Texture2D; };
struct D3D11_DEPTH_STENCIL_VIEW_DESC   { DXGI_FORMAT Format; D3D11_DSV_DIMENSION ViewDimension; UINT Flags; D3D11_TEX2D_DSV Texture2D; };
// RowPitch can exceed the width times the texel size, so copy row by row and advance by RowPitch
// instead of copying the image as one block.
struct D3D11_MAPPED_SUBRESOURCE { void *pData; UINT RowPitch; UINT DepthPitch; };
// The right, bottom and back edges are exclusive: left 4 and right 12 cover 8 texels. A 2D texture
// still needs front 0 and back 1, since equal edges make the box empty and nothing is copied.
struct D3D11_BOX                { UINT left; UINT top; UINT front; UINT right; UINT bottom; UINT back; };
struct D3D11_VIEWPORT           { float TopLeftX; float TopLeftY; float Width; float Height; float MinDepth; float MaxDepth; };
using D3D11_RECT = RECT;

struct D3D11_DEPTH_STENCILOP_DESC { D3D11_STENCIL_OP StencilFailOp; D3D11_STENCIL_OP StencilDepthFailOp; D3D11_STENCIL_OP StencilPassOp;
                                    D3D11_COMPARISON_FUNC StencilFunc; };
// DepthEnable governs writing as well as testing, so writing depth without rejecting anything
// takes DepthEnable on with D3D11_COMPARISON_ALWAYS.
struct D3D11_DEPTH_STENCIL_DESC { BOOL DepthEnable; D3D11_DEPTH_WRITE_MASK DepthWriteMask; D3D11_COMPARISON_FUNC DepthFunc; BOOL StencilEnable;
                                  uint8_t StencilReadMask; uint8_t StencilWriteMask; D3D11_DEPTH_STENCILOP_DESC FrontFace, BackFace; };
// Zeroing this record turns DepthClipEnable off, which differs from the pipeline's default state.
// Scissor rectangles set on the context have no effect unless ScissorEnable is on.
struct D3D11_RASTERIZER_DESC    { D3D11_FILL_MODE FillMode; D3D11_CULL_MODE CullMode; BOOL FrontCounterClockwise; int32_t DepthBias;
                                  float DepthBiasClamp; float SlopeScaledDepthBias; BOOL DepthClipEnable; BOOL ScissorEnable;
                                  BOOL MultisampleEnable; BOOL AntialiasedLineEnable; };
// A zeroed MaxLOD holds sampling at the most detailed level; D3D11_FLOAT32_MAX leaves the chain
// unlimited.
struct D3D11_SAMPLER_DESC       { D3D11_FILTER Filter; D3D11_TEXTURE_ADDRESS_MODE AddressU, AddressV, AddressW; float MipLODBias;
                                  UINT MaxAnisotropy; D3D11_COMPARISON_FUNC ComparisonFunc; float BorderColor[4]; float MinLOD; float MaxLOD; };
struct D3D11_RENDER_TARGET_BLEND_DESC { BOOL BlendEnable; D3D11_BLEND SrcBlend; D3D11_BLEND DestBlend; D3D11_BLEND_OP BlendOp;
                                        D3D11_BLEND SrcBlendAlpha; D3D11_BLEND DestBlendAlpha; D3D11_BLEND_OP BlendOpAlpha;
                                        uint8_t RenderTargetWriteMask; };
// While IndependentBlendEnable is off, only RenderTarget[0] is read and it applies to each target.
// A RenderTargetWriteMask of zero writes no channel, so it must be set even with blending
// disabled; 0xF writes all four.
struct D3D11_BLEND_DESC         { BOOL AlphaToCoverageEnable; BOOL IndependentBlendEnable; D3D11_RENDER_TARGET_BLEND_DESC RenderTarget[8]; };
// AlignedByteOffset counts bytes from the start of the vertex: after a three-float position at 0,
// a packed colour lies at 12 and texture coordinates at 16.
struct D3D11_INPUT_ELEMENT_DESC { const char *SemanticName; UINT SemanticIndex; DXGI_FORMAT Format; UINT InputSlot; UINT AlignedByteOffset;
                                  D3D11_INPUT_CLASSIFICATION InputSlotClass; UINT InstanceDataStepRate; };

// Objects of a device. The creation and state methods below have bodies that answer failure or do
// nothing, so a stand-in implements only what it is asked for.
struct ID3D11DeviceChild : IUnknown { };
struct ID3D11Resource : ID3D11DeviceChild { };
struct ID3D11Buffer : ID3D11Resource
{
    virtual void    GetDesc             ( D3D11_BUFFER_DESC *pDesc ) = 0;
};
struct ID3D11Texture2D : ID3D11Resource
{
    virtual void    GetDesc             ( D3D11_TEXTURE2D_DESC *pDesc ) = 0;
};
struct ID3D11View : ID3D11DeviceChild
{
    // The returned reference belongs to the caller and has to be released, or the resource
    // outlives its last visible owner.
    virtual void    GetResource         ( ID3D11Resource **ppResource ) = 0;    // a reference, null when none
};
struct ID3D11ShaderResourceView : ID3D11View { };
struct ID3D11RenderTargetView   : ID3D11View { };
struct ID3D11DepthStencilView   : ID3D11View { };
struct ID3D11DepthStencilState  : ID3D11DeviceChild { };
struct ID3D11RasterizerState    : ID3D11DeviceChild { };
struct ID3D11SamplerState       : ID3D11DeviceChild { };
struct ID3D11BlendState         : ID3D11DeviceChild { };
struct ID3D11InputLayout        : ID3D11DeviceChild { };
struct ID3D11VertexShader : ID3D11DeviceChild { };
struct ID3D11PixelShader  : ID3D11DeviceChild { };

// A derived device must supply the two shader methods. The inherited bodies of the others leave
// their out pointers untouched, so callers must test the HRESULT before using the pointer, or
// initialise it to null.
struct ID3D11Device : IUnknown
{
    virtual HRESULT CreateVertexShader  ( const void *pShaderBytecode, SIZE_T iBytecodeLength, ID3D11ClassLinkage *pClassLinkage,
                                          ID3D11VertexShader **ppVertexShader ) = 0;
    virtual HRESULT CreatePixelShader   ( const void *pShaderBytecode, SIZE_T iBytecodeLength, ID3D11ClassLinkage *pClassLinkage,
                                          ID3D11PixelShader **ppPixelShader ) = 0;
    virtual HRESULT CreateBuffer        ( const D3D11_BUFFER_DESC *, const D3D11_SUBRESOURCE_DATA *, ID3D11Buffer ** )       { return E_FAIL; }
    virtual HRESULT CreateTexture2D     ( const D3D11_TEXTURE2D_DESC *, const D3D11_SUBRESOURCE_DATA *, ID3D11Texture2D ** ) { return E_FAIL; }
    virtual HRESULT CreateShaderResourceView( ID3D11Resource *, const D3D11_SHADER_RESOURCE_VIEW_DESC *, ID3D11ShaderResourceView ** ) { return E_FAIL; }
    virtual HRESULT CreateRenderTargetView( ID3D11Resource *, const D3D11_RENDER_TARGET_VIEW_DESC *, ID3D11RenderTargetView ** ) { return E_FAIL; }
    virtual HRESULT CreateDepthStencilView( ID3D11Resource *, const D3D11_DEPTH_STENCIL_VIEW_DESC *, ID3D11DepthStencilView ** ) { return E_FAIL; }
    // Takes the element array, its count, and the compiled vertex shader with its length, because
    // the elements are matched against that shader's inputs.
    virtual HRESULT CreateInputLayout   ( const D3D11_INPUT_ELEMENT_DESC *, UINT, const void *, SIZE_T, ID3D11InputLayout ** ) { return E_FAIL; }
    virtual HRESULT CreateBlendState    ( const D3D11_BLEND_DESC *, ID3D11BlendState ** )               { return E_FAIL; }
    virtual HRESULT CreateDepthStencilState( const D3D11_DEPTH_STENCIL_DESC *, ID3D11DepthStencilState ** ) { return E_FAIL; }
    virtual HRESULT CreateRasterizerState( const D3D11_RASTERIZER_DESC *, ID3D11RasterizerState ** )    { return E_FAIL; }
    virtual HRESULT CreateSamplerState  ( const D3D11_SAMPLER_DESC *, ID3D11SamplerState ** )           { return E_FAIL; }
    virtual D3D_FEATURE_LEVEL GetFeatureLevel( )                                                        { return D3D_FEATURE_LEVEL_11_0; }
};

// In the slot-based setters the first number is the start slot and the second the count. The empty
// bodies make an unimplemented call silent; Map alone returns a failure, and its mapped record is
// then left unset.
struct ID3D11DeviceContext : IUnknown
{
    virtual void    VSSetConstantBuffers( UINT, UINT, ID3D11Buffer *const * )                          { }
    virtual void    PSSetShaderResources( UINT, UINT, ID3D11ShaderResourceView *const * )              { }
    virtual void    PSSetShader         ( ID3D11PixelShader *, ID3D11ClassInstance *const *, UINT )     { }
    virtual void    PSSetSamplers       ( UINT, UINT, ID3D11SamplerState *const * )                    { }
    virtual void    VSSetShader         ( ID3D11VertexShader *, ID3D11ClassInstance *const *, UINT )    { }
    // The arguments are index count, first index and a signed base added to each index: with base
    // 100, index 3 fetches vertex 103.
    virtual void    DrawIndexed         ( UINT, UINT, int32_t )                                         { }
    virtual void    Draw                ( UINT, UINT )                                                  { }
    virtual HRESULT Map                 ( ID3D11Resource *, UINT, D3D11_MAP, UINT, D3D11_MAPPED_SUBRESOURCE * ) { return E_FAIL; }
    virtual void    Unmap               ( ID3D11Resource *, UINT )                                      { }
    virtual void    PSSetConstantBuffers( UINT, UINT, ID3D11Buffer *const * )                          { }
    virtual void    IASetInputLayout    ( ID3D11InputLayout * )                                         { }
    virtual void    IASetVertexBuffers  ( UINT, UINT, ID3D11Buffer *const *, const UINT *, const UINT * ) { }
    virtual void    IASetIndexBuffer    ( ID3D11Buffer *, DXGI_FORMAT, UINT )                           { }
    virtual void    IASetPrimitiveTopology( D3D11_PRIMITIVE_TOPOLOGY )                                  { }
    virtual void    OMSetRenderTargets  ( UINT, ID3D11RenderTargetView *const *, ID3D11DepthStencilView * ) { }
    virtual void    OMSetBlendState     ( ID3D11BlendState *, const float *, UINT )                     { }
    virtual void    OMSetDepthStencilState( ID3D11DepthStencilState *, UINT )                           { }
    virtual void    RSSetState          ( ID3D11RasterizerState * )                                     { }
    virtual void    RSSetViewports      ( UINT, const D3D11_VIEWPORT * )                                { }
    virtual void    RSSetScissorRects   ( UINT, const D3D11_RECT * )                                    { }
    virtual void    CopySubresourceRegion( ID3D11Resource *, UINT, UINT, UINT, UINT, ID3D11Resource *, UINT, const D3D11_BOX * ) { }
    virtual void    UpdateSubresource   ( ID3D11Resource *, UINT, const D3D11_BOX *, const void *, UINT, UINT ) { }
    virtual void    ClearRenderTargetView( ID3D11RenderTargetView *, const float * )                    { }
    virtual void    ClearDepthStencilView( ID3D11DepthStencilView *, UINT, float, uint8_t )             { }
    virtual void    Flush               ( )                                                             { }
};

struct IDXGISwapChain : IUnknown
{
    virtual HRESULT Present             ( UINT, UINT )                                                  { return E_FAIL; }
    // Success gives the caller a reference to the buffer, which must be released before the swap
    // chain's buffers can be resized.
    virtual HRESULT GetBuffer           ( UINT, const IID &, void ** )                                  { return E_FAIL; }
};

using PFN_D3D11CreateDeviceAndSwapChain = HRESULT (*)( void *pAdapter, D3D_DRIVER_TYPE eDriverType, void *pSoftware, UINT iFlags,
                                                       const D3D_FEATURE_LEVEL *pFeatureLevels, UINT nFeatureLevels, UINT iSDKVersion,
                                                       const DXGI_SWAP_CHAIN_DESC *pSwapChainDesc, IDXGISwapChain **ppSwapChain,
                                                       ID3D11Device **ppDevice, D3D_FEATURE_LEVEL *pFeatureLevel,
                                                       ID3D11DeviceContext **ppImmediateContext );

// Macros are passed as an array without a count, so it has to end with an entry whose two pointers
// are null.
struct D3D_SHADER_MACRO { const char *Name; const char *Definition; };
using D3D10_SHADER_MACRO = D3D_SHADER_MACRO;
struct ID3DInclude;
using ID3D10Include = ID3DInclude;
struct ID3DX11ThreadPump;

using PFN_D3DCompile                = HRESULT (*)( const void *pSrcData, SIZE_T iSrcDataSize, const char *pSourceName,
                                                   const D3D_SHADER_MACRO *pDefines, ID3DInclude *pInclude, const char *pEntrypoint,
                                                   const char *pTarget, UINT iFlags1, UINT iFlags2, ID3DBlob **ppCode,
                                                   ID3DBlob **ppErrorMsgs );
using PFN_D3DX11CompileFromMemory   = HRESULT (*)( const char *pSrcData, SIZE_T iSrcDataLen, const char *pFileName,
                                                   const D3D10_SHADER_MACRO *pDefines, ID3D10Include *pInclude,
                                                   const char *pFunctionName, const char *pProfile, UINT iFlags1, UINT iFlags2,
                                                   ID3DX11ThreadPump *pPump, ID3D10Blob **ppShader, ID3D10Blob **ppErrorMsgs,
                                                   HRESULT *pHResult );
