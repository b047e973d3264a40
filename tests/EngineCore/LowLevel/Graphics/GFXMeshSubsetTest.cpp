/*
 * Drives mesh subsets through their vertex and index buffers and checks level choice, welding,
 * expansion, morphing, joint upkeep, copying, ray queries and normals. A test takes subsets from
 * its own mesh, loads them with the fixture helpers, runs an operation and reads the buffers back
 * between Lock and Unlock. Log warnings reach a shared list through a callback that is installed
 * before a test and removed after it. The index optimisation is also run against a slow reference
 * on seeded random data, and both must give the same indices and vertex bytes.
 */
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Ray3.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

using namespace Corvane::EngineCore;
using namespace MeshFixtures;

namespace {

using VB = GFXVertexBuffer;

// Lives at namespace scope because the callback is a plain function with no context argument.
// SetUp empties it, so a test can check exact counts.
std::vector<std::string> aWarnings;
// Builds a string from the text, so the entry stays valid after the logger's buffer is gone.
void OnWarning( int, const char *p ) { aWarnings.emplace_back(p); }

// GoogleTest constructs a new fixture object for each test, so pMesh starts over and subset
// numbers begin at 0 again.
class GFXMeshSubsetTest : public ::testing::Test
{
protected:
    void SetUp( ) override    { aWarnings.clear(); Log::SetWarningCallback(OnWarning); }
    void TearDown( ) override { Log::SetWarningCallback(nullptr); }
    // Each call adds another subset to pMesh. The order of calls therefore sets the subset numbers
    // that the ray query and the warning text report.
    GFXMeshSubset &Subset( ) { return *pMesh->CreateSubset(); }
    MeshPtr pMesh = NewMesh();
};

struct Vertex { P3 p, n; float u, v; };

// The buffer must already hold at least a.size() vertices with a normal and a texture coordinate,
// since nothing is resized here. A failed ASSERT_TRUE leaves only this function; the calling test
// carries on.
void SetVertices( GFXVertexBuffer *b, const std::vector<Vertex> &a )
{
    ASSERT_TRUE(b->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone));
    for (uint32_t i = 0; i < a.size(); ++i)
    {
        b->SetPosition(i, a[i].p.data());
        b->SetNormal(i, a[i].n.data());
        b->SetTexCoord(i, 0, a[i].u, a[i].v);
    }
    b->Unlock();
}

// Copies the coordinates out, so the result stays usable after Unlock. A failed lock gives an
// empty list.
std::vector<P3> Positions( GFXVertexBuffer *b )
{
    std::vector<P3> a;
    if (!b->Lock(VB::kLockModeRead, 0, 0, VB::kLockOptionNone)) return a;
    for (uint32_t i = 0; i < b->GetVertexCount(); ++i) { const float *p = b->GetPosition(i); a.push_back({ p[0], p[1], p[2] }); }
    b->Unlock();
    return a;
}

// The index optimisation as first written: linear scans over the index list for the weld of
// non-identity lists, the classification and the renumbering.
void OptimizeIBAsWritten( GFXMeshSubset &s )
{
    // The box must be current, because its min corner is the point from which the distances below
    // are measured.
    s.ComputeBoundingBox();
    GFXIndexBuffer *ib = s.GetIB(0);
    GFXVertexBuffer *vb = s.GetVB();
    ASSERT_TRUE(ib->Lock(GFXIndexBuffer::kLockModeReadWrite, 0, 0, GFXIndexBuffer::kLockOptionNone));
    ASSERT_TRUE(vb->Lock(VB::kLockModeReadWrite, 0, 0, VB::kLockOptionNone));
    const uint32_t n = ib->GetIndexCount(), m = vb->GetVertexCount();
    std::vector<float> d(m);
    const Vector3 o = s.GetBoundingBox().min;
    // Equal positions have equal distances to o, so a comparison of two floats rules out most
    // pairs before the costlier vertex Compare.
    for (uint32_t k = 0; k < m; ++k) { const float *p = vb->GetPosition(k); d[k] = Vector3(p[0], p[1], p[2]).DistTo(o); }
    // A later i overwrites an earlier one, so the last match wins, but the final vertex never
    // serves as i. If 2 and 5 are identical, they end as 5 when m is 7, and as 2 when m is 6,
    // where i stops at 4.
    for (uint32_t i = 0; i + 1 < m; ++i)
        for (uint32_t c = 0; c < m; ++c)
        {
            // The negated test also skips a NaN distance, for which the comparison is false.
            if (!(std::fabs(double(d[c]) - double(d[i])) < 0.001) || !vb->Compare(i, c)) continue;
            // Equal counts are taken to mean that slot c belongs to vertex c, so the slot is
            // written whatever it held. Otherwise the slots that hold c have to be searched for.
            if (n == m) ib->SetIndex(c, i);
            else for (uint32_t k = 0; k < n; ++k) if (ib->GetIndex(k) == c) ib->SetIndex(k, i);
        }
    // The snapshot is taken after the weld and stays fixed while the buffer is renumbered.
    std::vector<uint32_t> aCopy, aUsed, aUnused;
    for (uint32_t k = 0; k < n; ++k) aCopy.push_back(ib->GetIndex(k));
    for (uint32_t v = 0; v < m; ++v) (std::find(aCopy.begin(), aCopy.end(), v) != aCopy.end() ? aUsed : aUnused).push_back(v);
    // An index drops by one for each unused vertex below it. With 1 and 4 used out of six, 1
    // becomes 0 and 4 becomes 1. The test has to read aCopy: the live value of 4 has fallen to 2
    // by the time u is 3, and the last step would be missed.
    for (uint32_t u : aUnused)
        for (uint32_t k = 0; k < n; ++k) if (aCopy[k] > u) ib->SetIndex(k, ib->GetIndex(k) - 1);
    // aUsed is ascending, so aUsed[j] is never below j, and copying forwards cannot overwrite a
    // vertex that is still to be moved.
    for (uint32_t j = 0; j < aUsed.size(); ++j) if (!vb->Compare(j, aUsed[j])) vb->Copy(j, aUsed[j]);
    vb->Unlock();
    // Shrinking comes after the survivors have been moved to the front; done earlier, it would cut
    // off vertices still to be copied.
    vb->Resize(uint32_t(aUsed.size()));
    ib->Unlock();
    ib->Optimize(true);
}

} // namespace

TEST_F(GFXMeshSubsetTest, ChooseIBWalksLevelsWithStrictGreater)
{
    GFXMeshSubset &s = Subset();
    Fill(s, VB::kVertexFormatPC, { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } });
    // MakeIB leaves one reference with the test and the subset takes its own. That is why the end
    // of the test expects 2 for the base still in use and 1 for the removed levels, before
    // releasing its share.
    GFXIndexBuffer *b = MakeIB(2, { 0, 1, 2 }), *l1 = MakeIB(2, { 0, 1, 2 }), *l2 = MakeIB(2, { 0, 2, 1 });
    s.SetIB(b);
    s.AddLOD(l1, 0.5f);
    s.AddLOD(l2, 0.25f);
    // A null level is not added: the count further down stays at 3, the base and two levels.
    s.AddLOD(nullptr, 0.1f);
    // A level is taken while its size is strictly greater than the requested one. For 0.3, 0.5 is
    // greater and 0.25 is not, so l1 is chosen; for exactly 0.5 the base stays.
    const struct { float f; GFXIndexBuffer *p; } aCases[] = { { 0.6f, b }, { 0.3f, l1 }, { 0.1f, l2 }, { 0.5f, b }, { 0.25f, l1 } };
    for (const auto &c : aCases) EXPECT_EQ(s.ChooseIB(c.f), c.p) << c.f;
    EXPECT_EQ(s.GetIB(0), b);
    EXPECT_EQ(s.GetIB(1), l1);
    EXPECT_EQ(s.GetLODScreenSize(0), 0.5f);
    EXPECT_EQ(s.GetLODCountIncludingBaseIB(), 3u);
    s.SetLOD(0, l1, 0.9f);                                          // same buffer: nothing, not even the size
    EXPECT_EQ(s.GetLODScreenSize(0), 0.5f);
    // Three vertices of 16 bytes plus three index buffers of three 2-byte indices: 48 + 18 = 66.
    EXPECT_EQ(s.ComputeDeviceMemoryUsed(), 3u * 16 + 3u * 3 * 2);
    s.RemoveLOD(0);
    // The second call also removes index 0, because the remaining level has moved down.
    s.RemoveLOD(0);
    EXPECT_EQ(s.GetLODCount(), 0u);
    EXPECT_EQ(s.GetFlags() & GFXMeshSubset::kFlagHasLOD, 0u);
    EXPECT_EQ(s.ChooseIB(0.0f), b);
    for (GFXIndexBuffer *p : { b, l1, l2 }) { EXPECT_EQ(p->GetRefCount(), p == b ? 2u : 1u); p->Release(); }
}

TEST_F(GFXMeshSubsetTest, BuildAndOptimizeWeldIdenticalVertices)
{
    // A quad of two triangles whose shared corners are identical: four vertices remain.
    GFXMeshSubset &s = Subset();
    // This only sizes the buffer to six zero vertices; the real corners are written next.
    Fill(s, VB::kVertexFormatPNT, std::vector<P3>(6));
    const P3 n = { 0, 0, 1 };
    SetVertices(s.GetVB(), { { { 0, 0, 0 }, n, 0, 0 }, { { 1, 0, 0 }, n, 1, 0 }, { { 0, 1, 0 }, n, 0, 1 },
                             { { 0, 1, 0 }, n, 0, 1 }, { { 1, 0, 0 }, n, 1, 0 }, { { 1, 1, 0 }, n, 1, 1 } });
    EXPECT_FALSE(s.OptimizeIB());                                   // no index buffer
    ASSERT_TRUE(s.BuildIB());
    EXPECT_EQ(s.GetIB(0)->GetIndexSize(), 2u);
    EXPECT_EQ(s.GetFlags() & GFXMeshSubset::kFlagHasIB, GFXMeshSubset::kFlagHasIB);
    ASSERT_TRUE(s.OptimizeIB());
    EXPECT_EQ(s.GetVB()->GetVertexCount(), 4u);
    const std::vector<uint32_t> a = Indices(s.GetIB(0));
    ASSERT_EQ(a.size(), 6u);
    const std::vector<P3> p = Positions(s.GetVB());
    // Corners are looked up through the indices, so the check holds whichever duplicate survives
    // and however the vertices are renumbered.
    const std::vector<P3> aCorners = { p[a[0]], p[a[1]], p[a[2]], p[a[3]], p[a[4]], p[a[5]] };
    EXPECT_EQ(std::count(aCorners.begin(), aCorners.end(), P3{ 0, 1, 0 }), 2);
    EXPECT_EQ(std::count(aCorners.begin(), aCorners.end(), P3{ 1, 0, 0 }), 2);

    // A texture seam is not welded; two indices are left alone.
    GFXMeshSubset &t = Subset();
    Fill(t, VB::kVertexFormatPNT, std::vector<P3>(3));
    // The first two vertices share position and normal and differ only in u, 0 against 0.5, so a
    // weld by position alone would leave two vertices.
    SetVertices(t.GetVB(), { { { 0, 0, 0 }, n, 0, 0 }, { { 0, 0, 0 }, n, 0.5f, 0 }, { { 1, 0, 0 }, n, 1, 0 } });
    ASSERT_TRUE(t.BuildIB());
    ASSERT_TRUE(t.OptimizeIB());
    EXPECT_EQ(t.GetVB()->GetVertexCount(), 3u);
    GFXMeshSubset &u = Subset();
    const std::vector<uint32_t> aTwo = { 0, 0 };
    // The three vertices are identical, so any weld would show as a lower count.
    Fill(u, VB::kVertexFormatPNT, std::vector<P3>(3), &aTwo);
    EXPECT_TRUE(u.OptimizeIB());
    EXPECT_EQ(u.GetVB()->GetVertexCount(), 3u);
}

TEST_F(GFXMeshSubsetTest, IndexSizeFollowsTheVertexCount)
{
    GFXMeshSubset &s = Subset();
    std::vector<P3> a(70000);
    // Each position occurs twice, for example at 0 and 35000. The 70000 vertices are too many for
    // 16-bit indices, while the 35000 left after welding fit.
    for (uint32_t i = 0; i < a.size(); ++i) a[i] = { float(i % 35000), 0, 0 };
    Fill(s, VB::kVertexFormatPNT, a);
    ASSERT_TRUE(s.BuildIB());
    EXPECT_EQ(s.GetIB(0)->GetIndexSize(), 4u);
    ASSERT_TRUE(s.OptimizeIB());
    EXPECT_EQ(s.GetVB()->GetVertexCount(), 35000u);
    EXPECT_EQ(s.GetIB(0)->GetIndexSize(), 2u);
    GFXMeshSubset &t = Subset();
    Fill(t, VB::kVertexFormatPNT, std::vector<P3>(1000));
    ASSERT_TRUE(t.BuildIB());
    EXPECT_EQ(t.GetIB(0)->GetIndexSize(), 2u);
    // This subset is never filled, so BuildIB has no vertices to number and must fail.
    GFXMeshSubset &e = Subset();
    EXPECT_FALSE(e.BuildIB());
}

TEST_F(GFXMeshSubsetTest, OptimizeIBMatchesTheLinearForm)
{
    // The fixed seed gives the same sequence on each run, so a failing iRun can be reproduced.
    std::mt19937 oRandom(7);
    for (int iRun = 0; iRun < 40; ++iRun)
    {
        SCOPED_TRACE(iRun);
        const uint32_t m = 3 + oRandom() % 198;
        const bool bIdentity = (iRun % 2) == 0;
        std::vector<Vertex> aVertices(m);
        for (Vertex &v : aVertices)
        {
            // Only 48 different vertices are possible (3 * 2 * 2 positions, 2 normals, 2 values of
            // u), so duplicates are frequent. The z step of 0.00005 lies within the 0.001 distance
            // filter, which sends near misses on to Compare.
            v.p = { float(oRandom() % 3), float(oRandom() % 2) * 0.5f, 0.00005f * float(oRandom() % 2) };
            v.n = { 0, 0, float(oRandom() % 2) };
            v.u = float(oRandom() % 2);
            v.v = 0;
        }
        // Even runs have as many indices as vertices, which selects the slot-by-slot weld even
        // though the values are random. Odd runs use 3 to 300 indices, in whole triangles.
        std::vector<uint32_t> aIdx(bIdentity ? m : 3 * (1 + oRandom() % 100));
        for (uint32_t &k : aIdx) k = oRandom() % m;
        GFXMeshSubset &a = Subset(), &b = Subset();
        for (GFXMeshSubset *s : { &a, &b })
        {
            Fill(*s, VB::kVertexFormatPNT, std::vector<P3>(m), &aIdx);
            SetVertices(s->GetVB(), aVertices);
        }
        ASSERT_TRUE(a.OptimizeIB());
        OptimizeIBAsWritten(b);
        EXPECT_EQ(Indices(a.GetIB(0)), Indices(b.GetIB(0)));
        EXPECT_EQ(VertexBytes(a.GetVB()), VertexBytes(b.GetVB()));
        EXPECT_LT(a.GetVB()->GetVertexCount(), m + 1);
    }
}

TEST_F(GFXMeshSubsetTest, RemoveIBExpandsWholeVertices)
{
    const std::vector<uint32_t> aIdx = { 0, 1, 2, 2, 1, 3 };
    GFXMeshSubset &s = Subset();
    Fill(s, VB::kVertexFormatPNT, { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 } }, &aIdx);
    GFXIndexBuffer *l = MakeIB(2, { 0, 1, 2 });
    s.AddLOD(l, 0.5f);
    // From here the level is held by the subset alone.
    l->Release();
    s.RemoveIB();
    EXPECT_EQ(s.GetVB()->GetVertexCount(), 6u);
    EXPECT_EQ(s.GetIB(0), nullptr);
    EXPECT_EQ(s.GetFlags() & (GFXMeshSubset::kFlagHasIB | GFXMeshSubset::kFlagHasLOD), 0u);
    // Expanded vertex 4 comes from index slot 4, which holds 1, hence (1, 0, 0).
    EXPECT_EQ(Positions(s.GetVB())[4], (P3{ 1, 0, 0 }));

    // A format with a colour keeps it; a triangle beyond the vertices stays zero.
    const std::vector<uint32_t> aStray = { 0, 1, 2, 0, 1, 9 };
    GFXMeshSubset &c = Subset();
    Fill(c, VB::kVertexFormatPC, { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, &aStray);
    GFXVertexBuffer *v = c.GetVB();
    ASSERT_TRUE(v->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone));
    // The inner c is a colour and hides the subset c within the loop.
    for (uint32_t i = 0; i < 3; ++i) { GFXColor c; c.SetR8G8B8A8(0x11223344u); v->SetColorABGR(i, c); }
    v->Unlock();
    c.RemoveIB();
    // The buffer is fetched again, since the pointer taken before RemoveIB need not be the
    // subset's buffer any longer.
    v = c.GetVB();
    ASSERT_EQ(v->GetVertexCount(), 6u);
    ASSERT_TRUE(v->Lock(VB::kLockModeRead, 0, 0, VB::kLockOptionNone));
    EXPECT_EQ(v->GetColorABGR(2).GetR8G8B8A8(), 0x11223344u);
    // Slot 3 refers to the valid vertex 0, yet it is zero: the 9 in slot 5 drops the whole
    // triangle, not just its own corner.
    EXPECT_EQ(v->GetColorABGR(3).GetR8G8B8A8(), 0u);
    v->Unlock();

    // A line strip is left as it is.
    GFXMeshSubset &t = Subset();
    Fill(t, VB::kVertexFormatPNT, std::vector<P3>(4), &aIdx);
    t.SetPrimitiveType(GFXMeshSubset::kPrimitiveTypeLineStrip);
    t.RemoveIB();
    EXPECT_NE(t.GetIB(0), nullptr);
    EXPECT_EQ(t.GetVB()->GetVertexCount(), 4u);
}

TEST_F(GFXMeshSubsetTest, NullAreaCheck)
{
    // The second case repeats a corner and the third is collinear. In the last, triangle 0, 0, 7
    // would count as null for its repeated corner, but 7 is beyond the three vertices.
    const struct { std::vector<P3> p; std::vector<uint32_t> idx; bool bNull; } aCases[] = {
        { { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, { }, false },
        { { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, { 0, 1, 1 }, true },
        { { { 0, 0, 0 }, { 1, 0, 0 }, { 2, 0, 0 } }, { }, true },
        { { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, { 0, 1, 2, 0, 0, 7, 1 }, false },       // stray triangle and tail skipped
    };
    for (const auto &c : aCases)
    {
        GFXMeshSubset &s = Subset();
        Fill(s, VB::kVertexFormatPC, c.p, c.idx.empty() ? nullptr : &c.idx);
        // Until a check has run the answer is the cautious true; afterwards it is the stored
        // result.
        EXPECT_TRUE(s.HasNullAreaPolygons());                       // no check made yet
        EXPECT_EQ(s.CheckNullAreaPolygons(), c.bNull);
        EXPECT_EQ(s.HasNullAreaPolygons(), c.bNull);
    }
}

TEST_F(GFXMeshSubsetTest, MorphBlendsCommonVertices)
{
    auto Make = [&]( uint32_t n, float x, VB::VertexFormat e = VB::kVertexFormatPNT ) -> GFXMeshSubset * {
        GFXMeshSubset &s = Subset();
        Fill(s, e, std::vector<P3>(n, P3{ x, 0, 0 }));
        return &s;
    };
    // With a distance of 0.5 the point moves that far towards the target: 0 to 2 gives 0.5,
    // although factor 0.1 would give 0.2, and a target only 0.3 away is reached even with factor
    // 0. With distance 0 the factor decides and is clamped to 0..1, so 1.7 gives 3, -1 gives 1,
    // and 0.25 gives 1 + 0.25 * 2 = 1.5.
    const struct { float from, to, factor, maxDist, expect; } aCases[] = {
        { 0, 2, 0.1f, 0.5f, 0.5f }, { 0, 0.3f, 0.0f, 0.5f, 0.3f }, { 1, 3, 1.7f, 0.0f, 3.0f }, { 1, 3, -1.0f, 0.0f, 1.0f }, { 1, 3, 0.25f, 0.0f, 1.5f },
    };
    for (const auto &c : aCases)
    {
        // The smallest of 10, 12 and 8 bounds the blend, so vertex 7 is the last one changed and
        // vertex 8 keeps its 9.
        GFXMeshSubset *s = Make(10, 9), *f = Make(12, c.from), *t = Make(8, c.to);
        ASSERT_TRUE(s->Morph(f, t, c.factor, true, true, true, c.maxDist));
        const std::vector<P3> p = Positions(s->GetVB());
        EXPECT_FLOAT_EQ(p[7][0], c.expect);
        EXPECT_EQ(p[8][0], 9.0f);                                   // beyond the smallest count
    }
    GFXMeshSubset *s = Make(3, 9), *f = Make(3, 0, VB::kVertexFormatPC), *t = Make(3, 1);
    EXPECT_TRUE(s->Morph(f, t, 1.0f, false, true, false, 0.0f));     // colour-only source: normals untouched
    // Source and destination are the same buffer here, and at factor 1 the position still goes
    // from 9 to the target's 1.
    EXPECT_TRUE(s->Morph(s, t, 1.0f, true, false, false, 0.0f));     // own buffer as source
    EXPECT_EQ(Positions(s->GetVB())[0][0], 1.0f);
    EXPECT_FALSE(s->Morph(nullptr, t, 1.0f, true, true, true, 0.0f));
}

TEST_F(GFXMeshSubsetTest, JointMaintenance)
{
    GFXMeshSubset &s = Subset();
    Fill(s, VB::kVertexFormatPNTWM, std::vector<P3>(5));
    GFXVertexBuffer *v = s.GetVB();
    ASSERT_TRUE(v->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone));
    const uint8_t aMatrix[5] = { 0, 1, 3, 4, 2 };
    // Matrix 2 is referenced only by vertex 4, whose weight is 0, so joint 102 counts as unused.
    for (uint32_t i = 0; i < 5; ++i) { v->SetSkinningMatrixIndex(i, 0, aMatrix[i]); v->SetSkinningWeight(i, 0, i == 4 ? 0 : 200); }
    v->Unlock();
    for (uint32_t k = 0; k < 5; ++k) s.AddInfluencingJoint(100 + k);
    s.RemoveUnusedInfluencingJoints();
    ASSERT_EQ(s.GetInfluencingJointsCount(), 4u);
    EXPECT_EQ(s.GetInfluencingJointAt(2), 103u);
    ASSERT_TRUE(v->Lock(VB::kLockModeRead, 0, 0, VB::kLockOptionNone));
    // Removing entry 2 moves the later joints down, so 3 becomes 2 and 4 becomes 3, and the
    // vertices must follow or they would be skinned to the wrong joint.
    const uint8_t aExpected[5] = { 0, 1, 2, 3, 1 };                 // the unweighted 2 becomes 1
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(v->GetSkinningMatrixIndex(i, 0), aExpected[i]) << i;
    EXPECT_EQ(v->GetSkinningMatrixIndex(0, 1), 0u);                 // a 0 stays 0
    v->Unlock();

    GFXSkeleton *k = nullptr;
    ASSERT_TRUE(GFXSkeleton::Create(&k));
    k->AddEmptyJoint(String("Root"));
    GFXMeshSubset &t = Subset();
    t.AddInfluencingJoint(String("Root"));
    t.AddInfluencingJoint(String("Missing"));
    // Joints are matched by name: Root is found at 0, and a name the skeleton lacks gets 255.
    t.ComputeInfluencingJointsIndices(k);
    EXPECT_EQ(t.GetInfluencingJointIndexAt(0), 0u);
    EXPECT_EQ(t.GetInfluencingJointIndexAt(1), 255u);
    k->Release();
}

TEST_F(GFXMeshSubsetTest, CopyLeavesLevelsAndTreeBehind)
{
    const std::vector<uint32_t> aIdx = { 0, 1, 2 };
    GFXMeshSubset &s = Subset();
    Fill(s, VB::kVertexFormatPNT, { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, &aIdx);
    // Reusing the base buffer as a level is enough to set the level flag, which the copy must not
    // inherit.
    s.AddLOD(s.GetIB(0), 0.5f);
    s.AddInfluencingJoint(5u);
    s.ComputeBoundingBox();
    GFXMeshSubset &c = Subset();
    ASSERT_TRUE(c.Copy(&s));
    // The checks below still find the earlier copy, so a refused null source leaves the
    // destination as it was.
    EXPECT_FALSE(c.Copy(nullptr));
    EXPECT_EQ(c.GetLODCount(), 0u);
    EXPECT_FALSE(c.HasCullingTree());
    EXPECT_EQ(c.GetCullingTree(), nullptr);
    EXPECT_NE(c.GetVB(), s.GetVB());
    EXPECT_EQ(VertexBytes(c.GetVB()), VertexBytes(s.GetVB()));
    EXPECT_EQ(Indices(c.GetIB(0)), aIdx);
    EXPECT_EQ(c.GetInfluencingJointAt(0), 5u);
    EXPECT_EQ(c.GetBoundingBox().max, Vector3(1, 1, 0));
    EXPECT_EQ(c.GetFlags(), s.GetFlags() & ~GFXMeshSubset::kFlagHasLOD);
}

TEST_F(GFXMeshSubsetTest, MeshVolumesQueriesAndNormals)
{
    GFXMesh &m = *pMesh;
    GFXMeshSubset &s = Subset();
    Fill(s, VB::kVertexFormatPNT, { { -1, 0, 0 }, { 3, 0, 0 }, { 1, 2, 0 } });
    m.ComputeBoundingVolumes();
    EXPECT_EQ(m.GetBoundingBox().min, Vector3(-1, 0, 0));
    EXPECT_EQ(m.GetBoundingBox().max, Vector3(3, 2, 0));
    EXPECT_EQ(m.GetBoundingSphere().center, Vector3(1, 1, 0));
    // From the centre (1, 1, 0) the farthest vertex (-1, 0, 0) is sqrt(2 * 2 + 1 * 1) away. Half
    // the box diagonal, expected after UpdateBoundingVolumes, is the same number here, as the box
    // measures 4 by 2.
    EXPECT_FLOAT_EQ(m.GetBoundingSphere().radius, std::sqrt(5.0f));
    m.UpdateBoundingVolumes();
    EXPECT_FLOAT_EQ(m.GetBoundingSphere().radius, std::sqrt(20.0f) / 2);

    // Two triangles of one subset on the ray's way, one more that faces away, one stray triangle.
    GFXMeshSubset &q = Subset();
    // Triangle 0 lies at z = 0 and triangle 1 at z = -1. Triangle 2 is triangle 1 with reversed
    // winding, and 40 in the last one is beyond the six vertices.
    const std::vector<uint32_t> aIdx = { 0, 1, 2, 3, 4, 5, 3, 5, 4, 0, 1, 40 };
    Fill(q, VB::kVertexFormatPNT, { { -1, -1, 0 }, { 1, -1, 0 }, { 0, 1, 0 }, { -1, -1, -1 }, { 1, -1, -1 }, { 0, 1, -1 } }, &aIdx);
    m.ComputeBoundingVolumes();
    const Ray3 oRay(Vector3(0, -0.5f, 5), Vector3(0, -0.5f, -5));
    Array<uint32_t, kMemDefault> aSubsets, aTriangles;
    Array<float, kMemDefault> aDistances;
    EXPECT_TRUE(m.SearchIntersectingSubsets(oRay, aSubsets, nullptr, nullptr));
    // Without the optional lists a subset is reported once, however many of its triangles are hit.
    // With them there is one entry per hit, and the three arrays run in parallel.
    ASSERT_EQ(aSubsets.GetCount(), 1u);
    EXPECT_EQ(aSubsets[0], 1u);
    aSubsets.RemoveAll();
    EXPECT_TRUE(m.SearchIntersectingSubsets(oRay, aSubsets, &aDistances, &aTriangles));
    ASSERT_EQ(aTriangles.GetCount(), 2u);
    EXPECT_EQ(aTriangles[0], 0u);
    EXPECT_EQ(aTriangles[1], 1u);
    EXPECT_EQ(aSubsets[1], 1u);
    // The ray starts at z = 5 and meets triangle 1 at z = -1, so the distance is 6 and its square
    // 36.
    EXPECT_FLOAT_EQ(aDistances[1], 36.0f);                          // squared, as the ray reports
    Array<Vector3, kMemDefault> aVertices;
    // The box spans z from -1.5 to -0.5, so it misses the triangles at z = 0. Both windings at z =
    // -1 count here, unlike for the ray, which gives 2 * 3 vertices.
    EXPECT_TRUE(m.SearchIntersectingTriangles(Box(Vector3(-0.1f, -0.1f, -1.5f), Vector3(0.1f, 0.1f, -0.5f)), aVertices));
    EXPECT_EQ(aVertices.GetCount(), 6u);

    // Flat normals: the line list makes the result false, the others are computed and re-indexed.
    GFXMeshSubset &l = Subset();
    Fill(l, VB::kVertexFormatPNT, std::vector<P3>(2));
    l.SetPrimitiveType(GFXMeshSubset::kPrimitiveTypeLineList);
    EXPECT_FALSE(m.ComputeNormals());
    GFXVertexBuffer *v = q.GetVB();
    ASSERT_NE(q.GetIB(0), nullptr);
    ASSERT_TRUE(v->Lock(VB::kLockModeRead, 0, 0, VB::kLockOptionNone));
    // The edges (2, 0, 0) and (1, 2, 0) of the first triangle have a cross product along +z.
    EXPECT_EQ(Vector3(v->GetNormal(0)[0], v->GetNormal(0)[1], v->GetNormal(0)[2]), Vector3(0, 0, 1));
    v->Unlock();
    EXPECT_TRUE(m.ComputeTexCoordsPlanar(1.0f));
    EXPECT_FALSE(m.OptimizeForHardwareSkinning(4));
    EXPECT_EQ(m.ComputeSystemMemoryUsed(), 28u);
}

TEST_F(GFXMeshSubsetTest, SkeletonWithManyJointsWarnsOnce)
{
    GFXSkeleton *k = nullptr;
    ASSERT_TRUE(GFXSkeleton::Create(&k));
    GFXMeshSubset &s = Subset();
    // A second subset without joints must add no warning of its own.
    Subset();
    for (uint32_t i = 0; i < 70; ++i) s.AddInfluencingJoint(i);
    pMesh->SetSkeleton(k);
    EXPECT_TRUE(pMesh->HasSkeleton());
    ASSERT_EQ(aWarnings.size(), 1u);
    EXPECT_NE(aWarnings[0].find("Detected 70 skeleton joints for subset 0"), std::string::npos);
    // Setting the same skeleton again must not repeat the warning.
    pMesh->SetSkeleton(k);
    EXPECT_EQ(aWarnings.size(), 1u);
    k->Release();
}
