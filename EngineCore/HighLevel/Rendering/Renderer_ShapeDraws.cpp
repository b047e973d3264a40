// The shape draws of a camera pass: the opaque queue (with the occlusion submission point) and the
// transparent queue (with the depth-only z-shell pass), each entry's device state set up in a fixed
// order, outlines, and the final reset that leaves the device as the next stage expects it.

#include "EngineCore/HighLevel/Rendering/Renderer.h"

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

namespace Corvane { namespace EngineCore {

// One queue entry as its set-up leaves it for the draw
struct Renderer::ShapeEntry
{
    Object             *pObject     = nullptr;
    GFXMeshInstance    *pInstance   = nullptr;
    GFXMeshSubset      *pSubset     = nullptr;
    GFXMaterial        *pMaterial   = nullptr;
    GFXVertexBuffer    *pVB         = nullptr;                      // the entry's own vertex buffer
    uint32_t            i           = 0;
    float               z           = 0.0f;
    bool                bProjectors = false;                        // its projector set-up added some
    bool                bMerged     = false;                        // joined the open batch, drawn later
    bool                bClearBatch = false;                        // a batch is drawn with this entry: clear it after
};

static bool IsFullDisplayMode( uint32_t e )                         { return e == 0 || e == 3; }

bool Renderer::SetupShapeEntry( Object *pCamera, const Array<RenderInfo, 0> &aQueue, uint32_t k, bool bTransparent, ShapeEntry &e )
{
    const RenderInfo &r = aQueue[k];
    e = ShapeEntry();
    e.pObject = r.pObject;
    e.pInstance = static_cast<GFXMeshInstance *>(r.pInstance);
    e.pMaterial = r.pMaterial;
    e.i = r.iSubset;
    e.z = r.fScreenSize;
    GFXMesh *pMesh = e.pInstance ? e.pInstance->GetMesh() : nullptr;
    e.pSubset = (pMesh && e.i < pMesh->GetSubsetCount()) ? pMesh->GetSubsetAt(e.i) : nullptr;
    if (e.pObject == nullptr || e.pSubset == nullptr || e.pMaterial == nullptr) return false;
    const GFXDevice::Caps &oCaps = *pDevice->GetCaps();
    if (e.pSubset->GetVB() == nullptr) return false;                // checked before anything is set

    GFXMeshInstance *I = e.pInstance;
    GFXMeshSubset *S = e.pSubset;
    GFXMaterial *M = e.pMaterial;
    const uint32_t i = e.i;
    const float z = e.z;

    // Base map UV offset and scale, baked into batched vertices or handed to the device
    const Vector2 vUVOffset = I->GetAdditionalBaseMapUVOffset(i);
    const Vector2 vUVScale = I->GetAdditionalBaseMapUVScale(i);
    I->UpdateRenderingTime();
    SetupModelMatrix(pCamera, e.pObject, I);
    SetupSkinning(pMesh, I, S);

    pDevice->RemoveAllLights();
    if (M->IsDynLightingReceiver()) SetupLighting(e.pObject, S, I->GetLightMask().GetBits());
    pDevice->RemoveAllProjectors();
    e.bProjectors = SetupProjectors(e.pObject, S, I->GetProjectorMask().GetBits());
    if (e.bProjectors) pDevice->EnableProjectors(true);

    // Fog: with height fog alone, a subset lying wholly above the fog level (in mesh coordinates) is not fogged
    const bool f = M->UseFog();
    if (!bHeightFog || bDistanceFog)
    {
        pDevice->EnableFog(f && (bHeightFog || bDistanceFog));
        pDevice->EnableHeightFog(f && bHeightFog);
        pDevice->EnableDistanceFog(f && bDistanceFog);
        pDevice->EnableModulatedFog(f && bModulatedFog && bHeightFog && bDistanceFog);
    }
    else
    {
        const bool b = f && fHeightFogLevel > S->GetBoundingBox().min.y;
        pDevice->EnableFog(b);
        pDevice->EnableHeightFog(b);
        pDevice->EnableDistanceFog(false);
        pDevice->EnableModulatedFog(false);
    }

    // Tangent space, built the first time a normal-mapped draw needs it
    const bool bTangent = M->HasNormalMap() || M->GetTextureEffectType() == 10 || I->GetOverriddenNormalMap(i) != nullptr;
    if (bTangent && S->GetTangentSpaceVB() == nullptr) S->BuildTangentSpace();
    GFXVertexBuffer *pTangentVB = bTangent ? S->GetTangentSpaceVB() : nullptr;

    // Buffers: with per-instance interleaved buffers one stream carries colours, tangents and lightmap coordinates
    e.pVB = oCaps.bInterleaveAtLoad ? I->GetRuntimeInterleavedVB(i) : S->GetVB();  // after the tangents it may carry
    GFXIndexBuffer *pIB = I->ChooseIB(i, z);
    GFXVertexBuffer *pColorVB = I->GetColorVB(i);
    GFXVertexBuffer *pLightMapVB = I->GetLightMapVB(i);
    GFXTexture *pLightMap = I->GetLightMapTexture();
    if (oCaps.bInterleaveAtLoad)
    {
        if (pColorVB) pColorVB = e.pVB;
        if (pTangentVB) pTangentVB = e.pVB;
        if (pLightMapVB) pLightMapVB = e.pVB;
    }

    // Batching: the entry continues the open batch when the next entry can join it too
    GFXVertexBuffer *pDrawVB = e.pVB;
    GFXIndexBuffer *pDrawIB = pIB;
    bool bBatch = false;
    if (bUseBatching)
    {
        const bool bWasOpen = bBatchOpen;
        bool bContinue = false;
        if (!e.bProjectors && k + 1 < aQueue.GetCount())
        {
            const RenderInfo &n = aQueue[k + 1];
            bContinue = r.IsBatchable() && n.IsBatchable() && n.pMaterial == r.pMaterial && n.iVertexFormat == r.iVertexFormat &&
                        n.HasColorVB() == r.HasColorVB();
            const GFXMeshInstance *pNext = static_cast<const GFXMeshInstance *>(n.pInstance);
            if (bContinue && bTransparent) bContinue = Math::IsEqualEps(pNext->GetOpacity(), I->GetOpacity(), 1e-6f);
            // The dynamic occluders (sorted first) must be in the depth buffer when the queries go
            if (bContinue && !bTransparent) bContinue = pNext->IsDynamicOccluder() == I->IsDynamicOccluder();
        }
        if (bContinue || bWasOpen)
        {
            const bool bRoom = AddToCurrentBatch(e.pVB, pIB, pColorVB, vUVOffset, vUVScale);
            bBatchOpen = bContinue && bRoom;
            if (bBatchOpen)
            {
                e.bMerged = true;
                return true;
            }
            // The batch is drawn now, with this entry's state; an entry the batch could not take
            // while it holds nothing is drawn alone
            e.bClearBatch = true;
            bBatch = pCurrentBatchVB != nullptr && pCurrentBatchVB->GetUsableVertexCount() != 0;
            if (bBatch)
            {
                static const Matrix44 kIdentity = [] { Matrix44 m; m.SetIdentity(); return m; }();
                pDevice->SetModelMatrix(&kIdentity, &kIdentity);
                pDrawVB = pCurrentBatchVB;
                pDrawIB = pCurrentBatchIB;
                pColorVB = pColorVB ? pCurrentBatchVB : nullptr;
            }
        }
    }

    // Normal-map and specular fades by screen size
    float fNormalFade = 0.0f;
    if (pTangentVB)
        fNormalFade = (pScene == nullptr || pScene->GetClipNormalMappingScreenSize() > z) ? 1.0f : 1.0f - pScene->GetNormalMappingFactorFromScreenSize(z);
    const float fSpecularFactor = pScene ? pScene->GetSpecularLightingFactorFromScreenSize(z) : 1.0f;
    GFXColor oSpecular = I->GetOverriddenSpecular(i);
    if (fSpecularFactor < 0.999999f)
    {
        const uint32_t iAlpha = oSpecular.GetR8G8B8A8() & 0xFFu;
        if (iAlpha != 0)
        {
            GFXColor c = M->GetSpecular();
            c.FadeToColor(oSpecular, float(iAlpha) / 255.0f);
            c.FadeToColor(GFXColor(), 1.0f - fSpecularFactor);
            c.SetA8(255);
            oSpecular = c;
        }
        else
        {
            oSpecular = GFXColor();
            oSpecular.SetAF(1.0f - fSpecularFactor);
        }
    }
    pDevice->EnablePerPixelLighting(pScene && pScene->GetClipPerPixelLightingScreenSize() < z && oCaps.bFragmentPrograms);

    pDevice->SetPrimitiveType(GFXDevice::PrimitiveType(S->GetPrimitiveType()));
    pDevice->SetVertexSource(pDrawVB);
    pDevice->SetIndexSource(pDrawIB);
    pDevice->SetColorSource(pColorVB);
    pDevice->SetTangentSource(pTangentVB);
    pDevice->SetLightMapSource(pLightMapVB);
    pDevice->SetLightMap(pLightMap);
    pDevice->SetMaterial(M);

    if (bBatch)
    {
        pDevice->ResetMaterialOverrides();
        return true;
    }
    pDevice->SetMaterialOverriddenEmissive(I->GetOverriddenEmissive(i));
    pDevice->SetMaterialOverriddenAmbient(I->GetOverriddenAmbient(i));
    pDevice->SetMaterialOverriddenDiffuse(I->GetOverriddenDiffuse(i));
    pDevice->SetMaterialOverriddenSpecular(oSpecular);
    pDevice->SetMaterialOverriddenFresnel(I->GetOverriddenFresnel(i), I->GetOverriddenFresnelFactor(i));
    pDevice->SetMaterialOverriddenShininess(I->GetOverriddenShininess(i), I->GetOverriddenShininessFactor(i));
    pDevice->SetMaterialOverriddenBaseMap(I->GetOverriddenBaseMap(i), I->GetOverriddenBaseMapType(i));
    pDevice->SetMaterialOverriddenEffectMap(I->GetOverriddenEffectMap(i), I->GetOverriddenEffectMapType(i));
    pDevice->SetMaterialOverriddenNormalMap(I->GetOverriddenNormalMap(i), I->GetOverriddenNormalMapType(i));
    pDevice->SetMaterialOverriddenSpecularMap(I->GetOverriddenSpecularMap(i), I->GetOverriddenSpecularMapType(i));
    pDevice->SetMaterialOverriddenEffectIntensity(I->GetOverriddenEffectIntensity(i), I->GetOverriddenEffectIntensityFactor(i));
    // The instance's own normal-map intensity is not handed over: the screen-size fade takes its place
    pDevice->SetMaterialOverriddenNormalMapIntensity(0.0f, fNormalFade);
    pDevice->SetMaterialOverriddenOpacity(I->GetOverriddenOpacity(i), I->GetOverriddenOpacityFactor(i));
    pDevice->SetMaterialOverriddenAlphaRef(I->GetOverriddenAlphaRef(i), I->GetOverriddenAlphaRefFactor(i));
    pDevice->SetMaterialAdditionalBaseMapUVOffset(vUVOffset);
    pDevice->SetMaterialAdditionalBaseMapUVScale(vUVScale);
    pDevice->SetMaterialAdditionalBaseMapUVRotation(I->GetAdditionalBaseMapUVRotation(i));
    pDevice->SetMaterialAdditionalEffectMapUVOffset(I->GetAdditionalEffectMapUVOffset(i));
    pDevice->SetMaterialAdditionalEffectMapUVScale(I->GetAdditionalEffectMapUVScale(i));
    pDevice->SetMaterialAdditionalEffectMapUVRotation(I->GetAdditionalEffectMapUVRotation(i));
    return true;
}

void Renderer::DrawShapeOutline( const ShapeEntry &e, float fOpacity, bool bTransparent )
{
    pDevice->SetMaterial(pOutlineMaterial);
    const GFXColor oNone;
    pDevice->SetMaterialOverriddenEmissive(oNone);
    pDevice->SetMaterialOverriddenAmbient(oNone);
    pDevice->SetMaterialOverriddenDiffuse(oNone);
    pDevice->SetMaterialOverriddenSpecular(oNone);
    pDevice->SetMaterialOverriddenFresnel(oNone, 0.0f);
    pDevice->SetMaterialOverriddenShininess(0.0f, 0.0f);
    pDevice->SetMaterialOverriddenBaseMap(nullptr, 0);
    pDevice->SetMaterialOverriddenEffectMap(nullptr, 0);
    pDevice->SetMaterialOverriddenNormalMap(nullptr, 0);
    pDevice->SetMaterialOverriddenSpecularMap(nullptr, 0);
    if (bTransparent)
    {
        pDevice->SetMaterialOverriddenOpacity(0.0f, 0.0f);
        pDevice->SetMaterialOverriddenAlphaRef(0.0f, 0.0f);
    }
    if (pDevice->GetDriver() == kDriverWithoutWireframe) return;
    pDevice->Draw(true, true, GFXDevice::kDrawPassDefault, fOpacity, e.pMaterial->GetDepthBias() - 1.0f, 4.0f);
}

void Renderer::SubmitOcclusionQueries( Object *pCamera )
{
    const bool d = pOcclusionManager->IsDebugDrawEnabled();
    pDevice->SetColorBufferAcces(d, d, d, d);
    pDevice->SetDepthBufferAcces(true, d);
    pOcclusionManager->SetOccludeeMaxSize(pScene ? pScene->GetPotentiallyOccludedObjectMaxSize() : 0.0f);
    pOcclusionManager->SubmitQueries(pCamera ? pCamera->GetCameraAttributes() : nullptr);
    pDevice->SetColorBufferAcces(true, true, true, true);
    pDevice->SetDepthBufferAcces(true, true);
}

// No light, projector, override, source, material or skinning matrix outlives the shape draws
void Renderer::ResetShapeDrawState( )
{
    if (bBatchOpen || pCurrentBatchVB) ClearCurrentBatch();        // only after an entry that failed its set-up
    bBatchOpen = false;
    pDevice->RemoveAllLights();
    pDevice->RemoveAllProjectors();
    pDevice->ResetMaterialOverrides();
    pDevice->EnablePerPixelLighting(pDevice->GetCaps()->bFragmentPrograms);
    pDevice->SetVertexSource(nullptr);
    pDevice->SetIndexSource(nullptr);
    pDevice->SetColorSource(nullptr);
    pDevice->SetTangentSource(nullptr);
    pDevice->SetLightMapSource(nullptr);
    pDevice->SetLightMap(nullptr);
    pDevice->SetMaterial(nullptr);
    pDevice->RemoveAllSkinMatrices();
}

bool Renderer::DrawOpaqueShapeObjects( Object *pCamera, bool bFull )
{
    if (pDevice == nullptr) return true;
    if (IsFullDisplayMode(eDisplayMode))
    {
        pDevice->SetColorBufferAcces(true, true, true, true);
        pDevice->SetDepthBufferAcces(true, true);
        // Queries go once per full pass, after the dynamic occluders (sorted first) are in the depth buffer
        bool bSubmitted = !bFull || pOcclusionManager == nullptr;
        // Like shapes in a row (same programs and vertex streams) share one binding
        GFXDeviceContext *pContext = GFXDeviceContext::GetCurrent();
        GFXDeviceContext::KeepDrawBindings(pContext, true);
        ShapeEntry e;
        for (uint32_t k = 0; k < aOpaqueShapes.GetCount(); ++k)
        {
            const GFXMeshInstance *pInstance = static_cast<const GFXMeshInstance *>(aOpaqueShapes[k].pInstance);
            if (!bSubmitted && !(pInstance && pInstance->IsDynamicOccluder()))
            {
                SubmitOcclusionQueries(pCamera);
                bSubmitted = true;
            }
            if (!SetupShapeEntry(pCamera, aOpaqueShapes, k, false, e) || e.bMerged) continue;
            const float fOpacity = e.pInstance->GetOpacity();
            pDevice->Draw(false, false, GFXDevice::kDrawPassDefault, fOpacity, e.pMaterial->GetDepthBias(), 1.0f);
            if (e.pMaterial->UseOutline()) DrawShapeOutline(e, fOpacity, false);
            if (e.bClearBatch) ClearCurrentBatch();
        }
        if (!bSubmitted) SubmitOcclusionQueries(pCamera);
        GFXDeviceContext::KeepDrawBindings(pContext, false);
    }
    ResetShapeDrawState();
    return true;
}

bool Renderer::DrawTransparentShapeObjects( Object *pCamera, bool )
{
    if (pDevice == nullptr) return true;
    if (IsFullDisplayMode(eDisplayMode))
    {
        const GFXDevice::Caps &oCaps = *pDevice->GetCaps();
        pDevice->SetColorBufferAcces(true, true, true, true);
        pDevice->SetDepthBufferAcces(true, false);
        ShapeEntry e;
        for (uint32_t k = 0; k < aTransparentShapes.GetCount(); ++k)
        {
            if (!SetupShapeEntry(pCamera, aTransparentShapes, k, true, e) || e.bMerged) continue;
            const float fOpacity = e.pInstance->GetOpacity() * aTransparentShapes[k].fFade;
            const GFXMaterial *M = e.pMaterial;
            const bool bZShell = oCaps.bMultitexture && oCaps.bZShellPass && e.pVB && e.pVB->GetVertexCount() >= 8 &&
                                 M->UseZShellForTransparency() && M->UseDepthWrite();
            if (bZShell)
            {
                // Depth only, so that the colour pass shows the nearest layer of the shape alone
                pDevice->SetColorBufferAcces(false, false, false, false);
                pDevice->SetDepthBufferAcces(true, true);
                pDevice->EnableProjectors(false);
                pDevice->Draw(false, false, GFXDevice::DrawPass(1), fOpacity, M->GetDepthBias(), 1.0f);
                pDevice->EnableProjectors(e.bProjectors);
            }
            pDevice->SetColorBufferAcces(true, true, true, true);
            pDevice->SetDepthBufferAcces(true, M->UseDepthWrite() && !bZShell);
            pDevice->Draw(false, false, GFXDevice::kDrawPassDefault, fOpacity, M->GetDepthBias(), 1.0f);
            if (M->UseOutline()) DrawShapeOutline(e, fOpacity, true);
            if (e.bClearBatch) ClearCurrentBatch();
        }
    }
    ResetShapeDrawState();
    return true;
}

}} // namespace Corvane::EngineCore
