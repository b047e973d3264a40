/*
 * Answers scripts asking for the sub-objects of a group object. Each query passes through one
 * guard that turns a null or non-group object into null attributes, so the count falls to 0 and
 * the lookup to null. The Lua and native sides meet in these static operations and turn a null
 * sub-object into nil.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Group.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectGroupAttributes.h"

#include <lua.hpp>

namespace Corvane { namespace EngineCore {

// Operations ------------------------------------------------------------------------------------

namespace {

const ObjectGroupAttributes *Group( const Object *p )
{
    // The type is a set of bits, so an object with other bits besides kTypeGroup still counts as a
    // group.
    return (p && (p->GetType() & Object::kTypeGroup)) ? p->GetGroupAttributes() : nullptr;
}

} // namespace

uint32_t AIScriptAPI_Group::GetSubObjectCount( const Object *p )
{
    const ObjectGroupAttributes *g = Group(p);
    return g ? g->GetSubObjectCount() : 0;
}

Object *AIScriptAPI_Group::GetSubObjectAt( const Object *p, uint32_t i )
{
    const ObjectGroupAttributes *g = Group(p);
    // With 3 sub-objects, indices 0 to 2 reach the attributes and 3 answers null.
    return (g && i < g->GetSubObjectCount()) ? g->GetSubObjectAt(i) : nullptr;
}

// Lua binding -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
typedef AIScriptAPI_Group G;

Object *ObjectAt( lua_State *L, int i ) { return static_cast<Object *>(ReadHandle(L, i, AIStack::kHandleObject)); }

int GetSubObjectCount( lua_State *L )   { PushUnsigned(L, G::GetSubObjectCount(ObjectAt(L, 1))); return 1; }

// A new entry on each call
int GetSubObjectAt( lua_State *L )
{
    const Object *p = ObjectAt(L, 1);
    Object *pSub = G::GetSubObjectAt(p, ReadIndex(L, 2));
    if (pSub) PushHandle(L, AIStack::kHandleObject, pSub);
    else      PushNil(L);
    return 1;
}

} // namespace

// Native binding ------------------------------------------------------------------------------------

namespace {

// Native arguments count from 0, Lua ones from 1: the object is 0 here and 1 above.
Object *ObjectAt( const NativeArgs &a, uint32_t k )  { return static_cast<Object *>(a.ReadHandle(k, AIStack::kHandleObject)); }

int NativeGetSubObjectCount( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushUnsigned(G::GetSubObjectCount(ObjectAt(a, 0)));
    return r.GetCount();
}

int NativeGetSubObjectAt( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    const Object *p = ObjectAt(a, 0);
    Object *pSub = G::GetSubObjectAt(p, a.ReadIndex(1));
    if (pSub) r.PushHandle(AIStack::kHandleObject, pSub);
    else      r.PushNil();
    return r.GetCount();
}

} // namespace

}} // namespace Corvane::EngineCore

// The bindings have internal linkage, so tables that refer to them must be built in this source
// file, after their definitions.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Group.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
