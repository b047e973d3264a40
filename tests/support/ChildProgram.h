#pragma once
// A program started as a child process for tests: in a folder of its own, with the given arguments
// and environment (PATH, the sanitizer options and the display passed on, unless withheld), stdout
// and stderr into files of the temporary tree. Killed when the object goes and it still runs.

#include "support/TempTree.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace VelmoTest {

// The program started in a folder with an environment of its own; stdout and stderr go to files.
class ChildProgram
{
public:
    ChildProgram( const std::string &sProgram, const TempTree &t, const std::string &sFolder, const std::vector<std::string> &aArguments,
             const std::vector<std::string> &aEnvironment, const std::vector<std::string> &aWithheld = { } )
        : sOut(t.Path("stdout.txt")), sErr(t.Path("stderr.txt"))
    {
        // Everything the child needs is made before the fork: it only calls async-signal-safe
        // functions, whatever threads the test process runs.
        std::vector<std::string> aArgs = { sProgram };
        aArgs.insert(aArgs.end(), aArguments.begin(), aArguments.end());
        std::vector<std::string> aEnv = aEnvironment;
        if (const char *p = std::getenv("PATH")) aEnv.push_back(std::string("PATH=") + p);
        for (const char *pName : { "ASAN_OPTIONS", "UBSAN_OPTIONS", "DISPLAY", "XAUTHORITY" })
            if (const char *p = std::getenv(pName); p != nullptr && std::find(aWithheld.begin(), aWithheld.end(), pName) == aWithheld.end())
                aEnv.push_back(std::string(pName) + "=" + p);
        std::vector<char *> argv, envp;
        for (std::string &s : aArgs) argv.push_back(s.data());
        argv.push_back(nullptr);
        for (std::string &s : aEnv) envp.push_back(s.data());
        envp.push_back(nullptr);
        iPid = fork();
        if (iPid != 0) return;
        if (chdir(sFolder.c_str()) != 0) _exit(120);
        const int iOut = open(sOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int iErr = open(sErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(iOut, 1);
        dup2(iErr, 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(121);
    }
    ~ChildProgram( ) { if (iPid > 0 && !bReaped) { kill(iPid, SIGKILL); waitpid(iPid, nullptr, 0); } }

    // The exit status once the program ends, -1 when it is still running after the time given
    int Wait( double fSeconds )
    {
        const auto tEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(fSeconds);
        while (!Ended())
        {
            if (std::chrono::steady_clock::now() >= tEnd) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return iExitStatus;
    }

    // True once the file of the tree holds the text; false after the time given, or as soon as the
    // program has ended without writing it (a crashed program is not waited for)
    bool WaitForText( const TempTree &t, const std::string &sFile, const std::string &sText, double fSeconds )
    {
        return WaitForAnyText(t, sFile, { sText }, fSeconds) == 0;
    }
    // The same for the first of several texts that the file holds: its index, or -1
    int WaitForAnyText( const TempTree &t, const std::string &sFile, const std::vector<std::string> &aTexts, double fSeconds )
    {
        const auto tEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(fSeconds);
        for (;;)
        {
            const bool bEnded = Ended();
            const std::string s = t.Read(sFile);
            for (size_t i = 0; i < aTexts.size(); ++i) if (s.find(aTexts[i]) != std::string::npos) return int(i);
            if (bEnded || std::chrono::steady_clock::now() >= tEnd) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    void Signal( int iSignal ) { kill(iPid, iSignal); }

    std::string sOut, sErr;
    pid_t iPid = -1;
    bool bReaped = false;
    int iExitStatus = -1;

private:
    // Reaps the program when it has ended: its status is kept for Wait
    bool Ended( )
    {
        if (bReaped) return true;
        int iStatus = 0;
        if (waitpid(iPid, &iStatus, WNOHANG) != iPid) return false;
        bReaped = true;
        iExitStatus = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : 128 + WTERMSIG(iStatus);
        return true;
    }
};

} // namespace VelmoTest
