#include "EngineCore/Kernel/Kernel.h"
#include "tools/lib/DemoPack.h"
#include "tools/lib/PakTool.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using Corvane::Tools::DemoPack;
using Corvane::Tools::PakTool;
namespace fs = std::filesystem;

namespace {

// The entry names of a pack, as the pack tool lists them (sorted)
std::vector<std::string> Entries( const std::string &sPack )
{
    std::vector<std::string> aArgs = { "vlmpak", "list", sPack };
    std::vector<char *> aArgv;
    for (std::string &s : aArgs) aArgv.push_back(s.data());
    char *pOut = nullptr;
    size_t nOut = 0;
    FILE *f = open_memstream(&pOut, &nOut);
    PakTool::Run(int(aArgv.size()), aArgv.data(), f, f);
    std::fclose(f);
    std::vector<std::string> a;
    std::string sText(pOut, nOut);
    std::free(pOut);
    for (size_t i = 0, j; (j = sText.find('\n', i)) != std::string::npos; i = j + 1)
    {
        const std::string l = sText.substr(i, j - i);
        const size_t k = l.rfind(' ');
        if (k != std::string::npos && l.find('/', k) != std::string::npos) a.push_back(l.substr(k + 1));     // entry lines only
    }
    std::sort(a.begin(), a.end());
    return a;
}

} // namespace

TEST(DemoPackTest, EmptyUserModelNeedsNoSources)
{
    VelmoTest::TempTree t;
    DemoPack::Options o;
    o.bEmptyUserModel = true;
    o.sWorkFolder = t.Path("authoring");
    o.sOutput = t.Path("Empty.zvk");
    std::string sError;
    ASSERT_TRUE(DemoPack::Build(o, sError)) << sError;
    EXPECT_EQ(Entries(o.sOutput), (std::vector<std::string>{ "Games/Demo.gam", "Resources/AIModels/DemoUser.aim" }));
    EXPECT_FALSE(Corvane::EngineCore::Kernel::GetInstance()->bInitialized);
}

TEST(DemoPackTest, FailuresLeaveNoPack)
{
    VelmoTest::TempTree t;
    // Sources: the demo's own, one of them broken or missing
    const std::string sSources = t.AddFolder("sources");
    fs::copy(VELMO_DEMO_SOURCES, sSources, fs::copy_options::recursive);
    struct Case { const char *pLabel; std::function<void( )> fBreak; const char *pError; };
    const std::string sTick = sSources + "/DemoUser/onTick.lua";
    const Case aCases[] = {
        { "syntax error",   [&] { std::ofstream(sTick) << "if then\n"; },  "compiling " },
        { "missing source", [&] { fs::remove(sTick); },                    "cannot read " },
    };
    int iRun = 0;
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pLabel);
        c.fBreak();
        DemoPack::Options o;
        o.sSources = sSources;
        o.sCompiler = VELMO_VLMLUAC;
        o.sWorkFolder = t.Path("authoring" + std::to_string(iRun++));
        o.sOutput = t.Path("Demo.zvk");
        std::string sError;
        EXPECT_FALSE(DemoPack::Build(o, sError));
        EXPECT_EQ(sError.rfind(c.pError, 0), 0u) << sError;
        EXPECT_FALSE(fs::exists(o.sOutput));
        EXPECT_FALSE(Corvane::EngineCore::Kernel::GetInstance()->bInitialized);
    }

    // A work folder that already holds files, a missing compiler, an output that cannot be written
    DemoPack::Options o;
    o.bEmptyUserModel = true;
    o.sWorkFolder = t.AddFolder("full");
    t.AddFile("full/keep.txt", "x");
    o.sOutput = t.Path("Demo.zvk");
    std::string sError;
    EXPECT_FALSE(DemoPack::Build(o, sError));
    EXPECT_TRUE(t.Exists("full/keep.txt"));
    o.sWorkFolder = t.Path("fresh");
    o.sOutput = t.Path("no/such/folder/Demo.zvk");
    EXPECT_FALSE(DemoPack::Build(o, sError));
    EXPECT_EQ(sError.rfind("cannot write ", 0), 0u) << sError;
    fs::copy(VELMO_DEMO_SOURCES, t.Path("good"), fs::copy_options::recursive);
    DemoPack::Options p;
    p.sSources = t.Path("good");
    p.sCompiler = t.Path("no-compiler");
    p.sWorkFolder = t.Path("fresh2");
    p.sOutput = t.Path("Demo.zvk");
    EXPECT_FALSE(DemoPack::Build(p, sError));
    EXPECT_FALSE(fs::exists(p.sOutput));
}
