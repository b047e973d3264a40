// HUD templates. Loading a template of 1,000 elements, 500 actions and 200 timers (resource names
// empty) beside the named baseline: the same values read from the same file with File alone into
// plain records. Target: at most 10x the baseline. Removing all 1,000 descriptions of a ten-level
// hierarchy beside creating them. Target: at most 3x the creation.
#include "EngineCore/HighLevel/Hud/HUDElement.h"
#include "EngineCore/HighLevel/Hud/HUDTemplate.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Elements per level come from kElements / kLevels = 100. The baseline sizes its record vectors
// from these constants, so they must agree with what Setup saves.
constexpr uint32_t kElements = 1000, kActions = 500, kTimers = 200, kLevels = 10;

// Elements take these nine kinds in turn, so the saved file exercises the different per-kind
// layouts that the baseline's switch has to follow. The entries are single bytes, which makes
// sizeof(kKinds) the count.
const uint8_t kKinds[] = { HUDElement::kComponentTypeContainer, HUDElement::kComponentTypeButton, HUDElement::kComponentTypeList,
                           HUDElement::kComponentTypeLabel, HUDElement::kComponentTypePicture, HUDElement::kComponentTypeEdit,
                           HUDElement::kComponentTypeProgress, HUDElement::kComponentTypeSlider, HUDElement::kComponentTypeCheck };

String Tag( const char *pPrefix, uint32_t i )
{
    char a[32];
    std::snprintf(a, sizeof(a), "%s%u", pPrefix, i);
    return String(a);
}

// The kernel on a scratch work folder that holds one saved template "Bench"
struct Setup
{
    Setup( )
    {
        Log::Enable(false);
        Kernel::GetInstance()->Init(Kernel::kModeClient);
        // A writable array, not a pointer to a literal, because mkdtemp replaces the X characters
        // in place with the name it picked.
        char aTemplate[] = "/tmp/velmo-hudbench-XXXXXX";
        if (mkdtemp(aTemplate)) sRoot = aTemplate;
        // The folders are made before Save below, and the work path is set before the template
        // resource is created, so the save lands in the scratch folder.
        std::filesystem::create_directories(sRoot + "/Resources/HUD");
        Kernel::GetInstance()->SetWorkPath(String((sRoot + "/").c_str()));
        pTemplate = static_cast<HUDTemplate *>(Resource::GetFactory()->CreatePersistantResource(Resource::kTypeHUDTemplate, String("Bench")));
        for (uint32_t i = 0; i < kElements; ++i)
        {
            HUDTemplate::ElementDesc *p = pTemplate->CreateElement(Tag("element", i), kKinds[i % (sizeof(kKinds))]);
            // The first 100 elements have no parent; element 250 names element150, which names
            // element50, a top-level one.
            if (i >= kElements / kLevels) p->sParentTag = Tag("element", i - kElements / kLevels);
            p->SetVisible(true);
            p->sLabelText = p->sButtonText = Tag("text", i);
            p->sOnGainFocusAction = Tag("action", i % kActions);
        }
        for (uint32_t i = 0; i < kActions; ++i)
        {
            HUDTemplate::ActionDesc *p = pTemplate->CreateAction(Tag("action", i));
            // Four identical lines per action. The text is only stored, saved and read back in
            // these benchmarks, so its content matters only for its length.
            for (uint32_t k = 0; k < 4; ++k) p->aLines.Add(String("<7><4,7>element<1,2>50<1,2>25"));
        }
        for (uint32_t i = 0; i < kTimers; ++i)
        {
            HUDTemplate::TimerDesc *p = pTemplate->CreateTimer(Tag("timer", i));
            p->iPeriod = 100 + i;
            p->sOnTickAction = Tag("action", i);
        }
        // The load benchmark and the baseline both depend on this file, so a failed save ends the
        // run at once.
        if (!pTemplate->Save()) std::abort();
        // Put together by hand from the work path and the resource name, because the baseline
        // opens the file directly and not through the template.
        sFile = sRoot + "/Resources/HUD/Bench.hud";
    }
    ~Setup( )
    {
        // The template is released before the kernel shuts down, and the scratch folder is removed
        // after that. The error_code overload keeps a failed removal from throwing out of the
        // destructor.
        pTemplate->Release();
        Kernel::GetInstance()->Shutdown();
        std::error_code e;
        std::filesystem::remove_all(sRoot, e);
        Log::Enable(true);
    }
    std::string sRoot, sFile;
    HUDTemplate *pTemplate = nullptr;
};

// What the baseline reads into
struct PlainElement
{
    String      sTag, sParent, aText[6], aEvents[4];
    uint8_t     iKind = 0, aBytes[16] = { };
    uint32_t    iFlags = 0, aColors[3] = { };
    float       aFloats[16] = { };
    int16_t     aShorts[3] = { };
};
struct PlainAction { String sTag, sNote; std::vector<String> aLines; };
struct PlainTimer { String sTag, sOnTick; uint32_t iPeriod = 0; };

// Reads the text block that several kinds have in common: a string, three floats, then three
// bytes, and two more bytes when bAligned is set. The bytes go into a scratch variable, but they
// must still be read to leave the file position at the next field.
void ReadText( File &f, PlainElement &e, bool bAligned )
{
    unsigned char c;
    f.GetBoundedString(e.aText[0]);
    f >> e.aFloats[8] >> e.aFloats[9] >> e.aFloats[10] >> c >> c >> c;
    if (bAligned) f >> c >> c;
}

} // namespace

static void BM_HUDTemplate_Load( benchmark::State &oState )
{
    Setup s;
    for (auto _ : oState)
    {
        oState.PauseTiming();
        // Emptied outside the timing, so that Load creates its 1,700 descriptions anew in each
        // pass instead of meeting those of the pass before.
        s.pTemplate->RemoveAllElements();
        s.pTemplate->RemoveAllActions();
        s.pTemplate->RemoveAllTimers();
        oState.ResumeTiming();
        if (!s.pTemplate->Load()) std::abort();
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * (kElements + kActions + kTimers));
}
BENCHMARK(BM_HUDTemplate_Load)->Unit(benchmark::kMillisecond);

static void BM_HUDTemplate_Baseline_FileIntoPlainRecords( benchmark::State &oState )
{
    Setup s;
    // Allocated once, ahead of the loop, so that the baseline measures reading and not the making
    // of the records.
    std::vector<PlainElement> aElements(kElements);
    std::vector<PlainAction> aActions(kActions);
    std::vector<PlainTimer> aTimers(kTimers);
    for (auto _ : oState)
    {
        File f;
        // Opening and closing the file stay inside the timed part.
        if (!f.OpenForLoad(s.sFile.c_str(), true)) std::abort();
        String sHeader, sInitial;
        unsigned char v, c;
        unsigned int n;
        unsigned short m;
        // From here on the reads must follow the saved layout field by field: nothing in the
        // stream names a field, so one read too many or of the wrong width shifts the ones after
        // it. A change to the template's file format has to be repeated here.
        f.GetBoundedString(sHeader);
        f >> v;
        f.BeginReadSection(); f.GetBoundedString(sInitial); f.EndReadSection();
        f.BeginReadSection();
        // The count is read only to move past it. The loop runs over aElements, so the file must
        // hold exactly kElements entries, and n is free to serve as scratch in case 3 below.
        f >> n;
        for (PlainElement &e : aElements)
        {
            f.GetBoundedString(e.sTag);
            f >> e.iKind;
            f.GetBoundedString(e.sParent);
            f >> e.iFlags >> e.aBytes[0];
            for (int i = 0; i < 6; ++i) f >> e.aFloats[i];
            for (int i = 1; i < 6; ++i) f >> e.aBytes[i];
            f >> e.aFloats[6] >> e.aColors[0] >> e.aColors[1] >> e.aColors[2];
            f.GetBoundedString(e.aText[5]);
            f >> e.aFloats[11] >> e.aFloats[12] >> e.aFloats[13] >> e.aFloats[14] >> c >> c;
            for (String &t : e.aEvents) f.GetBoundedString(t);
            // What follows the common fields depends on the kind byte just read. The case labels
            // are the raw values stored in the file, and a kind without a case has nothing more to
            // read.
            switch (e.iKind)
            {
            case 2: ReadText(f, e, true); f.GetBoundedString(e.aText[1]); f.GetBoundedString(e.aText[2]); f.GetBoundedString(e.aText[3]); break;
            case 4: ReadText(f, e, true); f.GetBoundedString(e.aText[1]); break;
            case 6: f >> c; ReadText(f, e, true); f.GetBoundedString(e.aText[1]); f.GetBoundedString(e.aText[2]); break;
            case 8: f >> c >> c; break;
            case 11: f >> c >> e.aShorts[0] >> e.aShorts[1] >> e.aShorts[2]; f.GetBoundedString(e.aText[1]); f.GetBoundedString(e.aText[2]); break;
            case 15: f >> c; ReadText(f, e, true); for (int i = 1; i < 6; ++i) f.GetBoundedString(e.aText[i]); break;
            case 3:
                f >> c; f >> e.aFloats[8] >> e.aFloats[9] >> e.aFloats[10] >> c >> c >> c >> e.aFloats[11] >> e.aFloats[12];
                f.GetBoundedString(e.aText[1]); f.GetBoundedString(e.aText[2]); f >> e.aFloats[13];
                f.GetBoundedString(e.aText[3]); f.GetBoundedString(e.aText[4]);
                // Seven integers and then eight strings are read only for their cost, each
                // overwriting the one before.
                for (int i = 0; i < 7; ++i) f >> n;
                for (int i = 0; i < 8; ++i) f.GetBoundedString(e.aText[5]);
                f >> e.aFloats[14] >> e.aFloats[15];
                break;
            default: break;
            }
        }
        f.EndReadSection();
        f.BeginReadSection();
        f >> m;
        for (PlainAction &a : aActions)
        {
            f.GetBoundedString(a.sTag);
            // Reuses m, which held the number of actions until now. The loop is bounded by
            // aActions, so overwriting it does no harm, but the line count must be read before the
            // resize. Here it is 4 each time, so later passes keep the strings already allocated.
            f >> m;
            a.aLines.resize(m);
            for (String &l : a.aLines) f.GetBoundedString(l);
            f.GetBoundedString(a.sNote);
        }
        f.EndReadSection();
        f.BeginReadSection();
        f >> m;
        for (PlainTimer &t : aTimers)
        {
            f.GetBoundedString(t.sTag);
            f >> t.iPeriod;
            f.GetBoundedString(t.sOnTick);
        }
        f.EndReadSection();
        // Checked once, after the last section, so that the test adds nothing to the individual
        // reads and a failed read still cannot produce a timing.
        if (f.HasReadError()) std::abort();
        f.Close();
        benchmark::DoNotOptimize(aElements.data());
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * (kElements + kActions + kTimers));
}
BENCHMARK(BM_HUDTemplate_Baseline_FileIntoPlainRecords)->Unit(benchmark::kMillisecond);

// Ten levels of 100: element i's parent is element i - 100
static void CreateHierarchy( HUDTemplate *p )
{
    for (uint32_t i = 0; i < kElements; ++i)
    {
        HUDTemplate::ElementDesc *d = p->CreateElement(Tag("e", i), HUDElement::kComponentTypeContainer);
        if (i >= kElements / kLevels) d->sParentTag = Tag("e", i - kElements / kLevels);
    }
}

static void BM_HUDTemplate_RemoveAllElements( benchmark::State &oState )
{
    Setup s;
    // Drops the elements Setup made, so that the first pass handles 1,000 descriptions like the
    // later ones, not 2,000.
    s.pTemplate->RemoveAllElements();
    for (auto _ : oState)
    {
        oState.PauseTiming();
        // Removal needs a full hierarchy each time, so it is rebuilt with the clock stopped. The
        // baseline below times this same call and pauses for the removal instead.
        CreateHierarchy(s.pTemplate);
        oState.ResumeTiming();
        s.pTemplate->RemoveAllElements();
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kElements);
}
BENCHMARK(BM_HUDTemplate_RemoveAllElements)->Unit(benchmark::kMicrosecond);

static void BM_HUDTemplate_Baseline_CreateElements( benchmark::State &oState )
{
    Setup s;
    s.pTemplate->RemoveAllElements();
    for (auto _ : oState)
    {
        CreateHierarchy(s.pTemplate);
        oState.PauseTiming();
        // Clears the tags e0 to e999 so that the next pass can create them again.
        s.pTemplate->RemoveAllElements();
        oState.ResumeTiming();
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kElements);
}
BENCHMARK(BM_HUDTemplate_Baseline_CreateElements)->Unit(benchmark::kMicrosecond);

// Removing the subtree of one top-level description (ten levels down) from the full hierarchy
static void BM_HUDTemplate_RemoveElementSubtree( benchmark::State &oState )
{
    Setup s;
    s.pTemplate->RemoveAllElements();
    for (auto _ : oState)
    {
        oState.PauseTiming();
        CreateHierarchy(s.pTemplate);
        oState.ResumeTiming();
        // Each element has at most one child, so the subtree of e0 is the chain e0, e100, e200 and
        // so on to e900: ten descriptions out of 1,000.
        s.pTemplate->RemoveElement(String("e0"));
        oState.PauseTiming();
        // Takes away the 990 left over, so that CreateHierarchy starts from an empty template
        // again.
        s.pTemplate->RemoveAllElements();
        oState.ResumeTiming();
    }
}
BENCHMARK(BM_HUDTemplate_RemoveElementSubtree)->Unit(benchmark::kMicrosecond);
