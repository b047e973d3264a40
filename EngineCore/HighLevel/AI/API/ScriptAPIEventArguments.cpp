/*
 * Turns the trailing arguments of a script call, from Lua or from native code, into one list of
 * plain values that can be sent as message arguments or stored as AI variables. Both Read
 * overloads wrap their argument list in a small source type and run the same ReadValues loop, so
 * the two bindings accept and skip the same kinds. Read appends and never clears, so the list
 * belongs to one call. Push and Store then convert one value at a time.
 */
#include "EngineCore/HighLevel/AI/API/ScriptAPIEventArguments.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <lua.hpp>

namespace Corvane { namespace EngineCore {

namespace {

constexpr int kLogScripting = 5;

void Report( bool bError, const char *pPrefix, const char *pText )
{
    // The message goes through "%s", so a percent sign in a caller's prefix is printed and not
    // taken as a format.
    if (bError) Log::ErrorF(kLogScripting, "%s%s", pPrefix ? pPrefix : "", pText);
    else        Log::WarningF(kLogScripting, "%s%s", pPrefix ? pPrefix : "", pText);
}

} // namespace

void ScriptEventArguments::AddMore( const ScriptEventValue &v )
{
    // Reached once the 16 local slots are full. iCount counts both stores: the 17th value lands in
    // aMore[0] while iCount goes from 16 to 17, and operator[](16) finds it at 16 - 16 = 0.
    aMore.push_back(v);
    ++iCount;
}

namespace {

// The two argument lists seen alike: kinds are the shared codes (0 nil, 1 boolean, 2 number,
// 3 string, 4 handle, others unsupported)
struct LuaSource
{
    lua_State *L;
    int     Kind    ( int i ) const                             { return ScriptAPICall::GetLuaArgumentKind(L, i); }
    bool    Boolean ( int i ) const                             { return ScriptAPICall::ReadBoolean(L, i); }
    float   Number  ( int i ) const                             { return ScriptAPICall::ReadNumber(L, i); }
    const char *Text( int i ) const                             { return ScriptAPICall::ReadText(L, i); }
    bool    Entry   ( int i, uint8_t &k, void *&p ) const       { return ScriptAPICall::ReadHandleEntry(L, i, k, p); }
};

struct NativeSource
{
    const NativeArgs &a;
    int     Kind    ( int i ) const                             { return a.GetNativeArgumentVariableType(uint32_t(i)); }
    bool    Boolean ( int i ) const                             { return a.ReadBoolean(uint32_t(i)); }
    float   Number  ( int i ) const                             { return a.ReadNumber(uint32_t(i)); }
    // A null buffer becomes an empty text, so a kText value from this source never carries a null
    // pointer.
    const char *Text( int i ) const                             { const char *p = a.ReadText(uint32_t(i)).GetBuffer(); return p ? p : ""; }
    bool    Entry   ( int i, uint8_t &k, void *&p ) const       { return a.ReadHandleEntry(uint32_t(i), k, p); }
};

// Reads the half-open range [iFirst, iEnd) in the source's own numbering. Skipped arguments leave
// no gap: for 3, a table and true, the list gets two values, with true at index 1, so list
// positions need not match argument positions.
template<typename Source>
void ReadValues( ScriptEventArguments &o, const Source &s, int iFirst, int iEnd, bool bErrors, const char *pPrefix )
{
    using namespace ScriptAPICall;
    for (int i = iFirst; i < iEnd; ++i)
    {
        ScriptEventValue v {};
        switch (s.Kind(i))
        {
            case kArgumentNil:      v.eKind = ScriptEventValue::kNoObject; break;
            case kArgumentBoolean:  v.eKind = ScriptEventValue::kBoolean; v.bValue = s.Boolean(i); break;
            case kArgumentNumber:   v.eKind = ScriptEventValue::kNumber; v.fValue = s.Number(i); break;
            case kArgumentString:   v.eKind = ScriptEventValue::kText; v.pText = s.Text(i); break;
            case kArgumentHandle:
            {
                uint8_t iKind;
                void *p;
                // Entry must run first: iKind and p are unset until it succeeds, and the || keeps
                // a failed read from looking at them.
                if (!s.Entry(i, iKind, p) || iKind != AIStack::kHandleObject)
                {
                    Report(bErrors, pPrefix, "Unsupported handle argument type : only use object handles");
                    // Inside the switch, continue goes on with the for loop, so Add is passed
                    // over; a break here would add an empty value.
                    continue;
                }
                v.eKind = ScriptEventValue::kObject;
                v.pObject = static_cast<const Object *>(p);
                break;
            }
            default:
                Report(bErrors, pPrefix, "Unsupported argument : please contact support (because it should be)");
                continue;
        }
        o.Add(v);
    }
}

} // namespace

void ScriptEventArguments::Read( lua_State *L, int iFirst, bool bErrors, const char *pPrefix )
{
    // Lua stack positions start at 1, hence the clamp, and the end is one past the top: with 4
    // arguments and iFirst 2, positions 2, 3 and 4 are read.
    ReadValues(*this, LuaSource { L }, iFirst < 1 ? 1 : iFirst, lua_gettop(L) + 1, bErrors, pPrefix);
}

void ScriptEventArguments::Read( const NativeArgs &a, uint32_t iFirst, bool bErrors, const char *pPrefix )
{
    // The test is made on unsigned values before the conversion to int, so a start at or past the
    // count adds nothing.
    if (iFirst < a.GetCount()) ReadValues(*this, NativeSource { a }, int(iFirst), int(a.GetCount()), bErrors, pPrefix);
}

void ScriptEventArguments::Push( MessageManager &m, const ScriptEventValue &v )
{
    switch (v.eKind)
    {
        case ScriptEventValue::kBoolean:    m.PushMessageArgument(v.bValue); break;
        case ScriptEventValue::kNumber:     m.PushMessageArgument(v.fValue); break;
        case ScriptEventValue::kText:       m.PushMessageArgument(v.pText); break;
        case ScriptEventValue::kObject:     m.PushMessageArgument(v.pObject); break;
        // The cast picks the Object overload, as a bare nullptr would fit the text overload
        // equally well. The receiver gets an object argument naming no object, not a nil one.
        default:                            m.PushMessageArgument(static_cast<const Object *>(nullptr)); break;
    }
}

// Keeps the same mapping as Push, for handlers called without the queue; a new kind needs a case
// in both, or it falls to the empty object.
void ScriptEventArguments::Store( AIVariable &o, const ScriptEventValue &v )
{
    switch (v.eKind)
    {
        case ScriptEventValue::kBoolean:    o.Set(v.bValue); break;
        case ScriptEventValue::kNumber:     o.Set(v.fValue); break;
        case ScriptEventValue::kText:       o.SetStringValue(String(v.pText)); break;
        case ScriptEventValue::kObject:     o.SetObjectValue(v.pObject); break;
        default:                            o.SetObjectValue(nullptr); break;
    }
}

}} // namespace Corvane::EngineCore
