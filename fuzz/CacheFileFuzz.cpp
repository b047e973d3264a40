// Download cache files from arbitrary bytes: the input as a file on disk through the "ZVC2" header
// reader and the "ZEC2" tag test, and the bytes behind the header as a response header checked
// against what was read. Whatever header was read must build a header of at most 254 bytes again.
// The manager's validity test reads the same file: a file it accepts carries one of the two tags.
#include "EngineCore/Cache/CacheEntry.h"
#include "EngineCore/Cache/CacheManager.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "ScratchFolder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

using namespace Corvane::EngineCore;
using Corvane::ClientCore::CacheFileEntry;
using Corvane::ClientCore::CacheManager;

namespace {

void Quiet( int, const char * ) { }

// One scratch file per process, removed on exit
struct Scratch
{
    std::string sFolder, sFile;
    Scratch( )
    {
        sFolder = FuzzSupport::MakeScratchFolder("velmo-cachefuzz");
        sFile = sFolder + "/entry";
    }
    ~Scratch( )
    {
        std::error_code e;
        if (!sFolder.empty()) std::filesystem::remove_all(sFolder, e);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    static Scratch oScratch;
    if (oScratch.sFolder.empty() || iSize > (1u << 16)) return 0;
    Log::SetMessageCallback(Quiet);
    Log::SetWarningCallback(Quiet);
    FILE *f = std::fopen(oScratch.sFile.c_str(), "wb");
    if (f == nullptr) return 0;
    const bool bWritten = std::fwrite(pData, 1, iSize, f) == iSize;
    std::fclose(f);
    if (!bWritten) return 0;

    const String sPath(oScratch.sFile.c_str());
    CacheFileEntry e;
    e.SetName(String("fuzz.zvk"));
    e.sLocalPath = sPath;
    const bool bHeader = e.LoadCacheHeader(sPath);
    if (bHeader)
    {
        if (e.iDataOffset > CacheFileEntry::kMaxHeaderSize || e.iDataOffset > iSize) __builtin_trap();
        if (e.iHeaderDay > CacheFileEntry::kMaxHeaderDay) __builtin_trap();
        Buffer b;
        const uint32_t H = CacheFileEntry::BuildCacheHeader(e.iHeaderDay, e.sName, e.sLastModified, e.sETag, e.sContentLength, b);
        if (H > CacheFileEntry::kMaxHeaderSize || b.GetDataSize() != H) __builtin_trap();
    }
    const uint16_t iOffset = e.iDataOffset;
    CacheFileEntry c;
    c.CheckCreatedFileTag(sPath);
    static const CacheManager oManager;
    if (oManager.IsCacheFileValid(sPath)
        && (iSize < 4 || (std::memcmp(pData, "ZEC2", 4) != 0 && (iSize < CacheFileEntry::kMinHeaderSize || std::memcmp(pData, "ZVC2", 4) != 0))))
        __builtin_trap();

    // The bytes behind the header, as a response header
    const size_t iTail = iOffset < iSize ? iOffset : iSize;
    String sResponse;
    if (iTail < iSize) sResponse.Format("%.*s", int(iSize - iTail), reinterpret_cast<const char *>(pData + iTail));
    e.CheckCacheHeader(sResponse);
    if (!e.HasFlag(CacheFileEntry::kFlagHeaderChecked)) __builtin_trap();
    return 0;
}
