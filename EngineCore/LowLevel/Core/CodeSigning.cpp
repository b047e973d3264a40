/*
 * Checks PEM certificates against a fixed trust list and checks data signatures with a
 * certificate's public key, using OpenSSL. ValidateCertificate builds a new store from the trust
 * rows on each call and lets VerifyCallback decide which problems the caller accepts.
 * ValidateSignature looks only at the key and the data, so whether the certificate is trusted has
 * to be asked separately. The trust folder is shared by the whole process and must be set before
 * validation if the rows kept in files are to count. OpenSSL's error queue is cleared before the
 * checks that use it return, so old errors do not show up in a later report.
 */
#include "EngineCore/LowLevel/Core/CodeSigning.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Log.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <cstdio>
#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

// These are arrays rather than pointers, so sizeof gives the text length plus the terminating zero
// that HasPemLines subtracts.
const char kPemHeader[] = "-----BEGIN CERTIFICATE-----";
const char kPemFooter[] = "-----END CERTIFICATE-----";

// Public root certificate: VeriSign Class 3 Public Primary Certification Authority - G2.
const char kVeriSignClass3G2[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIDAjCCAmsCEH3Z/gfPqB63EHln+6eJNMYwDQYJKoZIhvcNAQEFBQAwgcExCzAJ\n"
    "BgNVBAYTAlVTMRcwFQYDVQQKEw5WZXJpU2lnbiwgSW5jLjE8MDoGA1UECxMzQ2xh\n"
    "c3MgMyBQdWJsaWMgUHJpbWFyeSBDZXJ0aWZpY2F0aW9uIEF1dGhvcml0eSAtIEcy\n"
    "MTowOAYDVQQLEzEoYykgMTk5OCBWZXJpU2lnbiwgSW5jLiAtIEZvciBhdXRob3Jp\n"
    "emVkIHVzZSBvbmx5MR8wHQYDVQQLExZWZXJpU2lnbiBUcnVzdCBOZXR3b3JrMB4X\n"
    "DTk4MDUxODAwMDAwMFoXDTI4MDgwMTIzNTk1OVowgcExCzAJBgNVBAYTAlVTMRcw\n"
    "FQYDVQQKEw5WZXJpU2lnbiwgSW5jLjE8MDoGA1UECxMzQ2xhc3MgMyBQdWJsaWMg\n"
    "UHJpbWFyeSBDZXJ0aWZpY2F0aW9uIEF1dGhvcml0eSAtIEcyMTowOAYDVQQLEzEo\n"
    "YykgMTk5OCBWZXJpU2lnbiwgSW5jLiAtIEZvciBhdXRob3JpemVkIHVzZSBvbmx5\n"
    "MR8wHQYDVQQLExZWZXJpU2lnbiBUcnVzdCBOZXR3b3JrMIGfMA0GCSqGSIb3DQEB\n"
    "AQUAA4GNADCBiQKBgQDMXtERXVxp0KvTuWpMmR9ZmDCOFoUgRm1HP9SFIIThbbP4\n"
    "pO0M8RcPO/mn+SXXwc+EY/J8Y8+iR/LGWzOOZEAEaMGAuWQcRXfH2G71lSk8UOg0\n"
    "13gfqLptQ5GVj0VXXn7F+8qkBOvqlzdUMG+7AUcyM83cV5tkaWH4mx0ciU9cZwID\n"
    "AQABMA0GCSqGSIb3DQEBBQUAA4GBAFFNzb5cy5gZnBWyATl4Lk0PZ3BwmcYQWpSk\n"
    "U01UbSuvDV1Ai2TT1+7eVmGSX6bEHRBhNtMsJzzoKQm5EWR0zLVznxxIqbxhAe7i\n"
    "F6YM40AIOw7n60RzKprxaZLvcRTDOaxxp5EJb+RxBrO6WVcmeQD2+A2iMzAo1KpY\n"
    "oJ2daZH9\n"
    "-----END CERTIFICATE-----\n";

// Public root certificate: VeriSign Class 3 Public Primary Certification Authority - G5.
const char kVeriSignClass3G5[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIE0zCCA7ugAwIBAgIQGNrRniZ96LtKIVjNzGs7SjANBgkqhkiG9w0BAQUFADCB\n"
    "yjELMAkGA1UEBhMCVVMxFzAVBgNVBAoTDlZlcmlTaWduLCBJbmMuMR8wHQYDVQQL\n"
    "ExZWZXJpU2lnbiBUcnVzdCBOZXR3b3JrMTowOAYDVQQLEzEoYykgMjAwNiBWZXJp\n"
    "U2lnbiwgSW5jLiAtIEZvciBhdXRob3JpemVkIHVzZSBvbmx5MUUwQwYDVQQDEzxW\n"
    "ZXJpU2lnbiBDbGFzcyAzIFB1YmxpYyBQcmltYXJ5IENlcnRpZmljYXRpb24gQXV0\n"
    "aG9yaXR5IC0gRzUwHhcNMDYxMTA4MDAwMDAwWhcNMzYwNzE2MjM1OTU5WjCByjEL\n"
    "MAkGA1UEBhMCVVMxFzAVBgNVBAoTDlZlcmlTaWduLCBJbmMuMR8wHQYDVQQLExZW\n"
    "ZXJpU2lnbiBUcnVzdCBOZXR3b3JrMTowOAYDVQQLEzEoYykgMjAwNiBWZXJpU2ln\n"
    "biwgSW5jLiAtIEZvciBhdXRob3JpemVkIHVzZSBvbmx5MUUwQwYDVQQDEzxWZXJp\n"
    "U2lnbiBDbGFzcyAzIFB1YmxpYyBQcmltYXJ5IENlcnRpZmljYXRpb24gQXV0aG9y\n"
    "aXR5IC0gRzUwggEiMA0GCSqGSIb3DQEBAQUAA4IBDwAwggEKAoIBAQCvJAgIKXo1\n"
    "nmAMqudLO07cfLw8RRy7K+D+KQL5VwijZIUVJ/XxrcgxiV0i6CqqpkKzj/i5Vbex\n"
    "t0uz/o9+B1fs70PbZmIVYc9gDaTY3vjgw2IIPVQT60nKWVSFJuUrjxuf6/WhkcIz\n"
    "SdhDY2pSS9KP6HBRTdGJaXvHcPaz3BJ023tdS1bTlr8Vd6Gw9KIl8q8ckmcY5fQG\n"
    "BO+QueQA5N06tRn/Arr0PO7gi+s3i+z016zy9vA9r911kTMZHRxAy3QkGSGT2RT+\n"
    "rCpSx4/VBEnkjWNHiDxpg8v+R70rfk/Fla4OndTRQ8Bnc+MUCH7lP59zuDMKz10/\n"
    "NIeWiu5T6CUVAgMBAAGjgbIwga8wDwYDVR0TAQH/BAUwAwEB/zAOBgNVHQ8BAf8E\n"
    "BAMCAQYwbQYIKwYBBQUHAQwEYTBfoV2gWzBZMFcwVRYJaW1hZ2UvZ2lmMCEwHzAH\n"
    "BgUrDgMCGgQUj+XTGoasjY5rw8+AatRIGCx7GS4wJRYjaHR0cDovL2xvZ28udmVy\n"
    "aXNpZ24uY29tL3ZzbG9nby5naWYwHQYDVR0OBBYEFH/TZafC3ey78DAJ80M5+gKv\n"
    "MzEzMA0GCSqGSIb3DQEBBQUAA4IBAQCTJEowX2LP2BqYLz3q3JktvXf2pXkiOOzE\n"
    "p6B4Eq1iDkVwZMXnl2YtmAl+X6/WzChl8gGqCBpH3vn5fJJaCGkgDdk+bW48DW7Y\n"
    "5gaRQBi5+MHt39tBquCWIMnNZBU4gcmU7qKEKQsTb47bDN0lAtukixlE0kF6BWlK\n"
    "WE9gyn6CagsCqiUXObXbf+eEZSqVir2G3l6BFoMtEMze/aiCKm0oHw0LxOXnGiYZ\n"
    "4fQRbxC1lfznQgUy286dUV4otp6F01vvpX1FQHKOtw5rDgb7MzVIcbidJ4vEZV8N\n"
    "hnacRHr2lVz2XTIIM6RUthg/aFzyQkqFOFSDX9HoLPKsEdao7WNq\n"
    "-----END CERTIFICATE-----\n";

// Public root certificate: GlobalSign Root CA, the issue valid until 2028.
const char kGlobalSignRootCA2028[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIDdTCCAl2gAwIBAgILBAAAAAABFUtaw5QwDQYJKoZIhvcNAQEFBQAwVzELMAkG\n"
    "A1UEBhMCQkUxGTAXBgNVBAoTEEdsb2JhbFNpZ24gbnYtc2ExEDAOBgNVBAsTB1Jv\n"
    "b3QgQ0ExGzAZBgNVBAMTEkdsb2JhbFNpZ24gUm9vdCBDQTAeFw05ODA5MDExMjAw\n"
    "MDBaFw0yODAxMjgxMjAwMDBaMFcxCzAJBgNVBAYTAkJFMRkwFwYDVQQKExBHbG9i\n"
    "YWxTaWduIG52LXNhMRAwDgYDVQQLEwdSb290IENBMRswGQYDVQQDExJHbG9iYWxT\n"
    "aWduIFJvb3QgQ0EwggEiMA0GCSqGSIb3DQEBAQUAA4IBDwAwggEKAoIBAQDaDuaZ\n"
    "jc6j40+Kfvvxi4Mla+pIH/EqsLmVEQS98GPR4mdmzxzdzxtIK+6NiY6arymAZavp\n"
    "xy0Sy6scTHAHoT0KMM0VjU/43dSMUBUc71DuxC73/OlS8pF94G3VNTCOXkNz8kHp\n"
    "1Wrjsok6Vjk4bwY8iGlbKk3Fp1S4bInMm/k8yuX9ifUSPJJ4ltbcdG6TRGHRjcdG\n"
    "snUOhugZitVtbNV4FpWi6cgKOOvyJBNPc1STE4U6G7weNLWLBYy5d4ux2x8gkasJ\n"
    "U26Qzns3dLlwR5EiUWMWea6xrkEmCMgZK9FGqkjWZCrXgzT/LCrBbBlDSgeF59N8\n"
    "9iFo7+ryUp9/k5DPAgMBAAGjQjBAMA4GA1UdDwEB/wQEAwIBBjAPBgNVHRMBAf8E\n"
    "BTADAQH/MB0GA1UdDgQWBBRge2YaRQ2XyolQL30EzTSo//z9SzANBgkqhkiG9w0B\n"
    "AQUFAAOCAQEA1nPnfE920I2/7LqivjTFKDK1fPxsnCwrvQmeU79rXqoRSLblCKOz\n"
    "yj1hTdNGCbM+w6DjY1Ub8rrvrTnhQ7k4o+YviiY776BQVvnGCv04zcQLcFGUl5gE\n"
    "38NflNUVyRRBnMRddWQVDf9VMOyGj/8N7yy5Y0b2qvzfvGn9LhJIZJrglfCm7ymP\n"
    "AbEVtQwdpf5pLGkkeB6zpxxxYu7KyJesF12KwvhHhm4qxFYxldBniYUr+WymXUad\n"
    "DKqC5JlR3XC321Y9YeRq4VzW9v493kHMB65jUr9TU/Qr6cf9tveCX4XSQRjbgbME\n"
    "HMUfpIBvFSDJ3gyICh3WZlXi/EjJKSZp4A==\n"
    "-----END CERTIFICATE-----\n";

// One certificate's PEM text in up to two pieces, which ReadCertificate joins in order.
struct TrustRow { const char *pFirst; const char *pSecond; };

// The trust list. Rows with empty texts are read from the trust folder as "trustNN.pem":
//  1 VeriSign Class 3 Public Primary Certification Authority (first issue)
//  2 VeriSign Class 3 Public Primary Certification Authority (second issue)
//  3 VeriSign Class 3 Public Primary Certification Authority - G2 (built in)
//  4 VeriSign Class 3 Public Primary Certification Authority - G5 (built in)
//  5 VeriSign Class 3 Code Signing 2009-2 CA
//  6 VeriSign Class 3 Code Signing 2010 CA
//  7 GlobalSign Root CA (issue valid until 2014)
//  8 GlobalSign Primary Object Publishing CA
//  9 GlobalSign ObjectSign CA
// 10 GlobalSign Root CA (issue valid until 2028, built in)
// 11 GlobalSign CodeSigning CA - G2 (listed, not trusted)
const TrustRow kTrustList[CodeSigning::kTrustListSize] = {
    { "", "" }, { "", "" }, { kVeriSignClass3G2, "" }, { kVeriSignClass3G5, "" }, { "", "" }, { "", "" },
    { "", "" }, { "", "" }, { "", "" }, { kGlobalSignRootCA2028, "" }, { "", "" },
};

// Read each time a trust row is loaded and never cached, so a new folder applies from the next
// validation.
String sTrustFolder;

// Certificates are never encrypted: refuse any pass phrase instead of asking on the terminal.
int NoPassphrase( char *, int, int, void * )
{
    return -1;
}

// Writes both pieces into one memory stream, so the PEM reader sees a single text even if the cut
// falls inside a line. A length of zero skips its pointer, which may then be null. The caller owns
// the result and releases it with X509_free; null means that no certificate could be read.
X509 *ReadCertificate( const char *pFirst, uint32_t iFirst, const char *pSecond, uint32_t iSecond )
{
    BIO *pStream = BIO_new(BIO_s_mem());
    if (pStream == nullptr) return nullptr;
    X509 *pCertificate = nullptr;
    if ((iFirst == 0 || BIO_write(pStream, pFirst, int(iFirst)) == int(iFirst)) &&
        (iSecond == 0 || BIO_write(pStream, pSecond, int(iSecond)) == int(iSecond)))
        pCertificate = PEM_read_bio_X509(pStream, nullptr, NoPassphrase, nullptr);
    BIO_free(pStream);
    return pCertificate;
}

X509 *ReadCertificate( const String &s )
{
    // BIO_write takes an int length, so a longer text would turn negative in the cast.
    if (s.GetLength() > 0x7FFFFFFF) return nullptr;
    return ReadCertificate(s.GetBuffer(), s.GetLength(), nullptr, 0);
}

// Takes a row number that starts at 1 and must lie within the list, since it is not checked here.
// A row with its own text is parsed from memory, any other from the trust folder. Null covers an
// unset folder, a missing file and unreadable text alike, and ValidateCertificate skips such a
// row.
X509 *ReadTrustRow( uint32_t iRow )
{
    const TrustRow &o = kTrustList[iRow - 1];
    if (o.pFirst[0] != 0)
        return ReadCertificate(o.pFirst, uint32_t(std::strlen(o.pFirst)), o.pSecond, uint32_t(std::strlen(o.pSecond)));
    if (sTrustFolder.IsEmpty()) return nullptr;
    char aName[16];
    // Row 7 gives "/trust07.pem", which takes 13 bytes with its terminating zero and fits the 16.
    std::snprintf(aName, sizeof(aName), "/trust%02u.pem", iRow);
    String sPath(sTrustFolder);
    sPath += aName;
    BIO *pFile = BIO_new_file(sPath.GetBuffer(), "r");
    if (pFile == nullptr) return nullptr;
    X509 *pCertificate = PEM_read_bio_X509(pFile, nullptr, NoPassphrase, nullptr);
    BIO_free(pFile);
    return pCertificate;
}

String ReadStream( BIO *pStream )
{
    String s;
    char *pData = nullptr;
    // pData points into the stream's own memory and is valid only until the stream is freed, so
    // callers read the text before BIO_free.
    const long n = BIO_get_mem_data(pStream, &pData);
    if (n > 0 && pData) s.AddData(uint32_t(n), pData);
    return s;
}

// Passed to VerifyCallback through the context's extra data, because the callback's signature has
// no room for caller arguments.
struct VerifyOptions { bool bAcceptExpired; bool bAcceptSelfSigned; };

// Called for every problem found while the chain is checked. Accepting a problem lets the check go
// on, so every signature of the chain is still verified after an accepted expiry.
int VerifyCallback( int iOk, X509_STORE_CTX *pContext )
{
    if (iOk) return 1;
    const VerifyOptions *pOptions = static_cast<const VerifyOptions *>(X509_STORE_CTX_get_ex_data(pContext, 0));
    const int iError = X509_STORE_CTX_get_error(pContext);
    // The depth is not looked at, so an accepted expiry applies to any certificate of the chain,
    // not just the one being validated.
    if (iError == X509_V_ERR_CERT_HAS_EXPIRED && pOptions->bAcceptExpired) return 1;
    if (iError == X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT && pOptions->bAcceptSelfSigned)
    {
        // A self-signed certificate is accepted only when its own signature holds.
        X509 *pCertificate = X509_STORE_CTX_get_current_cert(pContext);
        // The get0 form lends the key without adding a reference, so it must not be freed here.
        EVP_PKEY *pKey = pCertificate ? X509_get0_pubkey(pCertificate) : nullptr;
        if (pKey && X509_verify(pCertificate, pKey) == 1) return 1;
        // Replaces the self-signed error so that the warning logged by ValidateCertificate names
        // the signature as the cause.
        X509_STORE_CTX_set_error(pContext, X509_V_ERR_CERT_SIGNATURE_FAILURE);
    }
    // Any other problem, such as an unknown issuer or a certificate that is not yet valid, ends
    // the check and makes X509_verify_cert fail.
    return 0;
}

} // namespace

void CodeSigning::SetTrustListFolder( const char *pFolder )
{
    sTrustFolder = pFolder;
}

// Rows count from 1. A number outside the list gives an empty text, never null, as does a row that
// is read from the folder.
const char *CodeSigning::GetBuiltInCertificate( uint32_t iRow )
{
    return (iRow >= 1 && iRow <= kTrustListSize) ? kTrustList[iRow - 1].pFirst : "";
}

// Demands that the header is the very first text and the footer the last, so nothing may surround
// the certificate. A quick check of the frame only; the content between is judged when it is
// parsed.
bool CodeSigning::HasPemLines( const String &s )
{
    const uint32_t n = s.GetLength();
    const uint32_t iHeader = sizeof(kPemHeader) - 1, iFooter = sizeof(kPemFooter) - 1;
    if (n < iHeader + iFooter || std::memcmp(s.GetBuffer(), kPemHeader, iHeader) != 0) return false;
    // The footer ends the text, followed at most by the end of its own line.
    uint32_t iEnd = n;
    // Removes one line end at most, "\n" before "\r" so that "\r\n" goes as a whole. A text ending
    // in "\n\n" keeps one "\n" and is refused by the footer comparison.
    if (iEnd > 0 && s.GetAt(iEnd - 1) == '\n') --iEnd;
    if (iEnd > 0 && s.GetAt(iEnd - 1) == '\r') --iEnd;
    // The length is tested again after trimming so that header and footer cannot overlap.
    return iEnd >= iHeader + iFooter && std::memcmp(s.GetBuffer() + iEnd - iFooter, kPemFooter, iFooter) == 0;
}

// Returns true only if a chain can be built from the certificate to the trust list and every
// problem on the way is one the caller accepts. The reason for a failed check goes to the log;
// text that cannot be parsed returns false without a log entry.
bool CodeSigning::ValidateCertificate( const String &sCertificate, bool bAcceptExpired, bool bAcceptSelfSigned )
{
    if (!HasPemLines(sCertificate)) return false;
    X509 *pCertificate = ReadCertificate(sCertificate);
    if (pCertificate == nullptr)
    {
        ERR_clear_error();
        return false;
    }

    bool bValid = false;
    X509_STORE *pStore = X509_STORE_new();
    X509_STORE_CTX *pContext = X509_STORE_CTX_new();
    if (pStore && pContext)
    {
        // Stops at kTrustedRowCount rather than at the size of the list, because a row may be
        // listed without being trusted.
        for (uint32_t iRow = 1; iRow <= kTrustedRowCount; ++iRow)
        {
            X509 *pTrusted = ReadTrustRow(iRow);
            if (pTrusted == nullptr) continue;
            // The store takes its own reference, so the local one is released straight away.
            X509_STORE_add_cert(pStore, pTrusted);
            X509_free(pTrusted);
        }
        VerifyOptions oOptions = { bAcceptExpired, bAcceptSelfSigned };
        // No extra certificates are passed (the last argument), so an intermediate issuer is found
        // only if it is in the store.
        if (X509_STORE_CTX_init(pContext, pStore, pCertificate, nullptr) == 1)
        {
            // The extra data and the callback are set after the init call, which resets both.
            // oOptions lives on the stack and is read through this pointer, so it must stay in
            // scope until X509_verify_cert returns.
            X509_STORE_CTX_set_ex_data(pContext, 0, &oOptions);
            X509_STORE_CTX_set_verify_cb(pContext, VerifyCallback);
            bValid = X509_verify_cert(pContext) == 1;
            if (!bValid) Log::Warning(kLogCategory, X509_verify_cert_error_string(X509_STORE_CTX_get_error(pContext)));
        }
    }
    // The free functions accept null, so this one path also serves the case where the store or the
    // context could not be created.
    X509_STORE_CTX_free(pContext);
    X509_STORE_free(pStore);
    X509_free(pCertificate);
    ERR_clear_error();
    return bValid;
}

// True only if the signature over the SHA-1 digest of the data matches the certificate's public
// key. An empty signature or empty data is refused at once. The PEM frame is not checked here,
// only whether the text can be parsed.
bool CodeSigning::ValidateSignature( const String &sCertificate, const Buffer &oSignature, const Buffer &oData )
{
    if (oSignature.GetDataSize() == 0 || oData.GetDataSize() == 0) return false;
    X509 *pCertificate = ReadCertificate(sCertificate);
    if (pCertificate == nullptr)
    {
        ERR_clear_error();
        return false;
    }
    // Unlike the get0 form in VerifyCallback, this returns a reference of its own, so the
    // certificate can be freed now and the key must be freed at the end.
    EVP_PKEY *pKey = X509_get_pubkey(pCertificate);
    X509_free(pCertificate);
    if (pKey == nullptr)
    {
        ERR_clear_error();
        return false;
    }

    // Stays 0 when any step before the final one fails, so a setup failure is reported like a
    // mismatch.
    int iResult = 0;
    EVP_MD_CTX *pDigest = EVP_MD_CTX_new();
    if (pDigest && EVP_DigestVerifyInit(pDigest, nullptr, EVP_sha1(), nullptr, pKey) == 1 &&
        EVP_DigestVerifyUpdate(pDigest, oData.GetData(), oData.GetDataSize()) == 1)
        iResult = EVP_DigestVerifyFinal(pDigest, oSignature.GetData(), oSignature.GetDataSize());
    // The final call returns 1 for a match, 0 for a mismatch and possibly a negative value for
    // other errors, so a plain test for non-zero would accept an error as success.
    if (iResult != 1)
    {
        BIO *pStream = BIO_new(BIO_s_mem());
        String sText("Signature verification failed");
        if (pStream)
        {
            // Moves the queued OpenSSL errors into the stream as text. The queue can be empty, in
            // which case the warning carries only the general sentence.
            ERR_print_errors(pStream);
            const String sErrors = ReadStream(pStream);
            if (!sErrors.IsEmpty()) { sText += ": "; sText += sErrors; }
            BIO_free(pStream);
        }
        Log::Warning(kLogCategory, sText.GetBuffer());
    }
    EVP_MD_CTX_free(pDigest);
    EVP_PKEY_free(pKey);
    ERR_clear_error();
    return iResult == 1;
}

// Returns OpenSSL's readable listing of the certificate, or an empty text if the frame, the
// parsing or the printing fails. It does not validate: an expired or untrusted certificate is
// listed too.
String CodeSigning::GetCertificateInfos( const String &sCertificate )
{
    String sInfos;
    if (!HasPemLines(sCertificate)) return sInfos;
    X509 *pCertificate = ReadCertificate(sCertificate);
    // Without a certificate no stream is made, and the null pointers pass harmlessly through the
    // calls below.
    BIO *pStream = pCertificate ? BIO_new(BIO_s_mem()) : nullptr;
    if (pStream && X509_print(pStream, pCertificate) == 1) sInfos = ReadStream(pStream);
    BIO_free(pStream);
    X509_free(pCertificate);
    ERR_clear_error();
    return sInfos;
}

}} // namespace Corvane::EngineCore
