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

namespace Corvane { namespace EngineCore {

float SceneNavigationManager::fNodeTolerance = 0.25f;

namespace {

constexpr uint32_t kNodeRecordSize      = 72;                       // the sizes the memory report counts
constexpr uint32_t kLookupRecordSize    = 12;
constexpr uint32_t kSampleAttempts      = 16;
constexpr uint16_t kLoadedFlagsMask     = 0xFCFF;                   // in use and disabled cleared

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

int CompareNodes( const void *a, const void *b )
{
    return SceneNavigationManager::NodeSortFunc(static_cast<const SceneNavigationManager::Node *>(a),
                                                static_cast<const SceneNavigationManager::Node *>(b));
}

SceneNavigationManager::Node NewNode( const Vector3 &v )
{
    SceneNavigationManager::Node n;
    n.iCluster = SceneNavigationManager::kNoNode;
    n.vPosition = v;
    return n;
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
    // The order has a tolerance, so it is not a strict weak order: a merge sort copes with that.
    if (aNodes.GetCount() > 1) std::qsort(&aNodes[0], aNodes.GetCount(), sizeof(Node), CompareNodes);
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

bool SceneNavigationManager::BuildConnectedNodes( )
{
    const uint32_t n = aNodes.GetCount();
    const float p = fPrecision, e = fNodeTolerance;
    for (uint32_t i = 0; i < n; ++i)
    {
        Node &a = aNodes[i];
        a.iFlags = uint16_t(a.iFlags & ~kNodeFlagBorder);
        uint32_t iLinks = 0;
        const Vector3 &u = a.vPosition;
        // false ends the scan direction
        auto Visit = [&]( uint32_t k ) -> bool
        {
            const Vector3 &v = aNodes[k].vPosition;
            if (!(std::fabs(u.y - v.y) < p)) return true;
            auto Near = [e]( float f ) { return std::fabs(f) < e; };
            auto Set = [&]( Direction d ) { a.aNeighbours[d] = k; ++iLinks; };
            if (Near(u.z - v.z))
            {
                if (Near(u.x + p - v.x)) Set(kE);
                if (Near(u.x - p - v.x)) Set(kW);
            }
            else if (Near(u.x - v.x))
            {
                if (Near(u.z + p - v.z)) Set(kS);
                if (Near(u.z - p - v.z)) Set(kN);
            }
            else if (Near(u.x + p - v.x))
            {
                if (Near(u.z + p - v.z)) Set(kSE);
                if (Near(u.z - p - v.z)) Set(kNE);
            }
            else if (Near(u.x - p - v.x))
            {
                if (Near(u.z + p - v.z)) Set(kSW);
                if (Near(u.z - p - v.z)) Set(kNW);
            }
            else return false;
            return true;
        };
        for (uint32_t k = i + 1; k < n && iLinks < 8; ++k)
            if (!Visit(k)) break;
        for (uint32_t k = i; k-- > 0 && iLinks < 8; )
            if (!Visit(k)) break;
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
    for (Node &n : aNodes) n.iCluster = kNoNode;
    // One scratch list with room for every node: a cluster may hold them all, and the array's
    // linear growth would copy a large list again and again.
    Array<uint32_t, kMemNavigation> aList;
    aList.Reserve(aNodes.GetCount());
    uint32_t iNext = 0;
    for (uint32_t i = 0; i < aNodes.GetCount(); ++i)
    {
        if (aNodes[i].iCluster != kNoNode) continue;
        aList.RemoveAll(false);
        aList.Add(i);
        aNodes[i].iCluster = iNext++;
        BuildClusterTableRecursive(i, aList);
        NodeClusterInfo oCluster;
        oCluster.aNodes = aList;
        aClusters.Add(oCluster);
    }
    return true;
}

// Depth-first, pre-order, links in the order N, S, E, W, NE, SE, NW, SW: the visiting order of a
// recursive fill, on a stack of its own so that one cluster may hold every node.
bool SceneNavigationManager::BuildClusterTableRecursive( uint32_t iNode, Array<uint32_t, kMemNavigation> &aList )
{
    struct Frame { uint32_t iNode; uint32_t iDirection; };
    Array<Frame, kMemNavigation> aStack;
    const uint32_t n = aNodes.GetCount();
    uint32_t iRoom = 64;                                            // doubled as the fill goes deeper
    aStack.Reserve(iRoom);
    aStack.Add(Frame{ iNode, 0 });
    while (!aStack.IsEmpty())
    {
        Frame &f = aStack[aStack.GetCount() - 1];
        if (f.iDirection >= kDirectionCount)
        {
            aStack.RemoveLast();
            continue;
        }
        const Node &a = aNodes[f.iNode];
        const uint32_t k = a.aNeighbours[f.iDirection++];
        if (k >= n || aNodes[k].iCluster != kNoNode) continue;
        aNodes[k].iCluster = a.iCluster;
        aList.Add(k);
        if (aStack.GetCount() >= iRoom)
        {
            aStack.Reserve(iRoom);
            iRoom *= 2;
        }
        aStack.Add(Frame{ k, 0 });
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
    aNodes.RemoveAll(true);
    aNodes.Reserve(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        Node a;
        unsigned short iFlags = 0;
        oFile >> iFlags >> a.vPosition.x >> a.vPosition.y >> a.vPosition.z;
        a.iFlags = uint16_t(iFlags & kLoadedFlagsMask);
        for (uint32_t d = 0; d < (v > 3 ? 8u : 4u); ++d)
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
        NodeClusterInfo oCluster;
        oCluster.aNodes.Reserve(m);
        for (uint32_t i = 0; i < m; ++i)
        {
            unsigned int k = 0;
            oFile >> k;
            oCluster.aNodes.Add(k);
        }
        aClusters.Add(oCluster);
    }
    CheckIntegrity(true);
    return true;
}

}} // namespace Corvane::EngineCore
