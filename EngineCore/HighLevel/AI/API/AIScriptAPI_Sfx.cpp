/*
 * Lets scripts control the effects of an object: its particle emitters, the attractor and vortex
 * fields acting on particles, and its polygon trails. Operations reach the effect data through
 * GetSfx and then check the index, so a missing object, attribute or element makes a setter do
 * nothing and a getter give a neutral value or false. Points, rotations and forces given in global
 * or parent space are converted to the object's local space before they are stored. The Lua and
 * native bindings at the end only unpack arguments and push results, so both kinds of script share
 * one behaviour.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Sfx.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIConversions.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSfxAttributes.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrailInstance.h"

#include <lua.hpp>

namespace Corvane { namespace EngineCore {

namespace {

// The Lua bindings below reuse the names of the operations, so the P:: qualifier is what makes a
// binding call the operation and not find itself.
typedef AIScriptAPI_Sfx P;

// Stands in when an index names no emitter, so that the kill box getter has a box to return in
// every case: 9999 units to either side of the origin on each axis.
const Box kNeutralKillBox(Vector3(-9999.0f), Vector3(9999.0f));

// Calls f on each emitter in index order; an object without the attribute gets no call. f receives
// a reference and needs no null test, which relies on each index below the count yielding an
// instance.
template <typename F> void EachEmitter( Object *p, F f )
{
    if (ObjectSfxAttributes *a = P::GetSfx(p))
        for (uint32_t i = 0; i < a->GetParticleEmitterCount(); ++i) f(*a->GetParticleEmitterAt(i));
}

// The same walk over the trails. The count is read again on each pass, so f should not add or
// remove trails.
template <typename F> void EachTrail( Object *p, F f )
{
    if (ObjectSfxAttributes *a = P::GetSfx(p))
        for (uint32_t i = 0; i < a->GetPolygonTrailCount(); ++i) f(*a->GetPolygonTrailAt(i));
}

// An emitter factor; 1 when the index names no emitter
float FactorOf( const Object *p, uint32_t i, float (GFXParticleSystemInstance::*fn)( ) const )
{
    // fn selects which getter of the instance is called, so the four factor getters share one
    // lookup and one fallback.
    const GFXParticleSystemInstance *e = P::GetEmitter(p, i);
    return e ? (e->*fn)() : 1.0f;
}

// Returns the attribute, not the field, because fields are read and written through the attribute
// by index. A result that is not null guarantees that i is a valid attractor index. With 2 fields,
// 0 and 1 pass and 2 gives null; with none, each index fails.
ObjectSfxAttributes *WithAttractor( const Object *p, uint32_t i )
{
    ObjectSfxAttributes *a = P::GetSfx(p);
    return (a && i < a->GetParticleAttractorFieldCount()) ? a : nullptr;
}

// The vortex counterpart of WithAttractor. The two kinds of field are counted separately, so an
// index valid for one says nothing about the other.
ObjectSfxAttributes *WithVortex( const Object *p, uint32_t i )
{
    ObjectSfxAttributes *a = P::GetSfx(p);
    return (a && i < a->GetParticleVortexFieldCount()) ? a : nullptr;
}

} // namespace

// Operations ---------------------------------------------------------------------------------------

ObjectSfxAttributes *AIScriptAPI_Sfx::GetSfx( const Object *p )
{
    // The type bits are tested before the attribute is asked for; GetType() is a mask, so an
    // object can carry other attributes beside this one. Null objects stop here, which is why the
    // operations do not test p themselves.
    return (p && (p->GetType() & Object::kTypeSfx)) ? p->GetSfxAttributes() : nullptr;
}

// A result that is not null also proves that p is not null. Setters that go on to use
// p->GetTransform() depend on this.
GFXParticleSystemInstance *AIScriptAPI_Sfx::GetEmitter( const Object *p, uint32_t i )
{
    const ObjectSfxAttributes *a = GetSfx(p);
    return (a && i < a->GetParticleEmitterCount()) ? a->GetParticleEmitterAt(i) : nullptr;
}

// Gives the same guarantee as GetEmitter: once a trail is found, p can be dereferenced.
GFXPolygonTrailInstance *AIScriptAPI_Sfx::GetTrail( const Object *p, uint32_t i )
{
    const ObjectSfxAttributes *a = GetSfx(p);
    return (a && i < a->GetPolygonTrailCount()) ? a->GetPolygonTrailAt(i) : nullptr;
}

// Converts a direction in place. Global space takes two steps, through the parent and then into
// the object; parent space takes only the second. The first flag is false in each call, so
// positions play no part: moving the object does not change the result.
void AIScriptAPI_Sfx::DirectionToLocal( const Transform &t, Vector3 &v, uint32_t iSpace )
{
    // A value that is neither constant means v is already local and must stay untouched.
    if (iSpace != Transform::kGlobalSpace && iSpace != Transform::kParentSpace) return;
    // Without a parent, global and parent space coincide, so the step is skipped and the
    // conversion below is enough.
    if (iSpace == Transform::kGlobalSpace && t.GetParent() != nullptr)
    {
        // The parent counts only as far as the object inherits from it: inherited scale takes the
        // call that also undoes scale, inherited rotation alone the call that leaves scale out. If
        // neither is inherited, the parent has no effect on directions and v goes on unchanged.
        if (t.InheritsScale())          t.GetParent()->GlobalToLocal(v, false, true, true, true);
        else if (t.InheritsRotation())  t.GetParent()->GlobalToLocal(v, false, true, false, true);
    }
    // Rotation, then scale; a null vector stays as it is
    t.ParentToLocal(v, false, true, true, false);
}

// Emitters

uint32_t AIScriptAPI_Sfx::GetParticleEmitterCount( const Object *p )
{
    const ObjectSfxAttributes *a = GetSfx(p);
    return a ? a->GetParticleEmitterCount() : 0u;
}

// The lookup sits in the condition, so an index at or past the count ends the call without effect.
// The other one-line setters follow this pattern.
void AIScriptAPI_Sfx::StartParticleEmitterAt( Object *p, uint32_t i )  { if (GFXParticleSystemInstance *e = GetEmitter(p, i)) e->Play(); }
void AIScriptAPI_Sfx::StopParticleEmitterAt( Object *p, uint32_t i )   { if (GFXParticleSystemInstance *e = GetEmitter(p, i)) e->Stop(); }
void AIScriptAPI_Sfx::PauseParticleEmitterAt( Object *p, uint32_t i )  { if (GFXParticleSystemInstance *e = GetEmitter(p, i)) e->Pause(); }
// Acts on the emitters present at the time of the call; the lambda only forwards to the instance.
void AIScriptAPI_Sfx::StartAllParticleEmitters( Object *p )            { EachEmitter(p, [](GFXParticleSystemInstance &e) { e.Play(); }); }
void AIScriptAPI_Sfx::StopAllParticleEmitters( Object *p )             { EachEmitter(p, [](GFXParticleSystemInstance &e) { e.Stop(); }); }
void AIScriptAPI_Sfx::PauseAllParticleEmitters( Object *p )            { EachEmitter(p, [](GFXParticleSystemInstance &e) { e.Pause(); }); }

// Takes the point in the space named by iSpace, whereas SetParticleEmitterPositionAt hands it over
// as given.
void AIScriptAPI_Sfx::SetParticleEmitterTranslationAt( Object *p, uint32_t i, const Vector3 &v, uint32_t iSpace )
{
    GFXParticleSystemInstance *e = GetEmitter(p, i);
    if (e == nullptr) return;
    // PointToLocal rewrites its argument, so it works on a copy and leaves the caller's vector
    // alone.
    Vector3 w = v;
    ScriptAPIConversions::PointToLocal(p->GetTransform(), w, iSpace);
    e->SetEmitterPosition(w);
}

// Angles arrive in degrees and become a quaternion first, since the conversion between spaces is
// done on quaternions and not on separate angles.
void AIScriptAPI_Sfx::SetParticleEmitterRotationAt( Object *p, uint32_t i, const Vector3 &vDegrees, uint32_t iSpace )
{
    GFXParticleSystemInstance *e = GetEmitter(p, i);
    if (e == nullptr) return;
    Quaternion q = ScriptAPIConversions::RotationFromEuler(vDegrees.x, vDegrees.y, vDegrees.z);
    // Any other space value leaves q as it is, which makes it a local rotation.
    if (iSpace == Transform::kGlobalSpace)      p->GetTransform().GlobalToLocal(q);
    else if (iSpace == Transform::kParentSpace) p->GetTransform().ParentToLocal(q);
    e->SetEmitterOrientation(q);
}

// No space argument and no conversion: v is stored as the emitter's position directly.
void AIScriptAPI_Sfx::SetParticleEmitterPositionAt( Object *p, uint32_t i, const Vector3 &v )
{
    if (GFXParticleSystemInstance *e = GetEmitter(p, i)) e->SetEmitterPosition(v);
}

// As the rotation setter, but without a space: the angles in degrees describe the orientation
// handed to the emitter.
void AIScriptAPI_Sfx::SetParticleEmitterOrientationAt( Object *p, uint32_t i, const Vector3 &vDegrees )
{
    if (GFXParticleSystemInstance *e = GetEmitter(p, i))
        e->SetEmitterOrientation(ScriptAPIConversions::RotationFromEuler(vDegrees.x, vDegrees.y, vDegrees.z));
}

// The factor is passed on unchanged; no range is enforced at this level, so zero and negative
// values reach the instance too.
void AIScriptAPI_Sfx::SetParticleEmitterUniformScaleAt( Object *p, uint32_t i, float f )       { if (GFXParticleSystemInstance *e = GetEmitter(p, i)) e->SetEmitterScaleFactor(f); }
void AIScriptAPI_Sfx::SetParticleEmitterGenerationRateAt( Object *p, uint32_t i, float f )     { if (GFXParticleSystemInstance *e = GetEmitter(p, i)) e->SetEmitterGenerationRate(f); }
void AIScriptAPI_Sfx::SetParticleEmitterLifeTimeFactorAt( Object *p, uint32_t i, float f )     { if (GFXParticleSystemInstance *e = GetEmitter(p, i)) e->SetEmitterLifeTimeFactor(f); }
void AIScriptAPI_Sfx::SetParticleEmitterInitialSpeedFactorAt( Object *p, uint32_t i, float f ) { if (GFXParticleSystemInstance *e = GetEmitter(p, i)) e->SetEmitterInitialSpeedFactor(f); }

// The fallback of 1 cannot be told apart from a real factor of 1; a script that needs to know
// compares its index with the emitter count.
float AIScriptAPI_Sfx::GetParticleEmitterUniformScaleAt( const Object *p, uint32_t i )       { return FactorOf(p, i, &GFXParticleSystemInstance::GetEmitterScaleFactor); }
float AIScriptAPI_Sfx::GetParticleEmitterGenerationRateAt( const Object *p, uint32_t i )     { return FactorOf(p, i, &GFXParticleSystemInstance::GetEmitterGenerationRate); }
float AIScriptAPI_Sfx::GetParticleEmitterLifeTimeFactorAt( const Object *p, uint32_t i )     { return FactorOf(p, i, &GFXParticleSystemInstance::GetEmitterLifeTimeFactor); }
float AIScriptAPI_Sfx::GetParticleEmitterInitialSpeedFactorAt( const Object *p, uint32_t i ) { return FactorOf(p, i, &GFXParticleSystemInstance::GetEmitterInitialSpeedFactor); }

// This count bounds the particle index of the two getters below. It can change between script
// calls, so those getters test the index again.
uint32_t AIScriptAPI_Sfx::GetParticleEmitterAliveParticleCountAt( const Object *p, uint32_t i )
{
    const GFXParticleSystemInstance *e = GetEmitter(p, i);
    return e ? e->GetParticleAliveCount() : 0u;
}

// Gives the position exactly as the particle list holds it, with no conversion to another space.
// On false, v is left untouched.
bool AIScriptAPI_Sfx::GetParticleEmitterAliveParticlePositionAt( const Object *p, uint32_t i, uint32_t iParticle, Vector3 &v )
{
    const GFXParticleSystemInstance *e = GetEmitter(p, i);
    // The order matters: the emitter must exist before its count is read, and the index and the
    // list are both checked before the element is accessed. With 5 particles alive, 0 to 4 pass
    // and 5 returns false.
    if (e == nullptr || iParticle >= e->GetParticleAliveCount() || e->GetParticleList() == nullptr) return false;
    v = e->GetParticleList()[iParticle].vPosition;
    return true;
}

// Applies the same checks as the position getter, so for one particle both succeed or both fail as
// long as the emitter has not changed in between.
bool AIScriptAPI_Sfx::GetParticleEmitterAliveParticleSizeAt( const Object *p, uint32_t i, uint32_t iParticle, float &f )
{
    const GFXParticleSystemInstance *e = GetEmitter(p, i);
    if (e == nullptr || iParticle >= e->GetParticleAliveCount() || e->GetParticleList() == nullptr) return false;
    f = e->GetParticleList()[iParticle].fSize;
    return true;
}

// Stores the box only; whether it is used is a separate switch, set by
// SetParticleEmitterUseKillBoxAt.
void AIScriptAPI_Sfx::SetParticleEmitterKillBoxAt( Object *p, uint32_t i, const Box &b )   { if (GFXParticleSystemInstance *e = GetEmitter(p, i)) e->SetEmitterKillBox(b); }

// Returns a copy, so changing the result does not alter the emitter.
Box AIScriptAPI_Sfx::GetParticleEmitterKillBoxAt( const Object *p, uint32_t i )
{
    const GFXParticleSystemInstance *e = GetEmitter(p, i);
    return e ? e->GetEmitterKillBox() : kNeutralKillBox;
}

void AIScriptAPI_Sfx::SetParticleEmitterUseKillBoxAt( Object *p, uint32_t i, bool b )      { if (GFXParticleSystemInstance *e = GetEmitter(p, i)) e->SetEmitterUseKillBox(b); }
void AIScriptAPI_Sfx::SetParticleEmitterUseCustomForce( Object *p, uint32_t i, bool b )    { if (GFXParticleSystemInstance *e = GetEmitter(p, i)) e->SetEmitterUseCustomForce(b); }

// False means either that the kill box is off or that there is no such emitter.
bool AIScriptAPI_Sfx::GetParticleEmitterUseKillBoxAt( const Object *p, uint32_t i )
{
    const GFXParticleSystemInstance *e = GetEmitter(p, i);
    return e && e->GetEmitterUseKillBox();
}

bool AIScriptAPI_Sfx::GetParticleEmitterUseCustomForce( const Object *p, uint32_t i )
{
    const GFXParticleSystemInstance *e = GetEmitter(p, i);
    return e && e->GetEmitterUseCustomForce();
}

// The force is a direction with a length, so it goes through DirectionToLocal and not
// PointToLocal, which would let the object's position alter it. The vector is stored without
// touching the switch that enables it.
void AIScriptAPI_Sfx::SetParticleEmitterCustomForce( Object *p, uint32_t i, const Vector3 &v, uint32_t iSpace )
{
    GFXParticleSystemInstance *e = GetEmitter(p, i);
    if (e == nullptr) return;
    Vector3 w = v;
    DirectionToLocal(p->GetTransform(), w, iSpace);
    e->SetEmitterCustomForce(w);
}

// Gives the stored local vector. A force set in global space on a rotated object therefore reads
// back in local terms, not as the numbers that were passed in.
Vector3 AIScriptAPI_Sfx::GetParticleEmitterCustomForce( const Object *p, uint32_t i )
{
    const GFXParticleSystemInstance *e = GetEmitter(p, i);
    return e ? e->GetEmitterCustomForce() : Vector3(0.0f);
}

// Attractor fields

bool AIScriptAPI_Sfx::AddParticleAttractorField( Object *p, uint8_t iShapeType )
{
    ObjectSfxAttributes *a = GetSfx(p);
    // The attribute reports failure through kInvalidIndex, which becomes false here. On true the
    // script does not get the index of the new field.
    return a && a->AddParticleAttractorField(iShapeType) != ObjectSfxAttributes::kInvalidIndex;
}

// The index is checked against the count at the moment of the call: once removing one of 2 fields
// leaves 1, index 1 names nothing and a second removal with it does nothing.
void AIScriptAPI_Sfx::RemoveParticleAttractorField( Object *p, uint32_t i )   { if (ObjectSfxAttributes *a = WithAttractor(p, i)) a->RemoveParticleAttractorField(i); }
// Needs only the attribute; no index is involved, so WithAttractor is not used.
void AIScriptAPI_Sfx::RemoveAllParticleAttractorFields( Object *p )           { if (ObjectSfxAttributes *a = GetSfx(p)) a->RemoveAllParticleAttractorFields(); }

uint32_t AIScriptAPI_Sfx::GetParticleAttractorFieldCount( const Object *p )
{
    const ObjectSfxAttributes *a = GetSfx(p);
    return a ? a->GetParticleAttractorFieldCount() : 0u;
}

// The type comes back through the reference so that the return value can report whether the field
// exists; 0 could be a type as well. iShapeType is not written on false.
bool AIScriptAPI_Sfx::GetParticleAttractorFieldShapeType( const Object *p, uint32_t i, uint8_t &iShapeType )
{
    const ObjectSfxAttributes *a = WithAttractor(p, i);
    if (a) iShapeType = a->GetParticleAttractorFieldShapeType(i);
    return a != nullptr;
}

// The strength is forwarded without clamping or a sign check.
void AIScriptAPI_Sfx::SetParticleAttractorFieldStrength( Object *p, uint32_t i, float f )   { if (ObjectSfxAttributes *a = WithAttractor(p, i)) a->SetParticleAttractorFieldStrength(i, f); }

// A missing field is reported as false and not as strength 0, which a real field may have.
bool AIScriptAPI_Sfx::GetParticleAttractorFieldStrength( const Object *p, uint32_t i, float &f )
{
    const ObjectSfxAttributes *a = WithAttractor(p, i);
    if (a) f = a->GetParticleAttractorFieldStrength(i);
    return a != nullptr;
}

// Stores the point in local space, whatever space it came in, so the getter below has one fixed
// form to start from.
void AIScriptAPI_Sfx::SetParticleAttractorFieldPointPosition( Object *p, uint32_t i, const Vector3 &v, uint32_t iSpace )
{
    ObjectSfxAttributes *a = WithAttractor(p, i);
    if (a == nullptr) return;
    Vector3 w = v;
    // p can be dereferenced here because WithAttractor returned the attribute.
    ScriptAPIConversions::PointToLocal(p->GetTransform(), w, iSpace);
    a->SetParticleAttractorFieldLocalPointPosition(i, w);
}

// Undoes the conversion of the setter. Reading with the same iSpace gives the point that was set,
// up to rounding, as long as the transform has not changed; after the object has moved, a global
// reading moves along with it.
bool AIScriptAPI_Sfx::GetParticleAttractorFieldPointPosition( const Object *p, uint32_t i, uint32_t iSpace, Vector3 &v )
{
    const ObjectSfxAttributes *a = WithAttractor(p, i);
    if (a == nullptr) return false;
    v = a->GetParticleAttractorFieldLocalPointPosition(i);
    // v already holds the local point and is converted in place to the space asked for.
    ScriptAPIConversions::PointFromLocal(p->GetTransform(), v, iSpace);
    return true;
}

// Vortex fields

bool AIScriptAPI_Sfx::AddParticleVortexField( Object *p )
{
    ObjectSfxAttributes *a = GetSfx(p);
    // Vortex fields have no shape type, so the only outcome to report is whether a field was
    // added.
    return a && a->AddParticleVortexField() != ObjectSfxAttributes::kInvalidIndex;
}

// WithVortex has checked the index, so the attribute is never asked to remove a field past the
// end.
void AIScriptAPI_Sfx::RemoveParticleVortexField( Object *p, uint32_t i )  { if (ObjectSfxAttributes *a = WithVortex(p, i)) a->RemoveParticleVortexField(i); }
void AIScriptAPI_Sfx::RemoveAllParticleVortexFields( Object *p )          { if (ObjectSfxAttributes *a = GetSfx(p)) a->RemoveAllParticleVortexFields(); }

// One entry point for the seven scalar settings of a vortex; e selects the setting, and the
// bindings fix it at compile time. This way the lookup and its null test exist once.
void AIScriptAPI_Sfx::SetParticleVortexFieldValue( Object *p, uint32_t i, VortexValue e, float f )
{
    ObjectSfxAttributes *a = WithVortex(p, i);
    if (a == nullptr) return;
    // Without a default case, a value outside the enumeration changes nothing. A new enumerator
    // needs a case here and in the getter.
    switch (e)
    {
        case kVortexStrength:               a->SetParticleVortexFieldStrength(i, f); break;
        case kVortexOrbitalSpeed:           a->SetParticleVortexFieldOrbitalSpeed(i, f); break;
        case kVortexOrbitalSpeedDamping:    a->SetParticleVortexFieldOrbitalSpeedDamping(i, f); break;
        case kVortexRadialPull:             a->SetParticleVortexFieldRadialPull(i, f); break;
        case kVortexRadialPullDamping:      a->SetParticleVortexFieldRadialPullDamping(i, f); break;
        case kVortexAxialDrop:              a->SetParticleVortexFieldAxialDrop(i, f); break;
        case kVortexAxialDropDamping:       a->SetParticleVortexFieldAxialDropDamping(i, f); break;
    }
}

// Mirrors the setter case by case. f is written only when the field exists and e is known.
bool AIScriptAPI_Sfx::GetParticleVortexFieldValue( const Object *p, uint32_t i, VortexValue e, float &f )
{
    const ObjectSfxAttributes *a = WithVortex(p, i);
    if (a == nullptr) return false;
    switch (e)
    {
        case kVortexStrength:               f = a->GetParticleVortexFieldStrength(i); break;
        case kVortexOrbitalSpeed:           f = a->GetParticleVortexFieldOrbitalSpeed(i); break;
        case kVortexOrbitalSpeedDamping:    f = a->GetParticleVortexFieldOrbitalSpeedDamping(i); break;
        case kVortexRadialPull:             f = a->GetParticleVortexFieldRadialPull(i); break;
        case kVortexRadialPullDamping:      f = a->GetParticleVortexFieldRadialPullDamping(i); break;
        case kVortexAxialDrop:              f = a->GetParticleVortexFieldAxialDrop(i); break;
        case kVortexAxialDropDamping:       f = a->GetParticleVortexFieldAxialDropDamping(i); break;
        // An unknown selector must return false, or the caller would take the untouched f for a
        // value that was read.
        default:                            return false;
    }
    return true;
}

// Converts like the attractor setter: copy, bring to local space, store.
void AIScriptAPI_Sfx::SetParticleVortexFieldPosition( Object *p, uint32_t i, const Vector3 &v, uint32_t iSpace )
{
    ObjectSfxAttributes *a = WithVortex(p, i);
    if (a == nullptr) return;
    Vector3 w = v;
    ScriptAPIConversions::PointToLocal(p->GetTransform(), w, iSpace);
    a->SetParticleVortexFieldLocalPosition(i, w);
}

// Trails

uint32_t AIScriptAPI_Sfx::GetTrailCount( const Object *p )
{
    // An object without the attribute counts as having no trails, so a script loop up to this
    // count simply does not run.
    const ObjectSfxAttributes *a = GetSfx(p);
    return a ? a->GetPolygonTrailCount() : 0u;
}

// A trail has two anchor points, set one at a time. Both are stored in local space; giving them in
// different spaces is allowed, since each call converts its own point.
void AIScriptAPI_Sfx::SetTrailAnchor0At( Object *p, uint32_t i, const Vector3 &v, uint32_t iSpace )
{
    GFXPolygonTrailInstance *t = GetTrail(p, i);
    if (t == nullptr) return;
    Vector3 w = v;
    ScriptAPIConversions::PointToLocal(p->GetTransform(), w, iSpace);
    t->SetAnchorPosition0(w);
}

// Independent of anchor 0: this call leaves the other point as it is.
void AIScriptAPI_Sfx::SetTrailAnchor1At( Object *p, uint32_t i, const Vector3 &v, uint32_t iSpace )
{
    GFXPolygonTrailInstance *t = GetTrail(p, i);
    if (t == nullptr) return;
    Vector3 w = v;
    ScriptAPIConversions::PointToLocal(p->GetTransform(), w, iSpace);
    t->SetAnchorPosition1(w);
}

// As with the emitters, an index that names no trail is ignored.
void AIScriptAPI_Sfx::StartTrailAt( Object *p, uint32_t i )    { if (GFXPolygonTrailInstance *t = GetTrail(p, i)) t->Play(); }
void AIScriptAPI_Sfx::PauseTrailAt( Object *p, uint32_t i )    { if (GFXPolygonTrailInstance *t = GetTrail(p, i)) t->Pause(); }
void AIScriptAPI_Sfx::StopTrailAt( Object *p, uint32_t i )     { if (GFXPolygonTrailInstance *t = GetTrail(p, i)) t->Stop(); }
// Uses EachTrail, so the emitters of the same object are not affected.
void AIScriptAPI_Sfx::StartAllTrails( Object *p )              { EachTrail(p, [](GFXPolygonTrailInstance &t) { t.Play(); }); }
void AIScriptAPI_Sfx::PauseAllTrails( Object *p )              { EachTrail(p, [](GFXPolygonTrailInstance &t) { t.Pause(); }); }
void AIScriptAPI_Sfx::StopAllTrails( Object *p )               { EachTrail(p, [](GFXPolygonTrailInstance &t) { t.Stop(); }); }

// Lua bindings -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;

// Gives null for a handle that does not resolve to an object; GetSfx absorbs that null later, so
// the bindings need no test.
Object *ObjectAt( lua_State *L, int i )     { return static_cast<Object *>(ReadHandle(L, i, AIStack::kHandleObject)); }
// Reads three consecutive arguments from i on. Each read names its own position, so the order in
// which the compiler evaluates them does not matter.
Vector3 VectorAt( lua_State *L, int i )     { return Vector3(ReadNumber(L, i), ReadNumber(L, i + 1), ReadNumber(L, i + 2)); }

// The push order is the result order: a script receives x, y, z. The return value is the number of
// results, ready to be returned by a binding.
int PushVector( lua_State *L, const Vector3 &v )    { PushNumber(L, v.x); PushNumber(L, v.y); PushNumber(L, v.z); return 3; }
// Produces three results whether or not a value was found, so a script that assigns to three
// variables gets either all numbers or all nil.
int PushVectorOrNils( lua_State *L, bool bFound, const Vector3 &v )
{
    if (bFound) return PushVector(L, v);
    PushNil(L); PushNil(L); PushNil(L);
    return 3;
}
// The single-value version: nil marks a missing element, leaving 0 free as a real value.
int PushNumberOrNil( lua_State *L, bool bFound, float f )   { if (bFound) PushNumber(L, f); else PushNil(L); return 1; }

// Emitters
int GetParticleEmitterCount( lua_State *L )         { PushUnsigned(L, P::GetParticleEmitterCount(ObjectAt(L, 1))); return 1; }
// Indexes start at 0, unlike Lua's own tables: for an object with 3 emitters, scripts pass 0 to 2.
int StartParticleEmitterAt( lua_State *L )          { P::StartParticleEmitterAt(ObjectAt(L, 1), ReadIndex(L, 2)); return 0; }
int StartAllParticleEmitters( lua_State *L )        { P::StartAllParticleEmitters(ObjectAt(L, 1)); return 0; }
int StopParticleEmitterAt( lua_State *L )           { P::StopParticleEmitterAt(ObjectAt(L, 1), ReadIndex(L, 2)); return 0; }
int StopAllParticleEmitters( lua_State *L )         { P::StopAllParticleEmitters(ObjectAt(L, 1)); return 0; }
int PauseParticleEmitterAt( lua_State *L )          { P::PauseParticleEmitterAt(ObjectAt(L, 1), ReadIndex(L, 2)); return 0; }
int PauseAllParticleEmitters( lua_State *L )        { P::PauseAllParticleEmitters(ObjectAt(L, 1)); return 0; }
// The vector takes positions 3 to 5, which puts the space at 6. Each binding with a vector
// followed by a space uses this layout.
int SetParticleEmitterTranslationAt( lua_State *L ) { P::SetParticleEmitterTranslationAt(ObjectAt(L, 1), ReadIndex(L, 2), VectorAt(L, 3), ReadInteger(L, 6)); return 0; }
// Positions 3 to 5 are angles in degrees about x, y and z, not a direction.
int SetParticleEmitterRotationAt( lua_State *L )    { P::SetParticleEmitterRotationAt(ObjectAt(L, 1), ReadIndex(L, 2), VectorAt(L, 3), ReadInteger(L, 6)); return 0; }
int SetParticleEmitterUniformScaleAt( lua_State *L )    { P::SetParticleEmitterUniformScaleAt(ObjectAt(L, 1), ReadIndex(L, 2), ReadNumber(L, 3)); return 0; }
int SetParticleEmitterGenerationRateAt( lua_State *L )  { P::SetParticleEmitterGenerationRateAt(ObjectAt(L, 1), ReadIndex(L, 2), ReadNumber(L, 3)); return 0; }
int SetParticleEmitterLifeTimeFactorAt( lua_State *L )  { P::SetParticleEmitterLifeTimeFactorAt(ObjectAt(L, 1), ReadIndex(L, 2), ReadNumber(L, 3)); return 0; }
int SetParticleEmitterInitialSpeedFactorAt( lua_State *L ) { P::SetParticleEmitterInitialSpeedFactorAt(ObjectAt(L, 1), ReadIndex(L, 2), ReadNumber(L, 3)); return 0; }
// Pushes 1 for an index without an emitter, never nil, because the operation supplies the
// fallback.
int GetParticleEmitterUniformScaleAt( lua_State *L )    { PushNumber(L, P::GetParticleEmitterUniformScaleAt(ObjectAt(L, 1), ReadIndex(L, 2))); return 1; }
int GetParticleEmitterGenerationRateAt( lua_State *L )  { PushNumber(L, P::GetParticleEmitterGenerationRateAt(ObjectAt(L, 1), ReadIndex(L, 2))); return 1; }
int GetParticleEmitterLifeTimeFactorAt( lua_State *L )  { PushNumber(L, P::GetParticleEmitterLifeTimeFactorAt(ObjectAt(L, 1), ReadIndex(L, 2))); return 1; }
int GetParticleEmitterInitialSpeedFactorAt( lua_State *L ) { PushNumber(L, P::GetParticleEmitterInitialSpeedFactorAt(ObjectAt(L, 1), ReadIndex(L, 2))); return 1; }
int GetParticleEmitterAliveParticleCountAt( lua_State *L ) { PushUnsigned(L, P::GetParticleEmitterAliveParticleCountAt(ObjectAt(L, 1), ReadIndex(L, 2))); return 1; }

// Takes object, emitter index and particle index, and returns three numbers or three nils.
int GetParticleEmitterAliveParticlePositionAt( lua_State *L )
{
    // Only a starting value: v is pushed as numbers only when the operation returned true and so
    // has written it.
    Vector3 v(0.0f);
    const bool b = P::GetParticleEmitterAliveParticlePositionAt(ObjectAt(L, 1), ReadIndex(L, 2), ReadIndex(L, 3), v);
    return PushVectorOrNils(L, b, v);
}

// Returns one result, the size or nil, decided by the flag and not by the number.
int GetParticleEmitterAliveParticleSizeAt( lua_State *L )
{
    float f = 0.0f;
    const bool b = P::GetParticleEmitterAliveParticleSizeAt(ObjectAt(L, 1), ReadIndex(L, 2), ReadIndex(L, 3), f);
    return PushNumberOrNil(L, b, f);
}

// Takes eight arguments: object, index, then the two corners as x, y, z each.
int SetParticleEmitterKillBoxAt( lua_State *L )
{
    // Minimum at 3 to 5, maximum at 6 to 8. The corners are passed on as given, without sorting,
    // so the script must keep this order.
    P::SetParticleEmitterKillBoxAt(ObjectAt(L, 1), ReadIndex(L, 2), Box(VectorAt(L, 3), VectorAt(L, 6)));
    return 0;
}

// Returns six numbers in the order the setter takes them, so the results can be passed straight
// back. An index without an emitter gives -9999 three times, then 9999 three times.
int GetParticleEmitterKillBoxAt( lua_State *L )
{
    const Box b = P::GetParticleEmitterKillBoxAt(ObjectAt(L, 1), ReadIndex(L, 2));
    PushVector(L, b.min);
    PushVector(L, b.max);
    return 6;
}

int SetParticleEmitterUseKillBoxAt( lua_State *L )  { P::SetParticleEmitterUseKillBoxAt(ObjectAt(L, 1), ReadIndex(L, 2), ReadBoolean(L, 3)); return 0; }
int GetParticleEmitterUseKillBoxAt( lua_State *L )  { PushBoolean(L, P::GetParticleEmitterUseKillBoxAt(ObjectAt(L, 1), ReadIndex(L, 2))); return 1; }
int SetParticleEmitterUseCustomForce( lua_State *L ) { P::SetParticleEmitterUseCustomForce(ObjectAt(L, 1), ReadIndex(L, 2), ReadBoolean(L, 3)); return 0; }
int GetParticleEmitterUseCustomForce( lua_State *L ) { PushBoolean(L, P::GetParticleEmitterUseCustomForce(ObjectAt(L, 1), ReadIndex(L, 2))); return 1; }
// The space at position 6 says how to read the force; the stored vector is local in each case.
int SetParticleEmitterCustomForce( lua_State *L )   { P::SetParticleEmitterCustomForce(ObjectAt(L, 1), ReadIndex(L, 2), VectorAt(L, 3), ReadInteger(L, 6)); return 0; }
// PushVector already returns 3, the number of results. An index without an emitter gives 0, 0, 0
// and not nil.
int GetParticleEmitterCustomForce( lua_State *L )   { return PushVector(L, P::GetParticleEmitterCustomForce(ObjectAt(L, 1), ReadIndex(L, 2))); }
// No space at position 6, unlike the translation binding: the numbers are taken as local.
int SetParticleEmitterPositionAt( lua_State *L )    { P::SetParticleEmitterPositionAt(ObjectAt(L, 1), ReadIndex(L, 2), VectorAt(L, 3)); return 0; }
// Takes degrees like the rotation binding, but again without a space argument.
int SetParticleEmitterOrientationAt( lua_State *L ) { P::SetParticleEmitterOrientationAt(ObjectAt(L, 1), ReadIndex(L, 2), VectorAt(L, 3)); return 0; }

// Attractor fields
int AddParticleAttractorField( lua_State *L )       { const uint8_t t = ReadByte(L, 2); PushBoolean(L, P::AddParticleAttractorField(ObjectAt(L, 1), t)); return 1; }
int RemoveParticleAttractorField( lua_State *L )    { P::RemoveParticleAttractorField(ObjectAt(L, 1), ReadIndex(L, 2)); return 0; }
int RemoveAllParticleAttractorFields( lua_State *L ) { P::RemoveAllParticleAttractorFields(ObjectAt(L, 1)); return 0; }
int GetParticleAttractorFieldCount( lua_State *L )  { PushUnsigned(L, P::GetParticleAttractorFieldCount(ObjectAt(L, 1))); return 1; }

// Returns the type as a number, or nil if the index names no field.
int GetParticleAttractorFieldShapeType( lua_State *L )
{
    uint8_t i = 0;
    if (P::GetParticleAttractorFieldShapeType(ObjectAt(L, 1), ReadIndex(L, 2), i)) PushUnsigned(L, i); else PushNil(L);
    return 1;
}

int SetParticleAttractorFieldStrength( lua_State *L ) { P::SetParticleAttractorFieldStrength(ObjectAt(L, 1), ReadIndex(L, 2), ReadNumber(L, 3)); return 0; }

// The flag travels beside the value, so a strength of 0 is pushed as 0 and only a missing field as
// nil.
int GetParticleAttractorFieldStrength( lua_State *L )
{
    float f = 0.0f;
    const bool b = P::GetParticleAttractorFieldStrength(ObjectAt(L, 1), ReadIndex(L, 2), f);
    return PushNumberOrNil(L, b, f);
}

int SetParticleAttractorFieldPointPosition( lua_State *L )
{
    P::SetParticleAttractorFieldPointPosition(ObjectAt(L, 1), ReadIndex(L, 2), VectorAt(L, 3), ReadInteger(L, 6));
    return 0;
}

// Here the space is argument 3, directly after the index, because no vector is passed in.
int GetParticleAttractorFieldPointPosition( lua_State *L )
{
    Vector3 v(0.0f);
    const bool b = P::GetParticleAttractorFieldPointPosition(ObjectAt(L, 1), ReadIndex(L, 2), ReadInteger(L, 3), v);
    return PushVectorOrNils(L, b, v);
}

// Vortex fields
int AddParticleVortexField( lua_State *L )          { PushBoolean(L, P::AddParticleVortexField(ObjectAt(L, 1))); return 1; }
int RemoveParticleVortexField( lua_State *L )       { P::RemoveParticleVortexField(ObjectAt(L, 1), ReadIndex(L, 2)); return 0; }
int RemoveAllParticleVortexFields( lua_State *L )   { P::RemoveAllParticleVortexFields(ObjectAt(L, 1)); return 0; }

// Lua expects a plain function pointer with no extra data, so the setting is a template argument:
// each E yields a separate function that can be registered by itself.
template <P::VortexValue E> int SetVortexValue( lua_State *L )
{
    P::SetParticleVortexFieldValue(ObjectAt(L, 1), ReadIndex(L, 2), E, ReadNumber(L, 3));
    return 0;
}

// The reading counterpart; pushes nil when the index names no vortex field.
template <P::VortexValue E> int GetVortexValue( lua_State *L )
{
    float f = 0.0f;
    const bool b = P::GetParticleVortexFieldValue(ObjectAt(L, 1), ReadIndex(L, 2), E, f);
    return PushNumberOrNil(L, b, f);
}

// These constants give the template instances names of the same form as the handwritten bindings.
// Each pair must name the same enumerator, or a script would read back another setting than the
// one it wrote.
constexpr lua_CFunction SetParticleVortexFieldStrength              = SetVortexValue<P::kVortexStrength>;
constexpr lua_CFunction GetParticleVortexFieldStrength              = GetVortexValue<P::kVortexStrength>;
constexpr lua_CFunction SetParticleVortexFieldOrbitalSpeed          = SetVortexValue<P::kVortexOrbitalSpeed>;
constexpr lua_CFunction GetParticleVortexFieldOrbitalSpeed          = GetVortexValue<P::kVortexOrbitalSpeed>;
constexpr lua_CFunction SetParticleVortexFieldOrbitalSpeedDamping   = SetVortexValue<P::kVortexOrbitalSpeedDamping>;
constexpr lua_CFunction GetParticleVortexFieldOrbitalSpeedDamping   = GetVortexValue<P::kVortexOrbitalSpeedDamping>;
constexpr lua_CFunction SetParticleVortexFieldRadialPull            = SetVortexValue<P::kVortexRadialPull>;
constexpr lua_CFunction GetParticleVortexFieldRadialPull            = GetVortexValue<P::kVortexRadialPull>;
constexpr lua_CFunction SetParticleVortexFieldRadialPullDamping     = SetVortexValue<P::kVortexRadialPullDamping>;
constexpr lua_CFunction GetParticleVortexFieldRadialPullDamping     = GetVortexValue<P::kVortexRadialPullDamping>;
constexpr lua_CFunction SetParticleVortexFieldAxialDrop             = SetVortexValue<P::kVortexAxialDrop>;
constexpr lua_CFunction GetParticleVortexFieldAxialDrop             = GetVortexValue<P::kVortexAxialDrop>;
constexpr lua_CFunction SetParticleVortexFieldAxialDropDamping      = SetVortexValue<P::kVortexAxialDropDamping>;
constexpr lua_CFunction GetParticleVortexFieldAxialDropDamping      = GetVortexValue<P::kVortexAxialDropDamping>;

// Not built from the template, because a position needs three numbers and a space instead of a
// single value.
int SetParticleVortexFieldPosition( lua_State *L )
{
    P::SetParticleVortexFieldPosition(ObjectAt(L, 1), ReadIndex(L, 2), VectorAt(L, 3), ReadInteger(L, 6));
    return 0;
}

// Trails
int GetTrailCount( lua_State *L )       { PushUnsigned(L, P::GetTrailCount(ObjectAt(L, 1))); return 1; }
// Uses the layout of the emitter translation: vector at 3 to 5, space at 6.
int SetTrailAnchor0At( lua_State *L )   { P::SetTrailAnchor0At(ObjectAt(L, 1), ReadIndex(L, 2), VectorAt(L, 3), ReadInteger(L, 6)); return 0; }
int SetTrailAnchor1At( lua_State *L )   { P::SetTrailAnchor1At(ObjectAt(L, 1), ReadIndex(L, 2), VectorAt(L, 3), ReadInteger(L, 6)); return 0; }
int StartTrailAt( lua_State *L )        { P::StartTrailAt(ObjectAt(L, 1), ReadIndex(L, 2)); return 0; }
int PauseTrailAt( lua_State *L )        { P::PauseTrailAt(ObjectAt(L, 1), ReadIndex(L, 2)); return 0; }
int StopTrailAt( lua_State *L )         { P::StopTrailAt(ObjectAt(L, 1), ReadIndex(L, 2)); return 0; }
int StartAllTrails( lua_State *L )      { P::StartAllTrails(ObjectAt(L, 1)); return 0; }
int PauseAllTrails( lua_State *L )      { P::PauseAllTrails(ObjectAt(L, 1)); return 0; }
int StopAllTrails( lua_State *L )       { P::StopAllTrails(ObjectAt(L, 1)); return 0; }

} // namespace

// Native binding ----------------------------------------------------------------------------------
// The same operations, read from (argc, args) by 0-based position: indexes and spaces as the Lua
// binding reads them (the low 32 bits of the truncation), shape types as their low byte. The vortex
// fields and the space-less placement setters have no native twin.

namespace {

// Reopens the same unnamed namespace as above, so P and the Lua bindings are still in scope. The
// two sets of functions therefore need distinct names, and the helpers here start with N.
typedef VLMX::AIVariable V;

// Native arguments count from 0, so each position is one less than in the Lua binding. A wrong
// kind of handle must end as null, as it does there.
Object *NObject( const NativeArgs &a, uint32_t k )   { return static_cast<Object *>(a.ReadHandle(k, AIStack::kHandleObject)); }
// Reads k, k + 1 and k + 2. For a setter with a space, k = 2 covers 2 to 4 and the space follows
// at 5.
Vector3 NVector( const NativeArgs &a, uint32_t k )   { return Vector3(a.ReadNumber(k), a.ReadNumber(k + 1), a.ReadNumber(k + 2)); }

// Returns nothing, unlike PushVector: the result count is kept by NativeResults and read once at
// the end of each function.
void NPushVector( NativeResults &r, const Vector3 &v )  { r.PushNumber(v.x); r.PushNumber(v.y); r.PushNumber(v.z); }
// Pushes three results in either case, matching the Lua binding.
void NPushVectorOrNils( NativeResults &r, bool bFound, const Vector3 &v )
{
    if (bFound) { NPushVector(r, v); return; }
    r.PushNil(); r.PushNil(); r.PushNil();
}
void NPushNumberOrNil( NativeResults &r, bool bFound, float f )    { if (bFound) r.PushNumber(f); else r.PushNil(); }

// Wraps a body that reads from A and writes to R, and returns the number of results pushed, so
// setters return 0 without saying so. The parameter is variadic so that a body containing commas
// still arrives whole.
#define VELMO_NATIVE( Name, ... ) \
    int Native##Name( int argc, const V *args, V *results ) { const NativeArgs A(argc, args); NativeResults R(results); __VA_ARGS__; return R.GetCount(); }

// Emitters
VELMO_NATIVE(GetParticleEmitterCount,           R.PushUnsigned(P::GetParticleEmitterCount(NObject(A, 0))))
VELMO_NATIVE(StartParticleEmitterAt,            P::StartParticleEmitterAt(NObject(A, 0), A.ReadIndex(1)))
VELMO_NATIVE(StartAllParticleEmitters,          P::StartAllParticleEmitters(NObject(A, 0)))
VELMO_NATIVE(StopParticleEmitterAt,             P::StopParticleEmitterAt(NObject(A, 0), A.ReadIndex(1)))
VELMO_NATIVE(StopAllParticleEmitters,           P::StopAllParticleEmitters(NObject(A, 0)))
VELMO_NATIVE(PauseParticleEmitterAt,            P::PauseParticleEmitterAt(NObject(A, 0), A.ReadIndex(1)))
VELMO_NATIVE(PauseAllParticleEmitters,          P::PauseAllParticleEmitters(NObject(A, 0)))
VELMO_NATIVE(SetParticleEmitterTranslationAt,   P::SetParticleEmitterTranslationAt(NObject(A, 0), A.ReadIndex(1), NVector(A, 2), A.ReadIndex(5)))
VELMO_NATIVE(SetParticleEmitterRotationAt,      P::SetParticleEmitterRotationAt(NObject(A, 0), A.ReadIndex(1), NVector(A, 2), A.ReadIndex(5)))
VELMO_NATIVE(SetParticleEmitterUniformScaleAt,  P::SetParticleEmitterUniformScaleAt(NObject(A, 0), A.ReadIndex(1), A.ReadNumber(2)))
VELMO_NATIVE(SetParticleEmitterGenerationRateAt, P::SetParticleEmitterGenerationRateAt(NObject(A, 0), A.ReadIndex(1), A.ReadNumber(2)))
VELMO_NATIVE(SetParticleEmitterLifeTimeFactorAt, P::SetParticleEmitterLifeTimeFactorAt(NObject(A, 0), A.ReadIndex(1), A.ReadNumber(2)))
VELMO_NATIVE(SetParticleEmitterInitialSpeedFactorAt, P::SetParticleEmitterInitialSpeedFactorAt(NObject(A, 0), A.ReadIndex(1), A.ReadNumber(2)))
VELMO_NATIVE(GetParticleEmitterUniformScaleAt,  R.PushNumber(P::GetParticleEmitterUniformScaleAt(NObject(A, 0), A.ReadIndex(1))))
VELMO_NATIVE(GetParticleEmitterGenerationRateAt, R.PushNumber(P::GetParticleEmitterGenerationRateAt(NObject(A, 0), A.ReadIndex(1))))
VELMO_NATIVE(GetParticleEmitterLifeTimeFactorAt, R.PushNumber(P::GetParticleEmitterLifeTimeFactorAt(NObject(A, 0), A.ReadIndex(1))))
VELMO_NATIVE(GetParticleEmitterInitialSpeedFactorAt, R.PushNumber(P::GetParticleEmitterInitialSpeedFactorAt(NObject(A, 0), A.ReadIndex(1))))
VELMO_NATIVE(GetParticleEmitterAliveParticleCountAt, R.PushUnsigned(P::GetParticleEmitterAliveParticleCountAt(NObject(A, 0), A.ReadIndex(1))))
VELMO_NATIVE(GetParticleEmitterAliveParticlePositionAt,
             Vector3 v(0.0f); const bool b = P::GetParticleEmitterAliveParticlePositionAt(NObject(A, 0), A.ReadIndex(1), A.ReadIndex(2), v); NPushVectorOrNils(R, b, v))
VELMO_NATIVE(GetParticleEmitterAliveParticleSizeAt,
             float f = 0.0f; const bool b = P::GetParticleEmitterAliveParticleSizeAt(NObject(A, 0), A.ReadIndex(1), A.ReadIndex(2), f); NPushNumberOrNil(R, b, f))
VELMO_NATIVE(SetParticleEmitterKillBoxAt,       P::SetParticleEmitterKillBoxAt(NObject(A, 0), A.ReadIndex(1), Box(NVector(A, 2), NVector(A, 5))))
VELMO_NATIVE(GetParticleEmitterKillBoxAt,       const Box b = P::GetParticleEmitterKillBoxAt(NObject(A, 0), A.ReadIndex(1)); NPushVector(R, b.min); NPushVector(R, b.max))
VELMO_NATIVE(SetParticleEmitterUseKillBoxAt,    P::SetParticleEmitterUseKillBoxAt(NObject(A, 0), A.ReadIndex(1), A.ReadBoolean(2)))
VELMO_NATIVE(GetParticleEmitterUseKillBoxAt,    R.PushBoolean(P::GetParticleEmitterUseKillBoxAt(NObject(A, 0), A.ReadIndex(1))))
VELMO_NATIVE(SetParticleEmitterUseCustomForce,  P::SetParticleEmitterUseCustomForce(NObject(A, 0), A.ReadIndex(1), A.ReadBoolean(2)))
VELMO_NATIVE(GetParticleEmitterUseCustomForce,  R.PushBoolean(P::GetParticleEmitterUseCustomForce(NObject(A, 0), A.ReadIndex(1))))
VELMO_NATIVE(SetParticleEmitterCustomForce,     P::SetParticleEmitterCustomForce(NObject(A, 0), A.ReadIndex(1), NVector(A, 2), A.ReadIndex(5)))
VELMO_NATIVE(GetParticleEmitterCustomForce,     NPushVector(R, P::GetParticleEmitterCustomForce(NObject(A, 0), A.ReadIndex(1))))

// Attractor fields
VELMO_NATIVE(AddParticleAttractorField,         R.PushBoolean(P::AddParticleAttractorField(NObject(A, 0), uint8_t(A.ReadIndex(1) & 0xFFu))))
VELMO_NATIVE(RemoveParticleAttractorField,      P::RemoveParticleAttractorField(NObject(A, 0), A.ReadIndex(1)))
VELMO_NATIVE(RemoveAllParticleAttractorFields,  P::RemoveAllParticleAttractorFields(NObject(A, 0)))
VELMO_NATIVE(GetParticleAttractorFieldCount,    R.PushUnsigned(P::GetParticleAttractorFieldCount(NObject(A, 0))))
VELMO_NATIVE(GetParticleAttractorFieldShapeType,
             uint8_t i = 0; if (P::GetParticleAttractorFieldShapeType(NObject(A, 0), A.ReadIndex(1), i)) R.PushByte(i); else R.PushNil())
VELMO_NATIVE(SetParticleAttractorFieldStrength, P::SetParticleAttractorFieldStrength(NObject(A, 0), A.ReadIndex(1), A.ReadNumber(2)))
VELMO_NATIVE(GetParticleAttractorFieldStrength, float f = 0.0f; const bool b = P::GetParticleAttractorFieldStrength(NObject(A, 0), A.ReadIndex(1), f); NPushNumberOrNil(R, b, f))
VELMO_NATIVE(SetParticleAttractorFieldPointPosition, P::SetParticleAttractorFieldPointPosition(NObject(A, 0), A.ReadIndex(1), NVector(A, 2), A.ReadIndex(5)))
VELMO_NATIVE(GetParticleAttractorFieldPointPosition,
             Vector3 v(0.0f); const bool b = P::GetParticleAttractorFieldPointPosition(NObject(A, 0), A.ReadIndex(1), A.ReadIndex(2), v); NPushVectorOrNils(R, b, v))

// Trails
VELMO_NATIVE(GetTrailCount,                     R.PushUnsigned(P::GetTrailCount(NObject(A, 0))))
VELMO_NATIVE(SetTrailAnchor0At,                 P::SetTrailAnchor0At(NObject(A, 0), A.ReadIndex(1), NVector(A, 2), A.ReadIndex(5)))
VELMO_NATIVE(SetTrailAnchor1At,                 P::SetTrailAnchor1At(NObject(A, 0), A.ReadIndex(1), NVector(A, 2), A.ReadIndex(5)))
VELMO_NATIVE(StartTrailAt,                      P::StartTrailAt(NObject(A, 0), A.ReadIndex(1)))
VELMO_NATIVE(PauseTrailAt,                      P::PauseTrailAt(NObject(A, 0), A.ReadIndex(1)))
VELMO_NATIVE(StopTrailAt,                       P::StopTrailAt(NObject(A, 0), A.ReadIndex(1)))
VELMO_NATIVE(StartAllTrails,                    P::StartAllTrails(NObject(A, 0)))
VELMO_NATIVE(PauseAllTrails,                    P::PauseAllTrails(NObject(A, 0)))
VELMO_NATIVE(StopAllTrails,                     P::StopAllTrails(NObject(A, 0)))

#undef VELMO_NATIVE

} // namespace

}} // namespace Corvane::EngineCore

// The path has to be defined before the next include uses it. Both come after the native functions
// because everything in the unnamed namespace is visible only from its declaration onward and only
// in this translation unit.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Sfx.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
