// Generation of program texts, each beside named baselines:
// - a skinned, lit generic vertex program (four bones, a directional and two point lights with
//   specular, distance fog) against snprintf writing the same number of bytes in lines of the same
//   length into the same buffer (BM_VertexTextSnprintf); target <= 2x;
// - against Mesa's glProgramStringARB load of the same text in the same run (BM_VertexTextMesaLoad,
//   skipped without a Mesa context); target <= 5% of it;
// - the same two baselines for a per-pixel lit fragment text with normal and specular maps
//   (BM_FragmentText against BM_FragmentTextSnprintf and BM_FragmentTextMesaLoad).
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "support/ArbProgramHarness.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

class BenchDevice : public GFXDevice
{
public:
    BenchDevice( )
    {
        oCaps.iMaxTextureUnits = 8;
        oCaps.iMaxVertexProgramParameters = 256;
    }
    using GFXDevice::GenGenericVertexProgramString_ARBVP;
    using GFXDevice::GenGenericFragmentProgramString_ARBFP;
};

// Four bones, one directional and two point lights (one strong), specular, distance fog
constexpr uint64_t kSkinnedLitVertex = 0x4ull | (1ull << 3) | (2ull << 5) | (1ull << 27) | (1ull << 24) | (1ull << 34);

void BM_VertexText( benchmark::State &state )
{
    auto d = std::make_unique<BenchDevice>();
    size_t n = 0;
    for (auto _ : state)
    {
        const char *p = d->GenGenericVertexProgramString_ARBVP(kSkinnedLitVertex, nullptr, BitField32(0x100));
        benchmark::DoNotOptimize(p);
        n = std::strlen(p);
    }
    state.counters["bytes"] = double(n);
}
BENCHMARK(BM_VertexText);

// Type 1, normal and specular maps, per-pixel specular; a directional, two point and an attenuation-only light
constexpr uint64_t kLitFragment = 0x100 | 1 | (1u << 14) | (1u << 15) | (1u << 17) | (uint64_t(1) << 32) | (uint64_t(2) << 35) | (uint64_t(1) << 39);

void BM_FragmentText( benchmark::State &state )
{
    auto d = std::make_unique<BenchDevice>();
    for (auto _ : state) benchmark::DoNotOptimize(d->GenGenericFragmentProgramString_ARBFP(kLitFragment, BitField32(0)));
}
BENCHMARK(BM_FragmentText);

// The same text's line lengths, written with snprintf
void SnprintfLines( benchmark::State &state, const std::string &sText )
{
    std::vector<int> aLines;
    for (size_t i = 0, j; i < sText.size(); i = j + 1)
    {
        j = sText.find('\n', i);
        if (j == std::string::npos) j = sText.size();
        aLines.push_back(int(j - i));
    }
    static char aBuffer[65536];
    for (auto _ : state)
    {
        size_t o = 0;
        int i = 0;
        for (int iLength : aLines)
            o += size_t(std::snprintf(aBuffer + o, sizeof(aBuffer) - o, "%-*d\n", iLength, i++));
        benchmark::DoNotOptimize(aBuffer);
        benchmark::DoNotOptimize(o);
    }
}

void BM_VertexTextSnprintf( benchmark::State &state )
{
    auto d = std::make_unique<BenchDevice>();
    SnprintfLines(state, d->GenGenericVertexProgramString_ARBVP(kSkinnedLitVertex, nullptr, BitField32(0x100)));
}
BENCHMARK(BM_VertexTextSnprintf);

void BM_FragmentTextSnprintf( benchmark::State &state )
{
    auto d = std::make_unique<BenchDevice>();
    SnprintfLines(state, d->GenGenericFragmentProgramString_ARBFP(kLitFragment, BitField32(0)));
}
BENCHMARK(BM_FragmentTextSnprintf);

void BM_FragmentTextMesaLoad( benchmark::State &state )
{
    ArbProgramHarness *h = ArbProgramHarness::Get();
    if (!h) { state.SkipWithError("no Mesa context"); return; }
    auto d = std::make_unique<BenchDevice>();
    const std::string sText = d->GenGenericFragmentProgramString_ARBFP(kLitFragment, BitField32(0));
    for (auto _ : state) benchmark::DoNotOptimize(h->Load(ArbProgramHarness::kFragment, sText.c_str()).iErrorPosition);
}
BENCHMARK(BM_FragmentTextMesaLoad);

void BM_VertexTextMesaLoad( benchmark::State &state )
{
    ArbProgramHarness *h = ArbProgramHarness::Get();
    if (!h) { state.SkipWithError("no Mesa context"); return; }
    auto d = std::make_unique<BenchDevice>();
    const std::string sText = d->GenGenericVertexProgramString_ARBVP(kSkinnedLitVertex, nullptr, BitField32(0x100));
    for (auto _ : state) benchmark::DoNotOptimize(h->Load(ArbProgramHarness::kVertex, sText.c_str()).iErrorPosition);
}
BENCHMARK(BM_VertexTextMesaLoad);

} // namespace
