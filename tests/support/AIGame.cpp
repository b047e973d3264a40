/*
 * Starts the kernel in client mode around an empty game, builds AI models in it from Lua text, and
 * evaluates expressions in the game's own Lua state. Handler and state bodies are wrapped as named
 * functions, turned into byte code by Compile and attached to their model. Scripts report through
 * the global T, whose list Trace returns and empties.
 */
#include "support/AIGame.h"
#include "EngineCore/HighLevel/AI/AIHandler.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIState.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"

#include <lua.hpp>

using namespace Corvane::EngineCore;

namespace VelmoTest {

namespace {

int Writer( lua_State *, const void *p, size_t n, void *pOut )
{
    // lua_dump may deliver the byte code in several pieces, so each is appended; returning 0 lets
    // the dump go on.
    static_cast<std::string *>(pOut)->append(static_cast<const char *>(p), n);
    return 0;
}

} // namespace

AIGame::AIGame( )
{
    Log::Enable(false);
    Kernel &k = *Kernel::GetInstance();
    k.Init(Kernel::kModeClient);
    pGame = k.pGameFactory->CreateEmptyGame();
    k.pCurrentGame = pGame;                             // the kernel takes the creation reference
    pStack = pGame->GetAIStack();
    // T stores strings, so T(nil) adds "nil" rather than a hole that would end the ipairs loop in
    // Trace.
    luaL_dostring(L(), "trace = { } function T ( s ) trace[#trace + 1] = tostring(s) end");
}

AIGame::~AIGame( )
{
    Kernel &k = *Kernel::GetInstance();
    for (AIModel *p : aModels) p->Release();            // instances and the stack hold their own
    k.Shutdown();
    Log::Enable(true);
}

lua_State *AIGame::L( ) const
{
    return pStack->GetLuaState();
}

Script *AIGame::Compile( const std::string &sText, const std::string &sChunk )
{
    // A throwaway state does the compiling, so the game's stack and globals stay untouched. The
    // caller owns the returned reference and must release it.
    lua_State *S = luaL_newstate();
    std::string sCode;
    if (luaL_loadbuffer(S, sText.data(), sText.size(), sChunk.c_str()) == 0) lua_dump(S, Writer, &sCode);
    lua_close(S);
    Script *p = nullptr;
    if (!Script::Create(&p)) return nullptr;
    Buffer b;
    b.AddData(uint32_t(sCode.size()), sCode.data());
    p->SetByteCode(b);
    return p;
}

AIModel *AIGame::Model( const char *pName )
{
    AIModel *p = static_cast<AIModel *>(Kernel::GetInstance()->pResourceFactory->CreatePersistantResource(Resource::kTypeAIModel, String(pName)));
    aModels.push_back(p);
    return p;
}

void AIGame::Handler( AIModel *p, const char *pName, const char *pParams, const std::string &sBody, bool bCustom )
{
    AIHandler *h = p->AddEmptyHandler(String(pName));
    h->SetAsCustom(bCustom);
    if (sBody.empty()) { h->SetAsEmpty(true); return; }
    // With Lua name M, handler onInit, parameter a and body T(a), the text is "function M.onInit (
    // a ) T(a) end".
    const std::string sText = std::string("function ") + p->GetLuaName().GetSafeBuffer() + "." + pName + " ( " + pParams + " ) " + sBody + " end";
    Script *s = Compile(sText, p->BuildScriptName("_Handler_", String(pName), nullptr).GetSafeBuffer());
    h->SetScript(s);
    s->Release();
}

void AIGame::State( AIModel *p, const char *pName, const std::string &sEnter, const std::string &sLoop, const std::string &sLeave )
{
    AIState *st = p->AddEmptyState(String(pName));
    const std::string aBodies[3] = { sEnter, sLoop, sLeave };
    const char *const aSuffixes[3] = { "_onEnter", "_onLoop", "_onLeave" };
    for (uint8_t i = 0; i < 3; ++i)
    {
        // Index 0 is enter, 1 loop, 2 leave; an empty body gets a flag and no script.
        if (aBodies[i].empty()) { st->SetScriptAsEmpty(i, true); continue; }
        const std::string sText = std::string("function ") + p->GetLuaName().GetSafeBuffer() + "." + pName + aSuffixes[i] + " ( ) " + aBodies[i] + " end";
        Script *s = Compile(sText, p->BuildScriptName("_State_", String(pName), aSuffixes[i]).GetSafeBuffer());
        st->SetScript(i, s);
        s->Release();
    }
}

void AIGame::Variable( AIModel *p, const char *pName, const AIVariable &v )
{
    p->AddEmptyVariable(String(pName))->GetValue() = v;
}

std::string AIGame::Eval( const std::string &sExpression )
{
    lua_State *S = L();
    // The saved top lets one call drop either the result or the error message, after the text is
    // copied out of Lua's memory.
    const int iTop = lua_gettop(S);
    std::string s = "return tostring(" + sExpression + ")";
    if (luaL_loadbuffer(S, s.data(), s.size(), "=eval") != 0 || lua_pcall(S, 0, 1, 0) != 0)
        s = std::string("error: ") + lua_tostring(S, -1);
    else
        s = lua_tostring(S, -1);
    lua_settop(S, iTop);
    return s;
}

std::string AIGame::Trace( )
{
    // Eval takes an expression, so the loop sits in a function called on the spot; T(1) then
    // T("b") gives "1 b".
    const std::string s = Eval("(function() local r = '' for i, v in ipairs(trace) do r = r .. (i > 1 and ' ' or '') .. v end return r end)()");
    luaL_dostring(L(), "trace = { }");
    // This clears the whole stack, including values a caller left there.
    lua_settop(L(), 0);
    return s;
}

} // namespace VelmoTest
