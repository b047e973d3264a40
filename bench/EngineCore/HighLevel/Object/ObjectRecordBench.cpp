// Object::Load of 10,000 version-52 dummy records into fresh objects, beside the named baseline:
// the same fields read with File into plain structs. Target: at most 3x the baseline.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Corvane::EngineCore;

namespace {

// WriteRecords saves dummy objects into a File, and each benchmark rewinds that file and reads all
// of it once per iteration. One side creates an object per record and calls Load; the other pulls
// the fields out by hand into PlainRecord. The hand-written reads depend on the exact order in
// which Save writes, so a change to the record format must be followed there too.
constexpr uint32_t kRecords = 10000;

// 10,000 records as Save writes them, back to back.
void WriteRecords( File &f )
{
    // Needs an initialised kernel, since the objects come from its factory.
    ObjectFactory *pFactory = Kernel::GetInstance()->GetObjectFactory();
    f.OpenForSave("", true);
    for (uint32_t i = 0; i < kRecords; ++i)
    {
        Object *p = pFactory->CreateObject(Object::kTypeDummy, i + 1);
        p->GetTransform().SetTranslation(Vector3(float(i), 1.0f, 2.0f), Transform::kParentSpace);
        p->Save(f);
        p->Release();
    }
}

// Filled field by field, not as a block: the version follows the type in the file but sits after
// the four 32-bit values here.
struct PlainRecord
{
    uint32_t    iType, iID, iStatus, iTransformFlags;
    uint8_t     iVersion, iReserved0;
    uint16_t    iReserved1;
    float       afDistances[4];
    float       afTransform[13];
    String      sModel;
    uint32_t    iLinkedCount;
};

} // namespace

static void BM_ObjectRecord_Load( benchmark::State &oState )
{
    Kernel &k = *Kernel::GetInstance();
    Log::Enable(false);
    k.Init(Kernel::kModeClient);
    ObjectFactory *pFactory = k.GetObjectFactory();
    File f;
    WriteRecords(f);
    // Sized up front, so storing the pointers never grows the vector during timing.
    std::vector<Object *> aObjects(kRecords);
    for (auto _ : oState)
    {
        f.Goto(0);
        for (uint32_t i = 0; i < kRecords; ++i)
        {
            Object *p = pFactory->CreateObject(Object::kTypeDummy, 0);
            p->Load(f);
            aObjects[i] = p;
        }
        // Creating the objects is part of the measured time, releasing them is not. All 10,000 are
        // alive together until this point, so every Load gets an object of its own.
        oState.PauseTiming();
        for (Object *p : aObjects) p->Release();
        oState.ResumeTiming();
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kRecords);
    f.Close();
    k.Shutdown();
    Log::Enable(true);
}
BENCHMARK(BM_ObjectRecord_Load)->Unit(benchmark::kMillisecond);

static void BM_ObjectRecord_Baseline_PlainStructs( benchmark::State &oState )
{
    Kernel &k = *Kernel::GetInstance();
    Log::Enable(false);
    k.Init(Kernel::kModeClient);
    File f;
    WriteRecords(f);
    std::vector<PlainRecord> aRecords(kRecords);
    for (auto _ : oState)
    {
        f.Goto(0);
        for (PlainRecord &r : aRecords)
        {
            // The extraction operator picks the number of bytes from the variable's type, so these
            // types must match the stored fields; a wrong width would shift every later field and
            // record.
            unsigned int iType, iID, iStatus, iFlags, iCount;
            unsigned char iVersion, iReserved0;
            unsigned short iReserved1;
            f >> iType >> iVersion >> iReserved0 >> iReserved1 >> iID >> iStatus;
            for (float &x : r.afDistances) f >> x;
            f >> iFlags;
            for (float &x : r.afTransform) f >> x;
            f.GetBoundedString(r.sModel);
            // No field is read from the first section; the linked count comes from the second, so
            // the order of the two pairs matters.
            f.BeginReadSection();
            f.EndReadSection();
            f.BeginReadSection();
            f >> iCount;
            f.EndReadSection();
            r.iType = iType; r.iVersion = iVersion; r.iReserved0 = iReserved0; r.iReserved1 = iReserved1;
            r.iID = iID; r.iStatus = iStatus; r.iTransformFlags = iFlags; r.iLinkedCount = iCount;
        }
        benchmark::DoNotOptimize(aRecords.data());
    }
    oState.SetItemsProcessed(int64_t(oState.iterations()) * kRecords);
    f.Close();
    k.Shutdown();
    Log::Enable(true);
}
BENCHMARK(BM_ObjectRecord_Baseline_PlainStructs)->Unit(benchmark::kMillisecond);
