#pragma once
// Builds scene files (".scn") and object models (".mdo") from a small XML description through the
// engine's own authoring operations: the kernel runs in authoring mode over a work folder, the
// objects are made by the scene, and the scene and models are written by Scene::Save and
// ObjectModel::SaveToDisk. The description format is given by kFormat (shown by `vlmscene --help`).

#include <string>

namespace Corvane { namespace Tools {

class SceneWriter
{
public:
    static const char *const kFormat;

    // Writes the scene and models described by the XML text under sWorkFolder (which must exist):
    // sWorkFolder/Scenes/<scene name>.scn and sWorkFolder/Models/<model name>.mdo. The kernel must not
    // be running; it is started for the build and shut down afterwards.
    static bool Build( const std::string &sXML, const std::string &sWorkFolder, std::string &sError );
};

}} // namespace Corvane::Tools
