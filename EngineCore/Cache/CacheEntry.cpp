#include "EngineCore/Cache/CacheEntry.h"

#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/PakFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Corvane { namespace ClientCore {

using namespace EngineCore;

namespace {

// The first bytes of a file (at most n); 0 when it cannot be read
uint32_t ReadHead( const String &sPath, uint8_t *pOut, uint32_t n )
{
    if (sPath.IsEmpty()) return 0;
    String sNative(sPath);
    char *p = sNative.GetBuffer();
    for (uint32_t i = 0; i < sNative.GetLength(); ++i) if (p[i] == '\\') p[i] = '/';
    FILE *f = std::fopen(sNative.GetBuffer(), "rb");
    if (f == nullptr) return 0;
    const size_t r = std::fread(pOut, 1, n, f);
    std::fclose(f);
    return uint32_t(r);
}

bool EndsWith( const String &s, const char *pTail )
{
    const uint32_t n = uint32_t(std::strlen(pTail));
    return s.GetLength() >= n && std::memcmp(s.GetBuffer() + s.GetLength() - n, pTail, n) == 0;
}

} // namespace

CacheFileEntry::~CacheFileEntry( )
{
    FreeChunks();
}

void CacheFileEntry::FreeChunks( )
{
    for (uint32_t i = aChunks.GetCount(); i-- > 0; )
    {
        Buffer *p = aChunks[i];
        Memory::Delete(p);
    }
    aChunks.RemoveAll();
}

void CacheFileEntry::SetName( const String &sNewName )
{
    sName = sNewName;
    int iStart = 0, iEnd = 0;
    if (EndsWith(sName, ".zvk"))                                        iKind = kKindPack;
    else if (sName.FindFirstMatching("(%.s%d%d)$", iStart, iEnd, 0, sName.GetLength())) iKind = kKindMainPack;
    else if (sName.GetLength() >= 20 && std::memcmp(sName.GetBuffer(), "Corvane@@Cache@@Temp", 20) == 0) iKind = kKindTemporary;
}

bool CacheFileEntry::LoadCacheHeader( const String &sPath )
{
    if (HasFlag(kFlagLocalFile) || iKind == kKindTemporary) return true;
    Log::MessageF(0, "Load cache header from file : %s", sPath.GetBuffer() ? sPath.GetBuffer() : "");
    uint8_t h[255];
    const uint32_t n = ReadHead(sPath, h, sizeof(h));
    if (n < 11 || std::memcmp(h, "ZVC2", 4) != 0) return false;
    const uint32_t H = uint32_t(h[8]) | (uint32_t(h[9]) << 8);
    iDataOffset = uint16_t(H);
    if (H > 254 || H < 15 || H > n || h[H - 1] != 0x0A) return false;

    // Four length-prefixed texts, each inside the header
    uint32_t iPos = 10;
    String aTexts[4];
    for (uint32_t k = 0; k < 4; ++k)
    {
        if (iPos >= H) return false;
        const uint32_t L = h[iPos];
        if (L >= H - iPos) return false;
        aTexts[k] = String();
        if (L) { String s; s.Format("%.*s", int(L), reinterpret_cast<const char *>(h + iPos + 1)); aTexts[k] = s; }
        iPos += 1 + L;
    }
    sLastModified = aTexts[1];
    sETag         = aTexts[2];
    if (aTexts[3].IsEmpty()) return true;

    uint32_t iFileSize = 0;
    if (!FileUtils::GetFileSize(sPath, iFileSize)) return false;
    sContentLength = aTexts[3];
    const unsigned long iLength = std::strtoul(sContentLength.GetBuffer(), nullptr, 10);
    if (iFileSize < H || iLength != iFileSize - H) return false;
    iHeaderDay = (uint32_t(h[4]) | (uint32_t(h[5]) << 8)) & 0xFFFF;
    return true;
}

bool CacheFileEntry::CheckCreatedFileTag( const String &sPath )
{
    if (HasFlag(kFlagLocalFile) || iKind == kKindTemporary) return true;
    uint8_t h[4];
    const uint32_t n = ReadHead(sPath, h, sizeof(h));
    iDataOffset = 4;
    return n == 4 && std::memcmp(h, "ZEC2", 4) == 0;
}

float CacheFileEntry::GetReceiveProgress( bool bLoadPack )
{
    if (HasFlag(kFlagCancelled)) return -1.0f;
    if (HasFlag(kFlagComplete) && !FlushToDisk())
    {
        if (iReceived == -2) return -2.0f;
        if (!bLoadPack || HasFlag(kFlagPackLoaded)) return 1.0f;
        if (LoadPackFromCache()) { SetFlag(kFlagPackLoaded); return 1.0f; }
        ClearFlag(kFlagPackLoaded);
        return 0.99f;
    }
    if (iReceived == -1) return -1.0f;
    if (iExpected == 0) return 0.0f;
    const float f = float(iReceived) / float(iExpected);
    return f > 0.99f ? 0.99f : f;
}

void CacheFileEntry::SetTransferState( int32_t iNewExpected, int32_t iNewReceived, bool bLastBlock )
{
    iExpected = iNewExpected;
    iReceived = iNewReceived;
    if (bLastBlock) SetFlag(kFlagLastBlock); else ClearFlag(kFlagLastBlock);
}

bool CacheFileEntry::LoadPackFromCache( )
{
    if (!HasFlag(kFlagComplete) || FlushToDisk()) return false;
    Kernel *pKernel = Kernel::GetInstance();
    if (iKind == kKindPack || iKind == kKindMainPack)
    {
        PakFile *pPak = Memory::New<PakFile>();
        if (pPak == nullptr) return true;
        String sPath(sLocalPath), sGameName, sNoFolder;
        if (!pPak->LoadPakFile(sPath, false, &sGameName, String("gam"), iDataOffset, nullptr, false))
        {
            iReceived = -2;
            Log::MessageF(102, "Packfile : %s failed to load from cache", sName.GetBuffer() ? sName.GetBuffer() : "");
            Memory::Delete(pPak);
            return false;
        }
        if (!sGameName.IsEmpty() && iKind == kKindPack)
        {
            iReceived = -2;
            Log::MessageF(102, "Packfile failed : %s contains a Game.", sName.GetBuffer() ? sName.GetBuffer() : "");
            Memory::Delete(pPak);
            return false;
        }
        Log::MessageF(102, "Packfile : %s loaded from cache", sName.GetBuffer() ? sName.GetBuffer() : "");
        if (pKernel->pFileManager) pKernel->pFileManager->AddPakFile(pPak);
        pPak->SetUsePakSystem(true);
        pPak->SetFriendlyName(sName.GetLength() > 4 ? sName.Left(sName.GetLength() - 4) : String());
        return true;
    }
    if (iKind == kKindFile)
    {
        FileManager *pFiles = pKernel->pFileManager;
        if (pFiles == nullptr) return true;
        if (!HasFlag(kFlagPreloadRequested))
        {
            if (pFiles->PreloadFile(sLocalPath)) SetFlag(kFlagPreloadRequested); else ClearFlag(kFlagPreloadRequested);
        }
        return !(HasFlag(kFlagPreloadRequested) && pFiles->IsFilePreloading(sLocalPath));
    }
    return true;
}

CacheFileTable::~CacheFileTable( )
{
    for (uint32_t i = 0; i < aEntries.GetCount(); ++i)
    {
        CacheFileEntry *p = *aEntries.GetAt(i);
        Memory::Delete(p);
    }
    aEntries.RemoveAll();
}

CacheFileEntry *CacheFileTable::Find( const String &sName )
{
    CacheFileEntry **p = aEntries.Get(sName);
    return p ? *p : nullptr;
}

bool CacheFileTable::Insert( const String &sName, CacheFileEntry *pEntry )
{
    return aEntries.Add(sName, pEntry);
}

bool CacheFileTable::Remove( const String &sName )
{
    CacheFileEntry *p = Find(sName);
    if (p == nullptr) return false;
    aEntries.Remove(sName);
    Memory::Delete(p);
    return true;
}

}} // namespace Corvane::ClientCore
