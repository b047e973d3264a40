#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/HighLevel/Terrain/TerrainMaskMap.h"
#include "support/ByteWriter.h"
#include "support/TerrainChunkFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;

namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;

std::vector<std::string> aLines, aWarnings;
void OnMessage( int, const char *p ) { aLines.push_back(p); }
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }

// What the typed fixture may vary
struct Options
{
    uint8_t     v               = 39;
    uint32_t    iChunk0Flags    = 0x01;
    uint32_t    iTerrainFlags   = 0x134;
    uint8_t     iChunkSize      = 16;
    uint8_t     iRecordVersion  = 1;                                // geometry record of chunk 0
    bool        bTree           = true;
};

// Geometry record of a 2 x 2 map: heights as steps over a base, all normals stored
void GeometryRecord( ByteWriter &w, uint8_t iRecordVersion, uint8_t iFlags, float fBase, std::vector<uint16_t> aSteps, std::vector<int8_t> aNormals )
{
    w.U8(iRecordVersion).U8(2).U8(16).U8(iFlags).U8(7).F32(fBase).U16(4);
    const uint32_t nn = iRecordVersion == 1 ? 2 : 3;
    for (uint32_t i = 0; i < 4; ++i)
    {
        if (iFlags & 0x01) w.U8(uint8_t(aSteps[i])); else w.U16(aSteps[i]);
        for (uint32_t k = 0; k < nn; ++k) w.I8(aNormals[i * nn + k]);
    }
}

// A terrain section of two chunks along X (16 wide) with one record of every kind, each field
// present as the version v has it. At v39 it is exactly what Save writes for what it loads.
ByteWriter Section( const Options &o )
{
    const uint8_t v = o.v;
    ByteWriter w;
    w.U8(v);
    // Chunks
    w.BeginSection();
    if (v > 10) w.F32(0).F32(5).F32(0).F32(32).F32(9).F32(16);
    w.U16(2);
    if (v > 10) w.U16(2).U16(1);
    if (v > 30) w.U8(o.iChunkSize);
    if (v > 33) w.U16(512);
    if (v > 37) w.U16(256).U16(128);
    // chunk 0: heights 5.00 5.03 | 5.10 5.20 (the second row is shared with chunk 1)
    w.U32(o.iChunk0Flags).F32(8).F32(0).F32(8).F32(0).F32(5).F32(0).F32(16).F32(5.2f).F32(16);
    if (o.iRecordVersion == 1) GeometryRecord(w, 1, 0x01, 5.0f, { 0, 3, 10, 20 }, { 10, 20, -30, 40, 0, 0, 0, 0 });
    else GeometryRecord(w, 0, 0x01, 5.0f, { 0, 3, 10, 20 }, { 10, 125, 20, -30, 116, 40, 0, 127, 0, 0, 127, 0 });
    w.Str("a0").Str("n0");
    if (v > 17) w.Str("l0");
    w.U32(1).U32(0).U32(1).F32(1).F32(2).F32(3).I8(127).I8(0).I8(0).I8(0).I8(127).I8(0).I8(0).I8(0).I8(-127);
    if (v < 30) w.U8(0x80).U8(0xEE).U8(0x10).U8(0x20).U8(0x30);
    else w.U8(0x80).U8(0x10).U8(0x20).U8(0x30);
    // chunk 1: 5.10 5.20 | 9.00 8.00 as 16-bit steps
    w.U32(0).F32(24).F32(0).F32(8).F32(16).F32(5).F32(0).F32(32).F32(9).F32(16);
    GeometryRecord(w, 1, 0x02, 5.1f, { 0, 10, 390, 290 }, { 0, 0, 0, 0, 5, 6, -7, 8 });
    w.Str("a1").Str("n1");
    if (v > 17) w.Str("l1");
    w.U32(0);
    w.EndSection();
    // Geometry modifiers
    w.BeginSection().U16(1).U8(1).U8(2).U8(0);
    for (int i = 0; i < 14; ++i) w.F32(float(i) * 0.5f);
    w.U8(0).U8(0).U16(1).U16(1).U8(0).EndSection();
    // Material layers
    w.BeginSection();
    if (v > 25) w.U32(0x11223344);
    if (v > 3) w.U32(0x55667788).U32(0x99AABBCC).U32(0xDDEEFF00);
    w.U16(1).U8(0);
    if (v > 5) w.U8(1);
    w.U8(4).Str("ma").Str("mn").F32(0.5f).F32(0.25f).F32(2).F32(2);
    if (v > 6) w.F32(0.1f).F32(0.9f).F32(0.05f);
    if (v > 7) w.F32(0.06f);
    if (v > 23) w.F32(-5).F32(50).F32(1).F32(2).F32(0.3f);
    if (v > 24) w.U16(3);
    if (v < 4) w.U32(1).U32(2).U32(3);
    w.U16(1).U16(0);
    if (v > 27) w.U8(2).U8(0).U8(128).U8(255).U8(10);
    if (v > 14) w.Str("mat");
    if (v > 15) w.U8(0xFF).U8(1).U8(2).U8(3);
    w.EndSection();
    // Vegetation layers (type 2: no resource name)
    w.BeginSection().U16(1).U8(2).U8(0x04).U8(0x80).U8(0x40).U8(0x30).U8(0x20).F32(1.5f).F32(2.5f).F32(100).F32(0.5f).F32(0.75f);
    if (v > 1) w.F32(0.2f).F32(0.8f);
    if (v > 20) w.F32(0.01f).F32(0.02f);
    if (v > 36) w.F32(0.9f);
    if (v > 28) w.F32(-1).F32(99).F32(0.5f).F32(0.6f);
    if (v > 2) w.F32(0.3f).F32(1.1f);
    if (v > 19) w.F32(0.4f).F32(0.45f);
    if (v > 32) w.F32(0.65f);
    w.U16(1).U16(0);
    if (v > 26) w.U8(0);
    if (v > 35) w.Str("veg");
    w.EndSection();
    // Road layers
    if (v > 31)
    {
        w.BeginSection().U16(1).Str("road").U8(0).U8(0).Str("t0").Str("t1").F32(0.7f).U32(0x01020304).F32(2).F32(8);
        w.U16(1).U8(3).U16(2).F32(1).F32(5).F32(1).F32(30).F32(5).F32(15).U16(2).U16(0).U16(1).EndSection();
    }
    // Chunk tree: one root over the two leaves
    if (v >= 12 && o.bTree)
    {
        w.BeginSection().U16(1).U16(0).U16(3);
        w.U32(kNone).U32(kNone).U32(0x02).F32(0).F32(5).F32(0).F32(32).F32(9).F32(16).Str("ra").Str("rn");
        if (v > 17) w.Str("rl");
        w.U32(1).U32(2).U32(kNone).U32(kNone);
        w.U32(0).U32(0).U32(0x02).U32(0).U32(1).U32(0x02).EndSection();
    }
    else if (v >= 12) w.BeginSection().EndSection();
    if (v > 16) w.U32(o.iTerrainFlags);
    return w;
}

std::string Bytes( Terrain &t, bool *pResult = nullptr )
{
    File f;
    f.OpenForSave("", true);
    const bool b = t.Save(f);
    if (pResult) *pResult = b;
    std::string s(reinterpret_cast<const char *>(f.GetStream().GetData()), f.GetLength());
    f.Discard();
    return s;
}

bool LoadBytes( Terrain &t, const void *p, size_t n )
{
    File f;
    f.OpenForSave("", true);
    if (n) f.GetStream().AddData(uint32_t(n), p);
    f.Goto(0);
    const bool b = t.Load(f);
    f.Discard();
    return b;
}
bool LoadBytes( Terrain &t, const std::string &s ) { return LoadBytes(t, s.data(), s.size()); }
bool LoadBytes( Terrain &t, const ByteWriter &w ) { return LoadBytes(t, w.Ptr(), w.Size()); }

class TerrainFileTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    std::unique_ptr<Terrain> t;

    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        t = std::make_unique<Terrain>();
        aLines.clear();
        aWarnings.clear();
        Log::SetMessageCallback(OnMessage);
        Log::SetWarningCallback(OnWarning);
    }
    void TearDown( ) override
    {
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
        t.reset();
        EXPECT_EQ(k.GetObjectFactory()->GetPoolCount(), 0u);
        k.Shutdown();
    }
};

TEST_F(TerrainFileTest, TypedVersion39SectionLoadsAndSavesByteForByte)
{
    const ByteWriter w = Section(Options());
    ASSERT_TRUE(LoadBytes(*t, w));
    EXPECT_TRUE(aWarnings.empty()) << aWarnings.front();
    ASSERT_EQ(t->GetChunkCount(), 2u);
    EXPECT_EQ(t->GetChunkSize(), 16);
    EXPECT_EQ(t->GetChunkAlbedoMapSize(), 512);
    EXPECT_EQ(t->GetChunkNormalMapSize(), 256);
    EXPECT_EQ(t->GetChunkLightMapSize(), 128);
    EXPECT_EQ(t->GetFlags(), 0x134u);
    EXPECT_EQ(t->GetChunkPositionAt(1), Vector3(24, 0, 8));
    EXPECT_EQ(std::string(t->GetChunkLightMapNameAt(1).GetSafeBuffer()), "l1");
    const TerrainGeometryMap &m0 = *t->GetChunkGeometryMapAt(0), &m1 = *t->GetChunkGeometryMapAt(1);
    EXPECT_FLOAT_EQ(m0.GetHeight(1, 0), 5.03f);
    EXPECT_FLOAT_EQ(m1.GetHeight(0, 1), 9.0f);
    EXPECT_EQ(m0.GetReserved(), 7);
    EXPECT_EQ(m0.GetElement(0, 0)->aNormal[1], 125);                // trunc(sqrt(16129 - 100 - 400))
    EXPECT_EQ(m1.GetElement(1, 1)->aNormal[1], 126);                // trunc(sqrt(16129 - 25 - 36))
    EXPECT_EQ(t->GetChunkVegetationAnchorCount(0, 0), 1u);
    EXPECT_EQ(t->GetChunkVegetationAnchorPosition(0, 0, 0), Vector3(1, 2, 3));
    EXPECT_EQ(t->GetChunkVegetationAnchorColor(0, 0, 0).GetR8G8B8A8(), 0x30201080u);
    EXPECT_EQ(t->GetGeometryModifierCount(), 0u);                   // kept as bytes
    ASSERT_EQ(t->GetMaterialLayerCount(), 1u);
    EXPECT_EQ(std::string(t->GetMaterialLayerNameAt(0).GetSafeBuffer()), "mat");
    EXPECT_EQ(t->GetChunkMaterialLayerInfluenceCount(0), 1u);
    EXPECT_EQ(t->GetMaterialLayerAffectedChunkMaskMap(0, 0)->GetValue(1, 0), 128);
    EXPECT_EQ(t->GetMaterialEmissive().GetR8G8B8A8(), 0x11223344u);
    ASSERT_EQ(t->GetVegetationLayerCount(), 1u);
    ASSERT_EQ(t->GetRoadLayerCount(), 1u);
    ASSERT_EQ(t->GetRoadLayerCurveCountAt(0), 1u);
    EXPECT_EQ(t->GetRoadLayerPositionCurveAt(0, 0)->GetPointAt(1), Vector3(30, 5, 15));
    EXPECT_EQ(t->GetChunkTree()->GetNodeCount(), 3u);
    EXPECT_EQ(t->GetChunkTree()->GetNodeChunkAt(2), 1u);
    ASSERT_FALSE(aLines.empty());
    EXPECT_EQ(aLines.back(), "Terrain loaded (2 chunks, 3 nodes, 2 levels)");

    bool bSaved = false;
    const std::string s = Bytes(*t, &bSaved);
    EXPECT_TRUE(bSaved);
    EXPECT_EQ(s, w.String());
    Terrain t2;
    ASSERT_TRUE(LoadBytes(t2, s));
    EXPECT_EQ(Bytes(t2), s);
}

}  // namespace
