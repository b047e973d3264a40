// Every registered script function called with hostile arguments: none, nil, a handle of every
// kind (live objects where the world has them), NaN, -1, 1e30 and a 1 MB text, in every parameter
// position. None may raise a Lua error, and each pushes exactly the results its record names, or
// the count that an exception lists for that record, with its reason.
#include "EngineCore/HighLevel/AI/API/AIScriptAPI.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIPackage.h"
#include "support/ScriptWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

struct SweptFunction
{
    std::string sPackage, sName;
    int         iResults;                   // -1: the record says "..." and no exception is listed
    int         iParameters;
};

// The records whose functions push another count than their result names give, with these
// arguments: each names its function, the record's result text it stands for (a changed record
// no longer matches, and the sweep says so), the count pushed and why
struct ResultException
{
    const char *pFunction;                  // package.function
    const char *pRecordResults;             // the record's result names, exactly
    int         iResults;
    const char *pReason;
};
const ResultException aResultExceptions[] = {
    { "system.callClientFunction",      "...", 0, "no host function of any name here" },
    { "application.getResourceProperty", "...", 1, "always one nil" },
    { "application.setAudioListenerObject", "", 1, "pushes true, though the record names no result" },
    { "cache.getFileProperty",          "...", 1, "the value or nil" },
    { "object.sendEventImmediate",      "...", 0, "the handler's results are not passed back" },
    { "user.sendEventImmediate",        "...", 0, "the handler's results are not passed back" },
    { "table.getRangeAt",               "...", 0, "no element at any index here" },
    { "shape.getMeshSubsetMaterialEffectMap1Override",  "sMapName, kMapType", 1, "pushes the name only" },
    { "shape.getMeshSubsetMaterialNormalMapOverride",   "sMapName, kMapType", 1, "pushes the name only" },
    { "shape.getMeshSubsetMaterialSpecularMapOverride", "sMapName, kMapType", 1, "pushes the name only" },
    { "hud.setRenderMap",               "bOK", 0, "pushes nothing in every case, though the record names bOK" },
    { "hud.setPixelMap",                "bOK", 0, "pushes nothing in every case, though the record names bOK" },
    { "hud.setListItemsBackgroundImage", "bOK", 0, "pushes nothing in every case, though the record names bOK" },
    { "hud.setListItemsBackgroundImageSelected", "bOK", 0, "pushes nothing in every case, though the record names bOK" },
};

int CountNames( const char *p )
{
    if (p == nullptr || *p == '\0') return 0;
    int n = 1;
    for (; *p; ++p) n += *p == ',';
    return n;
}

// The exception of a function whose record has that result text; null when none is listed
const ResultException *ExceptionOf( const std::string &sFunction, const char *pRecordResults )
{
    for (const ResultException &e : aResultExceptions)
        if (sFunction == e.pFunction && std::strcmp(pRecordResults, e.pRecordResults) == 0) return &e;
    return nullptr;
}

std::vector<SweptFunction> AllFunctions( )
{
    std::vector<SweptFunction> a;
    const AIScriptAPI oAPI;
    for (uint32_t i = 0; i < oAPI.GetPackageCount(); ++i)
    {
        const ScriptAPIPackage *p = oAPI.GetPackageAt(i);
        for (uint32_t k = 0; k < p->GetFunctionCount(); ++k)
        {
            const ScriptAPIFunction *f = p->GetFunctionAt(k);
            if (f->bHidden) continue;                   // Lua's own functions raise Lua's errors
            SweptFunction o { p->GetName(), f->pName, CountNames(f->pResultNames), CountNames(f->pParameterNames) };
            if (std::strcmp(f->pResultNames, "...") == 0) o.iResults = -1;
            if (const ResultException *e = ExceptionOf(o.sPackage + "." + o.sName, f->pResultNames)) o.iResults = e->iResults;
            a.push_back(o);
        }
    }
    return a;
}

// One world for the whole sweep: each function runs in its own outermost call, after whatever
// the functions before it did to the world, as in a game
class ScriptAPISweepTest : public ::testing::TestWithParam<SweptFunction>
{
protected:
    static void SetUpTestSuite( )       { pWorld = new VelmoTest::ScriptWorld(); }
    static void TearDownTestSuite( )    { delete pWorld; pWorld = nullptr; }
    static VelmoTest::ScriptWorld *pWorld;
};
VelmoTest::ScriptWorld *ScriptAPISweepTest::pWorld = nullptr;

TEST_P(ScriptAPISweepTest, HostileArgumentsGiveTheRecordsResultsWithoutAnError)
{
    const SweptFunction &f = GetParam();
    ASSERT_GE(f.iResults, 0) << "list the result count of " << f.sPackage << "." << f.sName << " in aResultExceptions, with its reason";
    VelmoTest::ScriptWorld &w = *pWorld;
    const int iPositions = f.iParameters > 0 ? f.iParameters : 1;
    const std::string sCode =
        "local f = " + f.sPackage + "." + f.sName + "\n"
        "if type(f) ~= 'function' then return 'not registered' end\n"
        "local values = { n = 0 }\n"
        "local function add ( name, v ) values.n = values.n + 1 values[values.n] = { name, v } end\n"
        // The megabyte text is made once and kept in a global of the world
        "if type(__sweptText) ~= 'string' or #__sweptText ~= 1048576 then __sweptText = __text(1048576) end\n"
        "add('nil', nil) add('nan', 0/0) add('-1', -1) add('1e30', 1e30) add('text', __sweptText)\n"
        "for k = 2, 16 do add('h' .. k, __handle(k)) end\n"
        "local function count ( ok, ... ) return ok, select('#', ...), ... end\n"
        "local bad = ''\n"
        "local ok, n, e = count(pcall(f))\n"
        "if not ok then bad = bad .. ' none: ' .. tostring(e) elseif n ~= " + std::to_string(f.iResults) + " then bad = bad .. ' none: ' .. n .. ' results' end\n"
        "for i = 1, values.n do\n"
        "  local args = { }\n"
        "  for p = 1, " + std::to_string(iPositions) + " do args[p] = values[i][2] end\n"
        "  ok, n, e = count(pcall(f, unpack(args, 1, " + std::to_string(iPositions) + ")))\n"
        "  if not ok then bad = bad .. ' ' .. values[i][1] .. ': ' .. tostring(e)\n"
        "  elseif n ~= " + std::to_string(f.iResults) + " then bad = bad .. ' ' .. values[i][1] .. ': ' .. n .. ' results' end\n"
        "end\n"
        "return bad\n";
    EXPECT_EQ(w.Call(sCode), "\"\"");
}

// Each exception stands for one registered record with the result text it names, and changes
// the count that the text gives
TEST(ScriptAPISweepExceptions, EachNamesItsRecordAndChangesItsCount)
{
    const AIScriptAPI oAPI;
    for (const ResultException &e : aResultExceptions)
    {
        const ScriptAPIFunction *pFound = nullptr;
        for (uint32_t i = 0; i < oAPI.GetPackageCount(); ++i)
        {
            const ScriptAPIPackage *p = oAPI.GetPackageAt(i);
            for (uint32_t k = 0; k < p->GetFunctionCount(); ++k)
                if (std::string(p->GetName()) + "." + p->GetFunctionAt(k)->pName == e.pFunction) pFound = p->GetFunctionAt(k);
        }
        ASSERT_NE(pFound, nullptr) << e.pFunction << " is no registered function";
        EXPECT_FALSE(pFound->bHidden) << e.pFunction << ": hidden functions are not swept";
        EXPECT_STREQ(pFound->pResultNames, e.pRecordResults) << e.pFunction << ": the record changed; check " << e.pReason;
        if (std::strcmp(e.pRecordResults, "...") != 0)
        {
            EXPECT_NE(CountNames(e.pRecordResults), e.iResults) << e.pFunction << ": the record's names give that count already";
        }
        EXPECT_NE(e.pReason[0], '\0') << e.pFunction;
    }
}

std::string SweptName( const ::testing::TestParamInfo<SweptFunction> &i ) { return i.param.sPackage + "_" + i.param.sName; }

INSTANTIATE_TEST_SUITE_P(Registered, ScriptAPISweepTest, ::testing::ValuesIn(AllFunctions()), SweptName);

} // namespace
