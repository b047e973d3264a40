#include "support/net/ProgramLoopback.h"

#include <arpa/inet.h>
#include <array>
#include <cassert>
#include <unistd.h>

namespace VelmoTest { namespace ProgramLoopback {

namespace {

constexpr uint32_t kRanges = 255 * 256;                             // A from 1 to 255, B from 0 to 255

// The range's 127.A.B.0 in host order. Process ids fit in 22 bits: two that run at once share a
// range only when they differ by a multiple of kRanges
uint32_t RangeOf( uint32_t iProcess )
{
    const uint32_t i = iProcess % kRanges;
    return (127u << 24) | ((1 + i / 256) << 16) | ((i % 256) << 8);
}

std::string Dotted( uint32_t iHostOrder )
{
    return std::to_string(iHostOrder >> 24) + "." + std::to_string((iHostOrder >> 16) & 0xFF) + "."
         + std::to_string((iHostOrder >> 8) & 0xFF) + "." + std::to_string(iHostOrder & 0xFF);
}

// Taken once: a child forked later keeps its parent's range
uint32_t ThisRange( )
{
    static const uint32_t i = RangeOf(uint32_t(::getpid()));
    return i;
}

} // namespace

const char *Host( uint32_t iHost )
{
    assert(iHost >= 1 && iHost <= 254);
    static const std::array<std::string, 256> aHosts = [] {
        std::array<std::string, 256> a;
        for (uint32_t i = 0; i < a.size(); ++i) a[i] = Dotted(ThisRange() | i);
        return a;
    }();
    return aHosts[iHost & 0xFF].c_str();
}

uint32_t Address( uint32_t iHost )
{
    assert(iHost >= 1 && iHost <= 254);
    return htonl(ThisRange() | (iHost & 0xFF));
}

std::string HostOf( uint32_t iProcess, uint32_t iHost )
{
    assert(iHost >= 1 && iHost <= 254);
    return Dotted(RangeOf(iProcess) | (iHost & 0xFF));
}

}} // namespace VelmoTest::ProgramLoopback
