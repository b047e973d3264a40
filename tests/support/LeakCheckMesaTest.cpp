// The leak checker of the sanitizer configuration in a program that draws on Mesa (llvmpipe), run
// with the options the suite gives every test: a planted leak is reported, and a block whose only
// pointer is in thread-local storage is not, be that storage the program's own (static) or a
// loaded library's (dynamic, the kind the GL driver's libraries have), on the main thread or on a
// thread still running. The last case puts a library's block 16 bytes past a page start, where the
// sanitizer's thread-local storage hook made up a range that the leak checker died reading (the
// suite turns the hook off: see CMakeLists.txt). Each case runs in a child process (a death test),
// whose exit runs the leak check; its report is the child's standard error.
#include "support/ArbProgramHarness.h"
#include "support/ScopedEnv.h"
#include "support/TestNeeds.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <ostream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#if defined(__has_feature)
#  if __has_feature(address_sanitizer)
#    define VELMO_TEST_LEAK_CHECK 1
#  endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(VELMO_TEST_LEAK_CHECK)
#  define VELMO_TEST_LEAK_CHECK 1
#endif

#if VELMO_TEST_LEAK_CHECK

namespace {

// The sizes name the blocks in the report
constexpr size_t kLeakedSize = 3001;
constexpr size_t kHeldSize = 2718;

enum class Storage { kProgram, kLibrary };
enum class Holder { kMainThread, kRunningThread };

struct Case
{
    const char *pName;
    Storage     eStorage;
    Holder      eHolder;
    bool        bAtPageOffset16;    // the library's block 16 bytes past a page start
};

const Case aCases[] = {
    { "ProgramMainThread",                  Storage::kProgram, Holder::kMainThread,    false },
    { "ProgramRunningThread",               Storage::kProgram, Holder::kRunningThread, false },
    { "LibraryMainThread",                  Storage::kLibrary, Holder::kMainThread,    false },
    { "LibraryRunningThread",               Storage::kLibrary, Holder::kRunningThread, false },
    { "LibraryRunningThreadAtPageOffset16", Storage::kLibrary, Holder::kRunningThread, true },
};

thread_local void *pProgramHeld = nullptr;
void *(*LibrarySlot)( ) = nullptr;
void (*LibraryHold)( size_t ) = nullptr;
void *volatile pDropped = nullptr;
int aReady[2] = { -1, -1 };     // a running thread says it holds its block (or, placing it, missed)
int aNever[2] = { -1, -1 };     // what running threads wait on until the process ends

[[noreturn]] void Fail( const char *pWhy )
{
    std::fprintf(stderr, "leak check child: %s\n", pWhy);
    std::_Exit(2);
}

__attribute__((noinline)) void HoldInProgram( )
{
    void *p = std::malloc(kHeldSize);
    std::memset(p, 0x5a, kHeldSize);
    pProgramHeld = p;
}

void Hold( Storage e )
{
    if (e == Storage::kProgram) HoldInProgram();
    else
    {
        LibrarySlot();
        LibraryHold(kHeldSize);
    }
}

// On a new thread: allocates blocks of the slot's size class (one pointer) until the allocator's
// next one starts 16 bytes past a page start, then makes the library's slot, which the C library
// allocates there. True when it did land there.
bool PlaceLibrarySlotAtPageOffset16( )
{
    std::vector<void *> aFill;
    for (int i = 0; i < 8192; ++i)
    {
        aFill.push_back(std::malloc(sizeof(void *)));
        if (aFill.size() < 2) continue;
        const intptr_t iStep = intptr_t(aFill.back()) - intptr_t(aFill[aFill.size() - 2]);
        if ((iStep == 32 || iStep == -32) && (uintptr_t(aFill.back()) + uintptr_t(iStep)) % 4096 == 16) break;
    }
    const uintptr_t iSlot = uintptr_t(LibrarySlot());
    for (void *p : aFill) std::free(p);
    if (iSlot % 4096 != 16) return false;
    std::fprintf(stderr, "thread-local block at %#lx: 16 bytes past a page start\n", static_cast<unsigned long>(iSlot));
    return true;
}

void HoldOnARunningThread( const Case &c )
{
    for (int iAttempt = 0; iAttempt < 32; ++iAttempt)
    {
        std::thread([c] {
            const bool bPlaced = !c.bAtPageOffset16 || PlaceLibrarySlotAtPageOffset16();
            if (bPlaced) Hold(c.eStorage);
            const char b = bPlaced ? 1 : 0;
            if (write(aReady[1], &b, 1) != 1) Fail("cannot signal");
            if (!bPlaced) return;
            char x;
            while (read(aNever[0], &x, 1) < 0 && errno == EINTR) { }
        }).detach();
        char b = 0;
        if (read(aReady[0], &b, 1) != 1) Fail("no signal from the thread");
        if (b) return;
    }
    Fail("no thread-local block 16 bytes past a page start in 32 threads");
}

// In the child: draws on Mesa, holds the block, plants the leak on a thread that ends (no copy of
// its pointer stays on a stack) and exits, which runs the leak check
[[noreturn]] void HoldPlantAndExit( const Case &c )
{
    if (ArbProgramHarness::Get()->Draw(ArbProgramHarness::DrawInput()).empty()) Fail("no draw on Mesa");
    void *pLibrary = dlopen(VELMO_THREAD_LOCAL_HOLDER, RTLD_NOW | RTLD_LOCAL);
    if (pLibrary == nullptr) Fail(dlerror());
    LibrarySlot = reinterpret_cast<void *(*)( )>(dlsym(pLibrary, "ThreadLocalHolder_Slot"));
    LibraryHold = reinterpret_cast<void (*)( size_t )>(dlsym(pLibrary, "ThreadLocalHolder_Hold"));
    if (LibrarySlot == nullptr || LibraryHold == nullptr) Fail("the library lacks its functions");
    if (pipe(aReady) != 0 || pipe(aNever) != 0) Fail("no pipe");
    if (c.eHolder == Holder::kMainThread) Hold(c.eStorage);
    else HoldOnARunningThread(c);
    std::thread([] { pDropped = std::malloc(kLeakedSize); pDropped = nullptr; }).join();
    std::exit(0);
}

bool EndsInFailure( int iStatus )
{
    return !WIFEXITED(iStatus) || WEXITSTATUS(iStatus) != 0;
}

class LeakCheckMesaTest : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp( ) override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        if (ArbProgramHarness::Get() == nullptr) VELMO_NEEDS(kMesa, "no Mesa context");
    }
};

std::string CaseName( const ::testing::TestParamInfo<Case> &o ) { return o.param.pName; }
void PrintTo( const Case &c, std::ostream *pOut ) { *pOut << c.pName; }

} // namespace

// The report names the planted block and nothing else: the held block was found through its
// thread-local pointer
TEST_P(LeakCheckMesaTest, APlantedLeakIsReportedAndABlockHeldInThreadLocalStorageIsNot)
{
    const Case &c = GetParam();
    const std::string sReport = std::string(c.bAtPageOffset16 ? "16 bytes past a page start\n.*" : "")
        + "SUMMARY: AddressSanitizer: 3001 byte\\(s\\) leaked in 1 allocation\\(s\\)\\.";
    EXPECT_EXIT(HoldPlantAndExit(c), EndsInFailure, sReport);
}

INSTANTIATE_TEST_SUITE_P(Cases, LeakCheckMesaTest, ::testing::ValuesIn(aCases), CaseName);

// The same check sees the program's held block once thread-local storage goes unscanned (on a
// running thread that storage also lies in the thread's stack block): it is not passing blind
TEST(LeakCheckUnscannedMesaTest, WithoutThreadLocalStorageScannedTheHeldBlockIsReported)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (ArbProgramHarness::Get() == nullptr) VELMO_NEEDS(kMesa, "no Mesa context");
    for (const Case &c : { aCases[0], aCases[1] })
    {
        SCOPED_TRACE(c.pName);
        ScopedEnv oOptions("LSAN_OPTIONS", c.eHolder == Holder::kMainThread ? "use_tls=0" : "use_tls=0:use_stacks=0");
        EXPECT_EXIT(HoldPlantAndExit(c), EndsInFailure, "Direct leak of 2718 byte\\(s\\)");
    }
}

#else

TEST(LeakCheckMesaTest, NeedsTheLeakChecker)
{
    GTEST_SKIP() << "this build has no leak checker (the sanitizer configuration has)";
}

#endif
