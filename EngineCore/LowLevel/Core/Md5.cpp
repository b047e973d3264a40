/*
 * Hashes bytes with MD5 through OpenSSL's digest interface and turns the 16 raw bytes into text in
 * two ways. Compute hashes in a single call and prints hex digits. MD5Crypt feeds a series of
 * short-lived contexts, passing the digest from one to the next through a local buffer, and prints
 * the last one in a base-64 alphabet. Nothing is kept between calls.
 */
#include "EngineCore/LowLevel/Core/Md5.h"

#include <openssl/evp.h>

#include <cstring>

namespace Corvane { namespace EngineCore {

namespace {

// A digest context for the few steps of the crypt scheme; freed when it goes out of scope.
class Md5Context
{
public:
                Md5Context      ( ) : pContext(EVP_MD_CTX_new())   { if (pContext) EVP_DigestInit_ex(pContext, EVP_md5(), nullptr); }
               ~Md5Context      ( )                                 { EVP_MD_CTX_free(pContext); }
    bool        IsValid         ( ) const                           { return pContext != nullptr; }
    void        Update          ( const void *p, size_t n )         { if (pContext && n) EVP_DigestUpdate(pContext, p, n); }
    void        Final           ( uint8_t *pDigest )                { unsigned int n = 0; if (pContext) EVP_DigestFinal_ex(pContext, pDigest, &n); }

private:
    EVP_MD_CTX *pContext;
};

} // namespace

// The buffer must hold 2n + 1 characters. The high half of a byte comes first, so 0xA7 becomes
// "a7".
void Md5::MD5make_digest_ex( char *pHex, const uint8_t *pDigest, uint32_t n )
{
    static const char aDigits[] = "0123456789abcdef";
    for (uint32_t i = 0; i < n; ++i)
    {
        pHex[2 * i]     = aDigits[pDigest[i] >> 4];
        pHex[2 * i + 1] = aDigits[pDigest[i] & 15];
    }
    pHex[2 * n] = 0;
}

String Md5::Compute( uint32_t n, const void *p )
{
    uint8_t aDigest[16];
    unsigned int iDigestSize = 0;
    static const uint8_t iNothing = 0;
    // With n = 0 the pointer is swapped for a static byte, so a null p is fine for empty input.
    if (!EVP_Digest(n ? p : &iNothing, n, aDigest, &iDigestSize, EVP_md5(), nullptr) || iDigestSize != 16)
        return String();
    char aHex[33];
    MD5make_digest_ex(aHex, aDigest, 16);
    return String(aHex);
}

String Md5::Compute( const String &s )
{
    return Compute(s.GetLength(), s.GetBuffer());
}

// The published MD5-based crypt: 1000 rounds mixing password, salt and the previous digest.
String Md5::MD5Crypt( const char *pPassword, const char *pSalt )
{
    static const char aMagic[] = "$1$";
    static const char aItoa64[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    if (pPassword == nullptr) pPassword = "";
    if (pSalt == nullptr) pSalt = "";
    if (std::strncmp(pSalt, aMagic, 3) == 0) pSalt += 3;
    // The salt ends at a '$' or after 8 characters, so a complete earlier result also works as
    // salt: "$1$abc$..." yields "abc".
    size_t iSaltLength = 0;
    while (iSaltLength < 8 && pSalt[iSaltLength] && pSalt[iSaltLength] != '$') ++iSaltLength;
    const size_t iPasswordLength = std::strlen(pPassword);

    uint8_t aFinal[16];
    {
        Md5Context oAlt;
        oAlt.Update(pPassword, iPasswordLength);
        oAlt.Update(pSalt, iSaltLength);
        oAlt.Update(pPassword, iPasswordLength);
        oAlt.Final(aFinal);
    }
    Md5Context oContext;
    if (!oContext.IsValid()) return String();
    oContext.Update(pPassword, iPasswordLength);
    oContext.Update(aMagic, 3);
    oContext.Update(pSalt, iSaltLength);
    // Feeds as many digest bytes as the password is long, repeating the digest: 20 characters take
    // 16 bytes, then 4.
    for (size_t n = iPasswordLength; n > 0; n -= n > 16 ? 16 : n)
        oContext.Update(aFinal, n > 16 ? 16 : n);
    static const uint8_t iZero = 0;
    // One byte per bit of the length, lowest bit first: zero for a set bit, the first password
    // character for a clear one. Length 5 (binary 101) feeds zero, character, zero.
    for (size_t i = iPasswordLength; i; i >>= 1)
        oContext.Update((i & 1) ? static_cast<const void *>(&iZero) : static_cast<const void *>(pPassword), 1);
    oContext.Final(aFinal);

    // Each round hashes the previous digest, so the order is fixed. Round 0 takes digest,
    // password; round 1 takes password, salt, password, digest.
    for (int i = 0; i < 1000; ++i)
    {
        Md5Context oRound;
        if (i & 1) oRound.Update(pPassword, iPasswordLength);
        else       oRound.Update(aFinal, 16);
        if (i % 3) oRound.Update(pSalt, iSaltLength);
        if (i % 7) oRound.Update(pPassword, iPasswordLength);
        if (i & 1) oRound.Update(aFinal, 16);
        else       oRound.Update(pPassword, iPasswordLength);
        oRound.Final(aFinal);
    }

    char aResult[3 + 8 + 1 + 22 + 1];
    char *d = aResult;
    std::memcpy(d, aMagic, 3);
    d += 3;
    std::memcpy(d, pSalt, iSaltLength);
    d += iSaltLength;
    *d++ = '$';
    // Emits the low 6 bits first, so the value 1 with four digits gives "/...".
    auto fTo64 = [&d](uint32_t v, int n) { while (n-- > 0) { *d++ = aItoa64[v & 0x3F]; v >>= 6; } };
    fTo64((uint32_t(aFinal[0]) << 16) | (uint32_t(aFinal[6]) << 8) | aFinal[12], 4);
    fTo64((uint32_t(aFinal[1]) << 16) | (uint32_t(aFinal[7]) << 8) | aFinal[13], 4);
    fTo64((uint32_t(aFinal[2]) << 16) | (uint32_t(aFinal[8]) << 8) | aFinal[14], 4);
    fTo64((uint32_t(aFinal[3]) << 16) | (uint32_t(aFinal[9]) << 8) | aFinal[15], 4);
    // Byte 5 closes the last triple. Byte 11 is left over, and its 8 bits need two digits: 5 * 4 +
    // 2 = 22.
    fTo64((uint32_t(aFinal[4]) << 16) | (uint32_t(aFinal[10]) << 8) | aFinal[5], 4);
    fTo64(aFinal[11], 2);
    *d = 0;
    return String(aResult);
}

}} // namespace Corvane::EngineCore
