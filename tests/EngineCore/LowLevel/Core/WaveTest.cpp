/*
 * Checks a periodic function whose value is base plus amplitude times a shape, where the shape
 * depends on the position within the period. That position is the fractional part of phase plus
 * time times frequency. Each case builds a wave through its setters and evaluates it at chosen
 * times.
 */
#include "EngineCore/LowLevel/Core/Wave.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Corvane::EngineCore;

static Wave MakeWave( Wave::ShapeType e, float fBase, float fAmplitude, float fPhase = 0.0f, float fFrequency = 1.0f )
{
    Wave o;
    o.SetShapeType(e);
    o.SetBase(fBase);
    o.SetAmplitude(fAmplitude);
    o.SetPhase(fPhase);
    o.SetFrequency(fFrequency);
    return o;
}

// Constant shape and zero amplitude make the result 0 at any time, and the frequency also starts
// at 0.
TEST(Wave, DefaultEvaluatesToZero)
{
    Wave o;
    EXPECT_EQ(o.GetShapeType(), Wave::kShapeTypeConstant);
    EXPECT_EQ(o.Evaluate(0.37f), 0.0f);
    EXPECT_EQ(o.GetBase(), 0.0f);
    EXPECT_EQ(o.GetAmplitude(), 0.0f);
    EXPECT_EQ(o.GetPhase(), 0.0f);
    EXPECT_EQ(o.GetFrequency(), 0.0f);
}

// The triangle runs from -1 at the start to 1 at half the period, so its values span 8 to 12. The
// sawtooth runs from 0 to 1 only: at time 2.75 the position is 0.75 and the value 10 + 2 * 0.75 =
// 11.5. Its inverse uses 1 - p.
TEST(Wave, ShapesAtTheirPhasePoints)
{
    // base 10, amplitude 2, frequency 1: the value is 10 + 2 * shape(p)
    struct Case { Wave::ShapeType e; float t; float fExpected; } aCases[] = {
        { Wave::kShapeTypeConstant,     0.3f,   12.0f },
        { Wave::kShapeTypeSinus,        0.0f,   10.0f },
        { Wave::kShapeTypeSinus,        0.25f,  12.0f },
        { Wave::kShapeTypeSinus,        0.75f,  8.0f },
        { Wave::kShapeTypeTriangle,     0.0f,   8.0f },
        { Wave::kShapeTypeTriangle,     0.25f,  10.0f },
        { Wave::kShapeTypeTriangle,     0.5f,   12.0f },
        { Wave::kShapeTypeTriangle,     0.75f,  10.0f },
        { Wave::kShapeTypeSquare,       0.25f,  12.0f },
        { Wave::kShapeTypeSquare,       0.5f,   8.0f },       // p = 0.5 is already the lower half
        { Wave::kShapeTypeSquare,       1.0f,   12.0f },
        { Wave::kShapeTypeSawtooth,     0.25f,  10.5f },
        { Wave::kShapeTypeSawtooth,     2.75f,  11.5f },
        { Wave::kShapeTypeSawtoothInv,  0.25f,  11.5f },
        { Wave::kShapeTypeSawtoothInv,  0.0f,   12.0f },
        { Wave::kShapeTypeSinusNoise,   0.0f,   10.0f },
        { Wave::kShapeTypeSinusNoise,   0.125f, 10.0f + 2.0f * float(std::sin(M_PI / 4) * std::sin(M_PI / 2) * std::sin(2.5 * M_PI)) },
        { Wave::ShapeType(7),           0.3f,   10.0f },      // unknown shapes give the base
        { Wave::ShapeType(255),         0.3f,   10.0f },
    };
    // Near 10 neighbouring floats are about 1e-6 apart, so the tolerance allows roughly two steps
    // of rounding.
    for (const Case &c : aCases)
        EXPECT_NEAR(MakeWave(c.e, 10.0f, 2.0f).Evaluate(c.t), c.fExpected, 2e-6f) << int(c.e) << " at " << c.t;
}

TEST(Wave, PhaseFrequencyAndNegativeTime)
{
    // The phase is added in periods: 0.25 + 0.5 = 0.75. Below, the frequency scales time first,
    // and 0.625 * 2 = 1.25 wraps to 0.25.
    EXPECT_EQ(MakeWave(Wave::kShapeTypeSawtooth, 0.0f, 1.0f, 0.5f, 1.0f).Evaluate(0.25f), 0.75f);
    EXPECT_EQ(MakeWave(Wave::kShapeTypeSawtooth, 0.0f, 1.0f, 0.0f, 2.0f).Evaluate(0.625f), 0.25f);
    // A negative time gives a negative position in the period
    EXPECT_EQ(MakeWave(Wave::kShapeTypeSawtooth, 1.0f, 2.0f).Evaluate(-0.25f), 1.0f + 2.0f * -0.25f);
    // The position -0.75 is below 0.5 and so falls in the upper half: 1 + 2 * 1 = 3.
    EXPECT_EQ(MakeWave(Wave::kShapeTypeSquare, 1.0f, 2.0f).Evaluate(-0.75f), 3.0f);
}

TEST(Wave, CopiesTheWholeRecord)
{
    // Every field differs from its default, so one left out of the copy could show up.
    Wave a = MakeWave(Wave::kShapeTypeTriangle, 1.0f, 2.0f, 0.25f, 4.0f);
    Wave b;
    b = a;
    EXPECT_EQ(b.GetShapeType(), Wave::kShapeTypeTriangle);
    EXPECT_EQ(b.GetFrequency(), 4.0f);
    EXPECT_EQ(b.Evaluate(0.3f), a.Evaluate(0.3f));
    // The four floats take 16 bytes, which leaves 4 for the shape type and its padding.
    static_assert(sizeof(Wave) == 20);
}
