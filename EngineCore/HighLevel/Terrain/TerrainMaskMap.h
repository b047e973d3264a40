#pragma once
// Per-chunk weights of a terrain layer or geometry modifier: a square grid of size x size bytes,
// value (c, r) at index r x size + c (c along world Z, r along world X). A map of size 0 means no
// mask: every reader then sees full weight (255, or 1.0 interpolated).

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Relocatable.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;

class TerrainMaskMap
{
public:
    // Lifetime and copies
                TerrainMaskMap      ( )                             { }
                TerrainMaskMap      ( const TerrainMaskMap &o )     { *this = o; }
    TerrainMaskMap &operator=       ( const TerrainMaskMap &o );    // size, second byte and values
    bool        Copy                ( const TerrainMaskMap &o );    // size and values; false out of memory

    // Size and values. Coordinates past the size read as no mask and are not written.
    bool        IsEmpty             ( ) const                       { return iSize == 0; }
    uint8_t     GetSize             ( ) const                       { return iSize; }
    bool        SetSize             ( uint8_t n );                  // values zero; false (then empty) out of memory
    uint8_t     GetValue            ( uint8_t c, uint8_t r ) const; // 255 without mask
    void        SetValue            ( uint8_t c, uint8_t r, uint8_t v );
    void        Clear               ( uint8_t v );

    // File record: uint8 size, then size x size bytes. Load is false (map empty) when the bytes
    // are not all there; Save writes a mask full of 255 as size 0 and empties it
    bool        Load                ( File &f );
    void        Save                ( File &f );

    // Bilinear sample at fractions u along c and v along r (taken into 0..1), as texels: scaled
    // by the size, not the size - 1. 0..1; 1.0 without mask.
    float       GetInterpolatedValue( float u, float v ) const;

private:
    uint8_t     iSize               = 0;
    uint8_t     iSecond             = 0;                            // copied by assignment only
    Array<uint8_t, kMemTerrain> aValues;                            // size x size
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::TerrainMaskMap);
