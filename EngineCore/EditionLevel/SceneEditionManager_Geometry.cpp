// Where selected items are and how big they are: position, bounding sphere and box per item, and
// the bounds of the whole selection.

#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSfxAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Core/Curve3.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystem.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrailInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXSkinningData.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

// The vector comes in by value: LocalToGlobal changes this copy in place and the caller's point
// stays in local space.
Vector3 ToGlobal( const Object &o, Vector3 v )
{
    o.GetTransform().LocalToGlobal(v, true, true, true, true);
    return v;
}

// A point with a cube of half size h around it
void SetCube( const Vector3 &c, float r, const Vector3 &h, Vector3 &vPosition, Sphere &oSphere, Box &oBox )
{
    // The radius and the half size are independent, so the sphere need not enclose the box. The
    // components of h must not be negative, or the box would end up with min above max.
    vPosition = c;
    oSphere = Sphere(c, r);
    oBox = Box(c - h, c + h);
}

Vector3 Abs( const Vector3 &v )
{
    return Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}

// Centroid of triangle f of a subset (through its index buffer when there is one), local space
bool FaceCentroid( const GFXMeshSubset &s, uint32_t f, Vector3 &vOut )
{
    GFXVertexBuffer *pVB = s.GetVB();
    GFXIndexBuffer *pIB = s.GetIB(0);
    // A negative offset means the vertices carry no position, so there is nothing to average.
    if (pVB == nullptr || pVB->GetPositionOffset() < 0) return false;
    const uint32_t iCorners = pIB ? pIB->GetIndexCount() : pVB->GetVertexCount();
    // Integer division drops an incomplete last triangle: 10 corners give 3 faces, so f may be 0
    // to 2.
    if (f >= iCorners / 3) return false;
    if (!pVB->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) return false;
    if (pIB && !pIB->Lock(GFXIndexBuffer::kLockModeRead, 0, 0, GFXIndexBuffer::kLockOptionNone))
    {
        // The vertex buffer is already locked here and has to be given back before leaving.
        pVB->Unlock();
        return false;
    }
    bool bOk = true;
    Vector3 vSum(0.0f);
    for (uint32_t k = 0; k < 3 && bOk; ++k)
    {
        const uint32_t i = pIB ? pIB->GetIndex(3 * f + k) : 3 * f + k;
        // An index past the vertex buffer ends the loop but not the function, so that both unlocks
        // below still run.
        if (i >= pVB->GetVertexCount()) { bOk = false; break; }
        const float *p = pVB->GetPosition(i);
        vSum += Vector3(p[0], p[1], p[2]);
    }
    if (pIB) pIB->Unlock();
    pVB->Unlock();
    // vOut is written only on success; on failure it keeps what the caller had in it.
    if (bOk) vOut = vSum * (1.0f / 3.0f);
    return bOk;
}

// Half the side of the box given to items that are treated as a point. With it the box is 1 unit
// wide, and its corners lie about 0.87 from the centre, inside the radius of 1 passed along with
// it.
constexpr float kHalfUnit = 0.5f;

// Object items and whole-attribute items name their object when it has the attribute
bool IsWholeObjectType( int32_t t )
{
    // Types that fail this test (negative ones, effects and sensors) go through
    // ComputeItemGeometry in ComputeSelectionBoundingBox, since their bounds are not simply the
    // object's box.
    return t >= 0 && t != SceneEditionManager::kItemSfx && t != SceneEditionManager::kItemSensor;
}

bool NamesObject( const Object &o, int32_t t )
{
    // Apart from kItemObject, the item type doubles as a bit mask for the object's type: a
    // kItemLight item names its object only while that object has the light bit.
    return t == SceneEditionManager::kItemObject || (o.GetType() & uint32_t(t)) != 0;
}

} // namespace

// Works in two stages. Navigation and terrain items come first because their iKey is an index, not
// an object ID; for the other types iKey is then looked up as an ID. The three outputs are written
// only on paths that return true, so callers supply their own defaults on false.
bool SceneEditionManager::ComputeItemGeometry( const SelectionItem &oItem, Vector3 &vPosition, Sphere &oSphere, Box &oBox ) const
{
    const Vector3 vHalfUnit(kHalfUnit, kHalfUnit, kHalfUnit);
    switch (oItem.iType)
    {
    case kItemNavigationNode:
    {
        const SceneNavigationManager *pNav = pScene ? pScene->GetNavigationManager() : nullptr;
        if (pNav == nullptr || oItem.iKey >= pNav->GetNodeCount()) return false;
        SetCube(pNav->GetNodePositionAt(oItem.iKey), 1.0f, vHalfUnit, vPosition, oSphere, oBox);
        return true;
    }
    case kItemTerrainChunk:
    {
        const Terrain *pTerrain = pScene ? pScene->GetTerrain() : nullptr;
        if (pTerrain == nullptr || oItem.iKey >= pTerrain->GetChunkCount()) return false;
        // Only the centre of the chunk's box is used. The item itself gets the unit cube, however
        // large the chunk is.
        SetCube(pTerrain->GetChunkBoundingBoxAt(oItem.iKey).GetCenter(), 1.0f, vHalfUnit, vPosition, oSphere, oBox);
        return true;
    }
    case kItemTerrainRoadPoint:
    {
        Terrain *pTerrain = pScene ? pScene->GetTerrain() : nullptr;
        // iKey and iSubKey1 pick the curve, iSubKey2 the point on it.
        const Curve3 *pCurve = pTerrain ? pTerrain->GetRoadLayerPositionCurveAt(oItem.iKey, oItem.iSubKey1) : nullptr;
        if (pCurve == nullptr || oItem.iSubKey2 >= pCurve->GetPointCount()) return false;
        SetCube(pCurve->GetPointAt(oItem.iSubKey2), 1.0f, vHalfUnit, vPosition, oSphere, oBox);
        return true;
    }
    default:
        break;
    }

    // From here on iKey is an object ID, and an ID that finds no object has no geometry.
    const Object *pObject = FindObject(oItem.iKey);
    if (pObject == nullptr) return false;
    const Object &o = *pObject;
    switch (oItem.iType)
    {
    case kItemMeshFace:
    {
        const ObjectShapeAttributes *pShape = o.GetShapeAttributes();
        const GFXMesh *pMesh = pShape ? pShape->GetMesh() : nullptr;
        Vector3 v;
        // Keys are laid out as ToggleObjectFaceSelection builds them: object ID, subset, face. The
        // tests run left to right, so the subset is fetched only once the mesh and the subset
        // index are known to be valid.
        if (pMesh == nullptr || oItem.iSubKey1 >= pMesh->GetSubsetCount() ||
            !FaceCentroid(*pMesh->GetSubsetAt(oItem.iSubKey1), oItem.iSubKey2, v)) return false;
        SetCube(ToGlobal(o, v), 1.0f, vHalfUnit, vPosition, oSphere, oBox);
        return true;
    }
    case kItemSkeletonJoint:
    {
        const ObjectShapeAttributes *pShape = o.GetShapeAttributes();
        const GFXMeshInstance *pInstance = pShape ? pShape->GetMeshInstance() : nullptr;
        const GFXSkinningData *pSkin = pInstance ? pInstance->GetSkinningData() : nullptr;
        // Only the low byte of iSubKey2 is the joint index: 0x0105 means joint 5.
        const uint8_t j = uint8_t(oItem.iSubKey2 & 0xFFu);
        if (pSkin == nullptr || j >= pSkin->GetJointsCount()) return false;
        // Half the length of the joint's scale vector: a scale of (1, 1, 1) gives about 0.87. The
        // same value is the half side of the box, so here the sphere touches the box's faces
        // instead of enclosing it.
        const float r = std::sqrt(pSkin->GetJointAbsoluteScaleAt(j).SqrLength()) * 0.5f;
        SetCube(ToGlobal(o, pSkin->GetJointAbsoluteTranslationAt(j)), r, Vector3(r, r, r), vPosition, oSphere, oBox);
        return true;
    }
    case kItemSfx:
    {
        const ObjectSfxAttributes *pSfx = o.GetSfxAttributes();
        if (pSfx == nullptr) return false;
        // For effects iSubKey1 tells the kind (0, 1 or 2, tested below) and iSubKey2 is the index
        // within that kind.
        const uint32_t i = oItem.iSubKey2;
        if (oItem.iSubKey1 == 0)                                    // particle emitter
        {
            const GFXParticleSystemInstance *pEmitter = i < pSfx->GetParticleEmitterCount() ? pSfx->GetParticleEmitterAt(i) : nullptr;
            if (pEmitter == nullptr) return false;
            const GFXParticleSystem *pSystem = pEmitter->GetParticleSystem();
            // An emitter without a particle system gets type 0, which falls to the default case
            // and keeps radius 1 and sides of 1.
            const uint8_t t = pSystem ? pSystem->GetEmitterType() : 0;
            const float p = pSystem ? pSystem->GetEmitterParam(1) : 0.0f;
            const Quaternion &q = pEmitter->GetEmitterOrientation();
            float r = 1.0f;
            Vector3 e(1.0f, 1.0f, 1.0f);
            switch (t)
            {
            // e holds full side lengths, halved in the SetCube call below. With p = 3 the sides
            // are (6, 1, 6); a quarter turn about z makes them (-1, 6, 6), and after Abs and
            // halving the half sizes are (0.5, 3, 3).
            case 2: case 3: r = p; e = q.TransformVector(Vector3(2.0f * p, 1.0f, 2.0f * p)); break;
            case 4:         r = p; e = Vector3(2.0f * p, 2.0f * p, 2.0f * p); break;
            case 5:         r = p; e = q.TransformVector(Vector3(1.0f, 1.0f, 2.0f * p)); break;
            default: break;
            }
            // A rotated extent can have negative components: the box keeps min <= max
            SetCube(ToGlobal(o, pEmitter->GetEmitterPosition()), r, Abs(e) * 0.5f, vPosition, oSphere, oBox);
            return true;
        }
        if (oItem.iSubKey1 == 1)                                    // attractor field
        {
            if (i >= pSfx->GetParticleAttractorFieldCount()) return false;
            // Half the distance between the two line bounds serves as both radius and half side:
            // bounds 6 apart give 3. It is measured in local space, and only the centre goes
            // through the object's transform.
            const float h = pSfx->GetParticleAttractorFieldLocalLineBound0(i).DistTo(pSfx->GetParticleAttractorFieldLocalLineBound1(i)) * 0.5f;
            SetCube(ToGlobal(o, pSfx->GetParticleAttractorFieldLocalPointPosition(i)), h, Vector3(h, h, h), vPosition, oSphere, oBox);
            return true;
        }
        if (oItem.iSubKey1 == 2)                                    // polygon trail
        {
            const GFXPolygonTrailInstance *pTrail = i < pSfx->GetPolygonTrailCount() ? pSfx->GetPolygonTrailAt(i) : nullptr;
            if (pTrail == nullptr) return false;
            const Box &b = pTrail->GetBoundingBox();
            const Vector3 c = ToGlobal(o, b.GetCenter());
            SetCube(c, b.GetDiagonalLength() * 0.5f, b.GetSize() * 0.5f, vPosition, oSphere, oBox);
            // Must follow SetCube, which has just set vPosition to the box centre. A trail's
            // position is the midpoint of its two anchors, while its sphere and box stay around
            // the box centre.
            vPosition = ToGlobal(o, (pTrail->GetAnchorPosition0() + pTrail->GetAnchorPosition1()) * 0.5f);
            return true;
        }
        return false;
    }
    case kItemSensor:
    {
        const ObjectSensorAttributes *pSensor = o.GetSensorAttributes();
        // Unlike effects, sensors keep their index in iSubKey1.
        const uint32_t i = oItem.iSubKey1;
        if (pSensor == nullptr || i >= pSensor->GetSensorCount()) return false;
        switch (pSensor->GetSensorShapeTypeAt(i))
        {
        case ObjectSensorAttributes::kShapeSphere:
        {
            const Sphere s = pSensor->GetSensorLocalSphereAt(i);
            SetCube(ToGlobal(o, s.GetCenter()), s.GetRadius(), Vector3(s.GetRadius(), s.GetRadius(), s.GetRadius()), vPosition, oSphere, oBox);
            return true;
        }
        case ObjectSensorAttributes::kShapeBox:
        {
            const Box &b = pSensor->GetSensorLocalBoxAt(i);
            // Half the diagonal makes the sphere pass through the box's corners: a size of (2, 2,
            // 1) has diagonal 3, so the radius is 1.5.
            SetCube(ToGlobal(o, b.GetCenter()), b.GetDiagonalLength() * 0.5f, b.GetSize() * 0.5f, vPosition, oSphere, oBox);
            return true;
        }
        default:
            return false;
        }
    }
    case kItemObject: case kItemCamera: case kItemGroup: case kItemLight: case kItemShape:
    case kItemOccluder: case kItemCollider: case kItemReflector: case kItemProjector:
        // An item whose object no longer has the attribute has no geometry, even though the object
        // still exists.
        if (!NamesObject(o, oItem.iType)) return false;
        vPosition = o.GetTransform().GetTranslation(Transform::kGlobalSpace);
        oSphere = o.GetBoundingSphere();
        oBox = o.GetBoundingBox();
        return true;
    default:
        return false;
    }
}

Vector3 SceneEditionManager::GetSelectedItemPosition( const SelectionItem &oItem ) const
{
    Vector3 v(0.0f);
    Sphere s;
    Box b;
    // An item without geometry reports the origin, which the selection's average position then
    // includes.
    return ComputeItemGeometry(oItem, v, s, b) ? v : Vector3(0.0f);
}

Sphere SceneEditionManager::GetSelectedItemBoundingSphere( const SelectionItem &oItem ) const
{
    Vector3 v(0.0f);
    Sphere s;
    Box b;
    return ComputeItemGeometry(oItem, v, s, b) ? s : Sphere();
}

Box SceneEditionManager::GetSelectedItemBoundingBox( const SelectionItem &oItem ) const
{
    Vector3 v(0.0f);
    Sphere s;
    Box b;
    return ComputeItemGeometry(oItem, v, s, b) ? b : Box(Vector3(0.0f), Vector3(0.0f));
}

template<class F> void SceneEditionManager::ForEachSelectedItem( F &&f ) const
{
    // The table is sorted by unsigned key: 0 to 512, then -5 to -1
    for (uint32_t l = 0; l < oSelections.GetCount(); ++l)
        for (const SelectionItem &o : *oSelections.GetAt(l)) f(o);
}

bool SceneEditionManager::HasBoundsItems( ) const
{
    // One item of these four types is enough for the selection to have bounds, and then items of
    // every type count towards them. A selection of mesh faces alone has none.
    for (int32_t t : { kItemObject, kItemNavigationNode, kItemTerrainChunk, kItemTerrainRoadPoint })
        if (GetSelectedItemCount(SelectionItemType(t)) != 0) return true;
    return false;
}

bool SceneEditionManager::ComputeSelectionBoundingSphere( Sphere &oOut ) const
{
    if (!HasBoundsItems()) return false;
    Vector3 vSum(0.0f);
    uint32_t n = 0;
    ForEachSelectedItem([&]( const SelectionItem &o ) { vSum += GetSelectedItemPosition(o); ++n; });
    // HasBoundsItems has ensured at least one item, so n is not zero. The sphere starts at the
    // average position with radius 0 (items at x = 0 and x = 4 start it at x = 2), and a second
    // pass is needed because that centre is known only after the first.
    oOut = Sphere(vSum * (1.0f / float(n)), 0.0f);
    ForEachSelectedItem([&]( const SelectionItem &o ) { oOut.Extend(GetSelectedItemBoundingSphere(o)); });
    return true;
}

// Inline: the bounding box of a selection asks it once an item
inline const Object *SceneEditionManager::FindItemObject( const SelectionItem &o, uint64_t iGeneration ) const
{
    // The object found last is still the scene's object with that ID while no table has changed
    // since (a new scene for the manager forgets them all)
    if (o.iFoundGeneration == iGeneration) return o.pFoundObject;
    const Object *p = FindObject(o.iKey);
    // A null result is remembered too, so an ID without an object is not searched again until the
    // generation changes. Pointer and generation belong together: updating one alone would make
    // the test above return a stale object.
    o.pFoundObject = p;
    o.iFoundGeneration = iGeneration;
    return p;
}

bool SceneEditionManager::ComputeSelectionBoundingBox( Box &oOut ) const
{
    if (!HasBoundsItems()) return false;
    // Grown in a local box (the output may alias what the items are read from), written once
    Box b(Vector3(9999.0f, 9999.0f, 9999.0f), Vector3(-9999.0f, -9999.0f, -9999.0f));
    // Read once, so that all items are checked against the same generation.
    const uint64_t iGeneration = Scene::GetObjectTablesGeneration();
    ForEachSelectedItem([&]( const SelectionItem &o )
    {
        // Object and whole-attribute items: the object's box, without the rest of the geometry
        if (IsWholeObjectType(o.iType))
        {
            const Object *p = FindItemObject(o, iGeneration);
            // The zero box matches what GetSelectedItemBoundingBox returns on failure; both paths
            // must agree, or the bounds would depend on the item's type.
            b.AddBox(p != nullptr && NamesObject(*p, o.iType) ? p->GetBoundingBox() : Box(Vector3(0.0f), Vector3(0.0f)));
        }
        else b.AddBox(GetSelectedItemBoundingBox(o));
    });
    oOut = b;
    // The box is written even when the result is false, which happens when it has no width in x,
    // for example when every item fell back to the zero box.
    return oOut.max.x > oOut.min.x;
}

}} // namespace Corvane::EngineCore
