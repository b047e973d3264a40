// Vertex and index buffer records and index optimisation, each beside its baseline:
// - loading a 1M-vertex quantised format-1 record (BM_LoadQuantisedRecord) against the raw record
//   of the same buffer (BM_LoadRawRecord): target <= 3x;
// - the raw load against a memcpy of its body (baseline BM_MemcpyRawBody): target <= 1.5x;
// - Optimize(true) of a 100k-triangle grid (BM_OptimizeGrid) against std::sort of its 300k
//   indices (baseline BM_SortGridIndices): target <= 10x.
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr uint32_t kVertices    = 1000000;
constexpr uint32_t kGridSide    = 224;          // 2 x 223 x 224 = 99,904 triangles

// The records of one 1M-vertex format-1 buffer: a wavy sheet with unit normals
struct Records
{
    std::vector<uint8_t> aQuantised, aRaw;
    Records( )
    {
        GFXVertexBuffer *b = nullptr;
        GFXVertexBuffer::Create(GFXVertexBuffer::kVertexFormatPNT, GFXVertexBuffer::kUsageStatic, 0, kVertices, &b);
        b->Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone);
        for (uint32_t i = 0; i < kVertices; ++i)
        {
            const float x = float(i % 1000), z = float(i / 1000), y = std::sin(x * 0.05f) * 3.0f;
            const float n[3] = { 0.0f, 0.6f, 0.8f };
            b->SetPosition(i, x, y, z);
            b->SetNormal(i, n);
            b->SetTexCoord(i, 0, x / 999.0f, z / 999.0f);
        }
        b->Unlock();
        File o;
        o.OpenForSave("", true);
        b->Save(o);
        aQuantised.assign(o.GetStream().GetData(), o.GetStream().GetData() + o.GetLength());
        aRaw.assign(aQuantised.begin(), aQuantised.begin() + 11);
        aRaw.push_back(0);
        aRaw.insert(aRaw.end(), b->GetSystemData(), b->GetSystemData() + b->GetBufferSize());
        b->Release();
    }
};

const Records &GetRecords( )
{
    static const Records oRecords;
    return oRecords;
}

void LoadRecord( benchmark::State &state, const std::vector<uint8_t> &a )
{
    Log::Enable(false);
    File o;
    o.OpenForSave("", true);
    o.GetStream().AddData(uint32_t(a.size()), a.data());
    GFXVertexBuffer *b = nullptr;
    GFXVertexBuffer::CreateEmpty(&b);
    for (auto _ : state)
    {
        o.Goto(0);
        if (!b->Load(o)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(b->GetSystemData());
    }
    b->Release();
}

void BM_LoadQuantisedRecord( benchmark::State &state ) { LoadRecord(state, GetRecords().aQuantised); }
void BM_LoadRawRecord( benchmark::State &state )       { LoadRecord(state, GetRecords().aRaw); }
BENCHMARK(BM_LoadQuantisedRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRawRecord)->Unit(benchmark::kMillisecond);

void BM_MemcpyRawBody( benchmark::State &state )
{
    const std::vector<uint8_t> &a = GetRecords().aRaw;
    std::vector<uint8_t> d(a.size() - 12);
    for (auto _ : state)
    {
        std::memcpy(d.data(), a.data() + 12, d.size());
        benchmark::DoNotOptimize(d.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyRawBody)->Unit(benchmark::kMillisecond);

// A regular grid of quads, two triangles each, rows in order
std::vector<uint32_t> GridIndices( )
{
    std::vector<uint32_t> a;
    for (uint32_t z = 0; z + 1 < kGridSide; ++z)
        for (uint32_t x = 0; x + 1 < kGridSide; ++x)
        {
            const uint32_t v = z * kGridSide + x;
            a.insert(a.end(), { v, v + kGridSide, v + 1, v + 1, v + kGridSide, v + kGridSide + 1 });
        }
    return a;
}

void BM_OptimizeGrid( benchmark::State &state )
{
    const std::vector<uint32_t> a = GridIndices();
    for (auto _ : state)
    {
        // A fresh 32-bit buffer each time: Optimize narrows it, then reorders.
        state.PauseTiming();
        GFXIndexBuffer *b = nullptr;
        GFXIndexBuffer::Create(4, GFXIndexBuffer::kUsageStatic, 0, uint32_t(a.size()), &b);
        b->Lock(GFXIndexBuffer::kLockModeWrite, 0, 0, GFXIndexBuffer::kLockOptionNone);
        std::memcpy(b->GetLockedData(0), a.data(), a.size() * 4);
        b->Unlock();
        state.ResumeTiming();
        benchmark::DoNotOptimize(b->Optimize(true));
        state.PauseTiming();
        b->Release();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OptimizeGrid)->Unit(benchmark::kMillisecond);

void BM_SortGridIndices( benchmark::State &state )
{
    const std::vector<uint32_t> a = GridIndices();
    std::vector<uint32_t> c;
    for (auto _ : state)
    {
        c = a;
        std::sort(c.begin(), c.end());
        benchmark::DoNotOptimize(c.data());
    }
}
BENCHMARK(BM_SortGridIndices)->Unit(benchmark::kMillisecond);

} // namespace
