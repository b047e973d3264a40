// Building the navigation mesh: sampling shape objects with vertical rays, removing nodes, the
// remesh pipeline (sort, clean, connect, border, lookup table, clusters, integrity) and the
// navigation section of the scene file.

#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Ray3.h"
#include "EngineCore/LowLevel/Core/Timer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <algorithm>

namespace Corvane { namespace EngineCore {

float SceneNavigationManager::fNodeTolerance = 0.25f;

namespace {

constexpr uint32_t kNodeRecordSize      = 72;                       // the sizes the memory report counts
constexpr uint32_t kLookupRecordSize    = 12;
constexpr uint32_t kSampleAttempts      = 16;
constexpr uint16_t kLoadedFlagsMask     = 0xFCFF;                   // in use and disabled cleared
constexpr uint32_t kLoadBlockSize       = 16384;                    // bytes read at once from a binary section

// Little-endian values of the navigation section
uint16_t LoadU16( const uint8_t *p )    { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t LoadU32( const uint8_t *p )    { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
float    LoadF32( const uint8_t *p )    { const uint32_t u = LoadU32(p); float f; std::memcpy(&f, &u, 4); return f; }

void LogStep( const char *pText )
{
    Log::Message(1, pText);
    Kernel::GetInstance()->RefreshEditorUI();
}

void LogStepEnd( const char *pFormat, Timer &oTimer )
{
    oTimer.Update();
    Log::MessageF(1, pFormat, int(oTimer.GetElapsed()));
    Kernel::GetInstance()->RefreshEditorUI();
}

// First and last multiples of p for a box running from m to M along one axis
float FirstLatticeValue( float m, float p )
{
    if (m > 0.0f) return p * (std::ceil(m / p) - 2.0f);
    return p * std::min(0.0f, std::floor(m / p) + 1.0f);
}

float LastLatticeValue( float M, float p )
{
    if (M > 0.0f) return p * (std::ceil(M / p) - 1.0f);
    return p * (std::min(0.0f, std::floor(M / p) + 1.0f) + 1.0f);
}

// The position of a node and its index, for sorting
struct NodeSortKey { float x, y, z; uint32_t iNode; };

// NodeSortFunc(u, v) <= 0 on keys, without branches: the merge's choice is unpredictable
inline bool KeyGoesFirst( const NodeSortKey &u, const NodeSortKey &v, float e )
{
    const bool bLessX = u.x < v.x - e, bMoreX = u.x > v.x + e;
    const bool bLessZ = u.z < v.z - e, bMoreZ = u.z > v.z + e;
    const bool bHigherY = u.y > v.y + e, bLowerY = u.y < v.y - e;
    const bool bNotMoreX = !bMoreX, bNotMoreZ = !bMoreZ, bNotLowerY = !bLowerY;
    return bLessX | (bNotMoreX & (bLessZ | (bNotMoreZ & (bHigherY | bNotLowerY))));
}

// Top-down: the left half takes n / 2 and a tie keeps the left key. The left half is set aside in
// the scratch (n / 2 keys) and merged with the right half into place.
void MergeSortNodeKeys( NodeSortKey *b, uint32_t n, NodeSortKey *pScratch, float e )
{
    if (n <= 1) return;
    if (n == 2)
    {
        if (!KeyGoesFirst(b[0], b[1], e)) std::swap(b[0], b[1]);
        return;
    }
    const uint32_t n1 = n / 2;
    MergeSortNodeKeys(b, n1, pScratch, e);
    MergeSortNodeKeys(b + n1, n - n1, pScratch, e);
    std::memcpy(pScratch, b, size_t(n1) * sizeof(NodeSortKey));
    const NodeSortKey *pLeft = pScratch, *pLeftEnd = pScratch + n1, *pRight = b + n1, *pRightEnd = b + n;
    NodeSortKey *t = b;
    while (pLeft < pLeftEnd && pRight < pRightEnd)
    {
        const bool bLeft = KeyGoesFirst(*pLeft, *pRight, e);
        *t++ = bLeft ? *pLeft : *pRight;
        pLeft += bLeft;
        pRight += !bLeft;
    }
    if (pLeft < pLeftEnd) std::memcpy(t, pLeft, size_t(pLeftEnd - pLeft) * sizeof(NodeSortKey));
}

// One merge of a left run (set aside in the scratch) with the right run into place
struct NodeKeyMerge
{
    const NodeSortKey  *pLeft;
    const NodeSortKey  *pLeftEnd;
    const NodeSortKey  *pRight;
    const NodeSortKey  *pRightEnd;
    NodeSortKey        *t;

    bool    IsOpen  ( ) const                                   { return pLeft < pLeftEnd && pRight < pRightEnd; }
    void    Step    ( float e )
    {
        const bool bLeft = KeyGoesFirst(*pLeft, *pRight, e);
        *t++ = bLeft ? *pLeft : *pRight;
        pLeft += bLeft;
        pRight += !bLeft;
    }
    void    Finish  ( float e )
    {
        while (IsOpen()) Step(e);
        if (pLeft < pLeftEnd) std::memcpy(t, pLeft, size_t(pLeftEnd - pLeft) * sizeof(NodeSortKey));
    }
};

NodeKeyMerge StartNodeKeyMerge( NodeSortKey *b, uint32_t n, NodeSortKey *pScratch )
{
    const uint32_t n1 = n / 2;
    std::memcpy(pScratch, b, size_t(n1) * sizeof(NodeSortKey));
    return NodeKeyMerge{ pScratch, pScratch + n1, b + n1, b + n, b };
}

// Sorts two runs exactly as MergeSortNodeKeys sorts each. Their sizes differ by one at most, and so
// do those of their halves, so the two split trees keep in step down to runs of three keys; each
// merge of one run goes along with the matching merge of the other, as one merge is a chain of
// dependent choices and two chains overlap. Each run needs a scratch of half its size.
void MergeSortNodeKeyPair( NodeSortKey *b, uint32_t nb, NodeSortKey *pScratchB, NodeSortKey *c, uint32_t nc, NodeSortKey *pScratchC, float e )
{
    if (nb <= 3 || nc <= 3)
    {
        MergeSortNodeKeys(b, nb, pScratchB, e);
        MergeSortNodeKeys(c, nc, pScratchC, e);
        return;
    }
    const uint32_t nb1 = nb / 2, nc1 = nc / 2;
    MergeSortNodeKeyPair(b, nb1, pScratchB, c, nc1, pScratchC, e);
    MergeSortNodeKeyPair(b + nb1, nb - nb1, pScratchB, c + nc1, nc - nc1, pScratchC, e);
    NodeKeyMerge x = StartNodeKeyMerge(b, nb, pScratchB), y = StartNodeKeyMerge(c, nc, pScratchC);
    while (x.IsOpen() && y.IsOpen())
    {
        x.Step(e);
        y.Step(e);
    }
    x.Finish(e);
    y.Finish(e);
}

// The order of MergeSortNodeKeys, its two halves sorted side by side; the scratch holds n / 2 keys
void SortNodeKeys( NodeSortKey *b, uint32_t n, NodeSortKey *pScratch, float e )
{
    if (n <= 3)
    {
        MergeSortNodeKeys(b, n, pScratch, e);
        return;
    }
    const uint32_t n1 = n / 2;
    MergeSortNodeKeyPair(b, n1, pScratch, b + n1, n - n1, pScratch + n1 / 2, e);
    StartNodeKeyMerge(b, n, pScratch).Finish(e);
}

SceneNavigationManager::Node NewNode( const Vector3 &v )
{
    SceneNavigationManager::Node n;
    n.iCluster = SceneNavigationManager::kNoNode;
    n.vPosition = v;
    return n;
}

// One candidate of a node's link scans; false ends the scan direction
bool VisitConnectCandidate( SceneNavigationManager::Node &a, uint32_t &iLinks, const Vector3 &v, uint32_t k, float p, float e )
{
    using M = SceneNavigationManager;
    const Vector3 &u = a.vPosition;
    if (!(std::fabs(u.y - v.y) < p)) return true;
    auto Near = [e]( float f ) { return std::fabs(f) < e; };
    auto Set = [&]( M::Direction d ) { a.aNeighbours[d] = k; ++iLinks; };
    if (Near(u.z - v.z))
    {
        if (Near(u.x + p - v.x)) Set(M::kE);
        if (Near(u.x - p - v.x)) Set(M::kW);
    }
    else if (Near(u.x - v.x))
    {
        if (Near(u.z + p - v.z)) Set(M::kS);
        if (Near(u.z - p - v.z)) Set(M::kN);
    }
    else if (Near(u.x + p - v.x))
    {
        if (Near(u.z + p - v.z)) Set(M::kSE);
        if (Near(u.z - p - v.z)) Set(M::kNE);
    }
    else if (Near(u.x - p - v.x))
    {
        if (Near(u.z + p - v.z)) Set(M::kSW);
        if (Near(u.z - p - v.z)) Set(M::kNW);
    }
    else return false;
    return true;
}

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A run of consecutive sorted nodes whose x spread stays below the tolerance
struct ConnectColumn
{
    uint32_t    iFirst          = 0;
    uint32_t    iEnd            = 0;
    float       fMinX           = 0.0f;
    float       fMaxX           = 0.0f;
    float       fLeastXFrom     = 0.0f;                             // least x of this and the later columns
    float       fGreatestXTo    = 0.0f;                             // greatest x of this and the earlier ones
    bool        bFinite         = true;                             // false: one node whose x is not finite
    bool        bOrderedZ       = true;                             // z finite and never decreasing
};

enum ConnectColumnKind { kColumnNear, kColumnFar, kColumnMixed };

// Near: every x is near one of the node's three column x's (x, x + p, x - p), so no node ends the
// scan. Far: no x is near any of them, so no node sets a link. The float differences grow
// monotonically with x, so the column's extremes decide for all of its nodes.
ConnectColumnKind ClassifyConnectColumn( const ConnectColumn &c, float x, float xE, float xW, float e )
{
    if (!c.bFinite) return kColumnMixed;
    auto NearAll = [&]( float t ) { return std::fabs(t - c.fMinX) < e && std::fabs(t - c.fMaxX) < e; };
    if (NearAll(x) || NearAll(xE) || NearAll(xW)) return kColumnNear;
    auto FarAll = [&]( float t ) { return t - c.fMaxX >= e || t - c.fMinX <= -e; };
    if (FarAll(x) && FarAll(xE) && FarAll(xW)) return kColumnFar;
    return kColumnMixed;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Simple operations

void SceneNavigationManager::Clear( )
{
    aNodes.RemoveAll(true);
    aLookupTable.RemoveAll(true);
    aOpenList.RemoveAll(true);
    iOpenStamp = 2;
    iClosedStamp = 3;
}

void SceneNavigationManager::SetPrecision( float f )
{
    if (std::fabs(f - fPrecision) < 1e-6f) return;
    fPrecision = f;
    Clear();
}

void SceneNavigationManager::Copy( const SceneNavigationManager &o )
{
    if (&o == this) return;
    aNodes = o.aNodes;
    aLookupTable = o.aLookupTable;
    aClusters = o.aClusters;
    fPrecision = o.fPrecision;
    // The other mesh's search marks mean nothing against ours: a node could pass for open or closed
    for (Node &n : aNodes) { n.iSearchStamp = 0; n.pParent = nullptr; }
}

uint32_t SceneNavigationManager::ComputeSystemMemoryUsed( ) const
{
    return aNodes.GetCount() * kNodeRecordSize + aLookupTable.GetCount() * kLookupRecordSize;
}

int SceneNavigationManager::NodeSortFunc( const Node *a, const Node *b )
{
    const float e = fNodeTolerance;
    const Vector3 &u = a->vPosition, &v = b->vPosition;
    if (u.x < v.x - e) return -1;
    if (u.x > v.x + e) return 1;
    if (u.z < v.z - e) return -1;
    if (u.z > v.z + e) return 1;
    if (u.y > v.y + e) return -1;
    if (u.y < v.y - e) return 1;
    return 0;
}

// ------------------------------------------------------------------------------------------------
// Sampling and removal

bool SceneNavigationManager::Add( Object *pObject )
{
    Array<Object *, 0> a;
    a.Add(pObject);
    return Add(a);
}

bool SceneNavigationManager::Add( const Array<Object *, 0> &aObjects )
{
    bool bSampled = false;
    for (Object *p : aObjects)
        if (SampleObject(p)) bSampled = true;
    return bSampled ? Remesh() : false;
}

bool SceneNavigationManager::SampleObject( Object *pObject )
{
    if (pObject == nullptr || !(pObject->GetType() & Object::kTypeShape)) return false;
    const ObjectShapeAttributes *pShape = pObject->GetShapeAttributes();
    if (pShape == nullptr) return false;
    const Box &b = pObject->GetBoundingBox();
    const float D = (b.min - b.max).Length();
    const float cy = (b.min.y + b.max.y) * 0.5f;
    const float fTop = cy + D;
    const float p = fPrecision;
    if (!(p > 0.0f) || !std::isfinite(D)) return true;
    const float x0 = FirstLatticeValue(b.min.x, p), x1 = LastLatticeValue(b.max.x, p);
    const float z0 = FirstLatticeValue(b.min.z, p), z1 = LastLatticeValue(b.max.z, p);
    const float e = 0.25f * p;
    for (float x = x0; x <= x1 + e; x += p)
        for (float z = z0; z <= z1 + e; z += p)
            for (uint32_t iAttempt = 0; iAttempt < kSampleAttempts; ++iAttempt)
            {
                const float xj = Math::GaussianRand(x, 0.1f * p);
                const float zj = Math::GaussianRand(z, 0.1f * p);
                uint32_t iSubset = 0;
                float d = 0.0f;
                if (!pShape->SearchNearestIntersectingMeshSubset(Ray3(Vector3(xj, fTop, zj), Vector3(xj, fTop - 2.0f * D, zj)), iSubset, &d, nullptr))
                    continue;
                aNodes.Add(NewNode(Vector3(x, fTop - Math::Sqrt(d), z)));
                break;
            }
    return true;
}

bool SceneNavigationManager::Remove( Object *pObject )
{
    if (pObject == nullptr || !(pObject->GetType() & Object::kTypeShape)) return false;
    const ObjectShapeAttributes *pShape = pObject->GetShapeAttributes();
    if (pShape == nullptr) return false;
    const Box &b = pObject->GetBoundingBox();
    const float D = (b.min - b.max).Length();
    const float cy = (b.min.y + b.max.y) * 0.5f;
    for (uint32_t i = 0; i < aNodes.GetCount(); )
    {
        const Vector3 &v = aNodes[i].vPosition;
        uint32_t iSubset = 0;
        float d = 0.0f;
        if (pShape->SearchNearestIntersectingMeshSubset(Ray3(Vector3(v.x, cy + D, v.z), Vector3(v.x, cy - D, v.z)), iSubset, &d, nullptr))
            aNodes.RemoveAt(i);
        else ++i;
    }
    return Remesh();
}

bool SceneNavigationManager::RemoveSelection( )
{
    for (uint32_t i = aNodes.GetCount(); i-- > 0; )
        if (aNodes[i].iSelection & kNodeSelected) aNodes.RemoveAt(i);
    return Remesh();
}

// ------------------------------------------------------------------------------------------------
// Remesh

bool SceneNavigationManager::Remesh( )
{
    Timer t;
    LogStep("Navigation mesh : sorting nodes...");
    t.Reset();
    SortNodes();
    LogStepEnd("Navigation mesh : sorted nodes in %ds", t);

    LogStep("Navigation mesh : cleaning nodes...");
    t.Reset();
    CleanNodes();
    LogStepEnd("Navigation mesh : cleaned nodes in %ds", t);

    LogStep("Navigation mesh : connecting nodes...");
    t.Reset();
    BuildConnectedNodes();
    LogStepEnd("Navigation mesh : connected nodes in %ds", t);

    LogStep("Navigation mesh : finding border nodes...");
    t.Reset();
    FindBorderNodes();
    LogStepEnd("Navigation mesh : found border nodes in %ds", t);

    LogStep("Navigation mesh : building lookup table...");
    t.Reset();
    BuildLookupTable();
    LogStepEnd("Navigation mesh : built lookup table in %ds", t);

    LogStep("Navigation mesh : building clusters table...");
    t.Reset();
    BuildClusterTable();
    LogStepEnd("Navigation mesh : built clusters table in %ds", t);

    LogStep("Navigation mesh : checking integrity...");
    t.Reset();
    CheckIntegrity(true);
    LogStepEnd("Navigation mesh : checked integrity in %ds", t);

    Log::MessageF(1, "Navigation mesh updated : %d nodes (%dKo+%dKo)", int(aNodes.GetCount()),
                  int(aNodes.GetCount() * kNodeRecordSize / 1024), int(aLookupTable.GetCount() * kLookupRecordSize / 1024));
    Kernel::GetInstance()->RefreshEditorUI();
    return true;
}

void SceneNavigationManager::SortNodes( )
{
    fNodeTolerance = 0.25f * fPrecision;
    const uint32_t n = aNodes.GetCount();
    if (n < 2) return;
    // The order has a tolerance, so it is not a strict weak order: a plain top-down merge sort (the
    // left half takes n / 2, ties keep the left element) copes with that and gives the same order
    // on every platform. It sorts small keys, then moves each node once.
    Array<NodeSortKey, kMemNavigation> aKeys, aScratch;
    aKeys.Reserve(n);
    aKeys.AddEmpty(n, false);
    aScratch.Reserve(n / 2);
    aScratch.AddEmpty(n / 2, false);
    for (uint32_t i = 0; i < n; ++i)
    {
        const Vector3 &v = aNodes[i].vPosition;
        aKeys[i] = NodeSortKey{ v.x, v.y, v.z, i };
    }
    SortNodeKeys(&aKeys[0], n, &aScratch[0], fNodeTolerance);
    // Slot i takes the node at aFrom[i]: follow each cycle of that permutation in place, marking a
    // slot done by pointing it at itself. The indices alone stay in cache while the walk goes from
    // one random node to the next, so a second walk a few steps ahead fetches the nodes early.
    Array<uint32_t, kMemNavigation> aFrom;
    aFrom.Reserve(n);
    aFrom.AddEmpty(n, false);
    for (uint32_t i = 0; i < n; ++i) aFrom[i] = aKeys[i].iNode;
    aKeys.RemoveAll(true);
    aScratch.RemoveAll(true);
    constexpr uint32_t kAhead = 8;
    auto Fetch = [this]( uint32_t k )
    {
        const char *p = reinterpret_cast<const char *>(&aNodes[k]);
        __builtin_prefetch(p);
        __builtin_prefetch(p + sizeof(Node) - 1);
    };
    for (uint32_t i = 0; i < n; ++i)
    {
        if (aFrom[i] == i) continue;
        const Node oFirst = aNodes[i];
        uint32_t iAhead = i;
        for (uint32_t s = 0; s < kAhead; ++s)
        {
            iAhead = aFrom[iAhead];
            if (iAhead == i) break;
            Fetch(iAhead);
        }
        uint32_t j = i;
        for (;;)
        {
            const uint32_t k = aFrom[j];
            aFrom[j] = j;
            if (k == i) { aNodes[j] = oFirst; break; }
            if (iAhead != i)
            {
                iAhead = aFrom[iAhead];
                if (iAhead != i) Fetch(iAhead);
            }
            aNodes[j] = aNodes[k];
            j = k;
        }
    }
}

void SceneNavigationManager::CleanNodes( )
{
    const uint32_t n = aNodes.GetCount();
    const float e = fNodeTolerance;
    const float fMerge = 1.6f * fPrecision;
    Array<uint8_t, kMemNavigation> aRemoved;
    aRemoved.Reserve(n);
    for (uint32_t i = 0; i < n; ++i) aRemoved.Add(0);
    for (uint32_t i = 0; i < n; ++i)
    {
        if (aRemoved[i]) continue;
        Node &a = aNodes[i];
        a.iFlags = 0;
        a.iCluster = kNoNode;
        for (uint32_t &k : a.aNeighbours) k = kNoNode;
        for (uint32_t j = i + 1; j < n; ++j)
        {
            if (aRemoved[j]) continue;
            const Vector3 &b = aNodes[j].vPosition;
            if (!(std::fabs(a.vPosition.x - b.x) < e) || !(std::fabs(a.vPosition.z - b.z) < e)) break;
            if (a.vPosition.y - b.y < fMerge) aRemoved[j] = 1;
        }
    }
    uint32_t o = 0;
    for (uint32_t i = 0; i < n; ++i)
        if (!aRemoved[i]) aNodes[o++] = aNodes[i];
    if (o < n) aNodes.RemoveAt(o, n - o);
}

// The links of a node come from two scans of the sorted nodes, forward then backward from it. Each
// candidate within a cell of height either sets a link (later matches overwrite and still count,
// eight counts end both scans), or lies in the node's row or one of the three columns around it and
// is passed, or ends the scan. Walking every candidate costs a whole column and the next one per
// node, so the nodes are split into runs of nearly equal x ("columns", spread below the tolerance):
// a column wholly within one of the three x's holds no scan end, and only its candidates within
// about two tolerances of z - p, z or z + p can set a link, found by a galloping search on z (on
// running extremes of z where it is out of order); a column wholly outside the three x's can only
// end the scan; a scan stops
// as soon as no later column can set a link. Other columns are walked. The candidates skipped are
// exactly those whose visit changes nothing, so the links equal those of the full scans.
bool SceneNavigationManager::BuildConnectedNodes( )
{
    const uint32_t n = aNodes.GetCount();
    const float p = fPrecision, e = fNodeTolerance;
    for (Node &a : aNodes) a.iFlags = uint16_t(a.iFlags & ~kNodeFlagBorder);
    // No candidate is within height (p) or near anything (e): no links at all
    if (!(p > 0.0f) || !(e > 0.0f) || !std::isfinite(p) || !std::isfinite(e) || n < 2) return true;

    // Columns
    auto ColumnFrom = [&]( uint32_t i, ConnectColumn &c )       // fills the column that starts at i
    {
        c.iFirst = i;
        c.fMinX = c.fMaxX = aNodes[i].vPosition.x;
        c.bFinite = std::isfinite(c.fMinX);
        ++i;
        if (c.bFinite)
            for (; i < n; ++i)
            {
                const float x = aNodes[i].vPosition.x;
                if (!std::isfinite(x)) break;
                const float fMin = std::min(c.fMinX, x), fMax = std::max(c.fMaxX, x);
                if (!(fMax - fMin < e)) break;
                c.fMinX = fMin;
                c.fMaxX = fMax;
            }
        c.iEnd = i;
    };
    uint32_t iCount = 0;
    for (uint32_t i = 0; i < n; ++iCount)
    {
        ConnectColumn c;
        ColumnFrom(i, c);
        i = c.iEnd;
    }
    Array<ConnectColumn, kMemNavigation> aColumns;
    aColumns.Reserve(iCount);                                   // the array grows linearly otherwise
    // Columns whose z run up in order (as the sort leaves them) are searched on z itself; any other
    // gets running extremes: a maximum from the column start and a minimum to its end, without the
    // z's that are not finite (never near anything)
    bool bAnyUnordered = false;
    for (uint32_t i = 0; i < n; )
    {
        ConnectColumn c;
        ColumnFrom(i, c);
        i = c.iEnd;
        for (uint32_t k = c.iFirst; k < c.iEnd && c.bOrderedZ; ++k)
            c.bOrderedZ = std::isfinite(aNodes[k].vPosition.z) && (k == c.iFirst || aNodes[k - 1].vPosition.z <= aNodes[k].vPosition.z);
        bAnyUnordered |= !c.bOrderedZ;
        aColumns.Add(c);
    }
    Array<float, kMemNavigation> aMaxZ, aMinZ;
    if (bAnyUnordered)
    {
        aMaxZ.Reserve(n);
        aMaxZ.AddEmpty(n, false);
        aMinZ.Reserve(n);
        aMinZ.AddEmpty(n, false);
        for (const ConnectColumn &c : aColumns)
        {
            if (c.bOrderedZ) continue;
            float fMax = -kInfinity;
            for (uint32_t k = c.iFirst; k < c.iEnd; ++k)
            {
                const float z = aNodes[k].vPosition.z;
                if (std::isfinite(z) && z > fMax) fMax = z;
                aMaxZ[k] = fMax;
            }
            float fMin = kInfinity;
            for (uint32_t k = c.iEnd; k-- > c.iFirst; )
            {
                const float z = aNodes[k].vPosition.z;
                if (std::isfinite(z) && z < fMin) fMin = z;
                aMinZ[k] = fMin;
            }
        }
    }
    // For ending the scans: the least x of the columns from each one on, the greatest up to it
    const uint32_t iColumns = aColumns.GetCount();
    float fLeast = kInfinity;
    for (uint32_t g = iColumns; g-- > 0; )
    {
        if (aColumns[g].bFinite) fLeast = std::min(fLeast, aColumns[g].fMinX);
        aColumns[g].fLeastXFrom = fLeast;
    }
    float fGreatest = -kInfinity;
    for (ConnectColumn &c : aColumns)
    {
        if (c.bFinite) fGreatest = std::max(fGreatest, c.fMaxX);
        c.fGreatestXTo = fGreatest;
    }

    Array<uint32_t, kMemNavigation> aHints;                     // where each column's last window began
    aHints.Reserve(iColumns);
    aHints.AddEmpty(iColumns, false);
    for (uint32_t g = 0; g < iColumns; ++g) aHints[g] = aColumns[g].iFirst;

    uint32_t iOwn = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        while (aColumns[iOwn].iEnd <= i) ++iOwn;
        Node &a = aNodes[i];
        const Vector3 u = a.vPosition;
        // A node with a coordinate that is not finite is near nothing: it gets no links
        if (!std::isfinite(u.x) || !std::isfinite(u.y) || !std::isfinite(u.z)) continue;
        uint32_t iLinks = 0;
        const float xE = u.x + p, xW = u.x - p;
        // false ends the scan direction
        auto Step = [&]( uint32_t k ) { return iLinks < 8 && VisitConnectCandidate(a, iLinks, aNodes[k].vPosition, k, p, e); };
        // The index range [first, end) of a column holding every node whose z may be near t: the
        // first by galloping from a hint (the windows of successive nodes lie close together), the
        // end by walking the window
        auto Window = [&]( const ConnectColumn &c, float t, uint32_t iHint, uint32_t &iFirst, uint32_t &iEnd )
        {
            const double fLow = double(t) - 2.0 * double(e), fHigh = double(t) + 2.0 * double(e);
            const bool bOrdered = c.bOrderedZ;
            auto AtOrPast = [&]( uint32_t k ) { return double(bOrdered ? aNodes[k].vPosition.z : aMaxZ[k]) >= fLow; };
            uint32_t lo, hi, h = std::min(std::max(iHint, c.iFirst), c.iEnd - 1);   // columns are never empty
            if (AtOrPast(h))
            {
                hi = h;
                for (uint32_t iStep = 1; ; iStep *= 2)
                {
                    if (hi - c.iFirst < iStep) { lo = c.iFirst; break; }
                    if (!AtOrPast(hi - iStep)) { lo = hi - iStep + 1; break; }
                    hi -= iStep;
                }
            }
            else
            {
                lo = h + 1;
                hi = c.iEnd;
                for (uint32_t iStep = 1; lo < c.iEnd; iStep *= 2)
                {
                    const uint32_t m = c.iEnd - lo > iStep - 1 ? lo + iStep - 1 : c.iEnd - 1;
                    if (AtOrPast(m)) { hi = m; break; }
                    lo = m + 1;
                }
            }
            while (lo < hi) { const uint32_t m = lo + (hi - lo) / 2; if (AtOrPast(m)) hi = m; else lo = m + 1; }
            iFirst = lo;
            while (lo < c.iEnd && double(bOrdered ? aNodes[lo].vPosition.z : aMinZ[lo]) <= fHigh) ++lo;
            iEnd = lo;
        };
        const float aTargets[3] = { u.z - p, u.z, u.z + p };       // ascending, so are the windows
        // Visits one column between indices lo and hi (exclusive), forward or backward
        auto Scan = [&]( const ConnectColumn &c, uint32_t lo, uint32_t hi, bool bForward ) -> bool
        {
            switch (ClassifyConnectColumn(c, u.x, xE, xW, e))
            {
            case kColumnNear:
            {
                uint32_t aFirst[3], aEnd[3];
                uint32_t &iHint = aHints[uint32_t(&c - &aColumns[0])];
                if (&c == &aColumns[iOwn]) iHint = i;
                for (uint32_t j = 0; j < 3; ++j)
                {
                    Window(c, aTargets[j], j == 0 ? iHint : aFirst[j - 1], aFirst[j], aEnd[j]);
                    if (j == 0) iHint = aFirst[0];
                }
                for (uint32_t j = 0; j < 3; ++j)
                {
                    aFirst[j] = std::max(aFirst[j], lo);
                    aEnd[j] = std::min(aEnd[j], hi);
                }
                if (bForward)
                {
                    uint32_t iDone = lo;
                    for (uint32_t j = 0; j < 3; ++j)
                    {
                        for (uint32_t k = std::max(aFirst[j], iDone); k < aEnd[j]; ++k)
                            if (!Step(k)) return false;
                        iDone = std::max(iDone, aEnd[j]);
                    }
                }
                else
                {
                    uint32_t iDone = hi;
                    for (uint32_t j = 3; j-- > 0; )
                    {
                        for (uint32_t k = std::min(aEnd[j], iDone); k-- > aFirst[j]; )
                            if (!Step(k)) return false;
                        iDone = std::min(iDone, aFirst[j]);
                    }
                }
                return true;
            }
            case kColumnFar:                                        // sets nothing; only its first stop matters
            case kColumnMixed:
                if (bForward) { for (uint32_t k = lo; k < hi; ++k) if (!Step(k)) return false; }
                else          { for (uint32_t k = hi; k-- > lo; )  if (!Step(k)) return false; }
                return true;
            }
            return true;
        };
        auto NoLinkBeyond = [&]( float x, bool bForward )       // no column past x can set a link
        {
            if (bForward) return u.x - x <= -e && xE - x <= -e && xW - x <= -e;
            return u.x - x >= e && xE - x >= e && xW - x >= e;
        };
        // Forward: the rest of the own column, then the columns after it
        if (Scan(aColumns[iOwn], i + 1, aColumns[iOwn].iEnd, true))
            for (uint32_t g = iOwn + 1; g < iColumns; ++g)
            {
                const ConnectColumn &c = aColumns[g];
                if (NoLinkBeyond(c.fLeastXFrom, true) || !Scan(c, c.iFirst, c.iEnd, true)) break;
            }
        // Backward: the own column before the node, then the columns before it
        if (Scan(aColumns[iOwn], aColumns[iOwn].iFirst, i, false))
            for (uint32_t g = iOwn; g-- > 0; )
            {
                const ConnectColumn &c = aColumns[g];
                if (NoLinkBeyond(c.fGreatestXTo, false) || !Scan(c, c.iFirst, c.iEnd, false)) break;
            }
    }
    return true;
}

void SceneNavigationManager::UpdateBorderFlag( Node &n )
{
    const bool bBorder = n.aNeighbours[kN] == kNoNode || n.aNeighbours[kS] == kNoNode || n.aNeighbours[kE] == kNoNode || n.aNeighbours[kW] == kNoNode;
    n.iFlags = uint16_t(bBorder ? (n.iFlags | kNodeFlagBorder) : (n.iFlags & ~kNodeFlagBorder));
}

void SceneNavigationManager::FindBorderNodes( )
{
    for (Node &n : aNodes)
        if (n.aNeighbours[kN] == kNoNode || n.aNeighbours[kS] == kNoNode || n.aNeighbours[kE] == kNoNode || n.aNeighbours[kW] == kNoNode)
            n.iFlags = uint16_t(n.iFlags | kNodeFlagBorder);
}

bool SceneNavigationManager::BuildLookupTable( )
{
    aLookupTable.RemoveAll(true);
    const uint32_t n = aNodes.GetCount();
    if (n == 0) return true;
    const float fSplit = 0.25f * fPrecision;
    NodeLookupInfo c;
    c.fX = aNodes[0].vPosition.x;
    c.iFirst = 0;
    c.iCount = 1;
    for (uint32_t i = 1; i < n; ++i)
    {
        if (aNodes[i].vPosition.x - c.fX > fSplit)
        {
            aLookupTable.Add(c);
            c.fX = aNodes[i].vPosition.x;
            c.iFirst = i;
            c.iCount = 1;
        }
        else ++c.iCount;
    }
    aLookupTable.Add(c);
    return true;
}

bool SceneNavigationManager::BuildClusterTable( )
{
    aClusters.RemoveAll(true);
    const uint32_t n = aNodes.GetCount();
    // The fill reads the cluster of every linked node: kept in an array of their own they stay in
    // cache, where the 80-byte nodes would not. The nodes take theirs at the end.
    Array<uint32_t, kMemNavigation> aClusterOf;
    aClusterOf.Reserve(n);
    aClusterOf.AddEmpty(n, false);
    for (uint32_t &c : aClusterOf) c = kNoNode;
    // One scratch list with room for every node: a cluster may hold them all, and the array's
    // linear growth would copy a large list again and again.
    Array<uint32_t, kMemNavigation> aList;
    aList.Reserve(n);
    uint32_t iNext = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        if (aClusterOf[i] != kNoNode) continue;
        aList.RemoveAll(false);
        aList.Add(i);
        aClusterOf[i] = iNext++;
        BuildClusterTableRecursive(i, aList, aClusterOf);
        // Added empty, then filled: adding a filled record would copy its list twice
        if (aClusters.AddEmpty(1, true) != Array<NodeClusterInfo, kMemNavigation>::kInvalidIndex)
            aClusters.GetLast().aNodes = aList;
    }
    for (uint32_t i = 0; i < n; ++i) aNodes[i].iCluster = aClusterOf[i];
    return true;
}

// Depth-first, pre-order, links in the order N, S, E, W, NE, SE, NW, SW: the visiting order of a
// recursive fill, on a stack of its own so that one cluster may hold every node.
bool SceneNavigationManager::BuildClusterTableRecursive( uint32_t iNode, Array<uint32_t, kMemNavigation> &aList, Array<uint32_t, kMemNavigation> &aClusterOf )
{
    struct Frame { uint32_t iNode; uint32_t iDirection; };
    Array<Frame, kMemNavigation> aStack;                            // holds the deepest extent so far
    const uint32_t n = aNodes.GetCount();
    const Node *pNodes = aNodes.GetData();
    uint32_t *pClusterOf = aClusterOf.GetData();
    const uint32_t iCluster = pClusterOf[iNode];
    uint32_t iRoom = 64;                                            // doubled as the fill goes deeper
    aStack.Reserve(iRoom);
    aStack.Add(Frame{ iNode, 0 });
    uint32_t iDepth = 1;                                            // frames in use
    while (iDepth > 0)
    {
        // The next link of the top node that leads to a node not yet filled, if any
        Frame &f = aStack[iDepth - 1];
        const uint32_t *pLinks = pNodes[f.iNode].aNeighbours;
        uint32_t d = f.iDirection, k = kNoNode;
        while (d < kDirectionCount)
        {
            const uint32_t c = pLinks[d++];
            if (c < n && pClusterOf[c] == kNoNode) { k = c; break; }
        }
        if (k == kNoNode)
        {
            --iDepth;
            continue;
        }
        f.iDirection = d;
        pClusterOf[k] = iCluster;
        aList.Add(k);
        if (iDepth < aStack.GetCount()) aStack[iDepth] = Frame{ k, 0 };
        else
        {
            if (aStack.GetCount() >= iRoom)
            {
                aStack.Reserve(iRoom);
                iRoom *= 2;
            }
            aStack.Add(Frame{ k, 0 });
        }
        ++iDepth;
    }
    return true;
}

bool SceneNavigationManager::CheckIntegrity( bool bFix )
{
    bool bGood = true;
    const uint32_t n = aNodes.GetCount();
    for (Node &a : aNodes)
    {
        bool bBad = false;
        for (uint32_t &k : a.aNeighbours)
            if (k != kNoNode && k >= n)
            {
                bBad = true;
                if (bFix) k = kNoNode;
            }
        if (!bBad) continue;
        bGood = false;
        if (bFix) UpdateBorderFlag(a);
    }
    return bGood;
}

// ------------------------------------------------------------------------------------------------
// Navigation section

bool SceneNavigationManager::Save( File &oFile ) const
{
    oFile << (unsigned char)kSectionVersion << fPrecision << (unsigned int)aNodes.GetCount();
    for (const Node &n : aNodes)
    {
        oFile << (unsigned short)n.iFlags << n.vPosition.x << n.vPosition.y << n.vPosition.z;
        for (uint32_t k : n.aNeighbours) oFile << (unsigned int)k;
        oFile << (unsigned int)n.iCluster;
    }
    oFile << (unsigned int)aLookupTable.GetCount();
    for (const NodeLookupInfo &l : aLookupTable) oFile << l.fX << (unsigned int)l.iFirst << (unsigned int)l.iCount;
    oFile << (unsigned int)aClusters.GetCount();
    for (const NodeClusterInfo &c : aClusters)
    {
        oFile << (unsigned int)c.aNodes.GetCount();
        for (uint32_t i : c.aNodes) oFile << (unsigned int)i;
    }
    return true;
}

// Every count is checked against the bytes left before anything is reserved; a section that
// cannot hold what it announces leaves no mesh.
bool SceneNavigationManager::Load( File &oFile )
{
    auto Corrupted = [this]( )
    {
        Log::Warning(3, "Corrupted navigation mesh section");
        Clear();
        aClusters.RemoveAll(true);
        return false;
    };
    if (oFile.GetReadBytesLeft() < 1) return Corrupted();
    unsigned char v = 0;
    oFile >> v;
    if (v > kSectionVersion) v = kSectionVersion;
    if (v > 2)
    {
        if (oFile.GetReadBytesLeft() < 4) return Corrupted();
        oFile >> fPrecision;
    }
    if (oFile.GetReadBytesLeft() < 4) return Corrupted();
    unsigned int n = 0;
    oFile >> n;
    const uint32_t iNodeSize = 2 + 12 + 16 + (v > 3 ? 16 : 0) + (v > 5 ? 4 : 0);
    if (n > oFile.GetReadBytesLeft() / iNodeSize) return Corrupted();
    // A block already large enough is refilled rather than replaced: fresh memory costs a page
    // fault per page on its first touch. One more than twice too large is given back.
    aNodes.RemoveAll(false);
    if (aNodes.GetCapacity() / 2 > n) aNodes.FreeExtra();
    aNodes.Reserve(n);
    const uint32_t iLinks = v > 3 ? 8u : 4u;
    bool bLinksInRange = false;                                     // checked while decoding a binary section
    if (oFile.IsBinary() && aNodes.GetCapacity() >= n)
    {
        // The count fits in the bytes left: read the records a block at a time and decode them in place
        aNodes.AddEmpty(n, false);
        uint8_t aBlock[kLoadBlockSize];
        const uint32_t iPerBlock = kLoadBlockSize / iNodeSize;
        uint32_t iOutOfRange = 0;
        for (uint32_t i = 0; i < n; )
        {
            const uint32_t m = std::min(iPerBlock, n - i);
            oFile.ReadBuffer(aBlock, iNodeSize, m);
            for (const uint8_t *r = aBlock, *pEnd = aBlock + size_t(m) * iNodeSize; r < pEnd; r += iNodeSize, ++i)
            {
                Node a;
                a.iFlags = uint16_t(LoadU16(r) & kLoadedFlagsMask);
                a.vPosition = Vector3(LoadF32(r + 2), LoadF32(r + 6), LoadF32(r + 10));
                for (uint32_t d = 0; d < iLinks; ++d)
                {
                    const uint32_t k = LoadU32(r + 14 + 4 * d);
                    a.aNeighbours[d] = k;
                    iOutOfRange |= uint32_t(k + 1 > n);                 // neither a node nor none
                }
                a.iCluster = v > 5 ? LoadU32(r + 14 + 4 * iLinks) : kNoNode;
                aNodes[i] = a;
            }
        }
        bLinksInRange = iOutOfRange == 0;
    }
    else
        for (uint32_t i = 0; i < n; ++i)
        {
            Node a;
            unsigned short iFlags = 0;
            oFile >> iFlags >> a.vPosition.x >> a.vPosition.y >> a.vPosition.z;
            a.iFlags = uint16_t(iFlags & kLoadedFlagsMask);
            for (uint32_t d = 0; d < iLinks; ++d)
            {
                unsigned int k = 0;
                oFile >> k;
                a.aNeighbours[d] = k;
            }
            unsigned int c = kNoNode;
            if (v > 5) oFile >> c;
            a.iCluster = c;
            aNodes.Add(a);
        }
    if (v > 1)
    {
        if (oFile.GetReadBytesLeft() < 4) return Corrupted();
        unsigned int m = 0;
        oFile >> m;
        if (m > oFile.GetReadBytesLeft() / 12) return Corrupted();
        aLookupTable.RemoveAll(true);
        aLookupTable.Reserve(m);
        for (uint32_t i = 0; i < m; ++i)
        {
            NodeLookupInfo l;
            unsigned int iFirst = 0, iCount = 0;
            oFile >> l.fX >> iFirst >> iCount;
            l.iFirst = iFirst;
            l.iCount = iCount;
            // An entry must name nodes the mesh holds.
            if (uint64_t(iFirst) + iCount <= n) aLookupTable.Add(l);
        }
    }
    if (v < 6)
    {
        Remesh();
        return true;
    }
    if (oFile.GetReadBytesLeft() < 4) return Corrupted();
    unsigned int iClusters = 0;
    oFile >> iClusters;
    if (iClusters > oFile.GetReadBytesLeft() / 4) return Corrupted();
    aClusters.RemoveAll(true);
    aClusters.Reserve(iClusters);
    for (uint32_t c = 0; c < iClusters; ++c)
    {
        unsigned int m = 0;
        oFile >> m;
        if (m > oFile.GetReadBytesLeft() / 4) return Corrupted();
        // Filled in place: adding a filled record would copy its list. One that finds no room is
        // read all the same, and dropped.
        NodeClusterInfo oDropped;
        const bool bStored = aClusters.AddEmpty(1, true) != Array<NodeClusterInfo, kMemNavigation>::kInvalidIndex;
        Array<uint32_t, kMemNavigation> &aList = bStored ? aClusters.GetLast().aNodes : oDropped.aNodes;
        aList.Reserve(m);
        if (oFile.IsBinary() && aList.GetCapacity() >= m)
        {
            aList.AddEmpty(m, false);
            uint8_t aBlock[kLoadBlockSize];
            for (uint32_t i = 0; i < m; )
            {
                const uint32_t iCount = std::min(kLoadBlockSize / 4, m - i);
                oFile.ReadBuffer(aBlock, 4, iCount);
                for (uint32_t k = 0; k < iCount; ++k, ++i) aList[i] = LoadU32(aBlock + 4 * k);
            }
        }
        else
            for (uint32_t i = 0; i < m; ++i)
            {
                unsigned int k = 0;
                oFile >> k;
                aList.Add(k);
            }
    }
    if (!bLinksInRange) CheckIntegrity(true);
    return true;
}

}} // namespace Corvane::EngineCore
