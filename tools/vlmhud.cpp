// vlmhud: writes a HUD template file (".hud") from a text description.
#include "EngineCore/LowLevel/Core/Log.h"
#include "tools/lib/HUDTemplateText.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using Corvane::Tools::HUDTemplateText;

namespace {

const char *const kUsage =
    "Usage:\n"
    "  vlmhud --input FILE.txt --work FOLDER --name NAME\n"
    "  vlmhud --help\n"
    "\n"
    "Writes the template that FILE.txt describes to FOLDER/Resources/HUD/NAME.hud through the engine's\n"
    "own template operations (the engine runs in authoring mode with FOLDER as its work folder, which\n"
    "is created when missing). A fault in the description is reported as FILE.txt:LINE: what, and\n"
    "nothing is written then (exit code 1).\n"
    "\n";

// The number that comes with the text is dropped; standard output is left to the help text.
void PrintWarning( int, const char *p )
{
    std::fprintf(stderr, "%s\n", p);
}

} // namespace

int main( int argc, char **argv )
{
    std::string sInput, sWork, sName;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") { std::fputs(kUsage, stdout); std::fputs(HUDTemplateText::kFormat, stdout); return 0; }
        if (a == "--input" && i + 1 < argc) sInput = argv[++i];
        else if (a == "--work" && i + 1 < argc) sWork = argv[++i];
        else if (a == "--name" && i + 1 < argc) sName = argv[++i];
        else { std::fprintf(stderr, "vlmhud: unknown or incomplete option %s\n", a.c_str()); return 2; }
    }
    // All three options are required, in whatever order. Exit code 2 stands for a wrong command
    // line, 1 for input that cannot be read or built.
    if (sInput.empty() || sWork.empty() || sName.empty()) { std::fputs(kUsage, stderr); return 2; }
    std::ifstream oIn(sInput, std::ios::binary);
    // Tested before the work folder is made, so a mistyped input path leaves no new folder behind.
    if (!oIn) { std::fprintf(stderr, "vlmhud: cannot read %s\n", sInput.c_str()); return 1; }
    std::stringstream oText;
    oText << oIn.rdbuf();
    std::error_code e;
    // Missing parent folders are made too, and a folder that already exists is no error. The error
    // code form is used so that a failure does not throw out of main.
    std::filesystem::create_directories(sWork, e);

    // Must be set before Build, or the engine's warnings during it would not reach these
    // callbacks.
    Corvane::EngineCore::Log::SetWarningCallback(PrintWarning);
    Corvane::EngineCore::Log::SetErrorCallback(PrintWarning);
    std::string sError;
    if (!HUDTemplateText::Build(oText.str(), sWork, sName, sError))
    {
        // The description was handed over as bare text, so the path typed after --input is joined
        // to the fault here.
        std::fprintf(stderr, "vlmhud: %s\n", HUDTemplateText::InFile(sInput, sError).c_str());
        return 1;
    }
    return 0;
}
