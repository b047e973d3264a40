// Subset shapes of the mesh generator. Every loop runs an exact integer count while its angle is
// accumulated in float, step after step, so that the positions are those of the angle walk and the
// buffer is filled exactly.
#include "EngineCore/LowLevel/Graphics/GFXMeshGenerator.h"
#include "EngineCore/LowLevel/Core/StartupOrder.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshGeneratorShape.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

VELMO_STARTUP(VELMO_STARTUP_STEP_MESH_GENERATOR) GFXMeshGenerator GFXMeshGenerator::oTheMeshGenerator;

namespace {

constexpr float kTwoPi          = 6.2831853f;
// The disk and the circle both use this step, so it must change together with their loop limits of
// 32 and their vertex counts of 96 and 33.
constexpr float kAngleStep32    = 0.19634955f;                 // 2 pi / 32
constexpr float kDegToRad       = 0.017453292f;

using Shape = GFXMeshGeneratorShape;

// The cylinder's ring frame: R(t) = radius (V cos t + U sin t). U and V keep the length of
// axis x reference, so a diagonal axis gives a smaller circle.
struct RingFrame
{
    // a is the unit axis; U and V are perpendicular to it and to each other, and equally long. V x
    // U points along a, which is why walls built for a rising t wind outward.
    Vector3 a, U, V;

    explicit RingFrame( const Vector3 &vAxis )
    {
        a = vAxis.Normalized();
        // Switching the reference keeps it from running near parallel to the axis. With y the
        // cross product is at least 0.866 long, with z it stays longer than 0.5. Axis (1, 1, 1)
        // normalises to y = 0.577, takes z and gives 0.816, so radius 10 draws a ring of about
        // 8.16.
        const Vector3 r = (std::fabs(a.y) <= 0.5f) ? Vector3(0.0f, 1.0f, 0.0f) : Vector3(0.0f, 0.0f, 1.0f);
        const Vector3 t1 = a.CrossProduct(r);
        U = t1.CrossProduct(a);
        V = U.CrossProduct(a);
    }
    Vector3 R( float fRadius, float t ) const { return (V * std::cos(t) + U * std::sin(t)) * fRadius; }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Cylinder and cone

bool GFXMeshGenerator::GenerateCylinder( GFXMeshSubset *pSubset, float fRadius, float fHeight, const Vector3 &vAxis, const Vector3 &vBase,
                                         uint8_t iSegments, uint8_t iStacks, bool bBottomCap, bool bTopCap )
{
    if (pSubset == nullptr || iSegments == 0 || iStacks == 0) return false;
    // Each wall cell takes two triangles, each cap one per segment: 8 segments, 2 stacks and both
    // caps give 96 + 24 + 24 = 144. Install asserts that exactly this many were added, so a change
    // to the loops needs the same change here.
    const uint64_t n = 6ull * iSegments * iStacks + (bBottomCap ? 3ull * iSegments : 0) + (bTopCap ? 3ull * iSegments : 0);
    Shape o;
    if (!o.Begin(GFXVertexBuffer::kVertexFormatPNT, n)) return false;

    const RingFrame f(vAxis);
    const float fStep = kTwoPi / float(iSegments);
    const Vector3 T = f.a * fHeight;
    auto Cap = []( float t ) { return std::make_pair(0.5f + 0.5f * std::cos(t), 0.5f - 0.5f * std::sin(t)); };
    float t0 = 0.0f;
    for (uint32_t s = 0; s < iSegments; ++s, t0 += fStep)
    {
        // This is the sum the loop makes for its next t0, so neighbouring segments meet at equal
        // positions. The last edge keeps its walked angle near 2 pi and a u near 1; wrapped to 0,
        // it would run the whole texture backwards across the last segment.
        const float t1 = t0 + fStep;
        const float u0 = t0 / kTwoPi, u1 = t1 / kTwoPi;
        const Vector3 r0 = f.R(fRadius, t0), r1 = f.R(fRadius, t1);
        for (uint32_t j = 0; j < iStacks; ++j)
        {
            // With height 10 and 4 stacks, j = 1 spans heights 2.5 to 5 while v falls from 0.75 to
            // 0.5: v is 1 at the base and 0 at the top.
            const float h0 = fHeight * float(j) / float(iStacks), h1 = fHeight * float(j + 1) / float(iStacks);
            const float w0 = 1.0f - float(j) / float(iStacks), w1 = 1.0f - float(j + 1) / float(iStacks);
            const Vector3 p00 = vBase + r0 + f.a * h0, p10 = vBase + r1 + f.a * h0;
            const Vector3 p11 = vBase + r1 + f.a * h1, p01 = vBase + r0 + f.a * h1;
            // Both triangles share the diagonal from p00 to p11 and, for a positive height, wind
            // so that their right-hand normal points away from the axis. The flat normals come
            // from the triangles, so swapping two vertices would turn the wall inside out.
            o.Add(p00, u0, w0); o.Add(p10, u1, w0); o.Add(p11, u1, w1);
            o.Add(p11, u1, w1); o.Add(p01, u0, w1); o.Add(p00, u0, w0);
        }
        const auto c0 = Cap(t0), c1 = Cap(t1);
        if (bBottomCap)
        {
            // The bottom cap takes r1 before r0 and the top cap r0 before r1, so that each faces
            // away from the body.
            o.Add(vBase + r1, c1.first, c1.second);
            o.Add(vBase + r0, c0.first, c0.second);
            o.Add(vBase, 0.5f, 0.5f);
        }
        if (bTopCap)
        {
            o.Add(vBase + T + r0, c0.first, c0.second);
            o.Add(vBase + T + r1, c1.first, c1.second);
            o.Add(vBase + T, 0.5f, 0.5f);
        }
    }
    return o.Install(pSubset, GFXMeshSubset::kPrimitiveTypeTriangleList, Shape::kFinishFlat);
}

bool GFXMeshGenerator::GenerateCone( GFXMeshSubset *pSubset, float fRadius, float fHeight, const Vector3 &vAxis, const Vector3 &vBase,
                                     uint8_t iSegments, uint8_t iStacks, bool bBottomCap )
{
    if (pSubset == nullptr || iSegments == 0 || iStacks == 0) return false;
    // Each segment has one triangle at the apex, two for every lower stack and one for the cap: 8
    // segments, 3 stacks and a cap give 3 * 8 * (5 + 1) = 144. A single stack has the apex
    // triangle as its whole wall.
    const uint64_t n = 3ull * iSegments * (2ull * iStacks - 1 + (bBottomCap ? 1 : 0));
    Shape o;
    if (!o.Begin(GFXVertexBuffer::kVertexFormatPNT, n)) return false;

    const RingFrame f(vAxis);
    const float fStep = kTwoPi / float(iSegments);
    const float dh = fHeight / float(iStacks);
    const Vector3 vApex = vBase + f.a * fHeight;
    // Share of the radius left at height h: 1 at the base, falling linearly to 0 at the apex. The
    // wall rings also use it as their v.
    auto W = [&]( float h ) { return (fHeight - h) / fHeight; };
    auto Q = [&]( const Vector3 &r, float h ) { return vBase + f.a * h + r * W(h); };
    float t0 = 0.0f;
    for (uint32_t s = 0; s < iSegments; ++s, t0 += fStep)
    {
        const float t1 = t0 + fStep;
        const float u0 = t0 / kTwoPi, u1 = t1 / kTwoPi;
        const Vector3 r0 = f.R(fRadius, t0), r1 = f.R(fRadius, t1);
        const float hTop = float(iStacks - 1) * dh;
        o.Add(Q(r0, hTop), u0, W(hTop));
        o.Add(Q(r1, hTop), u1, W(hTop));
        o.Add(vApex, 1.0f, 1.0f);
        // Walks down from the apex triangle to the base. With height 9 and 3 stacks dh is 3: the
        // apex triangle starts at 6, k = 1 covers 3 to 6 and k = 2 covers 0 to 3. As k stays below
        // iStacks, the unsigned iStacks - k - 1 cannot wrap.
        for (uint32_t k = 1; k < iStacks; ++k)
        {
            const float ha = float(iStacks - k - 1) * dh, hb = float(iStacks - k) * dh;
            o.Add(Q(r0, ha), u0, W(ha)); o.Add(Q(r1, ha), u1, W(ha)); o.Add(Q(r1, hb), u1, W(hb));
            o.Add(Q(r1, hb), u1, W(hb)); o.Add(Q(r0, hb), u0, W(hb)); o.Add(Q(r0, ha), u0, W(ha));
        }
        if (bBottomCap)
        {
            // The cone's cap coordinate turns the other way from the cylinder's.
            o.Add(vBase + r1, 0.5f + 0.5f * std::cos(t1), 0.5f + 0.5f * std::sin(t1));
            o.Add(vBase + r0, 0.5f + 0.5f * std::cos(t0), 0.5f + 0.5f * std::sin(t0));
            o.Add(vBase, 0.5f, 0.5f);
        }
    }
    return o.Install(pSubset, GFXMeshSubset::kPrimitiveTypeTriangleList, Shape::kFinishSmooth);
}

// ---------------------------------------------------------------------------------------------
// Sphere and torus

bool GFXMeshGenerator::GenerateSphere( GFXMeshSubset *pSubset, const Vector3 &vCenter, float fRadius, uint8_t iSegments )
{
    if (pSubset == nullptr || iSegments == 0) return false;
    Shape o;
    if (!o.Begin(GFXVertexBuffer::kVertexFormatPNT, 6ull * iSegments * iSegments)) return false;

    // Degrees: latitude from the +y pole, longitude around y.
    const float dTheta = 180.0f / float(iSegments), dPhi = 360.0f / float(iSegments);
    // With radius 2, latitude 45 and longitude 90 give about (0, 1.41, 1.41) from the centre and
    // the texture point (0.25, 0.25).
    auto Add = [&]( float fTheta, float fPhi ) {
        const float t = fTheta * kDegToRad, p = fPhi * kDegToRad;
        o.Add(vCenter + Vector3(std::sin(t) * std::cos(p), std::cos(t), std::sin(t) * std::sin(p)) * fRadius, fPhi / 360.0f, fTheta / 180.0f);
    };
    float p0 = 0.0f;
    for (uint32_t i = 0; i < iSegments; ++i, p0 += dPhi)
    {
        const float p1 = p0 + dPhi;
        float t0 = 0.0f;
        for (uint32_t j = 0; j < iSegments; ++j, t0 += dTheta)
        {
            const float t1 = t0 + dTheta;
            // In the first latitude band t0 is 0 and the first triangle collapses at the pole; in
            // the last band the second one does, up to rounding. They are still written, because
            // the count of 6 per cell includes them.
            Add(t0, p0); Add(t0, p1); Add(t1, p1);
            Add(t1, p1); Add(t1, p0); Add(t0, p0);
        }
    }
    return o.Install(pSubset, GFXMeshSubset::kPrimitiveTypeTriangleList, Shape::kFinishAverage);
}

bool GFXMeshGenerator::GenerateTorus( GFXMeshSubset *pSubset, float fMajorRadius, float fMinorRadius, uint8_t iRings, uint8_t iSides )
{
    if (pSubset == nullptr || iRings == 0 || iSides == 0) return false;
    Shape o;
    if (!o.Begin(GFXVertexBuffer::kVertexFormatPNT, 6ull * iRings * iSides)) return false;

    const float dA = kTwoPi / float(iRings), dB = kTwoPi / float(iSides);
    auto Add = [&]( float a, float b ) {
        // Distance from the z axis, around which the ring lies in the xy plane. Radii 5 and 1 give
        // 6 on the outer side (b = 0) and 4 on the inner side (b = pi).
        const float w = fMajorRadius + fMinorRadius * std::cos(b);
        o.Add(Vector3(w * std::cos(a), w * std::sin(a), fMinorRadius * std::sin(b)), a / kTwoPi, 1.0f - b / kTwoPi);
    };
    float a0 = 0.0f;
    for (uint32_t i = 0; i < iRings; ++i, a0 += dA)
    {
        const float a1 = a0 + dA;
        float b0 = 0.0f;
        for (uint32_t j = 0; j < iSides; ++j, b0 += dB)
        {
            const float b1 = b0 + dB;
            Add(a0, b0); Add(a0, b1); Add(a1, b1);
            Add(a1, b1); Add(a1, b0); Add(a0, b0);
        }
    }
    return o.Install(pSubset, GFXMeshSubset::kPrimitiveTypeTriangleList, Shape::kFinishFlat);
}

// ---------------------------------------------------------------------------------------------
// Plane

bool GFXMeshGenerator::GeneratePlane( GFXMeshSubset *pSubset, const Vector3 &vCenter, const Vector3 &vUAxis, const Vector3 &vVAxis,
                                      float fUSize, float fVSize, float fCellSize )
{
    // Written so that NaN fails too.
    if (pSubset == nullptr || !(fCellSize > 0.0f && fUSize > 0.0f && fVSize > 0.0f)) return false;
    // The cell is never larger than the shorter side, so each axis gets at least one whole cell. A
    // 4 by 1 plane with cell size 2 is cut into four cells of size 1.
    const float fCell = std::fmin(fCellSize, std::fmin(fUSize, fVSize));

    // Whole cells along an axis, plus a narrower last one for a remainder; counted in double so
    // that a tiny cell meets the vertex limit instead of an overflow.
    struct Axis { uint64_t iWhole = 0, iCount = 0; float fRem = 0.0f; };
    auto Split = [&]( float fSize, Axis &o ) {
        const double q = std::floor(double(fSize / fCell));
        // The negated test also refuses the NaN quotient of infinite sizes. Up to this limit the
        // whole count converts to float exactly and the product 12 u v below fits 64 bits, so that
        // Begin can judge the true total.
        if (!(q <= double(kMaxVertices))) return false;
        o.iWhole = uint64_t(q);
        o.fRem = fSize - float(o.iWhole) * fCell;
        // Size 2.5 with cell 1 gives 2 whole cells, a remainder of 0.5 and a count of 3. A
        // remainder under 1e-6 is dropped, so that float rounding does not add a sliver cell.
        o.iCount = o.iWhole + (std::fabs(o.fRem) >= 1e-6f ? 1 : 0);
        return true;
    };
    Axis u, v;
    if (!Split(fUSize, u) || !Split(fVSize, v)) return false;
    Shape o;
    if (!o.Begin(GFXVertexBuffer::kVertexFormatPNT, 12ull * u.iCount * v.iCount)) return false;

    const Vector3 U = vUAxis.Normalized(), V = vVAxis.Normalized();
    const Vector3 vOrigin = vCenter - U * (fUSize / 2.0f) - V * (fVSize / 2.0f);
    for (uint64_t i = 0; i < u.iCount; ++i)
    {
        const float a0 = float(i) * fCell, a1 = a0 + (i < u.iWhole ? fCell : u.fRem);
        for (uint64_t j = 0; j < v.iCount; ++j)
        {
            const float b0 = float(j) * fCell, b1 = b0 + (j < v.iWhole ? fCell : v.fRem);
            const Vector3 p00 = vOrigin + U * a0 + V * b0, p10 = vOrigin + U * a1 + V * b0;
            const Vector3 p01 = vOrigin + U * a0 + V * b1, p11 = vOrigin + U * a1 + V * b1;
            const Vector3 c = vOrigin + U * ((a0 + a1) / 2.0f) + V * ((b0 + b1) / 2.0f);
            // Four triangles fan around the cell's centre, wound to face U x V. Each cell maps the
            // whole texture, which therefore repeats per cell and is squeezed into a narrower last
            // one.
            o.Add(p10, 1, 0); o.Add(c, 0.5f, 0.5f); o.Add(p00, 0, 0);
            o.Add(p11, 1, 1); o.Add(c, 0.5f, 0.5f); o.Add(p10, 1, 0);
            o.Add(p01, 0, 1); o.Add(c, 0.5f, 0.5f); o.Add(p11, 1, 1);
            o.Add(p00, 0, 0); o.Add(c, 0.5f, 0.5f); o.Add(p01, 0, 1);
        }
    }
    return o.Install(pSubset, GFXMeshSubset::kPrimitiveTypeTriangleList, Shape::kFinishFlat);
}

// ---------------------------------------------------------------------------------------------
// Box, box corners, disk

bool GFXMeshGenerator::GenerateBox( GFXMeshSubset *pSubset, const Vector3 &vSize, const Vector3 &vCenter )
{
    // Per vertex: the signs of the corner, then the texture coordinate.
    static const int8_t kBox[36][5] = {
        { 1, 1, 1, 1,0 }, { 1, 1,-1, 1,1 }, {-1, 1,-1, 0,1 },   {-1, 1,-1, 0,1 }, {-1, 1, 1, 0,0 }, { 1, 1, 1, 1,0 },     // +y
        { 1,-1, 1, 1,1 }, {-1,-1,-1, 0,0 }, { 1,-1,-1, 1,0 },   {-1,-1,-1, 0,0 }, { 1,-1, 1, 1,1 }, {-1,-1, 1, 0,1 },     // -y
        {-1, 1, 1, 1,1 }, {-1, 1,-1, 0,1 }, {-1,-1,-1, 0,0 },   {-1,-1,-1, 0,0 }, {-1,-1, 1, 1,0 }, {-1, 1, 1, 1,1 },     // -x
        { 1, 1, 1, 0,1 }, { 1,-1,-1, 1,0 }, { 1, 1,-1, 1,1 },   { 1,-1,-1, 1,0 }, { 1, 1, 1, 0,1 }, { 1,-1, 1, 0,0 },     // +x
        { 1, 1, 1, 1,1 }, {-1,-1, 1, 0,0 }, { 1,-1, 1, 1,0 },   {-1,-1, 1, 0,0 }, { 1, 1, 1, 1,1 }, {-1, 1, 1, 0,1 },     // +z
        { 1, 1,-1, 0,1 }, { 1,-1,-1, 0,0 }, {-1,-1,-1, 1,0 },   {-1,-1,-1, 1,0 }, {-1, 1,-1, 1,1 }, { 1, 1,-1, 0,1 },     // -z
    };
    if (pSubset == nullptr) return false;
    Shape o;
    if (!o.Begin(GFXVertexBuffer::kVertexFormatPNT, 36)) return false;
    const Vector3 h = vSize / 2.0f;
    for (const int8_t *e : kBox)
        o.Add(vCenter + Vector3(e[0] * h.x, e[1] * h.y, e[2] * h.z), float(e[3]), float(e[4]));
    return o.Install(pSubset, GFXMeshSubset::kPrimitiveTypeTriangleList, Shape::kFinishFlat);
}

bool GFXMeshGenerator::GenerateBoxCorners( GFXMeshSubset *pSubset, const Vector3 &vSize, const Vector3 &vCenter )
{
    static const int8_t kCorners[8][3] = {
        { 1, 1, 1 }, {-1, 1, 1 }, { 1,-1, 1 }, { 1, 1,-1 }, {-1,-1, 1 }, {-1, 1,-1 }, { 1,-1,-1 }, {-1,-1,-1 },
    };
    if (pSubset == nullptr) return false;
    Shape o;
    if (!o.Begin(GFXVertexBuffer::kVertexFormatPNT, 48)) return false;
    // h reaches the corner and q the inner end of a segment: with size 8 around the origin a
    // segment runs from 4 to 2, a quarter of the edge. 8 corners with 3 segments of 2 ends make
    // the 48 vertices.
    const Vector3 h = vSize / 2.0f, q = vSize / 4.0f;
    for (const int8_t *c : kCorners)
    {
        const Vector3 s(c[0], c[1], c[2]);
        const Vector3 p = vCenter + s * h;
        // A quarter-edge segment along x, then y, then z, toward the box.
        for (int k = 0; k < 3; ++k)
        {
            Vector3 e = p;
            e[k] = vCenter[k] + s[k] * q[k];
            // Lines get no finishing, so the normal has to be written here; both ends take +y.
            o.Add(p, 0, 0, Vector3(0.0f, 1.0f, 0.0f));
            o.Add(e, 0, 0, Vector3(0.0f, 1.0f, 0.0f));
        }
    }
    return o.Install(pSubset, GFXMeshSubset::kPrimitiveTypeLineList, Shape::kFinishNone);
}

bool GFXMeshGenerator::GenerateDisk( GFXMeshSubset *pSubset, float fRadius )
{
    if (pSubset == nullptr) return false;
    Shape o;
    if (!o.Begin(GFXVertexBuffer::kVertexFormatPNT, 96)) return false;
    auto Rim = [&]( float t ) { return Vector3(fRadius * std::cos(t), fRadius * std::sin(t), 0.0f); };
    float t = 0.0f;
    for (uint32_t i = 0; i < 32; ++i, t += kAngleStep32)
    {
        // Centre, rim, next rim: the triangle faces +z, and 32 of them fill the 96 vertices.
        o.Add(Vector3(0.0f), 0, 0);
        o.Add(Rim(t), 0, 0);
        o.Add(Rim(t + kAngleStep32), 0, 0);
    }
    return o.Install(pSubset, GFXMeshSubset::kPrimitiveTypeTriangleList, Shape::kFinishFlat);
}

// ---------------------------------------------------------------------------------------------
// Circle, line, cross: no finishing, no index buffer

bool GFXMeshGenerator::GenerateCircle( GFXMeshSubset *pSubset, float fRadius )
{
    if (pSubset == nullptr) return false;
    Shape o;
    if (!o.Begin(GFXVertexBuffer::kVertexFormatPC, 33, "Not enough memory to allocate vertex buffer")) return false;
    const GFXColor cBlack(0.0f, 0.0f, 0.0f, 1.0f);
    for (uint32_t i = 0; i < 32; ++i)
        o.AddColored(Vector3(fRadius * std::cos(float(i) * kAngleStep32), fRadius * std::sin(float(i) * kAngleStep32), 0.0f), cBlack);
    // A line strip does not close itself, so the first point is repeated as the 33rd vertex. At
    // angle 0 the loop gives exactly (fRadius, 0, 0), so the ends coincide.
    o.AddColored(Vector3(fRadius, 0.0f, 0.0f), cBlack);
    return o.Install(pSubset, GFXMeshSubset::kPrimitiveTypeLineStrip, Shape::kFinishNone);
}

bool GFXMeshGenerator::GenerateLine( GFXMeshSubset *pSubset, float )
{
    if (pSubset == nullptr) return false;
    Shape o;
    if (!o.Begin(GFXVertexBuffer::kVertexFormatPT, 2, "Not enough memory to allocate vertex buffer")) return false;
    o.Add(Vector3(0.0f), 0, 0);
    o.Add(Vector3(1.0f), 0, 0);
    return o.Install(pSubset, GFXMeshSubset::kPrimitiveTypeLineList, Shape::kFinishNone);
}

bool GFXMeshGenerator::GenerateCross( GFXMeshSubset *pSubset, float )
{
    if (pSubset == nullptr) return false;
    Shape o;
    if (!o.Begin(GFXVertexBuffer::kVertexFormatPT, 6, "Not enough memory to allocate vertex buffer")) return false;
    // A line list pairs consecutive vertices, so each axis adds its -1 end and its +1 end one
    // after the other; the three lines cross at the origin.
    for (int k = 0; k < 3; ++k)
        for (float s : { -1.0f, 1.0f })
        {
            Vector3 p(0.0f);
            p[k] = s;
            o.Add(p, 0, 0);
        }
    return o.Install(pSubset, GFXMeshSubset::kPrimitiveTypeLineList, Shape::kFinishNone);
}

}} // namespace Corvane::EngineCore
