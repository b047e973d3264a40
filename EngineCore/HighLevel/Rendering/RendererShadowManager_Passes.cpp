// The caster and receiver passes of a shadow source: the casters drawn into the source's maps with
// the black caster material, then every receiver the source sees drawn again with the device's
// shadow program comparing against those maps.

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/LowLevel/Core/Sphere.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

// The view, inverse view and projection matrices of the device, put back when it goes
struct SavedMatrices
{
    // Reads the matrices at once, so an instance must be created before the pass sets its own. The
    // device pointer is borrowed and must outlive the object.
    explicit SavedMatrices( GFXDevice *p ) : d(p)
    {
        d->GetViewMatrix(&mView);
        d->GetViewMatrixInv(&mViewInv);
        d->GetProjMatrix(&mProj);
    }
    // Runs on each way out of the enclosing scope, early returns included. The saved inverse goes
    // back with the view, whereas the caster pass sets its views without one.
    ~SavedMatrices( )
    {
        d->SetViewMatrix(&mView, &mViewInv);
        d->SetProjMatrix(&mProj);
    }
    GFXDevice  *d;
    Matrix44    mView, mViewInv, mProj;
};

// Null when the object has no shape; p itself must not be null.
static GFXMeshInstance *MeshInstanceOf( const Object *p )
{
    ObjectShapeAttributes *pShape = p->GetShapeAttributes();
    return pShape ? pShape->GetMeshInstance() : nullptr;
}

// A perspective source has one map, index 0. The receivers are drawn only if the caster pass
// succeeded, as they would otherwise compare against a map that was not drawn for this source.
bool RendererShadowManager::PSM_Draw( uint32_t iSource )
{
    return DrawShadowCasters(iSource, 0) && DrawShadowReceivers(iSource);
}

// Draws every cascade's map first, then the receivers once, since a single receiver draw compares
// against all the maps. The result is that of the receiver pass alone.
bool RendererShadowManager::CSM_Draw( uint32_t iSource )
{
    GFXDevice *d = Device();
    GFXRenderTarget *pTarget = d->GetCurrentRenderTarget();
    const uint8_t n = aSources[iSource].iMapCount;
    if (d->bFramebufferRestore && pTarget != nullptr)
    {
        // The maps are drawn in the frame's corner: the frame is copied first and put back after
        const GFXViewport oSaved = *pTarget->GetViewport();
        SavedMatrices oMatrices(d);
        *pTarget->GetViewport() = GFXViewport(0.0f, 0.0f, 1.0f, 1.0f);
        pTarget->GetFSFXColorCopyTexture(true);
        for (uint8_t i = 0; i < n; ++i) DrawShadowCasters(iSource, i);
        pTarget->RestoreFramebufferColorFromCopyTexture();
        *pTarget->GetViewport() = oSaved;
    }
    else
    {
        for (uint8_t i = 0; i < n; ++i) DrawShadowCasters(iSource, i);
    }
    return DrawShadowReceivers(iSource);
}

// Leaves map iMap filled, either drawn directly or copied from the frame, and puts viewport and
// matrices back. It fails without a current render target. Caster material, colour mask and
// disabled fog are left set; DrawShadowReceivers sets its own.
bool RendererShadowManager::DrawShadowCasters( uint32_t iSource, uint8_t iMap )
{
    GFXDevice *d = Device();
    GFXRenderTarget *pTarget = d->GetCurrentRenderTarget();
    if (pTarget == nullptr) return false;
    const ShadowSource &s = aSources[iSource];
    const GFXDevice::Caps &c = *d->GetCaps();
    // Copied by value, because the viewport behind the pointer is overwritten below.
    const GFXViewport oSavedViewport = *pTarget->GetViewport();
    SavedMatrices oMatrices(d);

    // Without framebuffer objects the target is not even tried; if enabling it fails, the pass
    // falls back to drawing in the frame.
    bRenderingToTexture = c.bFramebufferObjects && d->EnableRenderToTexture(aShadowBufferTargets[iMap]);
    if (bRenderingToTexture) *pTarget->GetViewport() = GFXViewport(0.0f, 0.0f, 1.0f, 1.0f);
    else
    {
        // The map is drawn in the frame's corner, then copied
        const float w = std::clamp(float(iMapSizeInUse) / std::max<float>(pTarget->GetWidth(), 1.0f), 0.0f, 1.0f);
        // A 1024 map in a 1920 by 1080 frame takes about 0.533 of the width and 0.948 of the
        // height. In a frame smaller than the map the clamp gives 1, and the lower bound of 1
        // avoids dividing by zero.
        const float h = std::clamp(float(iMapSizeInUse) / std::max<float>(pTarget->GetHeight(), 1.0f), 0.0f, 1.0f);
        *pTarget->GetViewport() = GFXViewport(0.0f, 0.0f, w, h);
    }

    GFXTexture *pDepth = apShadowDepthMaps[iMap];
    // Chooses the clear, the colour mask and the copy target below. DrawShadowReceivers makes the
    // same test to pick the texture it binds, so the two must stay in step.
    const bool bDepthTexture = pDepth != nullptr && pDepth->IsRenderTarget();
    if (bDepthTexture)
    {
        d->Clear(false, true, true, true);
        d->SetColorBufferAcces(false, false, false, false);
    }
    else
    {
        // White leaves each texel that no caster covers at the largest value in every channel.
        GFXColor oWhite;
        oWhite.SetR8G8B8A8(0xFFFFFFFF);
        d->Clear(true, true, true, true, oWhite, true, true, true, true);
        d->SetColorBufferAcces(true, true, true, true);
        d->EnablePackedDepthOutput(true);                           // on only with fragment programs
    }
    d->SetDepthBufferAcces(true, true);
    d->SetViewMatrix(&s.amView[iMap], nullptr);
    d->SetProjMatrix(&s.amProjection[iMap]);
    d->SetMaterial(pCasterMaterial);
    d->ResetMaterialOverrides();

    // The former state is put back after the loop instead of being switched off, so a caller
    // already in a caster pass stays in it.
    const bool bWasCasterPass = d->IsShadowCasterPass();
    d->EnableShadowCasterPass(true);
    d->EnableFog(false);
    d->EnableOffscreenPass(c.bOffscreenDrawing);
    bool bResult = true;
    // The call stands before the old result, so one failing caster does not keep the rest from
    // being drawn.
    for (uint32_t i = 0; i < s.aCasters.GetCount(); ++i) bResult = DrawShadowCaster(iSource, iMap, s.aCasters[i]) && bResult;
    d->EnableShadowCasterPass(bWasCasterPass);
    d->EnableOffscreenPass(false);
    d->EnablePackedDepthOutput(false);

    // The copy is taken while the corner viewport is still set, before the saved one returns.
    if (bRenderingToTexture) d->DisableRenderToTexture();
    else                     pTarget->CopyToTexture(bDepthTexture ? pDepth : apShadowColorMaps[iMap]);
    *pTarget->GetViewport() = oSavedViewport;
    // The casters went into the frame itself, so its buffers are cleared before anything else is
    // drawn there. With bFramebufferRestore set, CSM_Draw puts the colour back from its copy
    // afterwards.
    if (!bRenderingToTexture)
    {
        d->SetupViewport(1.0f);
        d->Clear(true, true, true, false);
    }
    bRenderingToTexture = false;
    return bResult;
}

// Expects the view, projection, material and caster state set by DrawShadowCasters, and a non-null
// object. A caster that is culled or has no mesh counts as success.
bool RendererShadowManager::DrawShadowCaster( uint32_t iSource, uint8_t iMap, Object *pObject )
{
    const ShadowSource &s = aSources[iSource];
    if (!s.aoLightFrusta[iMap].IntersectFast(pObject->GetBoundingSphere()) || !s.aoLightFrusta[iMap].IntersectFast(pObject->GetBoundingBox()))
        return true;
    GFXDevice *d = Device();
    const Transform &t = pObject->GetTransform();
    d->SetModelMatrix(&t.GetGlobalMatrix(), &t.GetGlobalMatrixInv());
    // The index buffer is chosen by the caster's size in the camera's view, not the light's;
    // without camera attributes the size is taken as 1.
    const ObjectCameraAttributes *pCameraAttributes = pCamera ? pCamera->GetCameraAttributes() : nullptr;
    const float fScreenSize = pCameraAttributes ? pCameraAttributes->ComputeScreenSize(pObject->GetBoundingBox()) : 1.0f;
    GFXMeshInstance *I = MeshInstanceOf(pObject);
    GFXMesh *M = I ? I->GetMesh() : nullptr;
    if (M == nullptr || pCasterMaterial == nullptr) return true;
    GFXMaterial *C = pCasterMaterial;
    const float fTime = d->GetAnimTime();

    for (uint32_t i = 0; i < M->GetSubsetCount(); ++i)
    {
        const GFXMaterial *pMaterial = I->GetMaterial(i);
        if (i >= I->GetMaterialCount() || pMaterial == nullptr || !pMaterial->IsDynLightingShadowCaster()) continue;
        const float fFactor = I->GetOverriddenOpacityFactor(i);
        // The override is blended in by its factor: override 0.2 at factor 0.5 over a material
        // opacity of 1 gives 0.6 and is drawn, while override 0 at factor 1 gives 0 and casts
        // nothing.
        if (I->GetOverriddenOpacity(i) * fFactor + (1.0f - fFactor) * pMaterial->GetOpacity() <= 1e-6f) continue;
        GFXMeshSubset *S = M->GetSubsetAt(i);
        if (S == nullptr) continue;

        // Alpha-tested casters keep their cut-outs; alpha mode 2 and up casts a solid shadow
        GFXTexture *pTexture = nullptr;
        if (pMaterial->GetTextureEffectType() != 0)
        {
            // The instance's override wins; the material's own texture is the fallback.
            pTexture = I->GetOverriddenBaseMapTexture(i, fTime);
            if (pTexture == nullptr && pMaterial->HasEffectMap0Texture()) pTexture = pMaterial->GetEffectMap0Texture(fTime);
        }
        const bool bAlphaTest = pTexture != nullptr && pTexture->HasAlphaChannel() && pMaterial->GetEffectMap0AlphaMode() <= 1;
        float fAlphaRef = pMaterial->UseAlphaTest() ? pMaterial->GetAlphaRef() : 0.0f;
        // Same kind of blend for the alpha reference: material 0.5 with override 0.2 at factor
        // 0.25 gives 0.425.
        const float fRefFactor = I->GetOverriddenAlphaRefFactor(i);
        if (bAlphaTest && fRefFactor > 0.0f) fAlphaRef = I->GetOverriddenAlphaRef(i) * fRefFactor + fAlphaRef * (1.0f - fRefFactor);

        // One caster material serves all subsets, so each property is written in both cases; a
        // skipped one would keep the previous subset's value.
        C->SetUseAlphaTest(bAlphaTest);
        C->SetAlphaRef(fAlphaRef);
        C->SetDoubleSided(pMaterial->IsDoubleSided());
        C->SetEffectMap0Texture(bAlphaTest ? pTexture : nullptr);
        C->SetTextureEffectType(bAlphaTest ? 1 : 0);
        C->SetTextureFilteringMode(pMaterial->GetTextureFilteringMode());
        if (bAlphaTest && pMaterial->HasEffectMap0Modifier() && pMaterial->GetEffectMap0Modifier() != nullptr)
        {
            // Created once and then reused. The contents are copied so that the cut-outs follow
            // the texture mapping of the visible material.
            if (!C->HasEffectMap0Modifier()) C->CreateEffectMap0Modifier();
            if (C->GetEffectMap0Modifier() != nullptr) *C->GetEffectMap0Modifier() = *pMaterial->GetEffectMap0Modifier();
        }
        else if (GFXMaterial::TextureMappingModifier *pModifier = C->GetEffectMap0Modifier())
        {
            pModifier->iMappingType = 0;                            // kept, switched off
            pModifier->iAnimationBits = 0;
        }

        pRenderer->SetupSkinning(M, I, S);
        d->SetPrimitiveType(GFXDevice::PrimitiveType(S->GetPrimitiveType()));
        d->SetVertexSource(S->GetVB());
        d->SetIndexSource(I->ChooseIB(i, fScreenSize));
        // The caster material needs none of these streams, and those of an earlier draw would
        // otherwise stay bound.
        d->SetColorSource(nullptr);
        d->SetTangentSource(nullptr);
        d->SetLightMapSource(nullptr);
        d->SetLightMap(nullptr);
        d->Draw(false, false, GFXDevice::kDrawPassDefault, I->GetOpacity(), s.iMethod == ShadowSource::kMethodCascaded ? -2.0f : -1.0f, 1.0f);
        // The shared material drops the caster's texture as soon as the draw is done.
        C->SetEffectMap0Texture(nullptr);
    }
    return true;
}

// Must follow the caster passes of the same source, whose maps it reads. A source without
// receivers is not a failure.
bool RendererShadowManager::DrawShadowReceivers( uint32_t iSource )
{
    const ShadowSource &s = aSources[iSource];
    if (s.aReceiverDrawKeys.IsEmpty()) return true;
    GFXDevice *d = Device();
    uint8_t e = 0;
    for (; e < s.iMapCount && e < 4; ++e)
    {
        GFXTexture *pDepth = apShadowDepthMaps[e];
        if (pDepth != nullptr && pDepth->IsRenderTarget()) d->SetShadowDepthTexture(e, pDepth);
        else if (apShadowColorMaps[e] != nullptr)           d->SetShadowColorTexture(e, apShadowColorMaps[e]);
        d->SetShadowSplitDistance(e, s.afSplitDistances[e]);
    }
    // Continues from the first unused slot: with three maps, slots 0 to 2 are bound and slot 3 is
    // cleared of what an earlier source left.
    for (; e < 4; ++e)
    {
        d->SetShadowDepthTexture(e, nullptr);
        d->SetShadowColorTexture(e, nullptr);
    }
    d->SetShadowFadeDistance(fFadeDistance);
    d->SetShadowClipDistance(fClipDistance);
    d->SetShadowPCFSamples(iPCFSamplesInUse);
    d->SetShadowNormalAttenuation(bNormalAttenuation);
    d->SetMaterial(nullptr);
    d->SetColorSource(nullptr);
    d->SetTangentSource(nullptr);
    d->SetLightMapSource(nullptr);
    d->SetLightMap(nullptr);
    d->EnableFog(true);

    if (d->DrawShadowBegin(bSoftShadowsInUse))
    {
        // Soft shadows gather their term in the frame's alpha; hard ones darken the colour at once
        d->SetColorBufferAcces(!bSoftShadowsInUse, !bSoftShadowsInUse, !bSoftShadowsInUse, true);
        // The receivers are drawn over their own surfaces, so depth is used but not written.
        d->SetDepthBufferAcces(true, false);
        for (uint32_t i = 0; i < s.aReceiverDrawKeys.GetCount(); ++i) DrawShadowReceiver(iSource, s.aReceiverDrawKeys[i], false, false);
        d->DrawShadowEnd();
    }
    // Maps are indexed by cascade, not by source, so the next source draws into the same textures;
    // they must not stay bound for reading.
    for (uint8_t i = 0; i < 4; ++i)
    {
        d->SetShadowDepthTexture(i, nullptr);
        d->SetShadowColorTexture(i, nullptr);
    }
    return true;
}

// Looks up the draw stored by BuildShadowReceiversRenderInfos. It returns false when the entry or
// its subset is gone, and the caller simply goes on to the next key.
bool RendererShadowManager::DrawShadowReceiver( uint32_t iSource, uint32_t iKey, bool, bool )
{
    const RenderInfo *r = oReceiverDraws.Get(iKey);
    if (r == nullptr || r->pObject == nullptr || r->pInstance == nullptr) return false;
    const ShadowSource &s = aSources[iSource];
    GFXDevice *d = Device();
    const Object *pObject = r->pObject;
    GFXMeshInstance *I = static_cast<GFXMeshInstance *>(r->pInstance);
    GFXMesh *M = I->GetMesh();
    GFXMeshSubset *S = M && r->iSubset < M->GetSubsetCount() ? M->GetSubsetAt(r->iSubset) : nullptr;
    if (S == nullptr) return false;

    const Matrix44 &mGlobal = pObject->GetTransform().GetGlobalMatrix();
    d->SetModelMatrix(&mGlobal, &pObject->GetTransform().GetGlobalMatrixInv());
    for (uint8_t e = 0; e < s.iMapCount && e < 4; ++e)
    {
        // Takes model space through world and light clip space to map coordinates, so it is
        // rebuilt for each receiver and map.
        Matrix44 m = s.amTexture[e] * mGlobal;
        m.Transpose();
        d->SetShadowMatrix(e, &m);
    }
    pRenderer->SetupSkinning(M, I, S);
    d->SetPrimitiveType(GFXDevice::PrimitiveType(S->GetPrimitiveType()));
    d->SetVertexSource(S->GetVB());
    d->SetIndexSource(I->ChooseIB(r->iSubset, r->fScreenSize));

    const Sphere &oSphere = pObject->GetBoundingSphere();
    // Tests the far side of the sphere: with a fade distance of 80, a centre 75 away with radius
    // 10 reaches 85 and fades, while one 60 away reaches 70 and does not.
    const bool bFade = fFadeDistance < vCameraPosition.DistTo(oSphere.center) + oSphere.radius;
    // A perspective source is described by position and range, a cascaded one by direction alone;
    // both are in view space.
    if (s.iMethod == ShadowSource::kMethodPerspective) d->DrawShadow(false, nullptr, &s.vViewSpacePosition, s.fRange, fDepthBias, bFade);
    else                                               d->DrawShadow(false, &s.vViewSpaceDirection, nullptr, -1.0f, fDepthBias, bFade);
    return true;
}

}} // namespace Corvane::EngineCore
