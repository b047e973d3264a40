#pragma once
// A reusable object template: a named model that owns one default object, counted by reference
// and listed by the ObjectModelFactory for as long as it lives. Kept in a ".mdo" file of its own.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceRef.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;
class Object;
class ObjectModelFactory;

class ObjectModel
{
public:
    // Read after the tag, field by field
    struct FileHeader
    {
        uint32_t    iReserved0  = 0;
        uint8_t     iVersion    = 0;
        uint8_t     iReserved1  = 0;
        uint16_t    iReserved2  = 0;
    };
    static constexpr uint8_t kFileVersion = 6;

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
    uint32_t    GetStoredWord   ( ) const                           { return iStoredWord; }
    String      ExtractPackName ( bool bWithoutSlash ) const;       // up to the last "/"; empty without one

    // Files
    bool        Load            ( File &oFile );                    // the model's pack name prefixes every name read
    bool        Reload          ( );
    bool        SaveToDisk      ( );                                // work path + root directory + whole name + ".mdo"
    static bool ReadReferencedResources( File &oFile, Array<ResourceRef, 0> &aOut ); // true when one was added; position kept

    // Copies and searches
    bool        Copy            ( const ObjectModel &oOther );
    bool        SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aOut, bool bOnlyModified, bool bIgnored ) const;
    bool        SearchReferencedObjectModels( uint32_t iType, Array<ObjectModel *, 0> &aOut ) const;
    bool        UpdateDefaultObject( Object *pObject );             // copies the object, at the origin, unrotated

protected:
    friend class Memory;
    friend class ObjectModelFactory;
    friend class Scene;                                             // preloading reads model files by path

                ObjectModel     ( )                                 { }
               ~ObjectModel     ( );
                ObjectModel     ( const ObjectModel & )             = delete;
    ObjectModel &operator=      ( const ObjectModel & )             = delete;

    bool        LoadHeader      ( File &oFile, FileHeader &oHeader );
    bool        Load            ( File &oFile, uint8_t iVersion );
    bool        Save            ( File &oFile );
    bool        SaveDefaultObject( File &oFile );
    bool        LoadDefaultObject( File &oFile );
    bool        SaveReferencedResources( File &oFile );
    bool        SkipReferencedResources( File &oFile, uint8_t iVersion );
    bool        CreateDefaultObject( uint32_t iType );
    void        DestroyDefaultObject( );
    bool        CheckIntegrity  ( bool bRepair );
    bool        CheckObjectIntegrityRecursive( bool bRepair, Object *pObject, uint32_t iDepth );

    // Disk paths; false for a name that could leave the work folder
    static bool GetReadPath     ( const String &sModel, String &sPath );    // work path + pack part + root + short name
    static bool GetWritePath    ( const String &sModel, String &sPath );    // work path + root + whole name

private:
    bool        bReady          = false;
    uint32_t    iRefCount       = 1;
    uint32_t    iStoredWord     = 0;                                // kept from the model file, unread
    String      sName;
    Object     *pDefaultObject  = nullptr;                          // holds its creation reference
};

}} // namespace Corvane::EngineCore
