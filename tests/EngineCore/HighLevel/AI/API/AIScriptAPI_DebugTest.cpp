// Package "debug" through the Lua harness, on the null device with the recording journal attached:
// statistics come from the device's frame counters, which the fixture sets.
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "support/GFXRecordingDevice.h"
#include "support/ScriptHarness.h"

#include <lua.hpp>

#include <algorithm>
#include <memory>

using namespace Corvane::EngineCore;
using VelmoTest::ScriptCase;
using VelmoTest::ScriptCaseTest;

namespace {

// Runs the debug package's functions from Lua and compares their results with numbers planted in
// the device beforehand. For each script world, Prepare creates the journal, fills the frame
// counters and registers two probe functions, through which scripts see effects that the package
// itself does not return. The probes are plain C callbacks, so they reach the journal through the
// file-wide pJournal, which is set from Prepare to Finish. Two further tests use the world
// directly, for the log output and for a call made without a current game.
struct DeviceCounters : GFXDevice
{
    // Naming the arrays through the derived class gives access to protected members, yet the
    // pointers keep the type of the class that declares them. Set can therefore apply them to a
    // plain GFXDevice without a cast.
    static constexpr auto pCounts = &DeviceCounters::aFrameCounts;
    static constexpr auto pTimes = &DeviceCounters::aFrameTimes;
    // The counts all differ, so a getter that reads the wrong slot shows up. 4294967295 is the
    // largest 32-bit unsigned value: read as signed it would be -1, and as a float it rounds to
    // 4294967296, which the statistics case expects. The times 0.5 and 0.25 are exact in binary.
    static void Set( GFXDevice &d )
    {
        (d.*pCounts)[kStatLastDrawCalls] = 7;
        (d.*pCounts)[kStatLastTriangles] = 4294967295u;
        (d.*pCounts)[kStatLastVertices] = 3;
        (d.*pCounts)[kStatLastCompiledShaders] = 2;
        (d.*pCounts)[kStatLastLinkedShaders] = 1;
        (d.*pTimes)[kStatLastCompileTime] = 0.5f;
        (d.*pTimes)[kStatLastLinkTime] = 0.25f;
    }
};

// Not owned; the fixture's oJournal holds the object. While this is null, Journal answers 0.
GFXRecordingDevice *pJournal = nullptr;

// __journal(name): how many times the device was called by that name since the last ask
int Journal( lua_State *L )
{
    const size_t n = pJournal ? pJournal->Count(lua_tostring(L, 1)) : 0;
    // Clear takes no name, so asking about one call also forgets the counts of the others.
    if (pJournal) pJournal->Clear();
    lua_pushnumber(L, lua_Number(n));
    return 1;
}

// __occlusion(): whether the main renderer draws its occlusion volumes (false without one)
int Occlusion( lua_State *L )
{
    const Renderer *r = Kernel::GetInstance()->pMainRenderer;
    // The tests run left to right, each guarding the next dereference. A false result does not
    // tell a missing renderer from a switched-off display.
    lua_pushboolean(L, r && r->GetOcclusionManager() && r->GetOcclusionManager()->IsDebugDrawEnabled());
    return 1;
}

class DebugTest : public ScriptCaseTest
{
protected:
    void Prepare( VelmoTest::ScriptWorld &w ) override
    {
        oJournal = std::make_unique<GFXRecordingDevice>();
        pJournal = oJournal.get();
        DeviceCounters::Set(*Kernel::GetInstance()->pGFXDevice);
        // Globals belong to one Lua state, so both probes are registered again for each world.
        lua_register(w.L(), "__journal", Journal);
        lua_register(w.L(), "__occlusion", Occlusion);
    }
    void Finish( VelmoTest::ScriptWorld & ) override
    {
        // Cleared before the journal is destroyed, so the pointer never refers to a dead object.
        pJournal = nullptr;
        oJournal.reset();
    }
    std::unique_ptr<GFXRecordingDevice> oJournal;
};

// In the filter case '1' and 1.9 both select filter 1, and the value follows Lua truth: 'x' and 0
// switch on, a missing value switches off. The case that runs a frame checks only the type of the
// draw call count, not the planted 7.
const ScriptCase aCases[] = {
    { "StatisticsAreTheDevicesLastFrameCounts", "", 0,
      "return debug.getLastFrameTotalDrawCalls(), debug.getLastFrameTotalTriangles(), debug.getLastFrameTotalVertices(), "
      "debug.getLastFrameTotalCompiledShaders(), debug.getLastFrameTotalLinkedShaders(), "
      "debug.getLastFrameTotalShaderCompileTime(), debug.getLastFrameTotalShaderLinkTime(), debug.getLastFrameTotalTriangles() == 4294967296",
      "7, 4.2949673e+09, 3, 2, 1, 0.5, 0.25, true", "" },
    { "MemoryCountsAreUnsignedBytes", "", 0,
      "local t, g = debug.getTotalMemoryUsed(), debug.getGraphicMemoryUsed() return t > 0, g >= 0, t % 1 == 0",
      "true, true, true", "" },
    { "DrawLineDoesNothing", "", 0,
      "return select('#', debug.drawLine(1, 2, 3, 4, 5, 6, 7, 8, 9, 10)), select('#', debug.drawLine()), __journal('DrawLine')",
      "0, 0, 0", "" },
    { "OcclusionVolumesFollowTheFilter", "", 0,
      "local r = { } debug.setDisplayFilter(1, 'x') r[1] = __occlusion() debug.setDisplayFilter(1, false) r[2] = __occlusion() "
      "debug.setDisplayFilter(2, true) r[3] = __occlusion() debug.setDisplayFilter('1', 0) r[4] = __occlusion() "
      "debug.setDisplayFilter(1) r[5] = __occlusion() debug.setDisplayFilter(1.9, true) r[6] = __occlusion() "
      "debug.setDisplayFilter(4294967297, false) r[7] = __occlusion() "       // 2^32 as a float: filter 0, nothing changes
      "return r[1], r[2], r[3], r[4], r[5], r[6], r[7], debug.kDisplayFilterOcclusionVolumes",
      "true, false, false, true, false, true, true, 1", "" },
    { "AnotherFilterMakesNoRenderer", "", 0,
      "debug.setDisplayFilter(2, true) debug.setDisplayFilter(0, true) debug.setDisplayFilter(-1, true) return __occlusion()",
      "false", "" },
    { "DestroyAllShadersEmptiesTheProgramCaches", "", 0,
      "debug.destroyAllShaders() return __journal('ReloadShaders'), debug.getCompiledShaderList(), debug.getFailedToCompileShaderList()",
      "1, \"\", \"\"", "" },
    { "AFrameAfterDestroyingTheProgramsDraws", "debug.destroyAllShaders()", 1,
      "return type(debug.getLastFrameTotalDrawCalls()), debug.getCompiledShaderList()", "\"number\", \"\"", "" },
    { "ProgramListsTakeAnyText", "", 0,
      "debug.compileShaderList(__text(1048576)) debug.compileShaderList() debug.compileShaderList(42) "
      "return debug.getEstimatedShaderVariations(''), debug.getEstimatedShaderVariations(), type(debug.getEstimatedShaderVariations(__text(1048576)))",
      "\"\", \"\", \"string\"", "" },
};

} // namespace

VELMO_SCRIPT_CASES(DebugTest, Debug, aCases)

TEST_F(DebugTest, DumpsListTheLoadedResourcesAndModels)
{
    // Discards what was logged before the call, so the second TakeLog holds the dumps' own lines.
    w->TakeLog();
    EXPECT_EQ(w->Call("debug.dumpLoadedResources() debug.dumpLoadedModels()"), "");
    const std::vector<std::string> aLog = w->TakeLog();
    EXPECT_NE(std::find(aLog.begin(), aLog.end(), "message 1 Dumping Resource Factory :"), aLog.end());
    EXPECT_GT(aLog.size(), 3u);
}

// The game pointer is global state, so it is put back before the first expectation, and the
// results wait in locals until then.
TEST_F(DebugTest, CountsNeedNoRunningGame)
{
    Kernel &k = *Kernel::GetInstance();
    lua_State *L = w->L();
    Game *pGame = k.pCurrentGame;
    k.pCurrentGame = nullptr;
    lua_getglobal(L, "debug");
    lua_getfield(L, -1, "getLastFrameTotalDrawCalls");
    // The protected call returns an error as a status instead of unwinding past the line that
    // restores the game.
    const int iStatus = lua_pcall(L, 0, 1, 0);
    const lua_Number f = lua_tonumber(L, -1);
    k.pCurrentGame = pGame;
    // Drops both the debug table and the result, leaving the world's stack empty.
    lua_settop(L, 0);
    EXPECT_EQ(iStatus, 0);
    EXPECT_EQ(f, 7);
}
