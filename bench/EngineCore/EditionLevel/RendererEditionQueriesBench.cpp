// Flushing 10,000 line queries of the editing overlay (queued, then drawn by Draw without a scene) on
// the null device with no journal attached, beside its baseline: a loop that issues the same device
// calls and material changes directly, with the same model-matrix arithmetic. Target <= 1.3x.
#include "EngineCore/EditionLevel/RendererEditionManager.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterial.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "support/RendererEditionBenchSetup.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Measures what queueing a line and drawing it later costs over drawing it at once. Setup prepares
// the end points in two parallel arrays, so neither loop spends time making them. The first
// benchmark fills the manager's queue and flushes it with one Draw per iteration; the baseline
// goes through the same arrays and sends the full state, material and matrix sequence for each
// line.
constexpr int kLines = 10000;

struct Setup : RendererEditionBenchSetup
{
    Setup( )
    {
        for (int i = 0; i < kLines; ++i)
        {
            aFrom.push_back(Vector3(float(i % 100), float(i / 100), 0.0f));
            aTo.push_back(Vector3(float(i % 100) + 1.0f, float(i / 100), 2.0f));
        }
    }
    std::vector<Vector3> aFrom, aTo;
};

GFXColor Red( )
{
    GFXColor c;
    c.SetR8G8B8A8(0xFF000080u);
    return c;
}

} // namespace

static void BM_EditionQueries_FlushLines10000( benchmark::State &oState )
{
    Setup s;
    const GFXColor c = Red();
    // Queueing and flushing are timed together. The queue is refilled in each iteration, so the
    // figure holds only if Draw leaves nothing queued for the next one.
    for (auto _ : oState)
    {
        for (int i = 0; i < kLines; ++i) s.m->QueryDraw3DLine(s.aFrom[size_t(i)], s.aTo[size_t(i)], c);
        s.m->Draw(nullptr, nullptr);
    }
    oState.SetItemsProcessed(oState.iterations() * kLines);
}
BENCHMARK(BM_EditionQueries_FlushLines10000)->Unit(benchmark::kMillisecond);

static void BM_EditionQueries_Baseline_DirectCalls10000( benchmark::State &oState )
{
    Setup s;
    GFXDevice *d = s.k.pGFXDevice;
    GFXMaterial *pMaterial = s.m->GetMaterial(RendererEditionManager::kQueryMaterial);
    const GFXMeshSubset *u = s.m->GetLineMesh()->GetSubsetAt(0);
    const GFXColor c = Red();
    GFXColor oBlack;
    oBlack.SetR8G8B8A8(0x000000FFu);
    for (auto _ : oState)
    {
        // The state is sent again for every line, and depth access and the model matrix are even
        // set twice. Moving these calls out of the loop would make the baseline cheaper than the
        // sequence it stands for.
        for (int i = 0; i < kLines; ++i)
        {
            d->RemoveAllSkinMatrices();
            d->RemoveAllLights();
            d->SetMaterial(pMaterial);
            d->SetColorBufferAcces(true, true, true, true);
            d->SetDepthBufferAcces(true, false);
            // With ambient, diffuse and specular black, the line's colour comes from the emissive
            // term alone and does not depend on lighting.
            pMaterial->SetEmissive(c);
            pMaterial->SetAmbient(oBlack);
            pMaterial->SetDiffuse(oBlack);
            pMaterial->SetSpecular(oBlack);
            // The low byte of the packed colour is its alpha: 0x80 gives 128 / 255, about 0.502.
            pMaterial->SetOpacity(float(c.GetR8G8B8A8() & 0xFFu) / 255.0f);
            Matrix44 mModel;
            mModel.SetIdentity();
            d->SetModelMatrix(&mModel, nullptr);
            d->SetDepthBufferAcces(false, false);
            const Vector3 &a = s.aFrom[size_t(i)], &b = s.aTo[size_t(i)];
            mModel.SetIdentity();
            mModel.Translate(a);
            mModel.Scale(b - a);
            d->SetModelMatrix(&mModel, nullptr);
            d->SetPrimitiveType(GFXDevice::PrimitiveType(u->GetPrimitiveType()));
            d->SetVertexSource(u->GetVB());
            d->SetIndexSource(u->GetIB());
            d->SetColorSource(nullptr);
            d->Draw(false, false, GFXDevice::kDrawPassDefault, 1.0f, 0.0f, 1.0f);
            // Restores the material, which is the manager's own and outlives this loop.
            pMaterial->SetOpacity(1.0f);
        }
        benchmark::ClobberMemory();
    }
    oState.SetItemsProcessed(oState.iterations() * kLines);
}
BENCHMARK(BM_EditionQueries_Baseline_DirectCalls10000)->Unit(benchmark::kMillisecond);
