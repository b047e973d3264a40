#include "EngineCore/Vlmx/AIEngineAPI.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>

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

// The 35 package constant records are exported, filled as soon as the library is open. The engine
// reaches this program only through the library, so the expected records are made here.
TEST(VlmxExportsTest, SharedLibraryExportsTheConstantRecords)
{
    void *pLibrary = dlopen(VELMO_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(pLibrary, nullptr) << dlerror();
    int iRecords = 0;
#define VLMX_ENGINE_API_PACKAGE(package, Type) \
    { \
        static constinit const VLMX::AIEngineAPI::Type##Package oExpected = {
#define VLMX_ENGINE_API_CONSTANT(name, value) VLMX::AIVariable(float(value)),
#define VLMX_ENGINE_API_PACKAGE_END(package) \
        }; \
        const std::string sSymbol = "_ZN4VLMX" + std::to_string(std::strlen(#package)) + #package "E"; \
        const void *p = dlsym(pLibrary, sSymbol.c_str()); \
        EXPECT_NE(p, nullptr) << sSymbol; \
        if (p) { EXPECT_EQ(std::memcmp(p, &oExpected, sizeof(oExpected)), 0) << #package; } \
        ++iRecords; \
    }
#include "EngineCore/Vlmx/AIEngineAPIConstants.inc"
#undef VLMX_ENGINE_API_PACKAGE
#undef VLMX_ENGINE_API_CONSTANT
#undef VLMX_ENGINE_API_PACKAGE_END
    EXPECT_EQ(iRecords, 35);
}

} // namespace
