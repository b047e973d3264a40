/*
 * Turns the byte counts handed in once per frame into a paced progress display on the given
 * stream. Update keeps the state: it starts the clock, drops frames that come within the interval
 * and passes the others to DrawBar on a terminal or WriteLine elsewhere. A last call with
 * bDownloading false is needed to end an open bar with its line feed.
 */
#include "Player/PlayerDownloadProgress.h"

namespace Corvane { namespace Player {

PlayerDownloadProgress::PlayerDownloadProgress( const String &sPackName, bool bIsTerminal, FILE *pOutput )
    : sPack(sPackName), pOut(pOutput), bTerminal(bIsTerminal)
{
}

String PlayerDownloadProgress::FormatBytes( uint32_t n )
{
    String s;
    // 999 gives "999 B" and 1000 gives "1.0 kB"; 999949 still prints "999.9 kB", while 999950
    // becomes "1.0 MB".
    if (n < 1000) s.Format("%u B", n);
    else if (n < 999950) s.Format("%.1f kB", double(n) / 1e3);        // no "1000.0 kB"
    else s.Format("%.1f MB", double(n) / 1e6);
    return s;
}

void PlayerDownloadProgress::Update( bool bDownloading, uint32_t iReceived, uint32_t iExpected, double fNow )
{
    if (pOut == nullptr) return;
    if (!bDownloading)
    {
        if (bBarOpen) { std::fputc('\n', pOut); std::fflush(pOut); }
        bBarOpen = false;
        return;
    }
    // A line first comes one interval after the download began, so a quick one prints nothing;
    // the bar shows at once
    const double fInterval = bTerminal ? kBarInterval : kLineInterval;
    if (!bStarted)
    {
        bStarted = true;
        fLast = fNow;
        if (!bTerminal) return;
    }
    else if (fNow - fLast < fInterval) return;
    if (bTerminal) DrawBar(iReceived, iExpected);
    else WriteLine(iReceived, iExpected);
    // Set after a write and not for a dropped frame, or the interval would never run out.
    fLast = fNow;
}

void PlayerDownloadProgress::WriteLine( uint32_t iReceived, uint32_t iExpected )
{
    const String sHave = FormatBytes(iReceived);
    if (iExpected == 0) std::fprintf(pOut, "VLMEngine: downloading %s: %s\n", sPack.GetSafeBuffer(), sHave.GetSafeBuffer());
    else
    {
        const String sAll = FormatBytes(iExpected);
        // Multiplied in 64 bits: in 32 bits the product would wrap from 42,949,673 bytes on.
        std::fprintf(pOut, "VLMEngine: downloading %s: %s of %s (%u%%)\n", sPack.GetSafeBuffer(), sHave.GetSafeBuffer(),
                     sAll.GetSafeBuffer(), unsigned(uint64_t(iReceived) * 100 / iExpected));
    }
    std::fflush(pOut);
}

void PlayerDownloadProgress::DrawBar( uint32_t iReceived, uint32_t iExpected )
{
    char aBar[kBarWidth + 1];
    // More bytes than expected still give a full bar, and an unknown total gives 0 instead of a
    // division by zero. 1 MB of 4 MB fills 30 / 4 = 7 places.
    const uint32_t nFull = iExpected ? uint32_t(uint64_t(iReceived < iExpected ? iReceived : iExpected) * kBarWidth / iExpected) : 0;
    for (uint32_t i = 0; i < kBarWidth; ++i) aBar[i] = i < nFull ? '#' : '-';
    aBar[kBarWidth] = 0;
    const String sHave = FormatBytes(iReceived);
    // The line is drawn again from its start and cleared to its end
    if (iExpected == 0) std::fprintf(pOut, "\rVLMEngine: downloading %s %s\x1b[K", sPack.GetSafeBuffer(), sHave.GetSafeBuffer());
    else
    {
        const String sAll = FormatBytes(iExpected);
        std::fprintf(pOut, "\rVLMEngine: downloading %s [%s] %s of %s\x1b[K", sPack.GetSafeBuffer(), aBar, sHave.GetSafeBuffer(), sAll.GetSafeBuffer());
    }
    std::fflush(pOut);
    bBarOpen = true;
}

}} // namespace Corvane::Player
