#pragma once
// One state of an AI model: its onEnter, onLoop and onLeave scripts, optional native procedures
// (native models) and a flag per callback whose body does nothing.

#include "EngineCore/HighLevel/AI/AILuaKey.h"
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/LowLevel/Core/Relocatable.h"
#include "EngineCore/Vlmx/AIModel.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class AIState
{
public:
    typedef VLMX::AIModel::Procedure NativeProc;
    enum Callback : uint8_t { kOnEnter = 0, kOnLoop = 1, kOnLeave = 2, kCallbackCount = 3 };

                AIState             ( )                             { }
               ~AIState             ( )                             { for (uint8_t i = 0; i < kCallbackCount; ++i) SetScript(i, nullptr); }
                AIState             ( const AIState & )             = delete;   // items are never copied whole
    AIState    &operator=           ( const AIState & )             = delete;

    // By callback (kOnEnter, kOnLoop, kOnLeave)
    Script     *GetScript           ( uint8_t i ) const             { return aScripts[i]; }
    void        SetScript           ( uint8_t i, Script *p )        { if (p) p->AddRef(); if (aScripts[i]) aScripts[i]->Release(); aScripts[i] = p; }
    NativeProc  GetNativeProc       ( uint8_t i ) const             { return aNativeProcs[i]; }
    void        SetNativeProc       ( uint8_t i, NativeProc p )     { aNativeProcs[i] = p; }
    bool        IsScriptEmpty       ( uint8_t i ) const             { return (iFlags >> i) & 1u; }
    void        SetScriptAsEmpty    ( uint8_t i, bool b )           { iFlags = uint8_t(b ? iFlags | (1u << i) : iFlags & ~(1u << i)); }
    uint8_t     GetFlags            ( ) const                       { return iFlags; }
    void        SetFlags            ( uint8_t i )                   { iFlags = i; }
    AILuaKey   &GetLuaKey           ( uint8_t i )                   { return aLuaKeys[i]; }     // the function name, interned by the AI stack
    const AILuaKey &GetLuaKey       ( uint8_t i ) const             { return aLuaKeys[i]; }

    Script     *GetOnEnterScript    ( ) const                       { return aScripts[kOnEnter]; }
    Script     *GetOnLoopScript     ( ) const                       { return aScripts[kOnLoop]; }
    Script     *GetOnLeaveScript    ( ) const                       { return aScripts[kOnLeave]; }
    void        SetOnEnterScript    ( Script *p )                   { SetScript(kOnEnter, p); }
    void        SetOnLoopScript     ( Script *p )                   { SetScript(kOnLoop, p); }
    void        SetOnLeaveScript    ( Script *p )                   { SetScript(kOnLeave, p); }
    NativeProc  GetOnEnterNativeProc( ) const                       { return aNativeProcs[kOnEnter]; }
    NativeProc  GetOnLoopNativeProc ( ) const                       { return aNativeProcs[kOnLoop]; }
    NativeProc  GetOnLeaveNativeProc( ) const                       { return aNativeProcs[kOnLeave]; }
    void        SetOnEnterNativeProc( NativeProc p )                { aNativeProcs[kOnEnter] = p; }
    void        SetOnLoopNativeProc ( NativeProc p )                { aNativeProcs[kOnLoop] = p; }
    void        SetOnLeaveNativeProc( NativeProc p )                { aNativeProcs[kOnLeave] = p; }
    bool        IsOnEnterScriptEmpty( ) const                       { return IsScriptEmpty(kOnEnter); }
    bool        IsOnLoopScriptEmpty ( ) const                       { return IsScriptEmpty(kOnLoop); }
    bool        IsOnLeaveScriptEmpty( ) const                       { return IsScriptEmpty(kOnLeave); }
    void        SetOnEnterScriptAsEmpty( bool b )                   { SetScriptAsEmpty(kOnEnter, b); }
    void        SetOnLoopScriptAsEmpty ( bool b )                   { SetScriptAsEmpty(kOnLoop, b); }
    void        SetOnLeaveScriptAsEmpty( bool b )                   { SetScriptAsEmpty(kOnLeave, b); }

private:
    Script     *aScripts[kCallbackCount]     = { };
    NativeProc  aNativeProcs[kCallbackCount] = { };
    uint8_t     iFlags              = 0;
    AILuaKey    aLuaKeys[kCallbackCount];
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::AIState);
