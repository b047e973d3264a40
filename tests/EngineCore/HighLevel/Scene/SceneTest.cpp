/*
 * Runs scenes, their factory and the object iterator against a real kernel started anew for each
 * test, and reads the results back through IDs, reference counts, lists and captured log warnings.
 * Objects from the object factory arrive with a reference the test must release, while those made
 * by a scene belong to the scene alone. Each test has to let go of its scenes and objects, because
 * the tear-down expects no object left outside the pool before it shuts the kernel down. The
 * warning list shared by the tests is emptied at every start.
 */
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneObjectIterator.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "support/TerrainChunkFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {
// Sets an ID on the object alone, without telling its scene. The tests use it to prepare objects
// for RestoreObject and to make an object's ID disagree with the scene's table.
struct ObjectTestAccess
{
    static void SetID( Object &o, uint32_t i )                      { o.SetID(i); }
};
}} // namespace Corvane::EngineCore

namespace {

// The log callbacks carry no user pointer, so what they collect has to live outside the fixture.
// Each text is copied into a string. aWarnings is emptied by SetUp, aLines by the test that reads
// it.
std::vector<std::string> aLines;
std::vector<std::string> aWarnings;
void OnMessage( int, const char *p ) { aLines.push_back(p); }
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }

class SceneTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    SceneFactory *f = nullptr;
    ObjectFactory *o = nullptr;
    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        f = k.GetSceneFactory();
        o = k.GetObjectFactory();
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
    }
    void TearDown( ) override
    {
        // The callback goes first so that nothing logged during shutdown lands in the list, and
        // the pool is counted before Shutdown because o comes from the kernel.
        Log::SetWarningCallback(nullptr);
        EXPECT_EQ(o->GetPoolCount(), 0u);           // every object went back
        k.Shutdown();
    }
};

} // namespace

TEST_F(SceneTest, FactoryGivesOneSceneperNameWithItsCrcAsID)
{
    Scene *a = f->GetScene(String("Level1"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetID(), Crc32::Compute("Level1", 0));
    EXPECT_TRUE(a->IsPersistant());
    EXPECT_FALSE(a->IsLoaded());
    EXPECT_FALSE(a->Load());                        // no scene files yet
    EXPECT_EQ(f->GetScene(String("Level1")), a);
    EXPECT_EQ(a->GetRefCount(), 2u);
    EXPECT_EQ(f->CreatePersistantScene(String("Level1")), nullptr);
    EXPECT_EQ(f->GetScenesCount(), 1u);

    Scene *e = f->GetScene(String());
    EXPECT_EQ(e->GetID(), 0u);

    aLines.clear();
    Log::SetMessageCallback(OnMessage);
    f->DumpContent();
    // The number after each name is its reference count: Level1 was fetched twice, the nameless
    // scene once.
    const std::vector<std::string> aExpected = {
        "========================", "Dumping Scene Factory :", "========================", "Scenes (2) :",
        "    -> 'Level1' (2)", "    -> 'Unknown' (1)", "========================" };
    EXPECT_EQ(aLines, aExpected);

    aLines.clear();
    // The first Release only lowers the count to 1; the second closes the scene and logs the
    // single line. The callback is taken off after that, so later closings are not recorded.
    a->Release(); a->Release();
    Log::SetMessageCallback(nullptr);
    EXPECT_EQ(aLines, std::vector<std::string>{ "Closed Scene 'Level1'" });
    EXPECT_EQ(f->GetScenesCount(), 1u);
    Scene *b = f->GetScene(String("Level1"));       // made anew
    EXPECT_EQ(b->GetRefCount(), 1u);
    b->Release();
    e->Release();
}

TEST_F(SceneTest, ObjectsGetSceneIDsAndRuntimeObjectsKeepTheirs)
{
    Scene *s = f->GetScene(String("S"));
    Object *a = o->CreateObject(Object::kTypeDummy, 0);
    Object *b = o->CreateObject(Object::kTypeDummy, 0);
    // An ID with the top bit set marks a runtime object and survives AddObject, while ID 0 means
    // none yet and is replaced by the scene's next number.
    Object *r = o->CreateObject(Object::kTypeDummy, 0x80000009u);
    ASSERT_TRUE(s->AddObject(a));
    ASSERT_TRUE(s->AddObject(b));
    ASSERT_TRUE(s->AddObject(r));
    EXPECT_EQ(a->GetID(), 1u);
    EXPECT_EQ(b->GetID(), 2u);
    EXPECT_EQ(r->GetID(), 0x80000009u);
    EXPECT_EQ(a->GetScene(), s);
    EXPECT_EQ(a->GetRefCount(), 2u);                // the scene link holds one
    EXPECT_EQ(s->GetObjectWithID(2), b);
    EXPECT_EQ(s->GetObjectWithID(0x80000009u), r);
    EXPECT_EQ(s->GetObjectWithID(3), nullptr);
    EXPECT_FALSE(s->AddObject(r));                  // ID taken
    a->Release(); b->Release(); r->Release();       // the scene holds them now

    // The scene held the last reference, so b goes back to the pool here. The second call still
    // passes the old pointer, whose ID now reads 0, and that 0 appears in the warning.
    EXPECT_TRUE(s->RemoveObject(b, true));
    EXPECT_EQ(s->GetObjectWithID(2), nullptr);
    EXPECT_FALSE(s->RemoveObject(b, true));         // b went back to the pool: no longer in the scene
    ASSERT_EQ(aWarnings.size(), 1u);
    EXPECT_EQ(aWarnings[0], "Trying to remove an object which is not in the scene (ID:0)");

    s->DeactivateAllObjects();
    EXPECT_FALSE(a->IsActive());
    s->Clear();
    EXPECT_EQ(s->GetObjectCount(), 0u);
    Object *c = o->CreateObject(Object::kTypeDummy, 0);
    s->AddObject(c);
    EXPECT_EQ(c->GetID(), 1u);                      // IDs start again at 1
    c->Release();
    s->Release();
}

TEST_F(SceneTest, CameraAndPlayers)
{
    Scene *s = f->GetScene(String("S"));
    // cam is never added to the scene: its references are the test's and the active-camera slot's,
    // so setting the same camera again must leave 2 and Clear must bring it to 1. The local
    // players' list, by contrast, takes the same camera twice.
    Object *cam = o->CreateObject(Object::kTypeDummy, 0);
    s->SetActiveCamera(cam);
    EXPECT_EQ(cam->GetRefCount(), 2u);
    s->SetActiveCamera(cam);
    EXPECT_EQ(cam->GetRefCount(), 2u);
    s->AddLocalPlayersActiveCamera(cam);
    s->AddLocalPlayersActiveCamera(cam);
    EXPECT_EQ(s->GetLocalPlayersActiveCameras().GetCount(), 2u);
    s->ClearLocalPlayersActiveCameras();
    EXPECT_EQ(s->GetLocalPlayersActiveCameras().GetCount(), 0u);

    // Players form a sorted set: the second 7 is dropped and 3 comes before it.
    s->AddPlayer(7); s->AddPlayer(3); s->AddPlayer(7);
    EXPECT_EQ(s->GetPlayerCount(), 2u);
    EXPECT_EQ(s->GetPlayerIDAt(0), 3u);
    EXPECT_TRUE(s->ContainsPlayer(7));
    s->RemovePlayer(7);
    EXPECT_FALSE(s->ContainsPlayer(7));

    s->Clear();                                     // releases the camera, forgets the players
    EXPECT_EQ(cam->GetRefCount(), 1u);
    EXPECT_EQ(s->GetActiveCamera(), nullptr);
    EXPECT_EQ(s->GetPlayerCount(), 0u);
    cam->Release();
    s->Release();
}

namespace {

// A group object holding the given children (each keeps one reference through its parent link)
Object *MakeGroup( ObjectFactory *o, std::initializer_list<Object *> aChildren )
{
    Object *g = o->CreateObject(Object::kTypeGroup, 0);
    for (Object *c : aChildren)
    {
        // The parent link has to take its reference before the creation one is given up, or the
        // child would go back to the pool first. The group itself is returned with one reference
        // for the caller to release.
        g->GetGroupAttributes()->AddSubObject(c, true);
        c->Release();
    }
    return g;
}

// pFirst must come from the same iterator, since the walk goes on from the state that the GetFirst
// call left in it. A null first object gives an empty list.
std::vector<uint32_t> IDsOf( SceneObjectIterator &it, Object *pFirst )
{
    std::vector<uint32_t> a;
    for (Object *p = pFirst; p; p = it.GetNextObject()) a.push_back(p->GetID());
    return a;
}

} // namespace

TEST_F(SceneTest, AddObjectRefusesIDZeroAndStopsAtAFailingSubObject)
{
    Scene *s = f->GetScene(String("S"));
    Object *z = o->CreateObject(Object::kTypeDummy, 0);
    // RestoreObject keeps the ID an object brings, unlike AddObject, so one that has none cannot
    // be entered.
    EXPECT_FALSE(s->RestoreObject(z));
    EXPECT_EQ(aWarnings, std::vector<std::string>{ "Skipping object with invalid ID" });
    EXPECT_EQ(z->GetScene(), nullptr);

    // A group taking new IDs gives them to its sub-objects in order.
    Object *g = MakeGroup(o, { o->CreateObject(Object::kTypeDummy, 0), o->CreateObject(Object::kTypeDummy, 0) });
    ASSERT_TRUE(s->AddObject(g));
    EXPECT_EQ(g->GetID(), 1u);
    EXPECT_EQ(g->GetChildAt(0)->GetID(), 2u);
    EXPECT_EQ(g->GetChildAt(1)->GetID(), 3u);
    EXPECT_EQ(g->GetChildAt(1)->GetScene(), s);
    g->Release();

    // Restored with their own IDs: the second child has none, so the group stays in with one child.
    aWarnings.clear();
    Object *a = o->CreateObject(Object::kTypeDummy, 0);
    ObjectTestAccess::SetID(*a, 20);
    Object *h = MakeGroup(o, { a, o->CreateObject(Object::kTypeDummy, 0) });
    ObjectTestAccess::SetID(*h, 10);
    // The result is false but nothing is rolled back: h under 10 and its first child under 20
    // stay. With g and its two children that makes the 5 objects counted below.
    EXPECT_FALSE(s->RestoreObject(h));
    EXPECT_EQ(aWarnings, (std::vector<std::string>{ "Skipping object with invalid ID", "Could not add group object sub objects" }));
    EXPECT_EQ(s->GetObjectWithID(10), h);
    EXPECT_EQ(s->GetObjectWithID(20), a);
    EXPECT_EQ(s->GetObjectCount(), 5u);
    h->Release();
    z->Release();
    s->Release();
}

TEST_F(SceneTest, RemovingGroupsAndTemporaryObjects)
{
    Scene *s = f->GetScene(String("S"));
    Object *g = MakeGroup(o, { o->CreateObject(Object::kTypeDummy, 0), o->CreateObject(Object::kTypeDummy, 0) });
    s->AddObject(g);
    Object *c0 = g->GetChildAt(0), *c1 = g->GetChildAt(1);
    // With false the children lose their parent but keep their place in the scene and the scene's
    // references, so two of three objects remain. g lives on through the test's reference until it
    // is released.
    ASSERT_TRUE(s->RemoveObject(g, false));                         // children detached, still in the scene
    EXPECT_EQ(g->GetChildCount(), 0u);
    EXPECT_FALSE(c0->HasParent());
    EXPECT_EQ(s->GetObjectWithID(c0->GetID()), c0);
    EXPECT_EQ(s->GetObjectCount(), 2u);
    g->Release();
    EXPECT_TRUE(s->RemoveObject(c0, true));
    EXPECT_TRUE(s->RemoveObject(c1, true));

    // This k hides the fixture's kernel reference within the test. Its own reference is kept past
    // the removal so that kc, held by the parent link, can still be read.
    Object *k = MakeGroup(o, { o->CreateObject(Object::kTypeDummy, 0) });
    s->AddObject(k);
    Object *kc = k->GetChildAt(0);
    ASSERT_TRUE(s->RemoveObject(k, true));                          // children go with the group
    EXPECT_EQ(s->GetObjectCount(), 0u);
    EXPECT_EQ(kc->GetScene(), nullptr);
    k->Release();

    // Temporary and runtime top-level objects go; a temporary object in a group stays with it.
    Object *t = o->CreateObject(Object::kTypeDummy, 0);
    t->SetTemporary(true);
    Object *tc = o->CreateObject(Object::kTypeDummy, 0);
    tc->SetTemporary(true);
    Object *keep = MakeGroup(o, { tc });
    Object *r = o->CreateObject(Object::kTypeDummy, 0x80000001u);
    // Four objects in all: t, keep with its child tc, and r. The removal looks at top-level
    // objects only, so t and r go and tc stays under keep although it is temporary.
    for (Object *p : { t, keep, r }) { s->AddObject(p); p->Release(); }
    EXPECT_EQ(s->GetObjectCount(), 4u);
    EXPECT_TRUE(s->RemoveAllTemporaryObjects());
    EXPECT_EQ(s->GetObjectCount(), 2u);
    EXPECT_EQ(s->GetObjectWithID(keep->GetID()), keep);
    EXPECT_EQ(s->GetObjectWithID(tc->GetID()), tc);
    EXPECT_EQ(s->GetObjectWithID(0x80000001u), nullptr);
    s->Release();
}

TEST_F(SceneTest, TagsHoldOneReferenceAndNameOneObject)
{
    f->GetScene(String("Warm-up"))->Release();                      // the factory's list keeps its storage
    // Taken after the warm-up and compared at the end, this shows that the scene, its objects,
    // tags and strings gave back every allocation.
    const uint32_t iAllocs = Memory::GetAllocCount();
    Scene *s = f->GetScene(String("Tags"));
    // Made through the scene, an object carries the scene's reference only, so the test has
    // nothing to release.
    Object *a = s->CreateObject(Object::kTypeDummy);
    Object *b = s->CreateObject(Object::kTypeDummy);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetRefCount(), 1u);                                // the scene's only

    EXPECT_TRUE(s->AddObjectTag(String("Hero"), a->GetID()));
    EXPECT_EQ(a->GetRefCount(), 2u);
    EXPECT_TRUE(s->AddObjectTag(String("Hero"), a->GetID()));      // again: nothing more
    EXPECT_EQ(a->GetRefCount(), 2u);
    // An object has one tag at most and a tag names one object: the new tag takes over the old
    // one's reference, and a tag in use by another object is refused.
    EXPECT_TRUE(s->AddObjectTag(String("Boss"), a->GetID()));      // replaces, no second reference
    EXPECT_EQ(a->GetRefCount(), 2u);
    EXPECT_EQ(s->GetTaggedObject(String("Hero")), nullptr);
    EXPECT_EQ(*s->GetObjectTag(a), "Boss");
    EXPECT_FALSE(s->AddObjectTag(String("Boss"), b->GetID()));
    EXPECT_EQ(aWarnings, std::vector<std::string>{ "Tag 'Boss' already in use" });
    EXPECT_FALSE(s->AddObjectTag(String("Nobody"), 99));
    EXPECT_TRUE(s->AddObjectTag(String("B"), b->GetID()));
    ASSERT_EQ(s->GetTaggedObjectCount(), 2u);
    EXPECT_EQ(*s->GetObjectTagAt(0), "B");                          // shorter keys first
    EXPECT_EQ(s->GetTaggedObjectAt(1), a);

    s->RemoveObjectTag(String("B"));
    s->RemoveObjectTag(String("Unknown"));
    EXPECT_EQ(b->GetRefCount(), 1u);
    // Drops the scene's reference and the tag's together; a tag left behind would keep the object
    // out of the pool.
    EXPECT_TRUE(s->RemoveObject(a, true));                          // its tag goes with it
    EXPECT_EQ(s->GetTaggedObjectCount(), 0u);

    EXPECT_TRUE(s->AddObjectTag(String("B"), b->GetID()));
    s->Clear();
    EXPECT_EQ(s->GetTaggedObjectCount(), 0u);
    s->Release();
    EXPECT_EQ(o->GetPoolCount(), 0u);
    EXPECT_EQ(Memory::GetAllocCount(), iAllocs);
}

TEST_F(SceneTest, IdentifiersNamesAndIntegrity)
{
    // The name is cut at its last " (" if something stands before it, whatever follows. "(1" and
    // "Box(2)" lack the space, " (" would leave nothing and stays whole, and an empty name gets
    // the default.
    const struct { const char *pIn, *pOut; } aNames[] = {
        { "", "New Object" }, { "Box (2)", "Box" }, { "A (", "A" }, { "(1", "(1" }, { " (", " (" },
        { "Box", "Box" }, { "My Box (1) (2)", "My Box (1)" }, { "Box(2)", "Box(2)" },
    };
    for (const auto &c : aNames)
        EXPECT_EQ(Scene::GenerateValidObjectName(String(c.pIn)), c.pOut) << c.pIn;

    Scene *s = f->GetScene(String("S"));
    s->ComputeNextValidObjectID();
    EXPECT_EQ(s->GetNextObjectID(), 1u);
    Object *a = s->CreateObject(Object::kTypeDummy);
    Object *r = o->CreateObject(Object::kTypeDummy, 0x80000009u);
    s->AddObject(r);
    r->Release();
    EXPECT_EQ(s->GetObjectAt(0), a);
    EXPECT_EQ(s->GetObjectAt(1), r);                                // runtime objects last
    EXPECT_EQ(s->GetObjectAt(2), nullptr);
    // Generating passes over the runtime range and gives 2 after 1. Computing takes the highest ID
    // in the table, runtime ones included, so 0x80000009 leads to 0x8000000A.
    EXPECT_EQ(s->GenerateValidObjectID(), 2u);
    s->ComputeNextValidObjectID();
    EXPECT_EQ(s->GetNextObjectID(), 0x8000000Au);

    EXPECT_TRUE(s->CheckIntegrity(false));
    // The scene's table still lists a under 1. CheckIntegrity(false) reports the mismatch and
    // leaves 7 in place; with true it writes 1 back into the object and returns true. The check
    // before this line found nothing and logged nothing, hence two warnings.
    ObjectTestAccess::SetID(*a, 7);
    EXPECT_FALSE(s->CheckIntegrity(false));
    EXPECT_EQ(a->GetID(), 7u);
    EXPECT_TRUE(s->CheckIntegrity(true));
    EXPECT_EQ(a->GetID(), 1u);
    EXPECT_EQ(aWarnings, (std::vector<std::string>{ "Found bad object SceneID, problem not corrected",
                                                     "Found bad object SceneID, problem corrected" }));
    s->Release();
}

TEST_F(SceneTest, CreateObjectFormsAndObjectModels)
{
    Scene *s = f->GetScene(String("S"));
    EXPECT_EQ(s->CreateObjectModel(), nullptr);
    EXPECT_EQ(aWarnings.back(), "Cannot create an empty object model");

    Object *a = s->CreateObject(Object::kTypeLight);
    a->GetTransform().SetTranslation(1, 2, 3, Transform::kParentSpace);
    Object *b = s->CreateObject(a);
    EXPECT_EQ(b->GetType(), uint32_t(Object::kTypeLight));
    EXPECT_EQ(b->GetID(), 2u);
    EXPECT_EQ(b->GetRefCount(), 1u);

    // One object: a model of its type, linked to it, returned with the caller's reference.
    s->RemoveObject(b, true);
    ObjectModel *m = s->CreateObjectModel();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(a->GetModel(), m);
    EXPECT_EQ(m->GetDefaultObject()->GetType(), uint32_t(Object::kTypeLight));
    // An existing model link is a reason to refuse only when the object is alone: once c is added,
    // the later call succeeds although a and c both have a model.
    EXPECT_EQ(s->CreateObjectModel(), nullptr);
    EXPECT_EQ(aWarnings.back(), "Cannot create an object model for an object that already have one");

    Object *c = s->CreateObject(m);
    EXPECT_EQ(c->GetType(), uint32_t(Object::kTypeLight));
    EXPECT_EQ(c->GetModel(), m);

    // Several objects: a group model of copies; the scene keeps its objects.
    ObjectModel *g = s->CreateObjectModel();
    ASSERT_NE(g, nullptr);
    // The group holds copies of a and c, so the originals keep their scene and stay without a
    // parent, and the scene still counts 2.
    EXPECT_EQ(g->GetDefaultObject()->GetChildCount(), 2u);
    EXPECT_EQ(s->GetObjectCount(), 2u);
    EXPECT_FALSE(a->HasParent());
    g->Release();
    s->Clear();
    m->Release();
    s->Release();
}

TEST_F(SceneTest, BoundingSphereMeansTheCentresTaken)
{
    Scene *s = f->GetScene(String("S"));
    for (float x : { 0.0f, 2.0f, 4.0f })
    {
        Object *p = s->CreateObject(Object::kTypeLight);
        p->GetTransform().SetTranslation(x, 0, 0, Transform::kParentSpace);
    }
    // Created as a light, so the type filter does not leave it out; only being the active camera
    // does. Counted in, it would move the mean from 6 / 3 = 2 to 46 / 4 = 11.5.
    Object *cam = s->CreateObject(Object::kTypeLight);
    cam->GetTransform().SetTranslation(40, 0, 0, Transform::kParentSpace);
    s->SetActiveCamera(cam);

    const Sphere all = s->ComputeBoundingSphere(Object::kTypeAny, false);
    for (uint32_t i = 0; i < s->GetObjectCount(); ++i)              // the sphere grows around every object
    {
        const Sphere &b = s->GetObjectAt(i)->GetBoundingSphere();
        // The farthest point of each object is centre distance plus radius; the small margin
        // allows for float rounding.
        EXPECT_LE(all.GetCenter().DistTo(b.GetCenter()) + b.GetRadius(), all.GetRadius() + 1e-4f);
    }
    const Sphere some = s->ComputeBoundingSphere(Object::kTypeLight, true);
    EXPECT_FLOAT_EQ(some.GetCenter().x, 2.0f);                      // the camera is out of the sum and the count
    EXPECT_GE(some.GetRadius(), 2.0f);
    EXPECT_EQ(s->ComputeBoundingSphere(Object::kTypeShape, false).GetRadius(), 0.0f);
    s->Release();
}

TEST_F(SceneTest, IteratorWalksFastListsAndFilters)
{
    Scene *s = f->GetScene(String("S"));
    Object *d  = s->CreateObject(Object::kTypeDummy);                               // 1
    // One object with two kinds is found under either, and appears once in each result.
    Object *cl = s->CreateObject(Object::kTypeCamera | Object::kTypeLight);         // 2
    Object *se = s->CreateObject(Object::kTypeSensor);                              // 3
    Object *l  = s->CreateObject(Object::kTypeLight);                               // 4
    Object *r  = o->CreateObject(Object::kTypeLight, 0x80000001u);
    s->AddObject(r);
    r->Release();
    // The sensor's controller is made before the dummy's, yet the walk below returns 1 before 3.
    ASSERT_TRUE(se->CreateAnimController());
    ASSERT_TRUE(d->CreateAnimController());
    ASSERT_TRUE(l->CreateSoundController());

    SceneObjectIterator it(s);
    EXPECT_EQ(IDsOf(it, it.GetFirstObject(Object::kTypeAny)), (std::vector<uint32_t>{ 1, 2, 3, 4, 0x80000001u }));
    EXPECT_EQ(IDsOf(it, it.GetFirstObject(0)), std::vector<uint32_t>{ 1 });
    // One kind walks its list in creation order; a mask of two kinds walks the table in ID order.
    EXPECT_EQ(IDsOf(it, it.GetFirstObject(Object::kTypeLight)), (std::vector<uint32_t>{ 2, 4, 0x80000001u }));
    EXPECT_EQ(IDsOf(it, it.GetFirstObject(Object::kTypeCamera | Object::kTypeSensor)), (std::vector<uint32_t>{ 2, 3 }));
    EXPECT_EQ(IDsOf(it, it.GetFirstObject(Object::kTypeShape)), std::vector<uint32_t>{ });
    EXPECT_EQ(IDsOf(it, it.GetFirstObjectWithAnimController(Object::kTypeAny)), (std::vector<uint32_t>{ 1, 3 }));
    EXPECT_EQ(IDsOf(it, it.GetFirstObjectWithAnimController(Object::kTypeSensor)), std::vector<uint32_t>{ 3 });
    EXPECT_EQ(IDsOf(it, it.GetFirstObjectWithSoundController(Object::kTypeAny)), std::vector<uint32_t>{ 4 });
    EXPECT_EQ(it.GetFirstObjectWithAIController(Object::kTypeAny), nullptr);

    // Lists follow attribute and controller changes and removals.
    se->DestroyAnimController();
    // Taking the light attributes away removes cl from the light walk, though the object itself
    // stays in the scene.
    cl->DestroyLightAttributes();
    EXPECT_EQ(IDsOf(it, it.GetFirstObjectWithAnimController(Object::kTypeAny)), std::vector<uint32_t>{ 1 });
    EXPECT_EQ(IDsOf(it, it.GetFirstObject(Object::kTypeLight)), (std::vector<uint32_t>{ 4, 0x80000001u }));
    s->RemoveObject(l, true);
    EXPECT_EQ(IDsOf(it, it.GetFirstObject(Object::kTypeLight)), std::vector<uint32_t>{ 0x80000001u });
    EXPECT_EQ(it.GetFirstObjectWithSoundController(Object::kTypeAny), nullptr);
    s->Clear();
    EXPECT_EQ(it.GetFirstObject(Object::kTypeLight), nullptr);
    s->Release();
}

TEST_F(SceneTest, CopyTakesObjectsGroupsTagsCameraTerrainAndSettings)
{
    Scene *src = f->GetScene(String("Src"));
    Object *cam = src->CreateObject(Object::kTypeCamera);                          // 1
    Object *g = MakeGroup(o, { o->CreateObject(Object::kTypeLight, 0) });
    src->AddObject(g);                                                              // 2, child 3
    g->Release();
    src->SetActiveCamera(cam);
    src->AddObjectTag(String("grp"), 2);
    src->AddObjectTag(String("kid"), 3);
    src->SetBloomExposure(2.0f);
    src->SetSSAOSamples(24.0f);
    src->GetSectorManager()->SetMaxDepth(4);
    ASSERT_TRUE(src->CreateTerrain());
    const float aHeights[4] = { 1, 2, 3, 4 };
    ASSERT_TRUE(AddTestChunk(*src->GetTerrain(), Box(Vector3(0.0f), Vector3(8.0f)), Vector3(1.0f, 2.0f, 3.0f), 2, aHeights));
    const Object *chunk = src->GetTerrain()->GetChunkObjectAt(0);

    Scene *dst = f->CreateTemporaryScene(nullptr);
    ASSERT_NE(dst, nullptr);
    // Copy replaces the target's content: this object has ID 1 as well and must be gone, as the
    // count of 3 below shows.
    Object *old = dst->CreateObject(Object::kTypeDummy);
    (void)old;
    ASSERT_TRUE(dst->Copy(*src));
    ASSERT_EQ(dst->GetObjectCount(), 3u);
    Object *dcam = dst->GetObjectWithID(1), *dg = dst->GetObjectWithID(2), *dk = dst->GetObjectWithID(3);
    ASSERT_NE(dk, nullptr);
    // Copies keep the source's IDs but are new objects, so the camera, parent links and tags must
    // lead to the copies under those IDs and not into src.
    EXPECT_NE(dcam, cam);
    EXPECT_EQ(dst->GetActiveCamera(), dcam);
    EXPECT_EQ(dg->GetChildAt(0), dk);
    EXPECT_EQ(dk->GetParent(), dg);
    EXPECT_EQ(dst->GetTaggedObject(String("grp")), dg);
    EXPECT_EQ(dst->GetTaggedObject(String("kid")), dk);
    EXPECT_EQ(dst->GetNextObjectID(), 4u);
    EXPECT_EQ(dst->GetBloomExposure(), 2.0f);
    EXPECT_EQ(dst->GetSSAOSamples(), 24.0f);
    EXPECT_EQ(dst->GetSectorManager()->GetMaxDepth(), 4u);
    ASSERT_NE(dst->GetTerrain(), nullptr);
    EXPECT_EQ(dst->GetTerrain()->GetScene(), dst);
    ASSERT_EQ(dst->GetTerrain()->GetChunkCount(), 1u);
    // The copy's chunk has an object of its own at the same place; its box spans the heights
    ASSERT_NE(dst->GetTerrain()->GetChunkObjectAt(0), nullptr);
    EXPECT_NE(dst->GetTerrain()->GetChunkObjectAt(0), chunk);
    EXPECT_EQ(dst->GetTerrain()->GetChunkPositionAt(0), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(dst->GetTerrain()->GetChunkBoundingBoxAt(0).max.x, 8.0f);
    EXPECT_EQ(dst->GetTerrain()->GetChunkGeometryMapAt(0)->GetHeight(1, 1), 4.0f);
    // The chunk was added with a box from 0 to 8 on each axis. Vertically it now runs from the
    // lowest to the highest sample, 1 to 4, while x keeps its 8.
    EXPECT_EQ(dst->GetTerrain()->GetChunkBoundingBoxAt(0).min.y, 1.0f);
    EXPECT_EQ(dst->GetTerrain()->GetBoundingBox().max.y, 4.0f);
    EXPECT_EQ(dst->GetID(), 0u);
    EXPECT_EQ(f->GetScenesCount(), 1u);                             // temporary scenes are not listed

    dst->Release();
    src->Release();
}

TEST_F(SceneTest, FactoryCallbacksAndTemporaryScenes)
{
    // Static, so the lambda can reach it without a capture; it also outlives the test, hence the
    // clear before use.
    static std::vector<std::string> aUnloaded;
    aUnloaded.clear();
    int iUser = 0;
    f->SetSceneUnloadedCallback([]( const String &s, void *p ) { aUnloaded.push_back(s.GetSafeBuffer()); ++*static_cast<int *>(p); }, &iUser);
    const String sName("Tmp");
    Scene *t = f->CreateTemporaryScene(&sName);
    EXPECT_EQ(t->GetName(), "Tmp");
    EXPECT_FALSE(t->IsPersistant());
    EXPECT_EQ(f->GetScenesCount(), 0u);
    t->Clear();
    EXPECT_EQ(aUnloaded, std::vector<std::string>{ "Tmp" });
    EXPECT_TRUE(t->SetPersistant(String("Now")));                  // named and flagged, still not listed
    EXPECT_EQ(t->GetID(), Crc32::Compute("Now", 0));
    EXPECT_EQ(t->ExtractPackName(false), "");
    t->Release();                                                   // the destructor clears: one more call
    EXPECT_EQ(iUser, 2);
    // iUser is a local whose address the factory holds, so the callback has to go before the test
    // returns; the release of p below would otherwise call it.
    f->SetSceneUnloadedCallback(nullptr, nullptr);

    Scene *p = f->GetScene(String("Pack/Level"));
    EXPECT_EQ(p->ExtractPackName(false), "Pack/");
    EXPECT_EQ(p->ExtractPackName(true), "Pack");
    p->Release();
}

TEST_F(SceneTest, ClearKeepsContrastAndGammaAndSetsItsOwnColours)
{
    Scene *s = f->GetScene(String("S"));
    // A new scene and a cleared one differ: Clear sets fog and shadow ambient to 0x80 grey where a
    // new scene has 0x7F, and another background. Clearing is thus no way to get the initial
    // colours back.
    EXPECT_EQ(s->GetFogColor().GetR8G8B8A8(), 0x7F7F7FFFu);
    EXPECT_EQ(s->GetShadowAmbientColor().GetR8G8B8A8(), 0x7F7F7FFFu);
    EXPECT_EQ(s->GetBackgroundColor().GetR8G8B8A8(), 0x303030FFu);
    // Values are changed first so that the checks after Clear can tell a setting that was reset
    // from one that was kept.
    s->SetContrastMaster(3.0f);
    s->SetGammaMaster(2.0f);
    s->SetBloomExposure(1.0f);
    s->SetUseHeightFog(true);
    s->SetUseDistanceFog(false);
    s->SetFadeShadowScreenSize(0.7f);
    s->SetPaused(true);
    s->SetModified(true);
    s->SetOceanFresnelPower(3.0f);
    s->Clear();
    EXPECT_EQ(s->GetContrastMaster(), 3.0f);
    EXPECT_EQ(s->GetGammaMaster(), 2.0f);
    EXPECT_EQ(s->GetBloomExposure(), 0.0f);
    EXPECT_TRUE(s->UseDistanceFog());
    EXPECT_FALSE(s->UseHeightFog());
    EXPECT_EQ(s->GetFadeShadowScreenSize(), 0.2f);
    EXPECT_EQ(s->GetFogColor().GetR8G8B8A8(), 0x808080FFu);
    EXPECT_EQ(s->GetShadowAmbientColor().GetR8G8B8A8(), 0x808080FFu);
    EXPECT_EQ(s->GetBackgroundColor().GetR8G8B8A8(), 0x8C808CFFu);
    EXPECT_EQ(s->GetSkyBoxColor().GetR8G8B8A8(), 0x7F7F7FFFu);
    EXPECT_EQ(s->GetStateFlags(), 0u);
    EXPECT_EQ(s->GetOceanFresnelPower(), 3.0f);                     // ocean settings are not touched
    EXPECT_FALSE(s->HasOcean());
    // The managers stay in place across Clear, and the sector manager still points to its scene.
    EXPECT_NE(s->GetSoundManager(), nullptr);
    EXPECT_NE(s->GetNavigationManager(), nullptr);
    EXPECT_NE(s->GetDynamicsManager(), nullptr);
    EXPECT_NE(s->GetLightmapManager(), nullptr);
    EXPECT_EQ(s->GetSectorManager()->GetScene(), s);
    s->Release();
}
