/*
 * Tests that run the demo pack builder on copies of the demo folder and check what it leaves
 * behind. A good build is judged twice: by the entry names that the pack tool lists for the
 * finished pack, and by the pictures, sounds and font that stay in the work folder. A bad build
 * must return an error that begins with the right file and must leave no pack. Most tests call
 * DemoPack::Build in this process; one starts the vlmdemo program to check its exit code and
 * standard error. Each build gets a work folder of its own, since a folder that already holds
 * files is refused.
 */
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/ImageUtils.h"
#include "tools/lib/DemoPack.h"
#include "tools/lib/DemoScene.h"
#include "tools/lib/PakTool.h"
#include "support/ChildProgram.h"
#include "support/OggFixtures.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using Corvane::Tools::DemoPack;
using Corvane::Tools::PakTool;
namespace fs = std::filesystem;

namespace {

// The entry names of a pack, as the pack tool lists them (sorted)
std::vector<std::string> Entries( const std::string &sPack )
{
    // The arguments are kept as std::string objects because Run takes a char ** like main does:
    // s.data() gives writable pointers, which stay valid as long as aArgs is neither changed nor
    // destroyed.
    std::vector<std::string> aArgs = { "vlmpak", "list", sPack };
    std::vector<char *> aArgv;
    for (std::string &s : aArgs) aArgv.push_back(s.data());
    char *pOut = nullptr;
    size_t nOut = 0;
    // The tool runs inside this process and prints to a stream in memory. The same stream is
    // passed for both of its outputs, so error text lands in the same buffer and is filtered out
    // below.
    FILE *f = open_memstream(&pOut, &nOut);
    PakTool::Run(int(aArgv.size()), aArgv.data(), f, f);
    // pOut and nOut are only sure to be up to date after a flush or a close, so the stream is
    // closed before they are read. The buffer then belongs to the caller, hence the free once it
    // is copied.
    std::fclose(f);
    std::vector<std::string> a;
    std::string sText(pOut, nOut);
    std::free(pOut);
    // Walks the text one '\n' at a time; a last line without a line break would not be looked at.
    for (size_t i = 0, j; (j = sText.find('\n', i)) != std::string::npos; i = j + 1)
    {
        const std::string l = sText.substr(i, j - i);
        // The name is what follows the last space, and it counts as an entry only if it holds a
        // '/'. A line ending in " Games/Demo.gam" gives "Games/Demo.gam", while a heading or total
        // without a slash after its last space is dropped. A name with a space in it would be cut
        // to its last part.
        const size_t k = l.rfind(' ');
        if (k != std::string::npos && l.find('/', k) != std::string::npos) a.push_back(l.substr(k + 1));     // entry lines only
    }
    std::sort(a.begin(), a.end());
    return a;
}

} // namespace

// With bEmptyUserModel set, neither a source folder nor a compiler is given, and the build must
// still succeed. The list is compared whole, so one entry more than the game and its user model
// fails the test too.
TEST(DemoPackTest, EmptyUserModelNeedsNoSources)
{
    VelmoTest::TempTree t;
    DemoPack::Options o;
    o.bEmptyUserModel = true;
    o.sWorkFolder = t.Path("authoring");
    o.sOutput = t.Path("Empty.zvk");
    std::string sError;
    ASSERT_TRUE(DemoPack::Build(o, sError)) << sError;
    EXPECT_EQ(Entries(o.sOutput), (std::vector<std::string>{ "Games/Demo.gam", "Resources/AIModels/DemoUser.aim" }));
    // The build must not leave the engine's kernel initialized: the instance is shared by the
    // whole process, so a leftover state would reach the tests that run after this one.
    EXPECT_FALSE(Corvane::EngineCore::Kernel::GetInstance()->bInitialized);
}

// Every fault of the demo folder is an error naming the user's own file (and line), and leaves no pack
TEST(DemoPackTest, FailuresLeaveNoPack)
{
    VelmoTest::TempTree t;
    // pFile is relative to the copied source folder. A null pText removes that file, any other
    // text replaces it or creates it. pError is the start of the message that must follow the
    // folder's path, so it may stop before wording that the test does not fix.
    struct Case { const char *pLabel; const char *pFile; const char *pText; const char *pError; };
    const Case aCases[] = {
        // the compiler's line is the line of the user's file, not of the generated script
        { "syntax error",       "UserAI/onTick.lua",    "-- a comment\nif then\n",   "/UserAI/onTick.lua:2: " },
        // a block left open at the end is the user's, not the generated function's
        { "unclosed block",     "UserAI/onTick.lua",    "if nTick then\n  print(1)\n", "/UserAI/onTick.lua:2: 'end' expected (to close 'if' at line 1) near '<eof>'" },
        { "missing source",     "UserAI/onTick.lua",    nullptr,                    "/UserAI/model.txt:" },
        { "extra handler file", "UserAI/onExtra.lua",   "print(1)\n",               "/UserAI/onExtra.lua: a Lua file that " },
        { "missing manifest",   "UserAI/model.txt",     nullptr,                    "/UserAI/model.txt: missing" },
        { "bad type",           "UserAI/model.txt",     "model DemoUser\nvariable n integer\n", "/UserAI/model.txt:2: unknown type 'integer'" },
        { "bad HUD",            "HUD/DemoHUD.txt",      "# x\nelement a widget\n",  "/HUD/DemoHUD.txt:2: unknown component kind 'widget'" },
        { "HUD length",         "HUD/DemoHUD.txt",      "action drop\n  line <23><8,2>13<2,8>MyUser<2,9>onDropBox\n",
          "/HUD/DemoHUD.txt:2: argument 2 <2,8>: the length 8 does not match its value MyUser (6 characters): write <2,6>MyUser" },
        { "HUD event model",    "HUD/DemoHUD.txt",      "action drop\n  line <23><8,2>13<2,6>MyUser<2,9>onDropBox\n",
          "/HUD/DemoHUD.txt:2: argument 2 <2,6>MyUser: no AI model MyUser; the folder's AI model is DemoUser: write <2,8>DemoUser" },
        { "HUD event handler",  "HUD/DemoHUD.txt",      "action drop\n  line <23><8,2>13<2,8>DemoUser<2,9>onDropBax\n",
          "/HUD/DemoHUD.txt:2: argument 3 <2,9>onDropBax: the AI model DemoUser has no handler onDropBax; its handlers are onInit, " },
        { "unknown HUD file",   "HUD/DemoHUD.hud",      "x",                        "/HUD/DemoHUD.hud: unknown file" },
        { "unknown file",       "notes.txt",            "x",                        "/notes.txt: unknown file" },
    };
    // All cases share one tree, so the run number keeps their folders apart: sources0 with
    // authoring0, sources1 with authoring1. It is raised where the work folder is named, after
    // both names have used the same value.
    int iRun = 0;
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pLabel);
        const std::string sSources = t.Path("sources" + std::to_string(iRun));
        fs::copy(VELMO_DEMO_SOURCES, sSources, fs::copy_options::recursive);
        // The stream is a temporary, destroyed at the end of this statement. That closes and
        // flushes the file before Build reads it.
        if (c.pText) std::ofstream(sSources + "/" + c.pFile, std::ios::binary | std::ios::trunc) << c.pText;
        else fs::remove(sSources + "/" + c.pFile);
        DemoPack::Options o;
        o.sSources = sSources;
        o.sCompiler = VELMO_VLMLUAC;
        o.sWorkFolder = t.Path("authoring" + std::to_string(iRun++));
        o.sOutput = t.Path("Demo.zvk");
        std::string sError;
        EXPECT_FALSE(DemoPack::Build(o, sError));
        // rfind with position 0 can match only at the start, so this is a "starts with" test: the
        // message must open with the path of the copy that the user edited, not with one in the
        // work folder.
        EXPECT_EQ(sError.rfind(sSources + c.pError, 0), 0u) << sError;
        EXPECT_EQ(sError.find('\n'), std::string::npos) << sError; // that fault alone
        // The output path is the same for all cases, so a pack left by one of them would make the
        // later ones fail here as well.
        EXPECT_FALSE(fs::exists(o.sOutput));
        EXPECT_FALSE(Corvane::EngineCore::Kernel::GetInstance()->bInitialized);
    }

    // A work folder that already holds files, a missing compiler, an output that cannot be written
    DemoPack::Options o;
    // The empty user model needs no sources, which leaves the filled work folder as the one thing
    // wrong with this build.
    o.bEmptyUserModel = true;
    o.sWorkFolder = t.AddFolder("full");
    t.AddFile("full/keep.txt", "x");
    o.sOutput = t.Path("Demo.zvk");
    std::string sError;
    EXPECT_FALSE(DemoPack::Build(o, sError));
    // The refused build must not clear the folder either: the file that was there is still there.
    EXPECT_TRUE(t.Exists("full/keep.txt"));
    // A fresh work folder takes away the previous fault, so now the output, whose parent folders
    // do not exist, is what fails.
    o.sWorkFolder = t.Path("fresh");
    o.sOutput = t.Path("no/such/folder/Demo.zvk");
    EXPECT_FALSE(DemoPack::Build(o, sError));
    EXPECT_EQ(sError.rfind("cannot write ", 0), 0u) << sError;
    // The sources are an unchanged copy here, so the compiler path, which leads to no file, is the
    // only fault.
    fs::copy(VELMO_DEMO_SOURCES, t.Path("good"), fs::copy_options::recursive);
    DemoPack::Options p;
    p.sSources = t.Path("good");
    p.sCompiler = t.Path("no-compiler");
    p.sWorkFolder = t.Path("fresh2");
    p.sOutput = t.Path("Demo.zvk");
    EXPECT_FALSE(DemoPack::Build(p, sError));
    EXPECT_FALSE(fs::exists(p.sOutput));
}

// The vlmdemo program on a copy of the demo folder with faults that builds used to pass or blame
// on generated text: exit code 1, no pack, and standard error one line FILE:LINE: what, in the
// user's own file, naming what it found and what the folder offers
TEST(DemoPackTest, TheToolNamesEachFaultByTheUsersFileAndLine)
{
    struct Edit { const char *pFile, *pFind, *pReplace; };          // no pFind: the whole text; no pReplace: the file removed
    struct Case
    {
        const char *pLabel;
        std::vector<Edit> aEdits;
        const char *pFile, *pLineOf, *pWhat;                         // the fault: file, a text of its line, what
    };
    // Each case must end in one exact message. In the first, the model is renamed but the HUD
    // still sends to DemoUser; the advice is <2,6>MyUser because the length changes with the name,
    // from 8 characters to 6.
    const Case aCases[] = {
        { "the model renamed, the button's action not", { { "UserAI/model.txt", "model DemoUser", "model MyUser" } },
          "HUD/DemoHUD.txt", "line <23>", "argument 2 <2,8>DemoUser: no AI model DemoUser; the folder's AI model is MyUser: write <2,6>MyUser" },
        { "a model of the right length that the folder lacks", { { "HUD/DemoHUD.txt", "line <23><8,2>13<2,8>DemoUser", "line <23><8,2>13<2,8>OtherBot" } },
          "HUD/DemoHUD.txt", "line <23>", "argument 2 <2,8>OtherBot: no AI model OtherBot; the folder's AI model is DemoUser: write <2,8>DemoUser" },
        { "a handler that the model lacks", { { "HUD/DemoHUD.txt", "DemoUser<2,9>onDropBox", "DemoUser<2,9>onDropBax" } },
          "HUD/DemoHUD.txt", "line <23>", "argument 3 <2,9>onDropBax: the AI model DemoUser has no handler onDropBax; its handlers are onInit, "
          "onApplicationWillPause, onApplicationHasResumed, onApplicationWillQuit, onKeyboardKeyDown, onKeyboardKeyUp, onMouseMove, "
          "onJoypadStickMove, onHello, onTick, onDropBox and onBoxLanded" },
        { "an if left open at the end", { { "UserAI/onTick.lua", nullptr, "-- counts the ticks\nif nTick < 3 then\n    this.postEvent(0, \"onTick\", nTick + 1)\n" } },
          "UserAI/onTick.lua", "this.postEvent", "'end' expected (to close 'if' at line 2) near '<eof>'" },
        { "a handler added without its file", { { "UserAI/model.txt", "handler onBoxLanded nBox", "handler onBoxLanded nBox\nhandler onJump" } },
          "UserAI/model.txt", "handler onJump", "the handler 'onJump' has no body: onJump.lua is missing from this folder" },
    };
    int iRun = 0;
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pLabel);
        VelmoTest::TempTree t;
        const std::string sSources = t.Path("mygame" + std::to_string(iRun++));
        fs::copy(VELMO_DEMO_SOURCES, sSources, fs::copy_options::recursive);
        // Edits are applied in order and each reads the file again, so a second edit of one file
        // would work on the result of the first.
        for (const Edit &d : c.aEdits)
        {
            const std::string sFile = sSources + "/" + d.pFile;
            std::ifstream f(sFile, std::ios::binary);
            std::string sText((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            f.close();
            if (d.pReplace == nullptr) { ASSERT_TRUE(fs::remove(sFile)); continue; }
            // Only the first occurrence is replaced. Without pFind the position is 0 and the
            // length is the whole text, so pReplace becomes the new content.
            const size_t i = d.pFind ? sText.find(d.pFind) : 0;
            // If the demo folder no longer holds the text, the test stops here; otherwise it would
            // go on with a folder that lacks the intended fault.
            ASSERT_NE(i, std::string::npos) << d.pFind;
            sText.replace(i, d.pFind ? std::strlen(d.pFind) : sText.size(), d.pReplace);
            std::ofstream(sFile, std::ios::binary | std::ios::trunc) << sText;
        }
        // The line of the fault in the file as edited
        std::ifstream f(sSources + "/" + c.pFile, std::ios::binary);
        int iLine = 0, iFault = 0;
        for (std::string s; iFault == 0 && std::getline(f, s); )
        {
            ++iLine;
            if (s.find(c.pLineOf) != std::string::npos) iFault = iLine;
        }
        ASSERT_NE(iFault, 0) << c.pLineOf;

        VelmoTest::ChildProgram p(VELMO_VLMDEMO, t, t.Root(), { "--output", t.Path("MyGame.zvk"), "--sources", sSources, "--compiler", VELMO_VLMLUAC }, { });
        EXPECT_EQ(p.Wait(300), 1);
        // Standard error is compared whole, with its closing line break, so a second message or a
        // stray line from the compiler would fail the case.
        EXPECT_EQ(t.Read("stderr.txt"), sSources + "/" + c.pFile + ":" + std::to_string(iFault) + ": " + c.pWhat + "\n");
        EXPECT_FALSE(t.Exists("MyGame.zvk"));
    }
}

// Builds the full demo once, then checks the pack's entry names and the content of the files in
// the work folder. The size checks use ASSERT where later lines index into the data or depend on
// it.
TEST(DemoPackTest, TheSceneIsAuthoredFromGeneratedAssets)
{
    using Corvane::EngineCore::ImageUtils;
    VelmoTest::TempTree t;
    DemoPack::Options o;
    o.sSources = VELMO_DEMO_SOURCES;
    o.sCompiler = VELMO_VLMLUAC;
    o.sWorkFolder = t.Path("authoring");
    o.sOutput = t.Path("Demo.zvk");
    std::string sError;
    ASSERT_TRUE(DemoPack::Build(o, sError)) << sError;
    const std::vector<std::string> a = Entries(o.sOutput);
    for (const char *p : { "Scenes/Demo.scn", "Models/DemoCamera.mdo", "Games/Demo.gam", "Resources/AIModels/DemoUser.aim",
                           // the game's HUD, its font, sounds and the box it drops
                           "Resources/HUD/DemoHUD.hud", "Resources/Fonts/DemoFont.fnt", "Resources/Sounds/DemoHit.snd",
                           "Resources/Musics/DemoMusic.mus", "Resources/SoundBanks/DemoDropBox.snb", "Models/DemoDropBox.mdo",
                           "Resources/Meshes/DemoDropBox.msh",
                           "Resources/Textures/DemoChecker.tga", "Resources/Textures/DemoGradient.jpg", "Resources/Textures/DemoPane.tga",
                           "Resources/Textures/DemoSkyPosX.tga", "Resources/Textures/DemoSkyNegY.tga",
                           "Resources/Meshes/DemoGround.msh", "Resources/Meshes/DemoBox.msh", "Resources/Meshes/DemoSphere.msh",
                           "Resources/Meshes/DemoTorus.msh", "Resources/Materials/DemoLit.mat", "Resources/Materials/DemoGlass.mat",
                           "Resources/Materials/DemoGlow.mat", "Resources/Materials/DemoLeaf.mat",
                           // the terrain: its tree model, grass, and a map for the root and every chunk
                           "Models/DemoTree.mdo", "Resources/Meshes/DemoTree.msh", "Resources/Materials/DemoFoliage.mat",
                           "Resources/Textures/DemoGrass.tga", "Resources/Textures/DemoTerrainN0.dds",
                           "Resources/Textures/DemoTerrainC0.dds", "Resources/Textures/DemoTerrainC15.dds" })
        EXPECT_NE(std::find(a.begin(), a.end(), p), a.end()) << p;
    // The last four characters are compared, so a source script that slipped into the pack is
    // caught wherever it lies. A name of fewer than four characters would make substr throw.
    for (const std::string &s : a) EXPECT_NE(s.substr(s.size() - 4), ".lua") << s << ": byte code only";

    // The pictures read back through the engine's own decoders
    auto Read = [&]( const char *pName, uint32_t &w, uint32_t &h, uint32_t &n )
    {
        // Returns the decoded pixels, or an empty vector if the file is missing or cannot be
        // decoded, which the callers notice by the size. The width, height and bytes per pixel go
        // back through the reference parameters.
        std::ifstream f(o.sWorkFolder + "/Resources/Textures/" + pName, std::ios::binary);
        const std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        const auto *p = reinterpret_cast<const uint8_t *>(s.data());
        std::vector<uint8_t> aPixels;
        if (!ImageUtils::ReadHeaderInfosTGA(p, uint32_t(s.size()), w, h, n)) return aPixels;
        // The header has to be read first: it gives the size of the buffer that the decoder then
        // fills.
        aPixels.resize(size_t(w) * h * n);
        if (!ImageUtils::DecompressTGA(p, uint32_t(s.size()), w, h, aPixels.data())) aPixels.clear();
        return aPixels;
    };
    // These three are overwritten by each Read, and Pixel uses them by reference, so Pixel fits
    // only the picture that was read last.
    uint32_t w = 0, h = 0, n = 0;
    const std::vector<uint8_t> aSky = Read("DemoSkyPosX.tga", w, h, n);
    ASSERT_EQ(aSky.size(), size_t(32) * 32 * 3);
    // Up and down differ: a white bar along one edge of the face only
    const auto Pixel = [&]( const std::vector<uint8_t> &v, uint32_t x, uint32_t y ) { const uint8_t *p = &v[(size_t(y) * w + x) * n]; return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]; };
    // Column 5 is sampled in the first and the last row. The two checks together demand that
    // exactly one end is white, without fixing which, so they do not depend on the order of the
    // rows.
    const uint32_t iFirst = Pixel(aSky, 5, 0), iLast = Pixel(aSky, 5, 31);
    EXPECT_NE(iFirst, iLast);
    EXPECT_TRUE(iFirst == 0xFFFFFF || iLast == 0xFFFFFF);
    const std::vector<uint8_t> aPane = Read("DemoPane.tga", w, h, n);
    ASSERT_EQ(n, 4u);
    ASSERT_EQ(aPane.size(), size_t(32) * 32 * 4);
    // The index is (row * 32 + column) * 4, and + 3 picks the alpha byte: for pixel 16,16 that is
    // 528 * 4 + 3 = 2115. The three samples cover cut out, opaque and half transparent.
    EXPECT_EQ(aPane[(size_t(16) * 32 + 16) * 4 + 3], 0);            // the hole that alpha testing cuts out
    EXPECT_EQ(aPane[(size_t(1) * 32 + 1) * 4 + 3], 255);            // the frame
    EXPECT_EQ(aPane[(size_t(6) * 32 + 6) * 4 + 3], 128);            // the glass
    uint32_t jw = 0, jh = 0;
    EXPECT_TRUE(ImageUtils::ReadHeaderInfosJPG((o.sWorkFolder + "/Resources/Textures/DemoGradient.jpg").c_str(), jw, jh));
    EXPECT_EQ(jw, 64u);
    EXPECT_EQ(jh, 64u);

    // The sounds are Ogg Vorbis files that decode to the lengths drawn: 0.3 s and an 8 s loop
    for (const auto &[pFile, iFrames] : { std::pair<const char *, int64_t>{ "Sounds/DemoHit.snd", 6615 }, { "Musics/DemoMusic.mus", 176400 } })
    {
        SCOPED_TRACE(pFile);
        std::ifstream f(o.sWorkFolder + "/Resources/" + pFile, std::ios::binary);
        // Decoding goes through the vorbisfile helper, so the files are checked by a decoder other
        // than the code that wrote them.
        const VelmoTest::PlainDecoding d = VelmoTest::DecodeWithVorbisfile(std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>()));
        EXPECT_TRUE(d.bOpened);
        EXPECT_EQ(d.iChannels, 1);
        EXPECT_EQ(d.iRate, 22050);
        // The expected counts are seconds times rate: 0.3 * 22050 = 6615 and 8 * 22050 = 176400.
        // The tolerance of 64 frames is about 3 ms.
        EXPECT_NEAR(double(d.iFrames), double(iFrames), 64.0);        // the encoder may trim the last few
    }
    // The font keeps the TrueType file whole, behind its header, kind and page size
    std::ifstream oFont(o.sWorkFolder + "/Resources/Fonts/DemoFont.fnt", std::ios::binary), oTrueType(Corvane::Tools::DemoScene::kDefaultFontFile, std::ios::binary);
    const std::string sFont((std::istreambuf_iterator<char>(oFont)), std::istreambuf_iterator<char>());
    const std::string sTrueType((std::istreambuf_iterator<char>(oTrueType)), std::istreambuf_iterator<char>());
    // Without this, a font file that could not be opened would give an empty string, and the
    // comparison of the endings would pass without having compared anything.
    ASSERT_GT(sTrueType.size(), 1000u);
    // Strictly greater, since something must stand before the font data; it also keeps the
    // subtraction below from wrapping round.
    ASSERT_GT(sFont.size(), sTrueType.size());
    EXPECT_EQ(sFont.substr(sFont.size() - sTrueType.size()), sTrueType);
}
