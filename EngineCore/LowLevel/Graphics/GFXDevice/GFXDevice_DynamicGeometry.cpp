// The device's own geometry: the dynamic vertex buffers that per-frame geometry is written into
// (grown on demand, new ranges initialised), the caches of static 2D quads and disks, and the
// fake index buffers that turn vertex sequences, fans and strips into triangle lists.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <cmath>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

using VB = GFXVertexBuffer;

// What CheckDynamicBuffer and CreateDynamicBuffer need to know about one kind of dynamic buffer;
// the kind is the index into the table below.
struct DynamicBufferLayout
{
    VB::VertexFormat    eFormat;
    uint8_t             iDeviceFlag;
    uint32_t            iGrowthStep;                        // 0: exactly the size asked for
};

// The rows must stand in the order of DynamicBufferKind. The assertion in CheckDynamicBuffer
// catches a missing row but not two that are swapped.
const DynamicBufferLayout aLayouts[7] = {
    { VB::kVertexFormatPT,    1, 1024 },                    // 2D rendering
    { VB::kVertexFormatPNCTT, 0, 0 },                       // skinning
    { VB::kVertexFormatPCT,   1, 0 },                       // particle
    { VB::kVertexFormatPCT,   1, 0 },                       // particle sheet
    { VB::kVertexFormatPCT,   1, 0 },                       // trail
    { VB::kVertexFormatPCT,   1, 0 },                       // grass
    { VB::kVertexFormatPC,    1, 256 },                     // curve
};

// Writes one component of vertex i, counted from the start of the locked range and not of the
// buffer. The offset is asked of the buffer, so the same code fills the reversed layouts, and a
// negative offset means the format lacks the component and nothing is written.
void PutFloats( VB &b, uint32_t i, VB::Component e, const float *p, uint32_t n )
{
    const int8_t iOffset = b.GetOffset(e);
    if (iOffset >= 0) std::memcpy(b.GetLockedData(i) + iOffset, p, n * sizeof(float));
}

void PutTexCoord( VB &b, uint32_t i, float u, float v )
{
    const float a[2] = { u, v };
    PutFloats(b, i, VB::kTexCoord0, a, 2);
}

void PutPosition( VB &b, uint32_t i, float x, float y, float z )
{
    const float a[3] = { x, y, z };
    PutFloats(b, i, VB::kPosition, a, 3);
}

// Quantised texture coordinates of the 2D caches
uint32_t Quantise( float x, float fScale ) { return uint32_t(x * fScale); }

// Writes exactly n indices, even when n is no multiple of 3 and the last triangle is cut short: a
// fan with n = 4 gives 0, 1, 2, 0. T must match the index size the buffer was created with.
template<class T> void FillFakeIndices( T *p, uint32_t n, int iKind )
{
    switch (iKind)
    {
    case 0:                                                 // list
        for (uint32_t i = 0; i < n; ++i) p[i] = T(i);
        break;
    case 1:                                                 // fan: triangle t is (0, t + 1, t + 2)
        for (uint32_t i = 0, t = 0; i < n; i += 3, ++t)
        {
            p[i] = 0;
            if (i + 1 < n) p[i + 1] = T(t + 1);
            if (i + 2 < n) p[i + 2] = T(t + 2);
        }
        break;
    default:                                                // strip: odd triangles turned round
        for (uint32_t i = 0, t = 0; i < n; i += 3, ++t)
        {
            // Each odd triangle swaps its first two corners, since a strip alternates its winding:
            // triangles 0 and 1 become (0, 1, 2) and (2, 1, 3). Without the swap, culling would
            // drop every other one.
            const uint32_t a[3] = { (t & 1) ? t + 1 : t, (t & 1) ? t : t + 1, t + 2 };
            for (uint32_t r = 0; r < 3 && i + r < n; ++r) p[i + r] = T(a[r]);
        }
        break;
    }
}

} // namespace

// -------------------------------------------------------------------------------------------------
// Dynamic buffers

bool GFXDevice::CheckDynamicBuffer( DynamicBufferKind e, uint32_t iCount )
{
    // Guards the table lookups by kind here and in CreateDynamicBuffer.
    static_assert(kDynamicBufferCount == sizeof(aLayouts) / sizeof(aLayouts[0]), "one layout per buffer");
    DynamicBuffer &b = aDynamicBuffers[e];
    if (b.pBuffer == nullptr) return CreateDynamicBuffer(e, iCount);
    const uint32_t iOld = b.pBuffer->GetVertexCount();
    // Buffers only grow, so a smaller request costs nothing.
    if (iOld >= iCount) return true;
    const uint32_t iStep = aLayouts[e].iGrowthStep;
    // Rounds the growth, not the total, up to whole steps: from 1024 vertices with step 1024, a
    // request for 1500 gives 2048. The - 1 keeps an exact fit from taking a step too many, so 2048
    // also gives 2048 and not 3072. It can't wrap, as iCount is greater than iOld here.
    const uint32_t iNew = iStep ? iOld + ((iCount - iOld - 1) / iStep + 1) * iStep : iCount;
    if (!b.pBuffer->Resize(iNew)) return false;
    if (e == kDynamicBufferCurve) return true;
    return InitDynamicBufferRange(e, iOld, iCount - iOld);   // up to the size asked, not the new size
}

bool GFXDevice::CreateDynamicBuffer( DynamicBufferKind e, uint32_t iCount )
{
    DynamicBuffer &b = aDynamicBuffers[e];
    // An existing buffer is released first, so calling this directly replaces the buffer and loses
    // its contents.
    if (b.pBuffer != nullptr) { b.pBuffer->Release(); b.pBuffer = nullptr; }
    // The grass and curve buffers take their reversed layouts where the device asks for them
    VB::VertexFormat eFormat = aLayouts[e].eFormat;
    if (oCaps.bReversedVertexLayouts && e == kDynamicBufferGrass) eFormat = VB::kVertexFormatTCP;
    if (oCaps.bReversedVertexLayouts && e == kDynamicBufferCurve) eFormat = VB::kVertexFormatCP;
    if (!VB::Create(eFormat, VB::kUsageDynamic, aLayouts[e].iDeviceFlag, iCount, &b.pBuffer))
    {
        // A failed creation may still have handed out an object. Releasing it leaves the pointer
        // null, and the next CheckDynamicBuffer tries to create again.
        if (b.pBuffer != nullptr) { b.pBuffer->Release(); b.pBuffer = nullptr; }
        return false;
    }
    if (e == kDynamicBufferCurve) return true;
    return InitDynamicBufferRange(e, 0, iCount);
}

// Fills the parts of new vertices that are the same for each use, so that per-frame code can leave
// them out. Trail and curve buffers have no such parts and succeed at once, even without a buffer.
bool GFXDevice::InitDynamicBufferRange( DynamicBufferKind e, uint32_t iFirst, uint32_t iCount )
{
    VB *p = aDynamicBuffers[e].pBuffer;
    if (e == kDynamicBufferTrail || e == kDynamicBufferCurve) return true;
    if (p == nullptr) return false;
    if (iCount == 0) return true;                           // a lock of 0 vertices would take the whole buffer
    // Locks only the new range, so vertex 0 in the loops below is vertex iFirst of the buffer, and
    // vertices before it are not touched.
    if (!p->Lock(VB::kLockModeWrite, iFirst, iCount, VB::kLockOptionNone)) return false;
    VB &b = *p;
    switch (e)
    {
    case kDynamicBuffer2DRendering:
        for (uint32_t i = 0; i < iCount; ++i)
        {
            PutPosition(b, i, 0.0f, 0.0f, 0.0f);
            PutTexCoord(b, i, 0.0f, 0.0f);
        }
        break;
    case kDynamicBufferSkinning:
    {
        static const float aZero[3] = { 0.0f, 0.0f, 0.0f };
        // All bits set is opaque white in any channel order, so the colour needs no conversion for
        // the device.
        const uint32_t iWhite = 0xFFFFFFFFu;
        for (uint32_t i = 0; i < iCount; ++i)
        {
            PutFloats(b, i, VB::kPosition, aZero, 3);
            PutFloats(b, i, VB::kNormal, aZero, 3);
            PutFloats(b, i, VB::kTexCoord0, aZero, 2);
            PutFloats(b, i, VB::kTexCoord1, aZero, 2);
            if (b.GetOffset(VB::kColor) >= 0) std::memcpy(b.GetLockedData(i) + b.GetOffset(VB::kColor), &iWhite, 4);
        }
        break;
    }
    case kDynamicBufferParticle:
    case kDynamicBufferGrass:
    {
        // Whole quads only, from the first vertex of the range; a remainder stays as it was
        static const float aQuad[6][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 }, { 0, 0 }, { 1, 1 } };
        // The table serves both cases: its first four entries are the corners of a quad in order,
        // and all six form two triangles along the diagonal from (0, 0) to (1, 1). As corners are
        // counted from the start of the range, a buffer that grows keeps them aligned only if its
        // old size was a multiple of the group.
        const uint32_t iGroup = oCaps.bQuads ? 4 : 6;
        for (uint32_t i = 0; i + iGroup <= iCount; i += iGroup)
            for (uint32_t k = 0; k < iGroup; ++k) PutTexCoord(b, i + k, aQuad[k][0], aQuad[k][1]);
        break;
    }
    default:                                                // particle sheet: only locked and unlocked
        break;
    }
    b.Unlock();
    return true;
}

void GFXDevice::DestroyDynamicBuffer( DynamicBufferKind e )
{
    DynamicBuffer &b = aDynamicBuffers[e];
    if (b.pBuffer != nullptr) b.pBuffer->Release();
    // Resets the whole record, so the next CheckDynamicBuffer starts with a new buffer.
    b = DynamicBuffer();
}

// -------------------------------------------------------------------------------------------------
// 2D quad and disk caches

GFXVertexBuffer *GFXDevice::Get2DQuadBuffer( float u, float v, float w, float h )
{
    // The size may be negative, which mirrors the texture, as long as both ends stay within 0 to
    // 1.
    const float uEnd = u + w, vEnd = v + h;
    if (u < 0.0f || v < 0.0f || uEnd < 0.0f || vEnd < 0.0f || u > 1.0f || v > 1.0f || uEnd > 1.0f || vEnd > 1.0f) return nullptr;
    // Four values of 16 bits each. The range check above is what keeps them in their fields, 1.0
    // giving exactly 65535. Fractions are cut off, so 0.5 gives 32767, and rectangles that differ
    // by less than a step can share one buffer.
    const uint64_t k = (uint64_t(Quantise(vEnd, 65535.0f)) << 48) | (uint64_t(Quantise(uEnd, 65535.0f)) << 32)
                     | (uint64_t(Quantise(v, 65535.0f)) << 16) | uint64_t(Quantise(u, 65535.0f));
    if (GFXVertexBuffer **pp = o2DQuadBuffers.Get(k); pp != nullptr && *pp != nullptr) return *pp;

    VB *p = nullptr;
    if (!VB::Create(VB::kVertexFormatPT, VB::kUsageStatic, 0, 5, &p) || !p->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone))
    {
        if (p != nullptr) p->Release();
        return nullptr;
    }
    // A fan of the unit square, closed again by the fifth vertex for its outline
    const float a[5][4] = { { u, v, 0, 0 }, { uEnd, v, 1, 0 }, { uEnd, vEnd, 1, 1 }, { u, vEnd, 0, 1 }, { u, v, 0, 0 } };
    for (uint32_t i = 0; i < 5; ++i)
    {
        PutTexCoord(*p, i, a[i][0], a[i][1]);
        PutPosition(*p, i, a[i][2], a[i][3], 0.0f);
    }
    p->Unlock();
    // The cache holds the buffer from here on and Destroy2DQuadBuffers releases it, so callers
    // must not release what they get.
    if (!o2DQuadBuffers.Add(k, p)) o2DQuadBuffers.Set(k, p);
    return p;
}

GFXVertexBuffer *GFXDevice::Get2DDiskBuffer( float u, float v, float w, float h, uint32_t iSegments )
{
    const float uEnd = u + w, vEnd = v + h;
    // The same limits as for quads; here they keep each quantised value at 8192 or less, well
    // inside its field in the key.
    if (u < 0.0f || v < 0.0f || uEnd < 0.0f || vEnd < 0.0f || u > 1.0f || v > 1.0f || uEnd > 1.0f || vEnd > 1.0f) return nullptr;
    // Each rectangle and segment count has a key of its own (the four quantised values whole)
    const uint128 k((uint64_t(Quantise(u, 8192.0f)) << 48) | (uint64_t(Quantise(v, 8192.0f)) << 32) | iSegments,
                    (uint64_t(Quantise(uEnd, 8192.0f)) << 32) | Quantise(vEnd, 8192.0f));
    if (GFXVertexBuffer **pp = o2DDiskBuffers.Get(k); pp != nullptr && *pp != nullptr) return *pp;

    VB *p = nullptr;
    // A centre plus one rim vertex more than there are segments: 32 segments take 34 vertices. The
    // limit keeps iSegments + 2 from wrapping round to a tiny buffer.
    if (iSegments > 0xFFFFFFFDu || !VB::Create(VB::kVertexFormatPT, VB::kUsageStatic, 0, iSegments + 2, &p)
        || !p->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone))
    {
        if (p != nullptr) p->Release();
        return nullptr;
    }
    PutTexCoord(*p, 0, u + w * 0.5f, v + h * 0.5f);
    PutPosition(*p, 0, 0.5f, 0.5f, 0.0f);
    // Runs up to and including iSegments, so that the last rim vertex repeats the first and closes
    // the fan.
    for (uint32_t i = 0; i <= iSegments; ++i)
    {
        const float fAngle = float(i) * 6.2831855f / float(iSegments);
        // A circle of radius 0.5 inside the unit square. The same x and y then pick the place in
        // the texture rectangle: with 32 segments, i = 8 lies at (0.5, 1) and reads (u + w / 2, v
        // + h).
        const float x = std::cos(fAngle) * 0.5f + 0.5f;
        const float y = std::sin(fAngle) * 0.5f + 0.5f;
        PutPosition(*p, i + 1, x, y, 0.0f);
        PutTexCoord(*p, i + 1, x * w + u, y * h + v);
    }
    p->Unlock();
    if (!o2DDiskBuffers.Add(k, p)) o2DDiskBuffers.Set(k, p);
    return p;
}

void GFXDevice::Destroy2DQuadBuffers( )
{
    // Entries may hold null, hence the test. The table is emptied only after the releases, as it
    // has the only pointers kept here.
    for (uint32_t i = 0; i < o2DQuadBuffers.GetCount(); ++i)
        if (GFXVertexBuffer *p = *o2DQuadBuffers.GetAt(i)) p->Release();
    o2DQuadBuffers.RemoveAll();
}

void GFXDevice::Destroy2DDiskBuffers( )
{
    for (uint32_t i = 0; i < o2DDiskBuffers.GetCount(); ++i)
        if (GFXVertexBuffer *p = *o2DDiskBuffers.GetAt(i)) p->Release();
    o2DDiskBuffers.RemoveAll();
}

// -------------------------------------------------------------------------------------------------
// Fake index buffers

GFXIndexBuffer *GFXDevice::GetFakeIndexBuffer( IntegerHashTable<GFXIndexBuffer *, 0> &oCache, int iKind, uint32_t n )
{
    // The key is the index count alone and says nothing of the kind, so lists, fans and strips
    // each need a cache of their own.
    if (GFXIndexBuffer **pp = oCache.Get(n); pp != nullptr && *pp != nullptr) return *pp;
    // Lists and strips index up to n - 1 (fans up to n / 3 + 1): 4-byte indices from 0xFFFF on
    // for them, above 0xFFFF for fans
    const bool bWide = iKind == 1 ? n > 0xFFFFu : n >= 0xFFFFu;
    GFXIndexBuffer *p = nullptr;
    const bool bStorage = GFXIndexBuffer::Create(bWide ? 4 : 2, GFXIndexBuffer::kUsageStatic, 0, n, &p);
    if (p == nullptr)
    {
        Log::Error(0, "Not enough memory to allocate index buffer");
        return nullptr;
    }
    if (!bStorage || !p->Lock(GFXIndexBuffer::kLockModeWrite, 0, 0, GFXIndexBuffer::kLockOptionNone)) return p;     // uncached: tried again
    // The same flag chose the index size at creation; a mismatch would write past the storage or
    // fill only half of it.
    if (bWide) FillFakeIndices(reinterpret_cast<uint32_t *>(p->GetLockedData(0)), n, iKind);
    else       FillFakeIndices(reinterpret_cast<uint16_t *>(p->GetLockedData(0)), n, iKind);
    p->Unlock();
    if (!oCache.Add(n, p)) oCache.Set(n, p);
    return p;
}

void GFXDevice::DestroyFakeIndexBuffers( IntegerHashTable<GFXIndexBuffer *, 0> &oCache )
{
    while (!oCache.IsEmpty())
    {
        if (GFXIndexBuffer *p = *oCache.GetAt(0)) p->Release();
        // Removing the entry just released keeps index 0 on the next one until the cache is empty.
        oCache.RemoveAt(0);
    }
}

// Gives back all the geometry the device keeps for itself. Pointers got earlier from the quad and
// disk caches must not be used after this; asking again builds new buffers.
void GFXDevice::DestroyDynamicGeometry( )
{
    for (uint32_t e = 0; e < kDynamicBufferCount; ++e) DestroyDynamicBuffer(DynamicBufferKind(e));
    Destroy2DQuadBuffers();
    Destroy2DDiskBuffers();
    DestroyFakeTriangleListBuffers();
    DestroyFakeTriangleFanBuffers();
    DestroyFakeTriangleStripBuffers();
}

}} // namespace Corvane::EngineCore
