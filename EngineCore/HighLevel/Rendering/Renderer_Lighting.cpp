// Lights and projectors per draw: which of the camera pass's collected lights and projectors reach
// a mesh subset of an object, or a box in global space (terrain).

#include "EngineCore/HighLevel/Rendering/Renderer.h"

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectProjectorAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Plane.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

// Picks, for a draw, the collected lights and projectors that can reach it and passes them to the
// device. It reads aLights with aLightObjects and aProjectorObjects with aProjectorFades by shared
// index, so SetupDisplayLists must have filled them for the current camera first. SetupLighting
// and SetupProjectors each have one form for an object and one for a box; the object form adds the
// mask, parent and group rules. SetupLighting answers true in all cases, while SetupProjectors
// tells whether it added a projector.
bool IsBlack( const GFXColor &c )                   { return (c.GetR8G8B8A8() & 0xFFFFFF00u) == 0; }

// Squared distance from a point to a box (0 inside or on it)
float SqrDistToBox( const Vector3 &p, const Box &b )
{
    float d2 = 0.0f;
    const float aP[3] = { p.x, p.y, p.z }, aMin[3] = { b.min.x, b.min.y, b.min.z }, aMax[3] = { b.max.x, b.max.y, b.max.z };
    for (int k = 0; k < 3; ++k)
    {
        // Only the overshoot beyond the nearer face counts on an axis. For a box from 0 to 10 on
        // all axes, the point (13, -4, 5) gives 3, 4 and 0, so the squared distance is 25.
        const float d = aP[k] < aMin[k] ? aMin[k] - aP[k] : (aP[k] > aMax[k] ? aP[k] - aMax[k] : 0.0f);
        d2 += d * d;
    }
    return d2;
}

bool BoxesOverlap( const Box &a, const Box &b )
{
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y && a.min.z <= b.max.z && b.min.z <= a.max.z;
}

// The projector colour with its alpha scaled by the fade
GFXColor ProjectorColor( const ObjectProjectorAttributes *a, float fFade )
{
    GFXColor c = a->GetColor();
    // The low byte is alpha, brought to the range 0 to 1: 128 becomes about 0.502, and a fade of
    // 0.5 then makes it about 0.251. Red, green and blue keep their values.
    const float fAlpha = float(c.GetR8G8B8A8() & 0xFFu) * (1.0f / 255.0f);
    c.SetAF(fFade * fAlpha);
    return c;
}

} // namespace

bool Renderer::SetupLighting( Object *pObject, const GFXMeshSubset *pSubset, uint16_t iLightMask )
{
    if (pDevice == nullptr || pObject == nullptr) return true;
    const SceneSectorManager *pSectors = pScene ? pScene->GetSectorManager() : nullptr;
    const Sphere &oSphere = pObject->GetBoundingSphere();
    for (uint32_t i = 0; i < aLights.GetCount() && i < aLightObjects.GetCount(); ++i)
    {
        GFXLight &l = aLights[i];
        const Object *L = aLightObjects[i];
        const ObjectLightAttributes *a = L->GetLightAttributes();
        if (a == nullptr || IsBlack(l.oColor) || !a->DoAffectObjects()) continue;
        // One shared bit is enough. A mask of 0 shuts out all lights, directional ones included.
        if ((iLightMask & a->GetClipMask().GetBits()) == 0) continue;
        // Parent-only wins over group-only when both are set. Group-only needs the light's parent
        // to be an ancestor of the object, so a light without a parent reaches nothing in that
        // mode.
        if (a->DoAffectParentOnly())    { if (L->GetParent() != pObject) continue; }
        else if (a->DoAffectGroupOnly()) { const Object *p = L->GetParent(); if (p == nullptr || !p->IsAncestorOf(pObject)) continue; }

        if (l.iType == GFXLight::kTypeDirectional) { pDevice->AddLight(&l); continue; }
        if (l.iType != GFXLight::kTypePoint) continue;
        if (pSectors && !pSectors->AreSectorsOverlapping(pObject->GetSector(), L->GetSector())) continue;
        const float fRange = Math::InvIfNotNull(l.GetInvRange());
        const Vector3 &vLight = l.GetVector();
        const float d2 = oSphere.GetCenter().SqrDistTo(vLight);
        const float r = oSphere.GetRadius() + fRange;
        // Squares are compared, which puts off the root. With radius 3, range 5 and distance 9, 64
        // < 81 rejects the light.
        if (r * r < d2) continue;
        if (std::sqrt(d2) <= fRange) { pDevice->AddLight(&l); continue; }
        if (pSubset == nullptr) continue;

        // The six planes of the subset's box, in global space
        const Transform &t = pObject->GetTransform();
        // Two corners are enough for six planes: vMax lies on the three faces along the positive
        // axes, vMin on the three opposite ones.
        Vector3 vMin = pSubset->GetBoundingBox().min, vMax = pSubset->GetBoundingBox().max;
        t.LocalToGlobal(vMin, true, true, true, true);
        t.LocalToGlobal(vMax, true, true, true, true);
        const Vector3 vX = t.GetXAxis(Transform::kGlobalSpace).Normalized();
        const Vector3 vY = t.GetYAxis(Transform::kGlobalSpace).Normalized();
        const Vector3 vZ = t.GetZAxis(Transform::kGlobalSpace).Normalized();
        const Plane aPlanes[6] = { Plane(vX, vMax), Plane(-vX, vMin), Plane(vY, vMax), Plane(-vY, vMin), Plane(vZ, vMax), Plane(-vZ, vMin) };
        bool bReached = true;
        // The light may be at most its range in front of each plane. This is generous near edges:
        // a light 4 units out on two axes with range 5 passes, although the edge is about 5.66
        // away.
        for (const Plane &p : aPlanes)
            if (p.ComputePointDistance(vLight) > fRange) { bReached = false; break; }
        if (bReached) pDevice->AddLight(&l);
    }
    return true;
}

bool Renderer::SetupLighting( const Box &oBox )
{
    if (pDevice == nullptr) return true;
    for (uint32_t i = 0; i < aLights.GetCount() && i < aLightObjects.GetCount(); ++i)
    {
        GFXLight &l = aLights[i];
        const ObjectLightAttributes *a = aLightObjects[i]->GetLightAttributes();
        if (a == nullptr || IsBlack(l.oColor) || !a->DoAffectTerrain()) continue;
        if (l.iType == GFXLight::kTypePoint)
        {
            const float r = Math::InvIfNotNull(l.GetInvRange());
            if (SqrDistToBox(l.GetVector(), oBox) <= r * r) pDevice->AddLight(&l);
        }
        else if (l.iType == GFXLight::kTypeDirectional) pDevice->AddLight(&l);
    }
    return true;
}

// The unnamed subset parameter plays no part: the whole object's box is tested, so its subsets get
// the same projectors under the same mask.
bool Renderer::SetupProjectors( Object *pObject, const GFXMeshSubset *, uint16_t iProjectorMask )
{
    if (pDevice == nullptr || pObject == nullptr) return false;
    bool bAdded = false;
    for (uint32_t i = 0; i < aProjectorObjects.GetCount() && i < aProjectorFades.GetCount(); ++i)
    {
        Object *P = aProjectorObjects[i];
        const ObjectProjectorAttributes *a = P->GetProjectorAttributes();
        if (a == nullptr || !a->DoAffectObjects() || (iProjectorMask & a->GetClipMask().GetBits()) == 0) continue;
        if (a->DoAffectParentOnly())
        {
            if (P->GetParent() != pObject) continue;
        }
        else if (a->DoAffectGroupOnly())
        {
            const Object *pParent = P->GetParent();
            if (pParent == nullptr || !pParent->IsAncestorOf(pObject)) continue;
        }
        // The cheap box test comes first; the frustum then rejects objects that touch the
        // projector's box but lie outside its projection volume.
        if (!BoxesOverlap(pObject->GetBoundingBox(), P->GetBoundingBox()) || !a->GetFrustum().IntersectFast(pObject->GetBoundingBox())) continue;
        pDevice->AddProjector(P->GetBoundingBox(), &P->GetTransform().GetGlobalMatrixInv(), &a->GetProjMatrix(), a->GetClipMin(), a->GetClipMax(),
                              a->GetMapType(), a->GetMapAsUnknown(), ProjectorColor(a, aProjectorFades[i]), a->GetBlendMode());
        bAdded = true;
    }
    return bAdded;
}

bool Renderer::SetupProjectors( const Box &oBox )
{
    if (pDevice == nullptr) return false;
    bool bAdded = false;
    for (uint32_t i = 0; i < aProjectorObjects.GetCount() && i < aProjectorFades.GetCount(); ++i)
    {
        Object *P = aProjectorObjects[i];
        const ObjectProjectorAttributes *a = P->GetProjectorAttributes();
        // No clip mask, parent or group is checked for a box, so the terrain flag and the
        // projector's reach decide alone.
        if (a == nullptr || !a->DoAffectTerrain()) continue;
        if (!BoxesOverlap(oBox, P->GetBoundingBox()) || !a->GetFrustum().IntersectFast(oBox)) continue;
        pDevice->AddProjector(P->GetBoundingBox(), &P->GetTransform().GetGlobalMatrixInv(), &a->GetProjMatrix(), a->GetClipMin(), a->GetClipMax(),
                              a->GetMapType(), a->GetMapAsUnknown(), ProjectorColor(a, aProjectorFades[i]), a->GetBlendMode());
        bAdded = true;
    }
    return bAdded;
}

}} // namespace Corvane::EngineCore
