#pragma once
// Draws a scene, frame after frame, through the graphics device: the frame draw (clear, camera pass,
// HUD, screen mask, fade) and the camera pass with its fixed order of sub-steps. The sub-steps whose
// content joins later (display lists, shape draws, shadows, particles, terrain, ocean) are private
// members that succeed without drawing until then.

#include "EngineCore/HighLevel/Rendering/RenderInfo.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Frustum.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"
#include "EngineCore/LowLevel/Graphics/GFXLight.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXDevice;
class Box;
class GFXIndexBuffer;
class GFXMaterial;
class GFXMesh;
class GFXMeshInstance;
class GFXMeshSubset;
class GFXPixelBuffer;
class GFXVertexBuffer;
class GFXTexture;
class Matrix44;
class Vector4;
class MOVMovie;
class Object;
class ObjectModel;
struct GFXEntityAnchor;
class Plane;
class RendererEditionManager;
class RendererEffectManager;
class RendererHUDManager;
class RendererOcclusionManager;
class RendererReflectionManager;
class RendererShadowManager;
class Scene;
class Terrain;
class Transform;
class Vector2;

class Renderer
{
public:
    enum DisplayMode : uint32_t
    {
        kDisplayModeNormal  = 0,                                    // full-screen effects run in modes 0 and 3 only
    };

    explicit    Renderer        ( GFXDevice *pDevice );             // the kernel's device, not owned
               ~Renderer        ( );
    // Not copyable: the managers are owned, and a copy would release them twice.
                Renderer        ( const Renderer & )                = delete;
    Renderer   &operator=       ( const Renderer & )                = delete;

    // Frame draws
    bool        Draw            ( Scene *pScene, bool bClear );     // scene may be null: the HUD alone
    bool        DrawStereo      ( Scene *pScene, float fSeparation, float fConvergence, uint8_t iStereoMode, bool bClear ); // the two eyes
    bool        DrawOverlayMovie( MOVMovie *pMovie );
    bool        DrawOverlayMovieTexture( GFXTexture *pTexture );

    // Multi-view draws (Renderer_MultiView.cpp): the frame draw with the active camera changed in
    // between; each leaves camera, tile settings, HUD text scale, output route and viewport as they were
    bool        DrawPanoramic   ( Scene *pScene, bool bUnused );   // four quarter views side by side; OR of the draws
    bool        DrawCubeFace    ( Scene *pScene, uint8_t iFace, bool bClear ); // faces 0 to 5
    bool        DrawTile        ( Scene *pScene, float x0, float y0, float x1, float y1, bool bClear ); // part of the view over the target
    bool        DrawToPixelBuffer( Scene *pScene, uint16_t iWidth, uint16_t iHeight, GFXPixelBuffer *pDestination ); // rows bottom first

    // Camera pass: the scene of the frame seen from one camera, into the current render target
    bool        Draw            ( Object *pCamera, const Plane *pClipPlane, const Plane *pSecondPlane );

    // Parts
    GFXDevice  *GetDevice       ( ) const                           { return pDevice; }
    Scene      *GetScene        ( ) const                           { return pScene; }
    RendererEffectManager *GetEffectManager( ) const                { return pEffectManager; }
    RendererHUDManager *GetHUDManager( ) const                      { return pHUDManager; }
    RendererShadowManager *GetShadowManager( ) const                { return pShadowManager; }
    RendererOcclusionManager *GetOcclusionManager( ) const          { return pOcclusionManager; }
    RendererEditionManager *GetEditionManager( ) const              { return pEditionManager; }   // authoring mode only
    // Edition hooks: the edition level attaches here; without them a renderer has no edition manager
    struct EditionHooks
    {
        RendererEditionManager *(*pCreate)( Renderer *pRenderer )   = nullptr;  // null when out of memory
        void    (*pDestroy)         ( RendererEditionManager *p )   = nullptr;
    };
    static void SetEditionHooks     ( const EditionHooks &o )       { oEditionHooks = o; }
    bool        DrawEditionHelpers( Object * )                      { return false; }   // the authoring host draws the overlay itself
    const Frustum &GetFrustum   ( ) const                           { return oFrustum; }

    // Object tests of the current camera pass (sector mark, then frustum)
    bool        IsInFrustum     ( const Object *pObject ) const;
    bool        IsInFrustum     ( const GFXMeshSubset *pSubset, const Transform &oTransform ) const;

    // Internal resources (temporary resources; null when one could not be made)
    GFXMaterial *GetDefaultMaterial( ) const                        { return pDefaultMaterial; }
    GFXMaterial *GetOutlineMaterial( ) const                        { return pOutlineMaterial; }
    GFXMaterial *GetGeometryMaterial( ) const                       { return pGeometryMaterial; }
    GFXMaterial *GetTerrainMaterial( ) const                        { return pTerrainMaterial; }
    GFXMaterial *GetSkyBoxMaterial( ) const                         { return pSkyBoxMaterial; }
    GFXMaterial *GetOceanMaterial( ) const                          { return pOceanMaterial; }
    GFXMesh    *GetSkyBoxMesh   ( ) const                           { return pSkyBoxMesh; }

    // Settings
    void        SetDefaultClearColor( GFXColor c )                  { oDefaultClearColor = c; }
    GFXColor    GetDefaultClearColor( ) const                       { return oDefaultClearColor; }
    void        SetDisplayMode  ( DisplayMode e )                   { eDisplayMode = e; }
    DisplayMode GetDisplayMode  ( ) const                           { return eDisplayMode; }
    void        SetUseSoftParticles( bool b )                       { bUseSoftParticles = b; }
    bool        GetUseSoftParticles( ) const                        { return bUseSoftParticles; }
    void        SetUseBatching  ( bool b )                          { bUseBatching = b; }
    bool        GetUseBatching  ( ) const                           { return bUseBatching; }
    void        SetUseLowResolutionParticles( bool b )              { bUseLowResolutionParticles = b; }
    bool        GetUseLowResolutionParticles( ) const               { return bUseLowResolutionParticles; }

    // Pass flags, set by the reflection passes around their camera passes
    void        SetReflectionPass( bool b )                         { bReflectionPass = b; }
    void        SetRefractionPass( bool b )                         { bRefractionPass = b; }
    void        SetSkipFogSetup ( bool b )                          { bSkipFogSetup = b; }

    // Fog state of the current camera pass, read by the shape draws
    bool        UseDistanceFog  ( ) const                           { return bDistanceFog; }
    bool        UseHeightFog    ( ) const                           { return bHeightFog; }
    bool        UseModulatedFog ( ) const                           { return bModulatedFog; }
    float       GetHeightFogLevel( ) const                          { return fHeightFogLevel; }
    float       GetHeightFogDensityFactor( ) const                  { return fHeightFogDensityFactor; }
    float       GetDistanceFogStart( ) const                        { return fDistanceFogStart; }

    // Reflection and refraction passes: their manager, which puts the main view's frustum back after
    // each reflector and sets the fog state of each pass (with the fog set-up skipped)
    RendererReflectionManager *GetReflectionManager( ) const        { return pReflectionManager; }
    void        SetFrustum      ( const Frustum &o )                { oFrustum = o; }
    void        SetPassFog      ( bool bHeight, bool bDistance, bool bModulated, float fLevel, float fDensityFactor, float fDistanceStart )
    {
        bHeightFog = bHeight; bDistanceFog = bDistance; bModulatedFog = bModulated;
        fHeightFogLevel = fLevel; fHeightFogDensityFactor = fDensityFactor; fDistanceFogStart = fDistanceStart;
    }

private:
    void        CreateInternalResources ( );
    void        DestroyInternalResources( );
    bool        DrawMask        ( );
    bool        DrawOverlay     ( GFXTexture *pPicture, float fPictureWidth, float fPictureHeight, bool bMovie, float fUScale, float fVScale );
    void        EmptyHUDQueues  ( );

    // Camera pass steps
    bool        SetupCamera     ( Object *pCamera, const Plane *pClipPlane, const Plane *pSecondPlane );
    bool        SetupFog        ( Object *pCamera );
    bool        PrepareRenderMaps( );
    bool        PrepareShadows  ( Object *pCamera );
    bool        PrepareFSFX     ( Object *pCamera );
    bool        SetupDisplayLists( Object *pCamera, bool bFull );
    bool        DrawBackgroundTexture( Object *pCamera, bool bFull );
    bool        DrawTerrainBase_BakedLayers( Object *pCamera, bool bFull );
    bool        DrawTerrainRoads( Object *pCamera, bool bFull );
    void        SetTerrainWorldState( );
    void        SetupTerrainFlatLook( const Object *pCamera );
    void        SetupTerrainBakedLook( const Terrain *pTerrain );
    void        SetupTerrainChunkFog( const Box &oBox );
    void        SetupTerrainChunkMapping( const Vector2 &vOffset, const Vector2 &vScale, bool bLightMap );
    bool        DrawOpaqueShapeObjects( Object *pCamera, bool bFull );
    bool        DrawSkyBox      ( Object *pCamera );
    bool        DrawShadows     ( Object *pCamera, bool bFull );
    bool        DrawCurves      ( Object *pCamera, bool bFull );
    bool        DrawSfxObjectsBeforeOcean( Object *pCamera, bool bFull );
    bool        DrawOcean       ( Object *pCamera, bool bFull );
    bool        DrawTransparentShapeObjects( Object *pCamera, bool bFull );
    bool        DrawTerrainVegetation( Object *pCamera, bool bFull );
    void        DrawTerrainVegetationModels( Object *pCamera, const ObjectModel *pModel, const GFXEntityAnchor *pAnchors, uint32_t n );
    bool        DrawSfxObjectsAfterOcean( Object *pCamera, bool bFull );
    bool        DrawDepthBasedPostRenders( Object *pCamera, bool bFull );
    bool        DrawColorBasedPostRenders( Object *pCamera, bool bFull );
    // Terrain (baked layers, drawn by the camera pass directly; tiled layers are never drawn)
    bool        DrawTerrainBase ( Object *pCamera, bool bFull );
    bool        DrawTerrainBase_TiledLayers( Object *pCamera, bool bFull );

    // Lights and projectors of one draw, chosen from the display lists
    bool        SetupLighting   ( Object *pObject, const GFXMeshSubset *pSubset, uint16_t iLightMask );
    bool        SetupLighting   ( const Box &oBox );
    bool        SetupProjectors ( Object *pObject, const GFXMeshSubset *pSubset, uint16_t iProjectorMask );
    bool        SetupProjectors ( const Box &oBox );
    // Draw queues of the visible shapes
    void        SortShapeObjects( Object *pCamera );
    static float ComputeObjectFade( const Object *pObject );       // distance-clipping fade of the first clipping ancestor
    static bool IsBatchable     ( GFXMeshInstance *pInstance, uint32_t i, const GFXVertexBuffer *pVB, const GFXMaterial *pMaterial, float fFade );
    static constexpr uint32_t kBatchVertexLimit = 32;
    void        EmptyDisplayLists( );
    // Particle and trail queues of the camera pass (before and after the ocean) and their draws
    void        SortSfxObjects  ( Object *pCamera );
    bool        DrawTrailsRenderQueue( const Array<RenderInfo, 0> &aQueue, Object *pCamera, bool bFull );
    bool        DrawParticlesRenderQueue( const Array<RenderInfo, 0> &aQueue, Object *pCamera, bool bFull );
    bool        DrawParticlesRenderQueue_ApplyOffscreenRender( GFXTexture *pTexture, bool bAdditive, const Vector4 &vRect );
    bool        CanDrawLowResolutionParticles( ) const;             // device capability and back-end
    static Vector4 ComputeScreenRectangle( const Box &oBox, const Matrix44 &mViewProj );  // (x0, y0, x1, y1), device coordinates
    bool        PassesCommonFilter( const Object *p, bool bPassConditions ) const;  // ready, visible, reflection / refraction

    // Shape draws: the opaque and transparent queues, curves, and the set-ups they share with the
    // shadow passes and the editing overlay
    struct ShapeEntry;                                              // one queue entry through its set-up
    void        SetupModelMatrix( Object *pCamera, Object *pObject, GFXMeshInstance *pInstance );
    void        SetupSkinning   ( const GFXMesh *pMesh, const GFXMeshInstance *pInstance, const GFXMeshSubset *pSubset );
    bool        DrawShapeObjectGeometry( Object *pCamera, Object *pObject, GFXColor oColor, bool bWireframe, bool bVertexColors,
                                         bool bColorAsDiffuse, bool bCoarserDetail, bool bDepthWrite, float fDepthBias,
                                         GFXVertexBuffer *pColorVB );
    bool        SetupShapeEntry ( Object *pCamera, const Array<RenderInfo, 0> &aQueue, uint32_t k, bool bTransparent, ShapeEntry &e );
    void        DrawShapeOutline( const ShapeEntry &e, float fOpacity, bool bTransparent );
    void        SubmitOcclusionQueries( Object *pCamera );
    void        ResetShapeDrawState( );
    static uint32_t ComputeCurveSegments( float fScreenSize );      // x 32, an exact half rounded down
    static constexpr uint8_t kDriverWithoutWireframe = 2;          // the back-end that draws no outlines
    friend class RendererShadowManager;                             // model matrix and skinning of the casters
    friend class RendererEditionManager;                            // single-colour geometry

    // Batching: consecutive small entries of a shape queue merged into one draw. Their vertices are
    // carried to global space and appended to shared dynamic buffers (formats 1 and 15, or 17 and 18
    // with the reversed layouts); the batch is drawn once with the identity model matrix.
    bool        CreateBatchingBuffers( );                           // the missing ones; always true
    void        DestroyBatchingBuffers( );
    bool        AddToCurrentBatch( GFXVertexBuffer *pSource, GFXIndexBuffer *pSourceIndices, GFXVertexBuffer *pColorVB,
                                   const Vector2 &vUVOffset, const Vector2 &vUVScale );  // false: full, or the entry refused
    void        ClearCurrentBatch( );                               // usable counts 0, no current batch
    static constexpr uint32_t kBatchIndexLimit = 32;                // room test only
    GFXIndexBuffer  *pBatchIB   = nullptr;                          // 16-bit, dynamic
    GFXVertexBuffer *aBatchVBs[4] = { };                            // formats 1, 15, 17, 18 (null where not made)
    GFXVertexBuffer *pCurrentBatchVB = nullptr;                     // the batch collecting, none between batches
    GFXIndexBuffer  *pCurrentBatchIB = nullptr;                     // the batch index buffer when the batch is indexed
    bool        bBatchOpen      = false;                            // set by the shape draws while a batch collects

    friend class RendererTestAccess;                                // tests only

    GFXDevice  *pDevice         = nullptr;
    Scene      *pScene          = nullptr;                          // of the last draw
    RendererEffectManager *pEffectManager = nullptr;                // owned; null when its allocation failed
    RendererShadowManager *pShadowManager = nullptr;                // owned
    RendererHUDManager *pHUDManager = nullptr;                      // owned
    RendererOcclusionManager *pOcclusionManager = nullptr;          // owned
    RendererReflectionManager *pReflectionManager = nullptr;        // owned
    RendererEditionManager *pEditionManager = nullptr;              // owned; authoring mode only
    static EditionHooks oEditionHooks;
    Frustum     oFrustum;                                           // of the current camera pass
    GFXMaterial *pDefaultMaterial = nullptr;                        // the internal resources, owned
    GFXMaterial *pOutlineMaterial = nullptr;
    GFXMaterial *pGeometryMaterial = nullptr;
    GFXMaterial *pTerrainMaterial = nullptr;
    GFXMaterial *pSkyBoxMaterial = nullptr;
    GFXMaterial *pOceanMaterial = nullptr;
    GFXMesh    *pSkyBoxMesh     = nullptr;
    DisplayMode eDisplayMode    = kDisplayModeNormal;
    uint32_t    iStereoMode     = 0;                                // set while a stereo draw runs
    GFXColor    oDefaultClearColor;                                 // opaque black, set by the constructor
    bool        bUseSoftParticles = false;
    bool        bUseBatching    = true;
    bool        bUseLowResolutionParticles = false;
    bool        bReflectionPass = false;
    bool        bRefractionPass = false;
    bool        bSkipFogSetup   = false;
    bool        bDistanceFog    = false;
    bool        bHeightFog      = false;
    bool        bModulatedFog   = false;
    float       fHeightFogLevel = 0.0f;
    float       fHeightFogDensityFactor = 1.0f;
    float       fDistanceFogStart = 0.0f;

    // Display lists and draw queues of the current camera pass. The device keeps pointers into the
    // light list during the draws: it is complete before the first draw and not appended to after.
    Array<Object *, 0>      aVisibleShapes;
    Array<Object *, 0>      aVisibleSfx;
    Array<Object *, 0>      aLightObjects;
    GFXLight                oTerrainFlatLight;                      // the terrain's light in flat display modes
    Array<GFXLight, 0>      aLights;                                // one per light object, same index
    Array<Object *, 0>      aProjectorObjects;
    Array<float, 0>         aProjectorFades;                        // one per projector object, same index
    Array<RenderInfo, 0>    aOpaqueShapes;
    Array<RenderInfo, 0>    aTransparentShapes;
    Array<RenderInfo, 0>    aCurves;
    Array<RenderInfo, 0>    aParticlesBeforeOcean;
    Array<RenderInfo, 0>    aParticlesAfterOcean;
    Array<RenderInfo, 0>    aTrailsBeforeOcean;
    Array<RenderInfo, 0>    aTrailsAfterOcean;
};

}} // namespace Corvane::EngineCore
