#pragma once
// Why a transfer failed, recorded where it is known (the connection and its TLS handshake, the
// response, the manager's time-outs and redirects, the cache) and carried as data to whoever
// waits for the file, which tells it in words (Describe) on the line that reports the failure.

#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace ClientCore {

using EngineCore::String;

class HTTPTransferFailure
{
public:
    enum Cause : uint8_t
    {
        kNone = 0,
        kBadAddress,                // no host and port that a request can name
        kHostNotFound,              // sDetail: the resolver's words
        kConnectionRefused,
        kConnectFailed,             // sDetail: the system's words
        kProxyDenied,
        kSecureConnectionFailed,    // the TLS handshake; sDetail: OpenSSL's words
        kCertificateUntrusted,      // iCode: the verification result; sDetail: its words
        kCertificateExpired,
        kCertificateNotYetValid,
        kCertificateWrongName,
        kCertificateRefused,        // any other verification result
        kStatus,                    // iCode: the status; sDetail: its reason phrase
        kNoAnswer,                  // the connection ended before the head of the answer
        kBadAnswer,                 // sDetail: what cannot be read
        kCut,                       // iReceived of iExpected body bytes (iExpected 0: length unknown)
        kTimedOut,                  // nothing for iSeconds: before the answer, or after iReceived of iExpected
        kTooManyRedirects,          // iCode: the redirects followed
        kInsecureRedirect,
        kBadRedirect,
        kUnsupportedScheme,         // sDetail: the scheme as written
        kTooLarge,                  // iExpected: the limit in bytes
        kNotWritten,
        kDamaged,                   // what arrived is no valid pack
    };
    static constexpr uint32_t kMaxShownText = 80;               // bytes of a server's own text shown

    Cause       eCause              = kNone;
    int32_t     iCode               = 0;
    uint64_t    iReceived           = 0;
    uint64_t    iExpected           = 0;
    uint32_t    iSeconds            = 0;
    bool        bAnswered           = false;                    // the head of the answer came
    String      sHost;
    int32_t     iPort               = 0;
    String      sDetail;

    bool        IsSet               ( ) const                   { return eCause != kNone; }
    bool        IsBeforeConnection  ( ) const;                  // no connection was made: a time-out keeps it
    bool        IsCertificate       ( ) const                   { return eCause >= kCertificateUntrusted && eCause <= kCertificateRefused; }
    String      Describe            ( ) const;                  // the reason in words, without the address
    void        SetCertificate      ( long iVerifyResult, const char *pWords );   // the cause of an OpenSSL verification result
    void        SetUnsupportedScheme( const String &sAddress );  // an address no client here fetches, its scheme kept
    // A text from outside (a reason phrase, a system's words) as it may be shown: printable ASCII,
    // at most kMaxShownText bytes
    static String Printable         ( const char *p, uint32_t n );
};

}} // namespace Corvane::ClientCore
