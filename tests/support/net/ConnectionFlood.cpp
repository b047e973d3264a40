#include "support/net/ConnectionFlood.h"

#include "support/net/ProgramLoopback.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace VelmoTest {

bool ConnectionFlood::Open( uint16_t iPort, size_t n )
{
    sockaddr_in a = { };
    a.sin_family = AF_INET;
    a.sin_port = htons(iPort);
    a.sin_addr.s_addr = ProgramLoopback::Address();
    for (size_t i = 0; i < n; ++i)
    {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (s < 0) return false;
        if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0 && errno != EINPROGRESS)
        {
            ::close(s);
            return false;
        }
        aSockets.push_back(s);
        aClosed.push_back(false);
    }
    return true;
}

size_t ConnectionFlood::CountClosedByPeer( )
{
    size_t n = 0;
    for (size_t i = 0; i < aSockets.size(); ++i)
    {
        if (!aClosed[i])
        {
            pollfd p = { aSockets[i], POLLIN, 0 };
            char c;
            // Readable with nothing to read: the end of the stream, or a reset (the peer sends nothing)
            if (::poll(&p, 1, 0) == 1)
            {
                const ssize_t k = ::recv(aSockets[i], &c, 1, MSG_DONTWAIT);
                aClosed[i] = k == 0 || (k < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
            }
        }
        n += aClosed[i];
    }
    return n;
}

void ConnectionFlood::Close( )
{
    for (int s : aSockets) ::close(s);
    aSockets.clear();
    aClosed.clear();
}

bool ConnectionFlood::RaiseFileLimit( size_t n )
{
    rlimit r;
    if (::getrlimit(RLIMIT_NOFILE, &r) != 0) return false;
    if (r.rlim_cur >= n) return true;
    if (r.rlim_max != RLIM_INFINITY && r.rlim_max < n) return false;
    r.rlim_cur = n;
    return ::setrlimit(RLIMIT_NOFILE, &r) == 0;
}

} // namespace VelmoTest
