// Visibility of a camera pass: which objects take part (shapes, sfx, lights, projectors), what the
// occlusion and shadow managers receive, and the object and subset frustum tests.

#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectProjectorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSfxAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneObjectIterator.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

namespace {

// Rebuilds the renderer's lists of visible shapes, sfx, lights and projectors for one camera, and
// hands candidates to the occlusion and shadow managers on the way. SetupDisplayLists empties the
// lists, finds the camera's sector, then walks the scene once per object type, filtering objects
// before it adds them. aLights runs parallel to aLightObjects, and aProjectorFades to
// aProjectorObjects, so the entries of a pair must be added and removed together. The frustum
// tests read oFrustum, which has to match the camera before the walk starts.
bool Inside( const Vector3 &p, const Box &b )
{
    return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y && p.z >= b.min.z && p.z <= b.max.z;
}

bool IsDistanceCulled( const Object *pObject )
{
    // The walk goes up through the parents, so one ancestor that has faded out hides what is below
    // it, even a child with no distance clipping of its own.
    for (const Object *p = pObject; p; p = p->GetParent())
        if (p->UseDistanceClipping() && p->GetDistanceClippingFadeOpacity() < 1e-6f) return true;
    return false;
}

} // namespace

bool Renderer::IsInFrustum( const Object *pObject ) const
{
    if (pObject == nullptr) return false;
    const SceneSectorManager *pSectors = pScene ? pScene->GetSectorManager() : nullptr;
    if (pSectors && pObject->GetSector() != SceneSectorManager::kNone && !pSectors->IsSectorMarkedInFrustum(pObject->GetSector())) return false;
    return oFrustum.IntersectFast(pObject->GetBoundingSphere()) && oFrustum.IntersectFast(pObject->GetBoundingBox());
}

bool Renderer::IsInFrustum( const GFXMeshSubset *pSubset, const Transform &t ) const
{
    if (pSubset == nullptr) return false;
    const Box &b = pSubset->GetBoundingBox();
    Vector3 c = b.GetCenter();
    t.LocalToGlobal(c, true, true, true, true);
    // A centre inside the frustum settles the answer without transforming the eight corners. A
    // centre outside proves nothing, since a large subset can still reach in.
    if (oFrustum.IsInside(c, 0.0f)) return true;
    Box oGlobal;
    // The bits of k choose min or max per axis: k = 5 (binary 101) gives max.x, min.y, max.z. All
    // eight corners are needed because after a rotation any of them can become an extreme.
    for (uint32_t k = 0; k < 8; ++k)
    {
        Vector3 v((k & 1) ? b.max.x : b.min.x, (k & 2) ? b.max.y : b.min.y, (k & 4) ? b.max.z : b.min.z);
        t.LocalToGlobal(v, true, true, true, true);
        if (k == 0) oGlobal = Box(v, v);
        else
        {
            oGlobal.min = Vector3(std::min(oGlobal.min.x, v.x), std::min(oGlobal.min.y, v.y), std::min(oGlobal.min.z, v.z));
            oGlobal.max = Vector3(std::max(oGlobal.max.x, v.x), std::max(oGlobal.max.y, v.y), std::max(oGlobal.max.z, v.z));
        }
    }
    // oGlobal is axis-aligned around the rotated box and so may be larger: a unit square turned by
    // 45 degrees gets a box about 1.41 wide. A subset just outside the view can therefore pass.
    return oFrustum.IntersectFast(oGlobal);
}

void Renderer::EmptyDisplayLists( )
{
    aVisibleShapes.RemoveAll(false);
    aVisibleSfx.RemoveAll(false);
    aLightObjects.RemoveAll(false);
    aLights.RemoveAll(false);
    aProjectorObjects.RemoveAll(false);
    aProjectorFades.RemoveAll(false);
}

bool Renderer::PassesCommonFilter( const Object *p, bool bPassConditions ) const
{
    if (!p->IsReady() || !p->IsVisible()) return false;
    if (!bPassConditions) return true;
    if (bReflectionPass && !p->IsReflectable()) return false;
    if (bRefractionPass && !p->IsRefractable()) return false;
    return true;
}

bool Renderer::SetupDisplayLists( Object *pCamera, bool bFull )
{
    EmptyDisplayLists();
    if (pCamera == nullptr || pScene == nullptr)
    {
        SortShapeObjects(pCamera);
        SortSfxObjects(pCamera);
        return true;
    }
    ObjectCameraAttributes *pCam = pCamera->GetCameraAttributes();
    RendererOcclusionManager *pOcclusion = pOcclusionManager;
    RendererShadowManager *pShadows = bFull ? pShadowManager : nullptr;
    if (bFull && pOcclusion) pOcclusion->CollectResults(pCam);
    // From here a null pOcclusion or pShadows means nothing is submitted. The IsOccluded lambda
    // reads the member pOcclusionManager instead, so a pass with bFull false still culls by
    // occlusion results, though it adds no queries or occluders.
    if (!bFull) pOcclusion = nullptr;
    auto IsOccluded = [&]( Object *p ) { return pOcclusionManager && pOcclusionManager->IsOccluded(pCam, p); };

    // Camera sector
    const Vector3 vEye = pCamera->GetTransform().GetTranslation(Transform::kGlobalSpace);
    const SceneSectorManager *pSectors = pScene->GetSectorManager();
    uint32_t iCameraSector = SceneSectorManager::kNone;
    // The eye becomes a zero-size box for the search, which starts at sector 0 and runs only if
    // the eye lies in that sector's box. Otherwise iCameraSector stays kNone and the shape loop
    // skips its sector test.
    if (pSectors && pSectors->GetSectorsCount() > 0 && pSectors->IsInValidPVSArea(vEye) && Inside(vEye, pSectors->GetSectorBoundingBox(0)))
        iCameraSector = pSectors->RecursivelyFindBestSector(0, Box(vEye, vEye));

    // Reflectors: occlusion queries only
    if (pOcclusion)
    {
        SceneObjectIterator it(pScene);
        for (Object *p = it.GetFirstObject(Object::kTypeReflector); p; p = it.GetNextObject())
            if (PassesCommonFilter(p, false) && p->IsOccludable() && !IsDistanceCulled(p) && IsInFrustum(p) && !Inside(vEye, p->GetBoundingBox()))
                pOcclusion->AddQuery(pCam, p);
    }

    // Shapes
    {
        SceneObjectIterator it(pScene);
        for (Object *p = it.GetFirstObject(Object::kTypeShape); p; p = it.GetNextObject())
        {
            if (!PassesCommonFilter(p, true)) continue;
            // Shapes are rejected by sector only when both sectors are known; a shape or camera in
            // kNone, or a shape that is not occludable, stays in the running.
            if (p->IsOccludable() && pSectors && iCameraSector != SceneSectorManager::kNone && p->GetSector() != SceneSectorManager::kNone &&
                !pSectors->AreSectorsMutuallyVisible(iCameraSector, p->GetSector())) continue;
            if (IsDistanceCulled(p)) continue;
            const ObjectShapeAttributes *pShape = p->GetShapeAttributes();
            GFXMeshInstance *pInstance = pShape ? const_cast<GFXMeshInstance *>(pShape->GetMeshInstance()) : nullptr;
            const bool bMesh = pInstance && pInstance->GetMesh();
            // Kept as a value instead of leaving the loop, because a shape outside the view can
            // still throw its shadow into it.
            const bool bInFrustum = IsInFrustum(p);
            bool bOccluded = false;
            if (bInFrustum)
            {
                if (pOcclusion)
                {
                    if (bMesh && pInstance->IsDynamicOccluder())                     pOcclusion->AddOccluder(pCam, p);
                    else if (p->IsOccludable() && !Inside(vEye, p->GetBoundingBox())) pOcclusion->AddQuery(pCam, p);
                }
                // An occludable shape that is not a dynamic occluder has had its query added above
                // even if it is rejected here; without that, a hidden shape would have no fresh
                // result to bring it back.
                if (p->IsOccludable() && IsOccluded(p)) bOccluded = true;
                else
                {
                    aVisibleShapes.Add(p);
                    if (pShadows && bMesh && pInstance->IsDynShadowReceiver() && pInstance->GetOpacity() > 1e-6f) pShadows->AddShadowReceiver(p);
                }
            }
            // Casting is decided apart from visibility: a shape out of the frustum is absent from
            // aVisibleShapes yet can still cast, unless its out-of-frustum option is set.
            // bOccluded can be true only for a shape in the frustum, so the occluded option has no
            // say outside it.
            if (pShadows && bMesh && pInstance->IsDynShadowCaster() && pInstance->GetOpacity() > 1e-6f &&
                (bInFrustum || !pInstance->GetRenderOption(GFXMeshInstance::kRenderOptionIgnoreShadowsWhenOutOfFrustum)) &&
                (!bOccluded || !pInstance->GetRenderOption(GFXMeshInstance::kRenderOptionIgnoreShadowsWhenOccluded)))
                pShadows->AddShadowCaster(p);
        }
    }

    // Sfx
    {
        SceneObjectIterator it(pScene);
        for (Object *p = it.GetFirstObject(Object::kTypeSfx); p; p = it.GetNextObject())
        {
            const ObjectSfxAttributes *pSfx = p->GetSfxAttributes();
            if (!PassesCommonFilter(p, true) || pSfx == nullptr || !pSfx->SomethingToActuallyDraw()) continue;
            if (p->IsOccludable() && pSectors && !pSectors->AreSectorsMutuallyVisible(iCameraSector, p->GetSector())) continue;
            if (IsDistanceCulled(p) || !IsInFrustum(p)) continue;
            if (pOcclusion && p->IsOccludable() && !Inside(vEye, p->GetBoundingBox())) pOcclusion->AddQuery(pCam, p);
            if (p->IsOccludable() && IsOccluded(p)) continue;
            aVisibleSfx.Add(p);
        }
    }

    // Lights
    {
        SceneObjectIterator it(pScene);
        for (Object *p = it.GetFirstObject(Object::kTypeLight); p; p = it.GetNextObject())
        {
            const ObjectLightAttributes *a = p->GetLightAttributes();
            if (a == nullptr || !PassesCommonFilter(p, true) || IsDistanceCulled(p) || !a->IsDynamic() || !a->IsActive()) continue;
            const bool bDirectional = a->IsDirectional();
            // A directional light shines from no particular place, so neither the frustum nor
            // occlusion can drop it.
            if (!bDirectional && !IsInFrustum(p)) continue;
            const float fFade = ComputeObjectFade(p);
            if (!(fFade > 0.0f)) continue;
            if (pOcclusion && p->IsOccludable() && !Inside(vEye, p->GetBoundingBox())) pOcclusion->AddQuery(pCam, p);
            if (!bDirectional && p->IsOccludable() && IsOccluded(p)) continue;
            const Vector3 v = bDirectional ? p->GetTransform().GetDirection(Transform::kGlobalSpace) : p->GetTransform().GetTranslation(Transform::kGlobalSpace);
            aLightObjects.Add(p);
            // The light stores the inverse range, so a range of 20 becomes 0.05, and SetupLighting
            // inverts it back. The fade is baked into the colour: 0.5 halves it. v is a direction
            // or a position, depending on the type.
            aLights.Add(GFXLight(a->GetType(), uint16_t(a->GetFlags() & 0x700), v, Math::InvIfNotNull(a->GetRange()), a->GetColor() * fFade));
            if (pShadows && a->DoProjectDynamicShadows()) pShadows->AddShadowLight(p);
        }
    }

    // Projectors
    if (pDevice && pDevice->GetCaps()->bProjectedTextures)
    {
        SceneObjectIterator it(pScene);
        for (Object *p = it.GetFirstObject(Object::kTypeProjector); p; p = it.GetNextObject())
        {
            const ObjectProjectorAttributes *a = p->GetProjectorAttributes();
            if (a == nullptr || !PassesCommonFilter(p, true)) continue;
            const float fFade = ComputeObjectFade(p);
            // The low byte of the packed colour is alpha, so a fully transparent projector is
            // dropped, as is one with map type 0.
            if (!(fFade > 0.0f) || (a->GetColor().GetR8G8B8A8() & 0xFFu) == 0 || a->GetMapType() == 0 || !IsInFrustum(p)) continue;
            if (pOcclusion && p->IsOccludable() && !Inside(vEye, p->GetBoundingBox())) pOcclusion->AddQuery(pCam, p);
            if (p->IsOccludable() && IsOccluded(p)) continue;
            aProjectorObjects.Add(p);
            aProjectorFades.Add(fFade);
        }
    }

    // Sorting waits until the lists are complete. The light and projector lists are not sorted
    // here, which keeps their paired indices matched.
    SortShapeObjects(pCamera);
    SortSfxObjects(pCamera);
    return true;
}

}} // namespace Corvane::EngineCore
