#pragma once
// A hostile relay server's announcements of distant users without end: "user present" replies
// (a version-2 server's 'Y' frames of request 32, no payload), each about a new user id, written to
// a connected socket as fast as it takes them and never waiting on it. Single-threaded: the caller
// sends between the guest's updates. The socket stays the caller's.

#include "support/net/RelayPeer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace VelmoTest {

class UserPresenceFlood
{
public:
                UserPresenceFlood   ( int iSocket, uint32_t iFirstUser, const std::string &sTag = "QXS5" );

    // What the socket takes now, up to iUpTo announcements in all; the whole ones sent
    size_t      Send                ( size_t iUpTo );
    // The announcement a full socket cut is sent whole (waiting at most the time for room), so
    // that the next bytes on the socket start a frame; false when it could not be
    bool        Finish              ( int iMilliseconds );
    // The same while the reader's side moves on: fStep runs while the socket has no room (a guest
    // that reads only as fast as its frames handle what it read)
    bool        Finish              ( int iMilliseconds, const std::function<void( )> &fStep );
    size_t      GetSent             ( ) const                   { return iSent; }
    uint32_t    GetFirstUser        ( ) const                   { return iFirstUser; }

private:
    int         iSocket;
    uint32_t    iFirstUser;
    size_t      iSent           = 0;                            // whole announcements
    RelayBytes  aFrame;                                         // the one being sent, its sender field rewritten
    size_t      iFrameSent      = 0;                            // its bytes sent (0: none, or whole)
};

} // namespace VelmoTest
