// Packages system and server in the script test world, one run each: system.getClientType and
// server.getSessionCount from a Lua loop of 1,000,000 calls against raw lua_CFunctions doing the
// same work and push (target: at most 2x); system.findFiles on a folder of 1,000 files against an
// opendir, readdir and fnmatch loop filling the same table from C++ (1.5x), also sorted as the
// package sorts.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/Kernel/Kernel.h"
#include "support/ScriptWorld.h"
#include "support/TempTree.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <strings.h>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Fixture shared by the cases of this file. Members are built in declaration order, so w exists
// before oTree and oTable and is destroyed after them, and both bodies below run while all three
// are alive.
struct Setting
{
    VelmoTest::ScriptWorld w;
    VelmoTest::TempTree oTree;
    AIVariable oTable;

    Setting( )
    {
        // The names run from f0.txt to f999.txt; other.dat is there for the pattern to reject, so
        // a correct listing holds exactly 1,000 names.
        for (int i = 0; i < 1000; ++i) oTree.AddFile("files/f" + std::to_string(i) + ".txt", "");
        oTree.AddFile("files/other.dat", "");
        Kernel &k = *Kernel::GetInstance();
        k.SetWorkPath(String(oTree.Root().c_str()));
        Kernel::NetworkInfos &n = *k.GetNetworkInfos();
        n.aServers.AddEmpty(7);
        // Server 7 gets sessions 10, 20 and 30, so a count on it gives 3. It must also be the
        // current server, because RawGetSessionCount answers 0 for others.
        for (uint32_t i = 1; i <= 3; ++i) n.aServers.Get(7)->aSessions.AddEmpty(i * 10);
        n.iCurrentServer = 7;
        // FindFilesBaseline dereferences GetTableValue() without a test, so the variable has to be
        // a table from here on.
        oTable.SetType(AIVariable::eTypeTable);
    }
    ~Setting( )
    {
        Kernel &k = *Kernel::GetInstance();
        k.SetWorkPath(String());
        k.GetNetworkInfos()->aServers.RemoveAll();
        k.GetNetworkInfos()->iCurrentServer = 0;
    }
};

// Built on first use. Loop and FindFilesBaseline call it ahead of their timed loops, so creating
// the files is not measured.
Setting &World( )
{
    static Setting s;
    return s;
}

int RawGetClientType( lua_State *L )
{
    const Kernel *k = Kernel::GetInstance();
    // Authoring mode is tested first and wins: an embedded client in that mode gives 2, not 1.
    const uint32_t i = k->GetMode() == Kernel::kModeAuthoring ? 2u : (k->GetClientType() == Kernel::kClientTypeEmbedded ? 1u : 0u);
    lua_pushnumber(L, lua_Number(float(i)));
    return 1;
}

int RawGetSessionCount( lua_State *L )
{
    const AIStack::Handle *e = lua_islightuserdata(L, 1)
        ? World().w.pStack->GetTemporaryHandle(uint32_t(reinterpret_cast<uintptr_t>(lua_touserdata(L, 1)))) : nullptr;
    // The kind is the low byte of iKind. For a server handle pPointer carries the server's number
    // itself, here 7, and is not an address to follow.
    const uintptr_t iServer = (e && (e->iKind & 0xFF) == AIStack::kHandleServer) ? reinterpret_cast<uintptr_t>(e->pPointer) : 0;
    const Kernel::NetworkInfos &n = *Kernel::GetInstance()->GetNetworkInfos();
    // The test for a nonzero current server comes first because an unresolved handle leaves
    // iServer at 0, which would otherwise match "no current server".
    const Kernel::ServerInfos *p = (n.iCurrentServer && iServer == n.iCurrentServer) ? n.aServers.Get(n.iCurrentServer) : nullptr;
    lua_pushnumber(L, lua_Number(float(p ? p->aSessions.GetCount() : 0u)));
    return 1;
}

// pCall uses f (the function), h (a handle of the kind) and D (the folder of files)
void Loop( benchmark::State &s, const char *pPackage, const char *pFunction, lua_CFunction pRaw, uint8_t iKind, void *pPointer,
           const char *pCall, int iCalls )
{
    Setting &o = World();
    lua_State *L = o.w.L();
    // For getSessionCount this gives "local f, h, D = ... for i = 1, 1000000 do f(h) end". Holding
    // the function in a local keeps global and field lookups out of the measured loop.
    const std::string sChunk = "local f, h, D = ... for i = 1, " + std::to_string(iCalls) + " do " + pCall + " end";
    if (luaL_loadbuffer(L, sChunk.c_str(), sChunk.size(), "loop") != 0) { s.SkipWithError("chunk"); return; }
    const int iChunk = lua_gettop(L);
    // Either branch leaves just the function above the chunk; lua_remove drops the package table
    // from under it.
    if (pRaw) lua_pushcfunction(L, pRaw);
    else { lua_getglobal(L, pPackage); lua_getfield(L, -1, pFunction); lua_remove(L, -2); }
    const int iFunction = lua_gettop(L);
    // A name the package lacks comes back as nil. It is caught here because lua_call below is
    // unprotected.
    if (!lua_isfunction(L, iFunction)) { s.SkipWithError("not registered"); lua_settop(L, 0); return; }
    const uint32_t h = o.w.pStack->CreateTemporaryHandle(iKind, pPointer, false);
    const std::string sFolder = o.oTree.Path("files");
    for (auto _ : s)
    {
        // lua_call pops the function and its arguments, so copies are pushed and the originals
        // stay in their slots for the next iteration.
        lua_pushvalue(L, iChunk);
        lua_pushvalue(L, iFunction);
        lua_pushlightuserdata(L, reinterpret_cast<void *>(uintptr_t(h)));
        lua_pushstring(L, sFolder.c_str());
        lua_call(L, 3, 0);
        if (AIVariable::TableType *t = o.oTable.GetTableValue())
        {
            // Only the findFiles case fills the table. The count check and the emptying are timed,
            // as they are in FindFilesBaseline.
            if (iKind == AIStack::kHandleTable && t->GetCount() != 1000) { s.SkipWithError("not 1,000 names"); break; }
            t->RemoveAll(false, true);
        }
    }
    // The Lua state is shared, so the stack is cleared for the next case. The handle is given up
    // only now, after its last use.
    lua_settop(L, 0);
    o.w.pStack->Reset();
}

void *Server( )                                             { return reinterpret_cast<void *>(uintptr_t(7)); }

// f() takes no arguments; the object handle only fills Loop's parameters.
void BM_GetClientType_Script( benchmark::State &s )         { Loop(s, "system", "getClientType", nullptr, AIStack::kHandleObject, World().w.pObject, "f()", 1000000); }
void BM_GetClientType_RawBaseline( benchmark::State &s )    { Loop(s, nullptr, nullptr, RawGetClientType, AIStack::kHandleObject, World().w.pObject, "f()", 1000000); }
void BM_GetSessionCount_Script( benchmark::State &s )       { Loop(s, "server", "getSessionCount", nullptr, AIStack::kHandleServer, Server(), "f(h)", 1000000); }
void BM_GetSessionCount_RawBaseline( benchmark::State &s )  { Loop(s, nullptr, nullptr, RawGetSessionCount, AIStack::kHandleServer, Server(), "f(h)", 1000000); }
void BM_FindFiles_Script( benchmark::State &s )
{
    // One call per iteration, since a single call already lists the whole folder. The handle
    // refers to the same table that Loop checks and empties.
    Loop(s, "system", "findFiles", nullptr, AIStack::kHandleTable, World().oTable.GetTableValue(), "f(h, D, '*.txt')", 1);
}

// The same listing from C++: the names of the plain files that match, into the same table, in
// the package's order (case-insensitive, then bytewise) when bSorted
void FindFilesBaseline( benchmark::State &s, bool bSorted )
{
    Setting &o = World();
    const std::string sFolder = o.oTree.Path("files");
    AIVariable::TableType &t = *o.oTable.GetTableValue();
    // Kept outside the loop so that clear() retains the capacity and later iterations don't grow
    // it again.
    std::vector<std::string> a;
    for (auto _ : s)
    {
        DIR *d = opendir(sFolder.c_str());
        if (d == nullptr) { s.SkipWithError("opendir"); return; }
        a.clear();
        while (const dirent *e = readdir(d))
        {
            // The name test goes first, so ".", ".." and other.dat are dropped before their type
            // is looked at.
            if (fnmatch("*.txt", e->d_name, 0) != 0) continue;
            struct stat st;
            // stat is paid for only when the file system reports no type (DT_UNKNOWN). An entry
            // reported as a link or folder is skipped without it.
            if (e->d_type != DT_REG && (e->d_type != DT_UNKNOWN || stat((sFolder + "/" + e->d_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)))
                continue;
            // Copied at once, because the next readdir may overwrite the entry.
            a.emplace_back(e->d_name);
        }
        closedir(d);
        if (bSorted)
            std::sort(a.begin(), a.end(), []( const std::string &x, const std::string &y )
            {
                // Digits compare as characters, so f10.txt sorts before f2.txt. Names equal but
                // for case fall back to bytes, which puts A.txt before a.txt.
                const int c = strcasecmp(x.c_str(), y.c_str());
                return c != 0 ? c < 0 : x < y;
            });
        for (const std::string &n : a)
        {
            // A failed add drops the name; the count check below then reports it.
            const uint32_t i = t.AddEmpty(1, true);
            if (i != AIVariable::TableType::kInvalidIndex) t[i].SetStringValue(String(n.c_str()));
        }
        if (t.GetCount() != 1000) { s.SkipWithError("not 1,000 names"); break; }
        t.RemoveAll(false, true);
    }
}

void BM_FindFiles_Baseline( benchmark::State &s )           { FindFilesBaseline(s, false); }
void BM_FindFiles_SortedBaseline( benchmark::State &s )     { FindFilesBaseline(s, true); }

} // namespace

// One iteration is 1,000,000 calls, so the milliseconds shown read directly as nanoseconds per
// call: 80 ms means 80 ns.
BENCHMARK(BM_GetClientType_Script)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetClientType_RawBaseline)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetSessionCount_Script)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetSessionCount_RawBaseline)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindFiles_Script)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindFiles_Baseline)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindFiles_SortedBaseline)->Iterations(200)->Unit(benchmark::kMillisecond);
