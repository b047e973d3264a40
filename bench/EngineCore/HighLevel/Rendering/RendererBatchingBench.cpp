// Vertices carried to global space by the renderer's batching, beside a bare loop that transforms
// the same positions and normals by the same matrix. Entries of 24 vertices (64 different buffers),
// a batch cleared whenever it reports itself full.
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {

// The batching operations are the renderer's own; the benchmark reaches them as the tests do.
class RendererTestAccess
{
public:
    // Returns the renderer's answer unchanged; the timing loop takes false as the signal to clear
    // the batch.
    static bool Add( Renderer *r, GFXVertexBuffer *s )  { return r->AddToCurrentBatch(s, nullptr, nullptr, Vector2(0, 0), Vector2(1, 1)); }
    static void Clear( Renderer *r )                    { r->ClearCurrentBatch(); }
};

}} // namespace Corvane::EngineCore

namespace {

constexpr uint32_t kEntries = 64, kVertices = 24;

// Brings up kernel, device and renderer, then the source buffers and the matrix that both sides
// use. The kernel reference has a default initialiser, so it is bound before the constructor body
// needs it.
struct Setup
{
    explicit Setup( bool bScaled )
    {
        Log::Enable(false);
        k.Init(Kernel::kModeClient);
        k.pGFXDevice->Init(0, 0, 320, 240, false, true, 0, false, nullptr, false, false, true);
        pRenderer = Memory::New<Renderer>(k.pGFXDevice);
        for (uint32_t e = 0; e < kEntries; ++e)
        {
            GFXVertexBuffer *p = nullptr;
            GFXVertexBuffer::Create(GFXVertexBuffer::kVertexFormatPNT, GFXVertexBuffer::kUsageStatic, 0, kVertices, &p);
            p->Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone);
            for (uint32_t i = 0; i < kVertices; ++i)
            {
                // A running number makes each position different: entry 2, vertex 3 gives f = 51
                // and the position (0.51, -0.02, 1.53).
                const float f = float(e * kVertices + i);
                p->SetPosition(i, f * 0.01f, 1.0f - f * 0.02f, f * 0.03f);
                // This normal has length 1 (0.36 + 0.64), so rotation alone keeps it normalised,
                // while the scaled matrix stretches it to length 2.
                p->SetNormal(i, 0.6f, 0.0f, 0.8f);
                p->SetTexCoord(i, 0, f * 0.125f, 0.5f);
            }
            p->Unlock();
            aSources.push_back(p);
        }
        // A rotation with a translation; scaled, the normals are renormalised too.
        Quaternion q;
        q.SetAxisAngle(Vector3(0.0f, 1.0f, 0.0f), 0.6f);
        m.CreateRotation(q);
        if (bScaled) m.Scale(2.0f, 2.0f, 2.0f);
        // Written after the scale, so the translation is (10, 0, -4) in both variants.
        m.SetTranslation(10.0f, 0.0f, -4.0f);
        // Add receives no matrix, so the batching side depends on this one being set on the
        // device. The baseline uses m directly.
        k.pGFXDevice->SetModelMatrix(&m, nullptr);
    }
    ~Setup( )
    {
        for (GFXVertexBuffer *p : aSources) p->Release();
        // The renderer was built on the kernel's device, so it has to go before Shutdown.
        Memory::Delete(pRenderer);
        k.Shutdown();
        Log::Enable(true);
    }
    Kernel &k = *Kernel::GetInstance();
    Renderer *pRenderer = nullptr;
    std::vector<GFXVertexBuffer *> aSources;
    Matrix44 m;
};

void AddToCurrentBatch( benchmark::State &oState, bool bScaled )
{
    Setup s(bScaled);
    for (auto _ : oState)
    {
        // The batch carries over from one iteration to the next, which spreads the cost of
        // clearing over the entries that filled it.
        for (GFXVertexBuffer *p : s.aSources)
            if (!RendererTestAccess::Add(s.pRenderer, p)) RendererTestAccess::Clear(s.pRenderer);
    }
    // Empties what the last iteration left behind before Setup destroys the renderer.
    RendererTestAccess::Clear(s.pRenderer);
    oState.SetItemsProcessed(oState.iterations() * kEntries * kVertices);
}

// The same positions and normals read from the same buffers, transformed and stored (the normals
// renormalised under the scaled matrix, as the batch does).
void Baseline( benchmark::State &oState, bool bScaled )
{
    Setup s(bScaled);
    // Room for 32,768 vertices, each taking two slots: position, then normal.
    std::vector<Vector3> aOut(2 * 32768);
    size_t o = 0;
    for (auto _ : oState)
    {
        for (GFXVertexBuffer *p : s.aSources)
        {
            const uint8_t *d = p->GetSystemData();
            for (uint32_t i = 0; i < kVertices; ++i, d += p->GetVertexSize())
            {
                Vector3 v, n;
                // Copies three floats out of the raw vertex bytes without assuming their
                // alignment; it relies on x, y and z lying next to each other in Vector3.
                std::memcpy(&v.x, d + p->GetPositionOffset(), 12);
                std::memcpy(&n.x, d + p->GetNormalOffset(), 12);
                // Positions take the translation, normals must not, hence the two different
                // transforms.
                aOut[o] = s.m.TransformVector34(v);
                aOut[o + 1] = s.m.TransformVector33(n);
                if (bScaled) aOut[o + 1].Normalize();
                // Wraps to the start after the last pair, at 65,534. One iteration writes 64 * 24
                // * 2 = 3,072 vectors, so the output is reused after a little more than 21
                // iterations.
                o = o + 2 < aOut.size() ? o + 2 : 0;
            }
        }
        benchmark::DoNotOptimize(aOut.data());
    }
    oState.SetItemsProcessed(oState.iterations() * kEntries * kVertices);
}

} // namespace

// These wrappers fix bScaled, so that each variant is registered and reported under its own name.
static void BM_RendererBatching_AddToCurrentBatch( benchmark::State &oState )           { AddToCurrentBatch(oState, false); }
static void BM_RendererBatching_Baseline_MatrixTimesVector3( benchmark::State &oState ) { Baseline(oState, false); }
static void BM_RendererBatching_AddToCurrentBatch_Scaled( benchmark::State &oState )    { AddToCurrentBatch(oState, true); }
static void BM_RendererBatching_Baseline_MatrixTimesVector3_Normalized_Scaled( benchmark::State &oState ) { Baseline(oState, true); }
BENCHMARK(BM_RendererBatching_AddToCurrentBatch);
BENCHMARK(BM_RendererBatching_Baseline_MatrixTimesVector3);
BENCHMARK(BM_RendererBatching_AddToCurrentBatch_Scaled);
BENCHMARK(BM_RendererBatching_Baseline_MatrixTimesVector3_Normalized_Scaled);
