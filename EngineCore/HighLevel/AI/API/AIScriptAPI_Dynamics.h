#pragma once
// Package "dynamics": the rigid body of an object through its dynamics controller: body shape and
// composite parts, mass, surface values, damping, forces, velocities, speed limits, guard box,
// simulation switches, collision bits, idling, the contacts of the last collision, and joints with
// their anchors, axes, limits, motor and suspension.
//
// The operations take the object resolved (null: a handle that did not resolve). Only the four
// create operations make a missing controller; every other one needs an existing controller and
// otherwise does nothing (getters: false or their default). Vectors cross in a space given as a
// truncated number: forces, impulses and velocities 1 parent (global without a parent), 2 local,
// any other value global; joint anchors and axes 0 global, 1 parent, any other value local.
// Joints are named by the CRC-32 of their name's text (none and "" both key 0); angles arrive in
// degrees.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class DYNController;
class Object;

class AIScriptAPI_Dynamics : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Dynamics)

    static DYNController *GetController( const Object *p );                  // null without object or controller
    static DYNController *GetOrCreateController( Object *p );                // null without object or when it cannot be made
    static uint32_t     GetJointKey     ( const char *pName );                  // null and "" give 0

    // Spaces of forces and velocities (rule A: into global space; rule B: out of it)
    static void         DirectionToGlobal( const Object &o, Vector3 &v, uint32_t iSpace );
    static void         DirectionFromGlobal( const Object &o, Vector3 &v, uint32_t iSpace );
    // Spaces of joint anchors (points) and axes (directions), into the object's local space
    static void         JointPointToLocal( const Object &o, Vector3 &v, uint32_t iSpace );
    static void         JointDirectionToLocal( const Object &o, Vector3 &v, uint32_t iSpace );

    // Body and composite parts (sizes as passed: the controller keeps their absolute values)
    static bool         GetBodyType     ( const Object *p, uint8_t &iType );    // false: no controller or no body
    static bool         CreateSphereBody( Object *p, float fRadius );
    static bool         CreateBoxBody   ( Object *p, const Vector3 &vSize );
    static bool         CreateCapsuleBody( Object *p, float fRadius, float fLength, uint8_t iAxis );
    static bool         CreateCompositeBody( Object *p );
    static bool         AddCompositeBodySphereGeometry( Object *p, float fRadius, const Vector3 &vOffset );
    static bool         AddCompositeBodyBoxGeometry( Object *p, const Vector3 &vSize, const Vector3 &vOffset );
    static bool         AddCompositeBodyCapsuleGeometry( Object *p, float fRadius, float fLength, uint8_t iAxis, const Vector3 &vOffset );
    static bool         FinalizeCompositeBody( Object *p );
    static void         DestroyBody     ( Object *p );                          // the whole controller
    static void         SetOffset       ( Object *p, const Vector3 &v );
    static Vector3      GetOffset       ( const Object *p );
    static void         SetMass         ( Object *p, float f );                 // the largest float: kinematic instead
    static float        GetMass         ( const Object *p );
    static void         SetKinematic    ( Object *p, bool b );
    static bool         IsKinematic     ( const Object *p );

    // Surface, damping, forces, velocities, limits and guard box
    static void         SetFriction     ( Object *p, float f );
    static float        GetFriction     ( const Object *p );
    static void         SetBounce       ( Object *p, float f );
    static float        GetBounce       ( const Object *p );
    static void         SetBounceThreshold( Object *p, float f );
    static float        GetBounceThreshold( const Object *p );
    static void         SetSoftness     ( Object *p, float f );
    static float        GetSoftness     ( const Object *p );
    static void         SetLinearDamping( Object *p, const Vector3 &v );        // one coefficient per global axis
    static Vector3      GetLinearDamping( const Object *p );
    static void         SetAngularDamping( Object *p, const Vector3 &v );
    static Vector3      GetAngularDamping( const Object *p );
    static void         AddForce        ( Object *p, const Vector3 &v, uint32_t iSpace );
    static void         AddTorque       ( Object *p, const Vector3 &v, uint32_t iSpace );
    static void         AddLinearImpulse( Object *p, const Vector3 &v, uint32_t iSpace );
    static void         AddAngularImpulse( Object *p, const Vector3 &v, uint32_t iSpace );
    static Vector3      GetAngularVelocity( const Object *p, uint32_t iSpace );
    static void         SetAngularVelocity( Object *p, const Vector3 &v, uint32_t iSpace );
    static Vector3      GetLinearVelocity( const Object *p, uint32_t iSpace );
    static void         SetLinearVelocity( Object *p, const Vector3 &v, uint32_t iSpace );
    static float        GetLinearSpeed  ( const Object *p );
    static void         SetAngularSpeedLimit( Object *p, float f );
    static float        GetAngularSpeedLimit( const Object *p );                 // 999 without a controller
    static void         SetLinearSpeedLimit( Object *p, float f );
    static float        GetLinearSpeedLimit( const Object *p );                  // 9999 without a controller
    static void         SetGuardBox     ( Object *p, const Vector3 &vMin, const Vector3 &vMax );

    // Switches, collision bits (0 to 15 only), idling and contacts
    static void         EnableDynamics  ( Object *p, bool b );
    static void         EnableCollisions( Object *p, bool b );
    static void         EnableRotations ( Object *p, bool b );
    static void         EnableGuardBox  ( Object *p, bool b );
    static void         EnableGravity   ( Object *p, bool b );
    static void         EnableAutoIdle  ( Object *p, bool b );
    static void         SetCollisionCategoryBit( Object *p, uint32_t iBit, bool b );
    static bool         GetCollisionCategoryBit( const Object *p, uint32_t iBit );
    static void         SetCollisionMaskBit( Object *p, uint32_t iBit, bool b );
    static bool         GetCollisionMaskBit( const Object *p, uint32_t iBit );
    static void         SetAutoIdleLinearThreshold( Object *p, float f );
    static void         SetAutoIdleAngularThreshold( Object *p, float f );
    static void         SetAutoIdleTime ( Object *p, float f );
    static void         SetIdle         ( Object *p, bool b );
    static bool         IsIdle          ( const Object *p );                    // true without a controller
    static float        GetLastCollisionTime( const Object *p );
    static uint32_t     GetLastCollisionContactCount( const Object *p );
    // False for a contact index at or past the count
    static bool         GetLastCollisionContactPositionAt( const Object *p, uint32_t i, Vector3 &v );
    static bool         GetLastCollisionContactNormalAt( const Object *p, uint32_t i, Vector3 &v );
    static Object      *GetLastCollisionContactObjectAt( const Object *p, uint32_t i );  // null also for terrain

    // Joints, by key
    static bool         CreateBallJoint ( Object *p, Object *pOther, uint32_t iKey );   // the other only with a controller
    static bool         CreateSliderJoint( Object *p, Object *pOther, uint32_t iKey );
    static bool         CreateHingeJoint( Object *p, Object *pOther, uint32_t iKey );
    static bool         CreateHinge2Joint( Object *p, Object *pOther, uint32_t iKey );  // both with controllers
    static bool         CreateUniversalJoint( Object *p, Object *pOther, uint32_t iKey );
    static void         DestroyJoint    ( Object *p, uint32_t iKey );
    static void         SetBallJointAnchor( Object *p, uint32_t iKey, const Vector3 &v, uint32_t iSpace );
    static void         SetSliderJointAxis( Object *p, uint32_t iKey, const Vector3 &v, uint32_t iSpace );
    static void         SetHingeJointAnchor( Object *p, uint32_t iKey, const Vector3 &v, uint32_t iSpace );
    static void         SetHingeJointAxis( Object *p, uint32_t iKey, const Vector3 &v, uint32_t iSpace );
    static void         SetHinge2JointAnchor( Object *p, uint32_t iKey, const Vector3 &v, uint32_t iSpace );
    static void         SetHinge2JointAxis1( Object *p, uint32_t iKey, const Vector3 &v, uint32_t iSpace );
    static void         SetHinge2JointAxis2( Object *p, uint32_t iKey, const Vector3 &v, uint32_t iSpace );
    static void         SetUniversalJointAnchor( Object *p, uint32_t iKey, const Vector3 &v, uint32_t iSpace );
    static void         SetUniversalJointAxis1( Object *p, uint32_t iKey, const Vector3 &v, uint32_t iSpace );
    static void         SetUniversalJointAxis2( Object *p, uint32_t iKey, const Vector3 &v, uint32_t iSpace );

    // Joint limits, motor and suspension (angles and the hinge-2 motor values in degrees)
    static void         SetSliderJointAxisExtensionLimitMin( Object *p, uint32_t iKey, float f );
    static void         SetSliderJointAxisExtensionLimitMax( Object *p, uint32_t iKey, float f );
    static void         SetSliderJointAxisExtensionLimitERP( Object *p, uint32_t iKey, float f );
    static void         SetSliderJointAxisExtensionLimitCFM( Object *p, uint32_t iKey, float f );
    static void         SetSliderJointAxisExtensionLimitBounce( Object *p, uint32_t iKey, float f );
    static void         SetHingeJointAxisAngleLimitMin( Object *p, uint32_t iKey, float fDegrees );
    static void         SetHingeJointAxisAngleLimitMax( Object *p, uint32_t iKey, float fDegrees );
    static void         SetHingeJointAxisAngleLimitERP( Object *p, uint32_t iKey, float f );
    static void         SetHingeJointAxisAngleLimitCFM( Object *p, uint32_t iKey, float f );
    static void         SetHinge2JointAxis1AngleLimitMin( Object *p, uint32_t iKey, float fDegrees );
    static void         SetHinge2JointAxis1AngleLimitMax( Object *p, uint32_t iKey, float fDegrees );
    static void         SetHinge2JointAxis1AngleLimitERP( Object *p, uint32_t iKey, float f );
    static void         SetHinge2JointAxis1AngleLimitCFM( Object *p, uint32_t iKey, float f );
    static void         SetHinge2JointAxis2MotorSpeedLimit( Object *p, uint32_t iKey, float fDegreesPerSecond );
    static void         SetHinge2JointAxis2MotorAcceleration( Object *p, uint32_t iKey, float fPower );  // times pi / 180
    static void         SetHinge2JointAxis1SuspensionERP( Object *p, uint32_t iKey, float f );
    static void         SetHinge2JointAxis1SuspensionCFM( Object *p, uint32_t iKey, float f );
    static void         SetUniversalJointAxis1AngleLimitMin( Object *p, uint32_t iKey, float fDegrees );
    static void         SetUniversalJointAxis1AngleLimitMax( Object *p, uint32_t iKey, float fDegrees );
    static void         SetUniversalJointAxis1AngleLimitERP( Object *p, uint32_t iKey, float f );
    static void         SetUniversalJointAxis1AngleLimitCFM( Object *p, uint32_t iKey, float f );
    static void         SetUniversalJointAxis2AngleLimitMin( Object *p, uint32_t iKey, float fDegrees );
    static void         SetUniversalJointAxis2AngleLimitMax( Object *p, uint32_t iKey, float fDegrees );
    static void         SetUniversalJointAxis2AngleLimitERP( Object *p, uint32_t iKey, float f );
    static void         SetUniversalJointAxis2AngleLimitCFM( Object *p, uint32_t iKey, float f );
};

}} // namespace Corvane::EngineCore
