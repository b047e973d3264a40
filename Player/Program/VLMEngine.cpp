// The stand-alone player program.
#include "Player/PlayerMain.h"

int main( int argc, char **argv )
{
    return Corvane::Player::RunPlayer(argc, argv);
}
