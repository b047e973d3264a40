#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// The engine library exports the plug-in globals and the host callback setter to native code.
TEST(VlmxExportsTest, SharedLibraryExportsThePluginSymbols)
{
    // Kept loaded: its statics stay reachable until the process ends.
    void *pLibrary = dlopen(VELMO_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(pLibrary, nullptr) << dlerror();

    const char *aSymbols[] = {
        "_ZN4VLMX13__pVLMXEAPIMIE",                     // VLMX::__pVLMXEAPIMI
        "_ZN4VLMX16__lua_and_helperE",                  // VLMX::__lua_and_helper
        "_ZN4VLMX15__lua_or_helperE",                   // VLMX::__lua_or_helper
        "SetRegisterDynamicallyLinkedPluginCallback",   // C linkage
    };
    for (const char *pName : aSymbols) EXPECT_NE(dlsym(pLibrary, pName), nullptr) << pName;

    void *pPublished = dlsym(pLibrary, "_ZN4VLMX13__pVLMXEAPIMIE");
    ASSERT_NE(pPublished, nullptr);
    EXPECT_EQ(*static_cast<void **>(pPublished), nullptr) << "null until the first game publishes an object";

    typedef void (*Setter)( void * );
    Setter pSet = reinterpret_cast<Setter>(dlsym(pLibrary, "SetRegisterDynamicallyLinkedPluginCallback"));
    ASSERT_NE(pSet, nullptr);
    pSet(pLibrary);
}

} // namespace
