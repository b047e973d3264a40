#include "EngineCore/HighLevel/Terrain/TerrainMaskMap.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Corvane::EngineCore;

namespace {

// A 4 x 4 mask with value 10 c + 60 r at (c, r)
TerrainMaskMap Ramp( )
{
    TerrainMaskMap m;
    EXPECT_TRUE(m.SetSize(4));
    for (uint8_t r = 0; r < 4; ++r)
        for (uint8_t c = 0; c < 4; ++c) m.SetValue(c, r, uint8_t(10 * c + 60 * r));
    return m;
}

} // namespace

TEST(TerrainMaskMapTest, NoMaskIsFullWeight)
{
    TerrainMaskMap m;
    EXPECT_TRUE(m.IsEmpty());
    m.SetValue(0, 0, 7);
    m.Clear(9);
    EXPECT_EQ(m.GetValue(0, 0), 255);
    EXPECT_EQ(m.GetInterpolatedValue(0.5f, 0.5f), 1.0f);
    EXPECT_EQ(m.GetInterpolatedValue(0.0f, 1.0f), 1.0f);
}

TEST(TerrainMaskMapTest, SizeCopyAndAssignment)
{
    TerrainMaskMap m;
    ASSERT_TRUE(m.SetSize(3));
    for (uint8_t r = 0; r < 3; ++r)
        for (uint8_t c = 0; c < 3; ++c) EXPECT_EQ(m.GetValue(c, r), 0);
    m.SetValue(2, 1, 200);
    EXPECT_EQ(m.GetValue(2, 1), 200);
    EXPECT_EQ(m.GetValue(1, 2), 0);
    EXPECT_EQ(m.GetValue(3, 0), 255);                               // past the size: as no mask
    EXPECT_TRUE(m.SetSize(3));
    EXPECT_EQ(m.GetValue(2, 1), 200);
    m.Clear(17);
    EXPECT_EQ(m.GetValue(0, 0), 17);

    const TerrainMaskMap a = Ramp();
    ASSERT_TRUE(m.Copy(a));
    EXPECT_EQ(m.GetSize(), 4);
    EXPECT_EQ(m.GetValue(3, 2), 150);
    TerrainMaskMap b;
    b = a;
    EXPECT_EQ(b.GetValue(1, 3), 190);
    const TerrainMaskMap c(a);
    EXPECT_EQ(c.GetValue(2, 2), 140);
    EXPECT_TRUE(m.Copy(TerrainMaskMap()));
    EXPECT_TRUE(m.IsEmpty());
}

// Sizes 1 and 4: the fractions scale by the size (texels), not the size - 1.
TEST(TerrainMaskMapTest, InterpolatedValue)
{
    TerrainMaskMap one;
    ASSERT_TRUE(one.SetSize(1));
    one.SetValue(0, 0, 51);
    const TerrainMaskMap m = Ramp();
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const struct { const TerrainMaskMap *m; float u, v, f; } aCases[] = {
        { &one, 0.0f, 0.0f, 51.0f }, { &one, 1.0f, 1.0f, 51.0f }, { &one, 0.4f, 0.9f, 51.0f },
        { &m, 0.0f, 0.0f, 0.0f },    { &m, 1.0f, 1.0f, 210.0f },
        { &m, 1.0f, 0.0f, 30.0f },   { &m, 0.0f, 1.0f, 180.0f },       // the last column, the last row
        { &m, 0.5f, 0.0f, 20.0f },   { &m, 0.0f, 0.5f, 120.0f },       // 4 x 0.5 = texel 2
        { &m, 0.125f, 0.0f, 5.0f },  { &m, 0.125f, 0.125f, 35.0f },    // half way between texels 0 and 1
        { &m, 0.9f, 0.0f, 30.0f },   { &m, 0.8f, 0.0f, 30.0f },        // within the last texel
        { &m, -1.0f, kNaN, 0.0f },   { &m, 2.0f, 5.0f, 210.0f },       // outside 0..1: the nearest edge
    };
    for (const auto &c : aCases)
        EXPECT_FLOAT_EQ(c.m->GetInterpolatedValue(c.u, c.v), c.f / 255.0f) << int(c.m->GetSize()) << " at " << c.u << ", " << c.v;
}
