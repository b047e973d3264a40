/*
 * Keeps index data in a system block and mirrors it in a hardware buffer when the device can
 * provide one. Existing contents are edited through Lock, which exposes a byte range of the system
 * block, and Unlock, which uploads that range after a write. Resize, Optimize and Load replace the
 * storage: they free it, change the count or index size, allocate again and refill under a write
 * lock. That order matters, because freeing the device copy subtracts a size computed from the
 * current count and index size.
 */
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

#include <algorithm>
#include <vector>

namespace Corvane { namespace EngineCore {

namespace {

constexpr int       kLogNone        = 0;
constexpr int       kLogDebug       = 1;
constexpr int       kLogLoadSave    = 3;
// Stands where a plain index count could stand at the start of a record. It cannot be mistaken for
// a usable count, since AllocIndexData refuses anything above 0xFFFFFF00 bytes.
constexpr uint32_t  kMarker         = 0xFFFFFFFFu;
constexpr uint8_t   kRecordVersion  = 1;

GFXDevice *Device( ) { return Kernel::GetInstance()->pGFXDevice; }

} // namespace

// ---------------------------------------------------------------------------------------------
// Lifetime

GFXIndexBuffer::GFXIndexBuffer( )
{
    // A list that cannot grow leaves the buffer unlisted.
    Kernel::GetInstance()->RegisterAsSensibleToGraphicContextLoss(this);
}

GFXIndexBuffer::~GFXIndexBuffer( )
{
    FreeIndexData();
    Kernel::GetInstance()->UnregisterAsSensibleToGraphicContextLoss(this);
}

bool GFXIndexBuffer::CreateEmpty( GFXIndexBuffer **ppOut )
{
    GFXIndexBuffer *p = Memory::New<GFXIndexBuffer>();
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(kLogNone, "Not enough memory to allocate index buffer");
        return false;
    }
    return true;
}

// When only the storage allocation fails, the result is false but *ppOut still holds the object,
// with its count set and no data. *ppOut is null only when the object itself could not be made.
bool GFXIndexBuffer::Create( uint8_t iIndexSize, Usage eUsage, uint32_t iDeviceFlags, uint32_t iIndexCount, GFXIndexBuffer **ppOut )
{
    GFXIndexBuffer *p = nullptr;
    if (!CreateEmpty(&p)) { if (ppOut) *ppOut = nullptr; return false; }
    if (ppOut) *ppOut = p;
    p->iIndexSize = iIndexSize;
    p->eUsage = eUsage;
    p->iDeviceFlags = iDeviceFlags;
    p->iIndexCount = p->iUsableIndexCount = p->iShadowUsableIndexCount = iIndexCount;
    return p->AllocIndexData();
}

void GFXIndexBuffer::Release( )
{
    if (!DropReference()) return;
    GFXIndexBuffer *p = this;
    Memory::Delete(p);
}

// ---------------------------------------------------------------------------------------------
// Storage and device copy

bool GFXIndexBuffer::AllocIndexData( )
{
    // The product is taken in 64 bits so that a large count cannot wrap: 0x40000000 indices of 4
    // bytes are 0x100000000 bytes, which would be 0 in 32 bits.
    const uint64_t n = uint64_t(iIndexSize) * iIndexCount;
    if (n > 0)
    {
        if (n > 0xFFFFFF00u || !Memory::AllocSizedBlock(uint32_t(n), pData))
        {
            pData = nullptr;
            Log::Error(kLogNone, "Not enough memory to allocate Index buffer data");
            return false;
        }
        std::memset(pData, 0, size_t(n));
    }
    // The result is ignored on purpose of the return value: true means the system copy exists, and
    // the buffer works without a device copy. Nothing is uploaded here; the write lock that fills
    // the new storage does that.
    AllocDeviceData(false);
    return true;
}

void GFXIndexBuffer::FreeIndexData( )
{
    Memory::FreeSizedBlock(pData);
    pLockedData = nullptr;
    eLockMode = kLockModeNone;
    eLockOption = kLockOptionNone;
    iLockOffset = iLockSize = 0;
    // Must run while iIndexCount and iIndexSize still describe the old storage, because the device
    // tally is reduced by GetBufferSize.
    FreeDeviceData();
}

bool GFXIndexBuffer::CreateDeviceCopy( )
{
    GFXDevice *pDevice = Device();
    const uint32_t n = GetBufferSize();
    GFXHandle h = 0;
    // A zero handle counts as failure even if the device reports success, since hDevice == 0 means
    // "no device copy" everywhere else.
    if (pDevice == nullptr || !pDevice->CreateHardwareIndexBuffer(h, iIndexSize, n, eUsage, iDeviceFlags) || h == 0) return false;
    hDevice = h;
    Memory::AddDeviceAlloc(0, n);
    return true;
}

bool GFXIndexBuffer::AllocDeviceData( bool bUpload )
{
    if (!CreateDeviceCopy()) return false;
    // An empty write lock over the whole buffer is the upload: Unlock sees a write and sends the
    // full range. For a static buffer it also refreshes the index range.
    if (bUpload && Lock(kLockModeWrite, 0, 0, kLockOptionNone)) Unlock();
    return true;
}

void GFXIndexBuffer::FreeDeviceData( )
{
    if (hDevice == 0) return;
    if (GFXDevice *pDevice = Device()) pDevice->DestroyHardwareIndexBuffer(hDevice);
    hDevice = 0;
    Memory::RemoveDeviceAlloc(0, GetBufferSize());
}

bool GFXIndexBuffer::UpdateDeviceData( )
{
    GFXDevice *pDevice = Device();
    if (hDevice == 0 || pDevice == nullptr) return false;
    // Sends the range, pointer and option of the current lock, so it has something to send only
    // between Lock and Unlock.
    return pDevice->UpdateHardwareIndexBuffer(hDevice, iLockOffset, iLockSize, pLockedData, eLockOption);
}

void GFXIndexBuffer::UpdateMinMax( )
{
    if (pData == nullptr) return;
    iIndexMin = 0;
    iIndexMax = 0xFFFFFFFFu;
    if (iIndexSize == 2)
    {
        // Starting from the opposite extremes lets the first index replace both: 5, 2, 9 ends as 2
        // and 9. With no indices the result is an inverted range, smallest 0xFFFFFFFF and largest
        // 0, the same as in the 32-bit branch.
        uint16_t lo = 0xFFFF, hi = 0;
        for (uint32_t i = 0; i < iIndexCount; ++i)
        {
            uint16_t v; std::memcpy(&v, pData + 2 * size_t(i), 2);
            lo = std::min(lo, v); hi = std::max(hi, v);
        }
        iIndexMin = iIndexCount ? lo : 0xFFFFFFFFu;
        iIndexMax = hi;
    }
    else if (iIndexSize == 4)
    {
        uint32_t lo = 0xFFFFFFFFu, hi = 0;
        for (uint32_t i = 0; i < iIndexCount; ++i)
        {
            uint32_t v; std::memcpy(&v, pData + 4 * size_t(i), 4);
            lo = std::min(lo, v); hi = std::max(hi, v);
        }
        iIndexMin = lo;
        iIndexMax = hi;
    }
}

// ---------------------------------------------------------------------------------------------
// Locking and access

bool GFXIndexBuffer::Lock( LockMode eMode, uint32_t iFirst, uint32_t iCount, LockOption eOption )
{
    if (iIndexCount == 0) Log::Warning(kLogDebug, "Locking an empty index buffer");
    // The previous lock is forgotten before the new range is checked, so locks do not nest and a
    // refused Lock leaves the buffer unlocked.
    pLockedData = nullptr;
    eLockMode = kLockModeNone;
    eLockOption = kLockOptionNone;
    iLockOffset = iLockSize = 0;

    // Zero means the full count, not the rest after iFirst. With 10 indices, first 4 and count 0
    // becomes 4 + 10 > 10 and is refused.
    if (iCount == 0) iCount = iIndexCount;
    // Ranges come from script and plug-in mesh functions too: one outside the buffer is refused.
    if (uint64_t(iFirst) + iCount > iIndexCount || pData == nullptr || iIndexSize == 0 || iCount == 0) return false;

    // Offset and size are kept in bytes: first 6, count 3 at 2 bytes per index gives offset 12 and
    // size 6.
    iLockOffset = iFirst * uint32_t(iIndexSize);
    iLockSize   = iCount * uint32_t(iIndexSize);
    pLockedData = pData + iLockOffset;
    eLockMode   = eMode;
    eLockOption = eOption;
    return true;
}

void GFXIndexBuffer::Unlock( bool bRecomputeMinMax )
{
    const bool bWritten = pLockedData != nullptr && eLockMode != kLockModeRead;
    // The upload reads the lock's range, pointer and option, so it has to come before they are
    // cleared below.
    if (bWritten) UpdateDeviceData();
    eLockMode = kLockModeNone;
    eLockOption = kLockOptionNone;
    pLockedData = nullptr;
    iLockOffset = iLockSize = 0;
    if (bWritten && bRecomputeMinMax) UpdateMinMax();
}

// The position counts from the start of the locked range, not of the buffer: after a lock from
// index 6, GetIndex(0) reads index 6. A lock must be held, as pLockedData is null otherwise.
uint32_t GFXIndexBuffer::GetIndex( uint32_t i ) const
{
    if (iIndexSize == 2) { uint16_t v; std::memcpy(&v, pLockedData + 2 * size_t(i), 2); return v; }
    if (iIndexSize == 4) { uint32_t v; std::memcpy(&v, pLockedData + 4 * size_t(i), 4); return v; }
    return 0xFFFFFFFFu;
}

void GFXIndexBuffer::SetIndex( uint32_t i, uint32_t v )
{
    // A 16-bit buffer keeps only the low half of the value, so 0x10005 is stored as 5.
    if (iIndexSize == 2) { const uint16_t w = uint16_t(v); std::memcpy(pLockedData + 2 * size_t(i), &w, 2); }
    else if (iIndexSize == 4) std::memcpy(pLockedData + 4 * size_t(i), &v, 4);
}

void GFXIndexBuffer::Swap( uint32_t a, uint32_t b )
{
    const uint32_t va = GetIndex(a), vb = GetIndex(b);
    SetIndex(a, vb);
    SetIndex(b, va);
}

// ---------------------------------------------------------------------------------------------
// Operations

bool GFXIndexBuffer::Resize( uint32_t n )
{
    if (n == iIndexCount) return true;
    if (n == 0)
    {
        FreeIndexData();
        iIndexCount = iUsableIndexCount = iShadowUsableIndexCount = 0;
        return true;
    }
    // The old contents go to a temporary block first, because the storage is freed before the new
    // one is allocated. If that block cannot be had, the buffer is left as it was.
    const uint32_t iOldSize = GetBufferSize();
    uint8_t *pOld = nullptr;
    if (iOldSize > 0)
    {
        if (!Memory::AllocSizedBlock(iOldSize, pOld)) return false;
        if (Lock(kLockModeRead, 0, 0, kLockOptionNone)) { std::memcpy(pOld, pLockedData, iOldSize); Unlock(); }
    }
    FreeIndexData();
    iIndexCount = iUsableIndexCount = iShadowUsableIndexCount = n;
    if (AllocIndexData() && pOld != nullptr && Lock(kLockModeWrite, 0, 0, kLockOptionNone))
    {
        // Growing leaves the new tail at the zeros written by AllocIndexData, shrinking cuts the
        // end off. From 6 to 9 indices of 2 bytes, min(12, 18) = 12 bytes are copied and the last
        // three indices are 0.
        std::memcpy(pLockedData, pOld, std::min(iOldSize, GetBufferSize()));
        Unlock();
    }
    Memory::FreeSizedBlock(pOld);
    return true;
}

bool GFXIndexBuffer::ChangeUsage( Usage e )
{
    if (e == eUsage) return true;
    // Dynamic buffers do not track their range, so it is opened to cover every value. For a static
    // one it is computed here and not left to the upload, which does not happen when the device
    // copy cannot be created.
    if (e == kUsageDynamic) { iIndexMin = 0; iIndexMax = 0xFFFFFFFFu; }
    else                    UpdateMinMax();
    FreeDeviceData();
    // Set before the device copy is made, since both its creation and the Unlock after the upload
    // read the usage. The new usage stays even when false is returned.
    eUsage = e;
    return AllocDeviceData(true);
}

bool GFXIndexBuffer::CopyRange( GFXIndexBuffer *pSrc, uint32_t iSrcFirst, uint32_t iDstFirst, uint32_t iCount, const uint32_t *pOffset )
{
    // One lock slot per buffer: a copy within one buffer would read through the destination's lock.
    if (pSrc == nullptr || pSrc == this) return false;
    if (!pSrc->Lock(kLockModeRead, iSrcFirst, iCount, kLockOptionNone)) return false;
    if (!Lock(kLockModeWrite, iDstFirst, iCount, kLockOptionNone)) { pSrc->Unlock(); return false; }
    if (pOffset == nullptr && pSrc->iIndexSize == iIndexSize)
        std::memcpy(pLockedData, pSrc->pLockedData, size_t(iCount) * iIndexSize);
    else
    {
        // Going index by index converts between 16 and 32 bits and adds the offset: 0, 1, 2 with
        // offset 100 become 100, 101, 102. A sum above 0xFFFF loses its high half in a 16-bit
        // destination.
        const uint32_t iOffset = pOffset ? *pOffset : 0;
        for (uint32_t i = 0; i < iCount; ++i) SetIndex(i, pSrc->GetIndex(i) + iOffset);
    }
    Unlock();
    pSrc->Unlock();
    return true;
}

bool GFXIndexBuffer::Optimize( bool bReorder )
{
    if (iIndexCount == 0) return false;
    bool bChanged = false;

    // Narrowing to 16 bits when every index fits
    if (iIndexSize == 4 && Lock(kLockModeRead, 0, 0, kLockOptionNone))
    {
        uint32_t iMax = 0;
        for (uint32_t i = 0; i < iIndexCount; ++i) iMax = std::max(iMax, GetIndex(i));
        uint16_t *p16 = nullptr;
        // The narrowed indices need their own array because FreeIndexData drops the source before
        // the smaller storage exists. If the array cannot be allocated, the buffer simply stays at
        // 32 bits.
        if (iMax <= 0xFFFF && Memory::AllocArray(iIndexCount, p16))
        {
            for (uint32_t i = 0; i < iIndexCount; ++i) p16[i] = uint16_t(GetIndex(i));
            Unlock();
            FreeIndexData();
            // Changed between freeing and allocating, so the old size leaves the device tally and
            // the new one enters it: 300 indices go from 1200 to 600 bytes.
            iIndexSize = 2;
            if (AllocIndexData() && Lock(kLockModeWrite, 0, 0, kLockOptionNone))
            {
                std::memcpy(pLockedData, p16, size_t(iIndexCount) * 2);
                Unlock();
            }
            Memory::FreeArray(p16);
            bChanged = true;
        }
        else Unlock();
    }

    if (bReorder && iIndexCount >= 3 && Lock(kLockModeReadWrite, 0, 0, kLockOptionNone))
    {
        // Only whole triangles take part. With 11 indices there are 3 triangles, and the last 2
        // indices keep their place and value.
        const uint32_t iTriangles = iIndexCount / 3;
        std::vector<uint32_t> a(size_t(iTriangles) * 3);
        for (uint32_t i = 0; i < iTriangles * 3; ++i) a[i] = GetIndex(i);
        if (ReorderTriangles(a.data(), iTriangles))
        {
            for (uint32_t i = 0; i < iTriangles * 3; ++i) SetIndex(i, a[i]);
            bChanged = true;
        }
        Unlock();
    }
    return bChanged;
}

// The greedy chain: for each position k, the later triangle m with the most equal index pairs
// (3 x 3 comparisons, repeated indices counting more than once), first m on ties, moves to k + 1
// when it shares anything. Only triangles that share an index with triangle k can count more than
// 0, so the candidates come from an index-to-triangle map instead of a scan of every later one.
bool GFXIndexBuffer::ReorderTriangles( uint32_t *pIndices, uint32_t iTriangleCount )
{
    if (iTriangleCount < 2) return false;
    const size_t nCorners = size_t(iTriangleCount) * 3;

    // Corners grouped by index value: (value << 32 | corner), sorted; corner c is corner c % 3 of
    // the triangle whose identity (its first position) is c / 3, while its position moves.
    std::vector<uint64_t> aCorners(nCorners);
    // Sorting these keys orders by value and then by corner. Value 7 at corner 4 becomes 7 << 32 |
    // 4, and the low half gives the corner back.
    for (size_t c = 0; c < nCorners; ++c) aCorners[c] = uint64_t(pIndices[c]) << 32 | uint32_t(c);
    std::sort(aCorners.begin(), aCorners.end());
    std::vector<uint32_t> aGroupOf(nCorners);                   // corner -> start of its value's group
    std::vector<uint32_t> aGroupEnd(nCorners);                  // at a group's start: its end
    for (size_t s = 0; s < nCorners; )
    {
        size_t e = s + 1;
        while (e < nCorners && (aCorners[e] >> 32) == (aCorners[s] >> 32)) ++e;
        aGroupEnd[s] = uint32_t(e);
        for (size_t j = s; j < e; ++j) aGroupOf[uint32_t(aCorners[j])] = uint32_t(s);
        s = e;
    }

    // aPos (triangle to position) and aAt (position to triangle) are inverses and must change
    // together. aStamp holds the last k at which a triangle was counted; its start value is never
    // reached by k.
    std::vector<uint32_t> aPos(iTriangleCount), aAt(iTriangleCount), aStamp(iTriangleCount, 0xFFFFFFFFu);
    std::vector<uint32_t> aOriginal(pIndices, pIndices + nCorners);
    for (uint32_t t = 0; t < iTriangleCount; ++t) aPos[t] = aAt[t] = t;

    bool bMoved = false;
    for (uint32_t k = 0; k + 1 < iTriangleCount; ++k)
    {
        const uint32_t tk = aAt[k];
        const uint32_t *pk = &aOriginal[size_t(tk) * 3];
        uint32_t iBestCount = 0, iBestPos = 0;
        for (uint32_t c = 0; c < 3; ++c)
        {
            const uint32_t g = aGroupOf[size_t(tk) * 3 + c];
            for (uint32_t j = g; j < aGroupEnd[g]; ++j)
            {
                const uint32_t t = uint32_t(aCorners[j]) / 3;
                const uint32_t m = aPos[t];
                // Skips triangle k itself, those already placed, and those already counted through
                // another shared corner in this round.
                if (m <= k || aStamp[t] == k) continue;
                aStamp[t] = k;
                const uint32_t *pm = &aOriginal[size_t(t) * 3];
                uint32_t n = 0;
                for (int x = 0; x < 3; ++x) for (int y = 0; y < 3; ++y) n += pk[x] == pm[y];
                // Candidates arrive in order of index value and identity, not of position, so the
                // tie test is what selects the earliest position.
                if (n > iBestCount || (n == iBestCount && m < iBestPos)) { iBestCount = n; iBestPos = m; }
            }
        }
        if (iBestCount > 0 && iBestPos != k + 1)
        {
            // The two triangles trade places, nothing is shifted. For (0,1,2), (5,6,7), (2,1,3)
            // the third shares two indices with the first, so it moves to position 1 and (5,6,7)
            // goes to position 2.
            const uint32_t ta = aAt[iBestPos], tb = aAt[k + 1];
            aAt[iBestPos] = tb; aPos[tb] = iBestPos;
            aAt[k + 1] = ta;    aPos[ta] = k + 1;
            bMoved = true;
        }
    }
    if (!bMoved) return false;
    for (uint32_t p = 0; p < iTriangleCount; ++p) std::memcpy(pIndices + size_t(p) * 3, &aOriginal[size_t(aAt[p]) * 3], 12);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Record

bool GFXIndexBuffer::Load( File &oFile )
{
    FreeIndexData();
    // The old contents are gone before the record is read, so a rejected record leaves an empty
    // buffer.
    iIndexCount = iUsableIndexCount = iShadowUsableIndexCount = 0;

    uint32_t iFirst = 0, iCount = 0;
    uint8_t iVersion = 0, iSize = 0;
    oFile >> iFirst;
    // Two layouts are accepted: marker, version, count, index size, or just count and index size.
    if (iFirst == kMarker) oFile >> iVersion >> iCount;
    else iCount = iFirst;
    oFile >> iSize;
    // Records come from downloaded packs: only 2 and 4 are index sizes, and the indices must be there.
    const uint64_t iBytes = uint64_t(iCount) * iSize;
    if (oFile.HasReadError() || (iSize != 2 && iSize != 4) || iBytes > oFile.GetReadBytesLeft())
    {
        Log::WarningF(kLogLoadSave, "Invalid index buffer record (%u indices of size %u)", iCount, unsigned(iSize));
        return false;
    }
    iIndexSize = iSize;
    iIndexCount = iUsableIndexCount = iShadowUsableIndexCount = iCount;
    if (iCount == 0) return true;
    // Counts return to 0 so that they do not promise indices that have no storage.
    if (!AllocIndexData()) { iIndexCount = iUsableIndexCount = iShadowUsableIndexCount = 0; return false; }
    if (!Lock(kLockModeWrite, 0, 0, kLockOptionNone))
    {
        Log::Warning(kLogLoadSave, "Could not lock index buffer data while attempting to load it");
        return false;
    }
    oFile.ReadBuffer(pLockedData, 1, uint32_t(iBytes));
    // Ending the write lock uploads the loaded indices and, for a static buffer, computes their
    // range.
    Unlock();
    return true;
}

bool GFXIndexBuffer::Save( File &oFile )
{
    // An empty buffer cannot be locked, so saving one returns false and writes nothing.
    if (!Lock(kLockModeRead, 0, 0, kLockOptionNone))
    {
        Log::Warning(kLogLoadSave, "Could not lock index buffer data while attempting to save it");
        return false;
    }
    oFile << kMarker << kRecordVersion << iIndexCount << iIndexSize;
    oFile.WriteBuffer(pLockedData, 1, GetBufferSize());
    Unlock();
    return true;
}

}} // namespace Corvane::EngineCore
