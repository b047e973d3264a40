/*
 * Implements the script string package: queries, searches, splitting, conversions, encodings,
 * hashes and a printf-like formatter. The operations work on zero-terminated texts and count in
 * bytes. The formatter scans its format once and fetches each value through an abstract argument
 * source, so one scanner serves both Lua and native callers. The Lua and native wrappers read
 * arguments, call the shared operation and push its results, and they differ mainly in argument
 * numbering and in the form of the CRC result. For some names, Lua's own string functions can also
 * be looked up directly.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_String.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/LowLevel/Core/Base64.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Md5.h"
#include "EngineCore/LowLevel/Core/Sha1.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Corvane { namespace EngineCore {

// Operations ------------------------------------------------------------------------------------

namespace {

inline const char *Safe( const char *p )        { return p ? p : ""; }
// Counts up to the first zero byte, and null counts as 0. The callers use this to treat null and
// empty texts alike.
inline uint32_t Length( const char *p )         { return p ? uint32_t(std::strlen(p)) : 0; }

// A text of n bytes
String Bytes( const char *p, uint32_t n )
{
    // With n at 0 nothing is added and p is not touched, so an empty piece is simply a default
    // String.
    String s;
    if (n) s.AddData(n, p);
    return s;
}

} // namespace

uint32_t AIScriptAPI_String::GetLength( const char *p )
{
    return Length(p);
}

// The index counts from 0. The byte comes back signed: 0x41 gives 65, while 0xE9 gives -23. An
// index at or past the end gives -1, and so does every index into a null text.
int AIScriptAPI_String::GetByte( const char *p, uint32_t i )
{
    return (i < Length(p)) ? int(int8_t(p[i])) : -1;
}

bool AIScriptAPI_String::Contains( const char *p, const char *pPattern )
{
    // An empty pattern is in every text, the empty one too (the shared String keeps no text for "")
    if (pPattern == nullptr || *pPattern == '\0') return true;
    return String(Safe(p)).Contains(ConstString(pPattern));
}

int AIScriptAPI_String::FindFirst( const char *p, const char *pPattern, uint32_t iStart )
{
    // The size handed to the search includes the terminating zero: "abc" is passed as 4, while a
    // null or empty text is passed as 0.
    const uint32_t n = Length(p);
    return String::FindFirstIn(p, n ? n + 1 : 0, pPattern, iStart, 0xFFFFFFFFu, true, false);
}

bool AIScriptAPI_String::FindFirstMatching( const char *p, const char *pPattern, uint32_t iStart, int &iIndex, int &iLength )
{
    // The outputs are set before the search, because both bindings ignore the returned bool and
    // push them regardless. A failed search therefore reports index -1 and length 0.
    iIndex = -1;
    iLength = 0;
    int iMatchStart = -1, iMatchEnd = -1;
    if (!String(Safe(p)).FindFirstMatching(pPattern, iMatchStart, iMatchEnd, iStart, 0xFFFFFFFFu)) return false;
    iIndex = iMatchStart;
    // The end is exclusive: a match from 3 to 7 is reported as index 3, length 4.
    iLength = iMatchEnd - iMatchStart;
    return true;
}

int AIScriptAPI_String::Compare( const char *a, const char *b )
{
    const int c = std::strcmp(Safe(a), Safe(b));     // unsigned bytes
    // strcmp promises only the sign of its result, so it is reduced to -1, 0 or 1 here and scripts
    // can compare against exact values.
    return (c < 0) ? -1 : (c > 0 ? 1 : 0);
}

String AIScriptAPI_String::Replace( const char *p, const char *pFrom, const char *pTo )
{
    String s(Safe(p));
    s.Replace(ConstString(pFrom), ConstString(pTo), false, ConstString());
    return s;
}

// Pieces between delimiters are appended; a text without the delimiter adds nothing
bool AIScriptAPI_String::Explode( const char *p, AIVariable::TableType *pTable, const char *pDelimiter )
{
    const uint32_t n = Length(p), d = Length(pDelimiter);
    // Refused before the table is touched. The delimiter must not be empty, since the loop below
    // moves forward by its length after each hit.
    if (pTable == nullptr || n == 0 || d == 0) return false;
    int at = String::FindFirstIn(p, n + 1, pDelimiter, 0, 0xFFFFFFFFu, true, false);
    // The first search runs ahead of any append, so a text without the delimiter leaves the table
    // as it was.
    if (at < 0) return false;
    auto Append = [pTable]( const char *q, uint32_t k )
    {
        // AddEmpty gives the index of the new entry, which is then filled in place. If it reports
        // an invalid index, that piece is skipped and the split goes on.
        const uint32_t i = pTable->AddEmpty(1, true);
        if (i != AIVariable::TableType::kInvalidIndex) (*pTable)[i].SetStringValue(Bytes(q, k));
    };
    uint32_t from = 0;
    // Splitting "a,b,,c" at "," finds hits at 1, 3 and 4 and appends "a", "b" and "". The start
    // then stands at 5, no further hit is found, and the rest, "c", is appended after the loop.
    // Neighbouring delimiters thus yield an empty piece.
    while (at >= 0)
    {
        Append(p + from, uint32_t(at) - from);
        from = uint32_t(at) + d;
        at = (from < n) ? String::FindFirstIn(p, n + 1, pDelimiter, from, 0xFFFFFFFFu, true, false) : -1;
    }
    // Only a remainder that has bytes is added: "a," gives just "a", whereas ",a" gives "" and
    // "a".
    if (from < n) Append(p + from, n - from);
    return true;
}

// These conversions edit a local copy in place and return it, so the caller's text stays
// unchanged. Null is converted as "".
String AIScriptAPI_String::Lower( const char *p )       { String s(Safe(p)); s.ToLower(); return s; }
String AIScriptAPI_String::Upper( const char *p )       { String s(Safe(p)); s.ToUpper(); return s; }
String AIScriptAPI_String::EncodeHTML( const char *p )  { String s(Safe(p)); s.HTMLEncode(); return s; }
String AIScriptAPI_String::DecodeHTML( const char *p )  { String s(Safe(p)); s.HTMLDecode(); return s; }
String AIScriptAPI_String::EncodeURL( const char *p )   { String s(Safe(p)); s.URLEncode(); return s; }
String AIScriptAPI_String::DecodeURL( const char *p )   { String s(Safe(p)); s.URLDecode(); return s; }

// "0x" (lower case) reads base 16, saturating at 0xFFFFFFFF; otherwise the strict float form
bool AIScriptAPI_String::ToNumber( const char *p, float &f )
{
    if (p && p[0] == '0' && p[1] == 'x')
    {
        // Parsing stops at the first character that is not a hexadecimal digit, so "0x1G" reads as
        // 1. The 64-bit result leaves room for the clamp: "0x1FFFFFFFF" becomes 0xFFFFFFFF. The
        // float then rounds values it cannot hold exactly, so 0x1000001 comes out as 16777216.
        const unsigned long long i = std::strtoull(p, nullptr, 16);
        f = float(uint32_t(std::min<unsigned long long>(i, 0xFFFFFFFFull)));
        return true;
    }
    if (p == nullptr || *p == '\0') return false;
    return String(p).IsFloat(&f);
}

String AIScriptAPI_String::GetSubString( const char *p, int32_t iStart, int32_t iLength )
{
    // Computed in 64 bits so that start plus length cannot overflow, even when a script passes the
    // largest 32-bit length to mean "up to the end".
    const int64_t n = Length(p);
    int64_t s = iStart, k = iLength;
    if (!(n > 0 && k >= 1 && s < n)) return String();
    // A negative start counts from the end. For "hello" with start -2 and length 10, s becomes 3
    // and the length is cut to 2, giving "lo". A start of -9 is pulled up to 0 and the length is
    // not shortened for it.
    if (s < 0) s = std::max<int64_t>(n + s, 0);
    if (s + k > n) k = n - s;
    return Bytes(p + s, uint32_t(k));
}

// Sized to the text (a fixed result buffer would overflow)
String AIScriptAPI_String::Reverse( const char *p )
{
    String s(Safe(p));
    // Reverses bytes, not characters, so the bytes of a multi-byte UTF-8 character are swapped
    // too. The length test keeps an empty String out of the pointer arithmetic.
    if (s.GetLength()) std::reverse(s.GetBuffer(), s.GetBuffer() + s.GetLength());
    return s;
}

// The hexadecimal form needs pairs of hexadecimal digits: anything else gives ""
String AIScriptAPI_String::EncodeBase64( const char *p, bool bHexadecimal )
{
    const uint32_t n = Length(p);
    if (!bHexadecimal) return Base64::Encode(n, p);
    if (n % 2) return String();
    // A counted buffer is needed because the decoded bytes may include zeros, which would end a
    // zero-terminated text early.
    std::string aBytes(n / 2, '\0');
    auto Digit = []( char c ) -> int
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // The length is even here, so the second digit of a pair is always in range. "4a4B" becomes
    // the bytes 0x4A and 0x4B, which encode to "Sks=". One bad digit discards the whole result.
    for (uint32_t i = 0; i < n; i += 2)
    {
        const int hi = Digit(p[i]), lo = Digit(p[i + 1]);
        if (hi < 0 || lo < 0) return String();
        aBytes[i / 2] = char(hi * 16 + lo);
    }
    return Base64::Encode(uint32_t(aBytes.size()), aBytes.data());
}

String AIScriptAPI_String::Crc32( const char *p )
{
    char a[16];
    // The precision pads to eight digits and # adds the prefix, but only to nonzero values: 0x1234
    // prints as "0x00001234" and 0 as "00000000". With its terminator the longest form takes 11 of
    // the 16 bytes.
    std::snprintf(a, sizeof a, "%#.8x", Crc32::Compute(Safe(p), 0));
    return String(a);
}

// Before "::" the name lookup skips functions, so Md5 and Sha1 mean the Core hashes here and not
// the members being defined.
String AIScriptAPI_String::Md5( const char *p )                         { return Md5::Compute(Length(p), Safe(p)); }
String AIScriptAPI_String::Sha1( const char *p )                        { return Sha1::Compute(Length(p), Safe(p)); }
String AIScriptAPI_String::HmacSha1( const char *p, const char *pKey )  { return Sha1::ComputeHMAC(Length(p), Safe(p), Length(pKey), Safe(pKey)); }

// The format scanner -------------------------------------------------------------------------------

namespace {

constexpr int kCategory = 5;
// A plain range test, which unlike std::isdigit is also defined for negative char values.
inline bool IsDigit( char c )   { return c >= '0' && c <= '9'; }

// The attribute sits on a declaration of its own because GCC does not accept it in this place on a
// definition. The directive is parameter 2 and the values start at 3.
void FormatItem( String &sOut, const char *pDirective, ... ) __attribute__((format(printf, 2, 3)));
void FormatItem( String &sOut, const char *pDirective, ... )
{
    char aItem[AIScriptAPI_String::kFormatItemSize];
    va_list args;
    va_start(args, pDirective);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The directive is cut out of a script's format at run time, so the non-literal warning is
    // silenced around this call alone. Output longer than the buffer is truncated.
    const int n = std::vsnprintf(aItem, sizeof aItem, pDirective, args);
#pragma GCC diagnostic pop
    va_end(args);
    if (n > 0) sOut += aItem;                       // up to the first zero byte
}

} // namespace

void AIScriptAPI_String::Format( String &sOut, const char *pFormat, FormatArguments &oArguments )
{
    sOut.Empty();
    const char *p = Safe(pFormat);
    // Position 1 is the format itself. The counter is raised before each directive, so the first
    // value is read from position 2.
    uint32_t iArgument = 1;
    while (*p)
    {
        if (*p != '%')
        {
            const char *q = p;
            while (*q && *q != '%') ++q;
            sOut.AddData(uint32_t(q - p), p);
            p = q;
            continue;
        }
        // An escaped percent sign takes no argument, so it is handled before the counter moves.
        if (p[1] == '%') { sOut += '%'; p += 2; continue; }

        // One conversion directive: flags, two digits of width, a point and two digits of precision
        ++iArgument;
        // The test of *s is needed because strchr also finds the terminating zero, which would
        // carry the scan past the end of the format.
        const char *s = p + 1;
        while (*s && std::strchr("-+ #0", *s)) ++s;
        for (int k = 0; k < 2 && IsDigit(*s); ++k) ++s;
        bool bPrecision = false;
        if (*s == '.')
        {
            bPrecision = true;
            ++s;
            for (int k = 0; k < 2 && IsDigit(*s); ++k) ++s;
        }
        // Only two digits are consumed, so a third one is taken for the letter. For "%123d" this
        // warns, the switch below warns again about '3', and the "d" is then copied as plain text.
        if (IsDigit(*s)) Log::Warning(kCategory, "invalid format (width or precision too long)");
        const char cLetter = *s;
        // The format ended inside a directive. What was written up to here stays in the output.
        if (cLetter == '\0')
        {
            Log::Warning(kCategory, "invalid option to `format'");
            return;
        }
        const uint32_t iLength = uint32_t(s - p) + 1;
        const char *pNext = s + 1;
        // Flags may repeat without limit, so the length has to be checked before the copy. A
        // skipped directive has already used up its argument, which keeps later ones matched to
        // their values.
        if (iLength > kFormatDirectiveSize)
        {
            Log::Warning(kCategory, "invalid format (too long)");
            p = pNext;
            continue;
        }
        char aDirective[kFormatDirectiveSize + 1];
        std::memcpy(aDirective, p, iLength);
        aDirective[iLength] = '\0';
        p = pNext;

        switch (cLetter)
        {
            case 'c': case 'd': case 'i':
                // The casts must give the exact types printf expects for each group of letters,
                // since a variadic call does not convert them: int here, unsigned and double
                // below.
                FormatItem(sOut, aDirective, int(int32_t(oArguments.GetInteger(iArgument))));
                break;
            case 'o': case 'u': case 'x': case 'X':
                FormatItem(sOut, aDirective, unsigned(oArguments.GetInteger(iArgument)));
                break;
            case 'e': case 'E': case 'f': case 'g': case 'G':
                FormatItem(sOut, aDirective, double(oArguments.GetNumber(iArgument)));
                break;
            case 's':
            {
                const char *t = oArguments.GetText(iArgument);
                if (t == nullptr) break;
                // A text of 100 bytes or more without a precision is appended directly and so is
                // not bound by the item buffer. No padding is lost, because a width has at most
                // two digits and cannot exceed 99. With a precision, at most 99 bytes are printed.
                if (!bPrecision && std::strlen(t) >= 100) sOut += t;
                else FormatItem(sOut, aDirective, t);
                break;
            }
            default:
                Log::Warning(kCategory, "invalid option to `format'");
                break;
        }
    }
}

// Lua binding -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
typedef AIScriptAPI_String S;

inline const char *Text( lua_State *L, int i )  { return ReadText(L, i); }
// Returns the result count, so a wrapper can push and return in one statement.
inline int Push( lua_State *L, const String &s ) { PushString(L, s); return 1; }

// The scanner's positions equal Lua stack positions, with the format at 1, so they are used
// unchanged.
class LuaFormatArguments : public S::FormatArguments
{
public:
    explicit    LuaFormatArguments  ( lua_State *L ) : L(L) { }
    float       GetNumber           ( uint32_t i ) override { return ReadNumber(L, int(i)); }
    uint32_t    GetInteger          ( uint32_t i ) override { return ReadInteger(L, int(i)); }
    const char *GetText             ( uint32_t i ) override { return ReadText(L, int(i)); }
private:
    lua_State  *L;
};

int IsEmpty( lua_State *L )         { PushBoolean(L, S::IsEmpty(Text(L, 1))); return 1; }
int GetLength( lua_State *L )       { PushUnsigned(L, S::GetLength(Text(L, 1))); return 1; }
int GetByte( lua_State *L )         { PushNumber(L, float(S::GetByte(Text(L, 1), ReadIndex(L, 2)))); return 1; }
int Replace( lua_State *L )         { return Push(L, S::Replace(Text(L, 1), Text(L, 2), Text(L, 3))); }
int Contains( lua_State *L )        { PushBoolean(L, S::Contains(Text(L, 1), Text(L, 2))); return 1; }
int FindFirst( lua_State *L )       { PushNumber(L, float(S::FindFirst(Text(L, 1), Text(L, 2), ReadIndex(L, 3)))); return 1; }
int Lower( lua_State *L )           { return Push(L, S::Lower(Text(L, 1))); }
int Upper( lua_State *L )           { return Push(L, S::Upper(Text(L, 1))); }
int Crc32( lua_State *L )           { return Push(L, S::Crc32(Text(L, 1))); }
int Md5( lua_State *L )             { return Push(L, S::Md5(Text(L, 1))); }
int Sha1( lua_State *L )            { return Push(L, S::Sha1(Text(L, 1))); }
int HmacSha1( lua_State *L )        { return Push(L, S::HmacSha1(Text(L, 1), Text(L, 2))); }
int Reverse( lua_State *L )         { return Push(L, S::Reverse(Text(L, 1))); }
int Compare( lua_State *L )         { PushNumber(L, float(S::Compare(Text(L, 1), Text(L, 2)))); return 1; }
int EncodeHTML( lua_State *L )      { return Push(L, S::EncodeHTML(Text(L, 1))); }
int DecodeHTML( lua_State *L )      { return Push(L, S::DecodeHTML(Text(L, 1))); }
int EncodeURL( lua_State *L )       { return Push(L, S::EncodeURL(Text(L, 1))); }
int DecodeURL( lua_State *L )       { return Push(L, S::DecodeURL(Text(L, 1))); }
int EncodeBase64( lua_State *L )    { return Push(L, S::EncodeBase64(Text(L, 1), ReadBoolean(L, 2))); }

int Format( lua_State *L )
{
    LuaFormatArguments oArguments(L);
    String s;
    S::Format(s, Text(L, 1), oArguments);
    return Push(L, s);
}

int FindFirstMatching( lua_State *L )
{
    int iIndex, iLength;
    // The bool can be ignored because both outputs are set even on failure. Lua receives the index
    // first, then the length.
    S::FindFirstMatching(Text(L, 1), Text(L, 2), ReadIndex(L, 3), iIndex, iLength);
    PushNumber(L, float(iIndex));
    PushNumber(L, float(iLength));
    return 2;
}

int Explode( lua_State *L )
{
    const char *p = Text(L, 1);
    AIVariable::TableType *t = static_cast<AIVariable::TableType *>(ReadHandle(L, 2, AIStack::kHandleTable));
    PushBoolean(L, S::Explode(p, t, Text(L, 3)));
    return 1;
}

int ToNumber( lua_State *L )
{
    float f = 0.0f;
    // A text that is not a number gives nil, so a script can tell it apart from a parsed 0.
    if (S::ToNumber(Text(L, 1), f)) PushNumber(L, f);
    else                            PushNil(L);
    return 1;
}

int GetSubString( lua_State *L )
{
    const char *p = Text(L, 1);
    // The values arrive unsigned, and the casts bring negative starts back: 4294967294 becomes -2.
    return Push(L, S::GetSubString(p, int32_t(ReadInteger(L, 2)), int32_t(ReadInteger(L, 3))));
}

// Stands in where a library function is not found, so the lookup below never yields a null
// function pointer.
int Nothing( lua_State * )          { return 0; }

// Lua's own string function of that name, looked up once in a state of its own ("gfind" is
// "gmatch" where the library has no alias)
lua_CFunction LuaString( const char *pName )
{
    lua_State *T = luaL_newstate();
    if (T == nullptr) return Nothing;
    lua_pushcfunction(T, luaopen_string);
    lua_pushstring(T, LUA_STRLIBNAME);
    lua_call(T, 1, 0);
    lua_getglobal(T, LUA_STRLIBNAME);
    lua_getfield(T, -1, pName);
    if (lua_isnil(T, -1) && std::strcmp(pName, "gfind") == 0)
    {
        // The nil must go first, so that the library table is on top again for the second lookup
        // at -1.
        lua_pop(T, 1);
        lua_getfield(T, -1, "gmatch");
    }
    // Gives null for a value that is not a C function. What is read is a plain function pointer
    // that does not belong to the temporary state, so it stays usable after the close.
    const lua_CFunction f = lua_tocfunction(T, -1);
    lua_close(T);
    return f ? f : Nothing;
}

} // namespace

// Native binding ----------------------------------------------------------------------------------

namespace {

typedef AIScriptAPI_String S;

// Counts arguments from 0, where the Lua overload of the same name counts from 1.
inline const char *Text( const NativeArgs &a, uint32_t k )     { return a.ReadText(k).GetBuffer(); }

// The format itself is position 1, the first argument
class NativeFormatArguments : public S::FormatArguments
{
public:
    explicit    NativeFormatArguments( const NativeArgs &a ) : a(a) { }
    // The scanner asks for the first value at position 2, which is native argument 1, hence the i
    // - 1 in all three getters.
    float       GetNumber           ( uint32_t i ) override { return a.ReadNumber(i - 1); }
    uint32_t    GetInteger          ( uint32_t i ) override { return a.ReadIndex(i - 1); }
    const char *GetText             ( uint32_t i ) override { return Text(a, i - 1); }
private:
    // Only a reference is held, so the arguments must outlive this object. In NativeFormat both
    // are locals and the arguments are declared first.
    const NativeArgs &a;
};

// One text argument in, one text out
template<String (*Operation)( const char * )> int NativeTextOf( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushString(Operation(Text(a, 0)));
    return r.GetCount();
}

int NativeIsEmpty( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushBoolean(S::IsEmpty(Text(a, 0)));
    return r.GetCount();
}

int NativeGetLength( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushUnsigned(S::GetLength(Text(a, 0)));
    return r.GetCount();
}

int NativeGetByte( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushInteger(S::GetByte(Text(a, 0), a.ReadIndex(1)));
    return r.GetCount();
}

int NativeFormat( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    NativeFormatArguments oArguments(a);
    String s;
    S::Format(s, Text(a, 0), oArguments);
    r.PushString(s);
    return r.GetCount();
}

int NativeReplace( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushString(S::Replace(Text(a, 0), Text(a, 1), Text(a, 2)));
    return r.GetCount();
}

int NativeContains( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushBoolean(S::Contains(Text(a, 0), Text(a, 1)));
    return r.GetCount();
}

int NativeFindFirst( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushInteger(S::FindFirst(Text(a, 0), Text(a, 1), a.ReadIndex(2)));
    return r.GetCount();
}

int NativeFindFirstMatching( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    int iIndex, iLength;
    S::FindFirstMatching(Text(a, 0), Text(a, 1), a.ReadIndex(2), iIndex, iLength);
    // Pushed in the same order as in the Lua wrapper: index, then length.
    r.PushInteger(iIndex);
    r.PushInteger(iLength);
    return r.GetCount();
}

int NativeExplode( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    AIVariable::TableType *t = static_cast<AIVariable::TableType *>(a.ReadHandle(1, AIStack::kHandleTable));
    r.PushBoolean(S::Explode(Text(a, 0), t, Text(a, 2)));
    return r.GetCount();
}

int NativeToNumber( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    float f = 0.0f;
    if (S::ToNumber(Text(a, 0), f)) r.PushNumber(f);
    else                            r.PushNil();
    return r.GetCount();
}

int NativeGetSubString( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushString(S::GetSubString(Text(a, 0), int32_t(a.ReadIndex(1)), int32_t(a.ReadIndex(2))));
    return r.GetCount();
}

// Eight digits without the script twin's "0x"
int NativeCrc32( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    const String s = S::Crc32(Text(a, 0));
    const char *p = s.GetSafeBuffer();
    // The prefix is tested rather than assumed, because a CRC of 0 is printed without one and its
    // eight digits must all be kept.
    r.PushText((p[0] == '0' && p[1] == 'x') ? p + 2 : p);
    return r.GetCount();
}

int NativeHmacSha1( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushString(S::HmacSha1(Text(a, 0), Text(a, 1)));
    return r.GetCount();
}

int NativeCompare( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushInteger(S::Compare(Text(a, 0), Text(a, 1)));
    return r.GetCount();
}

int NativeEncodeBase64( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushString(S::EncodeBase64(Text(a, 0), a.ReadBoolean(1)));
    return r.GetCount();
}

// The operation is a template argument, so each constant points to a plain function of its own
// with the callback signature. Only operations that map one text to one text fit. Crc32 has that
// shape too, but is written out above to drop the prefix.
constexpr VLMX::NativeCallback NativeLower      = NativeTextOf<S::Lower>;
constexpr VLMX::NativeCallback NativeUpper      = NativeTextOf<S::Upper>;
constexpr VLMX::NativeCallback NativeMd5        = NativeTextOf<S::Md5>;
constexpr VLMX::NativeCallback NativeSha1       = NativeTextOf<S::Sha1>;
constexpr VLMX::NativeCallback NativeReverse    = NativeTextOf<S::Reverse>;
constexpr VLMX::NativeCallback NativeEncodeHTML = NativeTextOf<S::EncodeHTML>;
constexpr VLMX::NativeCallback NativeDecodeHTML = NativeTextOf<S::DecodeHTML>;
constexpr VLMX::NativeCallback NativeEncodeURL  = NativeTextOf<S::EncodeURL>;
constexpr VLMX::NativeCallback NativeDecodeURL  = NativeTextOf<S::DecodeURL>;

} // namespace

}} // namespace Corvane::EngineCore

// Has to precede the include, which picks up the name of this package's record file from it.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_String.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
