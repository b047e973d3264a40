#pragma once
// Native callbacks called the way plug-in code calls them, in the headless world of the script
// tests: inside a real outermost AI call of the harness instance, with typed arguments and
// VLMX::kMaxResultCount result slots pre-filled with a canary that must survive past the count
// the callback returns.
//
//   NativeCallHarness w;
//   const auto r = w.CallNative(Callback, { Arg::Live(AIStack::kHandleObject), Arg::Number(2) });
//   r.sResults == "<h:2>, 1.5" && r.bCanaryKept
//
// Results print as ScriptWorld prints Lua values, read inside the call: nil, true, false, "%.9g"
// numbers, quoted texts, <s:null> for a string with a null text, <h:kind> for a handle that
// resolves (<h:none> when it does not), <t:N> for any other type byte.

#include "support/ScriptWorld.h"

#include "EngineCore/Vlmx/NativeCallback.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace VelmoTest {

class NativeCallHarness : public ScriptWorld
{
public:
    // One argument: a value, or a handle on the world's live object of a kind (made inside the call)
    struct Arg
    {
        static Arg  Nil         ( )                         { return Arg(); }
        static Arg  Number      ( float f )                 { Arg a; a.v.SetNumberValue(f); return a; }
        static Arg  Text        ( const char *p )           { Arg a; a.v.SetStringValue(p); return a; }
        static Arg  Boolean     ( bool b )                  { Arg a; a.v.SetBooleanValue(b); return a; }
        static Arg  Handle      ( uintptr_t h )             { Arg a; a.v.SetHandleValue(reinterpret_cast<const void *>(h)); return a; }
        static Arg  Live        ( uint8_t iKind )           { Arg a; a.iLiveKind = iKind; return a; }
        static Arg  Value       ( const VLMX::AIVariable &o ) { Arg a; a.v = o; return a; }

        VLMX::AIVariable v;
        uint8_t     iLiveKind   = 0;
    };

    struct Outcome
    {
        int         iReturned   = -1;                       // what the callback returned
        std::string sResults;                               // the returned results, printed inside the call
        bool        bCanaryKept = false;                    // every byte past the returned results untouched
        VLMX::AIVariable aResults[VLMX::kMaxResultCount];   // as written (pool texts valid until the next call)
    };

    static constexpr uint8_t kCanaryByte = 0xA5;

    // One outermost AI call that calls the callback once
    Outcome     CallNative      ( VLMX::NativeCallback pCallback, std::initializer_list<Arg> aArguments );
    // The same with the callback that the kernel's engine API object holds for "package.function";
    // an unknown name or an empty slot gives iReturned -1 and the results "<no callback>"
    Outcome     CallNative      ( const char *pName, std::initializer_list<Arg> aArguments );
    // One outermost AI call that runs the code (several callbacks, checks made inside the call)
    void        Within          ( const std::function<void( )> &f );
    // The callback that the kernel's engine API object holds for "package.function"; null for none
    static VLMX::NativeCallback Find( const char *pName );
    // Inside Within: one call of "package.function" with the values; the results it returned
    static std::vector<VLMX::AIVariable> Invoke( const char *pName, std::initializer_list<VLMX::AIVariable> aArguments );

    // Results printed as above; handles resolve in the running game's table at the time of the call
    static std::string Canonical( const VLMX::AIVariable *p, int n );
    static void FillCanary      ( VLMX::AIVariable *p, uint32_t n );
    static bool CanaryKept      ( const VLMX::AIVariable *p, uint32_t iFrom, uint32_t n );

private:
    static int  RunPending      ( lua_State *L );

    std::function<void( )> fPending;
};

} // namespace VelmoTest
