// Writes the seeds of NativeCallFuzz into the folder given, in its input encoding
// (NativeCallInput.h): a few hand-made call lists, and one seed per package of the tour plug-in's
// case list (tests/plugins/PackageTourPlugin.cpp, compiled in). That list runs once, in a world
// like the target's, through an engine API table that records every call on its way to the
// kernel's callback; the calls made before a package's log line are that package's seed.
// Arguments are written as the target reads them back: a handle that an earlier call of the seed
// returned as the kept result it is, any other live handle as the world's live object of its kind,
// texts, booleans and numbers as they were, raw memory as the target's scratch.
//
// Beside the folder, <folder>.calls holds the number of calls the seeds make and their slots
// folded; the target's replay of the folder checks it (VELMO_NATIVE_CALL_EXPECT).
#include "NativeCallInput.h"

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/Native/NativeAPIRegistration.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXPixelMap.h"
#include "EngineCore/Vlmx/AINativeAPI.h"
#include "EngineCore/Vlmx/Plugin.h"
#include "support/NativeCallHarness.h"
#include "support/ShapeFixtures.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

extern "C" VLMX::Plugin *GetPlugin( );                     // the tour plug-in

namespace {

using namespace Corvane::EngineCore;
using namespace NativeCallInput;
using VelmoTest::NativeCallHarness;
typedef VLMX::AIEngineAPI A;
typedef VLMX::AIVariable V;
typedef std::vector<uint8_t> Bytes;

const AINativeAPI *pKernelAPI = nullptr;
NativeCallHarness *pWorld = nullptr;

// Whether the target calls the slot (filled and not excluded), and how it reads its arguments
bool Called( uint32_t iSlot )
{
    const char *p = NativeAPIRegistration::GetNameOfSlot(iSlot);
    return p && iSlot < A::kSlotCount && pKernelAPI->aSlots[iSlot] && !Excluded(p);
}

struct Seed
{
    std::string     sName;
    Bytes           b;
    int             iCalls  = 0;
    uint64_t        iFold   = 0;
    std::vector<V>  aKept;                                  // as the target keeps them; nil where no match is wanted

    // A call: the slot, a scratch byte (non-zero: the scratch buffer), count and stride bytes
    void Call( uint32_t iSlot, uint8_t iCount = 4, uint8_t iStride = 32 )
    {
        b.insert(b.end(), { uint8_t(iSlot), uint8_t(iSlot >> 8), 1, iCount, iStride });
        if (Called(iSlot)) { ++iCalls; iFold = Fold(iFold, iSlot); }
    }
    void Count( unsigned n )                { b.push_back(uint8_t(n)); }
    void Live( uint8_t iKind )              { b.insert(b.end(), { kLive, iKind }); }
    void Small( int8_t i )                  { b.insert(b.end(), { kSmall, uint8_t(i) }); }
    void Kept( uint8_t i )                  { b.insert(b.end(), { kKept, i }); }
    void Word( uint32_t w )                 { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(w >> (8 * i))); }
    void Text( const char *p )
    {
        const size_t n = std::min<size_t>(std::strlen(p), kMaxText);
        b.insert(b.end(), { kText, uint8_t(n) });
        b.insert(b.end(), p, p + n);
    }

    void Value( const V &v )
    {
        switch (v.GetType())
        {
            case V::eTypeBoolean: b.push_back(v.GetBooleanValue() ? kTrue : uint8_t(kBoolean)); return;
            case V::eTypeNumber:
            {
                const float f = v.GetNumberValue();
                if (f == std::trunc(f) && f >= -128.0f && f <= 127.0f) { Small(int8_t(f)); return; }
                uint32_t w;
                std::memcpy(&w, &f, 4);
                b.push_back(kBits);
                Word(w);
                return;
            }
            case V::eTypeString:
            {
                const char *p = nullptr;                    // a null text reads as "": told apart by the payload
                std::memcpy(&p, reinterpret_cast<const unsigned char *>(&v) + 8, sizeof p);
                if (p) Text(p); else b.push_back(kNullText);
                return;
            }
            case V::eTypeHandle:
            {
                const uintptr_t h = reinterpret_cast<uintptr_t>(v.GetHandleValue());
                for (size_t i = 0; i < aKept.size(); ++i)
                    if (aKept[i].IsHandle() && reinterpret_cast<uintptr_t>(aKept[i].GetHandleValue()) == h) { Kept(uint8_t(i)); return; }
                if (h <= 0xFFFFFFFFu)
                {
                    const AIStack::Handle *e = pWorld->pStack->GetTemporaryHandle(uint32_t(h));
                    if (e && e->pPointer && (e->iKind & 0xFFu) < kHandleKinds) Live(uint8_t(e->iKind & 0xFFu));
                    else b.insert(b.end(), { kStale, uint8_t(h) });
                    return;
                }
                break;                                      // an address of the plug-in's own: nothing the target names
            }
            default: break;
        }
        b.push_back(kNil);
    }
};

// The recording ---------------------------------------------------------------------------------

std::vector<Seed> aTourSeeds;
Seed oCurrent;
int iPackages = 0, iCut = 0;

float NumberAt( int n, const V *a, int i )  { return i < n && a[i].IsNumber() ? a[i].GetNumberValue() : 0.0f; }
uint8_t ByteOf( float f )                   { return uint8_t(std::clamp(std::ceil(f), 0.0f, 255.0f)); }

// The call written into the current seed as the target reads it; false when it is not written
bool Write( uint32_t iSlot, int n, const V *a )
{
    if (!Called(iSlot)) return false;
    const Raw e = KindOf(NativeAPIRegistration::GetNameOfSlot(iSlot));
    const int iCountAt = e == kTexCoordCopy ? 4 : 3;        // count and stride of the copies
    const bool bCopy = e == kVertexCopy || e == kTexCoordCopy || e == kColourCopy;
    Seed c;
    c.aKept = oCurrent.aKept;
    c.Call(iSlot, bCopy ? ByteOf(NumberAt(n, a, iCountAt) / 16.0f) : 0, bCopy ? ByteOf(NumberAt(n, a, iCountAt + 1)) : 0);
    const V oNil;
    auto Arg = [&]( int i ) -> const V & { return i < n ? a[i] : oNil; };
    switch (e)
    {
        case kFree:
            c.Count(std::min<unsigned>(unsigned(std::max(n, 0)), kMaxFree));
            for (int i = 0; i < n && i < int(kMaxFree); ++i) c.Value(a[i]);
            break;
        case kCreateFile:
            c.Value(Arg(0));
            c.Word(uint32_t(std::clamp(NumberAt(n, a, 2), 1.0f, float(1 << 20))) - 1);
            break;
        case kCopyFile: case kRelease: case kPixels:
            c.Value(Arg(0));
            break;
        case kVertexCopy: case kColourCopy: case kTexCoordCopy:
            for (int i = 0; i < iCountAt; ++i) c.Value(Arg(i));
            break;
    }
    if (oCurrent.iCalls >= kMaxCalls || oCurrent.b.size() + c.b.size() > kMaxSize) { ++iCut; return false; }
    oCurrent.b.insert(oCurrent.b.end(), c.b.begin(), c.b.end());
    ++oCurrent.iCalls;
    oCurrent.iFold = Fold(oCurrent.iFold, iSlot);
    return true;
}

// "Tour: package <name> ...": the package whose calls went before
bool PackageLine( uint32_t iSlot, int n, const V *a )
{
    static const char kPrefix[] = "Tour: package ";
    if (iSlot != A::kSlot_log_message || n < 1 || !a[0].IsString()) return false;
    const std::string s = a[0].GetStringValue();
    if (s.compare(0, sizeof kPrefix - 1, kPrefix) != 0) return false;
    ++iPackages;
    oCurrent.sName = "tour_" + s.substr(sizeof kPrefix - 1, s.find(' ', sizeof kPrefix - 1) - (sizeof kPrefix - 1));
    aTourSeeds.push_back(std::move(oCurrent));
    oCurrent = Seed();
    return true;
}

int Record( uint32_t iSlot, int n, const V *a, V *r )
{
    const VLMX::NativeCallback p = pKernelAPI->aSlots[iSlot];
    if (p == nullptr) return 0;
    if (PackageLine(iSlot, n, a)) return p(n, a, r);
    int k = p(n, a, r);
    // What the pack has and this world lacks (object models, a named pixel map) is answered with
    // the world's own, kept unmatched: the target's call gives nothing there, so later arguments
    // name the live object of the kind instead
    bool bStandIn = false;
    if (iSlot == A::kSlot_scene_createRuntimeObject && n >= 1 && (k < 1 || r[0].IsNil()))
    {
        const V b[2] = { a[0], V("") };
        k = p(2, b, r);
        bStandIn = true;
    }
    if (iSlot == A::kSlot_pixelmap_getResourceHandle && (k < 1 || r[0].IsNil()))
    {
        r[0] = pWorld->MakeHandle(AIStack::kHandlePixelMap, pWorld->LiveObject(AIStack::kHandlePixelMap));
        k = 1;
        bStandIn = true;
    }
    if (Write(iSlot, n, a))
        for (int i = 0; i < k && oCurrent.aKept.size() < kMaxKept; ++i) oCurrent.aKept.push_back(bStandIn ? V() : r[i]);
    return k;
}

template <uint32_t I> int Recorder( int n, const V *a, V *r ) { return Record(I, n, a, r); }
template <uint32_t... I> std::array<VLMX::NativeCallback, sizeof...(I)> Recorders( std::integer_sequence<uint32_t, I...> )
{
    return { &Recorder<I>... };
}

// The world of the target, with what the case list looks for: the current user in the scene, the
// shape, a light and the user's active camera in it
void MakeWorld( NativeCallHarness &w )
{
    ShapeFixtures::MakeSkinnedShape(w.pObject);
    if (void *m = w.LiveObject(AIStack::kHandlePixelMap)) static_cast<GFXPixelMap *>(m)->Resize(8, 8);
    w.pUser->SetScene(w.pScene);
    w.pScene->AddObject(w.pObject);
    Object *pLight = w.pGame->CreateRuntimeObject(nullptr, Object::kRuntimeIDFlag);
    if (pLight && pLight->CreateLightAttributes()) w.pScene->AddObject(pLight);
    Object *pCamera = w.pGame->CreateRuntimeObject(nullptr, Object::kRuntimeIDFlag);
    if (pCamera && pCamera->CreateCameraAttributes())
    {
        w.pScene->AddObject(pCamera);
        w.pUser->SetActiveCamera(pCamera);
    }
}

// The hand-made call lists: one per package family the plug-in's cases cover
std::vector<Seed> HandSeeds( )
{
    constexpr uint8_t kObject = 2, kHashTable = 11, kMesh = 16;
    std::vector<Seed> a;
    Seed s;
    s.sName = "object_translation";
    s.Call(A::kSlot_object_getTranslation); s.Count(2); s.Live(kObject); s.Small(0);
    s.Call(A::kSlot_object_setTranslation); s.Count(6); s.Live(kObject); s.Small(1); s.Small(2); s.Small(3); s.Small(0); s.Small(1);
    s.Call(A::kSlot_object_getTranslation); s.Count(2); s.Live(kObject); s.Small(1);
    a.push_back(std::move(s));

    s = Seed();
    s.sName = "object_reference";
    s.Call(A::kSlot_object_getReference); s.Count(1); s.Live(kObject);
    s.Call(A::kSlot_object_getHandleFromReference); s.Count(1); s.Kept(0);
    s.Call(A::kSlot_object_releaseReference); s.Kept(0);
    a.push_back(std::move(s));

    s = Seed();
    s.sName = "cache_file";
    s.Call(A::kSlot_cache_createFile); s.Text("seed.bin"); s.Word(16);
    s.Call(A::kSlot_cache_copyFileContent); s.Text("seed.bin");
    s.Call(A::kSlot_cache_getFileStatus); s.Count(1); s.Text("seed.bin");
    a.push_back(std::move(s));

    s = Seed();
    s.sName = "mesh_positions";
    s.Call(A::kSlot_mesh_addSubset); s.Count(1); s.Live(kMesh);
    s.Call(A::kSlot_mesh_createSubsetVertexBuffer); s.Count(3); s.Live(kMesh); s.Small(0); s.Small(64);
    s.Call(A::kSlot_mesh_setSubsetVertexPositions); s.Live(kMesh); s.Small(0); s.Small(0);
    s.Call(A::kSlot_mesh_getSubsetVertexPosition); s.Count(3); s.Live(kMesh); s.Small(0); s.Small(3);
    a.push_back(std::move(s));

    s = Seed();
    s.sName = "hashtable";
    s.Call(A::kSlot_hashtable_add); s.Count(3); s.Live(kHashTable); s.Text("k"); s.Small(5);
    s.Call(A::kSlot_hashtable_get); s.Count(2); s.Live(kHashTable); s.Text("k");
    a.push_back(std::move(s));
    return a;
}

} // namespace

int main( int argc, char **argv )
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: NativeCallSeeds <folder>\n");
        return 2;
    }
    static NativeCallHarness oWorld;
    pWorld = &oWorld;
    pKernelAPI = Kernel::GetInstance()->GetAINativeAPI();
    VLMX::Plugin *pPlugin = GetPlugin();
    const VLMX::AIFunction *pRun = pPlugin->GetAPIPackageAt(0) ? pPlugin->GetAPIPackageAt(0)->GetFunctionAt(0) : nullptr;
    if (pKernelAPI == nullptr || pRun == nullptr || std::strcmp(pRun->pName, "run") != 0)
    {
        std::fprintf(stderr, "NativeCallSeeds: no engine API or no tour.run\n");
        return 1;
    }
    MakeWorld(oWorld);

    // The plug-in's table: every slot the kernel fills goes through its recorder
    static const auto kRecorders = Recorders(std::make_integer_sequence<uint32_t, A::kSlotCount>());
    VLMX::AIEngineAPI *pAPI = pPlugin->GetEngineAPI();
    for (uint32_t i = 0; i < A::kSlotCount; ++i) pAPI->aSlots[i] = pKernelAPI->aSlots[i] ? kRecorders[i] : nullptr;
    std::string sSummary;
    oWorld.Within([&]( )
    {
        V r[VLMX::kMaxResultCount];
        if (pRun->pCallback(0, nullptr, r) == 1) sSummary = r[0].GetStringValue();
    });
    oWorld.TakeLog();
    const bool bAllWritten = iPackages > 0 && std::all_of(aTourSeeds.begin(), aTourSeeds.end(), []( const Seed &s ) { return s.iCalls > 0; });
    if (!bAllWritten)
    {
        std::fprintf(stderr, "NativeCallSeeds: the case list gave %d packages (%s)\n", iPackages, sSummary.c_str());
        return 1;
    }

    std::vector<Seed> aSeeds = HandSeeds();
    aSeeds.insert(aSeeds.end(), aTourSeeds.begin(), aTourSeeds.end());
    std::string sFolder = argv[1];
    while (sFolder.size() > 1 && sFolder.back() == '/') sFolder.pop_back();
    const std::filesystem::path oFolder(sFolder);
    std::error_code oError;
    std::filesystem::remove_all(oFolder, oError);                              // seeds of an older list go
    std::filesystem::create_directories(oFolder);
    uint64_t iCalls = 0, iFolds = 0;
    for (const Seed &s : aSeeds)
    {
        std::ofstream oOut(oFolder / s.sName, std::ios::binary);
        oOut.write(reinterpret_cast<const char *>(s.b.data()), std::streamsize(s.b.size()));
        if (!oOut)
        {
            std::fprintf(stderr, "cannot write %s\n", s.sName.c_str());
            return 1;
        }
        iCalls += uint64_t(s.iCalls);
        iFolds += s.iFold;
    }
    std::ofstream oCalls(sFolder + ".calls");
    char aLine[64];
    std::snprintf(aLine, sizeof aLine, "calls %" PRIu64 " fold %016" PRIx64, iCalls, iFolds);
    oCalls << aLine << "\n";
    if (!oCalls)
    {
        std::fprintf(stderr, "cannot write %s.calls\n", sFolder.c_str());
        return 1;
    }
    std::printf("NativeCallSeeds: %zu seeds (%d packages of the case list, %d calls past a seed's room left out), %s\n",
                aSeeds.size(), iPackages, iCut, aLine);
    std::printf("NativeCallSeeds: %s\n", sSummary.c_str());
    return 0;
}
