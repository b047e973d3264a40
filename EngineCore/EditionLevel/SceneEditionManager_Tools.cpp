// The transform tool: gizmo size, the axis under the mouse ray, the axes the selection allows, and
// the translation, rotation, scale or drop onto the ground that one mouse drag step gives.

#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/EditionLevel/Object/ObjectEditionData.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Core/Cylinder.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Corvane { namespace EngineCore {

namespace {

constexpr float kLargest = std::numeric_limits<float>::max();

bool IsFinite( const Vector3 &v )
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// World unit axis 1, 2 or 3
Vector3 WorldAxis( uint32_t iAxis )
{
    return Vector3(iAxis == 1 ? 1.0f : 0.0f, iAxis == 2 ? 1.0f : 0.0f, iAxis == 3 ? 1.0f : 0.0f);
}

// The object's global axis 1, 2 or 3
Vector3 OwnAxis( const Object &o, uint32_t iAxis )
{
    const Transform &t = o.GetTransform();
    return iAxis == 1 ? t.GetXAxis(Transform::kGlobalSpace) : iAxis == 2 ? t.GetYAxis(Transform::kGlobalSpace) : t.GetZAxis(Transform::kGlobalSpace);
}

// How far a drag moved the point 5 units along the ray
float DragDistance( const Ray3 &r1, const Ray3 &r2 )
{
    const Vector3 q1 = r1.GetOrigin() + r1.GetDirection() * 5.0f;
    const Vector3 q2 = r2.GetOrigin() + r2.GetDirection() * 5.0f;
    return (q2 - q1).Length();
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Modes, constraints and the gizmo

void SceneEditionManager::SetToolMode( ToolMode e )
{
    eToolMode = e;
    ComputeToolConstraints();
    ComputeToolSelectedAxis();
}

void SceneEditionManager::SetToolOption( ToolOption e )
{
    eToolOption = e;
    ComputeToolConstraints();
    ComputeToolSelectedAxis();
}

Object *SceneEditionManager::GetPivotObject( ) const
{
    const uint32_t n = GetSelectedItemCount(kItemObject);
    return n == 0 ? nullptr : FindObject(GetSelectedItemAt(kItemObject, n - 1).iKey);
}

// Every selected object in list order (read by index: the shared item cursor is left alone)
void SceneEditionManager::ComputeToolConstraints( )
{
    if (bToolConstraintsDeferred) return;
    ResetToolConstraints(true);
    const uint32_t n = GetSelectedItemCount(kItemObject);
    for (uint32_t i = 0; i < n; ++i)
        if (const Object *p = FindObject(GetSelectedItemAt(kItemObject, i).iKey)) UpdateToolConstraints(p);
}

// The accept bits of the edition data, in constraint order (translation, rotation, scale; X, Y, Z)
void SceneEditionManager::UpdateToolConstraints( const Object *pObject )
{
    const ObjectEditionData *pData = pObject->GetEditionData();
    if (pData == nullptr) return;
    const bool abAccept[9] = { pData->AcceptTranslationX(), pData->AcceptTranslationY(), pData->AcceptTranslationZ(),
                               pData->AcceptRotationX(), pData->AcceptRotationY(), pData->AcceptRotationZ(),
                               pData->AcceptScaleX(), pData->AcceptScaleY(), pData->AcceptScaleZ() };
    for (uint32_t i = 0; i < 9; ++i) abAxisConstraints[i] = abAxisConstraints[i] && abAccept[i];
}

void SceneEditionManager::ComputeToolScale( )
{
    fToolScale = 1.0f;
    if (IsToolModeActive())
    {
        const Vector3 &o = oMouseRay.GetOrigin();
        if (const Object *p = GetPivotObject())
            fToolScale = (p->GetTransform().GetTranslation(Transform::kGlobalSpace) - o).Length() * 0.125f;
        else if (GetLastSelectedTerrainRoadPoint() != kNone)
            fToolScale = (GetLastSelectedTerrainRoadPointPosition() - o).Length() * 0.125f;
    }
    const Object *pCamera = pScene ? pScene->GetActiveCamera() : nullptr;
    if (const ObjectCameraAttributes *pCam = pCamera ? pCamera->GetCameraAttributes() : nullptr)
        fToolScale = pCam->GetCoef2dTo3d() * 1.5f * fToolScale;
}

void SceneEditionManager::ComputeToolAxisOnMouseRay( )
{
    ComputeToolScale();
    ComputeToolSelectedAxis();
}

void SceneEditionManager::ComputeToolSelectedAxis( )
{
    const Ray3 &r = oMouseRay;
    const float s = fToolScale;
    uint8_t iAxis = 0;
    // The first of the three cylinders from c along a, b and d that the ray crosses
    auto Cylinders = [&]( const Vector3 &c, const Vector3 &a, const Vector3 &b, const Vector3 &d )
    {
        const float fRadius = 0.1f * s;
        if (r.Intersect(Cylinder(c, c + a, fRadius)))       iAxis = 1;
        else if (r.Intersect(Cylinder(c, c + b, fRadius)))  iAxis = 2;
        else if (r.Intersect(Cylinder(c, c + d, fRadius)))  iAxis = 3;
    };

    if (const Object *p = GetPivotObject())
    {
        const Vector3 vP = p->GetTransform().GetTranslation(Transform::kGlobalSpace);
        if (IsToolModeActive() && r.Intersect(Sphere(vP, s)))
        {
            // Every axis mode other than 0 counts as the object's own axes here
            const bool bWorld = eToolOption == 1 || (eToolMode == 1 && eTranslationToolAxisMode == 0);
            const Vector3 a = bWorld ? Vector3(s, 0.0f, 0.0f) : OwnAxis(*p, 1) * s;
            const Vector3 b = bWorld ? Vector3(0.0f, s, 0.0f) : OwnAxis(*p, 2) * s;
            const Vector3 d = bWorld ? Vector3(0.0f, 0.0f, s) : OwnAxis(*p, 3) * s;
            if (eToolMode == 3 && r.Intersect(Sphere(vP, 0.175f * s))) iAxis = 4;
            else Cylinders(vP, a, b, d);
        }
    }
    else if (GetLastSelectedTerrainRoadPoint() != kNone && eToolMode == 1)
    {
        const Vector3 vQ = GetLastSelectedTerrainRoadPointPosition();
        if (r.Intersect(Sphere(vQ, s))) Cylinders(vQ, Vector3(s, 0.0f, 0.0f), Vector3(0.0f, s, 0.0f), Vector3(0.0f, 0.0f, s));
    }

    // What the selection's constraints allow in this mode
    if (iAxis >= 1 && iAxis <= 3)
    {
        if (!GetAxisConstraint(iAxis) || (eToolMode == 1 && iAxis == 2 && eToolOption == 1)) iAxis = 0;
    }
    else if (iAxis == 4 && !(GetAxisConstraint(1) && GetAxisConstraint(2) && GetAxisConstraint(3)))
        iAxis = 0;
    iToolSelectedAxis = iAxis;
}

bool SceneEditionManager::IsAxisEnabled( uint8_t iAxis ) const
{
    if (bToolDisabled || !IsToolModeActive() || iAxis < 1 || iAxis > 3) return false;
    if (!GetAxisConstraint(iAxis)) return false;
    if (!bToolInUse) return true;
    return iToolSelectedAxis == iAxis || (eToolMode == 3 && iToolSelectedAxis == 4);
}

// ------------------------------------------------------------------------------------------------
// Drag steps

Vector3 SceneEditionManager::ComputeTranslationVector( const Ray3 &r1, const Ray3 &r2 ) const
{
    const Vector3 vZero(0.0f, 0.0f, 0.0f);
    const uint32_t iAxis = iToolSelectedAxis;
    if (iAxis < 1 || iAxis > 3) return vZero;
    Vector3 vP, vD;
    if (const Object *p = GetPivotObject())
    {
        vP = p->GetTransform().GetTranslation(Transform::kGlobalSpace);
        vD = eTranslationToolAxisMode == 1 ? OwnAxis(*p, iAxis) : WorldAxis(iAxis);
    }
    else if (GetLastSelectedTerrainRoadPoint() != kNone)
    {
        vP = GetLastSelectedTerrainRoadPointPosition();
        vD = WorldAxis(iAxis);
    }
    else return vZero;

    // The end point's drag scaled to the pivot's distance (a previous ray of zero length has no scale)
    const float fLength = r1.GetLength();
    if (!(fLength > 0.0f) || vD.IsNull()) return vZero;
    const Vector3 vDrag = r2.GetEndPoint() - r1.GetEndPoint();
    float m = (vP - r1.GetOrigin()).Length() * (vDrag.Length() / fLength);
    if (vDrag.DotProduct(vD) < 0.0f) m = -m;
    const Vector3 v = vD * m;
    return IsFinite(v) ? v : vZero;
}

Quaternion SceneEditionManager::ComputeRotationQuaternion( const Ray3 &r1, const Ray3 &r2, const Vector3 & ) const
{
    Quaternion q;
    q.SetNeutral();
    const uint32_t iAxis = iToolSelectedAxis;
    const Object *p = GetPivotObject();
    if (p == nullptr || iAxis < 1 || iAxis > 3) return q;
    const Vector3 vL = OwnAxis(*p, iAxis);
    float fAngle = DragDistance(r1, r2);
    if (r1.GetDirection().CrossProduct(vL).DotProduct(r2.GetEndPoint() - r1.GetEndPoint()) > 0.0f) fAngle = -fAngle;
    if (!std::isfinite(fAngle)) return q;
    q.SetAxisAngle(WorldAxis(iAxis), fAngle);
    return q;
}

Vector3 SceneEditionManager::ComputeScaleVector( const Ray3 &r1, const Ray3 &r2, const Vector3 &vDirection ) const
{
    const Vector3 vUnit(1.0f, 1.0f, 1.0f);
    const uint32_t iAxis = iToolSelectedAxis;
    const Object *p = GetPivotObject();
    if (p == nullptr || iAxis < 1 || iAxis > 4) return vUnit;
    const Vector3 vD = iAxis == 4 ? vDirection : OwnAxis(*p, iAxis);
    if (vD.IsNull() || !IsFinite(vD)) return vUnit;
    float m = DragDistance(r1, r2);
    if (vD.DotProduct(r2.GetEndPoint() - r1.GetEndPoint()) < 0.0f) m = -m;
    if (!std::isfinite(m)) return vUnit;
    Vector3 v = vUnit;
    switch (iAxis)
    {
    case 1: v.x += m; break;
    case 2: v.y += m; break;
    case 3: v.z += m; break;
    default:
        m = std::max(m, -0.9f);                                     // a uniform drag never scales below 0.1
        v = v + Vector3(m, m, m);
        break;
    }
    return v;
}

Vector3 SceneEditionManager::ComputeGravityVector( const Ray3 &r1, const Ray3 &r2 )
{
    Vector3 v(0.0f, 0.0f, 0.0f);
    const uint32_t iAxis = iToolSelectedAxis;
    const Object *pPivot = GetPivotObject();
    const float fLength = r1.GetLength();
    if (pPivot == nullptr || iAxis == 0 || !(fLength > 0.0f)) return v;
    const Transform &t = pPivot->GetTransform();
    const Vector3 vP = t.GetTranslation(Transform::kGlobalSpace);

    // Horizontal part: the end point's drag scaled to the pivot's distance
    const float f = (vP - r1.GetOrigin()).Length() / fLength;
    const Vector3 vDrag = r2.GetEndPoint() - r1.GetEndPoint();
    if (iAxis == 1 || iAxis == 4) v.x = vDrag.x * f;
    if (iAxis == 3 || iAxis == 4) v.z = vDrag.z * f;
    if (!IsFinite(v)) return Vector3(0.0f, 0.0f, 0.0f);

    // Down from the ceiling of the sector holding the pivot, else from 250 down to -50
    float fCeiling = 250.0f, fDepth = 300.0f;
    if (const SceneSectorManager *pSectors = pScene->GetSectorManager(); pSectors && pSectors->GetSectorsCount() > 0)
    {
        const uint32_t i = pSectors->FindSector(vP);
        if (i != SceneSectorManager::kNone)
        {
            const Box &b = pSectors->GetSectorBoundingBox(i);
            fCeiling = b.max.y;
            fDepth = std::fabs(b.max.y - b.min.y);
        }
    }
    const Ray3 oDown(Vector3(vP.x + v.x, fCeiling, vP.z + v.z), Vector3(0.0f, -1.0f, 0.0f), fDepth);

    // The nearest ground: shapes other than the pivot, its descendants and the selection, then the
    // terrain. A shape whose box the ray misses cannot be hit: its mesh is not tested.
    // The ray is vertical: it meets a box whose x and z ranges hold its x and z and whose y range
    // overlaps its own (boxes padded a little against the rounding of the mesh test)
    const float fX = oDown.GetOrigin().x, fZ = oDown.GetOrigin().z, fLow = fCeiling - fDepth;
    auto Misses = [&]( const Box &b )
    {
        const float px = (b.max.x - b.min.x) * 1e-4f + 1e-4f, py = (b.max.y - b.min.y) * 1e-4f + 1e-4f, pz = (b.max.z - b.min.z) * 1e-4f + 1e-4f;
        return fX < b.min.x - px || fX > b.max.x + px || fZ < b.min.z - pz || fZ > b.max.z + pz || b.max.y + py < fLow || b.min.y - py > fCeiling;
    };
    float g = kLargest;
    aGroundCandidates.RemoveAll(false);
    pScene->SearchAllObjects(Object::kTypeShape, aGroundCandidates);
    for (uint32_t i = 0; i < aGroundCandidates.GetCount(); ++i)
    {
        const Object *p = aGroundCandidates[i];
        if (p == nullptr || p == pPivot || Misses(p->GetBoundingBox())) continue;
        const ObjectShapeAttributes *pShape = p->GetShapeAttributes();
        const ObjectEditionData *pData = p->GetEditionData();
        if (pShape == nullptr || (pData && pData->IsSelected()) || pPivot->IsAncestorOf(p)) continue;
        float d = 0.0f;
        uint32_t iSubset = 0;
        if (pShape->SearchNearestIntersectingMeshSubset(oDown, iSubset, &d, nullptr)) g = std::min(g, std::sqrt(d));
    }
    if (const Terrain *pTerrain = pScene->GetTerrain())
    {
        float d = 0.0f;
        if (pTerrain->SearchNearestActiveNodeIntersection(oDown, &d)) g = std::min(g, std::sqrt(d));
    }
    if (!(g < kLargest)) return v;

    // Set the pivot on the ground: the centre of its mesh's global box half its height above it
    const float fGround = fCeiling - g;
    const ObjectShapeAttributes *pShape = pPivot->GetShapeAttributes();
    if (const GFXMesh *pMesh = pShape ? pShape->GetMesh() : nullptr)
    {
        Vector3 c0 = pMesh->GetBoundingBox().min, c1 = pMesh->GetBoundingBox().max;
        t.LocalToGlobal(c0, true, true, true, true);
        t.LocalToGlobal(c1, true, true, true, true);
        const float h = 0.5f * std::fabs(c1.y - c0.y);
        v.y = h - pPivot->GetBoundingBox().GetCenter().y + fGround;
    }
    else v.y = fGround - vP.y;
    return v;
}

}} // namespace Corvane::EngineCore
