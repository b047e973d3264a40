// hashtable.get of a text key in a table of 10,000 keys, called through the engine API table as a
// plug-in calls it (inside one AI call), against std::map<std::string, float>::find of the same
// key (target: at most 1.5x).
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_HashTable.h"
#include "EngineCore/HighLevel/AI/Native/NativeAPIRegistration.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/Vlmx/AINativeAPI.h"
#include "support/NativeCallHarness.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using namespace Corvane::EngineCore;

namespace {

// Measures one hash table look-up through the native API table against the same look-up in a
// std::map. Both containers hold the same 10,000 generated keys with their index as value, and
// both benchmarks search for the same key. World fills the engine table on its first call only,
// and the native look-up runs inside the harness's AI call.
constexpr int kKeys = 10000;

// Pads the index to five digits, so 42 becomes "key00042". Any int fits: at most 3 + 11 characters
// and the terminator, 15 of the 16 bytes.
std::string KeyOf( int i )
{
    char a[16];
    std::snprintf(a, sizeof a, "key%05d", i);
    return a;
}

VelmoTest::NativeCallHarness &World( )
{
    static VelmoTest::NativeCallHarness w;
    static bool bFilled = false;
    if (!bFilled)
    {
        auto *p = static_cast<AIScriptAPI_HashTable::HashTable *>(w.LiveObject(AIStack::kHandleHashTable));
        for (int i = 0; i < kKeys; ++i)
        {
            AIVariable v;
            v.Set(float(i));
            // The room is asked for again before every insertion, since each added key can change
            // it.
            AIScriptAPI_HashTable::Add(p, String(KeyOf(i).c_str()), &v, AIScriptAPI_HashTable::RoomToAdd(p));
        }
        bFilled = true;
    }
    return w;
}

void NativeGet( benchmark::State &s )
{
    VelmoTest::NativeCallHarness &w = World();
    // The slot is found by name once, outside the timed loop, so only the call through the pointer
    // is measured.
    const VLMX::NativeCallback pGet = Kernel::GetInstance()->GetAINativeAPI()->aSlots[NativeAPIRegistration::FindSlotByName("hashtable.get")];
    // 10000 / 2 + 17 = 5017, so the key is "key05017", which both containers hold.
    const std::string sKey = KeyOf(kKeys / 2 + 17);
    w.Within([&]( )
    {
        VLMX::AIVariable aArgs[2], aOut[VLMX::kMaxResultCount];
        aArgs[0] = w.MakeHandle(AIStack::kHandleHashTable, w.LiveObject(AIStack::kHandleHashTable));
        // sKey is declared outside the lambda, so its characters outlive every call that reads
        // this argument.
        aArgs[1].SetStringValue(sKey.c_str());
        for (auto _ : s)
        {
            benchmark::DoNotOptimize(pGet(2, aArgs, aOut));
            benchmark::DoNotOptimize(aOut[0]);
        }
    });
}

void MapFindBaseline( benchmark::State &s )
{
    std::map<std::string, float> m;
    for (int i = 0; i < kKeys; ++i) m[KeyOf(i)] = float(i);
    const std::string sKey = KeyOf(kKeys / 2 + 17);
    for (auto _ : s)
    {
        auto it = m.find(sKey);
        // The iterator is read without a check against end(), which holds only while the searched
        // index stays below kKeys.
        benchmark::DoNotOptimize(it->second);
    }
}

} // namespace

BENCHMARK(NativeGet);
BENCHMARK(MapFindBaseline);
BENCHMARK_MAIN();
