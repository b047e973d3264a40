/*
 * Pins the bytes, loading rules and copying of an object's edition data, first alone and then
 * inside saved object records. The first tests save or load an ObjData through a MemoryFile and
 * compare the result with blocks that ByteWriter spells out by hand, so the layout is checked
 * against fixed bytes and not only against the class itself. The record tests start the kernel in
 * authoring or client mode, because the mode decides whether a created object carries edition
 * data. They release their objects before the kernel is shut down, and rewind a saved file before
 * loading from it.
 */
#include "EngineCore/EditionLevel/Object/ObjectEditionData.h"
#include "EngineCore/EditionLevel/Object/ObjectShapeEditionData.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"

#include "support/ByteWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;

namespace {

// Tools derive from it: construction and the layer are theirs.
struct ObjData : ObjectEditionData
{
    using ObjectEditionData::GetLayer;
    using ObjectEditionData::SetLayer;
};

// Copying has to go through Copy, which clears the selection and import flags and gives the target
// shape data of its own. If a plain copy ever becomes possible, the build stops here.
static_assert(!std::is_copy_constructible_v<ObjectEditionData> && !std::is_copy_assignable_v<ObjectEditionData>,
              "the object edition data owns its shape data: no plain copies");

// Holds a File whose bytes live in its memory stream, so that nothing here depends on files on
// disk. The second constructor fills the stream and rewinds, so a Load starts at the first byte.
// After a Save the position is at the end, and the caller must call Goto(0) before loading from
// the same object.
struct MemoryFile
{
    File f;
    MemoryFile( )                                                   { f.OpenForSave("", true); }
    explicit MemoryFile( const ByteWriter &w )                      { f.OpenForSave("", true); f.GetStream().AddData(uint32_t(w.Size()), w.Ptr()); f.Goto(0); }
    // Copies from the start of the stream over the whole file length, whatever the current
    // position is, so it can be called straight after a Save.
    std::string Bytes( )                                            { const uint8_t *p = f.GetStream().GetData(0); return std::string(p, p + f.GetLength()); }
};

// The object block of a new object: version 3, no state, "Unknown", an empty shape block
ByteWriter NewObjectBlock( )
{
    // The sizes add up to the 26 bytes that the first test expects: 1 for the version, 4 for the
    // state, 4 + 7 for the length and characters of "Unknown", and 10 for the shape block
    // (version, level count, a 32-bit flag, two 16-bit sizes).
    ByteWriter w;
    w.Hex("03 00000000").Str("Unknown").Hex("03 00 00000000 0000 0000");
    return w;
}

void ExpectDefaults( const ObjData &o, bool bName = true )
{
    if (bName) { EXPECT_STREQ(o.GetName().GetSafeBuffer(), "Unknown"); }
    EXPECT_FALSE(o.IsSelected() || o.IsImplicitlySelected() || o.IsImported() || o.IsLocked());
    EXPECT_EQ(o.GetShapeEditionData().GetLODCount(), 0);
    EXPECT_FALSE(o.GetShapeEditionData().UseCustomLightmapTexCoords());
    EXPECT_EQ(o.GetShapeEditionData().GetCustomLightmapWidth(), 0);
}

} // namespace

TEST(ObjectEditionData, NewObjectDefaultsAnd26ByteBlock)
{
    ObjData o;
    ExpectDefaults(o);
    EXPECT_EQ(o.GetLayer(), 65535);
    // On its own the data refuses every handle asked here. An object created in authoring mode
    // starts with all of them accepted, as AuthoringModeKeepsTheBlockInTheRecord checks, so the
    // two defaults must not be mixed up.
    EXPECT_FALSE(o.AcceptTranslationX() || o.AcceptRotationY() || o.AcceptScaleZ() || o.ForceUniformScale());
    MemoryFile m;
    EXPECT_TRUE(o.Save(m.f));
    EXPECT_EQ(m.Bytes(), NewObjectBlock().String());
    EXPECT_EQ(m.f.GetLength(), 26u);
}

TEST(ObjectEditionData, NamedLockedBlockWithThreeLevelsByteForByte)
{
    ObjData o;
    o.SetName(String("Crate"));
    o.SetLocked(true);
    o.SetSelected(true, true);
    ObjectShapeEditionData &s = o.GetShapeEditionData();
    // Growing the count fills new levels with 127 for both values. Levels 0 and 1 then get just
    // one value each, so an untouched half must show up as 7F in the bytes, and swapped halves
    // would be noticed.
    s.SetLODCount(3);
    s.SetLODScreenSizeAt(0, 10);
    s.SetLODFactorAt(1, 20);
    s.SetLODScreenSizeAt(2, 30);
    s.SetLODFactorAt(2, 40);
    s.SetCustomLightmapTexCoords(true);
    s.SetCustomLightmapWidth(256);
    s.SetCustomLightmapHeight(0x1234);
    ByteWriter w;
    // State 0B is selected (1), implicitly selected (2) and locked (8). The shape block holds
    // version 3, three levels as pairs of screen size and factor (0A 7F, 7F 14, 1E 28), the flag
    // as 32 bits, then width and height with the low byte first: 00 01 is 256 and 34 12 is 0x1234.
    w.Hex("03 0B000000").Str("Crate").Hex("03 03 0A7F 7F14 1E28 01000000 0001 3412");
    MemoryFile m;
    EXPECT_TRUE(o.Save(m.f));
    EXPECT_EQ(m.Bytes(), w.String());

    // Loads the bytes written by hand and not those just saved, so that a mistake made alike in
    // Save and Load cannot cancel itself out.
    MemoryFile r(w);
    ObjData p;
    EXPECT_TRUE(p.Load(r.f));
    EXPECT_EQ(r.f.GetOffset(), w.Size());
    EXPECT_STREQ(p.GetName().GetSafeBuffer(), "Crate");
    EXPECT_TRUE(p.IsLocked() && p.IsSelected() && p.IsImplicitlySelected() && !p.IsImported());
    const ObjectShapeEditionData &t = p.GetShapeEditionData();
    ASSERT_EQ(t.GetLODCount(), 3);
    EXPECT_EQ(t.GetLODScreenSizeAt(0), 10);  EXPECT_EQ(t.GetLODFactorAt(0), 127);
    EXPECT_EQ(t.GetLODScreenSizeAt(1), 127); EXPECT_EQ(t.GetLODFactorAt(1), 20);
    EXPECT_EQ(t.GetLODScreenSizeAt(2), 30);  EXPECT_EQ(t.GetLODFactorAt(2), 40);
    EXPECT_TRUE(t.UseCustomLightmapTexCoords());
    EXPECT_EQ(t.GetCustomLightmapWidth(), 256);
    EXPECT_EQ(t.GetCustomLightmapHeight(), 0x1234);
}

TEST(ObjectEditionData, BlocksOfEveryVersion)
{
    struct Case { const char *pName; ByteWriter w; std::string sName; uint8_t iLODs; uint16_t iWidth; };
    const auto Block = []( uint8_t iObject, int iShape )
    {
        // Builds a block as each version lays it out: the name comes with object version 2, the
        // shape block with 3, the levels with shape version 2, and the lightmap fields with 3. A
        // shape block of version 0 or 1 is its version byte alone. A negative iShape means no
        // shape block.
        ByteWriter w;
        w.U8(iObject).U32(0x08);
        if (iObject >= 2) w.Str("N");
        if (iObject >= 3 && iShape >= 0)
        {
            w.U8(uint8_t(iShape));
            if (iShape >= 2) w.U8(2).Hex("0102 0304");
            if (iShape >= 3) w.U32(1).U16(64).U16(32);
        }
        return w;
    };
    // Fields that a version lacks keep their defaults, such as the name "Unknown" before version
    // 2. The last row gives both version numbers as 9 with the layout of 3: higher numbers are
    // read like version 3 and not refused.
    const std::vector<Case> aCases = {
        { "object 0",           Block(0, -1), "Unknown", 0, 0 },
        { "object 1",           Block(1, -1), "Unknown", 0, 0 },
        { "object 2",           Block(2, -1), "N", 0, 0 },
        { "object 3, shape 0",  Block(3, 0), "N", 0, 0 },
        { "object 3, shape 1",  Block(3, 1), "N", 0, 0 },
        { "object 3, shape 2",  Block(3, 2), "N", 2, 0 },
        { "object 3, shape 3",  Block(3, 3), "N", 2, 64 },
        { "object 9, shape 9",  Block(9, 9), "N", 2, 64 },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        // Something after the block shows that exactly the block is read.
        ByteWriter w = c.w;
        w.Hex("EE EE");
        MemoryFile m(w);
        ObjData o;
        EXPECT_TRUE(o.Load(m.f));
        EXPECT_EQ(m.f.GetOffset(), c.w.Size());
        EXPECT_TRUE(o.IsLocked());
        EXPECT_STREQ(o.GetName().GetSafeBuffer(), c.sName.c_str());
        EXPECT_EQ(o.GetShapeEditionData().GetLODCount(), c.iLODs);
        // The level bytes are 01 02 and 03 04, so the factor of level 1 is the second byte of the
        // second pair, 4.
        if (c.iLODs) { EXPECT_EQ(o.GetShapeEditionData().GetLODFactorAt(1), 4); }
        EXPECT_EQ(o.GetShapeEditionData().GetCustomLightmapWidth(), c.iWidth);
        EXPECT_EQ(o.GetShapeEditionData().UseCustomLightmapTexCoords(), c.iWidth != 0);
    }
}

TEST(ObjectEditionData, ShortBlocksStopWithoutAReadError)
{
    ByteWriter w;
    w.Hex("03 0B000000").Str("Crate").Hex("03 03 0A7F 7F14 1E28 01000000 0001 3412");
    // Tries every proper prefix of a full block, from no bytes to one byte short, so the cut falls
    // inside each field once. Load must answer false, yet the file may not report a read error and
    // the position may not pass the cut, which means a shortage has to be noticed before the read
    // is made.
    for (size_t n = 0; n < w.Size(); ++n)
    {
        SCOPED_TRACE(n);
        ByteWriter oCut;
        oCut.Bytes(w.Ptr(), n);
        MemoryFile m(oCut);
        ObjData o;
        EXPECT_FALSE(o.Load(m.f));
        EXPECT_FALSE(m.f.HasReadError());
        EXPECT_LE(m.f.GetOffset(), n);
    }
}

TEST(ObjectEditionData, LevelsOfDetail)
{
    ObjectShapeEditionData s;
    s.SetLODCount(3);
    ASSERT_EQ(s.GetLODCount(), 3);
    for (uint32_t i = 0; i < 3; ++i) { EXPECT_EQ(s.GetLODScreenSizeAt(i), 127); EXPECT_EQ(s.GetLODFactorAt(i), 127); }
    s.SetLODScreenSizeAt(5, 1);                                     // past the count: nothing
    s.SetLODFactorAt(3, 1);
    EXPECT_EQ(s.GetLODCount(), 3);
    EXPECT_EQ(s.GetLODScreenSizeAt(5), 0);
    EXPECT_EQ(s.GetLODFactorAt(200), 0);
    s.SetLODScreenSizeAt(257, 9);                                   // indexes modulo 256
    EXPECT_EQ(s.GetLODScreenSizeAt(1), 9);
    EXPECT_EQ(s.GetLODScreenSizeAt(257), 9);
    s.SetLODCount(1);
    EXPECT_EQ(s.GetLODCount(), 1);
    // The count is kept modulo 256: 300 - 256 = 44, and 256 itself becomes 0, which empties the
    // list instead of filling it.
    s.SetLODCount(300);
    EXPECT_EQ(s.GetLODCount(), 44);
    EXPECT_EQ(s.GetLODScreenSizeAt(43), 127);
    s.SetLODCount(256);
    EXPECT_EQ(s.GetLODCount(), 0);

    // Loaded levels are appended, up to 255 in all; the block is still read to its end.
    s.SetLODCount(200);
    ByteWriter w;
    w.U8(2).U8(100);
    for (int i = 0; i < 100; ++i) w.U8(1).U8(2);
    MemoryFile m(w);
    EXPECT_TRUE(s.Load(m.f));
    EXPECT_EQ(m.f.GetOffset(), w.Size());
    // 200 levels were there and 100 are read, but only 55 fit. Indexes 200 to 254 take loaded
    // pairs, while the other 45 pairs are read and dropped, so the position still ends behind the
    // block.
    EXPECT_EQ(s.GetLODCount(), 255);
    EXPECT_EQ(s.GetLODScreenSizeAt(199), 127);
    EXPECT_EQ(s.GetLODScreenSizeAt(200), 1);
    EXPECT_EQ(s.GetLODFactorAt(254), 2);
}

TEST(ObjectEditionData, SelectionAndCopy)
{
    ObjData o;
    o.SetSelected(true, true);
    // Selecting again without the implicit flag leaves an earlier implicit flag in place. Only
    // deselecting clears it, and that clears both, whatever the second argument is.
    o.SetSelected(true, false);
    EXPECT_TRUE(o.IsSelected());
    EXPECT_TRUE(o.IsImplicitlySelected());
    o.SetSelected(false, true);
    EXPECT_FALSE(o.IsSelected() || o.IsImplicitlySelected());
    o.SetSelected(true, false);
    EXPECT_TRUE(o.IsSelected());
    EXPECT_FALSE(o.IsImplicitlySelected());

    // Sets each property that the copy is asked about, so a value that arrives cannot be mistaken
    // for a default. Lock, name, layer, handles and shape data go over; selection, implicit
    // selection and import do not.
    o.SetSelected(true, true);
    o.SetLocked(true);
    o.SetImported(true);
    o.SetName(String("Source"));
    o.SetLayer(4);
    o.SetAcceptRotationZ(true);
    o.SetForceUniformScale(true);
    o.GetShapeEditionData().SetLODCount(2);
    o.GetShapeEditionData().SetCustomLightmapHeight(8);
    ObjData c;
    EXPECT_TRUE(c.Copy(o));
    EXPECT_TRUE(c.IsLocked());
    EXPECT_FALSE(c.IsSelected() || c.IsImplicitlySelected() || c.IsImported());
    EXPECT_STREQ(c.GetName().GetSafeBuffer(), "Source");
    EXPECT_EQ(c.GetLayer(), 4);
    EXPECT_TRUE(c.AcceptRotationZ() && c.ForceUniformScale());
    EXPECT_FALSE(c.AcceptRotationX());
    EXPECT_EQ(c.GetShapeEditionData().GetLODCount(), 2);
    EXPECT_EQ(c.GetShapeEditionData().GetCustomLightmapHeight(), 8);
    // The copy's shape data is its own.
    o.GetShapeEditionData().SetLODCount(0);
    EXPECT_EQ(c.GetShapeEditionData().GetLODCount(), 2);
}

TEST(ObjectEditionData, ConstraintSettersEachTheirBit)
{
    using Get = bool (ObjectEditionData::*)( ) const;
    using Set = void (ObjectEditionData::*)( bool );
    const std::vector<std::pair<Get, Set>> aBits = {
        { &ObjectEditionData::AcceptTranslationX, &ObjectEditionData::SetAcceptTranslationX },
        { &ObjectEditionData::AcceptTranslationY, &ObjectEditionData::SetAcceptTranslationY },
        { &ObjectEditionData::AcceptTranslationZ, &ObjectEditionData::SetAcceptTranslationZ },
        { &ObjectEditionData::AcceptRotationX,    &ObjectEditionData::SetAcceptRotationX },
        { &ObjectEditionData::AcceptRotationY,    &ObjectEditionData::SetAcceptRotationY },
        { &ObjectEditionData::AcceptRotationZ,    &ObjectEditionData::SetAcceptRotationZ },
        { &ObjectEditionData::AcceptScaleX,       &ObjectEditionData::SetAcceptScaleX },
        { &ObjectEditionData::AcceptScaleY,       &ObjectEditionData::SetAcceptScaleY },
        { &ObjectEditionData::AcceptScaleZ,       &ObjectEditionData::SetAcceptScaleZ },
        { &ObjectEditionData::ForceUniformScale,  &ObjectEditionData::SetForceUniformScale },
    };
    // Turns on one setting at a time in fresh data and asks all ten getters, so two settings that
    // share a bit, or a getter paired with the wrong bit, fail with both indexes in the message.
    for (size_t i = 0; i < aBits.size(); ++i)
    {
        ObjData o;
        (o.*aBits[i].second)(true);
        for (size_t j = 0; j < aBits.size(); ++j) EXPECT_EQ((o.*aBits[j].first)(), i == j) << i << " " << j;
        (o.*aBits[i].second)(false);
        EXPECT_FALSE((o.*aBits[i].first)());
    }
}

// ------------------------------------------------------------------------------------------------
// In object records

namespace {

// The kernel is a single shared instance, so each test starts it in the mode it needs and TearDown
// shuts it down for the next one. Make needs a started kernel, and its caller owns the returned
// reference.
class ObjectRecordEditionTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    void TearDown( ) override   { k.Shutdown(); }
    Object *Make( ) { return k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0); }
    static constexpr uint32_t kSectionOffset = 92;                  // header, body fields and an empty model name
};

} // namespace

TEST_F(ObjectRecordEditionTest, AuthoringModeKeepsTheBlockInTheRecord)
{
    ASSERT_TRUE(k.Init(Kernel::kModeAuthoring));
    Object *p = Make();
    ObjectEditionData *e = p->GetEditionData();
    ASSERT_NE(e, nullptr);
    // Every handle starts accepted; uniform scale is not forced.
    EXPECT_TRUE(e->AcceptTranslationX() && e->AcceptTranslationY() && e->AcceptTranslationZ()
             && e->AcceptRotationX() && e->AcceptRotationY() && e->AcceptRotationZ()
             && e->AcceptScaleX() && e->AcceptScaleY() && e->AcceptScaleZ());
    EXPECT_FALSE(e->ForceUniformScale());
    e->SetName(String("Crate"));
    e->SetLocked(true);
    e->SetSelected(true, false);
    e->GetShapeEditionData().SetLODCount(3);

    MemoryFile m;
    p->Save(m.f);
    ByteWriter oBlock;
    // The section puts a 4-byte size in front of the block. State 09 is locked (8) plus selected
    // (1), without the implicit flag, and the three levels are untouched, so all six of their
    // bytes are 7F.
    oBlock.BeginSection().Hex("03 09000000").Str("Crate").Hex("03 03 7F7F 7F7F 7F7F 00000000 0000 0000").EndSection();
    const std::string sRecord = m.Bytes();
    ASSERT_GT(sRecord.size(), kSectionOffset + oBlock.Size());
    EXPECT_EQ(sRecord.substr(kSectionOffset, oBlock.Size()), oBlock.String());

    m.f.Goto(0);
    Object *q = Make();
    EXPECT_TRUE(q->Load(m.f));
    EXPECT_EQ(m.f.GetOffset(), m.f.GetLength());
    ASSERT_NE(q->GetEditionData(), nullptr);
    EXPECT_STREQ(q->GetEditionData()->GetName().GetSafeBuffer(), "Crate");
    EXPECT_TRUE(q->GetEditionData()->IsLocked());
    EXPECT_EQ(q->GetEditionData()->GetShapeEditionData().GetLODCount(), 3);
    m.f.Goto(0);
    // Loading shape data appends levels, as the LevelsOfDetail test shows. Loading an object again
    // must therefore drop the old ones first, or 3 + 3 = 6 levels would remain.
    EXPECT_TRUE(q->Load(m.f));                                      // read again: not six levels
    EXPECT_EQ(q->GetEditionData()->GetShapeEditionData().GetLODCount(), 3);

    // A copy keeps the lock, not the selection.
    Object *c = k.GetObjectFactory()->CreateObject(p, 0);
    ASSERT_NE(c->GetEditionData(), nullptr);
    EXPECT_TRUE(c->GetEditionData()->IsLocked());
    EXPECT_FALSE(c->GetEditionData()->IsSelected());
    EXPECT_STREQ(c->GetEditionData()->GetName().GetSafeBuffer(), "Crate");

    // A damaged block stays inside its section: the rest of the record still reads.
    std::string sDamaged = sRecord;
    // The 4 skips the section size and the 5 skips the version byte and the 32-bit state, which
    // leads to the lowest byte of the name length. It changes from 5 to 127, more than the section
    // holds.
    sDamaged[kSectionOffset + 4 + 5] = char(0x7F);                  // name length past the section
    ByteWriter oDamaged;
    oDamaged.Chars(sDamaged);
    MemoryFile d(oDamaged);
    Object *r = Make();
    EXPECT_TRUE(r->Load(d.f));
    EXPECT_EQ(d.f.GetOffset(), d.f.GetLength());

    p->DestroyEditionData();
    EXPECT_EQ(p->GetEditionData(), nullptr);
    for (Object *o : { p, q, c, r }) o->Release();
}

TEST_F(ObjectRecordEditionTest, PlayerSkipsTheBlockAndWritesAnEmptySection)
{
    // A record written by an authoring host...
    ASSERT_TRUE(k.Init(Kernel::kModeAuthoring));
    Object *p = Make();
    p->GetEditionData()->SetName(String("Crate"));
    p->SetVisible(false);
    MemoryFile m;
    p->Save(m.f);
    const std::string sAuthoring = m.Bytes();
    // Saving the same object again without its edition data gives the bytes that a client must
    // write for it. The object is hidden before both saves, so the two records differ only in the
    // edition section.
    p->DestroyEditionData();
    MemoryFile oWithout;
    p->Save(oWithout.f);
    const std::string sPlayerBytes = oWithout.Bytes();
    p->Release();
    k.Shutdown();

    // ...reads in the player, which keeps no edition data and writes what it always wrote.
    ASSERT_TRUE(k.Init(Kernel::kModeClient));
    Object *q = Make();
    EXPECT_EQ(q->GetEditionData(), nullptr);
    m.f.Goto(0);
    EXPECT_TRUE(q->Load(m.f));
    EXPECT_EQ(m.f.GetOffset(), m.f.GetLength());
    EXPECT_EQ(q->GetEditionData(), nullptr);
    EXPECT_FALSE(q->IsVisible());
    MemoryFile n;
    q->Save(n.f);
    EXPECT_EQ(n.Bytes(), sPlayerBytes);
    // Without edition data the section is still written, as a size of zero. Leaving out these four
    // bytes would shift everything behind them in the record.
    EXPECT_EQ(sPlayerBytes.substr(kSectionOffset, 4), std::string(4, '\0'));
    q->Release();
}
