// A connection's frames and voice share one stream: broadcasts and voice blocks queued together
// for a peer that reads a little at a time through a small receive buffer reach it whole and in
// order, however often a full socket cuts the sends in the middle of a frame.
#include "EngineCore/Network/Zvbin/ZVBINRequest.h"

#include "EngineCore/Network/Zvbin/ZVBINSharedFrames.h"
#include "Platform/Posix/Socket_Posix.h"

#include "support/net/RelayFixture.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using namespace VelmoTest;
using namespace VelmoTest::RelayCodec;

namespace {

constexpr int      kRounds          = 100;                          // each queues the frames and voice blocks below at once
constexpr int      kFramesPerRound  = 4;                            // broadcasts of 1,200 to 7,200 bytes
constexpr int      kVoicePerRound   = 2;                            // voice blocks of 320 to 720 bytes of samples
constexpr uint32_t kQueueBelow      = 64u << 10;                    // a round is queued once less than this waits
// The connection's socket holds little unsent and the peer's little unread, so that the sends fill
// the socket again and again and are cut, most often inside a frame
constexpr int      kSendBuffer      = 8 << 10;                      // the system doubles it
constexpr int      kReceiveBuffer   = 16 << 10;
constexpr size_t   kReadSize        = 1000;                         // bytes the peer takes at one read
constexpr int      kHangMilliseconds = 60000;
constexpr uint32_t kMono22050       = 87586;                        // 1 × 65536 + 22050

// The payload of the i-th frame of a kind: no byte is 'Q', so no tag appears inside a payload
RelayBytes Pattern( size_t n, uint32_t i )
{
    RelayBytes a(n);
    for (size_t k = 0; k < n; ++k) a[k] = uint8_t(0x80 | ((k * 7 + i * 13) & 0x7F));
    return a;
}

RelayFrame FrameOf( char cKind, uint32_t iSender, uint32_t iTarget, RelayBytes aPayload )
{
    RelayFrame f;
    f.sTag = "QXS5";
    f.cKind = cKind;
    f.iSender = iSender;
    f.iTarget = iTarget;
    f.aPayload = std::move(aPayload);
    return f;
}

RelayBytes Wire( const RelayFrame &f )
{
    return Frame(f.sTag, f.cKind, f.iSender, f.iTarget, f.aPayload);
}

// What a received frame has other than the frame sent; empty when they are the same
std::string Difference( const RelayFrame &f, const RelayFrame &s )
{
    if (f.sTag != s.sTag) return "tag " + f.sTag;
    if (f.cKind != s.cKind) return std::string("kind ") + f.cKind;
    if (f.aPayload.size() != s.aPayload.size())
        return "length " + std::to_string(f.aPayload.size()) + " instead of " + std::to_string(s.aPayload.size());
    if (f.iSender != s.iSender) return "sender " + std::to_string(f.iSender);
    if (f.iTarget != s.iTarget) return "target " + std::to_string(f.iTarget);
    if (f.aPayload != s.aPayload)
    {
        const size_t k = size_t(std::mismatch(f.aPayload.begin(), f.aPayload.end(), s.aPayload.begin()).first - f.aPayload.begin());
        return "payload differs at byte " + std::to_string(k);
    }
    return std::string();
}

class ZVBINRequestSendTest : public ZvbinFixture
{
protected:
    int iPeer = -1;                                                 // the reading peer's end
    int iSocket = -1;                                               // the connection's end, which it owns
    ZVBINRequest *c = nullptr;

    // The connection accepted, as a relay server accepts a peer, on this program's loopback
    // address from a peer whose receive buffer was made small before it connected
    void SetUp( ) override
    {
        ZvbinFixture::SetUp();
        const uint32_t iLoopback = ProgramLoopback::Address();
        int iListener = -1;
        ASSERT_EQ(Socket_Posix::Listen(iLoopback, 0, 1, 5, iListener), 0);
        sockaddr_in o = { };
        o.sin_family = AF_INET;
        o.sin_port = htons(Socket_Posix::GetLocalPort(iListener));
        o.sin_addr.s_addr = iLoopback;
        iPeer = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(iPeer, 0);
        ASSERT_EQ(::setsockopt(iPeer, SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof(kReceiveBuffer)), 0);
        ASSERT_EQ(::connect(iPeer, reinterpret_cast<const sockaddr *>(&o), sizeof(o)), 0);
        pollfd p = { iListener, POLLIN, 0 };
        ::poll(&p, 1, kHangMilliseconds);
        iSocket = Socket_Posix::AcceptNow(iListener);
        ::close(iListener);
        ASSERT_GE(iSocket, 0);
        ASSERT_TRUE(Socket_Posix::SetSendBufferSize(iSocket, uint32_t(kSendBuffer)));
        c = Connection(false, iSocket);
        c->SetServerSideVersion(2);                                 // frames go out unchanged
    }
    void TearDown( ) override
    {
        if (iPeer >= 0) ::close(iPeer);
        ZvbinFixture::TearDown();
    }
};

} // namespace

// Broadcasts (from user 7, every other one a shared copy) and voice blocks (from user 8) queued in
// rounds while the relay thread's sends drain the socket: the peer gets every frame whole, each
// kind in the order it was queued, and nothing else
TEST_F(ZVBINRequestSendTest, FramesAndVoiceReachASlowReaderWholeAndInOrder)
{
    std::vector<RelayFrame> aBroadcasts, aVoice;
    size_t iExpected = 0;
    for (uint32_t i = 0; i < uint32_t(kRounds * kFramesPerRound); ++i)
    {
        aBroadcasts.push_back(FrameOf('B', 7, 10, Pattern(1200 + (i * 977) % 6000, i)));
        iExpected += Wire(aBroadcasts.back()).size();
    }
    for (uint32_t i = 0; i < uint32_t(kRounds * kVoicePerRound); ++i)
    {
        aVoice.push_back(FrameOf('N', 8, 0, VoiceBlock(kMono22050, Pattern(320 + (i * 131) % 400, i))));
        iExpected += Wire(aVoice.back()).size();
    }

    // The peer takes what has come, a little at a time, until it holds every byte sent
    RelayBytes aReceived;
    std::atomic<bool> bStop { false };
    std::thread oPeer([&] {
        uint8_t aRead[kReadSize];
        const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangMilliseconds);
        while (aReceived.size() < iExpected && !bStop.load() && std::chrono::steady_clock::now() < tEnd)
        {
            pollfd p = { iPeer, POLLIN, 0 };
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::recv(iPeer, aRead, std::min(kReadSize, iExpected - aReceived.size()), 0);
            if (n <= 0) break;
            aReceived.insert(aReceived.end(), aRead, aRead + n);
        }
    });

    // The update's queueing and the relay thread's sends, on this thread: a round is queued while
    // little waits; a send that leaves the socket full waits for it to drain a little
    size_t iBroadcast = 0, iSpoken = 0, iFullSends = 0;
    bool bSent = true;
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangMilliseconds);
    while (bSent && std::chrono::steady_clock::now() < tEnd)
    {
        const uint32_t iOutgoing = c->GetOutgoingSize();
        if (iBroadcast < aBroadcasts.size() && iOutgoing < kQueueBelow)
        {
            for (int i = 0; i < kFramesPerRound; ++i, ++iBroadcast)
            {
                const RelayBytes a = Wire(aBroadcasts[iBroadcast]);
                ZVBINSharedFrames *pShared = nullptr;
                if (iBroadcast % 2) c->QueueOutgoingFrame(uint32_t(a.size()), a.data());
                else c->QueueOutgoingFrame(uint32_t(a.size()), a.data(), pShared);
                ZVBINSharedFrames::Release(pShared);
            }
            for (int i = 0; i < kVoicePerRound; ++i, ++iSpoken)
            {
                const RelayBytes a = Wire(aVoice[iSpoken]);
                c->QueueOutgoingStreamData(uint32_t(a.size()), a.data());
            }
            continue;
        }
        if (iBroadcast == aBroadcasts.size() && iOutgoing == 0) break;
        bSent = c->Send();
        pollfd p = { iSocket, POLLOUT, 0 };
        if (::poll(&p, 1, 0) == 0)
        {
            ++iFullSends;
            ::poll(&p, 1, 10);
        }
    }
    EXPECT_TRUE(bSent);
    EXPECT_EQ(c->GetOutgoingSize(), 0u);
    bStop = c->GetOutgoingSize() != 0;
    oPeer.join();
    ASSERT_EQ(aReceived.size(), iExpected);
    // Sends filled the socket again and again (the rounds take about a hundred sends, of which a
    // quarter to three quarters leave it full)
    EXPECT_GE(iFullSends, size_t(kRounds / 10));

    std::vector<RelayFrame> aFrames;
    Split(aReceived, aFrames, 0);
    EXPECT_TRUE(aReceived.empty());
    size_t iB = 0, iN = 0, iWrong = 0;
    std::string sFirst;
    for (size_t i = 0; i < aFrames.size(); ++i)
    {
        const RelayFrame &f = aFrames[i];
        const bool bVoice = f.cKind == 'N';
        const std::vector<RelayFrame> &aKind = bVoice ? aVoice : aBroadcasts;
        size_t &k = bVoice ? iN : iB;
        const std::string s = k < aKind.size() ? Difference(f, aKind[k]) : std::string("one frame too many");
        if (!s.empty() && iWrong++ == 0)
            sFirst = "received frame " + std::to_string(i) + ", " + (bVoice ? "voice block " : "broadcast ") + std::to_string(k)
                   + ": " + s;
        ++k;
    }
    EXPECT_EQ(iWrong, 0u) << sFirst;
    EXPECT_EQ(aFrames.size(), aBroadcasts.size() + aVoice.size());
    EXPECT_EQ(iB, aBroadcasts.size());
    EXPECT_EQ(iN, aVoice.size());
}
