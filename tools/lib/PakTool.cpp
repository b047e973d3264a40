/*
 * Runs the command line of the pack tool: Run picks a command by its first argument and returns
 * the exit status, 2 for bad usage and 1 for failed work in most paths. Creating walks a folder
 * into a sorted list of sources, reads each file and hands it to a PakWriter, which writes the
 * pack at the end. Listing and extracting share Open, which parses the reader's options and loads
 * the pack. Entry names come from outside, so they pass through EscapeName before they are printed
 * from a listing or an extraction of the whole pack.
 */
#include "tools/lib/PakTool.h"

#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/FileUtils.h"
#include "EngineCore/LowLevel/Core/PakFile.h"
#include "tools/lib/PakWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace Corvane::EngineCore;
namespace fs = std::filesystem;

namespace Corvane { namespace Tools {

namespace {

// PakWriter would put a higher number into the header and still lay the pack out by the rules of
// 6, so the bound is enforced here.
constexpr uint32_t kNewestVersion = 6;                              // the pack versions the writer makes: 0 to this

// Versions, the 8-byte tag and the 4096-byte limit are spelled out by hand in this text and must
// be changed together with the code.
const char *const kHelp =
    "Usage:\n"
    "  vlmpak create <pack.zvk> <folder> [options]   pack every file below <folder>\n"
    "  vlmpak list <pack.zvk> [--start-offset N] [--alternate]\n"
    "  vlmpak extract <pack.zvk> <folder> [--start-offset N] [--alternate]\n"
    "                                                 write every entry below <folder>\n"
    "  vlmpak extract <pack.zvk> <entry> <file> [--start-offset N] [--alternate]\n"
    "                                                 write one entry to <file>\n"
    "  vlmpak --help\n"
    "\n"
    "Entry names are the paths below <folder> with \"/\" between folders, in sorted order.\n"
    "A symbolic link to a file is packed with the file's contents under the link's own path;\n"
    "links to folders, dangling links and link loops are reported and skipped.\n"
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
    "  --tag TEXT           the tag of the header: exactly 8 bytes (default VLMPACK1)\n"
    "\n"
    "list prints names with control characters, backslashes and invalid UTF-8 escaped (\\n, \\x1b).\n"
    "extract into a folder skips, with a message, entries whose names are absolute, carry a drive\n"
    "prefix or climb out with \"..\": nothing is written outside the folder. It ends with status 1\n"
    "when an entry was skipped or could not be written.\n"
    "\n"
    "Native plug-ins go under \"Plugins/<name>/\" with a \"Manifest.xml\"; the reader extracts\n"
    "only plug-ins whose manifest carries a valid signature block, and only the files it signs.\n"
    "This tool writes the manifest as found in the folder (sign it beforehand).\n";

bool ReadFile( const fs::path &oPath, std::string &sOut )
{
    std::ifstream oIn(oPath, std::ios::binary);
    if (!oIn) return false;
    sOut.assign(std::istreambuf_iterator<char>(oIn), std::istreambuf_iterator<char>());
    return !oIn.bad();
}

// Base 0 lets the prefix choose the base: "16", "0x10" and "020" all give 16. Empty text, trailing
// characters and values past 32 bits are refused, and iOut then keeps its old value.
bool ParseNumber( const char *p, uint32_t &iOut )
{
    char *pEnd = nullptr;
    const unsigned long v = std::strtoul(p, &pEnd, 0);
    if (pEnd == p || *pEnd != 0 || v > 0xFFFFFFFFul) return false;
    iOut = uint32_t(v);
    return true;
}

// The length is passed along, so a zero byte inside a name shows as \x00 instead of cutting it
// short.
std::string Escaped( const std::string &s )
{
    return PakTool::EscapeName(s.data(), s.size());
}

std::string Escaped( const String &s )
{
    return PakTool::EscapeName(s.GetSafeBuffer(), s.GetLength());
}

// Options are parsed in full before the disk is touched, and the pack file is opened only after
// every source has been read. A bad option or an unreadable file therefore leaves an existing pack
// as it was. All the contents are held in memory until then.
int Create( int argc, char **argv, FILE *pOut, FILE *pErr )
{
    if (argc < 4) { std::fputs(kHelp, pErr); return 2; }
    const std::string sPack = argv[2];
    const std::string sRoot = argv[3];
    PakWriter::Options oOptions;
    std::vector<std::string> aRaw;
    for (int i = 4; i < argc; ++i)
    {
        const std::string a = argv[i];
        uint32_t v = 0;
        if (a == "--version" && i + 1 < argc)
        {
            if (!ParseNumber(argv[i + 1], v) || v > kNewestVersion)
            {
                std::fprintf(pErr, "vlmpak: --version takes 0 to %u, not %s\n", kNewestVersion, argv[i + 1]);
                return 2;
            }
            oOptions.iVersion = uint8_t(v);
            ++i;
        }
        else if (a == "--raw" && i + 1 < argc) aRaw.push_back(argv[++i]);
        else if (a == "--start-offset" && i + 1 < argc && ParseNumber(argv[i + 1], v) && v <= (64u << 20)) { oOptions.aPrefix.assign(v, 0); ++i; }
        else if (a == "--alternate") oOptions.bAlternateKind = true;
        else if (a == "--tag" && i + 1 < argc)
        {
            oOptions.sTag = argv[++i];
            if (oOptions.sTag.size() != PakFile::kTagLength)
            {
                std::fprintf(pErr, "vlmpak: --tag needs exactly %u bytes, \"%s\" has %zu\n", PakFile::kTagLength,
                             Escaped(oOptions.sTag).c_str(), oOptions.sTag.size());
                return 2;
            }
        }
        else { std::fprintf(pErr, "vlmpak: unknown or incomplete option %s\n", a.c_str()); return 2; }
    }
    std::error_code oError;
    if (!fs::is_directory(sRoot, oError)) { std::fprintf(pErr, "vlmpak: %s is not a folder\n", sRoot.c_str()); return 1; }

    std::vector<PakTool::Source> aSources;
    if (!PakTool::CollectFolder(sRoot, aSources, pErr)) return 1;

    PakWriter oWriter;
    for (const PakTool::Source &o : aSources)
    {
        std::string sData;
        if (!ReadFile(o.sPath, sData)) { std::fprintf(pErr, "vlmpak: cannot read %s\n", o.sName.c_str()); return 1; }
        // The match is exact, with the dot and the case: ".ogg" takes "music/a.ogg" but not
        // "a.OGG". Raw is only a request, as the writer still compresses the file when the version
        // or its size rules raw out.
        const std::string sExtension = fs::path(o.sName).extension().string();
        const bool bRaw = std::find(aRaw.begin(), aRaw.end(), sExtension) != aRaw.end();
        oWriter.Add(o.sName, sData, bRaw ? PakWriter::kRaw : PakWriter::kCompressed);
    }
    if (!oWriter.Write(sPack, oOptions)) { std::fprintf(pErr, "vlmpak: cannot write %s\n", sPack.c_str()); return 1; }
    std::fprintf(pOut, "%s: %zu entries, version %u\n", sPack.c_str(), aSources.size(), unsigned(oOptions.iVersion));
    return 0;
}

// Splits the arguments after the pack path into positional ones and the reader's options.
bool Open( PakFile &oPak, const char *pPath, int argc, char **argv, std::vector<const char *> &aPositional, FILE *pErr )
{
    // Options may stand before, between or after the positional arguments. A number that fails to
    // parse is reported as an incomplete option.
    uint32_t iStart = 0;
    bool bAlternate = false;
    for (int i = 3; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--start-offset") == 0)
        {
            if (i + 1 >= argc || !ParseNumber(argv[i + 1], iStart))
            {
                std::fprintf(pErr, "vlmpak: incomplete option %s\n", argv[i]);
                return false;
            }
            ++i;
        }
        else if (std::strcmp(argv[i], "--alternate") == 0) bAlternate = true;
        else if (std::strncmp(argv[i], "--", 2) == 0) { std::fprintf(pErr, "vlmpak: unknown option %s\n", argv[i]); return false; }
        else aPositional.push_back(argv[i]);
    }
    std::error_code oError;
    // Looked up first only to give a clearer message for a missing path or a folder; any other
    // trouble is left to the load below.
    const fs::file_status oStatus = fs::status(pPath, oError);
    if (oStatus.type() == fs::file_type::not_found) { std::fprintf(pErr, "vlmpak: %s: no such file\n", pPath); return false; }
    if (oStatus.type() == fs::file_type::directory) { std::fprintf(pErr, "vlmpak: %s is a folder, not a pack\n", pPath); return false; }
    // Listing and extracting never extract plug-ins: no plug-in folder is given.
    String sPath(pPath);
    if (!oPak.LoadPakFile(sPath, bAlternate, nullptr, String("gam"), iStart, nullptr, false))
    {
        std::fprintf(pErr, "vlmpak: %s is not a valid pack\n", pPath);
        return false;
    }
    oPak.SetUsePakSystem(true);
    return true;
}

int List( int argc, char **argv, FILE *pOut, FILE *pErr )
{
    if (argc < 3) { std::fputs(kHelp, pErr); return 2; }
    PakFile oPak;
    std::vector<const char *> aPositional;
    if (!Open(oPak, argv[2], argc, argv, aPositional, pErr)) return 1;
    if (!aPositional.empty()) { std::fprintf(pErr, "vlmpak: unexpected argument %s\n", aPositional[0]); return 2; }
    std::fprintf(pOut, "version %u, %u entries\n", unsigned(oPak.GetVersion()), oPak.GetFileCount());
    for (uint32_t i = 0; i < oPak.GetFileCount(); ++i)
    {
        const PakFileEntry *e = oPak.GetPakFileEntryAt(i);
        // Unpacked size, stored size, checksum in hexadecimal, name. Escaping keeps a name with a
        // line break on one line.
        std::fprintf(pOut, "%10u %10u %08x %s\n", e->iUnpackedSize, e->iStoredSize, e->iChecksum, Escaped(e->sName).c_str());
    }
    return 0;
}

// An entry that fails is reported and counted, and the loop goes on, so one bad entry does not
// stop the others. Any skipped entry makes the status 1.
int ExtractAll( PakFile &oPak, const char *pFolder, FILE *pOut, FILE *pErr )
{
    const String sFolder(pFolder);
    if (!FileUtils::CreateDirectory(sFolder)) { std::fprintf(pErr, "vlmpak: cannot create folder %s\n", pFolder); return 1; }
    uint32_t iWritten = 0, iSkipped = 0;
    for (uint32_t i = 0; i < oPak.GetFileCount(); ++i)
    {
        const String sName = oPak.GetPakFileEntryAt(i)->sName;
        String sTarget;
        // The name is checked before anything is read or created for the entry, so a refused one
        // leaves no trace on disk.
        if (!FileUtils::JoinConfined(sFolder, sName, sTarget))
        {
            std::fprintf(pErr, "vlmpak: skipped entry %s: its name leaves the folder\n", Escaped(sName).c_str());
            ++iSkipped;
            continue;
        }
        Buffer oData;
        uint32_t iSize = 0;
        if (!oPak.OpenFile(sName, &oData, iSize, 0, 0))
        {
            std::fprintf(pErr, "vlmpak: cannot read entry %s\n", Escaped(sName).c_str());
            ++iSkipped;
            continue;
        }
        // An entry "a/b.txt" needs the folder "a" first. It is made only after the data was read,
        // so an unreadable entry leaves no empty folder behind.
        const std::string sParent = fs::path(sTarget.GetBuffer()).parent_path().string();
        if ((!sParent.empty() && !FileUtils::CreateDirectory(String(sParent.c_str()))) || !oData.DumpToFile(sTarget.GetBuffer()))
        {
            std::fprintf(pErr, "vlmpak: cannot write %s\n", Escaped(sTarget).c_str());
            ++iSkipped;
            continue;
        }
        ++iWritten;
    }
    std::fprintf(pOut, "%s: %u entries written, %u skipped\n", pFolder, iWritten, iSkipped);
    return iSkipped ? 1 : 0;
}

int Extract( int argc, char **argv, FILE *pOut, FILE *pErr )
{
    if (argc < 4) { std::fputs(kHelp, pErr); return 2; }
    PakFile oPak;
    std::vector<const char *> aPositional;
    if (!Open(oPak, argv[2], argc, argv, aPositional, pErr)) return 1;
    // One positional argument is a target folder, two are an entry and a file. The count is tested
    // again because options also count in argc: "extract p.zvk --alternate" passes the first test
    // with no positional argument at all.
    if (aPositional.size() == 1) return ExtractAll(oPak, aPositional[0], pOut, pErr);
    if (aPositional.size() != 2) { std::fputs(kHelp, pErr); return 2; }
    Buffer oOut;
    uint32_t iSize = 0;
    if (!oPak.OpenFile(String(aPositional[0]), &oOut, iSize, 0, 0))
    {
        std::fprintf(pErr, "vlmpak: cannot read entry %s\n", aPositional[0]);
        return 1;
    }
    // The target path comes from the command line and not from the pack, so it is used as given,
    // without confinement and without creating its parent folder.
    if (!oOut.DumpToFile(aPositional[1])) { std::fprintf(pErr, "vlmpak: cannot write %s\n", aPositional[1]); return 1; }
    return 0;
}

} // namespace

const char *PakTool::Help( )
{
    return kHelp;
}

// Without arguments the help is an error: it goes to pErr with status 2. When asked for, it goes
// to pOut with status 0.
int PakTool::Run( int argc, char **argv, FILE *pOut, FILE *pErr )
{
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)
    {
        std::fputs(kHelp, argc < 2 ? pErr : pOut);
        return argc < 2 ? 2 : 0;
    }
    const std::string sCommand = argv[1];
    if (sCommand == "create")  return Create(argc, argv, pOut, pErr);
    if (sCommand == "list")    return List(argc, argv, pOut, pErr);
    if (sCommand == "extract") return Extract(argc, argv, pOut, pErr);
    std::fprintf(pErr, "vlmpak: unknown command %s\n", argv[1]);
    return 2;
}

// Names are formed lexically from the walk, never through fs::relative: that resolves links and
// would name a link after its target (a climbing name for a target outside the folder).
bool PakTool::CollectFolder( const std::string &sFolder, std::vector<Source> &aOut, FILE *pErr )
{
    const fs::path oRoot(sFolder);
    std::error_code oError;
    // By default this iterator lists links to folders but does not enter them, so a link cycle
    // cannot trap the walk. An error while opening or advancing lands in oError and ends the loop.
    fs::recursive_directory_iterator it(oRoot, oError), end;
    for (; !oError && it != end; it.increment(oError))
    {
        const fs::path &oPath = it->path();
        const std::string sName = oPath.lexically_relative(oRoot).generic_string();
        std::error_code oStatusError;
        // The status of the entry itself, not of what a link points to; otherwise links could not
        // be told apart below.
        const fs::file_status oOwn = it->symlink_status(oStatusError);
        if (oStatusError) { std::fprintf(pErr, "vlmpak: skipped %s: %s\n", Escaped(sName).c_str(), oStatusError.message().c_str()); continue; }
        // Folders get no record of their own, so an empty one does not appear in the pack.
        if (fs::is_directory(oOwn)) continue;
        if (fs::is_symlink(oOwn))
        {
            // The target's status: a dangling link or a loop fails here.
            const fs::file_status oTarget = fs::status(oPath, oStatusError);
            // A missing target may be reported as an error or only as a not-found status, so both
            // are tested.
            if (oStatusError || !fs::exists(oTarget))
            {
                std::fprintf(pErr, "vlmpak: skipped link %s: %s\n", Escaped(sName).c_str(),
                             oStatusError ? oStatusError.message().c_str() : "its target does not exist");
                continue;
            }
            if (fs::is_directory(oTarget))
            {
                std::fprintf(pErr, "vlmpak: skipped link %s: links to folders are not followed\n", Escaped(sName).c_str());
                continue;
            }
            if (!fs::is_regular_file(oTarget))
            {
                std::fprintf(pErr, "vlmpak: skipped link %s: its target is not a regular file\n", Escaped(sName).c_str());
                continue;
            }
        }
        else if (!fs::is_regular_file(oOwn))
        {
            std::fprintf(pErr, "vlmpak: skipped %s: not a regular file\n", Escaped(sName).c_str());
            continue;
        }
        aOut.push_back({ sName, oPath.string() });
    }
    // On failure aOut may already hold some files, unsorted; the caller must drop it.
    if (oError)
    {
        std::fprintf(pErr, "vlmpak: cannot walk %s: %s\n", sFolder.c_str(), oError.message().c_str());
        return false;
    }
    // The walk's order is unspecified; sorting makes the same folder give the same entry order.
    // The comparison goes by bytes, so "B.txt" comes before "a.txt".
    std::sort(aOut.begin(), aOut.end(), []( const Source &a, const Source &b ) { return a.sName < b.sName; });
    return true;
}

// Works through the bytes from left to right. Printable ASCII is copied, three common controls get
// short escapes, and the rest is either copied as a valid UTF-8 sequence or written as \x with two
// digits. Each branch moves i on by at least one byte.
std::string PakTool::EscapeName( const char *p, size_t n )
{
    static const char kHex[] = "0123456789abcdef";
    std::string s;
    s.reserve(n);
    const auto Hex = [&]( uint8_t c ) { s += "\\x"; s += kHex[c >> 4]; s += kHex[c & 15]; };
    const uint8_t *u = reinterpret_cast<const uint8_t *>(p);
    for (size_t i = 0; i < n; )
    {
        const uint8_t c = u[i];
        if (c >= 0x20 && c < 0x7F)
        {
            // Doubled so that a name holding a real backslash and an "n" does not look like an
            // escaped line break.
            if (c == '\\') s += "\\\\";
            else s += char(c);
            ++i;
            continue;
        }
        if (c == '\n') { s += "\\n"; ++i; continue; }
        if (c == '\r') { s += "\\r"; ++i; continue; }
        if (c == '\t') { s += "\\t"; ++i; continue; }
        // A strictly valid UTF-8 sequence (no overlong forms, surrogates or values past U+10FFFF)
        // passes unchanged, except the C1 controls U+0080 to U+009F.
        size_t iLength = 0;
        uint32_t iCode = 0, iMinimum = 0;
        // The lead byte gives the length and the top bits of the code. C0, C1 and F5 to FF can
        // start no valid sequence, and 80 to BF only continue one; for all of these, and for 7F,
        // iLength stays 0.
        if      (c >= 0xC2 && c <= 0xDF) { iLength = 2; iCode = c & 0x1F; iMinimum = 0x80; }
        else if (c >= 0xE0 && c <= 0xEF) { iLength = 3; iCode = c & 0x0F; iMinimum = 0x800; }
        else if (c >= 0xF0 && c <= 0xF4) { iLength = 4; iCode = c & 0x07; iMinimum = 0x10000; }
        bool bValid = iLength != 0 && i + iLength <= n;
        for (size_t k = 1; bValid && k < iLength; ++k)
        {
            if ((u[i + k] & 0xC0) != 0x80) bValid = false;
            else iCode = (iCode << 6) | (u[i + k] & 0x3F);
        }
        // C3 A9 gives (3 << 6) | 0x29 = 0xE9 and passes. E0 80 80 gives 0, below its minimum of
        // 0x800; ED A0 80 gives the surrogate 0xD800; F4 90 80 80 gives 0x110000, past the limit.
        // C2 85 gives 0x85, a C1 control, and is refused by the last test.
        bValid = bValid && iCode >= iMinimum && iCode <= 0x10FFFF && (iCode < 0xD800 || iCode > 0xDFFF) && iCode > 0x9F;
        // A refused C1 control is escaped as a pair, \xc2\x85. Any other refusal escapes just the
        // lead byte and starts again at the next one, so in C3 41 the "A" survives: \xc3A.
        if (bValid) { s.append(p + i, iLength); i += iLength; }
        else if (iLength == 2 && i + 2 <= n && iCode >= 0x80 && iCode <= 0x9F && (u[i + 1] & 0xC0) == 0x80) { Hex(c); Hex(u[i + 1]); i += 2; }
        else { Hex(c); ++i; }
    }
    return s;
}

}} // namespace Corvane::Tools
