#pragma once
// A loopback listener whose connections are made and never answered: the system completes them
// into its queue (up to its backlog), and nothing accepts, reads or writes them until it closes.
// A client's first read after connecting (a TLS handshake, an HTTP answer) waits for its own
// time-out. POSIX only.

#include <cstdint>

namespace VelmoTest {

class SilentListener
{
public:
    static constexpr int kBacklog   = 16;

                SilentListener      ( );
               ~SilentListener      ( );
                SilentListener      ( const SilentListener & ) = delete;
    SilentListener &operator=       ( const SilentListener & ) = delete;

    uint16_t    GetPort             ( ) const                   { return iPort; }   // 0 when none could be bound

private:
    int         iListener           = -1;
    uint16_t    iPort               = 0;
};

} // namespace VelmoTest
