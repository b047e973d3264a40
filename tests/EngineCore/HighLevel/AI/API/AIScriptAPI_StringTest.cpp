// Package "string" through the Lua harness, its records against a hand-written list, format
// against glibc's snprintf, and the digests against published vectors, OpenSSL and zlib.
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_String.h"
#include "support/ScriptHarness.h"

#include <openssl/hmac.h>
#include <zlib.h>

#include <cstdio>
#include <random>
#include <string>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;
using VelmoTest::ScriptCaseTest;

namespace {

// Adjacent literals are joined by the compiler, so each script begins by giving the package the
// short name S. The space at the end keeps that statement apart from the code that follows.
#define S "local S = string "

// A row has the script third from the end, then the printed results and the expected log, with a
// line break between warnings. Two results traced: getSubString('hello', -3, 2) starts at 5 - 3 =
// 2 and gives "ll", and a length of 2^32 + 1024 is cut to 32 bits, so 1024 remains and the whole
// text is returned. In findFirstMatching the anchor "^" applies at the start index, so "^b"
// matches "aab" from 2 but not from 0.
const ScriptCase aCases[] = {
    { "LengthsAndBytes", "", 0,
      S "return S.isEmpty(''), S.isEmpty(), S.isEmpty('a'), S.isEmpty(0), S.getLength('abc'), S.getLength(), S.getLength(12.5), "
        "S.getByte('\\195\\169', 0), S.getByte('abc', 3), S.getByte('abc', -1), S.getByte('abc', 1.9), S.getByte(), S.getByte('a\\0b', 1)",
      "true, true, false, false, 3, 0, 4, -61, -1, -1, 98, -1, -1", "" },
    { "ReplaceAndContains", "", 0,
      S "return S.replace('a-b-c', '-', ''), S.replace('aaa', 'aa', 'b'), S.replace('abc', '', 'x'), S.replace('a-b', '-'), S.replace(), "
        "S.contains('abc', ''), S.contains('', 'a'), S.contains('abc', 'bc'), S.contains('abc', 'C'), S.contains('abc'), S.contains(123, 2), S.contains('', '')",
      "\"abc\", \"ba\", \"abc\", \"ab\", \"\", true, false, true, false, true, true, true", "" },
    { "FindFirst", "", 0,
      S "return S.findFirst('abcabc', 'c', 3), S.findFirst('abcabc', '', 0), S.findFirst('abc', 'c', 3), S.findFirst('abc', 'c', -1), "
        "S.findFirst('abc', 'a'), S.findFirst(), S.findFirst('abcabc', 'c', 2.9), S.findFirst('abcabc', 'C', 0)",
      "5, -1, -1, -1, 0, -1, 2, -1", "" },
    { "FindFirstMatching", "", 0,
      S "local a, b = S.findFirstMatching('key=value', '=(%a+)', 0) local c, d = S.findFirstMatching('key=value', '%d+', 0) "
        "local e, f = S.findFirstMatching('aab', '^b', 0) local g, h = S.findFirstMatching('aab', '^b', 2) "
        "local i, j = S.findFirstMatching('abc', '[a', 0) local k, l = S.findFirstMatching() "
        "return a, b, c, d, e, f, g, h, i, j, k, l",
      "3, 6, -1, 0, -1, 0, 2, 1, -1, 0, -1, 0", "warning 0 malformed pattern (missing `]')" },
    { "ExplodeAppendsPieces", "", 0,
      S "local t = table.newInstance() table.add(t, 'old') local r1 = S.explode('a,,b', t, ',') local r2 = S.explode(',a,', t, ',') "
        "local r3 = S.explode('abc', t, ',') local r4 = S.explode('abc', t, '') local r5 = S.explode('', t, ',') local r6 = S.explode('a,b', __handle(11), ',') "
        "local r7 = S.explode('a::b', t, '::') "
        "return r1, r2, r3, r4, r5, r6, r7, table.getSize(t), table.getRangeAt(t, 0, 10)",
      "true, true, false, false, false, false, true, 8, \"old\", \"a\", \"\", \"b\", \"\", \"a\", \"a\", \"b\"", "" },
    { "CaseChangesOnlyAsciiLetters", "", 0,
      S "return S.lower('\\192B'), S.upper('a\\224z'), S.lower(), S.upper(1e3)",
      "\"\\192b\", \"A\\224Z\", \"\", \"1000\"", "" },
    { "ToNumber", "", 0,
      S "return S.toNumber('0x1F'), S.toNumber('0X1F'), S.toNumber(' 12'), S.toNumber('1e3'), S.toNumber(''), S.toNumber(), "
        "S.toNumber('0xFFFFFFFF'), S.toNumber('0x1FFFFFFFFFFFFFFFFFFFF'), S.toNumber('0x'), S.toNumber('0xzz'), S.toNumber('1.5.5'), "
        "S.toNumber('-2.5'), S.toNumber('12ab'), S.toNumber(7)",
      "31, nil, nil, 1000, nil, nil, 4.2949673e+09, 4.2949673e+09, 0, 0, 2, -2.5, nil, 7", "" },
    { "GetSubString", "", 0,
      S "local g = S.getSubString return g('hello', -3, 2), g('hello', -10, 3), g('hello', 3, 10), g('hello', 5, 1), g('hello', 0, 0), "
        "g('hello', 1, 3), g(), g('hello', 2^31, 2), g('hello', 0, 2^32 + 1024), g('hello', 0/0, 2)",
      "\"ll\", \"hel\", \"lo\", \"\", \"\", \"ell\", \"\", \"he\", \"hello\", \"he\"", "" },
    { "DigestsOfShortTexts", "", 0,
      S "return S.crc32(''), S.crc32('abc'), S.crc32(), S.md5(''), S.md5('abc'), S.sha1('abc'), S.sha1(), "
        "S.hmacsha1('what do ya want for nothing?', 'Jefe'), S.hmacsha1()",
      "\"00000000\", \"0x352441c2\", \"00000000\", \"d41d8cd98f00b204e9800998ecf8427e\", \"900150983cd24fb0d6963f7d28e17f72\", "
      "\"a9993e364706816aba3e25717850c26c9cd0d89d\", \"da39a3ee5e6b4b0d3255bfef95601890afd80709\", "
      "\"effcdf6ae5eb2fa2d27416d5f184df9c259a7c79\", \"fbdb1d1b18aa6c08324b7d64b71fb76370690e1d\"", "" },
    { "ReverseAndCompare", "", 0,
      S "local long = __text(3000) .. 'y' "
        "return S.reverse('abc'), S.reverse(''), S.reverse(), S.getLength(S.reverse(long)), S.getSubString(S.reverse(long), 0, 2), "
        "S.compare('a', 'b'), S.compare('ab', 'a'), S.compare('a', 'a'), S.compare('\\200', 'a'), S.compare('a'), S.compare(nil, 'a'), S.compare()",
      "\"cba\", \"\", \"\", 3001, \"yx\", -1, 1, 0, 1, 1, -1, 0", "" },
    { "Codings", "", 0,
      S "return S.encodeURL('a b&c'), S.decodeURL('a+b%26c%zz'), S.encodeHTML('a<b'), S.decodeHTML('a&lt;b&amp;'), S.encodeHTML()",
      "\"a+b%26c\", \"a b&c%zz\", \"a&#60;b\", \"a<b&\", \"\"", "" },
    { "Base64", "", 0,
      S "return S.encodeBase64('abc'), S.encodeBase64('616263', true), S.encodeBase64('61626', true), S.encodeBase64('6g', 1), "
        "S.encodeBase64('', true), S.encodeBase64('ab'), S.encodeBase64('616263', false), S.encodeBase64('616263', nil), "
        "S.encodeBase64('FFfe', ''), S.encodeBase64(), S.encodeBase64(' 1', true)",
      "\"YWJj\", \"YWJj\", \"\", \"\", \"\", \"YWI=\", \"NjE2MjYz\", \"NjE2MjYz\", \"//4=\", \"\", \"\"", "" },

    // format: the Part's own rules, warnings counted
    { "FormatNumbersAndTexts", "", 0,
      S "local f = S.format return f('%d%%', 42.9), f('%d', -2.7), f('%5.1f|%-5s|', 3.14159, 'ab'), f('%x', -1), f('%X', 255), "
        "f('%s', 12), f('%s'), f('%d'), f('%.3s', 'abcdef'), f('%c%c', 65, 0), f('%u', 2^32 + 1024), f('%i', 2^31), f(), f(12), f('%g', '1e3')",
      "\"42%\", \"-2\", \"  3.1|ab   |\", \"ffffffff\", \"FF\", \"12\", \"\", \"0\", \"abc\", \"A\", \"1024\", \"-2147483648\", \"\", \"12\", \"1000\"", "" },
    { "FormatInvalidOptions", "", 0,
      S "return S.format('%q', 1), S.format('a%qb', 1), S.format('%lld|%s', 1, 'x'), S.format('%p%n%F', 1, 2, 3)",
      "\"\", \"ab\", \"ld|x\", \"\"",
      "warning 5 invalid option to `format'\nwarning 5 invalid option to `format'\nwarning 5 invalid option to `format'\n"
      "warning 5 invalid option to `format'\nwarning 5 invalid option to `format'\nwarning 5 invalid option to `format'" },
    { "FormatThreeDigitsAndLonePercentSign", "", 0,
      S "return S.format('%123d|%s', 5, 'n'), S.format('%.120s', 'abc'), S.format('50%'), S.format('a%-5', 1), S.format('%5d %', 3)",
      "\"d|n\", \"s\", \"50\", \"a\", \"    3 \"",
      "warning 5 invalid format (width or precision too long)\nwarning 5 invalid option to `format'\n"
      "warning 5 invalid format (width or precision too long)\nwarning 5 invalid option to `format'\n"
      "warning 5 invalid option to `format'\nwarning 5 invalid option to `format'\nwarning 5 invalid option to `format'" },
    { "FormatLongTextsAndDirectives", "", 0,
      S "local t = __text(150) return S.getLength(S.format('%5s', t)), S.getLength(S.format('%.99s', t)), S.getLength(S.format('%-99s', __text(99))), "
        "S.format('%-+ #0-+ #0-+ #0-+ #0d|%s', 7, 'x'), S.format('%-+ #0-+ #0-+ #0-+d|%s', 7, 'x')",
      "150, 99, 99, \"|x\", \"+7|x\"",
      "warning 5 invalid format (too long)" },
};

// The format rows also show that a rejected directive uses up its argument: '%lld|%s' with 1 and
// 'x' loses the first "l" and the 1, copies "ld|" and still prints "x". The length limit lies
// between the two long directives: 17 flags are accepted and give "+7", while 20 flags are
// refused.
VELMO_SCRIPT_CASES(ScriptCaseTest, String, aCases)

// The records, by hand: name, results, parameters, hidden
TEST(StringPackage, RecordsInOrder)
{
    // The order counts, since records are compared by position: 24 documented functions first,
    // then nine hidden ones whose result and parameter names are empty. A new function needs its
    // row at the same place as in the package.
    const struct { const char *pName, *pResults, *pParameters; uint32_t bHidden; } aRecords[] = {
        { "isEmpty", "bEmpty", "sString", 0 }, { "getLength", "nLength", "sString", 0 },
        { "getByte", "nByte", "sString, nIndex", 0 }, { "format", "sString", "sFormat, ...", 0 },
        { "replace", "sString", "sString, sPattern0, sPattern1", 0 }, { "contains", "bYes", "sString, sPattern", 0 },
        { "findFirst", "nIndex", "sString, sPattern, nStartIndex", 0 },
        { "findFirstMatching", "nIndex, nLength", "sString, sPattern, nStartIndex", 0 },
        { "explode", "bOK", "sString, tResult, sDelimiter", 0 }, { "lower", "sString", "sString", 0 },
        { "upper", "sString", "sString", 0 }, { "toNumber", "nNumber", "sString", 0 },
        { "getSubString", "sString", "sString, nStart, nLength", 0 }, { "crc32", "sString", "sString", 0 },
        { "md5", "sString", "sString", 0 }, { "sha1", "sString", "sString", 0 },
        { "hmacsha1", "sString", "sString, sKey", 0 }, { "reverse", "sString", "sString", 0 },
        { "compare", "nResult", "sString, sOtherString", 0 }, { "encodeHTML", "sString", "sString", 0 },
        { "decodeHTML", "sString", "sString", 0 }, { "encodeURL", "sString", "sString", 0 },
        { "decodeURL", "sString", "sString", 0 }, { "encodeBase64", "sString", "sString, bHexadecimal", 0 },
        { "len", "", "", 1 }, { "sub", "", "", 1 }, { "char", "", "", 1 }, { "rep", "", "", 1 }, { "byte", "", "", 1 },
        { "dump", "", "", 1 }, { "find", "", "", 1 }, { "gfind", "", "", 1 }, { "gsub", "", "", 1 },
    };
    const ScriptAPIPackage &p = AIScriptAPI_String::oInstance;
    EXPECT_STREQ(p.GetName(), "string");
    // Ends the test on a different count, because the loop would otherwise read past the end of
    // aRecords.
    ASSERT_EQ(p.GetFunctionCount(), std::size(aRecords));
    EXPECT_EQ(p.GetConstantCount(), 0u);
    for (uint32_t i = 0; i < p.GetFunctionCount(); ++i)
    {
        const ScriptAPIFunction *f = p.GetFunctionAt(i);
        EXPECT_STREQ(f->pName, aRecords[i].pName) << i;
        EXPECT_STREQ(f->pResultNames, aRecords[i].pResults) << i;
        EXPECT_STREQ(f->pParameterNames, aRecords[i].pParameters) << i;
        EXPECT_STREQ(f->pNote, "") << i;
        EXPECT_EQ(f->bHidden, aRecords[i].bHidden) << i;
    }
}

// The hidden records are Lua's own string functions, with Lua's behaviour and errors
TEST(StringPackage, HiddenRecordsAreLuasOwn)
{
    VelmoTest::ScriptWorld w;
    // find returns more than one value, but only the last call in a Lua list keeps all of its
    // results. So find contributes just its start, 2, while gsub at the end gives both the text
    // and the count 3.
    EXPECT_EQ(w.Call("return string.len('abc'), string.sub('hello', 2, 3), string.char(65, 66), string.rep('ab', 2), string.byte('A'), "
                     "string.find('abc', 'b'), string.gsub('aaa', 'a', 'b')"),
              "3, \"el\", \"AB\", \"abab\", 65, 2, \"bbb\", 3");
    // gfind hands out the texts "1" and "2", which Lua turns into numbers when adding, so n ends
    // as 3. For dump only the type is checked, as its content is compiled code.
    EXPECT_EQ(w.Call("local n = 0 for x in string.gfind('a1b2', '%d') do n = n + x end return n, type(string.dump(function ( ) end))"),
              "3, \"string\"");
    // pcall calls rep directly, so Lua knows no name for the function and its message says '?'.
    EXPECT_EQ(w.Call("return pcall(string.rep)"), "false, \"bad argument #1 to '?' (string expected, got no value)\"");
}

// format against glibc's snprintf of the same conversion directive and converted argument
TEST(StringPackage, FormatLettersMatchSnprintf)
{
    VelmoTest::ScriptWorld w;
    // Each directive must end in its conversion letter, since the letter is read from the last
    // character below. They must also hold no quote or backslash, as they are pasted into a Lua
    // literal.
    const char *aDirectives[] = { "%d", "%5d", "%-5d", "%+d", "% d", "%05d", "%.3d", "%i", "%u", "%o", "%#o", "%x", "%#x",
                                      "%X", "%#10.4X", "%c", "%-3c", "%e", "%.2E", "%f", "%10.3f", "%-+12.1f", "%g", "%#g", "%G",
                                      "%.0f", "%99.99f", "%s", "%10s", "%-10s", "%.2s", "%10.1s" };
    // The large values test the conversion to integers: 2147483648 is one past the largest int,
    // 4294967295 becomes 4294967296 as a float, and 3.4028235e38 is beyond any 64-bit integer.
    const double aNumbers[] = { 0, 1, -1, 42.9, -2.7, 65, 3.14159, 1e10, -1e-5, 2147483648.0, 4294967295.0, 3.4028235e38 };
    for (const char *pSpec : aDirectives)
    {
        const char cLetter = pSpec[std::strlen(pSpec) - 1];
        for (double d : aNumbers)
        {
            // The expected text is computed from the float and not from d, because 42.9 has no
            // exact float and "%99.99f" would show the difference.
            const float f = float(d);
            char aWanted[512] = "";
            // Converting a NaN or a float outside the 64-bit range is undefined in C++, so both
            // are mapped to 0 before the cast, which is also the result expected from format.
            const int64_t iTruncated = (f != f || f >= 9.2233720e18f || f <= -9.2233720e18f) ? 0 : int64_t(f);
            // Of the numbers above only 42.9, as "*", and 65, as "A", have a printable low byte
            // and are compared for this letter.
            if (cLetter == 'c' && (uint8_t(iTruncated) < 32 || uint8_t(iTruncated) > 126)) continue;  // printed escaped
            // Only the low 32 bits count, and they are then read as signed. 1e10 leaves
            // 1410065408, and 2147483648 becomes -2147483648. The value is cut to an integer of 64
            // bits first, so large numbers wrap and don't stop at a limit.
            if (cLetter == 'd' || cLetter == 'i' || cLetter == 'c') std::snprintf(aWanted, sizeof aWanted, pSpec, int(int32_t(uint32_t(uint64_t(iTruncated)))));
            else if (cLetter == 'u' || cLetter == 'o' || cLetter == 'x' || cLetter == 'X') std::snprintf(aWanted, sizeof aWanted, pSpec, unsigned(uint64_t(iTruncated)));
            else if (cLetter == 's')
            {
                char aText[32];
                // For "%s" a number first becomes a text with "%g", and width and precision then
                // apply to that text: 42.9 under "%.2s" gives "42".
                std::snprintf(aText, sizeof aText, "%g", double(f));
                std::snprintf(aWanted, sizeof aWanted, pSpec, aText);
            }
            else std::snprintf(aWanted, sizeof aWanted, pSpec, double(f));
            char aNumber[64];
            // 17 significant digits are enough for a double to be read back exactly, so the script
            // starts from the same number as the expected value.
            std::snprintf(aNumber, sizeof aNumber, "%.17g", d);
            const std::string sGot = w.Call(std::string("return string.format('") + pSpec + "', " + aNumber + ")");
            EXPECT_EQ(sGot, "\"" + std::string(aWanted, std::strlen(aWanted)) + "\"") << pSpec << " " << aNumber;
        }
    }
}

// Writes two lower-case digits per byte with a leading zero, so the byte 5 becomes "05", the same
// form as the package's digests. The buffer holds the two digits and the terminating zero.
std::string Hex( const unsigned char *p, size_t n )
{
    std::string s;
    char a[3];
    for (size_t i = 0; i < n; ++i) { std::snprintf(a, sizeof a, "%02x", p[i]); s += a; }
    return s;
}

// Published vectors (RFC 1321, FIPS 180, RFC 2202, RFC 4648), a 10 KiB HMAC against OpenSSL and
// CRC-32 against zlib
TEST(StringPackage, DigestsAndCodingsMatchTheStandards)
{
    // These calls go straight to the C++ functions, without Lua. The std::string on the right
    // makes the comparison look at the characters; two plain pointers would be compared as
    // addresses.
    EXPECT_EQ(AIScriptAPI_String::Md5("message digest").GetSafeBuffer(), std::string("f96b697d7cb7938d525a2f31aaf161d0"));
    EXPECT_EQ(AIScriptAPI_String::Md5("abcdefghijklmnopqrstuvwxyz").GetSafeBuffer(), std::string("c3fcd3d76192e4007dfb496cca67e13b"));
    // This message has 56 bytes, so the padding and the length no longer fit into the same 64-byte
    // block and SHA-1 has to process a second one.
    EXPECT_EQ(AIScriptAPI_String::Sha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq").GetSafeBuffer(),
              std::string("84983e441c3bd26ebaae4aa1f95129e5e54670f1"));
    const std::string sKey80(80, '\xaa');
    EXPECT_EQ(AIScriptAPI_String::HmacSha1("Test Using Larger Than Block-Size Key - Hash Key First", sKey80.c_str()).GetSafeBuffer(),
              std::string("aa4ae5e15272d00e95705637ce8a3b55ed402112"));
    const struct { const char *p, *pBase64; } aBase64[] = {
        { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" }, { "foob", "Zm9vYg==" }, { "fooba", "Zm9vYmE=" }, { "foobar", "Zm9vYmFy" } };
    for (const auto &c : aBase64) EXPECT_EQ(AIScriptAPI_String::EncodeBase64(c.p, false).GetSafeBuffer(), std::string(c.pBase64)) << c.p;

    // A fixed seed gives the same data on every run, so a failure can be repeated. The draws below
    // share this generator, and adding one changes all the data after it.
    std::mt19937 r(7);
    std::string sMessage(10240, '\0'), sKey(100, '\0');
    // Message and key are passed on as C strings without a length, so they are filled with letters
    // only; a zero byte would cut them short, while OpenSSL is given the full size. The key's 100
    // bytes exceed the 64-byte block.
    for (char &c : sMessage) c = char('a' + r() % 26);
    for (char &c : sKey) c = char('A' + r() % 26);
    unsigned char aMac[20];
    unsigned int iMac = 0;
    HMAC(EVP_sha1(), sKey.data(), int(sKey.size()), reinterpret_cast<const unsigned char *>(sMessage.data()), sMessage.size(), aMac, &iMac);
    EXPECT_EQ(AIScriptAPI_String::HmacSha1(sMessage.c_str(), sKey.c_str()).GetSafeBuffer(), Hex(aMac, iMac));

    for (int k = 0; k < 50; ++k)
    {
        std::string s(r() % 300, '\0');
        // The bytes run from 1 to 255. Zero is left out because the text is passed as a C string,
        // and values above 127 are included because a signed char used as a table index would go
        // wrong there.
        for (char &c : s) c = char(1 + r() % 255);
        char aWanted[16];
        const uLong c = crc32(0, reinterpret_cast<const Bytef *>(s.data()), uInt(s.size()));
        // The # flag writes 0x before the eight digits, but C omits it for the value 0. That is
        // why an empty text, which a length of 0 can produce here, is expected as "00000000".
        std::snprintf(aWanted, sizeof aWanted, "%#.8x", unsigned(c));
        EXPECT_EQ(AIScriptAPI_String::Crc32(s.c_str()).GetSafeBuffer(), std::string(aWanted));
    }
}

} // namespace
