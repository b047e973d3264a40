/*
 * Checks SHA-1 digests and HMAC-SHA1 codes, both read as lowercase hex text. Hmac runs the
 * engine's code and ReferenceHmac runs OpenSSL on the same message and key; both return
 * std::string, so a failed comparison prints the two texts. Fixed tables pin known answers first,
 * then the OpenSSL comparison covers key lengths and a long binary message that the tables leave
 * out.
 */
#include "EngineCore/LowLevel/Core/Sha1.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;

namespace {

std::string Hex( const unsigned char *p, unsigned n )
{
    // Two digits per byte, high half first, so 0x0b gives "0b" and leading zeros survive: 20 bytes
    // make 40 characters.
    static const char aDigits[] = "0123456789abcdef";
    std::string s;
    for (unsigned i = 0; i < n; ++i) { s += aDigits[p[i] >> 4]; s += aDigits[p[i] & 15]; }
    return s;
}

std::string ReferenceHmac( const std::string &sMessage, const std::string &sKey )
{
    unsigned char aOut[20];
    unsigned n = 0;
    // OpenSSL takes the key before the message, the reverse of this helper's parameters. It sets n
    // to the bytes written, 20 for SHA-1, which just fills aOut.
    HMAC(EVP_sha1(), sKey.data(), int(sKey.size()), reinterpret_cast<const unsigned char *>(sMessage.data()), sMessage.size(), aOut, &n);
    return Hex(aOut, n);
}

std::string Hmac( const std::string &sMessage, const std::string &sKey )
{
    return Sha1::ComputeHMAC(uint32_t(sMessage.size()), sMessage.data(), uint32_t(sKey.size()), sKey.data()).GetSafeBuffer();
}

} // namespace

TEST(Sha1, StandardVectors)
{
    struct Case { std::string text; const char *digest; } aCases[] = {
        { "", "da39a3ee5e6b4b0d3255bfef95601890afd80709" },
        { "abc", "a9993e364706816aba3e25717850c26c9cd0d89d" },
        { "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1" },
        { std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f" },
    };
    for (const Case &c : aCases)
    {
        EXPECT_STREQ(Sha1::Compute(uint32_t(c.text.size()), c.text.data()).GetSafeBuffer(), c.digest);
        // The String overload repeats the short texts; the million-character one goes through the
        // overload with a length only.
        if (c.text.size() < 100)
        {
            EXPECT_STREQ(Sha1::Compute(String(c.text.c_str())).GetSafeBuffer(), c.digest);
        }
    }
    EXPECT_STREQ(Sha1::Compute(String()).GetSafeBuffer(), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(Sha1, HmacVectors)
{
    std::string sKey4;
    for (int i = 1; i <= 25; ++i) sKey4 += char(i);
    // The 80-byte keys exceed SHA-1's 64-byte block, so HMAC must first hash them down to 20
    // bytes.
    struct Case { std::string key, message; const char *digest; } aCases[] = {
        { std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00" },
        { "Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79" },
        { std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3" },
        { sKey4, std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da" },
        { std::string(20, '\x0c'), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04" },
        { std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First", "aa4ae5e15272d00e95705637ce8a3b55ed402112" },
        { std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data", "e8e99d0f45237d786d6bbaa7965c7808bbff1a91" },
    };
    for (const Case &c : aCases) EXPECT_EQ(Hmac(c.message, c.key), c.digest) << c.message;
    // Message first, key second.
    EXPECT_STREQ(Sha1::Compute(String("what do ya want for nothing?"), String("Jefe")).GetSafeBuffer(), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
}

TEST(Sha1, HmacKeyLengthsAndLongMessages)
{
    // The pattern runs through every byte value, zero included: i = 231 gives 7168, a multiple of
    // 256. Code that stopped at a zero byte would produce another result.
    std::string sLong(5000, 0);
    for (size_t i = 0; i < sLong.size(); ++i) sLong[i] = char(i * 31 + 7);
    // Lengths 63, 64 and 65 straddle the block size: up to 64 the key is padded with zeros, above
    // it is hashed first.
    for (size_t iKey : { size_t(0), size_t(1), size_t(63), size_t(64), size_t(65), size_t(200) })
    {
        const std::string sKey(iKey, 'k');
        EXPECT_EQ(Hmac("short", sKey), ReferenceHmac("short", sKey)) << iKey;
        EXPECT_EQ(Hmac(sLong, sKey), ReferenceHmac(sLong, sKey)) << iKey;
    }
    EXPECT_EQ(Hmac("", "key"), ReferenceHmac("", "key"));
}
