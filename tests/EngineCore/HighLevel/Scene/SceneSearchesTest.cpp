/*
 * Object, ray, sensor and resource searches run here against small scenes placed by hand, so the
 * expected counts and distances can be worked out on paper. The fixture starts the kernel
 * singleton in client mode, takes scene "S" from the factory and builds objects through Add(), on
 * which Triangle() and Sensor() rest. Objects belong to the scene once added, so the tests keep
 * plain pointers that are valid only while the scene holds them. Searches append to the caller's
 * array, which is why tests that reuse one empty it between queries.
 */
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Frustum.h"
#include "EngineCore/LowLevel/Core/Plane.h"
#include "EngineCore/LowLevel/Core/Ray3.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VB = GFXVertexBuffer;

namespace {

// Names a resource as the factory does when it loads one
struct ResourceNamer : GFXTexture
{
    // Naming SetName through the derived struct passes the access check for a protected member,
    // while the resulting pointer has the type of the class that declares it. It can therefore be
    // applied to any Resource, not just to a ResourceNamer.
    static void Name( Resource *p, const char *pName )              { (p->*(&ResourceNamer::SetName))(String(pName)); }
};

class SceneSearchesTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    Scene *s = nullptr;
    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        s = k.GetSceneFactory()->GetScene(String("S"));
    }
    void TearDown( ) override
    {
        // The scene must go before the pool is counted, since it holds the objects; a count above
        // zero then means that a test leaked a reference. Both steps need a kernel that is still
        // running.
        s->Release();
        EXPECT_EQ(k.GetObjectFactory()->GetPoolCount(), 0u);
        k.Shutdown();
    }
    // CreateObject() hands its reference to the caller, and it is released once the scene has the
    // object. The returned pointer is borrowed: removing the object from the scene can end its
    // life.
    Object *Add( uint32_t iType, const Vector3 &v, uint32_t iID = 0 )
    {
        Object *p = k.GetObjectFactory()->CreateObject(iType, iID);
        EXPECT_TRUE(s->AddObject(p));
        p->Release();
        p->GetTransform().SetTranslation(v, Transform::kGlobalSpace);
        // The update follows the move so that the bounds used by the searches match the new
        // position.
        p->Update(true);
        return p;
    }
    // A shape whose mesh is one triangle facing +Z at its origin
    Object *Triangle( const Vector3 &v, GFXMesh *pMesh )
    {
        Object *p = Add(Object::kTypeShape, v);
        p->GetShapeAttributes()->CreateMeshInstance(pMesh);
        // Add() updated the object before it had a mesh, so a second update is needed to take the
        // triangle into its bounds.
        p->Update(true);
        return p;
    }
    // A sensor object with one sensor of that ID and shape (sphere radius 1 or box -1..1)
    Object *Sensor( const Vector3 &v, uint8_t iID, uint8_t iShape )
    {
        Object *p = Add(Object::kTypeSensor, v);
        ObjectSensorAttributes *a = p->GetSensorAttributes();
        // CreateSensor() writes the new sensor's index into i, and the setters below address the
        // sensor by it. A sphere keeps its default extent; just the box needs explicit bounds.
        uint32_t i = 0;
        a->CreateSensor(i);
        a->SetSensorIDAt(i, iID);
        a->SetSensorShapeTypeAt(i, iShape);
        if (iShape == ObjectSensorAttributes::kShapeBox) a->SetSensorLocalBoxAt(i, Box(Vector3(-1.0f), Vector3(1.0f)));
        p->Update(true);
        return p;
    }
};

} // namespace

TEST_F(SceneSearchesTest, CountsAndListsAppend)
{
    Object *d = Add(Object::kTypeDummy, Vector3(0.0f));
    Object *a = Add(Object::kTypeShape, Vector3(0.0f));
    Object *b = Add(Object::kTypeShape | Object::kTypeSensor, Vector3(10.0f, 0.0f, 0.0f));
    // The table below counts this light as temporary although SetTemporary() is called on a alone.
    // It is the one object created with an explicit ID, here with the top bit set.
    Object *r = Add(Object::kTypeLight, Vector3(0.0f, 0.0f, -10.0f), 0x80000003u);
    a->SetTemporary(true);
    // A type is a mask that matches on any shared bit: light | sensor finds r and b, and shape
    // finds a and b, as b carries two bits. In each row the temporary and saveable counts add up
    // to n.
    const struct { uint32_t iType, n, iTemporary, iSaveable; } aCases[] = {
        { Object::kTypeAny, 4, 2, 2 }, { 0, 1, 0, 1 }, { Object::kTypeShape, 2, 1, 1 }, { Object::kTypeSensor, 1, 0, 1 },
        { Object::kTypeLight | Object::kTypeSensor, 2, 1, 1 }, { Object::kTypeCamera, 0, 0, 0 },
    };
    for (const auto &c : aCases)
    {
        EXPECT_EQ(s->SearchObjectCount(c.iType), c.n) << c.iType;
        EXPECT_EQ(s->ContainsObjectsOfType(c.iType), c.n > 0) << c.iType;
        EXPECT_EQ(s->SearchTemporaryObjectCount(c.iType), c.iTemporary) << c.iType;
        EXPECT_EQ(s->SearchSaveableObjectCount(c.iType), c.iSaveable) << c.iType;
        EXPECT_EQ(s->SearchInGroupObjectCount(c.iType), 0u);
    }
    Array<Object *, 0> aOut;
    aOut.Add(nullptr);
    EXPECT_TRUE(s->SearchAllObjects(Object::kTypeShape, aOut));
    ASSERT_EQ(aOut.GetCount(), 3u);                                             // appended after what was there
    EXPECT_EQ(aOut[1], a);
    // The result tells whether this query matched something, not whether the array has entries:
    // aOut still holds three here.
    EXPECT_FALSE(s->SearchAllObjects(Object::kTypeCamera, aOut));

    // Frustum keeping x < 5: true for a type with objects even when none is inside
    Frustum f;
    // A point is kept where -x + 5 >= 0. The cubes at x = 0 pass and b at x = 10 gives -5 and
    // fails; the other five planes lie a million units away and cut nothing.
    f.SetPlane(0, Plane(Vector3(-1, 0, 0), 5.0f));
    for (uint8_t i = 1; i < 6; ++i) f.SetPlane(i, Plane(Vector3(0, 1, 0), 1e6f));
    aOut.RemoveAll();
    EXPECT_TRUE(s->SearchAllObjectsInFrustum(Object::kTypeAny, f, aOut));
    EXPECT_EQ(aOut.GetCount(), 3u);                                             // d, a, r
    aOut.RemoveAll();
    EXPECT_TRUE(s->SearchAllObjectsInFrustum(Object::kTypeSensor, f, aOut));
    EXPECT_EQ(aOut.GetCount(), 0u);
    EXPECT_FALSE(s->SearchAllObjectsInFrustum(Object::kTypeCamera, f, aOut));

    // Colliding bounding spheres: unit cubes have radius sqrt(3) / 2
    aOut.RemoveAll();
    EXPECT_TRUE(s->SearchCollidingObjects(Object::kTypeAny, *d, aOut));
    EXPECT_EQ(aOut.GetCount(), 2u);                                             // d itself and a
    aOut.RemoveAll();
    // The gap from the centre to d, a and b is 5 each. With radius 4 the reach is 4 + 0.866 =
    // 4.866, just short; with 4.2 it is 5.066 and touches them. The light at z = -10 stays out of
    // both.
    EXPECT_FALSE(s->SearchCollidingObjects(Object::kTypeAny, Sphere(Vector3(5.0f, 0.0f, 0.0f), 4.0f), aOut));
    EXPECT_TRUE(s->SearchCollidingObjects(Object::kTypeAny, Sphere(Vector3(5.0f, 0.0f, 0.0f), 4.2f), aOut));
    EXPECT_EQ(aOut.GetCount(), 3u);                                             // d, a and b reach it
    EXPECT_EQ(aOut[2], b);
    aOut.RemoveAll();
    EXPECT_TRUE(s->SearchCollidingObjects(Object::kTypeAny, Ray3(Vector3(-20, 0, 0), Vector3(20, 0, 0)), aOut));
    EXPECT_EQ(aOut.GetCount(), 3u);

    // Objects have no names
    aOut.RemoveAll();
    EXPECT_EQ(s->SearchObjectWithName(Object::kTypeAny, String("x"), true), nullptr);
    EXPECT_FALSE(s->SearchObjectsWitchNameContains(Object::kTypeAny, String(""), aOut, false));
    EXPECT_FALSE(s->SearchObjectsWitchNameBeginsWith(Object::kTypeAny, String("x"), aOut, true));
    EXPECT_EQ(aOut.GetCount(), 0u);
    (void)r;
}

TEST_F(SceneSearchesTest, LaunchRayKeepsTheNearestShapeAndTheEarlierOfEqualHits)
{
    MeshFixtures::MeshPtr m = MeshFixtures::NewMesh();
    const std::vector<uint32_t> aIdx = { 0, 1, 2 };
    MeshFixtures::Fill(*m->CreateSubset(), VB::kVertexFormatPNT, { { -1, -1, 0 }, { 1, -1, 0 }, { 0, 1, 0 } }, &aIdx);
    m->ComputeBoundingVolumes();
    Object *pFar = Triangle(Vector3(0, 0, -5), m.get());
    Object *pNear = Triangle(Vector3(0, 0, 2), m.get());
    Object *pTwin = Triangle(Vector3(0, 0, 2), m.get());
    // The dummy stands at z = 6, closer to the ray's start than any triangle, and the search below
    // asks for any type. It has no mesh, so it must not be taken as the hit.
    Add(Object::kTypeDummy, Vector3(0, 0, 6));

    Object *pHit = nullptr;
    Vector3 vPoint, vNormal;
    ASSERT_TRUE(s->LaunchRay(Object::kTypeAny, Ray3(Vector3(0, 0, 10), Vector3(0, 0, -10)), pHit, &vPoint, &vNormal));
    EXPECT_EQ(pHit, pNear);                                                     // before its twin in ID order
    EXPECT_NEAR(vPoint.z, 2.0f, 1e-4f);
    // The triangle lies in the XY plane, so its geometric normal runs along Z. The expected normal
    // points along Y instead, which shows that it does not come from the triangle's plane.
    EXPECT_EQ(vNormal.y, 1.0f);
    EXPECT_EQ(vNormal.z, 0.0f);

    // A ray that ends before the far shape but crosses only it
    ASSERT_TRUE(s->LaunchRay(Object::kTypeShape, Ray3(Vector3(0.5f, -0.5f, -3), Vector3(0.5f, -0.5f, -10)), pHit, &vPoint, nullptr));
    // The segment runs from z = -3 to z = -10, so it starts behind the pair at z = 2 and meets z =
    // -5. At y = -0.5 the triangle reaches 0.75 to each side, so x = 0.5 is inside.
    EXPECT_EQ(pHit, pFar);
    // The second point of a ray is its end: stopping at z = 3 leaves it one unit short of the near
    // pair at z = 2. Point and normal are optional and may be null.
    EXPECT_FALSE(s->LaunchRay(Object::kTypeShape, Ray3(Vector3(0, 0, 10), Vector3(0, 0, 3)), pHit, nullptr, nullptr));
    EXPECT_FALSE(s->LaunchRay(Object::kTypeShape, Ray3(Vector3(50, 0, 10), Vector3(50, 0, -10)), pHit, nullptr, nullptr));
    (void)pTwin;
}

TEST_F(SceneSearchesTest, SensorRayCastsFilterObjectsSensorsAndIDs)
{
    using S = ObjectSensorAttributes;
    Object *a = Sensor(Vector3(0, 0, 5), 3, S::kShapeSphere);
    Object *b = Sensor(Vector3(0, 0, 0), 7, S::kShapeBox);
    Object *c = Sensor(Vector3(0, 0, -5), 9, S::kShapeSphere);
    const Ray3 oRay(Vector3(0, 0, 10), Vector3(0, 0, -10));

    Object *pHit = nullptr;
    float d = 0.0f;
    uint8_t iID = 0;
    ASSERT_TRUE(s->GetFirstHitSensorObject(oRay, pHit, d, iID));
    EXPECT_EQ(pHit, a);
    EXPECT_NEAR(d, 16.0f, 1e-3f);                                               // squared: 4 units to the sphere
    EXPECT_EQ(iID, 3u);

    // The range includes both ends. The box's front face is at z = 1, 9 units away, giving 81; the
    // last sphere's is at z = -4, 14 units away, giving 196. The "reversed" row runs right after a
    // hit on c, so its null pointer and largest float show that a miss overwrites old results.
    const struct { const char *pName; uint8_t iMin, iMax; Object *pWanted; float d; } aRanges[] = {
        { "7 to 9", 7, 9, b, 81.0f }, { "9 only", 9, 9, c, 196.0f }, { "reversed", 9, 7, nullptr, 3.4028235e38f }, { "none", 10, 255, nullptr, 3.4028235e38f },
    };
    for (const auto &r : aRanges)
    {
        SCOPED_TRACE(r.pName);
        EXPECT_EQ(s->GetFirstHitSensorObjectWithIDInRange(oRay, pHit, d, iID, r.iMin, r.iMax), r.pWanted != nullptr);
        EXPECT_EQ(pHit, r.pWanted);
        EXPECT_NEAR(d, r.d, 1e-3f);
    }
    ASSERT_TRUE(s->GetFirstHitSensorObjectWithID(oRay, pHit, d, 9));
    EXPECT_EQ(pHit, c);

    // Inactive objects, inactive sensors and sensors of another type are passed by
    a->SetActive(false);
    b->GetSensorAttributes()->SetSensorActiveAt(0, false);
    uint32_t i = 0;
    c->GetSensorAttributes()->CreateSensor(i);
    // Retyping c's first sensor leaves the new one, ID 4 and radius 0.5, as the sole candidate in
    // the scene. Its surface is at z = -4.5, so the squared distance is 14.5 * 14.5 rather than
    // the 196 of the old sphere.
    c->GetSensorAttributes()->SetSensorTypeAt(0, 1);
    c->GetSensorAttributes()->SetSensorIDAt(i, 4);
    c->GetSensorAttributes()->SetSensorLocalSphereAt(i, Sphere(Vector3(0.0f), 0.5f));
    c->Update(true);
    ASSERT_TRUE(s->GetFirstHitSensorObject(oRay, pHit, d, iID));
    EXPECT_EQ(pHit, c);
    EXPECT_EQ(iID, 4u);
    EXPECT_NEAR(d, 14.5f * 14.5f, 1e-2f);
}

TEST_F(SceneSearchesTest, ReferencedResourcesNameFilters)
{
    Array<ResourceRef, 0> aRefs;
    EXPECT_FALSE(s->SearchReferencedResources(Object::kTypeAny, 0x7FFFFFFF, aRefs, false, false, false));
    aRefs.Add(ResourceRef(1, String("Pack/Rock")));
    aRefs.Add(ResourceRef(1, String("pack/tree")));
    aRefs.Add(ResourceRef(1, String("Other/Rocky")));
    aRefs.Add(ResourceRef(1, String("")));
    // Nothing found by the search itself: no filtering
    EXPECT_FALSE(s->SearchReferencedResourcesWitchNameBeginsWith(Object::kTypeAny, 0x7FFFFFFF, String("pack"), aRefs, false));
    // Even "Other/Rocky" is still listed, although it does not begin with "pack".
    EXPECT_EQ(aRefs.GetCount(), 4u);
    Array<ObjectModel *, 0> aModels;
    EXPECT_FALSE(s->SearchReferencedObjectModels(Object::kTypeAny, aModels, false));
    EXPECT_FALSE(s->SearchReferencedObjectModelsWitchNameContains(Object::kTypeAny, String("x"), aModels, true));
}

TEST_F(SceneSearchesTest, SceneTexturesComeInTheirOrderOnceEach)
{
    const char *aNames[] = { "px", "nx", "py", "ny", "pz", "nz", "bg", "clouds" };
    GFXTexture *t[8] = { };
    for (int i = 0; i < 8; ++i)
    {
        ASSERT_TRUE(GFXTexture::CreateEmpty(&t[i]));
        // References are told apart by name below, so each texture needs its own before it is
        // listed.
        ResourceNamer::Name(t[i], aNames[i]);
    }
    s->SetSkyBoxTexturePositiveX(t[0]);
    s->SetSkyBoxTextureNegativeX(t[1]);
    s->SetSkyBoxTexturePositiveY(t[2]);
    s->SetSkyBoxTextureNegativeY(t[3]);
    s->SetSkyBoxTexturePositiveZ(t[4]);
    s->SetSkyBoxTextureNegativeZ(t[5]);
    s->SetBackgroundTexture(t[6]);
    s->SetCloudsShadowMap(t[7]);

    Array<ResourceRef, 0> aRefs;
    aRefs.Add(ResourceRef(1, String("py")));                                    // already listed: not again
    ASSERT_TRUE(s->SearchReferencedResources(Object::kTypeAny, 0x7FFFFFFF, aRefs, false, false, false));
    std::string sOrder;
    for (const ResourceRef &r : aRefs) sOrder += std::string(r.GetName().GetSafeBuffer()) + " ";
    // The order is the scene's, not that of the setter calls: background first, negative before
    // positive on each axis, clouds last. The entry "py" keeps its earlier place and is left out
    // of its usual one.
    EXPECT_EQ(sOrder, "py bg nx px ny nz pz clouds ");
    Array<ResourceRef, 0> aOther;
    EXPECT_FALSE(s->SearchReferencedResources(Object::kTypeAny, 24, aOther, false, false, false));   // pixel maps only
    EXPECT_FALSE(s->SearchReferencedResources(Object::kTypeAny, 1, aOther, true, false, false));     // none modified

    // Name filters: case folded unless asked; entries without a name stay
    aOther.Add(ResourceRef(1, String("")));
    aOther.Add(ResourceRef(1, String("Nothing")));
    ASSERT_TRUE(s->SearchReferencedResourcesWitchNameBeginsWith(Object::kTypeAny, 1, String("N"), aOther, false));
    sOrder.clear();
    for (const ResourceRef &r : aOther) sOrder += std::string(r.GetName().GetSafeBuffer()) + ",";
    EXPECT_EQ(sOrder, ",Nothing,nx,ny,nz,");
    aOther.RemoveAll();
    ASSERT_TRUE(s->SearchReferencedResourcesWitchNameContains(Object::kTypeAny, 1, String("Z"), aOther, true));
    // The search returned true although nothing is left: the result reflects the textures found
    // before the name filter ran. With case respected, "Z" matches neither "nz" nor "pz".
    EXPECT_EQ(aOther.GetCount(), 0u);                                           // none matches, also in a row
    EXPECT_FALSE(s->SearchReferencedResourcesWitchNameContains(Object::kTypeAny, 1, String(""), aOther, true));
    s->Clear();
    // The test still owns the reference that CreateEmpty() gave it for each texture and returns it
    // after the scene has been cleared.
    for (GFXTexture *p : t) p->Release();
}
