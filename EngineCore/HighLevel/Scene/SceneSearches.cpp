/*
 * Answers questions about a scene's content: how many objects of a type there are, which ones meet
 * a volume or a ray, and which resources and models are in use. The list searches walk the objects
 * with a SceneObjectIterator and append to the caller's array without emptying it first. The
 * searches by name gather everything and then filter that same array. Ray queries first reject
 * objects by bounding sphere, then test meshes or sensors and keep the nearest hit. LaunchRay
 * works in a scratch list shared by the scene, so calls to it must not overlap.
 */
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/SceneObjectIterator.h"
#include "EngineCore/HighLevel/Scene/SceneSoundManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Core/Frustum.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/Ray3.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <algorithm>
#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

// Asking for this type makes AddOwnResource accept a resource of whatever type.
constexpr uint32_t kAnyResourceType = 0x7FFFFFFFu;
// The largest finite float, used as the starting distance so that a real hit is nearer.
constexpr float    kNoHit           = 3.4028235e38f;

// One of the scene's own resources, once, when the asked type takes it
bool AddOwnResource( const Resource *p, Resource::Type eOwn, uint32_t iAsked, Array<ResourceRef, 0> &aOut, bool bOnlyModified )
{
    if (p == nullptr || (iAsked != uint32_t(eOwn) && iAsked != kAnyResourceType)) return false;
    if (bOnlyModified && !p->HasBeenModified()) return false;
    const ResourceRef oRef(uint8_t(eOwn), p->GetName());
    // True only when the list grew. A texture used on two sky box faces is added for the first and
    // reports false for the second.
    return !aOut.Contains(oRef) && aOut.Add(oRef) != Array<ResourceRef, 0>::kInvalidIndex;
}

// Keeps the entries whose name begins with (or contains) the text; entries without a name stay
template<class T, class NameOf> void FilterByName( Array<T, 0> &aList, const String &sText, bool bBeginsWith, bool bCaseSensitive, NameOf NameOfEntry )
{
    // When case does not matter, both sides are lowered: the text once here, each name inside the
    // loop.
    String sWanted = sText;
    if (!bCaseSensitive) sWanted.ToLower();
    // The index moves only past kept entries, because a removal brings the next entry to the same
    // place.
    for (uint32_t i = 0; i < aList.GetCount(); )
    {
        String sName = NameOfEntry(aList[i]);
        if (sName.IsEmpty()) { ++i; continue; }
        if (!bCaseSensitive) sName.ToLower();
        const bool bKeep = bBeginsWith ? sName.BeginsBy(sWanted) : sName.Contains(sWanted);
        if (bKeep) ++i;
        else aList.RemoveAt(i);
    }
}

// Compares squares to avoid a square root. The test is strict, so spheres that just touch do not
// count: radii 1 and 2 with centres 3 apart give 9 < 9, which is false.
bool SpheresTouch( const Sphere &a, const Sphere &b )
{
    const float r = a.GetRadius() + b.GetRadius();
    return a.GetCenter().SqrDistTo(b.GetCenter()) < r * r;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Counts and lists

bool Scene::ContainsObjectsOfType( uint32_t iType ) const
{
    // Stops at the first match, which makes it cheaper than comparing SearchObjectCount with zero.
    SceneObjectIterator it(this);
    return it.GetFirstObject(iType) != nullptr;
}

uint32_t Scene::SearchObjectCount( uint32_t iType ) const
{
    uint32_t n = 0;
    SceneObjectIterator it(this);
    for (Object *p = it.GetFirstObject(iType); p; p = it.GetNextObject()) ++n;
    return n;
}

uint32_t Scene::SearchTemporaryObjectCount( uint32_t iType ) const
{
    uint32_t n = 0;
    SceneObjectIterator it(this);
    for (Object *p = it.GetFirstObject(iType); p; p = it.GetNextObject())
        if (p->IsTemporary()) ++n;
    return n;
}

// Counts the objects that have a parent, whether or not they are also temporary.
uint32_t Scene::SearchInGroupObjectCount( uint32_t iType ) const
{
    uint32_t n = 0;
    SceneObjectIterator it(this);
    for (Object *p = it.GetFirstObject(iType); p; p = it.GetNextObject())
        if (p->HasParent()) ++n;
    return n;
}

// Counts objects that are neither temporary nor attached to a parent. It can't be had by
// subtracting the other two counts, since one object may be in both: of 10 objects with 3
// temporary, 4 with a parent and 1 of those both, 4 remain.
uint32_t Scene::SearchSaveableObjectCount( uint32_t iType ) const
{
    uint32_t n = 0;
    SceneObjectIterator it(this);
    for (Object *p = it.GetFirstObject(iType); p; p = it.GetNextObject())
        if (!p->IsTemporary() && !p->HasParent()) ++n;
    return n;
}

// The result tells whether this call found something, not whether the array holds entries, as it
// may have held some before.
bool Scene::SearchAllObjects( uint32_t iType, Array<Object *, 0> &aOut ) const
{
    bool bFound = false;
    SceneObjectIterator it(this);
    for (Object *p = it.GetFirstObject(iType); p; p = it.GetNextObject())
    {
        aOut.Add(p);
        bFound = true;
    }
    return bFound;
}

// Unlike the collision searches, this returns true as soon as an object of the type exists, even
// when none is in the frustum. Callers that need to know about visible objects must look at the
// array.
bool Scene::SearchAllObjectsInFrustum( uint32_t iType, const Frustum &oFrustum, Array<Object *, 0> &aOut ) const
{
    bool bAny = false;
    SceneObjectIterator it(this);
    for (Object *p = it.GetFirstObject(iType); p; p = it.GetNextObject())
    {
        bAny = true;
        if (p->IsInFrustum(oFrustum)) aOut.Add(p);
    }
    return bAny;
}

// Nothing leaves out oOther itself: if it belongs to the scene, has the asked type and a radius
// above zero, it appears in its own result.
bool Scene::SearchCollidingObjects( uint32_t iType, const Object &oOther, Array<Object *, 0> &aOut ) const
{
    return SearchCollidingObjects(iType, oOther.GetBoundingSphere(), aOut);
}

bool Scene::SearchCollidingObjects( uint32_t iType, const Sphere &oSphere, Array<Object *, 0> &aOut ) const
{
    bool bFound = false;
    SceneObjectIterator it(this);
    for (Object *p = it.GetFirstObject(iType); p; p = it.GetNextObject())
        if (SpheresTouch(p->GetBoundingSphere(), oSphere))
        {
            aOut.Add(p);
            bFound = true;
        }
    return bFound;
}

// Tests bounding spheres only, so the result is a list of candidates and not of exact hits.
// LaunchRay refines it against the meshes.
bool Scene::SearchCollidingObjects( uint32_t iType, const Ray3 &oRay, Array<Object *, 0> &aOut ) const
{
    bool bFound = false;
    SceneObjectIterator it(this);
    for (Object *p = it.GetFirstObject(iType); p; p = it.GetNextObject())
        if (oRay.Intersect(p->GetBoundingSphere()))
        {
            aOut.Add(p);
            bFound = true;
        }
    return bFound;
}

Object *Scene::SearchObjectWithName( uint32_t iType, const String &, bool ) const
{
    // Objects carry no name: the walk finds nothing.
    SceneObjectIterator it(this);
    for (Object *p = it.GetFirstObject(iType); p; p = it.GetNextObject()) { }
    return nullptr;
}

bool Scene::SearchObjectsWitchNameContains( uint32_t iType, const String &s, Array<Object *, 0> &, bool b ) const
{
    SearchObjectWithName(iType, s, b);
    return false;
}

bool Scene::SearchObjectsWitchNameBeginsWith( uint32_t iType, const String &s, Array<Object *, 0> &, bool b ) const
{
    SearchObjectWithName(iType, s, b);
    return false;
}

// ------------------------------------------------------------------------------------------------
// Referenced resources and object models

bool Scene::SearchReferencedResources( uint32_t iType, uint32_t iResourceType, Array<ResourceRef, 0> &aOut, bool bOnlyModified, bool bSkipModels, bool bSkipTerrain ) const
{
    const Resource::Type eType = Resource::Type(iResourceType);
    bool bAdded = false;
    // The object type limits only this walk. The sounds, background, sky, clouds, terrain and
    // ocean that follow are searched whatever type was asked.
    SceneObjectIterator it(this);
    for (Object *p = it.GetFirstObject(iType); p; p = it.GetNextObject())
        if (p->SearchReferencedResources(eType, aOut, bOnlyModified, bSkipModels)) bAdded = true;
    if (pSoundManager && pSoundManager->SearchReferencedResources(eType, aOut, bOnlyModified)) bAdded = true;

    // The |= form runs the call even when bAdded is already true. A short-circuiting || would skip
    // the remaining resources after the first success.
    bAdded |= AddOwnResource(pBackgroundPixelMap, Resource::kTypePixelMap, iResourceType, aOut, bOnlyModified);
    bAdded |= AddOwnResource(pBackgroundTexture, Resource::kTypeTexture, iResourceType, aOut, bOnlyModified);
    // Sky box faces in the order -X, +X, -Y, +Y, -Z, +Z (stored +X first)
    for (uint32_t k : { 1u, 0u, 3u, 2u, 5u, 4u })
        bAdded |= AddOwnResource(apSkyBoxTextures[k], Resource::kTypeTexture, iResourceType, aOut, bOnlyModified);
    bAdded |= AddOwnResource(pCloudsShadowMap, Resource::kTypeTexture, iResourceType, aOut, bOnlyModified);

    if (!bSkipTerrain && pTerrain && pTerrain->SearchReferencedResources(eType, aOut, bOnlyModified, bSkipModels)) bAdded = true;
    // The foam map counts as referenced only while the scene has an ocean, even if a map is still
    // set.
    if (HasOcean()) bAdded |= AddOwnResource(pOceanFoamMap, Resource::kTypeTexture, iResourceType, aOut, bOnlyModified);
    return bAdded;
}

bool Scene::SearchReferencedResourcesWitchNameBeginsWith( uint32_t iType, uint32_t iResourceType, const String &sText, Array<ResourceRef, 0> &aOut, bool bCaseSensitive ) const
{
    // With an empty text this returns false after the gathering, so the array then holds the
    // unfiltered list.
    if (!SearchReferencedResources(iType, iResourceType, aOut, false, false, false) || sText.IsEmpty()) return false;
    // The filter goes over the whole array, including entries the caller had put there before.
    // True means that something was gathered, even if no entry passes the filter.
    FilterByName(aOut, sText, true, bCaseSensitive, []( const ResourceRef &r ) { return r.GetName(); });
    return true;
}

bool Scene::SearchReferencedResourcesWitchNameContains( uint32_t iType, uint32_t iResourceType, const String &sText, Array<ResourceRef, 0> &aOut, bool bCaseSensitive ) const
{
    if (!SearchReferencedResources(iType, iResourceType, aOut, false, false, false) || sText.IsEmpty()) return false;
    FilterByName(aOut, sText, false, bCaseSensitive, []( const ResourceRef &r ) { return r.GetName(); });
    return true;
}

// Setting bSkipObjects leaves out only the scene's objects; the terrain's models are gathered in
// both cases.
bool Scene::SearchReferencedObjectModels( uint32_t iType, Array<ObjectModel *, 0> &aOut, bool bSkipObjects ) const
{
    bool bFound = false;
    if (!bSkipObjects)
    {
        SceneObjectIterator it(this);
        for (Object *p = it.GetFirstObject(iType); p; p = it.GetNextObject())
            if (p->SearchReferencedObjectModels(iType, aOut)) bFound = true;
    }
    if (pTerrain && pTerrain->SearchReferencedObjectModels(iType, aOut)) bFound = true;
    return bFound;
}

bool Scene::SearchReferencedObjectModelsWitchNameBeginsWith( uint32_t iType, const String &sText, Array<ObjectModel *, 0> &aOut, bool bCaseSensitive ) const
{
    if (!SearchReferencedObjectModels(iType, aOut, false) || sText.IsEmpty()) return false;
    // A null model yields an empty name, which the filter keeps, so no null pointer is followed
    // here.
    FilterByName(aOut, sText, true, bCaseSensitive, []( const ObjectModel *p ) { return p ? p->GetName() : String(); });
    return true;
}

bool Scene::SearchReferencedObjectModelsWitchNameContains( uint32_t iType, const String &sText, Array<ObjectModel *, 0> &aOut, bool bCaseSensitive ) const
{
    if (!SearchReferencedObjectModels(iType, aOut, false) || sText.IsEmpty()) return false;
    FilterByName(aOut, sText, false, bCaseSensitive, []( const ObjectModel *p ) { return p ? p->GetName() : String(); });
    return true;
}

// ------------------------------------------------------------------------------------------------
// Rays

bool Scene::LaunchRay( uint32_t iType, const Ray3 &oRay, Object *&pHit, Vector3 *pHitPoint, Vector3 *pHitNormal )
{
    // Cleared first, so that a miss leaves a null object and not the caller's old value.
    pHit = nullptr;
    // The scratch list is a member reused from call to call, which is why this search is not
    // const.
    aScratchObjects.RemoveAll(false);
    if (!SearchCollidingObjects(iType, oRay, aScratchObjects)) return false;
    // A kind's fast list is in creation order: candidates are taken in identifier order.
    std::sort(aScratchObjects.begin(), aScratchObjects.end(), []( const Object *a, const Object *b ) { return a->GetID() < b->GetID(); });
    // Distances are compared as squares, and the start value is the ray's own squared length, so
    // hits past its end are refused. For a ray of length 10 the limit is 100: a hit at 25 is
    // taken, one at 144 is not. As the test is strict, the lower identifier wins a tie.
    float fBest = oRay.GetSqrLength();
    for (Object *p : aScratchObjects)
    {
        const ObjectShapeAttributes *pShape = p->GetShapeAttributes();
        if (pShape == nullptr) continue;
        uint32_t iSubset = 0;
        float d = kNoHit;
        if (pShape->SearchNearestIntersectingMeshSubset(oRay, iSubset, &d, nullptr) && d < fBest)
        {
            pHit = p;
            fBest = d;
        }
    }
    if (pHit == nullptr) return false;
    // Turns the squared distance back into a length along the ray: a best value of 25 puts the
    // point 5 units from the origin.
    if (pHitPoint) *pHitPoint = oRay.GetOrigin() + (oRay.GetEndPoint() - oRay.GetOrigin()).Normalized() * std::sqrt(fBest);
    if (pHitNormal) *pHitNormal = Vector3(0.0f, 1.0f, 0.0f);
    return true;
}

// The range 0 to 255 covers every value of the 8-bit identifier, so no sensor is left out by its
// number.
bool Scene::GetFirstHitSensorObject( const Ray3 &oRay, Object *&pHit, float &fDistance, uint8_t &iSensorID )
{
    return CastRayOnSensors(oRay, pHit, fDistance, iSensorID, 0, 255);
}

// The range is narrowed to one identifier. The identifier found is dropped, as it can only be the
// one asked for.
bool Scene::GetFirstHitSensorObjectWithID( const Ray3 &oRay, Object *&pHit, float &fDistance, uint8_t iSensorID )
{
    uint8_t iHitID = 0;
    return CastRayOnSensors(oRay, pHit, fDistance, iHitID, iSensorID, iSensorID);
}

bool Scene::GetFirstHitSensorObjectWithIDInRange( const Ray3 &oRay, Object *&pHit, float &fDistance, uint8_t &iSensorID, uint8_t iMin, uint8_t iMax )
{
    return CastRayOnSensors(oRay, pHit, fDistance, iSensorID, iMin, iMax);
}

// Shared by the three sensor queries. The outputs are reset before the search, so a miss gives a
// null object, the largest float as distance and identifier 0.
bool Scene::CastRayOnSensors( const Ray3 &oRay, Object *&pHit, float &fDistance, uint8_t &iSensorID, uint8_t iMin, uint8_t iMax )
{
    pHit = nullptr;
    fDistance = kNoHit;
    iSensorID = 0;
    const ObjectList &aSensors = aFastLists[kFastListFirstAttribute + 5];
    for (uint32_t n = 0; n < aSensors.GetCount(); ++n)
    {
        Object *p = *aSensors.GetAt(n);
        if (!p->IsActive()) continue;
        // The sphere test below is only right for current volumes; a moved object with an old
        // sphere could be missed.
        if (!p->AreBoundingVolumesUpToDate()) p->UpdateBoundingVolumes();
        float d = kNoHit;
        // An object whose sphere is met no nearer than the best hit so far is skipped without
        // looking at its sensors. The negated form also refuses a distance that is not a number.
        if (!oRay.Intersect(p->GetBoundingSphere(), d) || !(d < fDistance)) continue;
        const ObjectSensorAttributes *s = p->GetSensorAttributes();
        if (s == nullptr) continue;
        const Transform &t = p->GetTransform();
        for (uint32_t i = 0; i < s->GetSensorCount(); ++i)
        {
            const uint8_t iID = s->GetSensorIDAt(i);
            // Both ends of the identifier range are included, which is what makes equal bounds
            // select a single identifier.
            if (!s->IsSensorActiveAt(i) || s->GetSensorTypeAt(i) != 2 || iID < iMin || iID > iMax) continue;
            bool bHit = false;
            // The variable still holds the distance to the bounding sphere or to the previous
            // sensor, so it is reset before each test.
            d = kNoHit;
            if (s->GetSensorShapeTypeAt(i) == ObjectSensorAttributes::kShapeSphere)
                bHit = oRay.Intersect(s->GetSensorSphereAt(i), d);
            else if (s->GetSensorShapeTypeAt(i) == ObjectSensorAttributes::kShapeBox)
            {
                // Sphere sensors are tested with the ray as given, but boxes are local, so both
                // ray ends are shifted and rotated first. Neither operation changes lengths, so
                // the distance found can be compared with those of other sensors.
                const Quaternion q = t.GetRotation(Transform::kGlobalSpace);
                const Vector3 vT = t.GetTranslation(Transform::kGlobalSpace);
                const Ray3 oLocal(q.TransformVector(oRay.GetOrigin() - vT), q.TransformVector(oRay.GetEndPoint() - vT));
                bHit = oLocal.Intersect(s->GetSensorLocalBoxScaledAt(i), d);
            }
            // Strictly nearer only: among equal distances the sensor met first in list order is
            // kept.
            if (bHit && d < fDistance)
            {
                pHit = p;
                fDistance = d;
                iSensorID = iID;
            }
        }
    }
    return pHit != nullptr;
}

}} // namespace Corvane::EngineCore
