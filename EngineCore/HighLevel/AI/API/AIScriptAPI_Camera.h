#pragma once
// Package "camera": the camera attributes of an object: field of view (degrees for scripts), view
// distances, aspect ratio scale, frustum margins, point projection and frustum tests against the
// current display; and the full-screen effects: motion, velocity and depth blur, distortion, the
// distortion map (a texture or a pixel map) and the distortion mesh.
//
// Each function's work is a static operation below on a resolved object (null: no object); the
// Lua binding and the native callbacks only read arguments, call it and push results. An object
// that is not a camera: setters do nothing, getters give 0 (1 for the aspect ratio scale), the
// projections three zeros, the frustum tests false, the mesh functions null. The effect setters
// go through the attributes' own ranges.

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXMesh;
class Object;
class ObjectCameraAttributes;
class String;

class AIScriptAPI_Camera : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Camera)

    // The camera's attributes with its matrices and frustum computed for the current display: the
    // graphics device's viewport rotation, aspect 1 into a render map, else the window target's
    // viewport shape (height over width, over the horizontal stretch). A target or viewport without
    // area keeps the matrices computed last. Null when the object is not a camera.
    static ObjectCameraAttributes *RefreshCameraMatrices( Object *p );

    // Projection
    static void         SetFieldOfView          ( Object *p, float fDegrees );
    static float        GetFieldOfView          ( const Object *p );                // degrees
    static void         SetMinViewDistance      ( Object *p, float f );
    static float        GetMinViewDistance      ( const Object *p );
    static void         SetMaxViewDistance      ( Object *p, float f );
    static float        GetMaxViewDistance      ( const Object *p );
    static Vector3      ProjectPoint            ( Object *p, const Vector3 &v );    // viewport coordinates and depth
    static Vector3      UnprojectPoint          ( Object *p, const Vector3 &v );    // back to global space
    static bool         IsPointInFrustum        ( Object *p, const Vector3 &v );    // a point on a plane is inside
    static bool         IsSphereInFrustum       ( Object *p, const Vector3 &v, float fRadius );  // touching from outside is outside
    static void         SetFrustumMargins       ( Object *p, float fLeft, float fRight, float fTop, float fBottom );
    static void         SetAspectRatioScale     ( Object *p, float f );
    static float        GetAspectRatioScale     ( const Object *p );

    // Blur and distortion amounts
    static void         SetMotionBlurFactor     ( Object *p, float f );            // [0, 1]
    static float        GetMotionBlurFactor     ( const Object *p );
    static void         SetVelocityBlurFactor   ( Object *p, float f );            // [0, 1]
    static float        GetVelocityBlurFactor   ( const Object *p );
    static void         SetDepthBlurFactor      ( Object *p, float f );            // [0, 1]
    static float        GetDepthBlurFactor      ( const Object *p );
    static void         SetDepthBlurFocusRangeMin( Object *p, float f );           // 0 or more
    static float        GetDepthBlurFocusRangeMin( const Object *p );
    static void         SetDepthBlurFocusRangeMax( Object *p, float f );           // 0 or more
    static float        GetDepthBlurFocusRangeMax( const Object *p );
    static void         SetDistortionFactor     ( Object *p, float f );            // [0, 1]
    static float        GetDistortionFactor     ( const Object *p );
    static void         SetDistortionAmplitude  ( Object *p, float f );            // [0, 1]
    static float        GetDistortionAmplitude  ( const Object *p );
    static void         SetDistortionFrequency  ( Object *p, float f );
    static float        GetDistortionFrequency  ( const Object *p );
    static void         SetDistortionTiling     ( Object *p, float f );
    static float        GetDistortionTiling     ( const Object *p );

    // Distortion map
    static void         SetDistortionMapFactor  ( Object *p, float f );            // [0, 1]
    static float        GetDistortionMapFactor  ( const Object *p );
    static void         SetDistortionMapAmplitude( Object *p, float f );           // [0, 1]
    static float        GetDistortionMapAmplitude( const Object *p );
    static void         SetDistortionMapUVOffset( Object *p, float u, float v );   // [-64, 64] each
    static void         GetDistortionMapUVOffset( const Object *p, float &u, float &v );
    static void         SetDistortionMapUVScale ( Object *p, float u, float v );   // [0, 64] each
    static void         GetDistortionMapUVScale ( const Object *p, float &u, float &v );
    static void         SetDistortionMapAddressingMode( Object *p, uint8_t u, uint8_t v );
    static void         GetDistortionMapAddressingMode( const Object *p, uint8_t &u, uint8_t &v );
    // An empty name removes the map; type 1 a texture, 5 a pixel map of that name (completed with
    // the running model's namespaces), any other type or an unknown name changes nothing
    static void         SetDistortionMap        ( Object *p, const String &sName, uint8_t iMapType );

    // Distortion mesh: a new empty temporary mesh replaces the camera's (null when not made)
    static GFXMesh     *CreateDistortionMesh    ( Object *p );
    static GFXMesh     *GetDistortionMesh       ( const Object *p );
    static void         EnableDistortionMesh    ( Object *p, bool b );
    static void         SetDistortionMeshClearFlag( Object *p, bool b );
    static void         SetDistortionMeshClearColor( Object *p, float r, float g, float b );    // fractions, x 255 saturated
};

}} // namespace Corvane::EngineCore
