// The transform tool of the scene edition manager: gizmo size, the axis under the mouse ray, the
// axes the selection allows, and the vectors of one drag step (move, turn, scale, drop).
#include "EngineCore/EditionLevel/Object/ObjectEditionData.h"
#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"

#include "support/MeshFixtures.h"
#include "support/TerrainChunkFixture.h"
#include "support/TerrainNodeActivation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using M = SceneEditionManager;
using VB = GFXVertexBuffer;

namespace Corvane { namespace EngineCore {

// Gives the tests a writable reference to the axis that a mouse pick would store. The enabled-axes
// and drag-step tests set it directly and so reach values such as 0 or 4 without aiming a ray,
// while the pick test goes through the real calls: selection, modes, mouse ray, then the pick. The
// manager keeps its state between table rows, so a row has to set whatever its result depends on.
struct SceneEditionManagerTestAccess
{
    static uint8_t &SelectedAxis( M &m )                            { return m.iToolSelectedAxis; }
};

}} // namespace Corvane::EngineCore

using A = SceneEditionManagerTestAccess;

namespace {

// Turns a vector into text so that a whole result is compared in one EXPECT_EQ and is readable
// when it fails. Four significant digits absorb float rounding: 1.49814 becomes 1.498.
std::string Str( const Vector3 &v )
{
    char a[96];
    // Adding 0.0 turns a negative zero into a positive one. Without it a component of -0.0 would
    // print as "-0" and fail against an expected "0".
    std::snprintf(a, sizeof(a), "(%.4g %.4g %.4g)", double(v.x) + 0.0, double(v.y) + 0.0, double(v.z) + 0.0);
    return a;
}

const Vector3 X(1.0f, 0.0f, 0.0f), Y(0.0f, 1.0f, 0.0f), Z(0.0f, 0.0f, 1.0f);

// Fixture with a fresh authoring kernel, one scene and two small meshes for each test. Objects
// made through Add belong to the scene, so a test may leave them behind: TearDown releases the
// scene and then checks that the object pool is empty.
class SceneEditionTransformToolTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    Scene *s = nullptr;
    M *m = nullptr;
    MeshFixtures::MeshPtr pBody;                                    // a triangle, y from -1 to 1
    MeshFixtures::MeshPtr pPlane;                                   // the square y = 0, x and z from -1 to 1
    void SetUp( ) override
    {
        // The kernel has to be up before the scene factory is asked for a scene, and the edition
        // manager is taken from that scene.
        ASSERT_TRUE(k.Init(Kernel::kModeAuthoring));
        s = k.GetSceneFactory()->GetScene(String("Edited"));
        m = s->GetEditionManager();
        ASSERT_NE(m, nullptr);
        pBody = MeshFixtures::NewMesh();
        // Index lists: a0 is the single triangle of the body, a1 the two triangles that make up
        // the square and share the edge between corners 1 and 2.
        const std::vector<uint32_t> a0 = { 0, 1, 2 }, a1 = { 0, 1, 2, 2, 1, 3 };
        MeshFixtures::Fill(*pBody->CreateSubset(), VB::kVertexFormatPNT, { { -1, -1, 0 }, { 1, -1, 0 }, { 0, 1, 0 } }, &a0);
        // The bounds are computed after the vertices are filled in, since they are derived from
        // them. The drop tests depend on them: the body's height of 2 decides how far above the
        // ground it comes to rest.
        pBody->ComputeBoundingVolumes();
        pPlane = MeshFixtures::NewMesh();
        MeshFixtures::Fill(*pPlane->CreateSubset(), VB::kVertexFormatPNT, { { -1, 0, -1 }, { -1, 0, 1 }, { 1, 0, -1 }, { 1, 0, 1 } }, &a1);
        pPlane->ComputeBoundingVolumes();
    }
    void TearDown( ) override
    {
        // The active camera is dropped before the scene that owns it is released. The meshes go
        // next, and the pool count is read while the kernel still has its object factory, so an
        // object that outlived the scene shows up here.
        s->SetActiveCamera(nullptr);
        s->Release();
        pBody.reset();
        pPlane.reset();
        EXPECT_EQ(k.GetObjectFactory()->GetPoolCount(), 0u);
        k.Shutdown();
    }
    // Creates an object with a global position and a uniform scale. Pass a mesh only with a type
    // that has shape attributes, because they are dereferenced without a check. Update comes last
    // so that it sees the position, scale and mesh together.
    Object *Add( uint32_t iType, const Vector3 &v, GFXMesh *pMesh = nullptr, float fScale = 1.0f )
    {
        Object *p = s->CreateObject(iType);
        p->GetTransform().SetTranslation(v, Transform::kGlobalSpace);
        p->GetTransform().SetScale(Vector3(fScale));
        p->SetVisible(true);
        if (pMesh) p->GetShapeAttributes()->CreateMeshInstance(pMesh);
        p->Update(true);
        return p;
    }
    // A square of ground centred at v, half width w
    Object *Ground( const Vector3 &v, float w = 100.0f ) { return Add(Object::kTypeShape, v, pPlane.get(), w); }
    // Rotates about a world axis, whatever the object's present orientation, and updates it at
    // once so that later reads of its axes and box see the turn.
    void Turn( Object *p, const Vector3 &vAxis, float fAngle )
    {
        p->GetTransform().Rotate(vAxis, fAngle, Transform::kGlobalSpace);
        p->Update(true);
    }
    // Dereferences the edition data directly, so it must not be called on an object whose data has
    // been destroyed.
    static ObjectEditionData &Data( Object *p ) { return *p->GetEditionData(); }
    // The axis picked by a mouse ray under the given mode, option and axis mode
    uint32_t Pick( uint32_t iMode, uint32_t iOption, uint32_t iAxisMode, const Ray3 &r )
    {
        m->SetTranslationToolAxisMode(M::TranslationToolAxisMode(iAxisMode));
        m->SetToolOption(M::ToolOption(iOption));
        m->SetToolMode(M::ToolMode(iMode));
        m->SetMouseRay(r);
        // The pick depends on the modes, the option and the ray, so it runs after all four
        // setters. Because every input is set on each call, a table row inherits nothing but the
        // selection from the row before.
        m->ComputeToolAxisOnMouseRay();
        return m->GetToolSelectedAxis();
    }
    // A camera at the origin looking down -Z, made the active camera
    Object *Camera( )
    {
        // The matrices are computed before the camera is made active. Each call adds another
        // camera to the scene; the earlier ones stay there, inactive, until the scene is released.
        Object *p = Add(Object::kTypeCamera, Vector3(0.0f));
        p->GetCameraAttributes()->ComputeMatrices(1.0f, 0);
        s->SetActiveCamera(p);
        return p;
    }
};

} // namespace

// ------------------------------------------------------------------------------------------------
// Modes, scale, axis pick and enabled axes

TEST_F(SceneEditionTransformToolTest, SettersStoreAndSnapModeIsOnlyHeld)
{
    // The numbers here lie outside the modes that the other tests use. Reading them back unchanged
    // shows that the setters neither clamp nor reject a value.
    m->SetTranslationToolSnapMode(M::TranslationToolSnapMode(7));
    m->SetTranslationToolAxisMode(M::TranslationToolAxisMode(5));
    m->SetToolMode(M::ToolMode(9));
    m->SetToolOption(M::ToolOption(3));
    m->SetToolDisabled(true);
    // Usage starts although the tool is disabled: the two flags are independent, and both read
    // true below.
    m->StartToolUsage();
    EXPECT_EQ(m->GetTranslationToolSnapMode(), 7u);
    EXPECT_EQ(m->GetTranslationToolAxisMode(), 5u);
    EXPECT_EQ(m->GetToolMode(), 9u);
    EXPECT_EQ(m->GetToolOption(), 3u);
    EXPECT_TRUE(m->IsToolDisabled());
    EXPECT_TRUE(m->IsToolInUse());
    m->StopToolUsage();
    EXPECT_FALSE(m->IsToolInUse());

    // A setter recomputes the constraints: all nine allowed with nothing selected
    m->SetToolDisabled(false);
    // The tool is enabled and out of use by now, so the false result can come only from the mode.
    EXPECT_FALSE(m->IsAxisEnabled(1));                              // mode 9 acts as none
    m->SetToolMode(M::ToolMode(2));
    EXPECT_TRUE(m->IsAxisEnabled(1) && m->IsAxisEnabled(2) && m->IsAxisEnabled(3));
    // Clear puts the modes back to 0, here from tool mode 2 and snap mode 7.
    m->Clear();
    EXPECT_EQ(m->GetToolMode(), 0u);
    EXPECT_EQ(m->GetTranslationToolSnapMode(), 0u);
}

// The scale is the distance from the mouse ray's origin to the pivot divided by 8, so 8 away gives
// 1 and 16 away gives 2. An active camera multiplies this by its 2D to 3D coefficient times 1.5.
// Without a pivot, or in a mode that acts as none, the base is 1.
TEST_F(SceneEditionTransformToolTest, ToolScaleFromPivotDistanceAndCamera)
{
    struct Case { const char *pName; uint32_t iMode; bool bObject, bRoad, bCamera; float fBase; };
    const std::vector<Case> aCases = {
        { "mode 0",                        0, true,  true,  false, 1.0f },
        { "mode 0 with a camera",          0, false, false, true,  1.0f },
        { "translate, object pivot",       1, true,  true,  false, 1.0f },    // 8 away
        { "rotate, object pivot, camera",  2, true,  false, true,  1.0f },
        { "scale, road point pivot",       3, false, true,  false, 2.0f },    // 16 away
        { "mode 4 acts as none",           4, true,  false, false, 1.0f },
        { "translate, nothing selected",   1, false, false, false, 1.0f },
    };
    ASSERT_TRUE(s->CreateTerrain());
    Terrain &t = *s->GetTerrain();
    uint32_t iLayer = 0, iRoad = 0;
    // Layer, curve and point are added in this order because each is addressed by the index of its
    // parent. All three indices are 0, as the terrain is new.
    ASSERT_TRUE(t.AddRoadLayer(iLayer) && t.AddRoadLayerCurveAt(0, iRoad));
    t.AddRoadLayerCurvePointAt(0, iRoad, Vector3(0.0f, 16.0f, 0.0f));
    Object *pPivot = Add(Object::kTypeDummy, Vector3(0.0f, 0.0f, -8.0f));
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        m->ClearObjectSelection(false);
        m->ClearTerrainRoadPointSelection();
        // Where a row selects both, the object is the pivot and not the road point: the translate
        // row expects 8 / 8 = 1, while the road point would give 16 / 8 = 2.
        if (c.bObject) m->SelectObject(pPivot, true);
        if (c.bRoad) m->SetTerrainRoadPointSelected(M::EncodeTerrainRoadPoint(0, 0, 0), true);
        Object *pCamera = c.bCamera ? Camera() : nullptr;
        m->SetToolMode(M::ToolMode(c.iMode));
        m->SetMouseRay(Ray3(Vector3(0.0f), Vector3(0.0f, 0.0f, -1.0f)));
        m->ComputeToolScale();
        const float f = pCamera ? pCamera->GetCameraAttributes()->GetCoef2dTo3d() * 1.5f : 1.0f;
        EXPECT_FLOAT_EQ(m->GetToolScale(), c.fBase * f);
        // Deactivates this row's camera, or the rows without one would still be scaled by its
        // coefficient.
        s->SetActiveCamera(nullptr);
    }
}

// Each ray runs parallel to a world axis and passes 0.05 beside the line it should pick, 0.6 along
// it from the pivot. The table then varies mode, option and axis mode to show whether world or own
// axes are tested, and which hit comes first.
TEST_F(SceneEditionTransformToolTest, AxisUnderTheMouseRay)
{
    // Pivot at the origin, mouse rays from about 8 away: tool scale about 1
    Object *pPivot = Add(Object::kTypeDummy, Vector3(0.0f));
    Object *pTurned = Add(Object::kTypeDummy, Vector3(0.0f));
    Turn(pTurned, Y, -1.5707964f);                                  // own X along world -Z, own Z along world X
    // At its nearest this ray passes through (0.6, 0.05, 0), close to the X line and far from the
    // Y and Z lines. For the turned object the same point lies on its own Z, hence 3 instead of 1
    // when own axes are in use.
    const Ray3 rX(Vector3(0.6f, 0.05f, 8.0f), Vector3(0.6f, 0.05f, -8.0f));
    const Ray3 rY(Vector3(8.0f, 0.6f, 0.05f), Vector3(-8.0f, 0.6f, 0.05f));
    const Ray3 rZ(Vector3(0.05f, 8.0f, 0.6f), Vector3(0.05f, -8.0f, 0.6f));
    const Ray3 rCentre(Vector3(0.03f, 0.03f, 8.0f), Vector3(0.03f, 0.03f, -8.0f));   // also on the X cylinder
    const Ray3 rOutside(Vector3(1.5f, 0.05f, 8.0f), Vector3(1.5f, 0.05f, -8.0f));    // X line, past the sphere
    struct Case { const char *pName; Object *pObject; uint32_t iMode, iOption, iAxisMode; const Ray3 *r; uint32_t iAxis; };
    const std::vector<Case> aCases = {
        { "X",                                      pPivot,  1, 0, 0, &rX,       1 },
        { "Y",                                      pPivot,  1, 0, 0, &rY,       2 },
        { "Z",                                      pPivot,  2, 0, 0, &rZ,       3 },
        { "outside the pivot sphere",               pPivot,  1, 0, 0, &rOutside, 0 },
        { "mode 0",                                 pPivot,  0, 0, 0, &rX,       0 },
        { "mode 5",                                 pPivot,  5, 0, 0, &rX,       0 },
        { "scale: centre sphere before X",          pPivot,  3, 0, 0, &rCentre,  4 },
        { "translate: centre is X",                 pPivot,  1, 0, 0, &rCentre,  1 },
        { "translate, option 1: no Y",              pPivot,  1, 1, 0, &rY,       0 },
        { "rotate, option 1: Y",                    pPivot,  2, 1, 0, &rY,       2 },
        { "turned, translate, world axes",          pTurned, 1, 0, 0, &rX,       1 },
        { "turned, translate, own axes",            pTurned, 1, 0, 1, &rX,       3 },
        { "turned, translate, axis mode 2 is own",  pTurned, 1, 0, 2, &rX,       3 },
        { "turned, rotate: own axes",               pTurned, 2, 0, 0, &rX,       3 },
        { "turned, rotate, option 1: world",        pTurned, 2, 1, 1, &rX,       1 },
        { "turned, scale: own Z on world Z ray",    pTurned, 3, 0, 0, &rZ,       0 },
    };
    // Both objects stand at the origin, so the selection alone decides whose axes are tested. In
    // the last row the ray passes at world z +0.6, which is -0.6 along the turned object's own X;
    // the result 0 shows that this negative side is no handle.
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        m->ClearObjectSelection(false);
        m->SelectObject(c.pObject, true);
        EXPECT_EQ(Pick(c.iMode, c.iOption, c.iAxisMode, *c.r), c.iAxis);
    }
    // The last ray starts at (0.05, 8, 0.6), about 8.02 from the pivot. Divided by 8 that is
    // 1.003, within the tolerance.
    EXPECT_NEAR(m->GetToolScale(), 1.0f, 0.01f);

    // The accept bits of the selection filter the axis per mode
    m->ClearObjectSelection(false);
    // The bits are changed while nothing is selected, so the SelectObject call that follows
    // gathers the new values.
    Data(pPivot).SetAcceptTranslationX(false);
    Data(pPivot).SetAcceptScaleY(false);
    m->SelectObject(pPivot, true);
    EXPECT_EQ(Pick(1, 0, 0, rX), 0u);
    EXPECT_EQ(Pick(1, 0, 0, rY), 2u);
    EXPECT_EQ(Pick(2, 0, 0, rX), 1u);
    // The ray also meets the X cylinder, and scaling along X is still allowed, yet the result is
    // 0: a centre hit that the constraints reject is not handed on to the axis behind it.
    EXPECT_EQ(Pick(3, 0, 0, rCentre), 0u);                          // all three needed for axis 4
    EXPECT_EQ(Pick(3, 0, 0, rX), 1u);

    // A road point without a selected object: translate mode only, world axes from the point
    ASSERT_TRUE(s->CreateTerrain());
    Terrain &t = *s->GetTerrain();
    uint32_t iLayer = 0, iRoad = 0;
    ASSERT_TRUE(t.AddRoadLayer(iLayer) && t.AddRoadLayerCurveAt(0, iRoad));
    t.AddRoadLayerCurvePointAt(0, iRoad, Vector3(10.0f, 0.0f, 0.0f));
    // The object selection has to be empty here, because a selected object takes precedence over a
    // road point as pivot.
    m->ClearObjectSelection(false);
    m->SetTerrainRoadPointSelected(M::EncodeTerrainRoadPoint(0, 0, 0), true);
    const Ray3 rRoadZ(Vector3(10.05f, 8.0f, 0.6f), Vector3(10.05f, -8.0f, 0.6f));
    EXPECT_EQ(Pick(1, 0, 0, rRoadZ), 3u);
    // Axis mode 1 asks for own axes, but a road point has no orientation, so the answer is the
    // same as with world axes.
    EXPECT_EQ(Pick(1, 0, 1, rRoadZ), 3u);
    EXPECT_EQ(Pick(2, 0, 0, rRoadZ), 0u);
    EXPECT_EQ(Pick(1, 0, 0, rZ), 0u);                               // the origin is no pivot now
}

// While the tool is idle, axes 1 to 3 are open in modes 1 to 3 if the constraints allow them.
// During a drag just the held axis stays open, and holding axis 4 in scale mode opens all three.
// Disabling the tool closes them.
TEST_F(SceneEditionTransformToolTest, EnabledAxesAndConstraintsOfTheSelection)
{
    struct Case { uint32_t iMode; bool bDisabled, bInUse; uint8_t iSelected, iAxis; bool bEnabled; };
    const std::vector<Case> aCases = {
        { 1, false, false, 0, 1, true  },
        { 1, false, false, 0, 0, false },
        { 1, false, false, 0, 4, false },
        { 3, false, true,  4, 4, false },                           // axis 4 never
        { 0, false, false, 0, 1, false },
        { 6, false, false, 0, 2, false },
        { 2, true,  false, 0, 2, false },
        { 2, false, true,  2, 2, true  },
        { 2, false, true,  2, 3, false },
        { 2, false, true,  4, 1, false },                           // axis 4 counts in scale mode only
        { 3, false, true,  4, 1, true  },
        { 3, false, true,  4, 2, true  },
        { 3, false, true,  4, 3, true  },
        { 3, false, true,  1, 3, false },
        { 1, false, true,  0, 1, false },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << c.iMode << " disabled " << c.bDisabled << " in use " << c.bInUse
                                          << " selected " << int(c.iSelected) << " axis " << int(c.iAxis));
        m->SetToolMode(M::ToolMode(c.iMode));
        m->SetToolDisabled(c.bDisabled);
        if (c.bInUse) m->StartToolUsage(); else m->StopToolUsage();
        // Written after the setters and the start or stop call, so that IsAxisEnabled sees exactly
        // the axis named by the row.
        A::SelectedAxis(*m) = c.iSelected;
        EXPECT_EQ(m->IsAxisEnabled(c.iAxis), c.bEnabled);
    }
    // The tool must be idle for the constraint checks below. During usage IsAxisEnabled would
    // compare each axis with the held one, which the last row left at 0, and answer false
    // throughout.
    m->StopToolUsage();
    m->SetToolDisabled(false);

    // Two selected objects narrow the constraints together; deselecting one widens them again
    Object *a = Add(Object::kTypeDummy, Vector3(0.0f)), *b = Add(Object::kTypeDummy, Vector3(5.0f));
    Data(a).SetAcceptTranslationX(false);
    Data(a).SetAcceptRotationY(false);
    Data(b).SetAcceptScaleZ(false);
    Data(b).SetAcceptTranslationY(false);
    // Builds three groups of digits, for translate, rotate and scale, each in the order X, Y, Z
    // with 1 for allowed. It leaves the tool in mode 3.
    auto Enabled = [&]( )
    {
        std::string r;
        for (uint32_t iMode = 1; iMode <= 3; ++iMode)
        {
            m->SetToolMode(M::ToolMode(iMode));
            for (uint8_t i = 1; i <= 3; ++i) r += m->IsAxisEnabled(i) ? '1' : '0';
            r += iMode < 3 ? " " : "";
        }
        return r;
    };
    m->SelectObject(a, true);
    EXPECT_EQ(Enabled(), "011 101 111");
    m->SelectObject(b, true);
    // The constraints are combined with a logical and. In translation a forbids X and b forbids Y,
    // which leaves 001; rotation keeps a's 101, and scale takes b's 110.
    EXPECT_EQ(Enabled(), "001 101 110");
    m->SelectObject(a, false);
    // With a gone the result is rebuilt from b alone: X translation and Y rotation come back,
    // while b's own limits stay.
    EXPECT_EQ(Enabled(), "101 111 110");
    m->ToggleObjectSelection(b);
    EXPECT_EQ(Enabled(), "111 111 111");

    // An object without edition data changes nothing
    Object *d = Add(Object::kTypeDummy, Vector3(0.0f, 0.0f, 5.0f));
    // The data is destroyed before the object is selected, so the manager has to cope with an
    // object that has none. It still counts as selected and is treated as allowing everything.
    d->DestroyEditionData();
    m->SelectObject(d, true);
    ASSERT_EQ(m->GetSelectedObjectCount(), 1u);
    EXPECT_EQ(Enabled(), "111 111 111");

    // A rectangle selection narrows them once it is done (d, behind the camera, stays selected)
    Object *c = Add(Object::kTypeDummy, Vector3(0.0f, 0.0f, -10.0f));
    Data(c).SetAcceptRotationZ(false);
    Camera();
    // All filter bits are set so that the display filter cannot keep c out of the rectangle
    // selection.
    m->SetDisplayFilterMask(0xFFFFFFFFu);
    m->SetRectangleSelectionStart(Vector2(-10.0f, -10.0f));
    m->SetRectangleSelectionEnd(Vector2(10.0f, 10.0f));
    m->SelectObjectInRectangle(true);
    ASSERT_TRUE(m->IsObjectSelected(c));
    // The two are d, kept from before, and c. The count also shows that a, at the camera's own
    // position, and b, behind it, were not caught by the rectangle.
    ASSERT_EQ(m->GetSelectedObjectCount(), 2u);
    EXPECT_EQ(Enabled(), "111 110 111");
}

// ------------------------------------------------------------------------------------------------
// Drag steps

TEST_F(SceneEditionTransformToolTest, TranslationOfADragStep)
{
    // Pivot 10 along a previous ray of length 20: the end point's drag counts half
    Object *pPivot = Add(Object::kTypeDummy, Vector3(0.0f, 0.0f, -10.0f));
    Turn(pPivot, Y, -1.5707964f);
    // Read from the transform after the turn, so the own-axis row follows the engine's rotation
    // direction. The check after the loop then pins that direction to world -Z, without which the
    // row would accept any axis.
    const Vector3 vOwnX = pPivot->GetTransform().GetXAxis(Transform::kGlobalSpace);
    const Ray3 r1(Vector3(0.0f), Vector3(0.0f, 0.0f, -20.0f));
    const Ray3 rRight(Vector3(0.0f), Vector3(2.0f, 0.0f, -20.0f)), rLeft(Vector3(0.0f), Vector3(-2.0f, 0.0f, -20.0f));
    const Ray3 rFar(Vector3(0.0f), Vector3(0.0f, 0.0f, -22.0f));
    // A ray whose two ends coincide has length 0, and the pivot's distance cannot be divided by
    // it. The expected answer is no movement.
    const Ray3 rNone(Vector3(0.0f), Vector3(0.0f));
    struct Case { const char *pName; uint8_t iAxis; uint32_t iAxisMode; const Ray3 *r1, *r2; std::string sResult; };
    const std::vector<Case> aCases = {
        { "right along X",                 1, 0, &r1,    &rRight, "(1 0 0)" },
        { "left along X",                  1, 0, &r1,    &rLeft,  "(-1 0 0)" },
        { "right along Y: length, no sign",2, 0, &r1,    &rRight, "(0 1 0)" },
        { "away along Z",                  3, 0, &r1,    &rFar,   "(0 0 -1)" },
        { "own X (world -Z) away",         1, 1, &r1,    &rFar,   Str(vOwnX * 1.0f) },
        { "no axis",                       0, 0, &r1,    &rRight, "(0 0 0)" },
        { "axis 4",                        4, 0, &r1,    &rRight, "(0 0 0)" },
        { "previous ray of zero length",   1, 0, &rNone, &rRight, "(0 0 0)" },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        m->ClearObjectSelection(false);
        m->SelectObject(pPivot, true);
        m->SetTranslationToolAxisMode(M::TranslationToolAxisMode(c.iAxisMode));
        A::SelectedAxis(*m) = c.iAxis;
        EXPECT_EQ(Str(m->ComputeTranslationVector(*c.r1, *c.r2)), c.sResult);
    }
    EXPECT_EQ(Str(vOwnX), "(0 0 -1)");

    // A road point pivot moves along world axes only
    ASSERT_TRUE(s->CreateTerrain());
    Terrain &t = *s->GetTerrain();
    uint32_t iLayer = 0, iRoad = 0;
    ASSERT_TRUE(t.AddRoadLayer(iLayer) && t.AddRoadLayerCurveAt(0, iRoad));
    t.AddRoadLayerCurvePointAt(0, iRoad, Vector3(0.0f, 0.0f, -5.0f));
    m->ClearObjectSelection(false);
    m->SetTerrainRoadPointSelected(M::EncodeTerrainRoadPoint(0, 0, 0), true);
    m->SetTranslationToolAxisMode(M::TranslationToolAxisMode(1));
    A::SelectedAxis(*m) = 1;
    // The road point is 5 along the ray of length 20, so the factor is 0.25 and the end drag of -2
    // becomes -0.5. Axis mode 1 is set but has no effect.
    EXPECT_EQ(Str(m->ComputeTranslationVector(r1, rLeft)), "(-0.5 0 0)");
    m->ClearTerrainRoadPointSelection();
    // With the road point deselected there is no pivot left, and the step is zero.
    EXPECT_EQ(Str(m->ComputeTranslationVector(r1, rLeft)), "(0 0 0)");
}

// Both functions compare the points 5 along the previous and the current ray. The distance between
// them serves directly as the angle in radians and as the change of the scale factor.
TEST_F(SceneEditionTransformToolTest, RotationAndScaleOfADragStep)
{
    Object *pPivot = Add(Object::kTypeDummy, Vector3(0.0f, 0.0f, -10.0f));
    const Ray3 r1(Vector3(0.0f), Vector3(0.0f, 0.0f, -20.0f));
    const Ray3 rRight(Vector3(0.0f), Vector3(2.0f, 0.0f, -20.0f)), rLeft(Vector3(0.0f), Vector3(-2.0f, 0.0f, -20.0f));
    // The origin moves down together with the end, so the direction stays the same and the
    // compared points go from (0, 0, -5) to (0, -2, -5), a drag of exactly 2.
    const Ray3 rDown(Vector3(0.0f, -2.0f, 0.0f), Vector3(0.0f, -2.0f, -20.0f));      // points 5 along move by 2
    // Points 5 along the rays: (0, 0, -5) and 5 (2, 0, -20) / |(2, 0, -20)|
    const float fAngle = float(5.0 * std::hypot(2.0 / std::sqrt(404.0), 1.0 - 20.0 / std::sqrt(404.0)));
    auto Rot = [&]( const Vector3 &vAxis, float f ) { Quaternion q; q.SetAxisAngle(vAxis, f); return q; };
    // Compares component by component, so q and -q count as different although they describe the
    // same rotation. The sign convention of the result is therefore tested too.
    auto Same = [&]( const Quaternion &a, const Quaternion &b )
    {
        return std::fabs(a.x - b.x) < 1e-6f && std::fabs(a.y - b.y) < 1e-6f && std::fabs(a.z - b.z) < 1e-6f && std::fabs(a.w - b.w) < 1e-6f;
    };

    // Rotation about the world axis; the sign from the previous direction crossed with the own axis
    m->SelectObject(pPivot, true);
    struct RotCase { const char *pName; uint8_t iAxis; const Ray3 *r2; Quaternion q; };
    Quaternion qId;
    qId.SetNeutral();
    const std::vector<RotCase> aRot = {
        { "Y, drag right: negative",       2, &rRight, Rot(Y, -fAngle) },
        { "Y, drag left: positive",        2, &rLeft,  Rot(Y, fAngle) },
        { "X, drag down",                  1, &rDown,  Rot(X, -2.0f) },   // (0 0 -1) x X = (0 -1 0)
        { "Z: cross product is 0",         3, &rRight, Rot(Z, fAngle) },
        { "no axis",                       0, &rRight, qId },
        { "axis 4",                        4, &rRight, qId },
    };
    for (const RotCase &c : aRot)
    {
        SCOPED_TRACE(c.pName);
        A::SelectedAxis(*m) = c.iAxis;
        // The expected quaternions are built without the third argument, so the value passed here
        // must not influence the result.
        const Quaternion q = m->ComputeRotationQuaternion(r1, *c.r2, Vector3(9.0f));
        EXPECT_TRUE(Same(q, c.q)) << q.x << " " << q.y << " " << q.z << " " << q.w;
    }

    // Scale factors
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    struct ScaleCase { const char *pName; uint8_t iAxis; const Ray3 *r2; Vector3 v; std::string sResult; };
    // For axis 4 the sign comes from the drag measured against the direction passed in. Down
    // against Y is 1 - 2 = -1, raised to the floor of 0.1; down along -Y is 1 + 2 = 3. A single
    // axis has no such floor, so own Y really becomes -1.
    const std::vector<ScaleCase> aScale = {
        { "uniform drag of 2 against the direction", 4, &rDown, Y,                        "(0.1 0.1 0.1)" },
        { "uniform drag of 2 along the direction",   4, &rDown, -Y,                       "(3 3 3)" },
        { "own Y: no floor",                         2, &rDown, Y,                        "(1 -1 1)" },
        { "own X, drag right",                       1, &rRight, Y,                       Str(Vector3(1.0f + fAngle, 1.0f, 1.0f)) },
        { "own Z, drag right: no sign",              3, &rRight, Y,                       Str(Vector3(1.0f, 1.0f, 1.0f + fAngle)) },
        { "uniform, zero direction",                 4, &rDown, Vector3(0.0f),            "(1 1 1)" },
        { "uniform, NaN direction",                  4, &rDown, Vector3(fNaN, 0.0f, 0.0f), "(1 1 1)" },
        { "no axis",                                 0, &rDown, Y,                        "(1 1 1)" },
    };
    for (const ScaleCase &c : aScale)
    {
        SCOPED_TRACE(c.pName);
        A::SelectedAxis(*m) = c.iAxis;
        EXPECT_EQ(Str(m->ComputeScaleVector(r1, *c.r2, c.v)), c.sResult);
    }

    // Without a pivot object: identity and unit factors
    m->ClearObjectSelection(false);
    // A valid axis is held on purpose, so that the identity results can be caused only by the
    // missing pivot.
    A::SelectedAxis(*m) = 2;
    EXPECT_TRUE(Same(m->ComputeRotationQuaternion(r1, rRight, Y), qId));
    EXPECT_EQ(Str(m->ComputeScaleVector(r1, rDown, Y)), "(1 1 1)");
}

// ------------------------------------------------------------------------------------------------
// Drop onto the ground

TEST_F(SceneEditionTransformToolTest, GravityFindsTheGroundBelow)
{
    // Pivot at (0, 5, 0), 10 from the previous ray's origin on a ray of length 20: f = 0.5
    Object *pPivot = Add(Object::kTypeGroup, Vector3(0.0f, 5.0f, 0.0f));
    const Ray3 r1(Vector3(0.0f, 5.0f, 10.0f), Vector3(0.0f, 5.0f, -10.0f));
    // The end point moves by (4, 0, 2), which the factor 0.5 turns into (2, 0, 1). Axis 1 uses the
    // x part, axis 3 the z part, and axis 4 both.
    const Ray3 rMoved(Vector3(0.0f, 5.0f, 10.0f), Vector3(4.0f, 5.0f, -8.0f));       // drag (4, 0, 2)
    const Ray3 rNone(Vector3(0.0f, 5.0f, 10.0f), Vector3(0.0f, 5.0f, 10.0f));
    Object *pChild = nullptr;
    enum Setup { kNothing, kGround, kDeep, kBelowFifty, kSelectedGround, kChildGround, kSmallAside, kZeroRay };
    struct Case { const char *pName; Setup e; uint8_t iAxis; const Ray3 *r2; std::string sResult; };
    const std::vector<Case> aCases = {
        { "no ground",                      kNothing,        2, &r1,     "(0 0 0)" },
        { "ground at -3",                   kGround,         2, &r1,     "(0 -8 0)" },
        { "ground at -49",                  kDeep,           2, &r1,     "(0 -54 0)" },
        { "ground at -51: past the ray",    kBelowFifty,     2, &r1,     "(0 0 0)" },
        { "a selected shape is no ground",  kSelectedGround, 2, &r1,     "(0 0 0)" },
        { "a child of the pivot neither",   kChildGround,    2, &r1,     "(0 0 0)" },
        { "X drag: half of 4",              kGround,         1, &rMoved, "(2 -8 0)" },
        { "Z drag: half of 2",              kGround,         3, &rMoved, "(0 -8 1)" },
        { "both: the ground aside found",   kSmallAside,     4, &rMoved, "(2 -7 1)" },
        { "Y: the ground aside missed",     kSmallAside,     2, &rMoved, "(0 0 0)" },
        { "no axis",                        kGround,         0, &rMoved, "(0 0 0)" },
        { "previous ray of zero length",    kZeroRay,        4, &rMoved, "(0 0 0)" },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        Object *p = nullptr;
        switch (c.e)
        {
        case kGround: case kSelectedGround: case kZeroRay: p = Ground(Vector3(0.0f, -3.0f, 0.0f)); break;
        case kDeep:        p = Ground(Vector3(0.0f, -49.0f, 0.0f)); break;
        case kBelowFifty:  p = Ground(Vector3(0.0f, -51.0f, 0.0f)); break;
        // This ground covers x from 1.75 to 2.25 and z from 0.75 to 1.25. A cast at the dragged
        // position (2, 1) meets it at y -2, so the fall is -7; with axis 2 the cast stays at (0,
        // 0) and misses.
        case kSmallAside:  p = Ground(Vector3(2.0f, -2.0f, 1.0f), 0.25f); break;
        case kChildGround:
            // The ground hangs two levels below the pivot, so the exclusion has to walk the whole
            // hierarchy and not just the direct children.
            pChild = Add(Object::kTypeGroup, Vector3(0.0f));
            ASSERT_TRUE(pPivot->GetGroupAttributes()->AddSubObject(pChild, true));
            p = Ground(Vector3(0.0f, -3.0f, 0.0f));
            ASSERT_TRUE(pChild->GetGroupAttributes()->AddSubObject(p, true));   // a grandchild
            p->Update(true);
            break;
        default: break;
        }
        m->ClearObjectSelection(false);
        // The mode matters for the child row: if the hierarchy were selected along with the pivot,
        // the ground would already be excluded as a selected shape and the test of the parent
        // chain would prove nothing.
        m->SetGroupMode(M::GroupMode(1));                           // the pivot alone, not its hierarchy
        if (c.e == kSelectedGround) m->SelectObject(p, true);
        // The last selected object is the pivot. The ground of the selected-shape row is therefore
        // selected before it; in the other order the ground itself would be dropped.
        m->SelectObject(pPivot, true);                              // last selected: the pivot
        A::SelectedAxis(*m) = c.iAxis;
        EXPECT_EQ(Str(m->ComputeGravityVector(c.e == kZeroRay ? rNone : r1, *c.r2)), c.sResult);
        if (pChild)
        {
            // Takes the hierarchy apart from the bottom up before the parts are removed, so that
            // the pivot enters the next row without children.
            pChild->GetGroupAttributes()->RemoveSubObject(p, true);
            pPivot->GetGroupAttributes()->RemoveSubObject(pChild, true);
            s->RemoveObject(pChild, false);
            // Reset so that the following rows do not detach a child that has already been
            // removed.
            pChild = nullptr;
        }
        // Ground left in the scene would be found by the next row, including those that expect
        // none.
        if (p) s->RemoveObject(p, false);
    }
}

// Covers where the cast starts, what counts as ground, and how a pivot with a mesh comes to rest.
// Both rays are the same in each call, so there is no horizontal drag and the x and z parts stay
// 0.
TEST_F(SceneEditionTransformToolTest, GravityUsesTheSectorCeilingTheTerrainAndThePivotMesh)
{
    const Ray3 r1(Vector3(0.0f, 5.0f, 10.0f), Vector3(0.0f, 5.0f, -10.0f));

    // A shaped pivot sits on the ground by its mesh's global box: half height above, centre moved
    struct Case { const char *pName; float fScale; Vector3 vTurn; std::string sResult; };
    const std::vector<Case> aCases = {
        { "mesh y -1..1",            1.0f, Vector3(0.0f), "(0 -7 0)" },     // 1 - 5 + (-3)
        { "scale 2",                 2.0f, Vector3(0.0f), "(0 -6 0)" },     // 2 - 5 + (-3)
        { "a quarter turn about X",  1.0f, X,             "(0 -8 0)" },     // mesh flat: h 0
    };
    Object *pGround = Ground(Vector3(0.0f, -3.0f, 0.0f));
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        // The pivot is itself a shape standing above the ground. It is selected, so its own mesh
        // is not taken for the ground.
        Object *pPivot = Add(Object::kTypeShape, Vector3(0.0f, 5.0f, 0.0f), pBody.get(), c.fScale);
        if (!c.vTurn.IsNull()) Turn(pPivot, c.vTurn, 1.5707964f);
        m->ClearObjectSelection(false);
        m->SelectObject(pPivot, true);
        A::SelectedAxis(*m) = 2;
        const Vector3 v = m->ComputeGravityVector(r1, r1);
        EXPECT_EQ(Str(Vector3(v.x, std::round(v.y * 1e4f) / 1e4f, v.z)), c.sResult);
        s->RemoveObject(pPivot, false);
    }

    // Sectors: the drop is cast from the ceiling of the sector holding the pivot, so a roof added
    // above it after the split is not ground; without sectors the cast from 250 meets the roof
    Object *pPivot = Add(Object::kTypeDummy, Vector3(0.0f, 5.0f, 0.0f));
    m->ClearObjectSelection(false);
    m->SelectObject(pPivot, true);
    A::SelectedAxis(*m) = 2;
    // Both bodies stand around x 10 and z 10, away from the pivot's vertical line. They stretch
    // the sectors in height without becoming ground under the pivot.
    Object *pTop = Add(Object::kTypeShape, Vector3(10.0f, 20.0f, 10.0f), pBody.get());      // the sectors reach y 21
    Object *pBottom = Add(Object::kTypeShape, Vector3(10.0f, -10.0f, 10.0f), pBody.get());  // and y -11
    SceneSectorManager &oSectors = *s->GetSectorManager();
    oSectors.SetMaxDepth(0);
    ASSERT_TRUE(oSectors.Sectorize());
    ASSERT_GT(oSectors.GetSectorsCount(), 0u);
    // Makes sure that the roof at y 100 really lies above the sector's ceiling. If it did not, the
    // next check would say nothing about where the cast starts.
    ASSERT_LT(oSectors.GetSectorBoundingBox(0).max.y, 100.0f);
    Object *pRoof = Ground(Vector3(0.0f, 100.0f, 0.0f));
    // Started from the ceiling, the cast passes below the roof and meets the ground at -3, hence
    // -8.
    EXPECT_EQ(Str(m->ComputeGravityVector(r1, r1)), "(0 -8 0)");
    oSectors.Clear();
    // With the sectors cleared the cast starts higher and reaches the roof first: 100 - 5 = 95, so
    // the pivot is lifted instead of dropped.
    EXPECT_EQ(Str(m->ComputeGravityVector(r1, r1)), "(0 95 0)");
    s->RemoveObject(pRoof, false);
    s->RemoveObject(pTop, false);
    s->RemoveObject(pBottom, false);
    // The shapes are removed so that the terrain chunk is the only ground left for the checks that
    // follow.
    s->RemoveObject(pGround, false);

    // The terrain is ground: a chunk plane at y 0, its node active
    ASSERT_TRUE(s->CreateTerrain());
    Terrain *t = s->GetTerrain();
    ASSERT_TRUE(AddTestGrid(*t, 1, 1, 32.0f));
    ActivateTestChunkNodes(*t, *k.GetObjectFactory(), Vector3(16, 300, 16));
    ASSERT_TRUE(t->GetChunkObjectAt(0)->GetShapeAttributes()->CreateMeshInstance(pPlane.get()));   // x and z 15 to 17
    // The pivot is still selected with axis 2 held, so moving and updating it is enough. It now
    // stands 5 above the middle of the chunk's mesh.
    pPivot->GetTransform().SetTranslation(Vector3(16.0f, 5.0f, 16.0f), Transform::kGlobalSpace);
    pPivot->Update(true);
    // Has the same layout as r1, shifted with the pivot: length 20 with the pivot 10 along it.
    const Ray3 r2(Vector3(16.0f, 5.0f, 26.0f), Vector3(16.0f, 5.0f, 6.0f));
    EXPECT_EQ(Str(m->ComputeGravityVector(r2, r2)), "(0 -5 0)");
    // The shelf at y 2 lies between the pivot and the terrain, so the fall shortens from 0 - 5 =
    // -5 to 2 - 5 = -3. Shapes and terrain are thus compared by their hits, and neither has a
    // fixed priority.
    Object *pShelf = Ground(Vector3(16.0f, 2.0f, 16.0f), 1.0f);     // a nearer shape wins
    EXPECT_EQ(Str(m->ComputeGravityVector(r2, r2)), "(0 -3 0)");
    s->RemoveObject(pShelf, false);
}
