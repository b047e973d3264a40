#pragma once
// Holds the relay manager's thread at the top of a turn (ZVBINConnectionManager::SetTurnHook),
// where it holds no connection, until let go; meanwhile it runs what the test hands it, on its own
// thread. One gate at a time in a process; every wait is bounded only against a hang.
//
//   RelayTurnGate oGate;
//   ASSERT_TRUE(oGate.Hold(*m));                    // the thread waits at the top of a turn
//   ASSERT_TRUE(oGate.Run([&] { ... }));            // on the relay thread, still held
//   oGate.Release();                                // the turn goes on

#include "EngineCore/Network/Zvbin/ZVBINConnectionManager.h"

#include "support/HangBound.h"

#include <condition_variable>
#include <functional>
#include <mutex>

namespace VelmoTest {

class RelayTurnGate
{
public:
                RelayTurnGate   ( )                         { Corvane::ClientCore::ZVBINConnectionManager::SetTurnHook(Hook); }
               ~RelayTurnGate   ( )
    {
        Release();
        Corvane::ClientCore::ZVBINConnectionManager::SetTurnHook(nullptr);
    }
                RelayTurnGate   ( const RelayTurnGate & ) = delete;
    RelayTurnGate &operator=    ( const RelayTurnGate & ) = delete;

    // The thread waits at the top of its next turn, woken for it (false when it did not come)
    bool        Hold            ( Corvane::ClientCore::ZVBINConnectionManager &m )
    {
        std::unique_lock<std::mutex> o(Lock());
        if (State() == kHeld) return true;
        State() = kAsked;
        m.WakeThread();
        return Changed().wait_for(o, kHangBound, [] { return State() == kHeld; });
    }
    // While held: f runs on the relay thread, and has run on return (false when the thread is not held)
    bool        Run             ( std::function<void( )> f )
    {
        std::unique_lock<std::mutex> o(Lock());
        if (State() != kHeld) return false;
        Job() = std::move(f);
        State() = kRunning;
        Changed().notify_all();
        return Changed().wait_for(o, kHangBound, [] { return State() == kHeld; });
    }
    // The held turn goes on (the thread has left the hook on return); nothing when not held
    void        Release         ( )
    {
        std::unique_lock<std::mutex> o(Lock());
        if (State() == kAsked) { State() = kFree; return; }
        if (State() != kHeld) return;
        State() = kReleased;
        Changed().notify_all();
        Changed().wait_for(o, kHangBound, [] { return State() == kFree; });
    }

private:
    enum { kFree, kAsked, kHeld, kRunning, kReleased };
    static std::mutex &Lock( )                      { static std::mutex o; return o; }
    static std::condition_variable &Changed( )      { static std::condition_variable o; return o; }
    static int &State( )                            { static int i = kFree; return i; }
    static std::function<void( )> &Job( )           { static std::function<void( )> f; return f; }
    static void Hook( )
    {
        std::unique_lock<std::mutex> o(Lock());
        if (State() != kAsked) return;
        State() = kHeld;
        Changed().notify_all();
        while (Changed().wait_for(o, kHangBound, [] { return State() == kRunning || State() == kReleased; }) && State() == kRunning)
        {
            std::function<void( )> f = std::move(Job());
            o.unlock();
            f();
            o.lock();
            State() = kHeld;
            Changed().notify_all();
        }
        State() = kFree;
        Changed().notify_all();
    }
};

} // namespace VelmoTest
