#pragma once
// The arguments of a native callback, read the way every callback reads them: by 0-based position
// k in (argc, args). A position at or past the count reads as nil, and a negative count as 0, so
// a short array is never read past its end. Handles resolve in the running game's table exactly as
// the script binding resolves them; only the reading of the 16-byte values is native.
//
//   int GetName( int argc, const VLMX::AIVariable *args, VLMX::AIVariable *results )
//   {
//       const NativeArgs a(argc, args);
//       NativeResults r(results);
//       const Object *p = static_cast<const Object *>(a.ReadHandle(0, AIStack::kHandleObject));
//       r.PushString(p ? p->GetName() : String());
//       return r.GetCount();
//   }

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIConversions.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ConstString.h"
#include "EngineCore/Vlmx/AIVariable.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <utility>

namespace Corvane { namespace EngineCore {

class AIVariable;
class MessageManager;
namespace ScriptAPICall { struct StoreRoom; }

class NativeArgs
{
public:
                NativeArgs          ( int iCount, const VLMX::AIVariable *pArguments );   // inline below

    uint32_t    GetCount            ( ) const                   { return iCount; }
    [[gnu::always_inline]] const VLMX::AIVariable &Get( uint32_t k ) const { return k < iCount ? pArguments[k] : oNil; }

    // Readings
    float       ReadNumber          ( uint32_t k ) const;       // whole decimal texts parse; else 0
    template<uint32_t n> bool AreNumbers( uint32_t k ) const;   // k to k + n - 1 passed, each a number
    float       NumberAt            ( uint32_t k ) const        { return NumberPayload(pArguments[k]); }   // after AreNumbers: in place
    uint32_t    IndexAt             ( uint32_t k ) const        { return uint32_t(uint64_t(ScriptAPIConversions::TruncateToInteger(NumberAt(k))) & 0xFFFFFFFFu); }
    int32_t     ReadInteger         ( uint32_t k ) const;       // toward 0; out of range and NaN give INT_MIN
    uint32_t    ReadIndex           ( uint32_t k ) const;       // low 32 bits of the 64-bit truncation: -1 reads 4294967295
    uint16_t    ReadShort           ( uint32_t k ) const        { return uint16_t(uint32_t(ReadInteger(k)) & 0xFFFFu); }
    uint8_t     ReadByte            ( uint32_t k ) const        { return uint8_t(uint32_t(ReadInteger(k)) & 0xFFu); }
    bool        ReadBoolean         ( uint32_t k ) const        { return Get(k).GetBooleanValue(); }  // 0 and "" are true
    ConstString ReadText            ( uint32_t k ) const;       // size = length + 1; (0, null) for no text
    void       *ReadHandle          ( uint32_t k, uint8_t iKind ) const;      // the entry's pointer when of that kind, else null
    uintptr_t   ReadIdentifier      ( uint32_t k, uint8_t iKind ) const;      // kinds 9 and 10: the identifier, 0 when missing
    bool        ReadHandleEntry     ( uint32_t k, uint8_t &iKind, void *&pPointer ) const;  // any live entry; inline below
    void       *ReadAddress         ( uint32_t k ) const        { return const_cast<void *>(Get(k).GetHandleValue()); }  // raw address of a type 0x80 value, else null

    // "Any" values: 0 nil (also past the count), 1 boolean, 2 number, 3 string, 4 handle, -1 other
    int         GetNativeArgumentVariableType( uint32_t k ) const;
    void        PushMessageArguments( uint32_t iFirst, MessageManager &m ) const;   // the message rule, to the last argument
    bool        ReadStoredValue     ( uint32_t k, AIVariable &v, ScriptAPICall::StoreRoom *pRoom = nullptr ) const; // the argument's own type decides; false: none
    bool        AssignVariable      ( uint32_t k, AIVariable &v ) const;     // v's declared type decides; false: not taken
    bool        AssignAIVariable    ( uint32_t k, AIVariable &v ) const;     // the AI variable rule: the value must suit v's type

    // Callbacks run on the main thread only (checked in debug builds)
    static bool IsOnMainThread      ( );

private:
    static float NumberPayload      ( const VLMX::AIVariable &v );

    // Per handle kind, the last handle number resolved to an entry of that kind: its game, the
    // handle tables' generation then (AIStack::GetHandleGeneration) and the entry's pointer. It
    // is the table's answer while the game and the generation are the same.
    static constexpr uintptr_t kNoHandle = ~uintptr_t(0);
    struct ResolvedHandle
    {
        uintptr_t       iHandle         = kNoHandle;                // a handle number is 32 bits: this one names none
        const void     *pGame           = nullptr;
        uint64_t        iGeneration     = 0;
        void           *pPointer        = nullptr;
    };
    static constexpr uint32_t kHandleKinds = 17;
    static ResolvedHandle aResolvedHandles[kHandleKinds];

    static const VLMX::AIVariable oNil;

    uint32_t                iCount;
    const VLMX::AIVariable *pArguments;
};

// The readers every callback uses are inline, whatever the number of callbacks in a file: a number
// argument costs a load, a handle argument the table look-up or less. Other types take the general
// conversions.
inline NativeArgs::NativeArgs( int iArgumentCount, const VLMX::AIVariable *pFirst )
    : iCount((iArgumentCount > 0 && pFirst != nullptr) ? uint32_t(iArgumentCount) : 0), pArguments(pFirst)
{
    assert(IsOnMainThread());
}

// The float at byte 8 of a number value (the layout checked by VLMX::AIVariableLayout)
inline float NativeArgs::NumberPayload( const VLMX::AIVariable &v )
{
    float f;
    std::memcpy(&f, reinterpret_cast<const unsigned char *>(&v) + 8, sizeof f);
    return f;
}

[[gnu::always_inline]] inline float NativeArgs::ReadNumber( uint32_t k ) const
{
    const VLMX::AIVariable &v = Get(k);
    return v.IsNumber() ? NumberPayload(v) : v.GetNumberValue();
}

// One test per argument, unrolled
template<uint32_t n> [[gnu::always_inline]] inline bool NativeArgs::AreNumbers( uint32_t k ) const
{
    if (k + n > iCount) return false;
    return [&]<uint32_t... i>( std::integer_sequence<uint32_t, i...> ) { return (pArguments[k + i].IsNumber() && ...); }
           (std::make_integer_sequence<uint32_t, n>());
}

[[gnu::always_inline]] inline uint32_t NativeArgs::ReadIndex( uint32_t k ) const
{
    return uint32_t(uint64_t(ScriptAPIConversions::TruncateToInteger(ReadNumber(k))) & 0xFFFFFFFFu);
}

[[gnu::always_inline]] inline bool NativeArgs::ReadHandleEntry( uint32_t k, uint8_t &iKind, void *&pPointer ) const
{
    // The running game's table, as ScriptAPICall::ResolveHandle reads it: handle numbers are 32
    // bits wide, so a larger value (an address) never aliases an entry
    iKind = 0;
    pPointer = nullptr;
    const VLMX::AIVariable &v = Get(k);
    const uintptr_t h = reinterpret_cast<uintptr_t>(v.GetHandleValue());
    if (h == 0 || h > 0xFFFFFFFFu) return false;
    const Game *pGame = Kernel::GetInstance()->GetCurrentGame();
    AIStack *pStack = pGame ? pGame->GetAIStack() : nullptr;
    const AIStack::Handle *p = pStack ? pStack->GetTemporaryHandle(uint32_t(h)) : nullptr;
    if (p == nullptr) return false;
    iKind = uint8_t(p->iKind & 0xFFu);
    pPointer = p->pPointer;
    // Dead entries (kind 0, no pointer) name nothing
    return iKind != 0 && pPointer != nullptr;
}

[[gnu::always_inline]] inline void *NativeArgs::ReadHandle( uint32_t k, uint8_t iKind ) const
{
    // Server and session entries hold identifiers, never to be taken for addresses
    if (iKind == AIStack::kHandleServer || iKind == AIStack::kHandleSession || iKind >= kHandleKinds) return nullptr;
    // The handle resolved last for this kind, when nothing has changed since: a plug-in passes the
    // same few handles call after call
    ResolvedHandle &r = aResolvedHandles[iKind];
    const Game *pGame = Kernel::GetInstance()->GetCurrentGame();
    const uintptr_t h = reinterpret_cast<uintptr_t>(Get(k).GetHandleValue());
    // Only resolved numbers are kept (1 to 2^32 - 1): an equal one is one of them
    if (h == r.iHandle && pGame == r.pGame && AIStack::GetHandleGeneration() == r.iGeneration) return r.pPointer;
    uint8_t iFound;
    void *p;
    if (!ReadHandleEntry(k, iFound, p) || iFound != iKind) return nullptr;
    r = ResolvedHandle { h, pGame, AIStack::GetHandleGeneration(), p };
    return p;
}

}} // namespace Corvane::EngineCore
