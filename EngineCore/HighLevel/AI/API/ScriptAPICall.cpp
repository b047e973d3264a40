/*
 * Moves values between the Lua stack and the engine's AIVariables. A handle travels as light
 * userdata whose pointer value is really a number, looked up in the current game's AIStack, so
 * without a running game no handle resolves and the handle pushes give nil. Assigning keeps the
 * destination's type and may refuse the value, while storing lets the type follow the value. A
 * store into a container obtains a StoreRoom first and passes the same one to each read, so that
 * one refusal holds for the whole store.
 */
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Xml/XMLObject.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/Vlmx/AIVariable.h"

#include <lua.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Corvane { namespace EngineCore { namespace ScriptAPICall {

namespace {

constexpr int kLogScripting = 5;

// A whole decimal number: blanks, a sign, digits with at most one point, an optional exponent,
// blanks; no hexadecimal, infinity or NaN texts
bool ParseDecimal( const char *p, float &f )
{
    // s stays on the first character of the number for strtod, while q, e and t run ahead to check
    // the rest. f is written only once the whole text has passed.
    const char *s = p;
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
    const char *q = s;
    if (*q == '+' || *q == '-') ++q;
    bool bDigits = false;
    while (*q >= '0' && *q <= '9') { ++q; bDigits = true; }
    if (*q == '.') { ++q; while (*q >= '0' && *q <= '9') { ++q; bDigits = true; } }
    // At least one digit is needed on either side of the point: ".5" and "5." pass, "." and "+" do
    // not.
    if (!bDigits) return false;
    if (*q == 'e' || *q == 'E')
    {
        const char *e = q + 1;
        if (*e == '+' || *e == '-') ++e;
        // An exponent mark without digits refuses the whole text: "1e+" is no number, rather than
        // 1.
        if (!(*e >= '0' && *e <= '9')) return false;
        while (*e >= '0' && *e <= '9') ++e;
        q = e;
    }
    const char *t = q;
    while (*t == ' ' || (*t >= '\t' && *t <= '\r')) ++t;
    if (*t != '\0') return false;
    // strtod alone would take more than the rule allows, but the scan has already turned such
    // texts away: "0x10" stops at the 'x' and fails the end test above, while " -1.5e3 " arrives
    // here and gives -1500.
    f = float(std::strtod(s, nullptr));
    return true;
}

// Turns an index relative to the top into a position from the bottom, which stays right when
// something is pushed later: with three values on the stack, -1 becomes 3. Pseudo-indices
// (LUA_REGISTRYINDEX and below) pass unchanged, and a positive position past the top gives false.
bool AbsoluteIndex( lua_State *L, int &i )
{
    if (i < 0 && i > LUA_REGISTRYINDEX) i = lua_gettop(L) + i + 1;
    return i > 0 ? i <= lua_gettop(L) : true;
}

} // namespace

int GetLuaArgumentKind( lua_State *L, int iIndex )
{
    if (iIndex > 0 && iIndex > lua_gettop(L)) return kArgumentUnsupported;
    switch (lua_type(L, iIndex))
    {
        case LUA_TNIL:              return kArgumentNil;
        case LUA_TBOOLEAN:          return kArgumentBoolean;
        case LUA_TLIGHTUSERDATA:    return kArgumentHandle;
        case LUA_TNUMBER:           return kArgumentNumber;
        case LUA_TSTRING:           return kArgumentString;
        default:                    return kArgumentUnsupported;
    }
}

float ReadNumber( lua_State *L, int iIndex )
{
    if (!AbsoluteIndex(L, iIndex)) return 0.0f;
    const int t = lua_type(L, iIndex);
    // The type is tested first because lua_tonumber would also convert strings, by Lua's own wider
    // rules; texts must go through ParseDecimal instead.
    if (t == LUA_TNUMBER) return float(lua_tonumber(L, iIndex));
    if (t != LUA_TSTRING) return 0.0f;
    float f = 0.0f;
    return ParseDecimal(lua_tostring(L, iIndex), f) ? f : 0.0f;
}

// The plug-in values' truncation, shared so that both bindings read one integer from one number
uint32_t ReadInteger( lua_State *L, int iIndex )
{
    // The signed 64-bit result is cut to its low half, so negatives wrap: -1.5 truncates to -1 and
    // reads 4294967295, and 4294967808 (2^32 + 512) reads 512.
    return uint32_t(uint64_t(VLMX::AIVariable::TruncateToInteger(ReadNumber(L, iIndex))) & 0xFFFFFFFFu);
}

const char *ReadText( lua_State *L, int iIndex )
{
    if (!AbsoluteIndex(L, iIndex)) return nullptr;
    const int t = lua_type(L, iIndex);
    if (t == LUA_TSTRING) return lua_tostring(L, iIndex);
    // Only a real stack slot can be overwritten with the text, so a number behind a pseudo-index
    // is refused. The index is absolute by now, which the push below relies on.
    if (t != LUA_TNUMBER || iIndex <= 0) return nullptr;
    // The engine's numbers are floats: "%g" of the float, written back in place
    char aText[32];
    // Six significant digits hide the float's rounding: 0.1 reads "0.1", where lua_tostring on the
    // number would show more digits of it. Large values lose digits instead: 1234567 reads
    // "1.23457e+06".
    std::snprintf(aText, sizeof aText, "%g", double(float(lua_tonumber(L, iIndex))));
    if (!lua_checkstack(L, 1)) return nullptr;
    lua_pushstring(L, aText);
    // The slot now holds the string, which keeps it from being collected: the pointer returned
    // stays good as long as the slot keeps that value. A later read of the same argument finds a
    // string, no longer a number.
    lua_replace(L, iIndex);
    return lua_tostring(L, iIndex);
}

bool ReadBoolean( lua_State *L, int iIndex )
{
    if (!AbsoluteIndex(L, iIndex)) return false;
    // Lua's own truth rule: only nil and false are false, so 0 and "" read true.
    return lua_toboolean(L, iIndex) != 0;
}

AIStack *GetCurrentAIStack( )
{
    const Game *pGame = Kernel::GetInstance()->GetCurrentGame();
    return pGame ? pGame->GetAIStack() : nullptr;
}

bool ReadHandleEntry( lua_State *L, int iIndex, uint8_t &iKind, void *&pPointer )
{
    iKind = 0;
    pPointer = nullptr;
    if (!AbsoluteIndex(L, iIndex) || !lua_islightuserdata(L, iIndex)) return false;
    // The userdata's pointer value is the handle number itself and is never dereferenced.
    return ResolveHandle(reinterpret_cast<uintptr_t>(lua_touserdata(L, iIndex)), iKind, pPointer);
}

// True means that the entry exists, not that it names something: pPointer may still be null, so
// callers test it before use. Both outputs are cleared first and hold 0 and null on failure.
bool ResolveHandle( uintptr_t iHandle, uint8_t &iKind, void *&pPointer )
{
    iKind = 0;
    pPointer = nullptr;
    // Handle numbers are 32 bits wide: a larger value (an address) never aliases an entry
    if (iHandle == 0 || iHandle > 0xFFFFFFFFu) return false;
    AIStack *pStack = GetCurrentAIStack();
    if (pStack == nullptr) return false;
    const AIStack::Handle *p = pStack->GetTemporaryHandle(uint32_t(iHandle));
    if (p == nullptr) return false;
    iKind = uint8_t(p->iKind & 0xFFu);
    pPointer = p->pPointer;
    return true;
}

void *ReadHandle( lua_State *L, int iIndex, uint8_t iKind )
{
    uint8_t iFound;
    void *p;
    // ReadHandleEntry has to run first, since it is what sets iFound and p. Null covers a bad
    // handle, another kind and an entry naming nothing alike.
    return (ReadHandleEntry(L, iIndex, iFound, p) && iFound == iKind) ? p : nullptr;
}

void PushNil( lua_State *L )
{
    lua_pushnil(L);
}

void PushBoolean( lua_State *L, bool b )
{
    lua_pushboolean(L, b ? 1 : 0);
}

void PushNumber( lua_State *L, float f )
{
    lua_pushnumber(L, lua_Number(f));
}

void PushUnsigned( lua_State *L, uint32_t i )
{
    // Whole numbers are exact up to 2^24 only: 16777217 is pushed as 16777216.
    lua_pushnumber(L, lua_Number(float(i)));
}

void PushText( lua_State *L, const char *p )
{
    if (p) lua_pushstring(L, p);
    else   lua_pushnil(L);
}

void PushString( lua_State *L, const String &s )
{
    lua_pushlstring(L, s.GetSafeBuffer(), s.GetLength());
}

void PushHandle( lua_State *L, uint8_t iKind, void *pPointer )
{
    AIStack *pStack = GetCurrentAIStack();
    if (pStack == nullptr || pPointer == nullptr) { lua_pushnil(L); return; }
    const uint32_t h = pStack->CreateTemporaryHandle(iKind, pPointer, false);
    lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(h)));
}

// An entry that may name nothing: the functions that take its kind treat it as unresolved
void PushHandleEntry( lua_State *L, uint8_t iKind, void *pPointer )
{
    AIStack *pStack = GetCurrentAIStack();
    if (pStack == nullptr) { lua_pushnil(L); return; }
    const uint32_t h = pStack->CreateTemporaryHandle(iKind, pPointer, false);
    lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(h)));
}

// One value is pushed in either case. On false the caller still owns pPointer and has to release
// it; on true the entry does, and the caller must not.
bool PushOwnedHandle( lua_State *L, uint8_t iKind, void *pPointer )
{
    AIStack *pStack = GetCurrentAIStack();
    if (pStack == nullptr || pPointer == nullptr) { lua_pushnil(L); return false; }
    const uint32_t h = pStack->CreateTemporaryHandle(iKind, pPointer, true);
    lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(h)));
    return h != AIStack::kInvalidHandle;
}

void PushVariable( lua_State *L, const AIVariable &v )
{
    switch (v.GetType())
    {
        case AIVariable::eTypeNumber:   PushNumber(L, v.GetNumberValue()); break;
        case AIVariable::eTypeString:   PushString(L, v.GetStringValue()); break;
        case AIVariable::eTypeBoolean:  lua_pushboolean(L, v.GetBooleanValue()); break;
        // Containers go out as handles on the pointer v gives, with no copy made and no ownership
        // passed to the entry.
        case AIVariable::eTypeTable:    PushHandle(L, AIStack::kHandleTable, v.GetTableValue()); break;
        case AIVariable::eTypeObject:   PushHandle(L, AIStack::kHandleObject, v.GetObjectValue()); break;
        case AIVariable::eTypeHashTable:PushHandle(L, AIStack::kHandleHashTable, v.GetHashTableValue()); break;
        case AIVariable::eTypeXMLObject:PushHandle(L, AIStack::kHandleXMLObject, v.GetXMLObjectValue()); break;
        default:                        lua_pushnil(L); break;
    }
}

// v keeps its declared type, and a refused value leaves it as it was. Text that is no number is
// refused here, where ReadNumber would give 0.
bool AssignVariable( lua_State *L, int iIndex, AIVariable &v )
{
    const int iKind = GetLuaArgumentKind(L, iIndex);
    switch (v.GetType())
    {
        case AIVariable::eTypeNumber:
        {
            float f;
            if (iKind == kArgumentNumber) { v.Set(float(lua_tonumber(L, iIndex))); return true; }
            if (iKind == kArgumentString && ParseDecimal(lua_tostring(L, iIndex), f)) { v.Set(f); return true; }
            return false;
        }
        case AIVariable::eTypeString:
            if (iKind != kArgumentString && iKind != kArgumentNumber) return false;
            // For a number, ReadText also rewrites the Lua argument as text.
            v.SetStringValue(String(ReadText(L, iIndex)));
            return true;
        case AIVariable::eTypeBoolean:
            if (iKind != kArgumentBoolean) return false;
            v.Set(lua_toboolean(L, iIndex) != 0);
            return true;
        case AIVariable::eTypeObject:
            // Nil clears an object variable but is refused for the container types, where it
            // reaches the handle test below and fails.
            if (iKind == kArgumentNil) { v.SetObjectValue(nullptr); return true; }
            [[fallthrough]];
        case AIVariable::eTypeTable:
        case AIVariable::eTypeHashTable:
        case AIVariable::eTypeXMLObject:
        {
            uint8_t iFound;
            void *p;
            return ReadHandleEntry(L, iIndex, iFound, p) && AssignHandleTarget(iFound, p, v);
        }
        default:
            return false;
    }
}

bool AssignHandleTarget( uint8_t iKind, const void *p, AIVariable &v )
{
    if (p == nullptr) return false;
    switch (v.GetType())
    {
        case AIVariable::eTypeObject:
            if (iKind != AIStack::kHandleObject) return false;
            v.SetObjectValue(static_cast<const Object *>(p));
            return true;
        case AIVariable::eTypeTable:
            if (iKind != AIStack::kHandleTable) return false;
            // Copied to a local first because p may lie inside v's present value: when a table is
            // replaced by one of its own inner tables, setting v could destroy the source while it
            // is being read. When p is v's own table there is nothing to do. The hashtable and XML
            // cases below follow the same pattern.
            if (p != v.GetTableValue()) { const AIVariable::TableType a(*static_cast<const AIVariable::TableType *>(p)); v.SetTableValue(a); }
            return true;
        case AIVariable::eTypeHashTable:
            if (iKind != AIStack::kHandleHashTable) return false;
            if (p != v.GetHashTableValue()) { const AIVariable::HashTableType h(*static_cast<const AIVariable::HashTableType *>(p)); v.SetHashTableValue(h); }
            return true;
        case AIVariable::eTypeXMLObject:
            if (iKind != AIStack::kHandleXMLObject) return false;
            if (p != v.GetXMLObjectValue()) { const XMLObject x(*static_cast<const XMLObject *>(p)); v.SetXMLObjectValue(x); }
            return true;
        default:
            return false;
    }
}

StoreRoom GetStoreRoom( uint32_t iCount, uint32_t iAdded )
{
    StoreRoom o;
    // Added in 64 bits, as a 32-bit sum could wrap past the test: 4294967295 + 1 would give 0.
    if (uint64_t(iCount) + iAdded > AIVariable::kMaxTableElements)
    {
        Log::WarningF(kLogScripting, "Script table full: a store past %u elements is refused", AIVariable::kMaxTableElements);
        o.bRefused = true;
        return o;
    }
    // The container itself takes up one level of nesting. The subtraction below cannot go under
    // zero after the test above: a container of 10 elements gaining 2 leaves the limit less 12 for
    // what its new values hold.
    o.iDepth    = AIVariable::kMaxTableDepth - 1;
    o.iElements = AIVariable::kMaxTableElements - iCount - iAdded;
    return o;
}

namespace {

// A refused room was warned of when it was refused
template<class Container> bool Fits( const Container &c, StoreRoom &o )
{
    if (o.bRefused) return false;
    if (AIVariable::FitsWithin(c, o.iDepth, o.iElements)) return true;
    Log::WarningF(kLogScripting, "Script table store refused: the value would nest more than %u tables or hold more than %u elements",
                  AIVariable::kMaxTableDepth, AIVariable::kMaxTableElements);
    // The refusal sticks: every later value read against this room fails at once and without a
    // second warning.
    o.bRefused = true;
    return false;
}

} // namespace

bool FitsStoreRoom( const AIVariable::TableType &a, StoreRoom &o )      { return Fits(a, o); }
bool FitsStoreRoom( const AIVariable::HashTableType &h, StoreRoom &o )  { return Fits(h, o); }

bool StoreHandleTarget( uint8_t iKind, const void *p, AIVariable &v, StoreRoom *pRoom )
{
    // An object entry naming nothing stores no object, as a nil does
    if (iKind == AIStack::kHandleObject) { v.SetObjectValue(static_cast<const Object *>(p)); return true; }
    // From here on a null pointer is a failure; the object case had to come before this test.
    if (p == nullptr) return false;
    switch (iKind)
    {
        case AIStack::kHandleTable:
        {
            const AIVariable::TableType &a = *static_cast<const AIVariable::TableType *>(p);
            // Tested before the copy, so a container that is too large costs no copying and v
            // stays untouched. Without a room no bound is checked.
            if (pRoom && !FitsStoreRoom(a, *pRoom)) return false;
            v.SetTableValue(a);
            return true;
        }
        case AIStack::kHandleHashTable:
        {
            const AIVariable::HashTableType &h = *static_cast<const AIVariable::HashTableType *>(p);
            if (pRoom && !FitsStoreRoom(h, *pRoom)) return false;
            v.SetHashTableValue(h);
            return true;
        }
        // XML documents are copied whole and use up none of the room.
        case AIStack::kHandleXMLObject: v.SetXMLObjectValue(*static_cast<const XMLObject *>(p)); return true;
        default:                        return false;
    }
}

// The value is built apart from its destination and then moved in: a container stored into one
// of its own entries (or into a value it lies in) is copied whole before anything changes.
bool ReadStoredValue( lua_State *L, int iIndex, AIVariable &v, StoreRoom *pRoom )
{
    // Once refused, even a plain number is turned down, so a caller storing several values can
    // give up the store as a whole.
    if (pRoom && pRoom->bRefused) return false;
    switch (GetLuaArgumentKind(L, iIndex))
    {
        case kArgumentBoolean:  v.Set(lua_toboolean(L, iIndex) != 0); return true;
        case kArgumentNumber:   v.Set(float(lua_tonumber(L, iIndex))); return true;
        case kArgumentString:   v.SetStringValue(String(ReadText(L, iIndex))); return true;
        case kArgumentHandle:
        {
            uint8_t iKind;
            void *p;
            return ReadHandleEntry(L, iIndex, iKind, p) && StoreHandleTarget(iKind, p, v, pRoom);
        }
        // Not only nil arrives here: Lua tables, functions and positions past the last argument
        // also count as "no object", and the read succeeds.
        default:
            v.SetObjectValue(nullptr);
            return true;
    }
}

void StoreVariable( lua_State *L, int iIndex, AIVariable &v )
{
    AIVariable t;
    // v changes only when the read succeeds, so a handle that does not resolve leaves the old
    // value in place. No room is passed, hence no table bound is checked.
    if (ReadStoredValue(L, iIndex, t)) v.TakeValue(t);
}

void ResolveAIModelResourceName( String &sOut, const String &sName, const AIModel *pModel )
{
    if (pModel == nullptr || pModel->GetLuaNamespaceCount() == 0 || sName.Contains('/')) { sOut = sName; return; }
    // Built in a local because sOut and sName may be the same string. With the namespaces "a" and
    // "b", the name "door" becomes "a/b/door".
    String s;
    for (uint32_t i = 0; i < pModel->GetLuaNamespaceCount(); ++i)
    {
        s += pModel->GetLuaNamespaceAt(i);
        s += '/';
    }
    s += sName;
    sOut = s;
}

String ResolveRunningAIModelResourceName( const String &sName )
{
    const AIInstance *pRunning = AIInstance::GetRunningInstance();
    String s;
    // With no instance running there is no model, and the name comes back unchanged.
    ResolveAIModelResourceName(s, sName, pRunning ? pRunning->GetModel() : nullptr);
    return s;
}

void PushMessageArguments( lua_State *L, int iFirst, MessageManager &m )
{
    const int n = lua_gettop(L);
    for (int i = iFirst; i <= n; ++i)
    {
        switch (GetLuaArgumentKind(L, i))
        {
            case kArgumentNil:      m.PushMessageArgument(); break;
            case kArgumentBoolean:  m.PushMessageArgument(lua_toboolean(L, i) != 0); break;
            case kArgumentNumber:   m.PushMessageArgument(float(lua_tonumber(L, i))); break;
            case kArgumentString:   m.PushMessageArgument(lua_tostring(L, i)); break;
            case kArgumentHandle:
            {
                Object *p = static_cast<Object *>(ReadHandle(L, i, AIStack::kHandleObject));
                if (p == nullptr) Log::Error(kLogScripting, "Unsupported handle argument type : only use object handles");
                // Pushed even when null, so that the arguments after a bad handle keep their
                // places in the message.
                m.PushMessageArgument(static_cast<const Object *>(p));
                break;
            }
            default:
                Log::Error(kLogScripting, "Unsupported argument : please contact support (because it should be)");
                break;
        }
    }
}

}}} // namespace Corvane::EngineCore::ScriptAPICall
