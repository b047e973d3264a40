/*
 * Fills the engine's capability record from a Direct3D 9 device and logs what it found.
 * QueryCapsDX9 resets the record, reads the adapter identifier and device caps, takes the bit
 * depths of the current surfaces through ColorBits and DepthBits, then sets limits and features
 * and hands the result to LogCaps. Some entries come from the device, others are constants of this
 * back-end. Interfaces obtained from the device are counted references, so each one got is
 * released on every path.
 */
#include "EngineCore/LowLevel/Graphics/GFXDevice/D3d/D3D9Driver.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <algorithm>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

constexpr int   kLogRendering   = 2;
constexpr char  kSeparator[]    = "--------------------------------------------";

const char *YesNo( bool b ) { return b ? "Yes" : "No"; }

// Colour bits (red, green, blue, alpha) of a render-target format, depth and stencil of a depth format
void ColorBits( D3DFORMAT e, uint8_t *p )
{
    // A format not listed writes nothing, so the caller's bytes must be zeroed beforehand; an
    // unknown format then reads as 0 bits.
    switch (e)
    {
    case D3DFMT_A8R8G8B8: case D3DFMT_A8B8G8R8: p[0] = 8; p[1] = 8; p[2] = 8; p[3] = 8; break;
    // The X formats have the same pixel size as their A counterparts, but the spare bits hold no
    // alpha and count as 0.
    case D3DFMT_X8R8G8B8: case D3DFMT_X8B8G8R8: p[0] = 8; p[1] = 8; p[2] = 8; p[3] = 0; break;
    case D3DFMT_R5G6B5:                         p[0] = 5; p[1] = 6; p[2] = 5; p[3] = 0; break;
    case D3DFMT_X1R5G5B5:                       p[0] = 5; p[1] = 5; p[2] = 5; p[3] = 0; break;
    case D3DFMT_A1R5G5B5:                       p[0] = 5; p[1] = 5; p[2] = 5; p[3] = 1; break;
    default:                                    break;
    }
}

// Writes two bytes, depth then stencil. As in ColorBits, a format not listed leaves them as they
// were.
void DepthBits( D3DFORMAT e, uint8_t *p )
{
    switch (e)
    {
    case D3DFMT_D24S8:  p[0] = 24; p[1] = 8; break;
    case D3DFMT_D24X8:  p[0] = 24; p[1] = 0; break;
    case D3DFMT_D16:    p[0] = 16; p[1] = 0; break;
    default:            break;
    }
}

// Needs c already filled, since it prints the record's adjusted values: the texture units shown
// are those after the cap of 8. The shader lines are read straight from d.
void LogCaps( const GFXDevice::Caps &c, const D3DCAPS9 &d )
{
    Log::Message (kLogRendering, kSeparator);
    Log::Message (kLogRendering, "GPU Max Capabilities :");
    Log::Message (kLogRendering, kSeparator);
    Log::MessageF(kLogRendering, "GPU Max Texture Units : %d", c.iMaxTextureUnits);
    Log::MessageF(kLogRendering, "GPU Max Hardware Lights : %d", c.iMaxLights);
    Log::Message (kLogRendering, kSeparator);
    Log::MessageF(kLogRendering, "GPU Max Texture Size : %d (%d cubemaps)", c.iMaxTextureSize, c.iMaxCubeMapTextureSize);
    Log::MessageF(kLogRendering, "GPU Max Point Size : %d", c.iMaxPointSize);
    Log::MessageF(kLogRendering, "GPU Min Line Width : %.2f", double(c.fMinLineWidth));
    Log::MessageF(kLogRendering, "GPU Max Line Width : %.2f", double(c.fMaxLineWidth));
    Log::MessageF(kLogRendering, "GPU Max Elements Vertices : %d", c.iMaxElementsVertices);
    Log::MessageF(kLogRendering, "GPU Max Elements Indices : %d", c.iMaxElementsIndices);
    Log::MessageF(kLogRendering, "GPU Max Vertex Streams : %d", c.iMaxVertexStreams);
    Log::Message (kLogRendering, kSeparator);
    Log::MessageF(kLogRendering, "GPU Conformant SphereMap support : %s", YesNo(c.bSphereMapTexGen));
    Log::MessageF(kLogRendering, "GPU Occlusion Query support : %s", YesNo(c.bOcclusionQueries));
    Log::MessageF(kLogRendering, "GPU Edge Clamp support : %s", YesNo(c.bTextureEdgeClamp));
    Log::MessageF(kLogRendering, "GPU Border Clamp support : %s", YesNo(c.bTextureBorderClamp));
    Log::Message (kLogRendering, kSeparator);
    // Direct3D packs a shader version with the major number in bits 8 to 15 and the minor in bits
    // 0 to 7: 0xFFFE0300 prints as 3.0. The high word marks the shader type and is masked off.
    Log::MessageF(kLogRendering, "GPU Max Vertex Shader Version : %d.%d", int((d.VertexShaderVersion >> 8) & 0xFF), int(d.VertexShaderVersion & 0xFF));
    Log::MessageF(kLogRendering, "GPU Max Vertex Shader Constants : %d", int(d.MaxVertexShaderConst));
    Log::MessageF(kLogRendering, "GPU Max Vertex Shader Instructions : %d", int(d.MaxVShaderInstructionsExecuted));
    Log::Message (kLogRendering, kSeparator);
    // Same packing as the vertex version, with another high word: 0xFFFF0200 prints as 2.0.
    Log::MessageF(kLogRendering, "GPU Max Pixel Shader Version : %d.%d", int((d.PixelShaderVersion >> 8) & 0xFF), int(d.PixelShaderVersion & 0xFF));
    Log::MessageF(kLogRendering, "GPU Max Pixel Shader Instructions : %d", int(d.MaxPShaderInstructionsExecuted));
    Log::Message (kLogRendering, kSeparator);
}

} // namespace

// Asks the Direct3D object behind the device, not the device, because format checks belong to the
// adapter. A null device or any failed call answers false.
bool SupportsDXT1Textures( IDirect3DDevice9 *pDevice )
{
    IDirect3D9 *pD3D = nullptr;
    if (pDevice == nullptr || FAILED(pDevice->GetDirect3D(&pD3D)) || pD3D == nullptr) return false;
    D3DDISPLAYMODE oMode { };
    // CheckDeviceFormat judges a texture format relative to a display format, so the current mode
    // is read first; if that fails, the && skips the check.
    const bool bOk = SUCCEEDED(pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &oMode))
                  && SUCCEEDED(pD3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, oMode.Format, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT1));
    // GetDirect3D added a reference; it is given back whether or not the format is supported.
    pD3D->Release();
    return bOk;
}

bool QueryCapsDX9( GFXDevice::Caps &c, IDirect3DDevice9 *pDevice )
{
    // Reset before any check, so a false return leaves a default record and no values from an
    // earlier device.
    c = GFXDevice::Caps();
    if (pDevice == nullptr) return false;
    IDirect3D9 *pD3D = nullptr;
    if (FAILED(pDevice->GetDirect3D(&pD3D)) || pD3D == nullptr) return false;
    D3DADAPTER_IDENTIFIER9 oId { };
    D3DCAPS9 d { };
    // The identifier comes from the Direct3D object and the caps from the device. Both are
    // required, whereas an unreadable surface further down only leaves its bits at 0.
    if (FAILED(pD3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &oId)) || FAILED(pDevice->GetDeviceCaps(&d)))
    {
        pD3D->Release();
        return false;
    }
    // Identity texts may come unterminated: cut them at their buffers' ends
    oId.Description[sizeof(oId.Description) - 1] = 0;
    oId.Driver[sizeof(oId.Driver) - 1] = 0;

    // Window surfaces
    Log::Message(kLogRendering, kSeparator);
    // Entries 0 to 3 are red, green, blue and alpha, 4 is depth and 5 stencil. The zeros stand for
    // a surface that is missing or has an unlisted format.
    uint8_t aBits[6] = { };
    IDirect3DSurface9 *pSurface = nullptr;
    D3DSURFACE_DESC oDesc { };
    if (SUCCEEDED(pDevice->GetRenderTarget(0, &pSurface)) && pSurface != nullptr)
    {
        if (SUCCEEDED(pSurface->GetDesc(&oDesc))) ColorBits(oDesc.Format, aBits);
        pSurface->Release();
    }
    // The pointer still holds the colour surface just released. Cleared, it cannot be mistaken for
    // a depth surface.
    pSurface = nullptr;
    if (SUCCEEDED(pDevice->GetDepthStencilSurface(&pSurface)) && pSurface != nullptr)
    {
        oDesc = D3DSURFACE_DESC { };
        // DepthBits writes its two bytes from entry 4 on, behind the four colour entries.
        if (SUCCEEDED(pSurface->GetDesc(&oDesc))) DepthBits(oDesc.Format, aBits + 4);
        pSurface->Release();
    }
    Log::MessageF(kLogRendering, "Surface R bits : %d", aBits[0]);
    Log::MessageF(kLogRendering, "Surface G bits : %d", aBits[1]);
    Log::MessageF(kLogRendering, "Surface B bits : %d", aBits[2]);
    Log::MessageF(kLogRendering, "Surface A bits : %d", aBits[3]);
    Log::MessageF(kLogRendering, "Surface Z bits : %d", aBits[4]);
    Log::MessageF(kLogRendering, "Surface S bits : %d", aBits[5]);
    Log::Message(kLogRendering, kSeparator);
    c.iSurfaceRedBits     = aBits[0];
    c.iSurfaceGreenBits   = aBits[1];
    c.iSurfaceBlueBits    = aBits[2];
    c.iSurfaceAlphaBits   = aBits[3];
    c.iSurfaceDepthBits   = aBits[4];
    c.iSurfaceStencilBits = aBits[5];

    // Identity
    c.eVendor = GFXDevice::kVendorMicrosoft;
    // The vendor is fixed for this back-end whatever the graphics card; the card's own name is in
    // the device line.
    Log::Message (kLogRendering, "D3D Vendor : Microsoft");
    Log::MessageF(kLogRendering, "D3D Device : %s", oId.Description);
    Log::MessageF(kLogRendering, "D3D Driver : %s", oId.Driver);
    std::strcpy(c.aDriverVersion, "Microsoft DirectX 9.0");
    // strncpy adds no terminator when the text fills the count, hence the explicit zero at 62. A
    // description of 70 characters keeps its first 62.
    std::strncpy(c.aDeviceName, oId.Description, 62);
    c.aDeviceName[62] = 0;

    // Limits
    c.iVersion                              = 90;
    // Capped at 8: a device reporting 16 simultaneous textures gives 8, one reporting 4 gives 4.
    c.iMaxTextureUnits                      = std::min<int32_t>(int32_t(d.MaxSimultaneousTextures), 8);
    // The smaller side, so that a square texture of this size fits both limits: 4096 by 2048 gives
    // 2048.
    c.iMaxTextureSize                       = int32_t(std::min(d.MaxTextureWidth, d.MaxTextureHeight));
    c.iMaxVolumeTextureSize                 = int32_t(d.MaxVolumeExtent);
    // D3DCAPS9 has no separate limit for cube maps, so their square faces take the 2D one.
    c.iMaxCubeMapTextureSize                = c.iMaxTextureSize;
    // MaxPointSize is a float and the cast drops its fraction: 63.5 becomes 63.
    c.iMaxPointSize                         = int32_t(d.MaxPointSize);
    // Both widths are constants, not read from the caps; so are the draw buffer, attribute and
    // fragment parameter counts below.
    c.fMinLineWidth                         = 1.0f;
    c.fMaxLineWidth                         = 1.0f;
    c.iMaxLights                            = int32_t(d.MaxActiveLights);
    c.iMaxDrawBuffers                       = 1;
    c.iMaxVertexStreams                     = int32_t(d.MaxStreams);
    c.iMaxVertexProgramParameters           = int32_t(d.MaxVertexShaderConst);
    // Direct3D 9 reports a single vertex constant count, which serves for both parameter limits.
    c.iMaxVertexProgramLocalParameters      = int32_t(d.MaxVertexShaderConst);
    c.iMaxVertexProgramAttributes           = 16;
    c.iMaxFragmentProgramParameters         = 256;
    c.iMaxFragmentProgramLocalParameters    = 256;
    c.iMaxAnisotropy                        = int32_t(d.MaxAnisotropy);
    c.eColorFormat24                        = 6;
    c.eColorFormat32                        = 5;

    // Features
    c.bFixedFunction                = true;
    c.bMultitexture                 = true;
    // Rests on DXT1 alone; the other compressed formats are not asked about. The call takes and
    // releases a reference of its own.
    c.bDXTCompression               = SupportsDXT1Textures(pDevice);
    c.bBGRAPixels                   = true;
    // Each of these features is one bit of a caps word; the comparison with 0 turns the masked
    // word into a bool. The bits are spread over several words, so each constant must be paired
    // with the member it belongs to.
    c.bTextureEdgeClamp             = (d.TextureAddressCaps & D3DPTADDRESSCAPS_CLAMP) != 0;
    c.bTextureBorderClamp           = (d.TextureAddressCaps & D3DPTADDRESSCAPS_BORDER) != 0;
    c.bTextureMirroredRepeat        = (d.TextureAddressCaps & D3DPTADDRESSCAPS_MIRROR) != 0;
    c.bMipmaps                      = (d.TextureCaps & D3DPTEXTURECAPS_MIPMAP) != 0;
    c.bTextureLodBias               = (d.RasterCaps & D3DPRASTERCAPS_MIPMAPLODBIAS) != 0;
    c.bProjectedTextures            = true;
    c.bTextureEnvAdd                = (d.TextureOpCaps & D3DTEXOPCAPS_ADD) != 0;
    // There is no single caps bit for combining, so support for the MODULATE2X operation stands in
    // for it.
    c.bTextureCombine               = (d.TextureOpCaps & D3DTEXOPCAPS_MODULATE2X) != 0;
    c.bEnvironmentBumpMapping       = (d.TextureOpCaps & D3DTEXOPCAPS_BUMPENVMAP) != 0;
    c.bAnisotropicFiltering         = (d.RasterCaps & D3DPRASTERCAPS_ANISOTROPY) != 0;
    c.bSphereMapTexGen              = (d.VertexProcessingCaps & D3DVTXPCAPS_TEXGEN_SPHEREMAP) != 0;
    c.bVolumeTextures               = (d.TextureCaps & D3DPTEXTURECAPS_VOLUMEMAP) != 0;
    c.bCubeMapTextures              = (d.TextureCaps & D3DPTEXTURECAPS_CUBEMAP) != 0;
    // Asked without making a query
    c.bOcclusionQueries             = pDevice->CreateQuery(D3DQUERYTYPE_OCCLUSION, nullptr) != D3DERR_NOTAVAILABLE;
    c.bBlendFuncSeparate            = (d.PrimitiveMiscCaps & D3DPMISCCAPS_SEPARATEALPHABLEND) != 0;
    // From here on the values describe the back-end and are the same for every device; nothing is
    // queried.
    c.bAppendToDynamicBuffers       = true;
    c.bLines                        = true;
    c.bAlphaTest                    = true;
    c.bDepthEffects                 = true;
    c.bShadowColorMapUnneeded       = true;
    c.bHardwareRendering            = true;
    c.bManagedPool                  = true;
    c.bInterleaveAtLoad             = true;
    c.bAvoidVertexProgramSkinning   = true;
    c.bBGRAVertexColors             = true;
    // Direct3D clip space runs from 0 to 1 in depth, where OpenGL's default runs from -1 to 1.
    c.bZeroToOneClipDepth           = true;
    c.bNoShadowMapMargin            = true;
    // A Direct3D 9 device can be lost while the program runs and must then be reset, which
    // HandleGraphicContextLoss_DX9 does.
    c.bGraphicContextCanBeLost      = true;
    c.bDirect3DImageConvention      = true;
    c.bMaterialFirstSort            = true;
    c.bZShellPass                   = true;

    // Logged last, once every field that LogCaps prints from the record has its final value.
    LogCaps(c, d);
    pD3D->Release();
    return true;
}

}} // namespace Corvane::EngineCore
