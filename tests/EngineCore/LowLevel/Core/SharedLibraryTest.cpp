/*
 * Opens libraries through SharedLibrary in three ways: the running program itself, files that
 * can't be found, and a small library compiled on the spot. Each test follows the open state, the
 * reported folder or the symbols through Open, GetSymbol and Close. BuildTestLibrary supplies the
 * file for the last test, which is skipped when nothing could be built.
 */
#include "EngineCore/LowLevel/Core/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace Corvane::EngineCore;
namespace fs = std::filesystem;

namespace {

// Builds a tiny library with the system's C compiler into a fresh folder; empty when none is there.
std::string BuildTestLibrary( const fs::path &oFolder )
{
    fs::create_directories(oFolder);
    const fs::path oSource = oFolder / "plugin.c", oLibrary = oFolder / "libvelmoplugin.so";
    // The stream is a temporary, closed at the end of this statement, so the source is fully
    // written before the compiler reads it.
    std::ofstream(oSource) << "int VelmoPluginAnswer(int x) { return x * 2 + 1; }\n";
    const std::string sCommand = "cc -shared -fPIC -o '" + oLibrary.string() + "' '" + oSource.string() + "' 2>/dev/null";
    if (std::system(sCommand.c_str()) != 0 || !fs::exists(oLibrary)) return std::string();
    return oLibrary.string();
}

} // namespace

TEST(SharedLibrary, OwnModuleStaysOpen)
{
    SharedLibrary oLibrary;
    EXPECT_FALSE(oLibrary.IsOpen());
    EXPECT_EQ(oLibrary.GetSymbol(String("strlen")), nullptr);     // closed
    // An empty name opens the running program, whose symbols include the C library's strlen.
    ASSERT_TRUE(oLibrary.Open(String()));
    EXPECT_TRUE(oLibrary.GetFolder().IsEmpty());
    void *pStrlen = oLibrary.GetSymbol(String("strlen"));
    ASSERT_NE(pStrlen, nullptr);
    EXPECT_EQ(reinterpret_cast<size_t (*)(const char *)>(pStrlen)("four"), 4u);
    EXPECT_EQ(oLibrary.GetSymbol(String("NoSuchSymbolAnywhere")), nullptr);
    oLibrary.Close();
    // Close leaves the program's own module open, unlike a library loaded by path, which reports
    // closed afterwards.
    EXPECT_TRUE(oLibrary.IsOpen());
}

TEST(SharedLibrary, MissingFilesFail)
{
    SharedLibrary oLibrary;
    EXPECT_FALSE(oLibrary.Open(String("/nonexistent/folder/libnothing.so")));
    EXPECT_FALSE(oLibrary.IsOpen());
    // The folder is taken from the path even though the open failed; the next failed open replaces
    // it with an empty one, since a bare name has no folder.
    EXPECT_TRUE(oLibrary.GetFolder() == "/nonexistent/folder");
    // A bare name is looked for where it is, never through the system's library search.
    EXPECT_FALSE(oLibrary.Open(String("libc.so.6")));
    EXPECT_TRUE(oLibrary.GetFolder().IsEmpty());
}

TEST(SharedLibrary, LoadsALibraryByPath)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path oFolder = fs::temp_directory_path() / ("velmo_sharedlib_" + std::to_string(getpid()));
    const std::string sPath = BuildTestLibrary(oFolder);
    if (sPath.empty())
    {
        // The folder exists even when the compiler failed, so the skip path removes it too.
        fs::remove_all(oFolder);
        GTEST_SKIP() << "no C compiler to build the test library";
    }
    const char *pEnvironment = std::getenv("PATH");
    const std::string sEnvironment = pEnvironment ? pEnvironment : "";

    std::string sBackslashed = sPath;
    // The same file must also load when its path is written with backslashes.
    for (char &c : sBackslashed) if (c == '/') c = '\\';
    for (const std::string &sOpen : { sPath, sBackslashed })
    {
        SharedLibrary oLibrary;
        ASSERT_TRUE(oLibrary.Open(String(sOpen.c_str()))) << sOpen;
        EXPECT_TRUE(oLibrary.IsOpen());
        void *p = oLibrary.GetSymbol(String("VelmoPluginAnswer"));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<int (*)(int)>(p)(20), 41);
        oLibrary.Close();
        EXPECT_FALSE(oLibrary.IsOpen());
        EXPECT_EQ(oLibrary.GetSymbol(String("VelmoPluginAnswer")), nullptr);
    }
    const char *pAfter = std::getenv("PATH");
    EXPECT_EQ(sEnvironment, pAfter ? pAfter : "");              // the environment is left alone
    fs::remove_all(oFolder);
}
