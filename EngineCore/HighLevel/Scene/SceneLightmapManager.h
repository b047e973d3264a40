#pragma once
// A scene's lightmaps by object identifier. The entries and their textures come with the lightmap
// issue; until then the manager holds none: it clears to nothing and its file section is written
// empty (version 2, no entry) and skipped when read.

#include <cstdint>

namespace Corvane { namespace EngineCore {

class File;
class Scene;

class SceneLightmapManager
{
public:
    static constexpr uint8_t kSectionVersion = 2;

                SceneLightmapManager( Scene *pScene )               : pScene(pScene) { }
                SceneLightmapManager( const SceneLightmapManager & ) = delete;
    SceneLightmapManager &operator=( const SceneLightmapManager & ) = delete;

    Scene      *GetScene        ( ) const                           { return pScene; }
    void        Clear           ( )                                 { }
    void        Reinit          ( )                                 { }
    bool        Copy            ( const SceneLightmapManager & )    { return true; }
    uint32_t    GetLightmapCount( ) const                           { return 0; }

    bool        Load            ( File &oFile );                    // true; the enclosing section's end resumes reading
    bool        Save            ( File &oFile ) const;              // version and a count of 0

private:
    Scene      *pScene;
};

}} // namespace Corvane::EngineCore
