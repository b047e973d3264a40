#include "Platform/Posix/Process_Posix.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace Corvane { namespace EngineCore {

// A name without "/" is looked for in the folders of PATH, in order
static bool FindProgram( const char *pProgram, std::string &sOut )
{
    if (std::strchr(pProgram, '/'))
    {
        sOut = pProgram;
        return access(pProgram, X_OK) == 0;
    }
    const char *pPath = std::getenv("PATH");
    if (pPath == nullptr || pPath[0] == 0) pPath = "/usr/local/bin:/usr/bin:/bin";
    for (const char *p = pPath; ; )
    {
        const char *pEnd = std::strchr(p, ':');
        const size_t n = pEnd ? size_t(pEnd - p) : std::strlen(p);
        // An empty entry is not the current folder here: only named folders are searched
        if (n > 0)
        {
            sOut.assign(p, n);
            sOut += '/';
            sOut += pProgram;
            struct stat o;
            if (stat(sOut.c_str(), &o) == 0 && S_ISREG(o.st_mode) && access(sOut.c_str(), X_OK) == 0) return true;
        }
        if (pEnd == nullptr) break;
        p = pEnd + 1;
    }
    sOut.clear();
    return false;
}

pid_t Process_Posix::Start( const char *pProgram, const char *pArgument, const char *pFolder )
{
    std::string sProgram;
    if (pProgram == nullptr || pProgram[0] == 0 || !FindProgram(pProgram, sProgram)) return 0;
    posix_spawn_file_actions_t oActions;
    if (posix_spawn_file_actions_init(&oActions) != 0) return 0;
    bool bReady = true;
    if (pFolder != nullptr && pFolder[0] != 0) bReady = posix_spawn_file_actions_addchdir_np(&oActions, pFolder) == 0;
    char *aArguments[] = { const_cast<char *>(pProgram), const_cast<char *>(pArgument), nullptr };
    if (pArgument == nullptr) aArguments[1] = nullptr;
    pid_t iProcess = 0;
    if (bReady && posix_spawn(&iProcess, sProgram.c_str(), &oActions, nullptr, aArguments, environ) != 0) iProcess = 0;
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
