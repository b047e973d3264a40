/*
 * Reads and edits the sensors attached to an object, and offers each operation to scripts through
 * two bindings, Lua and native. An operation resolves the object to its sensor attributes through
 * one of two lookup helpers, and a null object, an object without sensors or an index past the end
 * ends in a neutral result. Shapes are stored in the object's local space, so centres are
 * converted on the way in and out, while radii and sizes pass unconverted. Both bindings only read
 * arguments by position, call the shared operation and push its results, with nil standing for a
 * value that could not be read.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Sensor.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIConversions.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSensorAttributes.h"
#include "EngineCore/LowLevel/Core/Transform.h"

#include <lua.hpp>

#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

// Midpoint on each axis, so it comes out the same when min and max are swapped: 0 and 2 give 1
// either way.
Vector3 CentreOf( const Box &b )    { return Vector3((b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f, (b.min.z + b.max.z) * 0.5f); }

} // namespace

// Operations ---------------------------------------------------------------------------------------

ObjectSensorAttributes *AIScriptAPI_Sensor::GetSensors( const Object *p )
{
    // The type bit is tested before the attributes are asked for, so null and sensorless objects
    // both give null. A const object still yields attributes that can be changed, which lets
    // getters and setters share this lookup.
    return (p && (p->GetType() & Object::kTypeSensor)) ? p->GetSensorAttributes() : nullptr;
}

// Gate for the operations on one existing sensor. A non-null result proves three things at once: p
// is not null, it has sensor attributes, and i is below the count. Callers therefore use p and i
// afterwards without testing them again.
ObjectSensorAttributes *AIScriptAPI_Sensor::GetSensorsWith( const Object *p, uint32_t i )
{
    ObjectSensorAttributes *a = GetSensors(p);
    return (a && i < a->GetSensorCount()) ? a : nullptr;
}

uint32_t AIScriptAPI_Sensor::GetCount( const Object *p )
{
    const ObjectSensorAttributes *a = GetSensors(p);
    return a ? a->GetSensorCount() : 0u;
}

void AIScriptAPI_Sensor::SetActiveAt( Object *p, uint32_t i, bool b )  { if (ObjectSensorAttributes *a = GetSensorsWith(p, i)) a->SetSensorActiveAt(i, b); }
// False covers both an inactive sensor and one that does not exist; a script tells them apart with
// GetCount.
bool AIScriptAPI_Sensor::IsActiveAt( const Object *p, uint32_t i )      { const ObjectSensorAttributes *a = GetSensorsWith(p, i); return a && a->IsSensorActiveAt(i); }

void AIScriptAPI_Sensor::SetAllActive( Object *p, bool b )
{
    if (ObjectSensorAttributes *a = GetSensors(p))
        for (uint32_t i = 0; i < a->GetSensorCount(); ++i) a->SetSensorActiveAt(i, b);
}

// Leaves the object with no sensor attributes at all, rather than with an empty set.
void AIScriptAPI_Sensor::RemoveAll( Object *p )
{
    ObjectSensorAttributes *a = GetSensors(p);
    if (a == nullptr) return;
    // The sensors go first, while the attributes that hold them still exist; a is not used after
    // the next call.
    a->DestroyAllSensors();
    p->DestroySensorAttributes();
}

void AIScriptAPI_Sensor::RemoveAt( Object *p, uint32_t i )
{
    ObjectSensorAttributes *a = GetSensors(p);
    if (a == nullptr) return;
    a->DestroySensorAt(i);
    // Removing the last sensor also drops the attributes, the same end state as RemoveAll. With
    // two sensors, the first removal leaves a count of 1 and keeps them; the second reaches 0 and
    // drops them, and a later Add creates them anew.
    if (a->GetSensorCount() == 0) p->DestroySensorAttributes();
}

// Appends a sensor and creates the attributes on first use. Returns false for a null object or
// when either creation fails; the shape type is set only once the sensor exists.
bool AIScriptAPI_Sensor::Add( Object *p, uint8_t iShapeType )
{
    if (p == nullptr) return false;
    if (GetSensors(p) == nullptr && !p->CreateSensorAttributes()) return false;
    // Looked up again because the attributes may have been created just above; the null test below
    // covers a lookup that still finds none.
    ObjectSensorAttributes *a = GetSensors(p);
    uint32_t i = 0;
    // CreateSensor hands back the new sensor's index in i, which the shape type call needs.
    if (a == nullptr || !a->CreateSensor(i)) return false;
    a->SetSensorShapeTypeAt(i, iShapeType);
    return true;
}

// The result tells whether the sensor exists, and iID is written only then. This keeps a real ID
// of 0 distinct from a missing sensor, which the bindings report as nil.
bool AIScriptAPI_Sensor::GetIDAt( const Object *p, uint32_t i, uint8_t &iID )
{
    const ObjectSensorAttributes *a = GetSensorsWith(p, i);
    if (a) iID = a->GetSensorIDAt(i);
    return a != nullptr;
}

void AIScriptAPI_Sensor::SetIDAt( Object *p, uint32_t i, uint8_t iID )  { if (ObjectSensorAttributes *a = GetSensorsWith(p, i)) a->SetSensorIDAt(i, iID); }

bool AIScriptAPI_Sensor::GetShapeTypeAt( const Object *p, uint32_t i, uint8_t &iShapeType )
{
    const ObjectSensorAttributes *a = GetSensorsWith(p, i);
    if (a) iShapeType = a->GetSensorShapeTypeAt(i);
    return a != nullptr;
}

// Moves the sphere and keeps its radius. The point is given in the space chosen by iSpace and is
// made local before it is stored.
void AIScriptAPI_Sensor::SetSphereCenterAt( Object *p, uint32_t i, const Vector3 &v, uint32_t iSpace )
{
    ObjectSensorAttributes *a = GetSensorsWith(p, i);
    if (a == nullptr) return;
    Vector3 c = v;
    ScriptAPIConversions::PointToLocal(p->GetTransform(), c, iSpace);
    // The sphere is replaced as a whole, so the current radius is read back and passed on;
    // otherwise moving the sensor would lose its size.
    a->SetSensorLocalSphereAt(i, Sphere(c, a->GetSensorLocalSphereAt(i).GetRadius()));
}

// Counterpart of SetSphereCenterAt: the stored centre is kept and f is passed on as given, in
// local units, with no conversion by the object's transform.
void AIScriptAPI_Sensor::SetSphereRadiusAt( Object *p, uint32_t i, float f )
{
    ObjectSensorAttributes *a = GetSensorsWith(p, i);
    if (a) a->SetSensorLocalSphereAt(i, Sphere(a->GetSensorLocalSphereAt(i).GetCenter(), f));
}

bool AIScriptAPI_Sensor::GetSphereCenterAt( const Object *p, uint32_t i, uint32_t iSpace, Vector3 &v )
{
    const ObjectSensorAttributes *a = GetSensorsWith(p, i);
    if (a == nullptr) return false;
    v = a->GetSensorLocalBoxAt(i).min;
    // Converts v in place from local space to the requested one. p needs no test here, since a
    // non-null lookup implies a non-null object.
    ScriptAPIConversions::PointFromLocal(p->GetTransform(), v, iSpace);
    return true;
}

bool AIScriptAPI_Sensor::GetSphereRadiusAt( const Object *p, uint32_t i, float &f )
{
    const ObjectSensorAttributes *a = GetSensorsWith(p, i);
    if (a) f = a->GetSensorLocalSphereAt(i).GetRadius();
    return a != nullptr;
}

// Shifts both corners by the same offset, so the box keeps its size. A local box from (0, 0, 0) to
// (2, 4, 6) has its centre at (1, 2, 3); moving that to a local (5, 2, 3) gives d = (4, 0, 0) and
// a box from (4, 0, 0) to (6, 4, 6).
void AIScriptAPI_Sensor::SetBoxCenterAt( Object *p, uint32_t i, const Vector3 &v, uint32_t iSpace )
{
    ObjectSensorAttributes *a = GetSensorsWith(p, i);
    if (a == nullptr) return;
    Vector3 c = v;
    ScriptAPIConversions::PointToLocal(p->GetTransform(), c, iSpace);
    // b may refer to the stored box itself, but the new Box is fully built from it before the
    // setter runs.
    const Box &b = a->GetSensorLocalBoxAt(i);
    const Vector3 o = CentreOf(b), d(c.x - o.x, c.y - o.y, c.z - o.z);
    a->SetSensorLocalBoxAt(i, Box(Vector3(b.min.x + d.x, b.min.y + d.y, b.min.z + d.z),
                                  Vector3(b.max.x + d.x, b.max.y + d.y, b.max.z + d.z)));
}

// Resizes about the current centre. vSize holds full edge lengths along the local axes: a centre
// of (1, 2, 3) and a size of (4, 4, 4) give corners (-1, 0, 1) and (3, 4, 5).
void AIScriptAPI_Sensor::SetBoxSizeAt( Object *p, uint32_t i, const Vector3 &vSize )
{
    ObjectSensorAttributes *a = GetSensorsWith(p, i);
    if (a == nullptr) return;
    const Vector3 o = CentreOf(a->GetSensorLocalBoxAt(i)), h(vSize.x * 0.5f, vSize.y * 0.5f, vSize.z * 0.5f);
    a->SetSensorLocalBoxAt(i, Box(Vector3(o.x - h.x, o.y - h.y, o.z - h.z), Vector3(o.x + h.x, o.y + h.y, o.z + h.z)));
}

bool AIScriptAPI_Sensor::GetBoxCenterAt( const Object *p, uint32_t i, uint32_t iSpace, Vector3 &v )
{
    const ObjectSensorAttributes *a = GetSensorsWith(p, i);
    if (a == nullptr) return false;
    v = CentreOf(a->GetSensorLocalBoxAt(i));
    ScriptAPIConversions::PointFromLocal(p->GetTransform(), v, iSpace);
    return true;
}

bool AIScriptAPI_Sensor::GetBoxSizeAt( const Object *p, uint32_t i, Vector3 &v )
{
    const ObjectSensorAttributes *a = GetSensorsWith(p, i);
    if (a == nullptr) return false;
    const Box &b = a->GetSensorLocalBoxAt(i);
    // The absolute value keeps each edge length from being negative, even when min lies above max
    // on an axis.
    v = Vector3(std::fabs(b.max.x - b.min.x), std::fabs(b.max.y - b.min.y), std::fabs(b.max.z - b.min.z));
    return true;
}

void AIScriptAPI_Sensor::SetCategoryBitAt( Object *p, uint32_t i, uint32_t iBit, bool b )
{
    // The bit is changed directly on what the accessor returns, with no store afterwards.
    if (ObjectSensorAttributes *a = GetSensorsWith(p, i)) a->GetSensorCollisionCategoryAt(i).Set(iBit, b);     // bits from 16 on are ignored
}

bool AIScriptAPI_Sensor::GetCategoryBitAt( const Object *p, uint32_t i, uint32_t iBit )
{
    const ObjectSensorAttributes *a = GetSensorsWith(p, i);
    return a && a->GetSensorCollisionCategoryAt(i).Get(iBit);
}

void AIScriptAPI_Sensor::SetMaskBitAt( Object *p, uint32_t i, uint32_t iBit, bool b )
{
    if (ObjectSensorAttributes *a = GetSensorsWith(p, i)) a->GetSensorCollisionMaskAt(i).Set(iBit, b);
}

bool AIScriptAPI_Sensor::GetMaskBitAt( const Object *p, uint32_t i, uint32_t iBit )
{
    const ObjectSensorAttributes *a = GetSensorsWith(p, i);
    return a && a->GetSensorCollisionMaskAt(i).Get(iBit);
}

// Lua bindings -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
// The binding functions below bear the same names as the operations, so the P:: prefix is what
// selects the operation.
typedef AIScriptAPI_Sensor P;

// Lua arguments count from 1. The cast to Object relies on asking for the object handle kind, and
// a null result is passed on, since the operations accept it.
Object *ObjectAt( lua_State *L, int i )     { return static_cast<Object *>(ReadHandle(L, i, AIStack::kHandleObject)); }
uint32_t BitAt( lua_State *L, int i )       { return ScriptAPIConversions::ClipMaskBitFromNumber(ReadNumber(L, i)); }
// Takes three consecutive arguments, so whatever follows a vector starting at 3 is found at 6.
Vector3 VectorAt( lua_State *L, int i )     { return Vector3(ReadNumber(L, i), ReadNumber(L, i + 1), ReadNumber(L, i + 2)); }

// Pushes three values in both cases, so a script that assigns x, y and z gets three nils for a
// missing sensor. The returned 3 tells Lua how many results to take from the stack.
int PushVectorOrNils( lua_State *L, bool bFound, const Vector3 &v )
{
    if (bFound) { PushNumber(L, v.x); PushNumber(L, v.y); PushNumber(L, v.z); }
    else        { PushNil(L); PushNil(L); PushNil(L); }
    return 3;
}

int GetIDAt( lua_State *L )
{
    uint8_t i = 0;
    if (P::GetIDAt(ObjectAt(L, 1), ReadIndex(L, 2), i)) PushUnsigned(L, i); else PushNil(L);
    return 1;
}

int GetShapeTypeAt( lua_State *L )
{
    uint8_t i = 0;
    if (P::GetShapeTypeAt(ObjectAt(L, 1), ReadIndex(L, 2), i)) PushUnsigned(L, i); else PushNil(L);
    return 1;
}

int GetSphereRadiusAt( lua_State *L )
{
    float f = 0.0f;
    if (P::GetSphereRadiusAt(ObjectAt(L, 1), ReadIndex(L, 2), f)) PushNumber(L, f); else PushNil(L);
    return 1;
}

int GetSphereCenterAt( lua_State *L )
{
    Vector3 v(0.0f);
    // b is settled before anything is pushed; v keeps its zeros on failure, but these never reach
    // the script because nils are pushed instead.
    const bool b = P::GetSphereCenterAt(ObjectAt(L, 1), ReadIndex(L, 2), ReadInteger(L, 3), v);
    return PushVectorOrNils(L, b, v);
}

int GetBoxCenterAt( lua_State *L )
{
    Vector3 v(0.0f);
    const bool b = P::GetBoxCenterAt(ObjectAt(L, 1), ReadIndex(L, 2), ReadInteger(L, 3), v);
    return PushVectorOrNils(L, b, v);
}

int GetBoxSizeAt( lua_State *L )
{
    Vector3 v(0.0f);
    const bool b = P::GetBoxSizeAt(ObjectAt(L, 1), ReadIndex(L, 2), v);
    return PushVectorOrNils(L, b, v);
}

int GetCount( lua_State *L )            { PushUnsigned(L, P::GetCount(ObjectAt(L, 1))); return 1; }
// Setters return 0, meaning no results for the script, so a call on a missing sensor passes
// silently.
int SetActiveAt( lua_State *L )         { P::SetActiveAt(ObjectAt(L, 1), ReadIndex(L, 2), ReadBoolean(L, 3)); return 0; }
int IsActiveAt( lua_State *L )          { PushBoolean(L, P::IsActiveAt(ObjectAt(L, 1), ReadIndex(L, 2))); return 1; }
int SetAllActive( lua_State *L )        { P::SetAllActive(ObjectAt(L, 1), ReadBoolean(L, 2)); return 0; }
int RemoveAll( lua_State *L )           { P::RemoveAll(ObjectAt(L, 1)); return 0; }
int RemoveAt( lua_State *L )            { P::RemoveAt(ObjectAt(L, 1), ReadIndex(L, 2)); return 0; }
int Add( lua_State *L )                 { const uint8_t t = ReadByte(L, 2); PushBoolean(L, P::Add(ObjectAt(L, 1), t)); return 1; }
int SetIDAt( lua_State *L )             { P::SetIDAt(ObjectAt(L, 1), ReadIndex(L, 2), ReadByte(L, 3)); return 0; }
int SetSphereCenterAt( lua_State *L )   { P::SetSphereCenterAt(ObjectAt(L, 1), ReadIndex(L, 2), VectorAt(L, 3), ReadInteger(L, 6)); return 0; }
int SetSphereRadiusAt( lua_State *L )   { P::SetSphereRadiusAt(ObjectAt(L, 1), ReadIndex(L, 2), ReadNumber(L, 3)); return 0; }
int SetBoxCenterAt( lua_State *L )      { P::SetBoxCenterAt(ObjectAt(L, 1), ReadIndex(L, 2), VectorAt(L, 3), ReadInteger(L, 6)); return 0; }
int SetBoxSizeAt( lua_State *L )        { P::SetBoxSizeAt(ObjectAt(L, 1), ReadIndex(L, 2), VectorAt(L, 3)); return 0; }
int SetCategoryBitAt( lua_State *L )    { P::SetCategoryBitAt(ObjectAt(L, 1), ReadIndex(L, 2), BitAt(L, 3), ReadBoolean(L, 4)); return 0; }
int GetCategoryBitAt( lua_State *L )    { PushBoolean(L, P::GetCategoryBitAt(ObjectAt(L, 1), ReadIndex(L, 2), BitAt(L, 3))); return 1; }
int SetMaskBitAt( lua_State *L )        { P::SetMaskBitAt(ObjectAt(L, 1), ReadIndex(L, 2), BitAt(L, 3), ReadBoolean(L, 4)); return 0; }
int GetMaskBitAt( lua_State *L )        { PushBoolean(L, P::GetMaskBitAt(ObjectAt(L, 1), ReadIndex(L, 2), BitAt(L, 3))); return 1; }

} // namespace

// Native binding ----------------------------------------------------------------------------------
// The same operations, read from (argc, args) by 0-based position: indexes and spaces as the Lua
// binding reads them (the low 32 bits of the truncation), shape types and IDs as their low byte.

namespace {

typedef VLMX::AIVariable V;

Object *NObject( const NativeArgs &a, uint32_t k )   { return static_cast<Object *>(a.ReadHandle(k, AIStack::kHandleObject)); }
Vector3 NVector( const NativeArgs &a, uint32_t k )   { return Vector3(a.ReadNumber(k), a.ReadNumber(k + 1), a.ReadNumber(k + 2)); }
uint32_t NBit( const NativeArgs &a, uint32_t k )     { return ScriptAPIConversions::ClipMaskBitFromNumber(a.ReadNumber(k)); }
// Keeps the low 8 bits, so values wrap instead of clamping: 257 becomes 1 and 300 becomes 44.
uint8_t NByte( const NativeArgs &a, uint32_t k )     { return uint8_t(a.ReadIndex(k) & 0xFFu); }

void NPushVectorOrNils( NativeResults &r, bool bFound, const Vector3 &v )
{
    if (bFound) { r.PushNumber(v.x); r.PushNumber(v.y); r.PushNumber(v.z); }
    else        { r.PushNil(); r.PushNil(); r.PushNil(); }
}

// Defines one native entry point named Native plus the operation's name. The body sees the
// argument reader as A and the result writer as R, may hold several statements, and gets its final
// semicolon from the macro. The return value is the number of results pushed: none for setters,
// one for single values, three for vectors.
#define VELMO_NATIVE( Name, ... ) \
    int Native##Name( int argc, const V *args, V *results ) { const NativeArgs A(argc, args); NativeResults R(results); __VA_ARGS__; return R.GetCount(); }

// Positions are one lower than in the Lua binding: for SetSphereCenterAt the object is 0, the
// sensor index 1, the vector 2 to 4 and the space 5, against 1, 2, 3 to 5 and 6 there. A change to
// an operation's arguments has to be made in both bindings.
VELMO_NATIVE(GetCount,          R.PushUnsigned(P::GetCount(NObject(A, 0))))
VELMO_NATIVE(SetActiveAt,       P::SetActiveAt(NObject(A, 0), A.ReadIndex(1), A.ReadBoolean(2)))
VELMO_NATIVE(IsActiveAt,        R.PushBoolean(P::IsActiveAt(NObject(A, 0), A.ReadIndex(1))))
VELMO_NATIVE(SetAllActive,      P::SetAllActive(NObject(A, 0), A.ReadBoolean(1)))
VELMO_NATIVE(RemoveAll,         P::RemoveAll(NObject(A, 0)))
VELMO_NATIVE(RemoveAt,          P::RemoveAt(NObject(A, 0), A.ReadIndex(1)))
VELMO_NATIVE(Add,               R.PushBoolean(P::Add(NObject(A, 0), NByte(A, 1))))
VELMO_NATIVE(GetIDAt,           uint8_t i = 0; if (P::GetIDAt(NObject(A, 0), A.ReadIndex(1), i)) R.PushByte(i); else R.PushNil())
VELMO_NATIVE(SetIDAt,           P::SetIDAt(NObject(A, 0), A.ReadIndex(1), NByte(A, 2)))
VELMO_NATIVE(GetShapeTypeAt,    uint8_t i = 0; if (P::GetShapeTypeAt(NObject(A, 0), A.ReadIndex(1), i)) R.PushByte(i); else R.PushNil())
VELMO_NATIVE(SetSphereCenterAt, P::SetSphereCenterAt(NObject(A, 0), A.ReadIndex(1), NVector(A, 2), A.ReadIndex(5)))
VELMO_NATIVE(SetSphereRadiusAt, P::SetSphereRadiusAt(NObject(A, 0), A.ReadIndex(1), A.ReadNumber(2)))
VELMO_NATIVE(GetSphereCenterAt, Vector3 v(0.0f); const bool b = P::GetSphereCenterAt(NObject(A, 0), A.ReadIndex(1), A.ReadIndex(2), v); NPushVectorOrNils(R, b, v))
VELMO_NATIVE(GetSphereRadiusAt, float f = 0.0f; if (P::GetSphereRadiusAt(NObject(A, 0), A.ReadIndex(1), f)) R.PushNumber(f); else R.PushNil())
VELMO_NATIVE(SetBoxCenterAt,    P::SetBoxCenterAt(NObject(A, 0), A.ReadIndex(1), NVector(A, 2), A.ReadIndex(5)))
VELMO_NATIVE(SetBoxSizeAt,      P::SetBoxSizeAt(NObject(A, 0), A.ReadIndex(1), NVector(A, 2)))
VELMO_NATIVE(GetBoxCenterAt,    Vector3 v(0.0f); const bool b = P::GetBoxCenterAt(NObject(A, 0), A.ReadIndex(1), A.ReadIndex(2), v); NPushVectorOrNils(R, b, v))
VELMO_NATIVE(GetBoxSizeAt,      Vector3 v(0.0f); const bool b = P::GetBoxSizeAt(NObject(A, 0), A.ReadIndex(1), v); NPushVectorOrNils(R, b, v))
VELMO_NATIVE(SetCategoryBitAt,  P::SetCategoryBitAt(NObject(A, 0), A.ReadIndex(1), NBit(A, 2), A.ReadBoolean(3)))
VELMO_NATIVE(GetCategoryBitAt,  R.PushBoolean(P::GetCategoryBitAt(NObject(A, 0), A.ReadIndex(1), NBit(A, 2))))
VELMO_NATIVE(SetMaskBitAt,      P::SetMaskBitAt(NObject(A, 0), A.ReadIndex(1), NBit(A, 2), A.ReadBoolean(3)))
VELMO_NATIVE(GetMaskBitAt,      R.PushBoolean(P::GetMaskBitAt(NObject(A, 0), A.ReadIndex(1), NBit(A, 2))))

#undef VELMO_NATIVE

} // namespace

}} // namespace Corvane::EngineCore

// The define must come before the include for the header to see it. Both stand after the bindings,
// whose functions have internal linkage and can be named only within this translation unit.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Sensor.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
