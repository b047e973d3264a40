// The stand-alone player program.
#include "Player/PlayerMain.h"

#include <cstdio>

int main( int argc, char **argv )
{
    // A game's printed lines reach a pipe or a file as they are written.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return Corvane::Player::RunPlayer(argc, argv);
}
