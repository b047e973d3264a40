#pragma once
// Height-map resource: a width x height grid of float heights that terrain geometry modifiers
// reference and authoring tools sample; value (x, z) at index x + width x z. Its file, after the
// resource header (version 0), holds the width, height and unit size as 16-bit values, two
// reserved bytes, a 32-bit value count and the values, all little-endian. Main thread only.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Resource.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class TerrainHeightMap : public Resource
{
public:
    static constexpr uint8_t kFileVersion = 0;

    // Lifetime
    static bool         Create                      ( TerrainHeightMap **ppOut );  // false, logged, when out of memory
    void                Release                     ( ) override;
    TerrainHeightMap   &operator=                   ( const TerrainHeightMap &o ); // resource fields, sizes, reserved bytes, values

    // Resource operations. A file cut short, of another version or whose count is not
    // width x height loads false and leaves the map as it was.
    bool                Load                        ( ) override;
    bool                Reload                      ( ) override;               // emptied (sizes 0) first
    bool                Save                        ( ) override;

    // Size
    bool                IsEmpty                     ( ) const                   { return iWidth + iHeight == 0; }
    uint16_t            GetWidth                    ( ) const                   { return iWidth; }
    uint16_t            GetHeight                   ( ) const                   { return iHeight; }
    uint16_t            GetUnitSize                 ( ) const                   { return iUnitSize; }
    bool                SetUnitSize                 ( uint16_t n )              { iUnitSize = n; return true; }
    bool                SetSize                     ( uint16_t w, uint16_t h ); // values zero; false (then 0 x 0) out of memory

    // Values. Coordinates past the size read 0 and are not written.
    float               GetValue                    ( uint16_t x, uint16_t z ) const;
    void                SetValue                    ( uint16_t x, uint16_t z, float v );
    void                Clear                       ( float v );
    float               GetInterpolatedValue        ( float u, float v ) const; // fractions 0..1 along x and z; 1.0 without values
    void                FindValueRange              ( float &fMin, float &fMax ) const; // 3.4028235e38 and -3.4028235e38 when empty

protected:
                        TerrainHeightMap            ( );
                        TerrainHeightMap            ( const TerrainHeightMap &o );
                       ~TerrainHeightMap            ( ) override                { }
    friend class Memory;

    void                CopyFields                  ( const TerrainHeightMap &o );  // all but the resource fields

    uint16_t            iWidth                      = 0;
    uint16_t            iHeight                     = 0;
    uint16_t            iUnitSize                   = 1;
    uint8_t             aReserved[2]                = { 0, 0 };     // read, written and copied only
    Array<float, kMemTerrain> aValues;                              // width x height
};

}} // namespace Corvane::EngineCore
