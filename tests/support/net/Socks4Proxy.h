#pragma once
// A SOCKS 4 proxy on 127.0.0.1 (or the loopback address given) for the network tests. Whatever
// destination a request names, a granted tunnel leads to that address at the relay port the test
// gives, so that the destination itself can be one that refuses. It records the bytes of every
// request. POSIX only.

#include "support/net/LoopbackListener.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VelmoTest {

class Socks4Proxy : public LoopbackListener
{
public:
    enum Mode
    {
        kGrantAndRelay,                                         // 00 5A and six bytes, then the tunnel
        kDeny,                                                  // 00 5B and six bytes, then close
        kShortReplyThenHold,                                    // 00 5A alone, then nothing until stopped
    };

    explicit    Socks4Proxy         ( Mode eMode, uint16_t iRelayPort = 0, const char *pAddress = kAddress )
                    : LoopbackListener(pAddress), eMode(eMode), iRelayPort(iRelayPort) { }
               ~Socks4Proxy         ( ) override                { Stop(); }

    std::vector<std::string> GetRequests( ) const;              // raw request bytes, one per connection

protected:
    void        Serve               ( int iSocket ) override;

private:
    bool        ReadRequest         ( int iSocket, std::string &sOut ) const;
    void        Relay               ( int iClient, int iServer ) const;

    Mode        eMode;
    uint16_t    iRelayPort;
    mutable std::mutex oLock;
    std::vector<std::string> aRequests;
};

} // namespace VelmoTest
