#pragma once
// POSIX side of the network calls: blocking IPv4 TCP sockets with send and receive time-outs,
// writes that never raise SIGPIPE, name look-ups that are safe on several threads, and the
// machine's interface addresses. Addresses travel as 32-bit values in network byte order and
// ports in host order; a socket is a descriptor, -1 for none.

#include "EngineCore/LowLevel/Core/String.h"

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace Corvane { namespace EngineCore {

class Socket_Posix
{
public:
    struct WaitEntry                                            // one socket of WaitReady
    {
        int         iSocket     = -1;
        bool        bRead       = false;                        // asked
        bool        bWrite      = false;
        bool        bReadable   = false;                        // answered: bytes, a close, a reset or an error to read
        bool        bWritable   = false;
        bool        bInvalid    = false;                        // not an open descriptor
    };
    static constexpr uint32_t kAddressNone = 0xFFFFFFFFu;      // "255.255.255.255", never a usable target
    struct Slice                                                // one piece of a gathered send
    {
        const void *p           = nullptr;
        size_t      n           = 0;
    };
    static constexpr uint32_t kMaxSlices = 64;                 // pieces one gathered send takes at most

    // Sockets
    static int          CreateTCPSocket         ( uint32_t iTimeoutSeconds ); // TCP_NODELAY, send/receive time-outs; -1 on failure
    static bool         Connect                 ( int iSocket, uint32_t iAddress, uint16_t iPort ); // blocks at most the send time-out
    static void         Close                   ( int iSocket );    // shutdown both ways, then close; no lingering
    static ssize_t      Send                    ( int iSocket, const void *p, size_t n ); // MSG_NOSIGNAL; -1 on failure
    static ssize_t      SendNow                 ( int iSocket, const void *p, size_t n ); // Send that never waits: -1 and would-block when full
    static ssize_t      SendSlicesNow           ( int iSocket, const Slice *p, uint32_t n ); // the pieces in order as one SendNow (at most kMaxSlices)
    static ssize_t      Receive                 ( int iSocket, void *p, size_t n );       // 0 when the peer closed; -1 on failure
    static ssize_t      ReceiveNow              ( int iSocket, void *p, size_t n );       // never waits: -1 and would-block when nothing came
    static ssize_t      PeekNow                 ( int iSocket, void *p, size_t n );       // ReceiveNow leaving the bytes queued: 0 closed, -1 would-block or failed
    static int          GetPendingByteCount     ( int iSocket );    // FIONREAD; -1 on failure
    // The peer closed its side or the connection broke (what it sent before may still wait
    // unread); true too when the socket cannot be asked
    static bool         HasPeerHungUp           ( int iSocket );
    static bool         SetSendBufferSize       ( int iSocket, uint32_t n );    // SO_SNDBUF: what the system holds unsent, at most (it doubles n)
    static int          WaitReadable            ( int iSocket, uint32_t iMilliseconds ); // 1 readable or closed, 0 time-out, -1 failure
    // Waits up to iMicroseconds for any of n sockets (any descriptor value); the count ready, 0 at
    // the time-out, -1 on failure
    static int          WaitReady               ( WaitEntry *p, uint32_t n, uint32_t iMicroseconds );
    static bool         CreatePair              ( int aSockets[2] );// a connected local stream pair (tests, fuzzing)
    // A listening socket with SO_REUSEADDR and the options of CreateTCPSocket, bound to the address
    // (kAddressAny for every local address). 0 and the socket on success; else the failing stage
    // (1 create, 2 SO_REUSEADDR, 3 bind, 4 listen) with errno kept, and no socket
    static constexpr uint32_t kAddressAny = 0;
    static int          Listen                  ( uint32_t iAddress, uint16_t iPort, int iBacklog, uint32_t iTimeoutSeconds, int &iSocketOut );
    static int          AcceptNow               ( int iListener );  // a waiting connection, -1 for none
    static uint16_t     GetLocalPort            ( int iSocket );    // 0 on failure
    static uint32_t     GetPeerAddress          ( int iSocket );    // the connected peer's IPv4 address; 0 for none or another family
    static uint16_t     GetPeerPort             ( int iSocket );    // the connected peer's port; 0 for none or another family

    // Errors of the calling thread's last call
    static int          GetLastError            ( );                // errno
    static bool         IsWouldBlock            ( int iError );     // EAGAIN, EWOULDBLOCK, EINPROGRESS
    static bool         IsRefused               ( int iError );     // ECONNREFUSED: nothing listens there
    static bool         IsTimedOut              ( int iError );     // a connect or transfer that ran out of time
    static bool         IsReset                 ( int iError );     // ECONNRESET: the peer reset the connection
    static bool         IsBrokenPipe            ( int iError );     // EPIPE: a send on a connection the peer closed
    static String       GetErrorText            ( int iError );     // the system's words for it

    // Addresses
    static bool         ParseDottedAddress      ( const char *pText, uint32_t &iAddress ); // exactly four decimal parts
    static bool         LookUpAddress           ( const char *pHost, uint32_t &iAddress, String *pError = nullptr ); // first IPv4 address; pError: the resolver's words when none
    static String       FormatAddress           ( uint32_t iAddress ); // dotted text
    static bool         GetHostName             ( String &sOut );
    static uint32_t     GetInterfaceAddresses   ( uint32_t *pOut, uint32_t iCapacity ); // IPv4 of every interface, in order; the count
};

}} // namespace Corvane::EngineCore
