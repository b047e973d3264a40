/*
 * Fronts all terrain data for the scene, its tools and the scene file: callers name chunks, layers
 * and modifiers by index, and each call works on arrays of records held here. The inline setters
 * fetch their record through private lookups that give null for a bad index, while most getters
 * index the arrays directly. Since indexes serve as keys between records, removing or swapping
 * chunks, material layers or vegetation layers renumbers the keys elsewhere. The inline code at
 * the end is the height path: the terrain tests its box, the chunk tree finds the grid cell, and
 * the tree comes back to the terrain for that chunk's geometry map. That path needs a tree built
 * from the present chunks, so RebuildChunkTree must follow chunk removals.
 */
#pragma once
// A scene's terrain: a grid of square chunks in the XZ plane (Y up, row by row along X), each with
// its relief, baked texture names and per-layer data; material, vegetation and road layers and
// geometry modifiers beside them; the chunk quadtree above them. The scene owns it. A chunk's or
// layer's index is its identity everywhere: for every material (vegetation) layer L and chunk C,
// C is in L's affected chunks exactly when C's table holds key L, with a mask of L for C.
// Indexed getters do not test their indexes unless noted; setters of a bad index do nothing.

#include "EngineCore/HighLevel/Terrain/TerrainChunk.h"
#include "EngineCore/HighLevel/Terrain/TerrainChunkTree.h"
#include "EngineCore/HighLevel/Terrain/TerrainGeometryMap.h"
#include "EngineCore/HighLevel/Terrain/TerrainGeometryModifier.h"
#include "EngineCore/HighLevel/Terrain/TerrainMaterialLayer.h"
#include "EngineCore/HighLevel/Terrain/TerrainRoadLayer.h"
#include "EngineCore/HighLevel/Terrain/TerrainVegetationLayer.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Resource.h"
#include "EngineCore/LowLevel/Core/ResourceRef.h"
#include "EngineCore/LowLevel/Core/String.h"
#include "EngineCore/LowLevel/Graphics/GFXColor.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexV1N1T2.h"

#include <cmath>
#include <cstdint>

namespace Corvane { namespace EngineCore {

// Curve3 to Scene appear below only by pointer or reference, so declaring them is enough. Code
// that calls into them has to include their own headers.
class Curve3;
class File;
class GFXMesh;
class GFXTexture;
class Object;
class ObjectModel;
class Ray3;
class Scene;
class TerrainGeometryMap;
class TerrainMaskMap;

// One entry of the per-frame chunk work list (Terrain::SortedChunk)
struct TerrainSortedChunk
{
    // Squares keep the order of distances, so sorting needs no square root: 3 and 4 units away
    // compare as 9 and 16. Compare it only with a squared limit; a view distance of 50 becomes
    // 2500.
    float       fSquaredDistance = 0.0f;                            // from the first camera
    uint32_t    iFrustumState   = 0;                                // 2 when the box is wholly inside
    // Position in the terrain's chunk array, and the tie-break of the sort. It goes stale once a
    // chunk is removed, because later chunks move down one.
    uint32_t    iChunk          = 0;
};

// The records are held by value in growable arrays. A pointer or reference obtained from a chunk,
// layer or modifier getter therefore lasts only until records of that kind are added or removed;
// keep the index instead and fetch again.
class Terrain
{
public:
    using Chunk            = TerrainChunk;
    using GeometryModifier = TerrainGeometryModifier;
    using SortedChunk      = TerrainSortedChunk;

    // The largest 32-bit value. It fails every i < GetCount() test, so the checked getters and
    // setters treat it like any other index past the end.
    static constexpr uint32_t kInvalidIndex = 0xFFFFFFFF;

    // One bit each, so the flags combine by or: a static lighting receiver that is also a collider
    // holds 0x02 | 0x20 = 0x22. Bit 0x01 has no name here, and setting or clearing the named flags
    // leaves it as it was.
    static constexpr uint32_t kFlagStaticLightingReceiver   = 0x02;
    static constexpr uint32_t kFlagDynamicShadowReceiver    = 0x04;
    static constexpr uint32_t kFlagDynamicShadowCaster      = 0x08;
    static constexpr uint32_t kFlagDynamicLightingReceiver  = 0x10;
    static constexpr uint32_t kFlagCollider                 = 0x20;
    static constexpr uint32_t kFlagComputeNormalsAtLoading  = 0x40;
    static constexpr uint32_t kFlagExcludeTexturesFromPack  = 0x80;
    static constexpr uint32_t kFlagPerPixelDynamicLighting  = 0x100;

    // Lifetime
                Terrain         ( );
               ~Terrain         ( );                                // chunks, layers and modifiers, tree, roads
                // The chunk tree points back at its terrain, so a plain member by member copy
                // would go on reading the source's chunks. Copy() is the deliberate way to
                // duplicate a terrain, and its result can be tested.
                Terrain         ( const Terrain & )                 = delete;
    Terrain    &operator=       ( const Terrain & )                 = delete;
    Scene      *GetScene        ( ) const                           { return pScene; }
    // Stores the pointer and does nothing else: chunk objects and the tree are not told of the
    // change.
    void        SetScene        ( Scene *p )                        { pScene = p; }
    // The order matters because the tree finds a cell from the box and the grid counts, so both
    // must be current before it is built. Call it once after a batch of chunk changes rather than
    // after each one.
    bool        RebuildChunkTree( );                                // box and counts, then the chunk tree; false without chunks
    float       GetLoadingProgress( ) const                         { return oChunkTree.GetLoadingProgress(); }

    // Frame update: the chunk tree's selection and streaming for every camera, then, from the
    // first camera, each vegetation layer's visible anchors (farthest chunk first, farthest anchor
    // first within a chunk, faded towards the layer's view distance). Nothing without cameras.
    void        Update          ( const Array<Object *, 0> &aCameras );
    // Entries (9, chunk 4), (16, chunk 7) and (9, chunk 2) come out as chunks 7, 2, 4. Deciding
    // equal distances by index fixes the order completely, so chunks equally far away do not trade
    // places from one frame to the next.
    static bool ChunkSortFunc   ( const SortedChunk &a, const SortedChunk &b );    // farther first, then lower index
    // Bounds the index for GetSortedChunkAt. Read the count and the entries in the same frame,
    // since the list is worked out anew for each one.
    uint32_t    GetSortedChunkCount( ) const                        { return aSortedChunks.GetCount(); }
    const SortedChunk &GetSortedChunkAt( uint32_t i ) const         { return aSortedChunks[i]; }    // unchecked
    // Tying the tree to this terrain's own chunks is what keeps height queries correct here after
    // the source is edited or destroyed.
    bool        Copy            ( const Terrain *pSource );         // everything, the tree over this terrain's chunks; every chunk marked modified
    bool        SearchReferencedResources( Resource::Type eType, Array<ResourceRef, 0> &aOut, bool bOnlyModified, bool bSkipModifiers ) const;
    bool        SearchReferencedObjectModels( uint32_t iObjectType, Array<ObjectModel *, 0> &aOut ) const;

    // Scene file block. Load replaces the content; a damaged section fails it with a warning
    // (category 3) and leaves the terrain empty, while references to chunks that do not exist are
    // dropped with a warning and a broken tree is built from the chunks. Save rounds heights to two decimals, unifies chunk
    // borders (every copy of a vertex that chunks share alike, so what it wrote saves again unchanged) and empties full
    // masks in memory; false only when the chunk tree cannot be written.
    // The geometry modifier section read is kept as bytes and written back while no modifier exists.
    bool        Save            ( File &f );
    // On failure the earlier content is gone too, not just the new. Load into a separate terrain
    // when the old one must survive a bad file.
    bool        Load            ( File &f );

    // Flags
    uint32_t    GetFlags        ( ) const                           { return iFlags; }
    // Each pair of accessors below reads or changes one bit of iFlags and nothing more. Switching
    // a flag does not by itself touch chunks, meshes or colliders; code that depends on a flag has
    // to read it again.
    bool        IsStaticLightingReceiver    ( ) const               { return Has(kFlagStaticLightingReceiver); }
    void        SetStaticLightingReceiver   ( bool b )              { SetFlag(kFlagStaticLightingReceiver, b); }
    bool        IsDynamicShadowReceiver     ( ) const               { return Has(kFlagDynamicShadowReceiver); }
    void        SetDynamicShadowReceiver    ( bool b )              { SetFlag(kFlagDynamicShadowReceiver, b); }
    bool        IsDynamicShadowCaster       ( ) const               { return Has(kFlagDynamicShadowCaster); }
    void        SetDynamicShadowCaster      ( bool b )              { SetFlag(kFlagDynamicShadowCaster, b); }
    bool        IsDynamicLightingReceiver   ( ) const               { return Has(kFlagDynamicLightingReceiver); }
    void        SetDynamicLightingReceiver  ( bool b )              { SetFlag(kFlagDynamicLightingReceiver, b); }
    bool        IsCollider                  ( ) const               { return Has(kFlagCollider); }
    void        SetCollider                 ( bool b )              { SetFlag(kFlagCollider, b); }
    bool        ComputeNormalsAtLoadingTime ( ) const               { return Has(kFlagComputeNormalsAtLoading); }
    void        SetComputeNormalsAtLoadingTime( bool b )            { SetFlag(kFlagComputeNormalsAtLoading, b); }
    bool        ExcludeTexturesFromPack     ( ) const               { return Has(kFlagExcludeTexturesFromPack); }
    void        SetExcludeTexturesFromPack  ( bool b )              { SetFlag(kFlagExcludeTexturesFromPack, b); }
    bool        UsePerPixelDynamicLighting  ( ) const               { return Has(kFlagPerPixelDynamicLighting); }
    void        SetUsePerPixelDynamicLighting( bool b )             { SetFlag(kFlagPerPixelDynamicLighting, b); }

    // Terrain-wide settings
    uint16_t    GetChunkCountInX( ) const                           { return iChunkCountInX; }
    uint16_t    GetChunkCountInZ( ) const                           { return iChunkCountInZ; }
    uint8_t     GetChunkSize    ( ) const                           { return iChunkSize; }
    // Changes the setting only; node meshes already built keep their segments. The parameter has
    // eight bits, so 256 passed from a wider integer arrives as 0.
    void        SetChunkSize    ( uint8_t n )                       { iChunkSize = n; }
    uint16_t    GetChunkAlbedoMapSize( ) const                      { return iChunkAlbedoMapSize; }
    // Changes the setting only: maps already baked keep their size. Sixteen bits hold at most
    // 65535, so 65536 would arrive as 0. The normal and light map sizes below behave alike.
    void        SetChunkAlbedoMapSize( uint16_t n )                 { iChunkAlbedoMapSize = n; }
    uint16_t    GetChunkNormalMapSize( ) const                      { return iChunkNormalMapSize; }
    void        SetChunkNormalMapSize( uint16_t n )                 { iChunkNormalMapSize = n; }
    uint16_t    GetChunkLightMapSize( ) const                       { return iChunkLightMapSize; }
    void        SetChunkLightMapSize( uint16_t n )                  { iChunkLightMapSize = n; }
    uint8_t     GetTextureFilteringMode( ) const                    { return iTextureFilteringMode; }
    void        SetTextureFilteringMode( uint8_t n )                { iTextureFilteringMode = n; }
    float       GetNodeScreenSizeThreshold( ) const                 { return fNodeScreenSizeThreshold; }
    // The value is stored here for the getter and handed to the tree for its own use. Code that
    // assigns the member directly must pass it on as well, or the getter and the tree disagree.
    void        SetNodeScreenSizeThreshold( float f )               { fNodeScreenSizeThreshold = f; oChunkTree.SetNodeScreenSizeThreshold(f); }
    const String &GetDatasURL   ( ) const                           { return sDatasURL; }
    // The closing slash lets a file name be appended as it is: "datas" is kept as "datas/", and
    // "datas/" stays unchanged. An empty string stays empty, because a lone slash would turn
    // relative names into rooted ones.
    void        SetDatasURL     ( const String &s );                // "/" appended to a non-empty URL lacking it
    // A copy of the stored box, so changing the result changes nothing here. The stored box also
    // bounds the height queries through IsOverTerrain.
    Box         GetBoundingBox  ( ) const                           { return oBoundingBox; }    // all zero without chunks
    // The tree is a member, so the pointer is never null, even when the tree is empty, and it
    // lasts as long as the terrain. The caller must not delete it.
    TerrainChunkTree *GetChunkTree( )                               { return &oChunkTree; }
    const TerrainChunkTree *GetChunkTree( ) const                   { return &oChunkTree; }
    GFXColor    GetMaterialEmissive( ) const                        { return oMaterialEmissive; }
    void        SetMaterialEmissive( const GFXColor &c )            { oMaterialEmissive = c; }
    GFXColor    GetMaterialAmbient( ) const                         { return oMaterialAmbient; }
    void        SetMaterialAmbient( const GFXColor &c )             { oMaterialAmbient = c; }
    GFXColor    GetMaterialDiffuse( ) const                         { return oMaterialDiffuse; }
    void        SetMaterialDiffuse( const GFXColor &c )             { oMaterialDiffuse = c; }
    GFXColor    GetMaterialSpecular( ) const                        { return oMaterialSpecular; }
    void        SetMaterialSpecular( const GFXColor &c )            { oMaterialSpecular = c; }

    // Chunks. Removing chunk i moves every later chunk down one: layers, modifiers and the
    // dynamics' terrain geoms follow, and the chunk tree is emptied for the caller to rebuild.
    bool        AddChunk        ( uint32_t &iIndex );               // flags 0, box +-16, a new shape and collider object
    // With chunks 0 to 4, removing 1 turns 2, 3 and 4 into 1, 2 and 3, and a layer affecting {0,
    // 1, 3} ends with {0, 2}. Chunk indexes the caller holds above i must drop by one too, and a
    // loop that removes several chunks should run from high to low.
    void        RemoveChunkAt   ( uint32_t i );                     // out of range: nothing
    // Going backwards means that no remaining chunk changes its index, so no layer or modifier key
    // has to be renumbered on the way.
    void        RemoveAllChunks ( );                                // last to first; layers keep no chunk
    uint32_t    GetChunkCount   ( ) const                           { return aChunks.GetCount(); }
    // The all-zero box is a single point at the origin and looks like a real result. Check the
    // index against GetChunkCount first where the difference matters.
    Box         GetChunkBoundingBoxAt( uint32_t i ) const;          // the all-zero box past the end
    Object     *GetChunkObjectAt( uint32_t i ) const                { return i < aChunks.GetCount() ? aChunks[i].pObject : nullptr; }
    TerrainGeometryMap *GetChunkGeometryMapAt( uint32_t i )         { return i < aChunks.GetCount() ? &aChunks[i].oGeometryMap : nullptr; }
    // LocateMap relies on the null past the end. When the chunks do not fill the last row, a cell
    // can lie beyond them: in a grid of 3 by 2 with five chunks, column 2 of row 1 gives index 2 +
    // 3 * 1 = 5.
    const TerrainGeometryMap *GetChunkGeometryMapAt( uint32_t i ) const { return i < aChunks.GetCount() ? &aChunks[i].oGeometryMap : nullptr; }
    Vector3     GetChunkPositionAt( uint32_t i ) const;             // the object's global translation
    // Moving a chunk changes what GetNearestChunk finds, since that goes by object position. It
    // does not change the cell a height query picks, which comes from the tree's box and grid
    // counts.
    void        SetChunkPositionAt( uint32_t i, const Vector3 &v ); // global; through the parent's space when there is one
    GFXMesh    *GetChunkMeshAt  ( uint32_t i ) const;               // the shape's mesh, or null
    bool        SetChunkMeshAt  ( uint32_t i, GFXMesh *pMesh );
    // The terrain box and the grid counts are derived from the chunk boxes. RebuildChunkTree
    // brings them, and the tree, in line with the new box.
    void        SetChunkBoundingBoxAt( uint32_t i, const Box &o );
    // For use after heights were edited through GetChunkGeometryMapAt: such writes go straight to
    // the map, past this class, and leave the chunk's box as it was.
    void        UpdateChunkBoundingBoxAt( uint32_t i );             // Y range from the relief
    const String &GetChunkAlbedoMapNameAt( uint32_t i ) const       { return aChunks[i].sAlbedoMapName; }
    const String &GetChunkNormalMapNameAt( uint32_t i ) const       { return aChunks[i].sNormalMapName; }
    const String &GetChunkLightMapNameAt ( uint32_t i ) const       { return aChunks[i].sLightMapName; }
    // A preloaded file belongs to the name it was read for. Keeping it after a rename would let
    // the old picture stand in for the new map.
    void        SetChunkAlbedoMapNameAt( uint32_t i, const String &s );  // the old name's preloaded file dropped
    void        SetChunkNormalMapNameAt( uint32_t i, const String &s );
    void        SetChunkLightMapNameAt ( uint32_t i, const String &s );
    // Like the three getters after it, this one indexes without a test, while the matching setters
    // ignore a bad index. Each flag is its own bit, so the relief can be marked modified with the
    // maps unmarked.
    bool        GetChunkGeometryModifiedFlagAt ( uint32_t i ) const { return (aChunks[i].iFlags & Chunk::kFlagGeometryModified) != 0; }
    bool        GetChunkAlbedoMapModifiedFlagAt( uint32_t i ) const { return (aChunks[i].iFlags & Chunk::kFlagAlbedoMapModified) != 0; }
    bool        GetChunkNormalMapModifiedFlagAt( uint32_t i ) const { return (aChunks[i].iFlags & Chunk::kFlagNormalMapModified) != 0; }
    bool        GetChunkLightMapModifiedFlagAt ( uint32_t i ) const { return (aChunks[i].iFlags & Chunk::kFlagLightMapModified) != 0; }
    void        SetChunkGeometryModifiedFlagAt ( uint32_t i, bool b );
    // Once a map is marked modified, a file read earlier no longer matches it, so it is dropped
    // together with the flag change.
    void        SetChunkAlbedoMapModifiedFlagAt( uint32_t i, bool b );  // and the map's preloaded file dropped
    void        SetChunkNormalMapModifiedFlagAt( uint32_t i, bool b );
    void        SetChunkLightMapModifiedFlagAt ( uint32_t i, bool b );

    // Neighbours: N +X, S -X, E +Z, W -Z; false when there is none
    bool        GetChunkNAdjacentChunk ( uint32_t i, uint32_t &iOut ) const;
    // Along X a neighbour is one index away, along Z a whole row. Ends of rows need care: with
    // four chunks per row, chunk 4 starts row 1 and has no S neighbour, although chunk 3 exists.
    // Read iOut only after true.
    bool        GetChunkSAdjacentChunk ( uint32_t i, uint32_t &iOut ) const;
    bool        GetChunkEAdjacentChunk ( uint32_t i, uint32_t &iOut ) const;
    bool        GetChunkWAdjacentChunk ( uint32_t i, uint32_t &iOut ) const;
    // A diagonal needs a step on both axes, so a chunk on either edge has none. With four chunks
    // per row, the NE neighbour of chunk 5 is 5 + 1 + 4 = 10.
    bool        GetChunkNEAdjacentChunk( uint32_t i, uint32_t &iOut ) const;
    bool        GetChunkSEAdjacentChunk( uint32_t i, uint32_t &iOut ) const;
    bool        GetChunkNWAdjacentChunk( uint32_t i, uint32_t &iOut ) const;
    bool        GetChunkSWAdjacentChunk( uint32_t i, uint32_t &iOut ) const;

    // Ground queries (row-major grid along X; a chunk map's first coordinate runs along Z).
    // Height and normal: false outside the terrain box (its edges are inside) and without chunks;
    // the stored height, which chunk positions do not shift.
    bool        GetHeight       ( float x, float z, float &fHeight ) const;    // inline below
    bool        GetNormal       ( float x, float z, Vector3 &vNormal ) const;
    bool        GetHeightAndNormal( float x, float z, float &fHeight, Vector3 &vNormal ) const;
    // The nearest object position need not belong to the chunk under the point. Use
    // GetContainingChunk when the point has to lie inside the chunk.
    bool        GetNearestChunk ( uint32_t &iOut, const Vector3 &vPoint ) const;   // by object position; the first on ties
    bool        GetContainingChunk( uint32_t &iOut, const Vector3 &vPoint, bool bIgnoreHeight ) const;
    // First hit on the meshes of the active nodes, in their sorted order; the distance is the mesh
    // search's (squared). A vertical ray stops at the first node hit.
    bool        SearchNearestActiveNodeIntersection( const Ray3 &oRay, float *pDistance ) const;
    // n >= 3 ground points on a circle, appended; a point off the terrain keeps the centre's height
    bool        SearchActiveNodeProjectedCirclePoints( const Vector3 &vCentre, float fRadius, uint32_t n, Array<Vector3, 0> &aPoints ) const;

    // Material layers
    bool        AddMaterialLayer( uint32_t &iIndex );
    // Chunk tables are keyed by layer index, hence the renumbering. After layer 1 is removed, a
    // chunk that held keys {0, 1, 3} holds {0, 2}, and its old layer 3 is still the same layer
    // under the new number.
    void        RemoveMaterialLayerAt( uint32_t i );                // later layers' chunk keys move down one
    void        RemoveAllMaterialLayers( );
    // Records and keys must change together. If only the records moved, a chunk painted with layer
    // a would show the other layer; as it is, a chunk that held a but not b ends up holding b but
    // not a.
    void        SwapMaterialLayers( uint32_t a, uint32_t b );       // records and chunk keys
    uint32_t    GetMaterialLayerCount( ) const                      { return aMaterialLayers.GetCount(); }
    // Enters the pair on both sides: the layer's affected chunks with a mask, and the chunk's
    // table. Refusing a pair that is already present protects the mask it has from being replaced
    // by a fresh one.
    bool        AddChunkMaterialLayerInfluence   ( uint32_t iChunk, uint32_t iLayer );  // false when present or out of range
    // Undoes both sides of the pair, and the layer's mask for this chunk goes with it. Copy the
    // mask first if the influence may have to come back.
    void        RemoveChunkMaterialLayerInfluence( uint32_t iChunk, uint32_t iLayer );
    uint32_t    GetChunkMaterialLayerInfluenceCount( uint32_t iChunk ) const { return aChunks[iChunk].oMaterialInfos.GetCount(); }
    // The key pointer is dereferenced without a test, so k must be below
    // GetChunkMaterialLayerInfluenceCount. Do not add or remove influences in the middle of a walk
    // over k, as positions may shift.
    uint32_t    GetChunkMaterialLayerInfluenceAt( uint32_t iChunk, uint32_t k ) const { return *aChunks[iChunk].oMaterialInfos.GetKeyAt(k); }
    // Asks the layer's list rather than the chunk's table. Both give the same answer as long as
    // influences are added and removed only in pairs.
    bool        IsChunkAffectedByMaterialLayer( uint32_t iChunk, uint32_t iLayer ) const { return aMaterialLayers[iLayer].aAffectedChunks.Contains(iChunk); }
    // The stored bit means disabled, so a record whose flags are 0 counts as enabled.
    bool        IsMaterialLayerEnabledAt( uint32_t i ) const        { return !(aMaterialLayers[i].iFlags & TerrainMaterialLayer::kFlagDisabled); }
    // The pattern of the layer setters: the lookup gives null for a bad index and the body is
    // skipped. The value is inverted on its way to the bit, so passing true clears kFlagDisabled.
    void        SetMaterialLayerEnabledAt( uint32_t i, bool b )     { if (auto *p = MaterialLayer(i)) SetBit(p->iFlags, TerrainMaterialLayer::kFlagDisabled, !b); }
    const String &GetMaterialLayerNameAt( uint32_t i ) const        { return aMaterialLayers[i].sName; }
    void        SetMaterialLayerNameAt( uint32_t i, const String &s ) { if (auto *p = MaterialLayer(i)) p->sName = s; }
    uint8_t     GetMaterialLayerOperatorAt( uint32_t i ) const      { return aMaterialLayers[i].iOperator; }
    void        SetMaterialLayerOperatorAt( uint32_t i, uint8_t n ) { if (auto *p = MaterialLayer(i)) p->iOperator = n; }
    GFXColor    GetMaterialLayerColorAt( uint32_t i ) const         { return aMaterialLayers[i].oColor; }
    void        SetMaterialLayerColorAt( uint32_t i, const GFXColor &c ) { if (auto *p = MaterialLayer(i)) p->oColor = c; }
    const String &GetMaterialLayerAlbedoMapNameAt( uint32_t i ) const { return aMaterialLayers[i].sAlbedoMapName; }
    // Replaces the name only. Unlike the chunk map setters, no preloaded file is involved, and
    // chunk maps already baked with this layer stay as they are.
    void        SetMaterialLayerAlbedoMapNameAt( uint32_t i, const String &s ) { if (auto *p = MaterialLayer(i)) p->sAlbedoMapName = s; }
    const String &GetMaterialLayerNormalMapNameAt( uint32_t i ) const { return aMaterialLayers[i].sNormalMapName; }
    void        SetMaterialLayerNormalMapNameAt( uint32_t i, const String &s ) { if (auto *p = MaterialLayer(i)) p->sNormalMapName = s; }
    Vector2     GetMaterialLayerUVScaleAt( uint32_t i ) const       { return aMaterialLayers[i].vUVScale; }
    void        SetMaterialLayerUVScaleAt( uint32_t i, const Vector2 &v ) { if (auto *p = MaterialLayer(i)) p->vUVScale = v; }
    Vector2     GetMaterialLayerUVOffsetAt( uint32_t i ) const      { return aMaterialLayers[i].vUVOffset; }
    void        SetMaterialLayerUVOffsetAt( uint32_t i, const Vector2 &v ) { if (auto *p = MaterialLayer(i)) p->vUVOffset = v; }
    float       GetMaterialLayerSoftnessAt( uint32_t i ) const      { return aMaterialLayers[i].fSoftness; }
    void        SetMaterialLayerSoftnessAt( uint32_t i, float f )   { if (auto *p = MaterialLayer(i)) p->fSoftness = f; }
    float       GetMaterialLayerHeightMinAt( uint32_t i ) const     { return aMaterialLayers[i].fHeightMin; }
    float       GetMaterialLayerHeightMaxAt( uint32_t i ) const     { return aMaterialLayers[i].fHeightMax; }
    float       GetMaterialLayerHeightMinSoftnessAt( uint32_t i ) const { return aMaterialLayers[i].fHeightMinSoftness; }
    float       GetMaterialLayerHeightMaxSoftnessAt( uint32_t i ) const { return aMaterialLayers[i].fHeightMaxSoftness; }
    // The four arguments are all floats, ordered minimum, maximum, then the two softnesses. A
    // wrong order compiles without complaint; the slope and grass range setters share this order.
    void        SetMaterialLayerHeightRangeAt( uint32_t i, float fMin, float fMax, float fMinSoftness, float fMaxSoftness );
    float       GetMaterialLayerSlopeMinAt( uint32_t i ) const      { return aMaterialLayers[i].fSlopeMin; }
    float       GetMaterialLayerSlopeMaxAt( uint32_t i ) const      { return aMaterialLayers[i].fSlopeMax; }
    float       GetMaterialLayerSlopeMinSoftnessAt( uint32_t i ) const { return aMaterialLayers[i].fSlopeMinSoftness; }
    float       GetMaterialLayerSlopeMaxSoftnessAt( uint32_t i ) const { return aMaterialLayers[i].fSlopeMaxSoftness; }
    void        SetMaterialLayerSlopeRangeAt( uint32_t i, float fMin, float fMax, float fMinSoftness, float fMaxSoftness );
    uint16_t    GetMaterialLayerRelaxingIterationsAt( uint32_t i ) const { return aMaterialLayers[i].iRelaxingIterations; }
    void        SetMaterialLayerRelaxingIterationsAt( uint32_t i, uint16_t n ) { if (auto *p = MaterialLayer(i)) p->iRelaxingIterations = n; }
    bool        GetMaterialLayerUseTerrainUVSpaceAt( uint32_t i ) const { return (aMaterialLayers[i].iFlags & TerrainMaterialLayer::kFlagUseTerrainUVSpace) != 0; }
    void        SetMaterialLayerUseTerrainUVSpaceAt( uint32_t i, bool b ) { if (auto *p = MaterialLayer(i)) SetBit(p->iFlags, TerrainMaterialLayer::kFlagUseTerrainUVSpace, b); }
    bool        GetMaterialLayerDisappearUnderRoadsAt( uint32_t i ) const { return (aMaterialLayers[i].iFlags & TerrainMaterialLayer::kFlagDisappearUnderRoads) != 0; }
    void        SetMaterialLayerDisappearUnderRoadsAt( uint32_t i, bool b ) { if (auto *p = MaterialLayer(i)) SetBit(p->iFlags, TerrainMaterialLayer::kFlagDisappearUnderRoads, b); }
    uint32_t    GetMaterialLayerAffectedChunkCountAt( uint32_t i ) const { return aMaterialLayers[i].aAffectedChunks.GetCount(); }
    uint32_t    GetMaterialLayerAffectedChunkAt( uint32_t i, uint32_t k ) const { return aMaterialLayers[i].aAffectedChunks[k]; }
    // Here k counts entries of the mask table, which need not follow the order of the affected
    // chunk list. To get the mask of a listed chunk, pass the result of
    // GetMaterialLayerAffectedChunkAt to the lookup by chunk below.
    TerrainMaskMap *GetMaterialLayerAffectedChunkMaskMapAt( uint32_t i, uint32_t k ) { return aMaterialLayers[i].oMasks.GetAt(k); }   // by table position
    TerrainMaskMap *GetMaterialLayerAffectedChunkMaskMap( uint32_t i, uint32_t iChunk ) { return aMaterialLayers[i].oMasks.Get(iChunk); }  // null when absent

    // Vegetation layers
    bool        AddVegetationLayer( uint32_t &iIndex );
    // The anchors sit in the chunk's entry under the layer's key. They have to travel with the
    // key, or the plants of one layer would be drawn as those of another.
    void        RemoveVegetationLayerAt( uint32_t i );              // later layers' chunk keys move down one with their anchors
    void        RemoveAllVegetationLayers( );
    // Plants stay with their own layer: after swapping 0 and 2, the anchors a chunk kept under key
    // 0 are found under key 2.
    void        SwapVegetationLayers( uint32_t a, uint32_t b );     // records and chunk keys with their anchors
    uint32_t    GetVegetationLayerCount( ) const                    { return aVegetationLayers.GetCount(); }
    // Has to come before AddChunkVegetationAnchor for the same pair, because anchors are stored in
    // the chunk entry that this call creates.
    bool        AddChunkVegetationLayerInfluence   ( uint32_t iChunk, uint32_t iLayer );
    // The chunk's entry for the layer is removed, and its anchors go with it.
    void        RemoveChunkVegetationLayerInfluence( uint32_t iChunk, uint32_t iLayer );
    uint32_t    GetChunkVegetationLayerInfluenceCount( uint32_t iChunk ) const { return aChunks[iChunk].oVegetationInfos.GetCount(); }
    uint32_t    GetChunkVegetationLayerInfluenceAt( uint32_t iChunk, uint32_t k ) const { return *aChunks[iChunk].oVegetationInfos.GetKeyAt(k); }
    uint8_t     GetVegetationLayerTypeAt( uint32_t i ) const        { return aVegetationLayers[i].iType; }
    // Changes the type alone. A mesh model and a grass texture set earlier both stay, with their
    // references, whichever type is chosen.
    void        SetVegetationLayerTypeAt( uint32_t i, uint8_t n )   { if (auto *p = VegetationLayer(i)) p->iType = n; }
    bool        IsVegetationLayerEnabledAt( uint32_t i ) const      { return !(aVegetationLayers[i].iFlags & TerrainVegetationLayer::kFlagDisabled); }
    void        SetVegetationLayerEnabledAt( uint32_t i, bool b )   { if (auto *p = VegetationLayer(i)) SetBit(p->iFlags, TerrainVegetationLayer::kFlagDisabled, !b); }
    bool        IsVegetationLayerReflectableAt( uint32_t i ) const  { return (aVegetationLayers[i].iFlags & TerrainVegetationLayer::kFlagReflectable) != 0; }
    void        SetVegetationLayerReflectableAt( uint32_t i, bool b ) { if (auto *p = VegetationLayer(i)) SetBit(p->iFlags, TerrainVegetationLayer::kFlagReflectable, b); }
    bool        IsVegetationLayerRefractableAt( uint32_t i ) const  { return (aVegetationLayers[i].iFlags & TerrainVegetationLayer::kFlagRefractable) != 0; }
    void        SetVegetationLayerRefractableAt( uint32_t i, bool b ) { if (auto *p = VegetationLayer(i)) SetBit(p->iFlags, TerrainVegetationLayer::kFlagRefractable, b); }
    bool        GetVegetationLayerGrowsOnRoadsAt( uint32_t i ) const { return (aVegetationLayers[i].iFlags & TerrainVegetationLayer::kFlagGrowsOnRoads) != 0; }
    void        SetVegetationLayerGrowsOnRoadsAt( uint32_t i, bool b ) { if (auto *p = VegetationLayer(i)) SetBit(p->iFlags, TerrainVegetationLayer::kFlagGrowsOnRoads, b); }
    // The layer holds the counted reference. A caller that keeps the pointer beyond the layer's
    // life, or past the next change of model, needs a reference of its own.
    ObjectModel *GetVegetationLayerMeshModelAt( uint32_t i ) const  { return aVegetationLayers[i].pMeshModel; }
    // Goes through the layer's method because the reference is counted. Writing the pointer
    // directly would leave the old model's count too high and the new one's too low.
    void        SetVegetationLayerMeshModelAt( uint32_t i, ObjectModel *p ) { if (auto *q = VegetationLayer(i)) q->SetMeshModel(p); }   // counted
    GFXTexture *GetVegetationLayerGrassTextureAt( uint32_t i ) const { return aVegetationLayers[i].pGrassTexture; }
    void        SetVegetationLayerGrassTextureAt( uint32_t i, GFXTexture *p ) { if (auto *q = VegetationLayer(i)) q->SetGrassTexture(p); } // counted
    uint8_t     GetVegetationLayerGrassTextureFilteringModeAt( uint32_t i ) const { return aVegetationLayers[i].iGrassTextureFilteringMode; }
    void        SetVegetationLayerGrassTextureFilteringModeAt( uint32_t i, uint8_t n ) { if (auto *p = VegetationLayer(i)) p->iGrassTextureFilteringMode = n; }
    float       GetVegetationLayerGrassDensityAt( uint32_t i ) const { return aVegetationLayers[i].fGrassDensity; }
    void        SetVegetationLayerGrassDensityAt( uint32_t i, float f ) { if (auto *p = VegetationLayer(i)) p->fGrassDensity = f; }
    GFXColor    GetVegetationLayerGrassColorAt( uint32_t i ) const  { return aVegetationLayers[i].oGrassColor; }
    void        SetVegetationLayerGrassColorAt( uint32_t i, const GFXColor &c ) { if (auto *p = VegetationLayer(i)) p->oGrassColor = c; }
    Vector2     GetVegetationLayerGrassSizeAt( uint32_t i ) const   { return aVegetationLayers[i].vGrassSize; }
    void        SetVegetationLayerGrassSizeAt( uint32_t i, const Vector2 &v ) { if (auto *p = VegetationLayer(i)) p->vGrassSize = v; }
    float       GetVegetationLayerGrassViewDistanceAt( uint32_t i ) const { return aVegetationLayers[i].fGrassViewDistance; }
    void        SetVegetationLayerGrassViewDistanceAt( uint32_t i, float f ) { if (auto *p = VegetationLayer(i)) p->fGrassViewDistance = f; }
    float       GetVegetationLayerGrassAlphaReferenceAt( uint32_t i ) const { return aVegetationLayers[i].fGrassAlphaReference; }
    void        SetVegetationLayerGrassAlphaReferenceAt( uint32_t i, float f ) { if (auto *p = VegetationLayer(i)) p->fGrassAlphaReference = f; }
    float       GetVegetationLayerGrassSlopeMinAt( uint32_t i ) const { return aVegetationLayers[i].fGrassSlopeMin; }
    float       GetVegetationLayerGrassSlopeMaxAt( uint32_t i ) const { return aVegetationLayers[i].fGrassSlopeMax; }
    float       GetVegetationLayerGrassSlopeMinSoftnessAt( uint32_t i ) const { return aVegetationLayers[i].fGrassSlopeMinSoftness; }
    float       GetVegetationLayerGrassSlopeMaxSoftnessAt( uint32_t i ) const { return aVegetationLayers[i].fGrassSlopeMaxSoftness; }
    void        SetVegetationLayerGrassSlopeRangeAt( uint32_t i, float fMin, float fMax, float fMinSoftness, float fMaxSoftness );
    float       GetVegetationLayerGrassSlopeInfluenceAt( uint32_t i ) const { return aVegetationLayers[i].fGrassSlopeInfluence; }
    void        SetVegetationLayerGrassSlopeInfluenceAt( uint32_t i, float f ) { if (auto *p = VegetationLayer(i)) p->fGrassSlopeInfluence = f; }
    float       GetVegetationLayerGrassHeightMinAt( uint32_t i ) const { return aVegetationLayers[i].fGrassHeightMin; }
    float       GetVegetationLayerGrassHeightMaxAt( uint32_t i ) const { return aVegetationLayers[i].fGrassHeightMax; }
    float       GetVegetationLayerGrassHeightMinSoftnessAt( uint32_t i ) const { return aVegetationLayers[i].fGrassHeightMinSoftness; }
    float       GetVegetationLayerGrassHeightMaxSoftnessAt( uint32_t i ) const { return aVegetationLayers[i].fGrassHeightMaxSoftness; }
    void        SetVegetationLayerGrassHeightRangeAt( uint32_t i, float fMin, float fMax, float fMinSoftness, float fMaxSoftness );
    float       GetVegetationLayerGrassWindAmplitudeAt( uint32_t i ) const { return aVegetationLayers[i].fGrassWindAmplitude; }
    void        SetVegetationLayerGrassWindAmplitudeAt( uint32_t i, float f ) { if (auto *p = VegetationLayer(i)) p->fGrassWindAmplitude = f; }
    float       GetVegetationLayerGrassWindSpeedAt( uint32_t i ) const { return aVegetationLayers[i].fGrassWindSpeed; }
    void        SetVegetationLayerGrassWindSpeedAt( uint32_t i, float f ) { if (auto *p = VegetationLayer(i)) p->fGrassWindSpeed = f; }
    float       GetVegetationLayerGrassAlbedoMapMixAt( uint32_t i ) const { return aVegetationLayers[i].fGrassAlbedoMapMix; }
    void        SetVegetationLayerGrassAlbedoMapMixAt( uint32_t i, float f ) { if (auto *p = VegetationLayer(i)) p->fGrassAlbedoMapMix = f; }
    float       GetVegetationLayerGrassLightMapMixAt( uint32_t i ) const { return aVegetationLayers[i].fGrassLightMapMix; }
    void        SetVegetationLayerGrassLightMapMixAt( uint32_t i, float f ) { if (auto *p = VegetationLayer(i)) p->fGrassLightMapMix = f; }
    float       GetVegetationLayerScaleRandomFactorAt( uint32_t i ) const { return aVegetationLayers[i].fScaleRandomFactor; }
    void        SetVegetationLayerScaleRandomFactorAt( uint32_t i, float f ) { if (auto *p = VegetationLayer(i)) p->fScaleRandomFactor = f; }
    uint32_t    GetVegetationLayerMaxVisibleAnchorsAt( uint32_t i ) const { return aVegetationLayers[i].iMaxVisibleAnchors; }
    // Sets the limit only. Anchors already gathered stay in the layer's visible list until Update
    // gathers them again.
    void        SetVegetationLayerMaxVisibleAnchorsAt( uint32_t i, uint32_t n ) { if (auto *p = VegetationLayer(i)) p->iMaxVisibleAnchors = n; }
    uint32_t    GetVegetationLayerAffectedChunkCountAt( uint32_t i ) const { return aVegetationLayers[i].aAffectedChunks.GetCount(); }
    uint32_t    GetVegetationLayerAffectedChunkAt( uint32_t i, uint32_t k ) const { return aVegetationLayers[i].aAffectedChunks[k]; }
    // As with material masks, k is a table position and not a chunk index. Use the lookup by chunk
    // below when the chunk is known.
    TerrainMaskMap *GetVegetationLayerAffectedChunkMaskMapAt( uint32_t i, uint32_t k ) { return aVegetationLayers[i].oMasks.GetAt(k); }
    TerrainMaskMap *GetVegetationLayerAffectedChunkMaskMap( uint32_t i, uint32_t iChunk ) { return aVegetationLayers[i].oMasks.Get(iChunk); }
    // Gives the live list and not a copy, so a caller's changes show until Update fills it again.
    // The index is not tested.
    Array<GFXEntityAnchor, kMemTerrain> &GetVegetationLayerVisibleAnchors( uint32_t i ) { return aVegetationLayers[i].aVisibleAnchors; }

    // Vegetation anchors of a chunk and layer
    void        ClearChunkVegetationAnchorList( uint32_t iChunk, uint32_t iLayer );
    // The scale takes the place of the colour's own alpha, so transparency passed in oColor is not
    // kept. Scale and basis are reduced to bytes and read back slightly rounded: a scale of 0.5 is
    // 127.5 of 255 and returns as about 0.498 or 0.502.
    bool        AddChunkVegetationAnchor( uint32_t iChunk, uint32_t iLayer, const Vector3 &vPosition, const Vector3 &vRight, const Vector3 &vUp,
                                          const Vector3 &vFront, float fScale, const GFXColor &oColor );   // scale at most 1, in the alpha byte
    uint32_t    GetChunkVegetationAnchorCount( uint32_t iChunk, uint32_t iLayer ) const;   // 0 when the layer does not affect it
    Vector3     GetChunkVegetationAnchorPosition   ( uint32_t iChunk, uint32_t iLayer, uint32_t k ) const;
    // A component of 0.6 is stored as 76 and comes back as 76 / 127, about 0.598. The vectors are
    // thus only nearly of unit length; normalise them where that matters.
    Vector3     GetChunkVegetationAnchorBasisRight ( uint32_t iChunk, uint32_t iLayer, uint32_t k ) const;  // bytes / 127
    Vector3     GetChunkVegetationAnchorBasisUp    ( uint32_t iChunk, uint32_t iLayer, uint32_t k ) const;
    Vector3     GetChunkVegetationAnchorBasisFront ( uint32_t iChunk, uint32_t iLayer, uint32_t k ) const;
    // Comes in steps of 1 / 255, about 0.004, so compare it with a tolerance and not for equality.
    float       GetChunkVegetationAnchorScale      ( uint32_t iChunk, uint32_t iLayer, uint32_t k ) const;  // alpha / 255
    GFXColor    GetChunkVegetationAnchorColor      ( uint32_t iChunk, uint32_t iLayer, uint32_t k ) const;
    // These four have no effect: anchors are only added and cleared
    void        SetChunkVegetationAnchorPosition( uint32_t, uint32_t, uint32_t, const Vector3 & )    { }
    void        SetChunkVegetationAnchorBasis   ( uint32_t, uint32_t, uint32_t, const Vector3 &, const Vector3 &, const Vector3 & ) { }
    void        SetChunkVegetationAnchorScale   ( uint32_t, uint32_t, uint32_t, float )              { }
    void        SetChunkVegetationAnchorColor   ( uint32_t, uint32_t, uint32_t, const GFXColor & )   { }

    // Road layers. Curve and point operations check their indexes (tools pass them).
    bool        AddRoadLayer    ( uint32_t &iIndex );
    void        RemoveRoadLayerAt( uint32_t i );
    void        RemoveAllRoadLayers( );
    // The index of a material or vegetation layer is also a key in the chunk tables; a road
    // layer's is not, so nothing else has to be renumbered.
    void        SwapRoadLayers  ( uint32_t a, uint32_t b );         // the records only
    uint32_t    GetRoadLayerCount( ) const                          { return aRoadLayers.GetCount(); }
    bool        IsRoadLayerEnabledAt( uint32_t i ) const            { return !(aRoadLayers[i].iFlags & TerrainRoadLayer::kFlagDisabled); }
    void        SetRoadLayerEnabledAt( uint32_t i, bool b )         { if (auto *p = RoadLayer(i)) SetBit(p->iFlags, TerrainRoadLayer::kFlagDisabled, !b); }
    const String &GetRoadLayerNameAt( uint32_t i ) const            { return aRoadLayers[i].sName; }
    void        SetRoadLayerNameAt( uint32_t i, const String &s )   { if (auto *p = RoadLayer(i)) p->sName = s; }
    float       GetRoadLayerInnerWidthAt( uint32_t i ) const        { return aRoadLayers[i].fInnerWidth; }
    // Stored as given. Neither width setter compares the inner with the outer width, so a caller
    // that needs them in order must see to it.
    void        SetRoadLayerInnerWidthAt( uint32_t i, float f )     { if (auto *p = RoadLayer(i)) p->fInnerWidth = f; }
    float       GetRoadLayerOuterWidthAt( uint32_t i ) const        { return aRoadLayers[i].fOuterWidth; }
    void        SetRoadLayerOuterWidthAt( uint32_t i, float f )     { if (auto *p = RoadLayer(i)) p->fOuterWidth = f; }
    uint32_t    GetRoadLayerCurveCountAt( uint32_t i ) const        { return aRoadLayers[i].aCurves.GetCount(); }
    Curve3     *GetRoadLayerPositionCurveAt( uint32_t i, uint32_t iCurve );   // null out of range
    // The first step in drawing a road: pass the iCurve returned here to AddRoadLayerCurvePointAt
    // for each point. Use it only when the call returned true.
    bool        AddRoadLayerCurveAt( uint32_t i, uint32_t &iCurve ); // an empty curve of type 3
    void        RemoveRoadLayerCurveAt( uint32_t i, uint32_t iCurve );
    bool        AddRoadLayerCurvePointAt( uint32_t i, uint32_t iCurve, const Vector3 &v );
    bool        SetRoadLayerCurvePointAt( uint32_t i, uint32_t iCurve, uint32_t iPoint, const Vector3 &v );
    bool        RemoveRoadLayerCurvePointAt( uint32_t i, uint32_t iCurve, uint32_t iPoint );

    // Geometry modifiers
    bool        AddGeometryModifier( uint32_t &iIndex );
    // The record holds counted references to its resources, so they have to be let go before it
    // disappears, or their counts would never reach zero.
    void        RemoveGeometryModifierAt( uint32_t i );             // its resources released
    void        RemoveAllGeometryModifiers( );
    uint32_t    GetGeometryModifierCount( ) const                   { return aGeometryModifiers.GetCount(); }
    bool        IsGeometryModifierEnabledAt( uint32_t i ) const     { return !(aGeometryModifiers[i].iFlags & GeometryModifier::kFlagDisabled); }
    void        SetGeometryModifierEnabledAt( uint32_t i, bool b )  { if (auto *p = Modifier(i)) SetBit(p->iFlags, GeometryModifier::kFlagDisabled, !b); }
    uint8_t     GetGeometryModifierTypeAt( uint32_t i ) const       { return aGeometryModifiers[i].iType; }
    void        SetGeometryModifierTypeAt( uint32_t i, uint8_t n )  { if (auto *p = Modifier(i)) p->iType = n; }
    uint8_t     GetGeometryModifierOperatorTypeAt( uint32_t i ) const { return aGeometryModifiers[i].iOperatorType; }
    void        SetGeometryModifierOperatorTypeAt( uint32_t i, uint8_t n ) { if (auto *p = Modifier(i)) p->iOperatorType = n; }
    float       GetGeometryModifierAmountAt( uint32_t i ) const     { return aGeometryModifiers[i].fAmount; }
    void        SetGeometryModifierAmountAt( uint32_t i, float f )  { if (auto *p = Modifier(i)) p->fAmount = f; }
    float       GetGeometryModifierSoftnessAt( uint32_t i ) const   { return aGeometryModifiers[i].fSoftness; }
    void        SetGeometryModifierSoftnessAt( uint32_t i, float f ) { if (auto *p = Modifier(i)) p->fSoftness = f; }
    float       GetGeometryModifierHeightMinAt( uint32_t i ) const  { return aGeometryModifiers[i].fHeightMin; }
    void        SetGeometryModifierHeightMinAt( uint32_t i, float f ) { if (auto *p = Modifier(i)) p->fHeightMin = f; }
    float       GetGeometryModifierHeightMaxAt( uint32_t i ) const  { return aGeometryModifiers[i].fHeightMax; }
    void        SetGeometryModifierHeightMaxAt( uint32_t i, float f ) { if (auto *p = Modifier(i)) p->fHeightMax = f; }
    float       GetGeometryModifierDotMinAt( uint32_t i ) const     { return aGeometryModifiers[i].fDotMin; }
    void        SetGeometryModifierDotMinAt( uint32_t i, float f )  { if (auto *p = Modifier(i)) p->fDotMin = f; }
    float       GetGeometryModifierDotMaxAt( uint32_t i ) const     { return aGeometryModifiers[i].fDotMax; }
    void        SetGeometryModifierDotMaxAt( uint32_t i, float f )  { if (auto *p = Modifier(i)) p->fDotMax = f; }
    // A stored parameter can be 0 as well, so the result alone does not tell whether p was in
    // range.
    float       GetGeometryModifierParameterAt( uint32_t i, uint32_t p ) const;       // 0 unless p < 8
    void        SetGeometryModifierParameterAt( uint32_t i, uint32_t p, float f );
    Resource   *GetGeometryModifierResourceAt( uint32_t i, uint32_t r ) const;        // null unless r < 2
    // The modifier holds its own reference, so the caller may release its own after the call.
    void        SetGeometryModifierResourceAt( uint32_t i, uint32_t r, Resource *p ); // counted
    // A chunk that is already listed keeps the mask it has, so repeating the call does not wipe
    // painted work.
    bool        AddGeometryModifierAffectedChunkAt( uint32_t i, uint32_t iChunk );    // with an empty mask when absent; false past the chunks
    void        RemoveGeometryModifierAffectedChunkAt( uint32_t i, uint32_t iChunk );
    void        RemoveGeometryModifierAllAffectedChunksAt( uint32_t i );
    uint32_t    GetGeometryModifierAffectedChunkCountAt( uint32_t i ) const { return aGeometryModifiers[i].aAffectedChunks.GetCount(); }
    uint32_t    GetGeometryModifierAffectedChunkAt( uint32_t i, uint32_t k ) const { return aGeometryModifiers[i].aAffectedChunks[k]; }
    TerrainMaskMap *GetGeometryModifierAffectedChunkMaskMap( uint32_t i, uint32_t iChunk ) { return aGeometryModifiers[i].oMasks.Get(iChunk); }
    // The order is modifier first, then chunk, the reverse of IsChunkAffectedByMaterialLayer. Both
    // are plain 32-bit numbers, so the compiler will not notice a swap. The answer comes from the
    // mask table, not the affected chunk list.
    bool        IsChunkAffectedByGeometryModifier( uint32_t i, uint32_t iChunk ) const { return aGeometryModifiers[i].oMasks.Contains(iChunk); }

    // Editing services
    bool        FindClosestRoad ( const Vector3 &vPoint, uint32_t &iLayer, uint32_t &iCurve, Vector3 &vClosest, float fPrecision, bool bIgnoreHeight );
    bool        ComputeSplatVertices( const Vector2 &vCentre, const Vector2 &vSize, float fUnused, Array<GFXVertexV1N1T2, 0> &aVertices ) const;  // (Z, X) pairs
    void        UnifyChunkBorders( uint32_t i );                    // shared border heights and normals made equal
    // Neighbouring chunks each store their own copy of the vertices along a common border. If the
    // copies differ in height the ground shows a crack, and if they differ in normal, a visible
    // seam in the lighting.
    void        UnifyChunksBorders( );

private:
    // Working through the borders in pairs cannot settle a vertex with more copies. If pairs were
    // averaged, copies 0, 4, 8 would become 2, 2, 8 and then 2, 5, 5, so the first pair would
    // differ again. Such vertices need a pass of their own, and it has to come last.
    void        UnifyChunkCorners( );                               // after the borders: vertices more than two chunks share
    void        RemoveAllContent( );                                // chunks, layers, modifiers and tree
    // Part of the content may already have been read when this returns false, so the caller has to
    // clear the terrain before giving up.
    bool        LoadContent     ( File &f );                        // false, warned, at the first damage
    bool        LoadChunks      ( File &f, uint8_t v );
    bool        LoadMaterialLayers( File &f, uint8_t v );
    bool        LoadVegetationLayers( File &f, uint8_t v );
    bool        LoadRoadLayers  ( File &f );
    // Compares the chunk tables with the vegetation layers, so both must have been loaded before.
    // With three layers, a chunk key of 5 must go: the getters do not test layer indexes and would
    // read past the array.
    void        CheckVegetationKeys( );                             // keys naming no layer, or a layer not affecting the chunk, dropped
    // Must run before the tree is built and again after chunk boxes change. With an outdated box,
    // IsOverTerrain turns away points that lie over newly added chunks.
    void        ComputeBoundingBox( );                              // box and grid counts from the chunk boxes
    bool        IsOverTerrain   ( float x, float z ) const          // within the box in X and Z, with chunks
    {
        const Box &b = oBoundingBox;
        // The test for chunks is needed because an empty terrain has an all-zero box, and the
        // inclusive comparisons would accept the point (0, 0). A coordinate that is not a number
        // fails the comparisons and counts as outside.
        return !aChunks.IsEmpty() && x >= b.min.x && x <= b.max.x && z >= b.min.z && z <= b.max.z;
    }
    // The pointer to member picks which of the chunk's name fields to change, so the albedo,
    // normal and light map setters can share one routine.
    void        SetChunkMapName ( uint32_t i, String Chunk::*pName, const String &s );
    // Takes the map's name field beside the flag bit, because the preloaded file to drop is the
    // one belonging to that map.
    void        SetChunkModifiedFlag( uint32_t i, uint32_t iBit, String Chunk::*pName, bool b );
    // True when at least one bit of m is set. With a combined mask it answers "any", not "all":
    // flags 0x20 tested with 0x22 give true.
    bool        Has             ( uint32_t m ) const                { return (iFlags & m) != 0; }
    // Touches only the bits of m. Clearing 0x02 in 0x22 computes 0x22 & ~0x02 and leaves 0x20.
    void        SetFlag         ( uint32_t m, bool b )              { iFlags = b ? (iFlags | m) : (iFlags & ~m); }
    // The operators work on int, so the result is cast back to eight bits. Clearing 0x04 in 0x05
    // leaves 0x01, and the high bits set by ~m vanish in the and.
    static void SetBit          ( uint8_t &i, uint8_t m, bool b )   { i = uint8_t(b ? (i | m) : (i & ~m)); }
    // This and the next three lookups hold the index test for the inline setters. The pointer is
    // meant for use at once and must not be kept across an add or remove.
    TerrainMaterialLayer   *MaterialLayer  ( uint32_t i )           { return i < aMaterialLayers.GetCount() ? &aMaterialLayers[i] : nullptr; }
    TerrainVegetationLayer *VegetationLayer( uint32_t i )           { return i < aVegetationLayers.GetCount() ? &aVegetationLayers[i] : nullptr; }
    TerrainRoadLayer       *RoadLayer      ( uint32_t i )           { return i < aRoadLayers.GetCount() ? &aRoadLayers[i] : nullptr; }
    GeometryModifier       *Modifier       ( uint32_t i )           { return i < aGeometryModifiers.GetCount() ? &aGeometryModifiers[i] : nullptr; }
    // A layer that does not affect the chunk has no anchors there and counts as absent, so the
    // result must be tested before it is read.
    const TerrainChunkEntityAnchor *Anchor ( uint32_t iChunk, uint32_t iLayer, uint32_t k ) const;   // null when absent
    // Shared way to append one record to any of the terrain's record arrays and report its
    // position.
    template<class T> static bool AppendRecord( Array<T, kMemTerrain> &a, uint32_t &iIndex )   // a default record
    {
        const uint32_t i = a.AddEmpty(1, true);
        // Failure is told by the array's own invalid index and is tested before iIndex is written,
        // so the caller's variable keeps its value when nothing was added.
        if (i == Array<T, kMemTerrain>::kInvalidIndex) return false;
        iIndex = i;
        return true;
    }

    // The order carries meaning: the chunk of column c and row r must sit at c + chunks per row *
    // r, which is how the height path finds it. Sorting or rearranging the array would put the
    // wrong relief under a point.
    Array<Chunk, kMemTerrain>                   aChunks;
    Array<GeometryModifier, kMemTerrain>        aGeometryModifiers;
    Array<TerrainVegetationLayer, kMemTerrain>  aVegetationLayers;
    Array<TerrainRoadLayer, kMemTerrain>        aRoadLayers;
    Array<TerrainMaterialLayer, kMemTerrain>    aMaterialLayers;
    GFXColor    oMaterialEmissive;                                  // 0x000000FF
    GFXColor    oMaterialAmbient;                                   // 0x404040FF
    GFXColor    oMaterialDiffuse;                                   // 0x808080FF
    GFXColor    oMaterialSpecular;                                  // 0x000000FF
    Box         oBoundingBox    { Vector3(0.0f), Vector3(0.0f) };
    // There is no setter for the two counts: ComputeBoundingBox derives them from the chunk boxes.
    uint16_t    iChunkCountInX  = 0;
    uint16_t    iChunkCountInZ  = 0;
    uint8_t     iChunkSize      = 32;                               // segments per side of a node mesh
    uint8_t     iTextureFilteringMode = 1;
    uint16_t    iChunkAlbedoMapSize = 1024;
    uint16_t    iChunkNormalMapSize = 1024;
    uint16_t    iChunkLightMapSize  = 1024;
    uint32_t    iFlags          = 0;
    float       fNodeScreenSizeThreshold = 0.5f;
    // The scene owns the terrain, so a counted reference back would form a cycle in which neither
    // could be released.
    Scene      *pScene          = nullptr;                          // the owner, not counted
    // Declared after the chunks and therefore destroyed before them, since members are destroyed
    // in reverse order. The array the tree refers to is still there while the tree goes.
    TerrainChunkTree oChunkTree;
    Array<SortedChunk, kMemTerrain> aSortedChunks;                  // per-frame work list
    String      sDatasURL;                                          // base URL of streamed node textures
    // Only matters while aGeometryModifiers is empty. As soon as a modifier exists, the live
    // records count and these bytes do not.
    Array<uint8_t, kMemTerrain> aModifierSection;                   // geometry modifier records as read
};

// Inline: the hot path of every height query

inline bool Terrain::GetHeight( float x, float z, float &fHeight ) const
{
    // On false fHeight is left untouched, so the caller must test the result or give the variable
    // a value first.
    if (!IsOverTerrain(x, z)) return false;
    // Asks for the height interpolated between vertices. True means only that the point lies
    // within the box: where the tree finds no relief, the height is 0.
    fHeight = oChunkTree.GetVertexHeight(x, z, true);
    return true;
}

// Turns a world position into a chunk's geometry map and a fractional position inside it, with fz
// first because a map's first coordinate runs along Z. The body stands here and not with the tree
// because it calls into Terrain, which has to be a complete type by then.
inline const TerrainGeometryMap *TerrainChunkTree::LocateMap( float x, float z, float &fz, float &fx ) const
{
    const uint32_t nx = iChunkCountInX, nz = iChunkCountInZ;
    // A tree without a terrain or with an empty grid has no cell to offer. The outputs are left as
    // they were, so callers set them beforehand.
    if (pTerrain == nullptr || nx == 0 || nz == 0) return nullptr;
    // This is a member of the tree, so the box and the counts are the tree's own and not the
    // terrain's. GetHeight tested the terrain's box just before; the two have to agree, which is
    // what RebuildChunkTree brings about.
    const Box &b = oBoundingBox;
    // The extent is made positive, so the cell size does not depend on the sign of the difference.
    // Take a box from 0 to 128 in X and Z, four chunks each way and 32 units wide: x = 40 falls in
    // column 1 and z = 70 in row 2.
    const uint32_t c = GridCell(x, b.min.x, std::fabs(b.max.x - b.min.x), nx);
    const uint32_t r = GridCell(z, b.min.z, std::fabs(b.max.z - b.min.z), nz);
    // Rows run along X, so in that example the chunk is 1 + 4 * 2 = 9.
    const TerrainGeometryMap *pMap = pTerrain->GetChunkGeometryMapAt(c + nx * r);    // null past the chunks
    // Chunks are square, so one width serves both axes. A width of 0 is caught in the next two
    // lines, where it would otherwise be a divisor.
    const float w = float(iChunkWidth);
    // Subtracting the rows passed leaves the distance into the chunk, which the width turns into a
    // fraction: (70 - 32 * 2) / 32 = 0.1875.
    fz = w > 0.0f ? Fraction01((z - b.min.z - w * float(r)) / w) : 0.0f;
    // The same along X: (40 - 32) / 32 = 0.25. On the far edge, x = 128 taken in column 3 gives
    // (128 - 96) / 32 = 1, the chunk's last line of vertices.
    fx = w > 0.0f ? Fraction01((x - b.min.x - w * float(c)) / w) : 0.0f;
    return pMap;
}

// Gives either the height blended between vertices or that of a single stored vertex. Without a
// map, or with an empty one, the result is 0, which a caller cannot tell from ground at height 0.
inline float TerrainChunkTree::GetVertexHeight( float x, float z, bool bInterpolate ) const
{
    float fz = 0.0f, fx = 0.0f;
    const TerrainGeometryMap *pMap = LocateMap(x, z, fz, fx);
    // The test for an empty map must come before the size is used below, because a map without
    // vertices has no last index.
    if (pMap == nullptr || pMap->IsEmpty()) return 0.0f;
    if (bInterpolate) return pMap->GetInterpolatedHeight(fz, fx);
    // A side with n vertices has n - 1 segments, and the last vertex index is n - 1. With 33
    // vertices s is 32.
    const float s = float(pMap->GetSize() - 1);
    // The cast cuts off the fraction, so this picks the vertex at or before the point and not the
    // nearest: 0.1875 and 0.25 give vertices 6 and 8, while 0.99 gives 31 and only 1 reaches 32.
    // The fractions must stay within 0 and 1 and the index within 255, since converting a float
    // outside the range of uint8_t is undefined.
    return pMap->GetHeight(uint8_t(s * fz), uint8_t(s * fx));
}

}} // namespace Corvane::EngineCore
