/*
 * Sector trees are cut, queried, copied, saved and loaded here, with each expected index and split
 * position worked out from simple boxes. Most tests add shapes with synthetic bounds to scene "S",
 * set the limits on its sector manager and call Sectorize(), which must come after both. Sectors
 * are then read by index: 0 is the root, and 0xFFFFFFFF stands for no sector. The later tests feed
 * byte sections built by hand to standalone managers through a File's stream and compare what
 * Save() writes back. Log output is gathered in two global vectors that the fixture empties before
 * each test.
 */
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "support/TerrainChunkFixture.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Frustum.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Plane.h"
#include "tests/support/ByteWriter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;

namespace Corvane { namespace EngineCore {
struct ObjectTestAccess
{
    // A synthetic placement: the box as the attributes would have computed it
    static void SetBox( Object &o, const Box &b )
    {
        // The box is written directly and the out-of-date flag cleared along with it; with the
        // flag still set, the synthetic box could be replaced by a computed one.
        o.oBoundingBox = b;
        o.iState &= ~Object::kStateBoundingVolumesOutOfDate;
    }
};
}} // namespace Corvane::EngineCore

namespace {

// The log callbacks are plain functions without a context argument, so what they collect has to
// live at file scope. Each message is copied into a string.
std::vector<std::string> aLines, aWarnings;
void OnMessage( int, const char *p ) { aLines.push_back(p); }
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }

Box B( float x0, float y0, float z0, float x1, float y1, float z1 ) { return Box(Vector3(x0, y0, z0), Vector3(x1, y1, z1)); }

class SceneSectorManagerTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    Scene *s = nullptr;
    SceneSectorManager *m = nullptr;
    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        s = k.GetSceneFactory()->GetScene(String("S"));
        // The manager belongs to the scene, so m must not be used after the scene is released.
        m = s->GetSectorManager();
        aLines.clear();
        aWarnings.clear();
        Log::SetMessageCallback(OnMessage);
        Log::SetWarningCallback(OnWarning);
    }
    void TearDown( ) override
    {
        // The callbacks are detached first, so messages logged while the scene and kernel go down
        // are not collected and no callback stays installed after the test.
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
        s->Release();
        EXPECT_EQ(k.GetObjectFactory()->GetPoolCount(), 0u);
        k.Shutdown();
    }
    Object *Add( uint32_t iType, const Box &b )
    {
        Object *p = k.GetObjectFactory()->CreateObject(iType, 0);
        EXPECT_TRUE(s->AddObject(p));
        p->Release();
        // The box is set after AddObject(), so it takes effect with the next Sectorize() or
        // UpdateObject(), not with the adding itself.
        ObjectTestAccess::SetBox(*p, b);
        return p;
    }
    Object *Shape( const Box &b ) { return Add(Object::kTypeShape, b); }
    void Terrain64( )
    {
        // The four chunks cover 0 to 64 in x and z and 0 to 8 in height. A failed ASSERT in this
        // helper returns from the helper alone; the calling test goes on.
        ASSERT_TRUE(s->CreateTerrain());
        const float h[4] = { 0, 0, 0, 0 };
        for (float x : { 0.0f, 32.0f })
            for (float z : { 0.0f, 32.0f })
                ASSERT_TRUE(AddTestChunk(*s->GetTerrain(), B(x, 0, z, x + 32, 8, z + 32), Vector3(0.0f), 2, h));
    }
    std::string Bytes( const SceneSectorManager &o ) const
    {
        File f;
        f.OpenForSave("", true);
        o.Save(f);
        // The length is passed explicitly because the section contains zero bytes, at which a
        // string built from a bare pointer would end.
        return std::string(reinterpret_cast<const char *>(f.GetStream().GetData()), f.GetLength());
    }
    bool Load( SceneSectorManager &o, const ByteWriter &w, uint8_t v )
    {
        File f;
        f.OpenForSave("", true);
        f.GetStream().AddData(uint32_t(w.Size()), w.Ptr());
        // Reading has to start at the first byte that was just added, so the position is set back
        // before Load(). The version v selects the layout Load() expects and must match the one
        // the bytes were built for.
        f.Goto(0);
        return o.Load(f, v);
    }
};

// One uniform split per level: each sector is cut in half along its longest axis
struct TreeCase
{
    const char *pName;
    uint16_t    iDepth, iMinObjects;
    float       fMinSize;
    bool        bAdaptive;
    std::vector<Box> aShapes;
    // A split always adds two children, so a tree with L leaves has 2L - 1 sectors, as with 4
    // leaves and 7 sectors.
    uint32_t    iSectors, iLeaves;
    // In the table below 0 means the root stayed a leaf, 1 is a split on X and 3 a split on Z.
    uint8_t     iRootAxis;
    float       fRootSplit;
};

} // namespace

TEST_F(SceneSectorManagerTest, SectorisationFollowsLimitsAndRatios)
{
    // Together these span 0 to 100 in x and 20 in y and z. The middle of the longest axis is
    // therefore 50, and the inner edges at 4 and 96 lie at ratios 0.04 and 0.96.
    const Box a = B(0, 0, 0, 4, 20, 20), b = B(96, 0, 0, 100, 20, 20);
    // A split needs more shapes than the minimum: three with a minimum of 3 stay one leaf, four
    // are cut. It also needs halves of at least the minimum size, so 100 / 2 = 50 fails against
    // 60. Adaptive cuts fall on shape edges, and the edge must lie between 0.05 and 0.95 of the
    // axis, both included.
    const std::vector<TreeCase> aCases = {
        { "depth 0 is one leaf",             0, 0, 1,  false, { a, b },                               1, 1, 0, 0 },
        { "depth 1 halves the longest axis", 1, 0, 1,  false, { a, b },                               3, 2, 1, 50 },
        { "depth 2, Z on a tie",             2, 0, 1,  false, { B(0, 0, 0, 8, 8, 8) },                7, 4, 3, 4 },
        { "lower half below minimum size",   3, 0, 60, false, { a, b },                               1, 1, 0, 0 },
        { "three shapes inside, minimum 3",  1, 3, 1,  false, { a, b, B(40, 0, 0, 41, 1, 1) },        1, 1, 0, 0 },
        { "four shapes inside, minimum 3",   1, 3, 1,  false, { a, b, B(40, 0, 0, 41, 1, 1), B(60, 0, 0, 61, 1, 1) }, 3, 2, 1, 50 },
        { "adaptive 0.04 refused",           1, 0, 1,  true,  { a, b },                               1, 1, 0, 0 },
        { "adaptive 0.05 allowed",           1, 0, 1,  true,  { B(0, 0, 0, 5, 20, 20), b },          3, 2, 1, 5 },
        { "adaptive 0.95 allowed",           1, 0, 1,  true,  { B(0, 0, 0, 4, 20, 20), B(95, 0, 0, 100, 20, 20) }, 3, 2, 1, 95 },
        { "adaptive 0.96 refused",           1, 0, 1,  true,  { B(0, 0, 0, 3, 20, 20), b },          1, 1, 0, 0 },
        { "adaptive, nothing inside a half", 2, 0, 1,  true,  { B(0, 0, 0, 16, 20, 20), B(8, 0, 0, 64, 4, 4) }, 3, 2, 1, 16 },
        { "tiny content grows to minimum",   4, 0, 16, false, { B(0, 0, 0, 2, 2, 2) },                1, 1, 0, 0 },
    };
    for (const TreeCase &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        // Scene and manager are shared by the rows, so old shapes are removed and each limit is
        // set again; otherwise one row's settings would carry over into the next.
        s->RemoveAllObjects();
        for (const Box &o : c.aShapes) Shape(o);
        m->SetMaxDepth(c.iDepth);
        m->SetMinLeafObjects(c.iMinObjects);
        m->SetMinLeafSize(Vector3(c.fMinSize));
        m->SetUseAdaptiveSplits(c.bAdaptive);
        ASSERT_TRUE(m->Sectorize());
        ASSERT_EQ(m->GetSectorsCount(), c.iSectors);
        EXPECT_EQ(m->GetLeafSectorsCount(), c.iLeaves);
        EXPECT_EQ(m->GetSectorAt(0)->iSplitAxis, c.iRootAxis);
        EXPECT_EQ(m->GetSectorAt(0)->fSplitPosition, c.fRootSplit);
        // These hold for any tree: a parent is stored before its children, a child is one level
        // deeper, and the parent links back to it.
        for (uint32_t i = 1; i < m->GetSectorsCount(); ++i)
        {
            const SceneSector &o = *m->GetSectorAt(i), &p = *m->GetSectorAt(o.iParent);
            EXPECT_LT(o.iParent, i);
            EXPECT_EQ(o.iDepth, p.iDepth + 1);
            EXPECT_TRUE(p.iUpperChild == i || p.iLowerChild == i);
        }
    }
    // The tiny content's root is grown to the minimum size around it
    EXPECT_EQ(m->GetSectorBoundingBox(0).min.x, -7.0f);
    // The content is centred on 1, and a minimum size of 16 reaches 8 to each side: from 1 - 8 =
    // -7 to 1 + 8 = 9.
    EXPECT_EQ(m->GetSectorBoundingBox(0).max.z, 9.0f);
    EXPECT_EQ(aLines.back(), "Scene 'S' successfully sectorized (1 sectors)");
}

TEST_F(SceneSectorManagerTest, ADeepTreeStopsAtTheSectorLimitWhole)
{
    // Depth 20 over a 1,024 m cube would be 2^21 - 1 sectors, each with a visibility set of one
    // bit per sector: the tree stops at 65,536 and stays one the walks can follow
    Shape(B(0, 0, 0, 1024, 1024, 1024));
    m->SetMaxDepth(20);
    m->SetMinLeafSize(Vector3(1.0f));
    ASSERT_TRUE(m->Sectorize());
    const uint32_t n = m->GetSectorsCount();
    EXPECT_LE(n, 65536u);
    // The count starts at one root and grows by two per split, so it is always odd. The largest
    // value possible under 65,536 is therefore 65,535.
    EXPECT_GE(n, 65535u);
    for (uint32_t i = 1; i < n; ++i)
    {
        const SceneSector &o = *m->GetSectorAt(i), &p = *m->GetSectorAt(o.iParent);
        ASSERT_LT(o.iParent, i);
        ASSERT_TRUE(p.iUpperChild == i || p.iLowerChild == i);
        // A sector that has a child must have both of them inside the array, even where the limit
        // stopped the cutting; a half-made split would send a walk past the end.
        ASSERT_TRUE(p.iUpperChild < n && p.iLowerChild < n);
    }
    const bool bWarned = std::any_of(aWarnings.begin(), aWarnings.end(), []( const std::string &l ) { return l.find("sectors stop at 65536") != std::string::npos; });
    EXPECT_TRUE(bWarned);
}

TEST_F(SceneSectorManagerTest, ChildrenComeUpperThenLowerThenTheUpperSubtree)
{
    Shape(B(0, 0, 0, 8, 8, 8));
    m->SetMaxDepth(2);
    m->SetMinLeafSize(Vector3(1.0f));
    ASSERT_TRUE(m->Sectorize());
    ASSERT_EQ(m->GetSectorsCount(), 7u);
    // Root split on Z at 4; sector 1 is the upper half (z 4..8), 2 the lower; 3, 4 split sector 1
    const uint32_t aParents[7] = { 0xFFFFFFFFu, 0, 0, 1, 1, 2, 2 };
    // Siblings sit next to each other, so the lower child's index is the upper one's plus one:
    // sector 2 has children 5 and 6. The last four sectors are leaves and have no child index.
    const uint32_t aUpper[7] = { 1, 3, 5, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu };
    for (uint32_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ(m->GetSectorAt(i)->iParent, aParents[i]) << i;
        EXPECT_EQ(m->GetSectorAt(i)->iUpperChild, aUpper[i]) << i;
    }
    EXPECT_EQ(m->GetSectorBoundingBox(1).min.z, 4.0f);
    EXPECT_EQ(m->GetSectorBoundingBox(2).max.z, 4.0f);
    EXPECT_EQ(m->GetSectorAt(1)->iSplitAxis, SceneSectorManager::kSplitY);     // 8 x 8 x 4: Y wins the X-Y tie
    EXPECT_EQ(m->GetSectorBoundingBox(3).min.y, 4.0f);
}

TEST_F(SceneSectorManagerTest, TerrainSplitsHorizontallyFirstAndBoundsTheRoot)
{
    Terrain64();
    Object *pTall = Shape(B(10, -50, 10, 12, 100, 12));
    Object *pWide = Shape(B(-40, 0, 0, 0, 2, 2));
    m->SetMaxDepth(1);
    m->SetMinLeafSize(Vector3(1.0f));

    // Constrained to the terrain's horizontal bounds: only heights grow
    m->SetConstraintToTerrainHBounds(true);
    // The height now spans 150 and is the longest side, yet the cut stays horizontal on a terrain
    // scene. In x the wide shape does not stretch the root, which stays at the terrain's edge.
    ASSERT_TRUE(m->Sectorize());
    EXPECT_EQ(m->GetSectorBoundingBox(0).min.x, 0.0f);
    EXPECT_EQ(m->GetSectorBoundingBox(0).min.y, -50.0f);
    EXPECT_EQ(m->GetSectorBoundingBox(0).max.y, 100.0f);
    EXPECT_EQ(m->GetSectorAt(0)->iSplitAxis, SceneSectorManager::kSplitZ);     // horizontal tie goes to Z
    EXPECT_EQ(m->GetSectorAt(0)->fSplitPosition, 32.0f);
    EXPECT_EQ(pWide->GetSector(), 0xFFFFFFFFu);                                 // outside the root
    // Its z range of 10 to 12 lies below the split at 32. The upper half is sector 1 and the lower
    // one sector 2.
    EXPECT_EQ(pTall->GetSector(), 2u);                                          // the lower half in z

    // Free: shapes widen it; the terrain height is widened by a tenth on each side
    s->RemoveObject(pTall, true);
    // With the tall shape gone, the height comes from the terrain's 0 to 8, widened by 0.8 at both
    // ends. In x the root now runs from -40 to 64, which is 104 long against 64 in z, so X is cut.
    m->SetConstraintToTerrainHBounds(false);
    ASSERT_TRUE(m->Sectorize());
    EXPECT_EQ(m->GetSectorBoundingBox(0).min.x, -40.0f);
    EXPECT_FLOAT_EQ(m->GetSectorBoundingBox(0).min.y, -0.8f);
    EXPECT_FLOAT_EQ(m->GetSectorBoundingBox(0).max.y, 8.8f);
    EXPECT_EQ(m->GetSectorAt(0)->iSplitAxis, SceneSectorManager::kSplitX);
    // The cut falls at x = 12, halfway between -40 and 64. The wide shape ends at 0 and so fits
    // wholly into the lower half.
    EXPECT_EQ(pWide->GetSector(), 2u);

    // Terrain scenes fall back to a vertical split when no horizontal one is allowed
    m->SetMinLeafSize(Vector3(200.0f, 1.0f, 200.0f));
    ASSERT_TRUE(m->Sectorize());
    // No horizontal half can be 200 wide in a root of this size, while the height of 9.6 gives
    // halves of 4.8, well above the minimum of 1.
    EXPECT_EQ(m->GetSectorAt(0)->iSplitAxis, SceneSectorManager::kSplitY);
}

TEST_F(SceneSectorManagerTest, RootWithoutTerrainTakesDynamicPointLightsAndTheMaximumArea)
{
    Shape(B(0, 0, 0, 10, 10, 10));
    Object *pLight = Add(Object::kTypeLight, B(-30, 0, 0, -20, 1, 1));
    Object *pStatic = Add(Object::kTypeLight, B(0, 0, 0, 50, 1, 1));
    pLight->GetLightAttributes()->SetType(ObjectLightAttributes::kTypePoint);
    pLight->GetLightAttributes()->SetDynamic(true);
    pStatic->GetLightAttributes()->SetType(ObjectLightAttributes::kTypePoint);
    pStatic->GetLightAttributes()->SetDynamic(false);
    // The light setters ran after Add() had placed the boxes, so the synthetic bounds are written
    // again before the tree is cut.
    ObjectTestAccess::SetBox(*pLight, B(-30, 0, 0, -20, 1, 1));
    ObjectTestAccess::SetBox(*pStatic, B(0, 0, 0, 50, 1, 1));
    // Depth 0 leaves the root uncut, so the checks look at its box alone.
    m->SetMaxDepth(0);
    m->SetMinLeafSize(Vector3(1.0f));
    m->SetMaxArea(B(-25, -100, -100, 100, 5, 100));
    ASSERT_TRUE(m->Sectorize());
    // The dynamic light would pull the left side out to -30, but the maximum area ends at -25. The
    // height of 10 is cut to 5 in the same way.
    EXPECT_EQ(m->GetSectorBoundingBox(0).min.x, -25.0f);                         // clipped
    EXPECT_EQ(m->GetSectorBoundingBox(0).max.x, 10.0f);                          // the static light is not taken
    EXPECT_EQ(m->GetSectorBoundingBox(0).max.y, 5.0f);

    // Nothing at all: the all-zero root, one leaf
    s->RemoveAllObjects();
    ASSERT_TRUE(m->Sectorize());
    EXPECT_TRUE(m->GetSectorBoundingBox(0).IsZero());
    EXPECT_EQ(m->GetSectorsCount(), 1u);

    // A manager made on its own has no scene to take objects from, so Sectorize() must refuse
    // instead of building a tree.
    SceneSectorManager oAlone;
    EXPECT_FALSE(oAlone.Sectorize());
}

TEST_F(SceneSectorManagerTest, QueriesOverAThreeLevelTree)
{
    Shape(B(0, 0, 0, 8, 8, 8));
    m->SetMaxDepth(2);
    m->SetMinLeafSize(Vector3(1.0f));
    ASSERT_TRUE(m->Sectorize());
    const uint32_t kNone = 0xFFFFFFFFu;

    // Points: the root's split plane z = 4 and sector 1's y = 4 both go up
    const struct { Vector3 p; uint32_t i; } aPoints[] = {
        { Vector3(1, 1, 4), 4 }, { Vector3(1, 4, 5), 3 }, { Vector3(1, 1, 1), 6 }, { Vector3(1, 5, 1), 5 },
        { Vector3(9, 1, 1), kNone }, { Vector3(8, 8, 8), 3 },
    };
    // A point on a split plane goes to the upper side: (1, 1, 4) enters sector 1 and, with y = 1
    // below 4, ends in sector 4. The root's far corner (8, 8, 8) still counts as inside.
    for (const auto &c : aPoints) EXPECT_EQ(m->FindSector(c.p), c.i) << c.p.x << " " << c.p.y << " " << c.p.z;

    // Boxes: straddling the root split, inside a leaf, outside, outside by less than the tolerance
    const struct { Box b; uint32_t i; } aBoxes[] = {
        { B(1, 1, 3, 2, 2, 5), 0 }, { B(1, 5, 5, 2, 6, 6), 3 }, { B(1, 1, 1, 2, 2, 2), 6 },
        { B(1, 1, 1, 2, 2, 9), kNone }, { B(0, 0, -5e-7f, 1, 1, 1), 6 }, { B(1, 3, 5, 2, 5, 6), 1 },
    };
    for (const auto &c : aBoxes)
    {
        // The answer is the deepest sector that holds the whole box. One from z = 3 to 5 crosses
        // the root's cut and stays in 0; one at z 5 to 6 crossing y = 4 goes one level down and
        // stays in 1.
        EXPECT_EQ(m->FindSectorForBox(c.b), c.i);
        Object *p = Shape(B(0, 0, 0, 0, 0, 0));
        // The shape's own box is all zero, so the sector found must come from the box passed in.
        m->UpdateObject(p, &c.b);
        EXPECT_EQ(p->GetSector(), c.i);
        s->RemoveObject(p, true);
    }

    // Overlap: ancestors, siblings, none, indexes past the end
    const struct { uint32_t a, b; bool r; } aOverlaps[] = {
        { 6, 0, true }, { 0, 6, true }, { 3, 1, true }, { 3, 2, false }, { 1, 2, false }, { 3, 4, false },
        { 5, kNone, true }, { kNone, 5, true }, { 5, 5, true }, { 99, 3, true },
    };
    // Sectors overlap when they are the same or one is an ancestor of the other; siblings that
    // merely share a face do not. An index without a sector, be it 0xFFFFFFFF or 99, overlaps with
    // anything.
    for (const auto &c : aOverlaps) EXPECT_EQ(m->AreSectorsOverlapping(c.a, c.b), c.r) << c.a << " " << c.b;

    // Seven sectors end at index 6, so 7 is the first index past them. Lookups answer it with an
    // empty box and no children.
    EXPECT_TRUE(m->GetSectorBoundingBox(7).IsZero());
    EXPECT_FALSE(m->DoSectorHasChildren(7));
    EXPECT_TRUE(m->DoSectorHasChildren(2));
    EXPECT_TRUE(m->AreSectorsMutuallyVisible(3, 4));                             // no sets
    EXPECT_TRUE(m->IsInValidPVSArea(Vector3(9999.0f)));
    // The default area reaches 9999 on each axis, border included, so 10000 is just outside.
    EXPECT_FALSE(m->IsInValidPVSArea(Vector3(0, 10000, 0)));
}

TEST_F(SceneSectorManagerTest, FrustumMarksUseAWrappingCounter)
{
    Shape(B(0, 0, 0, 8, 8, 8));
    m->SetMaxDepth(2);
    m->SetMinLeafSize(Vector3(1.0f));
    ASSERT_TRUE(m->Sectorize());
    for (uint32_t i = 0; i < 7; ++i) EXPECT_TRUE(m->IsSectorMarkedInFrustum(i));  // nothing marked yet, counter 0

    // Keeps z < 3: the root, the lower half (2) and both its children (5, 6)
    Frustum f;
    // A point is kept where 3 - z >= 0. Sector 1 starts at z = 4 and is out together with its
    // children 3 and 4; the lower half spans 0 to 4 and is cut by the plane, so it counts as in.
    f.SetPlane(0, Plane(Vector3(0, 0, -1), 3.0f));
    for (uint8_t i = 1; i < 6; ++i) f.SetPlane(i, Plane(Vector3(0, 1, 0), 1e6f));
    ASSERT_TRUE(m->MarkSectorsInFrustum(f));
    const bool aMarked[7] = { true, false, true, false, false, true, true };
    for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(m->IsSectorMarkedInFrustum(i), aMarked[i]) << i;
    // Objects placed in no sector carry this index, and it must count as marked or they would drop
    // out of view.
    EXPECT_TRUE(m->IsSectorMarkedInFrustum(0xFFFFFFFFu));

    // 256 calls later the counter meets the stale marks of call 1 again
    Frustum oNone;
    oNone.SetPlane(0, Plane(Vector3(0, 0, -1), -100.0f));
    // The first call left the counter at 1. Another 255 bring it to 256, which wraps to 0 and
    // matches no mark of call 1; one more makes it 1 again, equal to the mark still stored in the
    // root. The frustum keeps z <= -100, so these calls mark nothing themselves.
    for (uint32_t i = 0; i < 255; ++i) m->MarkSectorsInFrustum(oNone);
    EXPECT_FALSE(m->IsSectorMarkedInFrustum(0));
    m->MarkSectorsInFrustum(oNone);
    EXPECT_EQ(m->GetFrustumMarkCounter(), 1u);
    EXPECT_TRUE(m->IsSectorMarkedInFrustum(0));

    SceneSectorManager oEmpty;
    EXPECT_FALSE(oEmpty.MarkSectorsInFrustum(f));
}

TEST_F(SceneSectorManagerTest, SettersCopyAndClear)
{
    const struct { uint16_t i, r; } aResolutions[] = { { 0, 4 }, { 4, 4 }, { 5, 5 }, { 511, 511 }, { 512, 512 }, { 600, 512 } };
    for (const auto &c : aResolutions)
    {
        m->SetPVSComputationResolution(c.i);
        // Values are clamped to 4 to 512: 0 becomes 4 and 600 becomes 512, while both limits pass
        // unchanged.
        EXPECT_EQ(m->GetPVSComputationResolution(), c.r);
    }
    Shape(B(0, 0, 0, 8, 8, 8));
    m->SetMaxDepth(3);
    m->SetMinLeafSize(Vector3(1.0f));
    m->SetUseAdaptiveSplits(false);
    m->SetConstraintToTerrainHBounds(true);
    ASSERT_TRUE(m->Sectorize());
    ASSERT_EQ(m->GetSectorsCount(), 15u);
    Frustum f;
    for (uint8_t i = 0; i < 6; ++i) f.SetPlane(i, Plane(Vector3(0, 1, 0), 1e6f));
    // All six planes keep the whole tree, so every source sector carries a mark. Without that, the
    // copy's zero mark below would prove nothing.
    m->MarkSectorsInFrustum(f);

    SceneSectorManager c;
    ASSERT_TRUE(c.Copy(m));
    // Comparing saved bytes covers each field that Save() writes. Depth and frustum mark are not
    // part of a record, so they are checked separately.
    EXPECT_EQ(Bytes(c), Bytes(*m));
    EXPECT_EQ(c.GetLeafSectorsCount(), 8u);
    EXPECT_EQ(c.GetSectorAt(5)->iFrustumMark, 0u);
    EXPECT_EQ(c.GetSectorAt(5)->iDepth, m->GetSectorAt(5)->iDepth);
    EXPECT_EQ(c.GetFlags(), 0x1u);

    c.Clear();
    EXPECT_EQ(c.GetSectorsCount(), 0u);
    EXPECT_EQ(c.GetLeafSectorsCount(), 0u);
    EXPECT_EQ(c.FindSector(Vector3(1.0f)), 0xFFFFFFFFu);
}

// ------------------------------------------------------------------------------------------------
// File section

namespace {

// The section of a two-level tree (root split on X at 5) as each version stores it
ByteWriter Section( uint8_t v, uint32_t iVisibility = 0 )
{
    // The writes below are in file order. Flags exist from version 30, the visibility resolution,
    // its switch and its area from 35, and the maximum area, placed after the records, from 39. At
    // version 42 the header takes 52 bytes and a record without visibility bytes 45.
    ByteWriter w;
    if (v >= 30) w.U32(0x6);
    w.U16(3).U16(2).F32(1).F32(2).F32(3);
    // The resolution of 600 is above what the setter lets through, so a test can tell whether
    // loading applies the clamp.
    if (v >= 35) w.U16(600).U16(1).F32(-1).F32(-2).F32(-3).F32(1).F32(2).F32(3);
    w.U32(3);
    const uint32_t aRecords[3][3] = { { 0xFFFFFFFFu, 1, 2 }, { 0, 0xFFFFFFFFu, 0xFFFFFFFFu }, { 0, 0xFFFFFFFFu, 0xFFFFFFFFu } };
    for (uint32_t i = 0; i < 3; ++i)
    {
        w.U32(aRecords[i][0]).U32(aRecords[i][1]).U32(aRecords[i][2]).U8(i == 0 ? 1 : 0).F32(i == 0 ? 5.0f : 0.0f);
        w.U32(iVisibility).Fill(iVisibility, 0x5A);
        // The root spans x from 0 to 10; sector 1 is its upper half from 5 and sector 2 the lower
        // half up to 5, which agrees with the split stored in record 0.
        const float x0 = i == 1 ? 5.0f : 0.0f, x1 = i == 2 ? 5.0f : 10.0f;
        w.F32(x0).F32(0).F32(0).F32(x1).F32(10).F32(10);
    }
    if (v >= 39) w.F32(-50).F32(-50).F32(-50).F32(50).F32(50).F32(50);
    return w;
}

} // namespace

TEST_F(SceneSectorManagerTest, SectionFieldsFollowTheVersion)
{
    // One version per layout: 29 has no flags, 34 has flags but no visibility settings, 38 lacks
    // just the maximum area, and 42 has all of them.
    const uint8_t aVersions[] = { 29, 34, 38, 42 };
    for (uint8_t v : aVersions)
    {
        SCOPED_TRACE(int(v));
        SceneSectorManager o;
        // Version 29 stores no flags, so this setting must survive as 0x2; the later versions
        // overwrite it with the stored 0x6.
        o.SetUseAdaptiveSplits(true);
        ASSERT_TRUE(Load(o, Section(v), v));
        EXPECT_EQ(o.GetFlags(), v >= 30 ? 0x6u : 0x2u);
        EXPECT_EQ(o.GetMaxDepth(), 3u);
        EXPECT_EQ(o.GetMinLeafObjects(), 2u);
        EXPECT_EQ(o.GetMinLeafSize().z, 3.0f);
        EXPECT_EQ(o.GetPVSComputationResolution(), v >= 35 ? 600u : 8u);        // stored without the clamp
        EXPECT_EQ(o.GetPVSComputationArea().min.y, v >= 35 ? -2.0f : -9999.0f);
        EXPECT_EQ(o.GetMaxArea().max.x, v >= 39 ? 50.0f : 9999.0f);
        ASSERT_EQ(o.GetSectorsCount(), 3u);
        EXPECT_EQ(o.GetLeafSectorsCount(), 2u);
        // Neither depth nor leaf count is stored, so Load() has to work both out from the links
        // between the records.
        EXPECT_EQ(o.GetSectorAt(2)->iDepth, 1u);
        EXPECT_EQ(o.FindSector(Vector3(7, 1, 1)), 1u);
        EXPECT_EQ(o.FindSector(Vector3(2, 1, 1)), 2u);
    }

    // Save writes the current version's form; reading it back writes the same bytes
    SceneSectorManager o;
    ASSERT_TRUE(Load(o, Section(42), 42));
    EXPECT_EQ(Bytes(o), Section(42).String());

    // n = 0: the tree stays, the maximum area is read
    SceneSectorManager e;
    ASSERT_TRUE(Load(e, Section(42), 42));
    ByteWriter w;
    // The last value written here is the sector count of 0. The bytes after it are still read as
    // the maximum area.
    w.U32(0).U16(10).U16(0).F32(16).F32(16).F32(16).U16(8).U16(1).F32(0).F32(0).F32(0).F32(0).F32(0).F32(0).U32(0);
    w.F32(-7).F32(-7).F32(-7).F32(7).F32(7).F32(7);
    ASSERT_TRUE(Load(e, w, 42));
    EXPECT_EQ(e.GetSectorsCount(), 3u);
    // The two counts differ on purpose: the earlier load's three sectors remain, while the leaf
    // count starts again from zero and no record adds to it.
    EXPECT_EQ(e.GetLeafSectorsCount(), 0u);
    EXPECT_EQ(e.GetMaxArea().max.x, 7.0f);
}

TEST_F(SceneSectorManagerTest, VisibilityBytesAreReadOnlyForEightSectorsOrMore)
{
    // Three sectors: the bytes are skipped, no set
    SceneSectorManager o;
    ASSERT_TRUE(Load(o, Section(42, 3), 42));
    ASSERT_EQ(o.GetSectorsCount(), 3u);
    EXPECT_TRUE(o.GetSectorAt(0)->oPVS.IsEmpty());
    // The maximum area follows the records, so it comes out right only if the skipped visibility
    // bytes were stepped over exactly.
    EXPECT_EQ(o.GetMaxArea().max.x, 50.0f);

    // Nine sectors (a chain of splits): a set of two bytes, extra stored bytes skipped
    ByteWriter w;
    w.U32(0x4).U16(10).U16(0).F32(16).F32(16).F32(16).U16(8).U16(1).F32(0).F32(0).F32(0).F32(0).F32(0).F32(0).U32(9);
    for (uint32_t i = 0; i < 9; ++i)
    {
        // Even sectors below 8 are split into i + 1 and i + 2; odd ones and 8 are leaves. Sector
        // 4, for example, has parent 2 and children 5 and 6, and the leaves are 1, 3, 5, 7 and 8.
        const bool bLeaf = i % 2 == 1 || i == 8;
        w.U32(i == 0 ? 0xFFFFFFFFu : (i % 2 ? i - 1 : i - 2));
        w.U32(bLeaf ? 0xFFFFFFFFu : i + 1).U32(bLeaf ? 0xFFFFFFFFu : i + 2).U8(bLeaf ? 0 : 1).F32(bLeaf ? 0.0f : 1.0f);
        // Nine sectors need two bytes, one bit each with the lowest bit first. 0x21 sets sectors 0
        // and 5, and 0x01 in the second byte sets sector 8; the third byte is surplus and must
        // have no effect.
        if (i == 2) w.U32(3).U8(0x21).U8(0x01).U8(0xFF);
        else w.U32(0);
        w.F32(0).F32(0).F32(0).F32(1).F32(1).F32(1);
    }
    w.F32(-1).F32(-1).F32(-1).F32(1).F32(1).F32(1);
    SceneSectorManager n;
    ASSERT_TRUE(Load(n, w, 42));
    ASSERT_EQ(n.GetSectorsCount(), 9u);
    EXPECT_TRUE(n.HasPVS());
    EXPECT_EQ(n.GetLeafSectorsCount(), 5u);
    ASSERT_EQ(n.GetSectorAt(2)->oPVS.GetByteCount(), 2u);
    EXPECT_TRUE(n.AreSectorsMutuallyVisible(2, 0));
    EXPECT_FALSE(n.AreSectorsMutuallyVisible(2, 1));
    EXPECT_TRUE(n.AreSectorsMutuallyVisible(2, 5));
    EXPECT_TRUE(n.AreSectorsMutuallyVisible(2, 8));
    EXPECT_FALSE(n.AreSectorsMutuallyVisible(2, 7));
    EXPECT_TRUE(n.AreSectorsMutuallyVisible(3, 7));                             // no set
    EXPECT_EQ(n.GetMaxArea().max.x, 1.0f);

    // Saved back: every set written as ceil(9 / 8) bytes
    const std::string sSaved = Bytes(n);
    SceneSectorManager r;
    ByteWriter wr;
    wr.Chars(sSaved);
    ASSERT_TRUE(Load(r, wr, 42));
    EXPECT_EQ(Bytes(r), sSaved);
    EXPECT_EQ(sSaved.size(), w.Size() - 1);                                     // the third stored byte is gone
    // Surplus visibility bytes are not treated as corruption, so the load stays silent.
    EXPECT_TRUE(aWarnings.empty());

    SceneSectorManager c;
    c.Copy(&n);
    EXPECT_EQ(Bytes(c), sSaved);
}

TEST_F(SceneSectorManagerTest, MalformedSectionsDropTheSectorsWithOneWarning)
{
    struct Breakage { const char *pName; size_t iOffset; uint32_t iValue; bool bByte; };
    // Offsets into Section(42): the header is 52 bytes (the count at 48), each record 45
    const size_t r0 = 52, r1 = r0 + 45, r2 = r1 + 45;
    // Within a record the parent is at +0, the upper child at +4, the lower at +8, the axis at +12
    // and the visibility byte count at +17. Each row damages one field of an otherwise valid
    // section.
    const Breakage aCases[] = {
        { "root with a parent",           r0,      0,           false },
        { "parent not before the record", r1,      1,           false },
        { "parent past the end",          r2,      7,           false },
        { "one child only",               r0 + 8,  0xFFFFFFFFu, false },
        { "child before the record",      r0 + 4,  0,           false },
        { "child past the count",         r0 + 8,  3,           false },
        { "leaf given a child",           r1 + 4,  2,           false },
        { "axis 4",                       r0 + 12, 4,           true },
        { "huge count",                   48,      0x7FFFFFFFu, false },
        { "visibility bytes past the end", r1 + 17, 4000,       false },
    };
    for (const Breakage &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        ByteWriter w = Section(42);
        // The axis is a single byte; patching four would also overwrite part of the split position
        // behind it.
        if (c.bByte) const_cast<uint8_t *>(w.Ptr())[c.iOffset] = uint8_t(c.iValue);
        else w.PatchU32(c.iOffset, c.iValue);
        SceneSectorManager o;
        // A valid tree is loaded first, so the zero counts below show that a damaged section also
        // drops the sectors that were there before.
        ASSERT_TRUE(Load(o, Section(42), 42));
        aWarnings.clear();
        // Load() still returns true for a damaged section. The empty tree and the single warning
        // are the signs of failure.
        EXPECT_TRUE(Load(o, w, 42));
        EXPECT_EQ(o.GetSectorsCount(), 0u);
        EXPECT_EQ(o.GetLeafSectorsCount(), 0u);
        EXPECT_EQ(aWarnings, std::vector<std::string>{ "Corrupted scene sectors section" });
    }

    // A section cut short anywhere never reads past its end
    const ByteWriter w = Section(42, 2);
    for (size_t n = 0; n < w.Size(); ++n)
    {
        ByteWriter t;
        t.Bytes(w.Ptr(), n);
        SceneSectorManager o;
        EXPECT_TRUE(Load(o, t, 42));
        // The count may be 3 as well as 0, because a cut inside the maximum area comes after
        // complete records.
        EXPECT_LE(o.GetSectorsCount(), 3u);
    }
}

TEST_F(SceneSectorManagerTest, SectorizingWithoutPlacingBuildsTheSameTreeAndLeavesObjectsAlone)
{
    std::vector<Object *> aShapes;
    for (uint32_t i = 0; i < 12; ++i)
    {
        // The shapes form a grid of 4 by 3 with a spacing of 8: number 5 lands at x = 8, z = 8.
        const float x = float(i % 4) * 8.0f, z = float(i / 4) * 8.0f;
        aShapes.push_back(Shape(B(x, 0, z, x + 2, 2, z + 2)));
    }
    m->SetMaxDepth(3);
    m->SetMinLeafSize(Vector3(1.0f));
    ASSERT_TRUE(m->Sectorize());
    const uint32_t iLeaves = m->GetLeafSectorsCount();
    // The tree is kept as values, since the next Sectorize() rebuilds the sectors that
    // GetSectorAt() points to.
    struct Cut { uint32_t iParent, iUpper, iLower; uint8_t iAxis; float fSplit; Box oBox; };
    std::vector<Cut> aTree;
    for (uint32_t i = 0; i < m->GetSectorsCount(); ++i)
    {
        const SceneSector &o = *m->GetSectorAt(i);
        aTree.push_back({ o.iParent, o.iUpperChild, o.iLowerChild, o.iSplitAxis, o.fSplitPosition, o.oBox });
    }
    std::vector<uint32_t> aPlaced;
    for (Object *p : aShapes) aPlaced.push_back(p->GetSector());
    ASSERT_GT(aTree.size(), 1u);

    // Every object moved out of the tree first: the new cut must not bring it back
    const Box oFar = B(1000, 1000, 1000, 1001, 1001, 1001);
    // Passing a far box changes just the sector recorded for each object. Their own boxes stay as
    // they were, so the second cut works from the same input and has to give the same tree.
    for (Object *p : aShapes) m->UpdateObject(p, &oFar);
    aLines.clear();
    ASSERT_TRUE(m->Sectorize(false));
    ASSERT_EQ(m->GetSectorsCount(), aTree.size());
    EXPECT_EQ(m->GetLeafSectorsCount(), iLeaves);
    for (uint32_t i = 0; i < aTree.size(); ++i)
    {
        const Cut &a = aTree[i];
        const SceneSector &b = *m->GetSectorAt(i);
        EXPECT_EQ(a.iParent, b.iParent) << i;
        EXPECT_EQ(a.iUpper, b.iUpperChild) << i;
        EXPECT_EQ(a.iLower, b.iLowerChild) << i;
        EXPECT_EQ(a.iAxis, b.iSplitAxis) << i;
        // Exact comparison is right here, as the same boxes and limits go through the same
        // arithmetic twice.
        EXPECT_EQ(a.fSplit, b.fSplitPosition) << i;
        EXPECT_EQ(a.oBox.min, b.oBox.min) << i;
        EXPECT_EQ(a.oBox.max, b.oBox.max) << i;
    }
    for (Object *p : aShapes) EXPECT_EQ(p->GetSector(), SceneSectorManager::kNone);
    EXPECT_EQ(aLines.back(), "Scene 'S' successfully sectorized (" + std::to_string(aTree.size()) + " sectors)");

    // Placing them afterwards gives what the placing cut gave
    s->ForceUpdateAllObjectsSectors();
    // The forced update places objects by their own boxes, so the far box used above leaves no
    // trace.
    for (size_t i = 0; i < aShapes.size(); ++i) EXPECT_EQ(aShapes[i]->GetSector(), aPlaced[i]) << i;
}
