#pragma once
// The relay fixture with its manager's thread in play: a clock the tests move, bounded waits that
// keep updating the manager, and loopback helpers (127/8 only). The thread is stopped before
// the game goes.

#include "EngineCore/LowLevel/Core/Timer.h"
#include "EngineCore/Network/Http/LocalMachineAddress.h"
#include "Platform/Posix/Socket_Posix.h"

#include "support/HangBound.h"
#include "support/net/RelayFixture.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace VelmoTest {

class RelayManagerFixture : public ZvbinFixture
{
protected:
    void TearDown( ) override
    {
        using namespace Corvane::EngineCore;
        m->SetHost(String(), -1);
        Timer::SetClock(nullptr);
        Corvane::ClientCore::SetLocalAddressProvider(nullptr);
        ZvbinFixture::TearDown();
    }
    // Every timer of the process reads the fake clock from now on
    static std::atomic<int64_t> &FakeClock( )
    {
        static std::atomic<int64_t> i { 0 };
        return i;
    }
    static int64_t ReadFakeClock( ) { return FakeClock().load(); }
    void UseFakeClock( )
    {
        FakeClock() = int64_t(std::chrono::steady_clock::now().time_since_epoch().count());
        Corvane::EngineCore::Timer::SetClock(ReadFakeClock);
    }
    void AdvanceClock( double fSeconds )
    {
        FakeClock() += int64_t(fSeconds * double(Corvane::EngineCore::Timer::iProcessorFrequency));
    }
    // At most iMilliseconds: the condition checked, then fStep (updates, pumps) and a 2 ms pause
    template <typename C, typename S> static bool WaitFor( C fCondition, S fStep, int iMilliseconds = kHangMilliseconds )
    {
        const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMilliseconds);
        while (std::chrono::steady_clock::now() < tEnd)
        {
            if (fCondition()) return true;
            fStep();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return fCondition();
    }
    // A second of the tests' clock passes for the relay thread, followed by two of its turns (so that
    // one turn watched its connections past it), or by its end; false when neither came
    bool PassRelaySecond( )
    {
        AdvanceClock(1.0);
        const uint64_t iTurn = m->GetSendTurn();
        return WaitFor([&] { return m->GetSendTurn() >= iTurn + 2 || !m->IsRunning(); }, [] { });
    }
    static uint32_t Address( const char *pDotted )
    {
        uint32_t a = 0;
        Corvane::EngineCore::Socket_Posix::ParseDottedAddress(pDotted, a);
        return a;
    }
};

// A host on a loopback address that takes every connection and closes it unanswered: there, but no
// relay server. It counts what it took.
class SilentHost
{
public:
               ~SilentHost      ( )                         { Close(); }
    bool        Listen          ( const char *pAddress, uint16_t iPort )
    {
        using Corvane::EngineCore::Socket_Posix;
        Close();
        uint32_t a = 0;
        return Socket_Posix::ParseDottedAddress(pAddress, a) && Socket_Posix::Listen(a, iPort, 16, 1, iSocket) == 0;
    }
    uint16_t    GetPort         ( ) const                   { return Corvane::EngineCore::Socket_Posix::GetLocalPort(iSocket); }
    void        Pump            ( )
    {
        using Corvane::EngineCore::Socket_Posix;
        if (iSocket == -1) return;
        for (int s, i = 0; i < 16 && (s = Socket_Posix::AcceptNow(iSocket)) != -1; ++i) { Socket_Posix::Close(s); ++iTaken; }
    }
    int         GetTaken        ( ) const                   { return iTaken; }
    void        Close           ( )
    {
        if (iSocket != -1) Corvane::EngineCore::Socket_Posix::Close(iSocket);
        iSocket = -1;
    }

private:
    int         iSocket         = -1;
    int         iTaken          = 0;
};

} // namespace VelmoTest
