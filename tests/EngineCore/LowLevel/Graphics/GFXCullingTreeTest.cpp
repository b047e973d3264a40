/*
 * Builds bounding-box trees over triangle lists and checks their shape, their index order and the
 * culled index lists they write. Build sorts the triangles of a vertex buffer, with or without an
 * index buffer, into nodes; UpdateIB then tests the nodes against a frustum and copies the indices
 * of the visible ones into a dynamic index buffer. The helpers make geometry simple enough to work
 * out node counts and split axes by hand. The last test reaches the tree through a mesh subset,
 * which owns it.
 */
#include "EngineCore/LowLevel/Core/Frustum.h"
#include "EngineCore/LowLevel/Graphics/GFXCullingTree.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Corvane::EngineCore;
using namespace MeshFixtures;

namespace {

using VB = GFXVertexBuffer;
// Gives the buffer back at the end of the scope, also when a failed ASSERT returns early. A null p
// is allowed, so a test can declare the holder first and let Create fill it.
struct VBPtr { GFXVertexBuffer *p; ~VBPtr( ) { if (p) p->Release(); } };
struct IBPtr { GFXIndexBuffer *p; ~IBPtr( ) { if (p) p->Release(); } };

// n separate small triangles spread along a line of the given direction.
std::vector<P3> Triangles( uint32_t n, P3 vStep )
{
    // Triangles share no vertices: triangle t owns indices 3t to 3t + 2, so the tests can tell
    // from an index which triangle it belongs to.
    std::vector<P3> a;
    for (uint32_t t = 0; t < n; ++t)
    {
        const P3 o = { vStep[0] * t, vStep[1] * t, vStep[2] * t };
        a.push_back(o);
        a.push_back({ o[0] + 0.1f, o[1], o[2] });
        a.push_back({ o[0], o[1] + 0.1f, o[2] + 0.1f });
    }
    return a;
}

// Six planes around a box, inside facing (a point p is in front when n.p + d > 0).
Frustum BoxFrustum( const Vector3 &lo, const Vector3 &hi )
{
    Frustum f;
    // Each axis gets a pair of planes. With lo.x = -1 and hi.x = 49.5 the first two read x + 1 > 0
    // and 49.5 - x > 0.
    f.SetPlane(0, Plane(Vector3(1, 0, 0), -lo.x));
    f.SetPlane(1, Plane(Vector3(-1, 0, 0), hi.x));
    f.SetPlane(2, Plane(Vector3(0, 1, 0), -lo.y));
    f.SetPlane(3, Plane(Vector3(0, -1, 0), hi.y));
    f.SetPlane(4, Plane(Vector3(0, 0, 1), -lo.z));
    f.SetPlane(5, Plane(Vector3(0, 0, -1), hi.z));
    return f;
}

} // namespace

TEST(GFXCullingTreeTest, BuildCases)
{
    // A 0 in iNodes or iDepth means that value is not checked. Up to 16 triangles stay in one
    // leaf; the 17th makes a root with two children, 3 nodes, unless the level limit is 0. The
    // split takes the longest side of the box, and on a tie the later axis wins: z before y, y
    // before x.
    const struct { const char *pName; uint32_t iTriangles; P3 vStep; uint32_t iLevels; bool bOk; uint32_t iNodes, iDepth; uint8_t eAxis; } aCases[] = {
        { "16 triangles: one leaf",         16, { 1, 0, 0 }, 32, true, 1, 1, 0 },
        { "17 triangles, levels 0",         17, { 1, 0, 0 }, 0,  true, 1, 1, 0 },
        { "17 triangles, levels 1",         17, { 1, 0, 0 }, 1,  true, 3, 1, GFXCullingTree::kSplitAxisX },
        { "long along y",                   40, { 0, 1, 0 }, 32, true, 0, 0, GFXCullingTree::kSplitAxisY },
        { "cube-like extents split on z",   40, { 1, 1, 1 }, 32, true, 0, 0, GFXCullingTree::kSplitAxisZ },
        { "x = y > z split on y",           40, { 1, 1, 0 }, 32, true, 0, 0, GFXCullingTree::kSplitAxisY },
        { "all at the origin",              20, { 0, 0, 0 }, 32, false, 0, 0, 0 },
    };
    for (const auto &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        std::vector<P3> a = Triangles(c.iTriangles, c.vStep);
        // With all the vertices on one point the box has no extent; Build refuses it and leaves no
        // nodes behind.
        if (!c.bOk) std::fill(a.begin(), a.end(), P3{ 0, 0, 0 });
        VBPtr v{ MakeVB(VB::kVertexFormatPNT, a) };
        GFXCullingTree t;
        ASSERT_EQ(t.Build(v.p, nullptr, c.iLevels), c.bOk);
        if (!c.bOk) { EXPECT_EQ(t.GetNodeCount(), 0u); continue; }
        EXPECT_EQ(t.GetIndexCount(), c.iTriangles * 3);
        if (c.iNodes) { EXPECT_EQ(t.GetNodeCount(), c.iNodes); }
        if (c.iDepth) { EXPECT_EQ(t.GetDepth(), c.iDepth); }
        EXPECT_EQ(t.GetNodeAt(0).eSplitAxis, c.eAxis);
        std::vector<uint16_t> aAll(t.GetIndices(), t.GetIndices() + t.GetIndexCount());
        std::sort(aAll.begin(), aAll.end());
        for (uint32_t i = 0; i < aAll.size(); ++i) EXPECT_EQ(aAll[i], i);   // each triangle exactly once
    }
}

TEST(GFXCullingTreeTest, LimitsAndHostileIndices)
{
    // 65535 vertices are accepted, with 65534 as the highest index, and one more is refused. An
    // index equal to the vertex count is out of range, and an empty list has nothing to build
    // from.
    const struct { uint32_t iVertices; std::vector<uint32_t> aIdx; bool bOk; } aCases[] = {
        { 65535, { 0, 1, 65534 }, true }, { 65536, { 0, 1, 2 }, false }, { 3, { 0, 1, 3 }, false }, { 3, { }, false }, { 3, { 0, 1, 2, 2 }, true },
    };
    for (const auto &c : aCases)
    {
        std::vector<P3> a(c.iVertices);
        // The varying coordinates give the box an extent on each axis, so a refusal comes from the
        // counts or indices and not from a flat box.
        for (uint32_t i = 0; i < a.size(); ++i) a[i] = { float(i % 7), float(i % 5), float(i % 3) };
        VBPtr v{ MakeVB(VB::kVertexFormatPNT, a) };
        IBPtr b{ MakeIB(4, c.aIdx) };
        GFXCullingTree t;
        EXPECT_EQ(t.Build(v.p, b.p, 32), c.bOk) << c.iVertices;
        if (c.bOk) { EXPECT_EQ(t.GetIndexCount(), 3u); }              // a tail of one or two indices is ignored
    }
}

TEST(GFXCullingTreeTest, StraddlingTrianglesStayInTheNode)
{
    // Long triangles across the middle along x: every one straddles any split.
    std::vector<P3> a;
    // The set is 20 long in x but only 0.19 high and 0.1 deep, so x is the axis to split, and each
    // triangle reaches across it. Although 20 triangles exceed a leaf's 16, none can move to a
    // child, so the root keeps 20 x 3 = 60 indices.
    for (uint32_t t = 0; t < 20; ++t) { a.push_back({ -10, float(t) * 0.01f, 0 }); a.push_back({ 10, float(t) * 0.01f, 0 }); a.push_back({ 0, float(t) * 0.01f, 0.1f }); }
    VBPtr v{ MakeVB(VB::kVertexFormatPNT, a) };
    GFXCullingTree t;
    ASSERT_TRUE(t.Build(v.p, nullptr, 32));
    EXPECT_EQ(t.GetNodeCount(), 1u);
    EXPECT_EQ(t.GetNodeAt(0).iIndexCount, 60u);
    EXPECT_EQ(t.GetNodeAt(0).iFirstChild, -1);
}

TEST(GFXCullingTreeTest, UpdateIBCopiesTheVisibleNodes)
{
    VBPtr v{ MakeVB(VB::kVertexFormatPNT, Triangles(200, { 1, 0, 0 })) };
    GFXCullingTree t;
    ASSERT_TRUE(t.Build(v.p, nullptr, 32));
    IBPtr b{ nullptr };
    // 2 bytes per index and room for 200 x 3 = 600 of them, so the whole tree fits.
    ASSERT_TRUE(GFXIndexBuffer::Create(2, GFXIndexBuffer::kUsageDynamic, 0, 600, &b.p));
    ASSERT_TRUE(t.UpdateIB(b.p, BoxFrustum(Vector3(-1000), Vector3(1000)), nullptr));
    EXPECT_EQ(b.p->GetUsableIndexCount(), 600u);
    ASSERT_TRUE(t.UpdateIB(b.p, BoxFrustum(Vector3(2000), Vector3(3000)), nullptr));
    EXPECT_EQ(b.p->GetUsableIndexCount(), 0u);
    // The box ends at x = 49.5, so triangles 0 to 49, indices 0 to 149, must be there. Whole nodes
    // are copied, so some triangles beyond the edge may come along, but not all 600 indices.
    ASSERT_TRUE(t.UpdateIB(b.p, BoxFrustum(Vector3(-1, -1, -1), Vector3(49.5f, 1, 1)), nullptr));
    const uint32_t n = b.p->GetUsableIndexCount();
    EXPECT_GE(n, 150u);
    EXPECT_LT(n, 600u);
    const std::vector<uint32_t> aIdx = Indices(b.p);
    // Only the first n entries count; behind them the buffer may still hold indices from an
    // earlier update.
    for (uint32_t i = 0; i < 150; ++i) EXPECT_NE(std::find(aIdx.begin(), aIdx.begin() + n, i), aIdx.begin() + n) << i;

    // The same indices in the same order as a node-by-node walk with the box test.
    for (float x : { 10.0f, 49.5f, 120.0f, 199.0f })
    {
        const Frustum f = BoxFrustum(Vector3(x - 30, -1, -1), Vector3(x, 1, 1));
        std::vector<uint32_t> aWalk;
        std::vector<int32_t> aStack(1, 0);
        while (!aStack.empty())
        {
            const GFXCullingTree::Node &o = t.GetNodeAt(uint32_t(aStack.back()));
            aStack.pop_back();
            if (!f.IntersectFast(o.oBounds)) continue;
            // Inner nodes can hold indices too, those of triangles that straddle their split, so
            // copying the leaves alone would lose some.
            aWalk.insert(aWalk.end(), t.GetIndices() + o.iFirstIndex, t.GetIndices() + o.iFirstIndex + o.iIndexCount);
            // The second child is pushed first so that the first is popped first. This gives the
            // order node, first subtree, second subtree, which UpdateIB has to match.
            if (o.iSecondChild >= 0) aStack.push_back(o.iSecondChild);
            if (o.iFirstChild >= 0) aStack.push_back(o.iFirstChild);
        }
        ASSERT_TRUE(t.UpdateIB(b.p, f, nullptr));
        ASSERT_EQ(b.p->GetUsableIndexCount(), aWalk.size());
        const std::vector<uint32_t> aGot = Indices(b.p);
        EXPECT_TRUE(std::equal(aWalk.begin(), aWalk.end(), aGot.begin())) << x;
    }

    IBPtr s{ nullptr };
    ASSERT_TRUE(GFXIndexBuffer::Create(2, GFXIndexBuffer::kUsageDynamic, 0, 10, &s.p));
    ASSERT_TRUE(t.UpdateIB(s.p, BoxFrustum(Vector3(-1000), Vector3(1000)), nullptr));
    EXPECT_EQ(s.p->GetUsableIndexCount(), 10u);                     // never past the buffer
    // Two refused targets: a buffer of 4-byte indices, while the tree's own are uint16_t, and a
    // null one.
    IBPtr w{ MakeIB(4, std::vector<uint32_t>(600)) };
    EXPECT_FALSE(t.UpdateIB(w.p, BoxFrustum(Vector3(-1000), Vector3(1000)), nullptr));
    EXPECT_FALSE(t.UpdateIB(nullptr, BoxFrustum(Vector3(-1000), Vector3(1000)), nullptr));
}

TEST(GFXCullingTreeTest, SubsetBuildsAndRemovesItsTree)
{
    MeshPtr m = NewMesh();
    GFXMeshSubset &s = *m->CreateSubset();
    Fill(s, VB::kVertexFormatPNT, Triangles(40, { 1, 0, 0 }));
    ASSERT_TRUE(s.BuildCullingTree(32));
    ASSERT_NE(s.GetCullingTree(), nullptr);
    EXPECT_EQ(s.GetFlags() & GFXMeshSubset::kFlagHasCullingTree, GFXMeshSubset::kFlagHasCullingTree);
    GFXMeshSubset &c = *m->CreateSubset();
    // Copy does not take the tree along, so a copied subset has to build its own.
    ASSERT_TRUE(c.Copy(&s));
    EXPECT_FALSE(c.HasCullingTree());
    s.RemoveCullingTree();
    EXPECT_EQ(s.GetCullingTree(), nullptr);
    ASSERT_TRUE(s.BuildCullingTree(32));                            // destroyed with the subset
    GFXMeshSubset &z = *m->CreateSubset();
    // Three vertices at the origin have no extent. The failed build must leave the subset as if
    // none had been asked for.
    Fill(z, VB::kVertexFormatPNT, std::vector<P3>(3));
    EXPECT_FALSE(z.BuildCullingTree(32));
    EXPECT_FALSE(z.HasCullingTree());
}
