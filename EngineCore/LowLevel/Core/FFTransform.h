#pragma once
// Forward radix-2 FFT of a block of audio samples into a magnitude (or real-part) spectrum. Twiddle
// factors come from static quarter-wave tables; magnitudes use a fast square-root estimate.

#include <cstdint>

class FFTSampleIter;

namespace Corvane { namespace EngineCore {

class FFTransform
{
public:
    static constexpr uint32_t kTableSize = 2048;                    // entries per quarter-wave table

    // Lifetime (owned arrays: no copies)
                FFTransform         ( );
               ~FFTransform         ( );
                FFTransform         ( const FFTransform & ) = delete;
    FFTransform &operator=          ( const FFTransform & ) = delete;
    bool        Init                ( int32_t iSampleRate, int32_t iCapacity );     // allocates the three arrays
    static void InitTables          ( );                            // cosine and sine tables, once

    // Transform
    bool        fftTransformMag     ( FFTSampleIter &oSamples, bool bRealOnly );
    float      *fftGetMagArray      ( )                             { return pOutput; }     // null before Init

    // Queries
    int32_t     GetSampleRate       ( ) const                       { return iSampleRate; }
    int32_t     GetSampleCount      ( ) const                       { return iSampleCount; } // N of the last transform
    int32_t     GetCapacity         ( ) const                       { return iCapacity; }

private:
    void        FreeArrays          ( );

    int32_t     iSampleRate         = 0;                            // stored only
    int32_t     iSampleCount        = 0;
    int32_t     iCapacity           = 0;
    float      *pOutput             = nullptr;
    float      *pReal               = nullptr;
    float      *pImaginary          = nullptr;

    static float aCosTable[kTableSize];
    static float aSinTable[kTableSize];
    static bool  bTablesBuilt;
};

}} // namespace Corvane::EngineCore
