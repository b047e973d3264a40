// The scene edition settings block: layout, reading by version, damaged blocks, copies between
// managers and the round trip through the scene file in both kernel modes.
#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/EditionLevel/Object/ObjectEditionData.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"

#include "support/ByteWriter.h"
#include "support/ResourceSandbox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;
using VelmoTest::ResourceSandbox;
using M = SceneEditionManager;

namespace {

// Lets the tests hand Load a prepared block and compare what Save wrote byte by byte, by filling
// and reading the stream of the File directly.
struct MemoryFile
{
    File f;
    MemoryFile( )                                                   { f.OpenForSave("", true); }
    // Goto(0) puts the offset at the version byte, where Load has to start, whatever adding the
    // data did to it.
    explicit MemoryFile( const ByteWriter &w )                      { f.OpenForSave("", true); f.GetStream().AddData(uint32_t(w.Size()), w.Ptr()); f.Goto(0); }
    // Reads from offset 0 over the full length, so the result does not depend on where the last
    // read or write left the offset.
    std::string Bytes( )                                            { const uint8_t *p = f.GetStream().GetData(0); return std::string(p, p + f.GetLength()); }
};

GFXColor Color( uint32_t v ) { GFXColor c; c.SetR8G8B8A8(v); return c; }

// Three of the values put a count or length into the block that is larger than the bytes behind
// it; kCutInPrelighting ends the block early instead.
enum Damage { kNone, kLayerCount, kNameLength, kObjectCount, kCutInPrelighting };

// A block of version v with values unlike the defaults; two layers from version 5, the first one
// holding object a, the second b and an ID that no object has
ByteWriter Block( uint8_t v, uint32_t a, uint32_t b, Damage d = kNone, uint32_t iFilter = 5 )
{
    // The version byte is at offset 0 and the filter fills offsets 1 to 4, which a test relies on
    // when it patches the filter in place.
    ByteWriter w;
    w.U8(v).U32(iFilter).U32(0x1234);
    if (v >= 1) w.U32(33).F32(2.5f);
    if (v >= 2)
    {
        w.F32(7.5f).U32(0x11223344).U8(1).U16(77).F32(0.25f).F32(3.5f).U8(1);
        // The cut falls in the middle of the version 2 fields, so the six bytes below and whatever
        // later versions add are absent.
        if (d == kCutInPrelighting) return w;
        w.U8(9).U8(2).U8(4).U8(0).U8(6).U8(1);
    }
    if (v >= 3) w.F32(0.5f);
    if (v >= 4) w.F32(0.75f);
    // Fields do not follow in version order: these two floats came with version 7 but lie ahead of
    // the version 5 layers. Moving them behind the layers would shift what the load reads for
    // versions 7 and up.
    if (v >= 7) w.F32(0.125f).F32(42.0f);
    if (v >= 5)
    {
        // The default layer is 1, then comes the layer count. 0xFFFF layers cannot fit in the few
        // bytes that follow.
        w.U16(1).U16(d == kLayerCount ? 0xFFFF : 2);
        if (d == kNameLength) w.U32(0x7FFFFFFF); else w.Str("Base");
        // After the colour come the flags, the object count and the IDs. Flag 2 makes "Base"
        // frozen and flag 1 makes "Props" hidden, so a mix-up of the two bits shows.
        w.U32(0x000000FF).U32(2).U32(1).U32(a);
        w.Str("Props").U32(0x336699FF).U32(1).U32(d == kObjectCount ? 0x10000000 : 2).U32(b).U32(999);
    }
    // These last three switches are on by default, so the block holds 0 to make a read value
    // differ from a kept one.
    if (v >= 8) w.U8(0);
    if (v >= 9) w.U8(0);
    if (v >= 10) w.U8(0);
    return w;
}

// Runs each test in authoring mode on the scene "Edited" with two objects. TearDown releases the
// scene and shuts the kernel down, so a test that does either itself has to set both up again
// before it ends.
class SceneEditionSettingsTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    Scene *s = nullptr;
    Object *a = nullptr, *b = nullptr;
    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeAuthoring));
        s = k.GetSceneFactory()->GetScene(String("Edited"));
        a = s->CreateObject(Object::kTypeDummy);
        b = s->CreateObject(Object::kTypeDummy);
    }
    void TearDown( ) override
    {
        s->Release();
        // Checked after the scene is released, since its objects count in the pool until then, and
        // before Shutdown. An object still held by a manager or a test shows up here.
        EXPECT_EQ(k.GetObjectFactory()->GetPoolCount(), 0u);
        k.Shutdown();
    }
};

} // namespace

TEST_F(SceneEditionSettingsTest, SaveWritesTheVersion10LayoutFieldByField)
{
    M m;
    // This manager is not the scene's own, so it needs the scene before Load can turn the stored
    // IDs into objects.
    m.SetScene(s);
    MemoryFile in(Block(10, a->GetID(), b->GetID()));
    ASSERT_TRUE(m.Load(in.f));
    EXPECT_EQ(in.f.GetOffset(), in.f.GetLength());
    m.SetDisplayFilterMask(0x1234);                                 // as the block holds it (the load sets bit 25)
    m.SetLayerColor(0, Color(0x000000FF));                          // both end adjusted
    MemoryFile out;
    ASSERT_TRUE(m.Save(out.f));
    // Saved: the adjusted colour of layer 0 and only the members still in the scene
    ByteWriter w;
    // Differs from the block that was read in two places: the first colour is 0x101010FF instead
    // of 0x000000FF, and "Props" lists one object instead of two, as ID 999 was dropped on load.
    w.U8(10).U32(5).U32(0x1234).U32(33).F32(2.5f)
     .F32(7.5f).U32(0x11223344).U8(1).U16(77).F32(0.25f).F32(3.5f).U8(1).U8(9).U8(2).U8(4).U8(0).U8(6).U8(1)
     .F32(0.5f).F32(0.75f).F32(0.125f).F32(42.0f)
     .U16(1).U16(2)
     .Str("Base").U32(0x101010FF).U32(2).U32(1).U32(a->GetID())
     .Str("Props").U32(0x336699FF).U32(1).U32(1).U32(b->GetID())
     .U8(0).U8(0).U8(0);
    EXPECT_EQ(out.Bytes(), w.String());

    // Filter 14 is written as 0; booleans as 0 or 1 whatever byte was read
    MemoryFile odd(ByteWriter(Block(10, a->GetID(), b->GetID())).PatchU32(1, 14));
    // The patch at offset 1 replaces the filter just behind the version byte. Load keeps 14 as it
    // stands; the replacement by 0 happens in Save.
    M n;
    n.SetScene(s);
    ASSERT_TRUE(n.Load(odd.f));
    EXPECT_EQ(n.GetSelectionFilter(), 14u);
    MemoryFile again;
    n.Save(again.f);
    EXPECT_EQ(again.Bytes()[1], '\0');
}

TEST_F(SceneEditionSettingsTest, EachVersionReadsItsFieldsAndKeepsTheOthers)
{
    // Version 11 is one past what Save writes. Block gives it the version 10 layout, and the load
    // has to accept it. Version 6 adds no field to version 5.
    for (uint8_t v = 0; v <= 11; ++v)
    {
        M m;
        m.SetScene(s);
        MemoryFile in(Block(v, a->GetID(), b->GetID()));
        ASSERT_TRUE(m.Load(in.f)) << int(v);
        const std::string sRow = "version " + std::to_string(v);
        EXPECT_EQ(m.GetSelectionFilter(), 5u) << sRow;
        // 0x1234 with bit 25 (0x02000000) added by the load, in each version.
        EXPECT_EQ(m.GetDisplayFilterMask(), 0x02001234u) << sRow;
        // From here on, the value after the colon is the manager's default, which has to survive
        // when the version lacks the field: version 0 keeps 20 cells, version 1 reads 33.
        EXPECT_EQ(m.GetGridCellCount(), v >= 1 ? 33u : 20u) << sRow;
        EXPECT_EQ(m.GetGridCellSize(), v >= 1 ? 2.5f : 1.0f) << sRow;
        EXPECT_EQ(m.GetPrelightingClipDistance(), v >= 2 ? 7.5f : 10.0f) << sRow;
        EXPECT_EQ(m.GetPrelightingSkylightColor().GetR8G8B8A8(), v >= 2 ? 0x11223344u : 0u) << sRow;
        EXPECT_EQ(m.GetPrelightingAmbientOcclusionQuality(), v >= 2 ? 77u : 50u) << sRow;
        EXPECT_EQ(m.GetPrelightingUseAmbientOcclusion(), v >= 2) << sRow;
        // Tested the other way round because the default is on and the block holds 0, the fourth
        // of the six bytes; the 6 behind it is the number of decimals.
        EXPECT_EQ(m.GetPrelightingLightmapUseQuantizer(), v < 2) << sRow;
        EXPECT_EQ(m.GetPrelightingLightmapQuantizerDecimals(), v >= 2 ? 6u : 3u) << sRow;
        EXPECT_EQ(m.GetPrelightingLightmapSurfaceOffset(), v >= 3 ? 0.5f : 0.01f) << sRow;
        EXPECT_EQ(m.GetPrelightingAmbientOcclusionAmount(), v >= 4 ? 0.75f : 0.5f) << sRow;
        EXPECT_EQ(m.GetTerrainPrelightingAmbientOcclusionAmount(), v >= 7 ? 0.125f : 0.0f) << sRow;
        EXPECT_EQ(m.GetTerrainPrelightingAmbientOcclusionDistance(), v >= 7 ? 42.0f : 10.0f) << sRow;
        // A manager starts with one layer, and a block below version 5 leaves it alone.
        EXPECT_EQ(m.GetLayerCount(), v >= 5 ? 2u : 1u) << sRow;
        EXPECT_EQ(m.GetPrelightingUseBackfaceRayCasting(), v < 8) << sRow;
        EXPECT_EQ(m.GetPrelightingAmbientOcclusionUseAveragedNormals(), v < 9) << sRow;
        EXPECT_EQ(m.GetPrelightingUseShadowCasting(), v < 10) << sRow;
        // Index 1 names a layer only from version 5 on.
        if (v >= 5)
        {
            EXPECT_EQ(m.GetDefaultLayer(), 1u) << sRow;
            EXPECT_STREQ(m.GetLayerName(1).GetSafeBuffer(), "Props") << sRow;
            EXPECT_EQ(m.GetLayerColor(0).GetR8G8B8A8(), 0x101010FFu) << sRow;   // adjusted
            EXPECT_TRUE(m.GetLayerFreeze(0) && m.GetLayerHide(1)) << sRow;
            EXPECT_EQ(m.GetObjectLayer(a), 0u) << sRow;
            EXPECT_EQ(m.GetObjectLayer(b), 1u) << sRow;
            EXPECT_EQ(m.GetLayerObjectCount(1), 1u) << sRow;            // 999 dropped
            EXPECT_EQ(m.GetLayerObjectAt(1, 0), b) << sRow;
        }
        // A field read too short or too long for the version would leave the offset off the end of
        // the block.
        EXPECT_EQ(in.f.GetOffset(), in.f.GetLength()) << sRow;
    }
}

TEST_F(SceneEditionSettingsTest, DamagedBlocksStopAtTheDamageAndAddNoLayer)
{
    // The last three members give the state expected after the failed load: the layer count, the
    // name of layer 0 and the grid cell count.
    struct Case { Damage d; const char *pName; uint16_t iLayers; const char *pLayer0; uint32_t iGrid; } aCases[] =
    {
        { kLayerCount,       "layer count past the end",  1, "",     33 },
        { kNameLength,       "name length past the end",  1, "",     33 },
        { kObjectCount,      "object count past the end", 1, "Base", 33 },
        { kCutInPrelighting, "cut in the prelighting",    1, "",     33 },
    };
    for (const Case &c : aCases)
    {
        M m;
        m.SetScene(s);
        MemoryFile in(Block(10, a->GetID(), b->GetID(), c.d));
        EXPECT_FALSE(m.Load(in.f)) << c.pName;
        // Load has to detect the damage itself and give up before a read from the file fails.
        EXPECT_FALSE(in.f.HasReadError()) << c.pName;
        EXPECT_LE(in.f.GetOffset(), in.f.GetLength()) << c.pName;
        // With the bad object count, the first layer is already read and layer 0 is named "Base",
        // but the second layer breaks off and must not be left behind half filled.
        EXPECT_EQ(m.GetLayerCount(), c.iLayers) << c.pName;
        EXPECT_STREQ(m.GetLayerName(0).GetSafeBuffer(), c.pLayer0) << c.pName;
        EXPECT_EQ(m.GetGridCellCount(), c.iGrid) << c.pName;      // what came before stays applied
    }
    // Tries each proper prefix of a full block, from no bytes to one byte short. The IDs passed
    // here do not matter, as they take four bytes whatever their value.
    for (size_t n = 0; n < Block(10, 1, 2).Size(); ++n)
    {
        ByteWriter w;
        w.Bytes(Block(10, a->GetID(), b->GetID()).Ptr(), n);
        M m;
        m.SetScene(s);
        MemoryFile in(w);
        EXPECT_FALSE(m.Load(in.f)) << n;
        EXPECT_LE(in.f.GetOffset(), in.f.GetLength()) << n;
    }
}

TEST_F(SceneEditionSettingsTest, CopyTakesSettingsAndMembersByIDInItsOwnScene)
{
    Scene *t = k.GetSceneFactory()->GetScene(String("Target"));
    Object *c = t->CreateObject(Object::kTypeDummy);                // the same ID as a
    // The rest of the test needs this: the copy finds members by ID, so c can only stand in for a
    // if both scenes gave out the same number.
    ASSERT_EQ(c->GetID(), a->GetID());
    M &src = *s->GetEditionManager();
    src.SetDisplayFilterMask(0x1);
    src.SetGridCellCount(7);
    src.SetPrelightingLightmapResolution(8);
    src.SetSelectionFilter(M::kFilterLights);
    uint16_t i;
    src.AddLayer(i);
    src.SetLayerName(1, String("Copied"));
    src.SetLayerHide(1, true);
    src.SetObjectLayer(a, 1);
    src.SetObjectLayer(b, 1);                                       // no such ID in the target
    src.SetDefaultLayer(1);
    M &dst = *t->GetEditionManager();
    ASSERT_TRUE(dst.Copy(&src));
    // Load would have turned this into 0x02000001.
    EXPECT_EQ(dst.GetDisplayFilterMask(), 0x1u);                    // no forced bit
    EXPECT_EQ(dst.GetGridCellCount(), 7u);
    EXPECT_EQ(dst.GetPrelightingLightmapResolution(), 8u);
    EXPECT_EQ(dst.GetSelectionFilter(), 3u);
    EXPECT_EQ(dst.GetDefaultLayer(), 1u);
    ASSERT_EQ(dst.GetLayerCount(), 2u);
    EXPECT_STREQ(dst.GetLayerName(1).GetSafeBuffer(), "Copied");
    EXPECT_TRUE(dst.GetLayerHide(1));
    EXPECT_EQ(dst.GetLayerColor(1).GetR8G8B8A8(), src.GetLayerColor(1).GetR8G8B8A8());
    // Unlike Load, which drops an unknown ID, Copy keeps an entry for b. The count stays 2 and
    // entry 1 is null, so code that walks a copied layer has to expect null.
    ASSERT_EQ(dst.GetLayerObjectCount(1), 2u);
    EXPECT_EQ(dst.GetLayerObjectAt(1, 0), c);
    EXPECT_EQ(dst.GetLayerObjectAt(1, 1), nullptr);
    EXPECT_EQ(dst.GetObjectLayer(c), 1u);
    // Copying a manager onto itself has to succeed.
    EXPECT_TRUE(dst.Copy(&dst));
    // The fixture releases only its own scene, and the pool check would count this one's objects.
    t->Release();
}

// The scene file carries the block in authoring mode and the player skips it.
TEST_F(SceneEditionSettingsTest, SceneFileRoundTripInBothModes)
{
    // Held by pointer so that it can be destroyed before the kernel shuts down and then be
    // replaced by one for the other mode.
    auto pBox = std::make_unique<ResourceSandbox>(Kernel::kModeAuthoring);
    Scene *p = k.GetSceneFactory()->CreatePersistantScene(String("Level"));
    Object *x = p->CreateObject(Object::kTypeDummy), *y = p->CreateObject(Object::kTypeDummy);
    // The IDs are kept as numbers because the object pointers end with the scene, while the IDs
    // are stored in the file.
    const uint32_t ix = x->GetID(), iy = y->GetID();
    M &m = *p->GetEditionManager();
    uint16_t i;
    m.AddLayer(i);
    m.SetLayerName(1, String("Rocks"));
    m.SetLayerFreeze(1, true);
    m.SetObjectLayer(y, 1);
    m.SetObjectLayer(x, 0);
    m.SetGridCellSize(4.0f);
    m.SetPrelightingLightmapUseBlur(true);
    m.SelectObject(y, true);                                        // the selected flag travels in y's record
    ASSERT_TRUE(p->Save());
    p->Release();

    p = k.GetSceneFactory()->CreatePersistantScene(String("Level"));
    ASSERT_TRUE(p->Load());
    M &n = *p->GetEditionManager();
    EXPECT_EQ(n.GetGridCellSize(), 4.0f);
    EXPECT_TRUE(n.GetPrelightingLightmapUseBlur());
    ASSERT_EQ(n.GetLayerCount(), 2u);
    EXPECT_STREQ(n.GetLayerName(1).GetSafeBuffer(), "Rocks");
    EXPECT_TRUE(n.GetLayerFreeze(1));
    EXPECT_EQ(n.GetLayerObjectAt(1, 0), p->GetObjectWithID(iy));
    EXPECT_EQ(n.GetObjectLayer(p->GetObjectWithID(ix)), 0u);
    // The mask was not touched before saving, so this is the default. It already contains bit 25,
    // so the load changes nothing in it.
    EXPECT_EQ(n.GetDisplayFilterMask(), 0xFE62FFFFu | 0x02000000u);
    // The block carries no object selection. The manager's list stays empty until it is rebuilt
    // from the flag stored with each object.
    EXPECT_EQ(n.GetSelectedObjectCount(), 0u);
    n.RebuildObjectSelectionFromScene();
    ASSERT_EQ(n.GetSelectedObjectCount(), 1u);
    EXPECT_EQ(n.GetFirstSelectedObject(M::kAllTypes, false), p->GetObjectWithID(iy));
    // Copied out before the sandbox and its tree are gone, to be put into the next one.
    const std::string sMode0 = pBox->Tree().Read("Scenes/Level.scn");
    p->Release();
    pBox.reset();
    s->Release();
    k.Shutdown();

    // The player: the same file loads with the same objects, its edition content skipped
    ASSERT_TRUE(k.Init(Kernel::kModeClient));
    pBox = std::make_unique<ResourceSandbox>(Kernel::kModeClient);
    pBox->Tree().AddFile("Scenes/Level.scn", sMode0);
    p = k.GetSceneFactory()->CreatePersistantScene(String("Level"));
    ASSERT_TRUE(p->Load());
    // Client mode creates no edition manager, yet both objects have to load, so the skip must end
    // exactly where the edition content does.
    EXPECT_EQ(p->GetEditionManager(), nullptr);
    EXPECT_EQ(p->GetObjectCount(), 2u);
    EXPECT_NE(p->GetObjectWithID(iy), nullptr);
    p->Release();
    pBox.reset();
    k.Shutdown();
    ASSERT_TRUE(k.Init(Kernel::kModeAuthoring));
    // TearDown releases s and shuts the kernel down, so both are set up again. The objects a and b
    // are not, as nothing uses them after this.
    s = k.GetSceneFactory()->GetScene(String("Edited"));
}
