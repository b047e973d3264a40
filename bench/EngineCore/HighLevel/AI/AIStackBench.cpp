// The AI stack's Lua state: registering AI models (100 models of 30 scripts each) beside loading and
// running the same chunks the plain way, the full collections that registration runs after each
// model, and a table-churn script on the StringManager allocator beside Lua's default allocator.
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIPackage.h"
#include "EngineCore/HighLevel/AI/ScriptAPI.h"
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Together these give 3000 chunks; script s of model m sits at index m * kScripts + s in the flat
// list from ByteCodes.
constexpr int kModels = 100;
constexpr int kScripts = 30;

int Nothing( lua_State * ) { return 0; }

// The smallest API package the stack can load: one function that does nothing and no constants.
// GetFunctionAt can ignore its index because the count is 1. It returns the address of a member,
// so the package has to outlive whoever keeps that pointer; the benchmarks declare it before the
// ScriptAPI and the AIStack, and it is therefore destroyed after them.
class AIPackage : public ScriptAPIPackage
{
public:
    const char *GetName( ) const override { return "ai"; }
    uint32_t GetFunctionCount( ) const override { return 1; }
    uint32_t GetConstantCount( ) const override { return 0; }
    const ScriptAPIFunction *GetFunctionAt( uint32_t ) const override { return &oFunction; }
    const ScriptAPIConstant *GetConstantAt( uint32_t ) const override { return nullptr; }
    ScriptAPIFunction oFunction { "setget", Nothing, "", "", "", 0 };
};

// The chunk only defines a function as a field of the model's global table: ChunkText(2, 5) gives
// "function M2.f5 ( a, b )" with n = 5. Running it fails unless the table M2 already exists.
std::string ChunkText( int iModel, int iScript )
{
    const std::string sModel = "M" + std::to_string(iModel);
    return "function " + sModel + ".f" + std::to_string(iScript) + " ( a, b )\n"
           "    local t = { a, b, n = " + std::to_string(iScript) + " }\n"
           "    if a then return t.n + a end\n    return t\nend\n";
}

// lua_dump may hand over the byte code in several pieces, so each is appended; returning 0 tells
// it to go on.
int Writer( lua_State *, const void *p, size_t n, void *pOut )
{
    static_cast<std::string *>(pOut)->append(static_cast<const char *>(p), n);
    return 0;
}

// The byte code of every chunk, compiled once
const std::vector<std::string> &ByteCodes( )
{
    // Filled on the first call and reused afterwards, so compiling from source stays out of the
    // timings as long as a caller asks for the list before its timed loop or while timing is
    // paused.
    static std::vector<std::string> a;
    if (!a.empty()) return a;
    lua_State *L = luaL_newstate();
    for (int m = 0; m < kModels; ++m)
        for (int s = 0; s < kScripts; ++s)
        {
            const std::string sText = ChunkText(m, s);
            const std::string sName = "M" + std::to_string(m) + "_Function_f" + std::to_string(s);
            std::string sCode;
            luaL_loadbuffer(L, sText.data(), sText.size(), sName.c_str());
            lua_dump(L, Writer, &sCode);
            // lua_dump leaves the function on the stack; without this pop, 3000 of them would pile
            // up.
            lua_pop(L, 1);
            a.push_back(sCode);
        }
    lua_close(L);
    return a;
}

// Builds fresh models from the cached byte code. The caller receives one reference to each model
// and has to release it.
std::vector<AIModel *> MakeModels( )
{
    const std::vector<std::string> &aCodes = ByteCodes();
    std::vector<AIModel *> aModels;
    for (int m = 0; m < kModels; ++m)
    {
        AIModel *p = nullptr;
        AIModel::Create(&p);
        p->SetName(String(("M" + std::to_string(m)).c_str()));
        for (int s = 0; s < kScripts; ++s)
        {
            Script *pScript = nullptr;
            Script::Create(&pScript);
            Buffer b;
            const std::string &c = aCodes[size_t(m * kScripts + s)];
            b.AddData(uint32_t(c.size()), c.data());
            pScript->SetByteCode(b);
            p->AddEmptyFunction(String(("f" + std::to_string(s)).c_str()))->SetScript(pScript);
            // Gives up the reference from Create; from here the script belongs to the model's
            // function entry.
            pScript->Release();
        }
        aModels.push_back(p);
    }
    return aModels;
}

} // namespace

static void BM_AIStack_Register100Models( benchmark::State &oState )
{
    Log::Enable(false);
    AIPackage oPackage;
    ScriptAPI oAPI;
    // The package is registered before LoadScriptAPI, so that the API already contains it when the
    // stack loads it.
    oAPI.RegisterPackage(&oPackage);
    AIStack oStack;
    oStack.LoadScriptAPI(&oAPI);
    for (auto _ : oState)
    {
        oState.PauseTiming();
        // Each pass starts from a reinitialised state and new models, both prepared with the clock
        // stopped; only the RegisterAIModel loop is timed.
        oStack.Reinit();
        std::vector<AIModel *> aModels = MakeModels();
        oState.ResumeTiming();
        for (AIModel *p : aModels) oStack.RegisterAIModel(p);
        oState.PauseTiming();
        // Unregistering comes before the releases, so the stack does not still list models whose
        // last reference may be gone.
        oStack.UnregisterAllAIModels();
        for (AIModel *p : aModels) p->Release();
        oState.ResumeTiming();
    }
    Log::Enable(true);
}
BENCHMARK(BM_AIStack_Register100Models)->Unit(benchmark::kMillisecond);

// The full collections alone: two per model (dependencies, then the model) on a state that holds
// what the 100 models leave
static void BM_AIStack_FullCollectionsOf100Models( benchmark::State &oState )
{
    Log::Enable(false);
    AIPackage oPackage;
    ScriptAPI oAPI;
    oAPI.RegisterPackage(&oPackage);
    AIStack oStack;
    oStack.LoadScriptAPI(&oAPI);
    std::vector<AIModel *> aModels = MakeModels();
    // The models are registered once and stay registered during the loop, so each collection has
    // to walk the same live data.
    for (AIModel *p : aModels) oStack.RegisterAIModel(p);
    for (auto _ : oState)
        for (int i = 0; i < 2 * kModels; ++i) oStack.CallGC(true);
    oStack.UnregisterAllAIModels();
    for (AIModel *p : aModels) p->Release();
    Log::Enable(true);
}
BENCHMARK(BM_AIStack_FullCollectionsOf100Models)->Unit(benchmark::kMillisecond);

static void BM_AIStack_Baseline_LoadAndRunTheSameChunks( benchmark::State &oState )
{
    const std::vector<std::string> &aCodes = ByteCodes();
    for (auto _ : oState)
    {
        // Creating and closing the state are part of the timed work. No library is opened, since
        // the chunks use only tables and arithmetic.
        lua_State *L = luaL_newstate();
        for (int m = 0; m < kModels; ++m)
        {
            lua_newtable(L);
            // The table has to be global before the model's chunks run, because each one stores
            // its function in it.
            lua_setglobal(L, ("M" + std::to_string(m)).c_str());
            for (int s = 0; s < kScripts; ++s)
            {
                const std::string &c = aCodes[size_t(m * kScripts + s)];
                // luaL_loadbuffer recognises precompiled code, so nothing is parsed here. The call
                // asks for no results and leaves the stack level for the next chunk.
                if (luaL_loadbuffer(L, c.data(), c.size(), "chunk") == 0) lua_pcall(L, 0, 0, 0);
            }
        }
        lua_close(L);
    }
}
BENCHMARK(BM_AIStack_Baseline_LoadAndRunTheSameChunks)->Unit(benchmark::kMillisecond);

// Table churn: many short-lived tables and strings
static const char kChurn[] =
    "local keep = {}\n"
    "for i = 1, 20000 do\n"
    "  local t = { i, i + 1, name = 'n' .. i, sub = { x = i } }\n"
    "  if i % 100 == 0 then keep[#keep + 1] = t end\n"
    "end\n"
    "return #keep\n";

// Compiles and runs the script on each pass, so parsing is timed too. A run creates 40,000 small
// tables, two per step, and keeps every hundredth t, so it returns 200. That result is popped, and
// keep, being local to the chunk, becomes garbage for later collections. The length passed leaves
// out the string's closing zero byte.
static void RunChurn( benchmark::State &oState, lua_State *L )
{
    for (auto _ : oState)
    {
        luaL_loadbuffer(L, kChurn, sizeof(kChurn) - 1, "churn");
        lua_pcall(L, 0, 1, 0);
        lua_pop(L, 1);
    }
}

static void BM_AIStack_TableChurn( benchmark::State &oState )
{
    Log::Enable(false);
    AIStack oStack;
    // Uses the stack's own state without loading an API or models, so the allocator behind that
    // state is what the comparison exercises.
    RunChurn(oState, oStack.GetLuaState());
    Log::Enable(true);
}
BENCHMARK(BM_AIStack_TableChurn)->Unit(benchmark::kMillisecond);

static void BM_AIStack_Baseline_DefaultAllocatorTableChurn( benchmark::State &oState )
{
    // luaL_newstate installs the allocator built on realloc and free.
    lua_State *L = luaL_newstate();
    luaopen_base(L);
    RunChurn(oState, L);
    lua_close(L);
}
BENCHMARK(BM_AIStack_Baseline_DefaultAllocatorTableChurn)->Unit(benchmark::kMillisecond);
