// Geometry the device writes itself, on the null back-end (draws counted, nothing sent): one grass
// batch of 16,384 blades without sway against memcpy of the same vertex bytes (baseline
// BM_Baseline_GrassBytes, target <= 4x), the same batch with the wind on the processor against it
// without (target <= 2.5x), and a grid of 1,000 lines against memcpy of its vertex bytes (baseline
// BM_Baseline_GridBytes, target <= 3x).
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXEntityAnchor.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "support/GFXDeviceTestAccess.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

constexpr uint32_t kBlades = 16384;
constexpr uint32_t kGridLines = 1000;

class Device : public GFXDeviceTestAccess
{
public:
    Device( )
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Log::Enable(false);
        Init(0, 0, 1280, 720, false, false, 0, false, nullptr, false, false, true);
        Caps &c = MutableCaps();
        c.bFixedFunction = c.bTextureCombine = c.bQuads = true;
        c.iMaxTextureUnits = 4;
        SetDriver(kDriverOpenGL);               // the draws are counted; the null back-end sends nothing
    }
    ~Device( ) { SetDriver(kDriverNULL); }
    GFXVertexBuffer *Grass( )   { return Dynamic(kDynamicBufferGrass).pBuffer; }
    GFXVertexBuffer *Curve( )   { return Dynamic(kDynamicBufferCurve).pBuffer; }
    using GFXDevice::kDynamicBufferGrass;
    using GFXDevice::kDynamicBufferCurve;
};

std::vector<GFXEntityAnchor> Anchors( )
{
    std::vector<GFXEntityAnchor> a(kBlades);
    for (uint32_t i = 0; i < kBlades; ++i)
    {
        a[i].oMatrix.CreateScale(0.3f, 0.8f, 0.3f);
        a[i].oMatrix.SetTranslation(float(i % 128) * 0.25f, 0.0f, float(i / 128) * 0.25f);
        a[i].oColor.SetR8G8B8A8(0x80C060FFu);
    }
    return a;
}

void Grass( benchmark::State &state, float fAmplitude )
{
    auto d = std::make_unique<Device>();
    const std::vector<GFXEntityAnchor> a = Anchors();
    d->DrawGrassBegin();
    for (auto _ : state) benchmark::DoNotOptimize(d->DrawGrass(a.data(), kBlades, nullptr, 0.5f, fAmplitude, 1.0f, 1));
    d->DrawGrassEnd();
    state.SetItemsProcessed(state.iterations() * kBlades);
}

void BM_GrassBatch( benchmark::State &state )               { Grass(state, 0.0f); }
void BM_GrassBatchProcessorSway( benchmark::State &state )  { Grass(state, 0.2f); }

void BM_Baseline_GrassBytes( benchmark::State &state )
{
    auto d = std::make_unique<Device>();
    d->DrawGrassBegin();
    GFXVertexBuffer *b = d->Grass();
    const size_t n = size_t(kBlades) * 4 * b->GetVertexSize();
    std::vector<uint8_t> aSource(n, 0x5A);
    for (auto _ : state)
    {
        b->Lock(GFXVertexBuffer::kLockModeWrite, 0, kBlades * 4, GFXVertexBuffer::kLockOptionDiscard);
        std::memcpy(b->GetLockedData(0), aSource.data(), n);
        benchmark::ClobberMemory();
        b->Unlock();
    }
    d->DrawGrassEnd();
    state.SetItemsProcessed(state.iterations() * kBlades);
}

void BM_Grid( benchmark::State &state )
{
    auto d = std::make_unique<Device>();
    GFXColor oLine, oMajor;
    oLine.SetR8G8B8A8(0x808080FFu);
    oMajor.SetR8G8B8A8(0xFFFFFFFFu);
    for (auto _ : state) benchmark::DoNotOptimize(d->DrawGrid(1.0f, kGridLines, oLine, oMajor, true));
}

void BM_Baseline_GridBytes( benchmark::State &state )
{
    auto d = std::make_unique<Device>();
    GFXColor c;
    c.SetR8G8B8A8(0xFFFFFFFFu);
    d->DrawGrid(1.0f, kGridLines, c, c, true);
    GFXVertexBuffer *b = d->Curve();
    const uint32_t iVertices = 16 * kGridLines + 10;
    const size_t n = size_t(iVertices) * b->GetVertexSize();
    std::vector<uint8_t> aSource(n, 0x5A);
    for (auto _ : state)
    {
        b->Lock(GFXVertexBuffer::kLockModeWrite, 0, iVertices, GFXVertexBuffer::kLockOptionNone);
        std::memcpy(b->GetLockedData(0), aSource.data(), n);
        benchmark::ClobberMemory();
        b->Unlock();
    }
}

} // namespace

BENCHMARK(BM_GrassBatch);
BENCHMARK(BM_GrassBatchProcessorSway);
BENCHMARK(BM_Baseline_GrassBytes);
BENCHMARK(BM_Grid);
BENCHMARK(BM_Baseline_GridBytes);
