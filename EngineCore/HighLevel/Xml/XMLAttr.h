#pragma once
// One attribute of an XML node: a name and a value.

#include "EngineCore/LowLevel/Core/String.h"

namespace Corvane { namespace EngineCore {

class XMLTextBuilder;
class DisplayOptions;

class XMLAttr
{
public:
    // Lifetime
                XMLAttr         ( )                                 { }
                XMLAttr         ( const XMLAttr &o )                : sName(o.sName), sValue(o.sValue) { }
    XMLAttr    &operator=       ( const XMLAttr &o )                { sName = o.sName; sValue = o.sValue; return *this; }

    // Fields
    const String &GetName       ( ) const                           { return sName; }
    void        SetName         ( const char *p )                   { sName = p; }
    void        SetName         ( const String &s )                 { sName = s; }
    const String &GetValue      ( ) const                           { return sValue; }
    void        SetValue        ( const char *p )                   { sValue = p; }
    void        SetValue        ( const String &s )                 { sValue = s; }
    void        Empty           ( )                                 { sName.Empty(); sValue.Empty(); }
    bool        IsEmpty         ( ) const                           { return sName.GetSize() <= 1 && sValue.GetSize() <= 1; }

    // Writing: "name=\"value\" " (empty when both are empty); null options mean the defaults
    String      GetXML          ( const DisplayOptions *pOptions ) const;
    void        WriteXML        ( XMLTextBuilder &oText, const DisplayOptions &oOptions ) const;

private:
    friend class XMLNode;                                           // the parser fills the fields in place

    String      sName;
    String      sValue;
};

}} // namespace Corvane::EngineCore
