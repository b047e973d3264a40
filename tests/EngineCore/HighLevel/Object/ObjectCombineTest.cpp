// Merging a group's sub-object meshes into one mesh on a target object.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectColliderAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using MeshFixtures::P3;

namespace {

constexpr uint32_t kRuntimeID = 0x80000001u;

std::vector<P3> Positions( GFXVertexBuffer *p )
{
    std::vector<P3> a;
    if (p == nullptr || !p->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) return a;
    for (uint32_t i = 0; i < p->GetVertexCount(); ++i) { const float *v = p->GetPosition(i); a.push_back({ v[0], v[1], v[2] }); }
    p->Unlock();
    return a;
}

void ExpectPositions( const std::vector<P3> &a, const std::vector<P3> &b, const std::string &sWhat )
{
    ASSERT_EQ(a.size(), b.size()) << sWhat;
    for (size_t i = 0; i < a.size(); ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[i][k], b[i][k], 1e-5f) << sWhat << " vertex " << i;
}

const std::vector<P3> kTriangle = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } };
const std::vector<uint32_t> kTriangleIndices = { 0, 1, 2 };

class ObjectCombineTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    ObjectFactory *f = nullptr;
    std::vector<Object *> aObjects;
    std::vector<MeshFixtures::MeshPtr> aMeshes;
    std::vector<std::string> aErrors;

    void SetUp( ) override      { ASSERT_TRUE(k.Init(Kernel::kModeClient)); f = k.GetObjectFactory(); }
    void TearDown( ) override
    {
        for (Object *p : aObjects) p->Release();
        aObjects.clear();
        aMeshes.clear();
        k.Shutdown();
    }

    Object *Make( uint32_t iType, uint32_t iID = 0 )                { aObjects.push_back(f->CreateObject(iType, iID)); return aObjects.back(); }
    // One subset per entry: positions, indices (empty: none)
    GFXMesh *Mesh( const std::vector<std::pair<std::vector<P3>, std::vector<uint32_t>>> &aSubsets, GFXVertexBuffer::VertexFormat e = GFXVertexBuffer::kVertexFormatPC )
    {
        aMeshes.push_back(MeshFixtures::NewMesh());
        GFXMesh *p = aMeshes.back().get();
        for (const auto &s : aSubsets)
            MeshFixtures::Fill(*p->CreateSubset(), e, s.first, s.second.empty() ? nullptr : &s.second);
        return p;
    }
    // A shape sub-object of the group showing the mesh at a place
    Object *Child( Object *pGroup, GFXMesh *pMesh, const Vector3 &vAt = Vector3(0.0f), uint32_t iExtraType = 0 )
    {
        Object *p = Make(Object::kTypeShape | iExtraType);
        p->GetTransform().SetTranslation(vAt, Transform::kParentSpace);
        if (pMesh) p->GetShapeAttributes()->CreateMeshInstance(pMesh);
        pGroup->GetGroupAttributes()->AddSubObject(p, false);
        return p;
    }
    GFXMesh *MeshOf( Object *p )                                    { return p->GetShapeAttributes() ? p->GetShapeAttributes()->GetMesh() : nullptr; }
};

TEST_F(ObjectCombineTest, OneSubObjectGivesItsMeshInTheGroupsSpaceAndTheGroupsPlacement)
{
    Object *g = Make(Object::kTypeGroup);
    g->GetTransform().SetTranslation(Vector3(10.0f, 0.0f, 0.0f), Transform::kParentSpace);
    g->GetTransform().SetRotation(Quaternion(0.0f, 0.70710678f, 0.0f, 0.70710678f), Transform::kParentSpace);
    g->GetTransform().SetScale(Vector3(2.0f));
    Child(g, Mesh({ { kTriangle, kTriangleIndices } }), Vector3(0.0f, 5.0f, 0.0f));
    Object *t = Make(Object::kTypeDummy, kRuntimeID);
    const uint32_t nTemporary = Resource::GetFactory()->GetLoadedTemporaryResourceCount(Resource::kTypeMesh);
    ASSERT_TRUE(Object::CombineObjectsGroup(g, t, String(), true));
    EXPECT_EQ(t->GetType(), uint32_t(Object::kTypeShape));
    GFXMesh *m = MeshOf(t);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetRefCount(), 1u);                                // the instance's only
    EXPECT_EQ(Resource::GetFactory()->GetLoadedTemporaryResourceCount(Resource::kTypeMesh), nTemporary + 1);
    ASSERT_EQ(m->GetSubsetCount(), 1u);
    ExpectPositions(Positions(m->GetSubsetAt(0)->GetVB()), { { 0, 5, 0 }, { 1, 5, 0 }, { 0, 6, 0 } }, "group space");
    EXPECT_EQ(MeshFixtures::Indices(m->GetSubsetAt(0)->GetIB()), kTriangleIndices);
    EXPECT_EQ(t->GetTransform().GetTranslation(Transform::kParentSpace), Vector3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(t->GetTransform().GetScale(), Vector3(2.0f));
    const Quaternion q = t->GetTransform().GetRotation(Transform::kParentSpace);
    EXPECT_NEAR(q.y, 0.70710678f, 1e-6f);
    EXPECT_NEAR(q.w, 0.70710678f, 1e-6f);
    EXPECT_TRUE(t->IsUpToDate(false));
    EXPECT_FALSE(m->GetBoundingBox().IsZero());

    // The named form makes a named mesh
    Object *t2 = Make(Object::kTypeDummy);
    ASSERT_TRUE(Object::CombineObjectsGroup(g, t2, String("Merged/Group"), false));
    EXPECT_EQ(MeshOf(t2)->GetName(), String("Merged/Group"));
}

TEST_F(ObjectCombineTest, SubsetsAreSharedByFormatIndicesMaterialAndColoursUpToTheVertexLimit)
{
    GFXMaterial *a = nullptr, *b = nullptr;
    ASSERT_TRUE(GFXMaterial::Create(&a));
    ASSERT_TRUE(GFXMaterial::Create(&b));
    const auto WithMaterial = [&]( Object *p, GFXMaterial *m ) { p->GetShapeAttributes()->GetMeshInstance()->SetMaterial(0, m); };

    // Same material and format: one subset, indices raised by the vertices before them
    Object *g = Make(Object::kTypeGroup);
    WithMaterial(Child(g, Mesh({ { kTriangle, kTriangleIndices } })), a);
    WithMaterial(Child(g, Mesh({ { kTriangle, kTriangleIndices } }), Vector3(0.0f, 0.0f, 3.0f)), a);
    Object *t = Make(Object::kTypeDummy, kRuntimeID);
    ASSERT_TRUE(Object::CombineObjectsGroup(g, t, String(), true));
    GFXMesh *m = MeshOf(t);
    ASSERT_EQ(m->GetSubsetCount(), 1u);
    EXPECT_EQ(t->GetShapeAttributes()->GetMeshInstance()->GetMaterial(0), a);
    EXPECT_EQ(MeshFixtures::Indices(m->GetSubsetAt(0)->GetIB()), (std::vector<uint32_t>{ 0, 1, 2, 3, 4, 5 }));
    EXPECT_NEAR(Positions(m->GetSubsetAt(0)->GetVB())[4][2], 3.0f, 1e-6f);

    // Another material, no index buffer, another format: a subset each
    Object *g2 = Make(Object::kTypeGroup);
    WithMaterial(Child(g2, Mesh({ { kTriangle, kTriangleIndices } })), a);
    WithMaterial(Child(g2, Mesh({ { kTriangle, kTriangleIndices } })), b);
    WithMaterial(Child(g2, Mesh({ { kTriangle, { } } })), a);
    WithMaterial(Child(g2, Mesh({ { kTriangle, kTriangleIndices } }, GFXVertexBuffer::kVertexFormatPNT)), a);
    WithMaterial(Child(g2, Mesh({ { kTriangle, kTriangleIndices } })), b);
    Object *t2 = Make(Object::kTypeDummy, kRuntimeID + 1);
    ASSERT_TRUE(Object::CombineObjectsGroup(g2, t2, String(), true));
    m = MeshOf(t2);
    ASSERT_EQ(m->GetSubsetCount(), 4u);
    EXPECT_EQ(m->GetSubsetAt(1)->GetVB()->GetVertexCount(), 6u);   // both of material b
    EXPECT_EQ(m->GetSubsetAt(2)->GetIB(), nullptr);
    EXPECT_EQ(m->GetSubsetAt(3)->GetVB()->GetVertexFormat(), GFXVertexBuffer::kVertexFormatPNT);

    // The limit: a subset takes vertices only while it stays below 65535
    for (const auto &c : { std::pair<uint32_t, uint32_t>{ 25534, 1 }, std::pair<uint32_t, uint32_t>{ 25535, 2 } })
    {
        Object *g3 = Make(Object::kTypeGroup);
        Child(g3, Mesh({ { std::vector<P3>(40000, P3{ 0, 0, 0 }), { } } }));
        Child(g3, Mesh({ { std::vector<P3>(c.first, P3{ 0, 0, 0 }), { } } }));
        Object *t3 = Make(Object::kTypeDummy, kRuntimeID + 2 + c.second);
        ASSERT_TRUE(Object::CombineObjectsGroup(g3, t3, String(), true));
        EXPECT_EQ(MeshOf(t3)->GetSubsetCount(), c.second) << c.first;
    }
    a->Release();
    b->Release();
}

TEST_F(ObjectCombineTest, MirroredSubObjectsAreTurnedOverAndNormalsRenormalised)
{
    // With indices: first and third index of each triangle swapped
    Object *g = Make(Object::kTypeGroup);
    Object *c = Child(g, Mesh({ { kTriangle, kTriangleIndices } }));
    c->GetTransform().SetScale(Vector3(-1.0f, 1.0f, 1.0f));
    Object *t = Make(Object::kTypeDummy, kRuntimeID);
    ASSERT_TRUE(Object::CombineObjectsGroup(g, t, String(), true));
    EXPECT_EQ(MeshFixtures::Indices(MeshOf(t)->GetSubsetAt(0)->GetIB()), (std::vector<uint32_t>{ 2, 1, 0 }));
    ExpectPositions(Positions(MeshOf(t)->GetSubsetAt(0)->GetVB()), { { 0, 0, 0 }, { -1, 0, 0 }, { 0, 1, 0 } }, "mirrored");

    // Without indices: first and third vertex of each triangle swapped; normals of a scaled
    // sub-object back to unit length, a zero normal kept zero
    Object *g2 = Make(Object::kTypeGroup);
    GFXMesh *pMesh = Mesh({ { kTriangle, { } } }, GFXVertexBuffer::kVertexFormatPNT);
    GFXVertexBuffer *v = pMesh->GetSubsetAt(0)->GetVB();
    ASSERT_TRUE(v->Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone));
    v->SetNormal(0, 0.0f, 0.0f, 1.0f);
    v->SetNormal(1, 0.0f, 0.0f, 0.0f);
    v->SetNormal(2, 1.0f, 0.0f, 0.0f);
    v->Unlock();
    Object *c2 = Child(g2, pMesh);
    c2->GetTransform().SetScale(Vector3(-3.0f, 3.0f, 3.0f));
    Object *t2 = Make(Object::kTypeDummy, kRuntimeID + 1);
    ASSERT_TRUE(Object::CombineObjectsGroup(g2, t2, String(), true));
    GFXVertexBuffer *w = MeshOf(t2)->GetSubsetAt(0)->GetVB();
    ExpectPositions(Positions(w), { { 0, 3, 0 }, { -3, 0, 0 }, { 0, 0, 0 } }, "mirrored without indices");
    ASSERT_TRUE(w->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone));
    EXPECT_NEAR(w->GetNormal(0)[0], -1.0f, 1e-6f);                  // was the third
    EXPECT_EQ(w->GetNormal(1)[0], 0.0f);
    EXPECT_EQ(w->GetNormal(1)[2], 0.0f);
    EXPECT_NEAR(w->GetNormal(2)[2], 1.0f, 1e-6f);
    w->Unlock();
}

TEST_F(ObjectCombineTest, BaseMapCoordinatesSensorsAndColliders)
{
    // An offset and scale override rewrites the first coordinates of the copied vertices
    Object *g = Make(Object::kTypeGroup);
    GFXMesh *pMesh = Mesh({ { kTriangle, kTriangleIndices } }, GFXVertexBuffer::kVertexFormatPNT);
    GFXVertexBuffer *v = pMesh->GetSubsetAt(0)->GetVB();
    ASSERT_TRUE(v->Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone));
    v->SetTexCoord(1, 0, 1.0f, 0.5f);
    v->Unlock();
    Object *c = Child(g, pMesh, Vector3(0.0f), Object::kTypeSensor | Object::kTypeCollider);
    c->GetShapeAttributes()->GetMeshInstance()->SetAdditionalBaseMapUVOffset(0, Vector2(0.25f, 0.0f));
    c->GetShapeAttributes()->GetMeshInstance()->SetAdditionalBaseMapUVScale(0, Vector2(2.0f, 4.0f));
    uint32_t iSensor = 0;
    ASSERT_TRUE(c->GetSensorAttributes()->CreateSensor(iSensor));
    c->GetTransform().SetTranslation(Vector3(0.0f, 0.0f, 7.0f), Transform::kParentSpace);
    Child(g, Mesh({ { kTriangle, kTriangleIndices } }), Vector3(0.0f), Object::kTypeCollider);
    Object *t = Make(Object::kTypeDummy, kRuntimeID);
    ASSERT_TRUE(Object::CombineObjectsGroup(g, t, String(), true));
    EXPECT_EQ(t->GetType(), uint32_t(Object::kTypeShape | Object::kTypeSensor | Object::kTypeCollider));
    GFXVertexBuffer *w = MeshOf(t)->GetSubsetAt(0)->GetVB();
    ASSERT_TRUE(w->Lock(GFXVertexBuffer::kLockModeRead, 0, 0, GFXVertexBuffer::kLockOptionNone));
    EXPECT_EQ(w->GetTexCoord(0, 0)[0], 0.25f);
    EXPECT_EQ(w->GetTexCoord(1, 0)[0], 2.25f);
    EXPECT_EQ(w->GetTexCoord(1, 0)[1], 2.0f);
    w->Unlock();
    ASSERT_EQ(t->GetSensorAttributes()->GetSensorCount(), 1u);

    // Two colliders of three: refused
    Object *g2 = Make(Object::kTypeGroup);
    Child(g2, Mesh({ { kTriangle, kTriangleIndices } }), Vector3(0.0f), Object::kTypeCollider);
    Child(g2, Mesh({ { kTriangle, kTriangleIndices } }), Vector3(0.0f), Object::kTypeCollider);
    Child(g2, Mesh({ { kTriangle, kTriangleIndices } }));
    Object *t2 = Make(Object::kTypeDummy, kRuntimeID + 1);
    EXPECT_FALSE(Object::CombineObjectsGroup(g2, t2, String(), true));
    EXPECT_EQ(t2->GetType(), 0u);
}

TEST_F(ObjectCombineTest, EveryConditionIsCheckedBeforeAnythingChanges)
{
    GFXMaterial *pMaterial = nullptr;
    ASSERT_TRUE(GFXMaterial::Create(&pMaterial));
    struct Case { const char *pName; std::function<void( Object *g, Object *c )> fBreak; bool bTemporary; const char *pTargetName; uint32_t iTargetID; };
    const Case aCases[] = {
        { "temporary on a scene object",  [] ( Object *, Object * ) { },                                         true,  "",  1 },
        { "named without a name",         [] ( Object *, Object * ) { },                                         false, "",  1 },
        { "group that is also a shape",   [] ( Object *g, Object * ) { g->CreateShapeAttributes(); }, true, "", kRuntimeID },
        { "sub-object is a camera",       [] ( Object *, Object *c ) { c->CreateCameraAttributes(); },           true,  "",  kRuntimeID },
        { "sub-object has an AI",         [] ( Object *, Object *c ) { c->CreateAIController(); },               true,  "",  kRuntimeID },
        { "sub-object has dynamics",      [] ( Object *, Object *c ) { c->CreateDYNController(); },              true,  "",  kRuntimeID },
        { "skinned mesh",                 [] ( Object *, Object *c ) { GFXSkeleton *s = nullptr; GFXSkeleton::Create(&s); c->GetShapeAttributes()->GetMesh()->SetSkeleton(s); s->Release(); }, true, "", kRuntimeID },
        { "curves",                       [] ( Object *, Object *c ) { c->GetShapeAttributes()->AddCurve(); },   true,  "",  kRuntimeID },
        { "lightmap texture",             [] ( Object *, Object *c ) { GFXTexture *x = nullptr; GFXTexture::CreateEmpty(&x); c->GetShapeAttributes()->GetMeshInstance()->SetLightMapTexture(x); x->Release(); }, true, "", kRuntimeID },
        { "overridden diffuse weight",    [] ( Object *, Object *c ) { GFXColor o; o.SetR8G8B8A8(0x00000001u); c->GetShapeAttributes()->GetMeshInstance()->SetOverriddenDiffuse(0, o); }, true, "", kRuntimeID },
        { "overridden opacity",           [] ( Object *, Object *c ) { c->GetShapeAttributes()->GetMeshInstance()->SetOverriddenOpacity(0, 0.5f, 0.01f); }, true, "", kRuntimeID },
        { "overridden base map",          [] ( Object *, Object *c ) { GFXTexture *x = nullptr; GFXTexture::CreateEmpty(&x); c->GetShapeAttributes()->GetMeshInstance()->SetOverriddenBaseMap(0, x); x->Release(); }, true, "", kRuntimeID },
    };
    for (const Case &c : aCases)
    {
        Object *g = Make(Object::kTypeGroup);
        Object *s = Child(g, Mesh({ { kTriangle, kTriangleIndices } }));
        c.fBreak(g, s);
        Object *t = Make(Object::kTypeDummy, c.iTargetID);
        const uint32_t nTemporary = Resource::GetFactory()->GetLoadedTemporaryResourceCount(Resource::kTypeMesh);
        EXPECT_FALSE(Object::CombineObjectsGroup(g, t, String(c.pTargetName), c.bTemporary)) << c.pName;
        EXPECT_EQ(t->GetType(), 0u) << c.pName;
        EXPECT_EQ(Resource::GetFactory()->GetLoadedTemporaryResourceCount(Resource::kTypeMesh), nTemporary) << c.pName;
    }
    // Neutral overrides (zero weights, tiny factors) do not stop it
    Object *g = Make(Object::kTypeGroup);
    Object *s = Child(g, Mesh({ { kTriangle, kTriangleIndices } }));
    GFXColor oZeroWeight;
    oZeroWeight.SetR8G8B8A8(0xFFFFFF00u);
    s->GetShapeAttributes()->GetMeshInstance()->SetOverriddenDiffuse(0, oZeroWeight);
    s->GetShapeAttributes()->GetMeshInstance()->SetOverriddenOpacity(0, 0.5f, 1e-7f);
    EXPECT_TRUE(Object::CombineObjectsGroup(g, Make(Object::kTypeDummy, kRuntimeID), String(), true));
    // An empty group, no group, the group as its own target, a sub-object as target
    EXPECT_FALSE(Object::CombineObjectsGroup(Make(Object::kTypeGroup), Make(Object::kTypeDummy, kRuntimeID), String(), true));
    EXPECT_FALSE(Object::CombineObjectsGroup(nullptr, Make(Object::kTypeDummy, kRuntimeID), String(), true));
    Object *g2 = Make(Object::kTypeGroup, kRuntimeID);
    Object *s2 = Child(g2, Mesh({ { kTriangle, kTriangleIndices } }));
    EXPECT_FALSE(Object::CombineObjectsGroup(g2, g2, String(), true));
    EXPECT_FALSE(Object::CombineObjectsGroup(g2, s2, String("x"), false));
    pMaterial->Release();
}

} // namespace
