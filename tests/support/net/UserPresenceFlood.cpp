/*
 * Writes numbered announcements without blocking and remembers exactly where the stream stopped.
 * iSent counts whole frames; iFrameSent counts the bytes already gone of the next one, which
 * aFrame then holds with its own user id. Send resumes from that point on each call, and Finish
 * completes the cut frame, needed before anything else is written to the socket.
 */
#include "support/net/UserPresenceFlood.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>

namespace VelmoTest {

using namespace RelayCodec;

namespace {

constexpr size_t kSenderOffset = 9;                                 // tag, kind and length before it
constexpr size_t kBatch = 4096;                                     // announcements at one send call

// Little-endian: user 0x01020304 goes out as 04 03 02 01.
void PutSender( RelayBytes &a, uint32_t iUser )
{
    for (size_t i = 0; i < 4; ++i) a[kSenderOffset + i] = uint8_t(iUser >> (8 * i));
}

} // namespace

UserPresenceFlood::UserPresenceFlood( int iNewSocket, uint32_t iNewFirstUser, const std::string &sTag )
    : iSocket(iNewSocket), iFirstUser(iNewFirstUser), aFrame(Frame(sTag, 'Y', iNewFirstUser, kPresent, { }))
{
}

size_t UserPresenceFlood::Send( size_t iUpTo )
{
    RelayBytes aBatch, aNext = aFrame;
    for (;;)
    {
        // The rest of the announcement a full socket cut, then whole ones up to the count
        const size_t iStarted = iSent + (iFrameSent != 0);
        // With iSent 5, a cut frame and iUpTo 10, iStarted is 6, so 4 new ones follow, for
        // iFirstUser + 6 to + 9. The comparison keeps the unsigned subtraction from wrapping.
        const size_t iNew = std::min(kBatch, iUpTo > iStarted ? iUpTo - iStarted : 0);
        aBatch.clear();
        if (iFrameSent != 0) aBatch.assign(aFrame.begin() + long(iFrameSent), aFrame.end());
        for (size_t k = 0; k < iNew; ++k)
        {
            PutSender(aNext, iFirstUser + uint32_t(iStarted + k));
            aBatch.insert(aBatch.end(), aNext.begin(), aNext.end());
        }
        if (aBatch.empty()) return iSent;
        const ssize_t n = ::send(iSocket, aBatch.data(), aBatch.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n <= 0) return iSent;
        // What went: the end of the cut announcement, whole ones, and maybe the start of the next
        size_t iBytes = size_t(n);
        if (iFrameSent != 0)
        {
            const size_t iRest = aFrame.size() - iFrameSent;
            if (iBytes < iRest) { iFrameSent += iBytes; return iSent; }
            iBytes -= iRest;
            iFrameSent = 0;
            ++iSent;
        }
        // If frames were 20 bytes and 45 bytes were left here, two went whole and 5 bytes of a
        // third. aFrame must then take that third user's id, or the rest sent later would carry
        // another one.
        iSent += iBytes / aFrame.size();
        iFrameSent = iBytes % aFrame.size();
        if (iFrameSent != 0) PutSender(aFrame, iFirstUser + uint32_t(iSent));
        if (size_t(n) < aBatch.size()) return iSent;                // the socket is full
    }
}

bool UserPresenceFlood::Finish( int iMilliseconds )
{
    while (iFrameSent != 0)
    {
        pollfd p = { iSocket, POLLOUT, 0 };
        if (::poll(&p, 1, iMilliseconds) <= 0) return false;
        const ssize_t n = ::send(iSocket, aFrame.data() + iFrameSent, aFrame.size() - iFrameSent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        if (n > 0) iFrameSent += size_t(n);
        if (iFrameSent == aFrame.size()) { iFrameSent = 0; ++iSent; }
    }
    return true;
}

bool UserPresenceFlood::Finish( int iMilliseconds, const std::function<void( )> &fStep )
{
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMilliseconds);
    // The deadline is checked after a try, so one is made even with a time of 0.
    while (!Finish(1))
    {
        if (std::chrono::steady_clock::now() >= tEnd) return false;
        fStep();
    }
    return true;
}

} // namespace VelmoTest
