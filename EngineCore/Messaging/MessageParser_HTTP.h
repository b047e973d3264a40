#pragma once
// Readers of the player environment elements that documents from the host or the network carry:
// a "VE" element applied to a player of a game, and one "V" variable element. Readers of URLs and
// HTTP responses for the HTTP requests.

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Buffer;
class Game;
class GamePlayer;
class XMLNode;

// The player named by "i" (or "userId") takes the environment name of "n" (or "name") and every
// typed variable with status 0; an element without variables gives the nil variable "__Dummy__".
// False for a null node or game, or when no player has the id.
bool        ReadPlayerEnvironment   ( const XMLNode *pEnvironment, Game *pGame );

// One "V" (or "Var") element into v (left as it is for other elements or unknown types); the
// variable's name, empty when it has none. Elements nested below kMaxEnvironmentTableDepth tables
// read as nil (the writers stop there, so whatever they write reads back): the depth of the tables
// that scripts fill.
static constexpr uint32_t kMaxEnvironmentTableDepth = AIVariable::kMaxTableDepth;
String      ReadEnvironmentVariable ( AIVariable &v, const XMLNode *pVariable );

// Writers of the same elements, appended to a buffer without line breaks. Names and values are
// written as XML character data (the five reserved characters as references): values can come from
// other users, and a raw "</V>" or quote would break the document. The readers take the parsed text.
// False for a null buffer or player, or when the buffer cannot grow.
bool        WritePlayerEnvironment  ( const String &sName, Buffer *pOut, const GamePlayer *pPlayer );
// Only the variables matching the request: a wildcard pattern when it holds '*', else the exact name
bool        WritePlayerEnvironmentMatching( const String &sName, Buffer *pOut, const GamePlayer *pPlayer, const String &sPattern );
// One "V" element (a table's items as unnamed nested elements)
bool        WriteEnvironmentVariable( const AIVariable &v, const String &sName, Buffer &oOut );

// URLs and HTTP responses. Responses come from the network: every reader is bounded by the text
// it is given and never trusts a length, a status or a field without checking it.
enum HTTPHeaderField : uint32_t                             // kinds of GetHTTPHeaderField, with their output
{
    kHTTPStatusOK           = 1,                            // bool: the status line's code is accepted
    kHTTPCookies            = 2,                            // String, appended: every Set-Cookie value + "; "
    kHTTPContentLength      = 4,                            // uint32_t: decimal digits only, up to 0xFFFFFFFF
    kHTTPLastModified       = 16,                           // String
    kHTTPETag               = 32,                           // String
    kHTTPChunked            = 64,                           // bool: Transfer-Encoding names chunked
};
static constexpr uint32_t kHTTPMaxHeaderSize = 65536;       // a response head must end within this

// Host, port and secure flag of a URL; true when it has no path. pTargetValid (optional) tells
// whether the host holds only letters, digits, "-", "." and "_" and the port is a number 1 to 65535.
bool        ParseURL                ( const String &sURL, String &sHost, int32_t &iPort, bool &bSecure, bool *pTargetValid = nullptr );
// The head of a response (through its blank line, CR LF or LF only, whichever ends first) into
// sHeaders and the rest into oBody; false with both unchanged when the blank line has not come.
// The search starts at iSearchFrom (bytes already searched, less the 3 a line end can straddle).
bool        SplitHTTPResponse       ( String &sHeaders, const uint8_t *pReceived, uint32_t iSize, Buffer &oBody, uint32_t iSearchFrom = 0 );
// One field of a response head; pOut's type is the kind's (see HTTPHeaderField). False for an
// unknown kind, an empty head, a null output or an absent or malformed field.
bool        GetHTTPHeaderField      ( uint32_t iKind, const String &sHeaders, void *pOut );
// The value of the first line named sName (any letter case) after its ":", up to CR, LF or ";",
// trimmed of blanks, double quotes and ";"; false when no line has the name. The status line is
// not a field.
bool        FindHTTPHeaderValue     ( const String &sHeaders, const char *pName, String &sValue );
// The three-digit code of a status line "HTTP/1.x NNN"; -1 when the head does not start with one.
int32_t     GetHTTPStatusCode       ( const String &sHeaders );

}} // namespace Corvane::EngineCore
