#pragma once
// A reference to a resource by type and name, as files and objects store it.

#include "EngineCore/LowLevel/Core/Relocatable.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class ResourceRef
{
public:
                ResourceRef     ( )                                 { }
                ResourceRef     ( uint8_t iType, const String &sName ) : iType(iType) { this->sName = sName; }
                ResourceRef     ( const ResourceRef &o )            : iType(o.iType), sName(o.sName) { }
    ResourceRef &operator=      ( const ResourceRef &o )            { iType = o.iType; sName = o.sName; return *this; }
    bool        operator==      ( const ResourceRef &o ) const      { return iType == o.iType && sName == o.sName; }

    uint8_t     GetType         ( ) const                           { return iType; }
    const String &GetName       ( ) const                           { return sName; }

private:
    uint8_t     iType           = 0;                                // a Resource::Type value; 0 when unset
    String      sName;
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::ResourceRef);
