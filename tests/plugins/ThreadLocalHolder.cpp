// A loadable library with one pointer of thread-local storage, for the leak check tests: loaded
// with dlopen, its storage is the dynamic kind that the C library allocates on each thread's first
// access, as it does for the GL driver's libraries.

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

thread_local void *pHeld = nullptr;

} // namespace

// The calling thread's slot: its first call on a thread makes the thread's block
extern "C" void *ThreadLocalHolder_Slot( )
{
    return &pHeld;
}

// A new block of the given size, filled, whose only pointer is the calling thread's slot
extern "C" void ThreadLocalHolder_Hold( size_t iSize )
{
    void *p = std::malloc(iSize);
    std::memset(p, 0x5a, iSize);
    pHeld = p;
}
