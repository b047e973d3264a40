// Bulk vertex changes of mesh subsets: morphing between two subsets, resolving the influencing
// joints against a skeleton, and dropping the joints no weight refers to.
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

namespace {

// The three buffers of a morph, each locked once even when two subsets share a buffer (a buffer has
// one lock slot). The first is written, the others read.
struct MorphLocks
{
    GFXVertexBuffer *a[3] = { nullptr, nullptr, nullptr };
    // Each flag means the chain of locks got as far as this slot, which also holds when the slot
    // shares a buffer already locked, so Unlock has to repeat the sharing tests.
    bool bLocked[3] = { false, false, false };

    // The locks are taken in order and the first failure stops the chain, leaving the earlier ones
    // held. Callers therefore call Unlock whatever the result; after a null argument no flag is
    // set and Unlock does nothing.
    bool Lock( GFXVertexBuffer *pOwn, GFXVertexBuffer *pFrom, GFXVertexBuffer *pTo )
    {
        a[0] = pOwn; a[1] = pFrom; a[2] = pTo;
        if (!pOwn || !pFrom || !pTo) return false;
        bLocked[0] = pOwn->Lock(GFXVertexBuffer::kLockModeReadWrite, 0, 0, GFXVertexBuffer::kLockOptionNone);
        bLocked[1] = bLocked[0] && (pFrom == pOwn || pFrom->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone));
        bLocked[2] = bLocked[1] && (pTo == pOwn || pTo == pFrom || pTo->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone));
        return bLocked[2];
    }
    void Unlock( )
    {
        if (bLocked[2] && a[2] != a[0] && a[2] != a[1]) a[2]->Unlock();
        if (bLocked[1] && a[1] != a[0]) a[1]->Unlock();
        if (bLocked[0]) a[0]->Unlock();
    }
    // Reads all three formats through the stored pointers, so it may be called only after Lock has
    // returned true. A negative offset means that the format lacks the component.
    bool Has( GFXVertexBuffer::Component e ) const
    {
        return GFXVertexBuffer::GetFormatOffset(a[0]->GetVertexFormat(), e) >= 0 &&
               GFXVertexBuffer::GetFormatOffset(a[1]->GetVertexFormat(), e) >= 0 &&
               GFXVertexBuffer::GetFormatOffset(a[2]->GetVertexFormat(), e) >= 0;
    }
};

inline Vector3 ToVector( const float *p ) { return Vector3(p[0], p[1], p[2]); }

} // namespace

bool GFXMeshSubset::Morph( GFXMeshSubset *pFrom, GFXMeshSubset *pTo, float fFactor, bool bPositions, bool bNormals, bool bTangents, float fMaxDistance )
{
    if (pFrom == nullptr || pTo == nullptr || pVB == nullptr || pFrom->pVB == nullptr || pTo->pVB == nullptr) return false;
    // Only the vertices common to all three buffers are blended; those of the own buffer beyond
    // that count keep their values.
    const uint32_t n = std::min({ pVB->GetVertexCount(), pFrom->pVB->GetVertexCount(), pTo->pVB->GetVertexCount() });
    if (n == 0) return true;
    const float t = Math::Clamp(fFactor, 0.0f, 1.0f);

    // A component that one of the three formats lacks is not blended.
    if (bPositions || bNormals)
    {
        MorphLocks o;
        if (o.Lock(pVB, pFrom->pVB, pTo->pVB))
        {
            GFXVertexBuffer &d = *pVB, &f = *pFrom->pVB, &g = *pTo->pVB;
            if (bPositions && o.Has(GFXVertexBuffer::kPosition))
                for (uint32_t i = 0; i < n; ++i)
                {
                    // Both ends are copied out before vertex i is written, so the target may be
                    // the same buffer as either source.
                    const Vector3 a = ToVector(f.GetPosition(i)), b = ToVector(g.GetPosition(i));
                    Vector3 p;
                    // A positive maximum distance replaces the factor for positions; normals and
                    // tangents still use t. With 10 units to go and a maximum of 2.5 the vertex
                    // moves by 0.25 of the way, and with 2 units to go the fraction is capped at 1
                    // and it lands on the goal.
                    if (fMaxDistance > 0.0f)
                    {
                        const Vector3 v = b - a;
                        const float L = v.Length();
                        // Coinciding ends stay at a, which avoids dividing by a length of zero.
                        p = Math::IsNullEps(L, 1e-6f) ? a : a + v * std::min(1.0f, fMaxDistance / L);
                    }
                    else p = a + (b - a) * t;
                    d.SetPosition(i, p.x, p.y, p.z);
                }
            if (bNormals && o.Has(GFXVertexBuffer::kNormal))
                for (uint32_t i = 0; i < n; ++i)
                {
                    const Vector3 a = ToVector(f.GetNormal(i)), b = ToVector(g.GetNormal(i));
                    const Vector3 p = a + (b - a) * t;
                    d.SetNormal(i, p.x, p.y, p.z);
                }
        }
        o.Unlock();
    }
    // Tangents live in a vertex buffer of their own, so they need a second set of locks and their
    // own vertex count.
    if (bTangents && HasTangentSpace() && pFrom->HasTangentSpace() && pTo->HasTangentSpace())
    {
        MorphLocks o;
        if (o.Lock(pTangentVB, pFrom->pTangentVB, pTo->pTangentVB) && o.Has(GFXVertexBuffer::kTangent))
        {
            const uint32_t k = std::min({ n, pTangentVB->GetVertexCount(), pFrom->pTangentVB->GetVertexCount(), pTo->pTangentVB->GetVertexCount() });
            for (uint32_t i = 0; i < k; ++i)
            {
                const float *a = pFrom->pTangentVB->GetTangent(i), *b = pTo->pTangentVB->GetTangent(i);
                float r[4];
                for (int c = 0; c < 4; ++c) r[c] = a[c] + t * (b[c] - a[c]);
                // The four blended components are gathered in r first, since a or b may point into
                // the buffer being written.
                pTangentVB->SetTangent(i, r);
            }
        }
        o.Unlock();
    }
    return true;
}

void GFXMeshSubset::ComputeInfluencingJointsIndices( const GFXSkeleton *pSkeleton )
{
    if (pSkeleton == nullptr || (iFlags & kFlagHasJoints) == 0 || aJoints.IsEmpty()) return;
    for (GFXJointInfo &o : aJoints)
    {
        uint8_t i = o.iIndex;
        // The local starts with the present index and is stored only on success, so a joint whose
        // key the skeleton lacks keeps its old index.
        if (pSkeleton->GetJointIndex(o.iKey, i)) o.iIndex = i;
    }
}

void GFXMeshSubset::RemoveUnusedInfluencingJoints( )
{
    if ((iFlags & kFlagHasJoints) == 0 || pVB == nullptr || !pVB->HasSkinningInfos()) return;
    if (!pVB->Lock(GFXVertexBuffer::kLockModeReadWrite, 0, 0, GFXVertexBuffer::kLockOptionNone)) return;
    const uint32_t m = pVB->GetVertexCount();
    bool aUsed[256] = { };
    for (uint32_t i = 0; i < m; ++i)
        for (uint8_t k = 0; k < 4; ++k)
            if (pVB->GetSkinningWeight(i, k) != 0) aUsed[pVB->GetSkinningMatrixIndex(i, k)] = true;

    // Removing the unused positions from the highest down lowers each matrix index by the number
    // of unused positions at or below it (never below 0): one table does it in one pass.
    const uint32_t iCount = std::min<uint32_t>(aJoints.GetCount(), 256);
    // With four joints of which 0 and 2 are used, the table maps 0, 1, 2, 3 to 0, 0, 1, 1. An
    // unused position thus falls on the nearest used one below it, or on 0, so zero-weight
    // influences stay within the shortened list too.
    uint8_t aRemap[256];
    uint32_t iRemovedAtOrBelow = 0;
    for (uint32_t v = 0; v < 256; ++v)
    {
        if (v < iCount && !aUsed[v]) ++iRemovedAtOrBelow;
        aRemap[v] = uint8_t(v >= iRemovedAtOrBelow ? v - iRemovedAtOrBelow : 0);
    }
    if (iRemovedAtOrBelow > 0)
        for (uint32_t i = 0; i < m; ++i)
            for (uint8_t k = 0; k < 4; ++k) pVB->SetSkinningMatrixIndex(i, k, aRemap[pVB->GetSkinningMatrixIndex(i, k)]);
    // Going from the highest position down keeps the positions still to be tested unshifted by the
    // removals.
    for (uint32_t s = iCount; s-- > 0; )
        if (!aUsed[s]) aJoints.RemoveAt(s);
    pVB->Unlock();
}

}} // namespace Corvane::EngineCore
