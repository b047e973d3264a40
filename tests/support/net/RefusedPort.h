#pragma once
// A port of 127.0.0.1 (or the loopback address given) that refuses every connection for as long as
// this lives: bound but never listening, so that no server of the machine (tests run eight at a
// time) can take it meanwhile, as it could take a port found free and closed again. POSIX only.

#include <cstdint>

namespace VelmoTest {

class RefusedPort
{
public:
    explicit    RefusedPort         ( const char *pAddress = "127.0.0.1" );
               ~RefusedPort         ( );
                RefusedPort         ( const RefusedPort & ) = delete;
    RefusedPort &operator=          ( const RefusedPort & ) = delete;

    uint16_t    GetPort             ( ) const                   { return iPort; }   // 0 when none could be bound

private:
    int         iSocket             = -1;
    uint16_t    iPort               = 0;
};

} // namespace VelmoTest
