/*
 * Checks the meshes the generator builds by reading their buffers back and comparing them with
 * counts, positions, normals and texture coordinates worked out by hand. A typical test generates
 * into a subset, flattens the result with Read and then asserts on the copied corners, so no
 * buffer is locked while it checks. The fixture gives each test its own mesh, but the generator is
 * a singleton, so a progress callback or progress state set by one test would reach the next.
 * Refusal tests compare the target before and after the call, because a refused call must leave it
 * as it was.
 */
#include "EngineCore/LowLevel/Graphics/GFXMeshGenerator.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using namespace MeshFixtures;

namespace {

using VB = GFXVertexBuffer;
using Gen = GFXMeshGenerator;

// A subset read back: its corners in index order (or vertex order without index buffer).
struct Corner { Vector3 p, n; float u = 0, v = 0; };
// Holds copies rather than pointers into the buffers, so it stays usable after the unlock and
// after a later shape replaces the subset's vertex buffer.
struct Readback
{
    // iIndices is taken before Read fills in running numbers for a subset without an index buffer.
    // Comparing it with the number of corners therefore tells an indexed subset from a plain one.
    uint32_t iVertices = 0, iIndices = 0;
    VB::VertexFormat eFormat = VB::kVertexFormatNone;
    GFXMeshSubset::PrimitiveType ePrimitive = GFXMeshSubset::kPrimitiveTypeTriangleList;
    std::vector<Corner> aCorners;                                   // one per index
    std::vector<Corner> aVertices;
};

// Copies all vertices under one read lock, then resolves the indices into corners, so that
// triangle t is always corners 3t to 3t + 2 whether or not the subset is indexed.
Readback Read( const GFXMeshSubset *s )
{
    Readback r;
    VB *b = s->GetVB();
    // Without a vertex buffer the result has zero counts and empty vectors, so a caller must check
    // the size before it indexes a corner.
    if (b == nullptr) return r;
    r.iVertices = b->GetVertexCount();
    r.eFormat = b->GetVertexFormat();
    r.ePrimitive = s->GetPrimitiveType();
    b->Lock(VB::kLockModeRead, 0, 0, VB::kLockOptionNone);
    for (uint32_t i = 0; i < r.iVertices; ++i)
    {
        Corner c;
        c.p = Vector3(b->GetPosition(i));
        if (b->HasNormalInfos()) c.n = Vector3(b->GetNormal(i));
        // A vertex format without this texture coordinate set leaves u and v at 0, which is also
        // what the shape table expects for such shapes.
        if (b->HasTexCoordInfos(0)) { c.u = b->GetTexCoord(i, 0)[0]; c.v = b->GetTexCoord(i, 0)[1]; }
        r.aVertices.push_back(c);
    }
    b->Unlock();
    std::vector<uint32_t> aIdx = Indices(s->GetIB(0));
    r.iIndices = uint32_t(aIdx.size());
    // Running numbers 0, 1, 2 and so on stand in for the missing index buffer, which puts the
    // corners in vertex order.
    if (s->GetIB(0) == nullptr) for (uint32_t i = 0; i < r.iVertices; ++i) aIdx.push_back(i);
    // at() throws on an index beyond the vertex count, so a bad index buffer fails the test
    // instead of reading past the vector.
    for (uint32_t i : aIdx) r.aCorners.push_back(r.aVertices.at(i));
    return r;
}

// The cross product of two consecutive edges, not normalized: its direction follows the winding
// and its length is twice the triangle's area. The caller must make sure that corner 3t + 2
// exists.
Vector3 FaceNormal( const Readback &r, uint32_t t )
{
    const Vector3 &a = r.aCorners[3 * t].p, &b = r.aCorners[3 * t + 1].p, &c = r.aCorners[3 * t + 2].p;
    return (b - a).CrossProduct(c - b);
}

// Every triangle's winding and every stored normal point away from (sign +1) or toward (-1) the
// reference point that f gives for a corner.
void ExpectFacing( const Readback &r, const std::function<Vector3( const Vector3 & )> &f, float fSign, const char *pWhat )
{
    // The bound tests the last corner of the triangle, so one or two left over corners are ignored
    // and an empty readback runs no check at all.
    for (uint32_t t = 0; 3 * t + 2 < r.aCorners.size(); ++t)
    {
        const Vector3 n = FaceNormal(r, t);
        if (n.Length() < 1e-6f) continue;                           // the sphere's pole triangles
        // The reference point is asked for at the triangle's centroid, and the same offset m -
        // f(m) serves for the winding and for all three stored normals. A reference may thus
        // depend on the place, as the torus needs.
        const Vector3 m = (r.aCorners[3 * t].p + r.aCorners[3 * t + 1].p + r.aCorners[3 * t + 2].p) / 3.0f;
        EXPECT_GT(fSign * n.DotProduct(m - f(m)), 0.0f) << pWhat << " triangle " << t;
        for (int k = 0; k < 3; ++k)
            EXPECT_GT(fSign * r.aCorners[3 * t + k].n.DotProduct(m - f(m)), 0.0f) << pWhat << " triangle " << t << " corner " << k;
    }
}

// Compares each axis on its own, so the allowed distance is a box and not a sphere. With e = 0 the
// components must be equal, and a NaN component fails for any e.
void ExpectNear( const Vector3 &a, const Vector3 &b, float e, const std::string &sWhat )
{
    EXPECT_NEAR(a.x, b.x, e) << sWhat;
    EXPECT_NEAR(a.y, b.y, e) << sWhat;
    EXPECT_NEAR(a.z, b.z, e) << sWhat;
}

// The test framework constructs this fixture anew for each test, so every test starts with a new
// mesh, and subset counts and positions in the tests count from that state.
struct GeneratorTest : ::testing::Test
{
    MeshPtr pMesh = NewMesh();
    GFXMeshSubset *NewSubset( ) { return pMesh->CreateSubset(); }
    Gen &G( ) { return *Gen::GetInstance(); }
};

// ---------------------------------------------------------------------------------------------
// Every subset shape

struct ShapeCase
{
    const char *pName;
    std::function<bool( Gen &, GFXMeshSubset * )> fGenerate;
    // For a triangle list this is compared with both the corner count and the index count, as
    // finishing replaces each original vertex by one index. For lines it is the vertex count
    // itself.
    uint32_t iBefore;                       // vertices before finishing (= indices after, or vertices of lines)
    // Compared with corner 0, that is, through the first index. This pins where the generator
    // starts and which corner it emits first, not just the outline of the shape.
    Vector3 vFirst;                         // the first vertex before finishing
    float fU, fV;
    VB::VertexFormat eFormat;
    GFXMeshSubset::PrimitiveType ePrimitive;
    // For a triangle list, 0 means that no exact count is checked; the test still requires fewer
    // vertices than indices. For line shapes the field isn't read, and the vertex count must equal
    // iBefore.
    uint32_t iVerticesAfter;                // 0: as before (no finishing)
    std::function<Vector3( const Vector3 & )> fCentre;      // null: no facing check
    // Positive when windings and normals point away from the reference point, negative when they
    // point toward it.
    float fSign;
};

// Runs each shape through the same checks. The numbers in the table follow from the shape's
// arguments, so a change of tessellation, starting corner, winding or welding shows up under the
// name of the case.
TEST_F(GeneratorTest, ShapesHaveTheirCountsFirstVertexFormatAndFacing)
{
    const Vector3 O(0.0f);
    // Convex shapes face away from an inner point.
    auto Inside = []( Vector3 c ) { return [c]( const Vector3 & ) { return c; }; };
    // Projects the point onto the plane z = 0 and pushes it out to the major radius 2, which gives
    // the nearest point on the tube's centre line. The torus case uses it with sign -1: its
    // windings and normals point into the tube.
    auto TubeCentre = []( const Vector3 &p ) { return Vector3(p.x, p.y, 0.0f).Normalized() * 2.0f; };
    // First cylinder: the side has 8 segments x 1 stack x 6 = 48 vertices and the two caps 2 x 8 x
    // 3 = 48, so 96. Welding leaves 4 for each flat facet, 32, and 8 rim vertices plus a centre
    // for each cap, 18, so 50. The cone with 3 stacks has single triangles in its top stack: 24 +
    // 2 x 48 + 24 for the cap = 144. Its first vertex lies a third of the way down from the apex,
    // at radius 1/3.
    const ShapeCase aCases[] = {
        { "cylinder", []( Gen &g, GFXMeshSubset *s ) { return g.GenerateCylinder(s, 1.0f, 2.0f, Vector3(0, 1, 0), Vector3(1, 2, 3), 8, 1, true, true); },
          96, Vector3(0, 2, 3), 0.0f, 1.0f, VB::kVertexFormatPNT, GFXMeshSubset::kPrimitiveTypeTriangleList, 50, Inside(Vector3(1, 3, 3)), 1.0f },
        { "cylinder 3 stacks no caps", []( Gen &g, GFXMeshSubset *s ) { return g.GenerateCylinder(s, 1.0f, 2.0f, Vector3(0, 1, 0), Vector3(1, 2, 3), 6, 3, false, false); },
          108, Vector3(0, 2, 3), 0.0f, 1.0f, VB::kVertexFormatPNT, GFXMeshSubset::kPrimitiveTypeTriangleList, 48, Inside(Vector3(1, 3, 3)), 1.0f },
        { "cone 1 stack", []( Gen &g, GFXMeshSubset *s ) { return g.GenerateCone(s, 1.0f, 2.0f, Vector3(0, 1, 0), Vector3(0.0f), 8, 1, false); },
          24, Vector3(-1, 0, 0), 0.0f, 1.0f, VB::kVertexFormatPNT, GFXMeshSubset::kPrimitiveTypeTriangleList, 0,
          Inside(Vector3(0.0f, 0.5f, 0.0f)), 1.0f },
        { "cone 3 stacks cap", []( Gen &g, GFXMeshSubset *s ) { return g.GenerateCone(s, 1.0f, 3.0f, Vector3(0, 1, 0), Vector3(0.0f), 8, 3, true); },
          144, Vector3(-1.0f / 3.0f, 2, 0), 0.0f, 1.0f / 3.0f, VB::kVertexFormatPNT, GFXMeshSubset::kPrimitiveTypeTriangleList, 0,
          Inside(Vector3(0.0f, 0.5f, 0.0f)), 1.0f },
        { "sphere", []( Gen &g, GFXMeshSubset *s ) { return g.GenerateSphere(s, Vector3(1, 2, 3), 2.0f, 16); },
          1536, Vector3(1, 4, 3), 0.0f, 0.0f, VB::kVertexFormatPNT, GFXMeshSubset::kPrimitiveTypeTriangleList, 0,
          Inside(Vector3(1, 2, 3)), 1.0f },
        { "torus", []( Gen &g, GFXMeshSubset *s ) { return g.GenerateTorus(s, 2.0f, 0.5f, 12, 8); },
          576, Vector3(2.5f, 0, 0), 0.0f, 1.0f, VB::kVertexFormatPNT, GFXMeshSubset::kPrimitiveTypeTriangleList, 0, TubeCentre, -1.0f },
        { "plane", []( Gen &g, GFXMeshSubset *s ) { return g.GeneratePlane(s, Vector3(0.0f), Vector3(2, 0, 0), Vector3(0, 0, -3), 2.5f, 1.0f, 1.0f); },
          36, Vector3(-0.25f, 0, 0.5f), 1.0f, 0.0f, VB::kVertexFormatPNT, GFXMeshSubset::kPrimitiveTypeTriangleList, 15,
          []( const Vector3 &p ) { return Vector3(p.x, -1.0f, p.z); }, 1.0f },
        { "box", []( Gen &g, GFXMeshSubset *s ) { return g.GenerateBox(s, Vector3(1, 2, 4), Vector3(1, 1, 1)); },
          36, Vector3(1.5f, 2, 3), 1.0f, 0.0f, VB::kVertexFormatPNT, GFXMeshSubset::kPrimitiveTypeTriangleList, 24,
          Inside(Vector3(1, 1, 1)), 1.0f },
        { "disk", []( Gen &g, GFXMeshSubset *s ) { return g.GenerateDisk(s, 2.0f); },
          96, O, 0.0f, 0.0f, VB::kVertexFormatPNT, GFXMeshSubset::kPrimitiveTypeTriangleList, 33,
          []( const Vector3 &p ) { return Vector3(p.x, p.y, -1.0f); }, 1.0f },
        { "box corners", []( Gen &g, GFXMeshSubset *s ) { return g.GenerateBoxCorners(s, Vector3(2, 4, 8), Vector3(1, 1, 1)); },
          48, Vector3(2, 3, 5), 0.0f, 0.0f, VB::kVertexFormatPNT, GFXMeshSubset::kPrimitiveTypeLineList, 0, nullptr, 0.0f },
        { "circle", []( Gen &g, GFXMeshSubset *s ) { return g.GenerateCircle(s, 3.0f); },
          33, Vector3(3, 0, 0), 0.0f, 0.0f, VB::kVertexFormatPC, GFXMeshSubset::kPrimitiveTypeLineStrip, 0, nullptr, 0.0f },
        { "line", []( Gen &g, GFXMeshSubset *s ) { return g.GenerateLine(s, 5.0f); },
          2, O, 0.0f, 0.0f, VB::kVertexFormatPT, GFXMeshSubset::kPrimitiveTypeLineList, 0, nullptr, 0.0f },
        { "cross", []( Gen &g, GFXMeshSubset *s ) { return g.GenerateCross(s, -7.0f); },
          6, Vector3(-1, 0, 0), 0.0f, 0.0f, VB::kVertexFormatPT, GFXMeshSubset::kPrimitiveTypeLineList, 0, nullptr, 0.0f },
    };
    for (const ShapeCase &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        // Each case needs a subset of its own: a shape leaves an earlier index buffer in place,
        // and the line shapes are expected to have none.
        GFXMeshSubset *s = NewSubset();
        ASSERT_TRUE(c.fGenerate(G(), s));
        const Readback r = Read(s);
        EXPECT_EQ(r.eFormat, c.eFormat);
        EXPECT_EQ(r.ePrimitive, c.ePrimitive);
        EXPECT_EQ(r.aCorners.size(), c.iBefore);
        // Stops the test here, since corner 0 is read next.
        ASSERT_FALSE(r.aCorners.empty());
        ExpectNear(r.aCorners[0].p, c.vFirst, 1e-5f, "first vertex");
        EXPECT_NEAR(r.aCorners[0].u, c.fU, 1e-6f);
        EXPECT_NEAR(r.aCorners[0].v, c.fV, 1e-6f);
        if (c.ePrimitive == GFXMeshSubset::kPrimitiveTypeTriangleList)
        {
            EXPECT_EQ(r.iIndices, c.iBefore) << "finished with an index buffer";
            if (c.iVerticesAfter) { EXPECT_EQ(r.iVertices, c.iVerticesAfter); }
            EXPECT_LT(r.iVertices, r.iIndices) << "welded";
        }
        else
        {
            EXPECT_EQ(s->GetIB(0), nullptr);
            EXPECT_EQ(r.iVertices, c.iBefore);
        }
        if (c.fCentre) ExpectFacing(r, c.fCentre, c.fSign, c.pName);
    }
}

// ---------------------------------------------------------------------------------------------
// Cylinder and cone details

TEST_F(GeneratorTest, CylinderCapsMapTheirAnglesAlikeAndTheSideIsFlat)
{
    GFXMeshSubset *s = NewSubset();
    ASSERT_TRUE(G().GenerateCylinder(s, 1.0f, 2.0f, Vector3(0, 1, 0), Vector3(0.0f), 8, 1, true, true));
    const Readback r = Read(s);
    int iRim = 0;
    for (const Corner &c : r.aVertices)
    {
        // A cap normal runs along the axis, so |n.y| is 1; a side normal of this upright cylinder
        // has n.y = 0.
        const bool bCap = std::fabs(std::fabs(c.n.y) - 1.0f) < 1e-5f;
        if (!bCap)
        {
            EXPECT_NEAR(c.n.y, 0.0f, 1e-5f);                    // flat facets, perpendicular to the axis
            continue;
        }
        // The centre is compared without tolerance and skipped before the rim count. The rim
        // formula would give (0.5, 0.5) here as well, but the centre must not be counted.
        if (c.p.x == 0.0f && c.p.z == 0.0f) { EXPECT_EQ(c.u, 0.5f); EXPECT_EQ(c.v, 0.5f); continue; }
        // R(t) = (-cos t, 0, sin t): the cap coordinate (0.5 + 0.5 cos t, 0.5 - 0.5 sin t).
        EXPECT_NEAR(c.u, 0.5f - 0.5f * c.p.x, 1e-5f);
        EXPECT_NEAR(c.v, 0.5f - 0.5f * c.p.z, 1e-5f);
        // The cylinder stands from y = 0 to y = 2, so y > 1 picks out the top cap, whose normal
        // points up. Both caps use one formula for v, unlike the cone's cap.
        EXPECT_NEAR(c.n.y, c.p.y > 1.0f ? 1.0f : -1.0f, 1e-5f);
        ++iRim;
    }
    // 8 rim vertices for each of the 2 caps. This holds only if the point after a full turn is
    // welded to the first one.
    EXPECT_EQ(iRim, 16);
}

TEST_F(GeneratorTest, CylinderAlongADiagonalShrinksItsCircle)
{
    GFXMeshSubset *s = NewSubset();
    const Vector3 a = Vector3(1, 1, 1).Normalized();
    ASSERT_TRUE(G().GenerateCylinder(s, 1.0f, 1.0f, Vector3(1, 1, 1), Vector3(0.0f), 12, 1, false, false));
    // The cross product of the unit axis with z isn't scaled to length 1: for (1, 1, 1) it is
    // (0.577, -0.577, 0), of length sqrt(2/3) = 0.8165. A radius of 1 therefore comes out as
    // 0.8165 for each vertex.
    const float fExpected = a.CrossProduct(Vector3(0, 0, 1)).Length();             // |a.y| > 0.5: reference z
    EXPECT_NEAR(fExpected, 0.816497f, 1e-5f);
    // Subtracting the part along the axis leaves the vector from the axis to the vertex. The
    // loop's reference to the member keeps the temporary readback alive until the loop ends.
    for (const Corner &c : Read(s).aVertices)
        EXPECT_NEAR((c.p - a * c.p.DotProduct(a)).Length(), fExpected, 1e-5f);
}

TEST_F(GeneratorTest, ConeCapTurnsTheOtherWayAndItsSideIsSmooth)
{
    GFXMeshSubset *s = NewSubset();
    ASSERT_TRUE(G().GenerateCone(s, 1.0f, 2.0f, Vector3(0, 1, 0), Vector3(0.0f), 16, 2, true));
    const Readback r = Read(s);
    for (const Corner &c : r.aVertices)
    {
        // Picks the base cap by its downward normal and leaves out the cap's centre. The sign in
        // front of p.z is the opposite of the cylinder's.
        if (c.n.y < -0.999f && !(c.p.x == 0.0f && c.p.z == 0.0f))
        {
            EXPECT_NEAR(c.u, 0.5f - 0.5f * c.p.x, 1e-5f);     // 0.5 + 0.5 cos t
            EXPECT_NEAR(c.v, 0.5f + 0.5f * c.p.z, 1e-5f);     // 0.5 + 0.5 sin t
        }
    }
    // Smoothed side: on the base ring the side normals meeting at (-1, 0, 0) are blended (each
    // expanded corner counting once), so no facet's flat normal is left there.
    const Vector3 vRadial = Vector3(-2.0f, 1.0f, 0.0f).Normalized();                // the surface normal of the true cone there
    // Guards the loop below: without it the test would pass if no side vertex were found at that
    // point.
    bool bFound = false;
    for (const Corner &c : r.aVertices)
        if (c.p.IsEqualTo(Vector3(-1, 0, 0), 1e-5f) && c.n.y > 0.0f)
        {
            bFound = true;
            EXPECT_GT(c.n.DotProduct(vRadial), 0.995f);
            EXPECT_LT(std::fabs(c.n.z), 0.1f);
            // With 16 segments a facet's normal is turned 11.25 degrees from the radial direction,
            // so its z is about 0.17 to one side or the other. Two corners against one average to
            // about 0.06, between the two bounds; an even blend would give 0 and a flat normal
            // 0.17.
            EXPECT_GT(std::fabs(c.n.z), 1e-3f) << "two corners of one facet against one of the other";
        }
    EXPECT_TRUE(bFound);
}

// ---------------------------------------------------------------------------------------------
// Sphere, plane, box, circle, line

TEST_F(GeneratorTest, SphereNormalsAreSmoothAndItsSeamKeepsTwoVertices)
{
    // The sphere has radius 1 around the origin, so a vertex position is also its ideal normal.
    GFXMeshSubset *s = NewSubset();
    ASSERT_TRUE(G().GenerateSphere(s, Vector3(0.0f), 1.0f, 16));
    const Readback r = Read(s);
    int iSeamU0 = 0, iSeamU1 = 0;
    for (const Corner &c : r.aVertices)
    {
        EXPECT_GT(c.n.DotProduct(c.p), 0.97f) << "smooth normal along the radius";
        // The seam is the half circle with z = 0 and x > 0. Testing x leaves out the poles and the
        // opposite half circle, which also has z = 0.
        if (std::fabs(c.p.z) < 1e-6f && c.p.x > 1e-3f)
        {
            iSeamU0 += c.u == 0.0f;
            iSeamU1 += c.u == 1.0f;
        }
    }
    // 16 steps from pole to pole have 15 latitudes between them. Each needs one vertex with u = 0
    // and one with u = 1; welding these would run the whole texture backwards across the last
    // column.
    EXPECT_EQ(iSeamU0, 15);                                         // the seam's inner latitudes, poles apart
    EXPECT_EQ(iSeamU1, 15);
}

TEST_F(GeneratorTest, PlaneRemainderCellIsNarrowerAndKeepsWholeTextureCoordinates)
{
    for (float fCell : { 1.0f, 5.0f })                              // 5 is clamped to the smaller size, 1
    {
        GFXMeshSubset *s = NewSubset();
        ASSERT_TRUE(G().GeneratePlane(s, Vector3(0.0f), Vector3(1, 0, 0), Vector3(0, 1, 0), 2.5f, 1.0f, fCell));
        const Readback r = Read(s);
        // A length of 2.5 in cells of 1 gives two full columns and one of 0.5, each a fan of 4
        // triangles around the cell's centre: 3 x 12 = 36 corners.
        ASSERT_EQ(r.aCorners.size(), 36u) << fCell;
        // Third column: x from 0.75 to 1.25, its corners still at u 0 and 1.
        const Corner &a = r.aCorners[24], &c = r.aCorners[25], &b = r.aCorners[26];  // (P10, C, P00)
        ExpectNear(a.p, Vector3(1.25f, -0.5f, 0), 1e-6f, "P10");
        ExpectNear(c.p, Vector3(1.0f, 0.0f, 0), 1e-6f, "C");
        ExpectNear(b.p, Vector3(0.75f, -0.5f, 0), 1e-6f, "P00");
        // The narrow cell still spans u from 0 to 1, so the texture is squeezed there and not cut
        // off.
        EXPECT_EQ(a.u, 1.0f); EXPECT_EQ(c.u, 0.5f); EXPECT_EQ(b.u, 0.0f);
        for (const Corner &k : r.aVertices) ExpectNear(k.n, Vector3(0, 0, 1), 1e-6f, "U x V");
    }
}

TEST_F(GeneratorTest, BoxSpansHalfItsSizeAroundTheCentre)
{
    GFXMeshSubset *s = NewSubset();
    ASSERT_TRUE(G().GenerateBox(s, Vector3(1.0f), Vector3(0.0f)));
    const Readback r = Read(s);
    // Six faces with 4 vertices each: corners that share a position keep separate vertices because
    // their face normals differ.
    EXPECT_EQ(r.iVertices, 24u);
    EXPECT_EQ(r.iIndices, 36u);
    for (const Corner &c : r.aVertices)
    {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(std::fabs(c.p[k]), 0.5f);
        // An outward normal picks the one coordinate of value 0.5 with its own sign; an inward
        // normal would give -0.5.
        EXPECT_NEAR(c.n.DotProduct(c.p), 0.5f, 1e-6f) << "outward axis normal";
    }
}

TEST_F(GeneratorTest, BoxCornersRunAQuarterEdgeAlongEachAxis)
{
    GFXMeshSubset *s = NewSubset();
    ASSERT_TRUE(G().GenerateBoxCorners(s, Vector3(2, 4, 8), Vector3(0.0f)));
    const Readback r = Read(s);
    const Vector3 aCorner[8] = { {1,2,4}, {-1,2,4}, {1,-2,4}, {1,2,-4}, {-1,-2,4}, {-1,2,-4}, {1,-2,-4}, {-1,-2,-4} };
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 3; ++k)
        {
            // Each corner owns 6 vertices, a start and an end for each axis k, so the pair for
            // corner i begins at 6i + 2k.
            const Corner &a = r.aVertices[6 * i + 2 * k], &b = r.aVertices[6 * i + 2 * k + 1];
            Vector3 e = aCorner[i];
            // The box is centred on the origin, so halving a coordinate moves by a quarter of the
            // full edge: along z the corner (1, 2, 4) ends at (1, 2, 2), 2 of the edge length 8.
            e[k] /= 2.0f;
            ExpectNear(a.p, aCorner[i], 0.0f, "corner");
            ExpectNear(b.p, e, 0.0f, "end");
            ExpectNear(a.n, Vector3(0, 1, 0), 0.0f, "normal");
            ExpectNear(b.n, Vector3(0, 1, 0), 0.0f, "normal");
        }
}

TEST_F(GeneratorTest, CircleClosesOnVertex32WithOpaqueBlack)
{
    GFXMeshSubset *s = NewSubset();
    ASSERT_TRUE(G().GenerateCircle(s, 2.0f));
    VB *b = s->GetVB();
    // Locks the buffer itself because Read doesn't copy colours. The checks up to the unlock don't
    // leave the function when they fail, so the unlock is always reached.
    ASSERT_TRUE(b->Lock(VB::kLockModeRead, 0, 0, VB::kLockOptionNone));
    EXPECT_EQ(Vector3(b->GetPosition(32)), Vector3(2, 0, 0));
    EXPECT_EQ(Vector3(b->GetPosition(0)), Vector3(2, 0, 0));
    // 32 steps make the full turn, so vertex 8 stands at a quarter turn, at (0, 2) for radius 2.
    // Vertex 32 repeats vertex 0 because a line strip doesn't close itself.
    EXPECT_NEAR(b->GetPosition(8)[0], 0.0f, 1e-6f);
    EXPECT_NEAR(b->GetPosition(8)[1], 2.0f, 1e-6f);
    for (uint32_t i = 0; i < 33; ++i)
    {
        const uint8_t *p = b->GetLockedData(i) + b->GetColorOffset();
        EXPECT_EQ(std::vector<uint8_t>(p, p + 4), (std::vector<uint8_t>{ 0, 0, 0, 0xFF })) << i;     // red, green, blue, alpha
    }
    b->Unlock();
}

TEST_F(GeneratorTest, LineAndCrossIgnoreTheirArgument)
{
    // NaN is the strictest value here: had it entered any position, the comparisons below would
    // fail.
    for (float f : { 0.0f, 5.0f, -1.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        GFXMeshSubset *s = NewSubset();
        ASSERT_TRUE(G().GenerateLine(s, f));
        Readback r = Read(s);
        ASSERT_EQ(r.aVertices.size(), 2u);
        EXPECT_EQ(r.aVertices[0].p, Vector3(0.0f));
        EXPECT_EQ(r.aVertices[1].p, Vector3(1.0f));
        ASSERT_TRUE(G().GenerateCross(s, f));
        r = Read(s);
        const Vector3 a[6] = { {-1,0,0}, {1,0,0}, {0,-1,0}, {0,1,0}, {0,0,-1}, {0,0,1} };
        ASSERT_EQ(r.aVertices.size(), 6u);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(r.aVertices[i].p, a[i]);
    }
}

TEST_F(GeneratorTest, ShapeReplacesOnlyTheVertexBuffer)
{
    GFXMeshSubset *s = NewSubset();
    ASSERT_TRUE(G().GenerateBox(s, Vector3(1.0f), Vector3(0.0f)));
    s->AddInfluencingJoint(0x1234u);
    VB *pOld = s->GetVB();
    // An extra reference keeps the old buffer alive past the replacement, so its count can still
    // be read. A count of 1 afterwards means that only this test holds it.
    pOld->AddRef();
    GFXIndexBuffer *pIB = s->GetIB(0);
    ASSERT_TRUE(G().GenerateCross(s, 0.0f));
    EXPECT_EQ(pOld->GetRefCount(), 1u) << "the old buffer released";
    pOld->Release();
    EXPECT_EQ(s->GetVB()->GetRefCount(), 1u) << "the creation reference dropped";
    // The index buffer and the joints belong to the subset and stay, while the primitive type
    // follows the new shape.
    EXPECT_EQ(s->GetIB(0), pIB);
    EXPECT_EQ(s->GetInfluencingJointsCount(), 1u);
    EXPECT_EQ(s->GetPrimitiveType(), GFXMeshSubset::kPrimitiveTypeLineList);
}

// ---------------------------------------------------------------------------------------------
// Refused arguments

TEST_F(GeneratorTest, RefusedArgumentsLeaveTheSubsetUnchanged)
{
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    const Vector3 Y(0, 1, 0), O(0.0f), X(1, 0, 0);
    struct Case { const char *pName; std::function<bool( Gen &, GFXMeshSubset * )> f; };
    const Case aCases[] = {
        { "cylinder 0 segments", [&]( Gen &g, GFXMeshSubset *s ) { return g.GenerateCylinder(s, 1, 1, Y, O, 0, 1, true, true); } },
        { "cylinder 0 stacks", [&]( Gen &g, GFXMeshSubset *s ) { return g.GenerateCylinder(s, 1, 1, Y, O, 8, 0, true, true); } },
        { "cone 0 segments", [&]( Gen &g, GFXMeshSubset *s ) { return g.GenerateCone(s, 1, 1, Y, O, 0, 1, true); } },
        { "cone 0 stacks", [&]( Gen &g, GFXMeshSubset *s ) { return g.GenerateCone(s, 1, 1, Y, O, 8, 0, true); } },
        { "sphere 0 segments", [&]( Gen &g, GFXMeshSubset *s ) { return g.GenerateSphere(s, O, 1, 0); } },
        { "torus 0 rings", [&]( Gen &g, GFXMeshSubset *s ) { return g.GenerateTorus(s, 2, 1, 0, 8); } },
        { "torus 0 sides", [&]( Gen &g, GFXMeshSubset *s ) { return g.GenerateTorus(s, 2, 1, 8, 0); } },
        { "plane cell 0", [&]( Gen &g, GFXMeshSubset *s ) { return g.GeneratePlane(s, O, X, Y, 1, 1, 0.0f); } },
        { "plane cell -1", [&]( Gen &g, GFXMeshSubset *s ) { return g.GeneratePlane(s, O, X, Y, 1, 1, -1.0f); } },
        { "plane cell NaN", [&]( Gen &g, GFXMeshSubset *s ) { return g.GeneratePlane(s, O, X, Y, 1, 1, NaN); } },
        { "plane size 0", [&]( Gen &g, GFXMeshSubset *s ) { return g.GeneratePlane(s, O, X, Y, 0, 1, 1); } },
        { "plane size NaN", [&]( Gen &g, GFXMeshSubset *s ) { return g.GeneratePlane(s, O, X, Y, 1, NaN, 1); } },
        { "plane above the limit", [&]( Gen &g, GFXMeshSubset *s ) { return g.GeneratePlane(s, O, X, Y, 1000, 1000, 0.001f); } },
        { "plane just above the limit", [&]( Gen &g, GFXMeshSubset *s ) { return g.GeneratePlane(s, O, X, Y, 1183, 1182, 1); } },
        { "plane infinite", [&]( Gen &g, GFXMeshSubset *s ) { return g.GeneratePlane(s, O, X, Y, std::numeric_limits<float>::infinity(), 1, 1); } },
        { "null subset", [&]( Gen &g, GFXMeshSubset * ) { return g.GenerateBox(nullptr, Y, O); } },
    };
    GFXMeshSubset *s = NewSubset();
    // Fills the subset with a known shape first, so that a refused call that clears or rewrites
    // something can be noticed.
    ASSERT_TRUE(G().GenerateDisk(s, 1.0f));
    const VB *pVB = s->GetVB();
    const std::vector<uint8_t> aBytes = VertexBytes(s->GetVB());
    for (const Case &c : aCases)
    {
        EXPECT_FALSE(c.f(G(), s)) << c.pName;
        EXPECT_EQ(s->GetVB(), pVB) << c.pName;
        // The same buffer could have been overwritten in place, so its bytes are compared as well
        // as its address.
        EXPECT_EQ(VertexBytes(s->GetVB()), aBytes) << c.pName;
        EXPECT_EQ(s->GetPrimitiveType(), GFXMeshSubset::kPrimitiveTypeTriangleList) << c.pName;
    }
    // 1182 x 1182 cells of 12 vertices: 16,765,488, the largest square plane under the limit.
    EXPECT_LE(12ull * 1182 * 1182, uint64_t(Gen::kMaxVertices));
    // One more column gives 12 x 1183 x 1182 = 16,779,672 vertices. The two checks enclose the
    // limit from both sides and keep the refused case above meaningful if the constant changes.
    EXPECT_GT(12ull * 1183 * 1182, uint64_t(Gen::kMaxVertices));
}

// ---------------------------------------------------------------------------------------------
// Whole meshes

TEST_F(GeneratorTest, QuadIsAUnitPlaneFacingZ)
{
    ASSERT_TRUE(G().GenerateQuad(pMesh.get()));
    ASSERT_EQ(pMesh->GetSubsetCount(), 1u);
    const Readback r = Read(pMesh->GetSubsetAt(0));
    // One cell: 4 corners and a centre, with 4 triangles around it.
    EXPECT_EQ(r.iVertices, 5u);
    EXPECT_EQ(r.iIndices, 12u);
    for (const Corner &c : r.aVertices)
    {
        EXPECT_LE(std::fabs(c.p.x), 0.5f);
        EXPECT_LE(std::fabs(c.p.y), 0.5f);
        EXPECT_EQ(c.n, Vector3(0, 0, 1));
    }
}

TEST_F(GeneratorTest, VRCubeFacesPointInwardInTheirOrder)
{
    ASSERT_TRUE(G().GenerateQuad(pMesh.get()));                    // an existing subset stays as it is
    const std::vector<uint8_t> aQuad = VertexBytes(pMesh->GetSubsetAt(0)->GetVB());
    ASSERT_TRUE(G().GenerateVRCube(pMesh.get(), Vector3(2.0f)));
    ASSERT_EQ(pMesh->GetSubsetCount(), 7u);
    EXPECT_EQ(VertexBytes(pMesh->GetSubsetAt(0)->GetVB()), aQuad);
    // Listed in the order in which the subsets are appended. Face 0 lies at z = -1 and looks
    // toward +z, to a viewer inside the cube.
    const Vector3 aNormals[6] = { {0,0,1}, {-1,0,0}, {0,0,-1}, {1,0,0}, {0,-1,0}, {0,1,0} };
    for (uint32_t f = 0; f < 6; ++f)
    {
        // Subset 0 is the quad made above, so the faces are subsets 1 to 6.
        const Readback r = Read(pMesh->GetSubsetAt(1 + f));
        EXPECT_EQ(r.iVertices, 4u) << f;
        EXPECT_EQ(r.iIndices, 6u) << f;
        for (const Corner &c : r.aVertices)
        {
            ExpectNear(c.n, aNormals[f], 1e-6f, "face " + std::to_string(f));
            for (int k = 0; k < 3; ++k) EXPECT_EQ(std::fabs(c.p[k]), 1.0f);
        }
        ExpectFacing(r, []( const Vector3 & ) { return Vector3(0.0f); }, -1.0f, "sky box");
    }
    // The first corner of face 0, (+,+,-), at texture (1, 1).
    const Readback r0 = Read(pMesh->GetSubsetAt(1));
    EXPECT_EQ(r0.aCorners[0].p, Vector3(1, 1, -1));
    EXPECT_EQ(r0.aCorners[0].u, 1.0f);
    EXPECT_EQ(r0.aCorners[0].v, 1.0f);
}

TEST_F(GeneratorTest, PerspectiveCorrectionGridKeepsItsOutlineAndDistorts)
{
    ASSERT_TRUE(G().GeneratePerspectiveCorrectionPlane(pMesh.get()));
    const Readback r = Read(pMesh->GetSubsetAt(0));
    // 16 x 16 cells of 6 indices, welded to 17 x 17 grid points.
    EXPECT_EQ(r.iIndices, 1536u);
    EXPECT_EQ(r.iVertices, 17u * 17u);
    // First cell: R = -7, T = -7, corner (R, T) at -7 + sin(-7 pi / 8).
    EXPECT_NEAR(r.aCorners[0].p.x, -7.0f + std::sin(-7.0f * 3.14159265f / 8.0f), 1e-5f);
    int iCorners = 0, iAtFive = 0;
    for (const Corner &c : r.aVertices)
    {
        EXPECT_NEAR(c.n.z, 1.0f, 1e-6f);
        if (std::fabs(c.p.x) == 8.0f && std::fabs(c.p.y) == 8.0f)
        {
            ++iCorners;
            EXPECT_EQ(c.u, c.p.x > 0 ? 1.0f : 0.0f);
            EXPECT_EQ(c.v, c.p.y > 0 ? 0.0f : 1.0f);
        }
        // Texture coordinates follow the undistorted grid: u = 0.75 is x = 4, which moves to 4 +
        // sin(pi / 2) = 5. One such vertex lies on each of the 17 rows.
        if (c.u == 0.75f) { ++iAtFive; EXPECT_NEAR(c.p.x, 5.0f, 1e-5f); }     // grid x = 4
    }
    EXPECT_EQ(iCorners, 4);
    EXPECT_EQ(iAtFive, 17);
}

// The callback is a plain function without a context argument, so the log has to be static; the
// test clears it before use.
struct ProgressLog
{
    static inline std::vector<std::array<uint32_t, 3>> aCalls;
    static void Record( )
    {
        // Reads the generator's state at the moment of the call, so the log shows the order in
        // which step, maximum and position change.
        const Gen *g = Gen::GetInstance();
        aCalls.push_back({ g->GetProgressStep(), g->GetProgressMaxPosition(), g->GetProgressPosition() });
    }
};

TEST_F(GeneratorTest, HeightMapChunksColumnByColumnWithProgress)
{
    const uint8_t aHeights[15] = { 0, 10, 20, 30, 40,  50, 60, 70, 80, 90,  100, 110, 120, 130, 140 };
    // The generator is shared between tests. Resetting it first is what makes the first logged
    // entry { 0, 0, 0 }.
    G().ResetProgress();
    ProgressLog::aCalls.clear();
    G().SetProgressCallBack(&ProgressLog::Record);
    const bool bDone = G().GenerateHeightMap(pMesh.get(), Vector3(1, 0.5f, 2), 5, 3, aHeights, 15, 4);
    // Removed before the first assertion that can leave the test, so a failure doesn't leave the
    // log attached to the shared generator. The result is kept in bDone for this reason.
    G().SetProgressCallBack(nullptr);
    ASSERT_TRUE(bDone);
    ASSERT_EQ(pMesh->GetSubsetCount(), 2u);
    const Readback a = Read(pMesh->GetSubsetAt(0)), b = Read(pMesh->GetSubsetAt(1));
    // There is one cell for each sample: 5 columns and 3 rows. A chunk size of 4 splits the
    // columns into 4 and 1, and the 3 rows fit in one chunk.
    EXPECT_EQ(a.iIndices, 72u);                                     // 4 x 3 cells
    EXPECT_EQ(b.iIndices, 18u);                                     // 1 x 3 cells
    // Corner (0, 0): the clamped samples are all sample (0, 0); centred on the map.
    ExpectNear(a.aCorners[0].p, Vector3(-2.5f, 0.0f, -3.0f), 1e-6f, "corner (0, 0)");
    // Corner (1, 1) of the first cell: samples (0,0) (1,0) (0,1) (1,1) = 0, 10, 50, 60.
    ExpectNear(a.aCorners[1].p, Vector3(-1.5f, 0.5f * 30.0f, -1.0f), 1e-5f, "corner (1, 1)");
    // Texture: u follows the rows (Y), v the columns (X), over a chunk of 4.
    EXPECT_EQ(a.aCorners[1].u, 0.25f);
    EXPECT_EQ(a.aCorners[2].u, 0.0f);
    EXPECT_EQ(a.aCorners[2].v, 0.25f);
    // The second chunk starts at column 4.
    ExpectNear(b.aCorners[0].p, Vector3(1.5f, 0.5f * (30 + 40 + 30 + 40) / 4.0f, -3.0f), 1e-5f, "chunk 2 corner");
    EXPECT_EQ(b.aCorners[0].u, 0.0f);
    EXPECT_EQ(b.aCorners[0].v, 0.0f);
    for (const Readback *r : { &a, &b }) ExpectFacing(*r, []( const Vector3 &p ) { return Vector3(p.x, -1000.0f, p.z); }, 1.0f, "height map");
    EXPECT_EQ(pMesh->GetBoundingBox().min.y, 0.0f);
    // The far corner (5, 3) lies beyond the last sample, so all four of its samples clamp to 140,
    // and 140 x 0.5 = 70.
    EXPECT_EQ(pMesh->GetBoundingBox().max.y, 70.0f);

    // Entries are step, maximum and position, and neighbours differ in at most one of them. The
    // new step and its maximum are thus reported while the position still shows 15, and only then
    // does the position return to 0.
    std::vector<std::array<uint32_t, 3>> aExpected = { { 0, 0, 0 }, { 0, 15, 0 }, { 0, 15, 0 } };
    for (uint32_t i = 1; i <= 15; ++i) aExpected.push_back({ 0, 15, i });
    aExpected.push_back({ 1, 15, 15 });
    aExpected.push_back({ 1, 4, 15 });
    for (uint32_t i = 0; i <= 4; ++i) aExpected.push_back({ 1, 4, i });
    EXPECT_EQ(ProgressLog::aCalls, aExpected);
}

TEST_F(GeneratorTest, ConstantHeightMapIsFlatWithNormalsUp)
{
    const std::vector<uint8_t> aHeights(6 * 7, 200);
    ASSERT_TRUE(G().GenerateHeightMap(pMesh.get(), Vector3(1, 0.25f, 1), 6, 7, aHeights.data(), uint32_t(aHeights.size()), 3));
    // Chunks of 3 split 6 columns into 2 and 7 rows into 3, the last row of chunks being 1 cell
    // deep.
    EXPECT_EQ(pMesh->GetSubsetCount(), 2u * 3u);
    for (uint32_t i = 0; i < pMesh->GetSubsetCount(); ++i)
        for (const Corner &c : Read(pMesh->GetSubsetAt(i)).aVertices)
        {
            // 200 x 0.25 is exact in floating point and the average of equal samples is the
            // sample, so no tolerance is needed.
            EXPECT_EQ(c.p.y, 50.0f);
            ExpectNear(c.n, Vector3(0, 1, 0), 1e-6f, "up");
        }
}

TEST_F(GeneratorTest, RefusedHeightMapsLeaveTheMeshUnchanged)
{
    const uint8_t aHeights[16] = { };
    struct Case { const char *pName; uint32_t w, h, n, iChunk; const uint8_t *p; };
    // A 4 x 4 map needs 16 samples, so 15 is one short. The case above the limit states a huge
    // sample count, so the size alone must cause its refusal, though the array holds just 16
    // bytes.
    const Case aCases[] = {
        { "chunk size 0", 4, 4, 16, 0, aHeights },
        { "width 0", 0, 4, 16, 4, aHeights },
        { "height 0", 4, 0, 16, 4, aHeights },
        { "null samples", 4, 4, 16, 4, nullptr },
        { "too few samples", 4, 4, 15, 4, aHeights },
        { "above the limit", 4096, 4096, 0xFFFFFFFFu, 64, aHeights },     // refused before any sample is read
    };
    for (const Case &c : aCases)
    {
        EXPECT_FALSE(G().GenerateHeightMap(pMesh.get(), Vector3(1.0f), c.w, c.h, c.p, c.n, c.iChunk)) << c.pName;
        // The count stays 0, so no empty subset may be left behind by a refused map.
        EXPECT_EQ(pMesh->GetSubsetCount(), 0u) << c.pName;
    }
    EXPECT_FALSE(G().GenerateHeightMap(nullptr, Vector3(1.0f), 4, 4, aHeights, 16, 4));
    EXPECT_FALSE(G().GenerateQuad(nullptr));
    EXPECT_FALSE(G().GenerateVRCube(nullptr, Vector3(1.0f)));
}

TEST_F(GeneratorTest, CameraGizmoIsAClosedModelWithTheGivenRecords)
{
    ASSERT_TRUE(G().GenerateCameraGizmo(pMesh.get()));
    ASSERT_EQ(pMesh->GetSubsetCount(), 1u);
    const Readback r = Read(pMesh->GetSubsetAt(0));
    // 370 triangles, which is also the bound of the volume loop below.
    EXPECT_EQ(r.iIndices, 1110u);
    // Starting bounds far outside the model, the wrong way round, so that the first corner
    // replaces both.
    Vector3 vMin(1e9f), vMax(-1e9f);
    for (const Corner &c : r.aCorners)
    {
        EXPECT_NEAR(c.n.Length(), 1.0f, 1e-5f);
        EXPECT_EQ(c.u, 0.0f);
        EXPECT_EQ(c.v, 0.0f);
        for (int k = 0; k < 3; ++k) { vMin[k] = std::fmin(vMin[k], c.p[k]); vMax[k] = std::fmax(vMax[k], c.p[k]); }
    }
    // Fits in x +-0.13, y +-0.294, z +-0.5 before the scaling by 2 and the lift by 0.3.
    EXPECT_GE(vMin.x, -0.26f); EXPECT_LE(vMax.x, 0.26f);
    EXPECT_GE(vMin.y, -0.288f); EXPECT_LE(vMax.y, 0.888f + 1e-6f);
    EXPECT_GE(vMin.z, -1.0f); EXPECT_LE(vMax.z, 1.0f);
    // The first three triangles lie on the body's +x side with normal (1, 0, 0), and every
    // triangle winds along its corners' normals.
    for (int k = 0; k < 9; ++k)
    {
        EXPECT_NEAR(r.aCorners[k].p.x, 0.26f, 1e-6f);
        EXPECT_EQ(r.aCorners[k].n, Vector3(1, 0, 0));
    }
    float fVolume = 0.0f;
    for (uint32_t t = 0; t < 370; ++t)
    {
        const Vector3 n = FaceNormal(r, t);
        for (int k = 0; k < 3; ++k) EXPECT_GT(n.DotProduct(r.aCorners[3 * t + k].n), 0.0f) << t;
        // Adds the signed volume of the tetrahedron between the origin and the triangle. For a
        // closed surface the parts outside the body cancel, and the sum is positive when the
        // triangles wind outward.
        fVolume += r.aCorners[3 * t].p.DotProduct(r.aCorners[3 * t + 1].p.CrossProduct(r.aCorners[3 * t + 2].p)) / 6.0f;
    }
    EXPECT_GT(fVolume, 0.0f) << "closed surfaces facing out";
}

} // namespace

namespace {

// Scripts pass any float: shapes of non-finite sizes are built (their positions are not numbers)
// and finished without reading outside the buffers.
TEST_F(GeneratorTest, NonFiniteSizesStayInsideTheBuffers)
{
    // Zero is included because it collapses triangles, which have no direction to take a normal
    // from. These shapes accept such sizes, whereas the plane refuses 0 and NaN.
    for (float f : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.0f })
    {
        EXPECT_TRUE(G().GenerateSphere(NewSubset(), Vector3(0.0f), f, 8));
        EXPECT_TRUE(G().GenerateCone(NewSubset(), 1.0f, f, Vector3(0, 1, 0), Vector3(0.0f), 8, 2, true));
        EXPECT_TRUE(G().GenerateCylinder(NewSubset(), f, 1.0f, Vector3(f), Vector3(0.0f), 8, 2, true, true));
        EXPECT_TRUE(G().GenerateBox(NewSubset(), Vector3(f), Vector3(0.0f)));
    }
    // The temporary vector lives until the call has returned, so its data pointer is valid
    // throughout. Only the vertical and horizontal scale is NaN; the samples and the chunk layout
    // are ordinary.
    EXPECT_TRUE(G().GenerateHeightMap(pMesh.get(), Vector3(std::numeric_limits<float>::quiet_NaN()), 3, 3, std::vector<uint8_t>(9, 1).data(), 9, 2));
}

} // namespace
