/*
 * Makes throwaway keys and X.509 certificates in memory with libcrypto, and turns certificates
 * into PEM text and data into signatures. Keys come first, since Issue needs both the subject's
 * and the signer's; a chain is built from the top down, each issuer's certificate and key going
 * into the next call. Results come back in owning pointers whose deleters call libcrypto's free
 * functions, while raw pointer parameters stay the caller's. The serial counter in Issue is the
 * only state kept between calls.
 */
#include "tools/lib/TestPki.h"

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace Corvane { namespace Tools {

void TestPki::KeyDeleter::operator()( EVP_PKEY *p ) const          { EVP_PKEY_free(p); }
void TestPki::CertificateDeleter::operator()( X509 *p ) const      { X509_free(p); }

TestPki::Key TestPki::NewKey( )
{
    return Key(EVP_EC_gen("P-256"));
}

TestPki::Key TestPki::NewRsaKey( int iBits )
{
    return Key(EVP_RSA_gen(unsigned(iBits)));
}

TestPki::Certificate TestPki::Issue( const char *pCommonName, EVP_PKEY *pSubjectKey, X509 *pIssuer,
                                     EVP_PKEY *pSignerKey, long iNotBefore, long iNotAfter, bool bAuthority )
{
    // Incremented before use: the first certificate of a process gets serial 1001, the next 1002,
    // so that two under one issuer name differ.
    static long iSerial = 1000;
    Certificate oCertificate(X509_new());
    X509 *p = oCertificate.get();
    if (p == nullptr) return nullptr;
    // The field counts from zero: 2 means X.509 version 3, which extensions require.
    X509_set_version(p, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(p), ++iSerial);
    X509_gmtime_adj(X509_getm_notBefore(p), iNotBefore);
    X509_gmtime_adj(X509_getm_notAfter(p), iNotAfter);
    X509_set_pubkey(p, pSubjectKey);
    X509_NAME *pName = X509_get_subject_name(p);
    X509_NAME_add_entry_by_txt(pName, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Velmo Test"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(pName, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(pCommonName), -1, -1, 0);
    // The name is copied, so a self-issued certificate must have its own subject filled in before
    // this point.
    X509_set_issuer_name(p, pIssuer ? X509_get_subject_name(pIssuer) : pName);

    X509V3_CTX oContext;
    X509V3_set_ctx_nodb(&oContext);
    X509V3_set_ctx(&oContext, pIssuer ? pIssuer : p, p, nullptr, nullptr, 0);
    X509_EXTENSION *pExtension = X509V3_EXT_conf_nid(nullptr, &oContext, NID_basic_constraints,
                                                     bAuthority ? "critical,CA:TRUE" : "CA:FALSE");
    if (pExtension)
    {
        // The certificate stores a copy, so the extension is still freed here.
        X509_add_ext(p, pExtension, -1);
        X509_EXTENSION_free(pExtension);
    }
    // Signing comes last because the signature covers all the fields set above.
    if (X509_sign(p, pSignerKey, EVP_sha256()) <= 0) return nullptr;
    return oCertificate;
}

std::string TestPki::ToPem( X509 *pCertificate )
{
    std::string s;
    BIO *pStream = BIO_new(BIO_s_mem());
    if (pStream && PEM_write_bio_X509(pStream, pCertificate) == 1)
    {
        char *pData = nullptr;
        // The bytes belong to the stream and must be copied before BIO_free.
        const long n = BIO_get_mem_data(pStream, &pData);
        if (n > 0) s.assign(pData, size_t(n));
    }
    BIO_free(pStream);
    return s;
}

std::string TestPki::SignSha1( EVP_PKEY *pKey, const void *pData, size_t n )
{
    std::string s;
    EVP_MD_CTX *pContext = EVP_MD_CTX_new();
    size_t iSize = 0;
    if (pContext && EVP_DigestSignInit(pContext, nullptr, EVP_sha1(), nullptr, pKey) == 1 &&
        EVP_DigestSignUpdate(pContext, pData, n) == 1 && EVP_DigestSignFinal(pContext, nullptr, &iSize) == 1)
    {
        // The first Final call, without a buffer, gives only an upper bound. An EC signature is
        // DER of varying length: for P-256 the bound is 72 bytes and the result may be 70, hence
        // the second resize.
        s.resize(iSize);
        if (EVP_DigestSignFinal(pContext, reinterpret_cast<unsigned char *>(&s[0]), &iSize) == 1) s.resize(iSize);
        else s.clear();
    }
    EVP_MD_CTX_free(pContext);
    return s;
}

}} // namespace Corvane::Tools
