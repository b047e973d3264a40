// vlmpak: builds game packs from a folder, lists them and extracts entries.
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/PakFile.h"
#include "tools/lib/PakWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Corvane::Tools::PakWriter;
namespace fs = std::filesystem;

namespace {

const char *const kHelp =
    "Usage:\n"
    "  vlmpak create <pack.zvk> <folder> [options]   pack every file below <folder>\n"
    "  vlmpak list <pack.zvk> [--start-offset N] [--alternate]\n"
    "  vlmpak extract <pack.zvk> <entry> <file> [--start-offset N] [--alternate]\n"
    "  vlmpak --help\n"
    "\n"
    "Entry names are the paths below <folder> with \"/\" between folders, in sorted order.\n"
    "\n"
    "Options of create:\n"
    "  --version N          pack version 0 to 6 (default 6). Below 3 entries are NRV2B streams,\n"
    "                       from 3 zlib streams (level 9); raw entries exist from version 4.\n"
    "  --raw EXT            store files with this extension (\".ogg\") raw: uncompressed, only\n"
    "                       their first 4096 bytes scrambled, readable in parts (streamed\n"
    "                       files). Repeatable. Files of 4096 bytes or less are always stored\n"
    "                       compressed: a raw entry that small cannot be told from a compressed\n"
    "                       one by the reader.\n"
    "  --start-offset N     write N zero bytes in front of the pack (the reader's start offset)\n"
    "  --alternate          a pack of the alternate kind (table check value adjusted)\n"
    "  --tag TEXT           the 8 tag bytes of the header (default VLMPACK1)\n"
    "\n"
    "Native plug-ins go under \"Plugins/<name>/\" with a \"Manifest.xml\"; the reader extracts\n"
    "only plug-ins whose manifest carries a valid signature block, and only the files it signs.\n"
    "This tool writes the manifest as found in the folder (sign it beforehand).\n";

bool ReadFile( const fs::path &oPath, std::string &sOut )
{
    std::ifstream oIn(oPath, std::ios::binary);
    if (!oIn) return false;
    sOut.assign(std::istreambuf_iterator<char>(oIn), std::istreambuf_iterator<char>());
    return true;
}

bool ParseNumber( const char *p, uint32_t &iOut )
{
    char *pEnd = nullptr;
    const unsigned long v = std::strtoul(p, &pEnd, 0);
    if (pEnd == p || *pEnd != 0 || v > 0xFFFFFFFFul) return false;
    iOut = uint32_t(v);
    return true;
}

int Create( int argc, char **argv )
{
    if (argc < 4) { std::fputs(kHelp, stderr); return 2; }
    const std::string sPack = argv[2];
    const fs::path oRoot = argv[3];
    PakWriter::Options oOptions;
    std::vector<std::string> aRaw;
    for (int i = 4; i < argc; ++i)
    {
        const std::string a = argv[i];
        uint32_t v = 0;
        if (a == "--version" && i + 1 < argc && ParseNumber(argv[i + 1], v) && v <= 255) { oOptions.iVersion = uint8_t(v); ++i; }
        else if (a == "--raw" && i + 1 < argc) aRaw.push_back(argv[++i]);
        else if (a == "--start-offset" && i + 1 < argc && ParseNumber(argv[i + 1], v) && v <= (64u << 20)) { oOptions.aPrefix.assign(v, 0); ++i; }
        else if (a == "--alternate") oOptions.bAlternateKind = true;
        else if (a == "--tag" && i + 1 < argc) oOptions.sTag = argv[++i];
        else { std::fprintf(stderr, "vlmpak: unknown or incomplete option %s\n", a.c_str()); return 2; }
    }
    std::error_code oError;
    if (!fs::is_directory(oRoot, oError)) { std::fprintf(stderr, "vlmpak: %s is not a folder\n", oRoot.c_str()); return 1; }

    std::vector<std::string> aNames;
    for (const auto &oEntry : fs::recursive_directory_iterator(oRoot, oError))
        if (oEntry.is_regular_file()) aNames.push_back(fs::relative(oEntry.path(), oRoot).generic_string());
    std::sort(aNames.begin(), aNames.end());

    PakWriter oWriter;
    for (const std::string &sName : aNames)
    {
        std::string sData;
        if (!ReadFile(oRoot / sName, sData)) { std::fprintf(stderr, "vlmpak: cannot read %s\n", sName.c_str()); return 1; }
        const std::string sExtension = fs::path(sName).extension().string();
        const bool bRaw = std::find(aRaw.begin(), aRaw.end(), sExtension) != aRaw.end();
        oWriter.Add(sName, sData, bRaw ? PakWriter::kRaw : PakWriter::kCompressed);
    }
    if (!oWriter.Write(sPack, oOptions)) { std::fprintf(stderr, "vlmpak: cannot write %s\n", sPack.c_str()); return 1; }
    std::printf("%s: %zu entries, version %u\n", sPack.c_str(), aNames.size(), unsigned(oOptions.iVersion));
    return 0;
}

bool Open( PakFile &oPak, const char *pPath, int argc, char **argv, int iFirstOption )
{
    uint32_t iStart = 0;
    bool bAlternate = false;
    for (int i = iFirstOption; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--start-offset") == 0 && i + 1 < argc && ParseNumber(argv[i + 1], iStart)) ++i;
        else if (std::strcmp(argv[i], "--alternate") == 0) bAlternate = true;
        else { std::fprintf(stderr, "vlmpak: unknown or incomplete option %s\n", argv[i]); return false; }
    }
    // Listing never extracts plug-ins: no plug-in folder is given.
    String sPath(pPath);
    if (!oPak.LoadPakFile(sPath, bAlternate, nullptr, String("gam"), iStart, nullptr, false))
    {
        std::fprintf(stderr, "vlmpak: %s is not a valid pack\n", pPath);
        return false;
    }
    oPak.SetUsePakSystem(true);
    return true;
}

int List( int argc, char **argv )
{
    if (argc < 3) { std::fputs(kHelp, stderr); return 2; }
    PakFile oPak;
    if (!Open(oPak, argv[2], argc, argv, 3)) return 1;
    std::printf("version %u, %u entries\n", unsigned(oPak.GetVersion()), oPak.GetFileCount());
    for (uint32_t i = 0; i < oPak.GetFileCount(); ++i)
    {
        const PakFileEntry *e = oPak.GetPakFileEntryAt(i);
        std::printf("%10u %10u %08x %s\n", e->iUnpackedSize, e->iStoredSize, e->iChecksum, e->sName.GetSafeBuffer());
    }
    return 0;
}

int Extract( int argc, char **argv )
{
    if (argc < 5) { std::fputs(kHelp, stderr); return 2; }
    PakFile oPak;
    if (!Open(oPak, argv[2], argc, argv, 5)) return 1;
    Buffer oOut;
    uint32_t iSize = 0;
    if (!oPak.OpenFile(String(argv[3]), &oOut, iSize, 0, 0)) { std::fprintf(stderr, "vlmpak: cannot read entry %s\n", argv[3]); return 1; }
    if (!oOut.DumpToFile(argv[4])) { std::fprintf(stderr, "vlmpak: cannot write %s\n", argv[4]); return 1; }
    return 0;
}

void PrintWarning( int, const char *p )
{
    std::fprintf(stderr, "%s\n", p);
}

} // namespace

int main( int argc, char **argv )
{
    Log::SetWarningCallback(PrintWarning);
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)
    {
        std::fputs(kHelp, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const std::string sCommand = argv[1];
    if (sCommand == "create")  return Create(argc, argv);
    if (sCommand == "list")    return List(argc, argv);
    if (sCommand == "extract") return Extract(argc, argv);
    std::fprintf(stderr, "vlmpak: unknown command %s\n", argv[1]);
    return 2;
}
