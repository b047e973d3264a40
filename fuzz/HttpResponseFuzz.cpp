// An HTTP response as a request reads it: a loopback peer serves the input in pieces and closes,
// the request's receive step reads it and its data callback takes the body. The first byte gives
// the size of the pieces (at most 64 of them), the second the callback's answer; the rest is the
// response. Every header kind is also read from the head and from the raw input. Whatever
// arrives, the head stays within its bound, a complete known-length body has exactly its length,
// and nothing hangs. One thread: the peer's side runs between the request's steps, a piece at a time.
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/Messaging/MessageParser_HTTP.h"
#include "EngineCore/Network/Http/HTTPRequest.h"
#include "EngineCore/Network/NetworkManager.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <string>
#include <unistd.h>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;

namespace {

constexpr int kMaxPasses = 4000;
constexpr size_t kMaxPieces = 64;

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

const int32_t kAnswers[] = { 1, 0, -1, -2, -16, 7 };

struct Seen
{
    uint64_t iTaken = 0;
    int32_t  iAnswer = 1;
};

int32_t OnData( const uint8_t *p, int32_t n, uint32_t, bool bComplete, const String &, void *pArg, void * )
{
    Seen &o = *static_cast<Seen *>(pArg);
    if (n > 0 && p == nullptr) std::abort();
    const int32_t iResult = bComplete ? 0 : o.iAnswer;
    if (n > 0 && iResult != -1 && iResult != -16) o.iTaken += uint64_t(n);
    return iResult;
}

void ReadEveryKind( const String &sHead )
{
    bool b = false;
    uint32_t i = 0;
    String s;
    GetHTTPHeaderField(kHTTPStatusOK, sHead, &b);
    GetHTTPHeaderField(kHTTPCookies, sHead, &s);
    GetHTTPHeaderField(kHTTPContentLength, sHead, &i);
    GetHTTPHeaderField(kHTTPLastModified, sHead, &s);
    GetHTTPHeaderField(kHTTPETag, sHead, &s);
    GetHTTPHeaderField(kHTTPChunked, sHead, &b);
    FindHTTPHeaderValue(sHead, "Content-Range", s);
    GetHTTPStatusCode(sHead);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t iSize )
{
    if (iSize < 2 || iSize > 98304 || !Listen()) return 0;
    static NetworkManager *pOwner = nullptr;
    if (pOwner == nullptr)
    {
        pOwner = new NetworkManager();
        pOwner->Init(nullptr, nullptr);
        pOwner->SetSocketTimeout(1);
    }
    // At most kMaxPieces pieces: each costs the peer and the request a system call or two
    const size_t iPiece = std::max<size_t>(1 + size_t(pData[0]) * 64, (iSize - 2 + kMaxPieces - 1) / kMaxPieces);
    Seen oSeen;
    oSeen.iAnswer = kAnswers[pData[1] % (sizeof(kAnswers) / sizeof(kAnswers[0]))];
    const uint8_t *pResponse = pData + 2;
    const size_t iResponse = iSize - 2;

    // The raw input as a head and split as a response
    {
        String sHead;
        sHead.AddData(uint32_t(iResponse), reinterpret_cast<const char *>(pResponse));
        ReadEveryKind(sHead);
        Buffer oBody;
        String sSplit;
        if (SplitHTTPResponse(sSplit, pResponse, uint32_t(iResponse), oBody) && sSplit.GetLength() + oBody.GetDataSize() != iResponse
            && sSplit.GetLength() != 0)
            std::abort();
    }

    char aURL[64];
    std::snprintf(aURL, sizeof(aURL), "http://127.0.0.1:%u/f", unsigned(iPort));
    HTTPRequest *pQueued = HTTPRequest::CreateGet(pOwner, String(aURL), String());
    if (pQueued == nullptr) std::abort();
    HTTPRequest *p = Memory::New<HTTPRequest>(pOwner);
    p->CopyFrom(*pQueued);
    Memory::Delete(pQueued);
    p->SetDataCallback(OnData, &oSeen, nullptr);

    // The request goes out; the peer accepts it and reads it whole (the request was sent before)
    for (int i = 0; i < kMaxPasses && p->IsToSend(); ++i)
        if (!p->SendStep() && (p->HasError() || p->GetSocket() < 0)) break;
    int s = -1;
    pollfd oWait = { iListener, POLLIN, 0 };
    if (!p->IsToSend() && poll(&oWait, 1, 1000) > 0)
        s = accept4(iListener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    char aDrain[4096];
    if (s >= 0) while (recv(s, aDrain, sizeof(aDrain), 0) > 0) { }

    // The peer sends a piece (as much of it as the socket takes) before each receive step, and ends
    // its side after the last
    const auto oEnd = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    size_t iSent = 0;
    bool bClosed = s < 0, bDone = false;
    for (int i = 0; i < kMaxPasses && !bDone && std::chrono::steady_clock::now() < oEnd; ++i)
    {
        if (!bClosed)
        {
            const size_t n = iResponse - iSent < iPiece ? iResponse - iSent : iPiece;
            const ssize_t k = n ? send(s, pResponse + iSent, n, MSG_NOSIGNAL | MSG_DONTWAIT) : 0;
            if (k > 0) iSent += size_t(k);
            if (iSent == iResponse || (k < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
            {
                shutdown(s, SHUT_WR);
                bClosed = true;
            }
        }
        if (p->GetSocket() < 0) break;
        pollfd o = { p->GetSocket(), POLLIN, 0 };
        if (poll(&o, 1, bClosed ? 20 : 0) > 0 && p->ReceiveStep(true))
        {
            // Complete by the receive step: a known length arrived whole
            bDone = true;
            if (p->IsComplete() && p->IsStatusOK() && !p->IsLengthUnknown() && p->GetBytesTransferred() != p->GetContentLength()) std::abort();
        }
        if (p->DeliverData()) break;
        if (p->GetResponseHeaders().GetLength() > kHTTPMaxHeaderSize) std::abort();
        if (p->GetResponseBody().GetDataSize() > HTTPRequest::kMaxUndeliveredBody + HTTPRequest::kIOBufferSize) std::abort();
    }
    // (a callback answering "done" completes a request whatever has arrived: its own choice)
    if (p->IsStatusOK() && p->GetBytesDelivered() != oSeen.iTaken) std::abort();
    ReadEveryKind(p->GetResponseHeaders());
    p->Disconnect();
    if (s >= 0) close(s);
    Memory::Delete(p);
    return 0;
}
