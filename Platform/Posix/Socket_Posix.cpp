#include "Platform/Posix/Socket_Posix.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <new>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

namespace Corvane { namespace EngineCore {

int Socket_Posix::CreateTCPSocket( uint32_t iTimeoutSeconds )
{
    const int iSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (iSocket < 0) return -1;
    const int iOn = 1;
    ::setsockopt(iSocket, IPPROTO_TCP, TCP_NODELAY, &iOn, sizeof(iOn));
    // Linux applies the send time-out to a blocking connect as well, which bounds it.
    timeval oTime = { };
    oTime.tv_sec = time_t(iTimeoutSeconds);
    ::setsockopt(iSocket, SOL_SOCKET, SO_SNDTIMEO, &oTime, sizeof(oTime));
    ::setsockopt(iSocket, SOL_SOCKET, SO_RCVTIMEO, &oTime, sizeof(oTime));
    return iSocket;
}

int Socket_Posix::Listen( uint32_t iAddress, uint16_t iPort, int iBacklog, uint32_t iTimeoutSeconds, int &iSocketOut )
{
    iSocketOut = -1;
    const int iSocket = CreateTCPSocket(iTimeoutSeconds);
    if (iSocket < 0) return 1;
    const int iOn = 1;
    int iStage = 0;
    sockaddr_in oAddress = { };
    oAddress.sin_family = AF_INET;
    oAddress.sin_port = htons(iPort);
    oAddress.sin_addr.s_addr = iAddress;
    if (::setsockopt(iSocket, SOL_SOCKET, SO_REUSEADDR, &iOn, sizeof(iOn)) != 0) iStage = 2;
    else if (::bind(iSocket, reinterpret_cast<const sockaddr *>(&oAddress), sizeof(oAddress)) != 0) iStage = 3;
    else if (::listen(iSocket, iBacklog) != 0) iStage = 4;
    if (iStage != 0)
    {
        const int iError = errno;
        ::close(iSocket);
        errno = iError;
        return iStage;
    }
    iSocketOut = iSocket;
    return 0;
}

int Socket_Posix::AcceptNow( int iListener )
{
    pollfd p = { iListener, POLLIN, 0 };
    if (iListener < 0 || ::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return -1;
    const int s = ::accept4(iListener, nullptr, nullptr, SOCK_CLOEXEC);
    return s < 0 ? -1 : s;
}

uint16_t Socket_Posix::GetLocalPort( int iSocket )
{
    sockaddr_in oAddress = { };
    socklen_t n = sizeof(oAddress);
    if (iSocket < 0 || ::getsockname(iSocket, reinterpret_cast<sockaddr *>(&oAddress), &n) != 0) return 0;
    return ntohs(oAddress.sin_port);
}

// The connected peer of an IPv4 socket; false for none or another family
static bool GetIPv4Peer( int iSocket, sockaddr_in &oOut )
{
    sockaddr_storage oAddress = { };
    socklen_t n = sizeof(oAddress);
    if (iSocket < 0 || ::getpeername(iSocket, reinterpret_cast<sockaddr *>(&oAddress), &n) != 0 || oAddress.ss_family != AF_INET) return false;
    std::memcpy(&oOut, &oAddress, sizeof(oOut));
    return true;
}

uint32_t Socket_Posix::GetPeerAddress( int iSocket )
{
    sockaddr_in o;
    return GetIPv4Peer(iSocket, o) ? o.sin_addr.s_addr : 0;
}

uint16_t Socket_Posix::GetPeerPort( int iSocket )
{
    sockaddr_in o;
    return GetIPv4Peer(iSocket, o) ? ntohs(o.sin_port) : 0;
}

bool Socket_Posix::Connect( int iSocket, uint32_t iAddress, uint16_t iPort )
{
    if (iSocket < 0) return false;
    sockaddr_in oAddress = { };
    oAddress.sin_family = AF_INET;
    oAddress.sin_port = htons(iPort);
    oAddress.sin_addr.s_addr = iAddress;
    int iResult;
    do iResult = ::connect(iSocket, reinterpret_cast<const sockaddr *>(&oAddress), sizeof(oAddress));
    while (iResult < 0 && errno == EINTR);
    return iResult == 0;
}

void Socket_Posix::Close( int iSocket )
{
    if (iSocket < 0) return;
    ::shutdown(iSocket, SHUT_RDWR);
    ::close(iSocket);
}

ssize_t Socket_Posix::Send( int iSocket, const void *p, size_t n )
{
    ssize_t iResult;
    do iResult = ::send(iSocket, p, n, MSG_NOSIGNAL);
    while (iResult < 0 && errno == EINTR);
    return iResult;
}

ssize_t Socket_Posix::SendNow( int iSocket, const void *p, size_t n )
{
    ssize_t iResult;
    do iResult = ::send(iSocket, p, n, MSG_NOSIGNAL | MSG_DONTWAIT);
    while (iResult < 0 && errno == EINTR);
    return iResult;
}

bool Socket_Posix::SetSendBufferSize( int iSocket, uint32_t n )
{
    const int iSize = int(n);
    return ::setsockopt(iSocket, SOL_SOCKET, SO_SNDBUF, &iSize, sizeof(iSize)) == 0;
}

ssize_t Socket_Posix::SendSlicesNow( int iSocket, const Slice *p, uint32_t n )
{
    iovec aVectors[kMaxSlices];
    if (n > kMaxSlices) n = kMaxSlices;
    for (uint32_t i = 0; i < n; ++i)
    {
        aVectors[i].iov_base = const_cast<void *>(p[i].p);
        aVectors[i].iov_len = p[i].n;
    }
    msghdr oMessage = { };
    oMessage.msg_iov = aVectors;
    oMessage.msg_iovlen = n;
    ssize_t iResult;
    do iResult = ::sendmsg(iSocket, &oMessage, MSG_NOSIGNAL | MSG_DONTWAIT);
    while (iResult < 0 && errno == EINTR);
    return iResult;
}

ssize_t Socket_Posix::Receive( int iSocket, void *p, size_t n )
{
    ssize_t iResult;
    do iResult = ::recv(iSocket, p, n, 0);
    while (iResult < 0 && errno == EINTR);
    return iResult;
}

ssize_t Socket_Posix::ReceiveNow( int iSocket, void *p, size_t n )
{
    ssize_t iResult;
    do iResult = ::recv(iSocket, p, n, MSG_DONTWAIT);
    while (iResult < 0 && errno == EINTR);
    return iResult;
}

ssize_t Socket_Posix::PeekNow( int iSocket, void *p, size_t n )
{
    ssize_t iResult;
    do iResult = ::recv(iSocket, p, n, MSG_DONTWAIT | MSG_PEEK);
    while (iResult < 0 && errno == EINTR);
    return iResult;
}

int Socket_Posix::GetPendingByteCount( int iSocket )
{
    int iCount = 0;
    if (::ioctl(iSocket, FIONREAD, &iCount) != 0) return -1;
    return iCount < 0 ? 0 : iCount;
}

bool Socket_Posix::HasPeerHungUp( int iSocket )
{
    pollfd o = { iSocket, POLLRDHUP, 0 };
    if (::poll(&o, 1, 0) < 0) return true;
    return (o.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

int Socket_Posix::WaitReadable( int iSocket, uint32_t iMilliseconds )
{
    pollfd oPoll = { };
    oPoll.fd = iSocket;
    oPoll.events = POLLIN;
    const int iResult = ::poll(&oPoll, 1, int(iMilliseconds > 0x7FFFFFFFu ? 0x7FFFFFFFu : iMilliseconds));
    if (iResult < 0) return errno == EINTR ? 0 : -1;
    if (iResult == 0) return 0;
    if (oPoll.revents & POLLNVAL) return -1;
    return 1;
}

int Socket_Posix::WaitReady( WaitEntry *p, uint32_t n, uint32_t iMicroseconds )
{
    if (n == 0) return 0;
    pollfd aSmall[32];
    pollfd *pPoll = n <= 32 ? aSmall : new (std::nothrow) pollfd[n];
    if (pPoll == nullptr) return -1;
    for (uint32_t i = 0; i < n; ++i)
    {
        pPoll[i].fd = p[i].iSocket;
        pPoll[i].events = short((p[i].bRead ? POLLIN : 0) | (p[i].bWrite ? POLLOUT : 0));
        pPoll[i].revents = 0;
    }
    timespec oWait = { time_t(iMicroseconds / 1000000u), long(iMicroseconds % 1000000u) * 1000L };
    int iResult = ::ppoll(pPoll, nfds_t(n), &oWait, nullptr);
    if (iResult < 0 && errno == EINTR) iResult = 0;
    for (uint32_t i = 0; i < n && iResult > 0; ++i)
    {
        const short e = pPoll[i].revents;
        p[i].bInvalid = (e & POLLNVAL) != 0;
        // An error or a hang-up is read to be learnt
        p[i].bReadable = !p[i].bInvalid && (e & (POLLIN | POLLERR | POLLHUP)) != 0;
        p[i].bWritable = !p[i].bInvalid && (e & POLLOUT) != 0;
    }
    if (pPoll != aSmall) delete[] pPoll;
    return iResult;
}

bool Socket_Posix::CreatePair( int aSockets[2] )
{
    return ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, aSockets) == 0;
}

int Socket_Posix::GetLastError( )
{
    return errno;
}

bool Socket_Posix::IsWouldBlock( int iError )
{
    return iError == EAGAIN || iError == EWOULDBLOCK || iError == EINPROGRESS;
}

bool Socket_Posix::IsRefused( int iError )
{
    return iError == ECONNREFUSED;
}

bool Socket_Posix::IsTimedOut( int iError )
{
    return iError == ETIMEDOUT || IsWouldBlock(iError);
}

bool Socket_Posix::IsReset( int iError )
{
    return iError == ECONNRESET;
}

bool Socket_Posix::IsBrokenPipe( int iError )
{
    return iError == EPIPE;
}

String Socket_Posix::GetErrorText( int iError )
{
    char aText[256] = { };
    return String(::strerror_r(iError, aText, sizeof(aText)));
}

bool Socket_Posix::ParseDottedAddress( const char *pText, uint32_t &iAddress )
{
    if (pText == nullptr) return false;
    in_addr oAddress = { };
    if (::inet_pton(AF_INET, pText, &oAddress) != 1) return false;
    iAddress = oAddress.s_addr;
    return true;
}

// getaddrinfo, not gethostbyname: two threads resolve at once (HTTP and relay).
bool Socket_Posix::LookUpAddress( const char *pHost, uint32_t &iAddress, String *pError )
{
    if (pHost == nullptr || pHost[0] == 0) return false;
    addrinfo oHints = { };
    oHints.ai_family = AF_INET;
    oHints.ai_socktype = SOCK_STREAM;
    addrinfo *pList = nullptr;
    const int iResult = ::getaddrinfo(pHost, nullptr, &oHints, &pList);
    if (iResult != 0 || pList == nullptr)
    {
        if (pError) *pError = iResult == EAI_SYSTEM ? GetErrorText(errno) : String(iResult ? ::gai_strerror(iResult) : "no address");
        if (pList) ::freeaddrinfo(pList);
        return false;
    }
    bool bFound = false;
    for (const addrinfo *p = pList; p && !bFound; p = p->ai_next)
    {
        if (p->ai_family != AF_INET || p->ai_addr == nullptr || p->ai_addrlen < sizeof(sockaddr_in)) continue;
        sockaddr_in oAddress;
        std::memcpy(&oAddress, p->ai_addr, sizeof(oAddress));
        iAddress = oAddress.sin_addr.s_addr;
        bFound = true;
    }
    ::freeaddrinfo(pList);
    if (!bFound && pError) *pError = "no IPv4 address";
    return bFound;
}

String Socket_Posix::FormatAddress( uint32_t iAddress )
{
    in_addr oAddress = { };
    oAddress.s_addr = iAddress;
    char aText[INET_ADDRSTRLEN] = { };
    if (::inet_ntop(AF_INET, &oAddress, aText, sizeof(aText)) == nullptr) return String();
    return String(aText);
}

bool Socket_Posix::GetHostName( String &sOut )
{
    char aName[256] = { };
    if (::gethostname(aName, sizeof(aName) - 1) != 0) return false;
    sOut = aName;
    return true;
}

uint32_t Socket_Posix::GetInterfaceAddresses( uint32_t *pOut, uint32_t iCapacity )
{
    ifaddrs *pList = nullptr;
    if (::getifaddrs(&pList) != 0) return 0;
    uint32_t n = 0;
    for (const ifaddrs *p = pList; p && n < iCapacity; p = p->ifa_next)
    {
        if (p->ifa_addr == nullptr || p->ifa_addr->sa_family != AF_INET) continue;
        sockaddr_in oAddress;
        std::memcpy(&oAddress, p->ifa_addr, sizeof(oAddress));
        pOut[n++] = oAddress.sin_addr.s_addr;
    }
    ::freeifaddrs(pList);
    return n;
}

}} // namespace Corvane::EngineCore
