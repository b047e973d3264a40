// Texture, render-buffer and off-screen object dispatch, and the texture sources of the render state.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

namespace Corvane { namespace EngineCore {

// ---------------------------------------------------------------------------------------------
// Textures and render buffers

bool GFXDevice::CreateHardwareRenderBuffer( GFXHandle &hBuffer, uint32_t eFormat, uint32_t iWidth, uint32_t iHeight, GFXHandle &hSecond )
{
    // The journal receives the requested format and size but not hBuffer or hSecond, which go by
    // reference to the variant as the places for its results.
    VELMO_GFX_JOURNAL_BOOL("CreateHardwareRenderBuffer", eFormat, iWidth, iHeight)
    const Variants *v = GetVariants();
    // A false result has three possible sources: no variant table, an empty slot in it, or a
    // variant that failed. In the first two cases both handles keep the values they came in with,
    // so callers should set them before the call.
    return v && v->pCreateHardwareRenderBuffer ? v->pCreateHardwareRenderBuffer(*this, hBuffer, eFormat, iWidth, iHeight, hSecond) : false;
}

// Both handles go by reference, so the variant can change the caller's copies. This wrapper does
// not clear them itself: when it returns early or finds no variant, they keep their old values.
void GFXDevice::DestroyHardwareRenderBuffer( GFXHandle &hBuffer, GFXHandle &hSecond )
{
    VELMO_GFX_JOURNAL_VOID("DestroyHardwareRenderBuffer", hBuffer, hSecond)
    if (!bInitialized) return;
    const Variants *v = GetVariants();
    if (v && v->pDestroyHardwareRenderBuffer) v->pDestroyHardwareRenderBuffer(*this, hBuffer, hSecond);
}

// Passes the full description of a flat texture to the current variant. Pixel data travels as a
// pointer with its byte count and its own format, eDataFormat, apart from the storage format
// eFormat. The three handles are references, and they stay unchanged when no variant is present.
bool GFXDevice::CreateHardwareTexture2D( GFXHandle &hTexture, uint32_t eFormat, uint32_t iWidth, uint32_t iHeight, uint32_t iMipCount,
                                         uint32_t eUsage, uint32_t iFlags, const void *pData, uint64_t iDataBytes, uint32_t eDataFormat,
                                         GFXHandle &hPixelBuffer, GFXHandle &hSecond, uint32_t iBorderColor )
{
    VELMO_GFX_JOURNAL_BOOL("CreateHardwareTexture2D", eFormat, iWidth, iHeight, iMipCount, eUsage, iFlags, pData, iDataBytes, eDataFormat, iBorderColor)
    const Variants *v = GetVariants();
    return v && v->pCreateHardwareTexture2D
         ? v->pCreateHardwareTexture2D(*this, hTexture, eFormat, iWidth, iHeight, iMipCount, eUsage, iFlags, pData, iDataBytes,
                                       eDataFormat, hPixelBuffer, hSecond, iBorderColor)
         : false;
}

// Replaces a rectangle of one mip level through the variant. Unlike creation and destruction, the
// handles are passed by value here, so an update cannot swap the caller's texture or pixel buffer
// for another. False also means that no variant took the call, in which case the texture keeps its
// old contents.
bool GFXDevice::UpdateHardwareTexture2D( GFXHandle hTexture, uint32_t iLevel, uint32_t x, uint32_t y, uint32_t iWidth, uint32_t iHeight,
                                         uint32_t iRowLength, const void *pData, uint32_t eDataFormat, GFXHandle hPixelBuffer, uint32_t iFlags )
{
    VELMO_GFX_JOURNAL_BOOL("UpdateHardwareTexture2D", hTexture, iLevel, x, y, iWidth, iHeight, iRowLength, pData, eDataFormat, hPixelBuffer, iFlags)
    const Variants *v = GetVariants();
    return v && v->pUpdateHardwareTexture2D
         ? v->pUpdateHardwareTexture2D(*this, hTexture, iLevel, x, y, iWidth, iHeight, iRowLength, pData, eDataFormat, hPixelBuffer, iFlags)
         : false;
}

void GFXDevice::DestroyHardwareTexture2D( GFXHandle &hTexture, GFXHandle &hPixelBuffer, GFXHandle &hSecond )
{
    // The handles are journalled before the variant runs, because it receives them by reference
    // and may change them.
    VELMO_GFX_JOURNAL_VOID("DestroyHardwareTexture2D", hTexture, hPixelBuffer, hSecond)
    if (!bInitialized) return;
    const Variants *v = GetVariants();
    if (v && v->pDestroyHardwareTexture2D) v->pDestroyHardwareTexture2D(*this, hTexture, hPixelBuffer, hSecond);
}

// Follows the same path as the 2D version with iDepth added. The iDataBytes count is 64 bits wide,
// as width times height times depth can exceed 32 bits: 2048 x 2048 x 1024 texels is already 2^32.
bool GFXDevice::CreateHardwareTexture3D( GFXHandle &hTexture, uint32_t eFormat, uint32_t iWidth, uint32_t iHeight, uint32_t iDepth,
                                         uint32_t iMipCount, uint32_t eUsage, uint32_t iFlags, const void *pData, uint64_t iDataBytes,
                                         uint32_t eDataFormat, GFXHandle &hPixelBuffer, GFXHandle &hSecond, uint32_t iBorderColor )
{
    VELMO_GFX_JOURNAL_BOOL("CreateHardwareTexture3D", eFormat, iWidth, iHeight, iDepth, iMipCount, eUsage, iFlags, pData, iDataBytes, eDataFormat, iBorderColor)
    const Variants *v = GetVariants();
    return v && v->pCreateHardwareTexture3D
         ? v->pCreateHardwareTexture3D(*this, hTexture, eFormat, iWidth, iHeight, iDepth, iMipCount, eUsage, iFlags, pData, iDataBytes,
                                       eDataFormat, hPixelBuffer, hSecond, iBorderColor)
         : false;
}

// Does nothing until the device is initialized, and tolerates an empty slot, so teardown code can
// call it without checking first which functions the current variant supplies.
void GFXDevice::DestroyHardwareTexture3D( GFXHandle &hTexture, GFXHandle &hPixelBuffer, GFXHandle &hSecond )
{
    VELMO_GFX_JOURNAL_VOID("DestroyHardwareTexture3D", hTexture, hPixelBuffer, hSecond)
    if (!bInitialized) return;
    const Variants *v = GetVariants();
    if (v && v->pDestroyHardwareTexture3D) v->pDestroyHardwareTexture3D(*this, hTexture, hPixelBuffer, hSecond);
}

// A cube has one edge length, iSize, for both directions, and one byte count, iFaceBytes, shared
// by its six faces. The array parameter is a plain pointer in C++, so the compiler does not
// enforce the six entries; the caller has to supply them.
bool GFXDevice::CreateHardwareTextureCUBE( GFXHandle &hTexture, uint32_t eFormat, uint32_t iSize, uint32_t iMipCount,
                                           const void *const aFaces[6], uint64_t iFaceBytes, uint32_t eDataFormat )
{
    VELMO_GFX_JOURNAL_BOOL("CreateHardwareTextureCUBE", eFormat, iSize, iMipCount, aFaces, iFaceBytes, eDataFormat)
    const Variants *v = GetVariants();
    return v && v->pCreateHardwareTextureCUBE
         ? v->pCreateHardwareTextureCUBE(*this, hTexture, eFormat, iSize, iMipCount, aFaces, iFaceBytes, eDataFormat) : false;
}

// One level and one rectangle go with the whole array of face pointers, so a single call describes
// the same area on the six faces. No byte count is passed, so each source must hold the full
// rectangle in eDataFormat.
bool GFXDevice::UpdateHardwareTextureCUBE( GFXHandle hTexture, uint32_t iLevel, uint32_t x, uint32_t y, uint32_t iWidth, uint32_t iHeight,
                                           const void *const aFaces[6], uint32_t eDataFormat )
{
    VELMO_GFX_JOURNAL_BOOL("UpdateHardwareTextureCUBE", hTexture, iLevel, x, y, iWidth, iHeight, aFaces, eDataFormat)
    const Variants *v = GetVariants();
    return v && v->pUpdateHardwareTextureCUBE
         ? v->pUpdateHardwareTextureCUBE(*this, hTexture, iLevel, x, y, iWidth, iHeight, aFaces, eDataFormat) : false;
}

void GFXDevice::DestroyHardwareTextureCUBE( GFXHandle &hTexture )
{
    VELMO_GFX_JOURNAL_VOID("DestroyHardwareTextureCUBE", hTexture)
    if (!bInitialized) return;
    const Variants *v = GetVariants();
    if (v && v->pDestroyHardwareTextureCUBE) v->pDestroyHardwareTextureCUBE(*this, hTexture);
}

// ---------------------------------------------------------------------------------------------
// Off-screen drawing objects

bool GFXDevice::CreateRenderToFramebufferObject( GFXTexture *pColor, GFXTexture *pDepth, GFXTexture *pColor2, GFXHandle *pHandle )
{
    // The arguments are journalled before the null test, so a call without a place for the result
    // still reaches the journal statement.
    VELMO_GFX_JOURNAL_BOOL("CreateRenderToFramebufferObject", pColor, pDepth, pColor2)
    if (pHandle == nullptr) return false;
    const Variants *v = GetVariants();
    return v && v->pCreateRenderToFramebufferObject ? v->pCreateRenderToFramebufferObject(*this, pColor, pDepth, pColor2, pHandle) : false;
}

void GFXDevice::DestroyRenderToFramebufferObject( GFXHandle *pHandle )
{
    // The journal comes before the null test below, so the pointer has to be checked here as well
    // before it is read.
    VELMO_GFX_JOURNAL_VOID("DestroyRenderToFramebufferObject", pHandle ? *pHandle : 0)
    if (!bInitialized || pHandle == nullptr) return;
    const Variants *v = GetVariants();
    // The variant must see the old handle, so the zero is stored afterwards. It is stored even if
    // no variant was found, which makes a later call pass 0 instead of a stale handle. The early
    // return above leaves the handle alone.
    if (v && v->pDestroyRenderToFramebufferObject) v->pDestroyRenderToFramebufferObject(*this, pHandle);
    *pHandle = 0;
}

bool GFXDevice::CreateRenderToTextureObject( GFXTexture *pColor, GFXTexture *pDepth, GFXTexture *pColor2, GFXHandle *pHandle )
{
    VELMO_GFX_JOURNAL_BOOL("CreateRenderToTextureObject", pColor, pDepth, pColor2)
    if (pHandle == nullptr) return false;
    const Variants *v = GetVariants();
    return v && v->pCreateRenderToTextureObject ? v->pCreateRenderToTextureObject(*this, pColor, pDepth, pColor2, pHandle) : false;
}

// Mirrors the framebuffer version with its own slot in the variant table. An object must be
// destroyed by the function that matches its creation, as nothing in the handle tells the two
// kinds apart here.
void GFXDevice::DestroyRenderToTextureObject( GFXHandle *pHandle )
{
    VELMO_GFX_JOURNAL_VOID("DestroyRenderToTextureObject", pHandle ? *pHandle : 0)
    if (!bInitialized || pHandle == nullptr) return;
    const Variants *v = GetVariants();
    if (v && v->pDestroyRenderToTextureObject) v->pDestroyRenderToTextureObject(*this, pHandle);
    *pHandle = 0;
}

// ---------------------------------------------------------------------------------------------
// Texture sources

namespace {

// Counted store: nothing for the current object
bool StoreCounted( GFXTexture *&pSlot, GFXTexture *p )
{
    // Setting the same texture again must stop here. Otherwise the Release below could drop its
    // last reference before AddRef restores it, and the slot would point to a destroyed object.
    if (pSlot == p) return true;
    if (pSlot != nullptr) pSlot->Release();
    pSlot = p;
    // Each filled slot owns one reference, which is given back when the slot is changed or
    // emptied.
    if (p != nullptr) p->AddRef();
    return true;
}

} // namespace

bool GFXDevice::SetLightMap( GFXTexture *p )
{
    VELMO_GFX_JOURNAL_BOOL("SetLightMap", p)
    return StoreCounted(pLightMap, p);
}

// The index is used as it comes, so the caller must keep it within the array;
// ReleaseTextureSources visits slots 0 to 3.
bool GFXDevice::SetShadowColorTexture( uint8_t i, GFXTexture *p )
{
    VELMO_GFX_JOURNAL_BOOL("SetShadowColorTexture", i, p)
    return StoreCounted(aShadowColorTextures[i], p);
}

bool GFXDevice::SetShadowDepthTexture( uint8_t i, GFXTexture *p )
{
    VELMO_GFX_JOURNAL_BOOL("SetShadowDepthTexture", i, p)
    return StoreCounted(aShadowDepthTextures[i], p);
}

// Repeats the steps of StoreCounted by hand, since that helper takes only GFXTexture pointers. The
// slot owns one reference, and the early return protects a material whose only reference is this
// one.
bool GFXDevice::SetMaterial( GFXMaterial *p )
{
    VELMO_GFX_JOURNAL_BOOL("SetMaterial", p)
    if (pMaterial == p) return true;
    if (pMaterial != nullptr) pMaterial->Release();
    pMaterial = p;
    if (p != nullptr) p->AddRef();
    return true;
}

bool GFXDevice::SetLightMapMappingModifier( const Vector2 &vOffset, const Vector2 &vScale )
{
    VELMO_GFX_JOURNAL_BOOL("SetLightMapMappingModifier", vOffset, vScale)
    // Components left at identity keep their old wave and are not flagged.
    GFXMaterial::TextureMappingModifier &m = oLightMapMappingModifier;
    // Flags are rebuilt from nothing on each call, so a component that returns to identity loses
    // its bit even though its wave still holds the earlier value.
    m.iAnimationBits = 0;
    const struct { float fValue, fIdentity; uint8_t iBit; Wave *pWave; } aParts[4] = {
        { vOffset.x, 0.0f, 1, &m.oTranslationU }, { vOffset.y, 0.0f, 2, &m.oTranslationV },
        { vScale.x, 1.0f, 4, &m.oScaleU }, { vScale.y, 1.0f, 8, &m.oScaleV },
    };
    for (const auto &a : aParts)
    {
        // The comparison is exact, so only 0 for an offset or 1 for a scale counts as identity.
        // Offset (0.25, 0) with scale (1, 2) sets bits 1 and 8, giving 9, and writes just the U
        // translation and V scale waves.
        if (a.fValue == a.fIdentity) continue;
        m.iAnimationBits |= a.iBit;
        a.pWave->SetShapeType(Wave::kShapeTypeConstant);
        a.pWave->SetBase(a.fValue);
    }
    return true;
}

// Gives back the references held by the setters above and leaves the slots null, so a repeated
// call releases nothing twice. With bShadowTextures false, the shadow slots keep both their
// pointers and their references.
void GFXDevice::ReleaseTextureSources( bool bShadowTextures )
{
    StoreCounted(pLightMap, nullptr);
    if (pMaterial != nullptr) { pMaterial->Release(); pMaterial = nullptr; }
    if (!bShadowTextures) return;
    for (uint32_t i = 0; i < 4; ++i)
    {
        StoreCounted(aShadowColorTextures[i], nullptr);
        StoreCounted(aShadowDepthTextures[i], nullptr);
    }
}

}} // namespace Corvane::EngineCore
