// Terrain chunks, roads and the ocean inside a camera pass: the renderer chooses what to draw, sets
// the device state and hands the device its draws.

#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectReflectorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainChunkTree.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/Sphere.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXEntityAnchor.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderMap.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <algorithm>

namespace Corvane { namespace EngineCore {

// Placed in world space, all colour channels, the pass's height fog (or plain fog without it)
void Renderer::SetTerrainWorldState( )
{
    // The identity is its own inverse, so one matrix serves for both arguments.
    Matrix44 mIdentity;
    mIdentity.SetIdentity();
    pDevice->SetModelMatrix(&mIdentity, &mIdentity);
    pDevice->SetColorBufferAcces(true, true, true, true);
    // Exactly one of these two switches ends up on. Distance and modulated fog are not touched and
    // keep what the last draw set.
    pDevice->EnableFog(!bHeightFog);
    pDevice->EnableHeightFog(bHeightFog);
}

// Roads have no geometry of their own: only the state that the following draws expect.
bool Renderer::DrawTerrainRoads( Object *, bool )
{
    SetTerrainWorldState();
    return true;
}

// The flat display modes show the chunks' shapes only: untextured, lit from over the viewer's shoulder.
void Renderer::SetupTerrainFlatLook( const Object *pCamera )
{
    pDevice->RemoveAllLights();
    pDevice->RemoveAllProjectors();
    const Transform &t = pCamera->GetTransform();
    // The three parts are at right angles, so the sum has a length of about 1.22, and normalizing
    // gives about 0.82 against Z and 0.41 against each of X and Y. The light thus turns with the
    // camera.
    Vector3 v = -t.GetZAxis(Transform::kGlobalSpace) - t.GetXAxis(Transform::kGlobalSpace) * 0.5f - t.GetYAxis(Transform::kGlobalSpace) * 0.5f;
    v.Normalize();
    GFXColor c;
    c.SetR8G8B8A8(0x808080FF);
    // Kept in a member and not in a local, so that it is still there when the chunks are drawn
    // after this call returns.
    oTerrainFlatLight = GFXLight(GFXLight::kTypeDirectional, 0, v, 0.0f, c);
    pDevice->AddLight(&oTerrainFlatLight);                           // the device keeps the pointer
    c.SetR8G8B8A8(0x404044FF);
    pDevice->SetGlobalAmbient(c);
    // The light and the ambient colour are already set at this point; only the material part
    // depends on the material being there.
    if (pTerrainMaterial == nullptr) return;
    // Both looks write to the same material, so each one has to overwrite the pre-lighting,
    // colours and effect type that the other may have left.
    pTerrainMaterial->SetUsePerPixelDynLighting(false);
    pTerrainMaterial->SetPreLightingReceiver(false);
    c.SetR8G8B8A8(0x000000FF);
    pTerrainMaterial->SetEmissive(c);
    pTerrainMaterial->SetAmbient(c);
    pTerrainMaterial->SetSpecular(c);
    // With the other three colours black, this dark grey, 68 of 255, is what the directional light
    // shades.
    c.SetR8G8B8A8(0x444444FF);
    pTerrainMaterial->SetDiffuse(c);
    pTerrainMaterial->SetTextureEffectType(0);
}

// Display modes 0 and 3: the terrain's colours, its baked maps and light maps as pre-lighting.
void Renderer::SetupTerrainBakedLook( const Terrain *pTerrain )
{
    if (pTerrainMaterial == nullptr) return;
    // A starting value: DrawTerrainBase_BakedLayers sets it again for each chunk from the pass and
    // the terrain's own setting.
    pTerrainMaterial->SetUsePerPixelDynLighting(true);
    pTerrainMaterial->SetPreLightingReceiver(true);
    pTerrainMaterial->SetPreLightingType(GFXMaterial::kPreLightingTypeLightmap);
    // The normal map follows the coordinates of effect map 0, which holds the chunk's albedo, so
    // one mapping modifier places both maps.
    pTerrainMaterial->SetNormalMapUseEffectMap0UVs(true);
    pTerrainMaterial->SetEmissive(pTerrain->GetMaterialEmissive());
    pTerrainMaterial->SetAmbient(pTerrain->GetMaterialAmbient());
    pTerrainMaterial->SetDiffuse(pTerrain->GetMaterialDiffuse());
    pTerrainMaterial->SetSpecular(pTerrain->GetMaterialSpecular());
    pTerrainMaterial->SetShininess(0.5f);
    pTerrainMaterial->SetTextureEffectType(1);
    pTerrainMaterial->SetTextureAddressingMode(1);
    pTerrainMaterial->SetTextureFilteringMode(pTerrain->GetTextureFilteringMode());
}

// The fog of one chunk: with height fog only, a chunk lying wholly above the fog level is clear.
void Renderer::SetupTerrainChunkFog( const Box &oBox )
{
    // Without height fog the chunk's box plays no part, and the main switch simply follows
    // distance fog.
    if (!bHeightFog)
    {
        pDevice->EnableFog(bDistanceFog);
        pDevice->EnableHeightFog(false);
        pDevice->EnableDistanceFog(bDistanceFog);
        pDevice->EnableModulatedFog(false);
    }
    else if (bDistanceFog)
    {
        // Distance fog reaches chunks at any height, so the box is not tested here either. This is
        // the one case in which modulated fog can be on, as it needs both kinds.
        pDevice->EnableFog(true);
        pDevice->EnableHeightFog(true);
        pDevice->EnableDistanceFog(true);
        pDevice->EnableModulatedFog(bModulatedFog);
    }
    else
    {
        // With the fog level at 10, a chunk whose lowest point is 8 is fogged and one starting at
        // 12 is not. A chunk that starts exactly at the level stays clear.
        const bool bFogged = fHeightFogLevel > oBox.min.y;
        pDevice->EnableFog(bFogged);
        pDevice->EnableHeightFog(bFogged);
        pDevice->EnableDistanceFog(false);
        pDevice->EnableModulatedFog(false);
    }
}

// The chunk's part of the terrain texture: a neutral mapping when its scale is one (the offset
// then goes unused), otherwise the chunk's scale and offset, also for its light map.
void Renderer::SetupTerrainChunkMapping( const Vector2 &vOffset, const Vector2 &vScale, bool bLightMap )
{
    // The modifier has to exist before it is fetched; if it cannot be created, the chunk keeps the
    // mapping already in force.
    if (pTerrainMaterial == nullptr || !pTerrainMaterial->CreateEffectMap0Modifier()) return;
    GFXMaterial::TextureMappingModifier *m = pTerrainMaterial->GetEffectMap0Modifier();
    // The x scale alone decides. The light map's mapping is not set on this path, which relies on
    // the caller having put it back to neutral after the chunk before.
    if (Math::IsEqualEps(vScale.x, 1.0f, 1e-6f))
    {
        // The waves keep the values of an earlier chunk, which does no harm because a chunk with
        // another scale rewrites all four.
        m->iAnimationBits = 0;
        return;
    }
    m->iAnimationBits = 15;
    Wave *aWaves[4] = { &m->oScaleU, &m->oScaleV, &m->oTranslationU, &m->oTranslationV };
    const float aBases[4] = { vScale.x, vScale.y, vOffset.x, vOffset.y };
    for (uint32_t k = 0; k < 4; ++k)
    {
        // A constant wave does not move with time, so its base is the value used. A scale of
        // (0.25, 0.25) with an offset of (0.5, 0.75) gives the bases 0.25, 0.25, 0.5 and 0.75 in
        // this order.
        aWaves[k]->SetShapeType(Wave::kShapeTypeConstant);
        aWaves[k]->SetBase(aBases[k]);
    }
    // The light map is handed to the device and not to the material, so its mapping has to go
    // there as well.
    if (bLightMap) pDevice->SetLightMapMappingModifier(vOffset, vScale);
}

// The chunks the tree chose for this frame, each with its own maps, lights and fog.
bool Renderer::DrawTerrainBase_BakedLayers( Object *pCamera, bool bFull )
{
    Terrain *pTerrain = pScene ? pScene->GetTerrain() : nullptr;
    if (pTerrain == nullptr || pCamera == nullptr) return true;
    pDevice->SetColorBufferAcces(true, true, true, true);
    pDevice->SetDepthBufferAcces(true, true);
    // Terrain is not skinned, and matrices left by an earlier draw would deform it.
    pDevice->RemoveAllSkinMatrices();
    const bool bLightMaps = pTerrain->IsStaticLightingReceiver();
    const bool bDynamic = pTerrain->IsDynamicLightingReceiver();
    const bool bBaked = eDisplayMode == 0 || eDisplayMode == 3;
    if (bBaked) SetupTerrainBakedLook(pTerrain);
    else        SetupTerrainFlatLook(pCamera);
    // Bound once for all chunks. The loop then changes the maps and lighting of this same material
    // object between draws.
    pDevice->SetMaterial(pTerrainMaterial);

    const SceneSectorManager *pSectors = pScene->GetSectorManager();
    const Vector3 vCamera = pCamera->GetTransform().GetTranslation(Transform::kGlobalSpace);
    // Outside the area covered by the sector data the camera counts as being in no sector, and
    // kNone is what the visibility test below receives.
    const uint32_t iCameraSector = pSectors && pSectors->IsInValidPVSArea(vCamera) ? pSectors->FindSector(vCamera) : SceneSectorManager::kNone;
    ObjectCameraAttributes *pLens = pCamera->GetCameraAttributes();
    const TerrainChunkTree *pTree = pTerrain->GetChunkTree();
    for (uint32_t i = 0; i < pTree->GetActiveNodeCount(); ++i)
    {
        Object *pChunk = pTree->GetActiveNodeObjectAt(i);
        if (pChunk == nullptr) continue;
        // The sector test needs two indices and no geometry, so it comes before the frustum test
        // and the screen size.
        if (pSectors && !pSectors->AreSectorsMutuallyVisible(iCameraSector, pChunk->GetSector())) continue;
        if (!IsInFrustum(pChunk)) continue;
        // Used to choose the index buffer. A camera object without camera attributes gives 0 for
        // every chunk.
        const float fScreenSize = pLens ? pLens->ComputeScreenSize(pChunk->GetBoundingBox()) : 0.0f;
        ObjectShapeAttributes *pShape = pChunk->GetShapeAttributes();
        GFXMeshInstance *pInstance = pShape ? pShape->GetMeshInstance() : nullptr;
        GFXMesh *pMesh = pInstance ? pInstance->GetMesh() : nullptr;
        if (pMesh == nullptr) continue;
        // Reached after the visibility and mesh tests, so a chunk skipped above is not offered as
        // an occluder.
        if (pOcclusionManager) pOcclusionManager->AddOccluder(pLens, pChunk);

        Matrix44 mModel, mInverse;
        // A chunk is placed by its translation alone; a rotation or scale on its object does not
        // enter the matrix.
        mModel.CreateTranslation(pChunk->GetTransform().GetTranslation(Transform::kGlobalSpace));
        mInverse = mModel;
        mInverse.Invert();
        pDevice->SetModelMatrix(&mModel, &mInverse);
        SetupTerrainChunkFog(pChunk->GetBoundingBox());

        GFXTexture *pLightMap = pTree->GetActiveNodeLightMapAt(i);
        // Lights and projectors are chosen chunk by chunk in the baked look only. The flat look
        // set its single light before the loop, and clearing it here would leave the chunks unlit.
        if (bBaked)
        {
            pDevice->RemoveAllLights();
            if (bDynamic) SetupLighting(pChunk->GetBoundingBox());
            pDevice->RemoveAllProjectors();
            if (SetupProjectors(pChunk->GetBoundingBox())) pDevice->EnableProjectors(true);
            if (pTerrainMaterial)
            {
                pTerrainMaterial->SetEffectMap0Texture(pTree->GetActiveNodeAlbedoMapAt(i));
                pTerrainMaterial->SetNormalMapTexture(pTree->GetActiveNodeNormalMapAt(i));
            }
            // The light map is mapped only if the terrain takes static lighting and this chunk has
            // a map.
            SetupTerrainChunkMapping(pTree->GetActiveNodeUVOffsetAt(i), pTree->GetActiveNodeUVScaleAt(i), bLightMaps && pLightMap);
        }
        // Applies to both looks and replaces what they set: per-pixel lighting needs a full pass
        // as well as the terrain's consent.
        if (pTerrainMaterial) pTerrainMaterial->SetUsePerPixelDynLighting(bFull && pTerrain->UsePerPixelDynamicLighting());

        // Read after the chunk's normal map has been assigned above, since the answer can differ
        // from chunk to chunk.
        const bool bNormalMap = pTerrainMaterial && pTerrainMaterial->HasNormalMap();
        for (uint32_t k = 0; k < pMesh->GetSubsetCount(); ++k)
        {
            GFXMeshSubset *pSubset = pMesh->GetSubsetAt(k);
            // Built the first time a normal-mapped chunk is drawn and found ready afterwards, so
            // the cost falls on that first draw.
            if (bNormalMap && !pSubset->HasTangentSpace()) pSubset->BuildTangentSpace();
            GFXVertexBuffer *pVB = pSubset->GetVB();
            pDevice->SetPrimitiveType(GFXDevice::PrimitiveType(pSubset->GetPrimitiveType()));
            pDevice->SetVertexSource(pVB);
            pDevice->SetIndexSource(pSubset->ChooseIB(fScreenSize));
            pDevice->SetColorSource(nullptr);
            pDevice->SetTangentSource(pSubset->GetTangentSpaceVB());
            // The light map coordinates lie in the chunk's own vertex buffer, so the same buffer
            // is bound a second time as their source.
            pDevice->SetLightMapSource(pLightMap ? pVB : nullptr);
            pDevice->SetLightMap(pLightMap);
            // Display mode 1 draws the chunks in wireframe.
            pDevice->Draw(eDisplayMode == 1, false, GFXDevice::kDrawPassDefault, 1.0f, 0.0f, 1.0f);
        }
        // Back to neutral after each chunk, because a following chunk with a scale of one does not
        // set the mapping itself, and later draws would inherit it.
        if (bLightMaps) pDevice->SetLightMapMappingModifier(Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
    }
    // The material outlives the pass and should not keep pointing at the maps of the last chunk
    // drawn.
    if (pTerrainMaterial)
    {
        pTerrainMaterial->SetEffectMap0Texture(nullptr);
        pTerrainMaterial->SetNormalMapTexture(nullptr);
    }
    return true;
}

// One model layer: subset by subset, each over the layer's drawn anchors from the last one down.
void Renderer::DrawTerrainVegetationModels( Object *pCamera, const ObjectModel *pModel, const GFXEntityAnchor *pAnchors, uint32_t n )
{
    const Object *pObject = pModel ? pModel->GetDefaultObject() : nullptr;
    // A model whose root object is not a shape has no mesh to repeat over the anchors.
    if (pObject == nullptr || (pObject->GetType() & Object::kTypeShape) == 0) return;
    ObjectShapeAttributes *pShape = pObject->GetShapeAttributes();
    GFXMeshInstance *pInstance = pShape ? pShape->GetMeshInstance() : nullptr;
    GFXMesh *pMesh = pInstance ? pInstance->GetMesh() : nullptr;
    if (pMesh == nullptr) return;
    const ObjectCameraAttributes *pLens = pCamera ? pCamera->GetCameraAttributes() : nullptr;
    const bool bInterleaved = pDevice->GetCaps()->bInterleaveAtLoad;
    const Sphere &oMeshSphere = pMesh->GetBoundingSphere();
    const float r = oMeshSphere.GetRadius();
    // With subsets outside and anchors inside, material and streams are set once per subset: 2
    // subsets over 100 anchors take 2 material changes for 200 draws.
    for (uint32_t j = 0; j < pMesh->GetSubsetCount(); ++j)
    {
        GFXMeshSubset *pSubset = pMesh->GetSubsetAt(j);
        GFXMaterial *pMaterial = pInstance->GetMaterial(j);
        if (pMaterial == nullptr) pMaterial = pDefaultMaterial;
        // Set once per subset and not per anchor, so all copies of the model share one pose.
        SetupSkinning(pMesh, pInstance, pSubset);
        if (pMaterial && pMaterial->HasNormalMap() && !pSubset->HasTangentSpace()) pSubset->BuildTangentSpace();
        pDevice->SetMaterial(pMaterial);
        pDevice->SetVertexSource(bInterleaved ? pInstance->GetRuntimeInterleavedVB(j) : pSubset->GetVB());
        pDevice->SetPrimitiveType(GFXDevice::PrimitiveType(pSubset->GetPrimitiveType()));
        pDevice->SetColorSource(nullptr);
        pDevice->SetTangentSource(nullptr);                          // built tangents are not handed over
        pDevice->SetLightMapSource(nullptr);
        pDevice->SetLightMap(nullptr);
        // The test comes before the decrement, so k runs from n - 1 down to 0 without wrapping.
        // With n at 0 the body is not entered and the null anchor pointer is never read.
        for (uint32_t k = n; k-- > 0; )
        {
            const Matrix44 &A = pAnchors[k].oMatrix;
            const float *a = static_cast<const float *>(A);
            // Elements 12 to 14 hold the anchor's position and 15 its w. An anchor at (10, 0, 5)
            // with w of 1 and a mesh centre of (0, 2, 0) gives (10, 2, 5). The anchor's rotation
            // and scale are left out, as they are for the radius.
            const Vector3 c = Vector3(a[12], a[13], a[14]) * Math::InvIfNotNull(a[15]) + oMeshSphere.GetCenter();
            const float fScreenSize = pLens ? pLens->ComputeScreenSize(Sphere(c, r)) : 0.0f;
            Matrix44 mInverse = A;
            mInverse.Invert();
            pDevice->SetModelMatrix(&A, &mInverse);
            // Lights and projectors are looked up with a box as long as the radius along Z and
            // without width: a radius of 2 around z = 5 spans 4 to 6.
            const Box oBox(Vector3(c.x, c.y, c.z - r * 0.5f), Vector3(c.x, c.y, c.z + r * 0.5f));
            pDevice->RemoveAllLights();
            if (pMaterial && pMaterial->IsDynLightingReceiver()) SetupLighting(oBox);
            pDevice->RemoveAllProjectors();
            if (SetupProjectors(oBox)) pDevice->EnableProjectors(true);
            // Chosen per anchor, so near and far copies of one subset can use different levels of
            // detail.
            pDevice->SetIndexSource(pSubset->ChooseIB(fScreenSize));
            pDevice->Draw(false, false, GFXDevice::kDrawPassDefault, pInstance->GetOpacity(), 0.0f, 1.0f);
        }
    }
}

// The anchors the terrain chose this frame: the last ones of each layer, up to its maximum.
bool Renderer::DrawTerrainVegetation( Object *pCamera, bool )
{
    // Set even when there is no vegetation to draw, so that the draws that follow find the same
    // state in either case.
    SetTerrainWorldState();
    Terrain *pTerrain = pScene ? pScene->GetTerrain() : nullptr;
    if (pTerrain == nullptr || pTerrain->GetVegetationLayerCount() == 0) return true;
    // The flat terrain look puts its own ambient colour on the device, so the scene's colour has
    // to be restored before plants are lit.
    pDevice->SetGlobalAmbient(pScene->GetAmbientColor());
    for (uint32_t l = 0; l < pTerrain->GetVegetationLayerCount(); ++l)
    {
        if (!pTerrain->IsVegetationLayerEnabledAt(l)) continue;
        if (bReflectionPass && !pTerrain->IsVegetationLayerReflectableAt(l)) continue;
        if (bRefractionPass && !pTerrain->IsVegetationLayerRefractableAt(l)) continue;
        const Array<GFXEntityAnchor, kMemTerrain> &aAnchors = pTerrain->GetVegetationLayerVisibleAnchors(l);
        const uint32_t c = aAnchors.GetCount();
        const uint32_t n = std::min(c, pTerrain->GetVegetationLayerMaxVisibleAnchorsAt(l));
        // With 1000 anchors and a maximum of 300, the range starts at index 700. When n is 0 that
        // index would lie past the end, hence the null pointer.
        const GFXEntityAnchor *pFirst = n > 0 ? &aAnchors[c - n] : nullptr;
        const uint8_t iType = pTerrain->GetVegetationLayerTypeAt(l);
        if (iType == 0)
        {
            pDevice->SetDepthBufferAcces(true, true);
            // Set again for every grass layer, because a model layer drawn before it leaves the
            // matrix of its last anchor on the device.
            Matrix44 mIdentity;
            mIdentity.SetIdentity();
            pDevice->SetModelMatrix(&mIdentity, &mIdentity);
            // A refused begin moves on to the next layer without an end. Once begun, the grass
            // pass is closed even if no anchor was drawn.
            if (!pDevice->DrawGrassBegin()) continue;
            if (n > 0)
                pDevice->DrawGrass(pFirst, n, pTerrain->GetVegetationLayerGrassTextureAt(l), pTerrain->GetVegetationLayerGrassAlphaReferenceAt(l),
                                   pTerrain->GetVegetationLayerGrassWindAmplitudeAt(l), pTerrain->GetVegetationLayerGrassWindSpeedAt(l),
                                   pTerrain->GetVegetationLayerGrassTextureFilteringModeAt(l));
            pDevice->DrawGrassEnd();
        }
        else if (iType == 1)
        {
            pDevice->SetDepthBufferAcces(true, true);
            DrawTerrainVegetationModels(pCamera, pTerrain->GetVegetationLayerMeshModelAt(l), pFirst, n);
        }
    }
    return true;
}

bool Renderer::DrawTerrainBase( Object *pCamera, bool bFull )
{
    return DrawTerrainBase_BakedLayers(pCamera, bFull);
}

bool Renderer::DrawTerrainBase_TiledLayers( Object *, bool )
{
    return true;
}

// Passes a null map through as a null texture, so callers need not test for one.
static GFXTexture *ColorTextureOf( const GFXRenderMap *p )
{
    return p ? p->GetColorTexture() : nullptr;
}

// The ocean is drawn by the main view only; reflections and refractions do not see it.
bool Renderer::DrawOcean( Object *pCamera, bool )
{
    if (bReflectionPass || bRefractionPass || pScene == nullptr) return true;
    GFXMeshInstance *pInstance = pScene->GetOceanMeshInstance();
    if (pInstance == nullptr) return true;

    // Scrolling offsets grow with the animation time, so that the maps move steadily
    const float t = pDevice->GetAnimTime();
    pDevice->SetColorBufferAcces(true, true, true, true);
    pDevice->SetDepthBufferAcces(true, true);
    // The mesh may be skinned, but its subsets add their joints later, one by one, in
    // SetupSkinning.
    pDevice->RemoveAllSkinMatrices();

    const bool bReceiveFog = pScene->GetOceanReceiveFog();
    // The scene's receive-fog setting acts through this main switch and the material's fog flag;
    // the three below follow the pass alone.
    pDevice->EnableFog(bReceiveFog && (bHeightFog || bDistanceFog));
    pDevice->EnableHeightFog(bHeightFog);
    pDevice->EnableDistanceFog(bDistanceFog);
    pDevice->EnableModulatedFog(bModulatedFog && bHeightFog && bDistanceFog);

    const Vector3 &vOrigin = pScene->GetOceanOrigin();
    Matrix44 mModel, mInverse;
    mModel.CreateTranslation(vOrigin);
    // The inverse of a translation is the opposite translation, so no general matrix inversion is
    // needed.
    mInverse.CreateTranslation(-vOrigin);
    pDevice->SetModelMatrix(&mModel, &mInverse);
    // The offset comes from the absolute time and is not accumulated, so a skipped frame causes no
    // drift: a speed of 0.1 at time 20 gives 2.
    const Vector2 vNormalScroll = pScene->GetOceanNormalMapScrollingSpeed() * t;
    const Vector2 vFoamScroll = pScene->GetOceanFoamMapScrollingSpeed() * t;
    // The water takes no dynamic lights and no projectors, so those of earlier draws are removed
    // and none are added.
    pDevice->RemoveAllLights();
    pDevice->RemoveAllProjectors();

    if (pOceanMaterial)
    {
        GFXColor c;
        pOceanMaterial->SetTextureEffectType(0);
        c.SetR8G8B8A8(0x000000FF);
        pOceanMaterial->SetEmissive(c);
        pOceanMaterial->SetAmbient(c);
        c.SetR8G8B8A8(0x808080FF);
        pOceanMaterial->SetDiffuse(c);
        pOceanMaterial->SetSpecular(c);
        pOceanMaterial->SetUseDepthWrite(true);
        pOceanMaterial->SetPreLightingReceiver(true);
        pOceanMaterial->SetPreLightingType(GFXMaterial::kPreLightingTypeVertexColors);
        pOceanMaterial->SetEffectMap0AlphaMode(3);
        // The material ignores fog when the scene's density is practically zero, whatever the
        // switches above say.
        pOceanMaterial->SetUseFog(bReceiveFog && pScene->GetFogDensity() > 1e-6f);
    }
    pDevice->SetMaterial(pOceanMaterial);

    const Object *pReflector = pScene->GetOceanReflector();
    const ObjectReflectorAttributes *pMaps = pReflector ? pReflector->GetReflectorAttributes() : nullptr;
    // Both maps are optional: without a reflector, or with a map missing, a null texture goes to
    // the device.
    GFXTexture *pReflection = pMaps ? ColorTextureOf(pMaps->GetReflectionRenderMap()) : nullptr;
    GFXTexture *pRefraction = pMaps ? ColorTextureOf(pMaps->GetRefractionRenderMap()) : nullptr;
    GFXTexture *pDepth = nullptr;
    bool bFrameBufferRefraction = false;
    const float fDepthAttenuation = pScene->GetOceanDepthAttenuationFactor();
    GFXRenderTarget *pTarget = pDevice->GetCurrentRenderTarget();
    // The depth copy is requested only when something will use it, either attenuation by depth or
    // refraction taken from the framebuffer.
    if (pDevice->GetCaps()->bDepthEffects && pTarget && (fDepthAttenuation > 1e-6f || pScene->GetOceanUseFramebufferForRefraction()))
    {
        pDepth = pTarget->GetFSFXDepthCopyTexture(false);
        if (pDepth && pScene->GetOceanUseFramebufferForRefraction())
        {
            // Replaces the reflector's refraction map, and is tried only once the depth copy was
            // obtained. The flag tells the device which of the two sources pRefraction comes from.
            pRefraction = pTarget->GetFSFXColorCopyTexture(true);
            bFrameBufferRefraction = pRefraction != nullptr;
        }
    }

    GFXMesh *pMesh = pInstance->GetMesh();
    if (pMesh == nullptr) return true;
    // The camera object must carry camera attributes here, as the clip distances are read from
    // them for every subset.
    const ObjectCameraAttributes *pLens = pCamera->GetCameraAttributes();
    for (uint32_t i = 0; i < pMesh->GetSubsetCount(); ++i)
    {
        const GFXMeshSubset *pSubset = pMesh->GetSubsetAt(i);
        GFXVertexBuffer *pVB = pSubset->GetVB();
        SetupSkinning(pMesh, pInstance, pSubset);
        pDevice->SetPrimitiveType(GFXDevice::PrimitiveType(pSubset->GetPrimitiveType()));
        pDevice->SetVertexSource(pVB);
        // A fixed screen size of 1 keeps the choice of detail independent of the camera's
        // distance.
        pDevice->SetIndexSource(pSubset->ChooseIB(1.0f));
        // The material's pre-lighting was set to vertex colours above; they are taken from the
        // vertex buffer itself when it has them.
        pDevice->SetColorSource(pVB && pVB->HasColorInfos() ? pVB : nullptr);
        pDevice->SetTangentSource(nullptr);
        pDevice->SetLightMapSource(nullptr);
        pDevice->SetLightMap(nullptr);
        // The clip distances accompany the depth copy because stored depth can be turned into a
        // distance only with the range it was written for. The last argument asks for wireframe in
        // display mode 1.
        pDevice->DrawOcean(pDepth, fDepthAttenuation, pLens->GetClipMin(), pLens->GetClipMax(), bFrameBufferRefraction,
                           pScene->GetOceanUnderwaterFogColor(), pScene->GetOceanUnderwaterFogDensity(), pScene->GetOceanReflectionColor(),
                           pReflection, pRefraction, pScene->GetOceanNormalMap(), vNormalScroll, pScene->GetOceanNormalMapTiling(),
                           pScene->GetOceanFoamMap(), vFoamScroll, pScene->GetOceanFoamMapTiling(), pScene->GetOceanWavesAmplitude(),
                           pScene->GetOceanReflectionNoiseScale(), pScene->GetOceanRefractionNoiseScale(), pScene->GetOceanFresnelPower(),
                           pScene->GetOceanFresnelBias(), pScene->GetOceanFullReflectionDistance(), eDisplayMode == 1);
    }
    pInstance->UpdateRenderingTime();
    return true;
}

}} // namespace Corvane::EngineCore
