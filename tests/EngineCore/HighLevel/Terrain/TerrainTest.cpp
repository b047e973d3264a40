/*
 * Exercises Terrain against a Kernel started in client mode, from default values to grid layout,
 * influences, anchors, reference counts, copying and searches. The fixture starts the kernel, then
 * creates one terrain per test, and undoes both in reverse order, because the terrain's chunk
 * objects live in the kernel's object pool. Influences are stored on two sides, a key list per
 * chunk and an affected-chunk list with masks per layer, so tests that remove or swap things pass
 * the terrain to a shared check that both sides agree. A randomized test runs the same operations
 * beside a simple model built from ids. Tests that create resources or models hold one reference
 * of their own and compare counts to see what the terrain holds.
 */
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Model/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"
#include "EngineCore/HighLevel/Terrain/TerrainMaskMap.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Curve3.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include "support/HangBound.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>


#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <utility>
#include <vector>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {
// Gives the tests a way to call Object::SetParent on a chunk's object. It must stay in the
// engine's namespace: moved into the anonymous namespace below, it would become a different type
// with a different qualified name.
struct ObjectTestAccess
{
    // bKeepGlobal decides what survives the change of parent. The placement test passes false when
    // attaching a chunk and true when detaching it.
    static void SetParent( Object &o, Object *p, bool bKeepGlobal ) { o.SetParent(p, bKeepGlobal); }
};
}} // namespace Corvane::EngineCore

namespace {

// Each test gets a new fixture, hence a new terrain with no chunks or layers. A test that takes
// extra objects from the kernel's pool has to release them itself before TearDown counts the pool.
class TerrainTest : public ::testing::Test
{
protected:
    // Bound when the fixture is constructed, before SetUp calls Init, so it may be stored here but
    // not used for kernel services until SetUp has run.
    Kernel &k = *Kernel::GetInstance();
    // Held by pointer so that its lifetime can be shorter than the fixture's: it is created after
    // Init, and some tests destroy it early to look at reference counts afterwards.
    std::unique_ptr<Terrain> t;

    void SetUp( ) override
    {
        // A fatal failure here returns before the terrain is created, and GoogleTest then skips
        // the test body.
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        t = std::make_unique<Terrain>();
    }
    void TearDown( ) override
    {
        // Must come before the pool count and before Shutdown, since the terrain still owns its
        // chunk objects until it is destroyed. For a test that has already reset the pointer this
        // does nothing.
        t.reset();
        EXPECT_EQ(k.GetObjectFactory()->GetPoolCount(), 0u);       // every chunk object went back
        k.Shutdown();
    }

    // Adds a chunk with the given box and returns its index. It changes the chunk's box alone: the
    // grid counts and the terrain's box follow only after RebuildChunkTree or a recount in
    // UpdateChunkBoundingBoxAt. The checks here are EXPECT because GoogleTest's ASSERT macros need
    // a function that returns void.
    uint32_t Chunk( const Box &b )
    {
        uint32_t i = 99;
        EXPECT_TRUE(t->AddChunk(i));
        t->SetChunkBoundingBoxAt(i, b);
        return i;
    }
    // A square cell in X and Z with heights 0 to 8. Cell(32, 0) spans X 32 to 64 and Z 0 to 32, so
    // it touches Cell(0, 0) edge to edge.
    static Box Cell( float x, float z, float w = 32.0f ) { return Box(Vector3(x, 0.0f, z), Vector3(x + w, 8.0f, z + w)); }
    // Packs a colour into one integer with red in the top byte and alpha in the lowest, so opaque
    // red compares as 0xFF0000FF and a mismatch in one channel shows in the failure text.
    static uint32_t Rgba( const GFXColor &c ) { return c.GetR8G8B8A8(); }
    // The returned resource carries one reference that belongs to the caller, who must release it.
    // The counts of 2 expected after handing it to a terrain are this one plus the terrain's.
    static Resource *Named( uint32_t iType, const char *pName ) { return Resource::GetFactory()->CreatePersistantResource(iType, String(pName)); }
};

// The two sides of every material and vegetation influence agree, with one mask per affected chunk
void ExpectInvariant( Terrain &t )
{
    // Layers are walked from the outside and compared with every chunk, so a missing entry is
    // found on whichever side lacks it.
    for (uint32_t l = 0; l < t.GetMaterialLayerCount(); ++l)
    {
        std::set<uint32_t> aAffected;
        for (uint32_t k = 0; k < t.GetMaterialLayerAffectedChunkCountAt(l); ++k) aAffected.insert(t.GetMaterialLayerAffectedChunkAt(l, k));
        // The set drops repeats, so equal sizes prove that the layer lists no chunk twice.
        EXPECT_EQ(aAffected.size(), t.GetMaterialLayerAffectedChunkCountAt(l));
        for (uint32_t c = 0; c < t.GetChunkCount(); ++c)
        {
            bool bKey = false;
            // The chunk's keys are scanned in full and not looked up by position, because their
            // order need not follow the layer order.
            for (uint32_t k = 0; k < t.GetChunkMaterialLayerInfluenceCount(c); ++k) bKey |= t.GetChunkMaterialLayerInfluenceAt(c, k) == l;
            EXPECT_EQ(bKey, aAffected.count(c) == 1) << "material layer " << l << " chunk " << c;
            // The mask getter doubles as a membership test: it must give a mask for an affected
            // chunk and null for the others.
            EXPECT_EQ(t.GetMaterialLayerAffectedChunkMaskMap(l, c) != nullptr, aAffected.count(c) == 1);
        }
        // The loop above visits existing chunks only. An index left behind by a removed last chunk
        // would pass it unseen, so the range is checked separately.
        for (uint32_t c : aAffected) EXPECT_LT(c, t.GetChunkCount());
    }
    // The same two-way comparison for vegetation, whose chunk-side keys also carry the anchor
    // lists.
    for (uint32_t l = 0; l < t.GetVegetationLayerCount(); ++l)
    {
        std::set<uint32_t> aAffected;
        for (uint32_t k = 0; k < t.GetVegetationLayerAffectedChunkCountAt(l); ++k) aAffected.insert(t.GetVegetationLayerAffectedChunkAt(l, k));
        EXPECT_EQ(aAffected.size(), t.GetVegetationLayerAffectedChunkCountAt(l));
        for (uint32_t c = 0; c < t.GetChunkCount(); ++c)
        {
            bool bKey = false;
            for (uint32_t k = 0; k < t.GetChunkVegetationLayerInfluenceCount(c); ++k) bKey |= t.GetChunkVegetationLayerInfluenceAt(c, k) == l;
            EXPECT_EQ(bKey, aAffected.count(c) == 1) << "vegetation layer " << l << " chunk " << c;
            EXPECT_EQ(t.GetVegetationLayerAffectedChunkMaskMap(l, c) != nullptr, aAffected.count(c) == 1);
        }
    }
    // The opposite range check: a key at or above the layer count matches no l in the loops above,
    // so it would go unnoticed there.
    for (uint32_t c = 0; c < t.GetChunkCount(); ++c)
    {
        for (uint32_t k = 0; k < t.GetChunkMaterialLayerInfluenceCount(c); ++k) EXPECT_LT(t.GetChunkMaterialLayerInfluenceAt(c, k), t.GetMaterialLayerCount());
        for (uint32_t k = 0; k < t.GetChunkVegetationLayerInfluenceCount(c); ++k) EXPECT_LT(t.GetChunkVegetationLayerInfluenceAt(c, k), t.GetVegetationLayerCount());
    }
}

// Pins the values a new terrain starts with and those of the first element of each kind. They are
// literals on purpose: changing a default in the engine has to show up here.
TEST_F(TerrainTest, DefaultsOfTheTerrainItsChunksLayersAndModifiers)
{
    EXPECT_EQ(Rgba(t->GetMaterialEmissive()), 0x000000FFu);
    EXPECT_EQ(Rgba(t->GetMaterialAmbient()), 0x404040FFu);
    EXPECT_EQ(Rgba(t->GetMaterialDiffuse()), 0x808080FFu);
    EXPECT_EQ(Rgba(t->GetMaterialSpecular()), 0x000000FFu);
    EXPECT_EQ(t->GetChunkSize(), 32);
    EXPECT_EQ(t->GetTextureFilteringMode(), 1);
    EXPECT_EQ(t->GetChunkAlbedoMapSize(), 1024);
    EXPECT_EQ(t->GetChunkNormalMapSize(), 1024);
    EXPECT_EQ(t->GetChunkLightMapSize(), 1024);
    EXPECT_EQ(t->GetFlags(), 0u);
    EXPECT_EQ(t->GetNodeScreenSizeThreshold(), 0.5f);
    // The chunk tree keeps its own threshold. It has to start equal to the terrain's and, as the
    // 0.25 below shows, follow the terrain's setter.
    EXPECT_EQ(t->GetChunkTree()->GetNodeScreenSizeThreshold(), 0.5f);
    EXPECT_EQ(t->GetChunkTree()->GetTerrain(), t.get());
    EXPECT_EQ(t->GetChunkTree()->GetTextureFileExtension(), String(".dds"));
    EXPECT_EQ(t->GetLoadingProgress(), 0.0f);
    ASSERT_NE(t->GetChunkTree()->GetNodeMaterial(), nullptr);
    // Only these four bits are required. Masking before the comparison lets the node material
    // carry further flags without failing.
    const uint32_t iNodeFlags = 0x800 | 0x2000 | 0x4000 | 0x10000;
    EXPECT_EQ(t->GetChunkTree()->GetNodeMaterial()->GetFlags() & iNodeFlags, iNodeFlags);
    EXPECT_EQ(t->GetChunkCountInX(), 0);
    EXPECT_EQ(t->GetBoundingBox().max, Vector3(0.0f));
    EXPECT_TRUE(t->GetDatasURL().IsEmpty());
    t->SetNodeScreenSizeThreshold(0.25f);
    EXPECT_EQ(t->GetChunkTree()->GetNodeScreenSizeThreshold(), 0.25f);

    // Starts at a value no first index can have, so reading 0 afterwards proves that AddChunk
    // wrote it.
    uint32_t i = 99;
    ASSERT_TRUE(t->AddChunk(i));
    EXPECT_EQ(i, 0u);
    // A new chunk has a placeholder box, a cube of side 32 centred on the origin, until a test or
    // a caller sets the real one.
    EXPECT_EQ(t->GetChunkBoundingBoxAt(0).min, Vector3(-16.0f));
    EXPECT_EQ(t->GetChunkBoundingBoxAt(0).max, Vector3(16.0f));
    Object *o = t->GetChunkObjectAt(0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetType(), uint32_t(Object::kTypeShape | Object::kTypeCollider));
    // One reference, held by the terrain; GetChunkObjectAt does not add another, so the caller has
    // nothing to release.
    EXPECT_EQ(o->GetRefCount(), 1u);
    EXPECT_FALSE(t->GetChunkGeometryModifiedFlagAt(0) || t->GetChunkAlbedoMapModifiedFlagAt(0) || t->GetChunkNormalMapModifiedFlagAt(0) || t->GetChunkLightMapModifiedFlagAt(0));
    EXPECT_EQ(t->GetChunkMeshAt(0), nullptr);
    // Index 1 is one past the only chunk. The getters answer a missing index with null, so callers
    // have to test the pointer.
    EXPECT_EQ(t->GetChunkGeometryMapAt(1), nullptr);
    EXPECT_EQ(t->GetChunkObjectAt(1), nullptr);

    ASSERT_TRUE(t->AddMaterialLayer(i));
    EXPECT_TRUE(t->IsMaterialLayerEnabledAt(0));
    EXPECT_EQ(Rgba(t->GetMaterialLayerColorAt(0)), 0xFFFFFFFFu);
    EXPECT_EQ(t->GetMaterialLayerUVScaleAt(0).x, 1.0f);
    EXPECT_EQ(t->GetMaterialLayerHeightMinAt(0), -10000.0f);
    EXPECT_EQ(t->GetMaterialLayerHeightMaxAt(0), 10000.0f);
    EXPECT_EQ(t->GetMaterialLayerSlopeMaxAt(0), 1.0f);
    ASSERT_TRUE(t->AddVegetationLayer(i));
    EXPECT_EQ(t->GetVegetationLayerTypeAt(0), 0);
    EXPECT_EQ(t->GetVegetationLayerGrassTextureFilteringModeAt(0), 1);
    EXPECT_EQ(Rgba(t->GetVegetationLayerGrassColorAt(0)), 0x808080FFu);
    EXPECT_EQ(t->GetVegetationLayerScaleRandomFactorAt(0), 0.7f);
    EXPECT_EQ(t->GetVegetationLayerGrassDensityAt(0), 0.5f);
    EXPECT_EQ(t->GetVegetationLayerGrassWindAmplitudeAt(0), 0.2f);
    EXPECT_EQ(t->GetVegetationLayerGrassSlopeInfluenceAt(0), 1.0f);
    EXPECT_EQ(t->GetVegetationLayerGrassHeightMinAt(0), -10000.0f);
    EXPECT_EQ(t->GetVegetationLayerMaxVisibleAnchorsAt(0), 1000000u);
    ASSERT_TRUE(t->AddRoadLayer(i));
    EXPECT_EQ(t->GetRoadLayerInnerWidthAt(0), 2.0f);
    EXPECT_EQ(t->GetRoadLayerOuterWidthAt(0), 8.0f);
    EXPECT_TRUE(t->IsRoadLayerEnabledAt(0));
    ASSERT_TRUE(t->AddGeometryModifier(i));
    EXPECT_TRUE(t->IsGeometryModifierEnabledAt(0));
    EXPECT_EQ(t->GetGeometryModifierAmountAt(0), 1.0f);
    EXPECT_EQ(t->GetGeometryModifierSoftnessAt(0), 0.5f);
    EXPECT_EQ(t->GetGeometryModifierHeightMinAt(0), 1.17549435e-38f);
    EXPECT_EQ(t->GetGeometryModifierHeightMaxAt(0), 3.4028235e38f);
    EXPECT_EQ(t->GetGeometryModifierDotMinAt(0), 1.17549435e-38f);
    EXPECT_EQ(t->GetGeometryModifierDotMaxAt(0), 3.4028235e38f);
    // Slot 7 is the last parameter and slot 1 the last resource, so both ends of the arrays are
    // shown to start cleared.
    EXPECT_EQ(t->GetGeometryModifierParameterAt(0, 7), 0.0f);
    EXPECT_EQ(t->GetGeometryModifierResourceAt(0, 1), nullptr);
}

TEST_F(TerrainTest, FlagsByTheirBitsAndEnabledStatesInverted)
{
    // Each row pairs a setter and a getter with the one bit they must share. A new flag is covered
    // by adding a row.
    const struct { void (Terrain::*Set)( bool ); bool (Terrain::*Get)( ) const; uint32_t iBit; } aFlags[] = {
        { &Terrain::SetStaticLightingReceiver,      &Terrain::IsStaticLightingReceiver,     0x02 },
        { &Terrain::SetDynamicShadowReceiver,       &Terrain::IsDynamicShadowReceiver,      0x04 },
        { &Terrain::SetDynamicShadowCaster,         &Terrain::IsDynamicShadowCaster,        0x08 },
        { &Terrain::SetDynamicLightingReceiver,     &Terrain::IsDynamicLightingReceiver,    0x10 },
        { &Terrain::SetCollider,                    &Terrain::IsCollider,                   0x20 },
        { &Terrain::SetComputeNormalsAtLoadingTime, &Terrain::ComputeNormalsAtLoadingTime,  0x40 },
        { &Terrain::SetExcludeTexturesFromPack,     &Terrain::ExcludeTexturesFromPack,      0x80 },
        { &Terrain::SetUsePerPixelDynamicLighting,  &Terrain::UsePerPixelDynamicLighting,   0x100 },
    };
    // Flags start at 0 and each round leaves them at 0, so after a setter the whole word must
    // equal its own bit; a setter that touched a neighbour would fail. unique_ptr has no ->*
    // operator, hence the explicit (*t) before .*.
    for (const auto &f : aFlags)
    {
        ((*t).*f.Set)(true);
        EXPECT_EQ(t->GetFlags(), f.iBit);
        EXPECT_TRUE(((*t).*f.Get)());
        ((*t).*f.Set)(false);
        EXPECT_EQ(t->GetFlags(), 0u);
        EXPECT_FALSE(((*t).*f.Get)());
    }

    uint32_t i = 0;
    // Every kind numbers its elements from 0 on its own, so reusing i is harmless and index 0 is
    // valid for all four.
    ASSERT_TRUE(t->AddMaterialLayer(i) && t->AddVegetationLayer(i) && t->AddRoadLayer(i) && t->AddGeometryModifier(i));
    t->SetMaterialLayerEnabledAt(0, false);
    t->SetVegetationLayerEnabledAt(0, false);
    t->SetRoadLayerEnabledAt(0, false);
    t->SetGeometryModifierEnabledAt(0, false);
    EXPECT_FALSE(t->IsMaterialLayerEnabledAt(0) || t->IsVegetationLayerEnabledAt(0) || t->IsRoadLayerEnabledAt(0) || t->IsGeometryModifierEnabledAt(0));
    // The options are set while both layers are disabled and read after they are enabled again, so
    // an enable that overwrote its neighbouring flags would be caught.
    t->SetMaterialLayerUseTerrainUVSpaceAt(0, true);
    t->SetMaterialLayerDisappearUnderRoadsAt(0, true);
    t->SetVegetationLayerReflectableAt(0, true);
    t->SetVegetationLayerRefractableAt(0, true);
    t->SetVegetationLayerGrowsOnRoadsAt(0, true);
    t->SetMaterialLayerEnabledAt(0, true);
    t->SetVegetationLayerEnabledAt(0, true);
    EXPECT_TRUE(t->IsMaterialLayerEnabledAt(0) && t->IsVegetationLayerEnabledAt(0));
    EXPECT_TRUE(t->GetMaterialLayerUseTerrainUVSpaceAt(0) && t->GetMaterialLayerDisappearUnderRoadsAt(0));
    EXPECT_TRUE(t->IsVegetationLayerReflectableAt(0) && t->IsVegetationLayerRefractableAt(0) && t->GetVegetationLayerGrowsOnRoadsAt(0));
    // Setters of a missing index do nothing
    t->SetMaterialLayerEnabledAt(5, false);
    t->SetVegetationLayerGrassDensityAt(5, 9.0f);
    t->SetGeometryModifierAmountAt(5, 9.0f);
    t->SetRoadLayerInnerWidthAt(5, 9.0f);
    // The call with index 5 passed false. Layer 0 still being enabled shows that the index was not
    // clamped to an existing layer.
    EXPECT_TRUE(t->IsMaterialLayerEnabledAt(0));
}

// Covers how the grid size and the terrain box are derived from the chunk boxes in
// RebuildChunkTree.
TEST_F(TerrainTest, GridCountsGrowOnlyPastHalfAUnit)
{
    // Each expected count is one plus the times a chunk pushes the extent out by more than 0.5
    // along that axis, in either direction. Cell(0.6f, 0) ends at 32.6, which is 0.6 past 32, so X
    // counts 2 and the box grows to 32.6; Cell(0.4f, 0.4f) ends at 32.4 and changes neither.
    // Heights have no such tolerance: from 2..4 and -7..1 the result is -7..4.
    const struct { const char *pName; std::vector<Box> aBoxes; uint16_t iX, iZ; Box oBox; } aCases[] = {
        { "3 x 2 grid", { Cell(0, 0), Cell(32, 0), Cell(64, 0), Cell(0, 32), Cell(32, 32), Cell(64, 32) }, 3, 2, Box(Vector3(0, 0, 0), Vector3(96, 8, 64)) },
        { "row along -X", { Cell(0, 0), Cell(-32, 0) }, 2, 1, Box(Vector3(-32, 0, 0), Vector3(32, 8, 32)) },
        { "overlaps within 0.5", { Cell(0, 0), Cell(0.4f, 0.4f), Cell(-0.5f, -0.5f) }, 1, 1, Box(Vector3(0, 0, 0), Vector3(32, 8, 32)) },
        { "just past 0.5", { Cell(0, 0), Cell(0.6f, 0) }, 2, 1, Box(Vector3(0, 0, 0), Vector3(32.6f, 8, 32)) },
        { "one chunk", { Box(Vector3(1, -3, 2), Vector3(9, 5, 10)) }, 1, 1, Box(Vector3(1, -3, 2), Vector3(9, 5, 10)) },
        { "heights: plain extremes", { Box(Vector3(0, 2, 0), Vector3(32, 4, 32)), Box(Vector3(0.2f, -7, 0), Vector3(32, 1, 32)) }, 1, 1, Box(Vector3(0, -7, 0), Vector3(32, 4, 32)) },
    };
    for (const auto &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        // The cases share one terrain, so chunks of the previous row must go first or they would
        // add to the counts.
        t->RemoveAllChunks();
        for (const Box &b : c.aBoxes) Chunk(b);
        EXPECT_TRUE(t->RebuildChunkTree());                         // then the chunk tree over the grid
        EXPECT_EQ(t->GetChunkCountInX(), c.iX);
        EXPECT_EQ(t->GetChunkCountInZ(), c.iZ);
        EXPECT_EQ(t->GetBoundingBox().min, c.oBox.min);
        EXPECT_EQ(t->GetBoundingBox().max, c.oBox.max);
    }
    // No chunk: an all-zero box, the counts stay
    t->RemoveAllChunks();
    // With nothing to build from, the rebuild reports failure yet still resets the box. Code that
    // reads the counts after a false result sees old values: the 1 below comes from the last row
    // of the table.
    EXPECT_FALSE(t->RebuildChunkTree());
    EXPECT_EQ(t->GetBoundingBox().min, Vector3(0.0f));
    EXPECT_EQ(t->GetBoundingBox().max, Vector3(0.0f));
    EXPECT_EQ(t->GetChunkCountInX(), 1);
}

// Follows a chunk's position, its box and its map names through changes. The steps build on each
// other, so their order matters.
TEST_F(TerrainTest, ChunkPlacementBoxesAndNames)
{
    const uint32_t a = Chunk(Cell(0, 0)), b = Chunk(Cell(32, 0));
    // Position is set by itself; neither chunk's box is passed here. Index 7 in the next call does
    // not exist, so both known chunks are read back to show that nothing moved.
    t->SetChunkPositionAt(b, Vector3(48.0f, 1.0f, 16.0f));
    t->SetChunkPositionAt(7, Vector3(1.0f));                        // ignored
    EXPECT_EQ(t->GetChunkPositionAt(b), Vector3(48.0f, 1.0f, 16.0f));
    EXPECT_EQ(t->GetChunkPositionAt(a), Vector3(0.0f));
    // Under a parent the position stays global
    Object *pParent = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
    // The parent stands away from the origin in X, otherwise parent space and global space would
    // give the same numbers and the check below would prove nothing.
    pParent->GetTransform().SetTranslation(Vector3(10.0f, 0.0f, 0.0f), Transform::kGlobalSpace);
    ObjectTestAccess::SetParent(*t->GetChunkObjectAt(a), pParent, false);
    // The position passed is global: 5 under a parent at 10 has to be stored as 5 - 10 = -5 in
    // parent space.
    t->SetChunkPositionAt(a, Vector3(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(t->GetChunkObjectAt(a)->GetTransform().GetTranslation(Transform::kParentSpace), Vector3(-5.0f, 0.0f, 0.0f));
    EXPECT_EQ(t->GetChunkPositionAt(a), Vector3(5.0f, 0.0f, 0.0f));
    // Detached before the parent is released, so the chunk's object does not outlive a parent it
    // still refers to.
    ObjectTestAccess::SetParent(*t->GetChunkObjectAt(a), nullptr, true);
    // The parent came from the same pool as the chunk objects, so keeping it would break the count
    // of zero in TearDown.
    pParent->Release();

    // Y range from the relief; the terrain box follows only when the range leaves it or an
    // extreme of the terrain moves in (the X extent set on chunk a below shows a recount)
    ASSERT_TRUE(t->RebuildChunkTree());
    // SetHeights(2, ...) takes a 2 by 2 relief, four values. The two sets differ only in the last
    // one, which puts the top at 4 or at 12, below or above chunk b's 8.
    const float aLow[4] = { 1, 2, 3, 4 }, aHigh[4] = { 1, 2, 3, 12 };
    ASSERT_TRUE(t->GetChunkGeometryMapAt(a)->SetHeights(2, aLow));
    // The probe sits on chunk b: its X end moves from 64 to 70 without the terrain being told. The
    // terrain's max.x can become 70 only if the update of chunk a recounts all chunks, so max.x
    // tells whether a recount took place.
    t->SetChunkBoundingBoxAt(b, Box(Vector3(32, 0, 0), Vector3(70, 8, 32)));
    t->UpdateChunkBoundingBoxAt(a);                                 // 1..4 inside 0..8, but min 0 was the terrain's: recount
    EXPECT_EQ(t->GetChunkBoundingBoxAt(a).min.y, 1.0f);
    EXPECT_EQ(t->GetChunkBoundingBoxAt(a).max.y, 4.0f);
    EXPECT_EQ(t->GetBoundingBox().max.x, 70.0f);
    EXPECT_EQ(t->GetBoundingBox().min.y, 0.0f);                     // chunk b still reaches 0
    // A recount has to reach the chunk tree too, whose box is stored separately.
    EXPECT_EQ(t->GetChunkTree()->GetBoundingBox().max.x, 70.0f);
    // Moves the probe on to 80. Chunk a now covers 1..4 inside the terrain's 0..8 and touches
    // neither end, so 80 must stay unseen and max.x remain 70.
    t->SetChunkBoundingBoxAt(b, Box(Vector3(32, 0, 0), Vector3(80, 8, 32)));
    t->UpdateChunkBoundingBoxAt(a);                                 // same range, no extreme: no recount
    EXPECT_EQ(t->GetBoundingBox().max.x, 70.0f);
    ASSERT_TRUE(t->GetChunkGeometryMapAt(a)->SetHeights(2, aHigh));
    t->UpdateChunkBoundingBoxAt(a);                                 // 12 leaves the box: recount
    EXPECT_EQ(t->GetBoundingBox().max.x, 80.0f);
    EXPECT_EQ(t->GetBoundingBox().max.y, 12.0f);
    // The probe goes to 90. Chunk a alone held the terrain's top at 12; when it falls back to 4,
    // chunk b's 8 is the highest, which only a look at all chunks can find.
    t->SetChunkBoundingBoxAt(b, Box(Vector3(32, 0, 0), Vector3(90, 8, 32)));
    ASSERT_TRUE(t->GetChunkGeometryMapAt(a)->SetHeights(2, aLow));
    t->UpdateChunkBoundingBoxAt(a);                                 // the top came down from the terrain's max: recount
    EXPECT_EQ(t->GetBoundingBox().max.y, 8.0f);
    EXPECT_EQ(t->GetBoundingBox().max.x, 90.0f);
    // An empty relief leaves the box as it is
    t->UpdateChunkBoundingBoxAt(b);
    // Chunk b never received heights, so there is no range to take and its 0..8 stays.
    EXPECT_EQ(t->GetChunkBoundingBoxAt(b).max.y, 8.0f);

    // A new map name drops the preloaded file of the old one; a modified flag drops the current one
    FileManager *pFiles = k.pFileManager;
    ASSERT_NE(pFiles, nullptr);
    VelmoTest::TempTree oTree;
    const String sOld(oTree.AddFile("old.dds", "old").c_str()), sLight(oTree.AddFile("light.dds", "light").c_str());
    // Starts a preload and pumps the file manager until the file is reported ready or the deadline
    // passes. The state is read once more at the end, so a timeout returns false and fails the
    // caller's ASSERT instead of hanging the run.
    const auto Preload = [&]( const String &s ) {
        if (!pFiles->PreloadFile(s)) return false;
        for (const auto tEnd = VelmoTest::HangDeadline(); !pFiles->IsFilePreloaded(s) && std::chrono::steady_clock::now() < tEnd; )
        {
            // The loop calls Update itself on each pass, since nothing else in the test does; the
            // short sleep keeps it from spinning.
            pFiles->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pFiles->IsFilePreloaded(s);
    };
    ASSERT_TRUE(Preload(sOld));
    t->SetChunkAlbedoMapNameAt(a, sOld);
    // Taking the name must not discard the file just preloaded for it; only replacing the name, as
    // in the next call, does.
    EXPECT_TRUE(pFiles->IsFilePreloaded(sOld));
    t->SetChunkAlbedoMapNameAt(a, String("new"));
    EXPECT_EQ(t->GetChunkAlbedoMapNameAt(a), String("new"));
    EXPECT_FALSE(pFiles->IsFilePreloaded(sOld));
    ASSERT_TRUE(Preload(sLight));
    t->SetChunkLightMapNameAt(a, sLight);
    // Marking the map modified makes the preloaded file outdated, so it is dropped although the
    // name stays the same.
    t->SetChunkLightMapModifiedFlagAt(a, true);
    EXPECT_FALSE(pFiles->IsFilePreloaded(sLight));
    EXPECT_FALSE(t->GetChunkLightMapModifiedFlagAt(a));             // the chunk tree takes the flag at once
    EXPECT_FALSE(t->GetChunkNormalMapModifiedFlagAt(a));
    t->SetChunkLightMapModifiedFlagAt(a, false);
    EXPECT_FALSE(t->GetChunkLightMapModifiedFlagAt(a));
}

TEST_F(TerrainTest, ChunkMeshGetsAShadowedMaterial)
{
    const uint32_t i = Chunk(Cell(0, 0));
    GFXMesh *pMesh = nullptr;
    // Create leaves one reference with the test, given back at the end.
    ASSERT_TRUE(GFXMesh::Create(&pMesh));
    // GetMaterial(0) below asks for the material of the first subset, so the mesh needs at least
    // one.
    ASSERT_NE(pMesh->CreateSubset(), nullptr);
    // A failed call for a missing chunk must leave the mesh usable, since the same pointer is
    // given to the real chunk next.
    EXPECT_FALSE(t->SetChunkMeshAt(3, pMesh));
    ASSERT_TRUE(t->SetChunkMeshAt(i, pMesh));
    EXPECT_EQ(t->GetChunkMeshAt(i), pMesh);
    const GFXMaterial *m = t->GetChunkObjectAt(i)->GetShapeAttributes()->GetMeshInstance()->GetMaterial(0);
    ASSERT_NE(m, nullptr);
    // 0x6000 is 0x2000 | 0x4000, two of the bits also required of the chunk tree's node material.
    // Both have to be set, so the masked value is compared with the full mask and not just with
    // zero.
    EXPECT_EQ(m->GetFlags() & 0x6000u, 0x6000u);
    EXPECT_EQ(m->GetRefCount(), 1u);                                // the instance's only
    pMesh->Release();
}

// Goes through removal and swap by hand, with chunks that hold both, one or none of the layers
// involved, since each case takes a different path through the chunk's keys.
TEST_F(TerrainTest, PartCasesOfLayerRemovalAndSwaps)
{
    for (int c = 0; c < 3; ++c) Chunk(Cell(32.0f * float(c), 0));
    uint32_t i = 0;
    for (int l = 0; l < 3; ++l) ASSERT_TRUE(t->AddMaterialLayer(i));
    // Chunk 0 under layers 0, 1, 2; chunk 1 under layer 2
    for (uint32_t l : { 0u, 1u, 2u }) ASSERT_TRUE(t->AddChunkMaterialLayerInfluence(0, l));
    ASSERT_TRUE(t->AddChunkMaterialLayerInfluence(1, 2));
    EXPECT_FALSE(t->AddChunkMaterialLayerInfluence(1, 2));          // the chunk table refuses the key again
    // Chunk 3 and layer 3 are each one past the end, so either bad index alone is enough to refuse
    // the influence.
    EXPECT_FALSE(t->AddChunkMaterialLayerInfluence(3, 0));
    EXPECT_FALSE(t->AddChunkMaterialLayerInfluence(0, 3));
    // The name serves as a label: it shows where the record of layer 2 ends up after the removal
    // and the swap.
    t->SetMaterialLayerNameAt(2, String("third"));
    // Keys above the removed layer move down by one. Chunk 0 goes from 0, 1, 2 to 0, 1 and chunk 1
    // from 2 to 1. Removing the missing layer 9 next must change nothing.
    t->RemoveMaterialLayerAt(1);
    t->RemoveMaterialLayerAt(9);
    ASSERT_EQ(t->GetMaterialLayerCount(), 2u);
    ASSERT_EQ(t->GetChunkMaterialLayerInfluenceCount(0), 2u);
    EXPECT_EQ(t->GetChunkMaterialLayerInfluenceAt(0, 0), 0u);
    EXPECT_EQ(t->GetChunkMaterialLayerInfluenceAt(0, 1), 1u);
    ASSERT_EQ(t->GetChunkMaterialLayerInfluenceCount(1), 1u);
    EXPECT_EQ(t->GetChunkMaterialLayerInfluenceAt(1, 0), 1u);       // the former key 2
    EXPECT_EQ(t->GetMaterialLayerNameAt(1), String("third"));
    EXPECT_TRUE(t->IsChunkAffectedByMaterialLayer(1, 1));
    ExpectInvariant(*t);

    // Swaps: chunk 0 holds both keys, chunk 1 only key 1; the chunk tables follow the records
    t->SwapMaterialLayers(0, 1);
    EXPECT_EQ(t->GetMaterialLayerNameAt(0), String("third"));
    ASSERT_EQ(t->GetChunkMaterialLayerInfluenceCount(1), 1u);
    // Chunk 1 held key 1 alone, so the swap has to rename it to 0; chunk 0 holds both keys and its
    // set stays the same.
    EXPECT_EQ(t->GetChunkMaterialLayerInfluenceAt(1, 0), 0u);
    EXPECT_TRUE(t->IsChunkAffectedByMaterialLayer(1, 0));
    ExpectInvariant(*t);

    // Vegetation: the anchors move with their keys
    for (int l = 0; l < 2; ++l) ASSERT_TRUE(t->AddVegetationLayer(i));
    // The X coordinate identifies the anchor; basis, scale and colour are the same for all, so the
    // later checks need only read X.
    const auto Anchor = [&]( uint32_t c, uint32_t l, float x ) {
        return t->AddChunkVegetationAnchor(c, l, Vector3(x, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), 1.0f, GFXColor(1, 1, 1, 1));
    };
    // Chunk 0 is under both layers and chunk 2 under layer 1 only. The influences must exist
    // first, as an anchor is refused for a pair without one.
    ASSERT_TRUE(t->AddChunkVegetationLayerInfluence(0, 0) && t->AddChunkVegetationLayerInfluence(0, 1) && t->AddChunkVegetationLayerInfluence(2, 1));
    ASSERT_TRUE(Anchor(0, 0, 10) && Anchor(0, 1, 11) && Anchor(0, 1, 12) && Anchor(2, 1, 21));
    // Chunk 0 exchanges its lists: key 0 now has 11 and 12, key 1 has 10. Chunk 2 has nothing to
    // exchange with, so its list with 21 is carried over to key 0.
    t->SwapVegetationLayers(0, 1);
    EXPECT_EQ(t->GetChunkVegetationAnchorCount(0, 0), 2u);
    EXPECT_EQ(t->GetChunkVegetationAnchorPosition(0, 0, 1).x, 12.0f);
    EXPECT_EQ(t->GetChunkVegetationAnchorPosition(0, 1, 0).x, 10.0f);
    EXPECT_EQ(t->GetChunkVegetationAnchorCount(2, 1), 0u);          // only one key: it moved
    EXPECT_EQ(t->GetChunkVegetationAnchorPosition(2, 0, 0).x, 21.0f);
    // Swapping a layer with itself must neither lose nor double its keys and anchors.
    t->SwapVegetationLayers(1, 1);
    ExpectInvariant(*t);
    // Takes 11, 12 and 21 away with layer 0. The anchor at 10 survives and moves from key 1 to key
    // 0, and chunk 2 is left without any vegetation.
    t->RemoveVegetationLayerAt(0);
    EXPECT_EQ(t->GetChunkVegetationAnchorCount(0, 0), 1u);
    EXPECT_EQ(t->GetChunkVegetationAnchorPosition(0, 0, 0).x, 10.0f);
    EXPECT_EQ(t->GetChunkVegetationLayerInfluenceCount(2), 0u);
    ExpectInvariant(*t);
}

// Layers and chunks are given identities that the terrain never sees; after every step the
// terrain's indexes must name the same influences, and each anchor must sit under its own pair.
TEST_F(TerrainTest, RandomLayerAndChunkOperationsKeepTheInvariant)
{
    // A fixed seed, and an engine whose output the C++ standard defines, give the same sequence on
    // each run, so a failure can be repeated from the step in its trace. Adding or removing a draw
    // changes all later steps.
    std::mt19937 r(127);
    // The position in each vector is the terrain's index and the value is the id. These vectors
    // must be edited in the same way as the terrain at each step.
    std::vector<int> aChunkIds, aMaterialIds, aVegetationIds;
    // Since pairs are kept by id, a swap or a shift of indexes needs no change here; only real
    // additions and removals do.
    std::set<std::pair<int, int>> oMaterial, oVegetation;               // (chunk id, layer id)
    // One counter serves chunks and layers and no id is used twice, so a leftover influence cannot
    // pass as one of a later element.
    int iNextId = 1;
    // Returns 0 for an empty list, avoiding a division by zero. That 0 is no valid index, which is
    // why the operations compare their pick with the list size first.
    const auto Pick = [&]( size_t n ) { return uint32_t(r() % std::max<size_t>(n, 1)); };
    for (int iStep = 0; iStep < 400; ++iStep)
    {
        const uint32_t iOp = r() % 11;
        uint32_t i = 0;
        // All picks are drawn before the switch, whether the operation uses them or not.
        const uint32_t c = Pick(aChunkIds.size()), m = Pick(aMaterialIds.size()), v = Pick(aVegetationIds.size());
        const uint32_t m2 = Pick(aMaterialIds.size()), v2 = Pick(aVegetationIds.size());
        SCOPED_TRACE(testing::Message() << "step " << iStep << " op " << iOp);
        switch (iOp)
        {
        // Chunks stop at 8, so the same few are hit again and again; when full, the step still
        // runs the checks below.
        case 0: if (aChunkIds.size() < 8) { ASSERT_TRUE(t->AddChunk(i)); aChunkIds.push_back(iNextId++); } break;
        case 1:
            if (c < aChunkIds.size())
            {
                const int id = aChunkIds[c];
                t->RemoveChunkAt(c);
                aChunkIds.erase(aChunkIds.begin() + c);
                // Only pairs with the removed id go. Chunks behind it change index in the terrain
                // but keep their pairs here.
                std::erase_if(oMaterial, [&]( const auto &p ) { return p.first == id; });
                std::erase_if(oVegetation, [&]( const auto &p ) { return p.first == id; });
            }
            break;
        case 2: ASSERT_TRUE(t->AddMaterialLayer(i)); aMaterialIds.push_back(iNextId++); break;
        case 3: ASSERT_TRUE(t->AddVegetationLayer(i)); aVegetationIds.push_back(iNextId++); break;
        case 4:
            if (m < aMaterialIds.size())
            {
                const int id = aMaterialIds[m];
                t->RemoveMaterialLayerAt(m);
                aMaterialIds.erase(aMaterialIds.begin() + m);
                std::erase_if(oMaterial, [&]( const auto &p ) { return p.second == id; });
            }
            break;
        case 5:
            if (v < aVegetationIds.size())
            {
                const int id = aVegetationIds[v];
                t->RemoveVegetationLayerAt(v);
                aVegetationIds.erase(aVegetationIds.begin() + v);
                std::erase_if(oVegetation, [&]( const auto &p ) { return p.second == id; });
            }
            break;
        case 6:
            // m and m2 may be equal, which also covers swapping a layer with itself. The pair sets
            // stay untouched, since influences are expected to travel with their layer.
            if (m < aMaterialIds.size() && m2 < aMaterialIds.size()) { t->SwapMaterialLayers(m, m2); std::swap(aMaterialIds[m], aMaterialIds[m2]); }
            break;
        case 7:
            if (v < aVegetationIds.size() && v2 < aVegetationIds.size()) { t->SwapVegetationLayers(v, v2); std::swap(aVegetationIds[v], aVegetationIds[v2]); }
            break;
        case 8:
            if (c < aChunkIds.size() && m < aMaterialIds.size())
            {
                // insert reports whether the pair was new, which is just what the terrain has to
                // return: true for a first influence, false for a repeat.
                const bool bNew = oMaterial.insert({ aChunkIds[c], aMaterialIds[m] }).second;
                EXPECT_EQ(t->AddChunkMaterialLayerInfluence(c, m), bNew);
            }
            break;
        case 9:
            if (c < aChunkIds.size() && v < aVegetationIds.size())
            {
                const bool bNew = oVegetation.insert({ aChunkIds[c], aVegetationIds[v] }).second;
                EXPECT_EQ(t->AddChunkVegetationLayerInfluence(c, v), bNew);
                // One anchor per influence, its X naming the pair
                if (bNew) { ASSERT_TRUE(t->AddChunkVegetationAnchor(c, v, Vector3(float(aChunkIds[c] * 1000 + aVegetationIds[v]), 0, 0), Vector3(0.0f), Vector3(0.0f), Vector3(0.0f), 1.0f, GFXColor(1, 1, 1, 1))); }
            }
            break;
        case 10:
            // A coin toss chooses material; otherwise, or when no material layer exists,
            // vegetation is tried. The pair is often not there, and then the erase and the
            // terrain's removal must both change nothing.
            if (c < aChunkIds.size() && m < aMaterialIds.size() && (r() & 1))
            {
                t->RemoveChunkMaterialLayerInfluence(c, m);
                oMaterial.erase({ aChunkIds[c], aMaterialIds[m] });
            }
            else if (c < aChunkIds.size() && v < aVegetationIds.size())
            {
                t->RemoveChunkVegetationLayerInfluence(c, v);
                oVegetation.erase({ aChunkIds[c], aVegetationIds[v] });
            }
            break;
        }
        // The counts are fatal checks because the loops below index the terrain and the vectors
        // together.
        ASSERT_EQ(t->GetChunkCount(), aChunkIds.size());
        ASSERT_EQ(t->GetMaterialLayerCount(), aMaterialIds.size());
        ASSERT_EQ(t->GetVegetationLayerCount(), aVegetationIds.size());
        // This compares the terrain with itself only. An influence lost on both sides would pass,
        // so the loops that follow compare it with the model.
        ExpectInvariant(*t);
        for (uint32_t ci = 0; ci < aChunkIds.size(); ++ci)
        {
            for (uint32_t l = 0; l < aMaterialIds.size(); ++l)
                ASSERT_EQ(t->IsChunkAffectedByMaterialLayer(ci, l), oMaterial.count({ aChunkIds[ci], aMaterialIds[l] }) == 1);
            for (uint32_t l = 0; l < aVegetationIds.size(); ++l)
            {
                const bool bIn = oVegetation.count({ aChunkIds[ci], aVegetationIds[l] }) == 1;
                // Expecting exactly 1 also shows that a removed and later restored influence
                // starts with an empty anchor list and does not get its old anchor back.
                ASSERT_EQ(t->GetChunkVegetationAnchorCount(ci, l), bIn ? 1u : 0u);
                // Chunk id 3 and layer id 12 give 3012. At most one id is issued per step, so ids
                // stay at 400 or below: layer ids never reach 1000 and no two pairs collide, and
                // the largest possible value, 400400, is still exact in a float.
                if (bIn) { ASSERT_EQ(t->GetChunkVegetationAnchorPosition(ci, l, 0).x, float(aChunkIds[ci] * 1000 + aVegetationIds[l])); }
            }
        }
    }
}

// Shows how much of an anchor survives storage: the position comes back as given, while basis and
// scale are clamped and reduced to a few bits.
TEST_F(TerrainTest, AnchorsPackTheBasisAndTheScale)
{
    const uint32_t c = Chunk(Cell(0, 0));
    uint32_t l = 0;
    ASSERT_TRUE(t->AddVegetationLayer(l));
    // The components are picked for their edge cases: a fraction, both ends of the range, a value
    // beyond it and NaN.
    const Vector3 R(0.5f, -1.0f, 2.0f), U(0.0f, 1.0f, 0.0f), F(NAN, 0.25f, -0.999f);
    EXPECT_FALSE(t->AddChunkVegetationAnchor(c, l, Vector3(1, 2, 3), R, U, F, 1.0f, GFXColor(1, 0, 0, 1)));   // key absent
    ASSERT_TRUE(t->AddChunkVegetationLayerInfluence(c, l));
    EXPECT_FALSE(t->AddChunkVegetationAnchor(4, l, Vector3(1, 2, 3), R, U, F, 1.0f, GFXColor(1, 0, 0, 1)));
    // The scale is clamped to 0..1, multiplied by 255 and truncated: 0.5 gives 127.5, kept as 127,
    // while 3 ends at 255 and -2 at 0.
    const struct { float fScale; uint32_t iAlpha; } aScales[] = { { 3.0f, 255 }, { 1.0f, 255 }, { 0.5f, 127 }, { 0.0f, 0 }, { -2.0f, 0 } };
    for (const auto &s : aScales) ASSERT_TRUE(t->AddChunkVegetationAnchor(c, l, Vector3(1, 2, 3), R, U, F, s.fScale, GFXColor(1, 0, 0, 1)));
    ASSERT_EQ(t->GetChunkVegetationAnchorCount(c, l), 5u);
    for (uint32_t k = 0; k < 5; ++k)
    {
        // Reading back divides by 255, so 0.5 returns as 127/255, about 0.498. Code that compares
        // scales must not expect the value it put in.
        EXPECT_EQ(t->GetChunkVegetationAnchorScale(c, l, k), float(aScales[k].iAlpha) / 255.0f);
        // The colours were passed with alpha 1, yet alpha reads as the scale: for 0.5 the result
        // is 0xFF00007F. The two share one byte, so an anchor's own alpha is not kept.
        EXPECT_EQ(Rgba(t->GetChunkVegetationAnchorColor(c, l, k)), 0xFF000000u | aScales[k].iAlpha);
    }
    // x 127 truncated: 63.5 -> 63, 254 -> 127 at most, NaN -> 0, 31.75 -> 31, -126.873 -> -126
    EXPECT_EQ(t->GetChunkVegetationAnchorBasisRight(c, l, 0), Vector3(63.0f / 127.0f, -1.0f, 1.0f));
    EXPECT_EQ(t->GetChunkVegetationAnchorBasisUp(c, l, 0), Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(t->GetChunkVegetationAnchorBasisFront(c, l, 0), Vector3(0.0f, 31.0f / 127.0f, -126.0f / 127.0f));
    EXPECT_EQ(t->GetChunkVegetationAnchorPosition(c, l, 0), Vector3(1, 2, 3));
    // The four anchor setters have no effect
    t->SetChunkVegetationAnchorPosition(c, l, 0, Vector3(9.0f));
    t->SetChunkVegetationAnchorScale(c, l, 0, 0.1f);
    EXPECT_EQ(t->GetChunkVegetationAnchorPosition(c, l, 0), Vector3(1, 2, 3));
    EXPECT_EQ(t->GetChunkVegetationAnchorScale(c, l, 0), 1.0f);
    t->ClearChunkVegetationAnchorList(c, l);
    // A missing chunk is ignored when clearing, and a missing layer counts as zero anchors, so
    // neither needs a check by the caller.
    t->ClearChunkVegetationAnchorList(9, l);
    EXPECT_EQ(t->GetChunkVegetationAnchorCount(c, l), 0u);
    EXPECT_EQ(t->GetChunkVegetationAnchorCount(c, 7), 0u);
}

TEST_F(TerrainTest, RoadCurvesAndModifierSlotsCheckTheirIndexes)
{
    uint32_t l = 0, c = 99;
    // Index 0 is refused while there is no road layer at all, the case a check against count - 1
    // would get wrong.
    EXPECT_FALSE(t->AddRoadLayerCurveAt(0, c));
    ASSERT_TRUE(t->AddRoadLayer(l));
    ASSERT_TRUE(t->AddRoadLayerCurveAt(l, c));
    EXPECT_EQ(c, 0u);
    // Points to the terrain's own curve, so edits made through the terrain show up in it. It must
    // not be used after the curve is removed, hence its last read comes before that.
    Curve3 *p = t->GetRoadLayerPositionCurveAt(l, c);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetType(), 3);
    EXPECT_EQ(t->GetRoadLayerPositionCurveAt(l, 1), nullptr);
    EXPECT_EQ(t->GetRoadLayerPositionCurveAt(1, 0), nullptr);
    EXPECT_TRUE(t->AddRoadLayerCurvePointAt(l, c, Vector3(0, 0, 0)));
    EXPECT_TRUE(t->AddRoadLayerCurvePointAt(l, c, Vector3(4, 0, 0)));
    EXPECT_FALSE(t->AddRoadLayerCurvePointAt(l, 1, Vector3(4, 0, 0)));
    EXPECT_FALSE(t->AddRoadLayerCurvePointAt(2, 0, Vector3(4, 0, 0)));
    // The length is asked for before the flag is read, and the flag is read again once a point has
    // moved.
    EXPECT_EQ(p->GetLength(), 4.0f);
    EXPECT_EQ(p->flags & 1, 1);
    EXPECT_TRUE(t->SetRoadLayerCurvePointAt(l, c, 1, Vector3(0, 0, 6)));
    EXPECT_EQ(p->flags & 1, 0);                                     // arc lengths stale
    // Point 1 moved from (4, 0, 0) to (0, 0, 6). The box has already lost the 4 in X, so it is up
    // to date even though the arc lengths are not.
    EXPECT_EQ(p->GetBoundingBox().max, Vector3(0, 0, 6));
    // Two points exist, so 2 is the first bad index, for setting as well as for removing.
    EXPECT_FALSE(t->SetRoadLayerCurvePointAt(l, c, 2, Vector3(1.0f)));
    EXPECT_FALSE(t->RemoveRoadLayerCurvePointAt(l, c, 2));
    EXPECT_TRUE(t->RemoveRoadLayerCurvePointAt(l, c, 1));
    EXPECT_EQ(p->GetPointCount(), 1u);
    t->RemoveRoadLayerCurveAt(l, 5);
    EXPECT_EQ(t->GetRoadLayerCurveCountAt(l), 1u);
    t->RemoveRoadLayerCurveAt(l, 0);
    EXPECT_EQ(t->GetRoadLayerCurveCountAt(l), 0u);
    // The first layer still exists without curves, so this one becomes index 1 and the two can be
    // swapped.
    ASSERT_TRUE(t->AddRoadLayer(l));
    t->SetRoadLayerNameAt(0, String("a"));
    t->SetRoadLayerNameAt(1, String("b"));
    t->SwapRoadLayers(0, 1);
    // With one valid and one missing index nothing may move; a half-done swap would take "b" away
    // from layer 0.
    t->SwapRoadLayers(0, 4);
    EXPECT_EQ(t->GetRoadLayerNameAt(0), String("b"));

    // Modifier slots: parameters below 8, resources below 2, counted
    uint32_t m = 0;
    ASSERT_TRUE(t->AddGeometryModifier(m));
    t->SetGeometryModifierParameterAt(m, 7, 3.0f);
    t->SetGeometryModifierParameterAt(m, 8, 4.0f);
    EXPECT_EQ(t->GetGeometryModifierParameterAt(m, 7), 3.0f);
    // The write to slot 8 was dropped, and reading a slot out of range gives 0, the same as an
    // unset parameter.
    EXPECT_EQ(t->GetGeometryModifierParameterAt(m, 8), 0.0f);
    Resource *a = Named(Resource::kTypeHeightMap, "hm_a"), *b = Named(Resource::kTypeHeightMap, "hm_b");
    ASSERT_TRUE(a && b);
    t->SetGeometryModifierResourceAt(m, 1, a);
    t->SetGeometryModifierResourceAt(m, 2, b);
    // a is held by the test and the modifier. b was offered to slot 2, which does not exist, so
    // its count must stay at the test's own reference.
    EXPECT_EQ(a->GetRefCount(), 2u);
    EXPECT_EQ(b->GetRefCount(), 1u);
    EXPECT_EQ(t->GetGeometryModifierResourceAt(m, 1), a);
    EXPECT_EQ(t->GetGeometryModifierResourceAt(m, 2), nullptr);
    t->SetGeometryModifierResourceAt(m, 1, b);                      // replacement releases the old one
    EXPECT_EQ(a->GetRefCount(), 1u);
    EXPECT_EQ(b->GetRefCount(), 2u);
    t->RemoveGeometryModifierAt(m);                                 // removal releases it
    EXPECT_EQ(b->GetRefCount(), 1u);
    a->Release();
    b->Release();
}

// A chunk's index is stored in material layers, vegetation layers and geometry modifiers, so
// removing one has to renumber all three.
TEST_F(TerrainTest, RemovingAChunkShiftsEveryChunkIndex)
{
    for (int c = 0; c < 4; ++c) Chunk(Cell(32.0f * float(c), 0));
    uint32_t i = 0;
    ASSERT_TRUE(t->AddMaterialLayer(i) && t->AddVegetationLayer(i) && t->AddGeometryModifier(i) && t->AddRoadLayer(i));
    // Added out of order, so that the lists are not sorted and the check below can tell whether
    // the removal keeps their order.
    for (uint32_t c : { 3u, 1u, 2u })
    {
        ASSERT_TRUE(t->AddChunkMaterialLayerInfluence(c, 0));
        ASSERT_TRUE(t->AddChunkVegetationLayerInfluence(c, 0));
        ASSERT_TRUE(t->AddGeometryModifierAffectedChunkAt(0, c));
    }
    EXPECT_FALSE(t->AddGeometryModifierAffectedChunkAt(0, 4));
    // The mask sizes act as labels, 2 for the modifier and 3 for the material layer, to show later
    // that each mask moved along with its own entry.
    t->GetGeometryModifierAffectedChunkMaskMap(0, 3)->SetSize(2);
    t->GetMaterialLayerAffectedChunkMaskMap(0, 3)->SetSize(3);
    const Object *pLast = t->GetChunkObjectAt(3);

    // The lists read 3, 1, 2. Entry 1 goes, 3 becomes 2 and 2 becomes 1, leaving 2, 1. Index 7 in
    // the next call matches no chunk and changes nothing.
    t->RemoveChunkAt(1);
    t->RemoveChunkAt(7);
    ASSERT_EQ(t->GetChunkCount(), 3u);
    // The same object under a lower index: chunks are shifted, not created anew.
    EXPECT_EQ(t->GetChunkObjectAt(2), pLast);
    ExpectInvariant(*t);
    std::vector<uint32_t> aModifier;
    for (uint32_t k = 0; k < t->GetGeometryModifierAffectedChunkCountAt(0); ++k) aModifier.push_back(t->GetGeometryModifierAffectedChunkAt(0, k));
    EXPECT_EQ(aModifier, (std::vector<uint32_t>{ 2, 1 }));
    EXPECT_FALSE(t->IsChunkAffectedByGeometryModifier(0, 0));
    ASSERT_TRUE(t->IsChunkAffectedByGeometryModifier(0, 2));
    EXPECT_EQ(t->GetGeometryModifierAffectedChunkMaskMap(0, 2)->GetSize(), 2);
    EXPECT_EQ(t->GetMaterialLayerAffectedChunkMaskMap(0, 2)->GetSize(), 3);
    // The old index must no longer answer, otherwise the mask would be found under two indexes.
    EXPECT_EQ(t->GetMaterialLayerAffectedChunkMaskMap(0, 3), nullptr);
    EXPECT_TRUE(t->IsChunkAffectedByMaterialLayer(1, 0));
    EXPECT_FALSE(t->IsChunkAffectedByMaterialLayer(0, 0));
    EXPECT_EQ(t->GetChunkTree()->GetNodeCount(), 0u);

    t->RemoveAllChunks();
    // The layers and the modifier outlive the chunks; only their lists of affected chunks are
    // emptied.
    EXPECT_EQ(t->GetMaterialLayerAffectedChunkCountAt(0), 0u);
    EXPECT_EQ(t->GetVegetationLayerAffectedChunkCountAt(0), 0u);
    EXPECT_EQ(t->GetGeometryModifierAffectedChunkCountAt(0), 0u);
}

// A terrain holding every kind of layer, modifier resources and anchors
TEST_F(TerrainTest, CopyTakesReferencesAndMarksEveryChunkModified)
{
    const uint32_t c0 = Chunk(Cell(0, 0)), c1 = Chunk(Cell(32, 0));
    t->SetChunkPositionAt(c1, Vector3(48, 0, 16));
    const float aHeights[4] = { 2, 3, 4, 5 };
    ASSERT_TRUE(t->GetChunkGeometryMapAt(c1)->SetHeights(2, aHeights));
    t->SetChunkAlbedoMapNameAt(c1, String("albedo1"));
    // Fills in the grid counts and the terrain's box, which the copy is expected to have as well.
    t->RebuildChunkTree();
    t->SetCollider(true);
    t->SetChunkSize(16);
    t->SetMaterialAmbient(GFXColor(1, 0, 0, 1));

    // The cast relies on the type passed to Named, which has to match the class it is cast to.
    GFXTexture *pGrass = static_cast<GFXTexture *>(Named(Resource::kTypeTexture, "grass"));
    Resource *pHeights = Named(Resource::kTypeHeightMap, "heights");
    ObjectModel *pModel = k.GetObjectModelFactory()->CreateObjectModel(Object::kTypeShape);
    ASSERT_TRUE(pGrass && pHeights && pModel);
    uint32_t i = 0;
    ASSERT_TRUE(t->AddGeometryModifier(i));
    t->SetGeometryModifierResourceAt(0, 0, pHeights);
    t->SetGeometryModifierParameterAt(0, 3, 7.0f);
    ASSERT_TRUE(t->AddGeometryModifierAffectedChunkAt(0, c1));
    // Two layers are added but only the second is filled, so a copy that put its data at the wrong
    // index would be noticed. The vegetation layers below are split between two types for the same
    // reason.
    ASSERT_TRUE(t->AddMaterialLayer(i) && t->AddMaterialLayer(i));
    t->SetMaterialLayerAlbedoMapNameAt(1, String("rock"));
    ASSERT_TRUE(t->AddChunkMaterialLayerInfluence(c1, 1));
    t->GetMaterialLayerAffectedChunkMaskMap(1, c1)->SetSize(2);
    t->GetMaterialLayerAffectedChunkMaskMap(1, c1)->SetValue(1, 1, 200);
    ASSERT_TRUE(t->AddVegetationLayer(i) && t->AddVegetationLayer(i));
    t->SetVegetationLayerGrassTextureAt(0, pGrass);
    t->SetVegetationLayerTypeAt(1, 1);
    t->SetVegetationLayerMeshModelAt(1, pModel);
    t->SetVegetationLayerMaxVisibleAnchorsAt(0, 5);
    ASSERT_TRUE(t->AddChunkVegetationLayerInfluence(c0, 0));
    ASSERT_TRUE(t->AddChunkVegetationAnchor(c0, 0, Vector3(1, 2, 3), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), 0.5f, GFXColor(0, 1, 0, 1)));
    uint32_t iCurve = 0;
    ASSERT_TRUE(t->AddRoadLayer(i) && t->AddRoadLayerCurveAt(0, iCurve) && t->AddRoadLayerCurvePointAt(0, 0, Vector3(1.0f)));
    t->SetRoadLayerNameAt(0, String("road"));
    // Count 2 is the test's reference plus the terrain's. These are the starting values for the
    // checks around the copy.
    EXPECT_EQ(pGrass->GetRefCount(), 2u);
    EXPECT_EQ(pHeights->GetRefCount(), 2u);
    EXPECT_EQ(pModel->GetRefCount(), 2u);

    {
        // Lives in its own block so that its destructor runs before the counts are read again:
        // from 3 with both terrains back to 2.
        Terrain o;
        uint32_t iOld = 0;
        ASSERT_TRUE(o.AddChunk(iOld) && o.AddMaterialLayer(iOld) && o.AddRoadLayer(iOld));    // replaced by the copy
        ASSERT_TRUE(o.Copy(t.get()));
        EXPECT_EQ(pGrass->GetRefCount(), 3u);
        EXPECT_EQ(pHeights->GetRefCount(), 3u);
        EXPECT_EQ(pModel->GetRefCount(), 3u);
        ASSERT_EQ(o.GetChunkCount(), 2u);
        // Chunk objects are created for the copy and not shared, unlike textures, resources and
        // models, which are shared by reference.
        EXPECT_NE(o.GetChunkObjectAt(1), t->GetChunkObjectAt(1));
        EXPECT_EQ(o.GetChunkPositionAt(1), Vector3(48, 0, 16));
        EXPECT_EQ(o.GetChunkAlbedoMapNameAt(1), String("albedo1"));
        EXPECT_EQ(o.GetChunkBoundingBoxAt(1).max.y, 5.0f);            // from the relief
        EXPECT_EQ(o.GetChunkGeometryMapAt(1)->GetHeight(1, 1), 5.0f);
        EXPECT_TRUE(o.IsCollider());
        EXPECT_EQ(o.GetChunkSize(), 16);
        EXPECT_EQ(o.GetChunkCountInX(), 2);
        EXPECT_EQ(Rgba(o.GetMaterialAmbient()), 0xFF0000FFu);
        // Every chunk marked modified, and the copy's tree took the marks: each leaf rebuilds its mesh
        for (uint32_t c = 0; c < 2; ++c)
            EXPECT_FALSE(o.GetChunkGeometryModifiedFlagAt(c) || o.GetChunkAlbedoMapModifiedFlagAt(c) || o.GetChunkNormalMapModifiedFlagAt(c) || o.GetChunkLightMapModifiedFlagAt(c));
        // Goes over the nodes of the copy's tree, not its chunks, so it checks what the tree made
        // of the marks that the flags above no longer show.
        for (uint32_t i = 0; i < o.GetChunkTree()->GetNodeCount(); ++i)
            EXPECT_TRUE(o.GetChunkTree()->GetNodeFlagsAt(i) & 0x02) << i;
        ASSERT_EQ(o.GetGeometryModifierCount(), 1u);
        EXPECT_EQ(o.GetGeometryModifierResourceAt(0, 0), pHeights);
        EXPECT_EQ(o.GetGeometryModifierParameterAt(0, 3), 7.0f);
        EXPECT_TRUE(o.IsChunkAffectedByGeometryModifier(0, c1));
        ASSERT_EQ(o.GetMaterialLayerCount(), 2u);
        EXPECT_EQ(o.GetMaterialLayerAlbedoMapNameAt(1), String("rock"));
        // The mask contents are copied too, not just the list of affected chunks.
        EXPECT_EQ(o.GetMaterialLayerAffectedChunkMaskMap(1, c1)->GetValue(1, 1), 200);
        ASSERT_EQ(o.GetVegetationLayerCount(), 2u);
        EXPECT_EQ(o.GetVegetationLayerGrassTextureAt(0), pGrass);
        EXPECT_EQ(o.GetVegetationLayerMeshModelAt(1), pModel);
        EXPECT_EQ(o.GetVegetationLayerMaxVisibleAnchorsAt(0), 1000000u);  // not copied
        EXPECT_EQ(o.GetChunkVegetationAnchorCount(c0, 0), 1u);
        // The stored byte is carried over as it is, so the copy reads the same 127/255 as the
        // source.
        EXPECT_EQ(o.GetChunkVegetationAnchorScale(c0, 0, 0), 127.0f / 255.0f);
        ASSERT_EQ(o.GetRoadLayerCount(), 1u);
        EXPECT_EQ(o.GetRoadLayerNameAt(0), String("road"));
        ASSERT_NE(o.GetRoadLayerPositionCurveAt(0, 0), nullptr);
        EXPECT_EQ(o.GetRoadLayerPositionCurveAt(0, 0)->GetPointCount(), 1u);
        ExpectInvariant(o);                                         // material keys restored from the layers
    }
    EXPECT_EQ(pGrass->GetRefCount(), 2u);
    EXPECT_EQ(pHeights->GetRefCount(), 2u);
    EXPECT_EQ(pModel->GetRefCount(), 2u);
    // Destroyed here and not in TearDown, so the test can see that each count falls to its own
    // single reference before giving that up.
    t.reset();
    EXPECT_EQ(pGrass->GetRefCount(), 1u);
    EXPECT_EQ(pHeights->GetRefCount(), 1u);
    EXPECT_EQ(pModel->GetRefCount(), 1u);
    pGrass->Release();
    pHeights->Release();
    pModel->Release();
}

// Both searches append to the caller's array and return whether they added anything, so the tests
// check the result and the array together.
TEST_F(TerrainTest, ReferenceSearchesByTypeAndFlag)
{
    GFXTexture *pGrass = static_cast<GFXTexture *>(Named(Resource::kTypeTexture, "grass"));
    Resource *pHeights = Named(Resource::kTypeHeightMap, "heights");
    ObjectModel *pModel = k.GetObjectModelFactory()->CreateObjectModel(Object::kTypeShape);
    ASSERT_TRUE(pGrass && pHeights && pModel);
    uint32_t i = 0;
    Array<ResourceRef, 0> aRefs;
    Array<ObjectModel *, 0> aModels;
    // Nothing is referenced yet, so both searches must return false even with the widest type
    // filter.
    EXPECT_FALSE(t->SearchReferencedResources(Resource::Type(0x7FFFFFFF), aRefs, false, false));
    EXPECT_FALSE(t->SearchReferencedObjectModels(Object::kTypeAny, aModels));

    for (int l = 0; l < 2; ++l) ASSERT_TRUE(t->AddMaterialLayer(i));
    t->SetMaterialLayerAlbedoMapNameAt(0, String("rock"));
    t->SetMaterialLayerNormalMapNameAt(0, String("rock_n"));
    t->SetMaterialLayerAlbedoMapNameAt(1, String("rock"));          // reported once
    for (int l = 0; l < 3; ++l) ASSERT_TRUE(t->AddVegetationLayer(i));
    t->SetVegetationLayerGrassTextureAt(0, pGrass);
    t->SetVegetationLayerTypeAt(1, 1);
    t->SetVegetationLayerMeshModelAt(1, pModel);
    t->SetVegetationLayerTypeAt(2, 1);
    t->SetVegetationLayerMeshModelAt(2, pModel);                    // listed once
    ASSERT_TRUE(t->AddGeometryModifier(i));
    t->SetGeometryModifierResourceAt(0, 1, pHeights);

    // Turns the result into standard pairs that can be compared and printed. A name without a
    // buffer becomes an empty string, because building std::string from a null pointer is
    // undefined.
    const auto Names = [&]( ) {
        std::vector<std::pair<int, std::string>> a;
        for (const ResourceRef &r : aRefs) a.push_back({ r.GetType(), r.GetName().GetBuffer() ? r.GetName().GetBuffer() : "" });
        return a;
    };
    using V = std::vector<std::pair<int, std::string>>;
    // The comparison is sensitive to order: material layers first, then vegetation, then
    // modifiers. The numbers in the pairs are the types, 1 for the texture rows and 23 for the
    // height map row. Skipping modifiers takes "heights" out, so searching for height maps then
    // adds nothing and returns false.
    const struct { uint32_t iType; bool bOnlyModified, bSkipModifiers, bAdded; V aExpected; } aCases[] = {
        { 0x7FFFFFFF, false, false, true, { { 1, "rock" }, { 1, "rock_n" }, { 1, "grass" }, { 23, "heights" } } },
        { 0x7FFFFFFF, false, true, true, { { 1, "rock" }, { 1, "rock_n" }, { 1, "grass" } } },
        { Resource::kTypeTexture, false, false, true, { { 1, "rock" }, { 1, "rock_n" }, { 1, "grass" } } },
        { Resource::kTypeHeightMap, false, false, true, { { 23, "heights" } } },
        { Resource::kTypeHeightMap, false, true, false, { } },
        { Resource::kTypeMesh, false, false, false, { } },
        { Resource::kTypeTexture, true, false, false, { } },        // nothing has been modified
    };
    for (const auto &c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.iType << " " << c.bOnlyModified << c.bSkipModifiers);
        // The search skips what the array already has, so results from the previous row would turn
        // later rows into false.
        aRefs.RemoveAll();
        EXPECT_EQ(t->SearchReferencedResources(Resource::Type(c.iType), aRefs, c.bOnlyModified, c.bSkipModifiers), c.bAdded);
        EXPECT_EQ(Names(), c.aExpected);
    }
    // What is already listed is not added again
    EXPECT_FALSE(t->SearchReferencedResources(Resource::kTypeTexture, aRefs, false, false) && aRefs.GetCount() > 3);
    aRefs.RemoveAll();
    ASSERT_TRUE(t->SearchReferencedResources(Resource::kTypeTexture, aRefs, false, false));
    // The array still holds the three textures from the call before, so the same search has
    // nothing to add.
    EXPECT_FALSE(t->SearchReferencedResources(Resource::kTypeTexture, aRefs, false, false));

    ASSERT_TRUE(t->SearchReferencedObjectModels(Object::kTypeAny, aModels));
    // Two vegetation layers use the same model, and the list has it once.
    ASSERT_EQ(aModels.GetCount(), 1u);
    EXPECT_EQ(aModels[0], pModel);
    EXPECT_FALSE(t->SearchReferencedObjectModels(Object::kTypeAny, aModels));

    // The terrain goes first and gives up what it holds; the test's own references are released
    // after that.
    t.reset();
    pGrass->Release();
    pHeights->Release();
    pModel->Release();
}

} // namespace
