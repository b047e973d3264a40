#pragma once
// The player program's entry: configuration, command line, pack choice, the window and the frame
// loop around the client. Returns the process exit code: 0 on every path that does not end early
// (the game quits, the window closes, SIGINT or SIGTERM), 1 with one line on standard error for an
// unknown option, a missing options pack where one is needed, a game pack that is missing or no
// pack, and for a client that stopped on a failure (a pack that did not download or load, a game
// that did not load); "-?" and "--help" end the process with 0.

#include "EngineCore/LowLevel/Core/String.h"

namespace Corvane { namespace Player {

int         RunPlayer               ( int argc, char **argv );

}} // namespace Corvane::Player
