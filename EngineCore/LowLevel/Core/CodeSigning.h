#pragma once
// Certificate and signature checks for signed packs and plug-ins: a certificate (PEM text) must
// chain to the built-in trust list, and a signature (SHA-1) must verify with its public key.
// Certificates of the trust list that are not built in are read from a folder named by a setting.

#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Buffer;

class CodeSigning
{
public:
    static constexpr uint32_t kTrustListSize    = 11;               // rows of the trust list
    static constexpr uint32_t kTrustedRowCount  = 10;               // rows that enter the trust store
    static constexpr int      kLogCategory      = 1;

    CodeSigning    &operator=           ( const CodeSigning & )     { return *this; }   // no instance data

    // Checks
    static bool     ValidateCertificate ( const String &sCertificate, bool bAcceptExpired, bool bAcceptSelfSigned );
    static bool     ValidateSignature   ( const String &sCertificate, const Buffer &oSignature, const Buffer &oData );
    static String   GetCertificateInfos ( const String &sCertificate );   // text form, or empty

    // Setting: folder holding "trustNN.pem" (NN = row 01 to 11) for rows not built in
    static void     SetTrustListFolder  ( const char *pFolder );        // null or empty: none
    static const char *GetBuiltInCertificate( uint32_t iRow );          // row 1 to 11; empty when not built in

private:
    static bool     HasPemLines         ( const String &s );            // header first, footer last
};

}} // namespace Corvane::EngineCore
