// Shape attributes: the mesh instance and curves, bounding boxes, ray picking, resources, the
// record section, and objects bound to a joint of their parent's skinned mesh.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Ray3.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "EngineCore/LowLevel/Graphics/GFXSkinningData.h"
#include "support/MeshFixtures.h"
#include "support/ResourceSandbox.h"
#include "support/SectionWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using namespace VelmoTest;
using MeshFixtures::P3;
using VB = GFXVertexBuffer;

namespace {

// Holds a File whose content is reached through its stream. A test either fills it up front to be
// loaded, or starts empty, lets Save write into it and reads the result back with Bytes().
struct MemoryFile
{
    File f;
    MemoryFile( )                                                   { f.OpenForSave("", true); }
    // The data is put straight into the stream, and Goto(0) then sets the position to the first
    // byte, where a Load has to begin.
    explicit MemoryFile( const ByteWriter &w )                      { f.OpenForSave("", true); f.GetStream().AddData(uint32_t(w.Size()), w.Ptr()); f.Goto(0); }
    // Returns a copy, so the vector stays valid when the file is written again or destroyed.
    std::vector<uint8_t> Bytes( )                                   { const uint8_t *p = f.GetStream().GetData(0); return std::vector<uint8_t>(p, p + f.GetLength()); }
};

// Compares two boxes component by component with a tolerance, since the boxes come out of float
// transforms. Indexing from the address of x relies on x, y and z lying next to each other in
// Vector3.
void ExpectBox( const Box &b, const Vector3 &vMin, const Vector3 &vMax, float fTolerance = 1e-5f )
{
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_NEAR((&b.min.x)[k], (&vMin.x)[k], fTolerance) << "min " << k;
        EXPECT_NEAR((&b.max.x)[k], (&vMax.x)[k], fTolerance) << "max " << k;
    }
}

// A mesh instance record without mesh, materials or buffers, as records of that version hold it
std::vector<uint8_t> EmptyInstanceRecord( uint8_t v, const std::string &sMesh = "" )
{
    // The layout depends on v: two 16-bit fields join the head at 46 and 48, and a fourth section
    // follows the three others from 23 on. For v = 28 the head is 4 + 1 = 5 bytes with four
    // sections behind it; for v = 52 it is 4 + 1 + 2 + 2 = 9 bytes and again four sections.
    ByteWriter w;
    w.U32(0).U8(255);
    if (v >= 46) w.U16(1);
    if (v >= 48) w.U16(1);
    w.BeginSection().Str(sMesh).EndSection();
    w.BeginSection().U32(0).EndSection();
    w.BeginSection().U32(0).EndSection();
    if (v >= 23) w.BeginSection().U32(0).EndSection();
    return w.Data();
}

// Runs each test in a freshly initialised client kernel. Objects made with Make belong to the
// fixture, so a test that releases them itself must also empty aObjects, or TearDown would release
// them a second time.
class ObjectShapeAttributesTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    std::vector<Object *> aObjects;
    void SetUp( ) override      { ASSERT_TRUE(k.Init(Kernel::kModeClient)); }
    void TearDown( ) override
    {
        // Objects come from the kernel's factory and therefore go before Shutdown, the last one
        // made first.
        for (auto it = aObjects.rbegin(); it != aObjects.rend(); ++it) (*it)->Release();
        k.Shutdown();
    }
    Object *Make( uint32_t iType = Object::kTypeShape )
    {
        Object *p = k.GetObjectFactory()->CreateObject(iType, 0);
        aObjects.push_back(p);
        return p;
    }
    // A triangle-list subset of one triangle facing +Z at height z
    static void AddTriangle( GFXMesh &m, float z )
    {
        // The corners run counter-clockwise seen from +Z: the edges (2, 0, 0) and (1, 2, 0) have a
        // cross product with z = 2 * 2 - 0 * 1 = 4. Every call appends one subset, so the order of
        // the calls gives the subset indices.
        const std::vector<uint32_t> aIdx = { 0, 1, 2 };
        MeshFixtures::Fill(*m.CreateSubset(), VB::kVertexFormatPNT, { { -1, -1, z }, { 1, -1, z }, { 0, 1, z } }, &aIdx);
    }
};

} // namespace

// Follows the flag bits and the mesh's reference count while an instance is created, replaced and
// destroyed, then does the same for the curve bit with one curve.
TEST_F(ObjectShapeAttributesTest, MeshInstanceAndCurves)
{
    ObjectShapeAttributes *s = Make()->GetShapeAttributes();
    MeshFixtures::MeshPtr m = MeshFixtures::NewMesh();
    ASSERT_TRUE(s->CreateMeshInstance(m.get()));
    EXPECT_EQ(s->GetFlags(), ObjectShapeAttributes::kFlagHasMeshInstance);
    EXPECT_EQ(s->GetMesh(), m.get());
    // One reference is held by the test's MeshPtr, the other by the mesh instance.
    EXPECT_EQ(m->GetRefCount(), 2u);
    ASSERT_TRUE(s->CreateMeshInstance(nullptr));                   // replaces: the old instance lets the mesh go
    EXPECT_EQ(m->GetRefCount(), 1u);
    EXPECT_NE(s->GetMeshInstance(), nullptr);
    EXPECT_EQ(s->GetMesh(), nullptr);
    s->DestroyMeshInstance();
    EXPECT_EQ(s->GetMeshInstance(), nullptr);
    // Destroying the instance clears its bit at once, unlike the curve bit below, which outlives
    // the last curve.
    EXPECT_EQ(s->GetFlags(), 0u);

    GFXCurve *c = s->AddCurve();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(s->HasCurves());
    s->RemoveCurveAt(5);                                            // past the end: nothing
    EXPECT_EQ(s->GetCurveCount(), 1u);
    s->RemoveCurveAt(0);
    EXPECT_EQ(s->GetCurveCount(), 0u);
    EXPECT_TRUE(s->HasCurves());                                    // the bit stays until saved
}

// Puts an object at (10, 10, 10) for each row and compares the box in global space. The rows cover
// the sources a box can have here: mesh, skeleton joints, curves, and billboards that turn.
TEST_F(ObjectShapeAttributesTest, BoundingBoxes)
{
    MeshFixtures::MeshPtr m = MeshFixtures::NewMesh();
    // Two opposite corners are enough, because the mesh is used here for its bounding volumes and
    // not for its triangles.
    MeshFixtures::Fill(*m->CreateSubset(), VB::kVertexFormatPNT, { { -1, -2, -3 }, { 1, 2, 3 } });
    m->ComputeBoundingVolumes();
    MeshFixtures::MeshPtr u = MeshFixtures::NewMesh();
    MeshFixtures::Fill(*u->CreateSubset(), VB::kVertexFormatPNT, { { -0.5f, -0.5f, -0.5f }, { 0.5f, 0.5f, 0.5f } });
    u->ComputeBoundingVolumes();
    GFXSkeleton *pSkeleton = nullptr;
    ASSERT_TRUE(GFXSkeleton::Create(&pSkeleton));
    pSkeleton->AddEmptyJoint(String("root"));
    pSkeleton->SetJointRelativeTranslationAt(0, Vector3(0.0f, 5.0f, 0.0f));
    MeshFixtures::MeshPtr sk = MeshFixtures::NewMesh();
    MeshFixtures::Fill(*sk->CreateSubset(), VB::kVertexFormatPNT, { { -1, -1, -1 }, { 1, 1, 1 } });
    sk->ComputeBoundingVolumes();
    sk->SetSkeleton(pSkeleton);
    // The mesh keeps the skeleton through SetSkeleton, so the creator's reference can go now.
    pSkeleton->Release();

    enum Curves { kNone, kNegative, kFar };
    struct Row { const char *pName; GFXMesh *pMesh; bool bInstance; Curves eCurves; uint32_t iRenderOptions; Vector3 vScale; bool bResult; Vector3 vMin, vMax; };
    // Half the diagonal of the unit cube, sqrt(3 * 0.5 * 0.5) = 0.866. A billboard may face any
    // way, so its box has to hold the sphere around the mesh and not just the mesh as it was
    // modelled.
    const float h = std::sqrt(3.0f) / 2.0f;
    // Worked rows: scaled by 2 in x, the mesh spans 10 - 2 to 10 + 2, while y and z keep 10 - 2 to
    // 10 + 2 and 10 - 3 to 10 + 3. The skinned mesh spans 9 to 11, but the joint at y = 10 + 5
    // raises max y to 15. The negative curve points give -5 + 10 = 5 up to -1 + 10 = 9 in x, so
    // the local origin must not slip into the box. The far curve point moves max x to 20 + 10 =
    // 30.
    const Row aRows[] = {
        { "nothing",                nullptr,  false, kNone,     0,    Vector3(1.0f),            false, Vector3(0.0f), Vector3(0.0f) },
        { "instance without mesh",  nullptr,  true,  kNone,     0,    Vector3(1.0f),            false, Vector3(0.0f), Vector3(0.0f) },
        { "mesh moved and scaled",  m.get(),  true,  kNone,     0,    Vector3(2.0f, 1.0f, 1.0f), true, Vector3(8, 8, 7), Vector3(12, 12, 13) },
        { "skinned mesh",           sk.get(), true,  kNone,     0,    Vector3(1.0f),            true,  Vector3(9, 9, 9), Vector3(11, 15, 11) },
        { "curves at negative",     nullptr,  true,  kNegative, 0,    Vector3(1.0f),            true,  Vector3(5, 4, 3), Vector3(9, 8, 7) },
        { "mesh and far curve",     m.get(),  true,  kFar,      0,    Vector3(1.0f),            true,  Vector3(9, 8, 7), Vector3(30, 12, 13) },
        { "point billboard",        u.get(),  true,  kNone,     0x2,  Vector3(1.0f),            true,  Vector3(10 - h, 10 - h, 10 - h), Vector3(10 + h, 10 + h, 10 + h) },
        { "axis billboard",         u.get(),  true,  kNone,     0x10, Vector3(1.0f),            true,  Vector3(10 - h, 10 - h, 10 - h), Vector3(10 + h, 10 + h, 10 + h) },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pName);
        Object *p = Make();
        p->GetTransform().SetTranslation(Vector3(10.0f), Transform::kParentSpace);
        p->GetTransform().SetScale(r.vScale);
        // Brings the global transform up to date first, as the expected boxes include the
        // translation and scale just set.
        p->Update(true);
        ObjectShapeAttributes *s = p->GetShapeAttributes();
        // A null mesh still makes an instance, which separates the row without an instance from
        // the row whose instance has no mesh.
        if (r.bInstance) { ASSERT_TRUE(s->CreateMeshInstance(r.pMesh)); }
        if (r.iRenderOptions) s->GetMeshInstance()->SetRenderOption(GFXMeshInstance::RenderOption(r.iRenderOptions), true);
        if (r.pMesh == sk.get()) s->OnObjectReinit();               // the skeleton's pose: the joint at (0, 5, 0)
        if (r.eCurves == kNegative)
        {
            s->AddCurve()->AddPoint(Vector3(-5.0f, -6.0f, -7.0f));
            s->AddCurve()->AddPoint(Vector3(-1.0f, -2.0f, -3.0f));
        }
        if (r.eCurves == kFar) s->AddCurve()->AddPoint(Vector3(20.0f, 0.0f, 0.0f));
        // The starting box is neither zero nor an expected result. It shows that a failed
        // computation also writes the box, setting both corners to zero.
        Box b(Vector3(7.0f), Vector3(7.0f));
        EXPECT_EQ(s->ComputeBoundingBox(b), r.bResult);
        ExpectBox(b, r.vMin, r.vMax);
    }
}

// Casts a global ray at an object scaled by 2. Hits are found in the mesh's local space, while the
// distances handed back are squared and global.
TEST_F(ObjectShapeAttributesTest, PickingInLocalSpaceWithGlobalDistances)
{
    MeshFixtures::MeshPtr m = MeshFixtures::NewMesh();
    AddTriangle(*m, 0.0f);                                          // subsets 0 and 1 at the same place
    AddTriangle(*m, 0.0f);
    AddTriangle(*m, -1.0f);                                         // farther
    m->ComputeBoundingVolumes();
    Object *p = Make();
    // With scale 2 the ray starts at local (0, -0.25, 5). The triangles at z = 0 are 5 away,
    // squared 25, times 2 * 2 gives 100; the one at z = -1 is 6 away, squared 36, times 4 gives
    // 144.
    p->GetTransform().SetScale(Vector3(2.0f));
    p->Update(true);
    ObjectShapeAttributes *s = p->GetShapeAttributes();
    const Ray3 oRay(Vector3(0.0f, -0.5f, 10.0f), Vector3(0.0f, -0.5f, -10.0f));
    // 99 is no valid subset or triangle here, so the zeros expected below must have been written
    // by the search.
    uint32_t iSubset = 99, iTriangle = 99;
    float fDist = 0.0f;
    EXPECT_FALSE(s->SearchNearestIntersectingMeshSubset(oRay, iSubset, &fDist, &iTriangle));   // no instance
    ASSERT_TRUE(s->CreateMeshInstance(m.get()));

    Array<uint32_t, kMemDefault> aSubsets;
    Array<float, kMemDefault> aDistances;
    ASSERT_TRUE(s->SearchIntersectingMeshSubsets(oRay, aSubsets, &aDistances, nullptr));
    ASSERT_EQ(aDistances.GetCount(), 3u);
    EXPECT_NEAR(aDistances[0], 100.0f, 1e-3f);                      // local 25 at scale 2: global 10 squared
    EXPECT_NEAR(aDistances[2], 144.0f, 1e-3f);                      // local z -1 is global -2
    ASSERT_TRUE(s->SearchNearestIntersectingMeshSubset(oRay, iSubset, &fDist, &iTriangle));
    EXPECT_EQ(iSubset, 0u);                                         // the first of two equal ones
    EXPECT_NEAR(fDist, 100.0f, 1e-3f);
    EXPECT_EQ(iTriangle, 0u);
    // Emptied so that the count of 3 comes from the next call alone.
    aSubsets.RemoveAll();
    EXPECT_TRUE(s->SearchIntersectingMeshSubsets(oRay, aSubsets, nullptr, nullptr));
    EXPECT_EQ(aSubsets.GetCount(), 3u);                             // once per subset
    // Global (5, 5) is local (2.5, 2.5), outside triangles that reach from -1 to 1, so the ray
    // misses and the result is false.
    EXPECT_FALSE(s->SearchIntersectingMeshSubsets(Ray3(Vector3(5.0f, 5.0f, 10.0f), Vector3(5.0f, 5.0f, -10.0f)), aSubsets, nullptr, nullptr));
}

// Checks which resources a shape reports for a type filter and what Copy carries to another
// object. The named resources come from a sandbox that is local to the test.
TEST_F(ObjectShapeAttributesTest, ReferencedResourcesAndCopy)
{
    ResourceSandbox oSandbox;
    GFXMesh *m = static_cast<GFXMesh *>(oSandbox.Factory().CreatePersistantResource(Resource::kTypeMesh, String("Hero")));
    GFXMaterial *pMaterial = static_cast<GFXMaterial *>(oSandbox.Factory().CreatePersistantResource(Resource::kTypeMaterial, String("Skin")));
    GFXSkeleton *pSkeleton = static_cast<GFXSkeleton *>(oSandbox.Factory().CreatePersistantResource(Resource::kTypeSkeleton, String("Bones")));
    ASSERT_TRUE(m && pMaterial && pSkeleton);
    // Two subsets, so that the material set at index 1 below has a subset to belong to.
    AddTriangle(*m, 0.0f);
    AddTriangle(*m, 0.0f);
    m->SetSkeleton(pSkeleton);
    ObjectShapeAttributes *s = Make()->GetShapeAttributes();
    Array<ResourceRef, 0> aRefs;
    EXPECT_FALSE(s->SearchReferencedResources(Resource::Type(0x7FFFFFFF), aRefs, false, false));
    ASSERT_TRUE(s->CreateMeshInstance(m));
    s->GetMeshInstance()->SetMaterial(1, pMaterial);

    struct Row { Resource::Type e; bool bOnlyModified; std::vector<std::string> aNames; };
    // The expected order is the mesh, then its skeleton, then the material. The last row asks for
    // modified resources and finds none, since these three are not marked as modified.
    const Row aRows[] = {
        { Resource::Type(0x7FFFFFFF), false, { "Hero", "Bones", "Skin" } },
        { Resource::kTypeSkeleton,    false, { "Bones" } },
        { Resource::kTypeMaterial,    false, { "Skin" } },
        { Resource::kTypeTexture,     false, { } },
        { Resource::Type(0x7FFFFFFF), true,  { } },
    };
    for (const Row &r : aRows)
    {
        Array<ResourceRef, 0> a;
        EXPECT_EQ(s->SearchReferencedResources(r.e, a, r.bOnlyModified, false), !r.aNames.empty());
        std::vector<std::string> aGot;
        for (const ResourceRef &o : a) aGot.push_back(o.GetName().GetSafeBuffer());
        EXPECT_EQ(aGot, r.aNames) << int(r.e);
        // The array still holds what the first call found. Entries already present are not added
        // again, and the result tells whether something was added, hence false.
        EXPECT_FALSE(s->SearchReferencedResources(r.e, a, r.bOnlyModified, false));  // nothing twice
    }

    Object *q = Make();
    EXPECT_TRUE(q->GetShapeAttributes()->Copy(q));                  // a source without instance: nothing
    EXPECT_EQ(q->GetShapeAttributes()->GetMeshInstance(), nullptr);
    s->AddCurve();
    ASSERT_TRUE(q->GetShapeAttributes()->Copy(s->GetObject()));
    // The copy shares the mesh: it is the same pointer and not a duplicate.
    EXPECT_EQ(q->GetShapeAttributes()->GetMesh(), m);
    EXPECT_EQ(q->GetShapeAttributes()->GetMeshInstance()->GetMaterial(1), pMaterial);
    EXPECT_EQ(q->GetShapeAttributes()->GetCurveCount(), 0u);        // curves are not copied
    // The sandbox is a local and is destroyed before TearDown runs, so the objects have to give up
    // their resources here. Clearing the list keeps TearDown from releasing them again.
    for (Object *p : aObjects) p->Release();
    aObjects.clear();
    m->Release();
    pMaterial->Release();
    pSkeleton->Release();
}

// Loads hand-made sections for versions on both sides of 29 and checks the result, the warning and
// where the file position ends.
TEST_F(ObjectShapeAttributesTest, SectionOfEachVersion)
{
    ResourceSandbox oSandbox;
    struct Row { const char *pName; uint8_t v; std::vector<SectionField> aFields; bool bResult; bool bInstance; bool bCurves; };
    // At 28 an instance is loaded although the flags are 0; from 29 on bit 2 decides, and 6 = 2 +
    // 4 adds the curve bit. The last row has the complete 9-byte head of version 52, then a
    // section that claims 200 bytes with none behind it, so loading the instance fails.
    const Row aRows[] = {
        { "v28 always holds an instance", 28, { U8F("flags", 0, 29), BytesF("instance", EmptyInstanceRecord(28)) }, true, true, false },
        { "v29 flags without instance",   29, { U8F("flags", 0, 29) }, true, false, false },
        { "v52 instance and curve bit",   52, { U8F("flags", 6, 29), BytesF("instance", EmptyInstanceRecord(52)) }, true, true, true },
        { "v52 instance cut short",       52, { U8F("flags", 2, 29), BytesF("instance", { 0, 0, 0, 0, 255, 1, 0, 1, 0, 200, 0, 0, 0 }) }, false, false, false },
    };
    for (const Row &r : aRows)
    {
        SCOPED_TRACE(r.pName);
        ObjectShapeAttributes *s = Make()->GetShapeAttributes();
        const ByteWriter w = SectionWriter::Section(r.aFields, r.v);
        MemoryFile m(w);
        // The list is static and shared by the rows, so it is emptied to count the warnings of one
        // row.
        ResourceSandbox::aWarnings.clear();
        EXPECT_EQ(s->Load(m.f, r.v), r.bResult);
        // Holds for the failing row too: Load leaves the position at the end of the section, where
        // whatever follows can still be read.
        EXPECT_EQ(m.f.GetOffset(), w.Size());
        EXPECT_EQ(s->GetMeshInstance() != nullptr, r.bInstance);
        EXPECT_EQ(s->HasCurves(), r.bCurves);
        EXPECT_EQ(s->GetCurveCount(), 0u);
        EXPECT_EQ(std::count(ResourceSandbox::aWarnings.begin(), ResourceSandbox::aWarnings.end(), std::string("Could not load mesh instance data")), r.bResult ? 0 : 1);
    }

    // An empty section keeps what the attribute holds; one past the record fails to open
    ObjectShapeAttributes *s = Make()->GetShapeAttributes();
    ASSERT_TRUE(s->CreateMeshInstance(nullptr));
    s->AddCurve();
    ByteWriter e;
    // A length of 0 with no content, not even the flags.
    e.U32(0);
    MemoryFile m(e);
    EXPECT_TRUE(s->Load(m.f, 52));
    EXPECT_NE(s->GetMeshInstance(), nullptr);
    EXPECT_EQ(s->GetCurveCount(), 1u);
    MemoryFile o(SectionWriter::Oversized({ U8F("flags", 0) }, 52, 8));
    EXPECT_FALSE(s->Load(o.f, 52));
    EXPECT_NE(s->GetMeshInstance(), nullptr);
}

// Saves a shape with a mesh and a curve, loads the bytes into a second shape and saves that one
// again, so the two outputs can be compared byte by byte.
TEST_F(ObjectShapeAttributesTest, SaveAndLoadRoundTrip)
{
    ResourceSandbox oSandbox;
    GFXMesh *m = static_cast<GFXMesh *>(oSandbox.Factory().CreatePersistantResource(Resource::kTypeMesh, String("Hero")));
    ASSERT_NE(m, nullptr);
    AddTriangle(*m, 0.0f);
    ObjectShapeAttributes *s = Make()->GetShapeAttributes();
    ASSERT_TRUE(s->CreateMeshInstance(m));
    s->AddCurve()->AddPoint(Vector3(1.0f));
    MemoryFile o;
    ASSERT_TRUE(s->Save(o.f));
    // Bytes 0 to 3 are the section's length, so byte 4 is the first one of its content.
    EXPECT_EQ(o.Bytes()[4], 0x6u);                                  // flags: instance and curves

    MemoryFile i;
    i.f.GetStream().AddData(uint32_t(o.Bytes().size()), o.Bytes().data());
    i.f.Goto(0);
    ObjectShapeAttributes *t = Make()->GetShapeAttributes();
    ASSERT_TRUE(t->Load(i.f, 52));
    // The record refers to the mesh by name, and loading finds the resource that already exists
    // instead of making another.
    EXPECT_EQ(t->GetMesh(), m);
    EXPECT_TRUE(t->HasCurves());
    EXPECT_EQ(t->GetCurveCount(), 0u);
    MemoryFile again;                                               // the same, less the curve bit (no curves now)
    ASSERT_TRUE(t->Save(again.f));
    // The outputs differ in the flags byte alone and have the same length, which shows that the
    // curve's points are not part of this section.
    std::vector<uint8_t> aExpected = o.Bytes();
    aExpected[4] = 0x2;
    EXPECT_EQ(again.Bytes(), aExpected);

    // Saving drops the bits of what is gone
    s->DestroyMeshInstance();
    s->RemoveCurveAt(0);
    MemoryFile z;
    ASSERT_TRUE(s->Save(z.f));
    // A section of length 1 whose single byte is the flags, now 0.
    EXPECT_EQ(z.Bytes(), (std::vector<uint8_t>{ 1, 0, 0, 0, 0 }));
    // Save also updates the flags of the attribute itself, which is where the curve bit left by
    // RemoveCurveAt finally goes.
    EXPECT_EQ(s->GetFlags(), 0u);
    for (Object *p : aObjects) p->Release();
    aObjects.clear();
    m->Release();
}

// Links a child to joints of its parent's skeleton by key, moves the joints through the skinning
// data and watches the child's global height.
TEST_F(ObjectShapeAttributesTest, ChildTransformsFollowAJointOfTheParentsSkin)
{
    GFXSkeleton *pSkeleton = nullptr;
    ASSERT_TRUE(GFXSkeleton::Create(&pSkeleton));
    pSkeleton->AddEmptyJoint(String("root"));
    pSkeleton->AddEmptyJoint(String("hand"));
    MeshFixtures::MeshPtr m = MeshFixtures::NewMesh();
    m->SetSkeleton(pSkeleton);
    pSkeleton->Release();
    // The parent needs both kinds: the shape part carries the skinned mesh, the group part takes
    // the child.
    Object *pParent = Make(Object::kTypeShape | Object::kTypeGroup);
    ASSERT_TRUE(pParent->GetShapeAttributes()->CreateMeshInstance(m.get()));
    Object *pChild = Make(Object::kTypeShape);
    ASSERT_TRUE(pParent->GetGroupAttributes()->AddSubObject(pChild, false));
    GFXSkinningData *d = pParent->GetShapeAttributes()->GetMeshInstance()->GetSkinningData();
    ASSERT_NE(d, nullptr);
    // Links are made with a key computed from the joint's name, while the skinning data is
    // addressed by index: root is 0 and hand is 1, in the order they were added.
    const uint32_t iRoot = GFXSkeleton::ComputeJointKey(String("root")), iHand = GFXSkeleton::ComputeJointKey(String("hand"));

    // The joint's bound transform moves the child with the joint
    const auto ChildFollows = [&]( uint8_t iJoint, float y )
    {
        // The joint is changed between Lock and Unlock, and the child is updated after the unlock.
        // Every call below uses a new height, so a position left from an earlier call cannot pass
        // for a match.
        d->Lock(GFXSkinningData::kLockModeWrite);
        d->SetJointRelativeTranslationAt(iJoint, Vector3(0.0f, y, 0.0f));
        d->Unlock();
        pChild->Update(true);
        return std::fabs(pChild->GetTransform().GetTranslation(Transform::kGlobalSpace).y - y) < 1e-4f;
    };
    pChild->SetTransformLinkedToParentSkeletonJoint(iHand);
    EXPECT_TRUE(pChild->IsTransformLinkedToParentSkeletonJoint());
    EXPECT_TRUE(ChildFollows(1, 3.0f));
    pChild->SetTransformLinkedToParentSkeletonJoint(iRoot);
    EXPECT_TRUE(ChildFollows(0, 5.0f));
    EXPECT_FALSE(ChildFollows(1, 8.0f));                            // no longer bound to the hand
    pChild->SetTransformLinkedToParentSkeletonJoint(Object::kNoSkeletonJoint);
    EXPECT_FALSE(pChild->IsTransformLinkedToParentSkeletonJoint());
    EXPECT_FALSE(ChildFollows(0, 9.0f));
    pChild->SetTransformLinkedToParentSkeletonJoint(0x12345678u);   // unknown joint: stored, nothing bound
    EXPECT_EQ(pChild->GetLinkedParentSkeletonJoint(), 0x12345678u);
    EXPECT_FALSE(ChildFollows(0, 10.0f));
}
