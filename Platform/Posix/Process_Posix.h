#pragma once
// Child processes: start a program with one argument in a given folder, with the inherited
// environment and descriptors, and learn without waiting whether it has ended.

#include <sys/types.h>

namespace Corvane { namespace EngineCore {

class Process_Posix
{
public:
    // The started process, or 0 when it could not be started (missing or not executable program).
    // A program named without "/" is searched in the folders of PATH; the argument is passed as
    // one argument, never through a shell.
    static pid_t        Start           ( const char *pProgram, const char *pArgument, const char *pFolder );
    // True once the process has ended, and reaps it; false while it runs.
    static bool         HasEnded        ( pid_t iProcess );
};

}} // namespace Corvane::EngineCore
