// Local player environment files in memory: a save (binary payload of the variables, then the
// compressed file) and a load (file into the loaded table) beside zlib's compress2 at level 9 and
// uncompress of the same payload (the baselines; target at most 1.1 times).
#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstdio>
#include <vector>

using namespace Corvane::EngineCore;
using Corvane::ClientCore::ClientEnvironment;

namespace {

// Takes the arguments of a log callback and drops them, so that a load's messages cost no output
// inside the timed loop.
void Quiet( int, const char * ) { }

// A typical saved game: numbers, short texts and flags
GamePlayer::Environment MakeEnvironment( uint32_t n )
{
    // The type follows i % 3, so 16 variables give 6 numbers, 5 texts and 5 flags. A flag is true
    // when bit 2 of i is set: var2 is false, var5 is true.
    GamePlayer::Environment o;
    char aName[32], aText[48];
    for (uint32_t i = 0; i < n; ++i)
    {
        AIVariable v;
        std::snprintf(aName, sizeof(aName), "var%u", i);
        if (i % 3 == 0) v.Set(float(i) * 1.25f);
        else if (i % 3 == 1) { std::snprintf(aText, sizeof(aText), "level %u cleared", i); v.SetStringValue(String(aText)); }
        else v.Set((i & 4) != 0);
        o.Add(String(aName), v);
    }
    return o;
}

void BM_PlayerEnvironment_Save( benchmark::State &s )
{
    const GamePlayer::Environment o = MakeEnvironment(uint32_t(s.range(0)));
    Buffer oPayload, oFile;
    for (auto _ : s)
    {
        ClientEnvironment::BuildEnvironmentPayload(o, oPayload);
        ClientEnvironment::PackEnvironmentFile(oPayload, oFile);
        benchmark::DoNotOptimize(oFile.GetData());
    }
    // Throughput is counted in payload bytes before compression, here and in the other three
    // benchmarks, so the rates of a pair can be compared directly.
    s.SetBytesProcessed(int64_t(s.iterations()) * oPayload.GetDataSize());
}

void BM_PlayerEnvironment_Baseline_Compress2( benchmark::State &s )
{
    Buffer oPayload;
    ClientEnvironment::BuildEnvironmentPayload(MakeEnvironment(uint32_t(s.range(0))), oPayload);
    // compressBound gives the worst-case size, so compress2 cannot run out of room even if the
    // payload does not shrink.
    std::vector<Bytef> aOut(compressBound(oPayload.GetDataSize()));
    for (auto _ : s)
    {
        // n is the room available on entry and the bytes written on return, so it is set again on
        // each pass; otherwise the next call would be offered only the size of the last result.
        uLongf n = aOut.size();
        compress2(aOut.data(), &n, oPayload.GetData(), oPayload.GetDataSize(), 9);
        benchmark::DoNotOptimize(aOut.data());
    }
    s.SetBytesProcessed(int64_t(s.iterations()) * oPayload.GetDataSize());
}

void BM_PlayerEnvironment_Load( benchmark::State &s )
{
    Log::SetMessageCallback(Quiet);
    Buffer oPayload, oFile;
    ClientEnvironment::BuildEnvironmentPayload(MakeEnvironment(uint32_t(s.range(0))), oPayload);
    ClientEnvironment::PackEnvironmentFile(oPayload, oFile);
    ClientEnvironment e;
    const String sPath("bench.zvs");
    for (auto _ : s)
    {
        // The file's content comes from oFile in memory. The same e is loaded on each pass, so
        // from the second pass on it has already loaded these variables.
        e.ReadLocalPlayerEnvironmentFile(sPath, oFile);
        benchmark::DoNotOptimize(e.GetLoadedEnvironment().GetCount());
    }
    s.SetBytesProcessed(int64_t(s.iterations()) * oPayload.GetDataSize());
    // Quiet was installed for the whole process, so it is taken out again before other benchmarks
    // run.
    Log::SetMessageCallback(nullptr);
}

void BM_PlayerEnvironment_Baseline_Uncompress( benchmark::State &s )
{
    Buffer oPayload, oFile;
    ClientEnvironment::BuildEnvironmentPayload(MakeEnvironment(uint32_t(s.range(0))), oPayload);
    ClientEnvironment::PackEnvironmentFile(oPayload, oFile);
    std::vector<Bytef> aOut(oPayload.GetDataSize() + 1);
    for (auto _ : s)
    {
        uLongf n = aOut.size();
        // The zlib stream is read from offset 5 of the packed file; this offset has to stay in
        // step with what PackEnvironmentFile writes.
        uncompress(aOut.data(), &n, oFile.GetData() + 5, oFile.GetDataSize() - 5);
        benchmark::DoNotOptimize(aOut.data());
    }
    s.SetBytesProcessed(int64_t(s.iterations()) * oPayload.GetDataSize());
}

} // namespace

// The argument is the number of variables. All four use 16 and 1000, so each baseline works on the
// same payload as its counterpart.
BENCHMARK(BM_PlayerEnvironment_Save)->Arg(16)->Arg(1000);
BENCHMARK(BM_PlayerEnvironment_Baseline_Compress2)->Arg(16)->Arg(1000);
BENCHMARK(BM_PlayerEnvironment_Load)->Arg(16)->Arg(1000);
BENCHMARK(BM_PlayerEnvironment_Baseline_Uncompress)->Arg(16)->Arg(1000);
