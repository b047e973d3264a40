#pragma once
// Options of the XML writer. The default instance is constant data, ready before any code runs.

#include "EngineCore/HighLevel/Xml/XMLEntityTable.h"

namespace Corvane { namespace EngineCore {

class DisplayOptions
{
public:
    constexpr   DisplayOptions  ( )                                 { }
    static constexpr const DisplayOptions *GetDefault( )            { return &oDefault; }

    bool                    bNewLine        = true;                 // every node on a new line, indented
    bool                    bReferenceValue = true;                 // encode the five characters in values
    char                    cQuotationMark  = '"';                  // around attribute values
    const XMLEntityTable   *pEntityTable    = XMLEntityTable::GetDefault();
    int                     iTabBase        = 0;                    // indentation depth while writing

private:
    static const DisplayOptions oDefault;
};

}} // namespace Corvane::EngineCore
