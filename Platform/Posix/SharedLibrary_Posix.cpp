#include "Platform/Posix/SharedLibrary_Posix.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cstring>

namespace Corvane { namespace EngineCore {

void *SharedLibrary_Posix::Open( const char *pPath )
{
    if (pPath == nullptr || *pPath == 0) return nullptr;
    char aPath[PATH_MAX];
    const size_t n = std::strlen(pPath);
    if (n >= sizeof(aPath)) return nullptr;
    for (size_t i = 0; i <= n; ++i) aPath[i] = pPath[i] == '\\' ? '/' : pPath[i];

    // Loading by absolute path keeps the system's library search (LD_LIBRARY_PATH, system
    // folders) out of it: a plug-in file is loaded from where it lies or not at all.
    char aAbsolute[PATH_MAX];
    if (realpath(aPath, aAbsolute) == nullptr) return nullptr;
    return dlopen(aAbsolute, RTLD_NOW | RTLD_LOCAL);
}

void *SharedLibrary_Posix::OpenSelf( )
{
    return dlopen(nullptr, RTLD_NOW);
}

void SharedLibrary_Posix::Close( void *pHandle )
{
    if (pHandle) dlclose(pHandle);
}

void *SharedLibrary_Posix::GetSymbol( void *pHandle, const char *pName )
{
    if (pHandle == nullptr || pName == nullptr) return nullptr;
    return dlsym(pHandle, pName);
}

}} // namespace Corvane::EngineCore
