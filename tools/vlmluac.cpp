// vlmluac: compiles Lua source into the engine's byte code (".lub").
#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char *const kHelp =
    "Usage:\n"
    "  vlmluac [--name NAME] [--output FILE] <source.lua>\n"
    "  vlmluac --help\n"
    "\n"
    "Compiles one Lua source file into Lua 5.1 byte code for this engine's build and writes it\n"
    "to FILE (default: the source path with the extension \".lub\").\n"
    "\n"
    "The chunk is named NAME (default: the source file name without its folder and extension),\n"
    "given as a plain string source, so that run-time messages read\n"
    "[string \"Hero_Handler_onInit\"]:12: ... Name the file after the script resource.\n"
    "Line information is kept. The output is written to a temporary file and renamed, so a\n"
    "failed compilation leaves no partial file.\n";

// Gathers the byte code, which lua_dump hands over in many small pieces, in memory first, so that
// no file is touched until the dump has succeeded.
struct Sink
{
    std::string sData;
};

// Returning 0 tells Lua to go on; another value would stop the dump and come back as lua_dump's
// result.
int Writer( lua_State *, const void *p, size_t n, void *pUser )
{
    static_cast<Sink *>(pUser)->sData.append(static_cast<const char *>(p), n);
    return 0;
}

} // namespace

int main( int argc, char **argv )
{
    std::string sName, sOutput, sInput;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") { std::fputs(kHelp, stdout); return 0; }
        // Options and the source may come in mixed order. A lone "-" is only one character long,
        // so it is taken as a file name and not as an option.
        if ((a == "--name" || a == "-n") && i + 1 < argc) sName = argv[++i];
        else if ((a == "--output" || a == "-o") && i + 1 < argc) sOutput = argv[++i];
        else if (a.size() > 1 && a[0] == '-') { std::fprintf(stderr, "vlmluac: unknown or incomplete option %s\n", a.c_str()); return 2; }
        else if (sInput.empty()) sInput = a;
        else { std::fprintf(stderr, "vlmluac: one source file at a time\n"); return 2; }
    }
    if (sInput.empty()) { std::fputs(kHelp, stderr); return 2; }
    // Drops the folder and the last extension only: "scripts/Hero_Handler_onInit.lua" gives
    // "Hero_Handler_onInit".
    if (sName.empty()) sName = fs::path(sInput).stem().string();
    if (sOutput.empty()) sOutput = fs::path(sInput).replace_extension(".lub").string();

    std::ifstream oIn(sInput, std::ios::binary);
    if (!oIn) { std::fprintf(stderr, "vlmluac: cannot read %s\n", sInput.c_str()); return 1; }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string sSource((std::istreambuf_iterator<char>(oIn)), std::istreambuf_iterator<char>());

    // No libraries are opened, because the chunk is only compiled here and never run.
    lua_State *L = luaL_newstate();
    if (L == nullptr) { std::fprintf(stderr, "vlmluac: out of memory\n"); return 1; }
    // A plain chunk name (no "=" or "@" in front) makes Lua quote it as [string "NAME"].
    if (luaL_loadbuffer(L, sSource.data(), sSource.size(), sName.c_str()) != 0)
    {
        // The message lives on the Lua stack, so it must be printed before the state is closed.
        std::fprintf(stderr, "vlmluac: %s\n", lua_tostring(L, -1));
        lua_close(L);
        return 1;
    }
    Sink oSink;
    // Dumps the function that luaL_loadbuffer left on top of the stack. The sink owns its bytes,
    // so the state can be closed right after.
    const int iDump = lua_dump(L, Writer, &oSink);
    lua_close(L);
    if (iDump != 0) { std::fprintf(stderr, "vlmluac: cannot dump %s\n", sInput.c_str()); return 1; }

    // Beside the output, so the rename stays within one file system; the process id keeps parallel
    // runs apart, as in "a.lub.tmp4711".
    const std::string sTemporary = sOutput + ".tmp" + std::to_string(::getpid());
    {
        // The enclosing block closes the file before it is renamed.
        std::ofstream oOut(sTemporary, std::ios::binary | std::ios::trunc);
        oOut.write(oSink.sData.data(), std::streamsize(oSink.sData.size()));
        if (!oOut) { std::fprintf(stderr, "vlmluac: cannot write %s\n", sOutput.c_str()); std::remove(sTemporary.c_str()); return 1; }
    }
    std::error_code oError;
    // Replaces an existing output in one step, so a reader sees the old file or the new one.
    fs::rename(sTemporary, sOutput, oError);
    if (oError) { std::fprintf(stderr, "vlmluac: cannot write %s: %s\n", sOutput.c_str(), oError.message().c_str()); std::remove(sTemporary.c_str()); return 1; }
    return 0;
}
