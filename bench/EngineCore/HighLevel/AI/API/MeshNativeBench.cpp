// mesh.setSubsetVertexPosition called 100,000 times through the engine API table as a plug-in
// calls it (inside one AI call, the buffer locked once), against a loop writing the same positions
// through the vertex buffer's own setter between one lock and one unlock (target: at most 3x).
// mesh.setSubsetVertexPositions copying the 100,000 positions of a 32-byte-stride image in one
// native call, against a plain strided copy loop into the same buffer (target: at most 1.2x).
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

#include <cstring>
#include <vector>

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

// The source: 100,000 vertices of 32 bytes, the position in the first 12
std::vector<float> &Image( )
{
    static std::vector<float> a = [ ]( )
    {
        std::vector<float> v(size_t(kVertices) * 8);
        for (size_t i = 0; i < v.size(); ++i) v[i] = float(i);
        return v;
    }();
    return a;
}

void NativeSetVertexPositions( benchmark::State &s )
{
    Setting &o = World();
    const VLMX::NativeCallback pSet = Kernel::GetInstance()->GetAINativeAPI()->aSlots[NativeAPIRegistration::FindSlotByName("mesh.setSubsetVertexPositions")];
    if (pSet == nullptr || o.VB() == nullptr) { s.SkipWithError("no callback or buffer"); return; }
    o.w.Within([&]( )
    {
        VLMX::AIVariable aArgs[6], aOut[VLMX::kMaxResultCount];
        aArgs[0] = o.w.MakeHandle(AIStack::kHandleMesh, o.pMesh);
        aArgs[1].SetNumberValue(0.0f);
        aArgs[2].SetNumberValue(0.0f);
        aArgs[3].SetNumberValue(float(kVertices));
        aArgs[4].SetNumberValue(32.0f);
        aArgs[5].SetHandleValue(Image().data());
        for (auto _ : s) benchmark::DoNotOptimize(pSet(6, aArgs, aOut));
    });
}

void StridedCopyBaseline( benchmark::State &s )
{
    GFXVertexBuffer *v = World().VB();
    if (v == nullptr) { s.SkipWithError("no buffer"); return; }
    uint8_t *pData = const_cast<uint8_t *>(v->GetSystemData()) + v->GetPositionOffset();
    const uint8_t *pFrom = reinterpret_cast<const uint8_t *>(Image().data());
    for (auto _ : s)
    {
        for (uint32_t i = 0; i < kVertices; ++i) std::memcpy(pData + size_t(i) * v->GetVertexSize(), pFrom + size_t(i) * 32, 12);
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(NativeSetVertexPositions)->Unit(benchmark::kMicrosecond);
BENCHMARK(StridedCopyBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(NativeSetVertexPosition)->Unit(benchmark::kMillisecond);
BENCHMARK(VertexBufferSetterBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
