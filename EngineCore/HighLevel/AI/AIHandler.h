/*
 * Holds what the engine needs to dispatch one event of an AI model. The script is a counted
 * reference that SetScript swaps and the destructor drops, so a handler keeps its script alive for
 * as long as it points to it. The flags let AIInstance pass over a handler without entering Lua,
 * and the Lua key is what it hands to the AI stack to reach the compiled function without a search
 * by name.
 */
#pragma once
// One event handler of an AI model: its script, an optional native procedure (native models) and
// its flags (protected, custom event, empty body).

#include "EngineCore/HighLevel/AI/AILuaKey.h"
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/LowLevel/Core/Relocatable.h"
#include "EngineCore/Vlmx/AIModel.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class AIHandler
{
public:
    typedef VLMX::AIModel::Procedure NativeProc;
    static constexpr uint8_t kFlagProtected = 0x01;
    static constexpr uint8_t kFlagCustom    = 0x02;                 // answers an event of the game's own
    static constexpr uint8_t kFlagEmpty     = 0x04;                 // the body does nothing

                AIHandler           ( )                             { }
               ~AIHandler           ( )                             { SetScript(nullptr); }
                AIHandler           ( const AIHandler & )           = delete;   // items are never copied whole
    AIHandler  &operator=           ( const AIHandler & )           = delete;

    Script     *GetScript           ( ) const                       { return pScript; }
    // The new script is referenced before the old one is released, so setting the script already
    // held cannot drop its last reference on the way. Null just releases.
    void        SetScript           ( Script *p )                   { if (p) p->AddRef(); if (pScript) pScript->Release(); pScript = p; }
    NativeProc  GetNativeProc       ( ) const                       { return pNativeProc; }
    void        SetNativeProc       ( NativeProc p )                { pNativeProc = p; }
    uint8_t     GetFlags            ( ) const                       { return iFlags; }
    // Replaces the whole set, unlike SetAsCustom and SetAsEmpty, which change one bit and keep the
    // others.
    void        SetFlags            ( uint8_t i )                   { iFlags = i; }
    bool        IsProtected         ( ) const                       { return (iFlags & kFlagProtected) != 0; }
    bool        IsCustom            ( ) const                       { return (iFlags & kFlagCustom) != 0; }
    void        SetAsCustom         ( bool b )                      { SetFlag(kFlagCustom, b); }
    bool        IsEmpty             ( ) const                       { return (iFlags & kFlagEmpty) != 0; }
    void        SetAsEmpty          ( bool b )                      { SetFlag(kFlagEmpty, b); }
    AILuaKey   &GetLuaKey           ( )                             { return oLuaKey; }         // the name interned by the AI stack
    const AILuaKey &GetLuaKey       ( ) const                       { return oLuaKey; }

private:
    // The operands are promoted to int, so the result is narrowed back to a byte. With flags 0x05,
    // setting kFlagCustom gives 0x07; clearing kFlagEmpty then gives 0x03.
    void        SetFlag             ( uint8_t f, bool b )           { iFlags = uint8_t(b ? iFlags | f : iFlags & ~f); }

    Script     *pScript             = nullptr;
    NativeProc  pNativeProc         = nullptr;
    uint8_t     iFlags              = 0;
    AILuaKey    oLuaKey;
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::AIHandler);
