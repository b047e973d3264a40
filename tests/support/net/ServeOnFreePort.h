#pragma once
// A relay server started on a loopback port that was free a moment ago. The relay server takes a
// port number (port 0 means "no server"), so a test probes one (a listener on port 0, closed at
// once) and hands it over; another program, such as a copy of the same test, can bind that port in
// between. A start that finds its port taken is tried again on a port probed anew.

#include "Platform/Posix/Socket_Posix.h"

#include <cstdint>

namespace VelmoTest {

// How a server's start on a port went
enum class PortStart { kServing, kTaken, kFailed };

// fStart(iPort) starts the server on the port of the loopback address ("127.0.0.N") and says how
// that went; the port it serves on, 0 when a start failed otherwise, the probe failed, or each of
// iAttempts ports was taken
template <typename F> uint16_t ServeOnFreePort( const char *pAddress, F fStart, int iAttempts = 8 )
{
    using Corvane::EngineCore::Socket_Posix;
    uint32_t iAddress = 0;
    if (!Socket_Posix::ParseDottedAddress(pAddress, iAddress)) return 0;
    for (int i = 0; i < iAttempts; ++i)
    {
        int s = -1;
        if (Socket_Posix::Listen(iAddress, 0, 1, 1, s) != 0) return 0;
        const uint16_t iPort = Socket_Posix::GetLocalPort(s);
        Socket_Posix::Close(s);
        const PortStart e = fStart(iPort);
        if (e == PortStart::kServing) return iPort;
        if (e == PortStart::kFailed) return 0;
    }
    return 0;
}

} // namespace VelmoTest
