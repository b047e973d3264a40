// The program caches on the draw path and the list estimate, each beside a named baseline:
// - look-up of 1,000 keys in a 1,000-entry generic vertex cache (sorted arrays behind a memo) against
//   std::unordered_map on the same keys (BM_UnorderedMapLookup); target <= 2x;
// - the generic pair set-up of a linking device with cached programs (identifier packing, two
//   look-ups, three slot copies) against two unordered_map look-ups and the same slot copies
//   (BM_PairSetUpBaseline); target <= 2x;
// - the estimate of a maximal fragment token (524,288 names) against building the same names in an
//   std::unordered_set<std::string> and joining them (BM_EstimateBaseline); target <= 2x.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceContext.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// A device that is not put through Init: the constructor sets the driver and the program
// capabilities directly, including linked programs, which the pair set-up relies on.
class BenchDevice : public GFXDevice
{
public:
    BenchDevice( )
    {
        eDriver = kDriverDirect3D11;
        oCaps.bVertexPrograms = oCaps.bFragmentPrograms = oCaps.bLinkedPrograms = true;
    }
};

// The fixed seed gives the same 1,000 keys in the same order on each call, so both look-up
// benchmarks work on identical data.
std::vector<uint64_t> Keys( )
{
    std::mt19937_64 r(7);
    std::vector<uint64_t> a(1000);
    for (uint64_t &k : a) k = r() & 0x3FFFFFFFFF;
    return a;
}

void BM_CacheLookup( benchmark::State &state )
{
    const std::vector<uint64_t> aKeys = Keys();
    BenchDevice d;
    // Each program's device ID is its own key. The sum in the loop uses every result, so no
    // look-up can be optimised away.
    for (uint64_t k : aKeys) { GFXDevice::VertexProgram v; v.iDeviceID = k; d.GetProgramCaches().oGenericVertex.Add(k, v); }
    for (auto _ : state)
    {
        GFXHandle s = 0;
        for (uint64_t k : aKeys) s += d.GetGenericVertexProgramDeviceID(k);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_CacheLookup);

void BM_UnorderedMapLookup( benchmark::State &state )
{
    const std::vector<uint64_t> aKeys = Keys();
    std::unordered_map<uint64_t, GFXDevice::VertexProgram> m;
    for (uint64_t k : aKeys) { GFXDevice::VertexProgram v; v.iDeviceID = k; m.emplace(k, v); }
    for (auto _ : state)
    {
        GFXHandle s = 0;
        // The iterator is used without a test against end(), because every key was inserted above.
        for (uint64_t k : aKeys) s += m.find(k)->second.iDeviceID;
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_UnorderedMapLookup);

// 1,000 cached pairs; each iteration sets up every one of them
struct Pairs
{
    std::vector<GFXDevice::VPUConfig> aVertex;
    std::vector<GFXDevice::FPUConfig> aFragment;
    Pairs( )
    {
        std::mt19937 r(3);
        for (int i = 0; i < 1000; ++i)
        {
            GFXDevice::VPUConfig v;
            v.iDirLights = uint8_t(r() & 3); v.iPntLights = uint8_t(r() & 3); v.aTexGen[0] = uint8_t(r() & 3);
            v.bDistanceFog = uint8_t(r() & 1); v.iSkinWeights = uint8_t(r() & 7);
            GFXDevice::FPUConfig f;
            f.iEffectType = uint8_t(r() % 11); f.iDirLights = uint8_t(r() & 3); f.bFog = uint8_t(r() & 1);
            aVertex.push_back(v);
            aFragment.push_back(f);
        }
    }
};

void BM_PairSetUp( benchmark::State &state )
{
    const Pairs p;
    BenchDevice d;
    GFXDeviceContext oContext;
    GFXDevice::SetActiveDriver(GFXDevice::kDriverNULL);
    GFXDeviceContext::SetCurrent(&oContext);
    Buffer oCode;
    // Fills the caches under the identifiers the device itself packs from the configurations, so
    // that the timed set-ups find their programs there. IDs start at 1, which keeps 0 out of use,
    // and all entries share one local Buffer as byte code.
    for (size_t i = 0; i < p.aVertex.size(); ++i)
    {
        const uint64_t v = d.GetGenericVertexProgramID(p.aVertex[i]), f = d.GetGenericFragmentProgramID(p.aFragment[i]);
        GFXDevice::VertexProgram vp; vp.iDeviceID = 1 + i; vp.pByteCode = &oCode;
        d.GetProgramCaches().oGenericVertex.Add(v, vp);
        GFXDevice::LinkedProgram lp; lp.pByteCode = &oCode;
        d.GetProgramCaches().oGenericLinked.Add(GFXDevice::GetLinkedProgramID(v, f), lp);
    }
    for (auto _ : state)
    {
        for (size_t i = 0; i < p.aVertex.size(); ++i)
        {
            // Copying the two configurations into the device is part of the measured time.
            d.oVPUConfig = p.aVertex[i];
            d.oFPUConfig = p.aFragment[i];
            benchmark::DoNotOptimize(d.SetupVPU2_PFP());
        }
    }
    // Not the device's: the caches must not free it
    for (uint32_t i = 0; i < d.GetProgramCaches().oGenericVertex.GetCount(); ++i) d.GetProgramCaches().oGenericVertex.GetAt(i)->pByteCode = nullptr;
    // The context is a local variable, so it must stop being the current one before the function
    // returns.
    GFXDeviceContext::ResetCurrentForTests();
}
BENCHMARK(BM_PairSetUp);

// The first half is multiplied by an odd constant before the XOR. With a plain XOR, (a, b) and (b,
// a) would collide, and every pair of equal halves would hash alike.
struct PairKeyHash { size_t operator()( const std::pair<uint64_t, uint64_t> &k ) const { return std::hash<uint64_t>()(k.first * 0x9E3779B97F4A7C15ull ^ k.second); } };

void BM_PairSetUpBaseline( benchmark::State &state )
{
    const Pairs p;
    BenchDevice d;
    GFXDeviceContext oContext;
    Buffer oCode;
    std::unordered_map<uint64_t, GFXDevice::VertexProgram> oVertex;
    std::unordered_map<std::pair<uint64_t, uint64_t>, GFXDevice::LinkedProgram, PairKeyHash> oLinked;
    std::vector<std::pair<uint64_t, uint64_t>> aIds;
    for (size_t i = 0; i < p.aVertex.size(); ++i)
    {
        // The identifiers are packed before timing and kept in aIds, so this baseline pays for
        // look-ups and slot copies but not for packing.
        const uint64_t v = d.GetGenericVertexProgramID(p.aVertex[i]), f = d.GetGenericFragmentProgramID(p.aFragment[i]);
        GFXDevice::VertexProgram vp; vp.iDeviceID = 1 + i; vp.pByteCode = &oCode;
        // emplace keeps the first entry when an identifier repeats, so every identifier in aIds
        // has an entry and the find calls below need no test.
        oVertex.emplace(v, vp);
        GFXDevice::LinkedProgram lp; lp.pByteCode = &oCode;
        oLinked.emplace(std::make_pair(v, f), lp);
        aIds.emplace_back(v, f);
    }
    for (auto _ : state)
    {
        for (const auto &k : aIds)
        {
            const GFXDevice::VertexProgram &v = oVertex.find(k.first)->second;
            // The slots are written straight into a local context that is not made current.
            oContext.hVertexProgram = v.iDeviceID;
            oContext.aVertexProgramData[0] = reinterpret_cast<GFXHandle>(v.pByteCode);
            oContext.aVertexProgramData[1] = v.iByteCodeSize;
            const GFXDevice::LinkedProgram &l = oLinked.find(k)->second;
            oContext.pLinkedProgramCode = l.pByteCode;
            oContext.iLinkedProgramEntryCount = l.iEntryCount;
            oContext.iLinkedProgramReserved = 0;
            for (int j = 0; j < 3; ++j) oContext.aLinkedProgramTables[j] = l.aTables[j];
            benchmark::ClobberMemory();
        }
    }
}
BENCHMARK(BM_PairSetUpBaseline);

// The upper word 0007ffff has 19 bits set, and 2^19 = 524,288 is the number of names.
const char kMaximalToken[] = "G0007ffff00000100.fps";

void BM_Estimate( benchmark::State &state )
{
    GFXDevice d;
    const String sList(kMaximalToken);
    for (auto _ : state) benchmark::DoNotOptimize(d.GetShadersEstimatedVariationsAsString(sList).GetLength());
}
BENCHMARK(BM_Estimate)->Unit(benchmark::kMillisecond);

void BM_EstimateBaseline( benchmark::State &state )
{
    for (auto _ : state)
    {
        std::unordered_set<std::string> oSeen;
        // The token itself opens the output and is entered in the set, so it is not written twice
        // when the loops arrive at it.
        std::string sOut = kMaximalToken;
        oSeen.insert(sOut);
        const uint64_t iId = 0x0007ffff00000100ull;
        char a[32];
        // Five nested fields of 3, 4, 4, 4 and 4 bits, 19 in all, run through every value of the
        // token's set upper bits.
        for (uint64_t x = 0; x <= 7; ++x) for (uint64_t y = 0; y <= 15; ++y) for (uint64_t z = 0; z <= 15; ++z)
        for (uint64_t u = 0; u <= 15; ++u) for (uint64_t w = 0; w <= 15; ++w)
        {
            // Clears bits 32 to 50 and puts the fields at 32, 35, 39, 43 and 47; the lower word
            // stays 00000100. With x = 1 and the rest 0 the name is G0000000100000100.fps. With
            // all fields at their maximum it is the token again, which the set rejects.
            const uint64_t v = (iId & ~(uint64_t(0x7FFFF) << 32)) | (x << 32) | (y << 35) | (z << 39) | (u << 43) | (w << 47);
            // A name takes 21 characters and a terminating zero, which fits the 32-byte array.
            std::snprintf(a, sizeof(a), "G%08x%08x.fps", unsigned(v >> 32), unsigned(v & 0xFFFFFFFFu));
            if (!oSeen.insert(a).second) continue;
            sOut += ' ';
            sOut += a;
        }
        // The conversion is timed as well, so that both benchmarks end with the list in a String.
        const String s = String(sOut.c_str());
        benchmark::DoNotOptimize(s.GetLength());
    }
}
BENCHMARK(BM_EstimateBaseline)->Unit(benchmark::kMillisecond);

} // namespace
