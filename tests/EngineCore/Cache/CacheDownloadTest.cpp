/*
 * Runs the download cache end to end against an HTTP server on the loopback interface, partly
 * through the manager's own methods and partly through the static callbacks that the Kernel and
 * the HTTP requests use. Transfers advance as a test calls the HTTP connection manager's Update,
 * and in most loops the file manager's too, so waiting means pumping frames in a bounded loop.
 * Most bodies are generated from their size, so the expected bytes can be rebuilt and compared
 * with what lies behind the header of the cache file. The fixture gives each test a fresh folder
 * tree, Kernel, cache and server, and the tests tell states apart by progress: 1 done, -2 failed,
 * -1 unknown, below 1 under way.
 */
#include "EngineCore/Cache/CacheEntry.h"
#include "EngineCore/Cache/CacheManager.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI_XML.h"
#include "EngineCore/HighLevel/Xml/XMLObject.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/File.h"
#include "EngineCore/LowLevel/Core/FileConfinement.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/Network/Http/HTTPConnectionManager.h"
#include "EngineCore/Network/Http/HTTPRequest.h"
#include "EngineCore/Network/NetworkManager.h"

#include "support/ScopedEnv.h"
#include "support/TempTree.h"
#include "support/net/CacheClient.h"
#include "support/net/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using VelmoTest::LoopbackHttpServer;
using VelmoTest::TempTree;

namespace {

// Guards aLines, so that a warning logged on another thread can't change the list while Lines
// copies it or SetUp clears it.
std::mutex oLinesLock;
std::vector<std::string> aLines;
// Stores a warning as category, colon, text: category 116 with "unsupported scheme" becomes
// "116:unsupported scheme", the exact string the FTP test searches for.
void OnLine( int iCategory, const char *p )
{
    std::lock_guard<std::mutex> oGuard(oLinesLock);
    aLines.push_back(std::to_string(iCategory) + ":" + p);
}

// Turns an engine path into one that the standard file calls and plain string comparison can use
// here: "work\Cache\a.bin" becomes "work/Cache/a.bin". On this platform a backslash would be an
// ordinary character of the file name.
std::string Slashed( const String &s )
{
    std::string r(s.GetSafeBuffer());
    for (char &c : r) if (c == '\\') c = '/';
    return r;
}

// A file that can't be opened gives an empty string, just as an empty file does. The removal
// checks use this: they first see content under the path, then expect an empty result once the
// file is gone.
std::string ReadAll( const std::string &sPath )
{
    std::ifstream f(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Rebuilds the body that the server makes for a generated route of n bytes. Each byte comes from
// its index through the same function as the server's, so a test needs no stored reference data to
// find a lost, repeated or shifted block.
std::string Generated( uint64_t n )
{
    std::string s(n, '\0');
    for (uint64_t i = 0; i < n; ++i) s[i] = char(LoopbackHttpServer::GeneratedByte(i));
    return s;
}

// A failed ASSERT in SetUp skips the test body but still runs TearDown, which therefore has to
// cope with managers that were not yet made; resetting an empty unique_ptr does nothing.
class CacheDownloadTest : public ::testing::Test
{
protected:
    // Must stay declared before oData, whose initializer already adds a folder to this tree.
    // Members are destroyed in reverse order, so the environment variable is also restored before
    // the tree goes.
    TempTree t;
    ScopedEnv oData {"XDG_DATA_HOME", t.AddFolder("data").c_str()};
    // The Kernel is one instance for the whole process, so SetUp and TearDown have to pair Init
    // with Shutdown, or state would pass from one test to the next.
    Kernel &k = *Kernel::GetInstance();
    std::unique_ptr<NetworkManager> pNetwork;
    std::unique_ptr<CacheManager> pCache;
    LoopbackHttpServer oServer;

    void SetUp( ) override
    {
        {
            // The inner braces release the lock before the callback is installed. OnLine takes the
            // same non-recursive mutex, so a warning logged by Init on this thread with the lock
            // still held would hang the test.
            std::lock_guard<std::mutex> oGuard(oLinesLock);
            aLines.clear();
        }
        Log::SetWarningCallback(OnLine);
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        ASSERT_NE(k.pFileManager, nullptr);
        // The work path is set before the cache client starts, so the client comes up with the
        // temporary tree as its work folder and not with a folder of the machine running the test.
        k.SetWorkPath(String(t.AddFolder("work").c_str()));
        VelmoTest::StartCacheClient(k, pNetwork, pCache);
        ASSERT_TRUE(oServer.Start());
    }
    void TearDown( ) override
    {
        // The cache goes before the network whose requests carry pointers to its entries and
        // manager, the server stops once neither client is left, and the Kernel shuts down last.
        // The warning callback stays until the end, so lines logged during the shutdown are still
        // collected. A test may have reset pCache already; the second reset is harmless.
        pCache.reset();
        pNetwork.reset();
        oServer.Stop();
        k.Shutdown();
        Log::SetWarningCallback(nullptr);
    }
    CacheManager &C( ) { return *pCache; }
    std::vector<std::string> Lines( )
    {
        // Returns a copy made under the lock, so the caller can search it while further warnings
        // arrive.
        std::lock_guard<std::mutex> oGuard(oLinesLock);
        return aLines;
    }
    // Frames (HTTP pump, file manager, progress query) until the name's progress is 1 or -2; 10 s at most
    float RunUntilDone( const String &sName )
    {
        float f = 0.0f;
        for (int i = 0; i < 20000; ++i)
        {
            pNetwork->GetHTTPConnectionManager()->Update();
            k.pFileManager->Update();
            f = C().GetFileStatus(sName, false);
            EXPECT_LE(f, 1.0f);
            // The exact comparison works because 1 and -2 are end states set as such, while a
            // running transfer is held at 0.99 or below. After a timeout the last progress is
            // returned, so the caller's check fails and shows how far the transfer came.
            if (f == 1.0f || f == -2.0f) break;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        // The last write may still be with the file manager's worker
        for (int i = 0; i < 4000 && k.pFileManager->IsFileWriting(C().BuildLocalFileName(sName)); ++i)
        {
            // Progress can reach 1 before the bytes are on the disk, and callers read the file
            // right after this returns; without the wait they could see a short file. The limit is
            // 4000 rounds of 500 microseconds, about 2 s of sleep.
            k.pFileManager->Update();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return f;
    }
    // Describes a route by size alone, its body being the bytes that Generated rebuilds. Within
    // the fixture this name hides the engine's File class, so a test that needs the class has to
    // write its full name.
    static LoopbackHttpServer::Route File( uint64_t iSize )
    {
        LoopbackHttpServer::Route o;
        o.iGeneratedSize = iSize;
        return o;
    }
};

} // namespace

// Receive callback codes and states driven directly, one entry per row
TEST_F(CacheDownloadTest, ReceiveCallbackStates)
{
    const String sName("table/a.bin");
    // The entry is made without any request behind it, so the calls below are the sole source of
    // its state and each result can be checked against exact numbers.
    CacheFileEntry *e = C().CreateEntry(sName);
    ASSERT_NE(e, nullptr);
    e->iReceived = 0;
    const uint8_t aBlock[100] = { 1, 2, 3 };
    // The callbacks are static and get their manager as an untyped pointer, here the fixture's
    // own.
    void *pC = &C();

    // Taken: received + 3; progress stays below 1 before completion
    EXPECT_EQ(CacheManager::ReceiveFileCallback(aBlock, 100, 1000, false, String(), e, pC), 103);
    // The entry counts bytes, the callback's result is that count plus 3: the first block gives 0
    // + 100 = 100 and returns 103, the one taken after the pause gives 200 and returns 203. The
    // expected size is the announced total of 1000, not the block's size.
    EXPECT_EQ(e->iReceived, 100);
    EXPECT_EQ(e->iExpected, 1000);
    EXPECT_LE(C().GetFileStatus(sName, false), 0.99f);
    EXPECT_GE(C().GetFileStatus(sName, false), 0.0f);

    // Paused: -256 and nothing taken, until resumed
    C().PauseFileReceive(sName);
    // Two refused calls in a row show that a block offered during a pause is not counted, even
    // when repeated. The count stays at 100, so the sender has to offer the same block again after
    // the resume.
    EXPECT_TRUE(CacheManager::IsPausedCallback(e, pC));
    EXPECT_EQ(CacheManager::ReceiveFileCallback(aBlock, 100, 1000, false, String(), e, pC), HTTPRequest::kDataPause);
    EXPECT_EQ(CacheManager::ReceiveFileCallback(aBlock, 100, 1000, false, String(), e, pC), HTTPRequest::kDataPause);
    EXPECT_EQ(e->iReceived, 100);
    C().ResumeFileReceive(sName);
    EXPECT_FALSE(CacheManager::IsPausedCallback(e, pC));
    EXPECT_EQ(CacheManager::ReceiveFileCallback(aBlock, 100, 1000, false, String(), e, pC), 203);

    // Cancelled: 0, counters back to 0
    EXPECT_FALSE(CacheManager::IsCancelledCallback(e, pC));
    // A null entry counts as cancelled, so a transfer that has lost its entry ends instead of
    // going on.
    EXPECT_TRUE(CacheManager::IsCancelledCallback(nullptr, pC));
    e->SetFlag(CacheFileEntry::kFlagCancelled);
    // A cancelled entry answers with the same code as a finished one, so the code alone doesn't
    // tell the two apart. The cleared counters and the missing complete flag do.
    EXPECT_EQ(CacheManager::ReceiveFileCallback(aBlock, 100, 1000, false, String(), e, pC), HTTPRequest::kDataDone);
    EXPECT_EQ(e->iReceived, 0);
    EXPECT_EQ(e->iExpected, 0);
    EXPECT_FALSE(e->HasFlag(CacheFileEntry::kFlagComplete));

    // Failed transfer: -2 and progress -2
    e->ClearFlag(CacheFileEntry::kFlagCancelled);
    // Failure arrives as a negative size with no data. The cancelled flag had to be cleared first,
    // since a cancelled entry would have answered kDataDone as above.
    EXPECT_EQ(CacheManager::ReceiveFileCallback(nullptr, HTTPRequest::kDataRejected, 0, false, String(), e, pC),
              HTTPRequest::kDataRejected);
    for (int i = 0; i < 4000 && k.pFileManager->IsFileWriting(e->sLocalPath); ++i)     // the header write of the first block
    {
        k.pFileManager->Update();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EXPECT_FLOAT_EQ(C().GetFileStatus(sName, false), -2.0f);

    // A total past 32 bits fails
    CacheFileEntry *f = C().CreateEntry(String("table/b.bin"));
    ASSERT_NE(f, nullptr);
    f->iReceived = 0;
    // 0x80000000 is 2147483648, one more than the largest signed 32-bit number, while the entry's
    // counters are compared as int32_t. The refusal comes with the first call, before a single
    // byte is offered.
    EXPECT_EQ(CacheManager::ReceiveFileCallback(nullptr, 0, 0x80000000u, false, String(), f, pC), HTTPRequest::kDataRejected);
    EXPECT_FLOAT_EQ(C().GetFileStatus(String("table/b.bin"), false), -2.0f);

    // No entry or no manager: finished, nothing touched
    EXPECT_EQ(CacheManager::ReceivePackCallback(aBlock, 100, 100, true, String(), nullptr, pC), HTTPRequest::kDataDone);
    EXPECT_EQ(CacheManager::ReceiveFileCallback(aBlock, 100, 100, true, String(), e, nullptr), HTTPRequest::kDataDone);
}

// No frame is run between adding the file and the checks, so the refusal happens inside AddFile.
// The entry stays behind with progress -2, which lets a caller tell a refused address from an
// unknown name at -1, and the warning says why.
TEST_F(CacheDownloadTest, FtpIsRefusedAndNothingIsSent)
{
    C().AddFile(String("f.bin"), String("ftp://127.0.0.1:21/f.bin"), String(), String(), false, false);
    EXPECT_FLOAT_EQ(C().GetFileStatus(String("f.bin"), false), -2.0f);
    EXPECT_EQ(pNetwork->GetHTTPConnectionManager()->GetQueuedCount(), 0u);
    const std::vector<std::string> a = Lines();
    EXPECT_NE(std::find(a.begin(), a.end(), "116:unsupported scheme"), a.end());
}

// A file and a pack name downloaded into "ZVC2" files whose data equals the source; a second start
// with a fresh table ends at the headers while they validate the copy
TEST_F(CacheDownloadTest, DownloadsIntoCacheFilesAndRevalidates)
{
    const uint64_t iSize = 700000;                              // several write-throughs beyond 256 KiB
    oServer.SetRoute("/data.bin", File(iSize));
    oServer.SetRoute("/Demo.zvk", File(5000));                  // pack callback; not loaded (status without loading)
    const std::string sSource = Generated(iSize);

    struct Case { const char *pName; const char *pPath; uint64_t iSize; };
    const Case aCases[] = { { "files/data.bin", "/data.bin", iSize }, { "Demo.zvk", "/Demo.zvk", 5000 } };
    for (const Case &c : aCases)
    {
        const String sName(c.pName);
        C().AddFile(sName, String(oServer.GetURL(c.pPath).c_str()), String(), String(), false, false);
        // ASSERT rather than EXPECT, because the header and content checks below make no sense on
        // a file that didn't finish.
        ASSERT_FLOAT_EQ(RunUntilDone(sName), 1.0f) << c.pName;
        const std::string sFile = ReadAll(Slashed(C().BuildLocalFileName(sName)));
        ASSERT_GE(sFile.size(), 15u);
        EXPECT_EQ(sFile.substr(0, 4), "ZVC2");
        // The header in front of the data has no fixed length assumed here; the manager is asked
        // for the offset, and everything from there on must be the body.
        const uint16_t iOffset = C().GetFileDataOffset(sName);
        ASSERT_GT(iOffset, 0);
        // Compared as a bool so that a mismatch prints the case and the file size, not hundreds of
        // thousands of raw bytes.
        EXPECT_EQ(sFile.substr(iOffset) == Generated(c.iSize), true) << c.pName << " " << sFile.size();
    }

    // Fresh table: the headers validate the copy, the transfer ends, the file stays as it was
    const String sName("files/data.bin");
    const std::string sBefore = ReadAll(Slashed(C().BuildLocalFileName(sName)));
    // Forgets the entries but leaves the files on disk, as when the program starts again. The
    // AddFile that follows therefore has to find the earlier copy through its stored header.
    C().ResetEntryTable(String());
    C().AddFile(sName, String(oServer.GetURL("/data.bin").c_str()), String(), String(), false, false);
    EXPECT_FLOAT_EQ(RunUntilDone(sName), 1.0f);
    CacheFileEntry *e = C().FindEntry(sName);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->HasFlag(CacheFileEntry::kFlagComplete));
    // The progress of 1 above would look the same after a full download. This count shows that the
    // body was not fetched, and the byte comparison below shows that the file was not rewritten
    // with other content.
    EXPECT_LE(e->iReceived, 1);                                 // no body taken
    EXPECT_EQ(ReadAll(Slashed(C().BuildLocalFileName(sName))) == sBefore, true);

    // A changed Last-Modified downloads again
    LoopbackHttpServer::Route oChanged = File(iSize);
    oChanged.bValidators = false;
    oChanged.aHeaders.push_back("Last-Modified: Mon, 01 Jan 2024 00:00:00 GMT");
    oServer.SetRoute("/data.bin", oChanged);
    C().ResetEntryTable(String());
    C().AddFile(sName, String(oServer.GetURL("/data.bin").c_str()), String(), String(), false, false);
    EXPECT_FLOAT_EQ(RunUntilDone(sName), 1.0f);
    e = C().FindEntry(sName);
    ASSERT_NE(e, nullptr);
    // The whole 700000 bytes were received this time, against at most 1 in the pass before: the
    // changed date made the stored copy count as outdated.
    EXPECT_EQ(e->iReceived, int32_t(iSize));
    const std::string sAfter = ReadAll(Slashed(C().BuildLocalFileName(sName)));
    EXPECT_EQ(sAfter.substr(C().GetFileDataOffset(sName)) == sSource, true);
    // The date isn't part of the generated body, so finding it means that the header in front of
    // the data was renewed along with the content.
    EXPECT_NE(sAfter.find("Mon, 01 Jan 2024"), std::string::npos);
}

// The open hook finds names under the work path and behind unknown leading folders; a streamed
// entry is served from its chunks while it downloads
TEST_F(CacheDownloadTest, OpenCallbackFindsEntriesAndServesStreams)
{
    void *pC = &C();
    CacheFileEntry *e = C().CreateEntry(String("files/a.bin"));
    ASSERT_NE(e, nullptr);
    // Puts the entry by hand into the state of a finished download: 10 of 10 bytes, data at offset
    // 54, no header awaited. The hook can then be tested on its answers alone, without a server or
    // a file.
    e->SetFlag(CacheFileEntry::kFlagComplete | CacheFileEntry::kFlagLastBlock | CacheFileEntry::kFlagPackLoaded);
    e->ClearFlag(CacheFileEntry::kFlagHeaderNeeded);
    e->iReceived = e->iExpected = 10;
    e->iDataOffset = 54;
    const std::string sWork = Slashed(k.GetWorkPath());
    struct Case { std::string sAsked; bool bFound; };
    // The asked path may have more leading folders than the entry's name, not fewer:
    // "unknown/lead/files/a.bin" ends in "files/a.bin" and is found, while "a.bin" lacks the
    // "files" part and is not.
    const Case aCases[] = {
        { "files/a.bin", true }, { sWork + "files/a.bin", true }, { "unknown/lead/files/a.bin", true },
        { "/files/a.bin", true }, { "files/b.bin", false }, { "a.bin", false },
    };
    for (const Case &c : aCases)
    {
        // The hook takes the path by reference and replaces it with the entry's local file path,
        // so each case needs its own copy.
        String sPath(c.sAsked.c_str());
        Buffer oStream;
        float fProgress = 1.0f;
        uint32_t iOffset = 0, iSize = 0;
        EXPECT_EQ(CacheManager::OpenCacheFileCallback(sPath, oStream, fProgress, iOffset, iSize, pC), c.bFound) << c.sAsked;
        if (!c.bFound) continue;
        EXPECT_EQ(Slashed(sPath), Slashed(e->sLocalPath)) << c.sAsked;
        EXPECT_EQ(iOffset, 54u);
        EXPECT_EQ(iSize, 10u);
        EXPECT_FLOAT_EQ(fProgress, 1.0f);
    }
    // Closing leaves the entry in place and marks that its reader is gone. It takes the name as
    // given, unlike opening, which also searches behind leading folders.
    EXPECT_TRUE(CacheManager::CloseCacheFileCallback(String("files/a.bin"), pC));
    EXPECT_TRUE(e->HasFlag(CacheFileEntry::kFlagReaderClosed));
    EXPECT_FALSE(CacheManager::CloseCacheFileCallback(String("x/files/a.bin"), pC));   // no tail search here
    // The complete flag is still set, so this shows that cancelling outranks it: a cancelled entry
    // can't be opened even when all its bytes are there.
    e->SetFlag(CacheFileEntry::kFlagCancelled);
    {
        String sPath("files/a.bin");
        Buffer oStream;
        float fProgress = 0.0f;
        uint32_t iOffset = 0, iSize = 0;
        EXPECT_FALSE(CacheManager::OpenCacheFileCallback(sPath, oStream, fProgress, iOffset, iSize, pC));
    }

    // Streamed: blocks gathered in chunks are moved out once more than 32 KiB fit
    CacheFileEntry *s = C().CreateEntry(String("movies/m.ogv"));
    ASSERT_NE(s, nullptr);
    s->iKind = CacheFileEntry::kKindStream;
    s->iReceived = 0;
    const std::string sSource = Generated(120000);
    // Three blocks of 40000 bytes out of an announced 240000 leave the entry at 120000, which is
    // the 0.5 progress expected below. No part of it needs to be on disk to be served.
    for (size_t i = 0; i < sSource.size(); i += 40000)
        EXPECT_GT(CacheManager::ReceiveFileCallback(reinterpret_cast<const uint8_t *>(sSource.data() + i), 40000, 240000, false,
                                                    String(), s, pC), 0);
    Buffer oStream;
    String sPath("movies/m.ogv");
    float fProgress = 0.0f;
    uint32_t iOffset = 0, iSize = 0;
    ASSERT_TRUE(CacheManager::OpenCacheFileCallback(sPath, oStream, fProgress, iOffset, iSize, pC));
    // The size is the announced total, not what can be read now; a reader learns the available
    // amount from the buffer.
    EXPECT_EQ(iSize, 240000u);
    EXPECT_FLOAT_EQ(fProgress, 0.5f);
    ASSERT_EQ(oStream.GetDataSize(), 120000u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(oStream.GetData()), oStream.GetDataSize()) == sSource, true);
    // Nothing left to move: the destination keeps what it had
    ASSERT_TRUE(CacheManager::OpenCacheFileCallback(sPath, oStream, fProgress, iOffset, iSize, pC));
    // The hook appends and doesn't clear the destination, so a caller that polls must empty its
    // buffer itself or pass a new one each time, or it would read the same bytes twice.
    EXPECT_EQ(oStream.GetDataSize(), 120000u);
}

// Pause and resume through the paused bit, with a server that answers ranges and one that ignores them
TEST_F(CacheDownloadTest, PauseAndResumeKeepTheBytesWhole)
{
    const uint64_t iSize = 3 << 20;
    const std::string sSource = Generated(iSize);
    for (const bool bRanges : { true, false })
    {
        LoopbackHttpServer::Route o = File(iSize);
        // 3 MiB at 4 MiB per second take about three quarters of a second, which leaves time to
        // catch the transfer after its first bytes and well before its end.
        o.oFaults.iThrottleBytesPerSecond = 4 << 20;
        oServer.SetRoute("/big.bin", o);
        oServer.SetRangesEnabled(bRanges);
        // Both the table and the cache files have to be cleared. Otherwise the second pass could
        // be ended at the headers by the first pass's copy and would have nothing to pause.
        C().ResetEntryTable(String());
        C().Empty();
        const String sName("files/big.bin");
        C().AddFile(sName, String(oServer.GetURL("/big.bin").c_str()), String(), String(), false, false);
        CacheFileEntry *e = nullptr;
        for (int i = 0; i < 10000; ++i)
        {
            pNetwork->GetHTTPConnectionManager()->Update();
            k.pFileManager->Update();
            e = C().FindEntry(sName);
            if (e && e->iReceived > 0) break;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        ASSERT_NE(e, nullptr);
        ASSERT_GT(e->iReceived, 0);
        // A transfer that had already finished would make the pause meaningless, so the test stops
        // here instead of passing without having tested anything.
        ASSERT_LT(e->iReceived, int32_t(iSize));
        C().PauseFileReceive(sName);
        const int32_t iAtPause = e->iReceived;
        // 200 rounds of 500 microseconds are at least 100 ms, in which roughly 400 KB would come
        // in at the throttled rate. An unchanged count therefore means that the pause held.
        for (int i = 0; i < 200; ++i)
        {
            pNetwork->GetHTTPConnectionManager()->Update();
            k.pFileManager->Update();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        EXPECT_EQ(e->iReceived, iAtPause) << bRanges;
        EXPECT_LE(C().GetFileStatus(sName, false), 0.99f);
        C().ResumeFileReceive(sName);
        ASSERT_FLOAT_EQ(RunUntilDone(sName), 1.0f) << bRanges;
        const std::string sFile = ReadAll(Slashed(C().BuildLocalFileName(sName)));
        // With ranges ignored the server sends the body from its start again. The file must still
        // hold each byte once, neither doubled at the pause nor with a gap.
        EXPECT_EQ(sFile.substr(C().GetFileDataOffset(sName)) == sSource, true) << bRanges << " " << sFile.size();
    }
}

// Upload progress is driven through the callback directly, as the receive side is above. Removal
// is then checked for both kinds of entry: one that refers to a local file and one that owns a
// downloaded copy.
TEST_F(CacheDownloadTest, SendProgressAndRemoval)
{
    void *pC = &C();
    CacheFileEntry *e = C().CreateEntry(String("up.bin"));
    ASSERT_NE(e, nullptr);
    e->iSent = 0;
    e->iToSend = 100;
    struct Row { int32_t iSent; bool bLast; int32_t iResult; float fStatus; };
    // With 100 bytes to send, 40 gives 40 + 3 = 43 and progress 0.4, while 100 returns 0 for
    // finished. The rows share one entry and run in order: 50 after 100 falls back to 0.5, so
    // progress follows the latest report. The same 50 marked as last counts as finished, and -2 is
    // passed through as a failure.
    const Row aRows[] = {
        { 40, false, 43, 0.4f }, { 100, false, 0, 1.0f }, { 50, false, 53, 0.5f }, { 50, true, 0, 1.0f }, { -2, false, -2, -2.0f },
    };
    for (const Row &r : aRows)
    {
        EXPECT_EQ(CacheManager::SendProgressCallback(nullptr, r.iSent, 0, r.bLast, String(), e, pC), r.iResult) << r.iSent;
        EXPECT_FLOAT_EQ(C().GetFileSendStatus(String("up.bin")), r.fStatus) << r.iSent;
    }
    // An unknown name gives -1, distinct from the -2 of a failed upload.
    EXPECT_FLOAT_EQ(C().GetFileSendStatus(String("unknown")), -1.0f);

    // Removal: the cache file goes, a local source outside the cache stays
    const std::string sOwn = t.AddFile("own/keep.bin", "mine");
    const std::string sOwnRef = "file://" + sOwn;
    // Name and source are the same local reference, so the entry points at the user's own file and
    // no copy is made. That is why removal may drop the entry but must leave the file.
    C().AddFile(String(sOwnRef.c_str()), String(sOwnRef.c_str()), String(), String(), false, false);
    ASSERT_NE(C().FindEntry(String(sOwnRef.c_str())), nullptr);
    EXPECT_TRUE(C().RemoveFile(String(sOwnRef.c_str())));
    EXPECT_EQ(C().FindEntry(String(sOwnRef.c_str())), nullptr);
    EXPECT_TRUE(t.Exists("own/keep.bin"));

    oServer.SetRoute("/r.bin", File(1000));
    const String sName("files/r.bin");
    C().AddFile(sName, String(oServer.GetURL("/r.bin").c_str()), String(), String(), false, false);
    ASSERT_FLOAT_EQ(RunUntilDone(sName), 1.0f);
    const std::string sCached = Slashed(C().BuildLocalFileName(sName));
    EXPECT_FALSE(ReadAll(sCached).empty());
    EXPECT_TRUE(C().RemoveFile(sName));
    EXPECT_TRUE(ReadAll(sCached).empty());
    // The entry went with the first removal, so a second one finds nothing and reports false.
    EXPECT_FALSE(C().RemoveFile(sName));
}

// What comes through the hooks stays inside the allowed folders; nothing outside is read, written
// or deleted
TEST_F(CacheDownloadTest, HookPathsAreConfined)
{
    const std::string sOutside = t.AddFolder("outside");
    const std::string sSecret = t.AddFile("outside/secret.txt", "secret");
    t.AddFile("outside/sub/inner.txt", "inner");
    t.AddFile("work/good.txt", "good");
    const std::string sCache = Slashed(C().GetCacheFolder());
    t.AddFolder("work/Cache");
    // The content starts with "ZEC2", the tag of files created in the cache, so the clearing at
    // the end has a cache file that no entry of this test refers to.
    t.AddFile("work/Cache/mine.bin", "ZEC2x");
    // A link inside the cache folder that leads out of it. Checking the path's text alone would
    // accept "Cache/out/secret.txt", so the confinement has to look at where the path really ends.
    ASSERT_EQ(::symlink(sOutside.c_str(), (sCache + "out").c_str()), 0);
    const std::string sWork = Slashed(k.GetWorkPath());

    // Reads, the cache's own files ("file://" names and download targets) and copies sent to a
    // "file://" address
    struct Case { FileConfinement::Access e; std::string sPath; bool bAllowed; };
    // Reading is allowed in the work and cache folders, and so is writing a copy; the cache's own
    // files are allowed in the cache folder alone, so "good.txt" is readable but refused as a
    // cache file. Relative names start from the work folder: "../outside/secret.txt" leaves it by
    // one step, and from the cache folder two steps lead to the same place. Targets such as
    // "new.bin" don't have to exist.
    const Case aCases[] = {
        { FileConfinement::kRead,       "good.txt",                               true  },
        { FileConfinement::kRead,       "file://" + sWork + "good.txt",           true  },
        { FileConfinement::kRead,       "file://" + sCache + "mine.bin",          true  },
        { FileConfinement::kRead,       "file://" + sSecret,                      false },
        { FileConfinement::kRead,       "../outside/secret.txt",                  false },
        { FileConfinement::kRead,       "file://" + sCache + "../../outside/secret.txt", false },
        { FileConfinement::kRead,       "file://" + sCache + "out/secret.txt",    false },
        { FileConfinement::kCacheFile,  "file://" + sCache + "new.bin",           true  },
        { FileConfinement::kCacheFile,  "file://" + sWork + "good.txt",           false },
        { FileConfinement::kCacheFile,  "file://" + sCache + "out/new.bin",       false },
        { FileConfinement::kCacheFile,  "file://" + sOutside + "/x.bin",          false },
        { FileConfinement::kWrite,      "file://" + sWork + "up.bin",             true  },
        { FileConfinement::kWrite,      "file://" + sOutside + "/up.bin",         false },
        { FileConfinement::kWrite,      "file://" + sCache + "up.bin",            true  },
    };
    for (const Case &c : aCases)
    {
        String sResolved;
        EXPECT_EQ(FileConfinement::Resolve(String(c.sPath.c_str()), c.e, sResolved), c.bAllowed) << c.sPath;
    }

    // Through the add hook: refused sources make no entry and start nothing
    void *pC = &C();
    const std::string sSecretRef = "file://" + sSecret;
    // The name is left empty, so an accepted source would be filed under its own address. That is
    // the name searched for next.
    CacheManager::AddFileCallback(String(), String(sSecretRef.c_str()), String(), false, pC);
    EXPECT_EQ(C().FindEntry(String(sSecretRef.c_str())), nullptr);
    oServer.SetRoute("/d.bin", File(100));
    const std::string sTarget = "file://" + sOutside + "/dl.bin";
    // Here the source is allowed and the target is not. The request must not even be queued, since
    // the server's answer would otherwise be on its way to a file outside.
    CacheManager::AddFileCallback(String(sTarget.c_str()), String(oServer.GetURL("/d.bin").c_str()), String(), false, pC);
    EXPECT_EQ(pNetwork->GetHTTPConnectionManager()->GetQueuedCount(), 0u);
    CacheManager::AddFileCallback(String("good"), String("good.txt"), String(), false, pC);
    // A local source needs no transfer: its progress is 1 without a frame being run.
    EXPECT_FLOAT_EQ(C().GetFileStatus(String("good"), false), 1.0f);

    // A download through the hook lands in the cache; deleting and clearing remove cache files only
    CacheManager::AddFileCallback(String("d.bin"), String(oServer.GetURL("/d.bin").c_str()), String(), false, pC);
    ASSERT_FLOAT_EQ(RunUntilDone(String("d.bin")), 1.0f);
    const std::string sDownloaded = Slashed(C().BuildLocalFileName(String("d.bin")));
    EXPECT_EQ(sDownloaded.compare(0, sCache.size(), sCache), 0);
    EXPECT_TRUE(CacheManager::DeleteFileCallback(String("d.bin"), pC));
    EXPECT_TRUE(ReadAll(sDownloaded).empty());
    EXPECT_FLOAT_EQ(C().GetFileStatus(String("d.bin"), false), -1.0f);
    EXPECT_TRUE(CacheManager::DeleteFileCallback(String("good"), pC));
    EXPECT_EQ(ReadAll(t.Path("work/good.txt")), "good");                // a local source is never deleted
    // Clearing deletes what lies in the cache folder, including the link itself, but must not go
    // through the link. The checks below want the link gone and both files behind it unchanged.
    CacheManager::ClearCallback(pC);
    C().Empty();
    EXPECT_EQ(ReadAll(sSecret), "secret");
    EXPECT_EQ(ReadAll(t.Path("outside/sub/inner.txt")), "inner");
    EXPECT_FALSE(t.Exists("work/Cache/out"));
    EXPECT_FALSE(t.Exists("work/Cache/mine.bin"));
    EXPECT_FALSE(t.Exists("outside/dl.bin"));
}

// The work folder given relative to the current folder, as the player has it when its
// configuration file is found there: removing a finished download, or cancelling one that has
// written part of its file, takes the file off the disk; a removal that leaves a file reports false
TEST_F(CacheDownloadTest, RemovalWithARelativeWorkFolder)
{
    // Restores the current folder when the test body ends, also when an ASSERT returns early. The
    // folder belongs to the whole process, so later tests would otherwise run inside a tree that
    // has been deleted. It must be constructed before the folder is changed, as it saves the
    // folder on construction.
    struct CurrentFolder
    {
        const std::filesystem::path oSaved = std::filesystem::current_path();
        ~CurrentFolder( ) { std::filesystem::current_path(oSaved); }
    } oRestored;
    std::filesystem::current_path(t.Root());
    k.SetWorkPath(String("./work/"));
    C().SetCacheFolder(String());
    ASSERT_EQ(Slashed(C().GetCacheFolder()), "./work/Cache/");
    void *pC = &C();
    // Gives the absolute place of a cache file so the checks don't depend on the current folder.
    // The local name starts with "./", as the line above asserts, and substr(2) drops that:
    // "./work/Cache/r.bin" becomes "work/Cache/r.bin" under the tree.
    auto OnDisk = [&]( const char *pName ) { return t.Path(Slashed(C().BuildLocalFileName(String(pName))).substr(2)); };

    oServer.SetRoute("/r.bin", File(1000));
    CacheManager::AddFileCallback(String("r.bin"), String(oServer.GetURL("/r.bin").c_str()), String(), false, pC);
    ASSERT_FLOAT_EQ(RunUntilDone(String("r.bin")), 1.0f);
    ASSERT_EQ(ReadAll(OnDisk("r.bin")).size(), C().GetFileDataOffset(String("r.bin")) + 1000u);
    EXPECT_TRUE(k.DeleteCacheFile(String("r.bin")));
    EXPECT_FALSE(std::filesystem::exists(OnDisk("r.bin")));

    // Stalled past its first write to the disk: not finished, so cancelling removes it
    LoopbackHttpServer::Route oStalled = File(1 << 20);
    // 400000 of 1048576 bytes lie past the first write-through at 262144. So the file appears on
    // disk while the transfer can't finish, the state in which cancelling has something to remove.
    oStalled.oFaults.iStallAfter = 400000;
    oServer.SetRoute("/c.bin", oStalled);
    CacheManager::AddFileCallback(String("c.bin"), String(oServer.GetURL("/c.bin").c_str()), String(), false, pC);
    for (int i = 0; i < 20000 && !std::filesystem::exists(OnDisk("c.bin")); ++i)
    {
        pNetwork->GetHTTPConnectionManager()->Update();
        k.pFileManager->Update();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_TRUE(std::filesystem::exists(OnDisk("c.bin")));
    EXPECT_LT(C().GetFileStatus(String("c.bin"), false), 1.0f);
    // Lets the write in progress end, so that the file seen on disk is at rest when the cancel
    // comes.
    for (int i = 0; i < 4000 && k.pFileManager->IsFileWriting(C().BuildLocalFileName(String("c.bin"))); ++i)
    {
        k.pFileManager->Update();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    k.CancelCacheFileReceive(String("c.bin"));
    EXPECT_FALSE(std::filesystem::exists(OnDisk("c.bin")));

    // A folder in the file's place is not removed: false
    CacheManager::AddFileCallback(String("f.bin"), String(oServer.GetURL("/r.bin").c_str()), String(), false, pC);
    ASSERT_FLOAT_EQ(RunUntilDone(String("f.bin")), 1.0f);
    std::filesystem::remove(OnDisk("f.bin"));
    // The entry still says the download is finished, but a folder now has the file's name.
    // Deletion has to report what happened on the disk, not just that the entry was known.
    std::filesystem::create_directory(OnDisk("f.bin"));
    EXPECT_FALSE(k.DeleteCacheFile(String("f.bin")));
    EXPECT_TRUE(std::filesystem::is_directory(OnDisk("f.bin")));
    EXPECT_FALSE(k.DeleteCacheFile(String("unknown.bin")));
}

// Covers files made by the program instead of downloaded. The name decides where they live: the
// "Corvane@@Cache@@Temp/" prefix keeps the bytes in memory, any other name used here writes a
// tagged file to the cache folder.
TEST_F(CacheDownloadTest, CreatedFilesInMemoryOnDiskAndConfined)
{
    void *pC = &C();
    Buffer oData;
    ASSERT_TRUE(oData.AddData(5, "hello"));

    // Temporary: held in memory, served whole by the open hook
    const String sTemp("Corvane@@Cache@@Temp/note");
    ASSERT_TRUE(CacheManager::CreateFileCallback(sTemp, oData, pC));
    EXPECT_FLOAT_EQ(C().GetFileStatus(sTemp, false), 1.0f);
    {
        String sPath(sTemp);
        Buffer oStream;
        float fProgress = 1.0f;
        uint32_t iOffset = 0, iSize = 0;
        ASSERT_TRUE(CacheManager::OpenCacheFileCallback(sPath, oStream, fProgress, iOffset, iSize, pC));
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(oStream.GetData()), oStream.GetDataSize()), "hello");
        EXPECT_EQ(iSize, 5u);
    }

    // Ordinary: a "ZEC2" file in the cache folder, data offset 4; made again with new bytes
    const String sName("saves/slot1.dat");
    ASSERT_TRUE(C().CreateFile(sName, oData));
    const std::string sFile = Slashed(C().BuildLocalFileName(sName));
    // Four bytes of tag and then the data, so 9 bytes for "hello" and a data offset of 4. Unlike a
    // "ZVC2" file there is nothing else in front of the data.
    EXPECT_EQ(ReadAll(sFile), "ZEC2hello");
    EXPECT_EQ(C().GetFileDataOffset(sName), 4);
    EXPECT_FLOAT_EQ(C().GetFileStatus(sName, true), 1.0f);
    Buffer oOther;
    ASSERT_TRUE(oOther.AddData(3, "bye"));
    ASSERT_TRUE(CacheManager::CreateFileCallback(sName, oOther, pC));
    // The new content is shorter than the old one, so this also shows that the file was cut: an
    // overwrite in place would have left "ZEC2byelo".
    EXPECT_EQ(ReadAll(sFile), "ZEC2bye");
    EXPECT_TRUE(C().IsCacheFileValid(String(sFile.c_str())));
    C().ResetEntryTable(String());
    EXPECT_FLOAT_EQ(C().GetFileStatus(sName, false), 1.0f);          // found again on disk by its tag

    // Through the hook a "file://" name must lie in the cache folder
    const std::string sOutside = t.AddFolder("elsewhere");
    const std::string sOut = "file://" + sOutside + "/made.bin";
    EXPECT_FALSE(CacheManager::CreateFileCallback(String(sOut.c_str()), oData, pC));
    EXPECT_FALSE(t.Exists("elsewhere/made.bin"));
    const std::string sIn = "file://" + Slashed(C().GetCacheFolder()) + "made.bin";
    EXPECT_TRUE(CacheManager::CreateFileCallback(String(sIn.c_str()), oData, pC));
    // A name that is already an address inside the cache folder is used as the place of the file
    // itself, which is tagged like any other created file.
    EXPECT_EQ(ReadAll(Slashed(C().GetCacheFolder()) + "made.bin"), "ZEC2hello");
    EXPECT_FALSE(CacheManager::CreateFileCallback(String(), oData, pC));
    EXPECT_FALSE(CacheManager::CreateFileCallback(sName, oData, nullptr));
}

// Sends one in-memory entry and one file entry with the same bytes, first to local addresses and
// then to the server, so the differences seen come from the kind of entry and the kind of target.
TEST_F(CacheDownloadTest, UploadsAndCopies)
{
    void *pC = &C();
    LoopbackHttpServer::Route oEcho;
    oEcho.bEcho = true;
    oServer.SetRoute("/up", oEcho);
    Buffer oData;
    ASSERT_TRUE(oData.AddData(9, "payload=1"));
    const String sTemp("Corvane@@Cache@@Temp/out");
    ASSERT_TRUE(C().CreateFile(sTemp, oData));
    const String sSaved("saves/game.sav");
    ASSERT_TRUE(C().CreateFile(sSaved, oData));

    // Copies: into the work path only
    const std::string sWork = Slashed(k.GetWorkPath());
    const std::string sCopy = "file://" + sWork + "exports/out.bin";
    // A copy to a local address is complete when the call returns: content and progress are
    // checked without a frame in between. The "exports" folder was not made by the test.
    EXPECT_TRUE(CacheManager::SendFileCallback(sTemp, String(sCopy.c_str()), pC));
    EXPECT_EQ(ReadAll(sWork + "exports/out.bin"), "payload=1");
    EXPECT_FLOAT_EQ(C().GetFileSendStatus(sTemp), 1.0f);
    const std::string sOutside = "file://" + t.AddFolder("far") + "/out.bin";
    EXPECT_FALSE(CacheManager::SendFileCallback(sTemp, String(sOutside.c_str()), pC));
    // Both kinds of entry are tried, as the refusal must not depend on whether the bytes come from
    // memory or from a file.
    EXPECT_FALSE(CacheManager::SendFileCallback(sSaved, String(sOutside.c_str()), pC));
    EXPECT_FALSE(t.Exists("far/out.bin"));
    const std::string sCopy2 = "file://" + sWork + "exports/game.sav";
    EXPECT_TRUE(CacheManager::SendFileCallback(sSaved, String(sCopy2.c_str()), pC));        // created file: data behind "ZEC2"
    EXPECT_EQ(ReadAll(sWork + "exports/game.sav"), "payload=1");
    EXPECT_FALSE(CacheManager::SendFileCallback(String("unknown"), String(oServer.GetURL("/up").c_str()), pC));

    // Uploads: the temporary one as the form value, the other as a multipart part named after the file
    ASSERT_TRUE(CacheManager::SendFileCallback(sTemp, String(oServer.GetURL("/up").c_str()), pC));
    ASSERT_TRUE(CacheManager::SendFileCallback(sSaved, String(oServer.GetURL("/up").c_str()), pC));
    for (int i = 0; i < 20000 && (C().GetFileSendStatus(sTemp) != 1.0f || C().GetFileSendStatus(sSaved) != 1.0f); ++i)
    {
        pNetwork->GetHTTPConnectionManager()->Update();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EXPECT_FLOAT_EQ(C().GetFileSendStatus(sTemp), 1.0f);
    EXPECT_FLOAT_EQ(C().GetFileSendStatus(sSaved), 1.0f);
    std::vector<LoopbackHttpServer::Record> a;
    // Polls the server's records without pumping the client, for up to about 5 s, as a record may
    // show up slightly after the client sees its upload as done.
    for (int i = 0; i < 5000 && (a = oServer.GetRecords()).size() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(a.size(), 2u);
    bool bForm = false, bPart = false;
    for (const LoopbackHttpServer::Record &r : a)
    {
        // A form value is percent-encoded, so "payload=1" travels as "payload%3D1", while a
        // multipart part carries it unchanged. Each request is tested for both forms because the
        // order in which the two arrive isn't fixed.
        bForm = bForm || r.sRequest.find("ZVContent=payload%3D1") != std::string::npos;
        bPart = bPart || (r.sRequest.find("multipart/form-data") != std::string::npos && r.sRequest.find("game.sav") != std::string::npos
                          && r.sRequest.find("payload=1") != std::string::npos);
    }
    EXPECT_TRUE(bForm);
    EXPECT_TRUE(bPart);
}

// Init installs the Kernel's hooks, the destructor takes them away
TEST_F(CacheDownloadTest, HooksFollowTheManagersLife)
{
    Buffer oData;
    ASSERT_TRUE(oData.AddData(2, "hi"));
    ASSERT_TRUE(k.CreateCacheFile(String("hello.txt"), oData));
    EXPECT_FLOAT_EQ(k.GetCacheFileStatus(String("hello.txt")), 1.0f);
    k.PauseCacheFileReceive(String("hello.txt"));
    // The Kernel completes a name before it reaches the cache, so the entry has to be looked up
    // under the completed name, not under "hello.txt".
    EXPECT_TRUE(C().FindEntry(String(Kernel::BuildCompleteFileNameForCaching(String("hello.txt"))))->HasFlag(CacheFileEntry::kFlagPaused));
    EXPECT_TRUE(k.DeleteCacheFile(String("hello.txt")));
    EXPECT_FLOAT_EQ(k.GetCacheFileStatus(String("hello.txt")), -1.0f);
    // With the manager gone the Kernel's functions must answer false and -1, as for an unknown
    // file, and not call into the destroyed object.
    pCache.reset();
    EXPECT_FALSE(k.CreateCacheFile(String("hello.txt"), oData));
    EXPECT_FLOAT_EQ(k.GetCacheFileStatus(String("hello.txt")), -1.0f);
}

// A streamed entry is read through the open hook while it downloads: every byte once, in order
TEST_F(CacheDownloadTest, StreamedEntryIsReadWhileItDownloads)
{
    const uint64_t iSize = 2 << 20;
    LoopbackHttpServer::Route o = File(iSize);
    o.oFaults.iThrottleBytesPerSecond = 8 << 20;
    oServer.SetRoute("/movie.ogv", o);
    const String sName("movies/movie.ogv");
    C().AddFile(sName, String(oServer.GetURL("/movie.ogv").c_str()), String(), String(), true, false);
    // The fifth argument of AddFile, true here and false for the ordinary downloads, is what makes
    // this a streamed entry.
    ASSERT_EQ(C().FindEntry(sName)->iKind, CacheFileEntry::kKindStream);
    std::string sRead;
    int iReadsBeforeEnd = 0;
    for (int i = 0; i < 20000 && sRead.size() < iSize; ++i)
    {
        pNetwork->GetHTTPConnectionManager()->Update();
        String sPath(sName);
        // A new buffer each round holds just the bytes moved out by this call, so appending them
        // in turn rebuilds the body.
        Buffer oStream;
        float fProgress = 0.0f;
        uint32_t iOffset = 0, iTotal = 0;
        if (CacheManager::OpenCacheFileCallback(sPath, oStream, fProgress, iOffset, iTotal, &C()) && oStream.GetDataSize())
        {
            sRead.append(reinterpret_cast<const char *>(oStream.GetData()), oStream.GetDataSize());
            if (fProgress < 1.0f) ++iReadsBeforeEnd;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EXPECT_GT(iReadsBeforeEnd, 0);                                  // served before the download ended
    // The loop stops at iSize bytes or more, so the exact size also catches bytes handed out
    // twice.
    ASSERT_EQ(sRead.size(), iSize);
    EXPECT_EQ(sRead == Generated(iSize), true);
    EXPECT_FLOAT_EQ(C().GetFileStatus(sName, false), 1.0f);
}

// Blocks gather in chunks: the disk sees the header and a write-through per 256 KiB at most,
// however small the blocks arrive, and the file still holds every byte
TEST_F(CacheDownloadTest, DiskWritesAreFewAndWhole)
{
    struct Case { const char *pName; const char *pPath; uint64_t iSize; uint32_t iThrottle; };
    const Case aCases[] = {
        { "files/w1.bin", "/w1.bin", 3 << 20, 0 },              // as fast as it comes, file callback
        { "w2.zvk",       "/w2.zvk", 1 << 20, 8 << 20 },        // throttled into many small blocks, pack callback
    };
    for (const Case &c : aCases)
    {
        LoopbackHttpServer::Route o = File(c.iSize);
        o.oFaults.iThrottleBytesPerSecond = c.iThrottle;
        oServer.SetRoute(c.pPath, o);
        const String sName(c.pName);
        C().AddFile(sName, String(oServer.GetURL(c.pPath).c_str()), String(), String(), false, false);
        ASSERT_FLOAT_EQ(RunUntilDone(sName), 1.0f) << c.pName;
        const CacheFileEntry *e = C().FindEntry(sName);
        ASSERT_NE(e, nullptr);
        EXPECT_GE(e->iDiskWrites, 2u) << c.pName;
        // One write per 256 KiB (0x40000) plus two: 3 MiB allow 12 + 2 = 14 and 1 MiB allows 4 + 2
        // = 6. Writing each small block on its own would go far past the limit for the throttled
        // case.
        EXPECT_LE(e->iDiskWrites, c.iSize / 0x40000 + 2) << c.pName;
        const std::string sFile = ReadAll(Slashed(C().BuildLocalFileName(sName)));
        EXPECT_EQ(sFile.substr(C().GetFileDataOffset(sName)) == Generated(c.iSize), true) << c.pName << " " << sFile.size();
    }
}

// Script documents received from and sent to the test server through the cache; a local address
// outside the allowed folders gets nothing read or written
TEST_F(CacheDownloadTest, XmlDocumentsTravelThroughTheCache)
{
    LoopbackHttpServer::Route oDoc;
    oDoc.sBody = "<doc><v>2</v></doc>";
    oServer.SetRoute("/doc.xml", oDoc);
    LoopbackHttpServer::Route oEcho;
    oEcho.bEcho = true;
    oServer.SetRoute("/up", oEcho);
    // Runs frames until the condition holds or 10000 rounds, about 5 s of sleep, have passed. It
    // reports nothing itself, so the caller has to check the status afterwards.
    auto Pump = [&]( const std::function<bool( )> &fDone )
    {
        for (int i = 0; i < 10000 && !fDone(); ++i)
        {
            pNetwork->GetHTTPConnectionManager()->Update();
            k.pFileManager->Update();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    };

    XMLObject x;
    ASSERT_TRUE(AIScriptAPI_XML::Receive(&x, String(oServer.GetURL("/doc.xml").c_str()), String()));
    float fReceived = 0.0f;
    // Stops on failure as well as on success, so a refused or broken transfer fails at the check
    // below without waiting for the limit. The status is kept in fReceived for that check.
    Pump([&] { fReceived = AIScriptAPI_XML::GetReceiveStatus(&x); return fReceived == 1.0f || fReceived <= -2.0f; });
    ASSERT_FLOAT_EQ(fReceived, 1.0f);
    const XMLNode *pRoot = AIScriptAPI_XML::GetRootElement(&x);
    ASSERT_NE(pRoot, nullptr);
    EXPECT_STREQ(AIScriptAPI_XML::GetElementName(pRoot), "doc");
    EXPECT_STREQ(AIScriptAPI_XML::GetElementValue(AIScriptAPI_XML::GetElementFirstChild(pRoot, "v")), "2");

    ASSERT_TRUE(AIScriptAPI_XML::Send(&x, String(oServer.GetURL("/up").c_str())));
    Pump([&] { return AIScriptAPI_XML::GetSendStatus(&x) == 1.0f; });
    EXPECT_FLOAT_EQ(AIScriptAPI_XML::GetSendStatus(&x), 1.0f);
    bool bUploaded = false;
    for (const LoopbackHttpServer::Record &r : oServer.GetRecords())
        bUploaded |= r.sRequest.rfind("POST /up ", 0) == 0 && r.sRequest.find("ZVContent=") != std::string::npos
                  && r.sRequest.find("doc") != std::string::npos;
    EXPECT_TRUE(bUploaded);

    const std::string sOutside = t.AddFolder("outside");
    t.AddFile("outside/in.xml", "<other/>");
    const size_t nRequests = oServer.GetRecords().size();
    EXPECT_FALSE(AIScriptAPI_XML::Send(&x, String(("file://" + sOutside + "/out.xml").c_str())));
    EXPECT_FALSE(AIScriptAPI_XML::Receive(&x, String(("file://" + sOutside + "/in.xml").c_str()), String()));
    // Both calls have already returned false; these frames give a request or write started by
    // mistake the chance to show before the checks.
    for (int i = 0; i < 20; ++i) { pNetwork->GetHTTPConnectionManager()->Update(); k.pFileManager->Update(); }
    EXPECT_FALSE(t.Exists("outside/out.xml"));
    // A refused Receive leaves the document as it was: the root is still "doc", not "other" from
    // the file outside.
    EXPECT_STREQ(AIScriptAPI_XML::GetElementName(AIScriptAPI_XML::GetRootElement(&x)), "doc");
    EXPECT_EQ(oServer.GetRecords().size(), nRequests);
}

// With the reuse switch off a complete file under a cache name downloads again: the new copy
// replaces the old one behind a new header, it is never appended to it
TEST_F(CacheDownloadTest, ADownloadAgainReplacesTheCachedCopy)
{
    const uint64_t iSize = 300000;                              // past one write-through
    oServer.SetRoute("/re.bin", File(iSize));
    C().SetCheckHeaders(false);
    const String sName("files/re.bin");
    for (int iPass = 0; iPass < 2; ++iPass)
    {
        // The copy of the first pass stays on disk while its entry is forgotten, so the second
        // pass meets an existing complete file.
        C().ResetEntryTable(String());
        C().AddFile(sName, String(oServer.GetURL("/re.bin").c_str()), String(), String(), false, false);
        ASSERT_FLOAT_EQ(RunUntilDone(sName), 1.0f) << iPass;
        const std::string sFile = ReadAll(Slashed(C().BuildLocalFileName(sName)));
        // The exact size rules out appending: a second copy behind the first would add another
        // 300000 bytes or more.
        ASSERT_EQ(sFile.size(), C().GetFileDataOffset(sName) + iSize) << iPass;
        EXPECT_EQ(sFile.substr(C().GetFileDataOffset(sName)) == Generated(iSize), true) << iPass;
    }
    EXPECT_EQ(oServer.GetRecords().size(), 2u);
}

// A streamed entry opened through File while it downloads: the file manager's thread refills the
// file's stream through the open hook while the main thread receives; every byte once, in order
TEST_F(CacheDownloadTest, StreamedEntryIsReadThroughFileWhileItDownloads)
{
    const uint64_t iSize = 2 << 20;
    LoopbackHttpServer::Route o = File(iSize);
    o.oFaults.iThrottleBytesPerSecond = 8 << 20;
    oServer.SetRoute("/clip.ogv", o);
    const String sName("movies/clip.ogv");
    C().AddFile(sName, String(oServer.GetURL("/clip.ogv").c_str()), String(), String(), true, false);
    CacheFileEntry *e = C().FindEntry(sName);
    ASSERT_NE(e, nullptr);
    // Waits for the first bytes, so that the file is opened on a stream that has begun but not
    // ended.
    for (int i = 0; i < 10000 && e->iReceived <= 0; ++i)
    {
        pNetwork->GetHTTPConnectionManager()->Update();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_GT(e->iReceived, 0);

    Corvane::EngineCore::File f;
    ASSERT_TRUE(f.OpenForLoad("movies/clip.ogv", true, "", true, nullptr, true));
    ASSERT_TRUE(f.IsStreaming());
    std::string sRead;
    int iReadsBeforeEnd = 0;
    for (int i = 0; i < 20000 && sRead.size() < iSize; ++i)
    {
        pNetwork->GetHTTPConnectionManager()->Update();
        k.pFileManager->Update();
        // Sampled before the stream is locked: bytes counted as read early were taken after a
        // moment at which the download was still unfinished.
        const bool bDone = C().GetFileStatus(sName, false) == 1.0f;
        // The lock must cover both the copy and the Empty. The refilling thread could otherwise
        // add bytes between the two, and they would be thrown away unread.
        f.LockStream(true);
        Buffer &b = f.GetStream();
        if (b.GetDataSize())
        {
            sRead.append(reinterpret_cast<const char *>(b.GetData()), b.GetDataSize());
            b.Empty(false);
            if (!bDone) ++iReadsBeforeEnd;
        }
        f.LockStream(false);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    f.Close();
    EXPECT_GT(iReadsBeforeEnd, 0);
    ASSERT_EQ(sRead.size(), iSize);
    EXPECT_EQ(sRead == Generated(iSize), true);
}
