// system.install and system.getInstallationStatus through the script binding, with the client's
// real network and cache managers against a loopback server of this tree: an address as a user
// writes it (a blank in it) is requested escaped and installed; a line break in one sends no
// header of its making; an address refused all the same reads -1 after one warning naming it; one
// that no request can be made for reads failed at once.
#include "EngineCore/Cache/CacheEntry.h"
#include "EngineCore/Cache/CacheManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/Network/Http/HTTPConnectionManager.h"
#include "EngineCore/Network/NetworkManager.h"
#include "tools/lib/PakWriter.h"

#include "support/HangBound.h"
#include "support/ScopedEnv.h"
#include "support/ScriptWorld.h"
#include "support/TempTree.h"
#include "support/net/CacheClient.h"
#include "support/net/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using VelmoTest::LoopbackHttpServer;

namespace {

std::string PackBytes( )
{
    Corvane::Tools::PakWriter w;
    w.Add("data/blob.bin", std::string(5000, 'x'), Corvane::Tools::PakWriter::kRaw);
    const std::vector<uint8_t> a = w.Build(Corvane::Tools::PakWriter::Options());
    return std::string(a.begin(), a.end());
}

std::string ReadAll( const std::string &sPath )
{
    std::ifstream f(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Lines of a request without their ends
std::vector<std::string> RequestLines( const std::string &s )
{
    std::vector<std::string> a;
    for (size_t i = 0; i < s.size(); )
    {
        const size_t j = s.find("\r\n", i);
        a.push_back(s.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) break;
        i = j + 2;
    }
    return a;
}

class AIScriptAPI_SystemInstallTest : public ::testing::Test
{
protected:
    VelmoTest::TempTree t;
    ScopedEnv oData {"XDG_DATA_HOME", t.AddFolder("data").c_str()};
    std::unique_ptr<VelmoTest::ScriptWorld> w;
    std::unique_ptr<NetworkManager> pNetwork;
    std::unique_ptr<CacheManager> pCache;
    LoopbackHttpServer oServer;
    const std::string sPack = PackBytes();

    void SetUp( ) override
    {
        w = std::make_unique<VelmoTest::ScriptWorld>();
        Kernel &k = *Kernel::GetInstance();
        k.SetWorkPath(String(t.AddFolder("work").c_str()));
        VelmoTest::StartCacheClient(k, pNetwork, pCache);
        LoopbackHttpServer::Route o;
        o.sBody = sPack;
        oServer.SetRoute("/My%20Game.zvk", o);
        oServer.SetRoute("/x%0D%0AX-Injected:%201", o);
        ASSERT_TRUE(oServer.Start());
    }
    void TearDown( ) override
    {
        pCache.reset();
        pNetwork.reset();
        oServer.Stop();
        w.reset();
    }
    // The script's own reading of the status, frames of the network and file managers between
    // readings, until it is final
    std::string StatusUntilDone( const std::string &sLuaURL )
    {
        std::string s;
        for (const auto tEnd = VelmoTest::HangDeadline(); std::chrono::steady_clock::now() < tEnd; )
        {
            pNetwork->GetHTTPConnectionManager()->Update();
            Kernel::GetInstance()->pFileManager->Update();
            s = w->Call("return system.getInstallationStatus(" + sLuaURL + ")");
            if (s != "0" && s.rfind("0.", 0) != 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return s;
    }
    std::string URL( const std::string &sPath ) const { return oServer.GetURL(sPath); }
    // The server records a connection once it has ended
    std::vector<LoopbackHttpServer::Record> Records( size_t n ) const
    {
        std::vector<LoopbackHttpServer::Record> a;
        for (const auto tEnd = VelmoTest::HangDeadline(); (a = oServer.GetRecords()).size() < n && std::chrono::steady_clock::now() < tEnd; )
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return a;
    }
};

} // namespace

TEST_F(AIScriptAPI_SystemInstallTest, AnAddressWithABlankIsRequestedEscapedAndInstalled)
{
    const std::string sLua = "'" + URL("/My Game.zvk") + "'";
    EXPECT_EQ(w->Call("system.install(" + sLua + ")"), "");
    EXPECT_EQ(StatusUntilDone(sLua), "1");
    EXPECT_EQ(w->Call("return system.isInstalled(" + sLua + ")"), "true");
    const std::vector<LoopbackHttpServer::Record> a = Records(1);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(RequestLines(a[0].sRequest)[0], "GET /My%20Game.zvk HTTP/1.0");
    // The cache holds exactly the pack's bytes, and the pack opens from there
    const String sKey(URL("/My%20Game.zvk").c_str());
    CacheFileEntry *e = pCache->FindEntry(sKey);
    ASSERT_NE(e, nullptr);
    std::string sPath = e->sLocalPath.GetSafeBuffer();
    for (char &c : sPath) if (c == '\\') c = '/';
    const std::string sFile = ReadAll(sPath);
    ASSERT_GE(sFile.size(), size_t(e->iDataOffset));
    EXPECT_TRUE(sFile.substr(e->iDataOffset) == sPack) << sFile.size() << " bytes";
    EXPECT_EQ(pCache->GetFileStatus(sKey, true), 1.0f);
    EXPECT_TRUE(e->HasFlag(CacheFileEntry::kFlagPackLoaded));
    for (const std::string &s : w->TakeLog()) EXPECT_EQ(s.rfind("warning", 0), std::string::npos) << s;
}

TEST_F(AIScriptAPI_SystemInstallTest, AnAddressWithALineBreakSendsNoHeaderOfItsOwn)
{
    const std::string sLua = "'" + URL("/x\\r\\nX-Injected: 1") + "'";
    EXPECT_EQ(w->Call("system.install(" + sLua + ")"), "");
    EXPECT_EQ(StatusUntilDone(sLua), "1");
    const std::vector<LoopbackHttpServer::Record> a = Records(1);
    ASSERT_EQ(a.size(), 1u);
    const std::vector<std::string> aLines = RequestLines(a[0].sRequest);
    EXPECT_EQ(aLines[0], "GET /x%0D%0AX-Injected:%201 HTTP/1.0");
    for (size_t i = 1; i < aLines.size(); ++i)
    {
        EXPECT_NE(aLines[i].rfind("X-Injected", 0), 0u) << aLines[i];
        for (char c : aLines[i]) EXPECT_GE(uint8_t(c), 0x20u) << aLines[i];
    }
}

TEST_F(AIScriptAPI_SystemInstallTest, AnAddressRefusedAllTheSameReadsMinusOneAfterOneWarning)
{
    const std::string sURL = URL("/" + std::string(2100, 'a'));
    const std::string sLua = "'" + sURL + "'";
    w->TakeLog();
    EXPECT_EQ(w->Call("system.install(" + sLua + ")"), "");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w->Call("return system.getInstallationStatus(" + sLua + ")"), "-1");
    EXPECT_EQ(w->Call("return system.isInstalled(" + sLua + ")"), "false");
    const std::vector<std::string> aLog = w->TakeLog();
    ASSERT_EQ(aLog.size(), 1u);
    EXPECT_EQ(aLog[0], "warning 0 Pack '" + sURL + "' cannot be installed: it is longer than 2048 bytes");
    pNetwork->GetHTTPConnectionManager()->Update();
    EXPECT_EQ(pNetwork->GetHTTPConnectionManager()->GetQueuedCount(), 0u);
    EXPECT_TRUE(oServer.GetRecords().empty());
}

// A web address that no request can be made for (a port out of range, no host) reads failed at
// once, before any frame, and stays failed: the script never waits on a request that never began
TEST_F(AIScriptAPI_SystemInstallTest, AnAddressNoRequestCanBeMadeForReadsFailedAtOnce)
{
    for (const std::string &sURL : { std::string("http://127.0.0.1:99999/p.zvk"), std::string("http:///p.zvk") })
    {
        SCOPED_TRACE(sURL);
        const std::string sLua = "'" + sURL + "'";
        EXPECT_EQ(w->Call("system.install(" + sLua + ")"), "");
        EXPECT_EQ(w->Call("return system.getInstallationStatus(" + sLua + ")"), "-2");
        EXPECT_EQ(StatusUntilDone(sLua), "-2");
        EXPECT_EQ(w->Call("return system.isInstalled(" + sLua + ")"), "false");
        EXPECT_EQ(pNetwork->GetHTTPConnectionManager()->GetQueuedCount(), 0u);
    }
    EXPECT_TRUE(oServer.GetRecords().empty());
}
