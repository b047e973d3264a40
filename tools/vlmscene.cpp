// vlmscene: writes a scene file (".scn") and object models (".mdo") from an XML description.
#include "EngineCore/LowLevel/Core/Log.h"
#include "tools/lib/SceneWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using Corvane::Tools::SceneWriter;

namespace {

const char *const kUsage =
    "Usage:\n"
    "  vlmscene --input FILE.xml --work FOLDER\n"
    "  vlmscene --help\n"
    "\n"
    "Writes the scene that FILE.xml describes to FOLDER/Scenes/<name>.scn and its object models to\n"
    "FOLDER/Models/<model>.mdo, through the engine's own authoring operations (the engine runs in\n"
    "authoring mode with FOLDER as its work folder, which is created when missing).\n"
    "\n";

// Receives warnings and errors alike and ignores the number that comes with them.
void PrintWarning( int, const char *p )
{
    std::fprintf(stderr, "%s\n", p);
}

} // namespace

int main( int argc, char **argv )
{
    std::string sInput, sWork;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") { std::fputs(kUsage, stdout); std::fputs(SceneWriter::kFormat, stdout); return 0; }
        // The value is consumed by ++i, so the loop does not see it as an option. Without a value
        // the option falls through to the error and exit code 2.
        if (a == "--input" && i + 1 < argc) sInput = argv[++i];
        else if (a == "--work" && i + 1 < argc) sWork = argv[++i];
        else { std::fprintf(stderr, "vlmscene: unknown or incomplete option %s\n", a.c_str()); return 2; }
    }
    if (sInput.empty() || sWork.empty()) { std::fputs(kUsage, stderr); return 2; }
    std::ifstream oIn(sInput, std::ios::binary);
    // Stops before any folder is made or the engine is started.
    if (!oIn) { std::fprintf(stderr, "vlmscene: cannot read %s\n", sInput.c_str()); return 1; }
    std::stringstream oText;
    // Reads the whole file at once, since Build takes the description as one string and not as a
    // path.
    oText << oIn.rdbuf();
    std::error_code e;
    // Build requires the folder to exist, so it must be made first; an existing one is left as it
    // is.
    std::filesystem::create_directories(sWork, e);

    // Set ahead of Build, which starts the kernel and shuts it down again, so that warnings from
    // the whole run are printed.
    Corvane::EngineCore::Log::SetWarningCallback(PrintWarning);     // messages stay quiet
    Corvane::EngineCore::Log::SetErrorCallback(PrintWarning);
    std::string sError;
    // Build knows only the text, so the input path is put in front of its error here.
    if (!SceneWriter::Build(oText.str(), sWork, sError)) { std::fprintf(stderr, "vlmscene: %s: %s\n", sInput.c_str(), sError.c_str()); return 1; }
    return 0;
}
