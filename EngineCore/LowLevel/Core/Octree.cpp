#include "EngineCore/LowLevel/Core/Octree.h"
#include "EngineCore/LowLevel/Core/Ray3.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

uint32_t Octree::iLastCheckIntersectionDepth     = 0;
uint32_t Octree::iLastCheckIntersectionTestCount = 0;

namespace {

inline float Coordinate( const Vector3 &v, uint8_t iAxis ) { return (&v.x)[iAxis - 1]; }
inline float &Coordinate( Vector3 &v, uint8_t iAxis )      { return (&v.x)[iAxis - 1]; }

inline bool SameBox( const Box &a, const Box &b ) { return a.min == b.min && a.max == b.max; }

} // namespace

Octree &Octree::operator=( const Octree &o )
{
    if (&o == this) return *this;
    aNodes.Copy(o.aNodes);
    aTriangles.RemoveAll(true, true);
    aTriangles.Append(o.aTriangles);
    iDepth = o.iDepth;
    iLastHit = o.iLastHit;
    return *this;
}

void Octree::Clear( )
{
    for (Node &n : aNodes) n.aTriangles.RemoveAll(true, true);
    aNodes.RemoveAll(true, true);
    aTriangles.RemoveAll(true, true);
    iDepth = 0;
    iLastHit = kNone;
}

uint32_t Octree::GetMinTriangleCountPerNode( ) const
{
    uint32_t iMin = 0x7FFFFFFF;
    for (const Node &n : aNodes)
        if (n.aTriangles.GetCount() < iMin) iMin = n.aTriangles.GetCount();
    return iMin;
}

uint32_t Octree::GetMaxTriangleCountPerNode( ) const
{
    uint32_t iMax = 0;
    for (const Node &n : aNodes)
        if (n.aTriangles.GetCount() > iMax) iMax = n.aTriangles.GetCount();
    return iMax;
}

// ------------------------------------------------------------------------------------------------
// Building

Box Octree::ComputeRootNodeBoundingBox( const Vector3 *pVertices, uint32_t iVertexCount ) const
{
    Box b(pVertices[0], pVertices[0]);
    for (uint32_t k = 1; k < iVertexCount; ++k) b.Extend(pVertices[k]);
    return b;
}

void Octree::Build( const Vector3 *pVertices, uint32_t iVertexCount, uint32_t iMaxDepth )
{
    Clear();
    if (pVertices == nullptr || iVertexCount == 0 || iVertexCount % 3 != 0) return;

    const uint32_t iTriangleCount = iVertexCount / 3;
    aTriangles.Reserve(iTriangleCount);
    for (uint32_t k = 0; k < iTriangleCount; ++k)
    {
        const Vector3 &a = pVertices[3 * k], &b = pVertices[3 * k + 1], &c = pVertices[3 * k + 2];
        aTriangles.Add(Triangle{ a, b, c, Ray3::ComputeTriangleNormal(a, b, c) });
    }

    aNodes.Reserve(iVertexCount * 2);
    if (aNodes.AddEmpty(1, true) == Array<Node, 0>::kInvalidIndex) { Clear(); return; }
    aNodes[0].oBounds = ComputeRootNodeBoundingBox(pVertices, iVertexCount);

    iDepth = iMaxDepth;
    Array<uint32_t, 0> aList;
    aList.Reserve(aTriangles.GetCount());
    for (uint32_t k = 0; k < aTriangles.GetCount(); ++k) aList.Add(k);
    BuildRecursive(0, iMaxDepth, aList);
    iDepth = iMaxDepth - iDepth + 1;
}

uint8_t Octree::FindBestSplitAxis( uint32_t iNode ) const
{
    const Vector3 e = aNodes[iNode].oBounds.GetSize();
    if (e.y < e.x && e.z < e.x) return kSplitAxisX;
    if (e.z < e.y) return kSplitAxisY;
    return kSplitAxisZ;
}

uint32_t Octree::AddChild( uint32_t iParent, const Box &oBounds )
{
    const uint32_t i = aNodes.AddEmpty(1, true);
    if (i == Array<Node, 0>::kInvalidIndex) return kNone;
    aNodes[i].iParent = iParent;
    aNodes[i].oBounds = oBounds;
    return i;
}

// Nodes are addressed by index throughout: adding a child may move the node array.
void Octree::BuildRecursive( uint32_t iNode, uint32_t iRemaining, const Array<uint32_t, 0> &aList )
{
    const uint32_t n = aList.GetCount();
    if (n == 0) return;
    if (iRemaining == 0 || n <= kMaxLeafTriangles)
    {
        aNodes[iNode].aTriangles.Append(aList);
        return;
    }
    if (iRemaining < iDepth) iDepth = iRemaining;

    const uint8_t iAxis = FindBestSplitAxis(iNode);
    double fSum = 0.0;
    for (uint32_t k = 0; k < n; ++k)
    {
        const Triangle &t = aTriangles[aList[k]];
        fSum += double(Coordinate(t.a, iAxis)) + double(Coordinate(t.b, iAxis)) + double(Coordinate(t.c, iAxis));
    }
    const float fMean = float(fSum / (3.0 * double(n)));
    float fSplit = Coordinate(aTriangles[aList[0]].a, iAxis);
    float fBestGap = std::fabs(fSplit - fMean);
    for (uint32_t k = 0; k < n; ++k)
    {
        const Triangle &t = aTriangles[aList[k]];
        for (const Vector3 *p : { &t.a, &t.b, &t.c })
        {
            const float fGap = std::fabs(Coordinate(*p, iAxis) - fMean);
            if (fGap < fBestGap) { fBestGap = fGap; fSplit = Coordinate(*p, iAxis); }
        }
    }
    aNodes[iNode].fSplitValue = fSplit;
    aNodes[iNode].iSplitAxis = iAxis;

    const Box oBounds = aNodes[iNode].oBounds;
    Box oUpperBox = oBounds, oLowerBox = oBounds;
    Coordinate(oUpperBox.min, iAxis) = fSplit;
    Coordinate(oLowerBox.max, iAxis) = fSplit;

    Array<uint32_t, 0> aUpper, aLower, aStraddling;
    aUpper.Reserve(n);
    aLower.Reserve(n);
    aStraddling.Reserve(n);
    for (uint32_t k = 0; k < n; ++k)
    {
        const Triangle &t = aTriangles[aList[k]];
        if (oUpperBox.Contains(t.a) && oUpperBox.Contains(t.b) && oUpperBox.Contains(t.c))      aUpper.Add(aList[k]);
        else if (oLowerBox.Contains(t.a) && oLowerBox.Contains(t.b) && oLowerBox.Contains(t.c)) aLower.Add(aList[k]);
        else                                                                                    aStraddling.Add(aList[k]);
    }

    // A child that would get every triangle in the same box would repeat this node forever.
    if ((aUpper.GetCount() == n && SameBox(oUpperBox, oBounds)) || (aLower.GetCount() == n && SameBox(oLowerBox, oBounds)))
    {
        aNodes[iNode].aTriangles.Append(aList);
        return;
    }

    if (!aStraddling.IsEmpty()) aNodes[iNode].aTriangles.Append(aStraddling);
    aStraddling.RemoveAll(true, true);

    // A child that cannot be added leaves its triangles with this node: none is lost.
    if (!aUpper.IsEmpty())
    {
        const uint32_t iChild = AddChild(iNode, oUpperBox);
        if (iChild == kNone) aNodes[iNode].aTriangles.Append(aUpper);
        else
        {
            aNodes[iNode].iUpperChild = iChild;
            BuildRecursive(iChild, iRemaining - 1, aUpper);
        }
        aUpper.RemoveAll(true, true);
    }
    if (!aLower.IsEmpty())
    {
        const uint32_t iChild = AddChild(iNode, oLowerBox);
        if (iChild == kNone) aNodes[iNode].aTriangles.Append(aLower);
        else
        {
            aNodes[iNode].iLowerChild = iChild;
            BuildRecursive(iChild, iRemaining - 1, aLower);
        }
    }
}

// ------------------------------------------------------------------------------------------------
// Queries

bool Octree::VisitUpper( const Node &n, const Ray3 &oRay ) const
{
    if (n.iUpperChild == kNone) return false;
    const float s = n.fSplitValue;
    return s < Coordinate(oRay.origin, n.iSplitAxis) || s < Coordinate(oRay.endPoint, n.iSplitAxis);
}

bool Octree::VisitLower( const Node &n, const Ray3 &oRay ) const
{
    if (n.iLowerChild == kNone) return false;
    const float s = n.fSplitValue;
    return s >= Coordinate(oRay.origin, n.iSplitAxis) || s >= Coordinate(oRay.endPoint, n.iSplitAxis);
}

bool Octree::FindAllIntersections( const Ray3 &oRay, bool bCull, Array<uint32_t, 0> &aHits ) const
{
    if (aNodes.IsEmpty()) return false;
    return FindAllIntersectionsRecursive(0, oRay, bCull, aHits);
}

bool Octree::FindAllIntersectionsRecursive( uint32_t iNode, const Ray3 &oRay, bool bCull, Array<uint32_t, 0> &aHits ) const
{
    const Node &n = aNodes[iNode];
    bool bHit = false;
    if (VisitUpper(n, oRay)) bHit |= FindAllIntersectionsRecursive(n.iUpperChild, oRay, bCull, aHits);
    if (VisitLower(n, oRay)) bHit |= FindAllIntersectionsRecursive(n.iLowerChild, oRay, bCull, aHits);
    for (uint32_t i : n.aTriangles)
    {
        const Triangle &t = aTriangles[i];
        float d;
        if (oRay.Intersect(t.a, t.b, t.c, t.normal, d, bCull)) { aHits.Add(i); bHit = true; }
    }
    return bHit;
}

bool Octree::FindNearestIntersection( const Ray3 &oRay, bool bCull, float &fSqrDist ) const
{
    Vector3 vNormal;
    return FindNearestIntersection(oRay, bCull, fSqrDist, vNormal);
}

bool Octree::FindNearestIntersection( const Ray3 &oRay, bool bCull, float &fSqrDist, Vector3 &vNormal ) const
{
    fSqrDist = 3.4028235e38f;
    if (aNodes.IsEmpty()) return false;
    uint32_t iBest = kNone;
    if (!FindNearestIntersectionRecursive(0, oRay, bCull, fSqrDist, iBest)) return false;
    vNormal = aTriangles[iBest].normal;
    return true;
}

// Children first (upper, then lower), then the node's own triangles; only a strictly nearer hit
// replaces the best, so ties keep the one reached first.
bool Octree::FindNearestIntersectionRecursive( uint32_t iNode, const Ray3 &oRay, bool bCull, float &fBest, uint32_t &iBest ) const
{
    const Node &n = aNodes[iNode];
    bool bImproved = false;
    if (VisitUpper(n, oRay))
    {
        float d = fBest;
        uint32_t i = kNone;
        if (FindNearestIntersectionRecursive(n.iUpperChild, oRay, bCull, d, i)) { fBest = d; iBest = i; bImproved = true; }
    }
    if (VisitLower(n, oRay))
    {
        float d = fBest;
        uint32_t i = kNone;
        if (FindNearestIntersectionRecursive(n.iLowerChild, oRay, bCull, d, i)) { fBest = d; iBest = i; bImproved = true; }
    }
    for (uint32_t i : n.aTriangles)
    {
        const Triangle &t = aTriangles[i];
        float d;
        if (oRay.Intersect(t.a, t.b, t.c, t.normal, d, bCull) && d < fBest) { fBest = d; iBest = i; bImproved = true; }
    }
    return bImproved;
}

bool Octree::CheckIntersection( const Ray3 &oRay, bool bCull )
{
    iLastCheckIntersectionDepth = 0;
    iLastCheckIntersectionTestCount = 0;
    if (aNodes.IsEmpty()) return false;

    float d;
    if (!oRay.Intersect(aNodes[0].oBounds, d))
    {
        iLastHit = kNone;
        return false;
    }
    if (iLastHit != kNone)
    {
        const Triangle &t = aTriangles[iLastHit];
        if (oRay.Intersect(t.a, t.b, t.c, t.normal, d, bCull)) return true;
    }
    return CheckIntersectionRecursive(0, oRay, bCull);
}

bool Octree::CheckIntersectionRecursive( uint32_t iNode, const Ray3 &oRay, bool bCull )
{
    ++iLastCheckIntersectionDepth;
    const Node &n = aNodes[iNode];
    for (uint32_t i : n.aTriangles)
    {
        const Triangle &t = aTriangles[i];
        float d;
        ++iLastCheckIntersectionTestCount;
        if (oRay.Intersect(t.a, t.b, t.c, t.normal, d, bCull)) { iLastHit = i; return true; }
    }
    if (VisitUpper(n, oRay) && CheckIntersectionRecursive(n.iUpperChild, oRay, bCull)) return true;
    if (VisitLower(n, oRay) && CheckIntersectionRecursive(n.iLowerChild, oRay, bCull)) return true;
    return false;
}

}} // namespace Corvane::EngineCore
