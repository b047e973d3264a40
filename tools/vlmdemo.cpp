// vlmdemo: builds the demo game's pack from the Lua sources under demo/.
#include "EngineCore/LowLevel/Core/Log.h"
#include "tools/lib/DemoPack.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using Corvane::Tools::DemoPack;

namespace {

const char *const kHelp =
    "Usage:\n"
    "  vlmdemo --output FILE --sources FOLDER [--compiler VLMLUAC] [--work FOLDER]\n"
    "  vlmdemo --help\n"
    "\n"
    "Builds the demo game's pack FILE (\"Demo.zvk\"): the user AI model \"DemoUser\" is written\n"
    "with the engine's authoring operations from the Lua bodies in FOLDER/DemoUser, every script\n"
    "is compiled by VLMLUAC (default: the vlmluac program beside this one), the game \"Demo\" is\n"
    "saved as a game file, and all of it is packed. The authored files go to a new temporary\n"
    "folder (or to --work FOLDER, which must be new or empty, and is kept).\n";

void PrintWarning( int, const char *p )
{
    std::fprintf(stderr, "%s\n", p);
}

} // namespace

int main( int argc, char **argv )
{
    DemoPack::Options o;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") { std::fputs(kHelp, stdout); return 0; }
        if (a == "--output" && i + 1 < argc) o.sOutput = argv[++i];
        else if (a == "--sources" && i + 1 < argc) o.sSources = argv[++i];
        else if (a == "--compiler" && i + 1 < argc) o.sCompiler = argv[++i];
        else if (a == "--work" && i + 1 < argc) o.sWorkFolder = argv[++i];
        else { std::fprintf(stderr, "vlmdemo: unknown or incomplete option %s\n", a.c_str()); return 2; }
    }
    if (o.sOutput.empty() || o.sSources.empty()) { std::fputs(kHelp, stderr); return 2; }
    std::error_code e;
    if (o.sCompiler.empty()) o.sCompiler = (fs::read_symlink("/proc/self/exe", e).parent_path() / "vlmluac").string();

    bool bTemporary = false;
    if (o.sWorkFolder.empty())
    {
        std::string s = (fs::temp_directory_path(e) / "vlmdemo.XXXXXX").string();
        if (::mkdtemp(s.data()) == nullptr) { std::fprintf(stderr, "vlmdemo: cannot create a temporary folder\n"); return 1; }
        o.sWorkFolder = s;
        bTemporary = true;
    }

    Corvane::EngineCore::Log::SetWarningCallback(PrintWarning);     // messages stay quiet
    Corvane::EngineCore::Log::SetErrorCallback(PrintWarning);
    std::string sError;
    const bool bOk = DemoPack::Build(o, sError);
    if (bTemporary) fs::remove_all(o.sWorkFolder, e);
    if (!bOk) { std::fprintf(stderr, "vlmdemo: %s\n", sError.c_str()); return 1; }
    return 0;
}
