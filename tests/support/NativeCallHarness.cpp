/*
 * Runs native callbacks inside a script call and turns their results into text that tests can
 * compare. Within registers a small Lua function and calls it from a script; that function runs
 * the C++ code the harness holds, so handles are made and resolved while the call is active.
 * CallNative builds its arguments there, calls the callback once, and prints and checks the
 * results before the call ends. Invoke and MakeHandle open no call of their own and are meant for
 * code already running under Within. Result arrays are filled with a known byte beforehand, which
 * shows writes past the returned count.
 */
#include "support/NativeCallHarness.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/Native/NativeAPIRegistration.h"
#include "EngineCore/Vlmx/AINativeAPI.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/Kernel/Kernel.h"

#include <lua.hpp>

#include <cstdio>
#include <cstring>

using namespace Corvane::EngineCore;

namespace VelmoTest {

namespace {

// Lua calls RunPending as a plain function with no object, so Within leaves the harness here for
// it to find.
NativeCallHarness *pCurrentHarness = nullptr;

std::string Quote( const char *p )
{
    std::string s = "\"";
    for (; *p; ++p)
    {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') { s += '\\'; s += char(c); }
        else if (c < 0x20 || c >= 0x7F) { char a[8]; std::snprintf(a, sizeof a, "\\%03u", c); s += a; }
        else s += char(c);
    }
    return s + "\"";
}

} // namespace

// Fills whole slots, padding included, so that CanaryKept can compare raw bytes.
void NativeCallHarness::FillCanary( VLMX::AIVariable *p, uint32_t n )
{
    std::memset(static_cast<void *>(p), kCanaryByte, sizeof(VLMX::AIVariable) * n);
}

// Checks slots iFrom up to but not including n. When the two are equal the range is empty and the
// answer is true.
bool NativeCallHarness::CanaryKept( const VLMX::AIVariable *p, uint32_t iFrom, uint32_t n )
{
    const unsigned char *b = reinterpret_cast<const unsigned char *>(p);
    for (size_t i = size_t(iFrom) * sizeof(VLMX::AIVariable); i < size_t(n) * sizeof(VLMX::AIVariable); ++i)
        if (b[i] != kCanaryByte) return false;
    return true;
}

// Handles are looked up in the current game's table, so this must run while the call that made
// them is active. With no current game, each handle prints as <h:none>.
std::string NativeCallHarness::Canonical( const VLMX::AIVariable *p, int n )
{
    std::string s;
    const Game *g = Kernel::GetInstance()->GetCurrentGame();
    for (int i = 0; i < n; ++i)
    {
        if (i > 0) s += ", ";
        const VLMX::AIVariable &v = p[i];
        switch (v.GetType())
        {
            case VLMX::AIVariable::eTypeNil:        s += "nil"; break;
            case VLMX::AIVariable::eTypeBoolean:    s += v.GetBooleanValue() ? "true" : "false"; break;
            case VLMX::AIVariable::eTypeNumber:
            {
                char a[40];
                std::snprintf(a, sizeof a, "%.9g", double(v.GetNumberValue()));
                s += a;
                break;
            }
            case VLMX::AIVariable::eTypeString:
            {
                // A null text reads as "" through GetStringValue: told apart by the raw payload
                const char *t = nullptr;
                // Relies on AIVariable keeping its text pointer 8 bytes in; a change to that
                // layout must be followed here.
                std::memcpy(&t, reinterpret_cast<const unsigned char *>(&v) + 8, sizeof t);
                s += t ? Quote(t) : std::string("<s:null>");
                break;
            }
            case VLMX::AIVariable::eTypeHandle:
            {
                const uintptr_t h = reinterpret_cast<uintptr_t>(v.GetHandleValue());
                // The range test comes before the narrowing: a wider value would lose its upper
                // bits and could match another handle's number.
                const AIStack::Handle *e = (g && h <= 0xFFFFFFFFu) ? g->GetAIStack()->GetTemporaryHandle(uint32_t(h)) : nullptr;
                s += (e && e->pPointer) ? "<h:" + std::to_string(e->iKind & 0xFFu) + ">" : std::string("<h:none>");
                break;
            }
            default:                                s += "<t:" + std::to_string(v.GetType()) + ">"; break;
        }
    }
    return s;
}

int NativeCallHarness::RunPending( lua_State * )
{
    NativeCallHarness *h = pCurrentHarness;
    // An empty fPending makes the script function do nothing.
    if (h && h->fPending) h->fPending();
    return 0;
}

// The harness holds one function at a time, so calls must not be nested: an inner one would
// replace and then clear the outer one's function.
void NativeCallHarness::Within( const std::function<void( )> &f )
{
    pCurrentHarness = this;
    lua_register(L(), "__native", RunPending);
    fPending = f;
    Call("__native()");
    fPending = nullptr;
}

NativeCallHarness::Outcome NativeCallHarness::CallNative( VLMX::NativeCallback pCallback, const std::vector<Arg> &aArguments )
{
    Outcome o;
    // Filled before the call, so the slots hold the canary even if the callback is never reached;
    // iReturned then stays -1.
    FillCanary(o.aResults, VLMX::kMaxResultCount);
    Within([&]( )
    {
        std::vector<VLMX::AIVariable> a;
        for (const Arg &x : aArguments)
        {
            VLMX::AIVariable v = x.v;
            if (x.iLiveKind != 0)
            {
                // An explicit target wins over the world's live object of that kind. If neither
                // gives a pointer, the argument carries handle value 0.
                void *p = x.pTarget ? x.pTarget : LiveObject(x.iLiveKind);
                const uint32_t h = p ? pStack->CreateTemporaryHandle(x.iLiveKind, p, false) : 0;
                v.SetHandleValue(reinterpret_cast<const void *>(uintptr_t(h)));
            }
            a.push_back(v);
        }
        o.iReturned = pCallback(int(a.size()), a.data(), o.aResults);
        // A count outside the array is treated as 0 for printing and checking, while iReturned
        // keeps the raw value. For a count of 2, slots 0 and 1 are printed and the rest must still
        // hold the canary.
        const int n = (o.iReturned >= 0 && o.iReturned <= int(VLMX::kMaxResultCount)) ? o.iReturned : 0;
        o.sResults = Canonical(o.aResults, n);
        o.bCanaryKept = CanaryKept(o.aResults, uint32_t(n), VLMX::kMaxResultCount);
    });
    return o;
}

VLMX::NativeCallback NativeCallHarness::Find( const char *pName )
{
    const uint32_t iSlot = NativeAPIRegistration::FindSlotByName(pName);
    const AINativeAPI *pAPI = Kernel::GetInstance()->GetAINativeAPI();
    // The slot number is checked before it indexes the table, so a name without a valid slot gives
    // null, as an empty slot does.
    return (pAPI && iSlot < VLMX::AIEngineAPI::kSlotCount) ? pAPI->aSlots[iSlot] : nullptr;
}

NativeCallHarness::Outcome NativeCallHarness::CallNative( const char *pName, const std::vector<Arg> &aArguments )
{
    const VLMX::NativeCallback p = Find(pName);
    if (p == nullptr)
    {
        Outcome o;
        o.iReturned = -1;
        o.sResults = "<no callback>";
        return o;
    }
    return CallNative(p, aArguments);
}

// Gives the callback room for the maximum number of results, then trims to the returned count. A
// missing callback or a count out of range gives an empty list, the same as a callback that
// returns nothing.
std::vector<VLMX::AIVariable> NativeCallHarness::Invoke( const char *pName, std::initializer_list<VLMX::AIVariable> aArguments )
{
    const VLMX::NativeCallback p = Find(pName);
    std::vector<VLMX::AIVariable> a(aArguments), r(VLMX::kMaxResultCount);
    const int n = p ? p(int(a.size()), a.data(), r.data()) : 0;
    r.resize((n >= 0 && n <= int(VLMX::kMaxResultCount)) ? size_t(n) : 0);
    return r;
}

std::string NativeCallHarness::Invoke( const char *pName, const std::vector<VLMX::AIVariable> &aArgs )
{
    const uint32_t iSlot = NativeAPIRegistration::FindSlotByName(pName);
    const AINativeAPI *pAPI = Kernel::GetInstance()->GetAINativeAPI();
    const VLMX::NativeCallback p = (pAPI && iSlot < VLMX::AIEngineAPI::kSlotCount) ? pAPI->aSlots[iSlot] : nullptr;
    if (p == nullptr) return "<no callback>";
    // Refilled on each call, so values left by the previous one cannot pass for new results.
    FillCanary(aInvoked, VLMX::kMaxResultCount);
    const int n = p(int(aArgs.size()), aArgs.data(), aInvoked);
    // The count is tested first, so only one that fits the array reaches the canary check and
    // Canonical.
    if (n < 0 || n > int(VLMX::kMaxResultCount) || !CanaryKept(aInvoked, uint32_t(n), VLMX::kMaxResultCount)) return "<results overrun>";
    return Canonical(aInvoked, n);
}

// The handle is a temporary one, so make it inside the call that uses it. A null p gives handle
// value 0 without creating an entry.
VLMX::AIVariable NativeCallHarness::MakeHandle( uint8_t iKind, void *p )
{
    const uint32_t h = p ? pStack->CreateTemporaryHandle(iKind, p, false) : 0;
    VLMX::AIVariable v;
    v.SetHandleValue(reinterpret_cast<const void *>(uintptr_t(h)));
    return v;
}

} // namespace VelmoTest
