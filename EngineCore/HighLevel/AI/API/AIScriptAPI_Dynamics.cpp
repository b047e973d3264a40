/*
 * Gives scripts control of rigid bodies and joints through the DYNController that an Object may
 * carry. The static operations do the work: they look the controller up, turn degrees and vectors
 * into the form it expects, forward the call, and fall back to a fixed answer when there is no
 * controller. Two thin bindings sit on top, one reading 1-based Lua stack slots and one reading
 * 0-based native arguments, and both call the same operations, so a rule changed in an operation
 * changes for both. The body-creating operations are the ones that can make a controller, so they
 * have to run before the setters, the composite geometry calls and the joint calls have any
 * effect.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Dynamics.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIConversions.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Crc32.h"

#include <lua.hpp>

#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

// Short name for the class, needed because many binding functions further down have the same name
// as the operation they call. Inside the free function GetMass, for example, P::GetMass picks the
// static operation rather than the binding itself.
typedef AIScriptAPI_Dynamics P;

// The script's angles (and the hinge-2 motor power) become radians: the single-precision product
float Radians( float fDegrees )     { return fDegrees * ScriptAPIConversions::kDegreesToRadians; }

} // namespace

// Operations ---------------------------------------------------------------------------------------

DYNController *AIScriptAPI_Dynamics::GetController( const Object *p )
{
    // A null object and an object without a controller both come out as null, so callers have one
    // pointer to test. A non-null result also proves that p is not null, which several callers
    // rely on when they dereference p afterwards.
    return (p && p->HasDYNController()) ? p->GetDYNController() : nullptr;
}

// Used by the four operations that create a body. The others go through GetController, so a setter
// or getter does not give an object a controller as a side effect.
DYNController *AIScriptAPI_Dynamics::GetOrCreateController( Object *p )
{
    // This test has to come first, as the next line calls methods on p.
    if (p == nullptr) return nullptr;
    // The short circuit means creation is tried only when the object has no controller yet; an
    // existing one is kept and reused for the new body. If creation fails, the caller gets null
    // and reports false to the script.
    if (!p->HasDYNController() && !p->CreateDYNController()) return nullptr;
    // Looks the controller up again, so the result is non-null only if the object now really
    // reports one.
    return GetController(p);
}

// Joints are known to the controller by a number, not by their name. Creating, changing and
// destroying a joint must therefore hash the same text with the same start value 0; changing the
// hash in one place would make existing joints unreachable by name. Two names that happen to share
// a CRC-32 value would address the same key.
uint32_t AIScriptAPI_Dynamics::GetJointKey( const char *pName )
{
    return Crc32::Compute(pName, 0);
}

// Rule A: parent space through the parent (global without one), local space through the object
// (and its parent where it inherits the rotation); rotation and shear only
void AIScriptAPI_Dynamics::DirectionToGlobal( const Object &o, Vector3 &v, uint32_t iSpace )
{
    // A force or velocity has a direction and a length but no position, so the translation flag is
    // off. With it on, an unrotated object at (10, 0, 0) would turn a local force of (0, 0, 5)
    // into (10, 0, 5). The scale flag is off too, so a scaled object does not change the strength
    // of the force.
    const Transform &t = o.GetTransform();
    // The four flags stand for translation, rotation, scale and shear. Any space value other than
    // parent or local falls through both tests and leaves v as it is, which is what global space
    // needs; an unknown number is thus treated as global.
    if (iSpace == Transform::kParentSpace)     t.ParentToGlobal(v, false, true, false, true);
    else if (iSpace == Transform::kLocalSpace) t.LocalToGlobal(v, false, true, false, true);
}

// Rule B, the inverse of rule A
void AIScriptAPI_Dynamics::DirectionFromGlobal( const Object &o, Vector3 &v, uint32_t iSpace )
{
    // Works in place on a vector that is global on entry. The flags must stay the same as in
    // DirectionToGlobal, or a velocity set in one space would read back differently in that same
    // space.
    const Transform &t = o.GetTransform();
    // As in rule A, a value that is neither parent nor local leaves the global vector untouched.
    if (iSpace == Transform::kParentSpace)     t.GlobalToParent(v, false, true, false, true);
    else if (iSpace == Transform::kLocalSpace) t.GlobalToLocal(v, false, true, false, true);
}

// Anchors: global points without the scale, parent points by translation and rotation
void AIScriptAPI_Dynamics::JointPointToLocal( const Object &o, Vector3 &v, uint32_t iSpace )
{
    // The target here is the object's own space, so the case without a conversion is local, not
    // global. An unrecognised space number is therefore taken as local here, while the two
    // functions above take it as global.
    const Transform &t = o.GetTransform();
    // Translation is on because an anchor is a position: for an unrotated object at (10, 0, 0)
    // with no parent, the global point (12, 0, 0) becomes the local point (2, 0, 0). The scale is
    // left out, so the result keeps its distance in unscaled units.
    if (iSpace == Transform::kGlobalSpace)      t.GlobalToLocal(v, true, true, false, true);
    else if (iSpace == Transform::kParentSpace) t.ParentToLocal(v, true, true, false, false);
}

// Axes: rotation (and shear from global space) only; not normalised
void AIScriptAPI_Dynamics::JointDirectionToLocal( const Object &o, Vector3 &v, uint32_t iSpace )
{
    // The same choice of spaces as for anchors, but with translation off, since moving an object
    // must not tilt the axis of its joint.
    const Transform &t = o.GetTransform();
    // The length of the vector is passed on: a local axis of (0, 0, 2) reaches the controller as
    // (0, 0, 2), not as a unit vector.
    if (iSpace == Transform::kGlobalSpace)      t.GlobalToLocal(v, false, true, false, true);
    else if (iSpace == Transform::kParentSpace) t.ParentToLocal(v, false, true, false, false);
}

// Body --------------------------------------------------------------------------------------------

bool AIScriptAPI_Dynamics::GetBodyType( const Object *p, uint8_t &iType )
{
    // The answer travels in two parts, a found flag as the result and the type in iType, so that
    // no type number has to be reserved for "no body".
    const DYNController *c = GetController(p);
    // A controller can exist while it holds no body. That case is reported exactly like a missing
    // controller, and iType keeps the value the caller gave it.
    if (c == nullptr || c->GetBodyType() == DYNController::kBodyTypeNone) return false;
    iType = c->GetBodyType();
    return true;
}

// Reuses the object's controller or makes one, then hands over the radius. The result says whether
// there was a controller to work with; the controller's own call is not asked for an outcome.
bool AIScriptAPI_Dynamics::CreateSphereBody( Object *p, float fRadius )
{
    DYNController *c = GetOrCreateController(p);
    if (c) c->CreateSphereBody(fRadius);
    return c != nullptr;
}

// Follows the sphere pattern, with false meaning a null object or a controller that could not be
// made. The size goes to the controller unconverted and without regard to the object's scale.
bool AIScriptAPI_Dynamics::CreateBoxBody( Object *p, const Vector3 &vSize )
{
    DYNController *c = GetOrCreateController(p);
    if (c) c->CreateBoxBody(vSize);
    return c != nullptr;
}

// Radius, length and axis are forwarded in the script's order. The axis is already a byte here;
// the bindings do the narrowing.
bool AIScriptAPI_Dynamics::CreateCapsuleBody( Object *p, float fRadius, float fLength, uint8_t iAxis )
{
    DYNController *c = GetOrCreateController(p);
    if (c) c->CreateCapsuleBody(fRadius, fLength, iAxis);
    return c != nullptr;
}

// First step of a sequence: this makes the controller if needed and starts the composite, the
// AddCompositeBody operations then supply shapes, and FinalizeCompositeBody closes it.
bool AIScriptAPI_Dynamics::CreateCompositeBody( Object *p )
{
    DYNController *c = GetOrCreateController(p);
    if (c) c->CreateCompositeBody();
    return c != nullptr;
}

// Uses GetController, not GetOrCreateController, so adding a shape to an object without a
// controller returns false instead of quietly making one.
bool AIScriptAPI_Dynamics::AddCompositeBodySphereGeometry( Object *p, float fRadius, const Vector3 &vOffset )
{
    DYNController *c = GetController(p);
    // Mind the order: scripts give the offset last, the controller takes it first.
    return c && c->AddCompositeBodySphereGeom(vOffset, fRadius);
}

// Size and offset are both Vector3, so exchanging them would still compile. For a size of (1, 2,
// 3) and an offset of (0, 5, 0), the controller must receive (0, 5, 0) first.
bool AIScriptAPI_Dynamics::AddCompositeBodyBoxGeometry( Object *p, const Vector3 &vSize, const Vector3 &vOffset )
{
    DYNController *c = GetController(p);
    return c && c->AddCompositeBodyBoxGeom(vOffset, vSize);
}

// Here the offset moves from last to first as well, while radius, length and axis keep their
// relative order.
bool AIScriptAPI_Dynamics::AddCompositeBodyCapsuleGeometry( Object *p, float fRadius, float fLength, uint8_t iAxis, const Vector3 &vOffset )
{
    DYNController *c = GetController(p);
    return c && c->AddCompositeBodyCapsuleGeom(vOffset, fRadius, fLength, iAxis);
}

// False means either that there is no controller or that the controller refused; a script cannot
// tell the two apart from this result.
bool AIScriptAPI_Dynamics::FinalizeCompositeBody( Object *p )
{
    DYNController *c = GetController(p);
    return c && c->FinalizeCompositeBody();
}

// Removes the whole controller, not just its shape, and does so through the object, which is also
// where controllers are created. The lookup turns a null object or one without a controller into a
// no-op.
void AIScriptAPI_Dynamics::DestroyBody( Object *p )                       { if (GetController(p)) p->DestroyDYNController(); }
// Pattern of the one-line setters: the pointer declared in the condition is null without a
// controller, and the call is then dropped without a message. A value set before the body is
// created is not remembered for later.
void AIScriptAPI_Dynamics::SetOffset( Object *p, const Vector3 &v )       { if (DYNController *c = GetController(p)) c->SetBodyOffset(v); }
// Pattern of the one-line getters: without a controller a neutral value is returned, here (0, 0,
// 0). A script that must tell this apart from a real zero offset can ask GetBodyType first.
Vector3 AIScriptAPI_Dynamics::GetOffset( const Object *p )                { const DYNController *c = GetController(p); return c ? c->GetBodyOffset() : Vector3(0.0f); }
void AIScriptAPI_Dynamics::SetMass( Object *p, float f )                  { if (DYNController *c = GetController(p)) c->SetMass(f); }
// A result of 0 can mean that there is no controller, so scripts should not divide by it
// unchecked.
float AIScriptAPI_Dynamics::GetMass( const Object *p )                    { const DYNController *c = GetController(p); return c ? c->GetMass() : 0.0f; }
void AIScriptAPI_Dynamics::SetKinematic( Object *p, bool b )              { if (DYNController *c = GetController(p)) c->SetKinematic(b); }
// The null test has to stay on the left, because && then skips the call through c.
bool AIScriptAPI_Dynamics::IsKinematic( const Object *p )                 { const DYNController *c = GetController(p); return c && c->IsKinematic(); }

// Surface, damping, forces, velocities ------------------------------------------------------------

void AIScriptAPI_Dynamics::SetFriction( Object *p, float f )              { if (DYNController *c = GetController(p)) c->SetFriction(f); }
float AIScriptAPI_Dynamics::GetFriction( const Object *p )                { const DYNController *c = GetController(p); return c ? c->GetFriction() : 0.0f; }
void AIScriptAPI_Dynamics::SetBounce( Object *p, float f )                { if (DYNController *c = GetController(p)) c->SetBounce(f); }
// Friction, bounce, bounce threshold and softness all read as 0 without a controller.
float AIScriptAPI_Dynamics::GetBounce( const Object *p )                  { const DYNController *c = GetController(p); return c ? c->GetBounce() : 0.0f; }
void AIScriptAPI_Dynamics::SetBounceThreshold( Object *p, float f )       { if (DYNController *c = GetController(p)) c->SetBounceThreshold(f); }
float AIScriptAPI_Dynamics::GetBounceThreshold( const Object *p )         { const DYNController *c = GetController(p); return c ? c->GetBounceThreshold() : 0.0f; }
void AIScriptAPI_Dynamics::SetSoftness( Object *p, float f )              { if (DYNController *c = GetController(p)) c->SetSoftness(f); }
float AIScriptAPI_Dynamics::GetSoftness( const Object *p )                { const DYNController *c = GetController(p); return c ? c->GetSoftness() : 0.0f; }
// The controller takes three separate numbers here, unlike its vector setters. The order x, y, z
// matters, as each axis can have its own damping.
void AIScriptAPI_Dynamics::SetLinearDamping( Object *p, const Vector3 &v ) { if (DYNController *c = GetController(p)) c->SetLinearDamping(v.x, v.y, v.z); }
Vector3 AIScriptAPI_Dynamics::GetLinearDamping( const Object *p )         { const DYNController *c = GetController(p); return c ? c->GetLinearDamping() : Vector3(0.0f); }
void AIScriptAPI_Dynamics::SetAngularDamping( Object *p, const Vector3 &v ) { if (DYNController *c = GetController(p)) c->SetAngularDamping(v.x, v.y, v.z); }
// Returned as a vector by value, so the caller gets a snapshot that later damping changes do not
// touch.
Vector3 AIScriptAPI_Dynamics::GetAngularDamping( const Object *p )        { const DYNController *c = GetController(p); return c ? c->GetAngularDamping() : Vector3(0.0f); }

namespace {

// A vector given in a space, turned into global space (rule A), to a controller setter
void SetGlobal( Object *p, const Vector3 &v, uint32_t iSpace, void (DYNController::*Set)( const Vector3 & ) )
{
    // Shared body of the force, impulse and velocity setters. The controller is looked up before
    // anything else because a non-null result is also what makes *p below valid.
    DYNController *c = P::GetController(p);
    if (c == nullptr) return;
    // The conversion works in place, and v is the caller's constant, so a copy is converted
    // instead.
    Vector3 g = v;
    // The conversion must come before the call: the setter passed in takes a global vector and has
    // no space parameter to correct it with.
    P::DirectionToGlobal(*p, g, iSpace);
    (c->*Set)(g);
}

// A global vector of the controller, turned into a space (rule B); zeros without a controller
Vector3 GetGlobal( const Object *p, uint32_t iSpace, const Vector3 &(DYNController::*Get)( ) const )
{
    // The reading counterpart of SetGlobal, taking the controller's getter as a member pointer so
    // that the lookup and conversion are written once.
    const DYNController *c = P::GetController(p);
    if (c == nullptr) return Vector3(0.0f);
    // The getter returns a reference to a constant vector; declaring v as a value makes a copy
    // that can be converted without altering the simulation's own velocity.
    Vector3 v = (c->*Get)();
    // Uses the object's transform at the time of the call, so the same global velocity gives other
    // local numbers once the object has turned.
    P::DirectionFromGlobal(*p, v, iSpace);
    return v;
}

} // namespace

// Each operation here is just a pairing of a script name with a controller method. The method must
// have exactly the signature SetGlobal names, one constant Vector3 reference and no result, or the
// member pointer does not convert.
void AIScriptAPI_Dynamics::AddForce( Object *p, const Vector3 &v, uint32_t s )            { SetGlobal(p, v, s, &DYNController::AddConstantForce); }
void AIScriptAPI_Dynamics::AddTorque( Object *p, const Vector3 &v, uint32_t s )           { SetGlobal(p, v, s, &DYNController::AddConstantTorque); }
// Script and controller use different words: what scripts call an impulse goes to the Ponctual
// methods, while AddForce and AddTorque go to the Constant ones. Mixing them up would compile, as
// the signatures are equal.
void AIScriptAPI_Dynamics::AddLinearImpulse( Object *p, const Vector3 &v, uint32_t s )    { SetGlobal(p, v, s, &DYNController::AddPonctualForce); }
void AIScriptAPI_Dynamics::AddAngularImpulse( Object *p, const Vector3 &v, uint32_t s )   { SetGlobal(p, v, s, &DYNController::AddPonctualTorque); }
// The components are turned into global space but not converted from degrees, unlike the joint
// angle limits further down.
void AIScriptAPI_Dynamics::SetAngularVelocity( Object *p, const Vector3 &v, uint32_t s )  { SetGlobal(p, v, s, &DYNController::SetAngularVelocity); }
void AIScriptAPI_Dynamics::SetLinearVelocity( Object *p, const Vector3 &v, uint32_t s )   { SetGlobal(p, v, s, &DYNController::SetLinearVelocity); }
// Because the same space goes to rule B here as to rule A in the setter, a script can read a
// velocity, change one component and write it back in the same space.
Vector3 AIScriptAPI_Dynamics::GetAngularVelocity( const Object *p, uint32_t s )           { return GetGlobal(p, s, &DYNController::GetAngularVelocity); }
Vector3 AIScriptAPI_Dynamics::GetLinearVelocity( const Object *p, uint32_t s )            { return GetGlobal(p, s, &DYNController::GetLinearVelocity); }

// Takes no space argument because a rotation does not alter a vector's length; the global velocity
// is used directly and the conversion is saved.
float AIScriptAPI_Dynamics::GetLinearSpeed( const Object *p )
{
    const DYNController *c = GetController(p);
    if (c == nullptr) return 0.0f;
    const Vector3 &v = c->GetLinearVelocity();
    // Plain Euclidean length: a velocity of (3, 0, 4) gives the square root of 25, which is 5. The
    // result is not negative, so it tells nothing about direction.
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The limit is passed on in the unit it was given, without the degree conversion used for joint
// angles.
void AIScriptAPI_Dynamics::SetAngularSpeedLimit( Object *p, float f )     { if (DYNController *c = GetController(p)) c->SetAngularVelocityLimit(f); }
// Without a controller the answer is a large number rather than 0, since a limit of 0 would read
// as a body that may not turn at all.
float AIScriptAPI_Dynamics::GetAngularSpeedLimit( const Object *p )       { const DYNController *c = GetController(p); return c ? c->GetAngularVelocityLimit() : 999.0f; }
void AIScriptAPI_Dynamics::SetLinearSpeedLimit( Object *p, float f )      { if (DYNController *c = GetController(p)) c->SetLinearVelocityLimit(f); }
// The same idea as for the angular limit, but the linear fallback is 9999, not 999. Scripts
// comparing against these values need the right one for each.
float AIScriptAPI_Dynamics::GetLinearSpeedLimit( const Object *p )        { const DYNController *c = GetController(p); return c ? c->GetLinearVelocityLimit() : 9999.0f; }

// The two corners go to the controller as given, with no space argument and no conversion by the
// object's transform, unlike velocities and anchors.
void AIScriptAPI_Dynamics::SetGuardBox( Object *p, const Vector3 &vMin, const Vector3 &vMax )
{
    if (DYNController *c = GetController(p)) c->SetGuardBox(Box(vMin, vMax));     // the order is not checked
}

// Switches, collision bits, idling, contacts -------------------------------------------------------

void AIScriptAPI_Dynamics::EnableDynamics( Object *p, bool b )            { if (DYNController *c = GetController(p)) c->EnableDynamics(b); }
// These switches act on an existing controller only. A switch thrown before the body has been
// created is lost, so scripts have to create first and switch afterwards.
void AIScriptAPI_Dynamics::EnableCollisions( Object *p, bool b )          { if (DYNController *c = GetController(p)) c->EnableCollisions(b); }
void AIScriptAPI_Dynamics::EnableRotations( Object *p, bool b )           { if (DYNController *c = GetController(p)) c->EnableRotations(b); }
void AIScriptAPI_Dynamics::EnableGuardBox( Object *p, bool b )            { if (DYNController *c = GetController(p)) c->EnableGuardBox(b); }
void AIScriptAPI_Dynamics::EnableGravity( Object *p, bool b )             { if (DYNController *c = GetController(p)) c->EnableGravity(b); }
void AIScriptAPI_Dynamics::EnableAutoIdle( Object *p, bool b )            { if (DYNController *c = GetController(p)) c->EnableAutoIdle(b); }

// Changes one bit of the 16-bit category and keeps the other fifteen, by reading the whole field,
// editing a copy and writing it back.
void AIScriptAPI_Dynamics::SetCollisionCategoryBit( Object *p, uint32_t iBit, bool b )
{
    DYNController *c = GetController(p);
    // The field has bits 0 to 15. A larger index is ignored here, so bit 16 changes nothing rather
    // than reaching Set.
    if (c == nullptr || iBit > 15) return;
    // This is a local copy: the change takes effect only through SetCollisionCategory below. If
    // bits 0 and 2 are set and bit 1 is switched on, the field written back has bits 0, 1 and 2.
    BitField16 o = c->GetCollisionCategory();
    o.Set(iBit, b);
    c->SetCollisionCategory(o);
}

// The same read, edit and write on the collision mask, a field separate from the category; setting
// a bit in one leaves the other as it was.
void AIScriptAPI_Dynamics::SetCollisionMaskBit( Object *p, uint32_t iBit, bool b )
{
    DYNController *c = GetController(p);
    if (c == nullptr || iBit > 15) return;
    BitField16 o = c->GetCollisionMask();
    o.Set(iBit, b);
    // Leaving out this write would lose the edit, as o is a copy and not the controller's own
    // field.
    c->SetCollisionMask(o);
}

// Without a controller a bit reads as false, the same answer as for a bit that is switched off.
bool AIScriptAPI_Dynamics::GetCollisionCategoryBit( const Object *p, uint32_t iBit ) { const DYNController *c = GetController(p); return c && c->GetCollisionCategory().Get(iBit); }
bool AIScriptAPI_Dynamics::GetCollisionMaskBit( const Object *p, uint32_t iBit )     { const DYNController *c = GetController(p); return c && c->GetCollisionMask().Get(iBit); }

// Idling has separate thresholds for linear and angular motion plus a time; each is forwarded
// unconverted, so the angular threshold is not treated as degrees.
void AIScriptAPI_Dynamics::SetAutoIdleLinearThreshold( Object *p, float f )  { if (DYNController *c = GetController(p)) c->SetAutoIdleLinearThreshold(f); }
void AIScriptAPI_Dynamics::SetAutoIdleAngularThreshold( Object *p, float f ) { if (DYNController *c = GetController(p)) c->SetAutoIdleAngularThreshold(f); }
void AIScriptAPI_Dynamics::SetAutoIdleTime( Object *p, float f )          { if (DYNController *c = GetController(p)) c->SetAutoIdleTime(f); }
void AIScriptAPI_Dynamics::SetIdle( Object *p, bool b )                   { if (DYNController *c = GetController(p)) c->SetIdle(b); }
// The one yes-or-no getter that answers true without a controller: an object with nothing to
// simulate counts as idle. A script waiting for objects to come to rest therefore does not hang on
// one without a body. The null test must stay left of the ||.
bool AIScriptAPI_Dynamics::IsIdle( const Object *p )                      { const DYNController *c = GetController(p); return c == nullptr || c->IsIdle(); }
// Gives 0 without a controller, so a script should check the contact count rather than read
// meaning into a zero time.
float AIScriptAPI_Dynamics::GetLastCollisionTime( const Object *p )       { const DYNController *c = GetController(p); return c ? c->GetLastCollisionTime() : 0.0f; }
// This count bounds the index for the three contact getters below: with a count of 3, the indexes
// are 0, 1 and 2.
uint32_t AIScriptAPI_Dynamics::GetLastCollisionContactCount( const Object *p ) { const DYNController *c = GetController(p); return c ? c->GetLastCollisionContactCount() : 0u; }

namespace {

// Shared lookup for the contact getters, folding a missing object, a missing controller and an
// index past the end into one null.
const DYNController::Contact *ContactAt( const Object *p, uint32_t i )     // null past the count
{
    const DYNController *c = P::GetController(p);
    return c ? c->GetLastCollisionContactAt(i) : nullptr;
}

} // namespace

// The position is copied out at once and the contact pointer is not kept, so the caller does not
// depend on how long the controller holds its contact list.
bool AIScriptAPI_Dynamics::GetLastCollisionContactPositionAt( const Object *p, uint32_t i, Vector3 &v )
{
    const DYNController::Contact *k = ContactAt(p, i);
    // When no contact is found v stays as the caller left it, so the result must be checked before
    // v is used.
    if (k) v = k->vPosition;
    return k != nullptr;
}

// Works as the position getter does; for the same index both read the same contact, provided the
// list has not changed between the calls.
bool AIScriptAPI_Dynamics::GetLastCollisionContactNormalAt( const Object *p, uint32_t i, Vector3 &v )
{
    const DYNController::Contact *k = ContactAt(p, i);
    if (k) v = k->vNormal;
    return k != nullptr;
}

Object *AIScriptAPI_Dynamics::GetLastCollisionContactObjectAt( const Object *p, uint32_t i )
{
    const DYNController::Contact *k = ContactAt(p, i);
    // Null covers two cases, no contact at this index and a contact whose other object is null.
    // The position getter's result tells them apart.
    return k ? k->pOtherObject : nullptr;
}

// Joints ------------------------------------------------------------------------------------------

bool AIScriptAPI_Dynamics::CreateBallJoint( Object *p, Object *pOther, uint32_t iKey )
{
    DYNController *c = GetController(p);
    // If the other object has no controller, null is passed in its place and the ball joint is
    // still attempted. The slider, hinge and universal joints pass pOther on as it is, so the
    // joint kinds differ here on purpose of the call, not of the key.
    return c && c->CreateBallJoint(iKey, GetController(pOther) ? pOther : nullptr);
}

bool AIScriptAPI_Dynamics::CreateSliderJoint( Object *p, Object *pOther, uint32_t iKey )
{
    DYNController *c = GetController(p);
    // pOther goes through unchanged, null included, so what happens with an object lacking a
    // controller is decided by the controller's method.
    return c && c->CreateSliderJoint(iKey, pOther);
}

bool AIScriptAPI_Dynamics::CreateHingeJoint( Object *p, Object *pOther, uint32_t iKey )
{
    DYNController *c = GetController(p);
    return c && c->CreateHingeJoint(iKey, pOther);
}

bool AIScriptAPI_Dynamics::CreateHinge2Joint( Object *p, Object *pOther, uint32_t iKey )
{
    DYNController *c = GetController(p);
    // The strictest of the five: both objects need a controller, otherwise the result is false and
    // the controller is not asked to create anything.
    return c && GetController(pOther) && c->CreateHinge2Joint(iKey, pOther);
}

bool AIScriptAPI_Dynamics::CreateUniversalJoint( Object *p, Object *pOther, uint32_t iKey )
{
    DYNController *c = GetController(p);
    return c && c->CreateUniversalJoint(iKey, pOther);
}

// Needs the key of the name used at creation, and must be called on the object that was p then,
// since the joint is looked up in that object's controller. Nothing is reported back.
void AIScriptAPI_Dynamics::DestroyJoint( Object *p, uint32_t iKey )       { if (DYNController *c = GetController(p)) c->RemoveJoint(iKey); }

namespace {

// A joint anchor or axis: the vector into the owner's local space, then the controller's setter
void SetJointPoint( Object *p, uint32_t iKey, const Vector3 &v, uint32_t iSpace, void (DYNController::*Set)( uint32_t, const Vector3 & ) )
{
    // Shared body of the anchor setters. As in SetGlobal, the null test also guards the use of *p
    // below.
    DYNController *c = P::GetController(p);
    if (c == nullptr) return;
    Vector3 l = v;
    // The space is resolved through p, the joint's owner, not through the other object. It uses
    // the transform as it is now, so a global anchor should be set once the owner stands where it
    // belongs.
    P::JointPointToLocal(*p, l, iSpace);
    (c->*Set)(iKey, l);
}

// Twin of SetJointPoint for axes. The two helpers have the same parameter types, so passing an
// anchor setter here would compile and silently drop the translation.
void SetJointDirection( Object *p, uint32_t iKey, const Vector3 &v, uint32_t iSpace, void (DYNController::*Set)( uint32_t, const Vector3 & ) )
{
    DYNController *c = P::GetController(p);
    if (c == nullptr) return;
    Vector3 l = v;
    P::JointDirectionToLocal(*p, l, iSpace);
    (c->*Set)(iKey, l);
}

// For single numbers there is no space to resolve and no unit conversion; callers that take
// degrees must apply Radians before calling.
void SetJointValue( Object *p, uint32_t iKey, float f, void (DYNController::*Set)( uint32_t, float ) )
{
    if (DYNController *c = P::GetController(p)) (c->*Set)(iKey, f);
}

} // namespace

// The helper follows from the kind of vector, not the kind of joint: names ending in Anchor use
// SetJointPoint, and names with Axis use SetJointDirection.
void AIScriptAPI_Dynamics::SetBallJointAnchor( Object *p, uint32_t k, const Vector3 &v, uint32_t s )      { SetJointPoint(p, k, v, s, &DYNController::SetBallJointAnchor); }
// A slider has an axis setter but no anchor setter, since it moves along a direction.
void AIScriptAPI_Dynamics::SetSliderJointAxis( Object *p, uint32_t k, const Vector3 &v, uint32_t s )      { SetJointDirection(p, k, v, s, &DYNController::SetSliderJointAxis); }
void AIScriptAPI_Dynamics::SetHingeJointAnchor( Object *p, uint32_t k, const Vector3 &v, uint32_t s )     { SetJointPoint(p, k, v, s, &DYNController::SetHingeJointAnchor); }
void AIScriptAPI_Dynamics::SetHingeJointAxis( Object *p, uint32_t k, const Vector3 &v, uint32_t s )       { SetJointDirection(p, k, v, s, &DYNController::SetHingeJointAxis); }
void AIScriptAPI_Dynamics::SetHinge2JointAnchor( Object *p, uint32_t k, const Vector3 &v, uint32_t s )    { SetJointPoint(p, k, v, s, &DYNController::SetHinge2JointAnchor); }
// This joint has two axes that are set separately, and each call converts with the owner's
// transform at that moment. Setting both without moving the owner in between keeps them
// consistent.
void AIScriptAPI_Dynamics::SetHinge2JointAxis1( Object *p, uint32_t k, const Vector3 &v, uint32_t s )     { SetJointDirection(p, k, v, s, &DYNController::SetHinge2JointAxis1); }
void AIScriptAPI_Dynamics::SetHinge2JointAxis2( Object *p, uint32_t k, const Vector3 &v, uint32_t s )     { SetJointDirection(p, k, v, s, &DYNController::SetHinge2JointAxis2); }
void AIScriptAPI_Dynamics::SetUniversalJointAnchor( Object *p, uint32_t k, const Vector3 &v, uint32_t s ) { SetJointPoint(p, k, v, s, &DYNController::SetUniversalJointAnchor); }
void AIScriptAPI_Dynamics::SetUniversalJointAxis1( Object *p, uint32_t k, const Vector3 &v, uint32_t s )  { SetJointDirection(p, k, v, s, &DYNController::SetUniversalJointAxis1); }
void AIScriptAPI_Dynamics::SetUniversalJointAxis2( Object *p, uint32_t k, const Vector3 &v, uint32_t s )  { SetJointDirection(p, k, v, s, &DYNController::SetUniversalJointAxis2); }

// Slider limits are distances along the axis, so they are passed without Radians, unlike the
// similar looking hinge limits.
void AIScriptAPI_Dynamics::SetSliderJointAxisExtensionLimitMin( Object *p, uint32_t k, float f )    { SetJointValue(p, k, f, &DYNController::SetSliderJointAxisExtensionLimitMin); }
void AIScriptAPI_Dynamics::SetSliderJointAxisExtensionLimitMax( Object *p, uint32_t k, float f )    { SetJointValue(p, k, f, &DYNController::SetSliderJointAxisExtensionLimitMax); }
void AIScriptAPI_Dynamics::SetSliderJointAxisExtensionLimitERP( Object *p, uint32_t k, float f )    { SetJointValue(p, k, f, &DYNController::SetSliderJointAxisExtensionLimitERP); }
void AIScriptAPI_Dynamics::SetSliderJointAxisExtensionLimitCFM( Object *p, uint32_t k, float f )    { SetJointValue(p, k, f, &DYNController::SetSliderJointAxisExtensionLimitCFM); }
void AIScriptAPI_Dynamics::SetSliderJointAxisExtensionLimitBounce( Object *p, uint32_t k, float f ) { SetJointValue(p, k, f, &DYNController::SetSliderJointAxisExtensionLimitBounce); }
// Scripts give degrees: a limit of -90 reaches the controller as about -1.5708. Forgetting Radians
// on a new angle limit would make it about 57 times too wide.
void AIScriptAPI_Dynamics::SetHingeJointAxisAngleLimitMin( Object *p, uint32_t k, float f )         { SetJointValue(p, k, Radians(f), &DYNController::SetHingeJointAxisAngleLimitMin); }
void AIScriptAPI_Dynamics::SetHingeJointAxisAngleLimitMax( Object *p, uint32_t k, float f )         { SetJointValue(p, k, Radians(f), &DYNController::SetHingeJointAxisAngleLimitMax); }
// ERP and CFM values are not angles, so they must not be converted even though they belong to an
// angle limit.
void AIScriptAPI_Dynamics::SetHingeJointAxisAngleLimitERP( Object *p, uint32_t k, float f )         { SetJointValue(p, k, f, &DYNController::SetHingeJointAxisAngleLimitERP); }
void AIScriptAPI_Dynamics::SetHingeJointAxisAngleLimitCFM( Object *p, uint32_t k, float f )         { SetJointValue(p, k, f, &DYNController::SetHingeJointAxisAngleLimitCFM); }
void AIScriptAPI_Dynamics::SetHinge2JointAxis1AngleLimitMin( Object *p, uint32_t k, float f )       { SetJointValue(p, k, Radians(f), &DYNController::SetHinge2JointAxis1AngleLimitMin); }
void AIScriptAPI_Dynamics::SetHinge2JointAxis1AngleLimitMax( Object *p, uint32_t k, float f )       { SetJointValue(p, k, Radians(f), &DYNController::SetHinge2JointAxis1AngleLimitMax); }
void AIScriptAPI_Dynamics::SetHinge2JointAxis1AngleLimitERP( Object *p, uint32_t k, float f )       { SetJointValue(p, k, f, &DYNController::SetHinge2JointAxis1AngleLimitERP); }
void AIScriptAPI_Dynamics::SetHinge2JointAxis1AngleLimitCFM( Object *p, uint32_t k, float f )       { SetJointValue(p, k, f, &DYNController::SetHinge2JointAxis1AngleLimitCFM); }
// The names differ on the two sides: the script's speed limit is the controller's target speed.
// Degrees are converted here, so 360 becomes about 6.2832.
void AIScriptAPI_Dynamics::SetHinge2JointAxis2MotorSpeedLimit( Object *p, uint32_t k, float f )     { SetJointValue(p, k, Radians(f), &DYNController::SetHinge2JointAxis2MotorTargetSpeed); }
// Another change of name, from acceleration to power. The value is scaled like an angle, so 180
// arrives as about 3.1416.
void AIScriptAPI_Dynamics::SetHinge2JointAxis2MotorAcceleration( Object *p, uint32_t k, float f )   { SetJointValue(p, k, Radians(f), &DYNController::SetHinge2JointAxis2MotorPower); }
// The suspension values belong to axis 1 while the motor values belong to axis 2; they are
// forwarded unscaled.
void AIScriptAPI_Dynamics::SetHinge2JointAxis1SuspensionERP( Object *p, uint32_t k, float f )       { SetJointValue(p, k, f, &DYNController::SetHinge2JointAxis1SuspensionERP); }
void AIScriptAPI_Dynamics::SetHinge2JointAxis1SuspensionCFM( Object *p, uint32_t k, float f )       { SetJointValue(p, k, f, &DYNController::SetHinge2JointAxis1SuspensionCFM); }
// Both universal axes follow the hinge rule: Min and Max are converted from degrees, ERP and CFM
// are not.
void AIScriptAPI_Dynamics::SetUniversalJointAxis1AngleLimitMin( Object *p, uint32_t k, float f )    { SetJointValue(p, k, Radians(f), &DYNController::SetUniversalJointAxis1AngleLimitMin); }
void AIScriptAPI_Dynamics::SetUniversalJointAxis1AngleLimitMax( Object *p, uint32_t k, float f )    { SetJointValue(p, k, Radians(f), &DYNController::SetUniversalJointAxis1AngleLimitMax); }
void AIScriptAPI_Dynamics::SetUniversalJointAxis1AngleLimitERP( Object *p, uint32_t k, float f )    { SetJointValue(p, k, f, &DYNController::SetUniversalJointAxis1AngleLimitERP); }
void AIScriptAPI_Dynamics::SetUniversalJointAxis1AngleLimitCFM( Object *p, uint32_t k, float f )    { SetJointValue(p, k, f, &DYNController::SetUniversalJointAxis1AngleLimitCFM); }
void AIScriptAPI_Dynamics::SetUniversalJointAxis2AngleLimitMin( Object *p, uint32_t k, float f )    { SetJointValue(p, k, Radians(f), &DYNController::SetUniversalJointAxis2AngleLimitMin); }
void AIScriptAPI_Dynamics::SetUniversalJointAxis2AngleLimitMax( Object *p, uint32_t k, float f )    { SetJointValue(p, k, Radians(f), &DYNController::SetUniversalJointAxis2AngleLimitMax); }
void AIScriptAPI_Dynamics::SetUniversalJointAxis2AngleLimitERP( Object *p, uint32_t k, float f )    { SetJointValue(p, k, f, &DYNController::SetUniversalJointAxis2AngleLimitERP); }
void AIScriptAPI_Dynamics::SetUniversalJointAxis2AngleLimitCFM( Object *p, uint32_t k, float f )    { SetJointValue(p, k, f, &DYNController::SetUniversalJointAxis2AngleLimitCFM); }

// Lua bindings -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;

// The cast from an untyped handle is right only because the object kind is what ReadHandle is
// asked for. A null result needs no test in the bindings, as the operations check for it.
Object *ObjectAt( lua_State *L, int i )     { return static_cast<Object *>(ReadHandle(L, i, AIStack::kHandleObject)); }
// Takes up three stack slots, i to i + 2, so an argument after a vector at slot 2 is found at slot
// 5. Inserting a parameter shifts the indexes behind it.
Vector3 VectorAt( lua_State *L, int i )     { return Vector3(ReadNumber(L, i), ReadNumber(L, i + 1), ReadNumber(L, i + 2)); }
// Hashes the name on each call, so scripts work with names throughout and do not see the key.
uint32_t KeyAt( lua_State *L, int i )       { return P::GetJointKey(ReadText(L, i)); }
// Both bindings use this same conversion, so a bit number means the same from Lua and from native
// code.
uint32_t BitAt( lua_State *L, int i )       { return ScriptAPIConversions::ClipMaskBitFromNumber(ReadNumber(L, i)); }

// A vector is returned to Lua as three numbers rather than a table. The returned 3 must match the
// number of pushes, since Lua takes that many values from the top of the stack.
int PushVector( lua_State *L, const Vector3 &v )    { PushNumber(L, v.x); PushNumber(L, v.y); PushNumber(L, v.z); return 3; }

// Separates "no such contact" from a real vector of zeros: a script can test the first of the
// three results for nil.
int PushVectorOrNils( lua_State *L, bool bFound, const Vector3 &v )
{
    if (bFound) return PushVector(L, v);
    // Three nils are pushed so that the result count is 3 in both cases.
    PushNil(L); PushNil(L); PushNil(L);
    return 3;
}

int GetBodyType( lua_State *L )
{
    // The starting 0 is not shown to the script: if the operation returns false, i is skipped and
    // nil is pushed.
    uint8_t i = 0;
    if (P::GetBodyType(ObjectAt(L, 1), i)) PushUnsigned(L, i); else PushNil(L);
    return 1;
}

// These bindings follow one scheme: the object is in slot 1, the remaining arguments follow in
// order, and the returned integer is the number of values pushed, not a status.
int CreateSphereBody( lua_State *L )        { PushBoolean(L, P::CreateSphereBody(ObjectAt(L, 1), ReadNumber(L, 2))); return 1; }
int CreateBoxBody( lua_State *L )           { PushBoolean(L, P::CreateBoxBody(ObjectAt(L, 1), VectorAt(L, 2))); return 1; }
// Slots: object, radius, length, axis. The axis is read as a byte to fit the operation's
// parameter.
int CreateCapsuleBody( lua_State *L )       { PushBoolean(L, P::CreateCapsuleBody(ObjectAt(L, 1), ReadNumber(L, 2), ReadNumber(L, 3), ReadByte(L, 4))); return 1; }
int CreateCompositeBody( lua_State *L )     { PushBoolean(L, P::CreateCompositeBody(ObjectAt(L, 1))); return 1; }
// The radius comes before the offset, which fills slots 3 to 5.
int AddCompositeBodySphereGeometry( lua_State *L )  { PushBoolean(L, P::AddCompositeBodySphereGeometry(ObjectAt(L, 1), ReadNumber(L, 2), VectorAt(L, 3))); return 1; }
// Two vectors in a row: size in slots 2 to 4, offset in slots 5 to 7.
int AddCompositeBodyBoxGeometry( lua_State *L )     { PushBoolean(L, P::AddCompositeBodyBoxGeometry(ObjectAt(L, 1), VectorAt(L, 2), VectorAt(L, 5))); return 1; }
int AddCompositeBodyCapsuleGeometry( lua_State *L )
{
    // The axis in slot 4 pushes the offset to slots 5 to 7.
    PushBoolean(L, P::AddCompositeBodyCapsuleGeometry(ObjectAt(L, 1), ReadNumber(L, 2), ReadNumber(L, 3), ReadByte(L, 4), VectorAt(L, 5)));
    return 1;
}
int FinalizeCompositeBody( lua_State *L )   { PushBoolean(L, P::FinalizeCompositeBody(ObjectAt(L, 1))); return 1; }
// Returns 0 because nothing is pushed; a script calling this gets no value and cannot see whether
// there was a body.
int DestroyBody( lua_State *L )             { P::DestroyBody(ObjectAt(L, 1)); return 0; }
int SetOffset( lua_State *L )               { P::SetOffset(ObjectAt(L, 1), VectorAt(L, 2)); return 0; }
int GetOffset( lua_State *L )               { return PushVector(L, P::GetOffset(ObjectAt(L, 1))); }
int SetMass( lua_State *L )                 { P::SetMass(ObjectAt(L, 1), ReadNumber(L, 2)); return 0; }
int GetMass( lua_State *L )                 { PushNumber(L, P::GetMass(ObjectAt(L, 1))); return 1; }
int SetKinematic( lua_State *L )            { P::SetKinematic(ObjectAt(L, 1), ReadBoolean(L, 2)); return 0; }
int IsKinematic( lua_State *L )             { PushBoolean(L, P::IsKinematic(ObjectAt(L, 1))); return 1; }
int SetCenterOfGravityOffset( lua_State * ) { return 0; }
int GetCenterOfGravityOffset( lua_State *L ) { return PushVector(L, Vector3(0.0f)); }

int SetFriction( lua_State *L )             { P::SetFriction(ObjectAt(L, 1), ReadNumber(L, 2)); return 0; }
int GetFriction( lua_State *L )             { PushNumber(L, P::GetFriction(ObjectAt(L, 1))); return 1; }
int SetBounce( lua_State *L )               { P::SetBounce(ObjectAt(L, 1), ReadNumber(L, 2)); return 0; }
int GetBounce( lua_State *L )               { PushNumber(L, P::GetBounce(ObjectAt(L, 1))); return 1; }
int SetBounceThreshold( lua_State *L )      { P::SetBounceThreshold(ObjectAt(L, 1), ReadNumber(L, 2)); return 0; }
int GetBounceThreshold( lua_State *L )      { PushNumber(L, P::GetBounceThreshold(ObjectAt(L, 1))); return 1; }
int SetSoftness( lua_State *L )             { P::SetSoftness(ObjectAt(L, 1), ReadNumber(L, 2)); return 0; }
int GetSoftness( lua_State *L )             { PushNumber(L, P::GetSoftness(ObjectAt(L, 1))); return 1; }
// One number is spread over the three axes: 0.5 becomes (0.5, 0.5, 0.5). The Ex form below reads
// one number per axis and ends in the same operation.
int SetLinearDamping( lua_State *L )        { P::SetLinearDamping(ObjectAt(L, 1), Vector3(ReadNumber(L, 2))); return 0; }
int SetLinearDampingEx( lua_State *L )      { P::SetLinearDamping(ObjectAt(L, 1), VectorAt(L, 2)); return 0; }
int GetLinearDamping( lua_State *L )        { return PushVector(L, P::GetLinearDamping(ObjectAt(L, 1))); }
// As for linear damping, the short form takes a single number and the Ex form takes three.
int SetAngularDamping( lua_State *L )       { P::SetAngularDamping(ObjectAt(L, 1), Vector3(ReadNumber(L, 2))); return 0; }
int SetAngularDampingEx( lua_State *L )     { P::SetAngularDamping(ObjectAt(L, 1), VectorAt(L, 2)); return 0; }
int GetAngularDamping( lua_State *L )       { return PushVector(L, P::GetAngularDamping(ObjectAt(L, 1))); }
// The space follows the vector, so it is in slot 5. The velocity setters and the other force
// functions use the same layout.
int AddForce( lua_State *L )                { P::AddForce(ObjectAt(L, 1), VectorAt(L, 2), ReadInteger(L, 5)); return 0; }
int AddTorque( lua_State *L )               { P::AddTorque(ObjectAt(L, 1), VectorAt(L, 2), ReadInteger(L, 5)); return 0; }
int AddLinearImpulse( lua_State *L )        { P::AddLinearImpulse(ObjectAt(L, 1), VectorAt(L, 2), ReadInteger(L, 5)); return 0; }
int AddAngularImpulse( lua_State *L )       { P::AddAngularImpulse(ObjectAt(L, 1), VectorAt(L, 2), ReadInteger(L, 5)); return 0; }
// With no vector to read, the space moves up to slot 2; it chooses the frame of the three returned
// numbers.
int GetAngularVelocity( lua_State *L )      { return PushVector(L, P::GetAngularVelocity(ObjectAt(L, 1), ReadInteger(L, 2))); }
int SetAngularVelocity( lua_State *L )      { P::SetAngularVelocity(ObjectAt(L, 1), VectorAt(L, 2), ReadInteger(L, 5)); return 0; }
int SetAngularSpeedLimit( lua_State *L )    { P::SetAngularSpeedLimit(ObjectAt(L, 1), ReadNumber(L, 2)); return 0; }
int GetAngularSpeedLimit( lua_State *L )    { PushNumber(L, P::GetAngularSpeedLimit(ObjectAt(L, 1))); return 1; }
int GetLinearVelocity( lua_State *L )       { return PushVector(L, P::GetLinearVelocity(ObjectAt(L, 1), ReadInteger(L, 2))); }
int SetLinearVelocity( lua_State *L )       { P::SetLinearVelocity(ObjectAt(L, 1), VectorAt(L, 2), ReadInteger(L, 5)); return 0; }
int GetLinearSpeed( lua_State *L )          { PushNumber(L, P::GetLinearSpeed(ObjectAt(L, 1))); return 1; }
int SetLinearSpeedLimit( lua_State *L )     { P::SetLinearSpeedLimit(ObjectAt(L, 1), ReadNumber(L, 2)); return 0; }
int GetLinearSpeedLimit( lua_State *L )     { PushNumber(L, P::GetLinearSpeedLimit(ObjectAt(L, 1))); return 1; }
// The minimum corner is in slots 2 to 4 and the maximum in slots 5 to 7.
int SetGuardBox( lua_State *L )             { P::SetGuardBox(ObjectAt(L, 1), VectorAt(L, 2), VectorAt(L, 5)); return 0; }

int EnableDynamics( lua_State *L )          { P::EnableDynamics(ObjectAt(L, 1), ReadBoolean(L, 2)); return 0; }
int EnableCollisions( lua_State *L )        { P::EnableCollisions(ObjectAt(L, 1), ReadBoolean(L, 2)); return 0; }
int EnableRotations( lua_State *L )         { P::EnableRotations(ObjectAt(L, 1), ReadBoolean(L, 2)); return 0; }
int EnableGuardBox( lua_State *L )          { P::EnableGuardBox(ObjectAt(L, 1), ReadBoolean(L, 2)); return 0; }
int EnableGravity( lua_State *L )           { P::EnableGravity(ObjectAt(L, 1), ReadBoolean(L, 2)); return 0; }
int EnableAutoIdle( lua_State *L )          { P::EnableAutoIdle(ObjectAt(L, 1), ReadBoolean(L, 2)); return 0; }
// Object, bit number, then the new state in slot 3; the getter takes the first two and returns the
// state.
int SetCollisionCategoryBit( lua_State *L ) { P::SetCollisionCategoryBit(ObjectAt(L, 1), BitAt(L, 2), ReadBoolean(L, 3)); return 0; }
int GetCollisionCategoryBit( lua_State *L ) { PushBoolean(L, P::GetCollisionCategoryBit(ObjectAt(L, 1), BitAt(L, 2))); return 1; }
int SetCollisionMaskBit( lua_State *L )     { P::SetCollisionMaskBit(ObjectAt(L, 1), BitAt(L, 2), ReadBoolean(L, 3)); return 0; }
int GetCollisionMaskBit( lua_State *L )     { PushBoolean(L, P::GetCollisionMaskBit(ObjectAt(L, 1), BitAt(L, 2))); return 1; }
int SetAutoIdleLinearThreshold( lua_State *L )  { P::SetAutoIdleLinearThreshold(ObjectAt(L, 1), ReadNumber(L, 2)); return 0; }
int SetAutoIdleAngularThreshold( lua_State *L ) { P::SetAutoIdleAngularThreshold(ObjectAt(L, 1), ReadNumber(L, 2)); return 0; }
int SetAutoIdleTime( lua_State *L )         { P::SetAutoIdleTime(ObjectAt(L, 1), ReadNumber(L, 2)); return 0; }
int SetIdle( lua_State *L )                 { P::SetIdle(ObjectAt(L, 1), ReadBoolean(L, 2)); return 0; }
int IsIdle( lua_State *L )                  { PushBoolean(L, P::IsIdle(ObjectAt(L, 1))); return 1; }
int GetLastCollisionTime( lua_State *L )    { PushNumber(L, P::GetLastCollisionTime(ObjectAt(L, 1))); return 1; }
int GetLastCollisionContactCount( lua_State *L ) { PushUnsigned(L, P::GetLastCollisionContactCount(ObjectAt(L, 1))); return 1; }

int GetLastCollisionContactPositionAt( lua_State *L )
{
    Vector3 v(0.0f);
    // The index is handed on without subtracting 1, so scripts count contacts from 0 to the count
    // minus 1, not from 1 as in Lua tables.
    const bool b = P::GetLastCollisionContactPositionAt(ObjectAt(L, 1), ReadIndex(L, 2), v);
    return PushVectorOrNils(L, b, v);
}

int GetLastCollisionContactNormalAt( lua_State *L )
{
    Vector3 v(0.0f);
    // v keeps its zeros if there is no such contact, but the flag makes the helper push nils
    // instead, so those zeros do not pass for a normal.
    const bool b = P::GetLastCollisionContactNormalAt(ObjectAt(L, 1), ReadIndex(L, 2), v);
    return PushVectorOrNils(L, b, v);
}

int GetLastCollisionContactObjectAt( lua_State *L )
{
    PushHandle(L, AIStack::kHandleObject, P::GetLastCollisionContactObjectAt(ObjectAt(L, 1), ReadIndex(L, 2)));   // nil for none
    return 1;
}

// The joint's owner is in slot 1, the other object in slot 2 and the name in slot 3. Later calls
// for this joint must name the same owner.
int CreateBallJoint( lua_State *L )         { PushBoolean(L, P::CreateBallJoint(ObjectAt(L, 1), ObjectAt(L, 2), KeyAt(L, 3))); return 1; }
int CreateSliderJoint( lua_State *L )       { PushBoolean(L, P::CreateSliderJoint(ObjectAt(L, 1), ObjectAt(L, 2), KeyAt(L, 3))); return 1; }
int CreateHingeJoint( lua_State *L )        { PushBoolean(L, P::CreateHingeJoint(ObjectAt(L, 1), ObjectAt(L, 2), KeyAt(L, 3))); return 1; }
int CreateHinge2Joint( lua_State *L )       { PushBoolean(L, P::CreateHinge2Joint(ObjectAt(L, 1), ObjectAt(L, 2), KeyAt(L, 3))); return 1; }
int CreateUniversalJoint( lua_State *L )    { PushBoolean(L, P::CreateUniversalJoint(ObjectAt(L, 1), ObjectAt(L, 2), KeyAt(L, 3))); return 1; }
// There is no other object here, so the name moves up to slot 2.
int DestroyJoint( lua_State *L )            { P::DestroyJoint(ObjectAt(L, 1), KeyAt(L, 2)); return 0; }

// Joint vectors: hObject, sJointName, x, y, z, kSpace; joint values: hObject, sJointName, number
#define VELMO_JOINT_VECTOR( Name )  int Name( lua_State *L ) { P::Name(ObjectAt(L, 1), KeyAt(L, 2), VectorAt(L, 3), ReadInteger(L, 6)); return 0; }
// Name is used twice, for the Lua function and for the operation it calls, so the two must be
// spelled alike. A misspelt name fails to compile rather than binding the wrong setter.
#define VELMO_JOINT_VALUE( Name )   int Name( lua_State *L ) { P::Name(ObjectAt(L, 1), KeyAt(L, 2), ReadNumber(L, 3)); return 0; }
// One line per joint setter. A new setter needs its operation above, a line in this list and a
// line in the native list further down, or the two bindings drift apart. Vector lines and value
// lines read different slots, so the macro must match the operation's parameters.
VELMO_JOINT_VECTOR( SetBallJointAnchor )
VELMO_JOINT_VECTOR( SetSliderJointAxis )
VELMO_JOINT_VECTOR( SetHingeJointAnchor )
VELMO_JOINT_VECTOR( SetHingeJointAxis )
VELMO_JOINT_VECTOR( SetHinge2JointAnchor )
VELMO_JOINT_VECTOR( SetHinge2JointAxis1 )
VELMO_JOINT_VECTOR( SetHinge2JointAxis2 )
VELMO_JOINT_VECTOR( SetUniversalJointAnchor )
VELMO_JOINT_VECTOR( SetUniversalJointAxis1 )
VELMO_JOINT_VECTOR( SetUniversalJointAxis2 )
VELMO_JOINT_VALUE( SetSliderJointAxisExtensionLimitMin )
VELMO_JOINT_VALUE( SetSliderJointAxisExtensionLimitMax )
VELMO_JOINT_VALUE( SetSliderJointAxisExtensionLimitERP )
VELMO_JOINT_VALUE( SetSliderJointAxisExtensionLimitCFM )
VELMO_JOINT_VALUE( SetSliderJointAxisExtensionLimitBounce )
VELMO_JOINT_VALUE( SetHingeJointAxisAngleLimitMin )
VELMO_JOINT_VALUE( SetHingeJointAxisAngleLimitMax )
VELMO_JOINT_VALUE( SetHingeJointAxisAngleLimitERP )
VELMO_JOINT_VALUE( SetHingeJointAxisAngleLimitCFM )
VELMO_JOINT_VALUE( SetHinge2JointAxis1AngleLimitMin )
VELMO_JOINT_VALUE( SetHinge2JointAxis1AngleLimitMax )
VELMO_JOINT_VALUE( SetHinge2JointAxis1AngleLimitERP )
VELMO_JOINT_VALUE( SetHinge2JointAxis1AngleLimitCFM )
VELMO_JOINT_VALUE( SetHinge2JointAxis2MotorSpeedLimit )
VELMO_JOINT_VALUE( SetHinge2JointAxis2MotorAcceleration )
VELMO_JOINT_VALUE( SetHinge2JointAxis1SuspensionERP )
VELMO_JOINT_VALUE( SetHinge2JointAxis1SuspensionCFM )
VELMO_JOINT_VALUE( SetUniversalJointAxis1AngleLimitMin )
VELMO_JOINT_VALUE( SetUniversalJointAxis1AngleLimitMax )
VELMO_JOINT_VALUE( SetUniversalJointAxis1AngleLimitERP )
VELMO_JOINT_VALUE( SetUniversalJointAxis1AngleLimitCFM )
VELMO_JOINT_VALUE( SetUniversalJointAxis2AngleLimitMin )
VELMO_JOINT_VALUE( SetUniversalJointAxis2AngleLimitMax )
VELMO_JOINT_VALUE( SetUniversalJointAxis2AngleLimitERP )
VELMO_JOINT_VALUE( SetUniversalJointAxis2AngleLimitCFM )
#undef VELMO_JOINT_VECTOR
#undef VELMO_JOINT_VALUE

} // namespace

// Native binding ----------------------------------------------------------------------------------
// The same operations, read from (argc, args) by 0-based position; spaces and contact indexes as the
// Lua binding reads them (the low 32 bits of the truncation), capsule axes as their low byte.

namespace {

// Short name for the native argument and result type, used in the callback signature that
// VELMO_NATIVE generates.
typedef VLMX::AIVariable V;

// The native twin of ObjectAt. Positions here are one lower than the Lua slots: the object is 0
// where Lua has 1.
Object *NObject( const NativeArgs &a, uint32_t k )   { return static_cast<Object *>(a.ReadHandle(k, AIStack::kHandleObject)); }
// Reads positions k to k + 2, so with the object at 0 and a vector at 1, the next argument is at
// 4.
Vector3 NVector( const NativeArgs &a, uint32_t k )   { return Vector3(a.ReadNumber(k), a.ReadNumber(k + 1), a.ReadNumber(k + 2)); }
// Any temporary that ReadText returns lives until the end of this full expression, so the buffer
// is valid while it is hashed; it must not be stored. The key is the same as in the Lua binding,
// so a joint made from one side can be changed from the other.
uint32_t NKey( const NativeArgs &a, uint32_t k )     { return P::GetJointKey(a.ReadText(k).GetBuffer()); }
uint32_t NBit( const NativeArgs &a, uint32_t k )     { return ScriptAPIConversions::ClipMaskBitFromNumber(a.ReadNumber(k)); }
// Keeps the low 8 bits explicitly: 2 stays 2, and 258 also becomes 2.
uint8_t NAxis( const NativeArgs &a, uint32_t k )     { return uint8_t(a.ReadIndex(k) & 0xFFu); }

// Pushes three separate results. The count is not returned here, as the generated callback takes
// it from R.GetCount() at its end.
void NPushVector( NativeResults &r, const Vector3 &v )  { r.PushNumber(v.x); r.PushNumber(v.y); r.PushNumber(v.z); }

void NPushVectorOrNils( NativeResults &r, bool bFound, const Vector3 &v )
{
    // Returns early so that the nils are not added behind a found vector, which would make six
    // results instead of three.
    if (bFound) { NPushVector(r, v); return; }
    r.PushNil(); r.PushNil(); r.PushNil();
}

// One callback per line: A the arguments, R the results
#define VELMO_NATIVE( Name, ... ) \
    int Native##Name( int argc, const V *args, V *results ) { const NativeArgs A(argc, args); NativeResults R(results); __VA_ARGS__; return R.GetCount(); }

// Body
VELMO_NATIVE(GetBodyType,           uint8_t i = 0; if (P::GetBodyType(NObject(A, 0), i)) R.PushByte(i); else R.PushNil())
VELMO_NATIVE(CreateSphereBody,      R.PushBoolean(P::CreateSphereBody(NObject(A, 0), A.ReadNumber(1))))
VELMO_NATIVE(CreateBoxBody,         R.PushBoolean(P::CreateBoxBody(NObject(A, 0), NVector(A, 1))))
VELMO_NATIVE(CreateCapsuleBody,     R.PushBoolean(P::CreateCapsuleBody(NObject(A, 0), A.ReadNumber(1), A.ReadNumber(2), NAxis(A, 3))))
VELMO_NATIVE(CreateCompositeBody,   R.PushBoolean(P::CreateCompositeBody(NObject(A, 0))))
VELMO_NATIVE(AddCompositeBodySphereGeometry,  R.PushBoolean(P::AddCompositeBodySphereGeometry(NObject(A, 0), A.ReadNumber(1), NVector(A, 2))))
VELMO_NATIVE(AddCompositeBodyBoxGeometry,     R.PushBoolean(P::AddCompositeBodyBoxGeometry(NObject(A, 0), NVector(A, 1), NVector(A, 4))))
VELMO_NATIVE(AddCompositeBodyCapsuleGeometry, R.PushBoolean(P::AddCompositeBodyCapsuleGeometry(NObject(A, 0), A.ReadNumber(1), A.ReadNumber(2), NAxis(A, 3), NVector(A, 4))))
VELMO_NATIVE(FinalizeCompositeBody, R.PushBoolean(P::FinalizeCompositeBody(NObject(A, 0))))
VELMO_NATIVE(DestroyBody,           P::DestroyBody(NObject(A, 0)))
VELMO_NATIVE(SetOffset,             P::SetOffset(NObject(A, 0), NVector(A, 1)))
VELMO_NATIVE(GetOffset,             NPushVector(R, P::GetOffset(NObject(A, 0))))
VELMO_NATIVE(SetMass,               P::SetMass(NObject(A, 0), A.ReadNumber(1)))
VELMO_NATIVE(GetMass,               R.PushNumber(P::GetMass(NObject(A, 0))))
VELMO_NATIVE(SetKinematic,          P::SetKinematic(NObject(A, 0), A.ReadBoolean(1)))
VELMO_NATIVE(IsKinematic,           R.PushBoolean(P::IsKinematic(NObject(A, 0))))

// Surface, damping, forces, velocities, limits and guard box
VELMO_NATIVE(SetFriction,           P::SetFriction(NObject(A, 0), A.ReadNumber(1)))
VELMO_NATIVE(GetFriction,           R.PushNumber(P::GetFriction(NObject(A, 0))))
VELMO_NATIVE(SetBounce,             P::SetBounce(NObject(A, 0), A.ReadNumber(1)))
VELMO_NATIVE(GetBounce,             R.PushNumber(P::GetBounce(NObject(A, 0))))
VELMO_NATIVE(SetBounceThreshold,    P::SetBounceThreshold(NObject(A, 0), A.ReadNumber(1)))
VELMO_NATIVE(GetBounceThreshold,    R.PushNumber(P::GetBounceThreshold(NObject(A, 0))))
VELMO_NATIVE(SetLinearDamping,      P::SetLinearDamping(NObject(A, 0), Vector3(A.ReadNumber(1))))
VELMO_NATIVE(SetLinearDampingEx,    P::SetLinearDamping(NObject(A, 0), NVector(A, 1)))
VELMO_NATIVE(GetLinearDamping,      NPushVector(R, P::GetLinearDamping(NObject(A, 0))))
VELMO_NATIVE(SetAngularDamping,     P::SetAngularDamping(NObject(A, 0), Vector3(A.ReadNumber(1))))
VELMO_NATIVE(SetAngularDampingEx,   P::SetAngularDamping(NObject(A, 0), NVector(A, 1)))
VELMO_NATIVE(GetAngularDamping,     NPushVector(R, P::GetAngularDamping(NObject(A, 0))))
VELMO_NATIVE(AddForce,              P::AddForce(NObject(A, 0), NVector(A, 1), A.ReadIndex(4)))
VELMO_NATIVE(AddTorque,             P::AddTorque(NObject(A, 0), NVector(A, 1), A.ReadIndex(4)))
VELMO_NATIVE(AddLinearImpulse,      P::AddLinearImpulse(NObject(A, 0), NVector(A, 1), A.ReadIndex(4)))
VELMO_NATIVE(AddAngularImpulse,     P::AddAngularImpulse(NObject(A, 0), NVector(A, 1), A.ReadIndex(4)))
VELMO_NATIVE(GetAngularVelocity,    NPushVector(R, P::GetAngularVelocity(NObject(A, 0), A.ReadIndex(1))))
VELMO_NATIVE(SetAngularVelocity,    P::SetAngularVelocity(NObject(A, 0), NVector(A, 1), A.ReadIndex(4)))
VELMO_NATIVE(SetAngularSpeedLimit,  P::SetAngularSpeedLimit(NObject(A, 0), A.ReadNumber(1)))
VELMO_NATIVE(GetLinearVelocity,     NPushVector(R, P::GetLinearVelocity(NObject(A, 0), A.ReadIndex(1))))
VELMO_NATIVE(SetLinearVelocity,     P::SetLinearVelocity(NObject(A, 0), NVector(A, 1), A.ReadIndex(4)))
VELMO_NATIVE(GetLinearSpeed,        R.PushNumber(P::GetLinearSpeed(NObject(A, 0))))
VELMO_NATIVE(SetLinearSpeedLimit,   P::SetLinearSpeedLimit(NObject(A, 0), A.ReadNumber(1)))
VELMO_NATIVE(SetGuardBox,           P::SetGuardBox(NObject(A, 0), NVector(A, 1), NVector(A, 4)))

// Switches, collision bits, idling and contacts
VELMO_NATIVE(EnableDynamics,        P::EnableDynamics(NObject(A, 0), A.ReadBoolean(1)))
VELMO_NATIVE(EnableCollisions,      P::EnableCollisions(NObject(A, 0), A.ReadBoolean(1)))
VELMO_NATIVE(EnableRotations,       P::EnableRotations(NObject(A, 0), A.ReadBoolean(1)))
VELMO_NATIVE(EnableGuardBox,        P::EnableGuardBox(NObject(A, 0), A.ReadBoolean(1)))
VELMO_NATIVE(EnableGravity,         P::EnableGravity(NObject(A, 0), A.ReadBoolean(1)))
VELMO_NATIVE(EnableAutoIdle,        P::EnableAutoIdle(NObject(A, 0), A.ReadBoolean(1)))
VELMO_NATIVE(SetCollisionCategoryBit, P::SetCollisionCategoryBit(NObject(A, 0), NBit(A, 1), A.ReadBoolean(2)))
VELMO_NATIVE(GetCollisionCategoryBit, R.PushBoolean(P::GetCollisionCategoryBit(NObject(A, 0), NBit(A, 1))))
VELMO_NATIVE(SetCollisionMaskBit,   P::SetCollisionMaskBit(NObject(A, 0), NBit(A, 1), A.ReadBoolean(2)))
VELMO_NATIVE(GetCollisionMaskBit,   R.PushBoolean(P::GetCollisionMaskBit(NObject(A, 0), NBit(A, 1))))
VELMO_NATIVE(SetAutoIdleLinearThreshold,  P::SetAutoIdleLinearThreshold(NObject(A, 0), A.ReadNumber(1)))
VELMO_NATIVE(SetAutoIdleAngularThreshold, P::SetAutoIdleAngularThreshold(NObject(A, 0), A.ReadNumber(1)))
VELMO_NATIVE(SetAutoIdleTime,       P::SetAutoIdleTime(NObject(A, 0), A.ReadNumber(1)))
VELMO_NATIVE(SetIdle,               P::SetIdle(NObject(A, 0), A.ReadBoolean(1)))
VELMO_NATIVE(IsIdle,                R.PushBoolean(P::IsIdle(NObject(A, 0))))
VELMO_NATIVE(GetLastCollisionTime,  R.PushNumber(P::GetLastCollisionTime(NObject(A, 0))))
VELMO_NATIVE(GetLastCollisionContactCount, R.PushUnsigned(P::GetLastCollisionContactCount(NObject(A, 0))))
VELMO_NATIVE(GetLastCollisionContactPositionAt,
             Vector3 v(0.0f); const bool b = P::GetLastCollisionContactPositionAt(NObject(A, 0), A.ReadIndex(1), v); NPushVectorOrNils(R, b, v))
VELMO_NATIVE(GetLastCollisionContactNormalAt,
             Vector3 v(0.0f); const bool b = P::GetLastCollisionContactNormalAt(NObject(A, 0), A.ReadIndex(1), v); NPushVectorOrNils(R, b, v))
VELMO_NATIVE(GetLastCollisionContactObjectAt,
             R.PushHandle(AIStack::kHandleObject, P::GetLastCollisionContactObjectAt(NObject(A, 0), A.ReadIndex(1))))     // nil for none

// Joints
VELMO_NATIVE(CreateBallJoint,       R.PushBoolean(P::CreateBallJoint(NObject(A, 0), NObject(A, 1), NKey(A, 2))))
VELMO_NATIVE(CreateSliderJoint,     R.PushBoolean(P::CreateSliderJoint(NObject(A, 0), NObject(A, 1), NKey(A, 2))))
VELMO_NATIVE(CreateHingeJoint,      R.PushBoolean(P::CreateHingeJoint(NObject(A, 0), NObject(A, 1), NKey(A, 2))))
VELMO_NATIVE(CreateHinge2Joint,     R.PushBoolean(P::CreateHinge2Joint(NObject(A, 0), NObject(A, 1), NKey(A, 2))))
VELMO_NATIVE(CreateUniversalJoint,  R.PushBoolean(P::CreateUniversalJoint(NObject(A, 0), NObject(A, 1), NKey(A, 2))))
VELMO_NATIVE(DestroyJoint,          P::DestroyJoint(NObject(A, 0), NKey(A, 1)))

// Joint vectors: hObject, sJointName, x, y, z, kSpace; joint values: hObject, sJointName, number
#define VELMO_NATIVE_JOINT_VECTOR( Name )   VELMO_NATIVE(Name, P::Name(NObject(A, 0), NKey(A, 1), NVector(A, 2), A.ReadIndex(5)))
#define VELMO_NATIVE_JOINT_VALUE( Name )    VELMO_NATIVE(Name, P::Name(NObject(A, 0), NKey(A, 1), A.ReadNumber(2)))
VELMO_NATIVE_JOINT_VECTOR( SetBallJointAnchor )
VELMO_NATIVE_JOINT_VECTOR( SetSliderJointAxis )
VELMO_NATIVE_JOINT_VECTOR( SetHingeJointAnchor )
VELMO_NATIVE_JOINT_VECTOR( SetHingeJointAxis )
VELMO_NATIVE_JOINT_VECTOR( SetHinge2JointAnchor )
VELMO_NATIVE_JOINT_VECTOR( SetHinge2JointAxis1 )
VELMO_NATIVE_JOINT_VECTOR( SetHinge2JointAxis2 )
VELMO_NATIVE_JOINT_VECTOR( SetUniversalJointAnchor )
VELMO_NATIVE_JOINT_VECTOR( SetUniversalJointAxis1 )
VELMO_NATIVE_JOINT_VECTOR( SetUniversalJointAxis2 )
VELMO_NATIVE_JOINT_VALUE( SetSliderJointAxisExtensionLimitMin )
VELMO_NATIVE_JOINT_VALUE( SetSliderJointAxisExtensionLimitMax )
VELMO_NATIVE_JOINT_VALUE( SetSliderJointAxisExtensionLimitERP )
VELMO_NATIVE_JOINT_VALUE( SetSliderJointAxisExtensionLimitCFM )
VELMO_NATIVE_JOINT_VALUE( SetSliderJointAxisExtensionLimitBounce )
VELMO_NATIVE_JOINT_VALUE( SetHingeJointAxisAngleLimitMin )
VELMO_NATIVE_JOINT_VALUE( SetHingeJointAxisAngleLimitMax )
VELMO_NATIVE_JOINT_VALUE( SetHingeJointAxisAngleLimitERP )
VELMO_NATIVE_JOINT_VALUE( SetHingeJointAxisAngleLimitCFM )
VELMO_NATIVE_JOINT_VALUE( SetHinge2JointAxis1AngleLimitMin )
VELMO_NATIVE_JOINT_VALUE( SetHinge2JointAxis1AngleLimitMax )
VELMO_NATIVE_JOINT_VALUE( SetHinge2JointAxis1AngleLimitERP )
VELMO_NATIVE_JOINT_VALUE( SetHinge2JointAxis1AngleLimitCFM )
VELMO_NATIVE_JOINT_VALUE( SetHinge2JointAxis2MotorSpeedLimit )
VELMO_NATIVE_JOINT_VALUE( SetHinge2JointAxis2MotorAcceleration )
VELMO_NATIVE_JOINT_VALUE( SetHinge2JointAxis1SuspensionERP )
VELMO_NATIVE_JOINT_VALUE( SetHinge2JointAxis1SuspensionCFM )
VELMO_NATIVE_JOINT_VALUE( SetUniversalJointAxis1AngleLimitMin )
VELMO_NATIVE_JOINT_VALUE( SetUniversalJointAxis1AngleLimitMax )
VELMO_NATIVE_JOINT_VALUE( SetUniversalJointAxis1AngleLimitERP )
VELMO_NATIVE_JOINT_VALUE( SetUniversalJointAxis1AngleLimitCFM )
VELMO_NATIVE_JOINT_VALUE( SetUniversalJointAxis2AngleLimitMin )
VELMO_NATIVE_JOINT_VALUE( SetUniversalJointAxis2AngleLimitMax )
VELMO_NATIVE_JOINT_VALUE( SetUniversalJointAxis2AngleLimitERP )
VELMO_NATIVE_JOINT_VALUE( SetUniversalJointAxis2AngleLimitCFM )
#undef VELMO_NATIVE_JOINT_VECTOR
#undef VELMO_NATIVE_JOINT_VALUE
#undef VELMO_NATIVE

} // namespace

}} // namespace Corvane::EngineCore

// Has to be defined before the include below, because a header sees only macros defined ahead of
// it. Both lines also belong after the bindings: those functions sit in unnamed namespaces, so
// they can be named only in this translation unit and only after their declaration.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Dynamics.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
