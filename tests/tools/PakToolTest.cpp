/*
 * These tests drive the pack command line tool inside the test process and compare its exit
 * status, its two text streams and the files it leaves on disk. RunTool turns a list of words into
 * an argument vector, calls PakTool::Run on in-memory streams and hands back an Outcome. The tests
 * that touch the disk build their input in a TempTree, and packs with awkward entry names come
 * from PakWriter directly, since such names could not be made reliably as files. Across the cases
 * status 0 means done, 1 means the input or some entries failed, and 2 means the command line was
 * wrong.
 */
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/PakFile.h"
#include "tools/lib/PakTool.h"
#include "tools/lib/PakWriter.h"
#include "support/PackEntries.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Corvane::Tools::PakTool;
using Corvane::Tools::PakWriter;
namespace fs = std::filesystem;

namespace {

// Everything one run of the tool shows to its caller. A test prints sErr beside a failed status,
// because the reason for the refusal stands there.
struct Outcome
{
    // Starts at -1, a value no test expects, until the result of Run replaces it.
    int             iStatus = -1;
    std::string     sOut;
    std::string     sErr;
};

// Runs the tool with its two streams captured in memory.
Outcome RunTool( std::vector<std::string> aArgs )
{
    // Run expects the program name at index 0, as main would get it. The insertion must come
    // before the pointers are taken below, as it can move the strings.
    aArgs.insert(aArgs.begin(), "vlmpak");
    std::vector<char *> aArgv;
    for (std::string &s : aArgs) aArgv.push_back(s.data());
    // The vector ends in a null pointer like a real argv, but the count passed to Run comes from
    // aArgs and leaves it out.
    aArgv.push_back(nullptr);
    char *pOut = nullptr, *pErr = nullptr;
    size_t nOut = 0, nErr = 0;
    FILE *fOut = open_memstream(&pOut, &nOut);
    FILE *fErr = open_memstream(&pErr, &nErr);
    Outcome o;
    o.iStatus = PakTool::Run(int(aArgs.size()), aArgv.data(), fOut, fErr);
    // A memory stream only guarantees its buffer pointer and size after a flush or close, so both
    // streams are closed before pOut and pErr are read. The buffers then belong to the caller, who
    // frees them after copying.
    std::fclose(fOut);
    std::fclose(fErr);
    // Copying by length keeps a zero byte in the output, which a copy from a plain C string would
    // cut off.
    o.sOut.assign(pOut, nOut);
    o.sErr.assign(pErr, nErr);
    std::free(pOut);
    std::free(pErr);
    return o;
}

// The result maps entry name to content, so a comparison ignores the order of the entries but
// fails on a missing or an extra one.
std::map<std::string, std::string> ReadPack( const std::string &sPath ) { return VelmoTest::ReadPackEntries(sPath); }

// Paths of every file and link below a folder, relative to it.
std::set<std::string> Walk( const std::string &sRoot )
{
    // Folders add nothing to the set, so an empty folder left behind by a run does not show up in
    // a comparison.
    std::set<std::string> a;
    for (const auto &e : fs::recursive_directory_iterator(sRoot))
        if (!e.is_directory()) a.insert(e.path().lexically_relative(sRoot).generic_string());
    return a;
}

// Counts line ends, not lines: "a\nb" gives 1, as the last piece has no line end.
size_t CountLines( const std::string &s )
{
    size_t n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

} // namespace

// A link to a file becomes an ordinary entry with the link's name and the target's bytes, even
// when the target lies outside the packed folder. Dangling links, loops and links to folders are
// left out and reported, yet the run still ends with status 0.
TEST(PakToolTest, LinksArePackedUnderTheirOwnNames)
{
    struct Case
    {
        const char                                         *pTitle;
        std::vector<std::pair<std::string, std::string>>    aLinks;     // link below the pack folder -> target text
        std::map<std::string, std::string>                  oExpected;  // entries of the pack
        std::vector<std::string>                            aReported;  // texts expected on the error stream
    };
    // Targets are resolved from the folder that holds the link: "../a.txt" in pack/inner means
    // pack/a.txt, and "../../outside/secret.txt" reaches the folder beside pack.
    const std::vector<Case> aCases = {
        { "link to a file inside", { { "inner/link.txt", "../a.txt" } },
          { { "a.txt", "A" }, { "inner/link.txt", "A" }, { "sub/f.txt", "F" } }, { } },
        { "link to a file outside", { { "inner/link.txt", "../../outside/secret.txt" } },
          { { "a.txt", "A" }, { "inner/link.txt", "S" }, { "sub/f.txt", "F" } }, { } },
        { "dangling link", { { "gone.txt", "missing.txt" } },
          { { "a.txt", "A" }, { "sub/f.txt", "F" } }, { "skipped link gone.txt" } },
        { "link loop", { { "loop1", "loop2" }, { "loop2", "loop1" } },
          { { "a.txt", "A" }, { "sub/f.txt", "F" } }, { "skipped link loop1", "skipped link loop2" } },
        { "link to a folder", { { "dirlink", "sub" } },
          { { "a.txt", "A" }, { "sub/f.txt", "F" } }, { "skipped link dirlink: links to folders are not followed" } },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pTitle);
        VelmoTest::TempTree oTree;
        oTree.AddFile("outside/secret.txt", "S");
        oTree.AddFile("pack/a.txt", "A");
        oTree.AddFile("pack/sub/f.txt", "F");
        // create_symlink does not make parent folders, so inner must exist first. In the cases
        // that put no link there it stays empty, and the expected entries show that an empty
        // folder yields none.
        oTree.AddFolder("pack/inner");
        // The standard call takes the target first and the link second, the reverse of the pair's
        // order.
        for (const auto &l : c.aLinks) fs::create_symlink(l.second, oTree.Path("pack/" + l.first));

        const std::string sPack = oTree.Path("out.zvk");
        const Outcome o = RunTool({ "create", sPack, oTree.Path("pack") });
        ASSERT_EQ(o.iStatus, 0) << o.sErr;
        EXPECT_EQ(ReadPack(sPack), c.oExpected);
        // The count covers packed entries only: the dangling link case reports 2 entries, the two
        // link-to-file cases 3. Version 6 is what the tool writes when no --version is given.
        EXPECT_EQ(o.sOut, sPack + ": " + std::to_string(c.oExpected.size()) + " entries, version 6\n");
        for (const std::string &s : c.aReported) EXPECT_NE(o.sErr.find(s), std::string::npos) << o.sErr;
        // A case without expected texts demands an empty error stream, so a followed link must not
        // cause a message either.
        if (c.aReported.empty()) { EXPECT_EQ(o.sErr, ""); }
    }
}

// Checks the escaping twice: on EscapeName alone, then through the list command, where a raw
// control byte could alter the terminal or fake a row of the table.
TEST(PakToolTest, ListEscapesHostileNames)
{
    // Each pair holds the raw name and its printed form. Backslashes are doubled so that a name
    // containing the text \x7f cannot be mistaken for an escaped byte. One literal is split after
    // \x9b because a hex escape in C++ would swallow the following 2 as a further digit.
    const std::vector<std::pair<std::string, std::string>> aNames = {
        { "plain/a.txt",                      "plain/a.txt" },
        { "red\x1b[31mtext",                  "red\\x1b[31mtext" },
        { "two\n         1          1 00000000 fake", "two\\n         1          1 00000000 fake" },
        { "back\rover",                       "back\\rover" },
        { "tab\there",                        "tab\\there" },
        { "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xae", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xae" },   // valid UTF-8 unchanged
        { "c1\xc2\x9b" "2J",                  "c1\\xc2\\x9b2J" },                                        // C1 control
        { "bad\xff\xc3",                      "bad\\xff\\xc3" },                                         // invalid, cut sequence
        { "over\xc0\xaf",                     "over\\xc0\\xaf" },                                        // overlong
        { "sur\xed\xa0\x80",                  "sur\\xed\\xa0\\x80" },                                    // surrogate
        { "del\x7f",                          "del\\x7f" },
        { "win\\path",                        "win\\\\path" },
    };
    for (const auto &n : aNames) EXPECT_EQ(PakTool::EscapeName(n.first.data(), n.first.size()), n.second) << n.second;
    // The explicit length of 5 keeps the zero byte and the x after it. The table above is built
    // from C strings, which would end at that byte, so this name is tested on its own.
    const std::string sNul("nul\0x", 5);
    EXPECT_EQ(PakTool::EscapeName(sNul.data(), sNul.size()), "nul\\x00x");

    VelmoTest::TempTree oTree;
    PakWriter w;
    for (const auto &n : aNames) w.Add(n.first, "data");
    const std::string sPack = oTree.Path("names.zvk");
    ASSERT_TRUE(w.Write(sPack, PakWriter::Options()));
    const Outcome o = RunTool({ "list", sPack });
    ASSERT_EQ(o.iStatus, 0) << o.sErr;
    // One row for each entry and one line more: 12 names give 13. The name that imitates a second
    // row would make it 14 if its line end came through unescaped.
    EXPECT_EQ(CountLines(o.sOut), aNames.size() + 1);
    EXPECT_EQ(o.sOut.find('\x1b'), std::string::npos);
    EXPECT_EQ(o.sOut.find('\r'), std::string::npos);
    // The blank before and the line end after pin the name to the end of its row, so a longer name
    // that merely contains it does not match.
    for (const auto &n : aNames) EXPECT_NE(o.sOut.find(" " + n.second + "\n"), std::string::npos) << n.second;
}

// Entries that would land outside the target folder, carry a drive letter or hold a control
// character are skipped and reported, while the remaining ones are still written.
TEST(PakToolTest, ExtractAllStaysInsideTheFolder)
{
    VelmoTest::TempTree oTree;
    PakWriter w;
    w.Add("good/a.txt", "a");
    w.Add("b.txt", "b");
    w.Add("../escape.txt", "x");
    w.Add("good/../../climb.txt", "x");
    // The absolute path points into the temporary tree, so a file written there by mistake would
    // be found by the walk below.
    w.Add(oTree.Path("absolute.txt"), "x");
    w.Add("C:/drive.txt", "x");
    w.Add("ctl\x1b.txt", "x");
    const std::string sPack = oTree.Path("hostile.zvk");
    ASSERT_TRUE(w.Write(sPack, PakWriter::Options()));

    const Outcome o = RunTool({ "extract", sPack, oTree.Path("out") });
    EXPECT_EQ(o.iStatus, 1);
    // The walk starts at the parent of out, where "../escape.txt" and "good/../../climb.txt" would
    // both end up. It has to run before the second pack is made, since later files would enlarge
    // the set.
    EXPECT_EQ(Walk(oTree.Root()), (std::set<std::string> { "hostile.zvk", "out/good/a.txt", "out/b.txt" }));
    EXPECT_EQ(oTree.Read("out/good/a.txt"), "a");
    EXPECT_EQ(oTree.Read("out/b.txt"), "b");
    for (const char *p : { "../escape.txt", "good/../../climb.txt", "absolute.txt", "C:/drive.txt", "ctl\\x1b.txt" })
        EXPECT_NE(o.sErr.find(p), std::string::npos) << p;
    EXPECT_EQ(o.sErr.find('\x1b'), std::string::npos);
    // The seven entries split into 2 written and 5 skipped; the skipped ones are what turns the
    // status to 1.
    EXPECT_EQ(o.sOut, oTree.Path("out") + ": 2 entries written, 5 skipped\n");

    // A sound pack extracts whole with status 0; the one-entry form stays.
    PakWriter s;
    s.Add("x/y/z.bin", std::string("\0\1\2", 3));
    s.Add("top.txt", "top");
    ASSERT_TRUE(s.Write(oTree.Path("sound.zvk"), PakWriter::Options()));
    EXPECT_EQ(RunTool({ "extract", oTree.Path("sound.zvk"), oTree.Path("all") }).iStatus, 0);
    EXPECT_EQ(oTree.Read("all/x/y/z.bin"), std::string("\0\1\2", 3));
    EXPECT_EQ(oTree.Read("all/top.txt"), "top");
    // With a third argument the command takes one entry name and a target file instead of a
    // folder. An entry that is not in the pack gives 1, one argument too many gives 2.
    EXPECT_EQ(RunTool({ "extract", oTree.Path("sound.zvk"), "top.txt", oTree.Path("one.txt") }).iStatus, 0);
    EXPECT_EQ(oTree.Read("one.txt"), "top");
    EXPECT_EQ(RunTool({ "extract", oTree.Path("sound.zvk"), "none.txt", oTree.Path("none.txt") }).iStatus, 1);
    EXPECT_EQ(RunTool({ "extract", oTree.Path("sound.zvk"), "a", "b", "c" }).iStatus, 2);
}

// Lengths 5, 9 and 0 are refused before a pack appears; only a tag of exactly 8 bytes is taken.
TEST(PakToolTest, TagMustBeEightBytes)
{
    VelmoTest::TempTree oTree;
    oTree.AddFile("pack/a.txt", "A");
    for (const char *pTag : { "SHORT", "NINEBYTES", "" })
    {
        const Outcome o = RunTool({ "create", oTree.Path("t.zvk"), oTree.Path("pack"), "--tag", pTag });
        EXPECT_EQ(o.iStatus, 2) << pTag;
        EXPECT_NE(o.sErr.find("--tag needs exactly 8 bytes"), std::string::npos) << o.sErr;
        EXPECT_FALSE(oTree.Exists("t.zvk"));
    }
    ASSERT_EQ(RunTool({ "create", oTree.Path("t.zvk"), oTree.Path("pack"), "--tag", "ABCDEFGH" }).iStatus, 0);
    // The tag is stored unchanged in bytes 5 to 12 of the pack, counted from 0.
    EXPECT_EQ(oTree.Read("t.zvk").substr(5, 8), "ABCDEFGH");
}

// Help that was asked for goes to the output stream with status 0, whereas a missing or unknown
// command counts as a usage error.
TEST(PakToolTest, HelpDescribesLinksAndExtractAll)
{
    const Outcome o = RunTool({ "--help" });
    EXPECT_EQ(o.iStatus, 0);
    EXPECT_NE(o.sOut.find("extract <pack.zvk> <folder>"), std::string::npos);
    EXPECT_NE(o.sOut.find("symbolic link"), std::string::npos);
    EXPECT_EQ(RunTool({ }).iStatus, 2);
    EXPECT_EQ(RunTool({ "frobnicate" }).iStatus, 2);
}

// Bad input is refused with a line that names it, and nothing is written
TEST(PakToolTest, BadInputIsRefusedWithItsReason)
{
    VelmoTest::TempTree oTree;
    oTree.AddFile("pack/a.txt", "A");
    oTree.AddFile("text.zvk", "not a pack, long enough to be read as one if it were\n");
    oTree.AddFolder("folder.zvk");
    // A wrong option ends with 2 and an unusable input path with 1. The paths are part of the
    // expected lines, so the table can only be filled once the tree exists.
    struct Case { std::vector<std::string> aArgs; int iStatus; std::string sLine; } aCases[] = {
        { { "create", oTree.Path("t.zvk"), oTree.Path("pack"), "--version", "7" }, 2, "vlmpak: --version takes 0 to 6, not 7\n" },
        { { "create", oTree.Path("t.zvk"), oTree.Path("pack"), "--version", "9" }, 2, "vlmpak: --version takes 0 to 6, not 9\n" },
        { { "create", oTree.Path("t.zvk"), oTree.Path("pack"), "--version", "six" }, 2, "vlmpak: --version takes 0 to 6, not six\n" },
        { { "create", oTree.Path("t.zvk"), oTree.Path("pack"), "--version" }, 2, "vlmpak: unknown or incomplete option --version\n" },
        { { "list", oTree.Path("missing.zvk") }, 1, "vlmpak: " + oTree.Path("missing.zvk") + ": no such file\n" },
        { { "extract", oTree.Path("missing.zvk"), oTree.Path("out") }, 1, "vlmpak: " + oTree.Path("missing.zvk") + ": no such file\n" },
        { { "list", oTree.Path("folder.zvk") }, 1, "vlmpak: " + oTree.Path("folder.zvk") + " is a folder, not a pack\n" },
        { { "list", oTree.Path("text.zvk") }, 1, "vlmpak: " + oTree.Path("text.zvk") + " is not a valid pack\n" },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.aArgs[0] + " " + c.aArgs.back());
        const Outcome o = RunTool(c.aArgs);
        EXPECT_EQ(o.iStatus, c.iStatus);
        // Compares the end of the error stream, so text before the expected line is allowed. The
        // std::min keeps the start from going below 0 when the stream is shorter than that line;
        // the comparison then fails instead of substr throwing.
        EXPECT_EQ(o.sErr.substr(o.sErr.size() - std::min(o.sErr.size(), c.sLine.size())), c.sLine) << o.sErr;
        EXPECT_FALSE(oTree.Exists("t.zvk"));
        EXPECT_FALSE(oTree.Exists("out"));
    }
    // Both ends of the accepted range work, which complements the refused 7 and 9 above.
    for (const char *v : { "0", "6" })
        EXPECT_EQ(RunTool({ "create", oTree.Path(std::string("v") + v + ".zvk"), oTree.Path("pack"), "--version", v }).iStatus, 0) << v;
}
