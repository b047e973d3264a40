// HUD components, each beside a named baseline of the same run:
// - Adding 10,000 list rows with a text and an icon, then ListRemoveAllItems, against filling and
//   clearing a std::vector<std::string> with the same texts. Target: at most 4x.
// - Destroying a container of 1,000 children against creating them. Target: at most 2x.
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Graphics/GFXTexture.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Measures list filling and container destruction on real HUD components. Setup starts the Kernel,
// then makes a tree, an icon and the row texts, and each benchmark builds its own Setup outside
// the timed loop. The two container benchmarks run the same create and destroy pair and differ
// only in which half is timed.
constexpr uint32_t kRows = 10000, kChildren = 1000;

struct Setup
{
    Setup( )
    {
        Log::Enable(false);
        Kernel::GetInstance()->Init(Kernel::kModeClient);
        t = Memory::New<HUDTree>();
        pIcon = static_cast<GFXTexture *>(Kernel::GetInstance()->pResourceFactory->CreateTemporaryResource(Resource::kTypeTexture));
        char s[32];
        // The texts are kept twice, as std::string and as String, so neither side pays for a
        // conversion while timed. The fixed width gives each row 16 characters, such as "Row
        // number 00042".
        for (uint32_t i = 0; i < kRows; ++i) { std::snprintf(s, sizeof(s), "Row number %05u", i); aTexts.push_back(s); aStrings.push_back(String(s)); }
    }
    ~Setup( )
    {
        t->Release();
        if (pIcon) pIcon->Release();
        // Members are destroyed only after this body ends, so without the clear the String objects
        // would outlive the Kernel's shutdown.
        aStrings.clear();
        Kernel::GetInstance()->Shutdown();
        Log::Enable(true);
    }
    HUDElement *Container( )
    {
        HUDElement *c = t->CreateElement(HUDElement::kComponentTypeContainer, nullptr);
        for (uint32_t i = 0; i < kChildren; ++i) c->ContainerAddChild(t->CreateElement(HUDElement::kComponentTypeLabel, nullptr));
        return c;
    }
    HUDTree    *t               = nullptr;
    GFXTexture *pIcon           = nullptr;
    std::vector<std::string> aTexts;
    std::vector<String> aStrings;
};

} // namespace

static void BM_HUDElement_ListAddRowsAndRemoveAll( benchmark::State &oState )
{
    Setup s;
    HUDElement *e = s.t->CreateElement(HUDElement::kComponentTypeList, nullptr);
    for (auto _ : oState)
    {
        for (const String &sText : s.aStrings) e->ListAddItem(sText, s.pIcon);
        // Removal is part of the timed work and leaves the list empty for the next iteration.
        e->ListRemoveAllItems();
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kRows);
}
BENCHMARK(BM_HUDElement_ListAddRowsAndRemoveAll)->Unit(benchmark::kMicrosecond);

static void BM_HUDElement_Baseline_StringVector( benchmark::State &oState )
{
    Setup s;
    for (auto _ : oState)
    {
        // A new vector without reserve in each iteration, so its growth is timed as well.
        std::vector<std::string> a;
        for (const std::string &sText : s.aTexts) a.push_back(sText);
        benchmark::DoNotOptimize(a.data());
        a.clear();
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kRows);
}
BENCHMARK(BM_HUDElement_Baseline_StringVector)->Unit(benchmark::kMicrosecond);

static void BM_HUDElement_DestroyContainer( benchmark::State &oState )
{
    Setup s;
    for (auto _ : oState)
    {
        // Building the container is kept off the clock, leaving the destruction alone to be
        // measured.
        oState.PauseTiming();
        HUDElement *c = s.Container();
        oState.ResumeTiming();
        s.t->DestroyElement(c);
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kChildren);
}
BENCHMARK(BM_HUDElement_DestroyContainer)->Unit(benchmark::kMicrosecond);

static void BM_HUDElement_Baseline_CreateContainer( benchmark::State &oState )
{
    Setup s;
    for (auto _ : oState)
    {
        HUDElement *c = s.Container();
        // The reverse of BM_HUDElement_DestroyContainer: creation is timed, and the untimed
        // destruction keeps the tree from growing with each iteration.
        oState.PauseTiming();
        s.t->DestroyElement(c);
        oState.ResumeTiming();
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kChildren);
}
BENCHMARK(BM_HUDElement_Baseline_CreateContainer)->Unit(benchmark::kMicrosecond);
