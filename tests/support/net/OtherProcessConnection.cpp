#include "support/net/OtherProcessConnection.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace VelmoTest {

namespace {

// The inode of the open TCP socket whose local end is that address; 0 when there is none (or the
// socket has closed: the table keeps a closing one without its inode)
unsigned long SocketInode( const sockaddr_in &a )
{
    FILE *f = std::fopen("/proc/net/tcp", "r");
    if (f == nullptr) return 0;
    char aLine[512];
    unsigned long iFound = 0;
    const uint32_t iAddress = a.sin_addr.s_addr;                    // written as the bytes lie in memory
    const unsigned iPort = ntohs(a.sin_port);
    if (std::fgets(aLine, sizeof(aLine), f) != nullptr)             // the heading
        while (iFound == 0 && std::fgets(aLine, sizeof(aLine), f) != nullptr)
        {
            unsigned iSlot, iLocal, iLocalPort, iRemote, iRemotePort, iState, iUid, iTimeout;
            unsigned long iTx, iRx, iTimer, iWhen, iRetransmits, iInode;
            if (std::sscanf(aLine, " %u: %8X:%4X %8X:%4X %2X %lX:%lX %lX:%lX %lX %u %u %lu", &iSlot, &iLocal, &iLocalPort, &iRemote,
                            &iRemotePort, &iState, &iTx, &iRx, &iTimer, &iWhen, &iRetransmits, &iUid, &iTimeout, &iInode) != 14)
                continue;
            if (iLocal == iAddress && iLocalPort == iPort) iFound = iInode;
        }
    std::fclose(f);
    return iFound;
}

bool IsOwnSocket( unsigned long iInode )
{
    DIR *d = ::opendir("/proc/self/fd");
    if (d == nullptr) return true;
    const std::string sWanted = "socket:[" + std::to_string(iInode) + "]";
    bool bOwn = false;
    while (const dirent *p = ::readdir(d))
    {
        if (p->d_name[0] == '.') continue;
        char aTarget[64];
        const std::string sPath = std::string("/proc/self/fd/") + p->d_name;
        const ssize_t n = ::readlink(sPath.c_str(), aTarget, sizeof(aTarget) - 1);
        if (n <= 0) continue;
        aTarget[n] = 0;
        if (sWanted == aTarget) { bOwn = true; break; }
    }
    ::closedir(d);
    return bOwn;
}

} // namespace

bool IsOtherProcessConnection( int iAccepted )
{
    sockaddr_in oPeer = { };
    socklen_t n = sizeof(oPeer);
    if (::getpeername(iAccepted, reinterpret_cast<sockaddr *>(&oPeer), &n) != 0 || oPeer.sin_family != AF_INET) return false;
    const unsigned long iInode = SocketInode(oPeer);
    return iInode != 0 && !IsOwnSocket(iInode);
}

} // namespace VelmoTest
