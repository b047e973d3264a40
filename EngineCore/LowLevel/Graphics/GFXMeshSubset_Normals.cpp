// Normals and tangent space of mesh subsets. Every operation refuses (false, nothing changed) a
// vertex format that lacks what it reads or writes; a triangle whose indices leave the vertices is
// skipped (scripts can change indices after loading).
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <cmath>
#include <vector>

namespace Corvane { namespace EngineCore {

namespace {

// By the triangle inequality, two points 0.0001 apart have distances to any third point that
// differ by at most 0.0001. The window is ten times that, so the rounding of the float distances
// has some room before a match is lost.
constexpr double kWindow = 0.001;       // distance window of the position search (see OptimizeIB)
constexpr float  kSamePosition = 0.0001f;

inline Vector3 ToVector( const float *p ) { return Vector3(p[0], p[1], p[2]); }

bool HasNormals( const GFXVertexBuffer *b ) { return b->GetPositionOffset() >= 0 && b->GetNormalOffset() >= 0; }

// Sorted distances of points to a corner; Visit calls f(j) for every point j at the same position
// as point k (k included).
struct PositionSearch
{
    Array<GFXMeshSubsetIndexDist, kMemDefault> aSorted;
    std::vector<float> aDist;
    // Borrowed from Build, not copied: the vector handed over must outlive the Visit calls and
    // keep its size and order, since aDist and the sorted records index into it.
    const std::vector<Vector3> *pPoints = nullptr;

    // The corner is only a common reference: points at one position are equally far from it, so
    // sorting by distance brings them close together. With distances 5, 0, 5 the sorted records
    // name point 1 first, then points 0 and 2, while aDist stays in point order so that Visit can
    // look up point k directly.
    void Build( const std::vector<Vector3> &a, const Vector3 &vCorner )
    {
        pPoints = &a;
        aDist.resize(a.size());
        aSorted.RemoveAll();
        aSorted.Reserve(uint32_t(a.size()));
        aSorted.AddEmpty(uint32_t(a.size()), true);
        for (uint32_t k = 0; k < a.size(); ++k)
        {
            aDist[k] = a[k].DistTo(vCorner);
            aSorted[k].iIndex = k;
            aSorted[k].fDist = aDist[k];
        }
        GFXMeshSubset::SortByDistance(aSorted);
    }
    // Equal distance doesn't mean equal position, as all points on a sphere round the corner share
    // one, so each candidate in the window is also compared by position. For a point at distance
    // 5.0 an entry at 5.0005 gets that comparison, while one at 5.002 ends the walk.
    template<class F> void Visit( uint32_t k, F f ) const
    {
        const double d = aDist[k];
        for (uint32_t e = GFXMeshSubset::FindFirstCandidate(aSorted, aDist[k]); e < aSorted.GetCount(); ++e)
        {
            const GFXMeshSubsetIndexDist &o = aSorted[e];
            // Stopping here relies on the ascending order that Build set up; in an unsorted list
            // matches could follow.
            if (double(o.fDist) >= d + kWindow) break;
            if (std::fabs(double(o.fDist) - d) < kWindow && (*pPoints)[o.iIndex].IsEqualTo((*pPoints)[k], kSamePosition)) f(o.iIndex);
        }
    }
};

// The vertex indices of a triangle list: through the index buffer (locked by the caller) or the
// corner numbers themselves.
inline uint32_t Corner( const GFXIndexBuffer *b, uint32_t i ) { return b ? b->GetIndex(i) : i; }

} // namespace

// ---------------------------------------------------------------------------------------------
// Flat normals

bool GFXMeshSubset::ComputeNormals( )
{
    if (ePrimitiveType != kPrimitiveTypeTriangleList) return false;
    if (pVB == nullptr || pVB->GetVertexCount() == 0) return true;
    if (!HasNormals(pVB)) return false;
    const bool bExpanded = pIB != nullptr;
    // A flat normal belongs to one face, so a vertex shared by several faces can't hold it.
    // Without the index buffer every three vertices in a row form a triangle of their own.
    if (bExpanded) RemoveIB();
    GFXIndexBuffer *b = pIB;                                        // still there when the expansion failed
    if (b && !b->Lock(GFXIndexBuffer::kLockModeRead, 0, 0, GFXIndexBuffer::kLockOptionNone)) return true;
    if (pVB->Lock(GFXVertexBuffer::kLockModeReadWrite, 0, 0, GFXVertexBuffer::kLockOptionNone))
    {
        // Both counts are read only now, after RemoveIB, because the expansion can change the
        // number of vertices.
        const uint32_t m = pVB->GetVertexCount(), n = b ? b->GetIndexCount() : m;
        // The bound leaves out an incomplete last triangle: with 7 corners t takes 0 and 1, and
        // corner 6 is ignored.
        for (uint32_t t = 0; 3 * t + 2 < n; ++t)
        {
            const uint32_t i0 = Corner(b, 3 * t), i1 = Corner(b, 3 * t + 1), i2 = Corner(b, 3 * t + 2);
            if (i0 >= m || i1 >= m || i2 >= m) continue;
            const Vector3 a = ToVector(pVB->GetPosition(i0)), c1 = ToVector(pVB->GetPosition(i1)), c2 = ToVector(pVB->GetPosition(i2));
            // The winding decides the side. For (0,0,0), (1,0,0), (0,1,0) the unit edges are
            // (1,0,0) and (-0.71,0.71,0), their cross product is (0,0,0.71) and the normal
            // (0,0,1). The outer Normalized is needed because the product of two unit edges has
            // the sine of their angle as its length.
            const Vector3 v = (c1 - a).Normalized().CrossProduct((c2 - c1).Normalized()).Normalized();
            for (uint32_t i : { i0, i1, i2 }) pVB->SetNormal(i, v.x, v.y, v.z);
        }
        pVB->Unlock();
    }
    if (b) b->Unlock();
    // Restores indexing only for a subset that had it and lost it above. After a failed expansion
    // the old index buffer is still in place, and a subset without one stays that way.
    if (bExpanded && pIB == nullptr)
    {
        BuildIB();
        OptimizeIB();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Averages at shared positions

bool GFXMeshSubset::AverageNormals( )
{
    if (pVB == nullptr || pVB->GetVertexCount() == 0) return true;
    if (!HasNormals(pVB)) return false;
    // Refreshes the box whose min corner serves as the reference point of the position search
    // below.
    ComputeBoundingBox();
    if (!pVB->Lock(GFXVertexBuffer::kLockModeReadWrite, 0, 0, GFXVertexBuffer::kLockOptionNone)) return true;
    const uint32_t m = pVB->GetVertexCount();
    // The results go back into the buffer they are computed from, so all normals are copied first.
    // Otherwise later vertices would sum normals that are already averaged, and the result would
    // depend on vertex order.
    std::vector<Vector3> aNormals(m), aPositions(m);
    for (uint32_t i = 0; i < m; ++i)
    {
        aNormals[i] = ToVector(pVB->GetNormal(i));
        aPositions[i] = ToVector(pVB->GetPosition(i));
    }
    PositionSearch o;
    o.Build(aPositions, oBoundingBox.min);
    for (uint32_t i = 0; i < m; ++i)
    {
        Vector3 s(0.0f);
        // Every vertex at the position counts once, at any angle: (1,0,0) and (0,1,0) at one spot
        // both become (0.71,0.71,0). SmoothNormals is the variant with an angle limit.
        o.Visit(i, [&]( uint32_t j ) { s += aNormals[j]; });
        s.Normalize();
        pVB->SetNormal(i, s.x, s.y, s.z);
    }
    pVB->Unlock();
    return true;
}

// Appends one normal per vertex to aOut, behind whatever it holds, and leaves the vertex buffer
// unchanged. The normals come from the faces, not from the stored normals that AverageNormals
// uses.
bool GFXMeshSubset::ComputeAverageNormals( Array<Vector3, kMemDefault> &aOut )
{
    if (ePrimitiveType != kPrimitiveTypeTriangleList) return false;
    if (pVB == nullptr || pVB->GetVertexCount() == 0) return true;
    if (!HasNormals(pVB)) return false;
    ComputeBoundingBox();
    const uint32_t m = pVB->GetVertexCount();
    if (pIB && !pIB->Lock(GFXIndexBuffer::kLockModeRead, 0, 0, GFXIndexBuffer::kLockOptionNone)) return false;
    if (!pVB->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone))
    {
        if (pIB) pIB->Unlock();
        return false;
    }
    const uint32_t n = pIB ? pIB->GetIndexCount() : m;
    // Every corner at one position gets the same sum of face normals: the faces are summed per
    // vertex first, and the search runs over the vertices that whole triangles use (a sixth of the
    // corners of a closed mesh, and as many fresh bytes less).
    std::vector<Vector3> aSum(m, Vector3(0.0f));
    // Kept apart from the sum, because a used vertex can also have a zero sum when its face
    // normals cancel out.
    std::vector<uint8_t> aUsed(m, 0);
    for (uint32_t t = 0; 3 * t + 2 < n; ++t)
    {
        const uint32_t i[3] = { Corner(pIB, 3 * t), Corner(pIB, 3 * t + 1), Corner(pIB, 3 * t + 2) };
        if (i[0] >= m || i[1] >= m || i[2] >= m) continue;
        const Vector3 a = ToVector(pVB->GetPosition(i[0])), b = ToVector(pVB->GetPosition(i[1])), c = ToVector(pVB->GetPosition(i[2]));
        const Vector3 f = (b - a).Normalized().CrossProduct((c - b).Normalized()).Normalized();
        // Each triangle adds a unit normal, so its size has no weight but the number of triangles
        // has. At a cube corner where one side contributes two triangles and the others one each,
        // the sum is (2,1,1), which gives (0.82,0.41,0.41).
        for (uint32_t v : i) { aSum[v] += f; aUsed[v] = 1; }
    }
    std::vector<uint32_t> aVertex;
    std::vector<Vector3> aPositions;
    for (uint32_t v = 0; v < m; ++v)
        if (aUsed[v]) { aVertex.push_back(v); aPositions.push_back(ToVector(pVB->GetPosition(v))); }
    // Positions and sums are copied by now, so the search below runs without holding the buffers.
    pVB->Unlock();
    if (pIB) pIB->Unlock();

    // A vertex no triangle uses keeps the zero normal.
    const uint32_t iFirst = aOut.Reserve(m) ? aOut.AddEmpty(m, true) : aOut.kInvalidIndex;
    if (iFirst == aOut.kInvalidIndex) return false;
    for (uint32_t i = 0; i < m; ++i) aOut[iFirst + i] = Vector3(0.0f);
    PositionSearch o;
    o.Build(aPositions, oBoundingBox.min);
    for (uint32_t k = 0; k < aVertex.size(); ++k)
    {
        Vector3 s(0.0f);
        // The search numbers points by their place in the compact list, so j has to go through
        // aVertex to reach the vertex's sum.
        o.Visit(k, [&]( uint32_t j ) { s += aSum[aVertex[j]]; });
        aOut[iFirst + aVertex[k]] = s.Normalize();
    }
    return true;
}

bool GFXMeshSubset::ComputeAverageNormals( )
{
    Array<Vector3, kMemDefault> a;
    if (!ComputeAverageNormals(a)) return false;
    // Without a vertex buffer or vertices the other overload succeeds and adds nothing. This test
    // ends that case before pVB is used.
    if (a.GetCount() != (pVB ? pVB->GetVertexCount() : 0) || a.IsEmpty()) return true;
    if (!pVB->Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone)) return false;
    for (uint32_t i = 0; i < a.GetCount(); ++i) pVB->SetNormal(i, a[i].x, a[i].y, a[i].z);
    pVB->Unlock();
    return true;
}

// A quadratic pass over all vertex pairs: meant for subsets of modest size (tools, scripts,
// generated shapes).
bool GFXMeshSubset::SmoothNormals( float fAngle )
{
    if (fAngle <= 0.0f || pVB == nullptr || pVB->GetVertexCount() == 0) return true;
    if (!HasNormals(pVB)) return false;
    // The angle is in radians. The cosine falls as the angle grows from 0 to pi, so "at most
    // fAngle apart" becomes "dot product at least c", provided the stored normals have unit
    // length. With pi/3, c is 0.5: normals 45 degrees apart (0.71) are merged, those 90 degrees
    // apart (0) are not.
    const float c = std::cos(fAngle);
    if (!pVB->Lock(GFXVertexBuffer::kLockModeReadWrite, 0, 0, GFXVertexBuffer::kLockOptionNone)) return true;
    const uint32_t m = pVB->GetVertexCount();
    // Both the angle test and the sum use these copies, so normals already smoothed don't
    // influence the later ones.
    std::vector<Vector3> aNormals(m), aPositions(m);
    for (uint32_t i = 0; i < m; ++i)
    {
        aNormals[i] = ToVector(pVB->GetNormal(i));
        aPositions[i] = ToVector(pVB->GetPosition(i));
    }
    for (uint32_t j = 0; j < m; ++j)
    {
        Vector3 s(0.0f);
        for (uint32_t k = 0; k < m; ++k)
            if (aPositions[j].IsEqualTo(aPositions[k], 0.00001f) && aNormals[j].DotProduct(aNormals[k]) >= c) s += aNormals[k];
        s.Normalize();
        pVB->SetNormal(j, s.x, s.y, s.z);
    }
    pVB->Unlock();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Tangent space

bool GFXMeshSubset::BuildTangentSpace( )
{
    if (ePrimitiveType != kPrimitiveTypeTriangleList || pVB == nullptr) return false;
    if (pVB->GetVertexCount() == 0) return true;
    if (!HasNormals(pVB) || pVB->GetTexCoordOffset(0) < 0) return false;
    // The old tangents go first, so a failure further down leaves the subset with no tangent
    // space, not with one that no longer fits its vertices.
    RemoveTangentSpace();
    const uint32_t m = pVB->GetVertexCount();
    // On failure the new buffer stays without flag bit 4, so GetTangentSpaceVB gives null.
    if (!GFXVertexBuffer::Create(GFXVertexBuffer::kVertexFormatTangent, GFXVertexBuffer::kUsageStatic, 0, m, &pTangentVB)) { pTangentVB = nullptr; return false; }
    if (!pTangentVB->Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone)) return false;
    if (pIB && !pIB->Lock(GFXIndexBuffer::kLockModeRead, 0, 0, GFXIndexBuffer::kLockOptionNone)) { pTangentVB->Unlock(); return false; }
    // Each failing lock gives back the ones taken before it, so no exit leaves a buffer locked.
    if (!pVB->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone))
    {
        if (pIB) pIB->Unlock();
        pTangentVB->Unlock();
        return false;
    }
    // Per vertex, S sums the directions in which the first texture coordinate grows and T those of
    // the second, over all triangles using the vertex.
    std::vector<Vector3> S(m, Vector3(0.0f)), T(m, Vector3(0.0f));
    const uint32_t n = pIB ? pIB->GetIndexCount() : m;
    for (uint32_t t = 0; 3 * t + 2 < n; ++t)
    {
        const uint32_t i1 = Corner(pIB, 3 * t), i2 = Corner(pIB, 3 * t + 1), i3 = Corner(pIB, 3 * t + 2);
        if (i1 >= m || i2 >= m || i3 >= m) continue;
        const float *p1 = pVB->GetPosition(i1), *p2 = pVB->GetPosition(i2), *p3 = pVB->GetPosition(i3);
        const float *w1 = pVB->GetTexCoord(i1, 0), *w2 = pVB->GetTexCoord(i2, 0), *w3 = pVB->GetTexCoord(i3, 0);
        const float x1 = p2[0] - p1[0], x2 = p3[0] - p1[0];
        const float y1 = p2[1] - p1[1], y2 = p3[1] - p1[1];
        const float z1 = p2[2] - p1[2], z2 = p3[2] - p1[2];
        const float a1 = w2[0] - w1[0], a2 = w3[0] - w1[0];
        const float b1 = w2[1] - w1[1], b2 = w3[1] - w1[1];
        // The determinant is twice the signed area of the triangle in texture space. It is 0 when
        // the three texture coordinates lie on a line, where a plain division would fail.
        const float r = Math::InvIfNotNull(a1 * b2 - a2 * b1);
        // Solves the two edge equations for the texture axes. Positions (0,0,0), (1,0,0), (0,1,0)
        // with coordinates (0,0), (2,0), (0,2) give r = 0.25, sdir = (0.5,0,0) and tdir =
        // (0,0.5,0): half a unit of space per unit of texture.
        const Vector3 sdir((x1 * b2 - x2 * b1) * r, (y1 * b2 - y2 * b1) * r, (z1 * b2 - z2 * b1) * r);
        const Vector3 tdir((x2 * a1 - x1 * a2) * r, (y2 * a1 - y1 * a2) * r, (z2 * a1 - z1 * a2) * r);
        for (uint32_t i : { i1, i2, i3 }) { S[i] += sdir; T[i] += tdir; }
    }
    for (uint32_t i = 0; i < m; ++i)
    {
        const Vector3 nrm = ToVector(pVB->GetNormal(i)), t = S[i];
        // Takes out the part of the summed direction that lies along the normal, so the tangent is
        // perpendicular to a unit normal: with normal (0,0,1), (3,0,4) becomes (3,0,0) and then
        // (1,0,0).
        const Vector3 g = (t - nrm * nrm.DotProduct(t)).Normalized();
        // The sign records whether the texture is mirrored on the surface. It lets a reader
        // rebuild the second axis as the cross product of normal and tangent times w, with no need
        // to store T.
        const float w = nrm.CrossProduct(t).DotProduct(T[i]) < 0.0f ? -1.0f : 1.0f;
        pTangentVB->SetTangent(i, g.x, g.y, g.z, w);
    }
    pVB->Unlock();
    if (pIB) pIB->Unlock();
    pTangentVB->Unlock();
    // Set last, when the buffer is filled and unlocked, as the flag is what marks the tangents as
    // usable.
    iFlags |= kFlagHasTangentSpace;
    return true;
}

// Tangent of a single triangle; pST holds three coordinate pairs in the order of p0, p1, p2.
// Nothing is stored in the subset.
Vector3 GFXMeshSubset::CalculateTangentSpaceVector( const Vector3 &p0, const Vector3 &p1, const Vector3 &p2, const float *pST ) const
{
    const Vector3 e1 = p0 - p1, e2 = p2 - p0;
    const float s0 = pST[0], t0 = pST[1], s1 = pST[2], t1 = pST[3], s2 = pST[4], t2 = pST[5];
    const Vector3 n = e2.CrossProduct(e1).Normalized();
    Vector3 T = (e1 * (t2 - t0) - e2 * (t0 - t1)).Normalized();
    const Vector3 B = (e1 * (s2 - s0) - e2 * (s0 - s1)).Normalized();
    // The formula above gives the axis up to its sign, and this test makes it point towards
    // growing s. For (0,0,0), (1,0,0), (0,1,0) with coordinates (0,0), (1,0), (0,1), T starts as
    // (-1,0,0), B is (0,1,0) and n is (0,0,1); the product is -1, so T turns into (1,0,0).
    if (T.CrossProduct(B).DotProduct(n) < 0.0f) T = -T;
    return T;
}

}} // namespace Corvane::EngineCore
