/*
 * Keeps a full description of one rigid body in plain fields, apart from the ODE body and joints
 * that are built from it and can be thrown away and rebuilt. Scripts and the object work on the
 * description through the public setters, which need no built body. The private step methods
 * belong to SceneDynamicsManager, a friend, and the pending mask is the link between the two
 * sides. Shapes, composite parts and joints store their numbers in shared float fields, so the
 * type beside them decides what each number means. Choose the owner first, then the body, then its
 * joints.
 */
#pragma once
// Makes its object a rigid body of the scene's dynamics world: one body of a chosen shape (sphere,
// box, capsule or a composite of parts), joints to other objects or to the world, collision
// filtering, forces, velocities, damping and automatic idling. Every setter records the value and
// sets its bit in the pending-change mask, which the dynamics step consumes when it pushes the
// values into the physics engine. The object creates and destroys it; the scene's dynamics manager
// drives it around each fixed simulation step (create the body and joints, push the changes, apply
// the step forces, read the step back, place the object between the last two steps).
//
// Every value handed to the physics engine is first made safe for it: masses and sizes are limited
// to a small positive minimum, zero axes and quaternions never reach it, and non-finite values
// from scripts or files are refused by the setters (the previous value stays).

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/BitField.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceRef.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cmath>
#include <cstdint>

// Naming the ODE structures without including their header is enough for pointers, and it keeps
// files that include this one free of ODE's headers and of its choice of float or double.
struct dMass;
struct dxBody;
struct dxJoint;
struct dxSpace;
struct dxWorld;

namespace Corvane { namespace EngineCore {

class File;
class Object;
class SceneDynamicsManager;

class DYNController
{
public:
    // The same values serve as the type of a composite's parts, where the Add functions use
    // sphere, box and capsule.
    enum BodyType : uint8_t  { kBodyTypeNone = 0, kBodyTypeSphere = 1, kBodyTypeBox = 2, kBodyTypeCapsule = 3, kBodyTypeComposite = 4 };
    // Selects how the seventeen floats of a Joint are read.
    enum JointType : uint8_t { kJointTypeNone = 0, kJointTypeBall = 1, kJointTypeHinge = 2, kJointTypeHinge2 = 3, kJointTypeSlider = 4, kJointTypeUniversal = 5 };
    // Stored as a float in the third size component of a capsule and cast back by the getters;
    // such small whole numbers survive the trip exactly.
    enum Axis : uint8_t      { kAxisX = 0, kAxisY = 1, kAxisZ = 2 };

    // Pending-change mask
    static constexpr uint32_t kPendingMass                  = 0x1;
    // One bit per value, so changes made between two steps add up: friction and bounce together
    // add 0xA to the mask.
    static constexpr uint32_t kPendingFriction              = 0x2;
    static constexpr uint32_t kPendingSoftness              = 0x4;
    static constexpr uint32_t kPendingBounce                = 0x8;
    static constexpr uint32_t kPendingBounceThreshold       = 0x10;
    static constexpr uint32_t kPendingLinearDamping         = 0x20;
    static constexpr uint32_t kPendingAngularDamping        = 0x40;
    static constexpr uint32_t kPendingLinearVelocityLimit   = 0x80;
    static constexpr uint32_t kPendingLinearVelocity        = 0x100;
    static constexpr uint32_t kPendingAngularVelocityLimit  = 0x200;
    static constexpr uint32_t kPendingAngularVelocity       = 0x400;
    // The guard box has two bits: this one for its bounds, and kPendingUseGuardBox for switching
    // it on or off.
    static constexpr uint32_t kPendingGuardBox              = 0x800;
    static constexpr uint32_t kPendingDynamics              = 0x1000;
    static constexpr uint32_t kPendingCollisions            = 0x2000;
    static constexpr uint32_t kPendingRotations             = 0x4000;
    static constexpr uint32_t kPendingUseGuardBox           = 0x8000;
    static constexpr uint32_t kPendingGravity               = 0x10000;
    static constexpr uint32_t kPendingAutoIdle              = 0x20000;
    static constexpr uint32_t kPendingAutoIdleLinearThreshold  = 0x40000;
    static constexpr uint32_t kPendingAutoIdleAngularThreshold = 0x80000;
    static constexpr uint32_t kPendingAutoIdleTime          = 0x100000;
    static constexpr uint32_t kPendingIdle                  = 0x200000;
    static constexpr uint32_t kPendingKinematic             = 0x400000;
    static constexpr uint32_t kPendingTransform             = 0x800000;    // the object moved
    // Shared by the collision category and the collision mask, so a change of either marks both.
    static constexpr uint32_t kPendingCollisionFilter       = 0x1000000;
    // Raised by the functions that choose a simple shape and by FinalizeCompositeBody;
    // CreateCompositeBody alone does not raise it.
    static constexpr uint32_t kPendingNewBody               = 0x2000000;
    static constexpr uint32_t kPendingNewJoint              = 0x4000000;
    // 0xFFFFFFFF without 0x2000000 and 0x4000000. A new controller thus has its default values
    // marked for pushing, but no body or joint to create.
    static constexpr uint32_t kPendingDefault               = 0xF9FFFFFFu; // all but the two creations

    // State flags
    static constexpr uint16_t kStateDynamics                = 0x2;
    // State bits and pending bits are separate numberings: collisions are 0x4 here and 0x2000 in
    // the pending mask. SetState takes one of each, so the two must not be swapped.
    static constexpr uint16_t kStateCollisions              = 0x4;
    static constexpr uint16_t kStateRotations               = 0x8;
    static constexpr uint16_t kStateGuardBox                = 0x10;
    static constexpr uint16_t kStateGravity                 = 0x20;
    static constexpr uint16_t kStateAutoIdle                = 0x40;
    static constexpr uint16_t kStateIdle                    = 0x80;
    static constexpr uint16_t kStateKinematic               = 0x100;

    // One part of a composite body; sizes are absolute values (capsule: radius, length, axis)
    struct Geom
    {
        uint16_t    iValue          = 0;                            // stored with the part, no other role
        // A BodyType value; it decides how vSize is read.
        uint8_t     iType           = kBodyTypeNone;
        uint8_t     iReserved       = 0;
        // A sphere has its radius in x and zeros after it, a box uses all three components.
        Vector3     vSize           = Vector3(0.0f, 0.0f, 0.0f);
        Vector3     vOffset         = Vector3(0.0f, 0.0f, 0.0f);    // relative to the body
    };

    // One joint: seventeen parameters laid out by type, positions and axes in the owner's space
    static constexpr uint32_t kJointParameterCount = 17;
    // The layouts fit exactly: hinge2 and universal joints use three vectors and eight values, 9 +
    // 8 = 17. A hinge uses 10 slots, a slider 8 and a ball joint 3. A new parameter for either of
    // the largest types needs a larger count.
    struct Joint
    {
        uint8_t     iType           = kJointTypeNone;
        uint8_t     iChanged        = 0;                            // rebuilt in the physics engine when set
        uint8_t     aReserved[2]    = { 0, 0 };
        // Not owned: removing the joint leaves the other object alone.
        Object     *pOtherObject    = nullptr;                      // null joins the body to the world
        // Owned by the entry; RemoveJoint destroys it together with the entry.
        dxJoint    *pJoint          = nullptr;                      // null until built
        // Starts at zero, so slots that a type does not use stay 0.
        float       afParameters[kJointParameterCount] = { };
        // Vector 2 is slots 6, 7 and 8. The index is not checked, and whether the slots hold a
        // vector at all depends on iType.
        Vector3     GetVector       ( uint32_t i ) const            { return Vector3(afParameters[3 * i], afParameters[3 * i + 1], afParameters[3 * i + 2]); }
    };

    // One contact of the body with another object (null for terrain)
    struct Contact
    {
        Vector3     vPosition       = Vector3(0.0f, 0.0f, 0.0f);    // global
        Vector3     vNormal         = Vector3(0.0f, 0.0f, 0.0f);
        Object     *pOtherObject    = nullptr;
    };

    // Lifetime
                DYNController   ( );                                // allocates the mass record
    // Virtual because the class has an overridable method and a derived controller may be deleted
    // through this type.
    virtual    ~DYNController   ( );                                // destroys the body, frees the mass record
                // A copy would hold the same body and mass pointers, and both destructors would
                // free them. Copy takes a source controller instead.
                DYNController   ( const DYNController & )           = delete;
    DYNController &operator=    ( const DYNController & )           = delete;

    Object     *GetObject       ( ) const                           { return pObject; }
    // Stores the pointer and marks nothing. Set it before adding joints: their anchors and axes
    // are converted with the owner's transform at creation, and without an owner global
    // coordinates are stored unconverted.
    void        SetObject       ( Object *p )                       { pObject = p; }     // the owner
    uint32_t    GetPendingChanges( ) const                          { return iPendingChanges; }
    // Tells of a request, not of a finished body: it is true from the Create call on, while
    // GetODEBody can still return null.
    bool        HasNewlyCreatedBody( ) const                        { return (iPendingChanges & kPendingNewBody) != 0; }
    bool        HasNewlyCreatedJoint( ) const                       { return (iPendingChanges & kPendingNewJoint) != 0; }
    uint16_t    GetStateFlags   ( ) const                           { return iStateFlags; }
    // Stops at 255, so that value means 255 or more.
    uint8_t     GetSkippedFrameCount( ) const                       { return iSkippedFrames; }

    // State flags (each setter marks its pending bit)
    bool        UseDynamics     ( ) const                           { return HasState(kStateDynamics); }
    // Marks its bit even when the value is the same, unlike SetKinematic.
    void        EnableDynamics  ( bool b )                          { SetState(kStateDynamics, b, kPendingDynamics); }
    bool        UseCollisions   ( ) const                           { return HasState(kStateCollisions); }
    void        EnableCollisions( bool b )                          { SetState(kStateCollisions, b, kPendingCollisions); }
    bool        UseRotations    ( ) const                           { return HasState(kStateRotations); }
    void        EnableRotations ( bool b )                          { SetState(kStateRotations, b, kPendingRotations); }
    bool        UseGuardBox     ( ) const                           { return HasState(kStateGuardBox); }
    void        EnableGuardBox  ( bool b )                          { SetState(kStateGuardBox, b, kPendingUseGuardBox); }
    bool        UseGravity      ( ) const                           { return HasState(kStateGravity); }
    void        EnableGravity   ( bool b )                          { SetState(kStateGravity, b, kPendingGravity); }
    bool        UseAutoIdle     ( ) const                           { return HasState(kStateAutoIdle); }
    void        EnableAutoIdle  ( bool b )                          { SetState(kStateAutoIdle, b, kPendingAutoIdle); }
    bool        IsIdle          ( ) const                           { return HasState(kStateIdle); }
    void        SetIdle         ( bool b )                          { SetState(kStateIdle, b, kPendingIdle); }
    bool        IsKinematic     ( ) const                           { return HasState(kStateKinematic); }
    void        SetKinematic    ( bool b );                         // marks only a change

    // Collision filter and idling
    BitField16  GetCollisionCategory( ) const                       { return oCollisionCategory; }
    // Marks the bit that SetCollisionMask also uses.
    void        SetCollisionCategory( BitField16 o )                { oCollisionCategory = o; iPendingChanges |= kPendingCollisionFilter; }
    BitField16  GetCollisionMask( ) const                           { return oCollisionMask; }
    void        SetCollisionMask( BitField16 o )                    { oCollisionMask = o; iPendingChanges |= kPendingCollisionFilter; }
    float       GetAutoIdleLinearThreshold( ) const                 { return fAutoIdleLinearThreshold; }
    // A value that is not finite changes neither the threshold nor the mask. Negative values are
    // stored as given, unlike those of the material setters.
    void        SetAutoIdleLinearThreshold( float f )               { if (IsFinite(f)) { fAutoIdleLinearThreshold = f; iPendingChanges |= kPendingAutoIdleLinearThreshold; } }
    float       GetAutoIdleAngularThreshold( ) const                { return fAutoIdleAngularThreshold; }
    void        SetAutoIdleAngularThreshold( float f )              { if (IsFinite(f)) { fAutoIdleAngularThreshold = f; iPendingChanges |= kPendingAutoIdleAngularThreshold; } }
    float       GetAutoIdleTime ( ) const                           { return fAutoIdleTime; }
    void        SetAutoIdleTime ( float f )                         { if (IsFinite(f)) { fAutoIdleTime = f; iPendingChanges |= kPendingAutoIdleTime; } }

    // Material and mass (negative values become 0)
    float       GetMass         ( ) const                           { return fMass; }
    void        SetMass         ( float f );                        // the largest float makes the body kinematic instead
    float       GetFriction     ( ) const                           { return fFriction; }
    // The finite test has to come before NotNegative, which lets not a number through.
    // SetFriction(-2) stores 0 and marks the change.
    void        SetFriction     ( float f )                         { if (IsFinite(f)) { fFriction = NotNegative(f); iPendingChanges |= kPendingFriction; } }
    float       GetSoftness     ( ) const                           { return fSoftness; }
    void        SetSoftness     ( float f )                         { if (IsFinite(f)) { fSoftness = NotNegative(f); iPendingChanges |= kPendingSoftness; } }
    float       GetBounce       ( ) const                           { return fBounce; }
    void        SetBounce       ( float f )                         { if (IsFinite(f)) { fBounce = NotNegative(f); iPendingChanges |= kPendingBounce; } }
    float       GetBounceThreshold( ) const                         { return fBounceThreshold; }
    void        SetBounceThreshold( float f )                       { if (IsFinite(f)) { fBounceThreshold = NotNegative(f); iPendingChanges |= kPendingBounceThreshold; } }
    const Vector3 &GetLinearDamping( ) const                        { return vLinearDamping; }
    // All or nothing: one component that is not finite refuses the whole call. Otherwise each is
    // limited by itself, so (0.1, -1, 0.2) is stored as (0.1, 0, 0.2).
    void        SetLinearDamping( float x, float y, float z )       { if (IsFinite(Vector3(x, y, z))) { vLinearDamping.Set(NotNegative(x), NotNegative(y), NotNegative(z)); iPendingChanges |= kPendingLinearDamping; } }
    const Vector3 &GetAngularDamping( ) const                       { return vAngularDamping; }
    void        SetAngularDamping( float x, float y, float z )      { if (IsFinite(Vector3(x, y, z))) { vAngularDamping.Set(NotNegative(x), NotNegative(y), NotNegative(z)); iPendingChanges |= kPendingAngularDamping; } }

    // Velocities, limits, guard box and offset
    const Vector3 &GetLinearVelocity( ) const                       { return vLinearVelocity; }
    // Negative components are directions here, so they are kept.
    void        SetLinearVelocity( const Vector3 &v )               { if (IsFinite(v)) { vLinearVelocity = v; iPendingChanges |= kPendingLinearVelocity; } }
    const Vector3 &GetAngularVelocity( ) const                      { return vAngularVelocity; }
    void        SetAngularVelocity( const Vector3 &v )              { if (IsFinite(v)) { vAngularVelocity = v; iPendingChanges |= kPendingAngularVelocity; } }
    float       GetLinearVelocityLimit( ) const                     { return fLinearVelocityLimit; }
    // Refuses only not a number: positive infinity is accepted as a limit, while the angular limit
    // has to be finite. Negative infinity becomes 0.
    void        SetLinearVelocityLimit( float f )                   { if (!std::isnan(f)) { fLinearVelocityLimit = NotNegative(f); iPendingChanges |= kPendingLinearVelocityLimit; } }
    float       GetAngularVelocityLimit( ) const                    { return fAngularVelocityLimit; }
    void        SetAngularVelocityLimit( float f )                  { if (IsFinite(f)) { fAngularVelocityLimit = NotNegative(f); iPendingChanges |= kPendingAngularVelocityLimit; } }
    const Box  &GetGuardBox     ( ) const                           { return oGuardBox; }
    // Both corners have to be finite, or the old box stays whole; a half-updated box is not
    // possible.
    void        SetGuardBox     ( const Box &o )                    { if (IsFinite(o.min) && IsFinite(o.max)) { oGuardBox = o; iPendingChanges |= kPendingGuardBox; } }
    const Vector3 &GetBodyOffset( ) const                           { return vBodyOffset; }
    // There is no pending bit for the offset, so this call leaves the mask as it was.
    void        SetBodyOffset   ( const Vector3 &v )                { if (IsFinite(v)) vBodyOffset = v; }

    // Forces: summed until the step takes them, no pending bit
    void        AddPonctualForce( const Vector3 &v )                { if (IsFinite(v)) vPonctualForce += v; }
    // Adds to the total and cannot replace it: two calls with (0, 10, 0) leave (0, 20, 0).
    void        AddPonctualTorque( const Vector3 &v )               { if (IsFinite(v)) vPonctualTorque += v; }
    // Kept in a sum of its own, apart from the punctual one; adding the opposite vector takes a
    // force out again.
    void        AddConstantForce( const Vector3 &v )                { if (IsFinite(v)) vConstantForce += v; }
    void        AddConstantTorque( const Vector3 &v )               { if (IsFinite(v)) vConstantTorque += v; }
    const Vector3 &GetPonctualForce( ) const                        { return vPonctualForce; }
    const Vector3 &GetPonctualTorque( ) const                       { return vPonctualTorque; }
    const Vector3 &GetConstantForce( ) const                        { return vConstantForce; }
    const Vector3 &GetConstantTorque( ) const                       { return vConstantTorque; }

    // Body (sizes stored as absolute values)
    uint8_t     GetBodyType     ( ) const                           { return iBodyType; }
    // This and the four getters below read the same vector without checking the type, so ask
    // GetBodyType first: on a box, GetSphereBodyRadius returns its x size.
    const Vector3 &GetBoxBodySize( ) const                          { return vBodySize; }
    float       GetSphereBodyRadius( ) const                        { return vBodySize.x; }
    float       GetCapsuleBodyRadius( ) const                       { return vBodySize.x; }
    float       GetCapsuleBodyLength( ) const                       { return vBodySize.y; }
    Axis        GetCapsuleBodyAxis( ) const                         { return Axis(uint8_t(vBodySize.z)); }
    // Replaces the earlier body along with its joints, so joints have to be created again after a
    // change of shape.
    void        CreateSphereBody( float fRadius );
    void        CreateBoxBody   ( const Vector3 &vSize );
    void        CreateCapsuleBody( float fRadius, float fLength, uint8_t iAxis );
    // Order for a composite: this call, one Add call per part, then FinalizeCompositeBody. Before
    // this call the Add functions return false and store nothing.
    void        CreateCompositeBody( );
    bool        AddCompositeBodySphereGeom( const Vector3 &vOffset, float fRadius );
    bool        AddCompositeBodyBoxGeom( const Vector3 &vOffset, const Vector3 &vSize );
    bool        AddCompositeBodyCapsuleGeom( const Vector3 &vOffset, float fRadius, float fLength, uint8_t iAxis );
    bool        FinalizeCompositeBody( );                           // false unless composite with a part
    void        DestroyBody     ( );                                // joints, parts and the built body go; the type stays

    // Composite parts (the index is not checked)
    uint32_t    GetCompositeBodyGeomCount( ) const                  { return aGeoms.GetCount(); }
    uint8_t     GetCompositeBodyGeomTypeAt( uint32_t i ) const      { return aGeoms[i].iType; }
    const Vector3 &GetCompositeBodyGeomOffsetAt( uint32_t i ) const { return aGeoms[i].vOffset; }
    // The size getters do not look at the part's type; GetCompositeBodyGeomTypeAt tells which of
    // them applies.
    const Vector3 &GetCompositeBodyBoxGeomSizeAt( uint32_t i ) const { return aGeoms[i].vSize; }
    float       GetCompositeBodySphereGeomRadiusAt( uint32_t i ) const  { return aGeoms[i].vSize.x; }
    float       GetCompositeBodyCapsuleGeomRadiusAt( uint32_t i ) const { return aGeoms[i].vSize.x; }
    float       GetCompositeBodyCapsuleGeomLengthAt( uint32_t i ) const { return aGeoms[i].vSize.y; }
    Axis        GetCompositeBodyCapsuleGeomAxisAt( uint32_t i ) const   { return Axis(uint8_t(aGeoms[i].vSize.z)); }

    // Joints: false without a body or when the identifier is in use
    bool        CreateBallJoint     ( uint32_t iID, Object *pOther );
    bool        CreateHingeJoint    ( uint32_t iID, Object *pOther );
    bool        CreateHinge2Joint   ( uint32_t iID, Object *pOther );
    bool        CreateSliderJoint   ( uint32_t iID, Object *pOther );
    bool        CreateUniversalJoint( uint32_t iID, Object *pOther );
    // An unknown identifier is ignored.
    void        RemoveJoint         ( uint32_t iID );
    void        RemoveAllJoints     ( );
    uint32_t    GetJointCount       ( ) const                       { return oJoints.GetCount(); }
    // Points to the table's own entry, so it must not be used once that joint is removed.
    const Joint *GetJoint           ( uint32_t iID ) const          { return oJoints.Get(iID); }    // null when absent
    // Takes a position in the table, not a joint identifier; removing a joint can change the
    // positions of others.
    const Joint &GetJointAt         ( uint32_t i ) const            { return *oJoints.GetAt(i); }   // not checked
    uint8_t     GetJointTypeAt      ( uint32_t i ) const            { return GetJointAt(i).iType; }
    Object     *GetJointOtherObjectAt( uint32_t i ) const           { return GetJointAt(i).pOtherObject; }
    // The typed getters do not check the joint's type. Vector 0 is the anchor of a ball joint but
    // the axis of a slider, so look at GetJointTypeAt first.
    Vector3     GetBallJointAnchorAt( uint32_t i ) const            { return GetJointAt(i).GetVector(0); }
    Vector3     GetSliderJointAxisAt( uint32_t i ) const            { return GetJointAt(i).GetVector(0); }
    Vector3     GetHingeJointAnchorAt( uint32_t i ) const           { return GetJointAt(i).GetVector(0); }
    // Vector 1, slots 3 to 5: the anchor comes first in the types that have both an anchor and an
    // axis.
    Vector3     GetHingeJointAxisAt ( uint32_t i ) const            { return GetJointAt(i).GetVector(1); }
    Vector3     GetHinge2JointAnchorAt( uint32_t i ) const          { return GetJointAt(i).GetVector(0); }
    Vector3     GetHinge2JointAxis1At( uint32_t i ) const           { return GetJointAt(i).GetVector(1); }
    Vector3     GetHinge2JointAxis2At( uint32_t i ) const           { return GetJointAt(i).GetVector(2); }
    Vector3     GetUniversalJointAnchorAt( uint32_t i ) const       { return GetJointAt(i).GetVector(0); }
    Vector3     GetUniversalJointAxis1At( uint32_t i ) const        { return GetJointAt(i).GetVector(1); }
    Vector3     GetUniversalJointAxis2At( uint32_t i ) const        { return GetJointAt(i).GetVector(2); }

    // Joint angle limits, radians clamped to [-pi, pi]; only on a joint of the matching type
    void        SetHingeJointAxisAngleLimitMin      ( uint32_t iID, float f );
    // An unknown identifier or a joint of another type is ignored without a sign to the caller.
    // Infinity is stored as pi, so the unlimited state that a new joint starts with cannot be set
    // again through these functions.
    void        SetHingeJointAxisAngleLimitMax      ( uint32_t iID, float f );
    void        SetHinge2JointAxis1AngleLimitMin    ( uint32_t iID, float f );
    void        SetHinge2JointAxis1AngleLimitMax    ( uint32_t iID, float f );
    void        SetUniversalJointAxis1AngleLimitMin ( uint32_t iID, float f );
    void        SetUniversalJointAxis1AngleLimitMax ( uint32_t iID, float f );
    void        SetUniversalJointAxis2AngleLimitMin ( uint32_t iID, float f );
    void        SetUniversalJointAxis2AngleLimitMax ( uint32_t iID, float f );

    // The other joint parameters: anchors and axes in the owner's local space; ERP, CFM and bounce
    // limited to [0, 1]; motor power not below 0. Each marks the joint changed.
    void        SetBallJointAnchor                  ( uint32_t iID, const Vector3 &v );
    void        SetHingeJointAnchor                 ( uint32_t iID, const Vector3 &v );
    void        SetHingeJointAxis                   ( uint32_t iID, const Vector3 &v );
    void        SetHingeJointAxisAngleLimitERP      ( uint32_t iID, float f );
    void        SetHingeJointAxisAngleLimitCFM      ( uint32_t iID, float f );
    void        SetHinge2JointAnchor                ( uint32_t iID, const Vector3 &v );
    void        SetHinge2JointAxis1                 ( uint32_t iID, const Vector3 &v );
    void        SetHinge2JointAxis2                 ( uint32_t iID, const Vector3 &v );
    void        SetHinge2JointAxis1AngleLimitERP    ( uint32_t iID, float f );
    void        SetHinge2JointAxis1AngleLimitCFM    ( uint32_t iID, float f );
    void        SetHinge2JointAxis1SuspensionERP    ( uint32_t iID, float f );
    void        SetHinge2JointAxis1SuspensionCFM    ( uint32_t iID, float f );
    void        SetHinge2JointAxis2MotorTargetSpeed ( uint32_t iID, float f );
    void        SetHinge2JointAxis2MotorPower       ( uint32_t iID, float f );
    void        SetSliderJointAxis                  ( uint32_t iID, const Vector3 &v );
    void        SetSliderJointAxisExtensionLimitMin ( uint32_t iID, float f );
    void        SetSliderJointAxisExtensionLimitMax ( uint32_t iID, float f );
    void        SetSliderJointAxisExtensionLimitERP ( uint32_t iID, float f );
    void        SetSliderJointAxisExtensionLimitCFM ( uint32_t iID, float f );
    void        SetSliderJointAxisExtensionLimitBounce( uint32_t iID, float f );
    void        SetUniversalJointAnchor             ( uint32_t iID, const Vector3 &v );
    void        SetUniversalJointAxis1              ( uint32_t iID, const Vector3 &v );
    void        SetUniversalJointAxis2              ( uint32_t iID, const Vector3 &v );
    void        SetUniversalJointAxis1AngleLimitERP ( uint32_t iID, float f );
    void        SetUniversalJointAxis1AngleLimitCFM ( uint32_t iID, float f );
    void        SetUniversalJointAxis2AngleLimitERP ( uint32_t iID, float f );
    void        SetUniversalJointAxis2AngleLimitCFM ( uint32_t iID, float f );

    // Contacts, filled by the dynamics world
    uint32_t    GetLastCollisionContactCount( ) const               { return aLastCollisionContacts.GetCount(); }
    // Unlike the joint and part getters this one checks the index and returns null past the end,
    // so a caller can loop until null.
    const Contact *GetLastCollisionContactAt( uint32_t i ) const    { return i < aLastCollisionContacts.GetCount() ? &aLastCollisionContacts[i] : nullptr; }
    float       GetLastCollisionTime( ) const                       { return fLastCollisionTime; }

    // Behaviour the object calls
    virtual void OnObjectUpdate ( );                               // the body follows the moved object
    bool        Reinit          ( );
    bool        Copy            ( const DYNController *pSource );
    bool        Load            ( File &oFile, uint8_t iVersion );  // the dynamics section of the object record
    bool        Save            ( File &oFile ) const;
    // Null before the step has built the body and again after DestroyBody, so callers have to test
    // it and should not keep it across a change of shape.
    dxBody     *GetODEBody      ( ) const                           { return pBody; }

private:
    // The step methods below are private, so the manager needs this to call them.
    friend class SceneDynamicsManager;
    friend struct DYNControllerTestAccess;
    // Comparing not a number with 0 is false, so it comes back unchanged; callers have to filter
    // it out first.
    static float NotNegative    ( float f )                         { return f < 0.0f ? 0.0f : f; }
    static bool IsFinite        ( float f )                         { return std::isfinite(f); }
    static bool IsFinite        ( const Vector3 &v )                { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    // Driven by the scene's dynamics manager, in this order within a frame that has steps
    bool        CreateODEBody   ( dxWorld *pWorld, dxSpace *pSpace );
    bool        CreateODEJoints ( dxWorld *pWorld, dxSpace *pSpace );
    void        UpdateBeforeODE ( float fFrameTime );
    void        StepBeforeODE   ( float fStep );
    void        StepAfterODE    ( float fStep );
    void        UpdateAfterODE  ( float fAlpha );
    // Counts up to 255 and stays there; without the test the byte would wrap to 0 and a long pause
    // would look like none.
    void        OnSkipODE       ( )                                 { if (iSkippedFrames < 255) ++iSkippedFrames; }

    // The flags choose how much of the description goes with the ODE body. With both false the
    // joint entries and the parts stay; the public overload passes true for both.
    void        DestroyBody     ( bool bRemoveJoints, bool bClearParts );
    void        UpdateODETransform( bool bForce );              // forced: placed even where it seems unmoved
    void        ComputeNextStepTransform( );
    void        ComputeCurrentTransform( float fAlpha );
    // Returned by value because it is a sum, not a stored field.
    Vector3     GetBodyOrigin   ( ) const;                          // body offset (plus centre of mass) in object space
    void        ApplyODEMass    ( );                                // the mass record to the body, then the inverse-mass rule
    void        PushJointParameters( );
    void        RefreshHinge2Axes( );
    void        SetJointVector  ( uint32_t iID, uint8_t iType, uint32_t iVector, const Vector3 &v );
    bool        HasState        ( uint16_t i ) const                { return (iStateFlags & i) != 0; }
    void        SetState        ( uint16_t i, bool b, uint32_t iPending );
    bool        AddGeom         ( uint8_t iType, const Vector3 &vOffset, const Vector3 &vSize );
    // Returns null when no body is chosen, the identifier is taken or the table cannot grow; the
    // Create functions turn that into false.
    Joint      *NewJoint        ( uint32_t iID, uint8_t iType, Object *pOther );
    // The slot number is not checked against the seventeen, so callers pass the constants of the
    // matching type.
    void        SetJointParameter( uint32_t iID, uint8_t iType, uint32_t iParameter, float f );
    Vector3     ToLocalPoint    ( const Vector3 &v ) const;
    Vector3     ToLocalDirection( const Vector3 &v ) const;

    // The owner, not owned in return; the local-space conversions allow it to be null.
    Object     *pObject         = nullptr;
    // Starts nearly full so that a first body receives the defaults below even when no setter was
    // ever called.
    uint32_t    iPendingChanges = kPendingDefault;                  // consumed by the dynamics step
    // 0x8 and 0x20 give 0x28: dynamics and collisions stay off until they are enabled.
    uint16_t    iStateFlags     = kStateRotations | kStateGravity;
    // While this is none, joints are refused.
    uint8_t     iBodyType       = kBodyTypeNone;
    uint8_t     iSkippedFrames  = 0;                                // frames without a step, kept by the world
    BitField16  oCollisionCategory = BitField16(1);
    BitField16  oCollisionMask  = BitField16(1);
    float       fAutoIdleLinearThreshold = 0.01f;
    float       fAutoIdleAngularThreshold = 0.01f;
    float       fAutoIdleTime   = 0.1f;
    float       fMass           = 75.0f;
    float       fFriction       = 1.0f;
    float       fSoftness       = 0.00001f;
    float       fBounce         = 0.0f;
    float       fBounceThreshold = 0.0f;
    Vector3     vLinearDamping  = Vector3(0.01f, 0.01f, 0.01f);
    Vector3     vAngularDamping = Vector3(0.01f, 0.01f, 0.01f);
    // The starting size does not count as a body: the Create functions compare the type as well,
    // so CreateBoxBody with (1, 1, 1) on a new controller still makes its request.
    Vector3     vBodySize       = Vector3(1.0f, 1.0f, 1.0f);
    Vector3     vPonctualForce  = Vector3(0.0f, 0.0f, 0.0f);
    Vector3     vPonctualTorque = Vector3(0.0f, 0.0f, 0.0f);
    Vector3     vConstantForce  = Vector3(0.0f, 0.0f, 0.0f);
    Vector3     vConstantTorque = Vector3(0.0f, 0.0f, 0.0f);
    Vector3     vLinearVelocity = Vector3(0.0f, 0.0f, 0.0f);
    Vector3     vAngularVelocity = Vector3(0.0f, 0.0f, 0.0f);
    float       fLinearVelocityLimit = 9999.0f;
    float       fAngularVelocityLimit = 999.0f;
    // Placements of the last steps, from which the object's pose between steps is computed
    Quaternion  qPreviousStepRotation = Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
    // Together with the rotation above, the older end of the interval between two steps; the
    // next-step pair below is the newer end.
    Vector3     vPreviousStepTranslation = Vector3(0.0f, 0.0f, 0.0f);
    Quaternion  qNextStepRotation = Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
    Vector3     vNextStepTranslation = Vector3(0.0f, 0.0f, 0.0f);
    // The pose between those two ends, kept apart so that working it out does not disturb them.
    Quaternion  qCurrentRotation = Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
    Vector3     vCurrentTranslation = Vector3(0.0f, 0.0f, 0.0f);
    Box         oGuardBox       = Box(Vector3(-9999.0f), Vector3(9999.0f));
    Vector3     vBodyOffset     = Vector3(0.0f, 0.0f, 0.0f);
    // Keyed by the caller's identifier, which has to be unique within this controller. Entries own
    // their ODE joints, so they must leave through RemoveJoint or RemoveAllJoints.
    IntegerHashTable<Joint, kMemDynamics> oJoints;
    // Filled for composite bodies only; a simple shape is described by iBodyType and vBodySize
    // alone.
    Array<Geom, kMemDynamics> aGeoms;
    // Belongs to the parts: DestroyBody sets it back to zero when it clears them.
    Vector3     vCenterOfMassOffset = Vector3(0.0f, 0.0f, 0.0f);
    // Separate from the list below, which is the one the public contact getters read.
    Array<Contact, kMemDynamics> aStepContacts;
    Array<Contact, kMemDynamics> aLastCollisionContacts;
    float       fLastCollisionTime = 0.0f;
    // Owned. The geoms are not stored anywhere else here; DestroyBody finds them through this
    // handle, so it must not be cleared before they are freed.
    dxBody     *pBody           = nullptr;                          // built by the dynamics step
    // Allocated in the constructor and kept until the destructor, so it outlives any body that is
    // rebuilt. It is null if that allocation failed.
    dMass      *pMass           = nullptr;                          // the physics engine's own record
};

}} // namespace Corvane::EngineCore
