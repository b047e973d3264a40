#pragma once
// The holder through which the engine uses XML: a document, a status byte kept for the owner and,
// optionally, the XML resource the document was made from (one reference held).

#include "EngineCore/HighLevel/Xml/XMLDoc.h"
#include "EngineCore/LowLevel/Core/String.h"

namespace Corvane { namespace EngineCore {

class Buffer;
class File;
class Resource;
class XMLTemplate;

class XMLObject
{
public:
    // Lifetime and copies (deep copy of the document; the template gains a reference)
                XMLObject           ( )                             { }
                XMLObject           ( const XMLObject &o );
    XMLObject  &operator=           ( const XMLObject &o );
               ~XMLObject           ( );

    // Filling (false when nothing was parsed; a failed parse leaves the document empty)
    bool        CreateFromString    ( const char *pText );
    bool        CreateFromFile      ( const char *pPath );
    bool        CreateFromResource  ( const Resource *pResource );  // an XML template
    bool        Load                ( File &oFile );                // an empty file empties the document: true
    void        Empty               ( )                             { oDocument.Empty(); }

    // Queries
    bool        IsEmpty             ( ) const                       { return !oDocument.HasChildren(); }
    signed char GetStatus           ( ) const                       { return iStatus; }
    void        SetStatus           ( signed char i )               { iStatus = i; }
    XMLDoc     &GetDocument         ( )                             { return oDocument; }
    const XMLDoc &GetDocument       ( ) const                       { return oDocument; }
    XMLTemplate *GetXMLTemplate     ( ) const                       { return pTemplate; }

    // Dumping (refused while the document's last parse failed)
    bool        DumpToString        ( String &sOut ) const;         // blanks trimmed at both ends
    bool        DumpToBuffer        ( Buffer &oBuffer ) const;      // appended, no terminator
    bool        DumpToFile          ( const char *pPath ) const;
    bool        Save                ( File &oFile ) const;

private:
    XMLDoc          oDocument;
    XMLTemplate    *pTemplate       = nullptr;
    signed char     iStatus         = 0;
};

}} // namespace Corvane::EngineCore
