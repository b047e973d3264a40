#pragma once
// The editing overlay of a scene for an authoring tool, drawn through the renderer's device after a
// view: helper shapes per object kind, overlays of the selected objects, the transform tool, scene
// overlays, and lines, shapes, texts and values that any code of the frame queues. Owned by the
// renderer in authoring mode; draws with meshes and materials of its own. Main thread only.
//
// Draw fixes the order of the overlay. Queued queries are drawn once, at the flush of the next
// Draw (after every direct drawing except the screen overlays), then discarded.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Quaternion.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"
#include "EngineCore/LowLevel/Graphics/GFXLight.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Curve3;
class GFXDevice;
class GFXMaterial;
class GFXMesh;
class GFXVertexBuffer;
class Matrix44;
class Memory;
class Object;
class Renderer;
class Scene;
class SceneEditionManager;
class Terrain;
struct RendererEditionManagerTestAccess;

class RendererEditionManager
{
public:
    // One queued drawing; a type reads only the fields it names
    enum QueryType : uint32_t
    {
        kQueryLine = 0, kQueryFace = 1, kQueryCircle = 2, kQuerySphere = 3, kQueryCylinder = 4,
        kQueryBox = 5, kQueryBoxCorners = 6, kQueryAABox = 7, kQueryAABoxCorners = 8,                  // 3D queue
        kQueryRectangle = 9, kQueryText = 10, kQueryValueFloat = 11, kQueryValueU32 = 12,
        kQueryValueS32 = 13, kQueryValueVector2 = 14, kQueryValueVector3 = 15,                          // 2D queue
    };
    struct DrawQuery
    {
        uint32_t    iType       = 0;
        GFXColor    oColor;                                         // 0xRRGGBBAA
        Vector3     vA          { 0.0f, 0.0f, 0.0f };               // point A, centre, first corner, value (2D vectors in x, y)
        Vector3     vB          { 0.0f, 0.0f, 0.0f };               // point B, normal, size, opposite corner
        Vector3     vC          { 0.0f, 0.0f, 0.0f };               // third face point
        Quaternion  qRotation   { 0.0f, 0.0f, 0.0f, 1.0f };         // boxes
        Object     *pObjectA    = nullptr;                          // replaces A (or the centre) at flush time
        Object     *pObjectB    = nullptr;                          // replaces B at flush time
        float       fSize       = 0.0f;                             // radius; text and value height
        Vector2     vPosition   { 0.0f, 0.0f };                     // 2D position; rectangle corner A
        Vector2     vPosition2  { 0.0f, 0.0f };                     // rectangle corner B
        float       fValue      = 0.0f;
        uint32_t    iValue      = 0;                                // unsigned, or signed as its bits; text: offset in the frame's text store
    };

    using PrepareDrawCallback = void (*)( RendererEditionManager *, void * );
    struct PrepareDrawCallbackInfo
    {
        PrepareDrawCallback pCallback = nullptr;
        void       *pUserData   = nullptr;
        uint8_t     iPriority   = 0;
    };

    static constexpr uint32_t kMaterialCount = 20;
    static constexpr uint32_t kQueryMaterial = 19;                  // recoloured for each query
    static constexpr uint32_t kMaxRoadPieces = 65536;               // pieces drawn of one road, however long

    // Lifetime
                RendererEditionManager ( );                         // makes the internal meshes and materials
               ~RendererEditionManager ( );
                RendererEditionManager ( const RendererEditionManager & ) = delete;
    RendererEditionManager &operator=  ( const RendererEditionManager & ) = delete;
    void        SetRenderer     ( Renderer *p )                     { pRenderer = p; }
    static void AttachToRenderers   ( );                            // renderers in authoring mode make theirs through it
    Renderer   *GetRenderer     ( ) const                           { return pRenderer; }
    Scene      *GetScene        ( ) const                           { return pScene; }     // of the last Draw
    void        CreateInternalResources ( );                        // a part that cannot be made is left out
    void        DestroyInternalResources( );                        // released and nulled

    // Prepare-draw callbacks, highest priority first; called during Draw (step 6) to queue drawings
    void        RegisterPrepareDrawCallback  ( PrepareDrawCallback pCallback, void *pUserData, uint8_t iPriority );  // a known pair keeps its entry
    void        UnregisterPrepareDrawCallback( PrepareDrawCallback pCallback, void *pUserData );                      // the first matching entry
    uint32_t    GetPrepareDrawCallbackCount  ( ) const              { return aPrepareDrawCallbacks.GetCount(); }
    const PrepareDrawCallbackInfo &GetPrepareDrawCallbackAt( uint32_t i ) const { return aPrepareDrawCallbacks[i]; }   // i below the count

    // The overlay of a scene seen from a camera; false (nothing drawn) in display mode 3
    bool        Draw            ( Scene *pScene, Object *pCamera );

    // Draw queries (3D: types 0 to 8; 2D: types 9 to 15, corners and positions in -1..1 of the viewport)
    void        QueryDraw3DLine         ( const Vector3 &a, const Vector3 &b, GFXColor c );
    void        QueryDraw3DLine         ( const Vector3 &a, Object *b, GFXColor c );
    void        QueryDraw3DLine         ( Object *a, const Vector3 &b, GFXColor c );
    void        QueryDraw3DLine         ( Object *a, Object *b, GFXColor c );
    void        QueryDraw3DFace         ( const Vector3 &a, const Vector3 &b, const Vector3 &v, GFXColor c );   // counted, not drawn
    void        QueryDraw3DCircle       ( const Vector3 &vCentre, const Vector3 &vNormal, float fRadius, GFXColor c );
    void        QueryDraw3DCircle       ( Object *pCentre, const Vector3 &vNormal, float fRadius, GFXColor c );
    void        QueryDraw3DCylinder     ( const Vector3 &a, const Vector3 &b, float fRadius, GFXColor c );
    void        QueryDraw3DCylinder     ( const Vector3 &a, Object *b, float fRadius, GFXColor c );
    void        QueryDraw3DCylinder     ( Object *a, const Vector3 &b, float fRadius, GFXColor c );
    void        QueryDraw3DCylinder     ( Object *a, Object *b, float fRadius, GFXColor c );
    void        QueryDraw3DSphere       ( const Vector3 &vCentre, float fRadius, GFXColor c );
    void        QueryDraw3DSphere       ( Object *pCentre, float fRadius, GFXColor c );
    void        QueryDraw3DBox          ( const Vector3 &vCentre, const Quaternion &qRotation, const Vector3 &vSize, GFXColor c );
    void        QueryDraw3DBoxCorners   ( const Vector3 &vCentre, const Quaternion &qRotation, const Vector3 &vSize, GFXColor c );
    void        QueryDraw3DAABox        ( const Vector3 &a, const Vector3 &b, GFXColor c );
    void        QueryDraw3DAABoxCorners ( const Vector3 &a, const Vector3 &b, GFXColor c );
    void        QueryDraw2DRectangle    ( const Vector2 &a, const Vector2 &b, GFXColor c );
    void        QueryDraw2DText         ( const char *pText, const Vector2 &vPosition, float fSize, GFXColor c );   // the text is copied
    void        QueryDraw2DValueFloat   ( float f, const Vector2 &vPosition, float fSize, GFXColor c );
    void        QueryDraw2DValueU32     ( uint32_t i, const Vector2 &vPosition, float fSize, GFXColor c );
    void        QueryDraw2DValueS32     ( int32_t i, const Vector2 &vPosition, float fSize, GFXColor c );
    void        QueryDraw2DValueVector2 ( const Vector2 &v, const Vector2 &vPosition, float fSize, GFXColor c );
    void        QueryDraw2DValueVector3 ( const Vector3 &v, const Vector2 &vPosition, float fSize, GFXColor c );
    void        DiscardAllDrawQueries   ( );                        // counts 0, storage kept
    void        ProcessDrawQuery        ( const DrawQuery &q );     // draws one record
    uint32_t    GetDrawQuery3DCount     ( ) const                   { return aDrawQueries3D.GetCount(); }
    uint32_t    GetDrawQuery2DCount     ( ) const                   { return aDrawQueries2D.GetCount(); }
    const DrawQuery &GetDrawQuery3DAt   ( uint32_t i ) const        { return aDrawQueries3D[i]; }   // i below the count
    const DrawQuery &GetDrawQuery2DAt   ( uint32_t i ) const        { return aDrawQueries2D[i]; }
    const char *GetDrawQueryText        ( const DrawQuery &q ) const;   // a type-10 record's text, "" for others

    // Internal resources (null where one could not be made)
    GFXMesh    *GetHelperBoxMesh        ( ) const                   { return pHelperBoxMesh; }
    GFXMesh    *GetCameraMesh           ( ) const                   { return pCameraMesh; }
    GFXMesh    *GetUnitBoxMesh          ( ) const                   { return pUnitBoxMesh; }
    GFXMesh    *GetArrowMesh            ( ) const                   { return pArrowMesh; }
    GFXMesh    *GetDownConeMesh         ( ) const                   { return pDownConeMesh; }
    GFXMesh    *GetSphereMesh           ( ) const                   { return pSphereMesh; }
    GFXMesh    *GetScaleHandleMesh      ( ) const                   { return pScaleHandleMesh; }
    GFXMesh    *GetRotationHandleMesh   ( ) const                   { return pRotationHandleMesh; }
    GFXMesh    *GetCircleMesh           ( ) const                   { return pCircleMesh; }
    GFXMesh    *GetCrossMesh            ( ) const                   { return pCrossMesh; }
    GFXMesh    *GetLineMesh             ( ) const                   { return pLineMesh; }
    GFXMesh    *GetCylinderMesh         ( ) const                   { return pCylinderMesh; }
    GFXMesh    *GetDiskMesh             ( ) const                   { return pDiskMesh; }
    GFXMesh    *GetConeMesh             ( ) const                   { return pConeMesh; }
    GFXMesh    *GetBoxMesh              ( ) const                   { return pBoxMesh; }
    GFXMesh    *GetBoxCornersMesh       ( ) const                   { return pBoxCornersMesh; }
    GFXMesh    *GetPyramidMesh          ( ) const                   { return pPyramidMesh; }
    GFXMaterial *GetMaterial            ( uint32_t i ) const        { return i < kMaterialCount ? aMaterials[i] : nullptr; }

    // Shared helpers of the drawers
    void        SetupDefaultLight       ( );                        // a white directional light from the active camera (world axes without one)
    const GFXLight &GetDefaultLight     ( ) const                   { return oDefaultLight; }
    float       ComputeGlobalSize       ( Object *pCamera, const Vector3 &vPoint, float fSize ) const;  // 0 without a camera

private:
    friend class Memory;
    friend struct RendererEditionManagerTestAccess;

    GFXDevice  *GetDevice               ( ) const;                  // the renderer's; null without one
    static void MarkStep                ( const char *pStep );      // names a step in the device journal, when one is attached
    GFXMesh    *NewMesh                 ( ) const;
    GFXMaterial *NewMaterial            ( uint32_t iEmissive, uint32_t iDiffuse, uint32_t iSpecular ) const;
    void        DrawSubset              ( const GFXMesh *pMesh, uint32_t iSubset = 0 ) const;  // the subset draw, current material and model matrix
    void        SetModelMatrix          ( const Matrix44 &m ) const;    // with its inverse
    bool        AddQuery                ( const DrawQuery &q );     // to its queue; dropped when the queue cannot grow
    void        QueueSegment            ( uint32_t iType, const Vector3 &a, Object *pA, const Vector3 &b, Object *pB, float fRadius, GFXColor c );
    void        QueueValue              ( DrawQuery &q, const Vector2 &vPosition, float fSize, GFXColor c );
    void        Flush                   ( );                        // 3D then 2D queries drawn, queues emptied
    static Vector3 UpVectorFor          ( const Vector3 &vDirection );
    void        DrawText2D              ( const char *pText, const Vector2 &vPosition, float fSize, GFXColor oColor, bool bShadow ) const;

    // Draw steps
    void        ResetDeviceState        ( );
    void        CallPrepareDrawCallbacks( );
    void        DrawToolPass            ( SceneEditionManager *pEdition );
    bool        PrepareToolPass         ( SceneEditionManager *pEdition, float &fScale, uint8_t &iSelectedAxis, bool abAxes[3] );

    // Helpers per object kind and overlays of the selected objects (RendererEditionManager_Helpers.cpp)
    bool        DrawColliderObjects     ( Object *pCamera, Scene *pScene );
    bool        DrawReflectorObjects    ( Object *pCamera, Scene *pScene );
    bool        DrawCameraObjects       ( Scene *pScene );
    bool        DrawHelperObjects       ( Scene *pScene );
    bool        DrawLightObjects        ( Scene *pScene );
    bool        DrawSensorObjects       ( Scene *pScene );
    bool        DrawGroupObjects        ( Scene *pScene );
    bool        DrawOccluderObjects     ( Scene *pScene );
    bool        DrawSfxObjects          ( Scene *pScene );
    bool        DrawProjectorObjects    ( Scene *pScene );
    bool        DrawSoundObjects        ( Scene *pScene );          // draws nothing
    bool        DrawSelectedObject      ( Object *pCamera, Object *pObject );   // highlight, volumes, skeleton, body, sound
    bool        DrawColliderObject      ( Object *pCamera, Object *pObject );
    bool        DrawReflectorObject     ( Object *pCamera, Object *pObject );
    bool        DrawCameraObject        ( Object *pObject );
    bool        DrawHelperObject        ( Object *pObject );        // needs the active camera
    bool        DrawLightObject         ( Object *pObject );
    bool        DrawSensorObject        ( Object *pObject );        // false at a sensor of an unknown shape
    bool        DrawGroupObject         ( Object *pObject );
    bool        DrawOccluderObject      ( Object *pObject );
    bool        DrawSfxObject           ( Object *pObject );
    bool        DrawSoundObject         ( Object *pObject );        // draws nothing
    bool        DrawProjectorObject     ( Object *pObject );
    bool        DrawObjectAxis          ( Object *pObject );        // draws nothing
    bool        DrawObjectBoundingSphere( Object *pObject );        // nothing below a radius of 1e-6
    bool        DrawObjectBoundingBoxes ( Object *pObject );
    bool        DrawObjectSkeleton      ( Object *pObject );        // false without skinning data and skeleton
    bool        DrawObjectRigidBody     ( Object *pObject );
    bool        DrawObject3DSoundAttenuation( Object *pObject );
    // Shared pieces of the drawers
    void        SetupHelperPass         ( ) const;                  // colour writes, depth tested not written, no skinning
    bool        PassEnabled             ( Scene *pScene, uint32_t iFilterBit ) const;
    template<class F> void VisitObjects ( Scene *pScene, uint32_t iType, bool bSkipActiveCamera, F &&fDraw );
    bool        DrawLitPass             ( Object *pCamera, Scene *pScene, uint32_t iFilterBit, uint32_t iType, uint32_t iAmbient,
                                          bool (RendererEditionManager::*pDraw)( Object *, Object * ) );
    GFXMaterial *BindMaterial           ( uint32_t iMaterial, float fOpacity ) const;
    void        DrawMesh                ( const GFXMesh *pMesh, const Vector3 &vPosition, const Quaternion &qRotation, const Vector3 &vScale ) const;
    void        DrawThreeCircles        ( const Vector3 &vPosition, const Vector3 &vScale ) const;

    // Tools, screen overlays and scene overlays (RendererEditionManager_Overlays.cpp)
    bool        DrawNavMesh             ( Scene *pScene );
    bool        DrawObjectNavPath       ( Object *pObject, Scene *pScene );
    void        DrawRoad                ( Curve3 &oRoad, float fWidth );    // queued lines
    bool        DrawTerrainGizmos       ( Scene *pScene );
    void        DrawTerrainLayerWeights ( Scene *pScene, SceneEditionManager &e, Terrain &t );  // under paint mode 4
    bool        DrawSectors             ( Scene *pScene );
    bool        DrawObjectTags          ( Scene *pScene );
    bool        DrawTranslationTool     ( const Vector3 &vPosition, const Quaternion &qRotation, float fScale, uint8_t iSelectedAxis, bool bAxis1, bool bAxis2, bool bAxis3 );
    bool        DrawRotationTool        ( const Vector3 &vPosition, const Quaternion &qRotation, float fScale, uint8_t iSelectedAxis, bool bAxis1, bool bAxis2, bool bAxis3 );
    bool        DrawScaleTool           ( const Vector3 &vPosition, const Quaternion &qRotation, float fScale, uint8_t iSelectedAxis, bool bAxis1, bool bAxis2, bool bAxis3 );
    bool        DrawGravityTool         ( const Vector3 &vPosition, const Quaternion &qRotation, float fScale, uint8_t iSelectedAxis, bool bAxis1, bool bAxis2, bool bAxis3 );
    bool        DrawMeasureDistance     ( Scene *pScene );
    bool        DrawPaintTool           ( Scene *pScene );
    bool        DrawSelectionRectangle  ( Scene *pScene );
    bool        DrawInfoBox             ( Scene *pScene );
    bool        DrawBottomLeftAxis      ( Scene *pScene );
    bool        DrawGrid                ( Scene *pScene );          // draws nothing; Draw does not call it
    void        SetupToolPass           ( );
    void        DrawToolHandles         ( const GFXMesh *pMesh, const Vector3 &vPosition, const Quaternion &qRotation, const Vector3 &vScale,
                                          uint8_t iSelectedAxis, const bool abAxes[3], bool bYHandle );

    Renderer   *pRenderer               = nullptr;                  // owner
    Scene      *pScene                  = nullptr;                  // of the last Draw
    GFXMesh    *pHelperBoxMesh          = nullptr;                  // the internal meshes (temporary resources)
    GFXMesh    *pCameraMesh             = nullptr;
    GFXMesh    *pUnitBoxMesh            = nullptr;
    GFXMesh    *pArrowMesh              = nullptr;
    GFXMesh    *pDownConeMesh           = nullptr;
    GFXMesh    *pSphereMesh             = nullptr;
    GFXMesh    *pScaleHandleMesh        = nullptr;
    GFXMesh    *pRotationHandleMesh     = nullptr;
    GFXMesh    *pCircleMesh             = nullptr;
    GFXMesh    *pCrossMesh              = nullptr;
    GFXMesh    *pLineMesh               = nullptr;
    GFXMesh    *pCylinderMesh           = nullptr;
    GFXMesh    *pDiskMesh               = nullptr;
    GFXMesh    *pConeMesh               = nullptr;
    GFXMesh    *pBoxMesh                = nullptr;
    GFXMesh    *pBoxCornersMesh         = nullptr;
    GFXMesh    *pPyramidMesh            = nullptr;
    GFXMaterial *aMaterials[kMaterialCount] = { };                  // temporary resources
    Array<GFXVertexBuffer *, 0>         aTemporaryVertexBuffers;    // terrain layer weights; released with the resources
    Array<DrawQuery, 0>                 aDrawQueries3D;
    Array<DrawQuery, 0>                 aDrawQueries2D;
    Array<char, 0>                      aQueryTexts;                // texts of the queued type-10 records, zero-terminated
    GFXLight                            oDefaultLight;
    Array<PrepareDrawCallbackInfo, 0>   aPrepareDrawCallbacks;
    Array<PrepareDrawCallbackInfo, 0>   aCallbacksInWalk;           // the list as step 6 began
    Array<uint32_t, 0>                  aDrawnSectors;              // empty between frames
    Array<Vector3, 0>                   aNavPoints;                 // navigation node positions sorted by pass, then as read; storage kept
    Array<uint8_t, 0>                   aNavPasses;                 // the pass of each navigation node; storage kept
};

}} // namespace Corvane::EngineCore
