/*
 * Drives a CacheManager against real files in a temporary tree and checks what it reports about
 * them. The fixture starts the process-wide kernel, points its work path at the tree and then sets
 * up the manager, so cache paths resolve below "work/Cache". Tests go through file names, entry
 * status and kind, the byte layout of cache files, folder emptying, age limits and the log dump. A
 * status of 1 means complete, 0 waiting, -1 missing or refused, and -2 failed to load.
 */
#include "EngineCore/Cache/CacheEntry.h"
#include "EngineCore/Cache/CacheManager.h"
#include "EngineCore/LowLevel/Core/SystemInfo.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"

#include "support/ScopedEnv.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using VelmoTest::TempTree;

namespace {

// Turns backslashes into forward slashes, so the expected paths can be written one way whatever
// separator the engine uses.
std::string Slashed( const String &s )
{
    std::string r(s.GetSafeBuffer());
    for (char &c : r) if (c == '\\') c = '/';
    return r;
}

class CacheManagerTest : public ::testing::Test
{
protected:
    // Must stay above oData: members are initialised in declaration order, and oData's initialiser
    // calls t.AddFolder.
    TempTree t;
    ScopedEnv oData {"XDG_DATA_HOME", t.AddFolder("data").c_str()};
    Kernel &k = *Kernel::GetInstance();
    CacheManager c;

    void SetUp( ) override
    {
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        // The work path is set before the cache folder because the tests expect that folder below
        // it.
        k.SetWorkPath(String(t.AddFolder("work").c_str()));
        c.Init(&k, nullptr);
        c.SetCacheFolder(String());
    }
    // The manager member is still alive here: gtest calls TearDown before it destroys the fixture
    // object.
    void TearDown( ) override { k.Shutdown(); }
};

} // namespace

TEST_F(CacheManagerTest, FoldersAndLocalFileNames)
{
    EXPECT_EQ(Slashed(c.GetCacheFolder()), t.Path("work") + "/Cache/");
    const std::string sCache = Slashed(c.GetCacheFolder());
    struct Case { const char *pName; std::string sLocal; };
    const Case aCases[] = {
        { "file:///tmp/a.zvk",        "/tmp/a.zvk" },
        { "file://rel/b.zvk",         "rel/b.zvk" },
        { "FILE:///tmp/a.zvk",        "/tmp/a.zvk" },                   // the scheme in any case
        { "http://x.org/c.zvk",       sCache + BuildCrcFileName("http://x.org/c.zvk").GetSafeBuffer() },
        { "plain",                    sCache + BuildCrcFileName("plain").GetSafeBuffer() },
    };
    for (const Case &x : aCases) EXPECT_EQ(Slashed(c.BuildLocalFileName(String(x.pName))), x.sLocal) << x.pName;

    c.SetConfiguredFolder(String(t.Path("configured").c_str()));
    // The configured folder wins over the path passed here, and it gains a closing slash.
    c.BuildCacheFolderPath(String("/elsewhere"));
    EXPECT_EQ(Slashed(c.GetCacheFolder()), t.Path("configured") + "/");
}

TEST_F(CacheManagerTest, LocalSourcesAreCompleteOrMissing)
{
    const std::string sPack = t.AddFile("packs/game.zvk", "not a pack");
    const std::string sRef = "file://" + sPack;
    // The name was never added, yet the lookup below finds an entry: a status query with true
    // creates one.
    EXPECT_FLOAT_EQ(c.GetFileStatus(String(sRef.c_str()), true), 1.0f);   // outside the cache folder: complete
    CacheFileEntry *e = c.FindEntry(String(sRef.c_str()));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->iKind, CacheFileEntry::kKindPack);
    EXPECT_TRUE(e->HasFlag(CacheFileEntry::kFlagLocalFile));
    EXPECT_TRUE(e->HasFlag(CacheFileEntry::kFlagPackLoaded));           // no cache root: nothing to load
    EXPECT_EQ(c.GetFileDataOffset(String(sRef.c_str())), 0);
    EXPECT_EQ(c.GetFileDataOffset(String("unknown")), 0);

    const std::string sMissing = "file://" + t.Path("packs/missing.s01");
    EXPECT_FLOAT_EQ(c.GetFileStatus(String(sMissing.c_str()), true), -1.0f);
    // The entry outlives the failed lookup. Its kind follows the ending: ".s01" is a main pack,
    // while ".zvk" above gave an ordinary pack.
    EXPECT_EQ(c.FindEntry(String(sMissing.c_str()))->iKind, CacheFileEntry::kKindMainPack);

    // Adding: local paths also below the work path; network sources wait
    t.AddFile("work/sub/data.bin", "1234");
    c.AddFile(String("data"), String("file://sub/data.bin"), String(), String(), false, false);
    EXPECT_FLOAT_EQ(c.GetFileStatus(String("data"), false), 1.0f);
    c.AddFile(String("gone"), String("file://sub/none.bin"), String(), String(), false, false);
    EXPECT_FLOAT_EQ(c.GetFileStatus(String("gone"), false), -1.0f);
    // Without a name of its own, the entry is found under its source address. The last argument
    // makes it a main pack, although it ends in ".zvk".
    c.AddFile(String(), String("http://x.org/p.zvk"), String(), String(), false, true);
    EXPECT_FLOAT_EQ(c.GetFileStatus(String("http://x.org/p.zvk"), false), 0.0f);
    EXPECT_EQ(c.FindEntry(String("http://x.org/p.zvk"))->iKind, CacheFileEntry::kKindMainPack);

    // A temporary file is held in memory
    c.AddFile(String("Corvane@@Cache@@Temp1"), String("file://sub/data.bin"), String(), String(), false, false);
    CacheFileEntry *pTemp = c.FindEntry(String("Corvane@@Cache@@Temp1"));
    ASSERT_NE(pTemp, nullptr);
    EXPECT_EQ(pTemp->iKind, CacheFileEntry::kKindTemporary);
    // A fatal check, because the next line indexes chunk 0.
    ASSERT_EQ(pTemp->aChunks.GetCount(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(pTemp->aChunks[0]->GetData()), pTemp->aChunks[0]->GetDataSize()), "1234");

    // Through the hook (names from scripts) a "file://" name is a file of the cache's own: one
    // outside the cache folder is refused, whatever the client itself made of it
    EXPECT_FLOAT_EQ(CacheManager::GetFileStatusCallback(String(sRef.c_str()), &c), -1.0f);
    const std::string sInside = "file://" + Slashed(c.GetCacheFolder()) + "mine.bin";
    // This is the file sInside names, as the cache folder is still work/Cache. It starts with the
    // tag of a created cache file.
    t.AddFile("work/Cache/mine.bin", "ZEC2mine");
    EXPECT_GT(CacheManager::GetFileStatusCallback(String(sInside.c_str()), &c), 0.0f);
    EXPECT_FLOAT_EQ(CacheManager::GetFileStatusCallback(String(sRef.c_str()), nullptr), -1.0f);
    EXPECT_FLOAT_EQ(CacheManager::GetFileStatusCallback(String(), &c), -1.0f);

    // A folder change drops every entry
    c.SetCacheFolder(String("root"));
    EXPECT_EQ(c.FindEntry(String("data")), nullptr);
    EXPECT_EQ(std::string(c.GetCacheRoot().GetSafeBuffer()), "root");

    // With a pack to load, a local source that is no pack fails and keeps why
    c.AddFile(String("bad.zvk"), String(sRef.c_str()), String(), String(), false, false);
    // The same file gave 1 earlier, when there was no pack to load.
    EXPECT_FLOAT_EQ(c.GetFileStatus(String("bad.zvk"), true), -2.0f);
    EXPECT_EQ(int(c.GetFailure(String("bad.zvk")).eCause), int(HTTPTransferFailure::kDamaged));
}

TEST_F(CacheManagerTest, CacheFilesInsideTheFolder)
{
    CacheFileEntry e;
    e.SetName(String("x.bin"));
    const std::string sCreated = t.AddFile("c/created", std::string("ZEC2") + "data");
    EXPECT_TRUE(e.CheckCreatedFileTag(String(sCreated.c_str())));
    // The data starts right after the four-byte tag.
    EXPECT_EQ(e.iDataOffset, 4);
    EXPECT_FALSE(e.LoadCacheHeader(String(sCreated.c_str())));
    // A header: tag, day 7, size, name, Last-Modified, ETag, length "4", then a line feed
    std::string h = "ZVC2";
    // The explicit length keeps the three zero bytes, which would otherwise end the string after
    // the first byte.
    h += std::string("\x07\x00\x00\x00", 4);
    const std::string sName = "x.bin", sLM = "lm", sTag = "et", sLen = "4";
    // The fixed 15 bytes are tag 4, day 4, size 2, one length byte for each of the four strings,
    // and the line feed. With strings of 5, 2, 2 and 1 bytes, H is 25.
    const uint16_t H = uint16_t(15 + sName.size() + sLM.size() + sTag.size() + sLen.size());
    // The size is stored low byte first: 25 becomes 0x19, 0x00.
    h += char(H & 0xFF); h += char(H >> 8);
    for (const std::string &s : { sName, sLM, sTag, sLen }) { h += char(s.size()); h += s; }
    h += '\n';
    ASSERT_EQ(h.size(), size_t(H));
    const std::string sCached = t.AddFile("c/cached", h + "DATA");
    EXPECT_TRUE(e.LoadCacheHeader(String(sCached.c_str())));
    EXPECT_EQ(e.iDataOffset, H);
    EXPECT_EQ(e.iHeaderDay, 7u);
    EXPECT_EQ(std::string(e.sETag.GetSafeBuffer()), "et");
    t.AddFile("c/short", h + "DA");
    EXPECT_FALSE(e.LoadCacheHeader(String(t.Path("c/short").c_str())));    // the length disagrees with the file
    std::string sBad = h;
    // Offset 10 follows tag, day and size, so it is the length byte of the name. A length of 200
    // cannot fit in a 25-byte header.
    sBad[10] = char(200);                                           // a name running past the header
    t.AddFile("c/bad", sBad + "DATA");
    EXPECT_FALSE(e.LoadCacheHeader(String(t.Path("c/bad").c_str())));

    // Progress
    CacheFileEntry p;
    EXPECT_FLOAT_EQ(p.GetReceiveProgress(false), -1.0f);
    p.SetTransferState(0, 0, false);
    // A total of zero gives 0 progress, not a division by zero.
    EXPECT_FLOAT_EQ(p.GetReceiveProgress(false), 0.0f);
    p.SetTransferState(100, 100, true);
    // Even with all 100 bytes received, progress stops short of 1.
    EXPECT_FLOAT_EQ(p.GetReceiveProgress(false), 0.99f);
    p.SetTransferState(100, 25, false);
    EXPECT_FLOAT_EQ(p.GetReceiveProgress(false), 0.25f);
    p.SetFlag(CacheFileEntry::kFlagCancelled);
    // The cancelled flag overrides the 25 of 100 bytes still recorded.
    EXPECT_FLOAT_EQ(p.GetReceiveProgress(false), -1.0f);
}

TEST_F(CacheManagerTest, EmptyingTheFolder)
{
    const std::string sFolder = Slashed(c.GetCacheFolder());
    t.AddFile("work/Cache/a", "1");
    t.AddFile("work/Cache/sub/b", "2");
    c.DeleteAllFiles();
    EXPECT_FALSE(t.Exists("work/Cache/a"));
    // DeleteAllFiles leaves subfolders and their files alone; Empty, below, removes them too but
    // keeps the cache folder itself.
    EXPECT_TRUE(t.Exists("work/Cache/sub/b"));
    t.AddFile("work/Cache/c", "3");
    c.Empty();
    EXPECT_FALSE(t.Exists("work/Cache/c"));
    EXPECT_FALSE(t.Exists("work/Cache/sub"));
    EXPECT_TRUE(t.Exists("work/Cache"));

    // Empty-on-change deletes the files of the previous root's folder
    t.AddFile("work/Cache/d", "4");
    c.SetEmptyOnChange(true);
    c.ResetEntryTable(String("first"));
    EXPECT_TRUE(t.Exists("work/Cache/d"));                          // the previous root was empty
    // The root now changes from "first" to "second", so the emptying runs. The deleted file lies
    // directly in work/Cache, not in a folder named after the root.
    c.ResetEntryTable(String("second"));
    EXPECT_FALSE(t.Exists("work/Cache/d"));
}

namespace {
// Kept at namespace scope because the log takes a plain function, which cannot capture a local;
// the test clears it before use.
std::vector<std::string> aMessages;
void OnMessage( int iCategory, const char *p ) { aMessages.push_back(std::to_string(iCategory) + ":" + p); }
}

TEST_F(CacheManagerTest, CacheFileValidityAgeAndSize)
{
    const uint32_t iToday = c.GetDayOfYear();
    // Builds a whole cache file for the given day. The length "3" has to match the "abc" appended,
    // or the file would be rejected for its size and not its age.
    auto Header = [&]( uint32_t iDay ) {
        Buffer o;
        CacheFileEntry::BuildCacheHeader(iDay, String("n"), String(), String(), String("3"), o);
        return std::string(reinterpret_cast<const char *>(o.GetData()), o.GetDataSize()) + "abc";
    };
    struct Case { const char *pName; std::string sContent; bool bValid; };
    std::string sNoEnd = Header(iToday);
    // The last three bytes are "abc", so the fourth from the end is the header's closing line
    // feed.
    sNoEnd[sNoEnd.size() - 4] = 'x';                                    // the byte before the data is no 0x0A
    // Adding 365 before subtracting avoids unsigned wrap-around early in the year: on day 10, 30
    // days back is (10 + 365 - 30) % 365 = 345. An age of 30 days is still valid, 31 is not.
    const Case aCases[] = {
        { "created",    "ZEC2data",                             true },
        { "today",      Header(iToday),                         true },
        { "30 days",    Header((iToday + 365 - 30) % 365),      true },
        { "31 days",    Header((iToday + 365 - 31) % 365),      false },
        { "no end",     sNoEnd,                                 false },
        { "short",      "ZVC2",                                 false },
        { "other",      "PK\x03\x04 not a cache file",          false },
        { "empty",      "",                                     false },
    };
    uint64_t iTotal = 0;
    for (const Case &x : aCases)
    {
        const std::string sPath = t.AddFile(std::string("work/Cache/") + x.pName, x.sContent);
        // Invalid files count towards the cache size as well; only the file in the subfolder,
        // added later, does not.
        iTotal += x.sContent.size();
        EXPECT_EQ(c.IsCacheFileValid(String(sPath.c_str())), x.bValid) << x.pName;
    }
    EXPECT_FALSE(c.IsCacheFileValid(String(t.Path("work/Cache/missing").c_str())));
    EXPECT_FALSE(c.IsHeaderDayTooOld(iToday));
    EXPECT_TRUE(c.IsHeaderDayTooOld((iToday + 365 - 35) % 365));
    t.AddFolder("work/Cache/sub");
    t.AddFile("work/Cache/sub/inner", "not counted");
    EXPECT_EQ(c.GetCacheSize(), iTotal);

    // The dump lists each entry with its chunk sizes
    CacheFileEntry *e = c.CreateEntry(String("dumped"));
    ASSERT_NE(e, nullptr);
    Buffer *p = Memory::New<Buffer>();
    // Reserving first makes capacity differ from the 5 bytes stored, so the dump's two figures can
    // be told apart. The expected text asks the buffer for its capacity, since it may exceed 64.
    ASSERT_TRUE(p->Reserve(64) && p->AddData(5, "12345"));
    e->aChunks.Add(p);
    aMessages.clear();
    Log::SetMessageCallback(OnMessage);
    c.DumpContent();
    // Unhooked straight after the dump, so later log output does not reach aMessages.
    Log::SetMessageCallback(nullptr);
    // Each line starts with the category, 0. The file count of 1 also shows that the validity
    // checks above created no entries.
    const std::vector<std::string> aWant = {
        "0:========================================", "0:== Dumping Cache Content", "0:========================================",
        "0:dumped : 5/" + std::to_string(p->GetCapacity()), "0:========================================",
        "0:Cache file count : 1", "0:Cache file data size : 5", "0:Cache file alloc size : " + std::to_string(p->GetCapacity()),
        "0:========================================" };
    EXPECT_EQ(aMessages, aWant);
}
