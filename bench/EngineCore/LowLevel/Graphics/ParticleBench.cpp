// Particle step and list copy, each beside its baseline, same run:
// - 100k particles (two synchronous instances of 50k) stepped with one vortex field and no
//   collisions (BM_ParticleStepVortex) against a plain array-of-structs loop doing the same
//   arithmetic (baseline BM_Baseline_PlainVortexLoop): target <= 1.5x;
// - the front-to-working copy of 50k particles (BM_ParticleFrontToWorkingCopy) against memcpy of
//   the same bytes (baseline BM_Baseline_Memcpy): target <= 1.1x.
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystem.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleVortexField.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {
// Sets up four Google Benchmark cases in two pairs, where both sides of a pair report the same
// item or byte count per iteration so that their rates compare directly. The engine cases build an
// Emitters fixture, whose two instances share one system and one vortex field and are warmed up
// before timing starts. The step case then drives the instances through RunOneFrame, while the
// copy case reaches CopyFrontToWorking through this struct. The baselines work on plain vectors
// and use no emitter.
struct GFXParticleSystemInstanceTestAccess
{
    static void CopyFrontToWorking( GFXParticleSystemInstance &o ) { o.CopyFrontToWorking(); }
};
}} // namespace Corvane::EngineCore

namespace {

// 50000 fits uint16_t, whose top is 65535. The doubled count of 100000 would not, but 2 *
// kPerInstance is computed as int.
constexpr uint16_t kPerInstance = 50000;
constexpr float kStep = 1.0f / 60.0f;

// Long-lived particles that fill the list at the first step and then only move.
struct Emitters
{
    GFXParticleSystem *pSystem = nullptr;
    GFXParticleVortexField *pVortex = nullptr;
    GFXParticleSystemInstance a, b;
    Emitters( )
    {
        Log::Enable(false);
        // A fixed seed makes the random draws repeat from run to run, so timings compare like with
        // like.
        Math::SetRandomSeed(3);
        GFXParticleSystem::Create(&pSystem);
        // The step has to finish inside RunOneFrame, or the timed loop would miss part of its
        // work.
        pSystem->SetSystemUseSynchronousUpdate(true);
        pSystem->SetParticleMaxCount(kPerInstance);
        // Full at the start and a generation rate of zero: the particle count stays constant, so
        // each timed frame does equal work.
        pSystem->SetParticleInitialyAlive(1.0f);
        pSystem->SetParticleGenerationRate(0.0f);
        pSystem->SetParticleLifeTime(1.0f);
        pSystem->SetParticleLifeTimeRandom(0.0f);
        pSystem->SetParticleGravity(0.2f);
        pVortex = GFXParticleVortexField::Create();
        pVortex->SetFlags(GFXParticleField::kFlagActive);
        for (GFXParticleSystemInstance *p : { &a, &b })
        {
            p->SetParticleSystem(pSystem);
            p->SetEmitterLifeTimeFactor(1000.0f);                   // nobody dies during the run
            p->AddField(pVortex);
            // Two untimed frames fill the list, which keeps the cost of spawning out of the
            // measurement.
            p->RunOneFrame(kStep, nullptr);
            p->RunOneFrame(kStep, nullptr);
        }
    }
    // The instances are members and are destroyed only after this body, so they let go of the
    // system and the field before those two are released.
    ~Emitters( )
    {
        a.SetParticleSystem(nullptr);
        b.SetParticleSystem(nullptr);
        a.RemoveAllFields();
        b.RemoveAllFields();
        pVortex->Release();
        pSystem->Release();
    }
};

void BM_ParticleStepVortex( benchmark::State &oState )
{
    Emitters e;
    for (auto _ : oState)
    {
        e.a.RunOneFrame(kStep, nullptr);
        e.b.RunOneFrame(kStep, nullptr);
        benchmark::DoNotOptimize(e.a.GetParticleList());
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * 2 * kPerInstance);
}
BENCHMARK(BM_ParticleStepVortex)->Unit(benchmark::kMillisecond);

// The same per-particle work on a plain array: move, gravity, colour and size stage, vortex.
struct PlainParticle { float fAge; Vector3 vPosition; float fSize; GFXColor oColor; Vector3 vVelocity; float fLife, fGravity, fScale; };

void BM_Baseline_PlainVortexLoop( benchmark::State &oState )
{
    std::vector<PlainParticle> a(2u * kPerInstance);
    // The three moduli spread the particles over a box; index 100 starts at (3, 9, 7).
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = PlainParticle{ 0.0f, Vector3(float(i % 97), float(i % 13), float(i % 31)), 1.0f, GFXColor(), Vector3(1.0f, 0.5f, -0.25f), 255.0f, 25.0f, 255.0f };
    GFXColor c0, c1;
    c0.SetR8G8B8A8(0xFFFF22FFu);
    c1.SetR8G8B8A8(0xFF2222FFu);
    const Vector3 C(0.0f, 0.0f, 0.0f), A(0.0f, 1.0f, 0.0f);
    // About 0.000133 per step, with the same factor 1000 as the emitters. A life of 255 would take
    // some 1.9 million steps, so the age test below stays in the loop as work but does not end a
    // particle in a normal run.
    const float fAgeStep = kStep * 8.0f / 1000.0f;
    for (auto _ : oState)
    {
        for (PlainParticle &p : a)
        {
            p.fAge += fAgeStep;
            if (p.fAge > p.fLife) continue;
            p.vPosition += p.vVelocity * kStep;
            // Gravity takes 25 / 32 / 60, about 0.013, off y per step. The position has already
            // moved, so the change shows in the next step.
            p.vVelocity.y -= kStep * p.fGravity * (1.0f / 32.0f);
            // The first stage is a third of the life: 255 * 85 / 255 = 85. u is the fraction of it
            // passed, and the size below grows with it from 0.1 towards 1.
            const float B = p.fLife * (85.0f / 255.0f);
            const float u = p.fAge * (1.0f / B);
            // FadeToColor changes its object, so the fade works on a copy and c0 stays the start
            // colour for the next particle.
            GFXColor c = c0;
            c.FadeToColor(c1, u);
            p.oColor = c;
            p.fSize = p.fScale * (1.0f / 255.0f) * (0.1f + 0.9f * u);
            const Vector3 d = p.vPosition - C;
            const float g = A.DotProduct(d);
            // r points from the particle straight to the axis, which holds only while A has unit
            // length. For d = (3, 9, 7), g is 9 and r is (-3, 0, -7).
            const Vector3 r = A * g - d;
            const Vector3 n = r.Normalized();
            const float q = d.DotProduct(d);
            // Adding 1 keeps each divisor at 1 or more, even at the centre. For d = (3, 9, 7), q
            // is 139 and each factor is 1 / 7.95.
            const float fAxial = 1.0f / (q * 0.05f + 1.0f), fRadial = 1.0f / (q * 0.05f + 1.0f), fOrbital = 1.0f / (0.05f * q + 1.0f);
            const float fFalloff = 1.0f / (r.DotProduct(r) + 1.0f);
            // A pushes along the axis, A x n swirls around it and r pulls inwards; kStep turns the
            // sum into a velocity change.
            p.vVelocity += (A * fAxial + (A.CrossProduct(n) + r * fRadial) * fOrbital) * (fFalloff * kStep);
        }
        benchmark::DoNotOptimize(a.data());
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * 2 * kPerInstance);
}
BENCHMARK(BM_Baseline_PlainVortexLoop)->Unit(benchmark::kMillisecond);

void BM_ParticleFrontToWorkingCopy( benchmark::State &oState )
{
    Emitters e;
    for (auto _ : oState)
    {
        GFXParticleSystemInstanceTestAccess::CopyFrontToWorking(e.a);
        benchmark::ClobberMemory();
    }
    oState.SetBytesProcessed(int64_t(oState.iterations()) * kPerInstance * int64_t(sizeof(GFXParticle)));
}
BENCHMARK(BM_ParticleFrontToWorkingCopy)->Unit(benchmark::kMicrosecond);

void BM_Baseline_Memcpy( benchmark::State &oState )
{
    std::vector<GFXParticle> a(kPerInstance), b(kPerInstance);
    // Writing the source first keeps its first-touch page faults out of the timed loop.
    std::memset(static_cast<void *>(a.data()), 1, sizeof(GFXParticle) * kPerInstance);
    for (auto _ : oState)
    {
        std::memcpy(static_cast<void *>(b.data()), a.data(), sizeof(GFXParticle) * kPerInstance);
        benchmark::ClobberMemory();
    }
    oState.SetBytesProcessed(int64_t(oState.iterations()) * kPerInstance * int64_t(sizeof(GFXParticle)));
}
BENCHMARK(BM_Baseline_Memcpy)->Unit(benchmark::kMicrosecond);

} // namespace
