#include "EngineCore/HighLevel/AI/Native/NativeResults.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPICall.h"
#include "EngineCore/HighLevel/AI/Native/NativeArgs.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cassert>

namespace Corvane { namespace EngineCore {

NativeResults::NativeResults( VLMX::AIVariable *pFirst )
    : pResults(pFirst)
{
    assert(NativeArgs::IsOnMainThread());
}

VLMX::AIVariable &NativeResults::Next( )
{
    assert(iCount < VLMX::kMaxResultCount && pResults != nullptr);
    if (iCount >= VLMX::kMaxResultCount || pResults == nullptr) return oDropped;
    return pResults[iCount++];
}

void NativeResults::PushNil( )
{
    Next().SetNil();
}

void NativeResults::PushBoolean( bool b )
{
    Next().SetBooleanValue(b);
}

void NativeResults::PushNumber( float f )
{
    Next().SetNumberValue(f);
}

void NativeResults::PushUnsigned( uint32_t i )
{
    Next().SetNumberValue(float(i));
}

void NativeResults::PushInteger( int32_t i )
{
    Next().SetNumberValue(float(i));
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

uint32_t NativeResults::PushEntry( uint8_t iKind, void *pPointer, bool bOwned )
{
    VLMX::AIVariable &v = Next();
    AIStack *pStack = ScriptAPICall::GetCurrentAIStack();
    if (pStack == nullptr || pPointer == nullptr) { v.SetNil(); return 0; }
    const uint32_t h = pStack->CreateTemporaryHandle(iKind, pPointer, bOwned);
    // The handle number, zero-extended into the 8-byte payload
    v.SetHandleValue(reinterpret_cast<const void *>(uintptr_t(h)));
    return h;
}

void NativeResults::PushHandle( uint8_t iKind, void *pPointer )
{
    PushEntry(iKind, pPointer, false);
}

bool NativeResults::PushOwnedHandle( uint8_t iKind, void *pPointer )
{
    const uint32_t h = PushEntry(iKind, pPointer, true);
    return h != 0 && h != AIStack::kInvalidHandle;
}

void NativeResults::PushIdentifier( uint8_t iKind, uintptr_t iIdentifier )
{
    assert(iKind == AIStack::kHandleServer || iKind == AIStack::kHandleSession);
    PushEntry(iKind, reinterpret_cast<void *>(iIdentifier), false);
}

}} // namespace Corvane::EngineCore
