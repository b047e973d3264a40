// A host program of the engine library, for tests: opens the library by path as a host does,
// starts the client in a work folder, loads a pack and runs frames until the game stops or the
// frame limit is reached. Links nothing of the engine.
// Usage: ClientLibraryHost <library> <work folder> <pack> <frame limit> [<text> <number> [<ms> [<handler>...]]];
// with a text and a number, the current user's "DemoUser" gets onHello(text, number) after the
// first frame that has a game; with a time, each frame is followed by a pause of that many milliseconds (so that a
// frame limit also bounds the run's time, for games that wait on other processes). Each handler
// named after the time gets a current-user event hook on "DemoUser", which prints on stdout one
// line per event it sees: "hook <handler>" and its arguments, each after a space.
// Exit code 0 when the game stopped by itself, 2 at the frame limit, 1 when the library or its
// entries are missing. A test build of the library (one that exports VelmoTest_InstallSwitches) gets
// the engine's test switches from the environment first.

#include "EngineCore/Vlmx/AIVariable.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// The value's documented layout (type byte, padding, 8-byte payload) is read directly: the host
// links nothing of the engine, whose readers are not inline.
static_assert(sizeof(VLMX::AIVariable) == 16);

void PrintHookedEvent( uint8_t iCount, const VLMX::AIVariable *pArguments, void *pHandler )
{
    std::printf("hook %s", static_cast<const char *>(pHandler));
    for (uint8_t i = 0; i < iCount; ++i)
    {
        const VLMX::AIVariable &v = pArguments[i];
        unsigned char aPayload[8];
        std::memcpy(aPayload, reinterpret_cast<const unsigned char *>(&v) + 8, 8);
        if (v.IsNumber()) { float f; std::memcpy(&f, aPayload, 4); std::printf(" %g", double(f)); }
        else if (v.IsString()) { const char *p; std::memcpy(&p, aPayload, 8); std::printf(" %s", p ? p : ""); }
        else if (v.IsBoolean()) std::printf(" %s", v.GetBooleanValue() ? "true" : "false");
        else std::printf(" nil");
    }
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main( int iCount, char **aArguments )
{
    if (iCount != 5 && iCount != 7 && iCount < 8)
    {
        std::fprintf(stderr, "usage: ClientLibraryHost <library> <work folder> <pack> <frame limit> [<text> <number> [<ms> [<handler>...]]]\n");
        return 1;
    }
    void *pLibrary = dlopen(aArguments[1], RTLD_NOW | RTLD_LOCAL);
    if (pLibrary == nullptr) { std::fprintf(stderr, "%s\n", dlerror()); return 1; }
    auto pInit      = reinterpret_cast<bool (*)( const char * )>(dlsym(pLibrary, "VLMClient_Init"));
    auto pType      = reinterpret_cast<void (*)( int32_t )>(dlsym(pLibrary, "VLMClient_SetClientType"));
    auto pLoad      = reinterpret_cast<void (*)( const char *, const char *, const char * )>(dlsym(pLibrary, "VLMClient_LoadPack"));
    auto pFrame     = reinterpret_cast<bool (*)( )>(dlsym(pLibrary, "VLMClient_RunOneFrame"));
    auto pStopped   = reinterpret_cast<bool (*)( )>(dlsym(pLibrary, "VLMClient_Stopped"));
    auto pStop      = reinterpret_cast<void (*)( )>(dlsym(pLibrary, "VLMClient_Stop"));
    auto pShutdown  = reinterpret_cast<void (*)( )>(dlsym(pLibrary, "VLMClient_Shutdown"));
    auto pSend      = reinterpret_cast<bool (*)( const char *, const char *, uint32_t, const VLMX::AIVariable * )>(
                          dlsym(pLibrary, "VLMClient_SendEventToCurrentUser"));
    auto pHook      = reinterpret_cast<bool (*)( const char *, const char *, void (*)( uint8_t, const VLMX::AIVariable *, void * ), void * )>(
                          dlsym(pLibrary, "VLMClient_InstallCurrentUserEventHook"));
    if (!pInit || !pType || !pLoad || !pFrame || !pStopped || !pStop || !pShutdown || !pSend || !pHook) { std::fprintf(stderr, "missing entry\n"); return 1; }
    // A test build of the library installs the engine's test switches from this environment
    if (auto pSwitches = reinterpret_cast<void (*)( )>(dlsym(pLibrary, "VelmoTest_InstallSwitches"))) pSwitches();

    if (!pInit(aArguments[2])) { std::fprintf(stderr, "VLMClient_Init failed\n"); return 1; }
    for (int i = 8; i < iCount; ++i)
        if (!pHook("DemoUser", aArguments[i], PrintHookedEvent, aArguments[i])) { std::fprintf(stderr, "hook %s refused\n", aArguments[i]); return 1; }
    pType(1);
    pLoad(nullptr, aArguments[3], nullptr);
    const long iLimit = std::strtol(aArguments[4], nullptr, 10);
    const long iPause = iCount >= 8 ? std::strtol(aArguments[7], nullptr, 10) : 0;
    int iResult = 2;
    bool bSent = iCount < 7;
    for (long i = 0; i < iLimit; ++i)
    {
        pFrame();
        if (pStopped()) { iResult = 0; break; }
        if (!bSent)
        {
            const VLMX::AIVariable aHello[2] = { VLMX::AIVariable(aArguments[5]), VLMX::AIVariable(float(std::strtod(aArguments[6], nullptr))) };
            bSent = pSend("DemoUser", "onHello", 2, aHello);
        }
        if (iPause > 0) std::this_thread::sleep_for(std::chrono::milliseconds(iPause));
    }
    pStop();
    pShutdown();
    return iResult;                                         // the library stays loaded until the end
}
