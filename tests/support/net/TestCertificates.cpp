/*
 * Builds keys and certificates in memory on the first Get and keeps them until the process ends.
 * The constructor makes the authority first, since its name and key go into the certificates it
 * signs, and then writes the authority's certificate to a temporary file. Tests borrow the
 * pointers, which the destructor frees along with removing the file.
 */
#include "support/net/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace VelmoTest {

namespace {

void Require( bool b, const char *pWhat )
{
    if (b) return;
    std::fprintf(stderr, "TestCertificates: %s failed\n", pWhat);
    std::abort();
}

void AddExtension( X509 *pCertificate, X509 *pIssuer, int iNID, const char *pValue )
{
    X509V3_CTX oContext;
    X509V3_set_ctx_nodb(&oContext);
    // The context tells the extension its issuer and subject. The value "hash" is computed from
    // the subject's public key, so that key must be set before this runs.
    X509V3_set_ctx(&oContext, pIssuer, pCertificate, nullptr, nullptr, 0);
    X509_EXTENSION *pExtension = X509V3_EXT_conf_nid(nullptr, &oContext, iNID, pValue);
    Require(pExtension != nullptr, "certificate extension");
    // X509_add_ext stores a copy, so the extension made here still has to be freed; -1 appends it.
    X509_add_ext(pCertificate, pExtension, -1);
    X509_EXTENSION_free(pExtension);
}

// A certificate valid from an hour ago for two days (bExpired: from three days ago to one day ago);
// signed by the issuer, or by itself without one.
X509 *MakeCertificate( EVP_PKEY *pKey, const char *pCommonName, const char *pAltNames, bool bAuthority,
                       X509 *pIssuer, EVP_PKEY *pIssuerKey, long iSerial, bool bExpired = false )
{
    X509 *p = X509_new();
    Require(p != nullptr, "X509_new");
    // Versions count from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(p, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(p), iSerial);
    X509_gmtime_adj(X509_getm_notBefore(p), bExpired ? -3 * 86400 : -3600);
    X509_gmtime_adj(X509_getm_notAfter(p), bExpired ? -86400 : 2 * 86400);
    X509_set_pubkey(p, pKey);
    X509_NAME *pName = X509_get_subject_name(p);
    X509_NAME_add_entry_by_txt(pName, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Velmo tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(pName, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(pCommonName), -1, -1, 0);
    X509 *pSigner = pIssuer ? pIssuer : p;
    // Without an issuer the signer is the certificate itself, so its subject name must be filled
    // in before it is copied as the issuer name.
    X509_set_issuer_name(p, X509_get_subject_name(pSigner));
    AddExtension(p, pSigner, NID_basic_constraints, bAuthority ? "critical,CA:TRUE" : "critical,CA:FALSE");
    AddExtension(p, pSigner, NID_key_usage, bAuthority ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature,keyEncipherment");
    AddExtension(p, pSigner, NID_subject_key_identifier, "hash");
    if (!bAuthority) AddExtension(p, pSigner, NID_ext_key_usage, "serverAuth");
    if (pAltNames) AddExtension(p, pSigner, NID_subject_alt_name, pAltNames);
    // Signing comes last because the signature covers the fields and extensions set above.
    // X509_sign gives the signature's size, or 0 on failure.
    Require(X509_sign(p, pIssuerKey ? pIssuerKey : pKey, EVP_sha256()) > 0, "X509_sign");
    return p;
}

EVP_PKEY *MakeKey( )
{
    EVP_PKEY *p = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    Require(p != nullptr, "key generation");
    return p;
}

} // namespace

const TestCertificates &TestCertificates::Get( )
{
    // Initialised once even when several threads call together, and destroyed at normal exit.
    static TestCertificates oCertificates;
    return oCertificates;
}

TestCertificates::TestCertificates( )
{
    pAuthorityKey = MakeKey();
    pAuthority = MakeCertificate(pAuthorityKey, "Velmo test authority", nullptr, true, nullptr, nullptr, 1);
    for (EVP_PKEY *&p : aKeys) p = MakeKey();
    aCertificates[kLocalhost] = MakeCertificate(aKeys[kLocalhost], "localhost", "DNS:localhost,IP:127.0.0.1", false, pAuthority, pAuthorityKey, 2);
    aCertificates[kOtherName] = MakeCertificate(aKeys[kOtherName], "other.test", "DNS:other.test", false, pAuthority, pAuthorityKey, 3);
    aCertificates[kSelfSigned] = MakeCertificate(aKeys[kSelfSigned], "localhost", "DNS:localhost,IP:127.0.0.1", false, nullptr, nullptr, 4);
    aCertificates[kExpired] = MakeCertificate(aKeys[kExpired], "localhost", "DNS:localhost,IP:127.0.0.1", false, pAuthority, pAuthorityKey, 5, true);

    const char *pFolder = std::getenv("TMPDIR");
    std::string sTemplate = std::string(pFolder && pFolder[0] ? pFolder : "/tmp") + "/velmo-test-ca-XXXXXX";
    // mkstemp writes the final name over the XXXXXX in place, so sTemplate holds the real path
    // afterwards.
    const int iFile = mkstemp(sTemplate.data());
    Require(iFile >= 0, "authority file");
    FILE *pFile = fdopen(iFile, "w");
    Require(pFile != nullptr && PEM_write_X509(pFile, pAuthority) == 1, "authority PEM");
    // Flushes the PEM to disk and closes iFile with it, so that whoever opens the path next finds
    // it whole.
    std::fclose(pFile);
    sAuthorityFile = sTemplate;
}

TestCertificates::~TestCertificates( )
{
    if (!sAuthorityFile.empty()) unlink(sAuthorityFile.c_str());
    for (X509 *p : aCertificates) X509_free(p);
    for (EVP_PKEY *p : aKeys) EVP_PKEY_free(p);
    X509_free(pAuthority);
    EVP_PKEY_free(pAuthorityKey);
}

X509 *TestCertificates::GetCertificate( Kind e ) const
{
    return aCertificates[e];
}

EVP_PKEY *TestCertificates::GetKey( Kind e ) const
{
    return aKeys[e];
}

} // namespace VelmoTest
