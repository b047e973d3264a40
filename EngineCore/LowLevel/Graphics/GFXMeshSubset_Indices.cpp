// Index building of mesh subsets: the identity index buffer, the weld and compaction of identical
// vertices, and the expansion of an indexed triangle list to one vertex per index.
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Corvane { namespace EngineCore {

namespace {

// Window of the distance search, compared in double: far from the origin a float distance plus
// 0.001 rounds back to itself, and equal distances would end the search.
constexpr double    kWindow     = 0.001;
constexpr uint32_t  kNone       = 0xFFFFFFFFu;

inline float DistanceTo( const float *p, const Vector3 &o )
{
    return Vector3(p[0], p[1], p[2]).DistTo(o);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Position search

void GFXMeshSubset::SortByDistance( Array<GFXMeshSubsetIndexDist, kMemDefault> &a )
{
    // Equal distances keep their index order, so that every run gives the same candidates' order.
    std::sort(a.begin(), a.end(), []( const GFXMeshSubsetIndexDist &x, const GFXMeshSubsetIndexDist &y ) {
        return x.fDist < y.fDist || (x.fDist == y.fDist && x.iIndex < y.iIndex);
    });
}

uint32_t GFXMeshSubset::FindFirstCandidate( const Array<GFXMeshSubsetIndexDist, kMemDefault> &a, float fDist )
{
    uint32_t lo = 0, hi = a.GetCount();
    if (hi == 0) return 0;
    const double fBelow = double(fDist) - kWindow;
    while (hi != lo + 1)
    {
        const uint32_t mid = (lo + hi) / 2;
        if (double(a[mid].fDist) < fBelow) lo = mid;
        else                       hi = mid;
    }
    return lo;
}

// ---------------------------------------------------------------------------------------------
// BuildIB

bool GFXMeshSubset::BuildIB( )
{
    if (pIB) return true;
    if (pVB == nullptr || pVB->GetVertexCount() == 0) return false;
    const uint32_t n = pVB->GetVertexCount();
    GFXIndexBuffer *p = nullptr;
    if (!GFXIndexBuffer::Create(n < 65536 ? 2 : 4, GFXIndexBuffer::kUsageStatic, 0, n, &p)) return false;
    if (!p->Lock(GFXIndexBuffer::kLockModeWrite, 0, 0, GFXIndexBuffer::kLockOptionNone))
    {
        p->Release();
        return false;
    }
    for (uint32_t i = 0; i < n; ++i) p->SetIndex(i, i);
    p->Unlock();
    SetIB(p);
    p->Release();
    return true;
}

// ---------------------------------------------------------------------------------------------
// OptimizeIB
//
// Every step runs in O(n log n) or better: the weld finds its candidates through the sorted
// distances, the non-identity weld moves whole lists of slots from one vertex to another, the
// classification marks a flag per vertex and the renumbering subtracts prefix counts. The result
// is the one of the plain scans over the index list.

bool GFXMeshSubset::OptimizeIB( )
{
    if (pIB == nullptr) return false;
    if (pIB->GetIndexCount() <= 2) return true;
    ComputeBoundingBox();

    const bool bIBLocked = pIB->Lock(GFXIndexBuffer::kLockModeReadWrite, 0, 0, GFXIndexBuffer::kLockOptionNone);
    const bool bVBLocked = bIBLocked && pVB && pVB->Lock(GFXVertexBuffer::kLockModeReadWrite, 0, 0, GFXVertexBuffer::kLockOptionNone);
    if (bIBLocked && !bVBLocked) pIB->Unlock();
    if (bVBLocked)
    {
        const uint32_t n = pIB->GetIndexCount(), m = pVB->GetVertexCount();
        const bool bIdentity = (n == m);
        std::vector<uint32_t> aIdx(n);
        for (uint32_t i = 0; i < n; ++i) aIdx[i] = pIB->GetIndex(i);

        // Weld (a format without positions has nothing to search by and welds nothing)
        if (m > 1 && pVB->GetPositionOffset() >= 0)
        {
            Array<GFXMeshSubsetIndexDist, kMemDefault> aSorted;
            std::vector<float> aDist(m);
            aSorted.Reserve(m);
            aSorted.AddEmpty(m, true);
            for (uint32_t k = 0; k < m; ++k)
            {
                aDist[k] = DistanceTo(pVB->GetPosition(k), oBoundingBox.min);
                aSorted[k].iIndex = k;
                aSorted[k].fDist = aDist[k];
            }
            SortByDistance(aSorted);

            // Slots by the vertex they hold (non-identity form): singly linked lists with tails
            std::vector<uint32_t> aHead, aTail, aNext;
            if (!bIdentity)
            {
                aHead.assign(m, kNone);
                aTail.assign(m, kNone);
                aNext.assign(n, kNone);
                for (uint32_t s = n; s-- > 0; )
                {
                    const uint32_t v = aIdx[s];
                    if (v >= m) continue;
                    if (aHead[v] == kNone) aTail[v] = s;
                    aNext[s] = aHead[v];
                    aHead[v] = s;
                }
            }
            for (uint32_t i = 0; i + 1 < m; ++i)
            {
                const float d = aDist[i];
                for (uint32_t e = FindFirstCandidate(aSorted, d); e < m; ++e)
                {
                    const GFXMeshSubsetIndexDist &o = aSorted[e];
                    if (double(o.fDist) >= double(d) + kWindow) break;
                    if (!(std::fabs(double(o.fDist) - double(d)) < kWindow) || !pVB->Compare(i, o.iIndex)) continue;
                    const uint32_t c = o.iIndex;
                    if (bIdentity) aIdx[c] = i;
                    else if (c != i && aHead[c] != kNone)
                    {
                        if (aHead[i] == kNone) aHead[i] = aHead[c];
                        else                   aNext[aTail[i]] = aHead[c];
                        aTail[i] = aTail[c];
                        aHead[c] = aTail[c] = kNone;
                    }
                }
            }
            if (!bIdentity)
                for (uint32_t v = 0; v < m; ++v)
                    for (uint32_t s = aHead[v]; s != kNone; s = aNext[s]) aIdx[s] = v;
        }

        // Classification and renumbering
        std::vector<uint8_t> aUsed(m, 0);
        for (uint32_t v : aIdx) if (v < m) aUsed[v] = 1;
        std::vector<uint32_t> aUnusedBelow(m + 1, 0), aUsedList;
        aUsedList.reserve(m);
        for (uint32_t v = 0; v < m; ++v)
        {
            aUnusedBelow[v + 1] = aUnusedBelow[v] + (aUsed[v] ? 0 : 1);
            if (aUsed[v]) aUsedList.push_back(v);
        }
        for (uint32_t &v : aIdx) v -= aUnusedBelow[std::min(v, m)];

        // Compaction
        for (uint32_t j = 0; j < aUsedList.size(); ++j)
        {
            const uint32_t s = aUsedList[j];
            if (s != j && !pVB->Compare(j, s)) pVB->Copy(j, s);
        }
        pVB->Unlock();
        pVB->Resize(uint32_t(aUsedList.size()));
        for (uint32_t i = 0; i < n; ++i) pIB->SetIndex(i, aIdx[i]);
        pIB->Unlock();
    }
    pIB->Optimize(ePrimitiveType == kPrimitiveTypeTriangleList);
    return true;
}

// ---------------------------------------------------------------------------------------------
// RemoveIB
//
// Every vertex is copied whole, whatever its format: a component list would leave the components
// it does not name at zero.

void GFXMeshSubset::RemoveIB( )
{
    if (pVB == nullptr || pVB->GetVertexCount() == 0 || pIB == nullptr || ePrimitiveType != kPrimitiveTypeTriangleList) return;
    const uint32_t n = pIB->GetIndexCount(), m = pVB->GetVertexCount();
    GFXVertexBuffer *pNew = nullptr;
    if (!GFXVertexBuffer::Create(pVB->GetVertexFormat(), pVB->GetUsage(), pVB->GetDeviceFlags(), n, &pNew)) return;
    const bool bNew = pNew->Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone);
    const bool bOld = bNew && pVB->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone);
    const bool bIdx = bOld && pIB->Lock(GFXIndexBuffer::kLockModeRead, 0, 0, GFXIndexBuffer::kLockOptionNone);
    if (!bIdx)
    {
        if (bOld) pVB->Unlock();
        if (bNew) pNew->Unlock();
        pNew->Release();
        return;
    }
    const uint32_t iSize = std::min(pNew->GetVertexSize(), pVB->GetVertexSize());
    const uint32_t iWhole = n - n % 3;
    for (uint32_t i = 0; i < n; ++i)
    {
        // A triangle with an index beyond the vertices is left zero, whole.
        if (i < iWhole)
        {
            const uint32_t t = i - i % 3;
            if (pIB->GetIndex(t) >= m || pIB->GetIndex(t + 1) >= m || pIB->GetIndex(t + 2) >= m) continue;
        }
        const uint32_t v = pIB->GetIndex(i);
        if (v < m) std::memcpy(pNew->GetLockedData(i), pVB->GetLockedData(v), iSize);
    }
    pIB->Unlock();
    pVB->Unlock();
    pNew->Unlock();
    SetVB(pNew);
    pNew->Release();
    SetIB(nullptr);
    RemoveAllLOD();
    RemoveTangentSpace();
}

}} // namespace Corvane::EngineCore
