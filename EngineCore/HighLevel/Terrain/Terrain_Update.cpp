// The terrain's frame update: the chunk tree's selection and streaming, then the vegetation anchors
// each layer draws this frame, seen from the first camera.

#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/LowLevel/Core/Frustum.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"

#include <algorithm>
#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

// A distance that is not a number (a hostile position) counts as nearest so the order stays strict
inline float SortKey( float f ) { return std::isnan(f) ? -INFINITY : f; }

}

// Orders chunks from farthest to nearest. Comparing raw NaN distances would break the strict
// ordering std::sort requires, so both sides go through SortKey first.
bool Terrain::ChunkSortFunc( const SortedChunk &a, const SortedChunk &b )
{
    const float ka = SortKey(a.fSquaredDistance), kb = SortKey(b.fSquaredDistance);
    if (ka != kb) return ka > kb;
    return a.iChunk < b.iChunk;                                     // equal distances by index: reproducible frames
}

void Terrain::Update( const Array<Object *, 0> &aCameras )
{
    // Without cameras nothing is touched, and the visible anchors of the previous update stay in
    // the layers.
    if (aCameras.IsEmpty()) return;
    oChunkTree.Update(aCameras);
    if (aVegetationLayers.IsEmpty()) return;
    // Cleared before the camera is examined, so the early return below leaves empty lists rather
    // than last frame's anchors.
    for (TerrainVegetationLayer &l : aVegetationLayers) l.aVisibleAnchors.RemoveAll(false);

    const Object *pCamera = aCameras[0];
    const ObjectCameraAttributes *pAttributes = pCamera ? pCamera->GetCameraAttributes() : nullptr;
    if (pAttributes == nullptr) return;                             // only a camera has a frustum
    const Vector3 C = pCamera->GetTransform().GetTranslation(Transform::kGlobalSpace);
    const Frustum &oFrustum = pAttributes->GetFrustum();

    // Sector of the camera, and the chunks its sector may see
    const SceneSectorManager *pSectors = pScene ? pScene->GetSectorManager() : nullptr;
    uint32_t iCameraSector = SceneSectorManager::kNone;
    if (pSectors && pSectors->GetSectorsCount() > 0) iCameraSector = pSectors->FindSector(C);   // none outside the first box

    aSortedChunks.RemoveAll(false);
    for (uint32_t i = 0; i < aChunks.GetCount(); ++i)
    {
        const Chunk &c = aChunks[i];
        if (c.pObject == nullptr) continue;
        const uint32_t s = c.pObject->GetSector();
        // Sector culling needs both sectors known; otherwise the chunk goes on to the frustum
        // test. A known camera sector also implies that pSectors is not null.
        if (s != SceneSectorManager::kNone && iCameraSector != SceneSectorManager::kNone &&
            !pSectors->AreSectorsMutuallyVisible(s, iCameraSector)) continue;
        const uint8_t iState = oFrustum.Intersect(c.oBoundingBox);
        if (iState == Frustum::kOutside) continue;
        SortedChunk o;
        o.fSquaredDistance = C.SqrDistTo(c.pObject->GetTransform().GetTranslation(Transform::kGlobalSpace));
        // 2 marks a box wholly inside the frustum, whose anchors skip their own frustum test
        // below; 0 marks a box that only crosses it.
        o.iFrustumState = iState == Frustum::kInside ? 2 : 0;
        o.iChunk = i;
        // If the list cannot grow, the chunks gathered so far are still sorted and drawn.
        if (aSortedChunks.Add(o) == Array<SortedChunk, kMemTerrain>::kInvalidIndex) break;
    }
    std::sort(aSortedChunks.begin(), aSortedChunks.end(), ChunkSortFunc);

    for (const SortedChunk &o : aSortedChunks)
    {
        Chunk &c = aChunks[o.iChunk];
        if (c.oVegetationInfos.GetCount() == 0) continue;
        const Vector3 P = c.pObject->GetTransform().GetTranslation(Transform::kGlobalSpace);
        const float fDist = C.DistTo(P);
        // Estimates the nearest distance to the chunk by taking half the box diagonal off the
        // distance to its object. At 100 units with a diagonal of 100, G is 50, so a layer seen up
        // to 40 skips the chunk. The floor of 0 covers a camera within that radius.
        const float G = std::max(fDist - (c.oBoundingBox.max - c.oBoundingBox.min).Length() * 0.5f, 0.0f);
        for (uint32_t k = 0; k < c.oVegetationInfos.GetCount(); ++k)
        {
            // k is a position in the chunk's table, while the key stored there is the layer index.
            TerrainVegetationLayer *L = VegetationLayer(*c.oVegetationInfos.GetKeyAt(k));
            if (L == nullptr) continue;
            const float V = L->fGrassViewDistance, V2 = V * V, D = V2 * 0.5f;
            if (!(V > 0.0f)) continue;                              // no view distance: nothing seen, not even an anchor at C
            // Fading runs over the second half of the squared view distance. With V = 100, V2 is
            // 10000 and D is 5000; an anchor at a squared distance of 7500 gets 1 - 2500/5000 =
            // 0.5. A tiny D gives a factor of 0, which avoids the division and switches the fade
            // off.
            const float fInverse = std::fabs(D) < 1e-6f ? 0.0f : 1.0f / D;

            float fSize;
            if (L->iType == TerrainVegetationLayer::kTypeMesh)
            {
                const Object *pModelObject = L->pMeshModel ? L->pMeshModel->GetDefaultObject() : nullptr;
                const ObjectShapeAttributes *pShape = pModelObject ? pModelObject->GetShapeAttributes() : nullptr;
                const GFXMesh *pMesh = pShape ? pShape->GetMesh() : nullptr;
                if (pMesh == nullptr) continue;
                fSize = pMesh->GetBoundingSphere().radius;
            }
            else fSize = L->vGrassSize.Length();
            // Margin for the per-anchor frustum test, so a plant whose anchor lies just outside
            // the view is still kept.
            const float R = 2.0f * fSize;
            if (V < G) continue;                                    // the chunk is beyond the view distance

            c.UpdateVegetationLayer(C, k);
            // Bound after the chunk's own update of this layer, so the loop reads the list as that
            // call leaves it.
            const auto &aAnchors = c.oVegetationInfos.GetAt(k)->aAnchors;
            if (aAnchors.IsEmpty()) continue;
            // Slots for every anchor, filled in place; the unused tail is dropped after the pass
            const uint32_t iFirst = L->aVisibleAnchors.AddEmpty(aAnchors.GetCount(), false);
            if (iFirst == Array<GFXEntityAnchor, kMemTerrain>::kInvalidIndex) continue;
            // Taken after the slots were added, since growing the array may move its storage.
            GFXEntityAnchor *pOut = L->aVisibleAnchors.GetData() + iFirst;
            uint32_t n = 0;
            for (const Chunk::EntityAnchor &a : aAnchors)
            {
                const Vector3 W = P + a.vPosition;
                const float d2 = C.SqrDistTo(W);
                // Written as a negated comparison so that a NaN distance is rejected as well.
                if (!(d2 <= V2)) continue;
                if (o.iFrustumState != 2 && !oFrustum.IsInside(W, R)) continue;
                const float f = d2 > D ? 1.0f - (d2 - D) * fInverse : 1.0f;
                // Joins the anchor's scale with the 1/127 that turns the packed axes back to unit
                // range. At alpha 255 and a grass width of 2, an axis component of 127 becomes 2.
                // The front axis shares the width factor sx.
                const float q = (float(a.oColor.GetR8G8B8A8() & 0xFF) / 255.0f) / 127.0f;
                const float sx = L->vGrassSize.x * q, sy = L->vGrassSize.y * q;
                GFXEntityAnchor &e = pOut[n++];
                e.oMatrix.Set(Vector3(a.aRight[0], a.aRight[1], a.aRight[2]) * sx,
                              Vector3(a.aUp[0], a.aUp[1], a.aUp[2]) * sy,
                              Vector3(a.aFront[0], a.aFront[1], a.aFront[2]) * sx, W);
                e.oColor = a.oColor;
                // In the stored anchor alpha means scale, already used in q; in the drawn one it
                // is replaced by the fade.
                e.oColor.SetAF(f);                                  // x 255 truncated, clamped
            }
            // Of 10 reserved slots with 4 filled, the last 6 are removed, so the next chunk's
            // anchors follow directly.
            if (n < aAnchors.GetCount()) L->aVisibleAnchors.RemoveAt(iFirst + n, aAnchors.GetCount() - n);
        }
    }
}

}} // namespace Corvane::EngineCore
