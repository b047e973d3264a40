#pragma once
// Convex polygon clipping against a plane (the part on its positive side), against the six planes
// of a frustum or of a box; and the triangle / axis-aligned box overlap test.

#include "EngineCore/LowLevel/Core/Array.h"
#include "EngineCore/LowLevel/Core/Box.h"
#include "EngineCore/LowLevel/Core/Plane.h"
#include "EngineCore/LowLevel/Core/Vector3.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Frustum;

class Clipper
{
public:
    typedef Array<Vector3, 0> Polygon;                              // points in order, the last joining the first

    // Lifetime
                Clipper         ( )                                 { }
                Clipper         ( const Clipper &o )                { oScratch.Append(o.oScratch); }
               ~Clipper         ( )                                 { oScratch.RemoveAll(true, true); }
    Clipper    &operator=       ( const Clipper &o );

    // Clipping: true when the output holds at least one point
    bool        ClipPolygon     ( const Plane &oPlane, const Polygon &oInput, Polygon &oOutput ) const;
    bool        ClipPolygon     ( const Frustum &oFrustum, const Polygon &oInput, Polygon &oOutput );   // planes 0 to 5
    bool        ClipPolygon     ( const Box &oBox, const Polygon &oInput, Polygon &oOutput );           // faces 0 to 5
    static Plane GetBoxFacePlane( const Box &oBox, uint8_t iFace ); // facing inward; other indexes: y > 0

private:
    template<class PlaneSource> bool ClipSixPlanes( const PlaneSource &oPlanes, const Polygon &oInput, Polygon &oOutput );

    Polygon     oScratch;                                           // between two plane clips
};

// Separating-axis overlap of a triangle and an axis-aligned box; touching counts.
bool TestTriangleBoxOverlap( const Box &oBox, const Vector3 &a, const Vector3 &b, const Vector3 &c );

}} // namespace Corvane::EngineCore
