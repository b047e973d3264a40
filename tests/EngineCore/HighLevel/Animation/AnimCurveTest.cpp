/*
 * Exercises AnimCurve, a list of frame-stamped keys of one value type, through adding, setting,
 * evaluating, optimizing, scaling and unwinding rotations. The vector tests loop over a type table
 * and turn float lists into the matching overload, so one set of expectations covers float,
 * Vector2, Vector3 and Vector4; quaternion curves get their own cases because their keys are
 * normalised and slerped. A curve must be given its key type before keys are accepted, and several
 * tests copy a curve before a mutating call to compare it with the result.
 */
#include "EngineCore/HighLevel/Animation/AnimCurve.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Core/Vector4.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Values of every key type as float lists, so one table drives all five overloads.
struct Typed
{
    AnimCurve::KeyType eType;
    uint32_t    n;                                                  // components
};
const Typed kVectorTypes[] = {
    { AnimCurve::kKeyTypeVector3, 3 },
    { AnimCurve::kKeyTypeFloat,   1 },
    { AnimCurve::kKeyTypeVector2, 2 },
    { AnimCurve::kKeyTypeVector4, 4 },
};

// Component k gets f * (k + 1), so Fill(3, 10) is { 10, 20, 30 }. Differing components expose a
// swapped or dropped one, and since the list is linear in f, interpolating or scaling a key equals
// doing the same to f.
std::vector<float> Fill( uint32_t n, float f )
{
    std::vector<float> a(n);
    for (uint32_t k = 0; k < n; ++k) a[k] = f * float(k + 1);
    return a;
}

// n selects the overload and has to match the curve's key type, or the call returns false. v must
// hold at least n floats, because the vector constructors read from its raw pointer.
bool Add( AnimCurve &c, uint32_t n, uint32_t iFrame, const std::vector<float> &v, bool bSet = false )
{
    switch (n)
    {
    case 1:  return bSet ? c.SetKey(iFrame, v[0]) : c.AddKey(iFrame, v[0]);
    case 2:  return bSet ? c.SetKey(iFrame, Vector2(v.data())) : c.AddKey(iFrame, Vector2(v.data()));
    case 3:  return bSet ? c.SetKey(iFrame, Vector3(v.data())) : c.AddKey(iFrame, Vector3(v.data()));
    default: return bSet ? c.SetKey(iFrame, Vector4(v.data())) : c.AddKey(iFrame, Vector4(v.data()));
    }
}

// Returns what Evaluate returned. In the vector cases v is overwritten on success alone, so after
// a failure it still holds -999 rather than a plausible value from an earlier call.
bool Eval( const AnimCurve &c, uint32_t n, float x, std::vector<float> &v )
{
    v.assign(n, -999.0f);
    switch (n)
    {
    case 1:  return c.Evaluate(x, v[0]);
    case 2:  { Vector2 o; bool b = c.Evaluate(x, o); if (b) v = { o.x, o.y }; return b; }
    case 3:  { Vector3 o; bool b = c.Evaluate(x, o); if (b) v = { o.x, o.y, o.z }; return b; }
    default: { Vector4 o; bool b = c.Evaluate(x, o); if (b) v = { o.x, o.y, o.z, o.w }; return b; }
    }
}

AnimCurve Curve( AnimCurve::KeyType e )
{
    AnimCurve c;
    c.SetKeyType(e);
    return c;
}

// Lists frames in stored order without sorting, which lets callers check that insertion itself
// keeps the keys ordered.
std::vector<uint32_t> Frames( const AnimCurve &c )
{
    std::vector<uint32_t> a;
    for (uint32_t i = 0; i < c.GetKeysCount(); ++i) a.push_back(c.GetKeyFrameAt(i));
    return a;
}

} // namespace

TEST(AnimCurveTest, KeySizesPerType)
{
    // A key is a 4-byte frame followed by its float components, e.g. 4 + 3 * 4 = 16 for Vector3.
    // Raw numbers are cast to the enum so that values outside the known types are covered too: 0,
    // 6 and 255 must report size 0.
    const struct { uint8_t iType; uint8_t iSize; } aCases[] = { { 0, 0 }, { 1, 16 }, { 2, 20 }, { 3, 8 }, { 4, 12 }, { 5, 20 }, { 6, 0 }, { 255, 0 } };
    for (const auto &k : aCases)
    {
        AnimCurve c = Curve(AnimCurve::KeyType(k.iType));
        EXPECT_EQ(c.GetKeySize(), k.iSize) << int(k.iType);
        EXPECT_EQ(c.GetKeysCount(), 0u);
    }
    AnimCurve c = Curve(AnimCurve::kKeyTypeVector2);
    ASSERT_TRUE(c.AddKey(3, Vector2(1, 2)));
    ASSERT_TRUE(c.AddKey(7, Vector2(3, 4)));
    // With 12-byte Vector2 keys, key 1 starts at 12, its value follows the 4-byte frame at 16, and
    // two keys take 24 bytes.
    EXPECT_EQ(c.GetKeyOffset(1), 12u);
    EXPECT_EQ(c.GetKeyValueOffset(1), 16u);
    EXPECT_EQ(c.ComputeSystemMemoryUsed(), 24u);
    Vector2 v;
    c.GetKeyValueAt(1, v);
    EXPECT_EQ(v, Vector2(3, 4));
}

TEST(AnimCurveTest, EvaluateInterpolatesAndClampsEveryVectorType)
{
    for (const Typed &t : kVectorTypes)
    {
        AnimCurve c = Curve(t.eType);
        std::vector<float> v;
        EXPECT_FALSE(Eval(c, t.n, 1.0f, v)) << "empty curve";
        // Frames go in as 10, 0, 20 so that inserting before the first key and appending after the
        // last are both needed to reach sorted order.
        ASSERT_TRUE(Add(c, t.n, 10, Fill(t.n, 10.0f)));
        ASSERT_TRUE(Add(c, t.n, 0, Fill(t.n, 0.0f)));
        ASSERT_TRUE(Add(c, t.n, 20, Fill(t.n, 40.0f)));
        EXPECT_EQ(Frames(c), (std::vector<uint32_t>{ 0, 10, 20 }));
        // Between keys the scale is linear: x = 15 lies halfway from 10 to 20, giving 10 + 0.5 *
        // (40 - 10) = 25. Outside the keys the nearest end value holds. The fractions used are
        // exact in binary, so exact comparison works.
        const struct { float x; float fScale; } aAt[] = {
            { 5.0f, 5.0f }, { -3.0f, 0.0f }, { 0.0f, 0.0f }, { 10.0f, 10.0f }, { 15.0f, 25.0f }, { 20.0f, 40.0f }, { 1e9f, 40.0f },
        };
        for (const auto &a : aAt)
        {
            ASSERT_TRUE(Eval(c, t.n, a.x, v));
            EXPECT_EQ(v, Fill(t.n, a.fScale)) << int(t.eType) << " at " << a.x;
        }
    }
}

TEST(AnimCurveTest, EvaluateThroughAnotherTypeFails)
{
    AnimCurve c = Curve(AnimCurve::kKeyTypeVector3);
    ASSERT_TRUE(c.AddKey(0, Vector3(1, 2, 3)));
    // These start values act as markers: a failed Evaluate must leave the output alone. A single
    // key makes the curve constant, so the type has to be checked before that shortcut; a Vector4
    // read would otherwise run past the 12-byte value stored.
    float f = 7.0f;
    Quaternion q(0, 0, 0, 1);
    Vector4 v4(9, 9, 9, 9);
    EXPECT_FALSE(c.Evaluate(0.0f, f));                              // constant, yet of another type
    EXPECT_FALSE(c.Evaluate(0.0f, q));
    EXPECT_FALSE(c.Evaluate(0.0f, v4));
    EXPECT_EQ(f, 7.0f);
    EXPECT_EQ(v4, Vector4(9, 9, 9, 9));
}

TEST(AnimCurveTest, QuaternionKeysAreNormalisedAndSlerped)
{
    AnimCurve c = Curve(AnimCurve::kKeyTypeQuaternion);
    // Length 2 here and length 3 below must both read back as unit quaternions, which shows that
    // normalising happens when the key is stored, not first in Evaluate.
    ASSERT_TRUE(c.AddKey(0, Quaternion(0, 0, 0, 2)));
    Quaternion qEnd;
    qEnd.SetAxisAngle(Vector3(0, 1, 0), 2.0f);
    ASSERT_TRUE(c.AddKey(8, qEnd * 3.0f));
    Quaternion q;
    c.GetKeyValueAt(0, q);
    EXPECT_TRUE(q.IsEqualTo(Quaternion(0, 0, 0, 1), 1e-6f));
    c.GetKeyValueAt(1, q);
    EXPECT_TRUE(q.IsEqualTo(qEnd, 1e-6f));

    // Frame 2 of the span 0 to 8 gives the slerp factor 2 / 8 = 0.25.
    ASSERT_TRUE(c.Evaluate(2.0f, q));
    Quaternion qExpected;
    qExpected.Slerp(Quaternion(0, 0, 0, 1), qEnd, 0.25f);
    EXPECT_TRUE(q.IsEqualTo(qExpected, 1e-6f));
    ASSERT_TRUE(c.Evaluate(-1.0f, q));
    EXPECT_TRUE(q.IsEqualTo(Quaternion(0, 0, 0, 1), 1e-6f));
    EXPECT_FALSE(c.AddKey(4, Vector3(1, 1, 1)));                    // another value type
}

TEST(AnimCurveTest, AddAndSetKeys)
{
    AnimCurve c = Curve(AnimCurve::kKeyTypeFloat);
    AnimCurve oUntyped;
    EXPECT_FALSE(oUntyped.AddKey(0, 1.0f));
    EXPECT_FALSE(oUntyped.SetKey(0, 1.0f));
    EXPECT_FALSE(c.AddKey(0, Vector2(1, 1)));
    EXPECT_FALSE(c.SetKey(0, Vector3(1, 1, 1)));

    ASSERT_TRUE(c.AddKey(10, 1.0f));
    EXPECT_FALSE(c.AddKey(10, 2.0f));                               // frame already keyed
    ASSERT_TRUE(c.AddKey(5, 0.5f));                                 // before the first: first
    ASSERT_TRUE(c.AddKey(30, 3.0f));
    ASSERT_TRUE(c.AddKey(20, 2.0f));
    EXPECT_FALSE(c.AddKey(5, 9.0f));
    EXPECT_FALSE(c.AddKey(30, 9.0f));
    EXPECT_EQ(Frames(c), (std::vector<uint32_t>{ 5, 10, 20, 30 }));
    // Frames beyond float precision still order exactly
    ASSERT_TRUE(c.AddKey(16777217u, 5.0f));
    // 16777217 is 2^24 + 1, which a 32-bit float rounds to 16777216. Comparing frames as floats
    // would take this key for a duplicate of the one just added and refuse it; integer comparison
    // places it before.
    ASSERT_TRUE(c.AddKey(16777216u, 4.0f));
    EXPECT_FALSE(c.AddKey(16777217u, 6.0f));
    EXPECT_EQ(Frames(c), (std::vector<uint32_t>{ 5, 10, 20, 30, 16777216u, 16777217u }));

    ASSERT_TRUE(c.SetKey(20, 7.0f));                                // replaced
    ASSERT_TRUE(c.SetKey(25, 8.0f));                                // added in order
    EXPECT_EQ(Frames(c), (std::vector<uint32_t>{ 5, 10, 20, 25, 30, 16777216u, 16777217u }));
    float f = 0;
    // Index 2 is still frame 20, now with the replaced value; the new frame 25 follows at index 3.
    c.GetKeyValueAt(2, f);
    EXPECT_EQ(f, 7.0f);
    c.GetKeyValueAt(3, f);
    EXPECT_EQ(f, 8.0f);
}

TEST(AnimCurveTest, ConstantFlag)
{
    AnimCurve c = Curve(AnimCurve::kKeyTypeVector3);
    EXPECT_FALSE(c.IsConstant());
    ASSERT_TRUE(c.AddKey(0, Vector3(1, 2, 3)));
    EXPECT_TRUE(c.IsConstant());                                    // one key
    ASSERT_TRUE(c.AddKey(50, Vector3(1, 2, 3.0000005f)));
    EXPECT_TRUE(c.IsConstant());                                    // two keys equal within 1e-6
    Vector3 v;
    ASSERT_TRUE(c.Evaluate(25.0f, v));
    EXPECT_EQ(v, Vector3(1, 2, 3));                                 // the first key, no interpolation
    // SetKey has to refresh the constant flag in both directions: it clears here and returns when
    // the values match again.
    ASSERT_TRUE(c.SetKey(50, Vector3(1, 2, 4)));
    EXPECT_FALSE(c.IsConstant());                                   // two different keys
    ASSERT_TRUE(c.SetKey(50, Vector3(1, 2, 3)));
    EXPECT_TRUE(c.IsConstant());
    ASSERT_TRUE(c.AddKey(60, Vector3(1, 2, 3)));
    EXPECT_FALSE(c.IsConstant());                                   // three keys never are

    // Emptying keeps the flags, yet evaluating reads no key
    AnimCurve d = Curve(AnimCurve::kKeyTypeVector3);
    ASSERT_TRUE(d.AddKey(0, Vector3(1, 2, 3)));
    // Because the flag survives, IsConstant does not imply that a key exists. Evaluate must test
    // for emptiness before taking the constant path to the first key.
    d.Empty();
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_TRUE(d.IsConstant());
    EXPECT_FALSE(d.Evaluate(0.0f, v));
}

TEST(AnimCurveTest, OptimizeKeepsEndsAndEvaluation)
{
    // An inner key goes when both neighbours hold its value. In { 1, 2, 2, 2, 1 } that is frame 2
    // alone, since 1 and 3 each border a different value. The ramp { 0, 1, 2, 3 } keeps its keys
    // although interpolation could rebuild the inner ones.
    const struct { std::vector<float> aValues; std::vector<uint32_t> aKept; } aCases[] = {
        { { 1, 1, 1, 2 },       { 0, 2, 3 } },
        { { 1, 1 },             { 0, 1 } },
        { { 1, 1, 1, 1, 1 },    { 0, 4 } },
        { { 1, 2, 2, 2, 1 },    { 0, 1, 3, 4 } },
        { { 0, 1, 2, 3 },       { 0, 1, 2, 3 } },
    };
    for (const auto &k : aCases)
    {
        AnimCurve c = Curve(AnimCurve::kKeyTypeFloat);
        for (uint32_t i = 0; i < k.aValues.size(); ++i) ASSERT_TRUE(c.AddKey(i, k.aValues[i]));
        AnimCurve oBefore = c;
        EXPECT_TRUE(c.Optimize());
        EXPECT_EQ(Frames(c), k.aKept);
        // Samples run from one frame before the first key to one after the last, covering the
        // clamped ends as well. Steps of 0.25 add up without rounding error.
        for (float x = -1.0f; x <= float(k.aValues.size()); x += 0.25f)
        {
            float a = 0, b = 0;
            ASSERT_TRUE(oBefore.Evaluate(x, a));
            ASSERT_TRUE(c.Evaluate(x, b));
            EXPECT_EQ(a, b) << x;
        }
    }
    AnimCurve c = Curve(AnimCurve::kKeyTypeFloat);
    for (uint32_t i = 0; i < 3; ++i) ASSERT_TRUE(c.AddKey(i, 4.0f));
    // Three equal keys do not count as constant, so the flag can turn true below only if Optimize
    // recomputes it after dropping the middle key.
    EXPECT_FALSE(c.IsConstant());
    EXPECT_TRUE(c.Optimize());
    EXPECT_TRUE(c.IsConstant());                                    // two equal keys left
}

TEST(AnimCurveTest, ScalePerKeyType)
{
    for (const Typed &t : kVectorTypes)
    {
        AnimCurve c = Curve(t.eType);
        // A typed curve without keys scales successfully, whereas the untyped one at the end of
        // this test must return false.
        EXPECT_TRUE(c.Scale(2.0f)) << "no key";
        ASSERT_TRUE(Add(c, t.n, 0, Fill(t.n, 1.5f)));
        ASSERT_TRUE(Add(c, t.n, 4, Fill(t.n, -2.0f)));
        EXPECT_TRUE(c.Scale(2.0f));
        std::vector<float> v;
        ASSERT_TRUE(Eval(c, t.n, 0.0f, v));
        EXPECT_EQ(v, Fill(t.n, 3.0f));
        ASSERT_TRUE(Eval(c, t.n, 4.0f, v));
        EXPECT_EQ(v, Fill(t.n, -4.0f));
    }
    AnimCurve c = Curve(AnimCurve::kKeyTypeQuaternion);
    // Already unit length (0.36 + 0.64 = 1), so normalising on insertion barely alters it, and the
    // check after the refused Scale shows the key was left alone.
    ASSERT_TRUE(c.AddKey(0, Quaternion(0, 0.6f, 0, 0.8f)));
    EXPECT_FALSE(c.Scale(2.0f));
    Quaternion q;
    c.GetKeyValueAt(0, q);
    EXPECT_TRUE(q.IsEqualTo(Quaternion(0, 0.6f, 0, 0.8f), 1e-6f));
    AnimCurve oUntyped;
    EXPECT_FALSE(oUntyped.Scale(2.0f));
}

TEST(AnimCurveTest, MakeRotationsContinuous)
{
    const float kTwoPi = 6.2831855f;
    AnimCurve c = Curve(AnimCurve::kKeyTypeQuaternion);
    const float aAngles[] = { 3.0f, -3.0f, -2.9f, 0.5f };
    for (uint32_t i = 0; i < 4; ++i) ASSERT_TRUE(c.AddKey(i, Quaternion().SetAngles(aAngles[i], 0.0f, 0.0f)));
    AnimCurve oBefore = c;
    EXPECT_TRUE(c.MakeRotationsContinuous());

    // Each key compares with the Euler angles of the adjusted key before it: a jump above pi is
    // unwound by 2 pi
    const float aExpected[] = { 3.0f, -3.0f + kTwoPi, -2.9f, 0.5f - kTwoPi };
    Quaternion q, qExpected;
    for (uint32_t i = 0; i < 4; ++i)
    {
        c.GetKeyValueAt(i, q);
        // Untouched keys are compared with the copy taken beforehand, as rebuilding them from
        // angles could differ in the last bits; adjusted keys pass through trigonometry and get
        // the looser tolerance.
        if (i == 0 || i == 2) oBefore.GetKeyValueAt(i, qExpected);  // untouched keys stay bit for bit
        else qExpected.SetAngles(aExpected[i], 0.0f, 0.0f);
        EXPECT_TRUE(q.IsEqualTo(qExpected, i == 0 || i == 2 ? 1e-9f : 1e-5f)) << i;
    }

    // Two keys, or another key type: nothing changes, true
    AnimCurve d = Curve(AnimCurve::kKeyTypeQuaternion);
    // The same jump from 3 to -3 that is unwound in the four-key curve must stay as it is here.
    ASSERT_TRUE(d.AddKey(0, Quaternion().SetAngles(3.0f, 0, 0)));
    ASSERT_TRUE(d.AddKey(1, Quaternion().SetAngles(-3.0f, 0, 0)));
    AnimCurve oTwo = d;
    EXPECT_TRUE(d.MakeRotationsContinuous());
    d.GetKeyValueAt(1, q);
    oTwo.GetKeyValueAt(1, qExpected);
    EXPECT_TRUE(q.IsEqualTo(qExpected, 1e-7f));
    AnimCurve e = Curve(AnimCurve::kKeyTypeVector3);
    EXPECT_TRUE(e.MakeRotationsContinuous());
}
