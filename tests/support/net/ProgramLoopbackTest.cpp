// This program's loopback range: its hosts as text and as addresses, where a process id puts the
// range, and a listener there that a connection reaches.
#include "support/net/ProgramLoopback.h"

#include "Platform/Posix/Socket_Posix.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace VelmoTest;
using Corvane::EngineCore::Socket_Posix;

namespace {

TEST(ProgramLoopback, ProcessIdsMapOntoRangesOutside127Dot0)
{
    const struct { uint32_t iProcess; uint32_t iHost; const char *pHost; } aCases[] = {
        { 0, 1, "127.1.0.1" }, { 1, 1, "127.1.1.1" }, { 255, 7, "127.1.255.7" }, { 256, 1, "127.2.0.1" },
        { 65279, 254, "127.255.255.254" }, { 65280, 1, "127.1.0.1" }, { 65281, 1, "127.1.1.1" }, { 4194303, 2, "127.64.255.2" },
    };
    for (const auto &c : aCases) EXPECT_EQ(ProgramLoopback::HostOf(c.iProcess, c.iHost), c.pHost) << c.iProcess;
}

TEST(ProgramLoopback, HostsAreThoseOfThisProcessAndTheirAddressesAgree)
{
    for (uint32_t i : { 1u, 2u, 61u, 127u, 246u, 254u })
    {
        EXPECT_EQ(ProgramLoopback::Host(i), ProgramLoopback::HostOf(uint32_t(::getpid()), i)) << i;
        uint32_t a = 0;
        ASSERT_TRUE(Socket_Posix::ParseDottedAddress(ProgramLoopback::Host(i), a)) << i;
        EXPECT_EQ(a, ProgramLoopback::Address(i)) << i;
        EXPECT_EQ(ntohl(a) >> 24, 127u) << i;
        EXPECT_NE((ntohl(a) >> 16) & 0xFF, 0u) << i;
    }
    EXPECT_EQ(ProgramLoopback::Host(), ProgramLoopback::Host(1));
}

TEST(ProgramLoopback, AListenerOnAHostIsReachedThere)
{
    int iListener = -1;
    ASSERT_EQ(Socket_Posix::Listen(ProgramLoopback::Address(2), 0, 1, 1, iListener), 0);
    sockaddr_in o = { };
    o.sin_family = AF_INET;
    o.sin_port = htons(Socket_Posix::GetLocalPort(iListener));
    o.sin_addr.s_addr = ProgramLoopback::Address(2);
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(s, 0);
    EXPECT_EQ(::connect(s, reinterpret_cast<const sockaddr *>(&o), sizeof(o)), 0);
    ::close(s);
    Socket_Posix::Close(iListener);
}

} // namespace
