// Cache entries: the "ZVC2" header written and read byte for byte, malformed headers, the "ZEC2"
// tag, response headers against the cached copy, progress and the 32-bit counters, and the header
// handed to the file manager's write queue.
#include "EngineCore/Cache/CacheEntry.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Buffer.h"
#include "EngineCore/LowLevel/Core/FileManager.h"
#include "EngineCore/LowLevel/Core/Log.h"
#include "EngineCore/LowLevel/Core/Memory.h"
#include "EngineCore/LowLevel/Core/PakFile.h"

#include "support/GamePackFixture.h"
#include "support/HangBound.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"
#include "tools/lib/PakWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace Corvane::EngineCore;
using namespace Corvane::ClientCore;
using VelmoTest::TempTree;

namespace {

std::vector<std::string> aLog;
void OnMessage( int iCategory, const char *p ) { aLog.push_back(std::to_string(iCategory) + ":" + p); }

std::string Hex( const uint8_t *p, size_t n )
{
    std::string s;
    char a[4];
    for (size_t i = 0; i < n; ++i)
    {
        std::snprintf(a, sizeof(a), "%02x", p[i]);
        s += a;
    }
    return s;
}

std::string Bytes( const Buffer &b ) { return std::string(reinterpret_cast<const char *>(b.GetData()), b.GetDataSize()); }
std::string S( const String &s ) { return s.GetSafeBuffer(); }

// The header of the hand-typed fixture: name "p.zvk", Last-Modified with its leading blank (30
// bytes), no ETag, length "5000", day 42
const char *kLastModified = " Mon, 01 Jan 2024 00:00:00 GMT";
const std::string kFixture =
    std::string("ZVC2") + std::string("\x2a\x00\x00\x00", 4) + std::string("\x36\x00", 2)
    + "\x05" "p.zvk" "\x1e" + kLastModified + std::string("\x00", 1) + "\x04" "5000" "\n";

// A header assembled from its parts, for the malformed table
struct Parts
{
    uint32_t    iDay    = 42;
    std::string aTexts[4] = { "p.zvk", kLastModified, "", "5000" };
    int         iSizeDelta = 0;                                     // added to the stored H
};

std::string Header( const Parts &o )
{
    std::string h = "ZVC2";
    for (int i = 0; i < 4; ++i) h += char((o.iDay >> (8 * i)) & 0xFF);
    size_t H = 15;
    for (const std::string &s : o.aTexts) H += s.size();
    H = size_t(int(H) + o.iSizeDelta);
    h += char(H & 0xFF);
    h += char(H >> 8);
    for (const std::string &s : o.aTexts) { h += char(s.size()); h += s; }
    h += '\n';
    return h;
}

class CacheFileEntryTest : public ::testing::Test
{
protected:
    TempTree t;

    void SetUp( ) override
    {
        aLog.clear();
        Log::SetMessageCallback(OnMessage);
    }
    void TearDown( ) override { Log::SetMessageCallback(nullptr); }

    String File( const std::string &sName, const std::string &sContent ) { return String(t.AddFile(sName, sContent).c_str()); }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The two file layouts

TEST_F(CacheFileEntryTest, TheFixtureIsWrittenAndReadByteForByte)
{
    ASSERT_EQ(kFixture.size(), 54u);
    Buffer b;
    EXPECT_EQ(CacheFileEntry::BuildCacheHeader(42, String("p.zvk"), String(kLastModified), String(), String("5000"), b), 54u);
    EXPECT_EQ(Hex(b.GetData(), 22), "5a5643322a000000360005702e7a766b1e204d6f6e2c");
    EXPECT_EQ(Bytes(b), kFixture);

    CacheFileEntry e;
    e.SetName(String("p.zvk"));
    const String sPath = File("p", kFixture + std::string(5000, 'd'));
    ASSERT_TRUE(e.LoadCacheHeader(sPath));
    EXPECT_EQ(e.iDataOffset, 54);
    EXPECT_EQ(e.iHeaderDay, 42u);
    EXPECT_EQ(S(e.sLastModified), kLastModified);
    EXPECT_EQ(S(e.sETag), "");
    EXPECT_EQ(S(e.sContentLength), "5000");
    EXPECT_EQ(aLog, std::vector<std::string>{ "0:Load cache header from file : " + S(sPath) });

    // "ZEC2": a tag, then the data
    CacheFileEntry c;
    EXPECT_TRUE(c.CheckCreatedFileTag(File("c", "ZEC2data")));
    EXPECT_EQ(c.iDataOffset, 4);
    EXPECT_FALSE(c.CheckCreatedFileTag(File("z", "ZVC2data")));
    EXPECT_FALSE(c.CheckCreatedFileTag(File("s", "ZEC")));
    EXPECT_FALSE(c.LoadCacheHeader(File("c2", "ZEC2data")));
}

TEST_F(CacheFileEntryTest, MalformedHeadersAreRefused)
{
    struct Case { const char *pName; std::function<std::string( )> fnFile; bool bAccepted; };
    auto With = []( const std::function<void( Parts & )> &f, int iData = 5000 )
    {
        return [f, iData] { Parts o; f(o); return Header(o) + std::string(size_t(iData), 'd'); };
    };
    auto Poke = []( size_t i, char c )
    {
        return [i, c] { std::string s = Header(Parts()) + std::string(5000, 'd'); s[i] = c; return s; };
    };
    const Case aCases[] =
    {
        { "the fixture",                With([]( Parts & ) { }),                                true },
        { "H of 254",                   With([]( Parts &o ) { o.aTexts[0] = std::string(200, 'n'); o.aTexts[1] = ""; o.aTexts[3] = "5000"; o.aTexts[2] = std::string(35, 'e'); }), true },
        { "H of 255",                   With([]( Parts &o ) { o.aTexts[0] = std::string(200, 'n'); o.aTexts[1] = ""; o.aTexts[3] = "5000"; o.aTexts[2] = std::string(36, 'e'); }), false },
        { "no 0x0A at H - 1",           Poke(53, 'x'),                                          false },
        { "L1 one past its bound",      Poke(10, char(54 - 10)),                                false },
        { "L1 at its bound",            Poke(10, char(54 - 11)),                                false },   // the texts after it are lost
        { "L2 one past its bound",      Poke(16, char(54 - 5 - 11)),                            false },
        { "L3 one past its bound",      Poke(47, char(54 - 47)),                                false },
        { "L4 one past its bound",      Poke(48, char(54 - 48)),                                false },
        { "data one byte short",        With([]( Parts & ) { }, 4999),                          false },
        { "data one byte past",         With([]( Parts & ) { }, 5001),                          false },
        { "empty length",               With([]( Parts &o ) { o.aTexts[3] = ""; }, 17),         true },
        { "length with a blank",        With([]( Parts &o ) { o.aTexts[3] = " 5000"; }),        true },
        { "length not digits",          With([]( Parts &o ) { o.aTexts[3] = "5000x"; }),        false },
        { "length 2^64 + 5000",         With([]( Parts &o ) { o.aTexts[3] = "18446744073709556616"; }), false },
        { "day 365",                    With([]( Parts &o ) { o.iDay = 365; }),                 true },
        { "day 366",                    With([]( Parts &o ) { o.iDay = 366; }),                 false },
        { "day 366 without a length",   With([]( Parts &o ) { o.iDay = 366; o.aTexts[3] = ""; }), false },
        { "day high bits ignored",      With([]( Parts &o ) { o.iDay = 0x12340007; }),          true },
        { "other tag",                  Poke(3, '1'),                                           false },
        { "H below the fixed fields",   With([]( Parts &o ) { o.iSizeDelta = -44; }),           false },
        { "empty file",                 [] { return std::string(); },                           false },
        { "10 bytes",                   [] { return Header(Parts()).substr(0, 10); },           false },
        { "11 bytes",                   [] { return Header(Parts()).substr(0, 11); },           false },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        CacheFileEntry e;
        e.SetName(String("p.zvk"));
        EXPECT_EQ(e.LoadCacheHeader(File("f", c.fnFile())), c.bAccepted);
    }
    // The day is kept as its low 16 bits.
    CacheFileEntry e;
    ASSERT_TRUE(e.LoadCacheHeader(File("f", With([]( Parts &o ) { o.iDay = 0x12340007; })())));
    EXPECT_EQ(e.iHeaderDay, 7u);
    // Local and temporary entries read nothing.
    CacheFileEntry l, m;
    l.SetFlag(CacheFileEntry::kFlagLocalFile);
    m.SetName(String("Corvane@@Cache@@Temp7"));
    EXPECT_TRUE(l.LoadCacheHeader(String(t.Path("missing").c_str())));
    EXPECT_TRUE(m.LoadCacheHeader(String(t.Path("missing").c_str())));
    EXPECT_TRUE(m.CheckCreatedFileTag(String(t.Path("missing").c_str())));
}

// Long texts never make a header its reader refuses: the name is cut first, then validators go.
TEST_F(CacheFileEntryTest, LongTextsStillGiveAHeaderThatReadsBack)
{
    struct Case { const char *pName; uint32_t iName, iLastModified, iETag; uint32_t iExpectLM, iExpectETag; };
    const Case aCases[] =
    {
        { "long name",                      300, 29, 10, 29, 10 },
        { "long name and validators",       300, 200, 200, 200, 0 },      // the ETag, not longer, goes
        { "validators fit without a name",  300, 100, 135, 100, 135 },
        { "one validator too long",         10, 29, 300, 29, 0 },
        { "both too long together",         10, 120, 119, 0, 119 },       // the longer goes
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        const String sName(std::string(c.iName, 'n').c_str()), sLM(std::string(c.iLastModified, 'l').c_str());
        const String sTag(std::string(c.iETag, 'e').c_str());
        Buffer b;
        const uint32_t H = CacheFileEntry::BuildCacheHeader(9, sName, sLM, sTag, String("3"), b);
        EXPECT_LE(H, CacheFileEntry::kMaxHeaderSize);
        EXPECT_EQ(b.GetDataSize(), H);
        CacheFileEntry e;
        ASSERT_TRUE(e.LoadCacheHeader(File("w", Bytes(b) + "abc")));
        EXPECT_EQ(e.iDataOffset, H);
        EXPECT_EQ(e.sLastModified.GetLength(), c.iExpectLM);
        EXPECT_EQ(e.sETag.GetLength(), c.iExpectETag);
        EXPECT_EQ(S(e.sContentLength), "3");
        EXPECT_EQ(e.iHeaderDay, 9u);
    }
}

// ---------------------------------------------------------------------------------------------
// Response headers

TEST_F(CacheFileEntryTest, ResponseHeadersAgainstTheCachedCopy)
{
    const String sPath = File("cached", kFixture + std::string(5000, 'd'));
    struct Case
    {
        const char *pName;
        const char *pStoredETag;
        const char *pStoredLength;
        std::string sResponse;
        bool        bResult;
        std::vector<std::string> aLog;
        const char *pNewLastModified;
    };
    const std::string sLM = std::string("Last-Modified:") + kLastModified + "\r\n";
    const char *kOther = " Tue, 02 Jan 2024 00:00:00 GMT";
    const Case aCases[] =
    {
        { "same copy", "", "5000", "HTTP/1.1 200 OK\r\n" + sLM + "Content-Length: 5000\r\n\r\n", false, { },
          kLastModified },
        // The stored length has no blank, the response's has: the texts differ.
        { "same copy, length stored as received", "", " 5000", "HTTP/1.1 200 OK\r\n" + sLM + "Content-Length: 5000\r\n\r\n", true, { },
          kLastModified },
        { "changed Last-Modified", "", " 5000", std::string("HTTP/1.1 200 OK\r\nLast-Modified:") + kOther + "\r\nContent-Length: 5000\r\n", false,
          { std::string("0:CheckCacheHeader failed due to LastModified field : ") + kLastModified + " - " + kOther }, kOther },
        { "names in any case, LF only", "", " 5000", "HTTP/1.1 200 OK\nlast-modified:" + std::string(kLastModified) + "\ncontent-length: 5000\n", true, { },
          kLastModified },
        { "a name inside a line is no field", "", " 5000", "HTTP/1.1 200 OK\r\nX-Last-Modified: no\r\n" + sLM + "Content-Length: 5000\r\n", true, { },
          kLastModified },
        { "ETag only now", "", " 5000", "HTTP/1.1 200 OK\r\n" + sLM + "ETag: \"b\"\r\nContent-Length: 5000\r\n", true, { }, kLastModified },
        { "ETag stored before, same", " \"a\"", " 5000", "HTTP/1.1 200 OK\r\n" + sLM + "ETag: \"a\"\r\nContent-Length: 5000\r\n", true, { }, kLastModified },
        { "ETag stored before, changed", " \"a\"", " 5000", "HTTP/1.1 200 OK\r\n" + sLM + "ETag: \"b\"\r\nContent-Length: 5000\r\n", false,
          { "0:CheckCacheHeader failed due to ETag field :  \"a\" -  \"b\"" }, kLastModified },
        { "partial content", "", " 77", "HTTP/1.1 206 Partial Content\r\n" + sLM + "Content-Length: 10\r\n", true, { }, kLastModified },
        { "missing length", "", " 5000", "HTTP/1.1 200 OK\r\n" + sLM, false, { }, kLastModified },
        { "the file is not that long", "", " 5001", "HTTP/1.1 200 OK\r\n" + sLM + "Content-Length: 5001\r\n", false,
          { "0:CheckCacheHeader failed due to ContentLength field : 5001 - 5000" }, kLastModified },
        { "no header", "", " 5000", "", true, { }, kLastModified },
        { "no header, nothing stored", "", "", "", false, { }, nullptr },
    };
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.pName);
        CacheFileEntry e;
        e.SetName(String("p.zvk"));
        e.sLocalPath = sPath;
        ASSERT_TRUE(e.LoadCacheHeader(sPath));
        if (c.pNewLastModified == nullptr) e.sLastModified = String();
        e.sETag = String(c.pStoredETag);
        e.sContentLength = String(c.pStoredLength);
        aLog.clear();
        EXPECT_EQ(e.CheckCacheHeader(String(c.sResponse.c_str())), c.bResult);
        EXPECT_EQ(aLog, c.aLog);
        EXPECT_TRUE(e.HasFlag(CacheFileEntry::kFlagHeaderChecked));
        EXPECT_EQ(S(e.sLastModified), c.pNewLastModified ? c.pNewLastModified : "");
    }
    // Local and temporary entries are always valid and not marked.
    CacheFileEntry l;
    l.SetFlag(CacheFileEntry::kFlagLocalFile);
    EXPECT_TRUE(l.CheckCacheHeader(String("HTTP/1.1 200 OK\r\n")));
    EXPECT_FALSE(l.HasFlag(CacheFileEntry::kFlagHeaderChecked));
}

// ---------------------------------------------------------------------------------------------
// Kinds, progress and counters

TEST_F(CacheFileEntryTest, KindsFromNames)
{
    struct Case { const char *pName; uint16_t iKind; };
    const Case aCases[] =
    {
        { "a/b.zvk", CacheFileEntry::kKindPack }, { "a/b.ZVK", CacheFileEntry::kKindPack },
        { "game.s01", CacheFileEntry::kKindMainPack }, { "game.s1", CacheFileEntry::kKindFile },
        { "Corvane@@Cache@@Temp3", CacheFileEntry::kKindTemporary }, { "corvane@@cache@@temp3", CacheFileEntry::kKindFile },
        { "plain.bin", CacheFileEntry::kKindFile },
    };
    for (const Case &c : aCases)
    {
        CacheFileEntry e;
        e.SetName(String(c.pName));
        EXPECT_EQ(e.iKind, c.iKind) << c.pName;
    }
}

TEST_F(CacheFileEntryTest, ProgressAndTheThirtyTwoBitCounters)
{
    struct Send { uint32_t iFlags; int32_t iSent, iToSend; float fProgress; };
    for (const Send &c : { Send{ 0, -1, 0, -1.0f }, Send{ 0, -2, 10, -2.0f }, Send{ 0, 5, 0, 0.0f }, Send{ 0, 5, 10, 0.5f },
                           Send{ 0, 10, 10, 0.99f }, Send{ CacheFileEntry::kFlagUploadDone, -2, 0, 1.0f } })
    {
        CacheFileEntry e;
        e.SetFlag(c.iFlags);
        e.iSent = c.iSent;
        e.iToSend = c.iToSend;
        EXPECT_FLOAT_EQ(e.GetSendProgress(), c.fProgress) << c.iSent << "/" << c.iToSend;
    }

    struct Receive { int64_t iExpected, iReceived; int32_t iStoredExpected, iStoredReceived; float fProgress; };
    for (const Receive &c : { Receive{ 100, 100, 100, 100, 0.99f }, Receive{ 0x7FFFFFFE, 1, 0x7FFFFFFE, 1, 0.0f },
                              Receive{ 0x7FFFFFFF, 1, 0, -2, 0.0f }, Receive{ 0x100000000, 1, 0, -2, 0.0f },
                              Receive{ 0, 0x7FFFFFFF, 0, -2, 0.0f }, Receive{ 10, -1, 10, -1, -1.0f } })
    {
        CacheFileEntry e;
        e.SetTransferState(c.iExpected, c.iReceived, false);
        EXPECT_EQ(e.iExpected, c.iStoredExpected) << c.iExpected;
        EXPECT_EQ(e.iReceived, c.iStoredReceived) << c.iExpected;
        EXPECT_NEAR(e.GetReceiveProgress(false), c.fProgress, 1e-6f) << c.iExpected;
        // A failure reads -2 through the complete state.
        e.SetFlag(CacheFileEntry::kFlagComplete);
        if (c.iStoredReceived == -2)
        {
            EXPECT_FLOAT_EQ(e.GetReceiveProgress(false), -2.0f);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The header handed to the file manager

class CacheFileEntryWriteTest : public CacheFileEntryTest
{
protected:
    ScopedEnv oData {"XDG_DATA_HOME", t.AddFolder("data").c_str()};
    Kernel &k = *Kernel::GetInstance();

    void SetUp( ) override
    {
        CacheFileEntryTest::SetUp();
        ASSERT_TRUE(k.Init(Kernel::kModeClient));
        ASSERT_NE(k.pFileManager, nullptr);
    }
    void TearDown( ) override
    {
        k.Shutdown();
        CacheFileEntryTest::TearDown();
    }
    bool Written( const String &sPath )
    {
        for (const auto tEnd = VelmoTest::HangDeadline(); std::chrono::steady_clock::now() < tEnd; )
        {
            k.pFileManager->Update();
            if (!k.pFileManager->IsFileWriting(sPath)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};

TEST_F(CacheFileEntryWriteTest, TheHeaderGoesOutWithTheFirstChunkOrTheOldData)
{
    CacheFileEntry e;
    e.SetName(String("p.zvk"));
    e.sLocalPath = String(t.Path("p.cache").c_str());
    e.sLastModified = String(kLastModified);
    e.sContentLength = String("5000");
    Buffer *pChunk = Memory::New<Buffer>();
    pChunk->AddData(5000, std::string(5000, 'd').c_str());
    e.aChunks.Add(pChunk);

    ASSERT_TRUE(e.WriteCacheHeader(42));
    EXPECT_FALSE(e.HasFlag(CacheFileEntry::kFlagHeaderNeeded));
    EXPECT_TRUE(e.HasFlag(CacheFileEntry::kFlagWritePending));
    EXPECT_EQ(e.iDataOffset, 54);
    EXPECT_EQ(e.aChunks[0]->GetDataSize(), 0u);                         // its bytes went with the header
    ASSERT_TRUE(Written(e.sLocalPath));
    EXPECT_EQ(t.Read("p.cache"), kFixture + std::string(5000, 'd'));

    // A new header in front of the stored data: the old header is replaced, the data kept.
    e.FreeChunks();
    e.sETag = String(" \"tag\"");
    ASSERT_TRUE(e.WriteCacheHeader(43));
    ASSERT_TRUE(Written(e.sLocalPath));
    CacheFileEntry r;
    ASSERT_TRUE(r.LoadCacheHeader(e.sLocalPath));
    EXPECT_EQ(r.iDataOffset, 54 + 6);
    EXPECT_EQ(r.iHeaderDay, 43u);
    EXPECT_EQ(S(r.sETag), " \"tag\"");
    EXPECT_EQ(t.Read("p.cache").substr(60), std::string(5000, 'd'));

    // Local and temporary entries write nothing.
    CacheFileEntry l;
    l.SetFlag(CacheFileEntry::kFlagLocalFile);
    EXPECT_TRUE(l.WriteCacheHeader(1));
    EXPECT_TRUE(l.HasFlag(CacheFileEntry::kFlagHeaderNeeded));
}

// A header cannot join a write of the path that is still queued or under way (it would be appended
// or lost): it stays needed with its chunk, and the flush after that write writes both.
TEST_F(CacheFileEntryWriteTest, HeaderWaitsForAnEarlierWriteOfThePath)
{
    CacheFileEntry e;
    e.SetName(String("p.zvk"));
    e.sLocalPath = String(t.Path("w.cache").c_str());
    e.sLastModified = String(kLastModified);
    e.sContentLength = String("5000");
    Buffer *pChunk = Memory::New<Buffer>();
    pChunk->AddData(5000, std::string(5000, 'd').c_str());
    e.aChunks.Add(pChunk);
    Buffer oOld;
    oOld.AddData(3, "old");
    ASSERT_TRUE(k.pFileManager->WriteFile(e.sLocalPath, oOld));

    EXPECT_FALSE(e.WriteCacheHeader(42));
    EXPECT_TRUE(e.HasFlag(CacheFileEntry::kFlagHeaderNeeded));
    EXPECT_EQ(e.aChunks[0]->GetDataSize(), 5000u);
    EXPECT_TRUE(e.FlushToDisk());                                       // still waiting: nothing queued
    ASSERT_TRUE(Written(e.sLocalPath));
    EXPECT_EQ(t.Read("w.cache"), "old");
    EXPECT_TRUE(e.FlushToDisk());                                       // header + chunk queued
    EXPECT_FALSE(e.HasFlag(CacheFileEntry::kFlagHeaderNeeded));
    ASSERT_TRUE(Written(e.sLocalPath));
    EXPECT_FALSE(e.FlushToDisk());
    EXPECT_EQ(t.Read("w.cache"), kFixture + std::string(5000, 'd'));
    EXPECT_EQ(e.iDiskWrites, 1u);
}

// Chunks follow the header one at a time, each appended where the received count says; the chunk
// the header took is dropped, and nothing is touched while a write is pending.
TEST_F(CacheFileEntryWriteTest, ChunksAreWrittenThroughAfterTheHeader)
{
    CacheFileEntry e;
    e.SetName(String("q.bin"));
    e.sLocalPath = String(t.Path("q.cache").c_str());
    e.sContentLength = String("6");
    for (const char *p : { "abc", "", "def" })
    {
        Buffer *b = Memory::New<Buffer>();
        b->AddData(uint32_t(std::strlen(p)), p);
        e.aChunks.Add(b);
    }
    e.SetTransferState(6, 3, false);
    ASSERT_TRUE(e.WriteCacheHeader(5));                                 // header + "abc"
    EXPECT_TRUE(e.FlushToDisk());                                       // pending: the emptied chunks go, nothing is queued
    EXPECT_EQ(e.aChunks.GetCount(), 1u);
    ASSERT_TRUE(Written(e.sLocalPath));
    e.SetTransferState(6, 6, true);
    EXPECT_TRUE(e.FlushToDisk());                                       // "def" queued to append
    ASSERT_TRUE(Written(e.sLocalPath));
    EXPECT_FALSE(e.FlushToDisk());                                      // written: the flag goes
    EXPECT_EQ(e.aChunks.GetCount(), 0u);
    CacheFileEntry r;
    ASSERT_TRUE(r.LoadCacheHeader(e.sLocalPath));
    EXPECT_EQ(t.Read("q.cache").substr(r.iDataOffset), "abcdef");

    // Temporary and streamed entries stay in memory.
    CacheFileEntry m;
    m.SetName(String("Corvane@@Cache@@Temp1"));
    m.sLocalPath = String(t.Path("m.cache").c_str());
    Buffer *b = Memory::New<Buffer>();
    b->AddData(3, "xyz");
    m.aChunks.Add(b);
    EXPECT_FALSE(m.FlushToDisk());
    EXPECT_EQ(m.aChunks[0]->GetDataSize(), 3u);
    EXPECT_FALSE(t.Exists("m.cache"));
}

// An entry destroyed while its chunk waits in the write queue takes the write back first.
TEST_F(CacheFileEntryWriteTest, DestroyingAnEntryTakesItsWriteOffTheQueue)
{
    for (int i = 0; i < 20; ++i)
    {
        CacheFileEntry *e = Memory::New<CacheFileEntry>();
        e->SetName(String("d.bin"));
        e->sLocalPath = String(t.Path("d.cache").c_str());
        e->iReceived = 0;
        Buffer *b = Memory::New<Buffer>();
        b->AddData(4, "data");
        e->aChunks.Add(b);
        EXPECT_TRUE(e->FlushToDisk());
        Memory::Delete(e);
        k.pFileManager->Update();
    }
    EXPECT_TRUE(Written(String(t.Path("d.cache").c_str())));
}

// Chunks that arrive while a write is pending go out together in the next append, in order.
TEST_F(CacheFileEntryWriteTest, ChunksThatPiledUpGoOutInOneAppend)
{
    CacheFileEntry e;
    e.SetName(String("r.bin"));
    e.sLocalPath = String(t.Path("r.cache").c_str());
    e.sContentLength = String("10");
    auto Add = [&]( const char *p )
    {
        Buffer *b = Memory::New<Buffer>();
        b->AddData(uint32_t(std::strlen(p)), p);
        e.oLock.Lock();
        e.aChunks.Add(b);
        e.oLock.Unlock();
    };
    Add("ab");
    e.SetTransferState(10, 2, false);
    ASSERT_TRUE(e.WriteCacheHeader(5));
    for (const char *p : { "cd", "", "efg", "hij" }) Add(p);
    EXPECT_TRUE(e.FlushToDisk());                                       // the header is still pending
    ASSERT_TRUE(Written(e.sLocalPath));
    e.SetTransferState(10, 10, true);
    EXPECT_TRUE(e.FlushToDisk());                                       // "cd", "efg" and "hij" in one write
    EXPECT_TRUE(k.pFileManager->IsFileWriting(e.sLocalPath));
    ASSERT_TRUE(Written(e.sLocalPath));
    EXPECT_FALSE(e.FlushToDisk());                                      // nothing left behind for a second write
    EXPECT_EQ(e.aChunks.GetCount(), 0u);
    CacheFileEntry r;
    ASSERT_TRUE(r.LoadCacheHeader(e.sLocalPath));
    EXPECT_EQ(t.Read("r.cache").substr(r.iDataOffset), "abcdefghij");
}

// ---------------------------------------------------------------------------------------------
// Complete packs into the file manager

class CacheFileEntryPackTest : public CacheFileEntryWriteTest
{
protected:
    Game *g = nullptr;

    void SetUp( ) override
    {
        CacheFileEntryWriteTest::SetUp();
        g = k.pGameFactory->CreateEmptyGame();
        ASSERT_NE(g, nullptr);
    }
    void TearDown( ) override
    {
        if (g) g->Release();
        CacheFileEntryWriteTest::TearDown();
    }

    // A complete entry whose cache file holds the pack behind a "ZVC2" header.
    void Cached( CacheFileEntry &e, const std::string &sName, const std::string &sPack )
    {
        Buffer h;
        const uint32_t H = CacheFileEntry::BuildCacheHeader(1, String(sName.c_str()), String(), String(),
                                                            String(std::to_string(sPack.size()).c_str()), h);
        e.SetName(String(sName.c_str()));
        e.sLocalPath = File(sName + ".cache", Bytes(h) + sPack);
        e.iDataOffset = uint16_t(H);
        e.iReceived = 1;
        e.SetFlag(CacheFileEntry::kFlagComplete);
    }
    std::string Pack( const std::string &sGame, bool bSound = true )
    {
        const std::string sPath = t.Path("pack.tmp");
        if (bSound) { EXPECT_TRUE(VelmoTest::WriteEmptyGamePack(sPath, sGame, 7)); }
        else
        {
            Corvane::Tools::PakWriter w;
            w.Add("Data/readme.txt", "hello");
            Corvane::Tools::PakWriter::Options o;
            o.bWrongCheckValue = true;
            EXPECT_TRUE(w.Write(sPath, o));
        }
        return t.Read("pack.tmp");
    }
    bool Checked( const String &sPath )
    {
        for (const auto tEnd = VelmoTest::HangDeadline(); k.pFileManager->IsFileValidating(sPath) && std::chrono::steady_clock::now() < tEnd; )
        {
            k.pFileManager->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return !k.pFileManager->IsFileValidating(sPath);
    }
    bool Logged( const std::string &s ) { for (const std::string &l : aLog) if (l == s) return true; return false; }
};

TEST_F(CacheFileEntryPackTest, PacksLoadUnlessAnAddOnHoldsAGame)
{
    struct Case { const char *pName; const char *pGame; bool bLoaded; const char *pLine; };
    const Case aCases[] =
    {
        { "lib.zvk",  "",     true,  "102:Packfile : lib.zvk loaded from cache" },
        { "add.zvk",  "Demo", false, "102:Packfile failed : add.zvk contains a Game." },
        { "main.s01", "Demo", true,  "102:Packfile : main.s01 loaded from cache" },
    };
    for (const Case &c : aCases)
    {
        aLog.clear();
        const uint32_t iPacks = k.pFileManager->GetPakFileCount();
        CacheFileEntry e;
        Cached(e, c.pName, Pack(c.pGame));
        EXPECT_EQ(e.LoadPackFromCache(), c.bLoaded) << c.pName;
        EXPECT_TRUE(Logged(c.pLine)) << c.pName;
        EXPECT_EQ(k.pFileManager->GetPakFileCount(), iPacks + (c.bLoaded ? 1u : 0u)) << c.pName;
        EXPECT_EQ(e.iReceived, c.bLoaded ? 1 : -2) << c.pName;
        if (!c.bLoaded) continue;
        const PakFile *p = k.pFileManager->GetPakFileAt(k.pFileManager->GetPakFileCount() - 1);
        EXPECT_TRUE(p->IsUsingPakSystem());
        EXPECT_EQ(S(p->GetFriendlyName()), std::string(c.pName).substr(0, std::strlen(c.pName) - 4));
    }

    // Not a pack at all
    aLog.clear();
    CacheFileEntry e;
    Cached(e, "bad.zvk", std::string(64, 'x'));
    EXPECT_FALSE(e.LoadPackFromCache());
    EXPECT_EQ(e.iReceived, -2);
    EXPECT_TRUE(Logged("102:Packfile : bad.zvk failed to load from cache"));

    // Incomplete, or still being written: nothing is tried.
    CacheFileEntry n;
    Cached(n, "late.zvk", Pack(""));
    n.ClearFlag(CacheFileEntry::kFlagComplete);
    EXPECT_FALSE(n.LoadPackFromCache());
    EXPECT_EQ(n.iReceived, 1);
}

// With the game's switch on, a pack is loaded only once the file manager has checked it; a pack it
// rejects fails; with the switch off nothing is checked.
TEST_F(CacheFileEntryPackTest, TheGameCanAskForCheckedPacks)
{
    CacheFileEntry e;
    Cached(e, "lib.zvk", Pack(""));
    EXPECT_FALSE(CacheFileEntry::RequiresValidatedPacks());
    ASSERT_TRUE(e.LoadPackFromCache());                                 // switch off: loaded at once
    EXPECT_FALSE(k.pFileManager->IsFileValidating(e.sLocalPath));
    EXPECT_FALSE(k.pFileManager->IsFileValidated(e.sLocalPath));

    g->SetOption(Game::kOptionCheckCachedPackFilesIntegrity, 1, false);
    EXPECT_TRUE(CacheFileEntry::RequiresValidatedPacks());
    const uint32_t iPacks = k.pFileManager->GetPakFileCount();
    CacheFileEntry s;
    Cached(s, "sound.zvk", Pack(""));
    EXPECT_FALSE(s.LoadPackFromCache());                                // checking starts
    EXPECT_TRUE(k.pFileManager->IsFileValidating(s.sLocalPath));
    EXPECT_FALSE(s.LoadPackFromCache());                                // still running: asked again later
    EXPECT_EQ(s.iReceived, 1);
    EXPECT_EQ(k.pFileManager->GetPakFileCount(), iPacks);
    ASSERT_TRUE(Checked(s.sLocalPath));
    EXPECT_TRUE(k.pFileManager->IsFileValidated(s.sLocalPath));
    EXPECT_TRUE(s.LoadPackFromCache());
    EXPECT_EQ(k.pFileManager->GetPakFileCount(), iPacks + 1);

    aLog.clear();
    CacheFileEntry r;
    Cached(r, "rejected.zvk", Pack("", false));
    EXPECT_FALSE(r.LoadPackFromCache());
    EXPECT_EQ(r.iReceived, 1);
    ASSERT_TRUE(Checked(r.sLocalPath));
    EXPECT_TRUE(k.pFileManager->IsFileRejected(r.sLocalPath));
    EXPECT_FALSE(r.LoadPackFromCache());
    EXPECT_EQ(r.iReceived, -2);
    EXPECT_TRUE(Logged("102:Packfile : rejected.zvk failed to load from cache"));
    EXPECT_EQ(k.pFileManager->GetPakFileCount(), iPacks + 1);

    // Progress reads 0.99 while the check runs, then 1.
    CacheFileEntry p;
    Cached(p, "progress.zvk", Pack(""));
    EXPECT_FLOAT_EQ(p.GetReceiveProgress(true), 0.99f);
    ASSERT_TRUE(Checked(p.sLocalPath));
    EXPECT_FLOAT_EQ(p.GetReceiveProgress(true), 1.0f);
    EXPECT_TRUE(p.HasFlag(CacheFileEntry::kFlagPackLoaded));
}
