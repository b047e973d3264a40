// Result writings of native callbacks without a game, byte for byte against hand-written 16-byte
// images (type at byte 0, payload at byte 8, little-endian), and the string pool at its edges.
// Every test here keeps the pool at 64 bytes: the pool never shrinks, so nothing in this program
// may ask for more.

#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/Vlmx/AIVariable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Value = VLMX::AIVariable;

namespace {

// Filled by OnError as the code, a space and the message. Tests compare the whole vector, so an
// extra, missing or reordered message fails as surely as a wrong one.
std::vector<std::string> aErrors;
void OnError( int c, const char *p ) { aErrors.push_back(std::to_string(c) + " " + p); }

constexpr uint32_t kPool = 64;

// 16 bytes written as hex pairs
std::vector<uint8_t> Image( const char *pHex )
{
    std::vector<uint8_t> a;
    for (const char *p = pHex; *p; )
    {
        // Spaces may stand only between pairs. The digits are taken two at a time, so a group
        // needs an even number of them: a lone last digit would make p step over the terminator.
        if (*p == ' ') { ++p; continue; }
        a.push_back(uint8_t(std::stoul(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return a;
}

// Copies the whole object, padding bytes 1 to 7 included. A comparison with an image is therefore
// meaningful only if the entry's memory was filled with a known byte beforehand.
std::vector<uint8_t> Bytes( const Value &v )
{
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&v);
    return std::vector<uint8_t>(p, p + sizeof v);
}

// Takes the stored pointer straight from byte 8 instead of calling GetStringValue, which answers
// "" for a null text. Only this way can a test tell a null pointer from an empty text.
const char *TextOf( const Value &v )
{
    const char *p;
    std::memcpy(&p, reinterpret_cast<const uint8_t *>(&v) + 8, sizeof p);
    return p;
}

class NativeResultsTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        aErrors.clear();
        Log::SetErrorCallback(OnError);
        // An empty pool of known size before each test: the "only N on 64 available" numbers in
        // the expected messages count from here.
        ASSERT_TRUE(Value::ResetStringPool(kPool));
        // The writers leave the padding alone, so without this fill the images' zero bytes 1 to 7
        // would not be certain.
        std::memset(static_cast<void *>(aResults), 0, sizeof aResults);
    }
    void TearDown( ) override { Log::SetErrorCallback(nullptr); }

    Value aResults[VLMX::kMaxResultCount];
};

} // namespace

TEST_F(NativeResultsTest, WritersMatchHandWrittenImages)
{
    NativeResults r(aResults);
    r.PushNil();
    r.PushNumber(1.5f);
    r.PushBoolean(true);
    r.PushBoolean(false);
    r.PushUnsigned(0xFFFFFFFFu);
    r.PushInteger(-1);
    r.PushByte(255);
    r.PushHandle(2, aResults);                  // no game: nil
    // Its expected image is the nil one as well, and like the handle before it, it still uses up
    // an entry: nine pushes, nine results.
    r.PushIdentifier(9, 0x1234);
    ASSERT_EQ(r.GetCount(), 9);
    const char *aImages[] = {
        "00 00000000000000 0000000000000000",
        "01 00000000000000 0000C03F00000000",  // 1.5f = 0x3FC00000
        "03 00000000000000 0100000000000000",
        "03 00000000000000 0000000000000000",
        "01 00000000000000 0000804F00000000",  // 4294967296.0f = 0x4F800000: never negative
        "01 00000000000000 000080BF00000000",  // -1.0f = 0xBF800000
        "01 00000000000000 00007F4300000000",  // 255.0f = 0x437F0000
        "00 00000000000000 0000000000000000",
        "00 00000000000000 0000000000000000",
    };
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Bytes(aResults[i]), Image(aImages[i])) << i;
    // Entries that were not pushed keep the zeros of SetUp, which shows that no writer reaches
    // beyond its own entry.
    for (uint32_t i = 9; i < VLMX::kMaxResultCount; ++i) EXPECT_EQ(Bytes(aResults[i]), Image("00 00000000000000 0000000000000000"));
}

TEST_F(NativeResultsTest, WritersClearTheWholePayload)
{
    // A fill that no writer produces, so each byte left unwritten stays visible. A boolean needs
    // one payload byte, yet bytes 9 to 15 must become zero too.
    std::memset(static_cast<void *>(aResults), 0xA5, sizeof aResults);
    NativeResults r(aResults);
    r.PushBoolean(true);
    // The bits of -0.0f are 0x80000000, stored as 00 00 00 80. It compares equal to 0.0f, hence
    // the signbit check further down instead of a plain comparison.
    r.PushNumber(-0.0f);
    r.PushNil();
    EXPECT_EQ(Bytes(aResults[0]), Image("03 A5A5A5A5A5A5A5 0100000000000000")) << "padding is left as it was";
    EXPECT_EQ(Bytes(aResults[1]), Image("01 A5A5A5A5A5A5A5 0000008000000000"));
    EXPECT_EQ(Bytes(aResults[2]), Image("00 A5A5A5A5A5A5A5 0000000000000000"));
    EXPECT_EQ(Bytes(aResults[3]), Image("A5 A5A5A5A5A5A5A5 A5A5A5A5A5A5A5A5"));
    // Read back through the value's own readers
    EXPECT_TRUE(aResults[0].GetBooleanValue());
    EXPECT_TRUE(std::signbit(aResults[1].GetNumberValue()));
    EXPECT_TRUE(aResults[2].IsNil());
}

TEST_F(NativeResultsTest, StringsAreCopiesInThePool)
{
    char aText[] = "engine text";
    String s("sized");
    NativeResults r(aResults);
    r.PushText(aText);
    r.PushText(nullptr);
    r.PushString(s);
    r.PushString(String());
    ASSERT_EQ(r.GetCount(), 4);
    // Altering the source after the push would show through if the result merely pointed at it.
    aText[0] = 'X';
    for (int i = 0; i < 4; ++i) EXPECT_EQ(aResults[i].GetType(), Value::eTypeString) << i;
    EXPECT_STREQ(TextOf(aResults[0]), "engine text") << "a copy, not the engine's storage";
    EXPECT_STREQ(TextOf(aResults[1]), "") << "no text copies the empty text";
    EXPECT_STREQ(TextOf(aResults[2]), "sized");
    EXPECT_NE(TextOf(aResults[2]), s.GetBuffer());
    EXPECT_STREQ(TextOf(aResults[3]), "");
    // Texts lie in the pool back to back in push order: "engine text" takes bytes 0 to 11, the
    // empty text byte 12, "sized" bytes 13 to 18.
    EXPECT_EQ(TextOf(aResults[1]) + 1, TextOf(aResults[2])) << "one byte for the empty text";
    EXPECT_TRUE(aErrors.empty());
}

TEST_F(NativeResultsTest, TheSecondStringThatDoesNotFitIsANullText)
{
    const std::string s40(39, 'x');            // 40 bytes with the terminator
    NativeResults r(aResults);
    r.PushText(s40.c_str());
    // The first copy leaves 64 - 40 = 24 bytes, too few for another 40. The push reports this
    // through the log alone and still moves on to the next entry.
    r.PushText(s40.c_str());
    ASSERT_EQ(r.GetCount(), 2) << "the failed result still counts";
    EXPECT_STREQ(TextOf(aResults[0]), s40.c_str());
    EXPECT_EQ(aResults[1].GetType(), Value::eTypeString);
    EXPECT_EQ(TextOf(aResults[1]), nullptr);
    EXPECT_STREQ(aResults[1].GetStringValue(), "") << "a plug-in reads the empty text";
    EXPECT_EQ(aErrors, std::vector<std::string>{ "1 VLMX::AIVariable::StringPool overflow: 40 bytes requested, only 24 on 64 available" });
}

TEST_F(NativeResultsTest, AnExactFitSucceedsAndTheNextByteFails)
{
    // 63 characters and the terminator make exactly 64 bytes, the whole pool.
    const std::string s(kPool - 1, 'y');
    NativeResults r(aResults);
    r.PushText(s.c_str());
    // An empty text still needs its terminator, so with 0 bytes left even this one fails.
    r.PushString(String(""));
    EXPECT_STREQ(TextOf(aResults[0]), s.c_str());
    EXPECT_EQ(TextOf(aResults[1]), nullptr);
    EXPECT_EQ(aErrors, std::vector<std::string>{ "1 VLMX::AIVariable::StringPool overflow: 1 bytes requested, only 0 on 64 available" });
}

TEST_F(NativeResultsTest, ANumberReadAsTextNearTheEndIsEmpty)
{
    // Uses up 40 bytes so that 24 remain. Turning a number into text asks for 32 bytes whatever
    // its length: "2.5" would need only 4, and the reading fails all the same.
    ASSERT_NE(Value::GetStringPoolBuffer(40), nullptr);
    Value v;
    v.SetNumberValue(2.5f);
    const NativeArgs a(1, &v);
    const ConstString t = a.ReadText(0);
    EXPECT_STREQ(t.GetBuffer(), "");
    // The size counts the terminator, so an empty text has size 1 and not 0.
    EXPECT_EQ(t.GetSize(), 1u);
    EXPECT_EQ(aErrors, std::vector<std::string>{ "1 VLMX::AIVariable::StringPool overflow: 32 bytes requested, only 24 on 64 available" });

    // After a reset the same reading fits
    aErrors.clear();
    ASSERT_TRUE(Value::ResetStringPool(kPool));
    // The same argument is read again and gives its number, so the failed reading did not alter
    // the value.
    EXPECT_STREQ(a.ReadText(0).GetBuffer(), "2.5");
    EXPECT_TRUE(aErrors.empty());
}

TEST_F(NativeResultsTest, NothingIsWrittenPastTheResultArray)
{
    NativeResults r(aResults);
    // Each entry receives its own index as its value, so a skipped or shifted write would show in
    // the last entry.
    for (uint32_t i = 0; i < VLMX::kMaxResultCount; ++i) r.PushNumber(float(i));
    EXPECT_EQ(r.GetCount(), int(VLMX::kMaxResultCount));
    EXPECT_EQ(aResults[VLMX::kMaxResultCount - 1].GetNumberValue(), float(VLMX::kMaxResultCount - 1));
}

TEST_F(NativeResultsTest, NumberRunsWriteWhatSinglePushesWrite)
{
    // From the first entry and up to the last one, after entries already pushed
    for (uint32_t iBefore : { 0u, 5u, VLMX::kMaxResultCount - 3 })
    {
        // A second array receives the same values by single pushes and serves as the reference.
        // The largest iBefore leaves room for exactly three numbers, so that run ends on the last
        // entry.
        Value aOne[VLMX::kMaxResultCount];
        std::memset(static_cast<void *>(aOne), 0xA5, sizeof aOne);
        std::memset(static_cast<void *>(aResults), 0xA5, sizeof aResults);
        NativeResults r(aResults), o(aOne);
        for (uint32_t i = 0; i < iBefore; ++i) { r.PushBoolean(true); o.PushBoolean(true); }
        r.PushNumbers(1.5f, -0.0f, NAN);
        o.PushNumber(1.5f);
        o.PushNumber(-0.0f);
        // NaN is unequal even to itself, so the two arrays can only be compared as bytes.
        o.PushNumber(NAN);
        EXPECT_EQ(r.GetCount(), int(iBefore + 3));
        EXPECT_EQ(Bytes(aResults[iBefore]), Image("01 A5A5A5A5A5A5A5 0000C03F00000000")) << iBefore;
        // Walks the whole array, not just the three new entries, so a run that writes wider than
        // its numbers is caught by the 0xA5 fill behind it.
        for (uint32_t i = 0; i < VLMX::kMaxResultCount; ++i) EXPECT_EQ(Bytes(aResults[i]), Bytes(aOne[i])) << iBefore << " " << i;
    }
}
