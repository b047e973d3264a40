// Loading an edition data file of 10,000 mixed entries from memory, against parsing the same bytes
// into a std::map of names to raw values (the baseline); the same entries written in reverse
// table order show that a file in any order loads by one sort, not by insertion.
#include "EngineCore/EditionLevel/EditionData.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr int kEntries = 10000;

struct BenchData : EditionData
{
    bool Read( File &f )
    {
        uint8_t iVersion = 0;
        return CheckHeader(f, iVersion) && LoadEntries(f);
    }
    void Write( File &f ) const
    {
        f << String("NcX") << (unsigned char)1;
        SaveEntries(f);
    }
};

// Scalars, texts and small arrays in turn, under names of mixed lengths
std::vector<uint8_t> MakeFile( bool bReverse )
{
    Kernel::GetInstance()->Init(Kernel::kModeAuthoring);
    BenchData d;
    for (int i = 0; i < kEntries; ++i)
    {
        const String sName(("entry." + std::to_string(i * 7919 % 100003)).c_str());
        d.AddEntry(sName);
        switch (i % 4)
        {
            case 0: d.SetEntryValueAsUInt32(sName, uint32_t(i)); break;
            case 1: d.SetEntryValueAsString(sName, String("some value text")); break;
            case 2: d.SetEntryValueAsFloat32(sName, float(i) * 0.5f); break;
            default:
            {
                Array<int32_t, 0> a;
                for (int k = 0; k < 8; ++k) a.Add(i + k);
                d.SetEntryValueAsArrayOfInt32(sName, a);
                break;
            }
        }
    }
    File f;
    f.OpenForSave("", true);
    d.Write(f);
    std::vector<uint8_t> aBytes(f.GetStream().GetData(), f.GetStream().GetData() + f.GetLength());
    if (!bReverse) return aBytes;
    // Header and count (4 + 3 + 1 + 4 bytes), then the sections in the opposite order
    std::vector<std::vector<uint8_t>> aSections;
    size_t o = 12;
    while (o + 4 <= aBytes.size())
    {
        uint32_t n;
        std::memcpy(&n, &aBytes[o], 4);
        aSections.emplace_back(aBytes.begin() + long(o), aBytes.begin() + long(o + 4 + n));
        o += 4 + n;
    }
    std::vector<uint8_t> aReverse(aBytes.begin(), aBytes.begin() + 12);
    for (auto it = aSections.rbegin(); it != aSections.rend(); ++it) aReverse.insert(aReverse.end(), it->begin(), it->end());
    return aReverse;
}

const std::vector<uint8_t> &Ordered( )  { static const std::vector<uint8_t> a = MakeFile(false); return a; }
const std::vector<uint8_t> &Reversed( ) { static const std::vector<uint8_t> a = MakeFile(true); return a; }

void LoadEditionData( benchmark::State &oState, const std::vector<uint8_t> &aBytes )
{
    File f;
    f.OpenForSave("", true);
    f.GetStream().AddData(uint32_t(aBytes.size()), aBytes.data());
    for (auto _ : oState)
    {
        f.Goto(0);
        BenchData d;
        if (!d.Read(f) || d.GetEntryCount() != uint32_t(kEntries)) oState.SkipWithError("load failed");
        benchmark::DoNotOptimize(d.GetEntryCount());
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kEntries);
}

uint32_t U32( const uint8_t *p ) { uint32_t v; std::memcpy(&v, p, 4); return v; }

} // namespace

static void BM_EditionData_LoadOrdered( benchmark::State &oState )  { LoadEditionData(oState, Ordered()); }
static void BM_EditionData_LoadReversed( benchmark::State &oState ) { LoadEditionData(oState, Reversed()); }
BENCHMARK(BM_EditionData_LoadOrdered);
BENCHMARK(BM_EditionData_LoadReversed);

// Baseline: the same sections, each name and raw value copied into a map
static void BM_Baseline_StdMapParse( benchmark::State &oState )
{
    const std::vector<uint8_t> &a = Ordered();
    for (auto _ : oState)
    {
        std::map<std::string, std::vector<uint8_t>> m;
        const uint8_t *p = a.data() + 8;
        const uint32_t n = U32(p);
        p += 4;
        for (uint32_t i = 0; i < n; ++i)
        {
            const uint32_t iSize = U32(p);
            const uint8_t *pEnd = p + 4 + iSize;
            const uint32_t iName = U32(p + 4);
            std::string sName(reinterpret_cast<const char *>(p + 8), iName);
            const uint8_t *pValue = p + 8 + iName;
            m.emplace(std::move(sName), std::vector<uint8_t>(pValue, pEnd));
            p = pEnd;
        }
        benchmark::DoNotOptimize(m.size());
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kEntries);
}
BENCHMARK(BM_Baseline_StdMapParse);
