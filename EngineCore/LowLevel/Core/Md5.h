#pragma once
// MD5 of RFC 1321 as 32 lower-case hexadecimal digits, and the MD5-based crypt ("$1$").

#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>

namespace Corvane { namespace EngineCore {

class Md5
{
public:
    Md5        &operator=       ( const Md5 & )                     { return *this; }   // no instance data

    static String   Compute     ( const String &s );                // over the characters, terminator excluded
    static String   Compute     ( uint32_t n, const void *p );
    static String   MD5Crypt    ( const char *pPassword, const char *pSalt ); // "$1$salt$" + 22 characters

private:
    static void     MD5make_digest_ex( char *pHex, const uint8_t *pDigest, uint32_t n ); // 2n digits + terminator
};

}} // namespace Corvane::EngineCore
