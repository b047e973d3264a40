#pragma once
// The results of a native callback, written from the first on: each Push writes the next entry
// (type byte and all 8 payload bytes) and GetCount is what the callback returns. Texts are copies
// in the plug-in string pool; engine objects become new entries of the running game's handle table.
// The caller's array has VLMX::kMaxResultCount entries: nothing is written past them.

#include "EngineCore/Vlmx/AIVariable.h"
#include "EngineCore/Vlmx/NativeCallback.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class String;

class NativeResults
{
public:
    explicit    NativeResults       ( VLMX::AIVariable *pResults );

    int         GetCount            ( ) const                   { return int(iCount); }

    void        PushNil             ( );
    void        PushBoolean         ( bool b );
    void        PushNumber          ( float f );
    void        PushUnsigned        ( uint32_t i );             // 4294967295 gives 4294967296, never negative
    void        PushInteger         ( int32_t i );
    void        PushByte            ( uint8_t i )               { PushNumber(float(i)); }
    void        PushText            ( const char *p );          // pool copy; a null text copies ""; null text on overflow
    void        PushString          ( const String &s );        // pool copy of its size - 1 characters
    void        PushHandle          ( uint8_t iKind, void *pPointer );        // a new entry; nil for null or no game
    bool        PushOwnedHandle     ( uint8_t iKind, void *pPointer );        // the entry owns it; false: not taken
    void        PushIdentifier      ( uint8_t iKind, uintptr_t iIdentifier ); // kinds 9, 10; nil for 0

private:
    VLMX::AIVariable &Next          ( );
    uint32_t    PushEntry           ( uint8_t iKind, void *pPointer, bool bOwned );   // 0: nil pushed

    VLMX::AIVariable   *pResults;
    uint32_t            iCount      = 0;
    VLMX::AIVariable    oDropped;                               // writes past the array land here
};

}} // namespace Corvane::EngineCore
