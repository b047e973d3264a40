/*
 * Speaks the client side of a SOCKS 4 CONNECT over a socket that already leads to the proxy. A
 * caller obtains the destination address, builds the request bytes, then lets Run send them and
 * wait for the verdict. Sending may replace the socket through the caller's reopen function, which
 * is why the socket is passed by reference and must be read again afterwards.
 */
#include "EngineCore/Network/Http/Socks4Exchange.h"

#include "Platform/Posix/Socket_Posix.h"

#include <chrono>
#include <thread>

namespace Corvane { namespace ClientCore {

using EngineCore::Socket_Posix;

void Socks4Exchange::BuildConnectRequest( uint32_t iAddress, const String &sHost, uint16_t iPort, Buffer &oOut )
{
    oOut.Empty(false);
    // Version 4, command 1 (CONNECT), then the port: 1080 is 0x0438 and goes out as 04 38.
    const uint8_t aHead[4] = { 4, 1, uint8_t(iPort >> 8), uint8_t(iPort & 0xFF) };
    oOut.AddData(4, aHead);
    if (iAddress == 0)
    {
        // No address: the proxy resolves the name given after the header
        oOut.AddData(sHost.GetLength(), sHost.GetSafeBuffer());
        const uint8_t iZero = 0;
        oOut.AddData(1, &iZero);
    }
    else
    {
        // The address is already in network order: its bytes go out as they lie in memory
        const uint8_t aAddress[4] = { uint8_t(iAddress & 0xFF), uint8_t((iAddress >> 8) & 0xFF),
                                      uint8_t((iAddress >> 16) & 0xFF), uint8_t(iAddress >> 24) };
        oOut.AddData(4, aAddress);
    }
    const uint8_t iEmptyUser = 0;
    oOut.AddData(1, &iEmptyUser);
}

uint32_t Socks4Exchange::GetDestinationAddress( const String &sHost )
{
    uint32_t iAddress = Socket_Posix::kAddressNone;
    if (Socket_Posix::ParseDottedAddress(sHost.GetSafeBuffer(), iAddress) && iAddress != Socket_Posix::kAddressNone) return iAddress;
    iAddress = Socket_Posix::kAddressNone;
    if (!Socket_Posix::LookUpAddress(sHost.GetSafeBuffer(), iAddress)) iAddress = Socket_Posix::kAddressNone;
    return iAddress;
}

Socks4Exchange::Result Socks4Exchange::Run( int &iSocket, const Buffer &oRequest, uint32_t iMinReplyLength, uint32_t iTimeoutMilliseconds,
                                            ReopenFunction pReopen, void *pUserData, Buffer &oReply )
{
    if (!SendRequest(iSocket, oRequest, pReopen, pUserData)) return kSendFailed;
    return ReadReply(iSocket, iMinReplyLength, iTimeoutMilliseconds, oReply);
}

static bool SendWhole( int iSocket, const Buffer &oRequest )
{
    uint32_t iSent = 0;
    while (iSent < oRequest.GetDataSize())
    {
        // One send may take only part of the request; the loop continues from the first unsent
        // byte.
        const ssize_t n = Socket_Posix::Send(iSocket, oRequest.GetData(iSent), oRequest.GetDataSize() - iSent);
        if (n <= 0) return false;
        iSent += uint32_t(n);
    }
    return true;
}

// A send that would block is tried again on a reopened connection, at once and then after 10 ms;
// after the second retry the reply is read whatever the send gave.
bool Socks4Exchange::SendRequest( int &iSocket, const Buffer &oRequest, ReopenFunction pReopen, void *pUserData )
{
    // Attempt 0 blocked: reopen at once. Attempt 1 blocked: sleep 10 ms, then reopen. Attempt 2
    // blocked: give up sending and report true. An error other than would-block ends the loop with
    // false at any attempt.
    for (uint32_t iAttempt = 0; ; ++iAttempt)
    {
        if (iSocket >= 0 && SendWhole(iSocket, oRequest)) return true;
        if (iSocket < 0 || !Socket_Posix::IsWouldBlock(Socket_Posix::GetLastError())) return false;
        if (iAttempt == 2) return true;
        if (iAttempt == 1) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (pReopen == nullptr || !pReopen(pUserData, iSocket)) return false;
    }
}

Socks4Exchange::Result Socks4Exchange::ReadReply( int iSocket, uint32_t iMinReplyLength, uint32_t iTimeoutMilliseconds, Buffer &oReply )
{
    typedef std::chrono::steady_clock Clock;
    // The steady clock keeps the time-out correct when the system time is changed during the wait.
    const Clock::time_point oDeadline = Clock::now() + std::chrono::milliseconds(iTimeoutMilliseconds);
    oReply.Empty(false);
    uint8_t aChunk[kReadChunk];
    for (;;)
    {
        const int iWaiting = Socket_Posix::GetPendingByteCount(iSocket);
        if (iWaiting < 0) return kDenied;
        // The size is tested before the read, so the buffer can pass kMaxReplySize by less than
        // one chunk.
        if (iWaiting > 0 && oReply.GetDataSize() < kMaxReplySize)
        {
            const ssize_t n = Socket_Posix::Receive(iSocket, aChunk, sizeof(aChunk));
            if (n < 0 && !Socket_Posix::IsWouldBlock(Socket_Posix::GetLastError())) return kDenied;
            if (n > 0) oReply.AddData(uint32_t(n), aChunk);
            if (n == 0) break;                                  // closed while bytes were announced
        }
        else if (oReply.GetDataSize() >= iMinReplyLength)
        {
            break;
        }
        const Clock::time_point oNow = Clock::now();
        if (oNow >= oDeadline) break;
        const int64_t iLeft = std::chrono::duration_cast<std::chrono::milliseconds>(oDeadline - oNow).count();
        // Waiting in slices of at most 10 ms lets the loop notice both a reply that has gone quiet
        // and the deadline: with 4 ms left it waits 4 ms.
        const uint32_t iWait = iLeft < int64_t(kSettleMilliseconds) ? uint32_t(iLeft) : kSettleMilliseconds;
        const int iReady = Socket_Posix::WaitReadable(iSocket, iWait);
        if (iReady < 0) return kDenied;
        // Readable with nothing waiting: the proxy closed the connection
        if (iReady > 0 && Socket_Posix::GetPendingByteCount(iSocket) == 0) break;
    }
    // The second test guards the read of byte 1 when the caller asked for a minimum of 0 or 1.
    // Ending by time-out or by a close is no failure in itself; a long enough reply is still
    // judged by its code.
    if (oReply.GetDataSize() < iMinReplyLength || oReply.GetDataSize() < 2) return kDenied;
    return oReply.GetData()[1] == kGrantedCode ? kGranted : kDenied;
}

}} // namespace Corvane::ClientCore
