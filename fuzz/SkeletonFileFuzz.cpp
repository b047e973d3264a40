// The skeleton file reader on hostile bytes, loaded through the resource factory from a scratch
// work folder. A skeleton that loads is taken by a skinning data, every joint is changed (relative
// values, runtime offsets, overrides, uniform-scale inheritance) and the pose recomputed; a save and
// a second load must give the same joints.
#include "ResourceSandbox.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "EngineCore/LowLevel/Graphics/GFXSkinningData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Corvane::EngineCore;

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize > (1u << 16)) return 0;
    Log::Enable(false);
    static ResourceFuzz::Sandbox oBox({ Resource::kTypeSkeleton });
    if (!oBox.IsReady() || !ResourceFuzz::WriteAll(oBox.Path(Resource::kTypeSkeleton, "F"), pData, iSize)) return 0;

    GFXSkeleton *p = static_cast<GFXSkeleton *>(oBox.oFactory.GetResource(Resource::kTypeSkeleton, String("F")));
    if (p == nullptr) return 0;
    if (p->GetJointsCount() > GFXSkeleton::kMaxJoints) std::abort();

    GFXSkinningData *d = GFXSkinningData::Create();
    d->SetSkeleton(p);
    if (d->GetJointsCount() != p->GetJointsCount()) std::abort();
    d->Lock(GFXSkinningData::kLockModeWrite);
    for (uint8_t i = 0; i < d->GetJointsCount(); ++i)
    {
        if (d->GetJointParentIndexAt(i) != 255 && d->GetJointParentIndexAt(i) >= d->GetJointsCount()) std::abort();
        const float f = float(i % 7) * 0.25f;
        d->SetJointRelativeTranslationAt(i, Vector3(f, 1.0f, -f));
        d->SetJointRelativeRotationAt(i, Quaternion(0.0f, 0.38268343f, 0.0f, 0.9238795f));
        d->SetJointRelativeScaleAt(i, Vector3(1.0f + f));
        d->SetJointRuntimeTranslationAt(i, Vector3(0.0f, f, 0.0f));
        d->SetJointRuntimeScaleAt(i, Vector3(2.0f));
        d->SetJointAbsoluteTranslationOverrideAt(i, Vector3(1.0f, 2.0f, 3.0f), 0.5f);
        d->SetJointAbsoluteRotationOverrideAt(i, Quaternion(0.0f, 0.0f, 0.0f, 1.0f), 0.25f);
        d->SetJointInheritsUniformScaleAt(i, (i & 1) != 0);
    }
    d->Unlock();
    d->Release();

    if (p->Save())
    {
        const uint8_t n = p->GetJointsCount();
        p->Release();
        p = static_cast<GFXSkeleton *>(oBox.oFactory.GetResource(Resource::kTypeSkeleton, String("F")));
        if (p == nullptr || p->GetJointsCount() != n) std::abort();
    }
    if (p) p->Release();
    return 0;
}
