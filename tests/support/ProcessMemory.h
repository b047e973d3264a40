#pragma once
// The memory a test process holds, for tests that bound what a peer or a server can make it hold:
// its resident bytes, and the figure to bound, which under AddressSanitizer or ThreadSanitizer is
// the heap bytes their allocator counts as in use (their shadow memory and quarantine left out).

#include <cstdint>
#include <cstdio>
#include <unistd.h>

#if defined(__has_feature)
#  if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#    define VELMO_PROCESS_MEMORY_FROM_SANITIZER 1
#  endif
#endif
#if (defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)) && !defined(VELMO_PROCESS_MEMORY_FROM_SANITIZER)
#  define VELMO_PROCESS_MEMORY_FROM_SANITIZER 1
#endif
#if VELMO_PROCESS_MEMORY_FROM_SANITIZER
#  if __has_include(<sanitizer/allocator_interface.h>)
#    include <sanitizer/allocator_interface.h>
#  else
// g++ 12 ships the sanitizer runtimes, which export the allocator's count, but not this header
#    include <cstddef>
extern "C" size_t __sanitizer_get_current_allocated_bytes( );
#  endif
#endif

namespace VelmoTest {

// What the figures measure: "heap" under a sanitizer, "resident" otherwise
inline const char *ProcessMemoryKind( )
{
#if VELMO_PROCESS_MEMORY_FROM_SANITIZER
    return "heap";
#else
    return "resident";
#endif
}

// Resident bytes of this process, 0 when unknown
inline uint64_t ResidentBytes( )
{
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return 0;
    unsigned long iSize = 0, iResident = 0;
    const int n = std::fscanf(f, "%lu %lu", &iSize, &iResident);
    std::fclose(f);
    return n == 2 ? uint64_t(iResident) * uint64_t(::sysconf(_SC_PAGESIZE)) : 0;
}

inline uint64_t ProcessMemoryBytes( )
{
#if VELMO_PROCESS_MEMORY_FROM_SANITIZER
    return uint64_t(__sanitizer_get_current_allocated_bytes());
#else
    return ResidentBytes();
#endif
}

} // namespace VelmoTest
