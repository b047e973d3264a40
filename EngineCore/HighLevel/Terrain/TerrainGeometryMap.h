#pragma once
// The relief of one terrain chunk: a square grid of size x size vertices, each a height and a
// normal packed in three signed bytes (component x 127, truncated), plus texture coordinates
// relaxed over the relief for authoring tools (empty, or one per vertex). Vertex (c, r) sits at
// index r x size + c; c runs along world Z and r along world X. Readers sample the grid
// bilinearly with fractions 0..1 along c and r. An empty map (size 0) reads as height 0.

#include "EngineCore/HighLevel/Terrain/TerrainMapSample.h"
#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/MemoryCategory.h"
#include "EngineCore/LowLevel/Core/Relocatable.h"
#include "EngineCore/LowLevel/Core/Vector2.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

// One vertex (TerrainGeometryMap::Element)
struct TerrainGeometryMapElement
{
    float       fHeight         = 0.0f;
    int8_t      aNormal[3]      = { 0, 0, 0 };                      // x, y, z, each component x 127 truncated
};

class File;

class TerrainGeometryMap
{
public:
    using Element = TerrainGeometryMapElement;

    static constexpr uint8_t kFlagHeightsAsBytes        = 0x01;     // height encoding of the last save
    static constexpr uint8_t kFlagHeightsAsWords        = 0x02;
    static constexpr uint8_t kFlagNormalsAtLoadingTime  = 0x08;     // only border normals are stored

    // Lifetime and copies
                TerrainGeometryMap  ( )                             { }
                TerrainGeometryMap  ( const TerrainGeometryMap &o ) { *this = o; }
    TerrainGeometryMap &operator=   ( const TerrainGeometryMap &o );    // every field, both arrays
    bool        Copy                ( const TerrainGeometryMap &o );    // all but the relaxed UVs; false out of memory

    // Size and record fields
    bool        IsEmpty             ( ) const                       { return iSize == 0; }
    uint8_t     GetSize             ( ) const                       { return iSize; }
    bool        SetSize             ( uint8_t n );                  // new elements zero; false (then empty) out of memory
    uint8_t     GetUnitSize         ( ) const                       { return iUnitSize; }
    bool        SetUnitSize         ( uint8_t n )                   { iUnitSize = n; return true; }
    uint8_t     GetFlags            ( ) const                       { return iFlags; }
    void        SetFlags            ( uint8_t n )                   { iFlags = n; }
    uint8_t     GetReserved         ( ) const                       { return iReserved; }
    void        SetReserved         ( uint8_t n )                   { iReserved = n; }
    bool        ComputeNormalsAtLoadingTime   ( ) const             { return (iFlags & kFlagNormalsAtLoadingTime) != 0; }
    void        SetComputeNormalsAtLoadingTime( bool b );

    // Vertices. Coordinates past the size read as an empty map and are not written.
    Element    *GetElement          ( uint8_t c, uint8_t r );       // c along world Z, r along world X; null outside
    const Element *GetElement       ( uint8_t c, uint8_t r ) const;
    float       GetHeight           ( uint8_t c, uint8_t r ) const; // 0 when empty
    void        SetHeight           ( uint8_t c, uint8_t r, float h );
    bool        SetHeights          ( uint8_t n, const float *pHeights );   // n x n heights in element order, normals zero
    Vector3     GetNormal           ( uint8_t c, uint8_t r ) const; // bytes / 127; zero when empty
    void        SetNormal           ( uint8_t c, uint8_t r, const Vector3 &v );
    Vector2     GetRelaxedUV        ( uint8_t c, uint8_t r ) const; // (0, 0) without relaxed UVs
    void        SetRelaxedUV        ( uint8_t c, uint8_t r, const Vector2 &v );    // nothing without relaxed UVs
    void        Clear               ( float fHeight, const Vector3 &vNormal );

    // Bilinear samples at fractions u along c and v along r (taken into 0..1)
    float       GetInterpolatedHeight   ( float u, float v ) const; // 0 when empty
    Vector3     GetInterpolatedNormal   ( float u, float v ) const; // normalised; (0, 1, 0) when empty
    Vector2     GetInterpolatedRelaxedUV( float u, float v ) const; // (0, 0) without relaxed UVs

    // File record (version 1; 0 also read). Load is false (map empty) for a record cut short, an
    // unknown version or an element count other than size x size. Save first rounds the heights to
    // two decimals in memory and chooses the height encoding from their range.
    bool        Load                ( File &f );
    void        Save                ( File &f );

    // Derived data
    void        ComputeNormals      ( bool bInteriorOnly );         // interior only: the border keeps its normals
    bool        ComputeRelaxedUVs   ( uint16_t iIterations );       // false out of memory
    float       ComputeMinHeight    ( ) const;                      // 3.4028235e38 when empty
    float       ComputeMaxHeight    ( ) const;                      // -3.4028235e38 when empty

    // Normal packing: each component x 127 truncated (kept within -127..127, NaN as 0)
    static void PackNormal          ( const Vector3 &v, int8_t aOut[3] );
    static void PackNormalizedSum   ( const Vector3 &vSum, int8_t aOut[3] );    // normalised first, zero at or below 1e-10 squared

private:
    uint8_t     iSize               = 0;
    uint8_t     iUnitSize           = 1;                            // world distance between neighbours
    uint8_t     iFlags              = 0;
    uint8_t     iReserved           = 0;                            // kept and saved
    Array<Element, kMemTerrain> aElements;                          // size x size
    Array<Vector2, kMemTerrain> aRelaxedUVs;                        // size x size, or empty
};

// Inline: the hot path of every height query
inline float TerrainGeometryMap::GetInterpolatedHeight( float u, float v ) const
{
    if (iSize == 0) return 0.0f;
    const uint32_t n = iSize - 1u;
    const TerrainMapSample c(u, n, n), r(v, n, n);
    const Element *p = aElements.GetData();
    const uint32_t i0 = r.i0 * iSize, i1 = r.i1 * iSize;
    return TerrainMapSample::Blend(c, r, p[i0 + c.i0].fHeight, p[i0 + c.i1].fHeight, p[i1 + c.i0].fHeight, p[i1 + c.i1].fHeight);
}

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::TerrainGeometryMap);
