// Native callbacks called as a plug-in calls them, with arbitrary values: the bytes choose filled
// slots of the kernel's engine API table and their typed arguments (nil, booleans, any float, huge
// indexes, texts and null texts, live handles of every kind, stale handle numbers, 64-bit
// addresses and results of earlier calls). One world for the process, whose object is a skinned
// shape; each input is one outermost AI call. Every call must return at most the result slots
// and leave the canary past its count untouched.
//
// The plug-in's side of the contract is kept: the callbacks that read or write raw memory get the
// fuzzer's own scratch buffer with counts that fit it, a reference is released only as often as
// it was taken (the rest at the end of the input), and application.quit, application.restart and
// log.enable are never called.
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/Native/NativeAPIRegistration.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/Vlmx/AINativeAPI.h"
#include "support/NativeCallHarness.h"
#include "support/ShapeFixtures.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::NativeCallHarness;

namespace {

struct Input
{
    const uint8_t  *p = nullptr;
    size_t          n = 0;
    bool            End     ( ) const   { return n == 0; }
    uint8_t         Byte    ( )         { if (n == 0) return 0; --n; return *p++; }
    uint32_t        Word    ( )         { uint32_t w = 0; for (int i = 0; i < 4; ++i) w |= uint32_t(Byte()) << (8 * i); return w; }
};

// How a slot's arguments are made: freely, or within the plug-in's contract for raw memory
enum Raw { kFree, kCreateFile, kCopyFile, kVertexCopy, kTexCoordCopy, kColourCopy, kRelease };

struct Slot
{
    VLMX::NativeCallback    p;
    Raw                     e;
};

constexpr int kMaxCalls = 48;
constexpr size_t kScratch = 1 << 20;

Input oInput;
NativeCallHarness *pWorld = nullptr;
std::vector<Slot> aSlots;                                   // by slot; null where empty or excluded
std::vector<uint8_t> aScratch(kScratch);
VLMX::NativeCallback pGetReference = nullptr, pRelease = nullptr;

// The state of one input
std::vector<VLMX::AIVariable> aKept;
std::deque<std::string> aTexts;                             // argument texts, alive for the input
std::map<uintptr_t, int> aReferences;                       // taken and not yet released

VLMX::AIVariable Number( float f )                          { VLMX::AIVariable v; v.SetNumberValue(f); return v; }
VLMX::AIVariable Address( const void *p )                   { VLMX::AIVariable v; v.SetHandleValue(p); return v; }

VLMX::AIVariable Value( )
{
    static const float kHuge[] = { 1e30f, -1e30f, 4294967295.0f, 4294967296.0f, -1.0f, 65536.0f, 0.5f, 1e-30f };
    VLMX::AIVariable v;
    const uint8_t k = oInput.Byte();
    switch (k % 11)
    {
        case 0: break;
        case 1: v.SetBooleanValue(k & 0x10); break;
        case 2: { const uint32_t w = oInput.Word(); float f; std::memcpy(&f, &w, 4); v.SetNumberValue(f); break; }    // NaN among them
        case 3: v.SetNumberValue(int8_t(oInput.Byte())); break;
        case 4: v.SetNumberValue(kHuge[oInput.Byte() % (sizeof kHuge / sizeof kHuge[0])]); break;
        case 5:
        {
            std::string s(oInput.Byte() % 24, '\0');
            for (char &c : s) c = char(oInput.Byte());
            aTexts.push_back(s);
            v.SetStringValue(aTexts.back().c_str());
            break;
        }
        case 6: v.SetStringValue(nullptr); break;
        case 7:                                                                     // live (any callback's kind), 0 for none
        {
            const uint8_t iKind = oInput.Byte() % 17;
            v = pWorld->MakeHandle(iKind, pWorld->LiveObject(iKind));
            break;
        }
        case 8: v = Address(reinterpret_cast<const void *>(uintptr_t(oInput.Byte()))); break;        // stale or unknown handle numbers
        case 9: v = Address(reinterpret_cast<const void *>((uint64_t(oInput.Word()) << 32) | oInput.Word())); break;   // 64-bit addresses
        default: if (!aKept.empty()) v = aKept[oInput.Byte() % aKept.size()]; break;
    }
    return v;
}

uintptr_t AddressOf( const VLMX::AIVariable &v )            { return reinterpret_cast<uintptr_t>(v.GetHandleValue()); }

std::vector<VLMX::AIVariable> Arguments( Raw e )
{
    std::vector<VLMX::AIVariable> a;
    const void *pScratch = (oInput.Byte() & 7) ? aScratch.data() : nullptr;
    const float fCount = float(oInput.Byte() * 16), fStride = float(oInput.Byte());     // count x stride fits the scratch
    switch (e)
    {
        case kFree:
            for (int i = 0, n = oInput.Byte() % 9; i < n; ++i) a.push_back(Value());
            break;
        case kCreateFile:   a = { Value(), Address(pScratch), Number(float(1 + oInput.Word() % kScratch)) }; break;
        case kCopyFile:     a = { Value(), Address(pScratch), Number(float(kScratch)) }; break;
        case kVertexCopy:   a = { Value(), Value(), Value(), Number(fCount), Number(fStride), Address(pScratch) }; break;
        case kTexCoordCopy: a = { Value(), Value(), Value(), Value(), Number(fCount), Number(fStride), Address(pScratch) }; break;
        case kColourCopy:   a = { Value(), Value(), Value(), Number(fCount), Number(fStride), Address(pScratch) }; break;
        case kRelease:
        {
            // Only a reference this input holds, or an address that names no pool object
            VLMX::AIVariable v = Value();
            auto it = aReferences.find(AddressOf(v));
            if (it != aReferences.end() && it->second > 0) --it->second;
            else if (Kernel::GetInstance()->GetObjectFactory()->IsLiveInPool(v.GetHandleValue())) v.SetNil();
            a = { v };
            break;
        }
    }
    return a;
}

void Run( )
{
    VLMX::AIVariable aResults[VLMX::kMaxResultCount];
    for (int iCall = 0; iCall < kMaxCalls && !oInput.End(); ++iCall)
    {
        const uint32_t iPick = oInput.Byte() | uint32_t(oInput.Byte()) << 8;
        const Slot &s = aSlots[iPick % aSlots.size()];                          // slots are fixed: seeds keep their meaning
        if (s.p == nullptr) continue;
        const std::vector<VLMX::AIVariable> a = Arguments(s.e);
        NativeCallHarness::FillCanary(aResults, VLMX::kMaxResultCount);
        const int n = s.p(int(a.size()), a.data(), aResults);
        if (n < 0 || n > int(VLMX::kMaxResultCount) || !NativeCallHarness::CanaryKept(aResults, uint32_t(n), VLMX::kMaxResultCount))
            __builtin_trap();
        if (s.p == pGetReference && n == 1 && aResults[0].IsHandle()) ++aReferences[AddressOf(aResults[0])];
        for (int r = 0; r < n && aKept.size() < 32; ++r) aKept.push_back(aResults[r]);
    }
    // The references still held go back
    for (const auto &r : aReferences)
        for (int i = 0; i < r.second; ++i)
        {
            const VLMX::AIVariable v = Address(reinterpret_cast<const void *>(r.first));
            pRelease(1, &v, aResults);
        }
}

Raw KindOf( const char *pName )
{
    static const struct { const char *pName; Raw e; } kRaw[] = {
        { "cache.createFile", kCreateFile }, { "cache.copyFileContent", kCopyFile },
        { "mesh.setSubsetVertexPositions", kVertexCopy }, { "mesh.setSubsetVertexNormals", kVertexCopy },
        { "mesh.setSubsetVertexTexCoords", kTexCoordCopy }, { "shape.setMeshSubsetVertexColors", kColourCopy },
        { "object.releaseReference", kRelease },
    };
    for (const auto &r : kRaw) if (std::strcmp(pName, r.pName) == 0) return r.e;
    return kFree;
}

bool Excluded( const char *pName )
{
    // The process's own life and the log switch; normals and tangents compare vertices pairwise,
    // which on the largest buffer a caller may make runs for hours by the caller's choice
    static const char *const kExcluded[] = { "application.quit", "application.restart", "log.enable",
                                             "mesh.computeSubsetVertexNormals", "mesh.computeSubsetVertexTangents" };
    for (const char *p : kExcluded) if (std::strcmp(pName, p) == 0) return true;
    return false;
}

void Start( )
{
    static NativeCallHarness oWorld;
    pWorld = &oWorld;
    ShapeFixtures::MakeSkinnedShape(oWorld.pObject);                             // the object handle names a skinned shape
    if (void *m = oWorld.LiveObject(AIStack::kHandlePixelMap)) static_cast<GFXPixelMap *>(m)->Resize(8, 8);
    const AINativeAPI *pAPI = Kernel::GetInstance()->GetAINativeAPI();
    pGetReference = NativeCallHarness::Find("object.getReference");
    pRelease = NativeCallHarness::Find("object.releaseReference");
    aSlots.assign(VLMX::AIEngineAPI::kSlotCount, Slot { nullptr, kFree });
    for (uint32_t i = 0; pAPI && i < VLMX::AIEngineAPI::kSlotCount; ++i)
    {
        const char *pName = NativeAPIRegistration::GetNameOfSlot(i);
        if (pName && pAPI->aSlots[i] && !Excluded(pName)) aSlots[i] = { pAPI->aSlots[i], KindOf(pName) };
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (pWorld == nullptr) Start();
    if (pRelease == nullptr || iSize > 4096) return 0;
    oInput.p = pData;
    oInput.n = iSize;
    if (void *m = pWorld->LiveObject(AIStack::kHandleMesh))
        static_cast<GFXMesh *>(m)->DestroyAllSubsets();                          // buffers made by one input go with it
    pWorld->Within(Run);
    aKept.clear();
    aTexts.clear();
    aReferences.clear();
    pWorld->TakeLog();
    return 0;
}
