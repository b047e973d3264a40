// The resume of a paused HTTP request: the answer to its Range request as the request reads it.
// A first attempt delivers D bytes of a 200 answer and pauses; the request starts again with
// "Range: bytes=D-" and a loopback peer serves the input as the answer, in pieces, then closes.
// Input: two bytes give D (1 to 4096), the third the number of pieces (1 to 8), the fourth the data
// callback's answer; the rest is the answer. Whatever arrives, the resumed bytes continue the first
// D exactly: a 206 from its first body byte, a 200 after its first D; a known length is never
// passed, and nothing hangs. One thread: the peer's side runs between the request's steps.
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/Messaging/MessageParser_HTTP.h"
#include "EngineCore/Network/Http/HTTPRequest.h"
#include "EngineCore/Network/NetworkManager.h"

#include <arpa/inet.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;

namespace {

constexpr uint32_t kFirstLength = 8192;                         // the first answer's whole length
constexpr int kMaxPasses = 4000;

int iListener = -1;
uint16_t iPort = 0;

bool Listen( )
{
    if (iListener >= 0) return true;
    iListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (iListener < 0) return false;
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof(a);
    if (bind(iListener, reinterpret_cast<sockaddr *>(&a), n) != 0 || listen(iListener, 4) != 0
        || getsockname(iListener, reinterpret_cast<sockaddr *>(&a), &n) != 0) return false;
    iPort = ntohs(a.sin_port);
    return true;
}

uint8_t FirstByte( uint32_t i ) { return uint8_t(i * 7 + 3); }

const int32_t kAnswers[] = { 1, 0, -1, -2, -16, 7 };

struct Seen
{
    std::string sTaken;                                         // bytes the callback took
    int32_t     iAnswer = 1;
    uint32_t    iWhole = 0;
};

int32_t OnData( const uint8_t *p, int32_t n, uint32_t iWhole, bool bComplete, const String &, void *pArg, void * )
{
    Seen &o = *static_cast<Seen *>(pArg);
    if (n > 0 && p == nullptr) std::abort();
    o.iWhole = iWhole;
    const int32_t iResult = bComplete ? 0 : o.iAnswer;
    if (n > 0 && iResult != -1 && iResult != -16 && iResult != -256) o.sTaken.append(reinterpret_cast<const char *>(p), size_t(n));
    return iResult;
}

// The peer's side of the next connection: accepted, its request read whole (the request is sent
// before this runs), -1 when none came
int Accept( std::string &sRequest )
{
    pollfd oWait = { iListener, POLLIN, 0 };
    if (poll(&oWait, 1, 1000) <= 0) return -1;
    const int s = accept4(iListener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (s < 0) return -1;
    char a[4096];
    for (ssize_t n; (n = recv(s, a, sizeof(a), 0)) > 0; ) sRequest.append(a, size_t(n));
    return s;
}

// Sends while the socket takes it; the count sent
size_t SendSome( int s, const uint8_t *p, size_t n )
{
    const ssize_t i = n ? send(s, p, n, MSG_NOSIGNAL | MSG_DONTWAIT) : 0;
    return i > 0 ? size_t(i) : 0;
}

// The client's steps: connects and sends the request text
bool SendRequest( HTTPRequest &r )
{
    for (int i = 0; i < kMaxPasses && r.IsToSend(); ++i)
        if (!r.SendStep() && (r.HasError() || r.GetSocket() < 0)) return false;
    return !r.IsToSend();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 4 || iSize > 65536 || !Listen()) return 0;
    static NetworkManager *pOwner = nullptr;
    static HTTPRequest *pQueued = nullptr;
    if (pOwner == nullptr)
    {
        pOwner = new NetworkManager();
        pOwner->Init(nullptr, nullptr);
        pOwner->SetSocketTimeout(1);
        char aURL[64];
        std::snprintf(aURL, sizeof(aURL), "http://127.0.0.1:%u/f", unsigned(iPort));
        pQueued = HTTPRequest::CreateGet(pOwner, String(aURL), String());
        if (pQueued == nullptr) std::abort();
    }
    const uint32_t iDelivered = 1 + ((uint32_t(pData[0]) | uint32_t(pData[1]) << 8) % 4096u);
    // At most 8 pieces: each costs the peer and the request a system call or two
    const size_t iPieces = 1 + pData[2] % 8u;
    const size_t iPiece = (iSize - 4) / iPieces + 1;
    Seen oSeen;
    const int32_t iAnswer = kAnswers[pData[3] % (sizeof(kAnswers) / sizeof(kAnswers[0]))];
    const uint8_t *pAnswer = pData + 4;
    const size_t iAnswerSize = iSize - 4;

    // First attempt: D bytes of a 200 taken, then a pause
    HTTPRequest *p = Memory::New<HTTPRequest>(pOwner);
    p->CopyFrom(*pQueued);
    p->SetDataCallback(OnData, &oSeen, nullptr);
    std::string sRequest;
    if (!SendRequest(*p)) std::abort();
    int s = Accept(sRequest);
    if (s < 0) std::abort();
    std::string sFirst = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(kFirstLength) + "\r\n\r\n";
    for (uint32_t i = 0; i < iDelivered; ++i) sFirst += char(FirstByte(i));
    size_t iSent = 0;
    for (int i = 0; i < kMaxPasses && p->GetBytesDelivered() < iDelivered; ++i)
    {
        iSent += SendSome(s, reinterpret_cast<const uint8_t *>(sFirst.data()) + iSent, sFirst.size() - iSent);
        p->ReceiveStep(true);
        p->DeliverData();
    }
    if (p->GetBytesDelivered() != iDelivered) std::abort();
    oSeen.iAnswer = HTTPRequest::kDataPause;
    p->DeliverData();
    close(s);
    if (!p->IsPaused()) std::abort();

    // Back on a channel, as the manager starts it: a copy, unpaused, asking for the rest
    HTTPRequest *q = Memory::New<HTTPRequest>(pOwner);
    q->CopyFrom(*p);
    Memory::Delete(p);
    q->SetPaused(false);
    oSeen.iAnswer = iAnswer;
    const std::string sFirstTaken = oSeen.sTaken;
    oSeen.sTaken.clear();
    sRequest.clear();
    if (!SendRequest(*q)) std::abort();
    s = Accept(sRequest);
    if (s < 0) std::abort();
    if (sRequest.find("\r\nRange: bytes=" + std::to_string(iDelivered) + "-\n\r\n") == std::string::npos) std::abort();
    iSent = 0;
    bool bClosed = false, bDone = false;
    for (int i = 0; i < kMaxPasses && !bDone; ++i)
    {
        if (!bClosed)
        {
            const size_t n = iAnswerSize - iSent < iPiece ? iAnswerSize - iSent : iPiece;
            iSent += SendSome(s, pAnswer + iSent, n);
            if (iSent == iAnswerSize)
            {
                shutdown(s, SHUT_WR);
                bClosed = true;
            }
        }
        pollfd o = { q->GetSocket(), POLLIN, 0 };
        if (q->GetSocket() >= 0 && poll(&o, 1, bClosed ? 50 : 0) > 0) q->ReceiveStep(true);
        // A request that came to its end has had its last offer: answers that keep the bytes
        // (-1, -16) would be offered the same again
        const bool bEnded = q->IsComplete() || !q->IsStatusOK();
        bDone = q->DeliverData() || q->IsPaused() || bEnded;
        if (q->GetResponseHeaders().GetLength() > kHTTPMaxHeaderSize) std::abort();
        if (q->GetResponseBody().GetDataSize() > HTTPRequest::kMaxUndeliveredBody + HTTPRequest::kIOBufferSize) std::abort();
    }
    close(s);

    // What the resumed answer gave continues the first D bytes: a 206 from its first body byte, a
    // 200 after its first D (the head is the text stored; the body follows it in the input)
    if (q->IsStatusOK() && !oSeen.sTaken.empty())
    {
        const int32_t iCode = GetHTTPStatusCode(q->GetResponseHeaders());
        const size_t iHead = q->GetResponseHeaders().GetLength();
        const size_t iFrom = iHead + (iCode == 206 ? 0 : iDelivered);
        if (iCode != 200 && iCode != 206) std::abort();
        if (iFrom + oSeen.sTaken.size() > iAnswerSize || std::memcmp(pAnswer + iFrom, oSeen.sTaken.data(), oSeen.sTaken.size()) != 0)
            std::abort();
        if (q->GetBytesDelivered() != iDelivered + oSeen.sTaken.size()) std::abort();
        if (!q->IsLengthUnknown() && q->GetBytesDelivered() > q->GetWholeLength()) std::abort();
        if (q->IsComplete() && !q->IsLengthUnknown() && oSeen.iWhole != 0 && q->GetBytesDelivered() > oSeen.iWhole) std::abort();
    }
    if (sFirstTaken.size() != iDelivered) std::abort();
    q->Disconnect();
    Memory::Delete(q);
    return 0;
}
