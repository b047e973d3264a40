/*
 * Holds a reflector's two render maps and pass settings, works out its plane and box from the
 * owner's transform, and moves settings to and from a versioned file section. Reference counts go
 * through Replace, apart from LoadMap, which puts a reference it already owns into the slot. Load
 * gathers the values in locals and touches the fields only after the last length check, then looks
 * up the maps. Save writes the newest layout in the same order. Plane and box are computed on each
 * call and not stored.
 */
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectReflectorAttributes.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

// The four colours start as opaque black: zero in red, green and blue, 0xFF in alpha.
ObjectReflectorAttributes::ObjectReflectorAttributes( )
{
    for (GFXColor *p : { &oReflectionClearColor, &oRefractionClearColor, &oReflectionFogColor, &oRefractionFogColor })
        p->SetR8G8B8A8(0x000000FFu);
}

ObjectReflectorAttributes::~ObjectReflectorAttributes( )
{
    // Replacing with null gives back the slot's reference and leaves it empty.
    Replace(pReflectionRenderMap, nullptr);
    Replace(pRefractionRenderMap, nullptr);
}

void ObjectReflectorAttributes::Replace( GFXRenderMap *&pSlot, GFXRenderMap *p )
{
    // Without this test, setting the map already held could release its last reference and then
    // call AddRef on a destroyed object.
    if (pSlot == p) return;
    if (pSlot) pSlot->Release();
    pSlot = p;
    if (pSlot) pSlot->AddRef();
}

// Points x on the plane satisfy normal . x + distance = 0. For an unrotated owner at (0, 0, 5) the
// normal is (0, 0, -1) and the distance 5, so the owner's position gives -5 + 5 = 0.
Plane ObjectReflectorAttributes::GetPlane( ) const
{
    const Object *pOwner = GetObject();
    Plane oPlane;
    // Without an owner the result is the plane of an unrotated object at the origin.
    if (pOwner == nullptr)
    {
        oPlane.normal = Vector3(0.0f, 0.0f, -1.0f);
        oPlane.distance = 0.0f;
        return oPlane;
    }
    const Transform &t = pOwner->GetTransform();
    // Normalised before the distance is taken, as the distance is a true length only along a unit
    // normal.
    oPlane.normal = (-t.GetZAxis(Transform::kGlobalSpace)).Normalize();
    oPlane.distance = -oPlane.normal.DotProduct(t.GetTranslation(Transform::kGlobalSpace));
    return oPlane;
}

// The quad (+-sx, +-sy, 0) goes through the whole transform, scale included: the scale counts twice.
bool ObjectReflectorAttributes::ComputeBoundingBox( Box &oBox ) const
{
    const Object *pOwner = GetObject();
    // Scale (3, 2, 1) puts the corners at +-3 and +-2, and the transform scales them again to +-9
    // and +-4. Without an owner the corners are at +-1.
    const Vector3 s = pOwner ? pOwner->GetTransform().GetScale() : Vector3(1.0f);
    const Vector3 aCorners[4] = { Vector3(-s.x, -s.y, 0.0f), Vector3(s.x, -s.y, 0.0f), Vector3(-s.x, s.y, 0.0f), Vector3(s.x, s.y, 0.0f) };
    oBox = GlobalBoxAroundLocalPoints(pOwner, aCorners, 4);
    return true;
}

bool ObjectReflectorAttributes::SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aOut, bool bOnlyModified, bool ) const
{
    // A request for another type ends here, except that the value 0x7FFFFFFF also gets through.
    if (eType != Resource::kTypeRenderMap && uint32_t(eType) != 0x7FFFFFFFu) return false;
    bool bAdded = false;
    for (const GFXRenderMap *p : { pReflectionRenderMap, pRefractionRenderMap })
    {
        if (p == nullptr || (bOnlyModified && !p->HasBeenModified())) continue;
        const ResourceRef oRef(uint8_t(Resource::kTypeRenderMap), p->GetName());
        // When both slots hold the same map it is listed once; the result is true if either slot
        // added an entry.
        if (aOut.AddIfNotPresent(oRef)) bAdded = true;
    }
    return bAdded;
}

bool ObjectReflectorAttributes::Copy( const Object *pSource )
{
    const ObjectReflectorAttributes *p = pSource ? pSource->GetReflectorAttributes() : nullptr;
    // With nothing to copy from, this object stays unchanged and the call still succeeds.
    if (p == nullptr || p == this) return true;
    // The setters give this object its own reference to each map; a null in the source empties the
    // slot here.
    SetReflectionRenderMap(p->pReflectionRenderMap);
    SetRefractionRenderMap(p->pRefractionRenderMap);
    iFlags                              = p->iFlags;
    fReflectionClipMax                  = p->fReflectionClipMax;
    fRefractionClipMax                  = p->fRefractionClipMax;
    fReflectionPlaneDistanceMax         = p->fReflectionPlaneDistanceMax;
    fRefractionPlaneDistanceMax         = p->fRefractionPlaneDistanceMax;
    oReflectionClearColor               = p->oReflectionClearColor;
    oRefractionClearColor               = p->oRefractionClearColor;
    oReflectionFogColor                 = p->oReflectionFogColor;
    oRefractionFogColor                 = p->oRefractionFogColor;
    fReflectionFogDensity               = p->fReflectionFogDensity;
    fRefractionFogDensity               = p->fRefractionFogDensity;
    fReflectionHeightFogLevel           = p->fReflectionHeightFogLevel;
    fRefractionHeightFogLevel           = p->fRefractionHeightFogLevel;
    fReflectionHeightFogDensityFactor   = p->fReflectionHeightFogDensityFactor;
    fRefractionHeightFogDensityFactor   = p->fRefractionHeightFogDensityFactor;
    fReflectionDistanceFogStart         = p->fReflectionDistanceFogStart;
    fRefractionDistanceFogStart         = p->fRefractionDistanceFogStart;
    return true;
}

// An empty name keeps the map; another is looked up with the pack name in front, and a map that
// cannot be found is only warned about.
void ObjectReflectorAttributes::LoadMap( GFXRenderMap *&pSlot, const String &sName )
{
    if (sName.IsEmpty()) return;
    Kernel *pKernel = Kernel::GetInstance();
    Resource *p = pKernel->pResourceFactory ? pKernel->pResourceFactory->GetResource(Resource::kTypeRenderMap, pKernel->GetPackName() + sName) : nullptr;
    if (p == nullptr)
    {
        // The slot is left alone, so a map held before stays in use.
        Log::WarningF(3, "Could not load render map : '%s'", sName.GetSafeBuffer());
        return;
    }
    // The look-up gave one reference of our own.
    GFXRenderMap *pMap = static_cast<GFXRenderMap *>(p);
    // The slot already counts this map, so the look-up's extra reference is given back.
    if (pSlot == pMap) { pMap->Release(); return; }
    if (pSlot) pSlot->Release();
    // Stored without AddRef, because the look-up's reference moves into the slot; Replace would
    // count the map a second time.
    pSlot = pMap;
}

// The section grew with the record versions: the refraction clip max, colours and densities from
// 32, the refraction map name from 28, the flags and height fog levels from 34. Every field is
// read only when the section still holds it: a short section changes nothing.
bool ObjectReflectorAttributes::Load( File &oFile, uint8_t v )
{
    if (!oFile.TryBeginReadSection()) return false;
    const auto Fail = [&oFile]( )
    {
        Log::Warning(3, "Corrupted reflector attributes section");
        oFile.EndReadSection();
        return false;
    };
    // From version 32 on the fixed part is two clip distances 8, four colours 16 and two densities
    // 8, in all 32 bytes. Before that it is a single float of 4.
    if (oFile.GetReadBytesLeft() < (v >= 32 ? 32u : 4u)) return Fail();
    float fReflClip = 0.0f;
    oFile >> fReflClip;
    // A record before version 32 has one clip distance, which then serves both passes.
    float fRefrClip = fReflClip;
    // Starting from the current values lets fields that an old record lacks stay as they are.
    GFXColor aColors[4] = { oReflectionClearColor, oRefractionClearColor, oReflectionFogColor, oRefractionFogColor };
    float fReflDensity = fReflectionFogDensity, fRefrDensity = fRefractionFogDensity;
    if (v >= 32)
    {
        oFile >> fRefrClip;
        for (GFXColor &c : aColors) oFile >> c;
        oFile >> fReflDensity >> fRefrDensity;
    }
    String sReflName, sRefrName;
    if (!oFile.GetBoundedString(sReflName)) return Fail();
    // Before version 28 the second name stays empty, and LoadMap then leaves the refraction map
    // alone.
    if (v >= 28 && !oFile.GetBoundedString(sRefrName)) return Fail();
    uint32_t iNewFlags = iFlags;
    float fReflLevel = fReflectionHeightFogLevel, fRefrLevel = fRefractionHeightFogLevel;
    if (v >= 34)
    {
        // These 12 bytes are the flags and two height fog levels, 4 each.
        if (oFile.GetReadBytesLeft() < 12) return Fail();
        unsigned int i = 0;
        oFile >> i >> fReflLevel >> fRefrLevel;
        iNewFlags = i;
    }

    // The last length check has passed, so the fields can change together without a half-loaded
    // state.
    fReflectionClipMax          = fReflClip;
    fRefractionClipMax          = fRefrClip;
    oReflectionClearColor       = aColors[0];
    oRefractionClearColor       = aColors[1];
    oReflectionFogColor         = aColors[2];
    oRefractionFogColor         = aColors[3];
    fReflectionFogDensity       = fReflDensity;
    fRefractionFogDensity       = fRefrDensity;
    iFlags                      = iNewFlags;
    fReflectionHeightFogLevel   = fReflLevel;
    fRefractionHeightFogLevel   = fRefrLevel;
    // Looked up last, once the values are known to be complete. A map that is not found does not
    // make Load fail.
    LoadMap(pReflectionRenderMap, sReflName);
    LoadMap(pRefractionRenderMap, sRefrName);
    return oFile.EndReadSection();
}

// There is no branch for older layouts, so the record must carry version 34 or later for Load to
// read all of this.
bool ObjectReflectorAttributes::Save( File &oFile ) const
{
    if (!oFile.BeginWriteSection()) return false;
    oFile << fReflectionClipMax << fRefractionClipMax;
    oFile << oReflectionClearColor << oRefractionClearColor << oReflectionFogColor << oRefractionFogColor;
    oFile << fReflectionFogDensity << fRefractionFogDensity;
    // A null map becomes an empty name, which LoadMap reads as no change.
    oFile << (pReflectionRenderMap ? pReflectionRenderMap->GetNameForSave() : String());
    oFile << (pRefractionRenderMap ? pRefractionRenderMap->GetNameForSave() : String());
    oFile << (unsigned int)iFlags << fReflectionHeightFogLevel << fRefractionHeightFogLevel;
    return oFile.EndWriteSection();
}

}} // namespace Corvane::EngineCore
