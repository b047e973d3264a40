/*
 * Computes SHA-1 and HMAC-SHA1 with OpenSSL's EVP functions. Digest and DigestHMAC produce the raw
 * bytes and report failure as false; the Compute forms call them and turn the 20 bytes into text
 * through ToHex, or return an empty String on failure. No state is kept between calls.
 */
#include "EngineCore/LowLevel/Core/Sha1.h"

#include <openssl/evp.h>

#include <cstring>

namespace Corvane { namespace EngineCore {

String Sha1::ToHex( const uint8_t aDigest[kDigestSize] )
{
    static const char aDigits[] = "0123456789abcdef";
    char aHex[2 * kDigestSize + 1];
    for (uint32_t i = 0; i < kDigestSize; ++i)
    {
        // High half first: byte 0xAF becomes 'a', then 'f'.
        aHex[2 * i]     = aDigits[aDigest[i] >> 4];
        aHex[2 * i + 1] = aDigits[aDigest[i] & 15];
    }
    aHex[2 * kDigestSize] = 0;
    return String(aHex);
}

bool Sha1::Digest( uint32_t n, const void *p, uint8_t aOut[kDigestSize] )
{
    // With n at 0 the caller's p may be null; OpenSSL then gets a valid address and reads nothing
    // from it.
    static const uint8_t iNothing = 0;
    unsigned int iSize = 0;
    return EVP_Digest(n ? p : &iNothing, n, aOut, &iSize, EVP_sha1(), nullptr) && iSize == kDigestSize;
}

// The message is streamed through the inner digest: no work area, so no limit on its size.
bool Sha1::DigestHMAC( uint32_t iMessageSize, const void *pMessage, uint32_t iKeySize, const void *pKey, uint8_t aOut[kDigestSize] )
{
    uint8_t aKey[kBlockSize] = { };
    // A key longer than one block is replaced by its 20-byte digest, a shorter one keeps its
    // bytes. Either way the zeros already in aKey fill the block up to 64 bytes.
    if (iKeySize > kBlockSize)
    {
        if (!Digest(iKeySize, pKey, aKey)) return false;
    }
    else if (iKeySize)
    {
        std::memcpy(aKey, pKey, iKeySize);
    }

    // Holds the pad block with the inner digest right behind it, so the outer hash is a single
    // call over 84 bytes.
    uint8_t aPad[kBlockSize + kDigestSize];
    for (uint32_t i = 0; i < kBlockSize; ++i) aPad[i] = aKey[i] ^ 0x36;

    EVP_MD_CTX *pContext = EVP_MD_CTX_new();
    if (pContext == nullptr) return false;
    unsigned int iSize = 0;
    bool bOk = EVP_DigestInit_ex(pContext, EVP_sha1(), nullptr)
            && EVP_DigestUpdate(pContext, aPad, kBlockSize)
            && (iMessageSize == 0 || EVP_DigestUpdate(pContext, pMessage, iMessageSize))
            && EVP_DigestFinal_ex(pContext, aPad + kBlockSize, &iSize)
            && iSize == kDigestSize;
    EVP_MD_CTX_free(pContext);
    if (!bOk) return false;

    for (uint32_t i = 0; i < kBlockSize; ++i) aPad[i] = aKey[i] ^ 0x5C;
    return Digest(kBlockSize + kDigestSize, aPad, aOut);
}

String Sha1::Compute( uint32_t n, const void *p )
{
    uint8_t aDigest[kDigestSize];
    return Digest(n, p, aDigest) ? ToHex(aDigest) : String();
}

String Sha1::Compute( const String &s )
{
    return Compute(s.GetLength(), s.GetBuffer());
}

String Sha1::ComputeHMAC( uint32_t iMessageSize, const void *pMessage, uint32_t iKeySize, const void *pKey )
{
    uint8_t aDigest[kDigestSize];
    return DigestHMAC(iMessageSize, pMessage, iKeySize, pKey, aDigest) ? ToHex(aDigest) : String();
}

String Sha1::Compute( const String &sMessage, const String &sKey )
{
    return ComputeHMAC(sMessage.GetLength(), sMessage.GetBuffer(), sKey.GetLength(), sKey.GetBuffer());
}

}} // namespace Corvane::EngineCore
