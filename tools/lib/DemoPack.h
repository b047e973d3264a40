#pragma once
// Builds the demo game's pack the way an authoring tool would: the user AI model is written with
// the engine's own authoring operations from the Lua bodies under demo/, each script is compiled
// by the vlmluac program, the game file comes from Game::Save, and the pack writer packs the
// result. Shared by the vlmdemo tool, the tests and the benchmarks.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Corvane { namespace Tools {

class DemoPack
{
public:
    static constexpr const char *kGameName      = "Demo";
    static constexpr const char *kUserModelName = "DemoUser";
    static constexpr uint32_t    kNetworkID     = 0x44454D4Fu;      // "DEMO"

    struct Options
    {
        std::string     sSources;           // the demo folder (one sub-folder per model)
        std::string     sCompiler;          // the vlmluac program
        std::string     sWorkFolder;        // scratch folder for the authored files; must not exist or be empty
        std::string     sOutput;            // the pack; written to a temporary file, then renamed (empty: no pack)
        bool            bEmptyUserModel = false;    // the same game with a user model that has no items (no sources, no compiler)
        std::vector<std::string> aNativePlugins;    // plug-in folders the game references
        std::vector<std::pair<std::string, std::string>> *pEntries = nullptr;  // receives the pack's entries (name, bytes)
        std::function<bool( std::string &sError )> fnAuthor;        // more assets, written in authoring mode after the game's
    };

    // The kernel must not be initialised (the build initialises it in authoring mode and shuts it
    // down). False with the reason in sError.
    static bool     Build               ( const Options &oOptions, std::string &sError );
};

}} // namespace Corvane::Tools
