/*
 * Records the cause of a failed HTTP transfer and turns it into one English phrase. Whoever
 * detects the failure sets the cause and the fields that belong to it, either directly or through
 * SetCertificate and SetUnsupportedScheme, which also pass foreign text through Printable.
 * Describe later reads those fields back, so each cause must have the ones its sentence uses
 * filled in before it is reported.
 */
#include "EngineCore/Network/Http/HTTPTransferFailure.h"

#include "EngineCore/LowLevel/Core/URLScheme.h"

#include <openssl/x509_vfy.h>

#include <cinttypes>
#include <cstring>

namespace Corvane { namespace ClientCore {

namespace {

String HostAndPort( const HTTPTransferFailure &o )
{
    String s;
    s.Format("%s:%d", o.sHost.GetSafeBuffer(), int(o.iPort));
    return s;
}

// " (words)" when there are words
String InParentheses( const String &s )
{
    return s.IsEmpty() ? String() : String(" (") + s + ")";
}

// An expected size of 0 stands for an unknown length and drops the second number: 512 and 2048
// give "512 of 2048 bytes", 512 and 0 give "512 bytes".
String Bytes( uint64_t iReceived, uint64_t iExpected )
{
    String s;
    if (iExpected) s.Format("%" PRIu64 " of %" PRIu64 " bytes", iReceived, iExpected);
    else s.Format("%" PRIu64 " bytes", iReceived);
    return s;
}

} // namespace

// The proxy's refusal counts here too: the proxy was reached, but the host behind it was not. TLS
// and certificate causes do not, since a connection must exist before a handshake can fail.
bool HTTPTransferFailure::IsBeforeConnection( ) const
{
    return eCause == kBadAddress || eCause == kHostNotFound || eCause == kConnectionRefused || eCause == kConnectFailed
        || eCause == kProxyDenied;
}

String HTTPTransferFailure::Describe( ) const
{
    const String sWhere = HostAndPort(*this);
    String s;
    switch (eCause)
    {
    case kNone:                     return String("the transfer failed");
    case kBadAddress:               return String("the address names no host and port that can be reached");
    case kHostNotFound:             return String("the host \"") + sHost + "\" was not found" + InParentheses(sDetail);
    case kConnectionRefused:        return String("the connection to ") + sWhere + " was refused";
    case kConnectFailed:            return String("cannot connect to ") + sWhere + InParentheses(sDetail);
    case kProxyDenied:              return String("the proxy refused the connection to ") + sWhere;
    case kSecureConnectionFailed:   return String("the secure connection to ") + sWhere + " could not be set up" + InParentheses(sDetail);
    case kCertificateUntrusted:     return String("the certificate of ") + sWhere + " is not trusted" + InParentheses(sDetail);
    case kCertificateExpired:       return String("the certificate of ") + sWhere + " has expired";
    case kCertificateNotYetValid:   return String("the certificate of ") + sWhere + " is not valid yet";
    case kCertificateWrongName:     return String("the certificate of ") + sWhere + " is for another name than \"" + sHost + "\"";
    case kCertificateRefused:       return String("the certificate of ") + sWhere + " was refused" + InParentheses(sDetail);
    // With iCode 404 and sDetail "Not Found" this gives "the server answered with status 404 (Not
    // Found)"; an empty reason phrase leaves out the parentheses.
    case kStatus:
        s.Format("the server answered with status %d", int(iCode));
        return s + InParentheses(sDetail);
    case kNoAnswer:                 return sWhere + " closed the connection without answering";
    case kBadAnswer:                return String("the answer of ") + sWhere + " cannot be read" + InParentheses(sDetail);
    case kCut:                      return String("the transfer was cut after ") + Bytes(iReceived, iExpected);
    case kTimedOut:
        // bAnswered picks the sentence: false names the silent host, true tells how far the body
        // came, as in "after 1000 of 5000 bytes (nothing came for 30 s)".
        if (!bAnswered) s.Format("%s did not answer within %u s", sWhere.GetSafeBuffer(), iSeconds);
        else s.Format("the transfer timed out after %s (nothing came for %u s)", Bytes(iReceived, iExpected).GetSafeBuffer(), iSeconds);
        return s;
    case kTooManyRedirects:
        s.Format("more than %d redirects (a redirect loop)", int(iCode));
        return s;
    case kInsecureRedirect:         return String("a redirect from https to plain http was refused");
    case kBadRedirect:              return String("a redirect names no address that can be reached");
    case kUnsupportedScheme:
        if (sDetail.IsEmpty()) return String("only http and https addresses can be downloaded");
        return String("its scheme \"") + sDetail + "\" is not supported (only http and https addresses can be downloaded)";
    case kTooLarge:
        // For this cause iExpected holds the cache's limit, not the length of the file.
        s.Format("the file is larger than the cache's limit of %" PRIu64 " bytes", iExpected);
        return s;
    case kNotWritten:               return String("the file could not be written to the cache folder");
    case kDamaged:                  return String("what arrived is not a valid pack (damaged or cut short)");
    }
    // Reached only when eCause holds a value that has no case above.
    return String("the transfer failed");
}

void HTTPTransferFailure::SetUnsupportedScheme( const String &sAddress )
{
    eCause = kUnsupportedScheme;
    const String sScheme = EngineCore::URLScheme::Of(sAddress);
    sDetail = Printable(sScheme.GetSafeBuffer(), sScheme.GetLength());
}

// Meant for failed verifications only: X509_V_OK has no case of its own and would end as
// kCertificateRefused. The causes set here must stay within the enum's range from
// kCertificateUntrusted to kCertificateRefused, because IsCertificate tests just those two ends.
void HTTPTransferFailure::SetCertificate( long iVerifyResult, const char *pWords )
{
    iCode = int32_t(iVerifyResult);
    sDetail = pWords ? Printable(pWords, uint32_t(std::strlen(pWords))) : String();
    switch (iVerifyResult)
    {
    case X509_V_ERR_CERT_HAS_EXPIRED:
        eCause = kCertificateExpired;
        break;
    case X509_V_ERR_CERT_NOT_YET_VALID:
        eCause = kCertificateNotYetValid;
        break;
    // OpenSSL reports a wrong DNS name and a wrong IP address with separate codes; both mean that
    // the certificate belongs to another host.
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        eCause = kCertificateWrongName;
        break;
    // These results share one meaning: the chain does not lead to a trusted issuer, as with a
    // self-signed certificate.
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_UNTRUSTED:
        eCause = kCertificateUntrusted;
        break;
    default:
        eCause = kCertificateRefused;
        break;
    }
}

String HTTPTransferFailure::Printable( const char *p, uint32_t n )
{
    String s;
    if (p == nullptr) return s;
    if (n > kMaxShownText) n = kMaxShownText;
    for (uint32_t i = 0; i < n; ++i) s += (uint8_t(p[i]) >= 0x20 && uint8_t(p[i]) < 0x7F) ? p[i] : '?';
    s.TrimLeft(" ");
    s.TrimRight(" ");
    return s;
}

}} // namespace Corvane::ClientCore
