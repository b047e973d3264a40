// Blend factors of the projector passes.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"

namespace Corvane { namespace EngineCore {

// Requests the two factors only: blending has to be enabled separately, and nothing is sent before
// the next CommitState.
void GFXDeviceContext::SetProjectorBlending( GFXDeviceContext *p, uint32_t iKind )
{
    VELMO_GFX_JOURNAL_VOID("GFXDeviceContext::SetProjectorBlending", p, iKind)
    if (p == nullptr) return;
    // Row is the kind, columns are source and destination factor. Modulate x 2 yields src * dst +
    // dst * src, so a source of 0.5 leaves the target unchanged.
    static const uint32_t kFactors[4][2] = {
        { kBlendSrcAlpha, kBlendInvSrcAlpha },                  // alpha
        { kBlendZero, kBlendSrcColor },                         // multiply
        { kBlendSrcAlpha, kBlendOne },                          // add
        { kBlendDstColor, kBlendSrcColor },                     // modulate x 2
    };
    if (iKind >= 4) return;
    p->SetRenderState(kRSBlendSrc, kFactors[iKind][0]);
    p->SetRenderState(kRSBlendDst, kFactors[iKind][1]);
}

}} // namespace Corvane::EngineCore
