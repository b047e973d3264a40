// Building and sorting the particle and trail queues of a camera pass for 10,000 visible emitters (one
// per sfx object, in creation order as a scene lists them, at random places, a few priorities), beside
// std::sort of the same entries with the same keys (priority, farther first, object creation serial),
// starting from the same order.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectSfxAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Transform.h"
#include "EngineCore/HighLevel/Rendering/RenderInfo.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystem.h"
#include "EngineCore/LowLevel/Graphics/GFXParticleSystemInstance.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

using namespace Corvane::EngineCore;

namespace Corvane { namespace EngineCore {

// Times the renderer's sorting of visible effects objects against std::sort on the same entries.
// One fixture, built on first use and kept until the program exits, serves both benchmarks: it
// creates the emitters, runs them briefly and puts their objects in the renderer's visible list.
// The access class opens that list, the sort and the resulting particle queue to the benchmarks.
// The baseline calls the renderer's sort once to get its entries, puts them back in creation order
// and sorts a fresh copy in each iteration.
class RendererTestAccess
{
public:
    static Array<Object *, 0> &VisibleSfx( Renderer &r )           { return r.aVisibleSfx; }
    static void Sort( Renderer &r, Object *c )                      { r.SortSfxObjects(c); }
    static const Array<RenderInfo, 0> &Particles( Renderer &r )     { return r.aParticlesAfterOcean; }
};

}} // namespace Corvane::EngineCore

namespace {

constexpr int kEmitters = 10000;

struct Setup
{
    Setup( )
    {
        Log::Enable(false);
        k.Init(Kernel::kModeClient);
        k.pGFXDevice->Init(0, 0, 320, 240, false, true, 0, false, nullptr, false, false, true);
        pRenderer = Memory::New<Renderer>(k.pGFXDevice);
        pCamera = k.GetObjectFactory()->CreateObject(Object::kTypeCamera, 0);
        for (int p = 0; p < 4; ++p)
        {
            GFXParticleSystem *s = nullptr;
            GFXParticleSystem::Create(&s);
            // Priorities are 100, 120, 140 and 160, so 10,000 emitters share four values and the
            // later sort keys decide most comparisons.
            s->SetPriority(uint8_t(100 + 20 * p));
            s->SetParticleMaxCount(2);
            s->SetParticleInitialyAlive(1.0f);
            s->SetParticleGenerationInitialDelay(0.0f);
            s->SetSystemUseAutoStart(true);
            s->SetSystemUseSynchronousUpdate(true);
            aSystems.push_back(s);
        }
        // The fixed seed repeats the same places and system choices on each run with a given
        // standard library.
        std::mt19937 oRandom(1234);
        std::uniform_real_distribution<float> oCoord(-500.0f, 500.0f);
        for (int i = 0; i < kEmitters; ++i)
        {
            Object *o = k.GetObjectFactory()->CreateObject(Object::kTypeSfx, 0);
            o->GetTransform().SetTranslation(Vector3(oCoord(oRandom), oCoord(oRandom), oCoord(oRandom)), Transform::kGlobalSpace);
            GFXParticleSystemInstance *e = o->GetSfxAttributes()->CreateParticleEmitter(aSystems[size_t(oRandom() % 4)]);
            e->RunOneFrame(0.01f, nullptr);
            e->RunOneFrame(0.01f, nullptr);
            // The transform is updated before the bounding volumes are invalidated and rebuilt, so
            // that they are computed from the new translation.
            o->GetTransform().Update();
            o->InvalidateBoundingVolumes(false);
            o->UpdateBoundingVolumes();
            aObjects.push_back(o);
        }
        for (Object *o : aObjects) RendererTestAccess::VisibleSfx(*pRenderer).Add(o);
    }
    ~Setup( )
    {
        // Empties the visible list first, so the renderer holds no pointers to objects released on
        // the next line.
        RendererTestAccess::VisibleSfx(*pRenderer).RemoveAll(false);
        for (Object *o : aObjects) o->Release();
        pCamera->Release();
        for (GFXParticleSystem *s : aSystems) s->Release();
        Memory::Delete(pRenderer);
        k.Shutdown();
        Log::Enable(true);
    }
    Kernel &k = *Kernel::GetInstance();
    Renderer *pRenderer = nullptr;
    Object *pCamera = nullptr;
    std::vector<Object *> aObjects;
    std::vector<GFXParticleSystem *> aSystems;
};

Setup &Shared( )
{
    // A function-local static is constructed on the first call, so the costly setup is skipped
    // when neither benchmark runs and done once when both do.
    static Setup o;
    return o;
}

} // namespace

static void BM_SortSfxObjects_10000Emitters( benchmark::State &oState )
{
    Setup &o = Shared();
    for (auto _ : oState)
    {
        RendererTestAccess::Sort(*o.pRenderer, o.pCamera);
        benchmark::DoNotOptimize(RendererTestAccess::Particles(*o.pRenderer).GetData());
    }
    // Looks at the queue left by the last iteration. Both a dropped emitter and a queue that grew
    // from call to call would miss the count of 10,000.
    if (RendererTestAccess::Particles(*o.pRenderer).GetCount() != uint32_t(kEmitters)) oState.SkipWithError("not every emitter queued");
}
BENCHMARK(BM_SortSfxObjects_10000Emitters)->Unit(benchmark::kMicrosecond);

// Baseline: the same entries in the order the queue is built in, copied back and sorted by std::sort
static void BM_Baseline_StdSort_10000Entries( benchmark::State &oState )
{
    Setup &o = Shared();
    // Fills the queue here too, so this benchmark does not depend on the other one having run.
    RendererTestAccess::Sort(*o.pRenderer, o.pCamera);
    // Despite the name, these entries are in the order the sort left them; the map below is what
    // allows the creation order to be restored.
    std::vector<RenderInfo> aUnsorted(RendererTestAccess::Particles(*o.pRenderer).begin(), RendererTestAccess::Particles(*o.pRenderer).end());
    std::unordered_map<const Object *, RenderInfo> oByObject;
    // The object works as a unique key because each one owns a single emitter; emplace would drop
    // a second entry for the same object.
    for (const RenderInfo &e : aUnsorted) oByObject.emplace(e.pObject, e);
    std::vector<RenderInfo> aOrder;
    for (Object *p : o.aObjects) aOrder.push_back(oByObject.at(p)); // build order: that of the visible list
    std::vector<RenderInfo> aWork(aOrder.size());
    for (auto _ : oState)
    {
        // Restores the unsorted order inside the timed loop, since std::sort would otherwise get
        // sorted input from the second iteration on. The raw copy requires RenderInfo to be
        // trivially copyable.
        std::memcpy(static_cast<void *>(aWork.data()), aOrder.data(), aOrder.size() * sizeof(RenderInfo));
        std::sort(aWork.begin(), aWork.end(), []( const RenderInfo &a, const RenderInfo &b ) {
            // Priority outranks distance: an entry of priority 160 at distance 10 goes before one
            // of priority 100 at distance 400.
            if (a.iPriority != b.iPriority) return a.iPriority > b.iPriority;
            if (a.fDistance != b.fDistance) return a.fDistance > b.fDistance;
            return a.pObject->GetCreationSerial() < b.pObject->GetCreationSerial();
        });
        benchmark::DoNotOptimize(aWork.data());
    }
}
BENCHMARK(BM_Baseline_StdSort_10000Entries)->Unit(benchmark::kMicrosecond);
