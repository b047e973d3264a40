#pragma once
// A file read or written wholly in memory. Opening for load fills the stream from the first source
// that has the path (preloaded files, packs, download cache, disk, work path, shorter tails under
// the work path); opening for save starts an empty stream that Close writes in one go. Large
// media may be streamed: the file manager's thread appends further chunks under the file's lock.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Thread.h"

#include <atomic>
#include <cstdint>

namespace Corvane { namespace EngineCore {

class FileManager;
class Vector2;
class Vector3;
class Quaternion;
class GFXColor;
class Wave;

class File
{
public:
    // Download cache hooks, set by the cache manager
    typedef bool (*OpenCacheFileCallback)   ( String &sPath, Buffer &oStream, float &fProgress, uint32_t &iStreamOffset, uint32_t &iFileSize, void *pOwner );
    typedef bool (*CloseCacheFileCallback)  ( const String &sPath, void *pOwner );

    // Stream flags
    static constexpr uint8_t kStreamFlagStreaming   = 0x01;         // more data to come
    static constexpr uint8_t kStreamFlagPack        = 0x02;         // source: a pack entry
    static constexpr uint8_t kStreamFlagDisk        = 0x04;         // source: a disk file
    static constexpr uint8_t kStreamFlagCache       = 0x08;         // source: the download cache

    // What a load may take from the disk besides the cache's own files
    enum DiskAccess : uint8_t
    {
        kDiskAny        = 0,                                        // the path as given, then under the work path
        kDiskNone       = 1,                                        // no disk read of the path (names from scripts)
        kDiskNoLinks    = 2,                                        // an absolute path holding no link, opened without following any
    };

    struct Section
    {
        uint32_t    iStart          = 0;                            // position of the 32-bit size field
        uint32_t    iSize           = 0;                            // bytes after the size field
    };

    // Lifetime
                File                ( );
               ~File                ( );
                File                ( const File & )                = delete;
    File       &operator=           ( const File & )                = delete;

    // Opening and closing
    bool        OpenForLoad         ( const char *pPath, bool bBinary, const char *pSeparators = "", bool bSkipSeparators = true, String *pUnused = nullptr, bool bStreaming = false,
                                      DiskAccess eDisk = kDiskAny );
    bool        OpenForSave         ( const char *pPath, bool bBinary, uint32_t iSizeHint = 0 );
    void        Close               ( );                            // a saved file reaches the disk here
    void        Discard             ( );                            // closes a file opened for saving without writing it

    // Queries
    bool        IsOpen              ( ) const                       { return bOpen; }
    bool        IsStreaming         ( ) const                       { return (iStreamFlags.load(std::memory_order_acquire) & kStreamFlagStreaming) != 0; }
    bool        IsBinary            ( ) const                       { return bBinary; }
    const String &GetFilePath       ( ) const                       { return sPath; }
    uint32_t    GetFileSize         ( ) const                       { return iFileSize; }
    Buffer     &GetStream           ( )                             { return oStream; }
    bool        LockStream          ( bool bLock );                 // takes or releases the file's lock; true
    static uint32_t GetCRC          ( const char *pPath );          // checksum stored in the packs, 0 when none

    // Cache hooks
    // The stream worker reads these while the main thread sets them: a hook is set after its owner
    // and cleared before it, and a reader takes the hook once, then its owner.
    static void SetOpenCacheFileCallback ( OpenCacheFileCallback p, void *pOwner );
    static void SetCloseCacheFileCallback( CloseCacheFileCallback p, void *pOwner );
    static OpenCacheFileCallback  GetOpenCacheFileCallback  ( void *&pOwner );
    static CloseCacheFileCallback GetCloseCacheFileCallback ( void *&pOwner );

    // Cursor
    uint32_t    GetLength           ( ) const                       { return oStream.GetDataSize(); }
    uint32_t    GetOffset           ( ) const                       { return iCursor; }
    void        Goto                ( uint32_t iOffset );
    void        Forward             ( uint32_t n );                 // not beyond the stream's size
    void        Backward            ( uint32_t n );                 // not below 0
    uint8_t     GetLastByteRead     ( ) const                       { return iLastByteRead; }

    // Raw and compressed blocks
    void        WriteBuffer         ( const void *pData, uint32_t iElementSize, uint32_t iCount );
    void        ReadBuffer          ( void *pTarget, uint32_t iElementSize, uint32_t iCount );
    void        WriteCompressedBuffer( const void *pData, uint32_t iElementSize, uint32_t iCount );
    void        ReadCompressedBuffer( void *pTarget, uint32_t iElementSize, uint32_t iCount );

    // Values (binary: little-endian; text: printf forms)
    File       &operator<<          ( signed char v );
    File       &operator<<          ( unsigned char v );
    File       &operator<<          ( short v );
    File       &operator<<          ( unsigned short v );
    File       &operator<<          ( int v );
    File       &operator<<          ( unsigned int v );
    File       &operator<<          ( float v );
    File       &operator<<          ( const String &v );
    File       &operator<<          ( const Vector2 &v );
    File       &operator<<          ( const Vector3 &v );
    File       &operator<<          ( const Quaternion &v );
    File       &operator<<          ( const GFXColor &v );
    File       &operator<<          ( const Wave &v );
    File       &operator<<          ( const FileUtils::FileTime &v );
    File       &operator>>          ( signed char &v );
    File       &operator>>          ( unsigned char &v );           // this one and the next three: inline in binary streams
    File       &operator>>          ( short &v );
    File       &operator>>          ( unsigned short &v );
    File       &operator>>          ( int &v );
    File       &operator>>          ( unsigned int &v );
    File       &operator>>          ( float &v );
    File       &operator>>          ( String &v );                  // GetSecureString with no limit
    File       &operator>>          ( Vector2 &v );
    File       &operator>>          ( Vector3 &v );
    File       &operator>>          ( Quaternion &v );
    File       &operator>>          ( GFXColor &v );
    File       &operator>>          ( Wave &v );
    File       &operator>>          ( FileUtils::FileTime &v );
    File       &GetSecureString     ( String &sTarget, uint32_t iMaxLength );  // longer texts leave the target empty

    // Sections: a 32-bit size patched when the section ends, so that readers can skip it
    bool        BeginWriteSection   ( );
    bool        EndWriteSection     ( );
    bool        BeginReadSection    ( );
    bool        EndReadSection      ( );                            // lands at the section's end
    uint32_t    GetCurrentSectionSize( ) const                      { return aSections.IsEmpty() ? 0 : aSections.GetLast().iSize; }

    // Bounded reads of outside data: what is left before the end of the innermost open section (or
    // of the stream), a section opened only when its size fits there, a text only when it fits
    uint32_t    GetReadBytesLeft    ( ) const;                      // inline
    bool        TryBeginReadSection ( );                            // false, cursor unchanged, when it cannot open
    bool        GetBoundedString    ( String &sTarget );            // false, target empty, when the length runs past the end

    // Reads that ran past the end of the stream (or met corrupt data) gave zeros or empty values
    // and raised this flag; it stays raised until the file is opened again
    bool        HasReadError        ( ) const                       { return bReadError; }
    void        ClearReadError      ( )                             { bReadError = false; }

    // Hooks of the download cache
    static std::atomic<OpenCacheFileCallback>   pOpenCacheFileCallback;
    static std::atomic<void *>                  pOpenCacheFileCallbackOwner;
    static std::atomic<CloseCacheFileCallback>  pCloseCacheFileCallback;
    static std::atomic<void *>                  pCloseCacheFileCallbackOwner;

private:
    friend class FileManager;                                       // the stream pass fills streamed files

    bool        LoadFromDisk        ( const String &sDiskPath, bool bStreaming );   // first chunk when streaming
    void        HandOverToKeepStore ( );                            // client mode: feed the file manager's entry

    // Value encoding at the cursor
    void        WriteRaw            ( const void *p, uint32_t n );  // overwrites or extends, advances
    bool        ReadRaw             ( void *p, uint32_t n );        // wholly inside the stream, else zeros and the read error
    const uint8_t *InlineBytes      ( uint32_t n ) const            { return bBinary && iCursor <= oStream.GetDataSize() && n <= oStream.GetDataSize() - iCursor ? oStream.GetData(iCursor) : nullptr; }
    File       &ReadU8              ( unsigned char &v );           // the out-of-line forms: text mode, the end of the stream
    File       &ReadU16             ( unsigned short &v );
    File       &ReadU32             ( unsigned int &v );
    File       &ReadF32             ( float &v );
    void        WriteText           ( const char *pFormat, ... ) __attribute__((format(printf, 2, 3)));
    bool        ReadTextNumber      ( bool bFloat, int &iValue, float &fValue ); // "%d" or "%f" from the cursor
    uint8_t     ReadByte            ( );                            // single-byte read in either mode
    void        ReadText            ( String &sTarget );            // text mode string token

    Buffer      oStream;
    String      sPath;                                              // path in use (may be replaced by the lookup)
    String      sRequestedPath;                                     // path given to OpenForLoad
    uint32_t    iCursor             = 0;
    uint32_t    iStreamOffset       = 0;                            // streaming: next source position
    uint32_t    iFileSize           = 0;                            // size of the whole file
    bool        bBinary             = false;
    bool        bOpen               = false;
    bool        bOpenedFromCache    = false;
    bool        bOpenedForLoad      = false;
    bool        bSkipSeparators     = true;
    uint8_t     iLastByteRead       = 0;
    bool        bReadError          = false;
    DiskAccess  eDiskAccess         = kDiskAny;                     // of the current load, also for the stream's later chunks
    String      sSeparators;
    Array<Section, 32> aSections;
    Thread::Mutex oLock;                                            // guards the stream while it is streamed
    std::atomic<uint8_t> iStreamFlags { 0 };                         // also changed by the file manager's thread
};

// The common case of the most frequent reads, kept inline: a binary stream that holds the value.
inline File &File::operator>>( unsigned char &v )
{
    const uint8_t *p = InlineBytes(1);
    if (p == nullptr) return ReadU8(v);
    v = iLastByteRead = p[0];
    ++iCursor;
    return *this;
}

inline File &File::operator>>( unsigned short &v )
{
    const uint8_t *p = InlineBytes(2);
    if (p == nullptr) return ReadU16(v);
    v = uint16_t(p[0] | (p[1] << 8));
    iCursor += 2;
    return *this;
}

inline File &File::operator>>( unsigned int &v )
{
    const uint8_t *p = InlineBytes(4);
    if (p == nullptr) return ReadU32(v);
    v = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    iCursor += 4;
    return *this;
}

inline File &File::operator>>( float &v )
{
    const uint8_t *p = InlineBytes(4);
    if (p == nullptr) return ReadF32(v);
    const uint32_t i = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    __builtin_memcpy(&v, &i, 4);
    iCursor += 4;
    return *this;
}

inline uint32_t File::GetReadBytesLeft( ) const
{
    uint64_t iEnd = oStream.GetDataSize();
    if (!aSections.IsEmpty())
    {
        const Section &o = aSections.GetLast();
        const uint64_t iSectionEnd = uint64_t(o.iStart) + 4 + o.iSize;
        if (iSectionEnd < iEnd) iEnd = iSectionEnd;
    }
    return iCursor < iEnd ? uint32_t(iEnd - iCursor) : 0;
}

}} // namespace Corvane::EngineCore
