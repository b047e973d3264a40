#pragma once
// Compares and copies of a few bytes (names, short argument lists) in word loads and stores: for
// such sizes a library call costs more than the work.

#include <cstdint>
#include <cstring>

namespace Corvane { namespace EngineCore { namespace ShortBytes {

// n bytes equal
[[gnu::always_inline]] inline bool Equal( const char *a, const char *b, uint32_t n )
{
    if (n >= 8)
    {
        uint64_t x, y;
        if (n <= 16)
        {
            // The first and the last eight cover them all
            uint64_t z, w;
            std::memcpy(&x, a, 8); std::memcpy(&y, b, 8);
            std::memcpy(&z, a + n - 8, 8); std::memcpy(&w, b + n - 8, 8);
            return x == y && z == w;
        }
        for (uint32_t i = 0; i + 8 <= n; i += 8)
        {
            std::memcpy(&x, a + i, 8); std::memcpy(&y, b + i, 8);
            if (x != y) return false;
        }
        std::memcpy(&x, a + n - 8, 8); std::memcpy(&y, b + n - 8, 8);
        return x == y;
    }
    if (n >= 4)
    {
        uint32_t x, y, z, w;
        std::memcpy(&x, a, 4); std::memcpy(&y, b, 4);
        std::memcpy(&z, a + n - 4, 4); std::memcpy(&w, b + n - 4, 4);
        return x == y && z == w;
    }
    // 1 to 3 bytes: the first, the middle and the last cover them all
    return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

// A copy of n bytes between buffers that do not overlap; past 32 bytes, the library's
[[gnu::always_inline]] inline void Copy( void *pTo, const void *pFrom, uint32_t n )
{
    uint8_t *d = static_cast<uint8_t *>(pTo);
    const uint8_t *q = static_cast<const uint8_t *>(pFrom);
    if (n > 32) { std::memcpy(d, q, n); return; }
    if (n >= 16)
    {
        // Two 16-byte moves that overlap as much as they need to
        unsigned char a[16], b[16];
        std::memcpy(a, q, 16); std::memcpy(b, q + n - 16, 16);
        std::memcpy(d, a, 16); std::memcpy(d + n - 16, b, 16);
        return;
    }
    if (n >= 8)
    {
        uint64_t v;
        for (uint32_t i = 0; i + 8 < n; i += 8) { std::memcpy(&v, q + i, 8); std::memcpy(d + i, &v, 8); }
        std::memcpy(&v, q + n - 8, 8); std::memcpy(d + n - 8, &v, 8);
        return;
    }
    if (n >= 4)
    {
        uint32_t a, b;
        std::memcpy(&a, q, 4); std::memcpy(&b, q + n - 4, 4);
        std::memcpy(d, &a, 4); std::memcpy(d + n - 4, &b, 4);
        return;
    }
    if (n == 0) return;
    // 1 to 3 bytes: the first, the middle and the last cover them all
    const uint8_t a = q[0], b = q[n / 2], c = q[n - 1];
    d[0] = a; d[n / 2] = b; d[n - 1] = c;
}

}}} // namespace Corvane::EngineCore::ShortBytes
