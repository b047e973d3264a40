// Geometry the device writes itself, on the null back-end (draws counted, nothing sent): one grass
// batch of 16,384 blades without sway against the same corners and colours written plainly into the
// same buffer (baseline BM_Baseline_PlainBlades, target <= 1.5x), the same batch with the wind on
// the processor against the swayed corners written plainly (baseline BM_Baseline_PlainBladesSway,
// target <= 1.5x), and a grid of 1,000 lines against its vertices written plainly (baseline
// BM_Baseline_PlainGrid, target <= 1.5x).
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXEntityAnchor.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "support/GFXDeviceTestAccess.h"

#include <benchmark/benchmark.h>

#include <cmath>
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

// The blades' work done plainly: each anchor's four corners from its matrix and its colour, written
// at the buffer's stride and offsets into the locked range; with an amplitude, the two top corners
// moved by the wind as the device computes it on the processor
void PlainBlades( benchmark::State &state, float fAmplitude )
{
    auto d = std::make_unique<Device>();
    const std::vector<GFXEntityAnchor> a = Anchors();
    d->DrawGrassBegin();
    GFXVertexBuffer *b = d->Grass();
    const uint32_t iStride = b->GetVertexSize();
    const int32_t iPosition = b->GetPositionOffset(), iColor = b->GetColorOffset();
    const float W = d->FrameTimer().GetElapsed();          // the device's time at sway speed 1
    for (auto _ : state)
    {
        b->Lock(GFXVertexBuffer::kLockModeWrite, 0, kBlades * 4, GFXVertexBuffer::kLockOptionDiscard);
        uint8_t *p = b->GetLockedData(0);
        for (const GFXEntityAnchor &o : a)
        {
            const float *m = o.oMatrix.e;
            float q[4][3];
            for (int j = 0; j < 3; ++j)
            {
                const float h = 0.5f * m[j], t = m[12 + j];
                q[0][j] = t - h;
                q[1][j] = t + h;
                q[2][j] = t + h + m[4 + j];
                q[3][j] = t - h + m[4 + j];
            }
            if (fAmplitude > 0.0f)
            {
                const float fC = fAmplitude * std::cos(q[2][0] + W) * std::sin(q[2][2] + W);
                const float fD = fAmplitude * std::sin(q[3][0] + W) * std::cos(q[3][2] + W);
                for (int j = 0; j < 3; ++j) { q[2][j] += fC; q[3][j] += fD; }
            }
            const uint32_t v = o.oColor.GetR8G8B8A8();
            const uint8_t c[4] = { uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v) };
            for (int k = 0; k < 4; ++k, p += iStride)
            {
                std::memcpy(p + iPosition, q[k], 12);
                std::memcpy(p + iColor, c, 4);
            }
        }
        benchmark::ClobberMemory();
        b->Unlock();
    }
    d->DrawGrassEnd();
    state.SetItemsProcessed(state.iterations() * kBlades);
}

void BM_Baseline_PlainBlades( benchmark::State &state )         { PlainBlades(state, 0.0f); }
void BM_Baseline_PlainBladesSway( benchmark::State &state )     { PlainBlades(state, 0.2f); }

void BM_Grid( benchmark::State &state )
{
    auto d = std::make_unique<Device>();
    GFXColor oLine, oMajor;
    oLine.SetR8G8B8A8(0x808080FFu);
    oMajor.SetR8G8B8A8(0xFFFFFFFFu);
    for (auto _ : state) benchmark::DoNotOptimize(d->DrawGrid(1.0f, kGridLines, oLine, oMajor, true));
}

// The grid's work done plainly: per line eight segments of two vertices (position and colour, the
// major colour every tenth line) and the five axis segments, written into the locked range
void BM_Baseline_PlainGrid( benchmark::State &state )
{
    auto d = std::make_unique<Device>();
    GFXColor c;
    c.SetR8G8B8A8(0xFFFFFFFFu);
    d->DrawGrid(1.0f, kGridLines, c, c, true);
    GFXVertexBuffer *b = d->Curve();
    const uint32_t iVertices = 16 * kGridLines + 10;
    const uint32_t iStride = b->GetVertexSize();
    const int32_t iPosition = b->GetPositionOffset(), iColor = b->GetColorOffset();
    const uint8_t aLine[4] = { 0x80, 0x80, 0x80, 0xFF }, aMajor[4] = { 0xFF, 0xFF, 0xFF, 0xFF };
    for (auto _ : state)
    {
        b->Lock(GFXVertexBuffer::kLockModeWrite, 0, iVertices, GFXVertexBuffer::kLockOptionNone);
        uint8_t *p = b->GetLockedData(0);
        const auto Vertex = [&]( float x, float y, float z, const uint8_t *pColor )
        {
            const float v[3] = { x, y, z };
            std::memcpy(p + iPosition, v, 12);
            std::memcpy(p + iColor, pColor, 4);
            p += iStride;
        };
        const float E = float(kGridLines);
        for (uint32_t j = 1; j <= kGridLines; ++j)
        {
            const float s = float(j);
            const uint8_t *k = j % 10 == 0 ? aMajor : aLine;
            const float aEnds[8][4] = { { 0, s, E, s }, { s, 0, s, E }, { 0, -s, -E, -s }, { -s, 0, -s, -E },
                                        { 0, -s, E, -s }, { s, 0, s, -E }, { 0, s, -E, s }, { -s, 0, -s, E } };
            for (const auto &e : aEnds) { Vertex(e[0], 0.0f, e[1], k); Vertex(e[2], 0.0f, e[3], k); }
        }
        const float aAxes[5][6] = { { 0, 0, 0, -E, 0, 0 }, { 0, 0, 0, 0, 0, -E }, { 0, 0, 0, E, 0, 0 }, { 0, 0, 0, 0, 0, E }, { 0, 0, 0, 0, E, 0 } };
        for (const auto &e : aAxes) { Vertex(e[0], e[1], e[2], aMajor); Vertex(e[3], e[4], e[5], aMajor); }
        benchmark::ClobberMemory();
        b->Unlock();
    }
}

} // namespace

BENCHMARK(BM_GrassBatch);
BENCHMARK(BM_GrassBatchProcessorSway);
BENCHMARK(BM_Baseline_PlainBlades);
BENCHMARK(BM_Baseline_PlainBladesSway);
BENCHMARK(BM_Grid);
BENCHMARK(BM_Baseline_PlainGrid);
