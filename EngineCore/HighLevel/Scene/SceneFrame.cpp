/*
 * Runs the scene for one frame and reports which sensors touch. A frame moves the dynamics first,
 * then walks the objects, switching on or off those whose activation depends on the camera and
 * running the active ones. The walk also gathers the objects with active sensors, so the sensor
 * step has to follow it: it sweeps them, tests them pair by pair and sends begin, continue and end
 * messages from a table of pairs that outlives the frame. While the scene is paused, object
 * messages are put aside and sound alone goes on.
 */
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIHandler.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/HighLevel/Scene/SceneSoundManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Frustum.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"

#include <algorithm>
#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

// Passed as the frame ID, this skips the once-per-frame check in RunOneFrame and leaves
// iLastFrameID as it was.
constexpr uint32_t kAnyFrame        = 0xFFFFFFFFu;
// In the camera walk an object with none of these flags is simply kept active, unless it is marked
// never active. One with distance clipping alone stays active too, but takes the branch that
// updates its clipping.
constexpr uint32_t kActivationFlags = Object::kStatusDistanceAutoActivation | Object::kStatusFrustumAutoActivation | Object::kStatusDistanceClipping;
constexpr uint32_t kPairIDMask      = 0x807FFFFFu;                  // the ID bits a pair key keeps
constexpr uint32_t kPairLostIDBits  = 0x7F800000u;                  // where the sensor IDs go instead
constexpr uint8_t  kSensorTypeScene = 2;                            // the sensors the scene tests

// The state of a pair decides its messages: 3 sends begin and continue, 2 sends continue, 1 sends
// end. SendSensorEvents compares with >=, so the order of the values matters. After sending, 3 and
// 2 both drop to 1, and the next frame's test must lift that to 2 or the pair ends. Sensors that
// touch in frames 1 and 2 but not in 3 are sent as 3, 2 and 1, and then the entry is removed.
constexpr signed char kPairBegan    = 3;
constexpr signed char kPairGoesOn   = 2;
constexpr signed char kPairSeen     = 1;

// A different value alters the speed of the walk, not which objects run.
constexpr uint32_t kPrefetchAhead   = 24;                            // objects

void PrefetchForActivation( const Object *p )
{
    __builtin_prefetch(&p->GetBoundingSphere());
}

// The float distance from the squared one decides: one square root, cheaper in a long walk than
// settling most cases on the squares in double.
bool IsDistanceBelow( float s, float t )
{
    // The comparison is strict: an object exactly at its threshold does not count as below it.
    return std::sqrt(s) < t;
}

MessageManager *CurrentMessageManager( )
{
    // Null without a current game; callers then skip the backup, the restore or the whole sensor
    // step.
    const Game *pGame = Kernel::GetInstance()->GetCurrentGame();
    return pGame ? pGame->GetMessageManager() : nullptr;
}

uint32_t PairHalf( uint32_t iObjectID, uint8_t iSensorID )
{
    // The mask clears bits 23 to 30, so the 8-bit sensor ID fits there without reaching bit 31.
    // Object 5 with sensor 2 gives 5 | (2 << 23) = 0x01000005.
    return (iObjectID & kPairIDMask) | (uint32_t(iSensorID) << 23);
}

uint64_t PairKey( uint32_t iA, uint8_t sA, uint32_t iB, uint8_t sB )
{
    // The smaller masked object ID goes high (unsigned comparison)
    const uint32_t a = PairHalf(iA, sA), b = PairHalf(iB, sB);
    // The order rests on the object IDs, not on the halves, so two sensors of different objects
    // get one key whichever comes first. Object 5 with sensor 2 and object 9 with sensor 1 give
    // the halves 0x01000005 and 0x00800009; 5 is below 9, so the key is 0x0100000500800009,
    // although its high half is the larger number.
    return (iA & kPairIDMask) <= (iB & kPairIDMask) ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}

// Sphere of one object's sensor against the box of another's, in the box object's frame
bool SphereTouchesBox( const Sphere &oSphere, const Object &oBoxObject, const Box &oLocalBox )
{
    const Transform &t = oBoxObject.GetTransform();
    // The stored rotation turns a global vector into the object's frame. No scale is applied, so
    // the radius keeps its global length and the box must come in already scaled.
    const Vector3 c = t.GetRotation(Transform::kGlobalSpace).TransformVector(oSphere.GetCenter() - t.GetTranslation(Transform::kGlobalSpace));
    return oLocalBox.IntersectsSphere(Sphere(c, oSphere.GetRadius()));
}

void OrientedBox( const Object &o, const Box &oLocalBox, float afHalf[3], float afCentre[3], float afAxes[9] )
{
    const Transform &t = o.GetTransform();
    // The box is already scaled: its centre takes only the rotation and translation to global space.
    Quaternion q = t.GetRotation(Transform::kGlobalSpace);
    // Negating w gives the inverse rotation, because q and -q turn vectors alike. The stored
    // rotation goes from global to local, as SphereTouchesBox uses it, and the centre has to go
    // the other way.
    q.w = -q.w;
    const Vector3 c = t.GetTranslation(Transform::kGlobalSpace) + q.TransformVector(oLocalBox.GetCenter());
    const Vector3 h = oLocalBox.GetSize() * 0.5f;
    const Vector3 aAxes[3] = { t.GetXAxis(Transform::kGlobalSpace), t.GetYAxis(Transform::kGlobalSpace), t.GetZAxis(Transform::kGlobalSpace) };
    for (int k = 0; k < 3; ++k)
    {
        // afAxes holds the axes one after another: x in 0 to 2, y in 3 to 5, z in 6 to 8.
        afHalf[k] = h[k];
        afCentre[k] = c[k];
        afAxes[k * 3 + 0] = aAxes[k].x;
        afAxes[k * 3 + 1] = aAxes[k].y;
        afAxes[k * 3 + 2] = aAxes[k].z;
    }
}

bool SensorsOverlap( const Object &a, const ObjectSensorAttributes &sa, uint32_t i, const Object &b, const ObjectSensorAttributes &sb, uint32_t j )
{
    // The mixed cases share SphereTouchesBox, which must be given the owner of the box, since the
    // test happens in that object's frame. A shape that is neither sphere nor box overlaps
    // nothing.
    const uint8_t ta = sa.GetSensorShapeTypeAt(i), tb = sb.GetSensorShapeTypeAt(j);
    using S = ObjectSensorAttributes;
    if (ta == S::kShapeSphere && tb == S::kShapeSphere) return sa.GetSensorSphereAt(i).Intersect(sb.GetSensorSphereAt(j));
    if (ta == S::kShapeSphere && tb == S::kShapeBox)    return SphereTouchesBox(sa.GetSensorSphereAt(i), b, sb.GetSensorLocalBoxScaledAt(j));
    if (ta == S::kShapeBox && tb == S::kShapeSphere)    return SphereTouchesBox(sb.GetSensorSphereAt(j), a, sa.GetSensorLocalBoxScaledAt(i));
    if (ta == S::kShapeBox && tb == S::kShapeBox)
    {
        float hA[3], cA[3], xA[9], hB[3], cB[3], xB[9];
        OrientedBox(a, sa.GetSensorLocalBoxScaledAt(i), hA, cA, xA);
        OrientedBox(b, sb.GetSensorLocalBoxScaledAt(j), hB, cB, xB);
        return Math::TestOBBIntersection(hA, cA, xA, hB, cB, xB);
    }
    return false;
}

bool SensorTakesPart( const ObjectSensorAttributes &s, uint32_t i )
{
    return s.IsSensorActiveAt(i) && s.GetSensorTypeAt(i) == kSensorTypeScene;
}

// The three sensor events of one side of a pair, to every enabled instance whose model handles them
void SendSensorEvents( MessageManager &m, Object *pTarget, uint8_t iOwnSensor, const Object *pOther, uint8_t iOtherSensor, signed char iState )
{
    // pTarget is null when UpdateSensors finds no object for an ID in the key. The other side is
    // still told, with pOther null.
    if (pTarget == nullptr || !pTarget->HasAIController()) return;
    AIController *pController = pTarget->GetAIController();
    if (pController == nullptr) return;
    static const String sBegin("onSensorCollisionBegin"), sGoesOn("onSensorCollision"), sEnd("onSensorCollisionEnd");
    for (uint32_t i = 0; i < pController->GetAIInstanceCount(); ++i)
    {
        AIInstance *pInstance = pController->GetAIInstanceAt(i);
        AIModel *pModel = pInstance ? pInstance->GetModel() : nullptr;
        if (pModel == nullptr || !pInstance->IsEnabled()) continue;
        const auto Send = [&]( const String &sHandler )
        {
            // The handler is looked up before the first push, so a model without it leaves no
            // arguments behind that no send would use.
            const AIHandler *pHandler = pModel->GetHandler(sHandler);
            if (pHandler == nullptr || pHandler->IsCustom()) return;
            m.PushMessageArgument(sHandler);
            m.PushMessageArgument(float(iOwnSensor));
            m.PushMessageArgument(pOther);
            m.PushMessageArgument(float(iOtherSensor));
            m.SendAIMessage(pTarget, pModel->GetLuaName().GetSafeBuffer(), MessageManager::kTypeObjectHandler);
        };
        // A new pair passes both tests and sends begin, then continue, in the same frame. State 1
        // falls to the else and sends end.
        if (iState == kPairBegan) Send(sBegin);
        if (iState >= kPairGoesOn) Send(sGoesOn);
        else Send(sEnd);
    }
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Pause

void Scene::SetPaused( bool b )
{
    // Without this test, pausing twice would set the pending flag again, and the next paused frame
    // would back up into oPauseBackup a second time.
    if (b == IsPaused()) return;
    if (b)
    {
        iStateFlags |= kStatePaused | kStatePauseBackupPending;
        return;
    }
    iStateFlags &= ~(kStatePaused | kStatePauseBackupPending);
    if (MessageManager *m = CurrentMessageManager()) m->RestoreObjectAIMessages(oPauseBackup);
}

// ------------------------------------------------------------------------------------------------
// Frame

bool Scene::RunOneFrame( float dt, uint32_t iFrame )
{
    if (iFrame != kAnyFrame)
    {
        // A second call with the same frame ID stops here, so a scene reached twice in one frame
        // advances once.
        if (iFrame == iLastFrameID) return true;
        iLastFrameID = iFrame;
    }
    if (Kernel::GetInstance()->WillShutdown()) return true;

    if (IsPaused())
    {
        // The first paused frame holds the object messages of every scene until the resume.
        if (iStateFlags & kStatePauseBackupPending)
        {
            if (MessageManager *m = CurrentMessageManager()) m->BackupObjectAIMessages(oPauseBackup);
            iStateFlags &= ~kStatePauseBackupPending;
        }
    }
    else
    {
        if (pDynamicsManager) pDynamicsManager->RunOneFrame(dt);
        // Emptied before the walk, which refills it through CollectActiveSensor for UpdateSensors
        // below.
        aActiveSensors.RemoveAll(false);
        if (pActiveCamera) RunObjectsSeenFrom(pActiveCamera, dt);
        else RunObjectsWithoutCamera(dt);
        // Once the cursor has reached the crossfade time, the fade is over and is no longer
        // advanced.
        if (fColorGradingLUTCrossfadeTime > fColorGradingLUTCrossfadeCursor) AdvanceColorGradingLUTCrossfade(dt);
        UpdateSensors();
        UpdateOcean(dt);
    }
    if (pSoundManager) pSoundManager->RunOneFrame(dt);
    return true;
}

// Called once an object is done for the frame, so the active bit and the sensor states are those
// its run left behind. The camera is the exception: it is collected during the walk and runs after
// it.
void Scene::CollectActiveSensor( Object *p )
{
    if (!(p->GetType() & Object::kTypeSensor) || !p->IsActive()) return;
    const ObjectSensorAttributes *s = p->GetSensorAttributes();
    if (s && s->HasAtLeastOneActiveSensor()) aActiveSensors.Add(p);
}

void Scene::RunObjectsSeenFrom( Object *pCamera, float dt )
{
    // Scripts run during the walk may drop other references to the camera; this one keeps it alive
    // for the calls after the loop.
    pCamera->AddRef();
    // Read once, so distances are measured from where the camera stood at the start, even if a
    // script moves it during the walk.
    const Vector3 P = pCamera->GetTransform().GetTranslation(Transform::kGlobalSpace);
    const ObjectCameraAttributes *pCameraAttributes = pCamera->GetCameraAttributes();
    const Frustum *pFrustum = pCameraAttributes ? &pCameraAttributes->GetFrustum() : nullptr;

    // The count is read at every step: objects created while objects run join the walk.
    for (uint32_t i = 0; i < aObjects.GetCount(); ++i)
    {
        // The walk reads the first line of each object (state, flags, bounding sphere): fetch it a
        // few objects ahead, so that the loads overlap instead of following one another.
        if (i + kPrefetchAhead < aObjects.GetCount()) PrefetchForActivation(*aObjects.GetAt(i + kPrefetchAhead));
        Object *p = *aObjects.GetAt(i);
        if (p->IsToBeDeleted()) continue;
        // Most objects of a large scene are inactive ones activated by distance alone, still too far:
        // they change nothing and run nothing (the camera too, whose sensor counts only when active).
        if (!p->IsActive() && (p->GetStatusFlags() & (Object::kStatusNeverActive | kActivationFlags)) == Object::kStatusDistanceAutoActivation &&
            !IsDistanceBelow(p->GetBoundingSphere().GetCenter().SqrDistTo(P), p->GetDistanceAutoActivationThresholdIn()))
            continue;
        if (p == pCamera)
        {
            CollectActiveSensor(p);
            continue;
        }
        const uint32_t iStatus = p->GetStatusFlags();
        const bool bWasActive = p->IsActive();
        bool bActive = true;
        if (iStatus & Object::kStatusNeverActive)
        {
            // A never-active object is forced off, but its distance clipping still follows the
            // camera.
            bActive = false;
            p->SetActive(false);
            if (iStatus & Object::kStatusDistanceClipping) p->UpdateDistanceClipping(p->GetBoundingSphere().GetCenter().DistTo(P), dt);
        }
        else if (iStatus & kActivationFlags)
        {
            const float s = p->GetBoundingSphere().GetCenter().SqrDistTo(P);
            // A camera without camera attributes has no frustum, and the object then counts as
            // visible.
            const bool bVisible = (iStatus & Object::kStatusFrustumAutoActivation) && pFrustum ? p->IsInFrustum(*pFrustum) : true;
            // Two thresholds keep an object near the limit from switching back and forth. With 50
            // for in and 60 for out, an object at distance 55 stays inactive if it was inactive
            // and active if it was active. With the frustum flag set as well, both tests must
            // pass.
            if (iStatus & Object::kStatusDistanceAutoActivation)
                bActive = bVisible && IsDistanceBelow(s, bWasActive ? p->GetDistanceAutoActivationThresholdOut() : p->GetDistanceAutoActivationThresholdIn());
            else bActive = bVisible;
            if (bActive != bWasActive) p->SetActive(bActive);      // an unchanged line stays clean
            if (iStatus & Object::kStatusDistanceClipping) p->UpdateDistanceClipping(std::sqrt(s), dt);
        }
        else p->SetActive(true);

        // The reference only guards the calls that may run scripts; an object that changes state
        // or runs nothing needs none.
        if (bActive == bWasActive && !(bActive && p->IsRunnable()))
        {
            if (p->GetType() & Object::kTypeSensor) CollectActiveSensor(p);
            continue;
        }
        p->AddRef();
        // The active bit has already changed when these hooks run, and OnActivate comes ahead of
        // the object's first frame.
        if (bActive && !bWasActive) p->OnActivate();
        else if (!bActive && bWasActive) p->OnDeactivate();
        if (bActive && p->IsRunnable()) p->RunOneFrame(dt, pCamera);
        CollectActiveSensor(p);
        p->Release();
    }

    // The camera runs last, whatever its active bit, and finds the sector it stands in.
    pCamera->RunOneFrame(dt, nullptr);
    // These follow the camera's own run, which may move it, so that the sector matches this
    // frame's position.
    pCamera->UpdateTopLevelParent(true);
    UpdateObjectSector(pCamera);
    pCamera->Release();
}

void Scene::RunObjectsWithoutCamera( float dt )
{
    // Without a camera there is nothing to measure distance or visibility from, so the activation
    // flags are ignored and an object is active unless marked never active.
    for (uint32_t i = 0; i < aObjects.GetCount(); ++i)
    {
        Object *p = *aObjects.GetAt(i);
        if (p->IsToBeDeleted()) continue;
        const bool bWasActive = p->IsActive();
        const bool bActive = !p->IsNeverActive();
        p->SetActive(bActive);
        p->AddRef();
        if (bActive && !bWasActive) p->OnActivate();
        else if (!bActive && bWasActive) p->OnDeactivate();
        if (bActive) p->RunOneFrame(dt, nullptr);
        CollectActiveSensor(p);
        p->Release();
    }
}

// ------------------------------------------------------------------------------------------------
// Sensors

void Scene::UpdateSensors( )
{
    MessageManager *m = CurrentMessageManager();
    // Without a message manager the pair table stays untouched: open pairs neither go on nor end
    // until there is one again.
    if (m == nullptr) return;

    // Broad phase: sweep along the distance to the origin. Ties are ordered by object ID so that
    // runs repeat.
    aSensorSweep.RemoveAll(false);
    for (Object *p : aActiveSensors)
    {
        // The interval spans the distances to the origin found within the bounding sphere. Spheres
        // that meet have intervals that meet, so skipping separate intervals loses no contact. The
        // reverse does not hold, hence the finer tests below.
        const float fCentre = p->GetBoundingSphereCenterDistToOrigin(), fRadius = p->GetBoundingSphere().GetRadius();
        aSensorSweep.Add(SensorSweepEntry{ fCentre - fRadius, fCentre + fRadius, p->GetID(), p });
        if ((p->GetID() & kPairLostIDBits) && !bWarnedSensorPairAliasing)
        {
            bWarnedSensorPairAliasing = true;
            Log::WarningF(0, "Scene '%s': sensor object ID 0x%08X uses bits 23 to 30, which sensor pairs do not tell apart",
                          sName.GetSafeBuffer(), p->GetID());
        }
    }
    std::sort(aSensorSweep.begin(), aSensorSweep.end(), []( const SensorSweepEntry &a, const SensorSweepEntry &b )
    {
        return a.fStart < b.fStart || (!(b.fStart < a.fStart) && a.iID < b.iID);
    });
    const uint32_t n = aSensorSweep.GetCount();
    for (uint32_t i = 0; i < n; ++i)
    {
        const SensorSweepEntry &ei = aSensorSweep[i];
        for (uint32_t j = i + 1; j < n; ++j)
        {
            const SensorSweepEntry &ej = aSensorSweep[j];
            // Entries are sorted by start, so once one begins past the end of ei, the later ones
            // do too. Distance 10 with radius 2 covers 8 to 12, distance 15 with radius 1 covers
            // 14 to 16: 12 < 14 ends the inner loop.
            if (ei.fEnd < ej.fStart) break;
            Object *a = ei.pObject, *b = ej.pObject;
            // Events go to AI controllers, so a pair with none has nobody to tell.
            if (!a->HasAIController() && !b->HasAIController()) continue;
            if (pSectorManager && !pSectorManager->AreSectorsOverlapping(a->GetSector(), b->GetSector())) continue;
            if (!a->GetBoundingBox().Intersects(b->GetBoundingBox())) continue;
            TestSensorPair(a, b);
        }
    }

    // Events, in key order; a pair not confirmed this frame ends
    for (uint32_t i = 0; i < aSensorPairs.GetCount(); )
    {
        const uint64_t iKey = *aSensorPairs.GetKeyAt(i);
        const signed char iState = *aSensorPairs.GetAt(i);
        const uint32_t hi = uint32_t(iKey >> 32), lo = uint32_t(iKey);
        Object *a = GetObjectWithID(hi & kPairIDMask), *b = GetObjectWithID(lo & kPairIDMask);
        // Undoes PairHalf: 0x01000005 gives back object 5 and sensor 2.
        const uint8_t sA = uint8_t((hi >> 23) & 0xFF), sB = uint8_t((lo >> 23) & 0xFF);
        SendSensorEvents(*m, a, sA, b, sB, iState);
        SendSensorEvents(*m, b, sB, a, sA, iState);
        // Sending never changes the table: the index still holds this entry.
        if (iState == kPairBegan || iState == kPairGoesOn)
        {
            // The index moves on just for an entry that is kept; removing one brings the next
            // entry to i.
            aSensorPairs.SetAt(i, kPairSeen);
            ++i;
        }
        else aSensorPairs.RemoveAt(i);
    }
}

void Scene::TestSensorPair( Object *a, Object *b )
{
    const ObjectSensorAttributes *sa = a->GetSensorAttributes(), *sb = b->GetSensorAttributes();
    if (sa == nullptr || sb == nullptr) return;
    for (uint32_t i = 0; i < sa->GetSensorCount(); ++i)
    {
        if (!SensorTakesPart(*sa, i)) continue;
        for (uint32_t j = 0; j < sb->GetSensorCount(); ++j)
        {
            if (!SensorTakesPart(*sb, j)) continue;
            const uint16_t ca = sa->GetSensorCollisionCategoryAt(i).GetBits(), ma = sa->GetSensorCollisionMaskAt(i).GetBits();
            const uint16_t cb = sb->GetSensorCollisionCategoryAt(j).GetBits(), mb = sb->GetSensorCollisionMaskAt(j).GetBits();
            // Both sides must accept each other. Category 1 with mask 2 against category 2 with
            // mask 1 passes, as 1 & 1 and 2 & 2 are both set; give the second one mask 4 and 1 & 4
            // is 0, so the pair is skipped.
            if (!(ca & mb) || !(ma & cb)) continue;
            if (!SensorsOverlap(*a, *sa, i, *b, *sb, j)) continue;
            const uint64_t iKey = PairKey(a->GetID(), sa->GetSensorIDAt(i), b->GetID(), sb->GetSensorIDAt(j));
            if (signed char *pState = aSensorPairs.Get(iKey))
            {
                // Sensors of one object that share an ID lead to the same key, so a pair can be
                // met again in the frame that added it. kPairBegan has to survive that, or the
                // begin message would be lost.
                if (*pState != kPairBegan) *pState = kPairGoesOn;
            }
            else aSensorPairs.Add(iKey, kPairBegan);
        }
    }
}

}} // namespace Corvane::EngineCore
