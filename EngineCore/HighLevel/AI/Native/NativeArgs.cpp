/*
 * Converts the arguments of a native callback into integers, texts, identifiers, message arguments
 * and engine AI variables. Conversions start from the argument's type or from the destination
 * variable's type, and handles go through ReadHandleEntry or ReadHandle to the running game's
 * table before their target is used. The static members are shared by all NativeArgs objects and
 * have no lock, which relies on callbacks running on the main thread.
 */
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Thread.h"

#include <cassert>
#include <climits>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

constexpr int kLogScripting = 5;

} // namespace

// Get returns a reference to this one value for positions past the count, so it must stay nil and
// outlive every NativeArgs.
const VLMX::AIVariable NativeArgs::oNil;
// Each entry starts with kNoHandle, which no 32-bit handle number equals, so the first ReadHandle
// of a kind goes to the table.
NativeArgs::ResolvedHandle NativeArgs::aResolvedHandles[NativeArgs::kHandleKinds];

bool NativeArgs::IsOnMainThread( )
{
    return Thread::GetCallingThreadID() == Kernel::GetInstance()->GetMainThreadID();
}

int32_t NativeArgs::ReadInteger( uint32_t k ) const
{
    const int64_t t = VLMX::AIVariable::TruncateToInteger(ReadNumber(k));
    // The range is tested on the 64-bit value, before narrowing: -2.7 gives -2, while 3000000000
    // gives INT32_MIN. ReadIndex keeps the low 32 bits instead and reads 3000000000.
    return (t >= INT32_MIN && t <= INT32_MAX) ? int32_t(t) : INT32_MIN;
}

ConstString NativeArgs::ReadText( uint32_t k ) const
{
    return ConstString(Get(k).GetStringValue());
}

uintptr_t NativeArgs::ReadIdentifier( uint32_t k, uint8_t iKind ) const
{
    // Only these two kinds keep an identifier in the entry's pointer field. Other kinds hold an
    // address there, which must not be returned as an identifier; ReadHandle refuses these two for
    // the opposite reason.
    if (iKind != AIStack::kHandleServer && iKind != AIStack::kHandleSession) return 0;
    uint8_t iFound;
    void *p;
    return (ReadHandleEntry(k, iFound, p) && iFound == iKind) ? reinterpret_cast<uintptr_t>(p) : 0;
}

int NativeArgs::GetNativeArgumentVariableType( uint32_t k ) const
{
    switch (Get(k).GetType())
    {
        case VLMX::AIVariable::eTypeNil:        return ScriptAPICall::kArgumentNil;
        case VLMX::AIVariable::eTypeBoolean:    return ScriptAPICall::kArgumentBoolean;
        case VLMX::AIVariable::eTypeNumber:     return ScriptAPICall::kArgumentNumber;
        case VLMX::AIVariable::eTypeString:     return ScriptAPICall::kArgumentString;
        case VLMX::AIVariable::eTypeHandle:     return ScriptAPICall::kArgumentHandle;
        default:                                return ScriptAPICall::kArgumentUnsupported;
    }
}

void NativeArgs::PushMessageArguments( uint32_t iFirst, MessageManager &m ) const
{
    // A first position at or past the count pushes nothing.
    for (uint32_t k = iFirst; k < iCount; ++k)
    {
        switch (GetNativeArgumentVariableType(k))
        {
            case ScriptAPICall::kArgumentNil:       m.PushMessageArgument(); break;
            case ScriptAPICall::kArgumentBoolean:   m.PushMessageArgument(ReadBoolean(k)); break;
            case ScriptAPICall::kArgumentNumber:    m.PushMessageArgument(ReadNumber(k)); break;
            case ScriptAPICall::kArgumentString:    m.PushMessageArgument(Get(k).GetStringValue()); break;
            case ScriptAPICall::kArgumentHandle:
                // ReadHandle gives null for a dead entry as well as for another kind. Nothing is
                // pushed in its place, so later arguments move up: 5, a dead handle, true arrive
                // as 5, true.
                if (const Object *p = static_cast<const Object *>(ReadHandle(k, AIStack::kHandleObject))) m.PushMessageArgument(p);
                else Log::Warning(kLogScripting, "Unsupported handle argument type : only use object handles");
                break;
            default:
                Log::Warning(kLogScripting, "Unsupported argument : please contact support (because it should be)");
                break;
        }
    }
}

// The argument's type decides and v takes it on, whatever v held before; AssignVariable works the
// other way round.
bool NativeArgs::ReadStoredValue( uint32_t k, AIVariable &v, ScriptAPICall::StoreRoom *pRoom ) const
{
    // Once the store room has refused a value, later ones are refused too, and v is left as it
    // was.
    if (pRoom && pRoom->bRefused) return false;
    switch (GetNativeArgumentVariableType(k))
    {
        case ScriptAPICall::kArgumentBoolean:   v.Set(ReadBoolean(k)); return true;
        case ScriptAPICall::kArgumentNumber:    v.Set(ReadNumber(k)); return true;
        case ScriptAPICall::kArgumentString:    v.SetStringValue(String(Get(k).GetStringValue())); return true;
        case ScriptAPICall::kArgumentHandle:
        {
            uint8_t iKind;
            void *p;
            return ReadHandleEntry(k, iKind, p) && ScriptAPICall::StoreHandleTarget(iKind, p, v, pRoom);
        }
        default:
            // Nil, a missing argument and an unsupported type are all stored as a null object and
            // count as success.
            v.SetObjectValue(nullptr);
            return true;
    }
}

// Switches on the type v already has. Numbers and booleans are read leniently: the text "abc" sets
// a number variable to 0 and still returns true, where AssignAIVariable tests for a conversion
// first.
bool NativeArgs::AssignVariable( uint32_t k, AIVariable &v ) const
{
    switch (v.GetType())
    {
        case AIVariable::eTypeNumber:   v.Set(ReadNumber(k)); return true;
        case AIVariable::eTypeBoolean:  v.Set(ReadBoolean(k)); return true;
        case AIVariable::eTypeString:
        {
            const char *p = Get(k).GetStringValue();
            // An argument without text empties the variable.
            v.SetStringValue(String(p ? p : ""));
            return true;
        }
        case AIVariable::eTypeObject:
        case AIVariable::eTypeTable:
        case AIVariable::eTypeHashTable:
        case AIVariable::eTypeXMLObject:
        {
            uint8_t iKind;
            void *p;
            // The entry must be live before its kind and pointer are passed on; AssignHandleTarget
            // then decides whether they suit v.
            return ReadHandleEntry(k, iKind, p) && ScriptAPICall::AssignHandleTarget(iKind, p, v);
        }
        default:
            return false;
    }
}

// Numbers from what converts to one, texts from numbers and texts, booleans only from booleans,
// containers and objects from a handle of their kind; nil clears an object variable
bool NativeArgs::AssignAIVariable( uint32_t k, AIVariable &v ) const
{
    const VLMX::AIVariable &a = Get(k);
    switch (v.GetType())
    {
        case AIVariable::eTypeNumber:
            // Tested before v is written, so a refused argument leaves the old value in place.
            if (!a.CanConvertToNumber()) return false;
            v.Set(a.GetNumberValue());
            return true;
        case AIVariable::eTypeString:
        {
            if (!a.CanConvertToString()) return false;
            const char *p = a.GetStringValue();
            v.SetStringValue(String(p ? p : ""));
            return true;
        }
        case AIVariable::eTypeBoolean:
            // No conversion here: GetBooleanValue reads 0 and "" as true, so a number or text
            // would switch the variable on.
            if (a.GetType() != VLMX::AIVariable::eTypeBoolean) return false;
            v.Set(a.GetBooleanValue());
            return true;
        case AIVariable::eTypeObject:
            // Nil has no handle to resolve, so AssignVariable would refuse it; it is handled here
            // for objects only. A position past the count also reads as nil and clears the
            // variable.
            if (GetNativeArgumentVariableType(k) == ScriptAPICall::kArgumentNil) { v.SetObjectValue(nullptr); return true; }
            return AssignVariable(k, v);
        default:
            // Tables, hash tables and XML objects need a live handle, so nil returns false for
            // them and does not clear them.
            return AssignVariable(k, v);
    }
}

}} // namespace Corvane::EngineCore
