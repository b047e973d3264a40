// Skinning on the processor: the vertex source blended by its skin matrices into the device's
// skinning buffer, appended to while the buffer has room and rewritten from its start otherwise.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Core/fixed32.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <cmath>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

using VB = GFXVertexBuffer;

// Three (or two) float components, stored as floats or as 16.16 fixed point
inline void Read( const uint8_t *p, bool bFixed, float *v, uint32_t n )
{
    // The bytes are copied instead of read through a float pointer, because a vertex component
    // need not be aligned in its buffer.
    if (!bFixed) { std::memcpy(v, p, n * sizeof(float)); return; }
    // Room for three components, so n must not exceed 3.
    int32_t a[3];
    std::memcpy(a, p, n * sizeof(int32_t));
    // 16.16 keeps the fraction in the low 16 bits: a stored 98304 becomes 1.5.
    for (uint32_t i = 0; i < n; ++i) v[i] = float(a[i]) * (1.0f / 65536.0f);
}

// Mirror of Read, with the same limit of three components; the conversion to 16.16 is left to
// fixed32.
inline void Write( uint8_t *p, bool bFixed, const float *v, uint32_t n )
{
    if (!bFixed) { std::memcpy(p, v, n * sizeof(float)); return; }
    int32_t a[3];
    for (uint32_t i = 0; i < n; ++i) a[i] = fixed32(v[i]).GetFixedValue();
    std::memcpy(p, a, n * sizeof(int32_t));
}

// The common case on its own: floats in and out. Positions and normals blended by up to four
// weights (a weight byte of 0 ends the list), uv and colour copied; kept apart so that the compiler
// holds its sums in registers and reloads no buffer field after a write
struct SkinLayout
{
    // Byte offsets within a vertex, o for the source and d for the destination. A negative offset
    // means that the vertex has no such component.
    int8_t      oPos, oNrm, oW, oIdx, oUV, oCol, dPos, dNrm, dUV, dCol;
    bool        bNormals, bUV, bColor, bSwap;
    uint32_t    nWeights;
};

// Handles n vertices from two running pointers, each with its own stride. aM must have 256
// entries, because it is indexed with a matrix byte that is not checked against any bound.
void SkinFloats( const uint8_t *pS, size_t iSrcStride, uint8_t *pD, size_t iDstStride, uint32_t n, const SkinLayout &oLayout,
                 const float *const *aM )
{
    // Writes through a byte pointer may alias any object, so the compiler would have to reload
    // fields read through the reference. A local copy is out of their reach.
    const SkinLayout L = oLayout;
    constexpr float kScale = 0.003921569f;                 // weights are bytes out of 255
    for (uint32_t v = 0; v < n; ++v, pS += iSrcStride, pD += iDstStride)
    {
        float p[3] = { 0.0f, 0.0f, 0.0f }, q[3] = { 0.0f, 0.0f, 0.0f };
        if (L.oPos >= 0) std::memcpy(p, pS + L.oPos, 12);
        if (L.bNormals) std::memcpy(q, pS + L.oNrm, 12);
        float Px = 0.0f, Py = 0.0f, Pz = 0.0f, Nx = 0.0f, Ny = 0.0f, Nz = 0.0f;
        for (uint32_t j = 0; j < L.nWeights; ++j)
        {
            const uint8_t w8 = pS[L.oW + j];
            // The weights in use must come first. If the very first is 0, the sums stay 0 and the
            // position is written as the origin.
            if (w8 == 0) break;
            const float *m = aM[pS[L.oIdx + j]];
            if (m == nullptr) continue;                     // an index past the matrix list adds nothing
            const float w = float(w8);
            // The translation in m[12] to m[14] is weighted with the rest. Weights stay whole
            // bytes in the sums and are scaled once at the end: 128 and 127 add up to 255, which
            // kScale turns into 1.
            Px += w * (p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12]);
            Py += w * (p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13]);
            Pz += w * (p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14]);
            if (L.bNormals)
            {
                // A normal is a direction, so the matrix translation is left out.
                Nx += w * (q[0] * m[0] + q[1] * m[4] + q[2] * m[8]);
                Ny += w * (q[0] * m[1] + q[1] * m[5] + q[2] * m[9]);
                Nz += w * (q[0] * m[2] + q[1] * m[6] + q[2] * m[10]);
            }
        }
        if (L.dPos >= 0)
        {
            const float P[3] = { Px * kScale, Py * kScale, Pz * kScale };
            std::memcpy(pD + L.dPos, P, 12);
        }
        if (L.bNormals)
        {
            Nx *= kScale; Ny *= kScale; Nz *= kScale;
            const float l2 = Nx * Nx + Ny * Ny + Nz * Nz;
            // Blending and scaling change the length, so the normal is brought back to 1. One that
            // is practically zero is written as zero instead of being divided by its length.
            const float f = l2 > 1e-20f ? 1.0f / std::sqrt(l2) : 0.0f;
            const float N[3] = { Nx * f, Ny * f, Nz * f };
            std::memcpy(pD + L.dNrm, N, 12);
        }
        if (L.bUV) std::memcpy(pD + L.dUV, pS + L.oUV, 8);
        if (L.bColor)
        {
            uint8_t c[4];
            std::memcpy(c, pS + L.oCol, 4);
            // Exchanges the first and third colour byte for devices that expect blue first; green
            // and alpha stay in place.
            if (L.bSwap) { const uint8_t t = c[0]; c[0] = c[2]; c[2] = t; }
            std::memcpy(pD + L.dCol, c, 4);
        }
    }
}

} // namespace

// Skins the whole vertex source into the shared skinning buffer and records where the batch
// begins. Both buffers are locked during the work, and the exits after a lock release what they
// hold. The batch position and the skinning flags are changed only on success.
bool GFXDevice::SetupVPU_SkinningC( )
{
    VELMO_GFX_JOURNAL_BOOL("SetupVPU_SkinningC")
    VB *pSrc = pVertexSource;
    if (pSrc == nullptr) return false;
    const uint32_t n = pSrc->GetVertexCount();
    DynamicBuffer &oSkin = aDynamicBuffers[kDynamicBufferSkinning];
    // The buffer pointer is read after the check has run, so that pDst is the buffer the check
    // left in place.
    if (!CheckSkinningBuffer(n) || oSkin.pBuffer == nullptr) return false;
    VB *pDst = oSkin.pBuffer;
    // A fixed-point destination asks for a fixed-point source too. This has to happen before the
    // source is locked and before its format is read below.
    if (pDst->UseFixedPointValues() && !pSrc->UseFixedPointValues()) pSrc->SetUseFixedPointValues(true);
    const uint32_t nMatrices = aSkinMatrices.GetCount();
    // Without matrices there is nothing to blend; the call succeeds and leaves the skinning flags
    // as they were.
    if (nMatrices == 0) return true;

    // An empty source has nothing to skin (its lock reports it).
    if (!pSrc->Lock(VB::kLockModeRead, 0, 0, VB::kLockOptionNone)) return n == 0;
    if (n == 0) { pSrc->Unlock(); return true; }

    uint32_t iFirst = 0;
    VB::LockOption eOption = VB::kLockOptionDiscard;
    // The sum is made in 64 bits so that it cannot wrap. The comparison is strict: in a buffer of
    // 1000 vertices, a cursor of 900 and 100 new ones give 1000, which does not append but starts
    // again at 0.
    if (oCaps.bAppendToDynamicBuffers && uint64_t(oSkin.iWriteCursor) + n < pDst->GetVertexCount())
    {
        iFirst = oSkin.iWriteCursor;
        // Promises to leave the earlier vertices alone, as previous draws may still be reading
        // them. The discarding lock used otherwise gives up the old contents instead.
        eOption = VB::kLockOptionNoOverwrite;
    }
    // The source is already locked here, so it must be released before giving up.
    if (!pDst->Lock(VB::kLockModeWrite, iFirst, n, eOption)) { pSrc->Unlock(); return false; }

    // Normals cost a second transform per weight, so they are skipped unless a light of the pass
    // or the eye normal needs them and both buffers store them.
    const bool bNormals = (aPassDirLights.GetCount() + aPassPntLights.GetCount() > 0 || oVPUConfig.bEyeNormal)
                       && pSrc->HasNormalInfos() && pDst->HasNormalInfos();
    const bool bSrcFixed = pSrc->UseFixedPointValues(), bDstFixed = pDst->UseFixedPointValues();
    const uint32_t iWeights = pSrc->GetSkinningMaxWeights() < 4 ? pSrc->GetSkinningMaxWeights() : 4;
    const int8_t oPos = pSrc->GetPositionOffset(), oNrm = pSrc->GetNormalOffset(), oW = pSrc->GetWeightOffset();
    const int8_t oIdx = pSrc->GetMatrixOffset(), oUV = pSrc->GetTexCoordOffset(0), oCol = pSrc->GetColorOffset();
    const int8_t dPos = pDst->GetPositionOffset(), dNrm = pDst->GetNormalOffset(), dUV = pDst->GetTexCoordOffset(0);
    const int8_t dCol = pDst->GetColorOffset();
    const bool bUV = oUV >= 0 && dUV >= 0, bColor = oCol >= 0 && dCol >= 0;
    const bool bSwap = oCaps.bBGRAVertexColors;
    const float *aM[256];
    // A matrix index is one byte, so 256 entries cover each possible value and the inner loops
    // need just a null test. Matrices beyond the first 256 cannot be addressed.
    for (uint32_t i = 0; i < 256; ++i) aM[i] = i < nMatrices ? static_cast<const float *>(*aSkinMatrices[i]) : nullptr;

    if (!bSrcFixed && !bDstFixed)
    {
        // The values are matched to the fields of SkinLayout by position, so the two orders must
        // change together. Without weights or indices the weight count becomes 0.
        const SkinLayout l = { oPos, oNrm, oW, oIdx, oUV, oCol, dPos, dNrm, dUV, dCol, bNormals, bUV, bColor, bSwap,
                               oW >= 0 && oIdx >= 0 ? iWeights : 0 };
        SkinFloats(pSrc->GetLockedData(0), pSrc->GetVertexSize(), pDst->GetLockedData(0), pDst->GetVertexSize(), n, l, aM);
    }
    else for (uint32_t v = 0; v < n; ++v)
    {
        // Path for vertices with fixed point on at least one side. It repeats the arithmetic of
        // SkinFloats with a conversion at each end, so a change to one belongs in the other as
        // well.
        const uint8_t *s = pSrc->GetLockedData(v);
        uint8_t *d = pDst->GetLockedData(v);
        float p[3] = { 0.0f, 0.0f, 0.0f }, q[3] = { 0.0f, 0.0f, 0.0f };
        float P[3] = { 0.0f, 0.0f, 0.0f }, N[3] = { 0.0f, 0.0f, 0.0f };
        if (oPos >= 0) Read(s + oPos, bSrcFixed, p, 3);
        if (bNormals) Read(s + oNrm, bSrcFixed, q, 3);
        for (uint32_t j = 0; j < iWeights && oW >= 0 && oIdx >= 0; ++j)
        {
            const uint8_t w8 = s[oW + j];
            if (w8 == 0) break;
            const float *m = aM[s[oIdx + j]];
            if (m == nullptr) continue;                     // an index past the matrix list adds nothing
            const float w = float(w8);
            P[0] += w * (p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12]);
            P[1] += w * (p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13]);
            P[2] += w * (p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14]);
            if (bNormals)
            {
                N[0] += w * (q[0] * m[0] + q[1] * m[4] + q[2] * m[8]);
                N[1] += w * (q[0] * m[1] + q[1] * m[5] + q[2] * m[9]);
                N[2] += w * (q[0] * m[2] + q[1] * m[6] + q[2] * m[10]);
            }
        }
        constexpr float kScale = 0.003921569f;             // weights are bytes out of 255
        P[0] *= kScale; P[1] *= kScale; P[2] *= kScale;
        if (dPos >= 0) Write(d + dPos, bDstFixed, P, 3);
        if (bNormals)
        {
            N[0] *= kScale; N[1] *= kScale; N[2] *= kScale;
            const float l2 = N[0] * N[0] + N[1] * N[1] + N[2] * N[2];
            const float f = l2 > 1e-20f ? 1.0f / std::sqrt(l2) : 0.0f;
            N[0] *= f; N[1] *= f; N[2] *= f;
            Write(d + dNrm, bDstFixed, N, 3);
        }
        if (bUV)
        {
            float uv[2];
            // Texture coordinates are converted like positions when the formats differ, but with
            // two components.
            Read(s + oUV, bSrcFixed, uv, 2);
            Write(d + dUV, bDstFixed, uv, 2);
        }
        if (bColor)
        {
            uint8_t c[4];
            std::memcpy(c, s + oCol, 4);
            if (bSwap) { const uint8_t t = c[0]; c[0] = c[2]; c[2] = t; }
            std::memcpy(d + dCol, c, 4);
        }
    }

    // The batch starts at the first vertex written, and the cursor moves behind it so that the
    // next call can append there.
    oSkin.iBatchStart = iFirst;
    oSkin.iWriteCursor = iFirst + n;
    pDst->Unlock();
    pSrc->Unlock();
    bSkinning = true;
    // Tells later steps that the vertices are already blended; BindShadowReceiverProgram, for one,
    // then picks a receiver program without weights.
    bSkinningByVertexProgram = false;
    return true;
}

}} // namespace Corvane::EngineCore
