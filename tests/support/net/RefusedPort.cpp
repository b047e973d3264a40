#include "support/net/RefusedPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace VelmoTest {

RefusedPort::RefusedPort( const char *pAddress )
{
    sockaddr_in o = { };
    o.sin_family = AF_INET;
    if (inet_pton(AF_INET, pAddress, &o.sin_addr) != 1 || (ntohl(o.sin_addr.s_addr) >> 24) != 127) return;
    // No SO_REUSEADDR: a bind of another socket to the port fails while this one holds it
    iSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t n = sizeof(o);
    if (iSocket >= 0 && bind(iSocket, reinterpret_cast<sockaddr *>(&o), sizeof(o)) == 0
        && getsockname(iSocket, reinterpret_cast<sockaddr *>(&o), &n) == 0)
        iPort = ntohs(o.sin_port);
}

RefusedPort::~RefusedPort( )
{
    if (iSocket >= 0) close(iSocket);
}

} // namespace VelmoTest
