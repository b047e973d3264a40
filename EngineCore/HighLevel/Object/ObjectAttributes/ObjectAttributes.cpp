/*
 * Gives attribute objects their default behaviour: copying succeeds without transferring anything,
 * and both searches return false and leave the output array untouched. The remaining functions are
 * helpers that keep no state here: a pair that opens and closes a file section without touching
 * any field in it, a filter that collects resource references, and a routine that boxes local
 * points in global space.
 */
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectAttributes.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/File.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

bool ObjectAttributes::Copy( const Object * )
{
    return true;
}

bool ObjectAttributes::SearchReferencedResources( Resource::Type, Array<ResourceRef, 0> &, bool, bool ) const
{
    return false;
}

bool ObjectAttributes::SearchReferencedObjectModels( uint32_t, Array<ObjectModel *, 0> & ) const
{
    return false;
}

bool ObjectAttributes::SkipSection( File &oFile )
{
    if (!oFile.BeginReadSection()) return false;
    return oFile.EndReadSection();
}

bool ObjectAttributes::SaveEmptySection( File &oFile )
{
    if (!oFile.BeginWriteSection()) return false;
    return oFile.EndWriteSection();
}

// Asking for 0x7FFFFFFF matches whatever type the caller owns. A null resource adds nothing.
bool ObjectAttributes::AddResourceRef( const Resource *p, Resource::Type eOwn, Resource::Type eAsked, Array<ResourceRef, 0> &aOut, bool bOnlyModified )
{
    if (p == nullptr || (eAsked != eOwn && uint32_t(eAsked) != 0x7FFFFFFFu)) return false;
    if (bOnlyModified && !p->HasBeenModified()) return false;
    const ResourceRef oRef(uint8_t(eOwn), p->GetName());
    return aOut.AddIfNotPresent(oRef);
}

// Pass every corner of a local box, not two opposite ones: turned 45 degrees about z, (-1,-1) and
// (1,1) both land on x = 0, giving a box without width.
Box ObjectAttributes::GlobalBoxAroundLocalPoints( const Object *pOwner, const Vector3 *pPoints, uint32_t n )
{
    // No points yields a zero-size box at the global origin, wherever the owner stands.
    if (n == 0) return Box(Vector3(0.0f), Vector3(0.0f));
    const Transform *t = pOwner ? &pOwner->GetTransform() : nullptr;
    // An up-to-date transform goes through its cached matrix, as LocalToGlobal does, with the
    // same arithmetic in line (this runs for every box of every frame).
    const float *e = t && t->IsUpToDate() ? t->GetGlobalMatrix().e : nullptr;
    Vector3 vMin, vMax;
    for (uint32_t i = 0; i < n; ++i)
    {
        Vector3 c = pPoints[i];
        // The three arguments are computed before Set runs, so each reads the untransformed c.
        if (e) c.Set(c.x * e[0] + c.y * e[4] + c.z * e[8] + e[12], c.x * e[1] + c.y * e[5] + c.z * e[9] + e[13], c.x * e[2] + c.y * e[6] + c.z * e[10] + e[14]);
        else if (t) t->LocalToGlobal(c, true, true, true, true);
        if (i == 0) { vMin = c; vMax = c; continue; }
        vMin.Set(std::min(vMin.x, c.x), std::min(vMin.y, c.y), std::min(vMin.z, c.z));
        vMax.Set(std::max(vMax.x, c.x), std::max(vMax.y, c.y), std::max(vMax.z, c.z));
    }
    return Box(vMin, vMax);
}

}} // namespace Corvane::EngineCore
