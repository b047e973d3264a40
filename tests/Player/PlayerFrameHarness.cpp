// The player program's run for tests that need a fixed number of frames: the same configuration,
// command line, pack choice, window and frame loop, with the client calls wrapped so that the loop
// ends after the frames asked for. After every hundredth frame it prints the process's peak resident
// memory so far. Usage: PlayerFrameHarness FRAMES [player options] [ZVKfile]
#include "Player/PlayerMain.h"
#include "Player/PlayerWindow.h"

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

using namespace Corvane::Player;

namespace {

PlayerClientCalls oExported, oCounting;
long iFrames = 0, iLimit = 0;

long PeakResidentKiB( )
{
    rusage o;
    return getrusage(RUSAGE_SELF, &o) == 0 ? o.ru_maxrss : -1;
}

bool RunOneFrame( )
{
    const bool b = oExported.RunOneFrame();
    if (++iFrames % 100 == 0) std::printf("PlayerFrameHarness: frame %ld, peak resident %ld kB\n", iFrames, PeakResidentKiB());
    return b;
}

// Stopped once the frames are done: the loop ends and the player shuts the client down as usual.
bool Stopped( )
{
    return iFrames >= iLimit || oExported.Stopped();
}

} // namespace

int main( int argc, char **argv )
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 2 || (iLimit = std::atol(argv[1])) <= 0)
    {
        std::fputs("usage: PlayerFrameHarness FRAMES [player options] [ZVKfile]\n", stderr);
        return 2;
    }
    oExported = oCounting = GetPlayerClientCalls();
    oCounting.RunOneFrame = RunOneFrame;
    oCounting.Stopped = Stopped;
    SetPlayerClientCalls(&oCounting);
    // The player sees its own name and its own arguments.
    argv[1] = argv[0];
    return RunPlayer(argc - 1, argv + 1);
}
