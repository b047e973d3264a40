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
// log.enable are never called. The encoding is in NativeCallInput.h; NativeCallSeeds writes seeds
// in it, among them the tour plug-in's case list.
//
// With VELMO_NATIVE_CALL_EXPECT naming a file, the target counts the calls it makes and folds
// their slots; at exit it compares them with the file's line and fails when they differ (the
// seeds' replay then decodes every seed into the calls it was written with).
#include "NativeCallInput.h"

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/AI/Native/NativeAPIRegistration.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/Vlmx/AINativeAPI.h"
#include "ScriptWorldInput.h"
#include "support/NativeCallHarness.h"
#include "support/ShapeFixtures.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::NativeCallHarness;
using namespace NativeCallInput;

namespace {

struct Input
{
    const uint8_t  *p = nullptr;
    size_t          n = 0;
    bool            End     ( ) const   { return n == 0; }
    uint8_t         Byte    ( )         { if (n == 0) return 0; --n; return *p++; }
    uint32_t        Word    ( )         { uint32_t w = 0; for (int i = 0; i < 4; ++i) w |= uint32_t(Byte()) << (8 * i); return w; }
};

struct Slot
{
    VLMX::NativeCallback    p;
    Raw                     e;
};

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

// Calls made and their slots folded, over the distinct inputs (see VELMO_NATIVE_CALL_EXPECT;
// libFuzzer may run a seed more than once)
bool bCounting = false;
std::set<std::string> aCounted;
uint64_t iCalls = 0, iFolds = 0;

VLMX::AIVariable Number( float f )                          { VLMX::AIVariable v; v.SetNumberValue(f); return v; }
VLMX::AIVariable Address( const void *p )                   { VLMX::AIVariable v; v.SetHandleValue(p); return v; }

VLMX::AIVariable Value( )
{
    static const float kOdd[] = { 1e30f, -1e30f, 4294967295.0f, 4294967296.0f, -1.0f, 65536.0f, 0.5f, 1e-30f };
    VLMX::AIVariable v;
    const uint8_t k = oInput.Byte();
    switch (k % kCodeCount)
    {
        case kNil: break;
        case kBoolean: v.SetBooleanValue(k & kTrueBit); break;
        case kBits: { const uint32_t w = oInput.Word(); float f; std::memcpy(&f, &w, 4); v.SetNumberValue(f); break; }    // NaN among them
        case kSmall: v.SetNumberValue(int8_t(oInput.Byte())); break;
        case kHuge: v.SetNumberValue(kOdd[oInput.Byte() % (sizeof kOdd / sizeof kOdd[0])]); break;
        case kText:
        {
            std::string s(oInput.Byte() % (kMaxText + 1), '\0');
            for (char &c : s) c = char(oInput.Byte());
            aTexts.push_back(s);
            v.SetStringValue(aTexts.back().c_str());
            break;
        }
        case kNullText: v.SetStringValue(nullptr); break;
        case kLive:                                                                 // live (any callback's kind), 0 for none
        {
            const uint8_t iKind = oInput.Byte() % kHandleKinds;
            v = pWorld->MakeHandle(iKind, pWorld->LiveObject(iKind));
            break;
        }
        case kStale: v = Address(reinterpret_cast<const void *>(uintptr_t(oInput.Byte()))); break;        // stale or unknown handle numbers
        case kAddress:                                                              // 64-bit addresses
        {
            const uint64_t iHigh = oInput.Word();
            v = Address(reinterpret_cast<const void *>((iHigh << 32) | oInput.Word()));
            break;
        }
        default: if (!aKept.empty()) v = aKept[oInput.Byte() % aKept.size()]; break;
    }
    return v;
}

uintptr_t AddressOf( const VLMX::AIVariable &v )            { return reinterpret_cast<uintptr_t>(v.GetHandleValue()); }

// The bytes of the pixel map a handle names; 0 for none
size_t PixelBytes( const VLMX::AIVariable &v )
{
    const Game *g = Kernel::GetInstance()->GetCurrentGame();
    const uintptr_t h = v.IsHandle() ? AddressOf(v) : 0;
    const AIStack::Handle *e = (g && h <= 0xFFFFFFFFu) ? g->GetAIStack()->GetTemporaryHandle(uint32_t(h)) : nullptr;
    if (e == nullptr || e->pPointer == nullptr || (e->iKind & 0xFFu) != AIStack::kHandlePixelMap) return 0;
    const GFXPixelMap *m = static_cast<const GFXPixelMap *>(e->pPointer);
    return size_t(m->GetWidth()) * m->GetHeight() * 4;
}

std::vector<VLMX::AIVariable> Arguments( Raw e )
{
    std::vector<VLMX::AIVariable> a;
    const void *pScratch = (oInput.Byte() & 7) ? aScratch.data() : nullptr;
    const float fCount = float(oInput.Byte() * 16), fStride = float(oInput.Byte());     // count x stride fits the scratch
    switch (e)
    {
        case kFree:
            for (int i = 0, n = oInput.Byte() % (kMaxFree + 1); i < n; ++i) a.push_back(Value());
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
        case kPixels:                                                               // the whole map is read
        {
            const VLMX::AIVariable v = Value();
            a = { v, Address(PixelBytes(v) <= kScratch ? pScratch : nullptr) };
            break;
        }
    }
    return a;
}

void Run( )
{
    VLMX::AIVariable aResults[VLMX::kMaxResultCount];
    const bool bCount = bCounting && aCounted.emplace(reinterpret_cast<const char *>(oInput.p), oInput.n).second;
    uint64_t iMade = 0, iFold = 0;
    for (int iCall = 0; iCall < kMaxCalls && !oInput.End(); ++iCall)
    {
        const uint32_t iPick = oInput.Byte() | uint32_t(oInput.Byte()) << 8;
        const Slot &s = aSlots[iPick % aSlots.size()];                          // slots are fixed: seeds keep their meaning
        if (s.p == nullptr) continue;
        ++iMade;
        iFold = Fold(iFold, iPick % uint32_t(aSlots.size()));
        const std::vector<VLMX::AIVariable> a = Arguments(s.e);
        NativeCallHarness::FillCanary(aResults, VLMX::kMaxResultCount);
        const int n = s.p(int(a.size()), a.data(), aResults);
        if (n < 0 || n > int(VLMX::kMaxResultCount) || !NativeCallHarness::CanaryKept(aResults, uint32_t(n), VLMX::kMaxResultCount))
            __builtin_trap();
        if (s.p == pGetReference && n == 1 && aResults[0].IsHandle()) ++aReferences[AddressOf(aResults[0])];
        for (int r = 0; r < n && aKept.size() < kMaxKept; ++r) aKept.push_back(aResults[r]);
    }
    if (bCount) { iCalls += iMade; iFolds += iFold; }
    // The references still held go back
    for (const auto &r : aReferences)
        for (int i = 0; i < r.second; ++i)
        {
            const VLMX::AIVariable v = Address(reinterpret_cast<const void *>(r.first));
            pRelease(1, &v, aResults);
        }
}

// Compares what the replay made with the seeds' line (see the top of the file)
void CheckExpected( )
{
    char a[64];
    std::snprintf(a, sizeof a, "calls %" PRIu64 " fold %016" PRIx64, iCalls, iFolds);
    std::string sExpected;
    std::ifstream oIn(std::getenv("VELMO_NATIVE_CALL_EXPECT"));
    std::getline(oIn, sExpected);
    if (sExpected != a)
    {
        std::fprintf(stderr, "NativeCallFuzz: the replay made %s, the seeds were written with %s\n", a, sExpected.c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    std::printf("NativeCallFuzz: the replay made %s, as the seeds were written\n", a);
}

void Start( )
{
    static NativeCallHarness oWorld;
    pWorld = &oWorld;
    ShapeFixtures::MakeSkinnedShape(oWorld.pObject);                             // the object handle names a skinned shape
    if (void *m = oWorld.LiveObject(AIStack::kHandlePixelMap)) static_cast<GFXPixelMap *>(m)->Resize(FuzzSupport::kWorldPixels, FuzzSupport::kWorldPixels);
    const AINativeAPI *pAPI = Kernel::GetInstance()->GetAINativeAPI();
    pGetReference = NativeCallHarness::Find("object.getReference");
    pRelease = NativeCallHarness::Find("object.releaseReference");
    bCounting = std::getenv("VELMO_NATIVE_CALL_EXPECT") != nullptr;
    if (bCounting) std::atexit(CheckExpected);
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
    if (pRelease == nullptr || iSize > kMaxSize) return 0;
    oInput.p = pData;
    oInput.n = iSize;
    pWorld->Within(Run);
    aKept.clear();
    aTexts.clear();
    aReferences.clear();
    FuzzSupport::ForgetScriptInput(*pWorld, FuzzSupport::kForgetWorldRecords | FuzzSupport::kForgetWorldValues);
    return 0;
}
