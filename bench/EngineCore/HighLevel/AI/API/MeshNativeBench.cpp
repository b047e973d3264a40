// mesh.setSubsetVertexPosition called 100,000 times through the engine API table as a plug-in
// calls it (inside one AI call, the buffer locked once), against the same call made plainly: a
// callback of the same form reached through a function pointer, which reads its six arguments with
// their type tests, resolves the mesh handle in a plain table (bounds and kind), tests the subset,
// its buffer, the lock, the format and the vertex range as the engine does, and writes through the
// vertex buffer's own setter (target: at most 3x). The bare setter loop, with none of the call and
// none of the tests, is reported beside them as the floor (no target).
// mesh.setSubsetVertexPositions copying the 100,000 positions of a 32-byte-stride image in one
// native call, against a plain strided copy loop into the same buffer (target: at most 1.2x).
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/ScriptAPIConversions.h"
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

#include <cstdint>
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

// The plain callback's handle table: handle n is entry n - 1
struct PlainHandle { uint8_t iKind; void *pPointer; };
std::vector<PlainHandle> aPlainHandles;

// A number argument by the value's layout (payload at byte 8); other types read 0
[[gnu::always_inline]] inline float PlainNumber( const VLMX::AIVariable &v )
{
    float f = 0.0f;
    if (v.IsNumber()) std::memcpy(&f, reinterpret_cast<const unsigned char *>(&v) + 8, sizeof f);
    return f;
}

[[gnu::always_inline]] inline uint32_t PlainIndex( const VLMX::AIVariable &v )
{
    return uint32_t(uint64_t(ScriptAPIConversions::TruncateToInteger(PlainNumber(v))) & 0xFFFFFFFFu);
}

int PlainSetVertexPosition( int argc, const VLMX::AIVariable *args, VLMX::AIVariable * )
{
    if (argc < 6 || args == nullptr) return 0;
    const uintptr_t h = reinterpret_cast<uintptr_t>(args[0].GetHandleValue());
    if (h == 0 || h > aPlainHandles.size() || aPlainHandles[h - 1].iKind != AIStack::kHandleMesh) return 0;
    const GFXMesh *m = static_cast<const GFXMesh *>(aPlainHandles[h - 1].pPointer);
    const uint32_t iSubset = PlainIndex(args[1]), iVertex = PlainIndex(args[2]);
    if (m == nullptr || iSubset >= m->GetSubsetCount()) return 0;
    GFXVertexBuffer *v = m->GetSubsetAt(iSubset)->GetVB();
    if (v == nullptr || !v->IsLocked() || v->UseFixedPointValues() || v->GetOffset(GFXVertexBuffer::kPosition) < 0
        || uint64_t(iVertex) * v->GetVertexSize() >= v->GetLockSize()) return 0;
    v->SetPosition(iVertex, PlainNumber(args[3]), PlainNumber(args[4]), PlainNumber(args[5]));
    return 0;
}

void PlainSetVertexPositionBaseline( benchmark::State &s )
{
    Setting &o = World();
    GFXVertexBuffer *v = o.VB();
    if (v == nullptr) { s.SkipWithError("no buffer"); return; }
    aPlainHandles.assign(1, PlainHandle { AIStack::kHandleMesh, o.pMesh });
    VLMX::NativeCallback pSet = PlainSetVertexPosition;
    benchmark::DoNotOptimize(pSet);                                // called through the pointer, as the table's
    VLMX::AIVariable aArgs[6], aOut[VLMX::kMaxResultCount];
    aArgs[0].SetHandleValue(reinterpret_cast<const void *>(uintptr_t(1)));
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
BENCHMARK(PlainSetVertexPositionBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(VertexBufferSetterBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
