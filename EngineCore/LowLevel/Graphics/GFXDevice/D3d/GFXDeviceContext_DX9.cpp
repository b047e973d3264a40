/*
 * Turns the context's block of requested states into Direct3D 9 device calls, and runs scenes,
 * clears and presents. A commit sends the viewport and transforms, then the render states whose
 * dirty bits are set, then lighting and the texture units. That order matters, because lighting
 * may override a switch sent just before it. The render-state dirty bits are only read here, while
 * each texture unit's bits are cleared as they are sent. Changing the current context resets and
 * commits both the old and the new one.
 */
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/D3d/D3D9Driver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "Platform/Window.h"
#include "Platform/WindowSystem.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <thread>

namespace Corvane { namespace EngineCore {

namespace {

using Ctx = GFXDeviceContext;

void SleepFor( uint32_t iMilliseconds )     { std::this_thread::sleep_for(std::chrono::milliseconds(iMilliseconds)); }
bool KernelContextLoss( )                   { return Kernel::GetInstance()->HandleGraphicContextLoss(); }

// What Present_DX9 does about a lost device, kept in a variable so that it can be exchanged. Both
// functions are called without a check, so neither may be null.
D3D9LostDeviceHooks oLostDeviceHooks { &SleepFor, &KernelContextLoss };

// Picks one byte of the colour and scales it to 0..1: 0x80 gives 128 / 255, about 0.502.
inline float Channel( uint32_t iColor, int iShift ) { return float((iColor >> iShift) & 0xFFu) * (1.0f / 255.0f); }

// A colour of the block (0xRRGGBBAA) with its alpha replaced when asked
D3DCOLORVALUE ColorValue( uint32_t c, float fAlpha = -1.0f )
{
    // Any negative fAlpha means keep the colour's own, which leaves 0 free as a real replacement.
    // 0xFF800040 gives (1, 0.502, 0, 0.251), and with fAlpha 0 the last value becomes 0.
    return D3DCOLORVALUE { Channel(c, 24), Channel(c, 16), Channel(c, 8), fAlpha < 0.0f ? Channel(c, 0) : fAlpha };
}

// Copies 16 floats in memory order and does not transpose, so p must already be laid out as
// Direct3D expects.
D3DMATRIX ToD3D( const float *p )
{
    D3DMATRIX m;
    std::memcpy(m.m, p, sizeof(m.m));
    return m;
}

// An unknown factor becomes one, so that side of the blend goes through unscaled.
DWORD BlendFactor( uint32_t v )
{
    switch (v)
    {
    case Ctx::kBlendZero:           return D3DBLEND_ZERO;
    case Ctx::kBlendOne:            return D3DBLEND_ONE;
    case Ctx::kBlendSrcColor:       return D3DBLEND_SRCCOLOR;
    case Ctx::kBlendDstColor:       return D3DBLEND_DESTCOLOR;
    case Ctx::kBlendSrcAlpha:       return D3DBLEND_SRCALPHA;
    case Ctx::kBlendInvSrcAlpha:    return D3DBLEND_INVSRCALPHA;
    case Ctx::kBlendInvSrcColor:    return D3DBLEND_INVSRCCOLOR;
    default:                        return D3DBLEND_ONE;
    }
}

// Only less-or-equal and greater are honoured
DWORD CompareFunc( uint32_t v )     { return v == Ctx::kCmpGreater ? D3DCMP_GREATER : D3DCMP_LESSEQUAL; }

DWORD TextureArg( uint32_t v )
{
    switch (v)
    {
    case Ctx::kArgCurrent:          return D3DTA_CURRENT;
    case Ctx::kArgTextureFactor:    return D3DTA_TFACTOR;
    case Ctx::kArgTexture:
    case Ctx::kArgTexture0:         return D3DTA_TEXTURE;
    default:                        return D3DTA_DIFFUSE;  // primary colour, and texture unit 1
    }
}

// Unknown operations, like the default, pass the first argument on and ignore the second.
DWORD ColorOp( uint32_t v )
{
    switch (v)
    {
    case Ctx::kOpModulate:          return D3DTOP_MODULATE;
    case Ctx::kOpModulate2x:        return D3DTOP_MODULATE2X;
    case Ctx::kOpAdd:               return D3DTOP_ADD;
    case Ctx::kOpInterpolate:       return D3DTOP_LERP;
    case Ctx::kOpBumpEnvMap:        return D3DTOP_BUMPENVMAP;
    default:                        return D3DTOP_SELECTARG1;
    }
}

// Narrower than ColorOp: modulate 2x, interpolate and bump mapping have no alpha form here and
// pass the first argument through.
DWORD AlphaOp( uint32_t v )
{
    switch (v)
    {
    case Ctx::kOpModulate:          return D3DTOP_MODULATE;
    case Ctx::kOpAdd:               return D3DTOP_ADD;
    default:                        return D3DTOP_SELECTARG1;
    }
}

// A mode the device lacks falls back to a near one: mirror to wrap, border to clamp.
DWORD Address( uint32_t v, const GFXDevice::Caps &c )
{
    switch (v)
    {
    case Ctx::kAddressMirror:       return c.bTextureMirroredRepeat ? D3DTADDRESS_MIRROR : D3DTADDRESS_WRAP;
    case Ctx::kAddressClamp:        return D3DTADDRESS_CLAMP;
    case Ctx::kAddressBorder:       return c.bTextureBorderClamp ? D3DTADDRESS_BORDER : D3DTADDRESS_CLAMP;
    default:                        return D3DTADDRESS_WRAP;
    }
}

// Minification and mip filters of a minification state
void MinMipFilter( uint32_t v, const GFXDevice::Caps &c, DWORD &iMin, DWORD &iMip )
{
    // Without mipmaps the mip filter is none in every case, so just the top level is sampled.
    const bool m = c.bMipmaps;
    switch (v)
    {
    case Ctx::kFilterNearestMipNearest: iMin = D3DTEXF_POINT;               iMip = m ? D3DTEXF_POINT : D3DTEXF_NONE;  break;
    // The one case where missing mipmaps change the minification filter too: point becomes linear,
    // which keeps some smoothing.
    case Ctx::kFilterNearestMipLinear:  iMin = m ? D3DTEXF_POINT : D3DTEXF_LINEAR; iMip = m ? D3DTEXF_LINEAR : D3DTEXF_NONE; break;
    case Ctx::kFilterLinear:            iMin = D3DTEXF_LINEAR;              iMip = D3DTEXF_NONE;                       break;
    case Ctx::kFilterLinearMipNearest:  iMin = D3DTEXF_LINEAR;              iMip = m ? D3DTEXF_POINT : D3DTEXF_NONE;  break;
    case Ctx::kFilterLinearMipLinear:   iMin = D3DTEXF_LINEAR;              iMip = m ? D3DTEXF_LINEAR : D3DTEXF_NONE; break;
    default:                            iMin = D3DTEXF_POINT;               iMip = D3DTEXF_NONE;                       break;
    }
}

} // namespace

// Returns the hooks it replaces, so a caller can put them back afterwards.
D3D9LostDeviceHooks SetD3D9LostDeviceHooks( const D3D9LostDeviceHooks &o )
{
    const D3D9LostDeviceHooks oPrevious = oLostDeviceHooks;
    oLostDeviceHooks = o;
    return oPrevious;
}

//--------------------------------------------------------------------------------------------------
// Context-level operations

bool GFXDeviceContext::SetCurrent_DX9( GFXDeviceContext *p )
{
    // Setting the same context again does nothing. Otherwise the old context is reset and
    // committed while it is still current, so its device is left in the reset state, and then the
    // new one gets the same treatment.
    if (p == pCurrent) return true;
    if (pCurrent != nullptr) { ResetState(pCurrent); CommitState(pCurrent); }
    pCurrent = p;
    if (p != nullptr) { ResetState(p); CommitState(p); }
    return true;
}

// The flag is set only after the device accepts the call, so it tells whether a scene is really
// open.
bool GFXDeviceContext::BeginScene_DX9( GFXDeviceContext *p )
{
    if (p->pD3D9Device == nullptr || FAILED(p->pD3D9Device->BeginScene())) return false;
    p->iFlags |= kFlagInsideScene;
    return true;
}

bool GFXDeviceContext::EndScene_DX9( GFXDeviceContext *p )
{
    // A failed end keeps the scene marked open
    if (p->pD3D9Device == nullptr || FAILED(p->pD3D9Device->EndScene())) return false;
    p->iFlags &= ~kFlagInsideScene;
    return true;
}

// Shows the back buffer in the window. A lost device gets a short pause, and the context-loss
// handler runs only once the device reports that it can be reset; until then each later call tests
// again.
void GFXDeviceContext::Present_DX9( GFXDeviceContext *p )
{
    if (p->pD3D9Device == nullptr || p->pDevice == nullptr) return;
    // The client rectangle of the device's window render target, from the platform's window
    GFXRenderTarget *pTarget = nullptr;
    p->pDevice->GetDefaultRenderTarget(&pTarget);
    if (pTarget == nullptr || pTarget->pWindow == nullptr) return;
    Win32::RECT oClient;
    if (!Win32::GetClientRect(pTarget->pWindow, &oClient))
    {
        // A parent window made outside the window-message layer: its own size
        const Window *pWindow = static_cast<const Window *>(pTarget->pWindow);
        oClient.right  = pWindow->GetWidth();
        oClient.bottom = pWindow->GetHeight();
    }
    const RECT r { oClient.left, oClient.top, oClient.right, oClient.bottom };
    // An empty client area, as with a minimized window, has nothing to show.
    if (r.right <= r.left || r.bottom <= r.top) return;
    // The same rectangle is source and target, so the picture is not scaled. Results other than a
    // lost device are ignored.
    if (p->pD3D9Device->Present(&r, &r, nullptr, nullptr) != D3DERR_DEVICELOST) return;
    oLostDeviceHooks.pfnSleep(100);
    if (p->pD3D9Device->TestCooperativeLevel() == D3DERR_DEVICENOTRESET) oLostDeviceHooks.pfnHandleContextLoss();
}

// With iHeight 600, y 100 and height 200, the top edge becomes 600 - 100 - 200 = 300. The
// subtraction is unsigned, so y plus height must stay within iHeight. A zero width or height keeps
// the device's previous viewport. Callers check the device first.
void GFXDeviceContext::SetViewport_DX9( GFXDeviceContext *p )
{
    const uint32_t *r = p->aRequested;
    if (r[kRSViewportWidth] == 0 || r[kRSViewportHeight] == 0) return;
    // Bottom-left origin to top-left
    const D3DVIEWPORT9 v { r[kRSViewportX], DWORD(p->iHeight) - r[kRSViewportY] - r[kRSViewportHeight],
                           r[kRSViewportWidth], r[kRSViewportHeight], 0.0f, 1.0f };
    p->pD3D9Device->SetViewport(&v);
}

void GFXDeviceContext::Clear_DX9( GFXDeviceContext *p, bool bColor, bool bDepth, bool bStencil, GFXColor oClearColor )
{
    if (p->pD3D9Device == nullptr) return;
    // Direct3D clears within the current viewport, so the requested one has to reach the device
    // before the clear.
    SetViewport_DX9(p);
    // Depth is cleared to 1, the far end, and stencil to 0; only the colour is the caller's
    // choice.
    const DWORD iFlags = (bColor ? D3DCLEAR_TARGET : 0u) | (bDepth ? D3DCLEAR_ZBUFFER : 0u) | (bStencil ? D3DCLEAR_STENCIL : 0u);
    p->pD3D9Device->Clear(0, nullptr, iFlags, oClearColor.GetA8R8G8B8(), 1.0f, 0);
}

//--------------------------------------------------------------------------------------------------
// Commit

void GFXDeviceContext::CommitState_DX9( GFXDeviceContext *p )
{
    IDirect3DDevice9 *d = p->pD3D9Device;
    if (d == nullptr) return;
    const uint32_t *r = p->aRequested;
    // The dirty bits span two words: state 5 is bit 5 of iDirtyA, state 40 is bit 8 of iDirtyB.
    auto Dirty = [p]( uint32_t n ) { return n < 32 ? ((p->iDirtyA >> n) & 1u) != 0 : ((p->iDirtyB >> (n - 32)) & 1u) != 0; };
    auto RS = [d]( D3DRENDERSTATETYPE e, DWORD v ) { d->SetRenderState(e, v); };

    // 1, 2. Viewport and transforms, always
    SetViewport_DX9(p);
    // The matrices have no dirty test here, so a change to them goes out with the next commit
    // without being marked.
    D3DMATRIX m = ToD3D(p->oModelMatrix);
    d->SetTransform(D3DTS_WORLD, &m);
    m = ToD3D(p->oViewMatrix);
    d->SetTransform(D3DTS_VIEW, &m);
    m = ToD3D(p->oProjMatrix);
    d->SetTransform(D3DTS_PROJECTION, &m);

    // 3. Blending and alpha test
    if (Dirty(kRSBlendEnable))      RS(D3DRS_ALPHABLENDENABLE, r[kRSBlendEnable] != 0);
    if (Dirty(kRSBlendSrc))         RS(D3DRS_SRCBLEND, BlendFactor(r[kRSBlendSrc]));
    if (Dirty(kRSBlendDst))         RS(D3DRS_DESTBLEND, BlendFactor(r[kRSBlendDst]));
    if (Dirty(kRSAlphaTestEnable))  RS(D3DRS_ALPHATESTENABLE, r[kRSAlphaTestEnable] != 0);
    if (Dirty(kRSAlphaFunc))        RS(D3DRS_ALPHAFUNC, CompareFunc(r[kRSAlphaFunc]));
    // The reference is stored as a float's bits and Direct3D wants 0 to 255. The cast cuts the
    // fraction: 0.5 gives 127.5 and is sent as 127.
    if (Dirty(kRSAlphaRef))         RS(D3DRS_ALPHAREF, DWORD(int32_t(std::bit_cast<float>(r[kRSAlphaRef]) * 255.0f)));

    // 4. Vertex colours feeding the material
    if (Dirty(kRSColorMaterial))
    {
        // When on, the vertex colour replaces the material's diffuse and ambient, and white global
        // ambient lets it through in full. When off, only the switch is sent; the sources and the
        // ambient keep their last values.
        RS(D3DRS_COLORVERTEX, r[kRSColorMaterial] != 0);
        if (r[kRSColorMaterial] != 0)
        {
            RS(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
            RS(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
            RS(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
            RS(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
            RS(D3DRS_AMBIENT, 0xFFFFFFFFu);
        }
    }

    // 5. Colour writes, culling, depth
    if (Dirty(kRSColorWriteMask))   RS(D3DRS_COLORWRITEENABLE, r[kRSColorWriteMask] & 15u);
    // Two requested states share one device state, so a change to either sends it again. With
    // culling off, the face does not matter.
    if (Dirty(kRSCullEnable) || Dirty(kRSCullFace))
        RS(D3DRS_CULLMODE, r[kRSCullEnable] == 0 ? D3DCULL_NONE : r[kRSCullFace] == kCullFront ? D3DCULL_CCW : D3DCULL_CW);
    if (Dirty(kRSDepthTestEnable))  RS(D3DRS_ZENABLE, r[kRSDepthTestEnable] != 0);
    if (Dirty(kRSDepthFunc))        RS(D3DRS_ZFUNC, CompareFunc(r[kRSDepthFunc]));
    if (Dirty(kRSDepthWriteEnable)) RS(D3DRS_ZWRITEENABLE, r[kRSDepthWriteEnable] != 0);

    // 6. Fog
    if (Dirty(kRSFogEnable))        RS(D3DRS_FOGENABLE, r[kRSFogEnable] != 0);
    if (Dirty(kRSFogDensity))
    {
        // The mode goes along with the density, as squared exponential fog is the one form used
        // here.
        RS(D3DRS_FOGTABLEMODE, D3DFOG_EXP2);
        RS(D3DRS_FOGDENSITY, r[kRSFogDensity]);             // the float's bits, as the interface takes it
    }
    if (Dirty(kRSFogColor))         RS(D3DRS_FOGCOLOR, ToD3DColor(r[kRSFogColor]));

    // 7. Lighting switches, fill, depth bias, lines, shading
    if (Dirty(kRSLightingEnable))   RS(D3DRS_LIGHTING, r[kRSLightingEnable] != 0);
    if (Dirty(kRSNormalizeNormals)) RS(D3DRS_NORMALIZENORMALS, r[kRSNormalizeNormals] != 0);
    // Any value other than wireframe or points draws solid.
    if (Dirty(kRSFillMode))
        RS(D3DRS_FILLMODE, r[kRSFillMode] == kFillWireframe ? D3DFILL_WIREFRAME : r[kRSFillMode] == kFillPoints ? D3DFILL_POINT : D3DFILL_SOLID);
    // Switching the bias off must send 0, since the device has no separate switch for it. The
    // value is passed on as the float's bits, and 0 is also the bit pattern of 0.0f.
    if (Dirty(kRSDepthBiasEnable) || Dirty(kRSDepthBias))
        RS(D3DRS_SLOPESCALEDEPTHBIAS, r[kRSDepthBiasEnable] != 0 ? r[kRSDepthBias] : 0u);
    if (Dirty(kRSLineAntialias))    RS(D3DRS_ANTIALIASEDLINEENABLE, r[kRSLineAntialias] != 0);
    if (Dirty(kRSShadeModel))       RS(D3DRS_SHADEMODE, r[kRSShadeModel] == kShadeFlat ? D3DSHADE_FLAT : D3DSHADE_GOURAUD);

    // 8. Lighting, whatever the dirty bits
    CommitLighting_DX9(p);

    // 9. Texture factor
    if (Dirty(kRSTextureFactor))    RS(D3DRS_TEXTUREFACTOR, ToD3DColor(r[kRSTextureFactor]));

    // 10, 11. Texture units. Scissor, stencil, separate alpha, line width and fog parameters 2 and 3
    // are not sent by this back-end.
    CommitTextureUnits_DX9(p);
}

// Picks one of three set-ups. With lighting on and at least one light, it sends a material and up
// to eight lights. Without that, and with no vertex colours asked for, the current colour stands
// in as emissive. Otherwise lighting goes off and the vertex colours are used as they are. It must
// run after the lighting switch in CommitState_DX9, because the last two cases override it.
void GFXDeviceContext::CommitLighting_DX9( GFXDeviceContext *p )
{
    IDirect3DDevice9 *d = p->pD3D9Device;
    const uint32_t *r = p->aRequested;
    const uint32_t iDir = p->aDirLights.GetCount(), iPnt = p->aPntLights.GetCount();
    if (r[kRSLightingEnable] != 0 && iDir + iPnt > 0)
    {
        const uint32_t iSpecular = r[kRSMaterialSpecular];
        D3DMATERIAL9 oMaterial { };
        // White, because the material's diffuse is already multiplied into every light's colour
        // below; using it here too would apply it twice.
        oMaterial.Diffuse  = D3DCOLORVALUE { 1.0f, 1.0f, 1.0f, 1.0f };
        oMaterial.Ambient  = ColorValue(r[kRSMaterialAmbient], 0.0f);
        oMaterial.Specular = ColorValue(iSpecular, 0.0f);
        oMaterial.Emissive = ColorValue(r[kRSMaterialEmissive]);
        oMaterial.Power    = float(r[kRSMaterialShininess]);
        // The shift drops the alpha byte, so 0x000000FF counts as no specular and 0x01000000 as
        // some.
        d->SetRenderState(D3DRS_SPECULARENABLE, (iSpecular >> 8) != 0);
        d->SetMaterial(&oMaterial);
        d->SetRenderState(D3DRS_LOCALVIEWER, 1);

        // Every light's colour is multiplied by the material diffuse
        const D3DCOLORVALUE k = ColorValue(r[kRSMaterialDiffuse]);
        // A light's red of 1.0 with a material red of 0.5 is sent as 0.5; alpha is multiplied in
        // the same way.
        auto Diffuse = [&k]( GFXColor c ) { return D3DCOLORVALUE { c.GetRF() * k.r, c.GetGF() * k.g, c.GetBF() * k.b, c.GetAF() * k.a }; };
        // Both loops share this slot number, directional lights first. With 3 directional and 7
        // point lights, slots 0 to 2 and 3 to 7 fill up and the last two point lights are dropped.
        DWORD i = 0;
        for (uint32_t n = 0; n < iDir && i < 8; ++n, ++i)
        {
            const DirLight &l = p->aDirLights[n];
            D3DLIGHT9 o { };
            o.Type      = D3DLIGHT_DIRECTIONAL;
            o.Diffuse   = Diffuse(l.oColor);
            o.Specular  = D3DCOLORVALUE { 1.0f, 1.0f, 1.0f, 1.0f };
            o.Direction = D3DVECTOR { l.oDirection.x, l.oDirection.y, l.oDirection.z };
            d->SetLight(i, &o);
            d->LightEnable(i, 1);
        }
        for (uint32_t n = 0; n < iPnt && i < 8; ++n, ++i)
        {
            const PntLight &l = p->aPntLights[n];
            D3DLIGHT9 o { };
            o.Type          = D3DLIGHT_POINT;
            o.Diffuse       = Diffuse(l.oColor);
            o.Specular      = D3DCOLORVALUE { 1.0f, 1.0f, 1.0f, 1.0f };
            o.Position      = D3DVECTOR { l.oPosition.x, l.oPosition.y, l.oPosition.z };
            o.Range         = 1.8e19f;                      // unlimited (the largest range the interface takes)
            // Direct3D divides the light by a0 + a1 * d + a2 * d * d. With fAttenuation 0.5 at
            // distance 2 that is 1 + 1 + 2 = 4, so a quarter arrives; with 0 the light does not
            // fade.
            o.Attenuation0  = 1.0f;
            o.Attenuation1  = l.fAttenuation;
            o.Attenuation2  = l.fAttenuation;
            d->SetLight(i, &o);
            d->LightEnable(i, 1);
        }
        // Switches off the slots left over, or lights from an earlier commit with more of them
        // would go on shining.
        for (; i < 8; ++i) d->LightEnable(i, 0);
    }
    else if (r[kRSColorMaterial] == 0)
    {
        // The current colour reaches the vertices as the emissive term of a black material
        d->SetRenderState(D3DRS_LIGHTING, 1);
        // Zeroed, so diffuse, ambient and specular add nothing and, with all eight lights off, the
        // emissive colour alone remains.
        D3DMATERIAL9 oMaterial { };
        oMaterial.Emissive = ColorValue(r[kRSCurrentColor]);
        d->SetMaterial(&oMaterial);
        for (DWORD i = 0; i < 8; ++i) d->LightEnable(i, 0);
    }
    else d->SetRenderState(D3DRS_LIGHTING, 0);
}

// For each unit in use, sends the texture, the coordinate source with its matrix, the combiners
// when fixed-function shading applies, and the samplers. A unit without a texture is switched off
// and the rest of its work skipped.
void GFXDeviceContext::CommitTextureUnits_DX9( GFXDeviceContext *p )
{
    IDirect3DDevice9 *d = p->pD3D9Device;
    const GFXDevice::Caps &caps = *p->pDevice->GetCaps();
    // A bound fragment program replaces the combiners, so their states are sent only without one
    // and when the device supports them.
    const bool bCombine = p->hFragmentProgram == 0 && caps.bTextureCombine;
    // Kept within the unit array, whatever count the context has gathered.
    const uint32_t iCount = std::min(p->iTextureUnitCount, kTextureUnitCount);

    for (DWORD u = 0; u < iCount; ++u)
    {
        TextureUnit &t = p->aTextureUnits[u];
        const uint32_t *s = t.aStates;
        auto TSS = [d, u]( D3DTEXTURESTAGESTATETYPE e, DWORD v ) { d->SetTextureStageState(u, e, v); };
        auto Dirty = [&t]( uint32_t k ) { return ((t.iDirtyStates >> k) & 1u) != 0; };

        // The handle is the texture's interface pointer; 0 becomes null and unbinds what was
        // there.
        d->SetTexture(u, reinterpret_cast<IDirect3DBaseTexture9 *>(t.hTexture));
        if (t.hTexture == 0)
        {
            // Disabled; the operations go again once a texture is bound
            TSS(D3DTSS_COLOROP, D3DTOP_DISABLE);
            TSS(D3DTSS_ALPHAOP, D3DTOP_DISABLE);
            t.iDirtyStates |= (1u << kTSColorOp) | (1u << kTSAlphaOp);
            continue;
        }

        // Coordinate generation and texture matrix
        Matrix44 M;
        M.SetIdentity();
        // By default unit u reads coordinate set u and no matrix is applied. In the generated
        // modes the source flag sits in the upper bits and u stays in the lower ones.
        DWORD iIndex = u, iFlags = D3DTTFF_DISABLE;
        switch (s[kTSTexGen])
        {
        case kTexGenSphereMap:
            M.Set(0.5f, 0.0f, 0.0f, 0.5f,  0.0f, 0.5f, 0.0f, 0.5f,  0.0f, 0.0f, 1.0f, 0.0f,  0.0f, 0.0f, 0.0f, 1.0f);
            // The camera-space normal becomes the coordinate, so the lookup turns with the view
            // and the mesh's own coordinates are not used.
            iIndex = D3DTSS_TCI_CAMERASPACENORMAL | u;
            iFlags = D3DTTFF_COUNT2;
            break;
        case kTexGenObjectLinear:
            M.Set(t.aTexGenPlanes);
            iIndex = D3DTSS_TCI_CAMERASPACEPOSITION | u;
            iFlags = D3DTTFF_COUNT2;
            break;
        case kTexGenEyeLinear:
            M.Set(t.aTexGenPlanes);
            iIndex = D3DTSS_TCI_CAMERASPACEPOSITION | u;
            // Three coordinates come out and the first two are divided by the third, as projected
            // textures need: (2, 4, 4) samples at (0.5, 1).
            iFlags = D3DTTFF_COUNT3 | D3DTTFF_PROJECTED;
            break;
        default:
            break;
        }
        if (s[kTSTextureMatrix] != 0)
        {
            M = M * Matrix44(t.aTextureMatrix);
            // With the disable flag the device would ignore the matrix, so plain coordinates get
            // two transformed components. Generated modes keep the count they chose.
            if (iFlags == D3DTTFF_DISABLE) iFlags = D3DTTFF_COUNT2;
        }
        TSS(D3DTSS_TEXCOORDINDEX, iIndex);
        const D3DMATRIX m = ToD3D(M);
        d->SetTransform(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + u), &m);
        TSS(D3DTSS_TEXTURETRANSFORMFLAGS, iFlags);
        // The coordinate source and matrix were sent without a look at these bits; clearing them
        // just keeps the record in step.
        t.iDirtyStates &= ~((1u << kTSTexGen) | (1u << kTSTextureMatrix));

        // Combiners, without a pixel shader
        if (bCombine)
        {
            struct Send { uint32_t k; D3DTEXTURESTAGESTATETYPE e; };
            // The engine's third argument is Direct3D's argument 0, the weight of an
            // interpolation: with weight 0.25 the result is 0.25 of the first and 0.75 of the
            // second. Its alpha is replicated, so one value weighs red, green and blue alike.
            static constexpr Send aArgs[] = {
                { kTSColorArg0, D3DTSS_COLORARG1 }, { kTSColorArg1, D3DTSS_COLORARG2 }, { kTSColorArg2, D3DTSS_COLORARG0 },
            };
            for (const Send &a : aArgs)
                if (Dirty(a.k)) TSS(a.e, TextureArg(s[a.k]) | (a.k == kTSColorArg2 ? D3DTA_ALPHAREPLICATE : 0u));
            if (Dirty(kTSColorOp))
            {
                TSS(D3DTSS_COLOROP, ColorOp(s[kTSColorOp]));
                // The bump matrix travels with the operation, so a new matrix reaches the device
                // only when kTSColorOp is dirty. Its floats are passed on as bits.
                if (s[kTSColorOp] == kOpBumpEnvMap)
                {
                    TSS(D3DTSS_BUMPENVMAT00, std::bit_cast<DWORD>(t.aBumpMatrix[0]));
                    TSS(D3DTSS_BUMPENVMAT01, std::bit_cast<DWORD>(t.aBumpMatrix[1]));
                    TSS(D3DTSS_BUMPENVMAT10, std::bit_cast<DWORD>(t.aBumpMatrix[2]));
                    TSS(D3DTSS_BUMPENVMAT11, std::bit_cast<DWORD>(t.aBumpMatrix[3]));
                }
            }
            static constexpr Send aAlphaArgs[] = {
                { kTSAlphaArg0, D3DTSS_ALPHAARG1 }, { kTSAlphaArg1, D3DTSS_ALPHAARG2 }, { kTSAlphaArg2, D3DTSS_ALPHAARG0 },
            };
            for (const Send &a : aAlphaArgs)
                if (Dirty(a.k)) TSS(a.e, TextureArg(s[a.k]));
            if (Dirty(kTSAlphaOp)) TSS(D3DTSS_ALPHAOP, AlphaOp(s[kTSAlphaOp]));
            // Cleared only here, so changes made while a fragment program is bound stay marked and
            // go out at the first commit without one.
            t.iDirtyStates &= ~((1u << kTSColorOp) | (1u << kTSColorArg0) | (1u << kTSColorArg1) | (1u << kTSColorArg2) |
                                (1u << kTSAlphaOp) | (1u << kTSAlphaArg0) | (1u << kTSAlphaArg1) | (1u << kTSAlphaArg2));
        }

        // Samplers, always
        d->SetSamplerState(u, D3DSAMP_ADDRESSU, Address(s[kTSAddressU], caps));
        d->SetSamplerState(u, D3DSAMP_ADDRESSV, Address(s[kTSAddressV], caps));
        DWORD iMin = 0, iMip = 0;
        MinMipFilter(s[kTSMinFilter], caps, iMin, iMip);
        d->SetSamplerState(u, D3DSAMP_MINFILTER, iMin);
        d->SetSamplerState(u, D3DSAMP_MIPFILTER, iMip);
        d->SetSamplerState(u, D3DSAMP_MAGFILTER, s[kTSMagFilter] == kFilterMagLinear ? D3DTEXF_LINEAR : D3DTEXF_POINT);
        // The limit is sent only to devices with anisotropic filtering; others keep their default.
        if (caps.bAnisotropicFiltering) d->SetSamplerState(u, D3DSAMP_MAXANISOTROPY, s[kTSMaxAnisotropy]);
    }
    // The count is used up by each commit: until it is raised again, later commits touch no
    // texture unit.
    p->iTextureUnitCount = 0;
}

}} // namespace Corvane::EngineCore
