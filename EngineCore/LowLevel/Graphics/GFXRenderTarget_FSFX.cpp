// Full-screen effects of a render target: support, effect resources, frame copies and the set-up
// before the scene is drawn.
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

namespace Corvane { namespace EngineCore {

namespace {

// Decides which full-screen effects the device can run, creates their textures and render-to
// objects on first use, and picks the buffer that the scene is drawn into. EnableFSFXSupport comes
// first, since it fills the support table that EnableFSFX reads and releases earlier resources.
// The CheckFSFX methods then build what is absent and report whether it can be used. PrepareFSFX
// runs before the scene and may bind a framebuffer built on the copy textures. Bits in iFSFXFlags
// record whether the copies match the frame and whether the scene already goes into one.
constexpr int kLogRendering = 2;

// The pointer is nulled as well as released, so a second call does nothing and the CheckFSFX
// methods, which create only what is null, can make the object again.
template<class T> void ReleaseRef( T *&p )
{
    if (p != nullptr) { p->Release(); p = nullptr; }
}

// Takes a reference to the new object before dropping the old one, so an object kept alive only
// through the old one survives the exchange. Null simply lets go of what is held.
template<class T> void ReplaceRef( T *&pHeld, T *pNew )
{
    if (pHeld == pNew) return;
    if (pNew != nullptr) pNew->AddRef();
    if (pHeld != nullptr) pHeld->Release();
    pHeld = pNew;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Capabilities that the effects read. The device's record has no entry of its own for these;
// each maps onto the entries that make the feature possible.

bool GFXRenderTarget::CanSampleDepthTextures( ) const
{
    const GFXDevice *d = Device();
    if (d == nullptr) return false;
    const GFXDevice::Caps &c = *d->GetCaps();
    return c.bDepthTextures && c.bDepthEffects && !d->aColorAccess[0];
}

namespace {

bool CanRunAmbientOcclusion( const GFXDevice::Caps &c )  { return c.bDrawBuffers && c.bFragmentPrograms; }
bool CanOutputColorAndNormal( const GFXDevice::Caps &c ) { return c.bDrawBuffers && c.iMaxDrawBuffers >= 2; }
bool CanDrawFrameIntoFramebuffer( const GFXDevice::Caps &c ) { return c.bFramebufferObjects; }
bool CanShareDepthBuffers( const GFXDevice::Caps &c )    { return c.bFramebufferObjects; }

} // namespace

// Base size of the effect textures. They are created only while their pointer is null, so a
// changed size reaches them only once ReleaseFSFXResources has dropped the old ones.
uint16_t GFXRenderTarget::EffectWidth( ) const
{
    return bOffscreenActive ? iOffscreenActualWidth : GetWidth();
}

uint16_t GFXRenderTarget::EffectHeight( ) const
{
    return bOffscreenActive ? iOffscreenActualHeight : GetHeight();
}

// ---------------------------------------------------------------------------------------------
// Support and settings

bool GFXRenderTarget::EnableFSFXSupport( bool bEnable )
{
    // The history bits are raised because what was kept from earlier frames no longer belongs to
    // the coming ones; bloom, for one, then runs its next frame with a feedback of 0.
    iFSFXFlags |= kFSFXMotionBlurNoHistory | kFSFXBloomNoHistory | kFSFXVelocityBlurNoHistory;
    iFSFXFlags &= ~(kFSFXColorCopyValid | kFSFXDepthCopyValid);
    for (bool &b : aFSFXSupported) b = false;
    GFXDevice *d = Device();
    if (d == nullptr || !SupportOffscreenRendering()) return false;
    // This also lets go of the distortion map, grid, mesh and lookup textures handed in through
    // the setters, so they have to be set again after this call.
    ReleaseFSFXResources();
    // The smallest blur level is the size shifted right by 4: 16 gives 1, but 15 would give a
    // width or height of 0. Support stays off for every type then, as the table was cleared above.
    if (GetWidth() <= 15 || GetHeight() <= 15) return false;
    if (bEnable)
    {
        const bool bDepth = CanSampleDepthTextures();
        for (uint32_t i = 0; i < kFSFXTypeCount; ++i) aFSFXSupported[i] = true;
        aFSFXSupported[kFSFXTypeDepthBlur]      = bDepth;
        aFSFXSupported[kFSFXTypeDepthOutline]   = bDepth;
        aFSFXSupported[kFSFXTypeSSAO]           = bDepth && CanRunAmbientOcclusion(*d->GetCaps());
        // Offscreen rendering stays on only when both buffers can be made. bOffscreenActive is
        // still true while they are created, which gives them the offscreen size rather than the
        // surface size.
        if (bOffscreenActive) bOffscreenActive = CheckFSFXDrawToCopyTexture(0) && CheckFSFXDrawToCopyTexture(1);
    }
    return true;
}

// A request for an unsupported type is stored as off. The table is read at the time of the call,
// so a refused type has to be asked for again once support has changed.
void GFXRenderTarget::EnableFSFX( FSFXType e, bool b )
{
    if (e < kFSFXTypeCount) aFSFXEnabled[e] = b && aFSFXSupported[e];
}

void GFXRenderTarget::SetFSFXDistortionMapTexture( GFXTexture *p )       { ReplaceRef(pDistortionMap, p); }
void GFXRenderTarget::SetFSFXColorGradingLookUpTexture0( GFXTexture *p ) { ReplaceRef(aColorGradingLookUp[0], p); }
void GFXRenderTarget::SetFSFXColorGradingLookUpTexture1( GFXTexture *p ) { ReplaceRef(aColorGradingLookUp[1], p); }
void GFXRenderTarget::SetFSFXDistortionGridVB( GFXVertexBuffer *p )      { ReplaceRef(pDistortionGridVB, p); }
void GFXRenderTarget::SetFSFXDistortionMesh( GFXMesh *p )                { ReplaceRef(pDistortionMesh, p); }

// ---------------------------------------------------------------------------------------------
// Resources

void GFXRenderTarget::ReleaseFSFXResources( )
{
    GFXDevice *d = Device();
    auto DropFramebuffer = [d]( GFXHandle &h ) { if (h != 0 && d != nullptr) d->DestroyRenderToFramebufferObject(&h); h = 0; };
    auto DropObject      = [d]( GFXHandle &h ) { if (h != 0 && d != nullptr) d->DestroyRenderToTextureObject(&h); h = 0; };
    // Framebuffer and texture objects go before the textures attached to them. Without a device
    // the handles are only zeroed, so that nothing later takes them for live objects.
    for (GFXHandle &h : aOffscreenFramebuffer) DropFramebuffer(h);
    DropFramebuffer(hColorAndNormalFramebuffer);
    for (GFXHandle &h : aBlurObjects) DropObject(h);
    DropObject(hPackedDepthObject);
    DropObject(hBloomObject);
    DropObject(hMotionBlurObject);
    for (GFXTexture *&p : aColorCopy) ReleaseRef(p);
    for (GFXTexture *&p : aDepthCopy) ReleaseRef(p);
    ReleaseRef(pNormalTexture);
    ReleaseRef(pPackedDepthTexture);
    ReleaseRef(pPackedDepthDepth);
    for (GFXTexture *&p : aBlurTextures) ReleaseRef(p);
    for (GFXTexture *&p : aBlurDepth) ReleaseRef(p);
    // CheckFSFXBlurTextures returns at once while this is true, so it has to fall together with
    // the textures it vouches for.
    bBlurTexturesMade = false;
    ReleaseRef(pBloomTexture);
    ReleaseRef(pBloomDepth);
    ReleaseRef(pMotionBlurTexture);
    ReleaseRef(pMotionBlurDepth);
    ReleaseRef(pDistortionMap);
    ReleaseRef(pDistortionGridVB);
    ReleaseRef(pDistortionMesh);
    for (GFXTexture *&p : aColorGradingLookUp) ReleaseRef(p);
}

// Returns a texture that the caller owns, or null on failure. Only the frame copies pass
// bFrameFormat: red, green and blue of 5, 6 and 5 bits add up to 16 and take the 16-bit format,
// while 8, 8 and 8 give 24 and take the 32-bit one.
GFXTexture *GFXRenderTarget::MakeColorTexture( uint16_t w, uint16_t h, bool bFrameFormat )
{
    GFXDevice *d = Device();
    ResourceFactory *pFactory = Kernel::GetInstance()->pResourceFactory;
    if (d == nullptr || pFactory == nullptr) return nullptr;
    const GFXDevice::Caps &c = *d->GetCaps();
    // The frame copies keep the frame buffer's depth of colour: 16 bits in all take the 16-bit format.
    const bool b16 = bFrameFormat && uint32_t(c.iSurfaceRedBits) + c.iSurfaceGreenBits + c.iSurfaceBlueBits == 16;
    GFXTexture *p = static_cast<GFXTexture *>(pFactory->CreateTemporaryResource(Resource::kTypeTexture));
    if (p == nullptr) return nullptr;
    if (!p->CreateFromMemory(GFXTexture::Format(b16 ? c.eColorFormat16 : c.eColorFormat32), GFXTexture::kUsageRenderTarget, 0,
                             w, h, 1, nullptr, 0, 0, 0))
        ReleaseRef(p);
    return p;
}

GFXTexture *GFXRenderTarget::MakeDepthTexture( uint16_t w, uint16_t h, bool bSampled )
{
    ResourceFactory *pFactory = Kernel::GetInstance()->pResourceFactory;
    if (Device() == nullptr || pFactory == nullptr) return nullptr;
    GFXTexture *p = static_cast<GFXTexture *>(pFactory->CreateTemporaryResource(Resource::kTypeTexture));
    if (p == nullptr) return nullptr;
    if (!p->CreateDepth24(w, h, 1, bSampled ? GFXTexture::kUsageRenderTarget : GFXTexture::kUsageRenderBuffer, 0, GFXColor()))
        ReleaseRef(p);
    return p;
}

// Gives a new object defined contents before anything reads it. Device() must not be null here;
// the callers have tested it.
bool GFXRenderTarget::ClearFramebufferOnce( GFXHandle h, bool bTexture )
{
    GFXDevice *d = Device();
    if (!(bTexture ? d->EnableRenderToTexture(h) : d->EnableRenderToFramebuffer(h))) return false;
    d->Clear(true, true, true, false);
    if (bTexture) d->DisableRenderToTexture();
    else          d->DisableRenderToFramebuffer();
    return true;
}

bool GFXRenderTarget::CheckFSFXColorCopyTexture( uint32_t i )
{
    if (aColorCopy[i] == nullptr) aColorCopy[i] = MakeColorTexture(EffectWidth(), EffectHeight(), true);
    return aColorCopy[i] != nullptr;
}

bool GFXRenderTarget::CheckFSFXDepthCopyTexture( uint32_t i )
{
    if (aDepthCopy[i] == nullptr)
    {
        const GFXDevice *d = Device();
        aDepthCopy[i] = MakeDepthTexture(EffectWidth(), EffectHeight(), d != nullptr && d->GetCaps()->bDepthTextures);
    }
    return aDepthCopy[i] != nullptr;
}

// Builds framebuffer i on colour copy i and depth copy i, so whatever is drawn into it is already
// in the copy and needs no CopyToTexture. On failure the two copies stay, because the ordinary
// frame copies use them too.
bool GFXRenderTarget::CheckFSFXDrawToCopyTexture( uint32_t i )
{
    if (aOffscreenFramebuffer[i] != 0) return true;
    GFXDevice *d = Device();
    if (d == nullptr || !CheckFSFXColorCopyTexture(i) || !CheckFSFXDepthCopyTexture(i)) return false;
    if (!d->CreateRenderToFramebufferObject(aColorCopy[i], aDepthCopy[i], nullptr, &aOffscreenFramebuffer[i]) ||
        aOffscreenFramebuffer[i] == 0)
    {
        aOffscreenFramebuffer[i] = 0;
        return false;
    }
    ClearFramebufferOnce(aOffscreenFramebuffer[i], false);
    return true;
}

// Shares colour copy 0 and depth copy 0 with aOffscreenFramebuffer[0] and adds the normals as a
// further texture, so later effects find the scene in the same place whichever of the two was
// drawn into.
bool GFXRenderTarget::CheckFSFXColorAndNormalFramebuffer( )
{
    if (hColorAndNormalFramebuffer != 0) return true;
    GFXDevice *d = Device();
    if (d == nullptr || !CheckFSFXColorCopyTexture(0) || !CheckFSFXDepthCopyTexture(0)) return false;
    if (pNormalTexture == nullptr) pNormalTexture = MakeColorTexture(EffectWidth(), EffectHeight(), false);
    if (pNormalTexture == nullptr) return false;
    if (!d->CreateRenderToFramebufferObject(aColorCopy[0], aDepthCopy[0], pNormalTexture, &hColorAndNormalFramebuffer) ||
        hColorAndNormalFramebuffer == 0)
    {
        hColorAndNormalFramebuffer = 0;
        // Only the normals belong to this framebuffer alone; the colour and depth copies are left
        // for their other users.
        ReleaseRef(pNormalTexture);
        return false;
    }
    ClearFramebufferOnce(hColorAndNormalFramebuffer, false);
    return true;
}

// Creates the blur textures in pairs with one depth buffer to a pair, so that a blur can read one
// texture while it draws into its partner. A surface of 1280 by 720 gives 640 by 360, 320 by 180
// and 80 by 45.
bool GFXRenderTarget::CheckFSFXBlurTextures( )
{
    if (bBlurTexturesMade) return true;
    GFXDevice *d = Device();
    if (d == nullptr) return false;
    // Halves, quarters and sixteenths by integer shifts (a surface above 15 pixels keeps them above 0).
    const uint32_t W = EffectWidth(), H = EffectHeight();
    const uint16_t aW[3] = { uint16_t(W >> 1), uint16_t(W >> 2), uint16_t(W >> 4) };
    const uint16_t aH[3] = { uint16_t(H >> 1), uint16_t(H >> 2), uint16_t(H >> 4) };
    for (uint32_t k = 0; k < 3; ++k)
        if (aBlurDepth[k] == nullptr) aBlurDepth[k] = MakeDepthTexture(aW[k], aH[k], false);
    bool bAny = false;
    for (uint32_t i = 0; i < kBlurCount; ++i)
    {
        // Textures 0 and 1 take size 0, 2 and 3 take size 1, 4 and 5 take size 2. The size and
        // depth arrays hold three entries, so i must stay below 6.
        const uint32_t k = i / 2;
        if (aBlurTextures[i] == nullptr) aBlurTextures[i] = MakeColorTexture(aW[k], aH[k], false);
        if (aBlurTextures[i] != nullptr && aBlurDepth[k] != nullptr &&
            d->CreateRenderToTextureObject(aBlurTextures[i], aBlurDepth[k], nullptr, &aBlurObjects[i]) && aBlurObjects[i] != 0)
            bAny = true;
        else
            aBlurObjects[i] = 0;
    }
    if (!bAny)
    {
        for (GFXTexture *&p : aBlurTextures) ReleaseRef(p);
        for (GFXTexture *&p : aBlurDepth) ReleaseRef(p);
        return false;
    }
    Log::MessageF(kLogRendering, "Created blur textures : %dx%d, %dx%d, %dx%d",
                  int(aW[0]), int(aH[0]), int(aW[1]), int(aH[1]), int(aW[2]), int(aH[2]));
    bBlurTexturesMade = true;
    return true;
}

namespace {

// A colour texture with its own render-to-texture object, drawing with a shared depth buffer when
// one is given and the device allows it, else with its own.
bool MakeTextureObject( GFXDevice *d, GFXTexture *pColor, GFXTexture *pShared, GFXTexture *&pOwnDepth, GFXHandle &h,
                        GFXTexture *(*pfnMakeDepth)( void *, uint16_t, uint16_t ), void *pUser )
{
    // An own depth buffer is made only when no shared one is given, at the size of the colour
    // texture. On failure it stays in pOwnDepth, and the caller releases it with the colour
    // texture.
    GFXTexture *pDepth = pShared;
    if (pDepth == nullptr)
    {
        if (pOwnDepth == nullptr) pOwnDepth = pfnMakeDepth(pUser, pColor->GetWidth(), pColor->GetHeight());
        pDepth = pOwnDepth;
    }
    if (pDepth == nullptr) return false;
    if (d->CreateRenderToTextureObject(pColor, pDepth, nullptr, &h) && h != 0) return true;
    h = 0;
    return false;
}

} // namespace

bool GFXRenderTarget::CheckFSFXPackedDepthTexture( )
{
    if (hPackedDepthObject != 0) return true;
    GFXDevice *d = Device();
    if (d == nullptr) return false;
    if (pPackedDepthTexture == nullptr) pPackedDepthTexture = MakeColorTexture(uint16_t(EffectWidth() >> 1), uint16_t(EffectHeight() >> 1), false);
    if (pPackedDepthTexture == nullptr) return false;
    // Blur depth 0 is half size like this texture, so it can be shared. If the blur textures were
    // not made, or that buffer is null, the texture gets a depth buffer of its own.
    GFXTexture *pShared = CanShareDepthBuffers(*d->GetCaps()) && bBlurTexturesMade ? aBlurDepth[0] : nullptr;
    // The lambda captures nothing because it is passed as a plain function pointer; the render
    // target travels in the void pointer instead.
    auto MakeDepth = []( void *u, uint16_t w, uint16_t h ) { return static_cast<GFXRenderTarget *>(u)->MakeDepthTexture(w, h, false); };
    if (MakeTextureObject(d, pPackedDepthTexture, pShared, pPackedDepthDepth, hPackedDepthObject, MakeDepth, this)) return true;
    ReleaseRef(pPackedDepthTexture);
    ReleaseRef(pPackedDepthDepth);
    return false;
}

bool GFXRenderTarget::CheckFSFXBloomTexture( )
{
    if (hBloomObject != 0) return true;
    GFXDevice *d = Device();
    if (d == nullptr) return false;
    if (pBloomTexture == nullptr) pBloomTexture = MakeColorTexture(uint16_t(EffectWidth() >> 2), uint16_t(EffectHeight() >> 2), false);
    if (pBloomTexture == nullptr) return false;
    // The bloom texture is a quarter of the effect size in each direction, which is the size of
    // blur depth 1.
    GFXTexture *pShared = CanShareDepthBuffers(*d->GetCaps()) && bBlurTexturesMade ? aBlurDepth[1] : nullptr;
    auto MakeDepth = []( void *u, uint16_t w, uint16_t h ) { return static_cast<GFXRenderTarget *>(u)->MakeDepthTexture(w, h, false); };
    if (MakeTextureObject(d, pBloomTexture, pShared, pBloomDepth, hBloomObject, MakeDepth, this)) return true;
    ReleaseRef(pBloomTexture);
    ReleaseRef(pBloomDepth);
    return false;
}

// With bWithObject false the texture alone is enough; a later call with true adds the
// render-to-texture object to that same texture. Depth copy 0 has the full effect size too, so it
// can serve as the shared buffer.
bool GFXRenderTarget::CheckFSFXMotionBlurTexture( bool bWithObject )
{
    GFXDevice *d = Device();
    if (d == nullptr) return false;
    if (pMotionBlurTexture == nullptr) pMotionBlurTexture = MakeColorTexture(EffectWidth(), EffectHeight(), false);
    if (pMotionBlurTexture == nullptr) return false;
    if (!bWithObject || hMotionBlurObject != 0) return true;
    GFXTexture *pShared = CanShareDepthBuffers(*d->GetCaps()) && CheckFSFXDepthCopyTexture(0) ? aDepthCopy[0] : nullptr;
    auto MakeDepth = []( void *u, uint16_t w, uint16_t h ) { return static_cast<GFXRenderTarget *>(u)->MakeDepthTexture(w, h, false); };
    if (MakeTextureObject(d, pMotionBlurTexture, pShared, pMotionBlurDepth, hMotionBlurObject, MakeDepth, this)) return true;
    ReleaseRef(pMotionBlurTexture);
    ReleaseRef(pMotionBlurDepth);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Frame copies

bool GFXRenderTarget::CopyFrameToColorCopy( )
{
    // While the bit is set no new copy is made, so several readers pay for one. An effect that
    // draws colour into the frame has to clear it, as PerformBloom does, or the next would read
    // the frame from before that draw.
    if (iFSFXFlags & kFSFXColorCopyValid) return true;
    if (!CheckFSFXColorCopyTexture(0) || !CopyToTexture(aColorCopy[0])) return false;
    iFSFXFlags |= kFSFXColorCopyValid;
    return true;
}

bool GFXRenderTarget::CopyFrameToDepthCopy( )
{
    if (iFSFXFlags & kFSFXDepthCopyValid) return true;
    if (!CheckFSFXDepthCopyTexture(0) || !CopyToTexture(aDepthCopy[0])) return false;
    iFSFXFlags |= kFSFXDepthCopyValid;
    return true;
}

GFXTexture *GFXRenderTarget::GetFSFXColorCopyTexture( bool bRefresh )
{
    // Offscreen, neither bRefresh nor the valid bit is looked at: each call copies.
    if (IsOffscreenMode())
    {
        const uint32_t i = iOffscreenIndex;
        return CheckFSFXColorCopyTexture(i) && CopyToTexture(aColorCopy[i]) ? aColorCopy[i] : nullptr;
    }
    if (!CheckFSFXColorCopyTexture(0)) return nullptr;
    if (!bRefresh && (iFSFXFlags & kFSFXColorCopyValid)) return aColorCopy[0];
    if (!CopyToTexture(aColorCopy[0])) return nullptr;
    iFSFXFlags |= kFSFXColorCopyValid;
    return aColorCopy[0];
}

GFXTexture *GFXRenderTarget::GetFSFXDepthCopyTexture( bool bRefresh )
{
    if (IsOffscreenMode())
    {
        // PrepareFSFX starts with index 0 and a framebuffer built on aDepthCopy[0], so the copy
        // goes into the depth texture of the other index, not the one drawn into: 0 gives 1, and 1
        // gives 0.
        const uint32_t i = iOffscreenIndex == 0 ? 1 : 0;
        return CheckFSFXDepthCopyTexture(i) && CopyToTexture(aDepthCopy[i]) ? aDepthCopy[i] : nullptr;
    }
    if (!CheckFSFXDepthCopyTexture(0)) return nullptr;
    if (!bRefresh && (iFSFXFlags & kFSFXDepthCopyValid)) return aDepthCopy[0];
    if (!CopyToTexture(aDepthCopy[0])) return nullptr;
    iFSFXFlags |= kFSFXDepthCopyValid;
    return aDepthCopy[0];
}

// Hands out kBlurD, which PerformBloom also uses as an intermediate target. What is drawn here
// lasts only until a bloom with at least one blur pass.
GFXHandle GFXRenderTarget::GetFSFXDownsampledRenderToTextureObject( )
{
    return CheckFSFXBlurTextures() ? aBlurObjects[kBlurD] : 0;
}

GFXTexture *GFXRenderTarget::GetFSFXDownsampledColorTexture( )
{
    return CheckFSFXBlurTextures() ? aBlurTextures[kBlurD] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Before the scene

bool GFXRenderTarget::PrepareFSFX( )
{
    iFSFXFlags &= ~kFSFXDrawingIntoFramebuffer;
    GFXDevice *d = Device();
    if (d == nullptr) return true;
    const GFXDevice::Caps &c = *d->GetCaps();

    // The old value is kept so that normal output is switched off once, on the frame that stops
    // using it.
    const bool bWasColorAndNormal = bColorAndNormalMode;
    bColorAndNormalMode = false;
    if (aFSFXEnabled[kFSFXTypeSSAO])
    {
        // Ambient occlusion reads normals and depth of its own buffers: offscreen at the surface size.
        if (!bOffscreenActive)
        {
            // Has to precede the CheckFSFX calls, since EffectWidth and EffectHeight read these
            // fields. As they are set to the surface size, copies already made at that size still
            // fit.
            bOffscreenActive       = true;
            iOffscreenActualWidth  = GetWidth();
            iOffscreenActualHeight = GetHeight();
        }
        // Every buffer has to exist before the mode is turned on. If one is refused,
        // bColorAndNormalMode stays false and the plain offscreen framebuffer is tried below.
        if (CheckFSFXDrawToCopyTexture(0) && CheckFSFXDrawToCopyTexture(1) && CheckFSFXColorAndNormalFramebuffer() &&
            CheckFSFXBlurTextures() && CheckFSFXPackedDepthTexture())
        {
            bColorAndNormalMode = CanOutputColorAndNormal(c);
            d->EnableEyeSpaceNormalOutputToRT1(bColorAndNormalMode);
        }
    }
    // The scene's programs stop writing normals when nothing reads them any more.
    if (bWasColorAndNormal && !bColorAndNormalMode) d->EnableEyeSpaceNormalOutputToRT1(false);

    // Read after the ambient occlusion step, because that may just have turned bOffscreenActive
    // on.
    bOffscreenBlitThisFrame = bOffscreenEnabled ? bOffscreenBlitToScreen : bOffscreenActive;

    GFXHandle hFramebuffer = 0;
    if (IsOffscreenMode())
    {
        iOffscreenIndex = 0;
        if (bColorAndNormalMode)                    hFramebuffer = hColorAndNormalFramebuffer;
        else if (CheckFSFXDrawToCopyTexture(0))     hFramebuffer = aOffscreenFramebuffer[0];
    }
    else
    {
        // One effect that needs a copy of the frame and no other: the scene goes straight into the
        // copy's framebuffer. Levels and Saturation draw a colour over the frame and need none.
        if (Kernel::GetInstance()->GetMode() == 0 || d->UseMultiSampling() || !d->UseFragmentPrograms() ||
            !CanDrawFrameIntoFramebuffer(c) || aFSFXEnabled[kFSFXTypeDepthOutline])
            return true;
        static const FSFXType aSingles[] = { kFSFXTypeContrast, kFSFXTypeGamma, kFSFXTypeColorGrading, kFSFXTypeMonochrome,
                                             kFSFXTypeBloom, kFSFXTypeDistortion, kFSFXTypeDistortionMap, kFSFXTypeDistortionGrid,
                                             kFSFXTypeDistortionMesh };
        uint32_t n = 0;
        for (FSFXType e : aSingles) n += aFSFXEnabled[e] ? 1 : 0;
        // With bloom alone n is 1 and the shortcut is open; with bloom and contrast n is 2, and
        // the second effect would need the result of the first, so the frame is copied as usual.
        // The three types tested here are not in the list and rule the shortcut out by themselves.
        if (n != 1 || aFSFXEnabled[kFSFXTypeMotionBlur] || aFSFXEnabled[kFSFXTypeDepthBlur] || aFSFXEnabled[kFSFXTypeVelocityBlur])
            return true;
        if (!CheckFSFXDrawToCopyTexture(0)) return true;
        hFramebuffer = aOffscreenFramebuffer[0];
    }

    // If binding fails the bit stays clear, and the effects make their copy with CopyToTexture
    // instead.
    if (hFramebuffer == 0 || !d->EnableRenderToFramebuffer(hFramebuffer)) return true;
    d->SetupViewport(1.0f);
    d->Clear(true, true, true, false);
    iFSFXFlags |= kFSFXDrawingIntoFramebuffer;
    return true;
}

}} // namespace Corvane::EngineCore
