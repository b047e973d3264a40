#include "EngineCore/HighLevel/AI/API/AIScriptAPI_HashTable.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <lua.hpp>

namespace Corvane { namespace EngineCore {

// Operations ------------------------------------------------------------------------------------

// Searched through a view of the key: no copy on this per-call path. A view of no character is the
// empty key, as String(view) makes it.
const AIVariable *AIScriptAPI_HashTable::Get( const HashTable *p, const ConstString &sKey )
{
    const ConstString k = (sKey.GetSize() > 1 && sKey.GetBuffer()) ? sKey : ConstString(nullptr, 0);
    uint32_t i = 0;
    return (p && p->GetIndexOfText(k, i)) ? p->GetAt(i) : nullptr;
}

const AIVariable *AIScriptAPI_HashTable::GetAt( const HashTable *p, uint32_t i )
{
    return (p && i < p->GetCount()) ? p->GetAt(i) : nullptr;
}

bool AIScriptAPI_HashTable::GetIndex( const HashTable *p, const String &sKey, uint32_t &i )
{
    return p && p->GetIndex(sKey, i);
}

const String *AIScriptAPI_HashTable::GetKeyAt( const HashTable *p, uint32_t i )
{
    return (p && i < p->GetCount()) ? p->GetKeyAt(i) : nullptr;
}

bool AIScriptAPI_HashTable::Set( HashTable *p, const String &sKey, AIVariable *pValue, const Room &o )
{
    AIVariable *v = (p && !o.bRefused) ? p->Get(sKey) : nullptr;
    if (v == nullptr) return false;
    if (pValue) v->TakeValue(*pValue);
    return true;
}

// The key first takes its sorted place with a nil value, then the value moves in. The value was
// built before the table changed, so a table stored into itself holds what it held before.
bool AIScriptAPI_HashTable::Add( HashTable *p, const String &sKey, AIVariable *pValue, const Room &o )
{
    if (p == nullptr || o.bRefused || !p->AddEmpty(sKey)) return false;
    if (pValue)
    {
        if (AIVariable *v = p->Get(sKey)) v->TakeValue(*pValue);
    }
    return true;
}

// Copied through a snapshot when one table holds the other: the source may die or grow while
// the destination is emptied and filled.
void AIScriptAPI_HashTable::Copy( HashTable *p, const HashTable *pFrom )
{
    if (p == nullptr || pFrom == nullptr || p == pFrom) return;
    // The copy takes the table's own place: its level counts within the depth
    Room o = ScriptAPICall::GetStoreRoom(0, 0);
    ++o.iDepth;
    if (!ScriptAPICall::FitsStoreRoom(*pFrom, o)) return;
    const HashTable oSnapshot(*pFrom);
    p->Copy(oSnapshot);
}

AIScriptAPI_HashTable::HashTable *AIScriptAPI_HashTable::NewInstance( )
{
    return Memory::New<HashTable>();
}

void AIScriptAPI_HashTable::DeleteInstance( HashTable *p )
{
    if (p) Memory::Delete(p);
}

// Lua binding -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
typedef AIScriptAPI_HashTable H;

H::HashTable *Table( lua_State *L )
{
    return static_cast<H::HashTable *>(ReadHandle(L, 1, AIStack::kHandleHashTable));
}

// Keys are read as texts: 1 and "1" name one entry; an absent key is the empty text
String Key( lua_State *L, int i )
{
    return String(ReadText(L, i));
}

int IsEmpty( lua_State *L )     { PushBoolean(L, H::IsEmpty(Table(L))); return 1; }
int GetSize( lua_State *L )     { PushUnsigned(L, H::GetSize(Table(L))); return 1; }
int Contains( lua_State *L )    { const H::HashTable *p = Table(L); PushBoolean(L, H::Contains(p, Key(L, 2))); return 1; }
int Remove( lua_State *L )      { H::HashTable *p = Table(L); H::Remove(p, Key(L, 2)); return 0; }
int Empty( lua_State *L )       { H::Empty(Table(L)); return 0; }

int Get( lua_State *L )
{
    const H::HashTable *p = Table(L);
    const AIVariable *v = H::Get(p, ConstString(ReadText(L, 2)));
    if (v) PushVariable(L, *v);
    else   PushNil(L);
    return 1;
}

int GetAt( lua_State *L )
{
    const AIVariable *v = H::GetAt(Table(L), ReadIndex(L, 2));
    if (v) PushVariable(L, *v);
    else   PushNil(L);
    return 1;
}

int GetIndex( lua_State *L )
{
    const H::HashTable *p = Table(L);
    uint32_t i = 0;
    if (H::GetIndex(p, Key(L, 2), i)) PushUnsigned(L, i);
    else                              PushNumber(L, -1.0f);
    return 1;
}

int GetKeyAt( lua_State *L )
{
    const String *s = H::GetKeyAt(Table(L), ReadIndex(L, 2));
    if (s) PushString(L, *s);
    else   PushText(L, "");
    return 1;
}

// set and add: the value is built first (the store rule) within the table's room, then stored by
// the operation
template<H::Room (*Room)( const H::HashTable * ), bool (*Operation)( H::HashTable *, const String &, AIVariable *, const H::Room & )>
int Store( lua_State *L )
{
    H::HashTable *p = Table(L);
    if (p == nullptr) return 0;
    const String sKey = Key(L, 2);
    H::Room o = Room(p);
    AIVariable v;
    Operation(p, sKey, ReadStoredValue(L, 3, v, &o) ? &v : nullptr, o);
    return 0;
}

int Set( lua_State *L )         { return Store<H::RoomToSet, H::Set>(L); }
int Add( lua_State *L )         { return Store<H::RoomToAdd, H::Add>(L); }

int NewInstance( lua_State *L )
{
    H::HashTable *p = GetCurrentAIStack() ? H::NewInstance() : nullptr;
    if (!PushOwnedHandle(L, AIStack::kHandleHashTable, p)) H::DeleteInstance(p);
    return 1;
}

int Copy( lua_State *L )
{
    H::Copy(Table(L), static_cast<const H::HashTable *>(ReadHandle(L, 2, AIStack::kHandleHashTable)));
    return 0;
}

} // namespace

// Native binding: the same operations over 16-byte values (kind 11 for hash tables) -------------------

namespace {

typedef AIScriptAPI_HashTable H;

H::HashTable *Table( const NativeArgs &a, uint32_t k = 0 )
{
    return static_cast<H::HashTable *>(a.ReadHandle(k, AIStack::kHandleHashTable));
}

// As in the script binding: a number key is its "%g" text, nil, booleans and handles the empty key
String Key( const NativeArgs &a, uint32_t k )
{
    return String(a.ReadText(k));
}

int NativeIsEmpty( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushBoolean(H::IsEmpty(Table(a)));
    return r.GetCount();
}

int NativeGetSize( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushUnsigned(H::GetSize(Table(a)));
    return r.GetCount();
}

int NativeGet( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    const H::HashTable *p = Table(a);
    const AIVariable *v = H::Get(p, a.ReadText(1));
    if (v) r.PushVariable(*v);
    else   r.PushNil();
    return r.GetCount();
}

int NativeGetAt( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    const AIVariable *v = H::GetAt(Table(a), a.ReadIndex(1));
    if (v) r.PushVariable(*v);
    else   r.PushNil();
    return r.GetCount();
}

int NativeGetIndex( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    const H::HashTable *p = Table(a);
    uint32_t i = 0;
    if (H::GetIndex(p, Key(a, 1), i)) r.PushUnsigned(i);
    else                              r.PushNumber(-1.0f);
    return r.GetCount();
}

int NativeGetKeyAt( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    const String *s = H::GetKeyAt(Table(a), a.ReadIndex(1));
    if (s) r.PushString(*s);
    else   r.PushText("");
    return r.GetCount();
}

template<H::Room (*Room)( const H::HashTable * ), bool (*Operation)( H::HashTable *, const String &, AIVariable *, const H::Room & )>
int NativeStore( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    H::HashTable *p = Table(a);
    if (p == nullptr) return r.GetCount();
    const String sKey = Key(a, 1);
    H::Room o = Room(p);
    AIVariable v;
    Operation(p, sKey, a.ReadStoredValue(2, v, &o) ? &v : nullptr, o);
    return r.GetCount();
}

int NativeRemove( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    H::HashTable *p = Table(a);
    H::Remove(p, Key(a, 1));
    return r.GetCount();
}

int NativeContains( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    const H::HashTable *p = Table(a);
    r.PushBoolean(H::Contains(p, Key(a, 1)));
    return r.GetCount();
}

int NativeEmpty( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    H::Empty(Table(a));
    return r.GetCount();
}

// Owned by its handle entry (0x10B) until the outermost call ends; nil without a running game
int NativeNewInstance( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    H::HashTable *p = GetCurrentAIStack() ? H::NewInstance() : nullptr;
    if (!r.PushOwnedHandle(AIStack::kHandleHashTable, p)) H::DeleteInstance(p);
    return r.GetCount();
}

int NativeCopy( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    H::Copy(Table(a), Table(a, 1));
    return r.GetCount();
}

constexpr VLMX::NativeCallback NativeSet  = NativeStore<H::RoomToSet, H::Set>;
constexpr VLMX::NativeCallback NativeAdd  = NativeStore<H::RoomToAdd, H::Add>;

} // namespace

}} // namespace Corvane::EngineCore

#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_HashTable.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
