/*
 * Compares Quaternion with rotation matrices that are built separately in double precision, then
 * pins its edge cases by value. Two conventions run through the tests: the axis getters return the
 * rows of the column-vector matrix, and a * b turns by a first, so matrix products are written in
 * reverse order. Since q and -q are the same rotation, some tests align signs before comparing
 * components. The last test reads the diagnostics through a log callback.
 */
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {
// GoogleTest finds PrintTo by argument-dependent lookup, so these must stay in the namespace of
// the types they print.
static void PrintTo( const Vector3 &v, std::ostream *o ) { *o << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
static void PrintTo( const Quaternion &q, std::ostream *o ) { *o << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")"; }
} }

namespace {

// 3x3 rotation matrices built independently of the quaternion code, in double precision.
// R(k, a) rotates column vectors by a about the unit axis k by the right-hand rule.
struct Mat3
{
    double m[3][3];
    Mat3 operator*( const Mat3 &o ) const
    {
        Mat3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
        return r;
    }
    Vector3 Row( int i ) const              { return Vector3(float(m[i][0]), float(m[i][1]), float(m[i][2])); }
    Vector3 Apply( const Vector3 &v ) const // column vector: R v
    {
        return Vector3(float(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z), float(m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z),
                       float(m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z));
    }
};

// The axis may have any length except zero, since it is divided by n. For z and a quarter turn, c
// = 0 and s = t = 1, so the first column is (0, 1, 0): x turns to y.
Mat3 AxisAngle( Vector3 k, double a )
{
    const double n = std::sqrt(double(k.x) * k.x + double(k.y) * k.y + double(k.z) * k.z);
    const double x = k.x / n, y = k.y / n, z = k.z / n, c = std::cos(a), s = std::sin(a), t = 1 - c;
    return Mat3 { { { t * x * x + c,     t * x * y - s * z, t * x * z + s * y },
                    { t * x * y + s * z, t * y * y + c,     t * y * z - s * x },
                    { t * x * z - s * y, t * y * z + s * x, t * z * z + c } } };
}

// The rows that the matrix builder stores for a quaternion: its three axis getters
void ExpectRowsMatch( const Quaternion &q, const Mat3 &m, float fEps = 2e-6f )
{
    EXPECT_TRUE(q.GetXAxis().IsEqualTo(m.Row(0), fEps)) << ::testing::PrintToString(q.GetXAxis()) << " vs " << ::testing::PrintToString(m.Row(0));
    EXPECT_TRUE(q.GetYAxis().IsEqualTo(m.Row(1), fEps)) << ::testing::PrintToString(q.GetYAxis()) << " vs " << ::testing::PrintToString(m.Row(1));
    EXPECT_TRUE(q.GetZAxis().IsEqualTo(m.Row(2), fEps)) << ::testing::PrintToString(q.GetZAxis()) << " vs " << ::testing::PrintToString(m.Row(2));
}

// Exact component equality (the type itself has no ==)
::testing::AssertionResult Same( const Quaternion &a, const Quaternion &b )
{
    if (a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(a) << " vs " << ::testing::PrintToString(b);
}

// The last two axes are not unit length, so the setter's own normalizing is tested as well.
const Vector3 kAxes[] = { Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(1, 2, 3), Vector3(-0.5f, 0.2f, -1) };
const float   kAngles[] = { -2.9f, -1.0f, 0.25f, 1.5707964f, 3.1415927f };

} // namespace

TEST(Quaternion, AxisAngleMatchesMatrixAndRightHandRule)
{
    for (const Vector3 &k : kAxes)
        for (float a : kAngles)
        {
            Quaternion q;
            q.SetAxisAngle(k, a);
            EXPECT_TRUE(q.IsNormalizedEps());
            const Mat3 m = AxisAngle(k, a);
            ExpectRowsMatch(q, m);
            // TransformVector turns by the right-hand rule; the inverse gives the row-vector product v M
            const Vector3 v(0.3f, -1.2f, 2.0f);
            EXPECT_TRUE(q.TransformVector(v).IsEqualTo(m.Apply(v), 1e-5f));
            // This is v dotted with each column of m, which is the transpose applied to v. A
            // rotation's transpose is its inverse, so the inverse quaternion must agree.
            const Vector3 vRow(float(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0]),
                               float(v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1]),
                               float(v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]));
            EXPECT_TRUE(q.GetInverse().TransformVector(v).IsEqualTo(vRow, 1e-5f));
            // GetInverse negates w and GetConjugate negates x, y and z, so for a unit quaternion
            // the results differ only in overall sign and turn vectors alike.
            EXPECT_TRUE(q.GetConjugate().TransformVector(v).IsEqualTo(vRow, 1e-5f));
        }
    Quaternion q;
    q.SetAxisAngle(Vector3(0, 0, 1), 1.5707964f);
    EXPECT_TRUE(q.TransformVector(Vector3(1, 0, 0)).IsEqualTo(Vector3(0, 1, 0), 1e-6f));
}

TEST(Quaternion, ProductMatchesMatrixProduct)
{
    for (const Vector3 &ka : kAxes)
        for (const Vector3 &kb : kAxes)
        {
            Quaternion a, b;
            a.SetAxisAngle(ka, 0.7f);
            b.SetAxisAngle(kb, -2.1f);
            // The engine's matrix product A * B applies B first (row vectors): it is the plain
            // product B A of the column-vector matrices built here
            ExpectRowsMatch(a * b, AxisAngle(kb, -2.1f) * AxisAngle(ka, 0.7f), 5e-6f);
            Quaternion c = a;
            c *= b;
            EXPECT_EQ(c.x, (a * b).x);
            EXPECT_EQ(c.w, (a * b).w);
            // a * b is the Hamilton product b (x) a: turning by it turns by a first, then by b
            const Vector3 v(1, 2, 3);
            EXPECT_TRUE((a * b).TransformVector(v).IsEqualTo(b.TransformVector(a.TransformVector(v)), 1e-5f));
        }
}

TEST(Quaternion, EulerAnglesAreXThenZThenY)
{
    const float aCases[][3] = { { 0.3f, 0.2f, 0.1f }, { -1.0f, 2.0f, 0.5f }, { 2.5f, -0.4f, -1.2f } };
    for (const float *c : aCases)
    {
        Quaternion q;
        q.SetAngles(c[0], c[1], c[2]);
        // X(ax) * Z(az) * Y(ay) in the engine's order: plain product Y Z X here
        ExpectRowsMatch(q, AxisAngle(Vector3(0, 1, 0), c[1]) * AxisAngle(Vector3(0, 0, 1), c[2]) * AxisAngle(Vector3(1, 0, 0), c[0]), 5e-6f);
        // With one angle set at a time each factor is a turn about a single axis. The left factor
        // acts first, so the product turns about X, then Z, then Y.
        Quaternion qx, qy, qz;
        qx.SetAngles(c[0], 0, 0);
        qy.SetAngles(0, c[1], 0);
        qz.SetAngles(0, 0, c[2]);
        EXPECT_TRUE(q.IsEqualTo(qx * qz * qy, 1e-6f));
        EXPECT_EQ(Quaternion().SetAngles(Vector3(c[0], c[1], c[2])).x, q.x);
    }
    Vector3 v;
    Quaternion q;
    // The round trip uses small angles because several angle triples can describe one rotation,
    // and larger ones need not come back unchanged.
    EXPECT_TRUE(q.SetAngles(0.3f, 0.2f, 0.1f).GetAngles(v));
    EXPECT_TRUE(v.IsEqualTo(Vector3(0.3f, 0.2f, 0.1f), 2e-6f)) << ::testing::PrintToString(v);
    // A quarter turn about Z is a pole: X folds into Y
    q.SetAngles(0.0f, 0.0f, 1.5707964f).GetAngles(v);
    // Exact equality is meant here: the pole branch returns constants, with no rounding left over
    // from an arcsine.
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.z, 1.5707964f);
    q.SetAngles(0.0f, 0.0f, -1.5707964f).GetAngles(v);
    EXPECT_EQ(v.z, -1.5707964f);
    // r exactly 0.499 n (in float) still takes the general branch; a little more is a pole
    Quaternion(0, 0, 0x1.e09876p-1f, 1).GetAngles(v);
    // Here r = z * w is about 0.93866 and n = z * z + w * w about 1.88108, so r / n is 0.499 and
    // the sine of the Z angle is 0.998.
    EXPECT_NEAR(v.z, std::asin(0.998f), 1e-4f);
    Quaternion(0, 0, 0.95f, 1).GetAngles(v);
    // Now r = 0.95 and n = 1.9025, a ratio of about 0.49934. That is over the limit, so the result
    // snaps to a quarter turn.
    EXPECT_EQ(v.z, 1.5707964f);
}

TEST(Quaternion, YawPitchRoll)
{
    const float aCases[][3] = { { 0.5f, 0.3f, 0.2f }, { -2.0f, -0.7f, 0.4f }, { 2.8f, 1.2f, -1.0f }, { 0.0f, 0.0f, 0.0f } };
    for (const float *c : aCases)
    {
        Quaternion q;
        q.SetYawPitchRoll(c[0], c[1], c[2]);
        // Y(yaw) * X(pitch) * Z(roll) in the engine's order: plain product Z X Y here
        ExpectRowsMatch(q, AxisAngle(Vector3(0, 0, 1), c[2]) * AxisAngle(Vector3(1, 0, 0), c[1]) * AxisAngle(Vector3(0, 1, 0), c[0]), 5e-6f);
        float fYaw, fPitch, fRoll;
        EXPECT_TRUE(q.GetYawPitchRoll(fYaw, fPitch, fRoll));
        EXPECT_NEAR(fYaw, c[0], 1e-3f);
        EXPECT_NEAR(fPitch, c[1], 1e-3f);
        // Only the size of the roll is compared; the sign is left open.
        EXPECT_NEAR(std::fabs(fRoll), std::fabs(c[2]), 1e-3f);
    }
    // Upside down: every angle 0
    Quaternion q;
    q.SetAxisAngle(Vector3(1, 0, 0), 3.0f);
    // The outputs start at 1 so that the zeros below prove they were written. The 3.0 radian tilt
    // leaves the Y axis with an up component of cos 3, about -0.99.
    float fYaw = 1, fPitch = 1, fRoll = 1;
    EXPECT_TRUE(q.GetYawPitchRoll(fYaw, fPitch, fRoll));
    EXPECT_EQ(fYaw, 0.0f);
    EXPECT_EQ(fPitch, 0.0f);
    EXPECT_EQ(fRoll, 0.0f);
    // A half-turn roll also leaves the frame upside down
    q.SetYawPitchRoll(0.4f, 0.0f, 3.1415927f);
    fYaw = fPitch = fRoll = 1;
    EXPECT_TRUE(q.GetYawPitchRoll(fYaw, fPitch, fRoll));
    // The yaw of 0.4 that went in is dropped too: an upside-down frame reports zeros and still
    // returns true.
    EXPECT_EQ(fYaw, 0.0f);
    EXPECT_EQ(fRoll, 0.0f);
    // Straight up never gives a non-number
    q.SetYawPitchRoll(0.0f, 1.5707964f, 0.0f);
    EXPECT_TRUE(q.GetYawPitchRoll(fYaw, fPitch, fRoll));
    EXPECT_FALSE(std::isnan(fYaw) || std::isnan(fPitch) || std::isnan(fRoll));
    EXPECT_NEAR(fPitch, 1.5707964f, 1e-3f);
}

TEST(Quaternion, AxisAngleEdgeCases)
{
    Quaternion q;
    EXPECT_TRUE(q.SetAxisAngle(Vector3(0, 0, 0), 1.0f).IsNeutral());
    // An axis this short counts as having no direction, so the result is the neutral rotation and
    // not a division by a tiny length.
    EXPECT_TRUE(q.SetAxisAngle(Vector3(0.0009f, 0, 0), 1.0f).IsNeutral());
    q.SetAxisAngle(Vector3(0, 0, 2), 3.1415927f);
    Quaternion r;
    r.SetAxisAngle(Vector3(0, 0, 1), 3.1415927f);
    // The axis of length 2 is normalized first; then z = sin(pi / 2) = 1 and w = cos(pi / 2),
    // close to 0.
    EXPECT_EQ(q.z, 1.0f);
    EXPECT_NEAR(q.w, 0.0f, 1e-7f);
    EXPECT_TRUE(q.IsEqualTo(r, 1e-7f));

    Vector3 vAxis(0, 0, 0);
    float fAngle = 5.0f;
    // No turn has no axis, so the call returns false with angle 0. A zero vAxis is replaced by (0,
    // 1, 0), while the nonzero one passed further down is kept.
    EXPECT_FALSE(Quaternion(0, 0, 0, 1).GetAxisAngle(vAxis, fAngle));
    EXPECT_EQ(fAngle, 0.0f);
    EXPECT_EQ(vAxis, Vector3(0, 1, 0));
    vAxis.Set(1, 0, 0);
    EXPECT_FALSE(Quaternion(0, 0, 0, 1).GetAxisAngle(vAxis, fAngle));
    EXPECT_EQ(vAxis, Vector3(1, 0, 0));

    q.SetAxisAngle(Vector3(1, 2, 3), 1.25f);
    EXPECT_TRUE(q.GetAxisAngle(vAxis, fAngle));
    EXPECT_NEAR(fAngle, 1.25f, 1e-6f);
    EXPECT_TRUE(vAxis.IsEqualTo(Vector3(1, 2, 3).Normalized(), 1e-6f));
}

TEST(Quaternion, SetAxisInvertsTheAxisGetters)
{
    // Every branch: trace positive, and the largest diagonal element on X, Y and Z
    const struct { Vector3 k; float a; } aCases[] = {
        { Vector3(1, 2, 3), 0.5f }, { Vector3(1, 0, 0), 3.0f }, { Vector3(0, 1, 0), 3.0f }, { Vector3(0, 0, 1), 3.0f },
        { Vector3(1, 1, 0), 3.1415927f }, { Vector3(0.2f, -1, 0.3f), 2.8f },
    };
    // The trace is 1 + 2 cos a: about 2.76 for a = 0.5 but -0.98 for a = 3.0. Once it is negative,
    // the largest diagonal element picks the branch.
    for (const auto &c : aCases)
    {
        Quaternion q;
        q.SetAxisAngle(c.k, c.a);
        Quaternion r;
        r.SetAxis(q.GetXAxis(), q.GetYAxis(), q.GetZAxis());
        // The axes fix the quaternion only up to sign. The signs of w are compared first, and when
        // r.w is exactly 0 the vector parts decide.
        if (r.w * q.w < 0.0f || (r.w == 0.0f && r.x * q.x + r.y * q.y + r.z * q.z < 0.0f)) r.Neg();
        EXPECT_TRUE(r.IsEqualTo(q, 2e-6f)) << ::testing::PrintToString(r) << " vs " << ::testing::PrintToString(q);
    }
}

TEST(Quaternion, SlerpAndLerp)
{
    Quaternion q;
    q.SetAxisAngle(Vector3(1, 2, 3), 1.1f);
    Quaternion qNeg = q;
    qNeg.Neg();
    for (float t : { 0.0f, 0.3f, 0.5f, 1.0f })
    {
        Quaternion r;
        // q and qNeg are the same rotation, so the short way between them has no length and every
        // t must give q, even t = 1.
        r.Slerp(q, qNeg, t);
        EXPECT_TRUE(r.IsEqualTo(q, 1e-6f)) << t;
    }
    Quaternion qId(0, 0, 0, 1), q90, q45, r;
    q90.SetAxisAngle(Vector3(0, 1, 0), 1.5707964f);
    q45.SetAxisAngle(Vector3(0, 1, 0), 0.7853982f);
    EXPECT_TRUE(r.Slerp(qId, q90, 0.5f).IsEqualTo(q45, 1e-6f));
    EXPECT_TRUE(r.Slerp(qId, q90, 0.0f).IsEqualTo(qId, 1e-7f));
    // The plain midpoint is about (0, 0.354, 0, 0.854) with length 0.924. It equals q45, about (0,
    // 0.383, 0, 0.924), only after normalizing.
    EXPECT_TRUE(r.Lerp(qId, q90, 0.5f).IsEqualTo(q45, 1e-6f));
    // Slerp may write into one of its inputs
    r = qId;
    EXPECT_TRUE(r.Slerp(r, q90, 0.5f).IsEqualTo(q45, 1e-6f));
    // Lerp does not flip the sign: it blends through the longer arc
    EXPECT_TRUE(r.Lerp(q, qNeg, 0.25f).IsEqualTo(q, 1e-6f));

    Quaternion s = q90;
    // Scale multiplies the turning angle, not the components: half of a quarter turn is q45.
    s.Scale(0.5f);
    EXPECT_TRUE(s.IsEqualTo(q45, 1e-6f));
    s = q90;
    s.Neg();
    // The negated quaternion still stands for a quarter turn, so doubling must reach the half
    // turn.
    s.Scale(2.0f);
    Quaternion q180;
    q180.SetAxisAngle(Vector3(0, 1, 0), 3.1415927f);
    EXPECT_TRUE(s.IsEqualTo(q180, 1e-6f));
}

TEST(Quaternion, ArithmeticEdgeCases)
{
    Quaternion q(0.6f, 0, 0, 0.8f);
    // A divisor of zero or close to it leaves the value unchanged, so no infinities arise.
    EXPECT_TRUE(Same(q / 0.0f, q));
    EXPECT_TRUE(Same(q / 1e-7f, q));
    EXPECT_TRUE(Same(q / 2.0f, Quaternion(0.3f, 0, 0, 0.4f)));
    // Inversion flips w and keeps x, y and z; callers comparing components must not expect the
    // conjugate's signs.
    EXPECT_TRUE(Same(Quaternion(q).Invert(), Quaternion(0.6f, 0, 0, -0.8f)));
    EXPECT_TRUE(Same(q.GetInverse(), Quaternion(0.6f, 0, 0, -0.8f)));
    EXPECT_TRUE(Same(q.GetConjugate(), Quaternion(-0.6f, 0, 0, 0.8f)));
    EXPECT_TRUE(Same(Quaternion(1, 2, 3, 4) - Quaternion(5, 7, 9, 11), Quaternion(4, 5, 6, 7)));  // right minus left
    EXPECT_TRUE(Same(Quaternion(1, 2, 3, 4) + Quaternion(5, 7, 9, 11), Quaternion(6, 9, 12, 15)));
    EXPECT_TRUE(Same(Quaternion(0, 0, 0, 0).Normalize(), Quaternion(0, 0, 0, 0)));
    // Lengths this small are left alone, just like zero.
    EXPECT_TRUE(Same(Quaternion(0.0005f, 0, 0, 0).Normalize(), Quaternion(0.0005f, 0, 0, 0)));
    EXPECT_TRUE(Quaternion(0, 3, 0, 4).Normalize().IsEqualTo(Quaternion(0, 0.6f, 0, 0.8f), 1e-7f));
    EXPECT_EQ(Quaternion(0, 3, 0, 4).SqrMagnitude(), 25.0f);
    EXPECT_EQ(Quaternion(0, 3, 0, 4).Magnitude(), 5.0f);
    EXPECT_TRUE(Quaternion(0, 0, 0, -1).IsNeutral());
    // The exact test rejects any nonzero vector part, however small; the Eps form below accepts
    // 5e-7.
    EXPECT_FALSE(Quaternion(0, 0, 1e-30f, 1).IsNeutral());
    EXPECT_TRUE(Quaternion(5e-7f, 0, 0, -0.9999995f).IsNeutralEps());
    // The comparison is strict, so even a difference of 0 fails a tolerance of 0.
    EXPECT_FALSE(q.IsEqualTo(q, 0.0f));
    // Components are compared, not rotations: x alone differs by 1.2 here.
    EXPECT_FALSE(q.IsEqualTo(Quaternion(q).Neg(), 0.1f));
    // Halves round away from zero: -0.125 becomes -0.13.
    EXPECT_TRUE(Same(Quaternion(0.123f, -0.125f, 2.5f, 1.0f).Round(2), Quaternion(0.12f, -0.13f, 2.5f, 1.0f)));
    const float a[4] = { 1, 2, 3, 4 };
    EXPECT_TRUE(Same(Quaternion(a), Quaternion(1, 2, 3, 4)));
    EXPECT_EQ(static_cast<const float *>(q)[3], 0.8f);
}

namespace {
std::string sLastMessage;
int iMessageCount = 0;
// Keeps the last text and a running count; the int argument is ignored.
void Capture( int, const char *p ) { sLastMessage = p; ++iMessageCount; }
}

TEST(Quaternion, DiagnosticsLog)
{
    Log::SetMessageCallback(Capture);
    Quaternion(1, 2, 3, 4).DebugPrint();
    EXPECT_EQ(sLastMessage, "1.000000 2.000000 3.000000 4.000000");
    // Drops the DebugPrint message from the count, which must cover TestValidity alone.
    iMessageCount = 0;
    EXPECT_TRUE(Quaternion::TestValidity());
    EXPECT_EQ(sLastMessage.rfind("Errors : ", 0), 0u);
    EXPECT_NE(sLastMessage.find("/139968 "), std::string::npos);
    // The number starts after the 9 characters of "Errors : " and stoi stops at the slash. One
    // message per error plus this summary gives the - 1: with no errors, one message and 0.
    EXPECT_EQ(std::stoi(sLastMessage.substr(9)), iMessageCount - 1);
    // The callback is shared by the whole log, so it is removed to keep later tests from writing
    // into these variables.
    Log::SetMessageCallback(nullptr);
}
