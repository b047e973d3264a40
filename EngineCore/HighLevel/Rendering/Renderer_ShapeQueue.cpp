// Draw queues of a camera pass: every drawable subset of every visible shape becomes an opaque or a
// transparent entry, every curve a curve entry; the opaque and transparent queues are then sorted.

#include "EngineCore/HighLevel/Rendering/Renderer.h"

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

namespace Corvane { namespace EngineCore {

// Fills and orders the queues that the draw methods later walk. SortShapeObjects empties the three
// arrays, then goes once over the visible shapes, working out one eye distance, one screen size
// and one fade per shape for its entries to share. For each subset it picks the buffer and
// material, drops what cannot be seen or drawn, and asks IsBatchable whether neighbours may be
// merged. Sorting comes last, because batching joins entries that follow each other in the queue.
// The entries hold plain pointers, so the objects, materials and curves must outlive the draws.
float Renderer::ComputeObjectFade( const Object *pObject )
{
    // The first object up the parent chain that clips by distance, starting with the object
    // itself, decides alone. Fades of higher ancestors are not multiplied in.
    for (const Object *p = pObject; p; p = p->GetParent())
        if (p->UseDistanceClipping()) return p->GetDistanceClippingFadeOpacity();
    return 1.0f;
}

bool Renderer::IsBatchable( GFXMeshInstance *pInstance, uint32_t i, const GFXVertexBuffer *pVB, const GFXMaterial *pMaterial, float fFade )
{
    // The caller has already dropped null buffers. A buffer of exactly kBatchVertexLimit vertices
    // still passes.
    if (pVB->GetVertexCount() > kBatchVertexLimit) return false;
    const uint32_t f = pVB->GetVertexFormat();
    if (f != 1 && f != 15 && f != 17 && f != 18) return false;
    if (pMaterial->IsDynLightingReceiver() || pMaterial->GetTextureEffectType() == 10) return false;
    if (const Resource *n = pMaterial->GetNormalMapSource())
        if (n->GetType() == Resource::kTypeTexture || n->GetType() == Resource::kTypeTextureClip) return false;
    if (pInstance->HasLightMap(i)) return false;
    // A batch is drawn with its material overrides reset, so an instance's own overrides would be
    // lost. Flags within 0x1800 are tolerated: 0x0800 leaves 0 after the mask, while 0x0801 leaves
    // 1 and refuses the subset.
    if (pInstance->HasOverriddenMaterialParameters() &&
        ((pInstance->GetOverriddenMaterialParameterFlags(i).GetBits() & ~uint16_t(0x1800)) != 0 || pMaterial->HasEffectMap0Modifier())) return false;
    if (pInstance->HasSkinningData() || pMaterial->UseLocalSpaceTexGen()) return false;
    // The test for joining a batch compares instance opacities but not fades, so a fading entry
    // has to be kept out here.
    return fFade > 0.999999f;
}

void Renderer::SortShapeObjects( Object *pCamera )
{
    // Emptied before the early return, so that a pass without device or camera cannot draw the
    // entries of the pass before.
    aOpaqueShapes.RemoveAll(false);
    aTransparentShapes.RemoveAll(false);
    aCurves.RemoveAll(false);
    if (pDevice == nullptr || pCamera == nullptr) return;
    const ObjectCameraAttributes *pCam = pCamera->GetCameraAttributes();
    const float fAnimTime = pDevice->GetAnimTime();
    const bool bInterleaved = pDevice->GetCaps()->bInterleaveAtLoad;
    const Vector3 vEye = pCamera->GetTransform().GetTranslation(Transform::kGlobalSpace);

    for (Object *pObject : aVisibleShapes)
    {
        ObjectShapeAttributes *pShape = pObject->GetShapeAttributes();
        if (pShape == nullptr) continue;
        GFXMeshInstance *pInstance = pShape->GetMeshInstance();
        GFXMesh *pMesh = pInstance ? pInstance->GetMesh() : nullptr;
        const uint32_t nCurves = pShape->GetCurveCount();
        if (pMesh == nullptr && nCurves == 0) continue;

        // Each difference is a float before it is squared (no fused arithmetic)
        const Vector3 &c = pObject->GetBoundingSphere().GetCenter();
        const float dx = c.x - vEye.x, dy = c.y - vEye.y, dz = c.z - vEye.z;
        // Left squared, since this gives the same order without a square root: an offset of (3, 4,
        // 0) is stored as 25.
        const float fDistance = dx * dx + dy * dy + dz * dz;
        const float fScreenSize = pCam ? pCam->ComputeScreenSize(pObject->GetBoundingBox()) : 0.0f;
        const float fFade = ComputeObjectFade(pObject);

        if (pMesh)
        {
            // The subset's own bounds do not tell where joints or a turn towards the camera will
            // put its vertices, so such subsets rely on the object being visible.
            const bool bNoSubsetTest = pInstance->HasSkinningData() ||
                (pInstance->GetRenderOptions() & (GFXMeshInstance::kRenderOptionPointBillboard | GFXMeshInstance::kRenderOptionAxisBillboard)) != 0;
            for (uint32_t i = 0; i < pMesh->GetSubsetCount(); ++i)
            {
                const GFXMeshSubset *pSubset = pMesh->GetSubsetAt(i);
                if (pSubset == nullptr) continue;
                GFXMaterial *pMaterial = pInstance->GetMaterial(i);
                const GFXTexture *pBase = pInstance->GetOverriddenBaseMapTexture(i, fAnimTime);
                // The same choice as in SetupShapeEntry, so the format and vertex count tested
                // here belong to the buffer that is drawn.
                const GFXVertexBuffer *pVB = bInterleaved ? pInstance->GetRuntimeInterleavedVB(i) : pSubset->GetVB();
                if (pVB == nullptr || pVB->GetVertexCount() == 0) continue;
                if (!bNoSubsetTest && !IsInFrustum(pSubset, pObject->GetTransform())) continue;
                if (pMaterial == nullptr) pMaterial = pDefaultMaterial;
                if (pMaterial == nullptr) continue;
                if (pInstance->HasRuntimeDynamicIBs() && pInstance->HasRuntimeDynamicIB(i) && fScreenSize >= 1.0f)
                {
                    if (!pInstance->UpdateRuntimeDynamicIB(i, oFrustum, &pObject->GetTransform().GetGlobalMatrixInv())) continue;
                    // The refill leaves only the indices in view: none left, nothing to draw.
                    const GFXIndexBuffer *pIB = pInstance->GetRuntimeDynamicIB(i);
                    if (pIB == nullptr || pIB->GetUsableIndexCount() == 0) continue;
                }
                const bool bBatchable = IsBatchable(pInstance, i, pVB, pMaterial, fFade);
                // A fade of 0.5 on an opacity of 1 gives 0.5, hence transparent. An overridden
                // opacity counts once its factor is above zero.
                const bool bOpaque = fFade * pInstance->GetOpacity() >= 0.999999f && !pMaterial->UseColorOrAlphaBlending() &&
                    !(pBase && pBase->HasAlphaChannel()) &&
                    !(pInstance->HasOverriddenMaterialParameters() && pInstance->GetOverriddenOpacityFactor(i) > 1e-6f &&
                      pInstance->GetOverriddenOpacity(i) < 0.999999f);
                // The 256 lifts dynamic occluders ahead of the rest, 3 becoming 259, because the
                // occlusion queries are submitted at the first opaque entry that is not one.
                const uint16_t iPriority = uint16_t(pMaterial->GetPriority() + ((bOpaque && pInstance->IsDynamicOccluder()) ? 256 : 0));
                const RenderInfo e(pObject, pInstance, uint8_t(pVB->GetVertexFormat()), i, pMaterial, iPriority, fDistance, fScreenSize,
                                   fFade, bBatchable, pInstance->HasColorVB(i));
                (bOpaque ? aOpaqueShapes : aTransparentShapes).Add(e);
            }
        }
        for (uint32_t k = 0; k < nCurves; ++k)
            aCurves.Add(RenderInfo(pObject, &pShape->GetCurveAt(k), fScreenSize, fFade));
    }

    if (pDevice->GetCaps()->bMaterialFirstSort) RenderInfo::SortMaterialFirst(aOpaqueShapes.GetData(), aOpaqueShapes.GetCount());
    else                                        RenderInfo::SortDistanceFirst(aOpaqueShapes.GetData(), aOpaqueShapes.GetCount());
    // Blending depends on what is already in the colour buffer, so this order does not follow the
    // device's sorting preference.
    RenderInfo::SortBackToFront(aTransparentShapes.GetData(), aTransparentShapes.GetCount());
}

}} // namespace Corvane::EngineCore
