/*
 * Compares the plain MD5 digest, written as 32 lower-case hex digits, and the salted "$1$" crypt
 * form with fixed expected strings.
 */
#include "EngineCore/LowLevel/Core/Md5.h"

#include <gtest/gtest.h>

using namespace Corvane::EngineCore;

TEST(Md5, ReferenceVectors)
{
    struct Case { const char *text, *digest; } aCases[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "a", "0cc175b9c0f1b6a831c399e269772661" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        { "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890", "57edf4a22be3c955ac49da2e2107b67a" },
    };
    for (const Case &c : aCases)
        EXPECT_STREQ(Md5::Compute(String(c.text)).GetSafeBuffer(), c.digest) << c.text;
    // A default-constructed String has to give the digest of zero bytes, the same one the "" row
    // expects.
    EXPECT_STREQ(Md5::Compute(String()).GetSafeBuffer(), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Md5, CryptScheme)
{
    // The salt may be bare or a whole earlier result: a leading "$1$" is skipped and the next '$'
    // ends it, so row two equals row one. Only eight characters count, which is why "abcdefghij"
    // appears as "abcdefgh" in the third result.
    struct Case { const char *password, *salt, *result; } aCases[] = {
        { "password", "saltsalt", "$1$saltsalt$qjXMvbEw8oaL.CzflDtaK/" },
        { "password", "$1$saltsalt$ignored", "$1$saltsalt$qjXMvbEw8oaL.CzflDtaK/" },
        { "", "abcdefghij", "$1$abcdefgh$M55TzYaaccxVGbptZWaxX/" },
        { "a longer password that is more than sixteen chars", "x", "$1$x$HBrAMqa.5SKO.7iJzhorW/" },
    };
    for (const Case &c : aCases)
        EXPECT_STREQ(Md5::MD5Crypt(c.password, c.salt).GetSafeBuffer(), c.result) << c.password;
}
