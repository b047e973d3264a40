// The one confinement of local names from scripts: which names pass for which access and where they
// lead, and that the operations touch the file that was checked (a link swapped in after the check
// fails the open), with one warning naming each refused name.
#include "EngineCore/LowLevel/Core/FileConfinement.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/ConstString.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using F = FileConfinement;
using VelmoTest::TempTree;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> aWarnings;
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }

String Bytes( const std::string &s ) { return s.empty() ? String() : String(ConstString(s.c_str(), uint32_t(s.size()) + 1)); }

std::string Outside( const std::string &sName ) { return "Local file '" + sName + "' is outside the allowed folders"; }

// work/ (the work folder, its cache folder work/Cache/), pack/ beside it, outside/ with the secret
class FileConfinementTest : public ::testing::Test
{
protected:
    TempTree t;
    std::string sWork, sCache, sPack, sOutside, sSecret;

    void SetUp( ) override
    {
        sWork = t.AddFolder("work");
        sCache = t.AddFolder("work/Cache");
        sPack = t.AddFolder("pack");
        sOutside = t.AddFolder("outside");
        sSecret = t.AddFile("outside/secret.txt", "secret");
        t.AddFile("work/good.txt", "good");
        t.AddFile("work/sub/deep.txt", "deep");
        t.AddFile("work/.config/dot.txt", "dot in work");
        t.AddFolder("work/folder.txt");
        t.AddFile("work/Cache/mine.bin", "mine");
        t.AddFile("pack/beside.txt", "beside");
        t.AddFile("pack/.hidden/secret.txt", "hidden");
        t.AddFile("pack/sub/p.txt", "p");
        fs::create_directory_symlink(sOutside, sWork + "/out");               // a folder link leading out
        fs::create_symlink(sSecret, sWork + "/leak.txt");                    // a file link leading out
        fs::create_symlink(sWork + "/good.txt", sWork + "/alias.txt");      // a link that stays inside
        fs::create_symlink(sOutside, sPack + "/away");
        Kernel::GetInstance()->SetWorkPath(String(sWork.c_str()));
        F::SetCacheFolder(String((sCache + "\\").c_str()));
        F::SetPackFolder(String((sPack + "/").c_str()));
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
    }
    void TearDown( ) override
    {
        Log::SetWarningCallback(nullptr);
        F::SetCheckedHook(nullptr, nullptr);
        F::SetCacheFolder(String());
        F::SetPackFolder(String());
        Kernel::GetInstance()->SetWorkPath(String());
    }
    std::string Read( const std::string &sName, F::Result eExpected )
    {
        Buffer o;
        EXPECT_EQ(F::ReadFile(Bytes(sName), o), eExpected) << sName;
        return std::string(reinterpret_cast<const char *>(o.GetData()), o.GetDataSize());
    }
};

} // namespace

TEST_F(FileConfinementTest, NamesPassByAccessAndLeadToTheirFile)
{
    const std::string sLong(4096, 'a');
    // The expected resolved path below the test tree; "" for a refusal
    struct Case { std::string sName; F::Access e; const char *pLeadsTo; } aCases[] = {
        { "good.txt",                               F::kRead,       "work/good.txt" },
        { "sub/deep.txt",                           F::kRead,       "work/sub/deep.txt" },
        { "sub\\deep.txt",                          F::kRead,       "work/sub/deep.txt" },
        { "sub/../good.txt",                        F::kRead,       "work/good.txt" },
        { "./good.txt",                             F::kRead,       "work/good.txt" },
        { ".config/dot.txt",                        F::kRead,       "work/.config/dot.txt" },   // dot folders of the work folder
        { "missing.txt",                            F::kRead,       "work/missing.txt" },       // allowed, not there
        { "alias.txt",                              F::kRead,       "work/good.txt" },          // links resolved first
        { "Cache/mine.bin",                         F::kRead,       "work/Cache/mine.bin" },
        { "file://" + sWork + "/good.txt",          F::kRead,       "work/good.txt" },
        { "FILE://" + sWork + "/good.txt",          F::kRead,       "work/good.txt" },
        { "file://" + sWork + "/sub%2Fdeep.txt",    F::kRead,       "work/sub/deep.txt" },      // escapes decoded in addresses
        { sWork + "/sub%2Fdeep.txt",                F::kRead,       "work/sub%2Fdeep.txt" },    // a plain path as it is
        { "file://good.txt",                        F::kRead,       "work/good.txt" },          // a relative address
        { "beside.txt",                             F::kRead,       "pack/beside.txt" },        // plain names beside the pack
        { "sub/p.txt",                              F::kRead,       "pack/sub/p.txt" },
        { "beside.txt",                             F::kWrite,      "work/beside.txt" },        // writes never reach the pack
        { sWork,                                    F::kList,       "work" },                   // a root itself: listings only
        { sWork,                                    F::kRead,       "" },
        { sCache,                                   F::kList,       "work/Cache" },
        { sPack,                                    F::kList,       "" },                       // the pack's folder by relative names only
        { "sub",                                    F::kList,       "work/sub" },
        { "file://" + sCache + "/new.bin",          F::kCacheFile,  "work/Cache/new.bin" },
        { "Cache/new.bin",                          F::kCacheFile,  "work/Cache/new.bin" },
        { "file://" + sWork + "/good.txt",          F::kCacheFile,  "" },                       // cache files: the cache folder alone
        { "file://" + sCache + "/../good.txt",      F::kCacheFile,  "" },
        { "file://" + sWork + "/new.bin",           F::kWrite,      "work/new.bin" },
        // Hostile names
        { "file://" + sSecret,                      F::kRead,       "" },
        { sSecret,                                  F::kRead,       "" },
        { "../outside/secret.txt",                  F::kRead,       "" },
        { "sub/../../outside/secret.txt",           F::kRead,       "" },
        { "file://" + sWork + "/%2e%2e/outside/secret.txt", F::kRead, "" },
        { "file://" + sWork + "%2F..%2F" + "outside/secret.txt", F::kRead, "" },
        { ".hidden/secret.txt",                     F::kRead,       "" },                       // a dot folder beside the pack
        { "sub/../beside.txt",                      F::kRead,       "" },                       // nor through ".."
        { "file://" + sPack + "/beside.txt",        F::kRead,       "" },
        { "away/secret.txt",                        F::kRead,       "" },                       // a link beside the pack leading out
        { "out/secret.txt",                         F::kRead,       "" },                       // a link in the work folder leading out
        { "leak.txt",                               F::kRead,       "" },
        { "file://" + sWork + "/out/secret.txt",    F::kWrite,      "" },
        { sLong,                                    F::kRead,       "" },
        { std::string("good\0.txt", 9),             F::kRead,       "" },
        { "file://" + sWork + "/good%00.txt",       F::kRead,       "" },
        { "good\n.txt",                             F::kRead,       "" },
        { "C:/x.txt",                               F::kRead,       "" },
        { "/",                                      F::kList,       "" },
        { "file://",                                F::kRead,       "" },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.sName.substr(0, 80) + " access " + std::to_string(int(c.e)));
        aWarnings.clear();
        String sResolved;
        const bool bPassed = F::Resolve(Bytes(c.sName), c.e, sResolved);
        ASSERT_EQ(bPassed, c.pLeadsTo[0] != 0);
        if (bPassed)
        {
            EXPECT_EQ(std::string(sResolved.GetSafeBuffer()), t.Root() + "/" + c.pLeadsTo);
            EXPECT_TRUE(aWarnings.empty());
        }
        else
        {
            ASSERT_EQ(aWarnings.size(), 1u);
            EXPECT_NE(aWarnings[0].find("is outside the allowed folders"), std::string::npos) << aWarnings[0];
        }
    }
    // Empty names are no names: refused without a word
    aWarnings.clear();
    String sResolved;
    EXPECT_FALSE(F::Resolve(String(), F::kRead, sResolved));
    EXPECT_TRUE(aWarnings.empty());
}

TEST_F(FileConfinementTest, ARefusalNamesTheNameAsGiven)
{
    Read("../outside/secret.txt", F::kRefused);
    Read(std::string(300, 'b'), F::kRefused);
    Read("a\tb.txt", F::kRefused);
    ASSERT_EQ(aWarnings.size(), 3u);
    EXPECT_EQ(aWarnings[0], Outside("../outside/secret.txt"));
    EXPECT_EQ(aWarnings[1], Outside(std::string(256, 'b') + "..."));
    EXPECT_EQ(aWarnings[2], Outside("a?b.txt"));
}

TEST_F(FileConfinementTest, ReadsGiveTheCheckedFileOnly)
{
    EXPECT_EQ(Read("good.txt", F::kDone), "good");
    EXPECT_EQ(Read("alias.txt", F::kDone), "good");
    EXPECT_EQ(Read("beside.txt", F::kDone), "beside");
    EXPECT_EQ(Read("missing.txt", F::kMissing), "");
    EXPECT_TRUE(aWarnings.empty());
    EXPECT_EQ(Read("leak.txt", F::kRefused), "");
    EXPECT_EQ(Read("folder.txt", F::kRefused), "");
    ASSERT_EQ(aWarnings.size(), 2u);
    EXPECT_EQ(aWarnings[1], "Local file 'folder.txt' is not a regular file");
    // A pipe is no file either, and its open never waits for a writer
    ASSERT_EQ(::mkfifo((sWork + "/pipe.txt").c_str(), 0600), 0);
    EXPECT_EQ(Read("pipe.txt", F::kRefused), "");
    t.AddFile("work/empty.txt", "");
    EXPECT_EQ(Read("empty.txt", F::kDone), "");
    uint64_t iSize = 0;
    EXPECT_EQ(F::GetFileSize(String("sub/deep.txt"), iSize), F::kDone);
    EXPECT_EQ(iSize, 4u);
}

// The race: the check passes on a plain folder, which is replaced by a link leading out before the
// open; every operation refuses, with the warning, and nothing outside is read, written or removed
TEST_F(FileConfinementTest, ALinkSwappedInAfterTheCheckFailsTheOpen)
{
    struct Swap { std::string sFolder, sTarget; } o { sWork + "/swap", sOutside };
    auto SwapIn = []( const char *, void *p ) {
        const Swap &s = *static_cast<const Swap *>(p);
        std::error_code e;
        fs::remove_all(s.sFolder, e);
        fs::create_directory_symlink(s.sTarget, s.sFolder, e);
    };
    auto Reset = [&]( ) {
        std::error_code e;
        fs::remove_all(o.sFolder, e);
        t.AddFile("work/swap/secret.txt", "decoy");
        t.AddFolder("work/swap/sub");
        aWarnings.clear();
    };
    F::SetCheckedHook(SwapIn, &o);

    Reset();
    EXPECT_EQ(Read("swap/secret.txt", F::kRefused), "");
    Reset();
    uint64_t iSize = 0;
    EXPECT_EQ(F::GetFileSize(String("swap/secret.txt"), iSize), F::kRefused);
    Reset();
    Buffer oData;
    oData.AddData(3, "new");
    EXPECT_EQ(F::WriteFile(String("swap/written.txt"), F::kWrite, oData), F::kRefused);
    EXPECT_FALSE(t.Exists("outside/written.txt"));
    Reset();
    EXPECT_EQ(F::RemoveFile(String("swap/secret.txt"), F::kWrite), F::kRefused);
    EXPECT_EQ(t.Read("outside/secret.txt"), "secret");
    Reset();
    Array<String, 0> aNames;
    EXPECT_EQ(F::ListFolder(String("swap"), String("*"), false, aNames), F::kRefused);
    EXPECT_TRUE(aNames.IsEmpty());
    Reset();
    EXPECT_EQ(F::GetFreeSpace(String("swap/sub"), iSize), F::kRefused);
    Reset();
    int iFile = 0;
    F::Result e = F::kDone;
    EXPECT_EQ(iFile = F::OpenFile(String("swap/secret.txt"), e), -1);
    EXPECT_EQ(e, F::kRefused);
    EXPECT_EQ(aWarnings, std::vector<std::string>{ Outside("swap/secret.txt") });
}

// A name checked for a later opener (a host): the path handed over is the resolved one, and that
// path is opened later as it is, without a second check (the roots may have moved on), so that a
// link put on its way since is refused; a refusal names what the opener was given
TEST_F(FileConfinementTest, APathCheckedForALaterOpenIsOpenedAsItWasResolved)
{
    String sResolved;
    EXPECT_EQ(F::CheckFile(String("alias.txt"), sResolved), F::kDone);
    EXPECT_EQ(std::string(sResolved.GetSafeBuffer()), fs::canonical(sWork + "/good.txt").string());
    String sDeep;
    EXPECT_EQ(F::CheckFile(String("file://sub/deep.txt"), sDeep), F::kDone);
    EXPECT_EQ(F::CheckFile(String("missing.txt"), sResolved), F::kMissing);
    EXPECT_TRUE(aWarnings.empty());
    EXPECT_EQ(F::CheckFile(String("folder.txt"), sResolved), F::kRefused);
    EXPECT_EQ(F::CheckFile(String("leak.txt"), sResolved), F::kRefused);
    EXPECT_EQ(aWarnings, (std::vector<std::string>{ "Local file 'folder.txt' is not a regular file", Outside("leak.txt") }));
    aWarnings.clear();

    // Later, under other roots: read as it is
    Kernel::GetInstance()->SetWorkPath(String(sOutside.c_str()));
    F::SetCacheFolder(String());
    Buffer oData;
    EXPECT_EQ(F::ReadResolved(sDeep, String("shown"), oData), F::kDone);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(oData.GetData()), oData.GetDataSize()), "deep");
    // A folder on its way becomes a link, or the file itself does; a relative path never opens
    fs::remove_all(sWork + "/sub");
    fs::create_directory_symlink(sWork + "/.config", sWork + "/sub");
    t.AddFile("work/.config/deep.txt", "swapped");
    F::Result e = F::kDone;
    EXPECT_EQ(F::OpenResolved(sDeep, String("file://sub/deep.txt"), e), -1);
    EXPECT_EQ(e, F::kRefused);
    fs::remove(sWork + "/sub");
    fs::create_directory(sWork + "/sub");
    fs::create_symlink(sSecret, sWork + "/sub/deep.txt");
    EXPECT_EQ(F::ReadResolved(sDeep, String("again"), oData), F::kRefused);
    EXPECT_EQ(F::OpenResolved(String("sub/deep.txt"), String("relative"), e), -1);
    EXPECT_EQ(e, F::kRefused);
    EXPECT_EQ(aWarnings, (std::vector<std::string>{ Outside("file://sub/deep.txt"), Outside("again"), Outside("relative") }));
}

// A caller that built the name from one of its own has that one in the warning
TEST_F(FileConfinementTest, ARefusalCanNameTheCallersOwnName)
{
    const String sShown("texture");
    Buffer oData;
    uint64_t iSize = 0;
    F::Result e = F::kDone;
    EXPECT_EQ(F::ReadFile(String("../outside/secret.txt"), oData, &sShown), F::kRefused);
    EXPECT_EQ(F::GetFileSize(String("folder.txt"), iSize, &sShown), F::kRefused);
    EXPECT_EQ(F::OpenFile(String("leak.txt"), e, &sShown), -1);
    EXPECT_EQ(F::GetFileSize(String("good.txt"), iSize, &sShown), F::kDone);
    EXPECT_EQ(aWarnings, (std::vector<std::string>{ Outside("texture"), "Local file 'texture' is not a regular file", Outside("texture") }));
}

TEST_F(FileConfinementTest, WritesStayInsideAndNeverFollowALink)
{
    Buffer oData;
    oData.AddData(5, "fresh");
    EXPECT_EQ(F::WriteFile(String("made/deeper/new.txt"), F::kWrite, oData), F::kDone);   // missing folders made
    EXPECT_EQ(t.Read("work/made/deeper/new.txt"), "fresh");
    // A link in the written file's place is replaced, never written through
    EXPECT_EQ(F::WriteFile(String("file://") + String(sWork.c_str()) + "/leak.txt", F::kWrite, oData), F::kRefused);
    fs::create_symlink(sSecret, sCache + "/dangling-to-secret");
    fs::remove(sSecret);
    EXPECT_EQ(F::WriteFile(String((sCache + "/dangling-to-secret").c_str()), F::kCacheFile, oData), F::kDone);
    EXPECT_FALSE(t.Exists("outside/secret.txt"));
    EXPECT_FALSE(fs::is_symlink(sCache + "/dangling-to-secret"));
    EXPECT_EQ(t.Read("work/Cache/dangling-to-secret"), "fresh");
    EXPECT_EQ(F::WriteFile(String("folder.txt"), F::kWrite, oData), F::kRefused);
    EXPECT_EQ(F::WriteFile(String("file://") + String(sSecret.c_str()), F::kWrite, oData), F::kRefused);
    EXPECT_EQ(aWarnings.size(), 3u);
}

TEST_F(FileConfinementTest, RemovalTakesALinkNotItsTarget)
{
    EXPECT_EQ(F::RemoveFile(String("alias.txt"), F::kWrite), F::kDone);    // resolved: the file itself
    EXPECT_FALSE(t.Exists("work/good.txt"));
    fs::create_symlink(sSecret, sCache + "/to-secret");
    EXPECT_EQ(F::RemoveFile(String("Cache/to-secret"), F::kCacheFile), F::kRefused);   // leads out
    EXPECT_EQ(t.Read("outside/secret.txt"), "secret");
    EXPECT_EQ(F::RemoveFile(String("Cache/none.bin"), F::kCacheFile), F::kMissing);
    EXPECT_EQ(F::RemoveFile(String("folder.txt"), F::kWrite), F::kRefused);
    EXPECT_TRUE(t.Exists("work/folder.txt"));
}

TEST_F(FileConfinementTest, ListingsAndFreeSpace)
{
    t.AddFile("work/sub/b.TXT", "b");
    t.AddFolder("work/sub/inner");
    auto Names = []( const Array<String, 0> &a ) {
        std::vector<std::string> v;
        for (uint32_t i = 0; i < a.GetCount(); ++i) v.push_back(a[i].GetSafeBuffer());
        std::sort(v.begin(), v.end());
        return v;
    };
    Array<String, 0> a;
    ASSERT_EQ(F::ListFolder(String("sub"), String("*.txt"), false, a), F::kDone);
    EXPECT_EQ(Names(a), (std::vector<std::string>{ "b.TXT", "deep.txt" }));
    a.RemoveAll();
    ASSERT_EQ(F::ListFolder(String("sub"), String("*.*"), true, a), F::kDone);
    EXPECT_EQ(Names(a), std::vector<std::string>{ "inner" });
    a.RemoveAll();
    ASSERT_EQ(F::ListFolder(String("sub"), String(), false, a), F::kDone);      // pack's sub/ is not merged in
    EXPECT_EQ(Names(a), (std::vector<std::string>{ "b.TXT", "deep.txt" }));
    a.RemoveAll();
    EXPECT_EQ(F::ListFolder(String("good.txt"), String("*"), false, a), F::kRefused);
    EXPECT_EQ(aWarnings.back(), "Local file 'good.txt' is not a folder");
    EXPECT_EQ(F::ListFolder(String("out"), String("*"), false, a), F::kRefused);
    EXPECT_EQ(F::ListFolder(String("none"), String("*"), false, a), F::kMissing);
    EXPECT_TRUE(a.IsEmpty());
    uint64_t iBytes = 0;
    EXPECT_EQ(F::GetFreeSpace(String(sWork.c_str()), iBytes), F::kDone);
    EXPECT_GT(iBytes, 0u);
    EXPECT_EQ(F::GetFreeSpace(String(sOutside.c_str()), iBytes), F::kRefused);
}

// A relative work folder (the player's configuration in the current folder): names resolve below it
TEST_F(FileConfinementTest, ARelativeWorkFolderIsTheCurrentFolders)
{
    struct CurrentFolder
    {
        const fs::path oSaved = fs::current_path();
        ~CurrentFolder( ) { fs::current_path(oSaved); }
    } oRestored;
    fs::current_path(t.Root());
    Kernel::GetInstance()->SetWorkPath(String("./work/"));
    F::SetCacheFolder(String("./work/Cache\\"));
    String sResolved;
    EXPECT_TRUE(F::Resolve(String("good.txt"), F::kRead, sResolved));
    EXPECT_EQ(std::string(sResolved.GetSafeBuffer()), t.Root() + "/work/good.txt");
    EXPECT_TRUE(F::Resolve(String((t.Root() + "/work/Cache/mine.bin").c_str()), F::kCacheFile, sResolved));
    EXPECT_FALSE(F::Resolve(String("../outside/secret.txt"), F::kRead, sResolved));
}
