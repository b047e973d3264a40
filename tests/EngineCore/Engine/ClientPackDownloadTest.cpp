// A pack named by an HTTP address: the client downloads it through its cache from a server on
// 127.0.0.1, loads it with its further parts and runs the demo game headless through the exported
// interface. The cached copies hold the served bytes behind their headers.
#include "EngineCore/Cache/CacheEntry.h"
#include "EngineCore/Cache/CacheManager.h"
#include "EngineCore/Engine/ClientEngine.h"
#include "EngineCore/Engine/VLMClient.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "tools/lib/PakWriter.h"

#include "support/HangBound.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"
#include "support/net/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Corvane::EngineCore;
using Corvane::ClientCore::CacheFileEntry;
using Corvane::ClientCore::ClientEngine;
using Corvane::Tools::PakWriter;
using VelmoTest::LoopbackHttpServer;
using VelmoTest::TempTree;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> aLog;
void OnLine( int iCategory, const char *p ) { aLog.push_back(std::to_string(iCategory) + ":" + p); }

std::string ReadAll( const std::string &sPath )
{
    std::ifstream f(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Every "ZVC2" file below the folder: its path and the bytes behind its header
std::map<std::string, std::string> CachedFiles( const std::string &sFolder )
{
    std::map<std::string, std::string> a;
    std::error_code ec;
    for (const fs::directory_entry &d : fs::recursive_directory_iterator(sFolder, ec))
    {
        if (!d.is_regular_file()) continue;
        const std::string sPath = d.path().string(), sBytes = ReadAll(sPath);
        if (sBytes.compare(0, 4, "ZVC2") != 0) continue;
        CacheFileEntry e;
        if (!e.LoadCacheHeader(String(sPath.c_str())) || e.iDataOffset > sBytes.size()) continue;
        a[sPath] = sBytes.substr(e.iDataOffset);
    }
    return a;
}

} // namespace

TEST(ClientPackDownloadTest, APackNamedByAnAddressDownloadsWithItsPartsAndRuns)
{
    TempTree t;
    ScopedEnv oHome("HOME", t.AddFolder("home").c_str());
    ScopedEnv oData("XDG_DATA_HOME", t.AddFolder("home/.local/share").c_str());
    ScopedEnv oConfig("XDG_CONFIG_HOME", t.AddFolder("home/.config").c_str());
    ScopedEnv oCache("XDG_CACHE_HOME", t.AddFolder("home/.cache").c_str());
    ScopedEnv oTemp("TMPDIR", t.AddFolder("tmp").c_str());
    ScopedEnv oNull("VLM_GFX_NULL", "1");
    ScopedEnv oVideo("SDL_VIDEODRIVER", "offscreen");
    ScopedEnv oProxy("http_proxy", nullptr);
    ScopedEnv oProxy2("socks_proxy", nullptr);

    // The demo pack the build made with its tool (built once, not per run), and two further parts
    // holding one file each
    t.AddFolder("served");
    std::map<std::string, std::string> aServed { { "/Demo.zvk", ReadAll(VELMO_DEMO_PACK) } };
    ASSERT_FALSE(aServed["/Demo.zvk"].empty()) << VELMO_DEMO_PACK;
    for (const char *p : { "s01", "s02" })
    {
        PakWriter w;
        w.Add(std::string("Data/part-") + p + ".txt", std::string("part ") + p);
        const std::string sPath = t.Path(std::string("served/Demo.") + p);
        ASSERT_TRUE(w.Write(sPath, PakWriter::Options()));
        aServed["/Demo." + std::string(p)] = ReadAll(sPath);
    }

    // The main pack arrives last: the client loads only the parts that are complete by then
    LoopbackHttpServer oServer;
    for (const auto &f : aServed)
    {
        LoopbackHttpServer::Route r;
        r.sBody = f.second;
        if (f.first == "/Demo.zvk") r.oFaults.iDelayFirstByteMs = 1000;
        oServer.SetRoute(f.first, r);
    }
    ASSERT_TRUE(oServer.Start());
    const std::string sPack = oServer.GetURL("/Demo.zvk");

    char aOldFolder[4096];
    ASSERT_NE(::getcwd(aOldFolder, sizeof(aOldFolder)), nullptr);
    ASSERT_EQ(::chdir(t.AddFolder("current").c_str()), 0);
    aLog.clear();
    Log::SetMessageCallback(OnLine);
    Log::SetWarningCallback(OnLine);
    Log::SetErrorCallback(OnLine);
    ::testing::internal::CaptureStdout();

    ASSERT_TRUE(VLMClient_Init(t.AddFolder("work").c_str()));
    VLMClient_SetClientType(1);
    ClientEngine &e = *ClientEngine::GetInstance();
    ASSERT_NE(e.pCacheManager, nullptr);
    // The further parts are fetched into the cache under their addresses, as the pack names them
    for (const char *p : { "/Demo.s01", "/Demo.s02" })
    {
        const String sURL(oServer.GetURL(p).c_str());
        e.pCacheManager->AddFile(sURL, sURL, String(), String(), false, false);
    }
    VLMClient_LoadPack(sPack.c_str(), nullptr, nullptr);

    // Frames until the game runs, however slow the download on a loaded machine
    int iRunning = 0, iFrames = 0;
    const auto tEnd = VelmoTest::HangDeadline();
    while (iRunning < 3 && std::chrono::steady_clock::now() < tEnd)
    {
        if (VLMClient_RunOneFrame()) ++iRunning;
        ++iFrames;
        if (iRunning == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int32_t iState = e.iState;
    const bool bGame = e.pGame != nullptr && e.pGame->IsRunning();
    VLMClient_Stop();
    VLMClient_Shutdown();
    const std::string sPrinted = ::testing::internal::GetCapturedStdout();
    Log::SetMessageCallback(nullptr);
    Log::SetWarningCallback(nullptr);
    Log::SetErrorCallback(nullptr);
    ASSERT_EQ(::chdir(aOldFolder), 0);
    oServer.Stop();

    EXPECT_EQ(iRunning, 3) << iFrames << " frames";
    EXPECT_EQ(iState, ClientEngine::kStatePackRunning);
    EXPECT_TRUE(bGame);
    EXPECT_NE(sPrinted.find("Demo: started"), std::string::npos) << sPrinted;
    EXPECT_NE(sPrinted.find("Demo: tick 1"), std::string::npos) << sPrinted;

    // The pack and both parts were loaded from the cache folder (the engine writes paths with "\\")
    auto Has = [&]( const std::string &s ) { for (const std::string &l : aLog) if (l == s) return true; return false; };
    EXPECT_TRUE(Has("102:Loading " + sPack));
    EXPECT_TRUE(Has("102:" + sPack + " loaded"));
    int nParts = 0;
    for (const std::string &l : aLog)
        nParts += l.rfind("102:", 0) == 0 && l.find("work\\Cache\\") != std::string::npos && l.size() > 7 && l.compare(l.size() - 7, 7, " loaded") == 0;
    EXPECT_EQ(nParts, 2);
    for (const std::string &l : aLog) EXPECT_EQ(l.find("failed to load"), std::string::npos) << l;

    // Three cached copies in the client's cache folder, each equal to what was served
    const std::map<std::string, std::string> aCached = CachedFiles(t.Path("work"));
    ASSERT_EQ(aCached.size(), 3u);
    std::multiset<std::string> aWant, aGot;
    for (const auto &f : aServed) aWant.insert(f.second);
    for (const auto &f : aCached)
    {
        EXPECT_NE(f.first.find("/Cache/"), std::string::npos) << f.first;
        aGot.insert(f.second);
    }
    EXPECT_TRUE(aGot == aWant);
    // One request each: nothing fetched twice
    EXPECT_EQ(oServer.GetRecords().size(), 3u);
}
