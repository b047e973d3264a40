// The read side of the navigation mesh: the A* path search over the node links, nearest-node
// look-ups, random nodes, the nearest point on the links, node normals and switching nodes off in
// a box. The path search keeps its open list and node marks between searches so that it allocates
// nothing once the open list has grown; its tie-breaking follows the heap rules below exactly, so
// equal-cost paths come out the same on every run.

#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Math.h"

#include <cfloat>
#include <cmath>

namespace Corvane { namespace EngineCore {

// --- Open list: a binary heap on the estimated cost, root 0, parent j / 2, children 2d, 2d + 1 -----

void SceneNavigationManager::OpenListSiftDown( uint32_t d )
{
    const uint32_t n = aOpenList.GetCount();
    for (;;)
    {
        uint32_t c = d;
        if (2 * d + 1 < n)
        {
            if (aOpenList[2 * d]->fTotalCost <= aOpenList[d]->fTotalCost)     c = 2 * d;
            if (aOpenList[2 * d + 1]->fTotalCost <= aOpenList[c]->fTotalCost) c = 2 * d + 1;
        }
        else if (2 * d < n)
        {
            if (aOpenList[2 * d]->fTotalCost <= aOpenList[d]->fTotalCost)     c = 2 * d;
            else return;
        }
        if (c == d) return;
        aOpenList.Swap(d, c);
        d = c;
    }
}

// After an append equal costs move up; after a cost decrease only strictly greater parents swap
void SceneNavigationManager::OpenListSiftUp( uint32_t j, bool bStrict )
{
    while (j != 0)
    {
        const float fParent = aOpenList[j / 2]->fTotalCost, fCost = aOpenList[j]->fTotalCost;
        if (bStrict ? !(fParent > fCost) : !(fParent >= fCost)) return;
        aOpenList.Swap(j, j / 2);
        j /= 2;
    }
}

// --- Path search ------------------------------------------------------------------------------------

bool SceneNavigationManager::FindPath( uint32_t iStart, uint32_t iGoal, Array<uint32_t, kMemNavigation> &aPath )
{
    const uint32_t iCount = aNodes.GetCount();
    if (iStart >= iCount || iGoal >= iCount) return false;
    if (iStart == iGoal) return true;

    // Marks that are neither the open nor the closed one belong to earlier searches
    iOpenStamp   = uint8_t(iOpenStamp + 2);
    iClosedStamp = uint8_t(iClosedStamp + 2);
    if (iClosedStamp == 255)
    {
        for (Node &n : aNodes) n.iSearchStamp = 0;
        iOpenStamp   = 2;
        iClosedStamp = 3;
    }

    static constexpr float kStepCost[kDirectionCount] = { 10, 10, 10, 10, 14, 14, 14, 14 };
    Node *const pNodes = aNodes.GetData();
    Node *const pGoal  = &pNodes[iGoal];
    Node *const pStart = &pNodes[iStart];
    pStart->fTotalCost = pStart->fCost = pStart->fEstimate = 0.0f;
    pStart->pParent    = nullptr;
    aOpenList.RemoveAll(false);
    aOpenList.Add(pStart);

    while (!aOpenList.IsEmpty())
    {
        Node *const pCurrent = aOpenList[0];
        pCurrent->iSearchStamp = iClosedStamp;
        if (aOpenList.GetCount() > 1) aOpenList.Swap(0, aOpenList.GetCount() - 1);
        aOpenList.RemoveLast();
        OpenListSiftDown(0);

        for (uint32_t d = 0; d < kDirectionCount; ++d)
        {
            const uint32_t k = pCurrent->aNeighbours[d];
            if (k >= iCount) continue;                              // none, or a link the mesh does not hold
            Node *const pNext = &pNodes[k];
            if (pNext->iSearchStamp == iClosedStamp) continue;
            if (pNext->iFlags & kNodeFlagDisabled) continue;
            if ((pNext->iFlags & kNodeFlagInUse) && pNext != pGoal) continue;

            const float g = pCurrent->fCost + kStepCost[d];
            if (pNext->iSearchStamp == iOpenStamp)
            {
                if (pNext->fCost > g)
                {
                    pNext->fCost   = g;
                    pNext->pParent = pCurrent;
                    uint32_t j = 0;
                    while (j < aOpenList.GetCount() && aOpenList[j] != pNext) ++j;
                    pNext->fTotalCost = g + pNext->fEstimate;
                    if (j < aOpenList.GetCount()) OpenListSiftUp(j, true);   // absent only when the list could not grow
                }
            }
            else
            {
                const uint32_t j = aOpenList.Add(pNext);
                pNext->fCost      = g;
                pNext->fEstimate  = 10.0f * (std::fabs(pNext->vPosition.z - pGoal->vPosition.z) + std::fabs(pNext->vPosition.x - pGoal->vPosition.x));
                pNext->pParent    = pCurrent;
                pNext->fTotalCost = pNext->fCost + pNext->fEstimate;
                if (j < aOpenList.GetCount()) OpenListSiftUp(j, false);
                pNext->iSearchStamp = iOpenStamp;
            }
        }

        if (pGoal->iSearchStamp == iOpenStamp)
        {
            for (const Node *p = pGoal; p != nullptr; p = p->pParent) aPath.Add(uint32_t(p - pNodes));
            return true;
        }
    }
    return false;
}

// --- Nearest nodes --------------------------------------------------------------------------------

uint32_t SceneNavigationManager::FindNearestNodeUsingLookupTable( const Vector3 &p ) const
{
    const uint32_t iEntries = aLookupTable.GetCount();
    if (iEntries == 0) return kNoNode;

    // The column: the bracketing pair's nearer x, else the first or the last column
    uint32_t iColumn = iEntries - 1;
    if (aLookupTable[0].fX >= p.x) iColumn = 0;
    else
    {
        for (uint32_t i = 0; i + 1 < iEntries; ++i)
        {
            const float a = aLookupTable[i].fX, b = aLookupTable[i + 1].fX;
            if (a <= p.x && p.x <= b)
            {
                iColumn = std::fabs(a - p.x) < std::fabs(b - p.x) ? i : i + 1;
                break;
            }
        }
    }

    // The row, by bisection in z over the column's run
    const NodeLookupInfo &e = aLookupTable[iColumn];
    const uint32_t iCount = aNodes.GetCount();
    if (e.iCount == 0 || e.iFirst >= iCount || e.iCount > iCount - e.iFirst) return kNoNode;
    uint32_t lo = e.iFirst, hi = e.iFirst + e.iCount - 1, s;
    if (aNodes[lo].vPosition.z >= p.z)      s = lo;
    else if (aNodes[hi].vPosition.z <= p.z) s = hi;
    else
    {
        while (lo + 1 != hi)
        {
            const uint32_t mid = (lo + hi) / 2;
            if (aNodes[mid].vPosition.z < p.z) lo = mid;
            else                               hi = mid;
        }
        // The two takes once more, then the nearer of the last pair
        if (aNodes[lo].vPosition.z >= p.z)      s = lo;
        else if (aNodes[hi].vPosition.z <= p.z) s = hi;
        else s = std::fabs(aNodes[lo].vPosition.z - p.z) <= std::fabs(aNodes[hi].vPosition.z - p.z) ? lo : hi;
    }

    // The height: the other floors of the same grid point follow the taken node
    const Vector3 &vS = aNodes[s].vPosition;
    uint32_t iBest = s;
    float fBest = std::fabs(vS.y - p.y);
    for (uint32_t i = s + 1; i < iCount; ++i)
    {
        const Vector3 &v = aNodes[i].vPosition;
        if (!(std::fabs(v.x - vS.x) < 1e-6f && std::fabs(v.z - vS.z) < 1e-6f)) break;
        const float f = std::fabs(v.y - p.y);
        if (f < fBest) { fBest = f; iBest = i; }
    }
    return iBest;
}

uint32_t SceneNavigationManager::FindNearestNodeUsingBruteForce( const Vector3 &p ) const
{
    uint32_t iBest = kNoNode;
    float fBest = FLT_MAX;
    for (uint32_t i = 0; i < aNodes.GetCount(); ++i)
    {
        if (aNodes[i].iFlags & kNodeFlagDisabled) continue;
        const float f = aNodes[i].vPosition.SqrDistTo(p);
        if (f < fBest) { fBest = f; iBest = i; }
    }
    return iBest;
}

uint32_t SceneNavigationManager::FindNearestNode( const Vector3 &p ) const
{
    const uint32_t i = FindNearestNodeUsingLookupTable(p);
    if (i != kNoNode && (aNodes[i].iFlags & kNodeFlagDisabled)) return FindNearestNodeUsingBruteForce(p);
    return i;
}

uint32_t SceneNavigationManager::FindNearestNodeInCluster( const Vector3 &p, uint32_t iCluster ) const
{
    if (iCluster == kNoNode) return FindNearestNode(p);
    if (iCluster >= aClusters.GetCount()) return kNoNode;
    uint32_t iBest = kNoNode;
    float fBest = FLT_MAX;
    for (uint32_t i : aClusters[iCluster].aNodes)
    {
        if (i >= aNodes.GetCount() || (aNodes[i].iFlags & kNodeFlagDisabled)) continue;
        const float f = aNodes[i].vPosition.SqrDistTo(p);
        if (f < fBest) { fBest = f; iBest = i; }
    }
    return iBest;
}

// --- Random nodes: the scaling leaves the last index all but never drawn ----------------------------

uint32_t SceneNavigationManager::FindRandomNode( ) const
{
    const uint32_t n = aNodes.GetCount();
    if (n == 0) return kNoNode;
    const float r = float(Math::NextRandom()) * (1.0f / 2147483648.0f);
    const uint32_t i = uint32_t(r * float(n - 1));
    return i < n ? i : n - 1;
}

uint32_t SceneNavigationManager::FindRandomNodeInCluster( uint32_t iCluster ) const
{
    if (iCluster == kNoNode) return FindRandomNode();
    if (aNodes.IsEmpty() || iCluster >= aClusters.GetCount()) return kNoNode;
    const Array<uint32_t, kMemNavigation> &a = aClusters[iCluster].aNodes;
    if (a.IsEmpty()) return kNoNode;
    uint32_t k = uint32_t(Math::Rand(float(a.GetCount() - 1)));
    if (k >= a.GetCount()) k = a.GetCount() - 1;
    return a[k] < aNodes.GetCount() ? a[k] : kNoNode;
}

// --- Points and normals ---------------------------------------------------------------------------

bool SceneNavigationManager::FindNearestPoint( const Vector3 &p, Vector3 &vResult ) const
{
    const uint32_t i = FindNearestNode(p);
    if (i >= aNodes.GetCount()) return false;
    const Node &n = aNodes[i];
    vResult = n.vPosition;
    float fBest = n.vPosition.DistTo(p);
    for (uint32_t d = 0; d < kDirectionCount; ++d)
    {
        const uint32_t k = n.aNeighbours[d];
        if (k >= aNodes.GetCount()) continue;
        const Vector3 v = p.ClosestPointOnSegment(n.vPosition, aNodes[k].vPosition);
        const float f = v.DistTo(p);
        if (f < fBest) { fBest = f; vResult = v; }
    }
    return true;
}

Vector3 SceneNavigationManager::GetNodeNormalVector( uint32_t i ) const
{
    const Vector3 vUp(0.0f, 1.0f, 0.0f);
    if (i >= aNodes.GetCount()) return vUp;
    const Node &n = aNodes[i];
    static constexpr uint32_t kPairs[4][2] = { { kN, kE }, { kE, kS }, { kS, kW }, { kW, kN } };
    Vector3 vSum(0.0f, 0.0f, 0.0f);
    for (const auto &pair : kPairs)
    {
        const uint32_t a = n.aNeighbours[pair[0]], b = n.aNeighbours[pair[1]];
        if (a >= aNodes.GetCount() || b >= aNodes.GetCount()) continue;
        const Vector3 u = (n.vPosition - aNodes[a].vPosition).Normalized();
        const Vector3 v = (aNodes[b].vPosition - n.vPosition).Normalized();
        vSum += u.CrossProduct(v);
    }
    if (vSum.x == 0.0f && vSum.y == 0.0f && vSum.z == 0.0f) return vUp;
    return vSum.Normalized();
}

void SceneNavigationManager::EnableNodesInBox( const Box &oBox, bool bEnable )
{
    for (uint32_t i = 0; i < aNodes.GetCount(); ++i)
        if (oBox.Contains(aNodes[i].vPosition)) SetNodeDisabledAt(i, !bEnable);
}

}} // namespace Corvane::EngineCore
