#pragma once
// One opened game pack: a 25-byte header at a start offset, an entry table scrambled with the
// header's check value, and a data region of scrambled, checksummed and mostly compressed entries.
// Entries are found by the CRC-32 of their name. The pack comes from a file or from memory; the
// native plug-ins it carries are checked against their signatures and extracted on load.

#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/ProgressData.h"
#include "EngineCore/LowLevel/Core/StaticString.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Thread.h"

#include <cstdint>
#include <cstdio>

namespace Corvane { namespace EngineCore {

// One record of a pack's entry table (the strings and the buffer stay empty in the reader).
struct PakFileEntry
{
                    PakFileEntry    ( )                             { }
                    PakFileEntry    ( const PakFileEntry &o )       { *this = o; }
    PakFileEntry   &operator=       ( const PakFileEntry &o );      // copies strings, words, flags and the buffer's bytes

    String      sName;
    String      sExtra;                                         // left empty
    Buffer      oData;                                          // left empty
    uint32_t    iDataOffset         = 0;                        // from the start of the data region
    uint32_t    iStoredSize         = 0;
    uint32_t    iUnpackedSize       = 0;
    uint32_t    iChecksum           = 0;                        // CRC-32 of the unscrambled stored bytes
    uint32_t    iReserved           = 0;
    uint16_t    iFlags              = 0;
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::PakFileEntry);

namespace Corvane { namespace EngineCore {

class PakFile : public ProgressData
{
public:
    // Format constants
    static constexpr uint32_t iHeaderSize           = 25;
    static constexpr uint32_t kTagLength            = 8;
    static constexpr uint32_t kRecordFixedSize      = 22;           // a record is name length + 22 bytes
    static constexpr uint32_t kRawScrambledSize     = 4096;         // raw entries are scrambled this far
    static constexpr uint32_t kChunkSize            = 0x80000;      // validation reads 512 KiB at a time
    static constexpr uint8_t  kLatestVersion        = 6;
    static constexpr uint16_t kFlagContentChecksum  = 0x04;         // the data checksum identifies the content
    static constexpr uint16_t kFlagInMemory         = 0x10;         // stored bytes come from the memory copy

    typedef EngineCore::PakFileEntry PakFileEntry;                 // one record of the entry table

    // Settings. The two constants only obfuscate: trust in plug-ins comes from signatures alone.
    static uint32_t iAlternateKindConstant;                         // added to the table CRC-32 of alternate packs
    static uint32_t iSignatureMask;                                 // ANDed into the signature scrambling key
    static uint32_t iMaxUnpackedSize;                               // larger entries are not read (default 1 GiB)
    static bool     bAllowUnsignedPlugins;                          // development only: lenient plug-in checks
    static bool     bEnablePluginsExtraction;                       // true at start
    static bool     bEnableExternalPlugins;                         // false at start
    static void     EnablePluginsExtraction ( bool b )              { bEnablePluginsExtraction = b; }
    static bool     PluginsExtractionEnabled( )                     { return bEnablePluginsExtraction; }
    static void     EnableExternalPlugins   ( bool b )              { bEnableExternalPlugins = b; }
    static bool     ExternalPluginsEnabled  ( )                     { return bEnableExternalPlugins; }
    // Plug-in files whose content a verified signature group covered (any pack read so far): only
    // such a file may be loaded as code
    static bool     IsVerifiedPluginFile    ( const String &sPath );    // the file on disk has such content
    static void     ForgetVerifiedPluginFiles( );

    // Lifetime
                PakFile             ( );
               ~PakFile             ( ) override;
    bool        LoadPakFile         ( String &sPath, bool bAlternateKind, String *pGameName, String sGameExtension,
                                      uint32_t iStartOffset, String *pPluginFolder, bool bKeepInMemory );
    bool        LoadPakFile         ( Buffer &oSource, bool bAlternateKind, String *pGameName, String sGameExtension,
                                      uint32_t iStartOffset, String *pPluginFolder );
    // The same from a file already open for reading (a file opened as its check found it), named
    // sName; the pack takes the descriptor over, also when it fails
    bool        LoadPakFile         ( int iFile, const String &sName, bool bAlternateKind, String *pGameName, String sGameExtension,
                                      uint32_t iStartOffset, String *pPluginFolder, bool bKeepInMemory );
    void        Close               ( );                            // leaves the file manager, drops the entries

    // Soundness check of a pack on disk, without loading it
    static bool IsValid             ( const String &sPath, bool bAlternateKind, uint32_t iStartOffset, bool bCheckEntries );
    static bool IsValid             ( FILE *pFile, bool bAlternateKind, uint32_t iStartOffset, bool bCheckEntries );

    // Reading entries (offset and length 0: whole, checked and decompressed; else stored bytes)
    bool        OpenFile            ( const String &sName, Buffer *pOut, uint32_t &iSize, uint32_t iOffset, uint32_t iLength );
    bool        StaticOpenFile      ( const StaticString<1024, 0> &sName, Buffer *pScratch, Buffer *pOut, uint32_t iOffset, uint32_t iLength ); // no allocation
    uint32_t    GetCRCFile          ( const String &sName );        // 0 when absent or without flag 0x04
    bool        GetLengthFile       ( const String &sName, uint32_t &iStoredSize, uint32_t &iUnpackedSize );
    static void ConvertToValidFileName( String &sName );            // "\\" to "/", one trailing "/" dropped

    // Entries
    uint32_t    GetFileCount        ( ) const                       { return oEntries.GetCount(); }
    PakFileEntry *GetPakFileEntry   ( uint32_t iKey )               { return oEntries.Get(iKey); }
    PakFileEntry *GetPakFileEntryAt ( uint32_t i )                  { return oEntries.GetAt(i); }   // ascending key order
    const String &GetFileNameAt     ( uint32_t i ) const            { return oEntries.GetAt(i)->sName; }

    // State
    void        SetUsePakSystem     ( bool b )                      { bUsePack = b; }
    bool        IsUsingPakSystem    ( ) const                       { return bUsePack; }
    bool        HasPlugins          ( ) const                       { return bHasPlugins; }
    uint8_t     GetVersion          ( ) const                       { return iVersion; }
    bool        CompareCRC          ( uint32_t iValue ) const;      // equals the check value
    uint32_t    GetStartOffset      ( ) const                       { return iStartOffset; }
    uint64_t    GetDataOffset       ( ) const                       { return iDataOffset; }
    uint64_t    GetSourceSize       ( ) const                       { return iSourceSize; }
    const String &GetPakFileName    ( ) const                       { return sPakFileName; }
    void        SetPakFileName      ( const String &s )             { sPakFileName = s; }
    const String &GetFriendlyName   ( ) const                       { return sFriendlyName; }
    void        SetFriendlyName     ( const String &s )             { sFriendlyName = s; }
    bool        IsFileOpen          ( ) const                       { return pFile != nullptr; }

private:
    void        Reset               ( );
    bool        LoadOpened          ( bool bAlternateKind, String *pGameName, const String &sGameExtension,
                                      uint32_t iStartOffset, String *pPluginFolder, bool bKeepInMemory );   // from pFile
    bool        LoadTable           ( Buffer &oTable, uint32_t iCheck, uint32_t iCount, uint32_t iHeaderDataOffset, uint64_t iPackSize,
                                      bool bAlternateKind, bool bInMemory, String *pGameName, const String &sGameExtension,
                                      Array<uint32_t, 0> &aManifests );
    PakFileEntry *FindEntry         ( const String &sName, bool bRetryConverted );
    bool        ReadStored          ( const PakFileEntry &e, uint32_t iOffset, uint32_t iCount, uint8_t *pTarget ); // as stored
    bool        ReadWhole           ( const PakFileEntry &e, Buffer &oScratch, Buffer &oOut, bool bLog );
    void        Unscramble          ( uint8_t *p, uint32_t n, const PakFileEntry &e, uint32_t iFirst, uint32_t iLimit ) const;
    bool        Decompress          ( const uint8_t *pSource, uint32_t iSourceSize, uint8_t *pTarget, uint32_t iCapacity, uint32_t iExpected ) const;
    uint8_t     GetRules            ( ) const                       { return iVersion > kLatestVersion ? kLatestVersion : iVersion; }

    // Plug-ins
    void        ExtractPlugins      ( bool bAlternateKind, const String &sGamePrefix, const String *pGameName,
                                      String &sPluginFolder, const Array<uint32_t, 0> &aManifests );
    static void RecordVerifiedPluginContent( const Buffer &oContent );
    bool        CheckPluginSignature( const Buffer &oManifest, uint32_t iEnd, bool bAlternateKind, Array<uint32_t, 0> &aSignedKeys,
                                      IntegerHashTable<String, 0> &oDigests );   // digests by key, empty when unreadable
    uint32_t    ReadGameNetworkID   ( const String &sGameEntry );
    void        RemoveEntries       ( const Array<uint32_t, 0> &aKeys );  // keys in ascending order

    FILE       *pFile               = nullptr;
    uint8_t     iVersion            = kLatestVersion;
    uint8_t     aKey[4]             = { 0, 0, 0, 0 };
    uint32_t    iStartOffset        = 0;
    uint64_t    iDataOffset         = 0;                            // start offset + header's data offset
    uint64_t    iSourceSize         = 0;                            // the file, or the buffer from the start offset on
    bool        bUsePack            = false;
    bool        bHasPlugins         = false;
    IntegerHashTable<PakFileEntry, 0> oEntries;
    String      sPakFileName;
    String      sFriendlyName;
    Buffer      oMemoryCopy;                                        // the data region when held in memory
    Thread::Mutex oReadLock;                                        // used when no file manager exists
    Buffer      oScratch;                                           // OpenFile's stored bytes, reused
    Thread::Mutex oScratchLock;                                     // one OpenFile at a time uses oScratch
    static constexpr uint32_t kScratchKept = 4u << 20;              // larger scratch blocks are freed after use
};

}} // namespace Corvane::EngineCore
