// One frame of two fixed steps for 1,000 spheres resting on a plane: through the controllers' frame
// and step protocol (change pushing, step forces, step read-back with damping, interpolation),
// beside the named baseline: the bare physics loop over the same bodies (the collision pass with
// the same contact rules and the same quick step). Target: at most 1.15x the baseline.
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "support/DYNWorldDriver.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Compares the cost of the controller layer with that of bare ODE on the same layout of spheres.
// Each scene builds its bodies with PlaceOf and runs 60 steps in its constructor, so timing starts
// from a settled state. ControllerScene leaves collision and stepping to DYNWorldDriver, while
// BareScene does both itself in Step. Both benchmarks count kBodies items per frame of two steps,
// which makes their rates directly comparable.
constexpr int kSide = 32;                       // 32 × 32 spheres, the first 1,000 used
constexpr int kBodies = 1000;
constexpr float kStep = 1.0f / 60.0f;

// The integer division picks the row: sphere 33 lands at (1.5, 0.5, 1.5). With radius 0.5 the
// spheres just touch the plane y = 0, and the 1.5 spacing leaves a gap of 0.5 between neighbours,
// so the contacts are with the plane and not between spheres.
Vector3 PlaceOf( int i )                        { return Vector3(float(i % kSide) * 1.5f, 0.5f, float(i / kSide) * 1.5f); }

struct ControllerScene
{
    std::unique_ptr<DYNWorldDriver> pDriver;
    std::vector<Object *> aObjects;
    dGeomID pPlane = nullptr;

    ControllerScene( )
    {
        Log::Enable(false);
        Kernel::GetInstance()->Init(Kernel::kModeClient);
        pDriver = std::make_unique<DYNWorldDriver>(kStep);
        pPlane = dCreatePlane(pDriver->pSpace, 0, 1, 0, 0);
        ObjectFactory *pFactory = Kernel::GetInstance()->GetObjectFactory();
        for (int i = 0; i < kBodies; ++i)
        {
            Object *p = pFactory->CreateObject(Object::kTypeDummy, 0);
            p->GetTransform().SetTranslation(PlaceOf(i), Transform::kParentSpace);
            p->Update(true);
            p->CreateDYNController();
            DYNController &c = *p->GetDYNController();
            c.CreateSphereBody(0.5f);
            c.EnableDynamics(true);
            c.EnableCollisions(true);
            pDriver->Add(&c);
            aObjects.push_back(p);
        }
        // 30 frames of two steps are the same 60 steps that BareScene runs.
        for (int i = 0; i < 30; ++i) pDriver->RunOneFrame(kStep * 2.0f);   // settled on the plane
    }
    ~ControllerScene( )
    {
        // Teardown runs against the order of setup: the objects whose controllers were added to
        // the driver, then the plane that lives in the driver's space, then the driver.
        for (Object *p : aObjects) p->Release();
        dGeomDestroy(pPlane);
        pDriver.reset();
    }
};

// The same bodies with no controller: what the physics engine alone costs
struct BareScene
{
    dWorldID pWorld = dWorldCreate();
    dSpaceID pSpace = dHashSpaceCreate(nullptr);
    dJointGroupID pGroup = dJointGroupCreate(0);
    std::vector<dBodyID> aBodies;

    static void Near( void *pData, dGeomID g1, dGeomID g2 )
    {
        BareScene &s = *static_cast<BareScene *>(pData);
        dContact a[16];
        // The stride is sizeof(dContact) because the dContactGeom results are written into the
        // geom members of a dContact array.
        const int n = dCollide(g1, g2, 16, &a[0].geom, sizeof(dContact));
        for (int i = 0; i < n; ++i)
        {
            a[i].surface = { };
            a[i].surface.mode = dContactApprox1 | dContactSoftCFM | dContactBounce;
            // With dContactApprox1 mu is a friction coefficient scaled by the normal force;
            // without that flag ODE takes it as a force limit.
            a[i].surface.mu = 1.0;
            a[i].surface.bounce = 0.0;
            a[i].surface.bounce_vel = 0.0;
            a[i].surface.soft_cfm = 1e-5f;
            // The plane has no body, so dGeomGetBody gives null for it and the joint ties the
            // sphere to the static world.
            dJointAttach(dJointCreateContact(s.pWorld, s.pGroup, &a[i]), dGeomGetBody(g1), dGeomGetBody(g2));
        }
    }

    BareScene( )
    {
        dWorldSetGravity(pWorld, 0, -9.81, 0);
        dCreatePlane(pSpace, 0, 1, 0, 0);
        for (int i = 0; i < kBodies; ++i)
        {
            dBodyID b = dBodyCreate(pWorld);
            dMass m;
            // 75 is the total mass, not a density.
            dMassSetSphereTotal(&m, 75.0, 0.5);
            dBodySetMass(b, &m);
            dBodySetMaxAngularSpeed(b, 999.0);
            const Vector3 p = PlaceOf(i);
            dBodySetPosition(b, p.x, p.y, p.z);
            dGeomSetBody(dCreateSphere(pSpace, 0.5), b);
            aBodies.push_back(b);
        }
        for (int i = 0; i < 60; ++i) Step();
    }
    ~BareScene( )
    {
        dJointGroupDestroy(pGroup);
        // Destroying the space also destroys the geoms in it, and destroying the world its bodies,
        // so neither is freed one by one.
        dSpaceDestroy(pSpace);
        dWorldDestroy(pWorld);
    }
    void Step( )
    {
        // The order matters: Near fills the group with contact joints, the step solves them, and
        // emptying the group keeps old contacts from piling up into the next step.
        dSpaceCollide(pSpace, this, &Near);
        dWorldQuickStep(pWorld, kStep);
        dJointGroupEmpty(pGroup);
    }
};

void BM_ControllerFrameOfTwoSteps( benchmark::State &state )
{
    ControllerScene s;
    for (auto _ : state) benchmark::DoNotOptimize(s.pDriver->RunOneFrame(kStep * 2.0f));
    state.SetItemsProcessed(int64_t(state.iterations()) * kBodies);
}
BENCHMARK(BM_ControllerFrameOfTwoSteps)->Unit(benchmark::kMicrosecond);

void BM_Baseline_BareODEFrameOfTwoSteps( benchmark::State &state )
{
    BareScene s;
    for (auto _ : state)
    {
        s.Step();
        s.Step();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBodies);
}
BENCHMARK(BM_Baseline_BareODEFrameOfTwoSteps)->Unit(benchmark::kMicrosecond);

} // namespace
