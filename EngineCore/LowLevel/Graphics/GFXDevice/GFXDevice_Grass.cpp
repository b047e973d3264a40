// Grass blades of the terrain's vegetation layers: one unit quad per anchor, placed by the anchor's
// matrix and written into the grass buffer (whose texture coordinates were written once, when it
// was made), in batches of at most one buffer's worth of blades. The wind sways the top corners,
// in special vertex program 0 where vertex programs are in use, else on the processor.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXEntityAnchor.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

using Ctx = GFXDeviceContext;

constexpr uint64_t kGrassVertexProgram      = 0;
constexpr uint64_t kGrassFragmentProgram    = 44;

struct Point { float v[3]; };

// Blades written one after the other into the locked range: corners A, B, C, D as a quad, or
// A, B, C, D, A, C as two triangles
struct BladeWriter
{
    uint8_t    *p;
    uint32_t    iStride;
    int8_t      iPosition, iColor;
    bool        bQuads;

    void Vertex( const Point &q, const uint8_t *pColor )
    {
        std::memcpy(p + iPosition, q.v, sizeof(q.v));
        std::memcpy(p + iColor, pColor, 4);
        p += iStride;
    }
    void Blade( const Point &A, const Point &B, const Point &C, const Point &D, const uint8_t *pColor )
    {
        Vertex(A, pColor);
        Vertex(B, pColor);
        Vertex(C, pColor);
        Vertex(D, pColor);
        if (bQuads) return;
        Vertex(A, pColor);
        Vertex(C, pColor);
    }
};

void ClearVertexProgram( Ctx *c )
{
    if (c == nullptr) return;
    c->hVertexProgram = 0;
    c->aVertexProgramData[0] = c->aVertexProgramData[1] = 0;
}

} // namespace

bool GFXDevice::DrawGrassBegin( )
{
    VELMO_GFX_JOURNAL_BOOL("DrawGrassBegin")
    Ctx *c = Ctx::GetCurrent();
    Ctx::ResetState(c);
    if (!CheckGrassBuffer(kGrassBufferVertices)) return false;

    GFXVertexBuffer *b = aDynamicBuffers[kDynamicBufferGrass].pBuffer;
    SetVertexSource(b);
    SetColorSource(b);
    SetIndexSource(nullptr);
    SetTangentSource(nullptr);
    SetupViewport(1.0f);
    SetupRS();
    SetupVPU_Streams();
    if (c != nullptr)
    {
        c->SetRenderState(Ctx::kRSFillMode, Ctx::kFillSolid);
        c->SetRenderState(Ctx::kRSDepthTestEnable, 1);
        c->SetRenderState(Ctx::kRSDepthWriteEnable, 1);
        c->SetRenderState(Ctx::kRSLightingEnable, 0);
        c->SetRenderState(Ctx::kRSAlphaTestEnable, 1);
        c->SetRenderState(Ctx::kRSBlendEnable, 1);
        c->SetRenderState(Ctx::kRSBlendSrc, Ctx::kBlendSrcAlpha);
        c->SetRenderState(Ctx::kRSBlendDst, Ctx::kBlendInvSrcAlpha);
        c->SetRenderState(Ctx::kRSCullEnable, 0);
        c->SetRenderState(Ctx::kRSShadeModel, Ctx::kShadeFlat);
        c->SetRenderState(Ctx::kRSNormalizeNormals, 0);
        c->SetRenderState(Ctx::kRSDepthBiasEnable, 0);
    }

    if (!oCaps.bFixedFunction)
    {
        if (!SetupSpecialLinkedProgram(kGrassVertexProgram, kGrassFragmentProgram)) return false;
    }
    else if (oCaps.bTextureCombine && c != nullptr) SetupModulateTextureStage(c);

    if (c != nullptr)
    {
        c->SetTextureStageState(Ctx::kTSAddressU, 0, Ctx::kAddressClamp);
        c->SetTextureStageState(Ctx::kTSAddressV, 0, Ctx::kAddressClamp);
        c->SetTextureStageState(Ctx::kTSMinFilter, 0, Ctx::kFilterLinearMipNearest);
        c->SetTextureStageState(Ctx::kTSMagFilter, 0, Ctx::kFilterMagLinear);
        c->SetTextureStageState(Ctx::kTSTexGen, 0, Ctx::kTexGenNone);
        c->SetTextureStageState(Ctx::kTSTextureMatrix, 0, 0);
    }
    bDrawingGrass = true;
    return true;
}

bool GFXDevice::DrawGrass( const GFXEntityAnchor *pAnchors, uint32_t iCount, GFXTexture *pTexture, float fAlphaRef,
                           float fSwayAmplitude, float fSwaySpeed, uint8_t iFilter )
{
    VELMO_GFX_JOURNAL_BOOL("DrawGrass", pAnchors, iCount, pTexture, fAlphaRef, fSwayAmplitude, fSwaySpeed, iFilter)
    if (pAnchors == nullptr || iCount == 0) return true;

    Ctx *c = Ctx::GetCurrent();
    if (c != nullptr)
    {
        c->SetTexture(0, pTexture != nullptr ? pTexture->GetHardwareHandle() : 0, 0);
        c->SetRenderStateF(Ctx::kRSAlphaRef, fAlphaRef);
        // Filters 0 to 4; any other value leaves unit 0 as it was
        static const uint32_t aFilters[5][2] = {
            { Ctx::kFilterNearestMipNearest, Ctx::kFilterMagNearest },
            { Ctx::kFilterLinearMipNearest,  Ctx::kFilterMagLinear },
            { Ctx::kFilterLinearMipLinear,   Ctx::kFilterMagLinear },
            { Ctx::kFilterNearest,           Ctx::kFilterMagNearest },
            { Ctx::kFilterLinear,            Ctx::kFilterMagLinear },
        };
        if (iFilter < 5)
        {
            c->SetTextureStageState(Ctx::kTSMinFilter, 0, aFilters[iFilter][0]);
            c->SetTextureStageState(Ctx::kTSMagFilter, 0, aFilters[iFilter][1]);
        }
    }

    DynamicBuffer &o = aDynamicBuffers[kDynamicBufferGrass];
    GFXVertexBuffer *b = o.pBuffer;
    if (b == nullptr) return true;                          // no bracket opened: nothing to write into
    const uint32_t k = oCaps.bQuads ? 4 : 6;
    const uint32_t iBatch = b->GetVertexCount() / k;
    if (iBatch == 0) return true;
    const float W = oFrameTimer.GetElapsed() * fSwaySpeed;
    const bool bWindOnGPU = fSwayAmplitude > 0.0f && bVertexProgramsInUse;
    const bool bWindOnCPU = fSwayAmplitude > 0.0f && !bVertexProgramsInUse;
    const bool bBGRA = oCaps.bBGRAVertexColors;

    for (uint32_t iDone = 0; iDone < iCount; )
    {
        const uint32_t nb = std::min(iCount - iDone, iBatch);
        const GFXEntityAnchor *a = pAnchors + iDone;
        iDone += nb;
        const uint32_t n = nb * k;
        // Behind the previous range without waiting on it, or from the start, discarding
        const bool bAppend = uint64_t(o.iWriteCursor) + n < b->GetVertexCount();
        const uint32_t iFirst = bAppend ? o.iWriteCursor : 0;
        // A buffer of fixed-point values cannot take these floats: the batch is not drawn
        if (b->UseFixedPointValues()) continue;
        if (!b->Lock(GFXVertexBuffer::kLockModeWrite, iFirst, n,
                     bAppend ? GFXVertexBuffer::kLockOptionNoOverwrite : GFXVertexBuffer::kLockOptionDiscard))
            continue;

        BladeWriter w { b->GetLockedData(0), b->GetVertexSize(), b->GetPositionOffset(), b->GetColorOffset(), k == 4 };
        for (uint32_t i = 0; i < nb; ++i)
        {
            const float *m = a[i].oMatrix.e;
            // Corners as row vectors times the matrix: A (-0.5, 0, 0), B (0.5, 0, 0), C (0.5, 1, 0), D (-0.5, 1, 0)
            Point A, B, C, D;
            for (int j = 0; j < 3; ++j)
            {
                const float h = 0.5f * m[j], t = m[12 + j];
                A.v[j] = -h + t;
                B.v[j] = h + t;
                C.v[j] = h + m[4 + j] + t;
                D.v[j] = -h + m[4 + j] + t;
            }
            if (bWindOnCPU)
            {
                const float fC = fSwayAmplitude * std::cos(C.v[0] + W) * std::sin(C.v[2] + W);
                const float fD = fSwayAmplitude * std::sin(D.v[0] + W) * std::cos(D.v[2] + W);
                for (int j = 0; j < 3; ++j) { C.v[j] += fC; D.v[j] += fD; }
            }
            const uint32_t v = a[i].oColor.GetR8G8B8A8();
            const uint8_t r = uint8_t(v >> 24), g = uint8_t(v >> 16), bl = uint8_t(v >> 8), al = uint8_t(v);
            const uint8_t aColor[4] = { bBGRA ? bl : r, g, bBGRA ? r : bl, al };
            w.Blade(A, B, C, D, aColor);
        }
        b->Unlock();
        o.iBatchStart  = iFirst;
        o.iWriteCursor = iFirst + n;

        // The wind in special vertex program 0 (made on demand where the fixed path exists, bound
        // with the pair by DrawGrassBegin where it does not)
        const VertexProgram *p = nullptr;
        if (bWindOnGPU && (!oCaps.bFixedFunction || CreateSpecialVertexProgram(kGrassVertexProgram, nullptr)))
            p = FindVertexProgram(true, kGrassVertexProgram);
        if (p != nullptr && p->iDeviceID != 0 && p->iDeviceID != kProgramFailed)
        {
            if (c != nullptr)
            {
                c->SetVertexProgramConstant(0, 64, W, fSwayAmplitude, 0.0f, 1.0f);
                c->SetVertexProgramConstant(1, 65, 1.0f, -1.0f / 6.0f, 1.0f / 120.0f, -1.0f / 5040.0f);
                c->SetVertexProgramConstant(2, 66, -0.5f, 1.0f / 24.0f, -1.0f / 720.0f, 1.0f / 40320.0f);
                c->hVertexProgram = p->iDeviceID;
                c->aVertexProgramData[0] = reinterpret_cast<GFXHandle>(p->pByteCode);
                c->aVertexProgramData[1] = p->iByteCodeSize;
            }
        }
        else
            ClearVertexProgram(c);

        SetPrimitiveType(k == 4 ? kPrimitiveQuadList : kPrimitiveTriangleList);
        DrawPrimitives();
    }
    return true;
}

bool GFXDevice::DrawGrassEnd( )
{
    VELMO_GFX_JOURNAL_BOOL("DrawGrassEnd")
    SetVertexSource(nullptr);
    SetColorSource(nullptr);
    bDrawingGrass = false;
    return true;
}

}} // namespace Corvane::EngineCore
