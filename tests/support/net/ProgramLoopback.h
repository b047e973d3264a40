#pragma once
// This test program's own loopback range, 127.A.B.0/24, with A.B taken from the process id: the
// programs that run at the same time (copies of one test among them) get ranges of their own unless
// their ids differ by a multiple of 65,280. A is never 0, so that no range meets 127.0.0.x, where
// the other tests and the engine processes they start listen. The relay tests listen, dial and
// scan (a LAN scan probes hosts 1 to 246 of the /24 the machine announces) on their range only, so
// that no other program's scan, nor its client still dialling a port whose server has gone,
// reaches their servers. A connection made without a chosen source still comes from 127.0.0.1,
// the kernel's choice on the loopback.

#include <cstdint>
#include <string>

namespace VelmoTest { namespace ProgramLoopback {

const char *Host            ( uint32_t iHost = 1 );                    // "127.A.B.N", N from 1 to 254; lives as long as the program
uint32_t    Address         ( uint32_t iHost = 1 );                    // the same address in network order
std::string HostOf          ( uint32_t iProcess, uint32_t iHost );     // host N of the range of the process id given

}} // namespace VelmoTest::ProgramLoopback
