// The relay manager's LAN scan: which neighbours it probes, in what order, where it stops, and the
// server it records. This machine is always given an address of this program's loopback range
// (or, where the probe is replaced, an address whose neighbours are never contacted), so that no
// probe leaves the range and no other program's scan finds its servers.
#include "EngineCore/Network/Zvbin/ZVBINConnectionManager.h"

#include "support/net/RelayManagerFixture.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using namespace VelmoTest;
using namespace VelmoTest::RelayCodec;

namespace {

// This machine's address, as the provider gives it to the scan (network order)
std::atomic<uint32_t> iMachineAddress { 0 };
int32_t MachineAddress( String &sHostName, uint32_t *p, uint32_t n )
{
    sHostName = String("relay-test");
    if (n == 0) return 0;
    p[0] = iMachineAddress.load();
    return 1;
}

// The probe replaced: candidates recorded, every one found or none
std::mutex oProbeLock;
std::vector<uint32_t> aProbed;
std::atomic<bool> bProbeFinds { false };
bool RecordProbe( uint32_t iAddress, uint16_t )
{
    std::lock_guard<std::mutex> l(oProbeLock);
    aProbed.push_back(iAddress);
    return bProbeFinds.load();
}
void ClearProbed( )
{
    std::lock_guard<std::mutex> l(oProbeLock);
    aProbed.clear();
}
std::vector<uint32_t> Probed( )
{
    std::lock_guard<std::mutex> l(oProbeLock);
    return aProbed;
}

class ZVBINConnectionManagerScanTest : public RelayManagerFixture
{
protected:
    void SetUp( ) override
    {
        RelayManagerFixture::SetUp();
        iMachineAddress = ProgramLoopback::Address();
        SetLocalAddressProvider(MachineAddress);
        n.SetSocketTimeout(1);
        ClearProbed();
    }
    void TearDown( ) override
    {
        ZVBINConnectionManager::SetScanProbe(nullptr);
        RelayManagerFixture::TearDown();
    }
    // A pending search on the port; true once the scan ended (status 3), stepping meanwhile
    template <typename S> bool Scan( uint16_t iPort, S fStep, int iMilliseconds )
    {
        n.GetServerTables().iNetworkStatus = 1;
        m->StartServerScan(iPort);
        return WaitFor([&] { return n.GetServerTables().iNetworkStatus == 3; }, [&] { fStep(); m->Update(); }, iMilliseconds);
    }
    const ServerInfos *Found( const char *pDotted )
    {
        return n.GetServerTables().aServers.Get(ServerTables::GetKey(String(pDotted)));
    }
};

// The relay test server on host 5 and hosts that are there but silent on 1 to 4 and 6, all on one
// port: hosts 1 to 5 are probed in order, the server is found, nothing after it is probed
TEST_F(ZVBINConnectionManagerScanTest, ServerOnHostFiveIsFoundAfterProbingTheHostsBeforeIt)
{
    const char *const pServer = ProgramLoopback::Host(5);
    const char *aSilent[] = { ProgramLoopback::Host(1), ProgramLoopback::Host(2), ProgramLoopback::Host(3), ProgramLoopback::Host(4),
                              ProgramLoopback::Host(6) };
    SilentHost aHosts[5];
    RelayPeer oServer(RelayPeer::kServer, 2);
    int iPort = -1;
    for (int iTry = 0; iTry < 8 && iPort <= 0; ++iTry)
    {
        iPort = oServer.Listen(pServer, 0);
        for (int i = 0; i < 5 && iPort > 0; ++i)
            if (!aHosts[i].Listen(aSilent[i], uint16_t(iPort))) iPort = -1;    // taken there: another port
    }
    ASSERT_GT(iPort, 0);
    const bool bEnded = Scan(uint16_t(iPort), [&] {
        for (SilentHost &h : aHosts) h.Pump();
        oServer.AcceptOne(1);
        oServer.Pump(2);
    }, 8000);
    ASSERT_TRUE(bEnded);
    const ServerInfos *p = Found(pServer);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p->sName.GetSafeBuffer()), pServer);
    EXPECT_EQ(std::string(p->sHost.GetSafeBuffer()), pServer);
    EXPECT_EQ(p->iPort, iPort);
    EXPECT_EQ(n.GetServerTables().aServers.GetCount(), 1u);
    EXPECT_FALSE(m->IsScanning());
    ASSERT_FALSE(oServer.Received().empty());
    EXPECT_EQ(oServer.Received()[0].iTarget, uint32_t(kPing));     // the probe asked with a ping
    // The silent hosts before it were reached; the one after it never
    for (int i = 0; i < 5; ++i) aHosts[i].Pump();
    for (int i = 0; i < 4; ++i) EXPECT_GE(aHosts[i].GetTaken(), 1) << aSilent[i];
    EXPECT_EQ(aHosts[4].GetTaken(), 0);
    // The scripts' table gets it at the network manager's next frame
    n.Update();
    EXPECT_EQ(k.GetNetworkInfos()->iStatus, 3u);
    ASSERT_NE(k.GetNetworkInfos()->aServers.Get(ServerTables::GetKey(String(pServer))), nullptr);
}

// Host 127 of the range is a candidate like any other: the relay test server there is found after
// the hosts before it refused the probe
TEST_F(ZVBINConnectionManagerScanTest, ServerOnHost127IsFound)
{
    RelayPeer oServer(RelayPeer::kServer, 2);
    const int iPort = oServer.Listen(ProgramLoopback::Host(127), 0);
    ASSERT_GT(iPort, 0);
    ASSERT_TRUE(Scan(uint16_t(iPort), [&] { oServer.AcceptOne(1); oServer.Pump(2); }, 20000));
    const ServerInfos *p = Found(ProgramLoopback::Host(127));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->iPort, iPort);
    EXPECT_EQ(n.GetServerTables().aServers.GetCount(), 1u);
}

// Nobody answers: the candidates are hosts 1 to 246 of this machine's /24 in order, each once (.127
// too); then the scan ends with status 3 and no server
TEST_F(ZVBINConnectionManagerScanTest, WithNoServerHostsOneTo246AreProbedInOrderThenTheScanEnds)
{
    ZVBINConnectionManager::SetScanProbe(RecordProbe);
    bProbeFinds = false;
    iMachineAddress = ProgramLoopback::Address();
    ASSERT_TRUE(Scan(4000, [] { }, 8000));
    std::vector<std::string> aExpected, aGot;
    for (uint32_t h = 1; h <= 246; ++h) aExpected.push_back(ProgramLoopback::Host(h));
    for (uint32_t a : Probed()) aGot.push_back(Socket_Posix::FormatAddress(a).GetSafeBuffer());
    EXPECT_EQ(aGot, aExpected);
    EXPECT_EQ(n.GetServerTables().aServers.GetCount(), 0u);
    EXPECT_FALSE(m->IsScanning());
}

// Only 10/8, 172.16/12, 192.168/16 and 127/8 are scanned: inside, the first candidate is host 1 of
// this machine's /24 (found here, which ends the scan); outside, a step probes nothing
TEST_F(ZVBINConnectionManagerScanTest, OnlyPrivateAndLoopbackNeighboursAreProbed)
{
    ZVBINConnectionManager::SetScanProbe(RecordProbe);
    const struct { const char *pMachine; const char *pFirst; } aInside[] = {
        { "10.20.30.40", "10.20.30.1" }, { "172.16.0.9", "172.16.0.1" }, { "172.31.255.200", "172.31.255.1" },
        { "192.168.4.77", "192.168.4.1" }, { "127.3.2.200", "127.3.2.1" },
    };
    bProbeFinds = true;
    for (const auto &c : aInside)
    {
        ClearProbed();
        n.GetServerTables().aServers.RemoveAll();
        iMachineAddress = Address(c.pMachine);
        ASSERT_TRUE(Scan(4000, [] { }, 3000)) << c.pMachine;
        const std::vector<uint32_t> a = Probed();
        ASSERT_EQ(a.size(), 1u) << c.pMachine;
        EXPECT_EQ(std::string(Socket_Posix::FormatAddress(a[0]).GetSafeBuffer()), c.pFirst);
        const ServerInfos *p = Found(c.pFirst);
        ASSERT_NE(p, nullptr) << c.pMachine;
        EXPECT_EQ(p->iPort, 4000);
    }
    // Outside: for 60 steps the machine's address changes at every step among the neighbours of
    // the ranges, then it is this program's host 1: nothing is probed before, yet the host numbers
    // went on (a provider call per step), so the first probe is host 61
    const char *aOutside[] = { "11.0.0.1", "9.255.255.254", "172.15.255.9", "172.32.0.1", "192.167.255.1",
                               "192.169.0.1", "128.0.0.1", "126.255.255.1" };
    static std::vector<uint32_t> aCycle;
    aCycle.clear();
    for (const char *s : aOutside) aCycle.push_back(Address(s));
    static std::atomic<uint32_t> iStep;
    iStep = 0;
    SetLocalAddressProvider([]( String &sHostName, uint32_t *p, uint32_t n ) -> int32_t {
        sHostName = String("relay-test");
        if (n == 0) return 0;
        const uint32_t i = iStep++;
        p[0] = i < 60 ? aCycle[i % aCycle.size()] : ProgramLoopback::Address();
        return 1;
    });
    ClearProbed();
    n.GetServerTables().aServers.RemoveAll();
    ASSERT_TRUE(Scan(4000, [] { }, 3000));
    const std::vector<uint32_t> a = Probed();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(std::string(Socket_Posix::FormatAddress(a[0]).GetSafeBuffer()), ProgramLoopback::Host(61));
    EXPECT_EQ(iStep.load(), 61u);
    EXPECT_NE(Found(ProgramLoopback::Host(61)), nullptr);
    EXPECT_FALSE(m->IsScanning());
}

} // namespace
