// The Direct3D 11 primitive draw of the device's current vertex and index sources; triangle fans
// become indexed triangle lists through the fake fan index buffer.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/DX11/D3D11Driver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

namespace Corvane { namespace EngineCore {

namespace {
// Draws the current vertex source, with the current index source if there is one, and adds the
// draw to the frame counters. Without indices, the vertex range comes from the dynamic buffer
// being filled or else spans the whole buffer, and fans are redirected to an indexed list.
constexpr int kLogRendering = 2;
// A value outside the topologies returned below, so it can stand for no match.
constexpr uint32_t kNoTopology = ~0u;

// Fans fall into the default case: Direct3D 11 has no fan topology, and the caller has to convert
// them first.
uint32_t Topology( uint32_t e )
{
    switch (e)
    {
    case GFXDevice::kPrimitiveTriangleList:  return D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    case GFXDevice::kPrimitiveTriangleStrip: return D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP;
    case GFXDevice::kPrimitiveLineList:      return D3D11_PRIMITIVE_TOPOLOGY_LINELIST;
    case GFXDevice::kPrimitiveLineStrip:     return D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP;
    default:                                 return kNoTopology;
    }
}
}

void GFXDevice::DrawPrimitives_DX11( )
{
    if (pVertexSource == nullptr) return;
    GFXDeviceContext *c = GFXDeviceContext::GetCurrent();
    // Runs before the primitive type is looked at, so it also happens for calls that then return
    // without drawing.
    GFXDeviceContext::CommitState(c);

    if (pIndexSource != nullptr)
    {
        const uint32_t eTopology = Topology(ePrimitiveType);
        if (eTopology == kNoTopology)
        {
            Log::Warning(kLogRendering, "Unsupported Primitive Type");
            return;
        }
        const uint32_t iCount = pIndexSource->GetUsableIndexCount();
        // A source with no device buffer is not drawn, yet the counters below still advance.
        if (pIndexSource->GetDeviceHandle() != 0)
            GFXDeviceContext::DrawIndexed_DX11(c, eTopology, 0, iCount, pIndexSource->GetIndexSize(), pIndexSource->GetDeviceHandle(), 0);
        aFrameCounts[kStatDrawCalls] += 1;
        aFrameCounts[kStatTriangles] += iCount / 3;
        aFrameCounts[kStatVertices]  += iCount;
        return;
    }

    const bool bFan = ePrimitiveType == kPrimitiveTriangleFan;
    // An indexed fan is refused above; only a fan without indices is turned into a list.
    const uint32_t eTopology = bFan ? uint32_t(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST) : Topology(ePrimitiveType);
    if (eTopology == kNoTopology) return;

    // The dynamic buffers being drawn give the range, else the whole buffer
    uint32_t iFirst = 0, n = pVertexSource->GetUsableVertexCount();
    // Takes the vertices written since the batch began: start 100 and cursor 130 give first 100
    // and count 30. A cursor behind the start gives 0 rather than a wrapped count.
    auto Range = [&]( DynamicBufferKind e )
    {
        const DynamicBuffer &b = aDynamicBuffers[e];
        iFirst = b.iBatchStart;
        n = b.iWriteCursor >= b.iBatchStart ? b.iWriteCursor - b.iBatchStart : 0;
    };
    const DynamicBuffer *a = aDynamicBuffers;
    // The first match wins. The 2D and particle cases also compare the buffer, so another source
    // drawn in those modes keeps its full range.
    if (bDrawing2D && pVertexSource == a[kDynamicBuffer2DRendering].pBuffer)              Range(kDynamicBuffer2DRendering);
    else if (bDrawingParticles && pVertexSource == a[kDynamicBufferParticle].pBuffer)      Range(kDynamicBufferParticle);
    else if (bDrawingParticles && pVertexSource == a[kDynamicBufferParticleSheet].pBuffer) Range(kDynamicBufferParticleSheet);
    else if (bDrawingTrails)    Range(kDynamicBufferTrail);
    else if (bDrawingGrass)     Range(kDynamicBufferGrass);
    else if (bDrawingCurves)    Range(kDynamicBufferCurve);

    uint32_t iCount = n;
    if (bFan)
    {
        // Fewer than 3 vertices make no triangle (3n - 6 would wrap). A fan starting at vertex f is
        // drawn around f: the fake buffer's indices (0, t + 1, t + 2) taken from base vertex f.
        const uint32_t v = pVertexSource->GetUsableVertexCount();
        // The second test also keeps the batch within what the fan indices cover, as they are
        // requested for v vertices.
        if (n < 3 || n > v) return;
        // Five vertices give 9 indices, three triangles; from first vertex 4 these are (4,5,6),
        // (4,6,7) and (4,7,8).
        iCount = 3 * n - 6;
        GFXIndexBuffer *pFan = GetFakeTriangleFanBuffer(3 * v - 6);
        if (pFan != nullptr && pFan->GetDeviceHandle() != 0)
            GFXDeviceContext::DrawIndexed_DX11(c, eTopology, 0, iCount, pFan->GetIndexSize(), pFan->GetDeviceHandle(), int32_t(iFirst));
    }
    else GFXDeviceContext::Draw_DX11(c, eTopology, iFirst, n);
    aFrameCounts[kStatDrawCalls] += 1;
    // For a fan this counts the expanded list: 9 indices are 3 triangles and 9 vertices.
    aFrameCounts[kStatTriangles] += iCount / 3;
    aFrameCounts[kStatVertices]  += iCount;
}

}} // namespace Corvane::EngineCore
