// AI messages through the relay, one after another, beside a baseline doing the same hops on bare
// sockets:
// - RelayRoundTrip: 1,000 user messages from the engine's client (flushed message, relay thread,
//   update) through the relay test server on the loopback to an echoing peer and back to the client's
//   default user, one at a time; the main thread waits for each on the relay's received event and
//   takes it with one update;
// - BareClientRoundTrip: the same frames from a bare socket client through the same server and
//   echoing peer, waiting in poll (target: the relay at most 2 times this).
// Both check every message that comes back against the record the echo must give.
// The server and the echoing peer run on threads of their own while these run, as other processes
// would: no round trip waits out the other's poll time-out. process_cpu_us: the CPU time of every
// thread of the process (the relay thread, the server's and the peer's too) per message.
// The voice half, 16 frames a walk:
// - VoiceRelayToEight: 4 KiB voice frames of a distant sender handled by the relay server's
//   connection and forwarded to its 8 distant listeners, whose sockets the relay thread writes;
// - VoicePlainRelayBaseline: the same hand-off done plainly: the frames appended to 8 queues under a
//   mutex, and a sender thread, woken by a condition, writing each queue to its listener's socket
//   (target: the relay at most 3 times this).
// Both count the CPU time of every thread that does the work (cpu_us per walk: the walk's thread
// and the thread that writes the sockets, whose CPU clock is read across the walk and the sends),
// beside walk_cpu_us, the walking thread's share. The listeners' ends are read outside the timed
// part, and every byte they got is checked. (A copy in one thread against the relay's two threads
// would leave out the sends and the hand-off between cores, which the relay cannot avoid.)
#include "EngineCore/Engine/ClientEnvironment.h"
#include "EngineCore/HighLevel/AI/MessageManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/CommandBuffer.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/Network/NetworkManager.h"
#include "EngineCore/Network/Zvbin/ZVBINConnectionManager.h"
#include "EngineCore/Network/Zvbin/ZVBINRequest.h"
#include "Platform/Posix/Socket_Posix.h"

#include "support/net/ProgramLoopback.h"
#include "support/net/RelayBenchWorld.h"
#include "support/net/RelayPeer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using namespace VelmoTest;
using namespace VelmoTest::RelayCodec;

namespace {

constexpr uint32_t kCount = 1000;
constexpr uint32_t kEchoUser = 50;                                  // the distant user of the echoing peer

// A user message record (type 17) to a user: model "Mdl", handler "onTalk", one unsigned byte
RelayBytes MessageRecord( uint32_t iTarget )
{
    RelayBytes r(30);
    r[0] = uint8_t(r.size() - 2); r[1] = 0; r[2] = 17;
    std::memcpy(&r[3], &iTarget, 4);
    const uint32_t iModel = 4, iHandler = 7;
    std::memcpy(&r[7], &iModel, 4); std::memcpy(&r[11], "Mdl", 4);
    r[15] = 2;
    r[16] = 9; std::memcpy(&r[17], &iHandler, 4); std::memcpy(&r[21], "onTalk", 7);
    r[28] = 3; r[29] = 42;
    return r;
}

// The client, the relay test server and the echoing peer: every 'M' frame the peer gets goes back
// to the sender as a message to it
struct World : RelayBenchWorld
{
    World( )
    {
        Kernel &k = *Kernel::GetInstance();
        Game *g = oEnvironment.GetGame();
        pRelay->RefreshPlayerTable(&oEnvironment);
        oServer.SetGameID(oEnvironment.GetGameID());
        iPort = oServer.Listen();
        if (iPort <= 0) { bReady = false; return; }
        // The echoing peer is the server's first connection, user 50
        oEcho.Attach(RelayPeer::ConnectLoopback(uint16_t(iPort)));
        oServer.AcceptOne(2000);
        oServer.GetConnection(0).aUsers.push_back(kEchoUser);
        // The client connects and says hello: its default user takes the server's id
        pRelay->SetHost(String(ProgramLoopback::Host()), iPort);
        oServer.AcceptOne(3000);
        for (int i = 0; i < 2000 && g->GetDefaultPlayerID() == 0; ++i)
        {
            oServer.Pump(1);
            pRelay->Update();
        }
        iLocalUser = g->GetDefaultPlayerID();
        pRelay->RefreshPlayerTable(&oEnvironment);                  // the thread delivers to the new id
        oEnvironment.SetDistantPlayerScene(kEchoUser, 1);
        pRelay->RegisterUserConnection(pRelay->GetMessageConnection(), kEchoUser);
        k.GetNetworkInfos()->iCurrentSessionStatus = 2;             // as the session's join leaves it
        pMessages = g->GetMessageManager();
        const RelayBytes r = MessageRecord(kEchoUser);
        oRecord.AddData(uint32_t(r.size()), r.data());
        bReady = iLocalUser != 0 && pMessages != nullptr;
        // The bare client: the server's third connection, for user 51
        iBare = RelayPeer::ConnectLoopback(uint16_t(iPort));
        oServer.AcceptOne(2000);
        oServer.GetConnection(2).aUsers.push_back(51);
    }
    // The peer sends every message it got back to the sender
    void Echo( )
    {
        oEcho.Pump(1, oEcho.Received().size() + 1);
        for (; iEchoed < oEcho.Received().size(); ++iEchoed)
        {
            const RelayFrame &f = oEcho.Received()[iEchoed];
            if (f.cKind != 'M') continue;
            RelayBytes a = f.aPayload;
            std::memcpy(&a[3], &f.iSender, 4);
            oEcho.SendFrame(0, 'M', kEchoUser, f.iSender, a);
        }
    }
    MessageManager     *pMessages = nullptr;
    RelayPeer           oServer { RelayPeer::kServer, 2 };
    RelayPeer           oEcho { RelayPeer::kClient, 2 };
    size_t              iEchoed = 0;
    int                 iPort = -1;
    int                 iBare = -1;
    uint32_t            iLocalUser = 0;
    CommandBuffer       oRecord;
    bool                bReady = false;
};

// The server and the echoing peer pumped by their own threads for a benchmark's run
class PeerPumps
{
public:
    explicit PeerPumps( World &oWorld ) : w(oWorld)
    {
        oServer = std::thread([this] { while (!bStop.load()) w.oServer.Pump(1); });
        oEcho = std::thread([this] { while (!bStop.load()) w.Echo(); });
    }
    ~PeerPumps( )
    {
        bStop = true;
        oServer.join();
        oEcho.join();
    }
    PeerPumps( const PeerPumps & ) = delete;
    PeerPumps &operator=( const PeerPumps & ) = delete;

private:
    World              &w;
    std::atomic<bool>   bStop { false };
    std::thread         oServer, oEcho;
};

double ProcessCpuMicroseconds( )
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

World &TheWorld( )
{
    static World *p = new World();
    return *p;
}

bool ReadExactly( int s, uint8_t *p, size_t n )
{
    for (size_t i = 0; i < n; )
    {
        const ssize_t k = Socket_Posix::Receive(s, p + i, n - i);
        if (k <= 0) return false;
        i += size_t(k);
    }
    return true;
}

void RelayRoundTrip( benchmark::State &s )
{
    World &w = TheWorld();
    if (!w.bReady) { s.SkipWithError("relay not connected"); return; }
    const RelayBytes aExpected = MessageRecord(w.iLocalUser);
    uint32_t iBack = 0;
    bool bSame = true;
    PeerPumps oPumps(w);
    double dCpu = 0.0;
    for (auto _ : s)
    {
        iBack = 0;
        const double dCpu0 = ProcessCpuMicroseconds();
        for (uint32_t i = 0; i < kCount; ++i)
        {
            w.oRecord.SetReadCursorPosition(0);
            ClientEnvironment::DispatchFlushedMessage(w.oRecord, &w.oEnvironment);
            // Each frame as it comes back; bounded: a lost message ends the run
            const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            w.pRelay->Update();
            while (w.pMessages->GetAIMessageBufferSize() == 0 && std::chrono::steady_clock::now() < tEnd)
                if (w.pRelay->WaitForReceived(100000)) w.pRelay->Update();
            CommandBuffer &oBack = w.pMessages->GetAIMessageBuffer();
            if (oBack.GetDataSize() != aExpected.size()) break;
            bSame = bSame && std::memcmp(oBack.GetData(), aExpected.data(), aExpected.size()) == 0;
            oBack.Empty(false);
            ++iBack;
        }
        dCpu += ProcessCpuMicroseconds() - dCpu0;
    }
    if (iBack != kCount || !bSame) s.SkipWithError("a message did not come back as sent");
    s.counters["process_cpu_us"] = dCpu / double(s.iterations() * kCount);
    s.SetItemsProcessed(int64_t(s.iterations()) * kCount);
}

void BareClientRoundTrip( benchmark::State &s )
{
    World &w = TheWorld();
    if (!w.bReady || w.iBare < 0) { s.SkipWithError("relay not connected"); return; }
    const RelayBytes aOut = Frame("QXS5", 'M', 51, kEchoUser, MessageRecord(kEchoUser));
    const RelayBytes aExpected = Frame("QXS5", 'M', kEchoUser, 51, MessageRecord(51));
    uint8_t aIn[64];
    bool bOk = true, bSame = true;
    PeerPumps oPumps(w);
    double dCpu = 0.0;
    for (auto _ : s)
    {
        const double dCpu0 = ProcessCpuMicroseconds();
        for (uint32_t i = 0; i < kCount && bOk; ++i)
        {
            bOk = Socket_Posix::Send(w.iBare, aOut.data(), aOut.size()) == ssize_t(aOut.size());
            bool bBack = false;
            const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (bOk && !bBack && std::chrono::steady_clock::now() < tEnd)
                bBack = Socket_Posix::WaitReadable(w.iBare, 100) == 1 && Socket_Posix::GetPendingByteCount(w.iBare) >= int(aExpected.size());
            bOk = bOk && bBack && ReadExactly(w.iBare, aIn, aExpected.size());
            bSame = bSame && std::memcmp(aIn, aExpected.data(), aExpected.size()) == 0;
        }
        dCpu += ProcessCpuMicroseconds() - dCpu0;
    }
    if (!bOk || !bSame) s.SkipWithError("a message did not come back as sent");
    s.counters["process_cpu_us"] = dCpu / double(s.iterations() * kCount);
    s.SetItemsProcessed(int64_t(s.iterations()) * kCount);
}

constexpr uint32_t kVoiceBatch = 16;                                // frames in one walk
constexpr uint32_t kVoiceSender = 60;

RelayBytes VoiceFrameBytes( )
{
    RelayBytes a(4096);
    for (size_t i = 0; i < a.size(); ++i) a[i] = uint8_t(i * 7 + 1);
    return Frame("QXS5", 'N', kVoiceSender, 0, VoiceBlock(87586, a));  // mono, 22050 Hz
}

// Reads what the peers' ends hold until each got the frame n times (bounded), checking every byte;
// the relay thread sends them
bool DrainPeers( const int *pPeers, const RelayBytes &f, size_t n )
{
    static RelayBytes aExpected, aGot;
    if (aExpected.size() != n * f.size())
    {
        aExpected.clear();
        for (size_t i = 0; i < n; ++i) aExpected.insert(aExpected.end(), f.begin(), f.end());
    }
    aGot.resize(aExpected.size());
    for (int i = 0; i < 8; ++i)
    {
        size_t iGot = 0;
        const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (iGot < aGot.size() && std::chrono::steady_clock::now() < tEnd)
        {
            const ssize_t k = Socket_Posix::ReceiveNow(pPeers[i], aGot.data() + iGot, aGot.size() - iGot);
            if (k > 0) iGot += size_t(k);
            else std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        if (iGot != aGot.size() || std::memcmp(aGot.data(), aExpected.data(), aGot.size()) != 0) return false;
    }
    return true;
}

double ClockMicroseconds( clockid_t c )
{
    timespec t;
    clock_gettime(c, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// The CPU clock of this process's thread of that name (the kernel's clock of a thread id)
bool FindThreadClock( const char *pName, clockid_t &oClock )
{
    DIR *d = opendir("/proc/self/task");
    if (d == nullptr) return false;
    bool bFound = false;
    while (dirent *e = readdir(d))
    {
        std::ifstream f(std::string("/proc/self/task/") + e->d_name + "/comm");
        std::string sName;
        if (!std::getline(f, sName) || sName != pName) continue;
        const pid_t iThread = pid_t(std::stol(e->d_name));
        oClock = clockid_t((~unsigned(iThread) << 3) | 6u);          // per thread, scheduler time
        bFound = true;
        break;
    }
    closedir(d);
    return bFound;
}

// Socket pairs for 9 relayed connections (the sender's and 8 listeners'), the peer ends kept here
struct VoiceSockets
{
    int aNear[9] = { -1, -1, -1, -1, -1, -1, -1, -1, -1 };
    int aPeers[9] = { -1, -1, -1, -1, -1, -1, -1, -1, -1 };
    bool Open( )
    {
        for (int i = 0; i < 9; ++i)
        {
            int a[2];
            if (!Socket_Posix::CreatePair(a)) return false;
            aNear[i] = a[0];
            aPeers[i] = a[1];
        }
        return true;
    }
    void ClosePeers( )                                              { for (int s : aPeers) if (s != -1) Socket_Posix::Close(s); }
};

void VoiceRelayToEight( benchmark::State &s )
{
    World &w = TheWorld();
    if (!w.bReady) { s.SkipWithError("relay not set up"); return; }
    ZVBINConnectionManager &m = *w.pRelay;
    clockid_t oRelayClock;
    if (!FindThreadClock("Relay", oRelayClock)) { s.SkipWithError("no relay thread"); return; }
    Game *g = w.oEnvironment.GetGame();
    GamePlayer *pSender = g->CreatePlayer(kVoiceSender, 0, 0);
    if (pSender == nullptr) { s.SkipWithError("no sender"); return; }
    pSender->SetLocal(false);
    m.SetServer(true);
    // The sender's connection and the 8 listeners', each admitted by this server
    VoiceSockets oSockets;
    if (!oSockets.Open()) { oSockets.ClosePeers(); s.SkipWithError("no socket pair"); return; }
    ZVBINRequest *aConnections[9];
    for (int i = 0; i < 9; ++i)
    {
        aConnections[i] = Memory::New<ZVBINRequest>(&w.oNetwork, 1u, oSockets.aNear[i]);
        aConnections[i]->SetOpenedHere(false);                      // accepted by this server
        aConnections[i]->SetAdmitted(true);
        aConnections[i]->SetConnectionKind(ZVBINRequest::kKindMessageConnection);
        m.AddConnection(aConnections[i]);
        if (i == 0) m.RegisterUserConnection(aConnections[0], kVoiceSender);
        else
        {
            m.RegisterUserConnection(aConnections[i], 100 + uint32_t(i));
            pSender->AddUserToSoundDiffusionList(100 + uint32_t(i));
        }
    }
    const RelayBytes f = VoiceFrameBytes();
    ZVBINRequest &c = *aConnections[0];
    bool bOk = true;
    double dWalk = 0.0, dRelay = 0.0;
    for (auto _ : s)
    {
        s.PauseTiming();
        for (uint32_t i = 0; i < kVoiceBatch; ++i) c.GetVoiceFrames().AddData(uint32_t(f.size()), f.data());
        s.ResumeTiming();
        const double dRelay0 = ClockMicroseconds(oRelayClock), dWalk0 = ClockMicroseconds(CLOCK_THREAD_CPUTIME_ID);
        c.HandleVoiceFrames();
        dWalk += ClockMicroseconds(CLOCK_THREAD_CPUTIME_ID) - dWalk0;
        s.PauseTiming();
        // The relay thread's share: everything it did until the listeners had every byte
        bOk = bOk && c.GetVoiceFrames().GetDataSize() == 0 && DrainPeers(oSockets.aPeers + 1, f, kVoiceBatch);
        dRelay += ClockMicroseconds(oRelayClock) - dRelay0;
        s.ResumeTiming();
    }
    for (int i = 0; i < 9; ++i) aConnections[i]->SetClosed(true);
    m.Update();                                                     // frees them
    oSockets.ClosePeers();
    m.SetServer(false);
    const double n = double(s.iterations());
    s.counters["cpu_us"] = (dWalk + dRelay) / n;
    s.counters["walk_cpu_us"] = dWalk / n;
    if (!bOk) s.SkipWithError("a listener did not get every frame as sent");
    s.SetItemsProcessed(int64_t(s.iterations()) * kVoiceBatch);
    s.SetBytesProcessed(int64_t(s.iterations()) * kVoiceBatch * int64_t(f.size()) * 8);
}

// The plain hand-off: 8 queues under one mutex; a sender thread woken by a condition takes them
// all and writes each to its socket, waiting while a socket is full
class PlainVoiceRelay
{
public:
    explicit PlainVoiceRelay( const int *pSockets ) : aSockets(pSockets)  { oSender = std::thread([this] { Run(); }); }
    ~PlainVoiceRelay( )
    {
        { std::lock_guard<std::mutex> l(oLock); bStop = true; }
        oWake.notify_one();
        oSender.join();
    }
    PlainVoiceRelay( const PlainVoiceRelay & ) = delete;
    PlainVoiceRelay &operator=( const PlainVoiceRelay & ) = delete;
    void Queue( const uint8_t *p, size_t n )
    {
        {
            std::lock_guard<std::mutex> l(oLock);
            for (auto &q : aQueued) q.insert(q.end(), p, p + n);
            bWork = true;
        }
        oWake.notify_one();
    }
    clockid_t SenderClock( )
    {
        clockid_t c = CLOCK_THREAD_CPUTIME_ID;
        pthread_getcpuclockid(oSender.native_handle(), &c);
        return c;
    }
    bool Failed( ) const                                            { return bFailed.load(); }

private:
    void Run( )
    {
        std::unique_lock<std::mutex> l(oLock);
        for (;;)
        {
            oWake.wait(l, [this] { return bWork || bStop; });
            if (bStop) return;
            bWork = false;
            for (int i = 0; i < 8; ++i) aSending[i].swap(aQueued[i]);
            l.unlock();
            for (int i = 0; i < 8; ++i)
            {
                for (size_t iSent = 0; iSent < aSending[i].size(); )
                {
                    const ssize_t k = Socket_Posix::SendNow(aSockets[i], aSending[i].data() + iSent, aSending[i].size() - iSent);
                    if (k > 0) { iSent += size_t(k); continue; }
                    Socket_Posix::WaitEntry e;
                    e.iSocket = aSockets[i];
                    e.bWrite = true;
                    if (!Socket_Posix::IsWouldBlock(Socket_Posix::GetLastError()) || Socket_Posix::WaitReady(&e, 1, 1000000) <= 0)
                    {
                        bFailed = true;
                        break;
                    }
                }
                aSending[i].clear();
            }
            l.lock();
        }
    }

    const int              *aSockets;
    std::mutex              oLock;
    std::condition_variable oWake;
    std::vector<uint8_t>    aQueued[8], aSending[8];
    bool                    bWork = false, bStop = false;
    std::atomic<bool>       bFailed { false };
    std::thread             oSender;
};

void VoicePlainRelayBaseline( benchmark::State &s )
{
    const RelayBytes f = VoiceFrameBytes();
    RelayBytes aBatch;
    for (uint32_t i = 0; i < kVoiceBatch; ++i) aBatch.insert(aBatch.end(), f.begin(), f.end());
    VoiceSockets oSockets;
    if (!oSockets.Open()) { oSockets.ClosePeers(); s.SkipWithError("no socket pair"); return; }
    bool bOk = true;
    double dWalk = 0.0, dSender = 0.0;
    {
        PlainVoiceRelay oRelay(oSockets.aNear + 1);
        const clockid_t oSenderClock = oRelay.SenderClock();
        for (auto _ : s)
        {
            const double dSender0 = ClockMicroseconds(oSenderClock), dWalk0 = ClockMicroseconds(CLOCK_THREAD_CPUTIME_ID);
            oRelay.Queue(aBatch.data(), aBatch.size());
            dWalk += ClockMicroseconds(CLOCK_THREAD_CPUTIME_ID) - dWalk0;
            s.PauseTiming();
            bOk = bOk && DrainPeers(oSockets.aPeers + 1, f, kVoiceBatch);
            dSender += ClockMicroseconds(oSenderClock) - dSender0;
            s.ResumeTiming();
        }
        bOk = bOk && !oRelay.Failed();
    }
    for (int i = 0; i < 9; ++i) Socket_Posix::Close(oSockets.aNear[i]);
    oSockets.ClosePeers();
    const double n = double(s.iterations());
    s.counters["cpu_us"] = (dWalk + dSender) / n;
    s.counters["walk_cpu_us"] = dWalk / n;
    if (!bOk) s.SkipWithError("a listener did not get every frame as sent");
    s.SetItemsProcessed(int64_t(s.iterations()) * kVoiceBatch);
    s.SetBytesProcessed(int64_t(s.iterations()) * kVoiceBatch * int64_t(f.size()) * 8);
}

} // namespace

BENCHMARK(RelayRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BareClientRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(VoiceRelayToEight)->Unit(benchmark::kMicrosecond)->Iterations(500);
BENCHMARK(VoicePlainRelayBaseline)->Unit(benchmark::kMicrosecond)->Iterations(500);
BENCHMARK_MAIN();
