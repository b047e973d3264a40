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
        static Arg  Target      ( uint8_t iKind, void *p )  { Arg a; a.iLiveKind = iKind; a.pTarget = p; return a; }  // a handle on p, made inside the call

        VLMX::AIVariable v;
        uint8_t     iLiveKind   = 0;
        void       *pTarget     = nullptr;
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
    Outcome     CallNative      ( VLMX::NativeCallback pCallback, const std::vector<Arg> &aArguments );
    // The same with the callback that the kernel's engine API object holds for "package.function";
    // an unknown name or an empty slot gives iReturned -1 and the results "<no callback>"
    Outcome     CallNative      ( const char *pName, const std::vector<Arg> &aArguments );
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

    // Inside Within: the callback of "package.function" on the values, its results written to
    // aInvoked (canary-filled first) and printed; "<no callback>" when empty, "<results overrun>"
    std::string Invoke          ( const char *pName, const std::vector<VLMX::AIVariable> &aArgs );
    // Inside Within: a new handle value on p (an object of the world, a made object, ...)
    VLMX::AIVariable MakeHandle ( uint8_t iKind, void *p );

    VLMX::AIVariable aInvoked[VLMX::kMaxResultCount];           // the results of the last Invoke

private:
    static int  RunPending      ( lua_State *L );

    std::function<void( )> fPending;
};

} // namespace VelmoTest
