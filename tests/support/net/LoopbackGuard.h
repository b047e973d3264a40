#pragma once
// Test programs keep their traffic on this machine. Once armed (the test main arms it), a
// connection, a datagram or a name look-up aimed outside the loopback addresses fails the running
// test and never leaves: the call fails as an unreachable network. The guard stands in for the C
// library's connect, sendto, sendmsg, getaddrinfo and gethostbyname in every test program, so the
// engine's calls, the libraries' and the tests' own all pass through it; allowed calls go on to
// the C library (through the sanitizers' own wrappers where a sanitizer runs).
// Allowed: 127.0.0.0/8, 0.0.0.0, ::1, ::, IPv4-mapped loopback, local (Unix, netlink) sockets;
// look-ups of numeric addresses, of "localhost" and of names ending in ".localhost".

#include <cstdint>

struct sockaddr;

namespace VelmoTest { namespace LoopbackGuard {

void        Arm                 ( bool bArmed = true );
bool        IsArmed             ( );
bool        IsLocalAddress      ( const sockaddr *pAddress, uint32_t iLength );    // null: a connected socket's own peer
bool        IsLocalName         ( const char *pName );                             // null: no name (a passive look-up)
uint32_t    GetRefusedCount     ( );                                               // calls refused since the start

}} // namespace VelmoTest::LoopbackGuard
