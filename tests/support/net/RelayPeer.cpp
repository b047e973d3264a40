/*
 * Encodes and decodes the relay's binary frames and plays one end of the protocol on local
 * sockets. Bytes read by Pump gather per connection, Split cuts complete frames off them, and
 * Handle either runs the answer registered for a request code or, on a server, passes other frames
 * to Forward. Answers and tests send through SendRequest, SendFrame and SendRaw. Nothing runs in
 * the background: requests are answered and frames forwarded only while the test is inside Pump,
 * and connections to the listener join only through AcceptOne.
 */
#include "support/net/RelayPeer.h"

#include "support/HangBound.h"
#include "support/net/ProgramLoopback.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace VelmoTest {

// Codec ------------------------------------------------------------------------------------------

namespace RelayCodec {

void PutU32( RelayBytes &a, uint32_t v )
{
    // Lowest byte first: 0x12345678 is appended as 78 56 34 12.
    for (int i = 0; i < 4; ++i) a.push_back(uint8_t(v >> (8 * i)));
}

uint32_t GetU32( const RelayBytes &a, size_t o )
{
    // The offset is tested first, since the unsigned subtraction would wrap for an o past the end.
    // With one to three bytes left the result is 0 too, so a caller cannot tell a short payload
    // from a stored 0.
    if (o > a.size() || a.size() - o < 4) return 0;
    return uint32_t(a[o]) | (uint32_t(a[o + 1]) << 8) | (uint32_t(a[o + 2]) << 16) | (uint32_t(a[o + 3]) << 24);
}

// Builds the 17 bytes that Split reads back: tag at 0, kind at 4, length at 5, sender at 9, target
// at 13. The tag needs at least 4 characters, as begin() + 4 is taken unchecked. The length goes
// in as given, so a test can announce more or less than it sends.
RelayBytes Header( const std::string &sTag, char cKind, uint32_t iLength, uint32_t iSender, uint32_t iTarget )
{
    RelayBytes a(sTag.begin(), sTag.begin() + 4);
    a.push_back(uint8_t(cKind));
    PutU32(a, iLength);
    PutU32(a, iSender);
    PutU32(a, iTarget);
    return a;
}

RelayBytes Frame( const std::string &sTag, char cKind, uint32_t iSender, uint32_t iTarget, const RelayBytes &aPayload )
{
    RelayBytes a = Header(sTag, cKind, uint32_t(aPayload.size()), iSender, iTarget);
    a.insert(a.end(), aPayload.begin(), aPayload.end());
    return a;
}

void Split( RelayBytes &aBytes, std::vector<RelayFrame> &aOut, size_t iConnection )
{
    // Everything before i is dropped at the end: finished frames and bytes that cannot begin a
    // tag.
    size_t i = 0;
    for (;;)
    {
        size_t t = i;
        while (t + 4 <= aBytes.size() && !(aBytes[t] == 'Q' && aBytes[t + 1] == 'X' && (aBytes[t + 2] == 'S' || aBytes[t + 2] == 'N') && aBytes[t + 3] == '5')) ++t;
        if (t + 4 > aBytes.size())                          // no tag: keep the last 3 bytes, which may begin one
        {
            // The max keeps i from moving back into a frame already taken, as when only 1 byte
            // follows it.
            if (aBytes.size() > 3) i = std::max(i, aBytes.size() - 3);
            break;
        }
        if (t + 17 > aBytes.size()) { i = t; break; }
        const uint32_t L = GetU32(aBytes, t + 5);
        // Compared by subtraction, so that a large L cannot wrap a sum. An unfinished frame stays
        // in the buffer from its tag on, and the next call starts again at that tag.
        if (aBytes.size() - t - 17 < L) { i = t; break; }
        RelayFrame f;
        f.sTag.assign(aBytes.begin() + t, aBytes.begin() + t + 4);
        f.cKind = char(aBytes[t + 4]);
        f.iSender = GetU32(aBytes, t + 9);
        f.iTarget = GetU32(aBytes, t + 13);
        f.aPayload.assign(aBytes.begin() + t + 17, aBytes.begin() + t + 17 + L);
        f.iConnection = iConnection;
        aOut.push_back(std::move(f));
        // The search goes on behind the payload, so tag bytes inside a payload do not start a
        // frame.
        i = t + 17 + L;
    }
    aBytes.erase(aBytes.begin(), aBytes.begin() + std::min(i, aBytes.size()));
}

Argument Text( const std::string &s )
{
    Argument a { 9, { } };
    // The length counts the terminator: "hi" becomes 03 00 00 00 68 69 00.
    PutU32(a.aValue, uint32_t(s.size() + 1));
    a.aValue.insert(a.aValue.end(), s.begin(), s.end());
    a.aValue.push_back(0);
    return a;
}

Argument Number( float f )
{
    Argument a { 8, { } };
    uint32_t v;
    // The float's bits are copied, not its value converted: 1.0f goes out as 00 00 80 3f.
    std::memcpy(&v, &f, 4);
    PutU32(a.aValue, v);
    return a;
}

Argument Boolean( bool b )
{
    return Argument { 1, { uint8_t(b ? 1 : 0) } };
}

RelayBytes Record( uint8_t iType, uint32_t iTarget, const std::string &sModel, const std::string &sHandler, const std::vector<Argument> &aArguments )
{
    // The first two bytes hold the place of the size, which is known only once everything is
    // appended.
    RelayBytes a = { 0, 0, iType };
    PutU32(a, iTarget);
    // An empty model name is a bare length of 0, without the terminator that a named model has.
    if (sModel.empty()) PutU32(a, 0);
    else
    {
        PutU32(a, uint32_t(sModel.size() + 1));
        a.insert(a.end(), sModel.begin(), sModel.end());
        a.push_back(0);
    }
    // The handler name counts as argument 0, hence the 1. The count is one byte, so at most 254
    // further arguments fit.
    a.push_back(uint8_t(1 + aArguments.size()));
    const Argument h = Text(sHandler);
    a.push_back(h.iTag);
    a.insert(a.end(), h.aValue.begin(), h.aValue.end());
    for (const Argument &g : aArguments)
    {
        a.push_back(g.iTag);
        a.insert(a.end(), g.aValue.begin(), g.aValue.end());
    }
    // The size leaves out its own two bytes. Type 17, model "Mdl", handler "onPing" and the text
    // "hi" make 36 bytes, so n is 34 and the record starts with 22 00.
    const size_t n = a.size() - 2;
    a[0] = uint8_t(n);
    a[1] = uint8_t(n >> 8);
    return a;
}

RelayBytes VoiceBlock( uint32_t iFormat, const RelayBytes &aSamples )
{
    RelayBytes a;
    PutU32(a, uint32_t(aSamples.size()));
    PutU32(a, iFormat);
    a.insert(a.end(), aSamples.begin(), aSamples.end());
    return a;
}

std::string Hex( const RelayBytes &a )
{
    static const char k[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : a) { s += k[b >> 4]; s += k[b & 15]; }
    return s;
}

RelayBytes FromHex( const std::string &s )
{
    RelayBytes a;
    // Holds the first digit of a pair, or -1 when none is pending. Any character that is no hex
    // digit is skipped, even between the two digits of a byte, and a single digit left at the end
    // is dropped.
    int iHigh = -1;
    for (char c : s)
    {
        const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (v < 0) continue;
        if (iHigh < 0) iHigh = v;
        else { a.push_back(uint8_t(iHigh * 16 + v)); iHigh = -1; }
    }
    return a;
}

} // namespace RelayCodec

using namespace RelayCodec;

// Peer -------------------------------------------------------------------------------------------

RelayPeer::RelayPeer( Role eNewRole, uint8_t iNewVersion, std::string sNewTag )
    : eRole(eNewRole), iVersion(iNewVersion), sTag(std::move(sNewTag))
{
    // Ping: answered by either role
    SetAnswer(kPing, []( RelayPeer &p, size_t c, const RelayFrame &f ) { p.SendRequest(c, kPingReply, f.iSender, { }); });
    // A client's table holds ping alone. Server replies to channel list and join carry the code of
    // the request, so a client with those answers would send them back.
    if (eRole != kServer) return;
    // Hello: a version byte on 'T' frames, then the game id; a match assigns an id
    auto Hello = []( uint32_t iCode ) {
        return [iCode]( RelayPeer &p, size_t c, const RelayFrame &f ) {
            const size_t o = f.cKind == 'T' ? 1 : 0;
            const uint32_t iGame = GetU32(f.aPayload, o);
            // A game id of 0 on the server accepts every game. A payload too short for an id reads
            // as 0 and is refused once the server has one.
            if (p.iGameID != 0 && iGame != p.iGameID) { p.SendRequest(c, kRefused, f.iSender, { }); return; }
            const uint32_t iNew = p.AssignUser(c);
            RelayBytes a = { 2, 'U' };
            PutU32(a, f.iSender);
            PutU32(a, iNew);
            // The payload names the old id and then the new one. The frame's sender field carries
            // the new id for kHello2 but still the old one for kHello.
            p.SendRequest(c, iCode, iCode == kHello2 ? iNew : f.iSender, a);
        };
    };
    SetAnswer(kHello, Hello(kHello));
    SetAnswer(kHello2, Hello(kHello2));
    // Channel list: one channel "Default" with every user the server knows; a version-1 client
    // below id 5 gets a new id behind 'U', one of 5 or more keeps its id
    SetAnswer(kChannelList, []( RelayPeer &p, size_t c, const RelayFrame &f ) {
        uint32_t iUser = f.iSender;
        if (p.iVersion < 2)
        {
            if (iUser < 5) iUser = p.AssignUser(c);
            else p.aConnections[c].aUsers.push_back(iUser);
        }
        // Counted after the assignment above, so a version-1 newcomer is included. Closed
        // connections keep their ids and count as well.
        size_t iUsers = 0;
        for (const Connection &o : p.aConnections) iUsers += o.aUsers.size();
        RelayBytes a;
        PutU32(a, 1);
        PutU32(a, 8);
        const char *k = "Default";
        // Eight bytes: the seven letters and the terminator, matching the length written before.
        a.insert(a.end(), k, k + 8);
        PutU32(a, uint32_t(iUsers));
        if (p.iVersion < 2)
        {
            a.push_back('U');
            PutU32(a, iUser);
        }
        p.SendRequest(c, kChannelList, f.iSender, a);
    });
    // Join: the user's own join and scene
    SetAnswer(kJoin, []( RelayPeer &p, size_t c, const RelayFrame &f ) {
        RelayBytes a;
        PutU32(a, p.iGameID);
        PutU32(a, 8);
        const char *k = "Default";
        a.insert(a.end(), k, k + 8);
        p.SendRequest(c, kJoin, f.iSender, a);
        // The scene follows as a second frame, so a join yields two answers, in this order.
        RelayBytes s;
        PutU32(s, 0);
        p.SendRequest(c, kScene, f.iSender, s);
    });
}

RelayPeer::~RelayPeer( )
{
    for (Connection &c : aConnections) if (c.iSocket >= 0) ::close(c.iSocket);
    if (iListener >= 0) ::close(iListener);
}

// The returned index stays valid for the peer's lifetime, as entries are never erased. A reference
// from GetConnection does not: growing the vector may move the entries.
size_t RelayPeer::Attach( int iSocket )
{
    Connection c;
    c.iSocket = iSocket;
    aConnections.push_back(c);
    return aConnections.size() - 1;
}

int RelayPeer::ConnectLoopback( uint16_t iPort )
{
    return ConnectLoopback(ProgramLoopback::Host(), iPort);
}

int RelayPeer::ConnectLoopback( const char *pAddress, uint16_t iPort )
{
    return ConnectLoopback(pAddress, iPort, nullptr);
}

int RelayPeer::ConnectLoopback( const char *pAddress, uint16_t iPort, const char *pFrom )
{
    sockaddr_in a = { };
    a.sin_family = AF_INET;
    a.sin_port = htons(iPort);
    // Anything outside 127/8 is turned down before a socket exists, so a wrong address in a test
    // cannot reach another machine.
    if (::inet_pton(AF_INET, pAddress, &a.sin_addr) != 1 || (ntohl(a.sin_addr.s_addr) >> 24) != 127) return -1;
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    if (pFrom)
    {
        // The port stays 0, so the system picks one and only the source address is fixed.
        sockaddr_in f = { };
        f.sin_family = AF_INET;
        if (::inet_pton(AF_INET, pFrom, &f.sin_addr) != 1 || (ntohl(f.sin_addr.s_addr) >> 24) != 127
            || ::bind(s, reinterpret_cast<sockaddr *>(&f), sizeof(f)) != 0) { ::close(s); return -1; }
    }
    // Connecting and every blocking send are bounded only against a hang: a loaded machine is slow
    timeval t = { kHangSeconds, 0 };
    ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof(t));
    if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0) { ::close(s); return -1; }
    return s;
}

int RelayPeer::Listen( )
{
    return Listen(ProgramLoopback::Host(), 0);
}

int RelayPeer::Listen( const char *pAddress, uint16_t iPort )
{
    sockaddr_in a = { };
    a.sin_family = AF_INET;
    a.sin_port = htons(iPort);
    if (::inet_pton(AF_INET, pAddress, &a.sin_addr) != 1 || (ntohl(a.sin_addr.s_addr) >> 24) != 127) return -1;
    // A new call replaces the former listener, but an address refused above leaves that one as it
    // was.
    if (iListener >= 0) ::close(iListener);
    iListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (iListener < 0) return -1;
    socklen_t n = sizeof(a);
    if (::bind(iListener, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0 || ::listen(iListener, 16) != 0
        || ::getsockname(iListener, reinterpret_cast<sockaddr *>(&a), &n) != 0) return -1;
    return ntohs(a.sin_port);
}

bool RelayPeer::AcceptOne( int iMilliseconds )
{
    if (iListener < 0) return false;
    pollfd p = { iListener, POLLIN, 0 };
    if (::poll(&p, 1, iMilliseconds) <= 0) return false;
    const int s = ::accept4(iListener, nullptr, nullptr, SOCK_CLOEXEC);
    if (s < 0) return false;
    Attach(s);
    return true;
}

// With no open connection this returns at once instead of waiting, and a time of 0 reads nothing.
// The frame limit counts everything in aFrames, including frames of earlier calls, and is tested
// between rounds, so one round may go past it.
void RelayPeer::Pump( int iMilliseconds, size_t iUntilFrames )
{
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMilliseconds);
    for (;;)
    {
        std::vector<pollfd> aPoll;
        std::vector<size_t> aIndex;
        for (size_t i = 0; i < aConnections.size(); ++i)
            if (aConnections[i].bOpen && aConnections[i].iSocket >= 0) { aPoll.push_back({ aConnections[i].iSocket, POLLIN, 0 }); aIndex.push_back(i); }
        const auto tNow = std::chrono::steady_clock::now();
        if (aPoll.empty() || tNow >= tEnd || aFrames.size() >= iUntilFrames) return;
        // Less than a millisecond left rounds to 0; waiting 1 instead avoids spinning until the
        // end.
        const int iWait = int(std::chrono::duration_cast<std::chrono::milliseconds>(tEnd - tNow).count());
        if (::poll(aPoll.data(), aPoll.size(), iWait < 1 ? 1 : iWait) <= 0) continue;
        for (size_t k = 0; k < aPoll.size(); ++k)
        {
            if (!(aPoll[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const size_t c = aIndex[k];
            uint8_t aChunk[65536];
            const ssize_t n = ::recv(aConnections[c].iSocket, aChunk, sizeof(aChunk), MSG_DONTWAIT);
            if (n <= 0)
            {
                if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
                // The other end closed or failed. The socket itself is kept until Close or the
                // destructor, so the entry is only left out of polling and forwarding.
                aConnections[c].bOpen = false;
                continue;
            }
            RelayBytes &r = aConnections[c].aReceived;
            r.insert(r.end(), aChunk, aChunk + n);
            // Answers get frames from this local list, so one that clears the received frames or
            // attaches a connection does not invalidate the frame it is handling.
            std::vector<RelayFrame> aNew;
            Split(r, aNew, c);
            for (const RelayFrame &f : aNew)
            {
                aFrames.push_back(f);
                Handle(c, f);
            }
        }
    }
}

void RelayPeer::Handle( size_t c, const RelayFrame &f )
{
    if (f.cKind == 'S' || f.cKind == 'T' || f.cKind == 'Y')
    {
        auto i = aAnswers.find(f.iTarget);
        // A code without an entry is ignored. An empty function set for a code silences its
        // answer, where calling it would throw.
        if (i != aAnswers.end() && i->second) i->second(*this, c, f);
        return;
    }
    if (eRole == kServer) Forward(c, f);
}

void RelayPeer::Forward( size_t iFrom, const RelayFrame &f )
{
    // Rebuilt with the tag the frame came with, not this peer's own, so the receiver sees the
    // sender's bytes.
    const RelayBytes a = Frame(f.sTag, f.cKind, f.iSender, f.iTarget, f.aPayload);
    for (size_t c = 0; c < aConnections.size(); ++c)
    {
        if (c == iFrom || !aConnections[c].bOpen) continue;
        const std::vector<uint32_t> &u = aConnections[c].aUsers;
        const bool bTarget = std::find(u.begin(), u.end(), f.iTarget) != u.end();
        // 'M' goes only where the target id is registered. 'B', 'C' and 'N' go to every other open
        // connection, whatever their target, and further kinds to none.
        if (f.cKind == 'M' ? bTarget : (f.cKind == 'B' || f.cKind == 'C' || f.cKind == 'N')) SendRaw(c, a);
    }
}

// Blocks while the socket is full. When the same thread must also drain the other end,
// SendStepping is the one to use. Pieces of 5 cut 17 bytes into 5, 5, 5 and 2.
bool RelayPeer::SendRaw( size_t c, const RelayBytes &a, size_t iPiece )
{
    if (c >= aConnections.size() || aConnections[c].iSocket < 0) return false;
    const size_t iStep = iPiece ? iPiece : a.size();
    for (size_t i = 0; i < a.size(); )
    {
        const size_t n = std::min(iStep, a.size() - i);
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE
        // would end the test program.
        const ssize_t k = ::send(aConnections[c].iSocket, a.data() + i, n, MSG_NOSIGNAL);
        if (k <= 0) return false;
        i += size_t(k);
    }
    return true;
}

bool RelayPeer::SendStepping( size_t c, const RelayBytes &a, const std::function<void( )> &fStep, int iMilliseconds )
{
    if (c >= aConnections.size() || aConnections[c].iSocket < 0) return false;
    // A copy of the descriptor, since fStep may attach connections and move the entries.
    const int s = aConnections[c].iSocket;
    const auto StallEnd = [&] { return std::chrono::steady_clock::now() + std::chrono::milliseconds(iMilliseconds); };
    auto tEnd = StallEnd();
    for (size_t i = 0; i < a.size(); )
    {
        const ssize_t k = ::send(s, a.data() + i, a.size() - i, MSG_NOSIGNAL | MSG_DONTWAIT);
        // Each byte taken restarts the stall time, so a slow but moving transfer may last much
        // longer than iMilliseconds in all.
        if (k > 0) { i += size_t(k); tEnd = StallEnd(); continue; }
        if (k == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return false;
        if (std::chrono::steady_clock::now() >= tEnd) return false;
        fStep();
        // Waits up to 1 ms for room, so that fStep keeps running often without a busy loop.
        pollfd p = { s, POLLOUT, 0 };
        ::poll(&p, 1, 1);
    }
    return true;
}

bool RelayPeer::SendFrame( size_t c, char cKind, uint32_t iSender, uint32_t iTarget, const RelayBytes &aPayload )
{
    return SendRaw(c, Frame(sTag, cKind, iSender, iTarget, aPayload));
}

char RelayPeer::RequestLetter( ) const
{
    if (iVersion < 2) return 'S';
    return eRole == kServer ? 'Y' : 'T';
}

bool RelayPeer::SendRequest( size_t c, uint32_t iCode, uint32_t iSender, const RelayBytes &aPayload )
{
    // A client's hello always goes as 'T', a server's hello reply as 'Y'
    char cLetter = RequestLetter();
    if (iCode == kHello || iCode == kHello2) cLetter = eRole == kServer ? 'Y' : 'T';
    return SendFrame(c, cLetter, iSender, iCode, aPayload);
}

void RelayPeer::Close( size_t c )
{
    if (c >= aConnections.size() || aConnections[c].iSocket < 0) return;
    ::close(aConnections[c].iSocket);
    // The entry remains with -1, which keeps later indexes unchanged and makes a second Close do
    // nothing.
    aConnections[c].iSocket = -1;
    aConnections[c].bOpen = false;
}

void RelayPeer::Reset( size_t c )
{
    if (c >= aConnections.size() || aConnections[c].iSocket < 0) return;
    // Must be set before the close: lingering for 0 seconds makes TCP drop unsent data and send a
    // reset instead of the normal end.
    const linger o = { 1, 0 };
    ::setsockopt(aConnections[c].iSocket, SOL_SOCKET, SO_LINGER, &o, sizeof(o));
    Close(c);
}

uint32_t RelayPeer::AssignUser( size_t c )
{
    // The id is used up even when c names no connection; it is then recorded nowhere, and no 'M'
    // frame reaches it.
    const uint32_t i = iNextUser++;
    if (c < aConnections.size()) aConnections[c].aUsers.push_back(i);
    return i;
}

std::vector<RelayFrame> RelayPeer::ReceivedOfKind( char cKind ) const
{
    std::vector<RelayFrame> a;
    for (const RelayFrame &f : aFrames) if (f.cKind == cKind) a.push_back(f);
    return a;
}

} // namespace VelmoTest
