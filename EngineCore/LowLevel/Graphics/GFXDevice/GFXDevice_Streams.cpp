// Vertex streams of a pass, the primitive draw's dispatch and the clean-up after each draw.

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

namespace Corvane { namespace EngineCore {

namespace {

using Ctx = GFXDeviceContext;

// One slot from a buffer: its device copy when it has one, else its system memory
void PutStream( Ctx *c, uint32_t iSlot, const GFXVertexBuffer *pBuffer, uint32_t iOffset, bool bInMainBuffer )
{
    // A handle of 0 means there is no device copy. The offset and the stride are the same for both
    // sources, so callers need not know which one is used.
    if (pBuffer->GetDeviceHandle() != 0)
        Ctx::SetStreamBuffer(c, iSlot, pBuffer->GetDeviceHandle(), iOffset, pBuffer->GetVertexSize(), bInMainBuffer);
    else
        Ctx::SetStreamMemory(c, iSlot, pBuffer->GetSystemData(), iOffset, pBuffer->GetVertexSize(), bInMainBuffer);
}

} // namespace

bool GFXDevice::SetupVPU_Streams( )
{
    VELMO_GFX_JOURNAL_BOOL("SetupVPU_Streams")
    Ctx *c = Ctx::GetCurrent();
    if (c == nullptr) return true;
    // The streams are cleared first because each one below is set only if its attribute exists.
    // Otherwise a stream from an earlier draw would stay bound for a buffer that lacks it.
    Ctx::ClearStreams(c);
    if (pVertexSource == nullptr)
    {
        c->SetRenderState(Ctx::kRSColorMaterial, 0);
        return true;
    }

    // Skinning done here rather than by the vertex program reads the skinned copy of the batch.
    const bool bSkinnedCopy = bSkinning && !bSkinningByVertexProgram;
    const GFXVertexBuffer *pMain = pVertexSource;
    uint32_t iBase = 0;
    const DynamicBuffer &oSkin = aDynamicBuffers[kDynamicBufferSkinning];
    if (bSkinnedCopy && oSkin.pBuffer != nullptr)
    {
        pMain = oSkin.pBuffer;
        // The skinned batch may start anywhere in the dynamic buffer, so its first vertex is
        // turned into a byte offset: with 32-byte vertices and a batch start of 100, 3200 is added
        // to every main stream offset.
        iBase = uint32_t(oSkin.pBuffer->GetVertexSize()) * oSkin.iBatchStart;
    }
    // The second coordinate set is left out for a skinned copy, and on Direct3D 9 when that set
    // holds the lightmap coordinates and there is no third one.
    const bool bDropTexCoord1 = bSkinnedCopy
                             || (eDriver == kDriverDirect3D9 && !pMain->HasTexCoordInfos(2) && pMain->GetLightmapTexCoordIndex() == 1);

    auto FromMain = [&]( uint32_t iSlot, int8_t iOffset )
    {
        // A negative offset marks an attribute the buffer does not have. The test has to come
        // before the cast, which would turn -1 into a huge unsigned offset.
        if (iOffset >= 0) PutStream(c, iSlot, pMain, uint32_t(iOffset) + iBase, true);
    };
    FromMain(Ctx::kStreamPosition, pMain->GetPositionOffset());
    FromMain(Ctx::kStreamNormal, pMain->GetNormalOffset());
    FromMain(Ctx::kStreamTexCoord0, pMain->GetTexCoordOffset(0));
    if (!bDropTexCoord1) FromMain(Ctx::kStreamTexCoord1, pMain->GetTexCoordOffset(1));
    if (bSkinning && bSkinningByVertexProgram)
    {
        FromMain(Ctx::kStreamWeights, pMain->GetWeightOffset());
        FromMain(Ctx::kStreamMatrixIndices, pMain->GetMatrixOffset());
    }

    // HasTangentSpaceInfos is asked before the offset is used, since this offset is cast to
    // unsigned without a sign test of its own.
    if (bFragmentProgramsInUse && pTangentSource != nullptr && oVPUConfig.bTangentSpace && pTangentSource->HasTangentSpaceInfos())
        PutStream(c, Ctx::kStreamTangent, pTangentSource, uint32_t(pTangentSource->GetTangentOffset()) + iBase, pTangentSource == pVertexSource);

    // The lightmap coordinates have their own stream because they may come from another buffer
    // than the positions. Additive passes do not bind it.
    if (pLightMapSource != nullptr && pLightMap != nullptr && pMaterial != nullptr && pMaterial->IsPreLightingReceiver()
        && pMaterial->GetPreLightingType() == GFXMaterial::kPreLightingTypeLightmap && !bAdditivePass)
    {
        const int8_t iOffset = pLightMapSource->GetTexCoordOffset(pLightMapSource->GetLightmapTexCoordIndex());
        if (iOffset >= 0) PutStream(c, Ctx::kStreamLightmapTexCoord, pLightMapSource, uint32_t(iOffset) + iBase, false);
    }

    const bool bColors = pColorSource != nullptr && pColorSource->HasColorInfos();
    // The order of the tests decides. Vertex programs take colours whenever the source has them.
    // In fixed function an additive pass never does, and a material using vertex alpha takes them
    // only if it also receives pre-lighting.
    if (bVertexProgramsInUse)                                   bUseVertexColors = bColors;
    else if (bAdditivePass)                                     bUseVertexColors = false;
    else if (pMaterial != nullptr && pMaterial->UseVertexAlpha()) bUseVertexColors = bColors && pMaterial->IsPreLightingReceiver();
    else                                                        bUseVertexColors = bColors;

    if (bUseVertexColors)
    {
        // The colour source is read at its own offset: it is never the skinned copy.
        PutStream(c, Ctx::kStreamColor, pColorSource, uint32_t(pColorSource->GetColorOffset()), pColorSource == pVertexSource);
        // Both branches write this state, so it agrees with bUseVertexColors after every set-up
        // that has a vertex source.
        c->SetRenderState(Ctx::kRSColorMaterial, 1);
    }
    else c->SetRenderState(Ctx::kRSColorMaterial, 0);
    return true;
}

// Puts the per-draw state back to its defaults so that the next draw starts without it. The
// program handles and configurations are reset only for the kind of program in use; resetting
// oVPUConfig also drops the texture generation and matrix entries that SetupTextureMappingModifier
// recorded.
void GFXDevice::PostDrawCleanup( )
{
    VELMO_GFX_JOURNAL_VOID("PostDrawCleanup")
    Ctx *c = Ctx::GetCurrent();
    if (bVertexProgramsInUse)
    {
        if (c != nullptr)
        {
            c->hVertexProgram = 0;
            c->aVertexProgramData[0] = c->aVertexProgramData[1] = 0;
        }
        oVPUConfig = VPUConfig();
    }
    if (bFragmentProgramsInUse)
    {
        if (c != nullptr)
        {
            c->hFragmentProgram = 0;
            c->iFragmentProgramData = 0;
        }
        oFPUConfig = FPUConfig();
    }
    if (c != nullptr) c->SetRenderState(Ctx::kRSColorMaterial, 0);
    bSkinning = bSkinningByVertexProgram = false;
    bNonUnitScale = bUseVertexColors = false;
    bNeedsBlending = bTextureAlphaBlending = false;
    // The opacity must be set again before the next SetupFPU_FFP, which copies it into the texture
    // factor; left at 0, the factor's alpha would be 0.
    fFinalOpacity = 0.0f;
}

void GFXDevice::DrawPrimitives( )
{
    switch (eDriver)
    {
    case kDriverOpenGL: DrawPrimitives_GL(); break;
    case kDriverDirect3D9: DrawPrimitives_DX9(); break;
    case kDriverDirect3D11: DrawPrimitives_DX11(); break;
    default:            break;              // the back-ends without a draw draw nothing
    }
}

}} // namespace Corvane::EngineCore
