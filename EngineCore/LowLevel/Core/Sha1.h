#pragma once
// SHA-1 of FIPS 180-1 and HMAC-SHA1 of RFC 2104 as 40 lower-case hexadecimal digits.

#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Sha1
{
public:
    static constexpr uint32_t kDigestSize = 20;
    static constexpr uint32_t kBlockSize  = 64;

    Sha1       &operator=       ( const Sha1 & )                    { return *this; }   // no instance data

    static String   Compute     ( uint32_t n, const void *p );
    static String   Compute     ( const String &s );                // over the characters, terminator excluded
    static String   Compute     ( const String &sMessage, const String &sKey ); // HMAC-SHA1, message first
    static String   ComputeHMAC ( uint32_t iMessageSize, const void *pMessage, uint32_t iKeySize, const void *pKey );

    // Raw digests for callers that need the bytes
    static bool     Digest      ( uint32_t n, const void *p, uint8_t aOut[kDigestSize] );
    static bool     DigestHMAC  ( uint32_t iMessageSize, const void *pMessage, uint32_t iKeySize, const void *pKey, uint8_t aOut[kDigestSize] );

private:
    static String   ToHex       ( const uint8_t aDigest[kDigestSize] );
};

}} // namespace Corvane::EngineCore
