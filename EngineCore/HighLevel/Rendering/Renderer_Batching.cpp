// Batching of small shape entries: their vertices are carried to global space on the processor and
// appended to shared dynamic buffers that only grow, so that consecutive entries with the same
// material are drawn at once with the identity model matrix. The shape draws decide when a batch
// opens and closes; this file fills and empties it.

#include "EngineCore/HighLevel/Rendering/Renderer.h"

#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

constexpr uint32_t kBatchVertexCountAtCreation = 512;
constexpr uint32_t kBatchIndexCountAtCreation  = 1024;
constexpr uint32_t kBatchGrowthFloor           = 32768;         // a batch buffer grows to at least this
constexpr uint32_t kBatchRoom                  = 32768;         // vertices or indices a batch keeps under
constexpr uint32_t kWhite                      = 0xFFFFFFFFu;   // colour of a vertex without a colour source

constexpr GFXVertexBuffer::VertexFormat kBatchFormats[4] =
    { GFXVertexBuffer::kVertexFormatPNT, GFXVertexBuffer::kVertexFormatPNCT, GFXVertexBuffer::kVertexFormatTNP, GFXVertexBuffer::kVertexFormatTCNP };

// Slot of the batch buffer that takes a source of this format (with or without a separate colour
// buffer); -1 for formats that are never batched.
int BatchSlot( uint32_t eFormat, bool bColorVB )
{
    switch (eFormat)
    {
    case GFXVertexBuffer::kVertexFormatPNT:  return bColorVB ? 1 : 0;
    case GFXVertexBuffer::kVertexFormatPNCT: return 1;
    case GFXVertexBuffer::kVertexFormatTNP:  return bColorVB ? 3 : 2;
    case GFXVertexBuffer::kVertexFormatTCNP: return 3;
    default:                                 return -1;
    }
}

uint32_t GrownSize( uint32_t iSize, uint64_t iNeeded )
{
    const uint64_t n = std::max<uint64_t>({ 2 * uint64_t(iSize), kBatchGrowthFloor, iNeeded });
    return n > 0xFFFFFFFFu ? 0 : uint32_t(n);
}

// Locks taken for one add, released together whatever happens.
struct BatchLocks
{
    GFXVertexBuffer *aVBs[3] = { };
    GFXIndexBuffer  *aIBs[2] = { };
    bool Lock( GFXVertexBuffer *p, GFXVertexBuffer::LockMode e, uint32_t iFirst, uint32_t iCount )
    {
        for (GFXVertexBuffer *&q : aVBs)
            if (q == nullptr) { if (!p->Lock(e, iFirst, iCount, GFXVertexBuffer::kLockOptionNone)) return false; q = p; return true; }
        return false;
    }
    bool Lock( GFXIndexBuffer *p, GFXIndexBuffer::LockMode e, uint32_t iFirst, uint32_t iCount )
    {
        for (GFXIndexBuffer *&q : aIBs)
            if (q == nullptr) { if (!p->Lock(e, iFirst, iCount, GFXIndexBuffer::kLockOptionNone)) return false; q = p; return true; }
        return false;
    }
    ~BatchLocks( )
    {
        for (GFXVertexBuffer *p : aVBs) if (p) p->Unlock();
        for (GFXIndexBuffer *p : aIBs) if (p) p->Unlock();
    }
};

} // namespace

bool Renderer::CreateBatchingBuffers( )
{
    if (pBatchIB == nullptr)
    {
        GFXIndexBuffer *p = nullptr;
        if (GFXIndexBuffer::Create(2, GFXIndexBuffer::kUsageDynamic, 0, kBatchIndexCountAtCreation, &p)) p->SetUsableIndexCount(0);
        else if (p) { p->Release(); p = nullptr; }
        pBatchIB = p;
    }
    const bool bReversed = pDevice && pDevice->GetCaps()->bReversedVertexLayouts;
    for (int i = bReversed ? 2 : 0, iEnd = i + 2; i < iEnd; ++i)
    {
        if (aBatchVBs[i]) continue;
        GFXVertexBuffer *p = nullptr;
        if (GFXVertexBuffer::Create(kBatchFormats[i], GFXVertexBuffer::kUsageDynamic, 0, kBatchVertexCountAtCreation, &p)) p->SetUsableVertexCount(0);
        else if (p) { p->Release(); p = nullptr; }
        aBatchVBs[i] = p;
    }
    return true;
}

void Renderer::DestroyBatchingBuffers( )
{
    if (pBatchIB) pBatchIB->Release();
    pBatchIB = nullptr;
    for (GFXVertexBuffer *&p : aBatchVBs)
    {
        if (p) p->Release();
        p = nullptr;
    }
    pCurrentBatchVB = nullptr;
    pCurrentBatchIB = nullptr;
    bBatchOpen = false;
}

void Renderer::ClearCurrentBatch( )
{
    if (pCurrentBatchIB) pCurrentBatchIB->SetUsableIndexCount(0);
    pCurrentBatchIB = nullptr;
    if (pCurrentBatchVB) pCurrentBatchVB->SetUsableVertexCount(0);
    pCurrentBatchVB = nullptr;
}

// Appends one entry. Everything that bad data can break (a format without a batch buffer, an index
// past the entry's vertices, a colour buffer shorter than the entry, an index that 16 bits cannot
// hold) is checked before anything is written, so that a refused entry leaves the batch as it was.
bool Renderer::AddToCurrentBatch( GFXVertexBuffer *pSource, GFXIndexBuffer *pSourceIB, GFXVertexBuffer *pColorVB,
                                  const Vector2 &vUVOffset, const Vector2 &vUVScale )
{
    if (pSource == nullptr) return false;
    // 1. The batch: its format follows its first entry.
    if (pCurrentBatchVB == nullptr)
    {
        const int iSlot = BatchSlot(pSource->GetVertexFormat(), pColorVB != nullptr);
        if (iSlot < 0 || aBatchVBs[iSlot] == nullptr) return false;
        pCurrentBatchVB = aBatchVBs[iSlot];
        pCurrentBatchIB = pSourceIB ? pBatchIB : nullptr;
    }
    GFXVertexBuffer *pVB = pCurrentBatchVB;
    GFXIndexBuffer  *pIB = pCurrentBatchIB;
    // The batch holds floats in one of the four layouts; a buffer has one lock slot.
    if (BatchSlot(pSource->GetVertexFormat(), false) < 0 || pSource->UseFixedPointValues()) return false;
    if (pSource == pVB || pColorVB == pVB || (pSourceIB != nullptr && pSourceIB == pIB)) return false;

    // 2-4. Expansion, UV transform and counts. The entry's counts are those a draw of it alone uses.
    const bool bExpand = pSourceIB != nullptr && pIB == nullptr;
    const bool bUV = !(vUVOffset.IsNullEps() && Math::IsEqualEps(vUVScale.x, 1.0f, 1e-6f) && Math::IsEqualEps(vUVScale.y, 1.0f, 1e-6f));
    const uint32_t iSourceVertices = pSource->GetUsableVertexCount();
    const uint32_t iSourceIndices  = pSourceIB ? pSourceIB->GetUsableIndexCount() : 0;
    const uint32_t iBase = pVB->GetUsableVertexCount();
    const uint32_t n  = bExpand ? iSourceIndices : iSourceVertices;
    const uint32_t k  = (pSourceIB && !bExpand) ? iSourceIndices : iSourceVertices;
    const uint32_t i0 = pIB ? pIB->GetUsableIndexCount() : 0;
    // An indexed batch addresses its vertices with 16-bit indices.
    if (pIB && (pIB->GetIndexSize() != 2 || uint64_t(iBase) + n > 0x10000u)) return false;

    BatchLocks oLocks;
    // Source indices come from files: every one must name a vertex of the entry.
    if (pSourceIB && iSourceIndices > 0)
    {
        if (!oLocks.Lock(pSourceIB, GFXIndexBuffer::kLockModeRead, 0, iSourceIndices)) return false;
        for (uint32_t j = 0; j < iSourceIndices; ++j)
            if (pSourceIB->GetIndex(j) >= iSourceVertices) return false;
    }
    // Colours: from the colour buffer, else from the source itself when it has them.
    GFXVertexBuffer *pColors = nullptr;
    if (pVB->HasColorInfos())
    {
        if (pColorVB && pColorVB->HasColorInfos()) pColors = pColorVB;
        else if (pSource->HasColorInfos())         pColors = pSource;
    }
    if (pColors && pColors != pSource && pColors->GetVertexCount() < iSourceVertices) return false;

    // 5. Room. The buffers only grow; a refused growth leaves the batch as it was.
    if (pIB && pIB->GetIndexCount() < uint64_t(i0) + k)
    {
        const uint32_t iSize = GrownSize(pIB->GetIndexCount(), uint64_t(i0) + k);
        const bool bGrown = iSize != 0 && pIB->Resize(iSize) && pIB->GetSystemData() != nullptr;
        pIB->SetUsableIndexCount(pIB->GetSystemData() ? i0 : 0);
        if (!bGrown) return false;
    }
    if (pVB->GetVertexCount() < uint64_t(iBase) + n)
    {
        const uint32_t iSize = GrownSize(pVB->GetVertexCount(), uint64_t(iBase) + n);
        const bool bGrown = iSize != 0 && pVB->Resize(iSize) && pVB->GetSystemData() != nullptr;
        pVB->SetUsableVertexCount(pVB->GetSystemData() ? iBase : 0);
        if (!bGrown) return false;
    }

    if (n > 0)
    {
        // Every lock is taken before anything is written: indices never point at vertices left out.
        if (!oLocks.Lock(pSource, GFXVertexBuffer::kLockModeRead, 0, iSourceVertices)) return false;
        if (!oLocks.Lock(pVB, GFXVertexBuffer::kLockModeWrite, iBase, n)) return false;
        if (pColors && pColors != pSource && !oLocks.Lock(pColors, GFXVertexBuffer::kLockModeRead, 0, iSourceVertices)) return false;
    }
    else if (iSourceVertices == 0 && pSource->GetVertexCount() == 0)
        pSource->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone); // logs the empty buffer
    if (pIB && k > 0 && !oLocks.Lock(pIB, GFXIndexBuffer::kLockModeWrite, i0, k)) return false;

    // 6. Indices, shifted to the entry's place in the batch.
    if (pIB && k > 0)
    {
        if (pSourceIB) for (uint32_t j = 0; j < k; ++j) pIB->SetIndex(j, pSourceIB->GetIndex(j) + iBase);
        else           for (uint32_t j = 0; j < k; ++j) pIB->SetIndex(j, iBase + j);
        pIB->SetUsableIndexCount(i0 + k);
    }

    // 7. Vertices into global space.
    if (n > 0)
    {
        Matrix44 M;
        M.SetIdentity();
        if (pDevice) pDevice->GetModelMatrix(&M);
        const bool bIdentity33 = M.IsIdentity33();
        const bool bRenormalize = !bIdentity33 && std::fabs(M.Determinant33() - 1.0f) > 1e-6f;
        const Vector3 vT = M.GetTranslation();

        const uint8_t *pS = pSource->GetLockedData(0);
        const size_t iSS = pSource->GetVertexSize();
        const int sP = pSource->GetPositionOffset(), sN = pSource->GetNormalOffset(), sT = pSource->GetTexCoordOffset(0);
        uint8_t *pD = pVB->GetLockedData(0);
        const size_t iDS = pVB->GetVertexSize();
        const int dP = pVB->GetPositionOffset(), dN = pVB->GetNormalOffset(), dT = pVB->GetTexCoordOffset(0), dC = pVB->GetColorOffset();
        const uint8_t *pC = pColors ? pColors->GetLockedData(0) : nullptr;
        const size_t iCS = pColors ? pColors->GetVertexSize() : 0;
        const int cC = pColors ? pColors->GetColorOffset() : -1;

        for (uint32_t j = 0; j < n; ++j)
        {
            const uint32_t s = bExpand ? pSourceIB->GetIndex(j) : j;
            const uint8_t *v = pS + s * iSS;
            uint8_t *d = pD + j * iDS;
            Vector3 p, nrm;
            std::memcpy(&p.x, v + sP, 12);
            std::memcpy(&nrm.x, v + sN, 12);
            if (bIdentity33) p += vT;
            else
            {
                p = M.TransformVector34(p);
                nrm = M.TransformVector33(nrm);
                if (bRenormalize) nrm.Normalize();
            }
            std::memcpy(d + dP, &p.x, 12);
            std::memcpy(d + dN, &nrm.x, 12);
            float uv[2];
            std::memcpy(uv, v + sT, 8);
            if (bUV)
            {
                uv[0] = uv[0] * vUVScale.x + vUVOffset.x;
                uv[1] = uv[1] * vUVScale.y + vUVOffset.y;
            }
            std::memcpy(d + dT, uv, 8);
            if (dC >= 0)
            {
                if (pC) std::memcpy(d + dC, pC + s * iCS + cC, 4);
                else    std::memcpy(d + dC, &kWhite, 4);
            }
        }
        // 8. The batch's vertex count.
        pVB->SetUsableVertexCount(iBase + n);
    }
    // (The locks end here; the write unlocks upload the changed ranges.)

    // 9. Room for at least eight more entries of the largest batchable size.
    const uint32_t iIndices = pIB ? pIB->GetUsableIndexCount() : 0;
    return uint64_t(iBase) + n + 8 * kBatchVertexLimit < kBatchRoom && uint64_t(iIndices) + 8 * kBatchIndexLimit < kBatchRoom;
}

}} // namespace Corvane::EngineCore
