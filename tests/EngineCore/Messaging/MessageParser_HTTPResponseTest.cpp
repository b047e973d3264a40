/*
 * Checks the free functions that take apart a URL and an HTTP response head, mostly by running
 * tables of inputs against expected results. The inputs are literals, so the tests need no server,
 * and they share no state, so they can run in any order. Each loop hands one row to the function
 * under test and compares the return value and the outputs. Output variables often start with a
 * value the row does not expect, so that a function which leaves its output untouched is noticed.
 * Most checks go on after a mismatch and print the row's input, which tells the rows apart.
 */
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/Messaging/MessageParser_HTTP.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Corvane::EngineCore;

namespace {

String Text( const std::string &s )
{
    String o;
    o.AddData(uint32_t(s.size()), s.data());
    return o;
}

// Copies by length and not up to a terminator, so bytes after an embedded zero would take part in
// the comparison too.
std::string Str( const String &s ) { return std::string(s.GetSafeBuffer(), s.GetLength()); }

} // namespace

TEST(ParseURL, Table)
{
    // bNoPath is the expected return value of ParseURL: true when nothing follows the host and
    // port. Validity comes back separately through bValid, so a row can return false and still be
    // valid.
    struct Case { const char *pURL; bool bNoPath; const char *pHost; int32_t iPort; bool bSecure; bool bValid; };
    const Case aCases[] = {
        { "http://example.com",             true,  "example.com",  80,   false, true },
        { "http://example.com/a/b?c",       false, "example.com",  80,   false, true },
        { "https://example.com",            true,  "example.com",  443,  true,  true },
        { "HTTPS://example.com:8443/x",     false, "example.com",  8443, true,  true },
        { "http://127.0.0.1:1/",            false, "127.0.0.1",    1,    false, true },
        { "http://h_1-2.x:65535/",          false, "h_1-2.x",      65535,false, true },
        { "example.com/path",               false, "example.com",  80,   false, true },   // no scheme: host from index 0
        { "http://h:0/",                    false, "h",            0,    false, false },
        { "http://h:65536/",                false, "h",            0,    false, false },
        { "http://h:x/",                    false, "h",            0,    false, false },
        { "http://h:/",                     false, "h",            0,    false, false },
        { "http://h:123456/",               false, "h",            0,    false, false },
        { "http://h:-80/",                  false, "h",            0,    false, false },
        { "http:///path",                   false, "",             80,   false, false },
        { "http://a b/",                    false, "a b",          80,   false, false },
        { "http://a\r\nX: 1/",              false, "a\r\nX",       0,    false, false },
        { "http://user@host/",              false, "user@host",    80,   false, false },
        { "http://[::1]:80/",               false, "[",            0,    false, false },
        { "http://h\xc3\xa9/",              false, "h\xc3\xa9",    80,   false, false },
        { "http://h/a b/\xc3\xa9",          false, "h",            80,   false, true },  // the path is the request line's concern
    };
    for (const Case &c : aCases)
    {
        String sHost;
        // No row expects -7, so a valid address whose port was never written fails. bSecure starts
        // true for the same reason: the plain http rows must see it cleared.
        int32_t iPort = -7;
        bool bSecure = true, bValid = false;
        EXPECT_EQ(ParseURL(String(c.pURL), sHost, iPort, bSecure, &bValid), c.bNoPath) << c.pURL;
        EXPECT_EQ(Str(sHost), c.pHost) << c.pURL;
        EXPECT_EQ(bSecure, c.bSecure) << c.pURL;
        EXPECT_EQ(bValid, c.bValid) << c.pURL;
        // The port is compared in valid rows only; the iPort of a refused row is a filler.
        if (c.bValid) { EXPECT_EQ(iPort, c.iPort) << c.pURL; }
    }
}

TEST(SplitHTTPResponse, EndOfHeadTable)
{
    // iHead counts the bytes of the head with its blank line. In the first row that is 15 + 2 for
    // the status line, 4 + 2 for the field and 2 for the blank line, 25 in all; with bare line
    // feeds it is 22.
    struct Case { std::string sIn; bool bSplit; size_t iHead; };
    const Case aCases[] = {
        { "HTTP/1.0 200 OK\r\nA: 1\r\n\r\nbody",            true,  25 },
        { "HTTP/1.0 200 OK\nA: 1\n\nbody",                  true,  22 },
        { "HTTP/1.0 200 OK\nA: 1\n\nbo\r\n\r\ndy",          true,  22 },   // the first blank line ends the head
        { "HTTP/1.0 200 OK\r\nA: 1\r\n\r\n",                true,  25 },
        { "HTTP/1.0 200 OK\r\nA: 1\r\n\r",                  false, 0 },
        { "HTTP/1.0 200 OK\r\nA: 1\r\n",                    false, 0 },
        { "\n\nx",                                          true,  2 },
        { "",                                               false, 0 },
        { "\n",                                             false, 0 },
    };
    for (const Case &c : aCases)
    {
        // Both outputs start filled. A split must replace the old contents, even with an empty
        // body, while input without a complete head must leave them as they were, so that a caller
        // can try again with more data.
        String sHead("old");
        Buffer oBody;
        oBody.AddData(3, "old");
        ASSERT_EQ(SplitHTTPResponse(sHead, reinterpret_cast<const uint8_t *>(c.sIn.data()), uint32_t(c.sIn.size()), oBody), c.bSplit) << c.sIn;
        if (!c.bSplit)
        {
            EXPECT_EQ(Str(sHead), "old");
            EXPECT_EQ(oBody.GetDataSize(), 3u);
            continue;
        }
        EXPECT_EQ(Str(sHead), c.sIn.substr(0, c.iHead));
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(oBody.GetData()), oBody.GetDataSize()), c.sIn.substr(c.iHead));
    }
    // Searching on from an offset finds an end that straddles it
    const std::string s = "HTTP/1.0 200 OK\r\n\r\nX";
    String sHead;
    Buffer oBody;
    EXPECT_TRUE(SplitHTTPResponse(sHead, reinterpret_cast<const uint8_t *>(s.data()), uint32_t(s.size()), oBody, 14));
    // The line end and the blank line take up bytes 15 to 18, so the head is 19 bytes long,
    // counted from the start of the input and not from the offset of 14.
    EXPECT_EQ(sHead.GetLength(), 19u);
}

TEST(GetHTTPHeaderField, StatusComesFromTheStatusLineOnly)
{
    struct Case { const char *pHead; int32_t iCode; bool bOK; };
    // Only the first line and its first number count: "500 200 OK" is 500, and a "200 OK" in a
    // later field changes nothing. The redirects 301, 302 and 307 count as OK, but 303 does not. A
    // first line of another form gives -1, as do a code of four digits and the version 2.0.
    const Case aCases[] = {
        { "HTTP/1.0 200 OK\r\n\r\n",                                200, true },
        { "HTTP/1.1 200 ok\r\n\r\n",                                200, true },
        { "HTTP/1.0 200\r\n\r\n",                                   200, true },
        { "HTTP/1.0 204 No Content\r\n\r\n",                        204, true },
        { "HTTP/1.0 206 Partial Content\n\n",                       206, true },
        { "HTTP/1.0 301 Moved\r\n\r\n",                             301, true },
        { "HTTP/1.0 302 Found\r\n\r\n",                             302, true },
        { "HTTP/1.0 307 Temporary Redirect\r\n\r\n",                307, true },
        { "HTTP/1.0 404 Not Found\r\nX-Note: 200 OK\r\n\r\n",       404, false },
        { "HTTP/1.0 500 200 OK\r\n\r\n",                            500, false },
        { "HTTP/1.0 303 See Other\r\n\r\n",                         303, false },
        { "HTTP/2.0 200 OK\r\n\r\n",                                -1,  false },
        { "HTTP/1.0 2000 OK\r\n\r\n",                               -1,  false },
        { "HTTP/1.0 20x OK\r\n\r\n",                                -1,  false },
        { "X\r\nHTTP/1.0 200 OK\r\n\r\n",                           -1,  false },
        { "200 OK\r\n\r\n",                                         -1,  false },
    };
    for (const Case &c : aCases)
    {
        // Starts as the opposite of the expected answer, so the check fails if the call does not
        // write it.
        bool bOK = !c.bOK;
        EXPECT_EQ(GetHTTPStatusCode(String(c.pHead)), c.iCode) << c.pHead;
        // The call returns true in every row, even where the code is -1: the verdict is in bOK and
        // not in the return value.
        EXPECT_TRUE(GetHTTPHeaderField(kHTTPStatusOK, String(c.pHead), &bOK)) << c.pHead;
        EXPECT_EQ(bOK, c.bOK) << c.pHead;
    }
}

TEST(GetHTTPHeaderField, FieldsTable)
{
    // Field names match in any case, with or without a space after the colon, but only as whole
    // names: the cookie of X-Set-Cookie must not turn up among the results.
    const String sHead(
        "HTTP/1.0 200 OK\r\n"
        "content-length:  1234 \r\n"
        "Set-Cookie: a=1; Path=/\r\n"
        "ETag: \"v1\"\r\n"
        "Last-Modified: Tue, 15 Dec 2026 08:00:00 GMT\r\n"
        "X-Set-Cookie: no=1\r\n"
        "SET-COOKIE:b=2\r\n"
        "Transfer-Encoding: gzip, Chunked\r\n"
        "\r\n");
    uint32_t iLength = 0;
    EXPECT_TRUE(GetHTTPHeaderField(kHTTPContentLength, sHead, &iLength));
    EXPECT_EQ(iLength, 1234u);
    // Cookies are appended to what the string already holds. Each Set-Cookie field adds its name
    // and value followed by "; " and drops attributes such as Path, so "x=0; " grows by "a=1; "
    // and "b=2; ".
    String sCookies("x=0; ");
    EXPECT_TRUE(GetHTTPHeaderField(kHTTPCookies, sHead, &sCookies));
    EXPECT_EQ(Str(sCookies), "x=0; a=1; b=2; ");
    String s;
    EXPECT_TRUE(GetHTTPHeaderField(kHTTPETag, sHead, &s));
    // The quotes around the ETag are removed. The next read into the same string replaces "v1"
    // instead of adding to it, unlike the cookies.
    EXPECT_EQ(Str(s), "v1");
    EXPECT_TRUE(GetHTTPHeaderField(kHTTPLastModified, sHead, &s));
    EXPECT_EQ(Str(s), "Tue, 15 Dec 2026 08:00:00 GMT");
    bool bChunked = false;
    EXPECT_TRUE(GetHTTPHeaderField(kHTTPChunked, sHead, &bChunked));
    EXPECT_TRUE(bChunked);

    // Same kinds on a bare LF head without those fields
    const String sBare("HTTP/1.0 200 OK\nServer: x\n\n");
    EXPECT_FALSE(GetHTTPHeaderField(kHTTPContentLength, sBare, &iLength));
    String sNone;
    EXPECT_FALSE(GetHTTPHeaderField(kHTTPCookies, sBare, &sNone));
    EXPECT_FALSE(GetHTTPHeaderField(kHTTPETag, sBare, &s));
    // A missing Transfer-Encoding is an answer and not a failure: the call returns true and writes
    // false over the true left from the first head.
    EXPECT_TRUE(GetHTTPHeaderField(kHTTPChunked, sBare, &bChunked));
    EXPECT_FALSE(bChunked);
    // Unknown kind, empty head, null output
    EXPECT_FALSE(GetHTTPHeaderField(8, sHead, &s));
    EXPECT_FALSE(GetHTTPHeaderField(kHTTPETag, String(), &s));
    EXPECT_FALSE(GetHTTPHeaderField(kHTTPETag, sHead, nullptr));
}

TEST(GetHTTPHeaderField, ContentLengthMustBeDecimalWithin32Bits)
{
    struct Case { const char *pValue; bool bRead; uint32_t iValue; };
    // 4294967295 is the largest value that fits in 32 bits. One more must be refused and not wrap
    // round to 0, which would pass for an empty body. Leading zeros are accepted, but signs, inner
    // spaces, trailing letters and an empty value are not.
    const Case aCases[] = {
        { "0", true, 0 }, { "4294967295", true, 0xFFFFFFFFu }, { "004", true, 4 },
        { "4294967296", false, 0 }, { "99999999999999999999999", false, 0 }, { "-1", false, 0 },
        { "+5", false, 0 }, { "1 2", false, 0 }, { "0x10", false, 0 }, { "", false, 0 }, { "12abc", false, 0 },
    };
    for (const Case &c : aCases)
    {
        // No row expects 77, so a read that reports success without storing a value fails. After a
        // refused value the output is not looked at.
        uint32_t i = 77;
        const String sHead = Text(std::string("HTTP/1.0 200 OK\r\nContent-Length: ") + c.pValue + "\r\n\r\n");
        EXPECT_EQ(GetHTTPHeaderField(kHTTPContentLength, sHead, &i), c.bRead) << c.pValue;
        if (c.bRead) { EXPECT_EQ(i, c.iValue) << c.pValue; }
    }
}
