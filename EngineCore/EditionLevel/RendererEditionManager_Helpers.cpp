// Helper shapes per object kind and overlays of the selected objects, called from Draw (steps 4 and 5).
// Every drawer that changes a material's opacity or depth writes puts them back before it returns.
#include "EngineCore/EditionLevel/RendererEditionManager.h"
#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectColliderAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectOccluderAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectProjectorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSfxAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneObjectIterator.h"
#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Frustum.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/Plane.h"
#include "EngineCore/LowLevel/Core/Sphere.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "EngineCore/LowLevel/Graphics/GFXSkinningData.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystem.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrailInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrailSegment.h"

#include <algorithm>
#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

// Display-filter bits of the passes and of the selected-object overlays
constexpr uint32_t kFilterHelpers    = 0x00000001u;
// A pass runs when its bit is set in the mask that PassEnabled reads from the scene's edition
// manager. The bit is tested again on each call, so a filter change takes effect on the next draw
// with nothing to refresh here.
constexpr uint32_t kFilterCameras    = 0x00000002u;
constexpr uint32_t kFilterGroups     = 0x00000004u;
constexpr uint32_t kFilterLights     = 0x00000008u;
constexpr uint32_t kFilterSfx        = 0x00000010u;
constexpr uint32_t kFilterSensors    = 0x00000040u;
constexpr uint32_t kFilterOccluders  = 0x00000080u;
constexpr uint32_t kFilterColliders  = 0x00000100u;
constexpr uint32_t kFilterReflectors = 0x00000200u;
constexpr uint32_t kFilterProjectors = 0x00000400u;
// The bones, joint names and bounds bits belong to no pass. DrawSelectedObject tests them for one
// selected object at a time, and DrawObjectSkeleton tests the first two again to tell bones from
// names.
constexpr uint32_t kFilterBones      = 0x00020000u;
constexpr uint32_t kFilterJointNames = 0x00040000u;
constexpr uint32_t kFilterBounds     = 0x00080000u;
// A quarter turn in radians, used to stand the circle mesh up in its other two planes.
constexpr float kHalfPi = 1.57079632679489661923f;

// Materials of the internal table
constexpr uint32_t kMaterialGreen  = 3;
// These are indices for GetMaterial. Several drawers share one entry, for instance blue for
// particle effects and bounding spheres, or yellow for helper boxes and dynamic lights, so an
// opacity left changed by one drawer would show up in another.
constexpr uint32_t kMaterialBlue   = 5;
constexpr uint32_t kMaterialYellow = 7;
constexpr uint32_t kMaterialCyan   = 9;
constexpr uint32_t kMaterialOrange = 11;
constexpr uint32_t kMaterialPurple = 13;
constexpr uint32_t kMaterialGrey   = 18;

// Unpacks a colour with red in the highest byte and alpha in the lowest: 0xFF404088 is red 255,
// green 64, blue 64 and alpha 136, a little over half opaque.
GFXColor Color( uint32_t i )
{
    GFXColor c;
    c.SetR8G8B8A8(i);
    return c;
}

// An exact opacity byte (the material keeps opacities as bytes; the middle of a step truncates to it)
void SetOpacityByte( GFXMaterial *m, uint8_t i )  { m->SetOpacity((float(i) + 0.5f) / 255.0f); }

// Position and rotation are read without the object's scale. Drawers use them for shapes whose
// size must not follow the object, and take the global matrix or GetScale where it must.
Vector3 GlobalPosition( const Object *o )     { return o->GetTransform().GetTranslation(Transform::kGlobalSpace); }
Quaternion GlobalRotation( const Object *o )  { return o->GetTransform().GetRotation(Transform::kGlobalSpace); }

// For shapes that stay aligned with the world axes however the object is turned, such as spheres
// and attractor crosses.
Quaternion Identity( )
{
    Quaternion q;
    q.SetNeutral();
    return q;
}

// The twelve edges of a box of eight corners numbered by bits (x: 1, y: 2, z: 4)
constexpr uint8_t kBoxEdges[12][2] = {
    { 0, 1 }, { 1, 3 }, { 3, 2 }, { 2, 0 },     // first face
    { 4, 5 }, { 5, 7 }, { 7, 6 }, { 6, 4 },     // opposite face
    { 0, 4 }, { 1, 5 }, { 2, 6 }, { 3, 7 },     // joining edges
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// Shared pieces of the drawers

// The device set-up of every pass: colour writes, depth tested but not written, no skinning
void RendererEditionManager::SetupHelperPass( ) const
{
    GFXDevice *d = GetDevice();
    if (d == nullptr) return;
    d->SetColorBufferAcces(true, true, true, true);
    // Helper shapes are mostly translucent and overlap each other. With depth writes off, the one
    // drawn first does not hide those behind it, while the depth test still lets the scene cover
    // them.
    d->SetDepthBufferAcces(true, false);
    // Helper meshes are not skinned, so matrices left from a skinned mesh must not be applied to
    // them.
    d->RemoveAllSkinMatrices();
}

// A pass's objects through its drawer: visible with a visible parent, in the renderer's view, and not
// the active camera unless the pass says so
template<class F> void RendererEditionManager::VisitObjects( Scene *pScene, uint32_t iType, bool bSkipActiveCamera, F &&fDraw )
{
    // Read once before the walk and compared by address. With no active camera it is null, which
    // matches no visited object, so the skip flag then has no effect.
    const Object *pActive = pScene->GetActiveCamera();
    SceneObjectIterator it(pScene);
    for (Object *o = it.GetFirstObject(iType); o != nullptr; o = it.GetNextObject())
    {
        if (!o->IsVisible()) continue;
        if (bSkipActiveCamera && o == pActive) continue;
        // Without a renderer there is no view to test against, and the visible objects are then
        // drawn wherever they are.
        if (pRenderer && !pRenderer->IsInFrustum(o)) continue;
        fDraw(o);
    }
}

// A null scene or a scene without an edition manager counts as disabled. The passes rely on this:
// they call it before anything else and use the scene pointer unchecked afterwards.
bool RendererEditionManager::PassEnabled( Scene *pScene, uint32_t iFilterBit ) const
{
    const SceneEditionManager *e = pScene ? pScene->GetEditionManager() : nullptr;
    return e != nullptr && (e->GetDisplayFilterMask() & iFilterBit) != 0;
}

// Binds a material of the table with an opacity; null when it could not be made
GFXMaterial *RendererEditionManager::BindMaterial( uint32_t iMaterial, float fOpacity ) const
{
    // The material comes from the shared table, and its opacity stays changed after this returns.
    // The caller gets the pointer back so that it can restore the opacity. This also holds without
    // a device, when the opacity is set but nothing is bound.
    GFXMaterial *m = GetMaterial(iMaterial);
    if (m == nullptr) return nullptr;
    m->SetOpacity(fOpacity);
    if (GFXDevice *d = GetDevice()) d->SetMaterial(m);
    return m;
}

// The scale works along the mesh's own axes, so a negative component mirrors the mesh: callers
// pass a negative z to make a rod or cone point along -Z instead of +Z. The material and the
// device states must be set beforehand.
void RendererEditionManager::DrawMesh( const GFXMesh *pMesh, const Vector3 &vPosition, const Quaternion &qRotation, const Vector3 &vScale ) const
{
    Matrix44 mModel;
    mModel.CreateTransfo(vPosition, qRotation);
    mModel.Scale(vScale);
    SetModelMatrix(mModel);
    // Leaves the subset argument at its default. A mesh with several subsets needs its own loop,
    // as in DrawCameraObject.
    DrawSubset(pMesh);
}

// The circle about three axes: a quarter turn about -Y, a quarter turn about X, and as it is
void RendererEditionManager::DrawThreeCircles( const Vector3 &vPosition, const Vector3 &vScale ) const
{
    // The turns give three different planes because the circle lies in its local XY plane: the
    // turn about Y stands it in YZ, the turn about X in XZ, and the last call leaves it in XY. The
    // scale is applied before each turn, so the outline is that of a sphere only when the three
    // components are equal.
    Quaternion q;
    q.SetAxisAngle(Vector3(0.0f, -1.0f, 0.0f), kHalfPi);
    DrawMesh(pCircleMesh, vPosition, q, vScale);
    q.SetAxisAngle(Vector3(1.0f, 0.0f, 0.0f), kHalfPi);
    DrawMesh(pCircleMesh, vPosition, q, vScale);
    DrawMesh(pCircleMesh, vPosition, Identity(), vScale);
}

// ---------------------------------------------------------------------------------------------------
// Passes

// Colliders and reflectors are lit by the default light over an ambient colour of their own
bool RendererEditionManager::DrawLitPass( Object *pCamera, Scene *pScene, uint32_t iFilterBit, uint32_t iType, uint32_t iAmbient,
                                          bool (RendererEditionManager::*pDraw)( Object *, Object * ) )
{
    // A pass that is switched off reports success, so the result does not tell whether anything
    // was drawn.
    if (!PassEnabled(pScene, iFilterBit)) return true;
    SetupHelperPass();
    // Lights are set after the common set-up and once for the whole pass. A drawer used here must
    // not remove them, or the objects visited after it would be drawn unlit.
    SetupDefaultLight();
    if (GFXDevice *d = GetDevice()) d->SetGlobalAmbient(Color(iAmbient));
    // The drawer comes in as a member pointer and gets the camera with each object, because the
    // collider drawer hands it on to the renderer.
    VisitObjects(pScene, iType, true, [&]( Object *o ) { (this->*pDraw)(pCamera, o); });
    return true;
}

bool RendererEditionManager::DrawColliderObjects( Object *pCamera, Scene *pScene )
{
    // The ambient 0x302020FF is red 48, green 32 and blue 32, a dim reddish base under the default
    // light. The reflector pass uses the bluish counterpart, 0x202030FF.
    return DrawLitPass(pCamera, pScene, kFilterColliders, Object::kTypeCollider, 0x302020FFu, &RendererEditionManager::DrawColliderObject);
}

bool RendererEditionManager::DrawReflectorObjects( Object *pCamera, Scene *pScene )
{
    return DrawLitPass(pCamera, pScene, kFilterReflectors, Object::kTypeReflector, 0x202030FFu, &RendererEditionManager::DrawReflectorObject);
}

// Generates the passes that need no camera argument: filter test, device set-up, then the walk.
// The filter test has to stay first because it is also the null check of the scene. Drawer results
// are dropped, so an object whose drawer returns false does not stop the others.
#define VELMO_EDITION_PASS(Name, iBit, iType, bSkipCamera, Drawer)                                   \
    bool RendererEditionManager::Name( Scene *pScene )                                               \
    {                                                                                                \
        if (!PassEnabled(pScene, iBit)) return true;                                                 \
        SetupHelperPass();                                                                           \
        VisitObjects(pScene, iType, bSkipCamera, [this]( Object *o ) { Drawer(o); });                \
        return true;                                                                                 \
    }

// The rows pass true for the camera flag, so the object the scene is seen from is not covered by
// its own helper shape. A new object kind needs a filter bit, a drawer taking one object, and a
// row here.
VELMO_EDITION_PASS(DrawCameraObjects,    kFilterCameras,    Object::kTypeCamera,    true,  DrawCameraObject)
VELMO_EDITION_PASS(DrawLightObjects,     kFilterLights,     Object::kTypeLight,     true,  DrawLightObject)
VELMO_EDITION_PASS(DrawSensorObjects,    kFilterSensors,    Object::kTypeSensor,    true,  DrawSensorObject)
VELMO_EDITION_PASS(DrawGroupObjects,     kFilterGroups,     Object::kTypeGroup,     true,  DrawGroupObject)
VELMO_EDITION_PASS(DrawOccluderObjects,  kFilterOccluders,  Object::kTypeOccluder,  true,  DrawOccluderObject)
VELMO_EDITION_PASS(DrawSfxObjects,       kFilterSfx,        Object::kTypeSfx,       true,  DrawSfxObject)
VELMO_EDITION_PASS(DrawProjectorObjects, kFilterProjectors, Object::kTypeProjector, true,  DrawProjectorObject)
#undef VELMO_EDITION_PASS

// Helper boxes keep a steady size on screen, which needs the active camera: without one the pass
// draws nothing (picking skips these objects then too). The active camera itself gets its box.
bool RendererEditionManager::DrawHelperObjects( Scene *pScene )
{
    // The order of the two tests matters: PassEnabled returns false for a null scene, so
    // GetActiveCamera is reached with a valid one. DrawHelperObject looks the camera up again
    // through the member pScene, so that member should refer to the same scene as the argument.
    if (!PassEnabled(pScene, kFilterHelpers) || pScene->GetActiveCamera() == nullptr) return true;
    SetupHelperPass();
    VisitObjects(pScene, Object::kTypeDummy, false, [this]( Object *o ) { DrawHelperObject(o); });
    return true;
}

bool RendererEditionManager::DrawSoundObjects( Scene * )        { return true; }
bool RendererEditionManager::DrawSoundObject( Object * )        { return true; }

// ---------------------------------------------------------------------------------------------------
// Drawers

bool RendererEditionManager::DrawCameraObject( Object *o )
{
    GFXDevice *d = GetDevice();
    GFXMaterial *m = GetMaterial(kMaterialGrey);
    // Everything that can be missing is checked before the material is touched, so this early
    // return has nothing to restore.
    if (d == nullptr || m == nullptr || pCameraMesh == nullptr) return true;
    Matrix44 mModel;
    mModel.CreateTransfo(GlobalPosition(o), GlobalRotation(o));
    mModel.Scale(0.5f);
    SetModelMatrix(mModel);
    // Without lights the shape keeps the same look wherever it stands in the scene.
    d->RemoveAllLights();
    m->SetOpacity(0.5f);
    // Depth writes are switched off on the material as well as on the device, and before it is
    // bound. Both this and the opacity go back to their defaults at the end because the grey
    // material is shared.
    m->SetUseDepthWrite(false);
    d->SetMaterial(m);
    // The camera mesh is drawn subset by subset, all with the one material bound above.
    for (uint32_t i = 0; i < pCameraMesh->GetSubsetCount(); ++i) DrawSubset(pCameraMesh, i);
    m->SetUseDepthWrite(true);
    m->SetOpacity(1.0f);
    return true;
}

bool RendererEditionManager::DrawHelperObject( Object *o )
{
    GFXDevice *d = GetDevice();
    const Object *c = pScene ? pScene->GetActiveCamera() : nullptr;
    const ObjectCameraAttributes *a = c ? c->GetCameraAttributes() : nullptr;
    if (d == nullptr || a == nullptr) return true;
    // The size grows in step with the distance to the camera, which cancels the perspective
    // shrink. With a coefficient of 1, a distance of 10 gives 0.15 and a distance of 20 gives 0.3,
    // the same size on screen. The floor of 0.001 keeps the box from collapsing when the object
    // sits at the camera itself.
    const float fSize = std::max(0.001f, 0.015f * std::sqrt(o->SqrDistTo(GlobalPosition(c))) * a->GetCoef2dTo3d());
    d->RemoveAllLights();
    GFXMaterial *m = BindMaterial(kMaterialYellow, 0.5f);
    if (m == nullptr) return true;
    DrawMesh(pHelperBoxMesh, GlobalPosition(o), GlobalRotation(o), Vector3(fSize, fSize, fSize));
    m->SetOpacity(1.0f);
    return true;
}

bool RendererEditionManager::DrawLightObject( Object *o )
{
    GFXDevice *d = GetDevice();
    const ObjectLightAttributes *l = o->GetLightAttributes();
    if (d == nullptr || l == nullptr) return true;
    d->RemoveAllLights();
    // The colour tells dynamic lights (yellow) from the others (orange). A light that is neither
    // point nor directional draws no shape, but still passes through the opacity reset at the end.
    GFXMaterial *m = BindMaterial(l->IsDynamic() ? kMaterialYellow : kMaterialOrange, 0.5f);
    if (m == nullptr) return true;
    const Vector3 p = GlobalPosition(o);
    if (l->IsPoint())
    {
        // The circles show the real range of the light, while the small sphere at its position has
        // a fixed size and stays visible when the range is very large or zero.
        const float r = l->GetRange();
        DrawThreeCircles(p, Vector3(r, r, r));
        DrawMesh(pSphereMesh, p, Identity(), Vector3(0.2f, 0.2f, 0.2f));
    }
    else if (l->IsDirectional())
    {
        // A rod 0.7 long along the light's -Z and the arrow head at its end
        const Quaternion q = GlobalRotation(o);
        DrawMesh(pCylinderMesh, p, q, Vector3(0.1f, 0.1f, -0.7f));
        // A matrix without translation turns the offset (0, 0, -0.7) into the light's direction,
        // and the result is added to the position. For an unrotated light at the origin the rod
        // runs from z = 0 to -0.7 and the head from -0.7 to -1.0.
        Matrix44 mRotation;
        mRotation.CreateTransfo(Vector3(0.0f, 0.0f, 0.0f), q);
        DrawMesh(pConeMesh, p + mRotation.TransformVector33(Vector3(0.0f, 0.0f, -0.7f)), q, Vector3(0.2f, 0.2f, -0.3f));
    }
    m->SetOpacity(1.0f);
    return true;
}

// A sensor of a shape this drawer does not know ends the object's sensors with false
bool RendererEditionManager::DrawSensorObject( Object *o )
{
    const ObjectSensorAttributes *s = o->GetSensorAttributes();
    GFXMaterial *m = GetMaterial(kMaterialPurple);
    if (s == nullptr || m == nullptr || GetDevice() == nullptr) return true;
    // The material is bound once for all the sensors of the object. The cases below only change
    // its opacity, and each sets it back to 1 before it ends.
    GetDevice()->SetMaterial(m);
    const Transform &t = o->GetTransform();
    const Quaternion q = GlobalRotation(o);
    for (uint32_t i = 0; i < s->GetSensorCount(); ++i)
    {
        switch (s->GetSensorShapeTypeAt(i))
        {
        case 1:
        {
            // The sphere is used as it comes, centre and radius without any transform, unlike the
            // box below, which is placed by the object's matrix.
            const Sphere oSphere = s->GetSensorSphereAt(i);
            const float r = oSphere.GetRadius();
            m->SetOpacity(0.5f);
            DrawThreeCircles(oSphere.GetCenter(), Vector3(r, r, r));
            m->SetOpacity(1.0f);
            // An active sensor gets a solid fill at a quarter opacity on top of its outline, so
            // that its state can be seen at a glance.
            if (s->IsSensorActiveAt(i))
            {
                m->SetOpacity(0.25f);
                DrawMesh(pSphereMesh, oSphere.GetCenter(), Identity(), Vector3(r, r, r));
                m->SetOpacity(1.0f);
            }
            break;
        }
        case 2:
        {
            // Object-space corners through the object's rotation and translation (its scale is in the box)
            const Box b = s->GetSensorLocalBoxScaledAt(i);
            Matrix44 mPlace;
            mPlace.CreateTransfo(GlobalPosition(o), q);
            // The three low bits of k choose min or max for each axis, which is the numbering
            // kBoxEdges expects. Corner 5 is binary 101: max x, min y, max z.
            Vector3 aCorners[8];
            for (uint32_t k = 0; k < 8; ++k)
                aCorners[k] = mPlace.TransformVector34(Vector3((k & 1) ? b.max.x : b.min.x, (k & 2) ? b.max.y : b.min.y, (k & 4) ? b.max.z : b.min.z));
            // These lines carry their own colour and alpha, so the material's opacity matters only
            // for the fill below.
            for (const auto &e : kBoxEdges) QueryDraw3DLine(aCorners[e[0]], aCorners[e[1]], Color(0xFF00FF80u));
            if (s->IsSensorActiveAt(i))
            {
                m->SetOpacity(0.25f);
                // The box mesh is centred on its origin with sides of length 1, so the centre is
                // the position and the full size is the scale.
                DrawMesh(pBoxMesh, mPlace.TransformVector34(b.GetCenter()), q, b.GetSize());
                m->SetOpacity(1.0f);
            }
            break;
        }
        case 3:
        {
            // Radius scale.x, length scale.z, centred on the object along its Z axis
            const Vector3 &vScale = t.GetScale();
            // The cylinder mesh grows from its base, so the base is put half a length forward and
            // the negative z scale draws it back through the object. With scale.z = 4 and the
            // object at the origin, unrotated, it runs from z = 2 to z = -2. This shape looks the
            // same whether or not the sensor is active.
            const Vector3 vBase = GlobalPosition(o) + t.GetZAxis(Transform::kGlobalSpace) * (0.5f * vScale.z);
            m->SetOpacity(0.5f);
            DrawMesh(pCylinderMesh, vBase, q, Vector3(vScale.x, vScale.x, -vScale.z));
            m->SetOpacity(1.0f);
            break;
        }
        default:
            // Leaving from inside the loop is fine for the shared material, since the earlier
            // cases have already put its opacity back to 1. Sensors after this one are not drawn.
            return false;
        }
    }
    return true;
}

bool RendererEditionManager::DrawGroupObject( Object *o )
{
    GFXDevice *d = GetDevice();
    if (d == nullptr) return true;
    d->RemoveAllLights();
    GFXMaterial *m = BindMaterial(kMaterialGreen, 0.5f);
    if (m == nullptr) return true;
    // A group is marked with a fixed size of 0.1 at its position, whatever its own scale or
    // extent.
    const Vector3 p = GlobalPosition(o), vScale(0.1f, 0.1f, 0.1f);
    DrawThreeCircles(p, vScale);
    // The opacity changes on the material that is already bound, without binding it again: the
    // circles use 0.5 and the sphere inside them a fainter 0.25.
    m->SetOpacity(0.25f);
    DrawMesh(pSphereMesh, p, Identity(), vScale);
    m->SetOpacity(1.0f);
    return true;
}

bool RendererEditionManager::DrawOccluderObject( Object *o )
{
    const ObjectOccluderAttributes *a = o->GetOccluderAttributes();
    if (a == nullptr) return true;
    // Triangle points are stored in the object's space and go through the full global matrix,
    // scale included. An edge shared by two triangles is sent twice.
    const Matrix44 &G = o->GetTransform().GetGlobalMatrix();
    const GFXColor c = Color(0x640064FFu);
    for (uint32_t i = 0; i < a->GetTriangleCount(); ++i)
    {
        const Vector3 p0 = G.TransformVector34(a->GetTrianglePoint0(i));
        const Vector3 p1 = G.TransformVector34(a->GetTrianglePoint1(i));
        const Vector3 p2 = G.TransformVector34(a->GetTrianglePoint2(i));
        QueryDraw3DLine(p0, p1, c);
        QueryDraw3DLine(p1, p2, c);
        QueryDraw3DLine(p0, p2, c);
    }
    return true;
}

bool RendererEditionManager::DrawColliderObject( Object *pCamera, Object *o )
{
    if (pRenderer == nullptr) return true;
    const ObjectColliderAttributes *a = o->GetColliderAttributes();
    // Wireframe is used for everything in display mode 1, and otherwise only for disabled
    // colliders, which tells them from the enabled ones. An object without collider attributes
    // counts as enabled here.
    const bool bWireframe = uint32_t(pRenderer->GetDisplayMode()) == 1 || (a != nullptr && !a->IsEnabled());
    pRenderer->DrawShapeObjectGeometry(pCamera, o, Color(0x804040FFu), bWireframe, false, true, false, false, 3.0f, nullptr);
    return true;
}

bool RendererEditionManager::DrawReflectorObject( Object *, Object *o )
{
    const Vector3 &s = o->GetTransform().GetScale();
    const Matrix44 &G = o->GetTransform().GetGlobalMatrix();
    // The corners are listed in order around the rectangle in the object's local XY plane, so that
    // each one and its successor form a side.
    const Vector3 a[4] = { G.TransformVector34(Vector3(-s.x, -s.y, 0.0f)), G.TransformVector34(Vector3(-s.x, s.y, 0.0f)),
                           G.TransformVector34(Vector3(s.x, s.y, 0.0f)), G.TransformVector34(Vector3(s.x, -s.y, 0.0f)) };
    // The modulo closes the outline: the last step joins corner 3 to corner 0.
    for (uint32_t i = 0; i < 4; ++i) QueryDraw3DLine(a[i], a[(i + 1) % 4], Color(0x2020FF80u));
    return true;
}

// Corners: the far plane (5) and the near plane (4) with the side pairs (2, 1), (2, 0), (3, 0), (3, 1).
// A corner whose planes do not meet is left at the projector's position.
bool RendererEditionManager::DrawProjectorObject( Object *o )
{
    const ObjectProjectorAttributes *a = o->GetProjectorAttributes();
    if (a == nullptr) return true;
    const Frustum &f = a->GetFrustum();
    const Vector3 P = GlobalPosition(o);
    // Neighbouring pairs share one side plane, and the last pair shares plane 1 with the first.
    // The four corners therefore follow each other around the face, which the loops with (k + 1) %
    // 4 depend on; another order would draw diagonals.
    static constexpr uint8_t kPairs[4][2] = { { 2, 1 }, { 2, 0 }, { 3, 0 }, { 3, 1 } };
    Vector3 F[4], N[4];
    for (uint32_t k = 0; k < 4; ++k)
    {
        // Both results are preset because an intersection that fails leaves its output alone.
        // Without this, such a corner would be drawn from an unset vector.
        F[k] = N[k] = P;
        f.GetPlane(5).ComputeIntersectionPoint(f.GetPlane(kPairs[k][0]), f.GetPlane(kPairs[k][1]), F[k]);
        f.GetPlane(4).ComputeIntersectionPoint(f.GetPlane(kPairs[k][0]), f.GetPlane(kPairs[k][1]), N[k]);
    }
    const GFXColor c = Color(0x20FF2080u);
    // Only the first half of each line from the projector to a far corner is drawn. With the
    // projector at the origin and a far corner at (4, 2, -10), the line stops at (2, 1, -5). A
    // corner that fell back to the projector's position gives a line of no length.
    for (uint32_t k = 0; k < 4; ++k) QueryDraw3DLine(P, (P + F[k]) * 0.5f, c);
    for (uint32_t k = 0; k < 4; ++k) QueryDraw3DLine(F[k], F[(k + 1) % 4], c);
    for (uint32_t k = 0; k < 4; ++k) QueryDraw3DLine(N[k], N[(k + 1) % 4], c);
    for (uint32_t k = 0; k < 4; ++k) QueryDraw3DLine(F[k], N[k], c);
    return true;
}

// Particle effects: per emitter, its place, its shape, the object's attractors and the kill box; then
// each trail's points joined in order (the middle of each live segment's two anchors)
bool RendererEditionManager::DrawSfxObject( Object *o )
{
    const ObjectSfxAttributes *a = o->GetSfxAttributes();
    GFXDevice *d = GetDevice();
    GFXMaterial *m = GetMaterial(kMaterialBlue);
    if (a == nullptr || d == nullptr || m == nullptr) return true;
    const Transform &t = o->GetTransform();
    const Matrix44 &G = t.GetGlobalMatrix();
    const Vector3 &vScale = t.GetScale();
    const Quaternion qObject = GlobalRotation(o);
    for (uint32_t i = 0; i < a->GetParticleEmitterCount(); ++i)
    {
        const GFXParticleSystemInstance *e = a->GetParticleEmitterAt(i);
        const GFXParticleSystem *pSystem = e ? e->GetParticleSystem() : nullptr;
        // Emitters without a particle system are skipped before the opacity is changed, so the
        // skip has nothing to undo.
        if (pSystem == nullptr) continue;
        const Vector3 p = G.TransformVector34(e->GetEmitterPosition());
        // Set-up and binding are repeated for each emitter, so one emitter's drawing does not
        // depend on the states left by the previous one.
        SetupHelperPass();
        d->SetMaterial(m);
        // Works in whole opacity bytes because the cone case below reads the byte back, divides it
        // and restores it exactly.
        SetOpacityByte(m, 127);
        DrawThreeCircles(p, Vector3(0.1f, 0.1f, 0.1f));

        // The emitter's orientation is relative to the object, so it is applied first and the
        // object's rotation second.
        const Quaternion R = qObject * e->GetEmitterOrientation();
        // Parameter 1 is the size of the emitter for all the shapes except the cone, which uses
        // parameter 0 as its angle in radians.
        const float fSize = pSystem->GetEmitterParam(1);
        switch (pSystem->GetEmitterType())
        {
        case GFXParticleSystem::kEmitterCone:
        {
            // The cone opens along -Z by the emission angle; its apex sits on the emitter
            const float fTan = std::min(std::tan(pSystem->GetEmitterParam(0)), 100.0f);
            Matrix44 mModel;
            mModel.CreateTransfo(p, R);
            mModel.Scale(fTan, fTan, 1.0f);
            // The cone mesh has its base at z = 0 and its apex at z = 1. Moving the origin one
            // unit along local -Z puts the base there and brings the apex back to the emitter. The
            // z scale must stay 1 for this to fit.
            mModel.SetTranslation(mModel.TransformVector34(Vector3(0.0f, 0.0f, -1.0f)));
            SetModelMatrix(mModel);
            // The filled cone would cover the circles drawn before it, so it gets a quarter of the
            // current opacity: byte 127 becomes 31, then goes back to 127 for the shapes that
            // follow.
            const uint8_t iOpacity = m->GetOpacityByte();
            SetOpacityByte(m, uint8_t(iOpacity / 4));
            DrawSubset(pConeMesh);
            SetOpacityByte(m, iOpacity);
            break;
        }
        case GFXParticleSystem::kEmitterSphere:
            DrawThreeCircles(p, vScale * fSize);
            break;
        case GFXParticleSystem::kEmitterLine:
            // A circle scaled to zero in y and z collapses to a segment along the emitter's X
            // axis, reaching fSize * scale.x to each side.
            DrawMesh(pCircleMesh, p, R, Vector3(fSize * vScale.x, 0.0f, 0.0f));
            break;
        // Other emitter types are shown as one flat outline in the emitter's own orientation.
        default:
            DrawMesh(pCircleMesh, p, R, vScale * fSize);
            break;
        }
        // The attractors belong to the object but are drawn inside the emitter loop. They are
        // repeated for each emitter that has a system, and do not appear on an object that has
        // none.
        for (uint32_t k = 0; k < a->GetParticleAttractorFieldCount(); ++k)
            DrawMesh(pCrossMesh, G.TransformVector34(a->GetParticleAttractorFieldLocalPointPosition(k)), Identity(), Vector3(0.1f, 0.1f, 0.1f));
        if (e->GetEmitterUseKillBox())
        {
            // The kill box is used as it is, without the object's matrix or rotation. A box from
            // (0, 0, 0) to (2, 4, 2) is drawn at (1, 2, 1) with scale (2, 4, 2).
            const Box &b = e->GetEmitterKillBox();
            DrawMesh(pBoxCornersMesh, (b.min + b.max) * 0.5f, Identity(), b.max - b.min);
        }
        SetOpacityByte(m, 255);
    }

    for (uint32_t i = 0; i < a->GetPolygonTrailCount(); ++i)
    {
        const GFXPolygonTrailInstance *pTrail = a->GetPolygonTrailAt(i);
        const GFXPolygonTrailSegment *pSegments = pTrail ? pTrail->GetSegmentList() : nullptr;
        const uint32_t n = pTrail ? pTrail->GetSegmentCount() : 0;
        // One point alone makes no line, so at least two live segments are needed. The test of n
        // also protects the modulo below from a division by zero.
        if (pSegments == nullptr || n == 0 || pTrail->GetSegmentAliveCount() < 2) continue;
        SetupHelperPass();
        d->SetMaterial(m);
        m->SetOpacity(0.5f);
        // Limits the walk to the size of the list, so that no segment is visited twice even if the
        // live count were larger.
        const uint32_t iAlive = std::min<uint32_t>(pTrail->GetSegmentAliveCount(), n);
        // The live segments form a ring in the list, starting at the first live one. With 8
        // segments and the first live one at 6, k = 3 reads index 1.
        auto Point = [&]( uint32_t k ) { const GFXPolygonTrailSegment &g = pSegments[(pTrail->GetSegmentAliveFirst() + k) % n]; return (g.vPosition0 + g.vPosition1) * 0.5f; };
        // Written as k + 1 < iAlive so that the last point only ends a line and Point is never
        // asked for one past the live range.
        for (uint32_t k = 0; k + 1 < iAlive; ++k)
        {
            const Vector3 a0 = Point(k), b0 = Point(k + 1);
            // Two equal points would give a scale of zero on all axes and so no visible line.
            if (!(a0 != b0)) continue;
            Matrix44 mModel;
            // The line mesh runs from (0, 0, 0) to (1, 1, 1), so scaling it by the difference of
            // the points makes it end on the second one. From (1, 0, 0) to (3, 2, 0) the scale is
            // (2, 2, 0). Negative components simply turn the line the other way.
            mModel.SetIdentity();
            mModel.Translate(a0);
            mModel.Scale(b0 - a0);
            SetModelMatrix(mModel);
            DrawSubset(pLineMesh);
        }
        m->SetOpacity(1.0f);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Overlays of a selected object

bool RendererEditionManager::DrawSelectedObject( Object *pCamera, Object *o )
{
    SceneEditionManager *e = pScene ? pScene->GetEditionManager() : nullptr;
    if (o == nullptr || e == nullptr) return true;

    // Shape highlight: greyed, the last selected object, the others
    if ((o->GetType() & Object::kTypeShape) && pRenderer)
    {
        uint32_t iColor = 0xFFFFFFFFu;
        if (e->IsSelectionGrayed()) iColor = 0x44444444u;
        else
        {
            // The selection stores an object's key rather than a pointer, so the object is looked
            // up in the scene and compared. With an empty last item the colour stays white.
            const SceneEditionManager::SelectionItem oLast = e->GetLastSelectedItem(SceneEditionManager::kItemObject, false);
            if (!oLast.IsNull() && pScene->GetObjectWithID(oLast.iKey) == o) iColor = 0x218851FFu;
        }
        pRenderer->DrawShapeObjectGeometry(pCamera, o, Color(iColor), true, false, false, false, false, 3.0f, nullptr);
    }
    if (e->GetDisplayFilterMask() & kFilterBounds)
    {
        DrawObjectBoundingSphere(o);
        DrawObjectBoundingBoxes(o);
    }
    // Either bit is enough to call the drawer, which sorts out what to draw. Its result is
    // ignored: it returns false for a shape without a skeleton, and the overlays below must still
    // run.
    if (e->GetDisplayFilterMask() & (kFilterBones | kFilterJointNames)) DrawObjectSkeleton(o);
    // The rigid body and sound overlays have no filter bit. They appear for any selected object
    // that has the matching controller, and return at once for the others.
    DrawObjectRigidBody(o);
    DrawObject3DSoundAttenuation(o);
    return true;
}

// Bones from each joint to its parent, and the names and axes of the joints in the camera's view.
// The skinning data stays locked for the joint walk only.
bool RendererEditionManager::DrawObjectSkeleton( Object *o )
{
    SceneEditionManager *e = pScene ? pScene->GetEditionManager() : nullptr;
    ObjectShapeAttributes *a = o->GetShapeAttributes();
    if (e == nullptr || a == nullptr || !e->TestObjectVisibility(o)) return true;
    GFXMeshInstance *pInstance = a->GetMeshInstance();
    GFXSkinningData *pData = pInstance ? pInstance->GetSkinningData() : nullptr;
    const GFXSkeleton *pSkeleton = pData ? pData->GetSkeleton() : nullptr;
    // Here false means there was nothing to draw from, as it does for a failed lock below. An
    // object that is hidden or has no shape attributes returns true instead.
    if (pSkeleton == nullptr) return false;

    const uint32_t iMask = e->GetDisplayFilterMask();
    const bool bBones = (iMask & kFilterBones) != 0, bNames = (iMask & kFilterJointNames) != 0;
    Object *pCamera = pScene->GetActiveCamera();
    const ObjectCameraAttributes *c = pCamera ? pCamera->GetCameraAttributes() : nullptr;
    const Matrix44 &G = o->GetTransform().GetGlobalMatrix();
    // Nothing between here and Unlock may return, or the data would stay locked. The loop leaves a
    // joint early with continue for that reason.
    if (!pData->Lock(GFXSkinningData::kLockModeRead)) return false;
    // Joint positions are stored in the object's space, and the global matrix takes them to the
    // scene. The count is a byte, so j stops at 254 at most and cannot wrap round.
    const uint8_t n = pData->GetJointsCount();
    for (uint8_t j = 0; j < n; ++j)
    {
        const Vector3 p = G.TransformVector34(pData->GetJointAbsoluteTranslationAt(j));
        const uint8_t iParent = pData->GetJointParentIndexAt(j);
        // A root joint has no parent and so no bone. The second test keeps an index outside the
        // joint list from being read.
        if (bBones && iParent != GFXSkinningData::kNoParent && iParent < n)
            QueryDraw3DLine(p, G.TransformVector34(pData->GetJointAbsoluteTranslationAt(iParent)), Color(0xFF00FFFFu));
        // Names and axes need the active camera (skipped without one)
        if (!bNames || c == nullptr || !c->GetFrustum().IsInside(p, 0.0f)) continue;
        Vector3 vScreen;
        c->ProjectPoint(vScreen, p);
        // Names come from the skeleton and positions from the skinning data, so the index is
        // checked against the skeleton's own count as well. A joint beyond it still gets its axes,
        // without a name.
        if (j < pSkeleton->GetJointsCount())
            QueryDraw2DText(pSkeleton->GetJointNameAt(j).GetBuffer() ? pSkeleton->GetJointNameAt(j).GetBuffer() : "", Vector2(vScreen.x, vScreen.y), 0.025f, Color(0xFFFFFFFFu));
        Matrix44 mJoint;
        mJoint.CreateTransfo(pData->GetJointAbsoluteTranslationAt(j), pData->GetJointAbsoluteRotationAt(j), 0.05f);
        // The joint's matrix is built in the object's space, so the object's matrix has to be on
        // the left to bring it into the scene.
        mJoint = G * mJoint;
        const Vector3 vOrigin = mJoint.TransformVector34(Vector3(0.0f, 0.0f, 0.0f));
        // The axis length is computed from the camera and the joint's origin, then applied along
        // the joint's own axes, inside the 0.05 scale given above.
        const float l = ComputeGlobalSize(pCamera, vOrigin, 0.1f);
        // X, Y and Z are drawn in red, green and blue.
        QueryDraw3DLine(vOrigin, mJoint.TransformVector34(Vector3(l, 0.0f, 0.0f)), Color(0xFF0000FFu));
        QueryDraw3DLine(vOrigin, mJoint.TransformVector34(Vector3(0.0f, l, 0.0f)), Color(0x00FF00FFu));
        QueryDraw3DLine(vOrigin, mJoint.TransformVector34(Vector3(0.0f, 0.0f, l)), Color(0x0000FFFFu));
    }
    pData->Unlock();
    return true;
}

// The body's volumes as queries (red when idle or without dynamics, else green) and its joints as lines
bool RendererEditionManager::DrawObjectRigidBody( Object *o )
{
    const DYNController *b = o->HasDYNController() ? o->GetDYNController() : nullptr;
    if (b == nullptr) return true;
    const GFXColor c = Color(b->IsIdle() || !b->UseDynamics() ? 0xFF404088u : 0x40FF4088u);
    const Matrix44 &G = o->GetTransform().GetGlobalMatrix();
    const Quaternion q = GlobalRotation(o);
    // The body's offset is in the object's local space. It is added to the shape centres before
    // the global matrix is applied, never after.
    const Vector3 vBody = b->GetBodyOffset();
    // The length is the distance between the centres of the two end spheres, so the whole capsule
    // measures l + 2r: with l = 2 and r = 0.5 along Y, the centres are at -1 and +1 and the total
    // is 3. An axis value other than X or Y is taken as Z. The radius is passed on without the
    // matrix.
    auto Capsule = [&]( const Vector3 &vCentre, float r, float l, uint8_t iAxis )
    {
        Vector3 vHalf(0.0f, 0.0f, 0.0f);
        if (iAxis == DYNController::kAxisX) vHalf.x = 0.5f * l;
        else if (iAxis == DYNController::kAxisY) vHalf.y = 0.5f * l;
        else vHalf.z = 0.5f * l;
        const Vector3 a = G.TransformVector34(vCentre - vHalf), z = G.TransformVector34(vCentre + vHalf);
        QueryDraw3DCylinder(a, z, r, c);
        QueryDraw3DSphere(a, r, c);
        QueryDraw3DSphere(z, r, c);
    };
    // The meaning of vSize depends on the type: the radius in x for a sphere, the full size for a
    // box, and radius, length and axis for a capsule. A plain sphere body arrives here with the
    // result of GetBoxBodySize, so its radius is that vector's x.
    auto Shape = [&]( uint8_t iType, const Vector3 &vCentre, const Vector3 &vSize )
    {
        switch (iType)
        {
        case DYNController::kBodyTypeSphere: QueryDraw3DSphere(G.TransformVector34(vCentre), vSize.x, c); break;
        case DYNController::kBodyTypeBox:
            // The box is sent twice, once as a volume and once as corners, which keeps its outline
            // readable through the translucent colour.
            QueryDraw3DBox(G.TransformVector34(vCentre), q, vSize, c);
            QueryDraw3DBoxCorners(G.TransformVector34(vCentre), q, vSize, c);
            break;
        case DYNController::kBodyTypeCapsule: Capsule(vCentre, vSize.x, vSize.y, uint8_t(vSize.z)); break;
        default: break;
        }
    };
    if (b->GetBodyType() == DYNController::kBodyTypeComposite)
    {
        for (uint32_t i = 0; i < b->GetCompositeBodyGeomCount(); ++i)
        {
            const uint8_t iType = b->GetCompositeBodyGeomTypeAt(i);
            // Offsets add up: each part is placed from the body's offset, which is itself relative
            // to the object.
            const Vector3 vCentre = vBody + b->GetCompositeBodyGeomOffsetAt(i);
            if (iType == DYNController::kBodyTypeSphere)
                Shape(iType, vCentre, Vector3(b->GetCompositeBodySphereGeomRadiusAt(i), 0.0f, 0.0f));
            else if (iType == DYNController::kBodyTypeBox)
                Shape(iType, vCentre, b->GetCompositeBodyBoxGeomSizeAt(i));
            else if (iType == DYNController::kBodyTypeCapsule)
                Capsule(vCentre, b->GetCompositeBodyCapsuleGeomRadiusAt(i), b->GetCompositeBodyCapsuleGeomLengthAt(i), b->GetCompositeBodyCapsuleGeomAxisAt(i));
        }
    }
    else if (b->GetBodyType() == DYNController::kBodyTypeCapsule)
        Capsule(vBody, b->GetCapsuleBodyRadius(), b->GetCapsuleBodyLength(), b->GetCapsuleBodyAxis());
    else
        Shape(b->GetBodyType(), vBody, b->GetBoxBodySize());

    // Joints: anchors are in the owner's local space; a slider has none and anchors at the body
    const Vector3 vBodyGlobal = G.TransformVector34(vBody);
    for (uint32_t i = 0; i < b->GetJointCount(); ++i)
    {
        // For joints other than sliders, the first vector of the joint holds the anchor, which is
        // why it goes through the global matrix. The slider uses the body's place, so its first
        // line has no length.
        const Vector3 vAnchor = b->GetJointTypeAt(i) == DYNController::kJointTypeSlider ? vBodyGlobal : G.TransformVector34(b->GetJointAt(i).GetVector(0));
        QueryDraw3DLine(vBodyGlobal, vAnchor, Color(0x40FF40FFu));
        // The second line ends at the other object itself. A joint with no other object shows just
        // the line from the body to its anchor.
        if (Object *pOther = b->GetJointOtherObjectAt(i)) QueryDraw3DLine(vAnchor, pOther, Color(0x40FF40FFu));
    }
    return true;
}

bool RendererEditionManager::DrawObjectAxis( Object * )         { return true; }

bool RendererEditionManager::DrawObjectBoundingSphere( Object *o )
{
    // The sphere's centre is used directly as a scene position, with no matrix applied.
    const Sphere &s = o->GetBoundingSphere();
    GFXDevice *d = GetDevice();
    // An object without extent has a radius near zero and gets no circles.
    if (s.GetRadius() < 1e-6f || d == nullptr) return true;
    SetupHelperPass();
    d->RemoveAllLights();
    // Bound at full opacity, the value the other drawers leave behind, so there is nothing to
    // restore afterwards.
    if (BindMaterial(kMaterialBlue, 1.0f) == nullptr) return true;
    const float r = s.GetRadius();
    DrawThreeCircles(s.GetCenter(), Vector3(r, r, r));
    return true;
}

bool RendererEditionManager::DrawObjectBoundingBoxes( Object *o )
{
    const Box &b = o->GetBoundingBox();
    // The box is drawn from its centre and half size along the world axes. The object's rotation
    // is not applied.
    const Vector3 h = b.GetSize() * 0.5f, c = b.GetCenter();
    Vector3 aCorners[8];
    for (uint32_t k = 0; k < 8; ++k)
        aCorners[k] = c + Vector3((k & 1) ? h.x : -h.x, (k & 2) ? h.y : -h.y, (k & 4) ? h.z : -h.z);
    for (const auto &e : kBoxEdges) QueryDraw3DLine(aCorners[e[0]], aCorners[e[1]], Color(0x008080FFu));
    return true;
}

// Eight shells at the gains 1, 1/2 ... 1/8 of the inverse-distance rolloff. A reference distance of 0
// would divide 0 by 0: those shells are drawn at opacity 1.
bool RendererEditionManager::DrawObject3DSoundAttenuation( Object *o )
{
    const SoundController *s = o->HasSoundController() ? o->GetSoundController() : nullptr;
    GFXDevice *d = GetDevice();
    if (s == nullptr || !s->UseDistanceAttenuation() || d == nullptr) return true;
    const float fRef = s->GetAttenuationReferenceDistance(), k = s->GetAttenuationRolloffFactor();
    // Distance between two shells. Each step adds one reference distance to the denominator below,
    // so shell i has the gain 1 / (i + 1).
    const float fStep = fRef * Math::InvIfNotNull(k);
    SetupHelperPass();
    d->RemoveAllLights();
    GFXMaterial *m = BindMaterial(kMaterialCyan, 1.0f);
    if (m == nullptr) return true;
    const Vector3 p = GlobalPosition(o);
    for (uint32_t i = 0; i < 8; ++i)
    {
        // With a reference distance of 2 and a rolloff of 0.5 the step is 4 and the shells lie at
        // 2, 6, 10 and so on. For the third, r = 10, the denominator is 2 + 8 * 0.5 = 6 and the
        // opacity 2 / 6, a third.
        const float r = fRef + float(i) * fStep;
        const float fDenominator = fRef + (r - fRef) * k;
        m->SetOpacity(fDenominator != 0.0f ? fRef / fDenominator : 1.0f);
        DrawThreeCircles(p, Vector3(r, r, r));
    }
    // The last shell normally leaves the shared cyan material at an eighth, so it is set back
    // here.
    m->SetOpacity(1.0f);
    return true;
}

}} // namespace Corvane::EngineCore
