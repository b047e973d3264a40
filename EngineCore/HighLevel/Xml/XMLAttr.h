#pragma once
// One attribute of an XML node: a name and a value.

#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/String.h"

namespace Corvane { namespace EngineCore {

class XMLTextBuilder;
class DisplayOptions;
class XMLNodeStore;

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

    // Making and freeing (from a document's store when one is given, else the heap)
    static XMLAttr *Make        ( XMLNodeStore *pIn );
    static void Destroy         ( XMLAttr *p );                     // what Memory::Delete does

    // Writing: "name=\"value\" " (empty when both are empty); null options mean the defaults
    String      GetXML          ( const DisplayOptions *pOptions ) const;
    void        WriteXML        ( XMLTextBuilder &oText, const DisplayOptions &oOptions ) const;

private:
    friend class XMLNode;                                           // the parser fills the fields in place

    String      sName;
    String      sValue;
    XMLNodeStore *pStore        = nullptr;                          // where the attribute lives; null: the heap
};

template<> inline void Memory::Delete<XMLAttr>( XMLAttr *&p )
{
    if (p == nullptr) return;
    XMLAttr::Destroy(p);
    p = nullptr;
}

}} // namespace Corvane::EngineCore
