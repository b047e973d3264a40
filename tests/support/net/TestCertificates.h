#pragma once
// Certificates of the loopback TLS servers, made once per process with OpenSSL's own calls and
// never written to the tree: a test authority, two server certificates it signs (one for
// "localhost" and 127.0.0.1, one for another name only, one for both that expired a day ago) and a
// self-signed one for "localhost" and 127.0.0.1. The authority's certificate is written to a temporary PEM file that the client
// side is given as its trust file.

#include <string>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace VelmoTest {

class TestCertificates
{
public:
    enum Kind { kLocalhost, kOtherName, kSelfSigned, kExpired };

    static const TestCertificates &Get      ( );                // made on first use; aborts the test program when OpenSSL fails

    X509       *GetCertificate  ( Kind e ) const;               // owned here
    EVP_PKEY   *GetKey          ( Kind e ) const;
    X509       *GetAuthority    ( ) const                       { return pAuthority; }
    const std::string &GetAuthorityFile( ) const                { return sAuthorityFile; }   // PEM of the authority

private:
                TestCertificates( );
               ~TestCertificates( );

    EVP_PKEY   *pAuthorityKey   = nullptr;
    X509       *pAuthority      = nullptr;
    EVP_PKEY   *aKeys[4]        = { };
    X509       *aCertificates[4] = { };
    std::string sAuthorityFile;
};

} // namespace VelmoTest
