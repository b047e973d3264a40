// File: a file read or written wholly in memory and its source chain (preloads, packs, cache,
// disk); then cursor moves, typed values in binary and text form, sections and compressed blocks.
// Binary values are little-endian and unaligned, composed byte by byte; every read is checked
// against what is left of the stream and gives zeros (raising the read error) instead of reading
// past it.

#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Core/Wave.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"
#include "Platform/Posix/FileSystem_Posix.h"

#include <zlib.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Corvane { namespace EngineCore {

std::atomic<File::OpenCacheFileCallback>    File::pOpenCacheFileCallback        { nullptr };
std::atomic<void *>                         File::pOpenCacheFileCallbackOwner   { nullptr };
std::atomic<File::CloseCacheFileCallback>   File::pCloseCacheFileCallback       { nullptr };
std::atomic<void *>                         File::pCloseCacheFileCallbackOwner  { nullptr };

void File::SetOpenCacheFileCallback( OpenCacheFileCallback p, void *pOwner )
{
    pOpenCacheFileCallback.store(nullptr, std::memory_order_release);
    pOpenCacheFileCallbackOwner.store(p ? pOwner : nullptr, std::memory_order_release);
    pOpenCacheFileCallback.store(p, std::memory_order_release);
}

void File::SetCloseCacheFileCallback( CloseCacheFileCallback p, void *pOwner )
{
    pCloseCacheFileCallback.store(nullptr, std::memory_order_release);
    pCloseCacheFileCallbackOwner.store(p ? pOwner : nullptr, std::memory_order_release);
    pCloseCacheFileCallback.store(p, std::memory_order_release);
}

File::OpenCacheFileCallback File::GetOpenCacheFileCallback( void *&pOwner )
{
    const OpenCacheFileCallback p = pOpenCacheFileCallback.load(std::memory_order_acquire);
    pOwner = p ? pOpenCacheFileCallbackOwner.load(std::memory_order_acquire) : nullptr;
    return p;
}

File::CloseCacheFileCallback File::GetCloseCacheFileCallback( void *&pOwner )
{
    const CloseCacheFileCallback p = pCloseCacheFileCallback.load(std::memory_order_acquire);
    pOwner = p ? pCloseCacheFileCallbackOwner.load(std::memory_order_acquire) : nullptr;
    return p;
}

namespace {

FileManager *GetFileManager( )                  { return Kernel::GetInstance()->pFileManager; }

bool IsPathSeparator( char c )                  { return c == '/' || c == '\\'; }

// Position of the first occurrence of the needle in the text (case-sensitive), or -1.
int64_t FindText( const String &sText, const String &sNeedle )
{
    if (sNeedle.IsEmpty() || sText.GetLength() < sNeedle.GetLength()) return -1;
    const char *p = std::strstr(sText.GetSafeBuffer(), sNeedle.GetSafeBuffer());
    return p ? int64_t(p - sText.GetSafeBuffer()) : -1;
}

String Tail( const String &sText, uint32_t iFrom )
{
    String s;
    if (iFrom < sText.GetLength()) s.AddData(sText.GetLength() - iFrom, sText.GetBuffer() + iFrom);
    return s;
}

} // namespace

File::File( )
{
}

File::~File( )
{
    Close();
}

// ---------------------------------------------------------------------------------------------
// Opening for load

bool File::LoadFromDisk( const String &sDiskPath, bool bStreaming )
{
    // A regular file: open, fstat, positioned reads, close. Anything else is sized by its path and
    // read as a stream.
    uint64_t iSize = 0;
    FILE *pStream = nullptr;
    const bool bNoLinks = eDiskAccess == kDiskNoLinks;
    const int iFile = bNoLinks ? FileSystem_Posix::OpenFileNoFollow(sDiskPath.GetSafeBuffer()) : FileSystem_Posix::OpenRead(sDiskPath.GetSafeBuffer());
    if (iFile < 0 || !FileSystem_Posix::GetRegularFileSize(iFile, iSize))
    {
        FileSystem_Posix::Close(iFile);
        if (bNoLinks) return false;
        FileSystem_Posix::Info oInfo;
        if (!FileSystem_Posix::GetInfo(sDiskPath.GetSafeBuffer(), oInfo, true) || oInfo.bDirectory) return false;
        pStream = FileSystem_Posix::Open(sDiskPath.GetSafeBuffer(), "rb");
        if (pStream == nullptr) return false;
        iSize = oInfo.iSize;
    }
    if (iSize > 0xFFFFFFFFull)
    {
        if (pStream) std::fclose(pStream); else FileSystem_Posix::Close(iFile);
        return false;
    }

    FileManager *pManager = GetFileManager();
    const uint32_t iDiskSize = uint32_t(iSize);
    const uint32_t iMaxStream = pManager ? pManager->GetMaxStreamSize() : 0;
    uint32_t iLength = iDiskSize;
    if (bStreaming && iMaxStream != 0 && iLength > iMaxStream) iLength = iMaxStream;

    // An empty file is found and opened with an empty stream.
    bool bOk = true;
    oStream.Empty(false);
    if (pStream)
    {
        if (iLength > 0) bOk = oStream.LoadFromFile(pStream, 0, iLength);
        std::fclose(pStream);
    }
    else
    {
        if (iLength > 0) bOk = oStream.LoadFromDescriptor(iFile, iSize, 0, iLength);
        FileSystem_Posix::Close(iFile);
    }
    if (!bOk) return false;

    if (!bStreaming)
    {
        iFileSize = oStream.GetDataSize();
        return true;
    }
    iFileSize = iDiskSize;
    iStreamFlags = uint8_t((iStreamFlags | kStreamFlagStreaming | kStreamFlagDisk) & ~(kStreamFlagPack | kStreamFlagCache));
    iStreamOffset += oStream.GetDataSize();
    if (pManager) pManager->AddStreamFile(this);
    return true;
}

bool File::OpenForLoad( const char *pPath, bool bBinaryMode, const char *pSeparatorText, bool bSkip, String *pUnused, bool bStreaming,
                        DiskAccess eDisk )
{
    if (pPath == nullptr || pPath[0] == 0) return false;
    if (bOpen)
    {
        if (IsStreaming()) return true;
        Close();
    }

    // Held for the whole open: once a stream is registered, the file manager's thread only
    // touches the file when it gets this lock.
    oLock.Lock();

    bBinary             = bBinaryMode;
    sSeparators         = pSeparatorText ? pSeparatorText : "";
    bSkipSeparators     = bSkip;
    bOpenedFromCache    = false;
    bOpenedForLoad      = true;
    iLastByteRead       = 0;
    bReadError          = false;
    iCursor             = 0;
    iStreamOffset       = 0;
    iFileSize           = 0;
    iStreamFlags        = 0;
    eDiskAccess         = eDisk;
    sPath               = pPath;
    sRequestedPath      = pPath;
    oStream.Empty(false);

    FileManager *pManager = GetFileManager();
    const uint32_t iMaxStream = pManager ? pManager->GetMaxStreamSize() : 0;
    bool bLoadedFromSource = false;                                 // pack or disk: a candidate for the keep store

    // 1. Files preloaded by the file manager: served whole, also when streaming was asked for,
    // since such a file is never marked as streaming and a first chunk alone would cut it short.
    if (pManager && pManager->OpenPreloadedFile(sPath, oStream, 0, 0))
    {
        iFileSize = oStream.GetDataSize();
        bOpen = true;
    }

    // 2. The open packs, the last added first.
    if (!bOpen && pManager && pManager->OpenFileInPackFile(sPath, oStream, iFileSize, pUnused, bStreaming ? iStreamOffset : 0, bStreaming ? iMaxStream : 0))
    {
        bOpen = true;
        bLoadedFromSource = true;
        if (bStreaming)
        {
            iStreamFlags = uint8_t((iStreamFlags | kStreamFlagStreaming | kStreamFlagPack) & ~(kStreamFlagDisk | kStreamFlagCache));
            iStreamOffset += oStream.GetDataSize();
            pManager->AddStreamFile(this);
        }
    }

    // 3. The download cache.
    void *pCacheOwner = nullptr;
    const OpenCacheFileCallback pOpenCache = bOpen ? nullptr : GetOpenCacheFileCallback(pCacheOwner);
    if (pOpenCache)
    {
        const String sAsked(sPath);
        float fProgress = bStreaming ? 0.0f : 1.0f;
        if (pOpenCache(sPath, oStream, fProgress, iStreamOffset, iFileSize, pCacheOwner))
        {
            bOpen = true;
            iStreamFlags = uint8_t(bStreaming ? (iStreamFlags | kStreamFlagStreaming) : (iStreamFlags & ~kStreamFlagStreaming));
            if (fProgress > 0.0f)
            {
                if (sPath == sAsked)
                {
                    // The cache filled the stream itself.
                    iStreamFlags = uint8_t((iStreamFlags | kStreamFlagCache) & ~kStreamFlagDisk);
                }
                else
                {
                    // The cache named the local file that holds the bytes.
                    bool bWorked = false;
                    if (pManager && pManager->OpenPreloadedFile(sPath, oStream, iStreamOffset, bStreaming ? iMaxStream : 0))
                    {
                        iFileSize = oStream.GetDataSize();
                        bWorked = true;
                    }
                    else if (FileUtils::FileExists(sPath))
                    {
                        FileSystem_Posix::Info oInfo;
                        FILE *f = FileSystem_Posix::Open(sPath.GetSafeBuffer(), "rb");
                        if (f && FileSystem_Posix::GetInfo(sPath.GetSafeBuffer(), oInfo, true) && oInfo.iSize <= 0xFFFFFFFFull)
                        {
                            // Nothing past the cache header is an empty file, not a failed read
                            oStream.Empty(false);
                            bWorked = oInfo.iSize == iStreamOffset || oStream.LoadFromFile(f, iStreamOffset, bStreaming ? iMaxStream : 0);
                            if (bWorked)
                            {
                                const uint32_t iDisk = uint32_t(oInfo.iSize);
                                iFileSize = bStreaming ? (iDisk > iStreamOffset ? iDisk - iStreamOffset : 0) : oStream.GetDataSize();
                            }
                        }
                        if (f) std::fclose(f);
                    }
                    iStreamFlags = bWorked ? uint8_t(iStreamFlags | kStreamFlagDisk | kStreamFlagCache)
                                           : uint8_t(iStreamFlags & ~(kStreamFlagDisk | kStreamFlagCache));
                    bOpen = bWorked || bStreaming;
                    if (!bOpen) sPath = sAsked;     // never the cache's own file, header and all, from the disk
                }
            }
            if (bStreaming)
            {
                iStreamOffset += oStream.GetDataSize();
                if (pManager) pManager->AddStreamFile(this);
            }
        }
        bOpenedFromCache = bOpen;
    }

    // 4. The disk, as given.
    if (!bOpen && eDisk != kDiskNone && FileUtils::FileExists(sPath) && LoadFromDisk(sPath, bStreaming))
    {
        bOpen = true;
        bLoadedFromSource = true;
    }

    // 5 and 6. Under the work path: the path itself, or shorter tails of what follows the work
    // path. Only confined relative names fall back, so that a fallback never leaves the work path.
    const String &sWork = Kernel::GetInstance()->GetWorkPath();
    if (!bOpen && !sWork.IsEmpty() && eDisk == kDiskAny)
    {
        const int64_t iAt = FindText(sPath, sWork);
        if (iAt < 0)
        {
            const String sCandidate = sWork + sPath;
            if (FileUtils::IsConfinedName(sPath.GetBuffer(), sPath.GetLength()) && FileUtils::FileExists(sCandidate) && LoadFromDisk(sCandidate, bStreaming))
            {
                sPath = sCandidate;
                bOpen = true;
                bLoadedFromSource = true;
            }
        }
        else
        {
            String sRest = Tail(sPath, uint32_t(iAt) + sWork.GetLength());
            for (;;)
            {
                uint32_t i = 0;
                while (i < sRest.GetLength() && !IsPathSeparator(sRest.GetAt(i))) ++i;
                if (i >= sRest.GetLength()) break;
                sRest = Tail(sRest, i + 1);
                if (sRest.IsEmpty() || !FileUtils::IsConfinedName(sRest.GetBuffer(), sRest.GetLength())) continue;
                const String sCandidate = sWork + sRest;
                if (FileUtils::FileExists(sCandidate) && LoadFromDisk(sCandidate, bStreaming))
                {
                    sPath = sCandidate;
                    bOpen = true;
                    bLoadedFromSource = true;
                    break;
                }
            }
        }
    }

    // 7. Client mode: a whole file read from a pack or the disk also fills the file manager's
    // entry of that name, so that the next open is served from memory. A streamed first chunk is
    // not the file and is never handed over.
    if (bOpen && bLoadedFromSource && !IsStreaming() && pManager && pManager->GetMaxKeepSize() != 0 && Kernel::GetInstance()->GetMode() == Kernel::kModeClient)
        pManager->KeepLoadedFile(sPath, oStream);

    const bool bResult = bOpen;
    oLock.Unlock();
    return bResult;
}

// ---------------------------------------------------------------------------------------------
// Opening for save and closing

bool File::OpenForSave( const char *pPath, bool bBinaryMode, uint32_t iSizeHint )
{
    if (bOpen) Close();
    oLock.Lock();
    bBinary             = bBinaryMode;
    bOpenedForLoad      = false;
    bOpenedFromCache    = false;
    iLastByteRead       = 0;
    bReadError          = false;
    iCursor             = 0;
    iStreamOffset       = 0;
    iFileSize           = 0;
    iStreamFlags        = 0;
    sPath               = pPath ? pPath : "";
    sRequestedPath      = sPath;
    oStream.Empty(false);

    // Reserve the hint, halving it when memory is short: hint, hint / 2, ... hint / 128.
    for (uint32_t iTry = 0; iSizeHint != 0 && oStream.GetCapacity() < iSizeHint && iTry < 8; ++iTry)
    {
        if (oStream.Reserve(iSizeHint)) break;
        iSizeHint /= 2;
    }

    if (!sPath.IsEmpty())
    {
        if (FileManager *pManager = GetFileManager()) pManager->RemovePreloadedFile(sPath);
        // Probe only: the disk file is replaced when Close writes the stream, never emptied here.
        bOpen = FileUtils::FileWritable(FileUtils::kPool0, sPath);
    }
    const bool bResult = bOpen;
    oLock.Unlock();
    return bResult;
}

void File::Close( )
{
    if (!bOpen) return;
    // Unregistered first, also when the stream has just ended (its source bits stay): the file
    // manager's thread may still be in its pass over this file; once this returns it no longer
    // sees the file.
    if (iStreamFlags & (kStreamFlagStreaming | kStreamFlagPack | kStreamFlagDisk | kStreamFlagCache))
    {
        if (FileManager *pManager = GetFileManager()) pManager->RemoveStreamFile(this);
        iStreamFlags = uint8_t(iStreamFlags & ~kStreamFlagStreaming);
    }
    oLock.Lock();
    if (!bOpenedForLoad && !FileUtils::SaveFileBuffer(FileUtils::kPool0, sPath, oStream))
        Log::WarningF(3, "Could not write file '%s'", sPath.GetSafeBuffer());
    oStream.Empty(true);
    void *pCloseOwner = nullptr;
    const CloseCacheFileCallback pCloseCache = bOpenedFromCache ? GetCloseCacheFileCallback(pCloseOwner) : nullptr;
    if (pCloseCache) pCloseCache(sPath, pCloseOwner);
    bOpen = false;
    aSections.RemoveAll(true, true);
    oLock.Unlock();
}

void File::Discard( )
{
    // An unfinished save leaves the file on disk as it was.
    if (bOpen) bOpenedForLoad = true;
    Close();
}

bool File::LockStream( bool bLock )
{
    if (bLock) oLock.Lock();
    else oLock.Unlock();
    return true;
}

uint32_t File::GetCRC( const char *pPath )
{
    FileManager *pManager = GetFileManager();
    if (pManager == nullptr || pPath == nullptr) return 0;
    return pManager->GetCRCInPackFile(String(pPath));
}


// ---- Values and sections -----------------------------------------------------------------------


namespace {

void PutU16( uint8_t *p, uint16_t v )   { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void PutU32( uint8_t *p, uint32_t v )   { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24); }
uint16_t GetU16( const uint8_t *p )     { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t GetU32( const uint8_t *p )     { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
uint32_t FloatBits( float f )           { uint32_t v; std::memcpy(&v, &f, 4); return v; }
float    BitsFloat( uint32_t v )        { float f; std::memcpy(&f, &v, 4); return f; }

} // namespace

// --- Cursor ------------------------------------------------------------------------------------

void File::Goto( uint32_t iOffset )
{
    iCursor = iOffset;
}

void File::Forward( uint32_t n )
{
    const uint64_t iEnd = uint64_t(iCursor) + n;
    iCursor = iEnd > oStream.GetDataSize() ? oStream.GetDataSize() : uint32_t(iEnd);
}

void File::Backward( uint32_t n )
{
    iCursor = n > iCursor ? 0 : iCursor - n;
}

// --- Raw bytes ---------------------------------------------------------------------------------

void File::WriteRaw( const void *p, uint32_t n )
{
    if (n == 0) return;
    const uint64_t iEnd = uint64_t(iCursor) + n;
    if (iEnd > 0xFFFFFFFFull) return;                               // no room left in 32 bits
    // Grow geometrically: without a size hint, value-by-value writes would copy the stream each time
    if (iEnd > oStream.GetCapacity())
    {
        uint64_t iWanted = uint64_t(oStream.GetCapacity()) * 2;
        if (iWanted < iEnd) iWanted = iEnd;
        if (iWanted < 256) iWanted = 256;
        if (iWanted > 0xFFFFFFFFull) iWanted = 0xFFFFFFFFull;
        if (!oStream.Reserve(uint32_t(iWanted))) oStream.Reserve(uint32_t(iEnd));
    }
    // A value that cannot be stored is dropped; the cursor still moves past it
    oStream.WriteDataAt(n, p, iCursor);
    iCursor = uint32_t(iEnd);
}

namespace {

// A read that does not fit in the stream: zeros, the read error, the cursor at the end.
[[gnu::noinline, gnu::cold]] bool FailRead( void *p, uint32_t n, uint32_t iSize, uint32_t &iCursor, bool &bReadError )
{
    std::memset(p, 0, n);
    bReadError = true;
    if (iCursor < iSize) iCursor = iSize;
    return false;
}

// ReadRaw for the fixed widths of binary values: the copy has a constant size and stays inline,
// since a scene or model load reads millions of them.
template<uint32_t N> inline bool ReadFixed( const Buffer &oStream, uint32_t &iCursor, bool &bReadError, uint8_t (&a)[N] )
{
    const uint32_t iSize = oStream.GetDataSize();
    if (iCursor > iSize || N > iSize - iCursor) return FailRead(a, N, iSize, iCursor, bReadError);
    std::memcpy(a, oStream.GetData(iCursor), N);
    iCursor += N;
    return true;
}

} // namespace

bool File::ReadRaw( void *p, uint32_t n )
{
    const uint32_t iSize = oStream.GetDataSize();
    if (iCursor > iSize || n > iSize - iCursor) return FailRead(p, n, iSize, iCursor, bReadError);
    if (n) std::memcpy(p, oStream.GetData(iCursor), n);
    iCursor += n;
    return true;
}

void File::WriteBuffer( const void *pData, uint32_t iElementSize, uint32_t iCount )
{
    if (pData == nullptr || iElementSize == 0 || iCount == 0) return;
    const uint64_t n = uint64_t(iElementSize) * iCount;
    if (n > 0xFFFFFFFFull) return;
    WriteRaw(pData, uint32_t(n));
}

void File::ReadBuffer( void *pTarget, uint32_t iElementSize, uint32_t iCount )
{
    if (pTarget == nullptr || iElementSize == 0 || iCount == 0) return;
    const uint64_t n = uint64_t(iElementSize) * iCount;
    const uint32_t iSize = oStream.GetDataSize();
    const uint32_t iLeft = iCursor < iSize ? iSize - iCursor : 0;
    // Fewer bytes when the stream ends first; the shortfall counts as a read error
    const uint32_t iCopied = n > iLeft ? iLeft : uint32_t(n);
    if (iCopied < n) bReadError = true;
    if (iCopied) std::memcpy(pTarget, oStream.GetData(iCursor), iCopied);
    iCursor += iCopied;
}

// --- Compressed blocks -------------------------------------------------------------------------

void File::WriteCompressedBuffer( const void *pData, uint32_t iElementSize, uint32_t iCount )
{
    const uint64_t n = uint64_t(iElementSize) * iCount;
    uint8_t aLength[4];
    uint8_t *pWork = nullptr;
    const uint64_t iBound = n + n / 1000 + 32;
    if (pData == nullptr || iBound > 0xFFFFFFFFull || !Memory::AllocSizedBlock(uint32_t(iBound), pWork))
    {
        PutU32(aLength, 0);
        WriteRaw(aLength, 4);
        return;
    }
    uLongf iPacked = uLongf(iBound);
    if (compress2(pWork, &iPacked, static_cast<const Bytef *>(pData), uLong(n), 9) != Z_OK)
    {
        Log::Warning(3, "Could not compress a file block");
        iPacked = 0;
    }
    PutU32(aLength, uint32_t(iPacked));
    WriteRaw(aLength, 4);
    WriteRaw(pWork, uint32_t(iPacked));
    Memory::FreeSizedBlock(pWork);
}

void File::ReadCompressedBuffer( void *pTarget, uint32_t iElementSize, uint32_t iCount )
{
    const uint64_t n = uint64_t(iElementSize) * iCount;
    uint8_t aLength[4];
    const bool bHaveLength = ReadRaw(aLength, 4);
    const uint32_t c = GetU32(aLength);
    const uint32_t iSize = oStream.GetDataSize();
    const uint32_t iLeft = iCursor < iSize ? iSize - iCursor : 0;
    const bool bLengthOk = bHaveLength && c <= iLeft;
    bool bOk = bLengthOk;
    if (!bOk) bReadError = true;
    if (pTarget != nullptr && n != 0 && n <= 0xFFFFFFFFull)
    {
        uLongf iUnpacked = uLongf(n);
        if (bOk && uncompress(static_cast<Bytef *>(pTarget), &iUnpacked, oStream.GetData(iCursor), uLong(c)) != Z_OK)
        {
            bOk = false;
            bReadError = true;
        }
        // A corrupt block leaves zeros, never a half-written target
        if (!bOk) std::memset(pTarget, 0, size_t(n));
    }
    // The block is skipped whole even when its contents were unusable
    Forward(bLengthOk ? c : iLeft);
}

// --- Single bytes and text helpers -------------------------------------------------------------

uint8_t File::ReadByte( )
{
    if (!bBinary)
    {
        // Text mode: 255 at the end of the stream, and the cursor stays
        if (iCursor >= oStream.GetDataSize())
        {
            iLastByteRead = 0xFF;
            return 0xFF;
        }
        iLastByteRead = *oStream.GetData(iCursor);
        ++iCursor;
        return iLastByteRead;
    }
    uint8_t b[1];
    ReadFixed(oStream, iCursor, bReadError, b);
    iLastByteRead = b[0];
    return b[0];
}

void File::WriteText( const char *pFormat, ... )
{
    // Room for the longest form: four "%.3f" of -FLT_MAX (44 characters each) and three blanks
    char aText[256];
    va_list args;
    va_start(args, pFormat);
    int n = std::vsnprintf(aText, sizeof(aText), pFormat, args);
    va_end(args);
    if (n <= 0) return;
    if (n >= int(sizeof(aText))) n = int(sizeof(aText)) - 1;
    WriteRaw(aText, uint32_t(n));
}

// Parses one number at the cursor; the parse never looks past the end of the stream.
bool File::ReadTextNumber( bool bFloat, int &iValue, float &fValue )
{
    iValue = 0;
    fValue = 0.0f;
    const uint32_t iSize = oStream.GetDataSize();
    const uint32_t iLeft = iCursor < iSize ? iSize - iCursor : 0;
    char aText[128];
    const uint32_t n = iLeft < sizeof(aText) - 1 ? iLeft : uint32_t(sizeof(aText) - 1);
    if (n) std::memcpy(aText, oStream.GetData(iCursor), n);
    aText[n] = 0;
    int iUsed = 0;
    const int iParsed = bFloat ? std::sscanf(aText, "%f%n", &fValue, &iUsed) : std::sscanf(aText, "%d%n", &iValue, &iUsed);
    if (iParsed != 1)
    {
        iValue = 0;
        fValue = 0.0f;
        bReadError = true;
        return false;
    }
    iCursor += uint32_t(iUsed);
    return true;
}

void File::ReadText( String &sTarget )
{
    const uint32_t iSize = oStream.GetDataSize();
    uint32_t iStart = iCursor < iSize ? iCursor : iSize;
    const uint8_t *p = oStream.GetData(0);
    auto IsSeparator = [this]( uint8_t c ) {
        return c != 0 && !sSeparators.IsEmpty() && std::memchr(sSeparators.GetBuffer(), c, sSeparators.GetLength()) != nullptr;
    };
    // With separators: skip leading ones when asked, then take the token up to the next one
    if (bSkipSeparators)
        while (iStart < iSize && IsSeparator(p[iStart])) ++iStart;
    uint32_t iEnd = iStart;
    while (iEnd < iSize && !IsSeparator(p[iEnd])) ++iEnd;
    if (iEnd > iStart) sTarget.AddData(iEnd - iStart, reinterpret_cast<const char *>(p + iStart));
    iCursor = iEnd;
}

// --- Writing values ----------------------------------------------------------------------------

File &File::operator<<( signed char v )     { return *this << static_cast<unsigned char>(v); }

File &File::operator<<( unsigned char v )
{
    // Text mode writes the character itself; a zero character writes nothing
    if (!bBinary && v == 0) return *this;
    WriteRaw(&v, 1);
    return *this;
}

File &File::operator<<( short v )
{
    if (!bBinary)
    {
        WriteText("%d", int(v));
        return *this;
    }
    return *this << static_cast<unsigned short>(v);
}

File &File::operator<<( unsigned short v )
{
    if (!bBinary)
    {
        WriteText("%d", int(v));
        return *this;
    }
    uint8_t a[2];
    PutU16(a, v);
    WriteRaw(a, 2);
    return *this;
}

File &File::operator<<( int v )             { return *this << static_cast<unsigned int>(v); }

File &File::operator<<( unsigned int v )
{
    if (!bBinary)
    {
        WriteText("%d", int(v));
        return *this;
    }
    uint8_t a[4];
    PutU32(a, v);
    WriteRaw(a, 4);
    return *this;
}

File &File::operator<<( float v )
{
    if (!bBinary)
    {
        WriteText("%.3f", double(v));
        return *this;
    }
    uint8_t a[4];
    PutU32(a, FloatBits(v));
    WriteRaw(a, 4);
    return *this;
}

File &File::operator<<( const String &v )
{
    if (bBinary) *this << static_cast<unsigned int>(v.GetLength());
    WriteRaw(v.GetBuffer(), v.GetLength());
    return *this;
}

File &File::operator<<( const Vector2 &v )
{
    if (!bBinary)
    {
        WriteText("%.3f %.3f", double(v.x), double(v.y));
        return *this;
    }
    return *this << v.x << v.y;
}

File &File::operator<<( const Vector3 &v )
{
    if (!bBinary)
    {
        WriteText("%.3f %.3f %.3f", double(v.x), double(v.y), double(v.z));
        return *this;
    }
    return *this << v.x << v.y << v.z;
}

File &File::operator<<( const Quaternion &v )
{
    if (!bBinary)
    {
        WriteText("%.3f %.3f %.3f %.3f", double(v.x), double(v.y), double(v.z), double(v.w));
        return *this;
    }
    return *this << v.x << v.y << v.z << v.w;
}

File &File::operator<<( const GFXColor &v )
{
    return *this << v.GetR8G8B8A8();
}

File &File::operator<<( const Wave &v )
{
    // The 32-bit shape type is its first byte, its second byte and its upper half
    *this << static_cast<unsigned char>(v.eShapeType) << v.iReserved8 << v.iReserved16;
    return *this << v.fBase << v.fAmplitude << v.fPhase << v.fFrequency;
}

File &File::operator<<( const FileUtils::FileTime &v )
{
    return *this << v.iYear << v.iMonth << v.iDayOfWeek << v.iDay << v.iHour << v.iMinute << v.iSecond << v.iMilliseconds;
}

// --- Reading values ----------------------------------------------------------------------------

File &File::operator>>( signed char &v )    { v = static_cast<signed char>(ReadByte()); return *this; }
File &File::ReadU8( unsigned char &v )      { v = ReadByte(); return *this; }

File &File::operator>>( short &v )
{
    unsigned short u;
    *this >> u;
    v = static_cast<short>(u);
    return *this;
}

File &File::ReadU16( unsigned short &v )
{
    if (!bBinary)
    {
        int i;
        float f;
        ReadTextNumber(false, i, f);
        v = static_cast<unsigned short>(i);
        return *this;
    }
    uint8_t a[2];
    ReadFixed(oStream, iCursor, bReadError, a);
    v = GetU16(a);
    return *this;
}

File &File::operator>>( int &v )
{
    unsigned int u;
    *this >> u;
    v = static_cast<int>(u);
    return *this;
}

File &File::ReadU32( unsigned int &v )
{
    if (!bBinary)
    {
        int i;
        float f;
        ReadTextNumber(false, i, f);
        v = static_cast<unsigned int>(i);
        return *this;
    }
    uint8_t a[4];
    ReadFixed(oStream, iCursor, bReadError, a);
    v = GetU32(a);
    return *this;
}

File &File::ReadF32( float &v )
{
    if (!bBinary)
    {
        int i;
        ReadTextNumber(true, i, v);
        return *this;
    }
    uint8_t a[4];
    ReadFixed(oStream, iCursor, bReadError, a);
    v = BitsFloat(GetU32(a));
    return *this;
}

File &File::operator>>( String &v )         { return GetSecureString(v, 0xFFFFFFFFu); }
File &File::operator>>( Vector2 &v )        { return *this >> v.x >> v.y; }
File &File::operator>>( Vector3 &v )        { return *this >> v.x >> v.y >> v.z; }
File &File::operator>>( Quaternion &v )     { return *this >> v.x >> v.y >> v.z >> v.w; }

File &File::operator>>( GFXColor &v )
{
    unsigned int u;
    *this >> u;
    v.SetR8G8B8A8(u);
    return *this;
}

File &File::operator>>( Wave &v )
{
    unsigned char iShape;
    *this >> iShape >> v.iReserved8 >> v.iReserved16;
    v.eShapeType = static_cast<Wave::ShapeType>(iShape);
    return *this >> v.fBase >> v.fAmplitude >> v.fPhase >> v.fFrequency;
}

File &File::operator>>( FileUtils::FileTime &v )
{
    return *this >> v.iYear >> v.iMonth >> v.iDayOfWeek >> v.iDay >> v.iHour >> v.iMinute >> v.iSecond >> v.iMilliseconds;
}

File &File::GetSecureString( String &sTarget, uint32_t iMaxLength )
{
    sTarget.Empty();
    if (!bBinary)
    {
        ReadText(sTarget);
        return *this;
    }
    unsigned int n;
    *this >> n;
    if (n == 0) return *this;
    // Longer than allowed: refused, the cursor stays at the first character of the text
    if (n > iMaxLength) return *this;
    const uint32_t iSize = oStream.GetDataSize();
    if (iCursor > iSize || n > iSize - iCursor)
    {
        bReadError = true;
        iCursor = iSize;
        return *this;
    }
    sTarget.AddData(n, reinterpret_cast<const char *>(oStream.GetData(iCursor)));
    iCursor += n;
    return *this;
}

// --- Sections ----------------------------------------------------------------------------------

bool File::BeginWriteSection( )
{
    Section oSection;
    oSection.iStart = iCursor;
    oSection.iSize  = 0;
    aSections.Add(oSection);
    const uint8_t aPlaceholder[4] = { 0, 0, 0, 0 };
    WriteRaw(aPlaceholder, 4);
    return true;
}

bool File::EndWriteSection( )
{
    if (aSections.IsEmpty())
    {
        Log::Warning(3, "File section closed without an open section");
        return false;
    }
    const Section oSection = aSections.GetLast();
    aSections.RemoveLast();
    const uint64_t iBody = uint64_t(oSection.iStart) + 4;
    const uint32_t iSize = iCursor > iBody ? uint32_t(iCursor - iBody) : 0;
    uint8_t a[4];
    PutU32(a, iSize);
    iCursor = oSection.iStart;
    WriteRaw(a, 4);
    iCursor = oSection.iStart;
    Forward(4 + iSize);
    return true;
}

bool File::BeginReadSection( )
{
    Section oSection;
    oSection.iStart = iCursor;
    uint8_t a[4];
    ReadFixed(oStream, iCursor, bReadError, a);
    oSection.iSize = GetU32(a);
    aSections.Add(oSection);
    return true;
}

bool File::EndReadSection( )
{
    if (aSections.IsEmpty())
    {
        Log::Warning(3, "File section closed without an open section");
        return false;
    }
    const Section oSection = aSections.GetLast();
    aSections.RemoveLast();
    // The end of the section whatever was consumed; a size that runs past the stream stops at its
    // end (and never wraps back to an earlier position)
    const uint64_t iEnd = uint64_t(oSection.iStart) + 4 + oSection.iSize;
    if (iEnd > oStream.GetDataSize())
    {
        bReadError = true;
        iCursor = oStream.GetDataSize();
    }
    else iCursor = uint32_t(iEnd);
    return true;
}

bool File::TryBeginReadSection( )
{
    const uint32_t iLeft = GetReadBytesLeft();
    if (iLeft < 4) return false;
    const uint32_t iSize = GetU32(oStream.GetData(iCursor));
    if (iSize > iLeft - 4) return false;
    return BeginReadSection();
}

bool File::GetBoundedString( String &sTarget )
{
    if (!bBinary)
    {
        GetSecureString(sTarget, 0xFFFFFFFFu);
        return true;
    }
    sTarget.Empty();
    const uint32_t iLeft = GetReadBytesLeft();
    if (iLeft < 4)
    {
        bReadError = true;
        iCursor += iLeft;
        return false;
    }
    const uint32_t n = GetU32(oStream.GetData(iCursor));
    iCursor += 4;
    if (n > iLeft - 4)
    {
        bReadError = true;
        return false;
    }
    if (n) sTarget.AddData(n, reinterpret_cast<const char *>(oStream.GetData(iCursor)));
    iCursor += n;
    return true;
}

}} // namespace Corvane::EngineCore
