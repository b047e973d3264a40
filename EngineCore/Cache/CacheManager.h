#pragma once
// The client's download cache: one entry per file a game or the client asked for, where each file
// lives on disk, the transfer of local sources, progress queries, and emptying the cache folder.
// The client engine binds it to the Kernel and the network manager, points it at a cache folder for
// each pack it loads and destroys it at shutdown. Network sources stay pending (received 0 of an
// unknown total) until a transfer can carry them. Main thread only.

#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>
#include <mutex>

namespace Corvane { namespace EngineCore { class Kernel; } }

namespace Corvane { namespace ClientCore {

using EngineCore::String;

class CacheFileEntry;
class CacheFileTable;
class NetworkManager;

class CacheManager
{
public:
                CacheManager            ( );
               ~CacheManager            ( );
                CacheManager            ( const CacheManager & ) = delete;
    CacheManager &operator=             ( const CacheManager & ) = delete;

    void        Init                    ( EngineCore::Kernel *pNewKernel, NetworkManager *pNewNetwork );

    // Folder changes (the root is the pack the client loads, or empty)
    void        BuildCacheFolderPath    ( const String &sFolder );
    void        ResetEntryTable         ( const String &sRoot );
    void        SetCacheFolder          ( const String &sRoot );
    const String &GetCacheFolder        ( ) const                   { return sCacheFolder; }
    const String &GetCacheRoot          ( ) const                   { return sCacheRoot; }
    void        SetConfiguredFolder     ( const String &s )         { sConfiguredFolder = s; }

    // Files
    String      BuildLocalFileName      ( const String &sName ) const;
    CacheFileEntry *CreateEntry         ( const String &sName );    // null without a table
    CacheFileEntry *FindEntry           ( const String &sName ) const;
    void        AddFile                 ( const String &sCacheName, const String &sURL, const String &sCookie,
                                          const String &sPostData, bool bStream, bool bNoName );
    float       GetFileStatus           ( const String &sName, bool bLoadPack );   // -1 unknown, 1 complete
    static float GetFileStatusCallback  ( const String &sName, void *pCacheManager );
    uint16_t    GetFileDataOffset       ( const String &sName ) const;             // 0 without an entry

    // Emptying
    void        Empty                   ( );                        // every file and folder in the cache folder
    void        DeleteAllFiles          ( );                        // every file in the cache folder

    // Switches
    void        SetEmptyOnChange        ( bool b )                  { bEmptyOnChange = b; }
    bool        GetEmptyOnChange        ( ) const                   { return bEmptyOnChange; }
    void        SetCheckHeaders         ( bool b )                  { bCheckHeaders = b; }     // the client's reuse switch
    bool        GetCheckHeaders         ( ) const                   { return bCheckHeaders; }
    void        SetLoadPacks            ( bool b )                  { bLoadPacks = b; }        // the client's alternative-status switch
    bool        GetLoadPacks            ( ) const                   { return bLoadPacks; }
    uint32_t    GetDayOfYear            ( ) const                   { return iDayOfYear; }
    CacheFileTable *GetEntryTable       ( ) const                   { return pTable; }

private:
    bool        IsInsideCacheFolder     ( const String &sPath ) const;
    void        CreateCacheFolder       ( );
    static void EndWithSeparator        ( String &s );

    NetworkManager         *pNetwork                = nullptr;
    EngineCore::Kernel     *pKernel                 = nullptr;
    CacheFileTable         *pTable                  = nullptr;      // owned
    String                  sCacheFolder;                           // ends with a backslash
    String                  sCacheRoot;
    String                  sConfiguredFolder;
    bool                    bFolderCreated          = false;
    bool                    bCheckHeaders           = true;
    bool                    bEmptyOnChange          = false;
    std::mutex              oLock;                                  // guards the table replacement
    uint32_t                iDayOfYear              = 0;
    bool                    bLoadPacks              = true;
};

}} // namespace Corvane::ClientCore
