// HUD template instances. Instantiating a template of 1,000 elements (ten levels), 500 actions of
// 10 lines and 200 timers beside the named baseline: the same objects made with direct tree,
// setter and command-writing calls. Target: at most 3x the baseline. Destroying the instance beside
// instantiating it: at most 1x. Instantiating 4,000 elements beside 1,000: at most 5x.
#include "EngineCore/HighLevel/Hud/HUDAction.h"
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTemplate.h"
#include "EngineCore/HighLevel/Hud/HUDTimer.h"
#include "EngineCore/HighLevel/Hud/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

using namespace Corvane::EngineCore;

namespace {

// Only the element count varies between runs; these stay fixed. Going from 1,000 to 4,000 elements
// therefore raises the objects made from 1,700 to 4,700, while the 500 * 10 = 5,000 action lines
// stay the same.
constexpr uint32_t kActions = 500, kLines = 10, kTimers = 200, kLevels = 10;

// One byte per entry, so sizeof(kKinds) is also the number of kinds, 9, and KindOf can use it
// directly as the modulus.
const uint8_t kKinds[] = { HUDElement::kComponentTypeContainer, HUDElement::kComponentTypeButton, HUDElement::kComponentTypeList,
                           HUDElement::kComponentTypeLabel, HUDElement::kComponentTypePicture, HUDElement::kComponentTypeEdit,
                           HUDElement::kComponentTypeProgress, HUDElement::kComponentTypeSlider, HUDElement::kComponentTypeCheck };

// The longest prefix used here, "element", plus ten digits and the terminator needs 18 bytes, so
// 32 is enough for any uint32_t.
String Tag( const char *pPrefix, uint32_t i )
{
    char a[32];
    std::snprintf(a, sizeof(a), "%s%u", pPrefix, i);
    return String(a);
}

// Ten levels: element i has element i - n/10 as parent, so the nine upper levels are containers
uint8_t KindOf( uint32_t i, uint32_t n ) { return i + n / kLevels < n ? uint8_t(HUDElement::kComponentTypeContainer) : kKinds[i % sizeof(kKinds)]; }
// Signed, so that -1 can mean "no parent". With n = 1000, elements 0 to 99 give -1, element 100
// gives 0 and element 999 gives 899. A parent always has a lower index than its child.
int64_t ParentOf( uint32_t i, uint32_t n ) { return i >= n / kLevels ? int64_t(i - n / kLevels) : -1; }

// Action line k of action i: a command naming a component, with numbers or a flag
String Line( uint32_t i, uint32_t k, uint32_t n )
{
    char a[96];
    const String e = Tag("element", (i * kLines + k) % n);
    // Odd lines carry two numbers and even lines one flag, matching the SetPosition and SetVisible
    // commands that MakeByHand writes for the same k. The tag's length is written ahead of the
    // tag, so it has to come from the same string.
    if (k % 2) std::snprintf(a, sizeof(a), "<7><4,%u>%s<1,2>50<1,2>25", e.GetLength(), e.GetSafeBuffer());
    else std::snprintf(a, sizeof(a), "<4><4,%u>%s<3,1>1", e.GetLength(), e.GetSafeBuffer());
    return String(a);
}

// Holds what a run needs before timing starts: the kernel, a filled template and an empty tree.
// The benchmarks construct it ahead of their loops, so building the descriptions is not measured.
struct Setup
{
    explicit Setup( uint32_t n ) : iElements(n)
    {
        Log::Enable(false);
        Kernel::GetInstance()->Init(Kernel::kModeClient);
        HUDTemplate::Create(&pTemplate);
        for (uint32_t i = 0; i < n; ++i)
        {
            HUDTemplate::ElementDesc *p = pTemplate->CreateElement(Tag("element", i), KindOf(i, n));
            // The parent is given by tag, not by pointer, and the first n / 10 elements leave
            // sParentTag untouched, which makes them the top level.
            if (ParentOf(i, n) >= 0) p->sParentTag = Tag("element", uint32_t(ParentOf(i, n)));
            p->SetVisible(true);
            p->SetActive(true);
            p->vPosition = Vector2(0.1f, 0.2f);
            p->vSize = Vector2(0.5f, 0.5f);
            // The cast wraps at 256, so the orders are spread and repeat: element 36 gets 252 and
            // element 37 gets 259 - 256 = 3. MakeByHand uses the same expression to give the sort
            // the same work.
            p->iZOrder = uint8_t(i * 7);
            p->iOpacity = 255;
            p->sLabelText = p->sButtonText = Tag("text", i);
            // Elements share the actions: with 1,000 elements, 0 and 500 both name action0.
            p->sOnGainFocusAction = Tag("action", i % kActions);
        }
        for (uint32_t i = 0; i < kActions; ++i)
        {
            HUDTemplate::ActionDesc *p = pTemplate->CreateAction(Tag("action", i));
            for (uint32_t k = 0; k < kLines; ++k) p->aLines.Add(Line(i, k, n));
        }
        for (uint32_t i = 0; i < kTimers; ++i)
        {
            HUDTemplate::TimerDesc *p = pTemplate->CreateTimer(Tag("timer", i));
            p->iPeriod = 100 + i;
            p->sOnTickAction = Tag("action", i);
        }
        pTree = Memory::New<HUDTree>();
    }
    ~Setup( )
    {
        // The tree and the template go before the kernel they were created under, and logging
        // comes back on last, so shutdown stays quiet too.
        pTree->Release();
        pTemplate->Release();
        Kernel::GetInstance()->Shutdown();
        Log::Enable(true);
    }
    uint32_t    iElements;
    HUDTemplate *pTemplate = nullptr;
    HUDTree    *pTree       = nullptr;
};

// The same objects by hand: the tags built, the same setters, parents, then timers, actions and
// their commands written with the components found by tag
void MakeByHand( HUDTree &t, uint32_t n )
{
    const String sPrefix("main.");
    // Sorting is off while elements are made and parented, then one sort runs at the end, so the
    // baseline does not pay for keeping the order at each step.
    t.EnableSortingByZOrder(false);
    for (uint32_t i = 0; i < n; ++i)
    {
        HUDElement *e = t.CreateElement(KindOf(i, n), (sPrefix + Tag("element", i)).GetSafeBuffer());
        e->SetPosition(Vector2(0.1f, 0.2f));
        e->SetSize(Vector2(0.5f, 0.5f));
        e->SetVisible(true);
        e->SetActive(true);
        e->SetOpacity(255);
        e->SetZOrder(uint8_t(i * 7));
        e->SetText(Tag("text", i));
    }
    // A separate pass, with both ends looked up by tag, so that the baseline also pays for
    // resolving names as the template's parent tags require.
    for (uint32_t i = 0; i < n; ++i)
        if (ParentOf(i, n) >= 0)
            t.GetElementFromTag(sPrefix + Tag("element", uint32_t(ParentOf(i, n))))->ContainerAddChild(t.GetElementFromTag(sPrefix + Tag("element", i)));
    t.EnableSortingByZOrder(true);
    t.SortElementsByZOrder(true);
    // The same figure as the template's iPeriod, times 0.001: timer 150 has 250 there and 0.25
    // here.
    for (uint32_t i = 0; i < kTimers; ++i) t.CreateTimer((sPrefix + Tag("timer", i)).GetSafeBuffer())->SetTickTime(float(100 + i) * 0.001f);
    for (uint32_t i = 0; i < kActions; ++i)
    {
        HUDAction *a = t.CreateAction((sPrefix + Tag("action", i)).GetSafeBuffer());
        for (uint32_t k = 0; k < kLines; ++k)
        {
            HUDElement *e = t.GetElementFromTag(sPrefix + Tag("element", (i * kLines + k) % n));
            // The arguments must be pushed between BeginCommand and EndCommand, the component
            // first, in the order the text from Line gives them.
            a->BeginCommand(k % 2 ? HUDAction::kCommandTypeSetPosition : HUDAction::kCommandTypeSetVisible);
            a->PushCommandArgumentPointer(e);
            if (k % 2) { a->PushCommandArgumentNumber(50.0f); a->PushCommandArgumentNumber(25.0f); }
            else a->PushCommandArgumentBoolean(true);
            a->EndCommand();
        }
    }
    // Handlers are attached last because GetActionFromTag can only find actions that the loop
    // above has created.
    for (uint32_t i = 0; i < n; ++i)
        t.GetElementFromTag(sPrefix + Tag("element", i))->SetEventHandlerOnGainFocus(t.GetActionFromTag(sPrefix + Tag("action", i % kActions)));
    for (uint32_t i = 0; i < kTimers; ++i)
        t.GetTimerFromTag(sPrefix + Tag("timer", i))->SetOnTickAction(t.GetActionFromTag(sPrefix + Tag("action", i)));
}

} // namespace

static void BM_HUDInstance_Instanciate( benchmark::State &oState )
{
    Setup s(uint32_t(oState.range(0)));
    for (auto _ : oState)
    {
        // A failed instantiation would otherwise be reported as a very fast one.
        if (!s.pTree->InstanciateTemplate(s.pTemplate, "main")) std::abort();
        oState.PauseTiming();
        // Untimed, but needed in each pass: it empties the tree so that the next pass can use the
        // name "main" again.
        s.pTree->DestroyTemplateInstance("main");
        oState.ResumeTiming();
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * (oState.range(0) + kActions + kTimers));
}
BENCHMARK(BM_HUDInstance_Instanciate)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

static void BM_HUDInstance_Baseline_DirectCalls( benchmark::State &oState )
{
    Setup s(uint32_t(oState.range(0)));
    for (auto _ : oState)
    {
        MakeByHand(*s.pTree, uint32_t(oState.range(0)));
        oState.PauseTiming();
        // The hand-made objects carry the "main." prefix, so the same call that removes a template
        // instance clears them between passes.
        s.pTree->DestroyTemplateInstance("main");
        oState.ResumeTiming();
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * (oState.range(0) + kActions + kTimers));
}
// Run at 1,000 only, the size at which the ratio to the baseline is taken.
BENCHMARK(BM_HUDInstance_Baseline_DirectCalls)->Arg(1000)->Unit(benchmark::kMillisecond);

static void BM_HUDInstance_Destroy( benchmark::State &oState )
{
    Setup s(uint32_t(oState.range(0)));
    for (auto _ : oState)
    {
        // The mirror of the instantiation benchmark: the making is paused and only the destruction
        // is timed, on a fresh instance each pass.
        oState.PauseTiming();
        if (!s.pTree->InstanciateTemplate(s.pTemplate, "main")) std::abort();
        oState.ResumeTiming();
        s.pTree->DestroyTemplateInstance("main");
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * (oState.range(0) + kActions + kTimers));
}
BENCHMARK(BM_HUDInstance_Destroy)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
