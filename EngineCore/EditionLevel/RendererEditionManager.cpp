/*
 * Draws the editing layer over a finished view: Draw runs a fixed sequence of steps and hands each
 * to a drawer, while this code keeps the resources, callbacks and device state they share. The
 * constructor builds meshes and materials from the kernel's factory before a renderer is known;
 * SetRenderer then gives access to the device. Each Draw stores the scene in pScene, which
 * SetupDefaultLight and DrawToolPass read back instead of taking it as an argument. Order carries
 * meaning: callbacks queue drawings that Flush draws later in the same call, and the tool pass
 * clears depth between the scene helpers and what follows. AttachToRenderers supplies the
 * functions through which renderers create and destroy their manager.
 */
#include "EngineCore/EditionLevel/RendererEditionManager.h"
#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceJournal.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshGenerator.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

namespace Corvane { namespace EngineCore {

namespace {

// Opaque black: colours are packed as 0xRRGGBBAA, so the low byte is the alpha.
constexpr uint32_t kBlack = 0x000000FFu;
constexpr uint32_t kDisplayModeWithoutOverlay = 3;
// Bits of the scene's display-filter mask, tested in step 7 of Draw; a mask of 0x01800000 turns on
// both overlays.
constexpr uint32_t kFilterBitSectors = 0x00800000u;
constexpr uint32_t kFilterBitTags = 0x01000000u;

// Unpacks a colour constant: 0x804000FF gives red 0x80, green 0x40, blue 0 and alpha 0xFF.
GFXColor Color( uint32_t i )
{
    GFXColor c;
    c.SetR8G8B8A8(i);
    return c;
}

// Emissive, diffuse and specular of materials 0 to 18 (19, the query material, keeps its defaults)
struct MaterialColors { uint32_t iEmissive, iDiffuse, iSpecular; };
// Colours come in pairs: the even index carries the colour as diffuse, so it needs light, and the
// next odd index carries it as emissive, so it shows without any. Orange is 10 under light and 11
// on its own. Nine pairs and the single black at 18 fill the 19 entries; the drawers pick
// materials by index, so the order is part of the contract.
constexpr MaterialColors kMaterialColors[RendererEditionManager::kMaterialCount - 1] = {
    { kBlack, 0x800000FFu, kBlack }, { 0x800000FFu, kBlack, kBlack },     // red
    { kBlack, 0x008000FFu, kBlack }, { 0x008000FFu, kBlack, kBlack },     // green
    { kBlack, 0x000080FFu, kBlack }, { 0x000080FFu, kBlack, kBlack },     // blue
    { kBlack, 0x808000FFu, kBlack }, { 0x808000FFu, kBlack, kBlack },     // yellow
    { kBlack, 0x008080FFu, kBlack }, { 0x008080FFu, kBlack, kBlack },     // cyan
    { kBlack, 0x804000FFu, kBlack }, { 0x804000FFu, kBlack, kBlack },     // orange
    { kBlack, 0x800080FFu, kBlack }, { 0x800080FFu, kBlack, kBlack },     // purple
    { kBlack, 0x808080FFu, kBlack }, { 0x808080FFu, kBlack, kBlack },     // grey
    { kBlack, 0x404040FFu, kBlack }, { 0x404040FFu, kBlack, kBlack },     // dark grey
    { kBlack, kBlack, kBlack },                                           // black
};

// A new subset of the mesh filled by the generator; a subset that cannot be made is taken out again
template<class F> void AddSubset( GFXMesh *pMesh, F &&fGenerate )
{
    // A mesh that could not be made arrives as null and is passed over, which lets
    // CreateInternalResources hand on the result of NewMesh untested.
    if (pMesh == nullptr) return;
    GFXMeshSubset *s = pMesh->CreateSubset();
    if (s == nullptr) return;
    // The subset just created is taken to be the last one, hence count - 1. Removing it keeps an
    // empty subset out of the mesh, but the next one added then takes its index.
    if (!fGenerate(s)) pMesh->DestroySubsetAt(pMesh->GetSubsetCount() - 1);
}

} // namespace

// pRenderer is still null here, so GetDevice gives null and nothing called from the constructor
// may depend on the device.
RendererEditionManager::RendererEditionManager( )
{
    // The default light is set up by each frame; until then it is no light at all
    oDefaultLight.iType = 0;
    oDefaultLight.oColor.SetR8G8B8A8(0);
    CreateInternalResources();
}

RendererEditionManager::~RendererEditionManager( )
{
    // The order matters at the resources: DestroyInternalResources walks aTemporaryVertexBuffers
    // to release each buffer, so that array must not be emptied before it has run.
    DiscardAllDrawQueries();
    DestroyInternalResources();
    aPrepareDrawCallbacks.RemoveAll(true);
    aCallbacksInWalk.RemoveAll(true);
    aDrawnSectors.RemoveAll(true);
    aNavPoints.RemoveAll(true);
    aNavPasses.RemoveAll(true);
    aDrawQueries3D.RemoveAll(true);
    aDrawQueries2D.RemoveAll(true);
    aQueryTexts.RemoveAll(true);
    aTemporaryVertexBuffers.RemoveAll(true);
}

GFXDevice *RendererEditionManager::GetDevice( ) const
{
    // Null until SetRenderer has been called, so callers test the result before using the device.
    return pRenderer ? pRenderer->GetDevice() : nullptr;
}

// Step markers let a journal of the device show where each step of the overlay begins; they cost one
// test of the journal pointer otherwise.
void RendererEditionManager::MarkStep( const char *pStep )
{
    if (GFXDeviceJournal::pActive == nullptr) [[likely]] return;
    // Report takes this variable as an argument; its value is not read afterwards.
    int64_t iAnswer = 0;
    GFXDeviceJournal::Report("Edition", iAnswer, pStep);
}

// ---------------------------------------------------------------------------------------------------
// Internal resources

GFXMesh *RendererEditionManager::NewMesh( ) const
{
    ResourceFactory *f = Kernel::GetInstance()->pResourceFactory;
    // The cast keeps a null from the factory null, so a missing factory and a failed creation look
    // the same to the caller.
    return f ? static_cast<GFXMesh *>(f->CreateTemporaryResource(Resource::kTypeMesh)) : nullptr;
}

GFXMaterial *RendererEditionManager::NewMaterial( uint32_t iEmissive, uint32_t iDiffuse, uint32_t iSpecular ) const
{
    ResourceFactory *f = Kernel::GetInstance()->pResourceFactory;
    GFXMaterial *m = f ? static_cast<GFXMaterial *>(f->CreateTemporaryResource(Resource::kTypeMaterial)) : nullptr;
    // Without a material there is nothing to colour; the null goes into aMaterials, and
    // GetMaterial passes it on to the drawers.
    if (m == nullptr) return nullptr;
    m->SetEmissive(Color(iEmissive));
    m->SetDiffuse(Color(iDiffuse));
    m->SetSpecular(Color(iSpecular));
    return m;
}

// Every mesh and material pointer is overwritten without a release, so a rebuild has to go through
// DestroyInternalResources first. A mesh or material that fails does not stop the ones after it.
void RendererEditionManager::CreateInternalResources( )
{
    GFXMeshGenerator &g = *GFXMeshGenerator::GetInstance();
    const Vector3 vO(0.0f, 0.0f, 0.0f), vZ(0.0f, 0.0f, 1.0f), vUnit(1.0f, 1.0f, 1.0f);
    // Each of these helpers returns a function that AddSubset runs on the subset it has just
    // created, so the shape is described here but generated there.
    auto Box = [&]( const Vector3 &vSize, const Vector3 &vCentre ) { return [&g, vSize, vCentre]( GFXMeshSubset *s ) { return g.GenerateBox(s, vSize, vCentre); }; };
    // The sizes are captured by value because r, l and the other by-value parameters are gone once
    // the helper has returned, before AddSubset calls the function.
    auto Cylinder = [&]( float r, float l, const Vector3 &vAxis, const Vector3 &vBase, uint8_t iSeg, uint8_t iRings, bool b0, bool b1 )
    { return [=, &g]( GFXMeshSubset *s ) { return g.GenerateCylinder(s, r, l, vAxis, vBase, iSeg, iRings, b0, b1); }; };
    auto Cone = [&]( float r, float l, const Vector3 &vAxis, const Vector3 &vBase, uint8_t iSeg, uint8_t iRings, bool bCap )
    { return [=, &g]( GFXMeshSubset *s ) { return g.GenerateCone(s, r, l, vAxis, vBase, iSeg, iRings, bCap); }; };
    auto Sphere = [&]( const Vector3 &vCentre, float r, uint8_t iSeg ) { return [=, &g]( GFXMeshSubset *s ) { return g.GenerateSphere(s, vCentre, r, iSeg); }; };

    // The unit box is built three times, for pHelperBoxMesh, pUnitBoxMesh and pBoxMesh. They are
    // separate resources, each with its own release; sharing one pointer among them would release
    // it three times.
    pHelperBoxMesh = NewMesh();
    AddSubset(pHelperBoxMesh, Box(vUnit, vO));
    pCameraMesh = NewMesh();
    if (pCameraMesh) g.GenerateCameraGizmo(pCameraMesh);
    pUnitBoxMesh = NewMesh();
    AddSubset(pUnitBoxMesh, Box(vUnit, vO));
    // The shaft runs 0.7 along Z and the head starts there with a length of 0.3, so the arrow is 1
    // long and scales directly to a wanted length. Subset 0 is the shaft and 1 the head.
    pArrowMesh = NewMesh();
    AddSubset(pArrowMesh, Cylinder(0.05f, 0.7f, vZ, vO, 8, 2, true, true));
    AddSubset(pArrowMesh, Cone(0.8f, 0.3f, vZ, Vector3(0.0f, 0.0f, 0.7f), 6, 1, true));
    pDownConeMesh = NewMesh();
    AddSubset(pDownConeMesh, Cone(0.8f, 0.3f, Vector3(0.0f, -1.0f, 0.0f), vO, 6, 1, true));
    pSphereMesh = NewMesh();
    AddSubset(pSphereMesh, Sphere(vO, 1.0f, 20));
    // The box is centred on the end of the 0.8 shaft; changing the shaft length means moving the
    // centre with it.
    pScaleHandleMesh = NewMesh();
    AddSubset(pScaleHandleMesh, Cylinder(0.05f, 0.8f, vZ, vO, 8, 2, true, true));
    AddSubset(pScaleHandleMesh, Box(Vector3(1.5f, 1.5f, 0.15f), Vector3(0.0f, 0.0f, 0.8f)));
    // The ball sits on the end of the 0.8 shaft and, with its radius of 0.1, reaches 0.9 from the
    // origin.
    pRotationHandleMesh = NewMesh();
    AddSubset(pRotationHandleMesh, Cylinder(0.005f, 0.8f, vZ, vO, 8, 2, true, true));
    AddSubset(pRotationHandleMesh, Sphere(Vector3(0.0f, 0.0f, 0.8f), 0.1f, 20));
    pCircleMesh = NewMesh();
    AddSubset(pCircleMesh, [&g]( GFXMeshSubset *s ) { return g.GenerateCircle(s, 1.0f); });
    pCrossMesh = NewMesh();
    AddSubset(pCrossMesh, [&g]( GFXMeshSubset *s ) { return g.GenerateCross(s, 1.0f); });
    pLineMesh = NewMesh();
    AddSubset(pLineMesh, [&g]( GFXMeshSubset *s ) { return g.GenerateLine(s, 1.0f); });
    pCylinderMesh = NewMesh();
    AddSubset(pCylinderMesh, Cylinder(1.0f, 1.0f, vZ, vO, 8, 2, true, true));
    pDiskMesh = NewMesh();
    AddSubset(pDiskMesh, [&g]( GFXMeshSubset *s ) { return g.GenerateDisk(s, 1.0f); });
    pConeMesh = NewMesh();
    AddSubset(pConeMesh, Cone(1.0f, 1.0f, vZ, vO, 6, 1, true));
    pBoxMesh = NewMesh();
    AddSubset(pBoxMesh, Box(vUnit, vO));
    pBoxCornersMesh = NewMesh();
    AddSubset(pBoxCornersMesh, [&g, vUnit, vO]( GFXMeshSubset *s ) { return g.GenerateBoxCorners(s, vUnit, vO); });
    // A cone of four segments has four flat sides, which makes the pyramid; the last argument
    // leaves its base open.
    pPyramidMesh = NewMesh();
    AddSubset(pPyramidMesh, Cone(1.0f, 1.0f, vZ, vO, 4, 1, false));

    // The bound i + 1 < kMaterialCount stops at 18, the last entry of the colour table; index 19
    // has no row there and is made separately below.
    for (uint32_t i = 0; i + 1 < kMaterialCount; ++i)
        aMaterials[i] = NewMaterial(kMaterialColors[i].iEmissive, kMaterialColors[i].iDiffuse, kMaterialColors[i].iSpecular);
    ResourceFactory *f = Kernel::GetInstance()->pResourceFactory;
    // Made without NewMaterial, since that would set colours, while this one is recoloured for
    // each query anyway.
    aMaterials[kQueryMaterial] = f ? static_cast<GFXMaterial *>(f->CreateTemporaryResource(Resource::kTypeMaterial)) : nullptr;
}

// The pointers are nulled as their resources go (a second call, or the destructor after a call,
// would otherwise release them twice).
void RendererEditionManager::DestroyInternalResources( )
{
    // The list holds the addresses of the members, so the null written below reaches the members
    // themselves. A mesh added to the class has to be added here too, or it is never released.
    for (GFXMesh **pp : { &pHelperBoxMesh, &pCameraMesh, &pUnitBoxMesh, &pArrowMesh, &pDownConeMesh, &pSphereMesh, &pScaleHandleMesh,
                          &pRotationHandleMesh, &pCircleMesh, &pCrossMesh, &pLineMesh, &pCylinderMesh, &pDiskMesh, &pConeMesh, &pBoxMesh,
                          &pBoxCornersMesh, &pPyramidMesh })
    {
        if (*pp) (*pp)->Release();
        *pp = nullptr;
    }
    for (GFXMaterial *&m : aMaterials)
    {
        if (m) m->Release();
        m = nullptr;
    }
    for (GFXVertexBuffer *v : aTemporaryVertexBuffers)
        if (v) v->Release();
    // Emptying the array does for the buffers what nulling does for the meshes: a second call
    // finds nothing left to release.
    aTemporaryVertexBuffers.RemoveAll(true);
}

// ---------------------------------------------------------------------------------------------------
// Prepare-draw callbacks

void RendererEditionManager::RegisterPrepareDrawCallback( PrepareDrawCallback pCallback, void *pUserData, uint8_t iPriority )
{
    // The count stands for "no place found yet": if no entry has a lower priority, the new one
    // goes to the end.
    uint32_t iAt = aPrepareDrawCallbacks.GetCount();
    for (uint32_t i = 0; i < aPrepareDrawCallbacks.GetCount(); ++i)
    {
        const PrepareDrawCallbackInfo &o = aPrepareDrawCallbacks[i];
        // A pair already in the list is left as it is, even when the new priority differs; to
        // change a priority, unregister first. The loop runs to the end because the same pair may
        // stand beyond the insertion place.
        if (o.pCallback == pCallback && o.pUserData == pUserData) return;
        // Only the first entry of lower priority sets the place, so equal priorities keep their
        // order of registration. With 9, 5, 5, 1 in the list, a new 5 goes to index 3, after both
        // others.
        if (o.iPriority < iPriority && iAt == aPrepareDrawCallbacks.GetCount()) iAt = i;
    }
    PrepareDrawCallbackInfo o;
    o.pCallback = pCallback;
    o.pUserData = pUserData;
    o.iPriority = iPriority;
    aPrepareDrawCallbacks.InsertAt(iAt, o);
}

void RendererEditionManager::UnregisterPrepareDrawCallback( PrepareDrawCallback pCallback, void *pUserData )
{
    for (uint32_t i = 0; i < aPrepareDrawCallbacks.GetCount(); ++i)
        if (aPrepareDrawCallbacks[i].pCallback == pCallback && aPrepareDrawCallbacks[i].pUserData == pUserData)
        {
            // Registration refuses duplicates, so the first match is the only one, and the loop
            // ends before it could use an index that the removal has shifted.
            aPrepareDrawCallbacks.RemoveAt(i);
            return;
        }
}

// The walk runs over a copy of the list as it stood when the step began: a callback that registers or
// unregisters changes the next frame, and no entry is skipped, repeated or read after it moved.
void RendererEditionManager::CallPrepareDrawCallbacks( )
{
    MarkStep("PrepareDrawCallbacks");
    aCallbacksInWalk.RemoveAll(false);
    aCallbacksInWalk.Append(aPrepareDrawCallbacks);
    for (uint32_t i = 0; i < aCallbacksInWalk.GetCount(); ++i)
    {
        // An entry unregistered by an earlier callback of this walk is still called, so whatever
        // its pUserData points to must live until the walk is over.
        const PrepareDrawCallbackInfo o = aCallbacksInWalk[i];
        if (o.pCallback) o.pCallback(this, o.pUserData);
    }
    aCallbacksInWalk.RemoveAll(false);
}

// ---------------------------------------------------------------------------------------------------
// Shared helpers

void RendererEditionManager::SetupDefaultLight( )
{
    GFXDevice *d = GetDevice();
    // Without a scene or a device nothing changes: the device keeps its lights and oDefaultLight
    // its last values.
    if (pScene == nullptr || d == nullptr) return;
    // All lights of the view are dropped, so the drawers that follow are lit by the default light
    // alone.
    d->RemoveAllLights();
    Vector3 vX(1.0f, 0.0f, 0.0f), vY(0.0f, 1.0f, 0.0f), vZ(0.0f, 0.0f, 1.0f);
    if (const Object *c = pScene->GetActiveCamera())
    {
        vX = c->GetTransform().GetXAxis(Transform::kGlobalSpace);
        vY = c->GetTransform().GetYAxis(Transform::kGlobalSpace);
        vZ = c->GetTransform().GetZAxis(Transform::kGlobalSpace);
    }
    oDefaultLight.iType = GFXLight::kTypeDirectional;
    oDefaultLight.oColor.SetR8G8B8A8(0xFFFFFFFFu);
    // The light follows the camera and shines from its +X, +Y, +Z side, so shapes stay shaded from
    // any viewpoint. With world axes the sum is (-0.5, -0.5, -1), of length about 1.22, which
    // normalizes to about (-0.41, -0.41, -0.82).
    oDefaultLight.vDirection = (-vZ - vX * 0.5f - vY * 0.5f).Normalize();
    d->AddLight(&oDefaultLight);
    d->SetGlobalAmbient(Color(kBlack));
}

float RendererEditionManager::ComputeGlobalSize( Object *pCamera, const Vector3 &vPoint, float fSize ) const
{
    const ObjectCameraAttributes *a = pCamera ? pCamera->GetCameraAttributes() : nullptr;
    if (a == nullptr) return 0.0f;
    // Growing the size with the distance cancels the shrinking of perspective, so a shape keeps
    // its size on screen. With a coefficient of 0.5 and fSize 0.1, a point 10 away gives 0.5 and
    // one 20 away gives 1.
    return pCamera->GetTransform().GetTranslation(Transform::kGlobalSpace).DistTo(vPoint) * a->GetCoef2dTo3d() * fSize;
}

// ---------------------------------------------------------------------------------------------------
// The overlay

void RendererEditionManager::ResetDeviceState( )
{
    // Overrides, skinning, projectors and fog left by the view would otherwise carry over into the
    // first helpers drawn.
    GFXDevice *d = GetDevice();
    if (d == nullptr) return;
    d->SetColorBufferAcces(true, true, true, true);
    d->SetDepthBufferAcces(true, true);
    d->SetMaterialOverriddenOpacity(0.0f, 0.0f);
    d->SetMaterialOverriddenAlphaRef(0.0f, 0.0f);
    d->RemoveAllSkinMatrices();
    d->RemoveAllProjectors();
    d->EnableFog(false);
}

// The one false return comes before pScene is replaced and before Flush, so in display mode 3
// GetScene still gives the earlier scene and queued queries stay queued.
bool RendererEditionManager::Draw( Scene *pNewScene, Object *pCamera )
{
    // 1. Nothing in display mode 3
    if (pRenderer && uint32_t(pRenderer->GetDisplayMode()) == kDisplayModeWithoutOverlay) return false;

    // 2. The scene and its editing state. Without an editing state (or a scene) only what needs
    // none runs: the state reset, the callbacks and the flush of their queries.
    pScene = pNewScene;
    SceneEditionManager *pEdition = pScene ? pScene->GetEditionManager() : nullptr;
    if (pEdition) pEdition->ComputeToolScale();

    // 3. Device state
    MarkStep("ResetDeviceState");
    ResetDeviceState();
    if (pEdition == nullptr)
    {
        // Callbacks go before the flush, so what they queue appears in this frame and not in the
        // next.
        CallPrepareDrawCallbacks();
        Flush();
        return true;
    }

    // 4. Helpers per object kind; the passes that need the camera are skipped without one
    if (pCamera)
    {
        MarkStep("DrawColliderObjects");    DrawColliderObjects(pCamera, pScene);
        MarkStep("DrawReflectorObjects");   DrawReflectorObjects(pCamera, pScene);
    }
    // From here the passes take only the scene, so they run without a camera as well.
    MarkStep("DrawNavMesh");                DrawNavMesh(pScene);
    MarkStep("DrawTerrainGizmos");          DrawTerrainGizmos(pScene);
    MarkStep("DrawCameraObjects");          DrawCameraObjects(pScene);
    MarkStep("DrawHelperObjects");          DrawHelperObjects(pScene);
    MarkStep("DrawLightObjects");           DrawLightObjects(pScene);
    MarkStep("DrawSensorObjects");          DrawSensorObjects(pScene);
    MarkStep("DrawGroupObjects");           DrawGroupObjects(pScene);
    MarkStep("DrawOccluderObjects");        DrawOccluderObjects(pScene);
    MarkStep("DrawSfxObjects");             DrawSfxObjects(pScene);
    MarkStep("DrawProjectorObjects");       DrawProjectorObjects(pScene);

    // 5. Overlays of the selected objects, from the first selected item on
    const SceneEditionManager::SelectionItem oFirst = pEdition->GetFirstSelectedItem(SceneEditionManager::kItemObject, false);
    // An empty selection gives a null item, and the loop below is then not entered.
    Object *pSelected = oFirst.IsNull() ? nullptr : pScene->GetObjectWithID(oFirst.iKey);
    for (; pSelected != nullptr; pSelected = pEdition->GetNextSelectedObject(pSelected, SceneEditionManager::kAllTypes, false))
    {
        MarkStep("DrawSelectedObject");
        // Unlike in step 4, pCamera is not tested here, so DrawSelectedObject must cope with null.
        DrawSelectedObject(pCamera, pSelected);
    }

    // 6. Prepare-draw callbacks
    CallPrepareDrawCallbacks();

    // 7. Scene overlays under their display-filter bits
    const uint32_t iFilterMask = pEdition->GetDisplayFilterMask();
    if (iFilterMask & kFilterBitSectors) { MarkStep("DrawSectors"); DrawSectors(pScene); }
    if (iFilterMask & kFilterBitTags)    { MarkStep("DrawObjectTags"); DrawObjectTags(pScene); }

    // 8. The transform tool, over the scene
    DrawToolPass(pEdition);

    // 9. Measure and paint
    MarkStep("DrawMeasureDistance");        DrawMeasureDistance(pScene);
    // Once the tool pass has cleared the depth, the scene can no longer hide anything drawn after
    // it, the queries included.
    MarkStep("DrawPaintTool");              DrawPaintTool(pScene);

    // 10. Queries, after every direct drawing above
    Flush();

    // 11. Screen overlays, over the queries
    MarkStep("DrawSelectionRectangle");     DrawSelectionRectangle(pScene);
    // The flush is over: a query queued from here on waits for the next Draw.
    MarkStep("DrawInfoBox");                DrawInfoBox(pScene);
    MarkStep("DrawBottomLeftAxis");         DrawBottomLeftAxis(pScene);
    return true;
}

// The tool is drawn over the scene: depth and stencil are cleared first. Road points under the road
// point filter, else the last selected object (never the active camera) under an object filter.
bool RendererEditionManager::PrepareToolPass( SceneEditionManager *pEdition, float &fScale, uint8_t &iSelectedAxis, bool abAxes[3] )
{
    MarkStep("PrepareToolPass");
    if (GFXDevice *d = GetDevice())
    {
        d->SetupViewport(1.0f);
        // Depth and stencil go but the colours stay, so the tool lands on top of the finished
        // image while its own parts still hide one another.
        d->Clear(false, true, true, false);
    }
    // Worked out again although Draw has done so once, since drawers and callbacks have run in
    // between.
    pEdition->ComputeToolScale();
    fScale = pEdition->GetToolScale();
    iSelectedAxis = pEdition->GetToolSelectedAxis();
    // Axes are numbered from 1 in the edition manager and from 0 in the array: abAxes[0] holds
    // axis 1.
    for (uint8_t i = 0; i < 3; ++i) abAxes[i] = pEdition->IsAxisEnabled(uint8_t(i + 1));
    return true;
}

// Relies on pScene being set, which holds because Draw calls it only with an editing state
// obtained from that scene. At most one tool is drawn per frame.
void RendererEditionManager::DrawToolPass( SceneEditionManager *pEdition )
{
    float fScale = 1.0f;
    uint8_t iAxis = 0;
    bool abAxes[3] = { };
    Quaternion qIdentity;
    qIdentity.SetNeutral();
    const int32_t iFilter = int32_t(pEdition->GetSelectionFilter());
    const uint32_t iMode = uint32_t(pEdition->GetToolMode());

    if (iFilter == SceneEditionManager::kFilterTerrainRoadPoints && pScene->GetTerrain() != nullptr &&
        pEdition->GetSelectedItemCount(SceneEditionManager::kItemTerrainRoadPoint) != 0)
    {
        PrepareToolPass(pEdition, fScale, iAxis, abAxes);
        // Road points can only be moved. In the other modes no tool appears, but depth and stencil
        // have been cleared by then.
        if (iMode != 1) return;
        const Vector3 v = pEdition->GetSelectedItemPosition(pEdition->GetLastSelectedItem(SceneEditionManager::kItemTerrainRoadPoint, false));
        MarkStep("DrawTranslationTool");
        // Points have no rotation of their own, so the handles follow the world axes; all three
        // are on, whatever abAxes says.
        DrawTranslationTool(v, qIdentity, fScale, iAxis, true, true, true);
        return;
    }
    // Filters below 10 count as object filters.
    if (iFilter >= 10) return;
    const SceneEditionManager::SelectionItem oLast = pEdition->GetLastSelectedItem(SceneEditionManager::kItemObject, false);
    Object *o = oLast.IsNull() ? nullptr : pScene->GetObjectWithID(oLast.iKey);
    // Leaving here, before PrepareToolPass, keeps the scene's depth for the steps that follow.
    if (o == nullptr || o == pScene->GetActiveCamera()) return;

    PrepareToolPass(pEdition, fScale, iAxis, abAxes);
    const Vector3 vPosition = o->GetTransform().GetTranslation(Transform::kGlobalSpace);
    const Quaternion qRotation = o->GetTransform().GetRotation(Transform::kGlobalSpace);
    switch (iMode)
    {
    case 1:
        // The gravity tool gets the identity rotation, so its handles follow the world axes
        // whatever the axis mode.
        if (uint32_t(pEdition->GetToolOption()) == 1)
        {
            MarkStep("DrawGravityTool");
            DrawGravityTool(vPosition, qIdentity, fScale, iAxis, abAxes[0], abAxes[1], abAxes[2]);
        }
        else
        {
            MarkStep("DrawTranslationTool");
            // Axis mode 0 lines the handles up with the world, any other with the object. Rotation
            // and scale below take the object's rotation in every case.
            DrawTranslationTool(vPosition, uint32_t(pEdition->GetTranslationToolAxisMode()) == 0 ? qIdentity : qRotation, fScale, iAxis,
                                abAxes[0], abAxes[1], abAxes[2]);
        }
        break;
    case 2:
        MarkStep("DrawRotationTool");
        DrawRotationTool(vPosition, qRotation, fScale, iAxis, abAxes[0], abAxes[1], abAxes[2]);
        break;
    case 3:
        MarkStep("DrawScaleTool");
        DrawScaleTool(vPosition, qRotation, fScale, iAxis, abAxes[0], abAxes[1], abAxes[2]);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Attachment to renderers

void RendererEditionManager::AttachToRenderers( )
{
    Renderer::EditionHooks o;
    // The lambdas capture nothing, so they can serve as plain function pointers. The manager is
    // fully built before it learns its renderer, and a failed allocation is returned as null.
    o.pCreate = []( Renderer *pRenderer ) -> RendererEditionManager * {
        RendererEditionManager *p = Memory::New<RendererEditionManager>();
        if (p) p->SetRenderer(pRenderer);
        return p;
    };
    // Pairs with the Memory::New above: what one allocates, the other must free.
    o.pDestroy = []( RendererEditionManager *p ) { Memory::Delete(p); };
    Renderer::SetEditionHooks(o);
}

}} // namespace Corvane::EngineCore
