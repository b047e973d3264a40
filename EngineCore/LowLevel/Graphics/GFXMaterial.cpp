/*
 * Holds a surface's colours, flags and up to one image source in each of four map slots. A slot
 * stores a bare Resource pointer, and bits in iFlags1 and iFlags2 say which kind it is, so pointer
 * and bits have to change together. The public setters all pass through SetSource, which keeps the
 * two in step and handles the references; getters rely on the bits or on the caller to choose the
 * right cast. The two effect maps can also own a mapping modifier, each marked by its own flag.
 */
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXTextureClip.h"
#include "EngineCore/LowLevel/Movie/MOVMovie.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

// Source bit of each kind (texture, clip, render map, movie, pixel map) in each slot: the word (1
// or 2) and the mask; 0 where the slot cannot hold the kind.
struct SourceBit { uint8_t iWord; uint32_t iMask; };
// Rows are indexed by Slot and columns by TextureMapType, so the order here must match both enums.
// The word differs between slots for the same kind: the movie bit of effect map 0 is in word 1,
// that of effect map 1 in word 2. The framebuffer has no entry, as it is a flag without a
// resource.
constexpr SourceBit kSourceBits[4][6] = {
    { { 0, 0 }, { 1, GFXMaterial::kFlagEffectMap0Texture }, { 1, GFXMaterial::kFlagEffectMap0TextureClip },
      { 1, GFXMaterial::kFlagEffectMap0RenderMap }, { 1, GFXMaterial::kFlagEffectMap0Movie }, { 2, GFXMaterial::kFlag2EffectMap0PixelMap } },
    { { 0, 0 }, { 1, GFXMaterial::kFlagEffectMap1Texture }, { 1, GFXMaterial::kFlagEffectMap1TextureClip },
      { 1, GFXMaterial::kFlagEffectMap1RenderMap }, { 2, GFXMaterial::kFlag2EffectMap1Movie }, { 2, GFXMaterial::kFlag2EffectMap1PixelMap } },
    { { 0, 0 }, { 1, GFXMaterial::kFlagNormalMapTexture }, { 1, GFXMaterial::kFlagNormalMapTextureClip }, { 0, 0 }, { 0, 0 }, { 0, 0 } },
    { { 0, 0 }, { 1, GFXMaterial::kFlagSpecularMapTexture }, { 1, GFXMaterial::kFlagSpecularMapTextureClip }, { 0, 0 }, { 0, 0 }, { 0, 0 } },
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Lifetime

GFXMaterial::GFXMaterial( ) : Resource(kTypeMaterial)
{
    iFlags = kFlagSavable;
    // The alpha byte comes last: 0x7F7F7FFF is 127 in red, green and blue with alpha 255. The
    // Fresnel colour is the one that starts with alpha 0.
    oEmissive.SetR8G8B8A8(0x000000FFu);
    oAmbient.SetR8G8B8A8(0x3F3F3FFFu);
    oDiffuse.SetR8G8B8A8(0x7F7F7FFFu);
    oSpecular.SetR8G8B8A8(0x000000FFu);
    oFresnel.SetR8G8B8A8(0x00000000u);
}

GFXMaterial::~GFXMaterial( )
{
    // Gives back the references the slots hold; the modifiers belong to this material alone and
    // are deleted.
    EmptySlots();
    DestroyModifier(0);
    DestroyModifier(1);
}

bool GFXMaterial::Create( GFXMaterial **ppOut )
{
    GFXMaterial *p = Memory::New<GFXMaterial>();
    // Written before the check, so the caller receives null when the allocation fails.
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate material");
        return false;
    }
    return true;
}

void GFXMaterial::Release( )
{
    // Goes on only when DropReference reports that the object is to be deleted; nothing may touch
    // the material after that.
    if (!DropReference()) return;
    GFXMaterial *p = this;
    Memory::Delete(p);
}

// ---------------------------------------------------------------------------------------------
// Values

uint8_t GFXMaterial::UnitToByte( float f )
{
    // Not greater than the lower bound gives the lower bound (NaN too), then the upper bound.
    if (!(f > 0.0f)) f = 0.0f;
    if (!(f < 1.0f)) f = 1.0f;
    // The fraction is cut off, not rounded: 0.5 gives 127.5 and so 127, and 0.999 gives 254. Only
    // inputs of 1 and above reach 255.
    return uint8_t(double(f) * 255.0);
}

void GFXMaterial::SetDepthBias( float f )
{
    // Same clamping as UnitToByte, so NaN becomes 0. Only whole steps from 0 to 10 are kept: 3.7
    // is stored as 3.
    if (!(f > 0.0f)) f = 0.0f;
    if (!(f < 10.0f)) f = 10.0f;
    iDepthBias = uint8_t(f);
}

// ---------------------------------------------------------------------------------------------
// Map slots

GFXMaterial::TextureMapType GFXMaterial::GetSourceKind( Slot e ) const
{
    // Returns the first kind whose bit is set. A slot that is empty, or effect map 0 while it
    // shows the framebuffer, gives kTextureMapTypeNone.
    for (uint32_t k = kTextureMapTypeTexture; k <= kTextureMapTypePixelMap; ++k)
    {
        const SourceBit &b = kSourceBits[e][k];
        if (b.iMask && ((b.iWord == 1 ? iFlags1 : iFlags2) & b.iMask)) return TextureMapType(k);
    }
    return kTextureMapTypeNone;
}

// Replaces what the slot holds, taking a reference on p and releasing the old source. Null with
// any kind empties the slot, whatever it held: setting a null texture on a slot with a movie
// releases the movie. The kind must be one the slot has a bit for, otherwise the pointer would be
// stored with nothing to tell its type.
bool GFXMaterial::SetSource( Slot e, TextureMapType eKind, Resource *p )
{
    // A source of another kind goes first: one kind per slot.
    const TextureMapType eHeld = GetSourceKind(e);
    // The nested call has the held kind and null, so it goes no deeper. It releases the old
    // source, and since eHeld still differs from eKind, the release below is not done a second
    // time.
    if (eHeld != kTextureMapTypeNone && eHeld != eKind) SetSource(e, eHeld, nullptr);
    // A source and the framebuffer exclude each other, so any call for this slot ends framebuffer
    // use, even one with null.
    if (e == kSlotEffectMap0) iFlags2 &= ~kFlag2EffectMap0Framebuffer;
    if (eHeld == eKind)
    {
        // Setting the same source again must stop here. If the slot had the last reference,
        // Release would delete the object before AddRef could keep it.
        if (aSources[e] == p && p != nullptr) return true;
        if (aSources[e] != nullptr) aSources[e]->Release();
    }
    aSources[e] = p;
    if (p != nullptr) p->AddRef();
    // The kind's bit reflects the slot; every other kind's bit is clear.
    for (uint32_t k = kTextureMapTypeTexture; k <= kTextureMapTypePixelMap; ++k)
    {
        const SourceBit &b = kSourceBits[e][k];
        if (b.iMask == 0) continue;
        const bool bSet = k == uint32_t(eKind) && p != nullptr;
        if (b.iWord == 1) Set1(b.iMask, bSet); else Set2(b.iMask, bSet);
    }
    return true;
}

void GFXMaterial::EmptySlots( )
{
    for (uint32_t e = 0; e < kSlotCount; ++e)
    {
        const TextureMapType eKind = GetSourceKind(Slot(e));
        // Goes through SetSource so that the bits are cleared along with the pointer. The branch
        // below covers a pointer that has no kind bit.
        if (eKind != kTextureMapTypeNone) SetSource(Slot(e), eKind, nullptr);
        else if (aSources[e] != nullptr) { aSources[e]->Release(); aSources[e] = nullptr; }
    }
    iFlags2 &= ~kFlag2EffectMap0Framebuffer;
}

bool GFXMaterial::SetEffectMap0UseFramebuffer( bool b )
{
    if (!b)
    {
        iFlags2 &= ~kFlag2EffectMap0Framebuffer;
        return true;
    }
    SetEffectMap0Texture(nullptr);
    const TextureMapType eHeld = GetSourceKind(kSlotEffectMap0);
    if (eHeld != kTextureMapTypeNone) SetSource(kSlotEffectMap0, eHeld, nullptr);
    // Has to come after the slot is emptied, because SetSource clears this very flag.
    iFlags2 |= kFlag2EffectMap0Framebuffer;
    return true;
}

GFXMaterial::TextureMapType GFXMaterial::GetEffectMap0Type( ) const
{
    // Unlike GetSourceKind, this reports the framebuffer and answers kTextureMapTypeTexture for an
    // empty slot, so that result alone does not prove there is a texture.
    if (iFlags1 & kFlagEffectMap0RenderMap) return kTextureMapTypeRenderMap;
    if (iFlags2 & kFlag2EffectMap0PixelMap) return kTextureMapTypePixelMap;
    if (iFlags1 & kFlagEffectMap0TextureClip) return kTextureMapTypeTextureClip;
    if (iFlags1 & kFlagEffectMap0Movie) return kTextureMapTypeMovie;
    if (iFlags2 & kFlag2EffectMap0Framebuffer) return kTextureMapTypeFramebuffer;
    return kTextureMapTypeTexture;
}

GFXMaterial::TextureMapType GFXMaterial::GetEffectMap1Type( ) const
{
    if (iFlags1 & kFlagEffectMap1RenderMap) return kTextureMapTypeRenderMap;
    if (iFlags2 & kFlag2EffectMap1PixelMap) return kTextureMapTypePixelMap;
    if (iFlags1 & kFlagEffectMap1TextureClip) return kTextureMapTypeTextureClip;
    if (iFlags2 & kFlag2EffectMap1Movie) return kTextureMapTypeMovie;
    return kTextureMapTypeTexture;
}

namespace {

// Finds the texture to draw for a source of any kind. The casts are unchecked, so eKind must be
// the kind recorded for p. Time matters only to clips; a missing source or a kind not listed gives
// null.
GFXTexture *ShownTexture( GFXMaterial::TextureMapType eKind, Resource *p, float fTime )
{
    if (p == nullptr) return nullptr;
    switch (eKind)
    {
    case GFXMaterial::kTextureMapTypeTexture:       return static_cast<GFXTexture *>(p);
    case GFXMaterial::kTextureMapTypeTextureClip:   return static_cast<GFXTextureClip *>(p)->GetTextureAtTime(fTime);
    case GFXMaterial::kTextureMapTypeRenderMap:     return static_cast<GFXRenderMap *>(p)->GetColorTexture();
    case GFXMaterial::kTextureMapTypeMovie:         return static_cast<MOVMovie *>(p)->GetTexture();
    case GFXMaterial::kTextureMapTypePixelMap:      return static_cast<GFXPixelMap *>(p)->GetTexture();
    default:                                        return nullptr;
    }
}

// The first frame of a clip, none for an empty one
GFXTexture *FirstFrame( GFXTextureClip *p )
{
    return p->GetTextureCount() ? p->GetTextureAt(0) : nullptr;
}

} // namespace

GFXTexture *GFXMaterial::GetEffectMap0Texture( float fTime ) const
{
    return ShownTexture(GetSourceKind(kSlotEffectMap0), aSources[kSlotEffectMap0], fTime);
}

GFXTexture *GFXMaterial::GetEffectMap1Texture( float fTime ) const
{
    return ShownTexture(GetSourceKind(kSlotEffectMap1), aSources[kSlotEffectMap1], fTime);
}

GFXTexture *GFXMaterial::GetNormalMapTexture( ) const
{
    Resource *p = aSources[kSlotNormalMap];
    if (p == nullptr) return nullptr;
    // This map takes no time, so a clip always supplies its first frame here, whereas a clip in an
    // effect map is looked up by time.
    return HasNormalMapTextureClip() ? FirstFrame(static_cast<GFXTextureClip *>(p)) : static_cast<GFXTexture *>(p);
}

GFXTexture *GFXMaterial::GetSpecularMapTexture( ) const
{
    Resource *p = aSources[kSlotSpecularMap];
    if (p == nullptr) return nullptr;
    return HasSpecularMapTextureClip() ? FirstFrame(static_cast<GFXTextureClip *>(p)) : static_cast<GFXTexture *>(p);
}

// The setters differ only in slot and kind. Each parameter type matches the kind passed with it,
// which is what makes the later casts from Resource valid.
bool GFXMaterial::SetEffectMap0Texture( GFXTexture *p ) { return SetSource(kSlotEffectMap0, kTextureMapTypeTexture, p); }
bool GFXMaterial::SetEffectMap0TextureClip( GFXTextureClip *p ) { return SetSource(kSlotEffectMap0, kTextureMapTypeTextureClip, p); }
bool GFXMaterial::SetEffectMap0RenderMap( GFXRenderMap *p ) { return SetSource(kSlotEffectMap0, kTextureMapTypeRenderMap, p); }
bool GFXMaterial::SetEffectMap0PixelMap( GFXPixelMap *p ) { return SetSource(kSlotEffectMap0, kTextureMapTypePixelMap, p); }
bool GFXMaterial::SetEffectMap0Movie( MOVMovie *p ) { return SetSource(kSlotEffectMap0, kTextureMapTypeMovie, p); }
bool GFXMaterial::SetEffectMap1Texture( GFXTexture *p ) { return SetSource(kSlotEffectMap1, kTextureMapTypeTexture, p); }
bool GFXMaterial::SetEffectMap1TextureClip( GFXTextureClip *p ) { return SetSource(kSlotEffectMap1, kTextureMapTypeTextureClip, p); }
bool GFXMaterial::SetEffectMap1RenderMap( GFXRenderMap *p ) { return SetSource(kSlotEffectMap1, kTextureMapTypeRenderMap, p); }
bool GFXMaterial::SetEffectMap1PixelMap( GFXPixelMap *p ) { return SetSource(kSlotEffectMap1, kTextureMapTypePixelMap, p); }
bool GFXMaterial::SetEffectMap1Movie( MOVMovie *p ) { return SetSource(kSlotEffectMap1, kTextureMapTypeMovie, p); }
bool GFXMaterial::SetNormalMapTexture( GFXTexture *p ) { return SetSource(kSlotNormalMap, kTextureMapTypeTexture, p); }
bool GFXMaterial::SetNormalMapTextureClip( GFXTextureClip *p ) { return SetSource(kSlotNormalMap, kTextureMapTypeTextureClip, p); }
bool GFXMaterial::SetSpecularMapTexture( GFXTexture *p ) { return SetSource(kSlotSpecularMap, kTextureMapTypeTexture, p); }
bool GFXMaterial::SetSpecularMapTextureClip( GFXTextureClip *p ) { return SetSource(kSlotSpecularMap, kTextureMapTypeTextureClip, p); }
// These getters cast whatever the slot holds without looking at its kind. Check the kind first:
// asking for the movie of a slot that holds a texture returns the texture's address under the
// wrong type. An empty slot gives null.
GFXTextureClip *GFXMaterial::GetEffectMap0TextureClip( ) const { return static_cast<GFXTextureClip *>(aSources[kSlotEffectMap0]); }
GFXRenderMap *GFXMaterial::GetEffectMap0RenderMap( ) const { return static_cast<GFXRenderMap *>(aSources[kSlotEffectMap0]); }
GFXPixelMap *GFXMaterial::GetEffectMap0PixelMap( ) const { return static_cast<GFXPixelMap *>(aSources[kSlotEffectMap0]); }
MOVMovie *GFXMaterial::GetEffectMap0Movie( ) const { return static_cast<MOVMovie *>(aSources[kSlotEffectMap0]); }
GFXTextureClip *GFXMaterial::GetEffectMap1TextureClip( ) const { return static_cast<GFXTextureClip *>(aSources[kSlotEffectMap1]); }
GFXRenderMap *GFXMaterial::GetEffectMap1RenderMap( ) const { return static_cast<GFXRenderMap *>(aSources[kSlotEffectMap1]); }
GFXPixelMap *GFXMaterial::GetEffectMap1PixelMap( ) const { return static_cast<GFXPixelMap *>(aSources[kSlotEffectMap1]); }
MOVMovie *GFXMaterial::GetEffectMap1Movie( ) const { return static_cast<MOVMovie *>(aSources[kSlotEffectMap1]); }
GFXTextureClip *GFXMaterial::GetNormalMapTextureClip( ) const { return static_cast<GFXTextureClip *>(aSources[kSlotNormalMap]); }
GFXTextureClip *GFXMaterial::GetSpecularMapTextureClip( ) const { return static_cast<GFXTextureClip *>(aSources[kSlotSpecularMap]); }

// ---------------------------------------------------------------------------------------------
// Modifiers

bool GFXMaterial::CreateModifier( uint32_t i )
{
    // An existing modifier is kept with its settings. The index must be 0 or 1, for the two effect
    // maps.
    if (aModifiers[i] != nullptr) return true;
    TextureMappingModifier *p = Memory::New<TextureMappingModifier>();
    if (p == nullptr) return false;
    // Scale starts at 1 in both directions, so a new modifier does not collapse the coordinates to
    // 0.
    p->oScaleU.SetBase(1.0f);
    p->oScaleV.SetBase(1.0f);
    aModifiers[i] = p;
    // Set only once the modifier exists, so a failed allocation leaves both the pointer and the
    // flag unchanged.
    iFlags1 |= i == 0 ? kFlagEffectMap0Modifier : kFlagEffectMap1Modifier;
    return true;
}

void GFXMaterial::DestroyModifier( uint32_t i )
{
    if (aModifiers[i] != nullptr) Memory::Delete(aModifiers[i]);
    aModifiers[i] = nullptr;
    // Cleared even when there was no modifier, which keeps the flag in step with the null pointer.
    iFlags1 &= ~(i == 0 ? kFlagEffectMap0Modifier : kFlagEffectMap1Modifier);
}

// ---------------------------------------------------------------------------------------------
// Predicates

bool GFXMaterial::UseColorOrAlphaBlending( ) const
{
    // Any opacity below full needs blending, whatever the maps and flags say.
    if (iOpacity < 255) return true;
    if (iEffectType != 0 && HasEffectMap0Texture())
    {
        const GFXTexture *p = GetEffectMap0Texture(0.0f);
        // Alpha in the map counts only in alpha mode 0 and with an effect type other than 0;
        // otherwise the flags below decide.
        if (p != nullptr && p->HasAlphaChannel() && GetEffectMap0AlphaMode() == 0) return true;
    }
    return (iFlags1 & (kFlagAdditiveBlending | kFlagFresnelOpacity | kFlagFresnelInvOpacity)) || (iFlags2 & kFlag2VertexAlphaOpacity);
}

bool GFXMaterial::UseLocalSpaceTexGen( ) const
{
    for (uint32_t i = 0; i < 2; ++i)
    {
        const uint32_t iBit = i == 0 ? kFlagEffectMap0Modifier : kFlagEffectMap1Modifier;
        // Either effect map is enough. The flag and the modifier must both be present, and the
        // mapping type must be 6, 7 or 8.
        if ((iFlags1 & iBit) && aModifiers[i] != nullptr && aModifiers[i]->iMappingType >= 6 && aModifiers[i]->iMappingType <= 8) return true;
    }
    return false;
}

bool GFXMaterial::Compare( const GFXMaterial *p ) const
{
    if (p == nullptr) return false;
    // Effect parameters are compared with a small tolerance, so tiny rounding differences do not
    // make two materials unequal.
    for (uint32_t i = 0; i < 4; ++i)
        if (!Math::IsEqualEps(aEffectParameters[i], p->aEffectParameters[i], 0.000001f)) return false;
    // Sources are the same only if they are the same object; two textures with equal contents
    // count as different. The modifiers below are compared by address as well, so two materials
    // that each created their own do not match.
    for (uint32_t i = 0; i < kSlotCount; ++i)
        if (aSources[i] != p->aSources[i]) return false;
    return iFlags1 == p->iFlags1 && iFlags2 == p->iFlags2
        && iAddressingMode == p->iAddressingMode && iFilteringMode == p->iFilteringMode && iEffectType == p->iEffectType
        && iPriority == p->iPriority && iDepthBias == p->iDepthBias
        && iShininess == p->iShininess && iOpacity == p->iOpacity && iAlphaRef == p->iAlphaRef
        && oEmissive.GetA8R8G8B8() == p->oEmissive.GetA8R8G8B8() && oAmbient.GetA8R8G8B8() == p->oAmbient.GetA8R8G8B8()
        && oDiffuse.GetA8R8G8B8() == p->oDiffuse.GetA8R8G8B8() && oSpecular.GetA8R8G8B8() == p->oSpecular.GetA8R8G8B8()
        && oFresnel.GetA8R8G8B8() == p->oFresnel.GetA8R8G8B8()
        && aModifiers[0] == p->aModifiers[0] && aModifiers[1] == p->aModifiers[1]
        && Math::IsEqualEps(fPreLightingEmissionFactor, p->fPreLightingEmissionFactor, 0.000001f)
        && iSurfaceID == p->iSurfaceID;
}

bool GFXMaterial::SearchReferencedResources( Type eType, Array<ResourceRef, 0> &aRefs, bool bOnlyModified, bool bNested ) const
{
    // Translates a slot's TextureMapType into the resource type, so the entries must stay in the
    // order of that enum.
    static constexpr Type kTypes[6] = { kTypeNone, kTypeTexture, kTypeTextureClip, kTypeRenderMap, kTypeMovie, kTypePixelMap };
    bool bAdded = false;
    for (uint32_t e = 0; e < kSlotCount; ++e)
    {
        const TextureMapType eKind = GetSourceKind(Slot(e));
        const Resource *p = aSources[e];
        if (eKind == kTextureMapTypeNone || p == nullptr) continue;
        const Type eSource = kTypes[eKind];
        // The value 0x7FFFFFFF asks for every type. With bOnlyModified set, an unmodified source
        // is not listed itself.
        if ((eType == eSource || uint32_t(eType) == 0x7FFFFFFFu) && (!bOnlyModified || p->HasBeenModified()))
        {
            const ResourceRef oRef(uint8_t(eSource), p->GetName());
            // A source used in two slots is offered twice but listed once, and the result is true
            // only if something new was added.
            if (aRefs.AddIfNotPresent(oRef)) bAdded = true;
        }
        // These kinds are searched further even when they were not listed themselves, so a
        // modified texture can still be found through an unmodified clip. Plain textures and pixel
        // maps are not searched.
        if (eKind == kTextureMapTypeRenderMap || eKind == kTextureMapTypeTextureClip || eKind == kTextureMapTypeMovie)
            if (p->SearchReferencedResources(eType, aRefs, bOnlyModified, bNested)) bAdded = true;
    }
    return bAdded;
}

}} // namespace Corvane::EngineCore
