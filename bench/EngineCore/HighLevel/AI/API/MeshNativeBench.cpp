// mesh.setSubsetVertexPosition called 100,000 times through the engine API table as a plug-in
// calls it (inside one AI call, the buffer locked once), against a loop writing the same positions
// through the vertex buffer's own setter between one lock and one unlock (target: at most 3x).
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/Native/NativeAPIRegistration.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "EngineCore/Vlmx/AINativeAPI.h"
#include "support/NativeCallHarness.h"

#include <benchmark/benchmark.h>

using namespace Corvane::EngineCore;

namespace {

constexpr uint32_t kVertices = 100000;

struct Setting
{
    VelmoTest::NativeCallHarness w;
    GFXMesh *pMesh = nullptr;

    Setting( )
    {
        pMesh = static_cast<GFXMesh *>(Resource::GetFactory()->CreatePersistantResource(Resource::kTypeMesh, String("BenchNative")));
        GFXMeshSubset *s = pMesh ? pMesh->CreateSubset() : nullptr;
        GFXVertexBuffer *v = nullptr;
        if (s && GFXVertexBuffer::Create(GFXVertexBuffer::kVertexFormatPNT, GFXVertexBuffer::kUsageStatic, 0, kVertices, &v))
        {
            s->SetVB(v);
            v->Release();
        }
    }
    ~Setting( )                                                     { if (pMesh) pMesh->Release(); }
    GFXVertexBuffer *VB( ) const                                    { return pMesh && pMesh->GetSubsetCount() ? pMesh->GetSubsetAt(0)->GetVB() : nullptr; }
};

Setting &World( )
{
    static Setting s;
    return s;
}

void NativeSetVertexPosition( benchmark::State &s )
{
    Setting &o = World();
    const VLMX::NativeCallback pSet = Kernel::GetInstance()->GetAINativeAPI()->aSlots[NativeAPIRegistration::FindSlotByName("mesh.setSubsetVertexPosition")];
    GFXVertexBuffer *v = o.VB();
    if (pSet == nullptr || v == nullptr) { s.SkipWithError("no callback or buffer"); return; }
    o.w.Within([&]( )
    {
        VLMX::AIVariable aArgs[6], aOut[VLMX::kMaxResultCount];
        aArgs[0] = o.w.MakeHandle(AIStack::kHandleMesh, o.pMesh);
        aArgs[1].SetNumberValue(0.0f);
        for (auto _ : s)
        {
            v->Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone);
            for (uint32_t i = 0; i < kVertices; ++i)
            {
                const float f = float(i);
                aArgs[2].SetNumberValue(f);
                aArgs[3].SetNumberValue(f);
                aArgs[4].SetNumberValue(-f);
                aArgs[5].SetNumberValue(0.5f);
                benchmark::DoNotOptimize(pSet(6, aArgs, aOut));
            }
            v->Unlock();
        }
    });
}

void VertexBufferSetterBaseline( benchmark::State &s )
{
    GFXVertexBuffer *v = World().VB();
    if (v == nullptr) { s.SkipWithError("no buffer"); return; }
    for (auto _ : s)
    {
        v->Lock(GFXVertexBuffer::kLockModeWrite, 0, 0, GFXVertexBuffer::kLockOptionNone);
        for (uint32_t i = 0; i < kVertices; ++i)
        {
            const float f = float(i);
            v->SetPosition(i, f, f, -f);
        }
        v->Unlock();
    }
}

} // namespace

BENCHMARK(NativeSetVertexPosition)->Unit(benchmark::kMillisecond);
BENCHMARK(VertexBufferSetterBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
