/*
 * Keeps vertices in system memory and mirrors them in a device buffer when the device grants one.
 * Lock checks a range and publishes a pointer to it, the caller reads or writes there, and Unlock
 * sends the range to the device unless the lock was for reading. A table indexed by format
 * supplies the vertex size and component offsets that the processing methods work from. Each
 * buffer has a single set of lock fields, so a method that locks for itself must not be called
 * while the caller still needs a lock on the same buffer.
 */
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

namespace {

constexpr int kLogDebug     = 1;
constexpr int kLogRendering = 2;

// Size, then offsets of position, normal, texture sets 0 to 2, colour, weights, matrix indices,
// tangent, for formats 0 to 21 (0: no layout).
struct FormatRow { uint8_t iSize; int8_t aOffsets[GFXVertexBuffer::kComponentCount]; };
// The row number is the format's value, so rows cannot be reordered. An offset of -1 marks a
// missing component, which is why the code tests for >= 0. Row 8, for example, has 44 bytes:
// position at 0, normal at 12, colour at 24, then texture sets at 28 and 36.
constexpr FormatRow kFormats[GFXVertexBuffer::kVertexFormatCount] =
{
    {  0, { -1, -1, -1, -1, -1, -1, -1, -1, -1 } },
    { 32, {  0, 12, 24, -1, -1, -1, -1, -1, -1 } },     // 1
    { 40, {  0, 12, 24, -1, -1, -1, 32, 36, -1 } },     // 2
    {  4, { -1, -1, -1, -1, -1,  0, -1, -1, -1 } },     // 3
    { 16, { -1, -1, -1, -1, -1, -1, -1, -1,  0 } },     // 4
    { 16, {  0, -1, -1, -1, -1, 12, -1, -1, -1 } },     // 5
    { 24, {  0, -1, 16, -1, -1, 12, -1, -1, -1 } },     // 6
    {  8, { -1, -1,  0, -1, -1, -1, -1, -1, -1 } },     // 7
    { 44, {  0, 12, 28, 36, -1, 24, -1, -1, -1 } },     // 8
    { 40, {  0, 12, 24, 32, -1, -1, -1, -1, -1 } },     // 9
    { 48, {  0, 12, 24, 32, -1, -1, 40, 44, -1 } },     // 10
    { 52, {  0, 12, 28, 36, 44, 24, -1, -1, -1 } },     // 11
    { 44, {  0, 12, 28, -1, -1, 24, 36, 40, -1 } },     // 12
    { 52, {  0, 12, 28, 36, -1, 24, 44, 48, -1 } },     // 13
    { 60, {  0, 12, 28, 36, 44, 24, 52, 56, -1 } },     // 14
    { 36, {  0, 12, 28, -1, -1, 24, -1, -1, -1 } },     // 15
    { 24, { 12, -1,  0, -1, -1,  8, -1, -1, -1 } },     // 16
    { 32, { 20,  8,  0, -1, -1, -1, -1, -1, -1 } },     // 17
    { 36, { 24, 12,  0, -1, -1,  8, -1, -1, -1 } },     // 18
    { 16, {  4, -1, -1, -1, -1,  0, -1, -1, -1 } },     // 19
    { 20, {  0, -1, 12, -1, -1, -1, -1, -1, -1 } },     // 20
    { 20, {  8, -1,  0, -1, -1, -1, -1, -1, -1 } },     // 21
};

GFXDevice *Device( ) { return Kernel::GetInstance()->pGFXDevice; }

// The bytes are copied into floats instead of being read through a cast pointer, so the vertex
// storage needs no particular alignment.
Vector3 ReadVector3( const uint8_t *p ) { float a[3]; std::memcpy(a, p, 12); return Vector3(a[0], a[1], a[2]); }
Vector2 ReadVector2( const uint8_t *p ) { float a[2]; std::memcpy(a, p, 8); return Vector2(a[0], a[1]); }

// Float to 16.16 by truncation; out of range (and NaN) gives the processor's 0x80000000
int32_t ToFixed( float f )
{
    // A double holds the product exactly, so truncation is the only loss: 1.5 gives 98304. The
    // result fits for values from -32768 up to just below 32768.
    const double d = double(f) * 65536.0;
    // Converting an out-of-range double to an integer is undefined in C++, so the range is tested
    // first. A NaN fails both comparisons and takes the same way out. The lower bound is one below
    // the smallest integer because values just above it still truncate to that integer.
    return (d > -2147483649.0 && d < 2147483648.0) ? int32_t(d) : INT32_MIN;
}

// The vertex's number of weights in use: position of its last non-zero weight plus one
uint8_t UsedWeights( const uint8_t w[4] )
{
    // The search runs from the end, so gaps count: 10, 0, 5, 0 gives 3 although only two weights
    // are non-zero.
    for (uint8_t k = 4; k > 0; --k) if (w[k - 1] != 0) return k;
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Format table

uint8_t GFXVertexBuffer::GetFormatVertexSize( uint32_t eFormat )
{
    // An unknown format has size 0, which later makes AllocVertexData reserve no storage and Lock
    // refuse every range.
    return eFormat < kVertexFormatCount ? kFormats[eFormat].iSize : 0;
}

int8_t GFXVertexBuffer::GetFormatOffset( uint32_t eFormat, Component e )
{
    return eFormat < kVertexFormatCount && e < kComponentCount ? kFormats[eFormat].aOffsets[e] : int8_t(-1);
}

void GFXVertexBuffer::CalculateOffsets( )
{
    // An unknown format uses row 0, where each offset is -1, so the methods that test the offsets
    // find no component to work on. This has to run again whenever eVertexFormat changes.
    const FormatRow &r = kFormats[eVertexFormat < kVertexFormatCount ? eVertexFormat : 0];
    std::memcpy(aOffsets, r.aOffsets, sizeof(aOffsets));
}

// ---------------------------------------------------------------------------------------------
// Lifetime

GFXVertexBuffer::GFXVertexBuffer( )
{
    // A list that cannot grow leaves the buffer unlisted.
    Kernel::GetInstance()->RegisterAsSensibleToGraphicContextLoss(this);
}

// Leaving the kernel's list here keeps it from holding a pointer to a destroyed buffer.
GFXVertexBuffer::~GFXVertexBuffer( )
{
    FreeVertexData();
    Kernel::GetInstance()->UnregisterAsSensibleToGraphicContextLoss(this);
}

bool GFXVertexBuffer::CreateEmpty( GFXVertexBuffer **ppOut )
{
    GFXVertexBuffer *p = Memory::New<GFXVertexBuffer>();
    // The output is written before the test, so a caller finds null there after a failure.
    if (ppOut) *ppOut = p;
    if (p == nullptr)
    {
        Log::Error(kLogRendering, "Not enough memory to allocate vertex buffer");
        return false;
    }
    return true;
}

// False can come with a buffer in *ppOut: when only the storage could not be allocated, the object
// exists and remains the caller's to release. The pointer is null only when the object itself
// could not be made.
bool GFXVertexBuffer::Create( VertexFormat eFormat, Usage eUsage, uint32_t iDeviceFlags, uint32_t iVertexCount, GFXVertexBuffer **ppOut )
{
    GFXVertexBuffer *p = nullptr;
    if (!CreateEmpty(&p)) { if (ppOut) *ppOut = nullptr; return false; }
    if (ppOut) *ppOut = p;
    p->iVertexCount         = iVertexCount;
    p->iUsableVertexCount   = iVertexCount;
    p->eVertexFormat        = eFormat;
    p->eUsage               = eUsage;
    p->iDeviceFlags         = iDeviceFlags;
    // Size, count, usage, flags and format all have to be set before AllocVertexData, which reads
    // them for the storage and for the device copy.
    p->iVertexSize          = GetFormatVertexSize(eFormat);
    p->CalculateOffsets();
    return p->AllocVertexData();
}

void GFXVertexBuffer::Release( )
{
    // While DropReference returns false the object lives on. Once it returns true the object is
    // deleted, and nobody may touch it after this call.
    if (!DropReference()) return;
    GFXVertexBuffer *p = this;
    Memory::Delete(p);
}

// ---------------------------------------------------------------------------------------------
// Storage and device copy

bool GFXVertexBuffer::AllocVertexData( bool bZeroFill )
{
    // The product is made in 64 bits: 200,000,000 vertices of 40 bytes are 8,000,000,000 bytes,
    // which would wrap in 32 bits and pass for a small block. A size of 0 is no error and reserves
    // nothing. Storage held before must have been freed, as pData is overwritten.
    const uint64_t n = uint64_t(iVertexSize) * iVertexCount;
    if (n > 0)
    {
        // Sized storage counts its bytes in 32 bits (header included).
        if (n > 0xFFFFFF00u || !Memory::AllocSizedBlock(uint32_t(n), pData))
        {
            pData = nullptr;
            Log::Error(kLogRendering, "Not enough memory to allocate vertex buffer data");
            return false;
        }
        if (bZeroFill) std::memset(pData, 0, size_t(n));
    }
    // A refusal leaves the buffer on its system copy, which the device draws from.
    CreateDeviceCopy();
    return true;
}

// This has to run while iVertexCount still has its old value, because FreeDeviceData takes the
// number of bytes to book out from the current buffer size. A lock in progress is dropped too,
// since its pointer led into the freed storage.
void GFXVertexBuffer::FreeVertexData( )
{
    Memory::FreeSizedBlock(pData);
    pLockedData = nullptr;
    eLockMode = kLockModeNone;
    eLockOption = kLockOptionNone;
    iLockOffset = iLockSize = 0;
    FreeDeviceData();
}

bool GFXVertexBuffer::CreateDeviceCopy( )
{
    GFXDevice *pDevice = Device();
    const uint32_t n = GetBufferSize();
    GFXHandle h = 0;
    // A handle of 0 counts as a refusal even if the call succeeds, because 0 is how hDevice says
    // that there is no device copy.
    if (pDevice == nullptr || !pDevice->CreateHardwareVertexBuffer(h, iVertexSize, n, eUsage, iDeviceFlags, eVertexFormat) || h == 0)
        return false;
    // An old handle would be overwritten here, so an existing device copy has to be freed first.
    // The bytes booked on the next line are the ones that FreeDeviceData takes off again.
    hDevice = h;
    Memory::AddDeviceAlloc(0, n);
    return true;
}

bool GFXVertexBuffer::AllocDeviceData( bool bUpload )
{
    if (!CreateDeviceCopy()) return false;
    // No vertex is written between the two calls. The write lock over the whole buffer only makes
    // Unlock send the existing system copy to the new device buffer.
    if (bUpload && Lock(kLockModeWrite, 0, 0, kLockOptionNone)) Unlock();
    return true;
}

void GFXVertexBuffer::FreeDeviceData( )
{
    // Returning when there is no handle keeps the memory count right, as the bytes are taken off
    // only for a copy that was booked. If the device itself is already gone, the handle is just
    // forgotten.
    if (hDevice == 0) return;
    if (GFXDevice *pDevice = Device()) pDevice->DestroyHardwareVertexBuffer(hDevice);
    hDevice = 0;
    Memory::RemoveDeviceAlloc(0, GetBufferSize());
}

bool GFXVertexBuffer::UpdateDeviceData( )
{
    GFXDevice *pDevice = Device();
    if (hDevice == 0 || pDevice == nullptr) return false;
    // The range and pointer come from the lock fields, so this works only between Lock and the
    // point where Unlock clears them.
    return pDevice->UpdateHardwareVertexBuffer(hDevice, iLockOffset, iLockSize, pLockedData, eLockOption);
}

// ---------------------------------------------------------------------------------------------
// Locking

bool GFXVertexBuffer::Lock( LockMode eMode, uint32_t iFirst, uint32_t iCount, LockOption eOption )
{
    if (iVertexCount == 0) Log::Warning(kLogDebug, "Locking an empty vertex buffer");
    // An earlier lock is forgotten before anything is checked. After a refusal pLockedData is
    // therefore null, and an Unlock that follows sends nothing.
    pLockedData = nullptr;
    eLockMode = kLockModeNone;
    eLockOption = kLockOptionNone;
    iLockOffset = iLockSize = 0;

    // A count of 0 stands for the whole buffer, not for the rest after iFirst. Together with a
    // non-zero iFirst it fails the range test below: from 10 in a buffer of 100 vertices gives
    // 110.
    if (iCount == 0) iCount = iVertexCount;
    // Script and plug-in mesh functions lock ranges they are given: refuse one that leaves the buffer.
    if (uint64_t(iFirst) + iCount > iVertexCount || pData == nullptr || iVertexSize == 0 || iCount == 0) return false;

    // Vertices 10 to 14 of 32 bytes each give an offset of 320 and a size of 160. The products fit
    // in 32 bits because AllocVertexData accepts no larger storage and the range lies inside it.
    iLockOffset = iFirst * uint32_t(iVertexSize);
    iLockSize   = iCount * uint32_t(iVertexSize);
    pLockedData = pData + iLockOffset;
    eLockMode   = eMode;
    eLockOption = eOption;
    return true;
}

void GFXVertexBuffer::Unlock( )
{
    // The upload comes before the fields are cleared because UpdateDeviceData reads them. A read
    // lock skips it, so writing under a read lock would change the system copy only.
    if (pLockedData != nullptr && eLockMode != kLockModeRead) UpdateDeviceData();
    eLockMode = kLockModeNone;
    eLockOption = kLockOptionNone;
    pLockedData = nullptr;
    iLockOffset = iLockSize = 0;
}

// ---------------------------------------------------------------------------------------------
// Size, usage and format

bool GFXVertexBuffer::Resize( uint32_t n )
{
    // An unchanged count keeps the storage, the device copy and the contents as they are.
    if (n == iVertexCount) return true;
    if (n == 0)
    {
        FreeVertexData();
        iVertexCount = iUsableVertexCount = 0;
        return true;
    }

    // The old size is taken before the count changes, as it says how much there is to save.
    const uint32_t iOldSize = GetBufferSize();
    uint8_t *pOld = nullptr;
    if (iOldSize > 0)
    {
        // The old vertices are put aside because the storage is freed before the new one is
        // reserved. If this copy cannot be made, the buffer is left as it was and false is
        // returned, the only case where that happens.
        if (!Memory::AllocSizedBlock(iOldSize, pOld)) return false;
        if (Lock(kLockModeRead, 0, 0, kLockOptionNone)) { std::memcpy(pOld, pLockedData, iOldSize); Unlock(); }
    }
    // The order matters: freeing must see the old count, and the new allocation must see the new
    // one.
    FreeVertexData();
    iVertexCount = iUsableVertexCount = n;
    // A failed allocation has been logged; the buffer stays without storage and its locks fail.
    if (AllocVertexData() && pOld != nullptr && Lock(kLockModeWrite, 0, 0, kLockOptionNone))
    {
        // The smaller size is copied. Going from 100 to 150 vertices of 32 bytes restores 3,200
        // bytes, and going down to 50 restores 1,600 and drops the rest.
        std::memcpy(pLockedData, pOld, std::min(iOldSize, GetBufferSize()));
        Unlock();
    }
    Memory::FreeSizedBlock(pOld);
    return true;
}

bool GFXVertexBuffer::ChangeUsage( Usage e )
{
    if (e == eUsage) return true;
    // Usage is fixed when the device buffer is created, so the copy is replaced instead of
    // altered. The vertices survive in system memory and are uploaded again. If the device
    // refuses, the new usage stays set and the result is false.
    FreeDeviceData();
    eUsage = e;
    return AllocDeviceData(true);
}

// Only three conversions are supported, and each fits in the existing vertex size, so nothing is
// reallocated. Other pairs return false and leave the buffer unchanged, as does asking for the
// current format.
bool GFXVertexBuffer::ChangeVertexFormat( VertexFormat e )
{
    // (from, to, bytes of the first, second and third component moved)
    const bool b1To17 = eVertexFormat == kVertexFormatPNT  && e == kVertexFormatTNP;
    const bool b6To16 = eVertexFormat == kVertexFormatPCT  && e == kVertexFormatTCP;
    const bool b9To1  = eVertexFormat == kVertexFormatPNTT && e == kVertexFormatPNT;
    if (!(b1To17 || b6To16 || b9To1)) return false;
    if (!Lock(kLockModeReadWrite, 0, 0, kLockOptionNone)) return false;

    if (!b9To1)
    {
        // Position, middle component, texture set 0 become texture set 0, middle, position.
        const uint32_t iMiddle = b1To17 ? 12 : 4;       // normal or colour bytes
        for (uint32_t i = 0; i < iVertexCount; ++i)
        {
            uint8_t *v = pLockedData + size_t(i) * iVertexSize;
            uint8_t a[32];
            // Old and new places overlap, so the vertex is first copied aside; 32 bytes suffice
            // for the larger case, 12 + 12 + 8. From 1 to 17 the texture set moves from 24 to 0,
            // the normal from 12 to 8 and the position from 0 to 20, matching row 17 of the table.
            std::memcpy(a, v, 12 + iMiddle + 8);
            std::memcpy(v, a + 12 + iMiddle, 8);
            std::memcpy(v + 8, a + 12, iMiddle);
            std::memcpy(v + 8 + iMiddle, a, 12);
        }
    }
    // 9 to 1 keeps the 40-byte vertices: the second texture set stays in the last 8 bytes.
    eVertexFormat = e;
    CalculateOffsets();
    Unlock();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Whole vertices

void GFXVertexBuffer::Copy( uint32_t iDst, uint32_t iSrc )
{
    // Both vertices must lie in the current lock, and their numbers count from its first vertex.
    // Using memmove allows the two numbers to be equal.
    std::memmove(GetLockedData(iDst), GetLockedData(iSrc), iVertexSize);
}

void GFXVertexBuffer::Swap( uint32_t a, uint32_t b )
{
    // The temporary is ample, as the largest vertex in the table has 60 bytes. Like Copy, this
    // needs a lock that covers both vertices.
    uint8_t t[256];
    std::memcpy(t, GetLockedData(a), iVertexSize);
    std::memmove(GetLockedData(a), GetLockedData(b), iVertexSize);
    std::memcpy(GetLockedData(b), t, iVertexSize);
}

// Needs a lock that covers both vertices, with their values stored as floats. Positions, normals
// and texture coordinates match within a tolerance, while colours, weights and matrix indices must
// be identical. Because of the tolerance, a matching b and b matching c does not imply that a
// matches c.
bool GFXVertexBuffer::Compare( uint32_t a, uint32_t b ) const
{
    const uint8_t *pa = GetLockedData(a), *pb = GetLockedData(b);
    // These helpers use the offsets without testing for -1, so the switch below may call them only
    // for components that the format has. AllTex is the exception and skips missing texture sets.
    auto Pos = [&]( ) { return ReadVector3(pa + aOffsets[kPosition]).IsEqualTo(ReadVector3(pb + aOffsets[kPosition]), 1e-4f); };
    auto Nrm = [&]( ) { return ReadVector3(pa + aOffsets[kNormal]).IsEqualTo(ReadVector3(pb + aOffsets[kNormal]), 1e-3f); };
    auto Tex = [&]( int s ) { return ReadVector2(pa + aOffsets[kTexCoord0 + s]).IsEqualTo(ReadVector2(pb + aOffsets[kTexCoord0 + s]), 1e-3f); };
    auto Col = [&]( ) { return std::memcmp(pa + aOffsets[kColor], pb + aOffsets[kColor], 4) == 0; };
    auto Skin = [&]( ) { return std::memcmp(pa + aOffsets[kWeights], pb + aOffsets[kWeights], 4) == 0 &&
                                std::memcmp(pa + aOffsets[kMatrixIndices], pb + aOffsets[kMatrixIndices], 4) == 0; };
    auto AllTex = [&]( ) { for (int s = 0; s < 3; ++s) if (aOffsets[kTexCoord0 + s] >= 0 && !Tex(s)) return false; return true; };
    switch (eVertexFormat)
    {
    // Vertices turned from format 9 into format 1 pass through here as well. Their leftover second
    // texture set has no offset any more, so it does not influence the result.
    case kVertexFormatPNT: case kVertexFormatPNTT:      return Pos() && Nrm() && AllTex();
    case kVertexFormatPNTWM: case kVertexFormatPNTTWM:  return Pos() && Nrm() && AllTex() && Skin();
    case kVertexFormatC:                                return Col();
    case kVertexFormatPC: case kVertexFormatCP:         return Pos() && Col();
    case kVertexFormatPCT: case kVertexFormatTCP:       return Pos() && Col() && Tex(0);
    case kVertexFormatT:                                return Tex(0);
    case kVertexFormatTNP:                              return Pos() && Nrm() && Tex(0);
    default:                                            return false;   // such vertices are never merged
    }
}

// ---------------------------------------------------------------------------------------------
// Processing

bool GFXVertexBuffer::CopyRange( GFXVertexBuffer *pSrc, uint32_t iSrcFirst, uint32_t iDstFirst, uint32_t iCount, const Matrix44 *pMatrix )
{
    // A buffer has one lock slot: copying within itself would read through the destination's lock.
    if (pSrc == nullptr || pSrc == this) return false;
    if (!pSrc->Lock(kLockModeRead, iSrcFirst, iCount, kLockOptionNone)) return false;
    // If the destination cannot be locked, the source must not stay locked, so it is released
    // before leaving.
    if (!Lock(kLockModeWrite, iDstFirst, iCount, kLockOptionNone)) { pSrc->Unlock(); return false; }

    // Equal formats are not enough for a block copy: a buffer converted from format 9 to 1 has
    // 40-byte vertices where another of format 1 has 32. Such a pair goes through the component
    // copy.
    if (pSrc->eVertexFormat == eVertexFormat && pSrc->iVertexSize == iVertexSize)
        std::memcpy(pLockedData, pSrc->pLockedData, size_t(iCount) * iVertexSize);
    else
    {
        // Component sizes in bytes. Tangents are not listed, so between different layouts the
        // destination keeps its own, as it does for any component that the source lacks.
        static constexpr struct { Component e; uint8_t n; } kCopied[] =
            { { kPosition, 12 }, { kNormal, 12 }, { kColor, 4 }, { kTexCoord0, 8 }, { kTexCoord1, 8 }, { kTexCoord2, 8 } };
        // Testing the weights is enough, since each row of the table has weights and matrix
        // indices together or has neither.
        const bool bSkin = aOffsets[kWeights] >= 0 && pSrc->aOffsets[kWeights] >= 0;
        for (uint32_t i = 0; i < iCount; ++i)
        {
            uint8_t *d = GetLockedData(i);
            const uint8_t *s = pSrc->GetLockedData(i);
            for (const auto &c : kCopied)
                if (aOffsets[c.e] >= 0 && pSrc->aOffsets[c.e] >= 0) std::memcpy(d + aOffsets[c.e], s + pSrc->aOffsets[c.e], c.n);
            if (bSkin)
            {
                std::memcpy(d + aOffsets[kMatrixIndices], s + pSrc->aOffsets[kMatrixIndices], 4);
                std::memcpy(d + aOffsets[kWeights], s + pSrc->aOffsets[kWeights], 4);
            }
        }
    }
    // The transformed vectors replace the plain copies made above. They are read from the source,
    // which is why it is still locked here, and each buffer is stepped through with its own vertex
    // size. Normals are not brought back to unit length here.
    if (pMatrix != nullptr && iCount > 0)
    {
        if (aOffsets[kPosition] >= 0 && pSrc->aOffsets[kPosition] >= 0)
            pMatrix->BatchTransformVector34(iCount, reinterpret_cast<const Vector3 *>(pSrc->pLockedData + pSrc->aOffsets[kPosition]), pSrc->iVertexSize,
                                            reinterpret_cast<Vector3 *>(pLockedData + aOffsets[kPosition]), iVertexSize);
        if (aOffsets[kNormal] >= 0 && pSrc->aOffsets[kNormal] >= 0)
            pMatrix->BatchTransformVector33(iCount, reinterpret_cast<const Vector3 *>(pSrc->pLockedData + pSrc->aOffsets[kNormal]), pSrc->iVertexSize,
                                            reinterpret_cast<Vector3 *>(pLockedData + aOffsets[kNormal]), iVertexSize);
    }
    Unlock();
    pSrc->Unlock();
    return true;
}

void GFXVertexBuffer::FlipTexCoords( bool bFlipU, bool bFlipV )
{
    // Leaving before the lock avoids a pointless upload of the whole buffer. Only texture set 0 is
    // flipped; further sets stay as they are.
    if ((!bFlipU && !bFlipV) || aOffsets[kTexCoord0] < 0) return;
    if (!Lock(kLockModeReadWrite, 0, 0, kLockOptionNone)) return;
    for (uint32_t i = 0; i < iVertexCount; ++i)
    {
        uint8_t *p = GetLockedData(i) + aOffsets[kTexCoord0];
        float uv[2];
        std::memcpy(uv, p, 8);
        // The mirror is at 0.5, so 0.25 becomes 0.75. Repeating coordinates may leave the range
        // from 0 to 1: 1.5 becomes -0.5. Flipping twice gives the old value back, apart from
        // rounding.
        if (bFlipU) uv[0] = 1.0f - uv[0];
        if (bFlipV) uv[1] = 1.0f - uv[1];
        std::memcpy(p, uv, 8);
    }
    Unlock();
}

bool GFXVertexBuffer::NormalizeSkinningWeights( uint8_t &w0, uint8_t &w1, uint8_t &w2, uint8_t &w3 )
{
    uint8_t *w[4] = { &w0, &w1, &w2, &w3 };
    int s = int(w0) + w1 + w2 + w3;
    // With all weights at 0 there is nothing to scale up, and the loop below would never end. The
    // weights are left as they are.
    if (s == 0) return false;
    // Cycle 0, 1, 2, 3, 0 ... one step at a time until the sum is 255.
    for (uint32_t k = 0; s != 255; k = (k + 1) & 3)
    {
        uint8_t &v = *w[k];
        // Weights of 0 are never raised, so an unused matrix gains no influence. Starting from
        // 100, 50, 0, 0 the missing 105 is dealt out in turn, giving 153, 102, 0, 0. The
        // difference is spread evenly, not in proportion. Below a sum of 255 some weight can
        // always grow, and above it some weight can always shrink, so the loop ends.
        if (s < 255 && v != 0 && v != 255) { ++v; ++s; }
        else if (s > 255 && v != 0)        { --v; --s; }
    }
    return true;
}

void GFXVertexBuffer::OptimizeSkinningData( uint8_t iMaxWeights )
{
    if (aOffsets[kWeights] < 0) return;
    if (!Lock(kLockModeReadWrite, 0, 0, kLockOptionNone)) return;
    iSkinningMaxWeights = 0;
    for (uint32_t i = 0; i < iVertexCount; ++i)
    {
        uint8_t *pw = GetLockedData(i) + aOffsets[kWeights], *pm = GetLockedData(i) + aOffsets[kMatrixIndices];
        uint8_t w[4], m[4];
        std::memcpy(w, pw, 4);
        std::memcpy(m, pm, 4);
        for (int a = 0; a < 3; ++a)
            for (int b = a + 1; b < 4; ++b)
                if (w[a] < w[b]) { std::swap(w[a], w[b]); std::swap(m[a], m[b]); }
        if (iMaxWeights < 4)
        {
            for (int k = iMaxWeights; k < 4; ++k) w[k] = 0;
            // The remaining weights must add up to 255 again. With a maximum of 2, the weights 20,
            // 0, 200, 35 are sorted to 200, 35, 20, 0, cut to 200, 35, 0, 0 and raised to 210, 45,
            // 0, 0. With a maximum of 4 or more the sum is not touched.
            NormalizeSkinningWeights(w[0], w[1], w[2], w[3]);
        }
        for (int k = 0; k < 3; ++k) if (w[k] == 0) m[k] = 0;
        std::memcpy(pw, w, 4);
        std::memcpy(pm, m, 4);
        // The member ends up with the highest number of weights that any vertex uses after the
        // cut.
        iSkinningMaxWeights = std::max(iSkinningMaxWeights, UsedWeights(w));
    }
    Unlock();
}

void GFXVertexBuffer::CalculateSkinningMaxWeights( )
{
    if (aOffsets[kWeights] < 0) return;
    if (!Lock(kLockModeRead, 0, 0, kLockOptionNone)) return;
    iSkinningMaxWeights = 0;
    // The loop stops at 4, as no vertex can use more. The vertices are not sorted here, so a
    // single weight in the last place already counts as 4.
    for (uint32_t i = 0; i < iVertexCount && iSkinningMaxWeights < 4; ++i)
    {
        uint8_t w[4];
        std::memcpy(w, GetLockedData(i) + aOffsets[kWeights], 4);
        iSkinningMaxWeights = std::max(iSkinningMaxWeights, UsedWeights(w));
    }
    Unlock();
}

void GFXVertexBuffer::AnalyzeColorValues( bool &bAnyColor, bool &bAnyTranslucent )
{
    // Both answers are set first, so a buffer without colours, or one that cannot be locked,
    // reports false for both.
    bAnyColor = bAnyTranslucent = false;
    if (aOffsets[kColor] < 0) return;
    if (!Lock(kLockModeRead, 0, 0, kLockOptionNone)) return;
    for (uint32_t i = 0; i < iVertexCount && !(bAnyColor && bAnyTranslucent); ++i)
    {
        const uint8_t *c = GetLockedData(i) + aOffsets[kColor];
        // Black counts as no colour, so a buffer of opaque black vertices leaves both answers
        // false. The scan ends early once both are true.
        if (c[0] != 0 || c[1] != 0 || c[2] != 0) bAnyColor = true;
        if (c[3] < 255) bAnyTranslucent = true;
    }
    Unlock();
}

void GFXVertexBuffer::SetUseFixedPointValues( bool bFixedPoint )
{
    // The flag records which form the words have now. Without this test a second call would
    // convert values that are already converted and ruin them.
    if (UseFixedPointValues() == bFixedPoint) return;
    if (!Lock(kLockModeReadWrite, 0, 0, kLockOptionNone)) return;

    // Bit k set: 4-byte word k of the vertex is converted
    uint32_t iWords = 0;
    switch (eVertexFormat)
    {
    case kVertexFormatPNT: case kVertexFormatPNTWM: case kVertexFormatTNP: iWords = 0xFF; break;
    case kVertexFormatTangent:                      iWords = 0x0F; break;
    case kVertexFormatPC:                           iWords = 0x07; break;
    // Words 0 to 2 are the position and 4 and 5 the texture set; bit 3 is clear because that word
    // holds the colour, four separate bytes that must not be read as a float. Format 16 leaves out
    // bit 2 for the same reason, and weights and matrix indices are left out too.
    case kVertexFormatPCT:                          iWords = 0x37; break;
    case kVertexFormatT:                            iWords = 0x03; break;
    case kVertexFormatPNTT: case kVertexFormatPNTTWM: iWords = 0x3FF; break;
    case kVertexFormatTCP:                          iWords = 0x3B; break;
    default:                                        break;
    }
    for (uint32_t i = 0; i < iVertexCount && iWords != 0; ++i)
    {
        uint8_t *v = GetLockedData(i);
        // Ten words cover the longest mask, 0x3FF.
        for (uint32_t k = 0; k < 10; ++k)
        {
            if (!(iWords & (1u << k))) continue;
            if (bFixedPoint)
            {
                float f; std::memcpy(&f, v + 4 * k, 4);
                const int32_t x = ToFixed(f);
                std::memcpy(v + 4 * k, &x, 4);
            }
            else
            {
                int32_t x; std::memcpy(&x, v + 4 * k, 4);
                // Going to fixed point and back is not exact: 0.1 becomes 6553 and returns as
                // about 0.09999.
                const float f = float(x) * (1.0f / 65536.0f);
                std::memcpy(v + 4 * k, &f, 4);
            }
        }
    }
    Unlock();
    // The flag changes only after the conversion, so a failed lock leaves flag and values in
    // agreement.
    iFlags = bFixedPoint ? uint8_t(iFlags | kFlagFixedPoint) : uint8_t(iFlags & ~kFlagFixedPoint);
}

}} // namespace Corvane::EngineCore
