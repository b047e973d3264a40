// Translated programs through an HLSL front end: generic texts under the Direct3D 9 and 11 options,
// translated and compiled by glslangValidator (SPIR-V generation, entry main). A seeded sample runs
// by default; VELMO_GLSLANG_ALL=1 sweeps every light combination with more samples. Texts with
// rectangle lookups are compiled with the 2D sampler forms in their place (the front end has no
// rectangle samplers). Skipped when glslangValidator is not installed, unless VELMO_REQUIRE_GLSLANG
// is set (CI).
#include "support/GFXDeviceTestAccess.h"
#include "support/TestNeeds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Builds vertex and fragment program ids from bit fields, turns each id into ARB text and then
// into HLSL, and checks the result in two ways. While the programs are generated, the parameter
// semantics of each pair are compared in order. The texts are also collected as jobs, and after
// the loops a small thread pool hands them to the external validator. Device only makes the
// generators and the translator callable from the test. The one random generator is shared by all
// the loops, so an added or removed draw changes every id that follows.
class Device : public GFXDeviceTestAccess
{
public:
    using GFXDevice::GenGenericVertexProgramString_ARBVP;
    using GFXDevice::GenGenericFragmentProgramString_ARBFP;
    using GFXDevice::GenSpecialVertexProgramString_ARBVP;
    using GFXDevice::GenSpecialFragmentProgramString_ARBFP;
    using GFXDevice::TranslateProgramString_ARB_to_HLSL;
};

bool HasValidator( )
{
    return std::system("command -v glslangValidator > /dev/null 2>&1") == 0;
}

void ReplaceAll( std::string &s, const std::string &a, const std::string &b )
{
    // The search resumes after the inserted text, so a replacement that contains the pattern is
    // not matched again. The pattern must not be empty.
    for (size_t i = s.find(a); i != std::string::npos; i = s.find(a, i + b.size())) s.replace(i, a.size(), b);
}

struct Job { std::string sName; std::string sHlsl; bool bFragment; };

// Compiles every job, a few at a time; the failures with the validator's output
std::vector<std::string> Compile( const std::vector<Job> &aJobs )
{
    std::vector<std::string> aFailures;
    std::mutex m;
    // Shared by the workers: each fetch and increment hands an index to exactly one of them, and a
    // worker stops at its first index past the end.
    std::atomic<size_t> iNext { 0 };
    const auto Worker = [&]( int iWorker )
    {
        // Process id and worker index keep parallel runs and threads out of each other's files; a
        // worker overwrites its own pair for each job.
        const std::string sBase = "/tmp/velmo-glslang-" + std::to_string(getpid()) + "-" + std::to_string(iWorker);
        for (size_t i = iNext++; i < aJobs.size(); i = iNext++)
        {
            const Job &j = aJobs[i];
            // Only this copy is rewritten, so a failure report shows the HLSL as it was
            // translated.
            std::string s = j.sHlsl;
            ReplaceAll(s, "samplerRECT", "sampler2D");
            ReplaceAll(s, "texRECTproj(", "tex2Dproj(");
            ReplaceAll(s, "texRECT(", "tex2D(");
            { std::ofstream(sBase + ".hlsl", std::ios::binary) << s; }
            // The temporary stream above is already destroyed, so the file is flushed and closed
            // before the shell reads it. Input from stdin has no file extension to tell the stage,
            // hence -S.
            const std::string sCommand = std::string("glslangValidator --stdin -D -V -S ") + (j.bFragment ? "frag" : "vert")
                                       + " -e main -o /dev/null < " + sBase + ".hlsl > " + sBase + ".log 2>&1";
            if (std::system(sCommand.c_str()) != 0)
            {
                std::ifstream f(sBase + ".log");
                std::ostringstream o;
                o << f.rdbuf();
                // The log belongs to this worker and is read without the lock; only the shared
                // list needs it.
                std::lock_guard<std::mutex> l(m);
                aFailures.push_back(j.sName + ":\n" + o.str() + "\n" + j.sHlsl);
            }
        }
        std::remove((sBase + ".hlsl").c_str());
        std::remove((sBase + ".log").c_str());
    };
    std::vector<std::thread> aThreads;
    for (int i = 0; i < 4; ++i) aThreads.emplace_back(Worker, i);
    // The workers hold references to locals of this function, so all must end before it returns.
    // Failures are listed in the order they finished, not in job order.
    for (std::thread &t : aThreads) t.join();
    return aFailures;
}

// Semantics of the parameters of main, in order: inputs or outputs ("out ")
std::vector<std::string> Semantics( const std::string &s, bool bOutputs )
{
    std::vector<std::string> a;
    const size_t iOpen = s.find("void main(");
    const size_t iClose = s.find(')', iOpen);
    // 10 is the length of "void main(". The list ends at the first closing parenthesis, so the
    // text must contain main and its parameters no parentheses of their own.
    std::stringstream list(s.substr(iOpen + 10, iClose - iOpen - 10));
    std::string p;
    while (std::getline(list, p, ','))
    {
        const bool bOut = p.find("out ") != std::string::npos;
        const size_t iColon = p.find(" : ");
        if (bOut != bOutputs || iColon == std::string::npos) continue;
        std::string sSemantic = p.substr(iColon + 3);
        sSemantic.erase(sSemantic.find_last_not_of(' ') + 1);
        // POSITION is left out of both lists and so takes no part in the order check.
        if (sSemantic != "POSITION") a.push_back(sSemantic);
    }
    return a;
}

std::string Hex( uint64_t i )
{
    char a[17];
    GFXDevice::FormatProgramID(i, a);
    return a;
}

} // namespace

TEST(ProgramTranslationGlslang, GenericProgramsCompileAndPairsAgreeOnTheirSignatures)
{
    if (!HasValidator())
    {
        VELMO_NEEDS(kGlslang, "glslangValidator is not installed");
    }
    const bool bAll = std::getenv("VELMO_GLSLANG_ALL") != nullptr;
    auto d = std::make_unique<Device>();
    d->MutableCaps().iMaxTextureUnits = 8;
    d->MutableCaps().iMaxVertexProgramParameters = 256;

    struct Options { uint32_t iVertex, iFragment; const char *pName; };
    const Options kOptions[] = { { 0x83, 0x23, "Direct3D 9" }, { 0x483, 0x63, "Direct3D 11" } };
    std::mt19937_64 r(48);
    const uint64_t kVertexSampled = 0x7FFFFE87ull;                          // every field but the light counts
    const uint64_t kFragmentSampled = 0xF7FFFEC0ull;
    std::vector<Job> aJobs;
    uint32_t iPairs = 0;
    for (uint32_t iDir = 0; iDir <= 3; ++iDir)
    for (uint32_t iPnt = 0; iPnt <= 3; ++iPnt)
    for (uint32_t iAtt = 0; iAtt <= 3; ++iAtt)
    {
        // Of the 64 combinations 54 remain: 3 + 3 + 0 is kept, 3 + 3 + 1 is dropped.
        if (iDir + iPnt + iAtt > 6) continue;
        // The default run keeps one combination in four
        if (!bAll && (r() & 3) != 0) continue;
        for (int iSample = 0; iSample < (bAll ? 8 : 2); ++iSample)
            for (const Options &o : kOptions)
            {
                // The mask is clear where the counts go, so sampling cannot alter them: counts 2,
                // 1 and 3 give 0x300000030 before the sampled bits. The draw sits inside the
                // options loop, so the two option sets get different ids.
                uint64_t iVertex = (uint64_t(iDir) << 3) | (uint64_t(iPnt) << 5) | (uint64_t(iAtt) << 32) | (r() & kVertexSampled);
                // Keeps the low three bits within 0 to 4: 5, 6 and 7 all become 4.
                if ((iVertex & 7) > 4) iVertex &= ~uint64_t(3);
                const bool bPerPixel = (iVertex >> 8) & 1;
                // Bit 8 is always set and the low four bits hold 0 to 10; the mask is clear in
                // those places.
                uint64_t iFragment = 0x100 | (r() % 11) | (r() & kFragmentSampled);
                if (bPerPixel) iFragment |= (uint64_t(iDir) << 32) | (uint64_t(iPnt) << 35) | (uint64_t(iAtt) << 39);

                const std::string sVertexArb = d->GenGenericVertexProgramString_ARBVP(iVertex, nullptr, BitField32(o.iVertex));
                const std::string sVertex = d->TranslateProgramString_ARB_to_HLSL(iVertex, sVertexArb.c_str());
                const std::string sFragmentArb = d->GenGenericFragmentProgramString_ARBFP(iFragment, BitField32(o.iFragment));
                const std::string sFragment = d->TranslateProgramString_ARB_to_HLSL(iFragment, sFragmentArb.c_str());
                // A failed assertion leaves the test at once, so none of the collected jobs is
                // compiled.
                ASSERT_FALSE(sVertex.empty()) << Hex(iVertex);
                ASSERT_FALSE(sFragment.empty()) << Hex(iFragment);
                aJobs.push_back({ std::string(o.pName) + " vertex " + Hex(iVertex), sVertex, false });
                aJobs.push_back({ std::string(o.pName) + " fragment " + Hex(iFragment), sFragment, true });

                // The semantics both sides share come in one order
                const std::vector<std::string> aOut = Semantics(sVertex, true), aIn = Semantics(sFragment, false);
                // Position in the vertex outputs of the last shared semantic; it must not go down.
                // With outputs A, B, C, inputs A, C give 0, 2 and pass, while C, A give 2, 0 and
                // fail. Semantics found on one side only are ignored.
                size_t iLast = 0;
                for (const std::string &s : aIn)
                    for (size_t i = 0; i < aOut.size(); ++i)
                        if (aOut[i] == s)
                        {
                            EXPECT_GE(i, iLast) << s << " of " << Hex(iVertex) << " / " << Hex(iFragment) << "\n" << sVertex << "\n" << sFragment;
                            iLast = i;
                        }
                ++iPairs;
            }
    }
    // Guards against a sample that skipped nearly everything. A kept combination gives 4 pairs by
    // default, so at least three are needed.
    EXPECT_GT(iPairs, 10u);
    const std::vector<std::string> aFailures = Compile(aJobs);
    // The streamed message is evaluated only when the expectation fails, so front() is never
    // called on an empty list.
    EXPECT_TRUE(aFailures.empty()) << aFailures.size() << " of " << aJobs.size() << " failed; first:\n" << aFailures.front();
}
