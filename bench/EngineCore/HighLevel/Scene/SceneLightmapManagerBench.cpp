// Loading a lightmap section of 100 lightmaps of 256 x 256 (24-bit, zlib streams) in the player,
// textures made on the null device, beside the named baseline: zlib's uncompress of the same streams into one buffer. Target: at
// most 1.3x the baseline.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneLightmapManager.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"
#include "support/GFXDeviceTestAccess.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

using namespace Corvane::EngineCore;

namespace {

// One lightmap is 256 x 256 x 3 = 196,608 bytes before compression, so a full section unpacks to
// 19,660,800 bytes.
constexpr uint32_t kLightmaps = 100, kSize = 256, kBytes = kSize * kSize * 3;

// A smooth gradient with a little noise, as baked lighting looks
std::vector<uint8_t> Texels( uint32_t iSeed )
{
    std::vector<uint8_t> a(kBytes);
    // The noise depends on the seed alone, so each lightmap differs from the others but is the
    // same in every run.
    uint32_t r = iSeed * 2654435761u;
    for (uint32_t i = 0; i < kBytes; ++i)
    {
        r = r * 1664525u + 1013904223u;
        // i / 3 is the texel, so its three channels share one gradient value while each draws its
        // own noise. The largest sum is 127 + 63 + 3 = 193, which fits a byte without wrapping.
        a[i] = uint8_t(((i / 3) % kSize) / 2 + ((i / 3) / kSize) / 4 + ((r >> 28) & 3));
    }
    return a;
}

// The same compressed lightmaps held twice: framed in f as a section for the manager to load, and
// bare in aStreams for the baseline.
struct Section
{
    std::vector<std::vector<uint8_t>> aStreams;
    File f;
    Section( const std::vector<uint32_t> &aIDs )
    {
        f.OpenForSave("", true);
        // The casts fix the width of each field written, so changing one changes the layout that
        // Load has to read.
        f << (unsigned char)2 << (unsigned int)kLightmaps;
        for (uint32_t i = 0; i < kLightmaps; ++i)
        {
            const std::vector<uint8_t> a = Texels(i + 1);
            // compress2 takes n as the room available and returns the stream's true length in it,
            // so the buffer starts at the worst case and is trimmed afterwards.
            uLongf n = compressBound(kBytes);
            std::vector<uint8_t> z(n);
            compress2(z.data(), &n, a.data(), kBytes, 9);
            z.resize(n);
            // The uncompressed size comes first, then the compressed size, directly before the
            // stream.
            f << (unsigned int)aIDs[i] << (unsigned char)0 << (unsigned short)kSize << (unsigned short)kSize << (unsigned int)kBytes << (unsigned int)n;
            f.WriteBuffer(z.data(), 1, uint32_t(n));
            aStreams.push_back(z);
        }
    }
};

} // namespace

static void BM_SceneLightmaps_Load100( benchmark::State &oState )
{
    Kernel &k = *Kernel::GetInstance();
    Log::Enable(false);
    k.Init(Kernel::kModeClient);
    GFXDeviceTestAccess *pDevice = new GFXDeviceTestAccess;
    pDevice->DropOwnFactory();
    pDevice->Init(0, 0, 64, 64, false, false, 0, false, nullptr, false, false, true);
    pDevice->MutableCaps().iMaxTextureSize = 4096;
    // The kernel's own device is kept aside so that it can be put back before this one is deleted
    // and the kernel shuts down.
    GFXDevice *pKernelDevice = k.pGFXDevice;
    k.pGFXDevice = pDevice;
    {
        Scene *s = k.GetSceneFactory()->CreateTemporaryScene(nullptr);
        GFXMesh *pMesh = nullptr;
        GFXMesh::Create(&pMesh);
        GFXVertexBuffer *v = nullptr;
        GFXVertexBuffer::Create(GFXVertexBuffer::kVertexFormatPC, GFXVertexBuffer::kUsageStatic, 0, 3, &v);
        pMesh->CreateSubset()->SetVB(v);
        v->Release();
        std::vector<uint32_t> aIDs;
        for (uint32_t i = 0; i < kLightmaps; ++i)
        {
            Object *p = s->CreateObject(Object::kTypeShape);
            p->GetShapeAttributes()->CreateMeshInstance(pMesh);
            // The section names these IDs, so each of its lightmaps belongs to a shape that exists
            // in the scene.
            aIDs.push_back(p->GetID());
        }
        Section o(aIDs);
        SceneLightmapManager &m = *s->GetLightmapManager();
        for (auto _ : oState)
        {
            o.f.Goto(0);
            m.Load(o.f);
            oState.PauseTiming();
            // A wrong count ends the test at once, so lightmap 0 is looked up only when all 100
            // are there.
            if (m.GetLightmapCount() != kLightmaps || m.GetLightmapAt(0)->pTexture->GetWidth() != kSize) oState.SkipWithError("lightmaps not made");
            // Clearing while the timer is paused keeps the teardown out of the result and gives
            // the next Load an empty manager.
            m.Clear();
            oState.ResumeTiming();
        }
        o.f.Discard();
        pMesh->Release();
        s->Release();
    }
    k.pGFXDevice = pKernelDevice;
    delete pDevice;
    oState.SetBytesProcessed(int64_t(oState.iterations()) * kLightmaps * kBytes);
    k.Shutdown();
    Log::Enable(true);
}
BENCHMARK(BM_SceneLightmaps_Load100)->Unit(benchmark::kMillisecond);

static void BM_SceneLightmaps_Baseline_Uncompress( benchmark::State &oState )
{
    Kernel &k = *Kernel::GetInstance();
    Log::Enable(false);
    k.Init(Kernel::kModeClient);
    {
        // No scene exists here, so every ID is a plain 1; only aStreams is read.
        Section o(std::vector<uint32_t>(kLightmaps, 1));
        std::vector<uint8_t> aOut(kBytes);
        for (auto _ : oState)
            for (const std::vector<uint8_t> &z : o.aStreams)
            {
                // uncompress overwrites n with the length it produced, so the capacity is set
                // again for each stream.
                uLongf n = kBytes;
                uncompress(aOut.data(), &n, z.data(), uLong(z.size()));
                benchmark::DoNotOptimize(aOut.data());
            }
        o.f.Discard();
    }
    oState.SetBytesProcessed(int64_t(oState.iterations()) * kLightmaps * kBytes);
    k.Shutdown();
    Log::Enable(true);
}
BENCHMARK(BM_SceneLightmaps_Baseline_Uncompress)->Unit(benchmark::kMillisecond);
