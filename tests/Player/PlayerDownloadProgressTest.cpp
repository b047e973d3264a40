// The download of the awaited pack on standard error: lines every few seconds, or a bar in place
// on a terminal, driven here by the caller's clock.
#include "Player/PlayerDownloadProgress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using Corvane::Player::PlayerDownloadProgress;
using Corvane::EngineCore::String;

namespace {

struct Step { bool bDownloading; uint32_t iReceived, iExpected; double fTime; };

std::string Shown( bool bTerminal, const std::vector<Step> &aSteps )
{
    char *p = nullptr;
    size_t n = 0;
    FILE *f = open_memstream(&p, &n);
    {
        PlayerDownloadProgress o(String("http://127.0.0.1/G.zvk"), bTerminal, f);
        for (const Step &s : aSteps) o.Update(s.bDownloading, s.iReceived, s.iExpected, s.fTime);
    }
    std::fclose(f);
    std::string s(p, n);
    std::free(p);
    return s;
}

} // namespace

TEST(PlayerDownloadProgressTest, LinesComeEveryFewSecondsAfterTheFirstInterval)
{
    const double T = PlayerDownloadProgress::kLineInterval;
    // A quick download writes nothing
    EXPECT_EQ(Shown(false, { { true, 0, 0, 0.0 }, { true, 500, 1000, 0.5 }, { false, 0, 0, 0.6 } }), "");
    // A slow one: a line per interval, with the size once the server gave it
    EXPECT_EQ(Shown(false, { { true, 0, 0, 0.0 }, { true, 100, 0, T - 0.1 }, { true, 200, 0, T }, { true, 300, 0, T + 1.0 },
                           { true, 1500000, 3000000, 2 * T }, { true, 2999999, 3000000, 3 * T + 0.5 }, { false, 0, 0, 3 * T + 0.6 } }),
              "VLMEngine: downloading http://127.0.0.1/G.zvk: 200 B\n"
              "VLMEngine: downloading http://127.0.0.1/G.zvk: 1.5 MB of 3.0 MB (50%)\n"
              "VLMEngine: downloading http://127.0.0.1/G.zvk: 3.0 MB of 3.0 MB (99%)\n");
}

TEST(PlayerDownloadProgressTest, ATerminalGetsABarRedrawnInPlaceAndEnded)
{
    const std::string s = Shown(true, { { true, 0, 1000, 0.0 }, { true, 100, 1000, 0.1 }, { true, 500, 1000, 1.0 }, { false, 0, 0, 1.1 } });
    EXPECT_EQ(s, "\rVLMEngine: downloading http://127.0.0.1/G.zvk [------------------------------] 0 B of 1.0 kB\x1b[K"
                 "\rVLMEngine: downloading http://127.0.0.1/G.zvk [###############---------------] 500 B of 1.0 kB\x1b[K"
                 "\n");
}

TEST(PlayerDownloadProgressTest, SizesReadAsAUserWrites)
{
    const struct { uint32_t n; const char *p; } aCases[] = {
        { 0, "0 B" }, { 999, "999 B" }, { 1000, "1.0 kB" }, { 12345, "12.3 kB" }, { 999949, "999.9 kB" }, { 999999, "1.0 MB" }, { 4500000, "4.5 MB" },
    };
    for (const auto &c : aCases) EXPECT_STREQ(PlayerDownloadProgress::FormatBytes(c.n).GetSafeBuffer(), c.p) << c.n;
}
