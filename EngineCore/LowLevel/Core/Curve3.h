#pragma once
// 3D curve through or near a list of control points, evaluated at a parameter from 0 to 1 that
// runs at constant speed along the curve. Curved kinds measure each segment as 31 chords; the
// arc-length tables are rebuilt on demand after any edit.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

// One control point with its arc-length samples (Curve3::Point).
struct Curve3Point
{
    Vector3             position;
    float               length          = 0.0f;                 // arc length from the first point
    Array<float, 0>     samples;                                // lengths at 1/31 .. 31/31 of the segment starting here
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::Curve3Point);

namespace Corvane { namespace EngineCore {

class Curve3
{
public:
    enum Type : uint8_t
    {
        kTypePolyLine   = 0,
        kTypeBSpline    = 1,                                        // uniform cubic; passes through the ends only
        kTypeBezier     = 2,                                        // groups of three segments; points 0, 3, 6 ... passed through
        kTypeCatmullRom = 3                                         // passes through every point
    };
    typedef Curve3Point Point;
    static constexpr uint32_t kChordsPerSegment = 31;

    // Lifetime (copies carry every point with its table)
                Curve3          ( );

    // Kind and points
    uint8_t     GetType         ( ) const                           { return type; }
    void        SetType         ( uint8_t iType );                  // a new kind invalidates the tables
    uint32_t    GetPointCount   ( ) const                           { return points.GetCount(); }
    const Vector3 &GetPointAt   ( uint32_t i ) const                { return points[i].position; }  // unchecked
    const Box  &GetBoundingBox  ( ) const                           { return boundingBox; }         // around the control points
    bool        AddPoint        ( const Vector3 &p );               // false when the array cannot grow
    void        SetPointAt      ( uint32_t i, const Vector3 &p );   // unchecked
    void        RemovePointAt   ( uint32_t i );                     // out of range removes nothing
    void        RemoveAllPoints ( );

    // Evaluation (tables rebuilt here when stale)
    Vector3     Evaluate        ( float t )                         { return Evaluate(t, true); }   // constant speed, t clamped to [0, 1]
    float       GetLength       ( );

    uint8_t             type;
    uint8_t             flags;                                      // bit 0: arc lengths valid
    uint16_t            reserved;
    Box                 boundingBox;
    Array<Point, 0>     points;

private:
    Vector3     Evaluate        ( float t, bool bArcLength );
    void        RecomputeBoundingBox( );
    void        InvalidateArcLength ( )                             { flags &= uint8_t(~1u); }
    void        RecomputeArcLength  ( );
};

}} // namespace Corvane::EngineCore

VELMO_RELOCATABLE(Corvane::EngineCore::Curve3);
