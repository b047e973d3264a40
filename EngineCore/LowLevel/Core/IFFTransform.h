#pragma once
// Inverse two-dimensional FFT over a square power-of-two grid of complex values, with a
// normalisation of the real results into [0, 1].

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Vector2;

class IFFTransform
{
public:
    // Lifetime (owned arrays: no copies)
                IFFTransform        ( );
               ~IFFTransform        ( );
                IFFTransform        ( const IFFTransform & ) = delete;
    IFFTransform &operator=         ( const IFFTransform & ) = delete;

    // Set-up
    bool        Initialize          ( int32_t N );                  // N x N grid; N a power of two
    bool        SetSource           ( Vector2 *pValues );           // N x N complex values (x real, y imaginary), not owned

    // Transform
    bool        Execute             ( );                            // inverse FFT of the source into the real array
    bool        Normalize           ( float fScale );               // 0: automatic scale from the largest magnitude seen

    // Results
    const float *GetData            ( ) const                       { return pReal; }       // N x N, row by row
    float       GetValue            ( int32_t iRow, int32_t iColumn ) const { return pReal[iRow * iResolution + iColumn]; }
    float       GetMaximalValue     ( ) const                       { return fMaximalValue; }
    int32_t     GetFFTResolution    ( ) const                       { return iResolution; }

private:
    static bool isPowerOf2          ( int32_t n );
    void        FreeArrays          ( );
    void        InverseLine         ( float *pRe, float *pIm, uint32_t iStride, uint32_t iLevels ) const;

    Vector2    *pSource             = nullptr;
    float      *pReal               = nullptr;
    float      *pImaginary          = nullptr;
    int32_t     iResolution         = -1;
    float       fMaximalValue       = -1.0f;
};

}} // namespace Corvane::EngineCore
