/*
 * Divides a scene into a binary tree of boxes and answers which sector holds a box or a point,
 * which sectors a frustum touches and which see each other. The sectors sit in one flat array and
 * refer to each other by index, with the root at 0 and each parent before its children; the walks
 * rely on that order to end. Sectorize builds the tree from the boxes of shapes and terrain
 * chunks, while Load takes a stored one if its links hold together. Objects keep only a sector
 * index, so they must be placed again after a rebuild. The index kNone stands for no sector.
 */
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneObjectIterator.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Frustum.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

// Has to outlive every call, because GetSectorBoundingBox returns a reference to it for an unknown
// index.
const Box kZeroBox(Vector3(0.0f), Vector3(0.0f));

// Bytes of one stored sector record without its visibility bytes
constexpr uint32_t kRecordFixedSize = 3 * 4 + 1 + 4 + 4 + 6 * 4;

// The largest tree Sectorize reserves room for up front (the reservation is only a head start)
constexpr uint32_t kMaxReservedSectors = 1u << 16;
constexpr uint32_t kMaxSectors         = 1u << 16;     // a tree past this (a damaged or hostile depth) stops growing: each sector
                                                        // would carry a visibility set of one bit per sector

uint32_t VisibilityByteCount( uint32_t n )
{
    // One bit per sector, rounded up to whole bytes: 16 sectors need 2 bytes, 17 need 3.
    return n / 8 + ((n % 8) ? 1 : 0);
}

void ReadBox( File &oFile, Box &o )
{
    oFile >> o.min.x >> o.min.y >> o.min.z >> o.max.x >> o.max.y >> o.max.z;
}

void WriteBox( File &oFile, const Box &o )
{
    oFile << o.min.x << o.min.y << o.min.z << o.max.x << o.max.y << o.max.z;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Life

void SceneSectorManager::Clear( )
{
    // Drops the tree but keeps the settings such as the maximum depth and leaf size, which is why
    // Sectorize can call this first and still use them.
    aSectors.RemoveAll();
    iLeafCount = 0;
    iFlags &= ~kFlagHasPVS;
}

void SceneSectorManager::ClearPVS( )
{
    // Frees the visibility sets only; the tree and the sector indices held by objects stay valid.
    for (Sector &s : aSectors) s.oPVS.Destroy();
}

// Returns the new index, or kNone at the size limit or without memory. Adding may move the array,
// so a Sector reference taken before the call must not be used after it.
uint32_t SceneSectorManager::AppendSector( uint32_t iParent, uint16_t iDepth, const Box &oBox )
{
    if (aSectors.GetCount() >= kMaxSectors) return kNone;
    const uint32_t i = aSectors.AddEmpty(1, true);
    if (i == Array<Sector, kMemSceneSector>::kInvalidIndex) return kNone;
    Sector &s = aSectors[i];
    s.iParent = iParent;
    s.iDepth = iDepth;
    s.oBox = oBox;
    return i;
}

bool SceneSectorManager::Copy( const SceneSectorManager *pSource )
{
    Clear();
    // A null source leaves this manager without sectors and with its own settings.
    if (pSource == nullptr || pSource == this) return true;
    iFlags          = pSource->iFlags;
    iMaxDepth       = pSource->iMaxDepth;
    iMinLeafObjects = pSource->iMinLeafObjects;
    vMinLeafSize    = pSource->vMinLeafSize;
    iLeafCount      = pSource->iLeafCount;
    iPVSResolution  = pSource->iPVSResolution;
    oPVSArea        = pSource->oPVSArea;
    oMaxArea        = pSource->oMaxArea;
    const uint32_t n = pSource->aSectors.GetCount();
    if (n == 0 || aSectors.AddEmpty(n, true) == Array<Sector, kMemSceneSector>::kInvalidIndex) return true;
    for (uint32_t i = 0; i < n; ++i)
    {
        // The frustum mark is not copied, because it means something only against the counter of
        // the manager that set it.
        const Sector &s = pSource->aSectors[i];
        Sector &d = aSectors[i];
        d.iParent = s.iParent;
        d.iUpperChild = s.iUpperChild;
        d.iLowerChild = s.iLowerChild;
        d.iDepth = s.iDepth;
        d.iSplitAxis = s.iSplitAxis;
        d.fSplitPosition = s.fSplitPosition;
        d.oBox = s.oBox;
        // Each copy gets its own visibility set, created for the same number of sectors. The
        // smaller of the two byte counts is copied, so neither buffer is overrun.
        if (!s.oPVS.IsEmpty() && d.oPVS.Create(n))
        {
            const uint32_t m = std::min(s.oPVS.GetByteCount(), d.oPVS.GetByteCount());
            std::copy(s.oPVS.GetBytes(), s.oPVS.GetBytes() + m, d.oPVS.GetBytes());
        }
    }
    return true;
}

// ------------------------------------------------------------------------------------------------
// Sectorisation

bool SceneSectorManager::Sectorize( bool bPlaceObjects )
{
    if (pScene == nullptr) return false;
    Clear();
    // A full binary tree of depth D has one sector less than 2^(D+1): depth 5 reserves 64 places
    // for 63 sectors. From depth 31 on the shift would leave 32 bits, so nothing is reserved and
    // the array grows as needed.
    const uint32_t iReserve = iMaxDepth + 1u < 32u ? (1u << (iMaxDepth + 1u)) : 0u;
    if (iReserve <= kMaxReservedSectors) aSectors.Reserve(iReserve);
    // The root must be the first sector added, as every walk starts at index 0.
    AppendSector(kNone, 0, ComputeRootSectorBoundingBox());

    Content oContent;
    GatherContent(oContent);
    SectorizeFromRoot(oContent);
    // The tree grows by pairs from one root, so its count is odd and stops at 65535, one below the
    // limit. That is why 1 is added before the comparison.
    if (aSectors.GetCount() + 1 >= kMaxSectors)
        Log::WarningF(0, "Scene '%s': sectors stop at %u, deeper ones are left out", pScene->GetName().GetSafeBuffer(), kMaxSectors);

    // Sector indices held by objects and terrain nodes refer to the old tree, so they are looked
    // up again in the new one.
    if (bPlaceObjects)
    {
        pScene->ForceUpdateAllObjectsSectors();
        if (Terrain *pTerrain = pScene->GetTerrain()) pTerrain->GetChunkTree()->UpdateNodesSectors();
    }
    Log::MessageF(0, "Scene '%s' successfully sectorized (%d sectors)", pScene->GetName().GetSafeBuffer(), int(aSectors.GetCount()));
    return true;
}

// With terrain, the root is the terrain's box with some height added, grown by the shapes. Without
// it, the shapes and the dynamic point lights give the box. In both cases it is then widened to
// the minimum leaf size and cut to the maximum area.
Box SceneSectorManager::ComputeRootSectorBoundingBox( ) const
{
    Box b = kZeroBox;
    if (pScene == nullptr) return b;
    SceneObjectIterator it(pScene);
    const Terrain *pTerrain = pScene->GetTerrain();
    if (pTerrain && pTerrain->GetChunkCount() > 0)
    {
        b = pTerrain->GetBoundingBox();
        // A tenth of the terrain's height is added at the top and at the bottom: a height of 200
        // gives 20 on each side.
        const float h = 0.1f * std::fabs(b.max.y - b.min.y);
        b.min.y -= h;
        b.max.y += h;
        for (Object *p = it.GetFirstObject(Object::kTypeShape); p; p = it.GetNextObject())
        {
            const Box &s = p->GetBoundingBox();
            if (GetConstraintToTerrainHBounds())
            {
                // The box's own x and z are used for the added points, so shapes can raise or
                // lower it but not widen it beyond the terrain.
                b.Extend(Vector3(b.max.x, s.max.y, b.max.z));
                b.Extend(Vector3(b.min.x, s.min.y, b.min.z));
            }
            else
            {
                b.Extend(s.max);
                b.Extend(s.min);
            }
        }
    }
    else
    {
        // Starts inside out, so that the first box added sets the bounds. If nothing is added it
        // stays inside out, which the check after the loops turns into a zero box.
        b = Box(Vector3(9999.0f), Vector3(-9999.0f));
        for (Object *p = it.GetFirstObject(Object::kTypeShape); p; p = it.GetNextObject())
        {
            if (!p->AreBoundingVolumesUpToDate()) p->UpdateBoundingVolumes();
            b.Extend(p->GetBoundingBox().min);
            b.Extend(p->GetBoundingBox().max);
        }
        for (Object *p = it.GetFirstObject(Object::kTypeLight); p; p = it.GetNextObject())
        {
            const ObjectLightAttributes *pLight = p->GetLightAttributes();
            if (pLight == nullptr || pLight->GetType() != ObjectLightAttributes::kTypePoint || !pLight->IsDynamic()) continue;
            if (!p->AreBoundingVolumesUpToDate()) p->UpdateBoundingVolumes();
            b.Extend(p->GetBoundingBox().min);
            b.Extend(p->GetBoundingBox().max);
        }
        if (b.min.x > b.max.x || b.min.y > b.max.y || b.min.z > b.max.z) b = kZeroBox;
    }
    if (b.IsZero()) return b;
    for (int k = 0; k < 3; ++k)
    {
        const float e = std::fabs(b.max[k] - b.min[k]);
        if (e < vMinLeafSize[k])
        {
            // The missing length is shared by both sides, which keeps the centre: an extent of 2
            // with a minimum of 10 grows by 4 each way.
            const float g = (vMinLeafSize[k] - e) * 0.5f;
            b.min[k] -= g;
            b.max[k] += g;
        }
        // The cut comes after the widening, so the maximum area wins even if the box ends up
        // smaller than a leaf.
        b.min[k] = std::max(b.min[k], oMaxArea.min[k]);
        b.max[k] = std::min(b.max[k], oMaxArea.max[k]);
    }
    return b;
}

// Takes the boxes once, so that the split search can go through plain arrays for each sector
// instead of walking the scene again. Boxes are read as they stand, without an update.
void SceneSectorManager::GatherContent( Content &oContent ) const
{
    SceneObjectIterator it(pScene);
    for (Object *p = it.GetFirstObject(Object::kTypeShape); p; p = it.GetNextObject())
        oContent.aShapes.Add(p->GetBoundingBox());
    if (const Terrain *pTerrain = pScene->GetTerrain())
        for (uint32_t i = 0; i < pTerrain->GetChunkCount(); ++i) oContent.aChunks.Add(pTerrain->GetChunkBoundingBoxAt(i));
}

void SceneSectorManager::SectorizeFromRoot( const Content &oContent )
{
    // A sector's two children are appended together, then the upper child's whole subtree, then the
    // lower child's: a stack walk that takes the upper child first.
    Array<uint32_t, kMemSceneSector> aStack;
    aStack.Add(0);
    const bool bTerrain = pScene->GetTerrain() != nullptr;
    while (!aStack.IsEmpty())
    {
        const uint32_t s = aStack.GetLast();
        aStack.RemoveLast();
        const uint16_t iDepth = aSectors[s].iDepth;
        // A sector at the maximum depth becomes a leaf without a split search; a maximum of 0
        // leaves only the root.
        if (iDepth >= iMaxDepth)
        {
            ++iLeafCount;
            continue;
        }
        float fSplit = 0.0f;
        uint8_t iAxis;
        // Over terrain a split in height is tried only when a horizontal one was refused. Without
        // terrain the longest of the three axes is taken directly.
        if (bTerrain)
        {
            iAxis = FindBestSplitAxis(s, oContent, true, false, fSplit);
            if (iAxis == kSplitNone) iAxis = FindBestSplitAxis(s, oContent, false, true, fSplit);
        }
        else iAxis = FindBestSplitAxis(s, oContent, true, true, fSplit);
        if (iAxis == kSplitNone)
        {
            ++iLeafCount;
            aSectors[s].iSplitAxis = kSplitNone;
            aSectors[s].fSplitPosition = 0.0f;
            continue;
        }
        // A copy and not a reference, because the two appends below may move the array. For the
        // same reason the parent is fetched again afterwards.
        const Box oBox = aSectors[s].oBox;
        const uint32_t iUpper = AppendSector(s, uint16_t(iDepth + 1), oBox);
        const uint32_t iLower = iUpper == kNone ? kNone : AppendSector(s, uint16_t(iDepth + 1), oBox);
        if (iLower == kNone)
        {
            // Out of memory: keep the tree consistent, this sector stays a leaf.
            if (iUpper != kNone) aSectors.RemoveLast();
            ++iLeafCount;
            continue;
        }
        // Axis codes start at 1 for x, so one less gives the component index.
        const int a = iAxis - 1;
        Sector &o = aSectors[s];
        o.iUpperChild = iUpper;
        o.iLowerChild = iLower;
        o.iSplitAxis = iAxis;
        o.fSplitPosition = fSplit;
        // Both children began with the parent's box, and now each is cut at the plane: x from 0 to
        // 100 split at 40 gives 40 to 100 above and 0 to 40 below.
        aSectors[iUpper].oBox.min[a] = fSplit;
        aSectors[iLower].oBox.max[a] = fSplit;
        // The stack gives back the last entry first, so the lower child is pushed before the upper
        // one.
        aStack.Add(iLower);
        aStack.Add(iUpper);
    }
}

// Sorts the boxes into those wholly inside, within the tolerance, and those that only overlap.
// Only the first kind adds to the bounds and to the candidate points. Every box is tested for
// every sector, so the cost grows with both.
void SceneSectorManager::ComputeBoxStatistics( const Box &oBox, const Content &oContent, Statistics &o, Array<Vector3, kMemSceneSector> *pPoints )
{
    o = Statistics();
    const auto Walk = [&]( const Array<Box, kMemSceneSector> &aBoxes, uint32_t &iContained, uint32_t &iOverlapping, Box &oBounds )
    {
        for (const Box &b : aBoxes)
        {
            if (oBox.ContainsBox(b, kTolerance))
            {
                ++iContained;
                // A zero box means that nothing was added yet. Joining the first box to it would
                // pull the origin into the bounds.
                if (oBounds.IsZero()) oBounds = b;
                else oBounds.AddBox(b);
                if (pPoints)
                {
                    pPoints->Add(b.min);
                    pPoints->Add(b.max);
                }
            }
            else if (oBox.Intersects(b)) ++iOverlapping;
        }
    };
    Walk(oContent.aShapes, o.iContainedShapes, o.iOverlappingShapes, o.oShapeBounds);
    Walk(oContent.aChunks, o.iContainedChunks, o.iOverlappingChunks, o.oChunkBounds);
}

// Decides whether a sector is worth splitting, and where. On refusal it returns kSplitNone and
// leaves fSplit alone, so the position may be used only with a real axis.
uint8_t SceneSectorManager::FindBestSplitAxis( uint32_t s, const Content &oContent, bool bHorizontal, bool bVertical, float &fSplit ) const
{
    const Box oBox = aSectors[s].oBox;
    const bool bAdaptive = UseAdaptiveSplits();
    Statistics oStats;
    Array<Vector3, kMemSceneSector> aPoints;
    ComputeBoxStatistics(oBox, oContent, oStats, bAdaptive ? &aPoints : nullptr);
    const uint32_t iInside = oStats.iContainedShapes + oStats.iContainedChunks;
    // Only boxes wholly inside count. With a minimum of 4, a sector holding 4 stays a leaf and one
    // holding 5 may split; a minimum of 0 turns the test off.
    if (iMinLeafObjects != 0 && iInside <= iMinLeafObjects) return kSplitNone;
    if (bAdaptive && iInside == 0) return kSplitNone;

    const Vector3 e(std::fabs(oBox.max.x - oBox.min.x), std::fabs(oBox.max.y - oBox.min.y), std::fabs(oBox.max.z - oBox.min.z));
    uint8_t iAxis;
    // Strict comparisons settle ties toward the later axis: extents 10, 10, 5 choose y, and three
    // equal extents choose z.
    if (bHorizontal && bVertical)
        iAxis = e.x > e.y ? (e.x > e.z ? kSplitX : kSplitZ) : (e.y > e.z ? kSplitY : kSplitZ);
    else if (bHorizontal)   iAxis = e.z < e.x ? kSplitX : kSplitZ;
    else if (bVertical)     iAxis = kSplitY;
    else return kSplitNone;
    const int a = iAxis - 1;

    // The share of the axis below the plane. Without adaptive splits the sector is simply halved.
    float r = 0.5f;
    if (bAdaptive && !aPoints.IsEmpty())
    {
        const Vector3 c = oBox.GetCenter();
        float fBest = oBox.GetDiagonalLength();
        // Looks for the box corner nearest the centre along the chosen axis, so that the plane
        // runs along an object's edge. On an axis from 0 to 100 with corners at 10, 40 and 90, the
        // one at 40 is nearest and gives r = 0.4.
        for (const Vector3 &p : aPoints)
        {
            const float d = std::fabs(p[a] - c[a]);
            if (d < fBest)
            {
                fBest = d;
                r = (p[a] - oBox.min[a]) / e[a];
            }
        }
        // Written so that a ratio that is not a number (a flat box) is refused as well.
        if (!(r >= 0.05f && r <= 0.95f)) return kSplitNone;
    }
    // The part below the plane must reach the minimum leaf size: 0.4 of an axis 100 long is 40, so
    // a minimum of 50 refuses the split.
    if (r * e[a] < vMinLeafSize[a]) return kSplitNone;
    fSplit = oBox.min[a] + r * e[a];
    return iAxis;
}

// ------------------------------------------------------------------------------------------------
// Queries

const Box &SceneSectorManager::GetSectorBoundingBox( uint32_t i ) const
{
    return i < aSectors.GetCount() ? aSectors[i].oBox : kZeroBox;
}

// Goes down while the box lies wholly on one side of the plane and returns the last sector
// reached. With a plane at 50, a box from 60 to 70 goes up, while one from 40 to 60 stays with the
// parent. It does not check that the box lies inside the starting sector.
uint32_t SceneSectorManager::RecursivelyFindBestSector( uint32_t iStart, const Box &oBox ) const
{
    const uint32_t n = aSectors.GetCount();
    uint32_t i = iStart;
    if (i >= n) return kNone;
    for (;;)
    {
        const Sector &s = aSectors[i];
        if (s.iSplitAxis == kSplitNone || s.iSplitAxis > kSplitZ) return i;
        const int a = s.iSplitAxis - 1;
        uint32_t iNext;
        // The tolerance lets a box that crosses the plane by a rounding error still go down
        // instead of staying in the larger sector.
        if (s.fSplitPosition <= oBox.min[a] + kTolerance)       iNext = s.iUpperChild;
        else if (s.fSplitPosition >= oBox.max[a] - kTolerance)  iNext = s.iLowerChild;
        else return i;
        // A child that is not after its parent (or missing) would loop or leave the array.
        if (iNext >= n || iNext <= i) return i;
        i = iNext;
    }
}

uint32_t SceneSectorManager::FindSectorForBox( const Box &oBox ) const
{
    if (aSectors.IsEmpty()) return kNone;
    // A box that sticks out of the root belongs to no sector at all, rather than to the root.
    if (!aSectors[0].oBox.ContainsBox(oBox, kTolerance)) return kNone;
    return RecursivelyFindBestSector(0, oBox);
}

void SceneSectorManager::UpdateObject( Object *pObject, const Box *pBox )
{
    // Without a tree the object's sector is left as it was. With one, it is always rewritten, to
    // kNone if the box does not fit. A caller may pass its own box in place of the object's
    // bounding box.
    if (pObject == nullptr || aSectors.IsEmpty()) return;
    pObject->iSector = FindSectorForBox(pBox ? *pBox : pObject->GetBoundingBox());
}

uint32_t SceneSectorManager::FindSector( const Vector3 &v ) const
{
    const uint32_t n = aSectors.GetCount();
    if (n == 0 || !aSectors[0].oBox.Contains(v)) return kNone;
    uint32_t i = 0;
    for (;;)
    {
        const Sector &s = aSectors[i];
        // Tests the children's boxes instead of the split plane, the upper one first. Requiring a
        // child index above the parent's makes the index rise with each step, so the loop ends
        // even on bad links.
        if (s.iUpperChild > i && s.iUpperChild < n && aSectors[s.iUpperChild].oBox.Contains(v))      i = s.iUpperChild;
        else if (s.iLowerChild > i && s.iLowerChild < n && aSectors[s.iLowerChild].oBox.Contains(v)) i = s.iLowerChild;
        else return i;
    }
}

bool SceneSectorManager::AreSectorsOverlapping( uint32_t a, uint32_t b ) const
{
    const uint32_t n = aSectors.GetCount();
    // An unknown index counts as overlapping, so an object outside the tree is not ruled out on
    // this ground.
    if (a == b || a >= n || b >= n) return true;
    const uint16_t da = aSectors[a].iDepth, db = aSectors[b].iDepth;
    // Two different sectors of equal depth can't be ancestor and descendant, the only relation
    // that counts as overlap here.
    if (da == db) return false;
    // Walk the deeper one up to the other's depth; parents always come before their children.
    uint32_t iDeep = da > db ? a : b;
    const uint32_t iShallow = da > db ? b : a;
    const uint16_t iTarget = aSectors[iShallow].iDepth;
    // With depths 5 and 2 the deeper one climbs three parents. The two overlap only if it arrives
    // exactly at the other sector.
    while (aSectors[iDeep].iDepth > iTarget)
    {
        const uint32_t p = aSectors[iDeep].iParent;
        if (p >= iDeep) return false;
        iDeep = p;
    }
    return iDeep == iShallow;
}

bool SceneSectorManager::AreSectorsMutuallyVisible( uint32_t iFrom, uint32_t iTo ) const
{
    const uint32_t n = aSectors.GetCount();
    // Sectors that can't be looked up are taken as visible, so an object without a sector is drawn
    // rather than lost.
    if (iFrom >= n || iTo >= n) return true;
    return aSectors[iFrom].oPVS.IsSectorVisible(iTo);
}

// Marks the sectors the frustum touches, for IsSectorMarkedInFrustum to read afterwards. It
// returns false only when there is no tree.
bool SceneSectorManager::MarkSectorsInFrustum( const Frustum &oFrustum )
{
    const uint32_t n = aSectors.GetCount();
    if (n == 0) return false;
    // A new counter value makes all earlier marks stale at once, so they need not be cleared:
    // sectors marked 7 no longer match once the counter is 8.
    ++iFrustumMarkCounter;
    aWalk.RemoveAll(false);
    aWalk.Add(0);
    while (!aWalk.IsEmpty())
    {
        const uint32_t i = aWalk.GetLast();
        aWalk.RemoveLast();
        Sector &s = aSectors[i];
        // Children lie inside their parent's box, so a sector missed by the frustum ends the walk
        // for its whole subtree.
        if (!oFrustum.IntersectFast(s.oBox)) continue;
        s.iFrustumMark = iFrustumMarkCounter;
        if (s.iLowerChild > i && s.iLowerChild < n) aWalk.Add(s.iLowerChild);
        if (s.iUpperChild > i && s.iUpperChild < n) aWalk.Add(s.iUpperChild);
    }
    return true;
}

bool SceneSectorManager::IsSectorMarkedInFrustum( uint32_t i ) const
{
    // An index outside the tree counts as marked, so objects without a sector are not culled by
    // this test.
    return i >= aSectors.GetCount() || aSectors[i].iFrustumMark == iFrustumMarkCounter;
}

void SceneSectorManager::SetPVSComputationResolution( uint16_t i )
{
    // Keeps the resolution between 4 and 512: 3 becomes 4, 5 stays 5 and 600 becomes 512.
    iPVSResolution = i < 5 ? 4 : (i >= 512 ? 512 : i);
}

// ------------------------------------------------------------------------------------------------
// Scene file section

bool SceneSectorManager::Save( File &oFile ) const
{
    const uint32_t n = aSectors.GetCount();
    const uint32_t m = VisibilityByteCount(n);
    // The casts fix the width of each field in the file, whatever the members' types are. Load
    // reads the same fields in the same order, so a change here needs a new version test there.
    oFile << (unsigned int)iFlags << (unsigned short)iMaxDepth << (unsigned short)iMinLeafObjects
          << vMinLeafSize.x << vMinLeafSize.y << vMinLeafSize.z
          << (unsigned short)iPVSResolution << (unsigned short)kSectionRevision;
    WriteBox(oFile, oPVSArea);
    oFile << (unsigned int)n;
    for (const Sector &s : aSectors)
    {
        // Depth and leaf count are not stored, as Load works them out from the links.
        oFile << (unsigned int)s.iParent << (unsigned int)s.iUpperChild << (unsigned int)s.iLowerChild
              << (unsigned char)s.iSplitAxis << s.fSplitPosition;
        if (s.oPVS.IsEmpty()) oFile << (unsigned int)0;
        else
        {
            oFile << (unsigned int)m;
            // Each stored set has exactly m bytes. A shorter one is filled up with zeros, which
            // keeps the length written before it true.
            for (uint32_t k = 0; k < m; ++k) oFile << (unsigned char)(k < s.oPVS.GetByteCount() ? s.oPVS.GetBytes()[k] : 0);
        }
        WriteBox(oFile, s.oBox);
    }
    WriteBox(oFile, oMaxArea);
    return true;
}

bool SceneSectorManager::Load( File &oFile, uint8_t v )
{
    iLeafCount = 0;
    // The smallest size the fields before the records can have, by version: 20 bytes before
    // version 30, 24 up to 34, and 52 from 35 on. Checking it once lets these fields be read
    // without further tests.
    const uint32_t iHeader = (v >= 30 ? 4 : 0) + 2 + 2 + 12 + (v >= 35 ? 2 + 2 + 24 : 0) + 4;
    if (oFile.GetReadBytesLeft() < iHeader)
    {
        Log::Warning(3, "Corrupted scene sectors section");
        // Damage is logged but still answered with true, so a bad sector section does not fail the
        // caller's load.
        return true;
    }
    if (v >= 30)
    {
        unsigned int i = 0;
        oFile >> i;
        iFlags = i;
    }
    unsigned short iDepth = 0, iMinObjects = 0;
    oFile >> iDepth >> iMinObjects >> vMinLeafSize.x >> vMinLeafSize.y >> vMinLeafSize.z;
    iMaxDepth = iDepth;
    iMinLeafObjects = iMinObjects;
    if (v >= 35)
    {
        unsigned short iResolution = 0, iRevision = 0;
        oFile >> iResolution >> iRevision;
        iPVSResolution = iResolution;
        ReadBox(oFile, oPVSArea);
    }
    unsigned int n = 0;
    oFile >> n;

    if (n > 0)
    {
        // Records are taken as stored only when they form a tree the walks can follow: each parent
        // before its child, the root without one, two children or none, both after the record.
        // Anything else drops the sectors so that the scene is sectorised again.
        aSectors.RemoveAll();
        // The order matters: the count is held against the bytes left before any memory is taken
        // for it. A record takes at least 45 bytes, so 450 bytes left allow no more than 10
        // sectors.
        bool bValid = n <= oFile.GetReadBytesLeft() / kRecordFixedSize && n <= kMaxSectors && aSectors.Reserve(n)
                   && aSectors.AddEmpty(n, true) != Array<Sector, kMemSceneSector>::kInvalidIndex;
        const uint32_t iWanted = VisibilityByteCount(n);
        for (uint32_t i = 0; bValid && i < n; ++i)
        {
            Sector &s = aSectors[i];
            unsigned int iParent = 0, iUpper = 0, iLower = 0, m = 0;
            unsigned char iAxis = 0;
            // Checked again for each record, since the visibility bytes of earlier ones may have
            // used up what the first check counted on.
            if (oFile.GetReadBytesLeft() < kRecordFixedSize) { bValid = false; break; }
            oFile >> iParent >> iUpper >> iLower >> iAxis >> s.fSplitPosition >> m;
            const bool bLeaf = iUpper == kNone && iLower == kNone;
            // The length m is compared with the bytes left before it is subtracted from them, as
            // the unsigned result would wrap otherwise. The 24 bytes are the sector's box, which
            // follows the visibility data.
            bValid = (i == 0 ? iParent == kNone : iParent < i)
                  && (bLeaf || (iUpper != kNone && iLower != kNone && iUpper > i && iUpper < n && iLower > i && iLower < n))
                  && iAxis <= kSplitZ
                  && m <= oFile.GetReadBytesLeft() && oFile.GetReadBytesLeft() - m >= 24;
            if (!bValid) break;
            s.iParent = iParent;
            s.iUpperChild = iUpper;
            s.iLowerChild = iLower;
            s.iSplitAxis = iAxis;
            // The parent comes earlier in the array, so its depth is already known.
            s.iDepth = i == 0 ? 0 : uint16_t(aSectors[iParent].iDepth + 1);
            s.iFrustumMark = 0;
            if (m > 0 && n >= 8 && s.oPVS.Create(n))
            {
                // The stored length may differ from the one this sector count needs. With 20
                // sectors, 3 bytes are wanted: if 5 are stored, 3 are read and 2 skipped, so the
                // box after them is still found.
                const uint32_t k = std::min<uint32_t>(m, iWanted);
                oFile.ReadBuffer(s.oPVS.GetBytes(), 1, k);
                oFile.Forward(m - k);
            }
            else oFile.Forward(m);
            ReadBox(oFile, s.oBox);
            if (bLeaf)
            {
                ++iLeafCount;
                // A leaf may be stored with an axis; resetting it makes the descent in
                // RecursivelyFindBestSector stop here.
                s.iSplitAxis = kSplitNone;
            }
        }
        if (!bValid)
        {
            // One bad record drops all of them, so that no half-read tree is left for the queries.
            Clear();
            Log::Warning(3, "Corrupted scene sectors section");
            return true;
        }
    }
    // The maximum area comes last in the section. Before version 39, or when the bytes are
    // missing, the current value is kept.
    if (v >= 39 && oFile.GetReadBytesLeft() >= 24) ReadBox(oFile, oMaxArea);
    return true;
}

}} // namespace Corvane::EngineCore
