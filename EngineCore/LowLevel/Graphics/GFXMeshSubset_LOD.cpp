// Level-of-detail generation of mesh subsets by edge collapse: a coarser index buffer over the same
// vertices, appended to the LOD list. For authoring tools; the player does not call it.
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Corvane { namespace EngineCore {

namespace {

// The smaller index goes into the upper half, so (7, 3) and (3, 7) give one key. Equal halves mark
// a degenerate edge.
inline uint64_t PairKey( uint32_t a, uint32_t b ) { return a < b ? (uint64_t(a) << 32 | b) : (uint64_t(b) << 32 | a); }

// Keeps the order of the remaining elements and calls the predicate once for each, first to last.
// The element is copied after the call, so a predicate may also change what it keeps, and the
// callers below rely on that.
template<class A, class P> void RemoveIf( A &a, P p )
{
    uint32_t j = 0;
    for (uint32_t i = 0; i < a.GetCount(); ++i) if (!p(a[i])) a[j++] = a[i];
    if (j < a.GetCount()) a.RemoveAt(j, a.GetCount() - j);
}

} // namespace

// Whether another triangle shares an edge is answered by counting, per pair of vertices, the
// triangles that hold both (and, for a degenerate edge, per vertex): the same list as comparing
// every pair of triangles, without the quadratic pass.
bool GFXMeshSubset::FindCollapsableEdgeList( Array<GFXLODEdge, kMemDefault> &aEdges, Array<uint32_t, kMemDefault> &aBorder ) const
{
    aEdges.RemoveAll();
    aBorder.RemoveAll();
    if (pVB == nullptr || pIB == nullptr) return false;
    if (!pIB->Lock(GFXIndexBuffer::kLockModeRead, 0, 0, GFXIndexBuffer::kLockOptionNone)) return false;
    // The division drops an incomplete triangle at the end of the list.
    const uint32_t n = pIB->GetIndexCount() / 3, m = pVB->GetVertexCount();
    std::vector<uint32_t> aIdx(3 * size_t(n));
    for (uint32_t i = 0; i < aIdx.size(); ++i) aIdx[i] = pIB->GetIndex(i);
    pIB->Unlock();

    // Triangles whose indices leave the vertices take no part.
    std::unordered_map<uint64_t, uint32_t> oPairs;
    std::unordered_map<uint32_t, uint32_t> oVertices;
    auto Valid = [&]( uint32_t t ) { return aIdx[3 * t] < m && aIdx[3 * t + 1] < m && aIdx[3 * t + 2] < m; };
    for (uint32_t t = 0; t < n; ++t)
    {
        if (!Valid(t)) continue;
        const uint32_t *c = &aIdx[3 * size_t(t)];
        uint64_t aKeys[3] = { PairKey(c[0], c[1]), PairKey(c[1], c[2]), PairKey(c[2], c[0]) };
        for (int k = 0; k < 3; ++k)
        {
            bool bSeen = false;
            // A triangle counts once per pair even if it repeats a vertex: (5, 5, 8) has the keys
            // 5-5, 5-8 and 5-8 again, and adds one to 5-8 and nothing for 5-5. The vertex counts
            // below follow the same rule.
            for (int j = 0; j < k; ++j) bSeen = bSeen || aKeys[j] == aKeys[k];
            if (!bSeen && (aKeys[k] >> 32) != (aKeys[k] & 0xFFFFFFFFu)) ++oPairs[aKeys[k]];
        }
        for (int k = 0; k < 3; ++k)
        {
            bool bSeen = false;
            for (int j = 0; j < k; ++j) bSeen = bSeen || c[j] == c[k];
            if (!bSeen) ++oVertices[c[k]];
        }
    }
    aEdges.Reserve(3 * n);
    std::unordered_set<uint32_t> oBorder;
    auto AddBorder = [&]( uint32_t v ) { if (oBorder.insert(v).second) aBorder.Add(v); };
    for (uint32_t t = 0; t < n; ++t)
    {
        if (!Valid(t)) continue;
        const uint32_t *c = &aIdx[3 * size_t(t)];
        for (int k = 0; k < 3; ++k)
        {
            const uint32_t a = c[k], b = c[(k + 1) % 3];
            // The count includes the triangle at hand, so 2 means that one other triangle shares
            // the edge. For (0, 1, 2) and (2, 1, 3) only edge 1-2 reaches 2; the outer edges put
            // all four vertices on the border, and the last filter then drops 1-2 as well, leaving
            // nothing to collapse.
            const uint32_t iHolding = a == b ? oVertices[a] : oPairs[PairKey(a, b)];
            if (iHolding >= 2) aEdges.Add(GFXLODEdge{ a, b });
            else { AddBorder(a); AddBorder(b); }
        }
    }
    // Each edge once, in either direction: the first occurrence stays.
    std::unordered_set<uint64_t> oListed;
    RemoveIf(aEdges, [&]( const GFXLODEdge &e ) { return !oListed.insert(PairKey(e.iFirst, e.iSecond)).second; });
    // The vertex a collapse removes is never on the border.
    RemoveIf(aEdges, [&]( GFXLODEdge &e ) {
        // A collapse removes iFirst and keeps iSecond. An edge with only its first end on the
        // border is therefore turned round, and one with both ends there is given up.
        if (!oBorder.count(e.iFirst)) return false;
        if (oBorder.count(e.iSecond)) return true;
        std::swap(e.iFirst, e.iSecond);
        return false;
    });
    return !aEdges.IsEmpty();
}

// Picks the edge with the highest score and moves its first vertex onto its second, in the index
// and edge lists only. The vertices are just read, so the caller must hold the lock on pVertices.
// aRemovedFaces receives the start of each vanished triangle, as an offset into aIndices before
// the removal.
bool GFXMeshSubset::CollapseEdge( Array<GFXLODEdge, kMemDefault> &aEdges, Array<uint32_t, kMemDefault> &aBorder, Array<uint32_t, kMemDefault> &aIndices,
                                  GFXVertexBuffer *pVertices, Array<uint32_t, kMemDefault> &aRemovedFaces ) const
{
    aRemovedFaces.RemoveAll(false);
    const float fInvDiag = Math::InvIfNotNull(oBoundingBox.max.DistTo(oBoundingBox.min));
    const bool bNormals = pVertices->GetNormalOffset() >= 0;       // a format without normals scores by length only
    float fBest = -999999.0f;
    uint32_t iBest = aEdges.kInvalidIndex;
    for (uint32_t i = 0; i < aEdges.GetCount(); ++i)
    {
        const GFXLODEdge &e = aEdges[i];
        const float *pa = pVertices->GetPosition(e.iFirst), *pb = pVertices->GetPosition(e.iSecond);
        const float fLength = Vector3(pa[0], pa[1], pa[2]).DistTo(Vector3(pb[0], pb[1], pb[2]));
        float fDot = 0.0f;
        if (bNormals)
        {
            const float *na = pVertices->GetNormal(e.iFirst), *nb = pVertices->GetNormal(e.iSecond);
            fDot = na[0] * nb[0] + na[1] * nb[1] + na[2] * nb[2];
        }
        // Short edges between similar normals win. With unit normals, an edge of a tenth of the
        // box diagonal scores 2.9 on a flat part and 0.9 across a right angle. On a tie the
        // earlier edge stays.
        const float fScore = 1.0f - fLength * fInvDiag + 2.0f * fDot;
        if (fScore > fBest) { fBest = fScore; iBest = i; }
    }
    if (iBest == aEdges.kInvalidIndex) return false;
    // Both indices are copied because the filters below rewrite aEdges.
    const uint32_t keep = aEdges[iBest].iSecond, drop = aEdges[iBest].iFirst;
    auto OnBorder = [&]( uint32_t v ) { return aBorder.Contains(v); };

    for (uint32_t &v : aIndices) if (v == drop) v = keep;
    const bool bKeepOnBorder = OnBorder(keep);
    RemoveIf(aEdges, [&]( GFXLODEdge &e ) {
        if (e.iSecond == drop) e.iSecond = keep;
        if (e.iFirst != drop) return false;
        // While the kept vertex is off the border, the edge simply takes it as its first end.
        // Otherwise the kept vertex must not be removed by a later collapse, so it becomes the
        // second end, and the edge is dropped if its other end is on the border too.
        if (aBorder.IsEmpty() || !bKeepOnBorder) { e.iFirst = keep; return false; }
        if (OnBorder(e.iSecond)) return true;
        e.iFirst = e.iSecond;
        e.iSecond = keep;
        return false;
    });
    // An edge whose ends have merged, such as the collapsed one, has no length left and would
    // otherwise be chosen again.
    RemoveIf(aEdges, [&]( const GFXLODEdge &e ) { return e.iFirst == keep && e.iSecond == keep; });

    // A triangle with two corners on the kept vertex has no area left. It is recorded, and the
    // edge to its remaining corner leaves the list.
    for (uint32_t k = 0; k + 2 < aIndices.GetCount(); k += 3)
    {
        const uint32_t c0 = aIndices[k], c1 = aIndices[k + 1], c2 = aIndices[k + 2];
        uint32_t iOther;
        if (c0 == keep && c1 == keep)      iOther = c2;
        else if (c1 == keep && c2 == keep) iOther = c0;
        else if (c0 == keep && c2 == keep) iOther = c1;
        else continue;
        aRemovedFaces.Add(k);
        RemoveIf(aEdges, [&]( const GFXLODEdge &e ) { return (e.iFirst == keep && e.iSecond == iOther) || (e.iFirst == iOther && e.iSecond == keep); });
    }
    if (aRemovedFaces.IsEmpty()) return false;
    // The recorded triangles leave the list in one pass (the same as removing them in ascending order).
    uint32_t j = 0, r = 0;
    // The offsets were recorded in ascending order, so one cursor is enough. With triangles 3 and
    // 9 removed from 12 indices, those at 0 to 2 stay, 6 to 8 move to 3 to 5, and j ends at 6.
    for (uint32_t k = 0; k < aIndices.GetCount(); k += 3)
    {
        if (r < aRemovedFaces.GetCount() && aRemovedFaces[r] == k) { ++r; continue; }
        for (uint32_t c = 0; c < 3 && k + c < aIndices.GetCount(); ++c) aIndices[j++] = aIndices[k + c];
    }
    aIndices.RemoveAt(j, aIndices.GetCount() - j);
    return true;
}

// Returns the number of edges still open to collapse, not a LOD index; 0 also stands for the early
// failures.
uint32_t GFXMeshSubset::GenerateLOD( float fScreenSize, float fKeepRatio )
{
    if (pVB == nullptr || pVB->GetPositionOffset() < 0) return 0;
    // A plain identity list shares no vertex between triangles, so the weld must run before shared
    // edges can be found.
    if (pIB == nullptr && (!BuildIB() || !OptimizeIB())) return 0;
    Array<GFXLODEdge, kMemDefault> aEdges;
    Array<uint32_t, kMemDefault> aBorder, aIndices, aRemoved;
    // This call locks and unlocks the index buffer itself, so it comes before the lock taken here.
    if (!FindCollapsableEdgeList(aEdges, aBorder)) return 0;
    if (!pIB->Lock(GFXIndexBuffer::kLockModeRead, 0, 0, GFXIndexBuffer::kLockOptionNone)) return 0;
    const uint32_t iBaseCount = pIB->GetIndexCount();
    aIndices.Reserve(iBaseCount);
    aIndices.AddEmpty(iBaseCount, true);
    for (uint32_t i = 0; i < iBaseCount; ++i) aIndices[i] = pIB->GetIndex(i);
    pIB->Unlock();

    // The target counts triangles to remove: 3000 indices and a ratio of 0.25 give 750. A negative
    // target becomes 0, and the cap keeps the conversion to an integer in range.
    const double fTarget = (1.0 - double(fKeepRatio)) * double(iBaseCount) / 3.0;
    const uint64_t iTarget = fTarget > 0.0 ? uint64_t(std::min(fTarget, 4294967295.0)) : 0;
    if (!pVB->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) return 0;
    uint64_t iRemovedCount = 0;
    // At least one collapse runs, even for a target of 0. One collapse can remove several
    // triangles, so the total may pass the target.
    do
    {
        CollapseEdge(aEdges, aBorder, aIndices, pVB, aRemoved);
        iRemovedCount += aRemoved.GetCount();
        // A collapse that removes no triangle ends the loop, as does an empty edge list.
        if (aEdges.IsEmpty() || aRemoved.IsEmpty()) break;
    }
    while (iRemovedCount < iTarget);
    pVB->Unlock();

    // If every triangle has collapsed, no level is added.
    if (!aIndices.IsEmpty())
    {
        GFXIndexBuffer *p = nullptr;
        if (!GFXIndexBuffer::Create(4, GFXIndexBuffer::kUsageStatic, 0, aIndices.GetCount(), &p) || p == nullptr)
            Log::Error(0, "Not enough memory to allocate index buffer");
        else
        {
            if (p->Lock(GFXIndexBuffer::kLockModeWrite, 0, 0, GFXIndexBuffer::kLockOptionNone))
            {
                for (uint32_t i = 0; i < aIndices.GetCount(); ++i) p->SetIndex(i, aIndices[i]);
                p->Unlock();
                p->Optimize(ePrimitiveType == kPrimitiveTypeTriangleList);
                AddLOD(p, fScreenSize);
            }
            p->Release();
        }
        // The 64-bit product keeps the percentage from overflowing on large lists, and the base
        // count is not zero here because an edge was found.
        Log::MessageF(0, "%d faces removed ( %d%% left )", int(iRemovedCount), int(100ull * aIndices.GetCount() / iBaseCount));
        iFlags |= kFlagHasLOD;
    }
    return aEdges.GetCount();
}

}} // namespace Corvane::EngineCore
