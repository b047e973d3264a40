// Every stored HLSL text through an HLSL front end: glslangValidator (SPIR-V generation, entry main,
// the text's stage), once as it stands and, for a text with the level-0 lookup guard, once more with
// __NO_TEXLOD__ defined (a text without the guard is the same text either way). This front end has no
// level-0 lookup on the old sampler types, so a text with tex2Dlod passes only with the macro; as it
// stands it must fail on that lookup alone. Skipped when glslangValidator is not installed, unless
// VELMO_REQUIRE_GLSLANG is set (CI).
#include "support/HlslProgramTexts.h"
#include "support/TestNeeds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace VelmoTest;

namespace {

bool HasValidator( )
{
    return std::system("command -v glslangValidator > /dev/null 2>&1") == 0;
}

struct Job { std::string sName, sText; bool bFragment, bNoTexLod; };

// Compiles every job, a few at a time: the failures with the validator's output
std::vector<std::string> Compile( const std::vector<Job> &aJobs )
{
    std::vector<std::string> aFailures;
    std::mutex m;
    std::atomic<size_t> iNext { 0 };
    const auto Worker = [&]( int iWorker )
    {
        const std::string sBase = "/tmp/velmo-hlsl-" + std::to_string(getpid()) + "-" + std::to_string(iWorker);
        for (size_t i = iNext++; i < aJobs.size(); i = iNext++)
        {
            const Job &j = aJobs[i];
            { std::ofstream(sBase + ".hlsl", std::ios::binary) << j.sText; }
            const std::string sCommand = std::string("glslangValidator --stdin -D -V -S ") + (j.bFragment ? "frag" : "vert")
                                       + (j.bNoTexLod ? " -D__NO_TEXLOD__" : "") + " -e main -o /dev/null < " + sBase + ".hlsl > " + sBase + ".log 2>&1";
            const bool bPassed = std::system(sCommand.c_str()) == 0;
            std::ifstream f(sBase + ".log");
            std::ostringstream o;
            o << f.rdbuf();
            const bool bLod = j.sText.find("tex2Dlod(") != std::string::npos;
            // Without the macro a level-0 lookup is the one thing this front end refuses
            const bool bExpected = bLod && !j.bNoTexLod ? !bPassed && o.str().find("unhandled DX9 texture LoD dimension") != std::string::npos
                                                        : bPassed;
            if (!bExpected)
            {
                std::lock_guard<std::mutex> l(m);
                aFailures.push_back(j.sName + (j.bNoTexLod ? " (__NO_TEXLOD__)" : "") + ":\n" + o.str() + "\n" + j.sText);
            }
        }
        std::remove((sBase + ".hlsl").c_str());
        std::remove((sBase + ".log").c_str());
    };
    std::vector<std::thread> aThreads;
    for (int i = 0; i < 4; ++i) aThreads.emplace_back(Worker, i);
    for (std::thread &t : aThreads) t.join();
    return aFailures;
}

} // namespace

TEST(HlslProgramsGlslang, EveryStoredTextCompiles)
{
    if (!HasValidator())
    {
        VELMO_NEEDS(kGlslang, "glslangValidator is not installed");
    }
    std::vector<Job> aJobs;
    for (const StoredHlsl &s : AllStoredHlsl())
    {
        aJobs.push_back({ s.sName, s.sText, s.bFragment, false });
        if (s.sText.find("__NO_TEXLOD__") != std::string::npos) aJobs.push_back({ s.sName, s.sText, s.bFragment, true });
    }
    EXPECT_GT(aJobs.size(), 150u);
    const std::vector<std::string> aFailures = Compile(aJobs);
    EXPECT_TRUE(aFailures.empty()) << aFailures.size() << " of " << aJobs.size() << " failed; first:\n" << aFailures.front();
}
