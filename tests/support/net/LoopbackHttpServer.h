#pragma once
// An HTTP/1.0 server on 127.0.0.1 for the network tests, plain or TLS (certificates from
// TestCertificates). Every connection reads one request and answers from the route table, which
// tests extend: files with their length, validators and byte ranges, the raw request echoed back,
// any status, redirects, cookies, close-delimited bodies, LF-only headers, and fault modes on the
// way out. It records every request and what it sent. POSIX and OpenSSL only.

#include "support/HangBound.h"
#include "support/net/LoopbackListener.h"
#include "support/net/TestCertificates.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;

namespace VelmoTest {

class LoopbackHttpServer : public LoopbackListener
{
public:
    static constexpr size_t kMaxRequestSize     = 1 << 20;      // a larger request is cut there
    static constexpr int    kRequestTimeout     = kHangMilliseconds; // for the whole request to arrive: only a hang reaches it
    static constexpr size_t kRecordedSentBytes  = 1 << 20;      // bytes of each answer kept in its record

    enum TLSMode { kPlain, kTLS, kTLS11Only };                  // TLS 1.1 alone: refused by a current client

    struct Faults                                               // on the way out; -1 and 0 mean off
    {
        uint32_t    iThrottleBytesPerSecond = 0;
        bool        bOneByteSegments        = false;
        uint32_t    iDelayFirstByteMs       = 0;
        int64_t     iStallAfter             = -1;               // answer bytes, then nothing until stopped
        int64_t     iTruncateBodyAt         = -1;               // body bytes sent of the length declared, then close
        int64_t     iResetAfter             = -1;               // answer bytes, then a reset
        bool        bCloseBeforeHeaders     = false;
        bool        bHeadersWithoutEnd      = false;            // no blank line, then close
        uint32_t    iDripMilliseconds       = 0;                // each byte alone, this long after the one before
    };

    struct Route
    {
        int         iStatus                 = 200;
        std::string sReason                 = "OK";
        std::string sStatusLine;                                // replaces "HTTP/1.0 <status> <reason>" when set
        std::vector<std::string> aHeaders;                      // extra lines without their end ("Set-Cookie: a=1")
        std::string sBody;
        uint64_t    iGeneratedSize          = 0;                // a generated body of this size (GeneratedByte) instead
        bool        bEcho                   = false;            // the body is the raw request
        bool        bContentLength          = true;             // false: close-delimited
        bool        bValidators             = true;             // Last-Modified and ETag
        bool        bLineFeedOnly           = false;
        Faults      oFaults;
    };

    struct Record
    {
        std::string sRequest;                                   // raw bytes of the request
        std::string sSent;                                      // first kRecordedSentBytes of the answer
        uint64_t    iSentTotal              = 0;
        bool        bHandshakeFailed        = false;
    };

    static const char *const kLastModified;                     // of every file route
    static const char *const kETag;

                LoopbackHttpServer  ( TLSMode eMode = kPlain, TestCertificates::Kind eCertificate = TestCertificates::kLocalhost );
               ~LoopbackHttpServer  ( ) override;

    void        SetRoute            ( const std::string &sPath, const Route &o );  // before or while running
    void        SetRangesEnabled    ( bool b );                                    // on by default
    std::vector<Record> GetRecords  ( ) const;
    std::string GetURL              ( const std::string &sPath ) const;            // "http://127.0.0.1:<port>" + path
    static constexpr uint32_t kGeneratedPeriod = 65521;                           // generated bodies repeat after this many bytes
    static uint8_t GeneratedByte    ( uint64_t i )              { const uint32_t k = uint32_t(i % kGeneratedPeriod); return uint8_t((k * 131 + (k >> 9)) & 0xFF); }

protected:
    void        Serve               ( int iSocket ) override;

private:
    struct Connection;
    bool        ReadRequest         ( Connection &c, std::string &sOut ) const;
    void        Answer              ( Connection &c, const std::string &sRequest, Record &oRecord ) const;
    bool        Write               ( Connection &c, const char *p, size_t n, const Faults &f, uint64_t &iSent, Record &oRecord ) const;

    TLSMode     eMode;
    SSL_CTX    *pContext            = nullptr;
    mutable std::mutex oLock;
    std::map<std::string, Route> oRoutes;
    bool        bRanges             = true;
    std::vector<Record> aRecords;
};

} // namespace VelmoTest
