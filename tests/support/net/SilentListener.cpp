#include "support/net/SilentListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace VelmoTest {

SilentListener::SilentListener( )
{
    iListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (iListener < 0) return;
    sockaddr_in o = { };
    o.sin_family = AF_INET;
    o.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof(o);
    if (bind(iListener, reinterpret_cast<sockaddr *>(&o), sizeof(o)) != 0 || listen(iListener, kBacklog) != 0
        || getsockname(iListener, reinterpret_cast<sockaddr *>(&o), &n) != 0) return;
    iPort = ntohs(o.sin_port);
}

SilentListener::~SilentListener( )
{
    if (iListener >= 0) close(iListener);
}

} // namespace VelmoTest
