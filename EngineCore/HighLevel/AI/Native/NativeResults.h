#pragma once
// The results of a native callback, written from the first on: each Push writes the next entry
// (type byte and all 8 payload bytes) and GetCount is what the callback returns. Texts are copies
// in the plug-in string pool; engine objects become new entries of the running game's handle table.
// The caller's array has VLMX::kMaxResultCount entries: nothing is written past them.

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Vlmx/AIVariable.h"
#include "EngineCore/Vlmx/NativeCallback.h"

#include <cassert>
#include <cstdint>

namespace Corvane { namespace EngineCore {

class AIVariable;
class String;

class NativeResults
{
public:
    explicit    NativeResults       ( VLMX::AIVariable *pFirst )
                    : pResults(pFirst) { assert(IsOnMainThread()); }

    int         GetCount            ( ) const                   { return int(iCount); }

    void        PushNil             ( )                         { Next().SetNil(); }
    void        PushBoolean         ( bool b )                  { Next().SetBooleanValue(b); }
    void        PushNumber          ( float f )                 { Next().SetNumberValue(f); }
    template<class... F> void PushNumbers( F... f );            // PushNumber of each in turn, one room check
    void        PushUnsigned        ( uint32_t i )              { PushNumber(float(i)); }  // 4294967295 gives 4294967296, never negative
    void        PushInteger         ( int32_t i )               { PushNumber(float(i)); }
    void        PushByte            ( uint8_t i )               { PushNumber(float(i)); }
    void        PushText            ( const char *p );          // pool copy; a null text copies ""; null text on overflow
    void        PushString          ( const String &s );        // pool copy of its size - 1 characters
    void        PushHandle          ( uint8_t iKind, void *pPointer ) { PushEntry(iKind, pPointer, false); } // a new entry; nil for null or no game
    bool        PushOwnedHandle     ( uint8_t iKind, void *pPointer );        // the entry owns it; false: not taken
    void        PushIdentifier      ( uint8_t iKind, uintptr_t iIdentifier ); // kinds 9, 10; nil for 0
    void        PushAddress         ( const void *p )           { Next().SetHandleValue(p); }  // a raw address as it is, not a handle number
    void        PushVariable        ( const AIVariable &v );    // by its type; containers as entries that do not own them

private:
    static bool IsOnMainThread      ( );
    VLMX::AIVariable &Next          ( );
    uint32_t    PushEntry           ( uint8_t iKind, void *pPointer, bool bOwned );   // 0: nil pushed
    // The entries there are, 0 for no array: read from the pointer, so that a callback keeps no
    // count of its own besides the results written
    uint32_t    GetLimit            ( ) const                   { return pResults ? VLMX::kMaxResultCount : 0; }

    VLMX::AIVariable   *pResults;
    uint32_t            iCount      = 0;
    static VLMX::AIVariable oDropped;                           // writes past the array land here (main thread only)
};

// The writers are inline: a callback's results cost a store each, a handle one appended entry.
[[gnu::always_inline]] inline VLMX::AIVariable &NativeResults::Next( )
{
    assert(iCount < GetLimit());
    if (iCount >= GetLimit()) return oDropped;
    return pResults[iCount++];
}

template<class... F> inline void NativeResults::PushNumbers( F... f )
{
    constexpr uint32_t n = sizeof...(F);
    if (iCount + n <= GetLimit())
    {
        VLMX::AIVariable *p = pResults + iCount;
        iCount += n;
        (p++->SetNumberValue(float(f)), ...);
    }
    else (PushNumber(float(f)), ...);
}

inline uint32_t NativeResults::PushEntry( uint8_t iKind, void *pPointer, bool bOwned )
{
    VLMX::AIVariable &v = Next();
    const Game *pGame = pPointer ? Kernel::GetInstance()->GetCurrentGame() : nullptr;
    AIStack *pStack = pGame ? pGame->GetAIStack() : nullptr;
    if (pStack == nullptr) { v.SetNil(); return 0; }
    const uint32_t h = pStack->CreateTemporaryHandle(iKind, pPointer, bOwned);
    // The handle number, zero-extended into the 8-byte payload
    v.SetHandleValue(reinterpret_cast<const void *>(uintptr_t(h)));
    return h;
}

}} // namespace Corvane::EngineCore
