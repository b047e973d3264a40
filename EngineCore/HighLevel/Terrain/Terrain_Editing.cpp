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

}} // namespace Corvane::EngineCore
