#pragma once
// A small public-key infrastructure made on the spot for tests and fixtures: keys, certificates
// with chosen validity and issuer, PEM texts and SHA-1 signatures (libcrypto).

#include <cstdint>
#include <memory>
#include <string>

typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;

namespace Corvane { namespace Tools {

class TestPki
{
public:
    struct KeyDeleter           { void operator()( EVP_PKEY *p ) const; };
    struct CertificateDeleter   { void operator()( X509 *p ) const; };
    typedef std::unique_ptr<EVP_PKEY, KeyDeleter>        Key;
    typedef std::unique_ptr<X509, CertificateDeleter>    Certificate;

    // Keys
    static Key          NewKey          ( );                        // EC P-256: quick to make
    static Key          NewRsaKey       ( int iBits );

    // A certificate for pSubjectKey named pCommonName, valid from now + iNotBefore to now + iNotAfter
    // seconds, signed with pSignerKey under pIssuer's name (null issuer: its own name).
    static Certificate  Issue           ( const char *pCommonName, EVP_PKEY *pSubjectKey, X509 *pIssuer,
                                          EVP_PKEY *pSignerKey, long iNotBefore, long iNotAfter, bool bAuthority );
    static std::string  ToPem           ( X509 *pCertificate );
    static std::string  SignSha1        ( EVP_PKEY *pKey, const void *pData, size_t n ); // empty on failure
};

}} // namespace Corvane::Tools
