/*
 * Serve takes one connection from its request to its close: it reads the request, records it, then
 * answers as the mode says. Only the granting mode opens a second connection, to the relay port,
 * and passes bytes both ways in Relay. The loops watch a deadline or IsStopping, so that neither a
 * stalled client nor an idle tunnel keeps the thread for good.
 */
#include "support/net/Socks4Proxy.h"

#include "support/HangBound.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace VelmoTest {

std::vector<std::string> Socks4Proxy::GetRequests( ) const
{
    std::lock_guard<std::mutex> oGuard(oLock);
    return aRequests;
}

// 8 bytes, the user id and its zero; for an address 0.0.0.x also the host name and its zero.
bool Socks4Proxy::ReadRequest( int iSocket, std::string &sOut ) const
{
    const auto oDeadline = HangDeadline();
    while (sOut.size() < 4096 && std::chrono::steady_clock::now() < oDeadline)
    {
        if (sOut.size() > 8)
        {
            // The user id starts at index 8. With an empty one the request is 9 bytes and its zero
            // is at index 8, hence the need for more than 8 bytes.
            const size_t iUserEnd = sOut.find('\0', 8);
            const bool bNamed = sOut[4] == 0 && sOut[5] == 0 && sOut[6] == 0;
            if (iUserEnd != std::string::npos && (!bNamed || sOut.find('\0', iUserEnd + 1) != std::string::npos)) return true;
        }
        if (WaitReadable(iSocket, 100) < 0) return false;
        char aChunk[512];
        const ssize_t n = recv(iSocket, aChunk, sizeof(aChunk), MSG_DONTWAIT);
        if (n == 0) return false;
        if (n > 0) sOut.append(aChunk, size_t(n));
    }
    return false;
}

void Socks4Proxy::Serve( int iSocket )
{
    std::string sRequest;
    const bool bComplete = ReadRequest(iSocket, sRequest);
    {
        // Incomplete requests are recorded too, and before any reply, so a client that has its
        // answer finds its request already in the list.
        std::lock_guard<std::mutex> oGuard(oLock);
        aRequests.push_back(sRequest);
    }
    if (!bComplete)
    {
        close(iSocket);
        return;
    }
    const unsigned char aGranted[8] = { 0, 0x5A, 0, 0, 0, 0, 0, 0 };
    const unsigned char aDenied[8] = { 0, 0x5B, 0, 0, 0, 0, 0, 0 };
    if (eMode == kDeny)
    {
        SendAll(iSocket, aDenied, sizeof(aDenied));
    }
    else if (eMode == kShortReplyThenHold)
    {
        SendAll(iSocket, aGranted, 2);
        while (!IsStopping()) std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
    }
    else
    {
        const int iServer = ConnectTo(iRelayPort, 2000, GetAddress());
        if (iServer >= 0 && SendAll(iSocket, aGranted, sizeof(aGranted))) Relay(iSocket, iServer);
        else SendAll(iSocket, aDenied, sizeof(aDenied));
        if (iServer >= 0) close(iServer);
    }
    close(iSocket);
}

void Socks4Proxy::Relay( int iClient, int iServer ) const
{
    char aChunk[65536];
    while (!IsStopping())
    {
        pollfd a[2] = { { iClient, POLLIN, 0 }, { iServer, POLLIN, 0 } };
        if (poll(a, 2, kPollMilliseconds) <= 0) continue;
        for (int i = 0; i < 2; ++i)
        {
            if (a[i].revents == 0) continue;
            const ssize_t n = recv(a[i].fd, aChunk, sizeof(aChunk), MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            // a[1 - i] is the other end. End of stream or an error on either side ends the whole
            // tunnel, and Serve then closes both sockets.
            if (n <= 0 || !SendAll(a[1 - i].fd, aChunk, size_t(n))) return;
        }
    }
}

} // namespace VelmoTest
