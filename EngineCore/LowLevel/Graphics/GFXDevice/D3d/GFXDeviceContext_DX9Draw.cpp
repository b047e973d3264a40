// The Direct3D 9 draws of a device context: only stream slot 0 is used, its layout being the flexible
// vertex format the device's primitive draw stored in the context. Shaders are set around the draw
// (and cleared again even when nothing could be drawn); instances take the world transform and, with
// queries, an occlusion query each.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "Platform/Direct3D/D3D9.h"

#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

// Handles are interface pointers stored as numbers. Nothing checks the type, so T must be the
// interface the handle was made from.
template <typename T> T *As( GFXHandle h ) { return reinterpret_cast<T *>(h); }

D3DMATRIX ToD3DMatrix( const Matrix44 &m )
{
    D3DMATRIX o;
    // Copies the 16 floats in memory order without transposing them, so Matrix44 has to keep its
    // elements in the order Direct3D expects.
    std::memcpy(o.m, static_cast<const float *>(m), sizeof(o.m));
    return o;
}

} // namespace

// A zero handle leaves the device's shader for that stage as it is. UnbindPrograms_DX9 tests the
// same two handles, so they must not change between the two calls or a shader would stay set after
// the draw.
void GFXDeviceContext::BindPrograms_DX9( GFXDeviceContext *p )
{
    IDirect3DDevice9 *d = p->pD3D9Device;
    if (d == nullptr) return;
    if (p->hVertexProgram != 0)   d->SetVertexShader(As<IDirect3DVertexShader9>(p->hVertexProgram));
    if (p->hFragmentProgram != 0) d->SetPixelShader(As<IDirect3DPixelShader9>(p->hFragmentProgram));
}

void GFXDeviceContext::UnbindPrograms_DX9( GFXDeviceContext *p )
{
    IDirect3DDevice9 *d = p->pD3D9Device;
    if (d == nullptr) return;
    if (p->hFragmentProgram != 0) d->SetPixelShader(nullptr);
    if (p->hVertexProgram != 0)   d->SetVertexShader(nullptr);
}

// The draw call f once, or once per instance with its world transform and query
template <typename F> static void DrawInstances_DX9( GFXDeviceContext *p, IDirect3DDevice9 *d, F &&f )
{
    // Without a count or without matrices there is one draw under the world transform already on
    // the device, and no query is issued.
    if (p->iInstanceCount == 0 || p->pInstanceMatrices == nullptr)
    {
        f();
        return;
    }
    for (uint32_t i = 0; i < p->iInstanceCount; ++i)
    {
        IDirect3DQuery9 *q = p->pInstanceQueries != nullptr ? As<IDirect3DQuery9>(p->pInstanceQueries[i]) : nullptr;
        // The query brackets this instance's draw alone, so each result counts the samples of one
        // instance.
        if (q != nullptr) q->Issue(D3DISSUE_BEGIN);
        const D3DMATRIX m = ToD3DMatrix(p->pInstanceMatrices[i]);
        // The transform has to be set before f() draws. The last instance's matrix stays on the
        // device after the loop.
        d->SetTransform(D3DTS_WORLD, &m);
        f();
        if (q != nullptr) q->Issue(D3DISSUE_END);
    }
}

// The unnamed parameter is the index type, which is not needed here: a Direct3D 9 index buffer
// carries its format from creation.
void GFXDeviceContext::DrawIndexed_DX9( GFXDeviceContext *p, uint32_t ePrimitive, uint32_t iCount, uint32_t, uint32_t iIndexOffset,
                                        GFXHandle hIndexBuffer, uint32_t iMin, uint32_t iMax )
{
    IDirect3DDevice9 *d = p->pD3D9Device;
    if (d == nullptr) return;
    BindPrograms_DX9(p);
    // A zero stride would divide by zero at the base vertex below, and iMax below iMin would wrap
    // the vertex count.
    if (p->hStreamBuffer[kStreamPosition] != 0 && p->iStreamStride[kStreamPosition] != 0 && iMax >= iMin)
    {
        const uint32_t iStride = p->iStreamStride[kStreamPosition];
        d->SetStreamSource(0, As<IDirect3DVertexBuffer9>(p->hStreamBuffer[kStreamPosition]), 0, iStride);
        d->SetIndices(As<IDirect3DIndexBuffer9>(hIndexBuffer));
        d->SetFVF(p->iFVF);
        const D3DPRIMITIVETYPE e = D3DPRIMITIVETYPE(ePrimitive);
        // The byte offset of the stream becomes a base vertex that Direct3D adds to every index:
        // offset 96 with stride 32 gives base 3.
        const int32_t iBase = int32_t(p->iStreamOffset[kStreamPosition] / iStride);
        const uint32_t iPrimitives = ComputePrimitiveCount(ePrimitive, iCount);
        // The index range is inclusive, hence the + 1: indices 4 to 9 span 6 vertices.
        DrawInstances_DX9(p, d, [&] { d->DrawIndexedPrimitive(e, iBase, iMin, iMax - iMin + 1, iIndexOffset, iPrimitives); });
    }
    UnbindPrograms_DX9(p);
}

void GFXDeviceContext::DrawIndexedFromMemory_DX9( GFXDeviceContext *p, uint32_t ePrimitive, uint32_t iCount, uint32_t eIndexType,
                                                  const void *pIndices, uint32_t iMin, uint32_t iMax )
{
    IDirect3DDevice9 *d = p->pD3D9Device;
    if (d == nullptr) return;
    BindPrograms_DX9(p);
    // This path is for vertices in system memory, so a bound vertex buffer rules it out.
    if (p->hStreamBuffer[kStreamPosition] == 0 && p->pStreamMemory[kStreamPosition] != nullptr && pIndices != nullptr && iMax >= iMin)
    {
        d->SetFVF(p->iFVF);
        const D3DPRIMITIVETYPE e = D3DPRIMITIVETYPE(ePrimitive);
        // A draw from memory has no base vertex argument, so the stream offset is added to the
        // pointer in bytes.
        const uint8_t *pVertices = static_cast<const uint8_t *>(p->pStreamMemory[kStreamPosition]) + p->iStreamOffset[kStreamPosition];
        const uint32_t iStride = p->iStreamStride[kStreamPosition];
        const uint32_t iPrimitives = ComputePrimitiveCount(ePrimitive, iCount);
        DrawInstances_DX9(p, d, [&] {
            // Direct3D clears stream 0 and the index buffer after a draw from memory, which is why
            // the buffer draws set theirs anew each time.
            d->DrawIndexedPrimitiveUP(e, iMin, iMax - iMin + 1, iPrimitives, pIndices, D3DFORMAT(eIndexType), pVertices, iStride);
        });
    }
    UnbindPrograms_DX9(p);
}

void GFXDeviceContext::Draw_DX9( GFXDeviceContext *p, uint32_t ePrimitive, uint32_t iFirst, uint32_t iCount )
{
    IDirect3DDevice9 *d = p->pD3D9Device;
    if (d == nullptr) return;
    BindPrograms_DX9(p);
    const D3DPRIMITIVETYPE e = D3DPRIMITIVETYPE(ePrimitive);
    const uint32_t iStride = p->iStreamStride[kStreamPosition];
    const uint32_t iPrimitives = ComputePrimitiveCount(ePrimitive, iCount);
    if (p->hStreamBuffer[kStreamPosition] != 0)
    {
        d->SetStreamSource(0, As<IDirect3DVertexBuffer9>(p->hStreamBuffer[kStreamPosition]), 0, iStride);
        d->SetFVF(p->iFVF);
        DrawInstances_DX9(p, d, [&] { d->DrawPrimitive(e, iFirst, iPrimitives); });
    }
    else if (p->pStreamMemory[kStreamPosition] != nullptr)
    {
        d->SetFVF(p->iFVF);
        // The draw from memory takes no start vertex, so the pointer is moved instead: iFirst 10
        // at stride 24 skips 240 bytes. Widening to size_t first keeps the product from wrapping
        // at 32 bits on 64-bit builds.
        const uint8_t *pVertices = static_cast<const uint8_t *>(p->pStreamMemory[kStreamPosition]) + size_t(iFirst) * iStride;
        DrawInstances_DX9(p, d, [&] { d->DrawPrimitiveUP(e, iPrimitives, pVertices, iStride); });
    }
    UnbindPrograms_DX9(p);
}

}} // namespace Corvane::EngineCore
