// Lookups in the sorted tables beside their baselines: std::lower_bound on a sorted std::vector of
// the same keys (same comparison) and std::unordered_map for reference. Keys are looked up in a
// random order, and are read from a copy kept apart from every searched container, so that no
// container finds the searched key already in cache.

#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/StringHashTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Cheap random index below n; a fixed probe list would let the branch predictor learn the searches.
class Probe
{
public:
    // n must be at least 1: with 0, Next returns 0, which is no valid index into an empty key
    // list.
    explicit    Probe           ( uint32_t n ) : iCount(n) { }
    // One xorshift step, then the high half of a 64-bit product scales the state to the range
    // without a division. As the state is below 2^32, the result stays below iCount: state
    // 0x80000000 with iCount 100 gives (2^31 * 100) >> 32 = 50.
    uint32_t    Next            ( ) { iState ^= iState << 13; iState ^= iState >> 17; iState ^= iState << 5; return uint32_t((uint64_t(iState) * iCount) >> 32); }

private:
    uint32_t    iCount;
    // The start value must not be 0, because shifts and XORs of 0 stay 0 and each probe would be
    // index 0. Being fixed, it gives benchmarks with equal key counts the same sequence of probes.
    uint32_t    iState = 2463534242u;
};

// The seed is n itself, so the three integer benchmarks search identical keys at a given size.
// Removing duplicates can leave fewer than n keys (a million 32-bit draws hold about a hundred
// repeats), which is why callers size tables and probes from the returned vector and not from n.
std::vector<uint32_t> IntegerKeys( uint32_t n )
{
    std::mt19937 oRandom(n);
    std::vector<uint32_t> a(n);
    for (uint32_t i = 0; i < n; ++i) a[i] = uint32_t(oRandom());
    std::sort(a.begin(), a.end());
    a.erase(std::unique(a.begin(), a.end()), a.end());
    return a;
}

// Names of 4 to 16 characters, so that both the size test and the byte test of the order matter.
std::vector<std::string> StringKeys( uint32_t n )
{
    std::mt19937 oRandom(n);
    std::vector<std::string> a;
    a.reserve(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        std::string s = "obj_" + std::to_string(oRandom() % 1000000000u);
        // The length is 4 + (0 to 12), reached by cutting or by padding with 'x': "obj_1234567"
        // becomes "obj_12" at 6 and "obj_1234567xxx" at 14. Short cuts collide, and at length 4
        // each name is just "obj_", so at large n the list ends up clearly shorter than n.
        s.resize(4 + oRandom() % 13, 'x');
        a.push_back(s);
    }
    // This order only brings equal names together for std::unique; SortedStrings sorts again by
    // the order of String.
    std::sort(a.begin(), a.end());
    a.erase(std::unique(a.begin(), a.end()), a.end());
    return a;
}

void IntegerTable( benchmark::State &oState )
{
    const std::vector<uint32_t> aKeys = IntegerKeys(uint32_t(oState.range(0)));
    IntegerHashTable<uint32_t, 0> t;
    t.Reserve(uint32_t(aKeys.size()));
    // Keys arrive in ascending order and after Reserve, and the filling lies outside the timed
    // loop, so only Get is measured.
    for (uint32_t k : aKeys) t.Add(k, k);
    const std::vector<uint32_t> aLookups = aKeys;
    Probe oProbe(uint32_t(aKeys.size()));
    for (auto _ : oState)
    {
        benchmark::DoNotOptimize(t.Get(aLookups[oProbe.Next()]));
    }
}

void IntegerLowerBound( benchmark::State &oState )
{
    const std::vector<uint32_t> aKeys = IntegerKeys(uint32_t(oState.range(0)));
    const std::vector<uint32_t> aValues = aKeys, aLookups = aKeys;
    Probe oProbe(uint32_t(aKeys.size()));
    for (auto _ : oState)
    {
        const uint32_t k = aLookups[oProbe.Next()];
        const auto it = std::lower_bound(aKeys.begin(), aKeys.end(), k);
        // The end test must come before the dereference. Since each lookup is a copy of a key, the
        // search hits, and the address taken from the parallel aValues stands for the value a
        // table lookup would deliver.
        benchmark::DoNotOptimize(it != aKeys.end() && *it == k ? &aValues[size_t(it - aKeys.begin())] : nullptr);
    }
}

void IntegerUnorderedMap( benchmark::State &oState )
{
    const std::vector<uint32_t> aKeys = IntegerKeys(uint32_t(oState.range(0)));
    std::unordered_map<uint32_t, uint32_t> m;
    for (uint32_t k : aKeys) m.emplace(k, k);
    const std::vector<uint32_t> aLookups = aKeys;
    Probe oProbe(uint32_t(aKeys.size()));
    for (auto _ : oState)
    {
        benchmark::DoNotOptimize(m.find(aLookups[oProbe.Next()]));
    }
}

// Converts the names and orders them by CompareFast. StringLowerBound searches with the same
// comparison; with another one the range would not count as sorted and std::lower_bound could miss
// keys that are present.
std::vector<String> SortedStrings( const std::vector<std::string> &aKeys )
{
    std::vector<String> a;
    a.reserve(aKeys.size());
    for (const std::string &s : aKeys) a.emplace_back(s.c_str());
    std::sort(a.begin(), a.end(), [](const String &x, const String &y) { return x.CompareFast(y) < 0; });
    return a;
}

void StringTable( benchmark::State &oState )
{
    const std::vector<String> aKeys = SortedStrings(StringKeys(uint32_t(oState.range(0))));
    StringHashTable<uint32_t, 0> t;
    t.Reserve(uint32_t(aKeys.size()));
    for (uint32_t i = 0; i < aKeys.size(); ++i) t.Add(aKeys[i], i);
    const std::vector<String> aLookups = aKeys;
    Probe oProbe(uint32_t(aKeys.size()));
    for (auto _ : oState)
    {
        benchmark::DoNotOptimize(t.Get(aLookups[oProbe.Next()]));
    }
}

void StringLowerBound( benchmark::State &oState )
{
    const std::vector<String> aKeys = SortedStrings(StringKeys(uint32_t(oState.range(0))));
    // The contents stay 0, since only the address of the matching element is used.
    std::vector<uint32_t> aValues(aKeys.size());
    const std::vector<String> aLookups = aKeys;
    Probe oProbe(uint32_t(aKeys.size()));
    for (auto _ : oState)
    {
        const String &k = aLookups[oProbe.Next()];
        const auto it = std::lower_bound(aKeys.begin(), aKeys.end(), k, [](const String &x, const String &y) { return x.CompareFast(y) < 0; });
        benchmark::DoNotOptimize(it != aKeys.end() && *it == k ? &aValues[size_t(it - aKeys.begin())] : nullptr);
    }
}

void StringUnorderedMap( benchmark::State &oState )
{
    const std::vector<std::string> aKeys = StringKeys(uint32_t(oState.range(0)));
    std::unordered_map<std::string, uint32_t> m;
    for (uint32_t i = 0; i < aKeys.size(); ++i) m.emplace(aKeys[i], i);
    const std::vector<std::string> aLookups = aKeys;
    Probe oProbe(uint32_t(aKeys.size()));
    for (auto _ : oState)
    {
        benchmark::DoNotOptimize(m.find(aLookups[oProbe.Next()]));
    }
}

} // namespace

// The arguments are key counts before duplicates are removed.
BENCHMARK(IntegerTable)->Arg(100)->Arg(10000)->Arg(1000000);
BENCHMARK(IntegerLowerBound)->Arg(100)->Arg(10000)->Arg(1000000);
BENCHMARK(IntegerUnorderedMap)->Arg(100)->Arg(10000)->Arg(1000000);
BENCHMARK(StringTable)->Arg(100)->Arg(10000)->Arg(1000000);
BENCHMARK(StringLowerBound)->Arg(100)->Arg(10000)->Arg(1000000);
BENCHMARK(StringUnorderedMap)->Arg(100)->Arg(10000)->Arg(1000000);
