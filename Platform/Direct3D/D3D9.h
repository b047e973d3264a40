/*
 * Lets the engine drive Direct3D 9 from adapter queries through to a presented frame. The object
 * returned by the creation function is asked for modes and formats and then creates the device
 * from a set of presentation parameters. The device makes resources, holds the current
 * fixed-function and shader state, and draws with whatever was last set, between BeginScene and
 * EndScene. Resources are filled through lock and unlock pairs. A lost device interrupts this
 * path: default-pool resources must be released before Reset and made again afterwards. The D3DX
 * function types turn shader text into buffers of code for the device's shader methods.
 */
#pragma once
// Direct3D 9 and D3DX 9 declarations used by the engine (see D3DTypes.h).

#include "Platform/Direct3D/D3DTypes.h"

// Handed to the creation function, which returns null when the runtime does not support this
// version.
constexpr UINT D3D_SDK_VERSION      = 32;
constexpr UINT D3DADAPTER_DEFAULT   = 0;

// Results
constexpr HRESULT D3DERR_NOTAVAILABLE       = HRESULT(0x88760103u);
// A lost device cannot be reset yet, so the caller has to wait and ask again.
// D3DERR_DEVICENOTRESET is the later answer of TestCooperativeLevel that says Reset may now be
// tried.
constexpr HRESULT D3DERR_DEVICELOST         = HRESULT(0x88760101u);
constexpr HRESULT D3DERR_DEVICENOTRESET     = HRESULT(0x88760102u);

enum D3DDEVTYPE : uint32_t { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF, D3DDEVTYPE_SW };

enum D3DFORMAT : uint32_t
{
    // Numbered consecutively from zero, so D3DFMT_D24S8 is 9 and D3DFMT_INDEX32 is 17. Colour,
    // depth, compressed and index formats share one enumeration, and the type system does not stop
    // an index format being passed for a texture.
    D3DFMT_UNKNOWN = 0, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8B8G8R8, D3DFMT_X8B8G8R8, D3DFMT_R5G6B5,
    D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D16, D3DFMT_D32,
    D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5, D3DFMT_INDEX16, D3DFMT_INDEX32,
};

enum D3DRESOURCETYPE : uint32_t { D3DRTYPE_SURFACE = 1, D3DRTYPE_VOLUME, D3DRTYPE_TEXTURE, D3DRTYPE_VOLUMETEXTURE, D3DRTYPE_CUBETEXTURE };
enum D3DQUERYTYPE : uint32_t { D3DQUERYTYPE_EVENT = 8, D3DQUERYTYPE_OCCLUSION = 9 };
enum D3DMULTISAMPLE_TYPE : uint32_t { D3DMULTISAMPLE_NONE = 0 };
enum D3DSWAPEFFECT : uint32_t { D3DSWAPEFFECT_DISCARD = 1, D3DSWAPEFFECT_FLIP, D3DSWAPEFFECT_COPY };

// The intervals are single bits, not counts: THREE is 4 and FOUR is 8. Computing one from a number
// of refreshes takes 1 << (n - 1), so n = 3 gives 4.
constexpr UINT D3DPRESENT_INTERVAL_DEFAULT      = 0;
constexpr UINT D3DPRESENT_INTERVAL_ONE          = 1;
constexpr UINT D3DPRESENT_INTERVAL_TWO          = 2;
constexpr UINT D3DPRESENT_INTERVAL_THREE        = 4;
constexpr UINT D3DPRESENT_INTERVAL_FOUR         = 8;
constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE    = 0x80000000u;

// A success code, so a test for failure alone does not notice it. Polling a query needs a
// comparison with S_OK or S_FALSE to tell a finished result from a pending one.
constexpr HRESULT S_FALSE                       = 1;

// Resources: pools, usages, lock flags
enum D3DPOOL : uint32_t { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2 };
// Render targets, depth surfaces and dynamic resources belong in the default pool, whose contents
// do not survive Reset. Managed resources keep a system copy and are restored by the runtime.
constexpr DWORD D3DUSAGE_RENDERTARGET   = 0x1;
constexpr DWORD D3DUSAGE_DEPTHSTENCIL   = 0x2;
constexpr DWORD D3DUSAGE_WRITEONLY      = 0x8;
constexpr DWORD D3DUSAGE_DYNAMIC        = 0x200;
constexpr DWORD D3DLOCK_READONLY        = 0x10;
// The promise that vertices or indices already used by earlier draws stay untouched, which lets
// the driver skip waiting. Like D3DLOCK_DISCARD it is meant for dynamic resources: append with
// this flag, then discard when the buffer is full.
constexpr DWORD D3DLOCK_NOOVERWRITE     = 0x1000;
constexpr DWORD D3DLOCK_DISCARD         = 0x2000;

// Queries
constexpr DWORD D3DISSUE_END            = 0x1;
// An occlusion query is bracketed by BEGIN and END, while an event query takes END only.
constexpr DWORD D3DISSUE_BEGIN          = 0x2;
// Pushes queued commands to the driver. A loop that polls without it can wait on commands that
// have not been submitted.
constexpr DWORD D3DGETDATA_FLUSH        = 0x1;

// Drawing: primitive types and flexible vertex format bits
enum D3DPRIMITIVETYPE : uint32_t
{
    // Draw calls count primitives, not vertices: 12 triangles use 36 indices as a list but 14 as a
    // strip or fan.
    D3DPT_POINTLIST = 1, D3DPT_LINELIST, D3DPT_LINESTRIP, D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN,
};
// The bits also fix the order in the vertex: position, normal, diffuse, then coordinates. XYZ |
// NORMAL | DIFFUSE | TEX1 is 0x152 and, with two-component coordinates, 12 + 12 + 4 + 8 = 36
// bytes.
constexpr DWORD D3DFVF_XYZ      = 0x002;
constexpr DWORD D3DFVF_NORMAL   = 0x010;
constexpr DWORD D3DFVF_DIFFUSE  = 0x040;
constexpr DWORD D3DFVF_TEX1     = 0x100;
constexpr DWORD D3DFVF_TEX2     = 0x200;
// The texture part is a count held in a bit field, not a set of flags: 0x300 equals TEX1 | TEX2
// yet means three sets. Compare the whole field instead of testing one bit.
constexpr DWORD D3DFVF_TEX3     = 0x300;

// Behaviour flags of CreateDevice
constexpr DWORD D3DCREATE_FPU_PRESERVE              = 0x02;
// Valid only together with hardware vertex processing. Exactly one of the software, hardware and
// mixed flags must be given.
constexpr DWORD D3DCREATE_PUREDEVICE                = 0x10;
constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr DWORD D3DCREATE_MIXED_VERTEXPROCESSING    = 0x80;

// Clear flags
constexpr DWORD D3DCLEAR_TARGET     = 0x1;
constexpr DWORD D3DCLEAR_ZBUFFER    = 0x2;
// Clearing stencil, or depth, fails when the bound depth surface lacks that part, so the flags
// have to follow its format: D24S8 allows both and D24X8 depth only.
constexpr DWORD D3DCLEAR_STENCIL    = 0x4;

struct D3DDISPLAYMODE { UINT Width; UINT Height; UINT RefreshRate; D3DFORMAT Format; };

// Filled by the caller for both CreateDevice and Reset. It is passed by non-const pointer because
// the runtime may write back the values it settled on, such as the back-buffer size.
struct D3DPRESENT_PARAMETERS
{
    // In windowed mode a zero width or height takes the size from the window's client area; full
    // screen needs a real display mode.
    UINT                BackBufferWidth;
    UINT                BackBufferHeight;
    D3DFORMAT           BackBufferFormat;
    UINT                BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD               MultiSampleQuality;
    D3DSWAPEFFECT       SwapEffect;
    void               *hDeviceWindow;
    BOOL                Windowed;
    BOOL                EnableAutoDepthStencil;
    // Read only when EnableAutoDepthStencil is set.
    D3DFORMAT           AutoDepthStencilFormat;
    DWORD               Flags;
    // Must be zero in windowed mode, where the desktop's rate applies.
    UINT                FullScreen_RefreshRateInHz;
    UINT                PresentationInterval;
};

struct D3DADAPTER_IDENTIFIER9
{
    char                Driver[512];
    char                Description[512];
    char                DeviceName[32];
};

struct D3DSURFACE_DESC { D3DFORMAT Format; D3DRESOURCETYPE Type; DWORD Usage; D3DPOOL Pool; UINT Width; UINT Height; };
// Pitch is the byte step from one row to the next and may be larger than the row's data. For the
// DXT formats it spans a row of 4x4 blocks, so a 64-texel-high level has 16 such rows.
struct D3DLOCKED_RECT  { int32_t Pitch; void *pBits; };
struct D3DLOCKED_BOX   { int32_t RowPitch; int32_t SlicePitch; void *pBits; };
// Right, Bottom and Back are exclusive. The order here is Left, Top, Right, Bottom, Front, Back,
// unlike D3D11_BOX, which puts front third, so positional initialisers cannot be shared.
struct D3DBOX          { UINT Left, Top, Right, Bottom, Front, Back; };

// Capability bits read by the engine
constexpr DWORD D3DPTADDRESSCAPS_MIRROR         = 0x02;
constexpr DWORD D3DPTADDRESSCAPS_CLAMP          = 0x04;
constexpr DWORD D3DPTADDRESSCAPS_BORDER         = 0x08;
constexpr DWORD D3DPTEXTURECAPS_VOLUMEMAP       = 0x2000;
constexpr DWORD D3DPTEXTURECAPS_MIPMAP          = 0x4000;
constexpr DWORD D3DPTEXTURECAPS_CUBEMAP         = 0x10000;
// Has the same value as D3DPTEXTURECAPS_VOLUMEMAP. A bit has meaning only against its own D3DCAPS9
// field, here RasterCaps, and testing it against TextureCaps would compile and answer another
// question.
constexpr DWORD D3DPRASTERCAPS_MIPMAPLODBIAS    = 0x2000;
constexpr DWORD D3DPRASTERCAPS_ANISOTROPY       = 0x20000;
constexpr DWORD D3DTEXOPCAPS_MODULATE2X         = 0x10;
constexpr DWORD D3DTEXOPCAPS_ADD                = 0x40;
constexpr DWORD D3DTEXOPCAPS_BUMPENVMAP         = 0x200000;
constexpr DWORD D3DVTXPCAPS_TEXGEN_SPHEREMAP    = 0x100;
constexpr DWORD D3DPMISCCAPS_SEPARATEALPHABLEND = 0x20000;

// The capability subset the engine reads
struct D3DCAPS9
{
    DWORD   PrimitiveMiscCaps;
    DWORD   RasterCaps;
    DWORD   TextureCaps;
    DWORD   TextureAddressCaps;
    DWORD   TextureOpCaps;
    DWORD   VertexProcessingCaps;
    DWORD   MaxTextureWidth;
    DWORD   MaxTextureHeight;
    DWORD   MaxVolumeExtent;
    DWORD   MaxAnisotropy;
    DWORD   MaxSimultaneousTextures;
    DWORD   MaxActiveLights;
    DWORD   MaxStreams;
    float   MaxPointSize;
    // Version 3.0 is 0xFFFE0300, so versions of one kind compare as plain numbers. The pixel
    // shader prefix is higher, which makes 0xFFFF0200 greater than 0xFFFE0300; never compare the
    // two kinds with each other.
    DWORD   VertexShaderVersion;                            // 0xFFFE0000 | major << 8 | minor
    DWORD   MaxVertexShaderConst;
    DWORD   PixelShaderVersion;                             // 0xFFFF0000 | major << 8 | minor
    DWORD   MaxVShaderInstructionsExecuted;
    DWORD   MaxPShaderInstructionsExecuted;
};

// Fixed-function records
struct D3DMATRIX        { float m[4][4]; };
struct D3DVECTOR        { float x, y, z; };
struct D3DCOLORVALUE    { float r, g, b, a; };
struct D3DVIEWPORT9     { DWORD X, Y, Width, Height; float MinZ, MaxZ; };
// The far corner is exclusive: x1 = 10 and x2 = 30 cover 20 pixels.
struct D3DRECT          { int32_t x1, y1, x2, y2; };
struct D3DMATERIAL9     { D3DCOLORVALUE Diffuse, Ambient, Specular, Emissive; float Power; };

enum D3DLIGHTTYPE : uint32_t { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT, D3DLIGHT_DIRECTIONAL };
// Position and Direction are in world space, and which of them is used depends on Type: a
// directional light ignores Position, Range and attenuation.
struct D3DLIGHT9
{
    D3DLIGHTTYPE    Type;
    D3DCOLORVALUE   Diffuse, Specular, Ambient;
    D3DVECTOR       Position, Direction;
    // Brightness is divided by Attenuation0 + Attenuation1 * d + Attenuation2 * d * d: with 1, 0
    // and 0.25 at distance 2 the divisor is 2, leaving half. All three at zero give no usable
    // divisor. Theta and Phi are the full inner and outer cone angles in radians, with Theta not
    // above Phi.
    float           Range, Falloff, Attenuation0, Attenuation1, Attenuation2, Theta, Phi;
};

enum D3DTRANSFORMSTATETYPE : uint32_t
{
    // The matrix of a later texture stage is reached by adding to D3DTS_TEXTURE0, so stage 3 is 16
    // + 3 = 19.
    D3DTS_VIEW = 2, D3DTS_PROJECTION = 3, D3DTS_TEXTURE0 = 16, D3DTS_WORLD = 256,
};

enum D3DRENDERSTATETYPE : uint32_t
{
    D3DRS_ZENABLE = 1, D3DRS_FILLMODE, D3DRS_SHADEMODE, D3DRS_ZWRITEENABLE, D3DRS_ALPHATESTENABLE, D3DRS_SRCBLEND,
    D3DRS_DESTBLEND, D3DRS_CULLMODE, D3DRS_ZFUNC, D3DRS_ALPHAREF, D3DRS_ALPHAFUNC, D3DRS_ALPHABLENDENABLE,
    D3DRS_FOGENABLE, D3DRS_SPECULARENABLE, D3DRS_FOGCOLOR, D3DRS_FOGTABLEMODE, D3DRS_FOGDENSITY, D3DRS_TEXTUREFACTOR,
    D3DRS_LIGHTING, D3DRS_AMBIENT, D3DRS_COLORVERTEX, D3DRS_LOCALVIEWER, D3DRS_NORMALIZENORMALS,
    D3DRS_DIFFUSEMATERIALSOURCE, D3DRS_SPECULARMATERIALSOURCE, D3DRS_AMBIENTMATERIALSOURCE,
    D3DRS_EMISSIVEMATERIALSOURCE, D3DRS_COLORWRITEENABLE, D3DRS_SLOPESCALEDEPTHBIAS, D3DRS_ANTIALIASEDLINEENABLE,
    // One past the last state, which is 30, so this is 31. An array of this size can be indexed
    // directly by state, with element 0 unused because numbering starts at 1.
    D3DRS_COUNT
};

enum D3DBLEND : uint32_t
{
    D3DBLEND_ZERO = 1, D3DBLEND_ONE, D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
    D3DBLEND_DESTCOLOR,
};
enum D3DCMPFUNC : uint32_t { D3DCMP_LESSEQUAL = 4, D3DCMP_GREATER = 5 };
enum D3DCULL : uint32_t { D3DCULL_NONE = 1, D3DCULL_CW, D3DCULL_CCW };
enum D3DFOGMODE : uint32_t { D3DFOG_NONE = 0, D3DFOG_EXP, D3DFOG_EXP2, D3DFOG_LINEAR };
// Chooses whether a lighting term comes from the material or a vertex colour. The choice takes
// effect only with both D3DRS_LIGHTING and D3DRS_COLORVERTEX on.
enum D3DMATERIALCOLORSOURCE : uint32_t { D3DMCS_MATERIAL = 0, D3DMCS_COLOR1, D3DMCS_COLOR2 };
enum D3DSHADEMODE : uint32_t { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD };
enum D3DFILLMODE : uint32_t { D3DFILL_POINT = 1, D3DFILL_WIREFRAME, D3DFILL_SOLID };

enum D3DTEXTURESTAGESTATETYPE : uint32_t
{
    D3DTSS_COLOROP = 1, D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2,
    D3DTSS_BUMPENVMAT00, D3DTSS_BUMPENVMAT01, D3DTSS_BUMPENVMAT10, D3DTSS_BUMPENVMAT11, D3DTSS_TEXCOORDINDEX,
    // COLORARG0 and ALPHAARG0 are the third operand, needed by three-input operations such as
    // D3DTOP_LERP.
    D3DTSS_TEXTURETRANSFORMFLAGS, D3DTSS_COLORARG0, D3DTSS_ALPHAARG0,
};
enum D3DTEXTUREOP : uint32_t
{
    // Stages run in order and the first with a colour operation of DISABLE ends the chain, so
    // disabling stage 1 also switches off stage 2 and beyond.
    D3DTOP_DISABLE = 1, D3DTOP_SELECTARG1, D3DTOP_MODULATE, D3DTOP_MODULATE2X, D3DTOP_ADD, D3DTOP_LERP, D3DTOP_BUMPENVMAP,
};
// Texture arguments; the replicate flag is or-ed in
constexpr DWORD D3DTA_DIFFUSE           = 0;
constexpr DWORD D3DTA_CURRENT           = 1;
constexpr DWORD D3DTA_TEXTURE           = 2;
constexpr DWORD D3DTA_TFACTOR           = 3;
// Copies the argument's alpha into its colour channels: D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE is
// 0x22.
constexpr DWORD D3DTA_ALPHAREPLICATE    = 0x20;
// Coordinate index: the set in the low bits, the generation or-ed in
constexpr DWORD D3DTSS_TCI_PASSTHRU                 = 0;
constexpr DWORD D3DTSS_TCI_CAMERASPACENORMAL        = 0x10000;
// Generated coordinates for set 1 are 0x20000 | 1 = 0x20001; the low part still selects the
// wrapping mode when nothing is read from the vertex.
constexpr DWORD D3DTSS_TCI_CAMERASPACEPOSITION      = 0x20000;
enum D3DTEXTURETRANSFORMFLAGS : uint32_t
{
    // PROJECTED is or-ed onto a count and divides by the last counted element: COUNT3 | PROJECTED
    // is 259 and yields two coordinates, each divided by the third.
    D3DTTFF_DISABLE = 0, D3DTTFF_COUNT1, D3DTTFF_COUNT2, D3DTTFF_COUNT3, D3DTTFF_COUNT4, D3DTTFF_PROJECTED = 256,
};

enum D3DSAMPLERSTATETYPE : uint32_t
{
    D3DSAMP_ADDRESSU = 1, D3DSAMP_ADDRESSV, D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER, D3DSAMP_MAXANISOTROPY,
};
enum D3DTEXTUREADDRESS : uint32_t { D3DTADDRESS_WRAP = 1, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP, D3DTADDRESS_BORDER };
// NONE is meaningful for the mip filter, where it turns mipmapping off and samples the top level.
enum D3DTEXTUREFILTERTYPE : uint32_t { D3DTEXF_NONE = 0, D3DTEXF_POINT, D3DTEXF_LINEAR };

// Interfaces
struct IDirect3DDevice9;
struct IDirect3DVertexShader9 : IUnknown { };
struct IDirect3DPixelShader9  : IUnknown { };
struct IDirect3DBaseTexture9  : IUnknown { };
struct IDirect3DQuery9 : IUnknown
{
    virtual HRESULT Issue               ( DWORD iFlags ) = 0;
    // Answers without waiting, so the caller decides whether to poll again or go on; pData is to
    // be read only after S_OK.
    virtual HRESULT GetData             ( void *pData, DWORD iSize, DWORD iFlags ) = 0;   // S_FALSE while pending
};
struct IDirect3DSurface9 : IUnknown
{
    virtual HRESULT GetDesc             ( D3DSURFACE_DESC *pDesc ) = 0;
    // A null rectangle locks the whole surface. Each successful lock needs its unlock before the
    // surface is used for drawing or copying.
    virtual HRESULT LockRect            ( D3DLOCKED_RECT *pLocked, const RECT *pRect, DWORD iFlags ) = 0;
    virtual HRESULT UnlockRect          ( ) = 0;
};
struct IDirect3DVertexBuffer9 : IUnknown
{
    // Offset and size are in bytes, and zero for both locks the whole buffer.
    virtual HRESULT Lock                ( UINT iOffset, UINT iSize, void **ppData, DWORD iFlags ) = 0;
    virtual HRESULT Unlock              ( ) = 0;
};
struct IDirect3DIndexBuffer9 : IUnknown
{
    virtual HRESULT Lock                ( UINT iOffset, UINT iSize, void **ppData, DWORD iFlags ) = 0;
    virtual HRESULT Unlock              ( ) = 0;
};
struct IDirect3DTexture9 : IDirect3DBaseTexture9
{
    virtual HRESULT LockRect            ( UINT iLevel, D3DLOCKED_RECT *pLocked, const RECT *pRect, DWORD iFlags ) = 0;
    virtual HRESULT UnlockRect          ( UINT iLevel ) = 0;
    virtual HRESULT GetSurfaceLevel     ( UINT iLevel, IDirect3DSurface9 **ppSurface ) = 0;   // a reference for the caller
};
struct IDirect3DVolumeTexture9 : IDirect3DBaseTexture9
{
    virtual HRESULT LockBox             ( UINT iLevel, D3DLOCKED_BOX *pLocked, const D3DBOX *pBox, DWORD iFlags ) = 0;
    virtual HRESULT UnlockBox           ( UINT iLevel ) = 0;
};

struct IDirect3D9 : IUnknown
{
    virtual HRESULT GetAdapterIdentifier( UINT iAdapter, DWORD iFlags, D3DADAPTER_IDENTIFIER9 *pIdentifier ) = 0;
    virtual HRESULT GetAdapterDisplayMode( UINT iAdapter, D3DDISPLAYMODE *pMode ) = 0;
    virtual HRESULT CheckDeviceType     ( UINT iAdapter, D3DDEVTYPE eType, D3DFORMAT eDisplayFormat, D3DFORMAT eBackBufferFormat,
                                          BOOL bWindowed ) = 0;
    // Asks whether a format works for a given usage and resource type under a display format, so
    // the answer has to be taken again when the adapter format changes.
    virtual HRESULT CheckDeviceFormat   ( UINT iAdapter, D3DDEVTYPE eType, D3DFORMAT eAdapterFormat, DWORD iUsage,
                                          D3DRESOURCETYPE eResourceType, D3DFORMAT eCheckFormat ) = 0;
    virtual HRESULT CreateDevice        ( UINT iAdapter, D3DDEVTYPE eType, void *pFocusWindow, DWORD iBehaviorFlags,
                                          D3DPRESENT_PARAMETERS *pParameters, IDirect3DDevice9 **ppDevice ) = 0;
};

struct IDirect3DDevice9 : IUnknown
{
    virtual HRESULT CreateVertexShader  ( const DWORD *pFunction, IDirect3DVertexShader9 **ppShader ) = 0;
    virtual HRESULT CreatePixelShader   ( const DWORD *pFunction, IDirect3DPixelShader9 **ppShader ) = 0;

    virtual HRESULT TestCooperativeLevel( ) = 0;
    virtual HRESULT GetDirect3D         ( IDirect3D9 **ppD3D9 ) = 0;            // a reference for the caller
    virtual HRESULT GetDeviceCaps       ( D3DCAPS9 *pCaps ) = 0;
    // Adds a reference that the caller must release. One kept across Reset makes the reset fail,
    // as the back buffer is still held.
    virtual HRESULT GetRenderTarget     ( DWORD iIndex, IDirect3DSurface9 **ppSurface ) = 0;
    virtual HRESULT GetDepthStencilSurface( IDirect3DSurface9 **ppSurface ) = 0;
    virtual HRESULT CreateQuery         ( D3DQUERYTYPE eType, IDirect3DQuery9 **ppQuery ) = 0;  // null: availability only
    virtual HRESULT BeginScene          ( ) = 0;
    virtual HRESULT EndScene            ( ) = 0;
    virtual HRESULT Present             ( const RECT *pSource, const RECT *pDest, void *pDestWindow, const void *pDirtyRegion ) = 0;
    virtual HRESULT Clear               ( DWORD iCount, const D3DRECT *pRects, DWORD iFlags, D3DCOLOR iColor, float fZ, DWORD iStencil ) = 0;
    virtual HRESULT SetViewport         ( const D3DVIEWPORT9 *pViewport ) = 0;
    virtual HRESULT SetTransform        ( D3DTRANSFORMSTATETYPE eState, const D3DMATRIX *pMatrix ) = 0;
    virtual HRESULT SetMaterial         ( const D3DMATERIAL9 *pMaterial ) = 0;
    virtual HRESULT SetLight            ( DWORD iIndex, const D3DLIGHT9 *pLight ) = 0;
    virtual HRESULT LightEnable         ( DWORD iIndex, BOOL bEnable ) = 0;
    // Each state travels as a DWORD, so float states are passed by bit pattern: 1.0f goes in as
    // 0x3F800000, and a numeric cast to 1 would set a tiny value.
    virtual HRESULT SetRenderState      ( D3DRENDERSTATETYPE eState, DWORD iValue ) = 0;
    virtual HRESULT SetTexture          ( DWORD iStage, IDirect3DBaseTexture9 *pTexture ) = 0;
    virtual HRESULT SetTextureStageState( DWORD iStage, D3DTEXTURESTAGESTATETYPE eType, DWORD iValue ) = 0;
    virtual HRESULT SetSamplerState     ( DWORD iSampler, D3DSAMPLERSTATETYPE eType, DWORD iValue ) = 0;

    // Resources (the shared-handle argument is always null here)
    virtual HRESULT Reset               ( D3DPRESENT_PARAMETERS *pParameters ) = 0;
    virtual HRESULT CreateVertexBuffer  ( UINT iLength, DWORD iUsage, DWORD iFVF, D3DPOOL ePool, IDirect3DVertexBuffer9 **ppBuffer,
                                          void **pShared ) = 0;
    virtual HRESULT CreateIndexBuffer   ( UINT iLength, DWORD iUsage, D3DFORMAT eFormat, D3DPOOL ePool, IDirect3DIndexBuffer9 **ppBuffer,
                                          void **pShared ) = 0;
    // iLevels 0 builds the full mip chain, and 1 a single level.
    virtual HRESULT CreateTexture       ( UINT iWidth, UINT iHeight, UINT iLevels, DWORD iUsage, D3DFORMAT eFormat, D3DPOOL ePool,
                                          IDirect3DTexture9 **ppTexture, void **pShared ) = 0;
    virtual HRESULT CreateVolumeTexture ( UINT iWidth, UINT iHeight, UINT iDepth, UINT iLevels, DWORD iUsage, D3DFORMAT eFormat,
                                          D3DPOOL ePool, IDirect3DVolumeTexture9 **ppTexture, void **pShared ) = 0;
    virtual HRESULT CreateRenderTarget  ( UINT iWidth, UINT iHeight, D3DFORMAT eFormat, D3DMULTISAMPLE_TYPE eMultiSample,
                                          DWORD iQuality, BOOL bLockable, IDirect3DSurface9 **ppSurface, void **pShared ) = 0;
    virtual HRESULT CreateDepthStencilSurface( UINT iWidth, UINT iHeight, D3DFORMAT eFormat, D3DMULTISAMPLE_TYPE eMultiSample,
                                          DWORD iQuality, BOOL bDiscard, IDirect3DSurface9 **ppSurface, void **pShared ) = 0;
    virtual HRESULT CreateOffscreenPlainSurface( UINT iWidth, UINT iHeight, D3DFORMAT eFormat, D3DPOOL ePool,
                                          IDirect3DSurface9 **ppSurface, void **pShared ) = 0;
    // Setting target 0 also resets the viewport to the whole surface, so SetViewport has to come
    // after it.
    virtual HRESULT SetRenderTarget     ( DWORD iIndex, IDirect3DSurface9 *pSurface ) = 0;
    virtual HRESULT SetDepthStencilSurface( IDirect3DSurface9 *pSurface ) = 0;
    virtual HRESULT StretchRect         ( IDirect3DSurface9 *pSource, const RECT *pSourceRect, IDirect3DSurface9 *pDest,
                                          const RECT *pDestRect, D3DTEXTUREFILTERTYPE eFilter ) = 0;
    // The destination must be a system-memory surface of the same size and format as the target.
    // The call is the way to read back a target that cannot be locked.
    virtual HRESULT GetRenderTargetData ( IDirect3DSurface9 *pRenderTarget, IDirect3DSurface9 *pDest ) = 0;

    // Drawing
    virtual HRESULT SetVertexShader     ( IDirect3DVertexShader9 *pShader ) = 0;
    virtual HRESULT SetPixelShader      ( IDirect3DPixelShader9 *pShader ) = 0;
    virtual HRESULT SetStreamSource     ( UINT iStream, IDirect3DVertexBuffer9 *pBuffer, UINT iOffset, UINT iStride ) = 0;
    virtual HRESULT SetIndices          ( IDirect3DIndexBuffer9 *pBuffer ) = 0;
    virtual HRESULT SetFVF              ( DWORD iFVF ) = 0;
    virtual HRESULT DrawPrimitive       ( D3DPRIMITIVETYPE eType, UINT iStartVertex, UINT iPrimitiveCount ) = 0;
    // iMinVertexIndex is relative to the base: with base 100, minimum 0 and 24 vertices, the draw
    // may touch vertices 100 to 123.
    virtual HRESULT DrawIndexedPrimitive( D3DPRIMITIVETYPE eType, int32_t iBaseVertexIndex, UINT iMinVertexIndex, UINT iNumVertices,
                                          UINT iStartIndex, UINT iPrimitiveCount ) = 0;
    // Reads the vertices straight from the caller's memory and leaves stream 0 unset afterwards,
    // so SetStreamSource is needed again before a buffered draw. The indexed form clears the index
    // buffer binding too.
    virtual HRESULT DrawPrimitiveUP     ( D3DPRIMITIVETYPE eType, UINT iPrimitiveCount, const void *pVertices, UINT iStride ) = 0;
    virtual HRESULT DrawIndexedPrimitiveUP( D3DPRIMITIVETYPE eType, UINT iMinVertexIndex, UINT iNumVertices, UINT iPrimitiveCount,
                                          const void *pIndices, D3DFORMAT eIndexFormat, const void *pVertices, UINT iStride ) = 0;
};

using PFN_Direct3DCreate9 = IDirect3D9 *(*)( UINT iSDKVersion );

// D3DX 9 utilities
struct ID3DXBuffer : IUnknown
{
    virtual void   *GetBufferPointer    ( ) = 0;
    virtual DWORD   GetBufferSize       ( ) = 0;
};
struct ID3DXInclude;
struct ID3DXConstantTable;
// Arrays of these carry no count and end with an entry of two null pointers.
struct D3DXMACRO { const char *Name; const char *Definition; };

using PFN_D3DXAssembleShader            = HRESULT (*)( const char *pSrcData, UINT iSrcDataLen, const D3DXMACRO *pDefines,
                                                       ID3DXInclude *pInclude, DWORD iFlags, ID3DXBuffer **ppShader,
                                                       ID3DXBuffer **ppErrorMsgs );
using PFN_D3DXCompileShader             = HRESULT (*)( const char *pSrcData, UINT iSrcDataLen, const D3DXMACRO *pDefines,
                                                       ID3DXInclude *pInclude, const char *pFunctionName, const char *pProfile,
                                                       DWORD iFlags, ID3DXBuffer **ppShader, ID3DXBuffer **ppErrorMsgs,
                                                       ID3DXConstantTable **ppConstantTable );
using PFN_D3DXGetVertexShaderProfile    = const char *(*)( IDirect3DDevice9 *pDevice );
using PFN_D3DXGetPixelShaderProfile     = const char *(*)( IDirect3DDevice9 *pDevice );
using PFN_D3DXCreateBuffer              = HRESULT (*)( DWORD iNumBytes, ID3DXBuffer **ppBuffer );
