#pragma once
// An XML document: a node of the document kind holding the top-level nodes (instructions,
// comments, the type declaration and one root element), its parse options and error report, and
// progress reporting while it parses.

#include "EngineCore/HighLevel/Xml/XMLNode.h"
#include "EngineCore/LowLevel/Core/ProgressData.h"

namespace Corvane { namespace EngineCore {

class XMLDoc : public ProgressData, public XMLNode
{
public:
    // Lifetime and copies (deep copy of the nodes, progress numbers, options and error report)
                XMLDoc          ( );
    explicit    XMLDoc          ( const char *pName );
                XMLDoc          ( const XMLDoc &o );
    XMLDoc     &operator=       ( const XMLDoc &o );
               ~XMLDoc          ( ) override;

    // Parsing: the position where reading stopped, or null (the error report says why)
    const char *Parse           ( const char *pText, ParseInfo *pInfo );

    // Content
    XMLNode    *RootElement     ( ) const;                          // first top-level element
    void        Empty           ( )                                 { Close(); }
    void        Copy            ( const XMLDoc *pOther );

    // Error report of the last parse
    bool        Error           ( ) const                           { return oParseInfo.bError; }
    const char *ErrorDesc       ( ) const                           { return oParseInfo.bError ? oParseInfo.sErrorText.GetSafeBuffer() : ""; }
    int         ErrorId         ( ) const                           { return oParseInfo.iErrorCode; }
    int         ErrorIndex      ( ) const                           { return oParseInfo.iErrorIndex; }
    int         ErrorRow        ( ) const                           { return 0; }
    int         ErrorCol        ( ) const                           { return 0; }
    void        ClearError      ( )                                 { oParseInfo.ClearError(); }
    ParseInfo  &GetParseInfo    ( )                                 { return oParseInfo; }
    const ParseInfo &GetParseInfo( ) const                          { return oParseInfo; }

    // Progress while parsing (called once per node read)
    void        ReportProgress  ( const char *pAt );

    // Where the nodes and attributes that the document parses or copies live (null: the heap)
    XMLNodeStore *GetNodeStore  ( ) const                           { return pNodeStore; }

private:
    void        PrepareNodeStore( );                                // made, or started over when idle

    XMLNodeStore *pNodeStore    = nullptr;                          // one reference held
    const char *pText           = nullptr;                          // start of the text being parsed
    ParseInfo   oParseInfo;
    String      sScratch;
    const char *pCurrent        = nullptr;                          // parse position
};

}} // namespace Corvane::EngineCore
