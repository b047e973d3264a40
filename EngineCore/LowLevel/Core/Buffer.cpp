/*
 * Implements the storage, editing, searching and file transfer of a byte buffer. Edits that
 * lengthen the content go through GrowTo and so through Reallocate, which replaces the block; a
 * pointer from GetData may therefore be stale after any such call. The size never exceeds the
 * capacity, and removals lower only the size. Loads reset the size first and then fill the storage
 * in chunks, while the path form chooses between a descriptor and a stream.
 */
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "Platform/Posix/FileSystem_Posix.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

Buffer &Buffer::operator=( const Buffer &o )
{
    if (this == &o) return *this;
    // Equal sizes reuse the storage, which surely fits since size <= capacity. Otherwise the old
    // block is released before the new one is requested, so a failed allocation leaves this buffer
    // empty rather than with its old content.
    if (o.iSize != iSize)
    {
        Empty(true);
        if (!Reallocate(o.iSize)) return *this;
    }
    if (o.iSize) std::memcpy(pData, o.pData, o.iSize);
    iSize = o.iSize;
    return *this;
}

// Moves the content into a block of exactly n bytes. The new block is obtained before the old one
// is freed, so on failure the content, size and capacity are unchanged.
bool Buffer::Reallocate( uint32_t n )
{
    if (n == iCapacity) return true;
    if (n == 0)
    {
        Memory::FreeArray(pData);
        iCapacity = iSize = 0;
        return true;
    }
    uint8_t *pNew = nullptr;
    if (!Memory::AllocArray(n, pNew))
    {
        Log::WarningF(0, "Not enough memory to allocate buffer (%d bytes requested)", int(n));
        return false;
    }
    // Takes effect only when shrinking: the bytes past n are dropped.
    if (iSize > n) iSize = n;
    if (iSize) std::memcpy(pNew, pData, iSize);
    Memory::FreeArray(pData);
    pData       = pNew;
    iCapacity   = n;
    return true;
}

bool Buffer::Reserve( uint32_t n )
{
    return n == 0 || GrowTo(n);
}

void Buffer::FreeExtra( )
{
    // The result can be ignored: if no smaller block is available, the larger one stays in use. A
    // size of zero frees the storage.
    Reallocate(iSize);
}

// Source bytes that lie in this buffer's own storage: growing or shifting would move them away
// under the copy, so they are taken from a copy.
bool Buffer::AddData( uint32_t n, const void *p )
{
    if (n == 0) return true;
    // The copy owns a different block, so the nested calls skip this branch and the recursion ends
    // after one level.
    if (p && IsOwnStorage(p))
    {
        Buffer oCopy;
        return oCopy.AddData(n, p) && AddData(n, oCopy.pData);
    }
    // The sum is taken in 64 bits because 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits, and
    // GrowTo would then accept a block that is far too small.
    if (uint64_t(iSize) + n > 0xFFFFFFFFull || !GrowTo(iSize + n)) return false;
    if (p) std::memcpy(pData + iSize, p, n);
    iSize += n;
    return true;
}

bool Buffer::InsertHoleAt( uint32_t n, uint32_t iOffset )
{
    if (n == 0) return true;
    if (iOffset > iSize || uint64_t(iSize) + n > 0xFFFFFFFFull) return false;
    if (!GrowTo(iSize + n)) return false;
    // The ranges may overlap, hence memmove. With size 10, offset 4 and n = 3, six bytes move from
    // 4 to 7 and the size becomes 13; an offset equal to the size moves nothing and appends.
    std::memmove(pData + iOffset + n, pData + iOffset, iSize - iOffset);
    iSize += n;
    return true;
}

bool Buffer::InsertDataAt( uint32_t n, const void *p, uint32_t iOffset )
{
    if (p == nullptr) return n == 0;
    if (n && IsOwnStorage(p))
    {
        Buffer oCopy;
        return oCopy.AddData(n, p) && InsertDataAt(n, oCopy.pData, iOffset);
    }
    if (!InsertHoleAt(n, iOffset)) return false;
    if (n) std::memcpy(pData + iOffset, p, n);
    return true;
}

// Overwrites in place and lengthens the content only when the write ends past the size. With size
// 4, offset 10 and n = 2, bytes 4 to 9 become zero and the size becomes 12. Writing zero bytes
// changes nothing, even at an offset past the end.
bool Buffer::WriteDataAt( uint32_t n, const void *p, uint32_t iOffset )
{
    if (p == nullptr) return n == 0;
    if (n == 0) return true;
    if (IsOwnStorage(p))
    {
        Buffer oCopy;
        return oCopy.AddData(n, p) && WriteDataAt(n, oCopy.pData, iOffset);
    }
    const uint64_t iEnd = uint64_t(iOffset) + n;
    if (iEnd > 0xFFFFFFFFull || !GrowTo(uint32_t(iEnd))) return false;
    // A write past the size leaves the bytes between the size and the offset unset; zero them so
    // that nothing stale leaks out.
    if (iOffset > iSize) std::memset(pData + iSize, 0, iOffset - iSize);
    std::memcpy(pData + iOffset, p, n);
    if (iEnd > iSize) iSize = uint32_t(iEnd);
    return true;
}

bool Buffer::RemoveLeft( uint32_t n )
{
    // Besides clearing the content, this keeps the subtraction below from wrapping under zero. The
    // capacity stays.
    if (n >= iSize) { iSize = 0; return true; }
    std::memmove(pData, pData + n, iSize - n);
    iSize -= n;
    return true;
}

bool Buffer::RemoveMid( uint32_t iFirst, uint32_t iEnd )
{
    if (iFirst > iEnd || iEnd > iSize) return false;
    // Closes the gap by moving the tail down: removing [2, 5) from 10 bytes moves five bytes from
    // 5 to 2 and leaves a size of 7.
    std::memmove(pData + iFirst, pData + iEnd, iSize - iEnd);
    iSize -= iEnd - iFirst;
    return true;
}

// Replaces the target's content. The target cannot be this buffer, and an empty range gives an
// empty target and true.
bool Buffer::Mid( uint32_t iFirst, uint32_t iEnd, Buffer &oTarget ) const
{
    if (iFirst > iEnd || iEnd > iSize || &oTarget == this) return false;
    const uint32_t n = iEnd - iFirst;
    if (!oTarget.GrowTo(n)) return false;
    if (n) std::memcpy(oTarget.pData, pData + iFirst, n);
    oTarget.iSize = n;
    return true;
}

// XORs the range with the repeating key, so a second call with the same arguments restores the
// bytes. The key offset lets data be processed in pieces: with a 4-byte key, a piece that starts
// at byte 10 of the whole passes 10 and begins at key byte 2.
bool Buffer::ApplyKey( uint32_t iKeyLength, const uint8_t *pKey, uint32_t iOffset, uint32_t iCount, uint32_t iKeyOffset )
{
    if (iKeyLength == 0 || pKey == nullptr || iOffset > iSize) return false;
    if (iCount > iSize - iOffset) iCount = iSize - iOffset;
    uint8_t *p = pData + iOffset;
    uint32_t k = iKeyOffset % iKeyLength;
    for (uint32_t i = 0; i < iCount; ++i)
    {
        p[i] ^= pKey[k];
        if (++k == iKeyLength) k = 0;
    }
    return true;
}

int32_t Buffer::FindData( uint32_t n, const void *pPattern, uint32_t iStart ) const
{
    // iStart is checked before the subtraction so that iSize - iStart cannot wrap.
    if (pPattern == nullptr || n == 0 || iStart >= iSize || n > iSize - iStart) return -1;
    const uint8_t *pBytes = static_cast<const uint8_t *>(pPattern);
    const uint32_t iLast = iSize - n;
    for (uint32_t i = iStart; i <= iLast; ++i)
        if (pData[i] == pBytes[0] && std::memcmp(pData + i + 1, pBytes + 1, n - 1) == 0)
            return int32_t(i);
    return -1;
}

bool Buffer::WriteToFile( const char *pPath, const char *pMode ) const
{
    if (pPath == nullptr) return false;
    FILE *f = FileSystem_Posix::Open(pPath, pMode);
    if (f == nullptr) return false;
    const size_t iWritten = iSize ? std::fwrite(pData, 1, iSize, f) : 0;
    // The close counts towards success because buffered bytes may reach the file only then. It
    // runs before the result is judged, so the stream is closed on a short write too.
    const bool bClosed = std::fclose(f) == 0;
    return bClosed && iWritten == iSize;
}

bool Buffer::DumpToFile( const char *pPath ) const
{
    // Replace the file only once the new bytes are safely written: an interrupted dump keeps the old file.
    if (pPath == nullptr) return false;
    return FileSystem_Posix::WriteFileAtomic(pPath, pData, iSize);
}

bool Buffer::AppendToFile( const char *pPath ) const
{
    return WriteToFile(pPath, "ab");
}

// A path that cannot be opened leaves the old content alone; once a load has begun, the old
// content is gone whatever the result.
bool Buffer::LoadFromFile( const char *pPath, uint32_t iOffset, uint32_t iLength )
{
    if (pPath == nullptr) return false;
    // A regular file is read with open, fstat, positioned reads and close; anything else (a pipe,
    // a device, a folder) goes through the stream form, which decides as it always has.
    const int f = FileSystem_Posix::OpenRead(pPath);
    if (f < 0) return false;
    uint64_t iFileSize = 0;
    if (!FileSystem_Posix::GetRegularFileSize(f, iFileSize))
    {
        FileSystem_Posix::Close(f);
        FILE *pStream = FileSystem_Posix::Open(pPath, "rb");
        if (pStream == nullptr) return false;
        const bool bResult = LoadFromFile(pStream, iOffset, iLength);
        std::fclose(pStream);
        return bResult;
    }
    const bool bResult = LoadFromDescriptor(f, iFileSize, iOffset, iLength);
    FileSystem_Posix::Close(f);
    return bResult;
}

// The same rules as the stream form below: the whole rest must arrive in full; a given length
// keeps what could be read, and nothing read leaves the buffer empty.
bool Buffer::LoadFromDescriptor( int iFile, uint64_t iFileSize, uint32_t iOffset, uint32_t iLength )
{
    // Clearing the size first means that growing does not copy the old bytes into the new block.
    iSize = 0;
    const bool bWholeRest = iLength == 0;
    if (bWholeRest)
    {
        // An offset at or past the end fails, and so does an empty file at offset 0. A file of
        // 1000 bytes with offset 200 gives a length of 800.
        if (iFileSize <= iOffset || iFileSize - iOffset > 0xFFFFFFFFull) return false;
        iLength = uint32_t(iFileSize - iOffset);
    }
    if (!GrowTo(iLength))
    {
        Empty(true);
        return false;
    }
    iSize = iLength;

    uint32_t iRead = 0;
    while (iRead < iLength)
    {
        const uint32_t iChunk = (iLength - iRead) < kLoadChunkSize ? (iLength - iRead) : kLoadChunkSize;
        const int64_t iGot = FileSystem_Posix::ReadAt(iFile, pData + iRead, iChunk, uint64_t(iOffset) + iRead);
        // End of file and a read error both end the loop; the count decides the result below.
        // Asking for 4096 bytes where 1000 remain gives true with size 1000 and capacity 4096.
        if (iGot <= 0) break;
        iRead += uint32_t(iGot);
    }
    if (iRead == iLength) return true;

    if (bWholeRest || iRead == 0)
    {
        Empty(true);
        return !bWholeRest;
    }
    iSize = iRead;
    return true;
}

// The offset counts from the start of the stream, not from its current position. The stream stays
// open for the caller, with its position moved.
bool Buffer::LoadFromFile( FILE *pStream, uint32_t iOffset, uint32_t iLength )
{
    if (pStream == nullptr) return false;
    iSize = 0;
    const bool bWholeRest = iLength == 0;
    if (bWholeRest)
    {
        if (std::fseek(pStream, 0, SEEK_END) != 0) return false;
        const long iStreamSize = std::ftell(pStream);
        // An offset past the end, or a rest too large for a buffer, cannot be loaded.
        if (iStreamSize < 0 || uint64_t(iStreamSize) <= iOffset || uint64_t(iStreamSize) - iOffset > 0xFFFFFFFFull)
            return false;
        iLength = uint32_t(uint64_t(iStreamSize) - iOffset);
    }
    if (!GrowTo(iLength))
    {
        Empty(true);
        return false;
    }
    iSize = iLength;

    uint32_t iRead = 0;
    while (iRead < iLength)
    {
        const uint32_t iChunk = (iLength - iRead) < kLoadChunkSize ? (iLength - iRead) : kLoadChunkSize;
        if (std::fseek(pStream, long(uint64_t(iOffset) + iRead), SEEK_SET) != 0) break;
        const size_t iGot = std::fread(pData + iRead, 1, iChunk, pStream);
        if (iGot == 0) break;
        iRead += uint32_t(iGot);
    }
    if (iRead == iLength) return true;

    if (bWholeRest || iRead == 0)
    {
        // A given length with nothing read still returns true, so such callers must look at the
        // size to learn whether anything arrived.
        Empty(true);
        return !bWholeRest;
    }
    iSize = iRead;
    return true;
}

}} // namespace Corvane::EngineCore
