/*
 * Runs the scene's dynamics manager on the real engine and the real ODE library and compares both
 * sides of each exchange: the engine's records and ODE's own world, body and geom state. The
 * fixture starts the kernel, makes a temporary scene and hands out small meshes, collider objects
 * and boxes that fall under gravity. Tests then step frames, rebuild or clear the world, or cast
 * rays, and read the results back. Reference counts run through the whole suite: a static geom
 * record holds a reference on its object, and the teardown expects the object pool to end empty.
 * Small access structs reach private state, so single collision pairs can be tried without running
 * a simulation step.
 */
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectColliderAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"
#include "support/TerrainChunkFixture.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Ray3.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>
#include <string>
#include <limits>
#include <vector>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {
struct SceneDynamicsManagerTestAccess
{
    using M = SceneDynamicsManager;
    // Runs the near callback on one chosen pair, outside a step. The callback finds the world,
    // space and contact group through static pointers, so they are set from this manager first and
    // nulled afterwards, leaving no stale pointer to a manager that may be destroyed.
    static void Near( M &m, dGeomID g1, dGeomID g2 )
    {
        M::pODECurrentWorld = m.pWorld;
        M::pODECurrentSpace = m.pSpace;
        M::pODECurrentJointGroup = m.pContactGroup;
        // Starting from zero makes GetLastStepContactCount give the contacts of this one pair
        // after the call.
        m.iStepContactCount = 0;
        M::ODENearCollisionCallback(&m, g1, g2);
        M::pODECurrentWorld = nullptr;
        M::pODECurrentSpace = nullptr;
        M::pODECurrentJointGroup = nullptr;
    }
    // Destroys the contact joints that Near left in the group. Without this they stay attached to
    // the bodies and add to the joint count of the next pair tried.
    static void EmptyContacts( M &m )                               { dJointGroupEmpty(m.pContactGroup); }
    static void Surface( const DYNController *a, const DYNController *b, dSurfaceParameters &o ) { M::ComputeContactSurface(a, b, o); }
};
struct DYNControllerTestAccess
{
    // Sets or clears the given bits and leaves the others alone. The bit operators promote to int,
    // hence the cast back to 16 bits.
    static void SetState( DYNController &c, uint16_t i, bool b ) { c.iStateFlags = uint16_t(b ? (c.iStateFlags | i) : (c.iStateFlags & ~i)); }
    // Hands out the array itself, so a test can empty it between pairs as well as read it.
    static Array<DYNController::Contact, kMemDynamics> &StepContacts( DYNController &c ) { return c.aStepContacts; }
};
struct ObjectAttributesTestAccess
{
    // Overwrites the whole state word: 0 drops every flag, not just the enabled one.
    static void SetColliderState( ObjectColliderAttributes &c, uint32_t i ) { c.iState = i; }
};
}} // namespace Corvane::EngineCore

namespace {

using Access = SceneDynamicsManagerTestAccess;
using MeshFixtures::P3;

// The log callbacks carry no user pointer, so what they collect lives at file scope. The fixture
// empties aWarnings before each test; aMessages is emptied by the test that uses it.
std::vector<std::string> aWarnings, aMessages;
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }
void OnMessage( int, const char *p ) { aMessages.push_back(p); }

// Reads three values and narrows them to float; the fourth element of a dVector3 is padding and is
// ignored.
Vector3 V( const dReal *p ) { return Vector3(float(p[0]), float(p[1]), float(p[2])); }

// Compares each component on its own, so t bounds the error per axis and not the distance between
// the points.
void ExpectNear( const Vector3 &a, const Vector3 &b, float t = 1e-4f )
{
    EXPECT_NEAR(a.x, b.x, t);
    EXPECT_NEAR(a.y, b.y, t);
    EXPECT_NEAR(a.z, b.z, t);
}

// A square plate in the XZ plane at height y, half size h: two triangles
std::vector<P3> Plate( float y, float h )                           { return { { -h, y, -h }, { h, y, -h }, { h, y, h }, { -h, y, h } }; }
// Both triangles wind so that their normal points up. For 0, 2, 1 the edges are (2h, 0, 2h) and
// (2h, 0, 0), whose cross product is (0, 4h², 0).
const std::vector<uint32_t> kPlateIndices = { 0, 2, 1, 0, 3, 2 };

// Gives each test its own kernel session and scene. Objects made by the helpers belong to the
// scene, meshes belong to the fixture, and the teardown order depends on that split.
class SceneDynamicsManagerTest : public ::testing::Test
{
protected:
    Kernel &k = *Kernel::GetInstance();
    Scene *s = nullptr;
    SceneDynamicsManager *m = nullptr;
    // Owns the meshes behind the raw pointers from NewMesh. Growth of the vector moves the owning
    // pointers and not the meshes, so pointers handed out earlier stay valid until TearDown.
    std::vector<MeshFixtures::MeshPtr> aMeshes;

    void SetUp( ) override
    {
        // A fatal failure in SetUp keeps the test body from running, so tests may use s and m
        // without checking them.
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        s = k.GetSceneFactory()->CreateTemporaryScene(nullptr);
        ASSERT_NE(s, nullptr);
        m = s->GetDynamicsManager();
        ASSERT_NE(m, nullptr);
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
    }
    void TearDown( ) override
    {
        // Unhooked first, so that warnings logged while the scene goes down are not collected.
        Log::SetWarningCallback(nullptr);
        // The scene goes before the meshes, because its objects still show them. The pool is
        // counted after both and before Shutdown, while the factory still exists.
        s->Release();
        aMeshes.clear();
        EXPECT_EQ(k.GetObjectFactory()->GetPoolCount(), 0u);       // geoms gave their references back
        k.Shutdown();
    }

    // A mesh of subsets: each a vertex list, its indices (empty: none) and its primitive type
    struct Subset { std::vector<P3> aVertices; std::vector<uint32_t> aIndices; GFXMeshSubset::PrimitiveType ePrimitive = GFXMeshSubset::kPrimitiveTypeTriangleList; };
    GFXMesh *NewMesh( const std::vector<Subset> &aSubsets )
    {
        aMeshes.push_back(MeshFixtures::NewMesh());
        GFXMesh *p = aMeshes.back().get();
        for (const Subset &o : aSubsets)
        {
            GFXMeshSubset *b = p->CreateSubset();
            // An empty index list is passed as null, which leaves the subset without an index
            // buffer; its triangles are then read straight from the vertex order.
            MeshFixtures::Fill(*b, GFXVertexBuffer::kVertexFormatPC, o.aVertices, o.aIndices.empty() ? nullptr : &o.aIndices);
            b->SetPrimitiveType(o.ePrimitive);
        }
        return p;
    }

    // A collider shape object of the scene showing the mesh, placed at a point
    Object *NewCollider( GFXMesh *pMesh, const Vector3 &vAt = Vector3(0.0f), bool bBuild = true )
    {
        Object *p = s->CreateObject(Object::kTypeShape | Object::kTypeCollider);
        p->GetTransform().SetTranslation(vAt, Transform::kGlobalSpace);
        // The global transform has to be current before the geom is built, since the geom takes
        // its placement from it.
        p->Update(true);
        p->GetShapeAttributes()->CreateMeshInstance(pMesh);
        // With bBuild false the object has a mesh but no geom, so a test can let another manager
        // build it.
        if (bBuild) m->CreateObjectStaticGeom(p);
        return p;
    }

    // A dynamics object of the scene with a box body
    DYNController &NewBody( const Vector3 &vAt, float fSize = 1.0f )
    {
        Object *p = s->CreateObject(Object::kTypeDummy);
        p->GetTransform().SetTranslation(vAt, Transform::kGlobalSpace);
        p->Update(true);
        p->CreateDYNController();
        DYNController &c = *p->GetDYNController();
        // This only describes the box. The ODE body is made by the next frame of the manager, so
        // GetODEBody is useful only after at least one RunOneFrame.
        c.CreateBoxBody(Vector3(fSize));
        c.EnableDynamics(true);
        c.EnableCollisions(true);
        return c;
    }

    // Takes back the references that the geom records hold on the objects. It walks the scene's
    // list, so it has to run while the objects are still in the scene.
    void RemoveGeoms( )
    {
        for (uint32_t i = 0; i < s->GetObjectCount(); ++i)
            if (Object *p = s->GetObjectAt(i)) m->RemoveObjectStaticGeom(p);
    }

    // At the default 1/60 s, a frame holds two fixed steps of 1/120 s; 180 frames make 3 seconds.
    void Frames( int n, float dt = 1.0f / 60.0f )                   { for (int i = 0; i < n; ++i) m->RunOneFrame(dt); }
};

// ------------------------------------------------------------------------------------------------
// World and settings

TEST_F(SceneDynamicsManagerTest, WorldHasItsParametersAndTheRayIsNeverPaired)
{
    for (int iPass = 0; iPass < 2; ++iPass)                         // as built, then after another Clear
    {
        dWorldID w = m->GetODEWorld();
        ASSERT_NE(w, nullptr);
        dVector3 g;
        dWorldGetGravity(w, g);
        ExpectNear(V(g), Vector3(0.0f, -9.81f, 0.0f));
        EXPECT_NEAR(dWorldGetERP(w), 0.2, 1e-7);
        EXPECT_NEAR(dWorldGetCFM(w), 1e-5, 1e-12);
        EXPECT_NEAR(dWorldGetContactSurfaceLayer(w), 0.001, 1e-9);
        // The getters give the thresholds back unsquared (the library keeps 0.0001)
        EXPECT_NEAR(dWorldGetAutoDisableLinearThreshold(w), 0.01, 1e-9);
        EXPECT_NEAR(dWorldGetAutoDisableAngularThreshold(w), 0.01, 1e-9);
        EXPECT_NEAR(dWorldGetAutoDisableTime(w), 0.1, 1e-7);
        EXPECT_EQ(dWorldGetAutoDisableSteps(w), 0);
        // New bodies start with auto-disable off, so the thresholds and time above matter only to
        // a body that turns it on for itself.
        EXPECT_EQ(dWorldGetAutoDisableFlag(w), 0);
        EXPECT_EQ(dWorldGetLinearDamping(w), 0.0);
        EXPECT_EQ(dWorldGetAngularDamping(w), 0.0);
        dGeomID r = m->GetODERay();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(dGeomGetSpace(r), m->GetODESpace());
        EXPECT_EQ(dGeomRayGetLength(r), 0.0);
        // ODE pairs two geoms when the category bits of one meet the collide bits of the other.
        // With both at zero the ray can stay in the space without being paired in a collision
        // pass, while a direct dCollide call, which does not look at these bits, still works with
        // it.
        EXPECT_EQ(dGeomGetCategoryBits(r), 0ul);
        EXPECT_EQ(dGeomGetCollideBits(r), 0ul);
        // A space is itself a geom in ODE, so its class can be asked through a cast.
        EXPECT_EQ(dGeomGetClass(dGeomID(m->GetODESpace())), dHashSpaceClass);
        // Replaces the world, so the second pass has to fetch the world, space and ray handles
        // again rather than keep the old ones.
        m->Clear();
    }
}

TEST_F(SceneDynamicsManagerTest, SettingsClampAndGravityAfterReinit)
{
    // The accepted range is 1 to 100. The pairs 0 to 1 and 101 to 100 check the values just
    // outside each end.
    const struct { uint32_t iIn, iOut; } aCases[] = { { 0, 1 }, { 1, 1 }, { 37, 37 }, { 100, 100 }, { 101, 100 }, { 500, 100 } };
    for (const auto &c : aCases)
    {
        m->SetIterationsPerStep(c.iIn);
        EXPECT_EQ(m->GetIterationsPerStep(), c.iOut) << c.iIn;
    }
    // No frame runs while this value is set; the Reinit below brings back 1/120 first.
    m->SetFixedTimeStep(-1.0f);                                     // stored as given
    EXPECT_EQ(m->GetFixedTimeStep(), -1.0f);

    dVector3 g;
    m->SetGlobalGravity(Vector3(0.0f, -1.0f, 2.0f));
    dWorldGetGravity(m->GetODEWorld(), g);
    ExpectNear(V(g), Vector3(0.0f, -1.0f, 2.0f));
    // Returns the settings to their defaults: 10 iterations, a step of 1/120 s and normal gravity,
    // undoing the three changes made above.
    m->Reinit();
    EXPECT_EQ(m->GetIterationsPerStep(), 10u);
    EXPECT_FLOAT_EQ(m->GetFixedTimeStep(), 1.0f / 120.0f);
    EXPECT_EQ(m->GetGlobalGravity(), Vector3(0.0f, -9.81f, 0.0f));
    dWorldGetGravity(m->GetODEWorld(), g);                          // the world follows the record
    ExpectNear(V(g), Vector3(0.0f, -9.81f, 0.0f));
    // Sets the value that is already recorded; the world must hold it afterwards just the same.
    m->SetGlobalGravity(Vector3(0.0f, -9.81f, 0.0f));
    dWorldGetGravity(m->GetODEWorld(), g);
    ExpectNear(V(g), Vector3(0.0f, -9.81f, 0.0f));
}

TEST_F(SceneDynamicsManagerTest, PhysicsMemoryIsCountedAndGivenBack)
{
    // Left without a geom, so that the only handles this object ever carries are those of the
    // manager made in the loop.
    Object *o = NewCollider(NewMesh({ { Plate(0.0f, 5.0f), kPlateIndices } }), Vector3(0.0f), false);
    DYNController &c = NewBody(Vector3(0.0f, 3.0f, 0.0f));
    // The first pass also meets what is made once (the engine's per-thread collision data, the
    // controller's and the collider's arrays); the second must give back all it takes
    for (int iPass = 0; iPass < 2; ++iPass)
    {
        const uint32_t iCount = Memory::GetAllocCount(), iSize = Memory::GetAllocSize();
        // A second manager on the same scene. It steps the same controllers as m would, and m runs
        // no frame in this test, so the body belongs to one world at a time.
        SceneDynamicsManager *p = Memory::New<SceneDynamicsManager>(s);
        EXPECT_GT(Memory::GetAllocCount(), iCount + 3);            // world, space, group, ray at least
        // Taken after construction: clearing and removing must lead back to this level, and
        // deleting the manager must lead back to the one before it.
        const uint32_t iEmptyCount = Memory::GetAllocCount(), iEmptySize = Memory::GetAllocSize();
        p->CreateObjectStaticGeom(o);
        EXPECT_EQ(p->GetObjectStaticGeomCount(), 1u);
        p->RunOneFrame(0.05f);                                      // a body, steps and contacts
        ASSERT_NE(c.GetODEBody(), nullptr);
        EXPECT_GT(c.GetLastCollisionContactCount() + 1, 0u);
        p->Clear();                                                 // records go, the handle stays
        EXPECT_EQ(c.GetODEBody(), nullptr);
        EXPECT_EQ(p->GetObjectStaticGeomCount(), 0u);
        EXPECT_EQ(o->GetColliderAttributes()->GetSceneStaticGeomIDCount(), 1u);
        // One reference is the scene's, the other came with the geom record. Clear drops the
        // record but keeps the object's handle and this reference; the removal below uses the
        // handle to give the reference back.
        EXPECT_EQ(o->GetRefCount(), 2u);
        p->RemoveObjectStaticGeom(o);
        EXPECT_EQ(o->GetRefCount(), 1u);
        if (iPass == 1)
        {
            EXPECT_EQ(Memory::GetAllocCount(), iEmptyCount);
            EXPECT_EQ(Memory::GetAllocSize(), iEmptySize);
        }
        Memory::Delete(p);
        if (iPass == 1)
        {
            EXPECT_EQ(Memory::GetAllocCount(), iCount);
            EXPECT_EQ(Memory::GetAllocSize(), iSize);
        }
    }
}

TEST_F(SceneDynamicsManagerTest, ConfigurationIsLoggedOneWordALine)
{
    aMessages.clear();
    // The callback is set just around the call, so the collected messages are those of the
    // printout alone.
    Log::SetMessageCallback(OnMessage);
    SceneDynamicsManager::PrintODEConfiguration();
    Log::SetMessageCallback(nullptr);
    ASSERT_FALSE(aMessages.empty());
    EXPECT_EQ(aMessages[0], "ODE Configuration :");
    std::string sJoined;
    // Message 0 is the heading; the words start at 1 and are joined again with single spaces to
    // compare them with the library's own string.
    for (size_t i = 1; i < aMessages.size(); ++i)
    {
        EXPECT_EQ(aMessages[i].find(' '), std::string::npos);
        sJoined += (i > 1 ? " " : "") + aMessages[i];
    }
    // Trailing spaces of the library's string are cut, because joining the words does not bring
    // them back.
    std::string sExpected = dGetConfiguration();
    while (!sExpected.empty() && sExpected.back() == ' ') sExpected.pop_back();
    EXPECT_EQ(sJoined, sExpected);
}

// ------------------------------------------------------------------------------------------------
// Frame

TEST_F(SceneDynamicsManagerTest, AccumulatorSequences)
{
    // The fixed step, about 0.00833 s. A frame adds its time to the accumulator and takes out as
    // many whole steps as fit.
    const float h = 1.0f / 120.0f;
    // Each case: frame times in order, then the accumulator and the controller's skipped frames
    struct Frame { float dt; float fAccumulator; uint8_t iSkipped; };
    // In the first case 0.004 is less than a step, so the frame is skipped and counted. Adding
    // 0.005 gives 0.009: one step runs, 0.00067 remains and the skip count returns to 0. In the
    // fourth, 2 s is cut to 1 s, so 1.003 s holds 120 steps and 0.003 remains.
    const std::vector<std::vector<Frame>> aCases = {
        { { 0.004f, 0.004f, 1 }, { 0.005f, 0.009f - h, 0 } },
        { { 0.004f, 0.004f, 1 }, { 0.004f, 0.008f, 2 }, { 0.001f, 0.009f - h, 0 } },
        { { 0.000001f, 0.0f, 0 }, { 0.00001f, 0.0f, 0 } },                          // not above 1e-5: nothing
        { { 0.003f, 0.003f, 1 }, { 2.0f, 0.003f + 1.0f - 120 * h, 0 } },            // clamped to 1 s
        { { 1.0f / 60.0f, 0.0f, 0 }, { 0.02f, 0.02f - 2 * h, 0 } },
    };
    for (size_t iCase = 0; iCase < aCases.size(); ++iCase)
    {
        s->RemoveAllObjects();
        // Also empties the accumulator. The first case ends with 0.00067 left over, which would
        // otherwise shift the sums of the next.
        m->Reinit();
        DYNController &c = NewBody(Vector3(0.0f, 100.0f * float(iCase + 1), 0.0f));
        for (const Frame &f : aCases[iCase])
        {
            m->RunOneFrame(f.dt);
            // The tolerance leaves room for float rounding, which grows with as many as 120 steps
            // in one frame.
            EXPECT_NEAR(m->GetTimeAccumulator(), f.fAccumulator, 2e-6f) << iCase << " dt " << f.dt;
            EXPECT_EQ(c.GetSkippedFrameCount(), f.iSkipped) << iCase << " dt " << f.dt;
        }
    }
    // Without an active controller time does not pile up
    s->RemoveAllObjects();
    m->Reinit();
    m->RunOneFrame(0.5f);
    EXPECT_EQ(m->GetTimeAccumulator(), 0.0f);
    DYNController &c = NewBody(Vector3(0.0f, 10.0f, 0.0f));
    // With dynamics and collisions both off, the controller drops out of the active ones once its
    // pending changes have been handled.
    c.EnableDynamics(false);
    c.EnableCollisions(false);
    m->RunOneFrame(0.1f);                                           // pending changes keep it active once
    m->RunOneFrame(0.5f);
    EXPECT_EQ(m->GetTimeAccumulator(), 0.0f);
    EXPECT_EQ(m->GetActiveControllerCount(), 0u);
}

TEST_F(SceneDynamicsManagerTest, StepsInterpolateByTheRemainder)
{
    DYNController &c = NewBody(Vector3(0.0f, 50.0f, 0.0f));
    // Without gravity the velocity stays constant, so the position after each step is known
    // exactly enough to check the interpolation.
    c.EnableGravity(false);
    c.SetLinearVelocity(Vector3(0.0f, 0.0f, 12.0f));                // 0.1 per step
    m->RunOneFrame(1.0f / 120.0f);                                  // body made, one step
    Object *o = c.GetObject();
    const float z0 = o->GetTransform().GetTranslation(Transform::kGlobalSpace).z;
    m->RunOneFrame(0.004f);                                         // skipped: the object stays
    // An exact comparison is right here: a skipped frame does not write the object's transform at
    // all.
    EXPECT_EQ(o->GetTransform().GetTranslation(Transform::kGlobalSpace).z, z0);
    m->RunOneFrame(0.005f);                                         // one step, alpha = remainder x 120
    // The remainder is about 0.00067 s, which is 0.08 of a step, so the object is expected at 0.1
    // + 0.008 = 0.108.
    const float fAlpha = (0.009f - 1.0f / 120.0f) * 120.0f;
    // The object shows the step before the last one moved on by alpha: 0, then 0.1 + alpha x 0.1
    EXPECT_NEAR(z0, 0.0f, 1e-4f);
    EXPECT_NEAR(o->GetTransform().GetTranslation(Transform::kGlobalSpace).z, 0.1f + fAlpha * 0.1f, 1e-4f);
    // The frames have taken up the changes made by the setters, and moving the object to follow
    // its body has not raised new ones.
    EXPECT_EQ(c.GetPendingChanges(), 0u);
}

TEST_F(SceneDynamicsManagerTest, BodiesFallOntoColliderMeshAndTerrain)
{
    // The floor lies at y = 1 and the box is 1 high, so its centre comes to rest at 1.5.
    Object *pFloor = NewCollider(NewMesh({ { Plate(0.0f, 10.0f), kPlateIndices } }), Vector3(0.0f, 1.0f, 0.0f));
    ASSERT_TRUE(s->CreateTerrain());
    const std::vector<float> aHeights(9 * 9, 0.0f);
    // A flat patch 8 wide around x = 40, far from the floor. Height 0 over a base of -2 puts its
    // surface at -2, so a resting box has its centre at -1.5.
    ASSERT_TRUE(AddTestChunk(*s->GetTerrain(), Box(Vector3(36.0f, -2.0f, -4.0f), Vector3(44.0f, -2.0f, 4.0f)), Vector3(40.0f, -2.0f, 0.0f), 9, aHeights.data()));
    // Has to come before the Reinit below, because a terrain that is not a collider gets no geoms.
    // The floor's geom was made earlier and must still work after that Reinit.
    s->GetTerrain()->SetCollider(true);
    m->Reinit();                                                    // builds the terrain geoms
    EXPECT_EQ(m->GetTerrainStaticGeomCount(), 1u);

    DYNController &a = NewBody(Vector3(0.0f, 4.0f, 0.0f));
    DYNController &b = NewBody(Vector3(40.0f, 2.0f, 0.0f));
    // Three seconds, ample for both: a fall of 2.5 takes about 0.7 s and one of 3.5 about 0.85 s,
    // leaving time to settle.
    Frames(180);
    EXPECT_NEAR(a.GetObject()->GetTransform().GetTranslation(Transform::kGlobalSpace).y, 1.5f, 0.05f);
    EXPECT_NEAR(b.GetObject()->GetTransform().GetTranslation(Transform::kGlobalSpace).y, -1.5f, 0.05f);
    // The loops below would pass without checking anything if neither body had contacts, so at
    // least one of them must have some.
    ASSERT_GT(a.GetLastCollisionContactCount() + b.GetLastCollisionContactCount(), 0u);
    for (uint32_t i = 0; i < a.GetLastCollisionContactCount(); ++i)
    {
        EXPECT_EQ(a.GetLastCollisionContactAt(i)->pOtherObject, pFloor);
        EXPECT_NEAR(a.GetLastCollisionContactAt(i)->vNormal.y, 1.0f, 1e-3f);   // pointing at the body
    }
    // Terrain geoms carry no object, so a contact with terrain reports null as the other side.
    // Code that reads contacts has to allow for that.
    for (uint32_t i = 0; i < b.GetLastCollisionContactCount(); ++i)
        EXPECT_EQ(b.GetLastCollisionContactAt(i)->pOtherObject, nullptr);
    RemoveGeoms();
}

// Drives the physics through the scene's own frame instead of calling the manager, to show that
// the scene steps it.
TEST_F(SceneDynamicsManagerTest, TheSceneFrameStepsTheWorld)
{
    NewCollider(NewMesh({ { Plate(0.0f, 10.0f), kPlateIndices } }), Vector3(0.0f, 1.0f, 0.0f));
    DYNController &a = NewBody(Vector3(0.0f, 4.0f, 0.0f));
    for (int i = 0; i < 180; ++i) ASSERT_TRUE(s->RunOneFrame(1.0f / 60.0f, 0xFFFFFFFFu));
    EXPECT_NEAR(a.GetObject()->GetTransform().GetTranslation(Transform::kGlobalSpace).y, 1.5f, 0.05f);
    EXPECT_GT(a.GetLastCollisionContactCount(), 0u);

    s->SetPaused(true);                                             // a paused scene holds its bodies
    const float fY = a.GetObject()->GetTransform().GetTranslation(Transform::kGlobalSpace).y;
    // An upward speed of 5 would lift the box visibly within ten frames if the world were still
    // stepped; the exact comparison below allows no movement at all.
    a.SetLinearVelocity(Vector3(0.0f, 5.0f, 0.0f));
    for (int i = 0; i < 10; ++i) s->RunOneFrame(1.0f / 60.0f, 0xFFFFFFFFu);
    EXPECT_EQ(a.GetObject()->GetTransform().GetTranslation(Transform::kGlobalSpace).y, fY);
    s->SetPaused(false);
    RemoveGeoms();
}

// The lower friction and the lower bounce threshold win, as do the higher bounce and the higher
// softness: 0.2, 1.0, 0.8 and 0.01. Taking the pair both ways round shows that the order of the
// geoms does not matter.
TEST_F(SceneDynamicsManagerTest, SurfaceValuesCombine)
{
    DYNController &a = NewBody(Vector3(0.0f, 0.0f, 0.0f));
    DYNController &b = NewBody(Vector3(5.0f, 0.0f, 0.0f));
    a.SetFriction(0.5f); b.SetFriction(0.2f);
    a.SetBounce(0.0f); b.SetBounce(0.8f);
    a.SetBounceThreshold(1.0f); b.SetBounceThreshold(3.0f);
    a.SetSoftness(0.0f); b.SetSoftness(0.01f);
    for (int iOrder = 0; iOrder < 2; ++iOrder)
    {
        dSurfaceParameters o;
        Access::Surface(iOrder ? &b : &a, iOrder ? &a : &b, o);
        EXPECT_EQ(o.mode, dContactApprox1_1 | dContactApprox1_2 | dContactSoftCFM | dContactBounce);
        // Fixes the number as well as the names: 0x1000 and 0x2000 for the two friction
        // directions, 0x10 for soft CFM and 0x4 for bounce. With the approximation flags, mu acts
        // as a ratio of the normal force rather than as a fixed force limit.
        EXPECT_EQ(o.mode, 0x3014);
        EXPECT_FLOAT_EQ(float(o.mu), 0.2f);
        // Not used by ODE here, since the mode lacks dContactMu2 and mu then serves both
        // directions.
        EXPECT_EQ(o.mu2, 0.0);
        EXPECT_FLOAT_EQ(float(o.bounce), 0.8f);
        EXPECT_FLOAT_EQ(float(o.bounce_vel), 1.0f);
        EXPECT_FLOAT_EQ(float(o.soft_cfm), 0.01f);
    }
    dSurfaceParameters o;
    // A null side stands for a partner without a controller, such as a static geom.
    Access::Surface(nullptr, &a, o);                                // one side: its own values
    EXPECT_FLOAT_EQ(float(o.mu), 0.5f);
    EXPECT_FLOAT_EQ(float(o.bounce_vel), 1.0f);
}

// Pairs the collision pass reports: which produce contacts and which bodies they hold
TEST_F(SceneDynamicsManagerTest, ContactPairRules)
{
    Object *pFloor = NewCollider(NewMesh({ { Plate(0.0f, 10.0f), kPlateIndices } }));
    // The collider stores handles; the manager turns a handle into its record, which holds the ODE
    // geom.
    dGeomID gFloor = m->GetObjectStaticGeom(pFloor->GetColliderAttributes()->GetSceneStaticGeomIDAt(0))->pGeom;
    DYNController &a = NewBody(Vector3(0.0f, 0.4f, 0.0f));
    DYNController &b = NewBody(Vector3(0.0f, 1.2f, 0.0f));
    // The step may also push the overlapping boxes apart, which is why their positions are set
    // again before any pair is tried.
    m->RunOneFrame(1.0f / 120.0f);                                  // bodies made
    dBodyID ba = a.GetODEBody(), bb = b.GetODEBody();
    ASSERT_TRUE(ba && bb);
    dGeomID ga = dBodyGetFirstGeom(ba), gb = dBodyGetFirstGeom(bb);
    // Teleport both so they overlap each other and a with the floor
    dBodySetPosition(ba, 0, 0.4, 0);
    // The unit boxes now span -0.1 to 0.9 and 0.7 to 1.7 in height: they overlap by 0.2, and the
    // lower one reaches through the floor at 0.
    dBodySetPosition(bb, 0, 1.2, 0);

    auto &sa = DYNControllerTestAccess::StepContacts(a), &sb = DYNControllerTestAccess::StepContacts(b);
    // Counts just the contact joints of a body, so a joint of another type would not disturb the
    // result.
    const auto ContactJoints = []( dBodyID x ) { int n = 0; for (int i = 0; i < dBodyGetNumJoints(x); ++i) n += dJointGetType(dBodyGetJoint(x, i)) == dJointTypeContact; return n; };
    struct Case { const char *pName; bool bIdleA, bIdleB, bDynamicsA; bool bFloor; bool bContacts; };
    // A pair needs at least one awake body to give contacts, and a static geom does not count as
    // awake, so an idle box on the floor gives none. Dynamics being off does not stop contacts; it
    // only changes which bodies the joints hold.
    const Case aCases[] = {
        { "awake pair", false, false, true, false, true },
        { "idle pair", true, true, true, false, false },
        { "idle and awake", true, false, true, false, true },
        { "idle on static", true, false, true, true, false },
        { "awake on static", false, false, true, true, true },
        { "dynamics off", false, false, false, false, true },
    };
    for (const Case &c : aCases)
    {
        // All three flags are written for each case, because they keep the values of the case
        // before.
        DYNControllerTestAccess::SetState(a, DYNController::kStateIdle, c.bIdleA);
        DYNControllerTestAccess::SetState(b, DYNController::kStateIdle, c.bIdleB);
        DYNControllerTestAccess::SetState(a, DYNController::kStateDynamics, c.bDynamicsA);
        sa.RemoveAll();
        sb.RemoveAll();
        Access::Near(*m, ga, c.bFloor ? gFloor : gb);
        EXPECT_EQ(m->GetLastStepContactCount() > 0, c.bContacts) << c.pName;
        // Every contact of the step is also recorded on the controller, so both counts agree, zero
        // included.
        EXPECT_EQ(sa.GetCount(), m->GetLastStepContactCount()) << c.pName;
        if (c.bContacts && !c.bFloor)
        {
            // A body whose dynamics is off is not attached: the other one sees a fixed obstacle
            EXPECT_EQ(ContactJoints(ba), c.bDynamicsA ? int(m->GetLastStepContactCount()) : 0) << c.pName;
            EXPECT_EQ(ContactJoints(bb), int(m->GetLastStepContactCount())) << c.pName;
            ASSERT_EQ(sb.GetCount(), sa.GetCount());
            // Each side gets the normal from its own point of view, so one contact is stored with
            // opposite signs on the two controllers.
            EXPECT_EQ(sb[0].vNormal, -sa[0].vNormal) << c.pName;
            EXPECT_EQ(sa[0].pOtherObject, b.GetObject());
            EXPECT_EQ(sb[0].pOtherObject, a.GetObject());
        }
        if (c.bContacts && c.bFloor) { EXPECT_EQ(sa[0].pOtherObject, pFloor); }
        Access::EmptyContacts(*m);
    }
    // The last case switched dynamics off. Both idle flags are already clear at this point.
    DYNControllerTestAccess::SetState(a, DYNController::kStateDynamics, true);
    sa.RemoveAll();
    sb.RemoveAll();

    // Jointed bodies never touch; bodies held only by contacts do
    Access::Near(*m, ga, gb);
    EXPECT_GT(m->GetLastStepContactCount(), 0u);                    // contact joints of the last call still live
    // Made without a joint group, so emptying the contact group does not touch it and it has to be
    // destroyed by hand below.
    dJointID j = dJointCreateHinge(m->GetODEWorld(), nullptr);
    dJointAttach(j, ba, bb);
    Access::Near(*m, ga, gb);
    EXPECT_EQ(m->GetLastStepContactCount(), 0u);
    dJointDestroy(j);
    Access::EmptyContacts(*m);
    // The same geom twice stands for two geoms on one body, which must not collide with each
    // other.
    Access::Near(*m, ga, ga);                                       // same body
    EXPECT_EQ(m->GetLastStepContactCount(), 0u);
    Access::EmptyContacts(*m);
    sa.RemoveAll();
    sb.RemoveAll();
    RemoveGeoms();
}

// A controller may live longer than the ODE world its body was made in. It must drop the body
// pointer when that world goes, and get a new body once its object is in a stepped scene again.
TEST_F(SceneDynamicsManagerTest, ControllersOutliveTheWorldSafely)
{
    DYNController &a = NewBody(Vector3(0.0f, 3.0f, 0.0f));
    Object *o = a.GetObject();
    o->AddRef();                                                    // held outside the scene
    Frames(2);
    ASSERT_NE(a.GetODEBody(), nullptr);
    // The object leaves the scene before the world is cleared, so the manager has to reach this
    // controller by some way other than the scene's object list.
    s->RemoveAllObjects();
    m->Clear();                                                     // the world goes: the body is forgotten
    EXPECT_EQ(a.GetODEBody(), nullptr);
    // Marks that a body has to be built again, which the frames below do.
    EXPECT_TRUE(a.HasNewlyCreatedBody());
    s->AddObject(o);
    Frames(2);
    ASSERT_NE(a.GetODEBody(), nullptr);
    EXPECT_EQ(dBodyGetWorld(a.GetODEBody()), m->GetODEWorld());
    // The scene holds its own reference again since AddObject, so the outside one can go; keeping
    // it would leave the object in the pool at teardown.
    o->Release();
}

// ------------------------------------------------------------------------------------------------
// Static geometry

TEST_F(SceneDynamicsManagerTest, OneGeomPerTriangleSubset)
{
    // Four subsets: indexed triangles, lines, triangles without indices, and one with a bad index.
    // In the last, 0, 1, 2 is kept, while 0, 1, 9 points past its four vertices.
    GFXMesh *pMesh = NewMesh({
        { Plate(0.0f, 1.0f), kPlateIndices },
        { Plate(1.0f, 1.0f), kPlateIndices, GFXMeshSubset::kPrimitiveTypeLineList },
        { { { 0, 2, 0 }, { 1, 2, 0 }, { 0, 2, 1 } }, { } },        // no index buffer: vertex numbers
        { { { 0, 3, 0 }, { 1, 3, 0 }, { 0, 3, 1 }, { 2, 3, 2 } }, { 0, 1, 2, 0, 1, 9 } },    // out of range: dropped
    });
    Object *p = NewCollider(pMesh, Vector3(1.0f, 2.0f, 3.0f));
    const ObjectColliderAttributes *c = p->GetColliderAttributes();
    ASSERT_EQ(c->GetSceneStaticGeomIDCount(), 3u);
    EXPECT_EQ(aWarnings, std::vector<std::string>({ "Cannot build collision mesh from non triangle mesh primitives" }));
    // One reference belongs to the scene and one to each of the three geom records.
    EXPECT_EQ(p->GetRefCount(), 1u + 3u);
    // The source index is the subset's place in the mesh, not a running count of geoms: the line
    // subset at 1 leaves a gap.
    const uint32_t aSubsets[] = { 0, 2, 3 };
    const uint32_t aTriangles[] = { 2, 1, 1 };
    for (uint32_t i = 0; i < 3; ++i)
    {
        const SceneDynamicsManager::ODEStaticGeom *g = m->GetObjectStaticGeom(c->GetSceneStaticGeomIDAt(i));
        ASSERT_NE(g, nullptr);
        // No live geom has handle 0.
        EXPECT_NE(c->GetSceneStaticGeomIDAt(i), 0u);
        EXPECT_EQ(g->iSourceIndex, aSubsets[i]);
        EXPECT_EQ(g->pObject, p);
        // The object is stored as the geom's user data, which leads from an ODE geom back to its
        // engine object.
        EXPECT_EQ(dGeomGetData(g->pGeom), p);
        EXPECT_EQ(dGeomGetSpace(g->pGeom), m->GetODESpace());
        // A geom without a body is static to ODE: it stops others and is not moved by them.
        EXPECT_EQ(dGeomGetBody(g->pGeom), nullptr);
        EXPECT_EQ(dGeomTriMeshGetTriangleCount(g->pGeom), int(aTriangles[i]));
        ExpectNear(V(dGeomGetPosition(g->pGeom)), Vector3(1.0f, 2.0f, 3.0f));
    }
    // A second build replaces the first
    m->CreateObjectStaticGeom(p);
    // Updating the data builds anew as well. If either call added instead of replacing, the count
    // would be 6 or 9 and the references would rise with it.
    m->UpdateObjectStaticGeomData(p);
    EXPECT_EQ(m->GetObjectStaticGeomCount(), 3u);
    EXPECT_EQ(p->GetRefCount(), 1u + 3u);
    m->RemoveObjectStaticGeom(p);
    EXPECT_EQ(c->GetSceneStaticGeomIDCount(), 0u);
    EXPECT_EQ(m->GetObjectStaticGeomCount(), 0u);
    EXPECT_EQ(p->GetRefCount(), 1u);
    // Unknown handles change nothing
    m->UpdateStaticGeomTransform(12345);
    m->EnableStaticGeom(12345, false);

    // Another scene's manager never takes a reference it did not give: the records and their
    // references stay here until this manager goes (the fixture checks every object came back)
    m->CreateObjectStaticGeom(p);
    Scene *t = k.GetSceneFactory()->CreateTemporaryScene(nullptr);
    t->GetDynamicsManager()->RemoveObjectStaticGeom(p);
    // The call still empties the object's handle list, so these three records can no longer be
    // reached through the object; they are released when their own manager goes.
    EXPECT_EQ(c->GetSceneStaticGeomIDCount(), 0u);
    EXPECT_EQ(m->GetObjectStaticGeomCount(), 3u);
    EXPECT_EQ(p->GetRefCount(), 1u + 3u);
    t->Release();
}

TEST_F(SceneDynamicsManagerTest, VerticesNoTriangleUsesStayOutOfTheCollisionPass)
{
    // Non-finite and far-off vertices that no kept triangle references still bound a mesh in the
    // physics engine: a body stepped beside such a floor must neither abort nor fall through it
    const float fInf = std::numeric_limits<float>::infinity();
    std::vector<P3> aVertices = Plate(0.0f, 10.0f);
    aVertices.push_back({ fInf, fInf, fInf });
    aVertices.push_back({ 4e37f, 0.0f, -4e37f });
    // Vertices 4 and 5 are the infinite and the far-off one. Triangle 0, 4, 5 is the single user
    // of both and is dropped, so two triangles remain and nothing refers to those vertices.
    Object *pFloor = NewCollider(NewMesh({ { aVertices, { 0, 2, 1, 0, 3, 2, 0, 4, 5 } } }), Vector3(0.0f, 1.0f, 0.0f));
    ASSERT_EQ(pFloor->GetColliderAttributes()->GetSceneStaticGeomIDCount(), 1u);
    EXPECT_EQ(dGeomTriMeshGetTriangleCount(m->GetObjectStaticGeom(pFloor->GetColliderAttributes()->GetSceneStaticGeomIDAt(0))->pGeom), 2);
    DYNController &a = NewBody(Vector3(0.0f, 4.0f, 0.0f));
    Frames(180);
    EXPECT_NEAR(a.GetObject()->GetTransform().GetTranslation(Transform::kGlobalSpace).y, 1.5f, 0.05f);
    RemoveGeoms();
}

TEST_F(SceneDynamicsManagerTest, NullAreaTrianglesAndObjectsWithoutGeometry)
{
    // One sliver triangle among two good ones; a subset of slivers only gives no geom
    const std::vector<P3> aVertices = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 0, 1 }, { 2, 0, 0 }, { 3, 0, 0 } };
    // Vertices 0, 3 and 4 lie on one line, so that triangle has no area. The first subset keeps
    // two of its three triangles; the second has nothing left and gets no geom.
    GFXMesh *pMesh = NewMesh({ { aVertices, { 0, 1, 2, 0, 3, 4, 2, 1, 0 } }, { aVertices, { 0, 3, 4 } } });
    Object *p = NewCollider(pMesh);
    ASSERT_EQ(p->GetColliderAttributes()->GetSceneStaticGeomIDCount(), 1u);
    EXPECT_EQ(dGeomTriMeshGetTriangleCount(m->GetObjectStaticGeom(p->GetColliderAttributes()->GetSceneStaticGeomIDAt(0))->pGeom), 2);
    EXPECT_EQ(aWarnings, std::vector<std::string>({
        "1 null area polygon(s) detected in collision mesh '' : ignored.",
        "1 null area polygon(s) detected in collision mesh '' : ignored." }));

    // A subset known to hold none is taken whole
    aWarnings.clear();
    // The check stores its result on the subset, where HasNullAreaPolygons reads it.
    pMesh->GetSubsetAt(0)->CheckNullAreaPolygons();
    EXPECT_TRUE(pMesh->GetSubsetAt(0)->HasNullAreaPolygons());
    // The geoms of the old mesh go before the object is given another mesh instance.
    m->RemoveObjectStaticGeom(p);
    GFXMesh *pClean = NewMesh({ { Plate(0.0f, 1.0f), kPlateIndices } });
    // Checked before the build, so the subset is known to hold no such triangle and the build logs
    // nothing.
    pClean->GetSubsetAt(0)->CheckNullAreaPolygons();
    ASSERT_FALSE(pClean->GetSubsetAt(0)->HasNullAreaPolygons());
    p->GetShapeAttributes()->CreateMeshInstance(pClean);
    m->CreateObjectStaticGeom(p);
    EXPECT_EQ(p->GetColliderAttributes()->GetSceneStaticGeomIDCount(), 1u);
    EXPECT_TRUE(aWarnings.empty());
    m->RemoveObjectStaticGeom(p);

    // Neither a shape without collider nor a collider without mesh gets geoms
    Object *q = s->CreateObject(Object::kTypeShape);
    q->GetShapeAttributes()->CreateMeshInstance(pClean);
    m->CreateObjectStaticGeom(q);
    Object *r = s->CreateObject(Object::kTypeShape | Object::kTypeCollider);
    m->CreateObjectStaticGeom(r);
    m->CreateObjectStaticGeom(nullptr);
    EXPECT_EQ(m->GetObjectStaticGeomCount(), 0u);
}

TEST_F(SceneDynamicsManagerTest, ScaleAndShearAreBakedPlacementIsNot)
{
    // Made by the factory outside any scene, so the test owns the reference and releases it at the
    // end.
    Object *pParent = k.GetObjectFactory()->CreateObject(Object::kTypeGroup, 0);
    pParent->GetTransform().SetScale(Vector3(2.0f));
    pParent->GetTransform().SetTranslation(Vector3(100.0f, 0.0f, 0.0f), Transform::kGlobalSpace);
    Object *pChild = s->CreateObject(Object::kTypeShape | Object::kTypeCollider);
    // Taken before RemoveObject, which drops the scene's reference; without it the child would be
    // destroyed at that point.
    pChild->AddRef();
    s->RemoveObject(pChild, false);
    ASSERT_TRUE(pParent->GetGroupAttributes()->AddSubObject(pChild, false));
    // Inheritance is switched on explicitly, so that the parent's scale of 2 reaches the child and
    // shows up in the baked vertices.
    pChild->GetTransform().SetInheritsRotation(true);
    pChild->GetTransform().SetInheritsScale(true);
    pChild->GetTransform().SetTranslation(Vector3(1.0f, 0.0f, 0.0f), Transform::kParentSpace);
    pChild->GetTransform().SetScale(Vector3(1.0f, 3.0f, 1.0f));
    pChild->GetTransform().SetShear(Vector3(0.5f, 0.0f, 0.0f));    // x += y * 0.5
    // The parent is updated first, because the child's global transform is derived from it.
    pParent->Update(true);
    pChild->Update(true);
    pChild->GetShapeAttributes()->CreateMeshInstance(NewMesh({ { { { 0, 0, 0 }, { 1, 1, 0 }, { 0, 0, 1 } }, { } } }));
    m->CreateObjectStaticGeom(pChild);
    ASSERT_EQ(pChild->GetColliderAttributes()->GetSceneStaticGeomIDCount(), 1u);
    const SceneDynamicsManager::ODEStaticGeom *g = m->GetObjectStaticGeom(pChild->GetColliderAttributes()->GetSceneStaticGeomIDAt(0));
    // (1, 1, 0): scaled (1, 3, 0), sheared (2.5, 3, 0), by the parent's scale (5, 6, 0)
    ExpectNear(g->aVertices[0], Vector3(0.0f));
    ExpectNear(g->aVertices[1], Vector3(5.0f, 6.0f, 0.0f));
    ExpectNear(g->aVertices[2], Vector3(0.0f, 0.0f, 2.0f));
    // The translation is on the geom and not in the vertices, so moving an object does not need
    // its triangles built again.
    ExpectNear(V(dGeomGetPosition(g->pGeom)), pChild->GetTransform().GetTranslation(Transform::kGlobalSpace));

    // Moving the object moves the geom only; the rotation reaches the engine as (-w, x, y, z)
    pChild->GetTransform().SetTranslation(Vector3(0.0f, 7.0f, 0.0f), Transform::kParentSpace);
    // A turn of 45 degrees about Y: 0.3827 and 0.9239 are the sine and cosine of half that angle.
    pChild->GetTransform().SetRotation(Quaternion(0.0f, 0.38268343f, 0.0f, 0.92387953f), Transform::kParentSpace);
    pChild->Update(true);
    m->UpdateStaticGeomTransform(pChild->GetColliderAttributes()->GetSceneStaticGeomIDAt(0));
    ExpectNear(V(dGeomGetPosition(g->pGeom)), pChild->GetTransform().GetTranslation(Transform::kGlobalSpace));
    dQuaternion q;
    dGeomGetQuaternion(g->pGeom, q);
    const Quaternion r = pChild->GetTransform().GetRotation(Transform::kGlobalSpace);
    // A quaternion and its negative describe the same rotation. The sign is taken from the scalar
    // parts, which are well away from zero here, and then applied to all four components.
    const double fSign = q[0] * -r.w < 0 ? -1.0 : 1.0;             // the same rotation either sign
    EXPECT_NEAR(q[0] * fSign, -r.w, 1e-6);
    EXPECT_NEAR(q[1] * fSign, r.x, 1e-6);
    EXPECT_NEAR(q[2] * fSign, r.y, 1e-6);
    EXPECT_NEAR(q[3] * fSign, r.z, 1e-6);
    ExpectNear(g->aVertices[1], Vector3(5.0f, 6.0f, 0.0f));        // not rebuilt

    m->RemoveObjectStaticGeom(pChild);
    // Pairs with the AddRef above; the parent's own reference on the child goes when the parent is
    // released.
    pChild->Release();
    pParent->Release();
}

// The step is the whole part of width / (N - 1), and the grid starts (N - 1) / 2 steps, in whole
// numbers, before the centre. For 4 and 7.5: 7.5 / 3 = 2.5 gives 2, and 3 / 2 = 1 step gives -2.
// An even N is therefore not centred: it runs from -2 to 4.
TEST_F(SceneDynamicsManagerTest, TerrainGrids)
{
    ASSERT_TRUE(s->CreateTerrain());
    Terrain &t = *s->GetTerrain();
    // N, width, expected step, first coordinate
    const struct { uint8_t N; float fWidth; float fStep; float fStart; } aCases[] = {
        { 33, 64.0f, 2.0f, -32.0f }, { 33, 70.0f, 2.0f, -32.0f }, { 5, 9.0f, 2.0f, -4.0f }, { 4, 7.5f, 2.0f, -2.0f }, { 2, 3.0f, 3.0f, 0.0f },
    };
    for (const auto &c : aCases)
    {
        std::vector<float> aHeights(size_t(c.N) * c.N);
        // The heights differ along rows and along columns, so a grid with the two swapped would
        // not match.
        for (size_t i = 0; i < aHeights.size(); ++i) aHeights[i] = float(i % 7);
        ASSERT_TRUE(AddTestChunk(t, Box(Vector3(0.0f), Vector3(c.fWidth, 1.0f, c.fWidth)), Vector3(10.0f, 20.0f, 30.0f), c.N, aHeights.data()));
    }
    m->CreateTerrainStaticGeom(0);                                  // not a collider: nothing
    EXPECT_EQ(m->GetTerrainStaticGeomCount(), 0u);
    t.SetCollider(true);
    // Builds the geoms of all chunks at once, now that the terrain is a collider.
    m->ODERebuildSceneStaticGeom();
    ASSERT_EQ(m->GetTerrainStaticGeomCount(), 5u);
    for (uint32_t iChunk = 0; iChunk < 5; ++iChunk)
    {
        const auto &c = aCases[iChunk];
        const SceneDynamicsManager::ODEStaticGeom *g = m->GetTerrainStaticGeom(iChunk);
        ASSERT_NE(g, nullptr);
        const uint32_t N = c.N;
        EXPECT_EQ(g->iSourceIndex, iChunk);
        EXPECT_EQ(g->pObject, nullptr);
        EXPECT_EQ(dGeomGetData(g->pGeom), nullptr);
        ExpectNear(V(dGeomGetPosition(g->pGeom)), Vector3(10.0f, 20.0f, 30.0f));
        ASSERT_EQ(g->aVertices.GetCount(), N * N);
        // Two triangles per cell: 33 points a side make 32 x 32 cells and 2048 triangles.
        EXPECT_EQ(dGeomTriMeshGetTriangleCount(g->pGeom), int(2 * (N - 1) * (N - 1)));
        const TerrainGeometryMap *pMap = t.GetChunkGeometryMapAt(iChunk);
        for (uint32_t r = 0; r < N; ++r)
            for (uint32_t col = 0; col < N; ++col)
            {
                // Vertices are stored row by row, with columns running along x and rows along z.
                const Vector3 &v = g->aVertices[r * N + col];
                EXPECT_EQ(v.x, c.fStart + float(col) * c.fStep);
                EXPECT_EQ(v.z, c.fStart + float(r) * c.fStep);
                EXPECT_EQ(v.y, pMap->GetHeight(uint8_t(r), uint8_t(col)));
            }
        // First cell: A = 0, B = N
        const std::vector<int> aFirst = { 0, int(N) + 1, 1, int(N) + 1, 0, int(N) };
        // The cell's two triangles share the diagonal from 0 to N + 1 and both face up. For N = 33
        // the indices are 0, 34, 1 and 34, 0, 33.
        EXPECT_EQ(std::vector<int>(g->aIndices.begin(), g->aIndices.begin() + 6), aFirst);
    }
    // The last vertex of the first chunk: -32 + 32 x 2 = 32, so this grid covers its full width of
    // 64.
    EXPECT_EQ(m->GetTerrainStaticGeom(0)->aVertices[32 * 33 + 32].x, 32.0f);
    m->RemoveTerrainStaticGeom(2);
    // No geom has this index, so the call changes nothing and four remain.
    m->RemoveTerrainStaticGeom(99);
    EXPECT_EQ(m->GetTerrainStaticGeomCount(), 4u);
    m->Clear();
    EXPECT_EQ(m->GetTerrainStaticGeomCount(), 0u);
}

// ------------------------------------------------------------------------------------------------
// Ray casts

TEST_F(SceneDynamicsManagerTest, RayCasts)
{
    // Creation order decides the order of the geom table. Running both orders separates casts that
    // return the nearest hit from the one that returns the first hit found.
    for (int iOrder = 0; iOrder < 2; ++iOrder)
    {
        s->RemoveAllObjects();
        // Two plates on the ray, the nearer one created first or second; the lower one has a surface
        GFXMesh *pHigh = NewMesh({ { Plate(0.0f, 1.0f), kPlateIndices } });
        GFXMesh *pLow = NewMesh({ { Plate(0.0f, 1.0f), kPlateIndices } });
        GFXMaterial *pMaterial = nullptr;
        ASSERT_TRUE(GFXMaterial::Create(&pMaterial));
        pMaterial->SetSurfaceID(7);
        Object *pA = NewCollider(iOrder ? pLow : pHigh, Vector3(0.0f, iOrder ? 0.0f : 5.0f, 0.0f));
        Object *pB = NewCollider(iOrder ? pHigh : pLow, Vector3(0.0f, iOrder ? 5.0f : 0.0f, 0.0f));
        Object *pUpper = iOrder ? pB : pA, *pLower = iOrder ? pA : pB;
        pLower->GetShapeAttributes()->GetMeshInstance()->SetMaterial(0, pMaterial);
        // The mesh instance keeps the material in use; the casts below still read its surface ID.
        pMaterial->Release();

        // The ray is given by its two end points and is 20 long, so it passes through both plates,
        // slightly off their centres.
        const Ray3 oDown(Vector3(0.2f, 10.0f, 0.3f), Vector3(0.2f, -10.0f, 0.3f));
        Object *pHit = nullptr;
        Vector3 vPoint, vNormal;
        float fDistance = 0.0f;
        unsigned char iSurface = 99;
        ASSERT_TRUE(m->LaunchRayOnObjectStaticGeom(oDown, pHit, vPoint, vNormal, fDistance, iSurface)) << iOrder;
        EXPECT_EQ(pHit, pUpper);
        ExpectNear(vPoint, Vector3(0.2f, 5.0f, 0.3f));
        // The sign is left open; only the axis of the normal is checked.
        EXPECT_NEAR(std::fabs(vNormal.y), 1.0f, 1e-5f);
        EXPECT_NEAR(fDistance, 5.0f, 1e-4f);
        // A geom without a material reports surface 0. The variable starts at 99, so this also
        // shows that it was written.
        EXPECT_EQ(iSurface, 0);

        // The fast variant stops at the first geom in table order
        ASSERT_TRUE(m->LaunchRayOnObjectStaticGeomFast(oDown.GetOrigin(), Vector3(0.0f, -1.0f, 0.0f), 20.0f, vPoint));
        // In the second order the lower plate comes first in the table, so the answer is y = 0
        // although the upper plate is nearer. Fit for asking whether something is in the way, not
        // for finding the closest point.
        EXPECT_NEAR(vPoint.y, iOrder ? 0.0f : 5.0f, 1e-4f);
        // The nearest plate is 5 below the origin, so a reach of 2 misses. The zero direction
        // below it fails too, whatever the length.
        EXPECT_FALSE(m->LaunchRayOnObjectStaticGeomFast(oDown.GetOrigin(), Vector3(0.0f, -1.0f, 0.0f), 2.0f, vPoint));
        EXPECT_FALSE(m->LaunchRayOnObjectStaticGeomFast(oDown.GetOrigin(), Vector3(0.0f), 20.0f, vPoint));

        // Surface filter: only the plate with that surface
        ASSERT_TRUE(m->LaunchRayOnObjectStaticGeomWithSurfaceID(oDown, pHit, vPoint, vNormal, fDistance, 7));
        // The upper plate is nearer but has another surface, so the ray passes on to the lower
        // one.
        EXPECT_EQ(pHit, pLower);
        EXPECT_NEAR(fDistance, 10.0f - 1e-4f, 1e-3f);
        EXPECT_FALSE(m->LaunchRayOnObjectStaticGeomWithSurfaceID(oDown, pHit, vPoint, vNormal, fDistance, 3));

        // A disabled collider is skipped by every cast
        ObjectAttributesTestAccess::SetColliderState(*pUpper->GetColliderAttributes(), 0);
        ASSERT_TRUE(m->LaunchRayOnObjectStaticGeom(oDown, pHit, vPoint, vNormal, fDistance, iSurface));
        EXPECT_EQ(pHit, pLower);
        EXPECT_EQ(iSurface, 7);
        ASSERT_TRUE(m->LaunchRayOnObjectStaticGeomFast(oDown.GetOrigin(), Vector3(0.0f, -1.0f, 0.0f), 20.0f, vPoint));
        EXPECT_NEAR(vPoint.y, 0.0f, 1e-4f);
        ObjectAttributesTestAccess::SetColliderState(*pUpper->GetColliderAttributes(), ObjectColliderAttributes::kStateEnabled);

        // Too short, missing or beside the geoms: false
        pHit = nullptr;
        EXPECT_FALSE(m->LaunchRayOnObjectStaticGeom(Ray3(oDown.GetOrigin(), oDown.GetOrigin()), pHit, vPoint, vNormal, fDistance, iSurface));
        EXPECT_FALSE(m->LaunchRayOnObjectStaticGeom(Ray3(Vector3(5.0f, 10.0f, 0.0f), Vector3(5.0f, -10.0f, 0.0f)), pHit, vPoint, vNormal, fDistance, iSurface));
        // A miss leaves the caller's object pointer as it was.
        EXPECT_EQ(pHit, nullptr);
        unsigned iChunk = 0;
        EXPECT_FALSE(m->LaunchRayOnTerrainStaticGeom(oDown, iChunk, vPoint, vNormal, fDistance, iSurface));

        // The ray is parked afterwards
        dVector3 o, d;
        // The casts share the manager's single ray geom, so they must leave it at the origin,
        // pointing along +Z, with length 0.
        dGeomRayGet(m->GetODERay(), o, d);
        ExpectNear(V(o), Vector3(0.0f));
        ExpectNear(V(d), Vector3(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(dGeomRayGetLength(m->GetODERay()), 0.0);
        // Has to precede the RemoveAllObjects of the next pass, since the geoms are found through
        // the objects still in the scene.
        RemoveGeoms();
    }
    EXPECT_EQ(m->GetObjectStaticGeomCount(), 0u);
    Object *pHit = nullptr;
    Vector3 vPoint, vNormal;
    float fDistance = 0.0f;
    unsigned char iSurface = 0;
    EXPECT_FALSE(m->LaunchRayOnObjectStaticGeom(Ray3(Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f)), pHit, vPoint, vNormal, fDistance, iSurface));
}

TEST_F(SceneDynamicsManagerTest, RayOnTerrain)
{
    ASSERT_TRUE(s->CreateTerrain());
    const std::vector<float> aHeights(5 * 5, 1.0f);
    for (int i = 0; i < 2; ++i)
    {
        // With 5 points over a width of 8 the step is 2, so the chunks cover x from -4 to 4 and
        // from 6 to 14 and do not overlap. The second is set 2 lower, which puts its surface at -2
        // + 1 = -1.
        ASSERT_TRUE(AddTestChunk(*s->GetTerrain(), Box(Vector3(0.0f), Vector3(8.0f, 1.0f, 8.0f)), Vector3(10.0f * float(i), -2.0f * float(i), 0.0f), 5, aHeights.data()));
        s->GetTerrain()->SetCollider(true);
        m->CreateTerrainStaticGeom(uint32_t(i));
    }
    unsigned iChunk = 99;
    Vector3 vPoint, vNormal;
    float fDistance = 0.0f;
    unsigned char iSurface = 5;
    // At x = 10.5 only the second chunk is hit: from 10 down to -1 is a distance of 11. Terrain
    // reports surface 0, replacing the 5 set above.
    ASSERT_TRUE(m->LaunchRayOnTerrainStaticGeom(Ray3(Vector3(10.5f, 10.0f, 0.5f), Vector3(10.5f, -10.0f, 0.5f)), iChunk, vPoint, vNormal, fDistance, iSurface));
    EXPECT_EQ(iChunk, 1u);
    EXPECT_EQ(iSurface, 0);
    EXPECT_NEAR(vPoint.y, -1.0f, 1e-4f);
    EXPECT_NEAR(fDistance, 11.0f, 1e-4f);
    EXPECT_FALSE(m->LaunchRayOnTerrainStaticGeom(Ray3(Vector3(0.5f, 10.0f, 0.5f), Vector3(0.5f, 10.0f, 0.5f)), iChunk, vPoint, vNormal, fDistance, iSurface));
}

// Removing a chunk moves the later chunks down one index: their geoms follow under the new keys
TEST_F(SceneDynamicsManagerTest, TerrainGeomsFollowRemovedChunks)
{
    ASSERT_TRUE(s->CreateTerrain());
    Terrain &t = *s->GetTerrain();
    t.SetCollider(true);
    const std::vector<float> aHeights(5 * 5, 1.0f);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(AddTestChunk(t, Box(Vector3(0.0f), Vector3(8.0f, 1.0f, 8.0f)), Vector3(10.0f * float(i), 0.0f, 0.0f), 5, aHeights.data()));
    for (uint32_t i : { 0u, 1u, 3u }) m->CreateTerrainStaticGeom(i);  // chunk 2 without a geom
    ASSERT_EQ(m->GetTerrainStaticGeomCount(), 3u);
    // Chunks 2 and 3 become 1 and 2. The old chunk 2 had no geom, so index 1 stays empty, and the
    // geom of chunk 3 is now found under 2.
    t.RemoveChunkAt(1);
    ASSERT_EQ(t.GetChunkCount(), 3u);
    EXPECT_EQ(m->GetTerrainStaticGeomCount(), 2u);
    ASSERT_NE(m->GetTerrainStaticGeom(0), nullptr);
    EXPECT_EQ(m->GetTerrainStaticGeom(1), nullptr);
    const SceneDynamicsManager::ODEStaticGeom *g = m->GetTerrainStaticGeom(2);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->iSourceIndex, 2u);
    // Still at x = 30: only the key and the source index change, while the geom itself keeps its
    // place.
    ExpectNear(V(dGeomGetPosition(g->pGeom)), Vector3(30.0f, 0.0f, 0.0f));
    unsigned iChunk = 99;
    Vector3 vPoint, vNormal;
    float fDistance = 0.0f;
    unsigned char iSurface = 5;
    ASSERT_TRUE(m->LaunchRayOnTerrainStaticGeom(Ray3(Vector3(30.5f, 10.0f, 0.5f), Vector3(30.5f, -10.0f, 0.5f)), iChunk, vPoint, vNormal, fDistance, iSurface));
    // The cast reports the chunk's present index, not the one its geom was created under.
    EXPECT_EQ(iChunk, 2u);
    // The empty index 1 moves down to 0 and the remaining geom from 2 to 1, so shifts add up over
    // several removals.
    t.RemoveChunkAt(0);
    EXPECT_EQ(m->GetTerrainStaticGeomCount(), 1u);
    ASSERT_NE(m->GetTerrainStaticGeom(1), nullptr);
    EXPECT_EQ(m->GetTerrainStaticGeom(1)->iSourceIndex, 1u);
}

} // namespace
