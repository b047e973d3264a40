// Services for editing tools and the terrain writer: the road point closest to a point, the quad
// of a flat brush, and shared chunk borders made identical in height and normal.

#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Core/Curve3.h"

#include <algorithm>
#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

constexpr float    kFloatMax           = 3.4028235e38f;
constexpr float    kMinPrecision       = 1e-6f;
constexpr uint32_t kMaxSamplesPerPass  = 1u << 20;
constexpr float    kMaxRefinedSteps    = 64.0f;

// Both vertices take the mean height and the normalised sum of both normals
void UnifyBorderPair( TerrainGeometryMap &a, uint8_t ca, uint8_t ra, TerrainGeometryMap &b, uint8_t cb, uint8_t rb )
{
    TerrainGeometryMap::Element *pA = a.GetElement(ca, ra), *pB = b.GetElement(cb, rb);
    if (pA == nullptr || pB == nullptr) return;
    int8_t aNormal[3];
    TerrainGeometryMap::PackNormalizedSum(a.GetNormal(ca, ra) + b.GetNormal(cb, rb), aNormal);
    for (int k = 0; k < 3; ++k) pA->aNormal[k] = pB->aNormal[k] = aNormal[k];
    pA->fHeight = pB->fHeight = (pA->fHeight + pB->fHeight) * 0.5f;
}

// One copy of a vertex that several chunks share
struct VertexCopy
{
    TerrainGeometryMap *pMap;
    uint8_t c, r;
};

// Every copy takes the mean height and the normalised sum of all normals. The mean is taken in
// double: copies already equal keep their height exactly.
template<class Copies>
void UnifyVertexCopies( const Copies &aCopies, uint32_t n )
{
    double fSum = 0.0;
    Vector3 vSum(0.0f);
    for (uint32_t k = 0; k < n; ++k)
    {
        const VertexCopy &o = aCopies[k];
        fSum += double(o.pMap->GetElement(o.c, o.r)->fHeight);
        vSum += o.pMap->GetNormal(o.c, o.r);
    }
    int8_t aNormal[3];
    TerrainGeometryMap::PackNormalizedSum(vSum, aNormal);
    const float h = float(fSum / double(n));
    for (uint32_t k = 0; k < n; ++k)
    {
        TerrainGeometryMap::Element *p = aCopies[k].pMap->GetElement(aCopies[k].c, aCopies[k].r);
        p->fHeight = h;
        for (int j = 0; j < 3; ++j) p->aNormal[j] = aNormal[j];
    }
}

} // namespace

// Coarse to fine along each curve's length: a pass samples the range at the step, then the range
// closes around the best sample of this curve so far and the step halves, until the step is at
// most half the precision. Strict comparisons: earlier layers, curves and samples win ties.
bool Terrain::FindClosestRoad( const Vector3 &vPoint, uint32_t &iLayer, uint32_t &iCurve, Vector3 &vClosest, float fPrecision, bool bIgnoreHeight )
{
    iLayer = iCurve = kInvalidIndex;
    vClosest = Vector3(kFloatMax, kFloatMax, kFloatMax);
    if (aRoadLayers.IsEmpty()) return false;
    // A precision at or below zero (or NaN) would halve the step for ever
    if (!(fPrecision > kMinPrecision)) fPrecision = kMinPrecision;
    // An infinite one would skip even the first pass: the largest float takes a single sample
    if (fPrecision > kFloatMax) fPrecision = kFloatMax;
    float fBest = kFloatMax;

    for (uint32_t l = 0; l < aRoadLayers.GetCount(); ++l)
    {
        TerrainRoadLayer &r = aRoadLayers[l];
        if (r.iFlags & TerrainRoadLayer::kFlagDisabled) continue;
        for (uint32_t c = 0; c < r.aCurves.GetCount(); ++c)
        {
            Curve3 &k = r.aCurves[c];
            const uint32_t n = k.GetPointCount();
            if (n <= 1) continue;
            float fAnchor = 0.0f;
            const auto Sample = [&]( float a, float t ) {
                const Vector3 p = k.Evaluate(t);
                Vector3 d = p - vPoint;
                if (bIgnoreHeight) d.y = 0.0f;
                const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
                if (d2 < fBest)
                {
                    fBest = d2;
                    iLayer = l;
                    iCurve = c;
                    vClosest = p;
                    fAnchor = a;
                }
            };
            const float L = k.GetLength();
            // A curve without length has nothing to divide: its start stands for it
            if (!(L > 0.0f) || !std::isfinite(L))
            {
                Sample(0.0f, 0.0f);
                continue;
            }
            float fStart = 0.0f, fEnd = L;
            float fStep = std::max(1.0f / float(n - 1), fPrecision);
            // One pass takes at most a bounded number of samples: very long curves start coarser
            if ((fEnd - fStart) / fStep > float(kMaxSamplesPerPass)) fStep = (fEnd - fStart) / float(kMaxSamplesPerPass);
            for (bool bFirst = true; fPrecision * 0.5f < fStep; bFirst = false)
            {
                // A refined range spans four steps; far more means the parameter's float
                // spacing has outgrown the step, and finer passes would only repeat samples
                if (!bFirst && fEnd - fStart > kMaxRefinedSteps * fStep) break;
                for (uint32_t s = 0; s <= kMaxSamplesPerPass; ++s)
                {
                    const float a = fStart + float(s) * fStep;
                    if (!(a <= fEnd)) break;
                    Sample(a, a / L);
                }
                fStart = std::max(0.0f, fAnchor - fStep);
                fEnd = std::min(L, fAnchor + fStep);
                fStep *= 0.5f;
            }
        }
    }
    return iLayer != kInvalidIndex;
}

bool Terrain::ComputeSplatVertices( const Vector2 &vCentre, const Vector2 &vSize, float, Array<GFXVertexV1N1T2, 0> &aVertices ) const
{
    aVertices.RemoveAll();
    // Pairs are (Z, X): x holds the Z component, y the X component
    const float hz = vSize.x * 0.5f, hx = vSize.y * 0.5f;
    const struct { float fX, fZ, u, v; } aCorners[4] = {
        { vCentre.y - hx, vCentre.x - hz, -1.0f, -1.0f },
        { vCentre.y + hx, vCentre.x - hz, -1.0f,  1.0f },
        { vCentre.y + hx, vCentre.x + hz,  1.0f,  1.0f },
        { vCentre.y - hx, vCentre.x + hz,  1.0f, -1.0f },
    };
    if (!aVertices.Reserve(4)) return false;
    for (const auto &c : aCorners)
    {
        GFXVertexV1N1T2 v;
        v.vPosition = Vector3(c.fX, 0.0f, c.fZ);
        v.vTexCoord0 = Vector2(c.u, c.v);
        aVertices.Add(v);
    }
    return aVertices.GetCount() == 4;
}

// Vertex (c, r) of a map: c along Z, r along X. Per vertex the pairs run N, S, E, W, so a corner
// meets its X neighbour before its Z neighbour. A neighbour of another size is skipped: its
// border would not line up and reading it at our coordinates could leave its grid.
void Terrain::UnifyChunkBorders( uint32_t i )
{
    if (i >= aChunks.GetCount()) return;
    TerrainGeometryMap &M = aChunks[i].oGeometryMap;
    const uint8_t s = M.GetSize();
    if (s == 0) return;
    const auto Neighbour = [&]( bool bExists, uint32_t k ) -> TerrainGeometryMap * {
        return bExists && aChunks[k].oGeometryMap.GetSize() == s ? &aChunks[k].oGeometryMap : nullptr;
    };
    uint32_t iN = 0, iS = 0, iE = 0, iW = 0;
    const bool bN = GetChunkNAdjacentChunk(i, iN), bS = GetChunkSAdjacentChunk(i, iS);
    const bool bE = GetChunkEAdjacentChunk(i, iE), bW = GetChunkWAdjacentChunk(i, iW);
    TerrainGeometryMap *pN = Neighbour(bN, iN), *pS = Neighbour(bS, iS), *pE = Neighbour(bE, iE), *pW = Neighbour(bW, iW);
    const uint8_t e = uint8_t(s - 1);
    for (uint32_t a = 0; a < s; ++a)
        for (uint32_t b = 0; b < s; ++b)
        {
            const uint8_t ca = uint8_t(a), rb = uint8_t(b);
            if (pN && b == e) UnifyBorderPair(M, ca, e, *pN, ca, 0);
            if (pS && b == 0) UnifyBorderPair(M, ca, 0, *pS, ca, e);
            if (pE && a == e) UnifyBorderPair(M, e, rb, *pE, 0, rb);
            if (pW && a == 0) UnifyBorderPair(M, 0, rb, *pW, e, rb);
        }
}

void Terrain::UnifyChunksBorders( )
{
    for (uint32_t i = 0; i < aChunks.GetCount(); ++i) UnifyChunkBorders(i);
}

// The pairs above settle a vertex that two chunks share. Where more share it, each pair moves a
// copy that the pair before made equal to another, and every later pass moves them again (a save
// would then never write what it read). Those are the corners where the chunks of a 2 x 2 block
// of one map size meet (three of them at least, as only maps of one size pair up), and with maps
// of size one every vertex of a run of such neighbours.
void Terrain::UnifyChunkCorners( )
{
    const uint32_t n = aChunks.GetCount();
    bool bSizeOne = false;
    for (uint32_t i = 0; i < n; ++i)
    {
        bSizeOne = bSizeOne || aChunks[i].oGeometryMap.GetSize() == 1;
        uint32_t aChunk[4] = { i, 0, 0, 0 };                      // i, then its N and E neighbours and the chunk past both
        if (!GetChunkNAdjacentChunk(i, aChunk[1]) || !GetChunkEAdjacentChunk(i, aChunk[2])) continue;
        const uint32_t m = GetChunkNAdjacentChunk(aChunk[2], aChunk[3]) ? 4 : 3;
        const auto Size = [&]( uint32_t k ) { return aChunks[aChunk[k]].oGeometryMap.GetSize(); };
        // Three of the four that share a size include i, or are all three others
        const uint8_t s = Size(0) == Size(1) || Size(0) == Size(2) ? Size(0) : Size(1);
        if (s < 2) continue;
        const uint8_t e = uint8_t(s - 1);
        const uint8_t aC[4] = { e, e, 0, 0 }, aR[4] = { e, 0, e, 0 };
        VertexCopy aCopies[4] = { };
        uint32_t c = 0;
        for (uint32_t k = 0; k < m; ++k)
            if (Size(k) == s) aCopies[c++] = { &aChunks[aChunk[k]].oGeometryMap, aC[k], aR[k] };
        if (c >= 3) UnifyVertexCopies(aCopies, c);
    }
    if (!bSizeOne) return;

    // Maps of size one: their only vertex pairs with all four neighbours of that size. Each run
    // of them, walked from its first chunk, takes one height.
    Array<uint8_t, kMemTerrain> aSeen;
    Array<uint32_t, kMemTerrain> aWalk;
    Array<VertexCopy, kMemTerrain> aRun;
    if (aSeen.AddEmpty(n, false) == Array<uint8_t, kMemTerrain>::kInvalidIndex) return;
    for (uint8_t &b : aSeen) b = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        if (aSeen[i] || aChunks[i].oGeometryMap.GetSize() != 1) continue;
        aSeen[i] = 1;
        aWalk.RemoveAll(false);
        aRun.RemoveAll(false);
        aWalk.Add(i);
        while (!aWalk.IsEmpty())
        {
            const uint32_t j = aWalk.GetLast();
            aWalk.RemoveLast();
            aRun.Add({ &aChunks[j].oGeometryMap, 0, 0 });
            uint32_t aNext[4];
            const bool aHas[4] = { GetChunkNAdjacentChunk(j, aNext[0]), GetChunkSAdjacentChunk(j, aNext[1]),
                                   GetChunkEAdjacentChunk(j, aNext[2]), GetChunkWAdjacentChunk(j, aNext[3]) };
            for (int d = 0; d < 4; ++d)
            {
                if (!aHas[d] || aSeen[aNext[d]] || aChunks[aNext[d]].oGeometryMap.GetSize() != 1) continue;
                aSeen[aNext[d]] = 1;
                aWalk.Add(aNext[d]);
            }
        }
        if (aRun.GetCount() >= 3) UnifyVertexCopies(aRun, aRun.GetCount());
    }
}

}} // namespace Corvane::EngineCore
