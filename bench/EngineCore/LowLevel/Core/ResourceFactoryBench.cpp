// Resource lookups by (type, name): 10^6 lookups over 10^4 names in the factory's sorted table of
// the type, each taking and dropping a reference, beside the same work on a sorted std::vector
// searched with std::lower_bound and a reference count per record; and searches of absent names
// among living temporary resources.
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"

#include <benchmark/benchmark.h>

#include <string>
#include <algorithm>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Times finding resources by name in a ResourceFactory, for names that are present and names that
// are absent, beside sorted vectors searched with std::lower_bound. BenchResource is a stub whose
// Load succeeds without reading anything, and CreateBench, registered for the mesh type, supplies
// it. Each factory benchmark registers the creator, publishes its factory in the Kernel and holds
// its resources while timing. It then releases them before clearing the Kernel pointer and the
// creator. Names returns the same list on each call, so paired benchmarks search equal keys in
// equal order.
class BenchResource : public Resource
{
public:
    BenchResource( ) : Resource(kTypeMesh) { }
    // DropReference returning true means the object is to be destroyed here, so nothing may touch
    // it afterwards. The local copy gives Delete a named pointer, since this is not a variable.
    void Release( ) override    { if (DropReference()) { BenchResource *p = this; Memory::Delete(p); } }
    bool Load( ) override       { return true; }
    bool Reload( ) override     { return true; }
    bool Save( ) override       { return false; }
};

// Allocation through Memory::New has to match the Memory::Delete in Release.
Resource *CreateBench( )        { return Memory::New<BenchResource>(); }

constexpr int kNames = 10000;
constexpr int kLookups = 1000000;

std::vector<std::string> Names( )
{
    std::vector<std::string> a;
    // 7919 and 100003 share no factor and i stays below 100003, so all 10000 names differ. They
    // also come out unsorted: i = 12 gives 95028 and i = 13 gives 2944.
    for (int i = 0; i < kNames; ++i) a.push_back("Pack/Meshes/Rock_" + std::to_string(i * 7919 % 100003));
    return a;
}

} // namespace

static void BM_ResourceFactory_GetResource( benchmark::State &oState )
{
    ResourceFactory::SetCreateFunction(Resource::kTypeMesh, CreateBench);
    ResourceFactory oFactory;
    Kernel::GetInstance()->pResourceFactory = &oFactory;
    const std::vector<std::string> aNames = Names();
    std::vector<String> aKeys;
    std::vector<Resource *> aHeld;
    for (const std::string &s : aNames)
    {
        aKeys.emplace_back(s.c_str());
        // The held reference keeps each resource alive, so the Release in the timed loop never
        // drops the last one and no creation or destruction is measured.
        aHeld.push_back(oFactory.GetResource(Resource::kTypeMesh, aKeys.back()));
    }
    for (auto _ : oState)
    {
        for (int i = 0; i < kLookups; ++i)
        {
            // 31 and 10000 share no factor, so the index visits every name once before repeating,
            // 100 times per iteration. At i = 323 it wraps to 10013 % 10000 = 13.
            Resource *p = oFactory.GetResource(Resource::kTypeMesh, aKeys[size_t(i * 31) % kNames]);
            benchmark::DoNotOptimize(p);
            p->Release();
        }
    }
    // The held references go while the Kernel still points at the factory; the pointer is cleared
    // only afterwards.
    for (Resource *p : aHeld) p->Release();
    Kernel::GetInstance()->pResourceFactory = nullptr;
    ResourceFactory::SetCreateFunction(Resource::kTypeMesh, nullptr);
    oState.SetItemsProcessed(oState.iterations() * kLookups);
}
BENCHMARK(BM_ResourceFactory_GetResource)->Unit(benchmark::kMillisecond);

static void BM_Baseline_SortedVector( benchmark::State &oState )
{
    struct Record { std::string sName; int iRefCount; };
    std::vector<Record> aTable;
    // The count starts at 1, mirroring the reference held on each factory resource.
    for (const std::string &s : Names()) aTable.push_back({ s, 1 });
    std::sort(aTable.begin(), aTable.end(), []( const Record &a, const Record &b ) { return a.sName < b.sName; });
    const std::vector<std::string> aNames = Names();
    for (auto _ : oState)
    {
        for (int i = 0; i < kLookups; ++i)
        {
            const std::string &sKey = aNames[size_t(i * 31) % kNames];
            // lower_bound gives the first record not less than the key, which may be the end or
            // another name, so both are checked before the count is touched.
            auto it = std::lower_bound(aTable.begin(), aTable.end(), sKey, []( const Record &r, const std::string &k ) { return r.sName < k; });
            if (it != aTable.end() && it->sName == sKey) { ++it->iRefCount; benchmark::DoNotOptimize(&*it); --it->iRefCount; }
        }
    }
    oState.SetItemsProcessed(oState.iterations() * kLookups);
}
BENCHMARK(BM_Baseline_SortedVector)->Unit(benchmark::kMillisecond);

// Searches of names that are not there while 10^3 temporary resources are alive (all named
// "Temporary resource"): the factory's name counts answer without walking the temporary list.
namespace {
// The using-declaration makes SearchResource a public member here, so the benchmark can call it
// directly.
class BenchFactory : public ResourceFactory
{
public:
    using ResourceFactory::SearchResource;
};
constexpr int kTemporaries = 1000;
constexpr int kSearches = 100000;
} // namespace

static void BM_ResourceFactory_SearchAbsentWithTemporaries( benchmark::State &oState )
{
    ResourceFactory::SetCreateFunction(Resource::kTypeMesh, CreateBench);
    BenchFactory oFactory;
    Kernel::GetInstance()->pResourceFactory = &oFactory;
    std::vector<Resource *> aHeld;
    for (int i = 0; i < kTemporaries; ++i) aHeld.push_back(oFactory.CreateTemporaryResource(Resource::kTypeMesh));
    std::vector<String> aKeys;
    for (const std::string &s : Names()) aKeys.emplace_back(s.c_str());
    for (auto _ : oState)
    {
        // The keys all begin with "Pack/Meshes/Rock_" and so match no temporary resource. Each
        // search is a miss, and no reference is released.
        for (int i = 0; i < kSearches; ++i)
            benchmark::DoNotOptimize(oFactory.SearchResource(Resource::kTypeMesh, aKeys[size_t(i * 31) % kNames]));
    }
    for (Resource *p : aHeld) p->Release();
    Kernel::GetInstance()->pResourceFactory = nullptr;
    ResourceFactory::SetCreateFunction(Resource::kTypeMesh, nullptr);
    oState.SetItemsProcessed(oState.iterations() * kSearches);
}
BENCHMARK(BM_ResourceFactory_SearchAbsentWithTemporaries)->Unit(benchmark::kMillisecond);

static void BM_Baseline_SortedVectorAbsent( benchmark::State &oState )
{
    // A thousand equal strings are already in order, so no sort is needed before lower_bound.
    std::vector<std::string> aTable(kTemporaries, "Temporary resource");
    const std::vector<std::string> aNames = Names();
    for (auto _ : oState)
    {
        for (int i = 0; i < kSearches; ++i)
        {
            const std::string &sKey = aNames[size_t(i * 31) % kNames];
            // "Pack" sorts before "Temporary", so each search halves the range down to the first
            // element, in about ten comparisons, and the equality test then yields nullptr.
            auto it = std::lower_bound(aTable.begin(), aTable.end(), sKey);
            benchmark::DoNotOptimize(it != aTable.end() && *it == sKey ? &*it : nullptr);
        }
    }
    oState.SetItemsProcessed(oState.iterations() * kSearches);
}
BENCHMARK(BM_Baseline_SortedVectorAbsent)->Unit(benchmark::kMillisecond);
