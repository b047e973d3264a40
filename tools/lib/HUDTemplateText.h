#pragma once
// Builds a HUD template file (".hud", the current version) from a small text description through
// the engine's own template operations: the kernel runs in authoring mode over a work folder, the
// descriptions are made by the template and the file is written by HUDTemplate::Save. The text is
// checked like any outside input: the first fault ends the build with its line, and nothing is
// written. The description format is given by kFormat (shown by `vlmhud --help`).

#include <string>

namespace Corvane { namespace Tools {

class HUDTemplateText
{
public:
    static const char *const kFormat;

    // Writes sWorkFolder/Resources/HUD/<sName>.hud (the folders are made when missing). The kernel
    // must not be running; it is started for the build and shut down afterwards.
    static bool Build( const std::string &sText, const std::string &sWorkFolder, const std::string &sName, std::string &sError );

    // One command line of an action (the text after "line"): true when instantiation reads every
    // item of it; false with the fault otherwise (a length that does not fit its value: the
    // length to write)
    static bool CheckCommandLine( const std::string &sLine, std::string &sFault );

    // A fault of Build as FILE:LINE: what ("line N: what" names the line), FILE: what otherwise
    static std::string InFile( const std::string &sFile, const std::string &sFault );
};

}} // namespace Corvane::Tools
