// The native callbacks of package "string", called through the kernel's engine API object: the
// package's rules, published digest and coding vectors, the formatter against the C library, and
// parity with the script functions over the same inputs.

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "support/NativeCallHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::NativeCallHarness;
using Arg = NativeCallHarness::Arg;

namespace {

// One harness serves the whole suite, so engine state can carry over from test to test. Only the
// log is emptied in between.
class StringNativeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite( )       { w = new NativeCallHarness(); }
    static void TearDownTestSuite( )    { delete w; w = nullptr; }
    // Discards warnings left by an earlier test; otherwise the checks for an empty log would fail
    // in the wrong place.
    void SetUp( ) override              { w->TakeLog(); }

    // Calls one callback and returns its results as a single canonical text, such as "-1, 0" for
    // two numbers or a quoted string for a text. EXPECT is used because a gtest ASSERT cannot
    // stand in a function that returns a value.
    static std::string Run( const char *pName, std::initializer_list<Arg> a )
    {
        const NativeCallHarness::Outcome o = w->CallNative(pName, a);
        EXPECT_TRUE(o.bCanaryKept) << pName;
        return o.sResults;
    }

    static NativeCallHarness *w;
};
// Null except between SetUpTestSuite and TearDownTestSuite, so no code outside the tests may use
// it.
NativeCallHarness *StringNativeTest::w = nullptr;

// Adds the quotes but escapes nothing. An expected text with unprintable bytes must already be in
// the harness's printed form, as in "abc\\195" for the byte 0xC3.
std::string Q( const std::string &s ) { return "\"" + s + "\""; }
std::string Bytes( int n, char c ) { return std::string(size_t(n), c); }

// A Lua literal of any bytes
std::string LuaLiteral( const std::string &s )
{
    // Each byte becomes a decimal escape, so "a" turns into \97. The number needs no padding,
    // since the next character is another backslash or the closing quote and can't be read as a
    // further digit. The loop variable is unsigned so that 0xC3 gives 195 and not a negative
    // number.
    std::string t = "\"";
    for (unsigned char c : s) { char a[8]; std::snprintf(a, sizeof a, "\\%u", c); t += a; }
    return t + "\"";
}

} // namespace

TEST_F(StringNativeTest, CallbacksFollowThePackageRules)
{
    // Declared outside the table so that the pointers from c_str() stay valid until the loop has
    // finished.
    const std::string s150 = Bytes(150, 'k');
    // Some rows traced. getByte returns a signed byte, so 0xC3 gives 195 - 256 = -61, and an index
    // outside the text gives -1. replace works from the left without overlap: "aaa" has one "aa",
    // which leaves "ba". getSubString counts a negative start from the end, so -2 in six
    // characters means 4 and gives "ef", and a start before the text, like -9, is raised to 0. The
    // number 1.5 reads as the text "1.5" and has length 3, but a boolean reads as no text.
    struct Case { const char *pName; std::vector<Arg> a; std::string sExpected; } aCases[] = {
        { "string.isEmpty",         { Arg::Text("") },                                      "true" },
        { "string.isEmpty",         { Arg::Nil() },                                         "true" },
        { "string.isEmpty",         { Arg::Number(0) },                                     "false" },
        { "string.getLength",       { Arg::Number(1.5f) },                                  "3" },
        { "string.getLength",       { Arg::Boolean(true) },                                 "0" },
        { "string.getByte",         { Arg::Text("\xC3" "a"), Arg::Number(0) },              "-61" },
        { "string.getByte",         { Arg::Text("ab"), Arg::Number(2) },                    "-1" },
        { "string.getByte",         { Arg::Text("ab"), Arg::Number(-1) },                   "-1" },
        { "string.getByte",         { Arg::Text("ab"), Arg::Text("1") },                    "98" },
        { "string.replace",         { Arg::Text("aaa"), Arg::Text("aa"), Arg::Text("b") },  Q("ba") },
        { "string.replace",         { Arg::Text("abc"), Arg::Text(""), Arg::Text("x") },    Q("abc") },
        { "string.contains",        { Arg::Text("abc"), Arg::Text("") },                    "true" },
        { "string.contains",        { Arg::Text(""), Arg::Text("") },                       "true" },    // an empty pattern is in every text
        { "string.contains",        { Arg::Text("abc"), Arg::Text("bd") },                  "false" },
        { "string.findFirst",       { Arg::Text("abcabc"), Arg::Text("c"), Arg::Number(3) }, "5" },
        { "string.findFirst",       { Arg::Text("abc"), Arg::Text("c"), Arg::Number(3) },   "-1" },
        { "string.findFirstMatching", { Arg::Text("abc"), Arg::Text("z"), Arg::Number(0) }, "-1, 0" },
        { "string.lower",           { Arg::Text("AbC\xC3") },                               Q("abc\\195") },
        { "string.upper",           { Arg::Text("aBc") },                                   Q("ABC") },
        { "string.toNumber",        { Arg::Text("0x1F") },                                  "31" },
        { "string.toNumber",        { Arg::Text("0x") },                                    "0" },
        { "string.toNumber",        { Arg::Text("0xFFFFFFFFFFFFFFFFFFFF") },                "4.2949673e+09" },
        { "string.toNumber",        { Arg::Text("0X10") },                                  "nil" },
        { "string.toNumber",        { Arg::Text("-2.5") },                                  "-2.5" },
        { "string.toNumber",        { Arg::Text("abc") },                                   "nil" },
        { "string.toNumber",        { Arg::Nil() },                                         "nil" },
        { "string.getSubString",    { Arg::Text("abcdef"), Arg::Number(-2), Arg::Number(5) }, Q("ef") },
        { "string.getSubString",    { Arg::Text("abcdef"), Arg::Number(2), Arg::Number(100) }, Q("cdef") },
        { "string.getSubString",    { Arg::Text("abcdef"), Arg::Number(6), Arg::Number(1) }, Q("") },
        { "string.getSubString",    { Arg::Text("abcdef"), Arg::Number(-9), Arg::Number(2) }, Q("ab") },
        { "string.getSubString",    { Arg::Text("abcdef"), Arg::Number(1), Arg::Number(-1) }, Q("") },
        { "string.reverse",         { Arg::Text("abc") },                                   Q("cba") },
        { "string.reverse",         { Arg::Nil() },                                         Q("") },
        { "string.compare",         { Arg::Text("a"), Arg::Text("b") },                     "-1" },
        { "string.compare",         { Arg::Text("b"), Arg::Text("a") },                     "1" },
        { "string.compare",         { Arg::Text(""), Arg::Nil() },                          "0" },
        { "string.compare",         { Arg::Text("\xFF"), Arg::Text("a") },                  "1" },
        { "string.encodeHTML",      { Arg::Text("a<b") },                                   Q("a&#60;b") },
        { "string.decodeHTML",      { Arg::Text("a&amp;b") },                               Q("a&b") },
        { "string.encodeURL",       { Arg::Text("a b") },                                   Q("a+b") },
        { "string.decodeURL",       { Arg::Text("a%20b") },                                 Q("a b") },
        { "string.encodeBase64",    { Arg::Text("414243"), Arg::Boolean(true) },            Q("QUJD") },
        { "string.encodeBase64",    { Arg::Text("41424"), Arg::Boolean(true) },             Q("") },
        { "string.encodeBase64",    { Arg::Text("414243"), Arg::Boolean(false) },           Q("NDE0MjQz") },
        { "string.format",          { Arg::Text("%5.2f|%d|%x"), Arg::Number(3.14159f), Arg::Number(-7.9f), Arg::Number(-1) }, Q(" 3.14|-7|ffffffff") },
        { "string.format",          { Arg::Text("%s"), Arg::Text(s150.c_str()) },           Q(s150) },
        { "string.format",          { Arg::Text("%.5s"), Arg::Text(s150.c_str()) },         Q("kkkkk") },
        { "string.format",          { Arg::Text("100%%") },                                 Q("100%") },
        { "string.format",          { Arg::Nil() },                                         Q("") },
    };
    for (const Case &c : aCases)
    {
        const NativeCallHarness::Outcome o = [&]( )
        {
            // A braced argument list has its length fixed at compile time, so a vector cannot be
            // passed on directly and each length gets its own call. Rows must have one to four
            // arguments, because the default branch reads a[3].
            switch (c.a.size())
            {
                case 1:  return w->CallNative(c.pName, { c.a[0] });
                case 2:  return w->CallNative(c.pName, { c.a[0], c.a[1] });
                case 3:  return w->CallNative(c.pName, { c.a[0], c.a[1], c.a[2] });
                default: return w->CallNative(c.pName, { c.a[0], c.a[1], c.a[2], c.a[3] });
            }
        }();
        EXPECT_EQ(o.sResults, c.sExpected) << c.pName << " " << c.a.size();
        EXPECT_TRUE(o.bCanaryKept) << c.pName;
    }
    // Wrong input such as the odd-length hexadecimal text "41424" or the non-number "abc" is
    // answered by the result alone, without a warning.
    EXPECT_TRUE(w->TakeLog().empty());
}

// Digests and codings against published vectors, written out by hand
TEST_F(StringNativeTest, DigestsAndBase64MatchPublishedVectors)
{
    // The native crc32 gives eight bare digits. The script function puts 0x before them, which the
    // comparison of both bindings further down allows for.
    EXPECT_EQ(Run("string.crc32", { Arg::Text("") }), Q("00000000"));
    EXPECT_EQ(Run("string.crc32", { Arg::Text("abc") }), Q("352441c2"));
    EXPECT_EQ(Run("string.crc32", { Arg::Text("The quick brown fox jumps over the lazy dog") }), Q("414fa339"));
    EXPECT_EQ(Run("string.md5", { Arg::Text("") }), Q("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(Run("string.md5", { Arg::Text("abc") }), Q("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(Run("string.sha1", { Arg::Text("") }), Q("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
    EXPECT_EQ(Run("string.sha1", { Arg::Text("abc") }), Q("a9993e364706816aba3e25717850c26c9cd0d89d"));

    // HMAC-SHA1 test cases 1, 2, 3, 6 and 7 of RFC 2202 (message first, key second)
    const std::string k1 = Bytes(20, '\x0b'), k3 = Bytes(20, '\xaa'), d3 = Bytes(50, '\xdd'), k6 = Bytes(80, '\xaa');
    // The 80-byte key k6 is longer than the 64-byte block of SHA-1, so HMAC must first replace it
    // by its digest. The 20-byte keys and the short "Jefe" take the other path, where the key is
    // padded with zeros.
    struct Hmac { std::string sData, sKey; const char *pDigest; } aHmac[] = {
        { "Hi There", k1, "b617318655057264e28bc0b6fb378c8ef146be00" },
        { "what do ya want for nothing?", "Jefe", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79" },
        { d3, k3, "125d7342b9ac11cd91a39af48aa17b4f63f175d3" },
        { "Test Using Larger Than Block-Size Key - Hash Key First", k6, "aa4ae5e15272d00e95705637ce8a3b55ed402112" },
        { "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data", k6, "e8e99d0f45237d786d6bbaa7965c7808bbff1a91" },
    };
    for (const Hmac &h : aHmac)
        EXPECT_EQ(Run("string.hmacsha1", { Arg::Text(h.sData.c_str()), Arg::Text(h.sKey.c_str()) }), Q(h.pDigest)) << h.sData;

    // RFC 4648, section 10
    struct Base64 { const char *pText, *pCode; } aBase64[] = {
        { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" }, { "foob", "Zm9vYg==" }, { "fooba", "Zm9vYmE=" }, { "foobar", "Zm9vYmFy" },
    };
    // The second argument is left out, which reads as false, so the text itself is encoded and not
    // taken as hexadecimal digits. The lengths 0 to 6 cover each padding: two signs, one and none.
    for (const Base64 &b : aBase64) EXPECT_EQ(Run("string.encodeBase64", { Arg::Text(b.pText) }), Q(b.pCode)) << b.pText;
    // With the flag set, pairs of digits become bytes first: 66 6f 6F 62 61 72 is "foobar".
    // Upper-case and lower-case digits are mixed on purpose in the second and third pair.
    EXPECT_EQ(Run("string.encodeBase64", { Arg::Text("666f6F626172"), Arg::Boolean(true) }), Q("Zm9vYmFy"));
}

// Long texts: reverse and the digests read every byte
TEST_F(StringNativeTest, LongTextsAreHandledWhole)
{
    std::string s;
    // The repeating alphabet makes a lost or misplaced stretch visible. 5000 is 192 * 26 + 8, so
    // the text ends in "h" and the reversed one must start with it.
    for (int i = 0; i < 5000; ++i) s += char('a' + i % 26);
    const std::string r(s.rbegin(), s.rend());
    EXPECT_EQ(Run("string.reverse", { Arg::Text(s.c_str()) }), Q(r));
    EXPECT_EQ(Run("string.getLength", { Arg::Text(s.c_str()) }), "5000");
    const std::string m(100000, 'a');
    // 40 hexadecimal digits and the two quotes make 42. Only the length of the result is checked
    // here; the digest values are covered by the vectors above.
    EXPECT_EQ(Run("string.sha1", { Arg::Text(m.c_str()) }).size(), 42u);
}

// Rows formatted by the C library with the same conversion directive and the converted value
TEST_F(StringNativeTest, FormatRowsMatchTheCLibrary)
{
    // Each directive must contain one of the letters searched for below, and a row may have text
    // after it, as in "%-6d|". Without a letter the search would stop at the terminating zero,
    // which strchr also finds, and the row would be formatted as an integer.
    struct Row { const char *pDirective; float f; } aRows[] = {
        { "%d", -7.9f }, { "%5i", 42.0f }, { "%-6d|", 3.0f }, { "%+d", 5.0f }, { "%05d", -12.0f }, { "% d", 9.0f },
        { "%u", 3000000000.0f }, { "%x", 255.0f }, { "%#X", 48879.0f }, { "%#o", 8.0f }, { "%08.3x", 10.0f },
        { "%f", 3.14159f }, { "%10.3f", -2.5f }, { "%e", 12345.678f }, { "%+.2E", 0.000123f }, { "%g", 1e-5f },
        { "%#.3G", 2.0f }, { "%-12.4g|", 1234567.0f }, { "%c", 65.0f }, { "%3c", 66.0f }, { "%.0f", 2.5f },
    };
    for (const Row &r : aRows)
    {
        char aExpected[512];
        // Finds the conversion letter by position and not as the last character, since some rows
        // end in "|". For "%-6d|" the search stops at index 3, the "d".
        const char cLetter = r.pDirective[std::strcspn(r.pDirective, "diucxXoeEfgG")];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        // snprintf reads its argument by the directive's type, so the value must be converted to
        // exactly that type. Signed letters cut the fraction off, and -7.9 becomes -7. The
        // unsigned ones go through int64_t because 3000000000 does not fit an int. The remaining
        // letters take a double.
        if (std::strchr("dic", cLetter))        std::snprintf(aExpected, sizeof aExpected, r.pDirective, int(r.f));
        else if (std::strchr("uxXo", cLetter))  std::snprintf(aExpected, sizeof aExpected, r.pDirective, unsigned(int64_t(r.f)));
        else                                    std::snprintf(aExpected, sizeof aExpected, r.pDirective, double(r.f));
#pragma GCC diagnostic pop
        EXPECT_EQ(Run("string.format", { Arg::Text(r.pDirective), Arg::Number(r.f) }), Q(aExpected)) << r.pDirective;
    }
    char aText[64];
    // Texts are padded and cut as in C: "ab" gets six spaces after it, and "xyz" is cut to "xy"
    // with six spaces before it.
    std::snprintf(aText, sizeof aText, "[%-8s|%8.2s]", "ab", "xyz");
    EXPECT_EQ(Run("string.format", { Arg::Text("[%-8s|%8.2s]"), Arg::Text("ab"), Arg::Text("xyz") }), Q(aText));
    EXPECT_TRUE(w->TakeLog().empty());
}

// The scanner's own rules, with their warnings counted
TEST_F(StringNativeTest, FormatRulesAndWarnings)
{
    // One directive with 21 flags, followed by a normal one. The first is dropped together with
    // its letter but still uses up the argument 1, so the second prints 2 and the result is "|2".
    const std::string sLong = "%" + Bytes(21, '-') + "d|%d";
    // In "%123d" two digits are taken as the width and the third then stands where the option
    // letter should be. That gives two warnings, and the "d" left over is copied as plain text.
    // "%.123f" does the same in the precision. An unknown letter is dropped, so "a%qb" gives "ab".
    struct Case { std::vector<Arg> a; std::string sExpected; std::vector<std::string> aLog; } aCases[] = {
        // Past the arguments: read as nil (0, no text)
        { { Arg::Text("%d|%s|%x|%.1f") },                       Q("0||0|0.0"), {} },
        { { Arg::Text("%d %d"), Arg::Number(4) },               Q("4 0"), {} },
        // Other values: texts that read as numbers, numbers that read as texts, booleans as nothing
        { { Arg::Text("%d %s %s"), Arg::Text("12"), Arg::Number(2.5f), Arg::Boolean(true) }, Q("12 2.5 "), {} },
        { { Arg::Text("a%qb"), Arg::Number(1) },                Q("ab"), { "warning 5 invalid option to `format'" } },
        { { Arg::Text("a%") },                                  Q("a"), { "warning 5 invalid option to `format'" } },
        { { Arg::Text("%123d"), Arg::Number(7) },               Q("d"), { "warning 5 invalid format (width or precision too long)", "warning 5 invalid option to `format'" } },
        { { Arg::Text(sLong.c_str()), Arg::Number(1), Arg::Number(2) }, Q("|2"), { "warning 5 invalid format (too long)" } },
        { { Arg::Text("%.123f"), Arg::Number(1) },              Q("f"), { "warning 5 invalid format (width or precision too long)", "warning 5 invalid option to `format'" } },
    };
    for (const Case &c : aCases)
    {
        std::string s;
        switch (c.a.size())
        {
            case 1:  s = Run("string.format", { c.a[0] }); break;
            case 2:  s = Run("string.format", { c.a[0], c.a[1] }); break;
            case 3:  s = Run("string.format", { c.a[0], c.a[1], c.a[2] }); break;
            default: s = Run("string.format", { c.a[0], c.a[1], c.a[2], c.a[3] }); break;
        }
        EXPECT_EQ(s, c.sExpected) << c.a[0].v.GetStringValue();
        // Reading the log also empties it, so each case is compared with only its own warnings, in
        // order.
        EXPECT_EQ(w->TakeLog(), c.aLog) << c.a[0].v.GetStringValue();
    }
}

TEST_F(StringNativeTest, ExplodeAppendsSegmentsToTheTable)
{
    // The table is reached through a temporary handle of the harness's stack, so creating it,
    // filling it and reading it all happen within this one call.
    w->Within([&]( )
    {
        // Builds a handle variable from a bare number. It is used below with 0, to pass a handle
        // that leads to no table.
        auto Table = []( uintptr_t h ) { VLMX::AIVariable v; v.SetHandleValue(reinterpret_cast<const void *>(h)); return v; };
        auto Text = []( const char *p ) { VLMX::AIVariable v; v.SetStringValue(p); return v; };
        const std::vector<VLMX::AIVariable> t = NativeCallHarness::Invoke("table.newInstance", { });
        // A failing ASSERT leaves only this lambda, which is enough, since the rest of the test is
        // inside it. It also protects the t[0] used from here on.
        ASSERT_EQ(t.size(), 1u);
        // The variable carries the handle's number in the form of a pointer, so it is turned back
        // into a number before the stack looks it up. The element array found there is read
        // directly, without going through another script callback.
        const AIVariable::TableType *p = static_cast<const AIVariable::TableType *>(
            w->pStack->GetTemporaryHandle(uint32_t(reinterpret_cast<uintptr_t>(t[0].GetHandleValue())))->pPointer);
        // Each call passes the same table t[0], so the segments add up over the checks below and
        // the expected lists grow.
        auto Explode = [&]( const char *s, const char *d )
        {
            const std::vector<VLMX::AIVariable> r = NativeCallHarness::Invoke("string.explode", { Text(s), t[0], Text(d) });
            return NativeCallHarness::Canonical(r.data(), int(r.size()));
        };
        // The brackets make empty segments visible: "[]" is an element with no text.
        auto Elements = [&]( )
        {
            std::string s;
            for (uint32_t i = 0; i < p->GetCount(); ++i) s += std::string("[") + (*p)[i].GetStringValue().GetSafeBuffer() + "]";
            return s;
        };
        // A delimiter at the very end adds no empty segment, so "a,b," gives two elements and not
        // three.
        EXPECT_EQ(Explode("a,b,", ","), "true");
        EXPECT_EQ(Elements(), "[a][b]");
        // A text without the delimiter, an empty text and an empty delimiter each give false. The
        // table must stay as it was; "abc" is not added as a single segment.
        EXPECT_EQ(Explode("abc", ","), "false");
        EXPECT_EQ(Explode("", ","), "false");
        EXPECT_EQ(Explode("abc", ""), "false");
        EXPECT_EQ(Elements(), "[a][b]");
        // Unlike at the end, empty segments at the start and in the middle are kept: ",x,,yz" adds
        // "", "x", "" and "yz".
        EXPECT_EQ(Explode(",x,,yz", ","), "true");
        EXPECT_EQ(Elements(), "[a][b][][x][][yz]");
        // A delimiter of several characters is matched as a whole, so "::" yields two segments
        // with nothing between them.
        EXPECT_EQ(Explode("1::2", "::"), "true");
        EXPECT_EQ(Elements(), "[a][b][][x][][yz][1][2]");
        // Without a table there is nowhere to append to, so the result is false although the text
        // does contain the delimiter.
        const std::vector<VLMX::AIVariable> r = NativeCallHarness::Invoke("string.explode", { Text("a,b"), Table(0), Text(",") });
        EXPECT_EQ(NativeCallHarness::Canonical(r.data(), int(r.size())), "false");
    });
}

// The same inputs through both bindings give the same results (but for the crc32 prefix)
TEST_F(StringNativeTest, EveryCallbackAgreesWithItsScriptTwin)
{
    // The texts reach special paths of several functions: an empty one, hexadecimal and decimal
    // numbers, HTML and URL characters, bytes above 127, and valid Base64. Every function gets
    // every text, also those that make no sense for it.
    const std::vector<std::string> aTexts = { "", "abc", "Hello World", "a<b>&c d", "0x1f", "12.5", "%41%20", "\xC3\xA9t\xC3\xA9", "QUJD", "a,b,,c" };
    const char *aOne[] = { "isEmpty", "getLength", "lower", "upper", "toNumber", "crc32", "md5", "sha1", "reverse",
                           "encodeHTML", "decodeHTML", "encodeURL", "decodeURL", "encodeBase64" };
    const char *aTwo[] = { "contains", "compare", "hmacsha1" };
    for (const std::string &s : aTexts)
    {
        for (const char *f : aOne)
        {
            std::string sLua = w->Call("return string." + std::string(f) + "(" + LuaLiteral(s) + ")");
            // Turns the script's "0x352441c2" into "352441c2": substr(3) drops the quote and the
            // 0x, and the quote is put back. The prefix is tested for because the empty text gives
            // "00000000" without one.
            if (std::string(f) == "crc32" && sLua.rfind("\"0x", 0) == 0) sLua = "\"" + sLua.substr(3);
            EXPECT_EQ(Run((std::string("string.") + f).c_str(), { Arg::Text(s.c_str()) }), sLua) << f << " " << s;
        }
        for (const char *f : aTwo)
            EXPECT_EQ(Run((std::string("string.") + f).c_str(), { Arg::Text(s.c_str()), Arg::Text("b") }),
                      w->Call("return string." + std::string(f) + "(" + LuaLiteral(s) + ", 'b')")) << f << " " << s;
        // The indexes lie before the text, at its start, inside it and, with 40, past the end of
        // even the longest one.
        for (int i : { -1, 0, 1, 3, 40 })
        {
            const std::string n = std::to_string(i);
            EXPECT_EQ(Run("string.getByte", { Arg::Text(s.c_str()), Arg::Number(float(i)) }),
                      w->Call("return string.getByte(" + LuaLiteral(s) + ", " + n + ")")) << s << " " << i;
            EXPECT_EQ(Run("string.getSubString", { Arg::Text(s.c_str()), Arg::Number(float(i)), Arg::Number(2) }),
                      w->Call("return string.getSubString(" + LuaLiteral(s) + ", " + n + ", 2)")) << s << " " << i;
            EXPECT_EQ(Run("string.findFirst", { Arg::Text(s.c_str()), Arg::Text("b"), Arg::Number(float(i)) }),
                      w->Call("return string.findFirst(" + LuaLiteral(s) + ", 'b', " + n + ")")) << s << " " << i;
            // Both results, index and length, are compared in one text, so a miss has to read "-1,
            // 0" on both sides.
            EXPECT_EQ(Run("string.findFirstMatching", { Arg::Text(s.c_str()), Arg::Text("[a-c]+"), Arg::Number(float(i)) }),
                      w->Call("return string.findFirstMatching(" + LuaLiteral(s) + ", '[a-c]+', " + n + ")")) << s << " " << i;
        }
        EXPECT_EQ(Run("string.replace", { Arg::Text(s.c_str()), Arg::Text("b"), Arg::Text("XY") }),
                  w->Call("return string.replace(" + LuaLiteral(s) + ", 'b', 'XY')")) << s;
        // Few of these texts are valid hexadecimal, so this mostly compares how the two bindings
        // treat digits they can't decode.
        EXPECT_EQ(Run("string.encodeBase64", { Arg::Text(s.c_str()), Arg::Boolean(true) }),
                  w->Call("return string.encodeBase64(" + LuaLiteral(s) + ", true)")) << s;
        EXPECT_EQ(Run("string.format", { Arg::Text("<%s|%5.1f|%x>"), Arg::Text(s.c_str()), Arg::Number(2.25f), Arg::Number(-2) }),
                  w->Call("return string.format('<%s|%5.1f|%x>', " + LuaLiteral(s) + ", 2.25, -2)")) << s;
    }
}
