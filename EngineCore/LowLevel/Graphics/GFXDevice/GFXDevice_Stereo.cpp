// The stencil mark of interlaced stereo displays: every other pixel row (or column) of the viewport
// gets its stencil bits inverted by lines drawn through the 2D rendering buffer, with colour and
// depth writes off, so that one eye draws where the stencil is set and the other where it is clear.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <algorithm>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

using Ctx = GFXDeviceContext;

constexpr uint32_t kStereoBufferVertices = 4096;
constexpr uint64_t kStereoVertexProgram   = 9;
constexpr uint64_t kStereoFragmentProgram = 43;

} // namespace

bool GFXDevice::PrepareStencilForStereoRendering( bool bRows )
{
    VELMO_GFX_JOURNAL_BOOL("PrepareStencilForStereoRendering", bRows)
    Ctx *c = Ctx::GetCurrent();
    if (pCurrentRenderTarget == nullptr || pCurrentRenderTarget->GetDeviceContext() == nullptr || c == nullptr) return false;
    if (!Check2DRenderingBuffer(kStereoBufferVertices)) return false;

    Ctx::ResetState(c);
    SetupViewport(1.0f);

    // Two vertices a line, one line every second pixel. One vertex a row or column: a viewport
    // larger than the usual buffer grows the buffer before it is bound and written.
    const uint32_t n = bRows ? iViewportHeight : iViewportWidth;
    const uint32_t iVertexCount = n & ~1u, iLineCount = n / 2;
    if (!Check2DRenderingBuffer(std::max(kStereoBufferVertices, iVertexCount))) return false;

    // Pixel coordinates of the viewport
    const float W = float(iViewportWidth), H = float(iViewportHeight);
    Matrix44 oIdentity, oProjection;
    oIdentity.SetIdentity();
    oProjection.CreateOrtho(Vector2(0.0f, 0.0f), Vector2(W, H), -1.0f, 1.0f, false);
    SetModelMatrix(&oIdentity, &oIdentity);
    SetViewMatrix(&oIdentity, &oIdentity);
    SetProjMatrix(&oProjection);
    SetupRS_Matrices();

    DynamicBuffer &b = aDynamicBuffers[kDynamicBuffer2DRendering];
    SetIndexSource(nullptr);
    SetVertexSource(b.pBuffer);
    SetColorSource(nullptr);
    SetTangentSource(nullptr);
    SetupVPU_Streams();

    // Only the stencil is written: a test that never passes inverts every covered pixel.
    c->SetRenderState(Ctx::kRSColorWriteMask, 0);
    c->SetRenderState(Ctx::kRSDepthTestEnable, 0);
    c->SetRenderState(Ctx::kRSDepthWriteEnable, 0);
    c->SetRenderState(Ctx::kRSStencilEnable, 1);
    c->SetRenderState(Ctx::kRSStencilWriteMask, 0xFFFFFFFFu);
    c->SetRenderState(Ctx::kRSStencilFunc, Ctx::kCmpNever);
    c->SetRenderState(Ctx::kRSStencilRef, 1);
    c->SetRenderState(Ctx::kRSStencilReadMask, 1);
    c->SetRenderState(Ctx::kRSStencilFail, Ctx::kStencilInvert);
    c->SetRenderState(Ctx::kRSStencilDepthFail, Ctx::kStencilKeep);
    c->SetRenderState(Ctx::kRSStencilDepthPass, Ctx::kStencilKeep);

    if (!oCaps.bFixedFunction)
    {
        if (!CreateSpecialVertexProgram(kStereoVertexProgram, nullptr) || !CreateSpecialFragmentProgram(kStereoFragmentProgram, nullptr)
            || !SetupSpecialLinkedProgram(kStereoVertexProgram, kStereoFragmentProgram))
            return false;
    }

    // The batch goes behind the previous one while it fits, else to the start of the buffer.
    GFXVertexBuffer &vb = *b.pBuffer;
    const bool bFits = uint64_t(b.iWriteCursor) + iVertexCount < vb.GetVertexCount();
    const uint32_t iStart = bFits ? b.iWriteCursor : 0;
    if (iVertexCount != 0 && vb.Lock(GFXVertexBuffer::kLockModeWrite, iStart, iVertexCount,
                                     bFits ? GFXVertexBuffer::kLockOptionNoOverwrite : GFXVertexBuffer::kLockOptionDiscard))
    {
        const uint32_t iOffset = uint32_t(vb.GetPositionOffset());
        // Each line runs through the centres of its pixels (on the edge between two rows, rasterisers
        // differ on which one it covers, and the usual one covers the odd row below) and on to one
        // pixel past the far edge, where it is clipped: a line ending inside its last pixel leaves
        // that pixel out.
        for (uint32_t i = 0; i < iLineCount; ++i)
        {
            const float f = float(2 * i) + 0.5f;
            const float a[2][3] = { { bRows ? 0.0f : f, bRows ? f : 0.0f, 0.0f }, { bRows ? W + 1.0f : f, bRows ? f : H + 1.0f, 0.0f } };
            std::memcpy(vb.GetLockedData(2 * i) + iOffset, a[0], sizeof(a[0]));
            std::memcpy(vb.GetLockedData(2 * i + 1) + iOffset, a[1], sizeof(a[1]));
        }
        vb.Unlock();

        ePrimitiveType = kPrimitiveLineList;
        b.iBatchStart  = iStart;
        b.iWriteCursor = iStart + iVertexCount;
        bDrawing2D = true;
        DrawPrimitives();
        bDrawing2D = false;
    }

    SetIndexSource(nullptr);
    SetVertexSource(nullptr);
    SetColorSource(nullptr);
    SetMaterial(nullptr);
    PostDrawCleanup();
    return true;
}

}} // namespace Corvane::EngineCore
