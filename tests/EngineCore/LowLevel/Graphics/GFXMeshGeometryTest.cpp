/*
 * Builds small meshes whose right answers can be worked out by hand and checks what the geometry
 * passes of GFXMeshSubset make of them: normals, tangents, cube-projected texture coordinates,
 * collapsible edges and levels of detail. A test describes its vertices as V values, has the
 * fixture's Subset() turn them into a subset of pMesh, runs a pass and reads the vertex buffer
 * back. The subsets of one test share pMesh, so a mesh-wide call sees those made before it.
 * EdgesAsWritten() is a slow edge search that serves as the reference for the engine's own.
 */
#include "EngineCore/LowLevel/Core/Log.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>

using namespace Corvane::EngineCore;
using namespace MeshFixtures;

namespace Corvane { namespace EngineCore {

struct GFXMeshSubsetTestAccess
{
    // Copies the engine arrays into std containers, which gtest can compare. aEdges is appended
    // to, so pass it empty; aBorder is replaced, which lets one vector serve two meshes.
    static bool Edges( const GFXMeshSubset &s, std::vector<std::pair<uint32_t, uint32_t>> &aEdges, std::vector<uint32_t> &aBorder )
    {
        Array<GFXMeshSubset::GFXLODEdge, kMemDefault> e;
        Array<uint32_t, kMemDefault> b;
        const bool r = s.FindCollapsableEdgeList(e, b);
        for (const auto &x : e) aEdges.emplace_back(x.iFirst, x.iSecond);
        aBorder.assign(b.begin(), b.end());
        return r;
    }
};

}} // namespace Corvane::EngineCore

namespace {

using VB = GFXVertexBuffer;
using Edges = std::vector<std::pair<uint32_t, uint32_t>>;

struct V { P3 p, n; float u, v; };

// The format must have a normal and a texture coordinate. A failed ASSERT leaves this helper but
// not the calling test, which carries on with the buffer unwritten.
void Set( GFXVertexBuffer *b, const std::vector<V> &a )
{
    ASSERT_TRUE(b->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone));
    for (uint32_t i = 0; i < a.size(); ++i) { b->SetPosition(i, a[i].p.data()); b->SetNormal(i, a[i].n.data()); b->SetTexCoord(i, 0, a[i].u, a[i].v); }
    b->Unlock();
}

// Values are copied out under the lock, so nothing returned points into the buffer. An empty
// result means a failed lock or no vertices.
template<class F> std::vector<Vector3> Read( GFXVertexBuffer *b, F f )
{
    std::vector<Vector3> a;
    if (!b->Lock(VB::kLockModeRead, 0, 0, VB::kLockOptionNone)) return a;
    for (uint32_t i = 0; i < b->GetVertexCount(); ++i) a.push_back(f(*b, i));
    b->Unlock();
    return a;
}
std::vector<Vector3> Normals( GFXVertexBuffer *b ) { return Read(b, []( VB &v, uint32_t i ) { const float *p = v.GetNormal(i); return Vector3(p[0], p[1], p[2]); }); }
std::vector<Vector3> TexCoords( GFXVertexBuffer *b ) { return Read(b, []( VB &v, uint32_t i ) { const float *p = v.GetTexCoord(i, 0); return Vector3(p[0], p[1], 0); }); }
std::vector<Vector3> Pos( GFXVertexBuffer *b ) { return Read(b, []( VB &v, uint32_t i ) { const float *p = v.GetPosition(i); return Vector3(p[0], p[1], p[2]); }); }

// A unit cube centred at the origin: four vertices per face with the face's outward normal, two
// triangles per face (36 corners when expanded).
std::vector<V> CubeFaces( )
{
    std::vector<V> a;
    for (int axis = 0; axis < 3; ++axis)
        for (float s : { -0.5f, 0.5f })
        {
            // The cyclic order makes u cross w point along +axis: for axis 1, u is z, w is x, and
            // z cross x is y. The corners in q therefore run counter-clockwise seen from the
            // positive side, on both faces of the axis.
            const int u = (axis + 1) % 3, w = (axis + 2) % 3;
            const float q[4][2] = { { -0.5f, -0.5f }, { 0.5f, -0.5f }, { 0.5f, 0.5f }, { -0.5f, 0.5f } };
            for (const auto &c : q)
            {
                V x{};
                x.p[axis] = s; x.p[u] = c[0]; x.p[w] = c[1];
                x.n[axis] = s * 2;
                a.push_back(x);
            }
        }
    return a;
}
std::vector<uint32_t> CubeIndices( )
{
    std::vector<uint32_t> a;
    for (uint32_t f = 0; f < 6; ++f)
    {
        // Outward winding: faces on the negative side are flipped.
        const uint32_t b = 4 * f;
        // Odd f is a positive face because CubeFaces() emits -0.5 before 0.5. Face 1 has b = 4 and
        // gives 4, 5, 6 and 4, 6, 7.
        if (f % 2) a.insert(a.end(), { b, b + 1, b + 2, b, b + 2, b + 3 });
        else       a.insert(a.end(), { b, b + 2, b + 1, b, b + 3, b + 2 });
    }
    return a;
}

class GFXMeshGeometryTest : public ::testing::Test
{
protected:
    // Fill() supplies positions and optional indices. Set() then adds normals and texture
    // coordinates if the format has a normal, so kVertexFormatPC subsets get positions alone.
    // Without pIdx, three vertices in a row make a triangle.
    GFXMeshSubset &Subset( VB::VertexFormat e, const std::vector<V> &a, const std::vector<uint32_t> *pIdx = nullptr )
    {
        GFXMeshSubset &s = *pMesh->CreateSubset();
        std::vector<P3> p;
        for (const V &x : a) p.push_back(x.p);
        Fill(s, e, p, pIdx);
        if (VB::GetFormatOffset(e, VB::kNormal) >= 0) Set(s.GetVB(), a);
        return s;
    }
    MeshPtr pMesh = NewMesh();
};

// 1 / sqrt(3): three perpendicular unit normals add up to a vector of length sqrt(3).
constexpr float k = 0.57735026f;

} // namespace

TEST_F(GFXMeshGeometryTest, AveragesAndSmoothingOfTheCube)
{
    GFXMeshSubset &s = Subset(VB::kVertexFormatPNT, CubeFaces());
    // Three faces meet at each corner, so the 24 vertices share 8 positions. The average at a
    // corner points along its diagonal, with the signs of the position.
    ASSERT_TRUE(s.AverageNormals());
    const std::vector<Vector3> p = Pos(s.GetVB()), n = Normals(s.GetVB());
    for (uint32_t i = 0; i < 24; ++i)
        EXPECT_TRUE(n[i].IsEqualTo(Vector3(p[i].x > 0 ? k : -k, p[i].y > 0 ? k : -k, p[i].z > 0 ? k : -k), 1e-5f)) << i;

    // Angles are in radians and neighbouring faces are 90 degrees apart: 0.785 (about 45 degrees)
    // must not join them, 100 degrees must match AverageNormals(). Zero and negative angles join
    // nothing but still succeed.
    const struct { float fAngle; bool bAveraged; } aCases[] = { { 0.785f, false }, { 100.0f * 3.14159265f / 180.0f, true }, { 0.0f, false }, { -1.0f, false } };
    for (const auto &c : aCases)
    {
        GFXMeshSubset &t = Subset(VB::kVertexFormatPNT, CubeFaces());
        const std::vector<Vector3> aFace = Normals(t.GetVB());
        ASSERT_TRUE(t.SmoothNormals(c.fAngle));
        const std::vector<Vector3> r = Normals(t.GetVB());
        if (c.bAveraged) EXPECT_TRUE(r[5].IsEqualTo(n[5], 1e-5f));
        else             EXPECT_EQ(r, aFace) << c.fAngle;         // unit face normals stay as they are
    }
    GFXMeshSubset &c = Subset(VB::kVertexFormatPC, CubeFaces());
    EXPECT_FALSE(c.AverageNormals());
    EXPECT_FALSE(c.SmoothNormals(1.0f));
}

TEST_F(GFXMeshGeometryTest, FlatNormalsComeBackIndexed)
{
    const std::vector<uint32_t> aQuad = { 0, 1, 2, 0, 2, 3 };
    // Vertices 0 and 1 start with different, wrong normals. The six triangle corners can merge
    // back to four only if the face normal has replaced those before equal corners are joined.
    GFXMeshSubset &s = Subset(VB::kVertexFormatPNT, { { { 0, 0, 0 }, { 1, 0, 0 }, 0, 0 }, { { 1, 0, 0 }, { 0, 1, 0 }, 0, 0 }, { { 1, 1, 0 }, {}, 0, 0 }, { { 0, 1, 0 }, {}, 0, 0 } }, &aQuad);
    ASSERT_TRUE(s.ComputeNormals());
    ASSERT_NE(s.GetIB(0), nullptr);
    EXPECT_EQ(s.GetVB()->GetVertexCount(), 4u);                    // the flat face merged back
    for (const Vector3 &n : Normals(s.GetVB())) EXPECT_EQ(n, Vector3(0, 0, 1));

    // These points span no area, so the cross product is zero. The old normal (1, 0, 0) must give
    // way to the zero vector.
    GFXMeshSubset &c = Subset(VB::kVertexFormatPNT, { { { 0, 0, 0 }, { 1, 0, 0 }, 0, 0 }, { { 1, 0, 0 }, {}, 0, 0 }, { { 2, 0, 0 }, {}, 0, 0 } });
    ASSERT_TRUE(c.ComputeNormals());
    EXPECT_EQ(Normals(c.GetVB())[0], Vector3(0, 0, 0));            // collinear: zero
    GFXMeshSubset &f = Subset(VB::kVertexFormatPC, { { { 0, 0, 0 }, {}, 0, 0 }, { { 1, 0, 0 }, {}, 0, 0 }, { { 0, 1, 0 }, {}, 0, 0 } });
    EXPECT_FALSE(f.ComputeNormals());
    f.SetPrimitiveType(GFXMeshSubset::kPrimitiveTypeLineList);
    EXPECT_FALSE(f.ComputeNormals());
}

TEST_F(GFXMeshGeometryTest, AverageNormalsFromTriangles)
{
    // Two faces folded at 90 degrees along the edge (0, 1); vertex 4 is used by no triangle; the
    // collinear triangle adds nothing; the stray one is skipped.
    const std::vector<uint32_t> aIdx = { 0, 1, 2, 1, 0, 3, 0, 1, 5, 0, 1, 9 };
    // Triangle 0, 1, 2 faces +z and triangle 1, 0, 3 faces +y. Vertices 0 and 1 belong to both and
    // get (0, 1, 1) normalised; index 9 lies beyond the six vertices.
    GFXMeshSubset &s = Subset(VB::kVertexFormatPNT, { { { 0, 0, 0 }, {}, 0, 0 }, { { 1, 0, 0 }, {}, 0, 0 }, { { 0, 1, 0 }, {}, 0, 0 },
                                                      { { 0, 0, 1 }, {}, 0, 0 }, { { 5, 5, 5 }, { 1, 0, 0 }, 0, 0 }, { { 2, 0, 0 }, {}, 0, 0 } }, &aIdx);
    Array<Vector3, kMemDefault> a;
    ASSERT_TRUE(s.ComputeAverageNormals(a));
    ASSERT_EQ(a.GetCount(), 6u);
    const float h = 0.70710677f;
    EXPECT_TRUE(a[0].IsEqualTo(Vector3(0, h, h), 1e-5f));
    EXPECT_TRUE(a[2].IsEqualTo(Vector3(0, 0, 1), 1e-5f));
    EXPECT_TRUE(a[3].IsEqualTo(Vector3(0, 1, 0), 1e-5f));
    // The buffer holds (1, 0, 0) for vertex 4, so the zero shows that stored normals do not enter
    // the sum.
    EXPECT_EQ(a[4], Vector3(0, 0, 0));
    ASSERT_TRUE(pMesh->ComputeAverageNormals());
    EXPECT_TRUE(Normals(s.GetVB())[1].IsEqualTo(Vector3(0, h, h), 1e-5f));
    // With this subset, which has no normals, in pMesh, the mesh-wide call that succeeded above
    // returns false.
    GFXMeshSubset &c = Subset(VB::kVertexFormatPC, { { { 0, 0, 0 }, {}, 0, 0 }, { { 1, 0, 0 }, {}, 0, 0 }, { { 0, 1, 0 }, {}, 0, 0 } });
    Array<Vector3, kMemDefault> b;
    EXPECT_FALSE(c.ComputeAverageNormals(b));
    EXPECT_FALSE(pMesh->ComputeAverageNormals());
}

TEST_F(GFXMeshGeometryTest, TangentSpace)
{
    const P3 z = { 0, 0, 1 };
    // In the first triangle u grows along x and v along y, so the tangent is (1, 0, 0); z cross x
    // is y, the direction of v, hence the +1 in the fourth component. The second triangle repeats
    // one texture coordinate, so u has no direction in it.
    GFXMeshSubset &s = Subset(VB::kVertexFormatPNT, { { { 0, 0, 0 }, z, 0, 0 }, { { 1, 0, 0 }, z, 1, 0 }, { { 0, 1, 0 }, z, 0, 1 },
                                                      { { 5, 0, 0 }, z, 0.5f, 0.5f }, { { 6, 0, 0 }, z, 0.5f, 0.5f }, { { 5, 1, 0 }, z, 0.5f, 0.5f } });
    ASSERT_TRUE(s.BuildTangentSpace());
    ASSERT_TRUE(s.HasTangentSpace());
    GFXVertexBuffer *t = s.GetTangentSpaceVB();
    ASSERT_EQ(t->GetVertexCount(), 6u);
    ASSERT_TRUE(t->Lock(VB::kLockModeRead, 0, 0, VB::kLockOptionNone));
    const float *a = t->GetTangent(1), *b = t->GetTangent(4);
    EXPECT_EQ(std::vector<float>(a, a + 4), (std::vector<float>{ 1, 0, 0, 1 }));
    EXPECT_EQ(std::vector<float>(b, b + 4), (std::vector<float>{ 0, 0, 0, 1 }));      // r = 0: no contribution
    t->Unlock();

    // A refused rebuild must keep the tangents made earlier; the buffer is compared by address.
    s.SetPrimitiveType(GFXMeshSubset::kPrimitiveTypeLineList);
    EXPECT_FALSE(s.BuildTangentSpace());
    EXPECT_EQ(s.GetTangentSpaceVB(), t);                            // left in place
    GFXMeshSubset &c = Subset(VB::kVertexFormatPC, { { { 0, 0, 0 }, {}, 0, 0 }, { { 1, 0, 0 }, {}, 0, 0 }, { { 0, 1, 0 }, {}, 0, 0 } });
    EXPECT_FALSE(c.BuildTangentSpace());
    EXPECT_FALSE(c.HasTangentSpace());
}

TEST_F(GFXMeshGeometryTest, CubicTexCoords)
{
    for (float fScale : { 1.0f, 2.0f })
    {
        const std::vector<uint32_t> aIdx = CubeIndices();
        GFXMeshSubset &s = Subset(VB::kVertexFormatPNT, CubeFaces(), &aIdx);
        ASSERT_TRUE(s.ComputeTexCoordsCubic(fScale));
        ASSERT_NE(s.GetIB(0), nullptr);
        EXPECT_EQ(s.GetVB()->GetVertexCount(), 24u);                // faces keep their own corners
        const std::vector<Vector3> p = Pos(s.GetVB()), n = Normals(s.GetVB()), t = TexCoords(s.GetVB());
        for (uint32_t i = 0; i < p.size(); ++i)
        {
            const Vector3 q = p[i] * fScale;
            // The axis of the face normal is dropped and the other two coordinates stay: with
            // scale 2 the +x corner (0.5, 0.5, -0.5) gives (1, -1).
            const Vector3 e = std::fabs(n[i].x) > 0 ? Vector3(q.y, q.z, 0) : std::fabs(n[i].y) > 0 ? Vector3(q.x, q.z, 0) : Vector3(q.x, q.y, 0);
            EXPECT_EQ(t[i], e) << i;
        }
    }
    // Ties: |x| = |y| > |z| gives (x, z); |x| = |z| > |y| gives (x, y); all equal gives (x, y).
    const struct { P3 n; Vector3 e; } aTies[] = { { { 1, 1, 0 }, Vector3(1, 3, 0) }, { { 1, 0, 1 }, Vector3(1, 2, 0) }, { { 1, 1, 1 }, Vector3(1, 2, 0) }, { { 2, 1, 0 }, Vector3(2, 3, 0) } };
    // The coordinates of (1, 2, 3) differ, so the result tells which axis was dropped. The last
    // vertex is read although its own normal is zero: the axis has to be settled for the triangle
    // as a whole.
    for (const auto &c : aTies)
    {
        GFXMeshSubset &s = Subset(VB::kVertexFormatPNT, { { { 1, 2, 3 }, c.n, 0, 0 }, { { 1, 2, 3 }, {}, 0, 0 }, { { 1, 2, 3 }, {}, 0, 0 } });
        ASSERT_TRUE(s.ComputeTexCoordsCubic(1.0f));
        EXPECT_EQ(TexCoords(s.GetVB())[2], c.e);
    }
    GFXMeshSubset &l = Subset(VB::kVertexFormatPNT, CubeFaces());
    l.SetPrimitiveType(GFXMeshSubset::kPrimitiveTypeLineList);
    EXPECT_FALSE(l.ComputeTexCoordsCubic(1.0f));
    EXPECT_EQ(TexCoords(l.GetVB())[0], Vector3(0, 0, 0));
    EXPECT_FALSE(pMesh->ComputeTexCoordsCubic(1.0f));
    GFXMeshSubset &c = Subset(VB::kVertexFormatPC, { { { 0, 0, 0 }, {}, 0, 0 }, { { 1, 0, 0 }, {}, 0, 0 }, { { 0, 1, 0 }, {}, 0, 0 } });
    EXPECT_FALSE(c.ComputeTexCoordsCubic(1.0f));
}

// ---------------------------------------------------------------------------------------------
// Levels of detail

namespace {

// A flat grid of w x h cells, two triangles per cell, shared vertices.
std::pair<std::vector<V>, std::vector<uint32_t>> Grid( uint32_t w, uint32_t h )
{
    std::vector<V> v;
    std::vector<uint32_t> i;
    for (uint32_t y = 0; y <= h; ++y) for (uint32_t x = 0; x <= w; ++x) v.push_back({ { float(x), float(y), 0 }, { 0, 0, 1 }, 0, 0 });
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
        {
            // a and b are the lower corners, c and d those above, and a-d is the shared diagonal.
            // Cell (1, 0) of a 2 x 2 grid gives 1, 2, 5 and 1, 5, 4.
            const uint32_t a = y * (w + 1) + x, b = a + 1, c = a + w + 1, d = c + 1;
            i.insert(i.end(), { a, b, d, a, d, c });
        }
    return { v, i };
}

// The candidate list as first written: every other triangle searched for each edge.
bool EdgesAsWritten( const std::vector<uint32_t> &aIdx, Edges &e, std::vector<uint32_t> &aBorder )
{
    // Sorts triangle edges into shared edges and border vertices, removes repeated edges, then
    // filters by the border. The order of both lists matters, because the random test compares
    // them element by element.
    const uint32_t n = uint32_t(aIdx.size() / 3);
    auto Holds = [&]( uint32_t t, uint32_t v ) { return aIdx[3 * t] == v || aIdx[3 * t + 1] == v || aIdx[3 * t + 2] == v; };
    for (uint32_t t = 0; t < n; ++t)
        for (int k = 0; k < 3; ++k)
        {
            const uint32_t a = aIdx[3 * t + k], b = aIdx[3 * t + (k + 1) % 3];
            bool bShared = false;
            // Triangles are told apart by index, so a second copy of a triangle counts as a
            // neighbour; edge direction plays no part.
            for (uint32_t o = 0; o < n && !bShared; ++o) bShared = o != t && Holds(o, a) && Holds(o, b);
            if (bShared) e.emplace_back(a, b);
            else for (uint32_t v : { a, b }) if (std::find(aBorder.begin(), aBorder.end(), v) == aBorder.end()) aBorder.push_back(v);
        }
    for (size_t i = 0; i < e.size(); ++i)
        for (size_t j = i + 1; j < e.size(); )
            if (e[j] == e[i] || (e[j].first == e[i].second && e[j].second == e[i].first)) e.erase(e.begin() + long(j)); else ++j;
    // This waits for the complete border list, since a later triangle can add a vertex of an
    // earlier edge. An edge between two border vertices goes; one with a single border end is
    // turned so that first is the interior vertex.
    auto OnBorder = [&]( uint32_t v ) { return std::find(aBorder.begin(), aBorder.end(), v) != aBorder.end(); };
    for (size_t i = 0; i < e.size(); )
    {
        if (OnBorder(e[i].first))
        {
            if (OnBorder(e[i].second)) { e.erase(e.begin() + long(i)); continue; }
            std::swap(e[i].first, e[i].second);
        }
        ++i;
    }
    return !e.empty();
}

} // namespace

TEST_F(GFXMeshGeometryTest, LevelOfDetailOfAGrid)
{
    auto g = Grid(2, 2);
    GFXMeshSubset &s = Subset(VB::kVertexFormatPNT, g.first, &g.second);
    s.ComputeBoundingBox();
    Edges e;
    std::vector<uint32_t> aBorder;
    ASSERT_TRUE(GFXMeshSubsetTestAccess::Edges(s, e, aBorder));
    EXPECT_EQ(aBorder.size(), 8u);
    for (const auto &x : e) EXPECT_EQ(x.first, 4u);                 // only the centre is removed
    const std::vector<uint8_t> aVertices = VertexBytes(s.GetVB());
    const std::vector<uint32_t> aBase = Indices(s.GetIB(0));
    EXPECT_EQ(s.GenerateLOD(0.5f, 1.0f), 0u);                       // target 0, one collapse all the same; no edge left
    ASSERT_EQ(s.GetLODCount(), 1u);
    // Moving the centre onto a neighbour removes the two triangles on that edge: 8 - 2 = 6
    // triangles, 18 indices.
    EXPECT_EQ(s.GetIB(1)->GetIndexCount(), 18u);
    EXPECT_EQ(s.GetIB(1)->GetIndexSize(), 2u);                      // made with 4, optimised

    // A larger grid: each call starts from the base buffer; smaller ratios keep fewer triangles.
    auto h = Grid(6, 6);
    GFXMeshSubset &r = Subset(VB::kVertexFormatPNT, h.first, &h.second);
    r.ComputeBoundingBox();
    for (float f : { 0.9f, 0.5f, 0.1f }) r.GenerateLOD(f, f);
    ASSERT_EQ(r.GetLODCount(), 3u);
    EXPECT_LT(r.GetIB(1)->GetIndexCount(), 216u);
    EXPECT_LT(r.GetIB(2)->GetIndexCount(), r.GetIB(1)->GetIndexCount());
    EXPECT_LE(r.GetIB(2)->GetIndexCount(), 108u);
    EXPECT_LT(r.GetIB(3)->GetIndexCount(), r.GetIB(2)->GetIndexCount());
    // The levels were made with 0.9, 0.5 and 0.1, and the last one not below the argument is
    // expected: 0.7 is under 0.9 but over 0.5, so level 1.
    EXPECT_EQ(r.ChooseIB(0.7f), r.GetIB(1));
    EXPECT_EQ(r.ChooseIB(0.3f), r.GetIB(2));
    EXPECT_EQ(r.ChooseIB(0.05f), r.GetIB(3));
    EXPECT_EQ(VertexBytes(s.GetVB()), aVertices);
    EXPECT_EQ(Indices(s.GetIB(0)), aBase);

    GFXMeshSubset &t = Subset(VB::kVertexFormatPNT, { { { 0, 0, 0 }, {}, 0, 0 }, { { 1, 0, 0 }, {}, 0, 0 }, { { 0, 1, 0 }, {}, 0, 0 } });
    EXPECT_EQ(t.GenerateLOD(0.5f, 0.5f), 0u);                        // a single triangle: no candidate
    EXPECT_EQ(t.GetLODCount(), 0u);

    // A closed mesh (the cube with its corners shared) has no border; every edge is a candidate.
    std::vector<V> aCorners;
    for (int c = 0; c < 8; ++c) aCorners.push_back({ { float(c & 1), float((c >> 1) & 1), float(c >> 2) }, { 0, 0, 1 }, 0, 0 });
    const std::vector<uint32_t> aCube = { 0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5 };
    GFXMeshSubset &c = Subset(VB::kVertexFormatPNT, aCorners, &aCube);
    Edges ce;
    ASSERT_TRUE(GFXMeshSubsetTestAccess::Edges(c, ce, aBorder));
    EXPECT_TRUE(aBorder.empty());
    // 12 triangles have 36 sides, two to an edge: the cube's 12 edges plus 6 diagonals.
    EXPECT_EQ(ce.size(), 18u);
}

TEST_F(GFXMeshGeometryTest, CandidateEdgesMatchTheDirectSearch)
{
    std::mt19937 oRandom(11);
    for (int iRun = 0; iRun < 40; ++iRun)
    {
        // 4 to 23 vertices and 1 to 30 triangles. Indices stay below m but may repeat within a
        // triangle, and an edge may have more than two triangles, so irregular meshes are covered
        // too.
        const uint32_t m = 4 + oRandom() % 20, n = 3 * (1 + oRandom() % 30);
        std::vector<V> v(m);
        std::vector<uint32_t> aIdx(n);
        for (uint32_t &i : aIdx) i = oRandom() % m;
        GFXMeshSubset &s = Subset(VB::kVertexFormatPNT, v, &aIdx);
        Edges a, b;
        std::vector<uint32_t> aBorderA, aBorderB;
        EXPECT_EQ(GFXMeshSubsetTestAccess::Edges(s, a, aBorderA), EdgesAsWritten(aIdx, b, aBorderB));
        EXPECT_EQ(a, b) << iRun;
        EXPECT_EQ(aBorderA, aBorderB) << iRun;
    }
}
