#pragma once
// Base of the loopback test servers: listens on 127.0.0.1 (or the loopback address a server gives)
// at a port the system picks, accepts on its own thread and serves every connection on a thread of
// its own. Stop closes the listener and joins every thread; servers check IsStopping in each wait,
// which lasts at most kPollMilliseconds. Written on POSIX alone, with none of the engine's classes.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace VelmoTest {

class LoopbackListener
{
public:
    static constexpr int kPollMilliseconds = 20;
    static constexpr const char *kAddress = "127.0.0.1";       // where the helpers listen and dial unless given

    virtual        ~LoopbackListener( );                        // derived classes call Stop first
                    LoopbackListener( const LoopbackListener & ) = delete;
    LoopbackListener &operator=     ( const LoopbackListener & ) = delete;

    bool            Start           ( int iBacklog = 16 );     // false when no port could be bound
    void            Stop            ( );
    uint16_t        GetPort         ( ) const                   { return iPort; }
    const char     *GetAddress      ( ) const                   { return sAddress.c_str(); }
    bool            IsStopping      ( ) const                   { return bStop.load(); }
    uint32_t        GetConnectionCount( ) const                 { return iConnections.load(); }

    // Helpers for servers and tests
    // Each on the loopback address given ("127.0.0.N" or another of 127/8)
    static int      Listen          ( int iBacklog, uint16_t &iPort, const char *pAddress = kAddress ); // at a port the system picks, -1 on failure
    static int      ConnectTo       ( uint16_t iPort, int iTimeoutMilliseconds, const char *pAddress = kAddress ); // blocking client socket, -1 on failure
    static uint16_t FindRefusedPort ( const char *pAddress = kAddress ); // a port that nothing listens on there (bound, then closed)
    static void     Reset           ( int iSocket );            // close with a reset (linger 0)
    int             WaitReadable    ( int iSocket, int iMilliseconds ) const; // 1 readable, 0 not yet, -1 stopping or failed
    bool            SendAll         ( int iSocket, const void *p, size_t n ) const; // false when stopping or the peer is gone

protected:
    explicit        LoopbackListener( const char *pAddress = kAddress ) : sAddress(pAddress) { }
    virtual void    Serve           ( int iSocket ) = 0;        // owns the socket

private:
    void            AcceptLoop      ( );

    std::string     sAddress;
    int             iListener       = -1;
    uint16_t        iPort           = 0;
    std::atomic<bool> bStop         { false };
    std::atomic<uint32_t> iConnections { 0 };
    std::thread     oAcceptThread;
    std::mutex      oThreadsLock;
    std::vector<std::thread> aThreads;
};

} // namespace VelmoTest
