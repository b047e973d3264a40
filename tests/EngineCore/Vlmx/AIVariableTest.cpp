/*
 * Checks the variant value that passes between scripts and the engine: its memory layout,
 * conversions, operators and the string pool behind them. Formatted numbers and joined texts take
 * space from this one static pool, whose cursor only a reset rewinds. The fixture empties the pool
 * and records logged errors for each test, but the pool's capacity carries over from one test to
 * the next. Tests that count pool bytes therefore measure the capacity first, then check the space
 * left by requesting one byte too many and then exactly the rest.
 */
#include "EngineCore/Vlmx/AIVariable.h"

#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using VLMX::AIVariable;
using Corvane::EngineCore::Log;
using Corvane::EngineCore::Memory;

namespace {

// Errors logged during the current test, each stored as category, colon and text, for example
// "1:VLMX::AIVariable::StringPool overflow: ...".
std::vector<std::string> aErrors;
void OnError( int iCategory, const char *pText ) { aErrors.push_back(std::to_string(iCategory) + ":" + pText); }

// Reads the raw eight bytes at offset 8, whatever the type. memcpy avoids reading the object
// through an unrelated pointer type.
uint64_t PayloadBits( const AIVariable &v ) { uint64_t i; memcpy(&i, reinterpret_cast<const char *>(&v) + 8, 8); return i; }

// Makes a handle from a plain integer. The address is only compared, so it must never be
// dereferenced.
AIVariable Handle( uintptr_t n ) { return AIVariable(reinterpret_cast<const void *>(n)); }

class AIVariableTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        // The list is cleared and the callback installed before the reset, so an error from the
        // reset itself is recorded too. 4096 is only a minimum, as an earlier test may have left a
        // larger pool.
        aErrors.clear();
        Log::SetErrorCallback(OnError);
        ASSERT_TRUE(AIVariable::ResetStringPool(4096));
    }
    void TearDown( ) override { Log::SetErrorCallback(nullptr); }

    // The pool never shrinks, so tests find its capacity rather than assume one.
    static uint32_t PoolCapacity( )
    {
        // Binary search for the largest request that an empty pool grants. iLow is a size known to
        // fit and iHigh the largest size not yet ruled out, so both meet at the capacity.
        uint32_t iLow = 0, iHigh = 0xFFFFFFFF;
        while (iLow < iHigh)
        {
            // The sum needs 64 bits: for the full range, 0xFFFFFFFF - 0 + 1 would wrap to 0,
            // whereas here the first probe is 0x80000000. Rounding up guarantees progress: with 4
            // and 5 left it tries 5, while rounding down would try 4 forever.
            const uint32_t iMid = uint32_t(iLow + (uint64_t(iHigh) - iLow + 1) / 2);
            // A granted probe moves the cursor, so each probe needs a rewind to start from an
            // empty pool.
            AIVariable::ResetStringPool(0);
            if (AIVariable::GetStringPoolBuffer(iMid) != nullptr) iLow = iMid; else iHigh = iMid - 1;
        }
        AIVariable::ResetStringPool(0);
        // Failed probes log overflow errors, which would upset callers that count messages. Errors
        // recorded before this call are dropped as well.
        aErrors.clear();
        return iLow;
    }
};

TEST_F(AIVariableTest, LayoutIsTypeBytePaddingAndAnEightBytePayload)
{
    AIVariable v(true);
    EXPECT_EQ(reinterpret_cast<const uint8_t *>(&v)[0], AIVariable::eTypeBoolean);
    EXPECT_EQ(PayloadBits(v), 1u);
    v = 1.0f;
    EXPECT_EQ(PayloadBits(v), 0x3F800000u) << "the whole payload is cleared before a float is written";
    // The text pointer fills the payload first, so bytes left over from it would show beside the
    // float. Equality of two variables compares whole payloads, so stale bytes would make equal
    // numbers differ.
    v = "x";
    v.SetNumberValue(-0.0f);
    EXPECT_EQ(PayloadBits(v), 0x80000000u);
}

TEST_F(AIVariableTest, ConstructorsSetTypeAndValue)
{
    EXPECT_TRUE(AIVariable().IsNil());
    EXPECT_EQ(PayloadBits(AIVariable()), 0u);
    EXPECT_EQ(AIVariable(static_cast<signed char>(-3)).GetNumberValue(), -3.0f);
    EXPECT_EQ(AIVariable(static_cast<unsigned char>(200)).GetNumberValue(), 200.0f);
    EXPECT_EQ(AIVariable(static_cast<short>(-300)).GetNumberValue(), -300.0f);
    EXPECT_EQ(AIVariable(static_cast<unsigned short>(60000)).GetNumberValue(), 60000.0f);
    EXPECT_EQ(AIVariable(-7).GetNumberValue(), -7.0f);
    // A float has 24 significant bits, so 4294967295 rounds up to 4294967296. A conversion through
    // a signed int would give -1.
    EXPECT_EQ(AIVariable(4294967295u).GetNumberValue(), 4294967296.0f) << "unsigned converts as unsigned";
    EXPECT_TRUE(AIVariable(2.5f).IsNumber());
    EXPECT_TRUE(AIVariable(false).IsBoolean());
    EXPECT_TRUE(AIVariable("a").IsString());
    // The cast selects the text constructor, since a bare nullptr fits the handle constructor
    // equally well. A null text keeps the string type and does not become nil.
    EXPECT_TRUE(AIVariable(static_cast<const char *>(nullptr)).IsString());
    EXPECT_TRUE(Handle(5).IsHandle());
    EXPECT_EQ(Handle(5).GetHandleValue(), reinterpret_cast<const void *>(5));
    EXPECT_TRUE(Handle(5).CheckType(0x80));

    AIVariable v;
    v = 3;              EXPECT_EQ(v.GetNumberValue(), 3.0f);
    v = true;           EXPECT_TRUE(v.IsBoolean());
    v = "t";            EXPECT_STREQ(v.GetStringValue(), "t");
    v = Handle(9);      EXPECT_EQ(v.GetHandleValue(), reinterpret_cast<const void *>(9));
    v.SetNil();         EXPECT_TRUE(v.IsNil());
}

TEST_F(AIVariableTest, NumberValueOfEachType)
{
    struct Case { AIVariable v; float f; bool bConvertible; const char *pWhat; };
    // Unreadable values also give 0, so only CanConvertToNumber tells them from a real zero. The
    // whole text must be a number apart from surrounding blanks: "12abc" gives 0, not 12. The rows
    // for hexadecimal, infinity and not a number matter because the C library's strtof would
    // accept all three.
    const Case aCases[] = {
        { AIVariable(1.5f),                                 1.5f,   true,  "number" },
        { AIVariable("12"),                                 12.0f,  true,  "text" },
        { AIVariable("  12  "),                             12.0f,  true,  "blanks before and after" },
        { AIVariable("\t-1.5e2\n"),                         -150.0f, true, "tab, sign, exponent, line feed" },
        { AIVariable("+.5"),                                0.5f,   true,  "plus sign, fraction only" },
        { AIVariable("5."),                                 5.0f,   true,  "trailing point" },
        { AIVariable("12abc"),                              0.0f,   false, "trailing letters" },
        { AIVariable("1e"),                                 0.0f,   false, "exponent without digits" },
        { AIVariable(""),                                   0.0f,   false, "empty text" },
        { AIVariable("   "),                                0.0f,   false, "blanks only" },
        { AIVariable("."),                                  0.0f,   false, "a lone point" },
        { AIVariable("0x10"),                               0.0f,   false, "hexadecimal" },
        { AIVariable("inf"),                                0.0f,   false, "infinity" },
        { AIVariable("nan"),                                0.0f,   false, "not a number" },
        { AIVariable("1,5"),                                0.0f,   false, "decimal comma" },
        { AIVariable(static_cast<const char *>(nullptr)),   0.0f,   false, "null text" },
        { AIVariable(true),                                 0.0f,   false, "boolean" },
        { Handle(3),                                        0.0f,   false, "handle" },
        { AIVariable(),                                     0.0f,   false, "nil" },
    };
    for (const Case &c : aCases)
    {
        EXPECT_EQ(c.v.GetNumberValue(), c.f) << c.pWhat;
        EXPECT_EQ(float(c.v), c.f) << c.pWhat;
        EXPECT_EQ(c.v.CanConvertToNumber(), c.bConvertible) << c.pWhat;
    }
}

TEST_F(AIVariableTest, IntegerConversionsTruncateThenKeepTheLowBits)
{
    // The float is first truncated to a 64-bit integer, then cut to the target width. For example,
    // 300 - 256 = 44, 200 - 256 = -56 and 40000 - 65536 = -25536.
    EXPECT_EQ(static_cast<unsigned int>(AIVariable(-1)), 4294967295u);
    EXPECT_EQ(static_cast<int>(AIVariable(-2.9f)), -2);
    EXPECT_EQ(static_cast<int>(AIVariable(2.9f)), 2);
    EXPECT_EQ(static_cast<unsigned char>(AIVariable(300)), 44);
    EXPECT_EQ(static_cast<signed char>(AIVariable(200)), -56);
    EXPECT_EQ(static_cast<short>(AIVariable(40000)), -25536);
    EXPECT_EQ(static_cast<unsigned short>(AIVariable(-1)), 65535);
    EXPECT_EQ(static_cast<unsigned int>(AIVariable(5000000000.0f)), 705032704u) << "5e9 keeps its low 32 bits";
    EXPECT_EQ(static_cast<int>(AIVariable("42")), 42);

    // NaN and values outside the 64-bit range all give INT64_MIN, whose low 32 bits are zero,
    // hence the 0 for int and unsigned int. The last entry is 2^63, the first float above the
    // range.
    const float aIndefinite[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(), 1e30f, -1e30f, 9223372036854775808.0f };
    for (float f : aIndefinite)
    {
        EXPECT_EQ(AIVariable::TruncateToInteger(f), INT64_MIN) << f;
        EXPECT_EQ(static_cast<int>(AIVariable(f)), 0) << f;
        EXPECT_EQ(static_cast<unsigned int>(AIVariable(f)), 0u) << f;
    }
    // -2^63 is in range and equals INT64_MIN exactly, so that result alone does not prove a failed
    // conversion. The next value, 2^63 - 2^39, is the largest float that still fits.
    EXPECT_EQ(AIVariable::TruncateToInteger(-9223372036854775808.0f), INT64_MIN);
    EXPECT_EQ(AIVariable::TruncateToInteger(9223371487098961920.0f), 9223371487098961920ll);
}

TEST_F(AIVariableTest, StringValueOfEachType)
{
    EXPECT_STREQ(AIVariable("abc").GetStringValue(), "abc");
    EXPECT_STREQ(AIVariable(static_cast<const char *>(nullptr)).GetStringValue(), "");
    EXPECT_STREQ(AIVariable(1.5f).GetStringValue(), "1.5");
    EXPECT_STREQ(AIVariable(1e20f).GetStringValue(), "1e+20");
    // Types without a text form give a null pointer, while a null text gives "". Callers must
    // check for null before using the result as a C string.
    EXPECT_EQ(AIVariable(true).GetStringValue(), nullptr);
    EXPECT_EQ(AIVariable().GetStringValue(), nullptr);
    EXPECT_EQ(Handle(1).GetStringValue(), nullptr);
    EXPECT_TRUE(AIVariable(1.0f).CanConvertToString());
    EXPECT_TRUE(AIVariable("").CanConvertToString());
    EXPECT_FALSE(AIVariable(true).CanConvertToString());
    EXPECT_FALSE(Handle(1).GetStringValue());
}

TEST_F(AIVariableTest, BooleanValueIsFalseOnlyForNilAndFalse)
{
    struct Case { AIVariable v; bool b; const char *pWhat; };
    // Truth follows Lua rather than C: the number 0, the empty text and even a null handle are
    // true.
    const Case aCases[] = {
        { AIVariable(),         false, "nil" },
        { AIVariable(false),    false, "false" },
        { AIVariable(true),     true,  "true" },
        { AIVariable(0),        true,  "number 0" },
        { AIVariable(""),       true,  "empty text" },
        { Handle(0),            true,  "handle" },
    };
    for (const Case &c : aCases)
    {
        EXPECT_EQ(c.v.GetBooleanValue(), c.b) << c.pWhat;
        EXPECT_EQ(bool(c.v), c.b) << c.pWhat;
        EXPECT_EQ(!c.v, !c.b) << c.pWhat;
    }
    // Reading a handle from another type gives null and does not reinterpret the payload.
    EXPECT_EQ(AIVariable(1).GetHandleValue(), nullptr);
}

TEST_F(AIVariableTest, Arithmetic)
{
    EXPECT_EQ((AIVariable(1.5f) + 2).GetNumberValue(), 3.5f);
    EXPECT_EQ((AIVariable(1.5f) - 2.0f).GetNumberValue(), -0.5f);
    EXPECT_EQ((AIVariable("3") * AIVariable(2)).GetNumberValue(), 6.0f);
    EXPECT_EQ((AIVariable(7) / 2u).GetNumberValue(), 3.5f);
    EXPECT_EQ((AIVariable(true) + 1).GetNumberValue(), 1.0f) << "a boolean reads as 0";
    // The integer divisor is converted to float first, so dividing by zero gives infinity instead
    // of an integer division fault.
    EXPECT_TRUE(std::isinf((AIVariable(1) / 0).GetNumberValue()));
    EXPECT_TRUE(std::isnan((AIVariable(0) / 0.0f).GetNumberValue()));
    EXPECT_EQ((-AIVariable("5")).GetNumberValue(), -5.0f);
    EXPECT_TRUE((-AIVariable("5")).IsNumber());

    AIVariable v(10);
    v += 5;                 EXPECT_EQ(v.GetNumberValue(), 15.0f);
    v -= 1.0f;              EXPECT_EQ(v.GetNumberValue(), 14.0f);
    v *= AIVariable(2);     EXPECT_EQ(v.GetNumberValue(), 28.0f);
    v /= static_cast<short>(4); EXPECT_EQ(v.GetNumberValue(), 7.0f);

    const AIVariable s("keep");
    // Unary plus returns the operand unchanged, text type and pointer included, whereas unary
    // minus turns it into a number.
    const AIVariable c = +s;
    EXPECT_TRUE(c.IsString());
    EXPECT_EQ(c.GetStringValue(), s.GetStringValue());
}

TEST_F(AIVariableTest, OrderingComparesNumberValues)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(AIVariable(1) < 2);
    EXPECT_TRUE(AIVariable("3") > 2.5f);
    EXPECT_TRUE(AIVariable(2) <= AIVariable("2"));
    EXPECT_TRUE(AIVariable(2) >= 2u);
    // Neither text is numeric, so both read as 0 and 0 < 0 is false.
    EXPECT_FALSE(AIVariable("b") < AIVariable("c")) << "texts are never compared as text";
    EXPECT_FALSE(AIVariable(fNaN) < 1);
    EXPECT_FALSE(AIVariable(fNaN) > 1);
    EXPECT_FALSE(AIVariable(1) < AIVariable(fNaN));
    // With NaN every ordering is false, so >= cannot be written as the negation of <, which would
    // give true here.
    EXPECT_FALSE(AIVariable(1) >= fNaN);
}

TEST_F(AIVariableTest, Equality)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(AIVariable(1) == 1);
    EXPECT_TRUE(AIVariable(1) == 1.0f);
    // Equality does not convert text to a number, unlike the ordering operators, where "3" > 2.5
    // holds.
    EXPECT_FALSE(AIVariable("1") == 1) << "only a number equals a number";
    EXPECT_TRUE(AIVariable(true) == true);
    EXPECT_FALSE(AIVariable(1) == true);
    // Against a plain float the comparison is numeric, so NaN differs from itself. Between two
    // variables the payload bits decide, and the same NaN is equal.
    EXPECT_FALSE(AIVariable(fNaN) == fNaN);

    EXPECT_TRUE(AIVariable("abc") == "abc");
    EXPECT_TRUE(AIVariable(static_cast<const char *>(nullptr)) == "");
    EXPECT_TRUE(AIVariable(1) == "1") << "a number is formatted, then compared";
    EXPECT_FALSE(AIVariable(true) == "true");
    EXPECT_TRUE(AIVariable("") == static_cast<const char *>(nullptr)) << "a null operand compares as the empty text";
    EXPECT_FALSE(AIVariable("a") == static_cast<const char *>(nullptr));
    EXPECT_TRUE(AIVariable("a") != "b");

    EXPECT_TRUE(AIVariable(static_cast<const char *>(nullptr)) == AIVariable(""));
    // The std::string lives until the end of the full expression and has its own buffer, so this
    // passes only if texts are compared by content, not by address.
    EXPECT_TRUE(AIVariable(std::string("ab").c_str()) == AIVariable("ab"));
    EXPECT_FALSE(AIVariable(1) == AIVariable("1")) << "types differ";
    // The payloads are 0 and 0x80000000: negative zero differs in the sign bit, although the
    // floats compare equal.
    EXPECT_FALSE(AIVariable(0.0f) == AIVariable(-0.0f)) << "payloads compare bit for bit";
    EXPECT_TRUE(AIVariable(fNaN) == AIVariable(fNaN));
    EXPECT_TRUE(Handle(4) == Handle(4));
    EXPECT_TRUE(Handle(4) != Handle(5));
    EXPECT_TRUE(AIVariable() == AIVariable());
    EXPECT_TRUE(AIVariable(2) != 3);
}

TEST_F(AIVariableTest, ConcatBorrowsASingleTextAndJoinsTwoInThePool)
{
    const char *pA = "a";
    const AIVariable a(pA);
    // Nil adds no text, so the result borrows the other operand's pointer. It uses no pool space,
    // but is valid only as long as that text is.
    EXPECT_EQ((a << AIVariable()).GetStringValue(), pA) << "the operand's own pointer";
    EXPECT_EQ(AIVariable::Concat(AIVariable(), a).GetStringValue(), pA);

    const uint32_t iCapacity = PoolCapacity();
    AIVariable::ResetStringPool(0);
    const AIVariable n = AIVariable::Concat(AIVariable(), AIVariable(true));
    EXPECT_TRUE(n.IsString());
    EXPECT_STREQ(n.GetStringValue(), "");
    // A request for the full capacity succeeds only while the cursor is still at 0. It also uses
    // up the pool, hence the reset that follows.
    EXPECT_NE(AIVariable::GetStringPoolBuffer(iCapacity), nullptr) << "nil << nil takes no pool space";

    AIVariable::ResetStringPool(0);
    const AIVariable ab3 = AIVariable("ab") << 3;
    EXPECT_STREQ(ab3.GetStringValue(), "ab3");
    // "ab3" and its terminator make the 4 bytes. The oversized request comes first because a
    // failed one does not move the cursor, so the exact remainder can still be requested
    // afterwards.
    EXPECT_EQ(AIVariable::GetStringPoolBuffer(iCapacity - 36 + 1), nullptr) << "32 bytes for the number and 4 for the result";
    EXPECT_NE(AIVariable::GetStringPoolBuffer(iCapacity - 36), nullptr);

    AIVariable::ResetStringPool(0);
    EXPECT_STREQ((AIVariable(1.5f) << AIVariable("x")).GetStringValue(), "1.5x");
    EXPECT_STREQ((AIVariable("x") << 2.5f).GetStringValue(), "x2.5");
}

TEST_F(AIVariableTest, PoolOverflowFailsWithTheMessageAndKeepsTheCursor)
{
    const uint32_t iCapacity = PoolCapacity();
    // Keeps the unsigned subtractions below from wrapping.
    ASSERT_GE(iCapacity, 64u);

    // The pool is already larger, so this only rewinds the cursor.
    AIVariable::ResetStringPool(64);
    EXPECT_STREQ(AIVariable(2.0f).GetStringValue(), "2");
    EXPECT_EQ(AIVariable::GetStringPoolBuffer(iCapacity - 32 + 1), nullptr);
    ASSERT_EQ(aErrors.size(), 1u);
    // With a capacity of 4096, formatting takes 32 bytes and leaves 4064, so the text reads "4065
    // bytes requested, only 4064 on 4096 available". The leading "1:" is the category added by
    // OnError.
    EXPECT_EQ(aErrors[0], "1:VLMX::AIVariable::StringPool overflow: " + std::to_string(iCapacity - 31) +
                          " bytes requested, only " + std::to_string(iCapacity - 32) + " on " + std::to_string(iCapacity) + " available");
    EXPECT_NE(AIVariable::GetStringPoolBuffer(iCapacity - 32), nullptr) << "a failed request leaves the cursor";

    // Requests that wrap 32-bit arithmetic when added to the cursor.
    AIVariable::ResetStringPool(0);
    // Moves the cursor to 16. Adding 0xFFFFFFF0 then gives 0 in 32 bits, which a plain check of
    // cursor plus size against capacity would accept. 0x80000000 does not wrap, but would turn
    // negative in signed arithmetic.
    ASSERT_NE(AIVariable::GetStringPoolBuffer(16), nullptr);
    for (uint32_t n : { 0xFFFFFFFFu, 0xFFFFFFF0u, 0xFFFFFFF1u, 0x80000000u })
        EXPECT_EQ(AIVariable::GetStringPoolBuffer(n), nullptr) << n;
    EXPECT_EQ(AIVariable::GetStringPoolBufferAndCopy(0xFFFFFFFFu, "abc"), nullptr);

    // Overflow results of the readers.
    AIVariable::ResetStringPool(0);
    // Leaves two bytes free: too few for the 32 that formatting requests, and one short of the
    // three needed for "ab" and its terminator.
    ASSERT_NE(AIVariable::GetStringPoolBuffer(iCapacity - 2), nullptr);
    EXPECT_STREQ(AIVariable(3.0f).GetStringValue(), "") << "FloatToString gives the empty text";
    EXPECT_STREQ((AIVariable("a") << AIVariable("b")).GetStringValue(), "") << "Concat gives the empty text";
    // Formatting fails and gives "", which differs from "3". Comparing a number with a text
    // therefore depends on free pool space.
    EXPECT_FALSE(AIVariable(3.0f) == "3");
}

TEST_F(AIVariableTest, PoolCopies)
{
    const char *p = AIVariable::GetStringPoolBufferAndCopy("hello");
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "hello");
    EXPECT_EQ(AIVariable::GetStringPoolBufferAndCopy(nullptr), nullptr);

    // The size counts the terminator, so 4 bytes hold three characters and 1 byte only the empty
    // text. Size 0 has no room even for the terminator and gives null.
    EXPECT_STREQ(AIVariable::GetStringPoolBufferAndCopy(4, "hello"), "hel");
    EXPECT_STREQ(AIVariable::GetStringPoolBufferAndCopy(1, "hello"), "");
    EXPECT_STREQ(AIVariable::GetStringPoolBufferAndCopy(64, "hi"), "hi") << "a short text is not read past its end";
    EXPECT_EQ(AIVariable::GetStringPoolBufferAndCopy(0, "hello"), nullptr);
    EXPECT_EQ(AIVariable::GetStringPoolBufferAndCopy(4, nullptr), nullptr);
    // Null results for a null text or size 0 are not overflows, so nothing is logged.
    EXPECT_TRUE(aErrors.empty());
}

TEST_F(AIVariableTest, ResetGrowsButNeverShrinks)
{
    const uint32_t iCapacity = PoolCapacity();
    // Baselines are taken after the capacity search, so the checks below see only the effect of
    // the resets that follow.
    const uint32_t iCount = Memory::GetAllocCount(), iSize = Memory::GetAllocSize();
    ASSERT_TRUE(AIVariable::ResetStringPool(iCapacity / 2));
    EXPECT_NE(AIVariable::GetStringPoolBuffer(iCapacity), nullptr) << "a smaller size only empties the pool";
    EXPECT_EQ(Memory::GetAllocCount(), iCount);

    ASSERT_TRUE(AIVariable::ResetStringPool(iCapacity + 100));
    EXPECT_EQ(Memory::GetAllocCount(), iCount) << "the old block released, the new one taken";
    // The old block must be released for the total to grow by only 100; keeping both would add the
    // whole new block.
    EXPECT_EQ(Memory::GetAllocSize(), iSize + 100);
    EXPECT_NE(AIVariable::GetStringPoolBuffer(iCapacity + 100), nullptr);
    EXPECT_EQ(PoolCapacity(), iCapacity + 100);

    // Storage that cannot be had leaves the pool empty until a reset succeeds.
    EXPECT_FALSE(AIVariable::ResetStringPool(0xFFFFFFFF));
    // The old block is released before the new one is requested, so a failed reset loses it. The
    // total falls from iSize + 100 by the capacity of iCapacity + 100 and 4 more bytes that are
    // counted with the block.
    EXPECT_EQ(Memory::GetAllocSize(), iSize - iCapacity - 4);
    EXPECT_EQ(AIVariable::GetStringPoolBuffer(1), nullptr);
    EXPECT_EQ(aErrors.back(), "1:VLMX::AIVariable::StringPool overflow: 1 bytes requested, only 0 on 0 available");
    // Recovery leaves a pool of just 16 bytes; the next test's SetUp grows it to 4096 again.
    EXPECT_TRUE(AIVariable::ResetStringPool(16));
    EXPECT_NE(AIVariable::GetStringPoolBuffer(16), nullptr);
}

TEST_F(AIVariableTest, ExportedHelpersStartAsNil)
{
    // Relies on no earlier code in the process having assigned these two shared variables.
    EXPECT_TRUE(VLMX::__lua_and_helper.IsNil());
    EXPECT_TRUE(VLMX::__lua_or_helper.IsNil());
}

} // namespace
