#include "EngineCore/Cache/CacheManager.h"

#include "EngineCore/Cache/CacheEntry.h"
#include "EngineCore/Engine/SystemInfo.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/Network/Http/HTTPConnectionManager.h"
#include "EngineCore/Network/NetworkManager.h"

#include <cstring>
#include <ctime>

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

namespace {

bool StartsWith( const String &s, const char *pHead )
{
    const uint32_t n = uint32_t(std::strlen(pHead));
    return s.GetLength() >= n && std::memcmp(s.GetBuffer(), pHead, n) == 0;
}

// "file:///" and "file://" sources name a local path. On this platform an absolute path keeps its
// leading "/" ("file:///tmp/a" is "/tmp/a"), where a drive letter followed the third slash.
String LocalPathOf( const String &sURL )
{
    if (StartsWith(sURL, "file://")) return sURL.Mid(7, sURL.GetLength() - 7);
    return sURL;
}

String WithForwardSlashes( const String &s )
{
    String r(s);
    char *p = r.GetBuffer();
    for (uint32_t i = 0; i < r.GetLength(); ++i) if (p[i] == '\\') p[i] = '/';
    return r;
}

} // namespace

CacheManager::CacheManager( )
{
    sCacheFolder = GetUserAppDataFolder() + "Cache";
    FileUtils::ConvertToValidFileName(sCacheFolder);
    EndWithSeparator(sCacheFolder);
    const std::time_t t = std::time(nullptr);
    std::tm oLocal { };
    if (localtime_r(&t, &oLocal)) iDayOfYear = uint32_t(oLocal.tm_yday);
}

CacheManager::~CacheManager( )
{
    std::lock_guard<std::mutex> oGuard(oLock);
    if (pTable) Memory::Delete(pTable);
}

void CacheManager::Init( Kernel *pNewKernel, NetworkManager *pNewNetwork )
{
    pKernel = pNewKernel;
    pNetwork = pNewNetwork;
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
    ResetEntryTable(sRoot);
    bFolderCreated = false;
}

String CacheManager::BuildLocalFileName( const String &sName ) const
{
    if (StartsWith(sName, "file://")) return LocalPathOf(sName);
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

void CacheManager::AddFile( const String &sCacheName, const String &sURL, const String & /*sCookie*/,
                            const String & /*sPostData*/, bool bStream, bool bNoName )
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

    if (StartsWith(sURL, "http://") || StartsWith(sURL, "https://") || StartsWith(sURL, "ftp://"))
    {
        // A network source: waits, received 0 of an unknown total, until a transfer carries it
        Kernel *k = pKernel ? pKernel : Kernel::GetInstance();
        if (k->pFileManager) k->pFileManager->RemovePreloadedFile(e->sLocalPath);
        e->ClearFlag(CacheFileEntry::kFlagLocalFile | CacheFileEntry::kFlagHeaderChecked | CacheFileEntry::kFlagComplete
                   | CacheFileEntry::kFlagLastBlock | CacheFileEntry::kFlagPreloadRequested | CacheFileEntry::kFlagPackLoaded);
        e->iReceived = 0;
        e->iExpected = 0;
        if (bStream) e->iKind = CacheFileEntry::kKindStream;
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
    if (pCacheManager == nullptr || sName.IsEmpty()) return -1.0f;
    return static_cast<CacheManager *>(pCacheManager)->GetFileStatus(sName, true);
}

uint16_t CacheManager::GetFileDataOffset( const String &sName ) const
{
    const CacheFileEntry *e = FindEntry(sName);
    return e ? e->iDataOffset : 0;
}

void CacheManager::DeleteAllFiles( )
{
    Array<String, 0> aNames;
    FileUtils::FindFiles(sCacheFolder + "*", aNames);
    for (uint32_t i = 0; i < aNames.GetCount(); ++i) FileUtils::DeleteFile(sCacheFolder + aNames[i]);
}

void CacheManager::Empty( )
{
    DeleteAllFiles();
    Array<String, 0> aFolders;
    FileUtils::FindDirectories(sCacheFolder, aFolders);
    for (uint32_t i = 0; i < aFolders.GetCount(); ++i)
    {
        if (aFolders[i] == String(".") || aFolders[i] == String("..")) continue;
        FileUtils::DeleteDirectory(sCacheFolder + aFolders[i], true);
    }
}

}} // namespace Corvane::ClientCore
