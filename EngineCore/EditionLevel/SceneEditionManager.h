#pragma once
// The editing state of one scene for an authoring tool: what is selected (objects and the parts of
// their attributes, faces, joints, terrain chunks and road points, navigation nodes, terrain layers
// and modifiers), the mouse rays and what they pick, the transform tool, the measure and paint
// modes, display and selection filters, editing layers, the grid and the prelighting settings.
// Created by the scene in authoring mode; main thread only, no lock.

#include "EngineCore/EditionLevel/SceneEditionLayer.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Ray3.h"
#include "EngineCore/LowLevel/Core/Sphere.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Core/Vector3.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexV1N1T2.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class GFXMaterial;
class GFXMesh;
class GFXParticleSystem;
class File;
class GFXVertexBuffer;
class Memory;
class Object;
class Quaternion;
class Scene;
struct SceneEditionManagerTestAccess;

class SceneEditionManager
{
public:
    // What a selection item names; the positive values are the attribute bits of the object type
    enum SelectionItemType : int32_t
    {
        kItemNavigationNode     = -5,
        kItemSkeletonJoint      = -4,
        kItemTerrainChunk       = -3,
        kItemTerrainRoadPoint   = -2,
        kItemMeshFace           = -1,
        kItemObject             = 0,
        kItemCamera             = 1,
        kItemGroup              = 2,
        kItemLight              = 4,
        kItemSfx                = 8,
        kItemShape              = 16,
        kItemSensor             = 32,
        kItemOccluder           = 64,
        kItemCollider           = 128,
        kItemReflector          = 256,
        kItemProjector          = 512,
    };
    static constexpr uint32_t kSelectionListCount = 16;

    // Type, key and two sub-keys (see the item types); all zero means "no item". An object item
    // keeps the object its key last named, good while the scenes' object tables are unchanged
    // (Scene::GetObjectTablesGeneration); it is no part of the item's value.
    struct SelectionItem
    {
        int32_t     iType       = 0;
        uint32_t    iKey        = 0;
        uint32_t    iSubKey1    = 0;
        uint32_t    iSubKey2    = 0;
        mutable const Object *pFoundObject  = nullptr;
        mutable uint64_t iFoundGeneration   = 0;

        constexpr   SelectionItem   ( )                                 { }
        constexpr   SelectionItem   ( int32_t t, uint32_t k, uint32_t s1, uint32_t s2 ) : iType(t), iKey(k), iSubKey1(s1), iSubKey2(s2) { }
        bool        IsNull          ( ) const                           { return iType == 0 && iKey == 0; }
        bool        operator==      ( const SelectionItem &o ) const    { return iType == o.iType && iKey == o.iKey && iSubKey1 == o.iSubKey1 && iSubKey2 == o.iSubKey2; }
    };

    // An editing layer (name, colour, hide and freeze flags, object IDs)
    using Layer = SceneEditionLayer;
    static constexpr uint32_t kLayerHidden      = SceneEditionLayer::kHidden;
    static constexpr uint32_t kLayerFrozen      = SceneEditionLayer::kFrozen;

    // Modes and filters (32-bit; values the manager does not test are stored as given)
    enum ToolMode : uint32_t                { };
    enum ToolOption : uint32_t              { };
    enum GroupMode : uint32_t               { kGroupModeWhole = 0 };
    enum SelectionMode : uint32_t           { kSelectionModeRoot = 0 };
    enum SelectionPattern : uint32_t        { };
    enum TranslationToolAxisMode : uint32_t { };
    enum TranslationToolSnapMode : uint32_t { };
    enum MeasureMode : uint32_t             { };
    enum PaintMode : uint32_t               { };
    enum DisplayFilter : uint32_t           { };
    enum SelectionFilter : uint32_t
    {
        kFilterObjects = 0, kFilterCameras = 1, kFilterGroups = 2, kFilterLights = 3, kFilterSfx = 4,
        kFilterShapes = 5, kFilterSensors = 6, kFilterOccluders = 7, kFilterNavigationNodes = 10,
        kFilterTerrainChunks = 12, kFilterTerrainRoadPoints = 13, kFilterMeshFaces = 14, kFilterProjectors = 15,
    };
    static constexpr uint32_t kDefaultDisplayFilterMask = 0xFE62FFFFu;
    static constexpr uint32_t kNone                     = 0xFFFFFFFFu;

    // Lifetime and binding
                SceneEditionManager ( );                            // sixteen empty lists, layer 0
               ~SceneEditionManager ( );                            // Clear, then the containers
                SceneEditionManager ( const SceneEditionManager & ) = delete;
    SceneEditionManager &operator=  ( const SceneEditionManager & ) = delete;
    void        SetScene            ( Scene *p );                   // the objects kept in the items are forgotten
    static void AttachToScenes      ( );                            // scenes in authoring mode make, read and write theirs through it
    Scene      *GetScene            ( ) const                       { return pScene; }
    void        Clear               ( );                            // back to an empty editing state

    // Main object and mouse rays
    void        SetMainObject       ( Object *p )                   { pMainObject = p; }
    Object     *GetMainObject       ( ) const                       { return pMainObject; }
    void        SetMouseRay         ( const Ray3 &r )               { oPreviousMouseRay = oMouseRay; oMouseRay = r; }
    const Ray3 &GetMouseRay         ( ) const                       { return oMouseRay; }
    const Ray3 &GetPreviousMouseRay ( ) const                       { return oPreviousMouseRay; }
    void        ComputeToolAxisOnMouseRay( );                       // tool scale, then the gizmo axis under the mouse ray

    // Selection items (the bool of the getters has no effect)
    SelectionItem GetFirstSelectedItem( SelectionItemType eType, bool bUnused );
    SelectionItem GetLastSelectedItem ( SelectionItemType eType, bool bUnused );
    SelectionItem GetNextSelectedItem ( const SelectionItem &oItem, bool bUnused );   // after the given one, via the shared cursor
    SelectionItem GetSelectedItemAt   ( SelectionItemType eType, uint32_t i ) const;
    uint32_t    GetSelectedItemCount( SelectionItemType eType ) const;
    void        ClearItemSelection  ( SelectionItemType eType );    // storage kept; 0 and -5 cascade
    bool        IsItemSelected      ( const SelectionItem &oItem ) const;
    void        ToggleItemSelection ( const SelectionItem &oItem );
    void        SelectItem          ( const SelectionItem &oItem, bool bSelect );      // keeps object and attribute lists in step

    // Geometry of items (global space; all zero when the item names nothing) and of the selection
    Vector3     GetSelectedItemPosition( const SelectionItem &oItem ) const;
    Sphere      GetSelectedItemBoundingSphere( const SelectionItem &oItem ) const;
    Box         GetSelectedItemBoundingBox( const SelectionItem &oItem ) const;
    bool        ComputeSelectionBoundingSphere( Sphere &oOut ) const;   // false without objects, nodes, chunks or road points
    bool        ComputeSelectionBoundingBox( Box &oOut ) const;         // whether the box has a positive extent in x

    // Picking: what lies under the mouse ray
    void        ComputePickedObject ( );                            // every picked member, from the mouse ray
    Object     *GetPickedObject     ( ) const                       { return pPickedObject; }
    const Vector3 &GetPickedPoint   ( ) const                       { return vPickedPoint; }
    uint32_t    GetPickedTerrainChunk( ) const                      { return iPickedTerrainChunk; }
    uint32_t    GetPickedMeshSubset ( ) const                       { return iPickedMeshSubset; }
    uint32_t    GetPickedMeshFace   ( ) const                       { return iPickedMeshFace; }
    GFXMaterial *GetPickedMaterial  ( ) const                       { return pPickedMaterial; }
    uint32_t    GetPickedTerrainRoadPoint( ) const                  { return iPickedTerrainRoadPoint; }   // never set here
    GFXParticleSystem *GetPickedParticleSystem( ) const             { return pPickedParticleSystem; }    // never set here
    bool        SearchCollidingObjectsInFrustum( uint32_t iType, const Ray3 &oRay, Array<Object *, 0> &aOut ) const;

    // Terrain chunks, road points (one 32-bit code each: point in bits 0 to 7, road 8 to 19, layer
    // 20 to 31), terrain modifiers and layers, navigation nodes. Out of range: chunk and node keys
    // and list entries 0, road point codes kNone.
    void        SetTerrainChunkSelected( uint32_t i, bool bSelect, bool bUnused );
    void        ToggleTerrainChunkSelection( uint32_t i )           { ToggleItemSelection(SelectionItem(kItemTerrainChunk, i, 0, 0)); }
    void        ClearTerrainChunkSelection( )                       { EmptyList(kItemTerrainChunk, false); }
    uint32_t    GetSelectedTerrainChunkCount( ) const               { return GetSelectedItemCount(kItemTerrainChunk); }
    uint32_t    GetSelectedTerrainChunkAt( uint32_t i ) const       { return GetSelectedItemAt(kItemTerrainChunk, i).iKey; }
    bool        IsTerrainChunkSelected( uint32_t i ) const          { return IsItemSelected(SelectionItem(kItemTerrainChunk, i, 0, 0)); }
    bool        IsPointInASelectedTerrainChunk( const Vector3 &v ) const;   // false without terrain
    static constexpr uint32_t EncodeTerrainRoadPoint( uint32_t iLayer, uint32_t iRoad, uint32_t iPoint ) { return (((iLayer << 12) | iRoad) << 8) | iPoint; }
    static void DecodeTerrainRoadPoint( uint32_t iCode, uint32_t &iLayer, uint32_t &iRoad, uint32_t &iPoint );
    void        SetTerrainRoadPointSelected( uint32_t iCode, bool bSelect ) { SelectItem(RoadPointItem(iCode), bSelect); }
    void        ToggleTerrainRoadPointSelection( uint32_t iCode )   { ToggleItemSelection(RoadPointItem(iCode)); }
    void        ClearTerrainRoadPointSelection( )                   { EmptyList(kItemTerrainRoadPoint, false); }
    uint32_t    GetSelectedTerrainRoadPointCount( ) const           { return GetSelectedItemCount(kItemTerrainRoadPoint); }
    uint32_t    GetSelectedTerrainRoadPointAt( uint32_t i ) const;
    uint32_t    GetLastSelectedTerrainRoadPoint( ) const;
    Vector3     GetLastSelectedTerrainRoadPointPosition( ) const;   // (0, 0, 0) when there is no such point
    Vector3     GetSelectedTerrainRoadPointPositionAt( uint32_t i ) const;
    void        DeleteSelectedTerrainRoadPoints( );                 // a road left without points goes too
    void        SetTerrainModifierSelected( uint32_t i, bool b )        { SetIndexSelected(aSelectedTerrainModifiers, i, b); }
    void        SetTerrainVegetationLayerSelected( uint32_t i, bool b ) { SetIndexSelected(aSelectedTerrainVegetationLayers, i, b); }
    void        SetTerrainMaterialLayerSelected( uint32_t i, bool b )   { SetIndexSelected(aSelectedTerrainMaterialLayers, i, b); }
    void        SetTerrainRoadLayerSelected( uint32_t i, bool b )       { SetIndexSelected(aSelectedTerrainRoadLayers, i, b); }
    uint32_t    GetSelectedTerrainModifierCount( ) const            { return aSelectedTerrainModifiers.GetCount(); }
    uint32_t    GetSelectedTerrainVegetationLayerCount( ) const     { return aSelectedTerrainVegetationLayers.GetCount(); }
    uint32_t    GetSelectedTerrainMaterialLayerCount( ) const       { return aSelectedTerrainMaterialLayers.GetCount(); }
    uint32_t    GetSelectedTerrainRoadLayerCount( ) const           { return aSelectedTerrainRoadLayers.GetCount(); }
    uint32_t    GetSelectedTerrainModifierAt( uint32_t i ) const        { return IndexAt(aSelectedTerrainModifiers, i); }
    uint32_t    GetSelectedTerrainVegetationLayerAt( uint32_t i ) const { return IndexAt(aSelectedTerrainVegetationLayers, i); }
    uint32_t    GetSelectedTerrainMaterialLayerAt( uint32_t i ) const   { return IndexAt(aSelectedTerrainMaterialLayers, i); }
    uint32_t    GetSelectedTerrainRoadLayerAt( uint32_t i ) const       { return IndexAt(aSelectedTerrainRoadLayers, i); }
    void        ClearTerrainModifierSelection( )                    { aSelectedTerrainModifiers.RemoveAll(false); }
    void        ClearTerrainVegetationLayerSelection( )             { aSelectedTerrainVegetationLayers.RemoveAll(false); }
    void        ClearTerrainMaterialLayerSelection( )               { aSelectedTerrainMaterialLayers.RemoveAll(false); }
    void        ClearTerrainRoadLayerSelection( )                   { aSelectedTerrainRoadLayers.RemoveAll(false); }
    void        ClearNavigationNodeSelection( )                     { ClearItemSelection(kItemNavigationNode); }    // flags too
    uint32_t    GetSelectedNavigationNodeCount( ) const             { return GetSelectedItemCount(kItemNavigationNode); }
    uint32_t    GetSelectedNavigationNodeAt( uint32_t i ) const     { return GetSelectedItemAt(kItemNavigationNode, i).iKey; }

    // Face selection on a previewed shape: a temporary copy of it shows a mesh holding exactly the
    // selected triangles; the picked subset can be split into two new named meshes.
    void        SetTemporaryPreviewObject( Object *pObject );       // a shape starts or changes the preview, null ends it
    Object     *GetTemporaryPreviewObject( ) const                  { return pPreviewObject ? pTemporaryPreviewObject : nullptr; }
    Object     *GetPreviewObject    ( ) const                       { return pPreviewObject; }
    void        ToggleObjectFaceSelection( uint32_t iSubset, uint32_t iFace );  // faces of the picked subset only
    bool        ExplodeMeshFromSelection( GFXMesh **ppRest, GFXMesh **ppSelection, const String &sRestName, const String &sSelectionName );

    // Object selection: groups and hierarchies act as a whole under group mode 0. The type
    // arguments are object type masks; 0x7FFFFFFF (and 0) name the object list.
    static constexpr uint32_t kAllTypes = 0x7FFFFFFFu;
    void        SetGroupMode        ( GroupMode e )                 { eGroupMode = e; }
    GroupMode   GetGroupMode        ( ) const                       { return eGroupMode; }
    void        SelectObject        ( Object *pObject, bool bSelect );
    void        ToggleObjectSelection( Object *pObject );
    void        SetGroupSelected    ( Object *pGroup, bool bSelect );   // the subtree, then the group
    bool        IsObjectSelected    ( const Object *pObject ) const;    // its edition data's selected flag
    void        ClearObjectSelection( bool bFromScene );            // true: every scene object deselected; false: the object list
    void        RebuildObjectSelectionFromScene( );                 // lists rebuilt from the objects' selected flags
    uint32_t    GetSelectedObjectCount( ) const                     { return GetSelectedItemCount(kItemObject); }
    uint32_t    SearchSelectedObjectCount( uint32_t iType ) const;
    bool        AreAllSelectedObjectsOfClass( uint32_t iType ) const;
    bool        IsSelectionMatchingPattern( SelectionPattern e ) const;     // patterns 0 to 5
    Object     *GetFirstSelectedObject( uint32_t iType, bool bUnused );
    Object     *GetLastSelectedObject ( uint32_t iType, bool bUnused );
    Object     *GetNextSelectedObject ( const Object *pObject, uint32_t iType, bool bUnused );
    void        SelectObjectInRectangle( bool bSelect );            // under the selection filter
    void        ToggleInRectangleSelection( );

    // Edit records: copies of the selection, and the objects taken out of the scene for undo
    void        BackupObjectSelection( );                           // copies of the selected objects
    void        ClearObjectSelectionBackup( );                      // the copy buffer released, storage kept
    const Array<Object *, 0> &GetCopyBuffer( ) const                { return aCopyBuffer; }
    bool        SetObjectAsToBeDeleted( Object *pObject );          // false when it cannot be recorded: left in the scene
    Object     *RestoreLastToBeDeletedObject( );                    // last in, first out; null when none
    uint32_t    GetToBeDeletedObjectCount( ) const                  { return aToBeDeletedObjects.GetCount(); }
    void        ReleaseToBeDeletedObjects( );                       // deletions made final, storage freed

    // Transform tool: a gizmo of three axes on the pivot (the last selected object, else the last
    // selected road point) and the move, turn, scale or drop that a mouse drag gives. Tool modes:
    // 1 translate, 2 rotate, 3 scale, any other none. Axes: 0 none, 1 X, 2 Y, 3 Z, 4 all (scale).
    void        SetToolMode         ( ToolMode e );                 // then constraints and the axis again
    ToolMode    GetToolMode         ( ) const                       { return eToolMode; }
    void        SetToolOption       ( ToolOption e );               // 1: world axes, no Y in translate mode
    ToolOption  GetToolOption       ( ) const                       { return eToolOption; }
    uint8_t     GetToolSelectedAxis ( ) const                       { return iToolSelectedAxis; }
    float       GetToolScale        ( ) const                       { return fToolScale; }
    void        SetToolDisabled     ( bool b )                      { bToolDisabled = b; }
    bool        IsToolDisabled      ( ) const                       { return bToolDisabled; }
    void        StartToolUsage      ( )                             { bToolInUse = true; }
    void        StopToolUsage       ( )                             { bToolInUse = false; }
    bool        IsToolInUse         ( ) const                       { return bToolInUse; }
    void        SetTranslationToolAxisMode( TranslationToolAxisMode e ) { eTranslationToolAxisMode = e; }   // 1: the pivot's own axes
    TranslationToolAxisMode GetTranslationToolAxisMode( ) const     { return eTranslationToolAxisMode; }
    void        SetTranslationToolSnapMode( TranslationToolSnapMode e ) { eTranslationToolSnapMode = e; }   // held for the host
    TranslationToolSnapMode GetTranslationToolSnapMode( ) const     { return eTranslationToolSnapMode; }
    void        ComputeToolScale    ( );                            // gizmo size in world units
    bool        IsAxisEnabled       ( uint8_t iAxis ) const;        // whether the gizmo shows the axis as usable
    // One drag step from the previous to the current mouse ray (neutral values when there is
    // nothing to move or a ray or direction is degenerate)
    Vector3     ComputeTranslationVector( const Ray3 &oPrevious, const Ray3 &oCurrent ) const;
    Quaternion  ComputeRotationQuaternion( const Ray3 &oPrevious, const Ray3 &oCurrent, const Vector3 &vUnused ) const;
    Vector3     ComputeScaleVector  ( const Ray3 &oPrevious, const Ray3 &oCurrent, const Vector3 &vDirection ) const;  // direction: uniform drag axis
    Vector3     ComputeGravityVector( const Ray3 &oPrevious, const Ray3 &oCurrent );    // horizontal drag, then down onto the ground

    // Measure and paint
    void        SetMeasureMode      ( MeasureMode e )               { eMeasureMode = e; }
    MeasureMode GetMeasureMode      ( ) const                       { return eMeasureMode; }
    void        SetMeasureDistanceStart( const Vector3 &v )         { vMeasureDistanceStart = v; }
    void        SetMeasureDistanceEnd( const Vector3 &v )           { vMeasureDistanceEnd = v; }
    const Vector3 &GetMeasureDistanceStart( ) const                 { return vMeasureDistanceStart; }
    const Vector3 &GetMeasureDistanceEnd( ) const                   { return vMeasureDistanceEnd; }
    void        SetPaintMode        ( PaintMode e )                 { ePaintMode = e; }
    PaintMode   GetPaintMode        ( ) const                       { return ePaintMode; }
    void        SetPaintBrushSize   ( float f )                     { fPaintBrushSize = f; }
    float       GetPaintBrushSize   ( ) const                       { return fPaintBrushSize; }
    void        SetPaintBrushPosition( const Vector3 &v )           { vPaintBrushPosition = v; }
    const Vector3 &GetPaintBrushPosition( ) const                   { return vPaintBrushPosition; }
    void        SetPaintBrushNormal ( const Vector3 &v )            { vPaintBrushNormal = v; }
    const Vector3 &GetPaintBrushNormal( ) const                     { return vPaintBrushNormal; }
    void        AddPaintBrushInnerCircleVertex( const Vector3 &v )  { aPaintBrushInnerCircle.Add(v); }
    void        AddPaintBrushOuterCircleVertex( const Vector3 &v )  { aPaintBrushOuterCircle.Add(v); }
    uint32_t    GetPaintBrushInnerCircleVertexCount( ) const        { return aPaintBrushInnerCircle.GetCount(); }
    uint32_t    GetPaintBrushOuterCircleVertexCount( ) const        { return aPaintBrushOuterCircle.GetCount(); }
    const Vector3 &GetPaintBrushInnerCircleVertexAt( uint32_t i ) const { return aPaintBrushInnerCircle[i]; }   // i below the count
    const Vector3 &GetPaintBrushOuterCircleVertexAt( uint32_t i ) const { return aPaintBrushOuterCircle[i]; }
    void        ClearPaintBrushInnerCircleVertices( )               { aPaintBrushInnerCircle.RemoveAll(false); }
    void        ClearPaintBrushOuterCircleVertices( )               { aPaintBrushOuterCircle.RemoveAll(false); }
    void        ComputePaintBrushSplatVB( const Vector2 &vCentre, const Vector2 &vSize, float f );   // from the terrain, when there is one
    const Array<GFXVertexV1N1T2, 0> &GetPaintBrushSplatVertices( ) const { return aPaintBrushSplatVertices; }
    GFXVertexBuffer *GetPaintBrushSplatVB( ) const                  { return pPaintBrushSplatVB; }

    // Selection mode, filter and rectangle
    void        SetSelectionMode    ( SelectionMode e )             { eSelectionMode = e; }
    SelectionMode GetSelectionMode  ( ) const                       { return eSelectionMode; }
    void        SetSelectionGrayed  ( bool b )                      { bSelectionGrayed = b; }
    bool        IsSelectionGrayed   ( ) const                       { return bSelectionGrayed; }
    void        SetRectangleSelectionStart( const Vector2 &v )      { vRectangleSelectionStart = v; }
    void        SetRectangleSelectionEnd( const Vector2 &v )        { vRectangleSelectionEnd = v; }
    const Vector2 &GetRectangleSelectionStart( ) const              { return vRectangleSelectionStart; }
    const Vector2 &GetRectangleSelectionEnd( ) const                { return vRectangleSelectionEnd; }
    void        SetSelectionFilter  ( SelectionFilter e );          // clears what the old filter selected
    SelectionFilter GetSelectionFilter( ) const                     { return eSelectionFilter; }

    // Display filter (bits 0 to 10 decide which objects are shown) and its words
    void        SetDisplayFilter    ( DisplayFilter e, bool b );    // bit (value modulo 32)
    bool        GetDisplayFilter    ( DisplayFilter e ) const       { return (iDisplayFilterMask >> (uint32_t(e) % 32u)) & 1u; }
    void        SetDisplayFilterMask( uint32_t i )                  { iDisplayFilterMask = i; }
    uint32_t    GetDisplayFilterMask( ) const                       { return iDisplayFilterMask; }
    bool        TestObjectVisibility( const Object *pObject ) const;
    void        SetDisplayFilterString( const String &s );          // split into its non-empty space-separated words
    const String &GetDisplayFilterString( ) const                   { return sDisplayFilterString; }
    uint32_t    GetDisplayFilterWordCount( ) const                  { return aDisplayFilterWords.GetCount(); }
    const String &GetDisplayFilterWordAt( uint32_t i ) const        { return aDisplayFilterWords[i]; }   // i below the count
    bool        TestObjectDisplayFilterString( const Object *pObject ) const;   // a word in the edition name, any case
    void        SetInfoBoxText      ( const String &s )             { sInfoBoxText = s; }
    const String &GetInfoBoxText    ( ) const                       { return sInfoBoxText; }

    // Layers (out of range: the defaults of each getter, false from the setters)
    uint16_t    GetLayerCount       ( ) const                       { return uint16_t(aLayers.GetCount()); }
    bool        AddLayer            ( uint16_t &iIndex );
    void        RemoveLayer         ( uint16_t i );                 // never the default layer; its objects go to the default
    void        RemoveAllLayers     ( );                            // the default layer remains, as layer 0
    void        SwapLayers          ( uint16_t a, uint16_t b );
    String      GetLayerName        ( uint16_t i ) const;
    bool        SetLayerName        ( uint16_t i, const String &s );
    GFXColor    GetLayerColor       ( uint16_t i ) const;           // 0x808080FF out of range
    bool        SetLayerColor       ( uint16_t i, const GFXColor &c );  // made opaque, never nearly black or white
    static GFXColor AdjustLayerColor( const GFXColor &c );
    bool        SetLayerHide        ( uint16_t i, bool b )          { return SetLayerFlag(i, kLayerHidden, b); }
    bool        SetLayerFreeze      ( uint16_t i, bool b )          { return SetLayerFlag(i, kLayerFrozen, b); }
    bool        GetLayerHide        ( uint16_t i ) const            { return i < aLayers.GetCount() && (aLayers[i].iFlags & kLayerHidden) != 0; }
    bool        GetLayerFreeze      ( uint16_t i ) const            { return i < aLayers.GetCount() && (aLayers[i].iFlags & kLayerFrozen) != 0; }
    uint32_t    GetLayerObjectCount ( uint16_t i ) const            { return i < aLayers.GetCount() ? aLayers[i].aObjectIDs.GetCount() : 0; }
    Object     *GetLayerObjectAt    ( uint16_t i, uint32_t j ) const;   // null when gone from the scene
    void        SetDefaultLayer     ( uint16_t i )                  { iDefaultLayer = i; }
    uint16_t    GetDefaultLayer     ( ) const                       { return iDefaultLayer; }
    uint16_t    GetObjectLayer      ( const Object *pObject ) const;    // the default layer without edition data
    bool        SetObjectLayer      ( Object *pObject, uint16_t i );    // false without edition data or past the layers

    // Prelighting parameters, held for the lightmap baker (flags kept as the byte given or read)
    struct PrelightingSettings
    {
        float       fClipDistance               = 10.0f;
        GFXColor    oSkylightColor;
        uint8_t     bUseBackfaceRayCasting      = 1;
        uint8_t     bUseShadowCasting           = 1;
        uint8_t     bUseAmbientOcclusion        = 0;
        uint16_t    iAmbientOcclusionQuality    = 50;
        float       fAmbientOcclusionSurfaceOffset = 0.01f;
        float       fAmbientOcclusionAmount     = 0.5f;
        float       fAmbientOcclusionDistance   = 10.0f;
        uint8_t     bAmbientOcclusionUseDistanceAttenuation = 0;
        uint8_t     bAmbientOcclusionUseAveragedNormals = 1;
        uint8_t     iLightmapResolution         = 5;
        uint8_t     iLightmapCompression        = 1;
        uint8_t     iLightmapSubsampling        = 2;
        uint8_t     bLightmapUseQuantizer       = 1;
        uint8_t     iLightmapQuantizerDecimals  = 3;
        uint8_t     bLightmapUseBlur            = 0;
        float       fLightmapSurfaceOffset      = 0.01f;
        float       fTerrainAmbientOcclusionAmount = 0.0f;
        float       fTerrainAmbientOcclusionDistance = 10.0f;

                    PrelightingSettings( )                          { oSkylightColor.SetR8G8B8A8(0); }
    };

    // Settings block: selection filter, display filter mask, grid, prelighting and layers
    static constexpr uint8_t kSettingsVersion = 10;
    bool        Save                ( File &f ) const;              // true
    bool        Load                ( File &f );                    // any version; false at the first damaged field
    bool        Copy                ( const SceneEditionManager *pOther );  // layer members looked up in this scene; true
    void        SetGridCellSize     ( float f )                     { fGridCellSize = f; }
    float       GetGridCellSize     ( ) const                       { return fGridCellSize; }
    void        SetGridCellCount    ( uint32_t i )                  { iGridCellCount = i; }
    uint32_t    GetGridCellCount    ( ) const                       { return iGridCellCount; }
    void        SetPrelightingClipDistance( float f )               { oPrelighting.fClipDistance = f; }
    float       GetPrelightingClipDistance( ) const                 { return oPrelighting.fClipDistance; }
    void        SetPrelightingSkylightColor( const GFXColor &c )    { oPrelighting.oSkylightColor = c; }
    GFXColor    GetPrelightingSkylightColor( ) const                { return oPrelighting.oSkylightColor; }
    void        SetPrelightingUseBackfaceRayCasting( bool b )       { oPrelighting.bUseBackfaceRayCasting = b; }
    bool        GetPrelightingUseBackfaceRayCasting( ) const        { return oPrelighting.bUseBackfaceRayCasting != 0; }
    void        SetPrelightingUseShadowCasting( bool b )            { oPrelighting.bUseShadowCasting = b; }
    bool        GetPrelightingUseShadowCasting( ) const             { return oPrelighting.bUseShadowCasting != 0; }
    void        SetPrelightingUseAmbientOcclusion( bool b )         { oPrelighting.bUseAmbientOcclusion = b; }
    bool        GetPrelightingUseAmbientOcclusion( ) const          { return oPrelighting.bUseAmbientOcclusion != 0; }
    void        SetPrelightingAmbientOcclusionQuality( uint16_t i ) { oPrelighting.iAmbientOcclusionQuality = i; }
    uint16_t    GetPrelightingAmbientOcclusionQuality( ) const      { return oPrelighting.iAmbientOcclusionQuality; }
    void        SetPrelightingAmbientOcclusionSurfaceOffset( float f ) { oPrelighting.fAmbientOcclusionSurfaceOffset = f; }
    float       GetPrelightingAmbientOcclusionSurfaceOffset( ) const { return oPrelighting.fAmbientOcclusionSurfaceOffset; }
    void        SetPrelightingAmbientOcclusionAmount( float f )     { oPrelighting.fAmbientOcclusionAmount = f; }
    float       GetPrelightingAmbientOcclusionAmount( ) const       { return oPrelighting.fAmbientOcclusionAmount; }
    void        SetPrelightingAmbientOcclusionDistance( float f )   { oPrelighting.fAmbientOcclusionDistance = f; }
    float       GetPrelightingAmbientOcclusionDistance( ) const     { return oPrelighting.fAmbientOcclusionDistance; }
    void        SetPrelightingAmbientOcclusionUseDistanceAttenuation( bool b ) { oPrelighting.bAmbientOcclusionUseDistanceAttenuation = b; }
    bool        GetPrelightingAmbientOcclusionUseDistanceAttenuation( ) const  { return oPrelighting.bAmbientOcclusionUseDistanceAttenuation != 0; }
    void        SetPrelightingAmbientOcclusionUseAveragedNormals( bool b )     { oPrelighting.bAmbientOcclusionUseAveragedNormals = b; }
    bool        GetPrelightingAmbientOcclusionUseAveragedNormals( ) const      { return oPrelighting.bAmbientOcclusionUseAveragedNormals != 0; }
    void        SetPrelightingLightmapResolution( uint8_t i )       { oPrelighting.iLightmapResolution = i; }
    uint8_t     GetPrelightingLightmapResolution( ) const           { return oPrelighting.iLightmapResolution; }
    void        SetPrelightingLightmapCompression( uint8_t i )      { oPrelighting.iLightmapCompression = i; }
    uint8_t     GetPrelightingLightmapCompression( ) const          { return oPrelighting.iLightmapCompression; }
    void        SetPrelightingLightmapSubsampling( uint8_t i )      { oPrelighting.iLightmapSubsampling = i; }
    uint8_t     GetPrelightingLightmapSubsampling( ) const          { return oPrelighting.iLightmapSubsampling; }
    void        SetPrelightingLightmapUseQuantizer( bool b )        { oPrelighting.bLightmapUseQuantizer = b; }
    bool        GetPrelightingLightmapUseQuantizer( ) const         { return oPrelighting.bLightmapUseQuantizer != 0; }
    void        SetPrelightingLightmapQuantizerDecimals( uint8_t i ) { oPrelighting.iLightmapQuantizerDecimals = i; }
    uint8_t     GetPrelightingLightmapQuantizerDecimals( ) const    { return oPrelighting.iLightmapQuantizerDecimals; }
    void        SetPrelightingLightmapUseBlur( bool b )             { oPrelighting.bLightmapUseBlur = b; }
    bool        GetPrelightingLightmapUseBlur( ) const              { return oPrelighting.bLightmapUseBlur != 0; }
    void        SetPrelightingLightmapSurfaceOffset( float f )      { oPrelighting.fLightmapSurfaceOffset = f; }
    float       GetPrelightingLightmapSurfaceOffset( ) const        { return oPrelighting.fLightmapSurfaceOffset; }
    void        SetTerrainPrelightingAmbientOcclusionAmount( float f )   { oPrelighting.fTerrainAmbientOcclusionAmount = f; }
    float       GetTerrainPrelightingAmbientOcclusionAmount( ) const     { return oPrelighting.fTerrainAmbientOcclusionAmount; }
    void        SetTerrainPrelightingAmbientOcclusionDistance( float f ) { oPrelighting.fTerrainAmbientOcclusionDistance = f; }
    float       GetTerrainPrelightingAmbientOcclusionDistance( ) const   { return oPrelighting.fTerrainAmbientOcclusionDistance; }

private:
    friend class Memory;
    friend struct SceneEditionManagerTestAccess;
    class ItemIndex;                                                // membership and per-key counts of one list
    using ItemList = Array<SelectionItem, 0>;

    // Lists
    ItemList   *GetList             ( int32_t iType );              // null for a type without a list
    const ItemList *GetList         ( int32_t iType ) const;
    ItemIndex  *GetIndex            ( int32_t iType ) const;
    void        AppendItem          ( int32_t iType, const SelectionItem &o );          // unless present
    void        RemoveItem          ( int32_t iType, const SelectionItem &o );          // later items move up
    void        RemoveItemsWithKey  ( int32_t iType, uint32_t iKey );
    void        EmptyList           ( int32_t iType, bool bFreeStorage );
    void        SelectAttributeItems( const Object &oObject, bool bSelect );
    void        ClearObjectSelectionFromScene( );
    void        ForgetReleasedObject( const Object *p );           // nulls the plain pointers naming it
    static int32_t ObjectListType   ( uint32_t iType )              { return iType == kAllTypes ? 0 : int32_t(iType); }
    Object     *FindObject          ( uint32_t iID ) const;         // null without a scene
    const Object *FindItemObject    ( const SelectionItem &o, uint64_t iGeneration ) const;  // by the key, kept in the item
    void        SetObjectFlags      ( Object *p, bool bSelected, bool bImplicitly );   // nothing without edition data
    void        ComputeToolConstraints( );                          // all allowed, narrowed by each selected object
    void        SelectInRectangle   ( bool bToggle, bool bSelect );

    // Transform tool
    Object     *GetPivotObject      ( ) const;                      // the last selected object, null when gone
    bool        IsToolModeActive    ( ) const                       { return eToolMode >= 1 && eToolMode <= 3; }
    bool        GetAxisConstraint   ( uint32_t iAxis ) const        { return abAxisConstraints[(eToolMode - 1) * 3 + (iAxis - 1)]; }   // active mode, axis 1 to 3
    void        ComputeToolSelectedAxis( );
    void        ResetToolConstraints( bool b )                      { for (bool &c : abAxisConstraints) c = b; }
    void        UpdateToolConstraints( const Object *pObject );     // nothing without edition data

    // Geometry and picking
    bool        ComputeItemGeometry ( const SelectionItem &oItem, Vector3 &vPosition, Sphere &oSphere, Box &oBox ) const;   // false: names nothing
    template<class F> void ForEachSelectedItem( F &&f ) const;     // every list, in key order
    bool        HasBoundsItems      ( ) const;                      // objects, nodes, chunks or road points
    bool        IsPickable          ( const Object *p, const Object *pCamera ) const;
    void        TestPickCandidate   ( Object *p, const Object *pCamera, Object *&pCandidate, float &fBest ) const;
    void        TestProjectorEdges  ( Object *p, Object *&pCandidate, float &fBest ) const;

    // Terrain and face selection
    static SelectionItem RoadPointItem( uint32_t iCode );
    static void SetIndexSelected    ( Array<uint32_t, 0> &a, uint32_t i, bool bSelect );
    static uint32_t IndexAt         ( const Array<uint32_t, 0> &a, uint32_t i ) { return i < a.GetCount() ? a[i] : 0; }
    GFXVertexBuffer *GetPreviewBuffer( ) const;                     // the temporary mesh's buffer, or null
    void        SetUpPreviewCopy    ( const Object &oSource );      // the copy, its temporary mesh and buffer

    // Layers
    bool        SetLayerFlag        ( uint16_t i, uint32_t iFlag, bool b );
    void        RenumberLayerObjects( uint16_t i );                 // the edition data of layer i's objects say i
    void        RemoveLayerAndMoveObjects( uint16_t i, uint16_t iTo );

    // Scene, preview and the selection
    Scene      *pScene                  = nullptr;
    Object     *pMainObject             = nullptr;
    Object     *pPreviewObject          = nullptr;
    Object     *pTemporaryPreviewObject = nullptr;                  // one reference held
    uint32_t    iItemCursor             = 0;
    const Object *pKnownSceneObject     = nullptr;                  // spares SelectItem a lookup: the scene's object with its ID
    IntegerHashTable<ItemList, 0>   oSelections;                    // sixteen lists by item type
    ItemIndex  *apIndexes[kSelectionListCount] = { };               // beside each list, in key order of oSelections
    Array<uint32_t, 0>  aSelectedTerrainModifiers;
    Array<uint32_t, 0>  aSelectedTerrainVegetationLayers;
    Array<uint32_t, 0>  aSelectedTerrainMaterialLayers;
    Array<uint32_t, 0>  aSelectedTerrainRoadLayers;
    Array<Object *, 0>  aCopyBuffer;                                // owned copies
    Array<Object *, 0>  aToBeDeletedObjects;                        // one reference each
    Array<Layer, 0>     aLayers;
    uint16_t    iDefaultLayer           = 0;

    // Picking
    Object     *pPickedObject           = nullptr;
    GFXMaterial *pPickedMaterial        = nullptr;
    GFXParticleSystem *pPickedParticleSystem = nullptr;
    Vector3     vPickedPoint            { 0.0f, 0.0f, 0.0f };
    uint32_t    iPickedMeshSubset       = kNone;
    uint32_t    iPickedMeshFace         = kNone;
    uint32_t    iPickedTerrainChunk     = kNone;
    uint32_t    iPickedTerrainRoadPoint = kNone;
    Array<Object *, 0>  aPickCandidates;                            // kept between calls

    // Transform tool
    ToolMode    eToolMode               = ToolMode(0);
    ToolOption  eToolOption             = ToolOption(0);
    float       fToolScale              = 1.0f;
    uint8_t     iToolSelectedAxis       = 0;                        // 0 none, 1 X, 2 Y, 3 Z, 4 all
    Ray3        oMouseRay;
    Ray3        oPreviousMouseRay;
    bool        bToolDisabled           = false;
    bool        bToolInUse              = false;
    bool        abAxisConstraints[9]    = { };                      // translation, rotation, scale; X, Y, Z each
    bool        bToolConstraintsDeferred = false;                   // a selection loop computes them once at its end
    Array<Object *, 0>  aGroundCandidates;                          // kept between drops

    // Modes and filters
    GroupMode   eGroupMode              = kGroupModeWhole;
    SelectionMode eSelectionMode        = kSelectionModeRoot;
    SelectionFilter eSelectionFilter    = kFilterObjects;
    uint32_t    iDisplayFilterMask      = kDefaultDisplayFilterMask;
    TranslationToolAxisMode eTranslationToolAxisMode = TranslationToolAxisMode(0);
    TranslationToolSnapMode eTranslationToolSnapMode = TranslationToolSnapMode(0);
    Vector2     vRectangleSelectionStart { 0.0f, 0.0f };
    Vector2     vRectangleSelectionEnd  { 0.0f, 0.0f };
    MeasureMode eMeasureMode            = MeasureMode(0);
    Vector3     vMeasureDistanceStart   { 0.0f, 0.0f, 0.0f };
    Vector3     vMeasureDistanceEnd     { 0.0f, 0.0f, 0.0f };
    PaintMode   ePaintMode              = PaintMode(0);
    float       fPaintBrushSize         = 1.0f;
    Vector3     vPaintBrushPosition     { 0.0f, 0.0f, 0.0f };
    Vector3     vPaintBrushNormal       { 0.0f, 1.0f, 0.0f };
    Array<Vector3, 0>           aPaintBrushInnerCircle;
    Array<Vector3, 0>           aPaintBrushOuterCircle;
    Array<GFXVertexV1N1T2, 0>   aPaintBrushSplatVertices;
    GFXVertexBuffer *pPaintBrushSplatVB = nullptr;                  // one reference held
    bool        bSelectionGrayed        = false;
    float       fGridCellSize           = 1.0f;
    uint32_t    iGridCellCount          = 20;
    String      sInfoBoxText;
    String      sDisplayFilterString;
    Array<String, 0>            aDisplayFilterWords;
    PrelightingSettings         oPrelighting;
};

}} // namespace Corvane::EngineCore
