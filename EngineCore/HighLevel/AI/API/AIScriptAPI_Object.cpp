#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Object.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIConversions.h"
#include "EngineCore/HighLevel/Model/ObjectModel.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "EngineCore/LowLevel/Graphics/GFXSkinningData.h"

#include <lua.hpp>

#include <cstdio>

namespace Corvane { namespace EngineCore {

// Operations: identity and hierarchy --------------------------------------------------------------

void AIScriptAPI_Object::GetHashCode( const Object *p, char (&aOut)[16] )
{
    const uint32_t iID = p ? p->GetID() : 0u;
    std::snprintf(aOut, sizeof aOut, "%#.8x", iID);
}

bool AIScriptAPI_Object::IsKindOf( const Object *p, uint32_t iType )
{
    return p && p->IsKindOf(iType);
}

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
            const uint32_t i = g->FindSubObjectIndex(p);
            if (i != ObjectGroupAttributes::kNotFound) g->RemoveSubObjectAt(i, true);
            if (g->GetSubObjectCount() == 0) pOld->DestroyGroupAttributes();
        }
        pOld->Release();
    }
    if (pParent && pParent != p)
    {
        if (pParent->GetGroupAttributes() != nullptr || pParent->CreateGroupAttributes())
            if (ObjectGroupAttributes *g = pParent->GetGroupAttributes()) g->AddSubObject(p, bKeepGlobalTransform);
    }
    p->InvalidateBoundingVolumes(true);
    p->Release();
}

uint32_t AIScriptAPI_Object::GetChildCount( const Object *p )
{
    return p ? p->GetChildCount() : 0u;
}

Object *AIScriptAPI_Object::GetChildAt( const Object *p, uint32_t i )
{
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
bool AIScriptAPI_Object::CanBeReflected( const Object *p )                 { return p && p->IsReflectable(); }
bool AIScriptAPI_Object::CanBeRefracted( const Object *p )                 { return p && p->IsRefractable(); }
bool AIScriptAPI_Object::CanBeOccluded( const Object *p )                  { return p && p->IsOccludable(); }
void AIScriptAPI_Object::SetVisible( Object *p, bool b )                   { if (p) p->SetVisible(b); }
bool AIScriptAPI_Object::IsVisible( const Object *p )                      { return p && p->IsVisible(); }
bool AIScriptAPI_Object::IsActive( const Object *p )                       { return p && p->IsActive(); }
void AIScriptAPI_Object::ForceInactive( Object *p, bool bForce, bool bRecursive ) { if (p) p->SetNeverActive(bForce, bRecursive); }

void AIScriptAPI_Object::SetDistanceClippingThresholds( Object *p, float fIn, float fOut )
{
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
    bool bDone = false;
    switch (iOption)
    {
        case 0:
            bDone = bEnable || !(t.InheritsRotation() && t.InheritsScale());
            if (bDone) t.SetInheritsTranslation(bEnable);
            break;
        case 1:
            bDone = bEnable ? t.InheritsTranslation() : !t.InheritsScale();
            if (bDone) t.SetInheritsRotation(bEnable);
            break;
        case 2:
            bDone = !bEnable || (t.InheritsTranslation() && t.InheritsRotation());
            if (bDone) t.SetInheritsScale(bEnable);
            break;
        case 3: t.SetTranslationAffectedByParentRotation(bEnable); bDone = true; break;
        case 4: t.SetTranslationAffectedByParentScale(bEnable); bDone = true; break;
        default: break;
    }
    p->InvalidateBoundingVolumes(true);
    return bDone;
}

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
    const Object *pParent = p ? p->GetParent() : nullptr;
    const ObjectShapeAttributes *pShape = pParent ? pParent->GetShapeAttributes() : nullptr;
    const GFXMeshInstance *pInstance = pShape ? pShape->GetMeshInstance() : nullptr;
    const GFXSkinningData *pSkinning = pInstance ? pInstance->GetSkinningData() : nullptr;
    const GFXSkeleton *pSkeleton = pSkinning ? pSkinning->GetSkeleton() : nullptr;
    uint8_t iJoint = 0;
    if (pSkeleton == nullptr || !pSkeleton->GetJointIndex(sJoint, iJoint)) return false;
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
    SetTranslation(p, Vector3(0.0f), iSpace);
}

void AIScriptAPI_Object::MatchTranslation( Object *p, const Object *pOther, uint32_t iSpace )
{
    if (p && pOther) SetTranslation(p, pOther->GetTransform().GetTranslation(iSpace), iSpace);
}

void AIScriptAPI_Object::SetTranslation( Object *p, const Vector3 &v, uint32_t iSpace )
{
    if (p == nullptr) return;
    p->GetTransform().SetTranslation(v, iSpace);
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
    if (p) InterpolateTranslation(p, p->GetTransform().GetTranslation(iSpace), v, iSpace, fFactor);
}

void AIScriptAPI_Object::InterpolateTranslation( Object *p, const Vector3 &a, const Vector3 &b, uint32_t iSpace, float fFactor )
{
    if (p == nullptr) return;
    p->GetTransform().InterpolateTranslation(a, b, iSpace, ScriptAPIConversions::ClampFactor(fFactor));
    p->InvalidateBoundingVolumes(true);
}

void AIScriptAPI_Object::ResetRotation( Object *p, uint32_t iSpace )
{
    SetRotation(p, Quaternion(0.0f, 0.0f, 0.0f, 1.0f), iSpace);
}

void AIScriptAPI_Object::MatchRotation( Object *p, const Object *pOther, uint32_t iSpace )
{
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
    p->GetTransform().RotateAround(vPivot, q, iSpace);
    p->InvalidateBoundingVolumes(true);
}

void AIScriptAPI_Object::LookAt( Object *p, const Vector3 &vPoint, const Vector3 &vUp, uint32_t iSpace, float fFactor )
{
    if (p == nullptr) return;
    p->GetTransform().Target(vPoint, vUp, fFactor, iSpace);
    p->InvalidateBoundingVolumes(true);
}

void AIScriptAPI_Object::SetScale( Object *p, const Vector3 &v )
{
    if (p == nullptr) return;
    p->GetTransform().SetScale(v);
    p->InvalidateBoundingVolumes(true);
}

// Lua binding -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
using namespace ScriptAPIConversions;
typedef AIScriptAPI_Object O;

Object *ObjectAt( lua_State *L, int i )
{
    return static_cast<Object *>(ReadHandle(L, i, AIStack::kHandleObject));
}

Vector3 VectorAt( lua_State *L, int i )
{
    return Vector3(ReadNumber(L, i), ReadNumber(L, i + 1), ReadNumber(L, i + 2));
}

// The four rotation forms read from position i on (three or four numbers)
Quaternion EulerAt( lua_State *L, int i )       { return RotationFromEuler(ReadNumber(L, i), ReadNumber(L, i + 1), ReadNumber(L, i + 2)); }
Quaternion YawPitchRollAt( lua_State *L, int i ) { return RotationFromYawPitchRoll(ReadNumber(L, i), ReadNumber(L, i + 1), ReadNumber(L, i + 2)); }
Quaternion AxisAngleAt( lua_State *L, int i )   { return RotationFromAxisAngle(ReadNumber(L, i), ReadNumber(L, i + 1), ReadNumber(L, i + 2), ReadNumber(L, i + 3)); }
Quaternion QuaternionAt( lua_State *L, int i )  { return RotationFromQuaternion(ReadNumber(L, i), ReadNumber(L, i + 1), ReadNumber(L, i + 2), ReadNumber(L, i + 3)); }

// Identity and hierarchy

int GetHashCode( lua_State *L )
{
    char a[16];
    O::GetHashCode(ObjectAt(L, 1), a);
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
    PushBoolean(L, p && pName && O::BindTransformToParentSkeletonJoint(p, String(pName)));
    return 1;
}

int UnbindTransformFromParentSkeletonJoint( lua_State *L ) { O::UnbindTransformFromParentSkeletonJoint(ObjectAt(L, 1)); return 0; }

// Translation

int ResetTranslation( lua_State *L )    { O::ResetTranslation(ObjectAt(L, 1), ReadInteger(L, 2)); return 0; }
int MatchTranslation( lua_State *L )    { O::MatchTranslation(ObjectAt(L, 1), ObjectAt(L, 2), ReadInteger(L, 3)); return 0; }
int SetTranslation( lua_State *L )      { O::SetTranslation(ObjectAt(L, 1), VectorAt(L, 2), ReadInteger(L, 5)); return 0; }
int Translate( lua_State *L )           { O::Translate(ObjectAt(L, 1), VectorAt(L, 2), ReadInteger(L, 5)); return 0; }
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
int RotateAround( lua_State *L )        { O::RotateAround(ObjectAt(L, 1), VectorAt(L, 2), EulerAt(L, 5), ReadInteger(L, 8)); return 0; }
int RotateAroundTo( lua_State *L )      { O::RotateAround(ObjectAt(L, 1), VectorAt(L, 2), EulerAt(L, 5), ReadInteger(L, 8)); return 0; }  // the factor is not read

int LookAt( lua_State *L )
{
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
    const float f = ReadNumber(L, 2);
    O::SetScale(ObjectAt(L, 1), Vector3(f, f, f));
    return 0;
}

int SetScale( lua_State *L )            { O::SetScale(ObjectAt(L, 1), VectorAt(L, 2)); return 0; }

// Placeholders until the AI model, event and query functions land: their neutral results
constexpr float kLargest = 3.4028235e38f;
int PushThree( lua_State *L, float x, float y, float z ) { PushNumber(L, x); PushNumber(L, y); PushNumber(L, z); return 3; }
int SendEvent( lua_State * ) { return 0; }
int SendEventImmediate( lua_State * ) { return 0; }
int PostEvent( lua_State * ) { return 0; }
int RemoveAIModel( lua_State * ) { return 0; }
int SetReceivesCustomAIEventsWhenInactive( lua_State * ) { return 0; }
int AddAIModel( lua_State *L ) { PushBoolean(L, false); return 1; }
int HasAIModel( lua_State *L ) { PushBoolean(L, false); return 1; }
int HasAIEventHandler( lua_State *L ) { PushBoolean(L, false); return 1; }
int SetAIVariable( lua_State *L ) { PushBoolean(L, false); return 1; }
int GetReceivesCustomAIEventsWhenInactive( lua_State *L ) { PushBoolean(L, false); return 1; }
int SetSoundBank( lua_State *L ) { PushBoolean(L, false); return 1; }
int SetAnimBank( lua_State *L ) { PushBoolean(L, false); return 1; }
int GetAIModelNameAt( lua_State *L ) { PushText(L, ""); return 1; }
int GetAIState( lua_State *L ) { PushText(L, ""); return 1; }
int GetAIModelCount( lua_State *L ) { PushNumber(L, 0.0f); return 1; }
int GetAIVariable( lua_State *L ) { PushNil(L); return 1; }
int GetDistanceToObject( lua_State *L ) { PushNil(L); return 1; }
int GetBoundingSphereRadius( lua_State *L ) { PushNumber(L, 0.0f); return 1; }
int GetTranslation( lua_State *L ) { return PushThree(L, 0.0f, 0.0f, 0.0f); }
int GetRotation( lua_State *L ) { return PushThree(L, 0.0f, 0.0f, 0.0f); }
int GetDirection( lua_State *L ) { return PushThree(L, 0.0f, 0.0f, 0.0f); }
int GetXAxis( lua_State *L ) { return PushThree(L, 0.0f, 0.0f, 0.0f); }
int GetYAxis( lua_State *L ) { return PushThree(L, 0.0f, 0.0f, 0.0f); }
int GetZAxis( lua_State *L ) { return PushThree(L, 0.0f, 0.0f, 0.0f); }
int GetRotationQuaternion( lua_State *L ) { PushThree(L, 0.0f, 0.0f, 0.0f); PushNumber(L, 1.0f); return 4; }
int GetScale( lua_State *L ) { return PushThree(L, 1.0f, 1.0f, 1.0f); }
int GetBoundingSphereCenter( lua_State *L ) { return PushThree(L, kLargest, kLargest, kLargest); }
int GetBoundingBoxMin( lua_State *L ) { return PushThree(L, kLargest, kLargest, kLargest); }
int GetBoundingBoxMax( lua_State *L ) { return PushThree(L, -kLargest, -kLargest, -kLargest); }
int TransformVector( lua_State *L ) { return PushThree(L, ReadNumber(L, 2), ReadNumber(L, 3), ReadNumber(L, 4)); }
int TransformPoint( lua_State *L ) { return PushThree(L, ReadNumber(L, 2), ReadNumber(L, 3), ReadNumber(L, 4)); }

} // namespace

}} // namespace Corvane::EngineCore

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Object.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
