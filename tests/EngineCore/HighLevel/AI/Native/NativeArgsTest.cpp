// Argument readings of native callbacks without a game: the conversions at their edges, texts,
// booleans, type codes and positions past the count. Handles are read in NativeCallFrameTest.

#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/Vlmx/AIVariable.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Value = VLMX::AIVariable;

namespace {

// Log lines as "code text". The log callback is a plain function without a context pointer, so it
// collects into this file-level list, which SetUp empties before each test.
std::vector<std::string> aErrors;
void OnError( int c, const char *p ) { aErrors.push_back(std::to_string(c) + " " + p); }

Value Number( float f )            { Value v; v.SetNumberValue(f); return v; }
Value Text( const char *p )        { Value v; v.SetStringValue(p); return v; }
Value Boolean( bool b )            { Value v; v.SetBooleanValue(b); return v; }
Value Handle( uintptr_t h )        { Value v; v.SetHandleValue(reinterpret_cast<const void *>(h)); return v; }
// Overwrites the first byte of a nil value, which holds the type, and leaves the rest alone. This
// makes types that the setters above do not produce, such as 0x7F.
Value TypeByte( uint8_t t )        { Value v; reinterpret_cast<uint8_t *>(&v)[0] = t; return v; }

class NativeArgsTest : public ::testing::Test
{
protected:
    // The list is emptied before the callback goes in, so a test sees its own messages only. A
    // failed pool reset is a fatal assertion and the test body is then not run.
    void SetUp( ) override
    {
        aErrors.clear();
        Log::SetErrorCallback(OnError);
        ASSERT_TRUE(Value::ResetStringPool(4096));
    }
    // Without this, messages logged after the test would still be appended to aErrors.
    void TearDown( ) override { Log::SetErrorCallback(nullptr); }
};

} // namespace

TEST_F(NativeArgsTest, IntegerWidthsTruncateTowardZeroAtTheirEdges)
{
    // The columns show two routes. The signed reading gives INT_MIN for what does not fit, while
    // the index takes the low 32 bits of a 64-bit truncation. Short and byte are cut from the
    // signed result, not from the index: 3e9 is 0xB2D05E00 as an index, yet its short is 0 and not
    // 0x5E00, because INT_MIN ends in zero bits. In range, 2147483520 is 0x7FFFFF80, which gives
    // 0xFF80 and 0x80.
    struct Case { float f; int32_t iSigned; uint32_t iIndex; uint16_t iShort; uint8_t iByte; } aCases[] = {
        { 0.0f,             0,          0u,             0,      0 },
        { 1.9f,             1,          1u,             1,      1 },
        { -1.7f,            -1,         0xFFFFFFFFu,    0xFFFF, 255 },
        { 256.0f,           256,        256u,           256,    0 },
        { 65537.0f,         65537,      65537u,         1,      1 },
        { 2147483520.0f,    2147483520, 2147483520u,    0xFF80, 0x80 },     // the largest float below 2^31
        { -2147483648.0f,   INT_MIN,    0x80000000u,    0,      0 },        // in range: kept
        { 2147483648.0f,    INT_MIN,    0x80000000u,    0,      0 },        // 2^31: out of the signed range
        { 3e9f,             INT_MIN,    3000000000u,    0,      0 },
        { -3e9f,            INT_MIN,    1294967296u,    0,      0 },        // low 32 bits of the 64-bit value
        { 4294967296.0f,    INT_MIN,    0u,             0,      0 },        // 2^32
        { 1e19f,            INT_MIN,    0u,             0,      0 },        // past 2^63
        { -1e19f,           INT_MIN,    0u,             0,      0 },
        { NAN,              INT_MIN,    0u,             0,      0 },
        { INFINITY,         INT_MIN,    0u,             0,      0 },
    };
    for (const Case &c : aCases)
    {
        const Value v = Number(c.f);
        const NativeArgs a(1, &v);
        EXPECT_EQ(a.ReadInteger(0), c.iSigned) << c.f;
        EXPECT_EQ(a.ReadIndex(0), c.iIndex) << c.f;
        EXPECT_EQ(a.ReadShort(0), c.iShort) << c.f;
        EXPECT_EQ(a.ReadByte(0), c.iByte) << c.f;
    }
}

TEST_F(NativeArgsTest, NumbersReadFromEveryType)
{
    // A text counts when the whole of it, apart from surrounding white space, is a decimal number.
    // "12ab" therefore gives 0 and not 12. Booleans and handles are not converted: true reads as
    // 0, not 1. The expected values are exact in binary, so comparing with EXPECT_EQ is sound.
    struct Case { Value v; float f; } aCases[] = {
        { Number(2.5f),         2.5f },
        { Text(" 7 "),          7.0f },
        { Text("\t12.5\n"),     12.5f },
        { Text("1e3"),          1000.0f },
        { Text("-0.25"),        -0.25f },
        { Text("12ab"),         0.0f },     // trailing letters
        { Text("0x10"),         0.0f },     // no hexadecimal
        { Text(""),             0.0f },
        { Text(" "),            0.0f },
        { Text(nullptr),        0.0f },
        { Value(),         0.0f },
        { Boolean(true),        0.0f },
        { Handle(3),            0.0f },
    };
    for (const Case &c : aCases)
    {
        const NativeArgs a(1, &c.v);
        EXPECT_EQ(a.ReadNumber(0), c.f) << int(c.v.GetType());
    }
    // Text goes through the number reading first and is then truncated: "3.9" becomes 3.9f, then
    // 3.
    const Value v = Text("3.9");
    EXPECT_EQ(NativeArgs(1, &v).ReadIndex(0), 3u) << "integers read texts too";
}

TEST_F(NativeArgsTest, BooleansAreFalseOnlyForNilAndFalse)
{
    // The type decides, not the content: the number 0, NaN, an empty or null text and handle 0 are
    // true because they are neither nil nor the boolean false.
    struct Case { Value v; bool b; } aCases[] = {
        { Value(), false }, { Boolean(false), false }, { Boolean(true), true },
        { Number(0.0f), true }, { Number(NAN), true }, { Text(""), true }, { Text(nullptr), true }, { Handle(0), true },
    };
    for (const Case &c : aCases) EXPECT_EQ(NativeArgs(1, &c.v).ReadBoolean(0), c.b) << int(c.v.GetType());
}

TEST_F(NativeArgsTest, TextsAreViewsSizedLengthPlusOne)
{
    // A local array has an address of its own, so the pointer comparison at the end can tell a
    // view of this text from a copy of it.
    const char aOwn[] = "a b";
    // The size includes the terminator, so "1e+20" has 5 characters and size 6. Size 1 is an empty
    // text, while size 0 with a null buffer means there is no text at all. Callers can tell the
    // two apart by either value.
    struct Case { Value v; const char *pText; uint32_t iSize; } aCases[] = {
        { Text(aOwn),       "a b",  4 },
        { Text(""),         "",     1 },
        { Text(nullptr),    "",     1 },        // a null text reads as the empty text
        { Number(2.5f),     "2.5",  4 },
        { Number(5.0f),     "5",    2 },
        { Number(1e20f),    "1e+20", 6 },
        { Value(),     nullptr, 0 },       // no text: an empty name
        { Boolean(true),    nullptr, 0 },
        { Handle(1),        nullptr, 0 },
    };
    for (const Case &c : aCases)
    {
        const ConstString s = NativeArgs(1, &c.v).ReadText(0);
        EXPECT_EQ(s.GetSize(), c.iSize) << int(c.v.GetType());
        if (c.pText) EXPECT_STREQ(s.GetBuffer(), c.pText);
        else         EXPECT_EQ(s.GetBuffer(), nullptr);
    }
    const Value v = Text(aOwn);
    EXPECT_EQ(NativeArgs(1, &v).ReadText(0).GetBuffer(), aOwn) << "nothing is copied";
    // Reading a nil, a boolean or a handle as text is not reported as an error either.
    EXPECT_TRUE(aErrors.empty());
}

TEST_F(NativeArgsTest, TypeCodesOfAnyValues)
{
    // The code is mapped from the type byte and is not the byte itself: a real handle gives 4, but
    // a raw type byte of 4 gives -1, as do the other unknown bytes.
    struct Case { Value v; int iCode; } aCases[] = {
        { Value(), 0 }, { Boolean(false), 1 }, { Number(0.0f), 2 }, { Text(nullptr), 3 }, { Handle(0), 4 },
        { TypeByte(4), -1 }, { TypeByte(0x7F), -1 }, { TypeByte(0x81), -1 }, { TypeByte(0xFF), -1 },
    };
    for (const Case &c : aCases) EXPECT_EQ(NativeArgs(1, &c.v).GetNativeArgumentVariableType(0), c.iCode) << int(c.v.GetType());
}

TEST_F(NativeArgsTest, PositionsPastTheCountReadAsNil)
{
    // The array holds three real values whatever count is passed. A reader that ignored the count
    // would return "x", true or 5 here instead of the nil results.
    const Value aArgs[3] = { Number(5.0f), Text("x"), Boolean(true) };
    // Negative counts are taken as zero. INT_MIN is included because it has no positive
    // counterpart in an int.
    for (int iCount : { 1, 0, -1, INT_MIN })
    {
        const NativeArgs a(iCount, aArgs);
        EXPECT_EQ(a.GetCount(), iCount > 0 ? uint32_t(iCount) : 0u);
        EXPECT_EQ(a.GetNativeArgumentVariableType(1), 0) << iCount;
        EXPECT_EQ(a.ReadNumber(1), 0.0f);
        EXPECT_EQ(a.ReadText(1).GetBuffer(), nullptr);
        EXPECT_FALSE(a.ReadBoolean(2));
        EXPECT_EQ(a.ReadIndex(1), 0u);
        EXPECT_EQ(a.ReadNumber(0), iCount > 0 ? 5.0f : 0.0f);
    }
    // A null array overrides the count, so a position below the claimed 3 reads as nil without
    // touching memory.
    const NativeArgs n(3, nullptr);
    EXPECT_EQ(n.GetCount(), 0u) << "no array: no arguments";
    EXPECT_TRUE(n.Get(0).IsNil());
}

TEST_F(NativeArgsTest, HandlesNeedARunningGame)
{
    const Value aArgs[2] = { Handle(1), Number(1.0f) };
    const NativeArgs a(2, aArgs);
    // Both outputs start with values that cannot pass for a cleared result, so the checks below
    // show that a failed read resets them to 0 and null.
    uint8_t iKind = 0xEE;
    void *p = &iKind;
    EXPECT_FALSE(a.ReadHandleEntry(0, iKind, p));
    EXPECT_EQ(iKind, 0);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(a.ReadHandle(0, 2), nullptr);
    EXPECT_EQ(a.ReadIdentifier(0, 9), 0u);
    // A value with every bit set is no handle number, whatever is kept for the kind
    const Value oAllOnes = Handle(~uintptr_t(0));
    for (uint8_t iKind = 0; iKind < 20; ++iKind) EXPECT_EQ(NativeArgs(1, &oAllOnes).ReadHandle(0, iKind), nullptr) << int(iKind);
}
