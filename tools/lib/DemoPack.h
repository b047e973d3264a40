#pragma once
// Builds the demo game's pack the way an authoring tool would: the user AI model is written with
// the engine's own authoring operations from the demo folder (its manifest UserAI/model.txt and the
// Lua bodies beside it), each script is compiled by the vlmluac program, the HUD templates come
// from the descriptions in HUD/, the game file comes from Game::Save, and the pack writer packs the
// result. Shared by the vlmdemo tool, the tests and the benchmarks.
//
// The demo folder:
//   UserAI/model.txt        the user AI model's manifest (DemoModelManifest's format)
//   UserAI/*.lua            the bodies of its handlers and states, no other file
//   HUD/NAME.txt            optional: HUD template NAME (the vlmhud tool's description format)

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
    static constexpr const char *kUserModelFolder = "UserAI";
    static constexpr const char *kHUDFolder     = "HUD";
    static constexpr const char *kUserModelName = "DemoUser";       // the name of the empty user model (bEmptyUserModel)
    static constexpr uint32_t    kNetworkID     = 0x44454D4Fu;      // "DEMO"

    struct Options
    {
        std::string     sSources;           // the demo folder
        std::string     sCompiler;          // the vlmluac program
        std::string     sFontFile;          // the HUD font's TrueType file; empty: DemoScene::kDefaultFontFile
        std::string     sWorkFolder;        // scratch folder for the authored files; must not exist or be empty
        std::string     sOutput;            // the pack; written to a temporary file, then renamed (empty: no pack)
        bool            bEmptyUserModel = false;    // the same game with a user model that has no items (no sources, no compiler)
        std::vector<std::string> aNativePlugins;    // plug-in folders the game references
        std::vector<std::pair<std::string, std::string>> *pEntries = nullptr;  // receives the pack's entries (name, bytes)
        std::function<bool( std::string &sError )> fnAuthor;        // more assets, written in authoring mode after the game's
    };

    // The kernel must not be initialised (the build initialises it in authoring mode and shuts it
    // down). False with the reason in sError: one fault a line, each naming the file (and line) at
    // fault; a script that does not compile is named by its own file and line in the demo folder.
    static bool     Build               ( const Options &oOptions, std::string &sError );
};

}} // namespace Corvane::Tools
