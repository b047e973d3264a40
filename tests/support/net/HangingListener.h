#pragma once
// A listener on 127.0.0.1 (or the loopback address given) that never accepts: backlog 0 and its
// queue filled by connections made at start, so that a further connect hangs until the client's
// own time-out. POSIX only.

#include <cstdint>
#include <vector>

namespace VelmoTest {

class HangingListener
{
public:
    explicit    HangingListener     ( const char *pAddress = "127.0.0.1" );
               ~HangingListener     ( );
                HangingListener     ( const HangingListener & ) = delete;
    HangingListener &operator=      ( const HangingListener & ) = delete;

    uint16_t    GetPort             ( ) const                   { return iPort; }
    bool        IsReady             ( ) const                   { return iPort != 0; }   // the queue is full

private:
    int         iListener           = -1;
    uint16_t    iPort               = 0;
    std::vector<int> aFillers;
};

} // namespace VelmoTest
