/*
 * Exercises how File finds, loads, streams and saves data on a real temporary folder tree, with
 * the kernel's work path set to the tree's "w" folder. Opens are tried against the disk, against a
 * FileManager that holds a preloaded copy or feeds a stream from its own thread, and against
 * download cache callbacks. Saves are checked through what is on disk before and after Close. The
 * kernel, the log callback, the cache callbacks and the warning list are global state, so the
 * fixture sets or clears them around every test, and tests that need a FileManager install a local
 * one themselves.
 */
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "Platform/Posix/FileSystem_Posix.h"
#include "support/HangBound.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;
using VelmoTest::TempTree;

namespace {

std::string Text( Buffer &b )   { return std::string(reinterpret_cast<const char *>(b.GetData()), b.GetDataSize()); }

std::vector<std::string> aWarnings;
void OnWarning( int, const char *p ) { aWarnings.push_back(p); }

// Work path and file manager of the kernel for one test, restored afterwards.
class FileTest : public ::testing::Test
{
protected:
    void SetUp( ) override
    {
        Kernel::GetInstance()->SetWorkPath(String((t.Root() + "/w").c_str()));
        // The list is global and outlives a test, so warnings left by the previous one would
        // otherwise be counted here.
        aWarnings.clear();
        Log::SetWarningCallback(OnWarning);
    }
    void TearDown( ) override
    {
        Log::SetWarningCallback(nullptr);
        Kernel::GetInstance()->SetWorkPath(String());
        // The managers are locals of the test bodies and already destroyed when this runs, so the
        // kernel must not keep the pointer for the next test.
        Kernel::GetInstance()->pFileManager = nullptr;
        File::SetOpenCacheFileCallback(nullptr, nullptr);
        File::SetCloseCacheFileCallback(nullptr, nullptr);
    }
    std::string W( const std::string &s ) const { return t.Root() + "/w/" + s; }

    TempTree t;
};

// The condition, however slow the file manager's thread (bounded only against a hang)
bool WaitFor( const std::function<bool()> &f )
{
    // The condition runs once per pass, so one with side effects, such as calling Update or
    // draining a stream, repeats them about every millisecond. It is tested before the sleep, so a
    // condition that already holds costs no wait.
    for (const auto tEnd = VelmoTest::HangDeadline(); std::chrono::steady_clock::now() < tEnd; )
    {
        if (f()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

} // namespace

TEST_F(FileTest, OpenChainOnDisk)
{
    t.AddFile("w/b/c/file.txt", "tail");
    t.AddFile("w/deep.txt", "bare");
    t.AddFile("w/rel.txt", "relative");
    t.AddFile("w/x/empty.txt", "");
    t.AddFile("secret.txt", "outside");
    t.AddFile("plain.txt", "as given");

    // The fallback drops leading folders below the work path one at a time: a/b/c/deep.txt is
    // tried as b/c/deep.txt, c/deep.txt and then deep.txt. secret.txt really exists one level
    // above "w", so the two ".." cases would succeed if a climbing path were ever joined to the
    // work path.
    const struct { std::string sAsk; bool bFound; std::string sPath; std::string sContent; } aCases[] = {
        { t.Path("plain.txt"),                true,  t.Path("plain.txt"),   "as given" },
        { W("a/b/c/file.txt"),                true,  W("b/c/file.txt"),    "tail" },      // one folder dropped
        { W("a/b/c/deep.txt"),                true,  W("deep.txt"),         "bare" },      // down to the bare name
        { "rel.txt",                          true,  W("rel.txt"),          "relative" },  // under the work path
        { W("x/empty.txt"),                   true,  W("x/empty.txt"),      "" },          // empty files are found
        { W("missing/none.txt"),              false, "",                    "" },
        { "../secret.txt",                    false, "",                    "" },          // relative names with ".." never fall back
        { W("zz/../../secret.txt"),           false, "",                    "" },          // nor do tails that climb out
        { "/secret.txt",                      false, "",                    "" },
    };
    for (const auto &c : aCases)
    {
        File f;
        EXPECT_EQ(f.OpenForLoad(c.sAsk.c_str(), true), c.bFound) << c.sAsk;
        EXPECT_EQ(f.IsOpen(), c.bFound);
        if (!c.bFound) continue;
        EXPECT_STREQ(f.GetFilePath().GetSafeBuffer(), c.sPath.c_str()) << c.sAsk;
        EXPECT_EQ(Text(f.GetStream()), c.sContent);
        EXPECT_EQ(f.GetFileSize(), c.sContent.size());
    }
    // A file that is not found is reported through the return value alone, without a log warning.
    EXPECT_TRUE(aWarnings.empty());
    File f;
    EXPECT_FALSE(f.OpenForLoad(nullptr, true));
    EXPECT_FALSE(f.OpenForLoad("", true));
}

TEST_F(FileTest, NoFallbackWithoutWorkPath)
{
    // With the work path set, dropping "a" would find w/file.txt as in the chain above; without it
    // there is no base to cut folders from.
    Kernel::GetInstance()->SetWorkPath(String());
    t.AddFile("w/file.txt", "x");
    File f;
    EXPECT_FALSE(f.OpenForLoad((t.Root() + "/w/a/file.txt").c_str(), true));
}

TEST_F(FileTest, SaveWritesExactlyTheStreamOnClose)
{
    t.AddFile("w/keep.bin", "previous");
    {
        File f;
        ASSERT_TRUE(f.OpenForSave(W("keep.bin").c_str(), true, 1024));
        EXPECT_GE(f.GetStream().GetCapacity(), 1024u);
        EXPECT_EQ(t.Read("w/keep.bin"), "previous");                  // nothing touched before Close
        f.GetStream().AddData(3, "new");
        f.Close();
        EXPECT_FALSE(f.IsOpen());
    }
    EXPECT_EQ(t.Read("w/keep.bin"), "new");
    {
        File f;
        // Nothing is added to the stream, so closing must still create the file, with zero bytes.
        ASSERT_TRUE(f.OpenForSave(W("empty.bin").c_str(), true));
    }                                                                   // the destructor closes
    EXPECT_TRUE(t.Exists("w/empty.bin"));
    EXPECT_EQ(t.Read("w/empty.bin"), "");
    {
        File f;
        EXPECT_FALSE(f.OpenForSave(W("nofolder/x.bin").c_str(), true));
        // The stream stays usable after a failed open, but Close must neither write these bytes
        // nor create the folder.
        f.GetStream().AddData(1, "x");
        f.Close();
    }
    EXPECT_FALSE(t.Exists("w/nofolder"));
    EXPECT_TRUE(aWarnings.empty());
}

namespace { bool FailRename( const char *p ) { return std::strcmp(p, "rename") != 0; } }

TEST_F(FileTest, FailedSaveKeepsOldFileAndWarns)
{
    t.AddFile("w/keep.bin", "previous");
    File f;
    ASSERT_TRUE(f.OpenForSave(W("keep.bin").c_str(), true));
    f.GetStream().AddData(3, "new");
    // The hook makes just the rename step fail, so the new bytes never replace the old file. It is
    // global to the file system, hence set right before Close and removed right after it.
    FileSystem_Posix::SetFaultHook(FailRename);
    f.Close();
    FileSystem_Posix::SetFaultHook(nullptr);
    EXPECT_EQ(t.Read("w/keep.bin"), "previous");
    EXPECT_FALSE(t.Exists("w/keep.bin.tmp"));
    ASSERT_EQ(aWarnings.size(), 1u);
    EXPECT_EQ(aWarnings[0], "Could not write file '" + W("keep.bin") + "'");
}

TEST_F(FileTest, PreloadedCopyComesFirst)
{
    FileManager oManager;
    Kernel::GetInstance()->pFileManager = &oManager;
    t.AddFile("w/pre.txt", "preloaded");
    ASSERT_TRUE(oManager.PreloadFile(String(W("pre.txt").c_str())));
    // Update has to be called for the preload to move on. The file was queued by its full path and
    // is asked for relative to the work path: both name the same entry.
    ASSERT_TRUE(WaitFor([&] { oManager.Update(); return oManager.IsFilePreloaded(String("pre.txt")); }));
    // Different bytes on disk show which source the open used.
    t.AddFile("w/pre.txt", "changed on disk");
    File f;
    ASSERT_TRUE(f.OpenForLoad(W("pre.txt").c_str(), true));
    EXPECT_EQ(Text(f.GetStream()), "preloaded");
}

TEST_F(FileTest, StreamingFromDisk)
{
    FileManager oManager;
    oManager.SetMaxStreamSize(16);
    Kernel::GetInstance()->pFileManager = &oManager;
    std::string sContent;
    // The 26-letter cycle does not line up with 16-byte chunks, so a lost, repeated or swapped
    // chunk changes the text.
    for (int i = 0; i < 100; ++i) sContent += char('a' + i % 26);
    t.AddFile("w/movie.ogg", sContent);

    File f;
    ASSERT_TRUE(f.OpenForLoad(W("movie.ogg").c_str(), true, "", true, nullptr, true));
    ASSERT_TRUE(f.IsStreaming());
    // The manager's thread writes to the stream, so it is read and emptied under the lock. The
    // size is that of the whole file, though just 16 bytes have been loaded.
    f.LockStream(true);
    EXPECT_EQ(f.GetFileSize(), 100u);
    std::string sGot = Text(f.GetStream());
    f.GetStream().Empty(false);
    f.LockStream(false);
    EXPECT_EQ(sGot, sContent.substr(0, 16));

    // Opening again while streaming keeps the stream, whatever path is given.
    EXPECT_TRUE(f.OpenForLoad("anything", true));
    EXPECT_TRUE(f.IsStreaming());

    // The reader drains the stream; the file manager's thread refills it until the end.
    ASSERT_TRUE(WaitFor([&]
    {
        f.LockStream(true);
        sGot += Text(f.GetStream());
        f.GetStream().Empty(false);
        // Read under the same lock as the drain, so the bytes taken and the streaming state belong
        // together.
        const bool bMore = f.IsStreaming();
        f.LockStream(false);
        return !bMore;
    }));
    f.LockStream(true);
    sGot += Text(f.GetStream());
    f.LockStream(false);
    EXPECT_EQ(sGot, sContent);
    f.Close();
}

// The worker ends a stream while still walking its list: a file closed and freed the moment its
// stream ends must already be out of the worker's hands (TSan and ASan watch this one).
TEST_F(FileTest, FileFreedRightAfterItsStreamEnds)
{
    FileManager oManager;
    oManager.SetMaxStreamSize(16);
    Kernel::GetInstance()->pFileManager = &oManager;
    // 40 bytes exceed the 16-byte limit, so the stream cannot be complete at the open and has to
    // be ended by the worker.
    t.AddFile("w/clip.ogg", std::string(40, 'c'));
    for (int i = 0; i < 20; ++i)
    {
        File *f = new File;
        ASSERT_TRUE(f->OpenForLoad(W("clip.ogg").c_str(), true, "", true, nullptr, true));
        ASSERT_TRUE(WaitFor([&]
        {
            f->LockStream(true);
            f->GetStream().Empty(false);
            f->LockStream(false);
            // Asked without the lock, so that the delete follows the end of the stream as closely
            // as possible; twenty rounds give the overlap more chances to occur.
            return !f->IsStreaming();
        }));
        delete f;
    }
}

namespace {

std::string sCacheLocal;
int iCloseCalls = 0;

// Serves the content itself: it fills the stream, sets the size and leaves the path alone. False
// means the name is unknown to the cache.
bool CacheFills( String &sPath, Buffer &oStream, float &fProgress, uint32_t &, uint32_t &iFileSize, void * )
{
    if (!(sPath == "net/a.bin")) return false;
    oStream.Empty(false);
    oStream.AddData(6, "cached");
    iFileSize = 6;
    fProgress = 1.0f;
    return true;
}

// Leaves stream and size untouched and redirects the path instead, so File has to load the named
// local file.
bool CacheNamesLocalFile( String &sPath, Buffer &, float &fProgress, uint32_t &, uint32_t &, void * )
{
    if (!(sPath == "net/b.bin")) return false;
    sPath = sCacheLocal.c_str();
    fProgress = 1.0f;
    return true;
}

bool CacheClosed( const String &, void * )  { ++iCloseCalls; return true; }

} // namespace

TEST_F(FileTest, DownloadCacheSources)
{
    File::SetCloseCacheFileCallback(CacheClosed, nullptr);
    iCloseCalls = 0;
    {
        File::SetOpenCacheFileCallback(CacheFills, nullptr);
        File f;
        ASSERT_TRUE(f.OpenForLoad("net/a.bin", true));
        EXPECT_EQ(Text(f.GetStream()), "cached");
        EXPECT_STREQ(f.GetFilePath().GetSafeBuffer(), "net/a.bin");
        f.Close();
        // The close callback has run for the explicit Close; the destructor at the end of this
        // block must not run it again, or the later total would be 3.
        EXPECT_EQ(iCloseCalls, 1);
    }
    {
        sCacheLocal = t.AddFile("cache/0001.dat", "from local file");
        File::SetOpenCacheFileCallback(CacheNamesLocalFile, nullptr);
        File f;
        ASSERT_TRUE(f.OpenForLoad("net/b.bin", true));
        EXPECT_EQ(Text(f.GetStream()), "from local file");
        // The callback gave no size, so the 15 is the length of the local file's text.
        EXPECT_EQ(f.GetFileSize(), 15u);
        EXPECT_STREQ(f.GetFilePath().GetSafeBuffer(), sCacheLocal.c_str());
    }
    EXPECT_EQ(iCloseCalls, 2);
    File f;
    EXPECT_FALSE(f.OpenForLoad("net/none.bin", true));
    // The callback installed by now knows just net/b.bin, so net/a.bin is found nowhere and its
    // CRC is 0.
    EXPECT_EQ(File::GetCRC("net/a.bin"), 0u);
}
