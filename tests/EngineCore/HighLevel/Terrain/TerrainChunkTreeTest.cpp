/*
 * Checks the terrain chunk quadtree from four sides: how a chunk grid becomes nodes, how node
 * records are saved, loaded and copied, which nodes a set of cameras activates, and which sectors
 * node objects land in. Most tests fill the fixture's terrain t with a grid, which already builds
 * its tree, then query the tree through its getters. Serialisation goes through an in-memory file,
 * fed either with a saved tree or with bytes written by hand. Log output is collected in two
 * shared vectors, which must be cleared before a step whose messages are counted. Camera tests run
 * one update and then read the active nodes that it left in the tree.
 */
#include "EngineCore/HighLevel/Terrain/TerrainChunkTree.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "support/ByteWriter.h"
#include "support/TerrainTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;

namespace {

// Marks an absent parent, child or chunk. A node whose chunk is kNone is interior, and one with a
// chunk index is a leaf, which is how the tests tell the two apart.
constexpr uint32_t kNone = 0xFFFFFFFF;

// Shared at file level because the two callbacks below are plain functions that receive no context
// pointer. Each message is copied into a std::string, so the logger's buffer need not outlive the
// call.
std::vector<std::string> aLines, aWarnings;
void OnMessage( int, const char *p ) { aLines.push_back(p); }
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }

// Everything a node record carries, with its object's place
struct NodeView
{
    uint32_t iParent, aChildren[4], iChunk, iFlags;
    Box oBox;
    uint8_t iLevel;
    // Held in the order albedo, normal, light map. The save and copy test patches index 2 and
    // relies on this order.
    std::string aNames[3];
    const Object *pObject;
    Vector3 vPosition;
};

// Takes a snapshot by value, names included, so it stays valid after the tree is rebuilt, reloaded
// or emptied and can be compared with a later state.
std::vector<NodeView> Nodes( const TerrainChunkTree &o )
{
    std::vector<NodeView> a;
    for (uint32_t i = 0; i < o.GetNodeCount(); ++i)
    {
        NodeView v { o.GetNodeParentAt(i), { }, o.GetNodeChunkAt(i), 0, o.GetNodeAABBoxAt(i), o.GetNodeLevelAt(i),
                     { o.GetNodeAlbedoMapNameAt(i).GetSafeBuffer(), o.GetNodeNormalMapNameAt(i).GetSafeBuffer(), o.GetNodeLightMapNameAt(i).GetSafeBuffer() },
                     nullptr, Vector3(0.0f) };
        for (uint32_t k = 0; k < 4; ++k) v.aChildren[k] = o.GetNodeChildAt(i, k);
        a.push_back(v);
    }
    return a;
}

// Field by field; objects compared by place (interior) or by chunk (leaves, checked elsewhere)
void ExpectSameNodes( const std::vector<NodeView> &a, const std::vector<NodeView> &b )
{
    // A fatal failure here leaves only this helper, not the calling test. It has to come first
    // because the loop indexes b with a's size.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].iParent, b[i].iParent);
        for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(a[i].aChildren[k], b[i].aChildren[k]);
        EXPECT_EQ(a[i].iChunk, b[i].iChunk);
        EXPECT_EQ(a[i].oBox.min, b[i].oBox.min);
        EXPECT_EQ(a[i].oBox.max, b[i].oBox.max);
        EXPECT_EQ(a[i].iLevel, b[i].iLevel);
        for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(a[i].aNames[k], b[i].aNames[k]);
    }
}

// Saves the tree into an in-memory file and returns the raw bytes. The length is passed explicitly
// because the records contain zero bytes, which would otherwise end the string early, and the copy
// is made before Discard drops the stream.
std::string Bytes( TerrainChunkTree &o )
{
    File f;
    f.OpenForSave("", true);
    o.Save(f);
    std::string s(reinterpret_cast<const char *>(f.GetStream().GetData()), f.GetLength());
    f.Discard();
    return s;
}

// Loads a tree from raw bytes as format version v. Adding the data leaves the position behind it,
// so the file is rewound before Load reads. The result is kept in b so that Discard runs on
// success and on failure alike.
bool LoadBytes( TerrainChunkTree &o, const void *p, size_t n, uint8_t v, Terrain *pTerrain )
{
    File f;
    f.OpenForSave("", true);
    f.GetStream().AddData(uint32_t(n), p);
    f.Goto(0);
    const bool b = o.Load(f, v, pTerrain);
    f.Discard();
    return b;
}

class TerrainChunkTreeTest : public TerrainTestFixture
{
protected:
    void SetUp( ) override
    {
        TerrainTestFixture::SetUp();
        // An ASSERT inside the base SetUp returns only from that function, so its failure has to
        // be picked up here before anything relies on the fixture.
        ASSERT_FALSE(HasFatalFailure());
        aLines.clear();
        aWarnings.clear();
        // Installed after the base set-up and the clears, so neither vector starts a test with
        // messages from preparing the engine.
        Log::SetMessageCallback(OnMessage);
        Log::SetWarningCallback(OnWarning);
    }
    void TearDown( ) override
    {
        // The callbacks are detached before the base tears down, so shutdown messages do not reach
        // the vectors.
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
        TerrainTestFixture::TearDown();
    }
    // Fetched through t on each call because several tests replace t with a new Terrain. A
    // reference kept across such a replacement would dangle.
    TerrainChunkTree &Tree( ) { return *t->GetChunkTree(); }

    // Runs one update with the given cameras and returns the active node indices in the tree's own
    // order. The tree keeps that selection, so later calls to the active-node getters describe the
    // most recent Select.
    std::vector<uint32_t> Select( const std::vector<Object *> &a )
    {
        Array<Object *, 0> aCameras;
        for (Object *p : a) aCameras.Add(p);
        Tree().Update(aCameras);
        std::vector<uint32_t> aOut;
        for (uint32_t i = 0; i < Tree().GetActiveNodeCount(); ++i) aOut.push_back(Tree().GetActiveNodeAt(i));
        return aOut;
    }
    // Checks the order of neighbours: visible nodes first, then the smaller squared distance, then
    // the lower node index. The comparison is strict, so a node listed twice in a row also fails.
    // With no or one active node there is nothing to compare and the check passes.
    void ExpectSorted( )
    {
        for (uint32_t i = 1; i < Tree().GetActiveNodeCount(); ++i)
        {
            const TerrainChunkTree &o = Tree();
            const bool va = o.IsActiveNodeVisibleAt(i - 1), vb = o.IsActiveNodeVisibleAt(i);
            const float da = o.GetActiveNodeSquaredDistanceAt(i - 1), db = o.GetActiveNodeSquaredDistanceAt(i);
            EXPECT_TRUE(va > vb || (va == vb && (da < db || (da == db && o.GetActiveNodeAt(i - 1) < o.GetActiveNodeAt(i))))) << i;
        }
    }
};

// ------------------------------------------------------------------------------------------------
// Building

struct BuildCase
{
    // Expected results per grid. A full quadtree over 4 x 4 has 1 + 4 + 16 = 21 nodes, and 4 x 2
    // gives two 2 x 2 blocks of 5 nodes each. For 3 x 3, 17 nodes under one root with four
    // children per interior node means 4 interior nodes and 13 leaves for 9 chunks, so some chunks
    // serve several leaves.
    uint32_t nx, nz, iNodes, iRoots, iLevels, iWarnings;
};

TEST_F(TerrainChunkTreeTest, BuildShapesTheTreeFromTheGrid)
{
    const BuildCase aCases[] = {
        { 1, 1, 1, 1, 1, 0 }, { 2, 2, 5, 1, 2, 0 }, { 4, 2, 10, 2, 2, 0 }, { 2, 4, 10, 2, 2, 0 },
        { 4, 4, 21, 1, 3, 0 }, { 3, 2, 5, 1, 2, 1 }, { 3, 3, 17, 1, 2, 1 }, { 8, 8, 85, 1, 4, 0 },
    };
    for (const BuildCase &c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.nx) + " x " + std::to_string(c.nz));
        // A new terrain for each case, so chunks of the previous grid cannot mix with this one.
        t = std::make_unique<Terrain>();
        aLines.clear();
        aWarnings.clear();
        ASSERT_TRUE(AddTestGrid(*t, c.nx, c.nz, 32.0f));
        for (uint32_t i = 0; i < t->GetChunkCount(); ++i) t->SetChunkAlbedoMapNameAt(i, String(("a" + std::to_string(i)).c_str()));
        for (uint32_t i = 0; i < t->GetChunkCount(); ++i) t->SetChunkLightMapNameAt(i, String("light"));
        // Cleared a second time because adding the grid has already built a tree once and may have
        // warned. Only warnings from the explicit rebuild below may count towards iWarnings.
        aWarnings.clear();
        ASSERT_TRUE(t->RebuildChunkTree());
        const TerrainChunkTree &o = Tree();
        EXPECT_EQ(o.GetNodeCount(), c.iNodes);
        EXPECT_EQ(o.GetRootNodeCount(), c.iRoots);
        // The count follows each node's first child, not the deepest path. In the 3 x 3 case three
        // of the four interior nodes lie below the root, yet 2 levels are expected.
        EXPECT_EQ(o.GetLevelCount(), c.iLevels);
        EXPECT_EQ(aWarnings.size(), c.iWarnings);
        ASSERT_FALSE(aLines.empty());
        EXPECT_EQ(aLines.back(), "Terrain quadtree built : " + std::to_string(c.iNodes) + " nodes (total depth : " + std::to_string(c.iLevels) + ")");
        EXPECT_EQ(o.GetChunkWidth(), 32u);

        std::set<uint32_t> aLeafChunks;
        for (uint32_t i = 0; i < o.GetNodeCount(); ++i)
        {
            SCOPED_TRACE(i);
            const uint32_t iChunk = o.GetNodeChunkAt(i);
            if (iChunk != kNone)
            {
                // A leaf shares its chunk's object (one more reference), box and two names
                aLeafChunks.insert(iChunk);
                EXPECT_EQ(o.GetNodeLevelAt(i), 0);
                EXPECT_EQ(o.GetNodeChildAt(i, 0), kNone);
                EXPECT_EQ(o.GetNodeAABBoxAt(i).min, t->GetChunkBoundingBoxAt(iChunk).min);
                EXPECT_EQ(o.GetNodeAlbedoMapNameAt(i), t->GetChunkAlbedoMapNameAt(iChunk));
                // Every chunk was given the light map name "light" above, so an empty name here
                // shows that building does not take it. Loading does, as the record tests check.
                EXPECT_TRUE(o.GetNodeLightMapNameAt(i).IsEmpty());
                // A lower bound, not an exact count, because in the 3 x 3 case several leaves can
                // hold the same chunk object.
                EXPECT_GE(t->GetChunkObjectAt(iChunk)->GetRefCount(), 2u);
                continue;
            }
            // An interior node: four children pointing back, the union of their boxes, its own
            // shape object at (centre X, 0, centre Z), one above its first child
            Box u = o.GetNodeAABBoxAt(o.GetNodeChildAt(i, 0));
            for (uint32_t k = 0; k < 4; ++k)
            {
                // Also rejects a missing child, since kNone is not below any node count, before
                // the value is used as an index.
                ASSERT_LT(o.GetNodeChildAt(i, k), o.GetNodeCount());
                EXPECT_EQ(o.GetNodeParentAt(o.GetNodeChildAt(i, k)), i);
                u.AddBox(o.GetNodeAABBoxAt(o.GetNodeChildAt(i, k)));
            }
            EXPECT_EQ(o.GetNodeAABBoxAt(i).min, u.min);
            EXPECT_EQ(o.GetNodeAABBoxAt(i).max, u.max);
            EXPECT_EQ(o.GetNodeLevelAt(i), o.GetNodeLevelAt(o.GetNodeChildAt(i, 0)) + 1);
        }
        // Every chunk of the m x m blocks is a leaf; trailing chunks are in no tree
        const uint32_t m = std::min(c.nx, c.nz), iCovered = (std::max(c.nx, c.nz) / m) * m * m;
        // Integer division drops the partial block: 3 x 2 gives m = 2, 3 / 2 = 1 block and 4
        // covered chunks, leaving 2 outside the tree. A set is needed because the same chunk can
        // appear in more than one leaf.
        EXPECT_EQ(aLeafChunks.size(), iCovered);
    }
}

TEST_F(TerrainChunkTreeTest, BuildOrderChildrenAndObjects)
{
    ASSERT_TRUE(AddTestGrid(*t, 4, 2, 32.0f));
    const TerrainChunkTree &o = Tree();
    ASSERT_EQ(o.GetNodeCount(), 10u);
    // Roots over columns 0-1 and 2-3; children (r0,c0), (r1,c0), (r0,c1), (r1,c1)
    const uint32_t aChunks[10] = { kNone, 0, 4, 1, 5, kNone, 2, 6, 3, 7 };
    // Chunk indices run along the rows, so chunk = row * 4 + column. The second root's children
    // are (0,2), (1,2), (0,3) and (1,3), giving 2, 6, 3, 7.
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(o.GetNodeChunkAt(i), aChunks[i]) << i;
    EXPECT_EQ(o.GetNodeParentAt(0), kNone);
    EXPECT_EQ(o.GetNodeParentAt(5), kNone);
    EXPECT_EQ(o.GetNodeChildAt(5, 3), 9u);
    // Columns 2 and 3 of 32-unit chunks span X 64 to 128, and both rows span Z 0 to 64. The 8 is
    // the height of the test chunks.
    EXPECT_EQ(o.GetNodeAABBoxAt(5).min, Vector3(64, 0, 0));
    EXPECT_EQ(o.GetNodeAABBoxAt(5).max, Vector3(128, 8, 64));
    // One reference belongs to the terrain and one to the leaf. Once the tree is emptied further
    // down, the count falls to 1.
    EXPECT_EQ(t->GetChunkObjectAt(6)->GetRefCount(), 2u);
    // Interior nodes stand at their box centre, Y 0, with a shape object of their own
    Array<Object *, 0> aFar;
    // A camera this far up leaves both roots active, which makes their objects reachable through
    // the active-node getters. X 64 lies midway between the centres at 32 and 96, so the distances
    // tie and the lower index puts node 5 at position 1.
    aFar.Add(Camera(Vector3(64, 5000, 32), 0, 0, 0.4f));
    Tree().Update(aFar);
    ASSERT_EQ(o.GetActiveNodeCount(), 2u);
    EXPECT_EQ(o.GetActiveNodeObjectAt(1)->GetTransform().GetTranslation(Transform::kGlobalSpace), Vector3(96, 0, 32));
    EXPECT_NE(o.GetActiveNodeObjectAt(1)->GetShapeAttributes(), nullptr);
    // Unlike a leaf's shared chunk object, this one is held by its node alone.
    EXPECT_EQ(o.GetActiveNodeObjectAt(1)->GetRefCount(), 1u);
    EXPECT_EQ(t->GetChunkTree()->GetNodeCount(), 10u);

    // Rebuilding replaces the nodes: no reference is left behind
    ASSERT_TRUE(t->RebuildChunkTree());
    EXPECT_EQ(o.GetNodeCount(), 10u);
    EXPECT_EQ(t->GetChunkObjectAt(6)->GetRefCount(), 2u);

    // Grids that name missing chunks, a null terrain and no chunks build nothing
    EXPECT_FALSE(Tree().Build(nullptr));
    // A failed build does not keep the previous tree: the 10 nodes from before are gone.
    EXPECT_EQ(o.GetNodeCount(), 0u);
    t->RemoveChunkAt(7);                                            // the counts stay 4 x 2
    EXPECT_FALSE(t->RebuildChunkTree());
    EXPECT_EQ(o.GetNodeCount(), 0u);
    EXPECT_EQ(t->GetChunkObjectAt(6)->GetRefCount(), 1u);
    t->RemoveAllChunks();
    EXPECT_FALSE(t->RebuildChunkTree());
}

// ------------------------------------------------------------------------------------------------
// Records and copies

// An interior root over a 2 x 2 grid, its four leaves, as the file holds them
ByteWriter RootOverFour( uint8_t v, uint32_t iRootFlags )
{
    // The header holds the root count, the root indices and the node count. Each node then starts
    // with parent, chunk and flags. An interior node goes on with box, names and four children,
    // while a leaf record ends there. The light map name is present only for versions above 17.
    // Chunks are listed as 0, 2, 1, 3 because the second child is row 1, column 0.
    ByteWriter w;
    w.U16(1).U16(0).U16(5);
    w.U32(kNone).U32(kNone).U32(iRootFlags);
    w.F32(0).F32(0).F32(0).F32(64).F32(8).F32(64).Str("ra").Str("rn");
    if (v > 17) w.Str("rl");
    w.U32(1).U32(2).U32(3).U32(4);
    const uint32_t aChunks[4] = { 0, 2, 1, 3 };
    for (uint32_t c : aChunks) w.U32(0).U32(c).U32(0x1C);
    return w;
}

TEST_F(TerrainChunkTreeTest, RecordsLoadAndSaveByteForByte)
{
    ASSERT_TRUE(AddTestGrid(*t, 2, 2, 32.0f));
    t->SetChunkLightMapNameAt(2, String("light2"));
    // The two versions lie on either side of the v > 17 condition, so both record layouts are
    // read.
    for (uint8_t v : { uint8_t(17), uint8_t(39) })
    {
        SCOPED_TRACE(int(v));
        const ByteWriter w = RootOverFour(v, 0x1F);
        // On the second pass the tree still holds the nodes of the first. The reference count of 2
        // checked at the end of the loop therefore also shows that Load releases the old leaves.
        ASSERT_TRUE(LoadBytes(Tree(), w.Ptr(), w.Size(), v, t.get()));
        const TerrainChunkTree &o = Tree();
        ASSERT_EQ(o.GetNodeCount(), 5u);
        EXPECT_EQ(o.GetRootNodeCount(), 1u);
        EXPECT_EQ(o.GetLevelCount(), 2u);
        EXPECT_EQ(o.GetNodeAlbedoMapNameAt(0), String("ra"));
        EXPECT_EQ(o.GetNodeLightMapNameAt(0), String(v > 17 ? "rl" : ""));
        EXPECT_EQ(o.GetNodeChunkAt(2), 2u);
        EXPECT_EQ(o.GetNodeLightMapNameAt(2), String("light2"));   // leaves take all three names
        // A leaf record carries no box, so this one comes from chunk 2, which is row 1, column 0
        // and starts at Z 32.
        EXPECT_EQ(o.GetNodeAABBoxAt(2).min, Vector3(0, 0, 32));
        // The interior node has an object of its own at its box centre, Y 0; leaves share the chunk's
        EXPECT_EQ(t->GetChunkObjectAt(2)->GetRefCount(), 2u);
    }
    // Saved: mesh flag set, unavailable-map flags cleared, the light name always written
    ByteWriter e;
    e.U16(1).U16(0).U16(5).U32(kNone).U32(kNone).U32(0x03).F32(0).F32(0).F32(0).F32(64).F32(8).F32(64).Str("ra").Str("rn").Str("rl").U32(1).U32(2).U32(3).U32(4);
    // Traced through the flags: the leaves were loaded with 0x1C and are saved as 0x02, so the
    // three upper bits are cleared and the mesh bit is set. The root goes from 0x1F to 0x03 in the
    // same way, keeping its lowest bit.
    for (uint32_t c : { 0u, 2u, 1u, 3u }) e.U32(0).U32(c).U32(0x02);
    EXPECT_EQ(Bytes(Tree()), std::string(reinterpret_cast<const char *>(e.Ptr()), e.Size()));
}

TEST_F(TerrainChunkTreeTest, BuiltTreeSurvivesSaveLoadAndCopy)
{
    ASSERT_TRUE(AddTestGrid(*t, 8, 4, 16.0f));
    for (uint32_t i = 0; i < t->GetChunkCount(); ++i)
    {
        t->SetChunkNormalMapNameAt(i, String(("n" + std::to_string(i)).c_str()));
        t->SetChunkLightMapNameAt(i, String(("l" + std::to_string(i)).c_str()));
    }
    ASSERT_TRUE(t->RebuildChunkTree());
    std::vector<NodeView> aBuilt = Nodes(Tree());
    // The expected snapshot is adjusted, not the tree, because a built leaf has no light map name
    // but the same leaf after loading does.
    for (NodeView &n : aBuilt)
        if (n.iChunk != kNone) n.aNames[2] = "l" + std::to_string(n.iChunk);   // a loaded leaf also takes its light map name
    const std::string s = Bytes(Tree());
    // Loads into the same tree that was saved. This works because s owns its bytes and does not
    // depend on the nodes being replaced.
    ASSERT_TRUE(LoadBytes(Tree(), s.data(), s.size(), 39, t.get()));
    ExpectSameNodes(Nodes(Tree()), aBuilt);
    EXPECT_EQ(Tree().GetLevelCount(), 3u);
    EXPECT_EQ(Tree().GetChunkWidth(), 16u);
    // Saving the loaded tree must give identical bytes, so a round trip neither loses nor adds
    // anything in the file, even though the leaves have gained a name in memory.
    EXPECT_EQ(Bytes(Tree()), s);

    // The copy's leaves hold the copy's chunk objects; its interior objects are its own, placed alike
    Terrain c;
    ASSERT_TRUE(c.Copy(t.get()));
    const TerrainChunkTree &o = *c.GetChunkTree();
    ExpectSameNodes(Nodes(o), aBuilt);
    EXPECT_EQ(o.GetLevelCount(), 3u);
    EXPECT_EQ(o.GetTerrain(), &c);
    EXPECT_EQ(Bytes(*c.GetChunkTree()), s);
    Array<Object *, 0> aNone;
    // One far camera serves both trees, so each keeps just its two roots active and their interior
    // objects can be compared position by position.
    Object *pCamera = Camera(Vector3(1000, 1000, 1000), 0, 0, 0.4f);
    aNone.Add(pCamera);
    c.GetChunkTree()->Update(aNone);
    Tree().Update(aNone);
    ASSERT_EQ(o.GetActiveNodeCount(), 2u);                          // the two roots
    for (uint32_t i = 0; i < 2; ++i)
    {
        EXPECT_NE(o.GetActiveNodeObjectAt(i), Tree().GetActiveNodeObjectAt(i));
        EXPECT_EQ(o.GetActiveNodeObjectAt(i)->GetTransform().GetTranslation(Transform::kGlobalSpace),
                  Tree().GetActiveNodeObjectAt(i)->GetTransform().GetTranslation(Transform::kGlobalSpace));
    }
    // Both terrains show 2 for chunk 5: the copy's leaf refers to the copy's object, and copying
    // left no extra reference on the source's.
    EXPECT_EQ(c.GetChunkObjectAt(5)->GetRefCount(), 2u);
    EXPECT_EQ(t->GetChunkObjectAt(5)->GetRefCount(), 2u);
}

// Feeds records that each break a rule of the format and expects a refusal, one warning and an
// empty tree. The grid has four chunks, so valid chunk indices are 0 to 3 and the case with chunk
// 4 is the first one out of range.
TEST_F(TerrainChunkTreeTest, BrokenRecordsLoadNoTree)
{
    ASSERT_TRUE(AddTestGrid(*t, 2, 2, 32.0f));
    const auto Leaf = []( ByteWriter &w, uint32_t iParent, uint32_t iChunk ) { w.U32(iParent).U32(iChunk).U32(0); };
    const auto Interior = []( ByteWriter &w, uint32_t iParent, uint32_t a, uint32_t b, uint32_t c, uint32_t d )
    {
        // Writes all three names because every case is loaded as version 39. The children are
        // given explicitly so a case can name a missing, repeated or out-of-range one.
        w.U32(iParent).U32(kNone).U32(0).F32(0).F32(0).F32(0).F32(1).F32(1).F32(1).Str("").Str("").Str("").U32(a).U32(b).U32(c).U32(d);
    };
    struct Case { const char *pName; ByteWriter w; };
    std::vector<Case> aCases;
    {
        ByteWriter w = RootOverFour(39, 0);
        // The data ends with a 4-byte flags word, so dropping 3 bytes makes the input run out in
        // the middle of the last leaf.
        const std::string s(reinterpret_cast<const char *>(w.Ptr()), w.Size() - 3);
        ByteWriter c;
        c.Chars(s);
        aCases.push_back({ "cut short", c });
    }
    { ByteWriter w; w.U16(1).U16(1).U16(1); Leaf(w, kNone, 0); aCases.push_back({ "root past the nodes", w }); }
    { ByteWriter w; w.U16(1).U16(0).U16(2); Interior(w, kNone, 1, 7, kNone, kNone); Leaf(w, 0, 0); aCases.push_back({ "child past the nodes", w }); }
    { ByteWriter w; w.U16(1).U16(0).U16(1); Interior(w, kNone, 0, kNone, kNone, kNone); aCases.push_back({ "node its own child", w }); }
    { ByteWriter w; w.U16(1).U16(0).U16(2); Interior(w, kNone, 1, 1, kNone, kNone); Leaf(w, 0, 0); aCases.push_back({ "child twice", w }); }
    { ByteWriter w; w.U16(1).U16(0).U16(2); Leaf(w, kNone, 0); Leaf(w, kNone, 1); aCases.push_back({ "node outside the trees", w }); }
    { ByteWriter w; w.U16(1).U16(0).U16(1); Leaf(w, kNone, 4); aCases.push_back({ "chunk past the chunks", w }); }
    {
        ByteWriter w;
        w.U16(1).U16(0).U16(33);
        for (uint32_t i = 0; i < 32; ++i) Interior(w, i == 0 ? kNone : i - 1, i + 1, kNone, kNone, kNone);
        Leaf(w, 32, 0);
        aCases.push_back({ "33 levels", w });
    }
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        // Needed in each round because the check below expects exactly one warning per broken
        // record.
        aWarnings.clear();
        EXPECT_FALSE(LoadBytes(Tree(), c.w.Ptr(), c.w.Size(), 39, t.get()));
        // For the first case the tree still holds the nodes built with the grid, so zero also
        // shows that a failed load discards what was there before.
        EXPECT_EQ(Tree().GetNodeCount(), 0u);
        EXPECT_EQ(Tree().GetRootNodeCount(), 0u);
        EXPECT_EQ(aWarnings.size(), 1u);
        // Only the terrain's own reference is left, so leaves that were read before the error was
        // noticed have let go of their chunk objects.
        EXPECT_EQ(t->GetChunkObjectAt(0)->GetRefCount(), 1u);
    }
    // 32 levels are fine; missing children are allowed (the level follows the first existing one)
    ByteWriter w;
    w.U16(1).U16(0).U16(32);
    // A chain of 31 interior nodes and one leaf. The child sits in slot 1 with slot 0 empty, so
    // the level count of 32 holds only if missing children are skipped when the level is worked
    // out.
    for (uint32_t i = 0; i < 31; ++i) Interior(w, i == 0 ? kNone : i - 1, kNone, i + 1, kNone, kNone);
    Leaf(w, 30, 0);
    ASSERT_TRUE(LoadBytes(Tree(), w.Ptr(), w.Size(), 39, t.get()));
    EXPECT_EQ(Tree().GetLevelCount(), 32u);
    // Selection never activates a missing child
    t->SetNodeScreenSizeThreshold(0.0f);
    Array<Object *, 0> aCam;
    aCam.Add(Camera(Vector3(0, 50, 0), 0, 0, 0.4f));
    Tree().Update(aCam);
    ASSERT_EQ(Tree().GetActiveNodeCount(), 1u);
    // With a threshold of 0 each node gives way to its single child, so the walk ends at the leaf,
    // node 31. The three empty slots of each interior node add nothing to the list.
    EXPECT_EQ(Tree().GetActiveNodeAt(0), 31u);
}

// ------------------------------------------------------------------------------------------------
// Selection

TEST_F(TerrainChunkTreeTest, FarCameraKeepsTheRootsNearOneRefinesItsBranch)
{
    ASSERT_TRUE(AddTestGrid(*t, 4, 2, 32.0f));
    // The camera is above X 64, equally far from both root centres, so the index decides their
    // order.
    EXPECT_EQ(Select({ Camera(Vector3(64, 2000, 32), 0, -1.5707964f, 0.4f) }), (std::vector<uint32_t>{ 0, 5 }));

    // A wide view near chunk 0 of a 4 x 4 grid: the root and block 1 qualify, leaf 5 (chunk 0)
    // and no other block or leaf; the leaf's siblings and the other blocks stay active
    t = std::make_unique<Terrain>();
    ASSERT_TRUE(AddTestGrid(*t, 4, 4, 32.0f));
    t->SetNodeScreenSizeThreshold(0.4f);
    // A pitch of -1.5707964 is minus a quarter turn, so the camera looks straight down at chunk 0
    // from a height of 20.
    Object *pNear = Camera(Vector3(16, 20, 16), 0, -1.5707964f, 1.2f);
    const std::vector<uint32_t> a = Select({ pNear });
    // Below the root, blocks 1 to 4 come first and then their leaves in groups of four, so block 1
    // is replaced by 5 to 8. Comparing sets ignores the order, and the size check that follows
    // rules out duplicates.
    EXPECT_EQ(std::set<uint32_t>(a.begin(), a.end()), (std::set<uint32_t>{ 5, 6, 7, 8, 2, 3, 4 }));
    EXPECT_EQ(a.size(), 7u);
    ExpectSorted();
    EXPECT_EQ(Tree().GetActiveNodeChunkAt(0), 0u);                 // looking down on it, the nearest
    // 20 squared: the distance is taken to the chunk's place (16, 0, 16), not to the top of its
    // box at Y 8, which would give 144.
    EXPECT_EQ(Tree().GetActiveNodeSquaredDistanceAt(0), 400.0f);
    EXPECT_EQ(Tree().GetActiveNodeObjectAt(0), t->GetChunkObjectAt(0));
    EXPECT_EQ(Tree().GetActiveNodeUVScaleAt(0), Vector2(1.0f, 1.0f));

    // The threshold through the terrain: at 0.6 block 1 no longer qualifies, the root does not either
    t->SetNodeScreenSizeThreshold(0.6f);
    EXPECT_EQ(Select({ pNear }), (std::vector<uint32_t>{ 0 }));
    // At 0.05 everything refines down to the 16 leaves, each once
    t->SetNodeScreenSizeThreshold(0.05f);
    const std::vector<uint32_t> b = Select({ pNear });
    // The new threshold takes effect at the next update without a rebuild. A size of 16 here and
    // 16 distinct chunks below together mean that each leaf is listed once.
    EXPECT_EQ(b.size(), 16u);
    std::set<uint32_t> aChunks;
    for (uint32_t i = 0; i < Tree().GetActiveNodeCount(); ++i) aChunks.insert(Tree().GetActiveNodeChunkAt(i));
    EXPECT_EQ(aChunks.size(), 16u);
    ExpectSorted();
}

TEST_F(TerrainChunkTreeTest, RootsOutsideEveryFrustumComeLast)
{
    ASSERT_TRUE(AddTestGrid(*t, 4, 2, 32.0f));
    t->SetNodeScreenSizeThreshold(2.0f);                            // nothing qualifies: the roots
    // Standing just past root 0 and looking away from root 1 (which is nearer): root 1 is behind
    Object *c = Camera(Vector3(65, 4, -5), -2.0943952f, 0, 0.3f);
    const Vector3 d = c->GetTransform().GetDirection(Transform::kGlobalSpace);
    // These two asserts confirm which way the yaw turns the camera. If it faced elsewhere, the
    // visibility expectations below would test a different situation.
    ASSERT_LT(d.x, -0.8f);
    ASSERT_GT(d.z, 0.4f);
    // Node 5 is nearer, with 31² + 4² + 37² = 2346 against 33² + 4² + 37² = 2474 for node 0, but
    // it is out of view. Visibility outranks distance, so it comes second.
    EXPECT_EQ(Select({ c }), (std::vector<uint32_t>{ 0, 5 }));
    // The argument is a position in the active list, not a node index: position 1 is node 5 here.
    EXPECT_TRUE(Tree().IsActiveNodeVisibleAt(0));
    EXPECT_FALSE(Tree().IsActiveNodeVisibleAt(1));
    EXPECT_LT(Tree().GetActiveNodeSquaredDistanceAt(1), Tree().GetActiveNodeSquaredDistanceAt(0));
    // A second camera facing root 1 makes it visible; the smallest distance over both cameras counts
    Object *e = Camera(Vector3(96, 4, 100), 0, 0, 0.3f);
    EXPECT_EQ(Select({ c, e }), (std::vector<uint32_t>{ 5, 0 }));
    EXPECT_TRUE(Tree().IsActiveNodeVisibleAt(0));
    EXPECT_TRUE(Tree().IsActiveNodeVisibleAt(1));
    // Visibility and distance are combined separately over the cameras. The second camera sees
    // root 1 but is 4² + 68² = 4640 away, so the stored value is the 2346 of the first camera,
    // which does not see it.
    EXPECT_EQ(Tree().GetActiveNodeSquaredDistanceAt(0), 31.0f * 31.0f + 16.0f + 37.0f * 37.0f);   // from the first camera
}

TEST_F(TerrainChunkTreeTest, TwoCamerasRefineTwoBranchesAndTiesGoByIndex)
{
    ASSERT_TRUE(AddTestGrid(*t, 4, 4, 32.0f));
    t->SetNodeScreenSizeThreshold(0.4f);
    // Each camera refines its own corner: blocks 1 and 4 down to leaves, blocks 2 and 3 stay
    const std::vector<uint32_t> a = Select({ Camera(Vector3(16, 20, 16), 0, -1.5707964f, 1.2f), Camera(Vector3(112, 20, 112), 0, -1.5707964f, 1.2f) });
    // The leaves of block b start at 5 + 4 * (b - 1), so block 4 owns 17 to 20. With blocks 2 and
    // 3 unrefined that makes ten nodes, and the root is not among them because it was refined.
    EXPECT_EQ(std::set<uint32_t>(a.begin(), a.end()), (std::set<uint32_t>{ 5, 6, 7, 8, 2, 3, 17, 18, 19, 20 }));
    ExpectSorted();

    // Above the centre of an 8 x 8 grid looking down: the 64 leaves at eight-fold symmetric
    // distances, ordered by distance then node index
    t = std::make_unique<Terrain>();
    ASSERT_TRUE(AddTestGrid(*t, 8, 8, 32.0f));
    t->SetNodeScreenSizeThreshold(0.001f);
    const std::vector<uint32_t> b = Select({ Camera(Vector3(128, 300, 128), 0, -1.5707964f, 0.8f) });
    ASSERT_EQ(b.size(), 64u);
    uint32_t iTies = 0;
    for (uint32_t i = 1; i < 64; ++i) iTies += Tree().GetActiveNodeSquaredDistanceAt(i) == Tree().GetActiveNodeSquaredDistanceAt(i - 1);
    // The leaf centres lie 16, 48, 80 or 112 away from the middle on each axis. That gives 10
    // different distances, 4 shared by four leaves and 6 by eight, so at most 54 neighbouring
    // pairs can tie. Requiring more than 40 makes sure the index rule is really put to use.
    EXPECT_GT(iTies, 40u);
    ExpectSorted();
    // Frames repeat exactly
    EXPECT_EQ(Select({ aCameraObjects.back() }), b);
}

TEST_F(TerrainChunkTreeTest, UpdateNeedsCamerasAndReadsTheQualityOption)
{
    ASSERT_TRUE(AddTestGrid(*t, 2, 2, 32.0f));
    // Without cameras nothing is active, not even the root, although the tree has its nodes.
    EXPECT_TRUE(Select({ }).empty());
    Object *pDummy = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
    aCameraObjects.push_back(pDummy);
    EXPECT_TRUE(Select({ pDummy }).empty());                        // not a camera
    // An object that is not a camera is passed over and does not stop the update, so the real
    // camera after it still selects the root.
    EXPECT_EQ(Select({ pDummy, Camera(Vector3(0, 5000, 0), 0, 0, 0.4f) }), (std::vector<uint32_t>{ 0 }));
    // Removing a chunk empties the tree and its active nodes
    t->RemoveChunkAt(3);
    EXPECT_EQ(Tree().GetActiveNodeCount(), 0u);
}

// ------------------------------------------------------------------------------------------------
// Sectors

TEST_F(TerrainChunkTreeTest, NodesTakeTheSectorsOfTheirBoxes)
{
    Scene *s = k.GetSceneFactory()->GetScene(String("S"));
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->CreateTerrain());
    Terrain &r = *s->GetTerrain();
    ASSERT_TRUE(AddTestGrid(r, 4, 4, 32.0f));
    const TerrainChunkTree &o = *r.GetChunkTree();
    SceneSectorManager &m = *s->GetSectorManager();
    // The sectors are created after the grid and its tree, with no rebuild in between, so the
    // nodes that already exist must receive their sectors from this call.
    ASSERT_TRUE(m.Sectorize());
    // With a single sector there would be little to tell apart, and the comparison below would
    // show almost nothing.
    ASSERT_GT(m.GetSectorsCount(), 1u);
    uint32_t iInner = 0;
    Array<Object *, 0> aCam;
    aCam.Add(Camera(Vector3(64, 10000, 64), 0, 0, 0.4f));
    r.SetNodeScreenSizeThreshold(0.0f);                             // every node reachable as active
    r.GetChunkTree()->Update(aCam);
    for (uint32_t i = 0; i < o.GetActiveNodeCount(); ++i)
    {
        const Object *p = o.GetActiveNodeObjectAt(i);
        EXPECT_EQ(p->GetSector(), m.FindSectorForBox(o.GetActiveNodeAABBoxAt(i)));
        // Adds 1 for each active node whose sector is neither 0 nor kNone. The check after the
        // loop then fails if all nodes share those two values, which could otherwise satisfy the
        // equality by accident.
        iInner += p->GetSector() != 0 && p->GetSector() != kNone;
    }
    EXPECT_GT(iInner, 0u);
    s->Release();
}

} // namespace
