// The OpenGL primitive draw of the device's current vertex and index sources.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/Gl/GLEntryPoints.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

namespace {
constexpr int kLogRendering = 2;
}

// Commits the pending state, maps the primitive type to a GL mode, then draws through the index
// source if there is one and otherwise draws a vertex range. The frame counters are raised only
// after a draw was issued, so the early returns count nothing.
void GFXDevice::DrawPrimitives_GL( )
{
    if (pVertexSource == nullptr) return;
    GFXDeviceContext *c = GFXDeviceContext::GetCurrent();
    GFXDeviceContext::CommitState(c);

    // Indexed by ePrimitiveType, so the order has to match that enumeration's values.
    static const GLenum kModes[6] = { GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_LINES, GL_LINE_STRIP, GL_QUADS };
    // The unsigned cast turns a negative value into a huge one, so a single comparison guards both
    // ends of the table.
    if (uint32_t(ePrimitiveType) >= 6)
    {
        Log::Warning(kLogRendering, "Unsupported Primitive Type");
        return;
    }
    const GLenum eMode = kModes[ePrimitiveType];

    if (pIndexSource != nullptr)
    {
        GLenum eType;
        switch (pIndexSource->GetIndexSize())
        {
        case 2:     eType = GL_UNSIGNED_SHORT; break;
        case 4:     eType = GL_UNSIGNED_INT; break;
        default:    Log::Warning(kLogRendering, "Bad Index Size"); return;
        }
        uint32_t iCount = pIndexSource->GetUsableIndexCount();
        // The minimum lets the shadow count shorten the draw but not extend it past the usable
        // indices.
        if (bDrawingShadow) iCount = std::min(iCount, pIndexSource->GetShadowUsableIndexCount());
        const uint32_t iMin = pIndexSource->GetIndexMin(), iMax = pIndexSource->GetIndexMax();
        if (pIndexSource->GetDeviceHandle() != 0)
            GFXDeviceContext::DrawIndexed(c, eMode, iCount, eType, 0, pIndexSource->GetDeviceHandle(), iMin, iMax);
        else
            GFXDeviceContext::DrawIndexedFromMemory(c, eMode, iCount, eType, pIndexSource->GetSystemData(), iMin, iMax);
        // An instance count of 0 still makes one draw, hence the lower bound of 1. A triangle list
        // of 300 indices with 4 instances adds 4 draw calls and 400 triangles.
        const uint32_t iInstances = std::max(c != nullptr ? c->iInstanceCount : 0u, 1u);
        aFrameCounts[kStatDrawCalls] += iInstances;
        aFrameCounts[kStatTriangles] += iCount * iInstances / 3;
        aFrameCounts[kStatVertices]  += pVertexSource->GetUsableVertexCount() * iInstances;
        return;
    }

    // Without indices the dynamic buffers being drawn give the range, else the whole buffer.
    auto Range = [this]( DynamicBufferKind e, uint32_t &iFirst, uint32_t &iCount )
    {
        const DynamicBuffer &b = aDynamicBuffers[e];
        iFirst = b.iBatchStart;
        // A batch start of 400 and a cursor of 460 give 60 vertices from 400. A cursor before the
        // start gives 0 instead of an unsigned wrap.
        iCount = b.iWriteCursor >= b.iBatchStart ? b.iWriteCursor - b.iBatchStart : 0;
    };
    uint32_t iFirst = 0, iCount = pVertexSource->GetUsableVertexCount();
    const DynamicBuffer *a = aDynamicBuffers;
    // The first match wins. The 2D and particle cases also require the vertex source to be their
    // dynamic buffer; trails, grass and curves go by their flag alone.
    if (bDrawing2D && pVertexSource == a[kDynamicBuffer2DRendering].pBuffer)       Range(kDynamicBuffer2DRendering, iFirst, iCount);
    else if (bDrawingParticles && pVertexSource == a[kDynamicBufferParticle].pBuffer) Range(kDynamicBufferParticle, iFirst, iCount);
    else if (bDrawingParticles && pVertexSource == a[kDynamicBufferParticleSheet].pBuffer) Range(kDynamicBufferParticleSheet, iFirst, iCount);
    else if (bDrawingTrails)    Range(kDynamicBufferTrail, iFirst, iCount);
    else if (bDrawingGrass)     Range(kDynamicBufferGrass, iFirst, iCount);
    else if (bDrawingCurves)    Range(kDynamicBufferCurve, iFirst, iCount);
    GFXDeviceContext::Draw(c, eMode, iFirst, iCount);
    aFrameCounts[kStatDrawCalls] += 1;
    aFrameCounts[kStatTriangles] += iCount / 3;
    aFrameCounts[kStatVertices]  += iCount;
}

}} // namespace Corvane::EngineCore
