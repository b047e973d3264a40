// Interleaved vertex buffer of a mesh instance, beside its baseline, same run:
// - BuildRuntimeInterleavedVB of a 100k-vertex subset (position, normal, texture coordinates) with a
//   colour buffer and a lightmap buffer on a multitexture device (BM_BuildInterleavedVB) against
//   memcpy of the same number of output bytes (baseline BM_MemcpyInterleavedBytes): target <= 4x.
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Shared by the source buffers and the baseline, so that both sides handle the same number of
// vertices.
constexpr uint32_t kVertices = 100000;
using VB = GFXVertexBuffer;

class CapsDevice : public GFXDevice
{
public:
    CapsDevice( ) { oCaps.bMultitexture = true; }
};

// Creates a buffer of the given format and fills it; the caller owns the returned reference.
VB *Filled( VB::VertexFormat e )
{
    VB *p = nullptr;
    VB::Create(e, VB::kUsageStatic, 0, kVertices, &p);
    p->Lock(VB::kLockModeWrite, 0, 0, VB::kLockOptionNone);
    float *f = reinterpret_cast<float *>(p->GetLockedData(0));
    // Treats the vertices as a plain run of floats, whatever the format. A 32-byte vertex, for
    // example, gives 100,000 * 32 / 4 = 800,000 values, which repeat after 977 and stay between 0
    // and 488.
    for (uint32_t k = 0; k < kVertices * p->GetVertexSize() / 4u; ++k) f[k] = float(k % 977) * 0.5f;
    p->Unlock();
    return p;
}

// Puts its own device into the kernel for as long as it lives, so only one Scene should exist at a
// time, or scenes must end in reverse order.
struct Scene
{
    CapsDevice      oDevice;
    GFXDevice      *pSaved = nullptr;
    GFXMesh        *pMesh = nullptr;
    GFXMeshInstance oInstance;
    Scene( )
    {
        Log::Enable(false);
        pSaved = Kernel::GetInstance()->pGFXDevice;
        // Done before the mesh and the instance are set up, so that they find the multitexture
        // device.
        Kernel::GetInstance()->pGFXDevice = &oDevice;
        GFXMesh::Create(&pMesh);
        VB *v = Filled(VB::kVertexFormatPNT), *c = Filled(VB::kVertexFormatC), *l = Filled(VB::kVertexFormatT);
        pMesh->CreateSubset()->SetVB(v);
        oInstance.SetMesh(pMesh);
        oInstance.SetColorVB(0, c);
        oInstance.SetLightMapVB(0, l);
        oInstance.SetLightMapTexture(nullptr);
        // Gives up the local references; the subset and the instance go on using the buffers.
        v->Release(); c->Release(); l->Release();
    }
    ~Scene( )
    {
        // The instance lets go of the mesh before the mesh is released. oInstance itself is
        // destroyed after this body, when the saved device is already back.
        oInstance.SetMesh(nullptr);
        pMesh->Release();
        Kernel::GetInstance()->pGFXDevice = pSaved;
    }
};

void BM_BuildInterleavedVB( benchmark::State &state )
{
    Scene s;
    for (auto _ : state)
    {
        // Removes the previous result so that every iteration builds anew; the cost of clearing is
        // part of the measured time.
        s.oInstance.ClearRuntimeInterleavedVB(0);
        benchmark::DoNotOptimize(s.oInstance.BuildRuntimeInterleavedVB(0));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kVertices * VB::GetFormatVertexSize(VB::kVertexFormatPNCTT));
}
BENCHMARK(BM_BuildInterleavedVB)->Unit(benchmark::kMicrosecond);

void BM_MemcpyInterleavedBytes( benchmark::State &state )
{
    const size_t n = size_t(kVertices) * VB::GetFormatVertexSize(VB::kVertexFormatPNCTT);
    // Both vectors are written here, so the first timed copy does not pay for first access to
    // their memory.
    std::vector<uint8_t> a(n, 1), b(n);
    for (auto _ : state)
    {
        std::memcpy(b.data(), a.data(), n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_MemcpyInterleavedBytes)->Unit(benchmark::kMicrosecond);

} // namespace
