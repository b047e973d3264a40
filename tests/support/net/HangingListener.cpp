#include "support/net/HangingListener.h"

#include "support/net/LoopbackListener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace VelmoTest {

HangingListener::HangingListener( const char *pAddress )
{
    uint16_t iListening = 0;
    iListener = LoopbackListener::Listen(0, iListening, pAddress);
    if (iListener < 0) return;
    sockaddr_in o = { };
    o.sin_family = AF_INET;
    o.sin_port = htons(iListening);
    inet_pton(AF_INET, pAddress, &o.sin_addr);
    // Fill the accept queue: connects complete until it is full, then one stays pending
    for (int i = 0; i < 8; ++i)
    {
        const int iFiller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (iFiller < 0) return;
        aFillers.push_back(iFiller);
        const int r = connect(iFiller, reinterpret_cast<sockaddr *>(&o), sizeof(o));
        if (r != 0 && errno != EINPROGRESS) return;
        pollfd oPoll = { iFiller, POLLOUT, 0 };
        if (r != 0 && poll(&oPoll, 1, 200) == 0)
        {
            iPort = ntohs(o.sin_port);
            return;
        }
    }
}

HangingListener::~HangingListener( )
{
    for (int i : aFillers) close(i);
    if (iListener >= 0) close(iListener);
}

} // namespace VelmoTest
