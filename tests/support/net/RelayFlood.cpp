#include "support/net/RelayFlood.h"

#include "support/net/ProgramLoopback.h"
#include "support/net/RelayPeer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace VelmoTest {

namespace {

constexpr size_t kPiece = 64u << 10;                                // bytes sent per connection and pump
constexpr uint32_t kMono22050 = 1 * 65536 + 22050;

} // namespace

bool RelayFlood::Open( const Plan &o )
{
    Close();
    oPlan = o;
    iBytesSent = 0;
    if (aZeros.size() != kPiece) aZeros.assign(kPiece, 0);
    sockaddr_in a = { };
    a.sin_family = AF_INET;
    a.sin_port = htons(o.iPort);
    a.sin_addr.s_addr = ProgramLoopback::Address();
    for (size_t i = 0; i < o.iConnections; ++i)
    {
        Peer p;
        p.iSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (p.iSocket < 0) return false;
        if (o.iReceiveBuffer > 0) ::setsockopt(p.iSocket, SOL_SOCKET, SO_RCVBUF, &o.iReceiveBuffer, sizeof(o.iReceiveBuffer));
        const int r = ::connect(p.iSocket, reinterpret_cast<sockaddr *>(&a), sizeof(a));
        if (r != 0 && errno != EINPROGRESS)
        {
            ::close(p.iSocket);
            return false;
        }
        aPeers.push_back(std::move(p));
        if (r == 0) Connected(aPeers.back());
    }
    return true;
}

void RelayFlood::Connected( Peer &p )
{
    sockaddr_in a = { };
    socklen_t n = sizeof(a);
    if (::getsockname(p.iSocket, reinterpret_cast<sockaddr *>(&a), &n) == 0) p.iLocalPort = ntohs(a.sin_port);
    if (!oPlan.bHello) { p.eStage = kSending; return; }
    RelayBytes aHello = { 2 };
    RelayCodec::PutU32(aHello, oPlan.iGameID);
    const RelayBytes f = RelayCodec::Frame("QXS5", 'T', 40, RelayCodec::kHello, aHello);
    if (::send(p.iSocket, f.data(), f.size(), MSG_NOSIGNAL | MSG_DONTWAIT) != ssize_t(f.size())) { CutOff(p); return; }
    iBytesSent += f.size();
    p.eStage = kAwaitingReply;
}

void RelayFlood::CutOff( Peer &p )
{
    if (p.iSocket >= 0) ::close(p.iSocket);
    p.iSocket = -1;
    p.eStage = kCutOff;
    p.aReceived.clear();
    p.aReceived.shrink_to_fit();
}

void RelayFlood::Read( Peer &p )
{
    uint8_t aChunk[4096];
    for (;;)
    {
        const ssize_t n = ::recv(p.iSocket, aChunk, sizeof(aChunk), MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) { CutOff(p); return; }
        if (n < 0) return;
        if (p.eStage != kAwaitingReply) continue;                   // what else the server says is dropped
        p.aReceived.insert(p.aReceived.end(), aChunk, aChunk + n);
        std::vector<RelayFrame> aFrames;
        RelayCodec::Split(p.aReceived, aFrames, 0);
        for (const RelayFrame &f : aFrames)
            if (f.iTarget == RelayCodec::kHello && f.aPayload.size() >= 10)
            {
                p.iSender = RelayCodec::GetU32(f.aPayload, 6);
                p.bAdmitted = true;
                p.eStage = oPlan.bSilent ? kHolding : kSending;
                p.aReceived.clear();
                p.aReceived.shrink_to_fit();
                return;
            }
    }
}

void RelayFlood::Write( Peer &p )
{
    // The header and the block's prefix, then the audio, a piece at a time
    RelayBytes aHead = RelayCodec::Header("QXS5", 'N', oPlan.iAnnounced + 8, p.iSender, 0);
    RelayCodec::PutU32(aHead, oPlan.iAnnounced);
    RelayCodec::PutU32(aHead, kMono22050);
    const uint64_t iEnd = aHead.size() + uint64_t(oPlan.iSent);
    if (p.iOffset < aHead.size())
    {
        const ssize_t n = ::send(p.iSocket, aHead.data() + p.iOffset, aHead.size() - p.iOffset, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) { if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) CutOff(p); return; }
        p.iOffset += uint64_t(n);
        iBytesSent += uint64_t(n);
        if (p.iOffset < aHead.size()) return;
    }
    const size_t iPiece = size_t(iEnd - p.iOffset < kPiece ? iEnd - p.iOffset : kPiece);
    if (iPiece)
    {
        const ssize_t n = ::send(p.iSocket, aZeros.data(), iPiece, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) { if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) CutOff(p); return; }
        p.iOffset += uint64_t(n);
        iBytesSent += uint64_t(n);
    }
    if (p.iOffset >= iEnd) p.eStage = kHolding;
}

void RelayFlood::Pump( int iMilliseconds )
{
    std::vector<pollfd> aPoll;
    std::vector<size_t> aIndex;
    for (size_t i = 0; i < aPeers.size(); ++i)
    {
        const Peer &p = aPeers[i];
        if (p.eStage == kCutOff) continue;
        // A silent peer reads nothing once admitted: only an error or a reset of the server shows
        const short iRead = oPlan.bSilent && p.eStage == kHolding ? 0 : POLLIN;
        pollfd f = { p.iSocket, short(iRead | (p.eStage == kConnecting || p.eStage == kSending ? POLLOUT : 0)), 0 };
        aPoll.push_back(f);
        aIndex.push_back(i);
    }
    if (aPoll.empty() || ::poll(aPoll.data(), aPoll.size(), iMilliseconds) <= 0) return;
    for (size_t k = 0; k < aPoll.size(); ++k)
    {
        Peer &p = aPeers[aIndex[k]];
        const short r = aPoll[k].revents;
        if (r == 0) continue;
        if (p.eStage == kConnecting)
        {
            int iError = 0;
            socklen_t n = sizeof(iError);
            if ((r & (POLLERR | POLLHUP)) || ::getsockopt(p.iSocket, SOL_SOCKET, SO_ERROR, &iError, &n) != 0 || iError != 0) { CutOff(p); continue; }
            if (!(r & POLLOUT)) continue;
            Connected(p);
            continue;
        }
        if (oPlan.bSilent && p.eStage == kHolding) { if (r & (POLLERR | POLLHUP)) CutOff(p); continue; }
        if (r & (POLLIN | POLLERR | POLLHUP)) Read(p);
        if (p.eStage == kSending && (r & POLLOUT)) Write(p);
    }
}

bool RelayFlood::IsSettled( ) const
{
    for (const Peer &p : aPeers) if (p.eStage != kCutOff && p.eStage != kHolding) return false;
    return true;
}

size_t RelayFlood::CountCutOff( ) const
{
    size_t n = 0;
    for (const Peer &p : aPeers) n += p.eStage == kCutOff;
    return n;
}

size_t RelayFlood::CountHolding( ) const
{
    size_t n = 0;
    for (const Peer &p : aPeers) n += p.eStage == kHolding;
    return n;
}

size_t RelayFlood::CountAdmitted( ) const
{
    size_t n = 0;
    for (const Peer &p : aPeers) n += p.bAdmitted;
    return n;
}

std::vector<uint16_t> RelayFlood::GetLocalPorts( ) const
{
    std::vector<uint16_t> a;
    for (const Peer &p : aPeers) a.push_back(p.iLocalPort);
    return a;
}

std::vector<uint32_t> RelayFlood::GetUserIDs( ) const
{
    std::vector<uint32_t> a;
    for (const Peer &p : aPeers) if (p.bAdmitted) a.push_back(p.iSender);
    return a;
}

void RelayFlood::Close( )
{
    for (Peer &p : aPeers) if (p.iSocket >= 0) ::close(p.iSocket);
    aPeers.clear();
}

} // namespace VelmoTest
