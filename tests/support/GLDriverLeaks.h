#pragma once
// Mesa's software rasteriser keeps about 1 MiB per multisampled context that it never frees. The
// test programs suppress leaks of that driver (TestMain.cpp), which needs the driver still mapped
// when the leak report runs: tests that make GL contexts call KeepGLDriverLoaded first.

#include <dlfcn.h>

inline void KeepGLDriverLoaded( )
{
    static const bool bDone = [] {
        for (const char *p : { "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so" })
            dlopen(p, RTLD_LAZY | RTLD_NODELETE);
        return true;
    }();
    (void)bDone;
}
