// The Direct3D 9 primitive draw of the device's current vertex and index sources.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/D3d/D3D9Driver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

namespace {
constexpr int kLogRendering = 2;
}

// Maps the engine's vertex format number to the flexible vertex format that the context draws
// with. A number that is not listed gives 0, which describes no layout.
DWORD VertexFormatToFVF( uint32_t eVertexFormat )
{
    switch (eVertexFormat)
    {
    case 1:     return D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
    case 3:     return D3DFVF_DIFFUSE;
    case 5:     return D3DFVF_XYZ | D3DFVF_DIFFUSE;
    case 6:     return D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    case 8:     return D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2;
    case 11:    return D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX3;
    case 15:    return D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    case 20:    return D3DFVF_XYZ | D3DFVF_TEX1;
    default:    return 0;
    }
}

// Works out the primitive type, the layout and the vertex range, stores the layout in the current
// context, hands the draw to the context and then adds to the frame counts.
void GFXDevice::DrawPrimitives_DX9( )
{
    // No vertex source means nothing to draw: no state is committed and no count changes.
    if (pVertexSource == nullptr) return;
    GFXDeviceContext *c = GFXDeviceContext::GetCurrent();
    GFXDeviceContext::CommitState(c);

    static const D3DPRIMITIVETYPE kTypes[5] = { D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN, D3DPT_LINELIST, D3DPT_LINESTRIP };
    // The cast turns a negative value into a large one, so one comparison guards both ends of the
    // table, which is indexed by ePrimitiveType.
    if (uint32_t(ePrimitiveType) >= 5)
    {
        Log::Warning(kLogRendering, "Unsupported Primitive Type");
        return;
    }
    const D3DPRIMITIVETYPE eType = kTypes[ePrimitiveType];

    // The buffer whose layout is drawn: the skinning buffer for skinning done on the processor
    const GFXVertexBuffer *pLayout = pVertexSource;
    if (bSkinning && !bSkinningByVertexProgram && aDynamicBuffers[kDynamicBufferSkinning].pBuffer != nullptr)
        pLayout = aDynamicBuffers[kDynamicBufferSkinning].pBuffer;

    if (pIndexSource != nullptr)
    {
        D3DFORMAT eIndexFormat;
        switch (pIndexSource->GetIndexSize())
        {
        case 2:     eIndexFormat = D3DFMT_INDEX16; break;
        case 4:     eIndexFormat = D3DFMT_INDEX32; break;
        // Any other index size leaves before the draw and before the frame counts.
        default:    Log::Warning(kLogRendering, "Bad Index Size"); return;
        }
        // Must come before the draw, since the context's Direct3D 9 draws read iFVF when they set
        // up the device.
        if (c != nullptr) c->iFVF = VertexFormatToFVF(pLayout->GetVertexFormat());
        const uint32_t iCount = pIndexSource->GetUsableIndexCount();
        const uint32_t iMin = pIndexSource->GetIndexMin();
        uint32_t iMax = pIndexSource->GetIndexMax();
        // An unknown maximum names the last usable vertex (never one past it)
        if (iMax == 0xFFFFFFFFu)
        {
            const uint32_t n = pVertexSource->GetUsableVertexCount();
            // With 100 usable vertices the maximum becomes 99. An empty buffer gives 0 instead of
            // wrapping round.
            iMax = n > 0 ? n - 1 : 0;
        }
        // Indices without a device buffer are drawn straight from their copy in system memory.
        if (pIndexSource->GetDeviceHandle() != 0)
            GFXDeviceContext::DrawIndexed(c, eType, iCount, eIndexFormat, 0, pIndexSource->GetDeviceHandle(), iMin, iMax);
        else
            GFXDeviceContext::DrawIndexedFromMemory(c, eType, iCount, eIndexFormat, pIndexSource->GetSystemData(), iMin, iMax);
        // An instance count of 0 still draws once, so it counts as 1.
        const uint32_t iInstances = std::max(c != nullptr ? c->iInstanceCount : 0u, 1u);
        aFrameCounts[kStatDrawCalls] += iInstances;
        // 36 indices drawn for 10 instances add 36 * 10 / 3 = 120 triangles.
        aFrameCounts[kStatTriangles] += iCount * iInstances / 3;
        aFrameCounts[kStatVertices]  += pVertexSource->GetUsableVertexCount() * iInstances;
        return;
    }

    // Without indices the dynamic buffers being drawn give the range (and the layout), else the
    // whole buffer.
    uint32_t iFirst = 0, iCount = pVertexSource->GetUsableVertexCount();
    // Takes the vertices written since the batch began: start 100 and cursor 160 give 60 vertices
    // from vertex 100. A cursor behind the start gives 0 rather than a wrapped count. The layout
    // follows the dynamic buffer when it exists.
    auto Range = [&]( DynamicBufferKind e )
    {
        const DynamicBuffer &b = aDynamicBuffers[e];
        iFirst = b.iBatchStart;
        iCount = b.iWriteCursor >= b.iBatchStart ? b.iWriteCursor - b.iBatchStart : 0;
        if (b.pBuffer != nullptr) pLayout = b.pBuffer;
    };
    const DynamicBuffer *a = aDynamicBuffers;
    // The first match wins, so the order matters when several flags are set. The 2D and particle
    // cases also require their buffer to be the current source; trails, grass and curves go by
    // their flag alone.
    if (bDrawing2D && pVertexSource == a[kDynamicBuffer2DRendering].pBuffer)              Range(kDynamicBuffer2DRendering);
    else if (bDrawingParticles && pVertexSource == a[kDynamicBufferParticle].pBuffer)      Range(kDynamicBufferParticle);
    else if (bDrawingParticles && pVertexSource == a[kDynamicBufferParticleSheet].pBuffer) Range(kDynamicBufferParticleSheet);
    else if (bDrawingTrails)    Range(kDynamicBufferTrail);
    else if (bDrawingGrass)     Range(kDynamicBufferGrass);
    else if (bDrawingCurves)    Range(kDynamicBufferCurve);
    // Set only now because Range may have switched the layout.
    if (c != nullptr) c->iFVF = VertexFormatToFVF(pLayout->GetVertexFormat());
    GFXDeviceContext::Draw(c, eType, iFirst, iCount);
    aFrameCounts[kStatDrawCalls] += 1;
    aFrameCounts[kStatTriangles] += iCount / 3;
    aFrameCounts[kStatVertices]  += iCount;
}

}} // namespace Corvane::EngineCore
