/*
 * Implements the script operations on tables of AIVariable values once, and exposes them through
 * two thin layers: one reads from and pushes to the Lua stack, the other reads native argument
 * arrays and writes native results. Both layers turn a handle into a table pointer, call the
 * shared operation and return the number of results. Storing goes in a fixed order: ask for the
 * table's room, build the value outside the table, then move it in, so a refused value leaves the
 * table as it was. Bad indices and missing tables are absorbed by the operations and raise no
 * script error.
 */
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_Table.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <lua.hpp>

#include <cstring>
#include <vector>

namespace Corvane { namespace EngineCore {

// Operations ------------------------------------------------------------------------------------

const AIVariable *AIScriptAPI_Table::GetAt( const Table *p, uint32_t i )
{
    // The result points at the element itself, not at a copy, so use it before the table changes.
    // Null covers both a missing table and an index past the end.
    return (p && i < p->GetCount()) ? &(*p)[i] : nullptr;
}

const AIVariable *AIScriptAPI_Table::GetLast( const Table *p )
{
    // Testing the count first keeps GetCount() - 1 from wrapping to 0xFFFFFFFF on an empty table.
    return (p && p->GetCount()) ? &(*p)[p->GetCount() - 1] : nullptr;
}

namespace {

// Whether some element passes the test: one tight loop per kind of probe
template<class Test> bool Any( const AIScriptAPI_Table::Table &t, Test f )
{
    const AIVariable *p = t.GetData(), *pEnd = p + t.GetCount();
    // The tests are joined with | and not ||, so all four run before the single branch; a test
    // must therefore be free of side effects and valid for each element. With 10 elements this
    // loop takes two blocks of four and the next loop takes the remaining two.
    for (; pEnd - p >= 4; p += 4) if (int(f(p[0])) | int(f(p[1])) | int(f(p[2])) | int(f(p[3]))) return true;   // four tests, one branch
    for (; p != pEnd; ++p) if (f(*p)) return true;
    return false;
}

} // namespace

// Matching is by type first and then by value, with no conversion: the number 1 does not match the
// text "1". Objects match by pointer identity.
bool AIScriptAPI_Table::Contains( const Table *p, const Probe &o )
{
    if (p == nullptr || p->GetCount() == 0) return false;
    switch (o.eKind)
    {
        // A nil probe matches an element of object type whose object is null.
        case Probe::kNil:       return Any(*p, []( const AIVariable &v ) { return v.IsObject() && v.GetObjectValue() == nullptr; });
        case Probe::kObject:    return Any(*p, [&o]( const AIVariable &v ) { return v.IsObject() && v.GetObjectValue() == o.pObject; });
        case Probe::kBoolean:   return Any(*p, [&o]( const AIVariable &v ) { return v.IsBoolean() && v.GetBooleanValue() == o.bBoolean; });
        case Probe::kNumber:
        {
            const float f = o.fNumber;
            // The comparison is exact float equality, so a NaN probe matches nothing, not even a
            // stored NaN.
            return Any(*p, [f]( const AIVariable &v ) { return v.IsNumber() && v.GetNumberValue() == f; });
        }
        case Probe::kString:
        {
            // The argument's size counts its terminator; a stored empty text has size 0
            const char *pText = o.pText ? o.pText : "";
            const uint32_t iTextSize = uint32_t(std::strlen(pText)) + 1;
            return Any(*p, [pText, iTextSize]( const AIVariable &v )
            {
                if (!v.IsString()) return false;
                const String &s = v.GetStringValue();
                // Comparing sizes first means memcmp runs only on texts of equal length. For "abc"
                // iTextSize is 4 and 3 bytes are compared, the terminator being left out.
                return s.GetSize() == iTextSize && std::memcmp(s.GetSafeBuffer(), pText, iTextSize - 1) == 0;
            });
        }
        default:                return false;
    }
}

// Gives how many elements can be read from i, at most n. With 5 elements, i = 3 and n = 10 the sum
// is 13, the end is cut to 5 and the result is 2.
uint32_t AIScriptAPI_Table::GetRange( const Table *p, uint32_t i, uint32_t n )
{
    if (p == nullptr || n == 0 || i >= p->GetCount()) return 0;
    const uint32_t iSum = uint32_t(i + n);                          // 32-bit sum: may wrap below i
    const uint32_t iEnd = iSum < p->GetCount() ? iSum : p->GetCount();
    // When the sum has wrapped, the end lies below i and the range is empty: i = 3 with n =
    // 0xFFFFFFFF gives a sum of 2 and so 0. Without this test the subtraction would wrap to a huge
    // count.
    return iEnd > i ? iEnd - i : 0;
}

void AIScriptAPI_Table::SetAt( Table *p, uint32_t i, AIVariable *pValue, const Room &o )
{
    // The value is moved out of *pValue, so the caller must not rely on its content afterwards. A
    // null pValue leaves the element unchanged.
    if (p && i < p->GetCount() && pValue && !o.bRefused) (*p)[i].TakeValue(*pValue);
}

uint32_t AIScriptAPI_Table::GetSetRangeCount( const Table *p, uint32_t i, uint32_t n )
{
    if (p == nullptr || i >= p->GetCount()) return 0;
    // The index check above keeps this subtraction from wrapping, and comparing n with the room
    // avoids any sum: 5 elements, i = 3 and n = 4 give 2.
    const uint32_t iRoom = p->GetCount() - i;
    return n < iRoom ? n : iRoom;
}

// One refused value refuses the whole range: nothing changes
void AIScriptAPI_Table::SetRangeAt( Table *p, uint32_t i, AIVariable *const *apValues, uint32_t n, const Room &o )
{
    // The count is clamped here again, so apValues needs n entries but fewer may be used. Since
    // all elements share one room, SetAt sees the same refusal for each of them; a null entry
    // skips only its own element.
    const uint32_t k = GetSetRangeCount(p, i, n);
    for (uint32_t j = 0; j < k; ++j) SetAt(p, i + j, apValues[j], o);
}

void AIScriptAPI_Table::Add( Table *p, AIVariable *pValue, const Room &o )
{
    if (p == nullptr || o.bRefused) return;
    const uint32_t i = p->AddEmpty(1, true);
    // Unlike SetAt, a null pValue without a refusal still grows the table: the new element stays
    // as AddEmpty made it. An invalid index means that no element was added.
    if (i != Table::kInvalidIndex && pValue) (*p)[i].TakeValue(*pValue);
}

void AIScriptAPI_Table::InsertAt( Table *p, uint32_t i, AIVariable *pValue, const Room &o )
{
    // InsertEmptyAt stands last in the chain because it changes the table; the checks before it
    // must have passed by then. An i equal to the count is allowed and appends.
    if (p == nullptr || o.bRefused || i > p->GetCount() || !p->InsertEmptyAt(i)) return;
    if (pValue) (*p)[i].TakeValue(*pValue);
}

void AIScriptAPI_Table::RemoveAt( Table *p, uint32_t i )
{
    if (p && i < p->GetCount()) p->RemoveAt(i, 1);
}

// j as (n - 1e-6) times the generator's value in floats can reach n when that value rounds to 1:
// it is kept below n
void AIScriptAPI_Table::Shuffle( Table *p )
{
    if (p == nullptr) return;
    const uint32_t n = p->GetCount();
    // From n = 33 on, the small subtraction is lost in float rounding and fScale equals n itself,
    // so the clamp in the loop is what guarantees a valid index. For n = 0 the scale is negative,
    // but the loop does not run.
    const float fScale = float(n) - 0.000001f;
    for (uint32_t i = 0; i < n; ++i)
    {
        uint32_t j = uint32_t(fScale * Math::Rand());
        if (j >= n) j = n - 1;
        if (j != i) p->Swap(i, j);
    }
}

void AIScriptAPI_Table::Reverse( Table *p )
{
    if (p == nullptr) return;
    const uint32_t n = p->GetCount();
    // Stopping at half matters, as going on would swap the pairs back. With 5 elements it swaps 0
    // with 4 and 1 with 3, and the middle one stays.
    for (uint32_t i = 0; i < n / 2; ++i) p->Swap(i, n - 1 - i);
}

void AIScriptAPI_Table::Swap( Table *p, uint32_t i, uint32_t j )
{
    // Both indices must be valid; otherwise neither element moves.
    if (p && i < p->GetCount() && j < p->GetCount()) p->Swap(i, j);
}

bool AIScriptAPI_Table::Reserve( Table *p, uint32_t n )
{
    if (p == nullptr) return false;
    // n counts elements on top of the present ones, not a total capacity. With 10 elements and a
    // capacity of 16, n = 4 needs 14 and succeeds at once, while n = 20 needs 30 and goes on to
    // the bound check.
    const uint32_t iWanted = uint32_t(p->GetCount() + n);          // 32-bit sum
    if (iWanted <= p->GetCapacity()) return true;
    if (ScriptAPICall::GetStoreRoom(iWanted, 0).bRefused) return false;    // no room past the bound
    return p->Reserve(iWanted - p->GetCount());                    // grows by wanted - capacity
}

// Through a snapshot: the source may be an element of the destination, freed as it empties
void AIScriptAPI_Table::Copy( Table *p, const Table *pFrom )
{
    if (p == nullptr || pFrom == nullptr || p == pFrom) return;
    // The copy takes the table's own place: its level counts within the depth
    Room o = ScriptAPICall::GetStoreRoom(0, 0);
    // The depth has to be raised before the fit test, which reads it. That test comes before any
    // change, so a source that does not fit leaves the destination intact.
    ++o.iDepth;
    if (!ScriptAPICall::FitsStoreRoom(*pFrom, o)) return;
    const Table oSnapshot(*pFrom);
    p->Copy(oSnapshot);
}

// The caller owns the new table until a handle takes it over; if that fails, it must go back
// through DeleteInstance, which pairs Memory::Delete with this Memory::New.
AIScriptAPI_Table::Table *AIScriptAPI_Table::NewInstance( )
{
    return Memory::New<Table>();
}

void AIScriptAPI_Table::DeleteInstance( Table *p )
{
    if (p) Memory::Delete(p);
}

// Lua binding -------------------------------------------------------------------------------------

namespace {

using namespace ScriptAPICall;
typedef AIScriptAPI_Table T;

// The cast relies on asking ReadHandle for the table kind only. Callers pass the pointer on even
// when it may be null, since the operations treat null as no table.
T::Table *Table( lua_State *L, int i = 1 )
{
    return static_cast<T::Table *>(ReadHandle(L, i, AIStack::kHandleTable));
}

// A missing element becomes nil, so the script gets one result whether or not the index was valid.
int PushElement( lua_State *L, const AIVariable *v )
{
    if (v) PushVariable(L, *v);
    else   PushNil(L);
    return 1;
}

int IsEmpty( lua_State *L )         { PushBoolean(L, T::IsEmpty(Table(L))); return 1; }
int GetSize( lua_State *L )         { PushUnsigned(L, T::GetSize(Table(L))); return 1; }
// Reading the table in its own statement fixes the order of the reads; C++ leaves the evaluation
// order of arguments within one call open.
int GetAt( lua_State *L )           { const T::Table *p = Table(L); return PushElement(L, T::GetAt(p, ReadIndex(L, 2))); }
int GetLast( lua_State *L )         { return PushElement(L, T::GetLast(Table(L))); }
int GetFirst( lua_State *L )        { return PushElement(L, T::GetFirst(Table(L))); }
int Empty( lua_State *L )           { T::Empty(Table(L)); return 0; }
int RemoveAt( lua_State *L )        { T::Table *p = Table(L); T::RemoveAt(p, ReadIndex(L, 2)); return 0; }
int RemoveLast( lua_State *L )      { T::RemoveLast(Table(L)); return 0; }
int RemoveFirst( lua_State *L )     { T::RemoveFirst(Table(L)); return 0; }
int Shuffle( lua_State *L )         { T::Shuffle(Table(L)); return 0; }
int Reverse( lua_State *L )         { T::Reverse(Table(L)); return 0; }
int Reserve( lua_State *L )         { T::Table *p = Table(L); PushBoolean(L, T::Reserve(p, ReadInteger(L, 2))); return 1; }
int Copy( lua_State *L )            { T::Copy(Table(L), Table(L, 2)); return 0; }

int Swap( lua_State *L )
{
    T::Table *p = Table(L);
    const uint32_t i = ReadIndex(L, 2);
    T::Swap(p, i, ReadIndex(L, 3));
    return 0;
}

// setAt, add and insertAt: the value is built first (the store rule) within the table's room,
// then moved in
template<T::Room (*Room)( const T::Table * ), void (*Operation)( T::Table *, uint32_t, AIVariable *, const T::Room & )>
int StoreAt( lua_State *L )
{
    T::Table *p = Table(L);
    const uint32_t i = ReadIndex(L, 2);
    if (p == nullptr) return 0;
    T::Room o = Room(p);
    AIVariable v;
    // ReadStoredValue may mark o as refused while the arguments are being evaluated. Operation
    // takes the room by reference and so sees that mark; passing a copy could lose it.
    Operation(p, i, ReadStoredValue(L, 3, v, &o) ? &v : nullptr, o);
    return 0;
}

// The two differ in the room they ask for: replacing an element uses RoomToSet, while inserting
// one uses RoomToAdd.
int SetAt( lua_State *L )           { return StoreAt<T::RoomToSet, T::SetAt>(L); }
int InsertAt( lua_State *L )        { return StoreAt<T::RoomToAdd, T::InsertAt>(L); }

int Add( lua_State *L )
{
    T::Table *p = Table(L);
    if (p == nullptr) return 0;
    T::Room o = T::RoomToAdd(p);
    AIVariable v;
    T::Add(p, ReadStoredValue(L, 2, v, &o) ? &v : nullptr, o);
    return 0;
}

int Contains( lua_State *L )
{
    const T::Table *p = Table(L);
    T::Probe o;
    // lua_type reports the actual type, so a numeric string is probed as text and not as a number.
    // An absent argument counts as nil, and types without a case leave the probe as constructed.
    switch (lua_type(L, 2))
    {
        case LUA_TNONE:
        case LUA_TNIL:          o.eKind = T::Probe::kNil; break;
        case LUA_TBOOLEAN:      o.eKind = T::Probe::kBoolean; o.bBoolean = ReadBoolean(L, 2); break;
        case LUA_TNUMBER:       o.eKind = T::Probe::kNumber; o.fNumber = ReadNumber(L, 2); break;
        // The pointer belongs to Lua and stays valid while the string is on the stack, which
        // covers the search below.
        case LUA_TSTRING:       o.eKind = T::Probe::kString; o.pText = lua_tostring(L, 2); break;
        case LUA_TLIGHTUSERDATA:o.eKind = T::Probe::kObject; o.pObject = static_cast<const Object *>(ReadHandle(L, 2, AIStack::kHandleObject)); break;
        default:                break;
    }
    PushBoolean(L, T::Contains(p, o));
    return 1;
}

// A range that the Lua stack cannot hold pushes nothing
int GetRangeAt( lua_State *L )
{
    const T::Table *p = Table(L);
    const uint32_t i = ReadIndex(L, 2);
    const uint32_t n = T::GetRange(p, i, ReadInteger(L, 3));
    // The INT32_MAX test must precede the cast to int. lua_checkstack reports failure instead of
    // raising an error, so a range that is too large ends as zero results.
    if (n == 0 || n > uint32_t(INT32_MAX) || !lua_checkstack(L, int(n))) return 0;
    // GetAt cannot return null here, because GetRange has already limited i + k to existing
    // elements.
    for (uint32_t k = 0; k < n; ++k) PushVariable(L, *T::GetAt(p, i + k));
    return int(n);
}

// Every value is built before the first element changes
int SetRangeAt( lua_State *L )
{
    T::Table *p = Table(L);
    const uint32_t i = ReadIndex(L, 2);
    const int iTop = lua_gettop(L);
    if (iTop < 3) return 0;
    // Values start at stack position 3, so iTop - 2 were passed. Three values for index 3 of a
    // 5-element table give n = 2, and the third is not read.
    const uint32_t n = T::GetSetRangeCount(p, i, uint32_t(iTop - 2));
    if (n == 0) return 0;
    T::Room o = T::RoomToSet(p);
    // Both vectors get their full size at once and never grow, which keeps the pointers into
    // aValues valid until SetRangeAt has used them.
    std::vector<AIVariable> aValues(n);
    std::vector<AIVariable *> apValues(n, nullptr);
    for (uint32_t k = 0; k < n; ++k) if (ReadStoredValue(L, 3 + int(k), aValues[k], &o)) apValues[k] = &aValues[k];
    T::SetRangeAt(p, i, apValues.data(), n, o);
    return 0;
}

int NewInstance( lua_State *L )
{
    T::Table *p = GetCurrentAIStack() ? T::NewInstance() : nullptr;
    // If the handle is not accepted, the table still belongs to this function and is freed here,
    // or it would leak. Without a current AI stack p is null, which DeleteInstance ignores.
    if (!PushOwnedHandle(L, AIStack::kHandleTable, p)) T::DeleteInstance(p);
    return 1;
}

} // namespace

// Native binding ----------------------------------------------------------------------------------

namespace {

// This unnamed namespace is the same one as above, so the typedef is a legal repeat, and Table and
// PushElement become overloads chosen by their parameters.
typedef AIScriptAPI_Table T;

// Native arguments count from 0 where Lua's count from 1, so each position in this half is one
// lower than in its Lua counterpart.
T::Table *Table( const NativeArgs &a, uint32_t k = 0 )
{
    return static_cast<T::Table *>(a.ReadHandle(k, AIStack::kHandleTable));
}

// The read rule; false (nothing written) for nil and types that read as nothing
bool PushReadable( NativeResults &r, const AIVariable &v )
{
    // Tables, objects, hash tables and XML objects go out as handles, not as their contents.
    switch (v.GetType())
    {
        case AIVariable::eTypeNumber:   r.PushNumber(v.GetNumberValue()); return true;
        case AIVariable::eTypeString:   r.PushString(v.GetStringValue()); return true;
        case AIVariable::eTypeBoolean:  r.PushBoolean(v.GetBooleanValue()); return true;
        case AIVariable::eTypeTable:    r.PushHandle(AIStack::kHandleTable, v.GetTableValue()); return true;
        case AIVariable::eTypeObject:   r.PushHandle(AIStack::kHandleObject, v.GetObjectValue()); return true;
        case AIVariable::eTypeHashTable:r.PushHandle(AIStack::kHandleHashTable, v.GetHashTableValue()); return true;
        case AIVariable::eTypeXMLObject:r.PushHandle(AIStack::kHandleXMLObject, v.GetXMLObjectValue()); return true;
        default:                        return false;
    }
}

void PushElement( NativeResults &r, const AIVariable *v )
{
    // Turning a false answer into nil keeps the result count at one for each element.
    if (v == nullptr || !PushReadable(r, *v)) r.PushNil();
}

int NativeIsEmpty( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushBoolean(T::IsEmpty(Table(a)));
    return r.GetCount();
}

int NativeGetSize( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushUnsigned(T::GetSize(Table(a)));
    return r.GetCount();
}

int NativeGetAt( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    PushElement(r, T::GetAt(Table(a), a.ReadIndex(1)));
    return r.GetCount();
}

// A last element that reads as nothing gives no result at all
int NativeGetLast( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    const AIVariable *v = T::GetLast(Table(a));
    if (v == nullptr) r.PushNil();
    else              PushReadable(r, *v);
    return r.GetCount();
}

int NativeGetFirst( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    PushElement(r, T::GetFirst(Table(a)));
    return r.GetCount();
}

// setAt and insertAt: the value is built first (the store rule) within the table's room, then moved in
template<T::Room (*Room)( const T::Table * ), void (*Operation)( T::Table *, uint32_t, AIVariable *, const T::Room & )>
int NativeStoreAt( int argc, const VLMX::AIVariable *args, VLMX::AIVariable * )
{
    const NativeArgs a(argc, args);
    T::Table *p = Table(a);
    if (p == nullptr) return 0;
    T::Room o = Room(p);
    AIVariable v;
    Operation(p, a.ReadIndex(1), a.ReadStoredValue(2, v, &o) ? &v : nullptr, o);
    return 0;
}

int NativeAdd( int argc, const VLMX::AIVariable *args, VLMX::AIVariable * )
{
    const NativeArgs a(argc, args);
    T::Table *p = Table(a);
    if (p == nullptr) return 0;
    T::Room o = T::RoomToAdd(p);
    AIVariable v;
    T::Add(p, a.ReadStoredValue(1, v, &o) ? &v : nullptr, o);
    return 0;
}

// One table argument, no result
template<void (*Operation)( T::Table * )> int NativeChange( int argc, const VLMX::AIVariable *args, VLMX::AIVariable * )
{
    const NativeArgs a(argc, args);
    // The operation is a template argument, so each one gets its own plain function with the
    // signature of a native callback.
    Operation(Table(a));
    return 0;
}

int NativeRemoveAt( int argc, const VLMX::AIVariable *args, VLMX::AIVariable * )
{
    const NativeArgs a(argc, args);
    T::RemoveAt(Table(a), a.ReadIndex(1));
    return 0;
}

int NativeContains( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    T::Probe o;
    // The cases mirror the Lua version: codes 0 to 4 select the nil, boolean, number, string and
    // object probes, and other codes leave the probe as constructed.
    switch (a.GetNativeArgumentVariableType(1))
    {
        case 0: o.eKind = T::Probe::kNil; break;
        case 1: o.eKind = T::Probe::kBoolean; o.bBoolean = a.ReadBoolean(1); break;
        case 2: o.eKind = T::Probe::kNumber; o.fNumber = a.ReadNumber(1); break;
        case 3:
        {
            const char *p = a.ReadText(1).GetBuffer();
            o.eKind = T::Probe::kString;
            o.pText = p ? p : "";
            break;
        }
        case 4: o.eKind = T::Probe::kObject; o.pObject = static_cast<const Object *>(a.ReadHandle(1, AIStack::kHandleObject)); break;
        default: break;
    }
    r.PushBoolean(T::Contains(Table(a), o));
    return r.GetCount();
}

int NativeSwap( int argc, const VLMX::AIVariable *args, VLMX::AIVariable * )
{
    const NativeArgs a(argc, args);
    T::Swap(Table(a), a.ReadIndex(1), a.ReadIndex(2));
    return 0;
}

int NativeReserve( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    r.PushBoolean(T::Reserve(Table(a), a.ReadIndex(1)));
    return r.GetCount();
}

// At most as many results as the caller's array holds
int NativeGetRangeAt( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
{
    const NativeArgs a(argc, args);
    NativeResults r(results);
    const T::Table *p = Table(a);
    const uint32_t i = a.ReadIndex(1);
    uint32_t n = T::GetRange(p, i, a.ReadIndex(2));
    if (n > VLMX::kMaxResultCount) n = VLMX::kMaxResultCount;
    // Unreadable elements are written as nil and not skipped, so result k always belongs to
    // element i + k.
    for (uint32_t k = 0; k < n; ++k) PushElement(r, T::GetAt(p, i + k));
    return r.GetCount();
}

// Every value is built before the first element changes
int NativeSetRangeAt( int argc, const VLMX::AIVariable *args, VLMX::AIVariable * )
{
    const NativeArgs a(argc, args);
    T::Table *p = Table(a);
    const uint32_t i = a.ReadIndex(1);
    // This test must come before GetCount() - 2, which would otherwise drop below zero when values
    // are missing.
    if (a.GetCount() < 3) return 0;
    const uint32_t n = T::GetSetRangeCount(p, i, a.GetCount() - 2);
    if (n == 0) return 0;
    T::Room o = T::RoomToSet(p);
    std::vector<AIVariable> aValues(n);
    std::vector<AIVariable *> apValues(n, nullptr);
    // All reads share one room, so a refusal in any of them reaches SetRangeAt through o before an
    // element is touched.
    for (uint32_t k = 0; k < n; ++k) if (a.ReadStoredValue(2 + k, aValues[k], &o)) apValues[k] = &aValues[k];
    T::SetRangeAt(p, i, apValues.data(), n, o);
    return 0;
}

int NativeNewInstance( int, const VLMX::AIVariable *, VLMX::AIVariable *results )
{
    NativeResults r(results);
    T::Table *p = ScriptAPICall::GetCurrentAIStack() ? T::NewInstance() : nullptr;
    // Ownership works as in the Lua version: the table is deleted here unless the handle took it.
    if (!r.PushOwnedHandle(AIStack::kHandleTable, p)) T::DeleteInstance(p);
    return r.GetCount();
}

int NativeCopy( int argc, const VLMX::AIVariable *args, VLMX::AIVariable * )
{
    const NativeArgs a(argc, args);
    T::Copy(Table(a), Table(a, 1));
    return 0;
}

// These constants give the template instances plain names, in line with the functions written out
// above.
constexpr VLMX::NativeCallback NativeSetAt          = NativeStoreAt<T::RoomToSet, T::SetAt>;
constexpr VLMX::NativeCallback NativeInsertAt       = NativeStoreAt<T::RoomToAdd, T::InsertAt>;
constexpr VLMX::NativeCallback NativeEmpty          = NativeChange<T::Empty>;
constexpr VLMX::NativeCallback NativeRemoveLast     = NativeChange<T::RemoveLast>;
constexpr VLMX::NativeCallback NativeRemoveFirst    = NativeChange<T::RemoveFirst>;
constexpr VLMX::NativeCallback NativeShuffle        = NativeChange<T::Shuffle>;
constexpr VLMX::NativeCallback NativeReverse        = NativeChange<T::Reverse>;

} // namespace

}} // namespace Corvane::EngineCore

// The macro has to be defined before the include below, as a header sees only what precedes it.
// Both stand at the end, where the binding functions are already declared.
#define VELMO_SCRIPT_RECORDS "EngineCore/HighLevel/AI/API/AIScriptAPI_Table.inc"
#include "EngineCore/HighLevel/AI/API/ScriptAPIRecordTables.h"
