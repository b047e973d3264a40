#pragma once
// Many connections to a port of this program's loopback host 1 that never send a byte: a flood of
// idle peers. The connects do not wait for the server to accept; the flood holds every socket
// until it is closed, and tells how many the server has closed meanwhile. The process's limit of
// open files is raised to hold them.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VelmoTest {

class ConnectionFlood
{
public:
                ConnectionFlood     ( )                         { }
               ~ConnectionFlood     ( )                         { Close(); }
                ConnectionFlood     ( const ConnectionFlood & ) = delete;
    ConnectionFlood &operator=      ( const ConnectionFlood & ) = delete;

    // Opens n more connections; false when the system refuses a socket (the ones made stay)
    bool        Open                ( uint16_t iPort, size_t n );
    size_t      GetCount            ( ) const                   { return aSockets.size(); }
    size_t      CountClosedByPeer   ( );                        // the server closed or reset them
    void        Close               ( );
    // The soft limit of open files raised to at least n (at most the hard limit); false when short
    static bool RaiseFileLimit      ( size_t n );

private:
    std::vector<int> aSockets;
    std::vector<bool> aClosed;
};

} // namespace VelmoTest
