// Particles, trails and curves the device writes itself, on the null back-end (draws counted,
// nothing sent), each beside its baseline, same run:
// - 16,384 plain particles as quads (BM_ParticlesPlain) against memcpy of the same 96 bytes a
//   particle into the locked buffer (baseline BM_Baseline_ParticleBytes): target <= 3x;
// - the same with rotation (BM_ParticlesRotation) against the same baseline: target <= 6x;
// - a 1,000-segment trail (BM_Trail) against a bare loop writing the same vertices (baseline
//   BM_Baseline_TrailLoop): target <= 2x;
// - a 64-segment Bezier curve (BM_CurveBezier) against the same number of Curve3::Evaluate calls
//   (baseline BM_Baseline_CurveEvaluate): target <= 1.3x.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXCurve.h"
#include "EngineCore/LowLevel/Graphics/GFXParticle.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrail.h"
#include "EngineCore/LowLevel/Graphics/GFXPolygonTrailInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "support/GFXDeviceTestAccess.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// This is 128 * 128, so the i % 128 and i / 128 grid in Particles fills 128 full rows.
constexpr uint32_t kParticles = 16384;
constexpr uint32_t kTrailSegments = 1000;
constexpr uint32_t kCurveSegments = 64;

class Device : public GFXDeviceTestAccess
{
public:
    // The order matters: the SDL variable has to be in the environment before Init brings up
    // video, and the capabilities and driver byte are set after Init so that nothing it writes
    // there can replace them.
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
    // This body runs before the base class destructor, so the base teardown already sees the null
    // driver and not the OpenGL byte set for counting.
    ~Device( ) { SetDriver(kDriverNULL); }
    GFXVertexBuffer *Particle( )    { return Dynamic(kDynamicBufferParticle).pBuffer; }
    using GFXDevice::kDynamicBufferParticle;
};

std::vector<GFXParticle> Particles( )
{
    std::vector<GFXParticle> a(kParticles);
    // Clears each field the loop below does not set, so every run draws identical input. The cast
    // to void pointer tells the compiler that writing raw bytes over a class type is intended.
    std::memset(static_cast<void *>(a.data()), 0, sizeof(GFXParticle) * kParticles);
    for (uint32_t i = 0; i < kParticles; ++i)
    {
        // Particle 300, for example, lands at (44, 2, 1): 300 % 128 is 44 and 300 / 128 is 2.
        a[i].vPosition = Vector3(float(i % 128), float(i / 128), 1.0f);
        a[i].fSize = 0.5f;
        a[i].oColor.SetR8G8B8A8(0xFF8040C0u);
        // The cast wraps modulo 65,536, which keeps the angles varied over the whole batch:
        // particle 9,362 gets 65,534 and particle 9,363 gets 65,541 - 65,536 = 5.
        a[i].iAngle = uint16_t(i * 7);
    }
    return a;
}

// Shares its name with the function that builds the array; the call without arguments below picks
// that one. Begin and End stay outside the loop, so the time covers DrawParticles alone.
void Particles( benchmark::State &state, bool bRotations )
{
    auto d = std::make_unique<Device>();
    const std::vector<GFXParticle> a = Particles();
    d->DrawParticlesBegin(nullptr, 0.1f, 100.0f, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(d->DrawParticles(a.data(), kParticles, nullptr, false, false, 1.0f, false, bRotations, false, false,
                                                  0.5f, 1, 1, 1.0f, false, 1.0f));
    d->DrawParticlesEnd();
    state.SetItemsProcessed(state.iterations() * kParticles);
}

void BM_ParticlesPlain( benchmark::State &state )       { Particles(state, false); }
void BM_ParticlesRotation( benchmark::State &state )    { Particles(state, true); }

void BM_Baseline_ParticleBytes( benchmark::State &state )
{
    auto d = std::make_unique<Device>();
    const std::vector<GFXParticle> a = Particles();
    d->DrawParticlesBegin(nullptr, 0.1f, 100.0f, false);
    // One particle goes through the device's own path before the buffer is fetched, so the loop
    // locks the buffer that the measured draws use.
    d->DrawParticles(a.data(), 1, nullptr, false, false, 1.0f, false, false, false, false, 0.5f, 1, 1, 1.0f, false, 1.0f);
    GFXVertexBuffer *b = d->Particle();
    // 96 bytes are four corners of 24 bytes. The total, 1,572,864 bytes, equals the 65,536
    // vertices locked below at that size, so a smaller vertex would make the copy overrun the
    // locked range.
    const size_t n = size_t(kParticles) * 96;
    std::vector<uint8_t> aSource(n, 0x5A);
    for (auto _ : state)
    {
        b->Lock(GFXVertexBuffer::kLockModeWrite, 0, kParticles * 4, GFXVertexBuffer::kLockOptionDiscard);
        std::memcpy(b->GetLockedData(0), aSource.data(), n);
        // Makes the compiler treat the copied bytes as observed, so it cannot drop the writes as
        // unused.
        benchmark::ClobberMemory();
        b->Unlock();
    }
    d->DrawParticlesEnd();
    state.SetItemsProcessed(state.iterations() * kParticles);
}

// Builds a trail whose segments stay alive for the whole run. Both trail benchmarks use it, so
// they work from the same segments.
struct TrailSetup
{
    GFXPolygonTrail *pTrail = nullptr;
    GFXPolygonTrailInstance o;
    TrailSetup( )
    {
        GFXPolygonTrail::Create(&pTrail);
        pTrail->SetSegmentMaxCount(kTrailSegments);
        pTrail->SetSegmentGenerationStep(0.001f);
        pTrail->SetSegmentLifeTime(100.0f);
        pTrail->SetUseAutoStart(true);
        o.SetPolygonTrail(pTrail);
        o.RunOneFrame(0.01f);
        // Each frame moves the anchors one unit and lasts 0.01 s, both above the generation step
        // of 0.001. The thousand frames add up to about 10 s against a lifetime of 100 s, so no
        // segment expires.
        for (uint32_t k = 0; k < kTrailSegments; ++k)
        {
            o.SetAnchorPosition0(Vector3(float(k), 0.0f, 0.0f));
            o.SetAnchorPosition1(Vector3(float(k), 1.0f, 0.0f));
            o.RunOneFrame(0.01f);
        }
    }
    // The instance is a member and is destroyed after this body, so it is detached first and does
    // not go on pointing at a trail whose reference has been given up.
    ~TrailSetup( ) { o.SetPolygonTrail(nullptr); pTrail->Release(); }
};

void BM_Trail( benchmark::State &state )
{
    auto d = std::make_unique<Device>();
    TrailSetup t;
    d->DrawTrailBegin();
    for (auto _ : state) benchmark::DoNotOptimize(d->DrawTrail(&t.o, 1.0f));
    d->DrawTrailEnd();
    state.SetItemsProcessed(state.iterations() * kTrailSegments);
}

// The same vertices from the same segments: width, colour (one fade), two positions, texture rows
void BM_Baseline_TrailLoop( benchmark::State &state )
{
    auto d = std::make_unique<Device>();
    TrailSetup t;
    d->DrawTrailBegin();
    d->DrawTrail(&t.o, 1.0f);
    GFXVertexBuffer *b = d->Dynamic(GFXDeviceTestAccess::kDynamicBufferTrail).pBuffer;
    // The pointer is taken once because nothing in the loop advances the trail. The loop reads
    // kTrailSegments entries without asking for a count, so it depends on TrailSetup having filled
    // that many.
    const GFXPolygonTrailSegment *s = t.o.GetSegmentList();
    const uint32_t iStride = b->GetVertexSize();
    const int8_t iP = b->GetPositionOffset(), iC = b->GetColorOffset(), iT = b->GetTexCoordOffset(0);
    GFXColor c0, c1;
    c0.SetR8G8B8A8(0x80808080u);
    c1.SetR8G8B8A8(0x80808040u);
    for (auto _ : state)
    {
        // Locks room for 2,002 vertices, a pair per segment plus one further pair; the loop writes
        // the first 2,000.
        b->Lock(GFXVertexBuffer::kLockModeWrite, 0, 2 * kTrailSegments + 2, GFXVertexBuffer::kLockOptionDiscard);
        uint8_t *p = b->GetLockedData(0);
        for (uint32_t i = 0; i < kTrailSegments; ++i)
        {
            // The divisor must equal the lifetime given in TrailSetup. An age of 10 gives 0.1,
            // hence nine tenths of c0 and one tenth of c1.
            const float tt = s[i].fAge / 100.0f;
            const GFXColor k = c0 * (1.0f - tt) + c1 * tt;
            const uint32_t v = k.GetA8B8G8R8();
            // Each edge moves towards the other by half the age fraction: at 0.1 both move 5
            // percent and 90 percent of the width is left, and at 1 they would meet in the middle.
            const float w = 0.5f * tt;
            const Vector3 a = s[i].vPosition0 + (s[i].vPosition1 - s[i].vPosition0) * w;
            const Vector3 e = s[i].vPosition1 + (s[i].vPosition0 - s[i].vPosition1) * w;
            // Runs from 0 to 0.999; segment 250 gets 0.25.
            const float V = float(i) / float(kTrailSegments);
            const float t0[2] = { 0.0f, V }, t1[2] = { 1.0f, V };
            std::memcpy(p + iP, &a.x, 12); std::memcpy(p + iC, &v, 4); std::memcpy(p + iT, t0, 8); p += iStride;
            std::memcpy(p + iP, &e.x, 12); std::memcpy(p + iC, &v, 4); std::memcpy(p + iT, t1, 8); p += iStride;
        }
        benchmark::ClobberMemory();
        b->Unlock();
    }
    d->DrawTrailEnd();
    state.SetItemsProcessed(state.iterations() * kTrailSegments);
}

void Bezier( GFXCurve &c )
{
    c.SetType(Curve3::kTypeBezier);
    c.AddPoint(Vector3(0.0f, 0.0f, 0.0f));
    c.AddPoint(Vector3(1.0f, 2.0f, 0.0f));
    c.AddPoint(Vector3(3.0f, 2.0f, 1.0f));
    c.AddPoint(Vector3(4.0f, 0.0f, 1.0f));
    c.SetStartColor(GFXColor(1.0f, 1.0f, 1.0f, 1.0f));
    c.SetEndColor(GFXColor(1.0f, 0.0f, 0.0f, 0.5f));
}

void BM_CurveBezier( benchmark::State &state )
{
    auto d = std::make_unique<Device>();
    GFXCurve c;
    Bezier(c);
    d->DrawCurveBegin();
    for (auto _ : state) benchmark::DoNotOptimize(d->DrawCurve(c, kCurveSegments, false, 1.0f));
    d->DrawCurveEnd();
}

void BM_Baseline_CurveEvaluate( benchmark::State &state )
{
    GFXCurve c;
    Bezier(c);
    // Three spans between four points at 64 segments each make 192 steps, and the extra one
    // includes the end point: 193 evaluations. Dividing by n - 1 makes the parameter run from
    // exactly 0 to exactly 1.
    const uint32_t n = (c.GetPointCount() - 1) * kCurveSegments + 1;
    for (auto _ : state)
        for (uint32_t i = 0; i < n; ++i) benchmark::DoNotOptimize(c.Evaluate(float(i) / float(n - 1)));
}

} // namespace

BENCHMARK(BM_ParticlesPlain);
BENCHMARK(BM_ParticlesRotation);
BENCHMARK(BM_Baseline_ParticleBytes);
BENCHMARK(BM_Trail);
BENCHMARK(BM_Baseline_TrailLoop);
BENCHMARK(BM_CurveBezier);
BENCHMARK(BM_Baseline_CurveEvaluate);
