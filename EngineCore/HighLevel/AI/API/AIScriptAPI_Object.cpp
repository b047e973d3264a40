/*
 * Implements the script operations on objects once, as static functions on resolved pointers, and
 * exposes them through a Lua binding and a native binding. A binding reads handles, vectors and
 * rotations by position, calls the operation and pushes the outcome; for a null object the
 * operations do nothing or report a neutral result. Setters of translation, rotation and scale
 * finish by invalidating the bounding volumes, which the volume queries bring up to date on
 * demand. Events go through the current game's MessageManager or, when immediate, straight to an
 * AIInstance.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Object.h"
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIConversions.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIEventArguments.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/HighLevel/Animation/AnimBank.h"
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "EngineCore/LowLevel/Graphics/GFXSkinningData.h"

#include <lua.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace { constexpr int kLogScripting = 5; }

// Operations: identity and hierarchy --------------------------------------------------------------

void AIScriptAPI_Object::GetHashCode( const Object *p, char (&aOut)[16] )
{
    const uint32_t iID = p ? p->GetID() : 0u;
    // The # flag adds the 0x prefix to non-zero values only: identifier 42 prints as 0x0000002a,
    // ten characters, while 0 prints as 00000000, eight. Both fit the 16 bytes with their
    // terminator. The native binding skips the first two characters of this text, so a change of
    // the format changes its result too.
    std::snprintf(aOut, sizeof aOut, "%#.8x", iID);
}

bool AIScriptAPI_Object::IsKindOf( const Object *p, uint32_t iType )
{
    return p && p->IsKindOf(iType);
}

// Answers for one kind of controller, or for kControllerTypeAny as soon as one of the five kinds
// is present. A kind outside the list is not an error; it reads as a controller the object does
// not have.
bool AIScriptAPI_Object::HasController( const Object *p, uint32_t iControllerType )
{
    if (p == nullptr) return false;
    switch (iControllerType)
    {
        case Object::kControllerTypeAny:
            return p->HasAIController() || p->HasAnimController() || p->HasDYNController() ||
                   p->HasNAVController() || p->HasSoundController();
        case Object::kControllerTypeAI:         return p->HasAIController();
        case Object::kControllerTypeAnimation:  return p->HasAnimController();
        case Object::kControllerTypeDynamics:   return p->HasDYNController();
        case Object::kControllerTypeNavigation: return p->HasNAVController();
        case Object::kControllerTypeSound:      return p->HasSoundController();
        default:                                return false;
    }
}

Scene *AIScriptAPI_Object::GetScene( const Object *p )
{
    return p ? p->GetScene() : nullptr;
}

const String *AIScriptAPI_Object::GetModelName( const Object *p )
{
    // This is the address of the model's own name, not a copy, so it may be used only while the
    // model lives. Null covers both a missing object and an object without a model, and the
    // bindings turn it into an empty text.
    return (p && p->GetModel()) ? &p->GetModel()->GetName() : nullptr;
}

Object *AIScriptAPI_Object::GetParent( const Object *p )
{
    return p ? p->GetParent() : nullptr;
}

// The old parent is held while the object leaves it with its global placement, and loses its group
// when no sub-object is left. A parent that is the object only detaches it; one below it is
// refused by the group (the object stays detached).
void AIScriptAPI_Object::SetParent( Object *p, Object *pParent, bool bKeepGlobalTransform )
{
    if (p == nullptr) return;
    p->AddRef();                                                    // alive until the end, whatever the links held
    if (Object *pOld = p->GetParent())
    {
        pOld->AddRef();
        if (ObjectGroupAttributes *g = pOld->GetGroupAttributes())
        {
            // The index is looked up right before the removal, since it is valid only until the
            // list changes. If the group does not list the object, nothing is removed, but the
            // count test below still runs.
            const uint32_t i = g->FindSubObjectIndex(p);
            if (i != ObjectGroupAttributes::kNotFound) g->RemoveSubObjectAt(i, true);
            // An object keeps group attributes only while it has sub-objects. After this call g
            // points to attributes that are gone, so it must not be used again; the second half of
            // the function fetches its own group pointer.
            if (g->GetSubObjectCount() == 0) pOld->DestroyGroupAttributes();
        }
        // The hold on the old parent ends only after its group has been dealt with, because this
        // release may be the one that frees it.
        pOld->Release();
    }
    // Reached with the object already detached, which makes null a plain way to unparent. The new
    // parent gets group attributes on demand; when they cannot be created, the object simply stays
    // without a parent.
    if (pParent && pParent != p)
    {
        if (pParent->GetGroupAttributes() != nullptr || pParent->CreateGroupAttributes())
            if (ObjectGroupAttributes *g = pParent->GetGroupAttributes()) g->AddSubObject(p, bKeepGlobalTransform);
    }
    // Must come before the Release below: if the old parent held the last other reference, the
    // object may be gone after that line.
    p->InvalidateBoundingVolumes(true);
    p->Release();
}

uint32_t AIScriptAPI_Object::GetChildCount( const Object *p )
{
    return p ? p->GetChildCount() : 0u;
}

Object *AIScriptAPI_Object::GetChildAt( const Object *p, uint32_t i )
{
    // The index is checked here against the current count, so with three children 0 to 2 give an
    // object and 3 gives null. Indexes can shift when SetParent takes a child away, so a loop that
    // unparents children should run from the last to the first.
    return (p && i < p->GetChildCount()) ? p->GetChildAt(i) : nullptr;
}

// Operations: flags -------------------------------------------------------------------------------

void AIScriptAPI_Object::EnableDistanceClipping( Object *p, bool b )       { if (p) p->SetUseDistanceClipping(b); }
void AIScriptAPI_Object::SetDistanceClippingFadeTime( Object *p, float f ) { if (p) p->SetDistanceClippingFadeTime(f); }
void AIScriptAPI_Object::EnableDistanceActivation( Object *p, bool b )     { if (p) p->SetDistanceAutoActivation(b); }
void AIScriptAPI_Object::EnableFrustumActivation( Object *p, bool b )      { if (p) p->SetFrustumAutoActivation(b); }
void AIScriptAPI_Object::SetCanBeReflected( Object *p, bool b )            { if (p) p->SetReflectable(b); }
void AIScriptAPI_Object::SetCanBeRefracted( Object *p, bool b )            { if (p) p->SetRefractable(b); }
void AIScriptAPI_Object::SetCanBeOccluded( Object *p, bool b )             { if (p) p->SetOccludable(b); }
// In this getter and the ones after it the null test comes first in the &&, so a missing object
// reads as false. A script cannot tell that from an object whose flag is off.
bool AIScriptAPI_Object::CanBeReflected( const Object *p )                 { return p && p->IsReflectable(); }
bool AIScriptAPI_Object::CanBeRefracted( const Object *p )                 { return p && p->IsRefractable(); }
bool AIScriptAPI_Object::CanBeOccluded( const Object *p )                  { return p && p->IsOccludable(); }
void AIScriptAPI_Object::SetVisible( Object *p, bool b )                   { if (p) p->SetVisible(b); }
bool AIScriptAPI_Object::IsVisible( const Object *p )                      { return p && p->IsVisible(); }
bool AIScriptAPI_Object::IsActive( const Object *p )                       { return p && p->IsActive(); }
// Sets the never-active setting, not the state that IsActive reports; passing false for bForce
// withdraws the setting. The recursive flag is handed on for the object's own hierarchy to deal
// with.
void AIScriptAPI_Object::ForceInactive( Object *p, bool bForce, bool bRecursive ) { if (p) p->SetNeverActive(bForce, bRecursive); }

void AIScriptAPI_Object::SetDistanceClippingThresholds( Object *p, float fIn, float fOut )
{
    // The in and out values are passed on as they come, without being compared or swapped, so
    // their order is the script's business. SetDistanceActivationThresholds works the same way.
    if (p == nullptr) return;
    p->SetDistanceClippingThresholdIn(fIn);
    p->SetDistanceClippingThresholdOut(fOut);
}

void AIScriptAPI_Object::SetDistanceActivationThresholds( Object *p, float fIn, float fOut )
{
    if (p == nullptr) return;
    p->SetDistanceAutoActivationThresholdIn(fIn);
    p->SetDistanceAutoActivationThresholdOut(fOut);
}

// Operations: transform options and the joint binding -----------------------------------------------

// Inheritance is nested: rotation only with translation, scale only with both
bool AIScriptAPI_Object::SetTransformOption( Object *p, uint32_t iOption, bool bEnable )
{
    if (p == nullptr) return false;
    Transform &t = p->GetTransform();
    // Carries the answer to the script: it turns true only when an option has been written. A
    // refused change and an unknown option both return false and leave the flags as they were.
    bool bDone = false;
    switch (iOption)
    {
        case 0:
            bDone = bEnable || !(t.InheritsRotation() && t.InheritsScale());
            if (bDone) t.SetInheritsTranslation(bEnable);
            break;
        case 1:
            // Rotation can be switched on only over translation, and off only once scale is off.
            // With all three inherited, switching option 1 off returns false; after option 2 has
            // been switched off the same call succeeds.
            bDone = bEnable ? t.InheritsTranslation() : !t.InheritsScale();
            if (bDone) t.SetInheritsRotation(bEnable);
            break;
        case 2:
            // Scale may be switched off at any time, but on only when the other two are on.
            // Starting from nothing inherited, a script has to enable 0, then 1, then 2; beginning
            // with 2 returns false.
            bDone = !bEnable || (t.InheritsTranslation() && t.InheritsRotation());
            if (bDone) t.SetInheritsScale(bEnable);
            break;
        // Options 3 and 4 stand outside the nesting, so they are written without a condition and
        // always report success.
        case 3: t.SetTranslationAffectedByParentRotation(bEnable); bDone = true; break;
        case 4: t.SetTranslationAffectedByParentScale(bEnable); bDone = true; break;
        default: break;
    }
    // Also runs after a refused or unknown option, where nothing has changed; the cost is then one
    // needless update of the volumes.
    p->InvalidateBoundingVolumes(true);
    return bDone;
}

// Uses the same numbers as SetTransformOption, so a new option has to be added to both switches.
// False stands for an option that is off, an unknown option and a null object alike.
bool AIScriptAPI_Object::GetTransformOption( const Object *p, uint32_t iOption )
{
    if (p == nullptr) return false;
    const Transform &t = p->GetTransform();
    switch (iOption)
    {
        case 0:  return t.InheritsTranslation();
        case 1:  return t.InheritsRotation();
        case 2:  return t.InheritsScale();
        case 3:  return t.TranslationAffectedByParentRotation();
        case 4:  return t.TranslationAffectedByParentScale();
        default: return false;
    }
}

bool AIScriptAPI_Object::BindTransformToParentSkeletonJoint( Object *p, const String &sJoint )
{
    // Each step of this chain gives null when the step before it did, so the one test of the
    // skeleton below covers a missing object, parent, shape, mesh instance and skinning data
    // together.
    const Object *pParent = p ? p->GetParent() : nullptr;
    const ObjectShapeAttributes *pShape = pParent ? pParent->GetShapeAttributes() : nullptr;
    const GFXMeshInstance *pInstance = pShape ? pShape->GetMeshInstance() : nullptr;
    const GFXSkinningData *pSkinning = pInstance ? pInstance->GetSkinningData() : nullptr;
    const GFXSkeleton *pSkeleton = pSkinning ? pSkinning->GetSkeleton() : nullptr;
    uint8_t iJoint = 0;
    // iJoint is filled by the lookup and is meaningful only when that succeeds. On any failure the
    // function leaves before the link is touched, so an earlier binding stays in force.
    if (pSkeleton == nullptr || !pSkeleton->GetJointIndex(sJoint, iJoint)) return false;
    // The link stores what GetJointAt gives for the found index, not the index itself.
    // kNoSkeletonJoint is the matching value for no link, and
    // UnbindTransformFromParentSkeletonJoint writes it through the same setter.
    p->SetTransformLinkedToParentSkeletonJoint(pSkeleton->GetJointAt(iJoint));
    return true;
}

void AIScriptAPI_Object::UnbindTransformFromParentSkeletonJoint( Object *p )
{
    if (p) p->SetTransformLinkedToParentSkeletonJoint(Object::kNoSkeletonJoint);
}

// Operations: translation, rotation, scale ---------------------------------------------------------

void AIScriptAPI_Object::ResetTranslation( Object *p, uint32_t iSpace )
{
    // The null test and the invalidation of the volumes are left to SetTranslation, so a reset
    // behaves like any other placement at zero in the given space.
    SetTranslation(p, Vector3(0.0f), iSpace);
}

void AIScriptAPI_Object::MatchTranslation( Object *p, const Object *pOther, uint32_t iSpace )
{
    // The value is read and written in the same space. In global space this brings the two objects
    // to one place whatever their parents are; in parent space it copies the offset, so objects
    // under different parents may still end up apart.
    if (p && pOther) SetTranslation(p, pOther->GetTransform().GetTranslation(iSpace), iSpace);
}

void AIScriptAPI_Object::SetTranslation( Object *p, const Vector3 &v, uint32_t iSpace )
{
    if (p == nullptr) return;
    p->GetTransform().SetTranslation(v, iSpace);
    // Needed after every change of the transform: GetBoundingSphere and GetBoundingBox recompute
    // only when the volumes are marked out of date, so without this line they would go on
    // reporting the old place.
    p->InvalidateBoundingVolumes(true);
}

void AIScriptAPI_Object::Translate( Object *p, const Vector3 &v, uint32_t iSpace )
{
    if (p == nullptr) return;
    p->GetTransform().Translate(v, iSpace);
    p->InvalidateBoundingVolumes(true);
}

void AIScriptAPI_Object::TranslateTo( Object *p, const Vector3 &v, uint32_t iSpace, float fFactor )
{
    // The start is the object's present translation, read anew on each call. Repeated calls with
    // one factor therefore slow down as they near the goal: with a linear blend, factor 0.25 and a
    // goal of 8, a coordinate at 0 goes to 2, then 3.5, then 4.625.
    if (p) InterpolateTranslation(p, p->GetTransform().GetTranslation(iSpace), v, iSpace, fFactor);
}

void AIScriptAPI_Object::InterpolateTranslation( Object *p, const Vector3 &a, const Vector3 &b, uint32_t iSpace, float fFactor )
{
    if (p == nullptr) return;
    // The clamp sits here and not in the bindings, so TranslateTo and the direct calls obey the
    // same limits for the factor. InterpolateRotation does the same for rotations.
    p->GetTransform().InterpolateTranslation(a, b, iSpace, ScriptAPIConversions::ClampFactor(fFactor));
    p->InvalidateBoundingVolumes(true);
}

void AIScriptAPI_Object::ResetRotation( Object *p, uint32_t iSpace )
{
    // The components are x, y, z and w in that order, which makes this the identity rotation. Four
    // zeros would not be a rotation at all.
    SetRotation(p, Quaternion(0.0f, 0.0f, 0.0f, 1.0f), iSpace);
}

void AIScriptAPI_Object::MatchRotation( Object *p, const Object *pOther, uint32_t iSpace )
{
    // As in MatchTranslation, both sides use one space: a global match gives equal orientations in
    // the scene, a parent-space match gives equal orientations relative to each object's own
    // parent.
    if (p && pOther) SetRotation(p, pOther->GetTransform().GetRotation(iSpace), iSpace);
}

void AIScriptAPI_Object::SetRotation( Object *p, const Quaternion &q, uint32_t iSpace )
{
    if (p == nullptr) return;
    p->GetTransform().SetRotation(q, iSpace);
    p->InvalidateBoundingVolumes(true);
}

void AIScriptAPI_Object::Rotate( Object *p, const Quaternion &q, uint32_t iSpace )
{
    if (p == nullptr) return;
    p->GetTransform().Rotate(q, iSpace);
    p->InvalidateBoundingVolumes(true);
}

void AIScriptAPI_Object::RotateTo( Object *p, const Quaternion &q, uint32_t iSpace, float fFactor )
{
    // Blends from the current rotation, so a script that repeats the call with the same goal and
    // factor turns by ever smaller steps. A fixed start needs InterpolateRotation.
    if (p) InterpolateRotation(p, p->GetTransform().GetRotation(iSpace), q, iSpace, fFactor);
}

void AIScriptAPI_Object::InterpolateRotation( Object *p, const Quaternion &a, const Quaternion &b, uint32_t iSpace, float fFactor )
{
    if (p == nullptr) return;
    p->GetTransform().InterpolateRotation(a, b, iSpace, ScriptAPIConversions::ClampFactor(fFactor));
    p->InvalidateBoundingVolumes(true);
}

void AIScriptAPI_Object::RotateAround( Object *p, const Vector3 &vPivot, const Quaternion &q, uint32_t iSpace )
{
    if (p == nullptr) return;
    // The pivot and the rotation are both given in iSpace. Turning about a pivot can move the
    // object as well as turn it, so this is not the same as Rotate unless the pivot is the
    // object's own position.
    p->GetTransform().RotateAround(vPivot, q, iSpace);
    p->InvalidateBoundingVolumes(true);
}

void AIScriptAPI_Object::LookAt( Object *p, const Vector3 &vPoint, const Vector3 &vUp, uint32_t iSpace, float fFactor )
{
    if (p == nullptr) return;
    // Target takes the factor before the space, the reverse of this function's parameters. A float
    // and a uint32_t convert into each other implicitly, so a swapped pair would still compile.
    // The factor is passed on as given; the clamp of the interpolations is not applied here.
    p->GetTransform().Target(vPoint, vUp, fFactor, iSpace);
    p->InvalidateBoundingVolumes(true);
}

void AIScriptAPI_Object::SetScale( Object *p, const Vector3 &v )
{
    if (p == nullptr) return;
    p->GetTransform().SetScale(v);
    p->InvalidateBoundingVolumes(true);
}

// Operations: AI models, events and banks -----------------------------------------------------------

namespace {

// Null when no game is current. SendEvent and PostEvent then drop their event without a message,
// since there is no queue to put it in.
MessageManager *CurrentMessageManager( )
{
    const Game *pGame = Kernel::GetInstance()->GetCurrentGame();
    return pGame ? pGame->GetMessageManager() : nullptr;
}

// Gathers two cases, no object and no AI controller, into one null answer. The read functions
// below build on it, which is why they test only the controller. The Has test comes first, so
// GetAIController is called only for an object that has one.
const AIController *ControllerOf( const Object *p )
{
    return (p && p->HasAIController()) ? p->GetAIController() : nullptr;
}

AIInstance *FindInstance( const Object *p, const String &sLuaName )
{
    const AIController *c = ControllerOf(p);
    return c ? c->GetAIInstance(sLuaName) : nullptr;
}

} // namespace

void AIScriptAPI_Object::SendEvent( const Object *p, const char *pModel, const char *pEvent, const ScriptEventArguments &a )
{
    MessageManager *m = CurrentMessageManager();
    if (p == nullptr || pModel == nullptr || m == nullptr) return;
    // The manager collects a message piece by piece: first the event name, then the values in
    // script order, then the send call that names the object and model. All reasons to give up are
    // tested before this line, because leaving between the first push and the send would leave
    // loose arguments behind in the manager.
    m->PushMessageArgument(pEvent);
    for (uint32_t i = 0; i < a.GetCount(); ++i) ScriptEventArguments::Push(*m, a[i]);
    m->SendAIMessage(p, pModel, MessageManager::kTypeObjectHandler);
}

void AIScriptAPI_Object::PostEvent( const Object *p, float fDelay, const char *pModel, const char *pEvent, const ScriptEventArguments &a )
{
    MessageManager *m = CurrentMessageManager();
    if (p == nullptr || pModel == nullptr || m == nullptr) return;
    m->PushMessageArgument(pEvent);
    for (uint32_t i = 0; i < a.GetCount(); ++i) ScriptEventArguments::Push(*m, a[i]);
    // Built like the message of SendEvent; the only difference is this last call, which also hands
    // over the delay. The two functions must keep the same order of pushes, name first.
    m->PostAIMessage(p, pModel, MessageManager::kTypeObjectHandler, fDelay);
}

// The values live in slots of this call and are freed after the handler ran
void AIScriptAPI_Object::SendEventImmediate( const Object *p, const char *pModel, const char *pEvent, const ScriptEventArguments &a )
{
    if (p == nullptr || pModel == nullptr || pEvent == nullptr) return;
    // Only the part after the last slash is used to find the instance, so "Doors/Main/Gate" looks
    // for "Gate". A name without a slash is used whole. SendEvent and PostEvent pass the name on
    // unshortened.
    if (const char *pSlash = std::strrchr(pModel, '/')) pModel = pSlash + 1;
    AIInstance *pInstance = FindInstance(p, String(pModel));
    if (pInstance == nullptr) return;
    uint32_t n = a.GetCount();
    if (n > kMaxImmediateValues)
    {
        Log::WarningF(kLogScripting, "object.sendEventImmediate: %u values, only the first %u are passed", n, kMaxImmediateValues);
        // The limit has to be applied before the loop below, which writes into an array of exactly
        // this size. The values past it are dropped and the event is still delivered with the
        // first ones.
        n = kMaxImmediateValues;
    }
    AIVariable aValues[kMaxImmediateValues];
    for (uint32_t i = 0; i < n; ++i) ScriptEventArguments::Store(aValues[i], a[i]);
    // Calls the handler directly, without the MessageManager, so the handler has finished when
    // this function returns, and no current game is needed.
    pInstance->CallHandler(pEvent, uint8_t(n), aValues);
}

bool AIScriptAPI_Object::AddAIModel( Object *p, const String &sModel )
{
    if (p == nullptr) return false;
    // The controller is made on demand with the first model, and the short-circuit keeps an
    // existing one. RemoveAIModel is the counterpart that destroys it once the last instance has
    // gone.
    if (!p->HasAIController() && !p->CreateAIController()) return false;
    ResourceFactory *f = Kernel::GetInstance()->pResourceFactory;
    // The name goes through ResolveRunningAIModelResourceName first, as in SetSoundBank and
    // SetAnimBank, so scripts can use the same forms of name in all three. A missing factory and
    // an unknown resource both end as null.
    Resource *r = f ? f->GetResource(Resource::kTypeAIModel, ScriptAPICall::ResolveRunningAIModelResourceName(sModel)) : nullptr;
    if (r == nullptr) return false;
    if (AIController *c = p->GetAIController()) c->AddAIInstance(static_cast<AIModel *>(r));
    // Gives back the reference obtained from GetResource. It comes after AddAIInstance so that the
    // model cannot disappear while the controller is still taking it up.
    r->Release();
    return true;
}

// Never an instance that runs (the calling one included); the controller goes with the last one
void AIScriptAPI_Object::RemoveAIModel( Object *p, const String &sModel )
{
    AIController *c = (p && p->HasAIController()) ? p->GetAIController() : nullptr;
    if (c == nullptr) return;
    // Walks by index because the removal needs one. Entries without an instance or model are
    // skipped, and only the first whose model name equals sModel is dealt with.
    for (uint32_t i = 0; i < c->GetAIInstanceCount(); ++i)
    {
        const AIInstance *pInstance = c->GetAIInstanceAt(i);
        const AIModel *pModel = pInstance ? pInstance->GetModel() : nullptr;
        if (pModel == nullptr || !(pModel->GetName() == sModel)) continue;
        // Removing a running instance would destroy it beneath its own handler. The request is
        // dropped silently, so a script that removes its own model finds it still there.
        if (AIInstance::IsInstanceRunning(pInstance)) return;
        c->RemoveAIInstanceAt(i);
        if (c->GetAIInstanceCount() == 0) p->DestroyAIController();
        // Leaving at once is required: the removal has shifted the indexes, and after
        // DestroyAIController the pointer c no longer leads to a controller.
        return;
    }
}

uint32_t AIScriptAPI_Object::GetAIModelCount( const Object *p )
{
    const AIController *c = ControllerOf(p);
    return c ? c->GetAIInstanceCount() : 0u;
}

const String *AIScriptAPI_Object::GetAIModelNameAt( const Object *p, uint32_t i )
{
    const AIController *c = ControllerOf(p);
    return c ? c->GetAIModelNameAt(i) : nullptr;
}

bool AIScriptAPI_Object::HasAIModel( const Object *p, const String &sModel )
{
    // The name is matched by the controller's instance lookup, the same one that
    // SendEventImmediate uses after cutting the path off. Here the name is passed whole.
    return FindInstance(p, sModel) != nullptr;
}

bool AIScriptAPI_Object::HasAIEventHandler( const Object *p, const String &sModel, const String &sHandler )
{
    const AIController *c = ControllerOf(p);
    return c && c->HasAIEventHandler(sModel, sHandler);
}

AIVariable *AIScriptAPI_Object::GetAIVariable( const Object *p, const String &sModel, const String &sVariable )
{
    const AIController *c = ControllerOf(p);
    // Leads to the live variable and not to a copy. The bindings read through this pointer and
    // SetAIVariable writes through it, so it should be used at once and not kept.
    return c ? c->GetAIVariable(sModel, sVariable) : nullptr;
}

const char *AIScriptAPI_Object::GetAIState( const Object *p, const String &sModel )
{
    const AIController *c = ControllerOf(p);
    return c ? c->GetAIState(sModel) : nullptr;
}

void AIScriptAPI_Object::SetReceivesCustomAIEventsWhenInactive( Object *p, bool b )
{
    if (p) p->SetCanHandleCustomAIEventsWhenInactive(b);
}

bool AIScriptAPI_Object::GetReceivesCustomAIEventsWhenInactive( const Object *p )
{
    return p && p->CanHandleCustomAIEventsWhenInactive();
}

// An empty name takes the sound bank away by destroying the controller, and that counts as
// success. Any other name creates the controller if needed and then loads the bank. When the bank
// cannot be had the controller is destroyed, even one that already carried another bank, so a
// failed change leaves the object without sound control.
bool AIScriptAPI_Object::SetSoundBank( Object *p, const String &sBank )
{
    if (p == nullptr) return false;
    if (sBank.IsEmpty()) { p->DestroySoundController(); return true; }
    if (!p->HasSoundController() && !p->CreateSoundController()) return false;
    ResourceFactory *f = Kernel::GetInstance()->pResourceFactory;
    Resource *r = f ? f->GetResource(Resource::kTypeSoundBank, ScriptAPICall::ResolveRunningAIModelResourceName(sBank)) : nullptr;
    SoundController *c = p->GetSoundController();
    if (r == nullptr || c == nullptr)
    {
        // The resource may be valid here with only the controller missing, so its reference still
        // has to be given back before leaving.
        if (r) r->Release();
        p->DestroySoundController();
        return false;
    }
    c->SetSoundBank(static_cast<SoundBank *>(r));
    // Balances GetResource once the controller has been given the bank. Skipping it on any path
    // would keep the bank loaded for good.
    r->Release();
    return true;
}

// Follows SetSoundBank step for step with the animation controller and bank: an empty name
// removes, a failed load destroys the controller, and the resource is released on both ways out. A
// change to the order or the failure path of one belongs in the other.
bool AIScriptAPI_Object::SetAnimBank( Object *p, const String &sBank )
{
    if (p == nullptr) return false;
    if (sBank.IsEmpty()) { p->DestroyAnimController(); return true; }
    if (!p->HasAnimController() && !p->CreateAnimController()) return false;
    ResourceFactory *f = Kernel::GetInstance()->pResourceFactory;
    Resource *r = f ? f->GetResource(Resource::kTypeAnimBank, ScriptAPICall::ResolveRunningAIModelResourceName(sBank)) : nullptr;
    AnimController *c = p->GetAnimController();
    if (r == nullptr || c == nullptr)
    {
        if (r) r->Release();
        p->DestroyAnimController();
        return false;
    }
    c->SetAnimBank(static_cast<AnimBank *>(r));
    r->Release();
    return true;
}

// Operations: placement and volume queries ----------------------------------------------------------

bool AIScriptAPI_Object::GetRotation( const Object *p, uint32_t iSpace, Quaternion &q )
{
    // On false q is not touched, and GetScale, GetAxis and the volume queries keep to the same
    // rule. The bindings use this by filling the variable with their neutral value before the
    // call, or by choosing one when false comes back.
    if (p == nullptr) return false;
    q = p->GetTransform().GetRotation(iSpace);
    return true;
}

bool AIScriptAPI_Object::GetScale( const Object *p, Vector3 &v )
{
    if (p == nullptr) return false;
    v = p->GetTransform().GetScale();
    return true;
}

bool AIScriptAPI_Object::GetAxis( const Object *p, uint32_t iAxis, uint32_t iSpace, Vector3 &v )
{
    // Axes 0, 1 and 2 are X, Y and Z. Because larger numbers are turned away here, the last arm of
    // the choice below can stand for Z without a test of its own.
    if (p == nullptr || iAxis > 2) return false;
    const Transform &t = p->GetTransform();
    v = iAxis == 0 ? t.GetXAxis(iSpace) : iAxis == 1 ? t.GetYAxis(iSpace) : t.GetZAxis(iSpace);
    return true;
}

bool AIScriptAPI_Object::GetDistanceToObject( const Object *p, const Object *pOther, float &f )
{
    if (p == nullptr || pOther == nullptr) return false;
    // SqrDistTo gives the square, hence the root. The other object's position is taken in global
    // space, so the result does not depend on either object's parent. For offsets of 3 and 4 along
    // two axes, the square is 25 and the distance 5.
    f = std::sqrt(p->SqrDistTo(pOther->GetTransform().GetTranslation(Transform::kGlobalSpace)));
    return true;
}

bool AIScriptAPI_Object::GetBoundingSphere( Object *p, Sphere &s )
{
    if (p == nullptr) return false;
    // The volumes are computed only when someone asks after a change, so several moves in a row
    // cost one update. This is also why the object is not const here, unlike in the other queries.
    if (!p->AreBoundingVolumesUpToDate()) p->UpdateBoundingVolumes();
    s = p->GetBoundingSphere();
    return true;
}

bool AIScriptAPI_Object::GetBoundingBox( Object *p, Box &b )
{
    if (p == nullptr) return false;
    if (!p->AreBoundingVolumesUpToDate()) p->UpdateBoundingVolumes();
    b = p->GetBoundingBox();
    return true;
}

namespace {

// The conversion table of both functions; the parent steps follow the inheritance options
void Convert( const Object *p, Vector3 &v, uint32_t iSource, uint32_t iDestination, bool T, bool S )
{
    // Returns with v as the caller gave it. That is the right answer for equal spaces, and it is
    // also what a script gets back for a null object or a space number above 2, since the bindings
    // push v in any case.
    if (p == nullptr || iSource > 2 || iDestination > 2 || iSource == iDestination) return;
    const Transform &t = p->GetTransform();
    constexpr uint32_t G = Transform::kGlobalSpace, P = Transform::kParentSpace, L = Transform::kLocalSpace;
    // TransformVector and TransformPoint reach the same six conversions and differ only in T and
    // S, which are both false for a vector and both true for a point. The two other flags are true
    // in both cases. A new space would need its pairs added here and the range test above widened.
    if      (iSource == G && iDestination == P) t.GlobalToParent(v, T, true, S, true);
    else if (iSource == G && iDestination == L) t.GlobalToLocal(v, T, true, S, true);
    else if (iSource == P && iDestination == G) t.ParentToGlobal(v, T, true, S, true);
    else if (iSource == P && iDestination == L) t.ParentToLocal(v, T, true, S, true);
    else if (iSource == L && iDestination == G) t.LocalToGlobal(v, T, true, S, true);
    else if (iSource == L && iDestination == P) t.LocalToParent(v, T, true, S, true);
}

} // namespace

void AIScriptAPI_Object::TransformVector( const Object *p, Vector3 &v, uint32_t iSource, uint32_t iDestination )
{
    Convert(p, v, iSource, iDestination, false, false);
}

void AIScriptAPI_Object::TransformPoint( const Object *p, Vector3 &v, uint32_t iSource, uint32_t iDestination )
{
    Convert(p, v, iSource, iDestination, true, true);
}

// Native references ---------------------------------------------------------------------------------

Object *AIScriptAPI_Object::GetReference( Object *p )
{
    // The caller now owns one reference, and the object stays alive until that is given back
    // through ReleaseReference. Each successful call needs its own release. Null passes through
    // and owes nothing.
    if (p) p->AddRef();
    return p;
}

Object *AIScriptAPI_Object::ObjectFromReference( const void *pAddress )
{
    const ObjectFactory *f = Object::GetFactory();
    // A reference reaches this point as a bare address that a script may have kept for any length
    // of time. It is compared with the factory's live pool before it is treated as an Object, so
    // an address that is no longer live gives null and its memory is not read. The const_cast only
    // undoes the const of the parameter.
    return (pAddress && f && f->IsLiveInPool(pAddress)) ? static_cast<Object *>(const_cast<void *>(pAddress)) : nullptr;
}

void AIScriptAPI_Object::ReleaseReference( const void *pAddress )
{
    // Goes through the same check as a lookup, so an address that is not live is ignored. The
    // release may free the object, after which handles and pointers to it held elsewhere no longer
    // lead to anything usable.
    if (Object *p = ObjectFromReference(pAddress)) p->Release();
}

// Lua binding -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
using namespace ScriptAPIConversions;
// The Lua functions bear the same names as the operations they call, so O:: is what selects the
// operation. Without it the inner name would find the binding function itself.
typedef AIScriptAPI_Object O;

Object *ObjectAt( lua_State *L, int i )
{
    // The cast relies on ReadHandle being asked for the object kind and no other. The result can
    // be null, and each caller either tests it or passes it to an operation that does.
    return static_cast<Object *>(ReadHandle(L, i, AIStack::kHandleObject));
}

Vector3 VectorAt( lua_State *L, int i )
{
    // Takes positions i, i + 1 and i + 2, so the next argument stands at i + 3. Each read names
    // its own position; the order in which C++ evaluates the three, which is unspecified,
    // therefore makes no difference.
    return Vector3(ReadNumber(L, i), ReadNumber(L, i + 1), ReadNumber(L, i + 2));
}

// The four rotation forms read from position i on (three or four numbers)
Quaternion EulerAt( lua_State *L, int i )       { return RotationFromEuler(ReadNumber(L, i), ReadNumber(L, i + 1), ReadNumber(L, i + 2)); }
Quaternion YawPitchRollAt( lua_State *L, int i ) { return RotationFromYawPitchRoll(ReadNumber(L, i), ReadNumber(L, i + 1), ReadNumber(L, i + 2)); }
// This form and the quaternion take four numbers where Euler and yaw-pitch-roll take three.
// Starting at 2, the short forms end at 4 and put the space at 5; the long ones end at 5 and put
// it at 6. Changing a binding from one form to the other means moving every later position by one.
Quaternion AxisAngleAt( lua_State *L, int i )   { return RotationFromAxisAngle(ReadNumber(L, i), ReadNumber(L, i + 1), ReadNumber(L, i + 2), ReadNumber(L, i + 3)); }
Quaternion QuaternionAt( lua_State *L, int i )  { return RotationFromQuaternion(ReadNumber(L, i), ReadNumber(L, i + 1), ReadNumber(L, i + 2), ReadNumber(L, i + 3)); }

// Identity and hierarchy

int GetHashCode( lua_State *L )
{
    char a[16];
    O::GetHashCode(ObjectAt(L, 1), a);
    // Pushes the text as printed, prefix included, so the Lua result for one object is longer than
    // the native one, which leaves out the first two characters.
    PushText(L, a);
    return 1;
}

int IsEqualTo( lua_State *L )       { PushBoolean(L, O::IsEqualTo(ObjectAt(L, 1), ObjectAt(L, 2))); return 1; }
int IsKindOf( lua_State *L )        { PushBoolean(L, O::IsKindOf(ObjectAt(L, 1), ReadInteger(L, 2))); return 1; }
int HasController( lua_State *L )   { PushBoolean(L, O::HasController(ObjectAt(L, 1), ReadInteger(L, 2))); return 1; }

// An object in no scene gives an entry that names no scene
int GetScene( lua_State *L )
{
    const Object *p = ObjectAt(L, 1);
    if (p == nullptr) PushNil(L);
    else              PushHandleEntry(L, AIStack::kHandleScene, O::GetScene(p));
    return 1;
}

// A null parent, for a root object or a handle that did not resolve, goes into PushHandle
// unchanged, so a script sees no difference between the two.
int GetParent( lua_State *L )       { PushHandle(L, AIStack::kHandleObject, O::GetParent(ObjectAt(L, 1))); return 1; }
int SetParent( lua_State *L )       { O::SetParent(ObjectAt(L, 1), ObjectAt(L, 2), ReadBoolean(L, 3)); return 0; }

int GetModelName( lua_State *L )
{
    const String *s = O::GetModelName(ObjectAt(L, 1));
    if (s) PushString(L, *s);
    else   PushText(L, "");
    return 1;
}

int GetChildCount( lua_State *L )   { PushUnsigned(L, O::GetChildCount(ObjectAt(L, 1))); return 1; }
int GetChildAt( lua_State *L )      { PushHandle(L, AIStack::kHandleObject, O::GetChildAt(ObjectAt(L, 1), ReadIndex(L, 2))); return 1; }

// Flags

int EnableDistanceClipping( lua_State *L )          { O::EnableDistanceClipping(ObjectAt(L, 1), ReadBoolean(L, 2)); return 0; }
int SetDistanceClippingThresholds( lua_State *L )   { O::SetDistanceClippingThresholds(ObjectAt(L, 1), ReadNumber(L, 2), ReadNumber(L, 3)); return 0; }
int SetDistanceClippingFadeTime( lua_State *L )     { O::SetDistanceClippingFadeTime(ObjectAt(L, 1), ReadNumber(L, 2)); return 0; }
int EnableDistanceActivation( lua_State *L )        { O::EnableDistanceActivation(ObjectAt(L, 1), ReadBoolean(L, 2)); return 0; }
int SetDistanceActivationThresholds( lua_State *L ) { O::SetDistanceActivationThresholds(ObjectAt(L, 1), ReadNumber(L, 2), ReadNumber(L, 3)); return 0; }
int EnableFrustumActivation( lua_State *L )         { O::EnableFrustumActivation(ObjectAt(L, 1), ReadBoolean(L, 2)); return 0; }
int SetCanBeReflected( lua_State *L )               { O::SetCanBeReflected(ObjectAt(L, 1), ReadBoolean(L, 2)); return 0; }
int SetCanBeRefracted( lua_State *L )               { O::SetCanBeRefracted(ObjectAt(L, 1), ReadBoolean(L, 2)); return 0; }
int SetCanBeOccluded( lua_State *L )                { O::SetCanBeOccluded(ObjectAt(L, 1), ReadBoolean(L, 2)); return 0; }
int CanBeReflected( lua_State *L )                  { PushBoolean(L, O::CanBeReflected(ObjectAt(L, 1))); return 1; }
int CanBeRefracted( lua_State *L )                  { PushBoolean(L, O::CanBeRefracted(ObjectAt(L, 1))); return 1; }
int CanBeOccluded( lua_State *L )                   { PushBoolean(L, O::CanBeOccluded(ObjectAt(L, 1))); return 1; }
int SetVisible( lua_State *L )                      { O::SetVisible(ObjectAt(L, 1), ReadBoolean(L, 2)); return 0; }
int IsVisible( lua_State *L )                       { PushBoolean(L, O::IsVisible(ObjectAt(L, 1))); return 1; }
int IsActive( lua_State *L )                        { PushBoolean(L, O::IsActive(ObjectAt(L, 1))); return 1; }
int ForceInactive( lua_State *L )                   { O::ForceInactive(ObjectAt(L, 1), ReadBoolean(L, 2), ReadBoolean(L, 3)); return 0; }

// Transform options and the joint binding

int SetTransformOption( lua_State *L )  { PushBoolean(L, O::SetTransformOption(ObjectAt(L, 1), ReadInteger(L, 2), ReadBoolean(L, 3))); return 1; }
int GetTransformOption( lua_State *L )  { PushBoolean(L, O::GetTransformOption(ObjectAt(L, 1), ReadInteger(L, 2))); return 1; }

int BindTransformToParentSkeletonJoint( lua_State *L )
{
    Object *p = ObjectAt(L, 1);
    const char *pName = ReadText(L, 2);
    // The order of the && matters: the String is built only once the text is known to be there. A
    // missing name gives false, where TextAt would have turned it into a search for an empty joint
    // name.
    PushBoolean(L, p && pName && O::BindTransformToParentSkeletonJoint(p, String(pName)));
    return 1;
}

int UnbindTransformFromParentSkeletonJoint( lua_State *L ) { O::UnbindTransformFromParentSkeletonJoint(ObjectAt(L, 1)); return 0; }

// Translation

int ResetTranslation( lua_State *L )    { O::ResetTranslation(ObjectAt(L, 1), ReadInteger(L, 2)); return 0; }
int MatchTranslation( lua_State *L )    { O::MatchTranslation(ObjectAt(L, 1), ObjectAt(L, 2), ReadInteger(L, 3)); return 0; }
int SetTranslation( lua_State *L )      { O::SetTranslation(ObjectAt(L, 1), VectorAt(L, 2), ReadInteger(L, 5)); return 0; }
int Translate( lua_State *L )           { O::Translate(ObjectAt(L, 1), VectorAt(L, 2), ReadInteger(L, 5)); return 0; }
// Object at 1, goal at 2 to 4, space at 5 and factor at 6. The start is not an argument, because
// TranslateTo reads it from the object.
int TranslateTo( lua_State *L )         { O::TranslateTo(ObjectAt(L, 1), VectorAt(L, 2), ReadInteger(L, 5), ReadNumber(L, 6)); return 0; }

// The deprecated form: start at 2, a fifth argument ignored, end at 6, space 9, factor 10
int InterpolateTranslation( lua_State *L )
{
    O::InterpolateTranslation(ObjectAt(L, 1), VectorAt(L, 2), VectorAt(L, 6), ReadInteger(L, 9), ReadNumber(L, 10));
    return 0;
}

// Rotation

int ResetRotation( lua_State *L )       { O::ResetRotation(ObjectAt(L, 1), ReadInteger(L, 2)); return 0; }
int MatchRotation( lua_State *L )       { O::MatchRotation(ObjectAt(L, 1), ObjectAt(L, 2), ReadInteger(L, 3)); return 0; }
// In the setters and in Rotate the four forms differ only in the conversion used and in the
// position of the space. All of them end in one quaternion, so the operations never see which form
// the script chose.
int SetRotation( lua_State *L )         { O::SetRotation(ObjectAt(L, 1), EulerAt(L, 2), ReadInteger(L, 5)); return 0; }
int SetRotationYPR( lua_State *L )      { O::SetRotation(ObjectAt(L, 1), YawPitchRollAt(L, 2), ReadInteger(L, 5)); return 0; }
int SetRotationAxisAngle( lua_State *L ) { O::SetRotation(ObjectAt(L, 1), AxisAngleAt(L, 2), ReadInteger(L, 6)); return 0; }
int SetRotationQuaternion( lua_State *L ) { O::SetRotation(ObjectAt(L, 1), QuaternionAt(L, 2), ReadInteger(L, 6)); return 0; }
int Rotate( lua_State *L )              { O::Rotate(ObjectAt(L, 1), EulerAt(L, 2), ReadInteger(L, 5)); return 0; }
int RotateYPR( lua_State *L )           { O::Rotate(ObjectAt(L, 1), YawPitchRollAt(L, 2), ReadInteger(L, 5)); return 0; }
int RotateAxisAngle( lua_State *L )     { O::Rotate(ObjectAt(L, 1), AxisAngleAt(L, 2), ReadInteger(L, 6)); return 0; }
int RotateQuaternion( lua_State *L )    { O::Rotate(ObjectAt(L, 1), QuaternionAt(L, 2), ReadInteger(L, 6)); return 0; }
int RotateTo( lua_State *L )            { O::RotateTo(ObjectAt(L, 1), EulerAt(L, 2), ReadInteger(L, 5), ReadNumber(L, 6)); return 0; }
int RotateToYPR( lua_State *L )         { O::RotateTo(ObjectAt(L, 1), YawPitchRollAt(L, 2), ReadInteger(L, 5), ReadNumber(L, 6)); return 0; }
int RotateToAxisAngle( lua_State *L )   { O::RotateTo(ObjectAt(L, 1), AxisAngleAt(L, 2), ReadInteger(L, 6), ReadNumber(L, 7)); return 0; }
int RotateToQuaternion( lua_State *L )  { O::RotateTo(ObjectAt(L, 1), QuaternionAt(L, 2), ReadInteger(L, 6), ReadNumber(L, 7)); return 0; }
// The pivot takes positions 2 to 4, the Euler angles 5 to 7, and the space is at 8.
int RotateAround( lua_State *L )        { O::RotateAround(ObjectAt(L, 1), VectorAt(L, 2), EulerAt(L, 5), ReadInteger(L, 8)); return 0; }
int RotateAroundTo( lua_State *L )      { O::RotateAround(ObjectAt(L, 1), VectorAt(L, 2), EulerAt(L, 5), ReadInteger(L, 8)); return 0; }  // the factor is not read

int LookAt( lua_State *L )
{
    // The up direction is fixed to positive Y. In the form with its own up vector that vector
    // fills positions 5 to 7, which moves the space from 5 to 8 and the factor from 6 to 9.
    O::LookAt(ObjectAt(L, 1), VectorAt(L, 2), Vector3(0.0f, 1.0f, 0.0f), ReadInteger(L, 5), ReadNumber(L, 6));
    return 0;
}

int LookAtWithUp( lua_State *L )
{
    O::LookAt(ObjectAt(L, 1), VectorAt(L, 2), VectorAt(L, 5), ReadInteger(L, 8), ReadNumber(L, 9));
    return 0;
}

// The deprecated form: start angles at 2, a fifth argument ignored, end angles at 6, space 9, factor 10
int InterpolateRotation( lua_State *L )
{
    O::InterpolateRotation(ObjectAt(L, 1), EulerAt(L, 2), EulerAt(L, 6), ReadInteger(L, 9), ReadNumber(L, 10));
    return 0;
}

// Scale

int SetUniformScale( lua_State *L )
{
    // The one number is used for all three axes, so a script passing 2 gets the scale (2, 2, 2)
    // through the same operation as the three-number form.
    const float f = ReadNumber(L, 2);
    O::SetScale(ObjectAt(L, 1), Vector3(f, f, f));
    return 0;
}

int SetScale( lua_State *L )            { O::SetScale(ObjectAt(L, 1), VectorAt(L, 2)); return 0; }

// AI models, events and banks

const char *const kSendEventPrefix = "object.sendEvent: ";
// Handed to ScriptEventArguments::Read to begin its error lines, so that a bad argument can be
// traced to the script function. PostEvent passes an empty prefix.
const char *const kSendEventImmediatePrefix = "object.sendEventImmediate: ";

int SendEvent( lua_State *L )
{
    const Object *p = ObjectAt(L, 1);
    // Left before the values are read, so a handle that does not resolve produces no conversion
    // errors for an event that could not be sent anyway.
    if (p == nullptr) return 0;
    const char *pModel = ReadText(L, 2), *pEvent = ReadText(L, 3);
    ScriptEventArguments a;
    // The values start at 4, after object, model and event. For postEvent the delay at 2 pushes
    // model and event to 3 and 4 and the values to 5.
    a.Read(L, 4, true, kSendEventPrefix);
    O::SendEvent(p, pModel, pEvent, a);
    return 0;
}

int SendEventImmediate( lua_State *L )
{
    const Object *p = ObjectAt(L, 1);
    if (p == nullptr) return 0;
    const char *pModel = ReadText(L, 2), *pEvent = ReadText(L, 3);
    ScriptEventArguments a;
    // Reads all values the script gave; cutting them down to kMaxImmediateValues is left to the
    // operation, so the Lua and native bindings share one limit and one warning.
    a.Read(L, 4, true, kSendEventImmediatePrefix);
    O::SendEventImmediate(p, pModel, pEvent, a);
    return 0;
}

int PostEvent( lua_State *L )
{
    const Object *p = ObjectAt(L, 1);
    if (p == nullptr) return 0;
    const float fDelay = ReadNumber(L, 2);
    const char *pModel = ReadText(L, 3), *pEvent = ReadText(L, 4);
    ScriptEventArguments a;
    a.Read(L, 5, true, "");
    O::PostEvent(p, fDelay, pModel, pEvent, a);
    return 0;
}

// A text argument as a String; a missing one is the empty text
String TextAt( lua_State *L, int i )
{
    const char *p = ReadText(L, i);
    return String(p ? p : "");
}

int AddAIModel( lua_State *L )
{
    Object *p = ObjectAt(L, 1);
    // Testing p first avoids building the String for a handle that did not resolve. The other
    // bindings that take a model or bank name follow the same pattern, and a missing name reaches
    // the operation as an empty one.
    PushBoolean(L, p && O::AddAIModel(p, TextAt(L, 2)));
    return 1;
}

int RemoveAIModel( lua_State *L )
{
    if (Object *p = ObjectAt(L, 1)) O::RemoveAIModel(p, TextAt(L, 2));
    return 0;
}

int GetAIModelCount( lua_State *L )     { PushUnsigned(L, O::GetAIModelCount(ObjectAt(L, 1))); return 1; }

int GetAIModelNameAt( lua_State *L )
{
    const String *s = O::GetAIModelNameAt(ObjectAt(L, 1), ReadIndex(L, 2));
    // Null, for a missing object, controller or entry, becomes an empty text, so a script always
    // receives a string and never nil from this function.
    if (s) PushString(L, *s);
    else   PushText(L, "");
    return 1;
}

int HasAIModel( lua_State *L )
{
    const Object *p = ObjectAt(L, 1);
    PushBoolean(L, p && O::HasAIModel(p, TextAt(L, 2)));
    return 1;
}

int HasAIEventHandler( lua_State *L )
{
    const Object *p = ObjectAt(L, 1);
    PushBoolean(L, p && O::HasAIEventHandler(p, TextAt(L, 2), TextAt(L, 3)));
    return 1;
}

AIVariable *VariableAt( lua_State *L )
{
    const Object *p = ObjectAt(L, 1);
    // Serves both GetAIVariable and SetAIVariable, which is why the object, model and variable
    // names must stay at 1, 2 and 3 in both. The value to assign follows at 4.
    return p ? O::GetAIVariable(p, TextAt(L, 2), TextAt(L, 3)) : nullptr;
}

int GetAIVariable( lua_State *L )
{
    // Nil is pushed when no variable was found. A variable can itself hold any kind of value, so
    // the type of the result depends on what PushVariable finds in it.
    if (const AIVariable *v = VariableAt(L)) PushVariable(L, *v);
    else PushNil(L);
    return 1;
}

int SetAIVariable( lua_State *L )
{
    AIVariable *v = VariableAt(L);
    // False has two meanings here: there was no such variable, or AssignVariable did not accept
    // the value. The assignment goes straight into the model's variable.
    PushBoolean(L, v && AssignVariable(L, 4, *v));
    return 1;
}

int GetAIState( lua_State *L )
{
    const Object *p = ObjectAt(L, 1);
    const char *s = p ? O::GetAIState(p, TextAt(L, 2)) : nullptr;
    // A missing state becomes an empty text, so the script can compare the result with a name
    // without testing for nil first.
    PushText(L, s ? s : "");
    return 1;
}

int SetReceivesCustomAIEventsWhenInactive( lua_State *L ) { O::SetReceivesCustomAIEventsWhenInactive(ObjectAt(L, 1), ReadBoolean(L, 2)); return 0; }
int GetReceivesCustomAIEventsWhenInactive( lua_State *L ) { PushBoolean(L, O::GetReceivesCustomAIEventsWhenInactive(ObjectAt(L, 1))); return 1; }

int SetSoundBank( lua_State *L )
{
    Object *p = ObjectAt(L, 1);
    // An empty or missing name is not refused here; it reaches the operation as an empty text and
    // takes the bank away, with true as the result. SetAnimBank behaves the same.
    PushBoolean(L, p && O::SetSoundBank(p, TextAt(L, 2)));
    return 1;
}

int SetAnimBank( lua_State *L )
{
    Object *p = ObjectAt(L, 1);
    PushBoolean(L, p && O::SetAnimBank(p, TextAt(L, 2)));
    return 1;
}

// Placement and volume queries

constexpr float kLargest = 3.4028235e38f;

// Negative zeros (negated axes and angles) are pushed as zeros
int PushVector( lua_State *L, const Vector3 &v )
{
    // In the usual rounding -0.0 + 0.0 gives +0.0 and every other value stays as it is, so a
    // script never prints "-0". A build that lets the compiler ignore the sign of zero could drop
    // these additions.
    PushNumber(L, v.x + 0.0f);
    PushNumber(L, v.y + 0.0f);
    PushNumber(L, v.z + 0.0f);
    return 3;
}

int GetTranslation( lua_State *L )
{
    Vector3 v(0.0f);
    O::GetTranslation(ObjectAt(L, 1), ReadInteger(L, 2), v);
    return PushVector(L, v);
}

int GetRotation( lua_State *L )
{
    Quaternion q(0.0f, 0.0f, 0.0f, 1.0f);
    // A bad handle gives three zeros directly. Otherwise the stored quaternion is turned into
    // Euler angles, the form that SetRotation reads.
    if (!O::GetRotation(ObjectAt(L, 1), ReadInteger(L, 2), q)) return PushVector(L, Vector3(0.0f));
    return PushVector(L, EulerFromRotation(q));
}

int GetRotationQuaternion( lua_State *L )
{
    Quaternion q(0.0f, 0.0f, 0.0f, 1.0f);
    // Converted only when an object was found; a bad handle keeps the starting identity and pushes
    // 0, 0, 0, 1.
    if (O::GetRotation(ObjectAt(L, 1), ReadInteger(L, 2), q)) q = QuaternionFromRotation(q);
    PushVector(L, Vector3(q.x, q.y, q.z));
    // PushVector has pushed x, y and z, so w has to follow directly and the function must report
    // four results, not the three that PushVector returns.
    PushNumber(L, q.w);
    return 4;
}

int GetScale( lua_State *L )
{
    // The neutral scale is one, not zero: for a bad handle GetScale leaves v alone, and a script
    // that multiplies by the result sees no change.
    Vector3 v(1.0f, 1.0f, 1.0f);
    O::GetScale(ObjectAt(L, 1), v);
    return PushVector(L, v);
}

int PushAxis( lua_State *L, uint32_t iAxis, float fSign )
{
    Vector3 v(0.0f);
    // The sign is applied only to an axis that was found; a bad handle keeps the zero vector.
    // Multiplying by -1 turns the zeros of an axis into negative zeros, which PushVector clears.
    if (O::GetAxis(ObjectAt(L, 1), iAxis, ReadInteger(L, 2), v)) v = v * fSign;
    return PushVector(L, v);
}

// An object faces along its negative Z axis. With a Z axis of (0, 0, 1) the direction pushed is
// (0, 0, -1), while GetZAxis gives the axis itself.
int GetDirection( lua_State *L )    { return PushAxis(L, 2, -1.0f); }
int GetXAxis( lua_State *L )        { return PushAxis(L, 0, 1.0f); }
int GetYAxis( lua_State *L )        { return PushAxis(L, 1, 1.0f); }
int GetZAxis( lua_State *L )        { return PushAxis(L, 2, 1.0f); }

int GetDistanceToObject( lua_State *L )
{
    float f = 0.0f;
    // Nil marks a missing object, because 0 is a true distance for two objects at the same place.
    if (O::GetDistanceToObject(ObjectAt(L, 1), ObjectAt(L, 2), f)) PushNumber(L, f);
    else PushNil(L);
    return 1;
}

int GetBoundingSphereRadius( lua_State *L )
{
    Sphere s;
    // The condition is evaluated before the chosen arm, so s has been filled by the time its
    // radius is read, and it is not read at all when the query fails.
    PushNumber(L, O::GetBoundingSphere(ObjectAt(L, 1), s) ? s.GetRadius() : 0.0f);
    return 1;
}

int GetBoundingSphereCenter( lua_State *L )
{
    Sphere s;
    // A failed query gives the largest float on each axis, as zero would be a believable centre.
    // The radius query gives 0 in the same case.
    return PushVector(L, O::GetBoundingSphere(ObjectAt(L, 1), s) ? s.GetCenter() : Vector3(kLargest, kLargest, kLargest));
}

int GetBoundingBoxMin( lua_State *L )
{
    Box b;
    // For a bad handle the minimum is the largest float and GetBoundingBoxMax gives its negative,
    // so the pair forms an inverted, empty box. Merged with a real box by taking the smaller
    // minimum and the larger maximum, it leaves that box unchanged.
    return PushVector(L, O::GetBoundingBox(ObjectAt(L, 1), b) ? b.min : Vector3(kLargest, kLargest, kLargest));
}

int GetBoundingBoxMax( lua_State *L )
{
    Box b;
    return PushVector(L, O::GetBoundingBox(ObjectAt(L, 1), b) ? b.max : Vector3(-kLargest, -kLargest, -kLargest));
}

int TransformVector( lua_State *L )
{
    Vector3 v = VectorAt(L, 2);
    // v goes in with the script's numbers and comes out converted. The source space is at 5 and
    // the destination at 6; when no conversion applies, the script gets its own three numbers
    // back.
    O::TransformVector(ObjectAt(L, 1), v, ReadInteger(L, 5), ReadInteger(L, 6));
    return PushVector(L, v);
}

int TransformPoint( lua_State *L )
{
    Vector3 v = VectorAt(L, 2);
    O::TransformPoint(ObjectAt(L, 1), v, ReadInteger(L, 5), ReadInteger(L, 6));
    return PushVector(L, v);
}

} // namespace

// Native binding ----------------------------------------------------------------------------------
// The same operations as the Lua binding, read from (argc, args) by 0-based position; integers
// (types, controller kinds, indexes, spaces, options) as unsigned 32-bit values.

namespace {

// Repeats the name from the Lua part. Both unnamed namespaces are one and the same within this
// source, and C++ allows a typedef to be declared again for the same type.
typedef AIScriptAPI_Object O;
// The value type of the native interface, used for the arguments as well as for the results array
// that the caller provides.
typedef VLMX::AIVariable V;

// The counterpart of ObjectAt: k counts from 0, so the object itself is usually argument 0. The
// result may be null and is tested by the caller or by the operation.
[[gnu::always_inline]] inline Object *NObject( const NativeArgs &a, uint32_t k )   { return static_cast<Object *>(a.ReadHandle(k, AIStack::kHandleObject)); }
Vector3 NVector( const NativeArgs &a, uint32_t k )   { return Vector3(a.ReadNumber(k), a.ReadNumber(k + 1), a.ReadNumber(k + 2)); }
// Plays the part of TextAt, turning a null text into an empty one, so the operations get the same
// String from both bindings.
String  NString( const NativeArgs &a, uint32_t k )   { const char *p = a.ReadText(k).GetBuffer(); return String(p ? p : ""); }

Quaternion NEuler( const NativeArgs &a, uint32_t k )      { return ScriptAPIConversions::RotationFromEuler(a.ReadNumber(k), a.ReadNumber(k + 1), a.ReadNumber(k + 2)); }
Quaternion NYawPitchRoll( const NativeArgs &a, uint32_t k ) { return ScriptAPIConversions::RotationFromYawPitchRoll(a.ReadNumber(k), a.ReadNumber(k + 1), a.ReadNumber(k + 2)); }
// As in the Lua part, this form and the quaternion use four arguments and the others three. From
// position 1 the space is thus at 5 here, but at 4 for Euler and yaw-pitch-roll, one lower than
// the matching Lua positions.
Quaternion NAxisAngle( const NativeArgs &a, uint32_t k )  { return ScriptAPIConversions::RotationFromAxisAngle(a.ReadNumber(k), a.ReadNumber(k + 1), a.ReadNumber(k + 2), a.ReadNumber(k + 3)); }
Quaternion NQuaternion( const NativeArgs &a, uint32_t k ) { return ScriptAPIConversions::RotationFromQuaternion(a.ReadNumber(k), a.ReadNumber(k + 1), a.ReadNumber(k + 2), a.ReadNumber(k + 3)); }

// Negative zeros (negated axes and angles) are written as zeros, as the Lua binding pushes them.
// Inline: the getters' results are then three stores into the caller's array.
[[gnu::always_inline]] inline int NPushVector( NativeResults &r, const Vector3 &v )
{
    r.PushNumbers(v.x + 0.0f, v.y + 0.0f, v.z + 0.0f);
    // Returning the count lets a callback end with this call. Callbacks that push more after the
    // vector ignore the value and return the count at their own end.
    return r.GetCount();
}

// One setter or getter per line: A the arguments, R the results
#define VELMO_NATIVE( Name, ... ) \
    int Native##Name( int argc, const V *args, V *results ) { const NativeArgs A(argc, args); NativeResults R(results); __VA_ARGS__; return R.GetCount(); }

// Identity and hierarchy

// The native text is the printed one from its third character on: identifier 0 gives "000000"
VELMO_NATIVE(GetHashCode,   char s[16]; O::GetHashCode(NObject(A, 0), s); R.PushText(s + 2))
VELMO_NATIVE(IsEqualTo,     R.PushBoolean(O::IsEqualTo(NObject(A, 0), NObject(A, 1))))
VELMO_NATIVE(IsKindOf,      R.PushBoolean(O::IsKindOf(NObject(A, 0), A.ReadIndex(1))))
VELMO_NATIVE(HasController, R.PushBoolean(O::HasController(NObject(A, 0), A.ReadIndex(1))))
VELMO_NATIVE(GetScene,      const Object *p = NObject(A, 0); if (p) R.PushHandle(AIStack::kHandleScene, O::GetScene(p)); else R.PushNil())
VELMO_NATIVE(GetParent,     R.PushHandle(AIStack::kHandleObject, O::GetParent(NObject(A, 0))))
VELMO_NATIVE(SetParent,     O::SetParent(NObject(A, 0), NObject(A, 1), A.ReadBoolean(2)))
VELMO_NATIVE(GetModelName,  const String *s = O::GetModelName(NObject(A, 0)); if (s) R.PushString(*s); else R.PushText(""))
VELMO_NATIVE(GetChildCount, R.PushUnsigned(O::GetChildCount(NObject(A, 0))))
VELMO_NATIVE(GetChildAt,    R.PushHandle(AIStack::kHandleObject, O::GetChildAt(NObject(A, 0), A.ReadIndex(1))))

// Activation, clipping and rendering switches

VELMO_NATIVE(EnableDistanceClipping,          O::EnableDistanceClipping(NObject(A, 0), A.ReadBoolean(1)))
VELMO_NATIVE(SetDistanceClippingThresholds,   O::SetDistanceClippingThresholds(NObject(A, 0), A.ReadNumber(1), A.ReadNumber(2)))
VELMO_NATIVE(SetDistanceClippingFadeTime,     O::SetDistanceClippingFadeTime(NObject(A, 0), A.ReadNumber(1)))
VELMO_NATIVE(EnableDistanceActivation,        O::EnableDistanceActivation(NObject(A, 0), A.ReadBoolean(1)))
VELMO_NATIVE(SetDistanceActivationThresholds, O::SetDistanceActivationThresholds(NObject(A, 0), A.ReadNumber(1), A.ReadNumber(2)))
VELMO_NATIVE(EnableFrustumActivation,         O::EnableFrustumActivation(NObject(A, 0), A.ReadBoolean(1)))
VELMO_NATIVE(SetCanBeReflected,               O::SetCanBeReflected(NObject(A, 0), A.ReadBoolean(1)))
VELMO_NATIVE(SetCanBeRefracted,               O::SetCanBeRefracted(NObject(A, 0), A.ReadBoolean(1)))
VELMO_NATIVE(SetCanBeOccluded,                O::SetCanBeOccluded(NObject(A, 0), A.ReadBoolean(1)))
VELMO_NATIVE(CanBeReflected,                  R.PushBoolean(O::CanBeReflected(NObject(A, 0))))
VELMO_NATIVE(CanBeRefracted,                  R.PushBoolean(O::CanBeRefracted(NObject(A, 0))))
VELMO_NATIVE(CanBeOccluded,                   R.PushBoolean(O::CanBeOccluded(NObject(A, 0))))
VELMO_NATIVE(SetVisible,                      O::SetVisible(NObject(A, 0), A.ReadBoolean(1)))
VELMO_NATIVE(IsVisible,                       R.PushBoolean(O::IsVisible(NObject(A, 0))))
VELMO_NATIVE(IsActive,                        R.PushBoolean(O::IsActive(NObject(A, 0))))
VELMO_NATIVE(ForceInactive,                   O::ForceInactive(NObject(A, 0), A.ReadBoolean(1), A.ReadBoolean(2)))
VELMO_NATIVE(SetReceivesCustomAIEventsWhenInactive, O::SetReceivesCustomAIEventsWhenInactive(NObject(A, 0), A.ReadBoolean(1)))
VELMO_NATIVE(GetReceivesCustomAIEventsWhenInactive, R.PushBoolean(O::GetReceivesCustomAIEventsWhenInactive(NObject(A, 0))))

// Transform options and the joint binding

VELMO_NATIVE(SetTransformOption,  R.PushBoolean(O::SetTransformOption(NObject(A, 0), A.ReadIndex(1), A.ReadBoolean(2))))
VELMO_NATIVE(GetTransformOption,  R.PushBoolean(O::GetTransformOption(NObject(A, 0), A.ReadIndex(1))))
VELMO_NATIVE(BindTransformToParentSkeletonJoint,
             Object *p = NObject(A, 0); const char *s = A.ReadText(1).GetBuffer(); R.PushBoolean(p && s && O::BindTransformToParentSkeletonJoint(p, String(s))))
VELMO_NATIVE(UnbindTransformFromParentSkeletonJoint, O::UnbindTransformFromParentSkeletonJoint(NObject(A, 0)))

// Translation, rotation, scale

VELMO_NATIVE(ResetTranslation,      O::ResetTranslation(NObject(A, 0), A.ReadIndex(1)))
VELMO_NATIVE(MatchTranslation,      O::MatchTranslation(NObject(A, 0), NObject(A, 1), A.ReadIndex(2)))
VELMO_NATIVE(SetTranslation,        O::SetTranslation(NObject(A, 0), NVector(A, 1), A.ReadIndex(4)))
VELMO_NATIVE(Translate,             O::Translate(NObject(A, 0), NVector(A, 1), A.ReadIndex(4)))
VELMO_NATIVE(TranslateTo,           O::TranslateTo(NObject(A, 0), NVector(A, 1), A.ReadIndex(4), A.ReadNumber(5)))
VELMO_NATIVE(ResetRotation,         O::ResetRotation(NObject(A, 0), A.ReadIndex(1)))
VELMO_NATIVE(MatchRotation,         O::MatchRotation(NObject(A, 0), NObject(A, 1), A.ReadIndex(2)))
VELMO_NATIVE(SetRotation,           O::SetRotation(NObject(A, 0), NEuler(A, 1), A.ReadIndex(4)))
VELMO_NATIVE(SetRotationYPR,        O::SetRotation(NObject(A, 0), NYawPitchRoll(A, 1), A.ReadIndex(4)))
VELMO_NATIVE(SetRotationAxisAngle,  O::SetRotation(NObject(A, 0), NAxisAngle(A, 1), A.ReadIndex(5)))
VELMO_NATIVE(SetRotationQuaternion, O::SetRotation(NObject(A, 0), NQuaternion(A, 1), A.ReadIndex(5)))
VELMO_NATIVE(Rotate,                O::Rotate(NObject(A, 0), NEuler(A, 1), A.ReadIndex(4)))
VELMO_NATIVE(RotateYPR,             O::Rotate(NObject(A, 0), NYawPitchRoll(A, 1), A.ReadIndex(4)))
VELMO_NATIVE(RotateAxisAngle,       O::Rotate(NObject(A, 0), NAxisAngle(A, 1), A.ReadIndex(5)))
VELMO_NATIVE(RotateQuaternion,      O::Rotate(NObject(A, 0), NQuaternion(A, 1), A.ReadIndex(5)))
VELMO_NATIVE(RotateTo,              O::RotateTo(NObject(A, 0), NEuler(A, 1), A.ReadIndex(4), A.ReadNumber(5)))
VELMO_NATIVE(RotateToYPR,           O::RotateTo(NObject(A, 0), NYawPitchRoll(A, 1), A.ReadIndex(4), A.ReadNumber(5)))
VELMO_NATIVE(RotateToAxisAngle,     O::RotateTo(NObject(A, 0), NAxisAngle(A, 1), A.ReadIndex(5), A.ReadNumber(6)))
VELMO_NATIVE(RotateToQuaternion,    O::RotateTo(NObject(A, 0), NQuaternion(A, 1), A.ReadIndex(5), A.ReadNumber(6)))
VELMO_NATIVE(RotateAround,          O::RotateAround(NObject(A, 0), NVector(A, 1), NEuler(A, 4), A.ReadIndex(7)))
VELMO_NATIVE(LookAt,                O::LookAt(NObject(A, 0), NVector(A, 1), Vector3(0.0f, 1.0f, 0.0f), A.ReadIndex(4), A.ReadNumber(5)))
VELMO_NATIVE(LookAtWithUp,          O::LookAt(NObject(A, 0), NVector(A, 1), NVector(A, 4), A.ReadIndex(7), A.ReadNumber(8)))
VELMO_NATIVE(SetUniformScale,       const float f = A.ReadNumber(1); O::SetScale(NObject(A, 0), Vector3(f, f, f)))
VELMO_NATIVE(SetScale,              O::SetScale(NObject(A, 0), NVector(A, 1)))

// Events: the arguments after the event name through the shared conversion and its error lines

VELMO_NATIVE(SendEvent,
             const Object *p = NObject(A, 0); if (p == nullptr) return 0;
             ScriptEventArguments e; e.Read(A, 3, true, "object.sendEvent: ");
             O::SendEvent(p, A.ReadText(1).GetBuffer(), A.ReadText(2).GetBuffer(), e))
VELMO_NATIVE(PostEvent,
             const Object *p = NObject(A, 0); if (p == nullptr) return 0;
             ScriptEventArguments e; e.Read(A, 4, true, "");
             O::PostEvent(p, A.ReadNumber(1), A.ReadText(2).GetBuffer(), A.ReadText(3).GetBuffer(), e))
// Whatever the handler returns, no result
VELMO_NATIVE(SendEventImmediate,
             const Object *p = NObject(A, 0); if (p == nullptr) return 0;
             ScriptEventArguments e; e.Read(A, 3, true, "object.sendEventImmediate: ");
             O::SendEventImmediate(p, A.ReadText(1).GetBuffer(), A.ReadText(2).GetBuffer(), e))

// AI models, variables and banks

VELMO_NATIVE(AddAIModel,        Object *p = NObject(A, 0); R.PushBoolean(p && O::AddAIModel(p, NString(A, 1))))
VELMO_NATIVE(RemoveAIModel,     if (Object *p = NObject(A, 0)) O::RemoveAIModel(p, NString(A, 1)))
VELMO_NATIVE(GetAIModelCount,   R.PushUnsigned(O::GetAIModelCount(NObject(A, 0))))
VELMO_NATIVE(GetAIModelNameAt,  const String *s = O::GetAIModelNameAt(NObject(A, 0), A.ReadIndex(1)); if (s) R.PushString(*s); else R.PushText(""))
VELMO_NATIVE(HasAIModel,        const Object *p = NObject(A, 0); R.PushBoolean(p && O::HasAIModel(p, NString(A, 1))))
VELMO_NATIVE(HasAIEventHandler, const Object *p = NObject(A, 0); R.PushBoolean(p && O::HasAIEventHandler(p, NString(A, 1), NString(A, 2))))
VELMO_NATIVE(GetAIVariable,
             const Object *p = NObject(A, 0); const AIVariable *v = p ? O::GetAIVariable(p, NString(A, 1), NString(A, 2)) : nullptr;
             if (v) R.PushVariable(*v); else R.PushNil())
VELMO_NATIVE(SetAIVariable,
             const Object *p = NObject(A, 0); AIVariable *v = p ? O::GetAIVariable(p, NString(A, 1), NString(A, 2)) : nullptr;
             R.PushBoolean(v && A.AssignAIVariable(3, *v)))
VELMO_NATIVE(GetAIState,        const Object *p = NObject(A, 0); const char *s = p ? O::GetAIState(p, NString(A, 1)) : nullptr; R.PushText(s ? s : ""))
VELMO_NATIVE(SetSoundBank,      Object *p = NObject(A, 0); R.PushBoolean(p && O::SetSoundBank(p, NString(A, 1))))
VELMO_NATIVE(SetAnimBank,       Object *p = NObject(A, 0); R.PushBoolean(p && O::SetAnimBank(p, NString(A, 1))))

// Placement and volume queries, with the Parts' values for a bad handle

constexpr float kNativeLargest = 3.4028235e38f;

// The most called getter. With the space given as a number nothing on the way to the transform is
// a call, so only the results are kept across the transform's; any other space takes the general
// reading.
[[gnu::noinline]] int GetTranslationConverted( int argc, const V *args, V *results )
{
    // Starts again from the raw arguments with its own readers, since the fast path has neither
    // read the space nor written a result when it turns here. It differs from that path only in
    // ReadIndex, which converts arguments that are not numbers.
    const NativeArgs A(argc, args);
    NativeResults R(results);
    Vector3 v(0.0f);
    O::GetTranslation(NObject(A, 0), A.ReadIndex(1), v);
    return NPushVector(R, v);
}

int NativeGetTranslation( int argc, const V *args, V *results )
{
    const NativeArgs A(argc, args);
    // Decides the path before R is created. IndexAt below is used only behind this test, so the
    // line must stay ahead of it; the two paths have to give the same result for a space that is a
    // number.
    if (!A.AreNumbers<1>(1)) return GetTranslationConverted(argc, args, results);
    NativeResults R(results);
    Vector3 v(0.0f);
    O::GetTranslation(NObject(A, 0), A.IndexAt(1), v);
    return NPushVector(R, v);
}
// A failed query writes three zeros, and a found rotation is converted to Euler angles. The
// quaternion callback below starts from the identity instead, so it writes 0, 0, 0, 1 for a bad
// handle, with w pushed after the vector as a fourth result.
VELMO_NATIVE(GetRotation,
             Quaternion q(0.0f, 0.0f, 0.0f, 1.0f);
             NPushVector(R, O::GetRotation(NObject(A, 0), A.ReadIndex(1), q) ? ScriptAPIConversions::EulerFromRotation(q) : Vector3(0.0f)))
VELMO_NATIVE(GetRotationQuaternion,
             Quaternion q(0.0f, 0.0f, 0.0f, 1.0f);
             if (O::GetRotation(NObject(A, 0), A.ReadIndex(1), q)) q = ScriptAPIConversions::QuaternionFromRotation(q);
             NPushVector(R, Vector3(q.x, q.y, q.z)); R.PushNumber(q.w))
VELMO_NATIVE(GetScale,      Vector3 v(1.0f, 1.0f, 1.0f); O::GetScale(NObject(A, 0), v); NPushVector(R, v))

int NPushAxis( int argc, const V *args, V *results, uint32_t iAxis, float fSign )
{
    const NativeArgs A(argc, args);
    NativeResults R(results);
    Vector3 v(0.0f);
    // The space is native argument 1 where the Lua binding reads position 2. As there, the sign is
    // applied only to an axis that was found, and a bad handle leaves the zero vector.
    if (O::GetAxis(NObject(A, 0), iAxis, A.ReadIndex(1), v)) v = v * fSign;
    return NPushVector(R, v);
}

// The negated Z axis, in agreement with the Lua GetDirection; the two bindings must keep the same
// axis and sign.
int NativeGetDirection( int argc, const V *args, V *results ) { return NPushAxis(argc, args, results, 2, -1.0f); }
int NativeGetXAxis( int argc, const V *args, V *results )     { return NPushAxis(argc, args, results, 0, 1.0f); }
int NativeGetYAxis( int argc, const V *args, V *results )     { return NPushAxis(argc, args, results, 1, 1.0f); }
int NativeGetZAxis( int argc, const V *args, V *results )     { return NPushAxis(argc, args, results, 2, 1.0f); }

// Nil for a missing object, as in Lua, because 0 is a real distance. The volume callbacks that
// follow likewise keep the Lua fallbacks: radius 0, and an inverted box whose minimum lies above
// its maximum.
VELMO_NATIVE(GetDistanceToObject,
             float f = 0.0f; if (O::GetDistanceToObject(NObject(A, 0), NObject(A, 1), f)) R.PushNumber(f); else R.PushNil())
VELMO_NATIVE(GetBoundingSphereRadius, Sphere s; R.PushNumber(O::GetBoundingSphere(NObject(A, 0), s) ? s.GetRadius() : 0.0f))
VELMO_NATIVE(GetBoundingSphereCenter,
             Sphere s; NPushVector(R, O::GetBoundingSphere(NObject(A, 0), s) ? s.GetCenter() : Vector3(kNativeLargest, kNativeLargest, kNativeLargest)))
VELMO_NATIVE(GetBoundingBoxMin,
             Box b; NPushVector(R, O::GetBoundingBox(NObject(A, 0), b) ? b.min : Vector3(kNativeLargest, kNativeLargest, kNativeLargest)))
VELMO_NATIVE(GetBoundingBoxMax,
             Box b; NPushVector(R, O::GetBoundingBox(NObject(A, 0), b) ? b.max : Vector3(-kNativeLargest, -kNativeLargest, -kNativeLargest)))
VELMO_NATIVE(TransformVector,
             Vector3 v = NVector(A, 1); O::TransformVector(NObject(A, 0), v, A.ReadIndex(4), A.ReadIndex(5)); NPushVector(R, v))
VELMO_NATIVE(TransformPoint,
             Vector3 v = NVector(A, 1); O::TransformPoint(NObject(A, 0), v, A.ReadIndex(4), A.ReadIndex(5)); NPushVector(R, v))

VELMO_NATIVE(GetReference,            if (Object *p = O::GetReference(NObject(A, 0))) R.PushAddress(p))
VELMO_NATIVE(GetHandleFromReference,  R.PushHandle(AIStack::kHandleObject, O::ObjectFromReference(A.ReadAddress(0))))
VELMO_NATIVE(ReleaseReference,        O::ReleaseReference(A.ReadAddress(0)))

#undef VELMO_NATIVE

} // namespace

}} // namespace Corvane::EngineCore

// Has to be defined before the include below, which uses it to find this package's records. The
// binding functions sit in unnamed namespaces and cannot be named from other sources, so the
// tables are brought in here, after all of them.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Object.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
