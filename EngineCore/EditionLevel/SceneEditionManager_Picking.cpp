// What lies under the mouse ray: the nearest pickable object, the terrain or a point on the ground
// grid, with the subset, face and material of a picked shape.

#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectProjectorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Core/Cylinder.h"
#include "EngineCore/LowLevel/Core/Frustum.h"
#include "EngineCore/LowLevel/Core/Plane.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"

#include <cmath>
#include <initializer_list>

namespace Corvane { namespace EngineCore {

namespace {

// Works out what the mouse ray picks. ComputePickedObject collects the scene's objects along
// oMouseRay, drops those IsPickable refuses and passes the rest to TestPickCandidate, which tries
// each kind of attribute that the selection filter lets through. These tests share one candidate
// and one best value, handed on by reference, and the terrain then competes with the object that
// remains. Hit values are treated as squared distances: they are compared as they are, and a
// square root turns them into a length along the ray. Subset, face and material are looked up
// last, for the winner alone.
constexpr float kMinHitValue    = 0.0025f;                          // at or below: the ray starts in or on the shape
constexpr float kNoHit          = 3.4028235e38f;

// Whether the selection filter f is one of the listed values
bool FilterIn( uint32_t f, std::initializer_list<uint32_t> a )
{
    for (uint32_t v : a) if (v == f) return true;
    return false;
}

// A hit nearer than the best one replaces the candidate (ties keep the earlier one). The value is
// taken by reference: it is read after the test that writes it, which is an argument of the call.
void Consider( bool bHit, const float &v, Object *p, Object *&pCandidate, float &fBest )
{
    // As a squared distance the lower bound is 0.05 units: a hit at 0.04 units gives 0.0016 and is
    // ignored, one at 0.1 gives 0.01 and counts. Value and candidate change together, so fBest
    // belongs to pCandidate.
    if (bHit && v > kMinHitValue && v < fBest)
    {
        fBest = v;
        pCandidate = p;
    }
}

} // namespace

// Without a scene the result is false and aOut is left as it was.
bool SceneEditionManager::SearchCollidingObjectsInFrustum( uint32_t iType, const Ray3 &oRay, Array<Object *, 0> &aOut ) const
{
    return pScene != nullptr && pScene->SearchCollidingObjects(iType, oRay, aOut);
}

// The active camera is left out, so the view cannot pick itself. A null pCamera excludes nothing,
// as p is known to be non-null by then.
bool SceneEditionManager::IsPickable( const Object *p, const Object *pCamera ) const
{
    return p != nullptr && p != pCamera && TestObjectVisibility(p) && !GetLayerFreeze(GetObjectLayer(p));
}

// An object may carry several attributes: each one the filter admits is tried in turn against the
// same fBest, so the object can win through any of them. Filter value 0 is in the list of every
// test. The caller must pass a non-null p, which IsPickable has checked.
void SceneEditionManager::TestPickCandidate( Object *p, const Object *pCamera, Object *&pCandidate, float &fBest ) const
{
    const uint32_t f = eSelectionFilter;
    const Ray3 &r = oMouseRay;
    const Transform &t = p->GetTransform();
    const Vector3 vT = t.GetTranslation(Transform::kGlobalSpace);
    float v = 0.0f;

    if (const ObjectShapeAttributes *pShape = p->GetShapeAttributes(); pShape && FilterIn(f, { 0, 5, 10, 12, 13, 14 }))
    {
        uint32_t iSubset = 0;
        Consider(pShape->SearchNearestIntersectingMeshSubset(r, iSubset, &v, nullptr), v, p, pCandidate, fBest);
    }
    if (const ObjectLightAttributes *pLight = p->GetLightAttributes(); pLight && FilterIn(f, { 0, 3 }))
    {
        // Lights have no surface to hit, so a small shape stands for them: a sphere at the
        // position, or a cylinder that starts there and shows the direction. A light that is
        // neither point nor directional adds no hit here.
        if (pLight->IsPoint())
            Consider(r.Intersect(Sphere(vT, 0.2f), v), v, p, pCandidate, fBest);
        else if (pLight->IsDirectional())
            Consider(r.Intersect(Cylinder(vT, vT + t.GetDirection(Transform::kGlobalSpace), 0.2f), v), v, p, pCandidate, fBest);
    }
    if (const ObjectSensorAttributes *pSensor = p->GetSensorAttributes(); pSensor && FilterIn(f, { 0, 6 }))
    {
        for (uint32_t i = 0; i < pSensor->GetSensorCount(); ++i)
        {
            switch (pSensor->GetSensorShapeTypeAt(i))
            {
            case 1:
                Consider(r.Intersect(pSensor->GetSensorSphereAt(i), v), v, p, pCandidate, fBest);
                break;
            case 2:
            {
                const Quaternion q = t.GetRotation(Transform::kGlobalSpace);
                // The ray is only shifted and rotated, never scaled, so the value for the box
                // stays comparable with those of the other shapes.
                const Ray3 oNear(q.TransformVector(r.GetOrigin() - vT), q.TransformVector(r.GetEndPoint() - vT));
                Consider(oNear.Intersect(pSensor->GetSensorLocalBoxScaledAt(i), v), v, p, pCandidate, fBest);
                break;
            }
            case 3:
                Consider(r.Intersect(pSensor->GetSensorCylinderAt(i), v), v, p, pCandidate, fBest);
                break;
            default:
                break;
            }
        }
    }
    if (p->GetGroupAttributes() && FilterIn(f, { 0, 2 }))
        Consider(r.Intersect(Sphere(vT, 0.1f), v), v, p, pCandidate, fBest);
    // Type 0, an object without attribute bits, is picked under filter 0 only. Both cases need the
    // camera, since the radius depends on its distance.
    if (pCamera != nullptr && (p->GetType() == 0 ? f == 0 : p->GetSfxAttributes() != nullptr && FilterIn(f, { 0, 4 })))
    {
        // Sized by the distance to the camera (and its 2D to 3D factor for plain objects)
        const float d = std::sqrt(p->SqrDistTo(pCamera->GetTransform().GetTranslation(Transform::kGlobalSpace)));
        const ObjectCameraAttributes *pCam = pCamera->GetCameraAttributes();
        const bool bPlain = p->GetType() == 0;
        if (!bPlain || pCam != nullptr)
        {
            // Growing the sphere with the distance keeps the target about equally easy to hit near
            // and far: for an sfx object 40 units away the radius is 40 * 0.025 = 1. The lower
            // limit of 0.001 keeps the radius above zero when the camera sits on the object.
            const float fRadius = bPlain ? d * 0.015f * pCam->GetCoef2dTo3d() : d * 0.025f;
            Consider(r.Intersect(Sphere(p->GetBoundingBox().GetCenter(), std::fmax(fRadius, 0.001f)), v), v, p, pCandidate, fBest);
        }
    }
    if (p->GetCameraAttributes() && FilterIn(f, { 0, 1 }))
        Consider(r.Intersect(Sphere(vT, 0.5f), v), v, p, pCandidate, fBest);
    if (p->GetProjectorAttributes() && FilterIn(f, { 0, 15 }))
        TestProjectorEdges(p, pCandidate, fBest);
}

// The twelve edges of the projector's frustum, cylinders of radius 0.1: far ring, near ring, then
// the four joining edges. Every hit sets the candidate, the last one its value.
void SceneEditionManager::TestProjectorEdges( Object *p, Object *&pCandidate, float &fBest ) const
{
    // The projector attributes are used without a test: the caller has to make sure that p has
    // them, as TestPickCandidate does.
    const Frustum &oFrustum = p->GetProjectorAttributes()->GetFrustum();
    // Neighbouring pairs share one side plane, the last and the first included, so walking the
    // corners in this order goes round the ring without crossing it. Changing the order would turn
    // edges into diagonals.
    static constexpr uint8_t kPairs[4][2] = { { 2, 1 }, { 2, 0 }, { 3, 0 }, { 3, 1 } };
    Vector3 aCorners[2][4];                                         // far (plane 5), near (plane 4)
    bool abCorners[2][4] = { };
    for (uint32_t k = 0; k < 2; ++k)
        for (uint32_t i = 0; i < 4; ++i)
            abCorners[k][i] = oFrustum.GetPlane(uint8_t(5 - k)).ComputeIntersectionPoint(oFrustum.GetPlane(kPairs[i][0]), oFrustum.GetPlane(kPairs[i][1]), aCorners[k][i]);
    auto Edge = [&]( uint32_t k1, uint32_t i1, uint32_t k2, uint32_t i2 )
    {
        float v = 0.0f;
        // Planes that do not meet in a point leave their corner unset, and an edge that needs it
        // is skipped.
        if (!abCorners[k1][i1] || !abCorners[k2][i2]) return;
        if (oMouseRay.Intersect(Cylinder(aCorners[k1][i1], aCorners[k2][i2], 0.1f), v) && v > kMinHitValue)
        {
            pCandidate = p;
            fBest = v;
        }
    };
    for (uint32_t k = 0; k < 2; ++k)
        for (uint32_t i = 0; i < 4; ++i) Edge(k, i, k, (i + 1) % 4);
    for (uint32_t i = 0; i < 4; ++i) Edge(0, i, 1, i);
}

void SceneEditionManager::ComputePickedObject( )
{
    float fBest = kNoHit;
    Object *pCandidate = nullptr;
    bool bTerrainHit = false;
    const Object *pCamera = pScene ? pScene->GetActiveCamera() : nullptr;

    // The list is a member, so it must be emptied first: without a scene no search runs, and the
    // loop below would go through the objects of the previous pick. Passing false keeps the
    // storage for the next one.
    aPickCandidates.RemoveAll(false);
    if (pScene != nullptr) pScene->SearchCollidingObjects(kAllTypes, oMouseRay, aPickCandidates);
    for (uint32_t i = 0; i < aPickCandidates.GetCount(); ++i)
    {
        Object *p = aPickCandidates[i];
        if (IsPickable(p, pCamera)) TestPickCandidate(p, pCamera, pCandidate, fBest);
    }

    // Reset before the test, so that a chunk is reported only when the terrain wins.
    iPickedTerrainChunk = kNone;
    if (const Terrain *pTerrain = pScene ? pScene->GetTerrain() : nullptr)
    {
        float v = 0.0f;
        // The terrain comes after all objects and must be strictly nearer, so at equal values the
        // object stays. When it wins, the candidate is cleared and no object counts as picked.
        if (pTerrain->SearchNearestActiveNodeIntersection(oMouseRay, &v) && v > kMinHitValue && v < fBest)
        {
            fBest = v;
            pCandidate = nullptr;
            bTerrainHit = true;
            pTerrain->GetNearestChunk(iPickedTerrainChunk, oMouseRay.GetOrigin() + oMouseRay.GetDirection() * std::sqrt(v));
        }
    }
    pPickedObject = pCandidate;

    const Vector3 vDirection = oMouseRay.GetDirection();
    // One of the two being set means that fBest holds a real hit: a value of 25 puts the point 5
    // units along the ray. With no hit and no camera, vPickedPoint keeps its previous value.
    if (pCandidate != nullptr || bTerrainHit)
        vPickedPoint = oMouseRay.GetOrigin() + vDirection * std::sqrt(fBest);
    else if (pCamera != nullptr)
    {
        // The ground plane inside the grid square, else 20 units along the ray from the camera
        const Vector3 vCamera = pCamera->GetTransform().GetTranslation(Transform::kGlobalSpace);
        // The square reaches this far on both sides of the origin: cells of size 2 and a count of
        // 10 accept x and z from -20 to 20.
        const float fHalf = fGridCellSize * float(iGridCellCount);
        float v = 0.0f;
        Vector3 vPoint = vCamera + vDirection * 20.0f;
        if (oMouseRay.Intersect(Plane(Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f)), v, false))
        {
            Vector3 vGround = vCamera + vDirection * std::sqrt(v);
            vGround.y = 0.0f;
            if (std::fabs(vGround.x) <= fHalf && std::fabs(vGround.z) <= fHalf) vPoint = vGround;
        }
        vPickedPoint = vPoint;
    }

    pPickedMaterial = nullptr;
    iPickedMeshSubset = kNone;
    if (const ObjectShapeAttributes *pShape = pPickedObject ? pPickedObject->GetShapeAttributes() : nullptr)
    {
        uint32_t iSubset = kNone;
        // The candidate tests do not keep the subset, so the shape is searched again. This depends
        // on the object having a shape, not on the attribute that won: if the ray hit only its
        // light, say, the subset stays kNone and the material null.
        if (pShape->SearchNearestIntersectingMeshSubset(oMouseRay, iSubset, nullptr, &iPickedMeshFace))
        {
            iPickedMeshSubset = iSubset;
            if (const GFXMeshInstance *pInstance = pShape->GetMeshInstance()) pPickedMaterial = pInstance->GetMaterial(iSubset);
        }
    }
}

}} // namespace Corvane::EngineCore
