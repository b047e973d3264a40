// Polygon trails and curves built on the processor into the device's trail and curve buffers,
// used as rings. A trail becomes triangle strips, two vertices per live segment oldest first, its
// colour, width and texture row following each segment's age; a pause mark ends a strip. A curve
// becomes one coloured line strip through its evaluated points.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXCurve.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrail.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrailInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <algorithm>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

using Ctx = GFXDeviceContext;

constexpr uint64_t kTrailVertexProgram      = 5;
constexpr uint64_t kTrailFragmentProgram    = 65;
constexpr uint64_t kCurveVertexProgram      = 52;
constexpr uint64_t kCurveFragmentProgram    = 41;
// Size requested when a batch begins. A trail needs 2 * L + 2 vertices, so 1023 live segments use
// exactly 2048; a longer trail asks for more in DrawTrail.
constexpr uint32_t kTrailBufferVertices     = 2048;
constexpr uint32_t kCurveBufferVertices     = 1024;
constexpr uint64_t kMaxCurveVertices        = 1u << 24;             // far beyond any screen; keeps counts in range

// The four bytes a colour takes in a vertex: B, G, R, A in the Direct3D order, else R, G, B, A
void PackColor( GFXColor c, bool bBGRA, uint8_t *p )
{
    // The packed value holds red in its top byte and alpha in its lowest. For 0x11223344 the bytes
    // written are 33 22 11 44 with bBGRA set, and 11 22 33 44 without it. Shifting keeps this
    // independent of the processor's byte order.
    const uint32_t v = c.GetR8G8B8A8();
    const uint8_t r = uint8_t(v >> 24), g = uint8_t(v >> 16), b = uint8_t(v >> 8), a = uint8_t(v);
    p[0] = bBGRA ? b : r;
    p[1] = g;
    p[2] = bBGRA ? r : b;
    p[3] = a;
}

// Vertices written one after the other into a locked range
struct TrailWriter
{
    // Start of the vertex being written; it moves on by one stride per call. There is no end
    // check, so the caller must lock enough vertices beforehand.
    uint8_t    *p;
    uint32_t    iStride;
    int8_t      iPosition, iColor, iTexCoord;
    // Counted from the start of the locked range, not of the buffer, so it can serve directly as a
    // strip end relative to iFirst.
    uint32_t    iWritten = 0;

    void Vertex( const Vector3 &v, const uint8_t *pColor, float u, float w )
    {
        // Copies 12 bytes from x onward, which relies on the three floats of Vector3 lying next to
        // each other. Using memcpy also removes any alignment demand on the offsets.
        std::memcpy(p + iPosition, &v.x, 12);
        std::memcpy(p + iColor, pColor, 4);
        const float t[2] = { u, w };
        std::memcpy(p + iTexCoord, t, 8);
        p += iStride;
        ++iWritten;
    }
};

// The colour of a segment at age fraction t: start to middle before the middle time, middle to
// end after it. Every division is guarded: a middle time of 1 meets the first formula at t = 1.
GFXColor TrailColor( const GFXPolygonTrail &r, float t, float M )
{
    // With M = 0.5, t = 0.25 mixes half start and half middle colour. M = 0 never enters this
    // branch because t is at least 0, so the division by M is skipped.
    if (t < M) return r.GetSegmentStartColor() * (1.0f - t / M) + (r.GetSegmentMiddleColor() * t) / M;
    if (!(M < 1.0f)) return r.GetSegmentMiddleColor();
    // With M = 0.5 and t = 0.75, s is 0.5, giving half middle and half end colour. At t = 1 only
    // the end colour remains.
    const float s = (t - M) / (1.0f - M);
    return r.GetSegmentMiddleColor() * (1.0f - s) + (r.GetSegmentEndColor() * (t - M)) / (1.0f - M);
}

} // namespace

// -------------------------------------------------------------------------------------------------
// Trails

bool GFXDevice::DrawTrailBegin( )
{
    VELMO_GFX_JOURNAL_BOOL("DrawTrailBegin")
    Ctx *c = Ctx::GetCurrent();
    Ctx::ResetState(c);
    // Has to come before pBuffer is read, since the sources below need a buffer that exists and is
    // large enough.
    if (!CheckTrailBuffer(kTrailBufferVertices)) return false;
    GFXVertexBuffer *b = aDynamicBuffers[kDynamicBufferTrail].pBuffer;
    SetIndexSource(nullptr);
    SetVertexSource(b);
    // Positions and colours share one interleaved buffer, so it is set as both sources.
    SetColorSource(b);
    SetTangentSource(nullptr);
    SetupViewport(1.0f);
    SetupRS();
    SetupVPU_Streams();
    if (c != nullptr)
    {
        c->SetRenderState(Ctx::kRSFillMode, Ctx::kFillSolid);
        c->SetRenderState(Ctx::kRSDepthTestEnable, 1);
        c->SetRenderState(Ctx::kRSLightingEnable, 0);
        c->SetRenderState(Ctx::kRSBlendEnable, 1);
        c->SetRenderState(Ctx::kRSBlendSrc, Ctx::kBlendSrcAlpha);
        c->SetRenderState(Ctx::kRSAlphaTestEnable, 0);
        c->SetRenderStateF(Ctx::kRSAlphaRef, 0.0f);
        // A trail is a flat ribbon that can turn either face to the viewer, so neither side may be
        // culled.
        c->SetRenderState(Ctx::kRSCullEnable, 0);
        c->SetRenderState(Ctx::kRSFogEnable, 0);
        c->SetRenderState(Ctx::kRSShadeModel, Ctx::kShadeSmooth);
        c->SetRenderState(Ctx::kRSNormalizeNormals, 0);
        c->SetRenderState(Ctx::kRSDepthBiasEnable, 0);
    }
    if (!oCaps.bFixedFunction)
    {
        // Failure leaves before bDrawingTrails is set. The device then does not count as drawing
        // trails, and the caller should not go on to DrawTrail.
        if (!SetupSpecialLinkedProgram(kTrailVertexProgram, kTrailFragmentProgram)) return false;
    }
    else if (oCaps.bTextureCombine && c != nullptr) SetupModulateTextureStage(c);
    if (c != nullptr)
    {
        // U runs from 0 to 1 across the ribbon and is clamped so that opposite edges do not bleed
        // into each other. V runs along it and repeats, so row 1 meets row 0 without a seam.
        c->SetTextureStageState(Ctx::kTSAddressU, 0, Ctx::kAddressClamp);
        c->SetTextureStageState(Ctx::kTSAddressV, 0, Ctx::kAddressRepeat);
        c->SetTextureStageState(Ctx::kTSMinFilter, 0, Ctx::kFilterLinear);
        c->SetTextureStageState(Ctx::kTSMagFilter, 0, Ctx::kFilterMagLinear);
        c->SetTextureStageState(Ctx::kTSTextureMatrix, 0, 0);
        c->SetTextureStageState(Ctx::kTSTexGen, 0, Ctx::kTexGenNone);
    }
    bDrawingTrails = true;
    return true;
}

// Builds one trail in the ring and draws it, between DrawTrailBegin and DrawTrailEnd. It returns
// true even when nothing is drawn, for example on an empty trail, a failed lock or a buffer that
// could not grow, so the result does not tell whether anything appeared.
bool GFXDevice::DrawTrail( const GFXPolygonTrailInstance *pTrail, float fOpacity )
{
    VELMO_GFX_JOURNAL_BOOL("DrawTrail", pTrail, fOpacity)
    if (pTrail == nullptr || pTrail->GetPolygonTrail() == nullptr || pTrail->GetSegmentList() == nullptr) return true;
    const uint32_t L = pTrail->GetSegmentAliveCount(), iCapacity = pTrail->GetSegmentCount();
    if (L == 0 || iCapacity == 0) return true;
    // Two vertices for each live segment, plus one spare pair for the seam that a wrapped texture
    // needs where the segment ring starts over. Three segments reserve 8 vertices.
    const uint32_t n = 2 * L + 2;

    // The buffer grows to the longest trail instead of being overrun
    if (!CheckTrailBuffer(n)) return true;
    DynamicBuffer &o = aDynamicBuffers[kDynamicBufferTrail];
    GFXVertexBuffer *b = o.pBuffer;
    if (b->UseFixedPointValues()) return true;
    // With 2048 vertices and the cursor at 2000, 42 more are appended, while 50 would not fit and
    // start again at 0. Appending promises not to touch vertices of earlier draws; restarting
    // discards the old contents instead, so the processor need not wait for the graphics chip. The
    // 64-bit sum cannot wrap around.
    const bool bAppend = uint64_t(o.iWriteCursor) + n < b->GetVertexCount();
    const uint32_t iFirst = bAppend ? o.iWriteCursor : 0;
    if (!b->Lock(GFXVertexBuffer::kLockModeWrite, iFirst, n, bAppend ? GFXVertexBuffer::kLockOptionNoOverwrite : GFXVertexBuffer::kLockOptionDiscard))
        return true;

    const GFXPolygonTrail &r = *pTrail->GetPolygonTrail();
    SetupRS_Matrices();
    Ctx *c = Ctx::GetCurrent();
    if (c != nullptr)
    {
        GFXTexture *pTexture = r.GetTexture();
        if (pTexture == nullptr) pTexture = pDummyTexture;
        c->SetTexture(0, pTexture ? pTexture->GetHardwareHandle() : 0, 0);
        // Mip levels are used only with the trail's own texture; the dummy texture gets a plain
        // linear filter.
        c->SetTextureStageState(Ctx::kTSMinFilter, 0, r.GetTexture() ? Ctx::kFilterLinearMipNearest : Ctx::kFilterLinear);
        const uint32_t iUnits = GetUsableTextureUnitCount();
        for (uint32_t u = 1; u < iUnits; ++u) c->SetTexture(u, 0, 0);
        // The destination factor depends on the trail, so it is set here, while DrawTrailBegin
        // fixes the source factor for the batch.
        c->SetRenderState(Ctx::kRSBlendDst, r.UseAdditiveBlending() ? Ctx::kBlendOne : Ctx::kBlendInvSrcAlpha);
    }

    const float M = r.GetSegmentMiddleTime(), T = r.GetSegmentLifeTime(), S = r.GetSegmentEndSpacing();
    const bool bWrap = r.UseTextureWrapping(), bBGRA = oCaps.bBGRAVertexColors;
    const GFXPolygonTrailSegment *pRing = pTrail->GetSegmentList();
    TrailWriter w { b->GetLockedData(0), b->GetVertexSize(), b->GetPositionOffset(), b->GetColorOffset(), b->GetTexCoordOffset(0) };
    auto Pair = [&]( const GFXPolygonTrailSegment &g, float v0, float v1 )
    {
        // Age fraction in 0..1; a life time not above 0 (or a NaN) counts as the end of life
        float t = T > 0.0f ? g.fAge / T : 1.0f;
        // Both tests are negated so that a NaN age becomes 1 instead of passing through. A
        // negative age becomes 0.
        if (!(t < 1.0f)) t = 1.0f;
        if (!(t > 0.0f)) t = 0.0f;
        GFXColor k = TrailColor(r, t, M);
        k.ScaleAF(fOpacity);
        uint8_t aColor[4];
        PackColor(k, bBGRA, aColor);
        // h is how far each edge moves toward the other, leaving a width of 1 - 2h, which equals t
        // * S + 1 - t. At t = 0 the width is full; at t = 1 it is S. With S = 0 and t = 0.5, h is
        // 0.25 and the ribbon is half as wide.
        const float h = 0.5f - 0.5f * (t * S + 1.0f - t);
        const Vector3 &a0 = g.vPosition0, &a1 = g.vPosition1;
        w.Vertex(a0 + (a1 - a0) * h, aColor, 0.0f, v0);
        w.Vertex(a1 + (a0 - a1) * h, aColor, 1.0f, v1);
    };

    // The list belongs to the device and is reused, so ends from the previous trail must go first.
    aTrailStripEnds.RemoveAll(false);
    const uint32_t iAliveFirst = pTrail->GetSegmentAliveFirst() % iCapacity;
    // Live segments may pass the end of the ring, so they are read in two runs. With capacity 8,
    // first 6 and 4 alive, the first run covers slots 6 and 7 and the second covers 0 and 1. If
    // they end exactly at the capacity, the second run is empty.
    const uint32_t iFirstRunEnd = std::min(iAliveFirst + L, iCapacity);
    const bool bWrapsRing = iAliveFirst + L > iCapacity;
    uint32_t k = 0;
    for (int iRun = 0; iRun < 2; ++iRun)
    {
        const uint32_t iFrom = iRun == 0 ? iAliveFirst : 0;
        const uint32_t iTo = iRun == 0 ? iFirstRunEnd : (bWrapsRing ? iAliveFirst + L - iCapacity : 0);
        for (uint32_t i = iFrom; i < iTo; ++i, ++k)
        {
            const GFXPolygonTrailSegment &g = pRing[i];
            // With wrapping, the row depends on the ring slot, so the texture stays fixed to a
            // segment while older ones die. Without it, the row depends on the order among the
            // living: four segments get 0, 0.25, 0.5 and 0.75.
            const float V = bWrap ? float(i) / float(iCapacity) : float(k) / float(L);
            Pair(g, V, V);
            // A mark closes the strip after this pair, so no seam pair is needed. Otherwise slot 0
            // is written first with row 1 and then again with row 0 by the second run. Without the
            // extra pair, the texture would run backwards from the last row to 0 within one piece.
            if (g.iEndMarker == 1) aTrailStripEnds.Add(w.iWritten);
            else if (bWrap && iRun == 0 && i + 1 == iFirstRunEnd && bWrapsRing) Pair(pRing[0], 1.0f, 1.0f);
        }
    }
    b->Unlock();

    o.iBatchStart = iFirst;
    // The cursor goes back to the start of the range, and each strip then moves it on. With iFirst
    // 100, a mark at 6 and 14 vertices written, the batches are 100 to 106 and 106 to 114.
    o.iWriteCursor = iFirst;
    const uint32_t iWritten = w.iWritten;
    if (iWritten <= 2) return true;
    SetPrimitiveType(kPrimitiveTriangleStrip);
    uint32_t iPrevious = 0;
    for (uint32_t iEnd : aTrailStripEnds)
    {
        o.iBatchStart = o.iWriteCursor;
        o.iWriteCursor = o.iBatchStart + (iEnd - iPrevious);
        DrawPrimitives();
        iPrevious = iEnd;
    }
    // A remainder of one pair forms no triangle and is skipped. The cursor stays in front of it,
    // so the next trail can reuse that space.
    if (iWritten - iPrevious > 2)
    {
        o.iBatchStart = o.iWriteCursor;
        o.iWriteCursor = o.iBatchStart + (iWritten - iPrevious);
        DrawPrimitives();
    }
    return true;
}

bool GFXDevice::DrawTrailEnd( )
{
    VELMO_GFX_JOURNAL_BOOL("DrawTrailEnd")
    SetVertexSource(nullptr);
    SetColorSource(nullptr);
    bDrawingTrails = false;
    return true;
}

// -------------------------------------------------------------------------------------------------
// Curves

bool GFXDevice::DrawCurveBegin( )
{
    VELMO_GFX_JOURNAL_BOOL("DrawCurveBegin")
    if (!CheckCurveBuffer(kCurveBufferVertices)) return false;
    GFXVertexBuffer *b = aDynamicBuffers[kDynamicBufferCurve].pBuffer;
    SetIndexSource(nullptr);
    SetVertexSource(b);
    SetColorSource(b);
    SetTangentSource(nullptr);
    bInvertCulling = false;
    fLineWidth = 1.0f;
    SetupViewport(1.0f);
    SetupRS();
    SetupVPU_Streams();
    Ctx *c = Ctx::GetCurrent();
    if (c != nullptr)
    {
        const uint32_t iUnits = GetUsableTextureUnitCount();
        // Curves carry colour only, so the texture units are emptied, including unit 0.
        for (uint32_t u = 0; u < iUnits; ++u) c->SetTexture(u, 0, 0);
        c->SetRenderState(Ctx::kRSDepthTestEnable, 1);
        c->SetRenderState(Ctx::kRSDepthWriteEnable, 1);
        c->SetRenderState(Ctx::kRSLightingEnable, 0);
        c->SetRenderState(Ctx::kRSBlendEnable, 1);
        c->SetRenderState(Ctx::kRSBlendSrc, Ctx::kBlendSrcAlpha);
        c->SetRenderState(Ctx::kRSCullEnable, 0);
        c->SetRenderState(Ctx::kRSFogEnable, 0);
    }
    if (!oCaps.bFixedFunction && !SetupSpecialLinkedProgram(kCurveVertexProgram, kCurveFragmentProgram)) return false;
    bDrawingCurves = true;
    return true;
}

bool GFXDevice::DrawCurve( GFXCurve &oCurve, uint32_t iSegments, bool bAdditive, float fOpacity )
{
    VELMO_GFX_JOURNAL_BOOL("DrawCurve", &oCurve, iSegments, bAdditive, fOpacity)
    const uint32_t P = oCurve.GetPointCount();
    const GFXColor oStart = oCurve.GetStartColor(), oEnd = oCurve.GetEndColor();
    // The low byte is alpha, so a curve whose two ends are both fully transparent is skipped.
    // Stopping at P <= 1 also keeps P - 1 below from wrapping when there are no points.
    if (P <= 1 || (oStart.GetR8G8B8A8() & 0xFF) + (oEnd.GetR8G8B8A8() & 0xFF) == 0) return true;

    SetupRS_Matrices();
    Ctx *c = Ctx::GetCurrent();
    if (c != nullptr)
    {
        c->SetRenderState(Ctx::kRSBlendDst, bAdditive ? Ctx::kBlendOne : Ctx::kBlendInvSrcAlpha);
        Ctx::CommitState(c);
    }

    const uint8_t iType = oCurve.GetType();
    // A polyline uses its points as they are. Other types get iSegments steps per span plus the
    // closing vertex: 4 points with 10 segments give 31. The product is formed in 64 bits so that
    // the limit below tests the true count.
    const uint64_t n64 = iType == Curve3::kTypePolyLine ? uint64_t(P) : uint64_t(P - 1) * iSegments + 1;
    if (n64 > kMaxCurveVertices) return false;
    const uint32_t n = uint32_t(n64);
    DynamicBuffer &o = aDynamicBuffers[kDynamicBufferCurve];
    const uint32_t iOldCount = o.pBuffer ? o.pBuffer->GetVertexCount() : 0;
    if (!CheckCurveBuffer(n)) return false;
    GFXVertexBuffer *b = o.pBuffer;
    // A changed vertex count shows that the buffer was resized, so the streams set up in
    // DrawCurveBegin no longer match it and are set up again.
    if (b->GetVertexCount() != iOldCount) SetupVPU_Streams();
    // Starts over at 0 when the curve would not fit behind the cursor: with 1024 vertices and the
    // cursor at 1000, a curve of 31 goes to the front.
    const uint32_t iFirst = uint64_t(o.iWriteCursor) + n < b->GetVertexCount() ? o.iWriteCursor : 0;
    if (iType > Curve3::kTypeCatmullRom || b->UseFixedPointValues()) return true;
    if (!b->Lock(GFXVertexBuffer::kLockModeWrite, iFirst, n, GFXVertexBuffer::kLockOptionNone)) return true;

    const float Rs = oStart.GetRF(), Gs = oStart.GetGF(), Bs = oStart.GetBF(), As = oStart.GetAF();
    const float Re = oEnd.GetRF(), Ge = oEnd.GetGF(), Be = oEnd.GetBF(), Ae = oEnd.GetAF();
    const bool bBGRA = oCaps.bBGRAVertexColors;
    uint8_t *p = b->GetLockedData(0);
    const uint32_t iStride = b->GetVertexSize();
    const int8_t iPosition = b->GetPositionOffset(), iColor = b->GetColorOffset();
    for (uint32_t i = 0; i < n; ++i, p += iStride)
    {
        float t;
        Vector3 v;
        if (iType == Curve3::kTypePolyLine)
        {
            t = float(i) / float(P);                                // the last point stops short of the end colour
            v = oCurve.GetPointAt(i);
        }
        else
        {
            // Dividing by n - 1 makes the last vertex reach exactly 1. Five vertices get 0, 0.25,
            // 0.5, 0.75 and 1.
            t = n > 1 ? float(i) / float(n - 1) : 0.0f;             // a single vertex sits at the start
            v = oCurve.Evaluate(t);
        }
        GFXColor k;
        k.SetRF(Rs + (Re - Rs) * t);
        k.SetGF(Gs + (Ge - Gs) * t);
        k.SetBF(Bs + (Be - Bs) * t);
        k.SetAF(As + (Ae - As) * t * fOpacity);
        std::memcpy(p + iPosition, &v.x, 12);
        PackColor(k, bBGRA, p + iColor);
    }
    b->Unlock();
    // The whole curve is one strip, so the batch is set once, from iFirst up to the cursor, and
    // the next curve continues behind it.
    o.iBatchStart = iFirst;
    o.iWriteCursor = iFirst + n;
    SetPrimitiveType(kPrimitiveLineStrip);
    DrawPrimitives();
    return true;
}

bool GFXDevice::DrawCurveEnd( )
{
    VELMO_GFX_JOURNAL_BOOL("DrawCurveEnd")
    bDrawingCurves = false;
    return true;
}

}} // namespace Corvane::EngineCore
