#pragma once
// The demo game's scene, made from assets drawn by code: textures written by the engine's TGA and
// JPEG writers, meshes from the mesh generator saved as mesh files, materials saved as material
// files, a camera object model, and the scene "Demo" (a ground, boxes, a sphere, a torus, glass
// panes, a leaf card, a directional light casting shadows, a point light, ambient and background
// colours, a sky box, and behind them a 4 x 4-chunk terrain with streamed maps, grass and trees
// written by SceneWriter::AddTerrain) saved by the scene. The game's other assets: a dynamic font
// made from a TrueType file, a short hit sound and a music loop synthesised and encoded as Ogg
// Vorbis, and the box the game drops (a shape with the hit sound in its sound bank). Nothing else is
// read from outside.

#include <string>

namespace Corvane { namespace EngineCore { class Game; } }

namespace Corvane { namespace Tools {

class DemoScene
{
public:
    static constexpr const char *kSceneName         = "Demo";
    static constexpr const char *kCameraModelName   = "DemoCamera";
    static constexpr const char *kTreeModelName     = "DemoTree";      // the terrain's model layer
    static constexpr const char *kTerrainMapName    = "DemoTerrain";   // node maps DemoTerrainC<chunk>, DemoTerrainN<node>
    static constexpr const char *kFontName          = "DemoFont";
    static constexpr const char *kDropBoxModelName  = "DemoDropBox";   // its sound bank's sound 0: kHitSoundName
    static constexpr const char *kHitSoundName      = "DemoHit";
    static constexpr const char *kMusicName         = "DemoMusic";
    // The TrueType file of Debian's fonts-dejavu-core that the font is made from by default
    static constexpr const char *kDefaultFontFile   = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";

    // Writes every asset below the kernel's work path, which must be running in authoring mode
    // with its work path set; the game references the scene and takes the camera model as its
    // default user's main camera. False with the reason in sError.
    // sFontFile is the TrueType file the font is made from.
    static bool     Author              ( const std::string &sWorkFolder, const std::string &sFontFile, EngineCore::Game &oGame, std::string &sError );
};

}} // namespace Corvane::Tools
