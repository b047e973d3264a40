/*
 * Accepts connections on a 127/8 address and runs the derived class's Serve for each on a thread
 * of its own. Start opens the listener and launches the accept loop; Stop sets bStop, which the
 * loops here check between short waits, and then joins every thread. A derived class must call
 * Stop in its own destructor, before the members that Serve uses are destroyed. ConnectTo and
 * Reset are helpers that need no running server.
 */
#include "support/net/LoopbackListener.h"

#include "support/net/RefusedPort.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace VelmoTest {

namespace {

// False when the text is no address of 127/8
bool Loopback( const char *pAddress, uint16_t iPort, sockaddr_in &o )
{
    o = { };
    o.sin_family = AF_INET;
    o.sin_port = htons(iPort);
    return inet_pton(AF_INET, pAddress, &o.sin_addr) == 1 && (ntohl(o.sin_addr.s_addr) >> 24) == 127;
}

} // namespace

LoopbackListener::~LoopbackListener( )
{
    Stop();
}

bool LoopbackListener::Start( int iBacklog )
{
    iListener = Listen(iBacklog, iPort, sAddress.c_str());
    if (iListener < 0) return false;
    oAcceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

// Binding to port 0 lets the system pick a free one, and getsockname reads it back. On failure
// iPort stays 0 and no socket is left open.
int LoopbackListener::Listen( int iBacklog, uint16_t &iPort, const char *pAddress )
{
    iPort = 0;
    sockaddr_in o;
    if (!Loopback(pAddress, 0, o)) return -1;
    const int iSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (iSocket < 0) return -1;
    const int iOn = 1;
    setsockopt(iSocket, SOL_SOCKET, SO_REUSEADDR, &iOn, sizeof(iOn));
    socklen_t n = sizeof(o);
    if (bind(iSocket, reinterpret_cast<sockaddr *>(&o), sizeof(o)) != 0 || listen(iSocket, iBacklog) != 0
        || getsockname(iSocket, reinterpret_cast<sockaddr *>(&o), &n) != 0)
    {
        close(iSocket);
        return -1;
    }
    iPort = ntohs(o.sin_port);
    return iSocket;
}

// The accept thread is joined first, so no connection thread can be added after the list is taken.
// The listener is closed last because that loop polls it. A second call finds nothing to join or
// close.
void LoopbackListener::Stop( )
{
    bStop = true;
    if (oAcceptThread.joinable()) oAcceptThread.join();
    std::vector<std::thread> aJoin;
    {
        std::lock_guard<std::mutex> oLock(oThreadsLock);
        aJoin.swap(aThreads);
    }
    for (std::thread &t : aJoin) t.join();
    if (iListener >= 0) close(iListener);
    iListener = -1;
}

void LoopbackListener::AcceptLoop( )
{
    while (!bStop)
    {
        pollfd oPoll = { iListener, POLLIN, 0 };
        // The timeout bounds how long a stop can go unnoticed while no client connects.
        if (poll(&oPoll, 1, kPollMilliseconds) <= 0) continue;
        const int iSocket = accept4(iListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (iSocket < 0) continue;
        const int iOn = 1;
        setsockopt(iSocket, IPPROTO_TCP, TCP_NODELAY, &iOn, sizeof(iOn));
        // Blocking calls wake up often enough to see a stop
        timeval oTime = { 0, kPollMilliseconds * 1000 };
        setsockopt(iSocket, SOL_SOCKET, SO_SNDTIMEO, &oTime, sizeof(oTime));
        setsockopt(iSocket, SOL_SOCKET, SO_RCVTIMEO, &oTime, sizeof(oTime));
        ++iConnections;
        std::lock_guard<std::mutex> oLock(oThreadsLock);
        aThreads.emplace_back([this, iSocket] {
            // A TLS server writes through write(), which raises SIGPIPE when the client has gone
            // (a redirect left, a time-out): on this thread it fails with EPIPE instead
            sigset_t oPipe;
            sigemptyset(&oPipe);
            sigaddset(&oPipe, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &oPipe, nullptr);
            Serve(iSocket);
        });
    }
}

int LoopbackListener::ConnectTo( uint16_t iPort, int iTimeoutMilliseconds, const char *pAddress )
{
    sockaddr_in o;
    if (!Loopback(pAddress, iPort, o)) return -1;
    const int iSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (iSocket < 0) return -1;
    // 300 ms becomes 0 s and 300000 µs. On Linux the send timeout also limits connect().
    timeval oTime = { iTimeoutMilliseconds / 1000, (iTimeoutMilliseconds % 1000) * 1000 };
    setsockopt(iSocket, SOL_SOCKET, SO_SNDTIMEO, &oTime, sizeof(oTime));
    setsockopt(iSocket, SOL_SOCKET, SO_RCVTIMEO, &oTime, sizeof(oTime));
    if (connect(iSocket, reinterpret_cast<sockaddr *>(&o), sizeof(o)) != 0)
    {
        close(iSocket);
        return -1;
    }
    return iSocket;
}

uint16_t LoopbackListener::FindRefusedPort( const char *pAddress )
{
    return RefusedPort(pAddress).GetPort();                                 // free again once it returns
}

void LoopbackListener::Reset( int iSocket )
{
    // Lingering for zero seconds makes close() drop unsent data and send a reset instead of an
    // orderly end. The descriptor is gone afterwards.
    linger o = { 1, 0 };
    setsockopt(iSocket, SOL_SOCKET, SO_LINGER, &o, sizeof(o));
    close(iSocket);
}

// Returns 1 when there is something to read, a close included, 0 when the time is up and -1 on a
// stop or an error. It polls at least once, even for 0 ms.
int LoopbackListener::WaitReadable( int iSocket, int iMilliseconds ) const
{
    for (int iWaited = 0; ; iWaited += kPollMilliseconds)
    {
        if (bStop) return -1;
        pollfd oPoll = { iSocket, POLLIN, 0 };
        const int r = poll(&oPoll, 1, kPollMilliseconds);
        if (r < 0 && errno != EINTR) return -1;
        if (r > 0) return 1;
        if (iWaited >= iMilliseconds) return 0;
    }
}

bool LoopbackListener::SendAll( int iSocket, const void *p, size_t n ) const
{
    const char *pBytes = static_cast<const char *>(p);
    while (n > 0)
    {
        if (bStop) return false;
        const ssize_t iSent = send(iSocket, pBytes, n, MSG_NOSIGNAL);
        if (iSent < 0)
        {
            // The socket's send timeout shows up as EAGAIN. Trying again leads back to the bStop
            // check, so a client that does not read cannot hold up Stop.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            return false;
        }
        pBytes += iSent;
        n -= size_t(iSent);
    }
    return true;
}

} // namespace VelmoTest
