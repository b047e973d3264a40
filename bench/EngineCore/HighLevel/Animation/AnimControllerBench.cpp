// One character: a 60-joint chain skinned by four default layers, each playing its own clip whose
// channels hold keyed translation, rotation and scale tracks (30 key frames per second at 60 frames
// per second, so the keyed tracks are read). The controller's frame (layer and channel look-ups,
// blend keys, weighted means, sequential slerps, writing the pose, unlocking the skinning data,
// moving the cursors) stands beside two baselines over pre-resolved curves: the same curve
// evaluations and the same number of lerps and slerps into a plain array, and the same again
// writing the pose into the skinning data and unlocking it.
#include "EngineCore/HighLevel/Animation/AnimBank.h"
#include "EngineCore/HighLevel/Animation/AnimClip.h"
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXMesh.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "EngineCore/LowLevel/Graphics/GFXSkinningData.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Measures one animation frame of a character through AnimController and through two hand-written
// blends of the same clips. Each benchmark builds its own Character before its timed loop, which
// starts the kernel, makes the skeleton, mesh, clips and controller, and stores pointers to every
// curve. The controller benchmark uses only RunOneFrame, while the baselines pass the stored
// curves and their own cursors to BaselineFrame. Levels, speed and starting cursors must agree
// between the Character and the baselines, or the loops would no longer do comparable work.
constexpr uint8_t  kJoints = 60;
constexpr uint32_t kLayers = 4;
constexpr uint32_t kKeys = 12;                                      // per track, 5 frames apart
// The levels add up to 1, so normalising them in BaselineFrame leaves them practically unchanged.
constexpr float    kLevels[kLayers] = { 0.4f, 0.3f, 0.2f, 0.1f };
constexpr float    kDt = 1.0f / 60.0f;

struct Character
{
    Object     *pObject     = nullptr;
    AnimBank   *pBank       = nullptr;
    // Borrowed from the object's mesh instance: the destructor does not release it, and it must
    // not be used after pObject is gone.
    GFXSkinningData *pSkinning = nullptr;
    GFXSkeleton *pSkeleton  = nullptr;
    // Pre-resolved curves for the baselines: [layer][joint]
    const AnimCurve *aT[kLayers][kJoints] = { };
    // The curve pointers are borrowed from tracks of clips in pBank, so they are good only while
    // the bank keeps those clips and their tracks stay in place.
    const AnimCurve *aR[kLayers][kJoints] = { };
    const AnimCurve *aS[kLayers][kJoints] = { };

    Character( )
    {
        Log::Enable(false);
        // The kernel is one shared instance, started here and shut down in the destructor. Two
        // Characters alive at once would share it, and the first to be destroyed would shut it
        // down under the other.
        Kernel::GetInstance()->Init(Kernel::kModeClient);
        GFXSkeleton::Create(&pSkeleton);
        char aName[8];
        for (uint8_t j = 0; j < kJoints; ++j)
        {
            // A name such as "j07" takes four bytes with its terminator, so eight are enough for
            // any uint8_t index.
            std::snprintf(aName, sizeof aName, "j%02u", unsigned(j));
            pSkeleton->AddEmptyJoint(String(aName));
        }
        // A chain: each joint hangs from the one added before it
        for (uint8_t j = 1; j < kJoints; ++j)
        {
            char aParent[8];
            std::snprintf(aParent, sizeof aParent, "j%02u", unsigned(j - 1));
            std::snprintf(aName, sizeof aName, "j%02u", unsigned(j));
            uint8_t i = 0;
            // Parents are set in a second pass, when every name already exists. The index is
            // looked up by name rather than assumed from the order of adding; j = 7 puts "j07"
            // under "j06", and "j00" stays the root.
            if (pSkeleton->GetJointIndex(String(aName), i)) pSkeleton->SetJointParent(i, String(aParent));
        }
        GFXMesh *pMesh = nullptr;
        GFXMesh::Create(&pMesh);
        pMesh->SetSkeleton(pSkeleton);
        pObject = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeShape, 0);
        pObject->GetShapeAttributes()->CreateMeshInstance(pMesh);
        // Gives up the constructor's own reference; from here on the mesh is reached through the
        // object's mesh instance.
        pMesh->Release();
        pSkinning = pObject->GetShapeAttributes()->GetMeshInstance()->GetSkinningData();

        AnimBank::Create(&pBank);
        for (uint32_t l = 0; l < kLayers; ++l)
        {
            AnimClip *c = nullptr;
            AnimClip::Create(&c);
            for (uint8_t j = 0; j < kJoints; ++j)
            {
                // The channel key comes from the skeleton, not from the loop counter. The curve
                // lookup further down asks for the same key, so the two must stay alike.
                const uint32_t iKey = pSkeleton->GetJointAt(j);
                c->AddChannel(iKey, String());
                AnimChannel *ch = c->GetChannel(iKey);
                for (AnimTrack::Type e : { AnimTrack::kTypeTranslation, AnimTrack::kTypeRotation, AnimTrack::kTypeScale })
                {
                    ch->AddTrack(e);
                    AnimCurve &oCurve = ch->GetTrack(e)->GetCurve();
                    oCurve.SetKeyType(e == AnimTrack::kTypeRotation ? AnimCurve::kKeyTypeQuaternion : AnimCurve::kKeyTypeVector3);
                    for (uint32_t k = 0; k < kKeys; ++k)
                    {
                        // Shifts the values by key, layer and joint, so that neighbouring keys and
                        // layers differ and there is something to blend. For k = 2, l = 1, j = 3,
                        // f is 0.6: translation (0.6, -0.6, 0.3), scale 1.06, and a rotation by
                        // 0.6 about (1, 1, 0).
                        const float f = float(k + l + j) * 0.1f;
                        if (e == AnimTrack::kTypeRotation)
                        {
                            Quaternion q;
                            // The fixed x of 1 keeps the axis from being zero, even for layer 0
                            // and joints where j % 3 is 0.
                            q.SetAxisAngle(Vector3(1.0f, float(l), float(j % 3)), f);
                            oCurve.AddKey(k * 5, q);
                        }
                        else oCurve.AddKey(k * 5, e == AnimTrack::kTypeScale ? Vector3(1.0f + f * 0.1f) : Vector3(f, -f, 0.5f * f));
                    }
                }
            }
            // Called once all the tracks have their keys, which lie at frames 0, 5 and so on up to
            // 55.
            c->ComputeKeyFrameRange();
            // Clips are stored under 1 to 4 while layers count from 0, so layer l plays clip l +
            // 1. The curve lookup and ChangeClip both rely on this offset.
            pBank->SetClip(l + 1, c);
            c->Release();
        }
        for (uint32_t l = 0; l < kLayers; ++l)
            for (uint8_t j = 0; j < kJoints; ++j)
            {
                const AnimChannel *ch = pBank->GetClip(l + 1)->GetChannel(pSkeleton->GetJointAt(j));
                aT[l][j] = &ch->GetTrack(AnimTrack::kTypeTranslation, false)->GetCurve();
                aR[l][j] = &ch->GetTrack(AnimTrack::kTypeRotation, false)->GetCurve();
                aS[l][j] = &ch->GetTrack(AnimTrack::kTypeScale, false)->GetCurve();
            }

        pObject->CreateAnimController();
        AnimController *a = pObject->GetAnimController();
        a->SetAnimBank(pBank);
        for (uint8_t l = 0; l < kLayers; ++l)
        {
            a->ChangeClip(l, l + 1);
            a->ChangePlaybackLevel(l, kLevels[l]);
            // At 30 key frames per second, a step of 1/60 second moves the cursor by half a key
            // frame.
            a->ChangePlaybackSpeed(l, 30.0f);
            // Starts the layers at 3.25, 4.25, 5.25 and 6.25, the values the baselines repeat in
            // aCursors. They fall between keys, so the first frame has to interpolate.
            a->SetPlaybackCursor(l, 3.25f + float(l));
        }
    }
    ~Character( )
    {
        // The object goes first, then the bank and skeleton it was set up with, and the kernel
        // last, since the others were made while it was running.
        if (pObject) pObject->Release();
        if (pBank) pBank->Release();
        if (pSkeleton) pSkeleton->Release();
        Kernel::GetInstance()->Shutdown();
    }
};

// BaselineFrame fills this by position, so the order translation, rotation, scale has to be kept.
struct Pose { Vector3 t; Quaternion r; Vector3 s; };

// The blend of one frame over pre-resolved curves: per joint four evaluations of each track, the
// weighted means of translation and scale, three slerps for the rotation
void BaselineFrame( const Character &c, const float *aCursors, Pose *aOut )
{
    float fSum = 0.0f;
    for (float w : kLevels) fSum += w;
    const float fInv = 1.0f / fSum;
    for (uint8_t j = 0; j < kJoints; ++j)
    {
        Vector3 vT(0.0f), vS(0.0f), v;
        Quaternion r, q;
        for (uint32_t l = 0; l < kLayers; ++l)
        {
            // The share of this layer in the means: its level divided by the sum of all levels.
            const float w = kLevels[l] * fInv;
            c.aT[l][j]->Evaluate(aCursors[l], v);
            vT += v * w;
            c.aS[l][j]->Evaluate(aCursors[l], v);
            vS += v * w;
            c.aR[l][j]->Evaluate(aCursors[l], q);
            if (l == 0) r = q;
            else { Quaternion p = r; r.Slerp(p, q, w); }
        }
        aOut[j] = { vT, r, vS };
    }
}

} // namespace

static void BM_AnimController_FourLayers60Joints( benchmark::State &oState )
{
    // Built outside the timed loop, but again on each run of this function, and the library may
    // run it several times while it settles on an iteration count.
    Character c;
    AnimController *a = c.pObject->GetAnimController();
    for (auto _ : oState)
    {
        a->RunOneFrame(kDt, nullptr, true);
        // Reading the last joint back from the skinning data makes the frame's result count as
        // used.
        benchmark::DoNotOptimize(c.pSkinning->GetJointAbsoluteTranslationAt(kJoints - 1));
    }
}
BENCHMARK(BM_AnimController_FourLayers60Joints);

static void BM_Baseline_BlendPlainArray( benchmark::State &oState )
{
    // Only the curves are read here; the full Character is built so that they hold the same keys
    // as in the other two benchmarks.
    Character c;
    float aCursors[kLayers] = { 3.25f, 4.25f, 5.25f, 6.25f };
    Pose aPose[kJoints];
    for (auto _ : oState)
    {
        BaselineFrame(c, aCursors, aPose);
        benchmark::DoNotOptimize(aPose);
        // Moves each cursor by 0.5 and returns it to 0 at the last key, frame 55. The overshoot is
        // dropped: 54.75 would become 55.25 and so goes to 0, not 0.25.
        for (float &f : aCursors) f = f + kDt * 30.0f >= 55.0f ? 0.0f : f + kDt * 30.0f;
    }
}
BENCHMARK(BM_Baseline_BlendPlainArray);

static void BM_Baseline_BlendIntoSkinningData( benchmark::State &oState )
{
    Character c;
    float aCursors[kLayers] = { 3.25f, 4.25f, 5.25f, 6.25f };
    Pose aPose[kJoints];
    for (auto _ : oState)
    {
        BaselineFrame(c, aCursors, aPose);
        // The pose is written between Lock and Unlock, and the absolute translation is read only
        // after Unlock, so the cost of unlocking falls inside the timed loop.
        c.pSkinning->Lock(GFXSkinningData::kLockModeWrite);
        for (uint8_t j = 0; j < kJoints; ++j)
        {
            c.pSkinning->SetJointRelativeTranslationAt(j, aPose[j].t);
            c.pSkinning->SetJointRelativeRotationAt(j, aPose[j].r);
            c.pSkinning->SetJointRelativeScaleAt(j, aPose[j].s);
        }
        c.pSkinning->Unlock();
        benchmark::DoNotOptimize(c.pSkinning->GetJointAbsoluteTranslationAt(kJoints - 1));
        // The same advance and wrap as in the plain array baseline; the two must stay equal for
        // their difference to show only the cost of writing the pose and unlocking.
        for (float &f : aCursors) f = f + kDt * 30.0f >= 55.0f ? 0.0f : f + kDt * 30.0f;
    }
}
BENCHMARK(BM_Baseline_BlendIntoSkinningData);
