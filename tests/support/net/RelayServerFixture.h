#pragma once
// The relay fixture with the manager as a relay server on this program's loopback host 1 (a port
// free a moment ago), and version-2 test peers admitted to it the way a client is: hello, the id
// the server gives, then a join of "Default".

#include "EngineCore/Network/ServerTables.h"

#include "support/net/RelayManagerFixture.h"

namespace VelmoTest {

class RelayServerFixture : public RelayManagerFixture
{
protected:
    uint16_t iPort = 0;

    void SetUp( ) override
    {
        RelayManagerFixture::SetUp();
        Corvane::ClientCore::SetLocalAddressProvider(TestAddresses);
        Corvane::ClientCore::ZVBINRequest::SetListenAddress(ProgramLoopback::Address());
    }
    void TearDown( ) override
    {
        m->StartServer(-1);
        Corvane::ClientCore::ZVBINRequest::SetListenAddress(Corvane::EngineCore::Socket_Posix::kAddressAny);
        RelayManagerFixture::TearDown();
    }
    // This machine as the tests see it: a host name and no private address
    static int32_t TestAddresses( Corvane::EngineCore::String &sHostName, uint32_t *, uint32_t )
    {
        sHostName = Corvane::EngineCore::String("relay-test");
        return 0;
    }
    void StartServer( )
    {
        iPort = StartServerOnFreePort([&]( uint16_t i ) { m->StartServer(i); });
        ASSERT_NE(iPort, 0) << ::testing::PrintToString(ZvbinLogLines());
        ASSERT_TRUE(m->IsServer());
        ASSERT_TRUE(m->IsRunning());
        // Ready once its own user has joined its session through the loop-back, so that every row
        // starts from a connected session
        ASSERT_TRUE(WaitFor([&] { return n.GetServerTables().iSessionStatus == 2; }, [&] { m->Update(); }));
    }
    // What the connections' queues hold to send, each its own (shared copies apart)
    int64_t QueuesHold( )
    {
        int64_t n = 0;
        m->Lock();
        for (uint32_t i = 0; i < m->GetConnectionCount(); ++i) n += m->GetConnectionAt(i)->GetSendStorage();
        m->Unlock();
        return n;
    }
    static size_t CountOf( const RelayPeer &o, uint32_t iCode )
    {
        size_t n = 0;
        for (const RelayFrame &f : o.Received()) n += f.iTarget == iCode;
        return n;
    }
    static RelayBytes JoinPayload( uint32_t iGameID )
    {
        RelayBytes a;
        RelayCodec::PutU32(a, iGameID);
        RelayCodec::PutU32(a, 8);
        const char *p = "Default";
        a.insert(a.end(), p, p + 8);
        return a;
    }
    // A version-2 client's hello payload: its version and this game's id
    RelayBytes HelloPayload( )
    {
        RelayBytes a = { 2 };
        RelayCodec::PutU32(a, e.GetGameID());
        return a;
    }
    // A version-2 peer connects (from 127.0.0.1, or the loopback address given), says hello and
    // joins "Default" (each step within the hang bound, or the time given); the id the server gave
    // it, 0 when that failed
    uint32_t Admit( RelayPeer &oPeer, const char *pFrom = nullptr, int iMilliseconds = kHangMilliseconds )
    {
        using namespace RelayCodec;
        const int s = pFrom ? RelayPeer::ConnectLoopback(ProgramLoopback::Host(), iPort, pFrom) : RelayPeer::ConnectLoopback(iPort);
        if (s < 0) return 0;
        const uint16_t iLocalPort = Corvane::EngineCore::Socket_Posix::GetLocalPort(s);
        const size_t c = oPeer.Attach(s);
        if (!oPeer.SendRequest(c, kHello, 40, HelloPayload())) return 0;
        uint32_t iID = 0;
        WaitFor([&] { return iID != 0; }, [&] {
            m->Update();
            oPeer.Pump(3);
            for (const RelayFrame &f : oPeer.Received())
                if (f.iConnection == c && f.iTarget == uint32_t(kHello) && f.aPayload.size() >= 10) iID = GetU32(f.aPayload, 6);
        }, iMilliseconds);
        if (iID == 0)
        {
            std::printf("Admit: no answer to the hello of 127.0.0.1:%u within %d ms (%s)\n", unsigned(iLocalPort), iMilliseconds,
                        oPeer.GetConnection(c).bOpen ? "still open" : "closed");
            const std::string sPort = ":" + std::to_string(iLocalPort);
            for (const std::string &sLine : ZvbinLogLines())
                if (sLine.find(sPort) != std::string::npos) std::printf("  the relay said: %s\n", sLine.c_str());
            return 0;
        }
        if (!oPeer.SendRequest(c, kJoin, iID, JoinPayload(e.GetGameID()))) return 0;
        const bool bJoined = WaitFor([&] {
            if (e.GetPlayer(iID) == nullptr) return false;
            for (const RelayFrame &f : oPeer.Received()) if (f.iConnection == c && f.iTarget == uint32_t(kJoin)) return true;
            return false;
        }, [&] { m->Update(); oPeer.Pump(3); }, iMilliseconds);
        if (!bJoined) std::printf("Admit: user %u not joined within %d ms\n", iID, iMilliseconds);
        return bJoined ? iID : 0;
    }
};

} // namespace VelmoTest
