#pragma once
// Builds a HUD template file (".hud", the current version) from a small text description through
// the engine's own template operations: the kernel runs in authoring mode over a work folder, the
// descriptions are made by the template and the file is written by HUDTemplate::Save. The text is
// checked like any outside input: the first fault ends the build with its line, and nothing is
// written. The description format is given by kFormat (shown by `vlmhud --help`).

#include <string>
#include <utility>
#include <vector>

namespace Corvane { namespace Tools {

class HUDTemplateText
{
public:
    static const char *const kFormat;

    // The user AI models that the game's folder defines, each with its handlers in their declared
    // order: what an event sent to a user may name
    typedef std::vector<std::pair<std::string, std::vector<std::string>>> EventTargets;

    // Writes sWorkFolder/Resources/HUD/<sName>.hud (the folders are made when missing). The kernel
    // must not be running; it is started for the build and shut down afterwards. With pTargets,
    // every command line is also checked by CheckEventTarget.
    static bool Build( const std::string &sText, const std::string &sWorkFolder, const std::string &sName, std::string &sError,
                       const EventTargets *pTargets = nullptr );

    // One command line of an action (the text after "line"): true when instantiation reads every
    // item of it; false with the fault otherwise (a length that does not fit its value: the
    // length to write)
    static bool CheckCommandLine( const std::string &sLine, std::string &sFault );

    // One command line that CheckCommandLine accepts: true unless it sends an event to a user
    // (command 23) with an AI model that aTargets lacks, or a handler that this model lacks, or
    // without the two; false with the fault, which names what the line holds and what aTargets offers
    static bool CheckEventTarget( const std::string &sLine, const EventTargets &aTargets, std::string &sFault );

    // A fault of Build as FILE:LINE: what ("line N: what" names the line), FILE: what otherwise
    static std::string InFile( const std::string &sFile, const std::string &sFault );
};

}} // namespace Corvane::Tools
