// The scene's world: lifetime, process-wide start-up, the frame of fixed steps and the contacts.
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneObjectIterator.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/CountedBlock.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <ode/ode.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>

namespace Corvane { namespace EngineCore {

// Drives a scene's rigid bodies through the ODE library. RunOneFrame adds the frame time to an
// accumulator, sorts the scene's dynamics controllers into three lists, then spends the time in
// fixed steps: controllers prepare, the space collides, the world steps, controllers read back.
// ODENearCollisionCallback runs inside the collision pass and turns touching pairs into contact
// joints, finding the world and joint group through these static pointers. Init must run before a
// manager is constructed, because the constructor calls Clear, which creates an ODE world.
dxWorld *SceneDynamicsManager::pODECurrentWorld = nullptr;
dxSpace *SceneDynamicsManager::pODECurrentSpace = nullptr;
dxJointGroup *SceneDynamicsManager::pODECurrentJointGroup = nullptr;

namespace {

constexpr float kMinTime = 0.00001f;
constexpr uint32_t kListRoom = 512;
// Size of the callback's stack array and the limit given to dCollide, so one pair of geoms yields
// at most 16 contact joints per step.
constexpr int kMaxContacts = 16;
// The header spells the mode as 0x3014 so that it need not include ODE; this check stops the build
// if the library's bits ever differ from that number.
static_assert(SceneDynamicsManager::kContactSurfaceMode == (dContactApprox1_1 | dContactApprox1_2 | dContactSoftCFM | dContactBounce), "contact mode bits");

// The physics engine's memory goes through the counted heap. It gives the block size back on
// reallocation and release, so blocks carry no header.
void *ODEAlloc( dsizeint n )
{
    return CountedBlockAlloc(n);
}

void ODEFree( void *p, dsizeint n )
{
    CountedBlockFree(p, n);
}

void *ODERealloc( void *p, dsizeint iOld, dsizeint iNew )
{
    // Follows the realloc contract: a null block is a plain allocation.
    if (p == nullptr) return ODEAlloc(iNew);
    void *q = ODEAlloc(iNew);
    if (q == nullptr && iNew != 0) return nullptr;                 // the old block stays usable
    // Copies the smaller of the two sizes: growing 64 bytes to 256 copies 64, shrinking 256 to 64
    // also copies 64.
    if (q) std::memcpy(q, p, std::min(iOld, iNew));
    ODEFree(p, iOld);
    return q;
}

bool bHandlersInstalled = false;

inline void AssertMainThread( )
{
    // An assert, so builds with NDEBUG do not check the thread at all.
    assert(Thread::GetCallingThreadID() == Kernel::GetInstance()->GetMainThreadID());
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Process-wide

void SceneDynamicsManager::Init( )
{
    // Installed once, before the first start-up: every block must go back through the allocator
    // that made it.
    if (!bHandlersInstalled)
    {
        dSetAllocHandler(ODEAlloc);
        dSetReallocHandler(ODERealloc);
        dSetFreeHandler(ODEFree);
        bHandlersInstalled = true;
    }
    dInitODE2(0);
}

// The allocation handlers and their flag stay set, so a later Init just starts the library again
// with the same allocator.
void SceneDynamicsManager::Shutdown( )
{
    dCloseODE();
}

void SceneDynamicsManager::PrintODEConfiguration( )
{
    Log::Message(1, "ODE Configuration :");
    const char *p = dGetConfiguration();
    while (p && *p)
    {
        while (*p == ' ') ++p;
        const char *q = p;
        while (*q && *q != ' ') ++q;
        // Trailing spaces leave an empty word here, which is not logged.
        if (q > p)
        {
            // The word sits inside a longer string without its own terminator, so it is copied
            // before it is passed on as a C string.
            const std::string s(p, size_t(q - p));
            Log::Message(1, s.c_str());
        }
        p = q;
    }
}

// ------------------------------------------------------------------------------------------------
// Lifetime

SceneDynamicsManager::SceneDynamicsManager( Scene *p ) : pScene(p)
{
    // The world pointers are still null here, so the tear-down half of Clear finds nothing and the
    // other half builds the first world.
    Clear();
}

SceneDynamicsManager::~SceneDynamicsManager( )
{
    // Clear ends by creating a fresh world, so DestroyWorld has to follow it here. It also moves
    // the object geoms' references into the cleared table, which the loop at the end empties.
    Clear();
    ODEClearSceneStaticGeom();
    DestroyWorld();
    aActiveControllers.RemoveAll();
    aControllersNeedingBody.RemoveAll();
    aControllersNeedingJoints.RemoveAll();
    oObjectStaticGeoms.RemoveAll();
    oTerrainStaticGeoms.RemoveAll();
    // References of forgotten geoms whose objects never asked for their removal
    while (!oClearedObjectStaticGeoms.IsEmpty())
    {
        // The entry leaves the table before Release. If that drops the last reference and the
        // object's tear-down comes back into RemoveObjectStaticGeom, the handle is no longer found
        // and the reference is not given back twice.
        Object *p = *oClearedObjectStaticGeoms.GetAt(0);
        oClearedObjectStaticGeoms.RemoveAt(0);
        p->Release();
    }
}

void SceneDynamicsManager::DestroyWorld( )
{
    // Controllers whose body lives in this world (objects still held elsewhere) forget the body
    // and its joints, which go with the world, and build them again in the next world.
    if (pSpace)
    {
        for (int i = 0, n = dSpaceGetNumGeoms(pSpace); i < n; ++i)
        {
            // The ray and the static geoms have no body and are passed over.
            dBodyID b = dGeomGetBody(dSpaceGetGeom(pSpace, i));
            DYNController *c = b ? static_cast<DYNController *>(dBodyGetData(b)) : nullptr;
            // A controller with several geoms on one body is handled at the first of them: its
            // body pointer is null afterwards and no longer matches.
            if (c == nullptr || c->pBody != b) continue;
            c->pBody = nullptr;
            for (uint32_t j = 0; j < c->oJoints.GetCount(); ++j) c->oJoints.GetAt(j)->pJoint = nullptr;
            c->iPendingChanges |= DYNController::kPendingDefault | DYNController::kPendingNewBody | (c->oJoints.IsEmpty() ? 0u : DYNController::kPendingNewJoint);
        }
    }
    // Destroying a space also destroys the geoms left in it by default, so the ray goes first. For
    // the same reason callers clear the static geoms before this method; their records would
    // otherwise point at freed geoms.
    if (pRay) { dGeomDestroy(pRay); pRay = nullptr; }
    // The contact joints belong to the world's bodies, so the group is emptied while the world
    // still exists.
    if (pContactGroup) { dJointGroupEmpty(pContactGroup); dJointGroupDestroy(pContactGroup); pContactGroup = nullptr; }
    if (pSpace) { dSpaceDestroy(pSpace); pSpace = nullptr; }
    if (pWorld) { dWorldDestroy(pWorld); pWorld = nullptr; }
}

void SceneDynamicsManager::Clear( )
{
    AssertMainThread();
    aActiveControllers.RemoveAll();
    aControllersNeedingBody.RemoveAll();
    aControllersNeedingJoints.RemoveAll();
    // Static geoms must go before the space that holds them. Step length, iteration count and
    // accumulated time are not touched by Clear; Reinit resets those.
    ODEClearSceneStaticGeom();
    DestroyWorld();

    pWorld = dWorldCreate();
    // Without a world the space, group and ray stay null too, and RunOneFrame returns at once.
    if (pWorld == nullptr) return;
    dWorldSetGravity(pWorld, 0.0, -9.81f, 0.0);
    // Contacts may sink this deep before they are pushed apart, which keeps resting bodies from
    // losing and regaining contact at each step.
    dWorldSetContactSurfaceLayer(pWorld, 0.001f);
    // The library squares the thresholds itself (it compares squared speeds)
    dWorldSetAutoDisableLinearThreshold(pWorld, 0.01f);
    dWorldSetAutoDisableAngularThreshold(pWorld, 0.01f);
    dWorldSetAutoDisableTime(pWorld, 0.1f);
    // Zero steps leaves the idle time as the sole condition: at the default step of 1/120 s, 0.1 s
    // is about 12 quiet steps. Bodies copy these world defaults when they are created.
    dWorldSetAutoDisableSteps(pWorld, 0);
    // The platform's library starts with another global CFM: both are set to the values stated
    dWorldSetERP(pWorld, 0.2f);
    dWorldSetCFM(pWorld, 0.00001f);
    // Must equal the vector given to the world above, because SetGlobalGravity skips a vector
    // equal to the recorded one.
    vGlobalGravity = Vector3(0.0f, -9.81f, 0.0f);
    pSpace = dHashSpaceCreate(nullptr);
    pContactGroup = dJointGroupCreate(0);
    pRay = dCreateRay(pSpace, 0);
    // The ray is never paired by the collision pass
    dGeomSetCategoryBits(pRay, 0);
    dGeomSetCollideBits(pRay, 0);
}

// Resets the settings but keeps the world, its bodies and the object geoms; of the static
// geometry, just the terrain chunks are built again.
void SceneDynamicsManager::Reinit( )
{
    AssertMainThread();
    aActiveControllers.RemoveAll();
    aControllersNeedingBody.RemoveAll();
    aControllersNeedingJoints.RemoveAll();
    ODERebuildSceneStaticGeom();
    iIterationsPerStep = kDefaultIterations;
    fTimeAccumulator = 0.0f;
    fFixedTimeStep = kDefaultFixedTimeStep;
    vGlobalGravity = Vector3(0.0f, -9.81f, 0.0f);
    // The world takes the recorded gravity too: otherwise a later SetGlobalGravity of this vector
    // would change nothing and the world would keep its old gravity
    if (pWorld) dWorldSetGravity(pWorld, vGlobalGravity.x, vGlobalGravity.y, vGlobalGravity.z);
}

// Clear and Reinit put the default vector back, so a scene's own gravity has to be set again after
// either.
void SceneDynamicsManager::SetGlobalGravity( const Vector3 &v )
{
    AssertMainThread();
    if (v.x == vGlobalGravity.x && v.y == vGlobalGravity.y && v.z == vGlobalGravity.z) return;
    vGlobalGravity = v;
    if (pWorld) dWorldSetGravity(pWorld, v.x, v.y, v.z);
}

bool SceneDynamicsManager::Load( File &oFile )
{
    uint8_t iIgnored = 0;
    // The byte is read to move the file past this section; its value changes nothing.
    oFile >> iIgnored;
    return true;
}

bool SceneDynamicsManager::Save( File &oFile ) const
{
    oFile << uint8_t(1);
    return true;
}

// ------------------------------------------------------------------------------------------------
// Frame

void SceneDynamicsManager::RunOneFrame( float fFrameTime )
{
    AssertMainThread();
    if (pWorld == nullptr || pSpace == nullptr || pContactGroup == nullptr) return;
    // Written as a negated comparison so that NaN is refused as well.
    if (!(fFrameTime > kMinTime) || !(fFixedTimeStep > kMinTime)) return;

    // Set after the early returns and cleared at the end, so they are non-null just while a frame
    // runs.
    pODECurrentWorld = pWorld;
    pODECurrentSpace = pSpace;
    pODECurrentJointGroup = pContactGroup;

    // A frame adds at most one second: after a stall of 5 s, about 120 default steps run instead
    // of 600.
    fTimeAccumulator += std::min(std::max(fFrameTime, kMinTime), 1.0f);
    // With nothing active the saved time is dropped, so a controller that wakes later does not
    // start with a burst of old steps.
    if (!UpdateObjectCaches())
        fTimeAccumulator = 0.0f;
    else if (fTimeAccumulator < fFixedTimeStep)
        UpdateObjectsOnSkipODE();
    else
    {
        UpdateObjectsBeforeODE(fFrameTime);
        // A local copy keeps one step length for the whole loop and for the division after it,
        // even if the setting changes during the frame.
        const float fStep = fFixedTimeStep;
        // With 0.02 s saved and a step of 1/120 s, two steps run and about 0.0033 s remains, so
        // the interpolation factor passed on below is about 0.4.
        while (fStep <= fTimeAccumulator)
        {
            UpdateObjectsJustBeforeODE(fStep);
            // Reset at each step, so the count read after a frame is that of its last step.
            iStepContactCount = 0;
            // Collision comes before the step because the joints it creates are what the solver
            // uses to keep bodies apart.
            dSpaceCollide(pSpace, this, &SceneDynamicsManager::ODENearCollisionCallback);
            dWorldSetQuickStepNumIterations(pWorld, int(iIterationsPerStep));
            dWorldQuickStep(pWorld, fStep);
            // Contacts hold for one step; left in the group, they would add to those of the next
            // collision pass.
            dJointGroupEmpty(pContactGroup);
            UpdateObjectsJustAfterODE(fStep);
            fTimeAccumulator -= fStep;
        }
        UpdateObjectsAfterODE(fTimeAccumulator / fStep);
    }

    pODECurrentWorld = nullptr;
    pODECurrentSpace = nullptr;
    pODECurrentJointGroup = nullptr;
}

bool SceneDynamicsManager::UpdateObjectCaches( )
{
    // Emptied before the early returns, so a false result also leaves no stale controller pointers
    // behind.
    aActiveControllers.RemoveAll(false);
    aControllersNeedingBody.RemoveAll(false);
    aControllersNeedingJoints.RemoveAll(false);
    if (pScene == nullptr) return false;
    if (pScene->GetFastAccessList(Scene::kFastListDynamics).GetCount() == 0) return false;
    aActiveControllers.Reserve(kListRoom);
    aControllersNeedingBody.Reserve(kListRoom);
    aControllersNeedingJoints.Reserve(kListRoom);
    SceneObjectIterator it(pScene);
    for (Object *p = it.GetFirstObjectWithDYNController(Object::kTypeAny); p; p = it.GetNextObject())
    {
        DYNController *c = p->GetDYNController();
        if (c == nullptr) continue;
        if (c->HasNewlyCreatedBody()) aControllersNeedingBody.Add(c);
        if (c->HasNewlyCreatedJoint()) aControllersNeedingJoints.Add(c);
        // Pending changes alone make a controller active, so that it still receives the frame's
        // updates.
        if (c->UseDynamics() || c->UseCollisions() || c->GetPendingChanges() != 0) aActiveControllers.Add(c);
    }
    return !aActiveControllers.IsEmpty();
}

void SceneDynamicsManager::UpdateObjectsOnSkipODE( )
{
    // No body or joint is created on such a frame; the lists are gathered afresh next time.
    for (DYNController *c : aActiveControllers) c->OnSkipODE();
}

void SceneDynamicsManager::UpdateObjectsBeforeODE( float fFrameTime )
{
    // All new bodies come before the joints, since a joint may attach to the body of another
    // controller in the list.
    for (DYNController *c : aControllersNeedingBody) c->CreateODEBody(pWorld, pSpace);
    for (DYNController *c : aControllersNeedingJoints) c->CreateODEJoints(pWorld, pSpace);
    for (DYNController *c : aActiveControllers) c->UpdateBeforeODE(fFrameTime);
}

void SceneDynamicsManager::UpdateObjectsJustBeforeODE( float fStep )
{
    for (DYNController *c : aActiveControllers) c->StepBeforeODE(fStep);
}

void SceneDynamicsManager::UpdateObjectsJustAfterODE( float fStep )
{
    for (DYNController *c : aActiveControllers) c->StepAfterODE(fStep);
}

void SceneDynamicsManager::UpdateObjectsAfterODE( float fAlpha )
{
    for (DYNController *c : aActiveControllers) c->UpdateAfterODE(fAlpha);
}

// ------------------------------------------------------------------------------------------------
// Contacts

void SceneDynamicsManager::ComputeContactSurface( const DYNController *c1, const DYNController *c2, dSurfaceParameters &o )
{
    // With one side null, both pointers name the other side, and each minimum or maximum returns
    // its own value. With two sides, frictions 0.8 and 0.3 give 0.3, bounces 0.1 and 0.6 give 0.6.
    const DYNController *p = c1 ? c1 : c2, *q = c2 ? c2 : c1;
    o = dSurfaceParameters();
    o.mode = kContactSurfaceMode;
    o.mu = std::min(p->GetFriction(), q->GetFriction());
    // Unused: the mode lacks the dContactMu2 bit, so mu serves both friction directions.
    o.mu2 = 0;
    o.bounce = std::max(p->GetBounce(), q->GetBounce());
    o.bounce_vel = std::min(p->GetBounceThreshold(), q->GetBounceThreshold());
    o.soft_cfm = std::max(p->GetSoftness(), q->GetSoftness());
}

void SceneDynamicsManager::ODENearCollisionCallback( void *pData, dxGeom *g1, dxGeom *g2 )
{
    dBodyID b1 = dGeomGetBody(g1), b2 = dGeomGetBody(g2);
    if (b1 == b2) return;                                           // two static geoms too
    // Bodies linked by a joint other than a contact, such as a hinge, do not collide with each
    // other.
    if (b1 && b2 && dAreConnectedExcluding(b1, b2, dJointTypeContact)) return;

    DYNController *c1 = b1 ? static_cast<DYNController *>(dBodyGetData(b1)) : nullptr;
    DYNController *c2 = b2 ? static_cast<DYNController *>(dBodyGetData(b2)) : nullptr;
    // ComputeContactSurface needs at least one controller.
    if (c1 == nullptr && c2 == nullptr) return;
    // A pair is skipped when no side is awake; one awake controller is enough to go on.
    if (c1 && c2) { if (c1->IsIdle() && c2->IsIdle()) return; }
    else if ((c1 ? c1 : c2)->IsIdle()) return;

    dSurfaceParameters oSurface;
    ComputeContactSurface(c1, c2, oSurface);
    dContact aContacts[kMaxContacts];
    // The stride is the size of a whole dContact, because each geometry record lies inside one.
    const int n = dCollide(g1, g2, kMaxContacts, &aContacts[0].geom, sizeof(dContact));
    if (n <= 0) return;
    if (pData) static_cast<SceneDynamicsManager *>(pData)->iStepContactCount += uint32_t(n);

    // A side without dynamics is attached as null, so the solver treats it as fixed surroundings.
    // Its controller still records the contact below.
    dBodyID a1 = c1 && c1->UseDynamics() ? b1 : nullptr;
    dBodyID a2 = c2 && c2->UseDynamics() ? b2 : nullptr;
    // Terrain geoms carry null here, so a contact with terrain reports no other object.
    Object *o1 = static_cast<Object *>(dGeomGetData(g1)), *o2 = static_cast<Object *>(dGeomGetData(g2));
    for (int i = 0; i < n; ++i)
    {
        dContact &k = aContacts[i];
        k.surface = oSurface;
        dJointID j = dJointCreateContact(pODECurrentWorld, pODECurrentJointGroup, &k);
        dJointAttach(j, a1, a2);

        DYNController::Contact o;
        o.vPosition = Vector3(float(k.geom.pos[0]), float(k.geom.pos[1]), float(k.geom.pos[2]));
        o.vNormal = Vector3(float(k.geom.normal[0]), float(k.geom.normal[1]), float(k.geom.normal[2]));
        if (c1)
        {
            o.pOtherObject = o2;
            c1->aStepContacts.Add(o);
            c1->fLastCollisionTime = 0.0f;
        }
        if (c2)
        {
            // ODE's normal points into the first geom; the second side gets it reversed, so each
            // controller sees a normal pointing towards itself.
            o.vNormal = -o.vNormal;
            o.pOtherObject = o1;
            c2->aStepContacts.Add(o);
            c2->fLastCollisionTime = 0.0f;
        }
    }
}

}} // namespace Corvane::EngineCore
