#pragma once
// The pose of one skinned mesh instance: per skeleton joint the animated relative values, runtime
// offsets and overrides, and the absolute pose and bind-to-pose matrix recomputed on Unlock. Other
// skinning data may be driven by this one (controlled instances), and transforms may follow a joint.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/RefCounter.h"
#include "EngineCore/LowLevel/Core/Relocatable.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXSkeleton;
class Transform;

struct GFXSkinningJoint
{
    uint8_t     iParentIndex                = 255;                  // 255: none
    Vector3     vAbsoluteTranslation;
    Quaternion  qAbsoluteRotation;
    Vector3     vAbsoluteScale;
    Vector3     vRelativeTranslation;
    Quaternion  qRelativeRotation;
    Vector3     vRelativeScale;
    Vector3     vBlendingTranslation;
    Quaternion  qBlendingRotation;
    Vector3     vBlendingScale;
    Matrix44    mBlending;                                          // bind pose to current pose
    uint32_t    iFlags                      = 0;
    Vector3     vRuntimeTranslation;
    Quaternion  qRuntimeRotation;
    Vector3     vRuntimeScale;
    float       fTranslationOverrideWeight  = 0.0f;
    Vector3     vTranslationOverride;
    float       fRotationOverrideWeight     = 0.0f;
    Quaternion  qRotationOverride;
    Array<Transform *, 0> aBoundTransforms;                         // not counted
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::GFXSkinningJoint);

namespace Corvane { namespace EngineCore {

class GFXSkinningData : public RefCounter
{
public:
    enum LockMode : uint8_t { kLockModeNone = 0, kLockModeRead = 1, kLockModeWrite = 2 };
    using Joint = GFXSkinningJoint;

    static constexpr uint8_t  kFlagChanged              = 0x2;      // the pose changed since the last recomputation
    static constexpr uint32_t kJointComputed            = 0x2;      // in the current pass
    static constexpr uint32_t kJointInheritsUniformScale = 0x4;
    static constexpr uint32_t kJointHasBoundTransforms  = 0x8;
    static constexpr uint32_t kJointInProgress          = 0x10;     // on the recursion path of the current pass
    static constexpr uint8_t  kNoParent                 = 255;

    // Creation (for the mesh instance) and references
    static GFXSkinningData *Create( );                              // one reference; null when out of memory
    void        Release         ( ) override;

    // Skeleton and pose
    GFXSkeleton *GetSkeleton    ( ) const                           { return pSkeleton; }
    void        SetSkeleton     ( GFXSkeleton *p );                 // counted; a new skeleton resets the pose
    void        SetInitialPose  ( );                                // every joint back to the bind pose
    uint8_t     GetJointsCount  ( ) const                           { return uint8_t(aJoints.GetCount()); }
    uint8_t     GetJointParentIndexAt( uint8_t i ) const            { return aJoints[i].iParentIndex; }
    // Beware: true when the joint has NO parent (parent index 255), as callers expect.
    bool        GetJointHasParentAt( uint8_t i ) const              { return aJoints[i].iParentIndex == kNoParent; }

    // Locking: writers Lock(write), set values, Unlock (which recomputes what changed)
    bool        Lock            ( LockMode e );
    void        Unlock          ( );
    LockMode    GetLockMode     ( ) const                           { return LockMode(iLockMode); }
    bool        HasChanged      ( ) const                           { return (iFlags & kFlagChanged) != 0; }

    // Joint setters (index first; no range check)
    void        SetJointRelativeTranslationAt( uint8_t i, const Vector3 &v );
    void        SetJointRelativeRotationAt( uint8_t i, const Quaternion &q );
    void        SetJointRelativeScaleAt( uint8_t i, const Vector3 &v );
    void        SetJointRuntimeTranslationAt( uint8_t i, const Vector3 &v );
    void        SetJointRuntimeScaleAt( uint8_t i, const Vector3 &v );
    void        SetJointRuntimeRotationAt( uint8_t i, const Quaternion &q );     // stored only: the pose does not read it
    void        SetJointAbsoluteTranslationOverrideAt( uint8_t i, const Vector3 &v, float fWeight );   // changes below 1e-6 skipped
    void        SetJointAbsoluteRotationOverrideAt( uint8_t i, const Quaternion &q, float fWeight );
    void        SetJointInheritsUniformScaleAt( uint8_t i, bool b );

    // Joint getters
    const Vector3    &GetJointAbsoluteTranslationAt( uint8_t i ) const { return aJoints[i].vAbsoluteTranslation; }
    const Quaternion &GetJointAbsoluteRotationAt   ( uint8_t i ) const { return aJoints[i].qAbsoluteRotation; }
    const Vector3    &GetJointAbsoluteScaleAt      ( uint8_t i ) const { return aJoints[i].vAbsoluteScale; }
    const Vector3    &GetJointBlendingTranslationAt( uint8_t i ) const { return aJoints[i].vBlendingTranslation; }
    const Quaternion &GetJointBlendingRotationAt   ( uint8_t i ) const { return aJoints[i].qBlendingRotation; }
    const Vector3    &GetJointBlendingScaleAt      ( uint8_t i ) const { return aJoints[i].vBlendingScale; }
    const Matrix44   &GetJointBlendingMatrixAt     ( uint8_t i ) const { return aJoints[i].mBlending; }
    const Vector3    &GetJointRuntimeTranslationAt ( uint8_t i ) const { return aJoints[i].vRuntimeTranslation; }
    const Quaternion &GetJointRuntimeRotationAt    ( uint8_t i ) const { return aJoints[i].qRuntimeRotation; }
    bool        GetJointInheritsUniformScaleAt( uint8_t i ) const   { return (aJoints[i].iFlags & kJointInheritsUniformScale) != 0; }
    const Box  &GetJointsBoundingBox( ) const                       { return oJointsBoundingBox; }

    // Transforms that follow a joint in parent space (not counted)
    void        AddJointBoundTransform( uint8_t i, Transform *t );
    void        RemoveJointBoundTransform( uint8_t i, Transform *t );

    // Instances driven by this one (counted)
    void        AddControlledInstance( GFXSkinningData *p );
    void        RemoveControlledInstance( GFXSkinningData *p );
    void        RemoveAllControlledInstances( );
    uint32_t    GetControlledInstanceCount( ) const                 { return aControlledInstances.GetCount(); }
    GFXSkinningData *GetControlledInstanceAt( uint32_t i ) const      { return aControlledInstances[i]; }   // unchecked

private:
    friend class Memory;

                GFXSkinningData ( )                                 { }
               ~GFXSkinningData ( ) override;
                GFXSkinningData ( const GFXSkinningData & )         = delete;
    GFXSkinningData &operator=  ( const GFXSkinningData & )         = delete;

    void        Recompute       ( );
    void        UpdateJoint     ( uint8_t i );
    void        UpdateJointsBoundingBox( );
    void        UpdateControlledInstances( );

    uint8_t     iFlags          = 0;
    uint8_t     iLockMode       = kLockModeNone;
    bool        bDrivingControlled = false;                         // stops an A <-> B control cycle
    GFXSkeleton *pSkeleton      = nullptr;                          // counted
    Array<Joint, 0>             aJoints;
    Array<GFXSkinningData *, 0> aControlledInstances;               // counted
    Box         oJointsBoundingBox = Box(Vector3(0.0f), Vector3(0.0f));
};

}} // namespace Corvane::EngineCore
