// Collider attributes: the enable rules, the events on a scene's dynamics world, the record section,
// and the contract between an object and its attribute kinds (orders, boxes, allocation).
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectColliderAttributes.h"
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectOccluderAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectProjectorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectReflectorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSfxAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Ray3.h"
#include "support/MeshFixtures.h"
#include "support/SectionWriter.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Corvane { namespace EngineCore {

// Forwards to Object members so that a test can fire one hook or fill one slot by itself, without
// a scene doing it. Nothing here adds checks, so the caller must keep the object consistent.
struct ObjectTestAccess
{
    // Fills the slot and sets the matching type bit together, since the kind index is also the bit
    // number: kind 7 gives 0x80. Ownership is not taken over here, so a pointer owned elsewhere
    // must be uninstalled before the object dies.
    static void Install( Object &o, uint32_t iKind, ObjectAttributes *p ) { o.apAttributes[iKind] = p; o.iType |= 1u << iKind; }
    // Empties the slot and clears its bit without deleting the attributes, which stay with whoever
    // made them.
    static void Uninstall( Object &o, uint32_t iKind )              { o.apAttributes[iKind] = nullptr; o.iType &= ~(1u << iKind); }
    // The active flag changes before the hook is called, so a hook that asks its owner for the
    // state gets the new value. Plain SetActive() in the tests below changes the flag alone.
    static void Activate( Object &o, bool b )                       { o.SetActive(b); if (b) o.OnActivate(); else o.OnDeactivate(); }
    static void SceneWillChange( Object &o )                        { o.OnSceneWillChange(); }
    static void SceneChanged( Object &o )                           { o.OnSceneChanged(); }
    static void ParentChanged( Object &o )                          { o.OnParentChanged(); }
    static void ModelChanged( Object &o )                           { o.OnModelChanged(); }
    static bool Create( Object &o, uint32_t iMask )                 { return o.CreateAttributes(iMask, true); }
    static void Destroy( Object &o, uint32_t iMask )                { o.DestroyAttributes(iMask, true); }
    // The header has to be read first: it moves the file on to the body and gives the version that
    // Load() needs.
    static bool LoadBody( Object &o, File &f )
    {
        Object::FileHeader h;
        Object::LoadHeader(f, h);
        return o.Load(f, h.iVersion);
    }
};

struct ObjectAttributesTestAccess
{
    // Writes the state word directly, past the flags and the geoms, so a test can plant a value
    // and see whether a later call overwrites it.
    static void SetState( ObjectColliderAttributes &c, uint32_t i ) { c.iState = i; }
    static void Enable( ObjectColliderAttributes &c, bool b )       { c.EnableSceneStaticGeoms(b); }
};

}} // namespace Corvane::EngineCore

using namespace Corvane::EngineCore;
using VelmoTest::ByteWriter;
using VelmoTest::SectionField;
using VelmoTest::SectionWriter;
using VelmoTest::U32F;
using MeshFixtures::P3;
using Access = ObjectAttributesTestAccess;

namespace {

// Shared by all tests in the file because the warning callback is a plain function and the
// recorders have no fixture to write to. SetUp() empties both, so one test never reads what
// another left.
std::vector<std::string> aWarnings, aEvents;
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }

// Four corners of a horizontal square at height y, centred on the vertical axis and reaching h to
// each side, so h = 10 gives a plate 20 wide.
std::vector<P3> Plate( float y, float h )                           { return { { -h, y, -h }, { h, y, -h }, { h, y, h }, { -h, y, h } }; }
// Two triangles over the corners of Plate(). Both wind so that the right-hand normal points up:
// for 0, 2, 1 the edges (2h, 0, 2h) and (2h, 0, 0) have the cross product (0, 4h*h, 0).
const std::vector<uint32_t> kPlateIndices = { 0, 2, 1, 0, 3, 2 };

// A File opened on its stream for the length of a scope, either empty for writing or filled with
// prepared bytes for reading.
struct MemoryFile
{
    File f;
    MemoryFile( )                                                   { f.OpenForSave("", true); }
    // Adding the data leaves it to be read from the start, hence the Goto(0): Load() must begin at
    // the first byte.
    explicit MemoryFile( const ByteWriter &w )                      { f.OpenForSave("", true); f.GetStream().AddData(uint32_t(w.Size()), w.Ptr()); f.Goto(0); }
    ~MemoryFile( )                                                  { f.Discard(); }
    // Copies from offset 0 up to the file's length, so the result does not depend on the current
    // position. It is a copy and may outlive the file.
    std::vector<uint8_t> Bytes( )                                   { const uint8_t *p = f.GetStream().GetData(0); return std::vector<uint8_t>(p, p + f.GetLength()); }
};

class ObjectColliderAttributesTest : public ::testing::Test
{
protected:
    // Bound when the fixture is constructed, before SetUp() initialises the kernel, so it must not
    // be used for work until Init() has succeeded.
    Kernel &k = *Kernel::GetInstance();
    Scene *s = nullptr;
    SceneDynamicsManager *m = nullptr;
    // Keeps a reference to every mesh handed out as a raw pointer by NewMesh(), so those pointers
    // hold until TearDown().
    std::vector<MeshFixtures::MeshPtr> aMeshes;

    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        s = k.GetSceneFactory()->CreateTemporaryScene(nullptr);
        ASSERT_NE(s, nullptr);
        m = s->GetDynamicsManager();
        ASSERT_NE(m, nullptr);
        aWarnings.clear();
        aEvents.clear();
        // Set after the lists are cleared, so that a test sees only warnings raised by its own
        // steps.
        Log::SetWarningCallback(OnWarning);
    }
    // The order matters. Releasing the scene lets go of its objects and their geoms, and only then
    // can the object pool be expected to be empty. The kernel goes last because the factory asked
    // for the count belongs to it.
    void TearDown( ) override
    {
        Log::SetWarningCallback(nullptr);
        s->Release();
        aMeshes.clear();
        EXPECT_EQ(k.GetObjectFactory()->GetPoolCount(), 0u);       // every reference given back
        k.Shutdown();
    }

    // A mesh of n plates, one per subset, at heights 0, 1, ...
    GFXMesh *NewMesh( uint32_t nSubsets, float fHalfSize = 10.0f )
    {
        // The vector takes the owning pointer first; the raw pointer returned below is only
        // borrowed from it.
        aMeshes.push_back(MeshFixtures::NewMesh());
        GFXMesh *p = aMeshes.back().get();
        for (uint32_t i = 0; i < nSubsets; ++i)
        {
            GFXMeshSubset *b = p->CreateSubset();
            // Subset i lies at y = i, so a mesh of three spans y = 0 to 2. The collider tests rely
            // on one geom per subset to count what was built.
            MeshFixtures::Fill(*b, GFXVertexBuffer::kVertexFormatPC, Plate(float(i), fHalfSize), &kPlateIndices);
            b->SetPrimitiveType(GFXMeshSubset::kPrimitiveTypeTriangleList);
        }
        // Must follow the loop, since the volumes have to cover all the subsets.
        p->ComputeBoundingVolumes();
        return p;
    }
    // A shape object showing the mesh, with a collider when asked, outside any scene
    Object *NewShape( GFXMesh *pMesh, bool bCollider )
    {
        // The factory hands back one reference that belongs to the caller, so each test releases
        // the object itself, also after a scene has taken its own reference.
        Object *p = k.GetObjectFactory()->CreateObject(Object::kTypeShape | (bCollider ? Object::kTypeCollider : 0u), 0);
        // The mesh is in place before the object can enter a scene, so entering is enough to build
        // the geoms.
        p->GetShapeAttributes()->CreateMeshInstance(pMesh);
        return p;
    }
    // Looks the geom up through the identifier the collider holds. Returns null when the manager
    // has no geom under that identifier, which ExpectGeoms() treats as a failure.
    dGeomID Geom( const ObjectColliderAttributes &c, uint32_t i ) const
    {
        const SceneDynamicsManager::ODEStaticGeom *g = m->GetObjectStaticGeom(c.GetSceneStaticGeomIDAt(i));
        return g ? g->pGeom : nullptr;
    }
    // Every geom of the collider has ODE's enabled flag equal to its state bit, and that is b
    void ExpectGeoms( const ObjectColliderAttributes &c, bool b, const std::string &sWhat ) const
    {
        EXPECT_EQ(c.IsEnabled(), b) << sWhat;
        // Outside a scene the collider has no identifiers, so the loop does not run and only the
        // state bit is checked.
        for (uint32_t i = 0; i < c.GetSceneStaticGeomIDCount(); ++i)
        {
            ASSERT_NE(Geom(c, i), nullptr) << sWhat;
            EXPECT_EQ(dGeomIsEnabled(Geom(c, i)) != 0, b) << sWhat << " geom " << i;
        }
    }
    // Drops a unit box into the scene at vAt. The object is created by the scene and stays there,
    // so the returned reference is good while the scene keeps the object and needs no release.
    DYNController &NewBody( const Vector3 &vAt )
    {
        Object *p = s->CreateObject(Object::kTypeDummy);
        p->GetTransform().SetTranslation(vAt, Transform::kGlobalSpace);
        p->Update(true);
        p->CreateDYNController();
        DYNController &c = *p->GetDYNController();
        c.CreateBoxBody(Vector3(1.0f));
        c.EnableDynamics(true);
        c.EnableCollisions(true);
        return c;
    }
};

// ------------------------------------------------------------------------------------------------
// Enable rules

TEST_F(ObjectColliderAttributesTest, FlagsDecideTheStateAndTheGeomsInAndOutOfAScene)
{
    // Setter steps: 'D' disable when inactive, 'A' always disabled, with their values
    struct Step { char cWhich; bool b; };
    // One row gives the setter calls in order, the owner's active flag, whether the object is in
    // the scene, and the enabled state expected at the end.
    struct Case { const char *pName; std::vector<Step> aSteps; bool bActive, bInScene, bExpect; };
    // In a scene the rows follow one rule: disabled when A is set, or when D is set and the owner
    // is inactive. Take "A, D, A cleared": D is still set, so the active owner ends enabled and
    // the inactive one disabled. The order of the setters does not change the result.
    const Case aCases[] = {
        { "nothing",                      { },                                           true,  true,  true  },
        { "D on an active owner",         { { 'D', true } },                             true,  true,  true  },
        { "D on an inactive owner",       { { 'D', true } },                             false, true,  false },
        { "D set then cleared, inactive", { { 'D', true }, { 'D', false } },             false, true,  true  },
        { "A, active",                    { { 'A', true } },                             true,  true,  false },
        { "A then D, active",             { { 'A', true }, { 'D', true } },              true,  true,  false },
        { "D then A, active",             { { 'D', true }, { 'A', true } },              true,  true,  false },
        { "A, D, A cleared, active",      { { 'A', true }, { 'D', true }, { 'A', false } }, true,  true,  true  },
        { "A, D, A cleared, inactive",    { { 'A', true }, { 'D', true }, { 'A', false } }, false, true,  false },
        { "A then cleared, inactive",     { { 'A', true }, { 'A', false } },             false, true,  true  },
        { "A, D, D cleared",              { { 'A', true }, { 'D', true }, { 'D', false } }, true,  true,  false },
        { "D set twice, inactive",        { { 'D', true }, { 'D', true } },              false, true,  false },
        // Outside a scene the state bit stays set whatever the flags say
        { "outside: A",                   { { 'A', true } },                             true,  false, true  },
        { "outside: D, inactive",         { { 'D', true } },                             false, false, true  },
        { "outside: A then D",            { { 'A', true }, { 'D', true } },              true,  false, true  },
    };
    GFXMesh *pMesh = NewMesh(2);
    for (const Case &c : aCases)
    {
        Object *p = NewShape(pMesh, true);
        // The object enters with no flag set, so its geoms exist and are enabled before the first
        // step; each setter then has to switch live geoms.
        if (c.bInScene) { ASSERT_TRUE(s->AddObject(p)); }
        ObjectColliderAttributes &co = *p->GetColliderAttributes();
        // One geom for each of the mesh's two subsets, or none without a scene.
        EXPECT_EQ(co.GetSceneStaticGeomIDCount(), c.bInScene ? 2u : 0u) << c.pName;
        // Changed after entering and before the steps, so the setters are the only calls that can
        // act on the new active flag.
        p->SetActive(c.bActive);                                    // no hook
        for (const Step &st : c.aSteps)
        {
            if (st.cWhich == 'D') co.SetDisableWhenObjectInactive(st.b);
            else co.SetAlwaysDisabled(st.b);
        }
        ExpectGeoms(co, c.bExpect, c.pName);
        if (c.bInScene) s->RemoveObject(p, true);
        EXPECT_EQ(co.GetSceneStaticGeomIDCount(), 0u) << c.pName;
        EXPECT_EQ(m->GetObjectStaticGeomCount(), 0u) << c.pName;
        // The scene's reference and the one per geom are gone, leaving the creator's. A higher
        // count would mean that a removed geom still held its owner.
        EXPECT_EQ(p->GetRefCount(), 1u) << c.pName;
        p->Release();
    }
}

// Calls the enabling step directly, without the flags, to show that it needs a scene to act but
// does not need the geoms to be known there.
TEST_F(ObjectColliderAttributesTest, EnablingOutsideASceneKeepsTheStateForALaterCall)
{
    Object *p = NewShape(NewMesh(1), true);
    ObjectColliderAttributes &co = *p->GetColliderAttributes();
    Access::Enable(co, false);
    EXPECT_TRUE(co.IsEnabled());                                    // no scene: nothing changed
    ASSERT_TRUE(s->AddObject(p));
    ExpectGeoms(co, true, "entered");
    Access::Enable(co, false);                                      // the same call now acts
    ExpectGeoms(co, false, "disabled in the scene");
    Access::Enable(co, true);
    ExpectGeoms(co, true, "enabled again");

    // Identifiers the world no longer knows are skipped; the state bit still follows
    m->Clear();
    // Clearing the world does not tell the collider, which goes on holding an identifier that no
    // longer leads to a geom.
    ASSERT_EQ(co.GetSceneStaticGeomIDCount(), 1u);
    EXPECT_EQ(m->GetObjectStaticGeom(co.GetSceneStaticGeomIDAt(0)), nullptr);
    Access::Enable(co, false);
    EXPECT_FALSE(co.IsEnabled());
    // Leaving the scene here also has to cope with the stale identifier.
    s->RemoveObject(p, true);
    p->Release();
}

// Without an owner there is no scene or active flag to consult. The setters still store their
// flag, and the hooks must return without touching the state.
TEST_F(ObjectColliderAttributesTest, AColliderWithoutOwnerChangesNothing)
{
    // Made and deleted directly through Memory rather than by an object, which is what leaves it
    // without an owner.
    ObjectColliderAttributes *c = Memory::New<ObjectColliderAttributes>();
    c->SetAlwaysDisabled(true);
    EXPECT_TRUE(c->GetAlwaysDisabled());
    EXPECT_TRUE(c->IsEnabled());
    c->SetAlwaysDisabled(false);
    c->SetDisableWhenObjectInactive(true);
    c->OnObjectDeactivate();
    c->OnObjectUpdate();
    c->UpdateSceneStaticGeomData();
    EXPECT_TRUE(c->IsEnabled());
    Memory::Delete(c);
}

// ------------------------------------------------------------------------------------------------
// Events

TEST_F(ObjectColliderAttributesTest, EventsBuildMoveSwitchAndRemoveTheGeoms)
{
    // Created without a collider, so that attaching one later, inside the scene, is a step of its
    // own.
    Object *p = NewShape(NewMesh(2), false);
    ASSERT_TRUE(s->AddObject(p));
    EXPECT_EQ(p->GetRefCount(), 2u);                                // ours and the scene's

    // Attached in a scene: built, one reference per geom
    ASSERT_TRUE(p->CreateColliderAttributes());
    ObjectColliderAttributes *co = p->GetColliderAttributes();
    ASSERT_EQ(co->GetSceneStaticGeomIDCount(), 2u);
    EXPECT_EQ(m->GetObjectStaticGeomCount(), 2u);
    // Two references from before plus one for each of the two geoms.
    EXPECT_EQ(p->GetRefCount(), 4u);
    // Identifiers grow in the order the geoms are added, so index 0 is the older one.
    EXPECT_LT(co->GetSceneStaticGeomIDAt(0), co->GetSceneStaticGeomIDAt(1));
    ExpectGeoms(*co, true, "attached");

    // Moved with every transform change
    p->GetTransform().SetTranslation(Vector3(3.0f, -2.0f, 7.0f), Transform::kGlobalSpace);
    p->Update(true);
    for (uint32_t i = 0; i < 2; ++i)
    {
        // Both geoms sit at the owner's translation, although their plates differ in height: that
        // offset is in the mesh data, not in the geom's position.
        const dReal *v = dGeomGetPosition(Geom(*co, i));
        EXPECT_NEAR(v[0], 3.0, 1e-6); EXPECT_NEAR(v[1], -2.0, 1e-6); EXPECT_NEAR(v[2], 7.0, 1e-6);
    }

    // Activation switches the geoms only under the disable-when-inactive bit
    ObjectTestAccess::Activate(*p, false);
    ExpectGeoms(*co, true, "deactivated, not tied");
    ObjectTestAccess::Activate(*p, true);
    co->SetDisableWhenObjectInactive(true);
    ObjectTestAccess::Activate(*p, false);
    ExpectGeoms(*co, false, "deactivated");
    ObjectTestAccess::Activate(*p, true);
    ExpectGeoms(*co, true, "activated");
    // From here the disable-when-inactive flag also stays set, so the pair of activations below
    // shows that coming back to life does not override "always disabled".
    co->SetAlwaysDisabled(true);
    ObjectTestAccess::Activate(*p, false);
    ObjectTestAccess::Activate(*p, true);
    ExpectGeoms(*co, false, "activated but always disabled");
    co->SetAlwaysDisabled(false);
    // Clearing the flag works out the state afresh. The other flag is still set, but the owner is
    // active, so the geoms come back on without any hook.
    ExpectGeoms(*co, true, "always disabled cleared");

    // Leaving the scene removes them, entering builds them again (at the new place)
    s->RemoveObject(p, true);
    EXPECT_EQ(co->GetSceneStaticGeomIDCount(), 0u);
    EXPECT_EQ(m->GetObjectStaticGeomCount(), 0u);
    // Four references less the scene's and the two geoms' leaves one.
    EXPECT_EQ(p->GetRefCount(), 1u);
    p->Update(true);                                                // outside any scene: nothing
    ObjectTestAccess::Activate(*p, false);
    // Ends active on purpose: the disable-when-inactive flag is still set, so an inactive owner
    // would enter the scene below with its geoms disabled.
    ObjectTestAccess::Activate(*p, true);
    co->UpdateSceneStaticGeomData();
    EXPECT_EQ(m->GetObjectStaticGeomCount(), 0u);
    ASSERT_TRUE(s->AddObject(p));
    ASSERT_EQ(co->GetSceneStaticGeomIDCount(), 2u);
    EXPECT_EQ(p->GetRefCount(), 4u);
    EXPECT_NEAR(dGeomGetPosition(Geom(*co, 1))[0], 3.0, 1e-6);

    // A mesh change: rebuilt from the new mesh under a reference of its own
    const uint32_t iOldID = co->GetSceneStaticGeomIDAt(0);
    p->GetShapeAttributes()->CreateMeshInstance(NewMesh(3));
    co->UpdateSceneStaticGeomData();
    ASSERT_EQ(co->GetSceneStaticGeomIDCount(), 3u);
    EXPECT_EQ(m->GetObjectStaticGeom(iOldID), nullptr);
    EXPECT_EQ(m->GetObjectStaticGeomCount(), 3u);
    // Ours, the scene's and one for each of the three new geoms.
    EXPECT_EQ(p->GetRefCount(), 5u);

    // A disabled collider rebuilt keeps its geoms disabled
    co->SetAlwaysDisabled(true);
    // New geoms have to be given the collider's state after they are built, or a rebuild would
    // quietly turn a disabled collider on.
    co->UpdateSceneStaticGeomData();
    ExpectGeoms(*co, false, "rebuilt while disabled");
    co->SetAlwaysDisabled(false);

    // Destroyed in the scene: removed, references back
    p->DestroyColliderAttributes();
    EXPECT_EQ(m->GetObjectStaticGeomCount(), 0u);
    // The three geom references are returned; ours and the scene's remain.
    EXPECT_EQ(p->GetRefCount(), 2u);

    // Attached outside a scene: nothing until it enters one
    s->RemoveObject(p, true);
    ASSERT_TRUE(p->CreateColliderAttributes());
    EXPECT_EQ(p->GetColliderAttributes()->GetSceneStaticGeomIDCount(), 0u);
    ASSERT_TRUE(s->AddObject(p));
    EXPECT_EQ(p->GetColliderAttributes()->GetSceneStaticGeomIDCount(), 3u);
    p->Release();                                                   // the scene's reference and the geoms' keep it
}

// A collider needs both a shape and a mesh to have anything to build. Lacking either is a normal
// case that leaves the identifier list empty.
TEST_F(ObjectColliderAttributesTest, ColliderWithoutShapeOrMeshBuildsNothing)
{
    Object *a = s->CreateObject(Object::kTypeCollider);
    Object *b = s->CreateObject(Object::kTypeCollider | Object::kTypeShape);
    EXPECT_EQ(a->GetColliderAttributes()->GetSceneStaticGeomIDCount(), 0u);
    EXPECT_EQ(b->GetColliderAttributes()->GetSceneStaticGeomIDCount(), 0u);
    b->GetShapeAttributes()->CreateMeshInstance(NewMesh(1));
    b->GetColliderAttributes()->UpdateSceneStaticGeomData();        // the mesh arrived
    EXPECT_EQ(b->GetColliderAttributes()->GetSceneStaticGeomIDCount(), 1u);
    // The scene's reference and the geom's. An object created through the scene brings no
    // reference for the caller, so nothing is released here.
    EXPECT_EQ(b->GetRefCount(), 2u);
}

// Runs the flags from record to simulation: loading stores them, entering the scene applies them,
// and falling boxes show whether the geoms really collide.
TEST_F(ObjectColliderAttributesTest, CollidersBlockBodiesAsTheirLoadedFlagsSay)
{
    // Three floors side by side, read from records: flags 0, always disabled, disable when
    // inactive with the owner inactive. Only the first holds its body.
    const uint32_t aFlags[] = { 0, 2, 1 };
    // Each floor reaches 2 to either side and they stand 10 apart, so they cover x from -2 to 2, 8
    // to 12 and 18 to 22. No body can land on a neighbour's floor.
    GFXMesh *pMesh = NewMesh(1, 2.0f);
    std::vector<DYNController *> aBodies;
    for (uint32_t i = 0; i < 3; ++i)
    {
        Object *p = NewShape(pMesh, true);
        MemoryFile f(SectionWriter::Section({ U32F("flags", aFlags[i], 43) }, 52));
        // Loaded before the object enters the scene, so entering is the step that must apply the
        // flags.
        ASSERT_TRUE(p->GetColliderAttributes()->Load(f.f, 52));
        EXPECT_TRUE(p->GetColliderAttributes()->IsEnabled());       // the state is not read
        p->GetTransform().SetTranslation(Vector3(10.0f * float(i), 0.0f, 0.0f), Transform::kGlobalSpace);
        // Also before entering, and without the hook: the third floor must come out disabled from
        // the flag and the active state alone.
        if (i == 2) p->SetActive(false);
        ASSERT_TRUE(s->AddObject(p));
        // The scene holds its own reference, so p remains usable on the next lines.
        p->Release();
        ExpectGeoms(*p->GetColliderAttributes(), i == 0, "floor " + std::to_string(i));
        aBodies.push_back(&NewBody(Vector3(10.0f * float(i), 3.0f, 0.0f)));
    }
    // Two simulated seconds. The first box falls from y = 3 and comes to rest with its centre at
    // 0.5, half its height above the floor. The others must drop past -5, far below where a floor
    // would have held them.
    for (int i = 0; i < 120; ++i) m->RunOneFrame(1.0f / 60.0f);
    EXPECT_NEAR(aBodies[0]->GetObject()->GetTransform().GetTranslation(Transform::kGlobalSpace).y, 0.5f, 0.05f);
    EXPECT_LT(aBodies[1]->GetObject()->GetTransform().GetTranslation(Transform::kGlobalSpace).y, -5.0f);
    EXPECT_LT(aBodies[2]->GetObject()->GetTransform().GetTranslation(Transform::kGlobalSpace).y, -5.0f);

    // Rays skip the disabled ones too
    Object *pHit = nullptr;
    Vector3 vPoint, vNormal;
    float fDistance = 0.0f;
    unsigned char iSurface = 0;
    // This ray comes down on the enabled floor at x = 0; the next one comes down at x = 10, where
    // the floor is always disabled, and must report no hit.
    EXPECT_TRUE(m->LaunchRayOnObjectStaticGeom(Ray3(Vector3(0.0f, 10.0f, 0.0f), Vector3(0.0f, -10.0f, 0.0f)), pHit, vPoint, vNormal, fDistance, iSurface));
    EXPECT_FALSE(m->LaunchRayOnObjectStaticGeom(Ray3(Vector3(10.0f, 10.0f, 0.0f), Vector3(10.0f, -10.0f, 0.0f)), pHit, vPoint, vNormal, fDistance, iSurface));
}

// ------------------------------------------------------------------------------------------------
// Section and copy

TEST_F(ObjectColliderAttributesTest, SectionFollowsTheVersionGate)
{
    // The field carries the version it first appears in, 43, and SectionWriter leaves it out of
    // sections for lower versions.
    const std::vector<SectionField> t = { U32F("flags", 3, 43) };
    // Checks both sides of the gate: a version 42 section has no flags and yields 0, while version
    // 43 yields the stored 3.
    const struct { uint8_t iVersion; uint32_t iFlags; } aCases[] = { { 1, 0 }, { 30, 0 }, { 42, 0 }, { 43, 3 }, { 51, 3 }, { 52, 3 } };
    for (const auto &c : aCases)
    {
        Object *p = k.GetObjectFactory()->CreateObject(Object::kTypeCollider, 0);
        ObjectColliderAttributes &co = *p->GetColliderAttributes();
        // A value the collider does not start with, so that a Load() which set the state would be
        // noticed.
        Access::SetState(co, 0);
        // A made-up identifier, usable because the object is in no scene. The list must come
        // through loading unchanged.
        co.AddSceneStaticGeomID(77);
        MemoryFile f(SectionWriter::Section(t, c.iVersion));
        EXPECT_TRUE(co.Load(f.f, c.iVersion)) << int(c.iVersion);
        // Load() has to end exactly at the end of the section, whatever the version, or the next
        // section of a record would be read from the wrong place.
        EXPECT_EQ(f.f.GetOffset(), f.f.GetLength()) << int(c.iVersion);
        EXPECT_EQ(co.GetFlags(), c.iFlags) << int(c.iVersion);
        EXPECT_EQ(co.GetState(), 0u) << int(c.iVersion);              // untouched
        ASSERT_EQ(co.GetSceneStaticGeomIDCount(), 1u);
        EXPECT_EQ(co.GetSceneStaticGeomIDAt(0), 77u);
        // Taken off again before the collider is destroyed, since no geom stands behind it.
        co.RemoveSceneStaticGeomID(77);
        p->Release();
    }
}

// Uses one collider throughout, so each failing load can be checked against the flags left by the
// last good one.
TEST_F(ObjectColliderAttributesTest, SectionReadAndWrittenBackAndMalformed)
{
    Object *p = k.GetObjectFactory()->CreateObject(Object::kTypeCollider, 0);
    ObjectColliderAttributes &co = *p->GetColliderAttributes();
    ByteWriter w;
    w.U32(4).U32(0x00000002u);                                      // version 52 by hand: always disabled
    MemoryFile in(w);
    ASSERT_TRUE(co.Load(in.f, 52));
    EXPECT_TRUE(co.GetAlwaysDisabled());
    EXPECT_FALSE(co.GetDisableWhenObjectInactive());
    MemoryFile out;
    ASSERT_TRUE(co.Save(out.f));
    // Compares the bytes and not just the flags, so any change in what Save() writes shows up
    // here.
    EXPECT_EQ(out.Bytes(), std::vector<uint8_t>(w.Ptr(), w.Ptr() + w.Size()));

    // Unknown bits are kept as read; an older section's extra bytes are skipped
    MemoryFile f2(SectionWriter::Section({ U32F("flags", 0xF1u, 43), U32F("later", 9, 60) }, 60));
    ASSERT_TRUE(co.Load(f2.f, 60));
    // 0xF1 is bit 0 plus four bits without a meaning here. Load() must not mask them out.
    EXPECT_EQ(co.GetFlags(), 0xF1u);
    EXPECT_EQ(f2.f.GetOffset(), f2.f.GetLength());

    const std::vector<SectionField> t = { U32F("flags", 1, 43) };
    // The section is too small for its field. Load() must fail, leave the flags at 0xF1, warn once
    // and still move to the end, so that a caller could go on after it.
    MemoryFile fShort(SectionWriter::Short(t, 52, 2));
    EXPECT_FALSE(co.Load(fShort.f, 52));
    EXPECT_EQ(co.GetFlags(), 0xF1u);
    // Compared before the next two failures, because whatever they log would be added to the same
    // list.
    EXPECT_EQ(aWarnings, std::vector<std::string>{ "Corrupted collider attributes section" });
    EXPECT_EQ(fShort.f.GetOffset(), fShort.f.GetLength());
    MemoryFile fOver(SectionWriter::Oversized(t, 52, 100));
    EXPECT_FALSE(co.Load(fOver.f, 52));
    EXPECT_EQ(co.GetFlags(), 0xF1u);
    // With no bytes at all there is no section to open, and that has to be a failure as well.
    MemoryFile fEmpty;
    EXPECT_FALSE(co.Load(fEmpty.f, 52));
    p->Release();
}

TEST_F(ObjectColliderAttributesTest, CopyAppliesBothFlagsThroughTheSetters)
{
    GFXMesh *pMesh = NewMesh(1);
    // The numbers are the two flag bits. In "1 onto 2" with an active owner the target starts
    // always disabled; the copy clears that bit and sets the other, so the geoms must come on.
    // With an inactive owner the same copy leaves them off.
    const struct { uint32_t iSource, iTarget; bool bActive, bExpect; } aCases[] = {
        { 0, 3, true, true }, { 1, 0, false, false }, { 1, 2, true, true }, { 2, 1, true, false }, { 3, 0, true, false }, { 1, 2, false, false },
    };
    // The source never enters a scene, so its own state stays enabled whatever its flags are. A
    // target that ends disabled must therefore have worked out its state from the copied flags.
    Object *pSource = NewShape(pMesh, true);
    for (const auto &c : aCases)
    {
        pSource->GetColliderAttributes()->SetDisableWhenObjectInactive(c.iSource & 1);
        pSource->GetColliderAttributes()->SetAlwaysDisabled(c.iSource & 2);
        Object *p = NewShape(pMesh, true);
        ASSERT_TRUE(s->AddObject(p));
        p->SetActive(c.bActive);
        ObjectColliderAttributes &co = *p->GetColliderAttributes();
        co.SetDisableWhenObjectInactive(c.iTarget & 1);
        co.SetAlwaysDisabled(c.iTarget & 2);
        EXPECT_TRUE(co.Copy(pSource));
        EXPECT_EQ(co.GetFlags(), c.iSource);
        ExpectGeoms(co, c.bExpect, std::to_string(c.iSource) + " onto " + std::to_string(c.iTarget));
        s->RemoveObject(p, true);
        p->Release();
    }
    // A null source is accepted and still counts as success.
    EXPECT_TRUE(pSource->GetColliderAttributes()->Copy(nullptr));
    pSource->Release();
}

// ------------------------------------------------------------------------------------------------
// The contract between an object and its attributes

// Records every call of the object with its kind's index, and writes that index as its section.
// It is of the kind's own class, so that the object's typed look-ups stay sound.
class Recorder
{
public:
    // Must be virtual: the recorders are held as unique_ptr<Recorder> and destroyed through this
    // base.
    virtual    ~Recorder        ( )                                 { }
    // Recorder is unrelated to ObjectAttributes, so only the derived class can turn itself into
    // the pointer that Install() wants.
    virtual ObjectAttributes *Get( )                                = 0;
};

// Overrides the hooks of a real attribute class so that they only log. The object under test calls
// them through its slots, and the resulting text in aEvents shows who was called and in what
// order.
template<class T> class RecordingAttributes : public T, public Recorder
{
public:
    explicit    RecordingAttributes( uint32_t i ) : iKind(i) { }
    ObjectAttributes *Get       ( ) override                        { return this; }
    bool        Load            ( File &f, uint8_t ) override
    {
        Log("load");
        if (!f.BeginReadSection()) return false;
        unsigned int i = 0;
        f >> i;
        // Adds an extra event, so a section that reaches the wrong kind makes the exact comparison
        // of the load events fail.
        if (i != iKind) Log("wrong section");
        return f.EndReadSection();
    }
    // The cast makes the written type the same as the one Load() reads back.
    bool        Save            ( File &f ) const override          { Log("save"); f.BeginWriteSection(); f << (unsigned int)iKind; return f.EndWriteSection(); }
    bool        Copy            ( const Object * ) override         { Log("copy"); return true; }
    // Succeeds with an all-zero box, so every kind the object asks leaves a trace while none adds
    // any extent.
    bool        ComputeBoundingBox( Box &o ) const override         { Log("box"); o = Box(Vector3(0.0f), Vector3(0.0f)); return true; }
    void        OnObjectModelChanged   ( ) override                 { Log("model"); }
    void        OnObjectParentChanged  ( ) override                 { Log("parent"); }
    void        OnObjectSceneWillChange( ) override                 { Log("will"); }
    void        OnObjectSceneChanged   ( ) override                 { Log("scene"); }
    void        OnObjectUpdate  ( ) override                        { Log("update"); }
    void        OnObjectReinit  ( ) override                        { Log("reinit"); }
    void        OnObjectRunOneFrame( float ) override               { Log("run"); }
    void        OnObjectActivate( ) override                        { Log("on"); }
    void        OnObjectDeactivate( ) override                      { Log("off"); }

    // Produces text such as "7.on". Inside this class the name hides the engine's Log, so the
    // calls above come here.
    void        Log             ( const char *p ) const             { aEvents.push_back(std::to_string(iKind) + "." + p); }
    uint32_t    iKind;
};

// Each index must be paired with the class the object expects in that slot, because its typed
// getters treat the pointer as that class.
std::unique_ptr<Recorder> NewRecorder( uint32_t iKind )
{
    switch (iKind)
    {
        case 0:  return std::make_unique<RecordingAttributes<ObjectCameraAttributes>>(iKind);
        case 1:  return std::make_unique<RecordingAttributes<ObjectGroupAttributes>>(iKind);
        case 2:  return std::make_unique<RecordingAttributes<ObjectLightAttributes>>(iKind);
        case 3:  return std::make_unique<RecordingAttributes<ObjectSfxAttributes>>(iKind);
        case 4:  return std::make_unique<RecordingAttributes<ObjectShapeAttributes>>(iKind);
        case 5:  return std::make_unique<RecordingAttributes<ObjectSensorAttributes>>(iKind);
        case 6:  return std::make_unique<RecordingAttributes<ObjectOccluderAttributes>>(iKind);
        case 7:  return std::make_unique<RecordingAttributes<ObjectColliderAttributes>>(iKind);
        case 8:  return std::make_unique<RecordingAttributes<ObjectReflectorAttributes>>(iKind);
        default: return std::make_unique<RecordingAttributes<ObjectProjectorAttributes>>(iKind);
    }
}

// Builds the event list for one call made on several kinds in turn: kinds 4 and 6 with "box" give
// "4.box", "6.box".
std::vector<std::string> Expected( const std::vector<uint32_t> &aKinds, const char *p )
{
    std::vector<std::string> a;
    for (uint32_t k : aKinds) a.push_back(std::to_string(k) + "." + p);
    return a;
}

// Puts a recorder in every slot and checks the exact sequence of calls for each thing an object
// can go through, so a missing, repeated or reordered call fails.
TEST_F(ObjectColliderAttributesTest, ObjectDrivesItsTenAttributesInTheirOrders)
{
    Object *p = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
    // Owns the recorders; the object only borrows them through its slots.
    std::vector<std::unique_ptr<Recorder>> aRecorders;
    for (uint32_t i = 0; i < 10; ++i) aRecorders.push_back(NewRecorder(i));
    for (uint32_t i = 0; i < 10; ++i) ObjectTestAccess::Install(*p, i, aRecorders[i]->Get());
    const std::vector<uint32_t> kTypeOrder = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    // Differs from the type order: the shape is asked first, then the occluder and the group.
    const std::vector<uint32_t> kBoxOrder = { 4, 6, 1, 5, 2, 8, 9, 3 };   // camera and collider never asked

    // 0x3FF sets bits 0 to 9, so the source has all ten kinds and no copy is left out for want of
    // a counterpart.
    Object *pSource = k.GetObjectFactory()->CreateObject(0x3FFu, 0);
    // The rows run in this order on the same object. Activation reaches only the collider (7) and
    // a frame only the sfx attributes (3).
    const struct { const char *pName; std::function<void( )> f; std::vector<std::string> aExpected; } aCases[] = {
        { "model",     [&] { ObjectTestAccess::ModelChanged(*p); },    Expected(kTypeOrder, "model") },
        { "will",      [&] { ObjectTestAccess::SceneWillChange(*p); }, Expected(kTypeOrder, "will") },
        { "scene",     [&] { ObjectTestAccess::SceneChanged(*p); },    Expected(kTypeOrder, "scene") },
        { "reinit",    [&] { p->Reinit(); },                           Expected(kTypeOrder, "reinit") },
        { "copy",      [&] { p->Copy(*pSource, false); },              Expected(kTypeOrder, "copy") },
        { "activate",  [&] { ObjectTestAccess::Activate(*p, true); },  { "7.on" } },
        { "deactivate",[&] { ObjectTestAccess::Activate(*p, false); }, { "7.off" } },
        { "frame",     [&] { p->RunOneFrame(0.1f, nullptr); },         { "3.run" } },
        { "boxes",     [&] { p->InvalidateBoundingVolumes(false); p->UpdateBoundingVolumes(); }, Expected(kBoxOrder, "box") },
    };
    for (const auto &c : aCases)
    {
        aEvents.clear();
        c.f();
        EXPECT_EQ(aEvents, c.aExpected) << c.pName;
    }
    // A transform change: every attribute, then the boxes
    aEvents.clear();
    // One list is compared for both phases, so the test also fixes that no box is computed until
    // every attribute has been updated.
    p->Update(true);
    std::vector<std::string> aUpdate = Expected(kTypeOrder, "update"), aBoxes = Expected(kBoxOrder, "box");
    aUpdate.insert(aUpdate.end(), aBoxes.begin(), aBoxes.end());
    EXPECT_EQ(aEvents, aUpdate);
    // A parent change: boxes first, then every attribute
    aEvents.clear();
    // The reverse of the order above: here the boxes are finished before the attributes hear of
    // the new parent.
    ObjectTestAccess::ParentChanged(*p);
    std::vector<std::string> aParent = Expected(kBoxOrder, "box"), aAttributes = Expected(kTypeOrder, "parent");
    aParent.insert(aParent.end(), aAttributes.begin(), aAttributes.end());
    EXPECT_EQ(aEvents, aParent);
    // All-zero boxes from every attribute: the unit cube around the position
    EXPECT_EQ(p->GetBoundingBox().min, Vector3(-0.5f));
    EXPECT_EQ(p->GetBoundingBox().max, Vector3(0.5f));

    // Record: sections written and read in type order
    MemoryFile f;
    aEvents.clear();
    ASSERT_TRUE(p->Save(f.f));
    EXPECT_EQ(aEvents, Expected(kTypeOrder, "save"));
    // Back to the start, because LoadBody() begins with the header that Save() wrote.
    f.f.Goto(0);
    aEvents.clear();
    ObjectTestAccess::LoadBody(*p, f.f);
    EXPECT_EQ(aEvents, Expected(kTypeOrder, "load"));

    // The slots must be empty before the object is released, or it would destroy recorders that
    // the vector still owns.
    for (uint32_t i = 0; i < 10; ++i) ObjectTestAccess::Uninstall(*p, i);
    pSource->Release();
    p->Release();
}

TEST_F(ObjectColliderAttributesTest, AttributesAreCountedAttachedAndGiveTheirBoxes)
{
    // All ten kinds from the counted allocator, each attached to its owner; all of it given back
    const uint32_t iCount = Memory::GetAllocCount();
    Object *p = k.GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
    // A second mark, taken once the object exists, separates what the attributes allocate from
    // what the object itself does.
    const uint32_t iWithObject = Memory::GetAllocCount();
    ASSERT_TRUE(ObjectTestAccess::Create(*p, 0x3FFu));
    EXPECT_EQ(p->GetType(), 0x3FFu);
    // At least one allocation per kind; a kind may make more of its own.
    EXPECT_GE(Memory::GetAllocCount(), iWithObject + 10);
    for (uint32_t i = 0; i < 10; ++i)
    {
        ASSERT_NE(p->GetAttributesAt(i), nullptr) << i;
        EXPECT_EQ(p->GetAttributesAt(i)->GetObject(), p) << i;
    }
    Box b;
    EXPECT_TRUE(p->GetColliderAttributes()->ComputeBoundingBox(b));
    EXPECT_TRUE(b.IsZero());
    ObjectTestAccess::Destroy(*p, 0x3FFu);
    EXPECT_EQ(p->GetType(), 0u);
    // Exact, unlike the check above: destroying the attributes must return whatever they
    // allocated, not just one block each.
    EXPECT_EQ(Memory::GetAllocCount(), iWithObject);
    p->Release();
    // Allows one allocation to remain after the object is gone.
    EXPECT_LE(Memory::GetAllocCount(), iCount + 1);

    // Camera and collider alone: the unit cube around the position
    Object *q = k.GetObjectFactory()->CreateObject(Object::kTypeCamera | Object::kTypeCollider, 0);
    q->GetTransform().SetTranslation(Vector3(4.0f, 5.0f, -6.0f), Transform::kGlobalSpace);
    q->Update(true);
    // The unit cube reaches 0.5 to each side of the position, so 4 becomes 3.5 to 4.5 and -6
    // becomes -6.5 to -5.5.
    EXPECT_EQ(q->GetBoundingBox().min, Vector3(3.5f, 4.5f, -6.5f));
    EXPECT_EQ(q->GetBoundingBox().max, Vector3(4.5f, 5.5f, -5.5f));
    // With a shape: the shape's box alone (the collider's zero box adds nothing)
    Object *r = NewShape(NewMesh(1, 2.0f), true);
    r->CreateCameraAttributes();
    r->Update(true);
    // The single plate is flat, so the box has no height. Had the unit cube been merged in as
    // well, y would run from -0.5 to 0.5.
    EXPECT_EQ(r->GetBoundingBox().min, Vector3(-2.0f, 0.0f, -2.0f));
    EXPECT_EQ(r->GetBoundingBox().max, Vector3(2.0f, 0.0f, 2.0f));
    q->Release();
    r->Release();
}

} // namespace
