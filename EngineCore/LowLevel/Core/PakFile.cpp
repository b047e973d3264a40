#include "EngineCore/LowLevel/Core/PakFile.h"

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/CodeSigning.h"
#include "EngineCore/LowLevel/Core/Compressor.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Sha1.h"
#include "Platform/Posix/FileSystem_Posix.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <cstring>

namespace Corvane { namespace EngineCore {

uint32_t PakFile::iAlternateKindConstant    = 0x5EC7A11Du;
uint32_t PakFile::iSignatureMask            = 0x7FB5D3E9u;
uint32_t PakFile::iMaxUnpackedSize          = 0x40000000u;
bool     PakFile::bAllowUnsignedPlugins     = false;
bool     PakFile::bEnablePluginsExtraction  = true;
bool     PakFile::bEnableExternalPlugins    = false;

namespace {

// The platform folder of this build inside a plug-in's "Contents/".
const char *const kOwnPlatform = "Linux";
const char *const aPlatforms[] = {
    "Windows", "WinRT", "WinCE", "Mac", "Linux", "XB360", "Symbian", "iOS", "Wii", "Angstrom", "Android", "PSP",
    "Palm", "PS3", "NaCl", "Marmalade", "3DS", "Bada", "Brew",
};

uint32_t ReadU32( const uint8_t *p )
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint16_t ReadU16( const uint8_t *p )
{
    return uint16_t(p[0] | (p[1] << 8));
}

// XOR with the 4-byte key, byte i taking key byte ((iPhase + i) mod 4); eight bytes at a time.
void XorKey( uint8_t *p, size_t n, const uint8_t aKey[4], uint64_t iPhase )
{
    uint8_t aPattern[8];
    for (int i = 0; i < 8; ++i) aPattern[i] = aKey[(iPhase + i) & 3];
    uint64_t iWord;
    std::memcpy(&iWord, aPattern, 8);
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        uint64_t v;
        std::memcpy(&v, p + i, 8);
        v ^= iWord;
        std::memcpy(p + i, &v, 8);
    }
    for (; i < n; ++i) p[i] ^= aPattern[i & 7];
}

bool ReadAt( FILE *f, uint64_t iPosition, void *p, size_t n )
{
    if (n == 0) return true;
    if (iPosition > uint64_t(INT64_MAX) || std::fseek(f, long(iPosition), SEEK_SET) != 0) return false;
    return std::fread(p, 1, n, f) == n;
}

uint64_t FileSize( FILE *f )
{
    if (std::fseek(f, 0, SEEK_END) != 0) return 0;
    const long n = std::ftell(f);
    return n < 0 ? 0 : uint64_t(n);
}

bool BeginsWith( const char *p, uint32_t n, const char *pPrefix )
{
    const size_t k = std::strlen(pPrefix);
    return n >= k && std::memcmp(p, pPrefix, k) == 0;
}

bool EndsWith( const char *p, uint32_t n, const char *pSuffix )
{
    const size_t k = std::strlen(pSuffix);
    return n >= k && std::memcmp(p + n - k, pSuffix, k) == 0;
}

bool Contains( const String &s, const char *pText )
{
    return s.GetLength() && std::strstr(s.GetBuffer(), pText) != nullptr;
}

// Header fields of a pack, checked against what the source holds from the start offset on.
struct Header
{
    uint8_t     iVersion;
    uint8_t     aKey[4];
    uint32_t    iCheck;
    uint32_t    iCount;
    uint32_t    iDataOffset;                                        // from the start offset
};

bool ParseHeader( const uint8_t *p, uint64_t iPackSize, Header &h )
{
    h.iVersion = p[0];
    if (ReadU32(p + 1) != PakFile::kTagLength) return false;
    std::memcpy(h.aKey, p + 13, 4);
    h.iCheck        = ReadU32(p + 13);
    h.iCount        = ReadU32(p + 17);
    h.iDataOffset   = ReadU32(p + 21);
    // The table lies between the header and the data region: an offset inside the header is hostile.
    return h.iDataOffset >= PakFile::iHeaderSize && h.iDataOffset <= iPackSize;
}

uint8_t RulesOf( uint8_t iVersion )
{
    return iVersion > PakFile::kLatestVersion ? PakFile::kLatestVersion : iVersion;
}

// One parsed record of the table, before it enters the sorted entry table.
struct Record
{
    uint32_t    iNameOffset;                                        // in the table bytes
    uint32_t    iNameLength;
    uint32_t    iKey;
    uint32_t    iDataOffset;
    uint32_t    iStoredSize;
    uint32_t    iUnpackedSize;
    uint32_t    iChecksum;
    uint16_t    iFlags;
};

// Reads the record at iPosition of the unscrambled table; false when it runs past the table or its
// stored bytes past the pack.
bool ParseRecord( const uint8_t *pTable, uint32_t iTableSize, uint32_t &iPosition, uint64_t iDataStart, uint64_t iPackSize, Record &r )
{
    if (uint64_t(iPosition) + 4 > iTableSize) return false;
    const uint32_t L = ReadU32(pTable + iPosition);
    if (uint64_t(iPosition) + 4 + L + (PakFile::kRecordFixedSize - 4) > iTableSize) return false;
    const uint8_t *f = pTable + iPosition + 4 + L;
    r.iNameOffset   = iPosition + 4;
    r.iNameLength   = L;
    r.iDataOffset   = ReadU32(f);
    r.iStoredSize   = ReadU32(f + 4);
    r.iUnpackedSize = ReadU32(f + 8);
    r.iChecksum     = ReadU32(f + 12);
    // 0x10 is the reader's own mark for the memory copy: a stored one would send reads there.
    r.iFlags        = ReadU16(f + 16) & uint16_t(~PakFile::kFlagInMemory);
    iPosition += L + PakFile::kRecordFixedSize;
    return iDataStart + r.iDataOffset + r.iStoredSize <= iPackSize;
}

// Flag 0x04 below version 6: set on every record, cleared where an earlier record has the same
// checksum at another data offset. Done per checksum group after sorting, not pairwise.
void ComputeContentFlags( Record *pRecords, uint32_t n )
{
    uint64_t *pOrder = nullptr;
    if (!Memory::AllocArray(n, pOrder))
    {
        for (uint32_t i = 0; i < n; ++i) pRecords[i].iFlags &= uint16_t(~PakFile::kFlagContentChecksum);
        return;
    }
    for (uint32_t i = 0; i < n; ++i) pOrder[i] = (uint64_t(pRecords[i].iChecksum) << 32) | i;
    std::sort(pOrder, pOrder + n);
    uint32_t iGroupChecksum = 0, iFirstOffset = 0;
    bool bMixed = false;
    for (uint32_t k = 0; k < n; ++k)
    {
        Record &r = pRecords[uint32_t(pOrder[k])];
        const bool bFirst = k == 0 || r.iChecksum != iGroupChecksum;
        if (bFirst)
        {
            iGroupChecksum = r.iChecksum;
            iFirstOffset = r.iDataOffset;
            bMixed = false;
        }
        const bool bKeep = bFirst || (!bMixed && r.iDataOffset == iFirstOffset);
        if (bKeep) r.iFlags |= PakFile::kFlagContentChecksum;
        else       r.iFlags &= uint16_t(~PakFile::kFlagContentChecksum);
        if (r.iDataOffset != iFirstOffset) bMixed = true;
    }
    Memory::FreeArray(pOrder);
}

Thread::Mutex &SharedReadLock( Thread::Mutex &oOwn )
{
    FileManager *pManager = Kernel::GetInstance()->pFileManager;
    return pManager ? pManager->GetPakReadLock() : oOwn;
}

// Scoped hold of a Thread::Mutex.
class Hold
{
public:
    explicit    Hold            ( Thread::Mutex &m ) : oMutex(m)    { oMutex.Lock(); }
               ~Hold            ( )                                 { oMutex.Unlock(); }
private:
    Thread::Mutex &oMutex;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Entries

PakFileEntry &PakFileEntry::operator=( const PakFileEntry &o )
{
    sName           = o.sName;
    sExtra          = o.sExtra;
    oData           = o.oData;
    iDataOffset     = o.iDataOffset;
    iStoredSize     = o.iStoredSize;
    iUnpackedSize   = o.iUnpackedSize;
    iChecksum       = o.iChecksum;
    iReserved       = o.iReserved;
    iFlags          = o.iFlags;
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Lifetime

PakFile::PakFile( )
{
    ResetProgress();
}

PakFile::~PakFile( )
{
    Close();
}

void PakFile::Close( )
{
    if (FileManager *pManager = Kernel::GetInstance()->pFileManager) pManager->RemovePakFile(this);
    oEntries.RemoveAll(true);
    if (pFile)
    {
        std::fclose(pFile);
        pFile = nullptr;
        Log::MessageF(0, "Closed PAK '%s'", sPakFileName.GetSafeBuffer());
    }
}

// A pack object loaded again starts from nothing.
void PakFile::Reset( )
{
    if (pFile) { std::fclose(pFile); pFile = nullptr; }
    oEntries.RemoveAll(true);
    oMemoryCopy.Empty(true);
    oScratchLock.Lock();
    oScratch.Empty(true);
    oScratchLock.Unlock();
    bHasPlugins = false;
}

bool PakFile::CompareCRC( uint32_t iValue ) const
{
    return iValue == ReadU32(aKey);
}

void PakFile::ConvertToValidFileName( String &sName )
{
    const uint32_t n = sName.GetLength();
    if (n == 0) return;
    String sWork(sName);
    char *p = sWork.GetBuffer();
    for (uint32_t i = 0; i < n; ++i) if (p[i] == '\\') p[i] = '/';
    const uint32_t iKeep = p[n - 1] == '/' ? n - 1 : n;
    String sOut;
    sOut.AddData(iKeep, p);
    sName = sOut;
}

// ---------------------------------------------------------------------------------------------
// Loading

bool PakFile::LoadPakFile( String &sPath, bool bAlternateKind, String *pGameName, String sGameExtension,
                           uint32_t iStart, String *pPluginFolder, bool bKeepInMemory )
{
    if (sPath.IsEmpty()) return false;
    sPakFileName = sPath;
    Reset();
    pFile = FileSystem_Posix::Open(sPath.GetBuffer(), "rb");
    return pFile != nullptr && LoadOpened(bAlternateKind, pGameName, sGameExtension, iStart, pPluginFolder, bKeepInMemory);
}

bool PakFile::LoadPakFile( int iFile, const String &sName, bool bAlternateKind, String *pGameName, String sGameExtension,
                           uint32_t iStart, String *pPluginFolder, bool bKeepInMemory )
{
    if (iFile < 0) return false;
    sPakFileName = sName;
    Reset();
    pFile = FileSystem_Posix::OpenStream(iFile);
    return pFile != nullptr && LoadOpened(bAlternateKind, pGameName, sGameExtension, iStart, pPluginFolder, bKeepInMemory);
}

bool PakFile::LoadOpened( bool bAlternateKind, String *pGameName, const String &sGameExtension,
                          uint32_t iStart, String *pPluginFolder, bool bKeepInMemory )
{
    const uint64_t iFileSize = FileSize(pFile);
    iStartOffset = iStart;
    if (iFileSize < uint64_t(iStart) + iHeaderSize) return false;
    iSourceSize = iFileSize;
    const uint64_t iPackSize = iFileSize - iStart;

    uint8_t aHeader[iHeaderSize];
    Header h;
    if (!ReadAt(pFile, iStart, aHeader, iHeaderSize) || !ParseHeader(aHeader, iPackSize, h)) return false;
    iVersion = h.iVersion;
    std::memcpy(aKey, h.aKey, 4);
    iDataOffset = uint64_t(iStart) + h.iDataOffset;

    Buffer oTable;
    const uint32_t iTableSize = h.iDataOffset - iHeaderSize;
    if (!oTable.Reserve(iTableSize)) return false;
    oTable.SetDataSize(iTableSize);
    if (!ReadAt(pFile, uint64_t(iStart) + iHeaderSize, oTable.GetData(), iTableSize)) return false;

    Array<uint32_t, 0> aManifests;
    const String sPrefix = pGameName ? *pGameName : String();
    if (!LoadTable(oTable, h.iCheck, h.iCount, h.iDataOffset, iPackSize, bAlternateKind, bKeepInMemory, pGameName, sGameExtension, aManifests))
        return false;
    oTable.Empty(true);

    // The memory copy is taken before the plug-in step, which already reads entries through it.
    if (bKeepInMemory)
    {
        const uint64_t iRegion = iFileSize - iDataOffset;
        if (iRegion > 0xFFFFFFFFull || !oMemoryCopy.Reserve(uint32_t(iRegion))) return false;
        oMemoryCopy.SetDataSize(uint32_t(iRegion));
        if (!ReadAt(pFile, iDataOffset, oMemoryCopy.GetData(), size_t(iRegion))) return false;
    }

    if (pPluginFolder) ExtractPlugins(bAlternateKind, sPrefix, pGameName, *pPluginFolder, aManifests);

    if (bKeepInMemory)
    {
        std::fclose(pFile);
        pFile = nullptr;
    }
    return true;
}

bool PakFile::LoadPakFile( Buffer &oSource, bool bAlternateKind, String *pGameName, String sGameExtension,
                           uint32_t iStart, String *pPluginFolder )
{
    const uint32_t iBufferSize = oSource.GetDataSize();
    if (iStart >= iBufferSize || iBufferSize - iStart < iHeaderSize) return false;
    Reset();
    iStartOffset = iStart;
    iSourceSize  = iBufferSize - iStart;

    Header h;
    if (!ParseHeader(oSource.GetData() + iStart, iSourceSize, h)) return false;
    iVersion = h.iVersion;
    std::memcpy(aKey, h.aKey, 4);
    iDataOffset = uint64_t(iStart) + h.iDataOffset;

    // The table is unscrambled in a copy: the caller's buffer stays as it was.
    Buffer oTable;
    if (!oTable.AddData(h.iDataOffset - iHeaderSize, oSource.GetData() + iStart + iHeaderSize)) return false;
    Array<uint32_t, 0> aManifests;
    const String sPrefix = pGameName ? *pGameName : String();
    if (!LoadTable(oTable, h.iCheck, h.iCount, h.iDataOffset, iSourceSize, bAlternateKind, true, pGameName, sGameExtension, aManifests))
        return false;
    oTable.Empty(true);

    oMemoryCopy.Empty(true);
    if (!oMemoryCopy.AddData(iBufferSize - uint32_t(iDataOffset), oSource.GetData() + iDataOffset)) return false;

    if (pPluginFolder) ExtractPlugins(bAlternateKind, sPrefix, pGameName, *pPluginFolder, aManifests);
    return true;
}

// Unscrambles and checks the table, then builds the sorted entry table in O(N log N): records are
// parsed in table order, sorted by (key, table position) and added in ascending key order, so the
// first record of a key wins as it would with one insertion per record.
bool PakFile::LoadTable( Buffer &oTable, uint32_t iCheck, uint32_t iCount, uint32_t iHeaderDataOffset, uint64_t iPackSize,
                         bool bAlternateKind, bool bInMemory, String *pGameName, const String &sGameExtension,
                         Array<uint32_t, 0> &aManifests )
{
    const uint32_t iTableSize = oTable.GetDataSize();
    uint8_t *pTable = oTable.GetData();
    if (iTableSize) XorKey(pTable, iTableSize, aKey, 0);
    if (RulesOf(iVersion) >= 2)
    {
        const uint32_t iCrc = Crc32::Compute(iTableSize, pTable, 0) + (bAlternateKind ? iAlternateKindConstant : 0);
        if (iCrc != iCheck) return false;
    }
    // Every record takes at least 22 bytes: a larger count cannot be true.
    if (iCount > iTableSize / kRecordFixedSize) return false;

    Record *pRecords = nullptr;
    uint64_t *pOrder = nullptr;
    if (!Memory::AllocArray(iCount, pRecords)) return false;
    if (!Memory::AllocArray(iCount, pOrder)) { Memory::FreeArray(pRecords); return false; }

    bool bOk = true;
    uint32_t iPosition = 0;
    for (uint32_t i = 0; i < iCount && bOk; ++i)
    {
        Record &r = pRecords[i];
        if (!ParseRecord(pTable, iTableSize, iPosition, iHeaderDataOffset, iPackSize, r)) { bOk = false; break; }
        r.iKey = Crc32::Compute(r.iNameLength, pTable + r.iNameOffset, 0);
        if (bInMemory) r.iFlags |= kFlagInMemory;
        pOrder[i] = (uint64_t(r.iKey) << 32) | i;
    }
    if (bOk && RulesOf(iVersion) < 6) ComputeContentFlags(pRecords, iCount);

    // Manifests and the game entry, in table order, whatever the key table keeps.
    bool bGameFound = pGameName == nullptr;
    const String sPrefix = pGameName ? *pGameName : String();
    const uint32_t iPrefix = sPrefix.GetLength(), iExtension = sGameExtension.GetLength();
    for (uint32_t i = 0; i < iCount && bOk; ++i)
    {
        const Record &r = pRecords[i];
        const char *pName = reinterpret_cast<const char *>(pTable + r.iNameOffset);
        if (BeginsWith(pName, r.iNameLength, "Plugins") && EndsWith(pName, r.iNameLength, "Manifest.xml"))
        {
            aManifests.Add(r.iKey);
            bHasPlugins = true;
        }
        // The game entry is prefix + name + "." + extension, with a name of at least one character.
        if (!bGameFound && r.iNameLength > uint64_t(iPrefix) + iExtension + 1
            && (iPrefix == 0 || std::memcmp(pName, sPrefix.GetBuffer(), iPrefix) == 0)
            && pName[r.iNameLength - iExtension - 1] == '.'
            && (iExtension == 0 || std::memcmp(pName + r.iNameLength - iExtension, sGameExtension.GetBuffer(), iExtension) == 0))
        {
            String sGame;
            sGame.AddData(r.iNameLength - iExtension - iPrefix - 1, pName + iPrefix);
            *pGameName = sGame;
            bGameFound = true;
            Log::MessageF(1, "Found entry for : %s", sGame.GetSafeBuffer());
        }
    }

    if (bOk)
    {
        std::sort(pOrder, pOrder + iCount);
        oEntries.RemoveAll(true);
        bOk = oEntries.Reserve(iCount);
        for (uint32_t k = 0; k < iCount && bOk; ++k)
        {
            const Record &r = pRecords[uint32_t(pOrder[k])];
            if (k > 0 && uint32_t(pOrder[k - 1] >> 32) == r.iKey) continue;     // a later record of the same key
            if (!oEntries.AddEmpty(r.iKey)) { bOk = false; break; }
            PakFileEntry &e = *oEntries.GetAt(oEntries.GetCount() - 1);
            e.sName.AddData(r.iNameLength, reinterpret_cast<const char *>(pTable + r.iNameOffset));
            e.iDataOffset   = r.iDataOffset;
            e.iStoredSize   = r.iStoredSize;
            e.iUnpackedSize = r.iUnpackedSize;
            e.iChecksum     = r.iChecksum;
            e.iFlags        = r.iFlags;
        }
    }
    Memory::FreeArray(pOrder);
    Memory::FreeArray(pRecords);
    return bOk;
}

// ---------------------------------------------------------------------------------------------
// Reading

PakFile::PakFileEntry *PakFile::FindEntry( const String &sName, bool bRetryConverted )
{
    // The key straight from the name past the work path: no copy unless the name must be converted.
    const char *pName = sName.GetBuffer();
    uint32_t iLength = sName.GetLength();
    const String &sWork = Kernel::GetInstance()->GetWorkPath();
    if (!sWork.IsEmpty() && iLength >= sWork.GetLength() && std::memcmp(pName, sWork.GetBuffer(), sWork.GetLength()) == 0)
    {
        pName += sWork.GetLength();
        iLength -= sWork.GetLength();
    }
    const uint32_t iKey = Crc32::Compute(iLength, pName, 0);
    if (PakFileEntry *e = oEntries.Get(iKey)) return e;
    if (!bRetryConverted) return nullptr;
    String sConverted(pName);
    ConvertToValidFileName(sConverted);
    const uint32_t iConverted = Crc32::Compute(sConverted.GetLength(), sConverted.GetBuffer(), 0);
    return iConverted != iKey ? oEntries.Get(iConverted) : nullptr;
}

// iCount stored bytes of the entry from iOffset on, as stored (scrambled), under the read lock.
bool PakFile::ReadStored( const PakFileEntry &e, uint32_t iOffset, uint32_t iCount, uint8_t *pTarget )
{
    if (iCount == 0) return true;
    if (uint64_t(iOffset) + iCount > e.iStoredSize) return false;
    if (e.iFlags & kFlagInMemory)
    {
        // The memory copy does not change while the pack is open: readers need no lock.
        const uint64_t iFrom = uint64_t(e.iDataOffset) + iOffset;
        if (iFrom + iCount > oMemoryCopy.GetDataSize()) return false;
        std::memcpy(pTarget, oMemoryCopy.GetData() + iFrom, iCount);
        return true;
    }
    // The file's position is shared by every reader.
    Hold oHold(SharedReadLock(oReadLock));
    if (pFile == nullptr) return false;
    return ReadAt(pFile, iDataOffset + e.iDataOffset + iOffset, pTarget, iCount);
}

// Unscrambles stored bytes that start at entry position iFirst. Versions below 4 use the stream
// phase over every byte; from 4 on, bytes below iLimit take key byte (position mod 4).
void PakFile::Unscramble( uint8_t *p, uint32_t n, const PakFileEntry &e, uint32_t iFirst, uint32_t iLimit ) const
{
    if (n == 0) return;
    if (GetRules() < 4)
    {
        const uint64_t iPhase = (iDataOffset - iStartOffset - iHeaderSize) + e.iDataOffset + iFirst;
        XorKey(p, n, aKey, iPhase);
        return;
    }
    if (iFirst >= iLimit) return;
    const uint32_t iCount = (iLimit - iFirst) < n ? (iLimit - iFirst) : n;
    XorKey(p, iCount, aKey, iFirst);
}

bool PakFile::Decompress( const uint8_t *pSource, uint32_t iSourceSize, uint8_t *pTarget, uint32_t iCapacity, uint32_t iExpected ) const
{
    uint32_t iLength = iCapacity;
    const bool bOk = GetRules() < 3 ? Compressor::DecompressUCL(pSource, iSourceSize, pTarget, iLength)
                                    : Compressor::DecompressZLIB(pSource, iSourceSize, pTarget, iLength);
    // A stream that yields fewer bytes than the record says is as corrupt as one that fails.
    return bOk && iLength == iExpected;
}

// Whole entry: unscrambled, checked, decompressed, or taken as it is in the raw form.
bool PakFile::ReadWhole( const PakFileEntry &e, Buffer &oScratch, Buffer &oOut, bool bLog )
{
    if (e.iUnpackedSize > iMaxUnpackedSize || e.iUnpackedSize == 0xFFFFFFFFu)
    {
        if (bLog) Log::WarningF(0, "PakFile::OpenFile : entry too large (%u bytes)", e.iUnpackedSize);
        return false;
    }
    const uint32_t n = e.iStoredSize;
    oScratch.Empty(false);
    if (!oScratch.Reserve(n)) return false;
    oScratch.SetDataSize(n);
    uint8_t *p = oScratch.GetData();
    if (!ReadStored(e, 0, n, p)) return false;

    // The two forms share their first 4096 bytes: checksum those once and go on both ways.
    const uint32_t iHead = n < kRawScrambledSize ? n : kRawScrambledSize;
    const bool bEntryPhase = GetRules() >= 4;
    Unscramble(p, n, e, 0, bEntryPhase ? n : 0);
    const uint32_t iHeadCrc = Crc32::Compute(iHead, p, 0);
    if (Crc32::Compute(n - iHead, p + iHead, iHeadCrc) == e.iChecksum)
    {
        oOut.Empty(false);
        if (!oOut.Reserve(e.iUnpackedSize + 1)) return false;
        if (!Decompress(p, n, oOut.GetData(), e.iUnpackedSize + 1, e.iUnpackedSize))
        {
            if (bLog) Log::Warning(0, "PakFile::OpenFile : decompression failed, file has been corrupted");
            return false;
        }
        oOut.SetDataSize(e.iUnpackedSize);
        return true;
    }
    uint32_t iRawCrc = 0;
    if (bEntryPhase)
    {
        XorKey(p + iHead, n - iHead, aKey, iHead);                  // back to the stored bytes
        iRawCrc = Crc32::Compute(n - iHead, p + iHead, iHeadCrc);
        if (iRawCrc == e.iChecksum)
        {
            oOut.Empty(false);
            if (!oOut.AddData(n, p)) return false;
            return true;
        }
    }
    else
    {
        iRawCrc = Crc32::Compute(n - iHead, p + iHead, iHeadCrc);
    }
    if (bLog) Log::WarningF(0, "PakFile::OpenFile : Open file CRC Check failed (%#08x != %#08x)", iRawCrc, e.iChecksum);
    return false;
}

bool PakFile::OpenFile( const String &sName, Buffer *pOut, uint32_t &iSize, uint32_t iOffset, uint32_t iLength )
{
    if (pOut == nullptr || !bUsePack) return false;
    PakFileEntry *e = FindEntry(sName, true);
    if (e == nullptr) return false;

    if ((iOffset == 0 && iLength == 0) || GetRules() < 5)
    {
        // The pack's own scratch block when no other thread holds it (kept up to a size), else a
        // block of this call.
        bool bOK = false;
        if (oScratchLock.TryLock())
        {
            bOK = ReadWhole(*e, oScratch, *pOut, true);
            if (oScratch.GetCapacity() > kScratchKept) oScratch.Empty(true);
            oScratchLock.Unlock();
        }
        else
        {
            Buffer oOwn;
            bOK = ReadWhole(*e, oOwn, *pOut, true);
        }
        if (!bOK) return false;
        iSize = pOut->GetDataSize();
        return true;
    }

    // Parts of an entry: stored bytes, unscrambled within the first 4096, never decompressed.
    if (iLength == 0 || iOffset >= e->iStoredSize) return false;
    const uint32_t n = (e->iStoredSize - iOffset) < iLength ? (e->iStoredSize - iOffset) : iLength;
    if (iOffset == 0) pOut->Empty(false);
    const uint32_t iBase = pOut->GetDataSize();
    if (!pOut->AddData(n, nullptr)) return false;
    uint8_t *p = pOut->GetData() + iBase;
    if (!ReadStored(*e, iOffset, n, p))
    {
        pOut->SetDataSize(iBase);
        return false;
    }
    Unscramble(p, n, *e, iOffset, kRawScrambledSize);
    iSize = e->iUnpackedSize;
    return true;
}

bool PakFile::StaticOpenFile( const StaticString<1024, 0> &sName, Buffer *pScratch, Buffer *pOut, uint32_t iOffset, uint32_t iLength )
{
    if (pScratch == nullptr || pOut == nullptr || !bUsePack) return false;
    // The key straight from the fixed-capacity name: the worker allocates nothing here.
    const char *pName = sName.GetBuffer();
    uint32_t iNameLength = sName.GetLength();
    const String &sWork = Kernel::GetInstance()->GetWorkPath();
    if (!sWork.IsEmpty() && iNameLength >= sWork.GetLength() && std::memcmp(pName, sWork.GetBuffer(), sWork.GetLength()) == 0)
    {
        pName += sWork.GetLength();
        iNameLength -= sWork.GetLength();
    }
    PakFileEntry *e = oEntries.Get(Crc32::Compute(iNameLength, pName, 0));
    if (e == nullptr || iOffset >= e->iStoredSize) return false;
    pOut->Empty(false);

    if ((iOffset == 0 && iLength == 0) || GetRules() < 5)
    {
        // Caller-reserved buffers only: nothing is allocated here.
        if (pScratch->GetCapacity() < e->iStoredSize || pOut->GetCapacity() < e->iUnpackedSize) return false;
        if (e->iUnpackedSize > iMaxUnpackedSize) return false;
        const uint32_t n = e->iStoredSize;
        pScratch->SetDataSize(n);
        uint8_t *p = pScratch->GetData();
        if (!ReadStored(*e, 0, n, p)) return false;
        const uint32_t iHead = n < kRawScrambledSize ? n : kRawScrambledSize;
        const bool bEntryPhase = GetRules() >= 4;
        Unscramble(p, n, *e, 0, bEntryPhase ? n : 0);
        const uint32_t iHeadCrc = Crc32::Compute(iHead, p, 0);
        if (Crc32::Compute(n - iHead, p + iHead, iHeadCrc) == e->iChecksum)
        {
            if (!Decompress(p, n, pOut->GetData(), pOut->GetCapacity(), e->iUnpackedSize)) return false;
            pOut->SetDataSize(e->iUnpackedSize);
            return true;
        }
        if (!bEntryPhase) return false;
        XorKey(p + iHead, n - iHead, aKey, iHead);
        if (Crc32::Compute(n - iHead, p + iHead, iHeadCrc) != e->iChecksum) return false;
        if (pOut->GetCapacity() < n) return false;
        std::memcpy(pOut->GetData(), p, n);
        pOut->SetDataSize(n);
        return true;
    }

    if (iLength == 0) return false;
    uint32_t n = (e->iStoredSize - iOffset) < iLength ? (e->iStoredSize - iOffset) : iLength;
    if (n > pOut->GetCapacity()) n = pOut->GetCapacity();
    if (n == 0 || !ReadStored(*e, iOffset, n, pOut->GetData())) return false;
    Unscramble(pOut->GetData(), n, *e, iOffset, kRawScrambledSize);
    pOut->SetDataSize(n);
    return true;
}

uint32_t PakFile::GetCRCFile( const String &sName )
{
    if (!bUsePack) return 0;
    const PakFileEntry *e = FindEntry(sName, false);
    return (e && (e->iFlags & kFlagContentChecksum)) ? e->iChecksum : 0;
}

bool PakFile::GetLengthFile( const String &sName, uint32_t &iStoredSize, uint32_t &iUnpackedSize )
{
    if (!bUsePack) return false;
    const PakFileEntry *e = FindEntry(sName, false);
    if (e == nullptr) return false;
    iStoredSize   = e->iStoredSize;
    iUnpackedSize = e->iUnpackedSize;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Validation without loading

bool PakFile::IsValid( const String &sPath, bool bAlternateKind, uint32_t iStart, bool bCheckEntries )
{
    if (sPath.IsEmpty()) return false;
    FILE *f = FileSystem_Posix::Open(sPath.GetBuffer(), "rb");
    // The file worker validates packs: the work path is copied under the kernel's lock
    String sWork, sAlternativeWork;
    if (f == nullptr) Kernel::GetInstance()->CopyWorkPaths(sWork, sAlternativeWork);
    if (f == nullptr && !sWork.IsEmpty()
        && !(sPath.GetLength() >= sWork.GetLength() && std::memcmp(sPath.GetBuffer(), sWork.GetBuffer(), sWork.GetLength()) == 0))
    {
        const String sJoined = sWork + sPath;
        f = FileSystem_Posix::Open(sJoined.GetBuffer(), "rb");
    }
    if (f == nullptr) return false;
    const bool bValid = IsValid(f, bAlternateKind, iStart, bCheckEntries);
    std::fclose(f);
    return bValid;
}

// The table is walked in 512 KiB chunks (a record cut by a chunk's end is read again at the start
// of the next one); a record longer than a chunk makes the pack invalid.
bool PakFile::IsValid( FILE *f, bool bAlternateKind, uint32_t iStart, bool bCheckEntries )
{
    if (f == nullptr) return false;
    const uint64_t iFileSize = FileSize(f);
    if (iFileSize < uint64_t(iStart) + iHeaderSize) return false;
    const uint64_t iPackSize = iFileSize - iStart;
    uint8_t aHeader[iHeaderSize];
    Header h;
    if (!ReadAt(f, iStart, aHeader, iHeaderSize) || !ParseHeader(aHeader, iPackSize, h)) return false;
    const uint8_t iRules = RulesOf(h.iVersion);
    const uint32_t iTableSize = h.iDataOffset - iHeaderSize;
    if (h.iCount > iTableSize / kRecordFixedSize) return false;

    Buffer oChunk;
    const uint32_t iChunkCapacity = iTableSize < kChunkSize ? iTableSize : kChunkSize;
    if (!oChunk.Reserve(iChunkCapacity ? iChunkCapacity : 1)) return false;
    struct Stored { uint32_t iOffset, iSize, iChecksum; };
    Stored *pStored = nullptr;
    if (bCheckEntries && !Memory::AllocArray(h.iCount, pStored)) return false;

    bool bValid = true;
    uint32_t iCrc = 0, iCrcEnd = 0, iParsed = 0, iChunkStart = 0;
    while (bValid && iCrcEnd < iTableSize)
    {
        const uint32_t n = (iTableSize - iChunkStart) < kChunkSize ? (iTableSize - iChunkStart) : kChunkSize;
        oChunk.SetDataSize(n);
        uint8_t *p = oChunk.GetData();
        if (!ReadAt(f, uint64_t(iStart) + iHeaderSize + iChunkStart, p, n)) { bValid = false; break; }
        XorKey(p, n, h.aKey, iChunkStart);
        iCrc = Crc32::Compute(iChunkStart + n - iCrcEnd, p + (iCrcEnd - iChunkStart), iCrc);
        iCrcEnd = iChunkStart + n;

        uint32_t iPosition = 0;
        while (iParsed < h.iCount)
        {
            uint32_t iNext = iPosition;
            Record r;
            if (uint64_t(iPosition) + 4 > n) break;
            const uint32_t L = ReadU32(p + iPosition);
            if (uint64_t(iPosition) + L + kRecordFixedSize > n) break;
            ParseRecord(p, n, iNext, h.iDataOffset, iPackSize, r);
            if (uint64_t(h.iDataOffset) + r.iDataOffset + r.iStoredSize > iPackSize) { bValid = false; break; }
            if (pStored) pStored[iParsed] = { r.iDataOffset, r.iStoredSize, r.iChecksum };
            iPosition = iNext;
            ++iParsed;
        }
        if (!bValid) break;
        if (iParsed < h.iCount)
        {
            // Resume at the cut record; one that does not fit a whole chunk, or runs past the
            // table, ends the walk as invalid.
            if (iChunkStart + n == iTableSize || iPosition == 0) { bValid = false; break; }
            iChunkStart += iPosition;
        }
        else
        {
            iChunkStart = iCrcEnd;
        }
    }
    if (bValid && iParsed < h.iCount) bValid = false;

    if (bValid && pStored)
    {
        Buffer oData;
        for (uint32_t i = 0; i < h.iCount && bValid; ++i)
        {
            const Stored &s = pStored[i];
            const uint64_t iBase = uint64_t(iStart) + h.iDataOffset + s.iOffset;
            const uint64_t iPhase = uint64_t(h.iDataOffset - iHeaderSize) + s.iOffset;
            uint32_t iFull = 0, iRaw = 0;
            for (uint32_t iDone = 0; iDone < s.iSize && bValid; )
            {
                const uint32_t n = (s.iSize - iDone) < kChunkSize ? (s.iSize - iDone) : kChunkSize;
                if (!oData.Reserve(n)) { bValid = false; break; }
                oData.SetDataSize(n);
                uint8_t *p = oData.GetData();
                if (!ReadAt(f, iBase + iDone, p, n)) { bValid = false; break; }
                if (iRules < 4)
                {
                    XorKey(p, n, h.aKey, iPhase + iDone);
                    iFull = Crc32::Compute(n, p, iFull);
                }
                else
                {
                    const uint32_t iHead = iDone >= kRawScrambledSize ? 0 : ((kRawScrambledSize - iDone) < n ? (kRawScrambledSize - iDone) : n);
                    XorKey(p, iHead, h.aKey, iDone);
                    iFull = Crc32::Compute(iHead, p, iFull);
                    iRaw  = Crc32::Compute(n, p, iRaw);             // head unscrambled, rest as stored
                    XorKey(p + iHead, n - iHead, h.aKey, iDone + iHead);
                    iFull = Crc32::Compute(n - iHead, p + iHead, iFull);
                }
                iDone += n;
            }
            if (bValid && iFull != s.iChecksum && !(iRules >= 4 && iRaw == s.iChecksum)) bValid = false;
        }
    }
    if (pStored) Memory::FreeArray(pStored);
    if (!bValid) return false;
    if (iRules < 2) return true;
    return iCrc + (bAlternateKind ? iAlternateKindConstant : 0) == h.iCheck;
}

// ---------------------------------------------------------------------------------------------
// Native plug-ins

uint32_t PakFile::ReadGameNetworkID( const String &sGameEntry )
{
    PakFileEntry *e = FindEntry(sGameEntry, false);
    if (e == nullptr) return 0;
    Buffer oScratch, oGame;
    if (!ReadWhole(*e, oScratch, oGame, false)) return 0;
    const uint8_t *p = oGame.GetData();
    const uint32_t n = oGame.GetDataSize();
    if (n < 4) return 0;
    const uint32_t iTag = ReadU32(p);
    if (iTag < 1 || iTag > 4 || uint64_t(4) + iTag + 1 + 4 > n) return 0;
    if (iTag != 3 || !(std::memcmp(p + 4, "NcX", 3) == 0 || std::memcmp(p + 4, "NcI", 3) == 0 || std::memcmp(p + 4, "NcP", 3) == 0)) return 0;
    if (p[4 + iTag] < 16) return 0;
    return ReadU32(p + 4 + iTag + 1);
}

namespace {

// The certificate element of a manifest as PEM text; bAttributes tells the attribute form.
bool ExtractCertificate( const Buffer &oManifest, uint32_t iEnd, String &sPem, bool &bAttributes )
{
    const int32_t iOpen = oManifest.FindData(12, "<certificate", 0);
    if (iOpen < 0 || uint32_t(iOpen) + 12 >= iEnd) return false;
    const uint8_t *p = oManifest.GetData();
    uint32_t iBody = uint32_t(iOpen) + 12;
    bAttributes = p[iBody] != '>';
    while (iBody < iEnd && p[iBody] != '>') ++iBody;
    if (iBody >= iEnd) return false;
    ++iBody;
    const int32_t iClose = oManifest.FindData(14, "</certificate>", iBody);
    if (iClose < 0) return false;
    // Gathered in one block, not a character at a time: a body of megabytes stays linear.
    Buffer oBody;
    if (!oBody.Reserve(uint32_t(iClose) - iBody + 1)) return false;
    uint8_t *pOut = oBody.GetData();
    uint32_t n = 0;
    for (uint32_t i = iBody; i < uint32_t(iClose); ++i)
        if (p[i] != ' ') pOut[n++] = p[i];
    if (n == 0) return false;
    pOut[n] = 0;
    const String sBody(ConstString(reinterpret_cast<const char *>(pOut), n + 1));
    sPem = "-----BEGIN CERTIFICATE-----\n";
    sPem += sBody;
    // The footer must stand on a line of its own for the PEM reader.
    if (sBody.GetAt(sBody.GetLength() - 1) != '\n') sPem += '\n';
    sPem += "-----END CERTIFICATE-----\n";
    return true;
}

} // namespace

// aKeys in ascending order, as the table holds them. The kept entries are copied into a new table
// in one pass and back (into the storage the table already has); without the memory for the new
// table the entries are removed one by one.
void PakFile::RemoveEntries( const Array<uint32_t, 0> &aKeys )
{
    const uint32_t iCount = oEntries.GetCount(), iRemoved = aKeys.GetCount();
    if (iRemoved == 0) return;
    IntegerHashTable<PakFileEntry, 0> oKept;
    bool bOk = oKept.Reserve(iCount - (iRemoved < iCount ? iRemoved : iCount));
    for (uint32_t i = 0, k = 0; i < iCount && bOk; ++i)
    {
        const uint32_t iKey = *oEntries.GetKeyAt(i);
        if (k < iRemoved && aKeys[k] == iKey) { ++k; continue; }
        bOk = oKept.AddEmpty(iKey);
        if (bOk) *oKept.GetAt(oKept.GetCount() - 1) = *oEntries.GetAt(i);
    }
    if (!bOk)
    {
        for (uint32_t k = 0; k < iRemoved; ++k) oEntries.Remove(aKeys[k]);
        return;
    }
    if (oEntries.Copy(oKept)) return;
    // A copy cut short keeps its first entries: add the rest one by one.
    for (uint32_t i = oEntries.GetCount(); i < oKept.GetCount(); ++i) oEntries.Add(*oKept.GetKeyAt(i), *oKept.GetAt(i));
}

// Strict by default: an unsigned plug-in, a self-signed or untrusted certificate, a signature that
// does not verify, or a plug-in without any verified group is refused. With bAllowUnsignedPlugins
// (development) the lenient rules apply. aSignedKeys receives the keys of every verified file.
bool PakFile::CheckPluginSignature( const Buffer &oManifest, uint32_t iEnd, bool bAlternateKind, Array<uint32_t, 0> &aSignedKeys,
                                    IntegerHashTable<String, 0> &oDigests )
{
    const bool bStrict = !bAllowUnsignedPlugins;
    const uint64_t iSize = oManifest.GetDataSize();
    if (iSize <= uint64_t(iEnd) + 14) return !bStrict;

    String sCertificate;
    bool bAttributes = false;
    if (!ExtractCertificate(oManifest, iEnd, sCertificate, bAttributes)) return false;

    const uint8_t *p = oManifest.GetData();
    const String sDigest = Sha1::Compute(iEnd + 12, p);
    uint64_t iPosition = uint64_t(iEnd) + 12;
    // A group count cut short by the end of the entry counts as no group.
    const uint32_t iGroups = iPosition + 4 <= iSize ? ReadU32(p + iPosition) : 0;
    iPosition += 4;

    bool bAccepted = true, bVerified = false;
    for (uint32_t g = 0; g < iGroups && bAccepted; ++g)
    {
        if (iPosition + 8 > iSize) { bAccepted = !bStrict; break; }
        const uint32_t iKind = ReadU32(p + iPosition), iFiles = ReadU32(p + iPosition + 4);
        iPosition += 8;
        const uint64_t iSignature = iPosition + uint64_t(iFiles) * 4;
        if (iSignature > iSize) { bAccepted = !bStrict; break; }

        // Signature field: u32 length and bytes in the attribute form; else 128 bytes, the last
        // group's running to the end of the entry.
        uint64_t iSigStart = iSignature, iSigEnd = iSignature;
        if (iFiles > 0)
        {
            if (bAttributes)
            {
                if (iSignature + 4 > iSize) iSigStart = iSigEnd = iSize;
                else { iSigStart = iSignature + 4; iSigEnd = iSigStart + ReadU32(p + iSignature); }
            }
            else
            {
                iSigEnd = (g + 1 == iGroups) ? iSize : iSignature + 128;
            }
            if (iSigEnd > iSize) iSigEnd = iSize;
            if (iSigStart > iSigEnd) iSigStart = iSigEnd;
        }
        if (iKind != 1 || iFiles == 0) { iPosition = iSigEnd; continue; }
        if (iSignature >= iSize) { bAccepted = !bStrict; break; }

        Buffer oData;
        oData.AddData(sDigest.GetLength(), sDigest.GetBuffer());
        Array<uint32_t, 0> aKeys;
        for (uint32_t k = 0; k < iFiles; ++k)
        {
            const uint32_t iKey = ReadU32(p + iPosition + 4 * k);
            PakFileEntry *e = oEntries.Get(iKey);
            if (e == nullptr)
            {
                Log::Warning(0, "Failed to open plugin : a signed file is missing");
                bAccepted = false;
                break;
            }
            // A key may be named any number of times: each entry is read and digested once.
            const String *pDigest = oDigests.Get(iKey);
            if (pDigest == nullptr)
            {
                Buffer oScratch, oContent;
                const String sFileDigest = ReadWhole(*e, oScratch, oContent, true)
                                         ? Sha1::Compute(oContent.GetDataSize(), oContent.GetData()) : String();
                oDigests.Add(iKey, sFileDigest);
                pDigest = oDigests.Get(iKey);
                if (pDigest == nullptr) { bAccepted = false; break; }
            }
            if (pDigest->IsEmpty()) continue;
            oData.AddData(pDigest->GetLength(), pDigest->GetBuffer());
            aKeys.Add(iKey);
        }
        if (!bAccepted) break;

        Buffer oSignature;
        oSignature.AddData(uint32_t(iSigEnd - iSigStart), p + iSigStart);
        if (!bAlternateKind && oSignature.GetDataSize() > 5)
        {
            const uint32_t iMask = Crc32::Compute(sDigest.GetLength(), sDigest.GetBuffer(), 0) & iSignatureMask;
            const uint8_t aSigKey[4] = { uint8_t(iMask), uint8_t(iMask >> 8), uint8_t(iMask >> 16), uint8_t(iMask >> 24) };
            XorKey(oSignature.GetData() + 5, oSignature.GetDataSize() - 5, aSigKey, 0);
        }

        if (oSignature.GetDataSize() && oData.GetDataSize())
        {
            if (CodeSigning::ValidateCertificate(sCertificate, true, !bStrict))
            {
                if (CodeSigning::ValidateSignature(sCertificate, oSignature, oData))
                {
                    bVerified = true;
                    for (uint32_t k = 0; k < aKeys.GetCount(); ++k) aSignedKeys.Add(aKeys[k]);
                }
                else
                {
                    Log::Warning(0, "Failed to open plugin : cannot validate signature.");
                    bAccepted = false;
                }
            }
            else if (bStrict)
            {
                Log::Warning(0, "Failed to open plugin : cannot validate certificate.");
                bAccepted = false;
            }
        }
        else if (bStrict)
        {
            bAccepted = false;
        }
        iPosition = iSigEnd;
    }
    if (bStrict && !bVerified) bAccepted = false;
    return bAccepted;
}

void PakFile::ExtractPlugins( bool bAlternateKind, const String &sGamePrefix, const String *pGameName,
                              String &sPluginFolder, const Array<uint32_t, 0> &aManifests )
{
    if (aManifests.IsEmpty())
    {
        sPluginFolder.Empty();
        return;
    }
    const bool bSavedUse = bUsePack;
    bUsePack = true;
    const bool bExtract = bEnablePluginsExtraction && !bEnableExternalPlugins;

    if (bExtract && !bAlternateKind && pGameName && !pGameName->IsEmpty())
    {
        const uint32_t iID = ReadGameNetworkID(sGamePrefix + *pGameName + ".gam");
        if (iID)
        {
            String sID;
            sID.Format("%x/", iID);
            sPluginFolder += sID;
        }
    }

    IntegerHashTable<String, 0> oDigests;
    for (uint32_t m = 0; m < aManifests.GetCount(); ++m)
    {
        PakFileEntry *pManifest = oEntries.Get(aManifests[m]);
        if (pManifest == nullptr) continue;                         // handled with an earlier plug-in
        const String sManifestName = pManifest->sName;
        Buffer oScratch, oManifest;
        if (!ReadWhole(*pManifest, oScratch, oManifest, true))
        {
            Log::WarningF(0, "Failed to open native plug-in file: %s", sManifestName.GetSafeBuffer());
            continue;
        }
        const int32_t iEnd = oManifest.FindData(11, "</manifest>", 0);
        if (iEnd <= 0)
        {
            Log::Warning(0, "Native plug-in is invalid: cannot find manifest end marker");
            continue;
        }
        Array<uint32_t, 0> aSignedKeys;
        if (!CheckPluginSignature(oManifest, uint32_t(iEnd), bAlternateKind, aSignedKeys, oDigests)) continue;
        aSignedKeys.Add(aManifests[m]);                             // the signatures cover the manifest

        // The plug-in's folder with its "/": a folder "Net" does not take the entries of "Network".
        int32_t iSlash = -1;
        for (uint32_t i = 0; i < sManifestName.GetLength(); ++i) if (sManifestName.GetAt(i) == '/') iSlash = int32_t(i);
        String sFolder;
        sFolder.AddData(uint32_t(iSlash + 1), sManifestName.GetBuffer());

        // Handled entries leave the table together afterwards: one removal each would shift the
        // table every time, quadratic in the number of files.
        Array<uint32_t, 0> aHandled;
        for (uint32_t i = 0; i < oEntries.GetCount(); ++i)
        {
            PakFileEntry *e = oEntries.GetAt(i);
            const uint32_t iKey = *oEntries.GetKeyAt(i);
            if (sFolder.IsEmpty() || !BeginsWith(e->sName.GetBuffer(), e->sName.GetLength(), sFolder.GetBuffer()))
                continue;
            const bool bSigned = bAllowUnsignedPlugins || aSignedKeys.Contains(iKey);
            Buffer oContent;
            if (ReadWhole(*e, oScratch, oContent, true))
            {
                if (aSignedKeys.Contains(iKey)) RecordVerifiedPluginContent(oContent);
                const String &sName = e->sName;
                bool bSkip = EndsWith(sName.GetBuffer(), sName.GetLength(), ".a") || EndsWith(sName.GetBuffer(), sName.GetLength(), ".jar");
                for (const char *pPlatform : aPlatforms)
                {
                    if (std::strcmp(pPlatform, kOwnPlatform) == 0) continue;
                    String sFolderOf("Contents/");
                    sFolderOf += pPlatform;
                    sFolderOf += "/";
                    if (Contains(sName, sFolderOf.GetBuffer())) { bSkip = true; break; }
                }
                if (!bSkip && !bSigned)
                {
                    // Not covered by a verified signature: never written as loadable code.
                    Log::WarningF(0, "Native plug-in file is not signed: %s", sName.GetSafeBuffer());
                    continue;
                }
                if (!bSkip && bExtract)
                {
                    String sTarget;
                    bool bWritten = false;
                    if (FileUtils::JoinConfined(sPluginFolder, sName, sTarget))
                    {
                        int32_t iLast = -1;
                        for (uint32_t k = 0; k < sTarget.GetLength(); ++k) if (sTarget.GetAt(k) == '/') iLast = int32_t(k);
                        if (iLast > 0) FileUtils::CreateDirectoryA(sTarget.Left(uint32_t(iLast)));
                        bWritten = oContent.DumpToFile(sTarget.GetBuffer());
                    }
                    if (bWritten) Log::MessageF(0, "Extracted native plug-in file: %s", sTarget.GetSafeBuffer());
                    else          Log::WarningF(0, "Failed to extract native plug-in file: %s", sTarget.IsEmpty() ? sName.GetSafeBuffer() : sTarget.GetSafeBuffer());
                }
                else if (!bSkip)
                {
                    Log::MessageF(0, "Expecting native plug-in file: %s%s", sPluginFolder.GetSafeBuffer(), sName.GetSafeBuffer());
                }
            }
            aHandled.Add(iKey);
        }
        RemoveEntries(aHandled);
    }
    sPluginFolder += "Plugins/";
    bUsePack = bSavedUse;
}

// ---------------------------------------------------------------------------------------------
// Verified plug-in files

namespace {
std::mutex              oVerifiedPluginsLock;
std::set<std::string>   aVerifiedPluginDigests;          // SHA-1 of each covered content, hex
}

void PakFile::RecordVerifiedPluginContent( const Buffer &oContent )
{
    const String sDigest = Sha1::Compute(oContent.GetDataSize(), oContent.GetData());
    std::lock_guard<std::mutex> oLock(oVerifiedPluginsLock);
    aVerifiedPluginDigests.insert(sDigest.GetSafeBuffer());
}

bool PakFile::IsVerifiedPluginFile( const String &sPath )
{
    {
        std::lock_guard<std::mutex> oLock(oVerifiedPluginsLock);
        if (aVerifiedPluginDigests.empty()) return false;
    }
    Buffer oFile;
    if (!oFile.LoadFromFile(sPath.GetSafeBuffer(), 0, 0)) return false;
    const String sDigest = Sha1::Compute(oFile.GetDataSize(), oFile.GetData());
    std::lock_guard<std::mutex> oLock(oVerifiedPluginsLock);
    return aVerifiedPluginDigests.count(sDigest.GetSafeBuffer()) != 0;
}

void PakFile::ForgetVerifiedPluginFiles( )
{
    std::lock_guard<std::mutex> oLock(oVerifiedPluginsLock);
    aVerifiedPluginDigests.clear();
}

}} // namespace Corvane::EngineCore
