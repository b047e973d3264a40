// The material file: version 22 written, every older version read by its own rules; the map names
// resolved through the resource factory under the current pack.
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Corvane { namespace EngineCore {

namespace {

// Passed as the first argument of the warnings below, which report maps that were not found or not
// supported and corrupted files.
constexpr int kLogResources = 3;

// By kind (texture, clip, render map, movie, pixel map)
constexpr Resource::Type kKindTypes[6] = { Resource::kTypeNone, Resource::kTypeTexture, Resource::kTypeTextureClip,
                                          Resource::kTypeRenderMap, Resource::kTypeMovie, Resource::kTypePixelMap };
// Each message takes exactly one string, the map name as read from the file, without the pack
// name.
constexpr const char *kNotSupported[6] = { nullptr,
    "Did not load texture '%s' (multitexture not supported)", "Did not load texture clip '%s' (multitexture not supported)",
    "Did not load render map '%s' (multitexture not supported)", "Did not load movie '%s' (multitexture not supported)",
    "Did not load pixel map '%s' (multitexture not supported)" };
constexpr const char *kNotFound[6] = { nullptr,
    "Could not load texture : '%s'", "Could not load texture clip : '%s'", "Could not load render map : '%s'",
    "Could not load movie : '%s'", "Could not load pixel map : '%s'" };

// Colours are stored channel by channel, red first.
void ReadColor( File &f, GFXColor &c )
{
    // Four single bytes are packed with red on top: 0x11, 0x22, 0x33, 0x44 become 0x11223344.
    // Going through bytes keeps the file layout independent of the machine's byte order.
    unsigned char r = 0, g = 0, b = 0, a = 0;
    f >> r >> g >> b >> a;
    c.SetR8G8B8A8((uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | a);
}

// The inverse of ReadColor. Each cast keeps the low eight bits: 0x11223344 shifted right by 16 is
// 0x1122, and 0x22 is written as green.
void WriteColor( File &f, const GFXColor &c )
{
    const uint32_t v = c.GetR8G8B8A8();
    f << (unsigned char)(v >> 24) << (unsigned char)(v >> 16) << (unsigned char)(v >> 8) << (unsigned char)v;
}

// The name records in file order: slot, kind, and the presence test on the two flag words.
struct Record { uint32_t iSlot; GFXMaterial::TextureMapType eKind; uint32_t iNeed1, iNeed2, iNone1, iNone2; };
using M = GFXMaterial;
// The order is part of the file format, since Load and Save both walk this table from top to
// bottom; moving a row would make existing files read the wrong name for a slot. Within the effect
// slots, pixel map comes before movie, unlike in the kind tables above.
constexpr Record kRecords[] = {
    { 0, M::kTextureMapTypeTexture,     M::kFlagEffectMap0Texture, 0,
      M::kFlagEffectMap0TextureClip | M::kFlagEffectMap0RenderMap | M::kFlagEffectMap0Movie, M::kFlag2EffectMap0PixelMap | M::kFlag2EffectMap0Framebuffer },
    { 0, M::kTextureMapTypeTextureClip, M::kFlagEffectMap0TextureClip, 0, 0, 0 },
    { 0, M::kTextureMapTypeRenderMap,   M::kFlagEffectMap0RenderMap, 0, 0, 0 },
    { 0, M::kTextureMapTypePixelMap,    0, M::kFlag2EffectMap0PixelMap, 0, 0 },
    { 0, M::kTextureMapTypeMovie,       M::kFlagEffectMap0Movie, 0, 0, 0 },
    { 1, M::kTextureMapTypeTexture,     M::kFlagEffectMap1Texture, 0,
      M::kFlagEffectMap1TextureClip | M::kFlagEffectMap1RenderMap, M::kFlag2EffectMap1Movie | M::kFlag2EffectMap1PixelMap },
    { 1, M::kTextureMapTypeTextureClip, M::kFlagEffectMap1TextureClip, 0, 0, 0 },
    { 1, M::kTextureMapTypeRenderMap,   M::kFlagEffectMap1RenderMap, 0, 0, 0 },
    { 1, M::kTextureMapTypePixelMap,    0, M::kFlag2EffectMap1PixelMap, 0, 0 },
    { 1, M::kTextureMapTypeMovie,       0, M::kFlag2EffectMap1Movie, 0, 0 },
    { 2, M::kTextureMapTypeTexture,     M::kFlagNormalMapTexture, 0, M::kFlagNormalMapTextureClip, 0 },
    { 2, M::kTextureMapTypeTextureClip, M::kFlagNormalMapTextureClip, 0, 0, 0 },
    { 3, M::kTextureMapTypeTexture,     M::kFlagSpecularMapTexture, 0, M::kFlagSpecularMapTextureClip, 0 },
    { 3, M::kTextureMapTypeTextureClip, M::kFlagSpecularMapTextureClip, 0, 0, 0 },
};

// A zero need or exclusion makes no demand. For instance, if effect map 0 has both its texture and
// its render map bit set, the texture row is refused by its exclusions and only the render map row
// counts as present.
bool IsPresent( const Record &r, uint32_t iFlags1, uint32_t iFlags2 )
{
    return (iFlags1 & r.iNeed1) == r.iNeed1 && (iFlags2 & r.iNeed2) == r.iNeed2 && !(iFlags1 & r.iNone1) && !(iFlags2 & r.iNone2);
}

// Versions 7 and 8 hold just the last five values; the mapping type came with version 9 and the
// animation bits with version 10. What an older file lacks stays as the caller's object has it.
void ReadModifierRecord( File &f, uint8_t v, GFXMaterial::TextureMappingModifier &m )
{
    if (v >= 9) f >> m.iMappingType;
    if (v >= 10) f >> m.iAnimationBits;
    f >> m.oTranslationU >> m.oTranslationV >> m.oScaleU >> m.oScaleV >> m.oFifth;
}

} // namespace

// Returns false only on a read error. A map that is refused or cannot be found leaves its slot
// empty and still returns true, so one lost texture does not fail the whole material.
bool GFXMaterial::ReadMapRecord( File &f, Slot e, TextureMapType eKind, bool bAllowed )
{
    // The whole record first, so that the fields after it stay in place.
    String sName;
    // This local hides the resource's own name, so the warnings in this method name the map and
    // not the material.
    f >> sName;
    if (f.HasReadError()) return false;
    if (!bAllowed)
    {
        SetSource(e, eKind, nullptr);
        // Only the second effect map is reported when refused; normal and specular maps are
        // dropped silently.
        if (e == kSlotEffectMap1) Log::WarningF(kLogResources, kNotSupported[eKind], sName.GetSafeBuffer());
        return true;
    }
    String sFull = Kernel::GetInstance()->GetPackName();
    sFull += sName;
    ResourceFactory *pFactory = GetFactory();
    Resource *p = pFactory ? pFactory->GetResource(kKindTypes[eKind], sFull) : nullptr;
    // The type is compared as well, because the slot is about to be told that it holds this kind.
    if (p != nullptr && p->GetType() == kKindTypes[eKind])
    {
        SetSource(e, eKind, p);
        // Gives back the reference obtained from the factory; the slot relies on the one it holds
        // itself.
        p->Release();
        return true;
    }
    if (p != nullptr) p->Release();
    SetSource(e, eKind, nullptr);
    Log::WarningF(kLogResources, kNotFound[eKind], sName.GetSafeBuffer());
    return true;
}

bool GFXMaterial::Load( )
{
    File f;
    uint8_t v = 0;
    // A file that does not open or has a wrong header ends the load before any field of the
    // material is changed.
    if (!OpenForLoadAndCheckHeader(f, v, kFileVersion)) return false;
    // Shared exit for read errors after the header. Fields read up to that point keep their new
    // values, so a false result can leave the material partly loaded.
    auto Corrupted = [&]( ) {
        f.Close();
        Log::WarningF(kLogResources, "Trying to load corrupted resource file '%s'", sName.GetSafeBuffer());
        return false;
    };

    // Effect type and parameters
    if (v <= 5)
    {
        // Up to version 5 an unsigned int stands where the effect type is now. It is read only to
        // move past it, and the type becomes 1.
        unsigned int iSkipped = 0;
        f >> iSkipped;
        iEffectType = 1;
    }
    else
    {
        f >> iEffectType;
        // These two versions number the effect types one lower: a stored 0 becomes 1.
        if (v == 6 || v == 7) iEffectType = uint8_t(iEffectType + 1);
        if (v >= 14) f >> aEffectParameters[0] >> aEffectParameters[1] >> aEffectParameters[2] >> aEffectParameters[3];
    }
    // Runs after the type is settled, because type 5 keeps its first parameter as it is.
    if (v <= 18 && iEffectType != 5) aEffectParameters[0] = 1.0f;

    // Flag words, colours and bytes
    f >> iFlags1;
    if (v >= 20) f >> iFlags2;
    ReadColor(f, oEmissive);
    ReadColor(f, oAmbient);
    ReadColor(f, oDiffuse);
    ReadColor(f, oSpecular);
    // From version 12 the two values are read straight into the members; earlier files hold
    // floats, which go through the setters.
    if (v >= 12) f >> iShininess >> iOpacity;
    else
    {
        float fShininess = 0.0f, fOpacity = 0.0f;
        f >> fShininess >> fOpacity;
        SetShininess(fShininess);
        SetOpacity(fOpacity);
    }
    if (v >= 11) f >> iPriority;
    if (v >= 12) f >> iDepthBias;
    if (v >= 15) f >> iAlphaRef;
    if (v >= 17) f >> iSurfaceID;
    if (v >= 16) f >> fPreLightingEmissionFactor;
    if (v >= 4) f >> iAddressingMode >> iFilteringMode;
    if (f.HasReadError()) return Corrupted();

    // Map names, each under the flags as they stand when its turn comes
    const GFXDevice *pDevice = Kernel::GetInstance()->pGFXDevice;
    // Without a device both capabilities count as missing, so only effect map 0 can receive a map.
    // The other names are still read, to keep the position in the file.
    const bool bMultitexture = pDevice && pDevice->GetCaps()->bMultitexture;
    const bool bFragmentPrograms = pDevice && pDevice->GetCaps()->bFragmentPrograms;
    for (const Record &r : kRecords)
    {
        if (!IsPresent(r, iFlags1, iFlags2)) continue;
        // Effect map 0 needs nothing, effect map 1 needs multitexture, and the normal and specular
        // slots need fragment programs.
        const bool bAllowed = r.iSlot == kSlotEffectMap0 ? true : r.iSlot == kSlotEffectMap1 ? bMultitexture : bFragmentPrograms;
        if (!ReadMapRecord(f, Slot(r.iSlot), r.eKind, bAllowed)) return Corrupted();
    }

    // Modifiers: none before version 7. One that cannot be made is read past all the same.
    for (uint32_t i = 0; i < 2; ++i)
    {
        const uint32_t iBit = i == 0 ? kFlagEffectMap0Modifier : kFlagEffectMap1Modifier;
        // A file before version 7 has no modifier bytes even when the bit is set, so reading here
        // would eat into what follows.
        if (v < 7 || !(iFlags1 & iBit))
        {
            DestroyModifier(i);
            continue;
        }
        TextureMappingModifier oSkipped;
        const bool bMade = CreateModifier(i);
        if (!bMade) iFlags1 &= ~iBit;
        // The scratch object takes the bytes when no modifier could be made, so that the Fresnel
        // colour after them is read from the right place.
        ReadModifierRecord(f, v, bMade ? *aModifiers[i] : oSkipped);
    }
    if (v >= 18) ReadColor(f, oFresnel);
    if (f.HasReadError()) return Corrupted();

    // Old files: depth write, alpha test and depth test did not exist yet.
    if (v <= 11) iFlags1 |= kFlagDepthWrite;
    if (v <= 20) iFlags2 |= kFlag2AlphaTest;
    if (v <= 21) iFlags2 |= kFlag2DepthTest;

    // A slot's bits and its source agree: bits without a source (a kind whose record the bits
    // excluded) are cleared, a source without bits is released.
    for (uint32_t e = 0; e < kSlotCount; ++e)
    {
        const TextureMapType eKind = GetSourceKind(Slot(e));
        if (eKind != kTextureMapTypeNone && aSources[e] == nullptr) SetSource(Slot(e), eKind, nullptr);
        else if (eKind == kTextureMapTypeNone && aSources[e] != nullptr) { aSources[e]->Release(); aSources[e] = nullptr; }
    }
    f.Close();
    return true;
}

bool GFXMaterial::Reload( )
{
    // Maps and modifiers go before the file is opened, so a failed reload leaves the material
    // without them.
    EmptySlots();
    DestroyModifier(0);
    DestroyModifier(1);
    return Load();
}

// Writes the fields in the order in which Load reads them for the current version. A new field
// needs a higher kFileVersion and a matching version test in Load, or existing files will be read
// out of step.
bool GFXMaterial::Save( )
{
    File f;
    if (!OpenForSaveAndSaveHeader(f, kFileVersion)) return false;
    f << iEffectType << aEffectParameters[0] << aEffectParameters[1] << aEffectParameters[2] << aEffectParameters[3];
    f << (unsigned int)iFlags1 << (unsigned int)iFlags2;
    WriteColor(f, oEmissive);
    WriteColor(f, oAmbient);
    WriteColor(f, oDiffuse);
    WriteColor(f, oSpecular);
    f << iShininess << iOpacity << iPriority << iDepthBias << iAlphaRef << iSurfaceID << fPreLightingEmissionFactor;
    f << iAddressingMode << iFilteringMode;
    // One name per record present, so that the reader finds what the flags announce.
    for (const Record &r : kRecords)
        if (IsPresent(r, iFlags1, iFlags2)) f << (aSources[r.iSlot] ? aSources[r.iSlot]->GetNameForSave() : String());
    // Written in place of a modifier whose bit is set but whose object is missing, because Load
    // expects a record wherever the bit is set.
    const TextureMappingModifier oNone;
    for (uint32_t i = 0; i < 2; ++i)
    {
        if (!(iFlags1 & (i == 0 ? kFlagEffectMap0Modifier : kFlagEffectMap1Modifier))) continue;
        const TextureMappingModifier &m = aModifiers[i] ? *aModifiers[i] : oNone;
        f << m.iMappingType << m.iAnimationBits << m.oTranslationU << m.oTranslationV << m.oScaleU << m.oScaleV << m.oFifth;
    }
    WriteColor(f, oFresnel);
    f.Close();
    return true;
}

}} // namespace Corvane::EngineCore
