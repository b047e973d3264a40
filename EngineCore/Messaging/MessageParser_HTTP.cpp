/*
 * Writes player environments as XML text and reads them back, takes URLs apart and reads the heads
 * of HTTP responses. Writing goes from the player's variables through a recursive writer into a
 * sink over the caller's buffer; reading walks parsed XML nodes and sets the variables on the
 * player that the element's ID names. For a response, SplitHTTPResponse comes first: it cuts the
 * head from the body, and the status and field readers then work on that head string, the field
 * readers through one shared line walker. Nothing is kept between calls.
 */
#include "EngineCore/Messaging/MessageParser_HTTP.h"

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Xml/XMLEntityTable.h"
#include "EngineCore/HighLevel/Xml/XMLNode.h"
#include "EngineCore/LowLevel/Core/Buffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace Corvane { namespace EngineCore {

namespace {

const char *AttributeOf( const XMLNode *p, const char *pName, const char *pAlternative )
{
    const char *v = p->Attribute(pName);
    return v ? v : p->Attribute(pAlternative);
}

bool IsVariableElement( const XMLNode *p )
{
    return p && p->GetType() == XMLNode::kTypeElement && (p->GetName() == "V" || p->GetName() == "Var");
}

// Appends to a buffer and remembers a failed growth
struct BufferSink
{
    Buffer &oOut;
    bool    bOk = true;
    // AddData stands first so that the append is tried even after a failure, while bOk, once
    // false, stays false.
    void Append( const char *p, uint32_t n ) { bOk = oOut.AddData(n, p) && bOk; }
    void Text( const char *p ) { Append(p, uint32_t(std::strlen(p))); }
    void Escaped( const String &s ) { XMLEntityTable::GetDefault()->Encode(s.GetSafeBuffer(), s.GetLength(), *this); }
};

void WriteVariable( const AIVariable &v, const String &sName, BufferSink &o, uint32_t iDepth )
{
    char aNumber[64];
    // The type goes out as the number of its enum value, and ReadVariable compares it with the
    // texts 1 to 4, so the two have to stay in step.
    std::snprintf(aNumber, sizeof(aNumber), "%i", int(v.GetType()));
    o.Text("<V t=\"");
    o.Text(aNumber);
    o.Text("\" ");
    if (!sName.IsEmpty())
    {
        o.Text("n=\"");
        o.Escaped(sName);
        o.Text("\" ");
    }
    o.Text(">");
    switch (v.GetType())
    {
        case AIVariable::eTypeNumber:
            std::snprintf(aNumber, sizeof(aNumber), "%f", double(v.GetNumberValue()));
            o.Text(aNumber);
            break;
        case AIVariable::eTypeString:  o.Escaped(v.GetStringValue()); break;
        case AIVariable::eTypeBoolean: o.Text(v.GetBooleanValue() ? "true" : "false"); break;
        // A table at the depth limit is written as an empty element, which ReadVariable still
        // accepts at that depth and reads as a table without entries.
        case AIVariable::eTypeTable:
            // A table holding itself cannot be written; nesting is bounded like the readers' parser
            if (const AIVariable::TableType *a = v.GetTableValue(); a && iDepth < kMaxEnvironmentTableDepth)
                for (uint32_t i = 0; i < a->GetCount(); ++i) WriteVariable((*a)[i], String(), o, iDepth + 1);
            break;
        default: break;
    }
    o.Text("</V>");
}

bool WriteEnvironment( const String &sName, Buffer *pOut, const GamePlayer *pPlayer, const String *pRequest )
{
    if (pOut == nullptr || pPlayer == nullptr) return false;
    const GamePlayer::Environment &oEnvironment = pPlayer->GetEnvironment();
    if (!pOut->Reserve(pOut->GetDataSize() + 100 * oEnvironment.GetCount())) return false;
    const bool bPattern = pRequest && pRequest->Contains('*');
    BufferSink o { *pOut };
    char aID[16];
    // An ID of 0xFFFFFFFF is written as -1; ReadPlayerEnvironment gets it back, since strtoul
    // turns -1 into its largest value and the cast keeps the low 32 bits.
    std::snprintf(aID, sizeof(aID), "%i", int32_t(pPlayer->GetID()));
    o.Text("<VE i=\"");
    o.Text(aID);
    o.Text("\" n=\"");
    o.Escaped(sName);
    o.Text("\">");
    for (uint32_t i = 0; i < oEnvironment.GetCount(); ++i)
    {
        const String &sVariable = *oEnvironment.GetKeyAt(i);
        if (pRequest && !(bPattern ? sVariable.Match(pRequest->GetSafeBuffer(), 0, true) : sVariable == *pRequest)) continue;
        WriteVariable(*oEnvironment.GetAt(i), sVariable, o, 0);
    }
    o.Text("</VE>");
    return o.bOk;
}

} // namespace

bool WriteEnvironmentVariable( const AIVariable &v, const String &sName, Buffer &oOut )
{
    BufferSink o { oOut };
    WriteVariable(v, sName, o, 0);
    return o.bOk;
}

bool WritePlayerEnvironment( const String &sName, Buffer *pOut, const GamePlayer *pPlayer )
{
    return WriteEnvironment(sName, pOut, pPlayer, nullptr);
}

bool WritePlayerEnvironmentMatching( const String &sName, Buffer *pOut, const GamePlayer *pPlayer, const String &sPattern )
{
    return WriteEnvironment(sName, pOut, pPlayer, &sPattern);
}

namespace {

// Tables nest at most as deep as the writer goes: a deeper element reads as nil, which bounds the
// recursion whatever a document from the network holds
void ReadVariable( AIVariable &v, const XMLNode *pVariable, uint32_t iDepth )
{
    const char *pType = AttributeOf(pVariable, "t", "type");
    // On these returns, and for an unknown type text, v stays as it was: a caller that wants to
    // recognise nil passes in a fresh variable.
    if (pType == nullptr || iDepth > kMaxEnvironmentTableDepth) return;
    const char *pText = pVariable->GetValue().GetSafeBuffer();
    // Text that is no number reads as 0. A boolean is true for exactly true or 1, and false for
    // anything else.
    if (!std::strcmp(pType, "1") || !std::strcmp(pType, "NUMBER"))       v.Set(float(std::strtod(pText, nullptr)));
    else if (!std::strcmp(pType, "2") || !std::strcmp(pType, "STRING"))  v.SetStringValue(pVariable->GetValue());
    else if (!std::strcmp(pType, "3") || !std::strcmp(pType, "BOOLEAN")) v.Set(!std::strcmp(pText, "true") || !std::strcmp(pText, "1"));
    else if (!std::strcmp(pType, "4"))
    {
        AIVariable::TableType aTable;
        for (uint32_t i = 0; i < pVariable->GetChildCount(); ++i)
        {
            const XMLNode *c = pVariable->GetChild(i);
            if (c == nullptr || c->GetType() != XMLNode::kTypeElement) continue;
            AIVariable e;
            // An element with another name still adds a nil entry, so the entries after it keep
            // their index; text between the elements adds none.
            if (IsVariableElement(c)) ReadVariable(e, c, iDepth + 1);
            aTable.Add(e);
        }
        v.SetTableValue(aTable);
    }
}

} // namespace

String ReadEnvironmentVariable( AIVariable &v, const XMLNode *pVariable )
{
    if (!IsVariableElement(pVariable)) return String();
    ReadVariable(v, pVariable, 0);
    const char *pName = AttributeOf(pVariable, "n", "name");
    return String(pName ? pName : "");
}

bool ReadPlayerEnvironment( const XMLNode *pEnvironment, Game *pGame )
{
    if (pEnvironment == nullptr || pGame == nullptr) return false;
    const char *pID = AttributeOf(pEnvironment, "i", "userId");
    if (pID == nullptr || pID[0] == 0) return false;
    GamePlayer *pPlayer = pGame->GetPlayer(uint32_t(std::strtoul(pID, nullptr, 10)));
    if (pPlayer == nullptr) return false;
    const char *pName = AttributeOf(pEnvironment, "n", "name");
    pPlayer->SetEnvironmentName(String(pName ? pName : ""));
    if (!pEnvironment->HasChildren())
    {
        // An environment without children still counts as read and sets one nil variable under a
        // fixed name on the player.
        pPlayer->SetEnvironmentVariableA(String("__Dummy__"), AIVariable());
        return true;
    }
    for (uint32_t i = 0; i < pEnvironment->GetChildCount(); ++i)
    {
        AIVariable v;
        const String sName = ReadEnvironmentVariable(v, pEnvironment->GetChild(i));
        // Nil covers children that are no variable and those that could not be read; neither
        // reaches the player, so a value already held under that name is not overwritten here.
        if (v.GetType() == AIVariable::eTypeNil) continue;
        pPlayer->SetEnvironmentVariableA(sName, v);
        pPlayer->SetEnvironmentVariableStatus(sName, GamePlayer::kVariableInStep);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// URLs and HTTP responses

namespace {

bool IsHostCharacter( char c )
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

bool IsBlank( char c ) { return c == ' ' || c == '\t'; }

// One line of a response head: [p, pEnd) without its line end
struct HeaderLine
{
    const char *p;
    const char *pEnd;
};

// Calls f for every field line (the status line is skipped) until f returns false
template<class F> void ForEachHeaderLine( const String &sHeaders, F f )
{
    const char *p = sHeaders.GetBuffer();
    const uint32_t n = sHeaders.GetLength();
    if (p == nullptr || n == 0) return;
    const char *pEnd = p + n;
    const char *pLine = static_cast<const char *>(std::memchr(p, '\n', n));
    while (pLine && ++pLine < pEnd)
    {
        const char *pNext = static_cast<const char *>(std::memchr(pLine, '\n', size_t(pEnd - pLine)));
        const char *pLineEnd = pNext ? pNext : pEnd;
        // The last line may end without a line feed. The blank line that closes the head arrives
        // here as an empty line, which matches no name.
        if (pLineEnd > pLine && pLineEnd[-1] == '\r') --pLineEnd;
        if (!f(HeaderLine{ pLine, pLineEnd })) return;
        pLine = pNext;
    }
}

// The value of a line named pName (length n), or false when the line has another name
bool ReadNamedValue( const HeaderLine &l, const char *pName, size_t n, const char *&pValue, const char *&pValueEnd )
{
    if (size_t(l.pEnd - l.p) <= n || strncasecmp(l.p, pName, n) != 0) return false;
    const char *p = l.p + n;
    while (p < l.pEnd && IsBlank(*p)) ++p;
    // A longer field name that begins with pName stops here: Content-Length-X goes on with a dash
    // instead of a colon.
    if (p == l.pEnd || *p != ':') return false;
    ++p;
    // The value ends at the first semicolon, so text/html; charset=utf-8 gives text/html; blanks
    // and quotes are then trimmed from both ends. The two results point into the head, which has
    // to outlive them unchanged.
    const char *pStop = p;
    while (pStop < l.pEnd && *pStop != ';' && *pStop != '\r') ++pStop;
    while (p < pStop && (IsBlank(*p) || *p == '"')) ++p;
    while (pStop > p && (IsBlank(pStop[-1]) || pStop[-1] == '"')) --pStop;
    pValue = p;
    pValueEnd = pStop;
    return true;
}

bool FindValue( const String &sHeaders, const char *pName, const char *&pValue, const char *&pValueEnd )
{
    const size_t n = std::strlen(pName);
    bool bFound = false;
    ForEachHeaderLine(sHeaders, [&]( const HeaderLine &l )
    {
        bFound = ReadNamedValue(l, pName, n, pValue, pValueEnd);
        return !bFound;
    });
    return bFound;
}

bool ContainsNoCase( const char *p, const char *pEnd, const char *pWhat )
{
    const size_t n = std::strlen(pWhat);
    for (; size_t(pEnd - p) >= n; ++p) if (strncasecmp(p, pWhat, n) == 0) return true;
    return false;
}

} // namespace

// Host from after "://" to the first "/", a decimal port after a ":" in it. The target is valid
// only when the host is a plain name or dotted address and the port a number 1 to 65535: the host
// goes into the request text and the name look-up as it stands.
bool ParseURL( const String &sURL, String &sHost, int32_t &iPort, bool &bSecure, bool *pTargetValid )
{
    const char *p = sURL.GetSafeBuffer();
    const uint32_t n = sURL.GetLength();
    bSecure = n >= 5 && strncasecmp(p, "https", 5) == 0;
    const int iScheme = sURL.FindFirst("://", 0, n, true, false);
    // Without a scheme the host starts at the first character: host:8443/a gives host, port 8443
    // and not secure.
    const uint32_t iHostStart = iScheme >= 0 ? uint32_t(iScheme) + 3 : 0;
    const char *pSlash = iHostStart < n ? static_cast<const char *>(std::memchr(p + iHostStart, '/', n - iHostStart)) : nullptr;
    const uint32_t iHostEnd = pSlash ? uint32_t(pSlash - p) : n;
    const char *pColon = iHostEnd > iHostStart ? static_cast<const char *>(std::memchr(p + iHostStart, ':', iHostEnd - iHostStart)) : nullptr;
    const uint32_t iNameEnd = pColon ? uint32_t(pColon - p) : iHostEnd;
    sHost.Empty();
    // The host is filled in even when it turns out invalid; pTargetValid, not sHost, tells whether
    // it can be used.
    sHost.AddData(iNameEnd - iHostStart, p + iHostStart);
    bool bValid = iNameEnd > iHostStart;
    for (uint32_t i = iHostStart; i < iNameEnd && bValid; ++i) bValid = IsHostCharacter(p[i]);
    iPort = bSecure ? 443 : 80;
    if (pColon)
    {
        // Digits only, at most five of them, 1 to 65535; anything else leaves no usable port
        int64_t iValue = 0;
        uint32_t iDigits = 0;
        // 65535 passes. 65536 is out of range, a sixth digit or another character sets -1, and a
        // colon with nothing after it has no digits: these give port 0.
        for (uint32_t i = iNameEnd + 1; i < iHostEnd; ++i, ++iDigits)
        {
            if (p[i] < '0' || p[i] > '9' || iDigits >= 5) { iValue = -1; break; }
            iValue = iValue * 10 + (p[i] - '0');
        }
        if (iDigits == 0 || iValue < 1 || iValue > 0xFFFF) { bValid = false; iPort = 0; }
        else iPort = int32_t(iValue);
    }
    if (pTargetValid) *pTargetValid = bValid;
    // True means that no slash follows the host, not that the URL is valid.
    return pSlash == nullptr;
}

// The head ends at the first blank line, CR LF CR LF or LF LF, whichever comes first: a head of
// LF-only lines followed by a body holding CR LF CR LF must not swallow the body.
bool SplitHTTPResponse( String &sHeaders, const uint8_t *pReceived, uint32_t iSize, Buffer &oBody, uint32_t iSearchFrom )
{
    if (pReceived == nullptr || iSize < 2) return false;
    uint32_t iEnd = 0;
    // A caller that searches again as data arrives can pass where to resume, but no later than the
    // first line feed of the blank-line ending, or that ending is missed.
    for (uint32_t i = iSearchFrom < iSize ? iSearchFrom : iSize; i + 1 < iSize; )
    {
        // The last byte is left out of the search so that pReceived[k + 1] exists.
        const uint8_t *pLF = static_cast<const uint8_t *>(std::memchr(pReceived + i, '\n', iSize - i - 1));
        if (pLF == nullptr) break;
        const uint32_t k = uint32_t(pLF - pReceived);
        if (pReceived[k + 1] == '\n') { iEnd = k + 2; break; }
        // In A: b CR LF CR LF the line feed is at 5, the bytes at 4 and 6 are CR and 7 is LF, so
        // the head is 8 bytes long.
        if (k > 0 && pReceived[k - 1] == '\r' && pReceived[k + 1] == '\r' && k + 2 < iSize && pReceived[k + 2] == '\n') { iEnd = k + 3; break; }
        i = k + 1;
    }
    if (iEnd == 0) return false;
    // A head of the same length counts as already copied, which spares the copy when one response
    // is split again as it grows; for another response the string has to come in empty.
    if (sHeaders.GetLength() != iEnd)
    {
        sHeaders.Empty();
        sHeaders.AddData(iEnd, reinterpret_cast<const char *>(pReceived));
    }
    oBody.Empty(false);
    // False here means that the body could not be stored, with sHeaders already set; a missing
    // blank line returns false earlier, with both outputs untouched.
    return oBody.AddData(iSize - iEnd, pReceived + iEnd);
}

int32_t GetHTTPStatusCode( const String &sHeaders )
{
    const char *p = sHeaders.GetSafeBuffer();
    if (sHeaders.GetLength() < 12 || std::strncmp(p, "HTTP/1.", 7) != 0 || p[7] < '0' || p[7] > '9' || p[8] != ' ') return -1;
    for (int i = 9; i < 12; ++i) if (p[i] < '0' || p[i] > '9') return -1;
    // The code ends the line or is followed by a blank and its reason
    if (sHeaders.GetLength() > 12 && p[12] != ' ' && p[12] != '\r' && p[12] != '\n') return -1;
    return (p[9] - '0') * 100 + (p[10] - '0') * 10 + (p[11] - '0');
}

bool FindHTTPHeaderValue( const String &sHeaders, const char *pName, String &sValue )
{
    const char *pValue = nullptr, *pValueEnd = nullptr;
    if (pName == nullptr || !FindValue(sHeaders, pName, pValue, pValueEnd)) return false;
    sValue.Empty();
    sValue.AddData(uint32_t(pValueEnd - pValue), pValue);
    return true;
}

// The kind decides what pOut must point to, as the casts are unchecked: a bool for the status and
// chunked kinds, a uint32_t for the content length, a String for the others.
bool GetHTTPHeaderField( uint32_t iKind, const String &sHeaders, void *pOut )
{
    if (pOut == nullptr || sHeaders.IsEmpty()) return false;
    const char *pValue = nullptr, *pValueEnd = nullptr;
    switch (iKind)
    {
    // The return value says that there was a head to look at, the answer is in the bool: a 404
    // returns true and stores false.
    case kHTTPStatusOK:
    {
        // The code of the status line alone decides: a field that mentions "200 OK" does not
        const int32_t iCode = GetHTTPStatusCode(sHeaders);
        *static_cast<bool *>(pOut) = iCode == 200 || iCode == 204 || iCode == 206 || iCode == 301 || iCode == 302 || iCode == 307;
        return true;
    }
    case kHTTPCookies:
    {
        // sOut is added to, not emptied: cookies a=1 and b=2 append "a=1; b=2; " with the closing
        // separator, and text already there makes the result true even without a cookie.
        String &sOut = *static_cast<String *>(pOut);
        ForEachHeaderLine(sHeaders, [&]( const HeaderLine &l )
        {
            if (ReadNamedValue(l, "Set-Cookie", 10, pValue, pValueEnd) && pValueEnd > pValue)
            {
                sOut.AddData(uint32_t(pValueEnd - pValue), pValue);
                sOut.AddData(2, "; ");
            }
            return true;
        });
        return !sOut.IsEmpty();
    }
    case kHTTPContentLength:
    {
        if (!FindValue(sHeaders, "Content-Length", pValue, pValueEnd) || pValue == pValueEnd) return false;
        uint64_t iValue = 0;
        for (const char *p = pValue; p < pValueEnd; ++p)
        {
            if (*p < '0' || *p > '9') return false;
            iValue = iValue * 10 + uint64_t(*p - '0');
            // Tested after each digit, so the 64-bit value cannot wrap however long the number is:
            // 4294967295 passes, 4294967296 returns false and leaves pOut unwritten.
            if (iValue > 0xFFFFFFFFull) return false;
        }
        *static_cast<uint32_t *>(pOut) = uint32_t(iValue);
        return true;
    }
    case kHTTPLastModified:
        return FindHTTPHeaderValue(sHeaders, "Last-Modified", *static_cast<String *>(pOut));
    case kHTTPETag:
        return FindHTTPHeaderValue(sHeaders, "ETag", *static_cast<String *>(pOut));
    case kHTTPChunked:
    {
        // Any coding list that names chunked: nothing here de-chunks a body
        bool bChunked = false;
        ForEachHeaderLine(sHeaders, [&]( const HeaderLine &l )
        {
            // The line is searched to its end and not just to the value's, which stops at the
            // first semicolon.
            if (ReadNamedValue(l, "Transfer-Encoding", 17, pValue, pValueEnd))
                bChunked = ContainsNoCase(pValue, l.pEnd, "chunked");
            return !bChunked;
        });
        *static_cast<bool *>(pOut) = bChunked;
        return true;
    }
    default:
        return false;
    }
}

}} // namespace Corvane::EngineCore
