/*
 * Exercises Matrix44 through its effect on points, and checks the storage layout where callers may
 * read the elements directly. Elements are stored so that a vector multiplies from the left as a
 * row, with the translation in e[12] to e[14], while products read the other way: a * b applies b
 * first. Random matrices from fixed engine seeds are compared with a plain scalar product computed
 * here, and special cases are compared exactly or byte by byte. Helpers for building rotations and
 * comparing within a tolerance are shared by the tests.
 */
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Plane.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// All sixteen elements are random, including e[3], e[7] and e[11], so the result generally has a
// projective part as well. Tests that use it therefore cover the full 4 x 4 case.
Matrix44 RandomAffine( std::mt19937 &oRng )
{
    std::uniform_real_distribution<float> oDist(-1.0f, 1.0f);
    Matrix44 m;
    for (float &v : m.e) v = oDist(oRng);
    // A dominant diagonal keeps the matrix well conditioned.
    for (int k = 0; k < 16; k += 5) m.e[k] += (k % 2 ? -3.0f : 3.0f);
    return m;
}

// A w of 1 makes the translation count, which is what the 34 form assumes for its input.
Vector4 Row( const Vector3 &p ) { return Vector4(p.x, p.y, p.z, 1.0f); }

// Independent row-vector product: out_k = sum_j v_j * e(4j + k).
Vector4 Reference( const Matrix44 &m, const Vector4 &v )
{
    float a[4];
    // The sums are formed in double and rounded to float once on storing, so the tolerances mostly
    // measure the error of the code under test.
    for (int k = 0; k < 4; ++k)
        a[k] = double(v.x) * m.e[k] + double(v.y) * m.e[4 + k] + double(v.z) * m.e[8 + k] + double(v.w) * m.e[12 + k];
    return Vector4(a[0], a[1], a[2], a[3]);
}

// A tolerance of 0 asks for equal values, though -0 and 0 still match. Where even the sign of zero
// matters the tests use memcmp.
void ExpectNear( const Vector3 &a, const Vector3 &b, float fEps )
{
    EXPECT_NEAR(a.x, b.x, fEps); EXPECT_NEAR(a.y, b.y, fEps); EXPECT_NEAR(a.z, b.z, fEps);
}

void ExpectNear( const Vector4 &a, const Vector4 &b, float fEps )
{
    EXPECT_NEAR(a.x, b.x, fEps); EXPECT_NEAR(a.y, b.y, fEps); EXPECT_NEAR(a.z, b.z, fEps); EXPECT_NEAR(a.w, b.w, fEps);
}

void ExpectMatrixNear( const Matrix44 &a, const Matrix44 &b, float fEps )
{
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(a.e[k], b.e[k], fEps) << "element " << k;
}

// Callers pass axes such as (1, 2, 3), so the tests rely on SetAxisAngle to turn an axis of any
// length into a unit quaternion.
Quaternion AxisAngle( float x, float y, float z, float fAngle )
{
    Quaternion q;
    q.SetAxisAngle(Vector3(x, y, z), fAngle);
    return q;
}

} // namespace

TEST(Matrix44, StorageAndColumnReading)
{
    Matrix44 m;
    // Set takes its arguments row by row as written on paper, but storage runs down the columns:
    // argument 1 lands in e[4] and argument 4 in e[1]. GetAt(i, j) reads e[4 * j + i].
    m.Set(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    EXPECT_EQ(m.e[0], 0.0f); EXPECT_EQ(m.e[4], 1.0f); EXPECT_EQ(m.e[12], 3.0f); EXPECT_EQ(m.e[1], 4.0f);
    EXPECT_EQ(m.GetAt(0, 3), 3.0f);
    m.CreateTranslation(5, 6, 7);
    EXPECT_EQ(m.GetAt(0, 3), 5.0f);
    ExpectNear(m.TransformVector34(Vector3(1, 1, 1)), Vector3(6, 7, 8), 0.0f);
    ExpectNear(m.TransformVector33(Vector3(1, 1, 1)), Vector3(1, 1, 1), 0.0f);

    // Transposed copies, also of the matrix itself
    m.Set(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    Matrix44 t;
    t.SetTransposed(m);
    // Source and destination are the same object, so the transpose must not overwrite an element
    // before its partner is read. Element (1, 2), first 6, has to become 9.
    m.SetTransposed(m);
    for (uint32_t i = 0; i < 4; ++i)
        for (uint32_t j = 0; j < 4; ++j)
        {
            EXPECT_EQ(t.GetAt(i, j), float(4 * j + i));
            EXPECT_EQ(m.GetAt(i, j), float(4 * j + i));
        }
}

TEST(Matrix44, ProductAppliesTheRightOperandFirst)
{
    Math::Init();                                           // vector path where the processor has one
    std::mt19937 oRng(1);
    std::uniform_real_distribution<float> oDist(-5.0f, 5.0f);
    for (int iCase = 0; iCase < 20; ++iCase)
    {
        const Matrix44 a = RandomAffine(oRng), b = RandomAffine(oRng);
        const Vector4 p(oDist(oRng), oDist(oRng), oDist(oRng), 1.0f);
        // The tolerance is loose because two rounded transforms are chained, with coordinates up
        // to 5 and diagonal elements up to 4.
        ExpectNear((a * b).TransformVector44(p), a.TransformVector44(b.TransformVector44(p)), 1e-3f);
        Matrix44 c;
        c.SetProduct(a, b);
        // The operator and SetProduct must agree exactly, so either can replace the other.
        ExpectMatrixNear(c, a * b, 0.0f);
    }
    // Translation then rotation: the rotation's row 0 is the image of X, here (0, -1, 0).
    Matrix44 t, r;
    t.CreateTranslation(1, 0, 0);
    r.CreateRotation(AxisAngle(0, 0, 1, float(M_PI / 2)));
    ExpectNear(r.TransformVector33(Vector3(1, 0, 0)), Vector3(0, -1, 0), 1e-6f);
    // The order shows in the result. With r * t the origin moves to (1, 0, 0) and is then turned
    // to (0, -1, 0). With t * r the point (1, 0, 0) is turned first and then shifted to (1, -1,
    // 0).
    ExpectNear((r * t).TransformVector34(Vector3(0, 0, 0)), Vector3(0, -1, 0), 1e-6f);
    ExpectNear((t * r).TransformVector34(Vector3(1, 0, 0)), Vector3(1, -1, 0), 1e-6f);
}

TEST(Matrix44, VectorPathsAgreeWithAScalarReference)
{
    Math::Init();
    std::mt19937 oRng(2);
    std::uniform_real_distribution<float> oDist(-10.0f, 10.0f);
    for (int iCase = 0; iCase < 50; ++iCase)
    {
        Matrix44 m;
        for (float &v : m.e) v = oDist(oRng);
        const Vector4 v(oDist(oRng), oDist(oRng), oDist(oRng), oDist(oRng));
        // The Vector4 form returns w undivided. The Vector3 forms differ in the w they assume: 1
        // for 34, 0 for 33, so that one ignores the translation.
        ExpectNear(m.TransformVector44(v), Reference(m, v), 1e-4f);
        const Vector3 p(v.x, v.y, v.z);
        const Vector4 r34 = Reference(m, Row(p));
        ExpectNear(m.TransformVector34(p), Vector3(r34.x, r34.y, r34.z), 1e-4f);
        const Vector4 r33 = Reference(m, Vector4(p.x, p.y, p.z, 0.0f));
        ExpectNear(m.TransformVector33(p), Vector3(r33.x, r33.y, r33.z), 1e-4f);
        // This overload divides by the resulting w. With random elements w can be small and
        // magnify rounding, hence the wider tolerance.
        ExpectNear(m.TransformVector44(p), Vector3(r34.x / r34.w, r34.y / r34.w, r34.z / r34.w), 1e-3f);
    }
}

TEST(Matrix44, InverseTimesMatrixIsIdentity)
{
    std::mt19937 oRng(3);
    Matrix44 oIdentity;
    oIdentity.SetIdentity();
    for (int iCase = 0; iCase < 100; ++iCase)
    {
        const Matrix44 m = RandomAffine(oRng);
        Matrix44 oInverse;
        ASSERT_TRUE(oInverse.SetInverse(m));
        // Both orders are checked, as an error in the inverse can be hidden on one side and larger
        // on the other.
        ExpectMatrixNear(oInverse * m, oIdentity, 1e-5f);
        ExpectMatrixNear(m * oInverse, oIdentity, 1e-5f);
    }
    Matrix44 i = oIdentity;
    ASSERT_TRUE(i.Invert());
    // No tolerance is involved here: inverting the identity must not introduce any rounding.
    EXPECT_TRUE(i.IsIdentity44());
}

TEST(Matrix44, InvertPivotsOnlyPastExactZeros)
{
    // The X/Y swap has e0 = 0 and still inverts (to itself).
    Matrix44 oSwap;
    // With a zero in the first pivot position, elimination has to exchange rows before it can
    // divide. The round trip takes (5, 6, 7) to (6, 5, 7) + (2, 3, 4) = (8, 8, 11) and back.
    oSwap.Set(Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, 0, 1), Vector3(2, 3, 4));
    Matrix44 oInverse = oSwap;
    ASSERT_TRUE(oInverse.Invert());
    ExpectNear(oInverse.TransformVector34(oSwap.TransformVector34(Vector3(5, 6, 7))), Vector3(5, 6, 7), 1e-6f);

    Matrix44 aSingular[2];
    std::memset(aSingular[0].e, 0, sizeof(aSingular[0].e));
    // Flattening y gives a determinant of 0 although most elements are ordinary, so failure comes
    // midway through the elimination and not at the first pivot.
    aSingular[1].CreateScale(1, 0, 1);
    aSingular[1].SetTranslation(1, 2, 3);
    for (Matrix44 &m : aSingular)
    {
        const Matrix44 oBefore = m;
        EXPECT_FALSE(m.Invert());
        // On failure Invert must leave the matrix as it was, byte for byte, so it cannot work
        // directly on its own elements without restoring them. SetInverse instead ends up holding
        // a copy of its source.
        EXPECT_EQ(std::memcmp(m.e, oBefore.e, sizeof(m.e)), 0);
        Matrix44 oCopy;
        EXPECT_FALSE(oCopy.SetInverse(oBefore));
        EXPECT_EQ(std::memcmp(oCopy.e, oBefore.e, sizeof(m.e)), 0);
    }

    // Nearly singular is not singular: no tolerance.
    Matrix44 oTiny;
    // The determinant is 1e-30, which a typical threshold would reject. The reciprocal 1e30 still
    // fits in a float, so the inverse is usable.
    oTiny.CreateScale(1, 1e-30f, 1);
    ASSERT_TRUE(oTiny.Invert());
    EXPECT_FLOAT_EQ(oTiny.e[5], 1e30f);
}

TEST(Matrix44, ExactEdgeCases)
{
    Matrix44 p;
    p.CreatePersp(-1, 1, -1, 1, 1, 100);
    // For this symmetric frustum the three elements read as translation are all zero. The depth
    // offset is stored there too, so GetTranslation must not be taken for a raw read of e[12] to
    // e[14].
    ExpectNear(p.GetTranslation(), Vector3(0, 0, 0), 0.0f);

    Matrix44 w;
    w.SetIdentity();
    // With e[15] cleared the resulting w is 0 for any point, and the division is skipped instead
    // of producing infinities. With 2 there, the coordinates are halved.
    w.e[15] = 0.0f;
    ExpectNear(w.TransformVector44(Vector3(2, 3, 4)), Vector3(2, 3, 4), 0.0f);   // w' = 0: undivided
    w.e[15] = 2.0f;
    ExpectNear(w.TransformVector44(Vector3(2, 3, 4)), Vector3(1, 1.5f, 2), 0.0f);

    Matrix44 r;
    r.CreateRotation(AxisAngle(0, 1, 0, 1e-7f));
    // A turn of 1e-7 still leaves non-zero elements off the diagonal, and the identity tests
    // compare exactly. IsIdentity33 looks past the translation, which IsIdentity44 does not.
    EXPECT_FALSE(r.IsIdentity33());
    Matrix44 t;
    t.CreateTranslation(1e-30f, 0, 0);
    EXPECT_TRUE(t.IsIdentity33());
    EXPECT_FALSE(t.IsIdentity44());

    Matrix44 s;
    s.CreateTranslation(1, 2, 3);
    const Matrix44 oBefore = s;
    // A factor this close to 1, about 4.8e-7 away, counts as 1 and the matrix is not touched at
    // all.
    s.Scale(1.0000005f);
    EXPECT_EQ(std::memcmp(s.e, oBefore.e, sizeof(s.e)), 0);
    // A quaternion and its negative describe the same rotation, so w = -1 is also the identity and
    // must be skipped just like w = 1.
    s.Rotate(Quaternion(0, 0, 0, -1));
    EXPECT_EQ(std::memcmp(s.e, oBefore.e, sizeof(s.e)), 0);
    s.Scale(0.0f);
    // A zero scale is applied and not taken for a missing one: the 3 x 3 part vanishes and the
    // translation stays.
    for (int k : { 0, 1, 2, 4, 5, 6, 8, 9, 10 }) EXPECT_EQ(s.e[k], 0.0f);
    ExpectNear(s.GetTranslation(), Vector3(1, 2, 3), 0.0f);
}

TEST(Matrix44, CompositionAppliesInTheLocalFrame)
{
    const Quaternion q = AxisAngle(1, 2, 3, 0.7f);
    Matrix44 m, oRot, oExpected;
    m.CreateTranslation(1, 2, 3);
    oExpected = m;
    oRot.CreateRotation(q);
    // Rotate multiplies on the right, so the turn happens in the matrix's own frame and the
    // translation is unaffected. Multiplying on the left would swing the position around the
    // origin.
    m.Rotate(q);
    ExpectMatrixNear(m, oExpected * oRot, 1e-6f);

    Matrix44 oTrans;
    oTrans.CreateTranslation(4, 5, 6);
    // The expected product is taken before m changes. By now m is rotated, so the step (4, 5, 6)
    // travels along the turned axes.
    oExpected = m * oTrans;
    m.Translate(4, 5, 6);
    ExpectMatrixNear(m, oExpected, 1e-5f);

    Matrix44 oScale;
    oScale.CreateScale(2, 3, 4);
    oExpected = m * oScale;
    m.Scale(2, 3, 4);
    ExpectMatrixNear(m, oExpected, 1e-5f);

    // The matrix of a * b is the matrix of a times the matrix of b.
    const Quaternion a = AxisAngle(0, 1, 0, 0.4f), b = AxisAngle(1, 0, 0, -1.1f);
    Matrix44 ma, mb, mab;
    ma.CreateRotation(a);
    mb.CreateRotation(b);
    mab.CreateRotation(a * b);
    ExpectMatrixNear(mab, ma * mb, 1e-6f);
    // Rows are the quaternion's axes.
    ExpectNear(Vector3(ma.e[0], ma.e[1], ma.e[2]), a.GetXAxis(), 1e-6f);
    ExpectNear(Vector3(ma.e[8], ma.e[9], ma.e[10]), a.GetZAxis(), 1e-6f);
}

TEST(Matrix44, Determinants)
{
    Matrix44 m;
    m.CreateTransfo(Vector3(4, 5, 6), AxisAngle(1, 1, 0, 0.3f), Vector3(2, 3, 4));
    // Rotation and translation do not change the volume, which leaves the scales: 2 * 3 * 4 = 24.
    EXPECT_NEAR(m.Determinant33(), 24.0f, 1e-4f);
    EXPECT_NEAR(m.Determinant44(), 24.0f, 1e-4f);
    Matrix44 g;
    // The last four arguments go to e[3], e[7], e[11] and e[15]. The matrix is triangular, so the
    // determinant is 2 * 3 * 4 * 5 = 120; a shortcut that assumes an affine matrix would miss the
    // 5.
    g.Set(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 1, 1, 5);     // projective row
    EXPECT_NEAR(g.Determinant44(), 120.0f, 1e-4f);
}

TEST(Matrix44, ExtractTransfoRebuildsTheMatrix)
{
    // Mirrored cases have a negative determinant, and the extraction then reports all three scales
    // as negative. (-2, 3, 4) comes back as (-2, -3, -4) with an extra half turn about x folded
    // into the rotation, so scale and quaternion need not equal the inputs.
    struct Case { Vector3 t; Quaternion q; Vector3 s; bool bMirrored; } aCases[] = {
        { Vector3(1, 2, 3), AxisAngle(0, 1, 0, 0.5f), Vector3(2, 3, 4), false },
        { Vector3(-4, 0, 9), AxisAngle(1, 1, 1, 2.0f), Vector3(1, 1, 1), false },
        { Vector3(0, 0, 0), AxisAngle(1, 0, 0, 1.0f), Vector3(-2, 3, 4), true },
        { Vector3(7, 7, 7), AxisAngle(0, 0, 1, -0.3f), Vector3(-1, -2, -3), true },
    };
    for (const Case &c : aCases)
    {
        Matrix44 m;
        m.CreateTransfo(c.t, c.q, c.s);
        Vector3 t, s, vShear;
        Quaternion q;
        ASSERT_TRUE(m.ExtractTransfo(t, q, s, vShear));
        ExpectNear(t, c.t, 1e-5f);
        ExpectNear(vShear, Vector3(0, 0, 0), 1e-5f);
        if (c.bMirrored) { EXPECT_LT(s.x, 0.0f); EXPECT_LT(s.y, 0.0f); EXPECT_LT(s.z, 0.0f); }
        else
        {
            ExpectNear(s, c.s, 1e-5f);
            // q and -q are the same rotation, and the extraction may return either.
            EXPECT_TRUE(q.IsEqualTo(c.q, 1e-5f) || q.IsEqualTo(Quaternion(-c.q.x, -c.q.y, -c.q.z, -c.q.w), 1e-5f));
        }
        Matrix44 oRebuilt;
        oRebuilt.CreateTransfo(t, q, s);
        // Rebuilding is the check that holds for mirrored matrices too, where the separate parts
        // are not unique.
        ExpectMatrixNear(oRebuilt, m, 1e-5f);
    }
    Matrix44 oProjection;
    oProjection.CreatePersp(-1, 1, -1, 1, 1, 100);
    // The marker value shows that a rejected projection leaves the translation output unwritten.
    Vector3 t(9, 9, 9), s, vShear;
    Quaternion q;
    EXPECT_FALSE(oProjection.ExtractTransfo(t, q, s, vShear));
    ExpectNear(t, Vector3(9, 9, 9), 0.0f);
}

TEST(Matrix44, BatchTransformsFollowTheirStrides)
{
    Matrix44 m;
    m.CreateTransfo(Vector3(1, 2, 3), AxisAngle(0, 1, 1, 0.8f), Vector3(2, 2, 2));
    m.e[3] = 0.01f;                                          // projective column for the 44 form
    // Seven is not a multiple of two or four, so code that handles vectors in groups must also
    // deal with a remainder.
    const int n = 7;
    std::vector<Vector3> aSrc;
    for (int k = 0; k < n; ++k) aSrc.push_back(Vector3(float(k), float(k * k) - 3.0f, 1.0f - float(k)));

    // Outputs every 32 bytes: the 20 bytes after each vector stay untouched.
    std::vector<uint8_t> aDst(32 * n, 0xAB);
    Vector3 *pDst = reinterpret_cast<Vector3 *>(aDst.data());
    // A count of zero must write nothing, so every byte keeps its fill value.
    m.BatchTransformVector33(0, aSrc.data(), 12, pDst, 32);
    for (uint8_t b : aDst) ASSERT_EQ(b, 0xAB);

    typedef Vector3 (Matrix44::*Single)( const Vector3 & ) const;
    typedef void (Matrix44::*Batch)( uint32_t, const Vector3 *, uint32_t, Vector3 *, uint32_t ) const;
    // Each batch form is paired with the single form it must reproduce. TransformVector44 is
    // overloaded, so the cast is needed to select the version taking a Vector3.
    const std::pair<Single, Batch> aForms[] = {
        { &Matrix44::TransformVector33, &Matrix44::BatchTransformVector33 },
        { &Matrix44::TransformVector34, &Matrix44::BatchTransformVector34 },
        { static_cast<Single>(&Matrix44::TransformVector44), &Matrix44::BatchTransformVector44 },
    };
    for (const auto &f : aForms)
    {
        // The fill is renewed for each form, so bytes disturbed by one form cannot be mistaken for
        // the work of the next.
        std::fill(aDst.begin(), aDst.end(), 0xAB);
        (m.*f.second)(n, aSrc.data(), 12, pDst, 32);
        for (int k = 0; k < n; ++k)
        {
            float a[3];
            // The result is copied out as bytes, since the buffer is raw storage and not an array
            // of Vector3.
            std::memcpy(a, aDst.data() + 32 * k, 12);
            ExpectNear(Vector3(a), (m.*f.first)(aSrc[size_t(k)]), 1e-5f);
            for (int b = 12; b < 32; ++b) ASSERT_EQ(aDst[size_t(32 * k + b)], 0xAB);
        }
        // Packed arrays, apart and in place.
        std::vector<Vector3> aPacked(aSrc), aOut(n);
        (m.*f.second)(n, aSrc.data(), 12, aOut.data(), 12);
        (m.*f.second)(n, aPacked.data(), 12, aPacked.data(), 12);
        for (int k = 0; k < n; ++k)
        {
            ExpectNear(aOut[size_t(k)], (m.*f.first)(aSrc[size_t(k)]), 1e-5f);
            ExpectNear(aPacked[size_t(k)], (m.*f.first)(aSrc[size_t(k)]), 1e-5f);
        }
        // In place over interleaved data with an odd stride.
        std::vector<uint8_t> aInterleaved(17 * n);
        for (int k = 0; k < n; ++k) std::memcpy(aInterleaved.data() + 17 * k, &aSrc[size_t(k)], 12);
        Vector3 *pIn = reinterpret_cast<Vector3 *>(aInterleaved.data());
        (m.*f.second)(n, pIn, 17, pIn, 17);
        for (int k = 0; k < n; ++k)
        {
            float a[3];
            std::memcpy(a, aInterleaved.data() + 17 * k, 12);
            ExpectNear(Vector3(a), (m.*f.first)(aSrc[size_t(k)]), 1e-5f);
        }
    }
}

TEST(Matrix44, PerspectiveMapsNearAndFar)
{
    Matrix44 p;
    p.CreatePersp(-1, 1, -1, 1, 1, 100);
    // The view looks along negative z. The near plane reaches z / w = -1 and the far plane 100 /
    // 100 = 1, while the corner (1, 1) of the near rectangle lands on the edge of clip space.
    ExpectNear(p.TransformVector44(Vector4(0, 0, -1, 1)), Vector4(0, 0, -1, 1), 1e-5f);
    ExpectNear(p.TransformVector44(Vector4(0, 0, -100, 1)), Vector4(0, 0, 100, 100), 1e-3f);
    ExpectNear(p.TransformVector44(Vector4(1, 1, -1, 1)), Vector4(1, 1, -1, 1), 1e-5f);

    const float n = 0.5f, f = 250.0f;
    Matrix44 z;
    // The last argument selects the depth range: with true the near plane maps to 0 and the far
    // plane to w, with false the near plane maps to -w, which is -0.5 here.
    z.CreatePersp(0.9f, 0.6f, n, f, true);
    EXPECT_NEAR(z.TransformVector44(Vector4(0, 0, -n, 1)).z, 0.0f, 1e-5f);
    const Vector4 vFar = z.TransformVector44(Vector4(0, 0, -f, 1));
    EXPECT_NEAR(vFar.z, vFar.w, 1e-3f);
    Matrix44 g;
    g.CreatePersp(0.9f, 0.6f, n, f, false);
    EXPECT_NEAR(g.TransformVector44(Vector4(0, 0, -n, 1)).z, -n, 1e-5f);

    // The tile of the whole view is the symmetric frustum; the right half spans clip x 0..1 of it.
    Matrix44 oTile;
    oTile.CreatePerspTile(0.9f, 0.6f, n, f, 0, 0, 1, 1);
    ExpectMatrixNear(oTile, g, 1e-5f);
    oTile.CreatePerspTile(0.9f, 0.6f, n, f, 0.5f, 0, 1, 1);
    const Vector4 vEdge = g.TransformVector44(Vector4(0.3f, 0.1f, -2.0f, 1.0f));
    const Vector4 vHalf = oTile.TransformVector44(Vector4(0.3f, 0.1f, -2.0f, 1.0f));
    // Stretching the right half over the full width maps x from 0 .. 1 to -1 .. 1, which is 2x -
    // 1. The tile keeps the whole height, so y stays the same.
    EXPECT_NEAR(vHalf.x / vHalf.w, 2.0f * (vEdge.x / vEdge.w) - 1.0f, 1e-5f);
    EXPECT_NEAR(vHalf.y / vHalf.w, vEdge.y / vEdge.w, 1e-5f);

    Matrix44 oStereo;
    // With the fifth argument at 0 there is no sideways shift, and the result has to fall back to
    // the plain symmetric frustum.
    oStereo.CreatePerspStereo(0.9f, 0.6f, n, f, 0.0f, 10.0f);
    ExpectMatrixNear(oStereo, g, 1e-5f);
}

TEST(Matrix44, OrthoAndOblique)
{
    Matrix44 o;
    o.CreateOrtho(Vector2(-2, -1), Vector2(2, 1), 1, 11, false);
    // The near distance 1 maps to depth -1 and the far distance 11 to 1. Under the zero-to-one
    // option below, the same distances give 0 and 1.
    ExpectNear(o.TransformVector44(Vector4(2, -1, -1, 1)), Vector4(1, -1, -1, 1), 1e-6f);
    ExpectNear(o.TransformVector44(Vector4(-2, 1, -11, 1)), Vector4(-1, 1, 1, 1), 1e-6f);
    o.CreateOrtho(Vector2(-2, -1), Vector2(2, 1), 1, 11, true);
    EXPECT_NEAR(o.TransformVector44(Vector4(0, 0, -1, 1)).z, 0.0f, 1e-6f);
    EXPECT_NEAR(o.TransformVector44(Vector4(0, 0, -11, 1)).z, 1.0f, 1e-6f);
    // Left and right coincide, so the width is 0. The x scale and offset become 0 instead of the
    // result of a division by zero.
    o.CreateOrtho(Vector2(3, -1), Vector2(3, 1), 1, 11, false);
    EXPECT_EQ(o.e[0], 0.0f);
    EXPECT_EQ(o.e[12], 0.0f);

    // With an identity view-projection, points of the plane z = -0.5 get depth -w.
    Matrix44 oIdentity, oOblique;
    oIdentity.SetIdentity();
    oOblique.CreateOblique(oIdentity, Plane(Vector3(0, 0, 1), 0.5f), false);
    // Both points satisfy z + 0.5 w = 0. The second has w = 2, which checks that the plane
    // equation is applied in homogeneous form. A depth of -w is the near limit, so the given plane
    // takes the place of the near plane.
    for (const Vector4 &v : { Vector4(0, 0, -0.5f, 1), Vector4(3, -2, -1.0f, 2) })
    {
        const Vector4 c = oOblique.TransformVector44(v);
        EXPECT_NEAR(c.z, -c.w, 1e-6f);
    }
}

TEST(Matrix44, LookAtAndBillboards)
{
    Matrix44 m;
    m.CreateLookAt(Vector3(1, 2, 3), Vector3(1, 2, -7), Vector3(0, 1, 0));
    // The matrix places an object at the eye with its z axis pointing at the target, from (1, 2,
    // 3) towards (1, 2, -7). It is not the inverse that would take world points into view space.
    ExpectNear(m.TransformVector33(Vector3(0, 0, 1)), Vector3(0, 0, -1), 1e-6f);
    ExpectNear(m.TransformVector34(Vector3(0, 0, 0)), Vector3(1, 2, 3), 0.0f);
    ExpectNear(m.TransformVector33(Vector3(0, 1, 0)), Vector3(0, 1, 0), 1e-6f);

    // The up vector is parallel to the viewing direction, so their cross product is zero. The side
    // row must stay zero and not become NaN through normalising.
    m.CreateLookAt(Vector3(0, 0, 0), Vector3(0, 5, 0), Vector3(0, 1, 0));
    ExpectNear(Vector3(m.e[0], m.e[1], m.e[2]), Vector3(0, 0, 0), 0.0f);    // degenerate side vector

    Matrix44 a, b;
    a.CreateAxisBillboardTransfo(Vector3(1, 0, 0), Vector3(0, 0, 5), Vector3(0, 1, 0), 2.0f);
    b.CreateAxisBillboardTransfo(Vector3(1, 0, 0), Vector3(0, 0, 5), Vector3(0, 1, 0), Vector3(2, 2, 2));
    // One uniform factor and three equal factors must give identical bytes.
    EXPECT_EQ(std::memcmp(a.e, b.e, sizeof(a.e)), 0);
    ExpectNear(Vector3(a.e[4], a.e[5], a.e[6]), Vector3(0, 2, 0), 1e-6f);     // the axis as given, scaled

    a.CreatePointBillboardTransfo(Vector3(0, 0, -4), Vector3(0, 0, 0), Vector3(0, 1, 0), 3.0f);
    // The z row points from the second argument towards the billboard's position: (0, 0, -4)
    // becomes the unit vector (0, 0, -1) and is scaled by 3. The translation is not scaled.
    ExpectNear(Vector3(a.e[8], a.e[9], a.e[10]), Vector3(0, 0, -3), 1e-6f);
    ExpectNear(a.GetTranslation(), Vector3(0, 0, -4), 0.0f);
}
