#pragma once
// The XML resource (type 6): the raw text of an XML file, shared by reference counting.

#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/String.h"

namespace Corvane { namespace EngineCore {

class XMLTemplate : public Resource
{
public:
    // Creation (by the resource factory) and references
    static bool     Create          ( XMLTemplate **ppOut );        // false, logged, when out of memory
    void            Release         ( ) override;

    // Text
    const String   &GetText         ( ) const                       { return sText; }
    bool            HasText         ( ) const                       { return sText.GetLength() > 0; }
    bool            SetText         ( const String &s )             { sText = s; return true; }

    // File
    bool            Load            ( ) override;                   // always true; a missing file keeps the text
    bool            Reload          ( ) override;                   // empties the text, then Load
    bool            Save            ( ) override;

                    XMLTemplate     ( const XMLTemplate &o )        : Resource(o), sText(o.sText) { }
    XMLTemplate    &operator=       ( const XMLTemplate &o )        { Resource::operator=(o); sText = o.sText; return *this; }

protected:
                    XMLTemplate     ( );                            // type 6, count 1, savable
                   ~XMLTemplate     ( ) override;

private:
    friend class Memory;

    String          sText;
};

}} // namespace Corvane::EngineCore
