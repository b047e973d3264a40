/*
 * Exercises the text side of GPU programs through a test accessor: file names, token lists,
 * expansion of light-count variations, reports of failed and compiled programs, dumping to disk
 * and preloading from a pack. A name is a kind letter, sixteen hexadecimal digits and an
 * extension, and the lists are such names separated by blanks. The fixture redirects the log into
 * two global lists, so a test can check messages and warnings as well as results. Tests that
 * create programs install a counting back-end for a driver first, then select that driver on the
 * device, and read the back-end's recorded calls afterwards.
 */
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/PakFile.h"
#include "support/CountingProgramBackEnd.h"
#include "support/GFXDeviceTestAccess.h"
#include "support/TempTree.h"
#include "tools/lib/PakWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using Corvane::Tools::PakWriter;
using Dev = GFXDeviceTestAccess;

namespace {

// The log callbacks are plain functions without a user pointer, so what they receive has to land
// in globals. The text is copied into a std::string, so the caller's buffer need not outlive the
// call.
std::vector<std::string> aMessages, aWarnings;
void OnMessage( int, const char *p ) { aMessages.emplace_back(p); }
void OnWarning( int, const char *p ) { aWarnings.emplace_back(p); }

// GoogleTest builds a new fixture object for each test, so d starts without programs from an
// earlier one. The message lists are globals and do not get that fresh start, which is why SetUp
// empties them.
class GFXDeviceProgramFiles : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        aMessages.clear();
        aWarnings.clear();
        Log::SetMessageCallback(OnMessage);
        Log::SetWarningCallback(OnWarning);
        d.MutableCaps().bVertexPrograms = d.MutableCaps().bFragmentPrograms = true;
    }
    void TearDown( ) override
    {
        // The log is reached through static calls and outlives the fixture, so the callbacks are
        // taken off again; otherwise later tests would keep filling these lists.
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
    }
    // Collects the scanner's tokens as strings. The scanner gets a pointer and a length, and iPos
    // carries its place from one call to the next, so it must start at 0 and stay untouched inside
    // the loop.
    static std::vector<std::string> Tokens( const std::string &s )
    {
        std::vector<std::string> a;
        uint32_t iPos = 0, iStart = 0, iLength = 0;
        while (GFXDevice::NextProgramToken(s.data(), uint32_t(s.size()), iPos, iStart, iLength)) a.push_back(s.substr(iStart, iLength));
        return a;
    }
    // The list passes through c_str(), so it would end at an embedded null character. The returned
    // std::string is a copy made before the temporary String is destroyed.
    std::string Estimate( const std::string &s, uint32_t iMax = GFXDevice::kMaxEstimatedNames ) const
    {
        return d.GetShadersEstimatedVariationsAsString(String(s.c_str()), iMax).GetSafeBuffer();
    }
    static std::vector<std::string> Words( const std::string &s )
    {
        std::vector<std::string> a;
        std::istringstream in(s);
        for (std::string w; in >> w;) a.push_back(w);
        return a;
    }
    Dev d;
};

} // namespace

TEST_F(GFXDeviceProgramFiles, NamesAndTokens)
{
    // 22 characters hold the longest name exactly: one kind letter, 16 digits, four for the dot
    // and extension, and the terminating null.
    char a[22];
    GFXDevice::FormatProgramName('G', 0x00000001000000a8, false, a);
    EXPECT_STREQ(a, "G00000001000000a8.vps");
    GFXDevice::FormatProgramName('S', 0x30005, true, a);
    EXPECT_STREQ(a, "S0000000000030005.fps");

    // The scanner finds tokens but does not validate them: "G12" is returned when a blank follows
    // it, and rejecting it is left to the parser. At the end of the text the length matters: a
    // last token of 21 characters is returned, while the two characters "GS" are not.
    struct Case { const char *pList; std::vector<std::string> aTokens; } aCases[] = {
        { "",                                                   { } },
        { "G0000000000000001.vps",                              { "G0000000000000001.vps" } },
        { "G0000000000000001.vps S0000000000000002.fps",        { "G0000000000000001.vps", "S0000000000000002.fps" } },
        // A last token of 20 or 22 characters ends the scan; the text is not read past it
        { "G0000000000000001.vps G000000000000002.vps",         { "G0000000000000001.vps" } },
        { "G0000000000000001.vps G00000000000000002.vps",       { "G0000000000000001.vps" } },
        // Tokens start at a kind letter: double spaces and leading text are stepped over
        { "x  G0000000000000001.vps   S0000000000000002.fps",   { "G0000000000000001.vps", "S0000000000000002.fps" } },
        { "abc G12 S0000000000000002.fps",                      { "G12", "S0000000000000002.fps" } },
        { "G0000000000000001.vps ",                             { "G0000000000000001.vps" } },
        { "no kind letters here",                               { } },
        { "aGS",                                                { } },
    };
    for (const Case &k : aCases) EXPECT_EQ(Tokens(k.pList), k.aTokens) << k.pList;

    // A valid token is a kind letter, exactly 16 hexadecimal digits of either case and a dot. The
    // extension is not checked here, as the token that stops at its dot shows. Signs, blanks and
    // the 0x prefix, which strtoull-style conversion would accept, must be refused.
    struct Parse { const char *pToken; bool bOk; char cKind; uint64_t iId; } aParses[] = {
        { "G00000001000000a8.vps", true,  'G', 0x1000000a8 },
        { "SFFFFFFFFFFFFFFFF.fps", true,  'S', ~uint64_t(0) },
        { "G00000001000000a8.",    true,  'G', 0x1000000a8 },
        { "G00000001000000a8",     false, 0, 0 },           // no dot
        { "G0000001000000a8.vps",  false, 0, 0 },           // 15 digits
        { "G00000001000000ag.vps", false, 0, 0 },           // bad digit
        { "G+0000001000000a8.vps", false, 0, 0 },           // sign
        { "G 0000001000000a8.vps", false, 0, 0 },           // blank
        { "G0x000001000000a8.vps", false, 0, 0 },           // prefix
    };
    for (const Parse &k : aParses)
    {
        char cKind = 0;
        uint64_t iId = 0;
        EXPECT_EQ(GFXDevice::ParseProgramToken(k.pToken, uint32_t(std::strlen(k.pToken)), cKind, iId), k.bOk) << k.pToken;
        // The outputs are compared for accepted tokens alone; their content after a refusal is
        // left open.
        if (k.bOk) { EXPECT_EQ(cKind, k.cKind); EXPECT_EQ(iId, k.iId); }
    }
}

TEST_F(GFXDeviceProgramFiles, EstimatedVariations)
{
    // Each light count in a generic name runs from 0 to its value while the other bits stay. In
    // 0x30 the directional count is 2 (0x10) and the point count 1 (0x20), giving 0x00, 0x20,
    // 0x08, 0x28 and 0x10 after the token. The combination 0x30 itself is skipped at its turn
    // because it was already written.
    struct Case { const char *pList, *pResult; } aCases[] = {
        { "", "" },
        { "nothing readable G12 Sxyz", "" },
        // iDirLights 2, iPntLights 1: 3 x 2 names, the token first
        { "G0000000000000030.vps",
          "G0000000000000030.vps G0000000000000000.vps G0000000000000020.vps G0000000000000008.vps G0000000000000028.vps G0000000000000010.vps" },
        // Fragment: iPntLights 1, iAttLightsStrong 1
        { "G0000800800000100.fps",
          "G0000800800000100.fps G0000000000000100.fps G0000800000000100.fps G0000000800000100.fps" },
        // Special names are written as they stand, twice when given twice
        { "S0000000000000005.fps S0000000000000005.fps", "S0000000000000005.fps S0000000000000005.fps" },
        // A generic name already written is not written again; stages are apart
        { "G0000000000000008.vps G0000000000000000.vps G0000000000000000.fps",
          "G0000000000000008.vps G0000000000000000.vps G0000000000000000.fps" },
        // Upper-case digits: the token as it stands, then the canonical expansion
        { "G00000000000000A0.vps", "G00000000000000A0.vps G0000000000000080.vps G00000000000000a0.vps" },
        // Other extensions: written once, not expanded
        { "G0000000000000008.xyz G0000000000000008.xyz", "G0000000000000008.xyz" },
    };
    for (const Case &k : aCases) EXPECT_EQ(Estimate(k.pList), k.pResult) << k.pList;
    // Unreadable words, unknown extensions and repeated names are all passed over without a
    // warning.
    EXPECT_TRUE(aWarnings.empty());
}

TEST_F(GFXDeviceProgramFiles, EstimateOfAMaximalTokenComesOutWholeAndARunawayListStops)
{
    // Every fragment light field at its top: 8 x 16^4 names, all different
    const std::string sMax = "G0007ffff00000100.fps";
    // This uses the default cap, which therefore has to admit all 524288 names for the result to
    // come out whole.
    const std::string r = Estimate(sMax);
    const size_t n = 524288;
    // Each name takes 21 characters plus a blank, except that no blank follows the last. The loop
    // below indexes by this fixed stride of 22, so a wrong size must stop the test here.
    ASSERT_EQ(r.size(), n * 22 - 1);
    std::vector<uint64_t> aIds(n);
    for (size_t i = 0; i < n; ++i)
    {
        ASSERT_TRUE(i == 0 || r[i * 22 - 1] == ' ');
        char cKind = 0;
        ASSERT_TRUE(GFXDevice::ParseProgramToken(r.data() + i * 22, 21, cKind, aIds[i]));
    }
    EXPECT_EQ(r.substr(0, 21), sMax);
    EXPECT_EQ(r.substr(22, 21), "G0000000000000100.fps");
    EXPECT_EQ(r.substr(r.size() - 21), "G00077fff00000100.fps");     // the token itself came first
    // Sorting brings equal identifiers next to each other, so one pass of adjacent_find proves
    // that no name was written twice.
    std::sort(aIds.begin(), aIds.end());
    EXPECT_EQ(std::adjacent_find(aIds.begin(), aIds.end()), aIds.end());
    EXPECT_TRUE(aWarnings.empty());

    // Capped: the first names, then a warning
    const std::vector<std::string> b = Words(Estimate(sMax + " " + sMax, 10));
    EXPECT_EQ(b.size(), 10u);
    // The token takes the first place, and the last light field then counts up fastest from 0. The
    // tenth name therefore has that field at 8, and 8 << 47 is the digit 4 seen here.
    EXPECT_EQ(b[9], "G0004000000000100.fps");
    EXPECT_EQ(aWarnings.size(), 1u);
}

TEST_F(GFXDeviceProgramFiles, FailedAndCompiledLists)
{
    CountingProgramBackEnd b(GFXDevice::kDriverOpenGL);
    d.SetDriver(GFXDevice::kDriverOpenGL);
    // The failure sets are per stage and not per kind: 0x28 fails as a generic vertex program and
    // 0x3 as a special one.
    b.oFailVertex = { 0x28, 0x3 };
    b.oFailFragment = { 0x100 };
    // Two vertex programs that differ only in the number of point lights, one with three
    // directional lights; a failure of each cache
    for (uint64_t i : { 0x28u, 0x48u, 0x68u, 0x20u, 0x18u }) d.CompileShader(0, 0, i);
    d.CompileShader(1, 0, 3);
    d.CompileShader(1, 0, 2);
    d.CompileShader(0, 1, 0x100);
    d.CompileShader(0, 1, 0x0000001800000101);
    d.CompileShader(1, 1, 0x30005);

    EXPECT_EQ(std::string(d.GetShadersThatFailedToCompileAsString().GetSafeBuffer()),
              "G0000000000000028.vps S0000000000000003.vps G0000000000000100.fps");
    // Within each cache the names come out in ascending order of identifier, whatever order they
    // were compiled in. Vertex programs precede fragment programs, and generic ones precede
    // special ones.
    EXPECT_EQ(std::string(d.GetShadersThatDidCompileAsString(false).GetSafeBuffer()),
              "G0000000000000018.vps G0000000000000020.vps G0000000000000048.vps G0000000000000068.vps S0000000000000002.vps "
              "G0000001800000101.fps S0000000000030005.fps");
    // With true, each nonzero light count is reduced to 1 and equal results merge. 0x18 becomes
    // 0x08, while 0x48 and 0x68 both become 0x28. That name appears although program 0x28 itself
    // failed, because it stands for the other two. Special names are not reduced.
    EXPECT_EQ(std::string(d.GetShadersThatDidCompileAsString(true).GetSafeBuffer()),
              "G0000000000000008.vps G0000000000000020.vps G0000000000000028.vps S0000000000000002.vps "
              "G0000000800000101.fps S0000000000030005.fps");

    // Compiling a list creates only what no cache holds, failed markers included
    b.Clear();
    // The words X and Gzz and the .txt name are skipped without ending the list, so the programs
    // after them are still created, in list order.
    d.CompileShadersList(String("G0000000000000028.vps G0000000000000099.vps S0000000000000003.vps X G0000000000000100.fps "
                                "Gzz S0000000000000007.fps G0000000000000005.txt S0000000000000008.vps"));
    EXPECT_EQ(b.aCalls, (std::vector<std::string>{ "CreateGenericVertexProgram 0000000000000099",
                                                    "CreateSpecialFragmentProgram 0000000000000007",
                                                    "CreateSpecialVertexProgram 0000000000000008" }));
}

TEST_F(GFXDeviceProgramFiles, DumpGoesUnderTheWorkPath)
{
    VelmoTest::TempTree t;
    t.AddFolder("w");
    Kernel::GetInstance()->SetWorkPath(String((t.Root() + "/w").c_str()));
    d.DumpProgramToFile(0x1000000a8, "!!ARBvp1.0\nEND", false, false);
    EXPECT_FALSE(t.Exists("w/Shaders"));                // off by default
    d.EnableShadersDumping(true);
    d.DumpProgramToFile(0x1000000a8, "!!ARBvp1.0\nEND", false, false);
    // The carriage return must reach the file unchanged, so the text has to be written without
    // newline conversion.
    d.DumpProgramToFile(0x30005, "!!ARBfp1.0\r\nEND\n", true, true);
    EXPECT_EQ(t.Read("w/Shaders/G00000001000000a8.vps"), "!!ARBvp1.0\nEND");
    EXPECT_EQ(t.Read("w/Shaders/S0000000000030005.fps"), "!!ARBfp1.0\r\nEND\n");

    // A folder that cannot be made: nothing, silently
    t.AddFile("x", "file");
    // The work path now names a plain file, so no Shaders folder can be created beneath it.
    Kernel::GetInstance()->SetWorkPath(String((t.Root() + "/x").c_str()));
    d.DumpProgramToFile(1, "text", false, false);
    EXPECT_EQ(t.Read("x"), "file");
    // The kernel is a singleton, so the work path would otherwise carry over into later tests.
    Kernel::GetInstance()->SetWorkPath(String());
}

TEST_F(GFXDeviceProgramFiles, PreloadFromAPackOnDirect3D11Only)
{
    VelmoTest::TempTree t;
    PakWriter w;
    const char *aMatches[] = { "Resources/Shaders/2/G00000001000000a8V", "Resources/Shaders/2/S0000000000000005F",
                               "Resources/Shaders/2/SABCDEF0123456789V", "Resources/Shaders/2/G0000000000000100F" };
    // The folder prefix is 20 characters long, so p + 20 is the bare entry name. Each entry thus
    // holds different content, which later shows that every program got its own code.
    for (const char *p : aMatches) w.Add(p, std::string("code:") + (p + 20));
    // Counted but not loaded: another kind letter
    w.Add("Resources/Shaders/2/Q0000000000000001V", "q");
    // Near misses and unrelated entries
    for (const char *p : { "Resources/Shaders/2/G0000000000000001X", "Resources/Shaders/2/G0000000000000001VV",
                           "Resources/Shaders/2/G000000000000001V", "Resources/Shaders/2/G+000000000000001V",
                           "Resources/Shaders/1/G0000000000000001V", "x/Resources/Shaders/2/G0000000000000001V",
                           "Resources/Shaders/2/", "Resources/Models/a.msh" })
        w.Add(p, "miss");
    const std::string sPath = t.Path("p.stk");
    ASSERT_TRUE(w.Write(sPath, PakWriter::Options()));
    PakFile oPak;
    String s(sPath.c_str());
    ASSERT_TRUE(oPak.LoadPakFile(s, false, nullptr, String("gam"), 0, nullptr, false));
    oPak.SetUsePakSystem(true);
    oPak.SetPakFileName(String("p.stk"));

    CountingProgramBackEnd b1(GFXDevice::kDriverOpenGL), b4(GFXDevice::kDriverDirect3D9), b5(GFXDevice::kDriverDirect3D11);
    // Back-ends are installed for OpenGL and Direct3D 9, so their empty call lists show that
    // preloading stopped before reaching them, not that nobody was there to record.
    for (GFXDevice::Driver e : { GFXDevice::kDriverOpenGL, GFXDevice::kDriverDirect3D9, GFXDevice::kDriverNULL })
    {
        d.SetDriver(e);
        EXPECT_FALSE(d.PreloadShadersFromPackFile(&oPak));
    }
    EXPECT_TRUE(aMessages.empty());
    EXPECT_TRUE(b1.aCalls.empty() && b4.aCalls.empty());

    d.SetDriver(GFXDevice::kDriverDirect3D11);
    EXPECT_TRUE(d.PreloadShadersFromPackFile(&oPak));
    // Multisets compare the calls and the code without depending on the order in which the pack
    // hands out its entries, yet still notice a program created twice.
    std::multiset<std::string> oCalls(b5.aCalls.begin(), b5.aCalls.end());
    EXPECT_EQ(oCalls, (std::multiset<std::string>{ "CreateGenericVertexProgram 00000001000000a8", "CreateSpecialFragmentProgram 0000000000000005",
                                                    "CreateSpecialVertexProgram abcdef0123456789", "CreateGenericFragmentProgram 0000000000000100" }));
    std::multiset<std::string> oCode;
    for (const std::vector<uint8_t> &c : b5.aCodeSeen) oCode.emplace(c.begin(), c.end());
    EXPECT_EQ(oCode, (std::multiset<std::string>{ "code:G00000001000000a8V", "code:S0000000000000005F", "code:SABCDEF0123456789V", "code:G0000000000000100F" }));
    // The count of 5 is the four programs created plus the Q entry, which matches the name pattern
    // but has no kind to load. Times and sizes vary between runs, so only the start of each
    // message is compared.
    ASSERT_EQ(aMessages.size(), 3u);
    EXPECT_EQ(aMessages[0].rfind("Loaded 5 packed programs from p.stk in ", 0), 0u) << aMessages[0];
    EXPECT_EQ(aMessages[1].rfind("Memory used for programs: ", 0), 0u);
    EXPECT_EQ(aMessages[2].rfind("Time since engine startup: ", 0), 0u);

    // The driver is still Direct3D 11 here, so these string forms return false even where
    // preloading from an open pack succeeds.
    EXPECT_FALSE(d.PreloadShaders(String("x")));
    EXPECT_FALSE(d.PreloadShadersFromPackFile(String("a"), String("b")));
}
