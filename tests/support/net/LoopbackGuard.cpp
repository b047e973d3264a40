#include "support/net/LoopbackGuard.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>

// The sanitizers' wrappers of these calls, when a sanitizer is linked in: an allowed call goes
// through them as it would without the guard
extern "C" int __interceptor_connect( int, const sockaddr *, socklen_t ) __attribute__((weak));
extern "C" ssize_t __interceptor_sendto( int, const void *, size_t, int, const sockaddr *, socklen_t ) __attribute__((weak));
extern "C" ssize_t __interceptor_sendmsg( int, const msghdr *, int ) __attribute__((weak));
extern "C" int __interceptor_getaddrinfo( const char *, const char *, const addrinfo *, addrinfo ** ) __attribute__((weak));
extern "C" hostent *__interceptor_gethostbyname( const char * ) __attribute__((weak));

namespace VelmoTest { namespace LoopbackGuard {

namespace {

std::atomic<bool>       bArmed          { false };
std::atomic<uint32_t>   iRefused        { 0 };

// The next definition of a C library call: the sanitizer's wrapper, else the one after this program
template <typename F> F Next( F pWrapper, const char *pName )
{
    return pWrapper ? pWrapper : reinterpret_cast<F>(::dlsym(RTLD_NEXT, pName));
}

bool IsLocalIPv4( const in_addr &a )
{
    const uint32_t i = ntohl(a.s_addr);
    return (i >> 24) == 127 || i == 0;
}

// The running test fails; the call fails as if the network were unreachable
void Refuse( const char *pWhat, const char *pTarget )
{
    ++iRefused;
    std::fprintf(stderr, "LoopbackGuard: %s %s refused: tests stay on the loopback\n", pWhat, pTarget);
    ADD_FAILURE() << "LoopbackGuard: " << pWhat << " " << pTarget << " refused: tests stay on the loopback";
}

void Describe( const sockaddr *p, char *pOut, size_t n )
{
    if (p->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(p)->sin_addr, pOut, socklen_t(n));
    else if (p->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(p)->sin6_addr, pOut, socklen_t(n));
    else
        std::snprintf(pOut, n, "(address family %d)", int(p->sa_family));
}

// True when the call may go on; refused otherwise
bool CheckAddress( const char *pWhat, const sockaddr *p, socklen_t n )
{
    if (!bArmed.load() || IsLocalAddress(p, n)) return true;
    char aText[INET6_ADDRSTRLEN + 32] = "";
    Describe(p, aText, sizeof(aText));
    Refuse(pWhat, aText);
    errno = ENETUNREACH;
    return false;
}

} // namespace

void Arm( bool b )          { bArmed = b; }
bool IsArmed( )             { return bArmed.load(); }
uint32_t GetRefusedCount( ) { return iRefused.load(); }

bool IsLocalAddress( const sockaddr *p, uint32_t n )
{
    if (p == nullptr) return true;
    switch (p->sa_family)
    {
    case AF_UNSPEC:                                                 // dissolves a datagram socket's peer
    case AF_UNIX:
    case AF_NETLINK:
        return true;
    case AF_INET:
        return n >= sizeof(sockaddr_in) && IsLocalIPv4(reinterpret_cast<const sockaddr_in *>(p)->sin_addr);
    case AF_INET6:
    {
        if (n < sizeof(sockaddr_in6)) return false;
        const in6_addr &a = reinterpret_cast<const sockaddr_in6 *>(p)->sin6_addr;
        if (IN6_IS_ADDR_LOOPBACK(&a) || IN6_IS_ADDR_UNSPECIFIED(&a)) return true;
        if (!IN6_IS_ADDR_V4MAPPED(&a)) return false;
        in_addr v4;
        std::memcpy(&v4, a.s6_addr + 12, 4);
        return IsLocalIPv4(v4);
    }
    default:
        return false;
    }
}

bool IsLocalName( const char *p )
{
    if (p == nullptr) return true;
    // A numeric address is converted, never looked up: its connection is checked when it is made
    in_addr a4;
    in6_addr a6;
    if (inet_pton(AF_INET, p, &a4) == 1 || inet_pton(AF_INET6, p, &a6) == 1) return true;
    const size_t n = std::strlen(p), k = std::strlen(".localhost");
    return strcasecmp(p, "localhost") == 0 || strcasecmp(p, "localhost.") == 0
        || (n > k && strcasecmp(p + n - k, ".localhost") == 0);
}

}} // namespace VelmoTest::LoopbackGuard

using namespace VelmoTest::LoopbackGuard;

extern "C" int connect( int iSocket, const sockaddr *pAddress, socklen_t iLength )
{
    static const auto pNext = Next(__interceptor_connect, "connect");
    if (!CheckAddress("connection to", pAddress, iLength)) return -1;
    return pNext(iSocket, pAddress, iLength);
}

extern "C" ssize_t sendto( int iSocket, const void *p, size_t n, int iFlags, const sockaddr *pAddress, socklen_t iLength )
{
    static const auto pNext = Next(__interceptor_sendto, "sendto");
    if (!CheckAddress("datagram to", pAddress, iLength)) return -1;
    return pNext(iSocket, p, n, iFlags, pAddress, iLength);
}

extern "C" ssize_t sendmsg( int iSocket, const msghdr *pMessage, int iFlags )
{
    static const auto pNext = Next(__interceptor_sendmsg, "sendmsg");
    if (pMessage && pMessage->msg_name
        && !CheckAddress("datagram to", static_cast<const sockaddr *>(pMessage->msg_name), pMessage->msg_namelen)) return -1;
    return pNext(iSocket, pMessage, iFlags);
}

extern "C" int getaddrinfo( const char *pNode, const char *pService, const addrinfo *pHints, addrinfo **ppResult )
{
    static const auto pNext = Next(__interceptor_getaddrinfo, "getaddrinfo");
    if (IsArmed() && !IsLocalName(pNode))
    {
        Refuse("look-up of", pNode);
        return EAI_FAIL;
    }
    return pNext(pNode, pService, pHints, ppResult);
}

extern "C" hostent *gethostbyname( const char *pName )
{
    static const auto pNext = Next(__interceptor_gethostbyname, "gethostbyname");
    if (IsArmed() && !IsLocalName(pName))
    {
        Refuse("look-up of", pName);
        h_errno = NO_RECOVERY;
        return nullptr;
    }
    return pNext(pName);
}
