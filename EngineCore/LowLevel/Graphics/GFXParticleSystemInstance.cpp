/*
 * Runs one emitter: it owns the particles, places them in the world and moves them forward a step
 * at a time, on a worker or on the calling thread. RunOneFrame drives it all: it collects a
 * finished step from the working list into the front list, adds up the frame time, and starts the
 * next step from a snapshot made by PrepareStep. The flags bStepRequested and bStepFinished say
 * who may touch the working list. Calls that would disturb a running step either wait for it or,
 * for fields, queue their change until it is over.
 */
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemInstance.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleScene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleAttractorField.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystem.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemUpdater.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleVortexField.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace Corvane { namespace EngineCore {

namespace {

// A fixed number of samples keeps the cost of the box the same for ten particles as for thousands.
constexpr int kBoundingBoxSamples = 16;

// A face that moved outward takes its new place at once; one that moved inward goes only part of
// the way, so that the box estimated from a few random particles does not flicker.
float EaseMin( float fOld, float fNew, float f ) { return fNew < fOld ? fNew : fOld + f * (fNew - fOld); }
// With f = 0.25 and an old maximum of 10, a new one of 12 is taken at once, while a new one of 6
// gives 10 + 0.25 * (6 - 10) = 9. With f = 1 the new value is taken in both directions.
float EaseMax( float fOld, float fNew, float f ) { return fNew > fOld ? fNew : fOld + f * (fNew - fOld); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Lifetime

GFXParticleSystemInstance::GFXParticleSystemInstance( )
{
}

GFXParticleSystemInstance::~GFXParticleSystemInstance( )
{
    // The step works on this object's lists and snapshot, so it must have ended before anything is
    // freed.
    WaitForStep();
    DestroyParticleList();
    if (pParticleSystem) pParticleSystem->Release();
    pParticleSystem = nullptr;
    RemoveAllFields();
    for (GFXParticleField *p : aPendingFieldAdditions) p->Release();
    aPendingFieldAdditions.RemoveAll();
    aPendingFieldRemovals.RemoveAll();
}

// Polls once a millisecond and returns at once when no step is out or the step has finished. It
// does not collect the result: both flags stay set, and the caller decides whether the list is
// used or dropped. Calling it from the step itself would never return, since that step could not
// finish.
void GFXParticleSystemInstance::WaitForStep( ) const
{
    // Reading bStepFinished with acquire pairs with a release store at the end of the step, so
    // what the step wrote is visible once the loop ends.
    while (bStepRequested.load(std::memory_order_acquire) && !bStepFinished.load(std::memory_order_acquire))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void GFXParticleSystemInstance::SetParticleSystem( GFXParticleSystem *p )
{
    // Setting the same system again must not wait, nor restart an emitter that is already running.
    if (p == pParticleSystem) return;
    // A step on the worker reads only its snapshot; waiting keeps the hand-back simple and safe.
    WaitForStep();
    // The new reference is taken before the old one is dropped, so the new system cannot vanish if
    // the old one held the last reference to it. Null on either side is allowed; with a null
    // system the next RunOneFrame frees the lists.
    if (p) p->AddRef();
    if (pParticleSystem) pParticleSystem->Release();
    pParticleSystem = p;
    if (p && !p->UseSystemAutoStart())
    {
        // Both bits are needed: Reinit clears only the pending one, so the emitter is reset in the
        // next frame and still stays paused. A system with auto-start leaves iState alone, and an
        // earlier pause then remains.
        iState |= kStatePaused | kStateReinitPending;
        iAliveCount = 0;
    }
}

void GFXParticleSystemInstance::SetEmitterGenerationRate( float f )
{
    // The negated test sends NaN to 0 along with negative values; 1.7 becomes 1. The factor is
    // copied by PrepareStep, so a running step keeps the old one.
    fGenerationRateFactor = !(f > 0.0f) ? 0.0f : (f > 1.0f ? 1.0f : f);
}

// ---------------------------------------------------------------------------------------------
// Lists

bool GFXParticleSystemInstance::CreateParticleList( )
{
    const uint16_t n = pParticleSystem ? pParticleSystem->GetParticleMaxCount() : 0;
    // Clearing the capacity first means a failed allocation leaves it at 0 with no front list, and
    // RunOneFrame tries again in the next frame. The function does not free an earlier list, so
    // DestroyParticleList has to come before it.
    iCapacity = 0;
    GFXParticle *p = nullptr;
    if (n == 0 || !Memory::AllocArray(2u * n, p) || p == nullptr) return false;
    // Records are written before they are read; zeroing keeps a stray read defined.
    std::memset(static_cast<void *>(p), 0, sizeof(GFXParticle) * 2u * n);
    // Both lists share one block: with a maximum of 128 there are 256 records, and the working
    // list begins at record 128. Only pFrontList may be passed to FreeArray.
    pFrontList = p;
    pWorkingList = p + n;
    iCapacity = n;
    return true;
}

void GFXParticleSystemInstance::DestroyParticleList( )
{
    WaitForStep();
    // Drops a finished step that was not collected. If the flags stayed set, the next frame would
    // try to copy from a list that is gone. No step is running after the wait, so relaxed stores
    // are enough.
    bStepRequested.store(false, std::memory_order_relaxed);
    bStepFinished.store(false, std::memory_order_relaxed);
    if (pFrontList) Memory::FreeArray(pFrontList);
    pFrontList = nullptr;
    pWorkingList = nullptr;
    iCapacity = 0;
    iAliveCount = 0;
    iWorkingCount = 0;
}

// ---------------------------------------------------------------------------------------------
// Running

void GFXParticleSystemInstance::Reinit( )
{
    WaitForStep();
    fEmissionAccumulator = 0.0f;
    fElapsedTime = 0.0f;
    fStartTime = 0.0f;
    if (pParticleSystem)
    {
        fStartTime = pParticleSystem->GetParticleGenerationInitialDelay();
        // Identical emitters with nothing alive at start and no delay start apart.
        if (!(pParticleSystem->GetParticleInitialyAlive() + pParticleSystem->GetParticleGenerationInitialDelay() > 0.0f))
            fStartTime += Math::Rand(0.0f, 1.0f);
    }
    iAliveCount = 0;
    // A step may be finished but not yet collected here, with its flags still set. With the count
    // at 0 the next frame copies nothing, so particles from before the restart do not come back.
    iWorkingCount = 0;
    fFrameTimeAccumulator = 0.0f;
    bInitiallyAliveCreated = false;
    // Only the pending bit is cleared. A paused emitter is therefore reset but stays paused.
    iState &= uint16_t(~kStateReinitPending);
}

void GFXParticleSystemInstance::Stop( )
{
    // A running step hands back a list that the next frame's Reinit throws away; waiting for it
    // keeps the emptied front list and the step's counts in one state, as Reinit does.
    WaitForStep();
    // The next RunOneFrame does the reset, and the frames after it leave early because the emitter
    // is paused and empty. This differs from a pause alone, under which particles already alive go
    // on being stepped.
    iState |= kStatePaused | kStateReinitPending;
    iAliveCount = 0;
}

// Returns whether the front list holds particles, which is the state last collected and not that
// of a step still running. One call does at most one stage of setup: a frame that builds the lists
// or restarts the emitter returns without stepping, and its dt is not counted.
bool GFXParticleSystemInstance::RunOneFrame( float dt, const GFXParticleScene *pScene )
{
    if (pParticleSystem == nullptr)
    {
        DestroyParticleList();
        return iAliveCount != 0;
    }
    // Covers the first frame, a changed maximum and an allocation that failed before. The old list
    // has to go first, since its size no longer fits what a step may write.
    if (iCapacity != pParticleSystem->GetParticleMaxCount() || pFrontList == nullptr)
    {
        DestroyParticleList();
        if (!CreateParticleList()) return false;
        Reinit();
        return iAliveCount != 0;
    }
    if (iState & kStateReinitPending)
    {
        Reinit();
        return iAliveCount != 0;
    }
    if (bStepRequested.load(std::memory_order_relaxed) && bStepFinished.load(std::memory_order_acquire))
    {
        const bool bWasEmpty = iAliveCount == 0;
        // The records are copied rather than the pointers swapped, because pFrontList must stay
        // the start of the allocated block for DestroyParticleList to free it.
        std::memcpy(static_cast<void *>(pFrontList), pWorkingList, sizeof(GFXParticle) * iWorkingCount);
        iAliveCount = iWorkingCount;
        // For a list that was empty the old box means nothing, so 1 makes the new one count fully.
        // Otherwise dt is the easing fraction: at 0.016, a face moving inward covers 1.6 percent
        // of the way.
        UpdateBoundingBox(bWasEmpty ? 1.0f : dt);
        bStepRequested.store(false, std::memory_order_relaxed);
        bStepFinished.store(false, std::memory_order_relaxed);
    }
    // Time is added even while a step is running. If a step was pushed and the next two frames
    // last 16 and 17 ms, with the step finished by the second, the following step gets 33 ms.
    fFrameTimeAccumulator += dt;
    fElapsedTime += dt;
    // Still requested here means the step is running, so the working list, oStep and aStepFields
    // must not be touched.
    if (bStepRequested.load(std::memory_order_relaxed)) return iAliveCount != 0;

    FlushPendingFields();
    if ((iState & kStatePaused) && iAliveCount == 0)
    {
        // Clearing the time keeps a long pause from being delivered as one huge step when the
        // emitter resumes.
        fFrameTimeAccumulator = 0.0f;
        return false;
    }
    CopyFrontToWorking();
    PrepareStep(pScene);
    // The working list, the snapshot and both flags must be ready before the push, since the
    // worker may start right away. Clearing bStepFinished after the push could wipe out the
    // worker's signal, and the step would then never be collected.
    bStepFinished.store(false, std::memory_order_relaxed);
    bStepRequested.store(true, std::memory_order_relaxed);

    GFXParticleSystemUpdater *pUpdater = Kernel::GetInstance()->GetParticleSystemUpdater();
    // The snapshot's flags are used, so the choice of thread matches the settings the step will
    // run with.
    const bool bHere = (oStep.iFlags & (GFXParticleSystem::kFlagSynchronousUpdate | GFXParticleSystem::kFlagCollideColliders)) != 0;
    if (!bHere && pUpdater != nullptr)
    {
        // A refused job keeps its time: the next frame's step covers both frames.
        if (pUpdater->PushParticleSystem(this, fFrameTimeAccumulator, pScene)) fFrameTimeAccumulator = 0.0f;
        else bStepRequested.store(false, std::memory_order_relaxed);
        return iAliveCount != 0;
    }
    // Synchronous systems, collider systems and a kernel without updater step here.
    UpdateParticles(fFrameTimeAccumulator, pScene);
    // The step ran in this call, so its result is collected here too and both flags go back to
    // idle; the next frame neither waits for it nor copies it again.
    fFrameTimeAccumulator = 0.0f;
    std::memcpy(static_cast<void *>(pFrontList), pWorkingList, sizeof(GFXParticle) * iWorkingCount);
    iAliveCount = iWorkingCount;
    UpdateBoundingBox(dt);
    bStepRequested.store(false, std::memory_order_relaxed);
    bStepFinished.store(false, std::memory_order_relaxed);
    return iAliveCount != 0;
}

void GFXParticleSystemInstance::CopyFrontToWorking( )
{
    // The step changes the working list, while the front list keeps the last complete state for
    // readers on this thread.
    std::memcpy(static_cast<void *>(pWorkingList), pFrontList, sizeof(GFXParticle) * iAliveCount);
    iWorkingCount = iAliveCount;
}

// Copies what the step needs from the system, the instance, the parent and the fields into oStep
// and aStepFields. It may run only while no step is out, and RunOneFrame calls it after that
// check.
void GFXParticleSystemInstance::PrepareStep( const GFXParticleScene *pScene )
{
    const GFXParticleSystem *s = pParticleSystem;
    StepInput &o = oStep;
    o.iFlags                = s->GetFlags();
    o.iEmitterType          = s->GetEmitterType();
    o.fParam0               = s->GetEmitterParam(0);
    o.fParam1               = s->GetEmitterParam(1);
    // Equal to iCapacity at this point, because RunOneFrame has just compared the two. It is the
    // limit of records the working list can hold.
    o.iMaxCount             = s->GetParticleMaxCount();
    o.fInitiallyAlive       = s->GetParticleInitialyAlive();
    o.fGenerationRate       = s->GetParticleGenerationRate();
    o.fInitialSpeed         = s->GetParticleInitialSpeed();
    o.fInitialSpeedRandom   = s->GetParticleInitialSpeedRandom();
    o.fLifeTime             = s->GetParticleLifeTime();
    o.fLifeTimeRandom       = s->GetParticleLifeTimeRandom();
    o.fGravity              = s->GetParticleGravity();
    o.fGravityRandom        = s->GetParticleGravityRandom();
    o.fFriction             = s->GetParticleFriction();
    o.fRotationSpeed        = s->GetParticleRotationSpeed();
    o.fRotationSpeedRandom  = s->GetParticleRotationSpeedRandom();
    o.fCustomForceRandom    = s->GetParticleCustomForceRandom();
    o.fScaleRandom          = s->GetParticleScaleRandom();
    o.fTime1                = s->GetParticleTime1();
    o.fTime2                = s->GetParticleTime2();
    o.fSpeedFactor          = s->GetParticleInitialSpeedFactor();
    o.fScale                = s->GetParticleScale();
    o.fGenerationDuration   = s->GetParticleGenerationDuration();
    o.aColors[0] = s->GetParticleColor0(); o.aColors[1] = s->GetParticleColor1();
    o.aColors[2] = s->GetParticleColor2(); o.aColors[3] = s->GetParticleColor3();
    if (s->ModulateColorBySceneAmbient() && pScene != nullptr)
    {
        const GFXColor oAmbient = pScene->GetParticleAmbientColor();
        for (GFXColor &c : o.aColors) c = c * oAmbient;
    }
    o.aSizes[0] = s->GetParticleSize0(); o.aSizes[1] = s->GetParticleSize1();
    o.aSizes[2] = s->GetParticleSize2(); o.aSizes[3] = s->GetParticleSize3();
    o.bPaused               = (iState & kStatePaused) != 0;
    o.bRotationsEnabled     = AreRotationsEnabled();
    o.bHasParent            = pParentTransform != nullptr;
    o.bUseKillBox           = (iOptions & kOptionKillBox) != 0;
    o.bUseCustomForce       = (iOptions & kOptionCustomForce) != 0;
    o.fStartTime            = fStartTime;
    o.fElapsedTime          = fElapsedTime;
    o.fGenerationRateFactor = fGenerationRateFactor;
    o.fScaleFactor          = fScaleFactor;
    o.fLifeTimeFactor       = fLifeTimeFactor;
    o.fInitialSpeedFactor   = fInitialSpeedFactor;
    o.vEmitterPosition      = vEmitterPosition;
    o.qEmitterOrientation   = qEmitterOrientation;
    o.oKillBox              = oKillBox;
    o.vCustomForce          = vCustomForce;
    o.pParentTransform      = pParentTransform;
    if (pParentTransform != nullptr)
    {
        // The transform's effect as origin and axes, so that the worker never reads the object.
        const Transform &t = *pParentTransform;
        // The image of the zero point gives the origin and the images of the three unit vectors
        // give the axes. A local point (2, 0, 1) then lands at origin + 2 * vX + vZ, without
        // another call to the transform.
        Vector3 v(0.0f, 0.0f, 0.0f);
        t.LocalToGlobal(v, true, true, true, true);
        o.oParentFull.vOrigin = v;
        const Vector3 aAxes[3] = { Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f) };
        Vector3 *aFull[3] = { &o.oParentFull.vX, &o.oParentFull.vY, &o.oParentFull.vZ };
        Vector3 *aRotation[3] = { &o.oParentRotationShear.vX, &o.oParentRotationShear.vY, &o.oParentRotationShear.vZ };
        for (int i = 0; i < 3; ++i)
        {
            Vector3 a = aAxes[i], b = aAxes[i];
            // The axes are directions, so the first switch is off and the parent's position stays
            // out of them. The second set also turns off the third switch and fills
            // oParentRotationShear, whose origin is therefore zero.
            t.LocalToGlobal(a, false, true, true, true);
            t.LocalToGlobal(b, false, true, false, true);
            *aFull[i] = a;
            *aRotation[i] = b;
        }
        o.oParentRotationShear.vOrigin = Vector3(0.0f, 0.0f, 0.0f);
    }

    // Active fields, in the space the particles live in
    const bool bObjectSpace = (o.iFlags & GFXParticleSystem::kFlagObjectTransform) && o.bHasParent;
    // Rebuilt for each step as plain values, so the step needs no field objects, and a field's new
    // strength or position takes effect with the next step.
    aStepFields.RemoveAll(false);
    for (const GFXParticleField *f : aFields)
    {
        if (!(f->GetFlags() & GFXParticleField::kFlagActive)) continue;
        // Zeroing the entry leaves the vortex values at 0 for an attractor, which sets only kind,
        // strength and point.
        StepField x = { };
        x.iKind = f->GetKind();
        x.fStrength = f->GetStrength();
        if (x.iKind == GFXParticleField::kKindAttractor)
        {
            const GFXParticleAttractorField *a = static_cast<const GFXParticleAttractorField *>(f);
            if (a->GetShape() != GFXParticleAttractorField::kShapePoint) continue;   // only points attract
            x.vPoint = bObjectSpace ? a->GetLocalVectorA() : a->GetGlobalVectorA();
        }
        else if (x.iKind == GFXParticleField::kKindVortex)
        {
            const GFXParticleVortexField *w = static_cast<const GFXParticleVortexField *>(f);
            x.vPoint = bObjectSpace ? w->GetLocalPosition() : w->GetGlobalPosition();
            x.vAxis  = bObjectSpace ? w->GetLocalDirection() : w->GetGlobalDirection();
            x.fRadialPull = w->GetRadialPull();     x.fRadialPullDamping = w->GetRadialPullDamping();
            x.fAxialDrop = w->GetAxialDrop();       x.fAxialDropDamping = w->GetAxialDropDamping();
            x.fOrbitalSpeed = w->GetOrbitalSpeed(); x.fOrbitalSpeedDamping = w->GetOrbitalSpeedDamping();
        }
        else continue;
        aStepFields.Add(x);
    }
}

// Estimates the box from a few particles and eases it towards the new estimate by f, from 0 to 1.
// It reads the front list and the live transform, so it belongs on the main thread.
void GFXParticleSystemInstance::UpdateBoundingBox( float f )
{
    const GFXParticleSystem *s = pParticleSystem;
    if (iAliveCount == 0 || pFrontList == nullptr || s == nullptr)
    {
        // With nothing alive the box shrinks to the emitter's position, taken through the parent
        // if there is one.
        Vector3 e = vEmitterPosition;
        if (pParentTransform) pParentTransform->LocalToGlobal(e, true, true, true, true);
        oBoundingBox = Box(e, e);
        return;
    }
    const bool bConvert = s->UseSystemObjectTransform() && pParentTransform != nullptr;
    auto Position = [&]( uint32_t i )
    {
        Vector3 p = pFrontList[i].vPosition;
        if (bConvert) pParentTransform->LocalToGlobal(p, true, true, true, true);
        return p;
    };
    Box n(Position(0), Position(0));
    for (int k = 0; k < kBoundingBoxSamples; ++k)
    {
        // Record 0 already seeds the box, so the draw starts at 1. With a single particle the
        // range is reversed, and the min below brings the index back to 0. The test for r above
        // zero avoids converting a negative float to unsigned, which is undefined.
        const float r = Math::Rand(1.0f, float(iAliveCount - 1));
        const uint32_t i = std::min<uint32_t>(r > 0.0f ? uint32_t(r) : 0u, iAliveCount - 1u);
        n.Extend(Position(i));
    }
    const float fLargest = std::max(std::max(s->GetParticleSize0(), s->GetParticleSize1()), std::max(s->GetParticleSize2(), s->GetParticleSize3()));
    // Positions are centres, so the box grows by a margin based on the largest size a particle may
    // reach. With scale, factor and largest size all 1, it grows by 1.44 on each side.
    const float fMargin = s->GetParticleScale() * 1.44f * fScaleFactor * fLargest;
    n.min -= fMargin;
    n.max += fMargin;
    Box &b = oBoundingBox;
    b.min = Vector3(EaseMin(b.min.x, n.min.x, f), EaseMin(b.min.y, n.min.y, f), EaseMin(b.min.z, n.min.z, f));
    b.max = Vector3(EaseMax(b.max.x, n.max.x, f), EaseMax(b.max.y, n.max.y, f), EaseMax(b.max.z, n.max.z, f));
}

// ---------------------------------------------------------------------------------------------
// Fields

void GFXParticleSystemInstance::AddField( GFXParticleField *p )
{
    if (p == nullptr) return;
    if (bStepRequested.load(std::memory_order_relaxed) && !bStepFinished.load(std::memory_order_acquire))
    {
        if (aPendingFieldRemovals.Remove(p)) return;
        // The queue takes a reference only if the pointer was really stored, so a failed Add
        // leaves nothing to release.
        if (aPendingFieldAdditions.Add(p) != Array<GFXParticleField *, kMemDefault>::kInvalidIndex) p->AddRef();
        return;
    }
    if (aFields.AddIfNotPresent(p)) p->AddRef();
}

void GFXParticleSystemInstance::RemoveField( GFXParticleField *p )
{
    if (p == nullptr) return;
    if (bStepRequested.load(std::memory_order_relaxed) && !bStepFinished.load(std::memory_order_acquire))
    {
        if (aPendingFieldAdditions.Remove(p)) { p->Release(); return; }
        // No reference is taken: the one held by aFields keeps the field alive until the flush. A
        // removal queued twice is harmless, as the second finds nothing and releases nothing.
        aPendingFieldRemovals.Add(p);
        return;
    }
    if (aFields.Remove(p)) p->Release();
}

void GFXParticleSystemInstance::FlushPendingFields( )
{
    // A queued reference passes on to aFields. If the field is already there, or cannot be stored,
    // the reference is given back, so aFields holds exactly one per entry. No field waits in both
    // queues, since each call looks in the opposite queue first.
    for (GFXParticleField *p : aPendingFieldAdditions)
        if (aFields.Contains(p) || aFields.Add(p) == Array<GFXParticleField *, kMemDefault>::kInvalidIndex) p->Release();
    for (GFXParticleField *p : aPendingFieldRemovals)
        if (aFields.Remove(p)) p->Release();
    aPendingFieldAdditions.RemoveAll();
    aPendingFieldRemovals.RemoveAll();
}

void GFXParticleSystemInstance::RemoveAllFields( )
{
    // Flushing first moves the queued references into aFields or releases them, so the single loop
    // below returns all that remain. No step may be running at this point.
    FlushPendingFields();
    for (GFXParticleField *p : aFields) p->Release();
    aFields.RemoveAll();
}

// ---------------------------------------------------------------------------------------------
// Record and references

bool GFXParticleSystemInstance::Load( File &f )
{
    if (!f.TryBeginReadSection()) return false;
    unsigned char iVersion = 0;
    f >> iVersion;
    String sName;
    bool bFound = false;
    if (!f.HasReadError() && f.GetBoundedString(sName) && !sName.IsEmpty())
    {
        String sFull = Kernel::GetInstance()->GetPackName();
        sFull += sName;
        ResourceFactory *pFactory = Resource::GetFactory();
        // Without a factory the result is null, and loading goes on to the placement; an instance
        // keeps the system it had when none is found.
        Resource *p = pFactory ? pFactory->GetResource(Resource::kTypeParticleSystem, sFull) : nullptr;
        if (p != nullptr && p->GetType() == Resource::kTypeParticleSystem)
        {
            SetParticleSystem(static_cast<GFXParticleSystem *>(p));
            bFound = true;
        }
        // The reference from the factory is returned in each case, also for a resource of the
        // wrong type. SetParticleSystem has taken its own by then.
        if (p != nullptr) p->Release();
    }
    // The placement is kept only when read whole.
    Vector3 vPosition;
    Quaternion qOrientation;
    f >> vPosition >> qOrientation;
    const bool bWhole = !f.HasReadError();
    if (bWhole)
    {
        vEmitterPosition = vPosition;
        qEmitterOrientation = qOrientation;
    }
    // Reached after good and bad reads alike, so a section that was opened is also closed.
    f.EndReadSection();
    // False does not mean nothing changed: the system may have been set while the placement
    // failed, or the other way round.
    return bFound && bWhole;
}

bool GFXParticleSystemInstance::Save( File &f ) const
{
    // Owners save only instances with a system; one without gets an empty name and stays readable.
    if (!f.BeginWriteSection()) return false;
    // The order must match Load: version byte, name, position, orientation. After an empty name
    // Load still restores the placement but returns false.
    f << (unsigned char)1 << (pParticleSystem ? pParticleSystem->GetNameForSave() : String()) << vEmitterPosition << qEmitterOrientation;
    f.EndWriteSection();
    return true;
}

bool GFXParticleSystemInstance::SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aRefs, bool bOnlyModified ) const
{
    if (pParticleSystem == nullptr) return false;
    bool bAdded = false;
    if ((eType == Resource::kTypeParticleSystem || uint32_t(eType) == 0x7FFFFFFFu) && (!bOnlyModified || pParticleSystem->HasBeenModified()))
    {
        const ResourceRef oRef(uint8_t(Resource::kTypeParticleSystem), pParticleSystem->GetName());
        // The result tells whether the list grew, so a reference that was already present does not
        // count.
        if (aRefs.AddIfNotPresent(oRef)) bAdded = true;
    }
    // Asked even when the system itself was not listed, because something it refers to may match
    // the type or be modified while the system is not.
    if (pParticleSystem->SearchReferencedResources(eType, aRefs, bOnlyModified, false)) bAdded = true;
    return bAdded;
}

}} // namespace Corvane::EngineCore
