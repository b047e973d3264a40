/*
 * Tests how navigation meshes are loaded, saved, remeshed, sampled from objects and copied.
 * Sections are built byte by byte, passed through an in-memory file into Load, and compared with
 * what Save writes or with the nodes expected. Sorting, linking and clustering are also run on
 * seeded random meshes and compared with plain reference versions of the same algorithms kept
 * here. The fixture starts the kernel and collects log lines and refresh calls in file-level
 * variables, which it resets before each test.
 */
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "support/ByteWriter.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;
using M = SceneNavigationManager;

namespace Corvane { namespace EngineCore {
// Lets the tests run single steps of the remesh. The tolerance is a static of the manager, so
// setting it here changes it for every mesh, not just the one under test.
struct SceneNavigationTestAccess
{
    static bool Remesh( M &m )                                      { return m.Remesh(); }
    static bool Connect( M &m )                                     { return m.BuildConnectedNodes(); }
    static void Sort( M &m )                                        { m.SortNodes(); }
    static float Tolerance( )                                       { return M::fNodeTolerance; }
    static void SetTolerance( float e )                             { M::fNodeTolerance = e; }
};
}} // namespace Corvane::EngineCore

namespace {

// Marks a missing link, both in a node and in the bytes of a section.
constexpr uint32_t X = 0xFFFFFFFFu;

// The callbacks take no user pointer, so what they collect has to live at file level.
std::vector<std::string> aLines;
int iRefreshes = 0;
void OnMessage( int, const char *p ) { aLines.push_back(p); }
void OnRefresh( ) { ++iRefreshes; }

struct P { float x, y, z; };

// A version-1 section: positions and no links; loading it remeshes
ByteWriter V1( const std::vector<P> &a )
{
    // A node takes 30 bytes here: flags, position and the four straight links. There is no
    // precision, diagonal, lookup table or cluster in this version.
    ByteWriter w;
    w.U8(1).U32(uint32_t(a.size()));
    for (const P &p : a) w.U16(0).F32(p.x).F32(p.y).F32(p.z).U32(X).U32(X).U32(X).U32(X);
    return w;
}

// The plain link scans, as a reference for the engine's faster form: forward then backward from
// each node over every candidate, ended by the first one within height outside the node's row and
// three columns, or by eight links counted
void ReferenceConnect( std::vector<M::Node> &a, float p, float e )
{
    // Links already in the nodes are not reset: a direction for which no candidate is found keeps
    // its old value. The caller must therefore start both sides from the same links.
    const uint32_t n = uint32_t(a.size());
    for (uint32_t i = 0; i < n; ++i)
    {
        M::Node &o = a[i];
        o.iFlags = uint16_t(o.iFlags & ~M::kNodeFlagBorder);
        // Counts links set, not directions filled. Several nodes piled on one point overwrite the
        // same direction and each adds to the count, so the limit of eight can end a scan with
        // directions still empty. The count carries over from the forward scan to the backward
        // one.
        uint32_t iLinks = 0;
        const Vector3 &u = o.vPosition;
        auto Visit = [&]( uint32_t k ) -> bool
        {
            const Vector3 &v = a[k].vPosition;
            // Written as a negated less-than so that a NaN height counts as too far. Such a
            // candidate is skipped and the scan goes on; a height difference of exactly p is
            // skipped too.
            if (!(std::fabs(u.y - v.y) < p)) return true;
            auto Near = [e]( float f ) { return std::fabs(f) < e; };
            auto Set = [&]( M::Direction d ) { o.aNeighbours[d] = k; ++iLinks; };
            // A candidate in the same row never ends the scan, even when it is too far away to be
            // linked.
            if (Near(u.z - v.z))
            {
                // The two tests are separate, not alternatives. At x = 3e38 adding or subtracting
                // p is lost in rounding, so a candidate at the same x passes both and is set as
                // east and as west.
                if (Near(u.x + p - v.x)) Set(M::kE);
                if (Near(u.x - p - v.x)) Set(M::kW);
            }
            else if (Near(u.x - v.x))
            {
                // South is towards greater z in these links: with p = 1, a node at z = 1 is the S
                // link of the node at z = 0.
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
        };
        // In sorted order, the first candidate that is in no near row or column means the scan has
        // left the neighbouring columns. With p = 1, from (0, 0) a node at (2, 1) stops it, while
        // one at (2, 0) shares the row and does not.
        for (uint32_t k = i + 1; k < n && iLinks < 8; ++k)
            if (!Visit(k)) break;
        // Testing before the decrement visits i - 1 down to 0 without the unsigned index wrapping,
        // and does nothing for node 0.
        for (uint32_t k = i; k-- > 0 && iLinks < 8; )
            if (!Visit(k)) break;
    }
}

// Random meshes of several kinds, all on a grid of spacing p: floors at random heights, holes,
// nodes moved off the lattice by less or more than the tolerance, stray nodes between columns, piles
// of nodes on one point, and (for unsorted arrays) coordinates that are not finite
std::vector<M::Node> RandomNodes( std::mt19937 &r, float p, uint32_t iKind )
{
    std::uniform_real_distribution<float> U(0.0f, 1.0f);
    std::vector<M::Node> a;
    auto Add = [&]( float x, float y, float z ) { M::Node n; n.vPosition = Vector3(x, y, z); a.push_back(n); };
    // Between 3 and 16 cells on each axis.
    const uint32_t w = 3 + r() % 14, h = 3 + r() % 14;
    for (uint32_t x = 0; x < w; ++x)
        for (uint32_t z = 0; z < h; ++z)
        {
            if (U(r) < 0.15f) continue;                             // a hole
            // About seven cells in ten have one floor; the rest have one to three.
            const uint32_t iFloors = 1 + (U(r) < 0.3f ? r() % 3 : 0);
            for (uint32_t f = 0; f < iFloors; ++f)
            {
                float fx = float(x) * p, fz = float(z) * p;
                // Kind 1 puts heights on whole multiples of p, so differences of exactly p occur;
                // the other kinds spread them over 0 to 3p. Each further floor is raised by 2p.
                const float y = (iKind == 1 ? float(r() % 4) : 3.0f * U(r)) * p + float(f) * 2.0f * p;
                const float d = U(r);
                // The shift reaches 0.3p either way and the tolerance is 0.25p, so about one
                // shifted node in six falls outside it.
                if (d < 0.1f) fx += (U(r) - 0.5f) * 0.6f * p;        // near or past the tolerance
                else if (d < 0.2f) fz += (U(r) - 0.5f) * 0.6f * p;
                else if (d < 0.25f) fx += 0.5f * p;                 // between two columns
                Add(fx, y, fz);
            }
        }
    // The language does not fix the order in which these arguments draw from r, so one seed may
    // give other meshes under another compiler. The tests compare results within a single run and
    // do not depend on a particular mesh.
    if (iKind == 2)                                                 // piles: more than eight candidates
        for (uint32_t j = 0; j < 30; ++j)
            Add(float(r() % w) * p, 0.1f * p * U(r), float(r() % h) * p);
    // Positions are rounded to steps of 0.05, which makes equal coordinates and differences close
    // to the tolerance likely among the 200 nodes.
    if (iKind == 3)                                                 // any position in a small box
        for (uint32_t j = 0; j < 200; ++j)
            Add(std::round(U(r) * 6.0f * p * 20.0f) / 20.0f, U(r) * 2.0f * p, std::round(U(r) * 6.0f * p * 20.0f) / 20.0f);
    if (iKind == 4)
    {
        const float aOdd[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), 3e38f, -3e38f };
        for (uint32_t j = 0; j < 12; ++j)
        {
            M::Node &n = a[r() % a.size()];
            // j picks the coordinate in turn, so x, y and z each receive four of the twelve
            // writes.
            float &c = (j % 3 == 0) ? n.vPosition.x : (j % 3 == 1) ? n.vPosition.y : n.vPosition.z;
            c = aOdd[r() % 5];
        }
    }
    return a;
}

// Flags and positions are not compared. An ASSERT that fails here ends just this helper, and the
// calling test carries on.
void ExpectSameLinks( const std::vector<M::Node> &a, const M &m )
{
    ASSERT_EQ(a.size(), size_t(m.GetNodeCount()));
    for (uint32_t i = 0; i < m.GetNodeCount(); ++i)
        for (uint32_t d = 0; d < 8; ++d)
            ASSERT_EQ(m.GetNodes()[i].aNeighbours[d], a[i].aNeighbours[d]) << "node " << i << " direction " << d;
}

bool Load( M &m, const ByteWriter &w )
{
    File f;
    f.OpenForSave("", true);
    // Adds the bytes to the file's stream, after which the position is put back to 0 so that Load
    // begins at the version byte.
    f.GetStream().AddData(uint32_t(w.Size()), w.Ptr());
    f.Goto(0);
    return m.Load(f);
}

std::string Saved( const M &m )
{
    File f;
    f.OpenForSave("", true);
    m.Save(f);
    // The length is passed explicitly because the section contains zero bytes, which would end a C
    // string early.
    return std::string(reinterpret_cast<const char *>(f.GetStream().GetData()), f.GetLength());
}

std::vector<uint32_t> Links( const M &m, uint32_t i )
{
    std::vector<uint32_t> a;
    for (uint32_t d = 0; d < 8; ++d) a.push_back(m.GetNodes()[i].aNeighbours[d]);
    return a;
}

// The 2 x 2 grid, sorted: (0,0) (0,1) (1,0) (1,1) in x then z; version 6 as Save writes it
ByteWriter GridV6( )
{
    ByteWriter w;
    // The header takes 1 + 4 + 4 = 9 bytes and each node 2 + 12 + 32 + 4 = 50. The tests that
    // patch single bytes rely on these sizes.
    w.U8(6).F32(1.0f).U32(4);
    //                   N  S  E  W  NE SE NW SW
    const uint32_t aLinks[4][8] = { { X, 1, 2, X, X, 3, X, X }, { 0, X, 3, X, 2, X, X, X },
                                    { X, 3, X, 0, X, X, X, 1 }, { 2, X, X, 1, X, X, 0, X } };
    const P aPos[4] = { { 0, 0, 0 }, { 0, 0, 1 }, { 1, 0, 0 }, { 1, 0, 1 } };
    for (uint32_t i = 0; i < 4; ++i)
    {
        // Each of the four nodes lacks a straight link on two sides, so each one carries the
        // border flag.
        w.U16(0x1).F32(aPos[i].x).F32(aPos[i].y).F32(aPos[i].z);
        for (uint32_t k : aLinks[i]) w.U32(k);
        w.U32(0);
    }
    // The lookup table: column x = 0 starts at node 0 and x = 1 at node 2, with two nodes each.
    w.U32(2).F32(0).U32(0).U32(2).F32(1).U32(2).U32(2);
    // One cluster in the order it was reached, not in index order: node 0 goes S to 1, node 1 goes
    // E to 3, and node 3 goes N to 2.
    w.U32(1).U32(4).U32(0).U32(1).U32(3).U32(2);
    return w;
}

class SceneNavigationMeshTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    void SetUp( ) override
    {
        // The kernel is started before the callbacks are set, so messages from its start do not
        // end up in aLines.
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        aLines.clear();
        iRefreshes = 0;
        Log::SetMessageCallback(OnMessage);
        k.SetRefreshEditorUICallback(OnRefresh);
    }
    void TearDown( ) override
    {
        // The callbacks are removed before the shutdown, so nothing it logs or refreshes reaches
        // them.
        k.SetRefreshEditorUICallback(nullptr);
        Log::SetMessageCallback(nullptr);
        k.Shutdown();
    }
};

} // namespace

TEST_F(SceneNavigationMeshTest, OldSectionsRemeshAndTheCurrentOneIsSavedByteForByte)
{
    M m;
    // Unsorted, version 1: sorted, linked, clustered and indexed by the remesh
    ASSERT_TRUE(Load(m, V1({ { 1, 0, 1 }, { 0, 0, 0 }, { 1, 0, 0 }, { 0, 0, 1 } })));
    EXPECT_EQ(Saved(m), GridV6().String());
    EXPECT_EQ(m.GetPrecision(), 1.0f);

    // Versions 3 and 5 carry the precision; 5 also the diagonals
    for (uint8_t v : { 3, 5 })
    {
        // The old contents are deliberately out of date: unsorted nodes, no links, in-use and
        // disabled flags (0x300) and a lookup table with one entry for all four nodes. The saved
        // bytes match the grid only if the remesh replaces each of these.
        ByteWriter w;
        w.U8(v).F32(1.0f).U32(4);
        for (P p : { P{ 0, 0, 1 }, P{ 1, 0, 0 }, P{ 0, 0, 0 }, P{ 1, 0, 1 } })
        {
            w.U16(0x300).F32(p.x).F32(p.y).F32(p.z).U32(X).U32(X).U32(X).U32(X);
            if (v > 3) w.U32(X).U32(X).U32(X).U32(X);
        }
        w.U32(1).F32(0).U32(0).U32(4);
        M n;
        // A different precision beforehand shows that the one in the section, 1.0, takes over.
        n.SetPrecision(3.0f);
        ASSERT_TRUE(Load(n, w)) << int(v);
        EXPECT_EQ(Saved(n), GridV6().String()) << int(v);
    }

    // Version 6 is taken as it stands (no remesh), in use and disabled cleared; a later version reads as 6
    aLines.clear();
    for (uint8_t v : { 6, 9 })
    {
        std::string s = GridV6().String();
        s[0] = char(v);
        // The flags of node 0 follow the 9 header bytes, low byte first: 0x01 then 0x03 make
        // 0x301.
        s[1 + 4 + 4] = 0x01;
        s[1 + 4 + 4 + 1] = 0x03;                                    // flags 0x301 on node 0
        M n;
        ByteWriter b;
        b.Chars(s);
        ASSERT_TRUE(Load(n, b));
        EXPECT_EQ(n.GetNodeFlagsAt(0), 0x1u);
        EXPECT_EQ(Saved(n), GridV6().String());
        // A remesh logs its steps, so the absence of lines shows that none ran.
        EXPECT_TRUE(aLines.empty());
    }
}

TEST_F(SceneNavigationMeshTest, RemeshLogsEveryStepAndRefreshesTheHost)
{
    M m;
    ASSERT_TRUE(Load(m, V1({ { 0, 0, 0 }, { 0, 0, 1 } })));
    // Seven steps with a line before and after each, plus the summary, make 15 lines, and the same
    // number of refreshes is expected. The times are whole seconds and read 0 as long as a step
    // takes less than one.
    const std::vector<std::string> aExpected = {
        "Navigation mesh : sorting nodes...", "Navigation mesh : sorted nodes in 0s",
        "Navigation mesh : cleaning nodes...", "Navigation mesh : cleaned nodes in 0s",
        "Navigation mesh : connecting nodes...", "Navigation mesh : connected nodes in 0s",
        "Navigation mesh : finding border nodes...", "Navigation mesh : found border nodes in 0s",
        "Navigation mesh : building lookup table...", "Navigation mesh : built lookup table in 0s",
        "Navigation mesh : building clusters table...", "Navigation mesh : built clusters table in 0s",
        "Navigation mesh : checking integrity...", "Navigation mesh : checked integrity in 0s",
        "Navigation mesh updated : 2 nodes (0Ko+0Ko)",
    };
    EXPECT_EQ(aLines, aExpected);
    EXPECT_EQ(iRefreshes, 15);

    // 1,000 nodes in 30 columns: 70 and 0 kilobytes
    std::vector<P> a;
    // Rows are 3 apart, too far to be linked at precision 1, while the 30 values of x give 30
    // columns.
    for (uint32_t i = 0; i < 1000; ++i) a.push_back({ float(i % 30), 0.0f, float(i / 30) * 3.0f });
    aLines.clear();
    ASSERT_TRUE(Load(m, V1(a)));
    EXPECT_EQ(aLines.back(), "Navigation mesh updated : 1000 nodes (70Ko+0Ko)");
    EXPECT_EQ(m.GetLookupTable().GetCount(), 30u);
    // Counts 72 bytes for a node and 12 for a lookup entry, and nothing for the cluster lists:
    // 72,000 + 360. In whole kilobytes, 72,000 / 1024 gives the 70 in the line above and 360 /
    // 1024 gives the 0.
    EXPECT_EQ(m.ComputeSystemMemoryUsed(), 1000u * 72u + 30u * 12u);
}

TEST_F(SceneNavigationMeshTest, RemeshCases)
{
    // A mesh and the counts expected after its remesh at precision 1. The column count is that of
    // lookup entries, so nodes sharing an x share one: the isolated nodes have x = 0, 5 and 0 and
    // need two.
    struct Case
    {
        const char *pName;
        std::vector<P> aNodes;
        uint32_t iNodes, iClusters, iColumns;
    };
    const Case aCases[] = {
        { "floors 2 cells apart both stay",   { { 0, 0, 0 }, { 0, 2, 0 } },                  2, 2, 1 },
        { "floors 0.5 cell apart merge",      { { 0, 0, 0 }, { 0, 0.5f, 0 } },              1, 1, 1 },
        { "three floors, middle merges",      { { 0, 0, 0 }, { 0, 1, 0 }, { 0, 2, 0 } },    2, 2, 1 },
        { "isolated nodes",                   { { 0, 0, 0 }, { 5, 0, 0 }, { 0, 0, 5 } },    3, 3, 2 },
        { "two separate strips",              { { 0, 0, 0 }, { 0, 0, 1 }, { 3, 0, 0 }, { 3, 0, 1 } }, 4, 2, 2 },
        { "one column within the tolerance",  { { 0, 0, 0 }, { 0.1f, 0, 1 }, { -0.1f, 0, 2 } }, 3, 1, 1 },
        { "steps too high are not linked",    { { 0, 0, 0 }, { 1, 1.5f, 0 } },              2, 2, 2 },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        M m;
        ASSERT_TRUE(Load(m, V1(c.aNodes)));
        EXPECT_EQ(m.GetNodeCount(), c.iNodes);
        EXPECT_EQ(m.GetClusters().GetCount(), c.iClusters);
        EXPECT_EQ(m.GetLookupTable().GetCount(), c.iColumns);
        // The bound is written i + 1 < count because count - 1 would wrap on an empty mesh.
        for (uint32_t i = 0; i + 1 < m.GetNodeCount(); ++i)
            EXPECT_LE(m.GetNodeClusterAt(i), m.GetNodeClusterAt(i + 1) + 1);   // numbered in node order
    }
    // The higher of two merged nodes stays
    M m;
    ASSERT_TRUE(Load(m, V1({ { 0, 0, 0 }, { 0, 0.5f, 0 } })));
    EXPECT_EQ(m.GetNodePositionAt(0).y, 0.5f);
}

TEST_F(SceneNavigationMeshTest, MissingDiagonalIsNoBorder)
{
    // A 3 x 3 grid without its (2, 2) corner: the centre keeps its four straight links
    std::vector<P> a;
    // Indices run 0 to 2 for x = 0, 3 to 5 for x = 1, and 6 and 7 for x = 2, so what is missing is
    // the SE neighbour of node 4.
    for (int x = 0; x < 3; ++x)
        for (int z = 0; z < 3; ++z)
            if (!(x == 2 && z == 2)) a.push_back({ float(x), 0.0f, float(z) });
    M m;
    ASSERT_TRUE(Load(m, V1(a)));
    ASSERT_EQ(m.GetNodeCount(), 8u);
    const uint32_t c = 4;                                           // (1, 1) in x-then-z order
    EXPECT_EQ(m.GetNodePositionAt(c).x, 1.0f);
    EXPECT_EQ(m.GetNodePositionAt(c).z, 1.0f);
    EXPECT_FALSE(m.IsNodeOnBorderAt(c));
    EXPECT_EQ(m.GetNodeSEConnectedNodeAt(c), X);
    EXPECT_EQ(Links(m, c), (std::vector<uint32_t>{ 3, 5, 7, 1, 6, X, 0, 2 }));
    // Node 0 has no N and no W link. The border flag depends on the four straight links, so this
    // node has it and the centre does not.
    EXPECT_TRUE(m.IsNodeOnBorderAt(0));
}

TEST_F(SceneNavigationMeshTest, OneClusterOfManyNodesUsesNoRecursion)
{
    // A long diagonal strip (one node a column, so linking stays linear): every node in one
    // cluster, reached one after another
    std::vector<P> a;
    // Each node links just to the one before and the one after it, so a recursive fill would nest
    // 60,000 calls deep. The list must come out in index order, which the last check samples at
    // its end.
    for (uint32_t i = 0; i < 60000; ++i) a.push_back({ float(i), 0.0f, float(i) });
    M m;
    Log::SetMessageCallback(nullptr);
    ASSERT_TRUE(Load(m, V1(a)));
    ASSERT_EQ(m.GetClusters().GetCount(), 1u);
    EXPECT_EQ(m.GetClusters()[0].aNodes.GetCount(), 60000u);
    EXPECT_EQ(m.GetClusters()[0].aNodes[59999], 59999u);
}

TEST_F(SceneNavigationMeshTest, PrecisionClearAndCopy)
{
    M m;
    ASSERT_TRUE(Load(m, GridV6()));
    // The difference is about 5e-7, below the limit at which the precision counts as changed and
    // the nodes are dropped.
    m.SetPrecision(1.0f + 5e-7f);
    EXPECT_EQ(m.GetNodeCount(), 4u);                                // within 1e-6: kept
    M c;
    // The copy is taken while the grid is still there, because the next change of precision
    // empties m.
    c.Copy(m);
    EXPECT_EQ(Saved(c), Saved(m));
    m.SetPrecision(2.0f);
    EXPECT_EQ(m.GetNodeCount(), 0u);
    EXPECT_EQ(m.GetLookupTable().GetCount(), 0u);
    EXPECT_EQ(m.GetClusters().GetCount(), 1u);                      // the cluster table stays
    c.Clear();
    EXPECT_EQ(c.GetNodeCount(), 0u);
    EXPECT_EQ(c.GetPrecision(), 1.0f);

    // Add and Remove need a shape object
    EXPECT_FALSE(m.Add(Array<Object *, 0>()));
    // A dummy object has no shape to sample, so both calls have to refuse it. The empty log at the
    // end shows that neither started a remesh.
    Object *p = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
    EXPECT_FALSE(m.Add(p));
    EXPECT_FALSE(m.Remove(p));
    p->Release();
    EXPECT_TRUE(aLines.empty());
}

TEST_F(SceneNavigationMeshTest, CorruptSectionsLoadNothingOutOfBounds)
{
    M m;
    ByteWriter a;
    // The count claims 268,435,456 nodes in a section that ends after 9 bytes. It has to be
    // checked against the bytes left before the array is sized.
    a.U8(6).F32(1).U32(0x10000000);                                 // more nodes than bytes
    EXPECT_FALSE(Load(m, a));
    EXPECT_EQ(m.GetNodeCount(), 0u);

    // Links and lookup entries past the node count; a node's links fixed, the entry dropped
    std::string s = GridV6().String();
    const size_t iNode0Links = 1 + 4 + 4 + 2 + 12;
    // Just the low byte changes, so the link becomes 0xFFFFFF09, which is still far past the four
    // nodes and is reset to no link on loading.
    s[iNode0Links] = 9;                                             // N of node 0 -> 9
    // Skips the header, the four nodes of 50 bytes and the entry count: 9 + 200 + 4 = 213. The x
    // of the first entry takes four bytes more, which puts its start index at 217.
    const size_t iLookup = 1 + 4 + 4 + 4 * (2 + 12 + 32 + 4) + 4;
    // Nodes 3 and 4 would be needed but the last one is 3, so the entry goes and the second one
    // stays.
    s[iLookup + 4] = 3;                                             // first entry starts at 3, two nodes
    ByteWriter b;
    b.Chars(s);
    ASSERT_TRUE(Load(m, b));
    EXPECT_EQ(m.GetNodeNConnectedNodeAt(0), X);
    EXPECT_EQ(m.GetLookupTable().GetCount(), 1u);

    // Every truncation, and a cluster list cut short
    const std::string t = GridV6().String();
    // The section is 261 bytes long, so cuts of 0 to 260 bytes are tried, each into a fresh mesh.
    // The result of Load is ignored: what counts is that it returns and never holds more nodes
    // than the section had.
    for (size_t n = 0; n < t.size(); ++n)
    {
        ByteWriter c;
        c.Chars(t.substr(0, n));
        M q;
        Load(q, c);
        EXPECT_LE(q.GetNodeCount(), 4u);
    }
}

TEST_F(SceneNavigationMeshTest, SamplingAPlaneAndRemovingUnderAnObject)
{
    // A 4 x 4 floor at height 0.5: lattice points -1, 0 and 1 on both axes
    MeshFixtures::MeshPtr pMesh = MeshFixtures::NewMesh();
    const std::vector<uint32_t> aIdx = { 0, 2, 1, 0, 3, 2 };                  // facing up
    MeshFixtures::Fill(*pMesh->CreateSubset(), GFXVertexBuffer::kVertexFormatPNT,
                       { { -2, 0.5f, -2 }, { 2, 0.5f, -2 }, { 2, 0.5f, 2 }, { -2, 0.5f, 2 } }, &aIdx);
    pMesh->ComputeBoundingVolumes();
    Object *p = k.GetObjectFactory()->CreateObject(Object::kTypeShape, 0);
    ASSERT_TRUE(p->GetShapeAttributes()->CreateMeshInstance(pMesh.get()));
    p->Update(true);

    // A fixed seed makes the sampling repeat from run to run.
    Math::SetGaussianRandomSeed(7);
    M m;
    ASSERT_TRUE(m.Add(p));
    ASSERT_EQ(m.GetNodeCount(), 9u);
    for (uint32_t i = 0; i < 9; ++i)
    {
        // The cast to int comes before the subtraction because i is unsigned: i / 3 is 0 for the
        // first column and must give -1. Columns come first in the sorted order, so i / 3 is x and
        // i % 3 is z.
        EXPECT_EQ(m.GetNodePositionAt(i).x, float(int(i / 3) - 1));
        EXPECT_EQ(m.GetNodePositionAt(i).z, float(int(i % 3) - 1));
        EXPECT_NEAR(m.GetNodePositionAt(i).y, 0.5f, 1e-4f);
    }
    EXPECT_FALSE(m.IsNodeOnBorderAt(4));
    EXPECT_EQ(m.GetClusters().GetCount(), 1u);
    EXPECT_EQ(aLines.back(), "Navigation mesh updated : 9 nodes (0Ko+0Ko)");

    // Sampling again adds nodes at the same points: the remesh merges them
    ASSERT_TRUE(m.Add(p));
    EXPECT_EQ(m.GetNodeCount(), 9u);

    // All nine nodes lie on the object, so removing what is under it leaves an empty mesh, and
    // that still counts as success.
    ASSERT_TRUE(m.Remove(p));
    EXPECT_EQ(m.GetNodeCount(), 0u);
    p->Release();
}

TEST_F(SceneNavigationMeshTest, LinksEqualThoseOfThePlainScansOnRandomMeshes)
{
    Log::SetMessageCallback(nullptr);
    std::mt19937 r(11);
    const float aPrecisions[] = { 1.0f, 0.37f, 2.5f };
    // 3 precisions and 5 kinds have no common factor, so the 300 rounds cover each of the 15 pairs
    // 20 times.
    for (uint32_t iRound = 0; iRound < 300; ++iRound)
    {
        const float p = aPrecisions[iRound % 3];
        const uint32_t iKind = iRound % 5;
        SCOPED_TRACE(::testing::Message() << "round " << iRound << " kind " << iKind << " precision " << p);
        std::vector<M::Node> a = RandomNodes(r, p, iKind);
        M m;
        // Has to come before the nodes are added, since a changed precision empties the mesh.
        m.SetPrecision(p);
        for (const M::Node &n : a) m.GetNodes().Add(n);
        // Kind 4 holds NaN and infinite coordinates and goes straight to the unsorted comparison
        // below.
        if (iKind < 4)
        {
            // Sorted and cleaned by the remesh, then linked both ways
            ASSERT_TRUE(SceneNavigationTestAccess::Remesh(m));
            // Takes the nodes after the remesh, because sorting and merging change their order and
            // number. The links are then wiped so that the reference has to find each of them
            // again.
            std::vector<M::Node> b(m.GetNodes().begin(), m.GetNodes().end());
            for (M::Node &n : b) std::fill(std::begin(n.aNeighbours), std::end(n.aNeighbours), X);
            ReferenceConnect(b, p, SceneNavigationTestAccess::Tolerance());
            ExpectSameLinks(b, m);
        }
        // In any order, with coordinates that are not finite, with stale links
        std::shuffle(a.begin(), a.end(), r);
        // One link in four gets an arbitrary index from 0 to 49. The links are written to a before
        // it is copied into m, so a link that neither side sets is stale in the same way on both.
        for (M::Node &n : a)
            for (uint32_t &k : n.aNeighbours) k = r() % 4 == 0 ? uint32_t(r() % 50) : X;
        m.GetNodes().RemoveAll();
        for (const M::Node &n : a) m.GetNodes().Add(n);
        // The tolerance is shared by all meshes and kind 4 had no remesh in this round, so it is
        // set here to the value passed to the reference.
        SceneNavigationTestAccess::SetTolerance(0.25f * p);
        ASSERT_TRUE(SceneNavigationTestAccess::Connect(m));
        ReferenceConnect(a, p, 0.25f * p);
        ExpectSameLinks(a, m);
    }
}

TEST_F(SceneNavigationMeshTest, SortOrderIsAStableMergeOfTheToleranceOrder)
{
    // Each node tagged with its first index. Without near ties the order is the one stable order;
    // with them the comparison is not transitive and the order is that of the C library's merge
    // sort (glibc up to 2.36) which the engine's own merge reproduces on every platform.
    std::mt19937 r(23);
    for (uint32_t iRound = 0; iRound < 100; ++iRound)
    {
        const float p = iRound % 2 ? 1.0f : 0.37f;
        const uint32_t iKind = iRound % 5;
        SCOPED_TRACE(::testing::Message() << "round " << iRound << " kind " << iKind);
        std::vector<M::Node> a = RandomNodes(r, p, iKind);
        // Rounding to the lattice removes the near ties, so the comparison is transitive and
        // std::stable_sort may be used; its order is then the only stable one.
        if (iKind == 1)                                             // on the lattice: a strict weak order
            for (M::Node &n : a)
                n.vPosition = Vector3(std::round(n.vPosition.x / p) * p, n.vPosition.y, std::round(n.vPosition.z / p) * p);
        std::shuffle(a.begin(), a.end(), r);
        // Numbered after the shuffle, so that iSpare is the position before sorting. Comparing it
        // also tells apart nodes that tie, which comparing positions would not.
        for (uint32_t i = 0; i < a.size(); ++i) a[i].iSpare = i;
        M m;
        m.SetPrecision(p);
        for (const M::Node &n : a) m.GetNodes().Add(n);
        SceneNavigationTestAccess::Sort(m);
        ASSERT_EQ(SceneNavigationTestAccess::Tolerance(), 0.25f * p);
        // Copied from the unsorted nodes, so both sorts start from the same order.
        std::vector<M::Node> b = a;
        if (iKind == 1)
            std::stable_sort(b.begin(), b.end(), []( const M::Node &l, const M::Node &h ) { return M::NodeSortFunc(&l, &h) < 0; });
        else
        {
#if defined(__GLIBC__) && __GLIBC__ == 2 && __GLIBC_MINOR__ <= 36
            // The comparison is not transitive for these kinds, which breaks what std::stable_sort
            // requires, so the result is compared with the merge sort in the C library instead.
            std::qsort(b.data(), b.size(), sizeof(M::Node), []( const void *l, const void *h )
                       { return M::NodeSortFunc(static_cast<const M::Node *>(l), static_cast<const M::Node *>(h)); });
#else
            // With another C library there is no reference for this order, so the round ends after
            // the sort and the tolerance check.
            continue;
#endif
        }
        for (uint32_t i = 0; i < b.size(); ++i) ASSERT_EQ(m.GetNodes()[i].iSpare, b[i].iSpare) << "position " << i;
    }
}

namespace {

// The plain top-down merge sort of the tolerance order: the left half takes n / 2, a tie keeps the
// left node
void ReferenceMergeSort( std::vector<M::Node> &a, size_t iFirst, size_t n, std::vector<M::Node> &aLeft )
{
    if (n <= 1) return;
    // The smaller half goes left when n is odd: 5 nodes split into 2 and 3. Where the comparison
    // is not transitive, the split decides which nodes meet, so another rounding could change the
    // result.
    const size_t n1 = n / 2;
    ReferenceMergeSort(a, iFirst, n1, aLeft);
    ReferenceMergeSort(a, iFirst + n1, n - n1, aLeft);
    // Filled after both halves are sorted, because the recursive calls use the same buffer. Saving
    // the left half is enough: the write position trails the right half by the number of left
    // nodes still waiting, so it never overwrites a right node that has not been read.
    aLeft.assign(a.begin() + ptrdiff_t(iFirst), a.begin() + ptrdiff_t(iFirst + n1));
    // A result of 0 takes the left node, which keeps ties in their first order. Right nodes that
    // remain at the end are already in place and need no copy.
    size_t i = 0, j = iFirst + n1, o = iFirst;
    while (i < n1 && j < iFirst + n) a[o++] = M::NodeSortFunc(&aLeft[i], &a[j]) <= 0 ? aLeft[i++] : a[j++];
    while (i < n1) a[o++] = aLeft[i++];
}

} // namespace

TEST_F(SceneNavigationMeshTest, SortOfLargeArraysEqualsThePlainMergeSort)
{
    // Points near a lattice, moved by up to a tolerance and a bit more, so that near ties abound and
    // the order is not transitive; some coordinates not finite; sizes that split unevenly
    std::mt19937 r(31);
    std::uniform_real_distribution<float> U(-1.0f, 1.0f);
    const float aOdd[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), -0.0f };
    const uint32_t aSizes[] = { 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 31, 33, 1000, 1023, 4097 };
    for (uint32_t iRound = 0; iRound < 40; ++iRound)
    {
        const float p = iRound % 2 ? 1.0f : 0.37f;
        // The first 16 rounds take the listed sizes, the others a random one from 2 to 5001.
        const uint32_t n = iRound < 16 ? aSizes[iRound] : 2 + r() % 5000;
        const uint32_t iSpan = 1 + r() % 40;                       // lattice points per axis
        SCOPED_TRACE(::testing::Message() << "round " << iRound << " size " << n);
        std::vector<M::Node> a(n);
        for (uint32_t i = 0; i < n; ++i)
        {
            // One value in 200 is an odd one; the others lie up to 0.35p from a lattice point.
            // Offsets of -0.3p, -0.1p and 0.1p show why the order is not transitive: neighbours
            // are 0.2p apart and tie, but the outer two are 0.4p apart and do not.
            auto Coordinate = [&]( ) { return r() % 200 == 0 ? aOdd[r() % 4] : (float(r() % iSpan) + 0.35f * U(r)) * p; };
            a[i].vPosition = Vector3(Coordinate(), r() % 3 == 0 ? Coordinate() : 0.0f, Coordinate());
            a[i].iSpare = i;
            // Fields that the comparison does not need are filled as well, so that a sort which
            // moves just the key, or part of a node, is noticed.
            a[i].iSelection = uint8_t(r());
            a[i].fCost = float(i);
            a[i].aNeighbours[r() % 8] = r() % n;
        }
        M m;
        m.SetPrecision(p);
        for (const M::Node &o : a) m.GetNodes().Add(o);
        SceneNavigationTestAccess::Sort(m);
        std::vector<M::Node> b = a, aLeft;
        ReferenceMergeSort(b, 0, b.size(), aLeft);
        ASSERT_EQ(m.GetNodeCount(), n);
        for (uint32_t i = 0; i < n; ++i)
        {
            const M::Node &o = m.GetNodes()[i];
            ASSERT_EQ(o.iSpare, b[i].iSpare) << "position " << i;
            // The whole node moves with its key
            EXPECT_EQ(o.iSelection, b[i].iSelection);
            EXPECT_EQ(o.fCost, b[i].fCost);
            EXPECT_EQ(Links(m, i), std::vector<uint32_t>(std::begin(b[i].aNeighbours), std::end(b[i].aNeighbours)));
            // Compared as bytes because a NaN is not equal to itself, and because -0.0 and 0.0
            // would pass as equal.
            EXPECT_EQ(std::memcmp(&o.vPosition, &b[i].vPosition, sizeof(Vector3)), 0);
        }
    }
}

namespace {

// A current section of n nodes with random values; bBadLinks adds links past the node count
struct RandomSection
{
    // The bytes to load, kept next to what loading them must give.
    ByteWriter              w;
    std::vector<M::Node>    aExpected;                              // the nodes as loaded
    std::vector<std::vector<uint32_t>> aClusters;
};

RandomSection MakeRandomSection( std::mt19937 &r, uint32_t n, bool bBadLinks )
{
    RandomSection s;
    s.w.U8(6).F32(0.5f).U32(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        M::Node o;
        const uint16_t iFlags = uint16_t(r());
        uint32_t aBits[3];
        // The common case gives floats from 2 up to just below 8. One in 50 is any bit pattern,
        // NaN included, so positions are written and compared as raw bits.
        for (uint32_t &b : aBits) b = r() % 50 == 0 ? uint32_t(r()) : 0x40000000u + (r() & 0xFFFFFFu);
        std::memcpy(&o.vPosition, aBits, sizeof(aBits));
        s.w.U16(iFlags).U32(aBits[0]).U32(aBits[1]).U32(aBits[2]);
        bool bBad = false;
        for (uint32_t d = 0; d < 8; ++d)
        {
            uint32_t k = r() % 3 == 0 ? X : r() % n;
            // Starts at n, so the index is past the nodes whatever is drawn; n itself is the
            // smallest bad one.
            if (bBadLinks && r() % 500 == 0) k = n + r() % 1000;
            s.w.U32(k);
            bBad |= k != X && k >= n;
            // A bad link is expected to load as no link, while good links in the same node stay as
            // they are.
            o.aNeighbours[d] = k != X && k >= n ? X : k;
        }
        // Goes up to 8 although the section lists three clusters: the index is expected back
        // unchanged, with no check against the list.
        o.iCluster = r() % 7 == 0 ? X : r() % 9;
        s.w.U32(o.iCluster);
        // Clears 0x100 and 0x200, the in-use and disabled flags; the other bits are expected to
        // survive.
        o.iFlags = uint16_t(iFlags & 0xFCFF);
        // Without a bad link the border bit stays as read, even where it disagrees with the links.
        // It is worked out again just for nodes that had a link removed.
        if (bBad)                                                   // the border flag follows the fixed links
        {
            const bool bBorder = o.aNeighbours[M::kN] == X || o.aNeighbours[M::kS] == X || o.aNeighbours[M::kE] == X || o.aNeighbours[M::kW] == X;
            o.iFlags = uint16_t(bBorder ? (o.iFlags | M::kNodeFlagBorder) : (o.iFlags & ~M::kNodeFlagBorder));
        }
        s.aExpected.push_back(o);
    }
    // One lookup entry from node 0 over all n nodes. It stays in range for any n, so the loader
    // has no reason to drop it.
    s.w.U32(1).F32(0.0f).U32(0).U32(n);
    // An empty cluster, one with a single node and a long one of 3000 to 5999.
    const uint32_t aSizes[3] = { 0, 1, 3000 + uint32_t(r() % 3000) };
    s.w.U32(3);
    for (uint32_t m : aSizes)
    {
        s.aClusters.emplace_back();
        s.w.U32(m);
        for (uint32_t i = 0; i < m; ++i)
        {
            // Any 32-bit value, mostly far past the nodes: the entries of a cluster list are
            // expected back as they were written.
            const uint32_t k = r();
            s.aClusters.back().push_back(k);
            s.w.U32(k);
        }
    }
    return s;
}

void ExpectLoaded( const M &m, const RandomSection &s )
{
    ASSERT_EQ(m.GetNodeCount(), uint32_t(s.aExpected.size()));
    for (uint32_t i = 0; i < m.GetNodeCount(); ++i)
    {
        const M::Node &o = m.GetNodes()[i], &e = s.aExpected[i];
        ASSERT_EQ(o.iFlags, e.iFlags) << "node " << i;
        ASSERT_EQ(std::memcmp(&o.vPosition, &e.vPosition, sizeof(Vector3)), 0) << "node " << i;
        ASSERT_EQ(Links(m, i), std::vector<uint32_t>(std::begin(e.aNeighbours), std::end(e.aNeighbours))) << "node " << i;
        ASSERT_EQ(o.iCluster, e.iCluster) << "node " << i;
        // Selection and search state are not in the section, so they must be at their defaults
        // even when the mesh is loaded over an earlier one.
        ASSERT_EQ(o.iSelection, 0u);
        ASSERT_EQ(o.iSearchStamp, 0u);
        ASSERT_EQ(o.pParent, nullptr);
    }
    ASSERT_EQ(m.GetClusters().GetCount(), uint32_t(s.aClusters.size()));
    for (uint32_t c = 0; c < s.aClusters.size(); ++c)
    {
        const auto &l = m.GetClusters()[c].aNodes;
        ASSERT_EQ(std::vector<uint32_t>(l.begin(), l.end()), s.aClusters[c]) << "cluster " << c;
    }
    EXPECT_EQ(m.GetLookupTable().GetCount(), 1u);
}

} // namespace

TEST_F(SceneNavigationMeshTest, LargeSectionsLoadEveryRecordAndFixOnlyLinksPastTheNodes)
{
    std::mt19937 r(37);
    M m;
    // Sizes around the reader's blocks, with and without bad links, each loaded over the last
    const uint32_t aSizes[] = { 5000, 1, 327, 328, 654, 2000, 4999 };
    for (uint32_t iRound = 0; iRound < 14; ++iRound)
    {
        const uint32_t n = aSizes[iRound % 7];
        SCOPED_TRACE(::testing::Message() << "round " << iRound << " size " << n);
        // There are 7 sizes and 14 rounds, so each size comes once without and once with bad
        // links.
        const RandomSection s = MakeRandomSection(r, n, iRound % 2 == 1);
        // m is reused from round to round, so a small section follows a large one and anything
        // left over from the earlier load would show. The fresh mesh below must save to the same
        // bytes.
        ASSERT_TRUE(Load(m, s.w));
        ExpectLoaded(m, s);
        M q;                                                        // the same in a fresh mesh
        ASSERT_TRUE(Load(q, s.w));
        ExpectLoaded(q, s);
        EXPECT_EQ(Saved(q), Saved(m));
    }
}

namespace {

// The recursive fill: nodes in index order start clusters, links followed depth-first in the order
// N, S, E, W, NE, SE, NW, SW
void ReferenceFill( const M &m, uint32_t i, std::vector<uint32_t> &aClusterOf, std::vector<uint32_t> &aList )
{
    for (uint32_t d = 0; d < 8; ++d)
    {
        const uint32_t k = m.GetNodes()[i].aNeighbours[d];
        // The first test also covers X, which is greater than any node count. Nodes that already
        // have a cluster are passed over, which is what ends the recursion on loops of links.
        if (k >= m.GetNodeCount() || aClusterOf[k] != X) continue;
        // The node is marked and listed before its own links are followed. The caller must have
        // done the same for the starting node.
        aClusterOf[k] = aClusterOf[i];
        aList.push_back(k);
        ReferenceFill(m, k, aClusterOf, aList);
    }
}

} // namespace

TEST_F(SceneNavigationMeshTest, ClustersEqualThoseOfTheRecursiveFill)
{
    Log::SetMessageCallback(nullptr);
    std::mt19937 r(41);
    for (uint32_t iRound = 0; iRound < 100; ++iRound)
    {
        const float p = iRound % 2 ? 1.0f : 0.37f;
        SCOPED_TRACE(::testing::Message() << "round " << iRound);
        M m;
        m.SetPrecision(p);
        // Kinds 0 to 3, whose coordinates are finite. Kind and precision alternate together here:
        // even kinds run at 0.37 and odd ones at 1.0.
        for (const M::Node &o : RandomNodes(r, p, iRound % 4)) m.GetNodes().Add(o);
        ASSERT_TRUE(SceneNavigationTestAccess::Remesh(m));
        const uint32_t n = m.GetNodeCount();
        std::vector<uint32_t> aClusterOf(n, X);
        std::vector<std::vector<uint32_t>> aClusters;
        for (uint32_t i = 0; i < n; ++i)
        {
            // Nodes reached from an earlier start are skipped, so clusters are numbered by their
            // lowest node index.
            if (aClusterOf[i] != X) continue;
            aClusterOf[i] = uint32_t(aClusters.size());
            aClusters.push_back({ i });
            // The reference to the last list stays valid during the fill, which adds to that list
            // but not to aClusters.
            ReferenceFill(m, i, aClusterOf, aClusters.back());
        }
        ASSERT_EQ(m.GetClusters().GetCount(), uint32_t(aClusters.size()));
        for (uint32_t c = 0; c < aClusters.size(); ++c)
        {
            const auto &l = m.GetClusters()[c].aNodes;
            // The order within a cluster is compared as well as its members, so the engine's fill
            // has to visit nodes exactly as the recursion does.
            ASSERT_EQ(std::vector<uint32_t>(l.begin(), l.end()), aClusters[c]) << "cluster " << c;
        }
        for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(m.GetNodeClusterAt(i), aClusterOf[i]) << "node " << i;
    }
}
