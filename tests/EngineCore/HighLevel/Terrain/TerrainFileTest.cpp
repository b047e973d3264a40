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

#include <algorithm>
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
// The tree's root textures, named by the fixtures, exist nowhere: their loader's warnings are not the file's
void OnWarning( int, const char *p )
{
    if (std::string(p).rfind("Could not load ", 0) != 0) aWarnings.push_back(p);
}

// What the typed fixture may vary
struct Options
{
    uint8_t     v               = 39;
    uint32_t    iChunk0Flags    = 0x01;
    uint32_t    iTerrainFlags   = 0x134;
    uint8_t     iChunkSize      = 16;
    uint8_t     iRecordVersion  = 1;                                // geometry record of chunk 0
    bool        bTree           = true;
    // Hostile values
    uint16_t    nChunks         = 2;
    uint32_t    nAnchors        = 1;                                // one anchor is written
    uint32_t    iAnchorKey      = 0;
    uint16_t    nChunk1Elements = 4;
    uint16_t    iMaterialChunk  = 0;
    uint16_t    nVegetationLayers = 1;
    uint16_t    nRoadPoints     = 2;
    uint16_t    iRoadChunk      = 1;
    uint32_t    iRootChild      = 1;                                // first child of the root
    uint32_t    iLeafChunk      = 1;                                // chunk of the second leaf
};

// Geometry record of a 2 x 2 map: heights as steps over a base, all normals stored
void GeometryRecord( ByteWriter &w, uint8_t iRecordVersion, uint8_t iFlags, float fBase, std::vector<uint16_t> aSteps, std::vector<int8_t> aNormals, uint16_t nElements = 4 )
{
    w.U8(iRecordVersion).U8(2).U8(16).U8(iFlags).U8(7).F32(fBase).U16(nElements);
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
    w.U16(o.nChunks);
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
    w.U32(1).U32(o.iAnchorKey).U32(o.nAnchors).F32(1).F32(2).F32(3).I8(127).I8(0).I8(0).I8(0).I8(127).I8(0).I8(0).I8(0).I8(-127);
    if (v < 30) w.U8(0x80).U8(0xEE).U8(0x10).U8(0x20).U8(0x30);
    else w.U8(0x80).U8(0x10).U8(0x20).U8(0x30);
    // chunk 1: 5.10 5.20 | 9.00 8.00 as 16-bit steps
    w.U32(0).F32(24).F32(0).F32(8).F32(16).F32(5).F32(0).F32(32).F32(9).F32(16);
    GeometryRecord(w, 1, 0x02, 5.1f, { 0, 10, 390, 290 }, { 0, 0, 0, 0, 5, 6, -7, 8 }, o.nChunk1Elements);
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
    w.U16(1).U16(o.iMaterialChunk);
    if (v > 27) w.U8(2).U8(0).U8(128).U8(255).U8(10);
    if (v > 14) w.Str("mat");
    if (v > 15) w.U8(0xFF).U8(1).U8(2).U8(3);
    w.EndSection();
    // Vegetation layers (type 2: no resource name)
    w.BeginSection().U16(o.nVegetationLayers).U8(2).U8(0x04).U8(0x80).U8(0x40).U8(0x30).U8(0x20).F32(1.5f).F32(2.5f).F32(100).F32(0.5f).F32(0.75f);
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
        w.U16(1).U8(3).U16(o.nRoadPoints).F32(1).F32(5).F32(1).F32(30).F32(5).F32(15).U16(2).U16(0).U16(o.iRoadChunk).EndSection();
    }
    // Chunk tree: one root over the two leaves
    if (v >= 12 && o.bTree)
    {
        w.BeginSection().U16(1).U16(0).U16(3);
        w.U32(kNone).U32(kNone).U32(0x02).F32(0).F32(5).F32(0).F32(32).F32(9).F32(16).Str("ra").Str("rn");
        if (v > 17) w.Str("rl");
        w.U32(o.iRootChild).U32(2).U32(kNone).U32(kNone);
        w.U32(0).U32(0).U32(0x02).U32(0).U32(o.iLeafChunk).U32(0x02).EndSection();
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

// Every gate of the section, through the typed fixture written as each version had it
TEST_F(TerrainFileTest, OlderVersionsLoadThroughTheirGates)
{
    struct Row { uint8_t v; uint32_t iStored; uint32_t iFlags; bool bRoad; };
    const Row aRows[] = {
        { 10, 0x134, 0x110, false },                                // no header, tree built, no flags: 0x10 and 0x100 set
        { 21, 0x004, 0x114, false },                                // flags read, 0x10 set, 0x100 follows it
        { 29, 0x134, 0x134, false },                                // old anchors
        { 38, 0x124, 0x024, true },                                // 0x10 clear: the stored 0x100 is cleared
        { 38, 0x014, 0x114, true },
        { 39, 0x024, 0x024, true },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(int(r.v));
        Options o;
        o.v = r.v;
        o.iTerrainFlags = r.iStored;
        o.iChunk0Flags = 0x3F;                                      // the four modified bits are cleared
        Terrain x;
        aWarnings.clear();
        ASSERT_TRUE(LoadBytes(x, Section(o)));
        EXPECT_TRUE(aWarnings.empty()) << aWarnings.front();
        ASSERT_EQ(x.GetChunkCount(), 2u);
        EXPECT_EQ(x.GetFlags(), r.iFlags);
        EXPECT_EQ(x.GetChunkGeometryModifiedFlagAt(0) || x.GetChunkLightMapModifiedFlagAt(0), false);
        EXPECT_EQ(x.GetBoundingBox().min, Vector3(0, 5, 0));
        EXPECT_EQ(x.GetBoundingBox().max, Vector3(32, 9, 16));
        EXPECT_EQ(x.GetChunkCountInX(), 2);
        EXPECT_EQ(x.GetChunkSize(), r.v > 30 ? 16 : 32);
        EXPECT_EQ(std::string(x.GetChunkLightMapNameAt(0).GetSafeBuffer()), r.v > 17 ? "l0" : "");
        EXPECT_EQ(x.GetChunkVegetationAnchorColor(0, 0, 0).GetR8G8B8A8(), 0x30201080u);
        EXPECT_EQ(x.GetChunkVegetationAnchorBasisFront(0, 0, 0), Vector3(0, 0, -1));
        EXPECT_EQ(x.GetMaterialLayerCount(), 1u);
        EXPECT_EQ(x.GetMaterialAmbient().GetR8G8B8A8(), 0x55667788u);
        EXPECT_EQ(x.GetMaterialEmissive().GetR8G8B8A8(), r.v > 25 ? 0x11223344u : 0x000000FFu);
        EXPECT_EQ(x.GetMaterialLayerAffectedChunkMaskMap(0, 0)->GetSize(), r.v > 27 ? 2 : 0);
        EXPECT_EQ(std::string(x.GetMaterialLayerNameAt(0).GetSafeBuffer()), r.v > 14 ? "mat" : "");
        EXPECT_EQ(x.GetVegetationLayerCount(), 1u);
        EXPECT_FLOAT_EQ(x.GetVegetationLayerScaleRandomFactorAt(0), r.v > 32 ? 0.65f : 0.7f);
        EXPECT_FLOAT_EQ(x.GetVegetationLayerGrassWindSpeedAt(0), 1.1f);
        EXPECT_EQ(x.GetRoadLayerCount(), r.bRoad ? 1u : 0u);
        // v10 builds its tree; the others read one root over two leaves
        if (r.v > 10) { EXPECT_EQ(x.GetChunkTree()->GetNodeCount(), 3u); EXPECT_EQ(x.GetChunkTree()->GetNodeChunkAt(0), kNone); }
        else EXPECT_GT(x.GetChunkTree()->GetNodeCount(), 0u);
        // Saved at the current version, it reloads to the same terrain and the same bytes
        const std::string s = Bytes(x);
        EXPECT_EQ(uint8_t(s[0]), 39);
        Terrain y;
        ASSERT_TRUE(LoadBytes(y, s));
        EXPECT_EQ(y.GetFlags(), r.iFlags);
        EXPECT_EQ(Bytes(y), s);
    }
}

TEST_F(TerrainFileTest, GeometryRecordVersionZeroKeepsItsThreeNormalBytes)
{
    Options o;
    o.iRecordVersion = 0;
    ASSERT_TRUE(LoadBytes(*t, Section(o)));
    const TerrainGeometryMap::Element *e = t->GetChunkGeometryMapAt(0)->GetElement(0, 0);
    EXPECT_EQ(e->aNormal[0], 10);
    EXPECT_EQ(e->aNormal[1], 125);
    EXPECT_EQ(e->aNormal[2], 20);
    EXPECT_EQ(t->GetChunkGeometryMapAt(0)->GetElement(1, 0)->aNormal[1], 116);
}

bool LoadMap( TerrainGeometryMap &m, const ByteWriter &w )
{
    File f;
    f.OpenForSave("", true);
    f.GetStream().AddData(uint32_t(w.Size()), w.Ptr());
    f.Goto(0);
    const bool b = m.Load(f);
    f.Discard();
    return b;
}

std::string SaveMap( TerrainGeometryMap &m )
{
    File f;
    f.OpenForSave("", true);
    m.Save(f);
    std::string s(reinterpret_cast<const char *>(f.GetStream().GetData()), f.GetLength());
    f.Discard();
    return s;
}

TEST(TerrainGeometryMapFile, NormalYFromTheTwoStoredBytes)
{
    struct Row { int8_t nx, nz, ny; };
    const Row aRows[] = { { 0, 0, 127 }, { 10, 20, 125 }, { 127, 0, 0 }, { -90, 90, 0 }, { -128, -128, 0 }, { 50, -60, 100 } };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(int(r.nx));
        ByteWriter w;
        w.U8(1).U8(1).U8(1).U8(0).U8(0).U16(1).F32(2.5f).I8(r.nx).I8(r.nz);
        TerrainGeometryMap m;
        ASSERT_TRUE(LoadMap(m, w));
        EXPECT_EQ(m.GetElement(0, 0)->aNormal[0], r.nx);
        EXPECT_EQ(m.GetElement(0, 0)->aNormal[1], r.ny);
        EXPECT_EQ(m.GetElement(0, 0)->aNormal[2], r.nz);
        EXPECT_FLOAT_EQ(m.GetHeight(0, 0), 2.5f);
    }
    // Refused records leave an empty map
    const std::vector<ByteWriter> aBad = {
        ByteWriter().U8(1).U8(2).U8(1).U8(0).U8(0).U16(3),          // count not size x size
        ByteWriter().U8(2).U8(1).U8(1).U8(0).U8(0).U16(1).F32(1).U8(0).U8(0),  // unknown version
        ByteWriter().U8(1).U8(2).U8(1).U8(0x01).U8(0).F32(0).U16(4).U8(0).U8(0).U8(0),  // cut short
    };
    for (const ByteWriter &w : aBad)
    {
        TerrainGeometryMap m;
        m.SetSize(3);
        EXPECT_FALSE(LoadMap(m, w));
        EXPECT_TRUE(m.IsEmpty());
    }
}

TEST(TerrainGeometryMapFile, HeightEncodingFollowsTheRange)
{
    struct Row { float h0, h1; uint8_t iFlags; uint32_t iSize; float r0, r1; };
    const Row aRows[] = {
        { 10.004f, 10.006f, 0x01, 7 + 4 + 4 * 3, 10.00f, 10.01f },  // one byte per height
        { 0.125f,  2.0f,    0x01, 7 + 4 + 4 * 3, 0.12f,  2.0f },    // an exact half goes down
        { 0.0f,    2.55f,   0x02, 7 + 4 + 4 * 4, 0.0f,   2.55f },
        { -1.0f,   654.0f,  0x02, 7 + 4 + 4 * 4, -1.0f,  654.0f },
        { 0.0f,    655.35f, 0x02, 7 + 4 + 4 * 4, 0.0f,   655.35f },
        { 0.0f,    655.36f, 0x00, 7 + 4 * 6,     0.0f,   655.36f }, // floats
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.h1);
        TerrainGeometryMap m;
        const float a[4] = { r.h0, r.h1, r.h0, r.h0 };
        ASSERT_TRUE(m.SetHeights(2, a));
        const std::string s = SaveMap(m);
        EXPECT_EQ(uint8_t(s[3]) & 0x03, r.iFlags);
        EXPECT_EQ(s.size(), r.iSize);
        EXPECT_FLOAT_EQ(m.GetHeight(1, 0), r.r1);                   // rounded in memory
        TerrainGeometryMap n;
        ASSERT_TRUE(LoadMap(n, ByteWriter().Chars(s)));
        EXPECT_NEAR(n.GetHeight(0, 0), r.r0, 1e-4f);
        EXPECT_NEAR(n.GetHeight(1, 0), r.r1, 1e-4f);
        EXPECT_EQ(SaveMap(n), s);
    }
}

// Heights 0.01 apart keep their value through saves: the step is the nearest, not the truncation
TEST(TerrainGeometryMapFile, HundredthsSurviveSaveAndReload)
{
    const double aBases[] = { 0.0, -3.7, 12.34, 100.5, 1000.25, -250.75 };
    for (double b : aBases)
    {
        SCOPED_TRACE(b);
        std::vector<float> a(18 * 18, float(b));
        for (int i = 0; i < 300; ++i) a[i] = float(b + i * 0.01);
        TerrainGeometryMap m;
        ASSERT_TRUE(m.SetHeights(18, a.data()));
        const std::string s = SaveMap(m);
        TerrainGeometryMap n;
        ASSERT_TRUE(LoadMap(n, ByteWriter().Chars(s)));
        for (int i = 0; i < 300; ++i) ASSERT_NEAR(n.GetHeight(uint8_t(i % 18), uint8_t(i / 18)), a[i], 0.001f) << i;
        EXPECT_EQ(SaveMap(n), s);
    }
}

TEST(TerrainGeometryMapFile, BorderOnlyNormalsAreRebuiltInside)
{
    TerrainGeometryMap m;
    const float a[9] = { 0, 0, 0, 0, 3, 0, 0, 0, 0 };
    ASSERT_TRUE(m.SetHeights(3, a));
    m.ComputeNormals(false);
    m.SetComputeNormalsAtLoadingTime(true);
    const std::string s = SaveMap(m);
    EXPECT_EQ(s.size(), 7u + 4 + 9 * 2 + 8 * 2);                    // words for a range of 3, eight border normals
    TerrainGeometryMap n;
    ASSERT_TRUE(LoadMap(n, ByteWriter().Chars(s)));
    for (uint8_t i = 0; i < 9; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(n.GetElement(i % 3, i / 3)->aNormal[c], m.GetElement(i % 3, i / 3)->aNormal[c]) << int(i);
}

TEST(TerrainMaskMapFile, FullMaskIsWrittenEmpty)
{
    TerrainMaskMap m;
    ASSERT_TRUE(m.SetSize(2));
    m.Clear(255);
    File f;
    f.OpenForSave("", true);
    m.Save(f);
    EXPECT_EQ(f.GetLength(), 1u);
    EXPECT_EQ(f.GetStream().GetData()[0], 0);
    EXPECT_TRUE(m.IsEmpty());
    f.Discard();
}

// Damaged records fail the load with a warning and leave the terrain empty; references to chunks
// that do not exist are dropped with a warning, and a broken tree is built from the chunks. Never a
// record read misaligned.
TEST_F(TerrainFileTest, HostileValuesFailTheLoadOrAreDroppedWithAWarning)
{
    struct Row { const char *pName; Options o; bool bLoads; uint32_t nMaterialChunks; bool bTreeRead; };
    auto With = []( auto f ) { Options o; f(o); return o; };
    const Row aRows[] = {
        { "chunk count", With([]( Options &o ) { o.nChunks = 60000; }), false, 0, false },
        { "anchor count", With([]( Options &o ) { o.nAnchors = 0x40000000; }), false, 0, false },
        { "element count", With([]( Options &o ) { o.nChunk1Elements = 5; }), false, 0, false },
        { "vegetation count", With([]( Options &o ) { o.nVegetationLayers = 5000; }), false, 0, false },
        { "road points", With([]( Options &o ) { o.nRoadPoints = 9000; }), false, 0, false },
        { "anchor key", With([]( Options &o ) { o.iAnchorKey = 7; }), true, 1, true },
        { "material chunk", With([]( Options &o ) { o.iMaterialChunk = 9; }), true, 0, true },
        { "road chunk", With([]( Options &o ) { o.iRoadChunk = 2; }), true, 1, true },
        { "tree child", With([]( Options &o ) { o.iRootChild = 3; }), true, 1, false },
        { "tree cycle", With([]( Options &o ) { o.iRootChild = 0; }), true, 1, false },
        { "leaf chunk", With([]( Options &o ) { o.iLeafChunk = 2; }), true, 1, false },
        { "chunk size 0", With([]( Options &o ) { o.iChunkSize = 0; }), true, 1, true },
        { "chunk size 255", With([]( Options &o ) { o.iChunkSize = 255; }), true, 1, true },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pName);
        Terrain x;
        aWarnings.clear();
        EXPECT_EQ(LoadBytes(x, Section(r.o)), r.bLoads);
        EXPECT_GE(aWarnings.size(), 1u);
        if (!r.bLoads)
        {
            // Nothing half made stays
            EXPECT_EQ(x.GetChunkCount(), 0u);
            EXPECT_EQ(x.GetMaterialLayerCount(), 0u);
            EXPECT_EQ(x.GetVegetationLayerCount(), 0u);
            EXPECT_EQ(x.GetRoadLayerCount(), 0u);
            EXPECT_EQ(x.GetChunkTree()->GetNodeCount(), 0u);
            continue;
        }
        EXPECT_EQ(x.GetChunkCount(), 2u);
        EXPECT_EQ(x.GetChunkSize(), r.o.iChunkSize == 16 ? 16 : 32);
        EXPECT_EQ(x.GetMaterialLayerCount(), 1u);
        EXPECT_EQ(x.GetMaterialLayerAffectedChunkCountAt(0), r.nMaterialChunks);
        EXPECT_EQ(x.GetVegetationLayerCount(), 1u);
        EXPECT_EQ(x.GetRoadLayerCount(), 1u);
        if (r.o.iAnchorKey != 0) { EXPECT_EQ(x.GetChunkVegetationAnchorCount(0, 0), 0u); }
        EXPECT_EQ(x.GetFlags(), 0x134u);                            // the sections after still read
        // A refused tree is built from the chunks
        EXPECT_GT(x.GetChunkTree()->GetNodeCount(), 0u);
        if (r.bTreeRead) { EXPECT_EQ(x.GetChunkTree()->GetNodeCount(), 3u); }
        // What was kept saves and reloads unchanged
        const std::string s = Bytes(x);
        Terrain y;
        aWarnings.clear();
        ASSERT_TRUE(LoadBytes(y, s));
        EXPECT_TRUE(aWarnings.empty()) << aWarnings.front();
        EXPECT_EQ(Bytes(y), s);
    }
}

// A vertex shared by more than two chunks (where four meet, or three when the last row is short,
// or every vertex of maps of size one) is unified pair by pair, each pair moving what the one
// before it made equal: the save leaves every copy at one height, so that what it wrote loads and
// saves again byte for byte
TEST_F(TerrainFileTest, VerticesSharedByMoreThanTwoChunksSaveAlikeTwice)
{
    struct Row { const char *pName; uint32_t nx, nChunks; uint8_t s; uint32_t iOther; };      // iOther: a chunk of size 3
    const Row aRows[] = {
        { "four meet",                  2, 4, 5, kNone },
        { "three meet (short row)",     2, 3, 5, kNone },
        { "three of one size meet",     2, 4, 5, 3 },
        { "the three past the first",   2, 4, 5, 0 },
        { "maps of size one",           3, 6, 1, kNone },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pName);
        Terrain a;
        ASSERT_TRUE(AddTestGrid(a, r.nx, (r.nChunks + r.nx - 1) / r.nx, 32.0f, r.s,
                                []( uint32_t i, uint8_t c, uint8_t b ) { return 2.45f + float(i) * 1.37f + float(c + b) * 0.25f; }));
        while (a.GetChunkCount() > r.nChunks) a.RemoveChunkAt(a.GetChunkCount() - 1);
        if (r.iOther != kNone)
        {
            ASSERT_TRUE(a.GetChunkGeometryMapAt(r.iOther)->SetSize(3));
            a.GetChunkGeometryMapAt(r.iOther)->Clear(9.0f, Vector3(0, 1, 0));
        }
        a.RebuildChunkTree();
        const std::string s1 = Bytes(a);
        // The corner of chunks 0 to 3 in each map of the grid's size
        const uint8_t e = uint8_t(r.s - 1), aC[4] = { e, e, 0, 0 }, aR[4] = { e, 0, e, 0 };
        std::vector<float> aCopies;
        for (uint32_t i = 0; i < std::min(r.nChunks, 4u); ++i)
            if (i != r.iOther) aCopies.push_back(a.GetChunkGeometryMapAt(i)->GetHeight(aC[i], aR[i]));
        ASSERT_GE(aCopies.size(), 3u);
        for (float h : aCopies) EXPECT_EQ(h, aCopies[0]);
        Terrain b;
        ASSERT_TRUE(LoadBytes(b, s1));
        EXPECT_TRUE(Bytes(b) == s1);
    }
}

// Cut at every byte, as the scene gives it (the outer section ends where the bytes do): every cut
// fails with a warning and leaves nothing
TEST_F(TerrainFileTest, SectionCutShortAtEveryByteFailsAndKeepsNothing)
{
    const ByteWriter w = Section(Options());
    for (size_t n = 0; n < w.Size(); ++n)
    {
        Terrain x;
        aWarnings.clear();
        EXPECT_FALSE(LoadBytes(x, w.Ptr(), n)) << n;
        EXPECT_FALSE(aWarnings.empty()) << n;
        EXPECT_EQ(x.GetChunkCount(), 0u) << n;
        EXPECT_EQ(x.GetVegetationLayerCount(), 0u) << n;
        Bytes(x);
    }
    Terrain x;
    EXPECT_TRUE(LoadBytes(x, w.Ptr(), w.Size()));
}

}  // namespace
