/*
 * Writes the callback results that take more than a plain store: pooled text copies, handle
 * entries and whole engine variables. Texts take their slot from Next, handles go through
 * PushEntry, and PushVariable picks one of the pushes by type, so one call fills one slot.
 */
#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cassert>

namespace Corvane { namespace EngineCore {

// Next hands this slot out when the array is full or null and leaves iCount alone, so GetCount
// does not include a dropped result.
VLMX::AIVariable NativeResults::oDropped;

bool NativeResults::IsOnMainThread( )
{
    return NativeArgs::IsOnMainThread();
}

void NativeResults::PushText( const char *p )
{
    Next().SetStringValue(VLMX::AIVariable::GetStringPoolBufferAndCopy(p ? p : ""));
}

void NativeResults::PushString( const String &s )
{
    // The sized copy: size - 1 characters and a terminator; an empty String copies ""
    const uint32_t n = s.GetSize() ? s.GetSize() : 1;
    Next().SetStringValue(VLMX::AIVariable::GetStringPoolBufferAndCopy(n, s.GetBuffer() ? s.GetBuffer() : ""));
}

bool NativeResults::PushOwnedHandle( uint8_t iKind, void *pPointer )
{
    // PushEntry gives 0 for a null pointer or when no game runs. On false the entry has not taken
    // the object, so it is still the caller's to free.
    const uint32_t h = PushEntry(iKind, pPointer, true);
    return h != 0 && h != AIStack::kInvalidHandle;
}

void NativeResults::PushIdentifier( uint8_t iKind, uintptr_t iIdentifier )
{
    assert(iKind == AIStack::kHandleServer || iKind == AIStack::kHandleSession);
    // The identifier travels as a pointer value, so 0 becomes null and PushEntry writes nil.
    PushEntry(iKind, reinterpret_cast<void *>(iIdentifier), false);
}

// Non-owning handles into the stored value, as the script binding reads a variable
void NativeResults::PushVariable( const AIVariable &v )
{
    switch (v.GetType())
    {
        case AIVariable::eTypeNumber:   PushNumber(v.GetNumberValue()); break;
        case AIVariable::eTypeString:   PushString(v.GetStringValue()); break;
        case AIVariable::eTypeBoolean:  PushBoolean(v.GetBooleanValue()); break;
        case AIVariable::eTypeTable:    PushHandle(AIStack::kHandleTable, v.GetTableValue()); break;
        case AIVariable::eTypeObject:   PushHandle(AIStack::kHandleObject, v.GetObjectValue()); break;
        case AIVariable::eTypeHashTable:PushHandle(AIStack::kHandleHashTable, v.GetHashTableValue()); break;
        case AIVariable::eTypeXMLObject:PushHandle(AIStack::kHandleXMLObject, v.GetXMLObjectValue()); break;
        // A type without a case still pushes nil, so the results after it keep their positions.
        default:                        PushNil(); break;
    }
}

}} // namespace Corvane::EngineCore
