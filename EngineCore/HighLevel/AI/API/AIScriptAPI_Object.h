#pragma once
// Package "object": names, compares and classifies objects, walks and changes their links, sets
// their activation, clipping and rendering flags, moves, turns and scales them.
//
// The operations below hold the work of each script function, for the Lua binding and the native
// one alike: objects come resolved (null: a handle that did not resolve, which every operation
// takes), numbers as floats, spaces and options as whole numbers, rotations as the quaternion the
// engine stores (ScriptAPIConversions builds it from the script's form). Every placement change
// ends by marking the bounding volumes of the object, its ancestors and descendants stale.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Object;
class Scene;
class String;

class AIScriptAPI_Object : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Object)

    // Identity
    static void         GetHashCode     ( const Object *p, char (&aOut)[16] );     // "%#.8x" of the ID; 0 unresolved
    static bool         IsEqualTo       ( const Object *a, const Object *b )    { return a == b; }
    static bool         IsKindOf        ( const Object *p, uint32_t iType );
    static bool         HasController   ( const Object *p, uint32_t iControllerType );
    static Scene       *GetScene        ( const Object *p );
    static const String *GetModelName   ( const Object *p );                        // null: none

    // Hierarchy
    static Object      *GetParent       ( const Object *p );
    static void         SetParent       ( Object *p, Object *pParent, bool bKeepGlobalTransform );
    static uint32_t     GetChildCount   ( const Object *p );
    static Object      *GetChildAt      ( const Object *p, uint32_t i );            // null past the count

    // Flags
    static void         EnableDistanceClipping( Object *p, bool b );
    static void         SetDistanceClippingThresholds( Object *p, float fIn, float fOut );
    static void         SetDistanceClippingFadeTime( Object *p, float f );
    static void         EnableDistanceActivation( Object *p, bool b );
    static void         SetDistanceActivationThresholds( Object *p, float fIn, float fOut );
    static void         EnableFrustumActivation( Object *p, bool b );
    static void         SetCanBeReflected( Object *p, bool b );
    static void         SetCanBeRefracted( Object *p, bool b );
    static void         SetCanBeOccluded( Object *p, bool b );
    static bool         CanBeReflected  ( const Object *p );                        // through the ancestors
    static bool         CanBeRefracted  ( const Object *p );
    static bool         CanBeOccluded   ( const Object *p );                        // the object's own flag
    static void         SetVisible      ( Object *p, bool b );
    static bool         IsVisible       ( const Object *p );                        // through the ancestors
    static bool         IsActive        ( const Object *p );
    static void         ForceInactive   ( Object *p, bool bForce, bool bRecursive );

    // Transform options and the joint binding
    static bool         SetTransformOption( Object *p, uint32_t iOption, bool bEnable );   // the chain rule; false when refused
    static bool         GetTransformOption( const Object *p, uint32_t iOption );
    static bool         BindTransformToParentSkeletonJoint( Object *p, const String &sJoint );
    static void         UnbindTransformFromParentSkeletonJoint( Object *p );

    // Translation (points in iSpace: 0 global, 1 parent, others local)
    static void         ResetTranslation( Object *p, uint32_t iSpace );
    static void         MatchTranslation( Object *p, const Object *pOther, uint32_t iSpace );
    static void         SetTranslation  ( Object *p, const Vector3 &v, uint32_t iSpace );
    static void         Translate       ( Object *p, const Vector3 &v, uint32_t iSpace );
    static void         TranslateTo     ( Object *p, const Vector3 &v, uint32_t iSpace, float fFactor );   // factor clamped
    static void         InterpolateTranslation( Object *p, const Vector3 &a, const Vector3 &b, uint32_t iSpace, float fFactor );

    // Rotation
    static void         ResetRotation   ( Object *p, uint32_t iSpace );
    static void         MatchRotation   ( Object *p, const Object *pOther, uint32_t iSpace );
    static void         SetRotation     ( Object *p, const Quaternion &q, uint32_t iSpace );
    static void         Rotate          ( Object *p, const Quaternion &q, uint32_t iSpace );
    static void         RotateTo        ( Object *p, const Quaternion &q, uint32_t iSpace, float fFactor );   // factor clamped
    static void         InterpolateRotation( Object *p, const Quaternion &a, const Quaternion &b, uint32_t iSpace, float fFactor );
    static void         RotateAround    ( Object *p, const Vector3 &vPivot, const Quaternion &q, uint32_t iSpace );
    static void         LookAt          ( Object *p, const Vector3 &vPoint, const Vector3 &vUp, uint32_t iSpace, float fFactor );  // factor unchanged

    // Scale (relative to the parent; stored unchanged)
    static void         SetScale        ( Object *p, const Vector3 &v );
};

}} // namespace Corvane::EngineCore
