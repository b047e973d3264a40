// Failures after the player has started, through the player program itself, headless: a pack or a
// game that does not load ends the player with exit code 1 and one line on standard error; what a
// game misses (its AI model, a scene, a script) and a scene change that cannot be made are logged as
// warnings naming the resource and who asked for it, and the game runs on; a game that quits and
// SIGTERM end with 0. A pack named by a network address is downloaded, played, or its failure said.
#include "EngineCore/LowLevel/Core/String.h"
#include "tools/lib/DemoPack.h"
#include "tools/lib/PakWriter.h"

#include "support/ChildProgram.h"
#include "support/PackEntries.h"
#include "support/TempTree.h"
#include "support/net/LoopbackHttpServer.h"
#include "support/net/RefusedPort.h"
#include "support/net/SilentListener.h"
#include "support/net/TestCertificates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;
using Corvane::Tools::DemoPack;
using Corvane::Tools::PakWriter;
using VelmoTest::LoopbackHttpServer;
using VelmoTest::TempTree;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> Environment( const TempTree &t )
{
    return { "HOME=" + t.Path("home"), "SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null", "LP_NUM_THREADS=1", "VLM_GFX_NULL=1",
             "http_proxy=", "socks_proxy=" };
}

std::string ReadAll( const std::string &sPath )
{
    std::ifstream f(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

typedef std::map<std::string, std::string> Entries;                 // name -> bytes

bool WritePack( const Entries &m, const std::string &sPath )
{
    PakWriter w;
    for (const auto &e : m) w.Add(e.first, e.second);
    return w.Write(sPath, PakWriter::Options());
}

// The demo game built from its sources with some handler or state bodies written over
std::string BuildDemo( TempTree &t, const std::string &sName, const std::map<std::string, std::string> &aScripts )
{
    const std::string sSources = t.Path("sources-" + sName);
    fs::copy(VELMO_DEMO_SOURCES, sSources, fs::copy_options::recursive);
    for (const auto &s : aScripts)
        std::ofstream(sSources + "/" + DemoPack::kUserModelFolder + "/" + s.first, std::ios::binary) << s.second;
    DemoPack::Options o;
    o.sSources = sSources;
    o.sCompiler = VELMO_VLMLUAC;
    o.sWorkFolder = t.Path("authoring-" + sName);
    o.sOutput = t.Path("packs/" + sName + ".zvk");
    std::string sError;
    EXPECT_TRUE(DemoPack::Build(o, sError)) << sError;
    return o.sOutput;
}

// A run of the player on a pack: its exit code (with SIGTERM once the log holds sWaitFor, when
// given), its standard error and its log
struct Outcome
{
    int             iExit = -1;
    std::string     sErr, sLog, sOut;
};

Outcome Play( const std::string &sPack, const std::string &sWaitFor, double fSeconds = 90 )
{
    TempTree t;
    t.AddFolder("home");
    t.AddFile("run/VLMClient.cfg", "ShowLog=1\n");
    VelmoTest::ChildProgram p(VELMO_PLAYER_PROGRAM, t, t.Path("run"), { "-w=320", "-h=240", "-f=0", sPack }, Environment(t));
    Outcome r;
    if (!sWaitFor.empty())
    {
        EXPECT_TRUE(p.WaitForText(t, "run/VLMClient.log", sWaitFor, fSeconds)) << sWaitFor << "\n" << t.Read("run/VLMClient.log");
        p.Signal(SIGTERM);
    }
    r.iExit = p.Wait(fSeconds);
    r.sErr = t.Read("stderr.txt");
    r.sOut = t.Read("stdout.txt");
    r.sLog = t.Read("run/VLMClient.log");
    return r;
}

} // namespace

class VLMEngineFailuresTest : public ::testing::Test { };

// Each case: the pack, the exit code, the line on standard error (whole, or a line it holds for a
// game that runs on until SIGTERM), and a line of the log
TEST_F(VLMEngineFailuresTest, FailuresAfterTheStartSayWhat)
{
    TempTree t;
    t.AddFolder("packs");
    const Entries aDemo = VelmoTest::ReadPackEntries(VELMO_DEMO_PACK);
    ASSERT_TRUE(aDemo.count("Games/Demo.gam") && aDemo.count("Scenes/Demo.scn") && aDemo.count("Resources/AIModels/DemoUser.aim"));
    auto Without = [&]( const std::string &sName, const std::string &sEntry )
    {
        Entries m = aDemo;
        m.erase(sEntry);
        const std::string s = t.Path("packs/" + sName + ".zvk");
        EXPECT_TRUE(WritePack(m, s));
        return s;
    };
    const std::string sNoGame = Without("NoGame", "Games/Demo.gam");
    Entries aCut = aDemo;
    aCut["Games/Demo.gam"].resize(aCut["Games/Demo.gam"].size() - 3);
    const std::string sCut = t.Path("packs/Cut.zvk");
    ASSERT_TRUE(WritePack(aCut, sCut));

    // A pack without a game, launched by the game from a server of this tree
    LoopbackHttpServer oServer;
    LoopbackHttpServer::Route oNoGame;
    oNoGame.sBody = ReadAll(sNoGame);
    oServer.SetRoute("/NoGame.zvk", oNoGame);
    ASSERT_TRUE(oServer.Start());
    const std::string sLaunched = oServer.GetURL("/NoGame.zvk");

    struct Case { const char *pWhat; std::string sPack; int iExit; std::string sWaitFor, sErr, sLog; };
    const std::vector<Case> aCases = {
        { "no game file", sNoGame, 1, "",
          "VLMEngine: the pack \"file://" + sNoGame + "\" has no game file (no Games/*.gam in it)\n",
          "XXX Cannot load Application : the pack \"file://" + sNoGame + "\" has no game file (no Games/*.gam in it)\n" },
        { "game file cut short", sCut, 1, "",
          "VLMEngine: the game file \"Games/Demo.gam\" in the pack \"file://" + sCut + "\" is damaged or cut short\n",
          "Games/Demo.gam' is cut short or damaged: the game is not loaded\n" },
        { "launched pack fails to load", BuildDemo(t, "Launch", { { "onInit.lua", "system.launch(\"" + sLaunched + "\", \"\")\n" } }), 1, "",
          "VLMEngine: the pack \"" + sLaunched + "\" has no game file (no Games/*.gam in it)\n",
          "XXX Client stopped: the pack \"" + sLaunched + "\" has no game file (no Games/*.gam in it)\n" },
        { "AI model missing", Without("NoModel", "Resources/AIModels/DemoUser.aim"), 0,
          "Game 'Demo' runs the AI model 'DemoUser', which cannot be loaded\n", "", "" },
        // The event posted to the missing handler fails as a call of nothing
        { "handler script missing", Without("NoScript", "Resources/Scripts/DemoUser_Handler_onTick.lub"), 0,
          "AI model 'DemoUser': the script of handler 'onTick' is missing\n", "attempt to call a nil value\n", "" },
        { "scene missing", Without("NoScene", "Scenes/Demo.scn"), 0,
          "Cannot change current user scene to 'Demo': its file is missing or damaged (see above)\n",
          "Cannot change current user scene to 'Demo': its file is missing or damaged (see above)\n", "' of scene 'Demo'\n" },
        { "scene not listed", BuildDemo(t, "Arena", { { "onInit.lua", "print(\"Demo: started\")\napplication.setCurrentUserScene(\"Arena\")\n" } }), 0,
          "Cannot change current user scene to 'Arena': the game does not list it\n",
          "Cannot change current user scene to 'Arena': the game does not list it\n", "" },
        { "game quits", BuildDemo(t, "Quit", { { "onInit.lua", "print(\"Demo: started\")\napplication.quit()\n" } }), 0, "", "", "" },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pWhat);
        const Outcome r = Play(c.sPack, c.sWaitFor);
        EXPECT_EQ(r.iExit, c.iExit) << r.sErr << r.sLog;
        // A failure's line is all of standard error; a game that runs on may print more
        if (c.iExit != 0 || c.sErr.empty() || c.sWaitFor.empty()) { EXPECT_EQ(r.sErr, c.sErr); }
        else { EXPECT_NE(r.sErr.find(c.sErr), std::string::npos) << r.sErr; }
        if (!c.sWaitFor.empty()) { EXPECT_NE(r.sLog.find("!!! " + c.sWaitFor), std::string::npos) << r.sLog; }
        if (!c.sLog.empty()) { EXPECT_NE(r.sLog.find(c.sLog), std::string::npos) << r.sLog; }
        // The shell's own start-up lines are the log's
        EXPECT_EQ(r.sErr.find("Data Pack : "), std::string::npos) << r.sErr;
        EXPECT_NE(r.sLog.find("Data Pack : file://" + c.sPack + "\n"), std::string::npos);
    }
    oServer.Stop();
}

// A handler that fails every frame: its message, with the line of the user's file, on standard
// error and in the log once, then (past the interval) a count of its repeats; the game runs on and
// ends with SIGTERM and exit code 0
TEST_F(VLMEngineFailuresTest, AScriptErrorIsShownOnceThenCounted)
{
    TempTree t;
    t.AddFolder("packs");
    const std::string sPack = BuildDemo(t, "Broken", { { "Playing.onLoop.lua", "-- fails on its second line\nmissingFunction()\n" } });
    TempTree u;
    u.AddFolder("home");
    u.AddFile("run/VLMClient.cfg", "ShowLog=1\n");
    VelmoTest::ChildProgram p(VELMO_PLAYER_PROGRAM, u, u.Path("run"), { "-w=320", "-h=240", "-f=0", sPack }, Environment(u));
    const std::string sError = "): attempt to call global 'missingFunction' (a nil value)";
    ASSERT_TRUE(p.WaitForText(u, "stderr.txt", sError + "\n", 90)) << u.Read("stderr.txt") << u.Read("run/VLMClient.log");
    const std::string sFirst = u.Read("stderr.txt");
    const std::string sLine = sFirst.substr(0, sFirst.find(sError) + sError.size());
    EXPECT_EQ(sLine.rfind("[State] DemoUser.Playing_onLoop (line 2)", 0), 0u) << sLine;   // the line of the user's own file
    // Frames go on failing for a while
    ASSERT_TRUE(p.WaitForText(u, "stdout.txt", "Demo: state Playing\n", 60));
    EXPECT_EQ(p.Wait(1.0), -1);
    p.Signal(SIGTERM);
    EXPECT_EQ(p.Wait(60), 0);
    // Written once; any later line about it is a count
    for (const std::string &s : { u.Read("stderr.txt"), u.Read("run/VLMClient.log") })
    {
        size_t n = 0;
        for (size_t i = 0; (i = s.find(sLine, i)) != std::string::npos; i += sLine.size())
        {
            ++n;
            const size_t iEnd = s.find('\n', i);
            const std::string sRest = s.substr(i + sLine.size(), iEnd - i - sLine.size());
            if (n > 1) { EXPECT_EQ(sRest.rfind(" (", 0), 0u) << sRest; EXPECT_NE(sRest.find(" more times)"), std::string::npos) << sRest; }
            else { EXPECT_EQ(sRest, ""); }
        }
        EXPECT_GE(n, 1u);
    }
}

// A pack named by a network address is downloaded from a server of this tree and played; a
// download that fails ends the player with exit code 1 and its reason
TEST_F(VLMEngineFailuresTest, APackAtANetworkAddressIsDownloadedAndPlayed)
{
    LoopbackHttpServer oServer;
    LoopbackHttpServer::Route oGame;
    oGame.sBody = ReadAll(VELMO_DEMO_PACK);
    ASSERT_FALSE(oGame.sBody.empty());
    oServer.SetRoute("/Game.zvk", oGame);
    LoopbackHttpServer::Route oGone;
    oGone.iStatus = 404;
    oGone.sReason = "Not Found";
    oServer.SetRoute("/Gone.zvk", oGone);
    ASSERT_TRUE(oServer.Start());

    // The scheme in capitals is the same scheme (schemes are not case-sensitive); each run in a tree
    // of its own, whose output files hold nothing of the run before
    for (const std::string &sURL : { oServer.GetURL("/Game.zvk"), "HTTP" + oServer.GetURL("/Game.zvk").substr(4) })
    {
        SCOPED_TRACE(sURL);
        TempTree t;
        t.AddFolder("home");
        t.AddFile("run/VLMClient.cfg", "ShowLog=1\n");
        VelmoTest::ChildProgram p(VELMO_PLAYER_PROGRAM, t, t.Path("run"), { "-w=320", "-h=240", "-f=0", sURL }, Environment(t));
        ASSERT_TRUE(p.WaitForText(t, "stdout.txt", "Demo: state Playing\n", 90)) << t.Read("stderr.txt") << t.Read("run/VLMClient.log");
        p.Signal(SIGTERM);
        EXPECT_EQ(p.Wait(60), 0) << t.Read("stderr.txt");
        const std::string sLog = t.Read("run/VLMClient.log");
        EXPECT_NE(sLog.find("Packfile : " + sURL + " loaded from cache\n"), std::string::npos) << sLog;
        EXPECT_NE(sLog.find(sURL + " loaded\n"), std::string::npos) << sLog;
        EXPECT_EQ(t.Read("stdout.txt").rfind("Demo: started\n", 0), 0u);
    }
    const std::string sGone = oServer.GetURL("/Gone.zvk");
    {
        TempTree t;
        t.AddFolder("home");
        t.AddFile("run/VLMClient.cfg", "ShowLog=1\n");
        VelmoTest::ChildProgram p(VELMO_PLAYER_PROGRAM, t, t.Path("run"), { "-w=320", "-h=240", "-f=0", sGone }, Environment(t));
        EXPECT_EQ(p.Wait(90), 1) << t.Read("stderr.txt");
        const std::string sWhy = "the download of the pack \"" + sGone + "\" failed: the server answered with status 404 (Not Found)\n";
        const std::string sErr = t.Read("stderr.txt"), sLast = "VLMEngine: " + sWhy;
        EXPECT_EQ(sErr.substr(sErr.size() - std::min(sErr.size(), sLast.size())), sLast) << sErr;
        EXPECT_NE(t.Read("run/VLMClient.log").find("XXX Client stopped: " + sWhy), std::string::npos);
    }
    oServer.Stop();
}

// A pack address of a scheme that nothing downloads (ftp, a typing error, gopher, in any case) ends
// the player at once, before any window, with exit code 1 and one line that names the address and
// its scheme
TEST_F(VLMEngineFailuresTest, AnAddressOfAnotherSchemeEndsAtOnceAndSaysWhy)
{
    struct Case { std::string sURL, sScheme; } aCases[] = {
        { "ftp://host/Game.zvk",            "ftp" },
        { "htp://host/Game.zvk",            "htp" },
        { "gopher://host:70/1/Game.zvk",    "gopher" },
        { "FTP://host/Game.zvk",            "FTP" },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.sURL);
        TempTree t;
        t.AddFolder("home");
        t.AddFile("run/VLMClient.cfg", "ShowLog=1\n");
        const auto oStart = std::chrono::steady_clock::now();
        VelmoTest::ChildProgram p(VELMO_PLAYER_PROGRAM, t, t.Path("run"), { "-w=320", "-h=240", "-f=0", c.sURL }, Environment(t));
        EXPECT_EQ(p.Wait(90), 1) << t.Read("stderr.txt");
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - oStart).count(), 10.0);
        EXPECT_EQ(t.Read("stderr.txt"), "VLMEngine: cannot open the pack \"" + c.sURL + "\": its scheme \"" + c.sScheme
                                        + "\" is not supported (only http and https addresses can be downloaded)\n");
    }
}

// A download that fails says why on the player's one line, whatever the cause: the server's status,
// a refused connection, a host not found, a certificate not trusted, expired or for another name, a
// transfer cut short, a server that does not answer (over TLS too), a file past the cache's limit,
// a file that is no pack, an address no request can be made for. A download that never connected (a TLS handshake that never ended
// included) shows no progress; one that connected may, before its line. The log keeps its lines of
// fixed text and adds the address and the reason.
TEST_F(VLMEngineFailuresTest, ADownloadThatFailsSaysWhy)
{
    using VelmoTest::TestCertificates;
    const std::string sPack = ReadAll(VELMO_DEMO_PACK);
    ASSERT_GT(sPack.size(), 2000u);
    LoopbackHttpServer::Route oGone;
    oGone.iStatus = 404;
    oGone.sReason = "Not Found";
    LoopbackHttpServer::Route oGame;
    oGame.sBody = sPack;
    LoopbackHttpServer::Route oCut = oGame;
    oCut.oFaults.iTruncateBodyAt = 1000;
    LoopbackHttpServer::Route oSilent = oGame;
    oSilent.oFaults.iStallAfter = 0;
    LoopbackHttpServer::Route oHuge;                            // past the cache's limit of an entry: its head is enough
    oHuge.iGeneratedSize = (uint64_t(1) << 30) + 1;
    LoopbackHttpServer::Route oText;
    oText.sBody = "This is a page of text, not a game pack, though its name ends in .zvk.\n";
    const VelmoTest::SilentListener oNoHandshake;
    ASSERT_NE(oNoHandshake.GetPort(), 0);
    LoopbackHttpServer oPlain, oUntrusted(LoopbackHttpServer::kTLS, TestCertificates::kLocalhost),
                       oExpired(LoopbackHttpServer::kTLS, TestCertificates::kExpired), oOtherName(LoopbackHttpServer::kTLS, TestCertificates::kOtherName);
    oPlain.SetRoute("/Gone.zvk", oGone);
    oPlain.SetRoute("/Cut.zvk", oCut);
    oPlain.SetRoute("/Silent.zvk", oSilent);
    oPlain.SetRoute("/Huge.zvk", oHuge);
    oPlain.SetRoute("/Text.zvk", oText);
    for (LoopbackHttpServer *p : { &oPlain, &oUntrusted, &oExpired, &oOtherName })
    {
        p->SetRoute("/Game.zvk", oGame);
        ASSERT_TRUE(p->Start());
    }
    const VelmoTest::RefusedPort oRefused;
    ASSERT_NE(oRefused.GetPort(), 0);
    auto Secure = []( const LoopbackHttpServer &o ) { return "https://127.0.0.1:" + std::to_string(o.GetPort()) + "/Game.zvk"; };
    auto Where = []( uint16_t iPort ) { return "127.0.0.1:" + std::to_string(iPort); };
    // A label of more than 63 letters: the resolver refuses it without asking a name server
    const std::string sNoHost = std::string(70, 'a') + ".localhost";
    const std::string sAuthority = "SSL_CERT_FILE=" + TestCertificates::Get().GetAuthorityFile();

    struct Case
    {
        const char *pWhat; std::string sURL; bool bTrust; std::string sReason; std::string sLog; bool bConnects = false;
        bool bTransferLine = true;                              // the HTTP layer's line "address: reason" (else the cache's own)
    };
    const std::vector<Case> aCases = {
        { "status", oPlain.GetURL("/Gone.zvk"), false, "the server answered with status 404 (Not Found)", oPlain.GetURL("/Gone.zvk") + " failed\n", true },
        { "refused", "http://" + Where(oRefused.GetPort()) + "/Game.zvk", false, "the connection to " + Where(oRefused.GetPort()) + " was refused",
          "http://" + Where(oRefused.GetPort()) + "/Game.zvk timeout\n" },
        { "host not found", "http://" + sNoHost + "/Game.zvk", false, "the host \"" + sNoHost + "\" was not found (", "" },
        { "untrusted", Secure(oUntrusted), false, "the certificate of " + Where(oUntrusted.GetPort()) + " is not trusted (",
          "SSL connection : Certificate can't be verified (error code : " },
        { "expired", Secure(oExpired), true, "the certificate of " + Where(oExpired.GetPort()) + " has expired",
          "SSL connection : Certificate can't be verified (error code : 10).\n" },
        { "other name", Secure(oOtherName), true, "the certificate of " + Where(oOtherName.GetPort()) + " is for another name than \"127.0.0.1\"",
          "SSL connection : Certificate can't be verified (error code : 64).\n" },
        { "cut", oPlain.GetURL("/Cut.zvk"), false, "the transfer was cut after 1000 of " + std::to_string(sPack.size()) + " bytes",
          oPlain.GetURL("/Cut.zvk") + " failed\n", true },
        { "no answer", oPlain.GetURL("/Silent.zvk"), false, Where(oPlain.GetPort()) + " did not answer within 10 s",
          oPlain.GetURL("/Silent.zvk") + " timeout\n", true },
        // The handshake waits the socket time-out; the request never counted as connected
        { "no TLS answer", "https://" + Where(oNoHandshake.GetPort()) + "/Game.zvk", false,
          Where(oNoHandshake.GetPort()) + " did not answer within 5 s", "Failed to create SSL socket (SSL error code : " },
        { "too large", oPlain.GetURL("/Huge.zvk"), false, "the file is larger than the cache's limit of 1073741824 bytes",
          oPlain.GetURL("/Huge.zvk") + " exceeds the cache entry size limit of 1073741824 bytes\n", true, false },
        { "no pack", oPlain.GetURL("/Text.zvk"), false, "what arrived is not a valid pack (damaged or cut short)",
          "Packfile : " + oPlain.GetURL("/Text.zvk") + " failed to load from cache\n", true, false },
        // No request can be made for it: the player ends at once rather than wait for it
        { "bad port", "http://127.0.0.1:99999/Game.zvk", false, "the address names no host and port that can be reached", "" },
    };
    // Side by side: three of them last the request's time-out
    std::vector<Outcome> aOutcomes(aCases.size());
    std::vector<std::thread> aRuns;
    for (size_t i = 0; i < aCases.size(); ++i)
        aRuns.emplace_back([&, i]
        {
            TempTree t;
            t.AddFolder("home");
            t.AddFile("run/VLMClient.cfg", "ShowLog=1\n");
            std::vector<std::string> aEnvironment = Environment(t);
            if (aCases[i].bTrust) aEnvironment.push_back(sAuthority);
            VelmoTest::ChildProgram p(VELMO_PLAYER_PROGRAM, t, t.Path("run"), { "-w=320", "-h=240", "-f=0", aCases[i].sURL }, aEnvironment);
            aOutcomes[i].iExit = p.Wait(90);
            aOutcomes[i].sErr = t.Read("stderr.txt");
            aOutcomes[i].sLog = t.Read("run/VLMClient.log");
        });
    for (std::thread &o : aRuns) o.join();
    for (size_t i = 0; i < aCases.size(); ++i)
    {
        const Case &c = aCases[i];
        const Outcome &r = aOutcomes[i];
        SCOPED_TRACE(c.pWhat);
        EXPECT_EQ(r.iExit, 1) << r.sErr;
        // The failure's line ends standard error; before it, no progress for a download that never connected
        const std::string sLine = "VLMEngine: the download of the pack \"" + c.sURL + "\" failed: " + c.sReason;
        const size_t iLast = r.sErr.rfind('\n', r.sErr.size() >= 2 ? r.sErr.size() - 2 : 0);
        const std::string sLast = iLast == std::string::npos ? r.sErr : r.sErr.substr(iLast + 1);
        EXPECT_EQ(sLast.substr(0, sLine.size()), sLine) << r.sErr;
        const std::string sBefore = iLast == std::string::npos ? std::string() : r.sErr.substr(0, iLast + 1);
        if (!c.bConnects) { EXPECT_EQ(sBefore, ""); }
        for (size_t i = 0; i < sBefore.size(); i = sBefore.find('\n', i) + 1)
            EXPECT_EQ(sBefore.compare(i, 23 + c.sURL.size(), "VLMEngine: downloading " + c.sURL), 0) << r.sErr;
        // The log: its own line of fixed text, and the address with the reason
        if (!c.sLog.empty()) { EXPECT_NE(r.sLog.find(c.sLog), std::string::npos) << r.sLog; }
        if (c.bTransferLine) { EXPECT_NE(r.sLog.find(c.sURL + ": " + c.sReason), std::string::npos) << r.sLog; }
        EXPECT_NE(r.sLog.find("XXX Client stopped: " + sLine.substr(11)), std::string::npos) << r.sLog;
    }
    for (LoopbackHttpServer *p : { &oPlain, &oUntrusted, &oExpired, &oOtherName }) p->Stop();
}
