// Evaluation and blending of the animation controller's layers: onto the owner's own transform
// (the object channel) and onto the joints of the owner's skinned mesh. Blend keys live in fixed
// arrays on the stack: nothing is allocated per frame.

#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Animation/AnimBank.h"
#include "EngineCore/HighLevel/Animation/AnimClip.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectShapeAttributes.h"
#include "EngineCore/LowLevel/Core/Math.h"
#include "EngineCore/LowLevel/Graphics/GFXMeshInstance.h"
#include "EngineCore/LowLevel/Graphics/GFXSkeleton.h"
#include "EngineCore/LowLevel/Graphics/GFXSkinningData.h"

#include <cmath>

namespace Corvane { namespace EngineCore {

namespace {

// Baked tracks (one key per frame, read by index) serve layers that move about a key frame or more
// per frame: max(dt, 1/60) x speed above 0.99.
bool UseBakedTracks( float fTime, float fSpeed )
{
    return Math::Max(fTime, 0.016666668f) * fSpeed > 0.99f;
}

// The track of a type (baked first when asked, else the regular one) read at the cursor; a constant
// track gives its one value, a failed evaluation none.
template <typename T>
bool ReadTrack( const AnimChannel *pChannel, AnimTrack::Type eType, bool bBaked, float fCursor, T &v )
{
    const AnimTrack *pTrack = pChannel->GetTrack(eType, bBaked);
    return pTrack && pTrack->GetCurve().Evaluate(fCursor, v);
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Blend formulas

Vector3 AnimController::ComputeFinalTranslation( const JointTBlendKey *k, uint32_t n )
{
    if (n == 0) return Vector3(0.0f);
    float fSum = 0.0f;
    for (uint32_t i = 0; i < n; ++i) fSum += k[i].fLevel;
    const float fInv = 1.0f / fSum;
    Vector3 r = (k[0].vTranslation * k[0].fLevel) * fInv;
    for (uint32_t i = 1; i < n; ++i) r += k[i].vTranslation * (fInv * k[i].fLevel);
    return r;
}

Vector3 AnimController::ComputeFinalTranslationFullLevels( const JointTBlendKey *k, uint32_t n )
{
    Vector3 r(0.0f);
    if (n == 0) return r;
    r = k[0].vTranslation;
    for (uint32_t i = 1; i < n; ++i) r += k[i].vTranslation;
    return r;
}

Vector3 AnimController::ComputeFinalScale( const JointSBlendKey *k, uint32_t n )
{
    if (n == 0) return Vector3(1.0f);
    float fSum = 0.0f;
    for (uint32_t i = 0; i < n; ++i) fSum += k[i].fLevel;
    const float fInv = 1.0f / fSum;
    Vector3 r = (k[0].vScale * k[0].fLevel) * fInv;
    for (uint32_t i = 1; i < n; ++i) r += k[i].vScale * (fInv * k[i].fLevel);
    return r;
}

// Each further key is slerped into the running result by its share of the level sum; the first key's
// level only enters that sum. Not renormalised, and not the even mean of the keys.
Quaternion AnimController::ComputeFinalRotation( const JointRBlendKey *k, uint32_t n )
{
    if (n == 0) return Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
    float fSum = 0.0f;
    for (uint32_t i = 0; i < n; ++i) fSum += k[i].fLevel;
    const float fInv = 1.0f / fSum;
    Quaternion r = k[0].qRotation;
    for (uint32_t i = 1; i < n; ++i)
    {
        const float t = fInv * k[i].fLevel;
        Quaternion q = k[i].qRotation;
        float d = r.x * q.x + r.y * q.y + r.z * q.z + r.w * q.w;
        if (d < 0.0f) { q.Neg(); d = -d; }
        float a, b;
        if (1.0f - d > 1e-6f)
        {
            const float fTheta = std::acos(d);
            const float fInvSin = 1.0f / std::sin(fTheta);
            a = std::sin((1.0f - t) * fTheta) * fInvSin;
            b = std::sin(t * fTheta) * fInvSin;
        }
        else { a = 1.0f - t; b = t; }
        r.Set(a * r.x + b * q.x, a * r.y + b * q.y, a * r.z + b * q.z, a * r.w + b * q.w);
    }
    return r;
}

// ------------------------------------------------------------------------------------------------
// Contributing layers: not finished, level at least 1e-6, a clip in the bank with channels. The
// clip of each (null for the others) goes to apClips; the answer is one past the last contributor.

uint32_t AnimController::CollectContributingLayers( const AnimClip **apClips ) const
{
    uint32_t iEnd = 0;
    for (uint8_t i = 0; i < kLayerCount; ++i)
    {
        const Layer &l = aLayers[i];
        apClips[i] = nullptr;
        if ((l.iFlags & kLayerPlaybackFinished) || !(l.fLevel >= 1e-6f) || pAnimBank == nullptr) continue;
        const AnimClip *pClip = pAnimBank->GetClip(l.iCurrentClip);
        if (pClip == nullptr || !pClip->HasChannels()) continue;
        apClips[i] = pClip;
        iEnd = i + 1u;
    }
    return iEnd;
}

// ------------------------------------------------------------------------------------------------
// Object channel

bool AnimController::RunOneFrame_Object( float fTime, bool )
{
    if (sObjectChannelName.IsEmpty() || pObject == nullptr) return true;
    const AnimClip *apClips[kLayerCount];
    const uint32_t iEnd = CollectContributingLayers(apClips);

    JointTBlendKey aT[kLayerCount];
    JointRBlendKey aR[kLayerCount];
    JointSBlendKey aS[kLayerCount];
    uint32_t nT = 0, nR = 0, nS = 0;
    bool bAnyChannel = false;
    const bool bIncremental = Has(kFlagObjectChannelTranslationIncremental);
    for (uint32_t i = 0; i < iEnd; ++i)
    {
        if (apClips[i] == nullptr) continue;
        const AnimChannel *pChannel = apClips[i]->GetChannel(iObjectChannelID);
        if (pChannel == nullptr || !pChannel->HasTracks()) continue;
        bAnyChannel = true;
        Layer &l = aLayers[i];
        const float w = l.fLevel;
        const bool bBaked = UseBakedTracks(fTime, l.fSpeed);
        Vector3 v;
        if (!Has(kFlagObjectChannelIgnoreTranslationTrack) && ReadTrack(pChannel, AnimTrack::kTypeTranslation, bBaked, l.fCursor, v))
        {
            if (bIncremental)
            {
                // What moved since the last evaluation, plus what the cursor's wraps owe
                aT[nT++] = { w, v - l.vLastObjectChannelTranslation + l.vObjectChannelTranslationDelta };
                l.vLastObjectChannelTranslation = v;
                l.vObjectChannelTranslationDelta = Vector3(0.0f);
            }
            else aT[nT++] = { w, v };
        }
        Quaternion q;
        if (!Has(kFlagObjectChannelIgnoreRotationTrack) && ReadTrack(pChannel, AnimTrack::kTypeRotation, bBaked, l.fCursor, q)) aR[nR++] = { w, q };
        if (!Has(kFlagObjectChannelIgnoreScaleTrack) && ReadTrack(pChannel, AnimTrack::kTypeScale, bBaked, l.fCursor, v)) aS[nS++] = { w, v };
    }
    if (!bAnyChannel) return true;

    // The setters in parent space store the local values, raise the component and stale flags and
    // invalidate every child transform.
    Transform &t = pObject->GetTransform();
    if (nT)
    {
        const Vector3 r = nT == 1 ? aT[0].vTranslation
                        : Has(kFlagObjectChannelTranslationFullLevels) ? ComputeFinalTranslationFullLevels(aT, nT) : ComputeFinalTranslation(aT, nT);
        if (bIncremental)
            t.SetTranslation(t.GetTranslation(Transform::kParentSpace) + t.GetRotation(Transform::kParentSpace).TransformVector(r), Transform::kParentSpace);
        else t.SetTranslation(r, Transform::kParentSpace);
    }
    if (nR) t.SetRotation(nR == 1 ? aR[0].qRotation : ComputeFinalRotation(aR, nR), Transform::kParentSpace);
    if (nS) t.SetScale(nS == 1 ? aS[0].vScale : ComputeFinalScale(aS, nS));
    return true;
}

// ------------------------------------------------------------------------------------------------
// Joints

bool AnimController::RunOneFrame_Joints( float fTime, bool bForce )
{
    if (pObject == nullptr) return false;
    ObjectShapeAttributes *pShape = pObject->GetShapeAttributes();
    GFXMeshInstance *pInstance = pShape ? pShape->GetMeshInstance() : nullptr;
    if (pInstance == nullptr) return false;
    // Meshes nobody has drawn for a second keep their pose
    if (!bForce && !Has(kFlagUpdateJointsEvenIfNotVisible) && pInstance->GetLastRenderingTimeDelta() > 1.0f) return false;
    GFXSkinningData *pSkinning = pInstance->GetMesh() ? pInstance->GetSkinningData() : nullptr;
    const GFXSkeleton *pSkeleton = pSkinning ? pSkinning->GetSkeleton() : nullptr;
    if (pSkeleton == nullptr) return false;

    pSkinning->Lock(GFXSkinningData::kLockModeWrite);
    const AnimClip *apClips[kLayerCount];
    const uint32_t iEnd = CollectContributingLayers(apClips);
    const bool bScale = !Has(kFlagIgnoreJointsScaleTracks);
    bool abBaked[kLayerCount];
    for (uint32_t i = 0; i < iEnd; ++i) abBaked[i] = UseBakedTracks(fTime, aLayers[i].fSpeed);

    // The skinning data holds one record per joint of its skeleton; the smaller count guards a
    // skeleton edited after the records were made.
    const uint8_t nJoints = pSkeleton->GetJointsCount() < pSkinning->GetJointsCount() ? pSkeleton->GetJointsCount() : pSkinning->GetJointsCount();
    for (uint8_t j = 0; j < nJoints && iEnd; ++j)
    {
        const uint32_t iKey = pSkeleton->GetJointAt(j);
        const Vector3 &vBindT = pSkeleton->GetJointRelativeTranslationAt(j);
        const Quaternion &qBindR = pSkeleton->GetJointRelativeRotationAt(j);
        const Vector3 &vBindS = pSkeleton->GetJointRelativeScaleAt(j);

        JointTBlendKey aT[kLayerCount], aTOffsets[kLayerCount];
        JointRBlendKey aR[kLayerCount];
        JointSBlendKey aS[kLayerCount], aSOffsets[kLayerCount];
        uint32_t nT = 0, nR = 0, nS = 0, nTO = 0, nSO = 0;
        bool bContributed = false;
        for (uint32_t i = 0; i < iEnd; ++i)
        {
            if (apClips[i] == nullptr) continue;
            const Layer &l = aLayers[i];
            // A joint the clip does not animate: skipped, or held at its bind pose
            const AnimChannel *pChannel = apClips[i]->GetChannel(iKey);
            if (pChannel == nullptr && (l.iFlags & kLayerIgnoreNotAnimatedChannels)) continue;
            bContributed = true;
            const float w = l.fLevel;
            const bool bAdditive = l.iBlendMode == kPlaybackBlendModeAdditive;

            Vector3 v;
            if (pChannel && ReadTrack(pChannel, AnimTrack::kTypeTranslation, abBaked[i], l.fCursor, v))
            {
                if (l.fSkeletonScale != 1.0f) v *= l.fSkeletonScale;
            }
            else v = vBindT;
            if (bAdditive) aTOffsets[nTO++] = { w, v - vBindT };
            else aT[nT++] = { w, v };

            if (!bAdditive)
            {
                Quaternion q;
                if (!(pChannel && ReadTrack(pChannel, AnimTrack::kTypeRotation, abBaked[i], l.fCursor, q))) q = qBindR;
                aR[nR++] = { w, q };
            }

            if (bScale)
            {
                if (!(pChannel && ReadTrack(pChannel, AnimTrack::kTypeScale, abBaked[i], l.fCursor, v))) v = vBindS;
                if (bAdditive) aSOffsets[nSO++] = { w, v - vBindS };
                else aS[nS++] = { w, v };
            }
        }
        if (!bContributed) continue;

        Vector3 vT = nT == 0 ? vBindT : nT == 1 ? aT[0].vTranslation : ComputeFinalTranslation(aT, nT);
        const Quaternion qR = nR == 0 ? qBindR : nR == 1 ? aR[0].qRotation : ComputeFinalRotation(aR, nR);
        Vector3 vS = nS == 0 ? vBindS : nS == 1 ? aS[0].vScale : ComputeFinalScale(aS, nS);
        for (uint32_t k = 0; k < nTO; ++k) vT += aTOffsets[k].vTranslation * aTOffsets[k].fLevel;
        for (uint32_t k = 0; k < nSO; ++k) vS += aSOffsets[k].vScale * aSOffsets[k].fLevel;
        pSkinning->SetJointRelativeTranslationAt(j, vT);
        pSkinning->SetJointRelativeRotationAt(j, qR);
        pSkinning->SetJointRelativeScaleAt(j, vS);
    }
    pSkinning->Unlock();
    pObject->InvalidateBoundingVolumes(false);
    return true;
}

}} // namespace Corvane::EngineCore
