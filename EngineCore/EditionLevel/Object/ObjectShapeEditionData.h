#pragma once
// What an authoring tool keeps about a shape: its levels of detail (screen size and factor each)
// and its custom lightmap layout. Saved as a block nested in the object edition block.

#include "EngineCore/LowLevel/Core/Array.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;

class ObjectShapeEditionData
{
public:
    struct LODInfo
    {
        uint8_t     iScreenSize     = 127;
        uint8_t     iFactor         = 127;
    };

    static constexpr uint32_t kFlagCustomLightmapTexCoords = 0x01;

    // Lifetime and copies
                ObjectShapeEditionData( )                           { }
                ObjectShapeEditionData( const ObjectShapeEditionData &o ) { Copy(o); }
    ObjectShapeEditionData &operator=( const ObjectShapeEditionData &o ) { Copy(o); return *this; }
    bool        Copy                ( const ObjectShapeEditionData &o );  // levels, flags and lightmap size; true

    // Levels of detail (indexes taken modulo 256; past the count getters give 0, setters do nothing)
    uint8_t     GetLODCount         ( ) const                       { return uint8_t(aLODs.GetCount()); }
    void        SetLODCount         ( uint32_t iCount );            // modulo 256; new levels 127 / 127
    uint8_t     GetLODScreenSizeAt  ( uint32_t i ) const;
    uint8_t     GetLODFactorAt      ( uint32_t i ) const;
    void        SetLODScreenSizeAt  ( uint32_t i, uint8_t v );
    void        SetLODFactorAt      ( uint32_t i, uint8_t v );

    // Custom lightmap
    bool        UseCustomLightmapTexCoords( ) const                 { return (iFlags & kFlagCustomLightmapTexCoords) != 0; }
    void        SetCustomLightmapTexCoords( bool b )                { iFlags = b ? (iFlags | kFlagCustomLightmapTexCoords) : (iFlags & ~kFlagCustomLightmapTexCoords); }
    uint16_t    GetCustomLightmapWidth ( ) const                    { return iCustomLightmapWidth; }
    uint16_t    GetCustomLightmapHeight( ) const                    { return iCustomLightmapHeight; }
    void        SetCustomLightmapWidth ( uint16_t v )               { iCustomLightmapWidth = v; }
    void        SetCustomLightmapHeight( uint16_t v )               { iCustomLightmapHeight = v; }

    // Block (at the file's cursor); Load stops, giving false, at the first field that is not there
    bool        Load                ( File &f );                    // levels read are appended, 255 in all
    bool        Save                ( File &f ) const;              // true

private:
    uint32_t                iFlags                  = 0;
    Array<LODInfo, 0>       aLODs;
    uint16_t                iCustomLightmapWidth    = 0;
    uint16_t                iCustomLightmapHeight   = 0;
};

}} // namespace Corvane::EngineCore
