#pragma once
// Options of the XML parser and the report of the first error of a parse.

#include "EngineCore/HighLevel/Xml/XMLEntityTable.h"
#include "EngineCore/LowLevel/Core/String.h"

namespace Corvane { namespace EngineCore {

class ParseInfo
{
public:
    // Error codes: 2, 3 and 4 are the malformed-text cases; 5 and 6 are our own additions so that
    // every failed parse leaves a flag, a code and a message.
    enum ErrorCode
    {
        kErrorNone          = 0,
        kErrorNotClosed     = 2,                                    // "%s is not closed."
        kErrorNotFound      = 3,                                    // "'%c' not found.", "%s expected.", wrong end tag
        kErrorAttribute     = 4,                                    // attribute name or value without its end
        kErrorIncomplete    = 5,                                    // the text ends inside the document (or memory ran out)
        kErrorTooDeep       = 6,                                    // elements nested beyond kMaxDepth
    };
    static constexpr uint32_t   kMaxDepth   = 256;                  // element levels a parse accepts

    void        ClearError      ( );                                // flag false, code 0, index 0, "no error occurs"
    void        SetError        ( int iCode, const char *pAt, const char *pFormat, ... ) __attribute__((format(printf, 4, 5)));

    bool                    bTrimValue      = false;                // also strip spaces around values
    bool                    bEntityValue    = true;                 // decode references in values
    const XMLEntityTable   *pEntityTable    = XMLEntityTable::GetDefault();
    char                    cEscape         = '\\';                 // protects the next character while a terminator is sought
    bool                    bForceParse     = false;                // skip a mismatched end tag instead of failing
    bool                    bError          = false;
    const char             *pErrorPos       = nullptr;
    int                     iErrorIndex     = 0;                    // pErrorPos - start of the text
    int                     iErrorCode      = 0;
    String                  sErrorText;
};

}} // namespace Corvane::EngineCore
