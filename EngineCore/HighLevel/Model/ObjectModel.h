#pragma once
// A reusable object template: a named model that owns one default object, counted by reference
// and listed by the ObjectModelFactory for as long as it lives.

#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Object;
class ObjectModelFactory;

class ObjectModel
{
public:
    // References
    void        AddRef          ( )                                 { ++iRefCount; }
    void        Release         ( );                                // at 0 leaves the factory, releases the default object
    uint32_t    GetRefCount     ( ) const                           { return iRefCount; }
    static ObjectModelFactory *GetFactory( );

    // Queries
    const String &GetName       ( ) const                           { return sName; }
    void        SetName         ( const String &s )                 { sName = s; }
    bool        IsReady         ( ) const                           { return bReady; }
    Object     *GetDefaultObject( )                                 { return pDefaultObject; }
    const Object *GetDefaultObject( ) const                         { return pDefaultObject; }

protected:
    friend class Memory;
    friend class ObjectModelFactory;

                ObjectModel     ( )                                 { }
               ~ObjectModel     ( );
                ObjectModel     ( const ObjectModel & )             = delete;
    ObjectModel &operator=      ( const ObjectModel & )             = delete;

private:
    bool        bReady          = false;
    uint32_t    iRefCount       = 1;
    uint32_t    iStoredWord     = 0;                                // kept from the model file, unread
    String      sName;
    Object     *pDefaultObject  = nullptr;                          // holds its creation reference
};

}} // namespace Corvane::EngineCore
