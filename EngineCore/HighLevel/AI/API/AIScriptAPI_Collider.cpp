/*
 * Lets Lua scripts and native callbacks add, remove, switch and query an object's collider
 * attribute. Both bindings turn their first argument into an object and call the same C::
 * operation, so a change of behaviour there reaches both. Every operation but Create finds the
 * attribute through one lookup, whose null result makes commands do nothing and queries give
 * false. The functions keep no state of their own: the switches live in the object's attribute.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Collider.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectColliderAttributes.h"

#include <lua.hpp>

namespace Corvane { namespace EngineCore {

// Operations ------------------------------------------------------------------------------------

namespace {

// Tests the type bit before asking for the attribute, and the null test comes first because the
// bit test reads the object. A const object still gives a changeable attribute, so setters and
// queries can share this.
ObjectColliderAttributes *Collider( const Object *p )
{
    return (p && (p->GetType() & Object::kTypeCollider)) ? p->GetColliderAttributes() : nullptr;
}

} // namespace

bool AIScriptAPI_Collider::Create( Object *p )
{
    // A null object also gives false. On a second call the existing attribute is kept with its
    // switches, not made anew.
    if (p == nullptr || (p->GetType() & Object::kTypeCollider)) return false;
    return p->CreateColliderAttributes();
}

void AIScriptAPI_Collider::Destroy( Object *p )
{
    if (Collider(p)) p->DestroyColliderAttributes();
}

void AIScriptAPI_Collider::SetAlwaysDisabled( Object *p, bool b )
{
    if (ObjectColliderAttributes *c = Collider(p)) c->SetAlwaysDisabled(b);
}

void AIScriptAPI_Collider::SetDisabledWhenObjectInactive( Object *p, bool b )
{
    if (ObjectColliderAttributes *c = Collider(p)) c->SetDisableWhenObjectInactive(b);
}

bool AIScriptAPI_Collider::IsAlwaysDisabled( const Object *p )
{
    const ObjectColliderAttributes *c = Collider(p);
    // False has two meanings here: the switch is off, or there is no collider.
    return c && c->GetAlwaysDisabled();
}

bool AIScriptAPI_Collider::IsDisabledWhenObjectInactive( const Object *p )
{
    const ObjectColliderAttributes *c = Collider(p);
    return c && c->GetDisableWhenObjectInactive();
}

// Lua binding -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
// The binding functions below reuse the operations' names, so C:: is needed to reach the class and
// not the function itself.
typedef AIScriptAPI_Collider C;

Object *ObjectAt( lua_State *L, int i ) { return static_cast<Object *>(ReadHandle(L, i, AIStack::kHandleObject)); }

int Create( lua_State *L )                          { PushBoolean(L, C::Create(ObjectAt(L, 1))); return 1; }
int Destroy( lua_State *L )                         { C::Destroy(ObjectAt(L, 1)); return 0; }
// The local fixes the order of the reads; C++ leaves the order of evaluation within one argument
// list open.
int SetAlwaysDisabled( lua_State *L )               { Object *p = ObjectAt(L, 1); C::SetAlwaysDisabled(p, ReadBoolean(L, 2)); return 0; }
int IsAlwaysDisabled( lua_State *L )                { PushBoolean(L, C::IsAlwaysDisabled(ObjectAt(L, 1))); return 1; }
int SetDisabledWhenObjectInactive( lua_State *L )   { Object *p = ObjectAt(L, 1); C::SetDisabledWhenObjectInactive(p, ReadBoolean(L, 2)); return 0; }
int IsDisabledWhenObjectInactive( lua_State *L )    { PushBoolean(L, C::IsDisabledWhenObjectInactive(ObjectAt(L, 1))); return 1; }

} // namespace

// Native binding ----------------------------------------------------------------------------------

namespace {

typedef VLMX::AIVariable V;

// Native arguments count from 0 and Lua's from 1: the switch is argument 1 here, index 2 above.
Object *NObject( const NativeArgs &a, uint32_t k )   { return static_cast<Object *>(a.ReadHandle(k, AIStack::kHandleObject)); }

#define VELMO_NATIVE( Name, ... ) \
    int Native##Name( int argc, const V *args, V *results ) { const NativeArgs A(argc, args); NativeResults R(results); __VA_ARGS__; return R.GetCount(); }

VELMO_NATIVE(Create,                        R.PushBoolean(C::Create(NObject(A, 0))))
VELMO_NATIVE(Destroy,                       C::Destroy(NObject(A, 0)))
VELMO_NATIVE(SetAlwaysDisabled,             C::SetAlwaysDisabled(NObject(A, 0), A.ReadBoolean(1)))
VELMO_NATIVE(IsAlwaysDisabled,              R.PushBoolean(C::IsAlwaysDisabled(NObject(A, 0))))
VELMO_NATIVE(SetDisabledWhenObjectInactive, C::SetDisabledWhenObjectInactive(NObject(A, 0), A.ReadBoolean(1)))
VELMO_NATIVE(IsDisabledWhenObjectInactive,  R.PushBoolean(C::IsDisabledWhenObjectInactive(NObject(A, 0))))

#undef VELMO_NATIVE

} // namespace

}} // namespace Corvane::EngineCore

// Stands after the callbacks because they have internal linkage: a table that names them must be
// built in this same translation unit.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Collider.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
