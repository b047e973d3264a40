#pragma once
// The one registry of the engine's resources: which class, folder and file extensions belong to
// each resource type; lookup by (type, name) in a sorted table per type, creation and loading,
// temporary resources, the lists of loads and processing finished later, and host callbacks. The
// tables hold no reference: a resource leaves them in its own destructor.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/StringHashTable.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class ResourceFactory
{
public:
    static constexpr uint32_t kMaxExtensions = 8;

    typedef void     (*ResourceCallback)    ( Resource::Type eType, const String &sName, void *pUserData );
    typedef Resource *(*CreateFunction)     ( );                    // a new resource of the class, count 1; null when out of memory

    // Lifetime (by the kernel)
                ResourceFactory     ( );                            // folder and extension tables filled
               ~ResourceFactory     ( );                            // registered resources are not released
                ResourceFactory     ( const ResourceFactory & )     = delete;
    ResourceFactory &operator=      ( const ResourceFactory & )     = delete;

    // Lookup and creation; the caller owns one reference of the result
    Resource   *GetResource         ( uint32_t iType, const String &sName );    // found, or created and loaded
    Resource   *CreatePersistantResource( uint32_t iType, const String &sName ); // named, registered, not loaded
    Resource   *CreateTemporaryResource ( uint32_t iType );         // "Temporary resource"
    Resource   *DuplicatePersistantResource( uint32_t iType, const String &sSource, const String &sTarget );

    // Work finished later, once per rendered frame
    void        AddLoadPendingResource  ( Resource *p );            // one reference held while listed
    uint32_t    FlushLoadPendingResources( );                       // at most one leaves per call; the count left
    void        ReleaseLoadPendingResources( );                     // gives up on every pending load
    void        AddProcessingResource   ( Resource *p );
    uint32_t    FlushProcessingResources( );

    // Host callbacks
    void        SetResourceLoadedCallback   ( ResourceCallback p, void *pData ) { pLoadedCallback = p; pLoadedUserData = pData; }
    void        SetResourceUnloadedCallback ( ResourceCallback p, void *pData ) { pUnloadedCallback = p; pUnloadedUserData = pData; }
    void        SetResourceModifiedCallback ( ResourceCallback p, void *pData ) { pModifiedCallback = p; pModifiedUserData = pData; }

    // Counts and report
    uint32_t    GetLoadedPersistantResourceCount( ) const;
    uint32_t    GetLoadedPersistantResourceCount( uint32_t iType ) const;
    uint32_t    GetLoadedTemporaryResourceCount ( ) const;
    uint32_t    GetLoadedTemporaryResourceCount ( uint32_t iType ) const;
    bool        IsResourceLoaded( uint32_t iType, const String &sName ) const { return SearchResource(iType, sName) != nullptr; }
    uint32_t    GetLoadPendingResourceCount     ( ) const           { return aLoadPending.GetCount(); }
    uint32_t    GetProcessingResourceCount      ( ) const           { return aProcessing.GetCount(); }
    void        DumpContent         ( ) const;                      // to the log, category 1

    // Folders and extensions of the types ("Unknown resource type" outside 1 to 24)
    const String &GetRootDirectory  ( ) const                       { return sRootDirectory; }
    void        SetRootDirectory    ( const String &s )             { sRootDirectory = s; }
    const String &GetDirectory      ( uint32_t iType ) const;       // "Unknown/" outside 1 to 24
    void        SetDirectory        ( uint32_t iType, const String &s );
    const String &GetExtension      ( uint32_t iType, uint32_t iSlot ) const;   // "xxx" outside 1 to 24
    uint32_t    GetExtensionCount   ( uint32_t iType ) const;       // 0 outside 1 to 24

    // Type questions
    uint32_t    GetResourceTypeFromExtension    ( const String &sExtension ) const; // exactly 3 characters, case-sensitive
    uint32_t    GetResourceTypeFromFileName     ( const String &sFileName ) const;  // "name.ext", extension lowered
    static uint8_t GetResourceTypeLoadingPriority( uint32_t iType );                // lower loads first; 255 unknown
    static bool CanResourceTypeHaveReferences   ( uint32_t iType );
    static bool CanResourceTypeBeStreamed       ( uint32_t iType )  { return iType == Resource::kTypeMovie; }
    static bool CanResourceTypeBeSkippedForLoading( uint32_t )      { return true; }
    static bool CheckFileName                   ( const String &sName ) { return sName.GetLength() >= 1; }

    // Classes of the types: each layer registers the create functions of its classes
    static void SetCreateFunction   ( uint32_t iType, CreateFunction p );
    template <class T, bool (*pCreate)( T ** )>
    static Resource *CreateWith     ( )                             { T *p = nullptr; return pCreate(&p) ? p : nullptr; }  // the class's own creator

protected:
    friend class Game;                                              // tells loaded from unloaded references
    friend class Resource;                                          // leaves the tables in its destructor
    friend class GFXPixelMap;                                       // finds loaded maps and textures without loading
    friend class Scene;                                             // preloading asks whether a resource is loaded

    Resource   *CreatePersistantResource( uint32_t iType, const String &sName, bool bRegister );
    Resource   *SearchResource      ( uint32_t iType, const String &sName ) const;  // no reference added
    Resource   *LoadResource        ( uint32_t iType, const String &sName );
    Resource   *CreateGenericResource( uint32_t iType );            // the type's class, count 1; null with a warning
    void        RemoveLoadPendingResource   ( Resource *p );
    void        RemoveProcessingResource    ( Resource *p );
    void        AddTemporaryResource        ( Resource *p );
    void        RemoveTemporaryResource     ( Resource *p );        // by identity
    void        OnTemporaryResourceRenamed  ( Resource *p, const String &sNew );  // before the name changes
    void        AddPersistantResource       ( Resource *p );        // the first one of a name stays
    void        RemovePersistantResource    ( Resource *p );        // its entry only, then the unloaded callback
    void        OnResourceModified          ( uint32_t iType, const String &sName );
    void        ReleaseAllResources         ( );

private:
    static bool IsKnownType         ( uint32_t iType )              { return iType >= 1 && iType <= 24; }
    bool        BuildFilePath       ( uint32_t iType, const String &sName, String &sPath ) const;
    String      GetLabel            ( uint32_t iType ) const;       // folder with ":" for "/", 16 wide
    void        CountTemporaryName  ( uint32_t iType, const String &sName, bool bAdd );

    Array<Resource *, 19>               aTemporary          [Resource::kTypeCount];
    // How many listed temporaries of the type carry each name: a name without a count skips the list.
    // A type whose count could not be stored scans its list until the list empties.
    StringHashTable<uint32_t, 19>       aTemporaryNames     [Resource::kTypeCount];
    bool                                aTemporaryScan      [Resource::kTypeCount] = { };
    StringHashTable<Resource *, 19>     aPersistent         [Resource::kTypeCount];
    Array<Resource *, 19>               aLoadPending;
    Array<Resource *, 19>               aProcessing;
    String      sRootDirectory;
    String      aDirectories        [Resource::kTypeCount];
    uint32_t    aExtensionCounts    [Resource::kTypeCount]          = { };
    String      aExtensions         [Resource::kTypeCount][kMaxExtensions];
    String      sDefaultDirectory;
    String      sDefaultExtension;
    ResourceCallback    pLoadedCallback     = nullptr;
    void               *pLoadedUserData     = nullptr;
    ResourceCallback    pUnloadedCallback   = nullptr;
    void               *pUnloadedUserData   = nullptr;
    ResourceCallback    pModifiedCallback   = nullptr;
    void               *pModifiedUserData   = nullptr;

    static CreateFunction aCreateFunctions[Resource::kTypeCount];
};

}} // namespace Corvane::EngineCore
