// Package xml in the script test world, one run each: xml.getElementName from a Lua loop of
// 1,000,000 calls against a raw lua_CFunction doing the same resolve and push (target: at most
// 2x); xml.createFromString of a 1 MiB document against XMLObject::CreateFromString from C++
// (1.1x); xml.toString of its root against XMLNode::GetXML from C++ (1.2x). Each of these four
// cases does its operation once before the clock: the first 1 MiB parse or write in the process
// grows the shared node store and string pools, which would otherwise be charged to whichever
// case happens to run first.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Xml/XMLObject.h"
#include "support/ScriptWorld.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <string>

using namespace Corvane::EngineCore;

namespace {

VelmoTest::ScriptWorld &World( )
{
    static VelmoTest::ScriptWorld w;
    return w;
}

int RawGetElementName( lua_State *L )
{
    const AIStack::Handle *e = lua_islightuserdata(L, 1)
        ? World().pStack->GetTemporaryHandle(uint32_t(reinterpret_cast<uintptr_t>(lua_touserdata(L, 1)))) : nullptr;
    const XMLNode *p = (e && (e->iKind & 0xFF) == AIStack::kHandleXMLElement) ? static_cast<const XMLNode *>(e->pPointer) : nullptr;
    lua_pushstring(L, p ? p->GetName().GetSafeBuffer() : "");
    return 1;
}

// About 1 MiB: records with attributes, values and nested elements
const std::string &Document( )
{
    static std::string s;
    if (s.empty())
    {
        s = "<list>";
        for (int i = 0; s.size() < (1u << 20) - 64; ++i)
            s += "<item id=\"" + std::to_string(i) + "\" kind=\"a&amp;b\"><name>entry " + std::to_string(i) + "</name><v>1.5</v></item>";
        s += "</list>";
    }
    return s;
}

void NameLoop( benchmark::State &s, lua_CFunction pRaw )
{
    VelmoTest::ScriptWorld &w = World();
    lua_State *L = w.L();
    XMLObject oDoc;
    oDoc.CreateFromString("<root><child/></root>");
    const std::string sChunk = "local f, h = ... for i = 1, 1000000 do f(h) end";
    if (luaL_loadbuffer(L, sChunk.c_str(), sChunk.size(), "loop") != 0) { s.SkipWithError("chunk"); return; }
    const int iChunk = lua_gettop(L);
    if (pRaw) lua_pushcfunction(L, pRaw);
    else { lua_getglobal(L, "xml"); lua_getfield(L, -1, "getElementName"); lua_remove(L, -2); }
    const int iFunction = lua_gettop(L);
    const uint32_t h = w.pStack->CreateTemporaryHandle(AIStack::kHandleXMLElement, oDoc.GetDocument().RootElement(), false);
    for (auto _ : s)
    {
        lua_pushvalue(L, iChunk);
        lua_pushvalue(L, iFunction);
        lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(h)));
        lua_call(L, 2, 0);
    }
    lua_settop(L, 0);
    w.pStack->Reset();
}

// One script call on a document handle; the document text is global T
void ScriptCall( benchmark::State &s, const char *pCall, bool bParsedFirst )
{
    VelmoTest::ScriptWorld &w = World();
    lua_State *L = w.L();
    XMLObject oDoc;
    if (bParsedFirst) oDoc.CreateFromString(Document().c_str());
    lua_pushlstring(L, Document().data(), Document().size());
    lua_setglobal(L, "T");
    const std::string sChunk = std::string("local x = ... ") + pCall;
    if (luaL_loadbuffer(L, sChunk.c_str(), sChunk.size(), "call") != 0) { s.SkipWithError("chunk"); return; }
    const int iChunk = lua_gettop(L);
    const uint32_t h = w.pStack->CreateTemporaryHandle(AIStack::kHandleXMLObject, &oDoc, false);
    auto Call = [&]
    {
        lua_pushvalue(L, iChunk);
        lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(h)));
        lua_call(L, 1, 0);
    };
    Call();                                 // warm-up outside the clock, as for the baselines
    for (auto _ : s) Call();
    lua_settop(L, 0);
    w.pStack->Reset();
}

void BM_GetElementName_Script( benchmark::State &s )       { NameLoop(s, nullptr); }
void BM_GetElementName_RawBaseline( benchmark::State &s )  { NameLoop(s, RawGetElementName); }
void BM_CreateFromString_Script( benchmark::State &s )     { ScriptCall(s, "xml.createFromString(x, T)", false); }
void BM_ToString_Script( benchmark::State &s )             { ScriptCall(s, "xml.toString(xml.getRootElement(x))", true); }

void BM_CreateFromString_Baseline( benchmark::State &s )
{
    XMLObject oDoc;
    oDoc.CreateFromString(Document().c_str());      // warm-up outside the clock
    for (auto _ : s) benchmark::DoNotOptimize(oDoc.CreateFromString(Document().c_str()));
}

void BM_ToString_Baseline( benchmark::State &s )
{
    XMLObject oDoc;
    oDoc.CreateFromString(Document().c_str());
    benchmark::DoNotOptimize(oDoc.GetDocument().RootElement()->GetXML(nullptr));   // warm-up
    for (auto _ : s) benchmark::DoNotOptimize(oDoc.GetDocument().RootElement()->GetXML(nullptr));
}

} // namespace

BENCHMARK(BM_GetElementName_Script)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GetElementName_RawBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CreateFromString_Script)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CreateFromString_Baseline)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ToString_Script)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ToString_Baseline)->Unit(benchmark::kMillisecond)->Iterations(5);
