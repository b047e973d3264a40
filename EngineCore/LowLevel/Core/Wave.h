#pragma once
// Periodic signal: base + amplitude * shape(position in the period), the position being
// frequency * time + phase modulo 1. Animates HUD components and texture-mapping modifiers.

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;

class Wave
{
public:
    enum ShapeType : uint8_t
    {
        kShapeTypeConstant      = 0,                                // 1
        kShapeTypeSinus         = 1,                                // sin(2 pi p)
        kShapeTypeTriangle      = 2,                                // -1 at p = 0, +1 at p = 0.5
        kShapeTypeSquare        = 3,                                // 1 below p = 0.5, else -1
        kShapeTypeSawtooth      = 4,                                // p
        kShapeTypeSawtoothInv   = 5,                                // 1 - p
        kShapeTypeSinusNoise    = 6,                                // sin(2 pi p) sin(4 pi p) sin(20 pi p)
    };

    // Fields
    void        SetShapeType    ( ShapeType e )                     { eShapeType = e; }
    void        SetBase         ( float f )                         { fBase = f; }
    void        SetAmplitude    ( float f )                         { fAmplitude = f; }
    void        SetPhase        ( float f )                         { fPhase = f; }
    void        SetFrequency    ( float f )                         { fFrequency = f; }
    ShapeType   GetShapeType    ( ) const                           { return eShapeType; }
    float       GetBase         ( ) const                           { return fBase; }
    float       GetAmplitude    ( ) const                           { return fAmplitude; }
    float       GetPhase        ( ) const                           { return fPhase; }
    float       GetFrequency    ( ) const                           { return fFrequency; }

    // Value at a time; an unknown shape gives the base
    float       Evaluate        ( float fTime ) const;

private:
    friend class File;                                              // stores the reserved bytes too

    ShapeType   eShapeType      = kShapeTypeConstant;
    uint8_t     iReserved8      = 0;                                // kept and stored, never read
    uint16_t    iReserved16     = 0;                                // kept and stored, never read
    float       fBase           = 0.0f;
    float       fAmplitude      = 0.0f;
    float       fPhase          = 0.0f;
    float       fFrequency      = 0.0f;
};

} } // namespace Corvane::EngineCore
