#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "Platform/Posix/FileSystem_Posix.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

File::OpenCacheFileCallback     File::pOpenCacheFileCallback        = nullptr;
void                           *File::pOpenCacheFileCallbackOwner   = nullptr;
File::CloseCacheFileCallback    File::pCloseCacheFileCallback       = nullptr;
void                           *File::pCloseCacheFileCallbackOwner  = nullptr;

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
    FileSystem_Posix::Info oInfo;
    if (!FileSystem_Posix::GetInfo(sDiskPath.GetSafeBuffer(), oInfo, true) || oInfo.bDirectory) return false;
    if (oInfo.iSize > 0xFFFFFFFFull) return false;
    FILE *f = FileSystem_Posix::Open(sDiskPath.GetSafeBuffer(), "rb");
    if (f == nullptr) return false;

    FileManager *pManager = GetFileManager();
    const uint32_t iDiskSize = uint32_t(oInfo.iSize);
    const uint32_t iMaxStream = pManager ? pManager->GetMaxStreamSize() : 0;
    uint32_t iLength = iDiskSize;
    if (bStreaming && iMaxStream != 0 && iLength > iMaxStream) iLength = iMaxStream;

    // An empty file is found and opened with an empty stream.
    bool bOk = true;
    oStream.Empty(false);
    if (iLength > 0) bOk = oStream.LoadFromFile(f, 0, iLength);
    std::fclose(f);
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

bool File::OpenForLoad( const char *pPath, bool bBinaryMode, const char *pSeparatorText, bool bSkip, String *pUnused, bool bStreaming )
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
    if (!bOpen && pOpenCacheFileCallback)
    {
        const String sAsked(sPath);
        float fProgress = bStreaming ? 0.0f : 1.0f;
        if (pOpenCacheFileCallback(sPath, oStream, fProgress, iStreamOffset, iFileSize, pOpenCacheFileCallbackOwner))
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
                            bWorked = oStream.LoadFromFile(f, iStreamOffset, bStreaming ? iMaxStream : 0);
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
    if (!bOpen && FileUtils::FileExists(sPath) && LoadFromDisk(sPath, bStreaming))
    {
        bOpen = true;
        bLoadedFromSource = true;
    }

    // 5 and 6. Under the work path: the path itself, or shorter tails of what follows the work
    // path. Only confined relative names fall back, so that a fallback never leaves the work path.
    const String &sWork = Kernel::GetInstance()->GetWorkPath();
    if (!bOpen && !sWork.IsEmpty())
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
    if (IsStreaming())
    {
        // Unregistered first: once this returns the file manager's thread no longer sees the file.
        if (FileManager *pManager = GetFileManager()) pManager->RemoveStreamFile(this);
        iStreamFlags = uint8_t(iStreamFlags & ~kStreamFlagStreaming);
    }
    oLock.Lock();
    if (!bOpenedForLoad && !FileUtils::SaveFileBuffer(FileUtils::kPool0, sPath, oStream))
        Log::WarningF(3, "Could not write file '%s'", sPath.GetSafeBuffer());
    oStream.Empty(true);
    if (bOpenedFromCache && pCloseCacheFileCallback) pCloseCacheFileCallback(sPath, pCloseCacheFileCallbackOwner);
    bOpen = false;
    aSections.RemoveAll(true, true);
    oLock.Unlock();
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

// The value encodings, cursor moves and sections of the stream are defined with the encoding
// rules, in their own part of this class.

}} // namespace Corvane::EngineCore
