// Unlock of a 100-joint chain with every joint changed, beside the named baseline: the same 100
// transforms composed directly (quaternion to Matrix44, multiply) in one loop.
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "EngineCore/LowLevel/Graphics/GFXSkinningData.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

// Compares the engine's skinning update with bare matrix composition on the same pose. MakeChain
// builds a skeleton in which each joint hangs from the one before, and Turn gives both loops the
// same angles. The engine case writes all rotations between Lock and Unlock and then reads the
// last joint's matrix, while the baseline carries a running parent matrix down the chain.
constexpr int kJoints = 100;

// Adds all joints first and links them in a second pass, so each parent key already exists when it
// is used. Joint 0 gets no parent and is the root. The caller releases the result.
GFXSkeleton *MakeChain( )
{
    GFXSkeleton *p = nullptr;
    GFXSkeleton::Create(&p);
    std::vector<uint32_t> aKeys;
    for (int i = 0; i < kJoints; ++i)
    {
        const String sName(("Joint" + std::to_string(i)).c_str());
        p->AddEmptyJoint(sName);
        aKeys.push_back(GFXSkeleton::ComputeJointKey(sName));
    }
    for (int i = 1; i < kJoints; ++i)
    {
        uint8_t k = 0;
        // The index is looked up by key, not assumed to equal the order of adding.
        p->GetJointIndex(aKeys[i], k);
        p->SetJointParent(k, aKeys[i - 1]);
        p->SetJointRelativeTranslationAt(k, Vector3(0.0f, 0.1f, 0.0f));
    }
    p->ComputeAbsoluteValues();
    return p;
}

Quaternion Turn( float f ) { Quaternion q; q.SetAxisAngle(Vector3(0.2f, 1.0f, 0.1f), f); return q; }

} // namespace

static void BM_Skinning_UnlockChain100( benchmark::State &oState )
{
    Log::Enable(false);
    GFXSkeleton *s = MakeChain();
    GFXSkinningData *d = GFXSkinningData::Create();
    d->SetSkeleton(s);
    float f = 0.0f;
    for (auto _ : oState)
    {
        // A new angle each iteration makes every joint differ from its last value, so Unlock has a
        // whole chain to update.
        f += 0.001f;
        d->Lock(GFXSkinningData::kLockModeWrite);
        for (uint8_t i = 0; i < kJoints; ++i) d->SetJointRelativeRotationAt(i, Turn(f + 0.01f * i));
        d->Unlock();
        benchmark::DoNotOptimize(d->GetJointBlendingMatrixAt(kJoints - 1));
    }
    oState.SetItemsProcessed(oState.iterations() * kJoints);
    d->Release();
    s->Release();
    Log::Enable(true);
}
BENCHMARK(BM_Skinning_UnlockChain100);

static void BM_Skinning_Baseline_ComposeMatrices100( benchmark::State &oState )
{
    std::vector<Matrix44> aGlobal(kJoints);
    float f = 0.0f;
    for (auto _ : oState)
    {
        f += 0.001f;
        Matrix44 mParent;
        mParent.SetIdentity();
        for (int i = 0; i < kJoints; ++i)
        {
            Matrix44 mLocal;
            mLocal.CreateTransfo(Vector3(0.0f, 0.1f, 0.0f), Turn(f + 0.01f * i));
            // The parent stands on the left, so joint 2 becomes L0 * L1 * L2; the identity start
            // makes the root's global equal its local.
            aGlobal[i] = mParent * mLocal;
            mParent = aGlobal[i];
        }
        benchmark::DoNotOptimize(aGlobal[kJoints - 1]);
    }
    oState.SetItemsProcessed(oState.iterations() * kJoints);
}
BENCHMARK(BM_Skinning_Baseline_ComposeMatrices100);
