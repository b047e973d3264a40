// Native string and table callbacks through the kernel's engine API table, beside their plain
// C++ baselines:
// - string.sha1 and string.crc32 of a 1 MiB text, against the engine's digest functions called
//   directly with the same hexadecimal writing (target: at most 1.05x);
// - table.contains of an absent number in a table of 100,000 numbers, against std::find over a
//   std::vector<float> (target: at most 2x).
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/LowLevel/Core/Crc32.h"
#include "EngineCore/LowLevel/Core/Sha1.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "support/NativeCallHarness.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// 1 shifted left by 20 is 1,048,576 bytes, that is 1 MiB.
constexpr uint32_t kTextSize = 1u << 20;
constexpr int kTableSize = 100000;

VelmoTest::NativeCallHarness &World( )
{
    static VelmoTest::NativeCallHarness w;
    return w;
}

// Repeats the alphabet, so the text has no zero byte inside. That matters because it is also
// passed as a plain C string, which would end at the first zero.
const std::string &Text( )
{
    static const std::string s = []( ) { std::string t(kTextSize, 'a'); for (uint32_t i = 0; i < kTextSize; ++i) t[i] = char('a' + i % 26); return t; }();
    return s;
}

// Looks up the native callback by name once, then calls it directly with one string argument, so
// neither the lookup nor Lua is part of the timing.
void Digest( benchmark::State &s, const char *pName )
{
    // Called only for its effect: the harness has to exist before the static Find is used.
    World();
    const VLMX::NativeCallback f = VelmoTest::NativeCallHarness::Find(pName);
    VLMX::AIVariable oArgument, aOut[VLMX::kMaxResultCount];
    oArgument.SetStringValue(Text().c_str());
    int n = 0;
    VLMX::AIVariable::ResetStringPool(AIStack::kDefaultStringPoolSize);
    for (auto _ : s)
    {
        benchmark::DoNotOptimize(f(1, &oArgument, aOut));
        // Resets the string pool every 10,000 calls so that long runs start it afresh. The reset
        // is timed, but its cost is spread over those calls.
        if (++n == 10000) { VLMX::AIVariable::ResetStringPool(AIStack::kDefaultStringPoolSize); n = 0; }
    }
    // Widened to 64 bits first: 4,096 iterations of 1 MiB already exceed a 32-bit count.
    s.SetBytesProcessed(int64_t(s.iterations()) * kTextSize);
}

void NativeSha1( benchmark::State &s )      { Digest(s, "string.sha1"); }
void NativeCrc32( benchmark::State &s )     { Digest(s, "string.crc32"); }

// Computes the digest and its text form anew in each iteration, as the native call has to.
void Sha1Baseline( benchmark::State &s )
{
    for (auto _ : s)
    {
        const String h = Sha1::Compute(kTextSize, Text().data());
        benchmark::DoNotOptimize(h.GetBuffer());
    }
    s.SetBytesProcessed(int64_t(s.iterations()) * kTextSize);
}

void Crc32Baseline( benchmark::State &s )
{
    char a[16];
    for (auto _ : s)
    {
        // Eight hexadecimal digits with leading zeros and the terminator take 9 of the 16 bytes.
        // Compute gets no length here, so it relies on the text's terminating zero.
        std::snprintf(a, sizeof a, "%08x", Crc32::Compute(Text().c_str(), 0));
        benchmark::DoNotOptimize(a);
    }
    s.SetBytesProcessed(int64_t(s.iterations()) * kTextSize);
}

void NativeContains( benchmark::State &s )
{
    VelmoTest::NativeCallHarness &w = World();
    AIVariable::TableType t;
    t.AddEmpty(kTableSize, true);
    // Stores the numbers 0 to 99,999. A float holds each of them exactly, so no two entries merge
    // and none equals the -1 searched for.
    for (int i = 0; i < kTableSize; ++i) t[uint32_t(i)].Set(float(i));
    const VLMX::NativeCallback f = VelmoTest::NativeCallHarness::Find("table.contains");
    w.Within([&]( )
    {
        VLMX::AIVariable aArguments[2], aOut[VLMX::kMaxResultCount];
        // The handle is a number carried in a pointer-sized value, not the table's address. The
        // table is a local of this function and outlives the call to Within.
        aArguments[0].SetHandleValue(reinterpret_cast<const void *>(uintptr_t(w.pStack->CreateTemporaryHandle(AIStack::kHandleTable, &t, false))));
        // An absent value is the worst case: every call must look at all 100,000 entries.
        aArguments[1].SetNumberValue(-1.0f);
        for (auto _ : s)
        {
            f(2, aArguments, aOut);
            benchmark::DoNotOptimize(aOut[0]);
        }
    });
    s.SetItemsProcessed(int64_t(s.iterations()) * kTableSize);
}

// Same values and same missing number as the native side, in a contiguous array, so find also runs
// to the end each time.
void ContainsBaseline( benchmark::State &s )
{
    std::vector<float> a(kTableSize);
    for (int i = 0; i < kTableSize; ++i) a[size_t(i)] = float(i);
    for (auto _ : s)
    {
        const bool b = std::find(a.begin(), a.end(), -1.0f) != a.end();
        benchmark::DoNotOptimize(b);
    }
    s.SetItemsProcessed(int64_t(s.iterations()) * kTableSize);
}

} // namespace

// Iteration counts are left to the library here, as one iteration is a single call and not a whole
// loop.
BENCHMARK(NativeSha1)->Unit(benchmark::kMillisecond);
BENCHMARK(Sha1Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(NativeCrc32)->Unit(benchmark::kMillisecond);
BENCHMARK(Crc32Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(NativeContains)->Unit(benchmark::kMicrosecond);
BENCHMARK(ContainsBaseline)->Unit(benchmark::kMicrosecond);
