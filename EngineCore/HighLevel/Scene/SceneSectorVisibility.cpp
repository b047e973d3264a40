// Computing the sectors' visibility sets: for each pair of leaves, whether a line of sight from a
// grid of points of one to random points of the other passes the scene's static occluders.
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Octree.h"
#include "EngineCore/LowLevel/Core/Ray3.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Corvane { namespace EngineCore {

namespace {

constexpr uint32_t kOctreeMaxDepth = 32;

bool BoxesIntersect( const Box &a, const Box &b )                   // faces touching count
{
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y && a.min.z <= b.max.z && b.min.z <= a.max.z;
}

// The triangles of one subset into global space, those of some area appended corner by corner
void CollectTriangles( const Object &o, GFXMeshSubset &s, Array<Vector3, kMemSceneSector> &aPoints )
{
    GFXVertexBuffer *v = s.GetVB();
    if (v == nullptr || !v->HasPositionInfos() || v->GetVertexCount() == 0) return;
    GFXIndexBuffer *b = s.GetIB();
    if (b && b->GetIndexCount() == 0) return;
    if (!v->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) return;
    // The vertex lock is already held here, so a failed index lock has to release it before
    // leaving.
    if (b && !b->Lock(GFXIndexBuffer::kLockModeRead, 0, 0, GFXIndexBuffer::kLockOptionNone)) { v->Unlock(); return; }
    const uint32_t nCorners = b ? b->GetIndexCount() : v->GetVertexCount();
    const Transform &t = o.GetTransform();
    // An incomplete last triangle is left out: 8 corners give triangles at 0 and 3, and corners 6
    // and 7 are dropped.
    for (uint32_t k = 0; k + 2 < nCorners; k += 3)
    {
        Vector3 c[3];
        bool bInside = true;
        for (uint32_t i = 0; i < 3; ++i)
        {
            const uint32_t iVertex = b ? b->GetIndex(k + i) : k + i;
            if (iVertex >= v->GetVertexCount()) { bInside = false; break; }     // an index past the vertices
            const float *p = v->GetPosition(iVertex);
            c[i].Set(p[0], p[1], p[2]);
            t.LocalToGlobal(c[i], true, true, true, true);
        }
        const float aXYZ[9] = { c[0].x, c[0].y, c[0].z, c[1].x, c[1].y, c[1].z, c[2].x, c[2].y, c[2].z };
        // bInside goes first because c is only partly filled after a bad index. The negated
        // comparison also drops a NaN area, which a plain <= test would let through.
        if (!bInside || !(Math::Calculate3DPolygonArea(aXYZ, 3) > 1e-6f)) continue;
        aPoints.Add(c[0]);
        aPoints.Add(c[1]);
        aPoints.Add(c[2]);
    }
    if (b) b->Unlock();
    v->Unlock();
}

// Walks the segment from its origin in steps of 1: true when a point lay over the terrain's box
// (faces included) and none was at or below the terrain there. Between chunks there is no height,
// so nothing is under.
bool MarchesOverTerrain( const Terrain &oTerrain, const Box &oBox, const Ray3 &oSegment )
{
    const Vector3 o = oSegment.GetOrigin(), vDir = oSegment.GetDirection();
    const float fLength = (oSegment.GetEndPoint() - o).Length();
    bool bOver = false;
    // The end point is not sampled: a length of 2.5 is tested at 0, 1 and 2. One point under the
    // terrain settles the answer.
    for (float d = 0.0f; d < fLength; d += 1.0f)
    {
        const Vector3 q = o + vDir * d;
        if (!(q.x >= oBox.min.x && q.x <= oBox.max.x && q.z >= oBox.min.z && q.z <= oBox.max.z)) continue;
        bOver = true;
        float fHeight = 0.0f;
        Vector3 vNormal;
        if (oTerrain.GetHeightAndNormal(q.x, q.z, fHeight, vNormal) && q.y <= fHeight) return false;
    }
    return bOver;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// The occluder tree

void SceneSectorManager::DestroyOctree( )
{
    if (pOctree) Memory::Delete(pOctree);
    pOctree = nullptr;
}

bool SceneSectorManager::CreateOctree( )
{
    // Each failing path below ends in DestroyOctree, so after false pOctree is null and after true
    // it holds a built tree.
    DestroyOctree();
    pOctree = Memory::New<Octree>();
    if (pOctree == nullptr || pScene == nullptr) { DestroyOctree(); return false; }
    Array<Vector3, kMemSceneSector> aPoints;
    aPoints.Reserve(4096);
    for (uint32_t i = 0; i < pScene->GetObjectCount(); ++i)
    {
        const Object *p = pScene->GetObjectAt(i);
        if (p == nullptr || !(p->GetType() & Object::kTypeShape) || !(p->GetStatusFlags() & Object::kStatusVisible)) continue;
        if (p->HasParent() && !p->GetParent()->IsVisible()) continue;
        const ObjectShapeAttributes *pShape = p->GetShapeAttributes();
        const GFXMeshInstance *pInstance = pShape ? pShape->GetMeshInstance() : nullptr;
        GFXMesh *pMesh = pInstance ? pInstance->GetMesh() : nullptr;
        if (pMesh == nullptr || !pInstance->IsStaticOccluder()) continue;
        for (uint32_t k = 0; k < pMesh->GetSubsetCount(); ++k)
            if (GFXMeshSubset *s = pMesh->GetSubsetAt(k)) CollectTriangles(*p, *s, aPoints);
    }
    if (aPoints.IsEmpty()) { DestroyOctree(); return false; }
    pOctree->Build(aPoints, kOctreeMaxDepth);
    return true;
}

// ------------------------------------------------------------------------------------------------
// One ordered pair of leaves

bool SceneSectorManager::ComputeIfSectorIsVisible( uint32_t f, uint32_t t )
{
    // Samples lines of sight from viewer leaf f to target leaf t. The first open one returns true,
    // so a hidden pair costs the full grid.
    const Box &F = aSectors[f].oBox, &T = aSectors[t].oBox;
    // Bounding spheres that touch: visible without sampling
    const Vector3 cf = (F.min + F.max) * 0.5f, ct = (T.min + T.max) * 0.5f;
    // These are box diagonals, so half their sum is the sum of the radii. Two cubes of side 16
    // have diagonals of about 27.7, so centres up to 27.7 apart count as visible, neighbours
    // included.
    const float df = (F.max - F.min).Length(), dt = (T.max - T.min).Length();
    if ((cf - ct).SqrLength() <= ((df + dt) * 0.5f) * ((df + dt) * 0.5f)) return true;

    // The margin of one step keeps samples off the box faces. A resolution of 8 gives step 0.125
    // and high 0.875, so 7 positions per axis and 343 samples per pair. A resolution of 1 would
    // leave no position at all, hence the early return.
    const float step = 1.0f / float(iPVSResolution), high = 1.0f - step;
    if (high < step) return false;
    // Viewpoints come only from the part of f inside oPVSArea. RebuildPVS has checked that the two
    // boxes meet, so E has no negative component.
    const Box S(Vector3(std::max(F.min.x, oPVSArea.min.x), std::max(F.min.y, oPVSArea.min.y), std::max(F.min.z, oPVSArea.min.z)),
                Vector3(std::min(F.max.x, oPVSArea.max.x), std::min(F.max.y, oPVSArea.max.y), std::min(F.max.z, oPVSArea.max.z)));
    const Vector3 E = S.max - S.min, G = T.max - T.min;
    const Terrain *pTerrain = (pScene && pScene->GetTerrain() && pScene->GetTerrain()->GetChunkCount() > 0) ? pScene->GetTerrain() : nullptr;
    const Box oTerrainBox = pTerrain ? pTerrain->GetBoundingBox() : Box();
    for (float u = step; u <= high; u += step)
        for (float v = step; v <= high; v += step)
            for (float w = step; w <= high; w += step)
            {
                const Vector3 P = S.min + Vector3(u * E.x, v * E.y, w * E.z);
                const float r1 = Math::Rand(step, high), r2 = Math::Rand(step, high), r3 = Math::Rand(step, high);
                const Vector3 Q = T.min + Vector3(r1 * G.x, r2 * G.y, r3 * G.z);
                Ray3 oSegment(Q, P);
                float d2 = 0.0f;
                // The segment first runs from target to viewpoint, so its hit on F marks where the
                // line leaves f. Trimming there and reversing drops the stretch inside f, so an
                // occluder within f does not block it. d2 is a squared distance, hence the roots.
                if (oSegment.Intersect(F, d2))
                {
                    // From where it enters box f, back towards the target
                    oSegment.SetLength(std::sqrt(d2));
                    oSegment = oSegment.GetInverse();
                }
                if (!oSegment.Intersect(T, d2)) continue;
                // Over the terrain without passing under it: seen. A sample that passes under it,
                // or never crosses it, goes on to the occluders.
                if (pTerrain != nullptr && MarchesOverTerrain(*pTerrain, oTerrainBox, oSegment)) return true;
                if (pOctree == nullptr) continue;
                // The cut comes after the terrain test, which walked the uncut segment. Ending 0.1
                // short of the hit on T keeps an occluder on that face from hiding the leaf.
                oSegment.SetLength(std::sqrt(d2) - 0.1f);
                if (!pOctree->CheckIntersection(oSegment, false)) return true;
            }
    return false;
}

// ------------------------------------------------------------------------------------------------
// All sets

void SceneSectorManager::RecursivelyUpdatePVS( uint32_t s )
{
    // Sets the bit of inner sector s in the leaves' sets: s is visible when either child is. A
    // leaf returns at once because its bit came from the pair tests.
    if (s >= aSectors.GetCount() || IsLeaf(s)) return;
    const uint32_t iUpper = aSectors[s].iUpperChild, iLower = aSectors[s].iLowerChild;
    // Both subtrees come first, since the bits of iUpper and iLower are read below and may
    // themselves belong to inner sectors.
    RecursivelyUpdatePVS(iUpper);
    RecursivelyUpdatePVS(iLower);
    for (uint32_t l = 0; l < aSectors.GetCount(); ++l)
    {
        SceneSectorPVS &o = aSectors[l].oPVS;
        if (!IsLeaf(l) || o.IsEmpty()) continue;
        o.SetSectorVisible(s, o.IsSectorVisible(iUpper) || o.IsSectorVisible(iLower));
    }
}

// Tests the leaf pairs of a freshly built tree, then folds the results up to the inner sectors.
// Bits are numbered by position in aSectors, so the sets fit only this tree.
bool SceneSectorManager::RebuildPVS( )
{
    if (!Sectorize()) return false;
    const uint32_t n = aSectors.GetCount();
    // SceneSectorPVS::Create refuses 7 sectors or fewer, so no set could be filled.
    if (n < 8) return false;
    for (uint32_t i = 0; i < n; ++i)
        if (IsLeaf(i)) aSectors[i].oPVS.Create(n);
    // Without occluder triangles no pair is tested: the tree is built again, kFlagHasPVS is not
    // raised here and the result is still true.
    if (!CreateOctree())
    {
        Sectorize();
        SetProgressPosition(n);
        SetProgressStepDescr(String("Complete"));
        return true;
    }
    std::atomic<bool> &bCancel = *GetProgressCancel();
    SetProgressMaxPosition(n);
    char aText[64];
    for (uint32_t i = 0; i < n && !bCancel.load(std::memory_order_acquire); ++i)
    {
        SetProgressPosition(i);
        std::snprintf(aText, sizeof aText, "Sector %d of %d", int(i), int(n));
        SetProgressStepDescr(String(aText));
        if (!IsLeaf(i)) continue;
        // Create left every bit at 0 and the loop below skips i itself.
        aSectors[i].oPVS.SetSectorVisible(i, true);
        // Starting at i + 1 meets each pair of leaves once. Its two directions are tested apart,
        // with different viewpoints and targets, so i may see j while j does not see i.
        for (uint32_t j = i + 1; j < n && !bCancel.load(std::memory_order_acquire); ++j)
        {
            if (!IsLeaf(j)) continue;
            // A leaf outside oPVSArea is never the viewer, so among the leaves its set keeps only
            // its own bit; it can still be a target.
            if (BoxesIntersect(aSectors[i].oBox, oPVSArea)) aSectors[i].oPVS.SetSectorVisible(j, ComputeIfSectorIsVisible(i, j));
            if (BoxesIntersect(aSectors[j].oBox, oPVSArea)) aSectors[j].oPVS.SetSectorVisible(i, ComputeIfSectorIsVisible(j, i));
        }
    }
    DestroyOctree();
    // An untested pair still reads as hidden, so a partly filled result is not kept; the tree is
    // built again.
    if (bCancel.load(std::memory_order_acquire))
    {
        Sectorize();
        SetProgressStepDescr(String("Cancelled"));
        return false;
    }
    RecursivelyUpdatePVS(0);
    SetFlag(kFlagHasPVS, true);
    SetProgressPosition(n);
    SetProgressStepDescr(String("Complete"));
    return true;
}

// Counts i to j apart from j to i, over leaves that have a set: 3 hidden and 9 visible give 0.25.
// Without pairs the result is 0, not a division by zero.
float SceneSectorManager::ComputePVSAverageGain( ) const
{
    uint32_t nVisible = 0, nHidden = 0;
    for (uint32_t i = 0; i < aSectors.GetCount(); ++i)
    {
        const SceneSectorPVS &o = aSectors[i].oPVS;
        if (aSectors[i].iUpperChild != kNone || o.IsEmpty()) continue;
        for (uint32_t j = 0; j < aSectors.GetCount(); ++j)
        {
            if (j == i || aSectors[j].iUpperChild != kNone) continue;
            if (o.IsSectorVisible(j)) ++nVisible;
            else ++nHidden;
        }
    }
    const float fTotal = float(nVisible) + float(nHidden);
    return std::fabs(fTotal) < 1e-6f ? 0.0f : float(nHidden) / fTotal;
}

}} // namespace Corvane::EngineCore
