#pragma once
// A SOCKS 4 CONNECT exchange on a socket already connected to the proxy: the request bytes, the
// send with its two retries on a reopened connection, and the reply wait, bounded in time. Shared
// by the HTTP requests (3-byte replies) and the relay connections (longer replies).

#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace ClientCore {

using EngineCore::Buffer;
using EngineCore::String;

class Socks4Exchange
{
public:
    enum Result { kGranted, kDenied, kSendFailed };

    static constexpr uint8_t  kGrantedCode      = 0x5A;         // 'Z', request granted
    static constexpr uint32_t kReadChunk        = 16384;        // bytes per read of the reply
    static constexpr uint32_t kMaxReplySize     = 65536;        // reading stops there; a proxy's reply is a few bytes
    static constexpr uint32_t kSettleMilliseconds = 10;         // wait for more bytes after each read

    // Reopens the connection to the proxy (without an exchange); false when that failed
    typedef bool (*ReopenFunction)( void *pUserData, int &iSocket );

    // Request: 04 01, port high byte first, the IPv4 address in network order or, for address 0,
    // the host name and its zero; then an empty user id (one zero byte)
    static void     BuildConnectRequest ( uint32_t iAddress, const String &sHost, uint16_t iPort, Buffer &oOut );
    static uint32_t GetDestinationAddress( const String &sHost );   // dotted, else looked up, else all ones

    // The whole exchange: kGranted when at least iMinReplyLength bytes came and the second is 0x5A
    static Result   Run                 ( int &iSocket, const Buffer &oRequest, uint32_t iMinReplyLength, uint32_t iTimeoutMilliseconds,
                                          ReopenFunction pReopen, void *pUserData, Buffer &oReply );
    // The reply alone: reads until no byte waits and at least iMinReplyLength arrived, the peer
    // closes, a read fails or the time-out passes; kGranted or kDenied
    static Result   ReadReply           ( int iSocket, uint32_t iMinReplyLength, uint32_t iTimeoutMilliseconds, Buffer &oReply );
    static bool     SendRequest         ( int &iSocket, const Buffer &oRequest, ReopenFunction pReopen, void *pUserData );
};

}} // namespace Corvane::ClientCore
