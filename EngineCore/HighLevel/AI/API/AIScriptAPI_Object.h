#pragma once
// Package "object": names, compares and classifies objects, walks and changes their links, sets
// their activation, clipping and rendering flags, moves, turns and scales them, gives them AI
// models, variables, events and banks, and answers placement and bounding-volume queries.
//
// The operations below hold the work of each script function, for the Lua binding and the native
// one alike: objects come resolved (null: a handle that did not resolve, which every operation
// takes), numbers as floats, spaces and options as whole numbers, rotations as the quaternion the
// engine stores (ScriptAPIConversions builds it from the script's form). Every placement change
// ends by marking the bounding volumes of the object, its ancestors and descendants stale.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/Sphere.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class AIVariable;
class Object;
class Scene;
class ScriptEventArguments;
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

    // Native only: references kept across AI calls as raw addresses. Only the address of a live
    // object of the object pool counts; any other address reads as no object.
    static Object      *GetReference    ( Object *p );                              // p with a reference added
    static Object      *ObjectFromReference( const void *pAddress );                // null unless a live pool object
    static void         ReleaseReference( const void *pAddress );                   // drops the reference; others ignored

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

    // Events to the object's AI model (a null model or event name sends nothing); the model name
    // is cut after its last "/"
    static constexpr uint32_t kMaxImmediateValues = 64;             // further values are dropped with a warning
    static void         SendEvent       ( const Object *p, const char *pModel, const char *pEvent, const ScriptEventArguments &a );
    static void         PostEvent       ( const Object *p, float fDelay, const char *pModel, const char *pEvent, const ScriptEventArguments &a );
    static void         SendEventImmediate( const Object *p, const char *pModel, const char *pEvent, const ScriptEventArguments &a );

    // AI models: added by resource name (completed against the running model's namespaces when it
    // has some), removed by exact resource name, found by Lua name
    static bool         AddAIModel      ( Object *p, const String &sModel );
    static void         RemoveAIModel   ( Object *p, const String &sModel );
    static uint32_t     GetAIModelCount ( const Object *p );
    static const String *GetAIModelNameAt( const Object *p, uint32_t i );         // null: none
    static bool         HasAIModel      ( const Object *p, const String &sModel );
    static bool         HasAIEventHandler( const Object *p, const String &sModel, const String &sHandler );
    static AIVariable  *GetAIVariable   ( const Object *p, const String &sModel, const String &sVariable );  // null: none
    static const char  *GetAIState      ( const Object *p, const String &sModel );  // null: none
    static void         SetReceivesCustomAIEventsWhenInactive( Object *p, bool b );
    static bool         GetReceivesCustomAIEventsWhenInactive( const Object *p );

    // Banks: an empty name removes the controller (true); a name not found too (false)
    static bool         SetSoundBank    ( Object *p, const String &sBank );
    static bool         SetAnimBank     ( Object *p, const String &sBank );

    // Placement queries (iSpace: 0 global, 1 parent, others local); false: unresolved
    static bool         GetTranslation  ( const Object *p, uint32_t iSpace, Vector3 &v );        // inline below
    static bool         GetRotation     ( const Object *p, uint32_t iSpace, Quaternion &q );   // the stored rotation
    static bool         GetScale        ( const Object *p, Vector3 &v );
    static bool         GetAxis         ( const Object *p, uint32_t iAxis, uint32_t iSpace, Vector3 &v );  // 0 X, 1 Y, 2 Z
    static bool         GetDistanceToObject( const Object *p, const Object *pOther, float &f );
    // Bounding volumes, brought up to date first
    static bool         GetBoundingSphere( Object *p, Sphere &s );
    static bool         GetBoundingBox  ( Object *p, Box &b );
    // Directions (rotation and shear only) and points (all four parts) from one space to another
    static void         TransformVector ( const Object *p, Vector3 &v, uint32_t iSource, uint32_t iDestination );
    static void         TransformPoint  ( const Object *p, Vector3 &v, uint32_t iSource, uint32_t iDestination );
};

// The most called query of both bindings: inline, the transform's own work is all that is left
inline bool AIScriptAPI_Object::GetTranslation( const Object *p, uint32_t iSpace, Vector3 &v )
{
    if (p == nullptr) return false;
    v = p->GetTransform().GetTranslation(iSpace);
    return true;
}

}} // namespace Corvane::EngineCore
