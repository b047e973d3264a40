// The scene's dynamics world against the physics engine alone.
// - One 120 Hz frame of 200 and 1,000 boxes resting on a collider's triangle-mesh floor, beside the
//   named baseline: the same bodies, geoms and contact work in a bare loop (collision pass with the
//   same surface combination, quick step). Target: at most 1.1x the baseline.
// - Nearest-hit ray casts against 100 and 10,000 static triangle-mesh geoms of colliders, beside the
//   named baseline: the same ray against a hash space holding the same geoms (dSpaceCollide2, one
//   contact per geom, nearest kept). Target: at most 2x at both sizes.
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Ray3.h"
#include "support/MeshFixtures.h"

#include <benchmark/benchmark.h>
#include <ode/ode.h>

#include <algorithm>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr float kStep = 1.0f / 120.0f;
constexpr int kSide = 32;
constexpr int kRays = 16;

// Fills rows of 32 along X: box 33 lands at (1.5, 0.5, 1.5). The height of 0.5 rests a unit box on
// the floor at y = 0, and the 1.5 spacing leaves gaps of 0.5 between neighbours.
Vector3 BoxPlace( int i )                       { return Vector3(float(i % kSide) * 1.5f, 0.5f, float(i / kSide) * 1.5f); }
Vector3 PlatePlace( int i, int iSide )          { return Vector3(float(i % iSide), 0.0f, float(i / iSide)); }

// A square plate in the XZ plane: two triangles
MeshFixtures::MeshPtr NewPlate( float fMin, float fMax )
{
    MeshFixtures::MeshPtr p = MeshFixtures::NewMesh();
    const std::vector<MeshFixtures::P3> v = { { fMin, 0, fMin }, { fMax, 0, fMin }, { fMax, 0, fMax }, { fMin, 0, fMax } };
    // Both triangles wind so that their right-hand normal points to +Y, the side the boxes rest on
    // and the rays come from.
    const std::vector<uint32_t> i = { 0, 2, 1, 0, 3, 2 };
    MeshFixtures::Fill(*p->CreateSubset(), GFXVertexBuffer::kVertexFormatPC, v, &i);
    return p;
}

void Start( )
{
    Log::Enable(false);
    Kernel::GetInstance()->Init(Kernel::kModeClient);
}

struct SceneFixture
{
    Scene *pScene = nullptr;
    SceneDynamicsManager *pManager = nullptr;
    // Start has to run before the scene factory is used. The manager is obtained from the scene
    // and isn't released separately.
    SceneFixture( )     { Start(); pScene = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr); pManager = pScene->GetDynamicsManager(); }
    ~SceneFixture( )
    {
        // Runs over all objects, so in the frame benchmark it also reaches the dummies, which were
        // never given a static geom. It must come before the release, which ends the use of both
        // pointers.
        for (uint32_t i = 0; i < pScene->GetObjectCount(); ++i) pManager->RemoveObjectStaticGeom(pScene->GetObjectAt(i));
        pScene->Release();
    }
    Object *AddCollider( GFXMesh *pMesh, const Vector3 &vAt )
    {
        Object *p = pScene->CreateObject(Object::kTypeShape | Object::kTypeCollider);
        p->GetTransform().SetTranslation(vAt, Transform::kGlobalSpace);
        // The place is brought up to date and the mesh attached before the static geom is created
        // from the object.
        p->Update(true);
        p->GetShapeAttributes()->CreateMeshInstance(pMesh);
        pManager->CreateObjectStaticGeom(p);
        return p;
    }
};

// ------------------------------------------------------------------------------------------------
// Frames

void BM_SceneDynamicsFrame( benchmark::State &state )
{
    const int n = int(state.range(0));
    SceneFixture s;
    // The floor reaches past the grid on all sides: with 1,000 boxes the last centres are at 46.5
    // and their edges at 47.
    MeshFixtures::MeshPtr pFloor = NewPlate(-2.0f, 50.0f);
    s.AddCollider(pFloor.get(), Vector3(0.0f));
    for (int i = 0; i < n; ++i)
    {
        Object *p = s.pScene->CreateObject(Object::kTypeDummy);
        p->GetTransform().SetTranslation(BoxPlace(i), Transform::kGlobalSpace);
        p->Update(true);
        p->CreateDYNController();
        DYNController &c = *p->GetDYNController();
        c.CreateBoxBody(Vector3(1.0f));
        c.EnableDynamics(true);
        c.EnableCollisions(true);
    }
    // One simulated second, the same number of steps as BareWorld runs, so both sides are timed on
    // boxes that have come to rest.
    for (int i = 0; i < 120; ++i) s.pManager->RunOneFrame(kStep);  // settled
    for (auto _ : state) s.pManager->RunOneFrame(kStep);
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_SceneDynamicsFrame)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same bodies and floor, the same contact rules, no controllers
struct BareWorld
{
    dWorldID pWorld = dWorldCreate();
    dSpaceID pSpace = dHashSpaceCreate(nullptr);
    dJointGroupID pGroup = dJointGroupCreate(0);
    // ODE keeps pointers to these two arrays instead of copying them, so they must stay unchanged
    // for as long as the mesh data is in use.
    std::vector<float> aVertices;
    std::vector<int> aIndices;
    dTriMeshDataID pData = dGeomTriMeshDataCreate();
    struct Surface { dReal fFriction = 1.0, fBounce = 0.0, fThreshold = 0.0, fSoftness = 0.00001; };
    // Each body stores a pointer to its element. The vector is sized once in the constructor and
    // must not grow afterwards.
    std::vector<Surface> aSurfaces;

    static void Near( void *pData, dGeomID g1, dGeomID g2 )
    {
        BareWorld &w = *static_cast<BareWorld *>(pData);
        dBodyID b1 = dGeomGetBody(g1), b2 = dGeomGetBody(g2);
        // Equal bodies covers two geoms of one body and also two geoms with no body. Bodies linked
        // by a joint other than a contact are skipped too; contact joints are excluded from that
        // test so that touching boxes still collide.
        if (b1 == b2 || (b1 && b2 && dAreConnectedExcluding(b1, b2, dJointTypeContact))) return;
        const Surface *p = b1 ? static_cast<const Surface *>(dBodyGetData(b1)) : nullptr, *q = b2 ? static_cast<const Surface *>(dBodyGetData(b2)) : nullptr;
        // The floor has no body and so no surface, and it borrows the box's. Both being null was
        // ruled out above, so after these two lines neither pointer is null.
        if (!p) p = q;
        if (!q) q = p;
        dContact a[16];
        // The stride is the whole dContact, because each contact geom is embedded in that larger
        // structure.
        const int n = dCollide(g1, g2, 16, &a[0].geom, sizeof(dContact));
        for (int i = 0; i < n; ++i)
        {
            a[i].surface = { };
            a[i].surface.mode = SceneDynamicsManager::kContactSurfaceMode;
            // The lower friction and bounce threshold win, and the higher bounce and softness.
            // With the default surfaces this gives 1, 0, 0 and 0.00001.
            a[i].surface.mu = std::min(p->fFriction, q->fFriction);
            a[i].surface.bounce = std::max(p->fBounce, q->fBounce);
            a[i].surface.bounce_vel = std::min(p->fThreshold, q->fThreshold);
            a[i].surface.soft_cfm = std::max(p->fSoftness, q->fSoftness);
            // A null body attaches the joint to the static world. Creating the joints in the group
            // lets Step discard them together.
            dJointAttach(dJointCreateContact(w.pWorld, w.pGroup, &a[i]), b1, b2);
        }
    }

    explicit BareWorld( int n ) : aSurfaces(size_t(n))
    {
        // These settings affect the bare side only, so a change here shifts the comparison with
        // the scene's frame.
        dWorldSetGravity(pWorld, 0, -9.81, 0);
        dWorldSetContactSurfaceLayer(pWorld, 0.001);
        dWorldSetERP(pWorld, 0.2);
        dWorldSetCFM(pWorld, 0.00001);
        dWorldSetQuickStepNumIterations(pWorld, 10);
        // The same corners and winding as NewPlate(-2, 50) gives the scene's floor; keep the two
        // alike.
        aVertices = { -2, 0, -2, 50, 0, -2, 50, 0, 50, -2, 0, 50 };
        aIndices = { 0, 2, 1, 0, 3, 2 };
        dGeomTriMeshDataBuildSingle(pData, aVertices.data(), 3 * sizeof(float), 4, aIndices.data(), 6, 3 * sizeof(int));
        dCreateTriMesh(pSpace, pData, nullptr, nullptr, nullptr);
        for (int i = 0; i < n; ++i)
        {
            dBodyID b = dBodyCreate(pWorld);
            dMass m;
            // The 75 is the total mass, not a density.
            dMassSetBoxTotal(&m, 75.0, 1.0, 1.0, 1.0);
            dBodySetMass(b, &m);
            dBodySetMaxAngularSpeed(b, 999.0);
            dBodySetData(b, &aSurfaces[size_t(i)]);
            const Vector3 p = BoxPlace(i);
            dBodySetPosition(b, p.x, p.y, p.z);
            // The geom follows the body it is attached to, so it needs no position of its own.
            dGeomSetBody(dCreateBox(pSpace, 1.0, 1.0, 1.0), b);
        }
        for (int i = 0; i < 120; ++i) Step();
    }
    ~BareWorld( )
    {
        // The space takes its geoms with it, and the mesh data goes last because the floor geom
        // refers to it.
        dJointGroupDestroy(pGroup);
        dSpaceDestroy(pSpace);
        dWorldDestroy(pWorld);
        dGeomTriMeshDataDestroy(pData);
    }
    void Step( )
    {
        // Near fills the joint group, the step solves those contacts, and emptying the group keeps
        // them from piling up into the next step.
        dSpaceCollide(pSpace, this, &Near);
        dWorldQuickStep(pWorld, kStep);
        dJointGroupEmpty(pGroup);
    }
};

void BM_Baseline_BareODEStep( benchmark::State &state )
{
    Start();
    BareWorld w(int(state.range(0)));
    for (auto _ : state) w.Step();
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Baseline_BareODEStep)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------------------------------------------
// Rays

std::vector<Ray3> RaysOver( int iSide )
{
    std::vector<Ray3> a;
    for (int i = 0; i < kRays; ++i)
    {
        // Picks a grid cell per ray: for i = 3 it is (1, 9) on the side of 10 and (21, 39) on the
        // side of 100. On the small grid the cells repeat after ten rays.
        const float x = float((i * 7) % iSide) + 0.1f, z = float((i * 13) % iSide) + 0.2f;
        // Halfway down, at y = 0, the ray is 0.25 in x and 0.1 in z from the cell's centre, inside
        // the plate's half width of 0.45, so each ray hits one plate.
        a.push_back(Ray3(Vector3(x, 10.0f, z), Vector3(x + 0.3f, -10.0f, z - 0.2f)));
    }
    return a;
}

void BM_SceneRayOnStaticGeoms( benchmark::State &state )
{
    // The side is the square root of both registered counts, which fills the grid exactly. A new
    // count needs its own side, or rays may fall on empty cells.
    const int n = int(state.range(0)), iSide = n >= 10000 ? 100 : 10;
    SceneFixture s;
    // Plates 0.9 wide at a spacing of 1 leave gaps of 0.1 and never overlap.
    MeshFixtures::MeshPtr pPlate = NewPlate(-0.45f, 0.45f);
    for (int i = 0; i < n; ++i) s.AddCollider(pPlate.get(), PlatePlace(i, iSide));
    const std::vector<Ray3> aRays = RaysOver(iSide);
    int64_t iHits = 0;
    for (auto _ : state)
        for (const Ray3 &r : aRays)
        {
            Object *pHit = nullptr;
            Vector3 vPoint, vNormal;
            float fDistance = 0.0f;
            unsigned char iSurface = 0;
            iHits += s.pManager->LaunchRayOnObjectStaticGeom(r, pHit, vPoint, vNormal, fDistance, iSurface);
        }
    benchmark::DoNotOptimize(iHits);
    state.SetItemsProcessed(int64_t(state.iterations()) * kRays);
}
BENCHMARK(BM_SceneRayOnStaticGeoms)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

struct BareRay
{
    dGeomID pRay = nullptr;
    dReal fBest = 0;
    dGeomID pBest = nullptr;
    static void Near( void *pData, dGeomID g1, dGeomID g2 )
    {
        BareRay &r = *static_cast<BareRay *>(pData);
        dContactGeom k;
        // For a ray, the contact depth is the distance from its origin, so the smallest depth is
        // the nearest hit. fBest starts at the ray's length.
        if (dCollide(g1, g2, 1, &k, sizeof(k)) > 0 && k.depth < r.fBest) { r.fBest = k.depth; r.pBest = g2; }
    }
};

void BM_Baseline_BareODERayCollide2( benchmark::State &state )
{
    Start();
    const int n = int(state.range(0)), iSide = n >= 10000 ? 100 : 10;
    dSpaceID pSpace = dHashSpaceCreate(nullptr), pRaySpace = dSimpleSpaceCreate(nullptr);
    // All the mesh data below points into these two arrays, so they must outlive the geoms.
    std::vector<float> v = { -0.45f, 0, -0.45f, 0.45f, 0, -0.45f, 0.45f, 0, 0.45f, -0.45f, 0, 0.45f };
    std::vector<int> idx = { 0, 2, 1, 0, 3, 2 };
    std::vector<dTriMeshDataID> aData;
    for (int i = 0; i < n; ++i)
    {
        dTriMeshDataID d = dGeomTriMeshDataCreate();
        dGeomTriMeshDataBuildSingle(d, v.data(), 3 * sizeof(float), 4, idx.data(), 6, 3 * sizeof(int));
        dGeomID g = dCreateTriMesh(pSpace, d, nullptr, nullptr, nullptr);
        const Vector3 p = PlatePlace(i, iSide);
        dGeomSetPosition(g, p.x, p.y, p.z);
        aData.push_back(d);
    }
    BareRay r;
    r.pRay = dCreateRay(pRaySpace, 0);
    // First contact off and closest hit on make the single contact requested per geom the nearest
    // one on that mesh. With culling off, either face counts.
    dGeomRaySetFirstContact(r.pRay, 0);
    dGeomRaySetBackfaceCull(r.pRay, 0);
    dGeomRaySetClosestHit(r.pRay, 1);
    const std::vector<Ray3> aRays = RaysOver(iSide);
    int64_t iHits = 0;
    for (auto _ : state)
        for (const Ray3 &o : aRays)
        {
            const Vector3 d = o.GetEndPoint() - o.GetOrigin();
            dGeomRaySet(r.pRay, o.GetOrigin().x, o.GetOrigin().y, o.GetOrigin().z, d.x, d.y, d.z);
            // dGeomRaySet normalises the direction, so the length has to be given separately.
            dGeomRaySetLength(r.pRay, o.GetLength());
            // Reset for each ray; otherwise an earlier, nearer hit would hide this ray's own.
            r.fBest = o.GetLength();
            r.pBest = nullptr;
            dSpaceCollide2(r.pRay, dGeomID(pSpace), &r, &BareRay::Near);
            iHits += r.pBest != nullptr;
        }
    benchmark::DoNotOptimize(iHits);
    state.SetItemsProcessed(int64_t(state.iterations()) * kRays);
    // Destroying the spaces destroys the plates and the ray in them, after which the mesh data is
    // no longer referred to.
    dSpaceDestroy(pSpace);
    dSpaceDestroy(pRaySpace);
    for (dTriMeshDataID d : aData) dGeomTriMeshDataDestroy(d);
}
BENCHMARK(BM_Baseline_BareODERayCollide2)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
