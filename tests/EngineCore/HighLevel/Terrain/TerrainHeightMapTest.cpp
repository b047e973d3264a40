#include "EngineCore/HighLevel/Terrain/TerrainHeightMap.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "support/ByteWriter.h"
#include "support/ResourceSandbox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;
using VelmoTest::ResourceSandbox;

namespace {

const float kValues[6] = { 0.5f, -1.25f, 3.0f, 1e-3f, -7.5f, 1024.0f };

// 3 x 2, unit size 5, reserved bytes 7 and 9, six values: the file as the writer must write it
ByteWriter Fixture( const char *pTag = "NcX" )
{
    ByteWriter w;
    w.Header(pTag, 0).U16(3).U16(2).U16(5).U8(7).U8(9).U32(6);
    for (float f : kValues) w.F32(f);
    return w;
}

class TerrainHeightMapTest : public ::testing::Test
{
protected:
    ~TerrainHeightMapTest( ) override { EXPECT_EQ(oBox.LoadedCount(), 0u); }

    TerrainHeightMap *Get( const std::string &sName )
    {
        return static_cast<TerrainHeightMap *>(oBox.Factory().GetResource(Resource::kTypeHeightMap, String(sName.c_str())));
    }
    TerrainHeightMap *Make( const std::string &sName )
    {
        return static_cast<TerrainHeightMap *>(oBox.Factory().CreatePersistantResource(Resource::kTypeHeightMap, String(sName.c_str())));
    }
    static std::vector<float> Values( const TerrainHeightMap *p )
    {
        std::vector<float> a;
        for (uint16_t z = 0; z < p->GetHeight(); ++z)
            for (uint16_t x = 0; x < p->GetWidth(); ++x) a.push_back(p->GetValue(x, z));
        return a;
    }

    ResourceSandbox oBox;
};

} // namespace

TEST_F(TerrainHeightMapTest, ValuesLieAlongXThenZ)
{
    TerrainHeightMap *p = Make("Grid");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetType(), Resource::kTypeHeightMap);
    EXPECT_TRUE(p->CanBeSaved());
    EXPECT_TRUE(p->IsEmpty());
    EXPECT_EQ(p->GetUnitSize(), 1);
    EXPECT_EQ(p->GetValue(0, 0), 0.0f);
    p->SetValue(0, 0, 4.0f);
    p->Clear(4.0f);
    EXPECT_EQ(p->GetValue(0, 0), 0.0f);
    EXPECT_EQ(p->GetInterpolatedValue(0.5f, 0.5f), 1.0f);
    float fMin = 0.0f, fMax = 0.0f;
    p->FindValueRange(fMin, fMax);
    EXPECT_EQ(fMin, 3.4028235e38f);
    EXPECT_EQ(fMax, -3.4028235e38f);

    ASSERT_TRUE(p->SetSize(3, 2));
    EXPECT_FALSE(p->IsEmpty());
    EXPECT_EQ(Values(p), std::vector<float>(6, 0.0f));
    for (uint16_t z = 0; z < 2; ++z)
        for (uint16_t x = 0; x < 3; ++x) p->SetValue(x, z, float(x + 3 * z));
    EXPECT_EQ(Values(p), (std::vector<float>{ 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ(p->GetValue(3, 0), 0.0f);                             // past the width
    p->SetValue(0, 2, 9.0f);
    EXPECT_TRUE(p->SetSize(3, 2));
    EXPECT_EQ(p->GetValue(2, 1), 5.0f);
    EXPECT_TRUE(p->SetUnitSize(300));
    EXPECT_EQ(p->GetUnitSize(), 300);

    // All negative: the largest is the maximum.
    p->Clear(-2.0f);
    p->SetValue(1, 1, -0.5f);
    p->SetValue(2, 0, -8.0f);
    p->FindValueRange(fMin, fMax);
    EXPECT_EQ(fMin, -8.0f);
    EXPECT_EQ(fMax, -0.5f);

    // A map 0 wide holds no value, whatever its height.
    ASSERT_TRUE(p->SetSize(0, 4));
    EXPECT_FALSE(p->IsEmpty());
    EXPECT_EQ(p->GetValue(0, 0), 0.0f);
    EXPECT_EQ(p->GetInterpolatedValue(0.5f, 0.5f), 1.0f);
    p->Release();
}

TEST_F(TerrainHeightMapTest, InterpolatedValue)
{
    TerrainHeightMap *p = Make("Four");
    ASSERT_TRUE(p->SetSize(2, 2));
    for (uint16_t i = 0; i < 4; ++i) p->SetValue(i % 2, i / 2, float(i));
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const struct { float u, v, f; } aCases[] = {
        { 0.25f, 0.25f, 1.5f },                                     // x0 = z0 = 0, tx = tz = 0.5
        { 0.0f, 0.0f, 0.0f }, { 1.0f, 0.0f, 1.0f }, { 0.0f, 1.0f, 2.0f }, { 1.0f, 1.0f, 3.0f },
        { 0.5f, 0.5f, 3.0f },                                       // texel (1, 1): the last on both axes
        { 0.25f, 0.0f, 0.5f }, { 0.0f, 0.25f, 1.0f },
        { -3.0f, kNaN, 0.0f }, { 9.0f, 0.25f, 2.0f },               // outside 0..1: the nearest edge
    };
    for (const auto &c : aCases) EXPECT_EQ(p->GetInterpolatedValue(c.u, c.v), c.f) << c.u << ", " << c.v;

    TerrainHeightMap *q = Make("Wide");
    ASSERT_TRUE(q->SetSize(256, 3));
    q->SetValue(128, 2, 8.0f);
    q->SetValue(129, 2, 16.0f);
    EXPECT_EQ(q->GetInterpolatedValue(128.5f / 256.0f, 1.0f), 12.0f);
    p->Release();
    q->Release();
}

// The file typed byte by byte: read back value by value, and written back byte for byte.
TEST_F(TerrainHeightMapTest, FileReadAndWrittenFieldByField)
{
    for (const char *pTag : { "NcX", "NcP", "NcI" })
    {
        SCOPED_TRACE(pTag);
        oBox.AddResourceFile(Resource::kTypeHeightMap, "Hill", Fixture(pTag).String());
        TerrainHeightMap *p = Get("Hill");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetWidth(), 3);
        EXPECT_EQ(p->GetHeight(), 2);
        EXPECT_EQ(p->GetUnitSize(), 5);
        EXPECT_EQ(Values(p), std::vector<float>(std::begin(kValues), std::end(kValues)));
        EXPECT_EQ(p->GetValue(1, 1), -7.5f);
        ASSERT_TRUE(p->Save());
        EXPECT_EQ(oBox.ReadResourceFile(Resource::kTypeHeightMap, "Hill"), Fixture().String());
        p->Release();
    }

    // A map made in memory saves as the same bytes.
    TerrainHeightMap *p = Make("Made");
    ASSERT_TRUE(p->SetSize(3, 2));
    p->SetUnitSize(5);
    for (uint16_t i = 0; i < 6; ++i) p->SetValue(i % 3, i / 3, kValues[i]);
    ASSERT_TRUE(p->Save());
    std::string s = Fixture().String();
    s[14] = s[15] = 0;                                              // reserved bytes: 0 in a new map
    EXPECT_EQ(oBox.ReadResourceFile(Resource::kTypeHeightMap, "Made"), s);
    EXPECT_TRUE(p->Reload());
    EXPECT_EQ(Values(p), std::vector<float>(std::begin(kValues), std::end(kValues)));

    p->Release();

    // Copies carry every field along, the reserved bytes included.
    oBox.AddResourceFile(Resource::kTypeHeightMap, "Hill", Fixture().String());
    TerrainHeightMap *q = Get("Hill");
    TerrainHeightMap *a = nullptr;
    ASSERT_TRUE(TerrainHeightMap::Create(&a));
    *a = *q;
    EXPECT_EQ(a->GetName(), String("Hill"));
    EXPECT_EQ(a->GetUnitSize(), 5);
    EXPECT_EQ(Values(a), Values(q));
    TerrainHeightMap *c = Memory::New<TerrainHeightMap>(*q);
    ASSERT_NE(c, nullptr);
    for (TerrainHeightMap *pCopy : { a, c })
    {
        oBox.AddResourceFile(Resource::kTypeHeightMap, "Hill", "");
        ASSERT_TRUE(pCopy->Save());
        EXPECT_EQ(oBox.ReadResourceFile(Resource::kTypeHeightMap, "Hill"), Fixture().String());
        pCopy->Release();
    }
    q->Release();
}

TEST_F(TerrainHeightMapTest, MalformedFilesLoadFalseAndChangeNothing)
{
    const auto Header = []( const char *pTag, uint8_t iVersion, uint16_t w, uint16_t h, uint32_t n )
    {
        ByteWriter b;
        b.Header(pTag, iVersion).U16(w).U16(h).U16(1).U8(0).U8(0).U32(n);
        return b;
    };
    const std::string sCorrupted = "Trying to load corrupted resource file 'Bad'";
    const struct { const char *pLabel; std::string sBytes; const char *pWarning; } aCases[] = {
        { "count below width x height", Header("NcX", 0, 2, 2, 3).F32(1).F32(2).F32(3).String(),                sCorrupted.c_str() },
        { "count above width x height", Header("NcX", 0, 2, 1, 3).F32(1).F32(2).F32(3).String(),                sCorrupted.c_str() },
        { "count beyond the bytes",     Header("NcX", 0, 2, 2, 4).F32(1).F32(2).F32(3).String(),                sCorrupted.c_str() },
        { "hostile count",              Header("NcX", 0, 65535, 65535, 65535u * 65535u).F32(1).String(),       sCorrupted.c_str() },
        { "truncated header",           Header("NcX", 0, 1, 1, 1).String().substr(0, 12),                        sCorrupted.c_str() },
        { "version 1",                  Header("NcX", 1, 1, 1, 1).F32(2).String(),
          "Trying to load resource file 'Bad' which has been saved in a more recent format" },
        { "wrong tag",                  Header("NcQ", 0, 1, 1, 1).F32(2).String(),                               sCorrupted.c_str() },
    };
    TerrainHeightMap *p = Make("Bad");
    ASSERT_TRUE(p->SetSize(2, 1));
    p->SetValue(1, 0, 6.0f);
    p->SetUnitSize(3);
    for (const auto &c : aCases)
    {
        SCOPED_TRACE(c.pLabel);
        oBox.AddResourceFile(Resource::kTypeHeightMap, "Bad", c.sBytes);
        ResourceSandbox::aWarnings.clear();
        EXPECT_FALSE(p->Load());
        EXPECT_EQ(ResourceSandbox::aWarnings, std::vector<std::string>{ c.pWarning });
        EXPECT_EQ(p->GetWidth(), 2);
        EXPECT_EQ(p->GetHeight(), 1);
        EXPECT_EQ(p->GetUnitSize(), 3);
        EXPECT_EQ(Values(p), (std::vector<float>{ 0.0f, 6.0f }));
    }
    // Stray bytes after the values are left alone.
    oBox.AddResourceFile(Resource::kTypeHeightMap, "Bad", Fixture().String() + "junk");
    EXPECT_TRUE(p->Load());
    EXPECT_EQ(p->GetWidth(), 3);
    p->Release();
    // Through the factory a bad file leaves nothing loaded.
    oBox.AddResourceFile(Resource::kTypeHeightMap, "Cut", Fixture().String().substr(0, 30));
    EXPECT_EQ(Get("Cut"), nullptr);
}

TEST_F(TerrainHeightMapTest, ReloadOfAVanishedFileLeavesAnEmptyMap)
{
    const std::string sPath = oBox.AddResourceFile(Resource::kTypeHeightMap, "Gone", Fixture().String());
    TerrainHeightMap *p = Get("Gone");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(std::remove(sPath.c_str()), 0);
    EXPECT_FALSE(p->Reload());
    EXPECT_EQ(p->GetWidth(), 0);
    EXPECT_EQ(p->GetHeight(), 0);
    EXPECT_TRUE(p->IsEmpty());
    EXPECT_EQ(p->GetValue(0, 0), 0.0f);
    EXPECT_EQ(p->GetInterpolatedValue(0.5f, 0.5f), 1.0f);
    p->Release();
}

TEST_F(TerrainHeightMapTest, CreateGivesAMapOfItsOwn)
{
    TerrainHeightMap *p = nullptr;
    ASSERT_TRUE(TerrainHeightMap::Create(&p));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetRefCount(), 1u);
    EXPECT_EQ(p->GetType(), Resource::kTypeHeightMap);
    p->Release();
}
