#pragma once
// Builds scene files (".scn") and object models (".mdo") from a small XML description through the
// engine's own authoring operations: the kernel runs in authoring mode over a work folder, the
// objects are made by the scene, and the scene and models are written by Scene::Save and
// ObjectModel::SaveToDisk. The description format is given by kFormat (shown by `vlmscene --help`).

#include <cstdint>
#include <string>

namespace Corvane { namespace EngineCore { class GFXTexture; class ObjectModel; class Scene; } }

namespace Corvane { namespace Tools {

class SceneWriter
{
public:
    static const char *const kFormat;

    // Writes the scene and models described by the XML text under sWorkFolder (which must exist):
    // sWorkFolder/Scenes/<scene name>.scn and sWorkFolder/Models/<model name>.mdo. The kernel must not
    // be running; it is started for the build and shut down afterwards.
    static bool Build( const std::string &sXML, const std::string &sWorkFolder, std::string &sError );

    // The terrain of the <terrain> element: nx x nz square chunks of fWidth along X then Z from
    // (x, z) of the origin, n x n vertices each (chunk size n - 1), heights y + relief x (sin 0.05 x
    // + cos 0.07 z) + slope x x + slope z x z. With a map name, every tree node gets an albedo map "<name><node>" written as a
    // DDS picture to sWorkFolder/Resources/Textures (coloured by height, with a 4 m checker). With
    // a grass texture or a model and a count, a grass or model layer over every chunk with that many
    // anchors per chunk at fixed pseudo-random places on the ground.
    struct Layer
    {
        uint32_t        iCount          = 0;                        // anchors per chunk
        float           fViewDistance   = 40.0f;
        float           aSize[2]        = { 1.0f, 1.0f };           // grass size (width, height); a model's scale
        uint32_t        iColor          = 0xFFFFFFFFu;              // 0xRRGGBBAA, alpha replaced by the anchor's scale
    };
    struct TerrainOptions
    {
        uint32_t        iChunksX        = 2, iChunksZ = 2;
        float           fWidth          = 32.0f;
        uint32_t        iVertices       = 17;
        float           fRelief         = 4.0f;
        float           aOrigin[3]      = { 0.0f, 0.0f, 0.0f };
        float           aSlope[2]       = { 0.0f, 0.0f };           // height gained per metre along X and Z
        std::string     sMaps;                                      // albedo map name prefix; empty: no maps
        uint32_t        iMapSize        = 32;                       // pixels per side, a power of two
        EngineCore::GFXTexture  *pGrassTexture = nullptr;           // not kept: the layer takes its own reference
        Layer           oGrass;
        EngineCore::ObjectModel *pModel = nullptr;
        Layer           oModels;
    };
    // The kernel runs in authoring mode over sWorkFolder; the scene gets a new terrain
    static bool AddTerrain( EngineCore::Scene &oScene, const TerrainOptions &o, const std::string &sWorkFolder, std::string &sError );
};

}} // namespace Corvane::Tools
