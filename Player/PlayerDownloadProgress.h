#pragma once
// The download of the pack the player waits for, shown on standard error: a line every few
// seconds (the first once the download has lasted that long), or, when standard error is a
// terminal, a bar drawn at once and redrawn in place, that ends with its line once the download
// stops. Times are the caller's (seconds), so that tests drive it.

#include "EngineCore/LowLevel/Core/String.h"

#include <cstdint>
#include <cstdio>

namespace Corvane { namespace Player {

using EngineCore::String;

class PlayerDownloadProgress
{
public:
    static constexpr double kLineInterval   = 3.0;                  // seconds between two lines
    static constexpr double kBarInterval    = 0.25;                 // seconds between two redraws of the bar
    static constexpr uint32_t kBarWidth     = 30;                   // characters of the bar

                PlayerDownloadProgress  ( const String &sPack, bool bTerminal, FILE *pOut );

    // Called once per frame: whether the pack downloads now, its bytes so far and expected (0:
    // not known yet), and the time (not read while nothing downloads)
    void        Update                  ( bool bDownloading, uint32_t iReceived, uint32_t iExpected, double fNow );
    static String FormatBytes           ( uint32_t n );             // "512 B", "12.3 kB", "4.5 MB"

private:
    void        WriteLine               ( uint32_t iReceived, uint32_t iExpected );
    void        DrawBar                 ( uint32_t iReceived, uint32_t iExpected );

    String      sPack;
    FILE       *pOut            = nullptr;                          // not owned
    bool        bTerminal       = false;
    bool        bStarted        = false;                            // a download was seen
    bool        bBarOpen        = false;                            // the bar's line is not ended yet
    double      fLast           = 0.0;                              // when it was last written
};

}} // namespace Corvane::Player
