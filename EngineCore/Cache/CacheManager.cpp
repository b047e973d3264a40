#include "EngineCore/Cache/CacheManager.h"

#include "EngineCore/Cache/CacheEntry.h"
#include "EngineCore/LowLevel/Core/SystemInfo.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/FileConfinement.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/PakFile.h"
#include "EngineCore/LowLevel/Core/URLScheme.h"
#include "EngineCore/Network/Http/HTTPConnectionManager.h"
#include "EngineCore/Network/NetworkManager.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <ctime>

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

namespace {

constexpr int       kNetworkCategory    = 116;
constexpr uint32_t  kMaxBufferedBytes   = 0x800000;     // received bytes held for the disk, at most
constexpr int       kTransferCategory   = 102;
constexpr uint32_t  kMaxCacheAgeDays    = 30;
constexpr uint32_t  kMinStreamMove      = 0x8000;       // streamed readers are served only past this much room
constexpr uint32_t  kDaysPerYear        = 365;

bool StartsWith( const String &s, const char *pHead )
{
    const uint32_t n = uint32_t(std::strlen(pHead));
    return s.GetLength() >= n && std::memcmp(s.GetBuffer(), pHead, n) == 0;
}

// "file:///" and "file://" sources (the scheme in any case) name a local path. On this platform an
// absolute path keeps its leading "/" ("file:///tmp/a" is "/tmp/a"), where a drive letter followed
// the third slash.
String LocalPathOf( const String &sURL )
{
    if (URLScheme::Is(sURL, "file")) return sURL.Mid(7, sURL.GetLength() - 7);
    return sURL;
}

String WithForwardSlashes( const String &s )
{
    String r(s);
    char *p = r.GetBuffer();
    for (uint32_t i = 0; i < r.GetLength(); ++i) if (p[i] == '\\') p[i] = '/';
    return r;
}

// The cache's own paths are relative to the current folder, where a script's names are relative to
// the work folder: they reach the confinement as absolute paths
String AbsoluteOf( const String &sPath )
{
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(WithForwardSlashes(sPath).GetSafeBuffer()), ec);
    return ec ? String() : String(p.string().c_str());
}

} // namespace

CacheManager::CacheManager( )
{
    sCacheFolder = GetUserAppDataFolder() + "Cache";
    FileUtils::ConvertToValidFileName(sCacheFolder);
    EndWithSeparator(sCacheFolder);
    FileConfinement::SetCacheFolder(sCacheFolder);
    const std::time_t t = std::time(nullptr);
    std::tm oLocal { };
    if (localtime_r(&t, &oLocal)) iDayOfYear = uint32_t(oLocal.tm_yday);
}

CacheManager::~CacheManager( )
{
    if (pKernel)
    {
        pKernel->SetCacheAddFileCallback(nullptr, nullptr);
        pKernel->SetCacheGetFileStatusCallback(nullptr, nullptr);
        pKernel->SetCachePauseFileReceiveCallback(nullptr, nullptr);
        pKernel->SetCacheResumeFileReceiveCallback(nullptr, nullptr);
        pKernel->SetCacheGetFileSendStatusCallback(nullptr, nullptr);
        pKernel->SetCacheCreateFileCallback(nullptr, nullptr);
        pKernel->SetCacheDeleteFileCallback(nullptr, nullptr);
        pKernel->SetCacheSendFileCallback(nullptr, nullptr);
        pKernel->SetCacheClearCallback(nullptr, nullptr);
        File::SetOpenCacheFileCallback(nullptr, nullptr);
        File::SetCloseCacheFileCallback(nullptr, nullptr);
    }
    if (FileConfinement::GetCacheFolder() == sCacheFolder) FileConfinement::SetCacheFolder(String());
    std::lock_guard<std::mutex> oGuard(oLock);
    if (pTable) Memory::Delete(pTable);
}

void CacheManager::Init( Kernel *pNewKernel, NetworkManager *pNewNetwork )
{
    pKernel = pNewKernel;
    pNetwork = pNewNetwork;
    if (pKernel == nullptr) return;
    pKernel->SetCacheAddFileCallback(AddFileCallback, this);
    pKernel->SetCacheGetFileStatusCallback(GetFileStatusCallback, this);
    pKernel->SetCachePauseFileReceiveCallback(PauseFileReceiveCallback, this);
    pKernel->SetCacheResumeFileReceiveCallback(ResumeFileReceiveCallback, this);
    pKernel->SetCacheGetFileSendStatusCallback(GetFileSendStatusCallback, this);
    pKernel->SetCacheCreateFileCallback(CreateFileCallback, this);
    pKernel->SetCacheDeleteFileCallback(DeleteFileCallback, this);
    pKernel->SetCacheSendFileCallback(SendFileCallback, this);
    pKernel->SetCacheClearCallback(ClearCallback, this);
    File::SetOpenCacheFileCallback(OpenCacheFileCallback, this);
    File::SetCloseCacheFileCallback(CloseCacheFileCallback, this);
}

void CacheManager::EndWithSeparator( String &s )
{
    const uint32_t n = s.GetLength();
    if (n == 0 || (s.GetBuffer()[n - 1] != '\\' && s.GetBuffer()[n - 1] != '/')) s += '\\';
}

void CacheManager::BuildCacheFolderPath( const String &sFolder )
{
    sCacheFolder = sConfiguredFolder.IsEmpty() ? sFolder : sConfiguredFolder;
    FileUtils::ConvertToValidFileName(sCacheFolder);
    EndWithSeparator(sCacheFolder);
    FileConfinement::SetCacheFolder(sCacheFolder);
}

void CacheManager::ResetEntryTable( const String &sRoot )
{
    if (pNetwork && pNetwork->GetHTTPConnectionManager()) pNetwork->GetHTTPConnectionManager()->CancelAllConnections(false);
    if (bEmptyOnChange && !sCacheRoot.IsEmpty()) DeleteAllFiles();
    std::lock_guard<std::mutex> oGuard(oLock);
    sCacheRoot = sRoot;
    if (pTable) Memory::Delete(pTable);
    pTable = Memory::New<CacheFileTable>();
    if (pTable) pTable->oRoot.sName = sRoot;
}

void CacheManager::SetCacheFolder( const String &sRoot )
{
    if (bEmptyOnChange && !sCacheRoot.IsEmpty()) DeleteAllFiles();
    if (!sConfiguredFolder.IsEmpty()) sCacheFolder = sConfiguredFolder;
    else sCacheFolder = (pKernel ? pKernel->GetWorkPath() : Kernel::GetInstance()->GetWorkPath()) + "Cache";
    FileUtils::ConvertToValidFileName(sCacheFolder);
    EndWithSeparator(sCacheFolder);
    FileConfinement::SetCacheFolder(sCacheFolder);
    ResetEntryTable(sRoot);
    bFolderCreated = false;
}

String CacheManager::BuildLocalFileName( const String &sName ) const
{
    if (URLScheme::Is(sName, "file")) return LocalPathOf(sName);
    return sCacheFolder + BuildCrcFileName(sName.GetSafeBuffer());
}

bool CacheManager::IsInsideCacheFolder( const String &sPath ) const
{
    const String a = WithForwardSlashes(sPath), b = WithForwardSlashes(sCacheFolder);
    return b.GetLength() && a.GetLength() >= b.GetLength() && std::memcmp(a.GetBuffer(), b.GetBuffer(), b.GetLength()) == 0;
}

void CacheManager::CreateCacheFolder( )
{
    String sFolder(sCacheFolder);
    const uint32_t n = sFolder.GetLength();
    if (n && (sFolder.GetBuffer()[n - 1] == '\\' || sFolder.GetBuffer()[n - 1] == '/')) sFolder = sFolder.Left(n - 1);
    bFolderCreated = FileUtils::CreateDirectory(sFolder);
}

CacheFileEntry *CacheManager::FindEntry( const String &sName ) const
{
    return pTable ? pTable->Find(sName) : nullptr;
}

CacheFileEntry *CacheManager::CreateEntry( const String &sName )
{
    if (pTable == nullptr) return nullptr;
    CacheFileEntry *e = Memory::New<CacheFileEntry>();
    if (e == nullptr) return nullptr;
    e->SetName(sName);
    e->sLocalPath = BuildLocalFileName(sName);
    FileUtils::ConvertToValidFileName(e->sLocalPath);

    bool bComplete = false;
    if (e->iKind != CacheFileEntry::kKindTemporary && e->iKind != CacheFileEntry::kKindStream && FileUtils::FileExists(e->sLocalPath))
    {
        if (!IsInsideCacheFolder(e->sLocalPath))
        {
            e->iDataOffset = 0;
            if (!e->LoadCacheHeader(e->sLocalPath))
            {
                e->iDataOffset = 0;
                e->ClearFlag(CacheFileEntry::kFlagHeaderNeeded);
                e->SetFlag(CacheFileEntry::kFlagLocalFile);
                bComplete = true;
            }
        }
        else if (e->LoadCacheHeader(e->sLocalPath))
        {
            if (e->iHeaderDay != iDayOfYear) e->SetFlag(CacheFileEntry::kFlagHeaderNeeded);
            else e->ClearFlag(CacheFileEntry::kFlagHeaderNeeded);
            bComplete = !bCheckHeaders;
        }
        else if (e->CheckCreatedFileTag(e->sLocalPath))
        {
            e->ClearFlag(CacheFileEntry::kFlagHeaderNeeded);
            bComplete = true;
        }
    }
    if (bComplete)
    {
        e->SetFlag(CacheFileEntry::kFlagLastBlock | CacheFileEntry::kFlagComplete);
        e->iReceived = 1;
        e->iExpected = 1;
        if (!sCacheRoot.IsEmpty() && !e->HasFlag(CacheFileEntry::kFlagPackLoaded) && !e->LoadPackFromCache()
            && !e->HasFlag(CacheFileEntry::kFlagPreloadRequested))
            bComplete = false;
    }
    if (!bComplete)
    {
        e->ClearFlag(CacheFileEntry::kFlagLastBlock | CacheFileEntry::kFlagComplete);
        e->iReceived = -1;
        e->iExpected = 0;
        if (!bFolderCreated) CreateCacheFolder();
    }
    if (e->iKind == CacheFileEntry::kKindPack || e->iKind == CacheFileEntry::kKindMainPack)
    {
        if (e->HasFlag(CacheFileEntry::kFlagPackLoaded) || sCacheRoot.IsEmpty()) e->SetFlag(CacheFileEntry::kFlagPackLoaded);
        else e->ClearFlag(CacheFileEntry::kFlagPackLoaded);
    }
    if (!pTable->Insert(sName, e))
    {
        Memory::Delete(e);
        return nullptr;
    }
    return e;
}

void CacheManager::AddFile( const String &sCacheName, const String &sURL, const String &sCookie,
                            const String &sPostData, bool bStream, bool bNoName )
{
    if (sURL.IsEmpty() || pTable == nullptr) return;
    const String &sKey = sCacheName.IsEmpty() ? sURL : sCacheName;
    CacheFileEntry *e = pTable->Find(sKey);
    if (e)
    {
        e->ClearFlag(CacheFileEntry::kFlagReaderClosed | CacheFileEntry::kFlagCancelled);
        while (e->aChunks.GetCount() > 1)
        {
            Buffer *p = e->aChunks[e->aChunks.GetCount() - 1];
            Memory::Delete(p);
            e->aChunks.RemoveLast();
        }
        if (e->aChunks.GetCount()) e->aChunks[0]->Empty(false);
        if (pNetwork && pNetwork->GetHTTPConnectionManager()) pNetwork->GetHTTPConnectionManager()->CancelRequestsOf(e);
    }
    else
    {
        e = CreateEntry(sKey);
        if (e == nullptr) return;
    }
    if (bNoName) e->iKind = CacheFileEntry::kKindMainPack;

    const bool bPack = e->iKind == CacheFileEntry::kKindPack || e->iKind == CacheFileEntry::kKindMainPack;
    const bool bComplete = e->HasFlag(CacheFileEntry::kFlagComplete);
    if (!(e->iKind == CacheFileEntry::kKindTemporary || !bComplete || (!bPack && !sCacheName.IsEmpty()))) return;

    // Every scheme but file names a network source, in any case; only http and https are fetched
    if (URLScheme::IsNetwork(sURL))
    {
        Kernel *k = pKernel ? pKernel : Kernel::GetInstance();
        if (k->pFileManager) k->pFileManager->RemovePreloadedFile(e->sLocalPath);
        e->ClearFlag(CacheFileEntry::kFlagLocalFile | CacheFileEntry::kFlagHeaderChecked | CacheFileEntry::kFlagComplete
                   | CacheFileEntry::kFlagLastBlock | CacheFileEntry::kFlagPreloadRequested | CacheFileEntry::kFlagPackLoaded);
        e->iReceived = 0;
        e->iExpected = 0;
        // The transfer's first block starts the disk file anew behind a fresh header: with the
        // header check off, a same-day copy would otherwise get the new bytes appended to it
        e->SetFlag(CacheFileEntry::kFlagHeaderNeeded);
        if (bStream) e->iKind = CacheFileEntry::kKindStream;
        e->bVerifyPack.store(bPack && IsInsideCacheFolder(e->sLocalPath));
        e->SetFailure(HTTPTransferFailure());
        e->bAnswered = false;
        if (!URLScheme::IsWeb(sURL))
        {
            // No client for it (FTP, a typing error): a failed transfer that names the scheme, rather
            // than its text sent to an HTTP port or an address waited for as a local file
            Log::Warning(kNetworkCategory, "unsupported scheme");
            HTTPTransferFailure o;
            o.SetUnsupportedScheme(sURL);
            e->SetFailure(o);
            e->SetFlag(CacheFileEntry::kFlagComplete | CacheFileEntry::kFlagLastBlock);
            e->iReceived = e->iExpected = -2;
            return;
        }
        // A request that cannot be made (its warning names the address) fails the entry at once:
        // its progress never waits for it
        if (!StartTransfer(e, sURL, sCookie, sPostData, sCacheName.IsEmpty() || bPack))
        {
            e->NoteFailure(HTTPTransferFailure::kBadAddress);
            FailTransfer(*e);
        }
        return;
    }

    // A local source: the path, else below the work path, else below the user's data folder
    const String sPath = LocalPathOf(sURL);
    Kernel *k = pKernel ? pKernel : Kernel::GetInstance();
    String sFound;
    if (FileUtils::FileExists(sPath)) sFound = sPath;
    else if (!sPath.IsEmpty() && FileUtils::FileExists(k->GetWorkPath() + "/" + sPath)) sFound = k->GetWorkPath() + "/" + sPath;
    else if (!sPath.IsEmpty() && FileUtils::FileExists(GetUserAppDataFolder() + "/" + sPath)) sFound = GetUserAppDataFolder() + "/" + sPath;
    e->ClearFlag(CacheFileEntry::kFlagHeaderNeeded);
    e->SetFlag(CacheFileEntry::kFlagLocalFile);
    e->iDataOffset = 0;
    if (sFound.IsEmpty())
    {
        e->ClearFlag(CacheFileEntry::kFlagComplete | CacheFileEntry::kFlagLastBlock);
        e->iReceived = -1;
        e->iExpected = 0;
        return;
    }
    e->SetFlag(CacheFileEntry::kFlagComplete | CacheFileEntry::kFlagLastBlock);
    e->sLocalPath = sFound;
    e->iReceived = 1;
    e->iExpected = 1;
    if (e->iKind == CacheFileEntry::kKindTemporary)
    {
        if (e->aChunks.GetCount() == 0)
        {
            Buffer *p = Memory::New<Buffer>();
            if (p && e->aChunks.Add(p) == e->aChunks.kInvalidIndex) Memory::Delete(p);
        }
        if (e->aChunks.GetCount())
        {
            Buffer *p = e->aChunks[e->aChunks.GetCount() - 1];
            p->Empty(false);
            FileUtils::LoadFileBuffer(FileUtils::kPool0, sFound, *p);
        }
    }
    if (!e->HasFlag(CacheFileEntry::kFlagPackLoaded)) e->LoadPackFromCache();
}

bool CacheManager::StartTransfer( CacheFileEntry *e, const String &sURL, const String &sCookie,
                                  const String &sPostData, bool bPackCallback )
{
    HTTPConnectionManager *h = pNetwork ? pNetwork->GetHTTPConnectionManager() : nullptr;
    if (h == nullptr) return true;                              // no network: stays pending
    const HTTPRequest::DataCallback pReceive = bPackCallback ? ReceivePackCallback : ReceiveFileCallback;
    if (!sPostData.IsEmpty())
    {
        h->EmptyFormBuffer();
        h->AddPostText(sPostData);
        return h->CreateHTTPPostRequest(pReceive, e, this, IsPausedCallback, e, this, IsCancelledCallback, e, this, sURL, sCookie,
                                        ReceiveFailureCallback);
    }
    return h->CreateHTTPGetRequest(pReceive, e, this, IsPausedCallback, e, this, IsCancelledCallback, e, this, sURL, sCookie,
                                   ReceiveFailureCallback);
}

void CacheManager::ReceiveFailureCallback( const HTTPTransferFailure &o, void *pEntry, void * )
{
    if (pEntry) static_cast<CacheFileEntry *>(pEntry)->SetFailure(o);
}

bool CacheManager::HasReachedServer( const String &sName ) const
{
    const CacheFileEntry *e = FindEntry(sName);
    if (e == nullptr) return false;
    const HTTPConnectionManager *h = pNetwork ? pNetwork->GetHTTPConnectionManager() : nullptr;
    return e->bAnswered || (h && h->HasConnected(e));
}

HTTPTransferFailure CacheManager::GetFailure( const String &sName ) const
{
    const CacheFileEntry *e = FindEntry(sName);
    return e ? e->GetFailure() : HTTPTransferFailure();
}

float CacheManager::GetFileStatus( const String &sName, bool bLoadPack )
{
    if (pTable == nullptr) return -1.0f;
    CacheFileEntry *e = pTable->Find(sName);
    if (e == nullptr) e = CreateEntry(sName);
    if (e == nullptr) return -1.0f;
    return e->GetReceiveProgress(bLoadPack && bLoadPacks);
}

float CacheManager::GetFileStatusCallback( const String &sName, void *pCacheManager )
{
    String sKey;
    if (pCacheManager == nullptr || !KeyOf(sName, sKey)) return -1.0f;
    return static_cast<CacheManager *>(pCacheManager)->GetFileStatus(sKey, true);
}

uint16_t CacheManager::GetFileDataOffset( const String &sName ) const
{
    const CacheFileEntry *e = FindEntry(sName);
    return e ? e->iDataOffset : 0;
}

float CacheManager::GetFileSendStatus( const String &sName )
{
    const CacheFileEntry *e = FindEntry(sName);
    return e ? e->GetSendProgress() : -1.0f;
}

bool CacheManager::CreateFile( const String &sName, const Buffer &oData )
{
    if (pTable == nullptr) return false;
    CacheFileEntry *e = pTable->Find(sName);
    if (e == nullptr)
    {
        e = Memory::New<CacheFileEntry>();
        if (e == nullptr) return false;
        e->SetName(sName);
        std::lock_guard<std::mutex> oGuard(oLock);
        if (!pTable->Insert(sName, e))
        {
            Memory::Delete(e);
            return false;
        }
    }
    e->SetName(sName);
    e->sLocalPath = BuildLocalFileName(sName);
    FileUtils::ConvertToValidFileName(e->sLocalPath);
    e->SetFlag(CacheFileEntry::kFlagComplete);
    e->ClearFlag(CacheFileEntry::kFlagHeaderNeeded | CacheFileEntry::kFlagCancelled);
    e->oLock.Lock();
    if (e->aChunks.GetCount() == 0)
    {
        Buffer *p = Memory::New<Buffer>();
        if (p && e->aChunks.Add(p) == e->aChunks.kInvalidIndex) Memory::Delete(p);
    }
    Buffer *pLast = e->aChunks.GetCount() ? e->aChunks[e->aChunks.GetCount() - 1] : nullptr;
    e->oLock.Unlock();
    if (pLast == nullptr) return false;

    if (e->iKind == CacheFileEntry::kKindTemporary)
    {
        e->oLock.Lock();
        *pLast = oData;
        e->oLock.Unlock();
        e->iReceived = e->iExpected = int32_t(oData.GetDataSize());
        return pLast->GetDataSize() == oData.GetDataSize();
    }
    if (!bFolderCreated) CreateCacheFolder();
    e->iDataOffset = CacheFileEntry::kCreatedDataOffset;
    e->iReceived = e->iExpected = int32_t(oData.GetDataSize());
    e->oLock.Lock();
    pLast->Empty(false);
    const bool bBuilt = pLast->AddData(4, "ZEC2") && (oData.GetDataSize() == 0 || pLast->AddData(oData.GetDataSize(), oData.GetData()));
    // Written whole through a temporary file, so a reader never sees half of it; only inside the
    // cache folder, never through a link
    const bool bSaved = bBuilt && FileConfinement::WriteFile(AbsoluteOf(e->sLocalPath), FileConfinement::kCacheFile, *pLast) == FileConfinement::kDone;
    pLast->Empty(false);
    e->oLock.Unlock();
    if (!bSaved)
    {
        e->iReceived = e->iExpected = -2;
        return false;
    }
    // A preloaded copy of the old contents is dropped: the next open reads the new file
    Kernel *k = pKernel ? pKernel : Kernel::GetInstance();
    if (k->pFileManager)
    {
        String sKey = e->sLocalPath;
        const String &sAlt = k->GetAlternativeWorkPath(), &sWork = k->GetWorkPath();
        if (!sAlt.IsEmpty() && StartsWith(sKey, sAlt.GetSafeBuffer())) sKey = sKey.Mid(sAlt.GetLength(), sKey.GetLength() - sAlt.GetLength());
        else if (!sWork.IsEmpty() && StartsWith(sKey, sWork.GetSafeBuffer())) sKey = sKey.Mid(sWork.GetLength(), sKey.GetLength() - sWork.GetLength());
        k->pFileManager->RemovePreloadedFile(sKey);
        k->pFileManager->RemovePreloadingFile(sKey);
        k->pFileManager->RemovePreloadedFile(e->sLocalPath);
    }
    e->SetFlag(CacheFileEntry::kFlagPackLoaded);
    return true;
}

// A copy into the folder of a "file://" target, which is created when missing: only in the work
// or cache folder, never through a link
bool CacheManager::SaveCopy( const String &sURL, const Buffer &oData )
{
    return FileConfinement::WriteFile(sURL, FileConfinement::kWrite, oData) == FileConfinement::kDone;
}

bool CacheManager::SendFile( const String &sName, const String &sURL )
{
    if (pTable == nullptr) return false;
    CacheFileEntry *e = FindEntry(WithoutWorkPath(sName));
    if (e == nullptr || !e->HasFlag(CacheFileEntry::kFlagComplete) || e->HasFlag(CacheFileEntry::kFlagCancelled) || e->iReceived == -2)
        return false;
    HTTPConnectionManager *h = pNetwork ? pNetwork->GetHTTPConnectionManager() : nullptr;
    const bool bFileTarget = FileConfinement::IsFileAddress(sURL);

    if (e->iKind == CacheFileEntry::kKindTemporary)
    {
        Buffer oData;
        e->oLock.Lock();
        if (e->aChunks.GetCount()) oData = *e->aChunks[0];
        e->oLock.Unlock();
        if (bFileTarget)
        {
            e->iSent = e->iToSend = int32_t(oData.GetDataSize());
            e->SetFlag(CacheFileEntry::kFlagUploadDone);
            if (SaveCopy(sURL, oData)) return true;
            e->ClearFlag(CacheFileEntry::kFlagUploadDone);
            e->iSent = e->iToSend = -2;
            return false;
        }
        if (h == nullptr) return false;
        e->iSent = 0;
        e->iToSend = int32_t(oData.GetDataSize());
        e->ClearFlag(CacheFileEntry::kFlagUploadDone);
        h->AddPostData(String("ZVContent"), 0, oData);
        h->CreateHTTPPostRequest(SendProgressCallback, e, this, nullptr, nullptr, nullptr, IsCancelledCallback, e, this, sURL, String());
        return true;
    }

    // The bytes behind the entry's header, read from its file
    Buffer oData;
    if (!oData.LoadFromFile(WithForwardSlashes(e->sLocalPath).GetSafeBuffer(), e->iDataOffset, 0) && e->iDataOffset == 0)
    {
        e->iSent = e->iToSend = -2;
        return false;
    }
    if (bFileTarget)
    {
        const bool bAllowed = (pNetwork && pNetwork->GetClientType() != 0) || e->iDataOffset == CacheFileEntry::kCreatedDataOffset;
        if (bAllowed && SaveCopy(sURL, oData))
        {
            e->iSent = e->iToSend = int32_t(oData.GetDataSize());
            e->SetFlag(CacheFileEntry::kFlagUploadDone);
            return true;
        }
        e->iSent = e->iToSend = -2;
        return false;
    }
    if (h == nullptr) return false;
    const char *pName = e->sName.GetSafeBuffer();
    const char *pSlash = std::strrchr(pName, '/');
    h->CreateHTTPFilePostRequest(oData, String(pSlash ? pSlash + 1 : pName), SendProgressCallback, e, this, nullptr, nullptr, nullptr,
                                 IsCancelledCallback, e, this, sURL, String());
    e->iSent = 0;
    e->iToSend = int32_t(oData.GetDataSize());
    e->ClearFlag(CacheFileEntry::kFlagUploadDone);
    return true;
}

bool CacheManager::RemoveFile( const String &sName )
{
    CacheFileEntry *e = FindEntry(sName);
    if (e == nullptr) return false;
    // Its transfers hold the entry: they go first
    if (pNetwork && pNetwork->GetHTTPConnectionManager()) pNetwork->GetHTTPConnectionManager()->CancelRequestsOf(e);
    if (e->iKind != CacheFileEntry::kKindTemporary)
    {
        Kernel *k = pKernel ? pKernel : Kernel::GetInstance();
        if (k->pFileManager) k->pFileManager->RemovePreloadedFile(e->sLocalPath);
        // A local source (the user's own file) is never deleted, only what the cache wrote
        if (!e->HasFlag(CacheFileEntry::kFlagLocalFile) && IsInsideCacheFolder(e->sLocalPath)) FileUtils::DeleteFile(e->sLocalPath);
    }
    std::lock_guard<std::mutex> oGuard(oLock);
    return pTable->Remove(sName);
}

void CacheManager::PauseFileReceive( const String &sName )
{
    if (CacheFileEntry *e = FindEntry(sName)) e->SetFlag(CacheFileEntry::kFlagPaused);
}

void CacheManager::ResumeFileReceive( const String &sName )
{
    if (CacheFileEntry *e = FindEntry(sName)) e->ClearFlag(CacheFileEntry::kFlagPaused);
}

// ---------------------------------------------------------------------------------------------
// Kernel's cache hooks

// The entry key of a name from the hooks: a "file://" name is a file of the cache's own, in the
// cache folder, keyed by its checked path; false (reported) for one that is not, or an empty name
bool CacheManager::KeyOf( const String &sName, String &sKey )
{
    if (sName.IsEmpty()) return false;
    String sResolved;
    if (!FileConfinement::IsFileAddress(sName)) sKey = sName;
    else if (FileConfinement::Resolve(sName, FileConfinement::kCacheFile, sResolved)) sKey = FileConfinement::ToAddress(sResolved);
    else return false;
    return true;
}

String CacheManager::WithoutWorkPath( const String &sName ) const
{
    Kernel *k = pKernel ? pKernel : Kernel::GetInstance();
    const String &sWork = k->GetWorkPath();
    if (!sWork.IsEmpty() && StartsWith(sName, sWork.GetSafeBuffer()))
        return sName.Mid(sWork.GetLength(), sName.GetLength() - sWork.GetLength());
    return sName;
}

void CacheManager::AddFileCallback( const String &sName, const String &sURL, const String &sPostData, bool bStream,
                                    void *pCacheManager )
{
    if (pCacheManager == nullptr || sURL.IsEmpty()) return;
    CacheManager &m = *static_cast<CacheManager *>(pCacheManager);
    // A "file://" key is where the download goes: only into the cache folder
    String sKey;
    if (!KeyOf(sName.IsEmpty() ? sURL : sName, sKey)) return;
    String sAbsolute = sURL;
    HTTPConnectionManager *h = m.pNetwork ? m.pNetwork->GetHTTPConnectionManager() : nullptr;
    if (m.pNetwork) sAbsolute = m.pNetwork->MakeAbsoluteURL(sURL, h ? h->GetSourcePage() : String());
    if (URLScheme::IsNetwork(sAbsolute)) m.AddFile(sKey, sAbsolute, String(), sPostData, bStream, sName.IsEmpty());
    else m.AddLocalCopy(sKey, sAbsolute, sName.IsEmpty());
}

// A local source from a script: read once, from the file the confinement checked and opened, and
// kept as a file of the cache's own, so that nothing reads it again by its name later. A source
// that is not there leaves the entry at -1, as a missing local source does.
void CacheManager::AddLocalCopy( const String &sKey, const String &sSource, bool bNoName )
{
    if (pTable == nullptr) return;
    CacheFileEntry *e = pTable->Find(sKey);
    if (e)
    {
        // As for any source: a complete pack or unnamed file is kept as it is
        const bool bPack = bNoName || e->iKind == CacheFileEntry::kKindPack || e->iKind == CacheFileEntry::kKindMainPack;
        if (!(e->iKind == CacheFileEntry::kKindTemporary || !e->HasFlag(CacheFileEntry::kFlagComplete) || (!bPack && !bNoName))) return;
        if (pNetwork && pNetwork->GetHTTPConnectionManager()) pNetwork->GetHTTPConnectionManager()->CancelRequestsOf(e);
    }
    Buffer oData;
    const FileConfinement::Result eRead = FileConfinement::ReadFile(sSource, oData);
    if (eRead == FileConfinement::kRefused) return;
    if (eRead == FileConfinement::kMissing)
    {
        if (e == nullptr && (e = CreateEntry(sKey)) == nullptr) return;
        if (bNoName) e->iKind = CacheFileEntry::kKindMainPack;
        e->ClearFlag(CacheFileEntry::kFlagHeaderNeeded | CacheFileEntry::kFlagComplete | CacheFileEntry::kFlagLastBlock);
        e->SetFlag(CacheFileEntry::kFlagLocalFile);
        e->iDataOffset = 0;
        e->iReceived = -1;
        e->iExpected = 0;
        return;
    }
    if (!CreateFile(sKey, oData) || (e = FindEntry(sKey)) == nullptr) return;
    e->ClearFlag(CacheFileEntry::kFlagLocalFile | CacheFileEntry::kFlagReaderClosed);
    if (bNoName) e->iKind = CacheFileEntry::kKindMainPack;
    if (e->iKind == CacheFileEntry::kKindPack || e->iKind == CacheFileEntry::kKindMainPack)
    {
        e->ClearFlag(CacheFileEntry::kFlagPackLoaded);
        e->LoadPackFromCache();
    }
}

float CacheManager::GetFileSendStatusCallback( const String &sName, void *pCacheManager )
{
    String sKey;
    if (pCacheManager == nullptr || !KeyOf(sName, sKey)) return -1.0f;
    return static_cast<CacheManager *>(pCacheManager)->GetFileSendStatus(sKey);
}

void CacheManager::PauseFileReceiveCallback( const String &sName, void *pCacheManager )
{
    String sKey;
    if (pCacheManager && KeyOf(sName, sKey)) static_cast<CacheManager *>(pCacheManager)->PauseFileReceive(sKey);
}

void CacheManager::ResumeFileReceiveCallback( const String &sName, void *pCacheManager )
{
    String sKey;
    if (pCacheManager && KeyOf(sName, sKey)) static_cast<CacheManager *>(pCacheManager)->ResumeFileReceive(sKey);
}

bool CacheManager::DropEntryFiles( CacheFileEntry &e )
{
    Kernel *k = pKernel ? pKernel : Kernel::GetInstance();
    e.AbandonTransferFile();                                    // before the chunks' lock: its own comes first
    e.oLock.Lock();
    if (pNetwork && pNetwork->GetHTTPConnectionManager()) pNetwork->GetHTTPConnectionManager()->CancelRequestsOf(&e);
    e.ClearFlag(CacheFileEntry::kFlagComplete | CacheFileEntry::kFlagLastBlock | CacheFileEntry::kFlagPreloadRequested
              | CacheFileEntry::kFlagPackLoaded);
    e.SetFlag(CacheFileEntry::kFlagCancelled | CacheFileEntry::kFlagHeaderNeeded);
    if (!e.sLocalPath.IsEmpty() && k->pFileManager)
    {
        FileManager &f = *k->pFileManager;
        f.RemovePreloadedFile(e.sLocalPath);
        f.RemovePreloadingFile(e.sLocalPath);
        f.RemoveValidatedFile(e.sLocalPath);
        f.RemoveValidatingFile(e.sLocalPath);
        f.RemoveWriteFile(e.sLocalPath);
        f.RemoveRejectedFile(e.sLocalPath);
    }
    e.iReceived = -1;
    e.iSent = -1;
    e.iExpected = 0;
    e.iToSend = 0;
    for (uint32_t i = e.aChunks.GetCount(); i-- > 0; ) Memory::Delete(e.aChunks[i]);
    e.aChunks.RemoveAll();
    e.oLock.Unlock();
    // Only what the cache wrote goes: never a local source, never a file outside the cache folder
    if (e.iKind == CacheFileEntry::kKindStream || e.HasFlag(CacheFileEntry::kFlagLocalFile) || !IsInsideCacheFolder(e.sLocalPath)) return true;
    const String sPath = AbsoluteOf(e.sLocalPath);
    const FileConfinement::Result eRemoved = FileConfinement::RemoveFile(sPath, FileConfinement::kCacheFile);
    return eRemoved == FileConfinement::kDone || (eRemoved == FileConfinement::kMissing && !FileUtils::FileExists(sPath));
}

bool CacheManager::CreateFileCallback( const String &sName, const Buffer &oData, void *pCacheManager )
{
    String sKey;
    if (pCacheManager == nullptr || !KeyOf(sName, sKey)) return false;
    return static_cast<CacheManager *>(pCacheManager)->CreateFile(sKey, oData);
}

bool CacheManager::SendFileCallback( const String &sName, const String &sURL, void *pCacheManager )
{
    String sKey;
    if (pCacheManager == nullptr || sURL.IsEmpty() || !KeyOf(sName, sKey)) return false;
    CacheManager &m = *static_cast<CacheManager *>(pCacheManager);
    // A copy sent to a "file://" address goes into the work or cache folder only: checked here, and
    // again by the write (which reports a link put in its way meanwhile by the name given)
    String sResolved;
    if (FileConfinement::IsFileAddress(sURL) && !FileConfinement::Resolve(sURL, FileConfinement::kWrite, sResolved)) return false;
    return m.SendFile(sKey, sURL);
}

bool CacheManager::DeleteFileCallback( const String &sName, void *pCacheManager )
{
    String sKey;
    if (pCacheManager == nullptr || !KeyOf(sName, sKey)) return false;
    CacheManager &m = *static_cast<CacheManager *>(pCacheManager);
    CacheFileEntry *e = m.FindEntry(m.WithoutWorkPath(sKey));
    return e != nullptr && m.DropEntryFiles(*e);
}

void CacheManager::ClearCallback( void *pCacheManager )
{
    if (pCacheManager == nullptr) return;
    CacheManager &m = *static_cast<CacheManager *>(pCacheManager);
    for (uint32_t i = 0; m.pTable && i < m.pTable->GetCount(); ++i) m.DropEntryFiles(*m.pTable->GetAt(i));
    m.DeleteAllFiles();
}

// ---------------------------------------------------------------------------------------------
// File's cache hooks

CacheFileEntry *CacheManager::FindForFile( const String &sPath, bool bTails ) const
{
    Kernel *k = pKernel ? pKernel : Kernel::GetInstance();
    const String &sWork = k->GetWorkPath();
    String sKey(sPath);
    if (!sWork.IsEmpty() && StartsWith(sPath, sWork.GetSafeBuffer())) sKey = sPath.Mid(sWork.GetLength(), sPath.GetLength() - sWork.GetLength());
    CacheFileEntry *e = pTable->Find(sKey);
    String sTail(sPath);
    while (e == nullptr && bTails)
    {
        const char *p = sTail.GetSafeBuffer();
        const char *pSlash = std::strchr(p, '/');
        if (pSlash == nullptr) break;
        const uint32_t iCut = uint32_t(pSlash - p) + 1;
        sTail = sTail.Mid(iCut, sTail.GetLength() - iCut);
        e = pTable->Find(sTail);
    }
    return e;
}

bool CacheManager::OpenCacheFileCallback( String &sPath, Buffer &oStream, float &fProgress, uint32_t &iDataOffset,
                                          uint32_t &iFileSize, void *pCacheManager )
{
    if (pCacheManager == nullptr) return false;
    CacheManager &m = *static_cast<CacheManager *>(pCacheManager);
    std::lock_guard<std::mutex> oGuard(m.oLock);
    if (m.pTable == nullptr || m.pTable->GetCount() == 0) return false;
    CacheFileEntry *e = m.FindForFile(sPath, true);
    if (e == nullptr || e->HasFlag(CacheFileEntry::kFlagCancelled) || e->iReceived == -2) return false;
    e->ClearFlag(CacheFileEntry::kFlagReaderClosed);
    const float f = e->GetReceiveProgress(m.bLoadPacks);
    if (!e->HasFlag(CacheFileEntry::kFlagComplete) && f < fProgress) return false;
    fProgress = f;
    const uint32_t iExpected = e->iExpected > 0 ? uint32_t(e->iExpected) : 0;

    if (e->iKind == CacheFileEntry::kKindStream)
    {
        e->bStreamReader.store(true);
        Kernel *k = m.pKernel ? m.pKernel : Kernel::GetInstance();
        const uint32_t iMax = k->pFileManager ? k->pFileManager->GetMaxStreamSize() : 0x400000;
        e->oLock.Lock();
        if (e->aChunks.GetCount() && oStream.Reserve(iMax))
        {
            // Chunks that an earlier read emptied may lead the queue (the download drops one as it
            // appends, and nothing once it has ended): a complete entry removes them, a running
            // one reads past them
            const bool bComplete = e->HasFlag(CacheFileEntry::kFlagComplete);
            uint32_t j = 0;
            while (e->aChunks.GetCount() > j + 1 && e->aChunks[j]->GetDataSize() == 0)
            {
                if (!bComplete) { ++j; continue; }
                CacheFileEntry::ReturnChunk(e->aChunks[0]);
                e->aChunks.RemoveAt(0);
            }
            const uint32_t iRoom = oStream.GetCapacity() - oStream.GetDataSize();
            if (iRoom > kMinStreamMove && e->aChunks[j]->GetDataSize() != 0)
            {
                uint32_t iLeft = iRoom;
                const uint32_t iEnd = j + 2;
                while (iLeft && j < iEnd && j < e->aChunks.GetCount())
                {
                    Buffer *c = e->aChunks[j];
                    const uint32_t n = c->GetDataSize() < iLeft ? c->GetDataSize() : iLeft;
                    if (n && !oStream.AddData(n, c->GetData())) break;
                    c->RemoveLeft(n);
                    iLeft -= n;
                    if (c->GetDataSize() != 0) break;
                    if (j == 0 && bComplete && e->aChunks.GetCount() > 1)
                    {
                        e->aChunks.RemoveAt(0);
                        CacheFileEntry::ReturnChunk(c);
                    }
                    else
                    {
                        c->Empty(false);
                        ++j;
                    }
                }
            }
        }
        e->oLock.Unlock();
        iFileSize = iExpected;
        return true;
    }
    if (e->iKind == CacheFileEntry::kKindTemporary)
    {
        oStream.Empty(false);
        e->oLock.Lock();
        for (uint32_t i = 0; i < e->aChunks.GetCount(); ++i)
            if (e->aChunks[i]->GetDataSize()) oStream.AddData(e->aChunks[i]->GetDataSize(), e->aChunks[i]->GetData());
        e->oLock.Unlock();
        iDataOffset = e->iDataOffset;
        iFileSize = iExpected;
        return true;
    }
    iFileSize = iExpected;
    if (iDataOffset == 0)
    {
        iDataOffset = e->iDataOffset;
        sPath = WithForwardSlashes(e->sLocalPath);
    }
    return true;
}

bool CacheManager::CloseCacheFileCallback( const String &sPath, void *pCacheManager )
{
    if (pCacheManager == nullptr) return false;
    CacheManager &m = *static_cast<CacheManager *>(pCacheManager);
    std::lock_guard<std::mutex> oGuard(m.oLock);
    CacheFileEntry *e = m.pTable ? m.FindForFile(sPath, false) : nullptr;
    if (e == nullptr) return false;
    e->SetFlag(CacheFileEntry::kFlagReaderClosed);
    e->bStreamReader.store(false);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Receive callbacks

int32_t CacheManager::SendProgressCallback( const uint8_t *, int32_t iSent, uint32_t, bool bLastBlock, const String &,
                                            void *pEntry, void * )
{
    if (pEntry == nullptr) return HTTPRequest::kDataDone;
    CacheFileEntry &e = *static_cast<CacheFileEntry *>(pEntry);
    if (iSent == HTTPRequest::kDataRejected)
    {
        e.ClearFlag(CacheFileEntry::kFlagUploadDone);
        e.iSent = -2;
        return HTTPRequest::kDataRejected;
    }
    if (bLastBlock || iSent >= e.iToSend) e.SetFlag(CacheFileEntry::kFlagUploadDone);
    else e.ClearFlag(CacheFileEntry::kFlagUploadDone);
    e.iSent = iSent;
    return e.HasFlag(CacheFileEntry::kFlagUploadDone) ? HTTPRequest::kDataDone : iSent + 3;
}

bool CacheManager::IsPausedCallback( void *pEntry, void * )
{
    return pEntry && static_cast<CacheFileEntry *>(pEntry)->HasFlag(CacheFileEntry::kFlagPaused);
}

bool CacheManager::IsCancelledCallback( void *pEntry, void * )
{
    return pEntry == nullptr || static_cast<CacheFileEntry *>(pEntry)->HasFlag(CacheFileEntry::kFlagCancelled);
}

int32_t CacheManager::ReceiveFileCallback( const uint8_t *pData, int32_t iSize, uint32_t iContentLength, bool bLastBlock,
                                           const String &sHeaders, void *pEntry, void *pCacheManager )
{
    if (pEntry == nullptr || pCacheManager == nullptr) return HTTPRequest::kDataDone;
    return static_cast<CacheManager *>(pCacheManager)->Receive(*static_cast<CacheFileEntry *>(pEntry), false, pData, iSize,
                                                               iContentLength, bLastBlock, sHeaders);
}

int32_t CacheManager::ReceivePackCallback( const uint8_t *pData, int32_t iSize, uint32_t iContentLength, bool bLastBlock,
                                           const String &sHeaders, void *pEntry, void *pCacheManager )
{
    if (pEntry == nullptr || pCacheManager == nullptr) return HTTPRequest::kDataDone;
    return static_cast<CacheManager *>(pCacheManager)->Receive(*static_cast<CacheFileEntry *>(pEntry), true, pData, iSize,
                                                               iContentLength, bLastBlock, sHeaders);
}

// The block joins the last chunk while it fits in the file manager's stream size, else a new chunk
// of that size; false when no chunk could be had. Chunks that a streaming reader may be emptying
// change under the entry's lock.
bool CacheManager::AppendBlock( CacheFileEntry &e, bool bLockAlways, const uint8_t *pData, uint32_t iSize )
{
    Kernel *k = pKernel ? pKernel : Kernel::GetInstance();
    const uint32_t iChunkSize = k->pFileManager ? k->pFileManager->GetMaxStreamSize() : 0x400000;
    const bool bLock = bLockAlways || e.iKind == CacheFileEntry::kKindStream;
    // The last chunk's size too is read under the lock: a streaming reader may be taking its bytes
    if (bLock) e.oLock.Lock();
    Buffer *pLast = e.aChunks.GetCount() ? e.aChunks[e.aChunks.GetCount() - 1] : nullptr;
    const bool bFits = pLast && uint64_t(pLast->GetDataSize()) + iSize <= iChunkSize;
    const bool bAdded = bFits && pLast->AddData(iSize, pData);
    if (bLock) e.oLock.Unlock();
    if (bFits)
    {
        if (!bAdded) return false;
    }
    else
    {
        Buffer *p = CacheFileEntry::TakeChunk(iSize > iChunkSize ? iSize : iChunkSize);
        if (p == nullptr) return false;
        if (!p->AddData(iSize, pData))
        {
            CacheFileEntry::ReturnChunk(p);
            return false;
        }
        e.oLock.Lock();
        const bool bQueued = e.aChunks.Add(p) != e.aChunks.kInvalidIndex;
        e.oLock.Unlock();
        if (!bQueued)
        {
            CacheFileEntry::ReturnChunk(p);
            return false;
        }
        pLast = p;
    }
    e.oLock.Lock();
    if (e.aChunks.GetCount() > 1 && e.aChunks[0] != pLast && e.aChunks[0]->GetDataSize() == 0)
    {
        Buffer *pFirst = e.aChunks[0];
        e.aChunks.RemoveAt(0);
        CacheFileEntry::ReturnChunk(pFirst);
    }
    e.oLock.Unlock();
    return true;
}

// Entries whose blocks are written through to their cache file
bool CacheManager::IsWriteThrough( const CacheFileEntry &e, bool bPack ) const
{
    return e.iKind != CacheFileEntry::kKindTemporary && (bPack || e.iKind != CacheFileEntry::kKindStream)
        && !e.HasFlag(CacheFileEntry::kFlagLocalFile);
}

// Entries whose bytes stay in memory: temporary entries and streams, which are never written
// through, and any entry while there is no file manager to write it
bool CacheManager::IsHeldInMemory( const CacheFileEntry &e, bool bPack ) const
{
    const Kernel *k = pKernel ? pKernel : Kernel::GetInstance();
    return !IsWriteThrough(e, bPack) || k->pFileManager == nullptr;
}

// The in-memory limit of an entry held in memory, before it takes a block of iSize bytes: 0 to
// go on, -16 for a stream that waits for its reader, else the transfer failed (-2). What counts is
// what the entry would hold: a stream's reader takes its bytes as they come, so a stream's
// announced length is no reason to fail, and while its reader has it open the download waits
// for the reader rather than fail (one block at least is taken, so it never waits for nothing).
int32_t CacheManager::CheckMemoryLimit( CacheFileEntry &e, int32_t iSize, uint32_t iContentLength )
{
    const bool bStream = e.iKind == CacheFileEntry::kKindStream;
    const bool bAnnounced = !bStream && uint64_t(iContentLength) > iMaxMemoryEntrySize;
    if (!bAnnounced && iSize <= 0) return 0;
    // A stream whose reader has closed it drops what comes once it holds some: nothing grows
    if (bStream && e.HasFlag(CacheFileEntry::kFlagReaderClosed) && e.aChunks.GetCount() != 0) return 0;
    const uint64_t iHeld = e.GetBufferedBytes();
    if (!bAnnounced && iHeld + uint64_t(iSize) <= iMaxMemoryEntrySize) return 0;
    if (bStream && e.bStreamReader.load() && iHeld != 0)
    {
        // Nothing is appended meanwhile, which would drop the chunks the reader emptied: they go
        // here, so that the reader finds bytes in the first chunk
        e.DropEmptyChunks();
        return HTTPRequest::kDataWait;
    }
    Log::WarningF(kTransferCategory, "%s exceeds the in-memory cache entry size limit of %llu bytes", e.sName.GetSafeBuffer(),
                  (unsigned long long)iMaxMemoryEntrySize);
    e.NoteFailure(HTTPTransferFailure::kTooLarge, iMaxMemoryEntrySize);
    return FailTransfer(e);
}

// A failed transfer: its bytes never reach the file, and a file it had started (its header
// written by this transfer) is removed with any write still queued for it, so that no cache file
// is left cut short or without its header. A copy the transfer never touched stays.
int32_t CacheManager::FailTransfer( CacheFileEntry &e )
{
    e.FreeChunks();
    // A transfer file never reached the cache file's name: only its part goes
    if (e.IsTransferFile())
    {
        e.AbandonTransferFile();
        e.SetFlag(CacheFileEntry::kFlagHeaderNeeded);
    }
    const bool bStarted = !e.HasFlag(CacheFileEntry::kFlagHeaderNeeded) || e.HasFlag(CacheFileEntry::kFlagWritePending);
    if (bStarted && e.iKind != CacheFileEntry::kKindTemporary && !e.HasFlag(CacheFileEntry::kFlagLocalFile)
        && IsInsideCacheFolder(e.sLocalPath))
    {
        Kernel *k = pKernel ? pKernel : Kernel::GetInstance();
        if (k->pFileManager) for (int i = 0; i < 4 && k->pFileManager->RemoveWriteFile(e.sLocalPath); ++i) { }
        e.ClearFlag(CacheFileEntry::kFlagWritePending);
        FileUtils::DeleteFile(e.sLocalPath);
        e.SetFlag(CacheFileEntry::kFlagHeaderNeeded);
    }
    e.SetFlag(CacheFileEntry::kFlagComplete | CacheFileEntry::kFlagLastBlock);
    e.iReceived = e.iExpected = -2;
    return HTTPRequest::kDataRejected;
}

int32_t CacheManager::Receive( CacheFileEntry &e, bool bPack, const uint8_t *pData, int32_t iSize, uint32_t iContentLength,
                               bool bLastBlock, const String &sHeaders )
{
    if (iSize == HTTPRequest::kDataRejected) return FailTransfer(e);
    if (!sHeaders.IsEmpty()) e.bAnswered = true;
    if (e.HasFlag(CacheFileEntry::kFlagCancelled))
    {
        e.oLock.Lock();
        if (e.aChunks.GetCount()) e.aChunks[0]->Empty(true);
        e.oLock.Unlock();
        e.ClearFlag(CacheFileEntry::kFlagComplete | CacheFileEntry::kFlagLastBlock);
        e.iReceived = 0;
        e.iExpected = 0;
        return HTTPRequest::kDataDone;
    }
    const uint16_t iKind = e.iKind;
    if (!e.HasFlag(CacheFileEntry::kFlagHeaderChecked) && !sHeaders.IsEmpty())
    {
        if (!bPack && iKind != CacheFileEntry::kKindTemporary && iKind != CacheFileEntry::kKindStream)
        {
            const bool bSame = e.CheckCacheHeader(sHeaders);
            if (bCheckHeaders && bSame)
            {
                e.ClearFlag(CacheFileEntry::kFlagHeaderNeeded);
                e.SetFlag(CacheFileEntry::kFlagComplete);
                return HTTPRequest::kDataDone;
            }
            if (bCheckHeaders) e.SetFlag(CacheFileEntry::kFlagHeaderNeeded);
        }
        else if (bPack && bCheckHeaders)
        {
            if (e.CheckCacheHeader(sHeaders))
            {
                if (PakFile::IsValid(WithForwardSlashes(e.sLocalPath), false, e.iDataOffset, false))
                {
                    e.ClearFlag(CacheFileEntry::kFlagHeaderNeeded);
                    e.SetFlag(CacheFileEntry::kFlagComplete);
                    return HTTPRequest::kDataDone;
                }
                FileUtils::DeleteFile(e.sLocalPath);
                e.ClearFlag(CacheFileEntry::kFlagComplete);
            }
            e.SetFlag(CacheFileEntry::kFlagHeaderNeeded);
        }
    }
    // The size limit of one entry: an announced length beyond it fails at once, a body of unknown
    // length once it passes it
    const uint64_t iHad = e.iReceived > 0 ? uint64_t(e.iReceived) : 0;
    if (uint64_t(iContentLength) > iMaxEntrySize || (pData && iSize > 0 && iHad + uint64_t(iSize) > iMaxEntrySize))
    {
        Log::WarningF(kTransferCategory, "%s exceeds the cache entry size limit of %llu bytes", e.sName.GetSafeBuffer(),
                      (unsigned long long)iMaxEntrySize);
        e.NoteFailure(HTTPTransferFailure::kTooLarge, iMaxEntrySize);
        return FailTransfer(e);
    }
    if (IsHeldInMemory(e, bPack))
    {
        const int32_t iLimit = CheckMemoryLimit(e, pData ? iSize : 0, iContentLength);
        if (iLimit != 0) return iLimit;
    }
    if (pData && iSize > 0)
    {
        // A paused entry takes nothing: the block stays with the request and comes again on resume
        if (e.HasFlag(CacheFileEntry::kFlagPaused)) return HTTPRequest::kDataPause;
        // Blocks that the disk has not taken yet are held to a bound: the request keeps the next
        // one (and stops reading) until the write in progress ends, or until a write that could
        // not be queued is. A write the disk refused fails the transfer here, before a later
        // block could begin the file again from its own bytes.
        if (IsWriteThrough(e, bPack) && (e.HasFlag(CacheFileEntry::kFlagWritePending)
                                         || (e.IsTransferFile() && e.GetBufferedBytes() >= kMaxBufferedBytes)))
        {
            const bool bPending = e.FlushToDisk();
            if (e.iReceived == -2) return FailTransfer(e);
            if ((bPending || e.IsTransferFile()) && e.GetBufferedBytes() >= kMaxBufferedBytes) return HTTPRequest::kDataWait;
        }
        const bool bStreamClosed = iKind == CacheFileEntry::kKindStream && e.HasFlag(CacheFileEntry::kFlagReaderClosed)
                                && e.aChunks.GetCount() != 0;
        if (!bStreamClosed && !AppendBlock(e, bPack, pData, uint32_t(iSize))) return HTTPRequest::kDataWait;
        if (e.aChunks.GetCount() == 0) return HTTPRequest::kDataWait;
        bool bFlush = false;
        if (iKind != CacheFileEntry::kKindTemporary && (bPack || iKind != CacheFileEntry::kKindStream))
        {
            // A download's first bytes open its transfer file; a streamed pack keeps the single
            // header write
            if (e.HasFlag(CacheFileEntry::kFlagHeaderNeeded) && iKind != CacheFileEntry::kKindStream) e.BeginTransferFile(iDayOfYear);
            if (!e.HasFlag(CacheFileEntry::kFlagHeaderNeeded))
            {
                e.oLock.Lock();
                const uint32_t iFirst = e.aChunks[0]->GetDataSize();
                e.oLock.Unlock();
                bFlush = bLastBlock || iFirst > CacheFileEntry::kWriteThroughSize;
            }
            else e.WriteCacheHeader(iDayOfYear);
        }
        const int32_t iBefore = e.iReceived;
        e.SetTransferState(iContentLength, int64_t(iBefore > 0 ? iBefore : 0) + iSize, bLastBlock);
        // After the state: the write that carries the last block finishes the file
        if (bFlush) e.FlushToDisk();
    }
    else
    {
        if (bLastBlock) e.SetFlag(CacheFileEntry::kFlagLastBlock); else e.ClearFlag(CacheFileEntry::kFlagLastBlock);
        e.iExpected = iContentLength > uint32_t(CacheFileEntry::kMaxTransferSize) ? 0 : int32_t(iContentLength);
        if (iContentLength > uint32_t(CacheFileEntry::kMaxTransferSize)) e.iReceived = -2;
    }
    if (e.iReceived == -2) return FailTransfer(e);
    if (e.HasFlag(CacheFileEntry::kFlagLastBlock) && e.iReceived >= e.iExpected) e.SetFlag(CacheFileEntry::kFlagComplete);
    else e.ClearFlag(CacheFileEntry::kFlagComplete);
    if (e.HasFlag(CacheFileEntry::kFlagComplete)) return HTTPRequest::kDataDone;
    if (e.HasFlag(CacheFileEntry::kFlagPaused)) return HTTPRequest::kDataPause;
    return e.iReceived + 3;
}

void CacheManager::DeleteAllFiles( )
{
    Array<String, 0> aNames;
    FileUtils::FindFiles(sCacheFolder + "*", aNames);
    for (uint32_t i = 0; i < aNames.GetCount(); ++i) FileUtils::DeleteFile(sCacheFolder + aNames[i]);
}

uint64_t CacheManager::GetCacheSize( ) const
{
    namespace fs = std::filesystem;
    const String sFolder = WithForwardSlashes(sCacheFolder);
    std::error_code ec;
    uint64_t iTotal = 0;
    for (fs::directory_iterator it(fs::path(sFolder.GetSafeBuffer()), ec), end; !ec && it != end; it.increment(ec))
    {
        std::error_code ec2;
        if (it->symlink_status(ec2).type() != fs::file_type::regular) continue;
        const uintmax_t n = it->file_size(ec2);
        if (!ec2) iTotal += n;
    }
    return iTotal;
}

bool CacheManager::IsHeaderDayTooOld( uint32_t iDay ) const
{
    const uint32_t iAge = iDay > iDayOfYear ? iDayOfYear + kDaysPerYear - iDay : iDayOfYear - iDay;
    return iAge > kMaxCacheAgeDays;
}

bool CacheManager::IsCacheFileValid( const String &sPath ) const
{
    uint8_t a[255];
    std::FILE *f = std::fopen(WithForwardSlashes(sPath).GetSafeBuffer(), "rb");
    if (f == nullptr) return false;
    const size_t n = std::fread(a, 1, sizeof(a), f);
    std::fclose(f);
    if (n >= 4 && std::memcmp(a, "ZEC2", 4) == 0) return true;
    if (n < CacheFileEntry::kMinHeaderSize || std::memcmp(a, "ZVC2", 4) != 0) return false;
    const uint32_t iDay = uint32_t(a[4]) | uint32_t(a[5]) << 8;                 // low 16 bits of the day field
    const uint32_t H = uint32_t(a[8]) | uint32_t(a[9]) << 8;
    if (iDay > CacheFileEntry::kMaxHeaderDay || IsHeaderDayTooOld(iDay)) return false;
    return H >= CacheFileEntry::kMinHeaderSize && H <= CacheFileEntry::kMaxHeaderSize && H <= n && a[H - 1] == 0x0A;
}

void CacheManager::DumpContent( ) const
{
    static const char *const pLine = "========================================";
    Log::Message(0, pLine);
    Log::Message(0, "== Dumping Cache Content");
    Log::Message(0, pLine);
    uint64_t iData = 0, iAlloc = 0;
    const uint32_t iCount = pTable ? pTable->GetCount() : 0;
    for (uint32_t i = 0; i < iCount; ++i)
    {
        CacheFileEntry *e = pTable->GetAt(i);
        uint64_t iSize = 0, iCapacity = 0;
        e->oLock.Lock();
        for (uint32_t j = 0; j < e->aChunks.GetCount(); ++j)
        {
            iSize += e->aChunks[j]->GetDataSize();
            iCapacity += e->aChunks[j]->GetCapacity();
        }
        e->oLock.Unlock();
        Log::MessageF(0, "%s : %d/%d", e->sName.GetSafeBuffer(), int(iSize), int(iCapacity));
        iData += iSize;
        iAlloc += iCapacity;
    }
    Log::Message(0, pLine);
    Log::MessageF(0, "Cache file count : %d", int(iCount));
    Log::MessageF(0, "Cache file data size : %d", int(iData));
    Log::MessageF(0, "Cache file alloc size : %d", int(iAlloc));
    Log::Message(0, pLine);
}

void CacheManager::Empty( )
{
    DeleteAllFiles();
    Array<String, 0> aFolders;
    FileUtils::FindDirectories(sCacheFolder, aFolders);
    // Links are removed, never followed: remove_all deletes a link itself, not what it points to
    namespace fs = std::filesystem;
    const String sFolder = WithForwardSlashes(sCacheFolder);
    for (uint32_t i = 0; i < aFolders.GetCount(); ++i)
    {
        if (aFolders[i] == String(".") || aFolders[i] == String("..")) continue;
        std::error_code ec;
        fs::remove_all(fs::path((sFolder + aFolders[i]).GetSafeBuffer()), ec);
    }
}

}} // namespace Corvane::ClientCore
