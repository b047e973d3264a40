// Helper shapes per object kind and overlays of the selected objects: what each pass and drawer
// draws on the device (meshes, materials, opacities, model matrices) and queues as lines.
#include "EngineCore/EditionLevel/RendererEditionManager.h"
#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectColliderAttributes.h"
#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectOccluderAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectProjectorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSfxAttributes.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystem.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "EngineCore/LowLevel/Graphics/GFXSkinningData.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/HighLevel/Scene/SceneObjectIterator.h"
#include "support/MeshFixtures.h"
#include "support/RendererEditionFixture.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {
// Reaches members of Object that the tests cannot use directly. SetSphereRadius writes the radius
// in place, and the next update of the bounding volumes computes it anew, so it has to be called
// after Place.
struct ObjectTestAccess
{
    static void SetParent( Object &o, Object *p )                   { o.SetParent(p, true); }
    static void SetSphereRadius( Object &o, float r )               { o.oBoundingSphere.SetRadius(r); }
};
// Calls single passes and drawers without going through Draw. The collider and reflector passes
// take the camera as well as the scene, so they have functions of their own, while the others are
// picked by name in Run.
struct RendererEditionManagerTestAccess
{
    using Pass = bool (RendererEditionManager::*)( Scene * );
    static void SetScene( RendererEditionManager &m, Scene *s )     { m.pScene = s; }
    static bool Collider( RendererEditionManager &m, Object *c, Scene *s )  { return m.DrawColliderObjects(c, s); }
    static bool Reflector( RendererEditionManager &m, Object *c, Scene *s ) { return m.DrawReflectorObjects(c, s); }
    static bool Run( RendererEditionManager &m, const char *pName, Scene *s )
    {
        // An unknown name answers false. RunPass expects true from here, so a misspelt pass fails
        // the test instead of looking like a pass that drew nothing.
        const std::string n(pName);
        if (n == "camera")    return m.DrawCameraObjects(s);
        if (n == "helper")    return m.DrawHelperObjects(s);
        if (n == "light")     return m.DrawLightObjects(s);
        if (n == "sensor")    return m.DrawSensorObjects(s);
        if (n == "group")     return m.DrawGroupObjects(s);
        if (n == "occluder")  return m.DrawOccluderObjects(s);
        if (n == "sfx")       return m.DrawSfxObjects(s);
        if (n == "projector") return m.DrawProjectorObjects(s);
        if (n == "sound")     return m.DrawSoundObjects(s);
        return false;
    }
    static bool Sensor( RendererEditionManager &m, Object *o )      { return m.DrawSensorObject(o); }
    static bool Selected( RendererEditionManager &m, Object *c, Object *o ) { return m.DrawSelectedObject(c, o); }
};
}} // namespace Corvane::EngineCore

namespace {

using A = RendererEditionManagerTestAccess;

// One device draw: the material bound, its opacity and depth writes then, the model matrix, wireframe
struct DrawRecord
{
    // The pointer only tells which material was bound. The values below are copied at the moment
    // of the draw, because passes put their materials back afterwards and reading them through the
    // pointer later would give the restored state.
    const GFXMaterial *pMaterial = nullptr;
    uint8_t     iOpacity    = 0;
    bool        bDepthWrite = false;
    uint32_t    iEmissive   = 0;
    uint32_t    iDiffuse    = 0;
    bool        bWireframe  = false;
    Matrix44    mModel;
};

// Collects the draws made on the device while it exists. Tests therefore create it just before the
// call they look at, and read aDraws before it goes out of scope.
class DrawJournal : public GFXRecordingDevice
{
public:
    DrawJournal( )              { bRecordOnly = true; }
    bool OnCall( const char *pName, const Arg *pArgs, uint32_t iCount, int64_t &iAnswer ) override
    {
        // Matrix and material arrive in calls of their own ahead of a draw, so the last of each is
        // remembered and joined to the draw that follows. A null matrix keeps the earlier one, and
        // a null material leaves the record's material values at zero.
        const std::string s(pName);
        if (s == "SetModelMatrix" && iCount > 0 && pArgs[0].pValue) mModel = *static_cast<const Matrix44 *>(pArgs[0].pValue);
        if (s == "SetMaterial" && iCount > 0) pMaterial = static_cast<const GFXMaterial *>(pArgs[0].pValue);
        if (s == "Draw")
        {
            DrawRecord d;
            d.pMaterial = pMaterial;
            if (pMaterial)
            {
                d.iOpacity = pMaterial->GetOpacityByte();
                d.bDepthWrite = pMaterial->UseDepthWrite();
                d.iEmissive = pMaterial->GetEmissive().GetR8G8B8A8();
                d.iDiffuse = pMaterial->GetDiffuse().GetR8G8B8A8();
            }
            // The first argument of Draw tells whether it is in wireframe; a draw without
            // arguments counts as solid.
            d.bWireframe = iCount > 0 && pArgs[0].iValue != 0;
            d.mModel = mModel;
            aDraws.push_back(d);
        }
        // Every call still goes on to the base class, which keeps the text journal that the
        // collider test reads through Texts().
        return GFXRecordingDevice::OnCall(pName, pArgs, iCount, iAnswer);
    }
    std::vector<DrawRecord> aDraws;
    const GFXMaterial *pMaterial = nullptr;
    Matrix44 mModel;
};

// Compares each component with a strict limit. A NaN component fails the comparison, so a broken
// matrix cannot pass as being near.
bool Near( const Vector3 &a, const Vector3 &b, float e = 1e-4f )
{
    return std::fabs(a.x - b.x) < e && std::fabs(a.y - b.y) < e && std::fabs(a.z - b.z) < e;
}
std::string Str( const Vector3 &v )
{
    char a[96];
    std::snprintf(a, sizeof(a), "(%g, %g, %g)", double(v.x), double(v.y), double(v.z));
    return a;
}
// Length of a model matrix's column: the scale it gives that axis
float AxisScale( const Matrix44 &m, int i )     { return m.TransformVector33(Vector3(i == 0, i == 1, i == 2)).Length(); }

// With every bit set no kind is filtered out, so a test can clear a single bit and see the effect
// of that bit alone.
constexpr uint32_t kAllFilters = 0xFFFFFFFFu;

// Adds scene building and pass counting on top of the base fixture, which supplies the kernel,
// scene, camera, renderer and edition manager used below. Each test gets its own instance, so
// objects, filters and queued lines do not carry over from one test to the next.
class RendererEditionHelpersTest : public RendererEditionFixture
{
protected:
    void SetUp( ) override
    {
        RendererEditionFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function. Without this check
        // the lines below would go on with a scene or camera that may not have been created.
        ASSERT_FALSE(HasFatalFailure());
        s->GetEditionManager()->SetDisplayFilterMask(kAllFilters);
        // The renderer's view is the camera's frustum
        r->SetFrustum(cam->GetCameraAttributes()->GetFrustum());
        // Draw is bypassed in most tests, so the manager is told its scene here for the drawers
        // that look at it.
        A::SetScene(*m, s);
    }
    // An object of the type mask at a place in front of the camera (visible, volumes up to date)
    Object *Add( uint32_t iType, const Vector3 &v = Vector3(0.0f, 0.0f, -10.0f) )
    {
        Object *p = k.GetObjectFactory()->CreateObject(iType, 0);
        EXPECT_NE(p, nullptr);
        if (p == nullptr) return nullptr;
        EXPECT_TRUE(s->AddObject(p));
        // The scene holds a reference from AddObject on, so the one that came from the factory is
        // given back here. The returned pointer is borrowed: it is good for as long as the object
        // stays in the scene.
        p->Release();
        p->SetVisible(true);
        Place(p, v);
        return p;
    }
    void Place( Object *p, const Vector3 &v )
    {
        // The order matters. The transform has to be up to date before the bounding volumes are
        // computed from it, and they must be marked invalid first so that the update does compute
        // them. Passes leave out objects outside the view, so stale volumes would hide an object
        // or keep one that has moved away.
        p->GetTransform().SetTranslation(v, Transform::kGlobalSpace);
        p->GetTransform().Update();
        p->InvalidateBoundingVolumes(true);
        p->UpdateBoundingVolumes();
    }
    // A shape showing one triangle (for the collider and highlight draws)
    Object *AddShape( uint32_t iType )
    {
        Object *p = Add(iType | Object::kTypeShape);
        AttachTriangle(p);
        // Add has placed the object before it had any geometry. Placing it again brings the
        // triangle into the bounding volumes.
        Place(p, Vector3(0.0f, 0.0f, -10.0f));
        return p;
    }
    // What a pass drew and queued
    struct Result { size_t iDraws = 0; uint32_t iLines = 0; bool operator==( const Result & ) const = default; };
    Result RunPass( const char *pName )
    {
        // Counts what one pass does in its two ways of drawing: calls on the device, and lines
        // queued for later. The queue is emptied before and after, so a pass never counts lines
        // from an earlier one, and the counts are taken before the second emptying.
        DrawJournal j;
        m->DiscardAllDrawQueries();
        if (std::string(pName) == "collider") A::Collider(*m, cam, s);
        else if (std::string(pName) == "reflector") A::Reflector(*m, cam, s);
        else EXPECT_TRUE(A::Run(*m, pName, s));
        Result o{ j.aDraws.size(), m->GetDrawQuery3DCount() };
        m->DiscardAllDrawQueries();
        return o;
    }
    void SetFilter( uint32_t i )                    { s->GetEditionManager()->SetDisplayFilterMask(i); }
    // Puts both ends of each queued query in one list, so line i has its ends at 2i and 2i + 1.
    // The tests below index by that rule, and it only makes sense while the queue holds lines.
    std::vector<Vector3> LineEnds( ) const
    {
        std::vector<Vector3> v;
        for (uint32_t i = 0; i < m->GetDrawQuery3DCount(); ++i) { v.push_back(m->GetDrawQuery3DAt(i).vA); v.push_back(m->GetDrawQuery3DAt(i).vB); }
        return v;
    }
};

struct Kind { const char *pName; uint32_t iFilterBit; };
// Pairs each pass name known to RunPass with the display filter bit that shows its kind. Sound and
// sfx are left out because the filter test adds no such objects; it asks for their passes
// separately at its end.
const std::vector<Kind> kKinds = {
    { "collider", 0x100 }, { "reflector", 0x200 }, { "camera", 0x2 }, { "helper", 0x1 }, { "light", 0x8 }, { "sensor", 0x40 },
    { "group", 0x4 }, { "occluder", 0x80 }, { "projector", 0x400 },
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// Passes

// One object of every kind: clearing a kind's filter bit takes away its helper and nothing else
TEST_F(RendererEditionHelpersTest, EachFilterBitHidesItsKindOnly)
{
    AddShape(Object::kTypeCollider);
    Add(Object::kTypeReflector);
    Add(Object::kTypeCamera);
    Add(Object::kTypeDummy);
    // Some kinds draw nothing in their plain state, so they get what they need: the light a
    // drawable type, the sensor object one sensor, the occluder one triangle.
    Add(Object::kTypeLight)->GetLightAttributes()->SetType(1);
    Object *pSensor = Add(Object::kTypeSensor);
    uint32_t iSensor = 0;
    ASSERT_TRUE(pSensor->GetSensorAttributes()->CreateSensor(iSensor));
    Add(Object::kTypeGroup);
    Add(Object::kTypeOccluder)->GetOccluderAttributes()->AddTriangle(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    Add(Object::kTypeProjector);

    std::vector<Result> aAll;
    // Takes the counts with all bits set as the reference. Each must be above zero, since a kind
    // that draws nothing anyway could not show that its bit hides it.
    for (const Kind &c : kKinds) aAll.push_back(RunPass(c.pName));
    for (size_t i = 0; i < kKinds.size(); ++i)
    {
        SCOPED_TRACE(kKinds[i].pName);
        EXPECT_GT(aAll[i].iDraws + aAll[i].iLines, 0u);
    }
    for (size_t i = 0; i < kKinds.size(); ++i)
    {
        SCOPED_TRACE(std::string("cleared: ") + kKinds[i].pName);
        // Clears one bit and runs all nine passes. The pass of that kind has to come back empty
        // and the other eight must match the reference exactly, which also catches a pass that
        // looks at a neighbour's bit.
        SetFilter(kAllFilters & ~kKinds[i].iFilterBit);
        for (size_t j = 0; j < kKinds.size(); ++j)
            EXPECT_EQ(RunPass(kKinds[j].pName), i == j ? Result{} : aAll[j]) << kKinds[j].pName;
    }
    SetFilter(kAllFilters);
    EXPECT_EQ(RunPass("sound"), Result{});
    EXPECT_EQ(RunPass("sfx"), Result{});
}

// Hidden objects, hidden parents, objects outside the view and the active camera get no helper;
// the helper pass still boxes the active camera
TEST_F(RendererEditionHelpersTest, ObjectConditionsOfThePasses)
{
    Object *pGroup = Add(Object::kTypeGroup);
    EXPECT_EQ(RunPass("group").iDraws, 4u);                 // three circles and a sphere
    pGroup->SetVisible(false);
    EXPECT_EQ(RunPass("group").iDraws, 0u);
    pGroup->SetVisible(true);
    // The camera looks along -Z from the origin, so z = 10 is behind it while z = -10 is in view.
    Place(pGroup, Vector3(0.0f, 0.0f, 10.0f));              // behind the camera
    EXPECT_EQ(RunPass("group").iDraws, 0u);
    Place(pGroup, Vector3(0.0f, 0.0f, -10.0f));

    Object *pParent = Add(Object::kTypeDummy);
    // The group itself stays visible from here on and only its parent is hidden, so the last count
    // shows that visibility is asked up the hierarchy and not just of the object.
    ObjectTestAccess::SetParent(*pGroup, pParent);
    Place(pGroup, Vector3(0.0f, 0.0f, -10.0f));
    EXPECT_EQ(RunPass("group").iDraws, 4u);
    pParent->SetVisible(false);
    EXPECT_EQ(RunPass("group").iDraws, 0u);

    // The active camera gets no gizmo, another camera does
    EXPECT_EQ(RunPass("camera").iDraws, 0u);
    Add(Object::kTypeCamera);
    // The camera gizmo is a mesh drawn with one call per subset, so the expected count is taken
    // from the mesh and stays right when the mesh changes.
    EXPECT_EQ(RunPass("camera").iDraws, size_t(m->GetCameraMesh()->GetSubsetCount()));
}

// ---------------------------------------------------------------------------------------------------
// Drawers

// Boxes keep 0.015 x distance x the camera's coefficient, never below 0.001; no active camera, no boxes
TEST_F(RendererEditionHelpersTest, HelperBoxKeepsItsScreenSize)
{
    Object *o = Add(Object::kTypeDummy);
    const float fCoef = cam->GetCameraAttributes()->GetCoef2dTo3d();
    ASSERT_GT(fCoef, 0.0f);
    struct Case { float d; float fExpected; };
    // At distance 10 the box is 0.15 times the coefficient in size, and at 100 it is 1.5 times, so
    // it covers the same part of the screen. At 0.01 the product would be 0.00015 times the
    // coefficient, and the lower limit of 0.001 takes over.
    for (const Case &c : { Case{ 10.0f, 0.015f * 10.0f * fCoef }, Case{ 100.0f, 0.015f * 100.0f * fCoef }, Case{ 0.01f, 0.001f } })
    {
        SCOPED_TRACE(c.d);
        Place(o, Vector3(0.0f, 0.0f, -c.d));
        DrawJournal j;
        A::Run(*m, "helper", s);
        ASSERT_EQ(j.aDraws.size(), 1u);
        // All three axes must have the same scale, so a box stretched along one of them fails too.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(AxisScale(j.aDraws[0].mModel, i), c.fExpected, 1e-5f);
        EXPECT_EQ(j.aDraws[0].pMaterial, m->GetMaterial(7));
        EXPECT_EQ(j.aDraws[0].iOpacity, 127);
        EXPECT_TRUE(Near(j.aDraws[0].mModel.GetTranslation(), Vector3(0.0f, 0.0f, -c.d)));
    }
    s->SetActiveCamera(nullptr);
    EXPECT_EQ(RunPass("helper"), Result{});
}

// Point lights: three circles of the range and a sphere of 0.2; directional lights: a rod along -Z and
// its head at 0.7; material 7 when dynamic, 11 when static, at half opacity
TEST_F(RendererEditionHelpersTest, LightsByTypeAndKind)
{
    struct Case { uint16_t iType; bool bDynamic; uint32_t iMaterial; size_t iDraws; };
    // A point light takes four draws, three circles and a sphere, and a directional light takes
    // two, a rod and its head. Type 0 has no helper, so its row expects no draws and the loop over
    // them is skipped.
    const Case aCases[] = { { 1, true, 7, 4 }, { 1, false, 11, 4 }, { 2, true, 7, 2 }, { 2, false, 11, 2 }, { 0, true, 7, 0 } };
    Object *o = Add(Object::kTypeLight);
    o->GetTransform().SetScale(Vector3(2.0f, 2.0f, 2.0f));
    // The quarter turn moves the light's front from world Z to world X. A helper that ignored the
    // rotation would still point along Z and fail the checks for type 2.
    o->GetTransform().Rotate(Vector3(0.0f, 1.0f, 0.0f), 1.5707963f, Transform::kGlobalSpace);
    Place(o, Vector3(1.0f, 0.0f, -10.0f));
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(::testing::Message() << c.iType << " " << c.bDynamic);
        o->GetLightAttributes()->SetType(c.iType);
        o->GetLightAttributes()->SetDynamic(c.bDynamic);
        DrawJournal j;
        A::Run(*m, "light", s);
        ASSERT_EQ(j.aDraws.size(), c.iDraws);
        for (const DrawRecord &d : j.aDraws)
        {
            EXPECT_EQ(d.pMaterial, m->GetMaterial(c.iMaterial));
            EXPECT_EQ(d.iOpacity, 127);
        }
        if (c.iType == 1)
        {
            const float fRange = o->GetLightAttributes()->GetRange();
            EXPECT_NEAR(fRange, 2.0f, 1e-5f);
            // The circles are scaled by the range, which is 2 here, so circles left at unit size
            // would fail. The sphere in the middle keeps its 0.2 whatever the range is.
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(AxisScale(j.aDraws[k].mModel, 0), fRange, 1e-5f);
            // The circles lie in three planes: their normals (local Z) are X, Y... and Z once each
            EXPECT_TRUE(Near(j.aDraws[2].mModel.TransformVector33(Vector3(0, 0, 1)), Vector3(0, 0, fRange)));
            EXPECT_NEAR(std::fabs(j.aDraws[0].mModel.TransformVector33(Vector3(0, 0, 1)).x), fRange, 1e-4f);
            EXPECT_NEAR(std::fabs(j.aDraws[1].mModel.TransformVector33(Vector3(0, 0, 1)).y), fRange, 1e-4f);
            EXPECT_NEAR(AxisScale(j.aDraws[3].mModel, 0), 0.2f, 1e-5f);
        }
        if (c.iType == 2)
        {
            // Turned a quarter about Y: the light's -Z is along world X
            const Vector3 p(1.0f, 0.0f, -10.0f), vFront = -o->GetTransform().GetZAxis(Transform::kGlobalSpace);
            ASSERT_NEAR(std::fabs(vFront.x), 1.0f, 1e-4f);
            // The rod's local end (0, 0, 1) lands 0.7 in front of the light. The head starts there
            // and its own local end reaches 1.0, so it is 0.3 long and the two parts join without
            // a gap.
            EXPECT_TRUE(Near(j.aDraws[0].mModel.TransformVector34(Vector3(0, 0, 1)), p + vFront * 0.7f)) << Str(j.aDraws[0].mModel.TransformVector34(Vector3(0, 0, 1)));
            EXPECT_TRUE(Near(j.aDraws[1].mModel.GetTranslation(), p + vFront * 0.7f)) << Str(j.aDraws[1].mModel.GetTranslation());
            EXPECT_TRUE(Near(j.aDraws[1].mModel.TransformVector34(Vector3(0, 0, 1)), p + vFront));
            EXPECT_NEAR(AxisScale(j.aDraws[1].mModel, 0), 0.2f, 1e-5f);
        }
        // Half opacity is set only for the drawing. The material is shared with other helpers, so
        // it has to be fully opaque again when the pass returns.
        EXPECT_EQ(m->GetMaterial(c.iMaterial)->GetOpacityByte(), 255);
    }
}

// Sensors by shape, active and not; an unknown shape ends the object's sensors with false
TEST_F(RendererEditionHelpersTest, SensorsByShape)
{
    struct Case { const char *pName; std::vector<std::pair<uint8_t, bool>> aSensors; bool bResult; size_t iDraws; uint32_t iLines; };
    // A sphere is three circles, and being active adds a fourth, filled draw. A box queues its
    // twelve edges, and being active adds one filled draw. An unknown shape stops the object: with
    // it in first place the sphere behind it is not drawn, while after a box the twelve edges
    // already queued remain.
    const std::vector<Case> aCases = {
        { "sphere", { { 1, false } }, true, 3, 0 },
        { "active sphere", { { 1, true } }, true, 4, 0 },
        { "box", { { 2, false } }, true, 0, 12 },
        { "active box", { { 2, true } }, true, 1, 12 },
        { "cylinder", { { 3, true } }, true, 1, 0 },
        { "unknown first", { { 7, true }, { 1, true } }, false, 0, 0 },
        { "unknown after a box", { { 2, false }, { 0, true }, { 1, true } }, false, 0, 12 },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        Object *o = Add(Object::kTypeSensor);
        ObjectSensorAttributes *a = o->GetSensorAttributes();
        for (const auto &[iShape, bActive] : c.aSensors)
        {
            uint32_t i = 0;
            ASSERT_TRUE(a->CreateSensor(i));
            a->SetSensorShapeTypeAt(i, iShape);
            a->SetSensorActiveAt(i, bActive);
            // The half sizes 1, 2 and 3 differ on every axis, so edges built with swapped axes
            // would not meet the corner check.
            a->SetSensorLocalBoxAt(i, Box(Vector3(-1.0f, -2.0f, -3.0f), Vector3(1.0f, 2.0f, 3.0f)));
        }
        Place(o, Vector3(0.0f, 0.0f, -10.0f));
        m->DiscardAllDrawQueries();
        DrawJournal j;
        EXPECT_EQ(A::Sensor(*m, o), c.bResult);
        EXPECT_EQ(j.aDraws.size(), c.iDraws);
        ASSERT_EQ(m->GetDrawQuery3DCount(), c.iLines);
        // Reached only by shapes that draw on the device; queued edges carry a colour of their own
        // instead of this material.
        for (const DrawRecord &d : j.aDraws) EXPECT_EQ(d.pMaterial, m->GetMaterial(13));
        if (c.iLines)
        {
            // The edges join the box's corners around the object
            for (const Vector3 &v : LineEnds())
                EXPECT_TRUE(std::fabs(std::fabs(v.x) - 1.0f) < 1e-4f && std::fabs(std::fabs(v.y) - 2.0f) < 1e-4f && std::fabs(std::fabs(v.z + 10.0f) - 3.0f) < 1e-4f) << Str(v);
            EXPECT_EQ(m->GetDrawQuery3DAt(0).oColor.GetR8G8B8A8(), 0xFF00FF80u);
        }
        if (std::string(c.pName) == "active sphere") { EXPECT_EQ(j.aDraws[3].iOpacity, 63); }
        // The filled box is scaled to its full size, and the depth runs from -3 to 3, which gives
        // 6.
        if (std::string(c.pName) == "active box") { EXPECT_NEAR(AxisScale(j.aDraws[0].mModel, 2), 6.0f, 1e-4f); }
        EXPECT_EQ(m->GetMaterial(13)->GetOpacityByte(), 255);
        s->RemoveObject(o, true);
    }
    m->DiscardAllDrawQueries();
}

// Occluder triangles, reflector outlines and projector frusta are queued lines in their colours
TEST_F(RendererEditionHelpersTest, LineHelpers)
{
    Object *pOcc = Add(Object::kTypeOccluder);
    pOcc->GetOccluderAttributes()->AddTriangle(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    Place(pOcc, Vector3(0.0f, 0.0f, -10.0f));
    m->DiscardAllDrawQueries();
    A::Run(*m, "occluder", s);
    ASSERT_EQ(m->GetDrawQuery3DCount(), 3u);
    const std::vector<Vector3> aOcc = LineEnds();
    const Vector3 P0(0, 0, -10), P1(1, 0, -10), P2(0, 1, -10);
    // A triangle gives three lines in the order 0-1, 1-2, 0-2. The last one starts at the first
    // corner again and does not run from 2 back to 0, so its ends are compared in that order.
    EXPECT_TRUE(Near(aOcc[0], P0) && Near(aOcc[1], P1) && Near(aOcc[2], P1) && Near(aOcc[3], P2) && Near(aOcc[4], P0) && Near(aOcc[5], P2));
    EXPECT_EQ(m->GetDrawQuery3DAt(0).oColor.GetR8G8B8A8(), 0x640064FFu);
    m->DiscardAllDrawQueries();

    Object *pRefl = Add(Object::kTypeReflector);
    Place(pRefl, Vector3(2.0f, 0.0f, -10.0f));
    // The collider pass runs first and must add nothing for a reflector. The four lines counted
    // afterwards are the outline from the reflector pass alone.
    A::Collider(*m, cam, s);
    A::Reflector(*m, cam, s);
    ASSERT_EQ(m->GetDrawQuery3DCount(), 4u);
    const std::vector<Vector3> aRefl = LineEnds();
    // The object sits at x = 2 and its outline reaches 1 to each side, hence x from 1 to 3 and y
    // from -1 to 1. Each line ends where the next one starts, and (i + 1) % 4 closes the ring.
    const Vector3 C[4] = { Vector3(1, -1, -10), Vector3(1, 1, -10), Vector3(3, 1, -10), Vector3(3, -1, -10) };
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(Near(aRefl[2 * i], C[i]) && Near(aRefl[2 * i + 1], C[(i + 1) % 4])) << i << Str(aRefl[2 * i]);
        EXPECT_EQ(m->GetDrawQuery3DAt(i).oColor.GetR8G8B8A8(), 0x2020FF80u);
    }
    m->DiscardAllDrawQueries();

    Object *pProj = Add(Object::kTypeProjector);
    Place(pProj, Vector3(0.0f, 0.0f, -10.0f));
    // The projector's frustum is refreshed by this call and not by Place, so it is made by hand
    // after the move. Otherwise the lines could start at the old place.
    pProj->GetProjectorAttributes()->OnObjectUpdate();
    A::Run(*m, "projector", s);
    // The sixteen lines come in groups of four: 0 to 3 run from the projector towards the far
    // corners, 4 to 7 form the far ring, 8 to 11 the near ring, and 12 to 15 join the far corners
    // to the near ones. The index sums below pick line i of a group.
    ASSERT_EQ(m->GetDrawQuery3DCount(), 16u);
    const std::vector<Vector3> v = LineEnds();
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(Near(v[2 * i], Vector3(0, 0, -10))) << Str(v[2 * i]);
        EXPECT_TRUE(Near(v[2 * i + 1], (Vector3(0, 0, -10) + v[2 * (4 + i)]) * 0.5f)) << i;          // half way to the far corner
        EXPECT_TRUE(Near(v[2 * (4 + i) + 1], v[2 * (4 + (i + 1) % 4)]));                                  // far ring closed
        EXPECT_TRUE(Near(v[2 * (8 + i) + 1], v[2 * (8 + (i + 1) % 4)]));                                  // near ring closed
        EXPECT_TRUE(Near(v[2 * (12 + i)], v[2 * (4 + i)]) && Near(v[2 * (12 + i) + 1], v[2 * (8 + i)]));  // far to near
        // Near and far corners must differ. If both rings fell together, the checks on closed
        // rings and joined corners would still pass.
        EXPECT_FALSE(Near(v[2 * (4 + i)], v[2 * (8 + i)]));
    }
    EXPECT_EQ(m->GetDrawQuery3DAt(15).oColor.GetR8G8B8A8(), 0x20FF2080u);
    m->DiscardAllDrawQueries();
}

// Colliders go through the shape geometry in 0x804040ff (as diffuse) under the default light and their ambient, in wireframe under display mode 1 or when disabled
TEST_F(RendererEditionHelpersTest, CollidersWireframeRule)
{
    Object *o = AddShape(Object::kTypeCollider);
    struct Case { uint32_t iMode; bool bDisabled; bool bWireframe; };
    // Covers both reasons for wireframe, apart and together. Only mode 1 forces it; in modes 0 and
    // 2 the collider's own state decides, so a disabled collider can be told from an enabled one
    // there.
    for (const Case &c : { Case{ 0, false, false }, Case{ 0, true, true }, Case{ 1, false, true }, Case{ 1, true, true },
                           Case{ 2, false, false }, Case{ 2, true, true } })
    {
        SCOPED_TRACE(::testing::Message() << c.iMode << " " << c.bDisabled);
        r->SetDisplayMode(Renderer::DisplayMode(c.iMode));
        o->GetColliderAttributes()->SetAlwaysDisabled(c.bDisabled);
        ASSERT_EQ(o->GetColliderAttributes()->IsEnabled(), !c.bDisabled);
        DrawJournal j;
        A::Collider(*m, cam, s);
        ASSERT_EQ(j.aDraws.size(), 1u);
        EXPECT_EQ(j.aDraws[0].bWireframe, c.bWireframe);
        EXPECT_EQ(j.aDraws[0].iDiffuse, 0x804040FFu);
        // The ambient colour is not part of a draw record, so it is read from the journal's texts,
        // which print numbers in decimal; that is why the expected value goes through to_string.
        // The last call counts, because an earlier one may come from setting up the default light.
        const std::vector<std::string> aAmbient = Journal::Only(j.Texts(), { "SetGlobalAmbient" });
        ASSERT_FALSE(aAmbient.empty());
        EXPECT_EQ(aAmbient.back(), "SetGlobalAmbient(" + std::to_string(0x302020FFu) + ")");
    }
    r->SetDisplayMode(Renderer::kDisplayModeNormal);
}

// Every pass leaves the materials as it found them: opacity, depth writes, double-sided
TEST_F(RendererEditionHelpersTest, PassesRestoreTheMaterials)
{
    AddShape(Object::kTypeCollider);
    Add(Object::kTypeReflector);
    Add(Object::kTypeCamera);
    Add(Object::kTypeDummy);
    Object *pLight = Add(Object::kTypeLight);
    pLight->GetLightAttributes()->SetType(1);
    Object *pSensor = Add(Object::kTypeSensor);
    // One object carries all three sensor shapes, so a single run of the sensor pass goes through
    // each of the shape branches.
    for (uint8_t iShape : { 1, 2, 3 })
    {
        uint32_t i = 0;
        ASSERT_TRUE(pSensor->GetSensorAttributes()->CreateSensor(i));
        pSensor->GetSensorAttributes()->SetSensorShapeTypeAt(i, iShape);
    }
    Add(Object::kTypeGroup);
    // Reads opacity, depth writes and sidedness of every material of the manager, and not just the
    // ones a pass is known to use, so a change to an unrelated material is found as well.
    auto State = [&]
    {
        std::vector<std::tuple<uint8_t, bool, bool>> v;
        for (uint32_t i = 0; i < RendererEditionManager::kMaterialCount; ++i)
            v.emplace_back(m->GetMaterial(i)->GetOpacityByte(), m->GetMaterial(i)->UseDepthWrite(), m->GetMaterial(i)->IsDoubleSided());
        return v;
    };
    const auto aBefore = State();
    for (const Kind &c : kKinds)
    {
        SCOPED_TRACE(c.pName);
        RunPass(c.pName);
        // Checked after each pass against the state before the first one. Passes share materials,
        // so what one of them leaves behind would change how the next one draws, and the trace
        // names the first pass to do it.
        EXPECT_EQ(State(), aBefore);
    }
}

// Particle emitters of each shape type: three circles at the emitter, then the shape, a cross per
// attractor and the kill box corners; opacity byte 127 while drawing, 255 after
TEST_F(RendererEditionHelpersTest, ParticleEmittersByShape)
{
    GFXParticleSystem *pSystem = static_cast<GFXParticleSystem *>(k.pResourceFactory->CreateTemporaryResource(Resource::kTypeParticleSystem));
    ASSERT_NE(pSystem, nullptr);
    Object *o = Add(Object::kTypeSfx);
    ObjectSfxAttributes *a = o->GetSfxAttributes();
    // A different scale on every axis shows where the object's scale is applied. With the emitter
    // size of 0.5 it gives 1, 1.5 and 2, the values expected for the point, disc and sphere shapes
    // below.
    o->GetTransform().SetScale(Vector3(2.0f, 3.0f, 4.0f));
    Place(o, Vector3(0.0f, 0.0f, -10.0f));
    GFXParticleSystemInstance *e = a->CreateParticleEmitter(pSystem);
    ASSERT_NE(e, nullptr);
    e->SetEmitterPosition(Vector3(0.5f, 0.0f, 0.0f));
    pSystem->SetEmitterParam(0, 0.7853982f);                    // a quarter turn cone: tan 1
    pSystem->SetEmitterParam(1, 0.5f);                          // emitter size
    struct Case { uint8_t iType; size_t iShapeDraws; Vector3 vScale; };
    const Case aCases[] = {
        { GFXParticleSystem::kEmitterPoint, 1, Vector3(1.0f, 1.5f, 2.0f) },
        { GFXParticleSystem::kEmitterCone, 1, Vector3(1.0f, 1.0f, 1.0f) },
        { GFXParticleSystem::kEmitterDisc, 1, Vector3(1.0f, 1.5f, 2.0f) },
        { GFXParticleSystem::kEmitterSphere, 3, Vector3(1.0f, 1.5f, 2.0f) },
        { GFXParticleSystem::kEmitterLine, 1, Vector3(1.0f, 0.0f, 0.0f) },
    };
    // The second round adds an attractor and a kill box to the same emitter and goes through all
    // the shapes again. Their two draws must come after the shape without changing anything ahead
    // of them.
    for (bool bExtras : { false, true })
    {
        if (bExtras)
        {
            const uint32_t iField = a->AddParticleAttractorField(1);
            a->SetParticleAttractorFieldLocalPointPosition(iField, Vector3(0.0f, 1.0f, 0.0f));
            e->SetEmitterUseKillBox(true);
            e->SetEmitterKillBox(Box(Vector3(-1.0f, -2.0f, -3.0f), Vector3(3.0f, 2.0f, 1.0f)));
        }
        for (const Case &c : aCases)
        {
            SCOPED_TRACE(::testing::Message() << int(c.iType) << " extras " << bExtras);
            pSystem->SetEmitterType(c.iType);
            DrawJournal j;
            A::Run(*m, "sfx", s);
            // Three circles mark the emitter, the shape takes one draw or three, and the extras
            // take two. The attractor is therefore found at index 3 + iShapeDraws and the kill box
            // right behind it.
            ASSERT_EQ(j.aDraws.size(), 3 + c.iShapeDraws + (bExtras ? 2 : 0));
            // The emitter sits at 0.5 along X within the object, and the object's scale of 2 turns
            // that into 1 in the world.
            const Vector3 p(1.0f, 0.0f, -10.0f);                // the offset through the object's scale
            for (size_t i = 0; i < 3; ++i)
            {
                EXPECT_TRUE(Near(j.aDraws[i].mModel.GetTranslation(), p)) << Str(j.aDraws[i].mModel.GetTranslation());
                EXPECT_NEAR(AxisScale(j.aDraws[i].mModel, 0), 0.1f, 1e-5f);
                EXPECT_EQ(j.aDraws[i].iOpacity, 127);
                EXPECT_EQ(j.aDraws[i].pMaterial, m->GetMaterial(5));
            }
            const DrawRecord &d = j.aDraws[3];
            if (c.iType == GFXParticleSystem::kEmitterCone)
            {
                // The cone is drawn fainter than the circles, and its centre lies one unit along
                // -Z from the emitter. Its scale is checked on X only and stays 1, where the other
                // shapes follow all three axes.
                EXPECT_EQ(d.iOpacity, 31);
                EXPECT_TRUE(Near(d.mModel.GetTranslation(), p + Vector3(0, 0, -1))) << Str(d.mModel.GetTranslation());
                EXPECT_NEAR(AxisScale(d.mModel, 0), 1.0f, 1e-4f);
            }
            else
            {
                EXPECT_NEAR(AxisScale(d.mModel, 0), c.vScale.x, 1e-4f);
                EXPECT_NEAR(AxisScale(d.mModel, 1), c.vScale.y, 1e-4f);
                EXPECT_NEAR(AxisScale(d.mModel, 2), c.vScale.z, 1e-4f);
            }
            if (bExtras)
            {
                const DrawRecord &x = j.aDraws[3 + c.iShapeDraws], &b = j.aDraws[4 + c.iShapeDraws];
                // The attractor's local (0, 1, 0) goes through the Y scale of 3 and the object's
                // place, which gives (0, 3, -10).
                EXPECT_TRUE(Near(x.mModel.GetTranslation(), Vector3(0.0f, 3.0f, -10.0f))) << Str(x.mModel.GetTranslation());
                EXPECT_NEAR(AxisScale(x.mModel, 1), 0.1f, 1e-5f);
                // The kill box runs from (-1, -2, -3) to (3, 2, 1), so its centre is (1, 0, -1)
                // and its X size is 4. Neither the object's place nor its scale is applied: the
                // box is given in world coordinates.
                EXPECT_TRUE(Near(b.mModel.GetTranslation(), Vector3(1.0f, 0.0f, -1.0f)));
                EXPECT_NEAR(AxisScale(b.mModel, 0), 4.0f, 1e-5f);
            }
            EXPECT_EQ(m->GetMaterial(5)->GetOpacityByte(), 255);
        }
    }
    // The emitters were created from the particle system, so they go first, and only then is the
    // test's own reference to it released.
    a->DestroyAllParticleEmitters();
    pSystem->Release();
}

// ---------------------------------------------------------------------------------------------------
// Overlays of the selected objects

// Greyed selection, the last selected object and the others
TEST_F(RendererEditionHelpersTest, HighlightColours)
{
    Object *a = AddShape(0), *b = AddShape(0);
    SceneEditionManager &e = *s->GetEditionManager();
    // With no filter bit set the other overlays stay away, and the one draw left is the highlight,
    // which the filter does not hide.
    e.SetDisplayFilterMask(0);
    e.SelectObject(a, true);
    e.SelectObject(b, true);
    struct Case { bool bGreyed; Object *p; uint32_t iColor; };
    // The object selected last, b, has a colour of its own and the one selected before it is
    // white. A greyed selection overrides both, so there the order of selection no longer matters.
    for (const Case &c : { Case{ false, b, 0x218851FFu }, Case{ false, a, 0xFFFFFFFFu }, Case{ true, a, 0x44444444u }, Case{ true, b, 0x44444444u } })
    {
        SCOPED_TRACE(::testing::Message() << c.bGreyed << " " << (c.p == b));
        e.SetSelectionGrayed(c.bGreyed);
        DrawJournal j;
        EXPECT_TRUE(A::Selected(*m, cam, c.p));
        ASSERT_EQ(j.aDraws.size(), 1u);
        EXPECT_EQ(j.aDraws[0].iEmissive, c.iColor);
        // The low byte of the packed colour is its alpha, and the material's opacity has to follow
        // it: 0xFF gives 255, and 0x44 gives 68.
        EXPECT_EQ(j.aDraws[0].iOpacity, c.iColor & 0xFFu);
        EXPECT_TRUE(j.aDraws[0].bWireframe);
    }
}

// Under the bounds bit: three circles of the bounding sphere (none below a radius of 1e-6) and the
// bounding box's twelve edges in 0x008080ff
TEST_F(RendererEditionHelpersTest, BoundingVolumes)
{
    Object *o = Add(Object::kTypeDummy, Vector3(0.0f, 0.0f, -10.0f));
    struct Case { uint32_t iMask; float fRadius; size_t iDraws; uint32_t iLines; };
    // A negative radius means that the computed sphere is kept. Radii of 0 and 5e-7 are below the
    // limit, so the circles go but the box's twelve edges stay. The last mask leaves out the
    // bounds bit 0x00080000, and nothing may be drawn.
    for (const Case &c : { Case{ 0x00080000u, -1.0f, 3, 12 }, Case{ 0x00080000u, 0.0f, 0, 12 }, Case{ 0x00080000u, 5e-7f, 0, 12 },
                           Case{ 0x7FF7FFFFu, -1.0f, 0, 0 } })
    {
        SCOPED_TRACE(::testing::Message() << std::hex << c.iMask << " " << c.fRadius);
        Place(o, Vector3(0.0f, 0.0f, -10.0f));
        // Has to come after Place, which computes the sphere again and would overwrite the radius
        // set here.
        if (c.fRadius >= 0.0f) ObjectTestAccess::SetSphereRadius(*o, c.fRadius);
        SetFilter(c.iMask);
        m->DiscardAllDrawQueries();
        DrawJournal j;
        A::Selected(*m, cam, o);
        ASSERT_EQ(j.aDraws.size(), c.iDraws);
        ASSERT_EQ(m->GetDrawQuery3DCount(), c.iLines);
        for (const DrawRecord &d : j.aDraws)
        {
            EXPECT_EQ(d.pMaterial, m->GetMaterial(5));
            EXPECT_NEAR(AxisScale(d.mModel, 0), o->GetBoundingSphere().GetRadius(), 1e-5f);
        }
        if (c.iLines)
        {
            // The dummy's box reaches 0.5 to each side of (0, 0, -10), so every end of an edge has
            // x at 0.5 or -0.5 and z at -9.5 or -10.5.
            for (const Vector3 &v : LineEnds())
                EXPECT_TRUE(std::fabs(std::fabs(v.x) - 0.5f) < 1e-5f && std::fabs(std::fabs(v.z + 10.0f) - 0.5f) < 1e-5f) << Str(v);
            EXPECT_EQ(m->GetDrawQuery3DAt(0).oColor.GetR8G8B8A8(), 0x008080FFu);
        }
    }
    m->DiscardAllDrawQueries();
}

// Shells at ref + i x ref / k with the rolloff's gain as opacity; a reference distance of 0 draws at
// opacity 1 (not NaN)
TEST_F(RendererEditionHelpersTest, SoundAttenuationShells)
{
    Object *o = Add(Object::kTypeDummy);
    ASSERT_TRUE(o->CreateSoundController());
    SoundController *c = o->GetSoundController();
    // The shells depend on the controller's attenuation switch and not on a display filter bit, so
    // they must appear with an empty mask.
    SetFilter(0);
    {
        DrawJournal j;
        A::Selected(*m, cam, o);
        EXPECT_TRUE(j.aDraws.empty());                          // attenuation off
    }
    c->EnableDistanceAttenuation(true);
    struct Case { float fRef, k; };
    for (const Case &t : { Case{ 2.0f, 1.0f }, Case{ 2.0f, 0.5f }, Case{ 0.0f, 1.0f } })
    {
        SCOPED_TRACE(::testing::Message() << t.fRef << " " << t.k);
        c->SetAttenuationReferenceDistance(t.fRef);
        c->SetAttenuationRolloffFactor(t.k);
        DrawJournal j;
        A::Selected(*m, cam, o);
        // Eight shells of three circles each. With a reference of 2 and a factor of 1 the radii
        // are 2, 4, 6 up to 16; a factor of 0.5 doubles the step, which gives 2, 6, 10 up to 30.
        ASSERT_EQ(j.aDraws.size(), 24u);
        for (uint32_t i = 0; i < 8; ++i)
        {
            const float r = t.fRef + float(i) * t.fRef / t.k;
            // The inverse distance gain is ref / (ref + k * (r - ref)). With r - ref = i * ref / k
            // this comes down to 1 / (i + 1), whatever the factor is: 255, then about 127, then 85
            // as opacity. For a reference of 0 the formula would be 0 / 0, so full gain is
            // expected.
            const float fGain = t.fRef == 0.0f ? 1.0f : 1.0f / float(i + 1);
            for (uint32_t n = 0; n < 3; ++n)
            {
                const DrawRecord &d = j.aDraws[3 * i + n];
                EXPECT_EQ(d.pMaterial, m->GetMaterial(9));
                EXPECT_NEAR(AxisScale(d.mModel, 0), r, 1e-4f) << i;
                // The limit of 1 allows the opacity to be cut or rounded to a whole byte, as with
                // 127.5 for the second shell.
                EXPECT_NEAR(d.iOpacity, fGain * 255.0f, 1.0f) << i;
            }
        }
        EXPECT_EQ(m->GetMaterial(9)->GetOpacityByte(), 255);
    }
}

// Rigid bodies by type in the idle or moving colour, with their joints
TEST_F(RendererEditionHelpersTest, RigidBodies)
{
    SetFilter(0);
    Object *pOther = Add(Object::kTypeDummy, Vector3(5.0f, 0.0f, -10.0f));
    using Q = RendererEditionManager::QueryType;
    // Each row builds a body, sets its dynamics and idle state, and lists the queries it should
    // leave, in order. The queue is compared by type and colour, so nothing here depends on how a
    // query is drawn later.
    struct Case { const char *pName; std::function<void( DYNController & )> fBody; bool bDynamics, bIdle; std::vector<uint32_t> aTypes; uint32_t iColor; };
    const std::vector<Case> aCases = {
        { "sphere idle", []( DYNController &b ) { b.CreateSphereBody(1.5f); }, true, true, { Q::kQuerySphere }, 0xFF404088u },
        { "sphere moving", []( DYNController &b ) { b.CreateSphereBody(1.5f); }, true, false, { Q::kQuerySphere }, 0x40FF4088u },
        { "sphere without dynamics", []( DYNController &b ) { b.CreateSphereBody(1.5f); }, false, false, { Q::kQuerySphere }, 0xFF404088u },
        { "box", []( DYNController &b ) { b.CreateBoxBody(Vector3(1.0f, 2.0f, 3.0f)); }, true, false, { Q::kQueryBox, Q::kQueryBoxCorners }, 0x40FF4088u },
        { "capsule", []( DYNController &b ) { b.CreateCapsuleBody(0.5f, 2.0f, DYNController::kAxisY); }, true, false,
          { Q::kQueryCylinder, Q::kQuerySphere, Q::kQuerySphere }, 0x40FF4088u },
        { "composite", []( DYNController &b )
          {
              b.CreateCompositeBody();
              b.AddCompositeBodySphereGeom(Vector3(1.0f, 0.0f, 0.0f), 0.5f);
              b.AddCompositeBodyBoxGeom(Vector3(-1.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f));
          }, true, false, { Q::kQuerySphere, Q::kQueryBox, Q::kQueryBoxCorners }, 0x40FF4088u },
        { "ball joint", []( DYNController &b ) { b.CreateSphereBody(1.0f); }, true, false, { Q::kQuerySphere, Q::kQueryLine, Q::kQueryLine }, 0x40FF4088u },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        Object *o = Add(Object::kTypeDummy);
        ASSERT_TRUE(o->CreateDYNController());
        DYNController &b = *o->GetDYNController();
        // The body has to exist before its dynamics, idle state and joint are set, so the row's
        // function runs first.
        c.fBody(b);
        b.EnableDynamics(c.bDynamics);
        b.SetIdle(c.bIdle);
        if (std::string(c.pName) == "ball joint")
        {
            ASSERT_TRUE(b.CreateBallJoint(1, pOther));
            b.SetBallJointAnchor(1, Vector3(0.0f, 1.0f, 0.0f));
        }
        m->DiscardAllDrawQueries();
        A::Selected(*m, cam, o);
        ASSERT_EQ(m->GetDrawQuery3DCount(), c.aTypes.size());
        for (uint32_t i = 0; i < c.aTypes.size(); ++i)
        {
            const RendererEditionManager::DrawQuery &q = m->GetDrawQuery3DAt(i);
            EXPECT_EQ(q.iType, c.aTypes[i]) << i;
            // Joint lines have a colour of their own that does not follow the body's state, so
            // they are told apart by their type.
            EXPECT_EQ(q.oColor.GetR8G8B8A8(), q.iType == Q::kQueryLine ? 0x40FF40FFu : c.iColor) << i;
        }
        if (std::string(c.pName) == "sphere idle") { EXPECT_NEAR(m->GetDrawQuery3DAt(0).fSize, 1.5f, 1e-6f); }
        if (std::string(c.pName) == "capsule")
        {
            // A capsule of length 2 along Y has its cylinder from y = -1 to y = 1 around the
            // object, and a sphere with the capsule's radius closes each end.
            EXPECT_TRUE(Near(m->GetDrawQuery3DAt(0).vA, Vector3(0, -1, -10)) && Near(m->GetDrawQuery3DAt(0).vB, Vector3(0, 1, -10)));
            EXPECT_NEAR(m->GetDrawQuery3DAt(1).fSize, 0.5f, 1e-6f);
        }
        if (std::string(c.pName) == "composite") { EXPECT_TRUE(Near(m->GetDrawQuery3DAt(0).vA, Vector3(1, 0, -10))); }
        if (std::string(c.pName) == "ball joint")
        {
            // The first line runs from the body to the joint's anchor, and the second starts at
            // the anchor and leads to the other object. That object is kept in the query as
            // pObjectB.
            EXPECT_TRUE(Near(m->GetDrawQuery3DAt(1).vA, Vector3(0, 0, -10)) && Near(m->GetDrawQuery3DAt(1).vB, Vector3(0, 1, -10)));
            EXPECT_TRUE(Near(m->GetDrawQuery3DAt(2).vA, Vector3(0, 1, -10)));
            EXPECT_EQ(m->GetDrawQuery3DAt(2).pObjectB, pOther);
        }
        s->RemoveObject(o, true);
    }
    m->DiscardAllDrawQueries();
}

// The skeleton needs skinning data with a skeleton: a plain shape answers false and draws nothing;
// without either skeleton bit it is not asked at all
TEST_F(RendererEditionHelpersTest, SkeletonNeedsSkinningData)
{
    Object *o = AddShape(0);
    // The masks ask for bones, for names and axes, for both, and for neither. The highlight is
    // drawn straight on the device and does not count as a query, so both queues must stay empty
    // while the call still answers true.
    for (uint32_t iMask : { 0x00020000u, 0x00040000u, 0x00060000u, 0u })
    {
        SCOPED_TRACE(iMask);
        SetFilter(iMask);
        m->DiscardAllDrawQueries();
        EXPECT_TRUE(A::Selected(*m, cam, o));
        EXPECT_EQ(m->GetDrawQuery3DCount() + m->GetDrawQuery2DCount(), 0u);
    }
}

// ---------------------------------------------------------------------------------------------------
// Within Draw

// An inactive box sensor draws nothing in its pass: its twelve edges appear with the query flush,
// after every helper; a selected object's overlays come after the helpers too
TEST_F(RendererEditionHelpersTest, QueuedEdgesAppearWithTheFlush)
{
    Object *o = Add(Object::kTypeSensor);
    ObjectSensorAttributes *a = o->GetSensorAttributes();
    uint32_t i = 0;
    ASSERT_TRUE(a->CreateSensor(i));
    a->SetSensorShapeTypeAt(i, 2);
    a->SetSensorActiveAt(i, false);
    a->SetSensorLocalBoxAt(i, Box(Vector3(-1.0f, -1.0f, -1.0f), Vector3(1.0f, 1.0f, 1.0f)));
    Place(o, Vector3(0.0f, 0.0f, -10.0f));
    SetFilter(0x00000040u);
    rec.Clear();
    // Goes through the complete Draw, since the order of its steps is what matters here. The
    // fixture's recorder is cleared first, so that only this frame is in the journal.
    ASSERT_TRUE(m->Draw(s, cam));
    // The draws between two step markers, by the step that opened them
    std::vector<std::pair<std::string, size_t>> aSteps;
    for (const std::string &t : rec.Texts())
    {
        // A marker reads like Edition("Flush"). Nine characters stand before the name and two
        // after it, hence the start at 9 and the length of size - 11; for this one, 16 - 11 = 5.
        // Draws ahead of the first marker belong to no step and are not counted.
        if (Journal::NameOf(t) == "Edition") aSteps.emplace_back(t.substr(9, t.size() - 11), 0);
        else if (Journal::NameOf(t) == "Draw" && !aSteps.empty()) ++aSteps.back().second;
    }
    for (const auto &[sStep, n] : aSteps)
    {
        // Only a Flush step may draw, and it draws the twelve edges one by one. A sensor pass that
        // drew its edges itself would show up under its own name.
        if (sStep == "Flush") EXPECT_EQ(n, 12u);
        else EXPECT_EQ(n, 0u) << sStep;
    }
    ASSERT_FALSE(aSteps.empty());
    EXPECT_EQ(aSteps.back().first, "DrawBottomLeftAxis");
    // The flush has to empty the queue as well, or the same edges would be drawn again in the next
    // frame.
    EXPECT_EQ(m->GetDrawQuery3DCount(), 0u);
}

// A skeleton of a root and a hand one unit above it: bones under 0x00020000, names and axes under
// 0x00040000 for joints in the camera's view; the skinning data is unlocked afterwards
TEST_F(RendererEditionHelpersTest, SkeletonBonesNamesAndAxes)
{
    GFXSkeleton *pSkeleton = nullptr;
    ASSERT_TRUE(GFXSkeleton::Create(&pSkeleton));
    ASSERT_TRUE(pSkeleton->AddEmptyJoint(String("root")));
    ASSERT_TRUE(pSkeleton->AddEmptyJoint(String("hand")));
    pSkeleton->SetJointParent(1, String("root"));
    oMesh = MeshFixtures::NewMesh();
    MeshFixtures::Fill(*oMesh->CreateSubset(), GFXVertexBuffer::kVertexFormatPNT, { { -1, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } });
    // The mesh gets its skeleton before the instance is created, because the instance's skinning
    // data is built for it. The mesh holds a reference of its own, so the one from Create is
    // released right away.
    oMesh->SetSkeleton(pSkeleton);
    pSkeleton->Release();
    Object *o = Add(Object::kTypeShape);
    ASSERT_TRUE(o->GetShapeAttributes()->CreateMeshInstance(oMesh.get()));
    aShapes.push_back(o);
    GFXSkinningData *d = o->GetShapeAttributes()->GetMeshInstance()->GetSkinningData();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->GetJointsCount(), 2);
    ASSERT_EQ(d->GetJointParentIndexAt(1), 0);
    // Joint values are changed between Lock and Unlock. The lock must be given back here, since
    // the checks below expect to find the data unlocked after each draw.
    d->Lock(GFXSkinningData::kLockModeWrite);
    d->SetJointRelativeTranslationAt(1, Vector3(0.0f, 1.0f, 0.0f));
    d->Unlock();
    ASSERT_TRUE(s->GetEditionManager()->TestObjectVisibility(o));
    // Hidden shapes show no skeleton
    SetFilter(0x00060000u);
    m->DiscardAllDrawQueries();
    A::Selected(*m, cam, o);
    EXPECT_EQ(m->GetDrawQuery3DCount() + m->GetDrawQuery2DCount(), 0u);

    struct Case { uint32_t iMask; Vector3 vPlace; uint32_t iLines, iTexts; };
    // The root has no parent, so two joints make one bone. Each joint in view adds three axis
    // lines and a name: 2 * 3 = 6 lines and 2 texts, or 7 lines with the bone. Behind the camera
    // names and axes are dropped, but the bone stays.
    for (const Case &c : { Case{ 0x00020000u, Vector3(0, 0, -10), 1, 0 }, Case{ 0x00040000u, Vector3(0, 0, -10), 6, 2 },
                           Case{ 0x00060000u, Vector3(0, 0, -10), 7, 2 }, Case{ 0x00060000u, Vector3(0, 0, 10), 1, 0 } })
    {
        SCOPED_TRACE(::testing::Message() << std::hex << c.iMask << " " << Str(c.vPlace));
        SetFilter(c.iMask | 0x20u);                                 // shapes shown
        Place(o, c.vPlace);
        m->DiscardAllDrawQueries();
        DrawJournal j;
        EXPECT_TRUE(A::Selected(*m, cam, o));
        EXPECT_EQ(d->GetLockMode(), GFXSkinningData::kLockModeNone);
        EXPECT_EQ(m->GetDrawQuery2DCount(), c.iTexts);
        ASSERT_EQ(m->GetDrawQuery3DCount(), c.iLines);
        if (c.iMask & 0x00020000u)
        {
            // With everything on, the queue is filled joint by joint: the root's three axes at 0
            // to 2, the hand's bone at 3, then the hand's axes. With bones alone the bone is the
            // first entry.
            const RendererEditionManager::DrawQuery &q = m->GetDrawQuery3DAt(c.iLines == 7 ? 3 : 0);   // the hand's bone
            EXPECT_TRUE(Near(q.vA, c.vPlace + Vector3(0, 1, 0)) && Near(q.vB, c.vPlace)) << Str(q.vA) << Str(q.vB);
            EXPECT_EQ(q.oColor.GetR8G8B8A8(), 0xFF00FFFFu);
        }
        if (c.iTexts)
        {
            EXPECT_STREQ(m->GetDrawQueryText(m->GetDrawQuery2DAt(0)), "root");
            EXPECT_STREQ(m->GetDrawQueryText(m->GetDrawQuery2DAt(1)), "hand");
            EXPECT_NEAR(m->GetDrawQuery2DAt(0).fSize, 0.025f, 1e-6f);
            const uint32_t aAxes[3] = { 0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu };
            // The root comes first in the queue, so entries 0 to 2 are its axes, and they start at
            // the object's place because the root is not moved.
            for (uint32_t k = 0; k < 3; ++k)
            {
                const RendererEditionManager::DrawQuery &q = m->GetDrawQuery3DAt(k);
                EXPECT_EQ(q.oColor.GetR8G8B8A8(), aAxes[k]);
                EXPECT_TRUE(Near(q.vA, c.vPlace));
                // The length is derived from ComputeGlobalSize at the joint, so the axes grow with
                // the distance and keep their size on the screen. A fixed world length would fail
                // here.
                const float l = m->ComputeGlobalSize(cam, c.vPlace, 0.1f) * 0.05f;
                EXPECT_NEAR(q.vA.DistTo(q.vB), l, 1e-4f);
            }
        }
    }
    m->DiscardAllDrawQueries();
}
