/*
 * Checks the entry table of EditionData and its file format from both sides: values stored by the
 * typed setters are read back by the getters, and saved files are compared byte for byte with
 * files typed by hand. FillEveryKind and ExpectEveryKind are a matching pair, and EveryKindFile
 * holds the same sixteen entries as bytes, so a change to one must be made in all three. The
 * fixture starts the kernel in authoring mode, gives each test a temporary folder and collects
 * warnings in one shared list. Tests with many similar cases run them from a table.
 */
#include "EngineCore/EditionLevel/EditionData.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include "support/ByteWriter.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;
using VelmoTest::TempTree;

namespace {

// Hosts derive a class: construction of the base is protected.
struct Data : EditionData
{
    using EditionData::SetModified;
};

std::vector<std::string> aWarnings;
// Copies the text into a std::string, so the list stays valid whatever the log does with its
// buffer after the call.
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }

// The element type is written out at the call, as in Arr<int32_t>({ }), because an empty list has
// nothing to deduce it from.
template<class T> Array<T, 0> Arr( std::initializer_list<T> l )
{
    Array<T, 0> a;
    for (const T &v : l) a.Add(v);
    return a;
}

Array<String, 0> Texts( std::initializer_list<const char *> l )
{
    Array<String, 0> a;
    for (const char *p : l) a.Add(String(p));
    return a;
}

// Turns an engine array into a std::vector, so that a whole array is compared in one EXPECT_EQ and
// printed on failure. The overload below is picked for String arrays and makes each element a
// std::string, so that they compare by text.
template<class T> std::vector<T> Vec( const Array<T, 0> &a ) { return std::vector<T>(a.begin(), a.end()); }
std::vector<std::string> Vec( const Array<String, 0> &a )
{
    std::vector<std::string> v;
    for (const String &s : a) v.push_back(s.GetSafeBuffer());
    return v;
}

// One entry of every kind, named "a" to "p" so that the table order is the kind order
void FillEveryKind( EditionData &d )
{
    // Setters refuse a name that was not added, so the names go in first. On failure ASSERT_TRUE
    // leaves this helper alone; the calling test carries on.
    for (char c = 'a'; c <= 'p'; ++c) ASSERT_TRUE(d.AddEntry(String(std::string(1, c).c_str())));
    EXPECT_TRUE(d.SetEntryValueAsString(String("a"), String("hi")));
    EXPECT_TRUE(d.SetEntryValueAsUInt8(String("b"), 0xFE));
    EXPECT_TRUE(d.SetEntryValueAsUInt16(String("c"), 0xBEEF));
    EXPECT_TRUE(d.SetEntryValueAsUInt32(String("d"), 0xDEADBEEFu));
    EXPECT_TRUE(d.SetEntryValueAsInt8(String("e"), -2));
    EXPECT_TRUE(d.SetEntryValueAsInt16(String("f"), -300));
    EXPECT_TRUE(d.SetEntryValueAsInt32(String("g"), -70000));
    EXPECT_TRUE(d.SetEntryValueAsFloat32(String("h"), 1.5f));
    // The empty text in the middle must come back as an element of its own, neither dropped nor
    // joined to its neighbour.
    EXPECT_TRUE(d.SetEntryValueAsArrayOfString(String("i"), Texts({ "x", "", "yz" })));
    EXPECT_TRUE(d.SetEntryValueAsArrayOfUInt8(String("j"), Arr<uint8_t>({ 1, 255 })));
    EXPECT_TRUE(d.SetEntryValueAsArrayOfUInt16(String("k"), Arr<uint16_t>({ 0x1234 })));
    EXPECT_TRUE(d.SetEntryValueAsArrayOfUInt32(String("l"), Arr<uint32_t>({ 0x01020304u, 0 })));
    EXPECT_TRUE(d.SetEntryValueAsArrayOfInt8(String("m"), Arr<int8_t>({ -1 })));
    EXPECT_TRUE(d.SetEntryValueAsArrayOfInt16(String("n"), Arr<int16_t>({ -2, 3 })));
    // An empty array is still a typed value: the entry keeps type 22 and is saved with a count of
    // 0.
    EXPECT_TRUE(d.SetEntryValueAsArrayOfInt32(String("o"), Arr<int32_t>({ })));
    EXPECT_TRUE(d.SetEntryValueAsArrayOfFloat32(String("p"), Arr<float>({ -0.25f })));
}

void ExpectEveryKind( const EditionData &d )
{
    // A wrong count stops the helper here, since the loop below takes sixteen entries for granted.
    ASSERT_EQ(d.GetEntryCount(), 16u);
    // Type numbers in entry order: 1 to 8 for single values, 16 to 23 for arrays. An array has the
    // number of its element plus 15, so UInt8 is 2 and an array of them 17. The numbers are stored
    // in files, so changing one would misread files saved earlier.
    const uint8_t aTypes[] = { 1, 2, 3, 4, 5, 6, 7, 8, 16, 17, 18, 19, 20, 21, 22, 23 };
    for (uint32_t i = 0; i < 16; ++i)
    {
        EXPECT_STREQ(d.GetEntryNameAt(i).GetSafeBuffer(), std::string(1, char('a' + i)).c_str());
        EXPECT_EQ(d.GetEntryTypeAt(i), aTypes[i]);
    }
    String s; uint8_t u8; uint16_t u16; uint32_t u32; int8_t i8; int16_t i16; int32_t i32; float f;
    EXPECT_TRUE(d.GetEntryValueAsString(String("a"), s));          EXPECT_STREQ(s.GetSafeBuffer(), "hi");
    EXPECT_TRUE(d.GetEntryValueAsUInt8(String("b"), u8));          EXPECT_EQ(u8, 0xFE);
    EXPECT_TRUE(d.GetEntryValueAsUInt16(String("c"), u16));        EXPECT_EQ(u16, 0xBEEF);
    EXPECT_TRUE(d.GetEntryValueAsUInt32(String("d"), u32));        EXPECT_EQ(u32, 0xDEADBEEFu);
    EXPECT_TRUE(d.GetEntryValueAsInt8(String("e"), i8));           EXPECT_EQ(i8, -2);
    EXPECT_TRUE(d.GetEntryValueAsInt16(String("f"), i16));         EXPECT_EQ(i16, -300);
    EXPECT_TRUE(d.GetEntryValueAsInt32(String("g"), i32));         EXPECT_EQ(i32, -70000);
    // 1.5 and -0.25 have exact binary forms, so plain equality is enough for the floats here.
    EXPECT_TRUE(d.GetEntryValueAsFloat32(String("h"), f));         EXPECT_EQ(f, 1.5f);
    Array<String, 0> aS; Array<uint8_t, 0> aU8; Array<uint16_t, 0> aU16; Array<uint32_t, 0> aU32;
    Array<int8_t, 0> aI8; Array<int16_t, 0> aI16; Array<int32_t, 0> aI32; Array<float, 0> aF;
    aI32.Add(99);                                                   // emptied by the getter
    EXPECT_TRUE(d.GetEntryValueAsArrayOfString(String("i"), aS));
    EXPECT_EQ(Vec(aS), (std::vector<std::string>{ "x", "", "yz" }));
    EXPECT_TRUE(d.GetEntryValueAsArrayOfUInt8(String("j"), aU8));   EXPECT_EQ(Vec(aU8), (std::vector<uint8_t>{ 1, 255 }));
    EXPECT_TRUE(d.GetEntryValueAsArrayOfUInt16(String("k"), aU16)); EXPECT_EQ(Vec(aU16), (std::vector<uint16_t>{ 0x1234 }));
    EXPECT_TRUE(d.GetEntryValueAsArrayOfUInt32(String("l"), aU32)); EXPECT_EQ(Vec(aU32), (std::vector<uint32_t>{ 0x01020304u, 0 }));
    EXPECT_TRUE(d.GetEntryValueAsArrayOfInt8(String("m"), aI8));    EXPECT_EQ(Vec(aI8), (std::vector<int8_t>{ -1 }));
    EXPECT_TRUE(d.GetEntryValueAsArrayOfInt16(String("n"), aI16));  EXPECT_EQ(Vec(aI16), (std::vector<int16_t>{ -2, 3 }));
    EXPECT_TRUE(d.GetEntryValueAsArrayOfInt32(String("o"), aI32));  EXPECT_TRUE(aI32.IsEmpty());
    EXPECT_TRUE(d.GetEntryValueAsArrayOfFloat32(String("p"), aF));  EXPECT_EQ(Vec(aF), (std::vector<float>{ -0.25f }));
}

// The same entries typed byte by byte: tag, version, count, then one section per entry.
ByteWriter EveryKindFile( const char *pTag = "NcX", uint8_t iVersion = 1 )
{
    ByteWriter w;
    // The entry count takes 32 bits. Each section then begins with a 32-bit length of the bytes
    // that follow it, and numbers are stored low byte first.
    w.Header(pTag, iVersion).U32(16);
    // Inside a section come the name, one type byte and the value. A text is a 32-bit length
    // followed by its characters.
    w.BeginSection().Str("a").U8(1).Str("hi").EndSection();
    w.BeginSection().Str("b").U8(2).Hex("FE").EndSection();
    w.BeginSection().Str("c").U8(3).Hex("EF BE").EndSection();
    w.BeginSection().Str("d").U8(4).Hex("EF BE AD DE").EndSection();
    w.BeginSection().Str("e").U8(5).Hex("FE").EndSection();
    // -300 is 0xFED4 in 16-bit two's complement, hence D4 FE. In the next entry -70000 is
    // 0xFFFEEE90, hence 90 EE FE FF.
    w.BeginSection().Str("f").U8(6).Hex("D4 FE").EndSection();
    w.BeginSection().Str("g").U8(7).Hex("90 EE FE FF").EndSection();
    // 1.5f has the bits 0x3FC00000, and -0.25f in entry "p" has 0xBE800000; both are written low
    // byte first like the integers.
    w.BeginSection().Str("h").U8(8).Hex("00 00 C0 3F").EndSection();
    // An array is a 32-bit element count and then the elements. Texts carry their own length each,
    // so the empty one still takes up its length field.
    w.BeginSection().Str("i").U8(16).U32(3).Str("x").Str("").Str("yz").EndSection();
    w.BeginSection().Str("j").U8(17).U32(2).Hex("01 FF").EndSection();
    w.BeginSection().Str("k").U8(18).U32(1).Hex("34 12").EndSection();
    w.BeginSection().Str("l").U8(19).U32(2).Hex("04 03 02 01 00 00 00 00").EndSection();
    w.BeginSection().Str("m").U8(20).U32(1).Hex("FF").EndSection();
    w.BeginSection().Str("n").U8(21).U32(2).Hex("FE FF 03 00").EndSection();
    w.BeginSection().Str("o").U8(22).U32(0).EndSection();
    w.BeginSection().Str("p").U8(23).U32(1).Hex("00 00 80 BE").EndSection();
    return w;
}

// The kernel instance and the warning list are shared by the whole process, so each test sets both
// up afresh, and two of these tests must not run at once in one process.
class EditionDataTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    TempTree t;
    void SetUp( ) override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a kernel
        // that did not start.
        ASSERT_TRUE(k.Init(Kernel::kModeAuthoring));
        // The list outlives a test, so what the previous one left is dropped before the callback
        // is attached.
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
    }
    void TearDown( ) override
    {
        // Detached before Shutdown, so that warnings logged while the kernel stops do not reach
        // the list.
        Log::SetWarningCallback(nullptr);
        k.Shutdown();
    }
    String PathOf( const std::string &s ) const                    { return String(t.Path(s).c_str()); }
    // Goes through a real file, as a host would, instead of handing the bytes over in memory.
    // Calling it again with the default name replaces the file of the call before.
    bool LoadBytes( Data &d, const ByteWriter &w, const std::string &sName = "e.dat" )
    {
        t.AddFile(sName, w.String());
        return d.Load(PathOf(sName));
    }
};

} // namespace

TEST_F(EditionDataTest, EveryKindSetsGetsAndCopies)
{
    Data d;
    FillEveryKind(d);
    ExpectEveryKind(d);
    Data oCopy(d);
    ExpectEveryKind(oCopy);
    EXPECT_TRUE(oCopy.HasBeenModified());
    // The copy owns its values: changing it leaves the original as it was.
    EXPECT_TRUE(oCopy.SetEntryValueAsArrayOfString(String("i"), Texts({ "changed" })));
    oCopy.RemoveEntry(String("a"));
    ExpectEveryKind(d);
    Data oAssigned;
    // This entry must be gone after the assignment, because ExpectEveryKind accepts exactly
    // sixteen entries. Assigning therefore replaces the table and does not merge into it.
    oAssigned.AddEntry(String("zz"));
    oAssigned = d;
    ExpectEveryKind(oAssigned);
}

TEST_F(EditionDataTest, ReTypingReleasesTheOldValueAndTheSameTypeKeepsIt)
{
    Data d;
    ASSERT_TRUE(d.AddEntry(String("v")));
    // An entry that was added but not yet given a value has type 0.
    EXPECT_EQ(d.GetEntryType(String("v")), 0);
    // Every kind after every other on one entry: each change of type releases the value before
    // (the sanitizers report a leak or a double release otherwise).
    const std::vector<std::function<void()>> aSetters = {
        [&] { d.SetEntryValueAsString(String("v"), String("text")); },
        [&] { d.SetEntryValueAsArrayOfString(String("v"), Texts({ "a", "b" })); },
        [&] { d.SetEntryValueAsArrayOfInt32(String("v"), Arr<int32_t>({ 1, 2, 3 })); },
        [&] { d.SetEntryValueAsUInt8(String("v"), 7); },
        [&] { d.SetEntryValueAsArrayOfFloat32(String("v"), Arr<float>({ 2.0f })); },
    };
    // Five setters give 25 ordered pairs, including each setter followed by itself, so replacing a
    // value by another of the same type is covered as well.
    for (const auto &a : aSetters) for (const auto &b : aSetters) { a(); b(); }

    // An array goes in first so that the slot has held something other than a small number before
    // the byte is stored.
    EXPECT_TRUE(d.SetEntryValueAsArrayOfInt32(String("v"), Arr<int32_t>({ 1, 2, 3 })));
    EXPECT_TRUE(d.SetEntryValueAsUInt8(String("v"), 0xAB));
    EXPECT_EQ(d.GetEntryType(String("v")), EditionData::kEntryTypeUInt8);
    uint8_t u8 = 0;
    EXPECT_TRUE(d.GetEntryValueAsUInt8(String("v"), u8));
    EXPECT_EQ(u8, 0xAB);
    // The slot was cleared on the change: a 32-bit read sees the byte alone.
    uint32_t u32 = 0;
    EXPECT_TRUE(d.GetEntryValueAsUInt32(String("v"), u32));
    EXPECT_EQ(u32, 0xABu);
    // Same type, shorter text: the second value must replace the first as a whole, with nothing
    // left over from the longer one.
    EXPECT_TRUE(d.SetEntryValueAsString(String("v"), String("long text")));
    EXPECT_TRUE(d.SetEntryValueAsString(String("v"), String("s")));
    String s;
    EXPECT_TRUE(d.GetEntryValueAsString(String("v"), s));
    EXPECT_STREQ(s.GetSafeBuffer(), "s");
}

TEST_F(EditionDataTest, GettersAcrossKinds)
{
    Data d;
    d.AddEntry(String("u32"));
    d.AddEntry(String("text"));
    d.AddEntry(String("arr"));
    d.AddEntry(String("none"));
    // The value is picked so that each narrower read gives a different, recognisable result: the
    // low 16 bits are 0x8001, negative as int16_t, and the low byte is 0x01.
    d.SetEntryValueAsUInt32(String("u32"), 0x80FF8001u);
    d.SetEntryValueAsString(String("text"), String("t"));
    d.SetEntryValueAsArrayOfInt32(String("arr"), Arr<int32_t>({ 5 }));

    // Scalar getters read the slot bits of any scalar entry.
    int32_t i32 = 0; int16_t i16 = 0; uint8_t u8 = 0; float f = 0.0f; uint32_t u32 = 0;
    EXPECT_TRUE(d.GetEntryValueAsInt32(String("u32"), i32));   EXPECT_EQ(uint32_t(i32), 0x80FF8001u);
    // A narrower getter succeeds and keeps the low bits; it does not check whether the value fits.
    // 0x80FF8001 read as int16_t is -32767.
    EXPECT_TRUE(d.GetEntryValueAsInt16(String("u32"), i16));   EXPECT_EQ(i16, int16_t(0x8001));
    EXPECT_TRUE(d.GetEntryValueAsUInt8(String("u32"), u8));    EXPECT_EQ(u8, 0x01);
    EXPECT_TRUE(d.GetEntryValueAsFloat32(String("u32"), f));
    // The float getter reinterprets the bits and does not convert the number, so the bits are
    // compared and not the float value.
    uint32_t iBits; std::memcpy(&iBits, &f, 4);                EXPECT_EQ(iBits, 0x80FF8001u);
    // An entry without a type counts as a scalar with the value 0, so this read succeeds, while
    // the same getter on a missing name below fails.
    EXPECT_TRUE(d.GetEntryValueAsUInt32(String("none"), u32)); EXPECT_EQ(u32, 0u);

    // Texts and arrays need their own type; a scalar getter on them gives false and 0.
    String s("kept?");
    // The outputs are filled beforehand, so finding them empty proves that a failed getter clears
    // them. Callers cannot rely on an old value surviving a failure.
    Array<int32_t, 0> aI32; aI32.Add(1);
    Array<uint32_t, 0> aU32; aU32.Add(1);
    Array<String, 0> aS; aS.Add(String("x"));
    EXPECT_FALSE(d.GetEntryValueAsString(String("u32"), s));           EXPECT_TRUE(s.IsEmpty());
    EXPECT_FALSE(d.GetEntryValueAsArrayOfInt32(String("u32"), aI32));  EXPECT_TRUE(aI32.IsEmpty());
    // Element types of equal width are not interchangeable: an Int32 array is refused by the
    // UInt32 getter, unlike the scalar reads above.
    EXPECT_FALSE(d.GetEntryValueAsArrayOfUInt32(String("arr"), aU32)); EXPECT_TRUE(aU32.IsEmpty());
    EXPECT_FALSE(d.GetEntryValueAsArrayOfString(String("text"), aS));  EXPECT_TRUE(aS.IsEmpty());
    // For texts the untyped entry fails, although the scalar getter accepted it.
    EXPECT_FALSE(d.GetEntryValueAsString(String("none"), s));
    // Set to 9 again before each call, so the 0 must come from that very call.
    u32 = 9; EXPECT_FALSE(d.GetEntryValueAsUInt32(String("text"), u32)); EXPECT_EQ(u32, 0u);
    u32 = 9; EXPECT_FALSE(d.GetEntryValueAsUInt32(String("arr"), u32));  EXPECT_EQ(u32, 0u);
    u32 = 9; EXPECT_FALSE(d.GetEntryValueAsUInt32(String("missing"), u32)); EXPECT_EQ(u32, 0u);

    // Index queries past the count
    EXPECT_TRUE(d.GetEntryNameAt(4).IsEmpty());
    EXPECT_EQ(d.GetEntryTypeAt(4), 0);
    // The largest index would wrap to 0 in a bounds check that adds one to it.
    EXPECT_EQ(d.GetEntryTypeAt(0xFFFFFFFFu), 0);
    // Type 0 stands both for a missing name and for an entry without a value, so HasEntry is
    // needed to tell them apart.
    EXPECT_EQ(d.GetEntryType(String("missing")), 0);
}

// Each case prepares an object, clears the flag, performs one action and then looks at the flag,
// so that the result belongs to that action alone.
TEST_F(EditionDataTest, ModifiedFlag)
{
    struct Case { const char *pName; std::function<void(Data &)> fPrepare; std::function<void(Data &)> fAct; bool bModified; };
    const auto Two = []( Data &d ) { d.AddEntry(String("a")); d.AddEntry(String("b")); };
    // Two results are easy to get wrong: RemoveEntry sets the flag even when the name is missing,
    // while RemoveAllEntries on an empty table leaves it alone. A refused AddEntry or setter does
    // not set it either.
    const Case aCases[] = {
        { "new object",                     nullptr, []( Data & ) { }, false },
        { "AddEntry",                       nullptr, []( Data &d ) { EXPECT_TRUE(d.AddEntry(String("x"))); }, true },
        { "AddEntry of a present name",     Two, []( Data &d ) { EXPECT_FALSE(d.AddEntry(String("a"))); }, false },
        { "RemoveEntry of a missing name",  nullptr, []( Data &d ) { d.RemoveEntry(String("x")); }, true },
        { "RemoveEntry",                    Two, []( Data &d ) { d.RemoveEntry(String("a")); }, true },
        { "RemoveAllEntries when empty",    nullptr, []( Data &d ) { d.RemoveAllEntries(); }, false },
        { "RemoveAllEntries",               Two, []( Data &d ) { d.RemoveAllEntries(); }, true },
        { "setter without an entry",        nullptr, []( Data &d ) { EXPECT_FALSE(d.SetEntryValueAsString(String("x"), String("v"))); }, false },
        { "setter",                         Two, []( Data &d ) { EXPECT_TRUE(d.SetEntryValueAsInt8(String("a"), 1)); }, true },
        { "getter",                         Two, []( Data &d ) { int8_t v; EXPECT_TRUE(d.GetEntryValueAsInt8(String("a"), v)); }, false },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        Data d;
        // A nullptr in the table makes an empty std::function, and calling that would throw
        // std::bad_function_call.
        if (c.fPrepare) c.fPrepare(d);
        // Adding the prepared entries sets the flag, so it is cleared after the preparation and
        // not before.
        d.SetModified(false);
        c.fAct(d);
        EXPECT_EQ(d.HasBeenModified(), c.bModified);
    }
}

TEST_F(EditionDataTest, SetterNeedsAnAddedEntry)
{
    Data d;
    // A refused setter must not create the entry as a side effect, which the next line checks.
    EXPECT_FALSE(d.SetEntryValueAsString(String("s"), String("v")));
    EXPECT_FALSE(d.HasEntry(String("s")));
    EXPECT_TRUE(d.AddEntry(String("s")));
    EXPECT_TRUE(d.SetEntryValueAsString(String("s"), String("v")));
    EXPECT_EQ(d.GetEntryType(String("s")), EditionData::kEntryTypeString);
}

TEST_F(EditionDataTest, EntriesKeepTheTextOrder)
{
    Data d;
    for (const char *p : { "b", "aa", "a", "B", "ab" }) d.AddEntry(String(p));
    // Shorter names come first, and names of equal length go by character code: "B" (0x42) stands
    // before "a" (0x61), and "b" before "aa". This is not dictionary order, and saved files depend
    // on it.
    const char *aExpected[] = { "B", "a", "b", "aa", "ab" };
    ASSERT_EQ(d.GetEntryCount(), 5u);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_STREQ(d.GetEntryNameAt(i).GetSafeBuffer(), aExpected[i]);
    // Save does not create folders, so the target folder has to exist first.
    t.AddFolder("out");
    ASSERT_TRUE(d.Save(PathOf("out/o.dat")));
    ByteWriter w;
    w.Header("NcX", 1).U32(5);
    // An entry of type 0 is saved too; its section ends right after the type byte.
    for (const char *p : aExpected) w.BeginSection().Str(p).U8(0).EndSection();
    EXPECT_EQ(t.Read("out/o.dat"), w.String());
}

TEST_F(EditionDataTest, SavesEveryKindByteForByteAndLoadsItBack)
{
    Data d;
    FillEveryKind(d);
    t.AddFolder("out");
    ASSERT_TRUE(d.Save(PathOf("out/every.dat")));
    // A successful save clears the flag; the failed saves in the last test leave it set.
    EXPECT_FALSE(d.HasBeenModified());
    EXPECT_EQ(t.Read("out/every.dat"), EveryKindFile().String());

    Data e;
    // Load replaces the table: an entry that is not in the file must be gone afterwards.
    e.AddEntry(String("old"));
    ASSERT_TRUE(e.Load(PathOf("out/every.dat")));
    EXPECT_FALSE(e.HasBeenModified());
    EXPECT_FALSE(e.HasEntry(String("old")));
    ExpectEveryKind(e);
    EXPECT_TRUE(aWarnings.empty());
}

TEST_F(EditionDataTest, OldTagsAndAnyVersionLoadAndSaveAsCurrent)
{
    // The version byte is paired with values from 0 to 255 to show that it does not decide whether
    // a file loads.
    for (const auto &o : std::vector<std::pair<const char *, uint8_t>>{ { "NcP", 7 }, { "NcI", 0 }, { "NcX", 255 } })
    {
        SCOPED_TRACE(o.first);
        Data d;
        ASSERT_TRUE(LoadBytes(d, EveryKindFile(o.first, o.second)));
        ExpectEveryKind(d);
        t.AddFolder("out");
        ASSERT_TRUE(d.Save(PathOf("out/again.dat")));
        // The default arguments give tag "NcX" and version 1, so an old file is rewritten in the
        // current form and its own tag and version are lost.
        EXPECT_EQ(t.Read("out/again.dat"), EveryKindFile().String());
    }
    EXPECT_TRUE(aWarnings.empty());
}

TEST_F(EditionDataTest, DuplicatesUnknownTypesAndLongerSections)
{
    ByteWriter w;
    // Six sections give four entries, because "x" appears three times and the first one wins.
    w.Header("NcX", 1).U32(6);
    w.BeginSection().Str("x").U8(2).U8(1).EndSection();
    // The name is kept as an entry of type 0, and its five value bytes are dropped.
    w.BeginSection().Str("q").U8(12).Hex("01 02 03 04 05").EndSection();          // unknown type
    w.BeginSection().Str("x").U8(4).U32(0xFFFFFFFFu).EndSection();               // repeated: not read
    // The next entry is found by the section length and not by where the value ended, so the three
    // extra bytes do no harm.
    w.BeginSection().Str("z").U8(3).Hex("34 12").Hex("AA BB CC").EndSection();    // longer than its value
    // It announces 1000 texts and holds none, so the load would fail if a repeated name were read
    // before being skipped.
    w.BeginSection().Str("x").U8(16).U32(1000).EndSection();                     // repeated and damaged: never read
    // Loading correctly after all the odd sections shows that the reader did not lose its place.
    w.BeginSection().Str("y").U8(1).Str("after").EndSection();
    Data d;
    ASSERT_TRUE(LoadBytes(d, w));
    EXPECT_EQ(d.GetEntryCount(), 4u);
    EXPECT_EQ(d.GetEntryType(String("q")), 0);
    EXPECT_EQ(d.GetEntryType(String("x")), EditionData::kEntryTypeUInt8);
    uint8_t u8 = 0; uint16_t u16 = 0; String s;
    EXPECT_TRUE(d.GetEntryValueAsUInt8(String("x"), u8));      EXPECT_EQ(u8, 1);
    EXPECT_TRUE(d.GetEntryValueAsUInt16(String("z"), u16));    EXPECT_EQ(u16, 0x1234);
    EXPECT_TRUE(d.GetEntryValueAsString(String("y"), s));      EXPECT_STREQ(s.GetSafeBuffer(), "after");
}

TEST_F(EditionDataTest, DamagedFilesFailWithoutEntries)
{
    const auto Entry = []( ByteWriter &w ) { w.BeginSection().Str("a").U8(2).U8(1).EndSection(); };
    struct Case { const char *pName; std::function<ByteWriter()> fBytes; };
    // Several cases add bytes after the short section, so that the file is long enough and the
    // section's own end has to stop the read. In "scalar cut short" type 4 needs four bytes, the
    // section has two and two more follow it. The count 0x40000000 times 4 bytes is 2^32, which
    // wraps to 0 in 32 bits, so a size check by 32-bit multiplication would let it through.
    const Case aCases[] = {
        { "empty file",             [] { return ByteWriter(); } },
        { "wrong tag",              [&] { ByteWriter w; w.Header("NcQ", 1).U32(1); Entry(w); return w; } },
        { "long tag",               [&] { ByteWriter w; w.Header("NcXX", 1).U32(1); Entry(w); return w; } },
        { "no version",             [] { ByteWriter w; w.Str("NcX"); return w; } },
        { "no entry count",         [] { ByteWriter w; w.Header("NcX", 1).U16(0); return w; } },
        { "entry count above file", [&] { ByteWriter w; w.Header("NcX", 1).U32(0xFFFFFFFFu); Entry(w); return w; } },
        { "one entry missing",      [&] { ByteWriter w; w.Header("NcX", 1).U32(2); Entry(w); return w; } },
        { "section past the end",   [] { ByteWriter w; w.Header("NcX", 1).U32(1).U32(100).Str("a").U8(0); return w; } },
        { "name past its section",  [] { ByteWriter w; w.Header("NcX", 1).U32(1).BeginSection().U32(50).Chars("ab").EndSection().Fill(60); return w; } },
        { "no type byte",           [] { ByteWriter w; w.Header("NcX", 1).U32(1).BeginSection().Str("a").EndSection().U8(2); return w; } },
        { "scalar cut short",       [] { ByteWriter w; w.Header("NcX", 1).U32(1).BeginSection().Str("a").U8(4).U16(1).EndSection().U16(0); return w; } },
        { "string past section",    [] { ByteWriter w; w.Header("NcX", 1).U32(1).BeginSection().Str("a").U8(1).U32(9).Chars("abc").EndSection().Fill(9); return w; } },
        { "array count past section", [] { ByteWriter w; w.Header("NcX", 1).U32(1).BeginSection().Str("a").U8(22).U32(0x40000000u).U32(1).EndSection().Fill(64); return w; } },
        { "text array count past section", [] { ByteWriter w; w.Header("NcX", 1).U32(1).BeginSection().Str("a").U8(16).U32(3).Str("x").EndSection().Fill(16); return w; } },
        { "damaged after good ones", [&] { ByteWriter w; w.Header("NcX", 1).U32(2); Entry(w); w.BeginSection().Str("b").U8(19).U32(2).U32(1).EndSection(); return w; } },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        Data d;
        EXPECT_FALSE(LoadBytes(d, c.fBytes()));
        // This holds for "damaged after good ones" as well: entry "a" was readable, but a failed
        // load keeps no part of the file.
        EXPECT_FALSE(d.HasEntries());
        EXPECT_FALSE(d.HasBeenModified());                          // it had none before
        // The second object has an entry, which shows that a failed load also loses what was there
        // before and does not restore it.
        Data e;
        e.AddEntry(String("before"));
        e.SetModified(false);
        EXPECT_FALSE(LoadBytes(e, c.fBytes()));
        EXPECT_FALSE(e.HasEntries());
        EXPECT_TRUE(e.HasBeenModified());                           // its entries were removed
    }
    // Damaged files are reported by the return value alone; no case logs a warning.
    EXPECT_TRUE(aWarnings.empty());
}

TEST_F(EditionDataTest, FilesInAnyOrderLoadSorted)
{
    // Many entries written in reverse table order load as the ordered file does.
    ByteWriter oOrdered, oReverse;
    const int n = 300;
    std::vector<std::string> aNames;
    for (int i = 0; i < n; ++i) aNames.push_back("e" + std::to_string(i));
    Data d;
    // The value is the length of the name, so it can be worked out again from the name below: "e7"
    // gives 2 and "e299" gives 4.
    for (const std::string &s : aNames) { d.AddEntry(String(s.c_str())); d.SetEntryValueAsInt32(String(s.c_str()), int32_t(s.size())); }
    t.AddFolder("out");
    ASSERT_TRUE(d.Save(PathOf("out/ordered.dat")));
    oReverse.Header("NcX", 1).U32(n);
    // The index is signed because the loop ends when it drops below 0; an unsigned one would wrap
    // and not stop.
    for (int i = n - 1; i >= 0; --i)
    {
        const String &sName = d.GetEntryNameAt(uint32_t(i));
        oReverse.BeginSection().Str(sName.GetSafeBuffer()).U8(7).I32(int32_t(sName.GetLength())).EndSection();
    }
    Data e;
    ASSERT_TRUE(LoadBytes(e, oReverse));
    ASSERT_TRUE(e.Save(PathOf("out/again.dat")));
    // Equal bytes prove names, types, values and order in one comparison.
    EXPECT_EQ(t.Read("out/again.dat"), t.Read("out/ordered.dat"));
}

TEST_F(EditionDataTest, NamesAndFilesThatCannotBeUsed)
{
    Data d;
    d.AddEntry(String("a"));
    EXPECT_FALSE(d.Save(String()));
    // The whole text is compared, so rewording the warning breaks this test.
    EXPECT_EQ(aWarnings, (std::vector<std::string>{ "Trying to save an edition file with no file name" }));
    EXPECT_TRUE(d.HasBeenModified());
    aWarnings.clear();
    // Here the name is usable but the folder is missing: the save fails without a warning, creates
    // nothing and leaves the flag set.
    EXPECT_FALSE(d.Save(PathOf("missing-folder/x.dat")));
    EXPECT_FALSE(t.Exists("missing-folder/x.dat"));
    EXPECT_TRUE(d.HasBeenModified());
    EXPECT_TRUE(aWarnings.empty());

    EXPECT_FALSE(d.Load(String()));
    EXPECT_EQ(aWarnings, (std::vector<std::string>{ "Trying to load a edition file with an empty name" }));
    // Even a load refused for its empty name removes the entries; "a" was still there before the
    // call.
    EXPECT_FALSE(d.HasEntries());
    aWarnings.clear();
    // A file that does not exist fails quietly, in contrast to the empty name above.
    EXPECT_FALSE(d.Load(PathOf("nothing-here.dat")));
    EXPECT_TRUE(aWarnings.empty());
}
