// vlmdemo: builds the demo game's pack from the Lua sources under demo/.
#include "EngineCore/LowLevel/Core/Log.h"
#include "tools/lib/DemoModelManifest.h"
#include "tools/lib/DemoPack.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using Corvane::Tools::DemoModelManifest;
using Corvane::Tools::DemoPack;

namespace {

const char *const kHelp =
    "Usage:\n"
    "  vlmdemo --output FILE --sources FOLDER [--compiler VLMLUAC] [--font TTF] [--work FOLDER]\n"
    "  vlmdemo --help\n"
    "\n"
    "Builds the demo game's pack FILE (\"Demo.zvk\") from the demo folder FOLDER:\n"
    "  UserAI/model.txt   the user AI model: its name, variables, states and handlers (below)\n"
    "  UserAI/*.lua       the bodies of its handlers and states; every file must be named there\n"
    "  HUD/NAME.txt       optional: the HUD template NAME, in vlmhud's description format\n"
    "The model is written with the engine's authoring operations, every script is compiled by\n"
    "VLMLUAC (default: the vlmluac program beside this one), the scene, the HUD's font (a dynamic\n"
    "font holding the TrueType file TTF, default /usr/share/fonts/truetype/dejavu/\n"
    "DejaVuSansMono-Bold.ttf from fonts-dejavu-core), the sounds and the game \"Demo\" are saved,\n"
    "and all of it is packed. The authored files go to a new temporary folder (or to --work\n"
    "FOLDER, which must be new or empty, and is kept). Faults are reported one a line as\n"
    "FILE:LINE: what, naming the demo folder's own files; no pack is written then.\n"
    "\n";

// Serves as both the warning and the error callback; the number is ignored, so the two look alike
// on standard error.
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
        if (a == "--help" || a == "-h") { std::fputs(kHelp, stdout); std::fputs(DemoModelManifest::kFormat, stdout); return 0; }
        // An option that comes last, without its value, fails the i + 1 test and falls through to
        // the error branch. The value is taken as it stands, even when it starts with dashes, and
        // a repeated option overrides the earlier one.
        if (a == "--output" && i + 1 < argc) o.sOutput = argv[++i];
        else if (a == "--sources" && i + 1 < argc) o.sSources = argv[++i];
        else if (a == "--compiler" && i + 1 < argc) o.sCompiler = argv[++i];
        else if (a == "--work" && i + 1 < argc) o.sWorkFolder = argv[++i];
        else if (a == "--font" && i + 1 < argc) o.sFontFile = argv[++i];
        else { std::fprintf(stderr, "vlmdemo: unknown or incomplete option %s\n", a.c_str()); return 2; }
    }
    if (o.sOutput.empty() || o.sSources.empty()) { std::fputs(kHelp, stderr); return 2; }
    std::error_code e;
    // The link names the running program itself, so the compiler is found beside it whatever the
    // current folder or PATH is.
    if (o.sCompiler.empty()) o.sCompiler = (fs::read_symlink("/proc/self/exe", e).parent_path() / "vlmluac").string();

    bool bTemporary = false;
    if (o.sWorkFolder.empty())
    {
        std::string s = (fs::temp_directory_path(e) / "vlmdemo.XXXXXX").string();
        // mkdtemp replaces the six X in place, so it needs the string's own writable buffer;
        // afterwards s holds the name of the folder really made.
        if (::mkdtemp(s.data()) == nullptr) { std::fprintf(stderr, "vlmdemo: cannot create a temporary folder\n"); return 1; }
        o.sWorkFolder = s;
        bTemporary = true;
    }

    Corvane::EngineCore::Log::SetWarningCallback(PrintWarning);     // messages stay quiet
    Corvane::EngineCore::Log::SetErrorCallback(PrintWarning);
    std::string sError;
    const bool bOk = DemoPack::Build(o, sError);
    // Done before the outcome is looked at, so a failed build leaves no temporary folder either.
    // The error code form does not throw, and a failed removal does not change the exit code.
    if (bTemporary) fs::remove_all(o.sWorkFolder, e);
    if (!bOk)
    {
        // A fault in the demo folder starts with its file (and line), as a compiler's does, so that
        // editors find it; the others are the tool's own
        for (size_t i = 0, j = 0; i <= sError.size(); i = j + 1)
        {
            // The last line has no newline after it, so npos is cut to the size. With "a\nb" (size
            // 3) the lines are [0,1) and [2,3); then i becomes 4 and the loop ends.
            j = std::min(sError.find('\n', i), sError.size());
            const std::string sLine = sError.substr(i, j - i);
            // rfind with position 0 tests only the start of the line. The folder is compared as
            // typed after --sources: with "demo", a line "demo/UserAI/model.txt:3: ..." is printed
            // bare, others get the tool's name.
            std::fprintf(stderr, "%s%s\n", sLine.rfind(o.sSources, 0) == 0 ? "" : "vlmdemo: ", sLine.c_str());
        }
        return 1;
    }
    return 0;
}
