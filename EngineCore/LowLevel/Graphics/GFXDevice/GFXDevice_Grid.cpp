// The authoring grid: lines on the XZ plane written into the curve buffer and drawn as one line
// list, with coloured axes.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

using Ctx = GFXDeviceContext;

// The four colour bytes of a vertex in the device's order
struct VertexColor { uint8_t a[4]; };

VertexColor ToVertexColor( uint32_t v, bool bBGRA )
{
    const uint8_t r = uint8_t(v >> 24), g = uint8_t(v >> 16), b = uint8_t(v >> 8), a = uint8_t(v);
    return bBGRA ? VertexColor { { b, g, r, a } } : VertexColor { { r, g, b, a } };
}

// Segments written one after the other into the locked range
struct SegmentWriter
{
    uint8_t    *p;
    uint32_t    iStride;
    int8_t      iPosition, iColor;

    void Vertex( float x, float y, float z, const VertexColor &c )
    {
        const float v[3] = { x, y, z };
        std::memcpy(p + iPosition, v, sizeof(v));
        std::memcpy(p + iColor, c.a, 4);
        p += iStride;
    }
    void Segment( float x0, float z0, float x1, float y1, float z1, const VertexColor &c )
    {
        Vertex(x0, 0.0f, z0, c);
        Vertex(x1, y1, z1, c);
    }
};

} // namespace

bool GFXDevice::DrawGrid( float fSpacing, uint32_t iCount, const GFXColor &oLineColor, const GFXColor &oMajorColor, bool bAxes )
{
    VELMO_GFX_JOURNAL_BOOL("DrawGrid", fSpacing, iCount, oLineColor, oMajorColor, bAxes)
    // 16 vertices a line and 10 for the axes: the cap keeps the count far inside 32 bits, so a huge
    // count cannot wrap into a small buffer
    if (iCount > kMaxGridCount) return false;
    const uint32_t n = 16u * iCount + 10u;
    if (!CheckCurveBuffer(n)) return false;

    Ctx *c = Ctx::GetCurrent();
    Ctx::ResetState(c);
    DynamicBuffer &o = aDynamicBuffers[kDynamicBufferCurve];
    GFXVertexBuffer *b = o.pBuffer;
    SetIndexSource(nullptr);
    SetVertexSource(b);
    SetColorSource(b);
    SetTangentSource(nullptr);
    bDrawingCurves = true;
    bInvertCulling = false;
    fLineWidth = 1.0f;
    SetupViewport(1.0f);
    SetupRS();
    SetupVPU_Streams();
    if (c != nullptr)
    {
        const uint32_t iUnits = GetUsableTextureUnitCount();
        for (uint32_t u = 0; u < iUnits; ++u) c->SetTexture(u, 0, 0);
        c->SetRenderState(Ctx::kRSDepthTestEnable, 1);
        c->SetRenderState(Ctx::kRSDepthWriteEnable, 1);
        c->SetRenderState(Ctx::kRSLightingEnable, 0);
        c->SetRenderState(Ctx::kRSBlendEnable, 1);
        c->SetRenderState(Ctx::kRSBlendSrc, Ctx::kBlendSrcAlpha);
        c->SetRenderState(Ctx::kRSBlendDst, Ctx::kBlendInvSrcAlpha);
        c->SetRenderState(Ctx::kRSCullEnable, 0);
        c->SetRenderState(Ctx::kRSFogEnable, 0);
        c->SetRenderState(Ctx::kRSColorMaterial, 1);
    }

    // Behind the previous range when the grid fits below the end, else from the start
    const uint32_t iFirst = uint64_t(o.iWriteCursor) + n < b->GetVertexCount() ? o.iWriteCursor : 0;
    if (!b->Lock(GFXVertexBuffer::kLockModeWrite, iFirst, n, GFXVertexBuffer::kLockOptionNone))
    {
        bDrawingCurves = false;
        return true;
    }

    const bool bBGRA = oCaps.bBGRAVertexColors;
    const VertexColor oLine  = ToVertexColor(oLineColor.GetR8G8B8A8(), bBGRA);
    const VertexColor oMajor = ToVertexColor(oMajorColor.GetR8G8B8A8(), bBGRA);
    SegmentWriter w { b->GetLockedData(0), b->GetVertexSize(), b->GetPositionOffset(), b->GetColorOffset() };

    // Each line is two half-lines meeting on an axis; together they cover -E to E in x and z
    const float E = fSpacing * float(iCount);
    for (uint32_t j = 1; j <= iCount; ++j)
    {
        const float s = fSpacing * float(j);
        const VertexColor &k = (j % 10 == 0) ? oMajor : oLine;
        w.Segment(0.0f, s, E, 0.0f, s, k);
        w.Segment(s, 0.0f, s, 0.0f, E, k);
        w.Segment(0.0f, -s, -E, 0.0f, -s, k);
        w.Segment(-s, 0.0f, -s, 0.0f, -E, k);
        w.Segment(0.0f, -s, E, 0.0f, -s, k);
        w.Segment(s, 0.0f, s, 0.0f, -E, k);
        w.Segment(0.0f, s, -E, 0.0f, s, k);
        w.Segment(-s, 0.0f, -s, 0.0f, E, k);
    }

    // Axes from the origin; without them the vertical one collapses to a point of colour 0
    const VertexColor oRed   = ToVertexColor(0xFF0000FFu, bBGRA);
    const VertexColor oBlue  = ToVertexColor(0x0000FFFFu, bBGRA);
    const VertexColor oGreen = ToVertexColor(0x00FF00FFu, bBGRA);
    const VertexColor oNone  = { { 0, 0, 0, 0 } };
    w.Segment(0.0f, 0.0f, -E, 0.0f, 0.0f, oMajor);
    w.Segment(0.0f, 0.0f, 0.0f, 0.0f, -E, oMajor);
    w.Segment(0.0f, 0.0f, E, 0.0f, 0.0f, bAxes ? oRed : oMajor);
    w.Segment(0.0f, 0.0f, 0.0f, 0.0f, E, bAxes ? oBlue : oMajor);
    if (bAxes) w.Segment(0.0f, 0.0f, 0.0f, E, 0.0f, oGreen);
    else       w.Segment(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, oNone);

    b->Unlock();
    o.iBatchStart  = iFirst;
    o.iWriteCursor = iFirst + n;
    SetPrimitiveType(kPrimitiveLineList);
    DrawPrimitives();
    bDrawingCurves = false;
    return true;
}

}} // namespace Corvane::EngineCore
