/*
 * Keeps a camera's inputs next to the values derived from them, with the setters storing inputs
 * only. After a change to the projection inputs, ComputeMatrices has to be called; it refreshes
 * the projections and, through OnObjectUpdate, everything that also depends on the owner. Moving
 * the owner needs OnObjectUpdate alone. The getters and computations return what the last of these
 * calls left behind. The render map, distortion map and mesh are held by reference count, while
 * the occlusion state is open for the renderer to fill and is emptied by the camera.
 */
#pragma once
// The attributes of an object that is a camera: projection settings, the matrices and frustum
// derived from them and from the owner's placement, post-effect settings, an optional render map
// to draw into, and the per-camera occlusion-query state of the renderer.

#include "EngineCore/HighLevel/Object/ObjectAttributes/ObjectAttributes.h"
#include "EngineCore/LowLevel/Core/Frustum.h"
#include "EngineCore/LowLevel/Core/Matrix44.h"
#include "EngineCore/LowLevel/Core/PointerHashTable.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXHandle.h"
#include "EngineCore/LowLevel/Core/Sphere.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

namespace Corvane { namespace EngineCore {

// Declarations are enough for the pointers held here; the reference counting and the casts from
// Resource need the full types, which the .cpp includes.
class GFXMesh;
class GFXPixelMap;
class GFXRenderMap;
class GFXTexture;

// Occlusion-query state that the renderer keeps per camera; the camera creates it empty and clears it.
struct CameraOcclusionData
{
    bool        bHasOccluders   = false;                            // an occluder was in view during this pass's set-up
    bool        bResultsPending = false;                            // the last submission's results are not all read
    // Works together with bResultsPending: reading can stop part way through a submission and
    // resume at this position later.
    uint32_t    iNextResult     = 0;                                // first submitted query not yet read
    // Keyed by object address, so an entry means nothing once its object is gone.
    PointerHashTable<uint32_t, kMemDefault>  oHiddenCounts;         // object -> consecutive zero-sample results
    PointerHashTable<GFXHandle, kMemDefault> oSubmitted;            // object -> query of the last submission
    Array<Object *, kMemDefault> aCandidates;                       // objects to query at the next submission
    // The one container that stands for device memory: its handles have to be destroyed on the
    // device before it is emptied. Reuse by position means that its order matters.
    Array<GFXHandle, kMemDefault> aQueryPool;                       // the device queries made for this camera, reused by position
};

class ObjectCameraAttributes : public ObjectAttributes
{
public:
    // The kind says which type pDistortionMap really has; 0 is kept for no map, so neither
    // constant may become 0 or equal the other.
    static constexpr uint8_t kDistortionMapTexture  = 1;
    static constexpr uint8_t kDistortionMapPixelMap = 5;

                ObjectCameraAttributes( );
               ~ObjectCameraAttributes( ) override;                 // releases the maps and mesh, clears occlusion data

    // Projection (setting these does not recompute the matrices)
    const Frustum &GetFrustum   ( ) const                           { return oFrustum; }
    float       GetFov          ( ) const                           { return fFov; }       // half the vertical opening, radians
    // The fov feeds both the projection and the 2d/3d coefficients. OnObjectUpdate alone refreshes
    // only the coefficients, so follow with ComputeMatrices to keep the two in step.
    void        SetFov          ( float f )                         { fFov = f; }
    void        InterpolateFov  ( float a, float b, float t );      // t clamped to [0, 1]
    float       GetAspect       ( ) const                           { return fAspect; }
    // Multiplies the horizontal value only: h = aspect * fov * viewport factor, while the vertical
    // one stays the fov itself.
    void        SetAspect       ( float f )                         { fAspect = f; }
    float       GetClipMin      ( ) const                           { return fClipMin; }
    // Has to differ from the far distance, as the depth conversions divide by their difference. It
    // also scales the eye offset in the stereo projection.
    void        SetClipMin      ( float f )                         { fClipMin = f; }
    float       GetClipMax      ( ) const                           { return fClipMax; }
    // The skybox projection uses twice this distance.
    void        SetClipMax      ( float f )                         { fClipMax = f; }
    const Matrix44 &GetProjMatrix       ( ) const                   { return mProj; }
    const Matrix44 &GetViewMatrix       ( ) const                   { return mView; }
    // Inverse of the whole view matrix, the owner's scale included.
    const Matrix44 &GetViewInvMatrix    ( ) const                   { return mViewInv; }
    const Matrix44 &GetViewProjMatrix   ( ) const                   { return mViewProj; }
    const Matrix44 &GetViewProjInvMatrix( ) const                   { return mViewProjInv; }
    // Same opening, tile and turn as the main projection, with the far distance doubled.
    const Matrix44 &GetSkyboxProjMatrix ( ) const                   { return mSkyboxProj; }
    // Multiplied by a distance, gives the height visible there: 0.808 * 10 = 8.08 at distance 10
    // with the default fov.
    float       GetCoef2dTo3d   ( ) const                           { return fCoef2dTo3d; }
    // Inverse of the above; the screen-size methods multiply a size by it and divide by the
    // distance.
    float       GetCoef3dTo2d   ( ) const                           { return fCoef3dTo2d; }
    const Vector2 &GetTileMin   ( ) const                           { return vTileMin; }
    // Fractions of the full view: (0,0) to (0.5,0.5) selects one quarter of it. Any range but the
    // full one replaces the stereo projection by a tiled one.
    void        SetTileMin      ( const Vector2 &v )                { vTileMin = v; }
    const Vector2 &GetTileMax   ( ) const                           { return vTileMax; }
    void        SetTileMax      ( const Vector2 &v )                { vTileMax = v; }
    float       GetEyeOffset    ( ) const                           { return fEyeOffset; }
    // Sizes below 1e-6 select the ordinary projection; the sign is kept, so opposite values shift
    // to opposite sides.
    void        SetEyeOffset    ( float f )                         { fEyeOffset = f; }
    float       GetFocalPlaneOffset( ) const                        { return fFocalPlaneOffset; }
    // Has an effect only while the eye offset is not zero and the tile covers the full view.
    void        SetFocalPlaneOffset( float f )                      { fFocalPlaneOffset = f; }
    // The arguments go to frustum planes 1, 0, 3 and 2, in that order, at the next OnObjectUpdate.
    // They widen or narrow only the frustum; the matrices are unaffected.
    void        SetFrustumMargins( float a, float b, float c, float d ) { afFrustumMargins[0] = a; afFrustumMargins[1] = b; afFrustumMargins[2] = c; afFrustumMargins[3] = d; }
    // An index past the last margin gives 0 instead of reading outside the array.
    float       GetFrustumMargin( uint32_t i ) const                { return i < 4 ? afFrustumMargins[i] : 0.0f; }
    // The factor is inverted here for quarter turns, so pass that of the viewport as it is, not
    // already swapped.
    void        ComputeMatrices ( float fAspectFactor, short iAngle );  // projections for a viewport turned by iAngle degrees

    // Render target and distortion resources (counted)
    GFXRenderMap *GetRenderMap  ( ) const                           { return pRenderMap; }
    // The camera takes its own reference and the caller keeps its own; null lets go of the current
    // map.
    void        SetRenderMap    ( GFXRenderMap *p );
    // Null releases a map of either kind, a pixel map too.
    void        SetDistortionMapTexture ( GFXTexture *p );          // replaces a map of either kind
    void        SetDistortionMapPixelMap( GFXPixelMap *p );         // replaces a map of either kind
    // Independent of the distortion map: setting one leaves the other in place.
    void        SetDistortionMesh( GFXMesh *p );
    uint8_t     GetDistortionMapKind( ) const                       { return iDistortionMapKind; }
    // A writable reference to live state: a scene change empties it, so keep no query handles
    // taken from it across one.
    CameraOcclusionData &GetOcclusionData( )                        { return oOcclusionData; }
    bool        HasDistortionMapTexture ( ) const                   { return iDistortionMapKind == kDistortionMapTexture; }
    bool        HasDistortionMapPixelMap( ) const                   { return iDistortionMapKind == kDistortionMapPixelMap; }
    // The kind is checked before the cast, so asking for the wrong type gives null and not a
    // mistyped pointer.
    GFXTexture *GetDistortionMapTexture ( ) const;                  // null unless the map is a texture
    GFXPixelMap *GetDistortionMapPixelMap( ) const;                 // null unless the map is a pixel map
    bool        HasDistortionMesh( ) const                          { return pDistortionMesh != nullptr; }
    GFXMesh    *GetDistortionMesh( ) const                          { return pDistortionMesh; }

    // Post effects
    float       GetVelocityBlurAmount( ) const                      { return fVelocityBlurAmount; }
    void        SetVelocityBlurAmount( float f );                   // [0, 1]
    float       GetMotionBlurAmount( ) const                        { return fMotionBlurAmount; }
    void        SetMotionBlurAmount( float f );                     // [0, 1]
    float       GetDepthBlurAmount( ) const                         { return fDepthBlurAmount; }
    void        SetDepthBlurAmount( float f );                      // [0, 1]
    float       GetDepthBlurFocusMin( ) const                       { return fDepthBlurFocusMin; }
    // Not compared with the maximum, so a caller can store a minimum above it.
    void        SetDepthBlurFocusMin( float f )                     { fDepthBlurFocusMin = f > 0.0f ? f : 0.0f; }  // NaN gives 0
    float       GetDepthBlurFocusMax( ) const                       { return fDepthBlurFocusMax; }
    void        SetDepthBlurFocusMax( float f )                     { fDepthBlurFocusMax = f > 0.0f ? f : 0.0f; }  // NaN gives 0
    float       GetDistortionAmount( ) const                        { return fDistortionAmount; }
    void        SetDistortionAmount( float f );                     // [0, 1]
    float       GetDistortionAmplitude( ) const                     { return fDistortionAmplitude; }
    void        SetDistortionAmplitude( float f );                  // [0, 1]
    float       GetDistortionFrequency( ) const                     { return fDistortionFrequency; }
    // Stored without limits, as is the tiling, unlike the amount and amplitude.
    void        SetDistortionFrequency( float f )                   { fDistortionFrequency = f; }
    float       GetDistortionTiling( ) const                        { return fDistortionTiling; }
    void        SetDistortionTiling( float f )                      { fDistortionTiling = f; }
    float       GetDistortionMapAmount( ) const                     { return fDistortionMapAmount; }
    void        SetDistortionMapAmount( float f );                  // [0, 1]
    float       GetDistortionMapAmplitude( ) const                  { return fDistortionMapAmplitude; }
    void        SetDistortionMapAmplitude( float f );               // [0, 1]
    float       GetDistortionMapOffsetX( ) const                    { return fDistortionMapOffsetX; }
    void        SetDistortionMapOffsetX( float f );                 // [-64, 64]
    float       GetDistortionMapOffsetY( ) const                    { return fDistortionMapOffsetY; }
    void        SetDistortionMapOffsetY( float f );                 // [-64, 64]
    float       GetDistortionMapScaleX( ) const                     { return fDistortionMapScaleX; }
    void        SetDistortionMapScaleX( float f );                  // [0, 64]
    float       GetDistortionMapScaleY( ) const                     { return fDistortionMapScaleY; }
    void        SetDistortionMapScaleY( float f );                  // [0, 64]
    uint8_t     GetDistortionMapWrapU( ) const                      { return iDistortionMapWrapU; }
    // Any byte is accepted and stored as it is.
    void        SetDistortionMapWrapU( uint8_t i )                  { iDistortionMapWrapU = i; }
    uint8_t     GetDistortionMapWrapV( ) const                      { return iDistortionMapWrapV; }
    void        SetDistortionMapWrapV( uint8_t i )                  { iDistortionMapWrapV = i; }
    bool        GetDistortionMeshEnabled( ) const                   { return bDistortionMeshEnabled; }
    // Independent of whether a mesh is set; HasDistortionMesh tells that.
    void        SetDistortionMeshEnabled( bool b )                  { bDistortionMeshEnabled = b; }
    bool        GetDistortionMeshClearBefore( ) const               { return bDistortionMeshClearBefore; }
    void        SetDistortionMeshClearBefore( bool b )              { bDistortionMeshClearBefore = b; }
    uint8_t     GetDistortionMeshClearRed( ) const                  { return iDistortionMeshClearRed; }
    void        SetDistortionMeshClearRed( uint8_t i )              { iDistortionMeshClearRed = i; }
    uint8_t     GetDistortionMeshClearGreen( ) const                { return iDistortionMeshClearGreen; }
    void        SetDistortionMeshClearGreen( uint8_t i )            { iDistortionMeshClearGreen = i; }
    uint8_t     GetDistortionMeshClearBlue( ) const                 { return iDistortionMeshClearBlue; }
    void        SetDistortionMeshClearBlue( uint8_t i )             { iDistortionMeshClearBlue = i; }

    // Computations on the matrices and clip distances
    void        ProjectPoint    ( Vector3 &vOut, const Vector3 &vPoint ) const;     // view-projection, divided by w unless 0
    void        UnProjectPoint  ( Vector3 &vOut, const Vector3 &vPoint ) const;     // its inverse
    // Expects a distance in front of the camera. The curve is steep close to the near clip: with
    // the default clips, 0.2 already gives 0.5.
    float       ComputeDepthBufferValue( float fDistance ) const;  // 0 at the near clip, 1 at the far clip
    float       ComputeLinearDepthValue( float fDepth ) const;     // the inverse mapping
    // Fraction of the view height covered by the sphere's diameter; 1 also stands for anything
    // larger than the view.
    float       ComputeScreenSize( const Sphere &oSphere ) const;  // [0, 1]
    float       ComputeScreenSize( const Box &oBox ) const;        // [0, 1]
    // Null gives 0.
    float       ComputeScreenSize( const Object *pObject ) const;  // its bounding box

    // Virtual operations
    bool        Load            ( File &oFile, uint8_t iRecordVersion ) override;
    // Writes fov, clip distances, render map name, blur, distortion and velocity blur. The
    // distortion map settings, aspect, tile, stereo offsets and margins are not stored.
    bool        Save            ( File &oFile ) const override;
    // Returns true even when there is nothing to copy, so the result does not tell whether the
    // source had a camera.
    bool        Copy            ( const Object *pSource ) override;
    bool        SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aOut, bool bOnlyModified, bool bSkipModels ) const override;
    void        OnObjectSceneChanged( ) override;                   // clears the occlusion data
    void        OnObjectUpdate  ( ) override;                       // view matrices, coefficients, frustum
    bool        ComputeBoundingBox( Box &oBox ) const override;    // all zero, true (never asked)

private:
    friend struct ObjectAttributesTestAccess;
    // Measured from the world origin when there is no owner.
    float       DistanceFromOwner( const Vector3 &p ) const;
    void        ClearOcclusionData( );

    Frustum     oFrustum;
    // The full vertical opening is therefore 44 degrees.
    float       fFov                    = 0.38397244f;             // 22 degrees
    float       fAspect                 = 1.0f;
    float       fClipMin                = 0.1f;
    float       fClipMax                = 1000.0f;
    // ComputeMatrices writes mProj and mSkyboxProj; OnObjectUpdate writes the other four from
    // mProj and the owner's transform.
    Matrix44    mProj, mView, mViewInv, mViewProj, mViewProjInv, mSkyboxProj;
    // Replaced with its inverse at each OnObjectUpdate; with the default fov they become about
    // 0.808 and 1.238.
    float       fCoef2dTo3d             = 2.0f;
    float       fCoef3dTo2d             = 2.0f;
    // Counted: assign it through SetRenderMap only, or the references no longer balance.
    GFXRenderMap *pRenderMap            = nullptr;
    float       fVelocityBlurAmount     = 0.0f;
    float       fMotionBlurAmount       = 0.0f;
    float       fDepthBlurAmount        = 0.0f;
    float       fDepthBlurFocusMin      = 0.0f;
    // Also the upper limit that Load applies; the setter has no such limit.
    float       fDepthBlurFocusMax      = 9999.0f;
    float       fDistortionAmount       = 0.0f;
    float       fDistortionAmplitude    = 0.01f;
    float       fDistortionFrequency    = 0.15f;
    float       fDistortionTiling       = 1.0f;
    // This and the map settings below it are copied between cameras but not saved with them.
    float       fDistortionMapAmount    = 0.0f;
    float       fDistortionMapAmplitude = 0.01f;
    float       fDistortionMapOffsetX   = 0.0f;
    float       fDistortionMapOffsetY   = 0.0f;
    float       fDistortionMapScaleX    = 1.0f;
    float       fDistortionMapScaleY    = 1.0f;
    uint8_t     iDistortionMapWrapU     = 0;
    uint8_t     iDistortionMapWrapV     = 0;
    // Changes only together with pDistortionMap; a kind without its map, or the reverse, would
    // break the typed getters and the release.
    uint8_t     iDistortionMapKind      = 0;
    bool        bDistortionMeshEnabled  = true;
    bool        bDistortionMeshClearBefore = false;
    uint8_t     iDistortionMeshClearRed = 0;
    uint8_t     iDistortionMeshClearGreen = 0;
    uint8_t     iDistortionMeshClearBlue = 0;
    // Held as the common base so that one pointer serves both kinds and only one map can exist at
    // a time.
    Resource   *pDistortionMap          = nullptr;                  // a texture or a pixel map, as the kind says
    GFXMesh    *pDistortionMesh         = nullptr;
    // Compared with the full range to within 1e-6, so small rounding errors do not switch to the
    // tiled projection.
    Vector2     vTileMin                = Vector2(0.0f, 0.0f);
    Vector2     vTileMax                = Vector2(1.0f, 1.0f);
    float       fEyeOffset              = 0.0f;
    float       fFocalPlaneOffset       = 0.0f;
    // Added to the plane distances only where above 1e-6.
    float       afFrustumMargins[4]     = { 0.0f, 0.0f, 0.0f, 0.0f };
    CameraOcclusionData oOcclusionData;
};

}} // namespace Corvane::EngineCore
