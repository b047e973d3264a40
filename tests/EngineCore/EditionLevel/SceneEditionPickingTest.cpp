// Geometry of selected items and of the selection, and picking under the mouse ray.
#include "EngineCore/EditionLevel/SceneEditionManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectProjectorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSfxAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystem.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemInstance.h"

#include "support/MeshFixtures.h"
#include "support/NavigationGrid.h"
#include "support/TerrainChunkFixture.h"
#include "support/TerrainNodeActivation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using M = SceneEditionManager;
using Item = SceneEditionManager::SelectionItem;
using VB = GFXVertexBuffer;

namespace {

std::string Str( const Vector3 &v )
{
    char a[96];
    std::snprintf(a, sizeof(a), "(%.4g %.4g %.4g)", double(v.x) + 0.0, double(v.y) + 0.0, double(v.z) + 0.0);
    return a;
}

class SceneEditionPickingTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    Scene *s = nullptr;
    M *m = nullptr;
    MeshFixtures::MeshPtr pMesh;                                    // subset 0: triangle around the origin; 1: two triangles around x = 5
    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeAuthoring));
        s = k.GetSceneFactory()->GetScene(String("Edited"));
        m = s->GetEditionManager();
        ASSERT_NE(m, nullptr);
        pMesh = MeshFixtures::NewMesh();
        const std::vector<uint32_t> a0 = { 0, 1, 2 }, a1 = { 3, 4, 5, 0, 1, 2 };
        MeshFixtures::Fill(*pMesh->CreateSubset(), VB::kVertexFormatPNT, { { -1, -1, 0 }, { 1, -1, 0 }, { 0, 1, 0 } }, &a0);
        MeshFixtures::Fill(*pMesh->CreateSubset(), VB::kVertexFormatPNT, { { 4, -1, 0 }, { 6, -1, 0 }, { 5, 1, 0 }, { 4, -1, 1 }, { 6, -1, 1 }, { 5, 2, 1 } }, &a1);
        pMesh->ComputeBoundingVolumes();
    }
    void TearDown( ) override
    {
        s->Release();
        pMesh.reset();
        EXPECT_EQ(k.GetObjectFactory()->GetPoolCount(), 0u);
        k.Shutdown();
    }
    Object *Add( uint32_t iType, const Vector3 &v )
    {
        Object *p = s->CreateObject(iType);
        p->GetTransform().SetTranslation(v, Transform::kGlobalSpace);
        p->SetVisible(true);
        p->Update(true);
        return p;
    }
    Object *Shape( const Vector3 &v )
    {
        Object *p = Add(Object::kTypeShape, v);
        p->GetShapeAttributes()->CreateMeshInstance(pMesh.get());
        p->Update(true);
        return p;
    }
    Object *Pick( const Vector3 &a, const Vector3 &b )
    {
        m->SetMouseRay(Ray3(a, b));
        m->ComputePickedObject();
        return m->GetPickedObject();
    }
    std::string Geometry( const Item &o ) const
    {
        const Sphere sp = m->GetSelectedItemBoundingSphere(o);
        const Box b = m->GetSelectedItemBoundingBox(o);
        char a[32];
        std::snprintf(a, sizeof(a), " r%.4g ", double(sp.GetRadius()));
        return Str(m->GetSelectedItemPosition(o)) + " " + Str(sp.GetCenter()) + a + Str(b.min) + "-" + Str(b.max);
    }
};

} // namespace

TEST_F(SceneEditionPickingTest, ItemGeometryPerType)
{
    // Node 0 at (1, 2, 3)
    SceneNavigationManager &nav = *s->GetNavigationManager();
    NavigationGrid::Build(nav, 1, 1);
    nav.GetNodes()[0].vPosition = Vector3(1.0f, 2.0f, 3.0f);

    // Sfx object at (10, 0, 0): emitters of type 4 (p = 2), 5 (p = 2, turned a quarter about Y), an attractor field
    Object *pSfx = Add(Object::kTypeSfx, Vector3(10.0f, 0.0f, 0.0f));
    GFXParticleSystem *pSystems[2] = { };
    const uint8_t aTypes[2] = { 4, 5 };
    for (uint32_t i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(GFXParticleSystem::Create(&pSystems[i]));
        pSystems[i]->SetEmitterType(aTypes[i]);
        pSystems[i]->SetEmitterParam(1, 2.0f);
        GFXParticleSystemInstance *e = pSfx->GetSfxAttributes()->CreateParticleEmitter(pSystems[i]);
        ASSERT_NE(e, nullptr);
        e->SetEmitterPosition(Vector3(1.0f, 0.0f, 0.0f));
        Quaternion q;
        q.SetAxisAngle(Vector3(0.0f, 1.0f, 0.0f), float(M_PI / 2));
        if (i == 1) e->SetEmitterOrientation(q);
    }
    const uint32_t iField = pSfx->GetSfxAttributes()->AddParticleAttractorField(0);
    pSfx->GetSfxAttributes()->SetParticleAttractorFieldLocalLineBound0(iField, Vector3(0.0f, 1.0f, 0.0f));
    pSfx->GetSfxAttributes()->SetParticleAttractorFieldLocalLineBound1(iField, Vector3(0.0f, 1.0f, 6.0f));

    // Sensor object at (0, 5, 0), scale 2: a sphere (centre (1, 0, 0), radius 0.5) and a box
    Object *pSensor = Add(Object::kTypeSensor, Vector3(0.0f, 5.0f, 0.0f));
    pSensor->GetTransform().SetScale(Vector3(2.0f, 2.0f, 2.0f));
    pSensor->Update(true);
    ObjectSensorAttributes *sa = pSensor->GetSensorAttributes();
    uint32_t i0 = 0, i1 = 0, i2 = 0;
    ASSERT_TRUE(sa->CreateSensor(i0) && sa->CreateSensor(i1) && sa->CreateSensor(i2));
    sa->SetSensorLocalSphereAt(i0, Sphere(Vector3(1.0f, 0.0f, 0.0f), 0.5f));
    sa->SetSensorShapeTypeAt(i1, ObjectSensorAttributes::kShapeBox);
    sa->SetSensorLocalBoxAt(i1, Box(Vector3(-1.0f, -2.0f, -3.0f), Vector3(1.0f, 2.0f, 3.0f)));
    sa->SetSensorShapeTypeAt(i2, 3);

    // Shape at (0, 0, 7)
    Object *pShape = Shape(Vector3(0.0f, 0.0f, 7.0f));
    const uint32_t x = pSfx->GetID(), y = pSensor->GetID(), z = pShape->GetID(), gone = 99999;
    const std::string sZero = "(0 0 0) (0 0 0) r0 (0 0 0)-(0 0 0)";

    struct Case { Item o; std::string s; } aCases[] =
    {
        { Item(-5, 0, 0, 0), "(1 2 3) (1 2 3) r1 (0.5 1.5 2.5)-(1.5 2.5 3.5)" },
        { Item(-5, 1, 0, 0), sZero },                               // past the nodes
        { Item(8, x, 0, 0),  "(11 0 0) (11 0 0) r2 (9 -2 -2)-(13 2 2)" },
        { Item(8, x, 0, 1),  "(11 0 0) (11 0 0) r2 (9 -0.5 -0.5)-(13 0.5 0.5)" },     // (1, 1, 4) turned: (4, 1, 1)
        { Item(8, x, 0, 2),  sZero },
        { Item(8, x, 1, 0),  "(10 1 0) (10 1 0) r3 (7 -2 -3)-(13 4 3)" },
        { Item(8, x, 1, 1),  sZero },
        { Item(8, x, 2, 0),  sZero },                               // no trail
        { Item(8, y, 0, 0),  sZero },                               // no sfx attribute
        { Item(32, y, 0, 0), "(2 5 0) (2 5 0) r0.5 (1.5 4.5 -0.5)-(2.5 5.5 0.5)" },   // local radius, not scaled
        { Item(32, y, 2, 0), sZero },                               // another shape kind
        { Item(32, y, 3, 0), sZero },
        { Item(-1, z, 0, 0), "(0 -0.3333 7) (0 -0.3333 7) r1 (-0.5 -0.8333 6.5)-(0.5 0.1667 7.5)" },
        { Item(-1, z, 1, 1), "(5 -0.3333 7) (5 -0.3333 7) r1 (4.5 -0.8333 6.5)-(5.5 0.1667 7.5)" },   // through the indices
        { Item(-1, z, 1, 2), sZero },
        { Item(-1, z, 2, 0), sZero },
        { Item(-4, z, 0, 0), sZero },                               // no skinning data
        { Item(-3, 0, 0, 0), sZero },                               // no terrain
        { Item(-2, 0, 0, 0), sZero },
        { Item(4, z, 0, 0),  sZero },                               // no light attribute
        { Item(0, gone, 0, 0), sZero },
        { Item(16, gone, 0, 0), sZero },
    };
    for (const Case &c : aCases)
        EXPECT_EQ(Geometry(c.o), c.s) << c.o.iType << " " << c.o.iKey << " " << c.o.iSubKey1 << " " << c.o.iSubKey2;

    // The box sensor: centre to global, half the local diagonal, half the local size
    const Item oBox(32, y, 1, 0);
    EXPECT_EQ(Str(m->GetSelectedItemPosition(oBox)), "(0 5 0)");
    EXPECT_FLOAT_EQ(m->GetSelectedItemBoundingSphere(oBox).GetRadius(), std::sqrt(56.0f) * 0.5f);
    EXPECT_EQ(Str(m->GetSelectedItemBoundingBox(oBox).max), "(1 7 3)");

    // Object items: translation, the object's own bounds
    const Item oObject(0, z, 0, 0), oAttr(16, z, 0, 0);
    for (const Item &o : { oObject, oAttr })
    {
        EXPECT_EQ(Str(m->GetSelectedItemPosition(o)), "(0 0 7)");
        EXPECT_EQ(Str(m->GetSelectedItemBoundingSphere(o).GetCenter()), Str(pShape->GetBoundingSphere().GetCenter()));
        EXPECT_EQ(Str(m->GetSelectedItemBoundingBox(o).min), Str(pShape->GetBoundingBox().min));
    }
    for (GFXParticleSystem *p : pSystems) p->Release();
}

TEST_F(SceneEditionPickingTest, SelectionBounds)
{
    Object *a = Shape(Vector3(0.0f, 0.0f, 0.0f));
    Object *b = Shape(Vector3(10.0f, 0.0f, 0.0f));
    Sphere oSphere(Vector3(7.0f), 7.0f);
    Box oBox(Vector3(7.0f), Vector3(7.0f));

    // Faces and joints only: false, outputs untouched
    m->SelectItem(Item(-1, a->GetID(), 0, 0), true);
    m->SelectItem(Item(-4, a->GetID(), 0, 0), true);
    EXPECT_FALSE(m->ComputeSelectionBoundingSphere(oSphere));
    EXPECT_FALSE(m->ComputeSelectionBoundingBox(oBox));
    EXPECT_EQ(oSphere.GetRadius(), 7.0f);
    EXPECT_EQ(Str(oBox.max), "(7 7 7)");

    // Two objects, the face and the joint: the box spans both objects and the face's box (z -0.5)
    m->SelectObject(a, true);
    m->SelectObject(b, true);
    ASSERT_TRUE(m->ComputeSelectionBoundingBox(oBox));
    EXPECT_EQ(Str(oBox.min), "(-1 -1 -0.5)");
    EXPECT_EQ(Str(oBox.max), "(16 2 1)");

    // The sphere: mean of every item's position (key order: 0..512, then -5..-1), then extended
    ASSERT_TRUE(m->ComputeSelectionBoundingSphere(oSphere));
    std::vector<Item> aItems;
    for (int32_t t : { 0, 16, -4, -1 })
        for (uint32_t i = 0; i < m->GetSelectedItemCount(M::SelectionItemType(t)); ++i) aItems.push_back(m->GetSelectedItemAt(M::SelectionItemType(t), i));
    ASSERT_EQ(aItems.size(), 6u);                                   // two objects, two shape items, the joint, the face
    Vector3 vSum(0.0f);
    for (const Item &o : aItems) vSum += m->GetSelectedItemPosition(o);
    Sphere oWanted(vSum * (1.0f / 6.0f), 0.0f);
    for (const Item &o : aItems) oWanted.Extend(m->GetSelectedItemBoundingSphere(o));
    EXPECT_EQ(Str(oSphere.GetCenter()), Str(oWanted.GetCenter()));
    EXPECT_FLOAT_EQ(oSphere.GetRadius(), oWanted.GetRadius());

    // A vanished object's items (object and shape) count in the mean as the origin
    m->ClearObjectSelection(true);
    m->ClearItemSelection(M::kItemMeshFace);
    m->ClearItemSelection(M::kItemSkeletonJoint);
    NavigationGrid::Build(*s->GetNavigationManager(), 1, 1);
    s->GetNavigationManager()->GetNodes()[0].vPosition = Vector3(2.0f, 4.0f, 6.0f);
    m->SelectItem(Item(-5, 0, 0, 0), true);
    m->SelectObject(b, true);
    ASSERT_TRUE(s->RemoveObject(b, true));
    ASSERT_TRUE(m->ComputeSelectionBoundingSphere(oSphere));
    Sphere oMean(Vector3(2.0f, 4.0f, 6.0f) * (1.0f / 3.0f), 0.0f);
    oMean.Extend(Sphere());                                         // key order: 0, 16, then -5
    oMean.Extend(Sphere());
    oMean.Extend(Sphere(Vector3(2.0f, 4.0f, 6.0f), 1.0f));
    EXPECT_EQ(Str(oSphere.GetCenter()), Str(oMean.GetCenter()));
    EXPECT_FLOAT_EQ(oSphere.GetRadius(), oMean.GetRadius());

    // Only items naming nothing: the box from 0 to 0, false
    m->ClearItemSelection(M::kItemNavigationNode);
    ASSERT_EQ(m->GetSelectedObjectCount(), 1u);
    EXPECT_FALSE(m->ComputeSelectionBoundingBox(oBox));
    EXPECT_EQ(Str(oBox.min) + Str(oBox.max), "(0 0 0)(0 0 0)");
}

// The object an item names is kept for the next box, and found again once an object enters or
// leaves the scene: another object restored under the removed one's ID gives its box
TEST_F(SceneEditionPickingTest, SelectionBoxFollowsTheObjectsTheItemsName)
{
    Object *a = Shape(Vector3(0.0f, 0.0f, 0.0f));
    m->SelectObject(a, true);
    Box oBox;
    ASSERT_TRUE(m->ComputeSelectionBoundingBox(oBox));
    EXPECT_EQ(Str(oBox.min) + Str(oBox.max), Str(a->GetBoundingBox().min) + Str(a->GetBoundingBox().max));
    const uint32_t iID = a->GetID();
    a->AddRef();
    ASSERT_TRUE(s->RemoveObject(a, false));
    s->ComputeNextValidObjectID();                                  // a had the largest ID: the next object takes it
    Object *b = Shape(Vector3(20.0f, 0.0f, 0.0f));
    ASSERT_EQ(b->GetID(), iID);
    ASSERT_TRUE(m->ComputeSelectionBoundingBox(oBox));
    EXPECT_EQ(Str(oBox.min) + Str(oBox.max), Str(b->GetBoundingBox().min) + Str(b->GetBoundingBox().max));
    EXPECT_NE(Str(b->GetBoundingBox().min), Str(a->GetBoundingBox().min));
    a->Release();
    ASSERT_TRUE(s->RemoveObject(b, false));
    EXPECT_FALSE(m->ComputeSelectionBoundingBox(oBox)) << "the ID names nothing now";
}

TEST_F(SceneEditionPickingTest, PicksTheNearestShapeWithItsSubsetFaceAndMaterial)
{
    Object *pFar = Shape(Vector3(0.0f, 0.0f, -5.0f));
    Object *pNear = Shape(Vector3(0.0f, 0.0f, 2.0f));
    Object *pTwin = Shape(Vector3(0.0f, 0.0f, 2.0f));
    GFXMaterial *pMaterial = nullptr;
    ASSERT_TRUE(GFXMaterial::Create(&pMaterial));
    pNear->GetShapeAttributes()->GetMeshInstance()->SetMaterial(1, pMaterial);

    EXPECT_EQ(Pick(Vector3(0, 0, 10), Vector3(0, 0, -10)), pNear);                 // ties keep the earlier
    EXPECT_EQ(Str(m->GetPickedPoint()), "(0 0 2)");
    EXPECT_EQ(m->GetPickedMeshSubset(), 0u);
    EXPECT_EQ(m->GetPickedMeshFace(), 0u);
    EXPECT_EQ(m->GetPickedMaterial(), nullptr);                     // no material for subset 0
    EXPECT_EQ(m->GetPickedTerrainChunk(), M::kNone);

    // Subset 1, second face (z = 1 plane of the object at z = 2)
    EXPECT_EQ(Pick(Vector3(5, 0, 10), Vector3(5, 0, -10)), pNear);
    EXPECT_EQ(m->GetPickedMeshSubset(), 1u);
    EXPECT_EQ(m->GetPickedMeshFace(), 0u);                          // face 0 of subset 1 is the z = 1 triangle
    EXPECT_EQ(m->GetPickedMaterial(), pMaterial);
    EXPECT_EQ(Str(m->GetPickedPoint()), "(5 0 3)");

    // A ray starting on the near shapes (0.04 away: value 0.0016) skips them; 0.06 away picks them
    EXPECT_EQ(Pick(Vector3(0, 0, 2.04f), Vector3(0, 0, -10)), pFar);
    EXPECT_EQ(Pick(Vector3(0, 0, 2.06f), Vector3(0, 0, -10)), pNear);

    // Frozen layer, then the active camera, are skipped
    uint16_t iLayer = 0;
    ASSERT_TRUE(m->AddLayer(iLayer));
    ASSERT_TRUE(m->SetObjectLayer(pNear, iLayer));
    ASSERT_TRUE(m->SetLayerFreeze(iLayer, true));
    EXPECT_EQ(Pick(Vector3(0, 0, 10), Vector3(0, 0, -10)), pTwin);
    s->SetActiveCamera(pTwin);
    EXPECT_EQ(Pick(Vector3(0, 0, 10), Vector3(0, 0, -10)), pFar);
    m->SetLayerFreeze(iLayer, false);
    s->SetActiveCamera(nullptr);

    // Selection filters: shapes tested under 0, 5, 10, 12, 13, 14 only
    for (uint32_t f : { 0u, 1u, 2u, 3u, 4u, 5u, 6u, 10u, 12u, 13u, 14u, 15u })
    {
        m->SetSelectionFilter(M::SelectionFilter(f));
        const bool bShapes = f == 0 || f == 5 || (f >= 10 && f <= 14);
        EXPECT_EQ(Pick(Vector3(0, 0, 10), Vector3(0, 0, -10)), bShapes ? pNear : nullptr) << f;
        EXPECT_EQ(m->GetPickedMeshSubset(), bShapes ? 0u : M::kNone) << f;
    }
    EXPECT_EQ(m->GetPickedTerrainRoadPoint(), M::kNone);
    EXPECT_EQ(m->GetPickedParticleSystem(), nullptr);
    pMaterial->Release();
}

TEST_F(SceneEditionPickingTest, PointOnTheGroundGridOrAlongTheRay)
{
    // Without camera nor hit the point keeps its value
    EXPECT_EQ(Pick(Vector3(0, 10, 0), Vector3(3, -10, 4)), nullptr);
    EXPECT_EQ(Str(m->GetPickedPoint()), "(0 0 0)");

    Object *pCamera = Add(Object::kTypeCamera, Vector3(0.0f, 10.0f, 0.0f));
    s->SetActiveCamera(pCamera);
    struct Case { Vector3 vEnd; std::string s; } aCases[] =
    {
        { Vector3(3, -10, 4),   "(1.5 0 2)" },                      // down: the ground inside the grid square
        { Vector3(0, 20, 0),    "(0 30 0)" },                       // up: 20 along the ray
        { Vector3(100, -10, 0), "(19.61 6.078 0)" },                 // ground at x = 50, outside 20 x 1
    };
    for (const Case &c : aCases)
    {
        EXPECT_EQ(Pick(Vector3(0, 10, 0), c.vEnd), nullptr);
        EXPECT_EQ(Str(m->GetPickedPoint()), c.s) << Str(c.vEnd);
    }
    m->SetGridCellCount(60);
    Pick(Vector3(0, 10, 0), Vector3(100, -10, 0));
    EXPECT_EQ(Str(m->GetPickedPoint()), "(50 0 0)");
    s->SetActiveCamera(nullptr);
}

// A projector edge under the ray is picked without comparison, over a nearer shape found before it
TEST_F(SceneEditionPickingTest, ProjectorEdgeWinsOverANearerShape)
{
    Object *pShape = Shape(Vector3(0.0f, 0.0f, 0.0f));              // before the projector in ID order
    Object *pProjector = Add(Object::kTypeProjector, Vector3(0.0f, 0.0f, 0.0f));
    const Frustum &f = pProjector->GetProjectorAttributes()->GetFrustum();
    // The near ring (plane 4) edge with the largest x, at its middle
    static constexpr uint8_t kPairs[4][2] = { { 2, 1 }, { 2, 0 }, { 3, 0 }, { 3, 1 } };
    std::vector<Vector3> aNear;
    for (const auto &p : kPairs)
    {
        Vector3 v(0.0f);
        ASSERT_TRUE(f.GetPlane(4).ComputeIntersectionPoint(f.GetPlane(p[0]), f.GetPlane(p[1]), v));
        aNear.push_back(v);
    }
    std::sort(aNear.begin(), aNear.end(), []( const Vector3 &a, const Vector3 &b ) { return a.x > b.x; });
    const Vector3 vEdge = (aNear[0] + aNear[1]) * 0.5f;
    ASSERT_GT(vEdge.x, 0.0f);
    ASSERT_LT(vEdge.z, 0.0f);
    pShape->GetTransform().SetTranslation(Vector3(vEdge.x, 0.0f, 5.0f), Transform::kGlobalSpace);
    pShape->Update(true);

    const Ray3 oRay(Vector3(vEdge.x, vEdge.y, 20.0f), Vector3(vEdge.x, vEdge.y, -20.0f));
    Array<Object *, 0> aFound;
    ASSERT_TRUE(m->SearchCollidingObjectsInFrustum(M::kAllTypes, oRay, aFound));
    ASSERT_EQ(aFound.GetCount(), 2u);
    ASSERT_EQ(aFound[0], pShape);
    ASSERT_EQ(aFound[1], pProjector);

    m->SetMouseRay(oRay);
    m->ComputePickedObject();
    EXPECT_EQ(m->GetPickedObject(), pProjector);
    EXPECT_NEAR(m->GetPickedPoint().z, vEdge.z, 0.15f);             // the near ring edge, tested after the far ring
    EXPECT_EQ(m->GetPickedMeshSubset(), M::kNone);
    m->SetSelectionFilter(M::kFilterShapes);
    m->ComputePickedObject();
    EXPECT_EQ(m->GetPickedObject(), pShape);

    // A nearer shape after the projector replaces it
    m->SetSelectionFilter(M::kFilterObjects);
    Object *pLate = Shape(Vector3(vEdge.x, 0.0f, 4.0f));
    m->ComputePickedObject();
    EXPECT_EQ(m->GetPickedObject(), pLate);
}

// Terrain nearer than every candidate clears the object and names the chunk; farther, it is ignored
TEST_F(SceneEditionPickingTest, TerrainNearerOrFartherThanTheObjects)
{
    ASSERT_TRUE(s->CreateTerrain());
    Terrain *t = s->GetTerrain();
    ASSERT_TRUE(AddTestGrid(*t, 1, 1, 32.0f));
    // A camera high above makes the chunk's node active; the chunk is a plane at height 0
    ActivateTestChunkNodes(*t, *k.GetObjectFactory(), Vector3(16, 300, 16));
    MeshFixtures::MeshPtr pPlane = MeshFixtures::NewMesh();
    const std::vector<uint32_t> aIdx = { 0, 1, 2, 2, 1, 3 };
    MeshFixtures::Fill(*pPlane->CreateSubset(), VB::kVertexFormatPNT, { { -100, 0, -100 }, { -100, 0, 100 }, { 100, 0, -100 }, { 100, 0, 100 } }, &aIdx);
    pPlane->ComputeBoundingVolumes();
    ASSERT_TRUE(t->GetChunkObjectAt(0)->GetShapeAttributes()->CreateMeshInstance(pPlane.get()));

    // The ray meets the ground at (16, 0, 20), value 500
    const Vector3 vFrom(16, 10, 40), vTo(16, -10, 0);
    Object *pAbove = Shape(Vector3(16, 5, 30));                     // value 125
    EXPECT_EQ(Pick(vFrom, vTo), pAbove);
    EXPECT_EQ(m->GetPickedTerrainChunk(), M::kNone);
    EXPECT_EQ(Str(m->GetPickedPoint()), "(16 5 30)");
    pAbove->GetTransform().SetTranslation(Vector3(16, -5, 10), Transform::kGlobalSpace);   // value 1125: under the ground
    pAbove->Update(true);
    EXPECT_EQ(Pick(vFrom, vTo), nullptr);
    EXPECT_EQ(m->GetPickedTerrainChunk(), 0u);
    EXPECT_NEAR(m->GetPickedPoint().y, 0.0f, 1e-5f);
    EXPECT_NEAR(m->GetPickedPoint().z, 20.0f, 1e-4f);
    EXPECT_EQ(m->GetPickedMeshSubset(), M::kNone);
}

// Cameras (sphere 0.5), groups (0.1) and point lights (0.2) at their translation, each under its filters
TEST_F(SceneEditionPickingTest, AttributeSpheresUnderTheirFilters)
{
    struct Case { uint32_t iType; float fRadius; std::vector<uint32_t> aFilters; } aCases[] =
    {
        { Object::kTypeCamera, 0.5f, { 0, 1 } },
        { Object::kTypeGroup,  0.1f, { 0, 2 } },
    };
    for (const Case &c : aCases)
    {
        Object *p = Add(c.iType, Vector3(0.0f, 0.0f, 0.0f));
        for (uint32_t f : { 0u, 1u, 2u, 3u, 5u })
        {
            m->SetSelectionFilter(M::SelectionFilter(f));
            const bool bTested = std::find(c.aFilters.begin(), c.aFilters.end(), f) != c.aFilters.end();
            EXPECT_EQ(Pick(Vector3(0, 0, 10), Vector3(0, 0, -10)), bTested ? p : nullptr) << c.iType << " " << f;
            if (bTested) { EXPECT_NEAR(m->GetPickedPoint().z, c.fRadius, 1e-4f) << c.iType; }
        }
        // Off by more than the radius: missed
        m->SetSelectionFilter(M::kFilterObjects);
        EXPECT_EQ(Pick(Vector3(c.fRadius + 0.01f, 0, 10), Vector3(c.fRadius + 0.01f, 0, -10)), nullptr) << c.iType;
        s->RemoveObject(p, true);
    }
}
