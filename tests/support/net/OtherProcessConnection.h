#pragma once
// Whether an accepted loopback connection comes from another process. Test programs run eight at
// a time, each listening on ports the system picks: a port one of them has just taken may be one
// that another's client still dials (a server it knew, closed a moment ago) or probes (a server
// scan), and that connection would stand in for the one the test waits for. The client's socket
// is looked up in the system's table of TCP sockets (/proc/net/tcp): another process's when it
// is open there and none of this process's descriptors is that socket. A client that has already
// closed its side is taken for this process's. Linux only.

namespace VelmoTest {

bool IsOtherProcessConnection( int iAccepted );

} // namespace VelmoTest
