// Direct3D 11 bodies of the device context: the commit through the state caches, programs and
// constants, vertex streams, the draw calls, and the current / clear / present / flush operations.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/DX11/D3D11Driver.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/DX11/D3D11States.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

#include <bit>

namespace Corvane { namespace EngineCore {

namespace {

// Carries a device context's recorded state, programs, textures and vertex streams over to
// Direct3D 11 and issues the draws. CommitState_DX11 sends the fixed-function state through the
// state caches; the draw calls do not, so a commit has to come first. A draw then applies programs
// and constants, binds the streams, draws and unbinds the programs again. Clear, present and flush
// work directly on the context's target views, swap chain and immediate context.
inline bool IsProgram( GFXHandle h ) { return h != 0 && h != GFXDevice::kProgramFailed; }

// The cast goes through IUnknown because Compile stored the handle that way. A zero or failed
// handle gives null, which leaves the stage without a shader.
ID3D11VertexShader *VertexShader( const GFXDeviceContext *p )
{
    return IsProgram(p->hVertexProgram) ? static_cast<ID3D11VertexShader *>(reinterpret_cast<IUnknown *>(p->hVertexProgram)) : nullptr;
}

ID3D11PixelShader *PixelShader( const GFXDeviceContext *p )
{
    return IsProgram(p->hFragmentProgram) ? static_cast<ID3D11PixelShader *>(reinterpret_cast<IUnknown *>(p->hFragmentProgram)) : nullptr;
}

} // namespace

// A commit passes false and sends both rectangles; Clear_DX11 passes true and sends only those
// whose dirty bits are set.
void GFXDeviceContext::SetViewportAndScissor_DX11( GFXDeviceContext *p, bool bOnlyDirty )
{
    ID3D11DeviceContext *c = p->pD3D11Context;
    const uint32_t *r = p->aRequested;
    // Bits 9 to 12 belong to the four viewport values, so a change to any one sends the whole
    // viewport.
    if (!bOnlyDirty || (p->iDirtyB & (0xFu << 9)) != 0)
    {
        const D3D11_VIEWPORT v { float(r[kRSViewportX]), float(r[kRSViewportY]), float(r[kRSViewportWidth]), float(r[kRSViewportHeight]),
                                 0.0f, 1.0f };
        c->RSSetViewports(1, &v);
        p->iDirtyB &= ~(0xFu << 9);
    }
    if (!bOnlyDirty || (p->iDirtyB & (0xFu << 17)) != 0)
    {
        // Direct3D wants edges instead of a size, with right and bottom exclusive: x 10 and width
        // 100 give 10 and 110.
        const D3D11_RECT o { int32_t(r[kRSScissorX]), int32_t(r[kRSScissorY]), int32_t(r[kRSScissorX] + r[kRSScissorWidth]),
                             int32_t(r[kRSScissorY] + r[kRSScissorHeight]) };
        c->RSSetScissorRects(1, &o);
    }
}

void GFXDeviceContext::CommitState_DX11( GFXDeviceContext *p )
{
    if (p == nullptr || p->pDevice == nullptr || p->pD3D11Device == nullptr || p->pD3D11Context == nullptr) return;
    ID3D11Device *d = p->pD3D11Device;
    ID3D11DeviceContext *c = p->pD3D11Context;
    const uint32_t *r = p->aRequested;
    // Every group is sent on every commit: the caches make an unchanged state cheap.
    p->iDirtyA = p->iDirtyB = 0xFFFFFFFFu;
    SetViewportAndScissor_DX11(p, false);
    // The bias is kept as the bits of a float, so 0x3F800000 means 1.0. While disabled it is
    // forced to 0, so leftover values do not create extra rasterizer states.
    const float fBias = r[kRSDepthBiasEnable] != 0 ? std::bit_cast<float>(r[kRSDepthBias]) : 0.0f;
    // If a getter returns null, Direct3D falls back to its default state for that group.
    c->RSSetState(GetRasterizerState_DX11(d, r[kRSCullEnable], r[kRSCullFace], fBias));
    c->OMSetDepthStencilState(GetDepthStencilState_DX11(d, r[kRSDepthTestEnable], r[kRSDepthWriteEnable]), r[kRSStencilRef]);
    // The null blend factor stands for 1, 1, 1, 1, and the full mask lets all samples be written.
    c->OMSetBlendState(GetBlendState_DX11(d, r[kRSBlendEnable], r[kRSBlendSrc], r[kRSColorWriteMask], r[kRSSeparateAlphaBlend],
                                          r[kRSBlendDst], r[kRSAlphaBlendSrc], r[kRSAlphaBlendDst]),
                       nullptr, 0xFFFFFFFFu);
}

void GFXDeviceContext::ApplyProgramsAndConstants_DX11( GFXDeviceContext *p )
{
    ID3D11DeviceContext *c = p->pD3D11Context;
    ID3D11Device *d = p->pD3D11Device;
    if (c == nullptr || d == nullptr) return;
    c->VSSetShader(VertexShader(p), nullptr, 0);
    c->PSSetShader(PixelShader(p), nullptr, 0);
    // Has to come before the two uploads, which copy the constant arrays at once; a later change
    // would reach only the next draw.
    WriteConstants_DX11(p);

    ID3D11Buffer *pVertex = GetVertexConstantBuffer_DX11(d, c, p->oVPConstants);
    ID3D11Buffer *pFragment = GetFragmentConstantBuffer_DX11(d, c, p->oFPConstants);
    c->VSSetConstantBuffers(0, 1, &pVertex);
    c->PSSetConstantBuffers(0, 1, &pFragment);

    // Textures from unit 0 while units have one
    ID3D11ShaderResourceView *aViews[kTextureUnitCount] = { };
    ID3D11SamplerState *aSamplers[kTextureUnitCount] = { };
    uint32_t n = 0;
    // Stops at the first unit without a texture: with units 0, 1 and 3 in use, n ends at 2 and
    // unit 3 is not bound. Textures must therefore fill the units without gaps.
    while (n < kTextureUnitCount && p->aTextureUnits[n].hTexture != 0)
    {
        const TextureUnit &u = p->aTextureUnits[n];
        aViews[n] = ToTextureRecord(u.hTexture)->pShaderView;
        aSamplers[n] = GetSamplerState_DX11(d, u.aStates[kTSAddressU], u.aStates[kTSAddressV], u.aStates[kTSMinFilter],
                                            u.aStates[kTSMagFilter], u.aStates[kTSMaxAnisotropy], u.aStates[kTSBorderColor]);
        ++n;
    }
    c->PSSetShaderResources(0, n, aViews);
    c->PSSetSamplers(0, n, aSamplers);
}

// Element 0 of aVertexProgramData is the vertex code's Buffer and element 1 its length in bytes.
// Buffers are placed by handle while the layout goes by enabled streams, so the slots agree only
// if the enabled streams outside the main buffer are those with a handle, and position has one.
void GFXDeviceContext::BindStreams_DX11( GFXDeviceContext *p )
{
    ID3D11DeviceContext *c = p->pD3D11Context;
    const Buffer *pCode = reinterpret_cast<const Buffer *>(p->aVertexProgramData[0]);
    const void *pBytes = pCode != nullptr ? pCode->GetData() : nullptr;
    c->IASetInputLayout(GetInputLayout_DX11(pBytes, *p, p->pD3D11Device, SIZE_T(p->aVertexProgramData[1])));

    // Slot 0 first, then the streams outside the main buffer in the layout's element order
    static constexpr uint32_t kOrder[8] = { kStreamNormal, kStreamColor, kStreamTexCoord0, kStreamTexCoord1, kStreamWeights,
                                            kStreamMatrixIndices, kStreamTangent, kStreamLightmapTexCoord };
    ID3D11Buffer *aBuffers[kStreamCount] = { };
    UINT aStrides[kStreamCount] = { }, aOffsets[kStreamCount] = { };
    uint32_t n = 0;
    if (p->hStreamBuffer[kStreamPosition] != 0)
    {
        aBuffers[n] = reinterpret_cast<ID3D11Buffer *>(p->hStreamBuffer[kStreamPosition]);
        aStrides[n] = p->iStreamStride[kStreamPosition];
        // The stream's own offset is already in the layout's element; giving it here as well would
        // count it twice, turning 12 into 24.
        aOffsets[n++] = 0;
    }
    // Streams inside the main buffer take no slot, as the layout reads them from slot 0.
    for (uint32_t i : kOrder)
        if (p->hStreamBuffer[i] != 0 && !((p->iStreamInMainBuffer >> i) & 1u))
        {
            aBuffers[n] = reinterpret_cast<ID3D11Buffer *>(p->hStreamBuffer[i]);
            aStrides[n] = p->iStreamStride[i];
            aOffsets[n++] = 0;
        }
    c->IASetVertexBuffers(0, n, aBuffers, aStrides, aOffsets);
}

void GFXDeviceContext::UnbindPrograms_DX11( GFXDeviceContext *p )
{
    ID3D11DeviceContext *c = p->pD3D11Context;
    if (c == nullptr) return;
    c->VSSetShader(nullptr, nullptr, 0);
    c->PSSetShader(nullptr, nullptr, 0);
    c->VSSetConstantBuffers(0, 0, nullptr);
    c->PSSetConstantBuffers(0, 0, nullptr);
    c->PSSetSamplers(0, 0, nullptr);
    ID3D11ShaderResourceView *const aNone[kTextureUnitCount] = { };
    // Nulls go to all units, so no texture stays bound as shader input, which would conflict with
    // its later use as a render target.
    c->PSSetShaderResources(0, kTextureUnitCount, aNone);
}

void GFXDeviceContext::DrawIndexed_DX11( GFXDeviceContext *p, uint32_t eTopology, uint32_t iStartIndex, uint32_t iIndexCount,
                                         uint32_t iIndexSize, GFXHandle hIndexBuffer, int32_t iBaseVertex )
{
    if (p == nullptr || p->pD3D11Context == nullptr) return;
    ID3D11DeviceContext *c = p->pD3D11Context;
    ApplyProgramsAndConstants_DX11(p);
    BindStreams_DX11(p);
    // The start index becomes a byte offset, so the draw itself starts at 0: index 300 with 2-byte
    // indices gives offset 600. A size other than 2 is read as 32-bit indices.
    c->IASetIndexBuffer(reinterpret_cast<ID3D11Buffer *>(hIndexBuffer), iIndexSize == 2 ? DXGI_FORMAT_R16_UINT : DXGI_FORMAT_R32_UINT,
                        iStartIndex * iIndexSize);
    // The value is cast without translation, so callers must pass Direct3D topology numbers.
    c->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY(eTopology));
    c->DrawIndexed(iIndexCount, 0, iBaseVertex);
    c->IASetVertexBuffers(0, 0, nullptr, nullptr, nullptr);
    UnbindPrograms_DX11(p);
}

void GFXDeviceContext::Draw_DX11( GFXDeviceContext *p, uint32_t eTopology, uint32_t iFirst, uint32_t iCount )
{
    if (p == nullptr || p->pD3D11Context == nullptr) return;
    ID3D11DeviceContext *c = p->pD3D11Context;
    ApplyProgramsAndConstants_DX11(p);
    BindStreams_DX11(p);
    c->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY(eTopology));
    // Direct3D takes the count first and the start vertex second, the reverse of this function's
    // parameters.
    c->Draw(iCount, iFirst);
    c->IASetVertexBuffers(0, 0, nullptr, nullptr, nullptr);
    UnbindPrograms_DX11(p);
}

// Does nothing if p is already current. Otherwise the old context is reset and committed before
// pCurrent changes, and the new one after it. Null is accepted and leaves no context current.
bool GFXDeviceContext::SetCurrent_DX11( GFXDeviceContext *p )
{
    if (p != pCurrent)
    {
        if (pCurrent != nullptr) { ResetState(pCurrent); CommitState(pCurrent); }
        pCurrent = p;
        if (p != nullptr) { ResetState(p); CommitState(p); }
    }
    return true;
}

void GFXDeviceContext::Clear_DX11( GFXDeviceContext *p, bool bColor, bool bDepth, bool bStencil, GFXColor oClearColor )
{
    ID3D11DeviceContext *c = p->pD3D11Context;
    if (c == nullptr) return;
    SetViewportAndScissor_DX11(p, true);
    if (bColor && p->pD3D11CurrentRTV != nullptr)
    {
        const uint32_t v = oClearColor.GetR8G8B8A8();
        // Red is the top byte: 0x336699FF becomes 0.2, 0.4, 0.6, 1.0.
        const float a[4] = { float(v >> 24) / 255.0f, float((v >> 16) & 0xFFu) / 255.0f, float((v >> 8) & 0xFFu) / 255.0f,
                             float(v & 0xFFu) / 255.0f };
        c->ClearRenderTargetView(p->pD3D11CurrentRTV, a);
    }
    // Depth is cleared to 1.0, the far end of the viewport's range, so the less-or-equal test
    // accepts the first geometry drawn. Stencil is cleared to 0.
    if ((bDepth || bStencil) && p->pD3D11CurrentDSV != nullptr)
        c->ClearDepthStencilView(p->pD3D11CurrentDSV, (bDepth ? D3D11_CLEAR_DEPTH : 0u) | (bStencil ? D3D11_CLEAR_STENCIL : 0u), 1.0f, 0);
}

void GFXDeviceContext::Present_DX11( GFXDeviceContext *p )
{
    // The 1 waits for one vertical blank. Without a swap chain the call does nothing.
    if (p->pD3D11SwapChain != nullptr) p->pD3D11SwapChain->Present(1, 0);
}

void GFXDeviceContext::Flush_DX11( GFXDeviceContext *p )
{
    // Submits the queued commands to the GPU without waiting for them to finish.
    if (p->pD3D11Context != nullptr) p->pD3D11Context->Flush();
}

}} // namespace Corvane::EngineCore
