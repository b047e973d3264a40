// Terrain block loading beside its named baseline (target: at most 3x): Terrain::Load of a
// 16 x 16-chunk terrain (33 x 33 elements per chunk, 16-bit height steps, border-only normals,
// interior normals rebuilt) against a raw read of the same element bytes into float heights and
// packed normals plus one ComputeNormals (true) pass over maps of the same size.
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "support/TerrainChunkFixture.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr uint32_t kChunks = 16;                                    // per side
constexpr uint8_t  kVertices = 33;

float Relief( uint32_t i, uint8_t c, uint8_t r )
{
    const float x = float(i % kChunks) * 32.0f + float(r), z = float(i / kChunks) * 32.0f + float(c);
    return 10.0f * std::sin(0.05f * x) + 4.0f * std::cos(0.07f * z);
}

struct World
{
    std::string sBlock;
    World( )
    {
        Log::Enable(false);
        Kernel::GetInstance()->Init(Kernel::kModeClient);
        Terrain t;
        AddTestGrid(t, kChunks, kChunks, 32.0f, kVertices, Relief);
        for (uint32_t i = 0; i < t.GetChunkCount(); ++i) t.GetChunkGeometryMapAt(i)->ComputeNormals(false);
        t.SetComputeNormalsAtLoadingTime(true);
        File f;
        f.OpenForSave("", true);
        t.Save(f);
        sBlock.assign(reinterpret_cast<const char *>(f.GetStream().GetData()), f.GetLength());
        f.Discard();
    }
};

World &TheWorld( )
{
    static World o;
    return o;
}

void BM_TerrainLoad( benchmark::State &s )
{
    const std::string &b = TheWorld().sBlock;
    for (auto _ : s)
    {
        Terrain t;
        File f;
        f.OpenForSave("", true);
        f.GetStream().AddData(uint32_t(b.size()), b.data());
        f.Goto(0);
        t.Load(f);
        f.Discard();
        benchmark::DoNotOptimize(t.GetChunkCount());
    }
}

// Baseline: the same number of element bytes decoded straight into arrays, then the normals
void BM_RawReadAndNormals( benchmark::State &s )
{
    const uint32_t nElements = uint32_t(kVertices) * kVertices;
    const uint32_t nBorder = 4 * (uint32_t(kVertices) - 1);
    std::vector<uint8_t> aBytes(nElements * 2 + nBorder * 2, 7);
    std::vector<TerrainGeometryMap> aMaps(kChunks * kChunks);
    for (TerrainGeometryMap &m : aMaps) m.SetSize(kVertices);
    std::vector<float> aHeights(nElements);
    for (auto _ : s)
    {
        for (TerrainGeometryMap &m : aMaps)
        {
            const uint8_t *p = aBytes.data();
            for (uint32_t i = 0; i < nElements; ++i, p += 2)
            {
                uint16_t v;
                std::memcpy(&v, p, 2);
                aHeights[i] = 1.0f + float(v) * 0.01f;
            }
            m.SetHeights(kVertices, aHeights.data());
            m.ComputeNormals(true);
        }
        benchmark::DoNotOptimize(aMaps.data());
    }
}

} // namespace

BENCHMARK(BM_TerrainLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawReadAndNormals)->Unit(benchmark::kMillisecond);
