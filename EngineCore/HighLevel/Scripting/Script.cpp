/*
 * Keeps one script resource as Lua source text and as a compiled chunk, two members that nothing
 * here derives from each other. Loading runs from the work file path to LoadByteCode, where
 * CheckByteCodeHeader compares the file's first bytes with the header of the linked Lua before
 * anything is copied. The source analyses are plain text searches without a parser, built on Find,
 * FindSpans and ReadIdentifier, and two of them first run BuildStrippedText so that comments and
 * string contents cannot match. Searches on the stored byte code only read it, so LoadByteCode or
 * SetByteCode must have filled it first.
 */
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"

#include <lua.hpp>

#include <cstdio>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

// The header that this engine's Lua writes in front of a compiled chunk: signature, version,
// format, byte order and the sizes of int, size_t, instruction and number, and the integral flag.
const uint8_t kSignature[4] = { 0x1B, 'L', 'u', 'a' };
constexpr uint32_t kHeaderSize = 12;

bool IsLittleEndian( )
{
    const uint16_t v = 1;
    uint8_t b;
    std::memcpy(&b, &v, 1);
    return b == 1;
}

void BuildEngineHeader( uint8_t *h )
{
    std::memcpy(h, kSignature, 4);
    // Version 501 gives 501 / 100 = 5 for the high half and 501 % 100 = 1 for the low half.
    // CheckByteCodeHeader splits the byte the same way for its messages.
    h[4]  = uint8_t(((LUA_VERSION_NUM / 100) << 4) | (LUA_VERSION_NUM % 100));      // 0x51
    h[5]  = 0;                                                                        // official format
    h[6]  = IsLittleEndian() ? 1 : 0;
    h[7]  = uint8_t(sizeof(int));
    h[8]  = uint8_t(sizeof(size_t));
    h[9]  = 4;                                                                        // 32-bit instructions
    h[10] = uint8_t(sizeof(lua_Number));
    // 1 / 2 is 0 in an integer type but 0.5 in a floating-point one, so the division itself tells
    // which kind lua_Number is.
    h[11] = (lua_Number(1) / 2 == 0) ? 1 : 0;                                         // integral numbers
}

inline bool IsIdentifierChar( char c )
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

inline bool IsBlank( char c )
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Exact substring search in [iFrom, n); -1 when absent.
int32_t Find( const char *p, uint32_t n, const char *pWhat, uint32_t iFrom )
{
    const uint32_t m = uint32_t(std::strlen(pWhat));
    // iFrom > n is tested before n - iFrom, which would otherwise wrap to a huge unsigned value.
    if (m == 0 || iFrom > n || n - iFrom < m) return -1;
    const char *pEnd = p + n - m + 1;
    for (const char *q = p + iFrom; q < pEnd; )
    {
        q = static_cast<const char *>(std::memchr(q, pWhat[0], size_t(pEnd - q)));
        if (q == nullptr) return -1;
        if (std::memcmp(q, pWhat, m) == 0) return int32_t(q - p);
        ++q;
    }
    return -1;
}

int32_t FindLast( const char *p, uint32_t n, const char *pWhat )
{
    const uint32_t m = uint32_t(std::strlen(pWhat));
    if (m == 0 || n < m) return -1;
    for (uint32_t i = n - m + 1; i-- > 0; ) if (std::memcmp(p + i, pWhat, m) == 0) return int32_t(i);
    return -1;
}

// An identifier from position i on: at most 63 characters kept, the whole run skipped.
String ReadIdentifier( const char *p, uint32_t n, uint32_t &i )
{
    const uint32_t iStart = i;
    while (i < n && IsIdentifierChar(p[i])) ++i;
    String s;
    const uint32_t iLength = i - iStart;
    // i has already passed the whole run, so the tail of an over-long name is not read as a second
    // name: 70 characters give a 63-character String and move i by 70. With no identifier at i, s
    // is empty and i stays put, which callers must handle to make progress.
    if (iLength) s.AddData(iLength > 63 ? 63 : iLength, p + iStart);
    return s;
}

bool Listed( const Array<String, 0> &a, const String &s )
{
    for (uint32_t k = 0; k < a.GetCount(); ++k) if (a[k] == s) return true;
    return false;
}

// A keyword occurrence at i counts when it stands at the start or after one of pBefore, and is
// followed by the end of the text or one of pAfter.
bool StandsAlone( const char *p, uint32_t n, uint32_t i, uint32_t m, const char *pBefore, const char *pAfter )
{
    if (i > 0 && std::strchr(pBefore, p[i - 1]) == nullptr) return false;
    // The zero test is needed because strchr also matches the terminator of pAfter, which would
    // let a zero byte count as a delimiter.
    return i + m >= n || (p[i + m] != 0 && std::strchr(pAfter, p[i + m]) != nullptr);
}

// Span of the metatable (after "function " up to the first ".") and of the name (after that "."
// up to the first " " or "(" after it). False when the keywords are missing.
bool FindSpans( const char *p, uint32_t n, uint32_t &iTableStart, uint32_t &iDot, int32_t &iNameEnd )
{
    const int32_t f = Find(p, n, "function ", 0);
    if (f < 0) return false;
    iTableStart = uint32_t(f) + 9;
    const int32_t d = Find(p, n, ".", iTableStart);
    if (d < 0) return false;
    iDot = uint32_t(d);
    const int32_t iParen = Find(p, n, "(", iDot);
    // Without a "(" the metatable span is still valid, so the result is true and -1 tells callers
    // that need the name to give up.
    if (iParen < 0) { iNameEnd = -1; return true; }
    const int32_t iSpace = Find(p, n, " ", iDot);
    // A space ends the name only when it comes before the parenthesis: "A.run (x)" stops at the
    // space, "A.run(x, y)" at the "(".
    iNameEnd = (iSpace >= 0 && iSpace < iParen) ? iSpace : iParen;
    return true;
}

// Whether the sorted table holds the key, found in the table's order (length first, then bytes)
// without building a String: most runs of a chunk repeat names already collected.
bool ContainsKey( const StringHashTable<uint32_t, 0> &o, const char *p, uint32_t n )
{
    uint32_t lo = 0, hi = o.GetCount();
    while (lo < hi)
    {
        const uint32_t mid = lo + (hi - lo) / 2;
        const String &k = *o.GetKeyAt(mid);
        const uint32_t m = k.GetLength();
        // This must agree with the order in which the table sorts its keys, or the halving would
        // miss names that are present. Length decides first, so "zz" comes before "abc", and
        // memcmp runs only on equal lengths.
        const int c = m != n ? (m < n ? -1 : 1) : std::memcmp(k.GetBuffer(), p, n);
        if (c == 0) return true;
        if (c < 0) lo = mid + 1; else hi = mid;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Lifetime

Script::Script( ) : Resource(kTypeScript)
{
    iFlags = kFlagSavable;
}

Script::~Script( )
{
}

bool Script::Create( Script **ppOut )
{
    Script *p = Memory::New<Script>();
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate script");
        return false;
    }
    return true;
}

// The object deletes itself once DropReference reports that it may go, so a caller must not use
// its pointer after giving up its reference.
void Script::Release( )
{
    if (!DropReference()) return;
    Script *p = this;
    Memory::Delete(p);
}

// ---------------------------------------------------------------------------------------------
// Files

// Work path + pack part + root + "Scripts/" + base name + ".lub" (the source extension with its
// last letter made "b").
bool Script::Load( )
{
    String sPath;
    // Neither a missing path nor a failed LoadByteCode is reported to the caller. HasByteCode
    // tells whether there is anything to run.
    if (!BuildWorkFilePath(sPath)) return true;
    sPath.SetAt(sPath.GetLength() - 1, 'b');
    LoadByteCode(sPath);
    return true;
}

bool Script::LoadByteCode( const String &sPath )
{
    ClearByteCode();
    File oFile;
    if (!oFile.OpenForLoad(sPath.GetSafeBuffer(), true, "", false, nullptr, false)) return false;
    // oStream refers to the file's own stream, so the check and the copy both happen before it is
    // unlocked and the file closed.
    oFile.LockStream(true);
    const Buffer &oStream = oFile.GetStream();
    char aReason[96];
    const char *pRefused = CheckByteCodeHeader(oStream.GetData(), oStream.GetDataSize(), aReason, sizeof(aReason));
    bool bOk = pRefused == nullptr;
    if (bOk) bOk = oByteCode.AddData(oStream.GetDataSize(), oStream.GetData());
    oFile.LockStream(false);
    oFile.Close();
    // pRefused points into the local aReason, so the message has to be used before returning. A
    // failed copy leaves pRefused null and logs nothing here.
    if (pRefused) Log::WarningF(5, "Script '%s' not loaded: %s", sName.GetSafeBuffer(), pRefused);
    if (!bOk) ClearByteCode();
    return bOk;
}

// Chunks of another Lua version (5.0 packs) or another build never reach the loader: their
// instructions would be read with this version's meaning.
const char *Script::CheckByteCodeHeader( const uint8_t *p, uint32_t n, char *pReason, uint32_t iReasonSize )
{
    if (n < 4 || std::memcmp(p, kSignature, 4) != 0) return nullptr;       // not a compiled chunk
    uint8_t aOwn[kHeaderSize];
    BuildEngineHeader(aOwn);
    if (n < 5)
    {
        std::snprintf(pReason, iReasonSize, "truncated Lua byte code header");
        return pReason;
    }
    if (p[4] != aOwn[4])
    {
        std::snprintf(pReason, iReasonSize, "Lua %u.%u byte code, this engine runs Lua %u.%u",
                      unsigned(p[4] >> 4), unsigned(p[4] & 15), unsigned(aOwn[4] >> 4), unsigned(aOwn[4] & 15));
        return pReason;
    }
    if (n < kHeaderSize || std::memcmp(p, aOwn, kHeaderSize) != 0)
    {
        std::snprintf(pReason, iReasonSize, "Lua %u.%u byte code of another build (format, byte order or sizes)",
                      unsigned(p[4] >> 4), unsigned(p[4] & 15));
        return pReason;
    }
    return nullptr;
}

// Load brings back byte code only, so the text stays empty until SetText is called.
bool Script::Reload( )
{
    sText.Empty();
    ClearByteCode();
    return Load();
}

bool Script::Save( )
{
    File oFile;
    if (!OpenForSave(oFile, false))
    {
        Log::WarningF(3, "Could not save script '%s'", sName.GetSafeBuffer());
        return false;
    }
    // A lone carriage return gets its line feed (the text itself changes too).
    const uint32_t n = sText.GetLength();
    // Counted first so that the work buffer gets its exact final size: "a\rb" has one lone return
    // and grows from 3 to 4 characters. A return that ends the text is lone as well.
    uint32_t iLone = 0;
    const char *p = sText.GetSafeBuffer();
    for (uint32_t i = 0; i < n; ++i) if (p[i] == '\r' && (i + 1 >= n || p[i + 1] != '\n')) ++iLone;
    if (iLone)
    {
        String sFixed;
        Buffer oWork;
        if (oWork.Reserve(n + iLone))
        {
            char *q = reinterpret_cast<char *>(oWork.GetData());
            uint32_t o = 0;
            for (uint32_t i = 0; i < n; ++i)
            {
                q[o++] = p[i];
                if (p[i] == '\r' && (i + 1 >= n || p[i + 1] != '\n')) q[o++] = '\n';
            }
            sFixed.AddData(o, q);
            sText = sFixed;
        }
    }
    if (sText.GetLength()) oFile.WriteBuffer(sText.GetBuffer(), 1, sText.GetLength());
    oFile.Close();
    return true;
}

bool Script::SetByteCode( const Buffer &o )
{
    // o must not be this object's own buffer, which is emptied before the copy. An empty o
    // succeeds and leaves no byte code.
    ClearByteCode();
    return o.GetDataSize() == 0 || oByteCode.AddData(o.GetDataSize(), o.GetData());
}

// ---------------------------------------------------------------------------------------------
// Stripping

String Script::BuildStrippedText( const String &sText, bool S, bool J )
{
    const uint32_t n = sText.GetLength();
    String sOut;
    if (n == 0) return sOut;
    const char *p = sText.GetBuffer();
    Buffer oWork;
    // At most one character is written for each one read, so n bytes hold any output. If they
    // cannot be reserved, the result is empty, just as for an empty text.
    if (!oWork.Reserve(n)) return sOut;
    char *q = reinterpret_cast<char *>(oWork.GetData());
    uint32_t o = 0;
    // At most one of these is set at a time, and each state is handled before new openers are
    // looked for: a quote inside a comment or a "--" inside a string is mere content.
    bool bLine = false, bBlock = false, bSingle = false, bDouble = false;
    char cPrevious = 0;
    // Every character is examined, the last one included: texts need not end with a line break.
    for (uint32_t i = 0; i < n; ++i)
    {
        const char c = p[i];
        const char cNext = i + 1 < n ? p[i + 1] : 0;
        if (bLine)
        {
            if (c == '\n' || c == '\r')
            {
                if (!J) q[o++] = '\n';
                bLine = false;
                if (c == '\r' && cNext == '\n') ++i;
            }
            continue;
        }
        if (bBlock)
        {
            if (c == '\n' || c == '\r')
            {
                if (!J) q[o++] = '\n';
                if (c == '\r' && cNext == '\n') ++i;
            }
            else if (c == ']' && cNext == ']')
            {
                ++i;
                bBlock = false;
            }
            continue;
        }
        if (bSingle || bDouble)
        {
            // A quote right after a backslash is taken as content, and so is the other kind of
            // quote: the apostrophe in "it's" closes nothing.
            const bool bClosing = (bSingle ? c == '\'' : c == '"') && (i == 0 || p[i - 1] != '\\');
            if (!bClosing)
            {
                if (!S) { q[o++] = c; cPrevious = c; }
                continue;
            }
            bSingle = bDouble = false;                  // the closing quote goes on as an outside character
        }
        else if (c == '\'' || c == '"')
        {
            if (c == '\'') bSingle = true; else bDouble = true;
            q[o++] = c;
            if (!S) cPrevious = c;
            continue;
        }
        else if (c == '-' && cNext == '-')
        {
            // The length test keeps both bracket reads inside the text. i moves to the last
            // character of the opener, 3 on for "--[[" and 1 on for "--", and the loop's own ++i
            // steps past it.
            if (i + 3 < n && p[i + 2] == '[' && p[i + 3] == '[') { bBlock = true; i += 3; }
            else { bLine = true; ++i; }
            continue;
        }
        const bool bWhite = c == ' ' || c == '\t' || (c == '\r' && cNext == '\n') || (J && (c == '\r' || c == '\n'));
        if (bWhite)
        {
            // A blank survives only between two identifier characters, where dropping it would
            // merge two words. In "local  a = b" the first of the two spaces is followed by a
            // space and goes, the second stays, and those around "=" vanish, giving "local a=b".
            if (IsIdentifierChar(cPrevious) && IsIdentifierChar(cNext)) { q[o++] = ' '; cPrevious = ' '; }
            continue;
        }
        q[o++] = c;
        cPrevious = c;
    }
    if (o) sOut.AddData(o, q);
    return sOut;
}

// ---------------------------------------------------------------------------------------------
// Source analyses

bool Script::FindFunctionMetatable( const String &sText, String &sOut )
{
    sOut.Empty();
    uint32_t iStart = 0, iDot = 0;
    int32_t iNameEnd = 0;
    if (!FindSpans(sText.GetSafeBuffer(), sText.GetLength(), iStart, iDot, iNameEnd)) return false;
    if (iDot > iStart) sOut.AddData(iDot - iStart, sText.GetBuffer() + iStart);
    return !sOut.IsEmpty();
}

bool Script::FindFunctionName( const String &sText, String &sOut )
{
    sOut.Empty();
    uint32_t iStart = 0, iDot = 0;
    int32_t iNameEnd = 0;
    if (!FindSpans(sText.GetSafeBuffer(), sText.GetLength(), iStart, iDot, iNameEnd) || iNameEnd < 0) return false;
    if (uint32_t(iNameEnd) > iDot + 1) sOut.AddData(uint32_t(iNameEnd) - iDot - 1, sText.GetBuffer() + iDot + 1);
    return !sOut.IsEmpty();
}

bool Script::ReplaceFunctionName( const String &sNewName )
{
    uint32_t iStart = 0, iDot = 0;
    int32_t iNameEnd = 0;
    if (sText.IsEmpty() || !FindSpans(sText.GetBuffer(), sText.GetLength(), iStart, iDot, iNameEnd) || iNameEnd < 0) return false;
    // With "function A.run(x)" and the new name "go", iDot is 10 and iNameEnd is 14: the first 11
    // characters, then "go", then the rest from 14 make "function A.go(x)". The spans are offsets
    // into the old text, so sText is replaced only at the end.
    String sNew = sText.Left(iDot + 1);
    sNew += sNewName;
    sNew += sText.Mid(uint32_t(iNameEnd), sText.GetLength() - uint32_t(iNameEnd));
    sText = sNew;
    return true;
}

bool Script::ReplaceFunctionMetatable( const String &sNewName )
{
    uint32_t iStart = 0, iDot = 0;
    int32_t iNameEnd = 0;
    if (sText.IsEmpty() || !FindSpans(sText.GetBuffer(), sText.GetLength(), iStart, iDot, iNameEnd)) return false;
    // Here the dot belongs to the kept tail: "function A.run(x)" with "B" becomes "function " +
    // "B" + ".run(x)". No "(" is required, so iNameEnd is not tested.
    String sNew = sText.Left(iStart);
    sNew += sNewName;
    sNew += sText.Mid(iDot, sText.GetLength() - iDot);
    sText = sNew;
    return true;
}

bool Script::FindFunctionParameters( const String &sText, Array<String, 0> &aOut )
{
    aOut.RemoveAll();
    const char *p = sText.GetSafeBuffer();
    const uint32_t n = sText.GetLength();
    const int32_t f = Find(p, n, "function ", 0);
    if (f < 0) return false;
    const int32_t iParen = Find(p, n, "(", uint32_t(f));
    if (iParen < 0) return false;
    // Starts on the "(" itself, which the skip loop passes together with blanks and commas. For "(
    // a, b )" the loop collects a, then b, and stops at the ")".
    uint32_t i = uint32_t(iParen);
    while (i < n)
    {
        while (i < n && (IsBlank(p[i]) || p[i] == '(' || p[i] == ',')) ++i;
        const String s = ReadIdentifier(p, n, i);
        if (!s.IsEmpty()) aOut.Add(s);
        if (i < n && p[i] == ')') break;
        // Steps over whatever stopped the reader, so characters outside any name, such as the dots
        // of "...", cannot hold the loop in place.
        ++i;
    }
    return aOut.GetCount() > 0;
}

bool Script::FindFunctionReturns( const String &sText, uint32_t &iOut )
{
    iOut = 0;
    // String contents are dropped so that commas and keywords inside them are not counted. Line
    // breaks are kept because they end a return statement below.
    const String sStripped = BuildStrippedText(sText, true, false);
    const char *p = sStripped.GetSafeBuffer();
    const uint32_t n = sStripped.GetLength();
    for (int32_t r = Find(p, n, "return", 0); r >= 0; r = Find(p, n, "return", uint32_t(r) + 1))
    {
        const uint32_t i = uint32_t(r);
        // Stripping removes the blank in return (x) and return "x", hence the parenthesis and the
        // quote among the allowed followers. A name such as returnValue is refused.
        if (!StandsAlone(p, n, i, 6, "\n\r\t) ", "\t\n\r \"(")) continue;
        uint32_t j = i + 6;
        if (j < n && p[j] == '\n') continue;
        // The count is the commas outside parentheses plus one if there is any value: "return
        // a,f(b,c)" has one such comma and gives 2, a bare "return end" gives 0. The largest count
        // of all return statements is kept.
        uint32_t iDepth = 0, iCommas = 0;
        bool bValue = false;
        for (; j < n; ++j)
        {
            const char c = p[j];
            if (c == '\r' || c == ';' || c == '\n') break;
            if (c == 'e' && j + 3 <= n && p[j + 1] == 'n' && p[j + 2] == 'd'
                && (j + 3 == n || p[j + 3] == ' ' || p[j + 3] == '\t' || p[j + 3] == '\n' || p[j + 3] == '\r')) break;
            if (c == '(') ++iDepth;
            else if (c == ')') { if (iDepth) --iDepth; }
            else if (c == ',' && iDepth == 0) ++iCommas;
            if (c != ' ' && c != '\t') bValue = true;
        }
        const uint32_t iCount = iCommas + (bValue ? 1 : 0);
        if (iCount > iOut) iOut = iCount;
    }
    return iOut > 0;
}

bool Script::FindLocalVariables( const String &sText, Array<String, 0> &aOut )
{
    aOut.RemoveAll();
    const char *p = sText.GetSafeBuffer();
    const uint32_t n = sText.GetLength();
    for (int32_t r = Find(p, n, "local", 0); r >= 0; r = Find(p, n, "local", uint32_t(r) + 1))
    {
        if (!StandsAlone(p, n, uint32_t(r), 5, "\n\r\t) ", "\t\n\r ")) continue;
        uint32_t i = uint32_t(r) + 5;
        // "local a, b = 1" adds a, goes on after the comma, adds b and stops at "=". A name
        // declared more than once keeps its first place in the list.
        for (;;)
        {
            while (i < n && p[i] == ' ') ++i;
            const String s = ReadIdentifier(p, n, i);
            if (s.IsEmpty()) break;
            if (!Listed(aOut, s)) aOut.Add(s);
            while (i < n && p[i] == ' ') ++i;
            if (i < n && p[i] == ',') { ++i; continue; }
            break;
        }
    }
    for (int32_t r = Find(p, n, "for", 0); r >= 0; r = Find(p, n, "for", uint32_t(r) + 1))
    {
        if (!StandsAlone(p, n, uint32_t(r), 3, "\n\r\t) ", "\t\n\r ")) continue;
        uint32_t i = uint32_t(r) + 3;
        while (i < n && p[i] == ' ') ++i;
        const String s = ReadIdentifier(p, n, i);
        if (!s.IsEmpty() && !Listed(aOut, s)) aOut.Add(s);
    }
    return aOut.GetCount() > 0;
}

bool Script::FindIfBodyIsEmpty( const String &sText, bool &bEmpty )
{
    bEmpty = false;
    if (sText.IsEmpty()) return false;
    // Comments and string contents go first, so that a ")" or an "end" written inside them is not
    // taken for a boundary.
    const String sStripped = BuildStrippedText(sText, true, true);
    const char *p = sStripped.GetSafeBuffer();
    const uint32_t n = sStripped.GetLength();
    const int32_t iParen = Find(p, n, ")", 0);
    const int32_t iEnd = FindLast(p, n, "end");
    // False means that no decision was possible, so the caller has to look at the result before
    // bEmpty.
    if (iParen < 0 || iEnd < 0 || iParen > iEnd) return false;
    bEmpty = true;
    for (int32_t i = iParen + 1; i < iEnd; ++i) if (!IsBlank(p[i])) { bEmpty = false; break; }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Byte code searches

int32_t Script::FindTextInByteCode( const String &sText, uint32_t iStart, int32_t iMaxLength ) const
{
    const uint32_t iSize = oByteCode.GetDataSize();
    if (iStart >= iSize) return -1;
    uint32_t iRange = iSize - iStart;
    // A negative iMaxLength sets no limit. Otherwise the match must lie wholly within that many
    // bytes from iStart.
    if (iMaxLength >= 0 && uint32_t(iMaxLength) < iRange) iRange = uint32_t(iMaxLength);
    const uint32_t m = sText.GetLength();
    // Must come before pLast is formed, since p + iRange - m would point before p when the text is
    // longer than the range.
    if (m > iRange) return -1;
    if (m == 0) return 0;
    const uint8_t *p = oByteCode.GetData() + iStart;
    const uint8_t *pLast = p + iRange - m;
    for (const uint8_t *q = p; q <= pLast; )
    {
        q = static_cast<const uint8_t *>(std::memchr(q, uint8_t(sText.GetAt(0)), size_t(pLast - q) + 1));
        if (q == nullptr) return -1;
        // The offset counts from iStart, not from the start of the buffer: with iStart 100, a hit
        // at byte 130 returns 30.
        if (std::memcmp(q, sText.GetBuffer(), m) == 0) return int32_t(q - p);
        ++q;
    }
    return -1;
}

uint32_t Script::FindStringsInByteCode( uint32_t iMinLength, uint32_t iMaxLength, StringHashTable<uint32_t, 0> &oOut ) const
{
    return FindStringsInBytes(oByteCode.GetData(), oByteCode.GetDataSize(), iMinLength, iMaxLength, oOut);
}

// Runs of letters and digits between zero bytes; other non-zero bytes are skipped without ending
// the run. Lua keeps a zero byte after every string constant, so constants arrive whole. Each
// stretch up to the next zero is found with memchr and classified through a table.
uint32_t Script::FindStringsInBytes( const uint8_t *p, uint32_t n, uint32_t iMinLength, uint32_t iMaxLength,
                                     StringHashTable<uint32_t, 0> &oOut )
{
    // Filled once, on the first call. The underscore is left out, unlike in IsIdentifierChar, so
    // "on_enter" is collected as "onenter".
    static const struct Classes
    {
        bool a[256];
        Classes( )
        {
            for (int c = 0; c < 256; ++c) a[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        }
    } kClasses;
    char aRun[256];
    // Bounds the writes to aRun and also cuts long runs: with iMaxLength 8, a run of 10 letters is
    // kept as its first 8.
    const uint32_t iCap = iMaxLength < sizeof(aRun) ? iMaxLength : uint32_t(sizeof(aRun));
    const uint8_t *q = p, *pEnd = p + n;
    while (q < pEnd)
    {
        const uint8_t *pZero = static_cast<const uint8_t *>(std::memchr(q, 0, size_t(pEnd - q)));
        if (pZero == nullptr) break;                                // a run without its zero is not a string
        if (pZero - q >= ptrdiff_t(iMinLength))
        {
            uint32_t k = 0;
            for (const uint8_t *r = q; r < pZero && k < iCap; ++r) if (kClasses.a[*r]) aRun[k++] = char(*r);
            // k > 0 matters when iMinLength is 0, where two zero bytes in a row would otherwise
            // add an empty key.
            if (k >= iMinLength && k <= iMaxLength && k > 0 && !ContainsKey(oOut, aRun, k))
            {
                String sKey;
                sKey.AddData(k, aRun);
                oOut.Add(sKey, 0);
            }
        }
        q = pZero + 1;
    }
    // oOut is not emptied at the start, so the count includes names from earlier calls and several
    // buffers can be gathered into one table.
    return oOut.GetCount();
}

}} // namespace Corvane::EngineCore
