#pragma once
// A scene's space cut into a binary tree of axis-aligned boxes, the sectors, held in one flat
// array (index 0 is the root; children follow their parent). Objects, the camera and terrain
// nodes refer to a sector by index, 0xFFFFFFFF meaning none. Every query is a loop over indexes.

#include "EngineCore/HighLevel/Scene/SceneSectorPVS.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/ProgressData.h"
#include "EngineCore/LowLevel/Core/Relocatable.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;
class Frustum;
class Object;
class Octree;
class Scene;

// One sector of the tree (SceneSectorManager::Sector); declared here so that arrays can hold it.
struct SceneSector
{
    uint32_t    iParent         = 0xFFFFFFFFu;
    uint32_t    iUpperChild     = 0xFFFFFFFFu;                      // its box starts at the split position
    uint32_t    iLowerChild     = 0xFFFFFFFFu;                      // its box ends at the split position
    uint16_t    iDepth          = 0;
    uint8_t     iFrustumMark    = 0;
    uint8_t     iSplitAxis      = 0;                                // SceneSectorManager::SplitAxis
    float       fSplitPosition  = 0.0f;
    Box         oBox            = Box(Vector3(0.0f), Vector3(0.0f));
    SceneSectorPVS oPVS;                                            // empty unless sets were computed or loaded
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::SceneSector);

namespace Corvane { namespace EngineCore {

class SceneSectorManager : public ProgressData
{
public:
    using Sector = SceneSector;
    enum SplitAxis : uint8_t { kSplitNone = 0, kSplitX = 1, kSplitY = 2, kSplitZ = 3 };
    static constexpr uint32_t kNone                     = 0xFFFFFFFFu;
    static constexpr uint32_t kFlagConstrainToTerrain   = 0x1;
    static constexpr uint32_t kFlagAdaptiveSplits       = 0x2;
    static constexpr uint32_t kFlagHasPVS               = 0x4;
    static constexpr float    kTolerance                = 1e-6f;
    static constexpr uint16_t kSectionRevision          = 1;

    // Lifetime
                SceneSectorManager  ( )                             { }
               ~SceneSectorManager  ( ) override                    { Clear(); }
                SceneSectorManager  ( const SceneSectorManager & )  = delete;
    SceneSectorManager &operator=   ( const SceneSectorManager & )  = delete;
    void        SetScene            ( Scene *p )                    { pScene = p; }
    Scene      *GetScene            ( ) const                       { return pScene; }
    void        Clear               ( );                            // every sector gone, no leaf, no visibility sets
    bool        Copy                ( const SceneSectorManager *pSource );  // true
    bool        Sectorize           ( bool bPlaceObjects = true );  // false without a scene; false: the caller places every object

    // Scene file section (the caller opens and closes it); both true
    bool        Load                ( File &oFile, uint8_t iSceneVersion );
    bool        Save                ( File &oFile ) const;

    // Queries. Every index is checked: one not below the count answers as none (0xFFFFFFFF) does.
    uint32_t    GetSectorsCount     ( ) const                       { return aSectors.GetCount(); }
    uint32_t    GetLeafSectorsCount ( ) const                       { return iLeafCount; }
    const Box  &GetSectorBoundingBox( uint32_t i ) const;           // the all-zero box for none
    const Sector *GetSectorAt       ( uint32_t i ) const            { return i < aSectors.GetCount() ? &aSectors[i] : nullptr; }
    bool        DoSectorHasChildren ( uint32_t i ) const            { return i < aSectors.GetCount() && aSectors[i].iUpperChild != kNone; }
    bool        HasPVS              ( ) const                       { return (iFlags & kFlagHasPVS) != 0; }
    uint8_t     GetFrustumMarkCounter( ) const                      { return iFrustumMarkCounter; }
    uint32_t    RecursivelyFindBestSector( uint32_t iStart, const Box &oBox ) const;  // deepest sector holding the box
    uint32_t    FindSectorForBox    ( const Box &oBox ) const;      // none without sectors or outside the root
    void        UpdateObject        ( Object *pObject, const Box *pBox );   // null: the object's own box
    uint32_t    FindSector          ( const Vector3 &vPoint ) const;        // a point on a split plane goes up
    bool        AreSectorsOverlapping( uint32_t a, uint32_t b ) const;      // one is the other or its ancestor
    bool        AreSectorsMutuallyVisible( uint32_t iFrom, uint32_t iTo ) const;  // one-way
    bool        MarkSectorsInFrustum( const Frustum &oFrustum );    // false without sectors
    bool        IsSectorMarkedInFrustum( uint32_t i ) const;
    bool        IsInValidPVSArea    ( const Vector3 &v ) const      { return oPVSArea.Contains(v); }
    void        ClearPVS            ( );                            // every sector's set freed; flags kept
    // Visibility sets of the leaves from the static occluders (authoring; may take long, reports
    // progress, stops when the cancel flag is raised); false with fewer than 8 sectors or cancelled
    bool        RebuildPVS          ( );
    float       ComputePVSAverageGain( ) const;                     // the share of hidden leaf pairs

    // Settings
    uint32_t    GetFlags            ( ) const                       { return iFlags; }
    bool        GetConstraintToTerrainHBounds( ) const              { return (iFlags & kFlagConstrainToTerrain) != 0; }
    void        SetConstraintToTerrainHBounds( bool b )             { SetFlag(kFlagConstrainToTerrain, b); }
    bool        UseAdaptiveSplits   ( ) const                       { return (iFlags & kFlagAdaptiveSplits) != 0; }
    void        SetUseAdaptiveSplits( bool b )                      { SetFlag(kFlagAdaptiveSplits, b); }
    uint16_t    GetMaxDepth         ( ) const                       { return iMaxDepth; }
    void        SetMaxDepth         ( uint16_t i )                  { iMaxDepth = i; }
    uint16_t    GetMinLeafObjects   ( ) const                       { return iMinLeafObjects; }
    void        SetMinLeafObjects   ( uint16_t i )                  { iMinLeafObjects = i; }
    const Vector3 &GetMinLeafSize   ( ) const                       { return vMinLeafSize; }
    void        SetMinLeafSize      ( const Vector3 &v )            { vMinLeafSize = v; }
    const Box  &GetMaxArea          ( ) const                       { return oMaxArea; }
    void        SetMaxArea          ( const Box &o )                { oMaxArea = o; }
    const Box  &GetPVSComputationArea( ) const                      { return oPVSArea; }
    void        SetPVSComputationArea( const Box &o )               { oPVSArea = o; }
    uint16_t    GetPVSComputationResolution( ) const                { return iPVSResolution; }
    void        SetPVSComputationResolution( uint16_t i );          // 4 below 5, 512 from 512 up

private:
    // What the splits look at: the boxes of the scene's shapes, then of its terrain chunks
    struct Content
    {
        Array<Box, kMemSceneSector> aShapes;
        Array<Box, kMemSceneSector> aChunks;
    };
    struct Statistics
    {
        uint32_t    iContainedShapes = 0, iContainedChunks = 0, iOverlappingShapes = 0, iOverlappingChunks = 0;
        Box         oShapeBounds    = Box(Vector3(0.0f), Vector3(0.0f));
        Box         oChunkBounds    = Box(Vector3(0.0f), Vector3(0.0f));
    };

    void        SetFlag             ( uint32_t iBit, bool b )       { iFlags = b ? (iFlags | iBit) : (iFlags & ~iBit); }
    Box         ComputeRootSectorBoundingBox( ) const;
    void        GatherContent       ( Content &oContent ) const;
    void        SectorizeFromRoot   ( const Content &oContent );    // the whole tree below sector 0, upper subtrees first
    uint8_t     FindBestSplitAxis   ( uint32_t s, const Content &oContent, bool bHorizontal, bool bVertical, float &fSplit ) const;
    static void ComputeBoxStatistics( const Box &oBox, const Content &oContent, Statistics &oStats, Array<Vector3, kMemSceneSector> *pPoints );
    uint32_t    AppendSector        ( uint32_t iParent, uint16_t iDepth, const Box &oBox );  // kNone when full
    bool        CreateOctree        ( );                            // the static occluder triangles; false without any
    void        DestroyOctree       ( );
    bool        ComputeIfSectorIsVisible( uint32_t iFrom, uint32_t iTo );
    void        RecursivelyUpdatePVS( uint32_t s );
    bool        IsLeaf              ( uint32_t i ) const            { return aSectors[i].iUpperChild == kNone; }

    Scene      *pScene              = nullptr;
    Array<Sector, kMemSceneSector> aSectors;
    uint32_t    iFlags              = 0;
    uint16_t    iMaxDepth           = 10;
    uint16_t    iMinLeafObjects     = 0;
    Vector3     vMinLeafSize        = Vector3(16.0f);
    Box         oMaxArea            = Box(Vector3(-9999.0f), Vector3(9999.0f));
    Box         oPVSArea            = Box(Vector3(-9999.0f), Vector3(9999.0f));
    uint16_t    iPVSResolution      = 8;
    uint8_t     iFrustumMarkCounter = 0;
    uint32_t    iLeafCount          = 0;
    Array<uint32_t, kMemSceneSector> aWalk;                         // the frustum walk's stack, kept between calls
    Octree     *pOctree             = nullptr;                      // only while the sets are computed
};

}} // namespace Corvane::EngineCore
