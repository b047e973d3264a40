#pragma once
// A scene's lightmaps: at most one image per shape object, keyed by the object's ID and kept in ID
// order, shown as a temporary texture that the shape's mesh instance uses as its lightmap. Pixels
// are kept only in authoring mode. The manager also imports and exports lightmaps as TGA files,
// shrinks them, stores them in the scene file, and bakes static lights into a subset's vertex
// colours. Main thread only.

#include "EngineCore/LowLevel/Core/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;
class GFXTexture;
class Object;
class Scene;

class SceneLightmapManager
{
public:
    static constexpr uint8_t kSectionVersion = 2;

    enum LightmapFormat : uint32_t { kLightmapFormatR8G8B8 = 0, kLightmapFormatR5G6B5 = 1 };

    struct Lightmap
    {
        uint32_t    eFormat     = kLightmapFormatR8G8B8;            // other values are kept but show nothing
        uint16_t    iWidth      = 0;
        uint16_t    iHeight     = 0;
        uint8_t    *pPixels     = nullptr;                          // owned sized block; authoring mode only
        GFXTexture *pTexture    = nullptr;                          // one reference

        // Bytes per texel of a format: 3, 2, or 1 for any other value
        static uint32_t BytesPerTexel( uint32_t eFormat )           { return eFormat == kLightmapFormatR8G8B8 ? 3 : eFormat == kLightmapFormatR5G6B5 ? 2 : 1; }
        uint64_t    GetPixelBytes( ) const                          { return uint64_t(iWidth) * iHeight * BytesPerTexel(eFormat); }
    };

                SceneLightmapManager( Scene *pScene )               : pScene(pScene) { }
               ~SceneLightmapManager( )                             { Clear(); }
                SceneLightmapManager( const SceneLightmapManager & ) = delete;
    SceneLightmapManager &operator=( const SceneLightmapManager & ) = delete;

    Scene      *GetScene        ( ) const                           { return pScene; }
    void        SetScene        ( Scene *p )                        { pScene = p; }
    void        Clear           ( );
    void        Reinit          ( )                                 { }
    bool        Copy            ( const SceneLightmapManager & )    { return true; }

    // False for an ID without object in the scene, a non-shape or a shape without mesh; true
    // otherwise, also when no texture could be made
    bool        AddLightmap     ( uint32_t iObjectID, LightmapFormat eFormat, uint16_t iWidth, uint16_t iHeight, const void *pPixels );
    void        RemoveLightmap  ( uint32_t iObjectID );
    uint32_t    GetLightmapCount( ) const                           { return oLightmaps.GetCount(); }
    uint32_t    GetLightmapObjectAt( uint32_t i ) const             { return i < oLightmaps.GetCount() ? *oLightmaps.GetKeyAt(i) : 0; }
    const Lightmap *GetLightmapAt( uint32_t i ) const               { return oLightmaps.GetAt(i); }
    const Lightmap *GetLightmap ( uint32_t iObjectID ) const        { return oLightmaps.Get(iObjectID); }

    // Authoring: TGA files of 24 or 32 bits in, 24 bits out; shrinking; baked vertex colours
    bool        ImportLightmapFromFile( uint32_t iObjectID, const String &sPath );
    bool        ExportLightmapToFile( uint32_t iObjectID, const String &sPath ) const;
    bool        ResizeLightmaps ( uint32_t iMaxSize );
    bool        ComputeVertexColors( uint32_t iObjectID, uint32_t iSubset );

    // Scene file section (inside the scene's own frame); both true
    bool        Load            ( File &oFile );
    bool        Save            ( File &oFile );

private:
    void        RemoveUnusedLightmaps( );
    Object     *FindShapeWithMesh( uint32_t iObjectID ) const;      // null unless a shape whose instance has a mesh
    uint32_t    GetSizeLimit    ( ) const;                          // device maximum, lowered by the game option

    IntegerHashTable<Lightmap, kMemDefault> oLightmaps;
    Scene      *pScene;
};

}} // namespace Corvane::EngineCore
