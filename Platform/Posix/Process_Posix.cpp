#include "Platform/Posix/Process_Posix.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace Corvane { namespace EngineCore {

pid_t Process_Posix::Start( const char *pProgram, const char *pArgument, const char *pFolder )
{
    if (pProgram == nullptr || pProgram[0] == 0 || access(pProgram, X_OK) != 0) return 0;
    posix_spawn_file_actions_t oActions;
    if (posix_spawn_file_actions_init(&oActions) != 0) return 0;
    bool bReady = true;
    if (pFolder != nullptr && pFolder[0] != 0) bReady = posix_spawn_file_actions_addchdir_np(&oActions, pFolder) == 0;
    char *aArguments[] = { const_cast<char *>(pProgram), const_cast<char *>(pArgument), nullptr };
    if (pArgument == nullptr) aArguments[1] = nullptr;
    pid_t iProcess = 0;
    if (bReady && posix_spawn(&iProcess, pProgram, &oActions, nullptr, aArguments, environ) != 0) iProcess = 0;
    posix_spawn_file_actions_destroy(&oActions);
    return iProcess;
}

bool Process_Posix::HasEnded( pid_t iProcess )
{
    if (iProcess <= 0) return true;
    int iStatus = 0;
    pid_t r;
    do r = waitpid(iProcess, &iStatus, WNOHANG); while (r < 0 && errno == EINTR);
    return r != 0;
}

}} // namespace Corvane::EngineCore
