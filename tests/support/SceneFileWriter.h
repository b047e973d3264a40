#pragma once
// Hand-written scene files of any version: every block whose first version is at or below the
// version, each field by its own version gate, from a table of distinct values. Objects are
// version-52 dummy records (and a group holding one dummy), as sections from version 7 and in
// the seven old lists before.
//     ByteWriter w = SceneFileWriter::File(42, SceneFileWriter::Values());

#include "support/ByteWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace VelmoTest {

class SceneFileWriter
{
public:
    struct XY { float x, y; };
    struct Values
    {
        std::vector<std::pair<uint8_t, std::string>> aReferences;   // the referenced resources (type, name)
        float       aVisibility[11]     = { 0.011f, 0.012f, 0.013f, 0.014f, 0.015f, 0.016f, 0.017f, 0.018f, 0.019f, 41.0f, 42.0f };
        float       fFogDensity         = 0.25f;
        uint32_t    iFogColor           = 0x11223344;
        uint8_t     iFogFlags           = 0x6;                      // height and modulated, no distance fog
        float       fHeightFogLevel     = 3.5f;
        float       fHeightFogFactor    = 0.75f;
        float       fDistanceFogStart   = 12.0f;
        float       aLevels[4]          = { 0.5f, 1.5f, 1.25f, 0.75f };
        float       aSaturation[4]      = { 0.6f, 0.7f, 0.8f, 0.9f };
        float       fContrast           = 2.5f;
        float       fGamma              = 1.8f;
        float       aBloom[5]           = { 1.5f, 0.5f, 2.0f, 0.3f, 0.4f };
        float       aMonochrome[4]      = { 0.1f, 0.2f, 0.3f, 0.4f };
        float       aSSAO[9]            = { 2.0f, 3.0f, 16.0f, 0.2f, 0.1f, 0.2f, 0.3f, 100.0f, 200.0f };
        float       aOutline[8]         = { 0.5f, 0.1f, 0.2f, 0.3f, 0.4f, 2.0f, 300.0f, 400.0f };
        uint32_t    iAmbient            = 0x10203040;
        uint32_t    iBackground         = 0x50607080;
        std::string sBackground;
        XY          vUVOffset           = { 0.5f, 0.25f };
        XY          vUVScale            = { 2.0f, 3.0f };
        uint32_t    iSkyBox             = 0x0A0B0C0D;
        std::string aSkyBox[6];                                     // -X, -Y, -Z, +X, +Y, +Z
        // Ocean floats in file order: origin x, mean height, origin z, unit size, amplitude, tiling,
        // wind speed, wind x, wind y, fog density, reflection noise, refraction noise, full
        // reflection distance, normal map tiling, foam map tiling, fresnel power, fresnel bias
        float       aOcean[17]          = { 1.0f, 2.0f, 3.0f, 1.5f, 2.5f, 8.0f, 0.5f, 0.6f, 0.8f, 0.07f, 0.2f, 0.3f, 500.0f, 0.1f, 0.5f, 6.0f, 0.2f };
        uint16_t    iOceanGrid          = 64;
        uint8_t     iOceanPresent       = 0;
        uint32_t    iOceanReflection    = 0x01020304;
        uint32_t    iOceanFog           = 0x05060708;
        std::string sFoam;
        float       fOceanReflectorOffset = 1.5f;
        float       fOceanDepthAttenuation = 0.25f;
        uint16_t    iOceanFlags         = 0x1;
        uint32_t    iShadowAmbient      = 0x99887766;
        uint8_t     iAttenuationMode    = 2;
        std::vector<uint32_t> aObjectIDs = { 5 };                   // dummies
        bool        bGroup              = true;                     // group 7 holding dummy 8
        uint32_t    iObjectCountOverride = 0;                       // non-zero: the count written
        uint32_t    iActiveCamera       = 0xFFFFFFFFu;
        std::vector<std::pair<std::string, uint32_t>> aTags = { { "hero", 5 } };
        uint32_t    iTagCountOverride   = 0;
        bool        bTerrain            = false;                    // a non-empty terrain section
        std::string sTerrainBlock;                                  // with bTerrain: its bytes (empty: a terrain without chunks)
        bool        bSectors            = true;                     // one root sector, else an empty section
    };

    static ByteWriter File      ( uint8_t v, const Values &o );
    // A version-52 object record of a type mask and ID; a group holds the given sub-records, and a
    // sub-record is saved with the has-parent status and transform bits
    static ByteWriter Record    ( uint32_t iType, uint32_t iID, const std::vector<ByteWriter> &aSubs = { }, bool bInGroup = false );
};

} // namespace VelmoTest
