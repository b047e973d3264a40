#pragma once
// The skeleton of skinned meshes (resource type 11): joints keyed by the CRC-32 of their name, kept
// in ascending key order; a joint's index is its position there (one byte, 255 meaning none). Each
// joint holds its bind pose relative to its parent and the absolute pose derived on loading.

#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/Relocatable.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

// One joint's bind pose: relative to its parent as stored, absolute as derived.
struct GFXSkeletonJoint
{
    Vector3     vRelativeTranslation    = Vector3(0.0f);
    Quaternion  qRelativeRotation       = Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
    Quaternion  qRelativeOrientation    = Quaternion(0.0f, 0.0f, 0.0f, 1.0f);   // bind rotation = orientation x rotation
    Vector3     vRelativeScale          = Vector3(1.0f);
    Vector3     vAbsoluteTranslation    = Vector3(0.0f);
    Quaternion  qAbsoluteRotation       = Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
    Vector3     vAbsoluteScale          = Vector3(1.0f);
    uint32_t    iParentKey              = 0xFFFFFFFFu;
    String      sName;                                              // empty for files before version 3
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::GFXSkeletonJoint);

namespace Corvane { namespace EngineCore {

class GFXSkeleton : public Resource
{
public:
    static constexpr uint8_t  kFileVersion  = 3;
    static constexpr uint32_t kNoJoint      = 0xFFFFFFFFu;          // parent key of a root
    static constexpr uint32_t kMaxJoints    = 255;                  // indices are one byte; 255 means none

    using Joint = GFXSkeletonJoint;

    // Creation (by the resource factory) and references
    static bool     Create              ( GFXSkeleton **ppOut );    // false, logged, when out of memory
    void            Release             ( ) override;

    // Joint lookup
    uint8_t         GetJointsCount      ( ) const                   { return uint8_t(aJoints.GetCount()); }
    bool            GetJointIndex       ( uint32_t iKey, uint8_t &iIndex ) const;       // index untouched when absent
    bool            GetJointIndex       ( const String &sName, uint8_t &iIndex ) const;
    uint32_t        GetJointAt          ( uint8_t i ) const         { return *aJoints.GetKeyAt(i); }
    const String   &GetJointNameAt      ( uint8_t i ) const         { return aJoints.GetAt(i)->sName; }
    uint32_t        GetJointParentAt    ( uint8_t i ) const         { return aJoints.GetAt(i)->iParentKey; }
    static uint32_t ComputeJointKey     ( const String &sName );    // CRC-32 of the characters, from 0

    // Joint values (no range check; no absolute value is recomputed)
    const Vector3    &GetJointRelativeTranslationAt ( uint8_t i ) const { return aJoints.GetAt(i)->vRelativeTranslation; }
    const Quaternion &GetJointRelativeRotationAt    ( uint8_t i ) const { return aJoints.GetAt(i)->qRelativeRotation; }
    const Quaternion &GetJointRelativeOrientationAt ( uint8_t i ) const { return aJoints.GetAt(i)->qRelativeOrientation; }
    const Vector3    &GetJointRelativeScaleAt       ( uint8_t i ) const { return aJoints.GetAt(i)->vRelativeScale; }
    const Vector3    &GetJointAbsoluteTranslationAt ( uint8_t i ) const { return aJoints.GetAt(i)->vAbsoluteTranslation; }
    const Quaternion &GetJointAbsoluteRotationAt    ( uint8_t i ) const { return aJoints.GetAt(i)->qAbsoluteRotation; }
    const Vector3    &GetJointAbsoluteScaleAt       ( uint8_t i ) const { return aJoints.GetAt(i)->vAbsoluteScale; }
    void            SetJointRelativeTranslationAt   ( uint8_t i, const Vector3 &v )    { aJoints.GetAt(i)->vRelativeTranslation = v; }
    void            SetJointRelativeRotationAt      ( uint8_t i, const Quaternion &q ) { aJoints.GetAt(i)->qRelativeRotation = q; }
    void            SetJointRelativeOrientationAt   ( uint8_t i, const Quaternion &q ) { aJoints.GetAt(i)->qRelativeOrientation = q; }
    void            SetJointRelativeScaleAt         ( uint8_t i, const Vector3 &v )    { aJoints.GetAt(i)->vRelativeScale = v; }
    void            SetJointAbsoluteTranslationAt   ( uint8_t i, const Vector3 &v )    { aJoints.GetAt(i)->vAbsoluteTranslation = v; }
    void            SetJointAbsoluteRotationAt      ( uint8_t i, const Quaternion &q ) { aJoints.GetAt(i)->qAbsoluteRotation = q; }
    void            SetJointAbsoluteScaleAt         ( uint8_t i, const Vector3 &v )    { aJoints.GetAt(i)->vAbsoluteScale = v; }
    void            SetJointParent      ( uint8_t i, uint32_t iParentKey )      { aJoints.GetAt(i)->iParentKey = iParentKey; }
    void            SetJointParent      ( uint8_t i, const String &sParentName ) { SetJointParent(i, ComputeJointKey(sParentName)); }

    // Building: false for a key already present or a 256th joint
    bool            AddEmptyJoint       ( const String &sName );
    uint32_t        GetFlags            ( ) const                   { return iSkeletonFlags; }
    void            ComputeAbsoluteValues( );                       // the bind pose in skeleton space

    // File
    bool            Load                ( ) override;
    bool            Reload              ( ) override                { return Load(); }
    bool            Save                ( ) override;
    bool            LoadFromFile        ( File &oFile );            // header and body, from an open file
    bool            SaveToFile          ( File &oFile ) const;      // body only, after the header

protected:
                    GFXSkeleton         ( );                        // type 11, count 1, savable
                   ~GFXSkeleton         ( ) override;

private:
    friend class Memory;

    uint32_t        iSkeletonFlags      = 0;                        // kept from the file, not interpreted
    IntegerHashTable<Joint, kMemDefault> aJoints;                   // by key, ascending
};

}} // namespace Corvane::EngineCore
