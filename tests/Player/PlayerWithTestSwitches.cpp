// The player program as the tests run it: the shipped program's start, with the engine's test
// switches installed from the environment first (support/EngineTestSwitches.h).
#include "Player/PlayerMain.h"
#include "support/EngineTestSwitches.h"

#include <cstdio>

int main( int argc, char **argv )
{
    VelmoTest::InstallEngineTestSwitches();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return Corvane::Player::RunPlayer(argc, argv);
}
