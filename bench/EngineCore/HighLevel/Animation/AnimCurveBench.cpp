// Evaluating a 100-key translation curve at random frames: keyed (bisection and lerp over the
// packed keys) and baked (one key per frame, by index), beside the baseline of std::upper_bound and
// a lerp over a plain array of the same keys. The baked curve comes from a clip loaded as the
// player loads it.
#include "EngineCore/HighLevel/Animation/AnimClip.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Times AnimCurve::Evaluate in two states against a hand-written search. KeyValue is the one
// source of key values: it feeds the curve built in memory, the clip bytes written to a scratch
// folder and the plain array, so the three benchmarks evaluate the same keys. RandomFrames gives
// each of them the same frames. All setup is done before the timed loops, which just step through
// those frames. The baked run also points the Kernel singleton at a local factory and has to
// detach it before returning.
constexpr uint32_t kKeys = 100;
constexpr uint32_t kStep = 7;                                       // frames between keys
// Must stay a power of two: the loops wrap their index with & (kSamples - 1), so index 4096
// becomes 0 again.
constexpr uint32_t kSamples = 4096;

struct PlainKey { float fFrame; float v[3]; };

std::vector<float> RandomFrames( )
{
    std::mt19937 oRandom(1234);
    // The last key is at frame 99 * 7 = 693, so the frames fall between the first and last key.
    std::uniform_real_distribution<float> oFrames(0.0f, float((kKeys - 1) * kStep));
    std::vector<float> a(kSamples);
    for (float &f : a) f = oFrames(oRandom);
    return a;
}

// Key 5, for example, is (5, 25 % 17 = 8, -2.5).
Vector3 KeyValue( uint32_t i ) { return Vector3(float(i), float(i * i % 17), -float(i) * 0.5f); }

AnimCurve KeyedCurve( )
{
    AnimCurve c;
    c.SetKeyType(AnimCurve::kKeyTypeVector3);
    for (uint32_t i = 0; i < kKeys; ++i) c.AddKey(i * kStep, KeyValue(i));
    return c;
}

// A clip file with one channel holding the curve above as its translation track
std::string ClipFile( )
{
    std::string s;
    auto U8  = [&]( uint8_t v )  { s.push_back(char(v)); };
    // Low byte first whatever the host's byte order: 1605 (0x645) is written as 45 06 00 00.
    auto U32 = [&]( uint32_t v ) { for (int k = 0; k < 4; ++k) s.push_back(char(v >> (8 * k))); };
    auto F32 = [&]( float f )    { uint32_t u; std::memcpy(&u, &f, 4); U32(u); };
    U32(3); s += "NcX"; U8(5);
    U32(1); U32(1); U32(1); s += "A";
    // Each section size counts the bytes after itself: here 17 + 100 * 16 = 1617, and 1605 for the
    // curve section below. A key takes 16 bytes, a frame and three floats, so a change of key
    // layout must change these sums too.
    U32(4 + 4 + 4 + 1 + 4 + kKeys * 16);                            // channel section
    U32(1); U32(1);
    U32(1 + 4 + kKeys * 16); U8(1); U32(kKeys * 16);                // curve section
    for (uint32_t i = 0; i < kKeys; ++i)
    {
        const Vector3 v = KeyValue(i);
        U32(i * kStep); F32(v.x); F32(v.y); F32(v.z);
    }
    return s;
}

} // namespace

static void BM_AnimCurve_EvaluateKeyed( benchmark::State &oState )
{
    const AnimCurve c = KeyedCurve();
    const std::vector<float> aFrames = RandomFrames();
    uint32_t i = 0;
    Vector3 v;
    for (auto _ : oState)
    {
        c.Evaluate(aFrames[i++ & (kSamples - 1)], v);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_AnimCurve_EvaluateKeyed);

static void BM_AnimCurve_EvaluateBaked( benchmark::State &oState )
{
    // Loaded as the player loads clips, from a scratch work folder
    char aRoot[] = "/tmp/velmo-animbench-XXXXXX";
    // mkdtemp writes the final name into aRoot, which is why it is a writable array and not a
    // pointer to a literal.
    if (!mkdtemp(aRoot)) { oState.SkipWithError("no scratch folder"); return; }
    ResourceFactory oFactory;
    std::filesystem::create_directories(std::string(aRoot) + "/Resources/AnimClips");
    if (FILE *f = std::fopen((std::string(aRoot) + "/Resources/AnimClips/Bench.ani").c_str(), "wb"))
    {
        const std::string s = ClipFile();
        std::fwrite(s.data(), 1, s.size(), f);
        std::fclose(f);
    }
    Kernel *k = Kernel::GetInstance();
    k->pResourceFactory = &oFactory;
    k->SetWorkPath(String(aRoot));
    k->eMode = Kernel::kModeClient;
    AnimClip *p = static_cast<AnimClip *>(oFactory.GetResource(Resource::kTypeAnimClip, String("Bench")));
    const AnimTrack *pTrack = p ? p->GetChannelAt(0)->GetTrack(AnimTrack::kTypeTranslation, true) : nullptr;
    // Without this check a curve left keyed would be timed under the baked name. The error path
    // still runs the cleanup below.
    if (pTrack == nullptr || !pTrack->GetCurve().IsBaked()) oState.SkipWithError("clip not baked");
    else
    {
        const AnimCurve &c = pTrack->GetCurve();
        const std::vector<float> aFrames = RandomFrames();
        uint32_t i = 0;
        Vector3 v;
        for (auto _ : oState)
        {
            c.Evaluate(aFrames[i++ & (kSamples - 1)], v);
            benchmark::DoNotOptimize(v);
        }
    }
    // The clip is released while its factory is alive, and the Kernel's pointer is cleared before
    // oFactory goes out of scope.
    if (p) p->Release();
    k->pResourceFactory = nullptr;
    std::error_code e;
    std::filesystem::remove_all(aRoot, e);
}
BENCHMARK(BM_AnimCurve_EvaluateBaked);

static void BM_Baseline_UpperBoundLerp( benchmark::State &oState )
{
    std::vector<PlainKey> aKeys(kKeys);
    for (uint32_t i = 0; i < kKeys; ++i)
    {
        const Vector3 v = KeyValue(i);
        aKeys[i] = { float(i * kStep), { v.x, v.y, v.z } };
    }
    const std::vector<float> aFrames = RandomFrames();
    uint32_t i = 0;
    float r[3];
    for (auto _ : oState)
    {
        const float x = aFrames[i++ & (kSamples - 1)];
        // Finds the first key after x. For x = 10 that is the key at 14, so a is the key at 7 and
        // t = 3 / 7.
        auto it = std::upper_bound(aKeys.begin(), aKeys.end(), x, []( float f, const PlainKey &k ) { return f < k.fFrame; });
        if (it == aKeys.begin()) std::memcpy(r, it->v, 12);
        else if (it == aKeys.end()) std::memcpy(r, aKeys.back().v, 12);
        else
        {
            const PlainKey &a = *(it - 1), &b = *it;
            const float t = (x - a.fFrame) / (b.fFrame - a.fFrame);
            for (int c = 0; c < 3; ++c) r[c] = a.v[c] + (b.v[c] - a.v[c]) * t;
        }
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_Baseline_UpperBoundLerp);
