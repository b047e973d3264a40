#pragma once
// Package "scene": a scene's name, objects, users and tags, runtime objects, events sent to all of
// its users or objects, ray casts and terrain, its rigid-body world, pause, rendering thresholds,
// reverb and sectors.
//
// The operations below hold the work of each script function, for the Lua binding and the native
// one alike: scenes and objects come resolved (null: a handle that did not resolve, which every
// operation takes and answers with the function's neutral result), indexes as unsigned whole
// numbers. Texts given back point into the engine (null: none).

#include "EngineCore/HighLevel/AI/API/ScriptAPIRecords.h"
#include "EngineCore/LowLevel/Core/Ray3.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GamePlayer;
class Object;
class Scene;
class ScriptEventArguments;
class String;

class AIScriptAPI_Scene : public ScriptAPIPackage
{
    VELMO_SCRIPT_PACKAGE_MEMBERS(AIScriptAPI_Scene)

    // Objects (ascending IDs: runtime objects after the loaded ones) and users
    static const String *GetSceneName   ( const Scene *p );
    static uint32_t     GetObjectCount  ( const Scene *p );
    static Object      *GetObjectAt     ( const Scene *p, uint32_t i );         // null past the count
    static uint32_t     GetUserCount    ( const Scene *p );
    static GamePlayer  *GetUserAt       ( const Scene *p, uint32_t i );         // the game's user of the ID at i

    // Tags (in tag table order: shorter first, then byte by byte)
    static uint32_t     GetTaggedObjectCount( const Scene *p );
    static Object      *GetTaggedObjectAt( const Scene *p, uint32_t i );
    static const String *GetTaggedObjectTagAt( const Scene *p, uint32_t i );
    static Object      *GetTaggedObject ( const Scene *p, const String &sTag );
    static const String *GetObjectTag   ( const Scene *p, const Object *pObject );   // null: another scene's or untagged
    static bool         SetObjectTag    ( Scene *p, Object *pObject, const String &sTag );  // empty: removes

    // Runtime objects: created from a model name completed against the running model's
    // namespaces (empty: an empty visible object); destroyed at the game's destruction step
    static Object      *CreateRuntimeObject( Scene *p, const String &sModel );
    static void         DestroyRuntimeObject( Scene *p, Object *pObject );
    static Object      *CombineRuntimeObjectsGroup( Scene *p, Object *pGroup );

    // Events, as AI messages: to the scene (kind 34) then to each local user in it (kind 17); to
    // each AI instance whose model has the handler ("*") or is named sModel (kind 1)
    static void         SendEventToAllUsers( const Scene *p, const char *pModel, const char *pEvent, const ScriptEventArguments &a );
    static void         SendEventToAllObjects( const Scene *p, const char *pModel, const char *pEvent, const ScriptEventArguments &a );

    // Ray casts. The direction is made unit length (zero at or below 1e-10 squared, which misses);
    // collider casts take the length as given (negative: backwards, the distance still positive),
    // sensor and chunk casts at least 0.00001 (NaN: 0.00001) and miss when the distance exceeds the
    // given length. False on a miss or an unresolved scene.
    struct RayArguments
    {
        Vector3     vOrigin     = Vector3(0.0f);
        Vector3     vDirection  = Vector3(0.0f);
        float       fLength     = 0.0f;
    };
    struct RayHit
    {
        Object     *pObject     = nullptr;                          // collider or sensor object
        uint32_t    iChunk      = 0;                                // terrain chunk
        float       fDistance   = 0.0f;
        uint8_t     iID         = 0;                                // surface or sensor ID
        Vector3     vPoint      = Vector3(0.0f);                    // collider casts
        Vector3     vNormal     = Vector3(0.0f);
    };
    static Ray3         BuildRay        ( const Vector3 &vOrigin, const Vector3 &vDirection, float fLength );
    static bool         GetFirstHitCollider( Scene *p, const RayArguments &r, RayHit &h );
    static bool         GetFirstHitColliderWithID( Scene *p, const RayArguments &r, uint8_t iSurfaceID, RayHit &h );
    static bool         GetFirstHitSensor( Scene *p, const RayArguments &r, RayHit &h );
    static bool         GetFirstHitSensorWithID( Scene *p, const RayArguments &r, uint8_t iSensorID, RayHit &h );
    static bool         GetFirstHitSensorWithIDInRange( Scene *p, const RayArguments &r, uint8_t iMin, uint8_t iMax, RayHit &h );
    static bool         GetFirstHitTerrainChunk( Scene *p, const RayArguments &r, RayHit &h );

    // Terrain: nothing without a scene or a terrain (height false, normal (0, 1, 0), status -1,
    // count 0); vegetation layers past the count do nothing
    static bool         GetTerrainHeight( const Scene *p, float x, float z, float &fHeight );   // false outside the box
    static Vector3      GetTerrainNormal( const Scene *p, float x, float z );
    static float        GetTerrainStatus( const Scene *p );
    static void         SetTerrainTextureFilteringMode( Scene *p, uint8_t i );
    static void         SetTerrainLODSwitchThreshold( Scene *p, float f );          // stored unchanged
    static void         SetTerrainVegetationLayerMaxVisibleInstances( Scene *p, uint32_t iLayer, uint32_t n );
    static void         SetTerrainVegetationLayerVisible( Scene *p, uint32_t iLayer, bool b );
    static void         SetTerrainVegetationLayerTextureFilteringMode( Scene *p, uint32_t iLayer, uint8_t i );
    static uint32_t     GetTerrainVegetationLayerCount( const Scene *p );

    // Rigid-body world
    static void         SetDynamicsTimeStep( Scene *p, float f );
    static float        GetDynamicsTimeStep( const Scene *p );                      // 1/120 unresolved
    static void         SetDynamicsIterationsPerStep( Scene *p, uint32_t n );       // stored as 1..100
    static uint32_t     GetDynamicsIterationsPerStep( const Scene *p );             // 10 unresolved
    static void         SetDynamicsGravity( Scene *p, const Vector3 &v );
    static Vector3      GetDynamicsGravity( const Scene *p );                       // zero unresolved

    // Pause, thresholds, reverb and sectors
    static void         SetPaused       ( Scene *p, bool b );
    static bool         IsPaused        ( const Scene *p );
    enum Threshold : uint8_t
    {
        kPerPixelLightingMinScreenSize, kNormalMappingMinScreenSize, kNormalMappingFadeScreenSize,
        kSpecularLightingMinScreenSize, kSpecularLightingFadeScreenSize, kDynamicShadowsFadeDistance,
        kDynamicShadowsMaxDistance, kPotentiallyOccludedObjectMaxSize, kThresholdCount
    };
    static void         SetThreshold    ( Scene *p, Threshold e, float f );          // stored unchanged
    static float        GetThreshold    ( const Scene *p, Threshold e );            // 0, or 9999 for the last three
    static bool         SetSoundReverbPreset( Scene *p, uint32_t iPreset );
    static void         SetSoundReverbLevel( Scene *p, float f );
    static void         Sectorize       ( Scene *p );

    // Look settings, as data: colours (components x 255, truncated, clamped; read back as byte /
    // 255), numbers passed unchanged to the scene's (clamping) setters, channel groups set master
    // first, then red, green, blue. Unresolved: nothing set, 0 read (opacity 1).
    enum LookColor : uint8_t
    {
        kBackgroundColor, kSkyBoxColor, kAmbientColor, kShadowAmbientColor, kFogColor,
        kOceanUnderwaterFogColor, kLookColorCount
    };
    static void         SetLookColor    ( Scene *p, LookColor e, float r, float g, float b );  // background keeps its alpha, others take 255
    static Vector3      GetLookColor    ( const Scene *p, LookColor e );
    static void         SetBackgroundOpacity( Scene *p, float f );                  // the alpha byte only
    static float        GetBackgroundOpacity( const Scene *p );
    enum LookNumber : uint8_t
    {
        kFogDensity, kDistanceFogStart, kHeightFogLevel, kHeightFogDensityFactor, kColorContrast,
        kGammaCorrection, kBloomIntensity, kBloomThreshold, kBloomColoring, kBloomMotionBlurFactor,
        kAmbientOcclusionIntensity, kAmbientOcclusionDistance, kAmbientOcclusionSampleCount,
        kAmbientOcclusionDepthBias, kColorGradingIntensity, kColorGradingFadeTime,
        kOceanWavesAmplitude, kOceanWavesMeanHeight, kOceanWavesFrequency, kOceanUnderwaterFogDensity,
        kOceanFoamMapTiling, kOceanNormalMapTiling, kOceanReflectionNoiseScale, kOceanRefractionNoiseScale,
        kOceanFresnelPower, kOceanFresnelBias, kOceanReflectorBias, kOceanDepthAttenuationFactor,   // clamped to 0..32
        kOceanReflectedObjectsMaxSurfaceDistance, kLookNumberCount                                   // 9999 unresolved
    };
    static void         SetLookNumber   ( Scene *p, LookNumber e, float f );
    static float        GetLookNumber   ( const Scene *p, LookNumber e );
    enum LookChannels : uint8_t
    {
        kColorLevels, kColorSaturation, kMonochromeFilter, kAmbientOcclusionColor, kLookChannelsCount
    };
    static void         SetLookChannels ( Scene *p, LookChannels e, float r, float g, float b, float fMaster );  // no master for the occlusion colour
    static bool         GetLookChannels ( const Scene *p, LookChannels e, float (&a)[4] );   // r, g, b, master

    // Background and sky box maps: names completed against the running model's namespaces; the
    // background keeps its map for an unknown name, a sky box face (0 front = -Z, 1 right = +X,
    // 2 back = +Z, 3 left = -X, 4 top = +Y, 5 bottom = -Y; others: none) is cleared
    static void         SetBackgroundTexture( Scene *p, const String &sName );      // empty: removed
    static void         SetBackgroundPixelMap( Scene *p, const String &sName );
    static void         SetBackgroundTextureUVOffset( Scene *p, const Vector2 &v );
    static void         SetBackgroundTextureUVScale( Scene *p, const Vector2 &v );
    static void         SetBackgroundTextureAddressingMode( Scene *p, uint8_t iU, uint8_t iV );
    static void         SetBackgroundTextureFilteringMode( Scene *p, uint8_t i );
    static void         SetSkyBoxFaceMap( Scene *p, uint8_t iFace, const String &sName );

    enum LookVector : uint8_t { kOceanFoamMapScrollingSpeed, kOceanNormalMapScrollingSpeed, kLookVectorCount };
    static void         SetLookVector   ( Scene *p, LookVector e, const Vector2 &v );
    static Vector2      GetLookVector   ( const Scene *p, LookVector e );

    // Ocean: a grid size of a power of two; samples only with an ocean (else 0 and (0, 1, 0)); the
    // surface colour and factor are the reflection colour's bytes, only with an ocean reflector
    static bool         CreateOcean     ( Scene *p, uint16_t iGridSize, float fUnitSize, float fWavesTiling );
    static void         DestroyOcean    ( Scene *p );
    static float        GetOceanHeight  ( const Scene *p, float x, float z );
    static Vector3      GetOceanNormal  ( const Scene *p, float x, float z );
    static void         SetOceanSurfaceColor( Scene *p, float r, float g, float b );
    static Vector3      GetOceanSurfaceColor( const Scene *p );
    static void         SetOceanSurfaceColorFactor( Scene *p, float f );
    static float        GetOceanSurfaceColorFactor( const Scene *p );
    static void         SetOceanSurfaceColorMaxDistance( Scene *p, float f );    // only with an ocean
    static float        GetOceanSurfaceColorMaxDistance( const Scene *p );
    static void         SetOceanFoamMap ( Scene *p, const String &sName );         // empty or unknown: removed
    static void         SetOceanUseFramebufferAsRefractionMap( Scene *p, bool b );
    static bool         GetOceanUseFramebufferAsRefractionMap( const Scene *p );

    // Colour grading: a volume look-up texture cross-faded from the previous one; empty fades to none
    static void         SetColorGradingTexture( Scene *p, const String &sName );
    static void         SetColorGradingFilteringMode( Scene *p, uint8_t i );
    static uint8_t      GetColorGradingFilteringMode( const Scene *p );
};

}} // namespace Corvane::EngineCore
